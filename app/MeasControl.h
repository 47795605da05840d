// Measurement control of the main frame: the workers that prepare a new measurement (with the
// parameter dialog or as an automatic restart), start it, pause and continue it and stop it, with
// the exact order of their steps; the creation of the measured-data and oscillogram files and the
// writing and rewriting of their heads; the small commands of the Control menu (oscillograph
// start, stop and recording, sound, automatic threshold, time markers).
//
// CMeasControl holds the frame's measurement state and runs the steps; it has no widgets. What
// the steps need of the kernel goes through IMeasKernel (the program's adapter over CKernel, or a
// recording fake in tests); what they need of the frame's windows are the virtual hooks below,
// which the steps call through RunOnUi so that the frame carries them out on the user-interface
// thread while the workers run on threads of their own.
#pragma once

#include "FileHeaders.h"

#include "platform/Win.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class CFileException;
class CMeasSummModel;
class IMeasSummEnv;
class QFile;

// What measurement control needs of the kernel, its data manager and its public words.
class IMeasKernel
{
public:
    virtual ~IMeasKernel() = default;

    // ---- state ----
    virtual UINT GetSystemState() = 0;
    virtual void SetSystemState(UINT state) = 0;
    virtual UINT GetSdoState() = 0;
    virtual void SetSdoState(UINT state) = 0;

    // ---- the measurement cycle ----
    virtual int NewMeas(int restart, int sdoState) = 0;
    virtual void H_StartSystem() = 0;
    virtual void H_PauseSystem() = 0;
    virtual void H_ContinueSystem() = 0;
    virtual void H_StopSystem() = 0;
    virtual void H_StartSdo() = 0;
    virtual void H_StopSdo() = 0;
    virtual void D_StopSDO() = 0;
    virtual LONG H_GetStartTime() = 0;
    virtual DWORD H_GetSumEvents() = 0;
    virtual DWORD H_GetOscSize() = 0;
    virtual UINT H_GetDin() = 0;
    virtual int H_GetFastAbility() = 0;
    virtual void H_RestoreChannels() = 0;
    // The devices acquire (running or paused), whatever the busy state says.
    virtual int DevicesRunning() = 0;
    // The devices' last preparation (log-in and set-up) has finished: none is under way.
    virtual int DevicesPrepared() = 0;

    // ---- measurement parameters ----
    virtual void D_SetUpperLimitTime(UINT hours, UINT minutes, UINT intervalUs) = 0;
    virtual void D_SetMeasTime(UINT hours, UINT minutes) = 0;
    virtual void D_SetMeasType(UINT* limits) = 0;
    virtual void D_SetIsType(int time, int hits, int counts, int fileSize, int oscillograms) = 0;
    virtual void D_SetRepeat(int on) = 0;
    virtual void D_SetNumSDO(UINT n) = 0;
    virtual void D_DontWriteData(int on) = 0;
    virtual void D_DontWritePar(int on) = 0;
    virtual void D_DontWriteNoise(int on) = 0;
    virtual void D_DontWriteSDO(int on) = 0;
    virtual void D_UsePrefilter(int on) = 0;
    virtual void D_SetPreFilter(uint8_t* preFilter) = 0; // the record's 672-byte pre-filter

    // ---- files ----
    virtual void D_SetDataFilePtr(QFile* file) = 0;
    virtual void D_SetSDOFilePtr(QFile* file) = 0;
    virtual int D_IsUnsavedData() = 0;
    virtual int D_IsUnsavedSDO() = 0;
    virtual int DoSaveConfigData(QFile* file, int all) = 0;
    virtual int IsFileExist(const QString& path) = 0;
    virtual void ShowFileError(const QString& path, const CFileException* e) = 0;
    virtual UINT GetContrVersion() = 0;
    virtual UINT GetContrCPIIDVersion() = 0;

    // ---- markers, sound, automatic threshold ----
    virtual LONG H_InsertTimeMarker(DWORD number) = 0;
    virtual void H_InsertMarkerText(QString* text, DWORD number) = 0;
    virtual void H_SetSound(int on) = 0;
    virtual void H_SetAutoThreshold(int on) = 0;
    virtual int H_IsAutoThreshold() = 0;

