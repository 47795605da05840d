// Channel and device queries. They only read: the channel's current record (or the record of the
// manager's current profile, or the first record, where said), the channel's capability block, the
// general record and the device tables. A channel index at or beyond the channel count, negative,
// or without a channel object gets the value of a channel that does not exist. The window thread
// asks while workers and module reports change the channels: every query reads under the channels'
// settings lock.
#include "ZelkorHard.h"

#include "common/TextField.h"
#include "kernel/Kernel.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zk::hard;

// A missing channel answers 20 here, an ordinary gain value, so the result cannot tell the caller
// whether the channel exists. The field is copied out before the guard is released.
int32_t CZelkorHard::GetChannelGain(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().nGain : 20;
}

float CZelkorHard::GetChannelDadc(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().fAdcStep : 305.17578f;
}

uint32_t CZelkorHard::GetChannelThresh(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().nThreshADC : 0;
}

float CZelkorHard::GetChanneldBThresh(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().fThreshdB : 0.0f;
}

// Reads the first of the record's two Osc settings; the threshold of Osc[1] has no part in the
// answer.
uint32_t CZelkorHard::GetChannelOSCThresh(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().Osc[0].nThreshADC : 0;
}

uint32_t CZelkorHard::GetChannelColor(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().crColor : 0xE1FFFF;
}

// The fallback of 8192 lies one above the 8191 that GetChannelThreshRange gives as its upper limit
// for a missing channel. Keep the two in step.
uint32_t CZelkorHard::GetChannelAdcLimit(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->GetAdcLimit() : 8192;
}

// Either pointer may be null when the caller wants one limit alone. The limits come from the
// capability block, not from the current record, and both are read under one lock, so they belong
// to the same state of the channel.
void CZelkorHard::GetChannelThreshRange(int64_t channel, uint32_t* minimum, uint32_t* maximum) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (minimum)
        *minimum = ch ? ch->m_Caps.nMinThresh : 1;
    if (maximum)
        *maximum = ch ? ch->m_Caps.nMaxThresh : 8191;
}

uint32_t CZelkorHard::GetChannelFirmware(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->m_nFirmware : 0;
}

int32_t CZelkorHard::GetChannelGainOffset(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->GetGainOffset() : 0;
}

int32_t CZelkorHard::GetChannelTimeOffset(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->GetRecordTimeOffset() : 0;
}

// The capability word carries the value in its low 16 bits and the mask drops the rest: a stored
// 0x00010064 is answered as 100. An n of 20 or more gives 0, as a missing channel does, so a
// caller stepping n upwards ends inside the table.
uint32_t CZelkorHard::GetHPFValue(int64_t channel, uint32_t n) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch && n < 20 ? (ch->m_Caps.nHighPass[n] & 0xFFFF) : 0;
}

uint32_t CZelkorHard::GetLPFValue(int64_t channel, uint32_t n) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch && n < 20 ? (ch->m_Caps.nLowPass[n] & 0xFFFF) : 0;
}

int32_t CZelkorHard::GetDeviceGainMode(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->m_nPreampMode : 0;
}

int CZelkorHard::IsChannelEnabled(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().bEnabled : 0;
}

int CZelkorHard::IsShowedChannel(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().bShown : 0;
}

// A missing channel counts as failed, while IsChannelEnabled and IsShowedChannel answer 0 for it.
// Code that leaves out failed channels therefore leaves out missing ones too.
int CZelkorHard::IsChannelFailed(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->m_Caps.bFailed : 1;
}

// Three answers: 1 when calibration is on in the record of the manager's current profile, 2 when
// it is off there but GetCalibThreadState(0, 0) gives a nonzero state, and 0 otherwise. The record
// is tested first, so 1 hides a thread state that is nonzero at the same moment.
int CZelkorHard::IsChannelCalibrated(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (!ch)
        return 0;
    if (ManagerRec(*ch).Calibr.bOn)
        return 1;
    return ch->GetCalibThreadState(0, 0) ? 2 : 0;
}

// Both channels must exist: two missing channels are not equal, and neither is a missing channel
// to itself. The comparison uses the device number of each channel's current record.
BOOL CZelkorHard::IsBoardEqual(int64_t a, int64_t b) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ca = Chan(a);
    const CChannel* cb = Chan(b);
    return ca && cb && ca->Rec().nDevice == cb->Rec().nDevice ? TRUE : FALSE;
}

