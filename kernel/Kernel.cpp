// The kernel object: construction, start-up, shutdown and the members that do their own work.
#include "Kernel.h"

#include "kernel/KernelIds.h"
#include "setup/RadioStatusDlg.h"

#include <QApplication>

#include "ConfigMan.h"
#include "Logger.h"
#include "OrveskApp.h"
#include "common/FixedTextFit.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "hardware/HardDialogs.h"
#include "hardware/ZelkorHard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <iterator>
#include <new>

using namespace kernelids;

// The panel pointer is written on the user-interface thread and read by the acquisition thread
// (UpdateRadioStatus): every access goes through an atomic view of it.
static std::atomic_ref<CRadioStatusDlg*> RadioPanel(CRadioStatusDlg*& member)
{
    return std::atomic_ref<CRadioStatusDlg*>(member);
}

namespace
{

constexpr int kGainSteps = 61;

// The descriptions of the file-exception causes 1 to 14.
constexpr Id kFileErrorTexts[14] = {IDS_FILE_ERR_GENERIC,
                                    IDS_FILE_ERR_NOT_FOUND,
                                    IDS_FILE_ERR_BAD_PATH,
                                    IDS_FILE_ERR_TOO_MANY_OPEN,
                                    IDS_FILE_ERR_ACCESS_DENIED,
                                    IDS_FILE_ERR_INVALID_FILE,
                                    IDS_FILE_ERR_REMOVE_CURRENT_DIR,
                                    IDS_FILE_ERR_DIRECTORY_FULL,
                                    IDS_FILE_ERR_BAD_SEEK,
                                    IDS_FILE_ERR_HARD_IO,
                                    IDS_FILE_ERR_SHARING,
                                    IDS_FILE_ERR_LOCKED,
                                    IDS_FILE_ERR_DISK_FULL,
                                    IDS_FILE_ERR_END_OF_FILE};

} // namespace

CKernel::CKernel()
{
    m_ScaleSettings[4] = 0x707000;
    m_ScaleSettings[5] = 0xC0C0C0;
    m_crBackAll = 0xC0C0C0;
    m_nOscWindows = 8;
    GetOrveskApp().SetKernel(this);
}

CKernel::~CKernel()
{
    ConsoleLine(zk::LoadString(IDS_KERNEL_END));

    // Every thread of the managers ends before anything it may touch is freed.
    StopManagerThreads();

    delete m_pConfigMan;
    m_pConfigMan = nullptr;
    delete m_pFileConfig;
    m_pFileConfig = nullptr;
    DeleteManagers();

    if (m_pLogger) {
        m_pLogger->DestroyWindow();
        delete m_pLogger;
        m_pLogger = nullptr;
    }
    DeleteRadioStatus();
    FreeStorages();

    if (GetOrveskApp().GetKernel() == this)
        GetOrveskApp().SetKernel(nullptr);
}

