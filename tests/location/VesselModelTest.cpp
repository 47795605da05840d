// The vessel surface model: head shapes, the grid positions of poles and seams, distances across
// the shell and over the heads, and sources located back from the arrival times they cause.
#include "location/VesselModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

constexpr double kPi = std::numbers::pi;

CVesselParams Vessel(double r, double shell, double depth1, double depth2, double cell = 20)
{
    CVesselParams p;
    p.m_bHead1 = depth1 > 0;
    p.m_bHead2 = depth2 > 0;
    p.m_dRadius = r;
    p.m_dShellLength = shell;
    p.m_dDepth1 = depth1;
    p.m_dDepth2 = depth2;
    p.m_dVelLow = 3000;
    p.m_dVelHigh = 3000;
    p.m_dCellSize = cell;
    p.m_dMaxArea = 10;
    return p;
}

// The hits a source at the given true distances (mm) to the sensors causes, in arrival order,
// relative to the first.
std::vector<CVesselHit> HitsFrom(const std::vector<double>& dist, double velocity)
{
    std::vector<std::pair<double, int>> t;
    for (size_t i = 0; i < dist.size(); ++i)
        t.push_back({dist[i] / (velocity * 0.001), int(i)});
    std::sort(t.begin(), t.end());
    std::vector<CVesselHit> hits;
    for (const auto& [time, s] : t)
        hits.push_back({s, time - t[0].first, 0});
    return hits;
}

TEST(VesselModel, HeadShapes)
{
    // The meridian of a 2:1 elliptic head and of a hemisphere, in radii.
    EXPECT_NEAR(CalcQuarterEllipseArc(1.0, 1000000), kPi / 2, 1e-6);
    EXPECT_NEAR(CalcQuarterEllipseArc(0.5, 1000000), 1.2110560275, 1e-6);
    CVesselHead h;
    h.Build(1.0, 0.1); // hemisphere: its own equivalent sphere
    EXPECT_NEAR(h.m_dSphere, 1.0, 1e-5);
    EXPECT_NEAR(h.m_dAngle, kPi / 2, 1e-5);
    EXPECT_NEAR(h.m_dHeight, 1.0, 1e-5);
    EXPECT_EQ(h.m_nRings, 16); // ceil((pi/2) / 0.1)
    EXPECT_EQ(h.m_pRings[0].m_nCells, 1);
    for (const CVesselRing& g : h.m_pRings)
        EXPECT_LE(g.m_dRadius * g.m_dCellAngle, 0.1 + 1e-12); // no cell wider than the step
    h.Build(0.5, 0.1);
    EXPECT_NEAR(std::sin(h.m_dAngle) / h.m_dAngle, 1 / h.m_dArc, 1e-12);
    EXPECT_NEAR(std::sin(h.m_dAngle) * h.m_dSphere, 1.0, 1e-9); // same rim radius
}

TEST(VesselModel, GridPositionsOfPolesAndSeams)
{
    CVesselModel m;
    ASSERT_TRUE(m.Init(Vessel(1000, 3000, 1000, 500)));
    const double l1 = 1000 * kPi / 2, l2 = 1000 * CalcQuarterEllipseArc(0.5, 1000000);
    EXPECT_NEAR(m.m_dTotal * 1000, 3000 + l1 + l2, 1e-3);
    const struct {
        CVesselSensor s;
        int part;
        int32_t mer, circ;
    } cases[] = {
        {{VESSEL_FROM_HEAD1_END, 0, 0, 0}, VESSEL_HEAD1, 0, 0}, // pole of head 1
        {{VESSEL_FROM_HEAD2_END, 0, 777, 0}, VESSEL_HEAD2, int32_t(std::floor(3000 + l1 + l2 + 0.5)), 0},
        {{VESSEL_FROM_SEAM1, 0, 500, 0}, VESSEL_SHELL, int32_t(std::floor(l1 + 0.5)), 500},
        {{VESSEL_FROM_SEAM1, 1000, 4000, 0},
         VESSEL_SHELL,
         int32_t(std::floor(l1 + 1000 + 0.5)),
         int32_t(std::floor((4000 / 1000.0 - 2 * kPi) * 1000 + 0.5))}, // beyond pi: negative
        {{VESSEL_FROM_SEAM1, -300, 0, 0}, VESSEL_HEAD1, int32_t(std::floor(l1 - 300 + 0.5)), 0},
        {{VESSEL_FROM_SEAM2, -100, 0, 0}, VESSEL_HEAD2, int32_t(std::floor(3000 + l1 + 100 + 0.5)), 0},
    };
    for (const auto& c : cases) {
        const CVesselPoint p = m.PlaceSensor(c.s);
        EXPECT_EQ(p.m_nPart, c.part) << c.s.m_nPlace << " " << c.s.m_dPos;
        const CVesselCell cell = m.PointToCell(p);
        EXPECT_NEAR(cell.m_nMer, c.mer, 1) << c.s.m_nPlace << " " << c.s.m_dPos;
        EXPECT_EQ(cell.m_nCirc, c.circ) << c.s.m_nPlace << " " << c.s.m_dPos;
        // A point taken to its position in space and back is the same point.
        double x, y, z;
        m.PointToXYZ(p, &x, &y, &z);
        const CVesselPoint q = m.XYZToPoint(x, y, z);
        EXPECT_EQ(q.m_nPart, p.m_nPart);
        EXPECT_NEAR(q.m_dS1, p.m_dS1, 1e-9);
    }
}

