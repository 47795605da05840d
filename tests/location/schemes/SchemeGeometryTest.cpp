// The geometry of the vessel and sphere schemes, headless: the zone records' comparisons, zones
// between sensor rows, the zones a vessel scheme offers, the sector sweep and the cube sphere, with
// worked values as oracles.
#include "CubeSphere.h"
#include "SectorSweep.h"
#include "VesselScheme.h"

#include "location/TRIAD.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{

CLocalPoint Pt(int32_t ch, int32_t code, int32_t x = 0, int32_t y = 0)
{
    return CLocalPoint{ch, code, x, y, 0};
}

CVesselScheme SchemeOf(const std::vector<CLocalPoint>& points, uint32_t sensors, int shape)
{
    CVesselScheme s;
    s.m_arrPoints = points;
    s.m_nSensors = sensors;
    s.m_nPointCount = uint32_t(points.size());
    s.m_nZoneShape = shape;
    s.m_nPointsPerZone = shape == 0 ? 4 : 3;
    return s;
}

// ---- zone records --------------------------------------------------------------------------------

TEST(ZoneRecords, SortMatchAndSwap)
{
    CQuad q{{10, 11, 12, 13}, {7, 2, 9, 2}, 5};
    CQuad::SortByChannel(q);
    EXPECT_EQ(std::vector<int32_t>(q.nChannel, q.nChannel + 4), (std::vector<int32_t>{2, 2, 7, 9}));
    EXPECT_EQ(std::vector<int32_t>(q.nPoint, q.nPoint + 4), (std::vector<int32_t>{11, 13, 10, 12}));
    EXPECT_EQ(q.nInner, 5);

    CTriad t{{0, 1, 2}, {-1, 4, 3}};
    CTriad::SortByChannel(t); // unsigned: -1 goes last
    EXPECT_EQ(std::vector<int32_t>(t.nChannel, t.nChannel + 3), (std::vector<int32_t>{3, 4, -1}));

    const CQuad a{{1, 2, 3, 4}, {0, 0, 0, 0}, -1}, b{{1, 1, 2, 3}, {0, 0, 0, 0}, -1};
    EXPECT_TRUE(CQuad::HasSamePoints(a, b)); // the 1 of a takes both 1s of b
    EXPECT_FALSE(CQuad::HasSamePoints(b, a));

    CTriad s{{20, 21, 22}, {5, 6, 8}};
    CTriad::SwapChannels(s, 5, 8);
    EXPECT_EQ(std::vector<int32_t>(s.nChannel, s.nChannel + 3), (std::vector<int32_t>{5, 6, 8}));
    EXPECT_EQ(std::vector<int32_t>(s.nPoint, s.nPoint + 3), (std::vector<int32_t>{22, 21, 20}));

    EXPECT_TRUE(CTriad::MatchesChannels(CTriad{{0, 1, 2}, {1, 2, 3}}, CTriad{{5, 6, 7}, {3, 1, 2}}));
    EXPECT_FALSE(CTriad::MatchesChannels(CTriad{{0, 1, 2}, {1, 2, 3}}, CTriad{{5, 6, 7}, {3, 1, 4}}));

    EXPECT_DOUBLE_EQ(GetZoneDiameter({0, 0}, {300, 0}, {0, 400}), 500.0);
    const ZPOINT far{1000, 0};
    EXPECT_DOUBLE_EQ(GetZoneDiameter({0, 0}, {300, 0}, {0, 400}, &far), std::sqrt(1000.0 * 1000 + 400 * 400));
}

