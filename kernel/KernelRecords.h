// The kernel's fixed records and the pure decoders of their fields.
//
// These records are what the kernel hands out: one per AE hit, one per averaging interval and
// channel, one per parametric sample, one per channel command, one per time marker. The same bytes
// are the payloads of the data-file record stream and the elements of the block arrays the program
// reads directly, so every layout here is a file format: little-endian, packed, sized by
// static_assert. This header is the only place these layouts are declared.
//
// Values wider than 16 bits keep their low 16 bits in their own word and their high bits in a
// shared extension word; times are counted in time quanta whose size is a 3-bit code of that word.
// The functions in zk::records decode the fields. They take the record and, where a value depends
// on the channel (a microvolt factor, a threshold, the device's energy correction), that fact as a
// plain argument, so they run without a kernel; the CKernel decoder members fetch the channel facts
// and forward here.
#pragma once

#include <cstdint>
#include <span>

class QIODevice;

#pragma pack(push, 1)

// A time stamp: the system's 32-bit time in seconds and the microseconds within that second.
struct TAG_AETIME {
    uint32_t nSec;     // 0
    int32_t nMicroSec; // 4: 0 to 999999
};
static_assert(sizeof(TAG_AETIME) == 8);

// One AE hit (data-file kind 5).
struct TAG_EV_DATA_OUT {
    TAG_AETIME Time;    // 0
    uint16_t wChannel;  // 8: channel index, 0-based
    uint16_t wAmp;      // 10: amplitude, low 16 bits (ADC units)
    uint16_t wDuration; // 12: duration, low 16 bits (time quanta; never 0)
    // 14: extension word: bits 0-2 duration bits 16-18; bit 3 amplitude bit 16; bits 4-6 rise-time
    // bits 16-18; bit 7 counts bit 16; bits 8-9 second-count bits 16-17; bits 10-12 time-quantum
    // code; bits 13-15 start number. 0 for channels of older modules.
    uint16_t wFlags;
    uint16_t wRiseTime; // 16: rise time, low 16 bits (time quanta)
    uint16_t wFlagsA;   // 18: bit 0 device flag 0x2000, bit 1 device flag 0x1000
    uint16_t wCounts;   // 20: counts, low 16 bits
    uint16_t wLocAtten; // 22: 0 from the kernel; the location engine's attenuation
    // 24, 26, 28: with a non-zero extension word the second count (low 16 bits) and the low and
    // high halves of the packed energy value; with extension word 0 the raw energy digits 0, 1, 2.
    uint16_t wEnergy[3];
    uint16_t wFlagsB;   // 30: bits 0-3 device flags 0x4000, 0x800, 0x200, 0x100; bits 4-15 location
    uint16_t wLocTime;  // 32: 0 from the kernel; the location engine's time offset
    uint8_t bLocStatus; // 34: 0 from the kernel; the location engine's status
    uint8_t bSubMicro;  // 35: (time in tenths of a microsecond mod 10) x 10
    int32_t nResult[3]; // 36, 40, 44: result values, HIT_NO_VALUE when empty
    int32_t nGain;      // 48: gain in dB at the time of the hit
};
static_assert(sizeof(TAG_EV_DATA_OUT) == 52);

// Size of the old hit form (data-file kind 0): a TAG_EV_DATA_OUT without offsets 44-51.
inline constexpr uint32_t OLD_HIT_SIZE = 44;