    // ---- the kernel's public words ----
    virtual int StartAllowed() = 0;
    virtual void SetStartAllowed(int on) = 0;
    virtual int RecordSdo() = 0; // oscillogram recording is on
    virtual void SetRecordSdo(int on) = 0;
    virtual int SdoFileError() = 0; // the oscillogram file cannot be written
    virtual void SetSdoFileError(int on) = 0;
    // The two channel-restore flags (the channel settings come from a loaded data file / from a
    // loaded oscillogram file).
    virtual int RestoreFlag(int second) = 0;
    virtual void ClearRestoreFlag(int second) = 0;
    // A new measurement ends the reading of stored files at once (the kernel pumps the window
    // thread's messages again during its long work).
    virtual void ClearFastRead() = 0;
    // Every option bit of the kernel set again once a new measurement is prepared: the
    // calibration stages' bits (a calibration test passed in an earlier measurement counts for
    // nothing in this one), the plateau and first-interval bits.
    virtual void ResetOptionFlags() = 0;
    // The hits of a data file carry their own gain (bit 0 of its header flags).
    virtual int RecordGain() = 0;

    // ---- the data manager's words ----
    virtual void SetDataFileLength(int64_t length) = 0;
    virtual uint32_t SdoCount() = 0; // oscillograms recorded
    virtual uint32_t SdoLimit() = 0; // oscillograms to record (0xFFFFFFFF: no limit)
    virtual void SetDataWritten() = 0;
    virtual void SetSdoWritten() = 0;
    // Flushes the data file (sdo false) or the oscillogram file while the kernel may still write
    // into it: under the kernel's writer lock. false with the file's error; length gets its size.
    virtual bool FlushWrittenFile(QFile& file, bool sdo, CFileException* e, int64_t* length) = 0;
};

class CMeasControl
{
public:
    explicit CMeasControl(std::unique_ptr<IMeasKernel> kernel);
    virtual ~CMeasControl();
    CMeasControl(const CMeasControl&) = delete;
    CMeasControl& operator=(const CMeasControl&) = delete;

    IMeasKernel& MeasKernel() { return *m_pMeasKernel; }

    // ---- commands (user-interface thread) ----
    void OnNewMeas();       // 32810: asks while measuring, then the new-measurement worker
    void OnStart();         // 32771
    void OnPause();         // 32772: the pause worker
    void OnStop();          // 32773: asks, then the stop worker
    void OnOscRecord();     // 32902
    void OnOscStart();      // 32903
    void OnOscStop();       // 32904: the oscillograph stop worker
    void OnSound();         // 32892
    void OnAutoThreshold(); // 32920
    void OnMarker();        // 32777: a time marker with the operator's text

    // ---- starting the workers ----
    //
    // The measurement's workers (the new measurement and the automatic restart, the start, the
    // pause and its continue, the stop, the oscillograph's stop and the frame's restart of the
    // devices) create, write and close the measurement's files and change the record and the
    // kernel's measurement state: they run one at a time. LaunchMeasWorker is the one way to start
    // one. A worker asked for while another runs waits in line and starts on the same thread when
    // the one before it has returned. Each acts on the state it finds at its turn, not on the one
    // it was asked in:
    // - a stop ends what runs then: the running measurement, or the one an automatic restart has
    //   prepared and not yet started (its files, still empty, go; it never starts); with nothing
    //   running it does nothing more. A record is written only into a file whose measurement has
    //   started.
    // - an operator's stop also ends the automatic restarts asked for before it: a restart the
    //   kernel asked for that still waits in line, and the start the kernel asks for once the
    //   devices of a prepared restart are ready, begin no new measurement after it.
    // - a start finding the devices running already, and a pause or continue finding them stopped,
    //   do nothing; so does the start of a restart whose devices log in again for a later
    //   preparation (its end asks for the start again);
    // - a new measurement answered «Да» stops what runs at its turn and prepares the next; one
    //   prepared in the dialog ends the automatic restart prepared and not started that it replaces
    //   (its empty files go; the devices' notice for it starts nothing), and waits for Старт.
    // The operator's Стоп, Пауза and Продолжить, and a new measurement or a restart asked on a
    // running or paused system, wait their turn this way. The commands that would start a worker
    // of their own accord (Старт; a new measurement and the restart on a stopped system), and those
    // that open or read what the workers change (stored files, settings files), are disabled
    // meanwhile: MeasWorkerActive is a condition of the command states and of the hot keys, and the
    // handlers check it again for any other way in.
    //
    // The start and the stop are busy from when they are asked for until they have returned: the
    // commands see the busy state (CommandState) at once. The kernel is busy only during their own
    // turn, set on the window thread as it begins and ended as it returns (running again when the
    // devices acquire, else stopped): a measurement that still runs while a stop waits behind
    // another worker keeps its clock, channel marks and alarms, and the system is never busy
    // without a worker that will end it.
    //
    // Every thread the frame starts goes through LaunchWorker or LaunchMeasWorker and is counted
    // until its function has returned (one waiting in line too); WaitForWorkers waits for them all
    // before the frame and the kernel go.
    //
    // The kernel's start notice (a prepared restart's devices are ready) and the operator's start:
    // busy state, the start worker with the oscillograph argument. A start for a restart that an
    // operator's stop has ended starts nothing (the kernel's start-allowed flag is cleared: no
    // file waits for it). A worker that cannot be started leaves the state as it was and is
    // reported.
    virtual void StartSystem(int startOsc);
    // The kernel's stop (a limit, a device failure): busy state, the stop worker; as above.
    virtual void StopSystem();
    // The new-measurement worker (autoFlag non-zero: automatic restart); the state is not changed.
    // An automatic restart the kernel asked for does nothing when an operator's stop has run since.
    virtual void StartNewMeasWorker(int autoFlag);
    // Workers started (or waiting in line) and not yet returned.
    int RunningWorkers() const { return m_nRunningWorkers.load(); }
    // A measurement worker runs or waits in line.
    bool MeasWorkerActive() const { return m_nMeasWorkers.load() != 0; }
    // The system state the operator's commands go by: the kernel's, and busy while a start or a
    // stop asked for has not returned (one waiting its turn too).
    UINT CommandState();
    // No measurement stands (stopped, no start or stop asked) while a worker runs or waits: the
    // commands that would begin one of their own accord wait until it has returned.
    bool StoppedWithWorker();
    // Waits until every worker has returned, serving the calls they send meanwhile (the owner calls
    // it before anything the workers use goes).
    void WaitForWorkers();
    // A thread of the frame that is not a measurement worker (a device switch that may take its
    // time): counted until its function has returned. False when it could not be started.
    bool LaunchWorker(std::function<void()> fn);
    // A measurement worker, in line behind the one that runs (see above); busy: the start's and the
    // stop's busy state is set now and ended after the last of them. False when it could not be
    // started (nothing of it then runs, and the state is as it was).
    bool LaunchMeasWorker(std::function<void()> fn, bool busy = false);

