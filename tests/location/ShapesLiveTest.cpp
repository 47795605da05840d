// Location end to end on the simulated devices for the other test objects: a vessel with elliptic
// heads, a sphere, a cone, a solid block and a zoned vessel (the scenarios vessel.ini, sphere.ini,
// cone.ini, volume.ini and zoned.ini of driver/scenarios). The simulation places the sensors and
// the sources (read back from the driver) and lets the waves run along the surface (straight
// through the block); the kernel runs a measurement, a location opened from its settings file
// locates the events live, and every located event must lie within its source's tolerance of the
// true place, measured as the wave's path between them. The data file the kernel wrote, read back
// by the kernel's loader into the same location, gives the same events. Zonal bursts must be
// counted into the cell of the sensors that heard them first, second and third.
//
// Tolerance, derived as for the plate. The board stamps every hit with whole microseconds (up to
// 1 us late), and a hit is taken when the burst crosses the threshold, after the wave arrives by
// at most (rise time + dispersion x path) x threshold / peak, with the peak 3 dB (three of the
// scenario's standard deviations) below its mean. Each arrival time is therefore off by between
// -1 us and that delay. The tolerance of a source is the largest distance (along the wave's path)
// between the true place and the place the group itself locates from the exact arrival times (the
// simulation's own path lengths over the wave speed) moved by those bounds, plus 1 mm for the
// rounding of the coordinates. The times moved are those of the first sensors to hear the source:
// five for triads and all eight for the block, each at -1 us, unmoved and at its delay, in every
// combination; four for the grid searches of the sphere and the vessel model, at the two ends only
// (each of their events searches the whole surface). The group runs on a block of hand-made hits,
// one event per combination, at a hundredth of the wave speed, so that its whole-microsecond times
// hold the arrival times to a hundredth of a microsecond. What the group's own picture of the
// surface makes of the exact times (the shell cut open, the heads' grid of cells) is part of the
// tolerance.
//
// The sources emit at fixed intervals (200 or 500 ms) so that no two bursts meet at a sensor.
#include "LocTestEnv.h"
#include "tests/common/SimBoardFixture.h"

#include "../kernel/AcqRoadFixture.h"
#include "location/KernelLocEnv.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "location/schemes/CylinderScheme.h"
#include "location/schemes/VesselChannelSets.h"

#include "kernel/KernelTypes.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

using simtest::AdvanceAndDrain;
using simtest::Serve;

