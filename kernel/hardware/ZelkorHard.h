// CZelkorHard: the kernel's one hardware manager. It owns the acquisition channels (CChannel, one
// settings record per channel and hardware profile), the device tables every hardware operation
// walks, the general hardware settings, the profiles and the network device list, and keeps them
// in the configuration blocks 1, 21, 22, 37, 38, 251 and 253 of the kernel's block store. It names
// channels in both numberings, converts raw values of the acquisition stream into dB, microvolts
// and energies, and answers the channel and device queries of the kernel and the program.
//
// The members follow the object's declaration order. The acquisition state flags, driver
// initialisation, device set-up, network devices, commands and the protocol file use the members
// of their sections; their operations live in further ZelkorHard*.cpp files.
#pragma once

#include "ChanNames.h"
#include "ChanRecord.h"
#include "Channel.h"
#include "HardBlocks.h"
#include "ProfileRecord.h"
#include "kernel/KernelTypes.h"

#include "platform/Win.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "platform/LockWatch.h"
#include <vector>

class CKernel;
class CErrorBoxQueue;
class CHardDialogs;
class QFile;

// Message of the device-preparation window: wParam a step code, lParam a device number.
inline constexpr UINT WM_LOAD_PROGRESS = 0x4576;

// One device's record of the command exchange: confirmed (1 when the device confirmed without a
// confirmation mask), retry count, and the last synchronisation status with its repeat count.
struct SCommandRecord {
    uint32_t nConfirmed = 0;
    uint16_t nRetry = 0;
    uint16_t nSyncStatus = 0;
    uint16_t nSyncRepeat = 0;
};

// One device's mode record: busy, current mode, retry count, confirmations received and expected
// (bit masks).
struct SModeRecord {
    uint32_t nBusy = 0;
    uint32_t nMode = 0;
    uint16_t nRetry = 0;
    uint16_t nReceived = 0;
    uint16_t nExpected = 0;
};

// One device's synchronisation record (16 bytes): input, device address, synchronisation state
// and counter of its last record, received flag, verdict (1 good, 2 failed) and failure count.
struct SSyncRecord {
    uint32_t nInput = 0;
    uint16_t nAddress = 0;
    uint8_t nState = 0;
    uint8_t nCounter = 0;
    uint16_t bReceived = 0;
    uint16_t nVerdict = 0;
    int16_t nFailures = 0;
    uint16_t bUsed = 0; // the slot holds a device
};

// One loaded filter bank (the filter-bank table of the hardware manager). The words are what the
// channels and the bank lookup compare: 0 loaded (0 for type-51 banks of the special layouts),
// 1 bank number, 2 high-pass (low cut-off) kHz, 3 low-pass (high cut-off) kHz, 4 device kind,
// 5 ADC sampling kHz, 6 filter type, 7 second variant (firmware group).
// A loaded filter bank's words: what the bank lookups compare.
struct SFilterBankWords {
    uint32_t nFirstWord = 0;
    uint32_t nBank = 0;
    uint32_t nLowCut = 0;
    uint32_t nHighCut = 0;
    uint32_t nKind = 0;
    uint32_t nAdcFreq = 0;
    uint32_t nType = 0;
    uint32_t nSecondVariant = 0;
};

struct SFilterBank : SFilterBankWords {
    std::vector<uint8_t> File; // copy of the whole file (checked types only)
};

class CZelkorHard
{
public:
    // The lock of the device tables (m_Lock).
    using StateLock = platform::CUiSharedMutex<std::recursive_mutex>;

    // Zeroes the state, sets full set-up pending, the progress window and preparation wording,
    // the driver version 0x1006202 and the module test length 1000, and writes the general
    // record's defaults. No driver call, no block read.
    explicit CZelkorHard(CKernel* kernel);
    virtual ~CZelkorHard();
    CZelkorHard(const CZelkorHard&) = delete;
    CZelkorHard& operator=(const CZelkorHard&) = delete;

    // ==== Initialisation: transport, device discovery, the manager's threads ==================
    // Selects the transport (controller, standard network, enhanced network), discovers the devices
    // and their kinds and starts the threads; after a failure asks whether to work off-line.
    // 1 when the manager may be used (devices found, or off-line chosen), 0 when off-line work was
    // refused.
    int InitHardware();
    // Window/message pair 3 (device events) and pair 2 (oscillogram notices) of the driver.
    void SetErrMessageTarget(HWND wnd, UINT message);
    void SetSdoMessageTarget(HWND wnd, UINT message);
    // Device kind of a driver device type code; 0 when the code is not one of the table.
    static uint16_t KindOfTypeCode(uint32_t code);
    // Device kind from a device name (see the implementation); *revision is set for a board of the
    // 30 August 2025 revision.
    static uint16_t KindOfDeviceName(const QString& name, bool* revision);

    // System and oscillograph states (SYS_STOPPED, SYS_RUNNING, SYS_PAUSED, SYS_BUSY).
    // Inline: the acquisition road asks it for every record.
    UINT GetSystemState() const
    {
        if (m_bBusy)
            return SYS_BUSY;
        if (m_bRunning)
            return m_bPaused ? SYS_PAUSED : SYS_RUNNING;
        return SYS_STOPPED;
    }
    void SetSystemState(UINT state);
    UINT GetSdoState() const;
    void SetSdoState(UINT state);
    BOOL CanChangeSettings() const;
    int IsRunning() const { return m_bRunning; }
    uint32_t GetStartTime() const { return m_nStartTime; }
    int IsHardwareInitialised() const { return m_bHardInitialised; }

    // Worker threads of the manager. They are kept (not self-deleting) so that StopThreads can end
    // and join every one of them before the manager or the driver goes away. FALSE when no thread
    // was started (the manager is stopping, or the thread could not be made).
    // Every worker started here drives the devices (power-on, login, reconnection, set-up, filter
    // uploads, channel commands, module answers): it counts as device work from its start to its
    // end, so that an opening of another configuration waits for it (WaitForChannelWork).
    bool StartWorker(std::function<void()> fn);
    // A worker that runs until the operator ends it (a channel's calibrator pulses): not device work
    // an opening waits for; the switch-off of the opening stops it.
    bool StartBackgroundWorker(std::function<void()> fn);
    // Asks every worker to end, wakes its waits and joins it (serving messages sent to the calling
    // thread meanwhile); no worker starts afterwards.
    void StopThreads();
    bool IsStopping() const { return m_bStopThreads.load(); }
    // Workers started and not yet finished.
    size_t RunningThreads() const;
    // Joins the workers that have finished; the number of workers still running.
    size_t JoinFinishedWorkers();

    // ==== Device states and command confirmation ==============================================
    // A device (input, number on the input) confirmed a command: bits 0 marks the command record
    // confirmed and signals the device's wait event; other bits are added to its mode record's
    // received mask, the event being signalled once the expected mask is covered.
    void CheckCommandConfirm(uint32_t input, uint32_t device, uint32_t bits);
    // Resends a command to the devices whose wait event is not signalled; FALSE when a device ran
    // out of attempts (its error box shown) or there is no device. Every event signalled (the
    // confirmations crossed the time-out) is TRUE: the caller's next wait ends at once.
    BOOL RepeatUnconfirmed(uint32_t type, const uint32_t* values);
    // Runs the device set-up on a worker once every device is ready, off or left out. One set-up
    // runs at a time: asked for again while one runs, it runs once more after it. A re-login
    // waits for a running set-up to end before it touches the devices.
    void StartDeviceSetup();
    bool IsSetupRunning() const { return m_bSetupRunning.load(); }
    // Device work is under way: a worker of the manager (StartWorker) runs, a device set-up is
    // asked for, or a round of channel commands holds the channel events. The channels and device
    // tables are in use. Takes no lock (the window thread's waits ask it while workers hold the
    // manager's locks).
    bool IsChannelWorkRunning() const;
    // Before the channels are replaced (a configuration opened): until no device work uses them (or
    // the threads stop). On the window thread the program's windows go on meanwhile
    // (platform::WaitKeepingWindows): the progress windows shown run to their end, and the
    // operator's input to the windows open before waits. Returns at once on a worker of the
    // manager (it would wait for itself).
    void WaitForChannelWork();
    // The channels replaced (a configuration opened, the wizard's channels taken): from the end of
    // the wait for the devices' work (WaitForChannelWork) to the object's end no device set-up
    // starts. The replacement switches the devices off; a device failing meanwhile would otherwise
    // start a set-up of the channels being replaced, and a set-up asked for then is not run
    // afterwards either: the devices are set up again when they log in with the new channels.
    class CChannelReplacement
    {
    public:
        explicit CChannelReplacement(CZelkorHard& hard);
        ~CChannelReplacement();
        CChannelReplacement(const CChannelReplacement&) = delete;
        CChannelReplacement& operator=(const CChannelReplacement&) = delete;

