// The plot area painted headless, one graph type after another, on a kernel with a simulated
// board of eight coloured channels: each type's marks stand at the pixels its data map to, and the
// places beside them keep the background. Also the automatic ranges as the views see them, the
// values and settings kept by the plot area, the legend, the picture under the data, the
// additional line and the time markers.
#include "ViewFixture.h"

#include "../kernel/AcqRoadFixture.h"

#include "views/2DView.h"
#include "views/ColorRef.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"

#include "common/TextField.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace acqtest;

namespace
{

constexpr uint32_t kColours[8] = {0x0000C0, 0x00A000, 0xC00000, 0x00C0C0,
                                  0xC000C0, 0xC0C000, 0x004080, 0x800040};

class PlotPaint : public AcqRoad
{
protected:
    void SetUp() override
    {
        AcqRoad::SetUp();
        for (uint32_t i = 0; i < 8; ++i)
            kernel->H_SetChannelColor(i, kColours[i]);
        frame = std::make_unique<CTestViewFrame>(*kernel);
        frame->m_Main.show();
        view = new C2DView;
        ASSERT_TRUE(view->Create(QStringLiteral("Амплитуда / Время (с)"), frame->Area(), 1, 4));
        view->Frame()->resize(640, 440);
        view->Frame()->show();
        plot = view->m_pGraph;
        ASSERT_NE(plot, nullptr);
        plot->SetGrid(0, 0, 0);
    }
    void TearDown() override
    {
        frame.reset();
        AcqRoad::TearDown();
    }
    // A graph type with fixed ranges (the automatic fitting is tested on its own): the strips,
    // which own the automatic flags, are switched to fixed ranges.
    void Fixed(int type, int variant, int xFrom, int yTop, int xTo, int yBottom)
    {
        plot->SetGraphType(type, variant);
        view->m_pScaleX->SetAutoRange(0);
        view->m_pScaleY->SetAutoRange(0);
        view->SetRanges(xFrom, yTop, xTo, yBottom, 0);
    }
    QImage Paint()
    {
        QCoreApplication::processEvents();
        plot->Invalidate();
        const QImage image = plot->grab().toImage();
        // ZK_SHOTS=<folder> keeps every picture for a look.
        const QString shots = qEnvironmentVariable("ZK_SHOTS");
        if (!shots.isEmpty())
            view->grab().save(QStringLiteral("%1/%2-%3.png")
                                  .arg(shots, QString::fromLatin1(
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                                  .arg(++m_nShots));
        return image;
    }
    // The device pixel of a data point (linear axes).
    QPointF At(double x, double y) const
    {
        const CClientMapping& m = plot->Mapping();
        return m.LogicalToDevice(QPointF(m.XToLogicalD(x), m.YToLogicalD(y)));
    }
    // True when a pixel of the colour lies within r pixels of p.
    static bool Near(const QImage& image, QPointF p, uint32_t colour, int r = 1)
    {
        const QColor c = ColorFromRef(colour);
        const int cx = int(std::lround(p.x())), cy = int(std::lround(p.y()));
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if (image.valid(x, y) && image.pixelColor(x, y) == c)
                    return true;
        return false;
    }
    static int Count(const QImage& image, const QRect& box, uint32_t colour)
    {
        const QColor c = ColorFromRef(colour);
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += image.valid(x, y) && image.pixelColor(x, y) == c;
        return n;
    }

    std::unique_ptr<CTestViewFrame> frame;
    C2DView* view = nullptr;
    CGraphWnd* plot = nullptr;
    int m_nShots = 0;
};

TEST_F(PlotPaint, AFreshPlotAreaAndItsKeptSettings)
{
    CGraphWnd fresh;
    EXPECT_EQ(fresh.m_nGraphType, 1);
    EXPECT_EQ(fresh.m_nVariant, 0);
    EXPECT_EQ(fresh.m_nYMax, 10);
    EXPECT_EQ(fresh.m_nYMin, 0);
    EXPECT_EQ(fresh.m_nXMax, 60);
    EXPECT_EQ(fresh.m_bXScroll, 0);
    EXPECT_EQ(fresh.m_arrInfo.size(), 4);

    struct Limits {
        int mode, min, max, storedMax;
    };
    for (const Limits& l : {Limits{1, 5, 5, 15}, Limits{1, -3, 40, 40}, Limits{0, 0, 0, 10}}) {
        plot->SetXLimits(l.mode, l.min, l.max);
        EXPECT_EQ(plot->m_nXLimitMode, l.mode);
        EXPECT_EQ(plot->m_nXMin, l.min);
        EXPECT_EQ(plot->m_nRowsXMax, l.storedMax);
        plot->SetYLimits(l.mode, l.min, l.max);
        EXPECT_EQ(plot->m_nYMin, l.min);
        EXPECT_EQ(plot->m_nYMax, l.storedMax);
    }

    // The 52-byte graph state: read from the client settings, applied back only where it differs.
    TAGGraphState s{};
    plot->GetGraphState(&s);
    EXPECT_EQ(s.bGridX, 0);
    s.crBack = 0x102030;
    s.bPoints = 1;
    s.bGridY = 1;
    s.bShapes = 1;
    plot->ApplyGraphState(&s);
    EXPECT_EQ(plot->m_crBack, 0x102030u);
    EXPECT_EQ(plot->m_bPoints, 1);
    EXPECT_EQ(plot->m_bGridY, 1);
    EXPECT_EQ(plot->m_bShapes, 1);
    TAGGraphState back{};
    std::memset(&back, 0x5A, sizeof(back));
    plot->GetGraphState(&back);
    EXPECT_EQ(std::memcmp(&s, &back, sizeof(s)), 0);

    // A selection handed in while a smoothing is applied changes nothing.
    plot->m_bSmoothed = 1;
    plot->SetRegion(1, {10, 20});
    EXPECT_EQ(plot->m_nRegionPoints, 0);
    plot->m_bSmoothed = 0;
    plot->SetRegion(1, {10, 20});
    EXPECT_EQ(plot->m_nRegionPoints, 1);
    EXPECT_EQ(plot->m_bRegionFixed, 1);
    plot->ResetSelection(); // fixed: kept
    EXPECT_EQ(plot->m_nRegionPoints, 1);
    plot->RecalcRegion();
    EXPECT_EQ(plot->m_nRegionPoints, 0);
    EXPECT_EQ(plot->m_bRegionFixed, 0);

    // Picture items: removing all with none only repaints; one item is removed from the end.
    plot->RemovePictureItem(nullptr);
    EXPECT_EQ(plot->m_nPictureItems, 0u);
    int a = 0, b = 0;
    plot->AddPictureItem(&a);
    plot->AddPictureItem(&b);
    plot->AddPictureItem(&a);
    plot->RemovePictureItem(&a);
    EXPECT_EQ(plot->m_nPictureItems, 1u);
    EXPECT_EQ(plot->m_arrPictureItems.front(), &b);

    // Setting the graph type again replaces the pixel mask; other types keep none.
    plot->SetGraphType(6, 0);
    const uint8_t* first = plot->m_pPixelMask.get();
    ASSERT_NE(first, nullptr);
    plot->m_pPixelMask[5] = 0xFF;
    plot->SetGraphType(6, 0);
    ASSERT_NE(plot->m_pPixelMask.get(), nullptr);
    EXPECT_EQ(plot->m_pPixelMask[5], 0);
    plot->SetGraphType(7, 0);
    EXPECT_EQ(plot->m_pPixelMask.get(), nullptr);
}

TEST_F(PlotPaint, LinesGrowTheirRangesAsValuesArrive)
{
    plot->SetGraphType(1, 0);
    plot->SetXAutoRange(1, 0);
    plot->SetXWindow(1, 60);
    ASSERT_TRUE(plot->CreateLines(2, 200, 0, 0));
    std::vector<int> values(2, 5);
    for (int i = 0; i < 56; ++i)
        plot->AddLineValues(1, values.data());
    EXPECT_EQ(plot->m_nXMax, 60); // the call made with 55 values stored did not double it
    plot->AddLineValues(1, values.data());
    EXPECT_EQ(plot->m_nXMax, 120); // the call made with 56 did
    const std::vector<int> high{95, 3};
    plot->AddLineValues(1, high.data());
    EXPECT_EQ(plot->m_nYMax, 100);
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_EQ(+view->m_pScaleY->m_State.nTo, 100);
    EXPECT_EQ(+view->m_pScaleX->m_State.nTo, 120);

    // Scrolling: X maximum the first multiple of half a window above the values, the range one
    // window wide at its end.
    plot->SetGraphType(1, 0);
    view->SetScrolling(1);
    plot->SetXAutoRange(1, 1);
    plot->SetXWindow(1, 60);
    ASSERT_EQ(plot->m_bXScroll, 1);
    ASSERT_TRUE(plot->CreateLines(1, 200, 0, 0));
    std::vector<int> one(1, 5);
    for (int i = 0; i < 70; ++i)
        plot->AddLineValues(1, one.data());
    ASSERT_EQ(plot->m_bXScroll, 1);
    view->m_pScaleX->m_State.nFrom = 0;
    plot->AutoScale(0, 1);
    EXPECT_EQ(plot->m_nXMax, 90);
    EXPECT_EQ(plot->GetDataRange().nXFrom, 30);
    EXPECT_EQ(plot->GetDataRange().nXTo, 90);
}

TEST_F(PlotPaint, LinesAreStepsInLineModeAndMarkersInPointMode)
{
    // The range's bottom row lies just outside the picture: the zero level is kept inside.
    Fixed(1, 0, 0, 100, 10, -10);
    plot->SetXWindow(1, 10);
    ASSERT_TRUE(plot->CreateLines(2, 20, 0, 0));
    for (const std::vector<int>& v : {std::vector<int>{50, 20}, {80, 0}, {30, 60}})
        plot->AddLineValues(1, v.data());
    QImage image = Paint();
    // Line 0: value m covers m .. m + 1.
    EXPECT_TRUE(Near(image, At(0.5, 50), kColours[0]));
    EXPECT_TRUE(Near(image, At(1.5, 80), kColours[0]));
    EXPECT_TRUE(Near(image, At(1, 65), kColours[0])); // the riser between them
    EXPECT_TRUE(Near(image, At(2.5, 30), kColours[0]));
    EXPECT_FALSE(Near(image, At(0.5, 80), kColours[0], 2));
    // Line 1 stays at 0 through value 1 and rises to 60.
    EXPECT_TRUE(Near(image, At(1.5, 0), kColours[1]));
    EXPECT_TRUE(Near(image, At(2.5, 60), kColours[1]));
    EXPECT_FALSE(Near(image, At(3.5, 30), kColours[0], 2)); // nothing past the last value

    plot->SetPointMode(1, 0);
    image = Paint();
    // Markers at m x step; a value of 0 gets none.
    EXPECT_TRUE(Near(image, At(0, 50), kColours[0]));
    EXPECT_TRUE(Near(image, At(1, 80), kColours[0]));
    EXPECT_TRUE(Near(image, At(0, 20), kColours[1]));
    EXPECT_FALSE(Near(image, At(1, 0), kColours[1], 3));
    EXPECT_FALSE(Near(image, At(0.5, 50), kColours[0], 1));
}

TEST_F(PlotPaint, BarsStandOnTheirChannelsWithTheGapOfTheirCount)
{
    plot->SetGraphType(2, 0);
    ASSERT_TRUE(plot->CreateBars(3, 1));
    plot->AutoScale(0, 0); // the bars take their channels' visibility
    view->m_pScaleY->SetAutoRange(0);
    view->SetRanges(1, 10, 4, 0, 0);
    const int values[3] = {5, 0, 8};
    plot->AddLineValues(1, values);
    EXPECT_EQ(plot->m_Bars[0].nValue, 5);
    const QImage image = Paint();
    // Three bars: half a width of 0.25 / (7 / 3 + 1) = 0.0833 around i + 1.5.
    EXPECT_TRUE(Near(image, At(1.5, 2.5), kColours[0], 0));
    EXPECT_TRUE(Near(image, At(1.45, 4.5), kColours[0], 0));
    EXPECT_FALSE(Near(image, At(1.5, 6), kColours[0], 1));
    EXPECT_FALSE(Near(image, At(1.35, 2.5), kColours[0], 0));
    EXPECT_FALSE(Near(image, At(2.5, 0.5), kColours[1], 2)); // a zero count has no bar
    EXPECT_TRUE(Near(image, At(3.5, 7.5), kColours[2], 0));
    EXPECT_FALSE(Near(image, At(3.5, 8.5), kColours[2], 1));

    // A tiny count on a tall range is raised to a two-hundredth of it: a count of 1 of 1000 stands
    // 5 high.
    view->Frame()->resize(640, 1100);
    QCoreApplication::processEvents();
    view->SetRanges(1, 1000, 4, 0, 0);
    plot->m_Bars[2].nValue = 1;
    const QImage tall = Paint();
    const QPointF base = At(3.5, 0), five = At(3.5, 5);
    ASSERT_GT(base.y() - five.y(), 4.0);
    const int column = int(std::lround(base.x()));
    EXPECT_GE(Count(tall, QRect(QPoint(column, int(five.y()) + 1), QPoint(column, int(base.y()))), kColours[2]),
              int(base.y() - five.y()) - 1);
}

TEST_F(PlotPaint, NoiseBarsStandBeforeTheLevelsOfOneCountAndOfTheThreshold)
{
    // The kernel's per-channel levels: one ADC count at 10 dB, the threshold at 30 dB.
    std::vector<double> unit(8, 10.0), threshold(8, 30.0);
    kernel->m_pUnitLevelDb = unit.data();
    kernel->m_pThresholdDb = threshold.data();
    plot->SetGraphType(5, 0);
    ASSERT_TRUE(plot->CreateBars(8, 1));
    plot->AutoScale(0, 0);
    view->m_pScaleY->SetAutoRange(0);
    view->SetRanges(1, 100, 9, -10, 0);
    std::vector<int> values{50, 0, 20, 0, 0, 0, 0, 0};
    plot->AddLineValues(1, values.data());
    const QImage image = Paint();
    // Eight bars: the wide level (half width 0.5) and the narrow ones (0.25) around i + 1.5.
    EXPECT_TRUE(Near(image, At(1.5, 40), kColours[0], 0));  // the bar itself
    EXPECT_FALSE(Near(image, At(1.5, 60), kColours[0], 1));
    EXPECT_TRUE(Near(image, At(1.15, 5), 0xA0A0A0, 0));    // one count, beside the narrow bars
    EXPECT_FALSE(Near(image, At(1.15, 15), 0xA0A0A0, 0));
    EXPECT_TRUE(Near(image, At(2.35, 25), 0x808080, 0));   // the threshold behind a zero bar
    EXPECT_FALSE(Near(image, At(2.35, 35), 0x808080, 0));
    EXPECT_TRUE(Near(image, At(3.5, 15), kColours[2], 0));
    kernel->m_pUnitLevelDb = nullptr;
    kernel->m_pThresholdDb = nullptr;
}

TEST_F(PlotPaint, ScatterMarkersAndLinesFollowThePoints)
{
    Fixed(6, 0, 0, 100, 100, 0);
    ASSERT_TRUE(plot->CreateLinesDiff(2, 0, 0, 1));
    view->SetRanges(0, 100, 100, 0, 0);
    plot->SetPointMode(1, 0);
    const double pts[][2] = {{10, 10}, {50, 80}, {90, 40}};
    for (const auto& p : pts)
        plot->AddPointXY(0, p[0], p[1]);
    plot->AddPointXY(1, 30, 60);
    plot->DrawNewPoints();
    QImage image = Paint();
    for (const auto& p : pts)
        EXPECT_TRUE(Near(image, At(p[0], p[1]), kColours[0], 0)) << p[0];
    EXPECT_TRUE(Near(image, At(30, 60), kColours[1], 0));
    EXPECT_FALSE(Near(image, At(30, 30), kColours[0], 3));
    EXPECT_EQ(plot->m_Rows.m_nPointsTotal, 4u);
    // The count text at the top right: something other than the background is there.
    const QPointF corner = plot->Mapping().LogicalToDevice(
        QPointF(plot->Mapping().XToLogicalD(100) - 20, plot->Mapping().YToLogicalD(100) - 20));
    const QRect textBox(int(corner.x()) - 30, int(corner.y()), 30, 16);
    EXPECT_LT(Count(image, textBox, plot->m_crBack), textBox.width() * textBox.height());

    plot->SetPointMode(0, 0);
    image = Paint();
    // The polyline starts at (first x, 0) and goes through the points.
    EXPECT_TRUE(Near(image, At(10, 5), kColours[0]));
    EXPECT_TRUE(Near(image, At(30, 45), kColours[0]));
    EXPECT_TRUE(Near(image, At(70, 60), kColours[0]));
    EXPECT_FALSE(Near(image, At(70, 20), kColours[0], 2));
}

TEST_F(PlotPaint, NewPointsPaintedTogetherGiveThePictureOfPointsPaintedOneByOne)
{
    // The same points of three rows (interleaved, some on top of others, some under the count
    // text) painted as each arrives and painted together at the end of a batch: the same picture,
    // with markers and with lines.
    Fixed(6, 0, 0, 100, 100, 0);
    auto run = [&](bool batch, int markers, QImage* empty) {
        plot->SetPointMode(markers, 0);
        EXPECT_TRUE(plot->CreateLinesDiff(3, 0, 0, 1));
        view->SetRanges(0, 100, 100, 0, 0);
        *empty = Paint();
        if (batch)
            plot->BeginPointBatch();
        for (int i = 0; i < 90; ++i)
            plot->AddPointXY(unsigned(i % 3), (i * 37) % 101, i < 80 ? (i * 53) % 97 : 95);
        if (batch)
            plot->EndPointBatch();
        return plot->grab().toImage();
    };
    for (int markers : {1, 0}) {
        QImage empty;
        const QImage one = run(false, markers, &empty);
        const QImage together = run(true, markers, &empty);
        EXPECT_NE(one, empty) << markers; // something was painted
        EXPECT_EQ(one, together) << markers;
    }
}

TEST_F(PlotPaint, PointsOfABatchAddedWithoutAKeptPictureAreInTheNextFullPainting)
{
    // A batch that starts without a kept picture (as a file read whose window rescales as it grows),
    // painted whole in the middle (as a message box lets it be), then given more points: the picture
    // at its end is that of the same points painted one by one with the same painting, with markers
    // and with lines (the points before the painting are not painted again over it).
    Fixed(6, 0, 0, 100, 100, 0);
    auto run = [&](bool batch, int markers, QImage* early) {
        plot->SetPointMode(markers, 0);
        EXPECT_TRUE(plot->CreateLinesDiff(3, 0, 0, 1));
        view->SetRanges(0, 100, 100, 0, 0);
        Paint();
        if (batch)
            plot->BeginPointBatch();
        for (int i = 0; i < 90; ++i) {
            if (i == 0)
                plot->Invalidate();
            if (i == 50)
                *early = plot->grab().toImage();
            plot->AddPointXY(unsigned(i % 3), (i * 37) % 101, i < 80 ? (i * 53) % 97 : 95);
        }
        if (batch)
            plot->EndPointBatch();
        return plot->grab().toImage();
    };
    for (int markers : {1, 0}) {
        QImage earlyOne, earlyTogether;
        const QImage one = run(false, markers, &earlyOne);
        const QImage together = run(true, markers, &earlyTogether);
        EXPECT_EQ(earlyOne, earlyTogether) << markers;
        EXPECT_NE(one, earlyOne) << markers; // the points after the painting were painted
        EXPECT_EQ(one, together) << markers;
    }
}

TEST_F(PlotPaint, PointsOfABatchFollowTheRangesAsPointsAddedOneByOne)
{
    // Points of three rows (one hidden) whose values grow the bounds now and then, up and down,
    // with the X range fitted or scrolling: after every point the fitted bounds and the shown
    // ranges are those of points added one by one, outside a batch.
    struct SState {
        int yMax, yMin, rowsXMax, xMin, xMax;
        SDataRange shown;
        bool operator==(const SState& o) const
        {
            return yMax == o.yMax && yMin == o.yMin && rowsXMax == o.rowsXMax && xMin == o.xMin && xMax == o.xMax &&
                   shown.nXFrom == o.shown.nXFrom && shown.nXTo == o.shown.nXTo && shown.nYTop == o.shown.nYTop &&
                   shown.nYBottom == o.shown.nYBottom;
        }
    };
    auto run = [&](bool batch, int scroll) {
        plot->SetGraphType(6, 0);
        view->m_pScaleX->SetAutoRange(1);
        view->m_pScaleY->SetAutoRange(1);
        view->SetScrolling(scroll);
        plot->SetXAutoRange(1, scroll);
        plot->SetXWindow(1, 60);
        EXPECT_TRUE(plot->CreateLinesDiff(3, 0, 0, 1));
        plot->m_Rows[2].bShown = 0;
        view->SetRanges(0, 10, 10, 0, 0);
        std::vector<SState> states;
        if (batch)
            plot->BeginPointBatch();
        for (int i = 0; i < 400; ++i) {
            const double x = i * 0.75 + (i % 7);
            const double y = (i % 50 == 49) ? -3.0 * i : (i % 13) * (1 + i / 40) + (i == 300 ? 20000 : 0);
            plot->AddPointXY(unsigned(i % 3), x, y);
            states.push_back({plot->m_nYMax, plot->m_nYMin, plot->m_nRowsXMax, plot->m_nXMin, plot->m_nXMax,
                              plot->GetDataRange()});
        }
        if (batch)
            plot->EndPointBatch();
        return states;
    };
    for (int scroll : {0, 1}) {
        const std::vector<SState> one = run(false, scroll);
        const std::vector<SState> together = run(true, scroll);
        ASSERT_EQ(one.size(), together.size());
        for (size_t i = 0; i < one.size(); ++i)
            ASSERT_TRUE(one[i] == together[i])
                << "scroll " << scroll << ", point " << i << ": " << one[i].yMax << ' ' << together[i].yMax << ' '
                << one[i].yMin << ' ' << together[i].yMin << ' ' << one[i].rowsXMax << ' ' << together[i].rowsXMax
                << ' ' << one[i].xMin << ' ' << together[i].xMin << ' ' << one[i].xMax << ' ' << together[i].xMax
                << ' ' << one[i].shown.nXFrom << ' ' << together[i].shown.nXFrom << ' ' << one[i].shown.nXTo << ' '
                << together[i].shown.nXTo << ' ' << one[i].shown.nYTop << ' ' << together[i].shown.nYTop << ' '
                << one[i].shown.nYBottom << ' ' << together[i].shown.nYBottom;
        EXPECT_GT(one.back().yMax, one.front().yMax) << scroll; // the ranges did grow
        EXPECT_LT(one.back().yMin, 0) << scroll;
    }
}

TEST_F(PlotPaint, HistogramsAreOutlinesOfTheirBins)
{
    Fixed(7, 0, 0, 5, 100, -1);
    ASSERT_TRUE(plot->CreateFullLines(1, 10, 0));
    view->SetRanges(0, 5, 100, -1, 0);
    for (double v : {20.0, 20.0, 20.0, 50.0})
        plot->AddHistValue(0, v);
    const QImage image = Paint();
    EXPECT_TRUE(Near(image, At(25, 3), kColours[0]));     // top of bin 20
    EXPECT_TRUE(Near(image, At(30, 1.5), kColours[0]));   // its right side
    EXPECT_TRUE(Near(image, At(40, 0), kColours[0]));     // the gap lies at 0
    EXPECT_TRUE(Near(image, At(55, 1), kColours[0]));     // top of bin 50
    EXPECT_FALSE(Near(image, At(40, 3), kColours[0], 2)); // nothing above the gap
    EXPECT_FALSE(Near(image, At(80, 1), kColours[0], 2));
}

TEST_F(PlotPaint, OscillogramsWithThresholdsMarkerAndLegend)
{
    Fixed(0, 0, 0, 100, 100, -100);
    ASSERT_EQ(plot->CreateBuffers(0), 0);
    ASSERT_EQ(plot->CreateBuffers(1), 1);
    ASSERT_EQ(plot->FillBuffer(0, 100, 2, 0, 30, 70, 1), 1);
    plot->ClearBuffers(1);
    TAGOscSample* s = plot->GetBufferSamples(0);
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 100; ++k)
        s[k] = {k, k >= 20 && k < 40 ? 60 : (k >= 40 && k < 50 ? -5 : 0)};
    plot->SetBufferInfo(0, 70, 48, 12.5, 0);
    view->m_pScaleY->m_State.bShowThreshold = 1;
    view->m_pScaleY->m_State.wMarker = 1;
    ASSERT_EQ(plot->m_Buffers[0].bShown, 1);
    const QImage image = Paint();
    EXPECT_TRUE(Near(image, At(30, 60), kColours[2]));  // the burst
    EXPECT_TRUE(Near(image, At(45, -5), kColours[2]));  // below zero
    EXPECT_TRUE(Near(image, At(20, 30), kColours[2]));  // the riser at 20
    EXPECT_TRUE(Near(image, At(10, 30), kColours[2]));  // threshold line +30
    EXPECT_TRUE(Near(image, At(10, -30), kColours[2])); // and -30
    EXPECT_FALSE(Near(image, At(10, 45), kColours[2], 2));
    // The legend box in the channel's colour at the top right corner, with its text in the
    // contrasting colour.
    ASSERT_EQ(plot->m_Legend.Count(), 1u);
    const QRect corner(plot->width() - 60, 4, 50, 8), box(plot->width() - 150, 2, 148, 14);
    EXPECT_GT(Count(image, corner, kColours[2]), corner.width() * corner.height() / 3);
    EXPECT_GT(Count(image, box, COscLegend::ContrastColour(kColours[2])), 0);

    // A new threshold clears the waveform (thresholds are not automatic here).
    plot->SetBufferThreshold(0, 40);
    EXPECT_EQ(plot->GetBufferSamples(0)[30].y, 0);
    EXPECT_FALSE(Near(Paint(), At(30, 60), kColours[2], 1));
}

TEST_F(PlotPaint, SpectraAreVerticalLinesFromTheBottom)
{
    Fixed(12, 0, 0, 100, 100, 0);
    ASSERT_EQ(plot->CreateBuffers(1), 1);
    ASSERT_EQ(plot->FillBuffer(0, 10, 1, 0, 0, 0, 10), 1);
    TAGOscSample* s = plot->GetBufferSamples(0);
    for (int k = 0; k < 10; ++k)
        s[k] = {10 * k, k == 5 ? 80 : 10};
    const QImage image = Paint();
    EXPECT_TRUE(Near(image, At(50, 40), kColours[1]));
    EXPECT_TRUE(Near(image, At(50, 79), kColours[1]));
    EXPECT_FALSE(Near(image, At(50, 90), kColours[1], 1));
    EXPECT_TRUE(Near(image, At(30, 5), kColours[1]));
    EXPECT_FALSE(Near(image, At(35, 5), kColours[1], 2));
}

TEST_F(PlotPaint, APictureLiesUnderTheDataAndTheAdditionalLineOnItsSecondAxis)
{
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(QColor(0x20, 0xE0, 0x20));
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(path));
    Fixed(1, 0, 0, 100, 100, 0);
    TAGPictureData rec{};
    rec.bShow = 1;
    rec.nLeft = 20;
    rec.nRight = 60;
    rec.nTop = 80;
    rec.nBottom = 40;
    rec.nKind = PICTURE_RASTER;
    CopyWideToAnsi(path, rec.szPath, int(sizeof(rec.szPath)));
    plot->SetPictureSettings(&rec);
    QImage image = Paint();
    const uint32_t green = 0x20E020;
    EXPECT_TRUE(Near(image, At(40, 60), green, 0));
    EXPECT_TRUE(Near(image, At(22, 78), green, 0));
    EXPECT_FALSE(Near(image, At(65, 60), green, 1));
    EXPECT_FALSE(Near(image, At(40, 85), green, 1));
    // Keeping the proportion: the height follows the width (40 x 0.5 = 20 units).
    rec.bKeepAspect = 1;
    plot->SetPictureSettings(&rec);
    image = Paint();
    EXPECT_TRUE(Near(image, At(40, 55), green, 0));
    EXPECT_FALSE(Near(image, At(40, 65), green, 1));
    TAGPictureData out{};
    plot->GetPictureSettings(&out);
    EXPECT_EQ(std::memcmp(&out, &rec, sizeof(rec)), 0);
    rec.bShow = 0;
    plot->SetPictureSettings(&rec);

