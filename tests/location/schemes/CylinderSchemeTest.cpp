// The cylinder scheme without a window: the automatic layout on belts and heads, the zones it forms
// and forms anew, the typed moves against the shell and the heads, and the cut-off the zones need.
#include "CylinderScheme.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

struct SensorSet {
    int rim1 = 0, centre1 = 0, shell = 0, rim2 = 0, centre2 = 0;
};

// A scheme with the sensors of the set (channels 0, 1, ... in this order) and the geometry.
CVesselScheme MakeScheme(CCylinderScheme& cyl, const SensorSet& n, int32_t D, int32_t L, bool head1, bool head2,
                         bool triangles, bool vertical = false, uint32_t h = 250)
{
    cyl.m_Geo.Init(D, L, h, head1, h, head2, vertical);
    CVesselScheme s;
    int32_t ch = 0;
    auto add = [&](int count, int32_t code) {
        for (int i = 0; i < count; ++i)
            s.m_arrPoints.push_back({ch++, code, 0, 0, 0});
    };
    add(n.rim1, CVesselScheme::IMG_RIM1);
    add(n.centre1, CVesselScheme::IMG_CENTRE1);
    add(n.shell, CVesselScheme::IMG_SHELL);
    add(n.rim2, CVesselScheme::IMG_RIM2);
    add(n.centre2, CVesselScheme::IMG_CENTRE2);
    s.m_nSensors = uint32_t(s.m_arrPoints.size());
    s.m_nPointCount = s.m_nSensors;
    s.m_nZoneShape = triangles ? 1 : 0;
    s.m_bVertical = vertical;
    return s;
}

int CountClass(const CVesselScheme& s, int cls)
{
    int n = 0;
    for (uint32_t i = 0; i < s.m_nZoneCount; ++i)
        n += (s.m_nZoneShape ? s.ClassifyTriad(s.m_arrTriads[i]) : s.ClassifyQuad(s.m_arrQuads[i])) == cls;
    return n;
}

TEST(CylinderLayout, WorkedVesselWithBothHeads)
{
    CCylinderScheme cyl;
    CVesselScheme s = MakeScheme(cyl, {2, 1, 8, 2, 0}, 1000, 4000, true, true, true);
    const int32_t s1 = cyl.m_Geo.S1(), s2 = cyl.m_Geo.S2(), T = cyl.m_Geo.T();
    ASSERT_EQ(s1, 559);
    int32_t ox = 0, oy = 0;
    uint32_t cutoff = 0;
    ASSERT_TRUE(cyl.Open(s, 4, false, ox, oy, cutoff));
    EXPECT_EQ(ox, 2 * s1);
    EXPECT_EQ(oy, 0);
    ASSERT_EQ(s.m_arrPoints.size(), 13u + 4u); // one seam copy per belt
    EXPECT_EQ(s.m_nPointCount, 17u);
    // Head sensors on belts 0 and 3, half a slice in from the shell's ends.
    EXPECT_EQ(s.m_arrPoints[0].nX, 2 * s1 + 500);
    EXPECT_EQ(s.m_arrPoints[0].nY, 1571); // round(pi R)
    EXPECT_EQ(s.m_arrPoints[1].nY, 1571 - 1571);
    EXPECT_EQ(s.m_arrPoints[2].nX, s1); // the centre at the pole
    EXPECT_EQ(s.m_arrPoints[11].nX, T - 2 * s2 - 500);
    // Shell sensors: four on belt 1 (odd: staggered by half its step of 785), four on belt 2.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.m_arrPoints[size_t(3 + i)].nX, 1000 + 2 * s1 + 500) << i;
        EXPECT_EQ(s.m_arrPoints[size_t(3 + i)].nY, 1571 - i * 785 - 392) << i;
        EXPECT_EQ(s.m_arrPoints[size_t(7 + i)].nX, 2000 + 2 * s1 + 500) << i;
        EXPECT_EQ(s.m_arrPoints[size_t(7 + i)].nY, 1571 - i * 785) << i;
    }
    // Seam copies one circumference (3142) round from each belt's first sensor.
    EXPECT_EQ(s.m_arrPoints[13].nChannel, 0);
    EXPECT_EQ(s.m_arrPoints[13].nY, 1571 - 3142);
    EXPECT_EQ(s.m_arrBeltPos.size(), 4u);
    EXPECT_EQ(int32_t(s.m_arrBeltPos[1]), 1000 + 2 * s1 + 500);
    // Zones: a fan round head 1's centre, strips between the belts, a fan across head 2.
    EXPECT_GT(s.m_nZoneCount, 0u);
    EXPECT_EQ(s.m_nZoneCount, s.m_arrTriads.size());
    EXPECT_EQ(CountClass(s, 3), 2);
    EXPECT_EQ(cutoff, cyl.GetRequiredCutoff(s));
    EXPECT_GT(cutoff, 0u);
}

