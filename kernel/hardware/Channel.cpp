/*
 * Manages one channel: an array of settings records, one per profile, and beside it the object's
 * own capability block, filter slot, firmware number and preamplifier mode. The constructor
 * allocates the records and stamps their identity, then SetDefaults or LoadRecords fills them
 * through the shared record rules. Most setters change the current profile, while the index and
 * preamplifier operations go through all profiles. Filter banks, calibrated conversions and facts
 * about other channels come from the hardware object, which may be absent. The settings methods
 * take no lock themselves; LockSettings hands callers one, and m_Lock separately guards the reply
 * state, command count, states A and B and module version.
 */
#include "Channel.h"

#include "UnitConv.h"
#include "ZelkorHard.h"

#include "kernel/Kernel.h"
#include "kernel/OrveskApp.h"

#include <cstring>
#include <new>

using namespace zk::hard;

namespace
{

CKernel* TheKernel()
{
    return GetOrveskApp().GetKernel();
}

// Looked up afresh on each call and null without a kernel, so callers must test the result.
CZelkorHard* TheHard()
{
    CKernel* kernel = TheKernel();
    return kernel ? kernel->GetHardPtr() : nullptr;
}

} // namespace

CChannel::CChannel(uint32_t index, uint32_t profiles, uint32_t curProfile, const uint32_t* address,
                   uint16_t displayNum, uint16_t kind, uint16_t devCaps, uint16_t line, uint16_t input)
    : m_nChannel(index)
{
    // A profile count of 0 or a failed allocation leaves m_pRecords null without throwing. The
    // profile count is stored only on success, so it matches the array that the loops walk.
    if (profiles != 0)
        m_pRecords.reset(new (std::nothrow) TAGChanRecord[profiles]());
    if (m_pRecords) {
        m_nProfiles = profiles;
        m_nCurProfile = curProfile < profiles ? curProfile : 0;
        for (uint32_t p = 0; p < profiles; ++p) {
            TAGChanRecord& r = m_pRecords[p];
            r.nChannel = index;
            r.Osc[0].nChannel = index;
            r.Osc[1].nChannel = index;
            if (address)
                SetChannelAddress(r, *address);
            r.nDisplayNum = displayNum;
            r.nLine = line;
            r.nInput = input;
            r.nKind = kind;
            r.nDevCaps = devCaps;
            r.nRadio = 0;
        }
    }
    // Makes LoadRecords write the channel's own address back over whatever address the loaded
    // records carry.
    if (address)
        m_bHasAddress = 1;

    // The capability block must be ready before the loop below copies its maximum threshold into
    // each profile.
    SetCapsDefaults(m_Caps, kind);
    for (uint32_t p = 0; p < m_nProfiles; ++p)
        m_pRecords[p].nMaxThreshADC = m_Caps.nMaxThresh;
    if (CKernel* kernel = TheKernel())
        m_nTimeQuant = kernel->H_GetTimeQuant();
    // Slots count from 0, so this is the last one: 7 for kind 7, otherwise 15.
    m_nSlot = int16_t(SlotCountOfKind(m_pRecords ? GetDeviceKind() : kind) - 1);
    // Set before the filter bank search, which takes the firmware number as a key. LoadRecords
    // replaces it when a record holds a nonzero one.
    m_nFirmware = 20020;
    m_nBuild = 0;
    if (devCaps & DEVCAPS_FILTER_BANK) {
        if (CZelkorHard* hard = TheHard())
            m_nFilterBank = hard->FindFilterBank(kind, m_nFirmware, nullptr);
    }
}

CChannel::~CChannel() = default;

uint32_t CChannel::OscWindows() const
{
    CKernel* kernel = TheKernel();
    return kernel ? kernel->m_nOscWindows : 8;
}

