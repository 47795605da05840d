/*
 * Turns frame messages and kernel notification codes into calls on the sink and on the location,
 * velocity and calibration modules. HandleMessage sorts by message, and OnKernelNotify then sorts
 * by code, with the longer sequences in functions of their own. The module pointers are used
 * without a null check because an unplugged module is replaced by the sink. What runs depends on
 * which modules report themselves open, and the order within a sequence matters where one step
 * prepares the next.
 */
#include "NotifyDispatcher.h"
#include "ProgramIds.h"

#include "common/MsgMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"

#include <ctime>
#include <functional>

namespace
{

// Largest kernel array a marker or picture notice may carry (elements); more is not trusted.
constexpr uint32_t MAX_NOTICE_ARRAY = 1u << 20;

} // namespace

CNotifyDispatcher::CNotifyDispatcher(CKernel& kernel, CNotifySink& sink) : m_Kernel(kernel), m_Sink(sink) {}

LRESULT CNotifyDispatcher::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KERNEL_NOTIFY:
        return OnKernelNotify(wParam, lParam);
    case WM_FILTERVIEW_CLOSED:
        return m_Sink.OnFilterViewClosed(wParam, lParam);
    case WM_TIMER:
        if (wParam == FRAME_TIMER_ID)
            OnTimer();
        return 0;
    case WM_FRAME_CALL:
        // The function object is called through the sender's pointer, so it must stay alive until
        // this message has been handled. A null pointer is skipped but still answered with 1.
        if (const auto* call = reinterpret_cast<const std::function<void()>*>(lParam))
            (*call)();
        return 1;
    default:
        return 0;
    }
}

bool CNotifyDispatcher::StopReasonOfStop(LPARAM kernelReason, uint32_t* reason, UINT* messageId)
{
    // Reasons count from 0 here, and 5 has no entry. On an unlisted reason the outputs are left
    // untouched, so the caller must test the result before using them.
    switch (kernelReason) {
    case 0:
        *reason = STOP_BY_TIME;
        *messageId = ids::IDS_STOP_TIME_LIMIT;
        return true;
    case 1:
        *reason = STOP_BY_HITS;
        *messageId = ids::IDS_STOP_HITS_LIMIT;
        return true;
    case 2:
        *reason = STOP_BY_COUNTS;
        *messageId = ids::IDS_STOP_COUNTS_LIMIT;
        return true;
    case 3:
        *reason = STOP_BY_FILE_SIZE;
        *messageId = ids::IDS_STOP_SIZE_LIMIT;
        return true;
    case 4:
        *reason = STOP_BY_SDO_COUNT;
        *messageId = ids::IDS_STOP_OSC_LIMIT;
        return true;
    // A lost link is stored as the stop reason, but the zero id makes OnKernelNotify show no
    // message for it.
    case 6:
        *reason = STOP_BY_LINK_LOST;
        *messageId = 0;
        return true;
    default:
        return false;
    }
}

bool CNotifyDispatcher::StopReasonOfRepeat(LPARAM kernelReason, uint32_t* reason)
{
    // The first five reasons are numbered one higher than in StopReasonOfStop: the time limit is 1
    // here and 0 there, the oscillogram limit 5 here and 4 there. Only 6 means the same in both,
    // so the two tables cannot be merged.
    switch (kernelReason) {
    case 1:
        *reason = STOP_BY_TIME;
        return true;
    case 2:
        *reason = STOP_BY_HITS;
        return true;
    case 3:
        *reason = STOP_BY_COUNTS;
        return true;
    case 4:
        *reason = STOP_BY_FILE_SIZE;
        return true;
    case 5:
        *reason = STOP_BY_SDO_COUNT;
        return true;
    case 6:
        *reason = STOP_BY_LINK_LOST;
        return true;
    default:
        return false;
    }
}

bool CNotifyDispatcher::CopyKernelArray(LPARAM arg, std::vector<uint32_t>* out)
{
    // Cleared first, so a refused array leaves an empty vector and not the data of an earlier
    // call.
    out->clear();
    const auto* data = reinterpret_cast<const uint32_t*>(arg);
    if (!data)
        return false;
    // The count in the second element covers the whole array, including the value and the count
    // itself. An array of a value, the count 5 and three list elements is copied as 5 elements; a
    // count below 2 would contradict this layout.
    const uint32_t count = data[1];
    if (count < 2 || count > MAX_NOTICE_ARRAY)
        return false;
    out->assign(data, data + count);
    return true;
}