    private:
        CZelkorHard& m_rHard;
    };

    // ==== Driver device events ================================================================
    // One device event (from the registered message, a network error packet or a timer record).
    // 1 only when a failure carries a failure type that differs from the device's last one.
    int OnDriverError(uint32_t input, uint32_t code, uint32_t deviceWord, uint8_t failType,
                      uint16_t failFlags);

    // ==== Protocol file, protocol lines, asynchronous error boxes =============================
    // kind 1: also kept in the error list, kind 2: in the warning list. The line goes to the console
    // and, when a protocol file is open, to the file. TRUE, or WAIT_TIMEOUT when the file's lock was
    // not obtained within 10 s.
    int WriteReportStr(const QString& text, int kind);
    // The string-table text of the id as a protocol line (no list).
    void WriteStateReport(uint32_t stringId);
    // A console line with the place "ZELKORHARD:".
    void LogMessage(const QString& text);
    // The text becomes the pending hardware message, goes to the protocol, and an error box shows
    // it on the user-interface thread; the caller does not wait. 0 when the box cannot be queued.
    int ShowErrorAsync(const QString& text);
    // Ends the current protocolling period and opens a new one with the reason's string. A record
    // without a name protocols into "report.txt" of the current folder; that name is kept in the
    // record only when the record's field holds it whole, else the field stays empty and the
    // operator is told once.
    void OpenProtocolFile(uint32_t reasonId);
    void CloseProtocolFile();
    // The process-wide pending hardware message (error boxes, the preparation window's caption).
    static QString GetPendingMessage();
    static void SetPendingMessage(const QString& text);
    // The local date and time the protocol uses (tests give a fixed clock).
    void SetClock(std::function<QDateTime()> clock) { m_fnClock = std::move(clock); }
    QDateTime Now() const { return m_fnClock ? m_fnClock() : QDateTime::currentDateTime(); }
    QString GetProtocolPath() const { return m_strProtocolPath; }
    // The dated name an old protocol file is moved to: the first day, then "-" and the last day as
    // far as it differs (year, month or day), then "." and the file's own name.
    static QString RotatedProtocolName(const QDate& first, const QDate& last, const QString& fileName);
    bool IsProtocolOpen() const;
    // Boxes queued for the user-interface thread and not yet shown.
    size_t PendingErrorBoxes() const;

    // ==== Controller interrogation after device loading =======================================
    void InterrogateControllers();
    // A controller confirmed the command of the interrogation (module report handling).
    void OnControllerConfirm() { m_ContrConfirmEvent.Set(); }
    // Capability answers that arrived later as information packets: adds the bits and signals the
    // capability event once every wanted bit is in.
    void AddCapabilityBits(uint32_t bits);

    // ==== Device set-up, network enabling, start and stop, channel commands ====================
    // (ZelkorHardSetup.cpp, ZelkorHardEnable.cpp, ZelkorHardStart.cpp)
    // The set-up of the ready devices: module information, channel set-up, filter banks, channel
    // count, then (unless only logged in again) the measurement preparation and the start notice.
    void SetupDevices();
    void SwitchOffDevices(int reloadFilters);
    void SendPreampMasks();
    void EnableNetDevices();
    void EnableFirstNetDevice(uint32_t n);
    void CheckLineLogin(uint32_t input, uint32_t number);
    // The follow-up of the channels' start test after a completed block (the data side calls it).
    void StartModules(int retest, int firstBlock);
    void StartSystem();
    void PauseSystem();
    void ContinueSystem();
    void StopSystem();
    void NewMeas();
    void Relogin(int a, int b, int start);
    // Every channel of a set-up device runs the command type; waits until each confirmed or gave
    // up. FALSE only when the channel events cannot be made.
    BOOL CommandToAllDevices(int32_t type, int32_t argument);
    BOOL SetDeviceMode(uint32_t mode, uint32_t input, uint32_t device);
    void PutTuningMode(int on);
    void UpdateSystemThres();
    void SetUpAllGain();
    void SendRandomParams();
    // The channel-command worker thread with its parameter block; false when not started.
    bool StartChannelCommand(int32_t type, int32_t argument);
    // Sends the changed channel settings to the running devices on a worker; a request made while
    // an earlier one still waits to start is covered by it (the worker reads the records when it
    // runs), so repeated applies never queue redundant workers.
    void StartSettingsCommand();
    // The start number of the running measurement: 1-7 (0 before the first start); the devices
    // stamp it into bits 13-15 of the extension words.
    uint16_t GetStartNumber() const { return m_nStartCounter; }
    uint32_t GetDeviceState(uint32_t index) const { return DeviceState(index); }
    // The averaging interval (microseconds) sent to the devices with the start.
    void SetAverageInterval(uint32_t us) { m_nParamP = us; }
    // A channel command or a device set-up waits on the channel events.
    bool IsChannelCommandWaiting() const { return m_bChanEventsBusy.load(); }

    // ==== Device records: timer, synchronisation, command and service records ==================
    // (ZelkorHardRecords.cpp) Called by the record dispatch on the acquisition or reader threads,
    // in every system state.
    void OnTimerRecord(uint32_t input, const void* record, uint16_t status, uint16_t failFlags,
                       uint16_t power);
    void OnSyncTimerStatus(uint32_t input, uint32_t address, uint16_t progress, uint16_t mode);
    void OnSyncError(uint32_t input, uint32_t address, uint16_t syncWord);
    void OnChannelCommand(uint32_t channel, uint32_t kind);
    void OnServiceInfoRecord(uint32_t input, uint32_t address, uint32_t channelNumber, uint32_t packets);
    void OnChannelToggleRecord(uint32_t channel);
    // Sets (set) or resets a channel's event; see the implementation. round: the round of channel
    // events the channel's exchange was started in (ChannelEventRound); the event is touched only
    // while that round is in force. A command thread passes its own round, so a thread that
    // outlived its caller's wait cannot reset the event a later caller waits on; a record handler
    // passes the round of the exchange in force when the report came (CChannel::m_nEventRound), so
    // a completion it signals late cannot end the wait of the command its caller started next.
    int SetChannelEvent(const QString& text, uint32_t channel, int set, int count, int show, uint32_t round);
    // The round of channel events in force: a new one with every caller that takes the events and
    // every time it arms them again for another command.
    uint32_t ChannelEventRound();
    void GetInputStatistics();
    // A stored command record of a data file replayed into the channel record; 1 when the caller
    // must apply *out (threshold or gain).
    int DecodeServiceRecord(const void* record, uint32_t* out);
    // The confirmation bits of a module-level command record (code and its data words) for
    // CheckCommandConfirm: 2 -> 2, 10 -> 64, 24 -> 24, 30 by its words -> 128, 256 or 512; 0
    // (a plain confirmation) for any other.
    static uint32_t ConfirmBitsOfCommand(uint16_t code, const uint16_t* data);

    // ==== Module reports and filter-bank choice (ZelkorHardReports.cpp) ========================
    void OnModuleReport(uint32_t input, uint32_t addressWord, uint16_t item, const uint16_t* words);
    CChannel* FindChannelByAddress(uint32_t input, uint32_t addressWord, uint32_t* index) const;
    // round: the channel's event round when the report came (SetChannelEvent).
    void OnFilterReportItem(CChannel* channel, uint32_t index, uint16_t item, const uint16_t* words,
                            uint32_t round);
    BOOL SelectFilterBank(int32_t* bank, const TAGChanRecord& record, uint32_t firmware);
    void StoreChannelSetup(uint32_t channel, const TAGChanRecord& record, const TAGChanCaps& caps,
                           int success, uint32_t bank);
    // The device whose device-level reports (and synchronisation progress) are awaited.
    void SetQueriedDevice(uint32_t input, uint32_t device)
    {
        m_nQueriedInput = input;
        m_nQueriedDevice = device;
    }

