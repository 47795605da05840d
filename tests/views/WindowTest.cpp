// The 2-D view as the main frame and the operator use it, offscreen: its initial range, ranges on
// logarithmic axes, the per-page state (317 bytes) and its round trip, damaged states, page
// remapping, the close box, zoom and polygon with the mouse, the axis strips' relayout and titles,
// and the clipboard copy.
#include "ViewFixture.h"

#include "../kernel/BoxRecorder.h"

#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/PlacementRect.h"
#include "views/ScaleWnd.h"

#include "platform/BusyWait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{

class ViewWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = std::make_unique<CTestViewFrame>(kernel);
        frame->m_Main.show();
        view = MakeView(QStringLiteral("Амплитуда / Время (с)"));
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override { frame.reset(); }

    C2DView* MakeView(const QString& title, const SDataRange* range = nullptr)
    {
        auto* v = new C2DView;
        if (!v->Create(title, frame->Area(), 1, 4, nullptr, range)) {
            delete v;
            return nullptr;
        }
        v->Frame()->resize(520, 360);
        v->Frame()->show();
        return v;
    }
    // The page state of a page as bytes.
    std::vector<uint8_t> State(C2DView* v, int page)
    {
        std::vector<uint8_t> bytes(size_t(v->GetStateSize()));
        EXPECT_EQ(v->GetPageState(bytes.data(), int(bytes.size()), page), 1);
        return bytes;
    }
    // A left-button drag in the plot area from a to b (device pixels of the plot).
    void Drag(QPoint a, QPoint b, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        CGraphWnd* plot = view->m_pGraph;
        QTest::mousePress(plot, Qt::LeftButton, mods, a);
        // The first move starts the band, the next ones drag its corner.
        for (const QPoint p : {a, b}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(p), plot->mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, mods);
            QCoreApplication::sendEvent(plot, &move);
        }
        QTest::mouseRelease(plot, Qt::LeftButton, mods, b);
    }
    SDataRange AxisRanges() const
    {
        return {view->m_pScaleX->m_State.nFrom, view->m_pScaleY->m_State.nTo, view->m_pScaleX->m_State.nTo,
                view->m_pScaleY->m_State.nFrom};
    }

    BoxRecorder boxes;
    CKernel kernel;
    std::unique_ptr<CTestViewFrame> frame;
    C2DView* view = nullptr;
};

