#pragma once

#include <QString>

class QWidget;
class TQForm;

// The window services shared by every window (the GUI half of the text and window helpers).

// Moves window so that it is centred over form; the result is not kept on the screen.
void CenterOver(const QWidget *form, QWidget *window);
// Nestable wait cursor; the saved cursor comes back only when the depth returns to 0.
void BeginWait();
void EndWait();
int WaitDepth();
// The wait cursor of one piece of work, released however the work ends.
class WaitScope {
public:
    WaitScope() { BeginWait(); }
    ~WaitScope() { EndWait(); }
    WaitScope(const WaitScope &) = delete;
    WaitScope &operator=(const WaitScope &) = delete;
};
// The application's own top-level window, owner of message boxes: the start-up registers the main
// window here, so that the shell needs no knowledge of its class. Null outside a run.
void RegisterMainWindow(QWidget *window);
QWidget *MainWindow();
// A modal information box owned by the application's top-level window.
void ShowInfo(const QString &caption, const QString &text);
// Hands a document to the desktop's handler; the result is not examined.
void OpenWithShell(QWidget *owner, const QString &document);
// The question dialog: sets its text, centres it over the asking window, answers 1 or 2. Throws
// EKwirdelError when there is no dialog.
int AskQuestion(TQForm *dialog, QWidget *askingWindow, const QString &question);
// The question's YES; a question that cannot be asked shows why and counts as NO.
bool Confirmed(TQForm *dialog, QWidget *askingWindow, const QString &question);
