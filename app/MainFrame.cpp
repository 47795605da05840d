// The frame's creation, title and closing. Its commands, bars, file openers, measurement hooks and
// the notifications' work on windows are in the MainFrame*.cpp files beside this one.
#include "MainFrame.h"

#include "desk/HotKeyTable.h"

#include "FrameFilterEnv.h"
#include "FrameServices.h"
#include "location/module/LocationModule.h"
#include "calibration/module/VelocityModule.h"
#include "KernelMeasPort.h"
#include "MeasSummEnv.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "desk/AlarmEnv.h"
#include "desk/AlarmList.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "platform/MsgBox.h"
#include "platform/Profile.h"
#include "views/LengthUnits.h"
#include "windows/PostMan.h"
#include "windows/TimeWnd.h"

#include <QAudioDevice>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMediaDevices>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

namespace
{

// Where the frame's last place is remembered in the per-user profile.
const QString kPlaceSection = QStringLiteral("Settings");
const QString kPlaceEntry = QStringLiteral("FramePlacement");

} // namespace

// ---- construction ------------------------------------------------------------------------------

CMainFrame::CMainFrame(CKernel& kernel, QWidget* parent)
    : QMainWindow(parent), CMeasControl(std::make_unique<CKernelMeasPort>(kernel)), m_Kernel(kernel),
      m_pServices(std::make_unique<CFrameServices>(*this)), m_pCalibrPort(std::make_unique<CFrameCalibrPort>(*this)),
      m_pCalibr(std::make_unique<CCalibrModule>(kernel, *m_pServices, *m_pCalibrPort)),
      m_nCalibrEnable3(m_pCalibr->m_nEnable3), m_nCalibrEnableTest(m_pCalibr->m_nEnableTest),
      m_nCalibrEnableNoise(m_pCalibr->m_nEnableNoise), m_Notify(kernel, *this), m_pMeasEnv(std::make_unique<CMeasSummEnv>(MeasKernel()))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_strTodayBase = CZELKOR16RApp::TodayBaseName();
    m_bDataBaseToday = g_strDataBaseName == m_strTodayBase ? 1 : 0;
    m_bSdoBaseToday = g_strSdoBaseName == m_strTodayBase ? 1 : 0;

    m_nWaveDevices = int(QMediaDevices::audioOutputs().size());
    m_bSound = m_nWaveDevices != 0 ? 1 : 0;
    m_Kernel.H_SetSound(m_bSound);

    m_pFilterEnv = std::make_unique<CFrameFilterEnv>(*this, kernel);
    IFilterEnv::Set(m_pFilterEnv.get());

    m_UpdateTimer.setInterval(250);
    connect(&m_UpdateTimer, &QTimer::timeout, this, [this] {
        TickSettingsBaseline();
        UpdateCommandStates();
    });
}