TEST_F(ViewWindow, AViewMadeWithoutARangeShowsTheDefaultRange)
{
    EXPECT_EQ(view->m_pGraph->GetDataRange(), (SDataRange{-200, 2048, 200, -2048}));
    EXPECT_EQ(AxisRanges(), (SDataRange{-200, 2048, 200, -2048}));
    // The strips stand beside the plot: Y on the left, X below, spanning the plot's extent.
    const QRect plot = view->m_pGraph->geometry();
    EXPECT_EQ(view->m_pScaleY->geometry().right() + 1, plot.left());
    EXPECT_EQ(view->m_pScaleX->geometry().top(), plot.bottom() + 1);
    EXPECT_EQ(view->m_pScaleX->geometry().left(), plot.left());
    EXPECT_EQ(view->m_pScaleX->geometry().width(), plot.width());
    EXPECT_FALSE(view->m_pScaleX->m_pTicks.empty());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(ViewWindow, RangesOnLogarithmicAxesStartAtOneAndKeepXLeavesTheStrip)
{
    TAGScaleData x;
    view->m_pScaleX->GetScaleData(&x);
    x.bLog = 1;
    x.nFrom = 1;
    x.nTo = 1000;
    ASSERT_EQ(view->m_pScaleX->SetScaleData(&x, 0), 1);
    view->SetRanges(0, 100, 1000, 0, 0);
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_EQ(+view->m_pScaleX->m_State.nFrom, 1);
    EXPECT_EQ(view->m_pGraph->GetDataRange().nXFrom, 1);
    view->SetRanges(5, 100, 50, 0, 1);
    EXPECT_EQ(view->m_pGraph->GetDataRange().nXFrom, 5);
    EXPECT_EQ(view->m_pGraph->GetDataRange().nXTo, 50);
    EXPECT_EQ(+view->m_pScaleX->m_State.nFrom, 1);
    EXPECT_EQ(+view->m_pScaleX->m_State.nTo, 1000);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(ViewWindow, CtrlCCopiesAnImageOfTheWidthRoundedUpToFour)
{
    QMdiSubWindow* f = view->Frame();
    f->resize(f->width() + 301 - view->width(), f->height());
    ASSERT_EQ(view->width(), 301);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_EQ(image.width(), 304);
    EXPECT_EQ(image.height(), view->height());
    // The copy is the printed view: white paper with the title and the axes on it.
    EXPECT_EQ(QColor(image.pixel(303, 0)), QColor(Qt::white));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 301; ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 50);
}

TEST_F(ViewWindow, PageStateRoundTripsThroughItsThreeHundredSeventeenBytes)
{
    // Manual ranges: an automatic axis fits its range again when its page is shown.
    view->m_pScaleX->SetAutoRange(0);
    view->m_pScaleY->SetAutoRange(0);
    view->SetRanges(10, 900, 110, -50, 0);
    view->m_pGraph->SetGrid(0, 1, 0);
    view->m_pGraph->SetBkColor(0x123456, 0);
    view->Frame()->setGeometry(30, 40, 400, 300);
    view->SetPageCount(2);
    const std::vector<uint8_t> page1 = State(view, 1);
    ASSERT_EQ(page1.size(), 317u);
    TAG2DPageState s;
    std::memcpy(&s, page1.data(), sizeof(s));
    EXPECT_EQ(s.X.nFrom, 10);
    EXPECT_EQ(s.X.nTo, 110);
    EXPECT_EQ(s.Y.nFrom, -50);
    EXPECT_EQ(s.Y.nTo, 900);
    EXPECT_EQ(s.Graph.crBack, 0x123456u);
    EXPECT_EQ(s.Graph.bGridX, 0);
    EXPECT_EQ(s.Graph.bGridY, 1);
    EXPECT_EQ(QRect(s.rcLeft, s.rcTop, s.rcRight - s.rcLeft, s.rcBottom - s.rcTop), QRect(30, 40, 400, 300));
    EXPECT_EQ(s.nShow, 0);

    // Another view takes the state and gives the same bytes back.
    C2DView* other = MakeView(QStringLiteral("B / Время (с)"));
    ASSERT_NE(other, nullptr);
    other->SetPageCount(2);
    ASSERT_EQ(other->SetPageState(page1.data(), int(page1.size()), 1, 1), 1);
    other->SwitchPage(1, 1);
    EXPECT_EQ(+other->m_pScaleX->m_State.nFrom, 10);
    EXPECT_EQ(other->m_pGraph->m_crBack, 0x123456u);
    EXPECT_EQ(State(other, 1), page1);

    // One byte short: refused, nothing changed.
    const std::vector<uint8_t> before = State(other, 0);
    EXPECT_EQ(other->SetPageState(page1.data(), 316, 0, 1), 0);
    EXPECT_EQ(State(other, 0), before);
}

TEST_F(ViewWindow, ShowBytesMapToShowCommandsAndBack)
{
    struct Case {
        uint8_t show;
        int keepMinimised;
        uint32_t showCmd;
        uint8_t back;
    };
    const Case cases[] = {{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 6, 1}, {2, 1, 3, 2}, {3, 1, 0, 3}};
    view->SetPageCount(2);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = State(view, 1);
        bytes[316] = c.show;
        ASSERT_EQ(view->SetPageState(bytes.data(), int(bytes.size()), 1, c.keepMinimised), 1);
        EXPECT_EQ(view->IsOnPage(1), c.showCmd) << int(c.show);
        EXPECT_EQ(State(view, 1)[316], c.back) << int(c.show);
    }
    // A location view's hidden page is written as normal: the location manager decides.
    view->m_bLocation = 1;
    view->RemoveFromPage(1);
    EXPECT_EQ(State(view, 1)[316], 0);
}

