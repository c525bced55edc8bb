#include "controls/TDFWImageButton.h"

#include "controls/Art.h"
#include "controls/Hints.h"

#include <QMouseEvent>
#include <QPainter>

TDFWImageButton::TDFWImageButton(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TDFWImageButton::setPictures(const QPixmap &up, const QPixmap &down)
{
    up_ = up;
    down_ = down;
    if (!up_.isNull())
        resize(up_.deviceIndependentSize().toSize());
    update();
}

void TDFWImageButton::loadFaces(const QString &base)
{
    setPictures(ArtPixmap(base + QStringLiteral("_up.png")), ArtPixmap(base + QStringLiteral("_down.png")));
}

void TDFWImageButton::setHint(const QString &hint)
{
    hint_ = hint;
    updateToolTip();
}

void TDFWImageButton::setShortcut(const QKeySequence &shortcut)
{
    shortcut_ = shortcut;
    updateToolTip();
}

void TDFWImageButton::updateToolTip()
{
    setToolTip(HintText(hint_, shortcut_));
}

bool TDFWImageButton::isDown() const
{
    return pressed_ && inside_;
}

QSize TDFWImageButton::sizeHint() const
{
    return up_.isNull() ? QSize(75, 25) : up_.deviceIndependentSize().toSize();
}

void TDFWImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap &face = isDown() && !down_.isNull() ? down_ : up_;
    if (!face.isNull())
        painter.drawPixmap(rect(), face);
}

void TDFWImageButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    inside_ = true;
    update();
}

void TDFWImageButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!pressed_)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != inside_) {
        inside_ = inside;
        update();
    }
}

void TDFWImageButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    const bool over = rect().contains(event->position().toPoint());
    pressed_ = false;
    inside_ = false;
    update();
    if (over)
        emit clicked();
}