namespace
{

constexpr UINT kKernelMsg = WM_USER + 1;
// What every scenario of this file gives its sources and channels.
constexpr double kRiseUs = 2.0;            // rise time of the bursts at the sources
constexpr double kSpreadMarginDb = 3.0;    // three standard deviations of the amplitude
constexpr double kDispersionUsPerM = 15.0; // the simulation's rise-time growth with distance
constexpr double kThresholdDb = 46.06;     // the channels' default threshold
constexpr double kSlow = 100.0;            // the probe's wave speed is this much lower
constexpr int64_t kProbeSpacing = 2000000; // between the probe's events, its microseconds

using P3 = std::array<double, 3>;

// The scenario as the driver holds it.
struct SScene {
    double speed = 3.0;       // mm/us
    double attenuation = 8.0; // dB/m
    std::vector<ZKD_SIM_SENSOR> sensors;
    std::vector<ZKD_SIM_SOURCE> sources;
    double lastStopS = 0;
};

SScene ReadScene(double speedMmPerUs, double attenuation, double lastStopS)
{
    SScene s;
    s.speed = speedMmPerUs;
    s.attenuation = attenuation;
    s.lastStopS = lastStopS;
    uint32_t n = 0;
    ZKD_Sim_GetSensorCount(&n);
    for (uint32_t i = 0; i < n; ++i) {
        ZKD_SIM_SENSOR x{};
        ZKD_Sim_GetSensor(i, &x);
        s.sensors.push_back(x);
    }
    ZKD_Sim_GetSourceCount(&n);
    for (uint32_t i = 0; i < n; ++i) {
        ZKD_SIM_SOURCE x{};
        ZKD_Sim_GetSource(i, &x);
        s.sources.push_back(x);
    }
    return s;
}

P3 At(const ZKD_SIM_SENSOR& s)
{
    return {s.x, s.y, s.z};
}
P3 At(const ZKD_SIM_SOURCE& s)
{
    return {s.x, s.y, s.z};
}

// The wave's path between two points of the object, mm.
double PathMm(const P3& a, const P3& b)
{
    double m = -1;
    EXPECT_EQ(ZKD_Sim_GetDistance(a.data(), b.data(), &m), 0);
    return m * 1000;
}

double CrossingDelayBound(const SScene& s, double amplitude, double pathMm)
{
    const double m = pathMm / 1000;
    const double peakOverThreshold =
        std::pow(10.0, (amplitude - kSpreadMarginDb - s.attenuation * m - kThresholdDb) / 20);
    return (kRiseUs + kDispersionUsPerM * m) / peakOverThreshold;
}

// A located event as a group showed it: a point of its map (or of the block), or a zonal burst.
struct SEvent {
    int group = 0;
    int32_t x = 0, y = 0, z = 0;
    std::vector<int32_t> members;
    bool operator==(const SEvent& o) const
    {
        return group == o.group && x == o.x && y == o.y && z == o.z && members == o.members;
    }
};

void PrintTo(const SEvent& e, std::ostream* os)
{
    *os << "group " << e.group << " (" << e.x << ", " << e.y << ", " << e.z << ")";
}

class CEventViews : public CLocGroupViews
{
public:
    CEventViews(int group, std::vector<SEvent>* out) : m_nGroup(group), m_pOut(out) {}
    void AddLocatedEvent(int role, int32_t x, int32_t y, int, const SLocEventDetails*) override
    {
        if (role == MAP)
            m_pOut->push_back({m_nGroup, x, y, 0, {}});
    }
    void AddModelPoint3D(int32_t x, int32_t y, int32_t z) override
    {
        m_pOut->push_back({m_nGroup, x, y, z, {}});
    }
    void AddBurst(const int32_t* sensors, uint32_t size) override
    {
        m_pOut->push_back({m_nGroup, 0, 0, 0, std::vector<int32_t>(sensors, sensors + size)});
    }

private:
    int m_nGroup;
    std::vector<SEvent>* m_pOut;
};

class CLiveEnv : public CKernelLocEnv
{
public:
    using CKernelLocEnv::CKernelLocEnv;
    CLocGroupViews* CreateGroupViews(CLGroup& g) override
    {
        views.push_back(std::make_unique<CEventViews>(g.GetNumber() - 1, &events));
        return views.back().get();
    }
    std::vector<SEvent> events;
    std::vector<std::unique_ptr<CEventViews>> views;
};

// The kernel's notifications 4, 5, 8 and 15 handed to the location manager, as the main frame does.
class CNotifyTarget : public CMsgTarget
{
public:
    CNotifyTarget(CLocalMan& man, CKernel& kernel) : m_Man(man), m_Kernel(kernel) {}
    LRESULT WindowProc(UINT message, WPARAM code, LPARAM arg) override
    {
        if (message != kKernelMsg)
            return 0;
        switch (code) {
        case 5:
            m_Man.RestartGroups();
            m_Man.SetGroupsDataHeader(nullptr);
            break;
        case 4:
            m_Man.ProcessNewData(-1, UINT(arg), 0);
            break;
        case 8:
            m_Man.ProcessNewData(-1, UINT(arg), 1);
            ++finals;
            break;
        case 15:
            m_Man.UpdateChannelCount(m_Kernel.H_GetMaxChannel());
            break;
        default:
            break;
        }
        return 1;
    }
    int finals = 0;

private:
    CLocalMan& m_Man;
    CKernel& m_Kernel;
};

// ---- the groups and their tolerances ---------------------------------------------------------------

struct SGroupCase {
    CGroup record;
    // A shown event's place in the object's coordinates.
    std::function<P3(const SEvent&)> place;
    std::vector<size_t> sources;  // the sources the group must locate
    int perturbed = 4;            // the first sensors to hear a source whose times are moved
    bool endsOnly = false;        // the times only at the ends of their bounds
    bool fastestInCutoff = false; // the cut-off zone holds the fastest wave speed (m/s)
};

// The channels of a group's sensors, in its point order.
std::vector<int32_t> Channels(const CGroup& r)
{
    std::vector<int32_t> c;
    for (const CLocalPoint& p : r.m_aPoints)
        c.push_back(p.nChannel);
    if (c.empty())
        for (const CLocalPoint3D& p : r.m_aPoints3D)
            c.push_back(p.nChannel);
    return c;
}

class CProbeEnv : public loctest::CTestEnv
{
public:
    int AlarmProcessing(TAG_EV_DATA_OUT* h) override
    {
        alarmed.push_back(*h);
        return 0;
    }
    std::vector<TAG_EV_DATA_OUT> alarmed;
};

// The largest error of the group over the source's arrival times moved within their bounds (see
// the top of the file); -1 when the exact times are not located.
double Tolerance(const SScene& scene, const SGroupCase& gc, size_t source,
                 std::vector<double>* errors = nullptr)
{
    const ZKD_SIM_SOURCE& src = scene.sources[source];
    const std::vector<int32_t> channels = Channels(gc.record);
    struct SArrival {
        int32_t channel;
        double us, bound, path;
    };
    std::vector<SArrival> arrivals;
    for (int32_t c : channels) {
        const double path = PathMm(At(src), At(scene.sensors[size_t(c)]));
        arrivals.push_back({c, path / scene.speed, CrossingDelayBound(scene, src.amplitudeDb, path), path});
    }
    std::vector<size_t> order(arrivals.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return arrivals[a].us < arrivals[b].us; });
    const size_t k = std::min(order.size(), size_t(gc.perturbed));
    const int values = gc.endsOnly ? 2 : 3;
    size_t combos = 1;
    for (size_t i = 0; i < k; ++i)
        combos *= size_t(values);