TEST(CylinderLayout, HeadFansBeltsAndLeftovers)
{
    struct Case {
        const char* name;
        SensorSet n;
        bool head1, head2, triangles;
        int32_t belts;
        int headClass; // side class of the head-1 fan
        int headZones;
    };
    const Case cases[] = {
        {"centre and six ring sensors, triangles", {6, 1, 4, 0, 0}, true, false, true, 2, 3, 6},
        {"centre and six ring sensors, quads", {6, 1, 4, 0, 0}, true, false, false, 2, 3, 3},
        {"six ring sensors, triangles", {6, 0, 4, 0, 0}, true, false, true, 2, 1, 4},
        {"six ring sensors, quads", {6, 0, 4, 0, 0}, true, false, false, 2, 1, 2},
        {"no head", {0, 0, 9, 0, 0}, false, false, true, 3, 1, 0},
    };
    for (const Case& c : cases) {
        CCylinderScheme cyl;
        CVesselScheme s = MakeScheme(cyl, c.n, 1000, 3000, c.head1, c.head2, c.triangles);
        int32_t ox = 0, oy = 0;
        uint32_t cutoff = 0;
        cyl.Open(s, c.belts, false, ox, oy, cutoff);
        EXPECT_EQ(CountClass(s, c.headClass), c.headZones) << c.name;
        EXPECT_EQ(CountClass(s, 3) + CountClass(s, 1) + CountClass(s, 0), int(s.m_nZoneCount)) << c.name;
    }
    // No head: all belts carry shell sensors (3 each, every belt gets its seam copy) and there
    // is no head zone.
    {
        CCylinderScheme cyl;
        CVesselScheme s = MakeScheme(cyl, {0, 0, 9, 0, 0}, 1000, 3000, false, false, false);
        int32_t ox = 0, oy = 0;
        uint32_t cutoff = 0;
        cyl.Open(s, 3, false, ox, oy, cutoff);
        EXPECT_EQ(s.m_arrPoints.size(), 12u);
        EXPECT_EQ(s.m_arrPoints[0].nX, 500);
        EXPECT_EQ(s.m_arrPoints[3].nX, 1500);
        EXPECT_EQ(s.m_arrPoints[6].nX, 2500);
        EXPECT_EQ(CountClass(s, 0), int(s.m_nZoneCount));
        EXPECT_GT(s.m_nZoneCount, 0u);
    }
    // Four shell sensors on three belts: one each (round(4 / 3) = 1), the fourth waits at the
    // shell's start and takes part in no belt; single-point belts get no seam copy.
    {
        CCylinderScheme cyl;
        CVesselScheme s = MakeScheme(cyl, {0, 0, 4, 0, 0}, 1000, 3000, false, false, true);
        int32_t ox = 0, oy = 0;
        uint32_t cutoff = 0;
        cyl.Open(s, 3, false, ox, oy, cutoff);
        EXPECT_EQ(s.m_arrPoints.size(), 4u);
        EXPECT_EQ(s.m_arrPoints[3].nX, 0);
        EXPECT_EQ(s.m_arrPoints[3].nY, 0);
        EXPECT_EQ(s.m_nZoneCount, 0u);
        EXPECT_EQ(cutoff, 0u); // no zone, no cut-off
    }
}

