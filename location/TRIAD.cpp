/*
 * Geometry of zones with four corners, one of which may lie within the triangle of the other three
 * and then drops out of the outline. FindInnerCorner records that corner, and the outline, centre
 * and extent are all built from its result, so it has to run before them and again after the
 * corners change. The free functions take corners and inner index as arguments and test points and
 * pairs of zones through the same outline.
 */
#include "TRIAD.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

struct SEdge {
    ZPOINT a, b;
};

// The sides of a zone's outline, then (for a zone without an inner corner) its two diagonals.
int ZoneEdges(const ZPOINT corners[4], int32_t inner, SEdge out[6])
{
    ZPOINT outline[4];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != inner)
            outline[n++] = corners[i];
    int e = 0;
    for (int i = 0; i < n; ++i)
        out[e++] = {outline[i], outline[(i + 1) % n]};
    if (inner < 0) {
        out[e++] = {corners[0], corners[2]};
        out[e++] = {corners[1], corners[3]};
    }
    return e;
}

int OutlineOf(const ZPOINT corners[4], int32_t inner, ZPOINT out[4])
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != inner)
            out[n++] = corners[i];
    return n;
}

int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    return ax * by - ay * bx;
}

// Whether two edges, one of each zone, make the zones overlap.
bool EdgesOverlap(const SEdge& p, const SEdge& q, const ZPOINT* outlineA, int nA, const ZPOINT* outlineB,
                  int nB)
{
    const int64_t rx = int64_t(p.b.x) - p.a.x, ry = int64_t(p.b.y) - p.a.y;
    const int64_t sx = int64_t(q.a.x) - q.b.x, sy = int64_t(q.a.y) - q.b.y; // Q1 - Q2
    const int64_t d = Cross(rx, ry, sx, sy);
    if (d != 0) {
        // P1 + t (P2 - P1) = Q1 - u (Q1 - Q2): t = ((Q1 - P1) x (Q1 - Q2)) / d; the crossing point
        // in homogeneous form (X d, Y d).
        const int64_t wx = int64_t(q.a.x) - p.a.x, wy = int64_t(q.a.y) - p.a.y;
        // For P from (0, 0) to (4, 4) and Q from (0, 4) to (4, 0), d = 32 and tn = 16, so X = Y =
        // 64, which stands for the point (2, 2). Keeping d as a common denominator avoids any
        // rounding.
        const int64_t tn = Cross(wx, wy, sx, sy);
        const int64_t X = int64_t(p.a.x) * d + rx * tn;
        const int64_t Y = int64_t(p.a.y) * d + ry * tn;
        // The position along the edges is not tested: the lines may cross beyond an edge's end,
        // and the point's place in both outlines decides.
        const int codeA = PointInPolygon(X, Y, outlineA, nA, d);
        const int codeB = PointInPolygon(X, Y, outlineB, nB, d);
        if (codeA == 0 && codeB == 0)
            return true;
        // Codes 1 and 1, or 1 and 2, count as overlap too; two codes of 2 give 4 and do not.
        const int product = codeA * codeB;
        return product == 1 || product == 2;
    }
    if (OrientationSign(p.a, q.a, q.b) != 0)
        return false; // parallel and apart
    // On one line: does an end of the shorter edge lie strictly inside the longer one?
    const double lenP = PointDistance2(p.a, p.b), lenQ = PointDistance2(q.a, q.b);
    // One direction is enough: if two edges on one line overlap in part, an end of the shorter
    // lies inside the longer. With equal lengths p is taken as the longer.
    const SEdge& longer = lenQ > lenP ? q : p;
    const SEdge& shorter = lenQ > lenP ? p : q;
    return PointOnSegment(shorter.a, longer.a, longer.b) || PointOnSegment(shorter.b, longer.a, longer.b);
}

} // namespace

int CTRIAD::Outline(ZPOINT out[4]) const
{
    return OutlineOf(corner, innerCorner, out);
}

