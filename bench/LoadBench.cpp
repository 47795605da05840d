// How fast a stored measurement is read back: a data file of 10^6 hits (eight board channels,
// 20000 hits a second, an averaged record per channel and interval) loaded at once (the kernel's
// fast-read mode, no window registered), in hits per second; beside it, in the same run, a plain
// read() of the same file's bytes into a buffer of the loader's chunk size.
#include "BenchDataFile.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/HitStatFolder.h"
#include "kernel/Kernel.h"
#include "kernel/RecordReader.h"
#include "kernel/RecordStream.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr uint32_t kChannels = 8;
constexpr uint32_t kHits = 1000000;
// One million hits at this rate span 50 seconds. The rate divides by 8 channels and divides
// 1000000 microseconds evenly, so each second holds 2500 hits per channel, spaced 50 microseconds
// apart.
constexpr uint32_t kHitsPerSecond = 20000;
constexpr uint32_t kStartSec = 1700000000;

// Appends one record to the stream: a 4-byte header made from kind and length, then exactly length
// payload bytes. The header goes in as it lies in memory, so the file has the byte order of the
// machine that runs the benchmark.
void Put(std::vector<uint8_t>& out, uint16_t kind, const void* payload, uint16_t length)
{
    const uint32_t head = zk::records::MakeRecordHeader(kind, length);
    const auto* h = reinterpret_cast<const uint8_t*>(&head);
    out.insert(out.end(), h, h + 4);
    const auto* p = static_cast<const uint8_t*>(payload);
    out.insert(out.end(), p, p + length);
}

