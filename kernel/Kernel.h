// CKernel: the one class the kernel library exports and the only way into the kernel. The
// program holds exactly one, by value, in its application object. The kernel owns its managers
// (console, configuration store, hardware manager, data manager, radio-status panel), starts them
// in InitKernel, stops them in its destructor, and offers everything else through thin members
// that hand the work to those managers. Its public data members are plain words that the program
// and the kernel both read and write directly.
#pragma once

#include "FileException.h"
#include "KernelRecords.h"
#include "KernelTypes.h"
#include "common/MsgMan.h"
#include "common/PlanePredicates.h"
#include "platform/Win.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class QFile;
class QWidget;
class CLogger;
class CConfigMan;
class CZelkorHard;
class CDataMan;
class CRadioStatusDlg;
struct TAG_EV_DATA_OUT;
struct TAG_EV_AVG_OUT;
struct TAGPreFilterData;
struct TAGCalibrDefMod;
struct TAGClbModInfo;

class CKernel
{
public:
    // ---- Public data members (order and widths are shared with the program) -------------------
    CMsgTarget* m_pNotifyWnd = nullptr;           // receiver of the notifications; null until SetNotifyWnd
    std::atomic<UINT> m_nNotifyMsg{0};            // message number of the notifications, read by any thread
    CLogger* m_pLogger = nullptr;                 // console
    CZelkorHard* m_pHard = nullptr;               // hardware manager
    CRadioStatusDlg* m_pRadioStatusDlg = nullptr; // radio-status panel, made on first show
    UINT m_nZknxmHardVersion = 0;                 // network-module hardware version word
    CDataMan* m_pDataMan = nullptr;               // data manager
    CConfigMan* m_pConfigMan = nullptr;           // configuration block store
    LONG m_ScaleSettings[13] = {};                // shared axis settings; [4] axis colour, [5] plot colour
    DWORD m_crBackAll = 0;                        // background colour of every data window
    DWORD m_nProgramWords[3] = {};                // kept for the program
    std::atomic<int32_t> m_bStartAllowed{0};      // data side prepared, a start is allowed (set by the set-up worker)
    std::atomic<int32_t> m_bReady{0};             // devices logged in and ready (set by the set-up worker)
    std::atomic<int32_t> m_bFileLoaded{0};        // a stored data file is loaded for viewing
    std::atomic<int32_t> m_bFileConfig{0};        // the settings of a loaded oscillogram file are in force
    int32_t m_bReadingFile = 0;                   // the program reads a data file
    int32_t m_nSdoVersion = 0;                    // version of the oscillogram file read last
    // Stored-hit statistics. Doubles: maxima then minima of the peak amplitude (uV), energy (J),
    // linear RMS amplitude, peak / RMS and duration / counts. Words (rows 11-36): max code 5,
    // unused, max codes 15-18, max upper 12 bits of word 30, max hit interval (us), min code 5,
    // unused, min codes 15-18, unused, min hit interval, max amplitude dB, max energy dB, min
    // amplitude dB, min energy dB, max of the signed fields at 36 and 40, a third maximum (the
    // program's), min of the signed fields at 36 and 40, a third minimum (the program's).
    double m_dHitStat[10] = {};
    UINT m_nHitStat[26] = {};
    UINT m_nCoordMode = 0;                // coordinate mode of the correlation windows
    // Words the measurement workers and the acquisition thread change while the window thread reads them.
    std::atomic<UINT> m_bRecordSdo{0};    // record oscillograms into the oscillogram file
    std::atomic<int32_t> m_bSdoWriteFailed{0}; // a file write failed (no more oscillograms are written)
    UINT m_bMaxCountWnd = 0;              // a maximum-amplitude-count window is open
    UINT m_bMaxAmpWnd = 0;                // a maximum-amplitude window is open
    UINT m_bOnLineReplay = 0;             // replay option of the data-file header dialog
    UINT m_bFastRead = 0;                 // read a data file at once, without replay
    UINT m_bSyncScroll = 0;               // synchronous scrolling of the plot windows
    int32_t m_bLiveConversion = 0;        // conversion mode of the unit conversions
    char m_szHelpFile[264] = {};          // the program's help-file path (UTF-8, cut to fit)
    UINT* m_pHitCounts = nullptr;         // per channel: hits seen during a re-read
    double* m_pThresholdDb = nullptr;     // per channel: threshold in dB
    double* m_pUnitLevelDb = nullptr;     // per channel: dB value of one ADC count
    int32_t* m_pGainCorr = nullptr;       // per channel: 61 gains by gain step
    TAG_AETIME* m_pLastHitTime = nullptr; // per channel: time of the last hit of a re-read
    int32_t m_nReplaySpeed = 0;           // replay speed index 0-9
    UINT m_nOscWindows = 0;               // number of oscillogram and spectrum windows
    TAG_AETIME m_tVelNear = {};           // arrival time at the near sensor (velocity measurement)
    TAG_AETIME m_tVelFar = {};            // arrival time at the far sensor
    // The two arrival times are written by the thread that handles the records (or prepares the
    // start) and read by the velocity measurement on the window thread: under a lock of their own,
    // held for the copy only. Not the block lock: a block completion holding it may wait for the
    // window thread.
    void SetVelTime(int sensor, const TAG_AETIME& t)
    {
        std::lock_guard lock(m_VelTimeLock);
        (sensor == 0 ? m_tVelNear : m_tVelFar) = t;
    }
    // The operator moves an arrival marker in an oscillogram window.
    void ShiftVelTime(int sensor, int32_t microseconds)
    {
        std::lock_guard lock(m_VelTimeLock);
        (sensor == 0 ? m_tVelNear : m_tVelFar).nMicroSec += microseconds;
    }
    void ClearVelTimes()
    {
        std::lock_guard lock(m_VelTimeLock);
        m_tVelNear = TAG_AETIME{};
        m_tVelFar = TAG_AETIME{};
    }
    void VelTimes(TAG_AETIME* nearTime, TAG_AETIME* farTime) const
    {
        std::lock_guard lock(m_VelTimeLock);
        *nearTime = m_tVelNear;
        *farTime = m_tVelFar;
    }
    mutable std::mutex m_VelTimeLock;
    WORD m_nVelChannel[2] = {};           // channels of the near and far sensor
    char m_szFiltersFolder[260] = {};     // folder of the filter-bank files (fixed 8-bit text field)
    // Option bits shared by the program and the kernel: the program changes them on its own threads
    // (the frame, its new-measurement worker, the calibration's workers) while the acquisition
    // thread reads and marks them; a change of some of the bits goes through ChangeFlags.
    std::atomic<UINT> m_nFlags{0};
    char16_t m_szBanner[260] = {};        // the kernel's banner line
    CMsgMan m_MsgMan;                     // the kernel's message boxes
    // The location information of the data file shown: its location type and, for a location-filtered
    // file, its six scheme values (for the location displays).
    int32_t m_nFileLocType = 0;
    int32_t m_FileLocScheme[6] = {};

