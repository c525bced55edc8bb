/*
 * Works out where a window frame can go so that it stays within reach on the screens there are.
 * ReachablePosition moves it until its caption band is on an area, AreaHolding names the area it
 * then belongs to, and FittingPosition deals with a frame too large for that area. These work on
 * plain rectangles; only AvailableScreenAreas asks Qt for the screens. Distances and overlaps are
 * summed in 64 bits, as their products can exceed an int.
 */
#include "settings/WindowReach.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace {

// The least shift that puts [start, start + length) inside [areaStart, areaStart + areaLength),
// or, for a span longer than the area, over all of it.
std::int64_t Shift(std::int64_t start, std::int64_t length, std::int64_t areaStart, std::int64_t areaLength)
{
    // For an area from 0 to 1000 a span of 200 may start between 0 and 800, so a start of 900
    // shifts by -100. A span of 1200 gives a lastFit of -200, and the bounds swap to -200 and 0,
    // as clamp needs the lower one first.
    const std::int64_t lastFit = areaStart + areaLength - length;
    const std::int64_t low = std::min(areaStart, lastFit);
    const std::int64_t high = std::max(areaStart, lastFit);
    return std::clamp(start, low, high) - start;
}

} // namespace

QPoint ReachablePosition(const QRect &frame, const QRect &band, const QList<QRect> &areas)
{
    const QRect caption = band.translated(frame.topLeft());
    if (caption.isEmpty())
        return frame.topLeft();
    // The areas are subtracted together, so a band lying across two adjoining screens counts as
    // covered although neither holds it alone.
    QRegion uncovered(caption);
    for (const QRect &area : areas)
        uncovered -= area;
    if (uncovered.isEmpty())
        return frame.topLeft();

    bool found = false;
    std::int64_t bestX = 0, bestY = 0, bestDistance = 0;
    for (const QRect &area : areas) {
        if (area.isEmpty())
            continue;
        const std::int64_t dx = Shift(caption.x(), caption.width(), area.x(), area.width());
        const std::int64_t dy = Shift(caption.y(), caption.height(), area.y(), area.height());
        // The square orders distances just as the root would: shifts of 30 and 40 give 2500. On a
        // tie the earlier area wins.
        const std::int64_t distance = dx * dx + dy * dy;
        if (!found || distance < bestDistance) {
            found = true;
            bestX = dx;
            bestY = dy;
            bestDistance = distance;
        }
    }
    if (!found)
        return frame.topLeft();
    return QPoint(int(frame.x() + bestX), int(frame.y() + bestY));
}

QRect AreaHolding(const QRect &frame, const QList<QRect> &areas)
{
    QRect best;
    std::int64_t bestOverlap = 0;
    for (const QRect &area : areas) {
        const QRect common = area.intersected(frame);
        // Rectangles that do not meet can yield an intersection with negative sides, whose product
        // must not count as overlap.
        const std::int64_t overlap = common.isEmpty() ? 0 : std::int64_t(common.width()) * common.height();
        if (overlap > bestOverlap) {
            best = area;
            bestOverlap = overlap;
        }
    }
    if (bestOverlap > 0)
        return best;
    // Reached only when the frame touches no area; -1 marks that no candidate has been seen yet.
    std::int64_t bestDistance = -1;
    for (const QRect &area : areas) {
        if (area.isEmpty())
            continue;
        const QPoint d = area.center() - frame.center();
        const std::int64_t distance = std::int64_t(d.x()) * d.x() + std::int64_t(d.y()) * d.y();
        if (bestDistance < 0 || distance < bestDistance) {
            best = area;
            bestDistance = distance;
        }
    }
    return best;
}

QPoint FittingPosition(const QRect &frame, const QRect &area)
{
    // One side too long is enough to move both coordinates to the corner.
    if (area.isEmpty() || (frame.width() <= area.width() && frame.height() <= area.height()))
        return frame.topLeft();
    return area.topLeft();
}

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

QRect DefaultCaptionBand(const QSize &frameSize)
{
    // A frame lower than 32 gets a band of its full height, so the band never reaches below the
    // frame.
    return QRect(0, 0, frameSize.width(), std::min(frameSize.height(), 32));
}
