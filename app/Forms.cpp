#include "app/Forms.h"

#include "search/MainUnit.h"

TMainForm *MainForm = nullptr;
TEditorForm *EditorForm = nullptr;
TEForm *EForm = nullptr;
TQForm *QForm = nullptr;
TAboutForm *AboutForm = nullptr;
TPrintForm *PrintForm = nullptr;

QWidget *MainWindow()
{
    return MainForm;
}