    // ==== Oscillograph, calibrator and channel switching (ZelkorHardSwitch.cpp) ================
    void ActivateChannel(uint32_t channel);
    void ShowChannel(uint32_t channel);
    uint32_t ActivateOSCChannel(uint32_t channel, uint32_t osc);
    void TurnAllOSC(int on);
    void SetChannelColor(uint32_t channel, uint32_t colour);
    void SetChannelGain(int32_t gainDb, uint32_t channel);
    void SetChannelThresh(uint32_t channel, uint32_t adc);
    void UpdateOSCThres(uint32_t channel, uint32_t second, uint32_t adc);
    void SetChannelOscData(uint32_t channel, uint32_t osc, const void* subRecord);
    void SetChannelOscInfo(uint32_t channel, uint32_t osc, void* buffer) const;
    void StartSdo();
    void StopSdo();
    void SwitchCalibr(uint32_t channel);
    void StopCalibr(uint32_t channel);
    void SwitchLight(uint32_t channel);
    BOOL SetCalibParams(uint32_t channel, uint32_t amplitude);
    void SendCalibToOthers(uint32_t channel, int on);

    // ==== Oscillogram reception (ZelkorHardOsc.cpp) =============================================
    // The oldest waiting board oscillogram (samples copied into samples) with its channel,
    // oscillograph, raw time bytes and format word.
    BOOL GetOsc(void* samples, uint32_t* channel, uint32_t* oscIndex, uint8_t* time8, uint16_t* format);

    // ==== Configuration blocks ==================================================================
    // Kernel start-up: profiles, channels, network devices, export record, then blocks 21 and 22.
    int LoadGeneralCfg();
    // The general record's defaults (input names: the three parameter inputs, the module temperature).
    void SetGeneralDefaults();
    // After a .cfg file was opened: every hardware block is taken anew; 1.
    int OpenConfig();
    // After a data file's configuration image was read into the store: channels and profiles
    // (the present ones put aside unless preserve is set) and, with withGeneral, block 21.
    int OpenConfigData(int preserve, int withGeneral);
    // The ask-to-save-at-exit word of the general record.
    int IsAutoSaveCfg() const { return int(m_General.bAutoSaveCfg); }
    // Block 251 (profiles): see the implementation.
    void LoadProfileCfg(int replace, uint32_t* count = nullptr, uint32_t* current = nullptr);
    // Rebuilds the channels from block 1 and the controllers from block 253; 0 without block 1.
    int InitService(int deleteOld);
    // Block 37: the network device list with its run-time fields zeroed.
    void InitIPDevices();
    // Block 38: the export record, upgraded from older sizes.
    void LoadExportData();
    // "%d.%d.%d.%d" of a network device's address (the default address text beyond the list);
    // a module key found among the device's keys gets the number (raised by 10 x device) as the
    // device's input number.
    QString GetNetDeviceText(uint32_t device, uint32_t moduleKey, uint32_t* number);
    // Stores blocks 21 and 1, and with all set 251, 37, 38, 22 and 253; 1.
    int SaveConfig(int all);
    // Stores block 37, the network devices' list (a copy taken under m_Lock).
    void SaveNetDevices();
    // Stores the blocks of the settings only the main thread keeps (general, automatic threshold,
    // export parameters): safe while the devices are being prepared on their threads.
    void SaveOwnSettings();
    // Stores block 1 from every channel's record array.
    void SaveHardWareCfg();
    // At program exit: stores every block, then closes the network inputs, the driver inputs and
    // the protocol.
    void QueryExit();
    // Hardware part of a data file's configuration (its image read by the kernel): channel count
    // and, when asked, device count, reference voltage and page size; 0 without block 1.
    int OpenGetMaxChannel(uint32_t* channels, uint32_t* devices, double* din, uint32_t* pageSize,
                          int useFile);
    // Per-channel values of a data file's configuration for the file filter; 0 without block 1 or
    // at a channel with device number 0.
    int OpenConfigDataFilter(double* adcSteps, uint32_t* baseRates, double* gains, uint32_t* colours,
                             std::vector<uint32_t>* chanPerDevice, std::vector<uint32_t>* displayNums,
                             std::vector<uint32_t>* lineWords, double* k1, double* k2, uint16_t* boards,
                             uint16_t* reserved, char* separator, int useFile);
    // The export record (block 38) handed to the program.
    TAGExportData* GetExportInfo() { return &m_Export; }
    // The live auto-threshold record and the one of an opened data file (block 22).
    TAGAutoThreshCfg& GetAutoThreshCfg() { return m_AutoThresh; }
    TAGAutoThreshCfg& GetFileAutoThreshCfg() { return m_AutoThreshFile; }

    // ==== Hardware profiles, configuration wizard and set-up sheets (ZelkorHardProfiles.cpp) =====
    // The set-up dialogs (not owned; null: every dialog counts as cancelled).
    void SetDialogs(CHardDialogs* dialogs);
    CHardDialogs* GetDialogs() const { return m_pDialogs; }
    // Makes the profile current for every channel and brings the devices in line: what differs
    // from the previous records (given per channel, else each channel's record of the old profile)
    // is marked in the new records; filter uploads (unless suppressed), preamplifier masks and, while
    // running, the new settings go to the devices.
    void SetCurProfile(uint32_t profile, const TAGChanRecord* previous, int suppress);
    // The profiles dialog (argument 0 from the profiles command, 1 after the wizard).
    void OnProfilesettings(int argument);
    // A profile by name: switched to (switchTo) when it exists, else created (create) as a copy of
    // the current profile. The name of the profile in force before a switch, else empty.
    QString ZK_CopyProfile(const QString& name, int create, int switchTo);
    // Puts back the channel set a data file's configuration put aside (nothing without one).
    void RestoreChannels();
    // The device tables (channels per device, modules per line, display numbers) put aside for a
    // data file's configuration (aside) or back from there; the source is left empty.
    void MoveDeviceTables(bool aside);
    // The channel set-up sheet on a page; with records (the profiles dialog's records of a profile
    // not in force, one per channel) the edited records are copied back, otherwise they are
    // applied. True after OK.
    bool SetupChannels(int page, int mode, TAGChanRecord* records);
    // The records, input names and auto-threshold record of the channel set-up sheet applied; 1
    // when the program is asked to store the configuration in the open data file.
    int ApplyChannelSetup(const std::vector<TAGChanRecord>& records, const QStringList& names,
                          const TAGAutoThreshCfg& autoThresh, int saveCode, int mode);
    // The system set-up sheet; the bits of what changed, 0 when cancelled.
    UINT GeneralSettings();
    // The configuration wizard: a new channel configuration, then the profiles dialog. The new
    // channels replace the present ones only once the devices' work on those has ended, and never
    // under a measurement or a replay (a message says so).
    void CreateConfig();
    // A measurement (running, paused, being started or stopped) or a replay works with the present
    // channels: the operator is told that the wizard's configuration is not applied.
    bool ChannelsInUse();
    // The pending network device list (flagged by the system set-up sheet) replaces the list in
    // force, and the network devices are connected anew.
    void TakeOverNetDevices();

    // ==== Channel list =========================================================================
    void DeleteChannels();
    // After device discovery: a channel per discovered device channel, taking its stored settings.
    void RebuildChannels(uint32_t newCount);
    // Filter bank for a device kind and firmware, optionally matching a record's filter settings;
    // 0 when none.
    uint32_t FindFilterBank(uint16_t kind, uint32_t firmware, const TAGChanRecord* description) const;
    // Hands a filter bank to the driver for a channel address.
    void SetChannelFilterBank(uint32_t input, uint32_t address, uint32_t bank);