    // ---- worker bodies (each runs on the thread that calls it) ----
    void DoNewMeas(int autoFlag);
    void DoStartSystem();
    void DoStopSystem();
    // A stop at its turn (see above): false with nothing to stop. byOperator: the operator's stop
    // (no stop reason; the automatic restarts asked for before it end).
    bool StopAtTurn(bool byOperator);
    void DoPause();
    void DoOscStop();

    // ---- the parameter dialog's values ----
    void FillMeasDialog(CMeasSummModel* values);
    void TakeMeasDialog(const CMeasSummModel& values);
    // The parameters of a record handed to the kernel, in the kernel's order.
    void PassMeasParams(const TAG_MEAS_HEADER& record);

    // ---- files of the measurement ----
    BOOL CreateDataFile();
    BOOL CreateSdoFile();
    BOOL WriteDataFileHeader();
    BOOL WriteSdoFileHeader();
    // Closes both files; a file that is still empty is removed (its name from the record).
    void CloseMeasFiles();

    // ---- markers (user-interface thread) ----
    // The one insertion of a time marker that every producer uses (the operator's command, the
    // channel calibration's texts, the alarms): the kernel writes a marker of this moment numbered
    // with the count of texts so far, AddTimeMarker gives it its (empty) text and its mark in the
    // windows. Returns that number, the marker's time (seconds since the start) in *time.
    int NewTimeMarker(LONG* time = nullptr);
    // The text of marker index: written into the data file when not empty, kept in the list.
    void SetMarkerText(int index, const QString& text);
    // A marker with a text (the channel calibration's stage texts): none while the system is
    // stopped or for an empty text.
    void InsertMarker(const QString& text);
    // The text of time marker index; empty beyond the list.
    QString GetMarkerText(int index) const;
    // Where a marker was set: its number, the measurement it marks (the stops and the clearings of
    // the marker list so far) and that measurement's data file (empty without one) with its start.
    struct SMarkerPlace {
        int index = -1;
        int64_t stops = 0;
        int64_t lists = 0;
        QString file;
        uint32_t startTime = 0;
    };
    // The operator's text for a marker set before the text dialog opened (user-interface thread).
    // The dialog's loop serves the frame's notices: when a stop (a limit, a device, an automatic
    // restart) has ended the marker's measurement meanwhile, the text goes to the marker in that
    // measurement's file, appended behind its records, and the list keeps it only while it still
    // is that measurement's; a file that cannot take it is reported. A measurement worker still in
    // line when the text comes (the one ending the measurement, perhaps) is waited for: the text
    // takes its turn after it.
    void GiveMarkerText(const SMarkerPlace& place, const QString& text);