    // ---- Life cycle and wiring ----------------------------------------------------------------
    CKernel();
    ~CKernel();
    CKernel(const CKernel&) = delete;
    CKernel& operator=(const CKernel&) = delete;

    // 1 when the kernel is ready (with devices, or off-line), 0 when it cannot work.
    int InitKernel(int offline, QString configFile, QString filtersFolder);
    void SetNotifyWnd(CMsgTarget* wnd, UINT msg);
    CMsgTarget* GetNotifyWnd();
    // The notify window as a widget (parent of the kernel's windows), null when it is none.
    QWidget* GetNotifyWidget();
    // Stores the hardware blocks, closes the devices, lets the store ask whether to save; 1.
    int QueryExit();

    // ---- Members that do their own work -------------------------------------------------------
    int NewMeas(int a, int b);
    void Relogin();
    void H_QueryStart();
    void CheckUserMessage();
    void ChangeTray(int state, int show);
    void L_DirectMsg(QString prefix, QString text, int kind);
    void WriteReportStr(QString text);
    int MemFailed(QString place, UINT bytes);
    void ShowFileError(QString path, const CFileException* e);
    int H_YesNoMsg(UINT id);
    int IsFileExist(QString path);
    void TimeToString(QString* out, TAG_AETIME t);
    void Normalize(TAG_AETIME* t);
    DWORD BitsWithMask(DWORD value, DWORD mask, DWORD bits);
    // Replaces the masked bits of m_nFlags in one step: the program's threads and the acquisition
    // change other bits of the word meanwhile. Returns the new word.
    UINT ChangeFlags(DWORD mask, DWORD bits);
    QString AddRadioNum(UINT channel, WORD* numbers);
    double ConvertEnergy(TAG_EV_AVG_OUT* rec);
    double ConvertEnergy(TAG_EV_DATA_OUT* hit);
    void UpdateMinMaxStorages(void* hit, UINT flags);
    void H_UpdateMaxChan();
    // H_UpdateMaxChan's tables without its notice to the frame: the kernel's and the data
    // manager's per-channel tables follow the hardware manager's channel count, which the frame
    // learns later (a set-up ends with H_UpdateMaxChan).
    void UpdateChannelTables();
    int H_OnShowRadioStatus();
    int H_GetShowRadioStatus();
    void UpdateRadioStatus(WORD* record);
    void SetHelpFile(const QString& path);
    void H_BoardInform();
    UINT zknxm_get_hard_version();
    void zknxm_set_hard_version(UINT version);
    CZelkorHard* GetHardPtr();
    CDataMan* GetDataManPtr();
    // Channels the per-channel arrays (hit counts, thresholds, gain table, last hit times) hold.
    UINT GetTableChannels() const { return m_nTableChannels; }
    // A channel's threshold and one ADC count in dB, read under the lock the tables are made
    // anew under; false for a channel the tables do not have.
    bool ChannelLevelsDb(UINT channel, double* thresholdDb, double* unitLevelDb);

