#include "app/AboutUnit.h"
#include "app/Application.h"
#include "app/QuestUnit.h"
#include "app/SampleTable.h"
#include "app/WindowServices.h"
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
    // goes on to the next window. All six live until the end of the run.
    TMainForm mainForm;
    RegisterMainWindow(&mainForm);
    mainForm.setWindowTitle(QStringLiteral("Kwirdel"));
    TEditorForm editorForm;
    TEForm eForm;
    TQForm qForm;
    TAboutForm aboutForm;
    TPrintForm printForm;
    // Each window is handed the others it opens.
    mainForm.setEditor(&editorForm);
    mainForm.setQuestionDialog(&qForm);
    mainForm.setRecordDialog(&eForm);
    mainForm.setAboutBox(&aboutForm);
    mainForm.setPrintForm(&printForm);
    editorForm.setRecordDialog(&eForm);
    editorForm.setQuestionDialog(&qForm);

    // Only the main window's close ends the run, whatever else is open at that moment.
    MainCloseWatcher watcher(&mainForm);

    mainForm.show();
    const int status = app.exec();
    RegisterMainWindow(nullptr);
    return status;
}
