// The enabling and check rules of the frame's settings, calibration-bar, replay, project and bar
// commands, row by row, and the hot-key rules that guard a command started by a key.
#include "CommandStates.h"

#include "kernel/KernelTypes.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Setup = std::function<void(SCommandConditions&)>;

// Stopped, on-line, idle; no calibration, project or bar.
SCommandConditions Base()
{
    // Each row changes only what differs from this state, so another default here shifts the
    // meaning of every row that does not set that field itself. Being on-line matters:
    // CloseProjectRunning expects 0, while the same row with bOnline = 0 expects 1.
    SCommandConditions c;
    c.nState = SYS_STOPPED;
    c.bOnline = 1;
    c.nSystemType = 1;
    return c;
}

// One row of the table: the change made to Base(), and the state that CCommandStates::Query must
// then give for the command. The expectations are int, not bool, because a rule has three
// outcomes: off, on, or no say in the matter.
struct Rule {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    UINT command;
    // Takes a helper below or a generic lambda; an empty lambda tests Base() itself. It must never
    // be left null, since calling an empty std::function throws.
    Setup setup;
    int enabled; // -1: left unchanged
    // Independent of enabled: NoiseNotAllowed is off yet checked. Noise (32815) and test (32816)
    // share stage 0 and are told apart by bCalibrTest: clear marks noise, set marks test, and
    // TestOtherStage with nCalibrStage = 1 marks neither of them, whatever the flag.
    int checked; // -1: left unchanged
};

// Leaves nState at SYS_STOPPED, so on its own this is a replay that stands still. A replay under
// way needs Running as well: with nCalibrRun = 1, command 32822 is off for the first and on for
// the second.
void Replaying(SCommandConditions& c)
{
    c.bReading = 1;
}
// Sets bReadPaused without bReading, so a rule meant for any replay has to look at both flags, as
// ReadBarReplaying and ReadBarReplayPaused show.
void ReplayPaused(SCommandConditions& c)
{
    c.bReadPaused = 1;
}
// Overwrites nState. When a row combines this with another write to nState, the last one wins.
void Running(SCommandConditions& c)
{
    c.nState = SYS_RUNNING;
}
// A measurement worker runs or waits in line.
void MeasWorker(SCommandConditions& c)
{
    // Touches no other field, so rows may call it before or after the helpers that set nState.
    // Alone it means a worker on a stopped system.
    c.bMeasWorker = 1;
}
// Running with the calibration open and running on the devices.
void CalibrRunning(SCommandConditions& c)
{
    c.nState = SYS_RUNNING;
    c.bCalibrOpen = 1;
    // The rows use 1 for a running calibration and 3 for a paused one; ProfilesCalibrationPaused
    // calls this helper and then overwrites the 1 with 3.
    c.nCalibrRun = 1;
}

