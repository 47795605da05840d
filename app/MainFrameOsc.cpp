// The frame's viewing of an oscillogram file: stepping through its frames, loading one frame by
// its number, the frame of a hit, the frame's place in the view bar, and the two header commands
// of the stored files.
#include "MainFrame.h"

#include "SdoFrameScan.h"
#include "ZELKOR16RApp.h"

#include "RecentFileList.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "datafiles/OscFrameTable.h"
#include "desk/HardInfoDlg.h"
#include "desk/MeasHdrShow.h"
#include "kernel/DataMan.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"
#include "kernel/KernelTypes.h"
#include "platform/MsgBox.h"
#include "views/MyWnd.h"
#include "windows/SdoMeasHdrShow.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimeZone>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{

constexpr int IDC_VB_FRAME = 1222;
constexpr UINT CFG_BLOCK_SYSINFO = 27;
constexpr WORD HIT_DURATION = 15;     // the hit's duration (microseconds)

// A progress window over the frame whose cancel asks first; without a window the work runs silently.
class CFrameProgress
{
public:
    CFrameProgress(QWidget* parent, UINT caption) : m_Dlg(caption)
    {
        m_bShown = m_Dlg.Create(parent) != 0;
        if (m_bShown) {
            m_Dlg.SetRange(0, 100);
            m_Dlg.SetPos(0);
        }
    }
    ~CFrameProgress()
    {
        if (m_bShown)
            m_Dlg.DestroyWindow();
    }
    // false: the operator chose to stop.
    bool Step(int percent)
    {
        if (!m_bShown)
            return true;
        m_Dlg.SetPos(percent);
        // The scan calls Step from inside its own loop, so the window's messages are served here;
        // this is where a press of cancel gets its chance to set m_bCancel.
        m_Dlg.PumpMessages();
        if (!m_Dlg.m_bCancel)
            return true;
        // The second button, No, is the default, so that a stray Enter lets the work go on.
        if (platform::MessageBox(zk::LoadString(zk::ids::IDS_END_OPERATION), zk::ModuleAppName(),
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            return false;
        // Without clearing the flag the next step would ask the same question again.
        m_Dlg.m_bCancel = 0;
        return true;
    }

private:
    CProgressDlg m_Dlg;
    bool m_bShown = false;
};

// Both callers first have the kernel read the file's configuration, through ReadCfgFileData or
// DoOpenGetMaxChannel, and ask for this block right after it.
QString SysInfoOfFile(CKernel& kernel)
{
    UINT length = 0;
    const void* block = kernel.GetFileBlockPtr_T(CFG_BLOCK_SYSINFO, &length);
    return CMainFrame::StoredSystemInfo(block, length);
}

} // namespace

// ---- frame walkers -----------------------------------------------------------------------------------

uint32_t CMainFrame::CountOscFrames(QFile* file)
{
    if (!file)
        return 0;
    CFrameProgress progress(this, ids::IDS_COUNTING_SDO);
    uint32_t count = 0;
    // A stopped scan, a failed one and a file without frames all give 0, which LoadNumOSC takes as
    // nothing to load.
    if (CSdoFrameScan::Count(*file, &count, [&](int p) { return progress.Step(p); }) != CSdoFrameScan::RESULT_OK)
        return 0;
    return count;
}

bool CMainFrame::ReadOscFrameList(QFile* file, uint32_t count, std::vector<TAG_SDO_FRAME>* frames)
{
    if (!file || !frames)
        return false;
    CFrameProgress progress(this, ids::IDS_READING_SDO_LIST);
    CFileException error;
    const CSdoFrameScan::EResult r =
        CSdoFrameScan::ReadList(*file, count, frames, [&](int p) { return progress.Step(p); }, &error);
    // Only a file error is shown. When the operator stops the reading the result is false as well,
    // but without a message.
    if (r == CSdoFrameScan::RESULT_ERROR)
        m_Kernel.ShowFileError(file->fileName(), &error);
    return r == CSdoFrameScan::RESULT_OK;
}

// ---- stepping through the frames -----------------------------------------------------------------------

void CMainFrame::OnNextOscFrame()
{
    CDataMan* dm = m_Kernel.GetDataManPtr();
    if (!dm || !dm->m_bNextFrame)
        return;
    QFile file(m_strSdoFile);
    // Cleared so that the error built from errno below belongs to this open and not to an earlier
    // call.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(m_strSdoFile, &e);
        return;
    }
    // The number of the frame shown counts from 1 and the list from 0, so the number is also the
    // index of the next frame. With frame 5 shown, m_arOscFrames[5] is the sixth. Both the count
    // and the real size of the list are tested before the access.
    if (dm->m_nOscNumber < m_nOscFrames && dm->m_nOscNumber < m_arOscFrames.size()) {
        const uint64_t position = CSdoFrameScan::Position(m_arOscFrames[dm->m_nOscNumber], uint64_t(file.size()));
        // A step passes 0 where LoadNumOSC passes the points and the reset it works out on
        // changing to another file. The call moves m_nOscNumber on by one, which the test after it
        // relies on.
        m_Kernel.D_LoadOSC(&file, position, 0, 0, m_bSdoReinit);
        // The last frame of the list has no next one, whatever follows it in the file.
        if (dm->m_nOscNumber >= m_nOscFrames)
            dm->m_bNextFrame = 0;
        ShowOscCount();
    } else {
        dm->m_bNextFrame = 0;
    }
}

