// One acquisition channel of the hardware manager: its settings records (one TAGChanRecord per
// hardware profile; the record of the current profile is in force), the capability description of
// its device, and the state of its command exchange with the module.
//
// The settings of every channel (the records, the capability block, the firmware and time offset)
// are changed by the window thread, the hardware workers (device set-up, channel switches,
// calibration, command threads) and the acquisition thread (module reports), and read by all of
// them: they share one settings lock (LockSettings). The channel lock guards only the state words,
// the command counter, the calibrator flags and the module version text.
#pragma once

#include "ChanRecord.h"
#include "ChanRecordRules.h"
#include "DeviceWait.h"

#include "platform/Win.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/LockWatch.h"

namespace platform
{
class CWorkerThread;
}
struct SFilterBank;

class CChannel
{
public:
    // Allocates profiles x 1168 bytes (zeroed) and writes the identity fields into every record:
    // the channel index, the address (only when given; the channel then keeps it when records are
    // loaded), display number, line, input line, kind and capability flags, radio number 0. The
    // caller follows with SetDefaults or LoadRecords. When the allocation fails the channel has no
    // records (HasRecords false) and is only good for destruction.
    CChannel(uint32_t index, uint32_t profiles, uint32_t curProfile, const uint32_t* address,
             uint16_t displayNum, uint16_t kind, uint16_t devCaps, uint16_t line, uint16_t input);
    virtual ~CChannel();
    CChannel(const CChannel&) = delete;
    CChannel& operator=(const CChannel&) = delete;

    // ---- the settings lock ----
    using SettingsMutex = platform::CUiSharedMutex<std::recursive_mutex>;
    // One lock for the settings of all channels: held while a channel's settings are changed, and
    // while they are read by any thread but the one that changes them. It may be taken again by the
    // thread that holds it, and before the manager's device lock (the channel names read the
    // device tables) and channel-list lock; whoever holds it neither waits (for an event, a thread
    // or a message sent to a window) nor takes another of the kernel's locks. The acquisition road does not take it: it reads its own copy of what it needs
    // (CRoadChannels), made at the start and at every block.
    [[nodiscard]] static std::unique_lock<SettingsMutex> LockSettings();

    // ---- records ----
    bool HasRecords() const { return m_pRecords != nullptr; }
    uint32_t GetProfileCount() const { return m_nProfiles; }
    uint32_t GetCurProfile() const { return m_nCurProfile; }
    // The record in force, and the record of a profile (the current one for an index beyond the
    // count).
    TAGChanRecord& Rec() { return m_pRecords[m_nCurProfile]; }
    const TAGChanRecord& Rec() const { return m_pRecords[m_nCurProfile]; }
    TAGChanRecord& Rec(uint32_t profile)
    {
        return m_pRecords[profile < m_nProfiles ? profile : m_nCurProfile];
    }
    const TAGChanRecord& Rec(uint32_t profile) const
    {
        return m_pRecords[profile < m_nProfiles ? profile : m_nCurProfile];
    }
    // The whole record array, profiles in order.
    const TAGChanRecord* Records() const { return m_pRecords.get(); }

    // Writes the defaults into every profile record (identity fields excepted) and hands a filter
    // bank found for the device to the driver.
    void SetDefaults();
    // Copies profiles x 1168 bytes from source and repairs every record (zero or missing values of
    // older configurations). A display number or kind of 0, a line or input line of 0xFFFF keep
    // the stored value; capability flags of 0xFFFF clear the stored flags.
    void LoadRecords(const void* source, uint16_t displayNum, uint16_t kind, uint16_t devCaps, uint16_t line,
                     uint16_t input);
    // Replaces the record array with count records from source (the current profile only, with a
    // count of 0 or no source). A failed allocation leaves the old array in force.
    void SetProfileRecords(uint32_t curProfile, uint32_t count, const void* source);
    // Same display number, same effective kind and same channel number on the device.
    bool IsSameDevice(const CChannel& other) const;
    // Stores the index in the object and in every record (offsets 0, 264, 424).
    void SetChannelIndex(uint32_t index);

