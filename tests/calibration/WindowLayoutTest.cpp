// The velocity histogram's zoom (the range model, the mouse band, back and reset) and the page
// layouts of the calibration and velocity windows, kept by the location manager across a rebuild
// or a close. ZK_SHOT_DIR, when set, receives pictures of the zoomed histogram.
#include "CalibrWnd.h"
#include "FakeCalibrEnv.h"
#include "VelocityHistWnd.h"
#include "VelocityZoom.h"

#include "../location/LocTestEnv.h"
#include "location/LocalMan.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

TEST(VelocityZoom, ZoomsClipsGoesBackAndResets)
{
    CVelocityZoom z;
    z.SetFull(2000, 4000);
    EXPECT_FALSE(z.Zoomed());
    struct Case {
        int32_t from, to;
        bool taken;
        int32_t shownFrom, shownTo;
    };
    // Each row zooms from what the row before left.
    const Case cases[] = {
        {3200, 2800, true, 2800, 3200},   // ends in any order
        {1000, 3000, true, 2000, 3000},   // clipped to the whole range
        {2500, 2500, false, 2000, 3000},  // narrower than one value
        {4500, 5000, false, 2000, 3000},  // outside the whole range
        {2000, 3000, false, 2000, 3000},  // what is shown already: no history entry
        {2999, 3000, true, 2999, 3000},   // one value wide
    };
    for (const Case& c : cases) {
        EXPECT_EQ(z.ZoomIn(c.from, c.to), c.taken) << c.from << ' ' << c.to;
        EXPECT_EQ(z.From(), c.shownFrom) << c.from << ' ' << c.to;
        EXPECT_EQ(z.To(), c.shownTo) << c.from << ' ' << c.to;
    }
    ASSERT_EQ(z.Depth(), 3u);
    ASSERT_TRUE(z.Back());
    EXPECT_EQ(z.From(), 2000);
    EXPECT_EQ(z.To(), 3000);
    ASSERT_TRUE(z.Back());
    ASSERT_TRUE(z.Back());
    EXPECT_FALSE(z.Zoomed());
    EXPECT_FALSE(z.Back()) << "nothing left to take back";
    z.ZoomIn(2100, 2200);
    z.Reset();
    EXPECT_FALSE(z.Zoomed());
    EXPECT_EQ(z.Depth(), 0u);
    // Pixels and values: the plot's ends are the range's ends, outside is clamped.
    z.ZoomIn(3000, 3400);
    EXPECT_DOUBLE_EQ(z.ToPixel(3200, 10, 400), 210.0);
    EXPECT_EQ(z.ToValue(10, 10, 400), 3000);
    EXPECT_EQ(z.ToValue(410, 10, 400), 3400);
    EXPECT_EQ(z.ToValue(-50, 10, 400), 3000);
    // A stored page's range comes back without a history.
    EXPECT_TRUE(z.Show(2500, 2600));
    EXPECT_EQ(z.Depth(), 0u);
    EXPECT_FALSE(z.Show(100, 200));
}

namespace
{

void Shot(QWidget& w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZK_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(name));
}

CVelocityHistWnd* MakeHist(QMdiArea& area, const QPoint& at = QPoint(0, 0))
{
    auto* w = new CVelocityHistWnd;
    const QRect rc(at, QSize(450, 300));
    if (!w->Create(QStringLiteral("Гистограмма измерения скорости N/Скорость (м/с)"), &area, 6, 0, &rc))
        return nullptr;
    w->Frame()->show();
    w->SetupHistogram(4000, 2000, 100, false);
    for (int v : {2990, 2995, 3000, 3000, 3001, 3004, 2998, 3010, 3100, 3150})
        w->AddValue(v, nullptr);
    w->MarkNewEvents();
    return w;
}

} // namespace

TEST(VelocityHistWnd, ADraggedBandZoomsTheValuesAndTheFrameTakesItBack)
{
    QMdiArea area;
    area.resize(700, 500);
    area.show();
    CVelocityHistWnd* w = MakeHist(area);
    ASSERT_NE(w, nullptr);
    const QRect plot = w->PlotRect(w->rect());
    const int x0 = plot.left() + plot.width() * 45 / 100, x1 = plot.left() + plot.width() * 60 / 100;
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(x0, plot.center().y()));
    QTest::mouseMove(w, QPoint(x1, plot.center().y()));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(x1, plot.center().y()));
    EXPECT_NEAR(w->Zoom().From(), 2900, 10);
    EXPECT_NEAR(w->Zoom().To(), 3200, 10);
    Shot(area, "velocity-histogram-zoomed.png");
    // A click without a band leaves the range alone.
    QTest::mouseClick(w, Qt::LeftButton, {}, plot.center());
    EXPECT_NEAR(w->Zoom().From(), 2900, 10);
    w->ZoomBack();
    EXPECT_FALSE(w->Zoom().Zoomed());
    w->SetRanges(2950, 0, 3050, 0, 0);
    EXPECT_EQ(w->Zoom().From(), 2950);
    w->ResetScales();
    EXPECT_FALSE(w->Zoom().Zoomed());
    // A new histogram shows its whole range.
    w->SetRanges(2950, 0, 3050, 0, 0);
    ASSERT_TRUE(w->SetupHistogram(6000, 1000, 50, false));
    EXPECT_EQ(w->Zoom().From(), 1000);
    EXPECT_EQ(w->Zoom().To(), 6000);
    w->DestroyWindow();
}

