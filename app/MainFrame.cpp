#include "MainFrame.h"

#include "AppHelpers.h"
#include "KernelMeasPort.h"
#include "MeasSummEnv.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "desk/MarkerTextDlg.h"
#include "desk/MeasSumm.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "platform/MsgBox.h"
#include "platform/Profile.h"

#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMediaDevices>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>
#include <ctime>

namespace
{

// View-bar controls.
constexpr int IDC_VB_CHANNEL = 28011;
constexpr int IDC_VB_OSC = 28012;
constexpr int IDC_VB_PANEL = 1435;
constexpr int IDC_VB_SHOWALL = 1436;
constexpr int IDC_VB_OSCALL = 1010;
constexpr int IDC_VB_FRAME_LABEL = 1438;
constexpr int IDC_VB_FRAME = 1222;
constexpr int IDC_VB_GROUP_LABEL = 1052;
constexpr int IDC_VB_GROUPS = 1437;
constexpr int IDC_VB_HITS_LABEL = 1116;
constexpr int IDC_VB_HITS = 1343;
constexpr int IDC_VB_COUNTS_LABEL = 1117;
constexpr int IDC_VB_COUNTS = 1344;

// The labelled view-bar controls and their strings.
struct LabelText {
    int control;
    uint32_t stringId;
};
constexpr LabelText kViewBarLabels[] = {
    {IDC_VB_CHANNEL, 23026},    {IDC_VB_OSC, 23027},          {IDC_VB_SHOWALL, 23028},
    {IDC_VB_OSCALL, 23029},     {IDC_VB_FRAME_LABEL, 23030},  {int(cmd::IDC_VIEWBAR_FILTER), 23031},
    {IDC_VB_HITS_LABEL, 27130}, {IDC_VB_COUNTS_LABEL, 27131},
};

// The main toolbar: command and image, 0 for a separator.
struct ToolButton {
    UINT command;
    int image;
};
constexpr ToolButton kToolButtons[] = {
    {0, -1},     {32817, 0},  {32917, 1},  {32948, 2},  {32810, 3},  {0, -1},     {32771, 4},  {32773, 5},
    {32772, 6},  {0, -1},     {32780, 8},  {32936, 9},  {32920, 10}, {32892, 11}, {0, -1},     {32903, 12},
    {32904, 13}, {32902, 14}, {191, 15},   {190, 16},   {0, -1},     {32911, 17}, {32785, 18}, {32923, 19},
    {185, 20},   {0, -1},     {32953, 21}, {32954, 22}, {0, -1},     {57664, 23},
};
static_assert(std::size(kToolButtons) == 30);

// Draws one image of the main toolbar: a standard icon where the style has a fitting one, else a
// small glyph.
QIcon ToolImage(QStyle* style, int image)
{
    switch (image) {
    case 0:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    case 2:
        return style->standardIcon(QStyle::SP_BrowserReload);
    case 3:
        return style->standardIcon(QStyle::SP_FileIcon);
    case 4:
        return style->standardIcon(QStyle::SP_MediaPlay);
    case 5:
        return style->standardIcon(QStyle::SP_MediaStop);
    case 6:
        return style->standardIcon(QStyle::SP_MediaPause);
    case 11:
        return style->standardIcon(QStyle::SP_MediaVolume);
    case 15:
        return style->standardIcon(QStyle::SP_MediaSeekBackward);
    case 16:
        return style->standardIcon(QStyle::SP_MediaSeekForward);
    case 23:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    default:
        break;
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    auto wave = [&p](QColor colour) {
        p.setPen(QPen(colour, 1.5));
        QPainterPath path(QPointF(1, 8));
        for (int x = 1; x <= 15; ++x)
            path.lineTo(x, 8 - 5 * std::sin(x * 1.3) * std::exp(-0.12 * x));
        p.drawPath(path);
    };
    switch (image) {
    case 1: // filter of the current file: a funnel
        p.setBrush(QColor(0, 96, 192));
        p.drawPolygon(QPolygonF(
            {QPointF(1, 2), QPointF(15, 2), QPointF(9, 9), QPointF(9, 14), QPointF(7, 14), QPointF(7, 9)}));
        break;
    case 8: // channel parameters: sliders
        for (int i = 0; i < 3; ++i) {
            p.drawLine(QPointF(2 + 5 * i, 2), QPointF(2 + 5 * i, 14));
            p.fillRect(QRectF(0.5 + 5 * i, 4 + 3 * i, 3, 3), QColor(192, 0, 0));
        }
        break;
    case 9: // oscillograph parameters
        wave(QColor(0, 128, 0));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        break;
    case 10: // automatic threshold
        p.drawLine(QPointF(1, 6), QPointF(15, 6));
        p.setFont(QFont(QStringLiteral("Sans"), 7, QFont::Bold));
        p.drawText(QRectF(0, 6, 16, 10), Qt::AlignCenter, QStringLiteral("A"));
        break;
    case 12: // start oscillograph
        wave(QColor(0, 128, 0));
        break;
    case 13: // stop oscillograph
        wave(QColor(128, 128, 128));
        p.fillRect(QRectF(9, 9, 6, 6), QColor(192, 0, 0));
        break;
    case 14: // record oscillograms
        wave(QColor(0, 128, 0));
        p.setBrush(QColor(220, 0, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case 17: // zoom in
    case 18: // zoom out
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(4, 6), QPointF(8, 6));
        if (image == 17)
            p.drawLine(QPointF(6, 4), QPointF(6, 8));
        break;
    case 19: // region or polygon
        p.drawPolygon(QPolygonF({QPointF(2, 12), QPointF(5, 2), QPointF(14, 5), QPointF(11, 14)}));
        break;
    case 20: // view shift
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        p.drawPolyline(QPolygonF({QPointF(6, 3), QPointF(8, 1), QPointF(10, 3)}));
        p.drawPolyline(QPolygonF({QPointF(6, 13), QPointF(8, 15), QPointF(10, 13)}));
        p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(1, 8), QPointF(3, 10)}));
        p.drawPolyline(QPolygonF({QPointF(13, 6), QPointF(15, 8), QPointF(13, 10)}));
        break;
    case 21: // clear the windows
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(192, 0, 0), 1.5));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case 22: // restore the windows
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(QColor(0, 128, 0), 1.5));
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

