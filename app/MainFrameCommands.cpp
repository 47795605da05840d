// The frame's commands: their handlers, the update pass that enables and checks them, the
// recent-file entries and the tool modes.
#include "MainFrame.h"
#include "WindowArrangement.h"

#include "ZELKOR16RApp.h"

#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "views/2DView.h"
#include "views/GraphWnd.h"
#include "views/MyWnd.h"
#include "views/ViewMessages.h"
#include "shell/FrameModule.h"
#include "desk/SyncView.h"
#include "windows/PostMan.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

// ---- commands ----------------------------------------------------------------------------------

void CMainFrame::OnCommand(UINT command, std::function<void()> handler)
{
    m_Commands.Add(command, std::move(handler));
}

void CMainFrame::OnUpdate(UINT command, std::function<void(QAction*)> update)
{
    m_Updates.insert(command, std::move(update));
}

void CMainFrame::AddModule(IFrameModule& module)
{
    CCommandTable rows;
    module.RegisterCommands(rows);
    m_Modules.emplace_back(&module, m_Commands.Merge(std::move(rows)));
}

void CMainFrame::RemoveModule(IFrameModule& module)
{
    const auto it = std::find_if(m_Modules.begin(), m_Modules.end(), [&](const auto& m) { return m.first == &module; });
    if (it == m_Modules.end())
        return;
    for (uint32_t id : it->second)
        m_Commands.Remove(id);
    m_Modules.erase(it);
}

void CMainFrame::DispatchCommand(UINT command)
{
    // What the operator does from now on is a change of the settings, not the program's own.
    m_bSettingsBaselinePending = 0;
    // A command runs only while the update pass lets it.
    UpdateCommandStates();
    QAction* action = Action(command);
    if (action && !action->isEnabled())
        return;
    m_Commands.Run(command);
}

void CMainFrame::RegisterCommands()
{
    RegisterWindowCommands();
    OnCommand(cmd::ID_APP_EXIT, [this] { close(); });
    OnCommand(cmd::ID_APP_ABOUT, [this] {
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
            app->OnAbout();
    });
    OnCommand(cmd::ID_WINDOW_CASCADE, [this] { OnCascade(); });
    OnCommand(cmd::ID_WINDOW_TILE_HORZ, [this] { OnTile(); });
    OnCommand(cmd::ID_WINDOW_ARRANGE, [this] { OnArrangeIcons(); });
    OnCommand(cmd::ID_MODULES_INFO, [this] { m_Kernel.H_BoardInform(); });
    OnCommand(cmd::ID_RESTORE_ALL, [this] { OnRestoreAll(); });
    // The tool modes' states come from the command-state table; the region tool draws in
    // correlation and histogram windows only.
    OnCommand(cmd::ID_ZOOM_IN, [this] { OnZoomIn(); });
    OnCommand(cmd::ID_ZOOM_OUT, [this] { OnZoomOut(); });
    OnCommand(cmd::ID_SHIFT_MODE, [this] { OnShiftMode(); });
    OnCommand(cmd::ID_REGION_MODE, [this] { OnRegionMode(); });

    // Measurement control.
    OnCommand(cmd::ID_NEW_MEAS, [this] { OnNewMeas(); });
    OnCommand(cmd::ID_START, [this] { OnStart(); });
    OnCommand(cmd::ID_PAUSE, [this] { OnPause(); });
    OnCommand(cmd::ID_STOP, [this] { OnStop(); });
    OnCommand(cmd::ID_MARKER, [this] { OnMarker(); });
    OnCommand(cmd::ID_OSC_RECORD, [this] { OnOscRecord(); });
    OnCommand(cmd::ID_OSC_START, [this] { OnOscStart(); });
    OnCommand(cmd::ID_OSC_STOP, [this] { OnOscStop(); });
    OnCommand(cmd::ID_SOUND, [this] { OnSound(); });
    OnCommand(cmd::ID_AUTO_THRESHOLD, [this] { OnAutoThreshold(); });
    OnCommand(cmd::ID_SHOW_MARKERS, [this] { OnShowMarkers(); });
    // The kernel's channel set-up sheet on its pages; the bars then show what it changed.
    // None opens while a channel calibration runs; the channel sheet's changes reach the location
    // windows too.
    const auto setupCommand = [this](UINT command, void (*open)(CKernel&)) {
        OnCommand(command, [this, command, open] {
            if (IsCalibrRunning())
                return;
            open(m_Kernel);
            if (command == cmd::ID_SETUP_CHANNELS)
                LocalUpdateWindows(3);
            RefreshViewBar();
            DrawChannelColors(-1);
        });
    };
    setupCommand(cmd::ID_SETUP_CHANNELS, [](CKernel& k) { k.H_SetupChannels(); });
    setupCommand(cmd::ID_CONFIGURE_OSC, [](CKernel& k) { k.H_ConfigureOSC(); });
    setupCommand(cmd::ID_CONFIGURE_TIMERS, [](CKernel& k) { k.H_ConfigureTimers(); });
    setupCommand(cmd::ID_CONFIGURE_CALIBR, [](CKernel& k) { k.H_ConfigureCalibr(); });
    setupCommand(cmd::ID_PARAM_INPUTS, [](CKernel& k) { k.H_Parameterssettings(); });
    OnCommand(cmd::ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); });
    OnUpdate(cmd::ID_VIEW_TOOLBAR, [this](QAction* a) {
        a->setEnabled(true);
        a->setCheckable(true);
        a->setChecked(m_wndToolBar->isVisible());
    });
    OnCommand(cmd::ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    OnUpdate(cmd::ID_VIEW_STATUS_BAR, [this](QAction* a) {
        a->setEnabled(true);
        a->setCheckable(true);
        a->setChecked(statusBar()->isVisible());
    });
    RegisterCriteriaCommands();
    RegisterExportCommands();
    RegisterPrintCommands();
    RegisterFileCommands();
    RegisterConfigCommands();
    RegisterReadBarCommands();
    RegisterPageCommands();
    RegisterProjectCommands();
    RegisterHotKeyCommands();
    OnCommand(cmd::ID_VIEW_VIEWBAR, [this] { OnViewViewBar(); });
    OnUpdate(cmd::ID_VIEW_VIEWBAR, [this](QAction* a) {
        a->setEnabled(true);
        a->setCheckable(true);
        a->setChecked(m_bViewBar != 0);
    });

    for (auto it = m_pMenu->Actions().constBegin(); it != m_pMenu->Actions().constEnd(); ++it) {
        const UINT command = it.key();
        connect(it.value(), &QAction::triggered, this, [this, command] { DispatchCommand(command); });
    }
}