// Neighbouring rows mostly differ in one field, so that each pins down one condition of a rule.
// MainStage1Running and MainStage0Running both have nCalibrRun = 1, and only nCalibrStage = 1
// switches 32825 on and checks it. Starting (32827) at stage 1 needs a running system: stopped,
// stopped with a stored file, and paused all give 0. When a rule changes, change or add the pair
// of rows on both sides of its limit, not just the one that fails.
const Rule kRules[] = {
    // Calibrator parameters: not for system types 2-5, not while the calibration runs.
    {"CalibratorsType1", 32937, [](auto&) {}, 1, -1},
    {"CalibratorsType3", 32937, [](auto& c) { c.nSystemType = 3; }, 0, -1},
    {"CalibratorsWhileCalibrating", 32937, CalibrRunning, 0, -1},
    // Stage buttons.
    {"NoiseStopped", 32815, [](auto& c) { c.nCalibrEnableNoise = 1; }, 1, 1},
    {"NoiseNotAllowed", 32815, [](auto& c) { c.nCalibrEnableNoise = 0; }, 0, 1},
    {"NoiseWhileRunning", 32815, [](auto& c) { c.nCalibrEnableNoise = 1; c.nCalibrRun = 1; c.bCalibrTest = 1; }, 0, 0},
    {"TestChecked", 32816, [](auto& c) { c.nCalibrEnableTest = 1; c.bCalibrTest = 1; }, 1, 1},
    {"TestOtherStage", 32816, [](auto& c) { c.nCalibrEnableTest = 1; c.bCalibrTest = 1; c.nCalibrStage = 1; }, 1, 0},
    {"MainStage1Running", 32825, [](auto& c) { c.nCalibrStage = 1; c.nCalibrRun = 1; }, 1, 1},
    {"MainStage0Running", 32825, [](auto& c) { c.nCalibrRun = 1; }, 0, 0},
    {"ThirdRunningSystem", 32830, [](auto& c) { Running(c); c.nCalibrEnable3 = 1; c.nCalibrStage = 3; c.nCalibrRun = 1; }, 1, 1},
    {"ThirdWhileReplaying", 32830, [](auto& c) { Replaying(c); c.nCalibrEnable3 = 1; }, 0, 0},
    {"ThirdNotAllowed", 32830, [](auto&) {}, 0, 0},
    {"OptionStage1", 32829, [](auto& c) { c.nCalibrEnable3 = 1; c.nCalibrStage = 1; c.bCalibrOption = 1; }, 1, 1},
    {"OptionStage0", 32829, [](auto& c) { c.nCalibrEnable3 = 1; }, 0, 0},
    // Start, stop, pause, continue.
    {"StartRunningSystem", 32827, [](auto& c) { Running(c); c.nCalibrStage = 1; }, 1, 0},
    {"StartStoppedSystem", 32827, [](auto& c) { c.nCalibrStage = 1; }, 0, 0},
    {"StartStoppedWithAStoredFile", 32827, [](auto& c) { c.bDataLoaded = 1; c.nCalibrStage = 1; }, 0, 0},
    {"StartPausedSystem", 32827, [](auto& c) { c.nState = SYS_PAUSED; c.nCalibrStage = 1; }, 0, 0},
    {"StartCheckedWhilePaused", 32827, [](auto& c) { Running(c); c.nCalibrRun = 3; }, 0, 1},
    {"StopWhileRunning", 32822, [](auto& c) { c.nCalibrRun = 1; }, 1, -1},
    {"StopDuringStoppedReplay", 32822, [](auto& c) { c.nCalibrRun = 1; Replaying(c); }, 0, -1},
    {"StopDuringRunningReplay", 32822, [](auto& c) { c.nCalibrRun = 1; Replaying(c); Running(c); }, 1, -1},
    {"PauseMainCalibration", 32823, [](auto& c) { c.nCalibrRun = 1; c.nCalibrStage = 1; }, 1, 0},
    {"PauseStage0", 32823, [](auto& c) { c.nCalibrRun = 1; }, 0, 0},
    {"PauseDuringStoppedReplay", 32823, [](auto& c) { c.nCalibrRun = 1; c.nCalibrStage = 1; Replaying(c); }, 0, 0},
    {"PauseChecked", 32823, [](auto& c) { c.nCalibrRun = 3; c.nCalibrStage = 1; }, 0, 1},
    {"ContinuePaused", 32824, [](auto& c) { c.nCalibrRun = 3; }, 1, -1},
    {"ContinueDuringStoppedReplay", 32824, [](auto& c) { c.nCalibrRun = 3; Replaying(c); }, 0, -1},
    {"CalibrBarClosed", 32828, [](auto& c) { c.bCalibrBarVisible = 1; }, 0, 1},
    {"CalibrBarOpen", 32828, [](auto& c) { c.bCalibrOpen = 1; }, 1, 0},
    // Location windows.
    {"ClearWindows", 32953, [](auto&) {}, 1, -1},
    {"RestoreNotCleared", 32954, [](auto&) {}, 0, -1},
    {"RestoreCleared", 32954, [](auto& c) { c.bWindowsCleared = 1; }, 1, -1},
    // Settings.
    {"NewSettingsStopped", 32778, [](auto&) {}, 1, -1},
    {"NewSettingsRunning", 32778, Running, 0, -1},
    {"NewSettingsPausedSystem", 32778, [](auto& c) { c.nState = SYS_PAUSED; }, 1, -1},
    {"NewSettingsReplayPaused", 32778, ReplayPaused, 0, -1},
    {"ParametersIdle", 32938, Running, 1, -1},
    {"ParametersReplaying", 32938, Replaying, 0, -1},
    {"ControllersReplayPaused", 196, ReplayPaused, 0, -1},
    {"MarkerStopped", 32777, [](auto&) {}, 0, -1},
    {"MarkerPaused", 32777, [](auto& c) { c.nState = SYS_PAUSED; }, 1, -1},
    // Projects.
    {"CloseProjectNone", 32958, [](auto&) {}, 0, -1},
    {"CloseProjectOpen", 32958, [](auto& c) { c.bProjectOpen = 1; }, 1, -1},
    {"CloseProjectRunning", 32958, [](auto& c) { c.bProjectOpen = 1; Running(c); }, 0, -1},
    {"CloseProjectRunningOffline", 32958, [](auto& c) { c.bProjectOpen = 1; Running(c); c.bOnline = 0; }, 1, -1},
    {"NewProjectReplaying", 32956, Replaying, 0, -1},
    {"OpenProjectStopped", 32955, [](auto&) {}, 1, -1},
    {"RecoveryRunning", 32782, Running, 0, -1},
    {"ProjectWindowNone", 32957, [](auto&) {}, 0, 0},
    {"ProjectWindowShown", 32957, [](auto& c) { c.bProjectOpen = 1; c.bProjectWndVisible = 1; }, 1, 1},
    // Profiles, radio stations, restart.
    {"ProfilesIdle", 32787, [](auto&) {}, 1, -1},
    {"ProfilesWhileCalibrating", 32787, CalibrRunning, 0, -1},
    {"ProfilesCalibrationPaused", 32787, [](auto& c) { CalibrRunning(c); c.nCalibrRun = 3; }, 1, -1},
    {"RadioIndicator", 32961, [](auto& c) { c.bRadioSystem = 1; c.bRadioStatusShown = 1; }, 1, 1},
    {"RadioIndicatorOffline", 32961, [](auto& c) { c.bRadioSystem = 1; c.bOnline = 0; }, 0, 0},
    {"RadioTuning", 32960, [](auto& c) { c.bRadioSystem = 1; c.bStartAllowed = 1; c.bRadioTuning = 1; }, 1, 1},
    {"RadioTuningNoStart", 32960, [](auto& c) { c.bRadioSystem = 1; }, 0, 0},
    {"RestartIdle", 32948, [](auto&) {}, 1, -1},
    {"RestartBusy", 32948, [](auto& c) { c.nState = SYS_BUSY; }, 0, -1},
    {"RestartOffline", 32948, [](auto& c) { c.bOnline = 0; }, 0, -1},
    // While a measurement worker runs (or waits in line), the commands that would start another of
    // their own accord and those that open what the workers change wait; Стоп and Пауза join the
    // line and keep their rules, as printing and the others do. A new measurement and the restart
    // wait on a stopped system; on a running or paused one they are asked at once and join the
    // line; busy (a start or a stop asked), their rules keep them off.
    {"RestartDuringMeasWorker", 32948, MeasWorker, 0, -1},
    {"RestartRunningDuringMeasWorker", 32948, [](auto& c) { MeasWorker(c); Running(c); }, 1, -1},
    {"RestartPausedDuringMeasWorker", 32948, [](auto& c) { MeasWorker(c); c.nState = SYS_PAUSED; }, 1, -1},
    {"RestartBusyWithWorker", 32948, [](auto& c) { MeasWorker(c); c.nState = SYS_BUSY; }, 0, -1},
    {"NewMeasDuringMeasWorker", 32810, [](auto& c) { MeasWorker(c); c.bLogin = 1; }, 0, -1},
    {"NewMeasRunningDuringMeasWorker", 32810, [](auto& c) { MeasWorker(c); Running(c); c.bLogin = 1; }, 1, -1},
    {"NewMeasPausedDuringMeasWorker", 32810, [](auto& c) { MeasWorker(c); c.nState = SYS_PAUSED; c.bLogin = 1; }, 1, -1},
    {"NewMeasBusyWithWorker", 32810, [](auto& c) { MeasWorker(c); c.nState = SYS_BUSY; c.bLogin = 1; }, 0, -1},
    {"NewMeasWithoutWorker", 32810, [](auto& c) { c.bLogin = 1; }, 1, -1},
    {"StartDuringMeasWorker", 32771, [](auto& c) { MeasWorker(c); c.bLogin = 1; c.bStartAllowed = 1; }, 0, -1},
    {"StopDuringMeasWorker", 32773, [](auto& c) { MeasWorker(c); Running(c); }, 1, -1},
    {"StopRunningWithoutWorker", 32773, Running, 1, -1},
    {"PauseDuringMeasWorker", 32772, [](auto& c) { MeasWorker(c); Running(c); c.bPaused = 1; }, 1, 1},
    {"StopBusyWithWorker", 32773, [](auto& c) { MeasWorker(c); c.nState = SYS_BUSY; }, 0, -1},
    {"PrintDuringMeasWorker", 32811, MeasWorker, 1, -1},
    {"PrintSetupDuringMeasWorker", 32909, MeasWorker, 1, -1},
    {"OpenDataDuringMeasWorker", 32817, MeasWorker, 0, -1},
    {"FilterViewDuringMeasWorker", 32821, MeasWorker, 0, -1},
    {"OpenSettingsDuringMeasWorker", 32890, MeasWorker, 0, -1},
    {"NewSettingsDuringMeasWorker", 32778, MeasWorker, 0, -1},
    {"NewLocationDuringMeasWorker", 32868, MeasWorker, 1, -1},
    {"MarkerDuringMeasWorker", 32777, [](auto& c) { MeasWorker(c); Running(c); }, 1, -1},
    // The settings a worker reads (the hardware profiles, the general record, the radio tuning, the
    // oscillogram recording switch) are read on the window thread: their commands keep their rules.
    {"ProfilesDuringMeasWorker", 32787, [](auto& c) { MeasWorker(c); c.nState = SYS_BUSY; }, 1, -1},
    {"ParametersDuringMeasWorker", 32938, [](auto& c) { MeasWorker(c); c.nState = SYS_BUSY; }, 1, -1},
    {"RadioTuningDuringMeasWorker", 32960,
     [](auto& c) { MeasWorker(c); c.bRadioSystem = 1; c.bStartAllowed = 1; }, 1, 0},
    // Replay and the bars.
    {"ReadBarIdle", 32970, [](auto&) {}, 0, 0},
    {"ReadBarReplaying", 32970, [](auto& c) { Replaying(c); c.bReadBarVisible = 1; }, 1, 1},
    {"ReadBarReplayPaused", 32970, ReplayPaused, 1, 0},
    {"ContinueReplayPaused", 32969, ReplayPaused, 1, -1},
    {"ContinueReplaying", 32969, Replaying, 0, -1},
    {"PauseReplaying", 32967, Replaying, 1, -1},
    {"PauseReplayPaused", 32967, ReplayPaused, 0, -1},
    {"SyncScroll", 32959, [](auto& c) { c.bSyncScroll = 1; }, -1, 1},
    {"PlateauFixing", 32832, [](auto&) {}, 0, 0},
    {"PageBar", 32925, [](auto& c) { c.bPageBar = 1; }, -1, 1},
    {"ViewBar", 32861, [](auto&) {}, -1, 0},
};