    // ---- Notifications to the main window -----------------------------------------------------
    void N_StopSystem(int reason);
    void N_StartSystem(int enable, int arg);
    void N_RepeatSystem(int reason);
    void N_ReadyNew(UINT block);
    void N_ReadyLoc();
    void N_UpdateSDONum(UINT n);
    void N_StopLoc(UINT arg);
    void N_SendTime(LONG t);
    void N_UpdateViewBar();
    void N_UpdateNamePar(UINT input);
    void N_ReadyNewOSC();
    void N_SendMarker(LONG t);
    void N_SendAlarmMarker(UINT value, std::vector<UINT>* list);
    void N_SendLDPicture(UINT value, std::vector<UINT>* list);
    void N_SelectFont(UINT index);
    void N_NewTimer(UINT value, int module);
    void N_SaveCfg(int arg);
    void N_ExitApp();

    // ---- Data manager -------------------------------------------------------------------------
    void D_DontWriteData(int on);
    void D_DontWriteNoise(int on);
    void D_DontWritePar(int on);
    void D_DontWriteSDO(int on);
    int D_FreeMem(void* p);
    double* D_GetASLEvents(UINT interval);
    double* D_GetAvgAmp(UINT interval);
    double* D_GetAvgDuration(UINT interval);
    double* D_GetAvgEnergy(UINT interval);
    double* D_GetAvgEvents(UINT interval);
    double* D_GetAvgGain(UINT interval);
    void D_GetAvgParam(UINT* count, UINT* mantissa, UINT* measTime, UINT* decimals);
    double* D_GetAvgParamet(UINT interval, UINT input);
    UINT* D_GetAvgRadioPar(UINT interval, int param);
    double* D_GetAvgRiseTime(UINT interval);
    double* D_GetAvgThresh(UINT interval);
    double* D_GetAvgTig(UINT interval);
    double* D_GetLostEvents(UINT interval);
    double* D_GetMaxAmp(UINT interval);
    ZPOINT* D_GetMaxCount(UINT interval);
    ZPOINT* D_GetMaxMaxAmp(UINT interval);
    double* D_GetNoiseEvents(UINT interval);
    int D_GetNoiseStatistics(UINT channel, WORD n, float* a, float* b, float* c, float* d);
    DWORD D_GetOSCData(void** samples);
    int D_GetOSCPowerMethod();
    void* D_GetOSCTemp();
    double* D_GetRMSEvents(UINT interval);
    int* D_GetServData(UINT interval);
    int D_IsUnsavedData();
    int D_IsUnsavedSDO();
    int D_LoadData(QFile* file, int a, int b, QStringList* texts, UINT limit);
    int D_LoadLocalData(QFile* file, UINT a);
    int D_LoadOSC(QFile* file, uint64_t position, UINT a, int b, int c);
    UINT D_RegisterHandler(UINT list, HWND wnd, UINT msg);
    void D_UnRegisterHandler(UINT handle);
    void D_SetBackColorToAll();
    void D_SetColorToAll();
    void D_UpdateColorChannel();
    void D_UpdateShowChannel();
    void D_UpdateShowThresh(UINT a);
    void D_SetDataFilePtr(QFile* file);
    void D_SetSDOFilePtr(QFile* file);
    void D_SetIsType(int a, int b, int c, int d, int e);
    void D_SetMeasTime(UINT hours, UINT minutes);
    void D_SetMeasType(UINT* type);
    void D_SetNumSDO(UINT n);
    void D_SetPreFilter(TAGPreFilterData* filter);
    void D_SetRealLimitTime(LONG first, LONG last, UINT intervalUs);
    void D_SetRepeat(int on);
    void D_SetUpperLimitTime(UINT hours, UINT minutes, UINT intervalUs);
    void D_StartPreFilter();
    void D_StartTime(LONG seconds);
    void D_StopSDO();
    int D_UpdatePostWndMassiv(QFile* file, UINT a);
    // The gains every walk of the loaded file starts from: kept once its configuration is read,
    // given back to the channels before each walk.
    void D_KeepFileGains();
    void D_RestoreFileGains();
    void D_UsePrefilter(int on);
    int D_WriteEvData(QFile* file);
    void D_WriteSdoWave();

