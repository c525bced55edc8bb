#pragma once

#include <QWidget>

// A green frame panel with an 8-pixel border: bevelled black, silver and yellow edge lines and
// small corner marks. A plain container; it does not react to the mouse.
class TDragBlotter : public QWidget {
    Q_OBJECT
public:
    explicit TDragBlotter(QWidget *parent = nullptr);
    static constexpr int BorderWidth = 8;
    // The area inside the border, where the contents go.
    QRect innerRect() const { return rect().adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
