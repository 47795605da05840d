// The frame's alarms, synchronised view and channel panel on the simulated board, end to end: an
// alarm made in the manager reaches the kernel on OK and fires on the board's hits (a marker with
// the alarm's name); the hits stream into the synchronised view, trimmed to its page, in the
// static mode one row per channel and the statistics rows; the view's placement goes through block
// 254; the channel panel lays out the board, colours its header by the board notices and switches
// the channels in the kernel; during a measurement its oscillograph mark toggles the channel's first
// oscillograph, and its show mark hides the channel in the windows and its new hits from the
// kernel's list of shown hits, with the view bar's boxes and group list following.
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "NotifyDispatcher.h"
#include "PlateLocation.h"
#include "ZELKOR16RApp.h"

#include "common/TextField.h"
#include "desk/AlarmEditDlg.h"
#include "desk/AlarmList.h"
#include "desk/AlarmMan.h"
#include "desk/MeasSumm.h"
#include "desk/MeasSummModel.h"
#include "desk/SyncView.h"
#include "desk/ViewWnd.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/DataMessages.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"
#include "tests/common/SimBoardFixture.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace
{

constexpr uint32_t kSeed = 20251213;

// A window in the kernel's lists of the 2-D windows (6) and of the oscillogram windows (2): counts
// the notices of each list and, at every block notice (the acquisition thread waits meanwhile),
// takes how many hits of one channel the block stored and how many of them the kernel listed
// among the shown channels' hits.
class CListProbe : public CMsgTarget
{
public:
    static constexpr UINT kViewMsg = WM_USER + 71;
    static constexpr UINT kOscMsg = WM_USER + 72;
    struct SBlock {
        uint32_t stored = 0;
        uint32_t listed = 0;
    };

    CListProbe(CKernel& kernel, uint32_t channel) : m_Kernel(kernel), m_nChannel(channel)
    {
        kernel.D_RegisterHandler(HANDLER_LIST_VIEW, GetSafeHwnd(), kViewMsg);
        kernel.D_RegisterHandler(HANDLER_LIST_OSC, GetSafeHwnd(), kOscMsg);
    }
    ~CListProbe() override { DestroyHandle(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kOscMsg) {
            ++osc[wParam];
            if (wParam == QUERYSTART)
                oscStarts.push_back(lParam);
        } else if (message == kViewMsg) {
            ++view[wParam];
            if (wParam == VIEW_BLOCK_READY)
                TakeBlock();
        }
        return 0;
    }

    std::map<WPARAM, int> view, osc;
    std::vector<LPARAM> oscStarts;
    std::vector<SBlock> blocks;

private:
    void TakeBlock()
    {
        const CDataMan* dm = m_Kernel.GetDataManPtr();
        SBlock b;
        if (m_nChannel < dm->m_arHitCount.size())
            b.stored = dm->m_arHitCount[m_nChannel];
        const size_t listed = std::min<size_t>(dm->m_nArrivalCount, dm->m_arArrival.size());
        for (size_t i = 0; i < listed; ++i)
            b.listed += dm->m_arArrival[i] == m_nChannel ? 1 : 0;
        blocks.push_back(b);
    }

    CKernel& m_Kernel;
    uint32_t m_nChannel;
};

class DeskFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        m_root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(m_root);
        qunsetenv("ZK_SIM_SCENARIO");
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetSeed(kSeed), 0);
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        {
            CKernel maker;
            maker.m_pConfigMan = new CConfigMan(&maker);
            maker.m_pHard = new CZelkorHard(&maker);
            maker.m_pHard->m_General.nInfoTimeout = 10;
            maker.m_pHard->m_General.nCmdAttempts = 1;
            maker.m_pHard->SaveConfig(0);
            ASSERT_TRUE(maker.m_pConfigMan->SaveCfgFile(m_root + QStringLiteral("zelkor.cfg")));
        }
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(0, m_root + QStringLiteral("zelkor.cfg"), QString()), 1);
        hard = kernel->GetHardPtr();
        ASSERT_NE(hard, nullptr);
        ASSERT_TRUE(Run([&] { return hard->RunningThreads() == 0; }));
        m_savedName = g_strDataBaseName;
        g_strDataBaseName = m_root + QStringLiteral("vessel");
        g_strSdoBaseName = g_strDataBaseName;
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        m_previousHook =
            platform::SetDialogHandler([this](QDialog& d) { return answer ? answer(d) : IDCANCEL; });
    }
    void TearDown() override
    {
        platform::SetDialogHandler(m_previousHook);
        if (kernel && kernel->GetSystemState() != SYS_STOPPED)
            simtest::RunOnWorker([&] { kernel->H_StopSystem(); }); // the devices answer as the clock runs
        frame.reset();
        kernel.reset();
        ZKD_Sim_Shutdown();
        g_strDataBaseName = m_savedName;
        g_strSdoBaseName = m_savedName;
        QDir::setCurrent(m_saved);
    }

    bool Run(const std::function<bool()>& pred, uint32_t step = 20000, uint64_t maxSimUs = 120000000)
    {
        uint64_t simulated = 0;
        while (!pred()) {
            if (simulated > maxSimUs)
                return false;
            ZKD_Sim_Advance(step);
            simulated += step;
            platform::PumpMessages();
            QCoreApplication::processEvents();
            platform::MsgWaitForEvents({}, false, 1, true);
        }
        return true;
    }
    void Command(UINT command)
    {
        frame->UpdateCommandStates();
        frame->Action(command)->trigger();
    }
    // New measurement (its dialog confirmed as it stands) and start.
    bool StartMeasurement()
    {
        // No files: the view, the panel and the alarms need only the acquisition.
        answer = [](QDialog& d) {
            auto* meas = dynamic_cast<CMeasSumm*>(&d);
            if (!meas)
                return IDCANCEL;
            for (int id : {CMeasSummModel::IDC_NO_DATA, CMeasSummModel::IDC_NO_SDO})
                if (auto* box = qobject_cast<QCheckBox*>(meas->Control(id)); box && !box->isChecked())
                    box->click();
            // A measurement of at most an hour.
            if (auto* box = qobject_cast<QCheckBox*>(meas->Control(CMeasSummModel::IDC_TIME_LIMIT)); box && !box->isChecked())
                box->click();
            qobject_cast<QLineEdit*>(meas->Control(CMeasSummModel::IDC_MEAS_HOURS))->setText(QStringLiteral("1"));
            qobject_cast<QLineEdit*>(meas->Control(CMeasSummModel::IDC_MEAS_MINUTES))->setText(QStringLiteral("0"));
            qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
            return meas->result() == QDialog::Accepted ? IDOK : IDCANCEL;
        };
        if (!Run([&] { return frame->RunningWorkers() == 0 && kernel->IsEnableLogin(0); }))
            return false;
        Command(cmd::ID_NEW_MEAS);
        if (!Run([&] {
                frame->UpdateCommandStates();
                return frame->RunningWorkers() == 0 && frame->Action(cmd::ID_START)->isEnabled();
            }))
            return false;
        Command(cmd::ID_START);
        return Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING; });
    }
    bool Stop()
    {
        boxes.answers = {IDYES}; // "Вы действительно хотите завершить сбор данных?"
        Command(cmd::ID_STOP);
        return Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_STOPPED; });
    }

    // A location of one planar group on channels 0-2, opened.
    bool OpenPlateLocation()
    {
        const QString path = m_root + QStringLiteral("plate.lfg");
        return WritePlateLocation(path) && frame->LocFileOpen(path, 0) == 1;
    }
    // The frame's view-bar control of an id.
    template <class T> T* Bar(int id) const { return frame->findChild<T*>(QString::number(id)); }

    BoxRecorder boxes;
    std::unique_ptr<CKernel> kernel;
    CZelkorHard* hard = nullptr;
    std::unique_ptr<CMainFrame> frame;
    std::function<int(QDialog&)> answer;

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_saved;
    QString m_savedName;
    platform::DialogHandler m_previousHook;
};