LRESULT CNotifyDispatcher::OnKernelNotify(WPARAM code, LPARAM arg)
{
    switch (code) {
    case KN_STOP_SYSTEM: {
        // The system is stopped and the reason stored before the operator is told. An unlisted
        // reason still stops the system, but stores and shows nothing.
        m_Sink.StopSystem();
        uint32_t reason = 0;
        UINT message = 0;
        if (StopReasonOfStop(arg, &reason, &message)) {
            m_Sink.SetStopReason(reason);
            if (message)
                CMsgMan::InfoMsg(message);
        }
        break;
    }
    case KN_START_SYSTEM:
        m_Sink.StartSystem(int(arg));
        break;
    case KN_REPEAT_SYSTEM: {
        // The reason is stored before the worker starts the new measurement. The worker starts
        // even when the reason is not a stored one, and gets the raw argument as its automatic
        // flag.
        uint32_t reason = 0;
        if (StopReasonOfRepeat(arg, &reason))
            m_Sink.SetStopReason(reason);
        m_Sink.StartNewMeasWorker(int(arg));
        break;
    }
    case KN_READY_NEW:
        OnReadyNew(UINT(arg), 0, true);
        break;
    case KN_READY_LOC:
        OnReadyLoc();
        break;
    case KN_AXIS_CHANGED:
        m_Sink.ApplyCommonAxis(arg);
        break;
    case KN_UPDATE_SDO_NUM:
        m_Sink.ShowOscCount();
        break;
    case KN_STOP_LOC:
        OnStopLoc(UINT(arg));
        break;
    case KN_VIEW_REFRESH:
        // The location module receives this command for the velocity windows as well, so it is
        // called even if only the velocity measurement is open.
        if (m_pLoc->IsLocationOpen() || m_pVel->IsVelocityOpen())
            m_pLoc->LocalUpdateWindows(arg);
        if (m_Sink.HasEntropyWnd())
            m_Sink.EntropyClearAccumulation(arg);
        m_Sink.PostManClearAccumulation(arg);
        break;
    case KN_MODE_CHANGED:
        m_Sink.UpdateTimeUnits();
        break;
    case KN_SEND_TIME:
        // A zero time is ignored and leaves the shown clock as it is.
        if (arg != 0) {
            m_Sink.SetCurTime(uint32_t(arg));
            m_Sink.ShowClock();
        }
        break;
    case KN_UPDATE_VIEW_BAR:
        m_Sink.RefreshViewBar();
        m_Sink.DrawChannelColors(-1);
        break;
    case KN_CHANNEL_COUNT:
        OnChannelCount();
        break;
    case KN_UPDATE_NAME_PAR:
        m_Sink.UpdateParamTitle(int(arg));
        break;
    case KN_READY_NEW_OSC:
        if (m_pVel->IsVelocityOpen())
            m_pVel->LocalProcessVelocityData(1);
        break;
    case KN_SEND_MARKER:
        m_Sink.OnTimeMarker(int(arg));
        break;
    case KN_SEND_ALARM_MARKER:
    case KN_SEND_LD_PICTURE: {
        // The kernel frees its array when the send returns: take a copy now.
        std::vector<uint32_t> data;
        if (CopyKernelArray(arg, &data)) {
            if (code == KN_SEND_ALARM_MARKER)
                m_Sink.OnAlarmMarker(data);
            else
                m_Sink.OnAlarmPicture(data);
        }
        break;
    }
    case KN_SELECT_FONT:
        m_Sink.SelectUserFont(int(arg));
        break;
    // Both timer codes share one handler; the code is passed along so that the sink can tell them
    // apart.
    case KN_MODULE_TIMER:
    case KN_SYNC_TIMER:
        m_Sink.SetBoardStatus(int(arg), int(code));
        break;
    case KN_SAVE_CFG:
        if (m_Kernel.m_bFileLoaded)
            m_Sink.SaveCfgToDataFile(arg);
        break;
    case KN_PUMP_MESSAGES:
        m_Sink.PumpPendingMessages();
        break;
    default:
        break;
    }
    return 1;
}