QAction* CMainFrame::Action(UINT command) const
{
    return m_pMenu ? m_pMenu->Action(command) : nullptr;
}

SCommandConditions CMainFrame::GatherConditions()
{
    SCommandConditions c;
    // Busy from a start's or a stop's asking, though the kernel runs on until its turn.
    c.nState = CommandState();
    c.bMeasWorker = MeasWorkerActive() ? 1 : 0;
    c.bReading = m_Kernel.m_bReadingFile;
    c.bReadPaused = m_bReadPaused;
    c.bOnline = m_Kernel.IsOffline() ? 0 : 1;
    c.bLogin = m_Kernel.IsEnableLogin(0) ? 1 : 0;
    c.bReady = m_Kernel.m_bReady;
    c.bStartAllowed = m_Kernel.m_bStartAllowed;
    c.bDataLoaded = m_Kernel.m_bFileLoaded;
    c.bSdoLoaded = m_Kernel.m_bFileConfig;
    if (CDataMan* dm = m_Kernel.GetDataManPtr()) {
        c.bNextFrame = dm->m_bNextFrame;
        c.bPrevFrame = dm->m_bPrevFrame;
    }
    c.bLocationOpen = IsLocationOpen() ? 1 : 0;
    c.bVelocityOpen = IsVelocityOpen() ? 1 : 0;
    c.bCalibrOpen = IsCalibrationOpen() ? 1 : 0;
    c.bPaused = m_bPaused;
    c.bRadioTuning = m_bRadioTuning;
    c.bSound = m_bSound;
    c.nWaveDevices = m_nWaveDevices;
    c.bHaveDataHeader = m_bHaveDataHeader;
    c.nFilterViews = m_nFilterViews;
    c.nSelGroup = m_nSelGroup;
    c.bShowMarkers = m_bShowMarkers;
    c.bZoomMode = m_bZoomMode;
    c.bShiftMode = m_bShiftMode;
    c.bRegionMode = m_bRegionMode;
    c.nSdoState = m_Kernel.GetSdoState();
    c.bNoSdo = m_MeasData.dwNoSdo ? 1 : 0;
    c.bSdoFileError = MeasKernel().SdoFileError();
    c.bOscRecEnable = m_Kernel.H_IsOSCRecEnable(1) ? 1 : 0;
    c.bOscEnable = m_Kernel.H_IsOSCRecEnable(0) ? 1 : 0;
    c.bNoOscPause = m_Kernel.H_IsNoOSCPause() ? 1 : 0;
    c.bRecordSdo = MeasKernel().RecordSdo();
    c.nSdoCount = MeasKernel().SdoCount();
    c.nSdoLimit = MeasKernel().SdoLimit();
    c.bAutoThreshold = m_Kernel.H_IsAutoThreshold() ? 1 : 0;
    c.bSyncViewVisible = m_pSyncView && m_pSyncView->isVisible() ? 1 : 0;
    if (m_pPostMan) {
        c.bPostHasWindows = m_pPostMan->HasWindows() ? 1 : 0;
        const CMyWnd* active = ActiveDataWindow();
        c.bActiveIsPost2D = active && m_pPostMan->IsPost2DWnd(active) ? 1 : 0;
    }
    GatherCriteriaConditions(c);
    GatherBarConditions(c);
    return c;
}

