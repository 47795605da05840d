// How fast the plot area paints a dense scatter: one row of 10^6 points (a correlation of two hit
// parameters: a wide cloud with a dense core) painted whole as markers into a 1600 x 1000 image;
// beside it, in the same run, QPainter::drawPoints of the same points (their device positions
// computed once) into the same image.
#include "files/FileStrings.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewStrings.h"

#include "common/ModuleStrings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QImage>
#include <QMdiArea>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zk
{

// The texts the plot area may load.
const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable table = [] {
        platform::StringTable t;
        filestr::AddFileStrings(t);
        AddViewStrings(t);
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("PlotBench");
}

} // namespace zk

namespace
{

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr unsigned kPoints = 1000000;

struct SFixture {
    QMdiArea area;
    C2DView* view = nullptr;
    CGraphWnd* plot = nullptr;
    std::vector<QPointF> device; // the points' device positions for the reference
    SFixture()
    {
        area.resize(kWidth + 200, kHeight + 200);
        view = new C2DView;
        view->Create(QStringLiteral("Bench"), &area, 1, 4);
        area.show();
        view->Frame()->resize(kWidth + 100, kHeight + 100);
        view->Frame()->show();
        QCoreApplication::processEvents();
        plot = view->m_pGraph;
        plot->SetGraphType(6, 0);
        plot->CreateLinesDiff(1, kPoints, 1, 1); // one row for all channels: always shown
        // Fixed ranges over the cloud (the automatic ones would step past it to 2500).
        view->m_pScaleX->SetAutoRange(0);
        view->m_pScaleY->SetAutoRange(0);
        view->SetRanges(0, 1000, 1000, 0, 0);
        plot->SetGrid(0, 0, 0);
        plot->setGeometry(0, 0, kWidth, kHeight);
        // A deterministic cloud: 70 % spread over the range, 30 % in a dense core.
        uint64_t s = 12345;
        auto next = [&s] {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            return double(s >> 11) / double(1ull << 53);
        };
        for (unsigned i = 0; i < kPoints; ++i) {
            double x, y;
            if (i % 10 < 7) {
                x = next() * 1000;
                y = next() * 1000;
            } else {
                const double r = std::sqrt(-2 * std::log(next() + 1e-12)), a = 6.283185307 * next();
                x = 300 + 40 * r * std::cos(a);
                y = 600 + 60 * r * std::sin(a);
            }
            plot->AddPointXY(0, x, y);
        }
        const CClientMapping& m = plot->Mapping();
        device.reserve(kPoints);
        for (const TAGDPOINT& p : plot->m_Rows[0].pPoints)
            device.push_back(m.LogicalToDevice(QPointF(m.XToLogicalD(p.x), m.YToLogicalD(p.y))));
    }
};

std::unique_ptr<SFixture> g_fixture;

SFixture& Fixture()
{
    if (!g_fixture)
        g_fixture = std::make_unique<SFixture>();
    return *g_fixture;
}

void PaintPlot(benchmark::State& state, int points)
{
    SFixture& f = Fixture();
    f.plot->SetPointMode(points, 0);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    uint64_t n = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        f.plot->DrawGraph(p, 0);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
        n += kPoints;
    }
    // The picture must hold the cloud: a painting that drew nothing would measure nothing.
    int marked = 0;
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            marked += image.pixel(x, y) != qRgb(255, 255, 255);
    if (marked < 1000)
        state.SkipWithError("the scatter was not painted");
    state.counters["marked"] = marked;
    if (!qEnvironmentVariableIsEmpty("ZK_BENCH_PNG"))
        image.save(qEnvironmentVariable("ZK_BENCH_PNG"));
    state.counters["points/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

void BM_PlotScatterMarkers(benchmark::State& state)
{
    PaintPlot(state, 1);
}
BENCHMARK(BM_PlotScatterMarkers)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DrawPointsReference(benchmark::State& state)
{
    SFixture& f = Fixture();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    uint64_t n = 0;
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter p(&image);
        p.setPen(QPen(Qt::white, 0));
        p.drawPoints(f.device.data(), int(f.device.size()));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
        n += kPoints;
    }
    state.counters["points/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawPointsReference)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