TEST_F(DeskFrame, AnAlarmMadeInTheManagerFiresOnTheBoardsHits)
{
    EXPECT_EQ(kernel->GetDataManPtr()->m_nAlarms, 0u);
    // The manager: add an alarm on every hit with a marker, then OK.
    answer = [&](QDialog& d) {
        if (auto* editor = dynamic_cast<CAlarmEditDlg*>(&d)) {
            editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_ACTIVE))->setChecked(true);
            editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_MARKER))->setChecked(true);
            auto* param = editor->findChild<QComboBox*>(QStringLiteral("1172"));
            param->setCurrentIndex(param->findData(59));
            editor->findChild<QPushButton*>(QString::number(IDOK))->click();
            return editor->result() == QDialog::Accepted ? IDOK : IDCANCEL;
        }
        auto* man = dynamic_cast<CAlarmMan*>(&d);
        if (!man)
            return IDCANCEL;
        man->OnAdd();
        EXPECT_EQ(man->List()->topLevelItemCount(), 1);
        return IDOK;
    };
    Command(32951);
    ASSERT_EQ(frame->Alarms().GetCount(), 1u);
    EXPECT_EQ(CopyAnsiToWide(frame->Alarms().Record(0).szName, 80), QStringLiteral("АЭ импульс"));
    EXPECT_EQ(kernel->GetDataManPtr()->m_nAlarms, 1u);

    // Cancel leaves the frame's alarms and the kernel's as they are.
    answer = [&](QDialog& d) {
        if (auto* man = dynamic_cast<CAlarmMan*>(&d)) {
            man->OnSelectAll();
            boxes.answers.push_back(IDOK);
            man->OnRemove();
        }
        return IDCANCEL;
    };
    Command(32951);
    EXPECT_EQ(frame->Alarms().GetCount(), 1u);
    EXPECT_EQ(kernel->GetDataManPtr()->m_nAlarms, 1u);

    // The synchronised view shown; a measurement on the board.
    Command(32805);
    ASSERT_TRUE(frame->SyncView()->isVisible());
    ASSERT_TRUE(StartMeasurement()) << qPrintable(boxes.texts.join(QStringLiteral(" | ")));
    CSyncView* view = frame->SyncView();
    ASSERT_TRUE(Run([&] {
        return frame->m_arrMarkerText.size() >= 1 && view->Rows().rowCount() >= 5;
    })) << frame->m_arrMarkerText.size() << " markers, " << view->Rows().rowCount() << " rows";
    EXPECT_TRUE(frame->m_arrMarkerText[0].startsWith(QStringLiteral("АЭ импульс")))
        << qPrintable(frame->m_arrMarkerText[0]);
    // Rows numbered from 1 with the channel of each hit; never more than the page.
    const int number = view->Rows().FindCode(0);
    const int channel = view->Rows().FindCode(4);
    ASSERT_GE(number, 0);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(view->Rows().Row(0).cells[number], QStringLiteral("1"));
    EXPECT_FALSE(view->Rows().Row(0).cells[channel].isEmpty());
    ASSERT_TRUE(Run([&] { return view->Rows().rowCount() == view->GetPageSize(); }));
    ASSERT_TRUE(Run([&] { return view->Rows().Row(0).cells[number] != QStringLiteral("1"); }));
    EXPECT_EQ(view->Rows().rowCount(), view->GetPageSize());

    // Copying two rows as CSV.
    view->SelectRows({0, 1});
    view->CopyToClipboard(1);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Номер;")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1Char(';')));

    // The static mode: one row per channel shown, then the four statistics rows.
    hard->m_General.bSyncStatic = 1;
    ASSERT_TRUE(Run([&] {
        const int n = view->Rows().rowCount();
        return n >= 5 && view->Rows().Row(n - 1).cells[0].startsWith(QStringLiteral("MINB"));
    }));
    const int n = view->Rows().rowCount();
    EXPECT_TRUE(view->Rows().Row(n - 4).cells[0].startsWith(QStringLiteral("DA    ")));
    EXPECT_TRUE(view->Rows().Row(n - 3).cells[0].startsWith(QStringLiteral("DB    ")));
    EXPECT_LE(n - 4, int(kernel->H_GetMaxChannel()));
    for (int r = 1; r < n - 4; ++r)
        EXPECT_LE(view->Rows().Row(r - 1).cells[channel], view->Rows().Row(r).cells[channel]);
    hard->m_General.bSyncStatic = 0;
    ASSERT_TRUE(Stop());

    // Notification 15 empties the view; the placement goes through block 254.
    frame->WindowProc(WM_KERNEL_NOTIFY, KN_CHANNEL_COUNT, 0);
    EXPECT_EQ(view->Rows().rowCount(), 0);
    view->setGeometry(40, 50, 500, 300);
    frame->SaveState();
    UINT length = 0;
    ASSERT_NE(kernel->GetBlockPtr_T(254, &length), nullptr);
    EXPECT_EQ(length, 17u);
    view->setGeometry(10, 10, 200, 100);
    view->hide();
    ASSERT_EQ(view->RestoreState(), 1);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), QRect(40, 50, 500, 300));
    // Hidden when saved: stays hidden at restore. And the alarms are kept in block 12.
    view->hide();
    frame->SaveState();
    ASSERT_EQ(view->RestoreState(), 1);
    EXPECT_FALSE(view->isVisible());
    ASSERT_NE(kernel->GetBlockPtr_T(12, &length), nullptr);
    EXPECT_EQ(length, 1080u);
}