void CMainFrame::OnPrevOscFrame()
{
    CDataMan* dm = m_Kernel.GetDataManPtr();
    if (!dm)
        return;
    // From frame 2 the step leads to frame 1, which has none before it.
    if (dm->m_nOscNumber < 3)
        dm->m_bPrevFrame = 0;
    if (dm->m_nOscNumber > 1) {
        // The number goes back by two because the step forward adds one again. With frame 5 shown
        // it becomes 3, the index of the fourth frame, and loading that makes it 4. At 1 or 0
        // there is no earlier frame, and the subtraction must not be made.
        dm->m_nOscNumber -= 2;
        // On the last frame this flag is 0, and OnNextOscFrame would return at once.
        dm->m_bNextFrame = 1;
        OnNextOscFrame();
    }
}

void CMainFrame::ShowOscCount()
{
    ShowOscFramePos();
}

void CMainFrame::ShowOscFramePos()
{
    CDataMan* dm = m_Kernel.GetDataManPtr();
    const uint32_t number = dm ? dm->m_nOscNumber : 0;
    if (QWidget* w = m_ViewBarCtrls.value(IDC_VB_FRAME))
        w->setProperty("text", QString::number(int(number)));
    // The clock tells the frame's time.
    ShowClock();
}

void CMainFrame::ClearOscDisplay()
{
    if (QWidget* w = m_ViewBarCtrls.value(IDC_VB_FRAME))
        w->setProperty("text", QStringLiteral(" "));
    if (QWidget* clock = m_ViewBarCtrls.value(int(cmd::IDC_CLOCK)))
        clock->setProperty("text", QStringLiteral(" "));
    // This stops both step commands. OnPrevOscFrame does not look at m_bPrevFrame, but it needs a
    // number above 1.
    if (CDataMan* dm = m_Kernel.GetDataManPtr()) {
        dm->m_nOscNumber = 0;
        dm->m_bNextFrame = 0;
        dm->m_bPrevFrame = 0;
    }
    RefreshViewBar();
}

int32_t CMainFrame::GetTimeDiff(const TAG_AETIME& a, const TAG_AETIME& b)
{
    // 32-bit arithmetic without saturation, wrapping as the stored stamps do.
    const uint32_t dsec = a.nSec - b.nSec;
    // The result is a minus b in microseconds. For 10 s 200 and 9 s 999900 it is 1000000 + 200 -
    // 999900 = 300. A signed 32-bit result reaches about 2147 seconds either way; a longer
    // distance wraps and can change its sign.
    return int32_t(dsec * 1000000u + uint32_t(a.nMicroSec) - uint32_t(b.nMicroSec));
}

int CMainFrame::FindOscFrame(CKernel& kernel, const TAG_EV_DATA_OUT& hit, uint32_t* index,
                             const TAG_SDO_FRAME* frames, uint32_t count, std::vector<uint32_t>* cursors)
{
    // ExtractData gets a copy, so that the search below works with the hit exactly as the caller
    // gave it.
    TAG_EV_DATA_OUT copy = hit;
    const double duration = kernel.ExtractData(&copy, HIT_DURATION);
    return COscFrameTable::FindOscFrame(frames, count, hit, duration, index, cursors) ? 1 : 0;
}

