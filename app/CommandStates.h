// The enabled and checked states of the main frame's commands, as one table over the conditions
// the frame reads at the moment of the query (system state, file reading, the kernel's flags, the
// location manager's flags, the frame's own members). The frame gathers the conditions once per
// update pass and applies the table to its actions; the table itself is plain and testable.
#pragma once

#include "ProgramIds.h"

#include "platform/Win.h"

#include <cstdint>
#include <vector>

// Everything the command states depend on.
struct SCommandConditions {
    // CMeasControl::CommandState: SYS_STOPPED, SYS_RUNNING, SYS_PAUSED, SYS_BUSY (the kernel's, and
    // busy from a start's or a stop's asking until it has returned).
    UINT nState = 0;
    // A measurement worker runs or waits for its turn (CMeasControl::MeasWorkerActive): the
    // commands that would start another, and those that open or read what the workers change
    // (stored files, settings files), wait until it has returned.
    int bMeasWorker = 0;
    int bReading = 0;      // a stored data file is being read
    int bReadPaused = 0;   // the reading is paused from the file-reading bar
    int bOnline = 0;       // the kernel works with devices (not off-line)
    int bLogin = 0;        // the devices can be logged in
    int bReady = 0;        // the kernel's ready flag
    int bStartAllowed = 0; // the kernel's start-allowed flag
    int bDataLoaded = 0;   // a measured-data file is loaded
    int bSdoLoaded = 0;    // an oscillogram file is loaded
    int bLocationOpen = 0; // location manager: a location is open
    int bVelocityOpen = 0; // a velocity measurement is open
    int bCalibrOpen = 0;   // a channel calibration is open
    int bPaused = 0;       // CMainFrame::m_bPaused
    int bRadioTuning = 0;  // CMainFrame::m_bRadioTuning
    int bSound = 0;        // CMainFrame::m_bSound
    int nWaveDevices = 0;  // CMainFrame::m_nWaveDevices
    int bHaveDataHeader = 0;
    int nFilterViews = 0;
    int nSelGroup = -1;    // the selected location group, -1 none
    int nSelGroupType = 0; // its location type
    int bShowMarkers = 1;
    int bZoomMode = 0;
    int bShiftMode = 0;
    int bRegionMode = 0;
    UINT nSdoState = 0;              // CKernel::GetSdoState
    int bNoSdo = 0;                  // the measurement record's do-not-write-oscillograms flag
    int bSdoFileError = 0;           // the kernel's oscillogram-file error flag
    int bOscRecEnable = 0;           // CKernel::H_IsOSCRecEnable (1)
    int bOscEnable = 0;              // CKernel::H_IsOSCRecEnable (0)
    int bNoOscPause = 0;             // CKernel::H_IsNoOSCPause
    int bRecordSdo = 0;              // the kernel's oscillogram-recording flag
    uint32_t nSdoCount = 0;          // the data manager's current oscillogram count
    uint32_t nSdoLimit = 0xFFFFFFFF; // and its oscillogram limit (0xFFFFFFFF: none)
    int bAutoThreshold = 0;          // CKernel::H_IsAutoThreshold
    int bAmpCriterionShown = 0;
    int bLocalDynWnd = 0;
    int bShDiagramWnd = 0;
    int bStatWnd = 0;
    int bGbtShown = 0;
    int bJbtShown = 0;
    int bSyncViewVisible = 0;
    int bPostHasWindows = 0; // the correlation and histogram manager has windows
    int bActiveIsPost2D = 0; // the active child is one of its 2-D windows
    int bNextFrame = 0;      // a next frame of the loaded oscillogram file exists
    int bPrevFrame = 0;      // a previous frame exists
    // The frame's settings, calibration, replay, project and bar states.
    uint32_t nSystemType = 0;   // CKernel::GetSystemType
    int bLoginRestart = 0;      // CKernel::IsEnableLogin (1)
    int nCalibrRun = 0;         // the calibration bar's run state (CCalibrModule): 0 stopped, 1 running, 3 paused
    int nCalibrStage = 0;       // its stage
    int bCalibrTest = 0;        // its test flag
    int bCalibrOption = 0;      // its option
    int nCalibrEnable3 = 0;     // CMainFrame::m_nCalibrEnable3
    int nCalibrEnableTest = 0;  // CMainFrame::m_nCalibrEnableTest
    int nCalibrEnableNoise = 0; // CMainFrame::m_nCalibrEnableNoise
    int bCalibrBarVisible = 0;
    int bWindowsCleared = 0;    // the location windows were cleared
    int bProjectOpen = 0;
    int bProjectWndVisible = 0;
    int bRadioSystem = 0;       // CKernel::IsRadioModuleSystem
    int bRadioStatusShown = 0;  // CKernel::H_GetShowRadioStatus
    int bReadBarVisible = 0;
    int bSyncScroll = 0;        // the kernel's synchronous scrolling
    int bPageBar = 0;
    int bViewBar = 0;
};

// One command's state: -1 where the table leaves that part unchanged.
struct SCommandState {
    int nEnabled = -1;
    int nChecked = -1;
};

class CCommandStates
{
public:
    // Command numbers of the table that are not frame menu commands elsewhere.
    static constexpr UINT ID_MARKER = cmd::ID_MARKER;
    static constexpr UINT IDC_VIEWBAR_FILTER = cmd::IDC_VIEWBAR_FILTER;

    // The state of a command by the table; both parts -1 for a command the table does not hold.
    static SCommandState Query(UINT command, const SCommandConditions& c);
    // Whether a hot key may start a command now: the only guard of a command started by a hot key.
    static bool HotKeyAllowed(UINT command, const SCommandConditions& c);
    // Whether the table holds a command.
    static bool Has(UINT command);
    // The commands of the table.
    static const std::vector<UINT>& Commands();

    // Not (online and not stopped), not reading and the reading not paused, and no measurement
    // worker running.
    static bool FilesFree(const SCommandConditions& c);
    // The oscillograph runs but recording is no longer allowed: the state pass of the oscillograph
    // start command stops it first.
    static bool OscStopNeeded(const SCommandConditions& c);
};
