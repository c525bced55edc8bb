/*
 * Shows the current time with three hands. A timer stores the time once a second and asks for a
 * repaint; paintEvent() draws from that stored time, turned into angles by the three static
 * functions.
 */
#include "controls/TClock.h"

#include <QPainter>
#include <QTimer>

namespace {
const QColor Lime(0, 255, 0);
}

TClock::TClock(QWidget *parent) : QWidget(parent), timer_(new QTimer(this)), shown_(QTime::currentTime())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TClock::tick);
    timer_->start();
}

void TClock::tick()
{
    // Read from the system clock, not counted up, so late ticks add no lasting error.
    shown_ = QTime::currentTime();
    update();
}

qreal TClock::hourAngle(const QTime &time)
{
    // The hour hand creeps with the minutes: 15:30 gives 90 + 15 = 105 degrees.
    return 30.0 * (time.hour() % 12) + time.minute() / 2.0;
}

qreal TClock::minuteAngle(const QTime &time)
{
    // Each second adds a tenth of a degree: 15 minutes 30 seconds gives 93.
    return 6.0 * time.minute() + time.second() / 10.0;
}

qreal TClock::secondAngle(const QTime &time)
{
    return 6.0 * time.second();
}

void TClock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);

    const qreal radius = qMin(width(), height()) / 2.0 - 3.0;
    painter.translate(width() / 2.0, height() / 2.0);

    for (int i = 0; i < 60; ++i) {
        const bool hourMark = i % 5 == 0;
        painter.setPen(QPen(hourMark ? Lime : Lime.darker(250), hourMark ? 2.0 : 1.0));
        painter.drawLine(QPointF(0, -radius), QPointF(0, -radius + (hourMark ? 7.0 : 3.0)));
        // Sixty turns of 6 degrees make a full circle, so the hands start from an upright painter.
        painter.rotate(6.0);
    }

    auto hand = [&](qreal angle, qreal length, qreal width) {
        // Without save and restore the angles of the hands would add up.
        painter.save();
        painter.rotate(angle);
        painter.setPen(QPen(Lime, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, radius * 0.12), QPointF(0, -length));
        painter.restore();
    };
    hand(hourAngle(shown_), radius * 0.5, 4.0);
    hand(minuteAngle(shown_), radius * 0.75, 3.0);
    hand(secondAngle(shown_), radius * 0.88, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Lime);
    painter.drawEllipse(QPointF(0, 0), 3.0, 3.0);
}
