// How fast a stored measurement is read back: a data file of 10^6 hits (eight board channels,
// 20000 hits a second, an averaged record per channel and interval) loaded at once (the kernel's
// fast-read mode, no window registered), in hits per second; beside it, in the same run, a plain
// read() of the same file's bytes into a buffer of the loader's chunk size.
#include "BenchDataFile.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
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
constexpr uint32_t kHitsPerSecond = 20000;
constexpr uint32_t kStartSec = 1700000000;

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
    out.reserve(size_t(kHits) * 56 + 4096 * 80);
    for (uint32_t i = 0; i < kHits; ++i) {
        const uint32_t sec = i / kHitsPerSecond;
        TAG_EV_DATA_OUT h{};
        h.Time = {kStartSec + sec, int32_t(uint64_t(i % kHitsPerSecond) * 1000000 / kHitsPerSecond)};
        h.wChannel = uint16_t(i % kChannels);
        h.wAmp = uint16_t(100 + (i * 37) % 1500);
        h.wDuration = uint16_t(50 + i % 200);
        h.wRiseTime = uint16_t(5 + i % 40);
        h.wCounts = uint16_t(1 + i % 30);
        h.wEnergy[0] = uint16_t(i);
        h.wEnergy[1] = uint16_t(i >> 3);
        h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
        h.nGain = 20;
        Put(out, zk::records::REC_HIT, &h, sizeof h);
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

struct SLoader {
    CKernel kernel;
    QTemporaryDir dir;
    QString path;
    SLoader()
    {
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        benchfiles::MakeOneBoardKernel(kernel, kChannels);
        kernel.m_pDataMan = new CDataMan(&kernel);
        kernel.H_UpdateMaxChan();
        path = MakeFile(dir.filePath(QStringLiteral("bench.zkd")));
    }
};

std::unique_ptr<SLoader> g_loader; // made once the application object exists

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
            if (n <= 0)
                break;
            bytes += uint64_t(n);
            benchmark::DoNotOptimize(buffer.data());
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes);
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_loader.reset();
    return 0;
}