    // ---- Acquisition control ------------------------------------------------------------------
    void H_StartSystem();
    void H_PauseSystem();
    void H_ContinueSystem();
    void H_StopSystem();
    void H_StartSdo();
    void H_StopSdo();
    void H_RestartOSC();
    void H_PutTuningMode(int on);
    void H_SetUpAllGain();
    void H_UpdateSystemThres();
    void H_SendRandomParams();
    void H_SetDataSize(DWORD bytes);
    void H_SetOscSize(DWORD n);
    DWORD H_GetOscSize();
    void H_SetTimeQuant(DWORD q);
    DWORD H_GetTimeQuant();
    LONG H_GetStartTime();
    DWORD H_GetSumEvents();
    void H_InsertMarkerText(QString* text, DWORD value);
    LONG H_InsertTimeMarker(DWORD value);
    int H_ReadDataOnPosition(QFile* file, void* rec);
    void H_SetSound(int on);
    int H_AlarmProcessing(TAG_EV_DATA_OUT* hit, int a);
    int H_CommandProcessing(UINT code);
    int H_UpdateAlarmStorage(UINT n, void* alarms);

    // ---- Set-up dialogs and profiles ----------------------------------------------------------
    void H_SetupChannels();
    void H_ConfigureOSC();
    void H_ConfigureTimers();
    void H_ConfigureCalibr();
    void H_Parameterssettings();
    UINT H_GeneralSettings();
    UINT H_ServSettings();
    void H_CreateConfig();
    void H_ConfigureProfiles();
    QString H_CopyProfile(QString name, int a, int b);
    void H_SetCurProfile(int profile);
    int H_GetProfileNames(QStringList* names);
    int H_GetProfileNums();
    void H_RestoreChannels();
    int H_IsAutoSaveCfg();

