// How many hits a second the kernel's acquisition road takes on one core, against a reference
// measured in the same run.
//
// The road: driver records (hits spread evenly over the channels, then an averages and a noise
// record per channel at the end of each interval) dispatched by the data manager through its
// handlers into the block storages and the record writer, whose data file is /dev/null (the road,
// not the disk, is measured). Blocks complete once per interval (with no window registered).
//
// The reference: a tight loop that does only the road's per-hit work on the same bytes: the
// record type, the channel from a direct table, the admission checks in integers, the time, the
// kernel hit built in its channel's block buffer and in the write buffer behind its head, the
// arrival list, and the write-out of the buffer to /dev/null at the same fill. No locks, no calls,
// no interval records.
//
// Both run with one board of 8 channels and with 8 boards of 8 channels (64), the four cases
// interleaved at random and repeated. The ratios come from pairs (BM_Pair): two cases whose
// intervals alternate within each repetition, each timed on its own, so that a ratio is taken
// from the same stretch of time and the machine's changing load does not spread it. The summary
// at the end gives the medians of the pairs' ratios.
#include "driver/DrvRecords.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kChannelsPerBoard = 8;
constexpr uint32_t kHitsPerInterval = 20000; // hits of one averaging interval (1 s), all channels
constexpr uint32_t kRecord = zkdrv::DRV_RECORD_SIZE;
constexpr uint32_t kBatchRecords = 0x10000 / kRecord; // one poll of the driver
constexpr uint32_t kTimeQuant = 1000;
constexpr uint32_t kStartSec = 1000000;

uint16_t BoardOf(uint32_t channel)
{
    return uint16_t(1 + channel / kChannelsPerBoard);
}
uint16_t NumberOnBoard(uint32_t channel)
{
    return uint16_t(1 + channel % kChannelsPerBoard);
}

// One interval of records, times relative to the interval's start (board form: time counter in ms,
// microseconds in the low part); the interval records at its end.
std::vector<uint8_t> IntervalTemplate(uint32_t channels)
{
    std::vector<uint8_t> out;
    auto put = [&](const auto& r) {
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        out.insert(out.end(), p, p + sizeof(r));
    };
    for (uint32_t i = 0; i < kHitsPerInterval; ++i) {
        const uint32_t c = i % channels;
        zkdrv::DrvHitRecord h{};
        h.head.wChannel = NumberOnBoard(c);
        h.head.wModule = BoardOf(c);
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
        h.cGain = int8_t(i % 3);
        h.bFlags = uint8_t(i & 0x7B);
        put(h);
    }
    for (uint32_t c = 0; c < channels; ++c) {
        zkdrv::DrvAverageRecordOld a{};
        a.wChannel = NumberOnBoard(c);
        a.wModule = BoardOf(c);
        a.wType = zkdrv::REC_AVERAGE;
        a.dwKey = 1000; // the interval's end, ms
        a.dwAmplitudeSum = 1000;
        a.dwDurationSum = 2000;
        a.dwCountsSum = 300;
        put(a);
        zkdrv::DrvNoiseRecord z{};
        z.wChannel = NumberOnBoard(c);
        z.wModule = BoardOf(c);
        z.wType = zkdrv::REC_NOISE;
        z.dwKey = 1000;
        z.wNoiseCount = 1;
        z.wNoiseSum = 9;
        z.wHits = uint16_t(kHitsPerInterval / channels);
        put(z);
    }
    return out;
}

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

// The stream of one case: the template, the poll buffer and the interval counter.
struct SStream {
    explicit SStream(uint32_t channels) : tmpl(IntervalTemplate(channels)), batch(0x10000 + kRecord, 0) {}
    uint32_t Records() const { return uint32_t(tmpl.size() / kRecord); }
    std::vector<uint8_t> tmpl;
    std::vector<uint8_t> batch;
    uint32_t k = 1;
};

