/*
 * Holds two values for the whole program, the wait depth and the main window, and the helpers
 * built on them. Message boxes take the registered window as their parent, and questions run
 * through AskQuestion, which Confirmed turns into a plain yes or no.
 */
#include "app/WindowServices.h"

#include "app/Application.h"
#include "app/QuestUnit.h"
#include "common/Errors.h"
#include "common/TextUtils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

namespace {
int waitDepth = 0;
QWidget *mainWindow = nullptr;
} // namespace

void CenterOver(const QWidget *form, QWidget *window)
{
    // Frame sizes include the title bar and borders. Over a form at x 100 and 400 wide, a window
    // 293 wide goes to 100 + 107 / 2 = 153.
    const QRect f = form->frameGeometry();
    const QRect r = window->frameGeometry();
    // C++ division truncates toward zero, as the placement rule wants.
    const int x = f.left() + (f.width() - r.width()) / 2;
    const int y = f.top() + (f.height() - r.height()) / 2;
    window->move(x, y);
}

void BeginWait()
{
    // Qt stacks override cursors, so only the outermost call sets one and a single restore takes
    // it off.
    if (waitDepth == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++waitDepth;
    PumpMessages();
}

void EndWait()
{
    // An EndWait with no BeginWait before it leaves the depth at 0 and restores nothing.
    if (waitDepth > 0) {
        --waitDepth;
        if (waitDepth == 0)
            QGuiApplication::restoreOverrideCursor();
    }
    PumpMessages();
}

int WaitDepth()
{
    return waitDepth;
}

void RegisterMainWindow(QWidget *window)
{
    mainWindow = window;
}

QWidget *MainWindow()
{
    return mainWindow;
}

void ShowInfo(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Ok, MainWindow());
    box.exec();
}

void OpenWithShell(QWidget *, const QString &document)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(document));
}

int AskQuestion(TQForm *dialog, QWidget *askingWindow, const QString &question)
{
    if (!dialog)
        throw EKwirdelError(QStringLiteral("The question dialog does not exist"));
    dialog->setQuestion(question);
    CenterOver(askingWindow, dialog);
    return dialog->exec();
}

bool Confirmed(TQForm *dialog, QWidget *askingWindow, const QString &question)
{
    try {
        // Anything but 1 is NO, also the 0 that exec() returns for a rejected dialog.
        return AskQuestion(dialog, askingWindow, question) == 1;
    } catch (const std::exception &error) {
        ShowException(error);
        return false;
    }
}
