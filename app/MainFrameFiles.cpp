// The frame's openers of data and oscillogram files, the configuration saved into a data file, and
// the stored-data views listed in the Window menu.
#include "MainFrame.h"

#include "DataFileRewrite.h"
#include "FileLocation.h"
#include "LinkedFile.h"
#include "RecentFileList.h"
#include "SdoFrameScan.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "desk/HardInfoDlg.h"
#include "desk/MeasHdrShow.h"
#include "kernel/DataMan.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"
#include "views/2DView.h"
#include "views/ViewStrings.h"
#include "windows/PostMan.h"
#include "windows/SdoMeasHdrShow.h"
#include "windows/TimeWnd.h"
#include "windows/WndStrings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

// ---- commands ----------------------------------------------------------------------------------------

void CMainFrame::RegisterFileCommands()
{
    OnCommand(cmd::ID_DATA_OPEN, [this] { OnDataOpen(); });
    OnCommand(cmd::ID_SDO_OPEN, [this] { OnSdoOpen(); });
    OnCommand(cmd::ID_NEXT_OSC_FRAME, [this] { OnNextOscFrame(); });
    OnCommand(cmd::ID_PREV_OSC_FRAME, [this] { OnPrevOscFrame(); });
    OnCommand(cmd::ID_SHOW_HEADER, [this] { OnShowHeader(); });
    OnCommand(cmd::ID_SHOW_SDO_HEADER, [this] { OnShowSdoHeader(); });
    OnCommand(cmd::ID_SAVE_CONFIG, [this] { OnSaveConfig(); });
    OnCommand(cmd::ID_OPEN_CONFIG, [this] { OnOpenConfig(); });
    OnCommand(cmd::ID_FILTER_VIEW, [this] { OnFilterView(); });
    OnCommand(cmd::ID_FILTER_CURRENT, [this] { OnFilterCurrentFile(); });
    OnCommand(cmd::ID_MERGE_FILES, [this] { OnConcaten(); });
    // The recent-file entries open their files through the application object.
    for (UINT i = 0; i < UINT(RECENT_FILE_COUNT); ++i)
        OnCommand(cmd::ID_FILE_MRU_FILE1 + i, [this, i] {
            if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
                app->OnOpenRecentData(cmd::ID_FILE_MRU_FILE1 + i, this);
        });
    for (UINT i = 0; i < UINT(RECENT_SDO_COUNT); ++i)
        OnCommand(cmd::ID_FILE_MRU_SDO1 + i, [this, i] {
            if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
                app->OnOpenRecentSdo(cmd::ID_FILE_MRU_SDO1 + i, this);
        });
}

// ---- data files -----------------------------------------------------------------------------------

namespace
{

constexpr UINT CFG_BLOCK_SYSINFO = 27; // the system information text, UTF-16 in a fixed field

// The system information text of the configuration image read last from a file.
QString FileSysInfo(CKernel& kernel)
{
    UINT length = 0;
    const void* block = kernel.GetFileBlockPtr_T(CFG_BLOCK_SYSINFO, &length);
    return CMainFrame::StoredSystemInfo(block, length);
}

} // namespace

QString CMainFrame::StoredSysInfo(CKernel& kernel)
{
    return FileSysInfo(kernel);
}

namespace
{

// A limit value of 0 in a stored record is taken as the default.
void DefaultLimits(TAG_MEAS_HEADER& rec)
{
    static constexpr uint32_t kDefaults[4] = {50, 1000, 100, 10};
    for (int i = 0; i < 4; ++i)
        if (rec.dwLimits[i] == 0)
            rec.dwLimits[i] = kDefaults[i];
}

// A record without any limit switched on is limited in time.
void DefaultLimitSwitch(TAG_MEAS_HEADER& rec)
{
    if (std::all_of(std::begin(rec.wLimitOn), std::end(rec.wLimitOn), [](uint16_t w) { return w == 0; }))
        rec.wLimitOn[LIMIT_TIME] = 1;
}

} // namespace

int CMainFrame::RunFileDialog(QDialog& dlg)
{
    return platform::RunModal(dlg);
}