CMainFrame::CMainFrame(CKernel& kernel, QWidget* parent)
    : QMainWindow(parent), CMeasControl(std::make_unique<CKernelMeasPort>(kernel)), m_Kernel(kernel),
      m_Notify(kernel, *this), m_pMeasEnv(std::make_unique<CMeasSummEnv>(MeasKernel()))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_strTodayBase = CZELKOR16RApp::TodayBaseName();
    m_bDataBaseToday = g_strDataBaseName == m_strTodayBase ? 1 : 0;
    m_bSdoBaseToday = g_strSdoBaseName == m_strTodayBase ? 1 : 0;

    m_nWaveDevices = int(QMediaDevices::audioOutputs().size());
    m_bSound = m_nWaveDevices != 0 ? 1 : 0;
    m_Kernel.H_SetSound(m_bSound);

    m_UpdateTimer.setInterval(250);
    connect(&m_UpdateTimer, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
}

CMainFrame::~CMainFrame()
{
    // Nothing may reach the frame through its handle while it goes, and the kernel, which lives
    // longer, must not keep a pointer to it.
    DestroyHandle();
    if (m_Kernel.GetNotifyWnd() == this)
        m_Kernel.SetNotifyWnd(nullptr, 0);
    if (m_nTimer)
        platform::KillTimer(GetSafeHwnd(), m_nTimer);
    for (FilterViewEntry& e : m_pFilterViews)
        delete e.pView;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A quit message posted to the frame (the kernel's N_ExitApp) ends the message loop.
    if (message == WM_QUIT) {
        m_bQuitRequested = true;
        QCoreApplication::exit(int(wParam));
        return 0;
    }
    return m_Notify.HandleMessage(message, wParam, lParam);
}

BOOL CMainFrame::LoadFrame()
{
    if (m_bCreated)
        return TRUE;
    if (OnCreate() != 0)
        return FALSE;
    m_bCreated = true;
    return TRUE;
}

int CMainFrame::OnCreate()
{
    // The one-second timer.
    m_nTimer = platform::SetTimer(GetSafeHwnd(), FRAME_TIMER_ID, FRAME_TIMER_PERIOD);
    if (!m_nTimer)
        platform::MessageBox(zk::LoadString(20312), zk::LoadString(20313), MB_OK | MB_ICONWARNING);

    setWindowTitle(zk::LoadString(57344));
    resize(1280, 860);
    m_pMdiArea = new QMdiArea(this);
    setCentralWidget(m_pMdiArea);
    m_pMenu = std::make_unique<CMainMenu>(menuBar(), this);

    if (!CreateMainToolBar())
        return -1;
    // The file-reading and calibration toolbars: hidden until reading or calibration needs them.
    m_wndReadBar = new QToolBar(zk::LoadString(20316), this);
    m_wndReadBar->setObjectName(QStringLiteral("259"));
    addToolBar(Qt::TopToolBarArea, m_wndReadBar);
    m_wndReadBar->hide();
    m_wndCalibrBar = new QToolBar(zk::LoadString(20317), this);
    m_wndCalibrBar->setObjectName(QStringLiteral("213"));
    addToolBar(Qt::TopToolBarArea, m_wndCalibrBar);
    m_wndCalibrBar->hide();
    if (!CreateViewBar() || !CreatePageBar() || !CreateStatusBar())
        return -1;

    RegisterCommands();

    // From now on the kernel's notifications reach the frame.
    m_Kernel.SetNotifyWnd(this, WM_KERNEL_NOTIFY);

    RefreshViewBar();
    // The labels of the menu come from the string table.
    RelabelMenu();

    m_nCurTime = m_nStartTime;
    ShowClock();
    LayoutPageBar();
    FillPageTabs();
    FillProfileCombo();

    m_strBaseTitle = QStringLiteral(" %1 ").arg(GetSystemTitle());
    SetTitle(m_strBaseTitle);

    m_pMenu->InsertSeparatorBefore(cmd::ID_RESTORE_ALL);
    for (int p = 0; p < 8; ++p)
        if (QMenu* menu = m_pMenu->Popup(p))
            connect(menu, &QMenu::aboutToShow, this, [this] {
                FillRecentMenus();
                UpdateCommandStates();
            });
    FillRecentMenus();
    UpdateCommandStates();
    m_UpdateTimer.start();
    return 0;
}

bool CMainFrame::CreateMainToolBar()
{
    m_wndToolBar = new QToolBar(QStringLiteral("Zelkor"), this);
    m_wndToolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    for (const ToolButton& b : kToolButtons) {
        if (b.command == 0) {
            m_wndToolBar->addSeparator();
            continue;
        }
        QAction* action = m_pMenu->Action(b.command);
        if (!action)
            action = m_pMenu->AddCommand(b.command, zk::LoadString(b.command));
        action->setIcon(ToolImage(style(), b.image));
        QString tip = action->text();
        tip.remove(QLatin1Char('&'));
        action->setToolTip(tip);
        m_wndToolBar->addAction(action);
    }
    // The hardware-profile selector beside the toolbar.
    m_wndProfileCombo = new QComboBox(this);
    m_wndProfileCombo->setObjectName(QString::number(cmd::IDC_PROFILE_COMBO));
    m_wndProfileCombo->setMinimumWidth(200);
    m_wndToolBar->addSeparator();
    m_wndToolBar->addWidget(m_wndProfileCombo);
    return true;
}

bool CMainFrame::CreateViewBar()
{
    m_wndViewBar = new QDockWidget(this);
    m_wndViewBar->setObjectName(QStringLiteral("177"));
    m_wndViewBar->setFeatures(QDockWidget::DockWidgetMovable);
    m_wndViewBar->setTitleBarWidget(new QWidget(m_wndViewBar));
    auto* body = new QWidget(m_wndViewBar);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(5, 5, 5, 5);
    auto add = [this](int id, QWidget* w) {
        w->setObjectName(QString::number(id));
        m_ViewBarCtrls.insert(id, w);
        return w;
    };
    auto field = [](QWidget* parent) {
        auto* l = new QLabel(parent);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(70);
        return l;
    };
    grid->addWidget(add(IDC_VB_CHANNEL, new QLabel(body)), 0, 0);
    grid->addWidget(add(IDC_VB_OSC, new QLabel(body)), 0, 1, Qt::AlignRight);
    auto* panel = new QFrame(body);
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setMinimumSize(150, 200);
    grid->addWidget(add(IDC_VB_PANEL, panel), 1, 0, 1, 2);
    grid->setRowStretch(1, 1);
    auto* showAll = new QCheckBox(body);
    showAll->setTristate(true);
    grid->addWidget(add(IDC_VB_SHOWALL, showAll), 2, 0, 1, 2);
    auto* oscAll = new QCheckBox(body);
    oscAll->setTristate(true);
    grid->addWidget(add(IDC_VB_OSCALL, oscAll), 3, 0, 1, 2);
    grid->addWidget(add(IDC_VB_FRAME_LABEL, new QLabel(body)), 4, 0);
    grid->addWidget(add(IDC_VB_FRAME, field(body)), 4, 1);
    grid->addWidget(add(IDC_VB_GROUP_LABEL, new QLabel(body)), 5, 0, 1, 2);
    grid->addWidget(add(IDC_VB_GROUPS, new QComboBox(body)), 6, 0, 1, 2);
    auto* filter = new QPushButton(body);
    grid->addWidget(add(int(cmd::IDC_VIEWBAR_FILTER), filter), 7, 0, 1, 2);
    auto* clock = new QPushButton(body);
    grid->addWidget(add(int(cmd::IDC_CLOCK), clock), 8, 0, 1, 2);
    connect(clock, &QPushButton::clicked, this, [this] { OnClockClick(); });
    grid->addWidget(add(IDC_VB_HITS_LABEL, new QLabel(body)), 9, 0);
    grid->addWidget(add(IDC_VB_HITS, field(body)), 9, 1);
    grid->addWidget(add(IDC_VB_COUNTS_LABEL, new QLabel(body)), 10, 0);
    grid->addWidget(add(IDC_VB_COUNTS, field(body)), 10, 1);
    // The controls that act on the channels and groups belong with the channel panel.
    showAll->setEnabled(false);
    oscAll->setEnabled(false);
    m_ViewBarCtrls.value(IDC_VB_GROUPS)->setEnabled(false);
    filter->setEnabled(false);
    m_wndViewBar->setWidget(body);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndViewBar);
    ShowHitTotal(-1);
    ShowCountTotal(-1);
    return true;
}

