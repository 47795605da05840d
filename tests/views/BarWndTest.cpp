// The bar windows on the kernel's data road (records handed to the record dispatch by the test,
// so every block is deterministic): registration in lists 6 and 8, the bars after each block notice
// equal to what the kernel's D_Get rows give, the reset by a new preparation, the drawing of the
// bars at their channels' columns, and the shared pens and fonts the bars are drawn with.
#include "ViewFixture.h"

#include "../kernel/AcqRoadFixture.h"

#include "views/BarWnd.h"
#include "views/ColorRef.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewMessages.h"

#include "common/TextField.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiSubWindow>

#include <map>
#include <memory>

using namespace acqtest;

namespace
{

// Vivid channel colours, none equal to the plot's background or grid.
constexpr uint32_t kColours[8] = {0x0000C0, 0x00A000, 0xC00000, 0x00C0C0,
                                  0xC000C0, 0xC0C000, 0x004080, 0x800040};

class BarWindows : public AcqRoad
{
protected:
    void SetUp() override
    {
        AcqRoad::SetUp();
        for (uint32_t i = 0; i < 8; ++i)
            kernel->H_SetChannelColor(i, kColours[i]);
        frame = std::make_unique<CTestViewFrame>(*kernel, true);
        frame->m_Main.show();
    }
    void TearDown() override
    {
        frame.reset();
        AcqRoad::TearDown();
    }
    CBarWnd* MakeBar(int type)
    {
        auto* w = new CBarWnd;
        if (!w->Create(QStringLiteral("Бар %1 / Канал").arg(type), frame->Area(), 2, type)) {
            delete w;
            return nullptr;
        }
        w->InitGraph();
        w->Frame()->resize(560, 380);
        w->Frame()->show();
        return w;
    }
    // Three intervals: hits on channels 1 to 3, the interval records of every channel at 1, 2 and
    // 3 s (each interval's records open the next block).
    void FeedIntervals()
    {
        CRecordStream s;
        const uint16_t hits[3][3] = {{3, 1, 0}, {2, 0, 4}, {1, 1, 1}};
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t base = 1000 * k;
            for (uint16_t c = 1; c <= 3; ++c)
                for (uint16_t h = 0; h < hits[k][c - 1]; ++h)
                    s << Hit(c, base + 100 + 200 * h + c, 0, 500);
            for (uint16_t c = 1; c <= 8; ++c)
                s << Averages(c, base + 1000) << Noise(c, base + 1000, c <= 3 ? hits[k][c - 1] : 0);
        }
        Feed(s);
    }

    std::unique_ptr<CTestViewFrame> frame;
};

TEST_F(BarWindows, BarsEqualTheKernelsRowsAfterEveryBlockNotice)
{
    CBarWnd* hits = MakeBar(CBarWnd::kTypeHits);
    CBarWnd* noise = MakeBar(CBarWnd::kTypeNoise);
    CBarWnd* counts = MakeBar(CBarWnd::kTypeCounts);
    ASSERT_TRUE(hits && noise && counts);
    ASSERT_EQ(hits->m_arrHandlers.size(), 2u);
    EXPECT_EQ(hits->m_arrHandlers[0] >> 8, 6u);
    EXPECT_EQ(hits->m_arrHandlers[1] >> 8, 8u);
    EXPECT_EQ(hits->m_pGraph->m_nGraphType, 2);
    EXPECT_EQ(noise->m_pGraph->m_nGraphType, 5);
    EXPECT_EQ(noise->m_pScaleY->m_bLogAllowed, 0);
    EXPECT_EQ(counts->m_pScaleY->m_bLogAllowed, 1);

    // What the kernel's rows give, read by a window of list 6 served after the bar windows.
    std::vector<int> expectHits(8, 0), expectCounts(8, 0), expectNoise(8, 0);
    int notices = 0;
    CRecorderWindow probe;
    probe.onMessage = [&](UINT, WPARAM w, LPARAM l) -> LRESULT {
        if (w != VIEW_BLOCK_READY || l != 0)
            return 0;
        ++notices;
        const double* e = kernel->D_GetAvgEvents(0);
        const double* t = kernel->D_GetAvgTig(0);
        const double* n = kernel->D_GetNoiseEvents(0);
        for (int i = 0; i < 8; ++i) {
            expectHits[size_t(i)] += RoundToInt(e[i]);
            expectCounts[size_t(i)] += RoundToInt(e[i] * t[i]);
            expectNoise[size_t(i)] = RoundToInt(kernel->Calc_Amp_dB(n[i], UINT(i), 0, 0));
        }
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, probe.GetSafeHwnd(), WM_USER + 7), 0u);

    PrepareAndStart();
    for (CBarWnd* w : {hits, noise, counts}) {
        EXPECT_EQ(w->m_nChannels, 8u);
        EXPECT_EQ(w->m_pBars, std::vector<int>(8, 0));
        EXPECT_EQ(w->m_pGraph->m_Bars.Count(), 8u);
    }
    FeedIntervals();
    ASSERT_GE(notices, 2);
    EXPECT_EQ(hits->m_pBars, expectHits);
    EXPECT_EQ(counts->m_pBars, expectCounts);
    EXPECT_EQ(noise->m_pBars, expectNoise);
    EXPECT_GT(expectHits[0], 0);
    EXPECT_GT(expectCounts[0], 0);
    // The plot shows the same values.
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(hits->m_pGraph->m_Bars[i].nValue, expectHits[i]) << i;
        EXPECT_EQ(noise->m_pGraph->m_Bars[i].nValue, expectNoise[i]) << i;
    }
    // The Y axis grew to hold the largest bar.
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_GE(+hits->m_pScaleY->m_State.nTo, *std::max_element(expectHits.begin(), expectHits.end()));
    // A new preparation starts the sums again.
    SendMessage(hits->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
    EXPECT_EQ(hits->m_pBars, std::vector<int>(8, 0));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}

