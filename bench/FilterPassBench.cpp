// How fast the filter pass turns a stored pair into a filtered pair: a data file of 10^6 hits on
// eight channels (a gain change every 10000 hits, a timer record every 1000) with an oscillogram
// file of one frame of 512 samples for every 50th hit. Two filters: rows only (one pass over the
// stream), and common-mode deletion (a counting pass first, then the marks and the main pass). Beside them,
// in the same run, a plain read() of the same two files' bytes in 256 KB chunks. Every figure counts the
// source's hits.
#include "BenchDataFile.h"
#include "../tests/datafiles/DataFileMaker.h"

#include "datafiles/FilterEnv.h"
#include "datafiles/FilterHistory.h"
#include "datafiles/FilterPass.h"
#include "datafiles/FilterViewModel.h"
#include "datafiles/HitParams.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kChannels = 8;
constexpr uint32_t kHits = 1000000;
constexpr uint32_t kFrameEvery = 50;
constexpr uint32_t kFramePoints = 512;

class CBenchEnv : public IFilterEnv
{
public:
    CKernel* Kernel() override { return &kernel; }
    CFilterHistory& FilterHistory() override { return history; }
    void PumpMessages() override {}
    CKernel kernel;
    CFilterHistory history;
};

struct SFixture {
    CBenchEnv env;
    QTemporaryDir dir;
    QString data, sdo;
    std::unique_ptr<CFilterViewModel> view;
    std::string lastBox;

    SFixture()
    {
        // A batch run shows no box; one that does names the fault.
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            lastBox = r.text.toStdString();
            return IDOK;
        });
        IFilterEnv::Set(&env);
        CKernel& k = env.kernel;
        CZelkorHard& h = benchfiles::MakeOneDeviceKernel(k, kChannels);
        h.m_General.nPageSize = 1000;

        data = dir.filePath(QStringLiteral("bench.zkd"));
        sdo = dir.filePath(QStringLiteral("bench.osc"));
        const TAG_MEAS_HEADER rec = dftest::MeasRecord(data, sdo);
        std::vector<TAG_SDO_FRAME> frames;
        frames.reserve(kHits / kFrameEvery);
        dftest::WriteDataFile(k, data, rec, [&](dftest::CStream& s) {
            for (uint32_t i = 0; i < kHits; ++i) {
                const uint64_t at =
                    uint64_t(i) * 50 + (i * 2654435761u >> 16) % 45; // 20000 hits a second, uneven
                const auto channel = uint16_t(i % kChannels);
                s.AddHit(dftest::Hit(channel, 100 + (i * 37) % 3000, at, 50 + i % 200, 1 + i % 30, i));
                if (i % kFrameEvery == 0)
                    frames.push_back(dftest::Frame(channel, at, kFramePoints));
                if (i % 10000 == 0)
                    s.AddCommand(uint16_t(i / 10000 % kChannels), 14, uint16_t(20 + i / 10000 % 20));
                if (i % 1000 == 0) {
                    uint8_t timer[36] = {};
                    s.Add(zk::records::REC_TIMER, timer, sizeof timer);
                }
            }
        });
        dftest::WriteSdoFile(k, sdo, rec, frames, uint32_t(frames.size()));

        view = std::make_unique<CFilterViewModel>(data, 0, 1, 1);
        view->m_bListReady = 1;
        view->m_pEnv = &env;
        view->LoadData(TRUE);
        // A batch run: the results are named, nothing is asked.
        view->m_strFltFile = dir.filePath(QStringLiteral("bench.flt"));
        view->m_strOutData = dir.filePath(QStringLiteral("result.zkd"));
        view->m_strOutSdo = dir.filePath(QStringLiteral("result.osc"));
    }
};

std::unique_ptr<SFixture> g_fixture; // made once the application object exists

SFixture& Fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<SFixture>();
    return *g_fixture;
}

TAGFilterCond Row(int32_t code, double low, double high)
{
    TAGFilterCond r;
    std::memset(&r, 0, sizeof r);
    r.nParam = code;
    r.bUse = 1;
    r.nBounds[0] = 3;
    r.dMin[0] = low;
    r.dMax[0] = high;
    return r;
}

