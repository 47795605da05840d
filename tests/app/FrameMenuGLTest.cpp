// The View menu's axis commands on an active 3-D view of the real frame (a 3-D view needs an
// OpenGL context, so this runs on the X server of the GL tests).
#include "FrameHarness.h"

#include "views3d/3DScale.h"
#include "views3d/3DView.h"
#include "windows/PostMan.h"
#include "windows/PostRecords.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace
{

class FrameMenuGL : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(false); }
};

} // namespace

TEST_F(FrameMenuGL, TheZAxisOfTheActive3DViewIsShownAndHidden)
{
    CPostMan* man = frame->PostMan();
    CPostWin d;
    d.nX = 5;
    d.nY = 13;
    d.nZ = 14;
    man->ApplyDescriptors({d}, {});
    C3DView* view = nullptr;
    for (CMyWnd* w : frame->m_arrWindows)
        if (auto* v = qobject_cast<C3DView*>(w); v && man->IsPostWnd(w))
            view = v;
    ASSERT_NE(view, nullptr);
    view->Frame()->showNormal();
    frame->m_pMdiArea->setActiveSubWindow(view->Frame());
    Idle();
    // X (32801), Y (32802) and Z (32796): each toggles its axis of the active 3-D view.
    const UINT commands[3] = {32801, 32802, 32796};
    for (int axis = 0; axis < 3; ++axis) {
        ASSERT_NE(view->Scale(axis), nullptr);
        const bool before = view->Scale(axis)->m_Data.bVisible != 0;
        ASSERT_TRUE(Enabled(commands[axis]));
        Command(commands[axis]);
        EXPECT_NE(view->Scale(axis)->m_Data.bVisible != 0, before) << commands[axis];
        Command(commands[axis]);
        EXPECT_EQ(view->Scale(axis)->m_Data.bVisible != 0, before) << commands[axis];
    }
    EXPECT_EQ(watcher.unanswered, 0);
}