TEST_F(BarWindows, BarsStandAtTheirChannelsColumns)
{
    CBarWnd* w = MakeBar(CBarWnd::kTypeHits);
    ASSERT_NE(w, nullptr);
    PrepareAndStart();
    FeedIntervals();
    ASSERT_GT(w->m_pBars[0], 0);
    ASSERT_EQ(w->m_pBars[3], 0);
    QCoreApplication::processEvents();
    const QImage image = w->grab().toImage();
    const QRect plot = w->m_pGraph->geometry();
    const QColor back = ColorFromRef(w->m_pGraph->m_crBack);
    // Bar i covers x from i + 1.25 to i + 1.75 of the range 1 .. 9: its middle is at (i + 0.5) / 8 of
    // the plot's width; between two bars (at i / 8) there is none.
    auto countColour = [&](double xData, uint32_t colour) {
        const int x = plot.left() + int((xData - 1.0) / 8.0 * plot.width());
        int n = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            n += image.pixelColor(x, y) == ColorFromRef(colour);
        return n;
    };
    for (unsigned i = 0; i < 8; ++i) {
        ASSERT_NE(ColorFromRef(kColours[i]), back);
        const int inside = countColour(i + 1.5, kColours[i]);
        if (w->m_pBars[i] > 0)
            EXPECT_GT(inside, 3) << "channel " << i;
        else
            EXPECT_EQ(inside, 0) << "channel " << i;
        EXPECT_EQ(countColour(i + 1.0 + 0.05, kColours[i]), 0) << "gap before channel " << i;
    }
}

TEST_F(BarWindows, TheSharedContainerFollowsTheKernelsChannelsAndColours)
{
    CGDIContainer& gdi = frame->m_GDI;
    EXPECT_NE(gdi.m_hHandler, 0u);
    EXPECT_EQ(gdi.m_hHandler >> 8, 7u);
    // Before the first preparation there are no records: the default brush and no pen.
    EXPECT_EQ(gdi.GetChannelBrush(0).color(), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(gdi.GetChannelPen(0), nullptr);
    PrepareAndStart();
    ASSERT_EQ(gdi.m_nChannels, 8u);
    EXPECT_EQ(gdi.GetChannelBrush(2).color(), QColor(0x00, 0x00, 0xC0));
    ASSERT_NE(gdi.GetChannelPen(2), nullptr);
    EXPECT_EQ(gdi.GetChannelPen(2)->color(), QColor(0x00, 0x00, 0xC0));
    EXPECT_EQ(gdi.GetChannelBrush(8).color(), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(gdi.GetChannelPen(8), nullptr);
    const QColor total = gdi.m_penTotal.color();
    // One channel's colour changed and announced: its pen and brush change, the totals do not.
    kernel->H_SetChannelColor(2, 0x00FF00);
    kernel->D_UpdateColorChannel();
    EXPECT_EQ(gdi.GetChannelBrush(2).color(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(gdi.GetChannelPen(2)->color(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(gdi.GetChannelBrush(1).color(), QColor(0x00, 0xA0, 0x00));
    EXPECT_EQ(gdi.m_penTotal.color(), total);
}

TEST_F(BarWindows, UserFontsRoundTripThroughBlock47)
{
    CGDIContainer& gdi = frame->m_GDI;
    // No block: the fonts stay.
    const TAGLogFont before = gdi.GetUserFontRecord(1);
    gdi.LoadFonts();
    EXPECT_EQ(std::memcmp(&gdi.GetUserFontRecord(1), &before, sizeof(before)), 0);
    // Saved: exactly five records.
    TAGLogFont changed = gdi.GetUserFontRecord(0);
    changed.lfHeight = -17;
    changed.lfItalic = 1;
    gdi.SetUserFont(0, changed);
    gdi.SaveFonts();
    UINT length = 0;
    ASSERT_NE(kernel->GetBlockPtr_T(47, &length), nullptr);
    EXPECT_EQ(length, 460u);
    // Another container restores all five from it.
    CGDIContainer other;
    ASSERT_EQ(other.Create(&frame->m_Main, *kernel), 1);
    other.LoadFonts();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::memcmp(&other.GetUserFontRecord(i), &gdi.GetUserFontRecord(i), sizeof(TAGLogFont)), 0)
            << i;
    EXPECT_EQ(other.m_fontUser[0].pixelSize(), 17);
    EXPECT_TRUE(other.m_fontUser[0].italic());
    // A block of another length is not taken.
    kernel->UpdateConfigBlock(47, "short", 5);
    CGDIContainer third;
    ASSERT_EQ(third.Create(&frame->m_Main, *kernel), 1);
    third.LoadFonts();
    EXPECT_NE(std::memcmp(&third.GetUserFontRecord(0), &changed, sizeof(changed)), 0);
}

} // namespace
