// What the frame gives the data windows: the shared pens, brushes and fonts it holds, the mouse
// tools and the polygon, its title and its notifications, and the font choice the kernel asks for.
#include "MainFrame.h"

#include "NotifyDispatcher.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "location/module/LocationModule.h"
#include "kernel/hardware/ZelkorHard.h"
#include "views/LengthUnits.h"
#include "views/ViewMessages.h"
#include "windows/DataWndFactory.h"
#include "windows/SDOWnd.h"
#include "windows/FrequencyWnd.h"
#include "windows/TimeWnd.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"
#include "windows/WndStrings.h"

#include <QMdiSubWindow>

#include <QLabel>

namespace
{

// The oscillogram windows (types 101 to 149) and the spectrum windows (151 to 199) join the window
// factory: constructed, created as MDI children and initialised with their number.
template <class W>
CMyWnd* MakeOscWindow(int number, int classIndex, int type, const QString& title, QMdiArea* area, const QRect* rect)
{
    auto* w = new W;
    if (!w->Create(title, area, classIndex, type, nullptr)) {
        // A failed creation has removed the window's frame; the object is ours to delete.
        delete w;
        return nullptr;
    }
    if (rect)
        w->Frame()->setGeometry(*rect);
    w->InitWnd(number);
    return w;
}

void RegisterOscWindows()
{
    CDataWndFactory::RegisterMaker(
        101, 149, WM_OSC_DATA,
        [](int type, const QString& title, QMdiArea* area, const QRect* rect) {
            return MakeOscWindow<CSDOWnd>(type - 100, 4, type, title, area, rect);
        },
        [](int type) {
            return QStringLiteral("%1. %2").arg(type - 100).arg(zk::LoadString(viewstr::IDS_OSC_ADC_TITLE));
        });
    CDataWndFactory::RegisterMaker(
        151, 199, WM_OSC_DATA,
        [](int type, const QString& title, QMdiArea* area, const QRect* rect) {
            return MakeOscWindow<CSpectrWnd>(type - 150, 1, type, title, area, rect);
        },
        [](int type) {
            return QStringLiteral("%1. %2 / %3")
                .arg(type - 150)
                .arg(zk::LoadString(oscs::IDS_SPECTRUM_TITLE), zk::LoadString(wnds::IDS_PAR_FREQUENCY));
        });
}

} // namespace

void CMainFrame::InstallLengthUnitSource()
{
    // Lengths are shown in the unit of the hardware settings. Installed before any window or view
    // that shows a length is made; taken away again with the frame, whose kernel it reads.
    CKernel* kernel = &m_Kernel;
    CLengthUnits::s_fnUnitSource = [kernel] {
        CZelkorHard* hard = kernel->GetHardPtr();
        return hard ? int(hard->m_General.nLengthUnit) : 0;
    };
}

bool CMainFrame::CreateViewParts()
{
    SetViewFrame(this);
    RegisterOscWindows();
    if (!m_GDIContainer.Create(this, m_Kernel))
        return false;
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
    return CLocationModule::ClusterLegend();
}

void CMainFrame::SelectUserFont(int index)
{
    m_GDIContainer.ChooseUserFont(index);
}
