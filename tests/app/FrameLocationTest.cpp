// The frame's location: a location settings file opened from the File menu's opener and from the
// Location menu, the menu label that follows it, the protocol lines, the kernel's notifications
// that reach the location groups, and the set-up dialog that this program does not have yet.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "location/LGroup2D.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "location/module/LocationModule.h"
#include "desk/SyncView.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include "location/setup/IdDialog.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "views/MyWnd.h"
#include "views/PagesRecord.h"

#include <QComboBox>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstring>
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocFilterDlg.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace
{

class FrameLocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        boxes->texts.clear();
    }
    void TearDown() override
    {
        platform::SetFileNameHandler({});
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    // A location of one planar group on channels 0-2, written as a settings file.
    QString WriteLocation()
    {
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        CGroup r;
        r.m_nType = LOC_TYPE_PLANAR;
        r.m_strName = QStringLiteral("Plate");
        r.m_nLength = r.m_nWidth = 1000;
        r.m_nChannels = 3;
        r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}};
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
        r.m_nZones = 1;
        setup.m_pGroups = {r};
        const QString path = m_dir.filePath(QStringLiteral("plate.lfg"));
        EXPECT_EQ(setup.SaveFile(path), 1);
        return path;
    }
    QAction* A(UINT command) const { return frame->Action(command); }

    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameLocation, OpenAndCloseFromTheMenus)
{
    const QString path = WriteLocation();
    // Off-line the system has no channels: the question about them is answered yes.
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1);
    ASSERT_TRUE(frame->IsLocationOpen());
    EXPECT_EQ(frame->GetLocalMan()->GetGroupCount(), 1u);
    EXPECT_EQ(A(32868)->text(), QStringLiteral("Изменить локацию"));
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32885)->isEnabled());

    // Editing opens the groups set-up with the open location's groups; Cancel keeps the location.
    boxes->texts.clear();
    int setups = 0;
    const auto runner =
        platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([&setups](CIdDialog& d) {
            auto* setup = dynamic_cast<CLinearLocSetupDlg*>(&d);
            if (!setup)
                return IDCANCEL;
            ++setups;
            EXPECT_EQ(setup->m_Data.GroupCount(), 1u);
            EXPECT_EQ(setup->m_List->rowCount(), 1);
            if (setups == 1)
                return IDCANCEL; // the edit is cancelled
            setup->OnOK();       // the opened file is accepted as it stands
            return setup->Result();
        }));
    A(32868)->trigger();
    EXPECT_EQ(setups, 1);
    EXPECT_TRUE(boxes->texts.isEmpty());
    EXPECT_TRUE(frame->IsLocationOpen());

    A(32885)->trigger();
    EXPECT_FALSE(frame->IsLocationOpen());
    EXPECT_EQ(A(32868)->text(), QStringLiteral("&Новая локация"));

    // The Location menu's open command asks for the file.
    platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* p, bool open, const QString&, const QString& ext, const QString&, const QString&) {
            EXPECT_TRUE(open);
            EXPECT_EQ(ext, QStringLiteral("lfg"));
            *p = path;
            return true;
        }));
    boxes->answers = {IDYES};
    A(32866)->trigger();
    EXPECT_EQ(setups, 2);
    EXPECT_TRUE(frame->IsLocationOpen()) << boxes->texts.join(QLatin1Char('|')).toStdString();
    platform::SetDialogHandler(runner);
}

// The location filter opened for a running group lists the gate channels of the whole system
// (off-line: none), not as many as the group has sensors.
TEST_F(FrameLocation, TheLocationFilterOffersTheSystemsChannels)
{
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    ASSERT_EQ(kernel->H_GetMaxChannel(), 0u);
    int shown = 0;
    const auto runner = platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([&](CIdDialog& d) {
        auto* filter = dynamic_cast<CLocFilterDlg*>(&d);
        if (!filter)
            return IDCANCEL;
        ++shown;
        EXPECT_EQ(filter->m_nChannels, kernel->H_GetMaxChannel());
        EXPECT_EQ(filter->m_strGroupName, QStringLiteral("Plate"));
        return IDCANCEL;
    }));
    QString file;
    EXPECT_EQ(frame->GetLocalMan()->EditLocFilter(0, &file), 0);
    platform::SetDialogHandler(runner);
    EXPECT_EQ(shown, 1);
}

