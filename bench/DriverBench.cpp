// How many hit records a second the simulated driver streams in its stress setting, read the way
// the kernel's poll thread reads them (64 KiB at a time). The driver must be far faster than the
// kernel's record road, so that a throughput test of the kernel measures the kernel.
#include "driver/ZKD_Drv_M.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

const char kStress[] = R"(
[simulation]
stress = 1
[device]
kind = 3
channels = 8
[device]
kind = 6
channels = 8
)";

void OpenStress()
{
    ZKD_Sim_Shutdown();
    ZKD_Sim_SetScenarioText(kStress);
    ZKD_Sim_SetSpeed(0.0);
    ZKD_TARGETS targets{};
    ZKD_Drv_M_DLL(2);
    ZKD_Drv_M_Init(0, &targets);
    ZKD_Drv_M_Start(0, 0);
}

void BM_StressHitsPerSecond(benchmark::State& state)
{
    OpenStress();
    std::vector<uint8_t> buffer(0x10000);
    uint64_t hits = 0;
    for (auto _ : state) {
        uint32_t count = 0;
        if (ZKD_Drv_M_GetData(0, buffer.data(), 0x10000, &count) != 0 || count == 0) {
            state.SkipWithError("the stress stream delivered nothing");
            break;
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t type;
            std::memcpy(&type, buffer.data() + 32 * i + 4, 2);
            hits += type == 0xAF01;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["hits/s"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(hits) * 32);
    ZKD_Sim_Shutdown();
}
BENCHMARK(BM_StressHitsPerSecond)->Unit(benchmark::kMicrosecond);

// The ordinary simulation: one second of the default plate, simulated as fast as possible.
void BM_SimulatedSecondOfDefaultPlate(benchmark::State& state)
{
    ZKD_Sim_Shutdown();
    ZKD_Sim_SetScenarioFile(nullptr);
    ZKD_Sim_SetSpeed(0.0);
    ZKD_TARGETS targets{};
    ZKD_Drv_M_DLL(2);
    ZKD_Drv_M_Init(0, &targets);
    ZKD_Drv_M_Start(0, 0);
    std::vector<uint8_t> buffer(0x10000);
    uint64_t records = 0;
    for (auto _ : state) {
        ZKD_Sim_Advance(1000000);
        uint32_t count = 0;
        do {
            ZKD_Drv_M_GetData(0, buffer.data(), 0x10000, &count);
            records += count;
        } while (count > 0);
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    ZKD_Sim_Shutdown();
}
BENCHMARK(BM_SimulatedSecondOfDefaultPlate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
