#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>

class QWidget;

// Moves a window while the left button is dragged on its background widget. Right and middle
// presses never move it; a click without movement leaves it where it was.
class WindowDragger : public QObject {
    Q_OBJECT
public:
    // Takes proposed new frame geometry of the window at every step and returns the geometry to
    // use (the window magnet adjusts it here); it may move other windows itself.
    using Adjuster = std::function<QRect(const QRect &proposed)>;

    WindowDragger(QWidget *background, QWidget *window);
    void setAdjuster(Adjuster adjuster);
    bool dragging() const;

signals:
    void rightClicked(const QPoint &globalPos); // opens the window's popup menu
    void dragFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moveTo(const QPoint &globalMouse);

    QPointer<QWidget> background_;
    QPointer<QWidget> window_;
    Adjuster adjuster_;
    bool dragging_ = false;
    bool moved_ = false;
    QPoint pressGlobal_;
    QPoint startPos_;
};
