// The Window menu's arrangement: the cascade keeps every window most of the area (never a title bar
// alone) and inside it; the tiling shares the area out; the menu lists the windows shown and brings
// the chosen one forward.
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "ProbeWnd.h"
#include "WindowArrangement.h"

#include "kernel/Kernel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>

namespace
{

// Runs one window, two, a count just below the eleven places and a count that needs several runs,
// so wrapping back to the corner is tested as well as the plain staircase.
TEST(WindowArrangement, CascadeKeepsEveryWindowLargeAndInside)
{
    const QRect area(0, 0, 1200, 800);
    for (int n : {1, 2, 10, 40}) {
        SCOPED_TRACE(n);
        const std::vector<QRect> places = CWindowArrangement::Cascade(area, n, 25);
        ASSERT_EQ(places.size(), size_t(n));
        std::set<std::pair<int, int>> corners;
        for (size_t i = 0; i < places.size(); ++i) {
            const QRect& r = places[i];
            EXPECT_TRUE(area.contains(r)) << i;
            EXPECT_GE(r.width(), area.width() * 2 / 3);
            EXPECT_GE(r.height(), area.height() * 2 / 3);
            EXPECT_EQ(r.size(), places[0].size());
            corners.insert({r.x(), r.y()});
            // A window at the area's corner begins a new run, so it has no step to compare. The
            // first window is exempt too: for 40 windows in full runs of eleven to end on the last
            // place, the first must start at (100, 100).
            if (i > 0 && r.topLeft() != area.topLeft()) {
                EXPECT_EQ(r.topLeft(), places[i - 1].topLeft() + QPoint(25, 25));
            }
        }
        // As many places as fit: 800 - 2/3 of it leaves eleven steps of 25.
        EXPECT_EQ(corners.size(), size_t(std::min(n, 11)));
        // The last window (the one in front) takes the last place, over no other title bar.
        EXPECT_EQ(places.back().topLeft(), QPoint(std::prev(corners.end())->first, std::prev(corners.end())->second));
    }
    EXPECT_EQ(CWindowArrangement::Cascade(area, 1, 25)[0], area); // one window takes the area
    EXPECT_TRUE(CWindowArrangement::Cascade(area, 0, 25).empty());
}

TEST(WindowArrangement, TilesShareTheArea)
{
    // 903 does not divide by 10: the strips get at least 90 each and the 3 pixels over must still
    // be handed out.
    const QRect area(0, 0, 1000, 903);
    const std::vector<QRect> strips = CWindowArrangement::Tile(area, 10, false);
    ASSERT_EQ(strips.size(), 10u);
    int top = 0;
    for (const QRect& r : strips) {
        EXPECT_EQ(r.top(), top);
        EXPECT_EQ(r.width(), 1000);
        EXPECT_GE(r.height(), 90);
        // QRect::bottom() is the last row inside the rectangle, so the next strip starts one below
        // it; a gap or an overlap fails the check on top.
        top = r.bottom() + 1;
    }
    EXPECT_EQ(top, 903);
    const std::vector<QRect> columns = CWindowArrangement::Tile(area, 3, true);
    // 1000 / 3 is 333, so the columns start at 0, 333 and 666, and the last one takes the odd
    // pixel: 334 wide.
    EXPECT_EQ(columns[2], QRect(666, 0, 334, 903));
}

class FrameWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, QDir(m_dir.path()).filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        frame->resize(1280, 900);
        frame->show();
        for (int i = 0; i < 10; ++i) {
            auto* w = new CProbeWnd;
            ASSERT_EQ(w->Create(QStringLiteral("Окно %1").arg(i + 1), frame->m_pMdiArea, 0, 99), 1);
            w->Frame()->show();
            // Kept only after Create succeeded, since TearDown runs even when an assertion here
            // fails and destroys whatever is in the list.
            windows.push_back(w);
        }
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        for (CProbeWnd* w : windows)
            w->DestroyWindow();
        // Deferred deletions are not delivered by themselves outside an event loop, so they are
        // forced here while the frame still exists. The frame then goes before the kernel it holds
        // by reference.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frame.reset();
        kernel.reset();
    }
    void Trigger(UINT command)
    {
        // A disabled QAction ignores trigger(), so the states are refreshed for the windows now
        // open first.
        frame->UpdateCommandStates();
        frame->Action(command)->trigger();
    }

    BoxRecorder boxes;
    QTemporaryDir m_dir;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
    std::vector<CProbeWnd*> windows;
};

