// How many events a second the location engine locates on one core: a planar group of four
// sensors at the corners of a 1 m square takes one block of synthetic events (each source at its
// own place inside the square, four hits with whole-microsecond arrival times, 2 ms apart) and
// forms, solves, checks and records them, with the kernel's own unit conversions and alarm call.
// Beside it, in the same run, the floor every group pays for the same block: copying the block's
// hits into its store, resetting and sorting them, without forming or solving.
#include "BenchDataFile.h"
#include "common/ModuleStrings.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "location/KernelLocEnv.h"
#include "location/LGroup3.h"
#include "platform/MsgBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr uint32_t kChannels = 8;
constexpr uint32_t kEvents = 4096; // events of the block
constexpr double kV = 3.0;         // mm/us

// The kernel of one board of eight channels (its conversions and queries), no acquisition.
struct SKernel {
    CKernel kernel;
    SKernel()
    {
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        benchfiles::MakeOneBoardKernel(kernel, kChannels);
    }
};
std::unique_ptr<SKernel> g_kernel; // made once the application object exists

// The kernel's side of the location, with the block's hits made here.
class CBenchEnv : public CKernelLocEnv
{
public:
    using CKernelLocEnv::CKernelLocEnv;
    uint32_t BlockHits(uint32_t c, const TAG_EV_DATA_OUT** hits, const uint64_t** values) override
    {
        *values = nullptr;
        *hits = c < block.size() && !block[c].empty() ? block[c].data() : nullptr;
        return *hits ? uint32_t(block[c].size()) : 0;
    }
    std::vector<std::vector<TAG_EV_DATA_OUT>> block;
};

const int32_t kSx[4] = {0, 1000, 1000, 0}, kSy[4] = {0, 0, 1000, 1000};

void MakeBlock(CBenchEnv& env)
{
    env.block.assign(kChannels, {});
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(50, 950);
    for (uint32_t e = 0; e < kEvents; ++e) {
        const double x = pos(rng), y = pos(rng);
        const int64_t t0 = int64_t(e) * 2000;
        for (uint16_t s = 0; s < 4; ++s) {
            const double d = std::hypot(x - kSx[s], y - kSy[s]);
            const int64_t t = t0 + std::llround(d / kV);
            TAG_EV_DATA_OUT h{};
            h.Time.nSec = uint32_t(1700000000 + t / 1000000);
            h.Time.nMicroSec = int32_t(t % 1000000);
            h.wChannel = s;
            h.wAmp = uint16_t(4000 - d * 2);
            h.wDuration = 500;
            h.wRiseTime = 20;
            h.wCounts = 40;
            h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
            env.block[s].push_back(h);
        }
    }
}

CGroup Square(int antenna, bool freeForming, bool velocitySearch)
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_nLength = 1000;
    r.m_nWidth = 1000;
    r.m_nVelocity = velocitySearch ? 2700 : 3000;
    r.m_nCutoffZone = 3000;
    r.m_nAntenna = antenna;
    r.m_nChannels = 4;
    for (int s = 0; s < 4; ++s)
        r.m_aPoints.push_back({s, 0, kSx[s], kSy[s], 0});
    if (antenna == ANTENNA_QUADS) {
        r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
        r.m_nZones = 1;
    } else {
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
        r.m_nZones = 2;
    }
    r.m_bQuadCheck = velocitySearch;
    r.m_bVelocityFit = velocitySearch;
    r.m_nQuadResidual = 20;
    r.m_nVelocityFitHigh = 4000;
    r.m_nVelocityFitLow = 2000;
    r.m_PackFilter.nDuration = 1500;
    r.m_PackFilter.nDeadTime = freeForming;
    r.m_PackFilter.nMemberMode = 1;
    return r;
}

void RunLocation(benchmark::State& state, int antenna, bool freeForming, bool velocitySearch)
{
    if (!g_kernel)
        g_kernel = std::make_unique<SKernel>();
    CBenchEnv env(g_kernel->kernel);
    MakeBlock(env);
    CLGroup3 g(env, QStringLiteral("Square"), 1, LOC_TYPE_PLANAR);
    g.TakeSettings(Square(antenna, freeForming, velocitySearch));
    g.CalculateAll();
    uint64_t events = 0, located = 0;
    for (auto _ : state) {
        g.ProcessNewData(0, 1, 0);
        events += kEvents;
        located += g.LocatedCount();
    }
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
    state.counters["located/events"] = events ? double(located) / double(events) : 0.0;
}

void BM_PlanarQuads(benchmark::State& state)
{
    RunLocation(state, ANTENNA_QUADS, true, false);
}
BENCHMARK(BM_PlanarQuads)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlanarTriads(benchmark::State& state)
{
    RunLocation(state, ANTENNA_TRIADS, true, false);
}
BENCHMARK(BM_PlanarTriads)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlanarQuadsPerAntenna(benchmark::State& state)
{
    RunLocation(state, ANTENNA_QUADS, false, false);
}
BENCHMARK(BM_PlanarQuadsPerAntenna)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlanarQuadsVelocitySearch(benchmark::State& state)
{
    RunLocation(state, ANTENNA_QUADS, true, true);
}
BENCHMARK(BM_PlanarQuadsVelocitySearch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor: the block's hits into the store, reset and sorted; nothing formed.
void BM_StoreOnly(benchmark::State& state)
{
    if (!g_kernel)
        g_kernel = std::make_unique<SKernel>();
    CBenchEnv env(g_kernel->kernel);
    MakeBlock(env);
    CLGroup3 g(env, QStringLiteral("Square"), 1, LOC_TYPE_PLANAR);
    g.TakeSettings(Square(ANTENNA_QUADS, true, false));
    g.CalculateAll();
    uint64_t events = 0;
    for (auto _ : state) {
        g.PrepareLocStorage(0);
        benchmark::DoNotOptimize(g.Store(0).hits.data());
        for (uint32_t c = 0; c < kChannels; ++c)
            const_cast<CLGroup::SChanStore&>(g.Store(c)).count = 0;
        events += kEvents;
    }
    state.counters["events/s"] = benchmark::Counter(double(events), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

// The benchmark shows no texts of its own.
namespace zk
{
const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable table{};
    return table;
}
QString ModuleAppName()
{
    return QStringLiteral("bench_location");
}
} // namespace zk

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_kernel.reset();
    return 0;
}