bool CMainFrame::CreatePageBar()
{
    m_wndPageBar = new QToolBar(this);
    m_wndPageBar->setObjectName(QStringLiteral("135"));
    m_pPageTabs = new QTabBar(m_wndPageBar);
    m_pPageTabs->setObjectName(QStringLiteral("1001"));
    m_wndPageBar->addWidget(m_pPageTabs);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndPageBar);
    m_wndPageBar->hide();
    return true;
}

bool CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    const QFontMetrics fm(bar->font());
    const int narrow = fm.horizontalAdvance(zk::LoadString(1483));
    const int wide = fm.horizontalAdvance(zk::LoadString(1484));
    // Panes 1 and 3 take the mean of the two widths; pane 2 keeps the narrow one.
    const int mean = int(std::lround((narrow + wide) / 2.0));
    const int widths[4] = {0, mean, narrow, mean};
    for (int i = 1; i < 4; ++i) {
        auto* pane = new QLabel(bar);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        pane->setMinimumWidth(widths[i]);
        bar->addPermanentWidget(pane);
        m_pStatusPanes[i] = pane;
    }
    return true;
}

// ---- commands ----------------------------------------------------------------------------------

void CMainFrame::OnCommand(UINT command, std::function<void()> handler)
{
    m_Commands.insert(command, std::move(handler));
}

