// The vessel and volume groups on hand-made blocks: sources at known places on a vessel head, a
// cone, a sphere (map and grid), a cylinder with heads (shell, head frame and surface model) and
// inside a volume are located back from their hits; zonal bursts are counted into their cells.
#include "LocTestEnv.h"
#include "LocWindowsEnv.h"
#include "VesselScenes.h"

#include "location/LGroup3DCalc.h"
#include "location/LGroupBot.h"
#include "location/LGroupCone.h"
#include "location/LGroupSphere.h"
#include "location/LGroupVol.h"
#include "location/LGroupZon.h"
#include "location/LocalMan.h"

#include "common/TextField.h"
#include "windows/TableWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace
{

using namespace loctest;

// Keeps every hit handed to the alarm processing: the hits of each located event with their
// location fields.
class CCaptureEnv : public CTestEnv
{
public:
    int AlarmProcessing(TAG_EV_DATA_OUT* h) override
    {
        alarmed.push_back(*h);
        return 0;
    }
    std::vector<TAG_EV_DATA_OUT> alarmed;
};

// Planar-scheme record: free forming with a 1 ms event window, every sensor its own channel.
CGroup Record(int type, std::vector<CLocalPoint> points, std::vector<CTriad> triads)
{
    CGroup r;
    r.m_nType = type;
    r.m_strName = QStringLiteral("Vessel");
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 6000;
    r.m_nAntenna = ANTENNA_TRIADS;
    r.m_nChannels = int32_t(points.size());
    r.m_aPoints = std::move(points);
    r.m_aTriads = std::move(triads);
    r.m_nZones = int32_t(r.m_aTriads.size());
    r.m_PackFilter.nDuration = 6000;
    r.m_PackFilter.nDeadTime = 1; // free forming
    return r;
}

template <class G, class... A> std::unique_ptr<G> Build(CTestEnv& env, const CGroup& r, A... extra)
{
    auto g = std::make_unique<G>(env, r.m_strName, 1, extra...);
    g->TakeSettings(r);
    g->CalculateAll();
    g->Restart(1, 1);
    return g;
}

std::vector<TAG_EV_DATA_OUT> Join(std::initializer_list<std::vector<TAG_EV_DATA_OUT>> parts)
{
    std::vector<TAG_EV_DATA_OUT> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<double> PlaneDistances(const std::vector<CLocalPoint>& pts, double x, double y)
{
    std::vector<double> d;
    for (const CLocalPoint& p : pts)
        d.push_back(std::hypot(p.nX - x, p.nY - y));
    return d;
}

// Sources on the developed head (a disc of radius D / 2 + depth around the pole) located back
// within 3 mm (whole-microsecond arrival times at 3 mm/us); a point beyond the disc is refused.
TEST(HeadLocation, SourcesOnTheDisc)
{
    const std::vector<CLocalPoint> pts = {
        {0, 0, -1000, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}, {3, 0, 0, -1000, 0}};
    CGroup r = Record(LOC_TYPE_BOTTOM, pts, {{{0, 1, 2}, {0, 1, 2}}, {{0, 1, 3}, {0, 1, 3}}});
    r.m_nWidth = 2000;   // diameter
    r.m_nHeight = 500;   // depth
    r.m_nSchemeOpt2 = 1; // results outside the antenna zones are kept: the disc decides
    CTestEnv env;
    auto g = Build<CLGroupBot>(env, r);
    EXPECT_EQ(g->HalfDiameter(), 1000);
    EXPECT_EQ(g->DiscRadius2(), 1500LL * 1500);
    const std::array<double, 2> sources[] = {{200, 300}, {-400, -250}, {0, 800}};
    std::vector<TAG_EV_DATA_OUT> all;
    for (size_t i = 0; i < 3; ++i) {
        auto h = HitsAt(PlaneDistances(pts, sources[i][0], sources[i][1]), int64_t(i) * 10000);
        all.insert(all.end(), h.begin(), h.end());
    }
    env.SetBlock(all);
    g->ProcessNewData(0, 1, 0);
    ASSERT_EQ(g->LocatedCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(g->LocatedPoints()[i].nX, sources[i][0], 3);
        EXPECT_NEAR(g->LocatedPoints()[i].nY, sources[i][1], 3);
    }
    ZPOINT edge{1500, 0}, beyond{1500, 1}, diagonal{1061, 1060};
    EXPECT_EQ(g->PlacePoint(&edge, 0), 1);
    EXPECT_EQ(g->PlacePoint(&beyond, 0), 0);
    EXPECT_EQ(g->PlacePoint(&diagonal, 0), 1);
}

// A cone between rims of 1 m and 2 m, 1 m long: sensors and sources given in cone coordinates,
// developed into the sector for the arrival times (straight lines there are the shortest paths),
// located back in cone coordinates within 3 mm; in both orientations.
TEST(ConeLocation, SourcesInConeCoordinates)
{
    for (int orientation : {0, 1}) {
        CConeDevelop k;
        ASSERT_TRUE(k.Setup(1000, 1000, 2000));
        auto develop = [&](double c, double a) {
            const double rho = k.m_nS1 + c, phi = a / rho;
            const double x = rho * std::cos(phi) - k.m_nS1 + k.m_nG, y = rho * std::sin(phi);
            return orientation ? std::array<double, 2>{y, -x} : std::array<double, 2>{x, y};
        };
        const std::array<double, 2> cone[] = {{100, -700}, {100, 700}, {900, -1200}, {900, 1200}};
        std::vector<CLocalPoint> pts;
        for (int i = 0; i < 4; ++i) {
            const auto p = develop(cone[i][0], cone[i][1]);
            pts.push_back({i, 0, RoundToInt(p[0]), RoundToInt(p[1]), 0});
        }
        CGroup r = Record(LOC_TYPE_CONE, pts, {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}});
        r.m_nLength = 1000;
        r.m_nWidth = 1000;
        r.m_nHeight = 2000;
        r.m_nSchemeVariant = orientation;
        CTestEnv env;
        auto g = Build<CLGroupCone>(env, r, orientation);
        ASSERT_TRUE(g->IsValidCone());
        const std::array<double, 2> sources[] = {{400, -100}, {600, 300}};
        std::vector<TAG_EV_DATA_OUT> all;
        for (size_t i = 0; i < 2; ++i) {
            const auto p = develop(sources[i][0], sources[i][1]);
            auto h = HitsAt(PlaneDistances(pts, p[0], p[1]), int64_t(i) * 10000);
            all.insert(all.end(), h.begin(), h.end());
        }
        env.SetBlock(all);
        g->ProcessNewData(0, 1, 0);
        ASSERT_EQ(g->LocatedCount(), 2u) << orientation;
        for (size_t i = 0; i < 2; ++i) {
            const auto& p = g->LocatedPoints()[i];
            const double axial = orientation ? -p.nY : p.nX, arc = orientation ? p.nX : p.nY;
            EXPECT_NEAR(axial, sources[i][0], 3) << orientation;
            EXPECT_NEAR(arc, sources[i][1], 3) << orientation;
        }
    }
    // Equal rims: no apex, nothing located.
    CGroup r = Record(LOC_TYPE_CONE, {{0, 0, 0, 0, 0}, {1, 0, 100, 0, 0}, {2, 0, 0, 100, 0}},
                      {{{0, 1, 2}, {0, 1, 2}}});
    r.m_nLength = 1000;
    r.m_nWidth = r.m_nHeight = 1500;
    CTestEnv env;
    auto g = Build<CLGroupCone>(env, r, 0);
    EXPECT_FALSE(g->IsValidCone());
    env.SetBlock(HitsAt({50, 60, 70}, 0));
    g->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g->LocatedCount(), 0u);
}