// The test of osc comes before the array access because a record holds two Osc settings, so 2 and
// above answer 0. The stored flag is returned as it is, not reduced to 0 or 1.
int CZelkorHard::IsOSCChannelEnabled(int64_t channel, uint32_t osc) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch && osc < 2 ? ch->Rec().Osc[osc].bOn : 0;
}

int CZelkorHard::IsOSCRecChannel(int64_t channel, uint32_t osc) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch && osc < 2 ? ch->Rec().Osc[osc].bRecord : 0;
}

// Slots without a channel are passed over and the rest add what GetOscWindowUse reports for the
// window. One lock spans the whole loop, so the total describes a single state of the settings.
uint32_t CZelkorHard::GetNumOSC(uint32_t window) const
{
    const auto settings = CChannel::LockSettings();
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_nMaxChannel; ++i)
        if (const CChannel* ch = Chan(i))
            n += ch->GetOscWindowUse(window);
    return n;
}

// Writes two colours, so the array needs room for both. For a missing channel nothing is written
// and the caller's values stay, hence they have to be set before the call.
void CZelkorHard::GetOSCColor(int64_t channel, uint32_t* colours) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (ch && colours)
        ch->GetOscColors(&colours[0], &colours[1]);
}

// Packs the Osc records of the window one after another: CopyOscRecords returns the position after
// what it wrote, and the next channel continues there. The result is a length in bytes, not a
// number of records. No buffer size is passed, so the caller must provide room for the records of
// all channels in the window.
uint32_t CZelkorHard::GetOSCInfo(uint32_t window, void* buffer) const
{
    const auto settings = CChannel::LockSettings();
    if (!buffer)
        return 0;
    auto* start = static_cast<uint8_t*>(buffer);
    uint8_t* at = start;
    for (uint32_t i = 0; i < m_nMaxChannel; ++i)
        if (const CChannel* ch = Chan(i))
            at = ch->CopyOscRecords(window, at);
    return uint32_t(at - start);
}

// The lock is taken anew by GetChannelAdcLimit for each channel, not held over the loop. A slot
// without a channel takes part with the fallback: limits of 2048 and 4096 give 4096, but with an
// empty third slot the answer is 8192. With no slots at all it is 0.
uint32_t CZelkorHard::GetSdoMaxADCBit() const
{
    uint32_t most = 0;
    for (uint32_t i = 0; i < m_nMaxChannel; ++i)
        most = std::max(most, GetChannelAdcLimit(i));
    return most;
}

// Looks at the first record of each channel, not the current one, and at Osc[0] alone. Sizes of 0
// and 512 give 512; 2000 is the answer when there are no channels or when each of them has a size
// of 0.
uint32_t CZelkorHard::GetSdoMaxBuf() const
{
    const auto settings = CChannel::LockSettings();
    uint32_t most = 0;
    for (uint32_t i = 0; i < m_nMaxChannel; ++i)
        if (const CChannel* ch = Chan(i))
            most = std::max(most, ch->Rec(0).Osc[0].nBufSize);
    return most ? most : 2000;
}

int CZelkorHard::GetParEnabled(int64_t channel, uint32_t input) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch && input < 4 ? ch->Rec().Par[input].bEnabled : 0;
}

double CZelkorHard::GetParChanK1(int64_t channel, uint32_t input) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (!ch || input >= 4 || !ch->Rec().Par[input].bEnabled)
        return 1.0;
    return ch->Rec().Par[input].dK1;
}

double CZelkorHard::GetParChanK2(int64_t channel, uint32_t input) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (!ch || input >= 4 || !ch->Rec().Par[input].bEnabled)
        return 0.0;
    return ch->Rec().Par[input].dK2;
}

// The scale comes from the channel's first record, so a change of the current record does not
// alter it. Unlike the coefficients, it is given for a disabled input as well. Either pointer may
// be null.
void CZelkorHard::GetParScale(int32_t* minimum, int32_t* maximum, int64_t channel, uint32_t input) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    const bool valid = ch && input < 4;
    if (minimum)
        *minimum = valid ? ch->Rec(0).Par[input].nScaleMin : -20000;
    if (maximum)
        *maximum = valid ? ch->Rec(0).Par[input].nScaleMax : 20000;
}

