// What the 3-D location window costs while a measurement runs. A location of one group, the
// arbitrary antenna on the vessel of vessel.ini (2 m diameter, a 3 m shell, 2:1 heads; twelve
// sensors in three rings on the shell; cells of 50 mm), locates the events of the measurement block
// by block: two events a block (a source every 0.5 s, one block a second, the sources taking turns
// at four places), and between two blocks the window thread serves its queue and the windows
// paint, as they do while the next second is acquired. The figures: the process's CPU time per
// block (every thread: the GL rasteriser runs threads of its own), the whole pictures the 3-D window
// draws per block and its paints per block, and the memory of the located cells per located event
// (the 3-D window's cells beside the location map's points). Beside it, in the same run, the
// reference: the same location without the 3-D window (its location map alone); and the 3-D window
// minimised, which draws nothing.
//
// Also what opening a 3-D picture costs: the location of one picture group of a large object (30 x
// 20 x 10 m, and twice that) opened and closed again, its time to open and the memory the process
// holds more while it is open; the reference is the same picture shown in 2-D.
//
// Run it where GL draws (an X server): xvfb-run -a -s "-screen 0 1600x1000x24" build/bin/bench_location3d
#include "../tests/location/VesselScenes.h"
#include "../tests/views3d/Loc3DWindowsEnv.h"

