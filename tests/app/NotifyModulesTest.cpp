// The notification dispatcher asks the plugged-in modules (location, velocity measurement, channel
// calibration) for their share of a notification, in the same order as it asks the frame, and the
// frame no longer for it; with a module gone the frame answers again.
#include "NotifyDispatcher.h"

#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace
{

// One log for the frame and the modules together, so the order of its entries is the order in
// which the dispatcher called them, whoever answered.
QStringList g_Log;

// The frame: its own share is logged plainly, the modules' share with "frame:" before it; it
// reports no module open, so a share it is asked about runs nothing.
class FrameSink : public CNotifySink
{
public:
    // The prefix is what tells the two answerers apart: the frame's "frame:Loc" and the module's
    // "Loc" stand for the same call. The expected lists are compared whole, so a single prefixed
    // entry fails the test.
    static void Frame(const char* s) { g_Log << QStringLiteral("frame:") + QLatin1String(s); }
    static void Own(const char* s) { g_Log << QLatin1String(s); }

    bool IsLocationOpen() const override { return false; }
    bool IsVelocityOpen() const override { return false; }
    bool IsCalibrationOpen() const override { return false; }
    void LocalProcessNewData(int, UINT, int) override { Frame("Loc"); }
    void LocalRestartGroups() override { Frame("RestartGroups"); }
    void LocalSetGroupsDataHeader() override { Frame("GroupsHeader"); }
    void LocalSaveLocFilterFiles() override { Frame("SaveLocFiles"); }
    void LocalUpdateWindows(LPARAM) override { Frame("LocUpdate"); }
    void LocalProcessVelocityData(int) override { Frame("Velocity"); }
    void LocalRestartVelocity() override { Frame("RestartVelocity"); }
    void LocalProcessCalibrData(int, int) override { Frame("Calibr"); }
    void LocalSetCalibrDataHeader() override { Frame("CalibrHeader"); }
    void LocalSaveCalibrFilterFile() override { Frame("SaveCalibrFile"); }
    void StartCalibrStep() override { Frame("CalibrStep"); }

    // The answers from here on are neutral, and the calls with empty bodies leave no trace: the
    // dispatcher may make them without the expected lists showing it. Giving one of them a log
    // entry can change those lists.
    int SelectedGroup() const override { return 0; }
    bool IsReadPaused() const override { return false; }
    bool HasEntropyWnd() const override { return false; }
    uint32_t LocationMask() const override { return 0; }
    uint32_t MeasStartTime() const override { return 0; }
    void StopSystem() override {}
    void StartSystem(int) override {}
    void StartNewMeasWorker(int) override {}
    void SetStopReason(uint32_t) override {}
    void PostManNewData(uint32_t, int) override { Own("PostMan"); }
    void EntropyNewData(int) override {}
    void SyncViewAddRecords() override { Own("Sync"); }
    void SaveState() override { Own("SaveState"); }
    void PostManQueryStart(uint32_t) override { Own("PostManQueryStart"); }
    void EntropyQueryStart() override {}
    void SetWindowsCleared(bool) override { Own("Cleared"); }
    void ApplyCommonAxis(LPARAM) override {}
    void ShowOscCount() override {}
    void EntropyClearAccumulation(LPARAM) override {}
    void PostManClearAccumulation(LPARAM) override {}
    void UpdateTimeUnits() override {}
    void SetCurTime(uint32_t) override {}
    void ShowClock() override {}
    void RefreshViewBar() override {}
    void DrawChannelColors(int) override {}
    void DrawChannelStatus() override {}
    void UpdateParamTitle(int) override {}
    void SelectUserFont(int) override {}
    void SetBoardStatus(int, int) override {}
    void SetMaxChannel(uint32_t) override {}
    void ViewWndRebuild(uint32_t) override {}
    void LocalCloseAll(uint32_t) override {}
    void SyncViewQueryStart() override {}
    void RebuildTitle() override {}
    void OnTimeMarker(int) override {}
    void OnAlarmMarker(const std::vector<uint32_t>&) override {}
    void OnAlarmPicture(const std::vector<uint32_t>&) override {}
    void SaveCfgToDataFile(LPARAM) override {}
    void PumpPendingMessages() override {}
    LRESULT OnFilterViewClosed(WPARAM, LPARAM) override { return 0; }
};

// The modules, each open.
struct LocationModule : ILocationNotify {
    // The modules log the same words as the frame but bare, so an expected list without prefixes
    // proves that the share went to the module.
    bool IsLocationOpen() const override { return true; }
    void LocalProcessNewData(int, UINT, int) override { g_Log << "Loc"; }
    void LocalRestartGroups() override { g_Log << "RestartGroups"; }
    void LocalSetGroupsDataHeader() override { g_Log << "GroupsHeader"; }
    void LocalSaveLocFilterFiles() override { g_Log << "SaveLocFiles"; }
    void LocalUpdateWindows(LPARAM) override { g_Log << "LocUpdate"; }
};
struct VelocityModule : IVelocityNotify {
    bool IsVelocityOpen() const override { return true; }
    void LocalProcessVelocityData(int) override { g_Log << "Velocity"; }
    void LocalRestartVelocity() override { g_Log << "RestartVelocity"; }
};
struct CalibrModule : ICalibrNotify {
    bool IsCalibrationOpen() const override { return true; }
    void LocalProcessCalibrData(int, int) override { g_Log << "Calibr"; }
    void LocalSetCalibrDataHeader() override { g_Log << "CalibrHeader"; }
    void LocalSaveCalibrFilterFile() override { g_Log << "SaveCalibrFile"; }
    void StartCalibrStep() override { g_Log << "CalibrStep"; }
};

// Stands in for the frame's window: it receives the kernel's notification message and hands it to
// the dispatcher unchanged, returning the dispatcher's result.
class FrameTarget : public CMsgTarget
{
public:
    explicit FrameTarget(CNotifyDispatcher& d) : m_d(d) {}
    // The handle goes while this object is still a FrameTarget. Once this destructor has finished,
    // a virtual WindowProc call would no longer reach the override, and m_d would be gone.
    ~FrameTarget() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        return m_d.HandleMessage(message, wParam, lParam);
    }

private:
    CNotifyDispatcher& m_d;
};

