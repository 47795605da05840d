// How fast the stored-data view opens a large file: a data file of 10^6 hits (eight channels, a
// gain change every 10000 hits) loaded in full (the page scan of the whole stream, the channel
// values and the first page of 1000 rows with every column) and a page in the middle shown again;
// beside them, in the same run, a plain read() of the same file's bytes in 256 KB chunks.
#include "BenchDataFile.h"
#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"
#include "datafiles/FilterViewModel.h"
#include "files/FileHeaders.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"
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
constexpr uint32_t kStartSec = 1700000000;

class CBenchEnv : public IFilterEnv
{
public:
    CKernel* Kernel() override { return &kernel; }
    CFilterHistory& FilterHistory() override { return history; }
    CKernel kernel;
    CFilterHistory history;
};

struct SFixture {
    CBenchEnv env;
    QTemporaryDir dir;
    QString path;
    SFixture()
    {
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        IFilterEnv::Set(&env);
        CKernel& k = env.kernel;
        CZelkorHard& h = benchfiles::MakeOneDeviceKernel(k, kChannels);
        h.m_General.nPageSize = 1000;
        path = dir.filePath(QStringLiteral("bench.zkd"));
        benchfiles::WriteSyntheticHits(k, path, kHits, kChannels, kStartSec);
    }
};

std::unique_ptr<SFixture> g_fixture; // made once the application object exists

SFixture& Fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<SFixture>();
    return *g_fixture;
}

void BM_OpenInView(benchmark::State& state)
{
    SFixture& f = Fixture();
    uint64_t hits = 0;
    for (auto _ : state) {
        CFilterViewModel m(f.path, 0, 1, 0);
        if (!m.LoadData(TRUE) || m.RowCount() != 1000) {
            state.SkipWithError("the load failed");
            break;
        }
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenInView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ShowPage(benchmark::State& state)
{
    SFixture& f = Fixture();
    CFilterViewModel m(f.path, 0, 1, 0);
    m.LoadData(TRUE);
    uint64_t rows = 0;
    for (auto _ : state) {
        m.m_nCurPage = 0;
        if (!m.GoToPage(500) || m.RowCount() != 1000) {
            state.SkipWithError("the page failed");
            break;
        }
        rows += uint64_t(m.RowCount());
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShowPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Nothing waits for a person: file prompts are cancelled.
    platform::SetFileNameHandler([](const platform::FileNameRequest&, QStringList*) { return false; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IFilterEnv::Set(nullptr);
    if (g_fixture) {
        delete g_fixture->env.kernel.m_pHard;
        g_fixture->env.kernel.m_pHard = nullptr;
    }
    g_fixture.reset();
    return 0;
}
