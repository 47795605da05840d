/*
 * Holds a curve in a preallocated array and derives what a plot needs from it: a rounded axis
 * range and the vertices inside a time span. Create must succeed before SetPoints can store
 * anything, because the vector's size is the capacity and nCount the part in use. VisiblePart
 * relies on points sorted by ascending x and takes its edge values from Interpolate.
 */
#include "ImpLine.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <new>

bool CImpLine::Create(unsigned capacity)
{
    if (capacity == 0)
        return false;
    try {
        pPoints.assign(capacity, TAGImpPoint{0, 0});
    } catch (const std::bad_alloc&) {
        pPoints.clear();
        return false;
    }
    nCount = 0;
    nMode = 1;
    nYMax = 10;
    nYMin = 0;
    szText.clear();
    return true;
}

void CImpLine::SetPoints(const TAGImpPoint* pts, unsigned count)
{
    count = std::min<unsigned>(count, unsigned(pPoints.size()));
    // With a null pts only nCount changes, over whatever pPoints already holds.
    if (pts)
        std::copy(pts, pts + count, pPoints.begin());
    nCount = count;
}

namespace
{

// The last of the multiples (u / k) * k, k = 2, 5, ... 1000, that reaches 1.02 a; else a * 1.05.
int64_t NiceBound(int64_t a)
{
    // For a = 1234, f is 1258 and u is 1481; k = 200 still gives 1400 but k = 500 only 1000, so
    // the result is 1400.
    const int64_t f = int64_t(double(a) * 1.02);
    const int64_t u = RoundToInt(double(a) * 1.2);
    int64_t candidate = -1;
    for (int64_t k : {2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
        const int64_t m = (u / k) * k;
        if (m >= f)
            candidate = m;
    }
    return candidate >= 0 ? candidate : int64_t(double(a) * 1.05);
}

int32_t Clamp32(double v)
{
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

void CImpLine::NiceRange(int32_t min, int32_t max, double decimals, int32_t* low, int32_t* high)
{
    const double s = std::pow(10.0, decimals);
    // Bounds are first widened to whole units: max 1234 with 2 decimals gives hi = 1300, and then
    // h = 1500.
    const int64_t lo = Clamp32(std::floor(min / s) * s);
    const int64_t hi = Clamp32(std::ceil(max / s) * s);
    int64_t l = 0, h = 0;
    if (lo < 0) {
        l = -NiceBound(-lo);
        if (l == lo)
            l -= 1;
    }
    if (hi > 0) {
        h = NiceBound(hi);
        if (h == hi)
            h += 1;
    }
    // True only when both bounds stayed 0, which would leave an axis of no height.
    if (l >= h)
        h += 10;
    *low = Clamp32(double(l));
    *high = Clamp32(double(h));
}

int32_t CImpLine::Interpolate(const TAGImpPoint& a, const TAGImpPoint& b, int32_t t)
{
    if (b.x == a.x)
        return a.y;
    return int32_t(int64_t(a.y) + (int64_t(t) - a.x) * (int64_t(b.y) - a.y) / (int64_t(b.x) - a.x));
}

std::vector<TAGImpPoint> CImpLine::VisiblePart(int32_t xs, int32_t xe) const
{
    std::vector<TAGImpPoint> out;
    const unsigned n = std::min<unsigned>(nCount, unsigned(pPoints.size()));
    if (n < 2)
        return out;
    unsigned u = 0;
    if (xs > 0 && pPoints[0].x < xs) {
        while (u < n && pPoints[u].x < xs)
            ++u;
        // Every point lies before the view: nothing of the line is visible.
        if (u == n)
            return out;
        out.push_back({xs, Interpolate(pPoints[u - 1], pPoints[u], xs)});
    } else {
        // Here the line starts at value 0, not at an interpolated one.
        out.push_back({xs > 0 ? xs : 0, 0});
    }
    for (; u < n; ++u) {
        if (pPoints[u].x > xe) {
            if (u > 0)
                out.push_back({xe, Interpolate(pPoints[u - 1], pPoints[u], xe)});
            break;
        }
        out.push_back(pPoints[u]);
    }
    return out;
}
