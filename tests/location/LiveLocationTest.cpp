// Location end to end on the simulated devices: the scenario driver/scenarios/plate-and-line.ini
// places AE sources on a steel plate at known places, some inside a square of four sensors and
// some on a line of three sensors; the
// kernel runs a measurement on the simulated board, a location opened from a location settings
// file forms and locates the events live through the kernel's block notifications, and the
// located sources are compared with the true ones. The data file the kernel wrote is then read
// back by the kernel's loader into the same location, and its hits are run through a second
// location split across blocks of many sizes: both must give the same events.
//
// Tolerance. The board stamps every hit with whole microseconds (a hit is up to 1 us late), and a
// hit is taken when the burst crosses the threshold, a little after the wave arrives: at most
// (rise time + dispersion x distance) x threshold / peak. Each arrival time is therefore off by
// between -1 us and that delay. The tolerance of a source is the largest distance between the true
// place and the place the group's own solver gives for the exact arrival times moved by those
// bounds, in every combination, plus 1 mm for the rounding of the coordinates.
#include "LocTestEnv.h"
#include "tests/common/SimBoardFixture.h"

#include "../kernel/AcqRoadFixture.h"
#include "../views/ViewFixture.h"
#include "files/FileHeaders.h"
#include "location/KernelLocEnv.h"
#include "location/LGroupZon.h"
#include "location/LocGroupWindows.h"
#include "location/LocalMan.h"
#include "views/ClientMapping.h"
#include "views/ColorRef.h"
#include "views/GraphWnd.h"
#include "views/ViewFrame.h"
#include "windows/PostWnd.h"
#include "windows/ZoneCounts.h"

#include "kernel/DataMessages.h"
#include "kernel/KernelTypes.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <atomic>
#include <set>
#include <tuple>
#include <cmath>
#include <thread>

using simtest::AdvanceAndDrain;
using simtest::Serve;

namespace
{

using namespace acqtest;

constexpr UINT kKernelMsg = WM_USER + 1;
// What the scenario file says of the plate, its sensors and its sources (the sources' places are
// read from the driver).
constexpr double kSpeed = 3.0;                    // mm/us, the plate's wave speed
constexpr double kAttenuation = 10.0;             // dB/m
constexpr double kRiseUs = 2.0;                   // rise time of the bursts at the sources
constexpr double kDispersionUsPerM = 15.0;        // the simulation's rise-time growth with distance
constexpr double kThresholdDb = 46.06;            // the channels' default threshold
constexpr double kLineY = 7500;                   // the line of sensors 5-7
constexpr int kLastStopS = 22; // the sources take turns from 10 s to this after the start
// Sensors: channels 0-3 at the corners of a 1 m square, 4-6 on the line, 7 a spare one.
const double kSensorX[8] = {500, 1500, 1500, 500, 500, 1700, 2900, 3900};
const double kSensorY[8] = {500, 500, 1500, 1500, 7500, 7500, 7500, 200};

struct SSource {
    double x, y; // mm
    double amplitude;
    bool line;
};

std::vector<SSource> Sources()
{
    std::vector<SSource> v;
    uint32_t n = 0;
    ZKD_Sim_GetSourceCount(&n);
    for (uint32_t i = 0; i < n; ++i) {
        ZKD_SIM_SOURCE s{};
        ZKD_Sim_GetSource(i, &s);
        v.push_back({s.x * 1000, s.y * 1000, s.amplitudeDb, std::fabs(s.y * 1000 - kLineY) < 1});
    }
    return v;
}

// The groups of the location: planar triads, planar quads at the true speed without verification,
// planar quads set up at 2700 m/s with the residual check and the velocity search, and the line.
std::vector<CGroup> Groups()
{
    auto plate = [](const char* name, int antenna) {
        CGroup r;
        r.m_nType = LOC_TYPE_PLANAR;
        r.m_strName = QString::fromLatin1(name);
        r.m_nLength = 4500;
        r.m_nWidth = 8000;
        r.m_nVelocity = 3000;
        r.m_nCutoffZone = 3000; // antenna window 1000 us
        r.m_nAntenna = antenna;
        r.m_nChannels = 4;
        for (int c = 0; c < 4; ++c)
            r.m_aPoints.push_back({c, 0, int32_t(kSensorX[c]), int32_t(kSensorY[c]), 0});
        if (antenna == ANTENNA_QUADS) {
            r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
            r.m_nZones = 1;
        } else {
            r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
            r.m_nZones = 2;
        }
        r.m_PackFilter.nDuration = 1500; // event window 500 us
        r.m_PackFilter.nDeadTime = 1;
        r.m_PackFilter.nMemberMode = 1;
        return r;
    };
    CGroup fit = plate("Fit", ANTENNA_QUADS);
    fit.m_nVelocity = 2700;
    fit.m_bQuadCheck = 1;
    fit.m_nQuadResidual = 5;
    fit.m_bVelocityFit = 1;
    fit.m_nVelocityFitHigh = 4000;
    fit.m_nVelocityFitLow = 2000;
    CGroup line;
    line.m_nType = LOC_TYPE_LINEAR;
    line.m_strName = QStringLiteral("Line");
    line.m_nLength = 2400;
    line.m_nVelocity = 3000;
    line.m_nChannels = 3;
    line.m_aSchemeOffset = {500, 0}; // the line starts at the first sensor
    for (int c = 4; c < 7; ++c)
        line.m_aPoints.push_back({c, 0, int32_t(kSensorX[c]), 0, 0});
    line.m_PackFilter.nDuration = 1500;
    line.m_PackFilter.nDeadTime = 1;
    line.m_PackFilter.nMemberMode = 1;
    return {plate("Triads", ANTENNA_TRIADS), plate("Quads", ANTENNA_QUADS), fit, line};
}

// A located event as a group showed it, with the arrival time of its first hit.
struct SEvent {
    int group;
    int32_t x, y;
    int amp;
    bool operator==(const SEvent& o) const
    {
        return group == o.group && x == o.x && y == o.y && amp == o.amp;
    }
};

class CEventViews : public CLocGroupViews
{
public:
    CEventViews(int group, std::vector<SEvent>* out) : m_nGroup(group), m_pOut(out) {}
    void AddLocatedEvent(int role, int32_t x, int32_t y, int amp, const SLocEventDetails*) override
    {
        if (role == MAP)
            m_pOut->push_back({m_nGroup, x, y, amp});
    }

private:
    int m_nGroup;
    std::vector<SEvent>* m_pOut;
};

// The kernel side of the location with windows that record the located events.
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

// The same over stored hits: the block's hits come from the data file instead of the kernel.
class CReplayEnv : public CLiveEnv
{
public:
    using CLiveEnv::CLiveEnv;
    uint32_t BlockHits(uint32_t c, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        *values = nullptr;
        *hits = c < block.size() && !block[c].empty() ? block[c].data() : nullptr;
        return *hits ? uint32_t(block[c].size()) : 0;
    }
    uint32_t SystemState() override { return SYS_STOPPED; }
    std::vector<std::vector<TAG_EV_DATA_OUT>> block;
};

// The kernel's notifications 4, 5 and 8 handed to the location manager, as the main frame does.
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
            ++prepared;
            break;
        case 4:
            m_Man.ProcessNewData(-1, UINT(arg), 0);
            ++blocks;
            break;
        case 8:
            m_Man.ProcessNewData(-1, UINT(arg), 1);
            m_Man.SaveLocFilterFiles(nullptr);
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
    int prepared = 0, blocks = 0, finals = 0;

private:
    CLocalMan& m_Man;
    CKernel& m_Kernel;
};