// The cube net of a sphere of 4 m diameter: sensors on the belt, sources on it located on the
// net and shown folded (the belt drawn compressed); a point off the net is refused.
TEST(SphereLocation, CubeNetSources)
{
    const std::vector<CLocalPoint> pts = {
        {0, 0, 500, -1000, 0}, {1, 0, 2500, -1000, 0}, {2, 0, 1500, 1000, 0}, {3, 0, 3500, 1000, 0}};
    CGroup r = Record(LOC_TYPE_SPHERE, pts, {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}});
    r.m_nWidth = 4000;
    r.m_nSchemeVariant = 1; // cube arrangement
    CTestEnv env;
    auto g = Build<CLGroupSphere>(env, r, 1);
    const std::array<double, 2> src = {1400, -300};
    env.SetBlock(HitsAt(PlaneDistances(pts, src[0], src[1]), 0));
    g->ProcessNewData(0, 1, 0);
    ASSERT_EQ(g->LocatedCount(), 1u);
    const ZPOINT shown = g->Map().MapToDisplay({1400, -300});
    EXPECT_NEAR(g->LocatedPoints()[0].nX, shown.x, 3);
    EXPECT_NEAR(g->LocatedPoints()[0].nY, shown.y, 3);
    ZPOINT off{-10, 0};
    EXPECT_EQ(g->PlacePoint(&off, 0), 0);
}