// The kernel with boards of eight channels, prepared and running, writing to /dev/null.
struct SRoad {
    CKernel kernel;
    QFile sink{QStringLiteral("/dev/null")};
    SStream stream;
    explicit SRoad(uint32_t channels) : stream(channels)
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        kernel.m_pDataMan = new CDataMan(&kernel);
        kernel.H_SetTimeQuant(kTimeQuant);
        kernel.H_SetDataSize(kRecord);
        CZelkorHard& h = *kernel.m_pHard;
        const uint32_t boards = channels / kChannelsPerBoard;
        h.m_nDevices = boards;
        h.m_arDeviceTable.clear();
        h.m_arDisplayNums.clear();
        for (uint32_t b = 1; b <= boards; ++b) {
            h.m_arDeviceTable.push_back(b);
            h.m_arDisplayNums.push_back(b);
        }
        h.m_arDevKinds.assign(boards, 3);
        h.m_arDevFlags1.assign(boards, 0);
        h.m_arDevFlags2.assign(boards, 0);
        h.m_arChanPerDevice.assign(boards, kChannelsPerBoard);
        h.m_arDevStates.assign(boards, 7);
        h.RebuildChannels(channels);
        kernel.H_UpdateMaxChan();
        CDataMan& d = *kernel.m_pDataMan;
        d.QueryStart();
        h.m_nStartTime = kStartSec;
        h.m_bRunning = 1;
        d.StartAcquisition();
        sink.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        kernel.D_SetDataFilePtr(&sink);
    }
};

std::map<uint32_t, std::unique_ptr<SRoad>> g_roads; // made once the application object exists

SRoad& Road(uint32_t channels)
{
    std::unique_ptr<SRoad>& slot = g_roads[channels];
    if (!slot)
        slot = std::make_unique<SRoad>(channels);
    return *slot;
}

// One interval of the road: its records in poll-sized batches, the interval records at its end.
// Returns the hits it carried.
uint64_t RoadInterval(SRoad& road)
{
    SStream& s = road.stream;
    const uint32_t records = s.Records();
    CDataMan& d = *road.kernel.m_pDataMan;
    for (uint32_t first = 0; first < records; first += kBatchRecords) {
        const uint32_t n = std::min(kBatchRecords, records - first);
        FillBatch(s.tmpl, first, n, s.k, s.batch.data());
        d.DispatchRecords(0, s.batch.data(), uint32_t(s.batch.size()), n);
    }
    ++s.k;
    return kHitsPerInterval;
}

void BM_Road(benchmark::State& state)
{
    SRoad& road = Road(uint32_t(state.range(0)));
    CDataMan& d = *road.kernel.m_pDataMan;
    uint64_t hits = 0;
    const uint64_t keptBefore = d.m_nHits;
    for (auto _ : state)
        hits += RoadInterval(road);
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    // Every hit passes the handler's rules and is written (a check that the road did the work).
    state.counters["written/hits"] = hits ? double(d.m_nHits - keptBefore) / double(hits) : 0.0;
}

// ---- The reference ------------------------------------------------------------------------------

// Per-channel values the per-hit work needs, flat.
struct SRefChannel {
    uint32_t nAdcLimit;
    int32_t nTimeOffset;
    int32_t nGainOffset;
    uint32_t nQuant;
};

struct SReference {
    explicit SReference(uint32_t channels)
        : stream(channels), chans(channels), bufs(channels), counts(channels, 0), arrival(kHitsPerInterval * 2),
          record(5120, 0)
    {
        for (uint32_t c = 0; c < channels; ++c) {
            chans[c] = SRefChannel{4096, 0, 20, kTimeQuant};
            bufs[c].resize(kHitsPerInterval);
        }
        // Direct table: board number -> first channel index (the boards are numbered from 1).
        boardBase.assign(1 + channels / kChannelsPerBoard, -1);
        for (uint32_t c = 0; c < channels; c += kChannelsPerBoard)
            boardBase[BoardOf(c)] = int32_t(c);
        fd = ::open("/dev/null", O_WRONLY);
    }
    ~SReference()
    {
        if (fd >= 0)
            ::close(fd);
    }
    SStream stream;
    std::vector<SRefChannel> chans;
    std::vector<int32_t> boardBase;
    std::vector<std::vector<TAG_EV_DATA_OUT>> bufs;
    std::vector<uint32_t> counts;
    std::vector<uint16_t> arrival;
    uint32_t arrivals = 0;
    std::vector<uint32_t> record; // the write buffer, 20480 bytes
    uint32_t fill = 0;            // in words
    uint64_t written = 0;
    int fd = -1;
    TAG_AETIME start{kStartSec, 0};
    TAG_AETIME block{kStartSec, 0};
};

inline uint16_t W(const uint8_t* r, uint32_t o)
{
    uint16_t v;
    std::memcpy(&v, r + o, 2);
    return v;
}
inline uint32_t D(const uint8_t* r, uint32_t o)
{
    uint32_t v;
    std::memcpy(&v, r + o, 4);
    return v;
}

