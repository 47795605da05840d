// What the plot area paints over location layouts and hit-count bars: the items of a picture
// scheme, the JB/T(H) zones (only over the bar window in H mode), and
// the marks of the hits fixed by the pulses command.
#include "ViewFixture.h"

#include "views/2DView.h"
#include "views/ColorRef.h"
#include "views/GraphWnd.h"
#include "views/PictureItem.h"
#include "views/ScaleWnd.h"

#include "kernel/Kernel.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

class LocationMarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<CTestViewFrame>(kernel);
        frame->m_Main.show();
        view = new C2DView;
        ASSERT_TRUE(view->Create(QStringLiteral("Вид"), frame->Area(), 1, 4));
        view->Frame()->resize(520, 400);
        view->Frame()->show();
        plot = view->m_pGraph;
        ASSERT_NE(plot, nullptr);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        CPictureItem::s_fnRead = nullptr;
        CPictureItem::s_fnClearHighlight = nullptr;
        frame.reset();
    }
    void Fixed(int type, int xFrom, int yTop, int xTo, int yBottom)
    {
        plot->SetGraphType(type, 0);
        view->m_pScaleX->SetAutoRange(0);
        view->m_pScaleY->SetAutoRange(0);
        view->SetRanges(xFrom, yTop, xTo, yBottom, 0);
    }
    QImage Paint()
    {
        QCoreApplication::processEvents();
        plot->Invalidate();
        const QImage image = plot->grab().toImage();
        const QString shots = qEnvironmentVariable("ZK_SHOTS");
        if (!shots.isEmpty())
            view->grab().save(QStringLiteral("%1/%2-%3.png")
                                  .arg(shots, QString::fromLatin1(
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                  .arg(++shotsTaken));
        return image;
    }
    // The pixels that differ between two pictures within 10 pixels of a point.
    static int Changed(const QImage& a, const QImage& b, QPoint p)
    {
        int n = 0;
        for (int y = p.y() - 10; y <= p.y() + 10; ++y)
            for (int x = p.x() - 10; x <= p.x() + 10; ++x)
                n += a.valid(x, y) && b.valid(x, y) && a.pixel(x, y) != b.pixel(x, y);
        return n;
    }
    QPoint At(double x, double y) const
    {
        const CClientMapping& m = plot->Mapping();
        return m.LogicalToDevice(QPointF(m.XToLogicalD(x), m.YToLogicalD(y))).toPoint();
    }

    CKernel kernel;
    std::unique_ptr<CTestViewFrame> frame;
    C2DView* view = nullptr;
    CGraphWnd* plot = nullptr;
    int shotsTaken = 0;
};

TEST_F(LocationMarks, PictureItemsAreFilledInTheirColours)
{
    view->m_bLocation = 1;
    Fixed(13, 0, 1000, 1000, 0);
    // Two squares in the colours of their levels, with their names and counts.
    SPictureItem items[2];
    for (int i = 0; i < 2; ++i) {
        SPictureItem& it = items[i];
        const int x0 = 100 + 500 * i;
        const int xs[4] = {x0, x0 + 300, x0 + 300, x0}, ys[4] = {200, 200, 500, 500};
        std::copy(xs, xs + 4, it.nX);
        std::copy(ys, ys + 4, it.nY);
        it.crColor = i == 0 ? 0x0000C0 : 0x00C0C0;
        it.nCount = 9;
        it.bNameShown = 1;
        it.strLabel = QStringLiteral("Шов 9");
        it.bCountShown = 1;
        it.byNamePos = 9;
    }
    CPictureItem::s_fnRead = [](const void* raw, SPictureItem& out) {
        out = *static_cast<const SPictureItem*>(raw);
        return true;
    };
    plot->AddPictureItem(&items[0]);
    plot->AddPictureItem(&items[1]);
    const QImage image = Paint();
    EXPECT_EQ(image.pixelColor(At(250, 350)), ColorFromRef(0x0000C0));
    EXPECT_EQ(image.pixelColor(At(750, 350)), ColorFromRef(0x00C0C0));
    EXPECT_NE(image.pixelColor(At(550, 350)), ColorFromRef(0x00C0C0)); // between them: background
    // An item that cannot be read is left out.
    CPictureItem::s_fnRead = [](const void*, SPictureItem&) { return false; };
    EXPECT_NE(Paint().pixelColor(At(250, 350)), ColorFromRef(0x0000C0));
}

TEST_F(LocationMarks, JbtZonesOnlyOverTheBarWindowInTheHMode)
{
    Fixed(2, 0, 100, 8, 0);
    ASSERT_EQ(plot->CreateBars(8, 0), 1);
    frame->m_fJbtLimits[0] = 20;
    frame->m_fJbtLimits[1] = 50;
    frame->m_fJbtLimits[2] = 150; // above the range: no line, its zone up to the top
    // Not in H mode, or another window type: nothing.
    view->m_nWndType = 7;
    frame->m_nJbtMode = 1;
    EXPECT_TRUE(plot->JbtZones().empty()); // not shown
    frame->m_nJbtShow = 1;
    frame->m_nJbtMode = 0;
    EXPECT_TRUE(plot->JbtZones().empty()); // E mode
    frame->m_nJbtMode = 1;
    view->m_nWndType = 8;
    EXPECT_TRUE(plot->JbtZones().empty());
    const QImage without = Paint();

    view->m_nWndType = 7;
    const std::vector<CGraphWnd::SJbtZone> z = plot->JbtZones();
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].dLine, 20);
    EXPECT_EQ(z[0].strLabel, QStringLiteral("JB/T(H): I"));
    EXPECT_EQ(z[0].dLabelY, 10);
    EXPECT_EQ(z[1].dLine, 50);
    EXPECT_EQ(z[1].strLabel, QStringLiteral("JB/T(H): II"));
    EXPECT_EQ(z[1].dLabelY, 35);
    EXPECT_TRUE(std::isnan(z[2].dLine));
    EXPECT_EQ(z[2].strLabel, QStringLiteral("JB/T(H): III"));
    EXPECT_EQ(z[2].dLabelY, 75);
    // The boundary lines are black across the plot's left part.
    const QImage with = Paint();
    const QPoint line = At(1, 50);
    auto blackNear = [](const QImage& im, QPoint p) {
        for (int dy = -1; dy <= 1; ++dy)
            if (im.pixelColor(p + QPoint(0, dy)) == QColor(Qt::black))
                return true;
        return false;
    };
    EXPECT_TRUE(blackNear(with, line));
    EXPECT_FALSE(blackNear(without, line));

    // All three limits in the range: the fourth zone above the last one.
    frame->m_fJbtLimits[2] = 80;
    const std::vector<CGraphWnd::SJbtZone> four = plot->JbtZones();
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[3].strLabel, QStringLiteral("JB/T(H): IV"));
    EXPECT_EQ(four[3].dLabelY, 90);
    // Only the bar graph carries them.
    plot->SetGraphType(5, 0);
    EXPECT_TRUE(plot->JbtZones().empty());
}