// The averaged parameters and noise of one channel in one averaging interval (data-file kind 4).
// Assembled from the averages record and the noise record of the same interval.
struct TAG_EV_AVG_OUT {
    TAG_AETIME Time;        // 0
    uint16_t wChannel;      // 8
    uint16_t wNoiseCount;   // 10: number of noise measurements in the interval
    uint32_t dwNoiseSum;    // 12: noise amplitude sum (code 25), low 16 bits; bit 16 in bNoiseFlags
    uint16_t wHits;         // 16: hit count (code 0), low 16 bits
    uint16_t wLostHits;     // 18: lost-hit count (code 19), low 16 bits
    uint8_t bReserved20[4]; // 20
    double dEnergy;         // 24: the device's 64-bit energy sum as a real
    // 32-49: plain and compressed forms. The old form (averages extension word 0) holds u32
    // duration, amplitude, rise time and counts at 32, 36, 40, 44 and the u16 maximum amplitude at
    // 48 instead: read them with OldAverages().
    uint16_t wDuration; // 32: code 15
    uint16_t wAmp;      // 34: code 5
    uint16_t wRiseTime; // 36: code 16
    uint16_t wCounts;   // 38: code 17
    uint16_t wDevice;   // 40: device word, carried unchanged
    // 42: plain form: bits 0-7 RMS bits 16-23, bit 8 signal-level bit 16, bit 9 maximum-amplitude
    // bit 16. Compressed form: bits 0-7 with wRms a 24-bit RMS integral, bits 12-15 the exponent of
    // the signal-level divisor.
    uint16_t wHigh;
    uint16_t wMaxAmp;   // 44: code 10, low 16 bits
    uint16_t wSigLevel; // 46: code 9
    uint16_t wRms;      // 48: code 8, low 16 bits
    uint16_t wAvgFlags; // 50: averages extension word (hit extension layout for bits 0-7, 13-15)
    int8_t cGain;       // 52: gain in dB reported with the noise
    // 53: bits 0-2 time-quantum code of durations, rise times and the RMS integral; bit 3 code-25
    // bit 16; bits 4-5 hit-count bits 16-17; bits 6-7 lost-hit-count bits 16-17
    uint8_t bNoiseFlags;
    uint16_t wModuleFlags;   // 54: the channel's module flags (decide plain or compressed form)
    uint16_t wNoiseExt;      // 56: bits 13-15 start number; bits 0-11 signal-level divisor mantissa
    uint8_t bReserved58[14]; // 58
};
static_assert(sizeof(TAG_EV_AVG_OUT) == 72);

// One parametric-input sample (data-file kind 3).
struct TAG_EV_PARAM_OUT {
    TAG_AETIME Time;    // 0
    uint16_t wChannel;  // 8
    uint16_t wWeight;   // 10: sample weight (divisor)
    uint16_t wValue[4]; // 12: inputs 1 to 4
};
static_assert(sizeof(TAG_EV_PARAM_OUT) == 20);

// One channel command or status report (data-file kind 1). D5 holds bit 16 of D0 (bit 0), D1
// (bit 2), D2 (bit 4) and D3 (bit 6) for channels of extended modules.
struct TAG_CH_INFO_OUT {
    TAG_AETIME Time;   // 0
    uint16_t wChannel; // 8
    uint16_t wCode;    // 10: command code
    uint16_t wData[8]; // 12: D0 to D7
};
static_assert(sizeof(TAG_CH_INFO_OUT) == 28);

// A time marker (data-file kind 6).
struct TAG_MARKER_OUT {
    TAG_AETIME Time;   // 0: the data manager's current block time
    uint32_t dwNumber; // 8
};
static_assert(sizeof(TAG_MARKER_OUT) == 12);

// A text marker (data-file kind 7): the text is a fixed 8-bit text field whose last byte is 0.
struct TAG_MARKER_TEXT {
    uint32_t dwNumber; // 0
    char szText[68];   // 4
};
static_assert(sizeof(TAG_MARKER_TEXT) == 72);

// A 64-bit sum stored high word first.
struct TAG_UNI_SUM {
    uint32_t dwHigh;
    uint32_t dwLow;
};
static_assert(sizeof(TAG_UNI_SUM) == 8);

// Universal averaged record (data-file kind 33). The kernel never builds it; it keeps it when a
// data file holds it. Fields the kernel does not read are carried unchanged.
struct TAG_UNI_AVG_OUT {
    TAG_AETIME Time;         // 0
    uint16_t wChannel;       // 8
    uint8_t bReserved10[6];  // 10
    uint32_t dwHits;         // 16: hit count N
    uint8_t bReserved20[12]; // 20
    TAG_UNI_SUM Amp;         // 32: code 5
    TAG_UNI_SUM Duration;    // 40: code 15
    TAG_UNI_SUM RiseTime;    // 48: code 16
    TAG_UNI_SUM Counts;      // 56: code 17
    TAG_UNI_SUM Energy;      // 64: code 11
    uint8_t bReserved72[12]; // 72
    TAG_UNI_SUM Rms;         // 84: code 8
    uint32_t dwMaxAmp;       // 92: code 10
    TAG_UNI_SUM SigLevel;    // 96: codes 9 and 25
    uint32_t dwNoiseCount;   // 104: noise count M
    uint8_t bReserved108[4]; // 108
};
static_assert(sizeof(TAG_UNI_AVG_OUT) == 112);