void CNotifyDispatcher::OnReadyNew(UINT block, int final, bool velocity)
{
    m_Sink.PostManNewData(m_Sink.LocationMask(), final);
    if (m_Sink.HasEntropyWnd())
        m_Sink.EntropyNewData(final);
    const int group = m_Sink.SelectedGroup();
    const bool location = m_pLoc->IsLocationOpen();
    const bool calibration = m_pClb->IsCalibrationOpen();
    if (location)
        m_pLoc->LocalProcessNewData(group, block, final);
    // The flag is reversed for calibration: the last block passes 0, an ordinary one 1.
    if (calibration)
        m_pClb->LocalProcessCalibrData(group, final ? 0 : 1);
    // The synchronised view is updated from here only when neither location nor calibration is
    // open, or when no group is selected (-1).
    if ((!location && !calibration) || group < 0)
        m_Sink.SyncViewAddRecords();
    // OnStopLoc passes false here because it runs this step itself after the filter files are
    // saved; otherwise the last block would be processed twice.
    if (velocity && m_pVel->IsVelocityOpen())
        m_pVel->LocalProcessVelocityData(0);
}

void CNotifyDispatcher::OnReadyLoc()
{
    if (m_pLoc->IsLocationOpen()) {
        m_pLoc->LocalRestartGroups();
        m_Sink.SaveState();
        m_pLoc->LocalSetGroupsDataHeader();
    }
    if (m_pVel->IsVelocityOpen())
        m_pVel->LocalRestartVelocity();
    if (m_pClb->IsCalibrationOpen())
        m_pClb->LocalSetCalibrDataHeader();
    m_Sink.PostManQueryStart(m_Sink.MeasStartTime());
    if (m_Sink.HasEntropyWnd())
        m_Sink.EntropyQueryStart();
    m_Sink.SetWindowsCleared(false);
}

void CNotifyDispatcher::OnStopLoc(UINT block)
{
    // The last block: the block steps as for code 4, the location-filtered files, and the
    // velocity measurement's step once, last.
    OnReadyNew(block, 1, false);
    // While reading is paused no filter files are saved, but the velocity step below still runs.
    if (!m_Sink.IsReadPaused()) {
        if (m_pLoc->IsLocationOpen()) {
            m_Sink.SaveState();
            m_pLoc->LocalSaveLocFilterFiles();
        }
        if (m_pClb->IsCalibrationOpen())
            m_pClb->LocalSaveCalibrFilterFile();
    }
    if (m_pVel->IsVelocityOpen())
        m_pVel->LocalProcessVelocityData(0);
}

void CNotifyDispatcher::OnChannelCount()
{
    // The new count is stored and the views rebuilt with it before any open module windows are
    // closed; the bar, channel colours and title are redrawn last.
    const uint32_t count = m_Kernel.H_GetMaxChannel();
    m_Sink.SetMaxChannel(count);
    m_Sink.ViewWndRebuild(count);
    // One call closes the windows of all three modules, so a single open one is enough.
    if (m_pLoc->IsLocationOpen() || m_pVel->IsVelocityOpen() || m_pClb->IsCalibrationOpen())
        m_Sink.LocalCloseAll(count);
    m_Sink.SyncViewQueryStart();
    m_Sink.RefreshViewBar();
    m_Sink.DrawChannelColors(-1);
    m_Sink.RebuildTitle();
}

void CNotifyDispatcher::OnTimer()
{
    if (!m_Kernel.m_bReady)
        return;
    const UINT state = m_Kernel.GetSystemState();
    // A busy kernel skips the whole tick, including the channel status.
    if (state == SYS_BUSY)
        return;
    // In a stopped system the clock keeps its last time and no calibration step is started; only
    // the channel status is redrawn.
    if (state != SYS_STOPPED) {
        m_Sink.SetCurTime(uint32_t(time(nullptr)));
        m_Sink.ShowClock();
        if (m_pClb->IsCalibrationOpen())
            m_pClb->StartCalibrStep();
    }
    m_Sink.DrawChannelStatus();
}
