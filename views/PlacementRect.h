// The rectangle of a stored window placement, given by its four edges as the records keep them,
// and that rectangle brought into an area: a screen for a top-level window, the window area of
// the frame for a data window.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>

// Placements come from files: a rectangle without area, or with an edge farther out than a window
// can be large (QWIDGETSIZE_MAX), gives an empty rectangle, which callers leave unapplied. The
// difference of two edges is taken in 64 bits before it is checked.
inline QRect PlacementRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    constexpr int64_t kFar = QWIDGETSIZE_MAX;
    for (const int64_t edge : {int64_t(left), int64_t(top), int64_t(right), int64_t(bottom)})
        if (edge < -kFar || edge > kFar)
            return QRect();
    if (int64_t(right) <= left || int64_t(bottom) <= top)
        return QRect();
    return QRect(int(left), int(top), int(int64_t(right) - left), int(int64_t(bottom) - top));
}

// A stored rectangle within an area: kept as it is when it lies inside; otherwise moved inside,
// and made no larger than the area only where it is larger. Without an area it is kept.
inline QRect BoundToArea(const QRect& r, const QRect& area)
{
    if (area.isEmpty() || r.isEmpty())
        return r;
    QRect out(r.topLeft(), QSize(std::min(r.width(), area.width()), std::min(r.height(), area.height())));
    if (out.right() > area.right())
        out.moveRight(area.right());
    if (out.bottom() > area.bottom())
        out.moveBottom(area.bottom());
    if (out.left() < area.left())
        out.moveLeft(area.left());
    if (out.top() < area.top())
        out.moveTop(area.top());
    return out;
}

// A top-level window's stored rectangle as it is restored: placements travel with settings files
// from larger screens or other screen layouts, and the window must come back where it can be seen
// and reached. The rectangle is kept as it is when it lies within the available area (the screen
// less its task bars) of the screen it overlaps most, or of the nearest one when it overlaps none;
// otherwise it is made no larger than that area and moved into it. Without a screen it is kept.
inline QRect BoundToScreen(const QRect& r)
{
    QRect area;
    int64_t bestOverlap = -1, bestDistance = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        if (a.isEmpty())
            continue;
        const QRect common = a.intersected(r);
        const int64_t overlap = common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
        const int64_t dx = std::max({int64_t(0), int64_t(a.left()) - r.right(), int64_t(r.left()) - a.right()});
        const int64_t dy = std::max({int64_t(0), int64_t(a.top()) - r.bottom(), int64_t(r.top()) - a.bottom()});
        const int64_t distance = dx * dx + dy * dy;
        if (overlap > bestOverlap || (overlap == bestOverlap && overlap == 0 && distance < bestDistance)) {
            area = a;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return BoundToArea(r, area);
}
