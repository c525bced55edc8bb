#include "app/AboutUnit.h"
#include "app/Application.h"
#include "app/Forms.h"
#include "app/QuestUnit.h"
#include "app/SampleTable.h"
#include "editor/EditUnit.h"
#include "editor/EditorUnit.h"
#include "report/PrintUnit.h"
#include "search/MainUnit.h"

#include <QTimer>

namespace {

class MainCloseWatcher : public QObject {
public:
    explicit MainCloseWatcher(QWidget *main) : main_(main) { main->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == main_ && event->type() == QEvent::Close) {
            // The close handler may still refuse: look once it has run.
            QTimer::singleShot(0, this, [this] {
                if (!main_->isVisible())
                    QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    QWidget *main_;
};

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    // Every window takes its files from AppDir(), so the folder is settled before any exists.
    PrepareDataFolder();

    // Each window runs its own creation handler and reports its own failure, so start-up always
    // goes on to the next window.
    TMainForm mainForm;
    MainForm = &mainForm;
    RegisterMainWindow(&mainForm);
    mainForm.setWindowTitle(QStringLiteral("Kwirdel"));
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

    // Only the main window's close ends the run, whatever else is open at that moment.
    MainCloseWatcher watcher(&mainForm);

    mainForm.show();
    const int status = app.exec();
    RegisterMainWindow(nullptr);
    MainForm = nullptr;
    EditorForm = nullptr;
    EForm = nullptr;
    QForm = nullptr;
    AboutForm = nullptr;
    PrintForm = nullptr;
    return status;
}