// Parameter names sit in the general record and are shared by the channels, which is why no
// channel is asked for. The array size goes along as the bound of the conversion. An input of 4 or
// more clears the caller's text.
void CZelkorHard::GetParName(QString* text, uint32_t input) const
{
    if (!text)
        return;
    *text = input < 4 ? CopyAnsiToWide(m_General.szParName[input], int(sizeof m_General.szParName[input]))
                      : QString();
}

// Works on the record of the manager's current profile, which need not be the channel's current
// one.
int CZelkorHard::IsEnableParamChan(int64_t channel, uint32_t input) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (!ch || input >= 4)
        return 0;
    const TAGParInput& p = ManagerRec(*ch).Par[input];
    // Two zero coefficients make the input count as off even with its flag set. One nonzero
    // coefficient is enough to pass on: K1 = 0 with K2 = 5 returns the flag.
    if (p.dK1 == 0.0 && p.dK2 == 0.0)
        return 0;
    return p.bEnabled;
}

// Device kinds 0, 1, 6 and 10 answer 1 for each of their channels. With another kind the answer is
// 2 for the channel numbered 1 on its device and 0 for the others, so callers have to tell 1 from
// 2 and not merely test for nonzero.
int CZelkorHard::IsEnableParametChan(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (!ch)
        return 0;
    const uint16_t kind = ch->GetDeviceKind();
    if (kind == 0 || kind == 1 || kind == 6 || kind == 10)
        return 1;
    return ManagerRec(*ch).nChanOnDevice == 1 ? 2 : 0;
}

// The five calibration getters from here to GetCalibSmax read the current record. For a missing
// channel they answer one fixed set: 164.5, 185, 100, 0.23 and 1.2.
float CZelkorHard::GetCalibF1(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().Calibr.fF1 : 164.5f;
}

float CZelkorHard::GetCalibF2(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().Calibr.fF2 : 185.0f;
}

float CZelkorHard::GetCalibAmin(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().Calibr.fAmin : 100.0f;
}

float CZelkorHard::GetCalibSmin(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().Calibr.fSmin : 0.23f;
}

float CZelkorHard::GetCalibSmax(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch ? ch->Rec().Calibr.fSmax : 1.2f;
}

// Either output may be null. When 0 is returned neither has been written, so the structures are
// meaningful only after a 1. The definition comes from the current record, the module information
// from the capability block.
int CZelkorHard::GetCalibStruct(int64_t channel, TAGCalibrDefMod* def, TAGClbModInfo* info) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    if (!ch)
        return 0;
    const uint16_t kind = ch->GetDeviceKind();
    // Lets kinds 0, 1 and 6 through: the first part rejects everything above 1 and the second
    // takes 6 back in.
    if (kind > 1 && kind != 6)
        return 0;
    if (def)
        *def = ch->Rec().Calibr;
    if (info)
        *info = ch->m_Caps.ClbInfo;
    return 1;
}

// Mode 3 alone is not enough: the switched flag of the same calibration record must be set as
// well.
int CZelkorHard::IsCalibASTModeOn(int64_t channel) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    return ch && ch->Rec().Calibr.nMode == 3 && ch->Rec().Calibr.bSwitched != 0 ? 1 : 0;
}

// The first channel speaks for the whole system. A 0 is ambiguous, since it is a device kind as
// well as the answer when there is no first channel.
uint16_t CZelkorHard::GetSystemType() const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(0);
    return ch ? ch->GetDeviceKind() : 0;
}

BOOL CZelkorHard::IsNetModuleSystem() const
{
    const auto settings = CChannel::LockSettings();
    // Once the device table has an entry it decides alone, by its first kind. A table starting
    // with 1 gives FALSE even if the first channel carries the calibration flags; those flags are
    // consulted only while the table is empty.
    if (!m_arDevKinds.empty())
        return m_arDevKinds[0] == 6 ? TRUE : FALSE;
    const CChannel* ch = Chan(0);
    return ch && HasModuleFlags(ch->Rec().nModuleFlags, MODFLAGS_CALIBR) ? TRUE : FALSE;
}

BOOL CZelkorHard::IsRadioModuleSystem() const
{
    const auto settings = CChannel::LockSettings();
    for (uint32_t i = 0; i < m_nMaxChannel; ++i)
        if (const CChannel* ch = Chan(i); ch && ManagerRec(*ch).nRadio != 0)
            return TRUE;
    return FALSE;
}