// The arbitrary antenna on a sphere: eight sensors, sources anywhere located back on the grid
// within 25 mm (cells of 20 mm, fastest wave 2 % above the velocity); the spread lands in Z, and
// without attenuation the location amplitude is the hit's own.
TEST(SphereLocation, GridSearchThroughTheGroup)
{
    const double R = 2000;
    const CGroup r = GridSphere();
    CCaptureEnv env;
    auto g = Build<CLGroupSphere>(env, r, 2);
    ASSERT_TRUE(g->HasGrid());
    const std::array<double, 2> sources[] = {{0.3, 1.1}, {-0.9, 4.0}, {0.05, 5.5}};
    std::vector<TAG_EV_DATA_OUT> all;
    for (size_t i = 0; i < 3; ++i) {
        auto h = SphereSourceHits(r, sources[i][0], sources[i][1], int64_t(i) * 10000, 65);
        all.insert(all.end(), h.begin(), h.end());
    }
    env.SetBlock(all);
    g->ProcessNewData(0, 1, 0);
    ASSERT_EQ(g->ModelLocatedCount(), 3u);
    ASSERT_EQ(env.alarmed.size(), 3u * 8);
    for (size_t i = 0; i < 3; ++i) {
        const TAG_EV_DATA_OUT& h = env.alarmed[i * 8];
        EXPECT_EQ(h.bLocStatus, LOC_STATUS_LOCATED);
        const double la = h.nResult[1] / R, lo = h.nResult[0] / R;
        const double ang =
            std::acos(std::clamp(std::cos(la) * std::cos(sources[i][0]) * std::cos(lo - sources[i][1]) +
                                     std::sin(la) * std::sin(sources[i][0]),
                                 -1.0, 1.0));
        EXPECT_LT(ang * R, 25) << i;
        EXPECT_GT(h.nResult[2], 0); // the spread of the region
        EXPECT_EQ(zk::loc::LocAmp(h), 65);
    }
}

// A cylinder of 2 m diameter with a 4 m shell and heads 0.5 m deep, laid out horizontally: head 1
// is the disc of radius h1 = 1118 around (1118, 0), the shell starts at 2 h1.
CGroup CylinderRecord(std::vector<CLocalPoint> pts, std::vector<CTriad> triads)
{
    CGroup r = Record(LOC_TYPE_CYLINDER, std::move(pts), std::move(triads));
    r.m_nWidth = 2000;
    r.m_nLength = 4000;
    r.m_nHead1Depth = r.m_nHead2Depth = 500;
    r.m_bHead1 = r.m_bHead2 = 1;
    return r;
}

