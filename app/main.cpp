#include "app/AboutUnit.h"
#include "app/Forms.h"
#include "app/QuestUnit.h"
#include "editor/EditUnit.h"
#include "editor/EditorUnit.h"
#include "report/PrintUnit.h"
#include "search/MainUnit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kwirdel"));
    TMainForm mainForm;
    MainForm = &mainForm;
    TEditorForm editorForm;
    EditorForm = &editorForm;
    TEForm eForm;
    EForm = &eForm;
    TQForm qForm;
    QForm = &qForm;
    TAboutForm aboutForm;
    AboutForm = &aboutForm;
    TPrintForm printForm;
    PrintForm = &printForm;
    mainForm.show();
    return app.exec();
}
