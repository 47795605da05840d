/*
 * Builds the default calibration record, clears its working areas and derives the weight norm and
 * the hit window from its settings. Clearing works on raw byte ranges, so it depends on the packed
 * layout that the assertions at the end pin down. The functions keep no state and touch nothing
 * but the record they are given or return.
 */
#include "CalibrParams.h"

#include "common/TextField.h"

#include <cstddef>
#include <cstring>

namespace
{

// Switches on the minimum, maximum and spread checks together. Run-time and reserved bytes are not
// written, so the record must have been zeroed before.
void SetLevelCheck(TAGClbLevelCheck& c, float min, float max, float delta, float threshold, float second,
                   float denominator)
{
    c.Use = 1;
    c.UseMin = 1;
    c.Min = min;
    c.UseMax = 1;
    c.Max = max;
    c.UseDelta = 1;
    c.Delta = delta;
    c.QualMin = 0;
    c.QualThreshold = threshold;
    c.QualSecond = second;
    c.QualDenominator = denominator;
}

} // namespace

TAGCalibrParams CCalibrParams::Defaults()
{
    TAGCalibrParams p;
    // Must come first: fields not assigned below, including reserved and run-time bytes, keep this
    // zero, so a stored record holds no stray memory.
    std::memset(&p, 0, sizeof(p));
    p.MaxSensorDist = 1000;
    p.MinVelocity = 2800;
    p.PackHits = 1;
    p.MinReceivers = 1;

    p.NT.Enable = 1;
    p.NT.Gain = 60;
    p.NT.AThExcess = 30;
    p.NT.Duration = 20;
    p.NT.QualDuration = 15;
    p.NT.ThreeSigma = 1;
    p.NT.Chauvenet = 1;
    p.NT.AutoStartCalibr = 1;
    SetLevelCheck(p.NT.ASL, 20.0f, 30.0f, 6.0f, 23.0f, 100.0f, 50.0f);
    SetLevelCheck(p.NT.STD, 0.5f, 3.0f, 2.0f, 1.0f, 6.0f, 10.0f);
    p.NT.Marker = 1;
    p.NT.ThreshMode = 1;
    // Mode 1 uses this excess: a mean level of 25 dB gives a threshold of 37 dB. The absolute 40
    // dB below matters only in mode 2.
    p.NT.ThreshExcess = 12;
    p.NT.ThreshAbs = 40;

    p.CT.Enable = 1;
    p.CT.TrialCount = 2;
    // With mode 0 the earlier gain is kept, so the start, step and minimum values below are only
    // prepared for the other modes.
    p.CT.GainMode = 0;
    p.CT.GainStart = 60;
    p.CT.GainStep = 4;
    p.CT.GainMin = 26;
    p.CT.ThreshMode = 0;
    p.CT.ThreshAbs = 40;
    p.CT.Marker = 1;
    p.CT.AutoStartCalibr = 1;

    // Both tables share the index k of Q.Par, so an entry must move in both: k = 2, the amplitude,
    // gets weight 1000 and pass level 0.7.
    static constexpr uint32_t weights[PARAM_COUNT] = {250, 1000, 1000, 1000, 500, 200, 200};
    static constexpr float levels[PARAM_COUNT] = {0.2f, 0.7f, 0.7f, 0.7f, 0.5f, 0.2f, 0.2f};
    for (int k = 0; k < PARAM_COUNT; ++k) {
        p.Q.Par[k].Weight = weights[k];
        p.Q.Par[k].MinLevel = levels[k];
    }
    p.Q.MinTotal = 0.2f;

    p.EmitMode = 1;
    p.EmitAmplitude = 10;
    p.EmitInterval = 1;
    p.EmitCount = 7;
    p.Marker = 1;
    p.RestoreGainThresh = 1;
    p.AskSaveStats = 1;
    p.Reserved672 = 75;
    p.QualMultiplier = 5;
    return p;
}

void CCalibrParams::ClearRunTime(TAGCalibrParams& p)
{
    // Both ends are inclusive, hence the + 1 in the length: 68 to 115 is 48 bytes. The ranges 176
    // to 191 and 212 to 243 lie inside NT.ASL, at its offsets 28 and 64, and leave the settings
    // between them intact.
    static constexpr struct {
        size_t first;
        size_t last;
    } ranges[] = {{68, 115},  {176, 191}, {212, 243}, {272, 287}, {308, 339},
                  {364, 435}, {484, 531}, {596, 631}, {720, 775}};
    auto* bytes = reinterpret_cast<uint8_t*>(&p);
    for (const auto& r : ranges)
        std::memset(bytes + r.first, 0, r.last - r.first + 1);
}

float CCalibrParams::ComputeNorm(const TAGCalibrParams& p)
{
    // 64 bits keep seven 32-bit weights from overflowing. The default weights add up to 4150,
    // giving a norm of about 0.000241.
    int64_t sum = 0;
    for (int k = 0; k < PARAM_COUNT; ++k)
        sum += int32_t(p.Q.Par[k].Weight);
    return sum > 0 ? 1.0f / float(sum) : 1.0f;
}

uint32_t CCalibrParams::PackWindowUs(const TAGCalibrParams& p)
{
    if (p.MinVelocity == 0)
        return 0;
    // Millimetres divided by m/s give milliseconds, hence the factor 1000. The defaults give 1000
    // x 1000 / 2800 = 357 us. Working in double avoids 32-bit overflow for long distances.
    return uint32_t(RoundToInt(double(p.MaxSensorDist) * 1000.0 / double(p.MinVelocity)));
}

// A field added or resized ahead of these offsets stops the build here, before ClearRunTime could
// wipe settings or stored records be misread.
static_assert(offsetof(TAGCalibrParams, LocGateOn) == 52);
static_assert(offsetof(TAGCalibrParams, NT) == 116);
static_assert(offsetof(TAGCalibrParams, NT.ASL) == 148);
static_assert(offsetof(TAGCalibrParams, NT.STD) == 244);
static_assert(offsetof(TAGCalibrParams, NT.ThreshAbs) == 360);
static_assert(offsetof(TAGCalibrParams, CT) == 436);
static_assert(offsetof(TAGCalibrParams, CT.AutoStartCalibr) == 480);
static_assert(offsetof(TAGCalibrParams, Q) == 532);
static_assert(offsetof(TAGCalibrParams, Q.MinTotal) == 592);
static_assert(offsetof(TAGCalibrParams, EmitMode) == 632);
static_assert(offsetof(TAGCalibrParams, Reserved672) == 672);
static_assert(offsetof(TAGCalibrParams, QualMultiplier) == 712);
static_assert(offsetof(TAGCalibrParams, CalibrModes) == 716);
