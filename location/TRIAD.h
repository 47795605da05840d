// The zone-geometry record of a candidate location zone of a plane scheme (a triangle of three
// sensors or a quadrilateral of four) and the exact geometric operations the scheme editors build,
// check, order and draw candidate zones with.
//
// A zone's outline is the list of its corners other than the inner corner, in corner order, closed
// from the last back to the first: three corners for a triangle and for a quadrilateral with an
// inner corner, four for a quadrilateral whose corners are in convex position. Coordinates are
// integer millimetres (x to the right, y upwards); the tests are the exact ones of
// common/PlanePredicates.h, and only the angle, side, area and extent fields are real numbers.
#pragma once

#include "LocRecords.h"
#include "common/PlanePredicates.h"

#include <cstdint>

// The six squared distances between the four corners that the scheme editors keep beside a record.
struct TAGCornerDist {
    double d01, d02, d12, d03, d13, d23;
};

class CTRIAD
{
public:
    int32_t point[4] = {}; // indices of the zone's sensor points (a triangle uses three)
    ZPOINT corner[4] = {}; // their coordinates, in the same order
    ZPOINT centre = {};    // four times the centre of the outline (orders zones)
    int32_t minAngle = 0;  // smallest and largest interior angle, whole degrees
    int32_t maxAngle = 0;
    double maxSide = 0; // longest and shortest distance between outline corners, mm
    double minSide = 0;
    double area = 0;         // mm^2; FindInnerCorner uses it for a moment as a flag (1.0 / 0.0)
    int32_t listed = 0;      // accepted into the zone list
    int32_t innerCorner = 3; // -1 none, 0-3 the corner inside the triangle of the others; 3 for triangles
    double width = 0;        // extent of the outline's bounding box, mm
    double height = 0;

    CTRIAD& operator=(const CTRIAD& other) = default;
    CTRIAD& SetInnerCorner(int32_t index)
    {
        innerCorner = index;
        return *this;
    }
    // Finds the corner of a quadrilateral that lies inside, on an edge or on a vertex of the
    // triangle of the other three (the first in index order): 1 with innerCorner and the area flag
    // set (1.0 inside or on an edge, 0.0 on a vertex), 0 when the corners are in convex position.
    int FindInnerCorner();
    // Puts the corners of a quadrilateral without an inner corner into outline order (swapping
    // corners 2 and 3, or else 1 and 2), permuting the distance record in step.
    void OrderCorners(TAGCornerDist& d);
    void CalcCentre();
    void CalcExtent();
    // The outline corners (3 or 4) into out; their number.
    int Outline(ZPOINT out[4]) const;
};

// Sides and angles of a triangle from its three squared sides: shortest and longest side, the
// three angles in whole degrees (truncated, pi taken as 3.1416); returns the area (Heron).
double CalcTriangleAngles(double s0, double s1, double s2, int32_t angles[3], double* minSide,
                          double* maxSide);

// 0 strictly inside the zone's outline, 1 on an edge, 2 on a vertex, 3 outside.
int PointInZone(const ZPOINT& p, const ZPOINT corners[4], int32_t inner);

// 1 when the two zones overlap (share inner points), else 0; zones that only touch along an edge
// or at a vertex do not overlap, zones that share all three corners of a triangle do.
int ZonesOverlap(const ZPOINT cornersA[4], int32_t innerA, const ZPOINT cornersB[4], int32_t innerB);

// 1 when the two records share a point index (three indices each, four for a record without an
// inner corner).
int HaveCommonPoint(const int32_t pointsA[4], int32_t innerA, const int32_t pointsB[4], int32_t innerB);

// Fills work's corners from the quadrilateral's four sensor points and stores the point index of
// its inner corner, or -1, in the quadrilateral's last field. False (nothing changed) when a point
// index lies outside the count points.
bool SetQuadInnerPoint(CTRIAD& work, CQuad& quad, const CLocalPoint* points, int count);

// The largest distance between two corners of a zone (p, q, r and, when s is given, s), mm.
double GetZoneDiameter(const ZPOINT& p, const ZPOINT& q, const ZPOINT& r, const ZPOINT* s = nullptr);
