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

#include "platform/Win.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CKernel;

// One loaded filter bank (the filter-bank table of the hardware manager). The words are what the
// channels and the bank lookup compare: 0 loaded (0 for type-51 banks of the special layouts),
// 1 bank number, 2 high-pass (low cut-off) kHz, 3 low-pass (high cut-off) kHz, 4 device kind,
// 5 ADC sampling kHz, 6 filter type, 7 second variant (firmware group).
struct SFilterBank {
    uint32_t nFirstWord = 0;
    uint32_t nBank = 0;
    uint32_t nLowCut = 0;
    uint32_t nHighCut = 0;
    uint32_t nKind = 0;
    uint32_t nAdcFreq = 0;
    uint32_t nType = 0;
    uint32_t nSecondVariant = 0;
    std::vector<uint8_t> File; // copy of the whole file (checked types only)
};

class CZelkorHard
{
public:
    // Zeroes the state, sets full set-up pending, the progress window and preparation wording,
    // the driver version 0x1006202 and the module test length 1000, and writes the general
    // record's defaults. No driver call, no block read.
    explicit CZelkorHard(CKernel* kernel);
    virtual ~CZelkorHard();
    CZelkorHard(const CZelkorHard&) = delete;
    CZelkorHard& operator=(const CZelkorHard&) = delete;

    // ==== Initialisation, device set-up, acquisition control, network devices, commands, ====
    // ==== device events, protocol file, filter banks: the manager's other operations      ====

    // ==== Configuration blocks ==================================================================
    // Kernel start-up: profiles, channels, network devices, export record, then blocks 21 and 22.
    int LoadGeneralCfg();
    // The general record's defaults (the input names are strings 20220-20223).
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
    // Stores block 1 from every channel's record array.
    void SaveHardWareCfg();
    // At program exit: stores every block, then closes the network inputs, the driver inputs and
    // the protocol.
    void QueryExit();
    // Hardware part of a data file's configuration (already in the store): channel count and, when
    // asked, device count, reference voltage and page size; 0 without block 1.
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
    void UpdateMinMaxThreshold(int64_t channel);
    void UpdateMinMaxThresholds();

    // ==== Channel and device queries ===========================================================
    CChannel* GetChannel(int64_t channel) const;
    uint32_t GetMaxChannel() const { return m_nMaxChannel; }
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

    // ==== Members, in declaration order ========================================================
    int32_t m_bReconnectHeld = 0; // reconnection held
    int32_t m_bNetCheck = 0;      // network check running
    int32_t m_bSdoRecording = 0;  // oscillogram flags: recording
    int32_t m_bSdoState2 = 0;     // oscillogram flags: state 2
    int32_t m_bBusy = 0;          // system flags
    int32_t m_bRunning = 0;
    int32_t m_bPaused = 0;
    int32_t m_bReloginOnly = 0;     // the device set-up that follows prepares no measurement
    int32_t m_bDevicesPrepared = 0; // a device set-up has finished
    int32_t m_bFirstEnable = 0;     // first-enable pending
    int32_t m_nStartArg1 = 0;       // start argument 1
    int32_t m_bProgressWanted = 1;  // progress window wanted
    int32_t m_bNoNetEnable = 0;     // network enabling suppressed
    int32_t m_bPrepWording = 1;     // the progress window speaks of preparation
    int32_t m_bFullSetup = 1;       // full set-up pending; settings may not be changed meanwhile
    int32_t m_nStartArg2 = 0;       // start argument 2
    int32_t m_bOffline = 0;         // off-line work
    uint32_t m_nStartTime = 0;      // seconds since 1970, set at each start
    std::vector<uint8_t> m_WorkBuf; // work buffer
    std::vector<uint8_t> m_OscBuf;  // oscillogram buffer (the kernel's oscillogram size)
    uint32_t m_nParamP = 0;         // averaging interval of the start command, us
    HWND m_hTargetWnd[3] = {};      // window/message pairs handed to the driver
    UINT m_nTargetMsg[3] = {};

    // Channels: owned, indexed by the global channel number; a slot may hold no object.
    std::vector<std::unique_ptr<CChannel>> m_Channels;
    std::vector<std::unique_ptr<CChannel>> m_SavedChannels; // kept while a stored configuration is shown
    uint32_t m_nMaxChannel = 0;                             // channel count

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

    // (the channel-command parameter block)

    // ---- device set-up and acquisition control (set up with the device list) ----
    uint32_t m_nDevices = 0;             // device count
    std::vector<uint32_t> m_arDevStates; // device states 0-8
    // (per-device wait events, command records and mode records)
    int32_t m_bConnected = 0;    // connection flag of the network devices
    std::recursive_mutex m_Lock; // device tables, confirmation records, network list
    // (synchronisation records, channel event arrays)

    // ---- network devices (block 37) ----
    std::vector<TAGNetDevice> m_NetDevices;
    // (the pending network device list)

    // ---- profiles (block 251) ----
    // (the system set-up sheet's buffer)
    CProfileRecord m_Profiles;
    CProfileRecord m_SavedProfiles;
    uint32_t m_nProfiles = 1;   // profile count
    uint32_t m_nCurProfile = 0; // the profile in force for every channel
    // (the progress window, the channel set-up sheet)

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

    std::vector<SFilterBank> m_FilterBanks;  // loaded filter banks
    std::vector<uint32_t> m_arContrVersions; // controller version per device
    int32_t m_bEnhancedNet = 0;              // the enhanced transport initialised an input

    QStringList m_ErrorList;
    QStringList m_WarningList;

    uint32_t m_nDriverVersion = 0x1006202;
    uint32_t m_nFileContrVersion = 0; // from a data file's header (set by the program)
    uint32_t m_nFileCpiidVersion = 0; // from a data file's header (set by the program)
    uint32_t m_nDeviceType = 0;       // low half device type code; bit 16 board revision
    // (the protocol file)
    float m_fChannelStep = 0.0f;
    platform::CEvent m_ModuleReplyEvent{false, false};
    platform::CEvent m_ModuleInfoEvent{false, false};
    uint32_t m_nModuleTestLen = 1000;

private:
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
    // Profile count and current index of the configuration in the store (1 and 0 when absent).
    void StoredProfiles(uint32_t* count, uint32_t* current) const;
    // Reads block 21 into the live record (false when absent or of another length).
    bool ReadGeneralBlock();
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
    void WriteStateReport(uint32_t stringId);
    void CloseNetInputs();
    void CloseProtocolFile();

    // Block 253 as last read, kept for storing it again while no data manager holds the
    // controller array.
    std::vector<uint8_t> m_ControllerCopy;
};
