/*
 * Turns mouse events on a background widget into moves of a window. The event filter records the
 * cursor and the window position at a left press, and later moves place the window at that start
 * position plus the total cursor travel. A drag ends with dragFinished, either at the release or
 * at the first move that arrives without the left button held.
 */
#include "controls/WindowDragger.h"

#include <QMouseEvent>
#include <QWidget>

WindowDragger::WindowDragger(QWidget *background, QWidget *window)
    : QObject(background), background_(background), window_(window)
{
    background->installEventFilter(this);
}

void WindowDragger::setAdjuster(Adjuster adjuster)
{
    adjuster_ = std::move(adjuster);
}

bool WindowDragger::dragging() const
{
    return dragging_;
}

void WindowDragger::moveTo(const QPoint &globalMouse)
{
    if (!window_)
        return;
    const QPoint delta = globalMouse - pressGlobal_;
    // Until the window has moved, a zero delta is dropped, so a plain click does not reach the
    // adjuster. Afterwards a zero delta counts, or the window could not return to its start.
    if (!moved_ && delta.isNull())
        return;
    // Travel is measured from the press, so adjustments do not add up: start x 100, press at 300,
    // cursor at 310 proposes 110 whatever the earlier steps gave.
    QRect target(startPos_ + delta, window_->frameGeometry().size());
    if (adjuster_)
        target = adjuster_(target);
    // Only the position of the adjuster's answer is used, not its size.
    if (target.topLeft() != window_->pos()) {
        window_->move(target.topLeft());
        moved_ = true;
    }
}

bool WindowDragger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != background_ || !window_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a double click under this type, so it must start a drag too.
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            moved_ = false;
            pressGlobal_ = mouse->globalPosition().toPoint();
            startPos_ = window_->pos();
            return true;
        }
        if (mouse->button() == Qt::RightButton && event->type() == QEvent::MouseButtonPress) {
            emit rightClicked(mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!dragging_)
            return false;
        if (!(mouse->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (a grab was lost): the drag is over.
            dragging_ = false;
            emit dragFinished();
            return false;
        }
        moveTo(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !dragging_)
            return false;
        moveTo(mouse->globalPosition().toPoint());
        dragging_ = false;
        emit dragFinished();
        return true;
    }
    default:
        return false;
    }
}
