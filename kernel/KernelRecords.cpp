// Decoders of the kernel's fixed records (see KernelRecords.h).
#include "KernelRecords.h"

#include <QIODevice>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zk::records
{

namespace
{

// Data-file record kinds a hit can be stored as: the old 44-byte form and the present form.
constexpr uint32_t KIND_OLD_HIT = 0;
constexpr uint32_t KIND_HIT = 5;

constexpr uint32_t SaturateDword(uint64_t v)
{
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(v);
}

// Bit n of word as 0 or 1, and the group of width bits starting at n.
constexpr uint32_t Bits(uint32_t word, unsigned n, unsigned width)
{
    return (word >> n) & ((1u << width) - 1);
}

} // namespace

int ExtractTimeDigit(uint16_t word)
{
    switch (TimeQuantCode(word, 10)) {
    case 4:
        return 1;
    case 6:
        return 2;
    default:
        return 0;
    }
}

uint32_t AeTimeAbsDiff(const TAG_AETIME& a, const TAG_AETIME& b)
{
    const int64_t seconds = int64_t(a.nSec) - int64_t(b.nSec);
    if (seconds > 4293 || seconds < -4293)
        return AETIME_DIFF_SATURATED;
    // Taken in 64 bits: from 2148 s apart the microseconds no longer fit 32 signed bits, and such
    // differences saturate like the larger ones instead of wrapping.
    const int64_t us = seconds * 1000000 + int64_t(a.nMicroSec) - int64_t(b.nMicroSec);
    const uint64_t magnitude = uint64_t(us < 0 ? -us : us);
    return magnitude > AETIME_DIFF_SATURATED ? AETIME_DIFF_SATURATED : uint32_t(magnitude);
}

int IsEventLater(const TAG_AETIME& a, const TAG_AETIME& b, uint8_t keyA, uint8_t keyB)
{
    if (int32_t(a.nSec) != int32_t(b.nSec))
        return int32_t(a.nSec) > int32_t(b.nSec) ? 1 : 0;
    if (uint32_t(a.nMicroSec) != uint32_t(b.nMicroSec))
        return uint32_t(a.nMicroSec) > uint32_t(b.nMicroSec) ? 1 : 0;
    return keyA > keyB ? 1 : 0;
}

int TimeDiffWithin(const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b, int correct, int window, int* diff)
{
    const int32_t n = int32_t(a.Time.nSec - b.Time.nSec);
    const int64_t far = int64_t(window / 1000000) + 1;
    if ((n < 0 ? -int64_t(n) : int64_t(n)) > far) {
        if (diff)
            *diff = n > 0 ? 1 : -1;
        return 0;
    }
    int64_t usA = a.Time.nMicroSec;
    int64_t usB = b.Time.nMicroSec;
    if (correct) {
        // Each time moved to the peak: the rise time rounded half away from zero.
        usA += int64_t(std::round(ExtractData(a, 16)));
        usB += int64_t(std::round(ExtractData(b, 16)));
    }
    const int64_t d = int64_t(n) * 1000000 + usA - usB;
    if (diff)
        *diff = int(d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : d));
    const uint64_t magnitude = uint64_t(d < 0 ? -d : d);
    return magnitude < uint64_t(uint32_t(window)) ? 1 : 0;
}


uint32_t RoundToDword(double x)
{
    // The system's rounding (halves away from zero) over the unsigned 32-bit range.
    if (!(x > 0)) // also NaN
        return 0;
    const double r = std::round(x);
    return r >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(r);
}

// ---- hits ----