TEST(VesselModel, RefusedGeometry)
{
    CVesselModel m;
    EXPECT_FALSE(m.Init(Vessel(1000, 3000, 0, 0, 0.5))); // cells below 1 mm
    EXPECT_FALSE(m.Init(Vessel(0, 3000, 0, 0)));
    CVesselParams p = Vessel(1000, 3000, 0, 0);
    p.m_bHead1 = 1; // present but without depth: no head
    ASSERT_TRUE(m.Init(p));
    EXPECT_EQ(m.m_bHead1, 0u);
    EXPECT_NEAR(m.m_dTotal, 3.0, 1e-12);
    // The table of accepted cells never exceeds the grid.
    p.m_dMaxArea = 1e6;
    ASSERT_TRUE(m.Init(p));
    EXPECT_EQ(m.m_nMaxCells, m.GridCells());
    EXPECT_EQ(m.GridCells(), int64_t(m.m_nRows) * m.m_nCols);
}

TEST(VesselModel, DistancesOnShellAndHemisphere)
{
    CVesselModel m;
    ASSERT_TRUE(m.Init(Vessel(1000, 4000, 1000, 1000)));
    auto at = [&](int place, double pos, double arc) { return m.PlaceSensor({place, pos, arc, 0}); };
    double lo, hi;
    // Shell: the developed straight line.
    m.DistanceBounds(at(VESSEL_FROM_SEAM1, 1000, 0), at(VESSEL_FROM_SEAM1, 1600, 800), &lo, &hi);
    EXPECT_NEAR(lo * 1000, 1000, 1e-6);
    EXPECT_NEAR(hi * 1000, 1000, 1e-6);
    // Hemisphere: pole to a point 60 degrees down is R * pi / 3, within the head's margins.
    m.DistanceBounds(at(VESSEL_FROM_HEAD1_END, 0, 0), at(VESSEL_FROM_HEAD1_END, 1000 * kPi / 3, 0), &lo, &hi);
    EXPECT_LE(lo * 1000, 1000 * kPi / 3 + 1e-6);
    EXPECT_GE(hi * 1000, 1000 * kPi / 3 - 1e-6);
    EXPECT_NEAR((lo + hi) / 2 * 1000, 1000 * kPi / 3, 20);
    // Tolerance radii widen both bounds.
    CVesselPoint a = at(VESSEL_FROM_SEAM1, 1000, 0), b = at(VESSEL_FROM_SEAM1, 2000, 0);
    a.m_dTol = 0.05;
    b.m_dTol = 0.05;
    m.DistanceBounds(a, b, &lo, &hi);
    EXPECT_NEAR(lo, 0.9, 1e-12);
    EXPECT_NEAR(hi, 1.1, 1e-12);
}

