#include "CommandStates.h"

#include "kernel/KernelTypes.h"
#include "location/LocStrings.h"
#include "ProgramIds.h"

#include <algorithm>

namespace
{

SCommandState Enabled(bool enabled)
{
    return {enabled ? 1 : 0, -1};
}

SCommandState Checked(bool checked)
{
    return {-1, checked ? 1 : 0};
}

SCommandState Both(bool enabled, bool checked)
{
    return {enabled ? 1 : 0, checked ? 1 : 0};
}

bool NotReading(const SCommandConditions& c)
{
    return !c.bReading && !c.bReadPaused;
}

bool RunningOrPaused(const SCommandConditions& c)
{
    return c.nState == SYS_RUNNING || c.nState == SYS_PAUSED;
}

// Running, or paused while the oscillograph keeps running during a pause.
bool OscillographMayRun(const SCommandConditions& c)
{
    return c.nState == SYS_RUNNING || (c.nState == SYS_PAUSED && c.bNoOscPause);
}

bool StoppedAndNotReading(const SCommandConditions& c)
{
    return c.nState == SYS_STOPPED && NotReading(c);
}

// Off-line or stopped, and no replay running or paused.
bool OfflineOrStoppedIdle(const SCommandConditions& c)
{
    return (!c.bOnline || c.nState == SYS_STOPPED) && NotReading(c);
}

// No measurement worker runs or waits: the commands that would start one of their own accord (the
// start, a new measurement and the restart on a stopped system) and the openings of stored and
// settings files wait until the one that runs has returned. Стоп, Пауза and Продолжить join the
// line instead, and so do a new measurement and the restart on a running or paused system.
bool NoMeasWorker(const SCommandConditions& c)
{
    return !c.bMeasWorker;
}

// Stopped with a measurement worker running or waiting: a new measurement or a restart would begin
// one of its own accord.
bool StoppedWithWorker(const SCommandConditions& c)
{
    return c.nState == SYS_STOPPED && c.bMeasWorker;
}

// The calibration runs on the devices: the system runs, calibration is open and its run state is 1.
bool CalibrRunning(const SCommandConditions& c)
{
    return c.nState == SYS_RUNNING && c.bCalibrOpen && c.nCalibrRun == 1;
}

// A stored file is being replayed while the system stands still.
bool StoppedReplay(const SCommandConditions& c)
{
    return c.nState == SYS_STOPPED && c.bReading;
}

// Running, or stopped without a replay running.
bool RunningOrStoppedNoReplay(const SCommandConditions& c)
{
    return c.nState == SYS_RUNNING || (c.nState == SYS_STOPPED && !c.bReading);
}

bool SystemTypeWithCalibrators(const SCommandConditions& c)
{
    return c.nSystemType < 2 || c.nSystemType > 5;
}

} // namespace

bool CCommandStates::FilesFree(const SCommandConditions& c)
{
    return !(c.bOnline && c.nState != SYS_STOPPED) && NotReading(c) && !c.bMeasWorker;
}

bool CCommandStates::OscStopNeeded(const SCommandConditions& c)
{
    return c.nSdoState == 1 && !c.bOscEnable;
}