int CMainFrame::FindLinkedFile(const QString& current, const QString&, const QString& storedLinked, QString* out)
{
    return CLinkedFile::Find(current, storedLinked, out);
}

void CMainFrame::OnDataOpen()
{
    QString path;
    const QString folder = CZELKOR16RApp::GetFolder(QStringLiteral("ZKD"), 0, QString());
    if (!CZELKOR16RApp::PromptFileName(&path, TRUE, zk::LoadString(zk::ids::IDS_DATA_OPEN_FILTER),
                                       zk::LoadString(zk::ids::IDS_DATA_EXT), QString(), folder))
        return;
    DataFileOpen(path, 0, 0);
    CZELKOR16RApp::StoreFolder(path, QStringLiteral("ZKD"), 1);
}

int CMainFrame::DataFileOpen(const QString& path, int continueMode, int quiet)
{
    // 1. Only while nothing measures or reads, and no measurement worker changes the measurement's
    // files and state.
    if (!(m_Kernel.IsOffline() || m_Kernel.GetSystemState() == SYS_STOPPED) || m_Kernel.m_bReadingFile ||
        m_bReadPaused || MeasWorkerActive())
        return 0;

    // 3-5. The heads.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(path, &e);
        return 0;
    }
    TAG_FILE_HEADER header{};
    int gain = 0;
    if (!CFileHeaders::ReadFileHeader(&file, &header, 1, &gain, nullptr, &m_Kernel))
        return 0;
    TAG_MEAS_HEADER rec{};
    if (!CFileHeaders::ReadMeasHeader(&file, &rec, &m_Kernel))
        return 0;

    CMeasHdrShow dlg(this);
    if (!continueMode) {
        // 7-9. The header dialog over the record and the file's configuration image, read into
        // the scratch store: the settings in force stay as they are until the operator agrees.
        DefaultLimitSwitch(rec);
        dlg.m_pKernel = &m_Kernel;
        dlg.SetMeasData(&rec);
        dlg.m_nScrolling = GetScrollingState();
        dlg.m_bViewer = 0;
        dlg.m_bNoLoadChoices = quiet;
        dlg.m_strPath = path;
        dlg.m_nFileLength = uint64_t(file.size());
        dlg.m_bShowPrimary = m_bShowPrimary;
        dlg.m_bReplay = m_bNoReplay ? 0 : 1;
        dlg.m_bThresholdGraph = m_bThresholdGraph;
        dlg.m_bGainGraph = m_bGainGraph;
        dlg.m_bColorsFromFile = m_bColorsFromFile;
        dlg.m_bParamsFromFile = m_bParamsFromFile;
        dlg.m_bOpenSdoFile = m_bOpenSdoFile;
        if (!m_Kernel.ReadCfgFileData(&file))
            return 0;
        dlg.m_strSysInfo = FileSysInfo(m_Kernel);
        file.close();

        // 10. Anything but OK takes nothing of the file.
        dlg.OnInitDialog();
        if (RunFileDialog(dlg) != IDOK) {
            RefreshViewBar();
            ShowClock();
            DrawChannelColors(-1);
            return 0;
        }
        // The file is opened again before anything of the program changes: a file that went away
        // meanwhile leaves everything as it was.
        errno = 0;
        if (!file.open(QIODevice::ReadOnly) || !file.seek(DATA_CONFIG_OFFSET)) {
            const CFileException e = CFileException::FromFile(file, errno);
            m_Kernel.ShowFileError(path, &e);
            return 0;
        }
        if (!WaitForChannelWork(path))
            return 0;
        dlg.GetMeasData(&rec);

        // 4 (deferred). The file's gain bit (whether the dB conversions take each hit's own gain
        // or the channel's) and its versions.
        m_Kernel.m_bLiveConversion = gain;
        if (CZelkorHard* hard = m_Kernel.GetHardPtr()) {
            hard->m_nFileContrVersion = header.dwContrVersion;
            hard->m_nFileCpiidVersion = header.dwContrCPIIDVersion;
        }
        m_Kernel.zknxm_set_hard_version(header.dwContrVersion);

        // 11-12. The program leaves its measurement: totals, markers, its files.
        m_bHaveDataHeader = 0;
        m_Kernel.m_bStartAllowed = 0;
        ShowHitTotal(-1);
        ShowCountTotal(-1.0);
        ClearMarkers(1);
        CloseMeasFiles();
        m_strDataFile = path;

        // 13-15. The dialog's choices into the record, the record into the frame's.
        const CMeasHdrModel& m = dlg.m_Model;
        // The averaging interval stays within what the dialog allows: a stored 0 (a damaged or
        // foreign record) would give the replay intervals of no length.
        rec.dwInterval = uint32_t(std::lround(std::clamp(double(m.m_fInterval), 0.1, 1000.0) * 1000000.0));
        rec.dwIntervalUnit = 1;
        rec.dwScaleHours = m.m_nScaleHours;
        rec.dwScaleMinutes = m.m_nScaleMinutes;
        SetScrollingAll(dlg.m_nScrolling);
        DefaultLimits(rec);
        char config[sizeof(rec.szConfigFile)];
        std::memcpy(config, m_MeasData.szConfigFile, sizeof(config));
        m_MeasData = rec;
        std::memcpy(m_MeasData.szConfigFile, config, sizeof(config));

        // 16. Time limits and scale.
        if (rec.dwStopTime && rec.dwStartTime && rec.dwStopTime > rec.dwStartTime)
            m_Kernel.D_SetRealLimitTime(LONG(rec.dwStartTime), LONG(rec.dwStopTime), rec.dwInterval);
        else
            m_Kernel.D_SetUpperLimitTime(rec.dwMeasHours, rec.dwMeasMinutes, rec.dwInterval);
        m_Kernel.D_SetMeasTime(rec.dwScaleHours, rec.dwScaleMinutes);

        // 17. The options, kept for the next opening.
        m_bShowPrimary = dlg.m_bShowPrimary;
        m_bNoReplay = dlg.m_bReplay ? 0 : 1;
        m_Kernel.m_bOnLineReplay = UINT(m_bShowPrimary);
        m_Kernel.m_bFastRead = UINT(m_bNoReplay);
        m_bThresholdGraph = dlg.m_bThresholdGraph;
        m_bGainGraph = dlg.m_bGainGraph;
        m_bColorsFromFile = dlg.m_bColorsFromFile;
        m_bParamsFromFile = dlg.m_bParamsFromFile;
        m_bOpenSdoFile = dlg.m_bOpenSdoFile;

        // 19. The clock starts at the measurement's start.
        m_Kernel.D_StartTime(LONG(rec.dwStartTime));
        m_nStartTime = rec.dwStartTime;
        m_nCurTime = rec.dwStartTime;

        // 20. The file's configuration, the channel colours kept unless they come from the file.
        std::vector<DWORD> colours(m_nMaxChannel, 0);
        for (uint32_t c = 0; c < m_nMaxChannel; ++c)
            colours[c] = m_Kernel.H_GetChannelColor(c);
        const int keep = m_Kernel.m_bFileLoaded || m_Kernel.m_bFileConfig ? 1 : 0;
        if (!m_Kernel.DoOpenConfigData(&file, keep, m_bParamsFromFile))
            return 0;
        m_nMaxChannel = m_Kernel.H_GetMaxChannel();
        // Every walk of the file's records starts from the gains of its configuration: each walk
        // changes them at the file's gain commands.
        m_Kernel.D_KeepFileGains();
        if (!m_bColorsFromFile)
            for (uint32_t c = 0; c < std::min<uint32_t>(uint32_t(colours.size()), m_nMaxChannel); ++c)
                m_Kernel.H_SetChannelColor(c, colours[c]);
        m_nDataRecordsPos = file.pos();

        // 18. The stored file's threshold and gain windows, as the options ask.
        ShowFileTimeWindow(m_pThresholdWnd, 1, m_bThresholdGraph != 0);
        ShowFileTimeWindow(m_pGainWnd, 2, m_bGainGraph != 0);

        // The file's location type and scheme, for the location displays.
        CFileLocation::Take(rec, m_Kernel.m_nFileLocType, m_Kernel.m_FileLocScheme);

        // 21. The correlation and histogram windows take the file's hits first.
        if (!ReadPostWindowPoints(file))
            return 0;
        if (!m_bNoReplay && m_wndReadBar)
            m_wndReadBar->show();
    } else {
        m_strDataFile = path;
        m_Kernel.m_bLiveConversion = gain;
        if (!file.seek(m_nDataRecordsPos)) {
            const CFileException e = CFileException::FromFile(file, errno);
            m_Kernel.ShowFileError(path, &e);
            return 0;
        }
    }

    // 22-24. The record stream into the kernel, as if it arrived again.
    SetTitle(m_strBaseTitle + zk::LoadString(ids::IDS_READING_FILE) + path);
    m_Kernel.m_bReadingFile = 1;
    if (m_bNoReplay)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        PumpPendingMessages();
    // The hits go to the windows that take them one by one: correlation and histogram windows, the
    // statistical criterion, the location, velocity and calibration. Without this they would keep
    // what an earlier file or measurement gave them.
    if (!continueMode)
        m_Kernel.D_RestoreFileGains();
    const bool postWindows = m_pPostMan && m_pPostMan->HasWindows();
    const int post =
        postWindows || IsLocationOpen() || IsVelocityOpen() || IsCalibrationOpen() || HasEntropyWnd() ? 1 : 0;
    const int loaded = m_Kernel.D_LoadData(&file, int(m_MeasData.dwLocMask), continueMode, &m_arrMarkerText, UINT(post));
    if (m_bNoReplay)
        QApplication::restoreOverrideCursor();
    m_Kernel.m_bReadingFile = 0;

    // 25. A paused reading goes on later with the continue flag.
    if (!m_bReadPaused) {
        if (m_wndReadBar)
            m_wndReadBar->hide();
        // 27. An oscillogram file shown stays only when it belongs to this data file.
        if (m_Kernel.m_bFileConfig && !continueMode) {
            if (m_strSdoFilePath != dlg.m_strSdoPath) {
                m_Kernel.m_bFileConfig = 0;
                ClearOscDisplay();
            } else if (CDataMan* dm = m_Kernel.GetDataManPtr(); dm && dm->m_nOscNumber > 0) {
                --dm->m_nOscNumber;
                dm->m_bNextFrame = 1;
                m_bSdoReinit = 1;
                OnNextOscFrame();
                m_bSdoReinit = 0;
            }
        } else if (m_bOpenSdoFile && !quiet && !continueMode && !dlg.m_strSdoPath.isEmpty()) {
            // 28. The oscillogram file of the data file with it.
            SdoFileOpen(dlg.m_strSdoPath, 1);
        }
        // 29. The recent list; the file's folder becomes the current folder.
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
            if (CRecentFileList* list = app->RecentFileList())
                list->Add(path);
        FillRecentMenus();
        QDir::setCurrent(QFileInfo(path).absolutePath());
    }
    // 30. The title.
    if (!quiet) {
        QString title = m_strBaseTitle + path;
        if (m_Kernel.m_bOnLineReplay)
            title += QStringLiteral(" (on-line)");
        if (m_Kernel.m_bFileConfig)
            title += QLatin1Char(' ') + m_strSdoFilePath;
        SetTitle(title);
    }
    // 31.
    LocalReportFilterFiles();
    RefreshViewBar();
    ShowClock();
    DrawChannelColors(-1);
    return loaded ? 1 : 0;
}

