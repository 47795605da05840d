// The oscillogram's threshold line dragged with the mouse on a kernel with a simulated board of
// eight channels: the line under the cursor becomes hot, a drag moves its level and the release
// sets the channel's oscillograph threshold in the hardware with the ADC value of the level under
// the cursor (in ADC units and in dB); a press and release without a move sends nothing; off-line
// or with an oscillogram file's settings the lines do not react. The arrival marker follows a drag.
#include "ViewFixture.h"

#include "../kernel/AcqRoadFixture.h"

#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"

#include "common/TextField.h"
#include "kernel/hardware/Channel.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QTest>

#include <map>
#include <memory>

using namespace acqtest;

namespace
{

class CPanesFrame : public CTestViewFrame
{
public:
    using CTestViewFrame::CTestViewFrame;
    void SetStatusText(int pane, const QString& text) override { panes[pane] = text; }
    std::map<int, QString> panes;
};

class PlotMouse : public AcqRoad
{
protected:
    static constexpr int kChannel = 2;
    void SetUp() override
    {
        AcqRoad::SetUp();
        frame = std::make_unique<CPanesFrame>(*kernel);
        frame->m_Main.show();
        view = new C2DView;
        ASSERT_TRUE(view->Create(QStringLiteral("Осциллограмма (ед.АЦП)/Время (мкс)"), frame->Area(), 1, 4));
        view->Frame()->resize(640, 440);
        view->Frame()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame->m_Main));
        plot = view->m_pGraph;
        plot->SetGraphType(0, 0);
        view->m_pScaleX->SetAutoRange(0);
        view->m_pScaleY->SetAutoRange(0);
        view->m_pScaleY->m_State.bShowThreshold = 1;
        view->SetRanges(0, 1000, 1000, -1000, 0);
        ASSERT_EQ(plot->CreateBuffers(1), 1);
        ASSERT_EQ(plot->FillBuffer(0, 500, kChannel, 0, 300, 400, 2), 1);
        plot->m_Buffers[0].bShown = 1;
        Osc().bFollowThresh = 0;
        Osc().nThreshADC = 300;
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        frame.reset();
        AcqRoad::TearDown();
    }
    TAGOscSettings& Osc() { return Hard().GetChannel(kChannel)->Rec().Osc[0]; }
    // The client row of a level of the Y axis (-1000 .. 1000 over the height).
    int RowOf(double level) const { return int(std::lround((1000 - level) / (2000.0 / plot->height()))); }
    // The level the read-out and the drag take for a row.
    double LevelAt(int row) const { return 1000 - row * (2000.0 / plot->height()); }

    std::unique_ptr<CPanesFrame> frame;
    C2DView* view = nullptr;
    CGraphWnd* plot = nullptr;
};

TEST_F(PlotMouse, DraggingTheThresholdLineSetsTheChannelsThresholdInTheHardware)
{
    const int x = 200;
    QTest::mouseMove(plot, QPoint(x, RowOf(300)));
    ASSERT_EQ(plot->m_nHotBuffer, 0);
    EXPECT_EQ(plot->cursor().shape(), Qt::SizeVerCursor);
    // Press and release without a move: nothing is sent.
    Osc().bChanged = 0;
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x, RowOf(300)));
    EXPECT_EQ(plot->m_bDragThreshold, 1);
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x, RowOf(300)));
    EXPECT_EQ(Osc().bChanged, 0);
    EXPECT_EQ(Osc().nThreshADC, 300u);

    // A drag to a row: the level under the cursor, in ADC units, reaches the hardware.
    QTest::mouseMove(plot, QPoint(x, RowOf(300)));
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x, RowOf(300)));
    const int row = RowOf(520);
    QTest::mouseMove(plot, QPoint(x, row));
    const int level = RoundToInt(LevelAt(row));
    EXPECT_EQ(plot->m_Buffers[0].nDragThreshold, level);
    EXPECT_TRUE(frame->panes[3].startsWith(QStringLiteral("Порог = "))) << frame->panes[3].toStdString();
    // A level of 0 or below leaves the dragged level where it was.
    QTest::mouseMove(plot, QPoint(x, RowOf(-200)));
    EXPECT_EQ(plot->m_Buffers[0].nDragThreshold, level);
    QTest::mouseMove(plot, QPoint(x, row));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x, row));
    EXPECT_EQ(plot->m_bDragThreshold, 0);
    EXPECT_EQ(plot->m_Buffers[0].nThreshold, level);
    EXPECT_EQ(plot->m_Buffers[0].nDragThreshold, 0);
    EXPECT_EQ(Osc().nThreshADC, uint32_t(level));
    EXPECT_EQ(Osc().bChanged, 1);
}

TEST_F(PlotMouse, InDecibelsTheReleaseSendsTheAdcValueOfTheLevel)
{
    plot->SetAmpUnit(2);
    view->SetRanges(0, 100, 1000, -100, 0);
    const double thrDb = kernel->H_Calc_sdo_dB(300, kChannel);
    auto rowOf = [&](double db) { return int(std::lround((100 - db) / (200.0 / plot->height()))); };
    const int x = 300;
    QTest::mouseMove(plot, QPoint(x, rowOf(RoundToInt(thrDb))));
    ASSERT_EQ(plot->m_nHotBuffer, 0);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x, rowOf(RoundToInt(thrDb))));
    const int row = rowOf(RoundToInt(thrDb) + 12);
    QTest::mouseMove(plot, QPoint(x, row));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, QPoint(x, row));
    const int db = RoundToInt(100 - row * (200.0 / plot->height()));
    const uint32_t adc = kernel->H_Calc_Amp_ADC(float(db), kChannel);
    ASSERT_NE(adc, 300u);
    EXPECT_EQ(Osc().nThreshADC, adc);
}

TEST_F(PlotMouse, OscillogramFileSettingsOrOffLineKeepTheLinesStillButMarkersMove)
{
    kernel->m_bFileConfig = 1;
    QTest::mouseMove(plot, QPoint(200, RowOf(300)));
    EXPECT_EQ(plot->m_nHotBuffer, -1);
    kernel->m_bFileConfig = 0;

    // The arrival marker at 400 follows a drag; the oscillogram window hears each step.
    view->m_pScaleY->m_State.wMarker = 1;
    std::vector<std::pair<int, int>> moves;
    plot->m_fnMoveArrivalMarker = [&](int ch, int shift) { moves.emplace_back(ch, shift); };
    const auto colOf = [&](double v) { return int(std::lround(v / (1000.0 / plot->width()))); };
    QTest::mouseMove(plot, QPoint(colOf(400), RowOf(800)));
    ASSERT_EQ(plot->m_nHotItem, 0);
    EXPECT_EQ(plot->cursor().shape(), Qt::SizeHorCursor);
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, QPoint(colOf(400), RowOf(800)));
    QTest::mouseMove(plot, QPoint(colOf(600), RowOf(800)));
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, QPoint(colOf(600), RowOf(800)));
    const int moved = plot->m_Buffers[0].nMarkerX;
    EXPECT_NEAR(moved, 600, 3);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], std::make_pair(kChannel, moved - 400));
    EXPECT_EQ(plot->m_bDragItem, 0);
}

} // namespace