// Searches by device kind and firmware, adding the current record to the search on request.
// SetDefaults asks without the record; LoadRecords and ReapplyFilterBank ask with it.
void CChannel::LookUpFilterBank(bool withRecord)
{
    if (!m_pRecords)
        return;
    CZelkorHard* hard = TheHard();
    if (!hard)
        return;
    const TAGChanRecord& r = Rec();
    const uint32_t bank = hard->FindFilterBank(GetDeviceKind(), m_nFirmware, withRecord ? &r : nullptr);
    // A result of 0 means no bank, and the channel's earlier assignment is then left alone.
    if (bank)
        hard->SetChannelFilterBank(r.nInput, ChannelAddress(r), bank);
}

void CChannel::ReapplyFilterBank()
{
    if (m_pRecords && (Rec().nDevCaps & DEVCAPS_FILTER_BANK))
        LookUpFilterBank(true);
}

void CChannel::SetDefaults()
{
    SChanDefaults d;
    d.nChannel = m_nChannel;
    d.nOscWindows = OscWindows();
    d.nPreampMode = m_nPreampMode;
    d.nMaxThresh = m_Caps.nMaxThresh;
    for (uint32_t p = 0; p < m_nProfiles; ++p)
        SetRecordDefaults(m_pRecords[p], d);
    // SetRecordDefaults does not touch nDevCaps, so the flag still tells what the device can do.
    if (m_pRecords && (Rec().nDevCaps & DEVCAPS_FILTER_BANK))
        LookUpFilterBank(false);
}

void CChannel::LoadRecords(const void* source, uint16_t displayNum, uint16_t kind, uint16_t devCaps,
                           uint16_t line, uint16_t input)
{
    if (!m_pRecords || !source)
        return;
    SRecordLoad load;
    load.nChannel = m_nChannel;
    load.bKeepAddress = m_bHasAddress != 0;
    // Read before the loop, because the first copy overwrites record 0. The same address then goes
    // into every profile.
    load.nAddress = ChannelAddress(m_pRecords[0]);
    load.nDisplayNum = displayNum;
    load.nKind = kind;
    load.nDevCaps = devCaps;
    load.nLine = line;
    load.nInput = input;
    const auto* src = static_cast<const uint8_t*>(source);
    // The source must hold m_nProfiles records laid end to end, as this method neither receives a
    // count nor changes the number of profiles.
    for (uint32_t p = 0; p < m_nProfiles; ++p) {
        TAGChanRecord& r = m_pRecords[p];
        std::memcpy(&r, src + size_t(p) * CHAN_RECORD_SIZE, CHAN_RECORD_SIZE);
        RepairLoadedRecord(r, load);
        // Without a kind from the caller the slot stays as it was. The slot and the firmware
        // number are set inside the loop, so the last profile that supplies a value decides.
        if (kind != 0)
            m_nSlot = int16_t(SlotCountOfKind(EffectiveDeviceKind(r)) - 1);
        if (r.nFirmware != 0)
            m_nFirmware = r.nFirmware;
    }
    // 0xFFFF means no flags were given, yet it has the filter bank bit set too, so it must be
    // ruled out first. The search waits until the loop has settled m_nFirmware.
    if (devCaps != 0xFFFF && (devCaps & DEVCAPS_FILTER_BANK))
        LookUpFilterBank(true);
    m_bRecordsLoaded = 1;
}

void CChannel::SetProfileRecords(uint32_t curProfile, uint32_t count, const void* source)
{
    // Without data the call only switches the profile, going to 0 if the index is out of range.
    if (count == 0 || !source) {
        m_nCurProfile = curProfile < m_nProfiles ? curProfile : 0;
        return;
    }
    if (count != m_nProfiles || !m_pRecords) {
        // The new array is built aside, so a failed allocation leaves the old records, their count
        // and the current profile unchanged.
        std::unique_ptr<TAGChanRecord[]> fresh(new (std::nothrow) TAGChanRecord[count]());
        if (!fresh)
            return;
        m_pRecords = std::move(fresh);
        m_nProfiles = count;
    }
    m_nCurProfile = curProfile < count ? curProfile : 0;
    std::memcpy(m_pRecords.get(), source, size_t(count) * CHAN_RECORD_SIZE);
}

