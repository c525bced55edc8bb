/*
 * Draws one digit as seven polygons, lit or dim. setValue() reduces its input to an ASCII digit or
 * a space, segments() turns that into a bit mask, and paintEvent() tests one bit per polygon.
 */
#include "controls/TCharLed.h"

#include <QPainter>
#include <QPolygonF>

namespace {
// a b c d e f g, bit 0 to bit 6
constexpr int DigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
} // namespace

TCharLed::TCharLed(QWidget *parent) : QWidget(parent)
{
    // Qt then leaves the background uncleared, so paintEvent() must fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCharLed::setValue(QChar digit)
{
    const QChar value = digit >= QLatin1Char('0') && digit <= QLatin1Char('9') ? digit : QLatin1Char(' ');
    if (value == value_)
        return;
    value_ = value;
    update();
}

QChar TCharLed::value() const
{
    return value_;
}

int TCharLed::segments() const
{
    // isDigit() also accepts digits of other scripts, which would index past the table; setValue()
    // keeps them out by letting in only '0' to '9'.
    return value_.isDigit() ? DigitSegments[value_.unicode() - '0'] : 0;
}

void TCharLed::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal w = width(), h = height();
    // At the hinted 20 by 40 the thickness is about 2.9 and the margin 2.5; neither falls below 2.
    const qreal t = qMax<qreal>(2.0, w / 7.0); // segment thickness
    const qreal m = qMax<qreal>(2.0, w / 8.0); // margin
    const qreal left = m, right = w - m, top = m, bottom = h - m, mid = h / 2.0;
    const qreal ht = t / 2.0;

    auto horizontal = [&](qreal y) {
        return QPolygonF({{left + ht, y},
                          {left + t, y - ht},
                          {right - t, y - ht},
                          {right - ht, y},
                          {right - t, y + ht},
                          {left + t, y + ht}});
    };
    auto vertical = [&](qreal x, qreal y1, qreal y2) {
        // The tips stop half a thickness short of y1 and y2, which leaves a thin gap to the
        // horizontal segments centred there.
        return QPolygonF({{x, y1 + ht},
                          {x + ht, y1 + t},
                          {x + ht, y2 - t},
                          {x, y2 - ht},
                          {x - ht, y2 - t},
                          {x - ht, y1 + t}});
    };
    // The order must match the mask: shapes[i] is lit by bit i.
    const QPolygonF shapes[7] = {
        horizontal(top + ht),                   // a
        vertical(right - ht, top + ht, mid),    // b
        vertical(right - ht, mid, bottom - ht), // c
        horizontal(bottom - ht),                // d
        vertical(left + ht, mid, bottom - ht),  // e
        vertical(left + ht, top + ht, mid),     // f
        horizontal(mid),                        // g
    };
    const int lit = segments();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // Unlit segments stay faintly visible, as on a real display.
        painter.setBrush(lit & (1 << i) ? QColor(255, 0, 0) : QColor(48, 0, 0));
        painter.drawPolygon(shapes[i]);
    }
}