void CMainFrame::ShowFileTimeWindow(QPointer<CMyWnd>& window, int type, bool on)
{
    if (!on) {
        // The window goes for good: out of the list, out of the kernel's handler list, destroyed
        // (its close box would only hide it on the page).
        if (window) {
            CMyWnd* w = window;
            window = nullptr;
            RemoveWindow(w);
            w->DestroyWindow();
        }
        return;
    }
    if (window || !m_pMdiArea)
        return;
    auto* w = new CTimeWnd;
    const QString title = zk::LoadString(type == 1 ? dwnd::IDS_THRESHOLD : dwnd::IDS_GAIN) +
                          QStringLiteral(" / ") + zk::LoadString(viewstr::IDS_TIME_SEC);
    if (!w->Create(title, m_pMdiArea, 1, type, nullptr)) {
        delete w;
        return;
    }
    w->InitWnd();
    // The gain window stands one title bar below and right of the threshold window.
    const int step = type == 1 ? 0 : style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                                         2 * style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    w->Frame()->setGeometry(step, step, 300, 200);
    m_arrWindows.push_back(w);
    if (m_Pages.Count() != 0) {
        w->SetPageCount(m_Pages.Count());
        w->RemoveFromAllPages();
        w->AddToPage(int(m_Pages.Current()), 1);
    }
    w->Frame()->show();
    window = w;
}

