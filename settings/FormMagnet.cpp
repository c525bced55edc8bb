/*
 * Corrects each rectangle proposed for a dragged window so that it snaps to nearby edges, and
 * takes the windows glued to it along. Adjust gathers the frames of the other windows,
 * Magnet::Drag works out the step on plain rectangles, and Adjust then moves the glued widgets and
 * returns the corrected rectangle to the dragger. The dragged window itself is not moved here.
 */
#include "settings/FormMagnet.h"

#include "app/WindowServices.h"
#include "controls/WindowDragger.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace Magnet {

int RightEdge(const QRect &r)
{
    // QRect::right() is x + width - 1: for x 100 and width 50 it gives 149, where this gives 150.
    return r.x() + r.width();
}

int BottomEdge(const QRect &r)
{
    return r.y() + r.height();
}

namespace {

bool Near(int a, int b, int distance)
{
    return std::abs(a - b) <= distance;
}

} // namespace

QRect SnapToWorkArea(const QRect &proposed, const QRect &workArea, int distance)
{
    QRect r = proposed;
    // Only the position changes, not the size. With distance 15, a work area from 0 to 1920 and a
    // window 400 wide, a left of 15 becomes 0, and a left of 1510 (right edge 1910) becomes 1520.
    if (Near(r.left(), workArea.left(), distance))
        r.moveLeft(workArea.left());
    else if (Near(RightEdge(r), RightEdge(workArea), distance))
        r.moveLeft(RightEdge(workArea) - r.width());
    if (Near(r.top(), workArea.top(), distance))
        r.moveTop(workArea.top());
    else if (Near(BottomEdge(r), BottomEdge(workArea), distance))
        r.moveTop(BottomEdge(workArea) - r.height());
    return r;
}

QRect SnapToMainWindow(const QRect &proposed, const QRect &mainWindow, int distance)
{
    QRect r = proposed;
    if (Near(r.top(), BottomEdge(mainWindow), distance))
        r.moveTop(BottomEdge(mainWindow));
    else if (Near(BottomEdge(r), mainWindow.top(), distance))
        r.moveTop(mainWindow.top() - r.height());
    // Tested apart from the vertical pair above, so one step can snap on both axes.
    if (Near(r.left(), RightEdge(mainWindow), distance))
        r.moveLeft(RightEdge(mainWindow));
    else if (Near(RightEdge(r), mainWindow.left(), distance))
        r.moveLeft(mainWindow.left() - r.width());
    return r;
}

bool IsGlued(const QRect &window, const QRect &other)
{
    return other.left() == RightEdge(window) || other.top() == BottomEdge(window) ||
           RightEdge(other) == window.left() || BottomEdge(other) == window.top();
}

Move Drag(const QRect &current, const QRect &proposed, const QRect &workArea, const QList<QRect> &others,
          int mainIndex, const Options &options)
{
    Move move;
    move.rect = options.screen ? SnapToWorkArea(proposed, workArea, options.distance) : proposed;
    // Taken after the work area snap and before the main window snap, so the glued windows follow
    // the first but not the second.
    move.glueOffset = move.rect.topLeft() - current.topLeft();
    QRect mainRect;
    if (mainIndex >= 0 && mainIndex < others.size())
        mainRect = others.at(mainIndex);
    if (options.glue && !move.glueOffset.isNull()) {
        for (int i = 0; i < others.size(); ++i) {
            // Tested against the rectangle before this step, because the proposed one has already
            // left its neighbours.
            if (IsGlued(current, others.at(i))) {
                move.glued.append(i);
                // A glued main window is about to move too, so the snap below must aim at its new
                // place.
                if (i == mainIndex)
                    mainRect.translate(move.glueOffset);
            }
        }
    }
    // With no main window among the others the rectangle is still the default one, which is
    // invalid, and the snap is skipped.
    if (options.mainWindow && mainRect.isValid())
        move.rect = SnapToMainWindow(move.rect, mainRect, options.distance);
    return move;
}

} // namespace Magnet

TJvFormMagnet::TJvFormMagnet(QWidget *window) : QObject(window), window_(window)
{
    MainWindowOf = [] { return MainWindow(); };
    WindowsOf = [] {
        QList<QWidget *> windows;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = w->windowType();
            if (type == Qt::Window || type == Qt::Dialog)
                windows.append(w);
        }
        return windows;
    };
}

void TJvFormMagnet::Attach(WindowDragger *dragger)
{
    // The adjuster holds a plain pointer to this magnet, so the dragger must not call it once the
    // magnet is destroyed.
    dragger->setAdjuster([this](const QRect &proposed) { return Adjust(proposed); });
}

QRect TJvFormMagnet::Adjust(const QRect &proposed)
{
    if (!Active || !window_)
        return proposed;
    QWidget *const main = MainWindowOf ? MainWindowOf() : nullptr;
    QList<QWidget *> windows;
    QList<QRect> rects;
    int mainIndex = -1;
    for (QWidget *w : WindowsOf ? WindowsOf() : QList<QWidget *>{}) {
        if (!w || w == window_)
            continue;
        if (w == main)
            mainIndex = int(windows.size());
        // Both lists grow together, so an index from Drag, and mainIndex above, names the same
        // window in each.
        windows.append(w);
        rects.append(w->frameGeometry());
    }
    QScreen *screen = window_->screen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    Magnet::Options options;
    options.screen = ScreenMagnet && workArea.isValid();
    options.glue = Glue;
    options.mainWindow = MainFormMagnet;
    options.distance = Area;
    const Magnet::Move move =
        Magnet::Drag(window_->frameGeometry(), proposed, workArea, rects, mainIndex, options);
    for (int i : move.glued) {
        // For a top-level window move() places the frame, so the offset is added to the frame's
        // corner; the corner of geometry() would add the title bar's height at each step.
        if (QWidget *w = windows.at(i))
            w->move(w->frameGeometry().topLeft() + move.glueOffset);
    }
    return move.rect;
}
