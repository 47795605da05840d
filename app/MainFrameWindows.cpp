// The data windows of the desktop: the window factory, the window list and its pages, and the
// desktop's persistence in the configuration blocks (frame placement, pages, the windows' page
// states, the correlation and histogram windows, the additional line, the measurement record).
// Also the notifications that act on every data window (time units, common axes, parametric
// input names).
#include "MainFrame.h"

#include "FramePlacement.h"
#include "MeasBlock.h"
#include "platform/Dialogs.h"
#include "views3d/Post3DHooks.h"

#include "common/ModuleStrings.h"
#include "desk/SyncView.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/HardBlocks.h"
#include "location/module/LocationModule.h"
#include "shell/FrameModule.h"
#include "platform/MsgBox.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/KernelViewWords.h"
#include "views/MyWnd.h"
#include "views/PlacementRect.h"
#include "views/ScaleWnd.h"
#include "views3d/3DView.h"
#include "windows/DataWndFactory.h"
#include "windows/ParametWnd.h"
#include "windows/PostMan.h"
#include "windows/TimeWnd.h"
#include "windows/WndStrings.h"

#include <QMdiArea>
#include <QDialog>
#include <QMdiSubWindow>
#include <QAction>
#include <QPointer>
#include <QMenu>

#include <QDir>
#include <QLayout>

#include <algorithm>
#include <cstring>

namespace
{

constexpr UINT kPageStep = 0x10000;
constexpr UINT kMeasBlock = CMeasBlock::kBlockId;
constexpr UINT kImportLineBlock = 252;

// Types whose windows are never stored: the background picture and the 3-D mesh view.
bool IsUnstoredType(int type)
{
    return type == 0 || type == 33 || type == 34;
}

} // namespace

// ---- factory and window list ---------------------------------------------------------------------

CMyWnd* CMainFrame::CreateDataWindow(int type)
{
    CMyWnd* w = CDataWndFactory::Create(type, m_pMdiArea, &m_Kernel);
    if (!w)
        return nullptr;
    m_arrWindows.push_back(w);
    if (m_ImportLine.bShow)
        HandImportLine(w);
    return w;
}

CMyWnd* CMainFrame::FindWindowByType(int type)
{
    for (CMyWnd* w : m_arrWindows)
        if (w && w->m_nWndType == type)
            return w;
    return nullptr;
}

int CMainFrame::ShowWindowType(int type, int create)
{
    if (CMyWnd* w = FindWindowByType(type)) {
        if (create != 0)
            return 1;
        RemoveWindow(w);
        w->DestroyWindow();
        if (type == 20)
            m_Kernel.m_bMaxAmpWnd = 0;
        else if (type == 32)
            m_Kernel.m_bMaxCountWnd = 0;
        return 1;
    }
    if (create == 1)
        if (CMyWnd* w = CreateDataWindow(type))
            InitWindow(w, type);
    return 0;
}

void CMainFrame::RemoveWindow(CMyWnd* window)
{
    if (!window)
        return;
    if (m_pMdiArea && window->Frame() && m_pMdiArea->activeSubWindow() == window->Frame())
        m_pMdiArea->activateNextSubWindow();
    const auto it = std::find(m_arrWindows.begin(), m_arrWindows.end(), window);
    if (it == m_arrWindows.end())
        return;
    m_arrWindows.erase(it);
    const int type = window->m_nWndType;
    if (type == 0)
        return;
    for (uint32_t page = 0; page < m_Pages.Count(); ++page)
        m_Kernel.RemoveBlock(UINT(type) + page * kPageStep);
}

void CMainFrame::ToggleWindow(CMyWnd* window)
{
    if (!window || !window->Frame())
        return;
    window->Frame()->setVisible(!window->Frame()->isVisible());
}

void CMainFrame::DestroyDataWindows()
{
    const std::vector<CMyWnd*> windows = m_arrWindows;
    m_arrWindows.clear();
    for (CMyWnd* w : windows)
        if (w)
            w->DestroyWindow();
}