void CMainFrame::OnUpdate(UINT command, std::function<void(QAction*)> update)
{
    m_Updates.insert(command, std::move(update));
}

void CMainFrame::DispatchCommand(UINT command)
{
    // A command runs only while the update pass lets it.
    UpdateCommandStates();
    QAction* action = Action(command);
    if (action && !action->isEnabled())
        return;
    auto it = m_Commands.constFind(command);
    if (it != m_Commands.constEnd())
        (*it)();
}

void CMainFrame::RegisterCommands()
{
    OnCommand(cmd::ID_APP_EXIT, [this] { close(); });
    OnCommand(cmd::ID_APP_ABOUT, [this] {
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
            app->OnAbout();
    });
    OnCommand(cmd::ID_WINDOW_CASCADE, [this] { m_pMdiArea->cascadeSubWindows(); });
    OnCommand(cmd::ID_WINDOW_TILE_HORZ, [this] { OnTile(); });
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
    c.nState = m_Kernel.GetSystemState();
    c.bReading = m_Kernel.m_bReadingFile;
    c.bReadPaused = m_bReadPaused;
    c.bOnline = m_Kernel.IsOffline() ? 0 : 1;
    c.bLogin = m_Kernel.IsEnableLogin(0) ? 1 : 0;
    c.bReady = m_Kernel.m_bReady;
    c.bStartAllowed = m_Kernel.m_bStartAllowed;
    c.bDataLoaded = m_Kernel.m_bFileLoaded;
    c.bSdoLoaded = m_Kernel.m_bFileConfig;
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
    // The criterion windows, the synchronised view, the correlation manager's windows and the
    // oscillogram frames of a loaded file join with their subsystems; until then none exists.
    return c;
}

void CMainFrame::UpdateCommandStates()
{
    if (!m_pMenu)
        return;
    SCommandConditions c = GatherConditions();
    // The oscillograph stops as soon as the kernel no longer allows recording while it runs.
    if (CCommandStates::OscStopNeeded(c) && m_Commands.contains(cmd::ID_OSC_STOP)) {
        OnOscStop();
        c.nSdoState = m_Kernel.GetSdoState();
    }
    for (auto it = m_pMenu->Actions().constBegin(); it != m_pMenu->Actions().constEnd(); ++it) {
        const UINT command = it.key();
        QAction* action = it.value();
        const bool handled = m_Commands.contains(command);
        if (CCommandStates::Has(command)) {
            const SCommandState state = CCommandStates::Query(command, c);
            action->setEnabled(handled && state.nEnabled != 0);
            if (state.nChecked >= 0) {
                action->setCheckable(true);
                action->setChecked(state.nChecked != 0);
            }
            continue;
        }
        const auto update = m_Updates.constFind(command);
        if (update != m_Updates.constEnd())
            (*update)(action);
        else
            action->setEnabled(handled);
    }
    if (QWidget* filter = m_ViewBarCtrls.value(int(cmd::IDC_VIEWBAR_FILTER)))
        filter->setEnabled(m_Commands.contains(cmd::IDC_VIEWBAR_FILTER) &&
                           CCommandStates::Query(cmd::IDC_VIEWBAR_FILTER, c).nEnabled != 0);
}