    // ==== Channel names and module texts =======================================================
    QString GetChanString(uint32_t index, uint32_t suffix, int twoDigits, int numbering = -1) const;
    uint32_t GetChanFromString(const QString& text, const std::vector<uint32_t>* chanPerDevice = nullptr,
                               const std::vector<uint32_t>* displayNums = nullptr,
                               const std::vector<uint32_t>* modulesPerLine = nullptr,
                               const char* separator = nullptr) const;
    QString GetHardwareChanString(uint32_t index) const;
    QString GetFilterChanString(uint32_t index, const std::vector<uint32_t>* chanPerDevice,
                                const std::vector<uint32_t>* displayNums,
                                const std::vector<uint32_t>* modulesPerLine, const char* separator) const;
    QString AddRadioNum(uint32_t index) const;
    QString GetModuleInfoText(const CChannel* channel, int kind, int32_t extra) const;
    BOOL GetModuleVersionText(uint32_t physNum, QString* text) const;
    // The texts of the system information block (ZelkorHardSysInfo.cpp): one line per device (name,
    // input and address, kind, channels, controller version) and one per module that reported its
    // version. Each call rebuilds the list from the tables; the lists stay valid until the next call.
    const QStringList* GetDeviceStrArray();
    const QStringList* GetModuleStrArray();
    // The name text of the first device's controller; empty before the devices answered.
    QString GetBDname() const;
    // Keeps the texts a device gave: its name (type query) and its controller's version; an empty
    // text leaves the kept one (device word: input << 16 | number).
    void SetDeviceTexts(uint32_t deviceWord, const QString& name, const QString& version);
    uint32_t GetChanBoard(uint32_t index, uint32_t* chanNum, uint16_t* radio, uint16_t* displayNum,
                          uint16_t* kind, uint32_t* line) const;
    // The separator of double numbering as text (empty under through numbering is not implied).
    QString Separator() const;

    // ==== Unit conversions =====================================================================
    double Calc_Amp_dB(double mkV) const;
    double Calc_Amp_dB(double adc, int64_t channel, int32_t gainIndex, int useTable) const;
    uint32_t Calc_Amp_ADC(double dB, int64_t channel, double extra = 0.0) const;
    int32_t ScaleByKmkV(int32_t raw, int64_t channel, double gain) const;
    double Calc_Amp_mkV(double adc, int64_t channel, int32_t gainIndex, int useTable) const;
    double Calc_Ener_J(double energy, int64_t channel, int32_t gainIndex, int useTable) const;
    double Calc_Ener_dB(double energy, int64_t channel, int32_t gainIndex, int useTable) const;
    double Calc_Rms_dB(double value, int64_t channel, double gain) const;
    double Calc_AvgEnergy_dB(double energy, int64_t channel, double gain) const;
    double Calc_Exact_Amp_dB(const void* hit) const;
    double Calc_Exact_Amp_mkV(const void* hit) const;
    double Calc_Exact_AmpRms_dB(const void* hit, double* rms) const;
    double Calc_Exact_Ener_J(const void* hit) const;
    double Calc_Exact_Ener_dB(const void* hit) const;
    double Calc_Exact_Ener_MARSE(const void* hit) const;
    double Calc_Param(double raw, int64_t channel, uint32_t input) const;
    double Calc_sdo_dB(uint32_t sample, int64_t channel) const;
    double Get_K_mkV_sdo(int64_t channel) const;
    double GetChannelKmkV(int64_t channel, double gain) const;
    double GetOscBase(int64_t channel) const;
    bool HasEnergyCorrection(int64_t channel) const;
    // The energy correction of every channel, read under the settings lock (a profile switched on
    // the window thread rewrites the channels' records while a start reads them).
    std::vector<bool> EnergyCorrections() const;
    // The same conversions with the channel already looked up (Chan: null for a channel that does
    // not exist), for loops over many hits of few channels that look each channel up once.
    double ExactAmpDb(const CChannel* ch, const void* hit) const;
    double ExactAmpMkV(const CChannel* ch, const void* hit) const;
    double ExactEnerJ(const CChannel* ch, const void* hit) const;
    double ExactEnerDb(const CChannel* ch, const void* hit) const;
    double ExactMarse(const CChannel* ch, const void* hit) const;
    // The channel object the conversions take for a channel number (null: none, or no records).
    const CChannel* ConvChannel(int64_t channel) const { return Chan(channel); }
    double ChannelKmkV(const CChannel* ch, double gain) const;
    double OscBase(const CChannel* ch) const;
    bool EnergyCorrection(const CChannel* ch) const;
    void UpdateMinMaxThreshold(int64_t channel);
    void UpdateMinMaxThresholds();

    // ==== Automatic threshold (ZelkorHardInterval.cpp) =========================================
    // The five parameters of block 22 in order: noise margin (dB), no-noise factor (dB), noise
    // count, hysteresis and lower limit (ADC units); any pointer may be null.
    void GetAThParams(int* margin, int* noNoise, int* count, int* hysteresis, int* lowest) const;
    void SetAThParams(int margin, int noNoise, int count, int hysteresis, int lowest);
    // The switch of a channel's current record (0 for no channel).
    int IsChannelAutoThreshold(int64_t channel) const;
    // 0 without channels; the first channel's switch when all agree; 2 when they differ.
    int IsAutoThreshold() const;
    // The switch of every channel's current record.
    void SetAutoThreshold(int value);

    // ==== Channel and device queries ===========================================================
    CChannel* GetChannel(int64_t channel) const;
    uint32_t GetMaxChannel() const { return m_nMaxChannel; }
    // The channels that exist of the count: the count and the list read together.
    uint32_t ChannelCount() const;
    // The channels that exist, read under the list lock: what a worker works through while a
    // device set-up may replace the list (the replaced channels live on, retired, while it runs).
    std::vector<CChannel*> ChannelList() const;
    int32_t GetChannelGain(int64_t channel) const;
    float GetChannelDadc(int64_t channel) const;
    uint32_t GetChannelThresh(int64_t channel) const;
    float GetChanneldBThresh(int64_t channel) const;
    uint32_t GetChannelOSCThresh(int64_t channel) const;
    uint32_t GetChannelColor(int64_t channel) const;
    uint32_t GetChannelAdcLimit(int64_t channel) const;
    void GetChannelThreshRange(int64_t channel, uint32_t* minimum, uint32_t* maximum) const;
    uint32_t GetChannelFirmware(int64_t channel) const;
    int32_t GetChannelGainOffset(int64_t channel) const;
    // The gain of every channel with the microvolt factors it set: a stored file's walk starts again
    // from the gains its records begin with, whatever gains its previous walk left.
    struct SGainState {
        bool bKnown = false; // the channel has records
        int32_t nGain = 0;
        double dKmkV[2] = {};
    };
    std::vector<SGainState> GetGainStates() const;
    // Puts the kept gains back; channels whose gain changes get their threshold levels again.
    void SetGainStates(const std::vector<SGainState>& states);
    // Appends the bytes that every conversion of a hit reads (the channel count and profile, the
    // general record, every channel's records of the channel's and the manager's profile, its
    // firmware): two equal states convert every hit alike.
    void AppendConversionState(std::vector<uint8_t>* out) const;
    int32_t GetChannelTimeOffset(int64_t channel) const;
    uint32_t GetHPFValue(int64_t channel, uint32_t n) const;
    uint32_t GetLPFValue(int64_t channel, uint32_t n) const;
    int32_t GetDeviceGainMode(int64_t channel) const;
    int IsChannelEnabled(int64_t channel) const;
    int IsShowedChannel(int64_t channel) const;
    int IsChannelFailed(int64_t channel) const;
    int IsChannelCalibrated(int64_t channel) const;
    BOOL IsBoardEqual(int64_t a, int64_t b) const;

    int IsOSCChannelEnabled(int64_t channel, uint32_t osc) const;
    int IsOSCRecChannel(int64_t channel, uint32_t osc) const;
    uint32_t GetNumOSC(uint32_t window) const;
    void GetOSCColor(int64_t channel, uint32_t* colours) const;
    // Appends the 160-byte oscillograph sub-records of the window; returns the bytes written.
    uint32_t GetOSCInfo(uint32_t window, void* buffer) const;
    uint32_t GetSdoMaxADCBit() const;
    uint32_t GetSdoMaxBuf() const;
    uint32_t GetOscBlockSize() const { return 4096; }
    int GetParEnabled(int64_t channel, uint32_t input) const;
    double GetParChanK1(int64_t channel, uint32_t input) const;
    double GetParChanK2(int64_t channel, uint32_t input) const;
    void GetParScale(int32_t* minimum, int32_t* maximum, int64_t channel, uint32_t input) const;
    void GetParName(QString* text, uint32_t input) const;
    int IsEnableParamChan(int64_t channel, uint32_t input) const;
    int IsEnableParametChan(int64_t channel) const;

