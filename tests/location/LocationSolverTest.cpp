// The solvers: a source on a line segment from one arrival-time difference, on a plane from a
// triad or a quad of sensors (with the residual check and the velocity search), and the checks a
// located point passes (flight times, amplitudes, attenuation, coordinate filter, zones).
#include "LocTestEnv.h"

#include "location/LGroup2.h"
#include "location/LGroup3.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace loctest;

std::unique_ptr<CLGroup2> Linear(CTestEnv& env, std::vector<int32_t> xs, int attenMode = 0)
{
    CGroup r;
    r.m_nType = LOC_TYPE_LINEAR;
    r.m_nLength = 2000;
    r.m_nVelocity = 3000;
    r.m_nAttenMode = attenMode;
    for (size_t i = 0; i < xs.size(); ++i)
        r.m_aPoints.push_back({int32_t(i), 0, xs[i], 0, 0});
    r.m_nChannels = int32_t(xs.size());
    auto g = std::make_unique<CLGroup2>(env, QStringLiteral("Pipe"), 1);
    g->TakeSettings(r);
    g->CalculateAll();
    return g;
}

TEST(LinearLocation, PositionOnTheSegment)
{
    CTestEnv env;
    auto g = Linear(env, {0, 1000});
    const struct {
        double dt;
        bool located;
        int32_t x;
    } cases[] = {
        {0, true, 500},
        {300, true, 50},
        {-332, true, 998},
        {334, false, 0},
        {1000.0 / 3, false, 0},    // rounds to sensor k itself
        {-1000.0 / 3, true, 1000}, // rounds to sensor k + 1: accepted
    };
    for (const auto& c : cases) {
        TAG_EV_DATA_OUT a = Hit(0, 0), b = Hit(1, 0);
        const uint32_t before = g->LocatedCount();
        EXPECT_EQ(g->LocateSegment(c.dt, &a, &b, 0, 0, 0, 1), c.located ? 1 : 0) << c.dt;
        if (c.located) {
            EXPECT_EQ(g->LocatedPoints()[before].nX, c.x) << c.dt;
        }
    }
    // Through the forming: the segment window is 333 us, so 333 us pairs nothing.
    for (const int64_t d : {333, -333, 332}) {
        env.SetBlock({Hit(0, 1000), Hit(1, 1000 + d)});
        g->ProcessNewData(0, 1, 0);
        EXPECT_EQ(g->LocatedCount(), d == 332 ? 1u : 0u) << d;
    }
}

TEST(LinearLocation, ASegmentRunningBackwardsNeverLocates)
{
    CTestEnv env;
    auto g = Linear(env, {1000, 0});
    TAG_EV_DATA_OUT a = Hit(0, 0), b = Hit(1, 0);
    EXPECT_EQ(g->LocateSegment(0, &a, &b, 0, 0, 0, 1), 0);
}

TEST(LinearLocation, FittedAttenuationAndLocationAmplitudes)
{
    CTestEnv env;
    auto g = Linear(env, {0, 1000}, 1);
    // 20 mm off the centre: |h| = 40 mm, attenuation 0.
    TAG_EV_DATA_OUT a = Hit(0, 0, 80), b = Hit(1, 0, 70);
    ASSERT_EQ(g->LocateSegment(40.0 / 3, &a, &b, 0, 0, 0, 1), 1); // x = 480
    EXPECT_EQ(g->LocatedPoints()[0].nAtten[0], 0);
    EXPECT_EQ(g->LocatedPoints()[0].nLocAmp[0], 80);
    // 25 mm off: |h| = 50 mm, attenuation (A2 - A1) x 1000 / h.
    ASSERT_EQ(g->LocateSegment(50.0 / 3, &a, &b, 0, 0, 0, 1), 1); // x = 475: h = 475 - 525 = -50
    EXPECT_EQ(g->LocatedPoints()[1].nAtten[0], 2000);             // 200 dB/m in tenths
    EXPECT_EQ(g->LocatedPoints()[1].nLocAmp[0], RoundToInt(80 + 475 * 200.0 / 1000));
    // A negative slope gives 0.
    ASSERT_EQ(g->LocateSegment(-50.0 / 3, &a, &b, 0, 0, 0, 1), 1); // x = 525: h = 50
    EXPECT_EQ(g->LocatedPoints()[2].nAtten[0], 0);
}

