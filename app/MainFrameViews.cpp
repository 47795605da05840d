// What the frame gives the data windows: the shared pens, brushes and fonts it holds, the mouse
// tools and the polygon, its title and its notifications, and the font choice the kernel asks for.
#include "MainFrame.h"

#include "NotifyDispatcher.h"

#include "kernel/Kernel.h"
#include "location/ClusterLegend.h"
#include "kernel/hardware/ZelkorHard.h"
#include "views/LengthUnits.h"
#include "views/ViewMessages.h"
#include "windows/TimeWnd.h"

#include <QLabel>

bool CMainFrame::CreateViewParts()
{
    SetViewFrame(this);
    // Lengths are shown in the unit of the hardware settings.
    CKernel* kernel = &m_Kernel;
    CLengthUnits::s_fnUnitSource = [kernel] {
        CZelkorHard* hard = kernel->GetHardPtr();
        return hard ? int(hard->m_General.nLengthUnit) : 0;
    };
    if (!m_GDIContainer.Create(this, m_Kernel))
        return false;
    // The totals of the cumulative windows go to the view bar.
    CTimeWnd::s_fnShowHitTotal = [this](int64_t n) { ShowHitTotal(n); };
    CTimeWnd::s_fnShowCountTotal = [this](double x) { ShowCountTotal(x); };
    // The per-channel objects exist before the first measurement.
    PostMessage(m_GDIContainer.GetSafeHwnd(), WM_GDI_DATA, QUERYSTART, 0);
    return true;
}

void CMainFrame::RestoreTitle()
{
    setWindowTitle(m_strTitle);
}

void CMainFrame::PostNotify(WPARAM code, LPARAM arg)
{
    PostMessage(GetSafeHwnd(), WM_KERNEL_NOTIFY, code, arg);
}

void CMainFrame::SetStatusText(int pane, const QString& text)
{
    // Panes 1 to 3 carry the cursor read-out of the plot area under the mouse.
    if (pane >= 1 && pane <= 3 && m_pStatusPanes[pane]) {
        m_pStatusPanes[pane]->setText(text);
        m_pStatusPanes[pane]->repaint();
    }
}

const TAGClusterParams& CMainFrame::ClusterSettings()
{
    return ProgramClusterLegend();
}

void CMainFrame::SelectUserFont(int index)
{
    m_GDIContainer.ChooseUserFont(index);
}