// Shell antennas: sources on the shell located back within 3 mm; a head antenna (its apex sensor
// and two sensors of the head-1 side) solves in the head-1 frame: a source on the head disc is
// located there, one on the shell around the head is taken back onto the shell, and is kept only
// when results outside the antenna zones are.
TEST(CylinderLocation, ShellAndHeadFrame)
{
    {
        const std::vector<CLocalPoint> pts = {
            {0, 0, 3236, -800, 0}, {1, 0, 3236, 800, 0}, {2, 0, 5236, -800, 0}, {3, 0, 5236, 800, 0}};
        CTestEnv env;
        auto g =
            Build<CLGroupVol>(env, CylinderRecord(pts, {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}}), 0);
        EXPECT_EQ(g->HeadLength1(), 1118);
        EXPECT_EQ(g->HeadLength2(), 1118);
        env.SetBlock(Join(
            {HitsAt(PlaneDistances(pts, 4000, 100), 0), HitsAt(PlaneDistances(pts, 3500, -500), 10000)}));
        g->ProcessNewData(0, 1, 0);
        ASSERT_EQ(g->LocatedCount(), 2u);
        EXPECT_NEAR(g->LocatedPoints()[0].nX, 4000, 3);
        EXPECT_NEAR(g->LocatedPoints()[0].nY, 100, 3);
        EXPECT_NEAR(g->LocatedPoints()[1].nX, 3500, 3);
        EXPECT_NEAR(g->LocatedPoints()[1].nY, -500, 3);
        // The shell's ends and circumference.
        const struct {
            ZPOINT p;
            int on;
        } shell[] = {{{2236, 0}, 1},     {{6236, 0}, 1},     {{2235, 0}, 0},    {{6237, 0}, 0},
                     {{3000, -6283}, 1}, {{3000, -6284}, 0}, {{3000, 3142}, 1}, {{3000, 3143}, 0}};
        for (const auto& c : shell)
            EXPECT_EQ(g->IsOnShell(c.p), c.on) << c.p.x << " " << c.p.y;
    }
    const std::vector<CLocalPoint> pts = {{0, CLGroupVol::PART_APEX1, 1118, 0, 0},
                                          {1, CLGroupVol::PART_HEAD1, 2536, -1000, 0},
                                          {2, CLGroupVol::PART_HEAD1, 2536, 1000, 0}};
    // The frame points: the apex stays, the shell sensors turn about the head's centre.
    const double a = std::hypot(1000.0, 500.0);
    auto frame = [&](double x, double y) {
        const double r = x - a, th = y / 1000;
        return std::array<double, 2>{r * std::cos(th) + a, r * std::sin(th)};
    };
    const std::array<double, 2> f[3] = {{1118, 0}, frame(2536, -1000), frame(2536, 1000)};
    auto hitsFrom = [&](std::array<double, 2> src, int64_t t0) {
        std::vector<double> d;
        for (const auto& p : f)
            d.push_back(std::hypot(p[0] - src[0], p[1] - src[1]));
        return HitsAt(d, t0);
    };
    for (int keepOutside : {0, 1}) {
        CGroup r = CylinderRecord(pts, {{{0, 1, 2}, {0, 1, 2}}});
        r.m_nSchemeOpt2 = keepOutside;
        CTestEnv env;
        auto g = Build<CLGroupVol>(env, r, 0);
        // On the head disc; then 200 mm past the seam at 300 mm around, seen in the frame.
        env.SetBlock(Join({hitsFrom({1300, 200}, 0), hitsFrom(frame(2436, 300), 10000)}));
        g->ProcessNewData(0, 1, 0);
        ASSERT_EQ(g->LocatedCount(), keepOutside ? 2u : 1u);
        EXPECT_NEAR(g->LocatedPoints()[0].nX, 1300, 3);
        EXPECT_NEAR(g->LocatedPoints()[0].nY, 200, 3);
        if (keepOutside) {
            EXPECT_NEAR(g->LocatedPoints()[1].nX, 2436, 3);
            EXPECT_NEAR(g->LocatedPoints()[1].nY, 300, 3);
        }
    }
}