// ---- the tolerance -----------------------------------------------------------------------------

double CrossingDelayBound(double amplitude, double distanceMm)
{
    // The amplitude spreads by 1 dB (one sigma) in the scenario: 3 dB below its mean.
    const double m = distanceMm / 1000;
    const double peakOverThreshold = std::pow(10.0, (amplitude - 3 - kAttenuation * m - kThresholdDb) / 20);
    return (kRiseUs + kDispersionUsPerM * m) / peakOverThreshold;
}

// The largest error of the group's solver over arrival times off by -1 us to the crossing delay,
// for a source at (x, y); -1 when the exact times do not locate.
double PlanarTolerance(const CGroup& record, const SSource& src)
{
    loctest::CTestEnv env;
    CLGroup3 g(env, QStringLiteral("probe"), 1, LOC_TYPE_PLANAR);
    g.TakeSettings(record);
    g.CalculateAll();
    const bool quads = record.m_nAntenna == ANTENNA_QUADS;
    double worst = -1;
    const uint32_t antennas = quads ? 1 : 2;
    for (uint32_t a = 0; a < antennas; ++a) {
        int32_t rec[4];
        int m = 3;
        if (quads) {
            g.GetQuadChannels(rec, 0, 1);
            m = 4;
        } else {
            g.GetTriadChannels(rec, a, 1);
        }
        const double x = src.x, y = src.y;
        double t[4], bound[4];
        for (int e = 0; e < m; ++e) {
            const double d = std::hypot(x - kSensorX[rec[e]], y - kSensorY[rec[e]]);
            t[e] = d / kSpeed;
            bound[e] = CrossingDelayBound(src.amplitude, d);
        }
        // The triad that holds the source is the one that locates it.
        const ZPOINT p{int32_t(std::lround(x)), int32_t(std::lround(y))};
        if (!quads && !g.CheckZone(p, a))
            continue;
        int combos = 1;
        for (int e = 0; e < m; ++e)
            combos *= 3;
        for (int k = 0; k < combos; ++k) {
            double tt[4];
            int code = k;
            for (int e = 0; e < m; ++e, code /= 3)
                tt[e] = t[e] + (code % 3 == 0 ? -1.0 : (code % 3 == 1 ? 0.0 : bound[e]));
            const int ok = quads ? g.SolveQuad(tt[1] - tt[0], tt[2] - tt[0], tt[3] - tt[0])
                                 : g.SolveTriad(tt[1] - tt[0], tt[2] - tt[0]);
            if (!ok)
                return -1;
            const double ex = g.SolutionX() + kSensorX[rec[0]] - x, ey = g.SolutionY() + kSensorY[rec[0]] - y;
            worst = std::max(worst, std::hypot(ex, ey));
        }
    }
    return worst < 0 ? -1 : worst + 1.0;
}

