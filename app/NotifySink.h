// What the main frame does when the kernel (or one of the program's own windows) notifies it, and
// the frame state the dispatcher decides by. The main frame implements it; the dispatcher
// (CNotifyDispatcher) decides which of these run for each notification and in which order. An
// operation on a window or manager that does not exist does nothing. What the notifications ask of
// the location, the velocity measurement and the channel calibration (shell/ModuleNotify.h) goes
// to their modules once plugged in; the frame's own answers to it are the dispatcher's default.
#pragma once

#include "platform/Win.h"
#include "shell/ModuleNotify.h"

#include <cstdint>
#include <vector>

class CNotifySink : public ILocationNotify, public IVelocityNotify, public ICalibrNotify
{
public:
    virtual ~CNotifySink() = default;

    // ---- state read by the dispatcher ----
    // The location group selected in the view bar, -1 for none.
    virtual int SelectedGroup() const = 0;
    // The reading of a data file is paused from the file-reading bar.
    virtual bool IsReadPaused() const = 0;
    // The statistical-criterion window exists.
    virtual bool HasEntropyWnd() const = 0;
    // The location mask and the start time of the frame's measurement record.
    virtual uint32_t LocationMask() const = 0;
    virtual uint32_t MeasStartTime() const = 0;

    // ---- measurement control ----
    virtual void StopSystem() = 0;
    virtual void StartSystem(int startOsc) = 0;
    // Starts the new-measurement worker (autoFlag non-zero: automatic restart).
    virtual void StartNewMeasWorker(int autoFlag) = 0;
    // Stores the stop reason in the measurement record.
    virtual void SetStopReason(uint32_t reason) = 0;

    // ---- a finished data block (final: the last block of a measurement or file) ----
    virtual void PostManNewData(uint32_t locationMask, int final) = 0;
    virtual void EntropyNewData(int final) = 0;
    virtual void SyncViewAddRecords() = 0;

    // ---- a prepared measurement ----
    // Saves the desktop into the kernel's configuration blocks.
    virtual void SaveState() = 0;
    virtual void PostManQueryStart(uint32_t startTime) = 0;
    virtual void EntropyQueryStart() = 0;
    virtual void SetWindowsCleared(bool cleared) = 0;

    // ---- display ----
    // The common axis settings were published (selector: 1 from synchronised scrolling, 0 from
    // the axis dialog).
    virtual void ApplyCommonAxis(LPARAM selector) = 0;
    virtual void ShowOscCount() = 0;
    // A display command to the correlation, histogram and statistics windows.
    virtual void EntropyClearAccumulation(LPARAM command) = 0;
    virtual void PostManClearAccumulation(LPARAM command) = 0;
    virtual void UpdateTimeUnits() = 0;
    virtual void SetCurTime(uint32_t seconds) = 0;
    virtual void ShowClock() = 0;
    virtual void RefreshViewBar() = 0;
    virtual void DrawChannelColors(int channel) = 0;
    virtual void DrawChannelStatus() = 0;
    virtual void UpdateParamTitle(int input) = 0;
    virtual void SelectUserFont(int index) = 0;
    virtual void SetBoardStatus(int board, int code) = 0;

    // ---- the channel count changed ----
    virtual void SetMaxChannel(uint32_t count) = 0;
    virtual void ViewWndRebuild(uint32_t count) = 0;
    virtual void LocalCloseAll(uint32_t count) = 0;
    virtual void SyncViewQueryStart() = 0;
    // Rebuilds the title as " %s " around the system title and shows it.
    virtual void RebuildTitle() = 0;

    // ---- markers and alarms ----
    virtual void OnTimeMarker(int marker) = 0;
    // The kernel's array: value, element count, list elements (a copy).
    virtual void OnAlarmMarker(const std::vector<uint32_t>& data) = 0;
    virtual void OnAlarmPicture(const std::vector<uint32_t>& data) = 0;

    // ---- other ----
    // Saves the present configuration into the open data file.
    virtual void SaveCfgToDataFile(LPARAM arg) = 0;
    virtual void PumpPendingMessages() = 0;
    virtual LRESULT OnFilterViewClosed(WPARAM id, LPARAM closed) = 0;
};