    // ---- Channel queries ----------------------------------------------------------------------
    UINT H_GetMaxChannel();
    UINT H_GetMaxBoard();
    // Out: the channel's number (on its device, or through), its radio number, its device's display
    // number and kind, its module line (0 none); the rows of its device in the channel panel.
    UINT H_GetChanBoard(UINT channel, WORD* number, WORD* radio, UINT* board, UINT* kind, WORD* module);
    QString H_GetChanString(UINT channel, UINT a, int b, int c);
    void H_GetHardwareChanString(QString* out, UINT channel);
    UINT H_GetChanFromString(QString* text, std::vector<UINT>* a, std::vector<UINT>* b, std::vector<UINT>* c,
                             char* table);
    QString H_GetFilterChanString(UINT last, std::vector<UINT>* counts, std::vector<UINT>* a,
                                  std::vector<UINT>* b, char* table);
    char H_GetSep();
    int H_GetSingleNumber();
    DWORD H_GetChannelColor(UINT channel);
    float H_GetChannelDadc(int channel);
    UINT H_GetChannelGain(UINT channel);
    UINT H_GetChannelThresh(int64_t channel);
    float H_GetChanneldBThresh(int channel);
    UINT H_GetChannelOSCThresh(int64_t channel);
    int H_IsChannelEnabled(UINT channel);
    int H_IsChannelFailed(UINT channel);
    int H_IsChannelCalibrated(UINT channel);
    int H_IsShowedChannel(int channel);
    int H_IsBoardEqual(UINT a, UINT b);
    int H_GetLineThickness();
    UINT H_GetPageSize();
    DWORD H_GetTotalColor();
    UINT H_GetDin();
    int H_GetFastAbility();
    int H_IsRMSOff();
    int H_IsSyncStatic();
    int H_IsOnLineSpect();
    QString H_GetBDname();
    void* H_GetDeviceStrArray();
    void* H_GetModuleStrArray();
    void* H_GetExportInfo();

    // ---- Channel and device commands ----------------------------------------------------------
    void H_ActivateChannel(uint64_t channel);
    void H_ShowChannel(uint64_t channel);
    void H_SetChannelColor(UINT channel, DWORD colour);
    void H_SetChannelGain(UINT channel, UINT gain);
    void H_SetChannelThresh(float dB, UINT channel, int a);
    void H_UpdateOSCThres(UINT a, UINT b, UINT c);
    void H_TurnAllOSC(int on);
    void H_ActivateOSCChannel(uint64_t channel, int on);
    int H_IsOSCChannelEnabled(UINT channel, int a);
    int H_IsOSCRecEnable(int withRecord);
    int H_IsNoOSCPause();
    int H_IsOSCAutoScale();
    UINT H_GetNumOSC(UINT kind);
    void H_GetOSCColor(UINT board, DWORD* colours);
    void H_GetOSCInfo(UINT a, void* out);
    UINT H_GetSdoMaxADCBit();
    UINT H_GetSdoMaxBuf();
    float H_Get_K_mkV_sdo(UINT channel);
    void H_SwitchCalibr(int on);
    void H_SwitchLight(int on);
    void H_StopCalibr(UINT channel);
    int H_SetCalibParams(UINT channel, UINT a);
    int IsEnableLogin(int kind);
    int IsRadioModuleSystem();