// Tests each corner against the triangle of the other three and stops at the first with a code
// below 3. The area set here is a flag, not a measured size: 0 when that code is 2, otherwise 1.
int CTRIAD::FindInnerCorner()
{
    innerCorner = -1;
    area = 1.0;
    for (int i = 0; i < 4; ++i) {
        ZPOINT tri[3];
        int n = 0;
        for (int k = 0; k < 4; ++k)
            if (k != i)
                tri[n++] = corner[k];
        const int code = PointInPolygon(corner[i].x, corner[i].y, tri, 3, 1);
        if (code < 3) {
            innerCorner = i;
            area = code == 2 ? 0.0 : 1.0;
            return 1;
        }
    }
    return 0;
}

// Puts the corners in an order whose outline does not cross itself, by testing both pairs of
// opposite sides. For (0, 0), (4, 0), (0, 4), (4, 4) the sides 0-3 and 1-2 cross, and swapping the
// last two corners cures it. Point numbers and pair distances must move with the corners; a
// distance whose two ends swap with each other, such as d23 here, stays put.
void CTRIAD::OrderCorners(TAGCornerDist& d)
{
    auto runsRound = [](const ZPOINT* c) {
        return !SegmentsIntersect(c[0], c[3], c[1], c[2]) && !SegmentsIntersect(c[0], c[1], c[3], c[2]);
    };
    if (runsRound(corner))
        return;
    ZPOINT tried[4] = {corner[0], corner[1], corner[3], corner[2]};
    if (runsRound(tried)) {
        std::swap(corner[2], corner[3]);
        std::swap(point[2], point[3]);
        std::swap(d.d02, d.d03);
        std::swap(d.d12, d.d13);
        return;
    }
    // Four corners have only three different circular orders, so with two ruled out the last is
    // taken untested.
    std::swap(corner[1], corner[2]);
    std::swap(point[1], point[2]);
    std::swap(d.d01, d.d02);
    std::swap(d.d13, d.d23);
}

void CTRIAD::CalcCentre()
{
    ZPOINT outline[4];
    const int n = Outline(outline);
    int64_t sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += outline[i].x;
        sy += outline[i].y;
    }
    // The centre is kept as four times the mean, to stay in integers. Three corners need a third
    // more to reach that scale: x of 0, 3 and 6 sum to 9, and 9 + 3 = 12 is 4 times 3.
    if (innerCorner != -1) {
        sx += sx / 3;
        sy += sy / 3;
    }
    centre = {int32_t(sx), int32_t(sy)};
}

void CTRIAD::CalcExtent()
{
    ZPOINT outline[4];
    const int n = Outline(outline);
    double minX = 1e99, maxX = -1e99, minY = 1e99, maxY = -1e99;
    for (int i = 0; i < n; ++i) {
        minX = std::min(minX, double(outline[i].x));
        maxX = std::max(maxX, double(outline[i].x));
        minY = std::min(minY, double(outline[i].y));
        maxY = std::max(maxY, double(outline[i].y));
    }
    width = maxX - minX;
    height = maxY - minY;
}

// Takes squared side lengths, which must be above 0, and returns the area by Heron's formula.
// Angle i lies opposite side i and is cut to whole degrees: squares 9, 16 and 25 give the area 6
// and the angles 36, 53 and 89, the last because 3.1416 is slightly more than pi.
double CalcTriangleAngles(double s0, double s1, double s2, int32_t angles[3], double* minSide,
                          double* maxSide)
{
    const double side[3] = {std::sqrt(s0), std::sqrt(s1), std::sqrt(s2)};
    const double sq[3] = {s0, s1, s2};
    if (minSide)
        *minSide = std::min({side[0], side[1], side[2]});
    if (maxSide)
        *maxSide = std::max({side[0], side[1], side[2]});
    const double p = (side[0] + side[1] + side[2]) * 0.5;
    const double area = std::sqrt((p - side[0]) * p * (p - side[1]) * (p - side[2]));
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        double t = (sq[j] + sq[k] - sq[i]) / (2 * side[j] * side[k]);
        // Rounding can push the cosine of a flat triangle just past 1, where acos would return
        // NaN.
        if (std::fabs(t) > 1)
            t = t > 0 ? 1 : -1;
        if (angles)
            angles[i] = int32_t(std::fabs(std::acos(t)) * 180 / 3.1416);
    }
    return area;
}

