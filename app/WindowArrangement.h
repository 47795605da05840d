// Where the Window menu's arrangement commands put the data windows of the MDI area: the cascade
// ("Каскадом") and the tiling ("Мозаикой"), computed for an area and a window count.
#pragma once

#include <QRect>

#include <vector>

class CWindowArrangement
{
public:
    // The cascade: every window of one size, the area less the steps of the cascade but never less
    // than two thirds of it each way, each one step right of and below the one before; when the
    // next step would take a window out of the area, the cascade starts again at the top left.
    static std::vector<QRect> Cascade(const QRect& area, int count, int step);
    // The tiling: strips one under the other the full width of the area, or (sideBySide) columns
    // the full height; the last takes what the division leaves.
    static std::vector<QRect> Tile(const QRect& area, int count, bool sideBySide);
};