// Rows only: keep the hits of channels 1-4 at 40 dB or more. Common mode: delete the hits that
// another channel heard within 20 microseconds (the hits are 5 to 95 microseconds apart).
SFilterSettings BenchFilter(bool commonMode)
{
    SFilterSettings f;
    f.nRows = 4;
    if (commonMode) {
        f.nDelete = 1;
        f.bCommonMode = 1;
        f.nCommonModeWindow = 20;
        f.nCommonModeLink = 0;
    } else {
        f.nDelete = 0;
        f.Rows[0] = Row(zk::hitparams::HP_CHANNEL, 1, 4);
        f.Rows[1] = Row(zk::hitparams::HP_AMP_DB, 40, 200);
        f.nLink[1] = 0;
    }
    return f;
}

void RunPass(benchmark::State& state, bool commonMode)
{
    SFixture& f = Fixture();
    const SFilterSettings filter = BenchFilter(commonMode);
    uint64_t hits = 0;
    for (auto _ : state) {
        CFilterPass pass(*f.view);
        if (!pass.FilterFile(filter) || pass.m_nRead != kHits || pass.m_nSaved == 0 ||
            pass.m_nFramesKept == 0) {
            f.lastBox = "the pass failed (read " + std::to_string(pass.m_nRead) + ", saved " +
                        std::to_string(pass.m_nSaved) + ", frames " + std::to_string(pass.m_nFramesKept) +
                        "): " + f.lastBox;
            state.SkipWithError(f.lastBox.c_str());
            break;
        }
        state.counters["saved"] = double(pass.m_nSaved);
        state.counters["frames"] = double(pass.m_nFramesKept);
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}

void BM_FilterRows(benchmark::State& state)
{
    RunPass(state, false);
}
BENCHMARK(BM_FilterRows)->Unit(benchmark::kMillisecond);

void BM_FilterCommonMode(benchmark::State& state)
{
    RunPass(state, true);
}
BENCHMARK(BM_FilterCommonMode)->Unit(benchmark::kMillisecond);

void BM_PlainRead(benchmark::State& state)
{
    SFixture& f = Fixture();
    std::vector<char> buffer(262144);
    uint64_t hits = 0;
    for (auto _ : state) {
        for (const QString& path : {f.data, f.sdo}) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            for (;;) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                benchmark::DoNotOptimize(buffer.data());
            }
            ::close(fd);
        }
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// The floor of a pass whose output is written the way the pass writes it: the same two files read
// plainly, then as many bytes as the rows filter keeps written into a new file beside each output
// and committed like the pass's outputs (QSaveFile: written, flushed to disk, renamed).
void BM_PlainReadWrite(benchmark::State& state)
{
    SFixture& f = Fixture();
    qint64 sizes[2] = {0, 0};
    {
        CFilterPass pass(*f.view);
        if (!pass.FilterFile(BenchFilter(false))) {
            state.SkipWithError("the pass failed");
            return;
        }
        sizes[0] = QFileInfo(f.view->m_strOutData).size();
        sizes[1] = QFileInfo(f.view->m_strOutSdo).size();
    }
    std::vector<char> buffer(262144, 'x');
    const QString outputs[2] = {f.dir.filePath(QStringLiteral("plain.zkd")), f.dir.filePath(QStringLiteral("plain.osc"))};
    uint64_t hits = 0;
    for (auto _ : state) {
        for (const QString& path : {f.data, f.sdo}) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            for (;;) {
                const ssize_t n = ::read(fd, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                benchmark::DoNotOptimize(buffer.data());
            }
            ::close(fd);
        }
        for (int k = 0; k < 2; ++k) {
            QSaveFile out(outputs[k]);
            out.open(QIODevice::WriteOnly);
            for (qint64 left = sizes[k]; left > 0;) {
                const qint64 n = std::min<qint64>(left, qint64(buffer.size()));
                out.write(buffer.data(), n);
                left -= n;
            }
            if (!out.commit()) {
                state.SkipWithError("the write failed");
                return;
            }
        }
        hits += kHits;
    }
    state.counters["hits/s"] = benchmark::Counter(double(hits), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainReadWrite)->Unit(benchmark::kMillisecond);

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
    if (g_fixture) {
        g_fixture->view.reset();
        IFilterEnv::Set(nullptr);
        delete g_fixture->env.kernel.m_pHard;
        g_fixture->env.kernel.m_pHard = nullptr;
    }
    g_fixture.reset();
    return 0;
}