    // ---- accessors on the current record ----
    uint16_t GetDeviceKind() const { return zk::hard::EffectiveDeviceKind(Rec()); }
    uint32_t GetSlotCount() const { return zk::hard::SlotCountOfKind(GetDeviceKind()); }
    int32_t GetGainOffset() const { return zk::hard::GainOffset(Rec()); }
    // Largest amplitude of its hits in ADC units: the largest threshold for extended records, else
    // half the ADC range.
    uint32_t GetAdcLimit() const
    {
        return HasModuleFlags(Rec().nModuleFlags, MODFLAGS_EXTENDED) ? m_Caps.nMaxThresh : m_Caps.nAdcRange / 2;
    }
    // Added to the low time word of its records: nothing for extended records.
    int32_t GetRecordTimeOffset() const
    {
        return HasModuleFlags(Rec().nModuleFlags, MODFLAGS_EXTENDED) ? 0
                                                                     : int32_t(m_Caps.nNetTimeOffset) + m_nTimeOffset;
    }
    double GetKmkVForGain(double gainDb) const { return zk::hard::KmkVForGain(Rec().fAdcStep, gainDb); }
    uint32_t GetChannelAddress() const { return zk::hard::ChannelAddress(Rec()); }
    // Number (0-2) of this channel's oscillographs that are on and assigned to the window.
    uint32_t GetOscWindowUse(uint32_t window) const;
    // Per oscillograph: the channel colour when it draws in the channel colour, else its own.
    void GetOscColors(uint32_t* colour1, uint32_t* colour2) const;
    // Appends the 160-byte sub-record of every oscillograph that is on and assigned to the window;
    // returns the end of what was written.
    uint8_t* CopyOscRecords(uint32_t window, uint8_t* destination) const;
    // Same input line and device, a lower channel number on the device, and this firmware.
    bool IsUpstreamOf(uint32_t input, uint32_t address, uint32_t firmware) const;
    // The channel's bit of its module's preamplifier mask (see the implementation).
    uint32_t GetPreampBit(uint32_t displayNum);
    // The calibrator-thread running flag when device is 0 or input and device match the record.
    int32_t GetCalibThreadState(uint32_t input, uint32_t device) const;

    // ---- record changes ----
    bool SetGain(int32_t gainDb);
    void UpdateKmkV();
    void ClearPreampGain();
    bool SetPreampMode(int32_t mode);
    bool SetThreshold(uint32_t adc);
    void SetOscThresholdADC(uint32_t osc, uint32_t adc, uint32_t referenceNv);
    void SetOscRecord(uint32_t osc, const void* source);
    void ApplyFilterSet();
    void UpdateTimeOffset();
    // When the device takes filter banks: looks the bank up again for the current record and, when
    // one is found, hands it to the driver (after the boards finished loading).
    void ReapplyFilterBank();

    // ---- state words (under the channel lock) ----
    void SetReplyState(int32_t state);
    void CountCommand(bool reset);
    void SetStateA(int32_t state);
    void SetStateB(int32_t state);
    // The module version text: set by the acquisition thread from the module's report, read by the
    // window thread's system information and the set-up worker, so it is copied under the lock.
    QString ModuleVersion() const;
    void SetModuleVersion(const QString& text);

    // ---- settings transfer: driver calls and module commands (ChannelCommands.cpp) ----
    // Sends the settings (all, or what changed); returns the expected-confirmations mask, 1 for a
    // failed channel (nothing sent).
    uint32_t ApplySettings(int all, int oscOnly, int startOsc);
    void ApplyOscSettings(int thresholdsOnly, int start);
    void SendGain();
    void StartOsc();
    void StartParametric();
    void StopParametric();
    void StartCalibrator();
    void StopCalibrator();
    int32_t ToggleCalibrator();
    void SendCalibSwitch(int on, uint32_t ampCode);
    void SendTimeParams();
    void SendCommand4();
    void SendCommand24();
    void SendFilterTable();
    bool NeedsSetup() const;
    bool CheckFilterBank();
    bool HasFilterSet(const SFilterBank& entry) const;
    void ValidateFilterSets(uint32_t n);
    uint32_t GetConfirmMask() const;
    bool IsFailed() const { return m_Caps.bFailed != 0; }
    // Module command to this channel (channel 0: its device) through the module command block.
    int32_t SendModuleCmd(uint16_t code, uint16_t n, const uint32_t* words, bool toDevice = false);

