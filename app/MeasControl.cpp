#include "MeasControl.h"

#include "MeasNaming.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "desk/DeskStrings.h"
#include "desk/MeasSummModel.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/KernelTypes.h"
#include "location/setup/SetupStrings.h"
#include "platform/LockWatch.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace
{

constexpr int NAME_FIELD = 255;

// The text with its first "%s" replaced by arg.
QString FormatOne(QString text, const QString& arg)
{
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, arg);
    return text;
}

// The text of a filter string before its first "(": the kind of file a project lists.
QString FileKind(UINT filterId)
{
    const QString filter = zk::LoadString(filterId);
    const qsizetype at = filter.indexOf(QLatin1Char('('));
    return at < 0 ? filter : filter.left(at);
}

// Whether a name comes back whole from a 255-byte name field of the record.
bool FitsNameField(const QString& name)
{
    char field[NAME_FIELD];
    CopyWideToAnsi(name, field, NAME_FIELD);
    return CopyAnsiToWide(field, NAME_FIELD) == name;
}

// The data-file or oscillogram-file name of a record.
QString NameOf(const TAG_MEAS_HEADER& record, bool dataFile)
{
    return CopyAnsiToWide(dataFile ? record.szDataFile : record.szSdoFile, NAME_FIELD);
}

uint32_t Now()
{
    return uint32_t(time(nullptr));
}

} // namespace

CMeasControl::CMeasControl(std::unique_ptr<IMeasKernel> kernel) : m_pMeasKernel(std::move(kernel))
{
    // The record's defaults: intervals in microseconds, the default configuration name, nothing
    // written until a new measurement is prepared.
    m_MeasData.dwIntervalUnit = 1;
    CopyWideToAnsi(zk::LoadString(desk::IDS_DEFAULT_CONFIG), m_MeasData.szConfigFile,
                   sizeof(m_MeasData.szConfigFile));
    m_MeasData.dwNoData = 1;
    m_MeasData.dwNoParam = 1;
    m_MeasData.dwNoNoise = 1;
    m_MeasData.dwNoSdo = 1;
    const uint32_t one = 1;
    std::memcpy(m_MeasData.PreFilter + 4, &one, 4);
    std::memcpy(m_MeasData.PreFilter + 8, &one, 4);
}

CMeasControl::~CMeasControl()
{
    delete m_pDataFile;
    delete m_pSdoFile;
}

