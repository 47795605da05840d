/*
 * Fills, repairs and derives values of channel records without reaching for the kernel or a
 * channel object. Private helpers give the defaults of each block, and SetRecordDefaults joins
 * them into a whole record; RepairLoadedRecord instead works on a record that already holds data,
 * filling zeros and writing the identity values it is given. Both depend on the order of their
 * steps, because later fields are derived from earlier ones. No lock is taken here, so the caller
 * must guard a record that other threads use.
 */
#include "ChanRecordRules.h"

#include <cmath>
#include <cstring>

namespace zk::hard
{

namespace
{

// DefaultChannelColor repeats this length as its divisor, so the two must change together. Index
// 80 gets entry 0 again.
const uint32_t kChannelColors[80] = {
    0x96C8FF, 0x00A0FF, 0x0000FF, 0x0000C0, 0xFFFF00, 0xC0D000, 0x809000, 0x506000, 0xFFB0FF, 0xD000D0,
    0xA000A0, 0x700080, 0xA0FFFF, 0x00D0D0, 0x009090, 0x006060, 0xFFC080, 0xFF8000, 0xB06000, 0x804800,
    0xC080FF, 0x8000FF, 0x6000D0, 0x400080, 0x00FF00, 0x00D000, 0x00A000, 0x007000, 0xFFA0D0, 0xFF60B0,
    0xC02090, 0x900060, 0x70FF00, 0x90D000, 0xB0A000, 0xC07000, 0x70FFC0, 0x90D0B0, 0xB0A090, 0xC07070,
    0x82B4FF, 0x0082FF, 0x1E1EFF, 0x1E1EC0, 0xEBEB00, 0xA2B200, 0x627200, 0x324200, 0xE192FF, 0xB21ED0,
    0x821EA0, 0x521E80, 0x82E1FF, 0x1EB2D0, 0x1E7290, 0x1E4260, 0xE1A280, 0xE16200, 0x924200, 0x622A00,
    0xA262FF, 0x621EFF, 0x421ED0, 0x221E80, 0x1EE100, 0x1EB200, 0x1E8200, 0x1E5200, 0xE182D0, 0xE142B0,
    0xA20090, 0x721E60, 0x52E100, 0x72B200, 0x928200, 0xA25200, 0x52E1C0, 0x72B2B0, 0x928290, 0xA25270,
};

// 2 V and 10 V full scale over 32768 counts.
constexpr float kStep2V = 61.03515625f;
// Microvolts per count: 10,000,000 / 32768 = 305.17578125.
constexpr float kStep10V = 305.17578125f;

// Oscillograph defaults of a stored kind (and line).
struct SOscKind {
    int32_t nGain;
    float fStep;
    uint32_t nBase, nRate, nPoints, nBuffer;
    int32_t nCalibMode; // -1: left as it is
};

SOscKind OscKindDefaults(uint16_t storedKind, uint16_t line)
{
    switch (storedKind) {
    case 2:
        return {34, kStep2V, 5000, 5000, 2000, 5000, -1};
    case 3:
        return {26, kStep2V, 2000, 2000, 2000, 4000, -1};
    case 4:
    case 5:
        return {26, kStep2V, 2000, 2000, 2000, 4000, 3};
    case 7:
        return {32, kStep2V, 2000, 2000, 2000, 4000, 3};
    default:
        if (line == 0)
            return {34, kStep10V, 1000, 1000, 2000, 2000, 0};
        return {36, kStep10V, 4000, 4000, 2000, 2000, 0};
    }
}

// Copies r.crColor, so the channel colour must be set before this runs.
void SetOscDefaults(TAGOscSettings& o, const TAGChanRecord& r, uint32_t oscNum, const SOscKind& k,
                    const SChanDefaults& d)
{
    o.nChannel = d.nChannel;
    o.nOscNum = oscNum;
    o.bOn = oscNum == 0 ? 1 : 0;
    o.crColor = r.crColor;
    o.bUseChanColor = 1;
    o.bRecord = 1;
    // A window count of 0 would leave no window to number; every channel then goes to window 1.
    o.nWindow = (d.nOscWindows ? d.nChannel % d.nOscWindows : 0) + 1;
    o.nRate = k.nRate;
    o.nPoints = k.nPoints;
    o.nDuration = OscDuration(k.nPoints, k.nRate);
    o.nPretrigger = 500;
    o.nSyncMode = 0;
    // Following with a zero offset ties the oscillograph to the main threshold:
    // CChannel::SetOscThresholdADC then changes the record's threshold and leaves the one in this
    // block alone.
    o.bFollowThresh = 1;
    o.nThreshOffset = 0;
    o.fThreshdB = 46.06f;
    o.nThreshADC = 33;
    o.bChanged = 0;
    o.nBaseRate = k.nBase;
    o.bPretrigOff = 0;
    o.nBufSize = k.nBuffer;
    o.nReserved152 = 0;
}

// Leaves nMode alone, since SetRecordDefaults writes it only for kinds that prescribe one. The
// values from nMode3Param to fSmax are repeated in RepairLoadedRecord as replacements for zeros,
// so change them in both places.
void SetCalibrDefaults(TAGCalibrDefMod& c)
{
    c.bOn = 0;
    c.nParam1 = 40;
    c.fParam2 = 0.004f;
    c.nParam3 = 10;
    c.nAmpCode = 63;
    c.nPeriodDiv = 1;
    c.bChanged = 0;
    c.nMode3Param = 1;
    c.fF1 = 164.5f;
    c.fF2 = 185.0f;
    c.fAmin = 100.0f;
    c.fSmin = 0.23f;
    c.fSmax = 1.2f;
    std::memset(c.bReserved64, 0, sizeof c.bReserved64);
}

void SetParDefaults(TAGParInput& p, int input)
{
    p.bEnabled = 0;
    p.fGain = 1.0f;
    p.fStep = 0.001220703125f;
    p.nRateMant = 5;
    p.nRatePow = 0;
    p.dK1 = input == 3 ? 0.02 : 1.563;
    p.dK2 = input == 3 ? 0.0 : -3200.0;
    p.bChanged = 0;
    p.nScaleMin = -20000;
    p.nScaleMax = 20000;
    std::memset(p.bReserved44, 0, sizeof p.bReserved44);
}

} // namespace

uint32_t DefaultChannelColor(uint32_t index)
{
    return kChannelColors[index % 80];
}

uint16_t EffectiveDeviceKind(uint16_t storedKind, uint16_t moduleFlags)
{
    if (storedKind >= 2)
        return storedKind;
    // MODFLAGS_COMPRESSED counts only once MODFLAGS_EXTENDED has matched; without the latter a
    // stored 0 or 1 is returned unchanged.
    if (HasModuleFlags(moduleFlags, MODFLAGS_EXTENDED))
        return HasModuleFlags(moduleFlags, MODFLAGS_COMPRESSED) ? 7 : 6;
    return storedKind;
}

void SetCapsDefaults(TAGChanCaps& caps, uint16_t kind)
{
    // Whatever is not set below stays 0. For kinds 2, 3 and 7 that includes both filter counts, as
    // neither filter table applies to them.
    std::memset(&caps, 0, sizeof caps);
    const bool big = kind == 2 || kind == 3 || kind == 7;
    caps.nAdcRange = big ? 65536 : 16384;
    caps.nAdcSpan = big ? 4000000 : 5000000;
    caps.nMinThresh = 1;
    // Half the ADC range less one: 65536 / 2 - 1 = 32767 and 16384 / 2 - 1 = 8191.
    caps.nMaxThresh = big ? 32767 : 8191;
    caps.nThreshWord = 1;
    caps.nMinGain = kind == 2 ? -14 : 20;
    caps.nMaxGain = kind == 2 ? 26 : 60;
    caps.nGainStep = 1;
    caps.nGainWord = 1;
    if (kind == 6) {
        static const uint32_t hp[6] = {30, 30, 30, 100, 100, 125};
        static const uint32_t lp[6] = {100, 300, 500, 200, 500, 175};
        static const uint16_t fs[6] = {2000, 4000, 4000, 2000, 4000, 2000};
        caps.nHighPassCount = caps.nLowPassCount = 6;
        for (int i = 0; i < 6; ++i) {
            caps.nHighPass[i] = hp[i];
            caps.nLowPass[i] = lp[i];
            caps.nSampling[i] = fs[i];
        }
    } else if (!big) {
        // These four pairs come without sampling frequencies, so nSampling stays 0 and
        // CChannel::ApplyFilterSet puts 1000 there when it uses the slot.
        static const uint32_t hp[4] = {100, 30, 50, 150};
        static const uint32_t lp[4] = {500, 350, 250, 100};
        caps.nHighPassCount = caps.nLowPassCount = 4;
        for (int i = 0; i < 4; ++i) {
            caps.nHighPass[i] = hp[i];
            caps.nLowPass[i] = lp[i];
        }
    }
    for (auto& pair : caps.nTimeRange) {
        pair[0] = 1;
        pair[1] = 0xFFFF;
    }
    uint32_t limits[4]; // limits 2-4 and the last capability word
    if (kind == 2)
        limits[0] = limits[1] = limits[2] = limits[3] = 5000;
    else if (kind == 3 || kind == 7)
        limits[0] = 4000, limits[1] = 2000, limits[2] = 2000, limits[3] = 4000;
    else
        limits[0] = 2000, limits[1] = 25, limits[2] = 1000, limits[3] = 2000;
    caps.nOscLimit[0] = 1000;
    caps.nOscLimit[1] = limits[0];
    caps.nOscLimit[2] = limits[1];
    caps.nOscLimit[3] = limits[2];
    caps.nOscLimit[4] = 0;
    caps.nOscExtra[0] = 5; // a 64-bit 5
    caps.nOscExtra[1] = 0;
    caps.nOscExtra[2] = limits[3];
    static const int32_t clb[7] = {1, 5, 63, 875, 1024, 4096, 40};
    for (int i = 0; i < 7; ++i)
        caps.ClbInfo.nValue[i] = clb[i];
    static const uint32_t par[8] = {1, 50, 0, 0, 1, 1, 4096, 5000};
    for (int i = 0; i < 8; ++i)
        caps.nParCaps[i] = par[i];
}

double KmkVForGain(float adcStep, double gainDb)
{
    const double power = std::pow(10.0, gainDb / 20.0);
    // For a finite gain the power is 0 only by underflow, for example at -7000 dB, and the test
    // avoids dividing by it. Normally a step of 305.18 at 34 dB gives 305.18 / 50.12 = 6.09
    // microvolts per count.
    return power == 0.0 ? 1.0 : double(adcStep) / power;
}

void UpdateKmkV(TAGChanRecord& r)
{
    // A factor that stays as it was is not written again: the window thread's conversions read it
    // without the settings lock while the hardware workers renew the factors of every channel.
    const double k = KmkVForGain(r.fAdcStep, r.nGain);
    for (TAGOscSettings& o : r.Osc)
        if (std::memcmp(&o.dKmkV, &k, sizeof k) != 0)
            o.dKmkV = k;
}

int32_t GainOffset(const TAGChanRecord& r)
{
    switch (EffectiveDeviceKind(r)) {
    case 2:
        // The default reference of 34 gives an offset of 0, and a reference of 40 gives 6.
        return r.nGainRef - 34;
    case 3:
    case 4:
    case 5:
        return r.nGainRef;
    case 7:
        return r.nPreampGain + r.nGainRef;
    default:
        return 0;
    }
}

uint32_t OscDuration(uint32_t points, uint32_t rateKHz)
{
    if (rateKHz == 0)
        return 0;
    // The product needs 64 bits, because more than 4,294,967 points times 1000 overflows 32. The
    // remainder is dropped, and a result too large for the return type is held at its maximum.
    const uint64_t d = uint64_t(points) * 1000u / rateKHz;
    return d > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(d);
}

void SetRecordDefaults(TAGChanRecord& r, const SChanDefaults& d)
{
    const uint16_t kind = EffectiveDeviceKind(r);
    // Two kinds are in play: this table goes by the stored kind and line, while the low-pass limit
    // and gain reference below go by the effective kind. A stored 0 that resolves to 7 thus takes
    // its gain from the line but gets 480 and 26.
    const SOscKind k = OscKindDefaults(r.nKind, r.nLine);

    r.nChannel = d.nChannel;
    r.crColor = DefaultChannelColor(d.nChannel);
    r.bSetupChanged = 0;
    std::memset(r.bReserved12, 0, sizeof r.bReserved12);
    r.bEnabled = 1;
    r.bShown = 1;
    r.nHighPass = 30;
    r.nLowPass = kind == 7 ? 480 : 500;
    r.nPreampGain = d.nPreampMode ? 8 : 0;
    // The gain includes the preamplifier correction, so that removing the correction later
    // (ClearPreampGain) gives the kind's gain again.
    r.nGain = k.nGain + r.nPreampGain;
    r.fAdcStep = k.fStep;
    // The two threshold values agree at 34 dB and the 10 V step: 33 x 305.18 = 10071 microvolts,
    // divided by 50.12 is 200.9, which is 46.06 dB over 1 microvolt.
    r.fThreshdB = 46.06f;
    r.nThreshADC = 33;
    r.bMainChanged = 0;
    r.bAutoThresh = 0;
    r.nBaseRate = k.nBase;
    r.nTimeOption = 0;
    r.nMaxThreshADC = d.nMaxThresh;
    std::memset(r.bReserved140, 0, sizeof r.bReserved140);
    r.nPulseCtrl = 500;
    r.nRearm = 500;
    r.nDeadTime = 32;
    r.nMaxDuration = 32000;
    r.bTimeChanged = 0;
    std::memset(r.bReserved196, 0, sizeof r.bReserved196);
    SetOscDefaults(r.Osc[0], r, 0, k, d);
    SetOscDefaults(r.Osc[1], r, 1, k, d);
    SetCalibrDefaults(r.Calibr);
    // A stored kind of 2 or 3 gives -1 here, so the calibrator mode the record already had
    // survives.
    if (k.nCalibMode >= 0)
        r.Calibr.nMode = k.nCalibMode;
    for (int i = 0; i < 4; ++i)
        SetParDefaults(r.Par[i], i);
    r.nGainRef = (kind == 3 || kind == 4 || kind == 5 || kind == 7) ? 26 : 34;
    r.nZeroOffset = 0;
    std::memset(r.bReserved1124, 0, sizeof r.bReserved1124);
    // Must follow the writes of nGain and fAdcStep, from which the factor is computed.
    UpdateKmkV(r);
}

void RepairLoadedRecord(TAGChanRecord& r, const SRecordLoad& load)
{
    // Comes before the display number repair, which copies nDevice and so needs the final address.
    if (load.bKeepAddress)
        SetChannelAddress(r, load.nAddress);
    r.Osc[1].nChannel = load.nChannel;
    r.Osc[0].nChannel = load.nChannel;
    r.nChannel = load.nChannel;
    if (r.nDisplayNum == 0)
        r.nDisplayNum = r.nDevice;

    TAGCalibrDefMod& c = r.Calibr;
    if (c.nMode3Param == 0)
        c.nMode3Param = 1;
    if (c.fF1 == 0.0f)
        c.fF1 = 164.5f;
    if (c.fF2 == 0.0f)
        c.fF2 = 185.0f;
    if (c.fAmin == 0.0f)
        c.fAmin = 100.0f;
    if (c.fSmin == 0.0f)
        c.fSmin = 0.23f;
    if (c.fSmax == 0.0f)
        c.fSmax = 1.2f;

    for (TAGOscSettings& o : r.Osc) {
        if (o.nRate != 0)
            continue;
        if (o.nPoints != 0 && o.nDuration != 0) {
            // OscDuration turned round: 2000 points in 500 microseconds give 4000 kHz.
            const uint64_t f = uint64_t(o.nPoints) * 1000u / o.nDuration;
            o.nRate = f > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(f);
        } else {
            o.nRate = 1000;
        }
    }
    if (r.nBaseRate == 0)
        r.nBaseRate = r.Osc[0].nBaseRate;

    // Applied after the repair above, so a display number from the caller wins over both the
    // stored one and the device number.
    if (load.nDisplayNum != 0)
        r.nDisplayNum = load.nDisplayNum;
    if (load.nLine != 0xFFFF)
        r.nLine = load.nLine;
    if (load.nInput != 0xFFFF)
        r.nInput = load.nInput;
    r.nDevCaps = load.nDevCaps == 0xFFFF ? 0 : load.nDevCaps;
    if (load.nKind != 0) {
        r.nKind = load.nKind;
        // Agrees with the mode OscKindDefaults gives kinds 4, 5 and 7. Only a kind passed by the
        // caller triggers it; a stored kind that is kept does not.
        if (load.nKind >= 4)
            c.nMode = 3;
    }
}

} // namespace zk::hard
