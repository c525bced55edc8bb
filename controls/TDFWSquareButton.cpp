#include "controls/TDFWSquareButton.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

TDFWSquareButton::TDFWSquareButton(const QString &caption, QWidget *parent)
    : QWidget(parent), caption_(caption)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QFont face(QStringLiteral("Arial"));
    face.setPixelSize(13);
    setFont(face);
}

QColor TDFWSquareButton::captionColor() const
{
    return hovered_ ? QColor(Qt::white) : QColor(Qt::black);
}

QColor TDFWSquareButton::borderColor() const
{
    return pressed_ ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
}

void TDFWSquareButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x00, 0x80, 0x00));
    QPen pen(borderColor(), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(captionColor());
    painter.drawText(rect(), Qt::AlignCenter, caption_);
}

void TDFWSquareButton::enterEvent(QEnterEvent *)
{
    hovered_ = true;
    update();
}

void TDFWSquareButton::leaveEvent(QEvent *)
{
    hovered_ = false;
    update();
}

void TDFWSquareButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    update();
}

void TDFWSquareButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}