TEST_F(FrameWindows, CascadeAndTileFromTheWindowMenu)
{
    const QRect area = frame->m_pMdiArea->viewport()->rect();
    Trigger(cmd::ID_WINDOW_CASCADE);
    for (CProbeWnd* w : windows) {
        const QRect r = w->Frame()->geometry();
        EXPECT_GE(r.height(), area.height() * 2 / 3) << w->GetTitle().toStdString();
        EXPECT_GE(r.width(), area.width() * 2 / 3);
        EXPECT_TRUE(area.contains(r));
    }
    Trigger(cmd::ID_WINDOW_TILE_HORZ);
    // Strips go in order of creation, whatever the cascade before did to the stacking.
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(windows[i]->Frame()->geometry(), CWindowArrangement::Tile(area, 10, false)[i]);
}

// The active window takes the cascade's last place and stands in front: every other window's title
// bar stays in view (none lies under the active window), and the active one is the top of the stack.
TEST_F(FrameWindows, TheCascadeLeavesEveryTitleBarInView)
{
    QMdiSubWindow* active = windows[2]->Frame();
    frame->m_pMdiArea->setActiveSubWindow(active);
    Trigger(cmd::ID_WINDOW_CASCADE);
    QCoreApplication::processEvents();
    // Qt lists the stacking order from the bottom up, so the front window is the last.
    const QList<QMdiSubWindow*> stack = frame->m_pMdiArea->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(stack.isEmpty());
    EXPECT_EQ(stack.last(), active);
    EXPECT_EQ(frame->m_pMdiArea->activeSubWindow(), active);
    const QRect front = active->geometry();
    // The frame's height less its content's also counts the borders, so only half of it is used
    // below as the title strip.
    const int titleHeight = active->geometry().height() - active->widget()->height();
    ASSERT_GT(titleHeight, 0);
    for (CProbeWnd* w : windows) {
        if (w->Frame() == active)
            continue;
        const QRect r = w->Frame()->geometry();
        const QRect titleBar(r.left(), r.top(), r.width(), titleHeight / 2);
        // The strip counts as hidden only when both its top corners lie under the active window; a
        // part left in view is enough.
        EXPECT_FALSE(front.contains(titleBar.topLeft()) && front.contains(titleBar.topRight()))
            << w->GetTitle().toStdString() << " under the active window";
        // Strictly above holds only while all ten windows fit in one run; a wrapped run could put
        // another window level with the active one.
        EXPECT_LT(r.top(), front.top()) << w->GetTitle().toStdString();
    }
    // The active index moves to the end and the others keep their order; -1, no active window,
    // changes nothing.
    EXPECT_EQ(CWindowArrangement::CascadeOrder(4, 1), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(CWindowArrangement::CascadeOrder(3, -1), (std::vector<int>{0, 1, 2}));
}

TEST_F(FrameWindows, TheWindowMenuListsTheWindowsAndBringsOneForward)
{
    QMenu* menu = nullptr;
    // The menu is recognised by the cascade command it contains, so its title may change freely.
    for (QAction* a : frame->menuBar()->actions())
        if (a->menu() && a->menu()->actions().contains(frame->Action(cmd::ID_WINDOW_CASCADE)))
            menu = a->menu();
    ASSERT_NE(menu, nullptr);
    frame->m_pMdiArea->setActiveSubWindow(windows[2]->Frame());
    windows[9]->Frame()->hide(); // not on this page
    // The list is filled on this signal, so emitting it stands for opening the menu without a
    // popup.
    emit menu->aboutToShow();
    QStringList listed;
    QAction* fourth = nullptr;
    QAction* checked = nullptr;
    for (QAction* a : menu->actions()) {
        if (!a->text().contains(QStringLiteral("Окно")))
            continue;
        listed << a->text();
        if (a->text() == QStringLiteral("&4 Окно 4"))
            fourth = a;
        if (a->isChecked())
            checked = a;
    }
    ASSERT_EQ(listed.size(), 9) << listed.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(listed.first(), QStringLiteral("&1 Окно 1"));
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(checked->text(), QStringLiteral("&3 Окно 3"));
    ASSERT_NE(fourth, nullptr);
    fourth->trigger();
    EXPECT_EQ(frame->m_pMdiArea->activeSubWindow(), windows[3]->Frame());
    // Opened again, the list is made anew: no entry twice.
    emit menu->aboutToShow();
    int entries = 0;
    for (QAction* a : menu->actions())
        entries += a->text().contains(QStringLiteral("Окно")) ? 1 : 0;
    EXPECT_EQ(entries, 9);
}

} // namespace
