// How many events a second each vessel and volume geometry locates on one core, from synthetic
// events with exact arrival times (each source at its own place), and how far the located points
// lie from the sources (counter err_mm, the mean). The geometry alone: the reference in the same
// run is the making of the events' arrival times, which every figure there includes. Whole
// groups (forming, solving, checking, recording a block of events): the reference in the same run
// is the planar group on the same kind of block.
#include "common/ModuleStrings.h"
#include "location/ConeDevelop.h"
#include "location/LGroup3DCalc.h"
#include "location/LGroupCone.h"
#include "location/LGroupZon.h"
#include "location/LocEnv.h"
#include "location/SimplexLocator.h"
#include "location/SphereGrid.h"
#include "location/VesselModel.h"

#include "common/TextField.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{

// Lengths are in mm, angles in radians and event times in microseconds. A velocity of 3000
// therefore has to be scaled by 0.001 to 3 mm per microsecond before a distance is divided by it.
constexpr double kPi = std::numbers::pi;
constexpr int kSources = 64;

// The vector has length 1 for every latitude and longitude, so Angle can take the dot product of
// two of them directly as a cosine.
std::array<double, 3> Unit(double lat, double lon)
{
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double Angle(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    // For two nearly equal directions rounding can push the dot product just above 1, where acos
    // returns NaN. A single NaN would spoil the whole error sum, hence the clamp.
    return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
}

// ---- cylinder shell with heads: the surface model ---------------------------------------------------

struct SVessel {
    static constexpr double R = 1000, shell = 4000, V = 3000;
    CVesselParams params;
    std::vector<std::array<double, 2>> sources; // axial from seam 1, arc
    SVessel(double cell)
    {
        params.m_bHead1 = params.m_bHead2 = 1;
        params.m_dRadius = R;
        params.m_dShellLength = shell;
        params.m_dDepth1 = params.m_dDepth2 = 500;
        params.m_dVelLow = params.m_dVelHigh = V;
        params.m_dCellSize = cell;
        params.m_dMaxArea = 10;
        // Three rings of four sensors, a quarter turn apart. The arcs run 0, 1570.8, 3141.6 and
        // 4712.4 mm, so the last lies beyond half the circumference (3141.6), and differences to
        // it have to be wrapped as in Hits.
        for (double axial : {500.0, 2000.0, 3500.0})
            for (int k = 0; k < 4; ++k)
                params.m_pSensors.push_back({VESSEL_FROM_SEAM1, axial, k * kPi / 2 * R, 0});
        // A fixed seed gives the same sources in each run of the same build, so figures for
        // different cell sizes rest on the same events.
        std::mt19937 rng(7);
        // The sources stay on the shell, between the outer sensor rings, because Hits calculates
        // distances on the flat development of the shell and knows nothing of the heads.
        std::uniform_real_distribution<double> ax(800, 3200), arc(-kPi * R, kPi * R);
        for (int i = 0; i < kSources; ++i)
            sources.push_back({ax(rng), arc(rng)});
    }
    // Makes the hits of source i (0 to kSources - 1) at all twelve sensors, earliest first, with
    // times counted from the first hit. The source's own time is thus not given away to the
    // locator.
    std::vector<CVesselHit> Hits(int i) const
    {
        std::vector<std::pair<double, int>> t;
        for (size_t s = 0; s < params.m_pSensors.size(); ++s) {
            const CVesselSensor& q = params.m_pSensors[s];
            // The remainder takes the shorter way round the shell. A source at arc -3000 and a
            // sensor at 4712.4 differ by -7712.4, which becomes -1429.2 after one circumference of
            // 6283.2 is added back.
            const double d = std::hypot(sources[size_t(i)][0] - q.m_dPos,
                                        std::remainder(sources[size_t(i)][1] - q.m_dArc, 2 * kPi * R));
            // V * 0.001 is 3 mm per microsecond, so 1500 mm gives 500 microseconds.
            t.push_back({d / (V * 0.001), int(s)});
        }
        // The time is the first member of the pair and so decides the order; equal times fall back
        // to the sensor index. After this t[0] is the first hit, which the subtraction below
        // relies on.
        std::sort(t.begin(), t.end());
        std::vector<CVesselHit> hits;
        for (const auto& [time, s] : t)
            hits.push_back({s, time - t[0].first, 0});
        return hits;
    }
};

void BM_Reference_EventTimes(benchmark::State& state)
{
    // The cell size has no influence here, since Hits reads only the sensors and the sources.
    const SVessel v(20);
    int i = 0;
    for (auto _ : state) {
        auto hits = v.Hits(i);
        // Without this the compiler could drop the making of hits nobody reads, and the reference
        // would measure nothing.
        benchmark::DoNotOptimize(hits.data());
        i = (i + 1) % kSources;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Reference_EventTimes);

void BM_CylinderModel(benchmark::State& state)
{
    // The benchmark argument is the cell size, 20 or 50.
    const SVessel v(double(state.range(0)));
    CVesselModel m;
    if (!m.Init(v.params)) {
        state.SkipWithError("model");
        return;
    }
    {
        // The search tables are made at the first location after a set-up (BM_CylinderModelSetup).
        auto hits = v.Hits(0);
        m.Locate(hits.data(), int32_t(hits.size()));
    }
    double err = 0;
    int64_t n = 0;
    int i = 0;
    for (auto _ : state) {
        // Made inside the timed loop on purpose: the cost is the one BM_Reference_EventTimes
        // measures and can be set against this figure.
        auto hits = v.Hits(i);
        if (m.Locate(hits.data(), int32_t(hits.size())) > 0) {
            const CVesselCell c = m.Result().m_Cell;
            // Sources count the axial position from seam 1, while the cell's meridian also
            // includes the arc of the first head. Taking off that arc times the radius brings both
            // to the same origin.
            const double mer = c.m_nMer - m.m_Head1.m_dArc * SVessel::R;
            // The circumference is wrapped again, so a point found just across the cut is not
            // charged a whole turn: 3140 against -3140 differs by 6280, which becomes -3.2 mm.
            err += std::hypot(mer - v.sources[size_t(i)][0],
                              std::remainder(c.m_nCirc - v.sources[size_t(i)][1], 2 * kPi * SVessel::R));
            ++n;
        }
        i = (i + 1) % kSources;
    }
    state.SetItemsProcessed(state.iterations());
    // The mean covers located events only, so it has to be read together with the located share
    // below. -1 marks a run that located nothing and avoids a division by zero.
    state.counters["err_mm"] = n ? err / double(n) : -1;
    state.counters["located"] = double(n) / double(state.iterations());
}
BENCHMARK(BM_CylinderModel)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

// A set-up: the model made and its first event located (the search tables made).
void BM_CylinderModelSetup(benchmark::State& state)
{
    const SVessel v(double(state.range(0)));
    const auto hits = v.Hits(0);
    for (auto _ : state) {
        CVesselModel m;
        // The hits are const and Locate is handed a mutable array, so each pass works on its own
        // copy. The copying is part of the measured time.
        auto h = hits;
        if (!m.Init(v.params) || m.Locate(h.data(), int32_t(h.size())) <= 0) {
            state.SkipWithError("model");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time also counts work done on other threads, which the default, the CPU time of the
// benchmark's own thread, would leave out.
BENCHMARK(BM_CylinderModelSetup)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- sphere: the latitude-ring grid -------------------------------------------------------------------

void BM_SphereGrid(benchmark::State& state)
{
    // Here the velocity is already in mm per microsecond, so distances are divided by it without a
    // factor.
    const double R = 2000, V = 3.0;
    std::vector<CLocalPoint3D> sensors;
    for (double lat : {-0.6, 0.6})
        for (int k = 0; k < 4; ++k) {
            // The upper ring is turned by an eighth of a turn, so its sensors stand over the gaps
            // of the lower one.
            const double lon = k * kPi / 2 + (lat > 0 ? kPi / 4 : 0);
            // Positions are passed as arc lengths, longitude and latitude times R, rounded to
            // whole mm: latitude -0.6 becomes -1200. Dividing by R gives the angles back.
            sensors.push_back({k, 0, RoundToInt(lon * R), RoundToInt(lat * R), 0, 0});
        }
    CSphereGrid g;
    if (!g.Init(R, double(state.range(0)), V, 3060, sensors, 100000)) {
        state.SkipWithError("grid");
        return;
    }
    std::mt19937 rng(11);
    // Latitudes stop at 1.2, short of the poles at about 1.57.
    std::uniform_real_distribution<double> lat(-1.2, 1.2), lon(0, 2 * kPi);
    std::vector<std::array<double, 3>> src;
    for (int i = 0; i < kSources; ++i)
        src.push_back(Unit(lat(rng), lon(rng)));
    // Serves only the untimed first location; the timed loop repeats the same steps in its own
    // body, and the two have to stay alike.
    auto hitsOf = [&](const std::array<double, 3>& sv) {
        std::vector<std::pair<double, int>> t;
        for (size_t s = 0; s < sensors.size(); ++s)
            t.push_back({Angle(sv, Unit(sensors[s].nY / R, sensors[s].nX / R)) * R / V, int(s)});
        std::sort(t.begin(), t.end());
        std::vector<CSphereGrid::Hit> hits;
        for (const auto& [time, s] : t)
            hits.push_back({time - t[0].first, s, 0});
        return hits;
    };
    {
        // The search tables are made at the first location after a set-up.
        auto hits = hitsOf(src[0]);
        CSphereGrid::Result r;
        g.LocateOnGrid(hits.data(), int32_t(hits.size()), &r);
    }
    double err = 0;
    int64_t n = 0;
    int i = 0;
    for (auto _ : state) {
        const auto& sv = src[size_t(i)];
        std::vector<std::pair<double, int>> t;
        // The great-circle distance is the angle times R, so 1 radian is 2000 mm or about 667
        // microseconds. The angles come from the rounded positions the grid was given, so that
        // rounding adds nothing to the error.
        for (size_t s = 0; s < sensors.size(); ++s)
            t.push_back({Angle(sv, Unit(sensors[s].nY / R, sensors[s].nX / R)) * R / V, int(s)});
        std::sort(t.begin(), t.end());
        std::vector<CSphereGrid::Hit> hits;
        for (const auto& [time, s] : t)
            hits.push_back({time - t[0].first, s, 0});
        CSphereGrid::Result r;
        if (g.LocateOnGrid(hits.data(), int32_t(hits.size()), &r)) {
            // The result is in arc lengths like the sensors, so dividing by R turns it into
            // angles, and the error is measured along the surface.
            err += Angle(sv, Unit(r.y / R, r.x / R)) * R;
            ++n;
        }
        i = (i + 1) % kSources;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["err_mm"] = n ? err / double(n) : -1;
    state.counters["located"] = double(n) / double(state.iterations());
}
BENCHMARK(BM_SphereGrid)->Arg(20)->Arg(50);

// ---- volume: the simplex search -----------------------------------------------------------------------

void BM_VolumeSimplex(benchmark::State& state)
{
    // The eight corners of the box given to Setup. Their number must match the size of times and
    // the count passed to Locate.
    const std::vector<std::array<double, 3>> sensors = {{0, 0, 0},       {2000, 0, 0},      {0, 1500, 0},
                                                        {2000, 1500, 0}, {0, 0, 1000},      {2000, 0, 1000},
                                                        {0, 1500, 1000}, {2000, 1500, 1000}};
    CSimplexLocator s;
    s.Setup(2000, 1500, 1000, 5000);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(0, 2000), y(0, 1500), z(0, 1000);
    std::vector<std::array<double, 3>> src;
    for (int i = 0; i < kSources; ++i)
        src.push_back({x(rng), y(rng), z(rng)});
    double err = 0;
    int64_t n = 0;
    int i = 0;
    double times[8];
    for (auto _ : state) {
        const auto& p = src[size_t(i)];
        // Dividing by 5 mm per microsecond matches the 5000 in Setup. The times are neither sorted
        // nor counted from the first hit; times[k] belongs to sensors[k].
        for (size_t k = 0; k < sensors.size(); ++k)
            times[k] = std::hypot(p[0] - sensors[k][0], p[1] - sensors[k][1], p[2] - sensors[k][2]) / 5;
        // The cast views the contiguous array<double, 3> elements as rows of three doubles, which
        // holds only while the element type has no padding.
        if (s.Locate(reinterpret_cast<const double(*)[3]>(sensors.data()), times, 8)) {
            const double* q = s.Solution();
            err += std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
            ++n;
        }
        i = (i + 1) % kSources;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["err_mm"] = n ? err / double(n) : -1;
    state.counters["located"] = double(n) / double(state.iterations());
}
BENCHMARK(BM_VolumeSimplex);

// ---- cone: the developed plane to cone coordinates ------------------------------------------------------

void BM_ConeTransform(benchmark::State& state)
{
    CConeDevelop k;
    k.Setup(1000, 1000, 2000);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> c(0, 1000), b(-1500, 1500);
    std::vector<ZPOINT> pts;
    for (int i = 0; i < 1024; ++i)
        pts.push_back({c(rng), b(rng)});
    size_t i = 0;
    for (auto _ : state) {
        // A copy, so that the calls below cannot change the table and every round through it
        // starts from the same points.
        ZPOINT p = pts[i];
        k.ToConeCoords(p, 0);
        k.Wrap(p, 0);
        benchmark::DoNotOptimize(p);
        // The mask works as a modulo because the table has 1024 entries, a power of two: 1023 + 1
        // gives 0. Another table size needs another wrap.
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConeTransform);

// ---- whole groups on a block of events ------------------------------------------------------------------

constexpr uint32_t kBlockEvents = 2048;

// The kernel's side without a kernel: a hit's amplitude in dB is its amplitude word.
class CBenchEnv : public CLocEnv
{
public:
    // Hits by channel, each list in order of time. BlockHits hands out pointers into these lists,
    // so the block must not be altered while a group is processing it.
    std::vector<std::vector<TAG_EV_DATA_OUT>> block;
    uint32_t MaxChannel() override { return 8; }
    uint32_t SystemState() override { return 0; }
    double ExactAmpDb(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double ExactEnerDb(const TAG_EV_DATA_OUT& h) override { return h.wEnergy[0]; }
    uint32_t BlockHits(uint32_t c, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        *values = nullptr;
        *hits = c < block.size() && !block[c].empty() ? block[c].data() : nullptr;
        // A channel without hits, or beyond the block, gives a null pointer together with a count
        // of 0.
        return *hits ? uint32_t(block[c].size()) : 0;
    }
    const double* AvgParamet(uint32_t, uint32_t) override { return nullptr; }
    double CalcParam(double raw, uint32_t, uint32_t) override { return raw; }
    void AvgInterval(uint32_t* m, uint32_t* s) override
    {
        *m = 1;
        *s = 0;
    }
    int AlarmProcessing(TAG_EV_DATA_OUT*) override { return 0; }
    void MemFailed(const QString&, uint64_t) override {}
    void ShowFileError(const QString&, const CFileException&) override {}
    int ChanFromString(const QString&) override { return 0; }
    uint32_t ContrVersion() override { return 0; }
    uint32_t ContrCPIIDVersion() override { return 0; }
};

// A block of events: each source's hits at the given sensors' distances, 2 ms apart.
template <class Distances> void MakeBlock(CBenchEnv& env, uint32_t sensors, double velocity, Distances dist)
{
    // Eight lists are made whatever the sensor count, in step with MaxChannel; with four sensors
    // the last four stay empty.
    env.block.assign(8, {});
    for (uint32_t e = 0; e < kBlockEvents; ++e) {
        // The spacing keeps events apart while the travel time stays under 2000 microseconds, that
        // is 6000 mm at 3 mm per microsecond. Longer distances would mix the hits of neighbouring
        // events.
        const int64_t t0 = int64_t(e) * 2000;
        for (uint32_t s = 0; s < sensors; ++s) {
            const double d = dist(e, s);
            const int64_t t = t0 + std::llround(d / velocity);
            TAG_EV_DATA_OUT h{};
            // The microseconds are split into seconds and a rest on top of a fixed base second.
            // Event 600 starts at 1200000, giving base + 1 s and 200000 microseconds.
            h.Time.nSec = uint32_t(1700000000 + t / 1000000);
            h.Time.nMicroSec = int32_t(t % 1000000);
            h.wChannel = uint16_t(s);
            // The amplitude drops by 1 dB per 200 mm and is cut to whole dB: 900 mm gives 75.5,
            // stored as 75. Distances must stay below 16000 mm, or the value turns negative before
            // the unsigned conversion.
            h.wAmp = uint16_t(80 - d / 200);
            h.wDuration = 500;
            h.wCounts = 40;
            h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
            env.block[s].push_back(h);
        }
    }
}

CGroup PlaneRecord(int type, std::vector<CLocalPoint> pts)
{
    CGroup r;
    r.m_nType = type;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 4500;
    r.m_nAntenna = ANTENNA_TRIADS;
    // Has to come before the move on the next line, after which pts no longer holds the points.
    r.m_nChannels = int32_t(pts.size());
    r.m_aPoints = std::move(pts);
    // The two triads share sensors 1 and 2 and name indices up to 3, so callers must pass at least
    // four points.
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{1, 2, 3}, {1, 2, 3}}};
    r.m_nZones = 2;
    r.m_PackFilter.nDuration = 1500;
    r.m_PackFilter.nDeadTime = 1; // free forming
    r.m_nSchemeOpt2 = 1;
    return r;
}

void Report(benchmark::State& state, uint64_t events, uint64_t located)
{
    // The rate flag makes the library divide the total by the elapsed time, so callers pass the
    // sum over all iterations.
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
    state.counters["located/events"] = events ? double(located) / double(events) : 0.0;
}

void BM_Reference_PlanarGroup(benchmark::State& state)
{
    const std::vector<CLocalPoint> pts = {
        {0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}, {3, 0, 1000, 1000, 0}};
    CBenchEnv env;
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(100, 900);
    std::vector<std::array<double, 2>> src(kBlockEvents);
    for (auto& p : src)
        p = {u(rng), u(rng)};
    MakeBlock(env, 4, 3.0, [&](uint32_t e, uint32_t s) {
        return std::hypot(src[e][0] - pts[s].nX, src[e][1] - pts[s].nY);
    });
    CLGroup3 g(env, QStringLiteral("Plate"), 1, LOC_TYPE_PLANAR);
    CGroup r = PlaneRecord(LOC_TYPE_PLANAR, pts);
    r.m_nLength = r.m_nWidth = 1000;
    g.TakeSettings(r);
    g.CalculateAll();
    uint64_t events = 0, located = 0;
    for (auto _ : state) {
        // Every iteration processes the same prepared block again, so making the events is outside
        // the timing, unlike in the geometry benchmarks above.
        g.ProcessNewData(0, 1, 0);
        events += kBlockEvents;
        // Added after each pass, whereas the volume and zonal benchmarks read their total once
        // after the loop.
        located += g.LocatedCount();
    }
    Report(state, events, located);
}
BENCHMARK(BM_Reference_PlanarGroup)->Unit(benchmark::kMillisecond);

void BM_ConeGroup(benchmark::State& state)
{
    CConeDevelop k;
    k.Setup(1000, 1000, 2000);
    // Lays a cone point out on the plane: rho is its distance from the apex, and the arc a becomes
    // the angle a / rho. With a = 0 the result is (c + m_nG, 0).
    auto develop = [&](double c, double a) {
        const double rho = k.m_nS1 + c, phi = a / rho;
        return std::array<double, 2>{rho * std::cos(phi) - k.m_nS1 + k.m_nG, rho * std::sin(phi)};
    };
    const std::array<double, 2> cone[] = {{100, -700}, {100, 700}, {900, -1200}, {900, 1200}};
    std::vector<CLocalPoint> pts;
    std::vector<std::array<double, 2>> plane;
    for (int i = 0; i < 4; ++i) {
        // The unrounded position is kept for the arrival times, while the group gets whole mm, so
        // the two can differ by up to half a mm per axis.
        plane.push_back(develop(cone[i][0], cone[i][1]));
        pts.push_back({i, 0, RoundToInt(plane.back()[0]), RoundToInt(plane.back()[1]), 0});
    }
    CBenchEnv env;
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> c(200, 800), a(-400, 400);
    std::vector<std::array<double, 2>> src(kBlockEvents);
    for (auto& p : src)
        p = develop(c(rng), a(rng));
    MakeBlock(env, 4, 3.0, [&](uint32_t e, uint32_t s) {
        return std::hypot(src[e][0] - plane[s][0], src[e][1] - plane[s][1]);
    });
    CLGroupCone g(env, QStringLiteral("Cone"), 1, 0);
    CGroup r = PlaneRecord(LOC_TYPE_CONE, pts);
    r.m_nLength = 1000;
    r.m_nWidth = 1000;
    r.m_nHeight = 2000;
    g.TakeSettings(r);
    g.CalculateAll();
    uint64_t events = 0, located = 0;
    for (auto _ : state) {
        g.ProcessNewData(0, 1, 0);
        events += kBlockEvents;
        located += g.LocatedCount();
    }
    Report(state, events, located);
}
BENCHMARK(BM_ConeGroup)->Unit(benchmark::kMillisecond);

void BM_VolumeGroup(benchmark::State& state)
{
    CGroup r;
    r.m_nType = LOC_TYPE_VOLUME;
    r.m_nLength = 2000;
    r.m_nWidth = 1500;
    r.m_nHeight = 1000;
    r.m_nVelocity = 5000;
    r.m_nCutoffZone = 4000;
    for (int x : {0, 2000})
        for (int y : {0, 1500})
            for (int z : {0, 1000})
                r.m_aPoints3D.push_back({int32_t(r.m_aPoints3D.size()), 0, x, y, z, 0});
    r.m_nChannels = 8;
    CBenchEnv env;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(0, 2000), y(0, 1500), z(0, 1000);
    std::vector<std::array<double, 3>> src(kBlockEvents);
    for (auto& p : src)
        p = {x(rng), y(rng), z(rng)};
    MakeBlock(env, 8, 5.0, [&](uint32_t e, uint32_t s) {
        const CLocalPoint3D& p = r.m_aPoints3D[s];
        return std::hypot(src[e][0] - p.nX, src[e][1] - p.nY, src[e][2] - p.nZ);
    });
    CLGroup3DCalc g(env, QStringLiteral("Box"), 1);
    g.TakeSettings(r);
    g.CalculateAll();
    g.Restart(1, 1);
    uint64_t events = 0;
    for (auto _ : state) {
        g.ProcessNewData(0, 1, 0);
        events += kBlockEvents;
    }
    Report(state, events, g.LocatedEvents());
}
BENCHMARK(BM_VolumeGroup)->Unit(benchmark::kMillisecond);

void BM_ZonalGroup(benchmark::State& state)
{
    CGroup r;
    r.m_nType = LOC_TYPE_ZONAL;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3000;
    r.m_nSensorSize = 3;
    for (int i = 0; i < 4; ++i)
        r.m_aPoints3D.push_back({i, 0, 0, 0, 0, 0});
    r.m_nChannels = 4;
    CBenchEnv env;
    // The distances are made up, since all points lie at the origin. The first sensor changes with
    // each event: for e = 1 sensor 3 is hit at 0, then 0, 1 and 2 follow at 100, 200 and 300
    // microseconds. Each sensor comes first in 512 of the 2048 events.
    MakeBlock(env, 4, 3.0, [&](uint32_t e, uint32_t s) { return double((s + e) % 4) * 300; });
    CLGroupZon g(env, QStringLiteral("Zones"), 1);
    g.TakeSettings(r);
    g.CalculateAll();
    g.Restart(1, 1);
    uint64_t events = 0;
    for (auto _ : state) {
        g.ProcessNewData(0, 1, 0);
        events += kBlockEvents;
    }
    // The located count is taken from the burst numbering, read once after the loop, so it spans
    // all iterations just as events does.
    Report(state, events, g.NextBurstNumber() - 1);
}
BENCHMARK(BM_ZonalGroup)->Unit(benchmark::kMillisecond);

} // namespace

namespace zk
{
// Defined outside the unnamed namespace so that other translation units can link to it. The table
// is empty and static, so the returned reference stays valid after the call.
const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable table{};
    return table;
}
QString ModuleAppName()
{
    return QStringLiteral("bench");
}
} // namespace zk

BENCHMARK_MAIN();
