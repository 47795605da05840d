/*
 * Forwards calibration calls to the window m_Wnd. SetTitle and SetProgress go through Call, which
 * moves them to the GUI thread when needed. The other methods run straight on the thread that
 * calls them.
 */
#include "CalibrSurface.h"
#include "CalibrWnd.h"

#include "platform/GuiThread.h"

void CCalibrWndSurface::Call(const std::function<void()>& fn)
{
    // Without a live window no thread could receive the message, so fn then runs on the calling
    // thread.
    if (platform::detail::IsGuiThread() || !IsWindow(m_Wnd.GetSafeHwnd())) {
        fn();
        return;
    }
    // SendMessage returns only after the window has handled the message, so the pointer to the
    // caller's fn stays valid throughout.
    SendMessage(m_Wnd.GetSafeHwnd(), CCalibrWnd::WM_CALIBR_CALL, reinterpret_cast<WPARAM>(&fn), 0);
}

CCalibrStore& CCalibrWndSurface::Store()
{
    return m_Wnd.Store();
}

BOOL CCalibrWndSurface::PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                                        const std::vector<uint32_t>& participants)
{
    return m_Wnd.PrepareStorages(n, map, params, participants);
}

BOOL CCalibrWndSurface::ResetForRun()
{
    return m_Wnd.ResetForRun();
}

void CCalibrWndSurface::SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag)
{
    m_Wnd.SetCalibrState(subState, modeWord, view, flag);
}

BOOL CCalibrWndSurface::AddPack(TAG_EV_DATA_OUT* hits, uint32_t count)
{
    return m_Wnd.AddPack(hits, count);
}

void CCalibrWndSurface::Refresh(BOOL rebuild)
{
    m_Wnd.Refresh(rebuild);
}

void CCalibrWndSurface::DisableEditButtons()
{
    m_Wnd.DisableEditButtons();
}

void CCalibrWndSurface::SetTitle(const QString& title)
{
    Call([&] { m_Wnd.SetTitle(title); });
}

void CCalibrWndSurface::SetProgress(int percent)
{
    Call([&] { m_Wnd.SetProgress(percent); });
}

QString CCalibrWndSurface::Title() const
{
    return m_Wnd.GetTitle();
}