    // ---- command exchanges and replies (ZelkorHardTransfer.cpp) ----
    // Each starts the channel's command thread; 1 when it was started.
    int StartCommand(int32_t type, int32_t channelArg, int32_t value, int32_t value2);
    int StartFilterUpload(uint32_t entry);
    int StartCommand17();
    int StartQuery11();
    int StartQuery10(uint32_t moduleVersion);
    int StartModeSwitch(int on);
    void ToggleCalibThread();
    // A confirmation (command code or report item) of the module; true when the exchange is
    // complete (every expected bit of the three pairs confirmed).
    bool OnCommandReply(uint32_t code);
    bool OnCalibReply(uint32_t type);
    // The three pairs are complete; then cancels the timer and signals the reply event.
    bool CheckReplyComplete();
    bool ReportNoReply(uint16_t command, uint16_t count, const uint32_t* block);
    // The command thread of one exchange; round: the round of channel events its caller waits in
    // (CZelkorHard::ChannelEventRound), the only one whose event of this channel it may touch.
    // exchange: the number BeginExchange gave it.
    void CommandThreadProc(int32_t type, int32_t a, int32_t b, uint32_t round, uint32_t exchange);
    void CalibThreadProc();
    // The command timer: armed with a relative due time, cancelled, and whether it has passed.
    void ArmTimer(uint32_t ms);
    void CancelTimer();
    bool TimerDue() const;
    // A new exchange in force (its thread marked running); its number.
    uint32_t BeginExchange();
    // What the thread of an exchange does to the timer and the running mark once it is done: only
    // while that exchange is still in force. A caller that already has its answer may start the
    // next exchange before the old thread has ended, and that exchange arms the timer for itself.
    void CancelTimerOf(uint32_t exchange);
    void EndExchange(uint32_t exchange);

    // ---- members, in the object's order ----
    uint32_t m_nChannel = 0;      // global channel index, 0-based
    uint32_t m_nFirmware = 20020; // firmware version of the module
    uint32_t m_nBuild = 0;        // written 0 with the firmware
    int32_t m_bHasAddress = 0;    // created with a device address: loading keeps it
    QString m_strConfigVersion;   // configuration (full) version text (module reports)
    uint32_t m_nProfiles = 0;     // size of the record array
    uint32_t m_nCurProfile = 0;   // the record in force
    int16_t m_nTimeOffset = 0;    // time offset (UpdateTimeOffset)

    // Command time-out (stands for the manual-reset waitable timer; the command thread arms it) and
    // reply event, adjacent so that one wait takes both, timer first.
    platform::CEvent m_CmdTimer{true, false};
    platform::CEvent m_ReplyEvent{false, false};
    platform::CWorkerThread* m_pCmdThread = nullptr; // command thread
    // The bank being uploaded: a copy of the manager's table entry, which the thread that loads the
    // banks may replace meanwhile (set and read under the settings lock).
    std::shared_ptr<const SFilterBank> m_pFilterTable;
    // Calibrator thread running: set and cleared under m_Lock (with the stop request), read without
    // it by the window thread's channel colours and the start's device mode under the settings lock.
    std::atomic<int32_t> m_bCalibThread{0};
    int32_t m_bCalibStop = 0;                        // calibrator stop request
    platform::CEvent m_CalibStopEvent{false, true};
    platform::CEvent m_CalibReplyEvent{false, false};
    mutable platform::CUiSharedMutex<std::mutex> m_Lock{"CChannel::m_Lock"}; // state words, command counter, calibrator flags, module version text

    int32_t m_nPreampMode = 0; // 0 off
    int32_t m_nReplyState = 0;
    int32_t m_nCmdCount = 0;
    int32_t m_nStateA = 0;
    int32_t m_nStateB = 0;
    uint32_t m_nTimeQuant = 0;   // the kernel's time quantum at construction
    uint32_t m_nFilterBank = 0;  // filter-bank identifier, 0 none
    int32_t m_bBankReload = 0;   // the bank is to be loaded again
    uint32_t m_nUploadOk = 0;    // a filter-bank check of the module reports succeeded
    int32_t m_nReportedSlot = 0; // filter-set slot the module reports active
    int16_t m_nSlot = 0;         // filter-set slot in use
    int16_t m_nUploadMix = 0;    // filter-upload mixing word