// The index counts from 0. The result is 0 when the frame is out of range or the file is refused
// or cannot be read. A file other than the one shown replaces the settings and the frame list; the
// one shown only moves to another frame.
int CMainFrame::LoadNumOSC(const QString& name, uint32_t index, int activate)
{
    CDataMan* dm = m_Kernel.GetDataManPtr();
    if (!dm)
        return 0;
    // An empty name means the file shown. Names are compared as text, so the same file written
    // with another path takes the long way and is loaded anew.
    if (m_Kernel.m_bFileConfig && (name.isEmpty() || name == m_strSdoFile)) {
        // 1. The file shown: the frame at index, without opening the file again.
        if (index >= m_nOscFrames)
            return 0;
        // The number before a step is the index of the frame it loads, so index goes in unchanged.
        // The flag must be set as well, since it is 0 after the last frame.
        dm->m_nOscNumber = index;
        dm->m_bNextFrame = 1;
        OnNextOscFrame();
    } else {
        // 2-14. Another file: its heads, configuration and frame list, checked before anything of
        // the program changes. Its settings would replace those of a measurement (running, paused,
        // being started or stopped) or of a replay (read or paused) and close the measurement's
        // files: refused, and the operator is told why.
        if (!MayLookUpOtherOsc(name))
            return 0;
        QFile file(name);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly)) {
            const CFileException e = CFileException::FromFile(file, errno);
            m_Kernel.ShowFileError(name, &e);
            return 0;
        }
        TAG_FILE_HEADER header{};
        TAG_MEAS_HEADER rec{};
        TAG_SDO_HEADER sdo{};
        int32_t version = 0;
        if (!CFileHeaders::ReadFileHeader(&file, &header, 0, nullptr, &version, &m_Kernel) ||
            !CFileHeaders::ReadMeasHeader(&file, &rec, &m_Kernel) || !CFileHeaders::ReadSdoHeader(&file, &sdo))
            return 0;
        UINT channels = 0;
        if (!m_Kernel.DoOpenGetMaxChannel(&file, &channels, nullptr, nullptr, 1, nullptr))
            return 0;
        const uint64_t length = uint64_t(file.size());
        // The header's count is used when it is not 0 and a file of this length could hold that
        // many frames. Otherwise the frames are counted by going through the file, which the
        // operator can stop.
        uint32_t count = sdo.dwFrames;
        if (count == 0 || count > CSdoFrameScan::MaxFrames(length))
            count = CountOscFrames(&file);
        std::vector<TAG_SDO_FRAME> frames;
        if (count == 0 || index >= count || !ReadOscFrameList(&file, count, &frames))
            return 0;
        // The file's settings replace the channels: the devices' work on them ends first.
        if (!WaitForChannelWork(name))
            return 0;
        // The heads, the index and the frame list have passed their checks by now; from here on
        // the program's own state changes.
        CloseMeasFiles();
        m_Kernel.m_bStartAllowed = 0;
        m_nSdoStartTime = rec.dwStartTime;
        m_nSdoStopTime = rec.dwStopTime;
        int reset = 0;
        // A loaded data file stays only if it has as many channels and its time span covers that
        // of the oscillograms. Data from 1000 to 2000 keep company with 1200 to 1800, but 1200 to
        // 2100 gives a reset. The channel count is asked before DoOpenConfigData, which replaces
        // the channels.
        if (m_Kernel.m_bFileLoaded)
            reset = m_Kernel.H_GetMaxChannel() != channels || m_MeasData.dwStartTime > m_nSdoStartTime ||
                            m_MeasData.dwStopTime < m_nSdoStopTime
                        ? 1
                        : 0;
        // The readings above have moved the file's position, and the configuration starts at a
        // fixed offset.
        if (!file.seek(SDO_CONFIG_OFFSET))
            return 0;
        // Worked out before m_bFileConfig is set below; after that it would be 1 for the first
        // file too.
        const int keep = m_Kernel.m_bFileLoaded || m_Kernel.m_bFileConfig ? 1 : 0;
        if (!m_Kernel.DoOpenConfigData(&file, keep, m_bParamsFromFile))
            return 0;
        m_Kernel.m_nProgramWords[1] = sdo.dwDin;
        m_Kernel.m_bFileConfig = 1;
        m_nSdoChannels = channels;
        m_SdoHeader = sdo;
        m_nSdoFileLength = length;
        m_arOscFrames = std::move(frames);
        m_nOscFrames = uint32_t(m_arOscFrames.size());
        dm->m_nOscNumber = index;
        // Starts at 1 so that the upper bound of std::clamp below is not less than its lower
        // bound, even if every frame has 0 points.
        uint32_t maxPoints = 1;
        for (const TAG_SDO_FRAME& f : m_arOscFrames)
            maxPoints = std::max(maxPoints, f.nPoints);
        // The buffer size is held between 1 and the points of the longest frame: with a longest
        // frame of 2048, a stored 4096 becomes 2048, 1024 stays and 0 becomes 1.
        m_Kernel.D_LoadOSC(&file, CSdoFrameScan::Position(m_arOscFrames[index], length),
                           std::clamp<uint32_t>(sdo.dwBufSize, 1, maxPoints), reset, 0);
        // Loading has moved the number from index to index + 1. Index 0 therefore gives 1 and no
        // previous frame, index 1 gives 2 and has one.
        dm->m_bPrevFrame = dm->m_nOscNumber >= 2 ? 1 : 0;
        ShowOscFramePos();
        RefreshViewBar();
        // The name is kept as the caller gave it, for the comparison at the top and for opening
        // the file again at each step. The absolute path goes to the list of recent files.
        m_strSdoFile = name;
        m_strSdoFilePath = QFileInfo(file).absoluteFilePath();
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
            if (CRecentFileList* list = app->RecentSdoList())
                list->Add(m_strSdoFilePath);
        FillRecentMenus();
        // The data file loaded does not go with these oscillograms, so its totals, its time
        // windows and its loaded state are dropped. The location, the velocity measurement and the
        // entropy window are restarted only if they are open.
        if (reset) {
            ShowHitTotal(-1);
            ShowCountTotal(-1.0);
            CloseTimeWindows();
            m_Kernel.m_bFileLoaded = 0;
            if (IsLocationOpen())
                LocalRestartGroups();
            if (IsVelocityOpen())
                LocalRestartVelocity();
            if (HasEntropyWnd())
                EntropyQueryStart();
            PostManQueryStart(m_MeasData.dwStartTime);
        }
    }
    // 15. The first window of the frame's list that is the oscillogram window of the frame's
    // channel, shown maximised and active.
    if (activate && index < m_arOscFrames.size()) {
        // A frame whose nWindow is 3 belongs to the window of type 103.
        const int type = 100 + int(m_arOscFrames[index].nWindow);
        for (CMyWnd* w : m_arrWindows) {
            if (!w || w->m_nWndType != type)
                continue;
            if (QMdiSubWindow* sub = w->Frame()) {
                sub->showMaximized();
                if (m_pMdiArea)
                    m_pMdiArea->setActiveSubWindow(sub);
            }
            // The search ends at the first window of the type, even if that one has no MDI frame
            // to show.
            break;
        }
    }
    // The frame counts as loaded even when no window of its type is open.
    return 1;
}