TEST(ZoneRecords, SidesAndClasses)
{
    struct Case {
        std::vector<int32_t> codes;
        bool oneSide;
        int cls;
    };
    const Case cases[] = {
        {{3, 4, 0}, false, 3}, {{5, 5, 5}, true, 1}, {{2, 4, 2}, true, 4}, {{2, 2, 5}, false, 2},
        {{0, 0, 0}, false, 0}, {{1, 1, 3}, true, 3}, {{1, 1, 0}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<CLocalPoint> points;
        for (size_t i = 0; i < c.codes.size(); ++i)
            points.push_back(Pt(int32_t(i), c.codes[i]));
        const CVesselScheme s = SchemeOf(points, 3, 1);
        const CTriad t{{0, 1, 2}, {0, 1, 2}};
        EXPECT_EQ(s.IsTriadOnOneSide(t), c.oneSide) << c.codes[0] << c.codes[1] << c.codes[2];
        EXPECT_EQ(s.ClassifyTriad(t), c.cls) << c.codes[0] << c.codes[1] << c.codes[2];
    }
    // A zone naming a missing point is neither on one side nor faulted.
    const CVesselScheme s = SchemeOf({Pt(0, 1), Pt(1, 1)}, 2, 1);
    EXPECT_FALSE(s.IsTriadOnOneSide(CTriad{{0, 1, 7}, {0, 1, 2}}));
}

// ---- zones between rows ---------------------------------------------------------------------------

std::vector<CLocalPoint> Row(int32_t firstChannel, int count, int32_t x, int32_t step = 100)
{
    std::vector<CLocalPoint> row;
    for (int i = 0; i < count; ++i)
        row.push_back(Pt(firstChannel + i, 0, x, i * step));
    return row;
}

TEST(RowZones, CountsOfQuadsAndTriads)
{
    struct Case {
        int a, b;
        uint32_t quads, triads;
    };
    const Case cases[] = {{4, 4, 3, 6}, {1, 5, 0, 4}, {1, 1, 0, 0}, {2, 1, 0, 1}, {3, 5, 2, 6}};
    for (const Case& c : cases) {
        const auto A = Row(0, c.a, 0), B = Row(20, c.b, 300);
        std::vector<CLocalPoint> points = A;
        points.insert(points.end(), B.begin(), B.end());
        CVesselScheme q = SchemeOf(points, uint32_t(points.size()), 0);
        q.BuildQuadsBetweenRows(A, B);
        EXPECT_EQ(q.m_nZoneCount, c.quads) << c.a << "/" << c.b;
        CVesselScheme t = SchemeOf(points, uint32_t(points.size()), 1);
        t.BuildTriadsBetweenRows(A, B);
        EXPECT_EQ(t.m_nZoneCount, c.triads) << c.a << "/" << c.b;
    }
    // Rows 2 and 1: the one triad (P, R, P').
    const auto A = Row(0, 2, 0), B = Row(5, 1, 300);
    std::vector<CLocalPoint> points = A;
    points.push_back(B[0]);
    CVesselScheme t = SchemeOf(points, 3, 1);
    t.BuildTriadsBetweenRows(A, B);
    ASSERT_EQ(t.m_arrTriads.size(), 1u);
    EXPECT_EQ(std::vector<int32_t>(t.m_arrTriads[0].nChannel, t.m_arrTriads[0].nChannel + 3),
              (std::vector<int32_t>{0, 1, 5}));
}

TEST(RowZones, MissingPointsAndCoincidingPoints)
{
    // A row point not in the list suppresses the zones using it; the walk goes on.
    auto A = Row(0, 4, 0), B = Row(20, 4, 300);
    std::vector<CLocalPoint> points = A;
    points.insert(points.end(), B.begin(), B.end());
    A[1].nY += 1;
    CVesselScheme q = SchemeOf(points, 8, 0);
    q.BuildQuadsBetweenRows(A, B);
    EXPECT_EQ(q.m_nZoneCount, 1u); // only the pair (2, 3)

    // Coinciding points: no division by zero, the strip still ends with a + b - 2 steps.
    const std::vector<CLocalPoint> C{Pt(0, 0, 0, 0), Pt(1, 0, 0, 0), Pt(2, 0, 0, 0)};
    const std::vector<CLocalPoint> D{Pt(3, 0, 0, 0), Pt(4, 0, 0, 0)};
    std::vector<CLocalPoint> all = C;
    all.insert(all.end(), D.begin(), D.end());
    CVesselScheme t = SchemeOf(all, 5, 1);
    t.BuildTriadsBetweenRows(C, D);
    EXPECT_EQ(t.m_nZoneCount, 3u);

    // A tie of the two cosines advances along row A.
    const std::vector<CLocalPoint> E{Pt(0, 0, 0, 0), Pt(1, 0, 0, 100)};
    const std::vector<CLocalPoint> F{Pt(2, 0, 100, 0), Pt(3, 0, 100, 100)};
    std::vector<CLocalPoint> sq = E;
    sq.insert(sq.end(), F.begin(), F.end());
    CVesselScheme u = SchemeOf(sq, 4, 1);
    u.BuildTriadsBetweenRows(E, F);
    ASSERT_EQ(u.m_arrTriads.size(), 2u);
    EXPECT_EQ(std::set<int32_t>(u.m_arrTriads[0].nChannel, u.m_arrTriads[0].nChannel + 3), (std::set<int32_t>{0, 1, 2}));
}

// ---- admissible zones -------------------------------------------------------------------------------

TEST(AdmissibleZones, ImageCodesSeamsAndShapes)
{
    EXPECT_TRUE(SchemeOf({Pt(0, 3), Pt(1, 0), Pt(2, 1)}, 3, 1).AdmissibleTriads().empty());
    EXPECT_EQ(SchemeOf({Pt(0, 3), Pt(1, 1), Pt(2, 5)}, 3, 1).AdmissibleTriads().size(), 1u);

    // Four shell sensors, quadrangular: exactly one quad.
    const auto quads = SchemeOf({Pt(0, 0), Pt(1, 0), Pt(2, 0), Pt(3, 0)}, 4, 0).AdmissibleQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].nInner, -1);

    // A head centre never goes into a quad with a shell sensor.
    for (const CQuad& z : SchemeOf({Pt(0, 3), Pt(1, 1), Pt(2, 1), Pt(3, 0), Pt(4, 5)}, 5, 0).AdmissibleQuads()) {
        const std::set<int32_t> points(z.nPoint, z.nPoint + 4);
        EXPECT_FALSE(points.count(0) && points.count(3));
    }

    // A sensor and its own seam copy never share a zone; a zone on one side with the channels of one
    // in use (a seam copy instead of the sensor) is not offered again.
    CVesselScheme s = SchemeOf({Pt(0, 1), Pt(1, 1), Pt(2, 1), Pt(0, 1, 500)}, 3, 1);
    for (const CTriad& z : s.AdmissibleTriads())
        EXPECT_FALSE(std::set<int32_t>(z.nPoint, z.nPoint + 3).count(0) && std::set<int32_t>(z.nPoint, z.nPoint + 3).count(3));
    EXPECT_EQ(s.AdmissibleTriads().size(), 1u); // (0,1,2) and (3,1,2) have one channel set
    s.m_arrTriads = {CTriad{{0, 1, 2}, {0, 1, 2}}};
    s.m_nZoneCount = 1;
    EXPECT_TRUE(s.AdmissibleTriads().empty());
}