TEST_F(FrameLocation, TheKernelsNotificationsReachTheGroups)
{
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    CLGroup* g = frame->GetLocalMan()->GetGroup(0);
    ASSERT_NE(g, nullptr);
    // The channel count reported by the kernel (notification 15) reaches the groups.
    frame->LocalCloseAll(8);
    EXPECT_EQ(g->GetMaxChan(), 8u);
    // A prepared measurement restarts the groups, a block is processed, the last block too.
    kernel->N_ReadyLoc();
    kernel->N_ReadyNew(0);
    kernel->N_StopLoc(0);
    EXPECT_EQ(static_cast<CLGroup2D*>(g)->LocatedCount(), 0u);
    EXPECT_TRUE(frame->IsLocationOpen());
}

// A group added through "Изменить локацию" has its windows at once, shown beside the first group's.
TEST_F(FrameLocation, AGroupAddedByEditingHasItsWindowsAtOnce)
{
    frame->show();
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    auto shown = [&] {
        int n = 0;
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            if (qobject_cast<CMyWnd*>(sub->widget()) && !sub->isHidden())
                ++n;
        return n;
    };
    const int one = shown();
    ASSERT_GT(one, 0);
    const auto runner = platform::SetDialogHandler(platform::DialogHandlerFor<CIdDialog>([](CIdDialog& d) {
        auto* setup = dynamic_cast<CLinearLocSetupDlg*>(&d);
        if (!setup)
            return IDCANCEL;
        setup->m_CopyCombo->setCurrentIndex(0);
        setup->OnCopyLocation(); // the plate once more, as a second group
        setup->OnOK();
        return setup->Result();
    }));
    boxes->answers = {IDYES, IDYES};
    frame->UpdateCommandStates();
    A(32868)->trigger(); // "Изменить локацию"
    platform::SetDialogHandler(runner);
    ASSERT_EQ(frame->GetLocalMan()->GetGroupCount(), 2u) << boxes->texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown(), 2 * one);
}

// A page shows only the windows that are on it: the location group's windows live on the group's
// page and the calibration's on theirs; another page hides them, their own shows them again.
TEST_F(FrameLocation, APageHidesTheLocationAndCalibrationWindowsNotOnIt)
{
    // Two pages, the first current.
    QByteArray pages(int(CPagesRecord::kHeadSize + 2 * CPagesRecord::kNameSize), '\0');
    const uint32_t head[3] = {uint32_t(pages.size()), 2, 0};
    std::memcpy(pages.data(), head, sizeof head);
    std::memcpy(pages.data() + CPagesRecord::kHeadSize, "One", 3);
    std::memcpy(pages.data() + CPagesRecord::kHeadSize + CPagesRecord::kNameSize, "Two", 3);
    kernel->UpdateConfigBlock(CPagesRecord::kBlockId, pages.data(), UINT(pages.size()));
    frame = std::make_unique<CMainFrame>(*kernel);
    ASSERT_TRUE(frame->LoadFrame());
    ASSERT_EQ(frame->Pages().Count(), 2u);
    frame->show();

    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(WriteLocation(), 0), 1);
    // The calibration of channels 0-3, 0 and 1 emitting.
    {
        CCalibrKernelEnv env(*kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1};
        set.m_Params.EmitCount = 9;
        ASSERT_EQ(set.Save(m_dir.filePath(QStringLiteral("c.clb")), env), 1);
    }
    boxes->answers = {IDYES, IDYES};
    ASSERT_EQ(frame->OpenCalibration(m_dir.filePath(QStringLiteral("c.clb")), false), 1)
        << boxes->texts.join(QLatin1Char('|')).toStdString();
    std::vector<CMyWnd*> windows;
    for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
        if (auto* w = qobject_cast<CMyWnd*>(sub->widget()))
            windows.push_back(w);
    ASSERT_GE(windows.size(), 2u);
    auto shown = [&] {
        QStringList out;
        for (CMyWnd* w : windows)
            if (w->Frame() && !w->Frame()->isHidden())
                out << w->GetTitle();
        return out.join(QLatin1Char('|')).toStdString();
    };
    frame->ShowPage(0, 0);
    const std::string all = shown();
    EXPECT_EQ(std::count(all.begin(), all.end(), '|') + 1, std::ptrdiff_t(windows.size())) << all;
    frame->ShowPage(1, 0);
    EXPECT_EQ(shown(), "");
    frame->ShowPage(0, 0);
    EXPECT_EQ(shown(), all);
}