bool CMainFrame::ReadPostWindowPoints(QFile& file)
{
    if (!m_pPostMan || !m_pPostMan->HasWindows())
        return true;
    m_Kernel.D_RestoreFileGains();
    m_Kernel.D_UpdatePostWndMassiv(&file, UINT(m_MeasData.dwLocMask));
    if (!file.seek(m_nDataRecordsPos)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(file.fileName(), &e);
        return false;
    }
    return true;
}

void CMainFrame::ReloadDataFile()
{
    ReloadDataFile(0);
}

int CMainFrame::ReloadDataFile(int whole)
{
    if (!m_Kernel.m_bFileLoaded || m_strDataFile.isEmpty())
        return 0;
    if (whole) {
        DataFileOpen(m_strDataFile, 0, 0);
        return 1;
    }
    QFile file(m_strDataFile);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(m_strDataFile, &e);
        return 0;
    }
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER rec{};
    if (!CFileHeaders::ReadFileHeader(&file, &header, 1, nullptr, nullptr, &m_Kernel))
        return 0;
    m_Kernel.zknxm_set_hard_version(header.dwContrVersion);
    if (!CFileHeaders::ReadMeasHeader(&file, &rec, &m_Kernel))
        return 0;
    CFileLocation::Take(rec, m_Kernel.m_nFileLocType, m_Kernel.m_FileLocScheme);
    if (!file.seek(m_nDataRecordsPos)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(m_strDataFile, &e);
        return 0;
    }
    if (!ReadPostWindowPoints(file))
        return 0;
    // The windows' marks come again with the file's markers; their texts stay as they are.
    ClearMarkers(0);
    const QStringList texts = m_arrMarkerText;
    m_Kernel.D_RestoreFileGains();
    const int read = m_Kernel.D_LoadLocalData(&file, UINT(m_MeasData.dwLocMask));
    m_arrMarkerText = texts;
    if (!read)
        return 0;
    RefreshViewBar();
    DrawChannelColors(-1);
    return 1;
}

