#pragma once

#include <QWidget>

// An analogue clock: hour, minute and second hands lime on black, moved each second.
class TClock : public QWidget {
    Q_OBJECT
public:
    explicit TClock(QWidget *parent = nullptr);
    // ...
};