int PointInZone(const ZPOINT& p, const ZPOINT corners[4], int32_t inner)
{
    ZPOINT outline[4];
    const int n = OutlineOf(corners, inner, outline);
    return PointInPolygon(p.x, p.y, outline, n, 1);
}

// Tries the corners first, as one corner with code 0 in the other zone settles it, and compares
// edges pairwise only when that fails.
int ZonesOverlap(const ZPOINT cornersA[4], int32_t innerA, const ZPOINT cornersB[4], int32_t innerB)
{
    int shared = 0;
    for (int j = 0; j < 4; ++j) {
        if (j != innerB) {
            const int code = PointInZone(cornersB[j], cornersA, innerA);
            if (code == 0)
                return 1;
            shared += code == 2;
        }
        if (j != innerA && PointInZone(cornersA[j], cornersB, innerB) == 0)
            return 1;
    }
    // Zones with the same corners have none of them inside the other, so three matches already
    // count as overlap.
    if (shared > 2)
        return 1;
    ZPOINT outlineA[4], outlineB[4];
    const int nA = OutlineOf(cornersA, innerA, outlineA);
    const int nB = OutlineOf(cornersB, innerB, outlineB);
    SEdge edgesA[6], edgesB[6];
    const int eA = ZoneEdges(cornersA, innerA, edgesA);
    const int eB = ZoneEdges(cornersB, innerB, edgesB);
    for (int i = 0; i < eA; ++i)
        for (int k = 0; k < eB; ++k)
            if (EdgesOverlap(edgesA[i], edgesB[k], outlineA, nA, outlineB, nB))
                return 1;
    return 0;
}

// Only the sign of innerA and innerB matters: below 0 all four points are compared, otherwise the
// first three.
int HaveCommonPoint(const int32_t pointsA[4], int32_t innerA, const int32_t pointsB[4], int32_t innerB)
{
    const int nA = innerA < 0 ? 4 : 3, nB = innerB < 0 ? 4 : 3;
    for (int i = 0; i < nA; ++i)
        for (int k = 0; k < nB; ++k)
            if (pointsA[i] == pointsB[k])
                return 1;
    return 0;
}

// Checks every index before writing, so a false return leaves work and quad untouched. On success
// work's corners, inner corner and area are overwritten, and nInner receives a point number, not a
// corner index.
bool SetQuadInnerPoint(CTRIAD& work, CQuad& quad, const CLocalPoint* points, int count)
{
    for (int i = 0; i < 4; ++i)
        if (!points || quad.nPoint[i] < 0 || quad.nPoint[i] >= count)
            return false;
    for (int i = 0; i < 4; ++i)
        work.corner[i] = {points[quad.nPoint[i]].nX, points[quad.nPoint[i]].nY};
    quad.nInner = work.FindInnerCorner() ? quad.nPoint[work.innerCorner] : -1;
    return true;
}

// The largest distance within a polygon is between two corners, so the pairs suffice; squares are
// compared and one root is taken at the end. A null s means a triangle.
double GetZoneDiameter(const ZPOINT& p, const ZPOINT& q, const ZPOINT& r, const ZPOINT* s)
{
    double d = std::max({PointDistance2(p, q), PointDistance2(q, r), PointDistance2(p, r)});
    if (s)
        d = std::max({d, PointDistance2(p, *s), PointDistance2(q, *s), PointDistance2(r, *s)});
    return std::sqrt(d);
}