void CMainFrame::SaveCfgToDataFile(LPARAM arg)
{
    // The new configuration goes into the data file through a copy: head, the record marked
    // changed, the new image and the record stream behind the old one; the copy replaces the file
    // only when it is complete, so an image of another size never damages the stream.
    const QString path = m_strDataFile;
    QFile in(path);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(in, errno);
        m_Kernel.ShowFileError(path, &e);
        return;
    }
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER rec{};
    if (!CFileHeaders::ReadFileHeader(&in, &header, 1, nullptr, nullptr, &m_Kernel) ||
        !CFileHeaders::ReadMeasHeader(&in, &rec, &m_Kernel))
        return;
    // Where the stored image ends and the records begin.
    if (!m_Kernel.ReadCfgFileData(&in))
        return;
    const qint64 stream = in.pos();
    in.close();
    rec.wChanged = 1;
    CFileException error;
    const int done = CDataFileRewrite::Rewrite(
        path, header, rec, stream, [this](QFile& out) { return m_Kernel.DoSaveConfigData(&out, 0) != 0; }, &error);
    if (!done) {
        if (error.m_cause == CFileException::none)
            error.m_cause = CFileException::genericException;
        m_Kernel.ShowFileError(path, &error);
        return;
    }
    DataFileOpen(path, 0, 0);
    if (arg == 0)
        DispatchCommand(cmd::ID_PARAM_INPUTS);
}

// ---- oscillogram files ----------------------------------------------------------------------------