TEST_F(DeskFrame, TheChannelPanelShowsTheBoardAndSwitchesItsChannels)
{
    CViewWnd* panel = frame->ViewWnd();
    ASSERT_NE(panel, nullptr);
    // The device set-up before a measurement tells the channel count (notification 15).
    ASSERT_TRUE(StartMeasurement()) << qPrintable(boxes.texts.join(QStringLiteral(" | ")));
    ASSERT_TRUE(Stop());
    const UINT n = kernel->H_GetMaxChannel();
    ASSERT_GT(n, 1u);
    EXPECT_EQ(panel->Layout().GetChannelCount(), n);
    const bool twoLevels = kernel->H_GetSingleNumber() == 0;
    if (twoLevels) {
        ASSERT_GE(panel->Layout().GetBoardCount(), 1u);
        const LPARAM board = LPARAM(panel->Layout().Boards()[0].nBoard);
        // Error notice with bits 1 and 2: green with a red border; a timer notice keeps the border.
        frame->WindowProc(WM_KERNEL_NOTIFY, KN_SYNC_TIMER, board | (6 << 16));
        EXPECT_EQ(panel->Layout().Boards()[0].crFill, CViewLayout::kGreen);
        EXPECT_EQ(panel->Layout().Boards()[0].crBorder, CViewLayout::kRed);
        frame->WindowProc(WM_KERNEL_NOTIFY, KN_SYNC_TIMER, board | (1 << 16));
        EXPECT_EQ(panel->Layout().Boards()[0].crFill, CViewLayout::kCyan);
        frame->WindowProc(WM_KERNEL_NOTIFY, KN_MODULE_TIMER, board);
        EXPECT_EQ(panel->Layout().Boards()[0].crFill, CViewLayout::kGreen);
        EXPECT_EQ(panel->Layout().Boards()[0].crBorder, CViewLayout::kBlack);
    }
    // The show box acts at once; the channel button through a worker.
    const bool shown = kernel->H_IsShowedChannel(1) != 0;
    panel->ShowBox(1)->click();
    EXPECT_NE(kernel->H_IsShowedChannel(1) != 0, shown);
    EXPECT_EQ(panel->ShowBox(1)->isChecked(), !shown);
    const bool enabled = kernel->H_IsChannelEnabled(2) != 0;
    panel->ChannelButton(2)->click();
    ASSERT_TRUE(Run([&] { return (kernel->H_IsChannelEnabled(2) != 0) != enabled; }));
    frame->WindowProc(WM_KERNEL_NOTIFY, KN_UPDATE_VIEW_BAR, 0);
    EXPECT_EQ(panel->ChannelButton(2)->isChecked(), !enabled);
    // The oscillograph box through a worker too, while the show box is used at once: the frame's
    // own state (the operator's change) is written on this thread only.
    const bool osc = kernel->H_IsOSCChannelEnabled(1, 0) != 0;
    panel->OscBox(1)->click();
    panel->ShowBox(1)->click();
    ASSERT_TRUE(Run([&] { return (kernel->H_IsOSCChannelEnabled(1, 0) != 0) != osc; }));
    EXPECT_EQ(kernel->H_IsShowedChannel(1) != 0, shown);
    // The blink flips with every timer step.
    const int phase = panel->BlinkPhase();
    frame->DrawChannelStatus();
    EXPECT_NE(panel->BlinkPhase(), phase);
}