bool CChannel::IsSameDevice(const CChannel& other) const
{
    if (!m_pRecords || !other.m_pRecords)
        return false;
    const TAGChanRecord& a = Rec();
    const TAGChanRecord& b = other.Rec();
    return a.nDisplayNum == b.nDisplayNum && GetDeviceKind() == other.GetDeviceKind() &&
           a.nChanOnDevice == b.nChanOnDevice;
}

// The index is held in the object, in each record and in both oscillograph blocks, and all must
// agree.
void CChannel::SetChannelIndex(uint32_t index)
{
    m_nChannel = index;
    for (uint32_t p = 0; p < m_nProfiles; ++p) {
        TAGChanRecord& r = m_pRecords[p];
        r.nChannel = index;
        r.Osc[0].nChannel = index;
        r.Osc[1].nChannel = index;
    }
}

uint32_t CChannel::GetOscWindowUse(uint32_t window) const
{
    uint32_t n = 0;
    for (const TAGOscSettings& o : Rec().Osc)
        if (o.bOn && o.nWindow == window)
            ++n;
    return n;
}

void CChannel::GetOscColors(uint32_t* colour1, uint32_t* colour2) const
{
    const TAGChanRecord& r = Rec();
    uint32_t* out[2] = {colour1, colour2};
    for (int i = 0; i < 2; ++i)
        if (out[i])
            *out[i] = r.Osc[i].bUseChanColor ? r.crColor : r.Osc[i].crColor;
}

// Returns the position after the last block written, so calls for several channels can fill one
// buffer in turn. GetOscWindowUse applies the same test and gives the number of blocks to make
// room for.
uint8_t* CChannel::CopyOscRecords(uint32_t window, uint8_t* destination) const
{
    for (const TAGOscSettings& o : Rec().Osc) {
        if (o.bOn && o.nWindow == window) {
            std::memcpy(destination, &o, sizeof o);
            destination += sizeof o;
        }
    }
    return destination;
}

// For address 0x00030005 this accepts channels 0 to 4 of device 3, given the same input and
// firmware.
bool CChannel::IsUpstreamOf(uint32_t input, uint32_t address, uint32_t firmware) const
{
    const TAGChanRecord& r = Rec();
    return r.nInput == input && r.nDevice == (address >> 16) && r.nChanOnDevice < (address & 0xFFFF) &&
           m_nFirmware == firmware;
}

uint32_t CChannel::GetPreampBit(uint32_t displayNum)
{
    const TAGChanRecord& r = Rec();
    if (r.nDisplayNum != displayNum || !m_nPreampMode)
        return 0;
    // A channel number that does not fit the 32-bit mask has no bit.
    const uint32_t c = r.nChanOnDevice;
    uint32_t bit = 0;
    // A correction of 28 puts channels 1 to 32 on bits 0 to 31, and one of 8 puts channels 0 to 24
    // on bits 7 to 31.
    if (r.nPreampGain == 28 && c >= 1 && c <= 32)
        bit = 1u << (c - 1);
    else if (r.nPreampGain == 8 && c + 7 < 32)
        bit = 1u << (c + 7);
    // Asking has a side effect: the change mark is cleared, but only when a bit is really handed
    // out.
    if (bit)
        m_bPreampChanged = 0;
    return bit;
}

int32_t CChannel::GetCalibThreadState(uint32_t input, uint32_t device) const
{
    const TAGChanRecord& r = Rec();
    if (device == 0 || (r.nInput == input && r.nDevice == device))
        return m_bCalibThread.load();
    return 0;
}

bool CChannel::SetGain(int32_t gainDb)
{
    if (Rec().nGain == gainDb)
        return false;
    Rec().nGain = gainDb;
    // The factor depends on the gain, so it has to be renewed with each change.
    UpdateKmkV();
    return true;
}

