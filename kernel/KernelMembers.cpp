// The kernel's thin members: the protocol line, the acquisition sizes, the set-up dialogs and
// profiles, the channel, oscillograph, calibrator and parametric-input queries, the controller
// channels, the unit conversions, the configuration read from a file and the system state. Each
// hands its arguments to the hardware manager or the data manager and returns the result unchanged;
// only the controllers dialog is run here, on the data manager's records, and restoring the
// channels clears the kernel's loaded-file flags first. Without its manager (before InitKernel) a
// member changes nothing else and answers 0, FALSE, null or an empty text, or what the manager
// answers for something that does not exist: a stopped system, a calibrator's default values, a
// controller channel's white colour and name 1. The members of the measurement cycle and the
// switches are in KernelHardControl.cpp, those of the data side in KernelDataSide.cpp, the
// notifications in KernelNotify.cpp, and those of the data files and alarms beside their managers'
// code (DataManWriter.cpp, DataManLoad.cpp, DataManAlarm.cpp).
#include "Kernel.h"

#include "platform/Dialogs.h"
#include "setup/ServSetup.h"

#include "DataMan.h"
#include "hardware/ZelkorHard.h"

#include <algorithm>
#include <numeric>

// ---- Hardware manager: measurement cycle and protocol -------------------------------------------

void CKernel::WriteReportStr(QString text)
{
    if (m_pHard)
        m_pHard->WriteReportStr(text, 0);
}

// ---- Acquisition control ----------------------------------------------------------------------

void CKernel::H_SetDataSize(DWORD bytes)
{
    // A size given before the data manager exists is dropped, not kept for later, so callers set
    // it after the manager has been made. The same goes for H_SetOscSize and H_SetTimeQuant.
    if (m_pDataMan)
        m_pDataMan->SetDataSize(bytes);
}

void CKernel::H_SetOscSize(DWORD n)
{
    if (m_pDataMan)
        m_pDataMan->SetOscSize(n);
}

DWORD CKernel::H_GetOscSize()
{
    // The 0 also appears after CreateDataManager has failed, since a failed creation leaves
    // m_pDataMan null; a caller that divides by the size or allocates from it has to allow for
    // that.
    return m_pDataMan ? m_pDataMan->GetOscSize() : 0;
}

void CKernel::H_SetTimeQuant(DWORD q)
{
    if (m_pDataMan)
        m_pDataMan->SetTimeQuant(q);
}

DWORD CKernel::H_GetTimeQuant()
{
    return m_pDataMan ? m_pDataMan->GetTimeQuant() : 0;
}

LONG CKernel::H_GetStartTime()
{
    return m_pHard ? LONG(m_pHard->GetStartTime()) : 0;
}

// ---- Set-up dialogs and profiles --------------------------------------------------------------

void CKernel::H_SetupChannels()
{
    // Five commands share this one manager call and differ in its first argument alone, which
    // selects the set-up: 0 here, then 1 for the oscillograph, 2 for the timers, 3 for the
    // calibrator and 4 for the parameters. The numbers are a contract with SetupChannels, so they
    // change on both sides or not at all.
    if (m_pHard)
        m_pHard->SetupChannels(0, 0, nullptr);
}

void CKernel::H_ConfigureOSC()
{
    if (m_pHard)
        m_pHard->SetupChannels(1, 0, nullptr);
}

void CKernel::H_ConfigureTimers()
{
    if (m_pHard)
        m_pHard->SetupChannels(2, 0, nullptr);
}

void CKernel::H_ConfigureCalibr()
{
    if (m_pHard)
        m_pHard->SetupChannels(3, 0, nullptr);
}

void CKernel::H_Parameterssettings()
{
    if (m_pHard)
        m_pHard->SetupChannels(4, 0, nullptr);
}

UINT CKernel::H_GeneralSettings()
{
    return m_pHard ? m_pHard->GeneralSettings() : 0;
}