std::vector<int> CMainFrame::DesktopWindowTypes(bool settingsFile)
{
    return DesktopWindowTypes(m_Kernel.GetSystemType(), settingsFile);
}

std::vector<int> CMainFrame::DesktopWindowTypes(WORD system, bool settingsFile)
{
    std::vector<int> types;
    const int inputs = system >= 2 && system <= (settingsFile ? 3 : 5) ? 2 : 4;
    for (int i = 0; i < inputs; ++i)
        types.push_back(200 + i);
    for (int t : {4, 6, 8, 7, 30, 14, 26, 10, 11, 5, 9, 17, 29, 18, 28, 20, 32, 39, 41, 42, 43, 44, 45, 46, 50, 49, 48})
        types.push_back(t);
    for (int n = 1; n <= 49; ++n) {
        types.push_back(100 + n);
        types.push_back(150 + n);
    }
    return types;
}

bool CMainFrame::CreateDesktopWindows()
{
    for (int type : DesktopWindowTypes(false)) {
        if (!m_Kernel.QueryBlock(UINT(type)))
            continue;
        // A stored window of a kind this build does not make stays stored for a build that does.
        if (!CDataWndFactory::CanCreate(type))
            continue;
        if (!CreateDataWindow(type))
            return false;
    }
    return true;
}

// ---- the Window menu's list ---------------------------------------------------------------------------

void CMainFrame::InstallWindowList()
{
    QMenu* window = m_pMenu ? m_pMenu->Popup(m_pMenu->PopupOffset() + 6) : nullptr;
    if (window)
        connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(window); });
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    for (QAction* a : m_arrWindowList) {
        menu->removeAction(a);
        delete a;
    }
    m_arrWindowList.clear();
    if (!m_pMdiArea)
        return;
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (!sub->isHidden())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    m_arrWindowList.push_back(menu->addSeparator());
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    for (int i = 0; i < int(windows.size()); ++i) {
        QMdiSubWindow* sub = windows[i];
        QString title = sub->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine take their number as the key, as the menus of such programs do.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title)
                                   : QStringLiteral("%1 %2").arg(i + 1).arg(title);
        auto* a = new QAction(text, menu);
        a->setCheckable(true);
        a->setChecked(sub == active);
        connect(a, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
            if (!target || !m_pMdiArea)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_pMdiArea->setActiveSubWindow(target);
        });
        menu->addAction(a);
        m_arrWindowList.push_back(a);
    }
}

// ---- pages ---------------------------------------------------------------------------------------------

void CMainFrame::ShowPage(int page, int restore)
{
    if (!m_pMdiArea)
        return;
    QMdiSubWindow* activeFrame = m_pMdiArea->activeSubWindow();
    CMyWnd* active = nullptr;
    for (CMyWnd* w : m_arrWindows)
        if (w && w->Frame() == activeFrame)
            active = w;
    if (active && active->IsMaximized() && restore)
        active->RestoreNormal();
    if (!restore)
        for (CMyWnd* w : m_arrWindows)
            if (w)
                w->StoreCurPage();

    CMyWnd* maximised = nullptr;
    bool activated = false;
    for (auto it = m_arrWindows.rbegin(); it != m_arrWindows.rend(); ++it) {
        CMyWnd* w = *it;
        if (!w)
            continue;
        if (w->IsOnPage(page) == SW_SHOWMAXIMIZED) {
            if (!maximised)
                maximised = w;
            continue;
        }
        w->SetCurPage(page);
        if (!activated && w->IsOnPage(page) == SW_SHOWNORMAL && w != active && w->Frame()) {
            m_pMdiArea->setActiveSubWindow(w->Frame());
            activated = true;
        }
    }
    if (maximised)
        maximised->SetCurPage(page);
    else if (active && active->Frame() && active->IsOnPage(page) != SW_HIDE)
        m_pMdiArea->setActiveSubWindow(active->Frame());

    m_Pages.SetCurrent(uint32_t(std::max(page, 0)));
    PostManSetPage(page);
    // The location manager only learns the page: its windows are among the frame's and were shown
    // or hidden for the page above (placing them anew would show them on their group's page).
    if (m_pLocation)
        m_pLocation->SetCurrentPage(page, 0);

    // Windows that asked to come forward on this page, cascaded when they wish.
    int moved = 0;
    for (auto it = m_arrWindows.rbegin(); it != m_arrWindows.rend(); ++it) {
        CMyWnd* w = *it;
        if (!w || w == maximised || w->m_nActivatePage != page || !w->Frame())
            continue;
        if (w->m_bCascade) {
            const int at = 50 + 15 * moved++;
            w->Frame()->setGeometry(at, at, 600, 400);
        }
        w->Frame()->raise();
        w->m_nActivatePage = -1;
        w->m_bCascade = 1;
    }
    if (maximised && maximised->Frame()) {
        if (!maximised->m_bCascade)
            maximised->Frame()->raise();
        maximised->m_nActivatePage = -1;
        maximised->m_bCascade = 1;
    }
}

