// The main frame's reactions to the kernel's notifications (through the kernel's own sending and
// posting members), to the program's own notices and to the one-second timer.
#include "NotifyDispatcher.h"
#include "BoxRecorder.h"

#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

namespace
{

// Records what the dispatcher asks of the frame, in order.
class RecordingSink : public CNotifySink
{
public:
    // Holds one entry per action call: the method's short name, then its arguments in decimal. The
    // tests compare whole lists, so a missing, extra or reordered call fails them.
    QStringList calls;
    // Overwritten by each logged call, so it names the thread that ran the latest one.
    std::thread::id thread;
    // The tests set these and the fields below to stand for open windows and selections. The
    // overrides that return them do not log, so asking a question leaves no trace in the list.
    bool location = false, velocity = false, calibration = false, entropy = false, readPaused = false;
    int group = -1;
    // The mask is logged in decimal: 0x44 is 4 * 16 + 4 = 68, hence the "PostMan 68 ..." entries
    // expected below.
    uint32_t mask = 0x44, startTime = 1700000000;

    void Log(const QString& s)
    {
        calls << s;
        thread = std::this_thread::get_id();
    }
    // Taking long long lets int, bool, uint32_t and LPARAM arguments share one formatter; a false
    // flag prints as 0.
    static QString N(long long v) { return QString::number(v); }

    bool IsLocationOpen() const override { return location; }
    bool IsVelocityOpen() const override { return velocity; }
    bool IsCalibrationOpen() const override { return calibration; }
    int SelectedGroup() const override { return group; }
    bool IsReadPaused() const override { return readPaused; }
    bool HasEntropyWnd() const override { return entropy; }
    uint32_t LocationMask() const override { return mask; }
    uint32_t MeasStartTime() const override { return startTime; }
    void StopSystem() override { Log("StopSystem"); }
    void StartSystem(int osc) override { Log("StartSystem " + N(osc)); }
    void StartNewMeasWorker(int a) override { Log("NewMeas " + N(a)); }
    void SetStopReason(uint32_t r) override { Log("Reason " + N(r)); }
    void PostManNewData(uint32_t m, int f) override { Log("PostMan " + N(m) + " " + N(f)); }
    void EntropyNewData(int f) override { Log("Entropy " + N(f)); }
    void LocalProcessNewData(int g, UINT b, int f) override { Log("Loc " + N(g) + " " + N(b) + " " + N(f)); }
    void LocalProcessCalibrData(int g, int f) override { Log("Calibr " + N(g) + " " + N(f)); }
    void LocalProcessVelocityData(int f) override { Log("Velocity " + N(f)); }
    void SyncViewAddRecords() override { Log("Sync"); }
    void LocalRestartGroups() override { Log("RestartGroups"); }
    void SaveState() override { Log("SaveState"); }
    void LocalSetGroupsDataHeader() override { Log("GroupsHeader"); }
    void LocalRestartVelocity() override { Log("RestartVelocity"); }
    void LocalSetCalibrDataHeader() override { Log("CalibrHeader"); }
    void PostManQueryStart(uint32_t t) override { Log("PostManQueryStart " + N(t)); }
    void EntropyQueryStart() override { Log("EntropyQueryStart"); }
    void SetWindowsCleared(bool c) override { Log("Cleared " + N(c)); }
    void LocalSaveLocFilterFiles() override { Log("SaveLocFiles"); }
    void LocalSaveCalibrFilterFile() override { Log("SaveCalibrFile"); }
    void ApplyCommonAxis(LPARAM s) override { Log("Axis " + N(s)); }
    void ShowOscCount() override { Log("OscCount"); }
    void LocalUpdateWindows(LPARAM c) override { Log("LocUpdate " + N(c)); }
    void EntropyClearAccumulation(LPARAM c) override { Log("EntropyClear " + N(c)); }
    void PostManClearAccumulation(LPARAM c) override { Log("PostManClear " + N(c)); }
    void UpdateTimeUnits() override { Log("TimeUnits"); }
    void SetCurTime(uint32_t s) override { Log("CurTime " + N(s)); }
    void ShowClock() override { Log("Clock"); }
    void RefreshViewBar() override { Log("ViewBar"); }
    void DrawChannelColors(int c) override { Log("Colors " + N(c)); }
    void DrawChannelStatus() override { Log("Status"); }
    void UpdateParamTitle(int i) override { Log("ParamTitle " + N(i)); }
    void SelectUserFont(int i) override { Log("Font " + N(i)); }
    void SetBoardStatus(int b, int c) override { Log("Board " + N(b) + " " + N(c)); }
    void SetMaxChannel(uint32_t n) override { Log("MaxChannel " + N(n)); }
    void ViewWndRebuild(uint32_t n) override { Log("Rebuild " + N(n)); }
    void LocalCloseAll(uint32_t n) override { Log("CloseAll " + N(n)); }
    void SyncViewQueryStart() override { Log("SyncQueryStart"); }
    void RebuildTitle() override { Log("Title"); }
    void OnTimeMarker(int m) override { Log("Marker " + N(m)); }
    // Flattens an alarm array into one entry, so that {9, 2} becomes "9,2" and both length and
    // order are checked.
    static QString Join(const std::vector<uint32_t>& d)
    {
        QStringList s;
        for (uint32_t v : d)
            s << N(v);
        return s.join(',');
    }
    void OnAlarmMarker(const std::vector<uint32_t>& d) override { Log("AlarmMarker " + Join(d)); }
    void OnAlarmPicture(const std::vector<uint32_t>& d) override { Log("AlarmPicture " + Join(d)); }
    void SaveCfgToDataFile(LPARAM a) override { Log("SaveCfg " + N(a)); }
    void PumpPendingMessages() override { Log("Pump"); }
    void StartCalibrStep() override { Log("CalibrStep"); }
    // The 0 returned here differs from the 1 that unknown notification codes are answered with, so
    // a test can tell that this result travelled back to the sender.
    LRESULT OnFilterViewClosed(WPARAM id, LPARAM closed) override
    {
        Log("FilterClosed " + N(id) + " " + N(closed));
        return 0;
    }
};

// The frame's window handle as the kernel sees it: every message goes to the dispatcher.
class FrameTarget : public CMsgTarget
{
public:
    explicit FrameTarget(CNotifyDispatcher& d) : m_d(d) {}
    // Runs while this class's part of the object still exists, so a message delivered during the
    // teardown would still find this override and a valid m_d.
    ~FrameTarget() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The dispatcher's result is passed back unchanged, which lets the tests check what
        // SendMessage returns.
        return m_d.HandleMessage(message, wParam, lParam);
    }

private:
    // Not owned: the dispatcher has to outlive the frame.
    CNotifyDispatcher& m_d;
};