UINT CKernel::H_ServSettings()
{
    // The controllers dialog on the data manager's service-channel records.
    CServSetup dlg(this, nullptr);
    // The modal run returns once the dialog is closed, which is why the dialog can live on the
    // stack. Its result is not used.
    platform::RunModal(dlg);
    // The answer is 1 however the dialog was closed, so it does not tell the caller whether
    // anything was changed. H_GeneralSettings, by contrast, returns what the manager reports.
    return 1;
}

void CKernel::H_CreateConfig()
{
    if (m_pHard)
        m_pHard->CreateConfig();
}

void CKernel::H_ConfigureProfiles()
{
    if (m_pHard)
        m_pHard->OnProfilesettings(0);
}

QString CKernel::H_CopyProfile(QString name, int a, int b)
{
    return m_pHard ? m_pHard->ZK_CopyProfile(name, a, b) : QString();
}

// A request that would change nothing or name no profile is ignored silently, with no result to
// tell the caller. With three profiles and profile 1 current, 0 and 2 reach the manager, while 1,
// 3 and -1 do not. The sign is tested before the conversion to UINT, so a negative number is not
// compared as a huge unsigned one.
void CKernel::H_SetCurProfile(int profile)
{
    // Only another profile that exists.
    if (m_pHard && profile >= 0 && UINT(profile) < m_pHard->GetProfileNums() &&
        UINT(profile) != m_pHard->m_nCurProfile)
        m_pHard->SetCurProfile(UINT(profile), nullptr, 0);
}

int CKernel::H_GetProfileNames(QStringList* names)
{
    return m_pHard ? int(m_pHard->GetProfileNames(names)) : 0;
}

int CKernel::H_GetProfileNums()
{
    return m_pHard ? int(m_pHard->GetProfileNums()) : 0;
}

void CKernel::H_RestoreChannels()
{
    // Both flags fall before the manager is called, so code that reads them while the channels are
    // being restored already sees no loaded file. They are cleared even when there is no manager.
    m_bFileLoaded = 0;
    m_bFileConfig = 0;
    if (m_pHard)
        m_pHard->RestoreChannels();
}

int CKernel::H_IsAutoSaveCfg()
{
    return m_pHard ? m_pHard->IsAutoSaveCfg() : 0;
}

// ---- Channel queries --------------------------------------------------------------------------

UINT CKernel::H_GetMaxChannel()
{
    return m_pHard ? m_pHard->GetMaxChannel() : 0;
}

UINT CKernel::H_GetMaxBoard()
{
    return m_pHard ? m_pHard->GetMaxBoard() : 0;
}

// Each output pointer is optional: a null one is skipped. The return value is the manager's row
// count. Without a manager the caller's variables keep their old contents, so the result has to be
// checked before they are used.
UINT CKernel::H_GetChanBoard(UINT channel, WORD* number, WORD* radio, UINT* board, UINT* kind, WORD* module)
{
    if (!m_pHard)
        return 0;
    // The locals have the widths the manager writes, which differ from the caller's types, so the
    // caller's pointers cannot be passed straight on. They start at 0, so a value the manager
    // leaves unset reaches the caller as 0.
    uint32_t n = 0;
    uint16_t r = 0;
    uint16_t b = 0;
    uint16_t k = 0;
    uint32_t m = 0;
    const uint32_t rows = m_pHard->GetChanBoard(channel, &n, &r, &b, &k, &m);
    // The 32-bit number is cut to its low 16 bits: 65535 comes through whole, 65536 arrives as 0.
    // The module number below is narrowed in the same way.
    if (number)
        *number = WORD(n);
    if (radio)
        *radio = r;
    if (board)
        *board = b;
    if (kind)
        *kind = k;
    if (module)
        *module = WORD(m);
    return rows;
}

QString CKernel::H_GetChanString(UINT channel, UINT a, int b, int c)
{
    return m_pHard ? m_pHard->GetChanString(channel, a, b, c) : QString();
}

