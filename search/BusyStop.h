#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;

// A way to stop a long question. While a command runs inside a Scope, the table asks poll()
// now and then; after a moment it shows a small "Searching…" window with a Stop button over the
// owner, keeps the windows painted, and takes Esc or Stop as the wish to stop. Meanwhile no other
// input reaches the program's windows, so nothing else starts while the question runs.
class TBusyStop : public QObject {
    Q_OBJECT
public:
    explicit TBusyStop(QWidget *owner, int showAfterMs = 400);
    ~TBusyStop() override;

    // A command that may run long questions; scopes may nest.
    class Scope {
    public:
        explicit Scope(TBusyStop &stop);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        TBusyStop &stop_;
    };

    // For the table's pass: true once the user asked to stop. Outside a scope always false.
    bool poll();
    void requestStop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }
    // The "Searching…" window, or null while none is shown.
    QWidget *indicator() const;
    QPushButton *stopButton() const { return button_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();
    void end();
    void showIndicator();
    bool inIndicator(QObject *object) const;

    QPointer<QWidget> owner_;
    const int showAfterMs_;
    std::unique_ptr<QWidget> window_;
    QPushButton *button_ = nullptr;
    QElapsedTimer started_;
    qint64 nextPump_ = 0;
    int depth_ = 0;
    bool stopRequested_ = false;
    bool filtering_ = false;
    bool cursorPushed_ = false;
};