// Empty on purpose: TEST_P needs a class that carries the row type and gives the suite its name.
class CommandRules : public ::testing::TestWithParam<Rule>
{
};

// Runs once for each row with conditions built afresh, so rows cannot influence one another and
// their order does not matter.
TEST_P(CommandRules, EnableAndCheck)
{
    const Rule& r = GetParam();
    SCommandConditions c = Base();
    r.setup(c);
    // An id that has no rule stops the test here, so it is not mistaken for a command with a wrong
    // state.
    ASSERT_TRUE(CCommandStates::Has(r.command));
    const SCommandState s = CCommandStates::Query(r.command, c);
    // -1 is no wildcard: it is compared like any other value, so Query itself must return -1 for
    // the part it leaves alone. SyncScroll, for instance, must give nEnabled -1 and nChecked 1.
    EXPECT_EQ(s.nEnabled, r.enabled);
    EXPECT_EQ(s.nChecked, r.checked);
}

// The last argument names each test after its row, as in
// Frame/CommandRules.EnableAndCheck/NoiseStopped, so a single row can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Frame, CommandRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// A row for a command started by a key, where the answer is only yes or no. Names may repeat those
// of kRules, as MarkerStopped does, because they need to be unique only within one suite.
struct KeyRule {
    const char* name;
    UINT command;
    Setup setup;
    bool allowed;
};