// A notification runs from a kernel N_ call through the message to FrameTarget, on to the
// dispatcher, and from there to the sink or a module, which writes to the log. The modules are
// members but not plugged in here; the test does that itself.
class NotifyModules : public ::testing::Test
{
protected:
    NotifyModules() : dispatcher(kernel, sink), frame(dispatcher)
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        // By now all members are constructed, so the kernel is given a complete target; the
        // notifications it sends later arrive there as WM_KERNEL_NOTIFY.
        kernel.SetNotifyWnd(&frame, WM_KERNEL_NOTIFY);
        // Cleared last, because the log is global: entries left by an earlier test or made during
        // the set-up must not count.
        g_Log.clear();
    }
    // Returns the entries since the last call and empties the log, so each expected list covers
    // one notification only.
    static QStringList Take()
    {
        QStringList c = g_Log;
        g_Log.clear();
        return c;
    }

    // The declaration order matters: the dispatcher is built from the kernel and the sink, and the
    // target from the dispatcher, so each must come after what it refers to. Destruction runs the
    // other way round.
    FrameSink sink;
    CKernel kernel;
    CNotifyDispatcher dispatcher;
    FrameTarget frame;
    LocationModule location;
    VelocityModule velocity;
    CalibrModule calibration;
};

} // namespace

TEST_F(NotifyModules, TheModulesAnswerTheirShareInTheFramesOrderAndTheFrameAgainOnceTheyGo)
{
    dispatcher.SetLocation(&location);
    dispatcher.SetVelocity(&velocity);
    dispatcher.SetCalibration(&calibration);

    // The log is read straight after the call, with no event loop run between, so the test also
    // relies on the notification being handled before N_StopLoc returns. The modules' entries are
    // interleaved with the frame's own: both file saves come after SaveState, and Velocity comes
    // last.
    kernel.N_StopLoc(11);
    EXPECT_EQ(Take(), QStringList({"PostMan", "Loc", "Calibr", "SaveState", "SaveLocFiles", "SaveCalibrFile",
                                   "Velocity"}));
    kernel.N_ReadyLoc();
    EXPECT_EQ(Take(), QStringList({"RestartGroups", "SaveState", "GroupsHeader", "RestartVelocity", "CalibrHeader",
                                   "PostManQueryStart", "Cleared"}));

    // One module gone: the frame is asked for its share (and has nothing open); the others still answer.
    dispatcher.SetCalibration(nullptr);
    // Against the first stop, only Calibr and SaveCalibrFile drop out, seven entries becoming
    // five. No "frame:Calibr" replaces them, since the sink reports calibration as not open.
    kernel.N_StopLoc(12);
    EXPECT_EQ(Take(), QStringList({"PostMan", "Loc", "SaveState", "SaveLocFiles", "Velocity"}));
    dispatcher.SetLocation(nullptr);
    dispatcher.SetVelocity(nullptr);
    // With no module left, no share is open. SaveState disappears along with the shares, and Sync,
    // absent while modules were plugged in, follows PostMan.
    kernel.N_StopLoc(13);
    EXPECT_EQ(Take(), QStringList({"PostMan", "Sync"}));
}
