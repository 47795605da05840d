// The frame's settings files: saving the kernel's configuration block store (with the desktop
// stored into it first) under a chosen name, and opening one. The system set-up and what the
// windows do after it, the restart of the hardware, the radio-station commands, the hardware
// profiles and the configuration wizard, and the system information block.
#include "MainFrame.h"

#include "SettingsReaction.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/SaveFile.h"
#include "common/TextField.h"
#include "datafiles/FilterView.h"
#include "desk/DeskStrings.h"
#include "desk/SyncView.h"
#include "desk/ViewWnd.h"
#include "files/FileStrings.h"
#include "kernel/DataMessages.h"
#include "kernel/Kernel.h"
#include "location/module/LocationModule.h"
#include "location/setup/SetupStrings.h"
#include "platform/MsgBox.h"
#include "views/GraphWnd.h"
#include "views/MyWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewMessages.h"
#include "windows/FrequencyWnd.h"
#include "windows/DataWndFactory.h"
#include "desk/ProjectFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <vector>
#include <QFileInfo>

namespace
{

constexpr WPARAM NOTIFY_LOC_WINDOWS = 10; // the dispatcher's code for the location windows
} // namespace

void CMainFrame::OnSaveConfig()
{
    const QString filter = zk::LoadString(desk::IDS_CFG_FILTER);
    const QString ext = zk::LoadString(desk::IDS_CFG_EXT);
    QString folder, name;
    const QString proposed = CopyAnsiToWide(m_MeasData.szConfigFile, 255);
    if (!CZELKOR16RApp::SplitFilePath(proposed, &folder, &name) || folder.isEmpty())
        folder = CZELKOR16RApp::GetFolder(QStringLiteral("CFG"), 1, QString());
    for (;;) {
        QString path;
        if (!PromptSaveFileName(&path, FALSE, filter, ext, name.isEmpty() ? QString() : folder + name, QString()))
            return;
        const bool existed = QFileInfo::exists(path);
        if (existed) {
            const QString ask = zk::LoadString(filestr::IDS_FILE_EXISTS)
                                    .replace(QLatin1String("%s"), QFileInfo(path).fileName());
            if (platform::MessageBox(ask, zk::ModuleAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
        }
        CZELKOR16RApp::SplitFilePath(path, &folder, &name);
        // Can the file be written? An existing file is not cut by the test: the kernel's writer
        // replaces it only with a complete one. A device, pipe or folder is no place for it (and a
        // pipe would hold the test's opening up).
        QFile test(path);
        if (!zk::IsPlainFileOrNew(path) || !test.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QString ask = zk::LoadString(ids::IDS_BAD_PATH).replace(QLatin1String("%s"), path);
            if (platform::MessageBox(ask, zk::ModuleAppName(), MB_YESNO | MB_ICONQUESTION) == IDYES)
                continue;
            return;
        }
        test.close();
        SaveState();
        if (m_Kernel.DoSaveConfig(path)) {
            CopyWideToAnsi(path, m_MeasData.szConfigFile, 255);
            CZELKOR16RApp::StoreFolder(path, QStringLiteral("CFG"), 0);
        } else if (!existed) {
            QFile::remove(path); // the empty file of the test
        }
        return;
    }
}

void CMainFrame::OnOpenConfig()
{
    QString path;
    const QString folder = CZELKOR16RApp::GetFolder(QStringLiteral("CFG"), 0, QString());
    if (!CZELKOR16RApp::PromptFileName(&path, TRUE, zk::LoadString(desk::IDS_CFG_FILTER),
                                       zk::LoadString(desk::IDS_CFG_EXT), QString(), folder))
        return;
    if (ConfigFileOpen(path))
        CZELKOR16RApp::StoreFolder(path, QStringLiteral("CFG"), 2);
}

int CMainFrame::ConfigFileOpen(const QString& path)
{
    // Not under a measurement (running, paused or being started or stopped) nor a replay, read
    // or paused: the configuration they work with stays.
    if (IsMeasuringOrReading() || m_bReadPaused || !WaitForChannelWork(path))
        return 0;
    if (m_Project.bOpen)
        QDir::setCurrent(QDir::fromNativeSeparators(CProjectFile::Folder(m_Project)));
    if (!m_Kernel.DoOpenConfig(path))
        return 0; // the kernel has told why; the desktop stays as it was
    m_nMaxChannel = m_Kernel.H_GetMaxChannel();
    // The settings of a stored file no longer stand: the oscillogram display ends with them.
    m_arOscFrames.clear();
    m_nOscFrames = 0;
    m_strSdoFile.clear();
    m_strSdoFilePath.clear();

    // The desktop of the new configuration: a window for every window block it holds, none for
    // the others; then the pages, alarms, criteria, fonts and window states of its blocks, so that
    // nothing of the old desktop is saved into the file later.
    for (int type : DesktopWindowTypes(true))
        ShowWindowType(type, m_Kernel.QueryBlock(UINT(type)) && CDataWndFactory::CanCreate(type) ? 1 : 0);
    RestoreState();
    FillPageTabs();
    ShowPage(int(m_Pages.Current()), 0);
    FillProfileCombo();
    // The measurement record came with the configuration; it names the file it came from.
    CopyWideToAnsi(path, m_MeasData.szConfigFile, 255);
    RefreshViewBar();
    ClearOscDisplay();
    DrawChannelColors(-1);
    AcceptSettingsAsSaved();
    return 1;
}

void CMainFrame::AcceptSettingsAsSaved()
{
    SaveState();
    m_bSettingsBaselinePending = m_Kernel.AcceptConfigAsSaved() ? 0 : 1;
}

void CMainFrame::TickSettingsBaseline()
{
    if (m_bSettingsBaselinePending)
        AcceptSettingsAsSaved();
}

// ---- Commands ---------------------------------------------------------------------------------------

void CMainFrame::RegisterConfigCommands()
{
    OnCommand(cmd::ID_GENERAL_SETTINGS, [this] { OnGeneralSettings(); });
    OnCommand(cmd::ID_SERV_SETTINGS, [this] { m_Kernel.H_ServSettings(); });
    OnCommand(cmd::ID_RADIO_STATUS, [this] { m_Kernel.H_OnShowRadioStatus(); });
    OnCommand(cmd::ID_RADIO_TUNING, [this] { OnRadioTuning(); });
    OnCommand(cmd::ID_RESTART, [this] { OnRestart(); });
    OnCommand(cmd::ID_CLEAR_WINDOWS, [this] { OnLocWindows(0); });
    OnCommand(cmd::ID_RESTORE_WINDOWS, [this] { OnLocWindows(1); });
    OnCommand(cmd::ID_BACK, [this] {
        m_bZoomMode = 0;
        m_bShiftMode = 0;
        m_bRegionMode = 0;
        if (QMdiSubWindow* sub = m_pMdiArea->activeSubWindow())
            if (auto* wnd = qobject_cast<CMyWnd*>(sub->widget())) {
                wnd->ResetScales();
                wnd->CancelPolygon();
            }
    });
    OnCommand(cmd::ID_PROFILES, [this] { OnProfiles(); });
    OnCommand(cmd::ID_CREATE_CONFIG, [this] { OnCreateConfig(); });
    // Not in the menus: reached by a hot key only.
    OnCommand(cmd::ID_FIX_SHELF, [this] { OnFixPlateau(); });
    if (m_wndProfileCombo)
        connect(m_wndProfileCombo, &QComboBox::activated, this, [this](int index) { OnProfileSelChange(index); });
}

void CMainFrame::OnFixPlateau()
{
    // Fixing a loading plateau clears the plateau and first-interval bits and raises the alarm
    // actions of key 54; releasing it sets them again and raises key 55.
    constexpr UINT kPlateauBits = 0x300000;
    constexpr UINT kKeyFixed = 54;
    constexpr UINT kKeyReleased = 55;
    m_bPlateauFixed = m_bPlateauFixed ? 0 : 1;
    m_Kernel.ChangeFlags(kPlateauBits, m_bPlateauFixed ? 0u : kPlateauBits);
    m_Kernel.H_CommandProcessing(m_bPlateauFixed ? kKeyFixed : kKeyReleased);
}

void CMainFrame::OnRadioTuning()
{
    m_bRadioTuning = !m_bRadioTuning;
    m_Kernel.H_PutTuningMode(m_bRadioTuning);
}

void CMainFrame::OnLocWindows(int restore)
{
    // The dispatcher clears (4) or restores (5) the correlation, histogram and location windows.
    PostNotify(NOTIFY_LOC_WINDOWS, restore ? 5 : 4);
    // One flag for both names: the restore command is enabled while the windows stand cleared.
    m_bLocWindowsCleared = restore ? 0 : 1;
    m_bWindowsCleared = m_bLocWindowsCleared;
}

// ---- The system set-up sheet and what the windows do after it ----------------------------------------

UINT CMainFrame::OnGeneralSettings()
{
    const UINT flags = m_Kernel.H_GeneralSettings();
    ApplySettingsChanges(flags);
    return flags;
}

void CMainFrame::ApplySettingsChanges(UINT flags)
{
    using R = CSettingsReaction;
    if (flags == 0)
        return;
    // 1. The shared pens and brushes.
    if (flags & R::CH_TOTAL_COLOUR)
        SendMessage(m_GDIContainer.GetSafeHwnd(), WM_GDI_DATA, VIEW_SHOW_CHANGED, 0);
    if (flags & R::CH_THICKNESS)
        SendMessage(m_GDIContainer.GetSafeHwnd(), WM_GDI_DATA, VIEW_CHANNEL_COLORS, 0);
    // 2. Every data window, in list order (a copy: a window may go meanwhile).
    const std::vector<CMyWnd*> windows = m_arrWindows;
    for (CMyWnd* wnd : windows) {
        if (std::find(m_arrWindows.begin(), m_arrWindows.end(), wnd) == m_arrWindows.end())
            continue;
        // Table and calibration windows draw no plot: the refresh leaves them alone.
        if (wnd->m_bNoGraph)
            continue;
        const uint32_t a = R::WindowActions(flags, wnd->m_nWndType);
        if (a & R::ACT_COLOURS)
            SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, VIEW_CHANNEL_COLORS, 0);
        auto* graph = dynamic_cast<CGraphWnd*>(wnd);
        if ((a & R::ACT_REDRAW) && graph)
            graph->RedrawNow();
        if (a & R::ACT_RESET_SPECTRA)
            if (auto* spectrum = dynamic_cast<CSpectrWnd*>(wnd))
                spectrum->ResetBuffers();
        if (a & R::ACT_OSC_SHOW)
            SendMessage(wnd->GetSafeHwnd(), WM_OSC_DATA, VIEW_SHOW_CHANGED, 0);
        if (a & R::ACT_OSC_COLOURS)
            SendMessage(wnd->GetSafeHwnd(), WM_OSC_DATA, VIEW_CHANNEL_COLORS, 0);
        if (a & R::ACT_UNITS) {
            if (graph) {
                for (CScaleWnd* axis : {graph->m_pXScale, graph->m_pYScale})
                    if (axis)
                        axis->UpdateUnits();
            }
            wnd->UpdateTitleUnits();
        }
    }
    // 3. The synchronised view's location columns follow the unit.
    if ((flags & R::CH_LENGTH_UNIT) && m_pSyncView && m_pLocation)
        m_pSyncView->SetLocColumns(m_pLocation->GetGroupType(SelectedGroup()));
    // 4. New channel names.
    if (flags & R::CH_NUMBERING) {
        ShowPage(int(m_Pages.Current()), 0);
        if (m_pLocation)
            m_pLocation->UpdateWindows(3);
        if (m_pViewWnd) {
            m_pViewWnd->Rebuild(UINT(m_Kernel.H_GetMaxChannel()));
            m_pViewWnd->UpdateButtons();
        }
    }
    // 5, 6. The text views' columns.
    if (flags & R::CH_FILTER_COLUMNS)
        for (const FilterViewEntry& e : m_pFilterViews)
            if (auto* view = qobject_cast<CFilterView*>(e.pView))
                view->ReloadData();
    if ((flags & R::CH_SYNC_COLUMNS) && m_pSyncView)
        m_pSyncView->CreateColumns();
}

// ---- Restart ----------------------------------------------------------------------------------------

void CMainFrame::OnRestart()
{
    // The restart stops the measurement and logs the devices in again: a measurement worker, one
    // at a time with the others. On a stopped system it waits until the one that runs has
    // returned; on a running or paused one it is asked at once and stops, at its turn, what runs
    // then.
    if (StoppedWithWorker())
        return;
    QString ask = zk::LoadString(ids::IDS_ASK_RESTART);
    if (m_Kernel.H_IsExternalFilterLoaded())
        ask += zk::LoadString(ids::IDS_FILTERS_LOST);
    if (platform::MessageBox(ask, zk::ModuleAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!LaunchMeasWorker([this] { RestartSystem(); }))
        CMsgMan::ErrMsg(QStringLiteral("Не удалось запустить поток перезапуска системы."));
}

void CMainFrame::RestartSystem()
{
    // The tuning mode is the window thread's: it is taken and cleared there.
    int tuning = 0;
    RunOnUi([&] {
        tuning = m_bRadioTuning;
        m_bRadioTuning = 0;
    });
    if (tuning)
        m_Kernel.H_PutTuningMode(0);
    // What runs at its turn stops, an automatic restart prepared and not started too (it never
    // starts): the restart ends stopped.
    StopAtTurn(true);
    m_Kernel.m_bStartAllowed = 0;
    m_Kernel.Relogin();
}

// ---- Hardware profiles and the configuration wizard ----------------------------------------------

void CMainFrame::FillProfileCombo()
{
    if (!m_wndProfileCombo)
        return;
    QStringList names;
    const int current = m_Kernel.H_GetProfileNames(&names);
    if (current < 0 || names.isEmpty())
        return;
    QSignalBlocker block(m_wndProfileCombo);
    m_wndProfileCombo->clear();
    m_wndProfileCombo->addItems(names);
    m_wndProfileCombo->setCurrentIndex(current);
    m_wndProfileCombo->setEnabled(true);
}

void CMainFrame::OnProfileSelChange(int index)
{
    m_bSettingsBaselinePending = 0; // the operator's choice is a change
    if (index < 0)
        return;
    m_Kernel.H_SetCurProfile(index);
    if (m_pLocation)
        m_pLocation->UpdateWindows(3);
    RefreshViewBar();
    DrawChannelColors(-1);
}

void CMainFrame::OnProfiles()
{
    // Not while the calibration measures on the devices (its profile is in force). A hot key
    // reaches this also while a file is replayed, and the profiles are edited then as well.
    if (IsCalibrRunning())
        return;
    m_Kernel.H_ConfigureProfiles();
    FillProfileCombo();
    if (m_pLocation)
        m_pLocation->UpdateWindows(3);
    RefreshViewBar();
    DrawChannelColors(-1);
}

void CMainFrame::OnCreateConfig()
{
    // The wizard replaces the channels: not while a measurement worker prepares, starts or stops
    // a measurement on them.
    if (MeasWorkerActive())
        return;
    m_Kernel.H_CreateConfig();
    m_nMaxChannel = m_Kernel.H_GetMaxChannel();
    FillProfileCombo();
    // The oscillogram frame shown in the view bar belongs to the old channel set.
    ClearOscDisplay();
    RefreshViewBar();
    DrawChannelColors(-1);
}

// ---- The system information block ----------------------------------------------------------------

QString CMainFrame::SystemInfoText(const QString& kernelBanner, const QStringList* devices,
                                   const QStringList* modules)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text =
        QStringLiteral("Zelkor %1 exe-module build of %2 %3")
            .arg(zk::LoadString(ids::IDS_VERSION), QStringLiteral(__DATE__), QStringLiteral(__TIME__)) +
        crlf + kernelBanner + crlf;
    for (const QStringList* list : {devices, modules})
        if (list)
            for (const QString& line : *list)
                text += line + crlf;
    return text;
}

QString CMainFrame::StoredSystemInfo(const void* block, UINT length)
{
    if (!block || length < 2)
        return QString();
    QString text = CopyAnsiToWide(block, int(std::min<UINT>(length, 0x7FFFFFFF)));
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1); // the carriage return of the last line, whose line feed became the mark
    return text;
}

void CMainFrame::WriteSystemInfo()
{
    const QString banner = QString::fromUtf16(m_Kernel.m_szBanner);
    const QString text =
        SystemInfoText(banner, static_cast<const QStringList*>(m_Kernel.H_GetDeviceStrArray()),
                       static_cast<const QStringList*>(m_Kernel.H_GetModuleStrArray()));
    std::vector<char16_t> units(text.utf16(), text.utf16() + text.size());
    // The last unit marks the field as raw UTF-16 for the fixed text-field readers.
    units.back() = 0x0101;
    m_Kernel.RemoveBlock(27);
    m_Kernel.UpdateConfigBlock(27, units.data(), UINT(units.size() * sizeof(char16_t)));
}