    float GetCalibF1(int64_t channel) const;
    float GetCalibF2(int64_t channel) const;
    float GetCalibAmin(int64_t channel) const;
    float GetCalibSmin(int64_t channel) const;
    float GetCalibSmax(int64_t channel) const;
    int GetCalibStruct(int64_t channel, TAGCalibrDefMod* def, TAGClbModInfo* info) const;
    int IsCalibASTModeOn(int64_t channel) const;

    uint16_t GetSystemType() const;
    BOOL IsNetModuleSystem() const;
    BOOL IsRadioModuleSystem() const;
    uint32_t GetMaxBoard() const;
    BOOL GetFastAbility() const;
    uint32_t GetDeviceSlotCount() const;
    BOOL IsEnableLogin(int argument) const;
    uint32_t GetContrVersion() const;
    uint32_t GetContrCPIIDVersion() const;
    uint32_t GetProfileNames(QStringList* names) const;
    uint32_t GetProfileNums() const;

    uint32_t GetPageSize() const { return m_General.nPageSize; }
    uint32_t GetDin() const { return m_General.nDin; }
    int IsOSCAutoScale() const { return int(m_General.bOscAutoScale); }
    int IsOnLineSpect() const { return m_bOffline || m_General.bOnLineSpect ? 1 : 0; }
    uint32_t GetTotalColor() const { return m_General.crTotal; }
    int IsNoOSCPause() const { return int(m_General.bNoOscPause); }
    int IsRMSOff() const { return int(m_General.bNoLegend); }
    uint32_t GetLineThickness() const { return m_General.nLineThickness * 4; }
    int IsSyncStatic() const { return int(m_General.bSyncStatic); }
    // The values of the general record that the device threads read (the workers, the network
    // inputs' readers and the record handlers on them), each read under m_Lock: the system set-up
    // sheet and an opening of a configuration replace the record under it while they run.
    uint16_t GetCmdTimeout() const;
    uint16_t GetCmdAttempts() const;
    uint16_t GetStartTimeout() const;
    uint16_t GetNetAttempts() const;
    bool IsFullVersionOn() const;
    BOOL IsServiceDataOn() const;

    CChannel* FindChannel(uint32_t input, uint32_t address, uint32_t* index) const;
    BOOL FindModule(uint32_t* index, uint32_t input, uint32_t moduleAddress) const;
    uint32_t FindModuleIndex(uint32_t input, uint32_t moduleAddress) const;
    uint32_t FindModuleEntry(uint32_t input, uint32_t moduleAddress) const;
    BOOL FindRadioStation(int32_t key, uint32_t* channel) const;
    uint32_t FindServiceChannel(uint32_t number) const;
    uint32_t GetServiceChannelId(uint32_t device, int32_t* network) const;
    uint32_t CountUpstreamChannels(uint32_t input, uint32_t address, uint32_t firmware) const;

    BOOL IsOffline() const { return m_bOffline; }
    void SetOffline() { m_bOffline = 1; }

    // ==== Network devices: connections, packets, enabling (ZelkorHardNet.cpp) ===================
    // A state packet (kind 9) and an information packet (kind 17) of an enhanced network input,
    // handed over by the input's reader thread with the payload (big-endian numbers).
    void OnNetDeviceState(uint32_t input, uint32_t addressWord, uint32_t length, const uint8_t* payload);
    int OnNetDeviceInfo(uint32_t input, uint32_t addressWord, uint32_t length, const uint8_t* payload);
    // The off-line question after a failed initialisation; 1 when off-line work was chosen.
    int AskOffline();
    void ConnectNetDevice(uint32_t k);
    void DisconnectNetDevice(uint32_t k);
    void ReconnectNetDevice(uint32_t k);
    // Every network input is connected anew.
    void ReconnectNetDevices();
    void OnLoadDlgTimer(uint32_t k);
    void DisconnectNetDevices();
    void RebuildModuleTables();
    void CheckNetConnections();
    // The answer to the lost-connection question (asked on the user-interface thread; see
    // ZelkorHardNet.cpp): yes reconnects every input, no ends the network check.
    void OnLostConnectionAnswer(bool yes);
    // Module test of a line from the controllers dialog, its stop and the end of a module's test.
    void TestModules(uint32_t displayNum, uint32_t packets);
    void StopModuleTest();
    void OnModuleTestDone(uint32_t index);
    // The network device records (a copy taken under the lock).
    std::vector<TAGNetDevice> NetDevices() const;
    // Sets the network device list in force (under the lock).
    void SetNetDevices(const std::vector<TAGNetDevice>& list);

    // ==== Device-preparation progress window ====================================================
    // The window's modes.
    enum ELoadMode { LOAD_PREPARE = 0, LOAD_TEST = 1, LOAD_CONNECT = 2, LOAD_FILTERS = 3, LOAD_SWITCH_OFF = 4 };
    struct SLoadWindow {
        int nMode = LOAD_PREPARE;
        uint32_t nRows = 1;
        QString strCaption;
        int nExtra = 0; // the filter-bank entry in LOAD_FILTERS mode
    };
    // Shows the window modally for the calling worker thread, which waits until it ends (serving
    // messages sent to it); IDOK or IDCANCEL. The runner publishes the window through
    // SetProgressWindow while it exists. Without a runner, or when the kernel has no notification
    // window, nothing is shown: the filter upload then runs its worker directly, and the other
    // modes count as cancelled.
    using LoadWindowRunner = int (*)(CZelkorHard& hard, const SLoadWindow& window);
    static void SetLoadWindowRunner(LoadWindowRunner runner);
    int RunLoadWindow(const SLoadWindow& window);
    void SetProgressWindow(HWND wnd, int mode);
    HWND GetProgressWindow() const { return m_hProgressWnd.load(); }
    // The connection window thread and the preparation window thread.
    void ConnectionWindowThread();
    void PreparationWindowThread();
    // The filter-upload window (bank index 0: every channel's own bank again).
    void ShowFilterUploadWindow(uint32_t bankIndex, uint32_t number, uint32_t total);
    // The worker of the filter-upload window (the window calls it when it opens).
    void StartLoadWorker(int index);
    // The network connection time-out and the information packet time-out of the general record.
    uint16_t GetNetTimeout() const;
    uint16_t GetInfoTimeout() const;
    // The silence (ms) the window of a mode allows a device before it ends it: the network
    // connection time-out when connecting; the information time-out in the other modes, to which a
    // filter upload adds the time its exchange leaves a module without a command to answer (its
    // first attempt sends nothing, the table goes out only at its second command time-out).
    uint32_t GetLoadWindowTimeout(int mode) const;
    // The time-out (ms) of a channel's command exchange for the configured command time-out
    // (5000 when none is configured).
    static uint32_t ExchangeTimeout(uint16_t configured) { return configured ? configured : 5000; }
    // The address text "%d.%d.%d.%d" of network device k (empty beyond the list).
    QString NetDeviceAddress(uint32_t k) const;

    // ==== Filter banks (ZelkorHardFilters.cpp) ================================================
    void LoadFilterBanks();
    // LoadFilterBanks on a worker; one at a time (asked for again meanwhile, it runs once more).
    void StartFilterBankThread();
    void UploadFilterBanks();
    void ApplyFilterBank(uint32_t bank);
    BOOL IsExternalFilterLoaded() const;
    // The loaded banks (a copy taken under the lock).
    std::vector<SFilterBank> FilterBanks() const;
    // The loaded banks without their files (a copy taken under the lock): what the bank lookups
    // compare.
    std::vector<SFilterBank> FilterBankWords() const;
    // The loaded bank of a table entry (1-based), or with a bank number: a copy taken under the
    // lock (the bank's file with it when asked), none when there is no such bank. The thread that
    // loads the banks replaces the table while uploads and module reports use a bank of it.
    std::optional<SFilterBank> FilterBankAt(uint32_t entry) const;
    std::optional<SFilterBank> FilterBankOfNumber(uint32_t number, bool withFile) const;
    // The load marks the operator chose for the banks, in table order (0: not marked); entries
    // beyond the given marks keep theirs.
    void SetFilterLoadMarks(const std::vector<uint32_t>& marks);
    // Loads the marked external banks into every module that lacks them, with the upload window;
    // StartLoadCheckedFilters runs it on a worker.
    void LoadCheckedFilters();
    bool StartLoadCheckedFilters();
    // Capability answers of the banks (queries 0x1300110-0x1300124) that arrived as information
    // packets: fills the member of the query and adds its bit.
    void OnBankCapability(uint32_t code, bool ok, uint32_t value, uint32_t second);
    // The capability members: banks and largest bank (bytes) of both groups, the first bank
    // numbers and their second words.
    struct SBankCaps {
        uint32_t nBanks1 = 0, nSize1 = 0, nFirst1 = 0x1000, nSecond1 = 0x3FFF;
        uint32_t nBanks2 = 0, nSize2 = 0, nFirst2 = 0x1000, nSecond2 = 0x3FFF;
        uint32_t nLimit = 0xFFFFFFFF;
    };
    SBankCaps BankCaps() const;