    // ---- members ----
    // The measurement record belongs to the user-interface thread: the frame's windows, commands
    // and desktop store read and change it there while the workers run, so a worker reads and
    // changes it only through RunOnUi (RecordOnUi, FileNameOnUi).
    TAG_MEAS_HEADER m_MeasData{};
    TAG_SDO_HEADER m_SdoHeader{};
    QFile* m_pDataFile = nullptr;
    QFile* m_pSdoFile = nullptr;
    // Written by the measurement workers and read by the window thread.
    std::atomic<int64_t> m_nDataFileLength{0};
    int m_bStartOsc = 0;
    std::atomic<int> m_bPaused{0};
    std::atomic<int> m_bHaveDataHeader{0};
    QString m_strTitle;
    QString m_strPauseTitle;
    QString m_strBaseTitle;
    int m_bRadioTuning = 0;
    uint32_t m_nStartTime = 0;
    uint32_t m_nCurTime = 0;
    int m_bOscRecord = 0;
    int m_bAutoStop = 1;
    int m_bSound = 0;
    QStringList m_arrMarkerText;
    QString m_strTodayBase;
    int m_bDataBaseToday = 0;
    int m_bSdoBaseToday = 0;

protected:
    // ---- hooks: the frame's side ----
    // Runs fn on the user-interface thread and returns when it has run. Here at once: a
    // controller without a frame has no other thread to hand it to.
    virtual void RunOnUi(const std::function<void()>& fn) { fn(); }
    // Runs fn on a worker thread created suspended, deleting itself, then resumed; false when it
    // could not be started.
    virtual bool StartWorker(std::function<void()> fn);
    // The parameter dialog, modal, over the values: IDOK or IDCANCEL (user-interface thread).
    virtual int RunMeasDialog(CMeasSummModel& values) = 0;
    // The environment the dialog's values are stored with (folders per file type).
    virtual IMeasSummEnv& MeasEnv() = 0;
    // The marker text dialog with the marker's time: IDOK with *text, or IDCANCEL.
    virtual int RunMarkerDialog(LONG time, QString* text) = 0;
    // The file dialog without an overwrite question of its own: TRUE with the path.
    virtual BOOL PromptSaveFileName(QString* path, BOOL open, const QString& filter,
                                    const QString& defaultExt, const QString& fileName,
                                    const QString& folder) = 0;
    // The following run on the user-interface thread.
    virtual void SetTitle(const QString& title) = 0;
    virtual void ShowHitTotal(int64_t n) = 0;
    virtual void ShowCountTotal(double x) = 0;
    virtual void ShowClock() = 0;
    virtual void DrawChannelColors(int channel) = 0;
    virtual void RefreshViewBar() = 0;
    // The time markers go: every time window clears its marks (the frame); with texts the marker
    // texts are emptied too.
    virtual void ClearMarkers(int withTexts);
    // A marker the kernel wrote or read back at that time (seconds since the start): its text
    // starts empty; the frame marks it in every time window too.
    virtual void AddTimeMarker(LONG time);
    // Closes the two time windows that opening a stored file made (types 1 and 2).
    // Empty here: without a frame no stored file's windows exist.
    virtual void CloseTimeWindows() {}
    // 0 none, 1 all, 2 some of the time windows scroll; the scrolling applied to all (2: unchanged).
    // Without a frame there are no windows: none scrolls, and nothing is switched.
    virtual int GetScrollingState() { return 0; }
    virtual void SetScrollingAll(int /*state*/) {}
    // The desktop into the configuration blocks (it stores the record as block 25 too).
    // Empty here: without a frame there is no desktop to store.
    virtual void SaveState() {}
    // The system information text into configuration block 27.
    // Empty here: the text is built of the frame's kernel, device and module lists.
    virtual void WriteSystemInfo() {}
    // The start time handed to the synchronised view, the location and correlation managers.
    // Empty here: those views and managers belong to the frame.
    virtual void SetStartTimeAll(uint32_t /*startTime*/) {}
    // The open project: its folder, and a measurement file added to it with its kind.
    // Without a frame no project is open, so no file is ever added.
    virtual bool IsProjectOpen() { return false; }
    virtual void AddProjectFile(const QString& /*path*/, const QString& /*kind*/) {}
    // Today's dated base name, "aem%d_%m_%y" of the local date.
    virtual QString TodayBaseName();
    // Channel calibration: open; a main calibration chosen and stopped waits for the measurement's
    // start, and its start command; the start clears the calibration's test flag; the stop
    // switches back to the work profile and stops a running calibration. All of them are called on
    // the user-interface thread (through RunOnUi), which owns the calibration's state.
    // Without a frame no calibration is open: none waits, and the three steps have nothing to do.
    virtual bool IsCalibrOpen() { return false; }
    virtual bool CalibrWaitsForStart() { return false; }
    virtual void OnCalibrStart() {}
    virtual void CalibrMeasStarted() {}
    virtual void CalibrMeasStopped() {}

private:
    // Runs fn, then the workers that joined the line meanwhile, on the calling worker thread.
    void RunMeasLine(std::function<void()> fn);
    // The stop worker (byOperator: the operator's), in line; its failure to start is reported.
    void QueueStop(bool byOperator);
    // The new-measurement worker, in line; its failure to start is reported.
    void QueueNewMeas(std::function<void()> fn);
    // A start at its turn; byOperator: Старт (not the devices' notice for an automatic restart).
    void StartAtTurn(int startOsc, bool byOperator);
    // Ends the kernel's busy state a start or stop worker set at its turn: running again when the
    // devices acquire, else stopped. Under m_LineLock.
    void EndBusyLocked();
    // An automatic restart is prepared and has not started yet / an operator's stop ended it / a
    // new measurement the operator prepared in the dialog replaced it.
    bool RestartPending() const;
    bool RestartCancelled() const;
    bool RestartReplaced() const { return m_nRestartEpoch.load() == RESTART_REPLACED; }
    // Closes a file whose measurement never started: no record is written into it, and an empty
    // one goes (only a plain file: a device named as the file is never removed).
    static void DropUnstarted(QFile*& file);
    // The file of a measurement: created, tested and opened (dataFile: the data file).
    BOOL CreateMeasFile(bool dataFile);
    // The record's data-file and oscillogram-file names (on the user-interface thread).
    QString DataFileName() const;
    QString SdoFileName() const;
    // From a worker: change (when given) run on the user-interface thread, and a copy of the record
    // as it then is taken there; one of the record's file names taken there.
    TAG_MEAS_HEADER RecordOnUi(const std::function<void()>& change = {});
    QString FileNameOnUi(bool dataFile);
    // A copy of one of the titles, which the window thread owns and changes (a worker reads it here).
    QString TitleOnUi(QString CMeasControl::*title);
    void ResetSdoHeader();
    // The rewrite of one file's record at stop; the file is then closed and forgotten.
    void CloseAtStop(QFile*& file, const QString& name, const TAG_MEAS_HEADER& record,
                     const TAG_SDO_HEADER* sdo, int64_t* length);
    // Reports a failed file operation through the kernel.
    void FileError(const QString& name, const CFileException& e);

