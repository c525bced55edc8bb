/*
 * Defines the shared window pointers, null until start-up sets them, and keeps the registered main
 * window behind two functions.
 */
#include "app/Forms.h"

TMainForm *MainForm = nullptr;
TEditorForm *EditorForm = nullptr;
TEForm *EForm = nullptr;
TQForm *QForm = nullptr;
TAboutForm *AboutForm = nullptr;
TPrintForm *PrintForm = nullptr;

namespace {
QWidget *mainWindow = nullptr;
}

void RegisterMainWindow(QWidget *window)
{
    mainWindow = window;
}

QWidget *MainWindow()
{
    return mainWindow;
}