    // The probe: the same group at a hundredth of the speed, one event per combination, the exact
    // times last.
    CGroup slow = gc.record;
    slow.m_nVelocity = int32_t(std::lround(slow.m_nVelocity / kSlow));
    if (gc.fastestInCutoff)
        slow.m_nCutoffZone = int32_t(std::lround(slow.m_nCutoffZone / kSlow));
    EXPECT_EQ(slow.m_nVelocity * kSlow, gc.record.m_nVelocity);
    CProbeEnv env;
    env.channels = uint32_t(scene.sensors.size());
    env.state = SYS_STOPPED;
    CLocalMan man(env);
    man.CreateNewGroup(slow, 0);
    EXPECT_EQ(man.GetGroupCount(), 1u);
    man.RestartGroups();
    std::vector<TAG_EV_DATA_OUT> hits;
    for (size_t combo = 0; combo <= combos; ++combo) {
        size_t code = combo;
        std::vector<double> shift(arrivals.size(), 0.0);
        if (combo < combos)
            for (size_t i = 0; i < k; ++i, code /= size_t(values)) {
                const size_t v = code % size_t(values);
                const SArrival& a = arrivals[order[i]];
                shift[order[i]] = v == 0 ? -1.0 : (v == size_t(values) - 1 ? a.bound : 0.0);
            }
        for (size_t i = 0; i < arrivals.size(); ++i) {
            const int64_t t =
                int64_t(combo) * kProbeSpacing + std::llround((arrivals[i].us + shift[i]) * kSlow);
            const double db = src.amplitudeDb - scene.attenuation * arrivals[i].path / 1000;
            hits.push_back(loctest::Hit(uint16_t(arrivals[i].channel), t, uint16_t(std::lround(db))));
        }
    }
    env.SetBlock(hits);
    man.ProcessNewData(-1, 0, 1);
    std::map<size_t, SEvent> located;
    const int64_t origin = int64_t(loctest::kSec) * 1000000;
    for (const TAG_EV_DATA_OUT& h : env.alarmed) {
        const int64_t t = int64_t(h.Time.nSec) * 1000000 + h.Time.nMicroSec - origin;
        const size_t combo = size_t(t / kProbeSpacing);
        if (!located.count(combo))
            located[combo] = {
                0, h.nResult[0], h.nResult[1], h.nResult[2] == HIT_NO_VALUE ? 0 : h.nResult[2], {}};
    }
    if (!located.count(combos))
        return -1;
    double worst = 0;
    for (const auto& [combo, e] : located) {
        const double err = PathMm(At(src), gc.place(e));
        worst = std::max(worst, err);
        if (errors)
            errors->push_back(err);
    }
    return worst + 1.0;
}

// ---- the measurement --------------------------------------------------------------------------------

class ShapesLive : public simtest::CSimBoardTest
{
protected:
    static uint64_t SimTime()
    {
        uint64_t us = 0;
        ZKD_Sim_GetTime(&us);
        return us;
    }
    static std::vector<SEvent> ByGroup(std::vector<SEvent> v)
    {
        std::stable_sort(v.begin(), v.end(),
                         [](const SEvent& a, const SEvent& b) { return a.group < b.group; });
        return v;
    }

    // Runs a measurement on the scenario with a location of the groups; the events located live,
    // and those located when the stored data file was read back.
    void Measure(const char* scenario, const std::vector<SGroupCase>& cases, double lastStopS,
                 std::vector<SEvent>* live, std::vector<SEvent>* stored,
                 std::vector<TAG_EV_DATA_OUT>* hits = nullptr)
    {
        ASSERT_EQ(ZKD_Sim_SetScenarioFile(
                      (QStringLiteral(ZK_SOURCE_DIR "/driver/scenarios/") + QString::fromLatin1(scenario))
                          .toLocal8Bit()
                          .constData()),
                  0);
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(0, CfgPath(), QString()), 1);
        CZelkorHard& hard = *kernel.GetHardPtr();
        CDataMan& dm = *kernel.GetDataManPtr();
        ASSERT_TRUE(Serve([&] {
            ZKD_Sim_Advance(10000);
            return hard.RunningThreads() == 0;
        }));
        uint32_t sensors = 0;
        ZKD_Sim_GetSensorCount(&sensors);
        const QString lfg = dir.filePath(QStringLiteral("shape.lfg"));
        {
            CLiveEnv env(kernel);
            CLocSetupData setup(1, 0, {QStringLiteral("1")}, &env);
            setup.m_nSystemChannels = sensors;
            for (const SGroupCase& c : cases)
                setup.m_pGroups.push_back(c.record);
            ASSERT_EQ(setup.SaveFile(lfg), 1);
        }
        CLiveEnv env(kernel);
        CLocalMan man(env);
        boxes.answers = {IDYES}; // no channels until the devices log in: open it anyway
        ASSERT_EQ(man.OpenLocation(lfg, 0), 1);
        ASSERT_EQ(man.GetGroupCount(), uint32_t(cases.size()));
        CNotifyTarget notify(man, kernel);
        kernel.SetNotifyWnd(&notify, kKernelMsg);