void CMainFrame::OnShowMarkers()
{
    // Every 2-D window is told to redraw with or without its markers; none exists yet.
    m_bShowMarkers = m_bShowMarkers ? 0 : 1;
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
    m_pMenu->SetRecentEntries(ID_FILE_MRU_FILE1, texts(app->RecentFileList()));
    m_pMenu->SetRecentEntries(ID_FILE_MRU_SDO1, texts(app->RecentSdoList()));
}

void CMainFrame::RelabelMenu()
{
    if (m_pMenu)
        m_pMenu->RelabelMenu();
}

void CMainFrame::SetMenuItemText(UINT command, UINT stringId)
{
    if (m_pMenu)
        m_pMenu->SetMenuItemText(command, stringId);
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
    if (m_bRegionMode)
        m_bRegionMode = 0;
    m_bShiftMode = 0;
}

void CMainFrame::OnZoomOut()
{
    m_bZoomMode = 0;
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
}

void CMainFrame::OnClockClick()
{
    m_bClockHms = !m_bClockHms;
    ShowClock();
}

void CMainFrame::OnRestoreAll()
{
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        (*it)->setFocus();
        (*it)->showNormal();
    }
    OnTile();
}

void CMainFrame::OnTile()
{
    // Horizontal tiling stacks the children one under the other; with Shift held they stand side
    // by side.
    const bool vertical = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_pMdiArea->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect area = m_pMdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        windows[i]->showNormal();
        if (vertical) {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        } else {
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        }
    }
}

void CMainFrame::OnViewViewBar()
{
    m_bViewBar = !m_bViewBar;
    m_wndViewBar->setVisible(m_bViewBar != 0);
    for (const LabelText& t : kViewBarLabels)
        if (QWidget* w = m_ViewBarCtrls.value(t.control))
            w->setProperty("text", zk::LoadString(t.stringId));
    LayoutPageBar();
}

// ---- title -------------------------------------------------------------------------------------

void CMainFrame::SetTitle(const QString& title)
{
    m_strTitle = title;
    setWindowTitle(title);
}

QString CMainFrame::ModelName(uint16_t systemType, uint32_t cpiidVersion)
{
    switch (systemType) {
    case 2:
        return QStringLiteral("Zelkor PB-N");
    case 3:
    case 4:
        return QStringLiteral("Zelkor PB-1");
    case 5:
        return QStringLiteral("Zelkor RQ-1");
    case 6:
        return QStringLiteral("Zelkor NXM-2");
    case 7:
        return cpiidVersion == 44834 ? QStringLiteral("Zelkor PB-1GE") : QStringLiteral("Zelkor PB-1E");
    default:
        return QStringLiteral("Zelkor NXM-1");
    }
}

QString CMainFrame::GetModelName()
{
    return ModelName(m_Kernel.GetSystemType(), m_Kernel.GetContrCPIIDVersion());
}

void CMainFrame::RebuildTitle()
{
    m_strTitle = QStringLiteral(" %1 ").arg(GetSystemTitle());
    m_strBaseTitle = m_strTitle;
    setWindowTitle(m_strTitle);
}

// ---- view bar ------------------------------------------------------------------------------------

QString CMainFrame::ViewBarText(int id) const
{
    const QWidget* w = m_ViewBarCtrls.value(id);
    return w ? w->property("text").toString() : QString();
}

void CMainFrame::ShowClock()
{
    QWidget* clock = m_ViewBarCtrls.value(int(cmd::IDC_CLOCK));
    if (!clock)
        return;
    const uint32_t elapsed = m_nCurTime - m_nStartTime;
    const QString text =
        m_bClockHms ? QString::asprintf("%02u:%02u:%02u''", elapsed / 3600, elapsed % 3600 / 60, elapsed % 60)
                    : QString::asprintf("%u''", elapsed);
    clock->setProperty("text", text);
}

void CMainFrame::ShowHitTotal(int64_t n)
{
    if (QWidget* w = m_ViewBarCtrls.value(IDC_VB_HITS))
        w->setProperty("text", n < 0 ? QStringLiteral("0") : QString::asprintf(" %u", uint32_t(n)));
}

void CMainFrame::ShowCountTotal(double x)
{
    QWidget* w = m_ViewBarCtrls.value(IDC_VB_COUNTS);
    if (!w)
        return;
    QString text;
    if (x < 0)
        text = QStringLiteral("0");
    else if (x > 1e8)
        text = QString::asprintf("%.2e", x);
    else
        text = QString::asprintf("%u", uint32_t(RoundToInt(x)));
    w->setProperty("text", text);
}

void CMainFrame::RefreshViewBar()
{
    for (const LabelText& t : kViewBarLabels)
        if (QWidget* w = m_ViewBarCtrls.value(t.control))
            w->setProperty("text", zk::LoadString(t.stringId));
    // The profile selector stays off while a file's settings are in force or the devices are not
    // ready.
    if (m_wndProfileCombo)
        m_wndProfileCombo->setEnabled(!m_Kernel.m_bFileLoaded && !m_Kernel.m_bFileConfig &&
                                      m_Kernel.m_bReady && m_wndProfileCombo->count() > 0);
}

