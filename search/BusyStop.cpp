/*
 * Lets a long question that runs on the windows' own thread be stopped. The outermost Scope starts
 * a clock, and the question's calls to poll() do the rest: they handle waiting events, put an
 * event filter on the application and bring up the indicator once it is due. The filter and the
 * button's signal merely set stopRequested_, which poll() hands back to the question. Nothing is
 * broken off by force, so a question that does not call poll() or ignores its answer runs to its
 * end. Leaving the outermost Scope undoes the filter, the cursor and the wish.
 */
#include "search/BusyStop.h"

#include "app/WindowServices.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Between two looks at the windows: short enough for a press to be felt at once.
constexpr qint64 pumpEveryMs = 30;

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

TBusyStop::TBusyStop(QWidget *owner, int showAfterMs)
    : QObject(owner), owner_(owner), showAfterMs_(showAfterMs)
{
}

TBusyStop::~TBusyStop()
{
    if (filtering_)
        qApp->removeEventFilter(this);
    // The override cursor belongs to the whole application and is a stack; the flag keeps one pop
    // for one push.
    if (cursorPushed_)
        QGuiApplication::restoreOverrideCursor();
}

TBusyStop::Scope::Scope(TBusyStop &stop) : stop_(stop)
{
    stop_.begin();
}

TBusyStop::Scope::~Scope()
{
    stop_.end();
}

void TBusyStop::begin()
{
    // Inner scopes share the outermost one's clock and stop wish. With the 400 ms default, an
    // inner scope opened at 300 ms has the window due 100 ms later.
    if (depth_++ > 0)
        return;
    stopRequested_ = false;
    nextPump_ = pumpEveryMs;
    started_.start();
}

void TBusyStop::end()
{
    if (--depth_ > 0)
        return;
    if (filtering_) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
    if (window_)
        window_->hide();
    if (cursorPushed_) {
        QGuiApplication::restoreOverrideCursor();
        cursorPushed_ = false;
    }
    stopRequested_ = false;
}

bool TBusyStop::poll()
{
    if (depth_ == 0)
        return false;
    const qint64 now = started_.elapsed();
    // After a stop wish no more events are handled here; the answer stays true until the outermost
    // scope ends.
    if (now < nextPump_ || stopRequested_)
        return stopRequested_;
    // Set before the events are handled, so a poll() reached from one of them within the next 30
    // ms returns without handling events inside events.
    nextPump_ = now + pumpEveryMs;
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
    if (now >= showAfterMs_ && (!window_ || !window_->isVisible()))
        showIndicator();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return stopRequested_;
}

QWidget *TBusyStop::indicator() const
{
    return window_ && window_->isVisible() ? window_.get() : nullptr;
}

void TBusyStop::showIndicator()
{
    if (!window_) {
        window_ = std::make_unique<QWidget>(owner_, Qt::Dialog | Qt::FramelessWindowHint);
        window_->setObjectName(QStringLiteral("BusyStop"));
        window_->setStyleSheet(
            QStringLiteral("#BusyStop { border: 1px solid #6b6b6b; background: #f4f4f4; }"));
        auto *layout = new QHBoxLayout(window_.get());
        layout->setContentsMargins(14, 10, 10, 10);
        layout->setSpacing(12);
        layout->addWidget(new QLabel(QStringLiteral("Searching…"), window_.get()));
        button_ = new QPushButton(QStringLiteral("Stop"), window_.get());
        button_->setToolTip(QStringLiteral("Stop the search (Esc); the last result stays"));
        layout->addWidget(button_);
        connect(button_, &QPushButton::clicked, this, &TBusyStop::requestStop);
        window_->adjustSize();
    }
    if (owner_)
        CenterOver(owner_, window_.get());
    window_->show();
    window_->raise();
    // The wait cursor stays over the other windows; here the button must look pressable.
    if (!cursorPushed_) {
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        cursorPushed_ = true;
    }
}

bool TBusyStop::inIndicator(QObject *object) const
{
    // Climbing the parents makes the label and button count as the window. Before the window is
    // built nothing matches, as the loop ends at null.
    for (QObject *o = object; o != nullptr; o = o->parent()) {
        if (o == window_.get())
            return true;
    }
    return false;
}

bool TBusyStop::eventFilter(QObject *watched, QEvent *event)
{
    if (depth_ == 0)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        requestStop();
        return true;
    }
    // A window closed from outside while the question runs: the question stops instead.
    if (type == QEvent::Close && watched->isWidgetType() && !inIndicator(watched)) {
        requestStop();
        // A close event starts out accepted, and Qt would go on closing the window even though the
        // filter swallowed the event.
        event->ignore();
        return true;
    }
    if (IsInput(type) && !inIndicator(watched))
        return true;
    return false;
}
