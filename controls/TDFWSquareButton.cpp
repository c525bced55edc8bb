/*
 * A text button that paints itself from two states: its own hover flag picks the caption colour,
 * and Qt's pressed state picks the border colour. The enter and leave events keep the flag and ask
 * for a repaint.
 */
#include "controls/TDFWSquareButton.h"

#include <QPainter>

TDFWSquareButton::TDFWSquareButton(const QString &caption, QWidget *parent) : QAbstractButton(parent)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    QFont face(QStringLiteral("Arial"));
    face.setPixelSize(13);
    setFont(face);
}

QColor TDFWSquareButton::captionColor() const
{
    return underMouse_ ? QColor(Qt::white) : QColor(Qt::black);
}

QColor TDFWSquareButton::borderColor() const
{
    return isDown() ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
}

void TDFWSquareButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x00, 0x80, 0x00));
    QPen pen(borderColor(), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    // The 2-pixel pen is centred on its line, so moving in by 1 keeps the whole border inside the
    // widget.
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(captionColor());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// Hover is tracked from the events themselves, so a synthetic enter counts like a real one.
void TDFWSquareButton::enterEvent(QEnterEvent *event)
{
    underMouse_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TDFWSquareButton::leaveEvent(QEvent *event)
{
    underMouse_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}