void CMainFrame::LayoutPageBar() {}

int CMainFrame::FillPageTabs()
{
    // The page bar shows only with two or more pages.
    m_wndPageBar->setVisible(m_pPageTabs->count() >= 2);
    return 1;
}

void CMainFrame::FillProfileCombo()
{
    if (!m_wndProfileCombo)
        return;
    m_wndProfileCombo->clear();
    QStringList names;
    m_Kernel.H_GetProfileNames(&names);
    m_wndProfileCombo->addItems(names);
    m_wndProfileCombo->setEnabled(false);
}

// ---- closing ---------------------------------------------------------------------------------------

bool CMainFrame::IsMeasuringOrReading()
{
    const UINT state = m_Kernel.GetSystemState();
    return state == SYS_RUNNING || state == SYS_PAUSED || state == SYS_BUSY || m_Kernel.m_bReadingFile;
}

BOOL CMainFrame::QueryExit()
{
    if (!m_bAskExit)
        return FALSE;
    // Paused and busy count as running: ending then would close the files without the stop that
    // completes their measurement record.
    if (IsMeasuringOrReading()) {
        platform::MessageBox(zk::LoadString(107), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
        return FALSE;
    }
    if (!CMsgMan::YesNoMsg(141))
        return FALSE;
    SaveState();
    CloseMeasFiles();
    return m_Kernel.QueryExit();
}

BOOL CMainFrame::DestroyWindow()
{
    if (m_bClosed)
        return TRUE;
    if (!QueryExit())
        return TRUE;
    TearDown();
    return TRUE;
}

void CMainFrame::TearDown()
{
    m_UpdateTimer.stop();
    if (m_nTimer) {
        platform::KillTimer(GetSafeHwnd(), m_nTimer);
        m_nTimer = 0;
    }
    delete m_pDataFile;
    m_pDataFile = nullptr;
    delete m_pSdoFile;
    m_pSdoFile = nullptr;
    for (FilterViewEntry& e : m_pFilterViews) {
        if (e.pView)
            e.pView->close();
        delete e.pView;
    }
    m_pFilterViews.clear();
    m_nFilterViews = 0;
    WriteFileNaming();
    m_bClosed = true;
}

void CMainFrame::WriteFileNaming()
{
    const QString files = QStringLiteral("Files");
    platform::WriteProfileInt(files, QStringLiteral("NumDataFile"), g_nNumDataFile);
    platform::WriteProfileInt(files, QStringLiteral("NumSDOFile"), g_nNumSdoFile);
    platform::WriteProfileString(files, QStringLiteral("BaseDataName"),
                                 QFileInfo(g_strDataBaseName).completeBaseName());
    platform::WriteProfileString(files, QStringLiteral("BaseSDOName"),
                                 QFileInfo(g_strSdoBaseName).completeBaseName());
    platform::WriteProfileString(files, QStringLiteral("Date"), CZELKOR16RApp::TodayBaseName());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!m_bClosed)
        DestroyWindow();
    if (!m_bClosed) {
        event->ignore();
        return;
    }
    event->accept();
    // The end of the frame ends the message loop.
    QCoreApplication::quit();
}

void CMainFrame::StopNow()
{
    m_Kernel.m_bReadingFile = 0;
    const UINT state = m_Kernel.GetSystemState();
    if (state == SYS_RUNNING || state == SYS_PAUSED) {
        m_Kernel.SetSystemState(SYS_BUSY);
        DoStopSystem();
    }
}

bool CMainFrame::QueryEndSession(bool interactive)
{
    if (m_bClosed)
        return true;
    if (IsMeasuringOrReading()) {
        if (interactive) {
            // Ending the session now would cut the measurement and leave its files open.
            platform::MessageBox(zk::LoadString(107), zk::ModuleAppName(), MB_OK | MB_ICONWARNING);
            return false;
        }
        StopNow();
    }
    if (interactive) {
        DestroyWindow();
        if (!m_bClosed)
            return false;
        hide();
        return true;
    }
    CloseForSessionEnd();
    return true;
}

void CMainFrame::CloseForSessionEnd()
{
    if (m_bClosed || !m_bCreated || !m_bAskExit)
        return;
    StopNow();
    SaveState();
    CloseMeasFiles();
    m_Kernel.QueryExit();
    TearDown();
}

// ---- measurement workers -------------------------------------------------------------------------

