/*
 * Pins the results of the integer plane predicates on small figures that can be worked out by
 * hand. The tests go from the side of a line, through segments, to boxes and polygons. The later
 * ones take a point as numerators x, y over a common denominator d, so (15, 9) over 3 is (5, 3).
 * Ends, borders, zero-size input and very large coordinates have cases of their own.
 */
#include "common/PlanePredicates.h"

#include <gtest/gtest.h>

namespace
{

TEST(OrientationSign, SidesOfADirectedLine)
{
    // The sign is positive to the left of the direction a to b, with y upwards: here the cross
    // product is 1*1 - 0*0 = 1.
    EXPECT_EQ(OrientationSign({0, 1}, {0, 0}, {1, 0}), 1);
    EXPECT_EQ(OrientationSign({0, -1}, {0, 0}, {1, 0}), -1);
    EXPECT_EQ(OrientationSign({5, 0}, {0, 0}, {1, 0}), 0);
    EXPECT_EQ(OrientationSign({0, 0}, {0, 0}, {7, 3}), 0); // p equal to an end
    EXPECT_EQ(OrientationSign({7, 3}, {0, 0}, {7, 3}), 0);
}

TEST(OrientationSign, ExactForACrossProductOfOneAroundTwoToThe25)
{
    // A float has steps of 4 at this size, so k and k + 1 would both become 2^25 + 4 and the sign
    // would be lost.
    const int32_t k = (1 << 25) + 3;
    const ZPOINT a{k, k}, b{k + 1, k + 1}, p{k, k + 1}; // cross product exactly 1
    EXPECT_EQ(OrientationSign(p, a, b), 1);
    EXPECT_EQ(OrientationSign(p, b, a), -1);
}

TEST(PointOnSegment, StrictlyBetweenTheEnds)
{
    EXPECT_EQ(PointOnSegment({2, 2}, {0, 0}, {4, 4}), 1);
    EXPECT_EQ(PointOnSegment({0, 0}, {0, 0}, {4, 4}), 0);  // an end
    // (9, 5) is off the line x = 0 and still gives 1, so a caller must already know that the point
    // is collinear.
    EXPECT_EQ(PointOnSegment({9, 5}, {0, 0}, {0, 10}), 1); // vertical: x not examined
    EXPECT_EQ(PointOnSegment({5, 0}, {10, 0}, {0, 0}), 1); // horizontal
    EXPECT_EQ(PointOnSegment({10, 0}, {10, 0}, {0, 0}), 0);
    EXPECT_EQ(PointOnSegment({1, 1}, {1, 1}, {1, 1}), 0); // degenerate segment
}

TEST(SegmentsIntersect, Cases)
{
    // A shared end alone gives 0, as do identical segments, while a partial overlap gives 1. In
    // the extension case p3-p4 stops at x = -1, short of x = 0, and the answer is still 1. In the
    // last case coordinate differences reach 2^32 - 1, so their products exceed the signed 64-bit
    // range.
    const struct {
        const char* name;
        ZPOINT p1, p2, p3, p4;
        int expected;
    } cases[] = {
        {"common end only", {0, 0}, {2, 0}, {2, 0}, {2, 3}, 0},
        {"identical", {0, 0}, {4, 0}, {0, 0}, {4, 0}, 0},
        {"collinear overlap", {0, 0}, {4, 0}, {2, 0}, {6, 0}, 1},
        {"collinear, shorter first", {2, 0}, {3, 0}, {0, 0}, {6, 0}, 1},
        {"end to end", {0, 0}, {2, 0}, {2, 0}, {4, 0}, 0},
        {"parallel apart", {0, 0}, {4, 0}, {0, 1}, {4, 1}, 0},
        {"crossed by the extension beyond p4", {0, 0}, {0, 4}, {-3, 2}, {-1, 2}, 1},
        {"crossing exactly at p1", {0, 0}, {4, 0}, {0, -1}, {0, 1}, 0},
        {"plain crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, 1},
        {"whole int range",
         {-2147483647 - 1, -2147483647 - 1},
         {2147483647, 2147483647},
         {-2147483647 - 1, 2147483647},
         {2147483647, -2147483647 - 1},
         1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SegmentsIntersect(c.p1, c.p2, c.p3, c.p4), c.expected) << c.name;
}

TEST(PointSideOfEdge, IntegerAndRationalPointsAgree)
{
    const ZPOINT a{0, 0}, b{10, 0};
    const struct {
        int64_t x, y, d;
        int expected;
    } cases[] = {
        {5, 3, 1, 1},
        {5, -3, 1, -1},
        {5, 0, 1, 0},
        {15, 9, 3, 1},
        {15, -9, 3, -1},
        {15, 0, 3, 0},
        {-15, 9, -3, -1},            // (5, -3): the negative denominator flips the point
        {int64_t(1) << 40, 1, 1, 1}, // beyond 32 bits the numerators are still split exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointSideOfEdge(c.x, c.y, a, b, c.d), c.expected) << c.x << "," << c.y << "/" << c.d;
    // The same sign as OrientationSign for integer points, also around 2^25.
    const int32_t k = (1 << 25) + 3;
    EXPECT_EQ(PointSideOfEdge(k, k + 1, {k, k}, {k + 1, k + 1}, 1), 1);
    EXPECT_EQ(PointSideOfEdge(k, k + 1, {k + 1, k + 1}, {k, k}, 1), -1);
}

TEST(PointInBox, StrictlyInsideTheScaledBounds)
{
    const ZPOINT box[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const ZPOINT flat[] = {{0, 5}, {10, 5}};
    EXPECT_EQ(PointInBox(5, 5, box, 4, 1), 1);
    EXPECT_EQ(PointInBox(0, 5, box, 4, 1), 0);   // on the border
    EXPECT_EQ(PointInBox(10, 10, box, 4, 2), 1); // (5, 5)
    // A negative d must not turn the comparisons round: (-10, -10) over -2 is again (5, 5).
    EXPECT_EQ(PointInBox(-10, -10, box, 4, -2), 1);
    EXPECT_EQ(PointInBox(5, 99, flat, 2, 1), 1); // a flat box tests x only
    EXPECT_EQ(PointInBox(5, 5, box, 1, 1), 0);
}

TEST(PointInPolygon, TriangleOfEitherWinding)
{
    const ZPOINT ccw[] = {{0, 0}, {12, 0}, {0, 12}};
    const ZPOINT cw[] = {{0, 0}, {0, 12}, {12, 0}};
    // The results are 0 inside, 1 on an edge, 2 on a corner and 3 outside. (20, 0) lies on the
    // line of an edge but past its end (12, 0), so it gives 3.
    const struct {
        const char* name;
        int64_t x, y, d;
        int expected;
    } cases[] = {
        {"corner", 0, 0, 1, 2},
        {"corner, rational", 36, 0, 3, 2},
        {"middle of an edge", 6, 0, 1, 1},
        {"middle of the hypotenuse", 6, 6, 1, 1},
        {"middle of an edge, rational", 18, 18, 3, 1},
        {"centroid", 4, 4, 1, 0},
        {"centroid, rational", 12, 12, 3, 0},
        {"extension of an edge", 20, 0, 1, 3},
        {"outside", 10, 10, 1, 3},
        {"rational (5, 5) as the integer point", 15, 15, 3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointInPolygon(c.x, c.y, ccw, 3, c.d), c.expected) << c.name;
        EXPECT_EQ(PointInPolygon(c.x, c.y, cw, 3, c.d), c.expected) << c.name << " (clockwise)";
    }
    EXPECT_EQ(PointInPolygon(5, 5, ccw, 3, 1), PointInPolygon(15, 15, ccw, 3, 3));
}

TEST(PointInPolygon, SegmentsFewVerticesAndCollinearPolygons)
{
    const ZPOINT seg[] = {{0, 0}, {10, 0}};
    // With two vertices a point between the ends gives 0, not the 1 of a polygon's edge.
    EXPECT_EQ(PointInPolygon(5, 0, seg, 2, 1), 0);
    EXPECT_EQ(PointInPolygon(10, 0, seg, 2, 1), 2);
    EXPECT_EQ(PointInPolygon(15, 0, seg, 2, 1), 3);
    EXPECT_EQ(PointInPolygon(5, 1, seg, 2, 1), 3);
    EXPECT_EQ(PointInPolygon(5, 0, seg, 1, 1), 0);
    EXPECT_EQ(PointInPolygon(5, 0, seg, 0, 1), 0);
    const ZPOINT line[] = {{0, 0}, {5, 0}, {10, 0}};
    // On a flat polygon the middle vertex still gives 2, but (2, 0) gives 3 although it lies
    // between two vertices.
    EXPECT_EQ(PointInPolygon(5, 0, line, 3, 1), 2);
    for (const ZPOINT p : {ZPOINT{2, 0}, ZPOINT{7, 0}, ZPOINT{20, 0}, ZPOINT{3, 4}, ZPOINT{3, -4}})
        EXPECT_EQ(PointInPolygon(p.x, p.y, line, 3, 1), 3) << p.x << "," << p.y;
    // A non-convex polygon: a point in the arm beside its reflex corner counts as outside.
    const ZPOINT dart[] = {{0, 0}, {10, 5}, {0, 10}, {4, 5}};
    // The answers fit a test for one common side of all edges: against (0, 10) to (4, 5) the cross
    // product is 10 for (6, 5) but -13 for (3, 3).
    EXPECT_EQ(PointInPolygon(6, 5, dart, 4, 1), 0);
    EXPECT_EQ(PointInPolygon(3, 3, dart, 4, 1), 3); // inside the lower arm
    EXPECT_EQ(PointInPolygon(2, 5, dart, 4, 1), 3); // in the notch
}

} // namespace