    // ==== Members, in declaration order ========================================================
    // The network's reconnection flags: the device set-up and reconnection workers and the
    // network events' handler each write and read them.
    std::atomic<int32_t> m_bReconnectHeld{0}; // reconnection held
    std::atomic<int32_t> m_bNetCheck{0};      // network check running
    // Oscillogram flags and system flags: written by the window thread and the start, pause and
    // stop workers, read by the acquisition threads while they handle records.
    std::atomic<int32_t> m_bSdoRecording{0}; // oscillogram flags: recording
    std::atomic<int32_t> m_bSdoState2{0};    // oscillogram flags: state 2
    std::atomic<int32_t> m_bBusy{0};         // system flags
    std::atomic<int32_t> m_bRunning{0};
    std::atomic<int32_t> m_bPaused{0};
    std::atomic<int32_t> m_bReloginOnly{0}; // the device set-up that follows prepares no measurement
    std::atomic<int32_t> m_bDevicesPrepared{0}; // a device set-up has finished
    std::atomic<int32_t> m_bFirstEnable{0};     // first-enable pending
    std::atomic<int32_t> m_nStartArg1{0}; // start argument 1
    std::atomic<int32_t> m_bProgressWanted{1};  // progress window wanted
    std::atomic<int32_t> m_bNoNetEnable{0};     // network enabling suppressed
    std::atomic<int32_t> m_bPrepWording{1};     // the progress window speaks of preparation
    std::atomic<int32_t> m_bFullSetup{1};       // full set-up pending; settings may not be changed meanwhile
    std::atomic<int32_t> m_nStartArg2{0}; // start argument 2
    int32_t m_bOffline = 0;         // off-line work
    std::atomic<uint32_t> m_nStartTime{0}; // seconds since 1970, set at each start
    std::vector<uint8_t> m_WorkBuf; // work buffer
    std::vector<uint8_t> m_OscBuf;  // oscillogram buffer (the kernel's oscillogram size)
    uint32_t m_nParamP = 0;         // averaging interval of the start command, us
    HWND m_hTargetWnd[3] = {};      // window/message pairs handed to the driver
    UINT m_nTargetMsg[3] = {};

    // Channels: owned, indexed by the global channel number; a slot may hold no object. The
    // device set-up replaces the list on its worker while the window thread and the command
    // workers look channels up: the list (not the channels) is changed under the exclusive side of
    // m_ChannelsLock and looked up under its shared side. The channels' settings have a lock of
    // their own (CChannel::LockSettings), taken before this one where both are held.
    std::vector<std::unique_ptr<CChannel>> m_Channels;
    mutable platform::CUiSharedMutex<std::shared_mutex> m_ChannelsLock{"CZelkorHard::m_ChannelsLock"};
    // Channels replaced by a rebuild, kept while a command or calibrator worker may still use them.
    std::vector<std::unique_ptr<CChannel>> m_RetiredChannels;
    std::vector<std::unique_ptr<CChannel>> m_SavedChannels; // kept while a stored configuration is shown
    std::atomic<uint32_t> m_nMaxChannel{0};                 // channel count

    // Per-device tables, in device order (the device number in texts and events is index + 1).
    std::vector<uint32_t> m_arChanPerDevice; // channels per device (the login value)
    std::vector<uint32_t> m_arSavedChanPerDevice;
    std::vector<uint32_t> m_arModulesPerLine; // byte n: modules on line n + 1; 0 without lines
    std::vector<uint32_t> m_arSavedModulesPerLine;
    std::vector<uint32_t> m_arDeviceTable; // low half device number on its input, high half input
    std::vector<uint16_t> m_arDevFlags2;   // second flag word (device capability flags)
    std::vector<uint32_t> m_arDisplayNums; // display numbers
    std::vector<uint32_t> m_arSavedDisplayNums;
    std::vector<uint16_t> m_arDevKinds;    // device kinds
    std::vector<uint16_t> m_arDevTable3;   // the third u16 table of the network devices
    std::vector<uint16_t> m_arDevFlags1;   // first flag word
    std::vector<uint16_t> m_arLastFailure; // last failure type

    // The channel-command parameter block read by the channel-command worker thread; the window
    // thread and the record handlers both start channel commands, so it is written under m_Lock.
    struct SChanCmdBlock {
        CZelkorHard* pHard = nullptr;
        int32_t nType = 0;
        int32_t nArg = 0;
    } m_ChanCmdBlock;

    // ---- device set-up and acquisition control (set up with the device list) ----
    uint32_t m_nDevices = 0;             // device count
    std::vector<uint32_t> m_arDevStates; // device states 0-8 (empty until the device list is complete)
    // Per-device wait events (auto-reset), command records and mode records.
    std::vector<std::unique_ptr<platform::CEvent>> m_arWaitEvents;
    std::vector<SCommandRecord> m_arCmdRecords;
    std::vector<SModeRecord> m_arModeRecords;
    std::atomic<int32_t> m_bConnected{0};     // connection flag of the network devices
    // Device tables, confirmation records, network list. Taken after the channels' settings lock
    // and before m_ChannelsLock where they are held together; its holder never takes the settings
    // lock.
    mutable StateLock m_Lock{"CZelkorHard::m_Lock"};
    std::vector<SSyncRecord> m_arSyncRecords; // synchronisation records, one per device
    // The channel events: one auto-reset event per channel, present only while a channel command
    // or a device set-up waits (m_bChanEventsBusy); the record handlers set them under
    // m_ChanEventLock, which comes after the settings lock (its holder never takes that one).
    std::vector<std::unique_ptr<platform::CEvent>> m_arChanEvents;
    platform::CUiSharedMutex<std::mutex> m_ChanEventLock{"CZelkorHard::m_ChanEventLock"};
    uint32_t m_nChanEventRound = 0; // under m_ChanEventLock; never CChannel::kNoEventRound
    std::atomic<bool> m_bChanEventsBusy{false};
    std::atomic<bool> m_bSettingsCmdWaiting{false}; // a settings worker is started and not yet running
    std::atomic<bool> m_bThreshCmdWaiting{false};   // a threshold worker is started and not yet running

    // ---- network devices (block 37) ----
    std::vector<TAGNetDevice> m_NetDevices;
    // The pending network device list of the system set-up sheet (under m_Lock).
    std::vector<TAGNetDevice> m_PendingNetDevices;
    int32_t m_bNetListChanged = 0;

    // ---- profiles (block 251) ----
    // (the system set-up sheet's buffer)
    CProfileRecord m_Profiles;
    CProfileRecord m_SavedProfiles;
    uint32_t m_nProfiles = 1;   // profile count
    uint32_t m_nCurProfile = 0; // the profile in force for every channel
    // Moves on whenever the channel list or the profile list is replaced: a dialog's copy taken
    // before describes channels or profiles that no longer stand.
    std::atomic<uint32_t> m_nChannelSet{0};
    // The device-preparation window while it exists (null otherwise) and its mode (2, 3, 4).
    // Written by the thread that runs the window, read by every thread that posts to it.
    std::atomic<HWND> m_hProgressWnd{nullptr};
    std::atomic<int32_t> m_nProgressMode{0};
    CHardDialogs* m_pDialogs = nullptr; // the set-up dialogs
    std::unique_ptr<CHardDialogs> m_pOwnDialogs; // the kernel's own set-up dialogs, when it made them