CMainFrame::~CMainFrame()
{
    // A measurement worker still finishing (a stop whose state already shows) calls the frame's
    // hooks: it returns first. Then nothing may reach the frame through its handle while it goes,
    // and the kernel, which lives longer, must not keep a pointer to it.
    WaitForWorkers();
    DestroyHandle();
    // The modules go with the frame's members: the dispatcher's own calls fall back to the frame.
    m_Notify.SetLocation(nullptr);
    m_Notify.SetVelocity(nullptr);
    m_Notify.SetCalibration(nullptr);
    if (GetViewFrame() == this)
        SetViewFrame(nullptr);
    CLengthUnits::s_fnUnitSource = [] { return 0; };
    if (m_Kernel.GetNotifyWnd() == this)
        m_Kernel.SetNotifyWnd(nullptr, 0);
    if (m_nTimer)
        platform::KillTimer(GetSafeHwnd(), m_nTimer);
    for (FilterViewEntry& e : m_pFilterViews)
        delete e.pView;
    if (IFilterEnv::Get() == m_pFilterEnv.get())
        IFilterEnv::Set(nullptr);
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
        platform::MessageBox(zk::LoadString(ids::IDS_NO_TIMER), zk::LoadString(ids::IDS_INIT_ERROR),
                             MB_OK | MB_ICONWARNING);

    setWindowTitle(zk::LoadString(ids::IDS_APP_TITLE));
    RestorePlacement();
    m_pMdiArea = new QMdiArea(this);
    setCentralWidget(m_pMdiArea);
    m_pMenu = std::make_unique<CMainMenu>(menuBar(), this);

    if (!CreateMainToolBar())
        return -1;
    // The file-reading and calibration toolbars: hidden until reading or calibration needs them.
    m_wndReadBar = new QToolBar(zk::LoadString(ids::IDS_READ_BAR), this);
    m_wndReadBar->setObjectName(QStringLiteral("259"));
    addToolBar(Qt::TopToolBarArea, m_wndReadBar);
    m_wndReadBar->hide();
    m_wndCalibrBar = new QToolBar(zk::LoadString(ids::IDS_CALIBR_BAR), this);
    m_wndCalibrBar->setObjectName(QStringLiteral("213"));
    addToolBar(Qt::TopToolBarArea, m_wndCalibrBar);
    m_wndCalibrBar->hide();
    if (!CreateViewBar() || !CreatePageBar() || !CreateStatusBar())
        return -1;

    InstallLengthUnitSource();
    CreateCriteria();
    CreateLocation(); // before the desktop windows
    CreateVelocity();
    PlugCalibration();
    CreatePostMan();
    CreateDesk();
    RegisterCommands();
    if (!CreateViewParts())
        return -1;
    // The desktop's data windows whose blocks exist.
    if (!CreateDesktopWindows())
        return -1;

    // From now on the kernel's notifications reach the frame.
    m_Kernel.SetNotifyWnd(this, WM_KERNEL_NOTIFY);

    RefreshViewBar();
    // The labels of the menu come from the string table; the desktop as it was stored.
    RelabelMenu();
    if (RestoreState())
        ShowPage(int(m_Pages.Current()), 0);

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
    InstallWindowList();
    FillRecentMenus();
    UpdateCommandStates();
    m_UpdateTimer.start();
    // The configuration as the program completed it from the file is what the exit compares with.
    AcceptSettingsAsSaved();
    return 0;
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

// ---- closing ---------------------------------------------------------------------------------------

bool CMainFrame::IsMeasuringOrReading()
{
    // A measurement worker (a new measurement being prepared, a start, a stop, a restart) counts
    // as measuring: what it changes is not replaced under it.
    const UINT state = m_Kernel.GetSystemState();
    return state == SYS_RUNNING || state == SYS_PAUSED || state == SYS_BUSY || m_Kernel.m_bReadingFile ||
           MeasWorkerActive();
}

bool CMainFrame::WaitForChannelWork(const QString& file)
{
    m_Kernel.H_WaitForChannelWork();
    return NoMeasurementStarted(file);
}

bool CMainFrame::NoMeasurementStarted(const QString& file)
{
    if (!IsMeasuringOrReading())
        return true;
    // A measurement started meanwhile (an automatic restart): the operator learns why the file
    // was not opened.
    CMsgMan::ErrMsg(zk::FormatString<ids::IDS_NOT_OPENED_MEAS_STARTED>(file));
    return false;
}

BOOL CMainFrame::QueryExit()
{
    if (!m_bAskExit)
        return FALSE;
    // Paused and busy count as running: ending then would close the files without the stop that
    // completes their measurement record.
    const auto refusedWhileMeasuring = [this] {
        if (!IsMeasuringOrReading())
            return false;
        platform::MessageBox(zk::LoadString(ids::IDS_RUNNING_NO_EXIT), zk::ModuleAppName(),
                             MB_OK | MB_ICONWARNING);
        return true;
    };
    if (refusedWhileMeasuring())
        return FALSE;
    if (!CMsgMan::YesNoMsg(ids::IDS_ASK_EXIT))
        return FALSE;
    // The modules' own questions (a changed location or velocity measurement to save) come before
    // the desktop is stored and the settings question, so the settings saved name what was saved.
    for (const auto& [module, ids] : m_Modules)
        if (!module->QueryClose())
            return FALSE;
    // The questions' loops served the frame's notices: an automatic restart may have started the
    // next measurement meanwhile (or its worker runs), whose files only its stop completes.
    if (refusedWhileMeasuring())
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

void CMainFrame::RestorePlacement()
{
    const QByteArray geometry = platform::GetProfileBinary(kPlaceSection, kPlaceEntry);
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        return;
    // The first start: most of the screen's free area, in its middle.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(1024, 700);
        return;
    }
    const QRect avail = screen->availableGeometry();
    QRect r(QPoint(), avail.size() * 9 / 10);
    r.moveCenter(avail.center());
    setGeometry(r);
}

void CMainFrame::SavePlacement()
{
    if (isVisible())
        platform::WriteProfileBinary(kPlaceSection, kPlaceEntry, saveGeometry());
}

void CMainFrame::TearDown()
{
    // An open project is written before the frame goes.
    CloseProject();
    SavePlacement();
    DestroyLocation();
    CloseCalibration();
    DeleteVelocity();
    m_pPostMan.reset();
    DestroyDataWindows();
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
    CZELKOR16RApp::StoreFileNaming(g_strDataBaseName, g_nNumDataFile, g_strSdoBaseName, g_nNumSdoFile);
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
    // The end of the frame ends the message loop. Not through quit(): that asks every window to
    // close first, and the kernel's console refuses (closing it only puts it away), so the
    // program would stay behind without its frame.
    QCoreApplication::exit(0);
}

void CMainFrame::StopNow()
{
    // A measurement worker ends first: the stop here must not run beside it.
    WaitForWorkers();
    m_Kernel.m_bReadingFile = 0;
    const UINT state = m_Kernel.GetSystemState();
    if (state == SYS_RUNNING || state == SYS_PAUSED)
        m_Kernel.SetSystemState(SYS_BUSY);
    // The running measurement stops; an automatic restart prepared and not started ends too, its
    // empty files going.
    StopAtTurn(false);
}

bool CMainFrame::QueryEndSession(bool interactive)
{
    if (m_bClosed)
        return true;
    if (IsMeasuringOrReading()) {
        if (interactive) {
            // Ending the session now would cut the measurement and leave its files open.
            platform::MessageBox(zk::LoadString(ids::IDS_RUNNING_NO_EXIT), zk::ModuleAppName(),
                                 MB_OK | MB_ICONWARNING);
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