// The arbitrary antenna on the same vessel: twelve sensors in three rings, sources on the shell
// located by the surface model within 20 mm (cells of 20 mm).
TEST(CylinderLocation, SurfaceModelThroughTheGroup)
{
    const CGroup r = SurfaceModelVessel();
    CCaptureEnv env;
    env.channels = 12;
    auto g = Build<CLGroupVol>(env, r, 0);
    ASSERT_TRUE(g->HasModel());
    const std::array<double, 2> sources[] = {{1200, 300}, {2700, -2500}};
    std::vector<TAG_EV_DATA_OUT> all;
    for (size_t i = 0; i < 2; ++i) {
        auto h = ShellSourceHits(r, sources[i][0], sources[i][1], int64_t(i) * 10000);
        all.insert(all.end(), h.begin(), h.end());
    }
    env.SetBlock(all);
    g->ProcessNewData(0, 1, 0);
    ASSERT_EQ(g->ModelLocatedCount(), 2u);
    ASSERT_EQ(env.alarmed.size(), 24u);
    for (size_t i = 0; i < 2; ++i) {
        const TAG_EV_DATA_OUT& h = env.alarmed[i * 12];
        EXPECT_NEAR(h.nResult[0], sources[i][0], 20) << i;
        EXPECT_NEAR(h.nResult[1], sources[i][1], 20) << i;
    }
}

// A box of 2 x 1.5 x 1 m with sensors at its corners, 5000 m/s: sources inside located back
// within 5 mm (whole-microsecond times); an event of four hits is not located; a second hit of a
// sensor inside the window is not used.
// The event window is the cut-off zone crossed at the wave speed: a file's slow wave over a long
// zone gives a window beyond the int range, which is every time difference, not a wrapped one.
TEST(VolumeLocation, AnEventWindowBeyondTheIntRangeIsTheWholeRange)
{
    CGroup r;
    r.m_nType = LOC_TYPE_VOLUME;
    r.m_strName = QStringLiteral("Box");
    r.m_nLength = r.m_nWidth = r.m_nHeight = 1000;
    r.m_nCutoffZone = CGroup::kMaxExtent;
    r.m_nChannels = 4;
    for (int k = 0; k < 4; ++k)
        r.m_aPoints3D.push_back({k, 0, 100 * k, 0, 0, 0});
    CCaptureEnv env;
    for (const auto& [velocity, window] : {std::pair{1, INT32_MAX}, std::pair{5000, 13421772}}) {
        r.m_nVelocity = velocity;
        auto g = Build<CLGroup3DCalc>(env, r);
        EXPECT_EQ(g->GetAntennaWindow(), window) << velocity;
    }
}

TEST(VolumeLocation, SourcesInsideTheBox)
{
    const CGroup r = BoxRecord();
    const std::array<double, 3> sources[] = {{1000, 750, 500}, {300, 1200, 100}, {1800, 200, 900}};
    const auto dists = [&r](const std::array<double, 3>& source) { return SpaceDistances(r, source); };
    CCaptureEnv env;
    auto g = Build<CLGroup3DCalc>(env, r);
    std::vector<TAG_EV_DATA_OUT> all;
    for (size_t i = 0; i < 3; ++i) {
        auto h = HitsAt(dists(sources[i]), int64_t(i) * 10000, 70, 5.0);
        all.insert(all.end(), h.begin(), h.end());
    }
    // A repeated hit of sensor 0 within the first event's window, and a fourth event seen by four
    // sensors only.
    all.push_back(Hit(0, all[0].Time.nMicroSec - int32_t(kSec % 1000000) + 40));
    auto four = HitsAt(dists({1000, 700, 400}), 40000, 70, 5.0);
    four.resize(4);
    all.insert(all.end(), four.begin(), four.end());
    env.channels = 8;
    env.SetBlock(all);
    g->ProcessNewData(0, 1, 0);
    ASSERT_EQ(g->LocatedEvents(), 3u);
    ASSERT_EQ(env.alarmed.size(), 24u);
    for (size_t i = 0; i < 3; ++i) {
        const TAG_EV_DATA_OUT& h = env.alarmed[i * 8];
        EXPECT_NEAR(h.nResult[0], sources[i][0], 5) << i;
        EXPECT_NEAR(h.nResult[1], sources[i][1], 5) << i;
        EXPECT_NEAR(h.nResult[2], sources[i][2], 5) << i;
    }
}