int CKernel::InitKernel(int offline, QString configFile, QString filtersFolder)
{
    // 1. The console; without it there is nowhere to report anything.
    m_pLogger = new CLogger;
    if (!m_pLogger->Create())
        return 0;

    // 2.-3. Banner and the first line.
    OutKernelInfo();
    ConsoleLine(zk::LoadString(IDS_KERNEL_START));

    // 4. The configuration store with the start-up configuration file. A missing or bad file
    //    has been reported by the store and leaves it empty.
    m_pConfigMan = new CConfigMan(this);
    m_pConfigMan->OpenConfig(configFile.isEmpty() ? zk::LoadString(IDS_DEFAULT_CFG) : configFile);

    // 5. Filters folder. One its field cannot keep whole is not taken: cut, it would name another
    //    folder; the banks are then looked for where no folder is configured.
    std::memset(m_szFiltersFolder, 0, sizeof(m_szFiltersFolder));
    if (FitsFixedText(filtersFolder, int(sizeof(m_szFiltersFolder)))) {
        CopyWideToAnsi(filtersFolder, m_szFiltersFolder, int(sizeof(m_szFiltersFolder)));
    } else {
        const QString text = zk::FormatString<IDS_FILTERS_FOLDER_TOO_LONG>(filtersFolder.toUtf8().constData());
        // Not the marked line: only the failure of the hardware's initialisation is kept when the
        // console trims its text.
        ConsoleLine(text);
        m_MsgMan.ErrMsg(text);
    }

    // 6. Hardware manager.
    CreateHardManager();

    // 7.-9. Data manager.
    ConsoleLine(zk::LoadString(IDS_DATAMAN_START));
    if (!CreateDataManager()) {
        ConsoleLine(zk::LoadString(IDS_DATAMAN_FAILED));
        return 0;
    }
    if (m_pDataMan)
        ConsoleLine(zk::LoadString(IDS_DATAMAN_DONE));

    // 10. The hardware manager's general blocks.
    if (m_pHard)
        HardLoadGeneralCfg();

    // 11. Off-line work or the devices.
    if (offline) {
        if (m_pHard)
            HardSetOffline();
        WriteReportStr(zk::LoadString(IDS_OFFLINE));
    } else {
        WriteReportStr(zk::LoadString(IDS_HARD_INIT_START));
        if (!m_pHard || !HardInitHardware()) {
            ConsoleLine(zk::LoadString(IDS_HARD_INIT_FAILED), 1);
            return 0;
        }
    }

    // 12. Ready.
    RadioPanel(m_pRadioStatusDlg).store(nullptr);
    m_bFileLoaded = 0;
    m_bFileConfig = 0;
    m_bReadingFile = 0;
    m_bRecordSdo = 0;
    m_bMaxCountWnd = 0;
    m_bMaxAmpWnd = 0;
    m_bOnLineReplay = 0;
    m_bFastRead = 0;
    m_bSyncScroll = 0;
    m_bLiveConversion = 0;
    m_nZknxmHardVersion = 0;
    m_nFlags = 0xFFFFFFFF;
    return 1;
}

void CKernel::SetNotifyWnd(CMsgTarget* wnd, UINT msg)
{
    m_pNotifyWnd = wnd;
    m_nNotifyMsg = msg;
    m_hNotifyWnd.store(wnd ? wnd->GetSafeHwnd() : nullptr);
}

CMsgTarget* CKernel::GetNotifyWnd()
{
    return m_pNotifyWnd;
}

QWidget* CKernel::GetNotifyWidget()
{
    return dynamic_cast<QWidget*>(m_pNotifyWnd);
}

int CKernel::QueryExit()
{
    // No thread of the managers outlives the exit.
    StopManagerThreads();
    if (m_pHard)
        HardQueryExit();
    if (m_pConfigMan)
        m_pConfigMan->QueryExit();
    return 1;
}

void CKernel::ConsoleLine(const QString& text, int mark)
{
    if (m_pLogger)
        m_pLogger->WriteLine(text, 0, mark);
}

void CKernel::OutKernelInfo()
{
    const QString banner = QStringLiteral("%1%2 %3").arg(zk::LoadString(IDS_BANNER), QStringLiteral(__DATE__),
                                                         QStringLiteral(__TIME__));
    const qsizetype n = std::min<qsizetype>(banner.size(), qsizetype(std::size(m_szBanner)) - 1);
    std::memcpy(m_szBanner, banner.utf16(), size_t(n) * sizeof(char16_t));
    m_szBanner[n] = 0;
    ConsoleLine(banner);
    ConsoleLine(QString());
}

// ---- Members that do their own work ---------------------------------------------------------

void CKernel::H_QueryStart()
{
    // The data side prepares the storages and tells the windows; the start is allowed only then.
    if (m_pDataMan && DataQueryStart())
        m_bStartAllowed = 1;
    else
        ConsoleLine(zk::LoadString(IDS_QUERYSTART_FAILED));
}

void CKernel::CheckUserMessage()
{
    if (m_bFastRead)
        return;
    platform::PumpMessages();
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents();
    SendNotify(KN_PUMP_MESSAGES, 0);
}

void CKernel::ChangeTray(int state, int show)
{
    if (m_pLogger)
        m_pLogger->ChangeTray(state, show);
}

void CKernel::L_DirectMsg(QString prefix, QString text, int /*kind*/)
{
    ConsoleLine(prefix + text);
}