void CKernel::H_GetHardwareChanString(QString* out, UINT channel)
{
    if (out && m_pHard)
        *out = m_pHard->GetHardwareChanString(channel);
}

// The text is handed on by reference to the object the caller owns. The vectors and the table
// describe the numbering of a loaded file and go to the manager as a set; c and table may be null
// within that set.
UINT CKernel::H_GetChanFromString(QString* text, std::vector<UINT>* a, std::vector<UINT>* b,
                                  std::vector<UINT>* c, char* table)
{
    if (!text || !m_pHard)
        return 0;
    // The file's tables are taken only when the first two are given and the first holds devices.
    if (a && b && !a->empty())
        return m_pHard->GetChanFromString(*text, a, b, c, table);
    // When a or b is missing, or a is empty, c and table are dropped too even if the caller gave
    // them, so the manager is not handed half of a file's description.
    return m_pHard->GetChanFromString(*text, nullptr, nullptr, nullptr, nullptr);
}

// With counts given, last is limited to the final index those counts cover. Without counts it goes
// to the manager as it came.
QString CKernel::H_GetFilterChanString(UINT last, std::vector<UINT>* counts, std::vector<UINT>* a,
                                       std::vector<UINT>* b, char* table)
{
    if (!m_pHard)
        return QString();
    if (counts) {
        // The sum is kept in 64 bits because adding several UINT counts could wrap in 32 and give
        // a limit that is too small.
        const uint64_t total = std::accumulate(counts->begin(), counts->end(), uint64_t(0));
        // Leaving here on a zero total, which an empty vector also gives, keeps total - 1 below
        // from wrapping round to the largest 64-bit value and lifting the limit.
        if (total == 0)
            return QString();
        // Counts of 4, 4 and 8 give a total of 16, so the last valid index is 15: a last of 20
        // becomes 15, while 10 stays 10.
        last = UINT(std::min<uint64_t>(last, total - 1));
    }
    return m_pHard->GetFilterChanString(last, counts, a, b, table);
}

char CKernel::H_GetSep()
{
    if (!m_pHard)
        return 0;
    // Single numbering takes precedence over the configured separator: while nSingleNumber is 1
    // the answer is '-', whatever chSep holds. Any other value of nSingleNumber gives chSep.
    return m_pHard->m_General.nSingleNumber == 1 ? '-' : m_pHard->m_General.chSep;
}

int CKernel::H_GetSingleNumber()
{
    return m_pHard ? int(m_pHard->m_General.nSingleNumber) : 0;
}

DWORD CKernel::H_GetChannelColor(UINT channel)
{
    return m_pHard ? m_pHard->GetChannelColor(channel) : 0;
}

float CKernel::H_GetChannelDadc(int channel)
{
    return m_pHard ? m_pHard->GetChannelDadc(channel) : 0.0f;
}

UINT CKernel::H_GetChannelGain(UINT channel)
{
    return m_pHard ? UINT(m_pHard->GetChannelGain(channel)) : 0;
}

// The signed 64-bit channel holds every UINT value as well as negative ones, so both reach the
// manager unchanged.
UINT CKernel::H_GetChannelThresh(int64_t channel)
{
    return m_pHard ? m_pHard->GetChannelThresh(channel) : 0;
}

float CKernel::H_GetChanneldBThresh(int channel)
{
    return m_pHard ? m_pHard->GetChanneldBThresh(channel) : 0.0f;
}

UINT CKernel::H_GetChannelOSCThresh(int64_t channel)
{
    return m_pHard ? m_pHard->GetChannelOSCThresh(channel) : 0;
}

int CKernel::H_IsChannelEnabled(UINT channel)
{
    return m_pHard ? m_pHard->IsChannelEnabled(channel) : 0;
}

int CKernel::H_IsChannelFailed(UINT channel)
{
    return m_pHard ? m_pHard->IsChannelFailed(channel) : 0;
}