// The per-hit work of the road on one batch.
void ReferenceBatch(SReference& ref, const uint8_t* batch, uint32_t count)
{
    const int64_t window = 2 * 1000000;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = batch + size_t(i) * kRecord;
        if (W(rec, 4) != zkdrv::REC_HIT)
            continue;
        const uint32_t board = W(rec, 2);
        const uint32_t number = W(rec, 0);
        if (board >= ref.boardBase.size() || ref.boardBase[board] < 0 || number == 0 ||
            number > kChannelsPerBoard)
            continue;
        const uint32_t c = uint32_t(ref.boardBase[board]) + number - 1;
        const SRefChannel& ch = ref.chans[c];
        const uint16_t ext = 0; // boards of the old form
        const uint32_t amp = W(rec, 16);
        if (amp > ch.nAdcLimit)
            continue;
        const uint16_t duration = W(rec, 14) ? W(rec, 14) : 1;
        const uint16_t rise = W(rec, 18);
        if (4u * rise > 4u * duration + 8u)
            continue;
        const int64_t e = int64_t(ch.nQuant) * D(rec, 10) + ch.nTimeOffset + W(rec, 8) + ref.start.nMicroSec;
        TAG_AETIME t{uint32_t(ref.start.nSec + e / 1000000), int32_t(e % 1000000)};
        const int64_t diff = (int64_t(t.nSec) - ref.block.nSec) * 1000000 + (t.nMicroSec - ref.block.nMicroSec);
        if (diff > window || diff < -window)
            continue;
        TAG_EV_DATA_OUT& h = ref.bufs[c][ref.counts[c]];
        h.Time = t;
        h.wChannel = uint16_t(c);
        h.wAmp = uint16_t(amp);
        h.wDuration = duration;
        h.wFlags = ext;
        h.wRiseTime = rise;
        const uint8_t flags = rec[29];
        h.wFlagsA = uint16_t(((flags >> 5) & 1) | ((flags >> 3) & 2));
        h.wFlagsB = uint16_t(((flags >> 6) & 1) | ((flags >> 2) & 2) | ((flags << 1) & 4) | ((flags << 3) & 8));
        h.wCounts = W(rec, 20);
        h.wLocAtten = 0;
        std::memcpy(h.wEnergy, rec + 22, 6);
        h.wLocTime = 0;
        h.bLocStatus = 0;
        h.bSubMicro = 0;
        h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
        h.nGain = ch.nGainOffset + int8_t(rec[28]);
        ++ref.counts[c];
        ref.arrival[ref.arrivals++] = uint16_t(c);
        uint32_t* at = ref.record.data() + ref.fill;
        *at = zk::records::MakeRecordHeader(zk::records::REC_HIT, sizeof(TAG_EV_DATA_OUT));
        std::memcpy(at + 1, &h, sizeof(h));
        ref.fill += 1 + sizeof(TAG_EV_DATA_OUT) / 4;
        ++ref.written;
        if (ref.fill >= CDataMan::kFlushWords) {
            if (::write(ref.fd, ref.record.data(), size_t(ref.fill) * 4) < 0)
                std::abort();
            ref.fill = 0;
        }
    }
}

std::map<uint32_t, std::unique_ptr<SReference>> g_refs;

SReference& Reference(uint32_t channels)
{
    std::unique_ptr<SReference>& slot = g_refs[channels];
    if (!slot)
        slot = std::make_unique<SReference>(channels);
    return *slot;
}

// One interval of the reference; returns the hits it carried.
uint64_t ReferenceInterval(SReference& ref)
{
    SStream& s = ref.stream;
    const uint32_t records = s.Records();
    for (uint32_t first = 0; first < records; first += kBatchRecords) {
        const uint32_t n = std::min(kBatchRecords, records - first);
        FillBatch(s.tmpl, first, n, s.k, s.batch.data());
        ReferenceBatch(ref, s.batch.data(), n);
    }
    // The block ends: the next interval's hits start in empty buffers.
    std::fill(ref.counts.begin(), ref.counts.end(), 0u);
    ref.arrivals = 0;
    ref.block.nSec = kStartSec + s.k;
    ++s.k;
    benchmark::ClobberMemory();
    return kHitsPerInterval;
}