        ASSERT_EQ(kernel.NewMeas(0, 0), 1);
        ASSERT_TRUE(Serve([&] {
            ZKD_Sim_Advance(10000);
            return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
        }));
        ASSERT_EQ(hard.GetMaxChannel(), sensors);
        QFile data(dir.filePath(QStringLiteral("run.zkd")));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        kernel.D_SetDataFilePtr(&data);
        RunOnWorker([&] { kernel.H_StartSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
        // The sources' times count from the start.
        const uint64_t start = SimTime();
        while (SimTime() < start + uint64_t((lastStopS + 1) * 1000000))
            ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
        RunOnWorker([&] { kernel.H_StopSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);
        EXPECT_EQ(notify.finals, 1);
        *live = env.events;

        data.close();
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        env.events.clear();
        ASSERT_EQ(kernel.D_LoadLocalData(&data, 0), 1);
        data.close();
        *stored = env.events;
        kernel.SetNotifyWnd(nullptr, 0);
        if (hits) {
            std::vector<acqtest::SStreamRecord> stream;
            ASSERT_TRUE(acqtest::ParseStream(acqtest::ReadAll(data.fileName()), &stream));
            for (const acqtest::SStreamRecord& r : stream)
                if (r.kind == zk::records::REC_HIT)
                    hits->push_back(acqtest::As<TAG_EV_DATA_OUT>(r.payload));
        }
    }

    // Every located event of a coordinate group lies within the tolerance of the source nearest to
    // it; every source of the group is located at least three times. The worst error and the
    // tolerance of each source are recorded (and printed with LOC_DEBUG).
    void CheckLocated(const SScene& scene, const std::vector<SGroupCase>& cases,
                      const std::vector<SEvent>& live)
    {
        for (size_t g = 0; g < cases.size(); ++g) {
            const SGroupCase& gc = cases[g];
            std::map<size_t, double> tolerance;
            for (size_t s : gc.sources) {
                tolerance[s] = Tolerance(scene, gc, s);
                ASSERT_GT(tolerance[s], 0)
                    << "group " << g << " cannot locate source " << s << " from exact times";
                EXPECT_LT(tolerance[s], 60) << "group " << g << " source " << s;
            }
            std::map<size_t, int> count;
            std::map<size_t, double> worst;
            for (const SEvent& e : live) {
                if (e.group != int(g))
                    continue;
                const P3 p = gc.place(e);
                size_t best = 0;
                double bestErr = 1e18;
                for (size_t s : gc.sources) {
                    const double err = PathMm(At(scene.sources[s]), p);
                    if (err < bestErr) {
                        bestErr = err;
                        best = s;
                    }
                }
                EXPECT_LE(bestErr, tolerance[best]) << "group " << g << " event at " << e.x << ", " << e.y
                                                    << ", " << e.z << ": source " << best;
                ++count[best];
                worst[best] = std::max(worst[best], bestErr);
            }
            for (size_t s : gc.sources) {
                EXPECT_GE(count[s], 3) << "group " << g << " source " << s;
                if (getenv("LOC_DEBUG"))
                    printf("%s: source %zu: %d events, worst %.1f mm, tolerance %.1f mm\n",
                           qPrintable(gc.record.m_strName), s, count[s], worst[s], tolerance[s]);
                RecordProperty(QStringLiteral("error_%1_s%2").arg(gc.record.m_strName).arg(s).toStdString(),
                               QStringLiteral("%1 of %2 mm, %3 events")
                                   .arg(worst[s], 0, 'f', 1)
                                   .arg(tolerance[s], 0, 'f', 1)
                                   .arg(count[s])
                                   .toStdString());
            }
        }
    }

    BoxRecorder boxes;
};

// Free event forming in a window of the given path length.
void Forming(CGroup& r, int32_t windowMm)
{
    r.m_PackFilter.nDuration = windowMm;
    r.m_PackFilter.nDeadTime = 1;
    r.m_PackFilter.nMemberMode = 1;
}

} // namespace

// ---- the vessel ---------------------------------------------------------------------------------------

// Shell triads over the twelve shell sensors (the unrolled shell: X = twice the head's slant length
// + position along the shell, Y = arc around), and the vessel surface model over all fourteen
// sensors (X = meridian position from the seam of head 1, Y = arc).
TEST_F(ShapesLive, VesselWithEllipticHeads)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(ZK_SOURCE_DIR "/driver/scenarios/vessel.ini"), 0);
    const SScene scene = ReadScene(3.0, 8.0, 22);
    ASSERT_EQ(scene.sensors.size(), 14u);
    ASSERT_EQ(scene.sources.size(), 4u);

    CGroup shell;
    shell.m_nType = LOC_TYPE_CYLINDER;
    shell.m_strName = QStringLiteral("Shell");
    shell.m_nWidth = 2000;
    shell.m_nLength = 3000;
    shell.m_nHead1Depth = shell.m_nHead2Depth = 500;
    shell.m_bHead1 = shell.m_bHead2 = 1;
    shell.m_nVelocity = 3000;
    shell.m_nCutoffZone = 4500;
    shell.m_nAntenna = ANTENNA_TRIADS;
    const int32_t x0 = int32_t(std::lround(2 * std::hypot(1000.0, 500.0))); // the shell's start
    for (int c = 0; c < 12; ++c)
        shell.m_aPoints.push_back({c, 0, x0 + int32_t(std::lround(scene.sensors[size_t(c)].y * 1000)),
                                   int32_t(std::lround(scene.sensors[size_t(c)].x * 1000)), 0});
    shell.m_nChannels = 12;
    // Rings of four sensors (45, 135, -135, -45 degrees): the cells between neighbouring rings and
    // neighbouring azimuths, each split into two triads (the cell across the cut at 180 degrees
    // is left out).
    for (int ring = 0; ring < 2; ++ring)
        for (int a = 0; a < 4; ++a) {
            const int next = (a + 3) % 4; // the neighbour towards the lower azimuth
            if (a == 2)
                continue;
            const int32_t p0 = ring * 4 + a, p1 = ring * 4 + next, p2 = (ring + 1) * 4 + next,
                          p3 = (ring + 1) * 4 + a;
            shell.m_aTriads.push_back({{p0, p1, p2}, {p0, p1, p2}});
            shell.m_aTriads.push_back({{p0, p2, p3}, {p0, p2, p3}});
        }
    shell.m_nZones = int32_t(shell.m_aTriads.size());
    Forming(shell, 6000);

    CGroup model;
    model.m_nType = LOC_TYPE_CYLINDER;
    model.m_strName = QStringLiteral("Model");
    model.m_nWidth = 2000;
    model.m_nLength = 3000;
    model.m_nHead1Depth = model.m_nHead2Depth = 500;
    model.m_bHead1 = model.m_bHead2 = 1;
    model.m_nVelocity = 3000;
    model.m_nCutoffZone = 3100; // the fastest wave, m/s
    model.m_nAntenna = ANTENNA_ARBITRARY;
    model.m_nCellSize = 50;
    model.m_nMaxRegion = 10;
    model.m_nMinBurstHits = 3;
    model.m_nMaxUsedHits = 6;
    for (int c = 0; c < 14; ++c)
        model.m_aPoints3D.push_back({c, 0, int32_t(std::lround(scene.sensors[size_t(c)].y * 1000)),
                                     int32_t(std::lround(scene.sensors[size_t(c)].x * 1000)), 0, 0});
    model.m_nChannels = 14;
    Forming(model, 6000);

    const std::vector<SGroupCase> cases = {
        {shell,
         [x0](const SEvent& e) {
             return P3{e.y / 1000.0, (e.x - x0) / 1000.0, 0};
         },
         {0, 1},
         5,
         false,
         false},
        {model,
         [](const SEvent& e) {
             return P3{e.y / 1000.0, e.x / 1000.0, 0};
         },
         {0, 1, 2, 3},
         4,
         true,
         true},
    };
    std::vector<SEvent> live, stored;
    Measure("vessel.ini", cases, scene.lastStopS, &live, &stored);
    CheckLocated(scene, cases, live);
    EXPECT_EQ(ByGroup(stored), ByGroup(live));
}