int CKernel::H_IsChannelCalibrated(UINT channel)
{
    return m_pHard ? m_pHard->IsChannelCalibrated(channel) : 0;
}

int CKernel::H_IsShowedChannel(int channel)
{
    return m_pHard ? m_pHard->IsShowedChannel(channel) : 0;
}

int CKernel::H_IsBoardEqual(UINT a, UINT b)
{
    return m_pHard ? m_pHard->IsBoardEqual(a, b) : 0;
}

int CKernel::H_GetLineThickness()
{
    return m_pHard ? int(m_pHard->GetLineThickness()) : 0;
}

UINT CKernel::H_GetPageSize()
{
    return m_pHard ? m_pHard->GetPageSize() : 0;
}

DWORD CKernel::H_GetTotalColor()
{
    return m_pHard ? m_pHard->GetTotalColor() : 0;
}

UINT CKernel::H_GetDin()
{
    return m_pHard ? m_pHard->GetDin() : 0;
}

int CKernel::H_GetFastAbility()
{
    return m_pHard ? m_pHard->GetFastAbility() : 0;
}

int CKernel::H_IsRMSOff()
{
    return m_pHard ? m_pHard->IsRMSOff() : 0;
}

int CKernel::H_IsSyncStatic()
{
    return m_pHard ? m_pHard->IsSyncStatic() : 0;
}

int CKernel::H_IsOnLineSpect()
{
    return m_pHard ? m_pHard->IsOnLineSpect() : 0;
}

QString CKernel::H_GetBDname()
{
    return m_pHard ? m_pHard->GetBDname() : QString();
}

void* CKernel::H_GetDeviceStrArray()
{
    // The manager's pointer is to a const list, and such a pointer does not convert to void*
    // without the cast. The caller has to cast back to QStringList* and should treat the list as
    // read-only.
    return m_pHard ? const_cast<QStringList*>(m_pHard->GetDeviceStrArray()) : nullptr;
}

void* CKernel::H_GetModuleStrArray()
{
    return m_pHard ? const_cast<QStringList*>(m_pHard->GetModuleStrArray()) : nullptr;
}

void* CKernel::H_GetExportInfo()
{
    return m_pHard ? m_pHard->GetExportInfo() : nullptr;
}

// ---- Channel and device commands --------------------------------------------------------------

int CKernel::H_IsOSCChannelEnabled(UINT channel, int a)
{
    return m_pHard ? m_pHard->IsOSCChannelEnabled(channel, uint32_t(a)) : 0;
}

// Searches the channels and the two oscillograph indexes, 0 and 1, of each, and stops at the first
// match. With withRecord set, one and the same pair must be both enabled and recording: a channel
// with index 0 enabled but not recording, and index 1 recording but not enabled, does not count.
// With no channels the answer is 0.
int CKernel::H_IsOSCRecEnable(int withRecord)
{
    if (!m_pHard)
        return 0;
    const uint32_t n = m_pHard->GetMaxChannel();
    for (uint32_t ch = 0; ch < n; ++ch)
        for (uint32_t osc = 0; osc < 2; ++osc)
            if (m_pHard->IsOSCChannelEnabled(ch, osc) && (!withRecord || m_pHard->IsOSCRecChannel(ch, osc)))
                return 1;
    return 0;
}

int CKernel::H_IsNoOSCPause()
{
    return m_pHard ? m_pHard->IsNoOSCPause() : 0;
}

int CKernel::H_IsOSCAutoScale()
{
    return m_pHard ? m_pHard->IsOSCAutoScale() : 0;
}

UINT CKernel::H_GetNumOSC(UINT kind)
{
    return m_pHard ? m_pHard->GetNumOSC(kind) : 0;
}

void CKernel::H_GetOSCColor(UINT board, DWORD* colours)
{
    // The colours are written straight into the caller's array, which must be large enough for
    // what the manager fills in for a board. A null array is skipped.
    if (m_pHard && colours)
        m_pHard->GetOSCColor(board, colours);
}

