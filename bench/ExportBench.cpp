// How fast a measured-data file of 10^6 hits (eight channels, a gain change every 10000 hits) is
// exported to text: the fixed-width text form and the semicolon form, every hit column on; beside
// them, in the same run, a plain read() of the same file's bytes in 256 KB chunks and a plain
// write() of as many bytes as the text export writes.
#include "BenchDataFile.h"
#include "app/DataExport.h"
#include "files/FileHeaders.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"
#include "kernel/hardware/HardBlocks.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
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
constexpr uint32_t kStartSec = 1700000000;

struct SFixture {
    CKernel kernel;
    QTemporaryDir dir;
    QString path;
    SFixture()
    {
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        CZelkorHard& h = benchfiles::MakeOneDeviceKernel(kernel, kChannels);
        TAGExportData& e = *h.GetExportInfo();
        e.Page[0].bOn = 1;
        for (int32_t& item : e.Page[0].bItem)
            item = 1;
        path = dir.filePath(QStringLiteral("bench.zkd"));
        benchfiles::WriteSyntheticHits(kernel, path, kHits, kChannels, kStartSec);
    }
};

std::unique_ptr<SFixture> g_fixture; // made once the application object exists
qint64 g_textBytes = 0;              // size of the text export, for the plain write

SFixture& Fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<SFixture>();
    return *g_fixture;
}

void Export(benchmark::State& state, const char* name)
{
    SFixture& f = Fixture();
    const QString output = f.dir.filePath(QString::fromLatin1(name));
    uint64_t hits = 0;
    for (auto _ : state) {
        CDataExport e(f.kernel);
        e.m_bShowProgress = false;
        if (!e.DoDataExport(f.path, output, QString())) {
            state.SkipWithError("the export failed");
            break;
        }
        hits += kHits;
    }
    const qint64 bytes = QFileInfo(output).size();
    if (QString::fromLatin1(name).endsWith(QLatin1String(".txt")))
        g_textBytes = bytes;
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(bytes) / 1e6;
}

void BM_ExportText(benchmark::State& state)
{
    Export(state, "bench.txt");
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_ExportCsv(benchmark::State& state)
{
    Export(state, "bench.csv");
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_PlainRead(benchmark::State& state)
{
    SFixture& f = Fixture();
    std::vector<char> buffer(262144);
    const QByteArray name = QFile::encodeName(f.path);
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
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The bytes the text export writes, written plainly (a floor for the export's output side).
void BM_PlainWrite(benchmark::State& state)
{
    SFixture& f = Fixture();
    const qint64 total = g_textBytes > 0 ? g_textBytes : qint64(kHits) * 2 * 24 * 21;
    std::vector<char> buffer(262144, ' ');
    const QByteArray name = QFile::encodeName(f.dir.filePath(QStringLiteral("plain.bin")));
    uint64_t hits = 0;
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (qint64 left = total; left > 0;) {
            const ssize_t n = ::write(fd, buffer.data(), size_t(std::min<qint64>(left, qint64(buffer.size()))));
            if (n <= 0)
                break;
            left -= n;
        }
        ::close(fd);
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_fixture) {
        delete g_fixture->kernel.m_pHard;
        g_fixture->kernel.m_pHard = nullptr;
    }
    g_fixture.reset();
    return 0;
}