bool CMainFrame::MayLookUpOtherOsc(const QString& name)
{
    // Reading is asked about first, so that the operator is told of the reading and the second
    // message is left for the other cases.
    if (m_Kernel.m_bReadingFile || m_bReadPaused) {
        CMsgMan::ErrMsg(zk::FormatString<ids::IDS_OSC_LOOKUP_READING>(name));
        return false;
    }
    if (IsMeasuringOrReading()) {
        CMsgMan::ErrMsg(zk::FormatString<ids::IDS_OSC_LOOKUP_MEASURING>(name));
        return false;
    }
    return true;
}

// ---- header commands --------------------------------------------------------------------------------

void CMainFrame::OnShowHeader()
{
    QString path = m_strDataFile;
    if (m_bHaveDataHeader) {
        path = CopyAnsiToWide(m_MeasData.szDataFile, 255);
        // This length serves while the system is not stopped; once it is stopped the size of the
        // file itself takes its place below.
        if (CDataMan* dm = m_Kernel.GetDataManPtr())
            m_nDataFileLength = int64_t(dm->m_nFileLength.load());
    }
    const bool stopped = m_Kernel.GetSystemState() == SYS_STOPPED;
    QString sysInfo = m_strSysInfo;
    if (stopped) {
        QFile file(path);
        errno = 0;
        if (!file.open(QIODevice::ReadOnly)) {
            const CFileException e = CFileException::FromFile(file, errno);
            m_Kernel.ShowFileError(path, &e);
            return;
        }
        TAG_FILE_HEADER header{};
        TAG_MEAS_HEADER rec{};
        if (!CFileHeaders::ReadFileHeader(&file, &header, 1, nullptr, nullptr, &m_Kernel) ||
            !CFileHeaders::ReadMeasHeader(&file, &rec, &m_Kernel))
            return;
        // The file's image goes into the scratch store; the settings in force stay untouched.
        if (!m_Kernel.ReadCfgFileData(&file))
            return;
        m_Kernel.zknxm_set_hard_version(header.dwContrVersion);
        // The record is replaced only after the heads and the configuration have been read, so a
        // file that fails on the way leaves the old one in place.
        m_MeasData = rec;
        m_nDataFileLength = file.size();
        const QString text = SysInfoOfFile(m_Kernel);
        // A file without this text leaves the frame's own system information to be shown.
        if (!text.isEmpty())
            sysInfo = text;
    }
    CMeasHdrShow dlg(this);
    dlg.m_pKernel = &m_Kernel;
    dlg.SetMeasData(&m_MeasData);
    dlg.m_nScrolling = GetScrollingState();
    dlg.m_bViewer = 1;
    dlg.m_bRunning = m_bHaveDataHeader && !stopped ? 1 : 0;
    dlg.m_bNoLoadChoices = 1;
    dlg.m_strPath = path;
    // A negative length is shown as 0; turned into an unsigned number, -1 would become the largest
    // 64-bit value.
    dlg.m_nFileLength = uint64_t(std::max<int64_t>(m_nDataFileLength, 0));
    dlg.m_strSysInfo = sysInfo;
    dlg.OnInitDialog();
    const TAG_MEAS_HEADER shown = m_MeasData;
    // The dialog's answer is not tested, so GetMeasData below follows a cancel as well as an OK.
    RunFileDialog(dlg);
    // The dialog's loop served the frame's notices: a stop or an automatic restart that changed
    // the record meanwhile (its stop time, or the next measurement's files and start) keeps what it
    // wrote; the copy the dialog shows would take the record back to the measurement it was opened
    // on, and the next stop would write that into another measurement's file.
    if (std::memcmp(&m_MeasData, &shown, sizeof shown) == 0)
        dlg.GetMeasData(&m_MeasData);
}

