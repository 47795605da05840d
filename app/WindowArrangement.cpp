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
    // With more windows than places the cascade starts again at the top left; it is shifted so
    // that the last window (the one in front) takes the last place.
    const int shift = count > fit ? (count - fit) % fit : 0;
    for (int i = 0; i < count; ++i) {
        const int at = ((i - shift + fit) % fit) * step;
        out.emplace_back(area.left() + at, area.top() + at, w, h);
    }
    return out;
}

std::vector<int> CWindowArrangement::CascadeOrder(int count, int active)
{
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        if (i != active)
            order.push_back(i);
    if (active >= 0 && active < count)
        order.push_back(active);
    return order;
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
