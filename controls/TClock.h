#pragma once

#include <QTime>
#include <QWidget>

class QTimer;

// An analogue clock: hour, minute and second hands lime on black, moved each second.
class TClock : public QWidget {
    Q_OBJECT
public:
    explicit TClock(QWidget *parent = nullptr);
    // The time the hands show.
    QTime shownTime() const { return shown_; }
    // Angles of the hands in degrees clockwise from twelve, for a time.
    static qreal hourAngle(const QTime &time);
    static qreal minuteAngle(const QTime &time);
    static qreal secondAngle(const QTime &time);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();

    QTimer *timer_ = nullptr;
    QTime shown_;
};