    // The additional line: values 0 .. 50 on a second axis fitted to 0 .. 60.
    TAGImportLineData line{};
    line.bShow = 1;
    line.nThickness = 1;
    line.crColor = 0x00FFFF; // yellow
    CopyWideToAnsi(QStringLiteral("Нагрузка"), line.szName, int(sizeof(line.szName)));
    const TAGImpPoint pts[] = {{0, 0}, {50, 50}, {100, 50}};
    plot->SetImportLine(&line, 3, pts, 0, 50);
    ASSERT_NE(plot->m_pImpLine, nullptr);
    EXPECT_EQ(plot->m_pImpLine->nYMin, 0);
    EXPECT_EQ(plot->m_pImpLine->nYMax, 60);
    ASSERT_NE(view->m_pScaleY2, nullptr);
    image = Paint();
    // 50 on 0 .. 60 lies at 83.3 of the view's 0 .. 100.
    EXPECT_TRUE(Near(image, At(75, 50.0 / 60 * 100), 0x00FFFF));
    EXPECT_TRUE(Near(image, At(25, 25.0 / 60 * 100), 0x00FFFF));
    EXPECT_FALSE(Near(image, At(25, 60), 0x00FFFF, 2));
    line.bShow = 0;
    plot->SetImportLine(&line, 0, nullptr, 0, 0);
    EXPECT_EQ(plot->m_pImpLine, nullptr);
    EXPECT_EQ(view->m_pScaleY2, nullptr);
}

TEST_F(PlotPaint, TimeMarkersAreVerticalLinesAtTheirTimes)
{
    Fixed(1, 0, 0, 100, 100, 0);
    plot->AddTimeMarker(40, 0);
    ASSERT_EQ(plot->m_arrTimeMarkers.size(), 1u);
    QImage image = Paint();
    const QColor back = ColorFromRef(plot->m_crBack);
    int differ = 0;
    for (double y : {10.0, 30.0, 50.0, 70.0, 90.0}) {
        const QPointF p = At(40, y);
        bool any = false;
        for (int dx = -1; dx <= 1; ++dx)
            any = any || image.pixelColor(int(std::lround(p.x())) + dx, int(p.y())) != back;
        differ += any;
    }
    EXPECT_GE(differ, 3); // a dotted line
    plot->ClearTimeMarkers();
    image = Paint();
    EXPECT_EQ(image.pixelColor(At(40, 50).toPoint()), back);
}

// The background shape of a location layout is drawn even when an axis strip has no ticks (then
// nothing after it is: neither the grid nor the data).
TEST_F(PlotPaint, ALocationShapeIsDrawnWithoutTicks)
{
    Fixed(11, 0, -1000, 1000, 1000, -1000);
    plot->SetGrid(1, 1, 0);
    plot->m_Loc.m_nLocXMax = 600; // the outer circle of the layout
    const QColor shape = ColorFromRef(0xE0E0E0);
    EXPECT_EQ(Paint().pixelColor(At(300, 0).toPoint()), shape);
    for (CScaleWnd* strip : {view->m_pScaleX, view->m_pScaleY}) {
        std::vector<TAGTick> saved = strip->m_pTicks;
        strip->m_pTicks.clear();
        const QImage image = Paint();
        EXPECT_EQ(image.pixelColor(At(300, 0).toPoint()), shape);
        EXPECT_EQ(image.pixelColor(At(900, 900).toPoint()), ColorFromRef(plot->m_crBack));
        strip->m_pTicks = std::move(saved);
    }
}

} // namespace