// Universal single-input parametric record (data-file kind 34), carried unchanged by the kernel.
struct TAG_UNI_PARAM_OUT {
    TAG_AETIME Time;        // 0
    uint16_t wChannel;      // 8
    uint16_t wReserved10;   // 10
    float fValue;           // 12
    uint8_t bInput;         // 16: input number, from 1
    uint8_t bReserved17[3]; // 17
};
static_assert(sizeof(TAG_UNI_PARAM_OUT) == 20);

#pragma pack(pop)

// Result values of a hit: no value, and (in location-filtered files) taken by another event.
inline constexpr int32_t HIT_NO_VALUE = -1000000001; // bit pattern 0xC46535FF
inline constexpr int32_t HIT_TAKEN = -1000000002;    // bit pattern 0xC46535FE

// Module flags of a channel record: extended records (extension words present) and the
// compressed averages form. A flag set counts only when all bits of the mask are present.
inline constexpr uint16_t MODFLAGS_EXTENDED = 0x1001;
inline constexpr uint16_t MODFLAGS_COMPRESSED = 0x8001;

inline constexpr bool HasModuleFlags(uint32_t flags, uint32_t mask)
{
    return (flags & mask) == mask;
}

namespace zk::records
{

// ---- time quanta ----

// The 3-bit time-quantum code at bit position shift of word.
inline constexpr unsigned TimeQuantCode(uint16_t word, int shift)
{
    return (shift >= 0 && shift < 16) ? (word >> shift) & 7u : 0u;
}

// The time quantum in microseconds of the code at shift: 2 -> 2, 4 -> 0.5, 6 -> 0.25, other -> 1.
inline double ExtractTimeQuant(uint16_t word, int shift)
{
    switch (TimeQuantCode(word, shift)) {
    case 2:
        return 2.0;
    case 4:
        return 0.5;
    case 6:
        return 0.25;
    default:
        return 1.0;
    }
}

// Decimal digits a time in microseconds needs, by the hit code at bits 10-12: 4 -> 1, 6 -> 2, else 0.
int ExtractTimeDigit(uint16_t word);

// The start number a device stamps into bits 13-15 of an extension word.
inline constexpr unsigned StartNumber(uint16_t ext)
{
    return ext >> 13;
}

// ---- time stamps ----

// Magnitude of a - b in microseconds, saturating at 0x7FFFFFFE: when the seconds differ by more
// than 4293 in either direction, and whenever the magnitude would not fit a signed 32-bit value.
uint32_t AeTimeAbsDiff(const TAG_AETIME& a, const TAG_AETIME& b);
inline constexpr uint32_t AETIME_DIFF_SATURATED = 0x7FFFFFFE;

// 1 when a is later than b (seconds compared signed, then microseconds unsigned); for equal stamps
// 1 when keyA > keyB; else 0.
int IsEventLater(const TAG_AETIME& a, const TAG_AETIME& b, uint8_t keyA, uint8_t keyB);

// Whether two hits lie within window microseconds of each other. When their seconds differ by
// more than window / 1000000 + 1, *diff (when given) gets only the sign (1 or -1) and the result
// is 0. Otherwise *diff = a - b in microseconds (with correct set, each hit's rounded rise time,
// field 16, is added to its own microseconds first) and the result is 1 when |*diff| < window.
int TimeDiffWithin(const TAG_EV_DATA_OUT& a, const TAG_EV_DATA_OUT& b, int correct, int window, int* diff);

// ---- short reals and energy digits ----

// A 16-bit short real: 11-bit mantissa (bits 0-10) shifted left by the 5-bit exponent (bits 11-15).
inline constexpr uint64_t ShortReal(uint16_t w)
{
    return uint64_t(w & 0x7FFu) << (w >> 11);
}

// Four 16-bit digits, least significant first, as a real: d0 + d1 x 2^16 + d2 x 2^32 + d3 x 2^48.
inline double ComposeEnergy(uint16_t d0, uint16_t d1, uint16_t d2, uint16_t d3)
{
    return double(d0) + double(d1) * 65536.0 + double(d2) * 4294967296.0 + double(d3) * 281474976710656.0;
}

// A non-negative real rounded half away from zero into 0..0xFFFFFFFF (saturating; NaN gives 0).
uint32_t RoundToDword(double x);

// ---- hits ----

// What ExtractData needs of the hit's channel for codes 10 and 25.
struct SHitChannelFacts {
    double dExactAmpMkV = 0; // exact peak amplitude of this hit in microvolts (code 10)
    uint32_t nThreshold = 0; // channel threshold in ADC units (code 25)
};

// True for the codes whose value depends on SHitChannelFacts.
inline constexpr bool HitCodeNeedsChannel(uint16_t code)
{
    return code == 10 || code == 25;
}

// Value of field code of a hit: 5 amplitude (ADC), 15 duration (us), 16 rise time (us), 17 counts,
// 18 average frequency (kHz), 9 duration / rise time, 10 exact amplitude (uV) / counts,
// 25 ln(amplitude / threshold) / counts; 0 for any other code.
double ExtractData(const TAG_EV_DATA_OUT& hit, uint16_t code, const SHitChannelFacts& facts = {});

// The values of codes 5, 15, 16, 17 and 18 as ExtractData gives them, inline for the loops over
// many hits (ExtractData takes them from here).
inline uint32_t HitAmpCode(const TAG_EV_DATA_OUT& h)
{
    return h.wAmp + ((h.wFlags >> 3) & 1u) * 65536u;
}
inline uint32_t HitCountsCode(const TAG_EV_DATA_OUT& h)
{
    return h.wCounts + ((h.wFlags >> 7) & 1u) * 65536u;
}
inline double HitDurationCode(const TAG_EV_DATA_OUT& h)
{
    return ExtractTimeQuant(h.wFlags, 10) * (h.wDuration + (h.wFlags & 7u) * 65536u);
}
inline double HitRiseCode(const TAG_EV_DATA_OUT& h)
{
    return ExtractTimeQuant(h.wFlags, 10) * (h.wRiseTime + ((h.wFlags >> 4) & 7u) * 65536u);
}
// RoundToInt of codes 15 and 16 in integers: a count of quanta times 2, 1, 0.5 or 0.25 rounds
// (halves away from zero) to 2q, q, (q + 1) / 2 or (q + 2) / 4.
inline uint32_t RoundedQuanta(uint16_t flags, uint32_t quanta)
{
    switch (TimeQuantCode(flags, 10)) {
    case 2:
        return 2 * quanta;
    case 4:
        return (quanta + 1) / 2;
    case 6:
        return (quanta + 2) / 4;
    default:
        return quanta;
    }
}
inline uint32_t HitDurationRounded(const TAG_EV_DATA_OUT& h)
{
    return RoundedQuanta(h.wFlags, h.wDuration + (h.wFlags & 7u) * 65536u);
}
inline uint32_t HitRiseRounded(const TAG_EV_DATA_OUT& h)
{
    return RoundedQuanta(h.wFlags, h.wRiseTime + ((h.wFlags >> 4) & 7u) * 65536u);
}
// Code 18 of a hit whose code 15 is duration.
inline double HitFrequencyCode(const TAG_EV_DATA_OUT& h, double duration)
{
    if (duration == 0)
        return 0;
    if (h.wFlags == 0)
        return h.wCounts * 1000.0 / duration;
    // The second count, when the device gives one, is the count the frequency is taken from.
    const uint32_t n = ((h.wFlags >> 8) & 3u) * 65536u + h.wEnergy[0];
    if (n != 0)
        return n * 500.0 / duration;
    return HitCountsCode(h) * 1000.0 / duration;
}

// Hit energy in ADC units squared. energyCorrection (the channel's device corrects the raw
// energy) matters only for hits of older modules (extension word 0).
inline constexpr bool HitEnergyNeedsChannel(const TAG_EV_DATA_OUT& hit)
{
    return hit.wFlags == 0;
}
inline double ConvertEnergy(const TAG_EV_DATA_OUT& hit, bool energyCorrection)
{
    if (hit.wFlags != 0) {
        // 27-bit mantissa in bits 5-31, 5-bit exponent in bits 0-4.
        const uint32_t v = (uint32_t(hit.wEnergy[2]) << 16) | hit.wEnergy[1];
        return double(uint64_t(v >> 5) << (v & 31));
    }
    double factor = 2.0;
    if (energyCorrection)
        factor = hit.wCounts == 0 ? 1.0 : double(hit.wDuration) / hit.wCounts * 0.5;
    return factor * ComposeEnergy(hit.wEnergy[0], hit.wEnergy[1], hit.wEnergy[2], uint16_t(hit.wFlags >> 12));
}

// Completes a hit read in the old 44-byte form: result value 3 empty, gain 0.
void CompleteOldHit(TAG_EV_DATA_OUT& hit);

// ---- averaged records ----

inline bool IsCompressedAverages(const TAG_EV_AVG_OUT& rec)
{
    return HasModuleFlags(rec.wModuleFlags, MODFLAGS_COMPRESSED);
}

// True when code of this record needs the channel's oscillogram microvolt factor (RMS, compressed).
inline bool AvCodeNeedsChannel(const TAG_EV_AVG_OUT& rec, uint8_t code)
{
    return code == 8 && IsCompressedAverages(rec);
}

// Value of field code of an averaged record in the plain or compressed form (the old form is read
// with OldAverages): 0 hits, 19 lost hits, 25 noise sum, 5, 15, 16, 17 amplitude, duration,
// rise time and counts, 10 maximum amplitude, 9 signal level x 100, 8 RMS. kMkVSdo is the
// channel's microvolt factor of oscillogram samples (used by code 8 of the compressed form).
uint32_t ExtractAvData(const TAG_EV_AVG_OUT& rec, uint8_t code, double kMkVSdo = 1.0);

// Energy of one averaging interval: the energy sum per hit. energyCorrection matters only for the
// old form (averages extension word 0).
inline constexpr bool AvgEnergyNeedsChannel(const TAG_EV_AVG_OUT& rec)
{
    return rec.wAvgFlags == 0;
}
double ConvertEnergy(const TAG_EV_AVG_OUT& rec, bool energyCorrection);

// The sums of the old averages form (averages extension word 0).
struct SOldAverages {
    uint32_t dwDuration; // 32
    uint32_t dwAmp;      // 36
    uint32_t dwRiseTime; // 40
    uint32_t dwCounts;   // 44
    uint16_t wMaxAmp;    // 48
};
SOldAverages OldAverages(const TAG_EV_AVG_OUT& rec);

// ---- universal averaged records, channel commands ----

inline constexpr uint64_t UniSum(const TAG_UNI_SUM& s)
{
    return (uint64_t(s.dwHigh) << 32) | s.dwLow;
}

// Mean per hit (codes 5, 15, 16, 17, 11) or per noise measurement (codes 8, 9, 25); code 10 the
// maximum amplitude; 0 for any other code or a zero divisor.
uint32_t ExtractUAvData(const TAG_UNI_AVG_OUT& rec, uint8_t code);

// A 17-bit field of a channel command's data words D0-D7 (data points at D0; it need not be
// aligned): 21 -> D3, 22 -> D2, 23 -> D1, 24 -> D0, each with its bit 16 from D5; 0 otherwise.
uint32_t ExtractChData(const void* data, uint8_t code);

// ---- reading a hit back from a data file ----

// Reads the hit record whose 32-bit record head is at the device's current position into hit:
// kind 5 whole, kind 0 completed (CompleteOldHit). When the gain is 0, it becomes D0 of the last
// command record of the same channel listed in cmdPositions (positions of record heads) before the
// hit. Returns 1, or 0 for another kind or a short read. The device position afterwards is not
// the record's end.
int ReadHitAt(QIODevice& file, std::span<const uint64_t> cmdPositions, TAG_EV_DATA_OUT& hit);

} // namespace zk::records