// Wires a real kernel to a real dispatcher and replaces only the two ends, the frame's window and
// its actions. A test calls Register, triggers a kernel notification, calls Pump if that
// notification is posted rather than sent, and compares Take with the expected calls. GoogleTest
// builds a new fixture for each test, so flags and logs do not carry over.
class Dispatcher : public ::testing::Test
{
protected:
    Dispatcher() : dispatcher(kernel, sink), frame(dispatcher)
    {
        // The system state lives in the hardware manager (off-line, no devices).
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
    }
    // Kept out of the constructor so that a test can also look at the kernel before it has a
    // window to notify.
    void Register() { kernel.SetNotifyWnd(&frame, WM_KERNEL_NOTIFY); }
    // Serves the posted notifications waiting for this thread.
    void Pump() { platform::PumpMessages(); }
    // Empties the log as it reads it, so each expectation covers only the calls made since the
    // previous Take.
    QStringList Take()
    {
        QStringList c = sink.calls;
        sink.calls.clear();
        return c;
    }

    // The order of these members matters. The dispatcher is built from the kernel and the sink,
    // and the frame from the dispatcher; destruction runs in reverse, so the frame's handle goes
    // while everything it refers to is still alive.
    RecordingSink sink;
    CKernel kernel;
    CNotifyDispatcher dispatcher;
    FrameTarget frame;
    BoxRecorder boxes;
};

} // namespace

// Notifications made without a window are dropped, not kept for later: after Register only the
// second time notice shows up.
TEST_F(Dispatcher, NothingArrivesBeforeTheFrameRegisters)
{
    kernel.N_ReadyNew(3);
    kernel.N_StopSystem(1);
    kernel.N_SendTime(99);
    Pump();
    EXPECT_TRUE(Take().isEmpty());
    Register();
    kernel.N_SendTime(99);
    EXPECT_EQ(Take(), QStringList({"CurTime 99", "Clock"}));
}