void CMainFrame::RefreshPage()
{
    // A window hidden on the current page: the page is shown again as it now stands, every window
    // first keeping its own state (place, axes, strips) for it, so that the others stay as the
    // operator left them.
    ShowPage(int(m_Pages.Current()), 0);
}

// ---- the additional line -------------------------------------------------------------------------

void CMainFrame::HandImportLine(CMyWnd* window)
{
    // Every time window but the parametric inputs' own (whose lines such a line follows) draws it.
    auto* view = qobject_cast<C2DView*>(window);
    if (!view || !view->m_bTimeAxis || !view->m_pGraph || (window->m_nWndType >= 200 && window->m_nWndType <= 203))
        return;
    view->m_pGraph->SetImportLine(&m_ImportLine, unsigned(m_arrImportPoints.size()),
                                  m_arrImportPoints.empty() ? nullptr : m_arrImportPoints.data(), m_nImportMin,
                                  m_nImportMax);
}

void CMainFrame::ApplyImportLine()
{
    for (CMyWnd* w : m_arrWindows)
        HandImportLine(w);
    // The local-dynamic criterion takes its load from this line: a stored file is read again, so
    // that the criterion is computed with it at once.
    if (m_Kernel.m_bFileLoaded && m_ImportLine.bShow && LocDynWnd() && !m_strDataFile.isEmpty())
        DataFileOpen(m_strDataFile, 0, 0);
}

bool CMainFrame::AdditionalLine(const TAGImportLineData** record, const std::vector<TAGImpPoint>** points)
{
    *record = &m_ImportLine;
    *points = &m_arrImportPoints;
    return true;
}

int CMainFrame::InitImportLine()
{
    UINT len = 0;
    const void* block = m_Kernel.GetBlockPtr_T(kImportLineBlock, &len);
    if (!block || len < sizeof m_ImportLine)
        return 1;
    std::memcpy(&m_ImportLine, block, sizeof m_ImportLine);
    if (m_ImportLine.nSource != 0)
        ApplyImportLine();
    return 1;
}

// ---- window states -----------------------------------------------------------------------------------

int CMainFrame::InitWindow(CMyWnd* window, int type)
{
    if (!window || type == 0 || m_Pages.Count() == 0)
        return 0;
    const int size = window->GetStateSize();
    window->SetPageCount(m_Pages.Count());
    if (size <= 0)
        return 1;
    std::vector<uint8_t> record;
    try {
        record.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        m_Kernel.MemFailed(QStringLiteral("CMainFrame::InitWindow"), UINT(size));
        return 0;
    }
    bool found = false;
    for (uint32_t page = 0; page < m_Pages.Count(); ++page) {
        UINT len = 0;
        const void* block = m_Kernel.GetBlockPtr_T(UINT(type) + page * kPageStep, &len);
        if (block && len == UINT(size)) {
            std::memcpy(record.data(), block, record.size());
            window->SetPageState(record.data(), size, int(page), 1);
            found = true;
        } else {
            window->RemoveFromPage(int(page));
        }
    }
    const int current = int(m_Pages.Current());
    window->SwitchPage(current, 1);
    if (!found) {
        // A window without any stored state is shown on the current page.
        window->AddToPage(current, 1);
        if (m_pMdiArea && window->Frame())
            m_pMdiArea->setActiveSubWindow(window->Frame());
    }
    return 1;
}

