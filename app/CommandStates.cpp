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
    };
    return commands;
}

bool CCommandStates::Has(UINT command)
{
    const std::vector<UINT>& c = Commands();
    return std::find(c.begin(), c.end(), command) != c.end();
}