// The frame's side of the location engine: the hits of a picked event go when the groups restart
// or are built again; the synchronised view, the time markers and the data-file flags the groups
// use are the frame's.
TEST_F(FrameLocation, TheLocationEngineUsesTheFramesHitsViewAndMarkers)
{
    boxes->answers = {IDYES};
    const QString path = WriteLocation();
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1);
    TAG_EV_DATA_OUT hit{};
    hit.wChannel = 1;
    auto pick = [&] {
        frame->m_arrHits = {hit, hit};
        frame->m_arrHitOscNums = {0, 0};
        frame->m_nHits = 2;
    };
    pick();
    kernel->N_ReadyLoc(); // a measurement prepared: the groups restart
    EXPECT_EQ(frame->m_nHits, 0u);
    EXPECT_TRUE(frame->m_arrHits.empty());
    pick();
    boxes->answers = {IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1); // the groups built again
    EXPECT_EQ(frame->m_nHits, 0u);
    EXPECT_TRUE(frame->m_arrHits.empty());

    CLocEnv& env = frame->Location()->Env();
    frame->show();
    frame->SyncView()->hide();
    EXPECT_FALSE(env.SyncViewVisible());
    frame->SyncView()->show();
    EXPECT_TRUE(env.SyncViewVisible());
    const int before = frame->SyncView()->Rows().rowCount();
    const TAG_EV_DATA_OUT portion[3] = {hit, hit, hit};
    env.SyncViewAddRecords(portion, 3);
    EXPECT_EQ(frame->SyncView()->Rows().rowCount(), before + 3);

    frame->m_arrMarkerText = {QStringLiteral("Нагрузка"), QString(), QStringLiteral("Выдержка")};
    EXPECT_EQ(env.MarkerTexts(), frame->m_arrMarkerText);
    // The hits the program records carry their own gain: bit 0 of the data files' flags.
    EXPECT_EQ(env.DataFileFlags(), 1u);
}

// A volumetric group's only location window, its 3-D window, is shown on the group's page as soon
// as the location is open, and the Window menu lists it.
TEST_F(FrameLocation, AVolumetricGroupsWindowIsShownAndListedOnceOpen)
{
    frame->show();
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    CGroup box;
    box.m_nType = LOC_TYPE_VOLUME;
    box.m_strName = QStringLiteral("Box");
    box.m_nLength = 1000;
    box.m_nWidth = 800;
    box.m_nHeight = 600;
    box.m_nChannels = 4;
    box.m_aPoints3D = {{0, 0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0, 0}, {2, 0, 0, 800, 0, 0}, {3, 0, 0, 0, 600, 0}};
    setup.m_pGroups = {box};
    const QString path = m_dir.filePath(QStringLiteral("box.lfg"));
    ASSERT_EQ(setup.SaveFile(path), 1);
    boxes->answers = {IDYES, IDYES};
    ASSERT_EQ(frame->LocFileOpen(path, 0), 1) << boxes->texts.join(QLatin1Char('|')).toStdString();
    CMyWnd* model = nullptr;
    for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
        if (auto* w = qobject_cast<CMyWnd*>(sub->widget()); w && frame->GetLocalMan()->FindGroupWindow(w) == 0)
            model = w;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTitle(), QStringLiteral("1. Box - Локация/Координаты (мм) [Объемная]"));
    ASSERT_NE(model->Frame(), nullptr);
    EXPECT_TRUE(model->Frame()->isVisible());

    QMenu* windows = frame->Menu()->Popup(frame->Menu()->PopupOffset() + 6);
    ASSERT_NE(windows, nullptr);
    ASSERT_EQ(windows->title(), QStringLiteral("&Окно"));
    emit windows->aboutToShow();
    QStringList listed;
    for (QAction* a : windows->actions())
        listed << a->text();
    EXPECT_TRUE(listed.join(QLatin1Char('|')).contains(model->GetTitle())) << listed.join(QLatin1Char('|')).toStdString();
}

} // namespace