void CMainFrame::OnShowSdoHeader()
{
    QFile file(m_strSdoFile);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_Kernel.ShowFileError(m_strSdoFile, &e);
        return;
    }
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER rec{};
    TAG_SDO_HEADER sdo{};
    int32_t version = 0;
    UINT channels = 0, devices = 0;
    if (!CFileHeaders::ReadFileHeader(&file, &header, 0, nullptr, &version, &m_Kernel) ||
        !CFileHeaders::ReadMeasHeader(&file, &rec, &m_Kernel) || !CFileHeaders::ReadSdoHeader(&file, &sdo) ||
        !m_Kernel.DoOpenGetMaxChannel(&file, &channels, nullptr, nullptr, 1, &devices))
        return;
    // The labels and the system information come from the configuration just read for this file,
    // so they are taken at once, before the dialog runs and something else can have the kernel
    // read another.
    auto labels = CSdoMeasHdrShow::FileLabels(m_Kernel, channels, devices);
    const QString sysInfo = SysInfoOfFile(m_Kernel);
    file.close();
    CDataMan* dm = m_Kernel.GetDataManPtr();
    CSdoMeasHdrShow dlg(this, &m_Kernel);
    dlg.SetHeader(rec);
    dlg.m_nChannels = m_nSdoChannels;
    dlg.SetOscCount(int(m_arOscFrames.size()));
    // The dialog only borrows the list. It must not be replaced or resized while the dialog is
    // open, as LoadNumOSC does when it loads another file.
    dlg.m_pFrames = m_arOscFrames.data();
    // With no frame loaded the number is 0, and the dialog starts at frame 1.
    dlg.m_nCurFrame = dm ? int(std::max<uint32_t>(dm->m_nOscNumber, 1)) : 1;
    dlg.m_bReadOnly = 0;
    dlg.m_bOptionsLocked = 1;
    dlg.m_strPath = m_strSdoFile;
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
    if (RunFileDialog(dlg) != IDOK || !dm || dlg.m_nCurFrame < 1)
        return;
    // The dialog counts frames from 1. Choosing 7 sets the number to 6, the index of the seventh
    // frame, and loading it brings the number to 7. A choice past the end of the list is caught by
    // the range test in OnNextOscFrame.
    dm->m_nOscNumber = uint32_t(dlg.m_nCurFrame - 1);
    dm->m_bNextFrame = 1;
    OnNextOscFrame();
}