    // ---- Calibrator values --------------------------------------------------------------------
    float H_GetCalibF1(UINT channel);
    float H_GetCalibF2(UINT channel);
    float H_GetCalibAmin(UINT channel);
    float H_GetCalibSmin(UINT channel);
    float H_GetCalibSmax(UINT channel);
    int H_GetCalibStruct(UINT channel, TAGCalibrDefMod* def, TAGClbModInfo* info);
    int H_IsCalibASTModeOn(UINT channel);

    // ---- Automatic threshold and filter banks -------------------------------------------------
    void H_GetAThParams(int* a, int* b, int* c, int* d, int* e);
    void H_SetAThParams(int a, int b, int c, int d, int e);
    void H_SetAutoThreshold(int on);
    int H_IsAutoThreshold();
    int H_IsExternalFilterLoaded();

    // ---- Parametric inputs --------------------------------------------------------------------
    // The channel first, then the parametric input 0-3 (as the program calls them).
    double H_GetParChanK1(UINT channel, UINT input);
    double H_GetParChanK2(UINT channel, UINT input);
    int H_GetParEnabled(UINT channel, UINT input);
    void H_GetParName(QString* out, UINT input);
    ZPOINT H_GetParScale(UINT channel, UINT input);
    int IsEnableParamChan(UINT channel, UINT input);
    int IsEnableParametChan(UINT channel);

    // ---- Controller (service) channels --------------------------------------------------------
    short GetMaxServ();
    int InitServ(int n, int realloc);
    double H_GetSValue(UINT a, UINT b);
    double H_GetSkValue(UINT a, UINT b);
    int Calc_Serv(int raw, UINT index);
    DWORD H_GetServColor(UINT i);
    UINT H_GetServName(UINT i);
    int H_IsShowedServ(UINT i);
    int H_IsShowedServText(UINT i);

    // ---- Unit conversions ---------------------------------------------------------------------
    double Calc_Amp_dB(double adc);
    double Calc_Amp_dB(double adc, UINT channel, LONG gain, int a);
    double Calc_Amp_mkV(double adc, UINT channel, LONG gain, int a);
    double Calc_Ener_J(double energy, UINT channel, LONG gain, int a);
    double Calc_Ener_dB(double energy, UINT channel, LONG gain, int a);
    double Calc_Exact_Amp_dB(void* hit);
    double Calc_Exact_Amp_mkV(void* hit);
    double Calc_Exact_AmpRms_dB(void* hit, double* linear);
    double Calc_Exact_Ener_J(void* hit);
    double Calc_Exact_Ener_dB(void* hit);
    double Calc_Exact_Ener_MARSE(void* hit);
    double Calc_Param(double raw, UINT channel, UINT input);
    DWORD H_Calc_Amp_ADC(float dB, UINT channel);
    double H_Calc_sdo_dB(UINT sample, UINT channel);

    // ---- Record-field decoders ----------------------------------------------------------------
    double ExtractData(void* hit, WORD code);
    DWORD ExtractAvData(void* rec, BYTE code);
    DWORD ExtractUAvData(void* rec, BYTE code);
    DWORD ExtractChData(WORD* rec, BYTE code);
    double ExtractTimeQuant(WORD flags, int a);
    int ExtractTimeDigit(WORD flags);