// StopSystem is called for every code, known or not; the table decides only whether a reason is
// stored and a box shown. Codes 1 to 4 are stored as they are, 0 becomes 5, 6 is stored without a
// box, and 5 and -1 give neither.
TEST_F(Dispatcher, StopReasonsAndTheirMessages)
{
    Register();
    struct Case {
        int kernelReason;
        const char* reason;  // empty: nothing stored
        const char* message; // empty: no message
    };
    const Case cases[] = {
        {0, "Reason 5", "Время измерения истекло.\nКомплекс остановлен!"},
        {1, "Reason 1", "Указанное число импульсов получено.\nКомплекс остановлен!"},
        {2, "Reason 2", "Указанное число выбросов получено.\nКомплекс остановлен!"},
        {3, "Reason 3", "Указанный размер файла достигнут.\nКомплекс остановлен!"},
        {4, "Reason 4", "Указанное число осциллограмм получено.\nКомплекс остановлен!"},
        {5, "", ""},
        {6, "Reason 6", ""},
        {-1, "", ""},
    };
    for (const Case& c : cases) {
        // Take clears only the sink's log, so the recorded boxes have to be cleared by hand for
        // each case.
        boxes.texts.clear();
        boxes.types.clear();
        kernel.N_StopSystem(c.kernelReason);
        // The log must still be empty here, because the stop is posted and waits for the Pump
        // below.
        EXPECT_TRUE(sink.calls.isEmpty()) << "code 0 is posted";
        Pump();
        QStringList expected = {"StopSystem"};
        if (*c.reason)
            expected << c.reason;
        EXPECT_EQ(Take(), expected) << c.kernelReason;
        if (*c.message) {
            ASSERT_EQ(boxes.texts.size(), 1) << c.kernelReason;
            EXPECT_EQ(boxes.texts[0], QString::fromUtf8(c.message));
            // The 0xF0 bits of a message box type select the icon; masking them leaves the button
            // choice out of the check.
            EXPECT_EQ(boxes.types[0] & 0xF0, MB_ICONINFORMATION);
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty()) << c.kernelReason;
        }
    }
}