void BM_Reference(benchmark::State& state)
{
    SReference& ref = Reference(uint32_t(state.range(0)));
    uint64_t hits = 0;
    const uint64_t writtenBefore = ref.written;
    for (auto _ : state)
        hits += ReferenceInterval(ref);
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    state.counters["written/hits"] = hits ? double(ref.written - writtenBefore) / double(hits) : 0.0;
}

// ---- Pairs ----------------------------------------------------------------------------------------

// A case of the pairs: the road or the reference, with its channel count.
struct SCase {
    bool road;
    uint32_t channels;
};

uint64_t CaseInterval(const SCase& c)
{
    return c.road ? RoadInterval(Road(c.channels)) : ReferenceInterval(Reference(c.channels));
}

// Intervals of one case in a turn: a few, so that each turn starts with a case's own data mostly
// still cached, as in its own benchmark, and still short (milliseconds) against the load's changes.
constexpr int kTurn = 4;

// Two cases measured in the same stretch of time: their turns alternate (the order swapped every
// iteration) and each is timed on its own, so that a change of the machine's load falls on both
// alike and the ratio of their rates is taken within every repetition. Each interval is the same
// work as in the case's own benchmark.
void BM_Pair(benchmark::State& state, SCase a, SCase b)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration ta{}, tb{};
    uint64_t ha = 0, hb = 0;
    bool aFirst = true;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kTurn; ++i)
            if (aFirst)
                ha += CaseInterval(a);
            else
                hb += CaseInterval(b);
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kTurn; ++i)
            if (aFirst)
                hb += CaseInterval(b);
            else
                ha += CaseInterval(a);
        const Clock::time_point t2 = Clock::now();
        ta += aFirst ? t1 - t0 : t2 - t1;
        tb += aFirst ? t2 - t1 : t1 - t0;
        aFirst = !aFirst;
    }
    const double sa = std::chrono::duration<double>(ta).count();
    const double sb = std::chrono::duration<double>(tb).count();
    const double ra = sa > 0 ? double(ha) / sa : 0.0;
    const double rb = sb > 0 ? double(hb) / sb : 0.0;
    state.counters["hits/s"] = ra;
    state.counters["other hits/s"] = rb;
    state.counters["ratio"] = rb > 0 ? ra / rb : 0.0;
}

BENCHMARK(BM_Road)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK(BM_Reference)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);
BENCHMARK_CAPTURE(BM_Pair, road8_reference8, SCase{true, 8}, SCase{false, 8})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_Pair, road64_reference64, SCase{true, 64}, SCase{false, 64})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5);
BENCHMARK_CAPTURE(BM_Pair, road64_road8, SCase{true, 64}, SCase{true, 8})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5);

// Console output, and the median rate of every case kept for the summary.
class CSummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                const std::string name = r.run_name.function_name + "/" + r.run_name.args;
                for (const char* counter : {"hits/s", "ratio"}) {
                    const auto it = r.counters.find(counter);
                    if (it != r.counters.end())
                        medians[name + " " + counter] = it->second.value;
                }
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void Summary() const
    {
        auto value = [this](const std::string& name) {
            const auto it = medians.find(name);
            return it == medians.end() ? 0.0 : it->second;
        };
        const double r8 = value("BM_Road/8 hits/s"), r64 = value("BM_Road/64 hits/s");
        const double f8 = value("BM_Reference/8 hits/s"), f64 = value("BM_Reference/64 hits/s");
        if (r8 > 0 && r64 > 0 && f8 > 0 && f64 > 0)
            std::printf("\nmedian hits/s: road %.1fM (8 channels), %.1fM (64); reference %.1fM (8), %.1fM (64)\n",
                        r8 / 1e6, r64 / 1e6, f8 / 1e6, f64 / 1e6);
        const double p8 = value("BM_Pair/road8_reference8 ratio");
        const double p64 = value("BM_Pair/road64_reference64 ratio");
        const double p64to8 = value("BM_Pair/road64_road8 ratio");
        if (p8 > 0 && p64 > 0)
            std::printf("road / reference, paired: %.2f (8 channels), %.2f (64 channels)\n", p8, p64);
        if (p64to8 > 0)
            std::printf("road with 64 channels / with 8, paired: %.2f\n", p64to8);
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
    // The four cases interleave at random unless the command line says otherwise, so that a
    // change of the machine's load falls on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    if (!given)
        args.insert(args.begin() + 1, interleave.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    CSummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.Summary();
    benchmark::Shutdown();
    g_roads.clear();
    g_refs.clear();
    return 0;
}