double ExtractData(const TAG_EV_DATA_OUT& hit, uint16_t code, const SHitChannelFacts& facts)
{
    switch (code) {
    case 5:
        return HitAmpCode(hit);
    case 15:
        return HitDurationCode(hit);
    case 16:
        return HitRiseCode(hit);
    case 17:
        return HitCountsCode(hit);
    case 18:
        return HitFrequencyCode(hit, HitDurationCode(hit));
    case 9: {
        const double r = ExtractData(hit, 16, facts);
        return r == 0 ? 0 : ExtractData(hit, 15, facts) / r;
    }
    case 10: {
        const uint32_t c = HitCountsCode(hit);
        return c == 0 ? 0 : facts.dExactAmpMkV / c;
    }
    case 25: {
        const uint32_t c = HitCountsCode(hit);
        if (c == 0)
            return 0;
        if (facts.nThreshold == 0)
            return c;
        const uint32_t a = HitAmpCode(hit);
        // ln(0) has no value: a hit without amplitude gives 0 instead of minus infinity.
        if (a == 0)
            return 0;
        return std::log(double(a) / facts.nThreshold) / c;
    }
    default:
        return 0;
    }
}

void CompleteOldHit(TAG_EV_DATA_OUT& hit)
{
    hit.nResult[2] = HIT_NO_VALUE;
    hit.nGain = 0;
}

// ---- averaged records ----

uint32_t ExtractAvData(const TAG_EV_AVG_OUT& rec, uint8_t code, double kMkVSdo)
{
    const bool compressed = IsCompressedAverages(rec);
    const uint32_t x = rec.wAvgFlags;
    const uint32_t f = rec.bNoiseFlags;
    const uint32_t high = rec.wHigh;
    switch (code) {
    case 0:
        return rec.wHits + Bits(f, 4, 2) * 65536u;
    case 19:
        return rec.wLostHits + Bits(f, 6, 2) * 65536u;
    case 25:
        return compressed ? rec.dwNoiseSum : rec.dwNoiseSum + Bits(f, 3, 1) * 65536u;
    case 5:
        return compressed ? SaturateDword(ShortReal(rec.wAmp)) : rec.wAmp + Bits(x, 3, 1) * 65536u;
    case 15:
        return compressed ? SaturateDword(ShortReal(rec.wDuration)) : rec.wDuration + Bits(x, 0, 3) * 65536u;
    case 16:
        return compressed ? SaturateDword(ShortReal(rec.wRiseTime)) : rec.wRiseTime + Bits(x, 4, 3) * 65536u;
    case 17:
        return compressed ? SaturateDword(ShortReal(rec.wCounts)) : rec.wCounts + Bits(x, 7, 1) * 65536u;
    case 10:
        return compressed ? rec.wMaxAmp : rec.wMaxAmp + Bits(high, 9, 1) * 65536u;
    case 9: {
        if (!compressed)
            return (Bits(high, 8, 1) * 65536u + rec.wSigLevel) * 100u;
        // The divisor is a short real too: its mantissa part in the noise extension word, its
        // exponent in the top bits of the high word.
        const uint64_t divisor = ShortReal(uint16_t((rec.wNoiseExt & 0x0FFF) | (high & 0xF000)));
        if (divisor == 0)
            return 0;
        return RoundToDword(double(ShortReal(rec.wSigLevel)) * 100.0 / double(divisor));
    }
    case 8: {
        const uint32_t v = (high & 0xFF) * 65536u + rec.wRms;
        if (!compressed)
            return v;
        // 19-bit mantissa, 5-bit exponent: the RMS integral in quanta.
        const uint64_t s = uint64_t(v & 0x7FFFF) << (v >> 19);
        const double q = ExtractTimeQuant(uint16_t(f), 0);
        return RoundToDword(std::sqrt(q * double(s) / 1000000.0) * 10.0 * kMkVSdo);
    }
    default:
        return 0;
    }
}

double ConvertEnergy(const TAG_EV_AVG_OUT& rec, bool energyCorrection)
{
    const uint32_t n = ExtractAvData(rec, 0);
    if (n == 0)
        return 0;
    if (rec.wAvgFlags != 0)
        return rec.dEnergy / n;
    double factor = 2.0;
    if (energyCorrection) {
        const SOldAverages old = OldAverages(rec);
        factor = old.dwCounts == 0 ? 1.0 : double(old.dwDuration) / old.dwCounts * 0.5;
    }
    return factor * rec.dEnergy / n;
}

