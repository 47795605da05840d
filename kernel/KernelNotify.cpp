// The kernel's notifications to the main window: one message (m_nNotifyMsg) with the code in
// wParam and the argument in lParam, sent (the sender waits until the main window has handled it)
// or posted (queued). Before SetNotifyWnd every notification is dropped.
#include "Kernel.h"

#include "platform/LockWatch.h"

#include <memory>

namespace
{

// lParam of a signed argument (sign-extended) and of an unsigned one (zero-extended).
LPARAM Signed(long long v)
{
    return LPARAM(intptr_t(v));
}

LPARAM Unsigned(unsigned long long v)
{
    return LPARAM(uintptr_t(v));
}

} // namespace

void CKernel::SendNotify(WPARAM code, LPARAM arg)
{
    // The main window lives on the window thread: checked also while none is set, as the program
    // always has one.
    platform::CheckWaitForUi([code] { return QStringLiteral("the kernel's notification %1 to the main window").arg(code); });
    const HWND wnd = m_hNotifyWnd.load();
    if (!wnd)
        return;
    SendMessage(wnd, m_nNotifyMsg, code, arg);
}

void CKernel::PostNotify(WPARAM code, LPARAM arg)
{
    const HWND wnd = m_hNotifyWnd.load();
    if (!wnd)
        return;
    PostMessage(wnd, m_nNotifyMsg, code, arg);
}

void CKernel::SendListNotify(WPARAM code, UINT value, const std::vector<UINT>* list)
{
    if (!m_hNotifyWnd.load())
        return;
    // A temporary array: the value, the element count (list size + 2), then the list. The
    // receiver copies what it needs before it returns; the array is freed after the send.
    const size_t count = (list ? list->size() : 0) + 2;
    std::unique_ptr<UINT[]> array(new UINT[count]);
    array[0] = value;
    array[1] = UINT(count);
    for (size_t i = 2; i < count; ++i)
        array[i] = (*list)[i - 2];
    SendNotify(code, reinterpret_cast<LPARAM>(array.get()));
}

void CKernel::N_StopSystem(int reason)
{
    PostNotify(KN_STOP_SYSTEM, Signed(reason));
}

void CKernel::N_StartSystem(int enable, int arg)
{
    if (enable)
        SendNotify(KN_START_SYSTEM, Signed(arg));
}

void CKernel::N_RepeatSystem(int reason)
{
    PostNotify(KN_REPEAT_SYSTEM, Signed(reason));
}

void CKernel::N_ReadyNew(UINT block)
{
    SendNotify(KN_READY_NEW, Unsigned(block));
}

void CKernel::N_ReadyLoc()
{
    SendNotify(KN_READY_LOC, 0);
}

void CKernel::N_UpdateSDONum(UINT n)
{
    PostNotify(KN_UPDATE_SDO_NUM, Unsigned(n));
}

void CKernel::N_StopLoc(UINT arg)
{
    SendNotify(KN_STOP_LOC, Unsigned(arg));
}

void CKernel::N_SendTime(LONG t)
{
    SendNotify(KN_SEND_TIME, Signed(t));
}

void CKernel::N_UpdateViewBar()
{
    SendNotify(KN_UPDATE_VIEW_BAR, 0);
}

void CKernel::N_UpdateNamePar(UINT input)
{
    SendNotify(KN_UPDATE_NAME_PAR, Unsigned(input));
}

void CKernel::N_ReadyNewOSC()
{
    SendNotify(KN_READY_NEW_OSC, 0);
}

void CKernel::N_SendMarker(LONG t)
{
    SendNotify(KN_SEND_MARKER, Signed(t));
}

void CKernel::N_SendAlarmMarker(UINT value, std::vector<UINT>* list)
{
    SendListNotify(KN_SEND_ALARM_MARKER, value, list);
}

void CKernel::N_SendLDPicture(UINT value, std::vector<UINT>* list)
{
    SendListNotify(KN_SEND_LD_PICTURE, value, list);
}

void CKernel::N_SelectFont(UINT index)
{
    SendNotify(KN_SELECT_FONT, Unsigned(index));
}

void CKernel::N_NewTimer(UINT value, int module)
{
    SendNotify(module ? KN_MODULE_TIMER : KN_SYNC_TIMER, Unsigned(value));
}

void CKernel::N_SaveCfg(int arg)
{
    PostNotify(KN_SAVE_CFG, Signed(arg));
}

void CKernel::N_ExitApp()
{
    // WM_QUIT to the main window's queue ends the program's message loop.
    const HWND wnd = m_hNotifyWnd.load();
    if (wnd)
        PostMessage(wnd, WM_QUIT, 0, 0);
}