// Repeat codes are one higher than the stop codes: 1 stores 5 as stop code 0 does, and 2 stores 1
// as stop code 1 does. Code 6 is the exception and stores 6 in both. The new measurement gets the
// kernel's own number, not the stored one, and neither StopSystem nor a box appears.
TEST_F(Dispatcher, RepeatStoresTheShiftedReasonAndRestarts)
{
    Register();
    const std::pair<int, const char*> cases[] = {{1, "Reason 5"}, {2, "Reason 1"}, {3, "Reason 2"},
                                                 {4, "Reason 3"}, {5, "Reason 4"}, {6, "Reason 6"}};
    for (const auto& [kernelReason, stored] : cases) {
        kernel.N_RepeatSystem(kernelReason);
        Pump();
        EXPECT_EQ(Take(), QStringList({stored, "NewMeas " + QString::number(kernelReason)}));
    }
    // A code outside the table still starts the new measurement; only the storing of a reason is
    // skipped.
    kernel.N_RepeatSystem(9);
    Pump();
    EXPECT_EQ(Take(), QStringList({"NewMeas 9"}));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// The first argument is the permission and the second is handed on to StartSystem. The calls
// appear without Pump, so this notice is sent, not posted.
TEST_F(Dispatcher, StartOnlyWhenTheKernelEnablesIt)
{
    Register();
    kernel.N_StartSystem(0, 1);
    EXPECT_TRUE(Take().isEmpty());
    kernel.N_StartSystem(1, 1);
    EXPECT_EQ(Take(), QStringList({"StartSystem 1"}));
    kernel.N_StartSystem(1, 0);
    EXPECT_EQ(Take(), QStringList({"StartSystem 0"}));
}

TEST_F(Dispatcher, FinishedBlockGoesToTheOpenConsumers)
{
    Register();
    // Nothing open: the correlation windows and the synchronised view.
    kernel.N_ReadyNew(7);
    // The trailing 0 marks an ordinary block; the last block of a measurement passes 1 instead.
    EXPECT_EQ(Take(), QStringList({"PostMan 68 0", "Sync"}));

    sink.entropy = true;
    sink.location = true;
    sink.group = 2;
    kernel.N_ReadyNew(8);
    // With a group selected and the location window open, the synchronised view is left out. Only
    // the location call carries the block number, here 8.
    EXPECT_EQ(Take(), QStringList({"PostMan 68 0", "Entropy 0", "Loc 2 8 0"}));

    // No group selected: the synchronised view too.
    sink.group = -1;
    sink.entropy = false;
    kernel.N_ReadyNew(9);
    EXPECT_EQ(Take(), QStringList({"PostMan 68 0", "Loc -1 9 0", "Sync"}));

    sink.location = false;
    sink.calibration = true;
    sink.velocity = true;
    sink.group = 1;
    kernel.N_ReadyNew(10);
    // The calibration flag runs opposite to the other one: 1 for an ordinary block, 0 for the
    // last. Having calibration open with a group selected also keeps the synchronised view out.
    EXPECT_EQ(Take(), QStringList({"PostMan 68 0", "Calibr 1 1", "Velocity 0"}));
}

// The saving calls come after the location and calibration consumers have been given the last
// block, so that block is handled before anything is written. Velocity follows the saving.
TEST_F(Dispatcher, LastBlockSavesTheFilteredFilesUnlessReadingIsPaused)
{
    Register();
    sink.location = true;
    sink.calibration = true;
    sink.velocity = true;
    sink.group = 0;
    kernel.N_StopLoc(11);
    EXPECT_EQ(Take(), QStringList({"PostMan 68 1", "Loc 0 11 1", "Calibr 0 0", "SaveState", "SaveLocFiles",
                                   "SaveCalibrFile", "Velocity 0"}));
    // Pausing removes just the three saving calls; the block itself still reaches the open
    // consumers.
    sink.readPaused = true;
    kernel.N_StopLoc(12);
    EXPECT_EQ(Take(), QStringList({"PostMan 68 1", "Loc 0 12 1", "Calibr 0 0", "Velocity 0"}));
    sink.readPaused = false;
    // Group 0 is still selected here, yet the synchronised view gets the block, because neither
    // the location nor the calibration window is open.
    sink.location = sink.calibration = sink.velocity = false;
    kernel.N_StopLoc(13);
    EXPECT_EQ(Take(), QStringList({"PostMan 68 1", "Sync"}));
}

// The correlation restart and the clearing of the "cleared" flag happen even with nothing open;
// the other calls depend on their windows. The flag is reset last, after the consumers have
// restarted.
TEST_F(Dispatcher, PreparedMeasurementRestartsTheConsumers)
{
    Register();
    kernel.N_ReadyLoc();
    EXPECT_EQ(Take(), QStringList({"PostManQueryStart 1700000000", "Cleared 0"}));
    sink.location = sink.velocity = sink.calibration = sink.entropy = true;
    kernel.N_ReadyLoc();
    EXPECT_EQ(Take(),
              QStringList({"RestartGroups", "SaveState", "GroupsHeader", "RestartVelocity", "CalibrHeader",
                           "PostManQueryStart 1700000000", "EntropyQueryStart", "Cleared 0"}));
}

TEST_F(Dispatcher, DisplayAndBarNotices)
{
    Register();
    kernel.N_UpdateSDONum(5);
    // The oscillogram count is the one posted notice in this test; the rest are sent and take
    // effect before the kernel call returns.
    EXPECT_TRUE(sink.calls.isEmpty());
    Pump();
    EXPECT_EQ(Take(), QStringList({"OscCount"}));
    // A time of 0 is ignored: neither the time nor the clock is touched.
    kernel.N_SendTime(0);
    EXPECT_TRUE(Take().isEmpty());
    kernel.N_UpdateViewBar();
    EXPECT_EQ(Take(), QStringList({"ViewBar", "Colors -1"}));
    kernel.N_UpdateNamePar(2);
    EXPECT_EQ(Take(), QStringList({"ParamTitle 2"}));
    kernel.N_ReadyNewOSC();
    EXPECT_TRUE(Take().isEmpty());
    sink.velocity = true;
    kernel.N_ReadyNewOSC();
    // The 1 tells the velocity window that an oscillogram arrived; finished blocks pass 0.
    EXPECT_EQ(Take(), QStringList({"Velocity 1"}));
    kernel.N_SendMarker(4);
    EXPECT_EQ(Take(), QStringList({"Marker 4"}));
    kernel.N_SelectFont(3);
    EXPECT_EQ(Take(), QStringList({"Font 3"}));
    kernel.N_NewTimer(2, 1);
    kernel.N_NewTimer(5, 0);
    // The second timer argument picks the status: non-zero gives 22 and zero gives 23, while the
    // board number passes through.
    EXPECT_EQ(Take(), QStringList({"Board 2 22", "Board 5 23"}));
}

// The array starts with the marker and its own total length, followed by the list. Three items
// give 2 + 3 = 5, so the sink sees 7,5,11,12,13. A null list and an empty one both give a length
// of 2.
TEST_F(Dispatcher, AlarmArraysAreCopiedBeforeTheKernelFreesThem)
{
    Register();
    std::vector<UINT> list = {11, 12, 13};
    kernel.N_SendAlarmMarker(7, &list);
    kernel.N_SendLDPicture(9, nullptr);
    std::vector<UINT> empty;
    kernel.N_SendLDPicture(8, &empty);
    EXPECT_EQ(Take(), QStringList({"AlarmMarker 7,5,11,12,13", "AlarmPicture 9,2", "AlarmPicture 8,2"}));
}

TEST_F(Dispatcher, ConfigurationIsSavedIntoALoadedFileOnly)
{
    Register();
    kernel.N_SaveCfg(1);
    // Pumping first shows that the notice was served and ignored, not merely still waiting.
    Pump();
    EXPECT_TRUE(Take().isEmpty());
    kernel.m_bFileLoaded = 1;
    kernel.N_SaveCfg(0);
    Pump();
    EXPECT_EQ(Take(), QStringList({"SaveCfg 0"}));
    kernel.m_bFileLoaded = 0;
}

// During fast reading the kernel does not ask for the pump at all. Otherwise the request is sent,
// so it is logged without the fixture's own Pump.
TEST_F(Dispatcher, KernelPumpNoticeRunsTheProgramsPump)
{
    Register();
    kernel.m_bFastRead = 1;
    kernel.CheckUserMessage();
    EXPECT_TRUE(Take().isEmpty());
    kernel.m_bFastRead = 0;
    kernel.CheckUserMessage();
    EXPECT_EQ(Take(), QStringList({"Pump"}));
}

TEST_F(Dispatcher, ProgramsOwnNotices)
{
    Register();
    const HWND h = frame.GetSafeHwnd();
    PostMessage(h, WM_KERNEL_NOTIFY, KN_AXIS_CHANGED, 1);
    PostMessage(h, WM_KERNEL_NOTIFY, KN_VIEW_REFRESH, 4);
    PostMessage(h, WM_KERNEL_NOTIFY, KN_MODE_CHANGED, 0);
    Pump();
    // The three posted notices are served in the order they were posted, and lParam reaches the
    // consumers unchanged. With no window open, a view refresh still clears the correlation
    // windows.
    EXPECT_EQ(Take(), QStringList({"Axis 1", "PostManClear 4", "TimeUnits"}));
    sink.velocity = true;
    sink.entropy = true;
    PostMessage(h, WM_KERNEL_NOTIFY, KN_VIEW_REFRESH, 5);
    Pump();
    // An open velocity window is enough to bring the local update, although the location flag is
    // still false.
    EXPECT_EQ(Take(), QStringList({"LocUpdate 5", "EntropyClear 5", "PostManClear 5"}));
    // Codes that mean nothing are answered and ignored.
    for (WPARAM code : {WPARAM(3), WPARAM(9), WPARAM(12), WPARAM(26), WPARAM(1000)})
        EXPECT_EQ(SendMessage(h, WM_KERNEL_NOTIFY, code, 0), 1);
    EXPECT_TRUE(Take().isEmpty());
    // This is a separate window message, not a notification code; wParam is the view's id and
    // lParam the closed flag.
    EXPECT_EQ(SendMessage(h, WM_FILTERVIEW_CLOSED, 3, 1), 0);
    EXPECT_EQ(Take(), QStringList({"FilterClosed 3 1"}));
}

TEST_F(Dispatcher, ChannelCountChangeRebuildsTheBarAndTitle)
{
    Register();
    SendMessage(frame.GetSafeHwnd(), WM_KERNEL_NOTIFY, KN_CHANNEL_COUNT, 0);
    // The notice carries 0, so the dispatcher has to get the count from the kernel; the expected
    // value is read from there too instead of being fixed.
    const uint32_t n = kernel.H_GetMaxChannel();
    const QString count = QString::number(n);
    EXPECT_EQ(Take(), QStringList({"MaxChannel " + count, "Rebuild " + count, "SyncQueryStart", "ViewBar",
                                   "Colors -1", "Title"}));
    sink.calibration = true;
    SendMessage(frame.GetSafeHwnd(), WM_KERNEL_NOTIFY, KN_CHANNEL_COUNT, 0);
    // With calibration open, the local windows are closed between the rebuild and the synchronised
    // restart.
    EXPECT_EQ(Take(), QStringList({"MaxChannel " + count, "Rebuild " + count, "CloseAll " + count,
                                   "SyncQueryStart", "ViewBar", "Colors -1", "Title"}));
}

// A sent notice blocks its sender until the thread that owns the window has handled it. This
// thread therefore has to serve messages while it waits; going straight to join would leave the
// two threads waiting for each other.
TEST_F(Dispatcher, SentNoticeFromAnotherThreadRunsHereWhileTheSenderWaits)
{
    Register();
    std::atomic<bool> returned{false};
    std::thread sender([&] {
        kernel.N_ReadyNew(21);
        returned = true;
        // Wakes the waiting thread to test the flag again, so it must come after the flag is set.
        platform::NotifyWaiters();
    });
    EXPECT_TRUE(platform::MsgWaitUntil([&] { return returned.load(); }, 10000));
    sender.join();
    EXPECT_EQ(Take(), QStringList({"PostMan 68 0", "Sync"}));
    // The sink noted the thread inside Log, which proves that the handler ran here and not on the
    // sender.
    EXPECT_EQ(sink.thread, std::this_thread::get_id());
}

// The timer does nothing when the kernel is not ready or is busy. When stopped it only refreshes
// the channel status, even with calibration open; the time, the clock and the calibration step
// need a running system.
TEST_F(Dispatcher, TimerActsOnlyWhileReadyAndNotBusy)
{
    kernel.m_bReady = 0;
    dispatcher.OnTimer();
    EXPECT_TRUE(Take().isEmpty());
    kernel.m_bReady = 1;
    ASSERT_EQ(kernel.GetSystemState(), SYS_STOPPED);
    sink.calibration = true;
    dispatcher.OnTimer();
    EXPECT_EQ(Take(), QStringList({"Status"}));

    kernel.SetSystemState(SYS_BUSY);
    ASSERT_EQ(kernel.GetSystemState(), SYS_BUSY);
    dispatcher.OnTimer();
    EXPECT_TRUE(Take().isEmpty());
    kernel.SetSystemState(SYS_STOPPED);
    kernel.SetSystemState(SYS_RUNNING);
    ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
    dispatcher.OnTimer();
    const QStringList calls = Take();
    // The size is asserted before indexing, since calls[0] would be invalid on an empty list. The
    // time value varies from run to run, so only its prefix is compared.
    ASSERT_EQ(calls.size(), 4);
    EXPECT_TRUE(calls[0].startsWith("CurTime "));
    EXPECT_EQ(calls.mid(1), QStringList({"Clock", "CalibrStep", "Status"}));
    kernel.SetSystemState(SYS_STOPPED);
}

// Calls the two static lookups directly, without the kernel or a window. A true result with
// message 0 means a reason is stored but no box is shown; false means there is no reason to store.
TEST_F(Dispatcher, StopReasonTablesMatchTheKernelNumbering)
{
    uint32_t reason = 0;
    UINT message = 0;
    EXPECT_TRUE(CNotifyDispatcher::StopReasonOfStop(6, &reason, &message));
    EXPECT_EQ(reason, STOP_BY_LINK_LOST);
    EXPECT_EQ(message, 0u);
    EXPECT_FALSE(CNotifyDispatcher::StopReasonOfStop(5, &reason, &message));
    EXPECT_TRUE(CNotifyDispatcher::StopReasonOfRepeat(1, &reason));
    EXPECT_EQ(reason, STOP_BY_TIME);
    // Repeat codes start at 1, so 0 finds nothing here although it is a valid stop code.
    EXPECT_FALSE(CNotifyDispatcher::StopReasonOfRepeat(0, &reason));
}