// Counts the devices that have at least one channel: a table of 4, 0, 2 gives 2. The result is
// therefore not the length of the table and must not be used as its bound.
uint32_t CZelkorHard::GetMaxBoard() const
{
    return uint32_t(
        std::count_if(m_arChanPerDevice.begin(), m_arChanPerDevice.end(), [](uint32_t n) { return n != 0; }));
}

// The general record's timeouts and attempt counts are read under the manager's lock, not under
// the channels' settings lock used by the queries above.
uint16_t CZelkorHard::GetCmdTimeout() const
{
    std::lock_guard lock(m_Lock);
    return m_General.nCmdTimeout;
}

uint16_t CZelkorHard::GetCmdAttempts() const
{
    std::lock_guard lock(m_Lock);
    return m_General.nCmdAttempts;
}

uint16_t CZelkorHard::GetStartTimeout() const
{
    std::lock_guard lock(m_Lock);
    return m_General.nStartTimeout;
}

uint16_t CZelkorHard::GetInfoTimeout() const
{
    std::lock_guard lock(m_Lock);
    return m_General.nInfoTimeout;
}

uint16_t CZelkorHard::GetNetTimeout() const
{
    std::lock_guard lock(m_Lock);
    return m_General.nNetTimeout;
}

uint16_t CZelkorHard::GetNetAttempts() const
{
    std::lock_guard lock(m_Lock);
    return m_General.nNetAttempts;
}

bool CZelkorHard::IsFullVersionOn() const
{
    std::lock_guard lock(m_Lock);
    return m_General.bFullVersion != 0;
}

BOOL CZelkorHard::IsServiceDataOn() const
{
    std::lock_guard lock(m_Lock);
    return m_General.bServiceData ? TRUE : FALSE;
}

BOOL CZelkorHard::GetFastAbility() const
{
    // The window thread asks (the new-measurement dialog) while the network inputs' readers add
    // modules to the tables and set their capability flags under the lock.
    std::lock_guard lock(m_Lock);
    // One device without bit 0x2 is enough for FALSE: flags 0x12 and 0x02 pass, and adding a
    // device with 0x10 fails. An empty table answers TRUE, because no device contradicts.
    for (uint16_t flags : m_arDevFlags2)
        if (!(flags & 0x2))
            return FALSE;
    return TRUE;
}

uint32_t CZelkorHard::GetDeviceSlotCount() const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(0);
    return ch ? ch->GetSlotCount() : 16;
}

// The argument selects opposite questions about state 7. With 0, a device in state 7 forbids the
// login; otherwise a device in state 3 or 7 is what permits it. States 5 and 7 give FALSE for 0
// and TRUE for 1, while 5 and 5 give TRUE for 0 and FALSE for 1.
BOOL CZelkorHard::IsEnableLogin(int argument) const
{
    // The window thread asks while the set-up workers change the device states under the lock.
    std::lock_guard lock(m_Lock);
    if (!m_bConnected || m_arDevStates.empty())
        return FALSE;
    if (argument == 0) {
        for (uint32_t s : m_arDevStates)
            if (s == 7)
                return FALSE;
        return TRUE;
    }
    // This flag blocks the nonzero argument alone; the answer for 0 has already been returned
    // above.
    if (m_bReloginOnly)
        return FALSE;
    for (uint32_t s : m_arDevStates)
        if (s == 3 || s == 7)
            return TRUE;
    return FALSE;
}

// While the kernel has a file loaded, the version stored with that file is answered, not that of
// the connected driver. Without a kernel the driver's value is used.
uint32_t CZelkorHard::GetContrVersion() const
{
    return m_pKernel && m_pKernel->m_bFileLoaded ? m_nFileContrVersion : m_nDriverVersion;
}

uint32_t CZelkorHard::GetContrCPIIDVersion() const
{
    return m_pKernel && m_pKernel->m_bFileLoaded ? m_nFileCpiidVersion : m_nDeviceType;
}

// Returns the index of the current profile, or 0xFFFFFFFF when there is no profile, in which case
// the list is left as it was. A null list asks for the index alone.
uint32_t CZelkorHard::GetProfileNames(QStringList* names) const
{
    if (m_Profiles.IsEmpty())
        return 0xFFFFFFFF;
    if (names) {
        const uint32_t n = m_Profiles.Count();
        // The list is only lengthened, never cut. A list of five names filled from three profiles
        // gets entries 0 to 2 rewritten and keeps its old entries 3 and 4, so the caller should
        // take GetProfileNums as the number of valid names.
        while (uint32_t(names->size()) < n)
            names->append(QString());
        for (uint32_t i = 0; i < n; ++i)
            (*names)[qsizetype(i)] = m_Profiles.Name(i);
    }
    return m_Profiles.Current();
}