// ---- zone editor and mapping ---------------------------------------------------------------------------

TEST(VesselEditor, DeleteNavigateExchangeAndCorners)
{
    CVesselScheme s = SchemeOf({Pt(0, 0, 0, 0), Pt(1, 0, 100, 0), Pt(2, 0, 0, 100), Pt(3, 0, 100, 100),
                                Pt(0, 0, 200, 0)},
                               4, 1);
    s.m_arrTriads = {CTriad{{0, 1, 2}, {0, 1, 2}}, CTriad{{1, 2, 3}, {1, 2, 3}}, CTriad{{1, 3, 4}, {1, 3, 0}}};
    for (CTriad& t : s.m_arrTriads)
        CTriad::SortByChannel(t);
    s.m_nZoneCount = 3;
    s.PrevZone();
    EXPECT_EQ(s.m_nCurZone, 2u);
    s.NextZone();
    EXPECT_EQ(s.m_nCurZone, 0u);
    s.DeleteCurrentZone(); // zone 0 of three: the new last one is shown
    EXPECT_EQ(s.m_nZoneCount, 2u);
    EXPECT_EQ(s.m_nCurZone, 1u);
    EXPECT_EQ(s.CurrentZoneText([](int32_t ch, int32_t suffix) {
                  return QString::number(ch + 1) + (suffix ? QStringLiteral("(%1)").arg(suffix) : QString());
              }),
              QStringLiteral("1(1)|2|4"));

    // Dropping a corner on a corner of the zone changes nothing; on another point it takes it.
    EXPECT_FALSE(s.MoveCurrentCorner(1, 1));
    EXPECT_EQ(s.CornerOfCurrentZone(4), 1); // channel 0 (the seam copy) sorts first
    EXPECT_TRUE(s.MoveCurrentCorner(1, 0));
    EXPECT_EQ(s.CornerOfCurrentZone(0), 1);
    EXPECT_EQ(s.CornerOfCurrentZone(4), 0);

    // Exchanging channels 1 and 3 swaps the sensors' channels and every zone's.
    const auto changed = s.ExchangeChannels(1, 3);
    EXPECT_EQ(changed, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(s.m_arrPoints[1].nChannel, 3);
    EXPECT_EQ(s.m_arrPoints[3].nChannel, 1);
    for (const CTriad& t : s.m_arrTriads)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(s.m_arrPoints[size_t(t.nPoint[k])].nChannel, t.nChannel[k]);
    EXPECT_TRUE(s.IsAddedChannel(0));
    EXPECT_FALSE(s.IsAddedChannel(2));

    s.DeleteCurrentZone();
    s.DeleteCurrentZone();
    EXPECT_EQ(s.m_nZoneCount, 0u);
    EXPECT_TRUE(s.CurrentZoneText({}).isEmpty());
}

TEST(VesselEditor, PixelMappingRoundTripsAndBounds)
{
    CVesselScheme s;
    s.m_dY0 = 500;
    s.m_dX0 = 40;
    for (double k : {1.0, 0.5, 0.25}) {
        s.m_kx = s.m_ky = s.m_kx0 = s.m_ky0 = k;
        for (int32_t X : {0, 120, 2000})
            for (int32_t Y : {-300, 0, 480}) {
                const QPoint p = s.ToPixel(X, Y);
                const QPoint back = s.FromPixel(p.x() + 10, p.y() + 25); // the marker's centre
                EXPECT_LE(std::abs(back.x() - X), int(std::ceil(0.5 / k))) << k << " " << X;
                EXPECT_LE(std::abs(back.y() - Y), int(std::ceil(0.5 / k))) << k << " " << Y;
            }
    }
    s.m_kx = s.m_ky = s.m_kx0 = s.m_ky0 = 1;
    s.m_arrPoints = {Pt(0, 0, 100, 100)};
    const QPoint p = s.ToPixel(100, 100);
    EXPECT_TRUE(s.HitsMarker(0, p + QPoint(5, 20)));
    EXPECT_FALSE(s.HitsMarker(0, p + QPoint(15, 25))); // right edge excluded
    EXPECT_FALSE(s.HitsMarker(3, p + QPoint(10, 25)));

    // The origin moved from (0, 0) to (100, 50) with bounds left at 0.
    const auto b = CVesselScheme::ShiftBounds({0, 0, 0, 0}, 0, 0, 100, 50, 3000, 800.0, 1600);
    EXPECT_EQ(b.xLow, -100);
    EXPECT_EQ(b.xHigh, 2900);
    EXPECT_EQ(b.yHigh, 750);
    EXPECT_EQ(b.yLow, -850);

    CVesselScheme v;
    v.m_bVertical = 1;
    EXPECT_EQ(v.MaxCornerDistance({0, 0}, {0, 10}, {10, 0}, nullptr, {0, 30}), 31); // q turned to (30, 0)
    ZPOINT pairs[6] = {{0, 5}, {1, 5}, {9, 0}, {8, 0}, {4, 1}, {3, 1}};
    v.PickExtremeSegments(pairs, 6); // key X: largest pair (9,0)-(8,0), smallest (0,5)-(1,5)
    EXPECT_EQ(pairs[0].x, 9);
    EXPECT_EQ(pairs[1].x, 8);
    EXPECT_EQ(pairs[2].x, 1);
    EXPECT_EQ(pairs[3].x, 0);
}

// ---- sector sweep -----------------------------------------------------------------------------------

// n sensors: the poles first, then the belt sensors, channels in order; followed by placeholders.
std::vector<CLocalPoint> SectorPoints(uint32_t n)
{
    std::vector<CLocalPoint> points{Pt(0, 6), Pt(1, 7)};
    for (uint32_t i = 2; i < n; ++i)
        points.push_back(Pt(int32_t(i), 0));
    return points;
}

std::vector<int32_t> Xs(const std::vector<CLocalPoint>& points, uint32_t from, uint32_t count)
{
    std::vector<int32_t> out;
    for (uint32_t i = from; i < from + count; ++i)
        out.push_back(points[i].nX);
    return out;
}

TEST(SectorSweep, WorkedLayouts)
{
    struct Case {
        double D;
        uint32_t n, nb;
        std::vector<int32_t> belt0X, belt0Images;
        int32_t belt0Y;
        uint32_t zones;
    };
    const Case cases[] = {
        {2000, 6, 1, {0, 1571, 3142, 4712}, {1571, 3142, 4712, 6283}, 0, 8},
        {2000, 14, 3, {207, 1778, 3349, 4920}, {1363, 2934, 4505, 6076}, 878, 24},
        {3000, 14, 2, {90, 1661, 3232, 4802, 6373, 7944}, {1481, 3052, 4622, 6193, 7764, 9335}, 836, 24},
    };
    for (const Case& c : cases) {
        CSectorSweep sw;
        ASSERT_TRUE(sw.Init(c.D, c.n, c.nb));
        std::vector<CLocalPoint> points = SectorPoints(c.n);
        std::vector<CTriad> triads;
        EXPECT_EQ(sw.LayoutSensors(points, triads), c.zones) << c.D << " " << c.n;
        EXPECT_EQ(points.size(), c.n + sw.S() * (c.nb + 2) - 2);
        EXPECT_EQ(Xs(points, 2, sw.S()), c.belt0X) << c.D;
        EXPECT_EQ(points[2].nY, c.belt0Y);
        EXPECT_EQ(Xs(points, sw.BeltImage(0, 0), sw.S()), c.belt0Images) << c.D;
        for (const CTriad& t : triads)
            for (int32_t p : t.nPoint)
                ASSERT_LT(uint32_t(p), points.size());
        // Rebuilding from the default layout gives the same number of triangles.
        std::vector<CTriad> rebuilt;
        EXPECT_EQ(sw.RebuildZones(points, rebuilt), c.zones) << c.D << " " << c.n;
    }
    CSectorSweep sw;
    ASSERT_TRUE(sw.Init(2000, 6, 1));
    EXPECT_NEAR(sw.H(), 1570.796, 1e-3);
    EXPECT_NEAR(sw.Alpha(), 0.92730, 1e-5);
    EXPECT_NEAR(sw.Rho(), 1963.495, 1e-3);
    std::vector<CLocalPoint> points = SectorPoints(6);
    std::vector<CTriad> triads;
    sw.LayoutSensors(points, triads);
    EXPECT_EQ(points[0].nX, 785);
    EXPECT_EQ(points[0].nY, 1571);
    EXPECT_EQ(Xs(points, sw.TopImage(1), 3), (std::vector<int32_t>{2356, 3927, 5498}));
    EXPECT_EQ(sw.CopyNumber(sw.TopImage(2)), 2u);
    EXPECT_EQ(sw.CopyNumber(sw.BeltImage(0, 1)), 1u);

    EXPECT_FALSE(sw.Init(2000, 7, 2)); // 2 sensors per belt
    EXPECT_FALSE(sw.Init(2000, 8, 0));
}

TEST(SectorSweep, MovesSectorsAndLeftovers)
{
    CSectorSweep sw;
    ASSERT_TRUE(sw.Init(2000, 6, 1));
    std::vector<CLocalPoint> points = SectorPoints(6);
    std::vector<CTriad> triads;
    sw.LayoutSensors(points, triads);
    struct Move {
        int32_t Y, X, imageX;
    };
    for (const Move& m : {Move{1571, 786, 5498}, Move{1000, 274, 6009}}) {
        sw.MoveBeltSensor(points, 2, 0, m.Y);
        EXPECT_EQ(points[2].nX, m.X) << m.Y;
        EXPECT_EQ(points[sw.BeltImage(0, 3)].nX, m.imageX) << m.Y;
    }
    EXPECT_EQ(sw.GetSectorOfX(0), 0);
    EXPECT_EQ(sw.GetSectorOfX(1600), 1);
    EXPECT_EQ(sw.GetSectorOfX(1200), 0); // right half of gore 0: none

    // The unchanged height applied to sensor 1 of belt 0 moves its image by the move rule.
    CSectorSweep s3;
    ASSERT_TRUE(s3.Init(2000, 14, 3));
    std::vector<CLocalPoint> p3 = SectorPoints(14);
    s3.LayoutSensors(p3, triads);
    s3.MoveBeltSensor(p3, 3, 1, 878);
    EXPECT_EQ(p3[3].nX, 1778);
    EXPECT_EQ(p3[s3.BeltImage(0, 0)].nX, 1364);

    // 12 sensors, 3 belts: the leftover sensor keeps its place and joins gore 0 on rebuilding.
    CSectorSweep s4;
    ASSERT_TRUE(s4.Init(2000, 12, 3));
    std::vector<CLocalPoint> p4 = SectorPoints(12);
    p4[11].nX = 10;
    p4[11].nY = 333;
    s4.LayoutSensors(p4, triads);
    EXPECT_EQ(p4[11].nX, 10);
    std::vector<CTriad> rebuilt;
    s4.RebuildZones(p4, rebuilt);
    bool used = false;
    for (const CTriad& t : rebuilt)
        used = used || t.nPoint[0] == 11 || t.nPoint[1] == 11 || t.nPoint[2] == 11;
    EXPECT_TRUE(used);

    // Every belt sensor of one gore at a pole's height: that gore is skipped, never indexed at -1.
    std::vector<CLocalPoint> p5 = SectorPoints(6);
    sw.LayoutSensors(p5, triads);
    p5[sw.BeltImage(0, 1)].nY = p5[0].nY; // the right edge of gore 1 empties
    EXPECT_EQ(sw.RebuildZones(p5, rebuilt), 6u);
}

// ---- cube sphere ---------------------------------------------------------------------------------------

std::vector<CLocalPoint> CubePoints(uint32_t n, const CCubeSphere& cube)
{
    std::vector<CLocalPoint> points;
    for (uint32_t i = 0; i < n; ++i)
        points.push_back(Pt(int32_t(i), 0));
    cube.AppendImages(points, n);
    return points;
}

TEST(CubeSphere, ZoneCountsForEverySensorCount)
{
    const uint32_t quadCounts[19] = {6, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 13, 14, 15, 16, 18, 20, 22, 24};
    CCubeSphere cube(1000);
    for (uint32_t t = 0; t <= 18; ++t) {
        std::vector<CLocalPoint> points = CubePoints(8 + t, cube);
        EXPECT_EQ(cube.PlaceSensors(points), t);
        std::vector<CQuad> quads;
        std::vector<CTriad> triads;
        EXPECT_EQ(CCubeSphere::BuildQuadZones(t, points, 8 + t, true, quads), quadCounts[t]) << t;
        EXPECT_EQ(CCubeSphere::BuildTriadZones(t, points, 8 + t, true, triads), 12 + 2 * t) << t;
        // The combined variant: the same counts on the real sensors only.
        std::vector<CLocalPoint> real(points.begin(), points.begin() + 8 + t);
        EXPECT_EQ(CCubeSphere::BuildQuadZones(t, real, 8 + t, false, quads), quadCounts[t]) << t;
        EXPECT_EQ(CCubeSphere::BuildTriadZones(t, real, 8 + t, false, triads), 12 + 2 * t) << t;
        // No zone names the same point twice.
        for (const CTriad& z : triads)
            EXPECT_EQ(std::set<int32_t>(z.nPoint, z.nPoint + 3).size(), 3u) << t;
    }
}

TEST(CubeSphere, FacesKitesAndPlaces)
{
    CCubeSphere cube(1000);
    EXPECT_EQ(cube.e(), 1571);
    EXPECT_EQ(cube.h(), 785);
    std::vector<CLocalPoint> points = CubePoints(8, cube);
    ASSERT_EQ(points.size(), 14u);
    cube.PlaceSensors(points);
    EXPECT_EQ(points[8].nX, 6283); // image 0'
    EXPECT_EQ(points[8].nY, -785);
    EXPECT_EQ(points[3].nX, 1571);
    EXPECT_EQ(points[3].nY, 785);

    std::vector<CQuad> quads;
    CCubeSphere::BuildQuadZones(0, points, 8, true, quads);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(std::set<int32_t>(quads[3].nPoint, quads[3].nPoint + 4), (std::set<int32_t>{6, 7, 8, 9}));
    CCubeSphere::BuildQuadZones(0, std::vector<CLocalPoint>(points.begin(), points.begin() + 8), 8, false, quads);
    EXPECT_EQ(std::set<int32_t>(quads[3].nPoint, quads[3].nPoint + 4), (std::set<int32_t>{6, 7, 0, 1}));

    // Nine sensors: F0's two kites come last.
    std::vector<CLocalPoint> nine = CubePoints(9, cube);
    CCubeSphere::BuildQuadZones(1, nine, 9, true, quads);
    ASSERT_EQ(quads.size(), 7u);
    EXPECT_EQ(std::set<int32_t>(quads[5].nPoint, quads[5].nPoint + 4), (std::set<int32_t>{0, 1, 2, 8}));
    EXPECT_EQ(std::set<int32_t>(quads[6].nPoint, quads[6].nPoint + 4), (std::set<int32_t>{1, 2, 3, 8}));

    // A 27th sensor counts into t (capped), keeps its place and joins no zone.
    std::vector<CLocalPoint> many = CubePoints(27, cube);
    many[26].nX = 77;
    many[26].nY = 55;
    EXPECT_EQ(cube.PlaceSensors(many), 18u);
    EXPECT_EQ(many[26].nX, 77);
    std::vector<CTriad> triads;
    EXPECT_EQ(CCubeSphere::BuildTriadZones(18, many, 27, true, triads), 48u);
    for (const CTriad& z : triads)
        for (int32_t p : z.nPoint)
            EXPECT_NE(p, 26);

    // Sensor 8 keeps its stored latitude.
    std::vector<CLocalPoint> withY = CubePoints(9, cube);
    withY[8].nY = 0;
    cube.PlaceSensors(withY);
    EXPECT_EQ(withY[8].nX, 785);
    EXPECT_EQ(withY[8].nY, 0);

    // A zone table naming a point the list lacks skips that zone.
    std::vector<CLocalPoint> shortList(points.begin(), points.begin() + 10);
    EXPECT_EQ(CCubeSphere::BuildQuadZones(0, shortList, 8, true, quads), 4u);
}

TEST(CubeSphere, NetAndLonLat)
{
    CCubeSphere cube(1000);
    const int32_t e = cube.e(), h = cube.h();
    EXPECT_EQ(cube.NetToLonLat(0, h), QPoint(0, RoundToInt(h * 0.82843)));
    // The north pole on a net whose half face is exactly half a face (e = 2h).
    const CCubeSphere even(2000);
    ASSERT_EQ(even.e(), 2 * even.h());
    EXPECT_EQ(even.NetToLonLat(even.h(), even.e()), QPoint(0, even.e()));
    EXPECT_EQ(cube.LonLatToNet(1234, e), QPoint(h, e));
    EXPECT_EQ(cube.LonLatToNet(1234, -e), QPoint(h, -e));
    // A longitude of -10 at a polar latitude is 4e - 10; exactly 4e matches no face.
    EXPECT_EQ(cube.LonLatToNet(-10, 1500), cube.LonLatToNet(4 * e - 10, 1500));
    const QPoint unfolded = cube.LonLatToNet(4 * e, 1500);
    EXPECT_EQ(unfolded.x(), 4 * e);
    // Belt points go there and back.
    for (int32_t x : {0, 500, 3000, 6000})
        for (int32_t y : {-700, 0, 650}) {
            const QPoint ll = cube.NetToLonLat(x, y);
            EXPECT_LE(std::abs(cube.LonLatToNet(ll.x(), ll.y()).y() - y), 1) << x << " " << y;
        }
    // Images follow their sensor's longitude.
    EXPECT_EQ(cube.FollowImage(0, 10, -785, 10), QPoint(10 + 4 * e, -785));
    EXPECT_EQ(cube.FollowImage(4, 0, 0, 2 * e - 100), QPoint(e, int(std::lround(cube.H() + cube.E() - 100))));
    EXPECT_EQ(cube.FollowImage(2, 0, 0, 2 * e + 100), QPoint(e - 100, -int(std::lround(cube.H() + cube.E()))));
}

} // namespace