bool CMeasControl::StartWorker(std::function<void()> fn)
{
    try {
        platform::CWorkerThread* thread = platform::CWorkerThread::Create(std::move(fn), true, true);
        thread->Resume();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CMeasControl::LaunchWorker(std::function<void()> fn)
{
    ++m_nRunningWorkers;
    const bool started = StartWorker([this, fn = std::move(fn)] {
        fn();
        // The last touch of this object: the owner may go once the count is down.
        --m_nRunningWorkers;
        platform::NotifyWaiters();
    });
    if (!started) {
        --m_nRunningWorkers;
        platform::NotifyWaiters();
    }
    return started;
}

bool CMeasControl::LaunchMeasWorker(std::function<void()> fn, bool busy)
{
    ++m_nRunningWorkers;
    ++m_nMeasWorkers;
    if (busy) {
        // The kernel is busy during the worker's own turn only: until then a measurement that
        // still runs keeps its clock, channel marks and alarms. The state is set on the window
        // thread, as the timer and the command states read it there.
        fn = [this, fn = std::move(fn)] {
            RunOnUi([this] {
                std::lock_guard line(m_LineLock);
                if (m_pMeasKernel->GetSystemState() != SYS_BUSY)
                    m_pMeasKernel->SetSystemState(SYS_BUSY);
            });
            fn();
            std::lock_guard line(m_LineLock);
            --m_nBusyWorkers;
            EndBusyLocked();
        };
    }
    {
        std::lock_guard line(m_LineLock);
        if (busy) {
            ++m_nBusyWorkers;
            // On a stopped system no clock or alarm would stand: it is busy from now on, so that
            // what checks the kernel's state alone (the wizard's end, a device failure's handling)
            // already finds the start or stop asked for.
            if (m_pMeasKernel->GetSystemState() == SYS_STOPPED)
                m_pMeasKernel->SetSystemState(SYS_BUSY);
        }
        if (m_bLineRunning) {
            // Its turn comes on the line's thread once the workers before it have returned.
            m_MeasLine.push_back(std::move(fn));
            return true;
        }
        m_bLineRunning = true;
    }
    const bool started = StartWorker([this, fn = std::move(fn)]() mutable { RunMeasLine(std::move(fn)); });
    if (!started) {
        // The line was empty (a worker joins it only while its thread runs): nothing is left, and
        // the state is as it was.
        {
            std::lock_guard line(m_LineLock);
            m_bLineRunning = false;
            if (busy) {
                --m_nBusyWorkers;
                EndBusyLocked();
            }
        }
        --m_nMeasWorkers;
        --m_nRunningWorkers;
        platform::NotifyWaiters();
    }
    return started;
}

UINT CMeasControl::CommandState()
{
    const UINT state = m_pMeasKernel->GetSystemState();
    return m_nBusyWorkers.load() != 0 ? SYS_BUSY : state;
}

bool CMeasControl::StoppedWithWorker()
{
    return CommandState() == SYS_STOPPED && MeasWorkerActive();
}

void CMeasControl::EndBusyLocked()
{
    // Running comes back with its pause flag, which the busy state left as it was.
    // A stopped system with a start or stop still in line stays busy until that one's end.
    IMeasKernel& k = *m_pMeasKernel;
    if (k.GetSystemState() != SYS_BUSY)
        return;
    if (k.DevicesRunning())
        k.SetSystemState(SYS_RUNNING);
    else if (m_nBusyWorkers.load() == 0)
        k.SetSystemState(SYS_STOPPED);
}

bool CMeasControl::RestartPending() const
{
    const int64_t restart = m_nRestartEpoch.load();
    return restart >= 0 && restart == m_nStopEpoch.load();
}

bool CMeasControl::RestartCancelled() const
{
    const int64_t restart = m_nRestartEpoch.load();
    return restart >= 0 && restart != m_nStopEpoch.load();
}

void CMeasControl::RunMeasLine(std::function<void()> fn)
{
    for (;;) {
        fn();
        std::function<void()> next;
        {
            std::lock_guard line(m_LineLock);
            if (m_MeasLine.empty()) {
                m_bLineRunning = false;
            } else {
                next = std::move(m_MeasLine.front());
                m_MeasLine.pop_front();
            }
        }
        --m_nMeasWorkers;
        if (!next) {
            // The last touch of this object: the owner may go once the count is down.
            --m_nRunningWorkers;
            platform::NotifyWaiters();
            return;
        }
        // The next worker is still counted, so the owner stays.
        --m_nRunningWorkers;
        platform::NotifyWaiters();
        fn = std::move(next);
    }
}

void CMeasControl::WaitForWorkers()
{
    platform::CheckWaitForWorkers("the measurement workers' end");
    platform::MsgWaitUntil([this] { return m_nRunningWorkers.load() == 0; }, INFINITE);
}

void CMeasControl::ClearMarkers(int withTexts)
{
    if (withTexts) {
        m_arrMarkerText.clear();
        ++m_nMarkerLists;
    }
}

void CMeasControl::AddTimeMarker(LONG /*time*/)
{
    m_arrMarkerText.append(QString());
}

QString CMeasControl::TodayBaseName()
{
    return CZELKOR16RApp::TodayBaseName();
}

QString CMeasControl::DataFileName() const
{
    return NameOf(m_MeasData, true);
}

QString CMeasControl::SdoFileName() const
{
    return NameOf(m_MeasData, false);
}

TAG_MEAS_HEADER CMeasControl::RecordOnUi(const std::function<void()>& change)
{
    TAG_MEAS_HEADER record;
    RunOnUi([&] {
        if (change)
            change();
        record = m_MeasData;
    });
    return record;
}

QString CMeasControl::FileNameOnUi(bool dataFile)
{
    QString name;
    RunOnUi([&] { name = NameOf(m_MeasData, dataFile); });
    return name;
}

QString CMeasControl::TitleOnUi(QString CMeasControl::*title)
{
    QString copy;
    // A text of its own: the window thread gives the title a new text (a channel count's notice)
    // while this worker still holds the copy, and the two threads would share one text's data.
    RunOnUi([&] {
        const QString& shown = this->*title;
        copy = QString(shown.constData(), shown.size());
    });
    return copy;
}

void CMeasControl::FileError(const QString& name, const CFileException& e)
{
    m_pMeasKernel->ShowFileError(name, &e);
}

void CMeasControl::ResetSdoHeader()
{
    // The buffer size and the reference value follow the oscillograph's and the general settings,
    // which the window thread's dialogs change: read there.
    DWORD size = 0;
    UINT din = 0;
    RunOnUi([&] {
        size = m_pMeasKernel->H_GetOscSize();
        din = m_pMeasKernel->H_GetDin();
    });
    CFileHeaders::ResetSdoHeader(&m_SdoHeader, size, din);
}

// ---- commands -------------------------------------------------------------------------------------

void CMeasControl::OnNewMeas()
{
    // On a stopped system it would begin a worker of its own accord: it waits until the one that
    // runs has returned. On a running or paused one it is asked at once and waits its turn.
    if (StoppedWithWorker())
        return;
    int autoFlag = 0;
    if (CommandState() != SYS_STOPPED) {
        if (!CMsgMan::YesNoMsg(ids::IDS_ASK_NEW_MEAS))
            return;
        autoFlag = 1;
    }
    // A worker started meanwhile (a limit's restart during the question) runs first: the new
    // measurement then stops what runs at its turn and prepares the next.
    QueueNewMeas([this, autoFlag] { DoNewMeas(autoFlag); });
}

void CMeasControl::OnStart()
{
    if (MeasWorkerActive())
        return;
    // The busy state, the start worker; it starts what is prepared, whoever prepared it.
    if (!LaunchMeasWorker([this] { StartAtTurn(0, true); }, true))
        CMsgMan::ErrMsg(QStringLiteral("Не удалось запустить поток старта измерения."));
}

void CMeasControl::OnPause()
{
    // A press while another worker runs waits its turn, a second quick one behind the first.
    if (!LaunchMeasWorker([this] { DoPause(); }))
        CMsgMan::ErrMsg(QStringLiteral("Не удалось запустить поток паузы измерения."));
}

void CMeasControl::OnStop()
{
    if (!CMsgMan::YesNoMsg(ids::IDS_ASK_STOP_MEAS))
        return;
    // Nothing runs, is on its way or waits for its start: nothing to stop (the question may have
    // outlasted the measurement).
    if (m_pMeasKernel->GetSystemState() == SYS_STOPPED && !MeasWorkerActive() && !RestartPending())
        return;
    // The stop joins the line: at its turn it stops the measurement that runs then.
    QueueStop(true);
}

void CMeasControl::OnOscRecord()
{
    IMeasKernel& k = *m_pMeasKernel;
    const uint32_t limit = k.SdoLimit();
    if (limit != 0xFFFFFFFF && limit == k.SdoCount()) {
        // The limit was reached: recording again allows as many more as the record asks for.
        const uint64_t raised = uint64_t(limit) + uint32_t(m_MeasData.nNumSdo);
        k.D_SetNumSDO(raised >= 0xFFFFFFFFull ? 0xFFFFFFFE : UINT(raised));
    }
    k.SetRecordSdo(k.RecordSdo() ? 0 : 1);
    m_bOscRecord = 0;
}

void CMeasControl::OnOscStart()
{
    m_pMeasKernel->SetSdoState(2);
    m_pMeasKernel->H_StartSdo();
    RefreshViewBar();
}

void CMeasControl::OnOscStop()
{
    m_pMeasKernel->SetSdoState(2);
    if (!LaunchMeasWorker([this] { DoOscStop(); }))
        CMsgMan::ErrMsg(QStringLiteral("Не удалось запустить поток остановки осциллографа."));
}

void CMeasControl::DoOscStop()
{
    m_pMeasKernel->SetRecordSdo(0);
    m_pMeasKernel->D_StopSDO();
    m_pMeasKernel->H_StopSdo();
}

void CMeasControl::OnSound()
{
    m_bSound = m_bSound ? 0 : 1;
    m_pMeasKernel->H_SetSound(m_bSound);
}

void CMeasControl::OnAutoThreshold()
{
    m_pMeasKernel->H_SetAutoThreshold(m_pMeasKernel->H_IsAutoThreshold() == 1 ? 0 : 1);
}

void CMeasControl::OnMarker()
{
    // The marker's time is the moment of the command; the text follows from the dialog.
    LONG time = 0;
    SMarkerPlace place = MarkerPlace();
    place.index = NewTimeMarker(&time);
    QString text;
    if (RunMarkerDialog(time, &text) != IDOK)
        text.clear();
    GiveMarkerText(place, text);
}

CMeasControl::SMarkerPlace CMeasControl::MarkerPlace() const
{
    SMarkerPlace place;
    place.stops = m_nStops.load();
    place.lists = m_nMarkerLists;
    // The kernel writes markers only into a data file whose head is written.
    if (m_bHaveDataHeader.load())
        place.file = DataFileName();
    place.startTime = m_MeasData.dwStartTime;
    return place;
}

void CMeasControl::GiveMarkerText(const SMarkerPlace& place, const QString& text)
{
    if (!MeasWorkerActive() || !LaunchMeasWorker([this, place, text] {
            RunOnUi([&] { GiveMarkerTextAtTurn(place, text); });
        }))
        GiveMarkerTextAtTurn(place, text);
}

void CMeasControl::GiveMarkerTextAtTurn(const SMarkerPlace& place, const QString& text)
{
    if (m_nStops.load() == place.stops) {
        // Its measurement still records: the kernel writes the text behind the marker.
        SetMarkerText(place.index, text);
        return;
    }
    // Stopped meanwhile: the kernel writes no more into that file (an automatic restart's next
    // measurement has files of its own), so the text is appended to it; the list, until it is
    // cleared for the next measurement, still shows that measurement's markers.
    if (m_nMarkerLists == place.lists && place.index >= 0 && place.index < m_arrMarkerText.size())
        m_arrMarkerText[place.index] = text;
    if (text.isEmpty() || place.file.isEmpty())
        return;
    CFileException e;
    if (!CFileHeaders::AppendMarkerText(place.file, place.startTime, uint32_t(place.index), text, &e))
        FileError(place.file, e);
}

int CMeasControl::NewTimeMarker(LONG* time)
{
    const int index = int(m_arrMarkerText.size());
    const LONG t = m_pMeasKernel->H_InsertTimeMarker(DWORD(index));
    AddTimeMarker(t);
    if (time)
        *time = t;
    return index;
}

void CMeasControl::SetMarkerText(int index, const QString& text)
{
    if (index < 0 || index >= m_arrMarkerText.size())
        return;
    if (!text.isEmpty()) {
        QString copy = text;
        m_pMeasKernel->H_InsertMarkerText(&copy, DWORD(index));
    }
    m_arrMarkerText[index] = text;
}

void CMeasControl::InsertMarker(const QString& text)
{
    if (text.isEmpty() || m_pMeasKernel->GetSystemState() == SYS_STOPPED)
        return;
    SetMarkerText(NewTimeMarker(), text);
}

QString CMeasControl::GetMarkerText(int index) const
{
    return index >= 0 && index < m_arrMarkerText.size() ? m_arrMarkerText[index] : QString();
}

// ---- starting the workers ----------------------------------------------------------------------------

void CMeasControl::StartSystem(int startOsc)
{
    // The start of a restart an operator's stop has ended, or the operator's new measurement has
    // replaced: no file waits for it, so the start the kernel allowed with its notice is taken back
    // (a replacing measurement's own preparation allows its start again once its devices are set up).
    if (RestartCancelled() || RestartReplaced()) {
        m_pMeasKernel->SetStartAllowed(0);
        return;
    }
    // The argument is the worker's own: a start waiting in line takes it at its turn.
    if (!LaunchMeasWorker([this, startOsc] { StartAtTurn(startOsc, false); }, true))
        CMsgMan::ErrMsg(QStringLiteral("Не удалось запустить поток старта измерения."));
}

void CMeasControl::StartAtTurn(int startOsc, bool byOperator)
{
    IMeasKernel& k = *m_pMeasKernel;
    // Started already (by a start before it in line): the files have their heads, nothing to do.
    if (k.DevicesRunning())
        return;
    if (RestartCancelled()) {
        k.SetStartAllowed(0);
        return;
    }
    // The devices' notice for a restart the operator's new measurement replaced, its turn come
    // after that one's preparation: the prepared measurement waits for Старт, and the start-allowed
    // flag is that preparation's.
    if (RestartReplaced() && !byOperator)
        return;
    // The start the devices asked for when an earlier preparation of the restart ended, its turn
    // come while they log in again for a later one (a new measurement answered meanwhile): that
    // one's end asks for the start of its own, on devices set up.
    if (RestartPending() && !k.DevicesPrepared())
        return;
    m_nRestartEpoch = -1; // a prepared restart starts now
    m_bStartOsc = startOsc;
    DoStartSystem();
}

void CMeasControl::StopSystem()
{
    QueueStop(false);
}

void CMeasControl::QueueStop(bool byOperator)
{
    if (!LaunchMeasWorker([this, byOperator] { StopAtTurn(byOperator); }, true))
        CMsgMan::ErrMsg(QStringLiteral("Не удалось запустить поток остановки измерения."));
}

bool CMeasControl::StopAtTurn(bool byOperator)
{
    IMeasKernel& k = *m_pMeasKernel;
    const bool pending = RestartPending();
    // The restarts asked for before the operator's stop end with it: the kernel's request still in
    // line, and the start of the one prepared (its turn, or the kernel's notice, finds it ended).
    if (byOperator) {
        m_nStartStoppedByOperator = m_nStarts.load();
        ++m_nStopEpoch;
    }
    const bool started = (m_pDataFile && m_bDataStarted) || (m_pSdoFile && m_bSdoStarted);
    // A measurement prepared in the dialog and not started waits for its start: a stop meant for
    // an earlier one leaves it.
    if (!k.DevicesRunning() && !pending && !started)
        return false;
    if (pending && !byOperator)
        ++m_nStopEpoch; // the prepared restart never starts
    if (byOperator)
        m_bAutoStop = 0; // no stop reason
    DoStopSystem();
    return true;
}

void CMeasControl::StartNewMeasWorker(int autoFlag)
{
    // The kernel's repeat of a measurement that reached its limit: an operator's stop that runs
    // before its turn ends it, and so does one whose turn came while this notice waited to be
    // served (the limit reached as the operator stopped).
    const int64_t epoch = m_nStopEpoch.load();
    const int64_t start = m_nStarts.load();
    if (m_nStartStoppedByOperator.load() == start)
        return;
    QueueNewMeas([this, autoFlag, epoch] {
        if (m_nStopEpoch.load() == epoch)
            DoNewMeas(autoFlag);
    });
}

void CMeasControl::QueueNewMeas(std::function<void()> fn)
{
    if (!LaunchMeasWorker(std::move(fn)))
        CMsgMan::ErrMsg(QStringLiteral("Не удалось запустить поток нового измерения."));
}

// ---- new measurement ---------------------------------------------------------------------------------

void CMeasControl::DoNewMeas(int autoFlag)
{
    IMeasKernel& k = *m_pMeasKernel;
    // The tuning mode is the window thread's: its command switches it there.
    int tuning = 0;
    RunOnUi([&] { tuning = m_bRadioTuning; });
    if (tuning) {
        platform::MessageBox(zk::LoadString(ids::IDS_RADIO_TUNING_ON), QString(), MB_OK | MB_ICONWARNING);
        return;
    }

    // The dated base names move on to the new day.
    QString folder;
    CZELKOR16RApp::SplitFilePath(g_strDataBaseName, &folder, nullptr);
    const QString oldToday = m_strTodayBase;
    m_strTodayBase = TodayBaseName();
    const bool stopped = k.GetSystemState() == SYS_STOPPED;
    CMeasNaming::RollOverDate(folder, oldToday, m_strTodayBase, m_bDataBaseToday != 0, m_bSdoBaseToday != 0,
                              stopped, &g_strDataBaseName, &g_nNumDataFile, &g_strSdoBaseName,
                              &g_nNumSdoFile);

    const QString dataExt = zk::LoadString(zk::ids::IDS_DATA_EXT);
    const QString sdoExt = zk::LoadString(zk::ids::IDS_SDO_EXT);

    if (!stopped || autoFlag) {
        // Automatic branch: the running measurement ends and the next one begins with the next
        // file names; the kernel's start notice starts it again when the devices are ready.
        const UINT sdoState = k.GetSdoState();
        // The switch to record again after the start is the window thread's, whose command of
        // oscillogram recording clears it.
        RunOnUi([this, &k] {
            ClearMarkers(TRUE);
            m_bOscRecord = k.RecordSdo() ? 1 : 0;
        });
        DoStopSystem();
        m_nDataFileLength = 0;
        const QString dataName = CMeasNaming::MakeFileName(g_strDataBaseName, g_nNumDataFile, dataExt);
        const QString sdoName = CMeasNaming::MakeFileName(g_strSdoBaseName, g_nNumSdoFile, sdoExt);
        const TAG_MEAS_HEADER record = RecordOnUi([&] {
            CopyWideToAnsi(dataName, m_MeasData.szDataFile, NAME_FIELD);
            CopyWideToAnsi(sdoName, m_MeasData.szSdoFile, NAME_FIELD);
        });
        if (!record.dwNoData)
            CreateDataFile();
        k.ClearRestoreFlag(0);
        k.ClearRestoreFlag(1);
        ResetSdoHeader();
        if (!record.dwNoSdo && !CreateSdoFile()) {
            k.SetStartAllowed(0);
            return;
        }
        // The kernel's start notice starts it once the devices are ready, unless an operator's
        // stop comes first.
        m_nRestartEpoch = m_nStopEpoch.load();
        k.NewMeas(1, int(sdoState));
        RunOnUi([this] {
            ShowHitTotal(-1);
            ShowCountTotal(-1);
            m_nStartTime = Now();
            m_nCurTime = m_nStartTime;
            ShowClock();
            DrawChannelColors(-1);
        });
        k.SetStartAllowed(1);
    } else {
        // Dialog branch: the operator prepares the measurement.
        CMeasSummModel values;
        int result = IDCANCEL;
        RunOnUi([&] {
            FillMeasDialog(&values);
            result = RunMeasDialog(values);
        });
        if (result != IDOK)
            return;
        // An automatic restart prepared and not started (the dialog opened during its set-up)
        // ends here: its start is taken back, its files, still empty, go with the closing below,
        // and the devices' notice for it starts nothing; the measurement prepared now waits for
        // Старт, allowed once its own devices are set up.
        if (RestartPending()) {
            m_nRestartEpoch = RESTART_REPLACED;
            k.SetStartAllowed(0);
        }
        RunOnUi([this] {
            ClearMarkers(TRUE);
            CloseTimeWindows();
        });
        m_nDataFileLength = 0;
        m_bHaveDataHeader = 0;
        CloseMeasFiles();
        const TAG_MEAS_HEADER record = RecordOnUi([&] { TakeMeasDialog(values); });
        PassMeasParams(record);
        // The window thread sets the mode when it opens a file: it clears it there too.
        RunOnUi([&] { k.ClearFastRead(); });

        RunOnUi([&] {
            CopyWideToAnsi(CMeasNaming::WithDefaultExtension(DataFileName(), dataExt), m_MeasData.szDataFile,
                           NAME_FIELD);
            CopyWideToAnsi(CMeasNaming::WithDefaultExtension(SdoFileName(), sdoExt), m_MeasData.szSdoFile,
                           NAME_FIELD);
        });

        if (!record.dwNoData && !CreateDataFile()) {
            k.SetStartAllowed(0);
            return;
        }
        // The channels and profiles are the window thread's: its dialogs read and change them.
        if (k.RestoreFlag(0) || k.RestoreFlag(1))
            RunOnUi([&k] { k.H_RestoreChannels(); });
        ResetSdoHeader();
        k.ClearRestoreFlag(1);
        if (!record.dwNoSdo && !CreateSdoFile()) {
            k.SetStartAllowed(0);
            return;
        }

        // The names just used give the base names and counters of the next files.
        if (m_pDataFile)
            CMeasNaming::BaseFromName(FileNameOnUi(true), &g_strDataBaseName, &g_nNumDataFile);
        if (m_pSdoFile)
            CMeasNaming::BaseFromName(FileNameOnUi(false), &g_strSdoBaseName, &g_nNumSdoFile);

        // The kernel sets the start-allowed flag when the devices are ready; the operator starts.
        k.NewMeas(0, 0);
        // A replaced restart stays marked: the devices' notice for it, already in line, starts
        // nothing at its turn.
        if (!RestartReplaced())
            m_nRestartEpoch = -1;
        RunOnUi([this] {
            ShowHitTotal(-1);
            ShowCountTotal(-1);
            m_nStartTime = Now();
            m_nCurTime = m_nStartTime;
        });
    }

    // Stored now, not only at a clean end: a program ended abnormally during this measurement
    // proposes the names past its files at the next start, never those of a recorded measurement.
    CZELKOR16RApp::StoreNamingPastFiles(m_pDataFile != nullptr, m_pSdoFile != nullptr);
    m_bDataBaseToday = CMeasNaming::IsTodayBase(g_strDataBaseName, m_strTodayBase) ? 1 : 0;
    m_bSdoBaseToday = CMeasNaming::IsTodayBase(g_strSdoBaseName, m_strTodayBase) ? 1 : 0;
    k.ResetOptionFlags();
    m_bPaused = 0;
}

void CMeasControl::FillMeasDialog(CMeasSummModel* values)
{
    const QString dataName =
        CMeasNaming::MakeFileName(g_strDataBaseName, g_nNumDataFile, zk::LoadString(zk::ids::IDS_DATA_EXT));
    const QString sdoName =
        CMeasNaming::MakeFileName(g_strSdoBaseName, g_nNumSdoFile, zk::LoadString(zk::ids::IDS_SDO_EXT));
    values->Load(m_MeasData, m_pMeasKernel->H_GetFastAbility(), dataName, sdoName, GetScrollingState());
}

void CMeasControl::TakeMeasDialog(const CMeasSummModel& values)
{
    values.Store(&m_MeasData, MeasEnv());
    SetScrollingAll(values.m_nScrolling);
}

void CMeasControl::PassMeasParams(const TAG_MEAS_HEADER& r)
{
    IMeasKernel& k = *m_pMeasKernel;
    k.D_SetUpperLimitTime(r.dwMeasHours, r.dwMeasMinutes, r.dwInterval);
    k.D_SetMeasTime(r.dwScaleHours, r.dwScaleMinutes);
    UINT limits[4];
    std::memcpy(limits, r.dwLimits, sizeof(limits));
    k.D_SetMeasType(limits);
    // The switches are 16-bit words, each widened with its sign.
    k.D_SetIsType(int16_t(r.wLimitOn[LIMIT_TIME]), int16_t(r.wLimitOn[LIMIT_HITS]),
                  int16_t(r.wLimitOn[LIMIT_COUNTS]), int16_t(r.wLimitOn[LIMIT_FILE_SIZE]),
                  int16_t(r.wLimitOn[LIMIT_SDO]));
    k.D_SetRepeat(r.nRepeat);
    k.D_SetNumSDO(UINT(r.nNumSdo));
    k.D_DontWriteData(int(r.dwNoData));
    k.D_DontWritePar(int(r.dwNoParam));
    k.D_DontWriteNoise(int(r.dwNoNoise));
    k.D_DontWriteSDO(int(r.dwNoSdo));
    k.D_UsePrefilter(int(r.dwUsePreFilter));
    if (r.dwUsePreFilter) {
        uint8_t preFilter[sizeof(r.PreFilter)];
        std::memcpy(preFilter, r.PreFilter, sizeof(preFilter));
        k.D_SetPreFilter(preFilter);
    }
}

// ---- files ---------------------------------------------------------------------------------------------

void CMeasControl::DropUnstarted(QFile*& file)
{
    if (!file)
        return;
    const qint64 length = file->size();
    const QString name = file->fileName();
    file->close();
    delete file;
    file = nullptr;
    if (length == 0 && QFileInfo(name).isFile())
        QFile::remove(name);
}

void CMeasControl::CloseMeasFiles()
{
    // A file that is still empty belongs to an abandoned preparation: it goes.
    DropUnstarted(m_pDataFile);
    DropUnstarted(m_pSdoFile);
    m_bDataStarted = false;
    m_bSdoStarted = false;
}

BOOL CMeasControl::CreateDataFile()
{
    return CreateMeasFile(true);
}

BOOL CMeasControl::CreateSdoFile()
{
    return CreateMeasFile(false);
}

BOOL CMeasControl::CreateMeasFile(bool dataFile)
{
    IMeasKernel& k = *m_pMeasKernel;
    const QString filter =
        zk::LoadString(dataFile ? ids::IDS_DATA_SAVE_AS_FILTER : ids::IDS_SDO_SAVE_AS_FILTER);
    const QString ext = dataFile ? QStringLiteral("zkd") : QStringLiteral("osc");
    auto prompt = [&](QString* name) {
        QString chosen;
        BOOL ok = FALSE;
        RunOnUi([&] { ok = PromptSaveFileName(&chosen, FALSE, filter, ext, QString(), QString()); });
        if (ok)
            *name = chosen;
        return ok;
    };

    QString name = FileNameOnUi(dataFile);
    // An existing file is overwritten only when the operator agrees.
    while (k.IsFileExist(name)) {
        if (CMsgMan::YesNoMsg(FormatOne(zk::LoadString(filestr::IDS_FILE_EXISTS), name)))
            break;
        if (!prompt(&name))
            return FALSE;
    }
    // The file must be creatable, and its name must fit the record; another name is offered until
    // it is, or the operator gives up.
    for (;;) {
        bool creatable = false;
        if (FitsNameField(name)) {
            QFile test(name);
            creatable = test.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        if (creatable)
            break;
        if (!CMsgMan::YesNoMsg(FormatOne(zk::LoadString(ids::IDS_BAD_PATH), name)))
            return FALSE;
        if (!prompt(&name))
            return FALSE;
    }
    // Unbuffered: the kernel's writer thread writes into the file while the workers flush it and
    // read its length.
    auto* file = new QFile(name);
    // The file outlives this worker and the window thread closes it: it belongs to the window
    // thread, so the worker's thread data ends with the worker, not when the file is deleted.
    if (QCoreApplication* app = QCoreApplication::instance())
        file->moveToThread(app->thread());
    errno = 0;
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        // The record keeps the new name only once the file exists: the next new-measurement dialog
        // remembers the folder of the record's name, and a folder where the file could not be made
        // must not become the one offered.
        RunOnUi([&] {
            CopyWideToAnsi(name, dataFile ? m_MeasData.szDataFile : m_MeasData.szSdoFile, NAME_FIELD);
        });
        (dataFile ? m_pDataFile : m_pSdoFile) = file;
        (dataFile ? m_bDataStarted : m_bSdoStarted) = false; // its head comes with the start
        if (!dataFile)
            k.SetSdoFileError(0);
        return TRUE;
    }
    const CFileException e = CFileException::FromFile(*file, errno);
    delete file;
    (dataFile ? m_pDataFile : m_pSdoFile) = nullptr;
    if (!dataFile)
        k.SetSdoFileError(1);
    FileError(name, e);
    return FALSE;
}

BOOL CMeasControl::WriteDataFileHeader()
{
    IMeasKernel& k = *m_pMeasKernel;
    if (!m_pDataFile)
        return FALSE;
    const TAG_FILE_HEADER header =
        CFileHeaders::MakeDataFileHeader(k.GetContrVersion(), k.RecordGain(), k.GetContrCPIIDVersion());
    const TAG_MEAS_HEADER record = RecordOnUi([this] { CFileHeaders::PrepareDataRecord(&m_MeasData); });
    auto drop = [this] {
        m_pDataFile->close();
        delete m_pDataFile;
        m_pDataFile = nullptr;
    };
    CFileException e;
    if (!CFileHeaders::WriteHeads(m_pDataFile, header, record, nullptr, &e)) {
        FileError(NameOf(record, true), e);
        drop();
        return FALSE;
    }
    // The configuration image is taken on the window thread, whose dialogs change the settings it
    // holds (the hardware profiles, the general record, the oscillograph's): the desktop first.
    int saved = 0;
    RunOnUi([this, &k, &saved] {
        SaveState();
        saved = k.DoSaveConfigData(m_pDataFile, 1);
    });
    if (!saved || !m_pDataFile->flush()) {
        drop();
        return FALSE;
    }
    m_nDataFileLength = m_pDataFile->size();
    k.SetDataFileLength(m_nDataFileLength);
    return TRUE;
}

BOOL CMeasControl::WriteSdoFileHeader()
{
    IMeasKernel& k = *m_pMeasKernel;
    if (!m_pSdoFile)
        return FALSE;
    const TAG_FILE_HEADER header =
        CFileHeaders::MakeSdoFileHeader(k.GetContrVersion(), k.GetContrCPIIDVersion());
    const TAG_MEAS_HEADER record = RecordOnUi();
    auto drop = [this, &k] {
        m_pSdoFile->close();
        delete m_pSdoFile;
        m_pSdoFile = nullptr;
        // The kernel writes no frames into a file that has no head.
        k.SetSdoFileError(1);
    };
    CFileException e;
    if (!CFileHeaders::WriteHeads(m_pSdoFile, header, record, &m_SdoHeader, &e)) {
        FileError(NameOf(record, false), e);
        drop();
        return FALSE;
    }
    int saved = 0;
    RunOnUi([this, &k, &saved] { saved = k.DoSaveConfigData(m_pSdoFile, 1); });
    if (!saved || !m_pSdoFile->flush()) {
        drop();
        return FALSE;
    }
    return TRUE;
}

// ---- start ----------------------------------------------------------------------------------------------

void CMeasControl::DoStartSystem()
{
    IMeasKernel& k = *m_pMeasKernel;
    const QString running = TitleOnUi(&CMeasControl::m_strBaseTitle) + zk::LoadString(ids::IDS_RUNNING);
    RunOnUi([this] { WriteSystemInfo(); });
    ++m_nStarts;
    k.H_StartSystem();

    const uint32_t startTime = uint32_t(k.H_GetStartTime());
    RunOnUi([this, startTime] {
        m_MeasData.dwStartTime = startTime;
        m_MeasData.dwStopTime = 0;
        m_MeasData.dwHitTotal = MEAS_NO_HIT_TOTAL;
        // A measurement begins without a stop reason; the stop stores its own.
        m_MeasData.dwStopReason = STOP_BY_OPERATOR;
        SetStartTimeAll(startTime);
    });

    // The calibration's state belongs to the user-interface thread, which reads and changes it
    // while this worker runs: it is asked and changed there.
    RunOnUi([this] {
        if (IsCalibrOpen() && CalibrWaitsForStart())
            OnCalibrStart();
        CalibrMeasStarted();
    });

    QString title = running;
    if (m_pDataFile) {
        if (!WriteDataFileHeader()) {
            DoStopSystem();
            CMsgMan::ErrMsg(zk::ids::IDS_DATA_DAMAGED);
            return;
        }
        m_bDataStarted = true;
        m_nDataFileLength = m_pDataFile->size();
        k.SetDataFileLength(m_nDataFileLength);
        k.D_SetDataFilePtr(m_pDataFile);
        title = running + QStringLiteral("- ") + FileNameOnUi(true);
        m_bHaveDataHeader = 1;
        RunOnUi([this] {
            if (IsProjectOpen())
                AddProjectFile(DataFileName(), FileKind(zk::ids::IDS_DATA_SAVE_FILTER));
        });
    }
    RunOnUi([this, title] { SetTitle(title); });

    if (m_pSdoFile) {
        if (WriteSdoFileHeader()) {
            m_bSdoStarted = true;
            k.D_SetSDOFilePtr(m_pSdoFile);
        } else
            CMsgMan::ErrMsg(ids::IDS_SDO_DAMAGED); // the measurement goes on without oscillogram file
        RunOnUi([this] {
            if (IsProjectOpen())
                AddProjectFile(SdoFileName(), FileKind(zk::ids::IDS_SDO_FILTER));
        });
    }

    RunOnUi([this] {
        m_nStartTime = Now();
        m_nCurTime = m_nStartTime;
        DrawChannelColors(-1);
    });

    if (m_bStartOsc) {
        k.SetSdoState(2);
        k.H_StartSdo();
        // The command's own work, which reads the record, where the switch is kept.
        RunOnUi([this] {
            RefreshViewBar();
            if (m_bOscRecord)
                OnOscRecord();
        });
    }
}

// ---- pause ---------------------------------------------------------------------------------------------

void CMeasControl::DoPause()
{
    IMeasKernel& k = *m_pMeasKernel;
    // A press whose turn comes when no measurement acquires (stopped meanwhile, a stored file
    // replayed) has nothing to pause or continue.
    if (!k.DevicesRunning())
        return;
    m_bPaused = m_bPaused ? 0 : 1;
    if (!m_bPaused) {
        k.H_ContinueSystem();
        const QString title = m_strPauseTitle;
        RunOnUi([this, title] { SetTitle(title); });
        return;
    }
    k.H_PauseSystem();
    m_strPauseTitle = TitleOnUi(&CMeasControl::m_strTitle);
    const QString title = m_strPauseTitle + zk::LoadString(ids::IDS_PAUSED);
    RunOnUi([this, title] { SetTitle(title); });

    // What was acquired before the pause goes to disk.
    if (!k.D_IsUnsavedData())
        return;
    // The acquisition thread may still write records that arrived before the pause: the files
    // are flushed under the kernel's writer locks.
    if (m_pDataFile) {
        CFileException e;
        int64_t length = m_nDataFileLength.load();
        if (!k.FlushWrittenFile(*m_pDataFile, false, &e, &length))
            FileError(FileNameOnUi(true), e);
        k.SetDataWritten();
        m_nDataFileLength = length;
        k.SetDataFileLength(m_nDataFileLength);
    }
    if (!k.D_IsUnsavedSDO() || !m_pSdoFile)
        return;
    CFileException e;
    if (!k.FlushWrittenFile(*m_pSdoFile, true, &e, nullptr)) {
        // No more oscillograms are recorded into a file that cannot be written.
        k.SetRecordSdo(0);
        FileError(FileNameOnUi(false), e);
    }
    k.SetSdoWritten();
    k.SetDataFileLength(m_nDataFileLength);
}

// ---- stop ----------------------------------------------------------------------------------------------

void CMeasControl::CloseAtStop(QFile*& file, const QString& name, const TAG_MEAS_HEADER& record,
                               const TAG_SDO_HEADER* sdo, int64_t* length)
{
    CFileException e;
    errno = 0;
    bool ok = file->flush();
    if (!ok)
        e = CFileException::FromFile(*file, errno);
    if (ok)
        ok = CFileHeaders::RewriteMeasHeader(file, record, sdo, &e) != 0;
    if (!ok)
        FileError(name, e); // the stop goes on: the file is closed and the counter advances
    if (length)
        *length = file->size();
    file->close();
    delete file;
    file = nullptr;
}

void CMeasControl::DoStopSystem()
{
    IMeasKernel& k = *m_pMeasKernel;
    RunOnUi([this] {
        if (IsCalibrOpen())
            CalibrMeasStopped();
    });

    // The data side first, then the devices; after them the kernel holds no file.
    k.D_StopSDO();
    k.H_StopSdo();
    k.H_StopSystem();
    k.SetStartAllowed(0);
    const uint32_t stopTime = Now();

    // A stop by the operator stores no reason; a stop by a limit keeps the one its notice stored.
    if (!m_bAutoStop) {
        RunOnUi([this] { m_MeasData.dwStopReason = STOP_BY_OPERATOR; });
        m_bAutoStop = 1;
    }

    // The files of a measurement that never started (an automatic restart's, ended before its
    // start) get no record: they are closed and, still empty, go; their names stay free, so the
    // counters do not advance. The title keeps the last measurement's name then.
    const bool dataUnstarted = m_pDataFile && !m_bDataStarted;
    if (dataUnstarted)
        DropUnstarted(m_pDataFile);
    if (m_pSdoFile && !m_bSdoStarted)
        DropUnstarted(m_pSdoFile);
    m_bDataStarted = false;
    m_bSdoStarted = false;

    const QString base = TitleOnUi(&CMeasControl::m_strBaseTitle);
    QString title = base;
    if (m_pDataFile) {
        const DWORD total = k.H_GetSumEvents();
        const TAG_MEAS_HEADER record = RecordOnUi([this, stopTime, total] {
            m_MeasData.dwStopTime = stopTime;
            m_MeasData.dwHitTotal = total ? total : MEAS_NO_HIT_TOTAL;
        });
        const QString name = NameOf(record, true);
        int64_t length = 0;
        CloseAtStop(m_pDataFile, name, record, nullptr, &length);
        m_nDataFileLength = length;
        k.SetDataFileLength(length);
        title = base + QStringLiteral("- ") + name;
        ++g_nNumDataFile;
    }
    if (m_pSdoFile) {
        const DWORD total = k.H_GetSumEvents();
        const TAG_MEAS_HEADER record = RecordOnUi([this, stopTime, total] {
            m_MeasData.dwStopTime = stopTime;
            m_MeasData.dwHitTotal = total;
        });
        m_SdoHeader.dwFrames = k.SdoCount();
        m_SdoHeader.dwFileLength = uint32_t(m_pSdoFile->size());
        CloseAtStop(m_pSdoFile, NameOf(record, false), record, &m_SdoHeader, nullptr);
        k.SetSdoWritten();
        ++g_nNumSdoFile;
    }
    const TAG_MEAS_HEADER record = RecordOnUi([this, title, dataUnstarted] {
        if (!dataUnstarted)
            SetTitle(title);
    });

    CMeasNaming::KeepCountersTogether(g_strDataBaseName, g_strSdoBaseName, !record.dwNoData, !record.dwNoSdo,
                                      &g_nNumDataFile, &g_nNumSdoFile);
    m_bPaused = 0;
    ++m_nStops;
}
