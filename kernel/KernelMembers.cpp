// Members that hand their work to a part of the kernel that is not in this build yet (the data
// manager, the hardware manager, the record decoders, the alarms). Until that part exists each
// fails as the part does when it cannot act: 0, FALSE, null or an empty text, and nothing changes.
#include "Kernel.h"

// ---- Hardware manager: measurement cycle and protocol -------------------------------------------

int CKernel::NewMeas(int /*a*/, int /*b*/)
{
    return 0;
}

void CKernel::Relogin() {}

void CKernel::WriteReportStr(QString /*text*/) {}

// ---- Statistics of stored hits -----------------------------------------------------------------

void CKernel::UpdateMinMaxStorages(void* /*hit*/, UINT /*flags*/) {}

// ---- Data manager -----------------------------------------------------------------------------

void CKernel::D_DontWriteData(int /*on*/) {}
void CKernel::D_DontWriteNoise(int /*on*/) {}
void CKernel::D_DontWritePar(int /*on*/) {}
void CKernel::D_DontWriteSDO(int /*on*/) {}

int CKernel::D_FreeMem(void* /*p*/)
{
    return 0;
}

double* CKernel::D_GetASLEvents(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgAmp(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgDuration(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgEnergy(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgEvents(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgGain(UINT /*interval*/)
{
    return nullptr;
}

void CKernel::D_GetAvgParam(UINT* /*count*/, UINT* /*mantissa*/, UINT* /*measTime*/, UINT* /*decimals*/) {}

double* CKernel::D_GetAvgParamet(UINT /*interval*/, UINT /*input*/)
{
    return nullptr;
}

UINT* CKernel::D_GetAvgRadioPar(UINT /*interval*/, int /*param*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgRiseTime(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgThresh(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetAvgTig(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetLostEvents(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetMaxAmp(UINT /*interval*/)
{
    return nullptr;
}

ZPOINT* CKernel::D_GetMaxCount(UINT /*interval*/)
{
    return nullptr;
}

ZPOINT* CKernel::D_GetMaxMaxAmp(UINT /*interval*/)
{
    return nullptr;
}

double* CKernel::D_GetNoiseEvents(UINT /*interval*/)
{
    return nullptr;
}

int CKernel::D_GetNoiseStatistics(UINT /*channel*/, WORD /*n*/, float* /*a*/, float* /*b*/, float* /*c*/,
                                  float* /*d*/)
{
    return 0;
}

DWORD CKernel::D_GetOSCData(void** /*samples*/)
{
    return 0;
}

int CKernel::D_GetOSCPowerMethod()
{
    return 0;
}

void* CKernel::D_GetOSCTemp()
{
    return nullptr;
}

double* CKernel::D_GetRMSEvents(UINT /*interval*/)
{
    return nullptr;
}

int* CKernel::D_GetServData(UINT /*interval*/)
{
    return nullptr;
}

int CKernel::D_IsUnsavedData()
{
    return 0;
}

int CKernel::D_IsUnsavedSDO()
{
    return 0;
}

int CKernel::D_LoadData(QFile* /*file*/, int /*a*/, int /*b*/, QStringList* /*texts*/, UINT /*limit*/)
{
    return 0;
}

int CKernel::D_LoadLocalData(QFile* /*file*/, UINT /*a*/)
{
    return 0;
}

int CKernel::D_LoadOSC(QFile* /*file*/, uint64_t /*position*/, UINT /*a*/, int /*b*/, int /*c*/)
{
    return 0;
}

UINT CKernel::D_RegisterHandler(UINT /*list*/, HWND /*wnd*/, UINT /*msg*/)
{
    return 0;
}

void CKernel::D_UnRegisterHandler(UINT /*handle*/) {}
void CKernel::D_SetBackColorToAll() {}
void CKernel::D_SetColorToAll() {}
void CKernel::D_UpdateColorChannel() {}
void CKernel::D_UpdateShowChannel() {}
void CKernel::D_UpdateShowThresh(UINT /*a*/) {}
void CKernel::D_SetDataFilePtr(QFile* /*file*/) {}
void CKernel::D_SetSDOFilePtr(QFile* /*file*/) {}
void CKernel::D_SetIsType(int /*a*/, int /*b*/, int /*c*/, int /*d*/, int /*e*/) {}
void CKernel::D_SetMeasTime(UINT /*hours*/, UINT /*minutes*/) {}
void CKernel::D_SetMeasType(UINT* /*type*/) {}
void CKernel::D_SetNumSDO(UINT /*n*/) {}
void CKernel::D_SetPreFilter(TAGPreFilterData* /*filter*/) {}
void CKernel::D_SetRealLimitTime(LONG /*first*/, LONG /*last*/, UINT /*intervalUs*/) {}
void CKernel::D_SetRepeat(int /*on*/) {}
void CKernel::D_SetUpperLimitTime(UINT /*hours*/, UINT /*minutes*/, UINT /*intervalUs*/) {}
void CKernel::D_StartPreFilter() {}
void CKernel::D_StartTime(LONG /*seconds*/) {}
void CKernel::D_StopSDO() {}

int CKernel::D_UpdatePostWndMassiv(QFile* /*file*/, UINT /*a*/)
{
    return 0;
}

void CKernel::D_UsePrefilter(int /*on*/) {}

int CKernel::D_WriteEvData(QFile* /*file*/)
{
    return 0;
}

void CKernel::D_WriteSdoWave() {}

// ---- Acquisition control ----------------------------------------------------------------------

void CKernel::H_StartSystem() {}
void CKernel::H_PauseSystem() {}
void CKernel::H_ContinueSystem() {}
void CKernel::H_StopSystem() {}
void CKernel::H_StartSdo() {}
void CKernel::H_StopSdo() {}
void CKernel::H_RestartOSC() {}
void CKernel::H_PutTuningMode(int /*on*/) {}
void CKernel::H_SetUpAllGain() {}
void CKernel::H_UpdateSystemThres() {}
void CKernel::H_SendRandomParams() {}
void CKernel::H_SetDataSize(DWORD /*bytes*/) {}
void CKernel::H_SetOscSize(DWORD /*n*/) {}

DWORD CKernel::H_GetOscSize()
{
    return 0;
}

void CKernel::H_SetTimeQuant(DWORD /*q*/) {}

DWORD CKernel::H_GetTimeQuant()
{
    return 0;
}

LONG CKernel::H_GetStartTime()
{
    return 0;
}

DWORD CKernel::H_GetSumEvents()
{
    return 0;
}

void CKernel::H_InsertMarkerText(QString* /*text*/, DWORD /*value*/) {}

LONG CKernel::H_InsertTimeMarker(DWORD /*value*/)
{
    return 0;
}

void CKernel::H_SetSound(int /*on*/) {}

int CKernel::H_AlarmProcessing(TAG_EV_DATA_OUT* /*hit*/, int /*a*/)
{
    return 0;
}

int CKernel::H_CommandProcessing(UINT /*code*/)
{
    return 0;
}

int CKernel::H_UpdateAlarmStorage(UINT /*n*/, void* /*alarms*/)
{
    return 0;
}

// ---- Set-up dialogs and profiles --------------------------------------------------------------

void CKernel::H_SetupChannels() {}
void CKernel::H_ConfigureOSC() {}
void CKernel::H_ConfigureTimers() {}
void CKernel::H_ConfigureCalibr() {}
void CKernel::H_Parameterssettings() {}

UINT CKernel::H_GeneralSettings()
{
    return 0;
}

UINT CKernel::H_ServSettings()
{
    return 0;
}

void CKernel::H_CreateConfig() {}
void CKernel::H_ConfigureProfiles() {}

QString CKernel::H_CopyProfile(QString /*name*/, int /*a*/, int /*b*/)
{
    return QString();
}

void CKernel::H_SetCurProfile(int /*profile*/) {}

int CKernel::H_GetProfileNames(QStringList* /*names*/)
{
    return 0;
}

int CKernel::H_GetProfileNums()
{
    return 0;
}

void CKernel::H_RestoreChannels() {}

int CKernel::H_IsAutoSaveCfg()
{
    return 0;
}

// ---- Channel queries --------------------------------------------------------------------------

UINT CKernel::H_GetMaxChannel()
{
    return 0;
}

UINT CKernel::H_GetMaxBoard()
{
    return 0;
}

UINT CKernel::H_GetChanBoard(UINT /*channel*/, WORD* /*board*/, WORD* /*input*/, UINT* /*line*/,
                             UINT* /*module*/, WORD* /*a*/)
{
    return 0;
}

QString CKernel::H_GetChanString(UINT /*channel*/, UINT /*a*/, int /*b*/, int /*c*/)
{
    return QString();
}

void CKernel::H_GetHardwareChanString(QString* /*out*/, UINT /*channel*/) {}

UINT CKernel::H_GetChanFromString(QString* /*text*/, std::vector<UINT>* /*a*/, std::vector<UINT>* /*b*/,
                                  std::vector<UINT>* /*c*/, char* /*table*/)
{
    return 0;
}

QString CKernel::H_GetFilterChanString(UINT /*last*/, std::vector<UINT>* /*counts*/, std::vector<UINT>* /*a*/,
                                       std::vector<UINT>* /*b*/, char* /*table*/)
{
    return QString();
}

char CKernel::H_GetSep()
{
    return 0;
}

int CKernel::H_GetSingleNumber()
{
    return 0;
}

DWORD CKernel::H_GetChannelColor(UINT /*channel*/)
{
    return 0;
}

float CKernel::H_GetChannelDadc(int /*channel*/)
{
    return 0.0f;
}

UINT CKernel::H_GetChannelGain(UINT /*channel*/)
{
    return 0;
}

UINT CKernel::H_GetChannelThresh(int64_t /*channel*/)
{
    return 0;
}

float CKernel::H_GetChanneldBThresh(int /*channel*/)
{
    return 0.0f;
}

UINT CKernel::H_GetChannelOSCThresh(int64_t /*channel*/)
{
    return 0;
}

int CKernel::H_IsChannelEnabled(UINT /*channel*/)
{
    return 0;
}

int CKernel::H_IsChannelFailed(UINT /*channel*/)
{
    return 0;
}

int CKernel::H_IsChannelCalibrated(UINT /*channel*/)
{
    return 0;
}

int CKernel::H_IsShowedChannel(int /*channel*/)
{
    return 0;
}

int CKernel::H_IsBoardEqual(UINT /*a*/, UINT /*b*/)
{
    return 0;
}

int CKernel::H_GetLineThickness()
{
    return 0;
}

UINT CKernel::H_GetPageSize()
{
    return 0;
}

DWORD CKernel::H_GetTotalColor()
{
    return 0;
}

UINT CKernel::H_GetDin()
{
    return 0;
}

int CKernel::H_GetFastAbility()
{
    return 0;
}

int CKernel::H_IsRMSOff()
{
    return 0;
}

int CKernel::H_IsSyncStatic()
{
    return 0;
}

int CKernel::H_IsOnLineSpect()
{
    return 0;
}

QString CKernel::H_GetBDname()
{
    return QString();
}

void* CKernel::H_GetDeviceStrArray()
{
    return nullptr;
}

void* CKernel::H_GetModuleStrArray()
{
    return nullptr;
}

void* CKernel::H_GetExportInfo()
{
    return nullptr;
}

// ---- Channel and device commands --------------------------------------------------------------

void CKernel::H_ActivateChannel(uint64_t /*channel*/) {}
void CKernel::H_ShowChannel(uint64_t /*channel*/) {}
void CKernel::H_SetChannelColor(UINT /*channel*/, DWORD /*colour*/) {}
void CKernel::H_SetChannelGain(UINT /*channel*/, UINT /*gain*/) {}
void CKernel::H_SetChannelThresh(float /*dB*/, UINT /*channel*/, int /*a*/) {}
void CKernel::H_UpdateOSCThres(UINT /*a*/, UINT /*b*/, UINT /*c*/) {}
void CKernel::H_TurnAllOSC(int /*on*/) {}
void CKernel::H_ActivateOSCChannel(uint64_t /*channel*/, int /*on*/) {}

int CKernel::H_IsOSCChannelEnabled(UINT /*channel*/, int /*a*/)
{
    return 0;
}

int CKernel::H_IsOSCRecEnable(int /*withRecord*/)
{
    return 0;
}

int CKernel::H_IsNoOSCPause()
{
    return 0;
}

int CKernel::H_IsOSCAutoScale()
{
    return 0;
}

UINT CKernel::H_GetNumOSC(UINT /*kind*/)
{
    return 0;
}

void CKernel::H_GetOSCColor(UINT /*board*/, DWORD* /*colours*/) {}
void CKernel::H_GetOSCInfo(UINT /*a*/, void* /*out*/) {}

UINT CKernel::H_GetSdoMaxADCBit()
{
    return 0;
}

UINT CKernel::H_GetSdoMaxBuf()
{
    return 0;
}

float CKernel::H_Get_K_mkV_sdo(UINT /*channel*/)
{
    return 0.0f;
}

void CKernel::H_SwitchCalibr(int /*on*/) {}
void CKernel::H_SwitchLight(int /*on*/) {}
void CKernel::H_StopCalibr(UINT /*channel*/) {}

int CKernel::H_SetCalibParams(UINT /*channel*/, UINT /*a*/)
{
    return 0;
}

int CKernel::IsEnableLogin(int /*kind*/)
{
    return 0;
}

int CKernel::IsRadioModuleSystem()
{
    return 0;
}

// ---- Calibrator values: the defaults of a channel that does not exist -------------------------

float CKernel::H_GetCalibF1(UINT /*channel*/)
{
    return 164.5f;
}

float CKernel::H_GetCalibF2(UINT /*channel*/)
{
    return 185.0f;
}

float CKernel::H_GetCalibAmin(UINT /*channel*/)
{
    return 100.0f;
}

float CKernel::H_GetCalibSmin(UINT /*channel*/)
{
    return 0.23f;
}

float CKernel::H_GetCalibSmax(UINT /*channel*/)
{
    return 1.2f;
}

int CKernel::H_GetCalibStruct(UINT /*channel*/, TAGCalibrDefMod* /*def*/, TAGClbModInfo* /*info*/)
{
    return 0;
}

int CKernel::H_IsCalibASTModeOn(UINT /*channel*/)
{
    return 0;
}

// ---- Automatic threshold and filter banks -----------------------------------------------------

void CKernel::H_GetAThParams(int* /*a*/, int* /*b*/, int* /*c*/, int* /*d*/, int* /*e*/) {}
void CKernel::H_SetAThParams(int /*a*/, int /*b*/, int /*c*/, int /*d*/, int /*e*/) {}
void CKernel::H_SetAutoThreshold(int /*on*/) {}

int CKernel::H_IsAutoThreshold()
{
    return 0;
}

int CKernel::H_IsExternalFilterLoaded()
{
    return 0;
}

// ---- Parametric inputs ------------------------------------------------------------------------

double CKernel::H_GetParChanK1(UINT /*input*/, UINT /*board*/)
{
    return 0.0;
}

double CKernel::H_GetParChanK2(UINT /*input*/, UINT /*board*/)
{
    return 0.0;
}

int CKernel::H_GetParEnabled(UINT /*input*/, UINT /*board*/)
{
    return 0;
}

void CKernel::H_GetParName(QString* /*out*/, UINT /*input*/) {}

ZPOINT CKernel::H_GetParScale(UINT /*input*/, UINT /*board*/)
{
    return ZPOINT{0, 0};
}

int CKernel::IsEnableParamChan(UINT /*input*/, UINT /*board*/)
{
    return 0;
}

int CKernel::IsEnableParametChan(UINT /*input*/)
{
    return 0;
}

// ---- Controller (service) channels: none exist yet, so every index is out of range ------------

short CKernel::GetMaxServ()
{
    return 0;
}

int CKernel::InitServ(int /*n*/, int /*realloc*/)
{
    return 0;
}

double CKernel::H_GetSValue(UINT /*a*/, UINT /*b*/)
{
    return 0.0;
}

double CKernel::H_GetSkValue(UINT /*a*/, UINT /*b*/)
{
    return 0.0;
}

int CKernel::Calc_Serv(int /*raw*/, UINT /*index*/)
{
    return 0;
}

DWORD CKernel::H_GetServColor(UINT /*i*/)
{
    return 0xFFFFFF;
}

UINT CKernel::H_GetServName(UINT /*i*/)
{
    return 1;
}

int CKernel::H_IsShowedServ(UINT /*i*/)
{
    return 0;
}

int CKernel::H_IsShowedServText(UINT /*i*/)
{
    return 0;
}

// ---- Unit conversions -------------------------------------------------------------------------

double CKernel::Calc_Amp_dB(double /*adc*/)
{
    return 0.0;
}

double CKernel::Calc_Amp_dB(double /*adc*/, UINT /*channel*/, LONG /*gain*/, int /*a*/)
{
    return 0.0;
}

double CKernel::Calc_Amp_mkV(double /*adc*/, UINT /*channel*/, LONG /*gain*/, int /*a*/)
{
    return 0.0;
}

double CKernel::Calc_Ener_J(double /*energy*/, UINT /*channel*/, LONG /*gain*/, int /*a*/)
{
    return 0.0;
}

double CKernel::Calc_Ener_dB(double /*energy*/, UINT /*channel*/, LONG /*gain*/, int /*a*/)
{
    return 0.0;
}

double CKernel::Calc_Exact_Amp_dB(void* /*hit*/)
{
    return 0.0;
}

double CKernel::Calc_Exact_Amp_mkV(void* /*hit*/)
{
    return 0.0;
}

double CKernel::Calc_Exact_AmpRms_dB(void* /*hit*/, double* /*linear*/)
{
    return 0.0;
}

double CKernel::Calc_Exact_Ener_J(void* /*hit*/)
{
    return 0.0;
}

double CKernel::Calc_Exact_Ener_dB(void* /*hit*/)
{
    return 0.0;
}

double CKernel::Calc_Exact_Ener_MARSE(void* /*hit*/)
{
    return 0.0;
}

double CKernel::Calc_Param(double /*raw*/, UINT /*input*/, UINT /*board*/)
{
    return 0.0;
}

DWORD CKernel::H_Calc_Amp_ADC(float /*dB*/, UINT /*channel*/)
{
    return 0;
}

double CKernel::H_Calc_sdo_dB(UINT /*sample*/, UINT /*channel*/)
{
    return 0.0;
}

// ---- Configuration read through the hardware manager ------------------------------------------

int CKernel::DoOpenConfigDataFilter(double* /*a*/, UINT* /*b*/, double* /*c*/, DWORD* /*d*/,
                                    std::vector<UINT>* /*e*/, std::vector<UINT>* /*f*/,
                                    std::vector<UINT>* /*g*/, double* /*h*/, double* /*i*/, WORD* /*j*/,
                                    WORD* /*k*/, char* /*l*/, int /*m*/)
{
    return 0;
}

int CKernel::DoOpenConfigDeviceInfo(QFile* /*file*/, std::vector<UINT>* /*a*/, std::vector<UINT>* /*b*/,
                                    std::vector<UINT>* /*c*/, WORD* /*version*/, char* /*name*/)
{
    return 0;
}

int CKernel::DoOpenGetMaxChannel(QFile* /*file*/, UINT* /*a*/, double* /*b*/, UINT* /*c*/, int /*d*/,
                                 UINT* /*e*/)
{
    return 0;
}

// ---- State ------------------------------------------------------------------------------------

UINT CKernel::GetSystemState()
{
    return SYS_STOPPED;
}

void CKernel::SetSystemState(UINT /*state*/) {}

UINT CKernel::GetSdoState()
{
    return 0;
}

void CKernel::SetSdoState(UINT /*state*/) {}

WORD CKernel::GetSystemType()
{
    return 0;
}

UINT CKernel::GetContrVersion()
{
    return 0;
}

UINT CKernel::GetContrCPIIDVersion()
{
    return 0;
}

int CKernel::IsOffline()
{
    return 0; // no hardware manager
}