void CChannel::UpdateKmkV()
{
    zk::hard::UpdateKmkV(Rec());
}

void CChannel::ClearPreampGain()
{
    for (uint32_t p = 0; p < m_nProfiles; ++p) {
        TAGChanRecord& r = m_pRecords[p];
        if (r.nPreampGain != 0) {
            // Undoes what SetPreampMode or SetRecordDefaults added, so 42 dB with a correction of
            // 8 returns to 34.
            r.nGain -= r.nPreampGain;
            r.nPreampGain = 0;
            zk::hard::UpdateKmkV(r);
        }
    }
}

bool CChannel::SetPreampMode(int32_t mode)
{
    if (mode == m_nPreampMode)
        return false;
    // Only profiles without a correction get 8 dB, so a second switch-on cannot add it twice and a
    // correction of 28 is kept. Switching off just stores the mode; ClearPreampGain takes the
    // correction out.
    if (mode) {
        for (uint32_t p = 0; p < m_nProfiles; ++p) {
            TAGChanRecord& r = m_pRecords[p];
            if (r.nPreampGain == 0) {
                r.nPreampGain = 8;
                r.nGain += 8;
                zk::hard::UpdateKmkV(r);
            }
        }
        // Tests the old mode, so m_nPreampMode must not be overwritten before this point.
        if (!m_nPreampMode)
            m_bPreampChanged = 1;
    }
    m_nPreampMode = mode;
    return true;
}

// Returns true only when the first oscillograph's threshold was recalculated as well, which needs
// following, a nonzero offset and the hardware object.
bool CChannel::SetThreshold(uint32_t adc)
{
    TAGChanRecord& r = Rec();
    r.nThreshADC = adc;
    TAGOscSettings& o = r.Osc[0];
    if (!o.bFollowThresh || o.nThreshOffset == 0)
        return false;
    CZelkorHard* hard = TheHard();
    if (!hard)
        return false;
    // The offset is in dB and cannot be added to ADC counts, hence the conversion there and back.
    const double dB = hard->Calc_Amp_dB(double(adc), m_nChannel, 0, 0);
    o.nThreshADC = hard->Calc_Amp_ADC(float(dB + o.nThreshOffset), m_nChannel, 0);
    return true;
}

void CChannel::SetOscThresholdADC(uint32_t osc, uint32_t adc, uint32_t referenceNv)
{
    if (osc > 1)
        return;
    TAGChanRecord& r = Rec();
    TAGOscSettings& o = r.Osc[osc];
    // Zero counts have no logarithm, so 0 dB stands in for them.
    const double dB = adc == 0 ? 0.0 : AmpDbFromAdc(double(adc), r.fAdcStep, referenceNv, r.nGain);
    if (!o.bFollowThresh) {
        o.nThreshADC = adc;
        o.fThreshdB = float(dB);
        o.bChanged = 1;
    } else if (o.nThreshOffset != 0) {
        CZelkorHard* hard = TheHard();
        const int e = o.nThreshOffset;
        // The main threshold is set so that adding the offset gives the requested level: 50 dB
        // with an offset of 6 puts it at 44. It is then rounded to a whole count and read back, so
        // the oscillograph's value is derived from the threshold really in force.
        r.fThreshdB = float(dB - e);
        if (hard) {
            r.nThreshADC = hard->Calc_Amp_ADC(r.fThreshdB, m_nChannel, 0);
            r.fThreshdB = float(hard->Calc_Amp_dB(double(r.nThreshADC), m_nChannel, 0, 0));
            o.nThreshADC = hard->Calc_Amp_ADC(float(r.fThreshdB + e), m_nChannel, 0);
        }
        o.bChanged = 1;
    } else {
        r.nThreshADC = adc;
        r.fThreshdB = float(dB);
    }
    r.bMainChanged = 1;
}

