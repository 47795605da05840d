#include "common/PlanePredicates.h"

#include <gtest/gtest.h>

namespace
{

TEST(OrientationSign, SidesOfADirectedLine)
{
    EXPECT_EQ(OrientationSign({0, 1}, {0, 0}, {1, 0}), 1);
    EXPECT_EQ(OrientationSign({0, -1}, {0, 0}, {1, 0}), -1);
    EXPECT_EQ(OrientationSign({5, 0}, {0, 0}, {1, 0}), 0);
    EXPECT_EQ(OrientationSign({0, 0}, {0, 0}, {7, 3}), 0); // p equal to an end
    EXPECT_EQ(OrientationSign({7, 3}, {0, 0}, {7, 3}), 0);
}

TEST(OrientationSign, ExactForACrossProductOfOneAroundTwoToThe25)
{
    const int32_t k = (1 << 25) + 3;
    const ZPOINT a{k, k}, b{k + 1, k + 1}, p{k, k + 1}; // cross product exactly 1
    EXPECT_EQ(OrientationSign(p, a, b), 1);
    EXPECT_EQ(OrientationSign(p, b, a), -1);
}

TEST(PointOnSegment, StrictlyBetweenTheEnds)
{
    EXPECT_EQ(PointOnSegment({2, 2}, {0, 0}, {4, 4}), 1);
    EXPECT_EQ(PointOnSegment({0, 0}, {0, 0}, {4, 4}), 0);  // an end
    EXPECT_EQ(PointOnSegment({9, 5}, {0, 0}, {0, 10}), 1); // vertical: x not examined
    EXPECT_EQ(PointOnSegment({5, 0}, {10, 0}, {0, 0}), 1); // horizontal
    EXPECT_EQ(PointOnSegment({10, 0}, {10, 0}, {0, 0}), 0);
    EXPECT_EQ(PointOnSegment({1, 1}, {1, 1}, {1, 1}), 0); // degenerate segment
}

TEST(SegmentsIntersect, Cases)
{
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

} // namespace