#include "common/ModuleStrings.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "platform/MsgBox.h"
#include "views/GraphWnd.h"
#include "views3d/3DGraphWnd.h"
#include "views3d/3DLocalWnd.h"
#include "views3d/LocGroup3DWindows.h"
#include "windows/2DLocalWnd.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiSubWindow>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace
{

constexpr double kPi = std::numbers::pi;
constexpr int kBlocks = 120; // two minutes of a measurement

// The vessel of vessel.ini as its location is set up: the surface model's vessel with a 3 m shell,
// the rings 400, 1500 and 2600 mm from head 1's seam at azimuths 45, 135, -135 and -45 degrees,
// cells of 50 mm, up to six hits used.
CGroup Vessel(bool modelWindow)
{
    CGroup r = loctest::SurfaceModelVessel();
    r.m_nLength = 3000;
    r.m_nSchemeWord = modelWindow ? 1 : 0;
    r.m_nCutoffZone = 3100; // fastest wave, m/s
    r.m_nCellSize = 50;
    r.m_nMaxUsedHits = 6;
    r.m_aPoints3D.clear();
    for (int axial : {400, 1500, 2600})
        for (double azimuth : {0.25, 0.75, -0.75, -0.25})
            r.m_aPoints3D.push_back({int32_t(r.m_aPoints3D.size()), 0, axial,
                                     int32_t(std::lround(azimuth * kPi * r.m_nWidth / 2)), 0, 0x00FF00});
    r.m_nChannels = int32_t(r.m_aPoints3D.size());
    return r;
}

// The hits of one block: two events of the source whose turn it is.
std::vector<TAG_EV_DATA_OUT> Block(const CGroup& r, int block)
{
    static const double sources[4][2] = {{1000, 349}, {2000, -1745}, {700, 2000}, {2300, -600}};
    std::vector<TAG_EV_DATA_OUT> hits;
    for (int e = 0; e < 2; ++e) {
        const double* s = sources[(block / 4) % 4];
        const auto h = loctest::ShellSourceHits(r, s[0], s[1], int64_t(block) * 1000000 + e * 500000);
        hits.insert(hits.end(), h.begin(), h.end());
    }
    return hits;
}

// The window thread between two blocks: its queue served and the paints it asked for made (the
// windows' update requests wait for the window's frame timer), for at most 50 ms.
void BetweenBlocks()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class T> size_t Bytes(const std::vector<T>& v)
{
    return v.capacity() * sizeof(T);
}

void Run(benchmark::State& state, bool modelWindow, bool hidden = false)
{
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
    QTemporaryDir dir;
    loctest::C3DWindowsEnv env;
    env.channels = 16;
    auto man = std::make_unique<CLocalMan>(env);
    const CGroup r = Vessel(modelWindow);
    CLocSetupData setup(1, 0, {QStringLiteral("One")}, &env);
    setup.m_nSystemChannels = env.channels;
    setup.m_pGroups = {r};
    const QString path = dir.filePath(QStringLiteral("loc.lfg"));
    if (setup.SaveFile(path) != 1 || man->OpenLocation(path, 0) != 1 || env.groups.size() != 1) {
        state.SkipWithError("the location did not open");
        return;
    }
    CLGroup* group = man->GetGroup(0);
    C3DLocalWnd* model = env.groups[0]->ModelWnd();
    C2DLocalWnd* map = env.groups[0]->Map();
    if (modelWindow != (model != nullptr) || !map || !map->m_pGraph) {
        state.SkipWithError("the windows are not there");
        return;
    }
    BetweenBlocks();
    const int rendersBefore = model ? model->Graph()->m_nSceneRenders : 0;
    const int paintsBefore = model ? model->Graph()->m_nPaints : 0;
    if (model && hidden)
        model->Frame()->showMinimized();
    int block = 0;
    for (auto _ : state) {
        env.SetBlock(Block(r, block++));
        group->ProcessNewData(0, 1, 0);
        BetweenBlocks();
    }
    const CLocData& loc = map->m_pGraph->m_Loc;
    const double events = std::max(1, loc.m_nLocPoints);
    state.counters["events"] = events;
    size_t mapBytes = Bytes(loc.m_pGrid) + Bytes(loc.m_pGridBackup) + Bytes(loc.m_arrLocPoints) +
                      Bytes(loc.m_arrPointValues) + Bytes(loc.m_arrPointHits);
    for (const auto& hits : loc.m_arrPointHits)
        mapBytes += Bytes(hits);
    state.counters["map bytes/event"] = double(mapBytes) / events;
    if (model) {
        const C3DGraphWnd* g = model->Graph();
        state.counters["3-D pictures/block"] = double(g->m_nSceneRenders - rendersBefore) / block;
        state.counters["3-D paints/block"] = double(g->m_nPaints - paintsBefore) / block;
        state.counters["3-D cells"] = g->m_nLocated;
        const size_t bytes = Bytes(g->m_arrPoints) + Bytes(g->m_arrSurface) + Bytes(g->m_arrPixels) +
                             Bytes(g->m_arrKeptPixels);
        state.counters["3-D cell bytes/event"] = double(bytes) / events;
        state.counters["3-D events"] = g->m_nTotal;
    }
    man.reset();
}

void BM_MeasureMapOnly(benchmark::State& state)
{
    Run(state, false);
}
BENCHMARK(BM_MeasureMapOnly)->Iterations(kBlocks)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_MeasureWithModelWindow(benchmark::State& state)
{
    Run(state, true);
}
BENCHMARK(BM_MeasureWithModelWindow)->Iterations(kBlocks)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_MeasureWithModelWindowMinimised(benchmark::State& state)
{
    Run(state, true, true);
}
BENCHMARK(BM_MeasureWithModelWindowMinimised)->Iterations(kBlocks)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// ---- opening a picture ------------------------------------------------------------------------------

// The resident memory of the process, in bytes.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// A picture group of a tested object of length x width x height metres, four sensors at corners of
// its box; its picture in 3-D (a model window) or in 2-D (a location map).
CGroup Picture(int length, int width, int height, bool threeD)
{
    CGroup r;
    r.m_nType = LOC_TYPE_PICTURE;
    r.m_strName = QStringLiteral("Picture");
    r.m_nLength = length * 1000;
    r.m_nWidth = width * 1000;
    r.m_nHeight = height * 1000;
    r.m_nAntenna = threeD ? 0 : 1;
    r.m_nCutoffZone = 0x303030; // the picture's background
    r.m_aPoints3D = {{0, 0, 0, 0, 0, 0x00FFFF},
                     {1, 0, r.m_nLength, 0, 0, 0x00FF00},
                     {2, 0, 0, r.m_nWidth, 0, 0xFF00FF},
                     {3, 0, 0, 0, r.m_nHeight, 0xFFFF00}};
    r.m_aPoints = {{0, 0, 0, 0, 0x00FFFF},
                   {1, 0, r.m_nLength, 0, 0x00FF00},
                   {2, 0, 0, r.m_nWidth, 0xFF00FF},
                   {3, 0, r.m_nLength, r.m_nWidth, 0xFFFF00}};
    r.m_nChannels = 4;
    return r;
}

// The operator opens the location of one picture group: the group, its window and the window's
// first picture. Each iteration opens it anew and closes it. The figures: the time to open (wall
// clock), the memory the process holds more while it is open, and the 3-D window's cells.
void OpenPicture(benchmark::State& state, int length, int width, int height, bool threeD)
{
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest&) { return IDOK; });
    QTemporaryDir dir;
    loctest::C3DWindowsEnv env;
    env.channels = 16;
    CLocSetupData setup(1, 0, {QStringLiteral("One")}, &env);
    setup.m_nSystemChannels = env.channels;
    setup.m_pGroups = {Picture(length, width, height, threeD)};
    const QString path = dir.filePath(QStringLiteral("picture.lfg"));
    if (setup.SaveFile(path) != 1) {
        state.SkipWithError("the location was not written");
        return;
    }
    BetweenBlocks();
    double grown = 0, cells = 0;
    for (auto _ : state) {
        const double before = ResidentBytes();
        auto man = std::make_unique<CLocalMan>(env);
        if (man->OpenLocation(path, 0) != 1 || env.groups.size() != 1) {
            state.SkipWithError("the location did not open");
            return;
        }
        C3DLocalWnd* model = env.groups[0]->ModelWnd();
        if (threeD != (model != nullptr)) {
            state.SkipWithError("the window is not there");
            return;
        }
        BetweenBlocks();
        state.PauseTiming();
        grown = std::max(grown, ResidentBytes() - before);
        if (model) {
            const C3DGraphWnd* g = model->Graph();
            cells = double(Bytes(g->m_arrPixels) + Bytes(g->m_arrKeptPixels));
        }
        man.reset();
        BetweenBlocks();
        state.ResumeTiming();
    }
    state.counters["resident growth MB"] = grown / 1e6;
    state.counters["3-D cells MB"] = cells / 1e6;
}

void BM_OpenPicture2D_30x20x10m(benchmark::State& state)
{
    OpenPicture(state, 30, 20, 10, false);
}
BENCHMARK(BM_OpenPicture2D_30x20x10m)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OpenPicture3D_30x20x10m(benchmark::State& state)
{
    OpenPicture(state, 30, 20, 10, true);
}
BENCHMARK(BM_OpenPicture3D_30x20x10m)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_OpenPicture3D_60x40x20m(benchmark::State& state)
{
    OpenPicture(state, 60, 40, 20, true);
}
BENCHMARK(BM_OpenPicture3D_60x40x20m)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    // The windows take their titles from the program's own string table.
    if (zk::ModuleStrings().Count() == 0)
        return 1;
    // Without a GL context the 3-D window has nothing to draw with: say so instead of measuring.
    if (QOpenGLContext probe; !probe.create()) {
        fprintf(stderr, "no OpenGL context here: run under an X server (xvfb-run)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