// The oscillograph mark of a channel toggles the channel's first oscillograph at every click during
// a measurement, never the second; the mark, the view bar's box of all oscillographs and the
// oscillogram windows (told the channel's oscillograph key) follow each click.
TEST_F(DeskFrame, TheOscillographMarkTogglesTheChannelsFirstOscillographAtEveryClick)
{
    CViewWnd* panel = frame->ViewWnd();
    ASSERT_NE(panel, nullptr);
    CListProbe probe(*kernel, 2);
    ASSERT_TRUE(StartMeasurement()) << qPrintable(boxes.texts.join(QStringLiteral(" | ")));
    const UINT n = kernel->H_GetMaxChannel();
    ASSERT_GT(n, 2u);
    auto* oscAll = Bar<QCheckBox>(1010);
    ASSERT_NE(oscAll, nullptr);
    // Every channel's first oscillograph is on at the start: the box of all of them then shows
    // some at every other click (and, once it does, the click's worker has ended).
    for (UINT c = 0; c < n; ++c)
        ASSERT_TRUE(kernel->H_IsOSCChannelEnabled(c, 0)) << c;
    ASSERT_EQ(oscAll->checkState(), Qt::Checked);
    const int second = kernel->H_IsOSCChannelEnabled(2, 1);
    int first = 1;
    for (int click = 1; click <= 4; ++click) {
        SCOPED_TRACE(click);
        first = first ? 0 : 1;
        const size_t starts = probe.oscStarts.size();
        panel->OscBox(2)->click();
        EXPECT_TRUE(Run([&] { return oscAll->checkState() == (first ? Qt::Checked : Qt::PartiallyChecked); }));
        EXPECT_EQ(frame->m_nOscAll, first ? 1 : 2);
        EXPECT_EQ(kernel->H_IsOSCChannelEnabled(2, 0), first);
        EXPECT_EQ(kernel->H_IsOSCChannelEnabled(2, 1), second);
        EXPECT_EQ(panel->OscBox(2)->isChecked(), first != 0);
        // One restart of the channel's oscillograph in the oscillogram windows.
        ASSERT_EQ(probe.oscStarts.size(), starts + 1);
        EXPECT_EQ(probe.oscStarts.back(), LPARAM(hard->GetChannel(2)->Rec().Osc[0].nWindow));
    }
    ASSERT_TRUE(Stop());
}

