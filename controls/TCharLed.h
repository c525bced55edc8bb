#pragma once

#include <QWidget>

// One red seven-segment digit on black.
class TCharLed : public QWidget {
    Q_OBJECT
public:
    explicit TCharLed(QWidget *parent = nullptr);
    void setValue(QChar digit); // '0'..'9'; anything else shows a blank digit
    QChar value() const;
    // Segments lit for the value, bit 0 = a (top) .. bit 6 = g (middle).
    int segments() const;
    QSize sizeHint() const override { return {20, 40}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QChar value_ = QLatin1Char(' ');
};