// A plate group with the geometry of its antenna; the solver's inputs are set by hand.
std::unique_ptr<CLGroup3> Plate(CTestEnv& env, int antenna, int type = LOC_TYPE_PLANAR)
{
    CGroup r;
    r.m_nType = type;
    r.m_nLength = 2000;
    r.m_nWidth = 1500;
    r.m_nHeight = 1500;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 9000;
    r.m_nAntenna = antenna;
    r.m_nChannels = 4;
    r.m_aPoints = {{0, 0, 100, 100, 0}, {1, 0, 1900, 200, 0}, {2, 0, 1800, 1400, 0}, {3, 0, 150, 1300, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
    r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
    r.m_nZones = antenna == ANTENNA_QUADS ? 1 : 2;
    r.m_PackFilter.nDuration = 3000;
    r.m_PackFilter.nDeadTime = 1;
    auto g = std::make_unique<CLGroup3>(env, QStringLiteral("Plate"), 1, type);
    g->TakeSettings(r);
    g->CalculateAll();
    return g;
}

// Exact arrival-time differences (entry k minus entry 0) at sensors p[0..3] for a source at (x, y).
void Differences(const CLGroup3& g, const std::vector<CLocalPoint>& pts, const int* p, int n, double x,
                 double y, double v, double* out)
{
    (void)g;
    const double t0 = std::hypot(x - pts[p[0]].nX, y - pts[p[0]].nY) / v;
    for (int k = 1; k < n; ++k)
        out[k - 1] = std::hypot(x - pts[p[k]].nX, y - pts[p[k]].nY) / v - t0;
}

const std::vector<CLocalPoint> kPts = {
    {0, 0, 100, 100, 0}, {1, 0, 1900, 200, 0}, {2, 0, 1800, 1400, 0}, {3, 0, 150, 1300, 0}};

TEST(PlanarSolver, TriadFindsTheSourceRelativeToItsReferenceSensor)
{
    CTestEnv env;
    auto g = Plate(env, ANTENNA_TRIADS);
    int32_t rec[3];
    for (const int order : {1, 2, 3}) {
        g->GetTriadChannels(rec, 0, order);
        for (const auto& [x, y] : {std::pair{700.0, 400.0}, {1500.0, 300.0}, {1000.0, 800.0}}) {
            double d[2];
            Differences(*g, kPts, rec, 3, x, y, 3.0, d);
            ASSERT_EQ(g->SolveTriad(d[0], d[1]), 1) << order << " " << x;
            EXPECT_NEAR(g->SolutionX() + kPts[rec[0]].nX, x, 1e-6);
            EXPECT_NEAR(g->SolutionY() + kPts[rec[0]].nY, y, 1e-6);
            EXPECT_NEAR(g->RefFlightTime(), -std::hypot(x - kPts[rec[0]].nX, y - kPts[rec[0]].nY) / 3.0,
                        1e-6);
            EXPECT_NEAR(g->AntennaBlock()[CLGroup2D::K1], -9.0 * d[0], 1e-9);
        }
    }
    // A source at the reference sensor: the root 0 is not admissible.
    g->GetTriadChannels(rec, 0, 1);
    double d[2];
    Differences(*g, kPts, rec, 3, 100, 100, 3.0, d);
    EXPECT_EQ(g->SolveTriad(d[0], d[1]), 0);
}

TEST(PlanarSolver, ASolutionFartherThanAnySchemeIsNotPlaced)
{
    // Nearly collinear sensors put a solution anywhere along their line, up to where its rounded
    // coordinates no longer fit 32 bits; beyond the bound it is refused before any placement sum.
    const ZPOINT origin{-800, 1300};
    constexpr double kMax = CLGroup3::kMaxSolution;
    const struct {
        double x, y;
        bool placed;
        ZPOINT p;
    } cases[] = {
        {0, 0, true, {-800, 1300}},
        {2.5, -2.5, true, {-797, 1297}}, // halves away from zero, as every located point
        {kMax, -kMax, true, {int32_t(kMax) - 800, 1300 - int32_t(kMax)}},
        {kMax + 1, 0, false, {}},
        {0, -kMax - 1, false, {}},
        {-3.0e12, 5, false, {}},
        {std::nan(""), 0, false, {}},
        {0, -INFINITY, false, {}},
    };
    for (const auto& c : cases) {
        ZPOINT p{7, 7};
        EXPECT_EQ(CLGroup3::AbsolutePoint(c.x, c.y, origin, &p), c.placed) << c.x << " " << c.y;
        if (c.placed) {
            EXPECT_EQ(p, c.p) << c.x << " " << c.y;
        }
    }
}

TEST(PlanarSolver, TriadOfCollinearSensorsAndFlightTimeWindow)
{
    CTestEnv env;
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 300; // W = 100 us
    r.m_nChannels = 3;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 500, 0, 0}, {2, 0, 1000, 0, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    r.m_nZones = 1;
    CLGroup3 g(env, QStringLiteral("Line"), 1, LOC_TYPE_PLANAR);
    g.TakeSettings(r);
    g.CalculateAll();
    int32_t rec[3];
    g.GetTriadChannels(rec, 0, 1);
    EXPECT_EQ(g.SolveTriad(10, 20), 0); // collinear sensors: no determinant
    EXPECT_EQ(g.CheckFlightTimes(-100, -50, 0, 0), 1);
    EXPECT_EQ(g.CheckFlightTimes(-101, -50, 0, 0), 0);
    EXPECT_EQ(g.CheckFlightTimes(-100, -101, 0, 0), 0);
    EXPECT_EQ(g.CheckFlightTimes(-50, 51, 0, 0), 0); // 101 us to that sensor
    EXPECT_EQ(g.CheckFlightTimes(0.4, 1, 1, 1), 0);  // a positive reference time
}

TEST(PlanarSolver, QuadWithAndWithoutTheResidualCheckAndTheVelocitySearch)
{
    CTestEnv env;
    int32_t rec[4];
    // Exact times at the group's speed: every mode locates.
    {
        auto g = Plate(env, ANTENNA_QUADS);
        g->GetQuadChannels(rec, 0, 1);
        double d[3];
        Differences(*g, kPts, rec, 4, 900, 700, 3.0, d);
        ASSERT_EQ(g->SolveQuad(d[0], d[1], d[2]), 1);
        EXPECT_NEAR(g->SolutionX() + 100, 900, 1e-6);
        EXPECT_NEAR(g->SolutionY() + 100, 700, 1e-6);
        EXPECT_NEAR(g->Residual(), 0, 1e-3);
    }
    // The waves run at 3300 m/s, the group assumes 3000 m/s.
    auto make = [&](int check, int fit, int tolerance) {
        CGroup r;
        r.m_nType = LOC_TYPE_PLANAR;
        r.m_nVelocity = 3000;
        r.m_nCutoffZone = 9000;
        r.m_nAntenna = ANTENNA_QUADS;
        r.m_aPoints = kPts;
        r.m_nChannels = 4;
        r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
        r.m_nZones = 1;
        r.m_bQuadCheck = check;
        r.m_bVelocityFit = fit;
        r.m_nQuadResidual = tolerance;
        r.m_nVelocityFitHigh = 6000;
        r.m_nVelocityFitLow = 1000;
        auto g = std::make_unique<CLGroup3>(env, QStringLiteral("Plate"), 1, LOC_TYPE_PLANAR);
        g->TakeSettings(r);
        g->CalculateAll();
        g->GetQuadChannels(rec, 0, 1);
        return g;
    };
    double d[3];
    Differences(*make(0, 0, 10), kPts, rec, 4, 900, 700, 3.3, d);
    {
        auto g = make(0, 0, 10); // no verification: accepted as solved
        EXPECT_EQ(g->SolveQuad(d[0], d[1], d[2]), 1);
        EXPECT_EQ(g->QuadSolves(), 1);
    }
    {
        auto g = make(1, 0, 10); // verification: the residual is far above 10 mm
        EXPECT_EQ(g->SolveQuad(d[0], d[1], d[2]), 0);
        EXPECT_GT(g->Residual(), 100.0);
    }
    {
        auto g = make(1, 1, 10); // the velocity search finds 3300 m/s
        ASSERT_EQ(g->SolveQuad(d[0], d[1], d[2]), 1);
        EXPECT_NEAR(std::sqrt(g->FittedV2()) * 1000, 3300, 5);
        EXPECT_NEAR(g->SolutionX() + 100, 900, 2);
        EXPECT_NEAR(g->SolutionY() + 100, 700, 2);
        EXPECT_GT(g->QuadSolves(), 3);
    }
    {
        auto g = make(1, 1, 0); // a tolerance no residual reaches: 101 judged cycles, 304 solves
        EXPECT_EQ(g->SolveQuad(d[0], d[1], d[2]), 0);
        EXPECT_EQ(g->QuadSolves(), 304);
    }
}

TEST(PlanarSolver, AZeroQuadDeterminantFallsBackToTheTriad)
{
    CTestEnv env;
    auto g = Plate(env, ANTENNA_QUADS);
    int32_t rec[4];
    g->GetQuadChannels(rec, 0, 1);
    // Equal arrival times at all four sensors make the k column zero.
    const double before = g->Residual();
    const int solved = g->SolveQuad(0, 0, 0);
    EXPECT_EQ(g->Residual(), before);
    EXPECT_EQ(solved, g->SolveTriad(0, 0));
}

TEST(PlanarLocation, TankWallLocatesLikeThePlate)
{
    for (const int antenna : {ANTENNA_TRIADS, ANTENNA_QUADS}) {
        ZPOINT located[2];
        for (const int type : {LOC_TYPE_PLANAR, LOC_TYPE_TANK_WALL}) {
            CTestEnv env;
            auto g = Plate(env, antenna, type);
            std::vector<TAG_EV_DATA_OUT> hits;
            for (uint16_t s = 0; s < 4; ++s)
                hits.push_back(Hit(s, Arrival(kPts[s].nX, kPts[s].nY, 1200, 600, 1000, 3.0), 70));
            env.SetBlock(hits);
            g->ProcessNewData(0, 1, 0);
            ASSERT_EQ(g->LocatedCount(), 1u) << type << " " << antenna;
            located[type == LOC_TYPE_PLANAR ? 0 : 1] = {g->LocatedPoints()[0].nX, g->LocatedPoints()[0].nY};
            // Whole microseconds: each difference is off by up to 1 us, 3 mm of path, which this
            // sensor layout turns into a few millimetres.
            EXPECT_NEAR(g->LocatedPoints()[0].nX, 1200, 10) << type << " " << antenna;
            EXPECT_NEAR(g->LocatedPoints()[0].nY, 600, 10) << type << " " << antenna;
            // The hits carry the result: status 1, the coordinates, the location amplitude (1.5 dB/m
            // over the distance to the sensor), the offset from the first arrival.
            int first = 0;
            for (uint32_t c = 0; c < 4; ++c) {
                const TAG_EV_DATA_OUT& h = g->Store(c).hits[0];
                if (antenna == ANTENNA_TRIADS && c == 3) {
                    EXPECT_EQ(h.bLocStatus, LOC_STATUS_FREE); // not in the triad that located it
                    continue;
                }
                EXPECT_EQ(h.bLocStatus, LOC_STATUS_LOCATED);
                EXPECT_EQ(h.nResult[0], g->LocatedPoints()[0].nX);
                EXPECT_EQ(h.nResult[1], g->LocatedPoints()[0].nY);
                const double m = std::hypot(1200.0 - kPts[c].nX, 600.0 - kPts[c].nY) / 1000;
                EXPECT_NEAR(zk::loc::LocAmp(h), 70 + 1.5 * m, 1.0);
                EXPECT_EQ(int16_t(h.wLocAtten), 15);
                first += h.wLocTime == 0;
            }
            EXPECT_EQ(first, 1);
        }
        EXPECT_EQ(located[0], located[1]) << antenna;
    }
}

TEST(PlanarLocation, ChecksOfALocatedPoint)
{
    // Amplitudes that grow with distance fail the amplitude criterion; a point outside the
    // coordinate filter is not shown but still counted by the zones.
    CTestEnv env;
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 9000;
    r.m_nAntenna = ANTENNA_QUADS;
    r.m_aPoints = kPts;
    r.m_nChannels = 4;
    r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
    r.m_nZones = 1;
    r.m_PackFilter.nDuration = 3000;
    r.m_PackFilter.nDeadTime = 1;
    r.m_bLocCriterion = 1;
    TAGLocCritData zone;
    zk::zones::InitDefaults(zone, 0);
    zone.abAccumOn[0] = 1;
    zone.anAccumLevel[0] = 0;
    r.m_pZoneRecs = {zone};
    auto run = [&](const CGroup& rec, std::vector<uint16_t> dB) {
        auto g = std::make_unique<CLGroup3>(env, QStringLiteral("Plate"), 1, LOC_TYPE_PLANAR);
        CRecordingViews views;
        g->SetViews(&views);
        g->TakeSettings(rec);
        g->CalculateAll();
        std::vector<TAG_EV_DATA_OUT> hits;
        for (uint16_t s = 0; s < 4; ++s)
            hits.push_back(Hit(s, Arrival(kPts[s].nX, kPts[s].nY, 400, 400, 1000, 3.0), dB[s]));
        env.SetBlock(hits);
        env.alarms = 0;
        env.litZones.clear();
        g->ProcessNewData(0, 1, 0);
        std::vector<TAGLocCritData> zones;
        g->GetZones(&zones);
        return std::tuple{g->LocatedCount(), views.shown.size(), zones[0].nAccumCount, env.alarms};
    };
    // Sensor 0 is nearest: amplitudes falling with distance pass.
    EXPECT_EQ(run(r, {80, 70, 60, 70}), std::tuple(1u, size_t(1), 1u, 4));
    CGroup amp = r;
    amp.m_bAmpCriterion = 1;
    amp.m_nAmpCriterionTol = 3;
    EXPECT_EQ(std::get<0>(run(amp, {80, 70, 60, 70})), 1u);
    EXPECT_EQ(std::get<0>(run(amp, {60, 70, 80, 70})), 0u);
    EXPECT_EQ(std::get<0>(run(amp, {72, 72, 60, 70})), 1u); // within the tolerance
    CGroup filter = r;
    filter.m_aCoordFilter = {1, 0, 0, 500, 900, 0, 0, 0, 0}; // keep X in 500..900
    const auto [located, shown, counted, alarms] = run(filter, {80, 70, 60, 70});
    EXPECT_EQ(located, 1u);
    EXPECT_EQ(shown, size_t(0));
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(alarms, 0);
    EXPECT_EQ(env.litZones.size(), 1u);
    // The spread of location amplitudes (with the fixed attenuation of 1.5 dB/m).
    CGroup spread = r;
    spread.m_bAmpDifference = 1;
    spread.m_nAmpDifference = 5;
    EXPECT_EQ(std::get<0>(run(spread, {80, 70, 60, 70})), 0u);
    EXPECT_EQ(std::get<0>(run(spread, {72, 70, 69, 70})), 1u);
}

} // namespace
