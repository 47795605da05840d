// How long the window thread is busy when a data window comes over a stored file of 10^6 hits: the
// main frame with a data file of 10^6 hits on eight channels open, a correlation window (amplitude
// in dB against time) added (the window manager reads the file again for it), and its scale
// changed. Beside them, in the same run, the reference: the opening of the same file in the same
// frame (the header confirmed, the file read at once). Every figure counts the file's hits.
#include "../tests/datafiles/DataFileMaker.h"

#include "app/MainFrame.h"
#include "desk/MeasHdrShow.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "views/GraphWnd.h"
#include "windows/PostMan.h"
#include "windows/PostRecords.h"
#include "windows/PostWnd.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr uint32_t kChannels = 8;
constexpr uint32_t kHits = 1000000;

struct SFixture {
    QTemporaryDir dir;
    QString root, path;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
    bool ok = false;

    SFixture()
    {
        platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
        root = QDir(dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(root);
        kernel = std::make_unique<CKernel>();
        if (kernel->InitKernel(1, root + QStringLiteral("none.cfg"), QString()) != 1)
            return;
        CZelkorHard& h = *kernel->GetHardPtr();
        h.m_arChanPerDevice = {kChannels};
        h.m_arDisplayNums = {1};
        h.m_arModulesPerLine = {0};
        h.m_arDevKinds = {0};
        h.m_arDeviceTable = {1};
        h.m_arDevFlags2 = {0};
        h.RebuildChannels(kChannels);
        kernel->H_UpdateMaxChan();
        frame = std::make_unique<CMainFrame>(*kernel);
        if (!frame->LoadFrame())
            return;
        // Shown, as the operator sees it: the windows draw.
        frame->resize(1600, 1000);
        frame->show();
        // The header of a stored file is confirmed as it stands, read at once (no replay).
        platform::SetDialogHandler([](QDialog& d) {
            if (auto* h = dynamic_cast<CMeasHdrShow*>(&d)) {
                h->m_bReplay = 0;
                return int(IDOK);
            }
            return int(IDCANCEL);
        });
        path = root + QStringLiteral("bench.zkd");
        const TAG_MEAS_HEADER rec = dftest::MeasRecord(path, QString());
        dftest::WriteDataFile(*kernel, path, rec, [](dftest::CStream& s) {
            for (uint32_t i = 0; i < kHits; ++i) {
                const uint64_t at = uint64_t(i) * 50 + (i * 2654435761u >> 16) % 45; // 20000 hits a second
                s.AddHit(dftest::Hit(uint16_t(i % kChannels), 100 + (i * 37) % 3000, at, 50 + i % 200, 1 + i % 30,
                                     i % 100000));
                if (i % 10000 == 0)
                    s.AddCommand(uint16_t(i / 10000 % kChannels), 14, uint16_t(20 + i / 10000 % 20));
            }
        });
        ok = frame->DataFileOpen(path, 0, 0) == 1;
    }
    ~SFixture()
    {
        platform::SetDialogHandler({});
        frame.reset();
        kernel.reset();
    }
};

std::unique_ptr<SFixture> g_fixture; // made once the application object exists

SFixture& Fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<SFixture>();
    return *g_fixture;
}

CPostWin Correlation()
{
    CPostWin post;
    post.nX = 1; // time
    post.nY = 5; // amplitude, dB
    return post;
}

// The window thread's queue served until it is empty.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void BM_LoadFile(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no frame with the file");
        return;
    }
    f.frame->PostMan()->ApplyDescriptors({}, {});
    Settle();
    uint64_t hits = 0;
    for (auto _ : state) {
        if (f.frame->DataFileOpen(f.path, 0, 0) != 1) {
            state.SkipWithError("the opening failed");
            break;
        }
        Settle();
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_AddCorrelationWindow(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no frame with the file");
        return;
    }
    uint64_t hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.frame->PostMan()->ApplyDescriptors({}, {});
        Settle();
        state.ResumeTiming();
        f.frame->PostMan()->ApplyDescriptors({Correlation()}, {});
        Settle();
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AddCorrelationWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The correlation window over the file's 10^6 points given another scale (and painted again), as
// the operator's zoom does.
void BM_RescaleCorrelationWindow(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ok) {
        state.SkipWithError("no frame with the file");
        return;
    }
    f.frame->PostMan()->ApplyDescriptors({Correlation()}, {});
    Settle();
    if (f.frame->PostMan()->m_arrPostWnd.empty()) {
        state.SkipWithError("no correlation window");
        return;
    }
    CPostWnd* w = f.frame->PostMan()->m_arrPostWnd.front();
    uint64_t hits = 0;
    int k = 0;
    for (auto _ : state) {
        // Two scales in turn: the first 25 s and the whole 50 s, amplitudes 30 to 100 dB.
        if (++k % 2)
            w->SetRanges(0, 100, 25, 30, 0);
        else
            w->SetRanges(0, 100, 50, 30, 0);
        w->repaint();
        Settle();
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RescaleCorrelationWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