void CMainFrame::UpdateCommandStates()
{
    if (!m_pMenu)
        return;
    SCommandConditions c = GatherConditions();
    // The oscillograph stops as soon as the kernel no longer allows recording while it runs.
    if (CCommandStates::OscStopNeeded(c) && m_Commands.Contains(cmd::ID_OSC_STOP)) {
        OnOscStop();
        c.nSdoState = m_Kernel.GetSdoState();
    }
    for (auto it = m_pMenu->Actions().constBegin(); it != m_pMenu->Actions().constEnd(); ++it) {
        const UINT command = it.key();
        QAction* action = it.value();
        const bool handled = m_Commands.Contains(command);
        if (CCommandStates::Has(command)) {
            const SCommandState state = CCommandStates::Query(command, c);
            action->setEnabled(handled && state.nEnabled != 0);
            if (state.nChecked >= 0) {
                action->setCheckable(true);
                action->setChecked(state.nChecked != 0);
            }
            continue;
        }
        // A command that states its own rules in the table (a module's command).
        if (const int enabled = m_Commands.Enabled(command); enabled >= 0) {
            action->setEnabled(enabled != 0);
            if (const int checked = m_Commands.Checked(command); checked >= 0) {
                action->setCheckable(true);
                action->setChecked(checked != 0);
            }
            continue;
        }
        // From a copy, as the table runs its commands (the update may change the table).
        if (const std::function<void(QAction*)> update = m_Updates.value(command))
            update(action);
        else
            action->setEnabled(handled);
    }
    if (QWidget* filter = m_ViewBarCtrls.value(int(cmd::IDC_VIEWBAR_FILTER)))
        filter->setEnabled(m_Commands.Contains(cmd::IDC_VIEWBAR_FILTER) &&
                           CCommandStates::Query(cmd::IDC_VIEWBAR_FILTER, c).nEnabled != 0);
}

void CMainFrame::OnShowMarkers()
{
    // Every 2-D window redraws with or without its time markers.
    m_bShowMarkers = m_bShowMarkers ? 0 : 1;
    for (CMyWnd* w : m_arrWindows)
        if (auto* view = qobject_cast<C2DView*>(w)) {
            SendMessage(view->GetSafeHwnd(), WM_VIEW_DATA, VIEW_SHOW_CHANGED, 0);
            if (view->m_pGraph)
                view->m_pGraph->Invalidate();
        }
}

void CMainFrame::FillRecentMenus()
{
    CZELKOR16RApp* app = CZELKOR16RApp::GetApp();
    if (!app || !m_pMenu)
        return;
    auto texts = [](const CRecentFileList* list) {
        QStringList t;
        if (list)
            for (int i = 0; i < list->GetCount(); ++i)
                t.append(list->GetMenuText(i));
        return t;
    };
    m_pMenu->SetRecentEntries(cmd::ID_FILE_MRU_FILE1, texts(app->RecentFileList()));
    m_pMenu->SetRecentEntries(cmd::ID_FILE_MRU_SDO1, texts(app->RecentSdoList()));
}

void CMainFrame::RelabelMenu()
{
    if (!m_pMenu)
        return;
    m_pMenu->RelabelMenu();
    // The labels that follow what is open (a location, a velocity measurement) as it stands.
    for (const auto& [module, ids] : m_Modules)
        module->RelabelMenu();
}

void CMainFrame::SetMenuItemText(UINT command, UINT stringId)
{
    if (!m_pMenu)
        return;
    m_pMenu->SetMenuItemText(command, stringId);
    ShowHotKeyName(command);
}

int CMainFrame::IsFileReadingIdle() const
{
    return !m_Kernel.m_bReadingFile && !m_bReadPaused ? 1 : 0;
}

void CMainFrame::SetOscWindowCount(int n)
{
    m_Kernel.m_nOscWindows = UINT(n);
}