void CKernel::H_GetOSCInfo(UINT a, void* out)
{
    if (m_pHard)
        m_pHard->GetOSCInfo(a, out);
}

UINT CKernel::H_GetSdoMaxADCBit()
{
    return m_pHard ? m_pHard->GetSdoMaxADCBit() : 0;
}

UINT CKernel::H_GetSdoMaxBuf()
{
    return m_pHard ? m_pHard->GetSdoMaxBuf() : 0;
}

float CKernel::H_Get_K_mkV_sdo(UINT channel)
{
    return m_pHard ? float(m_pHard->Get_K_mkV_sdo(channel)) : 0.0f;
}

int CKernel::IsEnableLogin(int kind)
{
    return m_pHard ? m_pHard->IsEnableLogin(kind) : 0;
}

int CKernel::IsRadioModuleSystem()
{
    return m_pHard ? m_pHard->IsRadioModuleSystem() : 0;
}

// ---- Calibrator values: without a hardware manager, the defaults of a channel that does not exist -

float CKernel::H_GetCalibF1(UINT channel)
{
    // This literal and those in the four members below repeat by hand the values the manager gives
    // for a channel that does not exist; a change to those defaults has to be made here as well.
    return m_pHard ? m_pHard->GetCalibF1(channel) : 164.5f;
}

float CKernel::H_GetCalibF2(UINT channel)
{
    return m_pHard ? m_pHard->GetCalibF2(channel) : 185.0f;
}

float CKernel::H_GetCalibAmin(UINT channel)
{
    return m_pHard ? m_pHard->GetCalibAmin(channel) : 100.0f;
}

float CKernel::H_GetCalibSmin(UINT channel)
{
    return m_pHard ? m_pHard->GetCalibSmin(channel) : 0.23f;
}

float CKernel::H_GetCalibSmax(UINT channel)
{
    return m_pHard ? m_pHard->GetCalibSmax(channel) : 1.2f;
}

int CKernel::H_GetCalibStruct(UINT channel, TAGCalibrDefMod* def, TAGClbModInfo* info)
{
    // A 0 for want of a manager leaves def and info unwritten, so their contents mean nothing
    // until the result has been checked.
    return m_pHard ? m_pHard->GetCalibStruct(channel, def, info) : 0;
}

int CKernel::H_IsCalibASTModeOn(UINT channel)
{
    return m_pHard ? m_pHard->IsCalibASTModeOn(channel) : 0;
}

// ---- Automatic threshold and filter banks -----------------------------------------------------

int CKernel::H_IsExternalFilterLoaded()
{
    return m_pHard ? m_pHard->IsExternalFilterLoaded() : 0;
}

// ---- Parametric inputs: the channel first, then the parametric input (0-3) --------------------

double CKernel::H_GetParChanK1(UINT channel, UINT input)
{
    return m_pHard ? m_pHard->GetParChanK1(channel, input) : 0.0;
}

double CKernel::H_GetParChanK2(UINT channel, UINT input)
{
    return m_pHard ? m_pHard->GetParChanK2(channel, input) : 0.0;
}

int CKernel::H_GetParEnabled(UINT channel, UINT input)
{
    return m_pHard ? m_pHard->GetParEnabled(channel, input) : 0;
}

void CKernel::H_GetParName(QString* out, UINT input)
{
    if (m_pHard && out)
        m_pHard->GetParName(out, input);
}

ZPOINT CKernel::H_GetParScale(UINT channel, UINT input)
{
    // Both limits start at 0, so without a manager the caller gets the empty range 0 to 0. The
    // point carries the minimum in its first member and the maximum in its second.
    int32_t minimum = 0;
    int32_t maximum = 0;
    if (m_pHard)
        m_pHard->GetParScale(&minimum, &maximum, channel, input);
    return ZPOINT{minimum, maximum};
}

int CKernel::IsEnableParamChan(UINT channel, UINT input)
{
    return m_pHard ? m_pHard->IsEnableParamChan(channel, input) : 0;
}