// The key guard can be stricter than the enabled state. RestartIdle above is enabled without any
// login flag, but the key for 32948 is refused with bLogin alone and needs bLoginRestart. Starting
// (32771) needs bStartAllowed besides bLogin. Limits are tested from both sides: with four filter
// views open 32821 may add another, with five it may not; 32817 is refused on a running system
// on-line and allowed off-line; 1423 with group 0 selected is refused for type 7 and allowed for
// type 1.
const KeyRule kKeyRules[] = {
    {"StartNotAllowedByKernel", 32771, [](auto& c) { c.bLogin = 1; }, false},
    {"StartAllowed", 32771, [](auto& c) { c.bLogin = 1; c.bStartAllowed = 1; }, true},
    {"PauseDuringReplay", 32772, Replaying, true},
    {"PauseStopped", 32772, [](auto&) {}, false},
    {"StopReplayPaused", 32773, ReplayPaused, true},
    {"MarkerStopped", 32777, [](auto&) {}, false},
    {"FilterViewFiveOpen", 32821, [](auto& c) { c.nFilterViews = 5; }, false},
    {"FilterViewFourOpen", 32821, [](auto& c) { c.nFilterViews = 4; }, true},
    {"OpenDataRunning", 32817, Running, false},
    {"OpenDataRunningOffline", 32817, [](auto& c) { Running(c); c.bOnline = 0; }, true},
    {"RestartNeedsLogin1", 32948, [](auto& c) { c.bLogin = 1; }, false},
    {"RestartLogin1", 32948, [](auto& c) { c.bLoginRestart = 1; }, true},
    {"ViewBarFilterPicture", 1423, [](auto& c) { c.nSelGroup = 0; c.nSelGroupType = 7; }, false},
    {"ViewBarFilterGroup", 1423, [](auto& c) { c.nSelGroup = 0; c.nSelGroupType = 1; }, true},
    {"OscStartRunning", 32903, Running, true},
    {"CriterionReplaying", 32939, Replaying, false},
    {"OtherCommandAlways", 32952, Replaying, true},
    {"StartDuringMeasWorker", 32771, [](auto& c) { c.bLogin = 1; c.bStartAllowed = 1; MeasWorker(c); }, false},
    {"StopDuringMeasWorker", 32773, [](auto& c) { Running(c); MeasWorker(c); }, true},
    {"PauseDuringMeasWorker", 32772, [](auto& c) { Running(c); MeasWorker(c); }, true},
    {"PrintDuringMeasWorker", 32811, MeasWorker, true},
    {"NewMeasDuringMeasWorker", 32810, [](auto& c) { c.bLogin = 1; MeasWorker(c); }, false},
    {"RestartDuringMeasWorker", 32948, [](auto& c) { c.bLoginRestart = 1; MeasWorker(c); }, false},
    {"NewMeasRunningDuringMeasWorker", 32810, [](auto& c) { c.bLogin = 1; Running(c); MeasWorker(c); }, true},
    {"NewMeasPausedDuringMeasWorker", 32810,
     [](auto& c) { c.bLogin = 1; c.nState = SYS_PAUSED; MeasWorker(c); }, true},
    {"RestartRunningDuringMeasWorker", 32948, [](auto& c) { c.bLoginRestart = 1; Running(c); MeasWorker(c); }, true},
    {"RestartPausedDuringMeasWorker", 32948,
     [](auto& c) { c.bLoginRestart = 1; c.nState = SYS_PAUSED; MeasWorker(c); }, true},
    {"OpenDataDuringMeasWorker", 32817, MeasWorker, false},
    {"OpenSettingsDuringMeasWorker", 32890, MeasWorker, false},
    {"MarkerDuringMeasWorker", 32777, [](auto& c) { Running(c); MeasWorker(c); }, true},
};

// A separate class from CommandRules, because a parameterised suite has one parameter type and
// these rows are KeyRule.
class HotKeyRules : public ::testing::TestWithParam<KeyRule>
{
};

TEST_P(HotKeyRules, GuardTheCommand)
{
    const KeyRule& r = GetParam();
    SCommandConditions c = Base();
    r.setup(c);
    // Has() is not asked first, since the guard gives a plain answer for each id: during a replay
    // 32952 still passes while 32939 is refused.
    EXPECT_EQ(CCommandStates::HotKeyAllowed(r.command, c), r.allowed);
}

INSTANTIATE_TEST_SUITE_P(Frame, HotKeyRules, ::testing::ValuesIn(kKeyRules),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