double LinearTolerance(const SSource& src)
{
    double bound = 0;
    for (int c = 4; c < 7; ++c)
        bound = std::max(bound, CrossingDelayBound(src.amplitude, std::fabs(src.x - kSensorX[c])));
    // x = (c - dt V) / 2: a difference off by at most 1 us + the delay moves x by V / 2 per us.
    return kSpeed * (1.0 + bound) / 2 + 1.0;
}

class LiveLocation : public simtest::CSimBoardTest
{
protected:
    void SetUp() override
    {
        simtest::CSimBoardTest::SetUp();
        ASSERT_EQ(ZKD_Sim_SetScenarioFile(ZK_SOURCE_DIR "/driver/scenarios/plate-and-line.ini"), 0);
    }
    // The kernel on the simulated devices, their start-up served.
    void Boot(CKernel& kernel)
    {
        ASSERT_EQ(kernel.InitKernel(0, dir.filePath(QStringLiteral("zelkor.cfg")), QString()), 1);
        ASSERT_TRUE(Serve([&] {
            ZKD_Sim_Advance(10000);
            return kernel.GetHardPtr()->RunningThreads() == 0;
        }));
    }
    static uint64_t SimTime()
    {
        uint64_t us = 0;
        ZKD_Sim_GetTime(&us);
        return us;
    }

    BoxRecorder boxes;
};

// The located events of one location over stored hits, the hits cut into blocks after every
// split-th hit in time order (0: one block).
std::vector<SEvent> Replay(CKernel& kernel, const QString& lfg, const std::vector<TAG_EV_DATA_OUT>& hits,
                           size_t split)
{
    CReplayEnv env(kernel);
    CLocalMan man(env);
    EXPECT_EQ(man.OpenLocation(lfg, 0), 1);
    man.RestartGroups();
    const uint32_t channels = kernel.H_GetMaxChannel();
    size_t from = 0;
    uint32_t block = 0;
    do {
        const size_t to = split ? std::min(hits.size(), from + split) : hits.size();
        env.block.assign(channels, {});
        for (size_t i = from; i < to; ++i)
            env.block[hits[i].wChannel].push_back(hits[i]);
        man.ProcessNewData(-1, block++, to == hits.size() ? 1 : 0);
        from = to;
    } while (from < hits.size());
    return env.events;
}