TEST_F(ViewWindow, DamagedPageStatesCountAsMissing)
{
    view->SetPageCount(2);
    const std::vector<uint8_t> good = State(view, 1);
    const std::vector<uint8_t> before = State(view, 1);
    auto damaged = [&](auto change) {
        TAG2DPageState s;
        std::memcpy(&s, good.data(), sizeof(s));
        change(s);
        std::vector<uint8_t> bytes(sizeof(s));
        std::memcpy(bytes.data(), &s, sizeof(s));
        return view->SetPageState(bytes.data(), int(bytes.size()), 1, 1);
    };
    EXPECT_EQ(damaged([](TAG2DPageState& s) { s.nShow = 9; }), 0);
    EXPECT_EQ(damaged([](TAG2DPageState& s) { s.X.nTo = s.X.nFrom; }), 0);
    EXPECT_EQ(damaged([](TAG2DPageState& s) { s.Y.nDivisions = 5000; }), 0);
    EXPECT_EQ(damaged([](TAG2DPageState& s) { s.rcRight = s.rcLeft - 10; }), 0);
    EXPECT_EQ(damaged([](TAG2DPageState& s) { s.rcBottom = 2000000000; }), 0);
    EXPECT_EQ(damaged([](TAG2DPageState& s) { s.X.nUnits = 40; }), 0);
    // A page beyond the count is refused too.
    EXPECT_EQ(view->SetPageState(good.data(), int(good.size()), 2, 1), 0);
    EXPECT_EQ(view->SetPageState(good.data(), int(good.size()), -1, 1), 0);
    EXPECT_EQ(State(view, 1), before);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Placements come from files: a rectangle is taken only when it has area and lies where a window
// can be, its edges' differences taken without overflow.
TEST(PlacementRect, OnlyARectangleAWindowCanHaveIsTaken)
{
    EXPECT_EQ(PlacementRect(10, 20, 110, 70), QRect(10, 20, 100, 50));
    EXPECT_EQ(PlacementRect(-300, -200, -100, -50), QRect(-300, -200, 200, 150));
    EXPECT_TRUE(PlacementRect(10, 20, 10, 70).isEmpty());                // no width
    EXPECT_TRUE(PlacementRect(10, 20, 5, 70).isEmpty());                 // inverted
    EXPECT_TRUE(PlacementRect(INT32_MIN, 0, INT32_MAX, 10).isEmpty());   // width beyond int
    EXPECT_TRUE(PlacementRect(2100000000, 0, 2147000000, 10).isEmpty()); // far out
    EXPECT_TRUE(PlacementRect(0, -2000000000, 10, 2000000000).isEmpty());
    EXPECT_EQ(PlacementRect(-16777215, 0, 16777215, 1), QRect(-16777215, 0, 33554430, 1));
}

TEST_F(ViewWindow, APlacementBeyondAnyScreenLeavesTheWindowWhereItWas)
{
    view->Frame()->setGeometry(30, 40, 400, 300);
    const QRect before = view->Frame()->geometry();
    for (const auto& [left, right] : {std::pair{INT32_MIN, INT32_MAX}, std::pair{2100000000, 2147000000}}) {
        TAGWindowPlacement wp{};
        wp.length = sizeof wp;
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcLeft = left;
        wp.rcRight = right;
        wp.rcTop = 10;
        wp.rcBottom = 300;
        view->SetWindowPlacement(wp);
        EXPECT_EQ(view->Frame()->geometry(), before) << left << " " << right;
    }
}

TEST_F(ViewWindow, RemapSwapsTwoPagesAndLeavesTheWindowOnNone)
{
    view->SetPageCount(2);
    view->SetRanges(0, 50, 10, 0, 0);
    view->StorePage(0);
    view->SetRanges(100, 500, 200, 0, 0);
    view->StorePage(1);
    const int32_t pairs[] = {0, 1, 1, 0};
    EXPECT_EQ(view->RemapPages(2, 2, pairs), 1);
    EXPECT_EQ(view->m_pScaleStatesX[0].nFrom, 100);
    EXPECT_EQ(view->m_pScaleStatesX[1].nFrom, 0);
    EXPECT_EQ(view->IsOnPage(0), 0u);
    EXPECT_EQ(view->IsOnPage(1), 0u);
    // Pairs naming pages that do not exist are skipped.
    const int32_t bad[] = {7, 0, 0, 9, -1, 1};
    EXPECT_EQ(view->RemapPages(2, 3, bad), 1);
}

TEST_F(ViewWindow, TheCloseBoxHidesTheWindowOnTheCurrentPageOnly)
{
    view->SetPageCount(2);
    view->AddToPage(0, 0);
    view->AddToPage(1, 0);
    view->Frame()->showMaximized();
    view->Frame()->close();
    EXPECT_TRUE(view->Frame()->isHidden());
    EXPECT_FALSE(view->Frame()->isMaximized());
    EXPECT_EQ(view->IsOnPage(0), 0u);
    EXPECT_NE(view->IsOnPage(1), 0u);
    EXPECT_EQ(frame->m_nRefreshes, 1);
    // The window object is still there and comes back on its other page.
    view->SwitchPage(1, 1);
    EXPECT_FALSE(view->Frame()->isHidden());
}

TEST_F(ViewWindow, ABandZoomsAndZoomingBackRestoresRangesAndAutomaticFlags)
{
    frame->m_bZoomMode = 1;
    // Manual axes come back to exactly their ranges.
    view->m_pScaleX->SetAutoRange(0);
    view->m_pScaleY->SetAutoRange(0);
    const SDataRange start = AxisRanges();
    const QSize size = view->m_pGraph->size();
    Drag(QPoint(size.width() / 4, size.height() / 4), QPoint(size.width() / 2, size.height() / 2));
    const SDataRange first = AxisRanges();
    EXPECT_GT(first.nXFrom, start.nXFrom);
    EXPECT_LT(first.nXTo, start.nXTo);
    EXPECT_LT(first.nYTop, start.nYTop);
    EXPECT_EQ(view->m_pGraph->m_bBand, 0);
    // A second zoom, with Shift: only Y changes.
    Drag(QPoint(10, 10), QPoint(size.width() - 10, size.height() / 3), Qt::ShiftModifier);
    const SDataRange second = AxisRanges();
    EXPECT_EQ(second.nXFrom, first.nXFrom);
    EXPECT_EQ(second.nXTo, first.nXTo);
    EXPECT_NE(second.nYBottom, first.nYBottom);
    view->ZoomBack();
    EXPECT_EQ(AxisRanges(), first);
    view->ZoomBack();
    EXPECT_EQ(AxisRanges(), start);
    EXPECT_EQ(+view->m_pScaleX->m_State.bAuto, 0);
    view->ZoomBack();
    EXPECT_EQ(AxisRanges(), start);
    // A click without moving leaves no band and zooms nothing.
    QTest::mouseClick(view->m_pGraph, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(view->m_pGraph->m_bBand, 0);
    EXPECT_EQ(AxisRanges(), start);

    // Automatic axes go manual with the zoom and automatic again when it is undone.
    view->m_pScaleX->SetAutoRange(1);
    view->m_pScaleY->SetAutoRange(1);
    Drag(QPoint(20, 20), QPoint(size.width() / 2, size.height() / 2));
    EXPECT_EQ(+view->m_pScaleX->m_State.bAuto, 0);
    EXPECT_EQ(+view->m_pScaleY->m_State.bAuto, 0);
    view->ZoomBack();
    EXPECT_EQ(+view->m_pScaleX->m_State.bAuto, 1);
    EXPECT_EQ(+view->m_pScaleY->m_State.bAuto, 1);
    EXPECT_EQ(view->m_pGraph->ZoomHistory().Count(), 0);
}

// A band needs the plot's own press: moves with the button held whose press went to another window
// draw none, and neither does a drag while the program waits (its press, moves and release are
// refused); in both cases the zoom-in command has no band to zoom to.
TEST_F(ViewWindow, ADragWithoutThePlotsOwnPressLeavesNoBandToZoomTo)
{
    frame->m_bZoomMode = 0; // a band drawn stays until the zoom-in command
    const SDataRange start = AxisRanges();
    CGraphWnd* plot = view->m_pGraph;
    const QPoint a(20, 20), b(200, 150);
    // As the window system delivers them.
    const auto send = [plot](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), plot->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&e);
        QApplication::instance()->notify(plot, &e);
    };
    const auto moveHeld = [&] {
        send(QEvent::MouseMove, a, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    };
    moveHeld();
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(plot->m_bBand, 0);
    view->ZoomIn(1, 1);
    EXPECT_EQ(AxisRanges(), start);

    bool done = false;
    QTimer::singleShot(0, [&] {
        send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        moveHeld();
        send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
        done = true;
    });
    platform::WaitKeepingWindows([&] { return done; });
    EXPECT_EQ(plot->m_bBand, 0);
    view->ZoomIn(1, 1);
    EXPECT_EQ(AxisRanges(), start);

    // The plot's own drag draws the band the command zooms to.
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    moveHeld();
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(plot->m_bBand, 1);
    view->ZoomIn(1, 1);
    EXPECT_NE(AxisRanges(), start);
}

TEST_F(ViewWindow, APolygonClosesNearItsFirstPointAndTwoPointsAreDropped)
{
    frame->m_bRegionMode = 1;
    CGraphWnd* plot = view->m_pGraph;
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(200, 30));
    EXPECT_EQ(plot->m_bPolyDrawing, 1);
    // Released far from the first point: stays open.
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    EXPECT_EQ(plot->m_bPolyClosed, 0);
    // Released on the first point again: closed, and its mapping stored for the filters.
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(21, 21));
    EXPECT_EQ(plot->m_bPolyClosed, 1);
    EXPECT_EQ(view->IsPolygonClosed(), 1);
    EXPECT_EQ(+frame->m_PolyMapping.nXFrom, +view->m_pScaleX->m_State.nFrom);
    EXPECT_DOUBLE_EQ(+frame->m_PolyMapping.dScaleX, plot->Mapping().ScaleX());
    view->CancelPolygon();
    EXPECT_EQ(view->IsPolygonClosed(), 0);
    EXPECT_TRUE(frame->m_arrPolygon.empty());
    // Two points and an explicit end: dropped.
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    plot->EndPolygon(0);
    EXPECT_EQ(plot->m_bPolyClosed, 0);
    EXPECT_TRUE(frame->m_arrPolygon.empty());
}

