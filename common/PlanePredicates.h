// Exact predicates on points with integer coordinates in the plane: orientation of a point
// against a line, a collinear point between two others, two segments crossing. The location
// engine and the shared geometry helpers decide zone shapes and corner orders with them.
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