TEST(CylinderLayout, EdgeSensorsEmptyBeltsAndReopening)
{
    // Edge sensors: the first and last belts on the shell's ends.
    CCylinderScheme cyl;
    CVesselScheme s = MakeScheme(cyl, {0, 0, 6, 0, 0}, 1000, 3000, false, false, true);
    int32_t ox = 0, oy = 0;
    uint32_t cutoff = 0;
    cyl.Open(s, 3, true, ox, oy, cutoff);
    EXPECT_EQ(s.m_arrPoints[0].nX, 0);
    EXPECT_EQ(s.m_arrPoints[4].nX, 3000);
    // A single belt with edge sensors never divides by zero; more belts than sensors leave empty
    // belts, which are skipped.
    for (int32_t belts : {1, 8}) {
        CCylinderScheme c2;
        CVesselScheme s2 = MakeScheme(c2, {0, 0, 2, 0, 0}, 1000, 3000, false, false, true);
        c2.Open(s2, belts, belts == 1, ox, oy, cutoff);
        for (const CLocalPoint& p : s2.m_arrPoints) {
            EXPECT_GE(p.nX, 0) << belts;
            EXPECT_LE(p.nX, 3000) << belts;
        }
    }
    // Reopening a group saved without zones lays it out again without piling up seam copies.
    const size_t laidOut = s.m_arrPoints.size();
    s.m_nZoneCount = 0;
    s.m_arrTriads.clear();
    cyl.Open(s, 3, true, ox, oy, cutoff);
    EXPECT_EQ(s.m_arrPoints.size(), laidOut);
    // A group opened with zones keeps every position.
    const std::vector<CLocalPoint> kept = s.m_arrPoints;
    s.m_arrPoints[1].nY += 10;
    const int32_t moved = s.m_arrPoints[1].nY;
    EXPECT_FALSE(cyl.Open(s, 3, true, ox, oy, cutoff));
    EXPECT_EQ(s.m_arrPoints[1].nY, moved);
    EXPECT_EQ(s.m_arrPoints.size(), kept.size());
}

TEST(CylinderLayout, VerticalVesselIsTurned)
{
    CCylinderScheme hc, vc;
    CVesselScheme h = MakeScheme(hc, {3, 1, 4, 3, 0}, 1000, 3000, true, true, true, false);
    CVesselScheme v = MakeScheme(vc, {3, 1, 4, 3, 0}, 1000, 3000, true, true, true, true);
    int32_t ox = 0, oy = 0, vx = 0, vy = 0;
    uint32_t hcut = 0, vcut = 0;
    hc.Open(h, 3, false, ox, oy, hcut);
    vc.Open(v, 3, false, vx, vy, vcut);
    EXPECT_EQ(vx, 0);
    EXPECT_EQ(vy, 2 * vc.m_Geo.S2() - vc.m_Geo.T());
    ASSERT_EQ(h.m_arrPoints.size(), v.m_arrPoints.size());
    for (size_t i = 0; i < h.m_arrPoints.size(); ++i) {
        EXPECT_EQ(v.m_arrPoints[i].nX, h.m_arrPoints[i].nY) << i;
        EXPECT_EQ(v.m_arrPoints[i].nY, -h.m_arrPoints[i].nX) << i;
        EXPECT_EQ(vc.m_arrHead1Image[i].nX, hc.m_arrHead1Image[i].nY) << i;
    }
    EXPECT_EQ(h.m_nZoneCount, v.m_nZoneCount);
    EXPECT_EQ(hcut, vcut);
    EXPECT_EQ(v.m_arrBeltPos.size(), 3u);
    EXPECT_EQ(int32_t(v.m_arrBeltPos[0]), v.m_arrPoints[0].nY);
}

TEST(CylinderZones, NewZonesAreStableAndHeadsComeFirst)
{
    for (bool triangles : {true, false}) {
        CCylinderScheme cyl;
        CVesselScheme s = MakeScheme(cyl, {4, 1, 8, 4, 1}, 1000, 3000, true, true, triangles);
        int32_t ox = 0, oy = 0;
        uint32_t cutoff = 0;
        cyl.Open(s, 4, false, ox, oy, cutoff);
        cyl.CreateZones(s);
        const auto triads = s.m_arrTriads;
        const auto quads = s.m_arrQuads;
        ASSERT_GT(s.m_nZoneCount, 0u) << triangles;
        EXPECT_EQ(s.m_nZoneCount, triangles ? triads.size() : quads.size());
        // Head 1's zones first, head 2's last.
        const int first = triangles ? s.ClassifyTriad(triads.front()) : s.ClassifyQuad(quads.front());
        const int last = triangles ? s.ClassifyTriad(triads.back()) : s.ClassifyQuad(quads.back());
        EXPECT_TRUE(first == 1 || first == 3) << triangles;
        EXPECT_TRUE(last == 2 || last == 4) << triangles;
        EXPECT_GT(CountClass(s, 3), 0);
        EXPECT_GT(CountClass(s, 4), 0);
        EXPECT_GT(CountClass(s, 0), 0);
        // No zone holds a channel twice.
        for (const CTriad& t : triads)
            EXPECT_TRUE(t.nChannel[0] != t.nChannel[1] && t.nChannel[1] != t.nChannel[2]);
        cyl.CreateZones(s);
        EXPECT_EQ(s.m_arrTriads.size(), triads.size());
        EXPECT_EQ(s.m_arrQuads.size(), quads.size());
        for (size_t i = 0; i < triads.size() && i < s.m_arrTriads.size(); ++i)
            EXPECT_TRUE(CTriad::HasSamePoints(triads[i], s.m_arrTriads[i])) << i;
        for (size_t i = 0; i < quads.size() && i < s.m_arrQuads.size(); ++i)
            EXPECT_TRUE(CQuad::HasSamePoints(quads[i], s.m_arrQuads[i])) << i;
        EXPECT_GT(cyl.GetRequiredCutoff(s), 0u);
    }
}