bool CMainFrame::RunWorker(std::function<void()> fn)
{
    try {
        platform::CWorkerThread* thread = platform::CWorkerThread::Create(std::move(fn), true, true);
        thread->Resume();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CMainFrame::RunOnUiThread(const std::function<void()>& fn)
{
    SendMessage(GetSafeHwnd(), WM_FRAME_CALL, 0, reinterpret_cast<LPARAM>(&fn));
}

void CMainFrame::StartSystem(int startOsc)
{
    CMeasControl::StartSystem(startOsc);
}

void CMainFrame::StopSystem()
{
    CMeasControl::StopSystem();
}

void CMainFrame::StartNewMeasWorker(int autoFlag)
{
    CMeasControl::StartNewMeasWorker(autoFlag);
}

namespace
{

CMainFrame::DialogHook& FrameDialogHook()
{
    static CMainFrame::DialogHook hook;
    return hook;
}

} // namespace

CMainFrame::DialogHook CMainFrame::SetDialogHook(DialogHook hook)
{
    DialogHook previous = std::move(FrameDialogHook());
    FrameDialogHook() = std::move(hook);
    return previous;
}

IMeasSummEnv& CMainFrame::MeasEnv()
{
    return *m_pMeasEnv;
}

int CMainFrame::RunMeasDialog(CMeasSummModel& values)
{
    CMeasSumm dlg(this, *m_pMeasEnv);
    dlg.m_Data = values;
    int result = IDCANCEL;
    if (FrameDialogHook()) {
        dlg.OnInitDialog();
        result = FrameDialogHook()(dlg);
    } else {
        result = dlg.DoModal();
    }
    values = dlg.m_Data;
    return result;
}

int CMainFrame::RunMarkerDialog(LONG time, QString* text)
{
    CMarkerTextDlg dlg(this);
    dlg.m_nTime = time;
    int result = IDCANCEL;
    if (FrameDialogHook()) {
        dlg.OnInitDialog();
        result = FrameDialogHook()(dlg);
    } else {
        result = dlg.DoModal();
    }
    *text = dlg.m_strText;
    return result;
}

BOOL CMainFrame::PromptSaveFileName(QString* path, BOOL open, const QString& filter,
                                    const QString& defaultExt, const QString& fileName, const QString& folder)
{
    return CZELKOR16RApp::FileDialog(path, open, filter, defaultExt, fileName, folder);
}

int CMainFrame::ReportUnavailable(const QString& what)
{
    QString name = what;
    name.remove(QLatin1Char('&'));
    return CMsgMan::ErrMsg(QStringLiteral("Функция недоступна в этой версии программы:\n%1").arg(name));
}

// ---- file openers ----------------------------------------------------------------------------------

int CMainFrame::DataFileOpen(const QString& path, int, int)
{
    return ReportUnavailable(zk::LoadString(27029) + QLatin1Char('\n') + path);
}

int CMainFrame::SdoFileOpen(const QString& path, int)
{
    return ReportUnavailable(zk::LoadString(27032) + QLatin1Char('\n') + path);
}

int CMainFrame::ClbFileOpen(const QString& path, int)
{
    return ReportUnavailable(zk::LoadString(27093) + QLatin1Char('\n') + path);
}

int CMainFrame::LocFileOpen(const QString& path, int)
{
    return ReportUnavailable(zk::LoadString(27083) + QLatin1Char('\n') + path);
}

void CMainFrame::PictureFileOpen(const QString&)
{
    // Pictures go to the open background-picture windows; there are none.
}

void CMainFrame::AseFileOpen(const QString&)
{
    // Meshes go to the open mesh windows; there are none.
}

int CMainFrame::LoadProject(const QString& path)
{
    return ReportUnavailable(zk::LoadString(27035) + QLatin1Char('\n') + path);
}

int CMainFrame::OpenFilterView(const QString& data, const QString&, const QString&, const QString&)
{
    return ReportUnavailable(zk::LoadString(27040) + QLatin1Char('\n') + data);
}

int CMainFrame::DoDataExport(const QString& data, const QString&, const QString&)
{
    return ReportUnavailable(zk::LoadString(27044) + QLatin1Char('\n') + data);
}

void CMainFrame::DoSDOExport(const QString& sdo, const QString& output, const QString&)
{
    if (sdo.isEmpty() || output.isEmpty())
        return;
    ReportUnavailable(zk::LoadString(27045) + QLatin1Char('\n') + sdo);
}

// ---- stored-data views in the Window menu ------------------------------------------------------------

bool CMainFrame::AddFilterView(QWidget* view, int id)
{
    if (m_nFilterViews >= 5 || !view)
        return false;
    UpdateFilterViewMenu(1);
    m_pFilterViews.push_back({view, id});
    m_nFilterViews = int(m_pFilterViews.size());
    UpdateFilterViewMenu(0);
    return true;
}

void CMainFrame::UpdateFilterViewMenu(int remove)
{
    // The views' entries stand in view order in front of the Window menu's sixth item.
    QMenu* window = m_pMenu ? m_pMenu->Popup(m_pMenu->PopupOffset() + 6) : nullptr;
    if (!window)
        return;
    for (int i = m_nFilterViews - 1; i >= 0; --i) {
        const UINT command = cmd::ID_FILTER_VIEW1 + UINT(i);
        if (remove) {
            if (QAction* a = m_pMenu->Action(command))
                window->removeAction(a);
            continue;
        }
        QAction* a = m_pMenu->Action(command);
        if (!a) {
            // The entry's command is made with the first view that needs it.
            a = m_pMenu->AddCommand(command, QString());
            OnCommand(command, [this, command] { OnFilterViewCommand(command); });
            connect(a, &QAction::triggered, this, [this, command] { DispatchCommand(command); });
        }
        a->setText(size_t(i) < m_pFilterViews.size() && m_pFilterViews[size_t(i)].pView
                       ? m_pFilterViews[size_t(i)].pView->windowTitle()
                       : QString());
        const QList<QAction*> items = window->actions();
        QAction* before = items.size() > 5 ? items[5] : nullptr;
        window->insertAction(before, a);
    }
}

void CMainFrame::OnFilterViewCommand(UINT command)
{
    QAction* a = Action(command);
    if (!a)
        return;
    for (FilterViewEntry& e : m_pFilterViews)
        if (e.pView && e.pView->windowTitle() == a->text()) {
            e.pView->showNormal();
            e.pView->activateWindow();
        }
}

LRESULT CMainFrame::OnFilterViewClosed(WPARAM id, LPARAM closed)
{
    if (m_nFilterViews == 0)
        return 0;
    if (closed == 0) {
        UpdateFilterViewMenu(1);
        UpdateFilterViewMenu(0);
        return 0;
    }
    for (size_t i = 0; i < m_pFilterViews.size(); ++i) {
        if (m_pFilterViews[i].nId != int(id))
            continue;
        QWidget* view = m_pFilterViews[i].pView;
        UpdateFilterViewMenu(1);
        m_pFilterViews.erase(m_pFilterViews.begin() + ptrdiff_t(i));
        m_nFilterViews = int(m_pFilterViews.size());
        if (view) {
            view->close();
            view->deleteLater();
        }
        if (m_nFilterViews > 0)
            UpdateFilterViewMenu(0);
        break;
    }
    return 0;
}

// ---- what the notifications do on windows and managers ------------------------------------------------
// The location manager, the correlation and histogram manager, the criterion windows, the channel
// panel, the synchronised view and the data windows join the frame with their subsystems; while
// one is absent its step does nothing and nothing of it is open.

bool CMainFrame::IsLocationOpen() const
{
    return false;
}
bool CMainFrame::IsVelocityOpen() const
{
    return false;
}
bool CMainFrame::IsCalibrationOpen() const
{
    return false;
}
bool CMainFrame::HasEntropyWnd() const
{
    return false;
}
void CMainFrame::PostManNewData(uint32_t, int) {}
void CMainFrame::EntropyNewData(int) {}
void CMainFrame::LocalProcessNewData(int, UINT, int) {}
void CMainFrame::LocalProcessCalibrData(int, int) {}
void CMainFrame::LocalProcessVelocityData(int) {}
void CMainFrame::SyncViewAddRecords() {}
void CMainFrame::LocalRestartGroups() {}
void CMainFrame::SaveState() {}
void CMainFrame::LocalSetGroupsDataHeader() {}
void CMainFrame::LocalRestartVelocity() {}
void CMainFrame::LocalSetCalibrDataHeader() {}
void CMainFrame::PostManQueryStart(uint32_t) {}
void CMainFrame::EntropyQueryStart() {}
void CMainFrame::LocalSaveLocFilterFiles() {}
void CMainFrame::LocalSaveCalibrFilterFile() {}
void CMainFrame::ApplyCommonAxis(LPARAM) {}
void CMainFrame::LocalUpdateWindows(LPARAM) {}
void CMainFrame::EntropyClearAccumulation(LPARAM) {}
void CMainFrame::PostManClearAccumulation(LPARAM) {}
void CMainFrame::UpdateTimeUnits() {}
void CMainFrame::DrawChannelColors(int) {}
void CMainFrame::DrawChannelStatus() {}
void CMainFrame::UpdateParamTitle(int) {}
void CMainFrame::SelectUserFont(int) {}
void CMainFrame::SetBoardStatus(int, int) {}
void CMainFrame::ViewWndRebuild(uint32_t) {}
void CMainFrame::LocalCloseAll(uint32_t) {}
void CMainFrame::SyncViewQueryStart() {}
void CMainFrame::OnAlarmMarker(const std::vector<uint32_t>&) {}
void CMainFrame::OnAlarmPicture(const std::vector<uint32_t>&) {}
void CMainFrame::StartCalibrStep() {}

void CMainFrame::ShowOscCount() {}

void CMainFrame::OnTimeMarker(int)
{
    // Every 2-D window adds the marker to its plot (none exists yet); its text starts empty.
    m_arrMarkerText.append(QString());
}

void CMainFrame::SaveCfgToDataFile(LPARAM)
{
    // Only reached while a data file is loaded, which needs the data-file opener.
}

void CMainFrame::PumpPendingMessages()
{
    if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
        app->PumpPendingMessages();
}