void CChannel::SetOscRecord(uint32_t osc, const void* source)
{
    if (osc > 1 || !source)
        return;
    TAGOscSettings& o = Rec().Osc[osc];
    std::memcpy(&o, source, sizeof o);
    // Keeps the base frequency from falling below the sampling frequency just copied in.
    if (o.nRate > o.nBaseRate)
        o.nBaseRate = o.nRate;
}

void CChannel::ApplyFilterSet()
{
    uint32_t slot = uint32_t(m_nReportedSlot);
    // No reported slot, or one beyond the filter sets, falls back to slot 0.
    if (m_nReportedSlot < 0 || slot >= m_Caps.nHighPassCount || slot >= 20)
        slot = 0;
    // Written into the capability block itself, so later calls find 1000 as well. A zero would
    // otherwise spread to every frequency below and make the durations 0.
    if (m_Caps.nSampling[slot] == 0)
        m_Caps.nSampling[slot] = 1000;
    TAGChanRecord& r = Rec();
    r.nHighPass = m_Caps.nHighPass[slot];
    r.nLowPass = m_Caps.nLowPass[slot];
    const uint32_t f = m_Caps.nSampling[slot];
    r.nBaseRate = f;
    for (TAGOscSettings& o : r.Osc) {
        o.nBaseRate = f;
        o.nRate = f;
        // The point count stays, so the duration has to follow the new frequency: 2000 points at
        // 4000 kHz last 500 microseconds.
        o.nDuration = OscDuration(o.nPoints, f);
    }
    r.bExtFilter = 0;
}

void CChannel::UpdateTimeOffset()
{
    CZelkorHard* hard = TheHard();
    if (!hard || !m_pRecords)
        return;
    const TAGChanRecord& first = m_pRecords[0];
    const uint32_t address = ChannelAddress(first);
    auto n = [&](uint32_t firmware) {
        return int32_t(hard->CountUpstreamChannels(first.nInput, address, firmware));
    };
    int32_t offset;
    switch (m_nFirmware) {
    case 20037:
        // Two counted channels give 5 x 2 - 5 = 5. In the cases below, one counted 20037 channel
        // gives -5 or -85, and any other firmware leaves the stored offset alone.
        offset = 5 * (n(20041) + n(20411) + n(20045) + n(20451)) - 5;
        break;
    case 20041:
    case 20411:
        offset = -5 * n(20037);
        break;
    case 20045:
    case 20451:
        offset = -80 - 5 * n(20037);
        break;
    default:
        return;
    }
    m_nTimeOffset = int16_t(offset);
}

std::unique_lock<CChannel::SettingsMutex> CChannel::LockSettings()
{
    // Being static, this one mutex serves all channels. It stays locked for as long as the caller
    // keeps the returned object, so dropping the result unlocks it at once.
    static SettingsMutex lock("CChannel::LockSettings (the channel settings)");
    return std::unique_lock(lock);
}

void CChannel::SetReplyState(int32_t state)
{
    std::lock_guard lock(m_Lock);
    m_nReplyState = state;
}

void CChannel::CountCommand(bool reset)
{
    std::lock_guard lock(m_Lock);
    // Reading and writing under one lock keeps two threads from losing a count.
    m_nCmdCount = reset ? 0 : m_nCmdCount + 1;
}

void CChannel::SetStateA(int32_t state)
{
    std::lock_guard lock(m_Lock);
    m_nStateA = state;
}

void CChannel::SetStateB(int32_t state)
{
    std::lock_guard lock(m_Lock);
    m_nStateB = state;
}

QString CChannel::ModuleVersion() const
{
    std::lock_guard lock(m_Lock);
    // The returned copy is made before the lock is released, so the caller's text cannot change
    // under it.
    return m_strModuleVersion;
}

void CChannel::SetModuleVersion(const QString& text)
{
    std::lock_guard lock(m_Lock);
    m_strModuleVersion = text;
}