// The GB/T accumulation of a located volumetric event: the intensity is the largest location
// amplitude at the located point (A + 1.5 dB/m x r: 72 dB for 70 dB hits 1.35 m away), or the
// largest energy; the period is the one the latest second of the event's first hits (as many as
// the sensor image, 3) falls into, a hold counting from its first second.
TEST(VolumeLocation, GbtAccumulationOfLocatedEvents)
{
    const CGroup r = BoxRecord();
    ASSERT_EQ(r.m_nSensorSize, 3);
    const auto dists = [&r](const std::array<double, 3>& source) { return SpaceDistances(r, source); };
    const std::array<double, 3> centre{1000, 750, 500}, corner{300, 1200, 100};
    const struct {
        const char* name;
        int32_t qSource;
        int32_t cycle2;
        std::array<double, 3> source;
        int64_t second; // the event's second from the start
        bool straddle;  // the first three hits in the second before, the others in this one
        int32_t n[4];   // the period counters after it
        double q;       // the intensity
    } cases[] = {
        {"first loading", 1, 0, centre, 100, false, {1, 0, 0, 0}, 72},
        {"first minute of the first hold", 1, 0, centre, 331, false, {0, 1, 0, 0}, 72},
        {"energy", 0, 0, centre, 331, false, {0, 1, 0, 0}, 47},
        {"second loading", 1, 1, centre, 2500, false, {0, 0, 1, 0}, 72},
        {"second hold", 1, 1, centre, 2800, false, {0, 0, 0, 1}, 72},
        {"second cycle off", 1, 0, centre, 2800, false, {0, 0, 0, 0}, 72},
        {"first hits before the hold", 1, 0, corner, 301, true, {1, 0, 0, 0}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCaptureEnv env;
        env.gbtOn = true;
        env.gbt.nShow = 1;
        env.gbt.nQSource = c.qSource;
        env.gbt.nCycle2 = c.cycle2;
        auto g = Build<CLGroup3DCalc>(env, r);
        const std::vector<double> d = dists(c.source);
        int64_t t0 = c.second * 1000000 + 1000;
        if (c.straddle) {
            // The emission put so that the third-nearest sensor hears it before the second's
            // start and the fourth-nearest after it.
            std::vector<double> sorted = d;
            std::sort(sorted.begin(), sorted.end());
            t0 = c.second * 1000000 - std::llround((sorted[2] + sorted[3]) / 2 / 5.0);
        }
        std::vector<TAG_EV_DATA_OUT> hits = HitsAt(d, t0, 70, 5.0);
        for (TAG_EV_DATA_OUT& h : hits)
            h.wEnergy[0] = uint16_t(40 + h.wChannel);
        env.channels = 8;
        env.SetBlock(hits);
        g->ProcessNewData(0, 1, 0);
        ASSERT_EQ(g->LocatedEvents(), 1u);
        ASSERT_EQ(g->GetGbtCount(), 1);
        EXPECT_EQ(std::vector<int32_t>(g->GetGbtPeriods(), g->GetGbtPeriods() + 4),
                  std::vector<int32_t>(c.n, c.n + 4));
        if (c.q >= 0)
            EXPECT_EQ(g->GetGbtIntensities()[0], c.q);
    }
}

// Four sensors, bursts of three hits: counted into the first sensor's table at the cell of the
// second and third, numbered from 1, marked 0 / 1 in their hits; rising amplitudes refuse a burst
// (equal ones do not); a second hit of a sensor in a burst is skipped; the parametric gate judges
// the block being formed.
TEST(ZonalLocation, BurstsCountedIntoTheirCells)
{
    CGroup r;
    r.m_nType = LOC_TYPE_ZONAL;
    r.m_strName = QStringLiteral("Zones");
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 600; // window 200 us
    r.m_nSensorSize = 3;   // hits per burst
    r.m_bAmpCriterion = 1;
    for (int i = 0; i < 4; ++i)
        r.m_aPoints3D.push_back({i, 0, 0, 0, 0, 0});
    r.m_nChannels = 4;
    CCaptureEnv env;
    auto g = Build<CLGroupZon>(env, r);
    env.SetBlock({Hit(2, 0, 70), Hit(0, 50, 65), Hit(1, 120, 60),                               // counted
                  Hit(1, 10000, 55), Hit(2, 10040, 60), Hit(3, 10080, 50),                      // rises
                  Hit(3, 20000, 70), Hit(3, 20050, 69), Hit(0, 20100, 60), Hit(2, 20150, 60)}); // counted
    g->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g->Count(2, 0, 1), 1u);
    EXPECT_EQ(g->Count(1, 2, 3), 0u);
    EXPECT_EQ(g->Count(3, 0, 2), 1u);
    EXPECT_EQ(g->NextBurstNumber(), 3u);

    // The gate: closed on the block being formed, open on block 0.
    CGroup gated = r;
    gated.m_bParamGate = 1;
    gated.m_nGateInput = 0;
    gated.m_nGateChannel = 0;
    gated.m_nGateFrom = 10;
    gated.m_nGateTo = 20;
    CCaptureEnv env2;
    env2.paramRows[0] = {15};
    env2.paramRows[7] = {50};
    auto g2 = Build<CLGroupZon>(env2, gated);
    env2.SetBlock({Hit(2, 0, 70), Hit(0, 50, 65), Hit(1, 120, 60)});
    g2->ProcessNewData(7, 1, 0);
    EXPECT_EQ(g2->Count(2, 0, 1), 0u);
    env2.SetBlock({Hit(2, 0, 70), Hit(0, 50, 65), Hit(1, 120, 60)});
    g2->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g2->Count(2, 0, 1), 1u);
}