// ---- the sphere ---------------------------------------------------------------------------------------

// The grid search of the arbitrary antenna over all ten sensors (X = longitude x radius from 0 to
// the circumference, Y = latitude x radius).
TEST_F(ShapesLive, Sphere)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(ZK_SOURCE_DIR "/driver/scenarios/sphere.ini"), 0);
    const SScene scene = ReadScene(3.0, 6.0, 22);
    ASSERT_EQ(scene.sensors.size(), 10u);
    constexpr double R = 2000, deg = 180 / M_PI;
    CGroup r;
    r.m_nType = LOC_TYPE_SPHERE;
    r.m_strName = QStringLiteral("Sphere");
    r.m_nWidth = 4000;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3100; // the fastest wave, m/s
    r.m_nAntenna = ANTENNA_ARBITRARY;
    r.m_nCellSize = 20;
    r.m_nMaxRegion = 10000;
    r.m_nMinBurstHits = 3;
    r.m_nMaxUsedHits = 6;
    for (int c = 0; c < 10; ++c) {
        const ZKD_SIM_SENSOR& s = scene.sensors[size_t(c)];
        r.m_aPoints3D.push_back(
            {c, 0, int32_t(std::lround(s.x / deg * R)), int32_t(std::lround(s.y / deg * R)), 0, 0});
    }
    r.m_nChannels = 10;
    Forming(r, 8000);
    const std::vector<SGroupCase> cases = {{r,
                                            [&](const SEvent& e) {
                                                return P3{e.x / R * deg, e.y / R * deg, 0};
                                            },
                                            {0, 1, 2, 3},
                                            4,
                                            true,
                                            true}};
    std::vector<SEvent> live, stored;
    Measure("sphere.ini", cases, scene.lastStopS, &live, &stored);
    CheckLocated(scene, cases, live);
    EXPECT_EQ(ByGroup(stored), ByGroup(live));
}

// ---- the cone -----------------------------------------------------------------------------------------

