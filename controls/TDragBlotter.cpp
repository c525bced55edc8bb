/*
 * Paints a green panel with a bevelled border: three rings at the edge, a green gap, three inner
 * rings, then marks in the corners.
 */
#include "controls/TDragBlotter.h"

#include <QPainter>

TDragBlotter::TDragBlotter(QWidget *parent) : QWidget(parent)
{
    // Qt then leaves the background uncleared, so paintEvent() must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void TDragBlotter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, QColor(0x1E, 0x8C, 0x2E));

    // Each edge line is drawn as a bevel: the light half on top/left, the dark half bottom/right.
    auto bevel = [&](int inset, const QColor &light, const QColor &dark) {
        const QRect b = r.adjusted(inset, inset, -inset, -inset);
        painter.setPen(light);
        painter.drawLine(b.topLeft(), b.topRight());
        painter.drawLine(b.topLeft(), b.bottomLeft());
        // Drawn second, so the two corners that both halves share end up in this colour.
        painter.setPen(dark);
        painter.drawLine(b.bottomLeft(), b.bottomRight());
        painter.drawLine(b.topRight(), b.bottomRight());
    };
    bevel(0, QColor(0x30, 0x30, 0x30), Qt::black);
    bevel(1, QColor(0xE0, 0xE0, 0xE0), QColor(0x80, 0x80, 0x80));
    bevel(2, QColor(0xC0, 0xC0, 0xC0), QColor(0x60, 0x60, 0x60));
    // From here the darker colour goes first, to the top and left, so the inner rings look sunken.
    bevel(5, QColor(0x70, 0x58, 0x00), QColor(0xFF, 0xF0, 0x40));
    bevel(6, QColor(0x50, 0x40, 0x00), QColor(0xFF, 0xE0, 0x00));
    bevel(7, Qt::black, QColor(0x40, 0xB0, 0x50));

    // Corner marks: a small yellow square in each corner of the border.
    const int s = 3;
    const QColor mark(0xFF, 0xE0, 0x00);
    // Each mark covers insets 3 to 5 and overlaps the ring at 5, so the marks must come after the
    // bevels. At width 100 the right ones cover columns 94 to 96.
    painter.fillRect(QRect(3, 3, s, s), mark);
    painter.fillRect(QRect(r.width() - 3 - s, 3, s, s), mark);
    painter.fillRect(QRect(3, r.height() - 3 - s, s, s), mark);
    painter.fillRect(QRect(r.width() - 3 - s, r.height() - 3 - s, s, s), mark);
}
