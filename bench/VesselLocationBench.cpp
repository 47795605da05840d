// How many events a second each vessel and volume geometry locates on one core, from synthetic
// events with exact arrival times (each source at its own place), and how far the located points
// lie from the sources (counter err_mm, the mean). The reference in the same run is the making of
// the events' arrival times alone, which every geometry's figure includes.
#include "location/ConeDevelop.h"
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

constexpr double kPi = std::numbers::pi;
constexpr int kSources = 64;

std::array<double, 3> Unit(double lat, double lon)
{
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double Angle(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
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
        for (double axial : {500.0, 2000.0, 3500.0})
            for (int k = 0; k < 4; ++k)
                params.m_pSensors.push_back({VESSEL_FROM_SEAM1, axial, k * kPi / 2 * R, 0});
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> ax(800, 3200), arc(-kPi * R, kPi * R);
        for (int i = 0; i < kSources; ++i)
            sources.push_back({ax(rng), arc(rng)});
    }
    std::vector<CVesselHit> Hits(int i) const
    {
        std::vector<std::pair<double, int>> t;
        for (size_t s = 0; s < params.m_pSensors.size(); ++s) {
            const CVesselSensor& q = params.m_pSensors[s];
            const double d = std::hypot(sources[size_t(i)][0] - q.m_dPos,
                                        std::remainder(sources[size_t(i)][1] - q.m_dArc, 2 * kPi * R));
            t.push_back({d / (V * 0.001), int(s)});
        }
        std::sort(t.begin(), t.end());
        std::vector<CVesselHit> hits;
        for (const auto& [time, s] : t)
            hits.push_back({s, time - t[0].first, 0});
        return hits;
    }
};

void BM_Reference_EventTimes(benchmark::State& state)
{
    const SVessel v(20);
    int i = 0;
    for (auto _ : state) {
        auto hits = v.Hits(i);
        benchmark::DoNotOptimize(hits.data());
        i = (i + 1) % kSources;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Reference_EventTimes);

void BM_CylinderModel(benchmark::State& state)
{
    const SVessel v(double(state.range(0)));
    CVesselModel m;
    if (!m.Init(v.params)) {
        state.SkipWithError("model");
        return;
    }
    double err = 0;
    int64_t n = 0;
    int i = 0;
    for (auto _ : state) {
        auto hits = v.Hits(i);
        if (m.Locate(hits.data(), int32_t(hits.size())) > 0) {
            const CVesselCell c = m.Result().m_Cell;
            const double mer = c.m_nMer - m.m_Head1.m_dArc * SVessel::R;
            err += std::hypot(mer - v.sources[size_t(i)][0],
                              std::remainder(c.m_nCirc - v.sources[size_t(i)][1], 2 * kPi * SVessel::R));
            ++n;
        }
        i = (i + 1) % kSources;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["err_mm"] = n ? err / double(n) : -1;
    state.counters["located"] = double(n) / double(state.iterations());
}
BENCHMARK(BM_CylinderModel)->Arg(20)->Arg(50)->Unit(benchmark::kMillisecond);

// ---- sphere: the latitude-ring grid -------------------------------------------------------------------

void BM_SphereGrid(benchmark::State& state)
{
    const double R = 2000, V = 3.0;
    std::vector<CLocalPoint3D> sensors;
    for (double lat : {-0.6, 0.6})
        for (int k = 0; k < 4; ++k) {
            const double lon = k * kPi / 2 + (lat > 0 ? kPi / 4 : 0);
            sensors.push_back({k, 0, RoundToInt(lon * R), RoundToInt(lat * R), 0, 0});
        }
    CSphereGrid g;
    if (!g.Init(R, double(state.range(0)), V, 3060, sensors, 100000)) {
        state.SkipWithError("grid");
        return;
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> lat(-1.2, 1.2), lon(0, 2 * kPi);
    std::vector<std::array<double, 3>> src;
    for (int i = 0; i < kSources; ++i)
        src.push_back(Unit(lat(rng), lon(rng)));
    double err = 0;
    int64_t n = 0;
    int i = 0;
    for (auto _ : state) {
        const auto& sv = src[size_t(i)];
        std::vector<std::pair<double, int>> t;
        for (size_t s = 0; s < sensors.size(); ++s)
            t.push_back({Angle(sv, Unit(sensors[s].nY / R, sensors[s].nX / R)) * R / V, int(s)});
        std::sort(t.begin(), t.end());
        std::vector<CSphereGrid::Hit> hits;
        for (const auto& [time, s] : t)
            hits.push_back({time - t[0].first, s, 0});
        CSphereGrid::Result r;
        if (g.LocateOnGrid(hits.data(), int32_t(hits.size()), &r)) {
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
        for (size_t k = 0; k < sensors.size(); ++k)
            times[k] = std::hypot(p[0] - sensors[k][0], p[1] - sensors[k][1], p[2] - sensors[k][2]) / 5;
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
        ZPOINT p = pts[i];
        k.ToConeCoords(p, 0);
        k.Wrap(p, 0);
        benchmark::DoNotOptimize(p);
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConeTransform);

} // namespace

BENCHMARK_MAIN();
