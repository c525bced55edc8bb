#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

#include <QWidget>
class WindowDragger;

// Window snapping as plain geometry. Edges are those of the window on the screen: a rectangle's
// right edge is at x() + width() and its bottom edge at y() + height(), so two windows whose
// facing edges coincide touch without overlapping.
namespace Magnet {

constexpr int SnapDistance = 15;

int RightEdge(const QRect &r);
int BottomEdge(const QRect &r);

// Moves the rectangle so that an edge within distance of the same edge of the work area lies on
// it (left before right, top before bottom).
QRect SnapToWorkArea(const QRect &proposed, const QRect &workArea, int distance = SnapDistance);
// Moves the rectangle so that an edge within distance of the facing edge of the main window lies
// on it: its top on the main window's bottom, its bottom on the top, its left on the right, its
// right on the left.
QRect SnapToMainWindow(const QRect &proposed, const QRect &mainWindow, int distance = SnapDistance);
// Whether other touches window edge to edge, so that it moves along with it.
bool IsGlued(const QRect &window, const QRect &other);

struct Options {
    bool screen = true;
    bool glue = true;
    bool mainWindow = true;
    int distance = SnapDistance;
};

struct Move {
    QRect rect;        // where the dragged window goes
    QPoint glueOffset; // how far the glued windows move
    QList<int> glued;  // indices into the other windows
};

// One step of a drag: snap to the work area, move the glued windows by the same offset, then
// snap to the main window (as it stands after the glue). mainIndex is the main window's index
// among others, or -1 when the dragged window is the main window or there is none.
Move Drag(const QRect &current, const QRect &proposed, const QRect &workArea, const QList<QRect> &others,
          int mainIndex, const Options &options = {});

} // namespace Magnet

// Makes a window snap to the screen's work area and to the main window while it is dragged, and
// drags the windows glued to it along.
class TJvFormMagnet : public QObject {
    Q_OBJECT
public:
    explicit TJvFormMagnet(QWidget *window);

    bool Active = true;
    bool MainFormMagnet = true;
    bool ScreenMagnet = true;
    bool Glue = true;
    int Area = Magnet::SnapDistance;

    // The main window to snap to; by default the program's main window.
    std::function<QWidget *()> MainWindowOf;
    // The windows that may be glued; by default every top-level window of the application,
    // shown or hidden.
    std::function<QList<QWidget *>()> WindowsOf;

    // Plugs the magnet into a drag.
    void Attach(WindowDragger *dragger);
    // Adjusts a proposed frame geometry of the window and moves its glued windows.
    QRect Adjust(const QRect &proposed);

private:
    QPointer<QWidget> window_;
};