SCommandState CCommandStates::Query(UINT command, const SCommandConditions& c)
{
    switch (command) {
    case cmd::ID_START: // start
        return Enabled(c.nState == SYS_STOPPED && c.bStartAllowed && !c.bRadioTuning && c.bLogin &&
                       c.bOnline && NoMeasWorker(c));
    case cmd::ID_PAUSE: // pause: a press while a worker runs waits its turn
        return Both(RunningOrPaused(c), c.bPaused != 0);
    case cmd::ID_STOP: // stop: asked at once, done at its turn
        return Enabled(RunningOrPaused(c));
    case ID_MARKER: // marker: while running or paused
        return Enabled(c.nState != SYS_STOPPED);
    case cmd::ID_NEW_MEAS: // new measurement
        return Enabled(NotReading(c) && c.bOnline && c.bLogin && c.nState != SYS_BUSY && !StoppedWithWorker(c));
    case cmd::ID_OSC_RECORD: { // oscillogram recording
        const bool enabled = c.nSdoState == 1 && !c.bNoSdo && !c.bSdoFileError && c.bOscRecEnable;
        const bool belowLimit = c.nSdoCount < c.nSdoLimit || c.nSdoLimit == 0xFFFFFFFF;
        const bool checked = c.nState == SYS_RUNNING && c.bRecordSdo && belowLimit && c.bOscRecEnable;
        return Both(enabled, checked);
    }
    case cmd::ID_OSC_START: // oscillograph start
        return Enabled(c.nSdoState == 0 && OscillographMayRun(c) && c.bOscEnable);
    case cmd::ID_OSC_STOP: // oscillograph stop
        return Enabled(c.nSdoState == 1 && OscillographMayRun(c));
    case cmd::ID_SOUND: // sound
        return Both(c.nWaveDevices != 0, c.bSound != 0);
    case cmd::ID_AUTO_THRESHOLD: // automatic threshold
        return Both(c.bReady && !c.bDataLoaded, c.bAutoThreshold != 0);
    case cmd::ID_DATA_OPEN: // open, open oscillograms, the two exports, merge
    case cmd::ID_SDO_OPEN:
    case cmd::ID_EXPORT_DATA:
    case cmd::ID_EXPORT_OSC:
    case cmd::ID_MERGE_FILES:
        return Enabled(FilesFree(c));
    case cmd::ID_PRINT: // print, printer set-up: they read nothing a worker changes
    case cmd::ID_PRINT_SETUP:
        return Enabled(OfflineOrStoppedIdle(c));
    case cmd::ID_FILTER_VIEW: // filter and view
        return Enabled(FilesFree(c) && c.nFilterViews < 5);
    case cmd::ID_FILTER_CURRENT: // filter of the current file
        return Enabled(FilesFree(c) && c.nFilterViews < 5 && c.bDataLoaded);
    case cmd::ID_SHOW_HEADER: // show the header
        return Enabled(c.bDataLoaded || c.bHaveDataHeader);
    case cmd::ID_SHOW_SDO_HEADER: // show the oscillogram header
        return Enabled(c.bSdoLoaded != 0);
    case cmd::ID_SAVE_CONFIG: // save and open settings
    case cmd::ID_OPEN_CONFIG:
        return Enabled(c.nState != SYS_RUNNING && NotReading(c) && NoMeasWorker(c));
    case zk::locstr::CMD_LOCATION: // new and open location, velocity measurement, channel calibration
    case cmd::ID_OPEN_LOCATION:
    case cmd::ID_NEW_VELOCITY:
    case cmd::ID_OPEN_VELOCITY:
    case cmd::ID_NEW_CALIBRATION:
    case cmd::ID_OPEN_CALIBRATION:
        return Enabled(NotReading(c));
    case cmd::ID_CLOSE_LOCATION: // close location
        return Enabled(c.bLocationOpen != 0);
    case cmd::ID_CLOSE_VELOCITY: // close velocity measurement
        return Enabled(c.bVelocityOpen != 0);
    case cmd::ID_EDIT_CALIBRATION: // calibration parameters, close calibration
    case cmd::ID_CLOSE_CALIBRATION:
        return Enabled(c.bCalibrOpen && NotReading(c));
    case cmd::ID_CLASS_AMP: // amplitude criterion
        return Both(StoppedAndNotReading(c), c.bAmpCriterionShown != 0);
    case cmd::ID_CLASS_LOCDYN: // local-dynamic criterion
        return Both(StoppedAndNotReading(c), c.bLocalDynWnd != 0);
    case cmd::ID_CLASS_SH: // S-H diagram
        return Both(StoppedAndNotReading(c), c.bShDiagramWnd != 0);
    case cmd::ID_CLASS_ENTROPY: // statistical criterion
        return Both(StoppedAndNotReading(c), c.bStatWnd != 0);
    case cmd::ID_CLASS_GBT: // the two standards' criteria
        return Checked(c.bGbtShown != 0);
    case cmd::ID_CLASS_JBT:
        return Checked(c.bJbtShown != 0);
    case cmd::ID_WINDOW_NEW: // window manager
        return Enabled(StoppedAndNotReading(c));
    case cmd::ID_SYNC_VIEW: // synchronised view
        return Checked(c.bSyncViewVisible != 0);
    case cmd::ID_SHOW_MARKERS: // time markers
        return Checked(c.bShowMarkers != 0);
    case cmd::ID_ZOOM_IN: // zoom in
        return Checked(c.bZoomMode != 0);
    case cmd::ID_SHIFT_MODE: // view shift
        return Checked(c.bShiftMode != 0);
    case cmd::ID_REGION_MODE: // region or polygon
        return Both(c.bPostHasWindows && c.bActiveIsPost2D, c.bRegionMode != 0);
    case cmd::ID_NEXT_OSC_FRAME: // next and previous oscillogram frame
        return Enabled(c.bNextFrame != 0);
    case cmd::ID_PREV_OSC_FRAME:
        return Enabled(c.bPrevFrame != 0);
    case IDC_VIEWBAR_FILTER:
        return Enabled(c.nSelGroup >= 0 && NotReading(c) && c.nSelGroupType != 7);
    // ---- settings, calibration bar, replay, projects and bars ----
    case cmd::ID_CONFIGURE_CALIBR: // calibrator parameters
        return Enabled(SystemTypeWithCalibrators(c) && !CalibrRunning(c));
    case cmd::ID_CALIBR_NOISE: // noise-level control
        return Both(c.nCalibrRun == 0 && c.nCalibrEnableNoise != 0, c.nCalibrStage == 0 && c.bCalibrTest == 0);
    case cmd::ID_CALIBR_TEST: // calibration test
        return Both(c.nCalibrRun == 0 && c.nCalibrEnableTest != 0, c.nCalibrStage == 0 && c.bCalibrTest == 1);
    case cmd::ID_CALIBR_MAIN: // main calibration
        return Both(c.nCalibrStage == 1 || c.nCalibrStage == 3 || c.nCalibrRun == 0, c.nCalibrStage == 1);
    case cmd::ID_CALIBR_THIRD: // third stage
        return Both(RunningOrStoppedNoReplay(c) &&
                        (c.nCalibrStage == 1 || c.nCalibrStage == 3 || c.nCalibrRun == 0) && c.nCalibrEnable3 != 0,
                    c.nCalibrStage == 3);
    case cmd::ID_CALIBR_OPTION: // calibration option
        return Both(RunningOrStoppedNoReplay(c) && c.nCalibrStage == 1 && c.nCalibrEnable3 != 0,
                    c.bCalibrOption != 0);
    case cmd::ID_CALIBR_START: { // calibration start
        const bool stage = c.nCalibrStage == 1 || c.nCalibrStage == 3 ||
                           (c.nCalibrStage == 0 && (c.bCalibrTest == 0 || c.bCalibrTest == 1));
        return Both(c.nState == SYS_RUNNING && c.nCalibrRun == 0 && stage, c.nCalibrRun == 1 || c.nCalibrRun == 3);
    }
    case cmd::ID_CALIBR_STOP: // calibration stop
        return Enabled(c.nCalibrRun == 1 && !StoppedReplay(c));
    case cmd::ID_CALIBR_PAUSE: // calibration pause
        return Both(!StoppedReplay(c) && c.nCalibrRun == 1 && c.nCalibrStage != 0, c.nCalibrRun == 3);
    case cmd::ID_CALIBR_CONTINUE: // calibration continue
        return Enabled(c.nCalibrRun == 3 && !StoppedReplay(c));
    case cmd::ID_CALIBR_BAR: // calibration bar
        return Both(c.bCalibrOpen != 0, c.bCalibrBarVisible != 0);
    case cmd::ID_CLEAR_WINDOWS: // clear the location windows
        return Enabled(true);
    case cmd::ID_RESTORE_WINDOWS: // restore them
        return Enabled(c.bWindowsCleared != 0);
    case cmd::ID_CREATE_CONFIG: // new settings
        return Enabled(c.nState != SYS_RUNNING && NotReading(c) && NoMeasWorker(c));
    case cmd::ID_GENERAL_SETTINGS: // parameters, controller parameters
    case cmd::ID_SERV_SETTINGS:
        return Enabled(NotReading(c));
    case cmd::ID_CLOSE_PROJECT: // close the project
        return Enabled(OfflineOrStoppedIdle(c) && c.bProjectOpen);
    case cmd::ID_NEW_PROJECT: // new and open project, recovery and sorting
    case cmd::ID_OPEN_PROJECT:
    case cmd::ID_RECOVER_AND_SORT:
        return Enabled(OfflineOrStoppedIdle(c));
    case cmd::ID_PROJECT_WND: // project window
        return Both(c.bProjectOpen != 0, c.bProjectWndVisible != 0);
    case cmd::ID_PROFILES: // hardware profiles
        return Enabled(NotReading(c) && !CalibrRunning(c));
    case cmd::ID_RADIO_STATUS: // radio-station indicator
        return Both(c.bRadioSystem && c.bOnline, c.bRadioStatusShown != 0);
    case cmd::ID_RADIO_TUNING: // radio-station tuning
        return Both(c.nState == SYS_STOPPED && c.bStartAllowed && c.bRadioSystem && c.bOnline, c.bRadioTuning != 0);
    case cmd::ID_RESTART: // restart
        return Enabled(NotReading(c) && c.bOnline && c.nState != SYS_BUSY && !StoppedWithWorker(c));
    case cmd::ID_VIEW_READBAR: // file-reading bar
        return Both(c.bReading || c.bReadPaused, c.bReadBarVisible != 0);
    case cmd::ID_REPLAY_CONTINUE: // continue the replay
        return Enabled(c.bReadPaused != 0);
    case cmd::ID_REPLAY_PAUSE: // pause the replay
        return Enabled(c.bReading != 0);
    case cmd::ID_SYNC_SCROLL: // synchronous scrolling
        return Checked(c.bSyncScroll != 0);
    case cmd::ID_FIX_SHELF: // loading-plateau fixing
        return Both(false, false);
    case cmd::ID_VIEW_PAGEBAR: // page bar
        return Checked(c.bPageBar != 0);
    case cmd::ID_VIEW_VIEWBAR: // view bar
        return Checked(c.bViewBar != 0);
    case cmd::ID_PRINT_PROTOCOL: // protocol printing, alarm set-up, module information, help contents and
                                 // topics
    case cmd::ID_ALARM_SETUP:
    case cmd::ID_MODULES_INFO:
    case cmd::ID_HELP_INDEX:
    case cmd::ID_HELP_FINDER:
        return Enabled(false);
    default:
        return {};
    }
}