// The show mark of a channel during a measurement: the channel is hidden in the kernel, the 2-D and
// oscillogram windows are told once, the time window drops the channel's line, and the hits the
// channel stores from the click on stay out of the kernel's list of shown hits (those of the rest
// of the block too, not only from the next block). The view bar's box of all channels follows, so
// that its next click shows all; a group chosen in the view bar's list is no longer chosen.
TEST_F(DeskFrame, TheShowMarkHidesTheChannelsNewHitsInTheWindowsAndTheKernelDuringAMeasurement)
{
    frame->resize(1400, 900);
    frame->show();
    CViewWnd* panel = frame->ViewWnd();
    ASSERT_NE(panel, nullptr);
    // The device set-up of a first measurement tells the channel count that the location needs.
    ASSERT_TRUE(StartMeasurement()) << qPrintable(boxes.texts.join(QStringLiteral(" | ")));
    ASSERT_TRUE(Stop());
    ASSERT_TRUE(OpenPlateLocation()) << qPrintable(boxes.texts.join(QStringLiteral(" | ")));
    frame->ShowWindowType(4, 1); // the hits' average amplitude against time, a line per channel
    auto* amplitudes = qobject_cast<C2DView*>(frame->FindWindowByType(4));
    ASSERT_NE(amplitudes, nullptr);
    amplitudes->Frame()->showMaximized();
    CListProbe probe(*kernel, 2);
    ASSERT_TRUE(StartMeasurement()) << qPrintable(boxes.texts.join(QStringLiteral(" | ")));
    const UINT n = kernel->H_GetMaxChannel();
    ASSERT_GT(n, 5u);
    for (UINT c = 0; c < n; ++c)
        ASSERT_TRUE(kernel->H_IsShowedChannel(int(c))) << c;
    // Channel 2 in a colour of its own, so that its line can be told in the picture.
    constexpr DWORD kColour = 0x008511C9;
    kernel->H_SetChannelColor(2, kColour);
    kernel->D_UpdateColorChannel();
    const auto linePixels = [&] {
        amplitudes->m_pGraph->repaint();
        const QImage picture = amplitudes->m_pGraph->grab().toImage();
        const QRgb colour = qRgb(0xC9, 0x11, 0x85);
        int count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += (picture.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
        return count;
    };
    // A whole block's length in simulated time, then the click half-way through the next one.
    const auto nextBlock = [&](uint64_t* us) {
        const size_t b = probe.blocks.size();
        uint64_t passed = 0;
        const bool ok = Run([&] {
            passed += 20000;
            return probe.blocks.size() > b;
        });
        if (us)
            *us = passed;
        return ok;
    };
    ASSERT_TRUE(nextBlock(nullptr));
    uint64_t period = 0;
    ASSERT_TRUE(nextBlock(&period));
    ASSERT_TRUE(nextBlock(nullptr));
    ASSERT_GT(probe.blocks.back().stored, 0u);
    EXPECT_EQ(probe.blocks.back().listed, probe.blocks.back().stored);
    EXPECT_GT(linePixels(), 0);
    uint64_t passed = 0;
    Run([&] {
        passed += 20000;
        return passed >= period / 2;
    });
    const size_t clickBlock = probe.blocks.size();
    auto* showAll = Bar<QCheckBox>(1436);
    ASSERT_NE(showAll, nullptr);
    ASSERT_EQ(showAll->checkState(), Qt::Checked);
    const std::map<WPARAM, int> viewBefore = probe.view, oscBefore = probe.osc;
    panel->ShowBox(2)->click();
    EXPECT_EQ(kernel->H_IsShowedChannel(2), 0);
    EXPECT_FALSE(panel->ShowBox(2)->isChecked());
    EXPECT_EQ(probe.view[VIEW_SHOW_CHANGED], viewBefore.count(VIEW_SHOW_CHANGED) ? viewBefore.at(VIEW_SHOW_CHANGED) + 1 : 1);
    EXPECT_EQ(probe.osc[VIEW_SHOW_CHANGED], oscBefore.count(VIEW_SHOW_CHANGED) ? oscBefore.at(VIEW_SHOW_CHANGED) + 1 : 1);
    EXPECT_EQ(amplitudes->m_pGraph->m_Lines[2].bShown, 0);
    EXPECT_EQ(frame->m_nShowAll, 2);
    EXPECT_EQ(showAll->checkState(), Qt::PartiallyChecked);
    // The block of the click: the channel's hits after it are not listed; the next block lists none.
    ASSERT_TRUE(nextBlock(nullptr));
    ASSERT_TRUE(nextBlock(nullptr));
    ASSERT_GE(probe.blocks.size(), clickBlock + 2);
    const CListProbe::SBlock clicked = probe.blocks[clickBlock], after = probe.blocks[clickBlock + 1];
    EXPECT_LT(clicked.listed, clicked.stored);
    EXPECT_GT(after.stored, 0u);
    EXPECT_EQ(after.listed, 0u);
    EXPECT_EQ(linePixels(), 0);

    // "показать все" with some channels shown shows all of them.
    showAll->click();
    for (UINT c = 0; c < n; ++c)
        EXPECT_TRUE(kernel->H_IsShowedChannel(int(c))) << c;
    EXPECT_EQ(showAll->checkState(), Qt::Checked);
    EXPECT_EQ(amplitudes->m_pGraph->m_Lines[2].bShown, 1);

    // The group chosen in the list shows channels 0-2 only; a channel shown by its mark then leaves
    // the list without a choice.
    auto* groups = Bar<QComboBox>(1437);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->count(), 1);
    groups->setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(groups, &down);
    ASSERT_EQ(groups->currentIndex(), 0);
    for (UINT c = 0; c < n; ++c)
        EXPECT_EQ(kernel->H_IsShowedChannel(int(c)) != 0, c <= 2) << c;
    panel->ShowBox(5)->click();
    EXPECT_TRUE(kernel->H_IsShowedChannel(5));
    EXPECT_EQ(groups->currentIndex(), -1);
    EXPECT_EQ(frame->SelectedGroup(), -1);
    ASSERT_TRUE(Stop());
}

} // namespace

