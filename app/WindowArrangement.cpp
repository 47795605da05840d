#include "WindowArrangement.h"

#include <algorithm>

std::vector<QRect> CWindowArrangement::Cascade(const QRect& area, int count, int step)
{
    std::vector<QRect> out;
    if (count <= 0 || area.isEmpty())
        return out;
    step = std::max(step, 1);
    const int w = std::max(area.width() - (count - 1) * step, area.width() * 2 / 3);
    const int h = std::max(area.height() - (count - 1) * step, area.height() * 2 / 3);
    // The steps that keep a window of that size inside the area.
    const int fit = std::max(1, std::min((area.width() - w) / step, (area.height() - h) / step) + 1);
    for (int i = 0; i < count; ++i) {
        const int at = (i % fit) * step;
        out.emplace_back(area.left() + at, area.top() + at, w, h);
    }
    return out;
}

std::vector<QRect> CWindowArrangement::Tile(const QRect& area, int count, bool sideBySide)
{
    std::vector<QRect> out;
    if (count <= 0 || area.isEmpty())
        return out;
    for (int i = 0; i < count; ++i) {
        if (sideBySide) {
            const int w = area.width() / count;
            out.emplace_back(area.left() + i * w, area.top(), i == count - 1 ? area.width() - i * w : w,
                             area.height());
        } else {
            const int h = area.height() / count;
            out.emplace_back(area.left(), area.top() + i * h, area.width(),
                             i == count - 1 ? area.height() - i * h : h);
        }
    }
    return out;
}