int CMainFrame::SaveWindow(CMyWnd* window, int type)
{
    if (!window)
        return 0;
    if (type == 0)
        return 1;
    const int size = window->GetStateSize();
    if (size <= 0)
        return 1;
    std::vector<uint8_t> record;
    try {
        record.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        m_Kernel.MemFailed(QStringLiteral("CMainFrame::SaveWindow"), UINT(size));
        return 0;
    }
    for (uint32_t page = 0; page < m_Pages.Count(); ++page) {
        std::fill(record.begin(), record.end(), uint8_t(0));
        window->GetPageState(record.data(), size, int(page));
        m_Kernel.UpdateConfigBlock(UINT(type) + page * kPageStep, record.data(), UINT(size));
    }
    return 1;
}

int CMainFrame::InitPages()
{
    UINT len = 0;
    const void* block = m_Kernel.GetBlockPtr_T(CPagesRecord::kBlockId, &len);
    // A block that does not hold together counts as none.
    if (!block || !m_Pages.Read(block, len))
        m_Pages.MakeDefault(zk::LoadString(dwnd::IDS_ALL_WINDOWS));
    return 1;
}

void CMainFrame::SaveControllerBlock()
{
    // The controller records live in the data manager while the kernel has one.
    CDataMan* dm = m_Kernel.GetDataManPtr();
    if (!dm)
        return;
    const std::vector<uint8_t> records = dm->GetServRecords();
    m_Kernel.RemoveBlock(HW_BLOCK_CONTROLLERS);
    m_Kernel.UpdateConfigBlock(HW_BLOCK_CONTROLLERS, records.data(), UINT(records.size()));
}

// ---- the desktop -------------------------------------------------------------------------------------

