#include "PlanePredicates.h"

#include <algorithm>

namespace
{

constexpr int64_t kSplit = int64_t(1) << 30;

// Wrapping 64-bit arithmetic: the results are exact within the documented coordinate range and
// merely wrong (never undefined) beyond it.
int64_t WrapMul(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}
int64_t WrapAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
int64_t WrapSub(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}

using Wide = __int128;

// The strict "between the ends" test shared by PointOnSegment and the crossing test: x and y
// against the (already scaled) extremes of a segment.
int InsideBounds(Wide x, Wide y, Wide loX, Wide hiX, Wide loY, Wide hiY)
{
    if (loX == hiX && loY < y && y < hiY)
        return 1; // vertical: x is not examined
    if (loY == hiY)
        return (loX < x && x < hiX) ? 1 : 0; // horizontal: y is not examined
    return (loX < x && x < hiX && loY < y && y < hiY) ? 1 : 0;
}

} // namespace

int OrientationSign(const ZPOINT& p, const ZPOINT& a, const ZPOINT& b)
{
    const int64_t c = WrapSub(WrapMul(a.x, b.y), WrapMul(b.x, a.y));
    const int64_t dyAB = int64_t(a.y) - b.y; // factor of p.x
    const int64_t dxBA = int64_t(b.x) - a.x; // factor of p.y

    const int64_t qPx = p.x / kSplit, rPx = p.x % kSplit;
    const int64_t qPy = p.y / kSplit, rPy = p.y % kSplit;
    const int64_t qC = c / kSplit, rC = c % kSplit;

    const int64_t s = WrapAdd(WrapAdd(rC, WrapMul(rPy, dxBA)), WrapMul(rPx, dyAB));
    const int64_t qS = s / kSplit, rS = s % kSplit;

    double v = double(rS) / double(kSplit);
    v += double(qPx * dyAB);
    v += double(qPy * dxBA);
    v += double(qC);
    v += double(qS);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int PointOnSegment(const ZPOINT& p, const ZPOINT& a, const ZPOINT& b)
{
    return InsideBounds(p.x, p.y, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                        std::max(a.y, b.y));
}

int SegmentsIntersect(const ZPOINT& p1, const ZPOINT& p2, const ZPOINT& p3, const ZPOINT& p4)
{
    // 128-bit products: exact for every 32-bit coordinate.
    const Wide d = Wide(int64_t(p3.y) - p4.y) * (int64_t(p2.x) - p1.x) -
                   Wide(int64_t(p4.x) - p3.x) * (int64_t(p1.y) - p2.y);
    if (d == 0) {
        if (OrientationSign(p1, p3, p4) != 0)
            return 0; // parallel, on different lines
        // Collinear: is an end of the shorter segment strictly inside the longer one?
        const double len12 = double(int64_t(p2.x) - p1.x) * double(int64_t(p2.x) - p1.x) +
                             double(int64_t(p2.y) - p1.y) * double(int64_t(p2.y) - p1.y);
        const double len34 = double(int64_t(p4.x) - p3.x) * double(int64_t(p4.x) - p3.x) +
                             double(int64_t(p4.y) - p3.y) * double(int64_t(p4.y) - p3.y);
        if (len34 > len12)
            return (PointOnSegment(p1, p3, p4) || PointOnSegment(p2, p3, p4)) ? 1 : 0;
        return (PointOnSegment(p3, p1, p2) || PointOnSegment(p4, p1, p2)) ? 1 : 0;
    }

    // The crossing point is (nx / d, ny / d); compare it with the bounds of p1p2 scaled by d.
    const Wide c1 = Wide(p1.x) * p2.y - Wide(p2.x) * p1.y;
    const Wide c2 = Wide(p3.x) * p4.y - Wide(p4.x) * p3.y;
    const Wide nx = Wide(int64_t(p4.x) - p3.x) * c1 - c2 * (int64_t(p2.x) - p1.x);
    const Wide ny = c2 * (int64_t(p1.y) - p2.y) - Wide(int64_t(p3.y) - p4.y) * c1;

    Wide loX = d * std::min(p1.x, p2.x), hiX = d * std::max(p1.x, p2.x);
    Wide loY = d * std::min(p1.y, p2.y), hiY = d * std::max(p1.y, p2.y);
    if (d < 0) {
        std::swap(loX, hiX);
        std::swap(loY, hiY);
    }
    return InsideBounds(nx, ny, loX, hiX, loY, hiY);
}

int PointSideOfEdge(int64_t x, int64_t y, const ZPOINT& a0, const ZPOINT& b0, int64_t a)
{
    // The orientation value divided by d, summed from parts whose products stay within 64 bits.
    const bool integer = a == 1;
    const int64_t d = integer ? kSplit : a;
    const int64_t c = WrapSub(WrapMul(a0.x, b0.y), WrapMul(b0.x, a0.y));
    const int64_t dyAB = int64_t(a0.y) - b0.y; // factor of x
    const int64_t dxBA = int64_t(b0.x) - a0.x; // factor of y

    const int64_t qX = x / d, rX = x % d;
    const int64_t qY = y / d, rY = y % d;
    const int64_t s = WrapAdd(WrapAdd(integer ? c % d : 0, WrapMul(rY, dxBA)), WrapMul(rX, dyAB));
    const int64_t qS = s / d, rS = s % d;

    double v = double(rS) / double(d);
    v += double(WrapMul(qX, dyAB));
    v += double(WrapMul(qY, dxBA));
    v += double(integer ? c / d : c);
    v += double(qS);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

int PointInBox(int64_t x, int64_t y, const ZPOINT* poly, int n, int64_t a)
{
    if (!poly || n < 2)
        return 0;
    int32_t minX = poly[0].x, maxX = poly[0].x, minY = poly[0].y, maxY = poly[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, poly[i].x);
        maxX = std::max(maxX, poly[i].x);
        minY = std::min(minY, poly[i].y);
        maxY = std::max(maxY, poly[i].y);
    }
    Wide loX = Wide(a) * minX, hiX = Wide(a) * maxX, loY = Wide(a) * minY, hiY = Wide(a) * maxY;
    if (a < 0) {
        std::swap(loX, hiX);
        std::swap(loY, hiY);
    }
    return InsideBounds(x, y, loX, hiX, loY, hiY);
}

int PointInPolygon(int64_t x, int64_t y, const ZPOINT* poly, int n, int64_t a)
{
    if (!poly || n < 2)
        return 0;
    int negative = 0, zero = 0, positive = 0;
    for (int i = 0; i < n; ++i) {
        if (Wide(a) * poly[i].x == x && Wide(a) * poly[i].y == y)
            return 2;
        const int s = PointSideOfEdge(x, y, poly[i], poly[(i + 1) % n], a);
        negative += s < 0;
        zero += s == 0;
        positive += s > 0;
    }
    if (n == 2)
        return (zero == 2 && PointInBox(x, y, poly, n, a)) ? 0 : 3;
    if (negative == n || positive == n)
        return 0;
    if (zero == 0 || (negative > 0 && positive > 0) || (negative == 0 && positive == 0))
        return 3;
    return 1;
}