// Cone triads over the eight sensors, given in the unrolled sector (the narrow rim's arc at s1 =
// 1500 mm from the apex, the sector's angle a third of the azimuth); the group shows its events in
// cone coordinates (X = distance along the side from the narrow rim, Y = arc around at that place).
TEST_F(ShapesLive, Cone)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(ZK_SOURCE_DIR "/driver/scenarios/cone.ini"), 0);
    const SScene scene = ReadScene(3.0, 8.0, 19);
    ASSERT_EQ(scene.sensors.size(), 8u);
    constexpr double s1 = 1500, r1 = 500, slope = 500.0 / 1500, deg = 180 / M_PI;
    CGroup r;
    r.m_nType = LOC_TYPE_CONE;
    r.m_strName = QStringLiteral("Cone");
    r.m_nLength = 1500;
    r.m_nWidth = 1000;
    r.m_nHeight = 2000;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3000;
    r.m_nAntenna = ANTENNA_TRIADS;
    for (int c = 0; c < 8; ++c) {
        const ZKD_SIM_SENSOR& s = scene.sensors[size_t(c)];
        const double along = s.y * 1000, rho = s1 + along, phi = s.x / deg * slope;
        r.m_aPoints.push_back({c, 0, int32_t(std::lround(rho * std::cos(phi) - s1)),
                               int32_t(std::lround(rho * std::sin(phi))), 0});
    }
    r.m_nChannels = 8;
    for (int a = 0; a < 4; ++a) {
        const int next = (a + 3) % 4;
        if (a == 2)
            continue; // the cell across the cut at 180 degrees
        const int32_t p0 = a, p1 = next, p2 = 4 + next, p3 = 4 + a;
        r.m_aTriads.push_back({{p0, p1, p2}, {p0, p1, p2}});
        r.m_aTriads.push_back({{p0, p2, p3}, {p0, p2, p3}});
    }
    r.m_nZones = int32_t(r.m_aTriads.size());
    Forming(r, 4000);
    const auto place = [&](const SEvent& e) {
        const double along = e.x, radius = r1 + slope * along;
        return P3{e.y / radius * deg, along / 1000, 0};
    };
    const std::vector<SGroupCase> cases = {{r, place, {0, 1, 2}, 5, false, false}};
    std::vector<SEvent> live, stored;
    Measure("cone.ini", cases, scene.lastStopS, &live, &stored);
    CheckLocated(scene, cases, live);
    EXPECT_EQ(ByGroup(stored), ByGroup(live));
}

// ---- the block ----------------------------------------------------------------------------------------

TEST_F(ShapesLive, Volume)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(ZK_SOURCE_DIR "/driver/scenarios/volume.ini"), 0);
    const SScene scene = ReadScene(5.0, 8.0, 19);
    ASSERT_EQ(scene.sensors.size(), 8u);
    CGroup r;
    r.m_nType = LOC_TYPE_VOLUME;
    r.m_strName = QStringLiteral("Block");
    r.m_nLength = 2000;
    r.m_nWidth = 1500;
    r.m_nHeight = 1000;
    r.m_nVelocity = 5000;
    r.m_nCutoffZone = 4000;
    for (int c = 0; c < 8; ++c) {
        const ZKD_SIM_SENSOR& s = scene.sensors[size_t(c)];
        r.m_aPoints3D.push_back({c, 0, int32_t(std::lround(s.x * 1000)), int32_t(std::lround(s.y * 1000)),
                                 int32_t(std::lround(s.z * 1000)), 0});
    }
    r.m_nChannels = 8;
    Forming(r, 4000);
    const std::vector<SGroupCase> cases = {{r,
                                            [](const SEvent& e) {
                                                return P3{e.x / 1000.0, e.y / 1000.0, e.z / 1000.0};
                                            },
                                            {0, 1, 2},
                                            8,
                                            false,
                                            false}};
    std::vector<SEvent> live, stored;
    Measure("volume.ini", cases, scene.lastStopS, &live, &stored);
    CheckLocated(scene, cases, live);
    EXPECT_EQ(ByGroup(stored), ByGroup(live));
}

// ---- the zoned vessel ---------------------------------------------------------------------------------