TEST(CylinderMoves, RegionsSeamCopiesBeltsAndPolarImages)
{
    CCylinderScheme cyl;
    CVesselScheme s = MakeScheme(cyl, {4, 1, 4, 0, 0}, 1000, 3000, true, false, true);
    int32_t ox = 0, oy = 0;
    uint32_t cutoff = 0;
    cyl.Open(s, 2, false, ox, oy, cutoff);
    const int32_t s1 = cyl.m_Geo.S1(), pr = cyl.m_Geo.HalfRound();
    const int32_t shellX = 2 * s1 + 100;
    struct Case {
        int32_t pos, X, Y;
        bool accepted;
    };
    const Case cases[] = {
        {5, shellX, pr, true},          // a shell sensor at round(pi R)
        {5, shellX, pr + 1, false},     // one further is off the shell
        {5, shellX, -pr, true},
        {5, 2 * s1 - 1, 0, false},      // on head 1, not on the shell
        {4, 2 * s1, 0, true},           // the centre exactly on its disc's rim
        {4, 2 * s1 + 1, 0, false},
        {4, s1, s1, true},
    };
    for (const Case& c : cases) {
        const CLocalPoint before = s.m_arrPoints[size_t(c.pos)];
        EXPECT_EQ(cyl.MoveEntry(s, c.pos, c.X, c.Y), c.accepted) << c.pos << " " << c.X << " " << c.Y;
        if (!c.accepted) {
            EXPECT_EQ(s.m_arrPoints[size_t(c.pos)].nX, before.nX);
            EXPECT_EQ(s.m_arrPoints[size_t(c.pos)].nY, before.nY);
        }
    }
    // Moving a belt's first sensor takes its seam copy along, one circumference round.
    const uint32_t N = s.m_nSensors;
    ASSERT_GT(s.m_arrPoints.size(), N);
    const int32_t firstOfBelt = s.m_arrPoints[N].nChannel;
    ASSERT_TRUE(cyl.MoveEntry(s, firstOfBelt, shellX, 200));
    EXPECT_EQ(s.m_arrPoints[N].nX, shellX);
    EXPECT_EQ(s.m_arrPoints[N].nY, 200 - 2 * pr);
    // A rim sensor's polar image follows its move, so head zones measure current positions.
    ASSERT_TRUE(cyl.MoveEntry(s, 1, shellX, 300));
    const ZPOINT polar = cyl.m_Geo.Head1PolarImage({shellX, 300}, false);
    EXPECT_EQ(cyl.m_arrHead1Polar[1].nX, polar.x);
    EXPECT_EQ(cyl.m_arrHead1Polar[1].nY, polar.y);
    // A belt moves every point on it; off the shell it is refused.
    cyl.OnSensorsMoved(s);
    const size_t beltEntry = N + 1;
    const int32_t old = int32_t(s.m_arrBeltPos[1]);
    const size_t onBelt = size_t(std::count_if(s.m_arrPoints.begin(), s.m_arrPoints.end(),
                                               [&](const CLocalPoint& p) { return p.nX == old; }));
    ASSERT_TRUE(cyl.MoveEntry(s, int32_t(beltEntry), old - 50, 0));
    EXPECT_EQ(int32_t(s.m_arrBeltPos[1]), old - 50);
    EXPECT_EQ(size_t(std::count_if(s.m_arrPoints.begin(), s.m_arrPoints.end(),
                                   [&](const CLocalPoint& p) { return p.nX == old - 50; })),
              onBelt);
    EXPECT_FALSE(cyl.MoveEntry(s, int32_t(beltEntry), cyl.m_Geo.T() + 1, 0));
    EXPECT_FALSE(cyl.MoveEntry(s, int32_t(N + 9), shellX, 0)); // no such belt
}

} // namespace