void CMainFrame::OnZoomIn()
{
    m_bZoomMode = !m_bZoomMode;
    if (!m_bZoomMode)
        return;
    // The active data window zooms to its rubber band: in X with Ctrl, in Y with Shift, else both.
    CMyWnd* wnd = ActiveDataWindow();
    if (wnd) {
        const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
        const bool ctrl = keys & Qt::ControlModifier;
        const bool shift = keys & Qt::ShiftModifier;
        wnd->ZoomIn(ctrl || !shift ? 1 : 0, shift || !ctrl ? 1 : 0);
    }
    if (m_bRegionMode) {
        m_bRegionMode = 0;
        if (wnd)
            wnd->CancelPolygon();
    }
    m_bShiftMode = 0;
}

void CMainFrame::OnZoomOut()
{
    // The active data window goes back one zoom step and drops its polygon.
    m_bZoomMode = 0;
    if (CMyWnd* wnd = ActiveDataWindow()) {
        wnd->ZoomBack();
        wnd->CancelPolygon();
    }
}

CMyWnd* CMainFrame::ActiveDataWindow() const
{
    QMdiSubWindow* sub = m_pMdiArea ? m_pMdiArea->activeSubWindow() : nullptr;
    return sub ? qobject_cast<CMyWnd*>(sub->widget()) : nullptr;
}

void CMainFrame::OnArrangeIcons()
{
    // The minimised children in a row along the bottom of the client area, left to right, a new
    // row above when one is full.
    const QRect area = m_pMdiArea->viewport()->rect();
    int x = 0;
    int y = area.bottom();
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList()) {
        if (!w->isMinimized() || !w->isVisible())
            continue;
        const QSize size = w->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
        }
        w->move(x, y - size.height() + 1);
        x += size.width();
    }
}

void CMainFrame::OnShiftMode()
{
    m_bShiftMode = !m_bShiftMode;
    if (m_bShiftMode) {
        m_bZoomMode = 0;
        m_bRegionMode = 0;
    }
}

void CMainFrame::OnRegionMode()
{
    m_bRegionMode = !m_bRegionMode;
    if (m_bRegionMode) {
        m_bZoomMode = 0;
        m_bShiftMode = 0;
    }
    if (CMyWnd* wnd = ActiveDataWindow())
        wnd->CancelPolygon();
    // The frame holds one polygon: a new one begins, and the closed one another window kept goes.
    if (m_bRegionMode)
        for (CMyWnd* w : m_arrWindows)
            if (w && w->IsPolygonClosed())
                w->CancelPolygon();
}

void CMainFrame::OnRestoreAll()
{
    // The windows of the page shown, from the last made to the first: windows of other pages and
    // windows closed on this one stay hidden.
    const int page = int(m_Pages.Current());
    for (auto it = m_arrWindows.rbegin(); it != m_arrWindows.rend(); ++it) {
        CMyWnd* w = *it;
        if (!w || !w->Frame() || w->IsOnPage(page) == 0)
            continue;
        w->Frame()->showNormal();
        m_pMdiArea->setActiveSubWindow(w->Frame());
    }
    OnTile();
}

void CMainFrame::OnTile()
{
    // Horizontal tiling stacks the children one under the other; with Shift held they stand side
    // by side.
    const bool vertical = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    const QList<QMdiSubWindow*> windows = ArrangedWindows();
    const std::vector<QRect> places =
        CWindowArrangement::Tile(m_pMdiArea->viewport()->rect(), int(windows.size()), vertical);
    for (int i = 0; i < int(windows.size()); ++i) {
        windows[i]->showNormal();
        windows[i]->setGeometry(places[size_t(i)]);
    }
}

void CMainFrame::OnCascade()
{
    // Each window keeps most of the area, one title bar below and right of the one before; the
    // active window takes the last place, in front, where it covers no other title bar.
    const QList<QMdiSubWindow*> shown = ArrangedWindows();
    if (shown.isEmpty())
        return;
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.first()) +
                     style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, shown.first());
    const std::vector<QRect> places =
        CWindowArrangement::Cascade(m_pMdiArea->viewport()->rect(), int(shown.size()), step);
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    const std::vector<int> order =
        CWindowArrangement::CascadeOrder(int(shown.size()), int(shown.indexOf(active)));
    for (size_t i = 0; i < order.size(); ++i) {
        QMdiSubWindow* w = shown[order[i]];
        w->showNormal();
        w->setGeometry(places[i]);
        w->raise();
    }
}

QList<QMdiSubWindow*> CMainFrame::ArrangedWindows() const
{
    // The windows shown on the page, in the order they were made.
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    return windows;
}