const std::vector<UINT>& CCommandStates::Commands()
{
    static const std::vector<UINT> commands = {
        cmd::ID_START,
        cmd::ID_PAUSE,
        cmd::ID_STOP,
        ID_MARKER,
        cmd::ID_NEW_MEAS,
        cmd::ID_OSC_RECORD,
        cmd::ID_OSC_START,
        cmd::ID_OSC_STOP,
        cmd::ID_SOUND,
        cmd::ID_AUTO_THRESHOLD,
        cmd::ID_DATA_OPEN,
        cmd::ID_SDO_OPEN,
        cmd::ID_EXPORT_DATA,
        cmd::ID_EXPORT_OSC,
        cmd::ID_PRINT,
        cmd::ID_PRINT_SETUP,
        cmd::ID_MERGE_FILES,
        cmd::ID_FILTER_VIEW,
        cmd::ID_FILTER_CURRENT,
        cmd::ID_SHOW_HEADER,
        cmd::ID_SHOW_SDO_HEADER,
        cmd::ID_SAVE_CONFIG,
        cmd::ID_OPEN_CONFIG,
        zk::locstr::CMD_LOCATION,
        cmd::ID_OPEN_LOCATION,
        cmd::ID_NEW_VELOCITY,
        cmd::ID_OPEN_VELOCITY,
        cmd::ID_NEW_CALIBRATION,
        cmd::ID_OPEN_CALIBRATION,
        cmd::ID_CLOSE_LOCATION,
        cmd::ID_CLOSE_VELOCITY,
        cmd::ID_EDIT_CALIBRATION,
        cmd::ID_CLOSE_CALIBRATION,
        cmd::ID_CLASS_AMP,
        cmd::ID_CLASS_LOCDYN,
        cmd::ID_CLASS_SH,
        cmd::ID_CLASS_ENTROPY,
        cmd::ID_CLASS_GBT,
        cmd::ID_CLASS_JBT,
        cmd::ID_WINDOW_NEW,
        cmd::ID_SYNC_VIEW,
        cmd::ID_SHOW_MARKERS,
        cmd::ID_ZOOM_IN,
        cmd::ID_SHIFT_MODE,
        cmd::ID_REGION_MODE,
        cmd::ID_NEXT_OSC_FRAME,
        cmd::ID_PREV_OSC_FRAME,
        IDC_VIEWBAR_FILTER,
        cmd::ID_PRINT_PROTOCOL,
        cmd::ID_ALARM_SETUP,
        cmd::ID_MODULES_INFO,
        cmd::ID_HELP_INDEX,
        cmd::ID_HELP_FINDER,
        // Settings, calibration bar, replay, projects and bars.
        cmd::ID_CONFIGURE_CALIBR,
        cmd::ID_CALIBR_NOISE,
        cmd::ID_CALIBR_TEST,
        cmd::ID_CALIBR_MAIN,
        cmd::ID_CALIBR_THIRD,
        cmd::ID_CALIBR_OPTION,
        cmd::ID_CALIBR_START,
        cmd::ID_CALIBR_STOP,
        cmd::ID_CALIBR_PAUSE,
        cmd::ID_CALIBR_CONTINUE,
        cmd::ID_CALIBR_BAR,
        cmd::ID_CLEAR_WINDOWS,
        cmd::ID_RESTORE_WINDOWS,
        cmd::ID_CREATE_CONFIG,
        cmd::ID_GENERAL_SETTINGS,
        cmd::ID_SERV_SETTINGS,
        cmd::ID_CLOSE_PROJECT,
        cmd::ID_NEW_PROJECT,
        cmd::ID_OPEN_PROJECT,
        cmd::ID_RECOVER_AND_SORT,
        cmd::ID_PROJECT_WND,
        cmd::ID_PROFILES,
        cmd::ID_RADIO_STATUS,
        cmd::ID_RADIO_TUNING,
        cmd::ID_RESTART,
        cmd::ID_VIEW_READBAR,
        cmd::ID_REPLAY_CONTINUE,
        cmd::ID_REPLAY_PAUSE,
        cmd::ID_SYNC_SCROLL,
        cmd::ID_FIX_SHELF,
        cmd::ID_VIEW_PAGEBAR,
        cmd::ID_VIEW_VIEWBAR,
    };
    return commands;
}

