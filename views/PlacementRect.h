// The rectangle of a stored window placement, given by its four edges as the records keep them.
#pragma once

#include <QRect>
#include <QWidget>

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