uint32_t CZelkorHard::GetProfileNums() const
{
    return m_Profiles.IsEmpty() ? 0 : m_Profiles.Count();
}

// Matches the input and address of the first record, so the result does not depend on the current
// one. On failure the index is set to 0, which is also the index of a real channel: test the
// returned pointer, not the index.
CChannel* CZelkorHard::FindChannel(uint32_t input, uint32_t address, uint32_t* index) const
{
    const auto settings = CChannel::LockSettings();
    for (uint32_t i = 0; i < m_nMaxChannel; ++i) {
        CChannel* ch = GetChannel(i);
        if (!ch || !ch->HasRecords())
            continue;
        const TAGChanRecord& first = ch->Rec(0);
        if (ChannelAddress(first) == address && first.nInput == input) {
            if (index)
                *index = i;
            return ch;
        }
    }
    if (index)
        *index = 0;
    return nullptr;
}

// A device table entry holds the input in its upper 16 bits and the module address in the lower:
// input 2 with address 0x0105 is looked up as 0x00020105. The caller's index is written only on
// success.
BOOL CZelkorHard::FindModule(uint32_t* index, uint32_t input, uint32_t moduleAddress) const
{
    const uint32_t word = (input << 16) | (moduleAddress & 0xFFFF);
    for (size_t j = 0; j < m_arDeviceTable.size(); ++j) {
        if (m_arDeviceTable[j] == word) {
            if (index)
                *index = uint32_t(j);
            return TRUE;
        }
    }
    return FALSE;
}

uint32_t CZelkorHard::FindModuleIndex(uint32_t input, uint32_t moduleAddress) const
{
    uint32_t j = 0;
    if (!FindModule(&j, input, moduleAddress))
        return 0;
    // The display numbers are indexed like the device table but may be shorter, so the position
    // found there is checked again. A 0 covers both a module not found and a module without a
    // number.
    return j < m_arDisplayNums.size() ? m_arDisplayNums[j] : 0;
}

uint32_t CZelkorHard::FindModuleEntry(uint32_t input, uint32_t moduleAddress) const
{
    uint32_t j = 0;
    // Address 0 is refused before the search, so a table entry with that address cannot yield a
    // channel count.
    if (moduleAddress == 0 || !FindModule(&j, input, moduleAddress))
        return 0;
    return j < m_arChanPerDevice.size() ? m_arChanPerDevice[j] : 0;
}

// Searches the first records and stops at the first match. A key of 0 would match a channel with
// no radio number, since IsRadioModuleSystem takes 0 to mean none. The output index stays
// untouched on failure.
BOOL CZelkorHard::FindRadioStation(int32_t key, uint32_t* channel) const
{
    const auto settings = CChannel::LockSettings();
    for (uint32_t i = 0; i < m_nMaxChannel; ++i) {
        const CChannel* ch = Chan(i);
        if (ch && ch->Rec(0).nRadio == key) {
            if (channel)
                *channel = i;
            return TRUE;
        }
    }
    return FALSE;
}

// Compares the low 16 bits of both numbers and skips entries of 0, so number 0 matches nothing.
// With the table 0, 7, 12 the number 12 gives position 2. A 0 is returned both for a match at the
// first position and for no match.
uint32_t CZelkorHard::FindServiceChannel(uint32_t number) const
{
    for (size_t j = 0; j < m_arDisplayNums.size(); ++j) {
        const uint16_t display = uint16_t(m_arDisplayNums[j]);
        if (display != 0 && display == uint16_t(number))
            return uint32_t(j);
    }
    return 0;
}

uint32_t CZelkorHard::GetServiceChannelId(uint32_t device, int32_t* network) const
{
    // The display numbers are a device table: read under the manager's lock (a new measurement's
    // re-login rewrites them on its worker while the window thread opens a data file).
    bool known = false;
    uint32_t name = 0;
    {
        std::lock_guard lock(m_Lock);
        // Devices are counted from 1 here: device 2 reads entry 1, and 0 means no device.
        known = device != 0 && device <= m_arDisplayNums.size();
        if (known)
            name = m_arDisplayNums[device - 1];
    }
    // Runs after the manager's lock is released, because IsNetModuleSystem takes the settings
    // lock. The two are thus not nested here, and this method sets no order between them.
    if (network)
        *network = known ? IsNetModuleSystem() : 0;
    return name;
}