TEST_F(LocationMarks, TheFixedSelectionMarksTheItemsAllOfWhoseHitsWereCollected)
{
    view->m_bLocation = 1;
    Fixed(3, 0, 1000, 1000, 0);
    const int origin[2] = {0, 0};
    ASSERT_EQ(plot->PreparePixel(1000, 1000, {}, 10, origin, 0, 0, 0, 0, 0, 0, 0), 1);
    Fixed(3, 0, 1000, 1000, 0);
    const int32_t two[2] = {101, 102}, mixed[2] = {101, 301}, three[3] = {201, 202, 203};
    plot->AddLocalPixel(uint64_t(100) | (uint64_t(100) << 32), 0, 2, two);
    plot->AddLocalPixel(uint64_t(300) | (uint64_t(300) << 32), 0, 2, mixed); // one hit not collected
    plot->AddLocalPixel(uint64_t(500) | (uint64_t(500) << 32), 0);            // no hits
    plot->AddLocalPixel(uint64_t(700) | (uint64_t(700) << 32), 0, 3, three);
    const QImage before = Paint();
    // The hits 101, 102 and 201-203 collected (two values each) and fixed.
    plot->SetRegion(5, {101, 0, 102, 0, 201, 0, 202, 0, 203, 0});
    EXPECT_EQ(plot->FixedSelectionItems(), (std::vector<unsigned>{0, 3}));
    // A mark is a ring: the large and the small square inverted, the middle inverted twice.
    const QImage after = Paint();
    EXPECT_GT(Changed(before, after, At(100, 100)), 0);
    EXPECT_GT(Changed(before, after, At(700, 700)), 0);
    EXPECT_EQ(Changed(before, after, At(300, 300)), 0);
    EXPECT_EQ(Changed(before, after, At(500, 500)), 0);
    // A selection no longer fixed has no marks.
    plot->RecalcRegion();
    EXPECT_TRUE(plot->FixedSelectionItems().empty());
    EXPECT_EQ(Changed(before, Paint(), At(100, 100)), 0);
}

TEST_F(LocationMarks, TheFixedSelectionMarksLocationBars)
{
    view->m_bLocation = 1;
    Fixed(4, 0, 10, 3000, 0);
    ASSERT_EQ(plot->CreateLocalBars(30, 3000, 0, 0), 1);
    const int32_t a[1] = {11}, b[1] = {12};
    plot->AddLocalPoint(150, 0, 1, a);
    plot->AddLocalPoint(150, 0, 1, a);
    plot->AddLocalPoint(1550, 0, 1, b);
    const QImage before = Paint();
    plot->SetRegion(1, {11, 0});
    EXPECT_EQ(plot->FixedSelectionItems(), (std::vector<unsigned>{1}));
    const QImage after = Paint();
    EXPECT_NE(after.pixelColor(At(150, 1)), before.pixelColor(At(150, 1)));
    EXPECT_EQ(after.pixelColor(At(1550, 1)), before.pixelColor(At(1550, 1)));
}

