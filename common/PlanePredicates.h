// Exact predicates on points with integer coordinates in the plane: orientation of a point
// against a line, a collinear point between two others, two segments crossing. The location
// engine and the shared geometry helpers decide zone shapes and corner orders with them.
//
// A query point may be rational: 64-bit numerators X, Y over a non-zero denominator a stand for
// the point (X / a, Y / a); an integer point is passed with a = 1, a crossing point of two lines
// with its determinant. The box and polygon tests compare in 128 bits and are exact for every
// 32-bit vertex; the side test sums its parts in double precision and is exact for integer points
// (a = 1) within +-2^26, while for a != 1 a point almost on the line may come out as on it.
#pragma once

#include <cstdint>

// A point with integer coordinates, x first (8 bytes, as points are stored and passed).
#pragma pack(push, 1)
struct ZPOINT {
    int32_t x;
    int32_t y;
};
#pragma pack(pop)
static_assert(sizeof(ZPOINT) == 8);

inline bool operator==(const ZPOINT& a, const ZPOINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// +1 when p lies left of the directed line a -> b, -1 right of it, 0 on it. The products are
// split at 2^30 so that nothing overflows 64 bits; the parts are summed in double precision,
// which keeps the sign exact while every coordinate stays within +-2^26.
int OrientationSign(const ZPOINT& p, const ZPOINT& a, const ZPOINT& b);

// 1 when p, already known to lie on the line ab, is strictly between a and b; else 0. An
// endpoint is not on the segment and a degenerate segment (a = b) holds no point.
int PointOnSegment(const ZPOINT& p, const ZPOINT& a, const ZPOINT& b);

// 1 when the line through p3 and p4 crosses the segment p1p2 strictly between p1 and p2, or when
// the two segments are collinear and overlap; else 0. The extent of p3p4 is not examined when
// the lines cross.
int SegmentsIntersect(const ZPOINT& p1, const ZPOINT& p2, const ZPOINT& p3, const ZPOINT& p4);

// +1, 0 or -1: the orientation of the point (x / a, y / a) against the directed edge a0 -> b0.
int PointSideOfEdge(int64_t x, int64_t y, const ZPOINT& a0, const ZPOINT& b0, int64_t a);

// 1 when (x / a, y / a) lies strictly inside the axis-parallel bounding box of the n vertices, with
// the same rules as PointOnSegment (a flat box tests one axis only); 0 for n < 2.
int PointInBox(int64_t x, int64_t y, const ZPOINT* poly, int n, int64_t a);

// Where (x / a, y / a) lies against the polygon of n vertices (the last joined to the first):
// 0 inside, 1 on an edge, 2 on a vertex, 3 outside. A same-side test: exact for convex polygons of
// either winding; a point in the reflex part of a non-convex polygon counts as outside. Two
// vertices make a segment (0 strictly between them, 2 on an end, 3 elsewhere); n < 2 gives 0.
int PointInPolygon(int64_t x, int64_t y, const ZPOINT* poly, int n, int64_t a);