    std::unique_ptr<IMeasKernel> m_pMeasKernel;
    std::atomic<int> m_nRunningWorkers{0};
    // The measurement workers running or in line; the line itself and whether its thread runs,
    // under m_LineLock (a leaf lock: held only to queue or take a worker).
    std::atomic<int> m_nMeasWorkers{0};
    std::mutex m_LineLock;
    std::deque<std::function<void()>> m_MeasLine;
    bool m_bLineRunning = false;
    // The start and stop workers asked for and not yet returned (changed under m_LineLock): the
    // commands see the system busy while there is one.
    std::atomic<int> m_nBusyWorkers{0};
    // The operator's stops that have run; the count when the automatic restart now prepared called
    // the kernel (-1: none prepared, or its start has run; RESTART_REPLACED: the operator's new
    // measurement replaced it). An operator's stop after it ends it.
    static constexpr int64_t RESTART_REPLACED = -2;
    std::atomic<int64_t> m_nStopEpoch{0};
    std::atomic<int64_t> m_nRestartEpoch{-1};
    // The measurements started (counted before the kernel's start, so that a limit's notice finds
    // its own measurement counted), and the count when the operator's stop last ran: the kernel's
    // notice of a limit reached by the measurement the operator has stopped since restarts nothing.
    std::atomic<int64_t> m_nStarts{0};
    std::atomic<int64_t> m_nStartStoppedByOperator{-1};
    // The heads of the open files are written: their measurement has started (the line's thread's).
    bool m_bDataStarted = false;
    bool m_bSdoStarted = false;
    // The stops run so far (each ends the measurement the kernel recorded, its files closed), and
    // the clearings of the marker list (user-interface thread): a marker's text given later knows
    // whether its measurement still records, and whether the list is still its.
    std::atomic<int64_t> m_nStops{0};
    int64_t m_nMarkerLists = 0;
    // The marker's place as the command sets it (user-interface thread), and its text given there.
    SMarkerPlace MarkerPlace() const;
    void GiveMarkerTextAtTurn(const SMarkerPlace& place, const QString& text);
};