SOldAverages OldAverages(const TAG_EV_AVG_OUT& rec)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&rec);
    SOldAverages old;
    std::memcpy(&old.dwDuration, p + 32, 4);
    std::memcpy(&old.dwAmp, p + 36, 4);
    std::memcpy(&old.dwRiseTime, p + 40, 4);
    std::memcpy(&old.dwCounts, p + 44, 4);
    std::memcpy(&old.wMaxAmp, p + 48, 2);
    return old;
}

// ---- universal averaged records, channel commands ----

uint32_t ExtractUAvData(const TAG_UNI_AVG_OUT& rec, uint8_t code)
{
    const TAG_UNI_SUM* sum = nullptr;
    uint32_t divisor = rec.dwHits;
    switch (code) {
    case 5:
        sum = &rec.Amp;
        break;
    case 15:
        sum = &rec.Duration;
        break;
    case 16:
        sum = &rec.RiseTime;
        break;
    case 17:
        sum = &rec.Counts;
        break;
    case 11:
        sum = &rec.Energy;
        break;
    case 8:
        sum = &rec.Rms;
        divisor = rec.dwNoiseCount;
        break;
    case 9:
    case 25:
        sum = &rec.SigLevel;
        divisor = rec.dwNoiseCount;
        break;
    case 10:
        return rec.dwMaxAmp;
    default:
        return 0;
    }
    if (divisor == 0)
        return 0;
    return RoundToDword(double(UniSum(*sum)) / divisor);
}

uint32_t ExtractChData(const void* data, uint8_t code)
{
    uint16_t d[6];
    std::memcpy(d, data, sizeof d);
    const uint32_t d5 = d[5];
    switch (code) {
    case 21:
        return d[3] + Bits(d5, 6, 1) * 65536u;
    case 22:
        return d[2] + Bits(d5, 4, 1) * 65536u;
    case 23:
        return d[1] + Bits(d5, 2, 1) * 65536u;
    case 24:
        return d[0] + Bits(d5, 0, 1) * 65536u;
    default:
        return 0;
    }
}

// ---- reading a hit back from a data file ----

int ReadHitAt(QIODevice& file, std::span<const uint64_t> cmdPositions, TAG_EV_DATA_OUT& hit)
{
    const qint64 hitPos = file.pos();
    uint32_t head = 0;
    if (file.read(reinterpret_cast<char*>(&head), sizeof head) != qint64(sizeof head))
        return 0;
    const uint32_t kind = head & 0xFFFF;
    if (kind == KIND_HIT) {
        if (file.read(reinterpret_cast<char*>(&hit), sizeof hit) != qint64(sizeof hit))
            return 0;
    } else if (kind == KIND_OLD_HIT) {
        if (file.read(reinterpret_cast<char*>(&hit), OLD_HIT_SIZE) != qint64(OLD_HIT_SIZE))
            return 0;
        CompleteOldHit(hit);
    } else {
        return 0;
    }
    if (hit.nGain != 0)
        return 1;
    // The gain in force is D0 of the channel's last gain command before the hit. Searching the
    // list from its end, the first record that matches is that last one.
    for (auto it = cmdPositions.rbegin(); it != cmdPositions.rend(); ++it) {
        if (hitPos < 0 || *it >= uint64_t(hitPos))
            continue;
        TAG_CH_INFO_OUT cmd;
        if (!file.seek(qint64(*it) + 4) ||
            file.read(reinterpret_cast<char*>(&cmd), sizeof cmd) != qint64(sizeof cmd))
            continue;
        if (cmd.wChannel == hit.wChannel) {
            hit.nGain = cmd.wData[0];
            break;
        }
    }
    return 1;
}

} // namespace zk::records