// Sources on the shell of a vessel with heads (sensors in three rings of four) and on a
// hemispherical head (sensors on that head), located back from exact arrival times. The grid has
// 20 mm cells whose tolerance is 0.75 cell, so the accepted region is a few cells around the
// source and its centroid lies within one cell of it.
TEST(VesselModel, SourcesLocatedBack)
{
    const double R = 1000, shell = 4000;
    CVesselParams p = Vessel(R, shell, 1000, 1000);
    for (double axial : {500.0, 2000.0, 3500.0})
        for (int k = 0; k < 4; ++k)
            p.m_pSensors.push_back({VESSEL_FROM_SEAM1, axial, k * kPi / 2 * R, 0});
    CVesselModel m;
    ASSERT_TRUE(m.Init(p));
    const struct {
        double axial, arc;
    } shellSources[] = {{1200, 300}, {2000, -1400}, {2700, 2500}, {900, 3100}};
    for (const auto& src : shellSources) {
        std::vector<double> d;
        for (const CVesselSensor& s : p.m_pSensors) {
            double dphi = std::fmod(std::fabs(src.arc - s.m_dArc), 2 * kPi * R);
            dphi = std::min(dphi, 2 * kPi * R - dphi);
            d.push_back(std::hypot(src.axial - s.m_dPos, dphi));
        }
        auto hits = HitsFrom(d, 3000);
        ASSERT_GT(m.Locate(hits.data(), int32_t(hits.size())), 0) << src.axial << " " << src.arc;
        const CVesselCell c = m.Result().m_Cell;
        double arc = std::remainder(src.arc, 2 * kPi * R);
        EXPECT_NEAR(c.m_nMer, src.axial + R * kPi / 2, 20) << src.axial << " " << src.arc;
        EXPECT_NEAR(c.m_nCirc, arc, 20) << src.axial << " " << src.arc;
        for (const CVesselHit& h : hits)
            EXPECT_NEAR(h.m_dDist, d[size_t(h.m_nSensor)], 25);
    }

    // A hemispherical head is a true hemisphere: great-circle distances are exact there.
    CVesselParams q = Vessel(R, shell, 1000, 1000);
    q.m_pSensors.push_back({VESSEL_FROM_HEAD1_END, 0, 0, 0});
    for (int k = 0; k < 4; ++k)
        q.m_pSensors.push_back({VESSEL_FROM_HEAD1_END, R * kPi / 3, k * kPi / 2 * R, 0});
    ASSERT_TRUE(m.Init(q));
    auto unitVec = [](double polar, double phi) {
        return std::array<double, 3>{std::sin(polar) * std::cos(phi), std::sin(polar) * std::sin(phi),
                                     std::cos(polar)};
    };
    const double srcPolar = 0.4, srcPhi = 1.0;
    const auto sv = unitVec(srcPolar, srcPhi);
    std::vector<double> d;
    for (const CVesselSensor& s : q.m_pSensors) {
        const auto v = unitVec(s.m_dPos / R, s.m_dArc / R);
        d.push_back(R * std::acos(std::clamp(sv[0] * v[0] + sv[1] * v[1] + sv[2] * v[2], -1.0, 1.0)));
    }
    auto hits = HitsFrom(d, 3000);
    ASSERT_GT(m.Locate(hits.data(), int32_t(hits.size())), 0);
    const CVesselPoint& pt = m.Result().m_Point;
    EXPECT_EQ(pt.m_nPart, VESSEL_HEAD1);
    const auto lv = unitVec(pt.m_dPolar, pt.m_dPhi);
    const double err = R * std::acos(std::clamp(sv[0] * lv[0] + sv[1] * lv[1] + sv[2] * lv[2], -1.0, 1.0));
    EXPECT_LT(err, 20);
}

TEST(VesselModel, HitCountsAndSilentSensors)
{
    const double R = 1000;
    CVesselParams p = Vessel(R, 4000, 0, 0, 25);
    for (double axial : {1000.0, 3000.0})
        for (int k = 0; k < 4; ++k)
            p.m_pSensors.push_back({VESSEL_FROM_SEAM1, axial, k * kPi / 2 * R, 0});
    std::vector<double> d;
    for (const CVesselSensor& s : p.m_pSensors)
        d.push_back(std::hypot(1200 - s.m_dPos, std::remainder(200 - s.m_dArc, 2 * kPi * R)));
    auto all = HitsFrom(d, 3000);
    CVesselModel m;
    ASSERT_TRUE(m.Init(p));
    // Two hits never locate.
    auto two = std::vector<CVesselHit>(all.begin(), all.begin() + 2);
    EXPECT_EQ(m.Locate(two.data(), 2), 0);
    // The three earliest hits alone locate while silent sensors are not counted.
    auto three = std::vector<CVesselHit>(all.begin(), all.begin() + 3);
    p.m_nMaxSilent = -1;
    ASSERT_TRUE(m.Init(p));
    EXPECT_GT(m.Locate(three.data(), 3), 0);
    // With a limit of 0 every hit given locates; without the fourth hit its sensor would have
    // been reached before the last recorded arrival, so no cell agrees; a limit of 1 allows it.
    p.m_nMaxSilent = 0;
    ASSERT_TRUE(m.Init(p));
    EXPECT_GT(m.Locate(all.data(), int32_t(all.size())), 0);
    auto withoutFourth = all;
    withoutFourth.erase(withoutFourth.begin() + 3);
    EXPECT_EQ(m.Locate(withoutFourth.data(), int32_t(withoutFourth.size())), 0);
    p.m_nMaxSilent = 1;
    ASSERT_TRUE(m.Init(p));
    EXPECT_GT(m.Locate(withoutFourth.data(), int32_t(withoutFourth.size())), 0);
}