    std::unique_ptr<TAGChanRecord[]> m_pRecords; // m_nProfiles records

    // Capability block, calibrator capability, network time offset, failed and limited flags.
    alignas(8) TAGChanCaps m_Caps{};

    int32_t m_bRecordsLoaded = 0; // set by LoadRecords
    int32_t m_bZeroChanged = 0;   // zero offset changed
    int32_t m_bPreampChanged = 0; // preamplifier correction changed

    // Command exchange with the module. The bookkeeping is shared: the controlling thread starts an
    // exchange (resets it), the command thread repeats and gives up, the acquisition thread counts
    // the confirmations; each word is atomic.
    std::atomic<uint32_t> m_nConfirmed{0}; // confirmed-commands mask
    std::atomic<uint32_t> m_nExpected{0};  // expected-commands mask
    std::atomic<int32_t> m_nRetry{0};      // retry counter
    // Commands sent, accepted, accepted not at the first attempt, repeats, NOP, failures.
    std::atomic<int32_t> m_nCmdTotal[6] = {};
    std::atomic<int32_t> m_nCmdCycle[6] = {};
    struct SThreadArg {
        CChannel* pChannel = nullptr;
        int32_t nType = 0;
        int32_t nArg1 = 0;
        int32_t nArg2 = 0;
    } m_ThreadArg;

    uint32_t m_nPhysNum = 0; // physical number of the channel's module (module reports)

    // ---- command exchange and module reports (settings transfer, replies, reports) ----
    // The second and third pairs of the exchange (filter items, parameter groups); the first pair
    // is m_nExpected / m_nConfirmed (commands and report items).
    std::atomic<uint32_t> m_nExpFilter{0};
    std::atomic<uint32_t> m_nConfFilter{0};
    std::atomic<uint32_t> m_nExpGroup{0};
    std::atomic<uint32_t> m_nConfGroup{0};
    CDeviceTimer m_Timer;                  // the command timer's time-out
    std::atomic<int32_t> m_bTimerArmed{0}; // the command timer is armed
    std::atomic<int32_t> m_bCmdRunning{0}; // the command thread runs
    std::atomic<uint32_t> m_nExchange{0};  // the exchange in force (a newer one ends an older thread)
    platform::CUiSharedMutex<std::mutex> m_ExchangeLock{"CChannel::m_ExchangeLock"};             // a new exchange against an old thread's last steps
    // The round of channel events the exchange in force was started in (CZelkorHard::
    // ChannelEventRound): the record handler that completes the exchange signals the channel's event
    // of that round only, never of a round its caller waits in for the next command.
    static constexpr uint32_t kNoEventRound = 0xFFFFFFFFu; // no exchange yet; never a round in force
    std::atomic<uint32_t> m_nEventRound{kNoEventRound};
    std::atomic<int32_t> m_bCalibRunning{0}; // the calibrator thread has not ended yet
    // True while a command or calibrator thread of the channel may still use it.
    bool HasRunningThread() const { return m_bCmdRunning.load() || m_bCalibRunning.load(); }
    int32_t m_bModeOn = 0;                 // mode switch of types 18/19 is on (under the lock)
    int32_t m_bRequest = 0;                // request flag (timer records; cleared by the report header)
    uint16_t m_nFirstGroup = 0;            // parameter groups: first item and count (report item 8)
    uint16_t m_nGroupCount = 0;
    uint32_t m_nGroupValues[14] = {};      // values of the parameter groups 0-3
    QString m_strFullVersion;              // full version text (report item 11)
    uint32_t m_nSentHighPass = 0;          // filter values last sent with a filter set
    uint32_t m_nSentLowPass = 0;
    uint32_t m_nSentBase = 0;

private:
    QString m_strModuleVersion; // module version text (module reports), under m_Lock
    uint32_t OscWindows() const;
    void LookUpFilterBank(bool withRecord);
};