// Asks about the channel as a whole; IsEnableParamChan, whose name is nearly the same, asks about
// one input of it.
int CKernel::IsEnableParametChan(UINT channel)
{
    return m_pHard ? m_pHard->IsEnableParametChan(channel) : 0;
}

// ---- Controller (service) channels: the data manager's table ------------------------------------

short CKernel::GetMaxServ()
{
    return m_pDataMan ? m_pDataMan->GetMaxServ() : 0;
}

int CKernel::InitServ(int n, int realloc)
{
    return m_pDataMan ? m_pDataMan->InitServ(n, realloc) : 0;
}

int CKernel::Calc_Serv(int raw, UINT index)
{
    return m_pDataMan ? m_pDataMan->CalcServ(raw, index) : 0;
}

DWORD CKernel::H_GetServColor(UINT i)
{
    return m_pDataMan ? m_pDataMan->GetServColor(i) : 0xFFFFFF;
}

UINT CKernel::H_GetServName(UINT i)
{
    return m_pDataMan ? m_pDataMan->GetServName(i) : 1;
}

int CKernel::H_IsShowedServ(UINT i)
{
    return m_pDataMan ? m_pDataMan->IsShowedServ(i) : 0;
}

int CKernel::H_IsShowedServText(UINT i)
{
    return m_pDataMan ? m_pDataMan->IsShowedServText(i) : 0;
}

// ---- Unit conversions: the hardware manager's, unchanged ----------------------------------------

double CKernel::Calc_Amp_dB(double adc)
{
    return m_pHard ? m_pHard->Calc_Amp_dB(adc) : 0.0;
}

double CKernel::Calc_Amp_dB(double adc, UINT channel, LONG gain, int a)
{
    return m_pHard ? m_pHard->Calc_Amp_dB(adc, channel, gain, a) : 0.0;
}

double CKernel::Calc_Amp_mkV(double adc, UINT channel, LONG gain, int a)
{
    return m_pHard ? m_pHard->Calc_Amp_mkV(adc, channel, gain, a) : 0.0;
}

double CKernel::Calc_Ener_J(double energy, UINT channel, LONG gain, int a)
{
    return m_pHard ? m_pHard->Calc_Ener_J(energy, channel, gain, a) : 0.0;
}

double CKernel::Calc_Ener_dB(double energy, UINT channel, LONG gain, int a)
{
    return m_pHard ? m_pHard->Calc_Ener_dB(energy, channel, gain, a) : 0.0;
}

double CKernel::Calc_Exact_Amp_dB(void* hit)
{
    // The untyped pointer has to lead to a hit record of the kind UpdateMinMaxStorages passes to
    // these manager members, TAG_EV_DATA_OUT. In this group a null hit gives 0.0 without reaching
    // the manager, and since 0 dB is also a real level, the result alone does not reveal a missing
    // hit.
    return m_pHard && hit ? m_pHard->Calc_Exact_Amp_dB(hit) : 0.0;
}

double CKernel::Calc_Exact_Amp_mkV(void* hit)
{
    return m_pHard && hit ? m_pHard->Calc_Exact_Amp_mkV(hit) : 0.0;
}

// The second result comes back through linear, which stays untouched when there is no hit or no
// manager. A caller should therefore preset it, as UpdateMinMaxStorages does with 1.0 before
// dividing by it.
double CKernel::Calc_Exact_AmpRms_dB(void* hit, double* linear)
{
    return m_pHard && hit ? m_pHard->Calc_Exact_AmpRms_dB(hit, linear) : 0.0;
}

double CKernel::Calc_Exact_Ener_J(void* hit)
{
    return m_pHard && hit ? m_pHard->Calc_Exact_Ener_J(hit) : 0.0;
}

double CKernel::Calc_Exact_Ener_dB(void* hit)
{
    return m_pHard && hit ? m_pHard->Calc_Exact_Ener_dB(hit) : 0.0;
}

