#pragma once

#include <QPixmap>
#include <QWidget>

// An image button: one picture up, another while pressed; hand-point cursor; never takes the
// focus; clicks when the left button is released over it. The hint is the tooltip.
class TDFWImageButton : public QWidget {
    Q_OBJECT
public:
    explicit TDFWImageButton(QWidget *parent = nullptr);
    void setPictures(const QPixmap &up, const QPixmap &down);
    // Loads ":/art/<base>_up.png" and ":/art/<base>_down.png", for example "main_search".
    void loadFaces(const QString &base);
    void setHint(const QString &hint);
    bool isDown() const;

signals:
    void clicked();
    // ...
};