TEST(VesselModel, TableFullStopsTheScanAtHeadOneEnd)
{
    // Exact times from a source at the far end, but velocities loose enough that most of the
    // vessel agrees: the table fills from the head-1 end and the scan stops there.
    CVesselParams p = Vessel(500, 2000, 500, 500, 50);
    p.m_dVelLow = 1000;
    p.m_dVelHigh = 9000;
    p.m_dMaxArea = 0.05; // 20 cells of 50 mm
    for (int k = 0; k < 3; ++k)
        p.m_pSensors.push_back({VESSEL_FROM_SEAM1, 1000, k * 2 * kPi / 3 * 500, 0});
    CVesselModel m;
    ASSERT_TRUE(m.Init(p));
    EXPECT_EQ(m.m_nMaxCells, 20);
    std::vector<CVesselHit> hits = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    ASSERT_EQ(m.Locate(hits.data(), 3), 20);
    EXPECT_EQ(m.Result().m_bStop, 1);
    EXPECT_EQ(m.Result().m_pCells[0].m_nMer, 0); // the pole of head 1 comes first
}

} // namespace

namespace
{

// The exhaustive scan, written out from the model's public parts: every cell in scan order (head 1
// pole to rim, the shell's rows, head 2 rim to pole), tested with TestCell; the accepted cells and
// their summed positions up to the model's room.
struct SScan {
    std::vector<CVesselCell> cells;
    double x = 0, y = 0, z = 0;
};

SScan ExhaustiveScan(const CVesselModel& m, const std::vector<CVesselHit>& hits)
{
    SScan out;
    bool stop = false;
    auto take = [&](const CVesselPoint& p) {
        if (stop || !m.TestCell(p, hits.data(), int32_t(hits.size())))
            return;
        out.cells.push_back(m.PointToCell(p));
        double x, y, z;
        m.PointToXYZ(p, &x, &y, &z);
        out.x += x;
        out.y += y;
        out.z += z;
        stop = int32_t(out.cells.size()) >= m.m_nMaxCells;
    };
    auto head = [&](const CVesselHead& h, int part, int32_t ring) {
        const CVesselRing& g = h.m_pRings[size_t(ring)];
        CVesselPoint p;
        p.m_nPart = part;
        p.m_dTol = m.m_dCellTol;
        p.m_dPolar = g.m_dAngle;
        p.m_dRingRadius = g.m_dRadius;
        if (part == VESSEL_HEAD1) {
            p.m_dS1 = g.m_dArc;
            p.m_dS2 = m.m_dTotal - p.m_dS1;
        } else {
            p.m_dS2 = g.m_dArc;
            p.m_dS1 = m.m_dTotal - p.m_dS2;
        }
        for (int32_t k = 0; k < g.m_nCells; ++k) {
            p.m_dPhi = k * g.m_dCellAngle;
            take(p);
        }
    };
    if (m.m_bHead1)
        for (int32_t j = 0; j < m.m_Head1.m_nRings; ++j)
            head(m.m_Head1, VESSEL_HEAD1, j);
    CVesselPoint p;
    p.m_nPart = VESSEL_SHELL;
    p.m_dTol = m.m_dCellTol;
    const double l1 = m.m_bHead1 ? m.m_Head1.m_dArc : 0;
    for (int32_t i = 0; i < m.m_nRows; ++i) {
        p.m_dS1 = i * m.m_dRowStep + l1;
        p.m_dS2 = m.m_dTotal - p.m_dS1;
        for (int32_t j = 0; j < m.m_nCols; ++j) {
            p.m_dPhi = j * m.m_dColStep;
            take(p);
        }
    }
    if (m.m_bHead2)
        for (int32_t j = m.m_Head2.m_nRings - 1; j >= 0; --j)
            head(m.m_Head2, VESSEL_HEAD2, j);
    return out;
}

} // namespace

