#pragma once

#include <QWidget>

// One red seven-segment digit on black.
class TCharLed : public QWidget {
    Q_OBJECT
public:
    explicit TCharLed(QWidget *parent = nullptr);
    void setValue(QChar digit); // '0'..'9'; anything else shows a blank digit
    QChar value() const;
    // ...
};