TEST(VelocityHistWnd, APageStateCarriesThePlacementAndTheRangeShown)
{
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    CVelocityHistWnd* w = MakeHist(area);
    ASSERT_NE(w, nullptr);
    w->SetPageCount(2);
    w->Frame()->setGeometry(40, 30, 500, 320);
    w->SetRanges(2900, 0, 3100, 0, 0);
    std::vector<uint8_t> state(size_t(w->GetStateSize()));
    ASSERT_EQ(state.size(), size_t(CVelocityHistWnd::HIST_STATE_SIZE));
    ASSERT_TRUE(w->GetPageState(state.data(), int(state.size()), 0));
    int32_t range[2];
    std::memcpy(range, state.data() + CPlacedPagesWnd::STATE_SIZE, sizeof range);
    EXPECT_EQ(range[0], 2900);
    EXPECT_EQ(range[1], 3100);
    EXPECT_FALSE(w->GetPageState(state.data(), CPlacedPagesWnd::STATE_SIZE, 0)) << "a short block";

    // Page 1 gets the state; showing it brings the range and the rectangle back.
    w->ResetScales();
    ASSERT_TRUE(w->SetPageState(state.data(), int(state.size()), 1, 0));
    w->Frame()->setGeometry(0, 0, 450, 300);
    w->ShowPage(1);
    EXPECT_EQ(w->Zoom().From(), 2900);
    EXPECT_EQ(w->Zoom().To(), 3100);
    EXPECT_EQ(w->Frame()->geometry().topLeft(), QPoint(40, 30));
    w->DestroyWindow();
}

TEST(LocalManLayouts, CalibrationAndVelocityWindowsComeBackWhereTheyWere)
{
    loctest::CTestEnv locEnv;
    CLocalMan man(locEnv);
    QMdiArea area;
    area.resize(1000, 800);
    area.show();

    // Velocity: the layout taken at close goes to the next measurement's windows.
    CVelocityHistWnd* v = MakeHist(area);
    ASSERT_NE(v, nullptr);
    v->Frame()->setGeometry(120, 80, 480, 330);
    v->SetRanges(2950, 0, 3050, 0, 0);
    man.SetVelocityOpen(1, QStringLiteral("a.vfg"), 3, 0);
    EXPECT_TRUE(man.IsVelocityOpen());
    man.SaveVelWindow(v, nullptr);
    man.SetVelocityOpen(0, QString(), 0, 0);
    EXPECT_FALSE(man.IsVelocityOpen());
    EXPECT_EQ(man.GetVelChannels(), 0u);
    v->DestroyWindow();
    CVelocityHistWnd* v2 = MakeHist(area);
    ASSERT_NE(v2, nullptr);
    man.PlaceVelocityWindows(v2, nullptr);
    EXPECT_EQ(v2->Frame()->geometry(), QRect(120, 80, 480, 330));
    EXPECT_EQ(v2->Zoom().From(), 2950);
    v2->DestroyWindow();

    // Calibration: the manager's flag makes it the entry past the groups.
    FakeCalibrEnv calEnv;
    auto* c = new CCalibrWnd(calEnv);
    const QRect rc(10, 10, 600, 400);
    ASSERT_TRUE(c->Create(QStringLiteral("Калибровка каналов"), &area, 0, 0, &rc));
    c->Frame()->show();
    man.SetCalibrationOpen(1, QStringLiteral("x.clb"));
    EXPECT_EQ(man.GetGroupType(int(man.GetGroupCount())), 10);
    EXPECT_EQ(man.GetCalibrFile(), QStringLiteral("x.clb"));
    c->Frame()->setGeometry(200, 150, 640, 420);
    man.SaveCalibrWindow(c, nullptr);
    ASSERT_EQ(man.CalibrWndState(0).size(), size_t(CPlacedPagesWnd::STATE_SIZE));
    man.SetCalibrationOpen(0, QString());
    EXPECT_EQ(man.GetGroupType(int(man.GetGroupCount())), -1);
    c->DestroyWindow();

    auto* c2 = new CCalibrWnd(calEnv);
    ASSERT_TRUE(c2->Create(QStringLiteral("Калибровка каналов"), &area, 0, 0, &rc));
    c2->Frame()->show();
    // A stored block of another size (a settings file's) is ignored: the kept layout holds.
    const uint8_t odd[5] = {1, 2, 3, 4, 5};
    man.PlaceCalibrWindows(c2, nullptr, odd, sizeof odd, nullptr, 0);
    EXPECT_EQ(c2->Frame()->geometry(), QRect(200, 150, 640, 420));
    // One of the window's size replaces it.
    std::vector<uint8_t> stored = man.CalibrWndState(0);
    const int32_t rect[4] = {30, 40, 530, 400};
    std::memcpy(stored.data(), rect, sizeof rect);
    man.PlaceCalibrWindows(c2, nullptr, stored.data(), uint32_t(stored.size()), nullptr, 0);
    EXPECT_EQ(c2->Frame()->geometry(), QRect(30, 40, 500, 360));
    c2->DestroyWindow();
}
