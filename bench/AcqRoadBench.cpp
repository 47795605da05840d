// How many hits a second the kernel's acquisition road takes on one core: driver records (hits of
// eight board channels, with an averages and a noise record per channel and interval) dispatched
// by the data manager through its handlers into the block storages and the record writer, whose
// data file is /dev/null (the road, not the disk, is measured). Blocks complete once per interval
// (with no window registered). Beside it, in the same run, a plain copy of the same bytes.
#include "driver/DrvRecords.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr uint32_t kChannels = 8;
constexpr uint32_t kHitsPerInterval = 20000; // hits of one averaging interval (1 s), all channels
constexpr uint32_t kRecord = zkdrv::DRV_RECORD_SIZE;
constexpr uint32_t kBatchRecords = 0x10000 / kRecord; // one poll of the driver

// One interval of records, times relative to the interval's start (board form: time counter in ms,
// microseconds in the low part); the interval records at its end.
std::vector<uint8_t> IntervalTemplate(uint32_t* hits)
{
    std::vector<uint8_t> out;
    auto put = [&](const auto& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        out.insert(out.end(), p, p + sizeof(r));
    };
    uint32_t n = 0;
    for (uint32_t i = 0; i < kHitsPerInterval; ++i) {
        zkdrv::DrvHitRecord h{};
        h.head.wChannel = uint16_t(1 + i % kChannels);
        h.head.wModule = 1;
        h.head.wType = zkdrv::REC_HIT;
        const uint32_t us = uint32_t(uint64_t(i) * 1000000 / kHitsPerInterval);
        h.head.wTimeLow = uint16_t(us % 1000);
        h.head.wTickLow = uint16_t(us / 1000);
        h.wDuration = uint16_t(50 + i % 200);
        h.wAmplitude = uint16_t(100 + (i * 37) % 1500);
        h.wRise = uint16_t(5 + i % 40);
        h.wCounts = uint16_t(1 + i % 30);
        h.wWord22 = uint16_t(i);
        h.wWord24 = uint16_t(i >> 3);
        put(h);
        ++n;
    }
    for (uint16_t c = 1; c <= kChannels; ++c) {
        zkdrv::DrvAverageRecordOld a{};
        a.wChannel = c;
        a.wModule = 1;
        a.wType = zkdrv::REC_AVERAGE;
        a.dwKey = 1000; // the interval's end, ms
        a.dwAmplitudeSum = 1000;
        a.dwDurationSum = 2000;
        a.dwCountsSum = 300;
        put(a);
        zkdrv::DrvNoiseRecord z{};
        z.wChannel = c;
        z.wModule = 1;
        z.wType = zkdrv::REC_NOISE;
        z.dwKey = 1000;
        z.wNoiseCount = 1;
        z.wNoiseSum = 9;
        z.wHits = uint16_t(kHitsPerInterval / kChannels);
        put(z);
    }
    *hits = n;
    return out;
}

// The kernel with one board of eight channels, prepared and running, writing to /dev/null.
struct SRoad {
    CKernel kernel;
    QFile sink{QStringLiteral("/dev/null")};
    SRoad()
    {
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        kernel.m_pDataMan = new CDataMan(&kernel);
        kernel.H_SetTimeQuant(1000);
        kernel.H_SetDataSize(kRecord);
        CZelkorHard& h = *kernel.m_pHard;
        h.m_nDevices = 1;
        h.m_arDeviceTable = {1};
        h.m_arDisplayNums = {1};
        h.m_arDevKinds = {3};
        h.m_arDevFlags1 = {0};
        h.m_arDevFlags2 = {0};
        h.m_arChanPerDevice = {kChannels};
        h.m_arDevStates = {7};
        h.RebuildChannels(kChannels);
        kernel.H_UpdateMaxChan();
        CDataMan& d = *kernel.m_pDataMan;
        d.QueryStart();
        h.m_nStartTime = 1000000;
        h.m_bRunning = 1;
        d.StartAcquisition();
        sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        kernel.D_SetDataFilePtr(&sink);
    }
};

// Copies the template into the poll buffer a batch at a time, the times moved to interval k.
void FillBatch(const std::vector<uint8_t>& tmpl, uint32_t first, uint32_t count, uint32_t k, uint8_t* out)
{
    std::memcpy(out, tmpl.data() + size_t(first) * kRecord, size_t(count) * kRecord);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* r = out + size_t(i) * kRecord;
        uint16_t type;
        std::memcpy(&type, r + 4, 2);
        if (type == zkdrv::REC_HIT) {
            uint16_t ms;
            std::memcpy(&ms, r + 10, 2);
            const uint32_t t = ms + 1000 * k;
            std::memcpy(r + 10, &t, 4);
        } else {
            const uint32_t key = 1000 * (k + 1);
            std::memcpy(r + 8, &key, 4);
        }
    }
}

std::unique_ptr<SRoad> g_road; // made once the application object exists

void BM_AcqRoad(benchmark::State& state)
{
    if (!g_road)
        g_road = std::make_unique<SRoad>();
    SRoad& road = *g_road;
    uint32_t hitsPerInterval = 0;
    const std::vector<uint8_t> tmpl = IntervalTemplate(&hitsPerInterval);
    const uint32_t records = uint32_t(tmpl.size() / kRecord);
    std::vector<uint8_t> batch(0x10000 + kRecord, 0);
    CDataMan& d = *road.kernel.m_pDataMan;
    static uint32_t k = 1;
    uint64_t hits = 0;
    const uint64_t keptBefore = d.m_nHits;
    for (auto _ : state) {
        // One interval: its records in poll-sized batches, the interval records at its end.
        for (uint32_t first = 0; first < records; first += kBatchRecords) {
            const uint32_t n = std::min(kBatchRecords, records - first);
            FillBatch(tmpl, first, n, k, batch.data());
            d.DispatchRecords(0, batch.data(), uint32_t(batch.size()), n);
        }
        hits += hitsPerInterval;
        ++k;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    // Every hit passes the handler's rules and is written (a check that the road did the work).
    state.counters["written/hits"] = hits ? double(d.m_nHits - keptBefore) / double(hits) : 0.0;
}
BENCHMARK(BM_AcqRoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same bytes, batch by batch, only copied (and their times moved) as the driver hands them over.
void BM_PlainCopy(benchmark::State& state)
{
    uint32_t hitsPerInterval = 0;
    const std::vector<uint8_t> tmpl = IntervalTemplate(&hitsPerInterval);
    const uint32_t records = uint32_t(tmpl.size() / kRecord);
    std::vector<uint8_t> batch(0x10000 + kRecord, 0);
    uint32_t k = 1;
    uint64_t hits = 0;
    for (auto _ : state) {
        for (uint32_t first = 0; first < records; first += kBatchRecords) {
            const uint32_t n = std::min(kBatchRecords, records - first);
            FillBatch(tmpl, first, n, k, batch.data());
            benchmark::DoNotOptimize(batch.data());
            benchmark::ClobberMemory();
        }
        hits += hitsPerInterval;
        ++k;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_road.reset();
    return 0;
}