uint32_t CZelkorHard::CountUpstreamChannels(uint32_t input, uint32_t address, uint32_t firmware) const
{
    const auto settings = CChannel::LockSettings();
    uint32_t n = 0;
    for (uint32_t i = 0; i < m_nMaxChannel; ++i) {
        const CChannel* ch = Chan(i);
        // The count ends at the first slot without a channel, where GetNumOSC would go on to the
        // next. Channels behind a gap are not counted.
        if (!ch)
            break;
        if (ch->IsUpstreamOf(input, address, firmware))
            ++n;
    }
    return n;
}

// ---- The state a stored file's walk starts from ----------------------------------------------------

std::vector<CZelkorHard::SGainState> CZelkorHard::GetGainStates() const
{
    const auto settings = CChannel::LockSettings();
    // One entry per slot, so the position in the list is the channel index that SetGainStates
    // relies on. Slots without a channel keep their place and do not get bKnown set.
    std::vector<SGainState> states(m_nMaxChannel);
    for (uint32_t c = 0; c < states.size(); ++c) {
        if (const CChannel* ch = Chan(c)) {
            const TAGChanRecord& r = ch->Rec();
            states[c].bKnown = true;
            states[c].nGain = r.nGain;
            states[c].dKmkV[0] = r.Osc[0].dKmkV;
            states[c].dKmkV[1] = r.Osc[1].dKmkV;
        }
    }
    return states;
}

void CZelkorHard::SetGainStates(const std::vector<SGainState>& states)
{
    std::vector<uint32_t> changed;
    {
        const auto settings = CChannel::LockSettings();
        // A list longer than the present number of channels is cut, a shorter one leaves the
        // remaining channels alone. The type is spelled out because the two arguments of min
        // differ in type.
        for (uint32_t c = 0; c < std::min<size_t>(states.size(), m_nMaxChannel); ++c) {
            CChannel* ch = GetChannel(c);
            if (!states[c].bKnown || !ch || !ch->HasRecords())
                continue;
            TAGChanRecord& r = ch->Rec();
            // Must come before the assignment below, which would make the two gains equal. A
            // change in dKmkV alone does not put the channel on the list.
            if (r.nGain != states[c].nGain)
                changed.push_back(c);
            r.nGain = states[c].nGain;
            r.Osc[0].dKmkV = states[c].dKmkV[0];
            r.Osc[1].dKmkV = states[c].dKmkV[1];
        }
    }
    // The threshold limits are updated after the settings lock is released and with all gains
    // already stored. Channels whose gain stayed the same are spared the update.
    for (uint32_t c : changed)
        UpdateMinMaxThreshold(c);
}

// Appends to the caller's bytes without clearing them: channel count, current profile, general
// record, then for each slot a presence byte and, if it is 1, two records and the firmware number.
// The structures go out as they lie in memory, so the bytes are comparable only between programs
// with the same layout.
void CZelkorHard::AppendConversionState(std::vector<uint8_t>* out) const
{
    const auto settings = CChannel::LockSettings();
    const auto put = [out](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out->insert(out->end(), b, b + n);
    };
    const uint32_t channels = m_nMaxChannel;
    put(&channels, sizeof channels);
    put(&m_nCurProfile, sizeof m_nCurProfile);
    put(&m_General, sizeof m_General);
    for (uint32_t c = 0; c < channels; ++c) {
        const CChannel* ch = Chan(c);
        // The presence byte is written for an empty slot too. Without it, a gap followed by a
        // channel would give the same bytes as the channel followed by a gap.
        const uint8_t known = ch ? 1 : 0;
        put(&known, 1);
        if (!ch)
            continue;
        put(&ch->Rec(), sizeof(TAGChanRecord));
        // The manager's profile may point to another record than the channel's current one, so
        // both are written, even when they are the same record.
        put(&ManagerRec(*ch), sizeof(TAGChanRecord));
        put(&ch->m_nFirmware, sizeof ch->m_nFirmware);
    }
}