double CKernel::Calc_Exact_Ener_MARSE(void* hit)
{
    return m_pHard && hit ? m_pHard->Calc_Exact_Ener_MARSE(hit) : 0.0;
}

double CKernel::Calc_Param(double raw, UINT channel, UINT input)
{
    return m_pHard ? m_pHard->Calc_Param(raw, channel, input) : 0.0;
}

DWORD CKernel::H_Calc_Amp_ADC(float dB, UINT channel)
{
    return m_pHard ? m_pHard->Calc_Amp_ADC(dB, channel) : 0;
}

double CKernel::H_Calc_sdo_dB(UINT sample, UINT channel)
{
    return m_pHard ? m_pHard->Calc_sdo_dB(sample, channel) : 0.0;
}

// ---- Configuration read through the hardware manager ------------------------------------------

int CKernel::DoOpenConfigDataFilter(double* a, UINT* b, double* c, DWORD* d, std::vector<UINT>* e,
                                    std::vector<UINT>* f, std::vector<UINT>* g, double* h, double* i, WORD* j,
                                    WORD* k, char* l, int m)
{
    // No file is read here: the manager works on configuration data read earlier. The two members
    // below run ReadCfgFileData themselves first.
    return m_pHard ? m_pHard->OpenConfigDataFilter(a, b, c, d, e, f, g, h, i, j, k, l, m) : 0;
}

int CKernel::DoOpenConfigDeviceInfo(QFile* file, std::vector<UINT>* a, std::vector<UINT>* b,
                                    std::vector<UINT>* c, WORD* version, char* name)
{
    // The device tables, the per-channel radio numbers and the numbering separator of the file.
    if (!m_pHard || !ReadCfgFileData(file))
        return 0;
    // Null stands for each value this caller does not want. The three device vectors take the
    // places of e, f and g in DoOpenConfigDataFilter, version that of k and name that of l; the
    // final 1 is its m.
    return m_pHard->OpenConfigDataFilter(nullptr, nullptr, nullptr, nullptr, a, b, c, nullptr, nullptr, nullptr,
                                         version, name, 1);
}

int CKernel::DoOpenGetMaxChannel(QFile* file, UINT* a, double* b, UINT* c, int d, UINT* e)
{
    // The manager is tested first, so without one the file is not read and its position does not
    // move.
    if (!m_pHard || !ReadCfgFileData(file))
        return 0;
    // The order differs from this member's own parameters: e moves up to second place, before b, c
    // and d. As a, c and e share one type, the compiler would not notice a swap among them.
    return m_pHard->OpenGetMaxChannel(a, e, b, c, d);
}

// ---- State ------------------------------------------------------------------------------------

UINT CKernel::GetSystemState()
{
    return m_pHard ? m_pHard->GetSystemState() : SYS_STOPPED;
}

void CKernel::SetSystemState(UINT state)
{
    // A state set while there is no manager is lost, and GetSystemState goes on answering
    // SYS_STOPPED.
    if (m_pHard)
        m_pHard->SetSystemState(state);
}

UINT CKernel::GetSdoState()
{
    return m_pHard ? m_pHard->GetSdoState() : 0;
}

void CKernel::SetSdoState(UINT state)
{
    if (m_pHard)
        m_pHard->SetSdoState(state);
}

WORD CKernel::GetSystemType()
{
    return m_pHard ? m_pHard->GetSystemType() : 0;
}

UINT CKernel::GetContrVersion()
{
    return m_pHard ? m_pHard->GetContrVersion() : 0;
}

UINT CKernel::GetContrCPIIDVersion()
{
    return m_pHard ? m_pHard->GetContrCPIIDVersion() : 0;
}

int CKernel::IsOffline()
{
    // A 0 means no more than "not known to be offline", as it is also the answer before the
    // hardware manager exists.
    return m_pHard ? m_pHard->IsOffline() : 0;
}