int CKernel::MemFailed(QString place, UINT bytes)
{
    const QString text = zk::FormatString<IDS_MEM_FAILED>(int(bytes),
                                           place.toUtf8().constData());
    return m_MsgMan.ErrMsg(text);
}

void CKernel::ShowFileError(QString path, const CFileException* e)
{
    const int cause = e ? e->m_cause : CFileException::none;
    const LONG osError = e ? e->m_lOsError : -1;
    const UINT descriptionId =
        cause >= 1 && cause <= 14 ? kFileErrorTexts[cause - 1] : IDS_UNKNOWN_FILE_ERROR;
    const QString text =
        zk::FormatString<IDS_FILE_ERROR>(path.toUtf8().constData(),
                          int(osError), zk::LoadString(descriptionId).toUtf8().constData());
    ConsoleLine(text);
    m_MsgMan.ErrMsg(text);
}

int CKernel::H_YesNoMsg(UINT id)
{
    return m_MsgMan.YesNoMsg(id) ? 1 : 0;
}

int CKernel::IsFileExist(QString path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? 1 : 0;
}

void CKernel::TimeToString(QString* out, TAG_AETIME t)
{
    if (!out)
        return;
    // The C library's 24-character local date-time form with its line break, then the
    // microseconds.
    const std::time_t seconds = std::time_t(t.nSec);
    std::tm local{};
    char text[64] = {};
    if (localtime_r(&seconds, &local) && asctime_r(&local, text))
        *out = QString::asprintf("%s.%ld", text, long(t.nMicroSec));
    else
        *out = QString::asprintf(".%ld", long(t.nMicroSec));
}

void CKernel::Normalize(TAG_AETIME* t)
{
    if (!t)
        return;
    t->nSec += uint32_t(t->nMicroSec / 1000000);
    t->nMicroSec %= 1000000;
}

DWORD CKernel::BitsWithMask(DWORD value, DWORD mask, DWORD bits)
{
    return (value & ~mask) | (mask & bits);
}

UINT CKernel::ChangeFlags(DWORD mask, DWORD bits)
{
    UINT flags = m_nFlags.load();
    UINT changed = BitsWithMask(flags, mask, bits);
    while (!m_nFlags.compare_exchange_weak(flags, changed))
        changed = BitsWithMask(flags, mask, bits);
    return changed;
}

QString CKernel::AddRadioNum(UINT channel, WORD* numbers)
{
    if (numbers)
        return numbers[channel] ? QString::asprintf("[R%02d]", int(numbers[channel])) : QString();
    // Without a table: the radio number of the channel's own record.
    return m_pHard ? m_pHard->AddRadioNum(channel) : QString();
}

void CKernel::H_UpdateMaxChan()
{
    UpdateChannelTables();
    SendNotify(KN_CHANNEL_COUNT, 0);
}

void CKernel::UpdateChannelTables()
{
    const size_t n = H_GetMaxChannel();
    const QString prefix = QStringLiteral("KERNEL:");

    // The new tables are made first and put in place in one step under the channels' settings
    // lock, under which the thresholds are computed and read (a device set-up makes them anew on
    // its worker while the window thread applies a channel sheet or draws a threshold line).
    UINT* hitCounts = new (std::nothrow) UINT[n]();
    if (!hitCounts)
        ConsoleLine(prefix + zk::LoadString(IDS_NO_MEMORY_VIEW));
    double* thresholdDb = new (std::nothrow) double[n]();
    if (!thresholdDb)
        ConsoleLine(prefix + zk::LoadString(IDS_NO_MEMORY_VIEW));
    double* unitLevelDb = new (std::nothrow) double[n]();
    if (!unitLevelDb)
        ConsoleLine(prefix + zk::LoadString(IDS_NO_MEMORY_VIEW));
    int32_t* gainCorr = new (std::nothrow) int32_t[n * kGainSteps]();
    if (!gainCorr)
        ConsoleLine(prefix + zk::LoadString(IDS_NO_MEMORY_READ));
    TAG_AETIME* lastHitTime = new (std::nothrow) TAG_AETIME[n]();
    {
        const auto settings = CChannel::LockSettings();
        std::swap(m_pHitCounts, hitCounts);
        std::swap(m_pThresholdDb, thresholdDb);
        std::swap(m_pUnitLevelDb, unitLevelDb);
        std::swap(m_pGainCorr, gainCorr);
        std::swap(m_pLastHitTime, lastHitTime);
        m_nTableChannels = UINT(n);
    }
    delete[] hitCounts;
    delete[] thresholdDb;
    delete[] unitLevelDb;
    delete[] gainCorr;
    delete[] lastHitTime;

    if (m_pDataMan)
        DataUpdateMaxChan();
}

