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
    // next step would take a window out of the area, the cascade starts again at the top left,
    // begun so that the last window takes the last place.
    static std::vector<QRect> Cascade(const QRect& area, int count, int step);
    // The order the cascade places count windows in: as listed, the active one (an index, -1 for
    // none) last, so that it stands in front at the last step and covers no other title bar.
    static std::vector<int> CascadeOrder(int count, int active);
    // The tiling: strips one under the other the full width of the area, or (sideBySide) columns
    // the full height; the last takes what the division leaves.
    static std::vector<QRect> Tile(const QRect& area, int count, bool sideBySide);
};
