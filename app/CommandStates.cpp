#include "CommandStates.h"

#include "kernel/KernelTypes.h"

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
    return !(c.bOnline && c.nState != SYS_STOPPED) && NotReading(c);
}

bool CCommandStates::OscStopNeeded(const SCommandConditions& c)
{
    return c.nSdoState == 1 && !c.bOscEnable;
}

SCommandState CCommandStates::Query(UINT command, const SCommandConditions& c)
{
    switch (command) {
    case 32771: // start
        return Enabled(c.nState == SYS_STOPPED && c.bStartAllowed && !c.bRadioTuning && c.bLogin &&
                       c.bOnline);
    case 32772: // pause
        return Both(RunningOrPaused(c), c.bPaused != 0);
    case 32773: // stop
        return Enabled(RunningOrPaused(c));
    case ID_MARKER: // marker: while running or paused
        return Enabled(c.nState != SYS_STOPPED);
    case 32810: // new measurement
        return Enabled(NotReading(c) && c.bOnline && c.bLogin && c.nState != SYS_BUSY);
    case 32902: { // oscillogram recording
        const bool enabled = c.nSdoState == 1 && !c.bNoSdo && !c.bSdoFileError && c.bOscRecEnable;
        const bool belowLimit = c.nSdoCount < c.nSdoLimit || c.nSdoLimit == 0xFFFFFFFF;
        const bool checked = c.nState == SYS_RUNNING && c.bRecordSdo && belowLimit && c.bOscRecEnable;
        return Both(enabled, checked);
    }
    case 32903: // oscillograph start
        return Enabled(c.nSdoState == 0 && OscillographMayRun(c) && c.bOscEnable);
    case 32904: // oscillograph stop
        return Enabled(c.nSdoState == 1 && OscillographMayRun(c));
    case 32892: // sound
        return Both(c.nWaveDevices != 0, c.bSound != 0);
    case 32920: // automatic threshold
        return Both(c.bReady && !c.bDataLoaded, c.bAutoThreshold != 0);
    case 32817: // open, open oscillograms, the two exports, print, printer set-up, merge
    case 32877:
    case 32786:
    case 32876:
    case 32811:
    case 32909:
    case 32897:
        return Enabled(FilesFree(c));
    case 32821: // filter and view
        return Enabled(FilesFree(c) && c.nFilterViews < 5);
    case 32917: // filter of the current file
        return Enabled(FilesFree(c) && c.nFilterViews < 5 && c.bDataLoaded);
    case 32896: // show the header
        return Enabled(c.bDataLoaded || c.bHaveDataHeader);
    case 32899: // show the oscillogram header
        return Enabled(c.bSdoLoaded != 0);
    case 32863: // save and open settings
    case 32890:
        return Enabled(c.nState != SYS_RUNNING && NotReading(c));
    case 32868: // new and open location, velocity measurement, channel calibration
    case 32866:
    case 32886:
    case 32887:
    case 32930:
    case 32931:
        return Enabled(NotReading(c));
    case 32885: // close location
        return Enabled(c.bLocationOpen != 0);
    case 32889: // close velocity measurement
        return Enabled(c.bVelocityOpen != 0);
    case 32932: // calibration parameters, close calibration
    case 32933:
        return Enabled(c.bCalibrOpen && NotReading(c));
    case 32939: // amplitude criterion
        return Both(StoppedAndNotReading(c), c.bAmpCriterionShown != 0);
    case 32940: // local-dynamic criterion
        return Both(StoppedAndNotReading(c), c.bLocalDynWnd != 0);
    case 32950: // S-H diagram
        return Both(StoppedAndNotReading(c), c.bShDiagramWnd != 0);
    case 32962: // statistical criterion
        return Both(StoppedAndNotReading(c), c.bStatWnd != 0);
    case 32972: // the two standards' criteria
        return Checked(c.bGbtShown != 0);
    case 32973:
        return Checked(c.bJbtShown != 0);
    case 57648: // window manager
        return Enabled(StoppedAndNotReading(c));
    case 32805: // synchronised view
        return Checked(c.bSyncViewVisible != 0);
    case 32831: // time markers
        return Checked(c.bShowMarkers != 0);
    case 32911: // zoom in
        return Checked(c.bZoomMode != 0);
    case 185: // view shift
        return Checked(c.bShiftMode != 0);
    case 32923: // region or polygon
        return Both(c.bPostHasWindows && c.bActiveIsPost2D, c.bRegionMode != 0);
    case 190: // next and previous oscillogram frame
        return Enabled(c.bNextFrame != 0);
    case 191:
        return Enabled(c.bPrevFrame != 0);
    case IDC_VIEWBAR_FILTER:
        return Enabled(c.nSelGroup >= 0 && NotReading(c) && c.nSelGroupType != 7);
    // ---- settings, calibration bar, replay, projects and bars ----
    case 32937: // calibrator parameters
        return Enabled(SystemTypeWithCalibrators(c) && !CalibrRunning(c));
    case 32815: // noise-level control
        return Both(c.nCalibrRun == 0 && c.nCalibrEnableNoise != 0, c.nCalibrStage == 0 && c.bCalibrTest == 0);
    case 32816: // calibration test
        return Both(c.nCalibrRun == 0 && c.nCalibrEnableTest != 0, c.nCalibrStage == 0 && c.bCalibrTest == 1);
    case 32825: // main calibration
        return Both(c.nCalibrStage == 1 || c.nCalibrStage == 3 || c.nCalibrRun == 0, c.nCalibrStage == 1);
    case 32830: // third stage
        return Both(RunningOrStoppedNoReplay(c) &&
                        (c.nCalibrStage == 1 || c.nCalibrStage == 3 || c.nCalibrRun == 0) && c.nCalibrEnable3 != 0,
                    c.nCalibrStage == 3);
    case 32829: // calibration option
        return Both(RunningOrStoppedNoReplay(c) && c.nCalibrStage == 1 && c.nCalibrEnable3 != 0,
                    c.bCalibrOption != 0);
    case 32827: { // calibration start
        const bool stage = c.nCalibrStage == 1 || c.nCalibrStage == 3 ||
                           (c.nCalibrStage == 0 && (c.bCalibrTest == 0 || c.bCalibrTest == 1));
        return Both(c.nState == SYS_RUNNING && c.nCalibrRun == 0 && stage, c.nCalibrRun == 1 || c.nCalibrRun == 3);
    }
    case 32822: // calibration stop
        return Enabled(c.nCalibrRun == 1 && !StoppedReplay(c));
    case 32823: // calibration pause
        return Both(!StoppedReplay(c) && c.nCalibrRun == 1 && c.nCalibrStage != 0, c.nCalibrRun == 3);
    case 32824: // calibration continue
        return Enabled(c.nCalibrRun == 3 && !StoppedReplay(c));
    case 32828: // calibration bar
        return Both(c.bCalibrOpen != 0, c.bCalibrBarVisible != 0);
    case 32953: // clear the location windows
        return Enabled(true);
    case 32954: // restore them
        return Enabled(c.bWindowsCleared != 0);
    case 32778: // new settings
        return Enabled(c.nState != SYS_RUNNING && NotReading(c));
    case 32938: // parameters, controller parameters
    case 196:
        return Enabled(NotReading(c));
    case 32958: // close the project
        return Enabled(OfflineOrStoppedIdle(c) && c.bProjectOpen);
    case 32956: // new and open project, recovery and sorting
    case 32955:
    case 32782:
        return Enabled(OfflineOrStoppedIdle(c));
    case 32957: // project window
        return Both(c.bProjectOpen != 0, c.bProjectWndVisible != 0);
    case 32787: // hardware profiles
        return Enabled(NotReading(c) && !CalibrRunning(c));
    case 32961: // radio-station indicator
        return Both(c.bRadioSystem && c.bOnline, c.bRadioStatusShown != 0);
    case 32960: // radio-station tuning
        return Both(c.nState == SYS_STOPPED && c.bStartAllowed && c.bRadioSystem && c.bOnline, c.bRadioTuning != 0);
    case 32948: // restart
        return Enabled(NotReading(c) && c.bOnline && c.nState != SYS_BUSY);
    case 32970: // file-reading bar
        return Both(c.bReading || c.bReadPaused, c.bReadBarVisible != 0);
    case 32969: // continue the replay
        return Enabled(c.bReadPaused != 0);
    case 32967: // pause the replay
        return Enabled(c.bReading != 0);
    case 32959: // synchronous scrolling
        return Checked(c.bSyncScroll != 0);
    case 32832: // loading-plateau fixing
        return Both(false, false);
    case 32925: // page bar
        return Checked(c.bPageBar != 0);
    case 32861: // view bar
        return Checked(c.bViewBar != 0);
    case 32793: // protocol printing, alarm set-up, module information, help contents and topics
    case 32807:
    case 32894:
    case 57666:
    case 57667:
        return Enabled(false);
    default:
        return {};
    }
}