TEST_F(LiveLocation, SourcesOnAPlateAndOnALineFromLiveAndStoredHits)
{
    CKernel kernel;
    ASSERT_NO_FATAL_FAILURE(Boot(kernel));
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();

    // The location, from its settings file.
    const QString lfg = dir.filePath(QStringLiteral("plate.lfg"));
    {
        CLiveEnv env(kernel);
        CLocSetupData setup(1, 0, {QStringLiteral("1")}, &env);
        setup.m_nSystemChannels = 8;
        setup.m_pGroups = Groups();
        ASSERT_EQ(setup.SaveFile(lfg), 1);
    }
    // The devices log in with the measurement: until then the system has no channels, and the
    // location is opened anyway (the question answered yes); the channel count follows.
    CLiveEnv env(kernel);
    CLocalMan man(env);
    boxes.answers = {IDYES};
    ASSERT_EQ(man.OpenLocation(lfg, 0), 1);
    ASSERT_EQ(man.GetGroupCount(), 4u);
    CNotifyTarget notify(man, kernel);
    kernel.SetNotifyWnd(&notify, kKernelMsg);

    // A measurement: prepared (notification 5), started, run until the last source has stopped.
    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));
    EXPECT_EQ(notify.prepared, 1);
    ASSERT_EQ(hard.GetMaxChannel(), 8u);
    ASSERT_EQ(man.GetGroup(0)->GetMaxChan(), 8u);
    QFile data(dir.filePath(QStringLiteral("run.zkd")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    kernel.D_SetDataFilePtr(&data);
    RunOnWorker([&] { kernel.H_StartSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
    // The sources' times count from the start.
    const uint64_t start = SimTime();
    while (SimTime() < start + uint64_t(kLastStopS + 1) * 1000000)
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
    RunOnWorker([&] { kernel.H_StopSystem(); });
    ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);
    EXPECT_GE(notify.blocks, 10);
    EXPECT_EQ(notify.finals, 1);

    // Every located event lies within its source's tolerance; every source is located.
    const std::vector<CGroup> records = Groups();
    const std::vector<SSource> sources = Sources();
    ASSERT_EQ(sources.size(), 4u);
    std::vector<double> tolerance[4]; // by group, by source; -1: the group cannot see the source
    for (const SSource& src : sources)
        for (int g = 0; g < 4; ++g)
            tolerance[g].push_back(src.line != (g == 3) ? -1
                                   : src.line           ? LinearTolerance(src)
                                                        : PlanarTolerance(records[size_t(g)], src));
    for (int g = 0; g < 4; ++g)
        for (size_t s = 0; s < sources.size(); ++s)
            if (sources[s].line == (g == 3)) {
                ASSERT_GT(tolerance[g][s], 0) << g << " " << s;
                EXPECT_LT(tolerance[g][s], 30) << g << " " << s;
            }
    int located[4][4] = {};
    double worst[4][4] = {};
    for (const SEvent& e : env.events) {
        ASSERT_GE(e.group, 0);
        ASSERT_LT(e.group, 4);
        // The source nearest to the event, among those the group can see.
        int best = -1;
        double bestErr = 1e18;
        for (size_t s = 0; s < 4; ++s) {
            if (tolerance[e.group][s] < 0)
                continue;
            const double ex = (e.group == 3 ? e.x + 500 : e.x) - sources[s].x;
            const double ey = e.group == 3 ? 0 : e.y - sources[s].y;
            const double err = std::hypot(ex, ey);
            if (err < bestErr) {
                bestErr = err;
                best = int(s);
            }
        }
        ASSERT_GE(best, 0);
        EXPECT_LE(bestErr, tolerance[e.group][size_t(best)])
            << "group " << e.group << " event at " << e.x << ", " << e.y << " source " << best;
        ++located[e.group][best];
        worst[e.group][best] = std::max(worst[e.group][best], bestErr);
    }
    for (int g = 0; g < 4; ++g)
        for (size_t s = 0; s < 4; ++s)
            if (tolerance[g][s] > 0) {
                EXPECT_GE(located[g][s], 3) << "group " << g << " source " << s;
                if (getenv("LOC_DEBUG"))
                    printf("group %d source %zu: %d events, worst %.1f mm, tolerance %.1f mm\n", g, s,
                           located[g][s], worst[g][s], tolerance[g][s]);
                RecordProperty(QStringLiteral("error_g%1_s%2").arg(g).arg(s).toStdString(),
                               QStringLiteral("%1 of %2 mm, %3 events")
                                   .arg(worst[g][s], 0, 'f', 1)
                                   .arg(tolerance[g][s], 0, 'f', 1)
                                   .arg(located[g][s])
                                   .toStdString());
            }

    auto byGroup = [](std::vector<SEvent> v) {
        std::stable_sort(v.begin(), v.end(),
                         [](const SEvent& a, const SEvent& b) { return a.group < b.group; });
        return v;
    };
    const std::vector<SEvent> live = byGroup(env.events);

    // The stored file read back by the kernel's loader into the same location (the kernel sends
    // notifications 5, 4 and 8 as it reads): the same events, now from one block.
    data.close();
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    env.events.clear();
    const int finalsBefore = notify.finals;
    ASSERT_EQ(kernel.D_LoadLocalData(&data, 0), 1);
    data.close();
    EXPECT_EQ(notify.finals, finalsBefore + 1);
    EXPECT_EQ(byGroup(env.events), live);

    // The stored hits through the kernel's record layouts, cut into blocks of many sizes: the same.
    std::vector<SStreamRecord> stream;
    ASSERT_TRUE(ParseStream(ReadAll(data.fileName()), &stream));
    std::vector<TAG_EV_DATA_OUT> hits;
    for (const SStreamRecord& r : stream)
        if (r.kind == zk::records::REC_HIT)
            hits.push_back(As<TAG_EV_DATA_OUT>(r.payload));
    ASSERT_FALSE(hits.empty());
    std::stable_sort(hits.begin(), hits.end(), [](const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b) {
        return zk::records::IsEventLater(b.Time, a.Time, 0, 0) != 0;
    });
    for (const size_t split : {size_t(1), size_t(7), size_t(50), size_t(333)})
        EXPECT_EQ(byGroup(Replay(kernel, lfg, hits, split)), live) << "split " << split;
}

// ---- the location windows ---------------------------------------------------------------------------

// The program's windows of every group, recording the located events the map was given and the
// bursts a zonal group counted (their sensors in arrival order).
class CRecordingWindows : public CLocGroupWindows
{
public:
    CRecordingWindows(CLGroup& g, SLocWndHost host, std::vector<SEvent>* out)
        : CLocGroupWindows(g, std::move(host)), m_nGroup(g.GetNumber() - 1), m_pOut(out)
    {
    }
    void AddLocatedEvent(int role, int32_t x, int32_t y, int amp, const SLocEventDetails* d) override
    {
        if (role == MAP)
            m_pOut->push_back({m_nGroup, x, y, amp});
        CLocGroupWindows::AddLocatedEvent(role, x, y, amp, d);
    }
    void AddBurst(const int32_t* sensors, uint32_t size) override
    {
        bursts.emplace_back(sensors, sensors + size);
        CLocGroupWindows::AddBurst(sensors, size);
    }
    std::vector<std::vector<int32_t>> bursts;

private:
    int m_nGroup;
    std::vector<SEvent>* m_pOut;
};

class CWindowsEnv : public CKernelLocEnv
{
public:
    CWindowsEnv(CKernel& kernel, QMdiArea* area) : CKernelLocEnv(kernel), m_pArea(area) {}
    CLocGroupViews* CreateGroupViews(CLGroup& g) override
    {
        SLocWndHost host;
        host.pArea = m_pArea;
        host.fnAdd = [this](CMyWnd* w) { windows.push_back(w); };
        auto* v = new CRecordingWindows(g, std::move(host), &events);
        v->CreateWindows();
        views.push_back(v);
        return v;
    }
    void DestroyGroupViews(CLocGroupViews* v) override { delete v; }
    int SaveConfigImage(QFile* file) override
    {
        const int ok = CKernelLocEnv::SaveConfigImage(file);
        streamStart = file->pos();
        return ok;
    }
    std::vector<SEvent> events;
    std::vector<CLocGroupWindows*> views;
    std::vector<CMyWnd*> windows;
    qint64 streamStart = 0;

private:
    QMdiArea* m_pArea;
};

// The device position of a data point on a location map.
QPoint MapPixel(const CGraphWnd& graph, int32_t x, int32_t y)
{
    const CClientMapping& m = graph.Mapping();
    return m.LogicalToDevice(QPointF(m.XToLogicalD(x), m.YToLogicalD(y))).toPoint();
}

// Whether a time graph paints a line: the newest non-zero value of the line that lies in the
// shown range is drawn at its place (the middle of its interval), that is a pixel close to it is
// neither the plot's background nor its grid: 1 painted, 0 not, -1 when the line holds no such value.
int LinePainted(CGraphWnd& graph, int line, const QImage& img)
{
    std::vector<TAGLinePoint> pts;
    int minMax[2] = {};
    unsigned n = 0;
    graph.GetLineSeries(minMax, pts, &n, line);
    const SDataRange r = graph.GetDataRange();
    const int yLow = std::min(r.nYTop, r.nYBottom), yHigh = std::max(r.nYTop, r.nYBottom);
    const int xLow = std::min(r.nXFrom, r.nXTo), xHigh = std::max(r.nXFrom, r.nXTo);
    const QRgb back = ColorFromRef(graph.m_crBack).rgb(), grid = ColorFromRef(graph.m_crGrid).rgb();
    for (size_t i = pts.size(); i-- > 1;) {
        const double x = pts[i].x - graph.m_nXStep / 2.0;
        if (pts[i].y == 0 || pts[i].y <= yLow || pts[i].y >= yHigh || x <= xLow || x >= xHigh)
            continue;
        const CClientMapping& m = graph.Mapping();
        const QPoint at = m.LogicalToDevice(QPointF(m.XToLogicalD(x), m.YToLogicalD(pts[i].y))).toPoint();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (img.rect().contains(p) && img.pixel(p) != back && img.pixel(p) != grid)
                    return 1;
            }
        return 0;
    }
    return -1;
}

// An image of a window, as the operator sees it (the screenshots are kept when ZK_SHOT_DIR is set).
QImage Shot(QWidget* w, const QString& name)
{
    const QImage img = w->grab().toImage();
    if (const QByteArray dir = qgetenv("ZK_SHOT_DIR"); !dir.isEmpty())
        img.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    return img;
}

TEST_F(LiveLocation, LocatedSourcesAppearInTheLocationWindowsAndTheFilteredFile)
{
    CKernel kernel;
    ASSERT_NO_FATAL_FAILURE(Boot(kernel));
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();
    CTestViewFrame frame(kernel, true);
    frame.m_Main.resize(1400, 1000);
    frame.m_Main.show();

    // The triads of the plate with their accumulation, amplitude and Ef windows and a location-
    // filtered file, and the square as a zonal group of three-hit bursts.
    const QString filtered = dir.filePath(QStringLiteral("plate_loc.zkd"));
    CGroup plate = Groups()[0];
    plate.m_bAccumWindow = 1;
    plate.m_bAmpWindow = 1;
    plate.m_bEfClusters = 1;
    plate.m_bSaveFiltered = 1;
    plate.m_strFilteredFile = filtered;
    CGroup zonal = plate;
    zonal.m_nType = LOC_TYPE_ZONAL;
    zonal.m_strName = QStringLiteral("Zones");
    zonal.m_bSaveFiltered = 0;
    zonal.m_bAmpWindow = 0;
    zonal.m_bEfClusters = 0;
    zonal.m_aTriads.clear();
    zonal.m_aPoints.clear();
    for (int c = 0; c < 4; ++c)
        zonal.m_aPoints3D.push_back({c, 0, int32_t(kSensorX[c]), int32_t(kSensorY[c]), 0, 0});
    zonal.m_nZones = 0;
    zonal.m_nSensorSize = 3;
    const QString lfg = dir.filePath(QStringLiteral("windows.lfg"));
    {
        CLiveEnv env(kernel);
        CLocSetupData setup(1, 0, {QStringLiteral("1")}, &env);
        setup.m_nSystemChannels = 8;
        setup.m_pGroups = {plate, zonal};
        ASSERT_EQ(setup.SaveFile(lfg), 1);
    }
    CWindowsEnv env(kernel, frame.Area());
    CLocalMan man(env);
    boxes.answers = {IDYES};
    ASSERT_EQ(man.OpenLocation(lfg, 0), 1);
    ASSERT_EQ(man.GetGroupCount(), 2u);
    CLocGroupWindows& plateWnd = *env.views[0];
    CLocGroupWindows& zoneWnd = *env.views[1];
    ASSERT_NE(plateWnd.Map(), nullptr);
    ASSERT_NE(plateWnd.AmpWnd(), nullptr);
    ASSERT_NE(plateWnd.AccumWnd(), nullptr);
    ASSERT_NE(plateWnd.EfIndexWnd(), nullptr);
    ASSERT_NE(plateWnd.EfRateWnd(), nullptr);
    ASSERT_NE(plateWnd.BearingWnd(), nullptr);
    ASSERT_NE(zoneWnd.TableWnd(), nullptr);
    ASSERT_NE(zoneWnd.AccumWnd(), nullptr);
    EXPECT_EQ(zoneWnd.Map(), nullptr);
    EXPECT_EQ(env.windows.size(), 8u);
    EXPECT_EQ(plateWnd.Map()->GetTitle(), QStringLiteral("1. Triads - Локация/Координаты (мм) [Планарная]"));
    EXPECT_EQ(zoneWnd.TableWnd()->GetTitle(), QStringLiteral("2. Zones - [Зонная]"));
    CNotifyTarget notify(man, kernel);
    kernel.SetNotifyWnd(&notify, kKernelMsg);

    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));
    ASSERT_EQ(notify.prepared, 1);
    ASSERT_TRUE(man.GetGroup(0)->IsWritingFiltered());
    CGraphWnd& graph = *plateWnd.Map()->m_pGraph;
    QCoreApplication::processEvents();
    const QImage empty = Shot(&graph, QStringLiteral("map_empty"));

    QFile data(dir.filePath(QStringLiteral("run.zkd")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    kernel.D_SetDataFilePtr(&data);
    RunOnWorker([&] { kernel.H_StartSystem(); });
    // The sources' times count from the start.
    const uint64_t start = SimTime();
    while (SimTime() < start + uint64_t(kLastStopS + 1) * 1000000)
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
    RunOnWorker([&] { kernel.H_StopSystem(); });
    ASSERT_EQ(notify.finals, 1);

    // The map: every located event is drawn where the group computed it.
    std::vector<SEvent> plateEvents;
    for (const SEvent& e : env.events)
        if (e.group == 0)
            plateEvents.push_back(e);
    ASSERT_GE(plateEvents.size(), 6u);
    QCoreApplication::processEvents();
    const QImage shown = Shot(&graph, QStringLiteral("map_located"));
    ASSERT_EQ(shown.size(), empty.size());
    for (const SEvent& e : plateEvents) {
        const QPoint at = MapPixel(graph, e.x, e.y);
        ASSERT_TRUE(shown.rect().contains(at)) << e.x << ", " << e.y;
        EXPECT_NE(shown.pixel(at), empty.pixel(at)) << "no mark at " << e.x << ", " << e.y;
    }
    // and nothing where no event lies: the far corner of the plate.
    const QPoint far = MapPixel(graph, 4300, 7800);
    if (shown.rect().contains(far)) {
        EXPECT_EQ(shown.pixel(far), empty.pixel(far));
    }

    // The accumulation window holds, per channel, the group's running count of located hits.
    CGraphWnd& accum = *plateWnd.AccumWnd()->m_pGraph;
    const uint32_t* counted = man.GetGroup(0)->GetLocatedCounters();
    uint64_t totalCounted = 0;
    for (int c = 0; c < 8; ++c) {
        std::vector<TAGLinePoint> pts;
        int minMax[2] = {};
        unsigned n = 0;
        accum.GetLineSeries(minMax, pts, &n, c);
        ASSERT_GT(n, 0u) << c;
        // The counts only grow; the lines hold as many intervals as the kernel's interval storage,
        // so a long run may end beyond them: the line never shows more than the group counted.
        int32_t top = 0;
        for (const TAGLinePoint& p : pts)
            top = std::max(top, p.y);
        EXPECT_LE(uint32_t(top), counted[c]) << "channel " << c;
        totalCounted += counted[c];
    }
    // The first hit of each event (a hit two events share counts once).
    EXPECT_GT(totalCounted, 0u);
    EXPECT_LE(totalCounted, plateEvents.size());

    // The zone table counts every burst the zonal group located: in the table of its first
    // sensor, the column of its second and the row of its third. Rows and columns 1 to 3 are the
    // sensors other than the table's own, in order. The counts expected are made from the bursts.
    const auto& zones = *static_cast<CLGroupZon*>(man.GetGroup(1));
    const std::vector<std::vector<int32_t>>& located = static_cast<CRecordingWindows&>(zoneWnd).bursts;
    ASSERT_FALSE(located.empty());
    EXPECT_EQ(located.size(), zones.NextBurstNumber() - 1);
    uint32_t expected[4][4][4] = {}; // [table][row][column]
    const auto position = [](int32_t table, int32_t sensor) { return sensor < table ? sensor + 1 : sensor; };
    for (const std::vector<int32_t>& b : located) {
        ASSERT_GE(b.size(), 3u) << "a zonal group of bursts of three hits or more";
        ASSERT_TRUE(b[0] != b[1] && b[1] != b[2] && b[0] != b[2] && b[0] >= 0 && b[1] >= 0 && b[2] >= 0 &&
                    b[0] < 4 && b[1] < 4 && b[2] < 4);
        ++expected[b[0]][position(b[0], b[2])][position(b[0], b[1])];
    }
    const CZoneCounts& table = zoneWnd.TableWnd()->Counts();
    ASSERT_EQ(table.Sensors(), 4u);
    for (uint32_t t = 0; t < 4; ++t)
        for (uint32_t col = 1; col < 4; ++col)
            for (uint32_t row = 1; row < 4; ++row)
                EXPECT_EQ(table.Counter(t, row, col), expected[t][row][col]) << t << " " << row << " " << col;

    // The filtered file: a finished measured-data file whose hits are those of the located events.
    const QByteArray file = ReadAll(filtered);
    ASSERT_GT(file.size(), env.streamStart);
    TAG_FILE_HEADER head;
    TAG_MEAS_HEADER meas;
    std::memcpy(&head, file.constData(), sizeof head);
    std::memcpy(&meas, file.constData() + sizeof head, sizeof meas);
    EXPECT_EQ(head.dwMagic, ZK_FILE_MAGIC);
    EXPECT_EQ(head.dwKind, FILE_KIND_DATA);
    EXPECT_EQ(meas.wDataFileKind, 2);
    // The map's scheme values: extents, origins less the shift, the density cells and the margin.
    const C2DLocalWnd& map = *plateWnd.Map();
    const TAGClusterParams& cells = frame.ClusterSettings();
    const std::vector<uint32_t> scheme{4500,
                                       8000,
                                       uint32_t(map.m_nOriginY - map.m_nShift[1]),
                                       uint32_t(map.m_nOriginX - map.m_nShift[0]),
                                       uint32_t(cells.nLengthX),
                                       uint32_t(cells.nWidthY),
                                       3000};
    EXPECT_EQ(std::vector<uint32_t>(meas.dwLocScheme, meas.dwLocScheme + 7), scheme);
    std::vector<SStreamRecord> stream;
    ASSERT_TRUE(ParseStream(file.mid(env.streamStart), &stream));
    std::vector<TAG_EV_DATA_OUT> written;
    for (const SStreamRecord& r : stream)
        if (r.kind == zk::records::REC_HIT)
            written.push_back(As<TAG_EV_DATA_OUT>(r.payload));
    EXPECT_EQ(meas.dwHitTotal, written.size());
    EXPECT_EQ(man.GetGroup(0)->FilterHitsWritten(), written.size());
    std::set<std::pair<int32_t, int32_t>> places;
    for (const SEvent& e : plateEvents)
        places.insert({e.x, e.y});
    std::set<std::pair<int32_t, int32_t>> carried;
    std::set<std::tuple<uint16_t, uint32_t, int32_t>> seen;
    for (const TAG_EV_DATA_OUT& h : written) {
        EXPECT_EQ(h.bLocStatus, LOC_STATUS_LOCATED);
        EXPECT_LT(h.wChannel, 3) << "a hit of a sensor outside the triads";
        EXPECT_TRUE(seen.insert({h.wChannel, h.Time.nSec, h.Time.nMicroSec}).second) << "a hit written twice";
        if (h.nResult[0] != HIT_TAKEN) {
            EXPECT_TRUE(places.count({h.nResult[0], h.nResult[1]})) << h.nResult[0] << ", " << h.nResult[1];
            carried.insert({h.nResult[0], h.nResult[1]});
        }
    }
    EXPECT_EQ(carried, places); // every event's hits are in the file
    EXPECT_LE(written.size(), 3 * plateEvents.size());

    // The time graphs draw their lines: the accumulation on some channel, each Ef window on some
    // cluster.
    QCoreApplication::processEvents();
    struct STimeGraph {
        C2DView* view;
        int lines;
        bool counted; // the run surely gives it values (the bearing lines follow their switches)
    };
    for (const STimeGraph& t :
         {STimeGraph{plateWnd.AccumWnd(), 8, true}, STimeGraph{plateWnd.EfIndexWnd(), 3, true},
          STimeGraph{plateWnd.EfRateWnd(), 3, true}, STimeGraph{plateWnd.BearingWnd(), 3, false}}) {
        SCOPED_TRACE(t.view->GetTitle().toStdString());
        CGraphWnd& g = *t.view->m_pGraph;
        const QImage img = g.grab().toImage();
        int best = -1;
        for (int line = 0; line < t.lines; ++line)
            best = std::max(best, LinePainted(g, line, img));
        EXPECT_NE(best, 0) << "a value is not drawn";
        if (t.counted) {
            EXPECT_EQ(best, 1);
        }
    }

    // The other windows, for the operator's eye.
    Shot(plateWnd.AmpWnd(), QStringLiteral("amplitude"));
    Shot(plateWnd.AccumWnd(), QStringLiteral("accumulation"));
    Shot(plateWnd.EfIndexWnd(), QStringLiteral("ef_index"));
    Shot(plateWnd.EfRateWnd(), QStringLiteral("ef_rate"));
    Shot(plateWnd.BearingWnd(), QStringLiteral("ef_bearing"));
    Shot(zoneWnd.TableWnd(), QStringLiteral("zone_table"));
    Shot(plateWnd.Map(), QStringLiteral("map_window"));
    kernel.SetNotifyWnd(nullptr, 0);
    man.CloseLocation();
}

// The line's correlation window (the located X against time): one point for every event the group
// located, at the event's X, its Y axis spanning the line less its shift from every start; the
// stored file replayed gives the same points again.
TEST_F(LiveLocation, TheLinesCorrelationWindowHasAPointForEveryLocatedEvent)
{
    CKernel kernel;
    ASSERT_NO_FATAL_FAILURE(Boot(kernel));
    CZelkorHard& hard = *kernel.GetHardPtr();
    CDataMan& dm = *kernel.GetDataManPtr();
    CTestViewFrame frame(kernel, true);
    frame.m_Main.resize(1400, 1000);
    frame.m_Main.show();

    CGroup line = Groups()[3];
    line.m_nSchemeWord = 0x10000; // the high half asks for the correlation window
    line.m_nLength = 2900;        // the line up to its last sensor
    const QString lfg = dir.filePath(QStringLiteral("line.lfg"));
    {
        CLiveEnv env(kernel);
        CLocSetupData setup(1, 0, {QStringLiteral("1")}, &env);
        setup.m_nSystemChannels = 8;
        setup.m_pGroups = {line};
        ASSERT_EQ(setup.SaveFile(lfg), 1);
    }
    CWindowsEnv env(kernel, frame.Area());
    CLocalMan man(env);
    boxes.answers = {IDYES};
    ASSERT_EQ(man.OpenLocation(lfg, 0), 1);
    ASSERT_EQ(man.GetGroupCount(), 1u);
    CLocGroupWindows& wnd = *env.views[0];
    CPostWnd* corr = wnd.CorrelationWnd();
    ASSERT_NE(corr, nullptr);
    EXPECT_EQ(corr->GetTitle(), QStringLiteral("1. Line Лок. X (мм) / Время (с)"));
    EXPECT_EQ(wnd.StateWindow(CLocGroupViews::WND_CORRELATION), corr);
    EXPECT_EQ(std::count(env.windows.begin(), env.windows.end(), corr), 1);
    EXPECT_EQ(man.FindGroupWindow(corr), 0);
    CNotifyTarget notify(man, kernel);
    kernel.SetNotifyWnd(&notify, kKernelMsg);

    ASSERT_EQ(kernel.NewMeas(0, 0), 1);
    ASSERT_TRUE(Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
    }));
    ASSERT_EQ(notify.prepared, 1);
    // The located X from minus the shift (the first sensor stands 500 mm in) to the line's length
    // less the shift.
    CGraphWnd& graph = *corr->m_pGraph;
    const SDataRange range = graph.GetDataRange();
    EXPECT_EQ(std::min(range.nYTop, range.nYBottom), -500);
    EXPECT_EQ(std::max(range.nYTop, range.nYBottom), 2900 - 500);
    EXPECT_EQ(graph.m_Rows.Count(), 1u);

    QFile data(dir.filePath(QStringLiteral("run.zkd")));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    kernel.D_SetDataFilePtr(&data);
    RunOnWorker([&] { kernel.H_StartSystem(); });
    // The frame hands the start second to the location once the measurement runs.
    man.SetStartTime(uint32_t(kernel.H_GetStartTime()));
    // The sources' times count from the start.
    const uint64_t start = SimTime();
    bool shot = false;
    while (SimTime() < start + uint64_t(kLastStopS + 1) * 1000000) {
        ASSERT_TRUE(AdvanceAndDrain(dm, 100000));
        // The window while the line's sources are still emitting, for the operator's eye.
        if (!shot && SimTime() > start + uint64_t(kLastStopS - 2) * 1000000) {
            corr->Frame()->setGeometry(0, 0, 640, 420);
            QCoreApplication::processEvents();
            Shot(corr->Frame(), QStringLiteral("line_correlation_measuring"));
            shot = true;
        }
    }
    RunOnWorker([&] { kernel.H_StopSystem(); });
    ASSERT_EQ(notify.finals, 1);

    // One point per located event, at the event's X, at its time from the start (thousandths of a
    // second): within the run.
    std::multiset<int32_t> located;
    for (const SEvent& e : env.events)
        located.insert(e.x);
    ASSERT_GE(located.size(), 6u);
    const TAGGraphRow& row = graph.m_Rows[0];
    ASSERT_EQ(row.nCount, located.size());
    std::multiset<int32_t> shown;
    double first = 1e300, last = -1e300;
    for (uint32_t i = 0; i < row.nCount; ++i) {
        shown.insert(int32_t(std::lround(row.pPoints[i].y)));
        first = std::min(first, row.pPoints[i].x);
        last = std::max(last, row.pPoints[i].x);
    }
    EXPECT_EQ(shown, located);
    EXPECT_GE(first, 0.0);
    EXPECT_LE(last, (kLastStopS + 1) * 1000.0);
    QCoreApplication::processEvents();
    Shot(corr->Frame(), QStringLiteral("line_correlation"));

    // The stored file replayed (the events come with all their hits): the window starts again and
    // shows the same events.
    data.close();
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    env.events.clear();
    ASSERT_EQ(kernel.D_LoadLocalData(&data, 0), 1);
    data.close();
    std::multiset<int32_t> replayed;
    for (const SEvent& e : env.events)
        replayed.insert(e.x);
    EXPECT_EQ(replayed, located);
    const TAGGraphRow& again = graph.m_Rows[0];
    ASSERT_EQ(again.nCount, replayed.size());
    shown.clear();
    for (uint32_t i = 0; i < again.nCount; ++i)
        shown.insert(int32_t(std::lround(again.pPoints[i].y)));
    EXPECT_EQ(shown, replayed);
    kernel.SetNotifyWnd(nullptr, 0);
    man.CloseLocation();
}

} // namespace