    platform::CEvent m_ProtocolEvent{false, true};
    platform::CEvent m_RandomEvent{false, true};
    CKernel* m_pKernel = nullptr;
    uint16_t m_nStartCounter = 0;

    // ---- general hardware record (block 21); the length unit is m_General.nLengthUnit ----
    // The records are packed; kept 8-aligned so that their fields are at natural addresses.
    alignas(8) TAGGeneralCfg m_General{};
    alignas(8) TAGAutoThreshCfg m_AutoThresh{};     // block 22, live
    alignas(8) TAGAutoThreshCfg m_AutoThreshFile{}; // block 22 of an opened data file
    alignas(8) TAGExportData m_Export{};            // block 38

    // Loaded filter banks: replaced by the thread that loads the banks and marked by the filter
    // dialog under m_Lock; read under it, or through a copy taken under it.
    std::vector<SFilterBank> m_FilterBanks;
    std::vector<uint32_t> m_arContrVersions; // controller version per device
    struct SDeviceTexts {
        uint32_t nWord = 0; // input << 16 | device number
        QString strName;    // the device's name (type query)
        QString strVersion; // its controller's version text
    };
    std::vector<SDeviceTexts> m_DeviceTexts;
    QStringList m_DeviceStrArray;                             // system information: device lines
    QStringList m_ModuleStrArray;                             // system information: module lines
    int32_t m_bEnhancedNet = 0;              // the enhanced transport initialised an input

    QStringList m_ErrorList;
    QStringList m_WarningList;
    platform::CUiSharedMutex<std::mutex> m_ListLock{"CZelkorHard::m_ListLock"}; // appends to the two lists

    uint32_t m_nDriverVersion = 0x1006202;
    uint32_t m_nFileContrVersion = 0; // from a data file's header (set by the program)
    uint32_t m_nFileCpiidVersion = 0; // from a data file's header (set by the program)
    uint32_t m_nDeviceType = 0;       // low half device type code; bit 16 board revision
    // Protocol file: the open stream (null when none) and the path of the open or last tried file.
    std::unique_ptr<QFile> m_pProtocolFile;
    QString m_strProtocolPath;
    QString m_strUnfitProtocolName; // the default protocol name last told as too long for the record
    float m_fChannelStep = 0.0f;
    platform::CEvent m_ModuleReplyEvent{false, false};
    platform::CEvent m_ModuleInfoEvent{false, false};
    uint32_t m_nModuleTestLen = 1000;

    // ---- controller interrogation ----
    std::atomic<int32_t> m_bHardInitialised{0};                     // the interrogation declared the hardware ready
    platform::CEvent m_ContrConfirmEvent{false, false}; // a controller confirmed a command
    platform::CEvent m_CapabilityEvent{false, false};   // every wanted capability answer is in
    uint32_t m_nCapWanted = 0;                          // wanted capability bits (under m_Lock)
    uint32_t m_nCapReceived = 0;                        // received capability bits (under m_Lock)

    // ---- module reports and device set-up (one set per hardware manager) ----
    std::atomic<uint32_t> m_nQueriedInput{0}; // the queried device: input and device address (0 none)
    std::atomic<uint32_t> m_nQueriedDevice{0};
    uint32_t m_nDevRepExpected = 0; // device report masks: expected (0 until a header) and received
    uint32_t m_nDevRepReceived = 0;
    uint32_t m_nDevRepDevice = 0; // input << 16 | address of the device whose sequence runs
    uint32_t m_nInfoAwaited = 0; // module information awaited: 0x1000 controller, 0x4000 kind 7
    uint32_t m_nInfoInput = 0;   // the input and device asked
    uint32_t m_nInfoDevice = 0;
    uint32_t m_nInfoBits = 0;       // received bits of the module information of a channel
    // Filter uploads pending (confirmation masks): counted by the window thread's changes of the
    // channel settings and by a device set-up, read by the upload's worker.
    std::atomic<uint32_t> m_nUploadCount{0};
    std::vector<uint32_t> m_arDevWords0[2];  // device words of report item 0 (full version)
    std::vector<uint32_t> m_arDevWords14[2]; // device words of report item 14
    // Progress counters of a channel set-up pass (expected and received acknowledgements).
    std::atomic<uint32_t> m_nAckExpected{0};
    std::atomic<uint32_t> m_nAckReceived{0};

private:
    // ---- device set-up and acquisition control helpers ----
    // One group of device commands: zero the records, reset the events of the addressed devices
    // (send() is called for each), signal the others, wait with the command time-out and repeat
    // through RepeatUnconfirmed(type, values). FALSE when the group was given up.
    BOOL CommandGroup(const std::vector<bool>& addressed, const std::function<void(uint32_t)>& send,
                      uint32_t type, const uint32_t* values, const std::function<void()>& before = {});
    // Waits for all events, serving messages sent to this thread, ending early when the manager
    // stops (kWaitStopped). Chunks of any size.
    DWORD WaitAll(const std::vector<platform::CEvent*>& events, DWORD timeoutMs);
    // Makes the channel events (waiting while another caller holds them); releases them.
    bool AcquireChannelEvents(uint32_t count);
    // The events taken are reset for another command of every channel: a new round.
    void RearmChannelEvents();
    void NextChannelEventRound(); // under m_ChanEventLock
    void ReleaseChannelEvents();
    std::vector<platform::CEvent*> ChannelEvents();
    // Waits for the device's confirmation of a command sequence (mode record armed by the caller),
    // resending it by the retry rule (command 0 on the first retry, the sequence on later ones).
    enum class EModeWait { Confirmed, Stopped, GaveUp };
    EModeWait WaitModeConfirm(size_t device, uint16_t input, uint16_t number, const std::function<void()>& resend);
    // Start-test follow-up steps: take the device's mode record (false when the manager stops),
    // arm its confirmation mask, give it back; the channels of a display number; the ADC
    // re-initialisation of one channel (false when the device is given up or the manager stops).
    bool WaitModeIdle(size_t device);
    void ArmModeWait(size_t device, uint16_t expected);
    void ReleaseMode(size_t device);
    std::vector<CChannel*> ChannelsOfDisplay(uint32_t display, bool (*wanted)(CChannel&));
    bool ReinitChannelAdc(size_t device, CChannel& channel);
    // Restart notice to every channel (its calibrator worker is woken and stopped).
    void RestartNoticeToChannels();
    // Display number of a device index (index + 1 when none).
    uint32_t DisplayOf(uint32_t index) const;
    // The controller or kind-7 information request of the set-up, with its retries.
    void RequestDeviceInfo(uint32_t index, uint32_t awaited, uint16_t item);
    void ChannelModuleInfo(CChannel& ch);
    // Pre-filter ranges of a channel after command type 1 (the data side).
    void ApplyChannelPreFilter(uint32_t channel);
    // Device header and device items of the module reports; channel header and items (round: the
    // channel's event round when the report came, see SetChannelEvent).
    void OnDeviceReport(uint32_t n, uint32_t input, uint32_t address, uint16_t item, const uint16_t* w);
    void OnChannelHeader(CChannel& ch, uint32_t index, uint32_t input, uint32_t address, const uint16_t* w,
                         uint32_t round);
    void OnChannelItem(CChannel& ch, uint32_t index, uint16_t item, const uint16_t* w, uint32_t round);
    void FilterBankCheck(CChannel& ch, uint32_t index, uint16_t item, const uint16_t* w, bool uploadCheck,
                         uint32_t round);
    // Module number of a channel within its line (packed line sizes of its device).
    int32_t ModuleOnItsLine(const TAGChanRecord& r) const;

    // The channel object of a valid index with its records, else null.
    const CChannel* Chan(int64_t channel) const;
    // The record of the manager's current profile of a channel.
    const TAGChanRecord& ManagerRec(const CChannel& ch) const { return ch.Rec(m_nCurProfile); }
    // The values the conversions take from a channel: gain G, ADC step S, factor K, base F.
    double ConvGain(const CChannel* ch) const;
    double ConvStep(const CChannel* ch) const;
    // Gain of the gain table (the kernel's per-channel gain corrections), or G without the table.
    bool TableGain(int64_t channel, int32_t index, double* gain) const;
    // Channels the kernel's per-channel tables hold.
    uint32_t KernelTableChannels() const;
    bool FileRule() const;
    double HitGain(const void* hit) const;
    uint32_t HitChannel(const void* hit) const;