const std::vector<UINT>& CCommandStates::Commands()
{
    static const std::vector<UINT> commands = {
        32771, 32772, 32773, ID_MARKER, 32810, 32902, 32903, 32904, 32892, 32920, 32817, 32877,
        32786, 32876, 32811, 32909,     32897, 32821, 32917, 32896, 32899, 32863, 32890, 32868,
        32866, 32886, 32887, 32930,     32931, 32885, 32889, 32932, 32933, 32939, 32940, 32950,
        32962, 32972, 32973, 57648,     32805, 32831, 32911, 185,   32923, 190,   191,   IDC_VIEWBAR_FILTER,
        32793, 32807, 32894, 57666,     57667,
        // Settings, calibration bar, replay, projects and bars.
        32937, 32815, 32816, 32825, 32830, 32829, 32827, 32822, 32823, 32824, 32828, 32953, 32954, 32778,
        32938, 196, 32958, 32956, 32955, 32782, 32957, 32787, 32961, 32960, 32948, 32970, 32969, 32967,
        32959, 32832, 32925, 32861,
    };
    return commands;
}

bool CCommandStates::HotKeyAllowed(UINT command, const SCommandConditions& c)
{
    const bool idle = NotReading(c);
    switch (command) {
    case 190:
        return c.bNextFrame != 0;
    case 191:
        return c.bPrevFrame != 0;
    case IDC_VIEWBAR_FILTER:
        return c.nSelGroup >= 0 && idle && c.nSelGroupType != 7;
    case 32771:
        return c.nState == SYS_STOPPED && c.bStartAllowed && c.bLogin && c.bOnline;
    case 32772:
        return c.nState == SYS_RUNNING || c.bReading;
    case 32773:
    case ID_MARKER:
        return c.nState != SYS_STOPPED || c.bReading || c.bReadPaused;
    case 32778:
    case 32863:
    case 32890:
        return c.nState != SYS_RUNNING && idle;
    case 32786:
    case 32811:
    case 32817:
    case 32876:
    case 32877:
    case 32897:
    case 32909:
    case 32916:
        return OfflineOrStoppedIdle(c);
    case 32821:
        return OfflineOrStoppedIdle(c) && c.nFilterViews < 5;
    case 32917:
        return OfflineOrStoppedIdle(c) && c.nFilterViews < 5 && c.bDataLoaded;
    case 32810:
        return idle && c.bOnline && c.bLogin;
    case 32948:
        return idle && c.bOnline && c.bLoginRestart;
    case 32866:
    case 32868:
    case 32886:
    case 32887:
    case 32938:
        return idle;
    case 32885:
        return c.bLocationOpen != 0;
    case 32889:
        return c.bVelocityOpen != 0;
    case 32892:
        return c.nWaveDevices != 0;
    case 32896:
        return c.bDataLoaded != 0;
    case 32899:
        return c.bSdoLoaded != 0;
    case 32902:
        return c.nSdoState == 1 && !c.bNoSdo && !c.bRecordSdo;
    case 32903:
        return c.nSdoState == 0 && c.nState == SYS_RUNNING;
    case 32904:
        return c.nSdoState == 1 && c.nState == SYS_RUNNING;
    case 32920:
        return c.bReady && !c.bDataLoaded;
    case 32923:
        return c.bPostHasWindows && c.bActiveIsPost2D;
    case 32937:
        return SystemTypeWithCalibrators(c);
    case 32939:
    case 32940:
    case 32950:
    case 32962:
    case 57648:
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