// Bursts of three hits in a window of 700 us, amplitudes not rising. Every burst must begin with
// the three sensors that are, by the simulation's paths, nearest to one of the sources, in that
// order; and every emission the data file holds (its hits gathered by time, an emission's hits
// lying within 1.2 ms, emissions at least 5 ms apart) must have been counted once, in its source's
// cell.
TEST_F(ShapesLive, ZonedVessel)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(ZK_SOURCE_DIR "/driver/scenarios/zoned.ini"), 0);
    const SScene scene = ReadScene(3.0, 8.0, 22);
    ASSERT_EQ(scene.sensors.size(), 6u);
    // The order in which the sensors hear each source, with room to spare between them.
    std::vector<std::vector<int32_t>> order;
    for (const ZKD_SIM_SOURCE& src : scene.sources) {
        std::vector<std::pair<double, int32_t>> by;
        for (int32_t c = 0; c < 6; ++c)
            by.emplace_back(PathMm(At(src), At(scene.sensors[size_t(c)])), c);
        std::sort(by.begin(), by.end());
        for (size_t i = 0; i < 3; ++i)
            ASSERT_GE(by[i + 1].first - by[i].first, 90) << "the scenario leaves too little room";
        order.push_back({by[0].second, by[1].second, by[2].second});
    }
    CGroup r;
    r.m_nType = LOC_TYPE_ZONAL;
    r.m_strName = QStringLiteral("Zones");
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 2100; // window 700 us
    r.m_nSensorSize = 3;
    r.m_bAmpCriterion = 1;
    for (int c = 0; c < 6; ++c)
        r.m_aPoints3D.push_back({c, 0, 0, 0, 0, 0});
    r.m_nChannels = 6;
    const std::vector<SGroupCase> cases = {{r, {}, {}, 0, false, false}};
    std::vector<SEvent> live, stored;
    std::vector<TAG_EV_DATA_OUT> hits;
    Measure("zoned.ini", cases, scene.lastStopS, &live, &stored, &hits);
    EXPECT_EQ(stored, live);

    // The emissions of the data file.
    std::sort(hits.begin(), hits.end(), [](const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b) {
        return std::tie(a.Time.nSec, a.Time.nMicroSec) < std::tie(b.Time.nSec, b.Time.nMicroSec);
    });
    const auto us = [](const TAG_EV_DATA_OUT& h) {
        return int64_t(h.Time.nSec) * 1000000 + h.Time.nMicroSec;
    };
    std::map<std::vector<int32_t>, int> emissions;
    for (size_t i = 0; i < hits.size();) {
        size_t j = i + 1;
        while (j < hits.size() && us(hits[j]) - us(hits[i]) <= 1200)
            ++j;
        ASSERT_TRUE(j == hits.size() || us(hits[j]) - us(hits[i]) >= 5000) << "emissions too close";
        std::vector<int32_t> first;
        for (size_t k = i; k < j && first.size() < 3; ++k)
            first.push_back(hits[k].wChannel);
        ++emissions[first];
        i = j;
    }
    std::map<std::vector<int32_t>, int> bursts;
    for (const SEvent& e : live) {
        ASSERT_GE(e.members.size(), 3u);
        const std::vector<int32_t> first(e.members.begin(), e.members.begin() + 3);
        EXPECT_NE(std::find(order.begin(), order.end(), first), order.end())
            << "a burst heard by " << first[0] << ", " << first[1] << ", " << first[2];
        ++bursts[first];
    }
    EXPECT_EQ(bursts, emissions);
    for (const auto& o : order) {
        EXPECT_GE(bursts[o], 3) << o[0];
        if (getenv("LOC_DEBUG"))
            printf("zones: %d bursts heard by %d, %d, %d\n", bursts[o], o[0], o[1], o[2]);
    }
}

// ---- the vessel set up through the scheme dialog ------------------------------------------------------

