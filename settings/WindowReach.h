#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <cstdint>

// Screen coordinates a settings file may hold; anything beyond comes from a damaged or foreign
// file and is read as if it were missing.
constexpr std::int32_t MinStoredCoordinate = -32768;
constexpr std::int32_t MaxStoredCoordinate = 32767;
constexpr bool SaneCoordinate(std::int64_t value)
{
    return value >= MinStoredCoordinate && value <= MaxStoredCoordinate;
}

// Where a window whose frame is `frame` goes so that the user can still drag it: its caption band
// (`band`, in the frame's own coordinates) must lie on the available areas of the screens. A band
// already covered by them keeps the frame where it is; otherwise the frame moves the least
// distance that puts the band inside one area, or over the whole of an area that is smaller than
// the band. With no area at all the frame stays.
QPoint ReachablePosition(const QRect &frame, const QRect &band, const QList<QRect> &areas);

// The available area a frame lies on: the one it overlaps most, or, overlapping none, the one
// whose centre is nearest its centre. Empty with no area at all.
QRect AreaHolding(const QRect &frame, const QList<QRect> &areas);

// Where a frame goes on its available area: a frame wider or taller than the area goes to the
// area's top-left corner, so that its top and left (its title band and first controls) can be
// reached; one that fits stays where it is. With an empty area the frame stays.
QPoint FittingPosition(const QRect &frame, const QRect &area);

// The available areas of every screen there is now.
QList<QRect> AvailableScreenAreas();

// The band a window is dragged by when it names none: the top strip of its frame.
QRect DefaultCaptionBand(const QSize &frameSize);