TEST(VesselModel, TheSearchAcceptsExactlyTheCellsOfTheExhaustiveScan)
{
    // A vessel fine enough for its search tables to be made on several threads, sensors on both
    // heads and the shell with tolerances, unequal wave speeds and the silent-sensor check; events
    // from sources on every part, with and without every hit, and one of arbitrary times: the
    // located cells, their order and their summed positions are those of the exhaustive scan, bit
    // for bit.
    CVesselParams p = Vessel(1000, 3000, 600, 400, 15);
    p.m_dVelLow = 2900;
    p.m_dVelHigh = 3200;
    p.m_nMaxSilent = 1;
    p.m_pSensors = {{VESSEL_FROM_SEAM1, -400, 0, 10},    {VESSEL_FROM_SEAM1, -200, 3000, 0},
                    {VESSEL_FROM_SEAM1, 500, 1500, 5},   {VESSEL_FROM_SEAM1, 1500, -1500, 0},
                    {VESSEL_FROM_SEAM1, 2500, 800, 20},  {VESSEL_FROM_SEAM2, -300, 2000, 0},
                    {VESSEL_FROM_HEAD2_END, 0, 0, 0},    {VESSEL_FROM_SEAM1, 1500, 4500, 8},
                    {VESSEL_FROM_SEAM1, 3000, -3000, 0}, {VESSEL_FROM_SEAM1, 0, -700, 0}};
    CVesselModel m;
    ASSERT_TRUE(m.Init(p));
    ASSERT_GT(m.GridCells() * int64_t(p.m_pSensors.size()), 200000);
    const double v = (m.m_dVelLow + m.m_dVelHigh) / 2;
    struct SSource {
        int part;
        double s1, phi;
        int drop; // every drop-th hit left out (0: none)
    };
    const SSource sources[] = {{VESSEL_SHELL, 0, 1.0, 0},        {VESSEL_SHELL, 0, 4.0, 3},
                               {VESSEL_HEAD1, 0.4, 2.0, 0},      {VESSEL_HEAD2, 0.3, 5.5, 0},
                               {VESSEL_SHELL, 0, 0.2, 2},        {VESSEL_HEAD1, 0.05, 0.0, 4}};
    int located = 0;
    for (const SSource& s : sources) {
        CVesselPoint src;
        src.m_nPart = s.part;
        src.m_dPhi = s.phi;
        if (s.part == VESSEL_HEAD1) {
            src.m_dS1 = s.s1;
            src.m_dPolar = src.m_dS1 / m.m_Head1.m_dSphere;
            src.m_dRingRadius = std::sin(src.m_dPolar) * m.m_Head1.m_dSphere;
            src.m_dS2 = m.m_dTotal - src.m_dS1;
        } else if (s.part == VESSEL_HEAD2) {
            src.m_dS2 = s.s1;
            src.m_dPolar = src.m_dS2 / m.m_Head2.m_dSphere;
            src.m_dRingRadius = std::sin(src.m_dPolar) * m.m_Head2.m_dSphere;
            src.m_dS1 = m.m_dTotal - src.m_dS2;
        } else {
            src.m_dS1 = m.m_Head1.m_dArc + 0.3 + s.phi / 3;
            src.m_dS2 = m.m_dTotal - src.m_dS1;
        }
        std::vector<double> dist;
        for (int k = 0; k < m.m_nSensors; ++k) {
            double lo, hi;
            m.DistanceBounds(src, m.m_pSensors[size_t(k)], &lo, &hi);
            dist.push_back((lo + hi) / 2 + (s.drop && k % s.drop == 0 ? 1e6 : 0));
        }
        std::vector<CVesselHit> hits = HitsFrom(dist, v * 1000);
        if (s.drop)
            while (!hits.empty() && hits.back().m_dTime > 1e5)
                hits.pop_back();
        // Located first: TestCell's silent-sensor check reads the marks of the event's sensors.
        const int32_t n = m.Locate(hits.data(), int32_t(hits.size()));
        const SScan expected = ExhaustiveScan(m, hits);
        ASSERT_EQ(n, int32_t(expected.cells.size()));
        located += n > 0;
        if (n == 0)
            continue;
        const CVesselLocResult& r = m.Result();
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(r.m_pCells[size_t(i)].m_nMer, expected.cells[size_t(i)].m_nMer);
            EXPECT_EQ(r.m_pCells[size_t(i)].m_nCirc, expected.cells[size_t(i)].m_nCirc);
        }
        EXPECT_EQ(r.m_dX, expected.x / n);
        EXPECT_EQ(r.m_dY, expected.y / n);
        EXPECT_EQ(r.m_dZ, expected.z / n);
    }
    EXPECT_GE(located, 4);
    // Arbitrary times: no cell, or the scan's.
    std::vector<CVesselHit> noise = {{0, 0, 0}, {3, 17, 0}, {5, 900, 0}, {8, 1200, 0}};
    const int32_t n = m.Locate(noise.data(), 4);
    EXPECT_EQ(n, int32_t(ExhaustiveScan(m, noise).cells.size()));
}