// The hits a burst needs, A: a burst counts with hits on A sensors within the window. A burst's cell
// in its first sensor's table is chosen by its second sensor, so a burst of one hit has none (taken
// as a burst, a lone hit was counted into the cell of an earlier burst's second sensor): a set-up
// asking for fewer than two hits (only a file can) works as one asking for two. Lone hits are not
// counted; two-hit bursts are, on the zone table's diagonal, which then shows their counts; their
// two amplitudes must not rise; every counted burst reaches the GB/T accumulation.
TEST(ZonalLocation, TheHitsABurstNeeds)
{
    const struct {
        int32_t need;         // A of the set-up
        uint32_t counted;     // bursts counted
        uint32_t pair;        // count of the two-hit burst 0, 1
        uint32_t triple;      // count of the three-hit burst 3, 0, 1
        const char* diagonal; // the zone table's cell of the two-hit burst
    } cases[] = {
        {0, 2, 1, 1, "1"},         {1, 2, 1, 1, "1"},         {2, 2, 1, 1, "1"},
        {3, 1, 0, 1, "|||||||||"}, {4, 0, 0, 0, "|||||||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.need);
        CGroup r;
        r.m_nType = LOC_TYPE_ZONAL;
        r.m_strName = QStringLiteral("Zones");
        r.m_nVelocity = 3000;
        r.m_nCutoffZone = 600; // window 200 us
        r.m_nSensorSize = c.need;
        r.m_bAmpCriterion = 1;
        for (int i = 0; i < 4; ++i)
            r.m_aPoints3D.push_back({i, 0, 0, 0, 0, 0});
        r.m_nChannels = 4;
        CWindowsEnv env;
        env.gbtOn = true;
        env.gbt.nShow = 1;
        CLGroupZon g(env, r.m_strName, 1);
        g.TakeSettings(r);
        const std::unique_ptr<CLocGroupViews, std::function<void(CLocGroupViews*)>> views(
            env.CreateGroupViews(g), [&env](CLocGroupViews* v) { env.DestroyGroupViews(v); });
        g.SetViews(views.get());
        g.CalculateAll();
        g.Restart(1, 1);
        env.SetBlock({Hit(0, 0, 70), Hit(1, 50, 65),                           // two hits
                      Hit(2, 10000, 60),                                       // alone
                      Hit(3, 20000, 70), Hit(0, 20050, 65), Hit(1, 20100, 60), // three hits
                      Hit(2, 25000, 50), Hit(3, 25050, 60),                    // two hits, rising
                      Hit(1, 30000, 60)});                                     // alone, at the end
        g.ProcessNewData(0, 1, 0);
        EXPECT_EQ(g.NextBurstNumber(), c.counted + 1);
        EXPECT_EQ(g.GetGbtCount(), int(c.counted));
        EXPECT_EQ(g.Count(0, 1, 1), c.pair);
        EXPECT_EQ(g.Count(3, 0, 1), c.triple);
        EXPECT_EQ(g.Count(2, 3, 3), 0u);
        for (uint32_t a = 0; a < 4; ++a)
            for (uint32_t b = 0; b < 4; ++b)
                if (!(a == 0 && b == 1) && !(a == 3 && b == 0)) {
                    EXPECT_EQ(g.Count(a, b, b), 0u) << a << " " << b;
                    EXPECT_EQ(g.Count(a, b, (b + 1) % 4), 0u) << a << " " << b;
                }
        const CTableWnd* table = env.groups.empty() ? nullptr : env.groups[0]->TableWnd();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Counts().CellText(0, 1, 1).toStdString(), c.diagonal);
        EXPECT_EQ(table->Counts().Total(0), c.pair);
        EXPECT_EQ(table->Counts().Total(3), c.triple);
        EXPECT_EQ(table->Counts().Total(1) + table->Counts().Total(2), 0u);
    }
}

