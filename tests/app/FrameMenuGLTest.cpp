// The View menu's axis commands on an active 3-D view of the real frame, and the dialogs a 3-D
// location window runs about itself while a notice closes the location (a 3-D view needs an
// OpenGL context, so this runs on the X server of the GL tests).
#include "FrameHarness.h"
#include "PlateLocation.h"

#include "common/ModuleStrings.h"
#include "location/Group.h"
#include "location/LocSetupData.h"
#include "location/LocStrings.h"
#include "views/GSetupDlg.h"
#include "views/ScaleSetupDlg.h"
#include "views3d/3DGraphWnd.h"
#include "views3d/3DLocalWnd.h"
#include "views3d/3DScale.h"
#include "views3d/3DView.h"
#include "windows/PostMan.h"
#include "windows/PostRecords.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

namespace
{

class FrameMenuGL : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(false); }
};

// A dialog of a 3-D location window: its window parameters (the frame's command for the active
// window), the X axis's settings opened from them, or the plot's context menu; the answer to the
// question about the missing channels.
enum class E3DDialog { parameters, axis, menu };

struct SWindow3DCountChange {
    const char* name;
    E3DDialog dialog;
    int answer;
};

void PrintTo(const SWindow3DCountChange& row, std::ostream* os)
{
    *os << row.name;
}

class Window3DCountChange : public FrameHarness, public ::testing::WithParamInterface<SWindow3DCountChange>
{
protected:
    void SetUp() override { SetUpFrame(true); }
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

// A volumetric group (a box of 1000 x 800 x 600 mm, a sensor on channel 6) has its 3-D window
// open on the simulated board of 8 channels when a dialog the window runs about itself is open and
// the channel count goes to 4 (the wizard finished meanwhile, its notice served in the dialog's
// loop, and the windows it closed deleted there, as the program's loop deletes them). «Нет» closes
// the location: the window goes under its dialog, which ends and touches nothing of it. «Да» keeps
// it, and OK gives it the background its parameters chose.
TEST_P(Window3DCountChange, TheWindowsOwnDialogEndsWithTheWindow)
{
    const SWindow3DCountChange& row = GetParam();
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    setup.m_pGroups = {BoxGroup(6)};
    ASSERT_EQ(setup.SaveFile(root + QStringLiteral("box.lfg")), 1);
    ASSERT_TRUE(Prepare());
    ASSERT_EQ(kernel->H_GetMaxChannel(), 8u);
    ASSERT_EQ(frame->LocFileOpen(root + QStringLiteral("box.lfg"), 0), 1) << qPrintable(boxes.texts.join('|'));
    QPointer<C3DLocalWnd> view;
    for (CMyWnd* w : frame->m_arrWindows)
        if (auto* v = qobject_cast<C3DLocalWnd*>(w); v && !view)
            view = v;
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Graph(), nullptr);
    view->Frame()->showNormal();
    frame->m_pMdiArea->setActiveSubWindow(view->Frame());
    Idle();
    constexpr uint32_t kBack = 0x00336699;
    ASSERT_NE(view->Graph()->m_crBack, kBack);

    boxes.Clear();
    boxes.answers = {row.answer};
    int dialogs = 0, wizards = 0;
    const auto countChanges = [&] {
        Command(cmd::ID_CREATE_CONFIG); // boards of 4 channels
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    answer = [&](QWidget* w) {
        if (AnswerWindowDialog(w, row.dialog == E3DDialog::axis, countChanges,
                               [&](CGSetupDlg& parameters) { parameters.m_clrBack = kBack; })) {
            ++dialogs;
            return true;
        }
        wizards += qobject_cast<CCfgCreateDlg*>(w) ? 1 : 0;
        return FinishWizard(w, 1);
    };
    if (row.dialog == E3DDialog::menu) {
        C3DGraphWnd* graph = view->Graph();
        const QPoint at = graph->rect().center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, graph->mapToGlobal(at));
        QCoreApplication::sendEvent(graph, &e);
    } else {
        Command(C3DView::ID_WND_PARAMS);
    }
    answer = nullptr;
    Idle();
    EXPECT_EQ(dialogs, row.dialog == E3DDialog::axis ? 2 : 1);
    EXPECT_EQ(wizards, 1);
    ASSERT_EQ(kernel->H_GetMaxChannel(), 4u);
    EXPECT_EQ(boxes.texts, QStringList{zk::LoadString(zk::locstr::MISSING_CHANNELS)})
        << qPrintable(boxes.texts.join('|'));
    const bool kept = row.answer == IDYES;
    EXPECT_EQ(frame->IsLocationOpen(), kept);
    EXPECT_EQ(view != nullptr, kept);
    if (view && row.dialog == E3DDialog::parameters) {
        EXPECT_EQ(view->Graph()->m_crBack, kBack);
    }
    EXPECT_EQ(watcher.unanswered, 0);
}

INSTANTIATE_TEST_SUITE_P(Questions, Window3DCountChange,
                         ::testing::Values(SWindow3DCountChange{"ParametersNo", E3DDialog::parameters, IDNO},
                                           SWindow3DCountChange{"ParametersYes", E3DDialog::parameters, IDYES},
                                           SWindow3DCountChange{"AxisNo", E3DDialog::axis, IDNO},
                                           SWindow3DCountChange{"MenuNo", E3DDialog::menu, IDNO}),
                         [](const ::testing::TestParamInfo<SWindow3DCountChange>& i) {
                             return std::string(i.param.name);
                         });