int CMainFrame::RestoreState()
{
    PostManCloseAll();
    for (CMyWnd* w : m_arrWindows)
        if (w && w->Frame())
            w->Frame()->hide();

    TAGFramePlacement place{};
    UINT len = 0;
    const void* block = m_Kernel.GetBlockPtr_T(kFramePlacementBlock, &len);
    if (block && len == sizeof place) {
        std::memcpy(&place, block, sizeof place);
        // Kept on a screen: the block may come from a larger screen than this one.
        const QRect r = PlacementRect(place.left, place.top, place.right, place.bottom);
        if (!r.isEmpty())
            setGeometry(BoundToScreen(r));
        if (place.wp.showCmd == SW_SHOWMAXIMIZED)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    // The data windows are placed inside the window area of the frame as it now stands; before
    // the frame is first shown its layout has not given the area that size yet.
    if (QLayout* frameLayout = layout()) {
        frameLayout->invalidate();
        frameLayout->activate();
    }

    InitPages();
    InitAlarms();
    m_GDIContainer.LoadFonts();
    RestoreSyncView();
    // The labels first: the hot keys registered then put their names after them.
    RelabelMenu();
    InitHotKeys();
    InitAmpCrit();
    InitGbtCrit();
    InitJbtCrit();

    const int pages = int(m_Pages.Count());
    const int current = int(m_Pages.Current());
    LocalSetPages(pages);
    PostManSetPageCount(pages);
    LocalSetCurrentPage(current);
    PostManSetPage(current);

    int result = 1;
    for (CMyWnd* w : m_arrWindows)
        if (w && w->m_nWndType != 0)
            result &= InitWindow(w, w->m_nWndType) ? 1 : 0;
    // The correlation and histogram windows come from their own blocks.
    PostManRestore();
    InitImportLine();

    // The measurement settings record.
    len = 0;
    block = m_Kernel.GetBlockPtr_T(kMeasBlock, &len);
    if (m_Kernel.QueryBlock(kMeasBlock)) {
        const CMeasBlock::Result r = CMeasBlock::Restore(block, block ? len : 0, &m_MeasData);
        if (r == CMeasBlock::kEmpty)
            m_Kernel.RemoveBlock(kMeasBlock);
    }
    return result;
}

void CMainFrame::SaveState()
{
    TAGFramePlacement place{};
    const QRect g = geometry();
    place.left = g.left();
    place.top = g.top();
    place.right = g.left() + g.width();
    place.bottom = g.top() + g.height();
    place.wp.length = sizeof(TAGWindowPlacement);
    place.wp.showCmd = isMaximized() ? SW_SHOWMAXIMIZED : isMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    const QRect n = normalGeometry().isValid() ? normalGeometry() : g;
    place.wp.rcLeft = n.left();
    place.wp.rcTop = n.top();
    place.wp.rcRight = n.left() + n.width();
    place.wp.rcBottom = n.top() + n.height();
    m_Kernel.UpdateConfigBlock(kFramePlacementBlock, &place, sizeof place);

    const QByteArray pages = m_Pages.Bytes();
    m_Kernel.RemoveBlock(CPagesRecord::kBlockId);
    m_Kernel.UpdateConfigBlock(CPagesRecord::kBlockId, pages.constData(), UINT(pages.size()));

    SaveControllerBlock();
    // The criterion records, alarms, hot keys and the synchronised view are stored by their owners.
    StoreCriteriaBlocks();
    StoreDeskBlocks();
    for (const auto& [module, ids] : m_Modules)
        module->StoreBlocks();
    StoreHotKeys();
    m_GDIContainer.SaveFonts();
    for (CMyWnd* w : m_arrWindows)
        if (w && !IsUnstoredType(w->m_nWndType))
            SaveWindow(w, w->m_nWndType);
    PostManSave();
    m_Kernel.RemoveBlock(kImportLineBlock);
    m_Kernel.UpdateConfigBlock(kImportLineBlock, &m_ImportLine, sizeof m_ImportLine);
    m_Kernel.UpdateConfigBlock(kMeasBlock, &m_MeasData, sizeof m_MeasData);
}

// ---- the view services the frame offers the windows ----------------------------------------------------

QStringList CMainFrame::PictureFolders()
{
    QStringList folders{QDir::currentPath()};
    return folders;
}

CGraphWnd* CMainFrame::FindGraphByType(int wndType)
{
    auto* view = qobject_cast<C2DView*>(FindWindowByType(wndType));
    return view ? view->m_pGraph : nullptr;
}

// ---- notifications on every data window --------------------------------------------------------------

void CMainFrame::UpdateTimeUnits()
{
    // Only an X axis of time has time units.
    for (CMyWnd* w : m_arrWindows)
        if (auto* view = qobject_cast<C2DView*>(w); view && view->m_bTimeAxis)
            view->UpdateTimeUnits();
}

void CMainFrame::ApplyCommonAxis(LPARAM selector)
{
    const int unit = kwords::ComKind(m_Kernel);
    for (CMyWnd* w : m_arrWindows) {
        auto* view = qobject_cast<C2DView*>(w);
        if (!view)
            continue;
        const int type = w->m_nWndType;
        if (unit == 1 || unit == 4) {
            if (type >= 101 && type <= 149)
                view->SyncScales(0);
        } else if (unit == 5) {
            if (type >= 151 && type <= 199)
                view->SyncScales(0);
        } else if (view->m_bTimeAxis || !kwords::ComForX(m_Kernel)) {
            // A time axis's settings go to the time windows only.
            view->SyncScales(int(selector));
        }
    }
}

void CMainFrame::UpdateParamTitle(int input)
{
    if (auto* w = qobject_cast<CParametWnd*>(FindWindowByType(200 + input)))
        w->UpdateTitle();
}

// ---- the managers ------------------------------------------------------------------------------------

void CMainFrame::LocalSetPages(int count)
{
    if (!m_pLocation)
        return;
    QStringList names;
    for (uint32_t i = 0; i < m_Pages.Count(); ++i)
        names.append(m_Pages.Name(i));
    m_pLocation->SetPages(count, names);
}

void CMainFrame::LocalSetCurrentPage(int page)
{
    if (m_pLocation)
        m_pLocation->SetCurrentPage(page, 1);
}

void CMainFrame::CreatePostMan()
{
    m_pPostMan = std::make_unique<CPostMan>(*this);
    m_pPostMan->Set3DHooks(MakePost3DHooks());
}

void CMainFrame::RegisterWindowCommands()
{
    // The active view's axis toggles and window parameters: a 3-D view handles them itself, a 2-D
    // view through its command handler.
    const auto activeView = [this]() -> QWidget* {
        QMdiSubWindow* sub = m_pMdiArea ? m_pMdiArea->activeSubWindow() : nullptr;
        return sub ? sub->widget() : nullptr;
    };
    for (UINT id : {C3DView::ID_SCALE_X, C3DView::ID_SCALE_Y, C3DView::ID_SCALE_Z, C3DView::ID_WND_PARAMS}) {
        OnCommand(id, [activeView, id] {
            QWidget* w = activeView();
            if (auto* view3d = qobject_cast<C3DView*>(w))
                view3d->OnAxisCommand(int(id));
            else if (auto* view2d = qobject_cast<C2DView*>(w); view2d && id != C3DView::ID_SCALE_Z)
                view2d->OnCommand(id);
        });
        if (id == C3DView::ID_WND_PARAMS)
            continue;
        OnUpdate(id, [activeView, id](QAction* a) {
            if (auto* view3d = qobject_cast<C3DView*>(activeView())) {
                a->setEnabled(view3d->AxisCommandEnabled());
                a->setCheckable(true);
                a->setChecked(view3d->AxisCommandChecked(int(id)));
            }
        });
    }
    OnCommand(cmd::ID_WINDOW_NEW, [this] {
        // The windows the manager made are placed on the page.
        if (m_pPostMan && m_pPostMan->RunWindowsMan())
            PageDisplay();
    });
}

int CMainFrame::RunPostDialog(QDialog& dialog)
{
    return platform::RunModal(dialog);
}

void CMainFrame::PostManCloseAll()
{
    if (m_pPostMan)
        m_pPostMan->CloseAllWindows();
}

void CMainFrame::PostManSetPage(int page)
{
    if (m_pPostMan)
        m_pPostMan->SetCurrentPage(page);
}

void CMainFrame::PostManSetPageCount(int count)
{
    if (m_pPostMan)
        m_pPostMan->SetPageCount(count);
}

void CMainFrame::PostManRestore()
{
    if (m_pPostMan)
        m_pPostMan->RestoreWindows();
}

void CMainFrame::PostManSave()
{
    if (m_pPostMan)
        m_pPostMan->SaveWindows();
}

void CMainFrame::PostManNewData(uint32_t locationMask, int final)
{
    if (!m_pPostMan)
        return;
    // During acquisition the time origin is the kernel's start time: the start worker hands it to
    // the windows through the interface thread, and a block must not arrive before it.
    const UINT state = m_Kernel.GetSystemState();
    if ((state == SYS_RUNNING || state == SYS_PAUSED) && !m_Kernel.m_bFileLoaded)
        m_pPostMan->SetStartTime(uint32_t(m_Kernel.H_GetStartTime()));
    m_pPostMan->OnNewData(locationMask, final);
}

void CMainFrame::SetStartTimeAll(uint32_t startTime)
{
    // The new measurement's start second is the time origin of every window that counts time from
    // it: the synchronised view, the location groups' accumulation intervals (they restarted when
    // the measurement was prepared, on the start of the measurement or file before it), and the
    // correlation windows.
    if (m_pSyncView)
        m_pSyncView->SetStartTime(startTime);
    if (m_pLocation)
        m_pLocation->SetStartTime(startTime);
    if (m_pPostMan)
        m_pPostMan->SetStartTime(startTime);
}

void CMainFrame::PostManQueryStart(uint32_t startTime)
{
    if (m_pPostMan)
        m_pPostMan->QueryStart(startTime);
}

void CMainFrame::PostManClearAccumulation(LPARAM command)
{
    if (m_pPostMan)
        m_pPostMan->ClearAccumulation(int(command));
}