    // The general record as the data-file readers take it: block 21 of the store when asked and
    // present, else the live one.
    TAGGeneralCfg GeneralForFile(int useFile) const;
    // Profile count and current index of a file's configuration (the image read last; 1 and 0 when
    // absent).
    void StoredProfiles(uint32_t* count, uint32_t* current) const;
    // Reads block 21 into the live record (false when absent or of another length).
    bool ReadGeneralBlock();
    // Changes the live general record under the channels' settings lock and m_Lock: the device
    // threads read it under the one or the other.
    void ChangeGeneral(const std::function<void(TAGGeneralCfg&)>& change);
    // Reads block 22 into a record (false when absent or of another length).
    bool ReadAutoThreshBlock(TAGAutoThreshCfg& a);
    // Builds channels from a copy of block 1 (profile count and current index given).
    std::vector<std::unique_ptr<CChannel>> ChannelsFromBlock(uint32_t profiles, uint32_t current) const;
    // Device lists from the live tables, or from the saved copies when the live ones are empty.
    zk::hard::SDeviceTables LiveTables() const;
    zk::hard::SChanIdent Ident(const CChannel& ch) const;
    // Index of the last device with the display number in the live display numbers, or in the
    // saved ones when the live modules-per-line table is empty; the modules-per-line word there.
    uint32_t ModulesPerLineOf(uint32_t displayNum) const;
    // The controller (service-channel) records of the data manager, for block 253.
    void SetControllerRecords(const void* records, uint32_t length);
    std::vector<uint8_t> GetControllerRecords() const;

    // Work of other parts of the manager that the block operations call at their places.
    void CloseNetInputs();

    // ---- initialisation and threads ----
    // The enhanced network variant over inputs 0-8 (true when the manager may be used).
    bool InitEnhancedNetwork(const void* targets);
    // The controller and standard network variants: driver values, device list and kinds.
    bool InitPolledDevices(const void* targets);
    // The device tables once the device count is known; the interrogation thread is started.
    bool CompleteDeviceList();
    // A failed initialisation: the off-line question.
    int InitFailed();
    // Waits for events (all or any) like WaitForMultipleEvents, in short slices so that a stop
    // request ends the wait (result kWaitStopped).
    DWORD WaitStoppable(const std::vector<platform::CEvent*>& events, bool all, DWORD timeoutMs);
    static constexpr DWORD kWaitStopped = 0xFFFFFFFE;
    // Index of the device (input, number on the input) in the device table, -1 when none.
    int FindDevice(uint32_t input, uint32_t device) const;
    // The wait events of every device, in device order.
    std::vector<platform::CEvent*> WaitEvents() const;
    void ZeroCommandRecords();
    void SetDeviceState(uint32_t index, uint32_t state);
    uint32_t DeviceState(uint32_t index) const;
    // Posts a message to the device-preparation window when there is one.
    void PostProgress(WPARAM wParam, LPARAM lParam) const;

    // ---- device events ----
    void OnLoadingFinished(uint32_t input, uint32_t address, uint32_t n, uint32_t display);
    int OnDeviceFailure(uint32_t input, uint32_t address, uint32_t n, uint32_t display, uint8_t failType,
                        uint16_t failFlags);
    void ClearLoginValue(uint32_t n);
    // Shows an error box with the text on the user-interface thread (the pending message set).
    int ShowErrorBox(const QString& text);

    // ---- protocol ----
    // "%s %s. " with the protocol's date and time.
    QString LinePrefix() const;
    // Writes the text (UTF-16LE) to the open protocol file under its lock; false when the lock was
    // not obtained.
    bool WriteProtocolText(const QString& text, DWORD* waitResult = nullptr);
    // Moves an old protocol file to its dated name when the rotation rule asks for it.
    void RotateProtocolFile(const QString& path) const;
    // A warning about the protocol file in a box: shown at once on the user-interface thread,
    // queued from any other thread so that it does not wait for the operator.
    void ProtocolWarningBox(const QString& text);

    // ---- controller interrogation ----
    // Step of the interrogation for one device: the controller's command acceptance.
    bool ConfirmController(uint32_t index, uint16_t input, uint16_t device, uint32_t display);
    bool QueryCapabilities(uint32_t index, uint16_t input, uint16_t device, uint32_t display);
    bool SwitchLinePower();

    // ---- work started on workers ----
    // The device-preparation window with the filter uploads counted in m_nUploadCount.
    void StartFilterUploadThread();
    // The filter banks of the devices whose flags ask for them (after a change of channel settings).
    void SetDeviceFilterBanks();
    // Filter uploads, preamplifier masks and device filter banks after channel records changed.
    void AfterChannelChanges(bool preampChanged);
    void StartNetConnectThread();
    void StartProgressWindow();
    void StartSingleEnableThread(uint32_t n);
    void StartNetEnableThread();
    void SendLineLoginQuery(uint32_t index);
    void WriteControllerVersions();

    // ---- network devices, progress window and filter banks (ZelkorHardNet.cpp, ZelkorHardFilters.cpp) ----
    // State packet handling: the completion check after the last input answered.
    void NetCompletionCheck();
    void OnNetConnected(uint32_t k, uint32_t count, const uint8_t* modules);
    void OnNetLost(uint32_t k, uint32_t count, const uint8_t* modules);
    // Asks the lost-connection question on the user-interface thread without waiting for it.
    void AskLostConnection(const QString& text);
    // Connects input k (state -1, the connect block); with the lock not held.
    void SendConnect(uint32_t k);
    static LoadWindowRunner s_LoadWindowRunner;
    SBankCaps m_BankCaps;                                // under m_Lock
    uint32_t m_nBankWanted = 0;                          // capability bits the loading waits for (m_Lock)
    uint32_t m_nBankReceived = 0;                        // received bits (m_Lock)
    platform::CEvent m_BankCapEvent{false, false};       // every wanted bank capability is in
    std::vector<uint16_t> m_arTypeQueryMarks;            // per device: type-query mark (m_Lock)
    std::atomic<int32_t> m_bEnablingInProgress{0};       // the enabling of the network devices runs
    uint32_t m_nTestedInput = 0;                         // module test: the tested device (0 none)
    uint32_t m_nTestedDevice = 0;
    std::atomic<uint32_t> m_nLostQuestions{0};           // lost-connection questions on screen
    // Wait events of device tables that were rebuilt: woken and kept, as a worker may still hold them.
    std::vector<std::unique_ptr<platform::CEvent>> m_RetiredEvents;

    // Block 253 as last read, kept for storing it again while no data manager holds the
    // controller array.
    std::vector<uint8_t> m_ControllerCopy;

    std::function<QDateTime()> m_fnClock;        // protocol clock (null: the system's)
    std::unique_ptr<CErrorBoxQueue> m_pBoxQueue; // boxes for the user-interface thread
    mutable platform::CUiSharedMutex<std::mutex> m_ThreadLock{"CZelkorHard::m_ThreadLock"}; // m_Threads
    std::vector<std::unique_ptr<platform::CWorkerThread>> m_Threads;
    std::atomic<bool> m_bStopThreads{false};
    // The device set-up running, and asked for again meanwhile (both changed under m_Lock; the first
    // is read without it); the event is set while none runs.
    std::atomic<bool> m_bSetupRunning{false};
    bool m_bSetupAgain = false;
    platform::CEvent m_SetupIdle{true, true};
    // The filter-bank loading running, and asked for again meanwhile (both under m_Lock): two at
    // once would share the capability event, and one of them would wait out its time-out.
    bool m_bBankLoadRunning = false;
    bool m_bBankLoadAgain = false;
    // Until no device set-up runs (or the threads stop); lock holds m_Lock and holds it again on
    // return. Sent messages are served meanwhile. Returns at once on the set-up's own thread.
    void WaitForSetupEnd(std::unique_lock<StateLock>& lock);
    // Device workers started and not yet ended (StartWorker).
    std::atomic<int> m_nDeviceWorkers{0};
    // Replacements of the channels under way (CChannelReplacement; changed under m_Lock).
    int m_nReplacing = 0;
    bool StartWorkerOf(std::function<void()> fn, bool device);
    // The calling thread is a device worker of a manager.
    static bool OnDeviceWorker();
};