// The synchronised view's stored placement comes from the configuration file: edges whose
// difference leaves the int range (or any rectangle no window can have) leave the view where it is.
TEST_F(DeskFrame, TheSynchronisedViewIgnoresAPlacementNoWindowCanHave)
{
    Command(32805);
    CSyncView* view = frame->SyncView();
    ASSERT_TRUE(view->isVisible());
    const QRect before = view->geometry();
    const struct {
        int32_t left, top, right, bottom;
    } placements[] = {{1610612736, 10, -1929379830, 400}, {INT32_MIN, 0, INT32_MAX, 300}, {10, 10, 10, 300}};
    for (const auto& p : placements) {
        TAGSyncViewPlace place{p.left, p.top, p.right, p.bottom, 0};
        kernel->UpdateConfigBlock(CSyncView::PLACE_BLOCK, &place, UINT(sizeof place));
        ASSERT_EQ(view->RestoreState(), 1);
        EXPECT_EQ(view->geometry(), before) << p.left << ' ' << p.right;
    }
    // A sound placement is taken.
    TAGSyncViewPlace place{20, 30, 620, 430, 0};
    kernel->UpdateConfigBlock(CSyncView::PLACE_BLOCK, &place, UINT(sizeof place));
    ASSERT_EQ(view->RestoreState(), 1);
    EXPECT_EQ(view->geometry().size(), QSize(600, 400));
}
