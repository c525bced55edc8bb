#pragma once

#include <QWidget>

// A flat text button: green face, black 2-pixel border, black caption; white caption while
// hovered, silver border while pressed; never takes the focus; clicks on left release over it.
class TDFWSquareButton : public QWidget {
    Q_OBJECT
public:
    explicit TDFWSquareButton(const QString &caption, QWidget *parent = nullptr);
signals:
    void clicked();
    // ...
};