namespace
{

// What driver/README.md tells the operator to type into the cylinder scheme dialog for vessel.ini,
// sensor by sensor: X along the shell from the seam of head 1 (the origin the dialog opens with),
// Y the arc around the shell (azimuth x radius), both in mm from that origin.
struct STyped {
    int32_t channel; // 1-based, as the program names them
    int32_t x, y;
};
constexpr STyped kVesselTyped[] = {
    {1, 400, 785},   {2, 400, 2356},   {3, 400, -2356},   {4, 400, -785},
    {5, 1500, 785},  {6, 1500, 2356},  {7, 1500, -2356},  {8, 1500, -785},
    {9, 2600, 785},  {10, 2600, 2356}, {11, 2600, -2356}, {12, 2600, -785},
};

// A vessel group as the operator makes it in the location set-up: type cylinder, length 3000 and
// diameter 2000; the channel selection either puts channels 1-12 on the shell alone (no head
// included) or channels 1-4 on head 1's rim with 13 as its centre, 9-12 on head 2's rim with 14,
// 5-8 on the shell, both heads 500 mm high; three belts, not at the edges, triangular zones. Then
// the scheme dialog's model: opened on the group (the automatic layout with its zones), every ring
// sensor typed in and applied (the head centres stay at the poles), the burst filtering of the
// additional options switched on with the first hit of each channel (its length as the dialog
// offers it, the object's largest distance), and OK, which asks for new zones for the moved
// sensors (yes).
CGroup VesselThroughTheScheme(bool heads)
{
    CGroup g;
    g.m_nType = LOC_TYPE_CYLINDER;
    g.m_strName = QString::fromLatin1(heads ? "Vessel" : "Shell");
    g.m_nLength = 3000;
    g.m_nWidth = 2000;
    g.m_nRowSensors = 3;
    g.m_nHeadOption = 0;
    g.m_nHead1Depth = g.m_nHead2Depth = 500;
    g.m_bHead1 = g.m_bHead2 = heads ? 1 : 0;
    g.m_nAntenna = ANTENNA_TRIADS;
    g.m_nVelocity = 3000;
    // The channel selection: the head lists (the pole sensor chosen as the centre), the shell's.
    const auto points = [](std::initializer_list<int32_t> channels) {
        std::vector<CLocalPoint> v;
        for (int32_t c : channels)
            v.push_back({c - 1, 0, 0, 0, 0});
        return v;
    };
    CVesselChannelSets selection;
    selection.m_nBelts = g.m_nRowSensors;
    selection.m_bEdges = g.m_nHeadOption;
    selection.m_bLeftIncluded = g.m_bHead1;
    selection.m_bRightIncluded = g.m_bHead2;
    selection.m_nAntenna = 0; // triangular
    if (heads) {
        selection.SetShell(points({5, 6, 7, 8}));
        selection.SetHead(CVesselChannelSets::LEFT, points({1, 2, 3, 4, 13}));
        selection.ChooseCentre(CVesselChannelSets::LEFT, 4);
        selection.SetHead(CVesselChannelSets::RIGHT, points({9, 10, 11, 12, 14}));
        selection.ChooseCentre(CVesselChannelSets::RIGHT, 4);
    } else {
        selection.SetShell(points({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    }
    EXPECT_TRUE(bool(selection.Check()));
    g.m_aPoints = selection.Merge();
    g.m_nChannels = int32_t(g.m_aPoints.size());
    EXPECT_EQ(g.m_nChannels, heads ? 14 : 12);

    CVesselScheme s;
    CCylinderScheme cyl;
    s.TakeGroup(g);
    cyl.m_Geo.Init(g.m_nWidth, g.m_nLength, uint32_t(g.m_nHead1Depth), g.m_bHead1 != 0,
                   uint32_t(g.m_nHead2Depth), g.m_bHead2 != 0, false);
    int32_t ox = 0, oy = 0;
    uint32_t cutoff = 0;
    EXPECT_TRUE(cyl.Open(s, g.m_nRowSensors, g.m_nHeadOption != 0, ox, oy, cutoff));
    for (const STyped& t : kVesselTyped) {
        // The sensor's entry in the dialog's channel list: its place in the point list.
        int32_t pos = 0;
        while (pos < g.m_nChannels && s.m_arrPoints[size_t(pos)].nChannel != t.channel - 1)
            ++pos;
        EXPECT_TRUE(cyl.MoveEntry(s, pos, ox + t.x, oy + t.y)) << t.channel;
    }
    EXPECT_TRUE(s.ZonesLeftBehind());
    cyl.CreateZones(s);
    EXPECT_FALSE(s.ZonesLeftBehind());
    s.GiveGroup(g);
    g.m_nCutoffZone = int32_t(cyl.GetRequiredCutoff(s));
    g.m_aSchemeOffset = {ox, oy};
    g.m_PackFilter.nDuration = uint32_t(cyl.m_Geo.GetMaxDistance());
    g.m_PackFilter.nMemberMode = 1;
    g.m_PackFilter.nDeadTime = 1;
    return g;
}

} // namespace

// The vessel of vessel.ini set up as an operator sets it up (the set-up, the channel selection and
// the cylinder scheme dialog's model, with the sensors typed in as driver/README.md gives them) and
// located live: the shell group over channels 1-12 locates the two shell sources, the group over
// all fourteen (the head rims with their centres) all four. A shown point is the map's: X along
// the shell from head 1's seam, Y the arc; a head's disc lies before 0 (head 1) or after the shell
// (head 2), its pole at the disc's centre, the seam on its rim, and a point's distance from the
// pole in the disc is its share of the meridian from the pole to the seam.
TEST_F(ShapesLive, VesselSetUpThroughTheSchemeDialog)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(ZK_SOURCE_DIR "/driver/scenarios/vessel.ini"), 0);
    const SScene scene = ReadScene(3.0, 8.0, 22);
    ASSERT_EQ(scene.sensors.size(), 14u);
    ASSERT_EQ(scene.sources.size(), 4u);
    // The typed values are the scenario's sensors.
    for (const STyped& t : kVesselTyped) {
        EXPECT_NEAR(scene.sensors[size_t(t.channel - 1)].y * 1000, t.x, 0.5) << t.channel;
        EXPECT_NEAR(scene.sensors[size_t(t.channel - 1)].x * 1000, t.y, 0.5) << t.channel;
    }

    constexpr double R = 1000, L = 3000;
    const double meridian = 1.211056 * R; // pole to seam of a 2:1 head
    const auto placeOn = [=](const CGroup& g) {
        const double a = g.m_bHead1 ? std::hypot(R, 500.0) : 0; // the disc's radius: the head's slant
        return [=](const SEvent& e) {
            const double X = e.x, Y = e.y;
            if (X >= 0 && X <= L)
                return P3{Y / 1000, X / 1000, 0};
            if (X < 0) {
                const double dx = X + a, rho = std::hypot(dx, Y);
                return P3{std::atan2(Y, dx) * R / 1000, -(1 - rho / a) * meridian / 1000, 0};
            }
            const double dx = X - L - a, rho = std::hypot(dx, Y);
            return P3{std::atan2(Y, -dx) * R / 1000, (L + (1 - rho / a) * meridian) / 1000, 0};
        };
    };
    const CGroup shell = VesselThroughTheScheme(false), vessel = VesselThroughTheScheme(true);
    const std::vector<SGroupCase> cases = {
        {shell, placeOn(shell), {0, 1}, 5, false, false},
        {vessel, placeOn(vessel), {0, 1, 2, 3}, 5, false, false},
    };
    std::vector<SEvent> live, stored;
    Measure("vessel.ini", cases, scene.lastStopS, &live, &stored);
    CheckLocated(scene, cases, live);
    EXPECT_EQ(ByGroup(stored), ByGroup(live));
}