TEST_F(ViewWindow, HidingAStripGivesItsRoomToThePlot)
{
    const int before = view->m_pGraph->width();
    view->OnCommand(32802);
    EXPECT_TRUE(view->m_pScaleY->isHidden());
    EXPECT_EQ(+view->m_pScaleY->m_State.bVisible, 0);
    EXPECT_EQ(view->m_pGraph->width(), view->width());
    EXPECT_GT(view->m_pGraph->width(), before);
    EXPECT_EQ(view->m_pScaleX->geometry().left(), 0);
    view->m_pScaleX->OnShowOtherScale();
    EXPECT_FALSE(view->m_pScaleY->isHidden());
    EXPECT_EQ(view->m_pGraph->width(), before);
}

TEST_F(ViewWindow, TimeUnitsAndTheSecondAxisRewriteTheTitle)
{
    view->m_pScaleX->SetTimeUnits(SCALE_UNITS_MIN);
    EXPECT_EQ(view->GetTitle(), QStringLiteral("Амплитуда / Время (мин)"));
    EXPECT_DOUBLE_EQ(view->m_pScaleX->m_dLabelFactor, 1.0 / 60);
    view->m_pScaleX->SetTimeUnits(SCALE_UNITS_HOUR);
    EXPECT_EQ(view->GetTitle(), QStringLiteral("Амплитуда / Время, (ч)"));
    view->m_pScaleX->SetTimeUnits(SCALE_UNITS_SEC);
    ASSERT_EQ(view->AddSecondY(1, 0.1, QStringLiteral("Нагрузка")), 1);
    EXPECT_EQ(view->GetTitle(), QStringLiteral("Амплитуда / Нагрузка/ Время (с)"));
    // The second strip stands on the right of the plot.
    EXPECT_EQ(view->m_pScaleY2->geometry().left(), view->m_pGraph->geometry().right() + 1);
    view->RemoveSecondY();
    EXPECT_EQ(view->GetTitle(), QStringLiteral("Амплитуда / Время (с)"));
    EXPECT_EQ(view->m_pGraph->geometry().right() + 1, view->width());
}

} // namespace