TEST_F(LocationMarks, TheFixedSelectionMarksTheScatterPointsOfTheCollectedHits)
{
    using Marks = std::vector<std::pair<unsigned, uint32_t>>;
    // Points carrying their hit's reference: per collected hit the first point in the range.
    Fixed(6, 0, 1000, 1000, 0);
    ASSERT_EQ(plot->CreateLinesDiff(2, 16, 1, 0), 1); // rows shown
    const int64_t refs[] = {11, 12, 13};
    plot->AddPointXY(0, 100, 100, 1, &refs[0]);
    plot->AddPointXY(0, 2000, 100, 1, &refs[1]); // beyond the range
    plot->AddPointXY(1, 300, 300, 1, &refs[1]);
    plot->AddPointXY(1, 500, 500, 1, &refs[2]);
    view->SetRanges(0, 1000, 1000, 0, 0); // the points widened the range
    const QImage before = Paint();
    EXPECT_TRUE(plot->FixedSelectionXYPoints().empty()); // nothing fixed yet
    plot->SetRegion(4, {11, 0, 12, 0, 99, 0, 13, 0});
    EXPECT_EQ(plot->FixedSelectionXYPoints(), (Marks{{0, 0}, {1, 0}, {1, 1}}));
    const QImage after = Paint();
    EXPECT_GT(Changed(before, after, At(100, 100)), 0);
    EXPECT_GT(Changed(before, after, At(500, 500)), 0);
    EXPECT_EQ(Changed(before, after, At(700, 700)), 0);
    // A hidden channel's hits stay unmarked.
    plot->m_Rows[1].bShown = 0;
    EXPECT_EQ(plot->FixedSelectionXYPoints(), (Marks{{0, 0}}));
    plot->m_Rows[1].bShown = 1;
    // Cleared: no marks.
    plot->RecalcRegion();
    EXPECT_TRUE(plot->FixedSelectionXYPoints().empty());
    EXPECT_EQ(Changed(before, Paint(), At(100, 100)), 0);

    // A scatter that keeps the hits of each point: any of them picks the point.
    Fixed(6, 0, 1000, 1000, 0);
    plot->SetGraphType(6, 1);
    ASSERT_EQ(plot->CreateLinesDiff(1, 16, 1, 0), 1);
    const int64_t first[] = {21, 22}, second[] = {31};
    plot->AddPointXY(0, 200, 200, 2, first);
    plot->AddPointXY(0, 400, 400, 1, second);
    view->SetRanges(0, 1000, 1000, 0, 0);
    plot->SetRegion(2, {31, 0, 22, 0});
    EXPECT_EQ(plot->FixedSelectionXYPoints(), (Marks{{0, 1}, {0, 0}}));
    // Another kind of graph has no scatter marks.
    plot->SetGraphType(1, 0);
    EXPECT_TRUE(plot->FixedSelectionXYPoints().empty());
}

TEST_F(LocationMarks, PictureHighlightsAreClearedOnlyOnAPictureMap)
{
    int items[2] = {0x0F, 0x10}; // the first carries highlight marks
    int asked = 0;
    CPictureItem::s_fnClearHighlight = [&](void* raw) {
        ++asked;
        int& v = *static_cast<int*>(raw);
        const bool set = (v & 0x0F) != 0;
        v &= 0xF0;
        return set;
    };
    Fixed(3, 0, 1000, 1000, 0);
    plot->AddPictureItem(&items[0]);
    plot->AddPictureItem(&items[1]);
    plot->ClearPictureHighlight();
    EXPECT_EQ(asked, 0); // not a picture map
    view->m_bLocation = 1;
    Fixed(13, 0, 1000, 1000, 0);
    plot->AddPictureItem(&items[0]);
    plot->AddPictureItem(&items[1]);
    plot->ClearPictureHighlight();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(items[0], 0);
    EXPECT_EQ(items[1], 0x10);
}

} // namespace

namespace
{

TEST_F(LocationMarks, LocationLayoutsTakeTheFramesCriteriaSettings)
{
    // The JB/T limits count events only in the E mode; otherwise they hold all bits set.
    frame->m_nJbtShow = 1;
    frame->m_fJbtLimits[0] = 1;
    frame->m_fJbtLimits[1] = 2;
    frame->m_fJbtLimits[2] = 3;
    view->m_bLocation = 1;
    Fixed(4, 0, 10, 3000, 0);
    ASSERT_EQ(plot->CreateLocalBars(30, 3000, 0, 0), 1);
    EXPECT_EQ(plot->m_fJbtLimit[2], 3.0f);
    frame->m_nJbtMode = 1;
    plot->SetGraphType(3, 0);
    EXPECT_TRUE(std::isnan(plot->m_fJbtLimit[0]));
    // Other graph types leave them alone.
    frame->m_nJbtMode = 0;
    plot->SetGraphType(2, 0);
    EXPECT_TRUE(std::isnan(plot->m_fJbtLimit[0]));
}

} // namespace