bool CKernel::ChannelLevelsDb(UINT channel, double* thresholdDb, double* unitLevelDb)
{
    const auto settings = CChannel::LockSettings();
    if (!m_pThresholdDb || !m_pUnitLevelDb || channel >= m_nTableChannels)
        return false;
    if (thresholdDb)
        *thresholdDb = m_pThresholdDb[channel];
    if (unitLevelDb)
        *unitLevelDb = m_pUnitLevelDb[channel];
    return true;
}

void CKernel::FreeStorages()
{
    const auto settings = CChannel::LockSettings();
    delete[] m_pHitCounts;
    m_pHitCounts = nullptr;
    delete[] m_pThresholdDb;
    m_pThresholdDb = nullptr;
    delete[] m_pUnitLevelDb;
    m_pUnitLevelDb = nullptr;
    delete[] m_pGainCorr;
    m_pGainCorr = nullptr;
    delete[] m_pLastHitTime;
    m_pLastHitTime = nullptr;
    m_nTableChannels = 0;
}

int CKernel::H_OnShowRadioStatus()
{
    CRadioStatusDlg* panel = RadioPanel(m_pRadioStatusDlg).load();
    if (!panel) {
        // The controller version of the first network device decides the station numbering.
        uint32_t version = 0;
        if (m_pHard && !m_pHard->m_arContrVersions.empty())
            version = m_pHard->m_arContrVersions[0];
        QWidget* parent = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QMainWindow")) {
                parent = w;
                break;
            }
        panel = new CRadioStatusDlg(version, parent);
        panel->setWindowFlag(Qt::Tool, parent != nullptr);
        // Going with its parent window, the panel takes itself out of the kernel first.
        QObject::connect(
            panel, &QObject::destroyed, panel, [this] { RadioPanel(m_pRadioStatusDlg).store(nullptr); },
            Qt::DirectConnection);
        RadioPanel(m_pRadioStatusDlg).store(panel);
        panel->show();
        return 1;
    }
    panel->setVisible(!panel->isVisible());
    return 1;
}

int CKernel::H_GetShowRadioStatus()
{
    CRadioStatusDlg* panel = RadioPanel(m_pRadioStatusDlg).load();
    return panel && panel->isVisible() ? 1 : 0;
}

void CKernel::UpdateRadioStatus(WORD* record)
{
    if (CRadioStatusDlg* panel = RadioPanel(m_pRadioStatusDlg).load())
        panel->UpdateStation(record);
}

void CKernel::SetHelpFile(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    const size_t n = std::min(size_t(utf8.size()), sizeof(m_szHelpFile) - 1);
    std::memset(m_szHelpFile, 0, sizeof(m_szHelpFile));
    std::memcpy(m_szHelpFile, utf8.constData(), n);
    GetOrveskApp().SetHelpFilePath(path);
}

void CKernel::H_BoardInform()
{
    // The devices' and the reporting modules' lines, as the system information block holds them.
    if (!m_pHard)
        return;
    QStringList lines;
    if (const QStringList* devices = m_pHard->GetDeviceStrArray())
        lines << *devices;
    if (const QStringList* modules = m_pHard->GetModuleStrArray())
        lines << *modules;
    if (CHardDialogs* dialogs = m_pHard->GetDialogs())
        dialogs->ModuleInfo(lines);
}

UINT CKernel::zknxm_get_hard_version()
{
    return m_nZknxmHardVersion;
}

void CKernel::zknxm_set_hard_version(UINT version)
{
    m_nZknxmHardVersion = version;
}

CZelkorHard* CKernel::GetHardPtr()
{
    return m_pHard;
}

CDataMan* CKernel::GetDataManPtr()
{
    return m_pDataMan;
}
