// The vessel-head scheme headless: the unrolled coordinates and their offsets along the shorter
// arc, the sensor shift and change of direction, the three ways of building zones (regular
// layout, nearest-neighbour walk, the best candidates) and the smallest cut-off zone, with worked
// values as oracles.
#include "HeadScheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

// n sensors with channels 0..n-1; the centre sensor (image code 6) at index centre (-1: none).
CHeadScheme Head(uint32_t n, int32_t centre, int32_t shape, int32_t diameter = 2000, int32_t band = 200)
{
    CHeadScheme h;
    h.SetGeometry(diameter, band);
    h.m_nSensors = n;
    for (uint32_t i = 0; i < n; ++i)
        h.m_arrPoints.push_back({int32_t(i), int32_t(i) == centre ? 6 : 0, 0, 0, 0});
    h.m_nZoneShape = shape;
    // The search comes after the points are filled in because it goes by their image codes; with
    // centre = -1 every code is 0 and m_nCentreSensor ends up as -1.
    h.FindCentreSensor();
    return h;
}

std::vector<int32_t> Sorted(const int32_t* p, int k)
{
    // Sorting a copy lets the tests compare which sensors form a zone without depending on the
    // order in which its corners are stored.
    std::vector<int32_t> v(p, p + k);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(HeadGeometry, UnrolledCoordinatesAndReferences)
{
    CHeadScheme h = Head(4, -1, 1, 2000, 200);
    EXPECT_EQ(h.R(), 1000);
    // Ro is R plus the band height, 1000 + 200. The regular layout puts the ring on Ro, while arc
    // lengths are measured on R: a quarter turn is 1000 * pi / 2 = 1571, not 1885.
    EXPECT_EQ(h.Ro(), 1200);
    EXPECT_EQ(h.GetReferencePoint(h.Ref12()), QPoint(1571, 0));
    EXPECT_EQ(h.GetReferencePoint(h.Ref3()), QPoint(0, 0));
    // An unknown reference index falls back to (0, 0), the same point as 3 o'clock.
    EXPECT_EQ(h.GetReferencePoint(99), QPoint(0, 0));
    // The height is the distance from the centre less R, so 1100 gives 100 and the centre itself
    // gives -1000. The centre has no angle of its own, yet it must read as L = -1571, the same as
    // a point straight below it, and not as 0.
    const struct {
        int32_t x, y;
        QPoint lh;
    } cases[] = {
        {0, 1100, {1571, 100}}, {0, -1100, {-1571, 100}}, {-1100, 0, {3142, 100}}, {0, 0, {-1571, -1000}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.PointToUnrolled(c.x, c.y, 0), c.lh) << c.x << "," << c.y;
    // L = 1571 is already rounded from 1570.8, so the way back may miss x = 0 slightly; the height
    // is recovered exactly as 1000 + 100.
    const QPoint p = h.UnrolledToPoint(1571, 100, 0);
    EXPECT_LE(std::abs(p.x()), 1);
    EXPECT_EQ(p.y(), 1100);
}

TEST(HeadGeometry, TheCentreSensorPassesUnchanged)
{
    CHeadScheme h = Head(4, 2, 1);
    EXPECT_EQ(h.m_nCentreSensor, 2);
    // The centre sensor is held in plain x and y, so both conversions hand its values back
    // unchanged and placing it by offsets from a reference is refused.
    EXPECT_EQ(h.PointToUnrolled(30, -40, 2), QPoint(30, -40));
    EXPECT_EQ(h.UnrolledToPoint(30, -40, 2), QPoint(30, -40));
    EXPECT_FALSE(h.PlaceAtOffsets(2, h.Ref3(), 100, 0));
    Head(4, -1, 1); // every image code 0: no centre sensor
    CHeadScheme none = Head(4, -1, 1);
    EXPECT_EQ(none.m_nCentreSensor, -1);
}

TEST(HeadGeometry, OffsetsRunAlongTheShorterArc)
{
    // A difference longer than half of C is replaced by the way round the other side: 6000 becomes
    // 6000 - 6283 = -283, while 100 stays as it is.
    const struct {
        int32_t d, C, expected;
    } cases[] = {
        {-6000, 6283, 283},   // L = -3000 against the reference at 3000
        {3142, 6284, 3142},   // equal magnitudes: d wins
        {-3142, 6284, -3142}, // likewise
        {6000, 6283, -283},
        {100, 6283, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHeadScheme::ShorterArc(c.d, c.C), c.expected) << c.d;
}

TEST(HeadGeometry, ShiftTurnsTheRingAndLeavesTheCentreSensor)
{
    CHeadScheme h = Head(5, 0, 1);
    h.PlaceSensorsRegularly();
    h.m_arrPoints[0].nX = 17; // a centre sensor off the centre stays where it is
    std::vector<QPoint> before;
    // Only the ring is recorded, so sensor i is found at before[i - 1].
    for (int i = 1; i < 5; ++i)
        before.push_back(h.PointToUnrolled(h.m_arrPoints[size_t(i)].nX, h.m_arrPoints[size_t(i)].nY, i));
    // Shifts add up: two calls of 100 must move each ring sensor by 200 along the arc.
    h.ApplySensorShift(100);
    h.ApplySensorShift(100);
    EXPECT_EQ(h.m_arrPoints[0].nX, 17);
    EXPECT_EQ(h.m_arrPoints[0].nY, 0);
    for (int i = 1; i < 5; ++i) {
        const QPoint u = h.PointToUnrolled(h.m_arrPoints[size_t(i)].nX, h.m_arrPoints[size_t(i)].nY, i);
        // The plain difference fails where a sensor passes the seam. From L = 3142 a shift of 200
        // ends near -2941, a difference of -6083, and ShorterArc adds 6283 to give 200. The
        // tolerance covers rounding to whole coordinates.
        EXPECT_NEAR(CHeadScheme::ShorterArc(u.x() - before[size_t(i - 1)].x(), h.Circumference()), 200, 2) << i;
        EXPECT_NEAR(u.y(), before[size_t(i - 1)].y(), 1);
    }
}

TEST(HeadGeometry, ChangeOfDirectionWithSixSensors)
{
    CHeadScheme h = Head(6, -1, 1);
    for (int i = 0; i < 6; ++i)
        h.m_arrPoints[size_t(i)].nX = 10 * i, h.m_arrPoints[size_t(i)].nY = -i;
    // Sensor i takes the position of sensor (6 - i) % 6, so 1 gets the 50 of sensor 5 while 0 and
    // 3 keep their own. Only positions are exchanged; the channels stay with their entries.
    h.ChangeDirection();
    const int32_t expectX[6] = {0, 50, 40, 30, 20, 10};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(h.m_arrPoints[size_t(i)].nX, expectX[i]) << i;
        EXPECT_EQ(h.m_arrPoints[size_t(i)].nY, -expectX[i] / 10) << i;
        EXPECT_EQ(h.m_arrPoints[size_t(i)].nChannel, i);
    }
}

TEST(HeadZones, RegularLayoutWithoutCentreSensor)
{
    CHeadScheme h = Head(6, -1, 1);
    h.BuildZones(0, 2);
    // Without a centre sensor the regular layout gives as many zones as there are ways to take
    // three of six sensors, 20; the 2 passed in does not limit it.
    ASSERT_EQ(h.m_arrTriads.size(), 20u);
    EXPECT_EQ(Sorted(h.m_arrTriads.front().nPoint, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Sorted(h.m_arrTriads.back().nPoint, 3), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(h.m_arrPoints[0].nX, 1200);
    EXPECT_EQ(h.m_arrPoints[0].nY, 0);
    // BuildZones has also placed the sensors, 60 degrees apart on Ro: sensor 1 stands at 1200 *
    // cos 60 = 600 and 1200 * sin 60 = 1039.
    EXPECT_EQ(h.m_arrPoints[1].nX, 600);
    EXPECT_EQ(h.m_arrPoints[1].nY, 1039);
    EXPECT_EQ(h.m_arrPoints[3].nX, -1200);
}

TEST(HeadZones, RegularLayoutFansRoundTheCentreSensor)
{
    CHeadScheme h = Head(6, 2, 1);
    h.BuildZones(0, 2);
    // The ring is 0, 1, 3, 4, 5, skipping the centre 2. Each zone joins the centre to two ring
    // neighbours, and the pair that closes the ring, 5 and 0, comes first.
    const std::vector<std::vector<int32_t>> expected = {{0, 2, 5}, {0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {2, 4, 5}};
    ASSERT_EQ(h.m_arrTriads.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Sorted(h.m_arrTriads[i].nPoint, 3), expected[i]) << i;
    EXPECT_EQ(h.m_arrPoints[2].nX, 0);
    EXPECT_EQ(h.m_arrPoints[2].nY, 0);
    // Sensors 0, 1, 3, 4, 5 at 0, 72, 144, 216 and 288 degrees.
    const int ring[5] = {0, 1, 3, 4, 5};
    for (int k = 0; k < 5; ++k) {
        const double a = k * 72.0 * M_PI / 180;
        EXPECT_EQ(h.m_arrPoints[size_t(ring[k])].nX, int32_t(std::lround(std::cos(a) * 1200))) << k;
        EXPECT_EQ(h.m_arrPoints[size_t(ring[k])].nY, int32_t(std::lround(std::sin(a) * 1200))) << k;
    }
    CHeadScheme q = Head(6, 2, 0);
    q.BuildZones(0, 2);
    ASSERT_EQ(q.m_arrQuads.size(), 5u);
    EXPECT_EQ(Sorted(q.m_arrQuads[0].nPoint, 4), (std::vector<int32_t>{0, 2, 4, 5})); // c, b[M-2], b[M-1], b[0]
    // The next quadrangle moves one place along the ring: the centre 2 with 5, 0 and 1.
    EXPECT_EQ(Sorted(q.m_arrQuads[1].nPoint, 4), (std::vector<int32_t>{0, 1, 2, 5}));
}

TEST(HeadZones, TheSmallestGroupsHaveOneZoneWhateverTheMethod)
{
    // Three sensors allow just one triangle and four just one quadrangle, so all three methods
    // must agree.
    for (int method = 0; method < 3; ++method) {
        CHeadScheme t = Head(3, -1, 1);
        t.BuildZones(method, 1);
        ASSERT_EQ(t.m_arrTriads.size(), 1u) << method;
        EXPECT_EQ(Sorted(t.m_arrTriads[0].nPoint, 3), (std::vector<int32_t>{0, 1, 2}));
        CHeadScheme q = Head(4, -1, 0);
        q.BuildZones(method, 1);
        ASSERT_EQ(q.m_arrQuads.size(), 1u) << method;
        EXPECT_EQ(q.m_arrQuads[0].nInner, -1);
    }
}

// Five ring sensors evenly spaced with channels in a shuffled order: the walk starts at the
// lowest channel and gives five zones of three consecutive sensors.
TEST(HeadZones, NeighbourWalkRoundTheRing)
{
    CHeadScheme h = Head(5, -1, 1);
    h.PlaceSensorsRegularly();
    const int32_t channels[5] = {7, 3, 9, 5, 8};
    for (int i = 0; i < 5; ++i)
        h.m_arrPoints[size_t(i)].nChannel = channels[i];
    // The distances have to be computed after the sensors are placed and before the walk, which
    // looks for nearest neighbours.
    ASSERT_TRUE(h.CalcDistance());
    h.m_arrTriads.clear();
    h.BuildNeighbourZones();
    // The chain holds positions in the point list, not channels: the lowest channel, 3, belongs to
    // position 1.
    EXPECT_EQ(h.m_nChain[0], 1);
    ASSERT_EQ(h.m_arrTriads.size(), 5u);
    // Both neighbours on an even ring are equally far, so the walk may go either way round;
    // comparing sets leaves its direction open.
    std::set<std::vector<int32_t>> got;
    for (const CTriad& t : h.m_arrTriads)
        got.insert(Sorted(t.nPoint, 3));
    const std::set<std::vector<int32_t>> expected = {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}, {0, 3, 4}, {0, 1, 4}};
    EXPECT_EQ(got, expected);
    std::vector<int32_t> first = Sorted(h.m_arrTriads[0].nPoint, 3);
    EXPECT_TRUE(std::find(first.begin(), first.end(), 1) != first.end());
}

// A walk that falls into a cycle missing its second start sensor: from the pair 0, 1 it enters the
// cluster 2, 3, 4 and would go round it for ever; it stops at the first zone it built before.
TEST(HeadZones, NeighbourWalkIsBounded)
{
    CHeadScheme h = Head(6, -1, 1);
    const int32_t xy[6][2] = {{0, 0}, {100, 0}, {300, 0}, {310, 0}, {305, 9}, {2000, 2000}};
    for (int i = 0; i < 6; ++i)
        h.m_arrPoints[size_t(i)].nX = xy[i][0], h.m_arrPoints[size_t(i)].nY = xy[i][1];
    ASSERT_TRUE(h.CalcDistance());
    // The nearest to 1 after 0 is 2; from 2 it is 3, at 10 against 10.3 for 4; from 3 it is 4.
    // From 4 the walk returns to 2, which would repeat zone 2, 3, 4, so it ends with three zones
    // and sensor 5 in none.
    h.BuildNeighbourZones();
    ASSERT_EQ(h.m_arrTriads.size(), 3u);
    EXPECT_EQ(Sorted(h.m_arrTriads[0].nPoint, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Sorted(h.m_arrTriads[1].nPoint, 3), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Sorted(h.m_arrTriads[2].nPoint, 3), (std::vector<int32_t>{2, 3, 4}));
    // With the centre sensor the fans follow the ring.
    CHeadScheme c = Head(6, 0, 1);
    c.PlaceSensorsRegularly();
    ASSERT_TRUE(c.CalcDistance());
    c.m_arrTriads.clear();
    c.BuildNeighbourZones();
    // Five ring sensors give five triangles, each with the centre sensor 0 as a corner.
    EXPECT_EQ(c.m_arrTriads.size(), 5u);
    for (const CTriad& t : c.m_arrTriads)
        EXPECT_TRUE(t.nPoint[0] == 0 || t.nPoint[1] == 0 || t.nPoint[2] == 0);
}

TEST(HeadZones, OptimalSelectionAtTheMinimumChoosesDisjointZones)
{
    CHeadScheme h = Head(6, -1, 1);
    h.PlaceSensorsRegularly();
    ASSERT_TRUE(h.CalcDistance());
    h.BuildZones(2, 2); // K = n / 3
    // Six sensors fill at most two triangles that share no corner.
    ASSERT_LE(h.m_arrTriads.size(), 2u);
    ASSERT_GE(h.m_arrTriads.size(), 1u);
    std::set<int32_t> used;
    for (const CTriad& t : h.m_arrTriads)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(used.insert(t.nPoint[k]).second);
    // Above the minimum any non-degenerate candidate counts.
    h.BuildZones(2, 5);
    // Five triangles have 15 corners on six sensors, so zones must share sensors here.
    EXPECT_EQ(h.m_arrTriads.size(), 5u);
}

TEST(HeadZones, CollinearCandidatesAreNeverChosen)
{
    CHeadScheme h = Head(5, -1, 1);
    const int32_t xy[5][2] = {{0, 0}, {100, 0}, {200, 0}, {300, 0}, {100, 500}};
    for (int i = 0; i < 5; ++i)
        h.m_arrPoints[size_t(i)].nX = xy[i][0], h.m_arrPoints[size_t(i)].nY = xy[i][1];
    h.BuildZones(2, 10);
    EXPECT_EQ(h.m_arrCandidates.size(), 10u);
    // Ten zones are asked for but only six are usable: sensors 0 to 3 lie on one line, and the 4
    // triples among them drop out of the 10 candidates.
    EXPECT_EQ(h.m_arrTriads.size(), 6u); // the four collinear triples have area 0
    for (const CTriad& t : h.m_arrTriads) {
        const std::vector<int32_t> p = Sorted(t.nPoint, 3);
        // Every remaining triangle needs sensor 4, the one off the line, and as the highest
        // position it sorts last.
        EXPECT_EQ(p.back(), 4);
    }
    // The candidates run by descending spread.
    for (size_t i = 1; i < h.m_arrCandidates.size(); ++i)
        EXPECT_GE(h.m_arrCandidates[i - 1].maxAngle - h.m_arrCandidates[i - 1].minAngle,
                  h.m_arrCandidates[i].maxAngle - h.m_arrCandidates[i].minAngle);
}

TEST(HeadZones, QuadrangleCandidatesRunByArea)
{
    CHeadScheme h = Head(6, -1, 0);
    h.PlaceSensorsRegularly();
    h.BuildCandidateZones();
    // There are 15 ways to take four of six sensors; equal areas are common on an even ring, so
    // the order below allows ties.
    ASSERT_EQ(h.m_arrCandidates.size(), 15u);
    for (size_t i = 1; i < h.m_arrCandidates.size(); ++i)
        EXPECT_LE(h.m_arrCandidates[i - 1].area, h.m_arrCandidates[i].area);
    h.BuildZones(2, 3);
    EXPECT_EQ(h.m_arrQuads.size(), 3u);
}

TEST(HeadZones, SmallestCutoff)
{
    CHeadScheme h = Head(4, -1, 1, 700, 100); // R + h = 450
    const int32_t xy[4][2] = {{0, 0}, {300, 400}, {0, 400}, {300, 0}};
    for (int i = 0; i < 4; ++i)
        h.m_arrPoints[size_t(i)].nX = xy[i][0], h.m_arrPoints[size_t(i)].nY = xy[i][1];
    EXPECT_EQ(h.GetMinCutoff(), 450u); // no zone: R + h
    // The first list of a zone holds positions in the point list, the second the channels.
    h.m_arrTriads = {{{0, 1, 2}, {0, 1, 2}}};
    EXPECT_EQ(h.GetMinCutoff(), 900u); // one zone: twice R + h whatever its size
    h.m_arrTriads.push_back({{0, 1, 3}, {0, 1, 3}});
    // With two zones their size decides: both are right triangles on the side from 0 to 1, which
    // is sqrt(300² + 400²) = 500 long.
    EXPECT_EQ(h.GetMinCutoff(), 500u);
}

TEST(HeadZones, EditingTheCurrentZone)
{
    CHeadScheme h = Head(8, -1, 1);
    for (int i = 0; i < 8; ++i)
        h.m_arrPoints[size_t(i)].nChannel = std::vector<int32_t>{9, 9, 1, 0, 9, 4, 9, 6}[size_t(i)];
    h.m_arrTriads = {{{2, 5, 7}, {1, 4, 6}}};
    // Corners are counted from 1, so sensor 5 is corner 2; the same count goes into
    // MoveCurrentCorner.
    EXPECT_EQ(h.GetPositionInCurrentZone(5), 2);
    EXPECT_FALSE(h.MoveCurrentCorner(1, 7)); // already a corner
    ASSERT_TRUE(h.MoveCurrentCorner(2, 3));
    // Sensor 3 replaces sensor 5, then the corners are put in order of channel: 3, 2, 7 with
    // channels 0, 1, 6. Positions and channels must be reordered together.
    EXPECT_EQ(std::vector<int32_t>(h.m_arrTriads[0].nPoint, h.m_arrTriads[0].nPoint + 3),
              (std::vector<int32_t>{3, 2, 7}));
    EXPECT_EQ(std::vector<int32_t>(h.m_arrTriads[0].nChannel, h.m_arrTriads[0].nChannel + 3),
              (std::vector<int32_t>{0, 1, 6}));
    // Deleting zone 0 of three makes the new last zone current; the only zone leaves none.
    h.m_arrTriads = {{{0, 1, 2}, {9, 9, 1}}, {{0, 1, 3}, {9, 9, 0}}, {{0, 1, 4}, {9, 9, 9}}};
    h.m_nCurZone = 0;
    h.DeleteCurrentZone();
    EXPECT_EQ(h.ZoneCount(), 2u);
    // m_nCurZone counts from 0, so with two zones left the last one is 1.
    EXPECT_EQ(h.m_nCurZone, 1u);
    h.m_arrTriads.resize(1);
    h.m_nCurZone = 0;
    h.DeleteCurrentZone();
    EXPECT_EQ(h.ZoneCount(), 0u);
    // With no zone left the index goes back to 0, so ZoneCount has to be checked before it is
    // used.
    EXPECT_EQ(h.m_nCurZone, 0u);
}

TEST(HeadZones, TheAvailableList)
{
    CHeadScheme h = Head(5, -1, 1);
    const std::vector<CTriad> all = h.AvailableTriads();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(Sorted(all[0].nPoint, 3), (std::vector<int32_t>{0, 1, 2}));
    h.m_arrTriads = {all[0]};
    // A zone already in use is left out of the offer, so 10 becomes 9.
    EXPECT_EQ(h.AvailableTriads().size(), 9u);
    h.m_nZoneShape = 0;
    // Five sensors give five quadrangles, and the triangle still stored does not reduce that
    // number.
    EXPECT_EQ(h.AvailableQuads().size(), 5u);
}

} // namespace