// The record stream of the measurement.
QString MakeFile(const QString& path)
{
    std::vector<uint8_t> out;
    // Reserving up front spares repeated regrowth while a million records are appended. The figure
    // only sizes the allocation; the vector would still grow past it.
    out.reserve(size_t(kHits) * 56 + 4096 * 80);
    for (uint32_t i = 0; i < kHits; ++i) {
        const uint32_t sec = i / kHitsPerSecond;
        TAG_EV_DATA_OUT h{};
        // Hit 20001 falls in second 1 with remainder 1, giving 1 * 1000000 / 20000 = 50
        // microseconds. The product needs 64 bits: 19999 * 1000000 is about 2 * 10^10, beyond 32
        // bits.
        h.Time = {kStartSec + sec, int32_t(uint64_t(i % kHitsPerSecond) * 1000000 / kHitsPerSecond)};
        h.wChannel = uint16_t(i % kChannels);
        // The factor and modulus spread the amplitudes over 100 to 1599 in a fixed pattern, so
        // every run loads the same data.
        h.wAmp = uint16_t(100 + (i * 37) % 1500);
        h.wDuration = uint16_t(50 + i % 200);
        h.wRiseTime = uint16_t(5 + i % 40);
        h.wCounts = uint16_t(1 + i % 30);
        h.wEnergy[0] = uint16_t(i);
        h.wEnergy[1] = uint16_t(i >> 3);
        // The struct starts zeroed, so the three results need the marker explicitly; otherwise
        // they would hold 0.
        h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
        h.nGain = 20;
        Put(out, zk::records::REC_HIT, &h, sizeof h);
        // True after the last hit of each second, first at i = 19999. The averages carry the start
        // of the next second, so times in the stream never run backwards. Fifty seconds with eight
        // channels add 400 such records, the final second included.
        if ((i + 1) % kHitsPerSecond == 0)
            for (uint16_t c = 0; c < kChannels; ++c) {
                TAG_EV_AVG_OUT a{};
                a.Time = {kStartSec + sec + 1, 0};
                a.wChannel = c;
                a.wHits = uint16_t(kHitsPerSecond / kChannels);
                a.wNoiseCount = 1;
                a.dwNoiseSum = 9;
                Put(out, zk::records::REC_AVG, &a, sizeof a);
            }
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(reinterpret_cast<const char*>(out.data()), qint64(out.size()));
    return path;
}

// One kernel and one data file shared by all benchmarks here. The temporary directory removes
// itself and the file when this object is destroyed.
struct SLoader {
    CKernel kernel;
    QTemporaryDir dir;
    QString path;
    SLoader()
    {
        // Answers every message box with OK at once, so none can halt a run waiting for a person.
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        benchfiles::MakeOneBoardKernel(kernel, kChannels);
        kernel.m_pDataMan = new CDataMan(&kernel);
        kernel.H_UpdateMaxChan();
        path = MakeFile(dir.filePath(QStringLiteral("bench.zkd")));
    }
};

std::unique_ptr<SLoader> g_loader; // made once the application object exists

// The library may call a benchmark function several times while it settles the iteration count.
// Building on first use and keeping the result means the file is generated once, and before the
// timed loop of whichever benchmark runs first.
SLoader& Loader()
{
    if (!g_loader)
        g_loader = std::make_unique<SLoader>();
    return *g_loader;
}

void BM_LoadAtOnce(benchmark::State& state)
{
    SLoader& l = Loader();
    CKernel& k = l.kernel;
    uint64_t hits = 0;
    for (auto _ : state) {
        // The mode flags and start time are set before every load so each iteration enters it with
        // the same settings. The start time matches the first hit's second in the file.
        k.m_bFastRead = 1;
        k.m_bOnLineReplay = 0;
        k.m_bReadingFile = 1;
        k.D_StartTime(LONG(kStartSec));
        QFile f(l.path);
        f.open(QIODevice::ReadOnly);
        if (!k.D_LoadData(&f, 3, 0, nullptr, 1)) {
            state.SkipWithError("the load failed");
            break;
        }
        // The rate rests on the kernel's own per-channel counters, not on kHits, so it reflects
        // what the load counted.
        uint64_t counted = 0;
        for (uint32_t c = 0; c < kChannels; ++c)
            counted += k.m_pHitCounts[c];
        hits += counted;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadAtOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PlainRead(benchmark::State& state)
{
    SLoader& l = Loader();
    std::vector<char> buffer(CRecordReader::kChunkBytes);
    const QByteArray name = QFile::encodeName(l.path);
    uint64_t hits = 0;
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY);
        uint64_t bytes = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            // Zero means end of file and a negative value an error; both end the pass.
            if (n <= 0)
                break;
            bytes += uint64_t(n);
            benchmark::DoNotOptimize(buffer.data());
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes);
        // Counting the file's hits per pass, not its bytes, puts this figure in the same unit as
        // the load's.
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two parts of the load that every hit goes through, each alone. The floor: the file walked
// with the loader's reader and every hit copied with its file position into per-channel blocks of
// 1024, as the load hands them to the windows. The statistics: the same hits, taken from memory
// 256 at a time, folded into the stored-hit statistics the load keeps.
void BM_ReadAndCopy(benchmark::State& state)
{
    SLoader& l = Loader();
    CRecordReader reader;
    // The reader's buffer is allocated once outside the timed loop; Begin starts it on a freshly
    // opened file in each pass.
    reader.Allocate();
    std::vector<std::vector<TAG_EV_DATA_OUT>> blocks(kChannels, std::vector<TAG_EV_DATA_OUT>(1024));
    std::vector<std::vector<uint64_t>> positions(kChannels, std::vector<uint64_t>(1024));
    // Fill levels carry over between passes. Each channel gets 125000 hits, which is 122 full
    // blocks and 72 more, so the next pass continues at index 72. The reset at 1024 keeps every
    // index inside its block.
    std::vector<uint32_t> counts(kChannels, 0);
    uint64_t hits = 0;
    for (auto _ : state) {
        QFile f(l.path);
        f.open(QIODevice::ReadOnly);
        reader.Begin(&f);
        CRecordReader::SRecord r{};
        while (reader.Next(&r) == CRecordReader::Record) {
            if (r.nKind != zk::records::REC_HIT)
                continue;
            uint16_t c = 0;
            // The payload is a plain byte pointer with no promised alignment, so the channel is
            // copied out, not read through a cast. It is checked before it indexes the blocks.
            std::memcpy(&c, r.pPayload + offsetof(TAG_EV_DATA_OUT, wChannel), sizeof c);
            if (c >= kChannels)
                continue;
            uint32_t& n = counts[c];
            std::memcpy(&blocks[c][n], r.pPayload, sizeof(TAG_EV_DATA_OUT));
            positions[c][n] = r.nPosition;
            if (++n == 1024) {
                benchmark::DoNotOptimize(blocks[c].data());
                n = 0;
            }
            ++hits;
        }
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAndCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FoldStatistics(benchmark::State& state)
{
    SLoader& l = Loader();
    CKernel& k = l.kernel;
    std::vector<TAG_EV_DATA_OUT> hits;
    {
        // The hits are gathered before timing begins, and the scope closes the file and frees the
        // reader, leaving only memory work to measure.
        QFile f(l.path);
        f.open(QIODevice::ReadOnly);
        CRecordReader reader;
        reader.Allocate();
        reader.Begin(&f);
        CRecordReader::SRecord r{};
        while (reader.Next(&r) == CRecordReader::Record)
            if (r.nKind == zk::records::REC_HIT) {
                TAG_EV_DATA_OUT h;
                std::memcpy(&h, r.pPayload, sizeof h);
                hits.push_back(h);
            }
    }
    std::vector<CHitStatFolder::SHitValues> values(CHitStatFolder::kBlock);
    std::vector<TAG_EV_DATA_OUT> pending(CHitStatFolder::kBlock);
    uint64_t folded = 0;
    for (auto _ : state) {
        // Statistics and counters are cleared so each pass folds into the same starting state.
        // This clearing is part of the measured time.
        k.m_pDataMan->ResetHitStatistics();
        std::fill_n(k.m_pHitCounts, kChannels, 0u);
        CHitStatFolder folder;
        folder.Begin(&k, k.GetHardPtr());
        // A million hits make 3906 full blocks of 256 and a last one of 64, which is why the size
        // is taken as a minimum.
        for (size_t i = 0; i < hits.size(); i += CHitStatFolder::kBlock) {
            // Gathered as the load gathers them (from the read buffer), then folded.
            const size_t n = std::min(CHitStatFolder::kBlock, hits.size() - i);
            std::memcpy(pending.data(), hits.data() + i, n * sizeof(TAG_EV_DATA_OUT));
            folder.FoldBlock(pending.data(), n, 1, values.data());
            benchmark::DoNotOptimize(values.data());
        }
        // Inside the timed loop, so its cost counts towards the rate.
        folder.Flush();
        folded += hits.size();
    }
    state.counters["hits/s"] = benchmark::Counter(double(folded), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FoldStatistics)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication constructor, which picks the platform plugin. A value already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the kernel and the temporary directory while the application object still exists;
    // left to static destruction, they would outlive it.
    g_loader.reset();
    return 0;
}