// The manager builds a group of every vessel and volume type from its set-up record.
TEST(VesselGroups, BuiltByTheManager)
{
    CTestEnv env;
    const struct {
        int type;
        int antenna;
    } kinds[] = {{LOC_TYPE_CYLINDER, ANTENNA_TRIADS}, {LOC_TYPE_SPHERE, ANTENNA_TRIADS},
                 {LOC_TYPE_BOTTOM, ANTENNA_TRIADS},   {LOC_TYPE_VOLUME, ANTENNA_ARBITRARY},
                 {LOC_TYPE_ZONAL, ANTENNA_ARBITRARY}, {LOC_TYPE_CONE, ANTENNA_TRIADS}};
    for (const auto& k : kinds) {
        CLocalMan man(env);
        CGroup r;
        r.m_nType = k.type;
        r.m_nAntenna = k.antenna;
        r.m_strName = QStringLiteral("G");
        r.m_nLength = 1000;
        r.m_nWidth = 1000;
        r.m_nHeight = 2000;
        r.m_nChannels = 3;
        r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 100, 0, 0}, {2, 0, 0, 100, 0}};
        r.m_aPoints3D = {{0, 0, 0, 0, 0, 0}, {1, 0, 100, 0, 0, 0}, {2, 0, 0, 100, 0, 0}};
        man.CreateNewGroup(r, 0);
        ASSERT_EQ(man.GetGroupCount(), 1u) << k.type;
        EXPECT_EQ(man.GetGroupType(0), k.type);
        EXPECT_TRUE(env.unavailable.isEmpty()) << k.type;
    }
}

} // namespace
