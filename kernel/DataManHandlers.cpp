// The data manager's handler lists: registration of the program's data windows and the delivery of
// the data messages to them.
//
// Windows register and unregister on the user-interface thread; any thread delivers (the block
// notices come from the acquisition thread). A list is a fixed array whose count only grows, and
// an entry is fully written before the count is published, so a delivery never sees an entry move
// or a half-written one. A free entry's window is cleared atomically; a delivery that read the
// window just before is still safe, since a destroyed window is skipped by IsWindow and a message
// to a dead handle does nothing.
#include "DataMan.h"

#include <atomic>

namespace
{

// The window of an entry, read or written atomically (the delivery may run on another thread).
HWND LoadWnd(const TAGHandler& e)
{
    return std::atomic_ref<HWND>(const_cast<HWND&>(e.hWnd)).load(std::memory_order_acquire);
}

void StoreWnd(TAGHandler& e, HWND wnd)
{
    std::atomic_ref<HWND>(e.hWnd).store(wnd, std::memory_order_release);
}

// The message number of an entry (rewritten when a freed entry is reused).
UINT LoadMsg(const TAGHandler& e)
{
    return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(e.nMsg)).load(std::memory_order_relaxed);
}

} // namespace

const SHandlerList* CDataMan::GetHandlerList(UINT list) const
{
    return list >= 1 && list <= HANDLER_LISTS ? &m_Handlers[list - 1] : nullptr;
}

UINT CDataMan::RegisterHandler(UINT list, HWND wnd, UINT msg)
{
    if (list < 1 || list > HANDLER_LISTS)
        return 0;
    SHandlerList& l = m_Handlers[list - 1];
    const uint32_t count = l.nCount.load(std::memory_order_relaxed);
    // A free entry before the last one is reused; the last entry is never reused.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        TAGHandler& e = l.Entries[i];
        if (LoadWnd(e) == nullptr) {
            std::atomic_ref<uint32_t>(e.nMsg).store(msg, std::memory_order_relaxed);
            e.bLive = 1;
            e.nReserved = 0;
            StoreWnd(e, wnd);
            return i + list * HANDLER_LIST_SIZE;
        }
    }
    // The handle keeps the index in 8 bits: a full list refuses instead of aliasing another list.
    if (count >= HANDLER_LIST_SIZE)
        return 0;
    TAGHandler& e = l.Entries[count];
    e.hWnd = wnd;
    e.nMsg = msg;
    e.bLive = 1;
    e.nReserved = 0;
    l.nCount.store(count + 1, std::memory_order_release);
    return count + list * HANDLER_LIST_SIZE;
}

void CDataMan::UnRegisterHandler(UINT handle)
{
    const UINT list = handle >> 8;
    const UINT index = handle & 0xFF;
    if (list < 1 || list > HANDLER_LISTS)
        return;
    SHandlerList& l = m_Handlers[list - 1];
    if (index >= l.nCount.load(std::memory_order_acquire))
        return;
    StoreWnd(l.Entries[index], nullptr); // message and flag stay
}

void CDataMan::NotifyHandlers(UINT list, WPARAM wParam, LPARAM lParam)
{
    const SHandlerList* l = GetHandlerList(list);
    if (!l)
        return;
    // The windows live on the window thread: checked also while none is registered.
    platform::CheckWaitForUi([list] { return QStringLiteral("the notice to the windows of handler list %1").arg(list); });
    // The count is read once: an entry appended meanwhile is served by the next delivery.
    const uint32_t count = l->nCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count; ++i) {
        const TAGHandler& e = l->Entries[i];
        const HWND wnd = LoadWnd(e);
        if (wnd && IsWindow(wnd))
            SendMessage(wnd, LoadMsg(e), wParam, lParam);
    }
}

void CDataMan::NotifyHandlersChecked(UINT list, WPARAM wParam, LPARAM lParam)
{
    NotifyHandlers(list, wParam, lParam);
}

void CDataMan::NotifyQueryStart()
{
    // The shared pens and brushes first, so that the windows prepare with them; list 5 before
    // list 4; list 8 is never told.
    static constexpr UINT kOrder[] = {7, 1, 2, 3, 5, 4, 6};
    for (UINT list : kOrder)
        NotifyHandlersChecked(list, QUERYSTART, 0);
}

void CDataMan::RestartOSC(LPARAM argument)
{
    NotifyHandlers(HANDLER_LIST_OSC, QUERYSTART, argument);
}

void CDataMan::UpdateShowChannel()
{
    // The road reads which channels are shown from its table.
    MarkRoadChannelsStale();
    NotifyHandlers(HANDLER_LIST_VIEW, VIEW_SHOW_CHANGED, 0);
    NotifyHandlers(HANDLER_LIST_OSC, VIEW_SHOW_CHANGED, 0);
}

void CDataMan::UpdateShowThresh(UINT arg)
{
    NotifyHandlers(HANDLER_LIST_BARS, VIEW_SHOW_CHANGED, LPARAM(arg));
}

void CDataMan::UpdateColorChannel()
{
    NotifyHandlers(HANDLER_LIST_GDI, VIEW_CHANNEL_COLORS, 0);
    NotifyHandlers(HANDLER_LIST_VIEW, VIEW_CHANNEL_COLORS, 0);
    NotifyHandlers(HANDLER_LIST_OSC, VIEW_CHANNEL_COLORS, 0);
}

void CDataMan::SetColorToAll()
{
    NotifyHandlers(HANDLER_LIST_VIEW, VIEW_COLOR_ALL, 0);
    NotifyHandlersChecked(HANDLER_LIST_OSC, VIEW_COLOR_ALL, 0);
}

void CDataMan::SetBackColorToAll()
{
    NotifyHandlers(HANDLER_LIST_VIEW, VIEW_BACKCOLOR_ALL, 0);
    NotifyHandlersChecked(HANDLER_LIST_OSC, VIEW_BACKCOLOR_ALL, 0);
}