bool CCommandStates::HotKeyAllowed(UINT command, const SCommandConditions& c)
{
    const bool idle = NotReading(c);
    switch (command) {
    case cmd::ID_NEXT_OSC_FRAME:
        return c.bNextFrame != 0;
    case cmd::ID_PREV_OSC_FRAME:
        return c.bPrevFrame != 0;
    case IDC_VIEWBAR_FILTER:
        return c.nSelGroup >= 0 && idle && c.nSelGroupType != 7;
    case cmd::ID_START:
        return c.nState == SYS_STOPPED && c.bStartAllowed && c.bLogin && c.bOnline && NoMeasWorker(c);
    case cmd::ID_PAUSE:
        return c.nState == SYS_RUNNING || c.bReading;
    case cmd::ID_STOP:
        return c.nState != SYS_STOPPED || c.bReading || c.bReadPaused;
    case ID_MARKER:
        return c.nState != SYS_STOPPED || c.bReading || c.bReadPaused;
    case cmd::ID_CREATE_CONFIG:
    case cmd::ID_SAVE_CONFIG:
    case cmd::ID_OPEN_CONFIG:
        return c.nState != SYS_RUNNING && idle && NoMeasWorker(c);
    case cmd::ID_EXPORT_DATA:
    case cmd::ID_DATA_OPEN:
    case cmd::ID_EXPORT_OSC:
    case cmd::ID_SDO_OPEN:
    case cmd::ID_MERGE_FILES:
    case cmd::ID_STORED_FILES_OTHER:
        return OfflineOrStoppedIdle(c) && NoMeasWorker(c);
    case cmd::ID_PRINT:
    case cmd::ID_PRINT_SETUP:
        return OfflineOrStoppedIdle(c);
    case cmd::ID_FILTER_VIEW:
        return OfflineOrStoppedIdle(c) && c.nFilterViews < 5 && NoMeasWorker(c);
    case cmd::ID_FILTER_CURRENT:
        return OfflineOrStoppedIdle(c) && c.nFilterViews < 5 && c.bDataLoaded && NoMeasWorker(c);
    case cmd::ID_NEW_MEAS:
        return idle && c.bOnline && c.bLogin && !StoppedWithWorker(c);
    case cmd::ID_RESTART:
        return idle && c.bOnline && c.bLoginRestart && !StoppedWithWorker(c);
    case cmd::ID_OPEN_LOCATION:
    case zk::locstr::CMD_LOCATION:
    case cmd::ID_NEW_VELOCITY:
    case cmd::ID_OPEN_VELOCITY:
    case cmd::ID_GENERAL_SETTINGS:
        return idle;
    case cmd::ID_CLOSE_LOCATION:
        return c.bLocationOpen != 0;
    case cmd::ID_CLOSE_VELOCITY:
        return c.bVelocityOpen != 0;
    case cmd::ID_SOUND:
        return c.nWaveDevices != 0;
    case cmd::ID_SHOW_HEADER:
        return c.bDataLoaded != 0;
    case cmd::ID_SHOW_SDO_HEADER:
        return c.bSdoLoaded != 0;
    case cmd::ID_OSC_RECORD:
        return c.nSdoState == 1 && !c.bNoSdo && !c.bRecordSdo;
    case cmd::ID_OSC_START:
        return c.nSdoState == 0 && c.nState == SYS_RUNNING;
    case cmd::ID_OSC_STOP:
        return c.nSdoState == 1 && c.nState == SYS_RUNNING;
    case cmd::ID_AUTO_THRESHOLD:
        return c.bReady && !c.bDataLoaded;
    case cmd::ID_REGION_MODE:
        return c.bPostHasWindows && c.bActiveIsPost2D;
    case cmd::ID_CONFIGURE_CALIBR:
        return SystemTypeWithCalibrators(c);
    case cmd::ID_CLASS_AMP:
    case cmd::ID_CLASS_LOCDYN:
    case cmd::ID_CLASS_SH:
    case cmd::ID_CLASS_ENTROPY:
    case cmd::ID_WINDOW_NEW:
        return StoppedAndNotReading(c);
    default:
        return true;
    }
}

bool CCommandStates::Has(UINT command)
{
    const std::vector<UINT>& c = Commands();
    return std::find(c.begin(), c.end(), command) != c.end();
}