    // ---- Configuration ------------------------------------------------------------------------
    // Until no device work (a worker of the hardware manager: a power-on, a login, a set-up, a filter
    // upload, a round of channel commands) uses the channels a configuration replaces. On the window
    // thread the program's windows go on meanwhile (progress windows run to their end) and the
    // operator's input to the windows open before waits.
    void H_WaitForChannelWork();
    // Both wait first, and no device set-up starts until they have replaced the channels
    // (CZelkorHard::CChannelReplacement).
    int DoOpenConfig(const QString& path);
    int DoOpenConfigData(QFile* file, int a, int b);
    int DoOpenConfigDataFilter(double* a, UINT* b, double* c, DWORD* d, std::vector<UINT>* e,
                               std::vector<UINT>* f, std::vector<UINT>* g, double* h, double* i, WORD* j,
                               WORD* k, char* l, int m);
    int DoOpenConfigDeviceInfo(QFile* file, std::vector<UINT>* a, std::vector<UINT>* b, std::vector<UINT>* c,
                               WORD* version, char* name);
    int DoOpenGetMaxChannel(QFile* file, UINT* a, double* b, UINT* c, int d, UINT* e);
    int DoSaveConfig(QString name);
    int DoSaveConfigData(QFile* file, int all);
    // The program has completed the configuration it started with (or opened): the hardware
    // blocks are stored as the exit stores them (those of the devices only when no device thread
    // runs), and the store as it now stands counts as unchanged, so that the exit asks to save
    // only what changed afterwards. 0 when device threads ran: their blocks are left out and the
    // caller takes the state again once they have ended.
    int AcceptConfigAsSaved();
    int ReadCfgFileData(QFile* file);
    int GetConfigBlock(UINT id, void* buf, UINT size);
    void* GetBlockPtr_T(UINT id, UINT* len);
    // A copy of the block, for threads other than the window's (empty when absent).
    std::vector<uint8_t> CopyConfigBlock(UINT id);
    // The blocks of the configuration image read last from a data or oscillogram file (the live
    // store's while none was read): what the readers of a file's settings take them from.
    int GetFileConfigBlock(UINT id, void* buf, UINT size);
    void* GetFileBlockPtr_T(UINT id, UINT* len);
    void UpdateConfigBlock(UINT id, const void* data, UINT len);
    int RemoveBlock(UINT id);
    int QueryBlock(UINT id);
    LONG LengthCfgBlock();
    UINT zknxm_get_cfg_ver_maj();

    // ---- State --------------------------------------------------------------------------------
    UINT GetSystemState();
    void SetSystemState(UINT state);
    UINT GetSdoState();
    void SetSdoState(UINT state);
    WORD GetSystemType();
    UINT GetContrVersion();
    UINT GetContrCPIIDVersion();
    int IsOffline();

private:
    void FreeStorages();
    void OutKernelInfo();
    // Sends or posts one notification; nothing while no notify window is set.
    void SendNotify(WPARAM code, LPARAM arg);
    void PostNotify(WPARAM code, LPARAM arg);
    void SendListNotify(WPARAM code, UINT value, const std::vector<UINT>* list);
    // A console line (nothing while there is no console).
    void ConsoleLine(const QString& text, int mark = 0);

    // The kernel's wiring to its hardware and data managers, one step each (only called while
    // the manager exists, except the creating and ending steps).
    void CreateHardManager();
    BOOL CreateDataManager(); // FALSE when the data manager could not be constructed
    void HardLoadGeneralCfg();
    void HardSetOffline();
    BOOL HardInitHardware();
    void HardQueryExit();
    void HardSaveConfig(int all);
    // The hardware manager's own settings blocks; its devices' blocks too when no device thread
    // runs (they are written by those threads meanwhile).
    bool HardSaveConfigWhenIdle();
    BOOL HardOpenConfig();
    int HardOpenConfigData(int a, int b);
    void DataOpenConfig();
    BOOL DataQueryStart();
    void DataUpdateMaxChan();
    // Stops and joins every thread the kernel's managers started.
    void StopManagerThreads();
    // Deletes the hardware manager, then the data manager (those that exist).
    void DeleteManagers();
    void DeleteRadioStatus();

    std::atomic<HWND> m_hNotifyWnd{nullptr}; // handle of m_pNotifyWnd, read by any thread
    UINT m_nTableChannels = 0;               // channels of the per-channel arrays
    // The configuration image of a data or oscillogram file being looked at, exported or recovered;
    // the live store takes it over only when a file's settings are applied (DoOpenConfigData).
    CConfigMan* m_pFileConfig = nullptr;
    CConfigMan* FileConfig();
};