void CMainFrame::OnSdoOpen()
{
    QString path;
    const QString folder = CZELKOR16RApp::GetFolder(QStringLiteral("OSC"), 0, QString());
    if (!CZELKOR16RApp::PromptFileName(&path, TRUE, zk::LoadString(zk::ids::IDS_SDO_FILTER),
                                       zk::LoadString(zk::ids::IDS_SDO_EXT), QString(), folder))
        return;
    SdoFileOpen(path, 0);
    CZELKOR16RApp::StoreFolder(path, QStringLiteral("OSC"), 1);
}

int CMainFrame::SdoFileOpen(const QString& path, int quiet)
{
    // 1. (and no measurement worker running, as for a data file)
    if (!(m_Kernel.IsOffline() || m_Kernel.GetSystemState() == SYS_STOPPED) || m_Kernel.m_bReadingFile ||
        m_bReadPaused || MeasWorkerActive())
        return 0;
    // 2. The heads, read into locals: a damaged file changes nothing.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(path, &e);
        return 0;
    }
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER rec{};
    TAG_SDO_HEADER sdo{};
    int32_t version = 0;
    int summaryFrames = 0;
    if (!CFileHeaders::ReadFileHeader(&file, &header, 0, nullptr, &version, &m_Kernel) ||
        !CFileHeaders::ReadMeasHeader(&file, &rec, &m_Kernel) ||
        !CFileHeaders::ReadSdoHeader(&file, &sdo, &summaryFrames, &m_Kernel))
        return 0;
    // 3.
    DefaultLimitSwitch(rec);
    // 4-5. The channel count of the file's configuration; the file then stands at its first frame.
    UINT channels = 0, devices = 0;
    if (!m_Kernel.DoOpenGetMaxChannel(&file, &channels, nullptr, nullptr, 1, &devices))
        return 0;
    // The frames' channels as the file's own configuration names them.
    auto labels = CSdoMeasHdrShow::FileLabels(m_Kernel, channels, devices);
    const QString sysInfo = FileSysInfo(m_Kernel);
    const uint64_t length = uint64_t(file.size());
    // 6. A summary without a count (the recording was not closed), or with more frames than the
    // file can hold, is not trusted: the frames are counted.
    uint32_t count = sdo.dwFrames;
    if (count == 0 || count > CSdoFrameScan::MaxFrames(length))
        count = CountOscFrames(&file);
    // 7. The frame heads.
    std::vector<TAG_SDO_FRAME> frames;
    if (count != 0 && !ReadOscFrameList(&file, count, &frames))
        return 0;
    file.close();

    // 8. The header dialog with the frame list.
    CSdoMeasHdrShow dlg(this, &m_Kernel);
    dlg.SetHeader(rec);
    dlg.SetOscCount(int(std::min<uint32_t>(count, uint32_t(INT32_MAX))));
    dlg.m_nChannels = channels;
    dlg.m_pFrames = frames.data();
    dlg.m_nCurFrame = 1;
    dlg.m_bReadOnly = 1;
    dlg.m_bOptionsLocked = quiet;
    dlg.m_strPath = path;
    dlg.m_bOpenDataFile = m_bOpenDataFile;
    dlg.m_bParamsFromFile = m_bParamsFromFile;
    dlg.m_strSysInfo = sysInfo;
    dlg.m_fnLabel = labels;
    dlg.m_fnHardInfo = [this](const QString& text) {
        CHardInfoDlg info(this);
        info.m_strText = text;
        info.OnInitDialog();
        RunFileDialog(info);
    };
    dlg.OnInitDialog();
    if (RunFileDialog(dlg) != IDOK)
        return 0;

    // 11 (first). The file again, before anything of the program changes.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly) || !file.seek(SDO_CONFIG_OFFSET)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(path, &e);
        return 0;
    }
    if (!WaitForChannelWork(path))
        return 0;

    // 9. The program leaves its measurement.
    CloseMeasFiles();
    m_bOpenDataFile = dlg.m_bOpenDataFile;
    m_bParamsFromFile = dlg.m_bParamsFromFile;
    const uint32_t shown = dlg.m_nFrameCount ? uint32_t(std::clamp(dlg.m_nCurFrame, 1, dlg.m_nFrameCount)) : 0;
    m_bHaveDataHeader = 0;
    m_Kernel.m_bStartAllowed = 0;
    m_nSdoStartTime = rec.dwStartTime;
    m_nSdoStopTime = rec.dwStopTime;
    m_strLinkedDataFile = dlg.m_strDataPath;
    frames.resize(size_t(dlg.m_nFrameCount));

    // 10. The fit test against the data file loaded.
    const bool dataLoaded = m_Kernel.m_bFileLoaded != 0;
    const bool fits = dataLoaded && m_Kernel.H_GetMaxChannel() == channels &&
                      m_MeasData.dwStartTime <= m_nSdoStartTime && m_MeasData.dwStopTime >= m_nSdoStopTime;
    const int reset = dataLoaded && !fits ? 1 : 0;

    // 11. The file's configuration.
    const int keep = m_Kernel.m_bFileLoaded || m_Kernel.m_bFileConfig ? 1 : 0;
    if (!m_Kernel.DoOpenConfigData(&file, keep, m_bParamsFromFile))
        return 0;
    m_Kernel.m_nProgramWords[1] = sdo.dwDin;
    m_Kernel.m_bFileConfig = 1;
    m_nSdoChannels = channels;
    m_SdoHeader = sdo;
    m_nSdoFileLength = length;

    // 12. The frame list replaces the previous one; the chosen frame into the windows.
    m_arOscFrames = std::move(frames);
    m_nOscFrames = uint32_t(m_arOscFrames.size());
    CDataMan* dm = m_Kernel.GetDataManPtr();
    if (dm)
        dm->m_nOscNumber = shown ? shown - 1 : 0;
    if (m_nOscFrames != 0 && shown != 0) {
        uint32_t maxPoints = 1;
        for (const TAG_SDO_FRAME& f : m_arOscFrames)
            maxPoints = std::max(maxPoints, f.nPoints);
        const UINT buffer = std::clamp<uint32_t>(sdo.dwBufSize, 1, maxPoints);
        m_Kernel.D_LoadOSC(&file, CSdoFrameScan::Position(m_arOscFrames[shown - 1], length), buffer, reset, 0);
    }
    // 13.
    if (dm)
        dm->m_bPrevFrame = dm->m_nOscNumber >= 2 ? 1 : 0;
    ShowOscCount();
    RefreshViewBar();
    m_strSdoFile = path;
    m_strSdoFilePath = QFileInfo(file).absoluteFilePath();
    if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
        if (CRecentFileList* list = app->RecentSdoList())
            list->Add(m_strSdoFilePath);
    FillRecentMenus();
    file.close();

    // 14. An oscillogram file that does not fit the data loaded ends the data's display.
    if (reset) {
        ShowHitTotal(-1);
        ShowCountTotal(-1.0);
        CloseTimeWindows();
        m_Kernel.m_bFileLoaded = 0;
        if (IsLocationOpen())
            LocalRestartGroups();
        if (IsVelocityOpen())
            LocalRestartVelocity();
        PostManQueryStart(m_MeasData.dwStartTime);
        if (HasEntropyWnd())
            EntropyQueryStart();
    }
    // 15.
    if (quiet)
        return 1;
    if (m_bOpenDataFile && !fits && !m_strLinkedDataFile.isEmpty())
        DataFileOpen(m_strLinkedDataFile, 0, 1);
    // 16.
    QString title = m_strBaseTitle;
    if (m_Kernel.m_bFileLoaded) {
        title += m_strDataFile;
        if (m_Kernel.m_bOnLineReplay)
            title += QStringLiteral(" (on-line)");
    }
    SetTitle(title + QLatin1Char(' ') + m_strSdoFilePath);
    return 1;
}

void CMainFrame::PictureFileOpen(const QString& path)
{
    // Every background-picture window shows the picture and is shown maximised; nothing happens
    // while none is open.
    constexpr int kPictureWndType = 33;
    for (CMyWnd* w : m_arrWindows) {
        auto* view = qobject_cast<C2DView*>(w);
        if (!view || w->m_nWndType != kPictureWndType)
            continue;
        view->LoadPicture(path);
        if (QMdiSubWindow* frame = w->Frame())
            frame->showMaximized();
    }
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
