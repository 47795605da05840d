// The kernel records and their decoders, checked against records built byte by byte from the
// layout tables (little-endian, by offset), so a wrong field order or width shows up here.
#include "KernelRecords.h"
#include "common/TextField.h"

#include <QBuffer>
#include <QByteArray>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

using namespace zk::records;

// ---- layouts: every offset the tables give ----

static_assert(offsetof(TAG_AETIME, nMicroSec) == 4);

// The record's own fields start after the first eight bytes. These checks run at compile time, so
// a reordered or resized field stops the build before a decoder can read the wrong bytes.
static_assert(offsetof(TAG_EV_DATA_OUT, wChannel) == 8);
static_assert(offsetof(TAG_EV_DATA_OUT, wAmp) == 10);
static_assert(offsetof(TAG_EV_DATA_OUT, wDuration) == 12);
static_assert(offsetof(TAG_EV_DATA_OUT, wFlags) == 14);
static_assert(offsetof(TAG_EV_DATA_OUT, wRiseTime) == 16);
static_assert(offsetof(TAG_EV_DATA_OUT, wFlagsA) == 18);
static_assert(offsetof(TAG_EV_DATA_OUT, wCounts) == 20);
static_assert(offsetof(TAG_EV_DATA_OUT, wLocAtten) == 22);
// Three 16-bit digits at 24, 26 and 28; the flag word at 30 follows directly.
static_assert(offsetof(TAG_EV_DATA_OUT, wEnergy) == 24);
static_assert(offsetof(TAG_EV_DATA_OUT, wFlagsB) == 30);
static_assert(offsetof(TAG_EV_DATA_OUT, wLocTime) == 32);
static_assert(offsetof(TAG_EV_DATA_OUT, bLocStatus) == 34);
static_assert(offsetof(TAG_EV_DATA_OUT, bSubMicro) == 35);
static_assert(offsetof(TAG_EV_DATA_OUT, nResult) == 36);
static_assert(offsetof(TAG_EV_DATA_OUT, nGain) == 48);

static_assert(offsetof(TAG_EV_AVG_OUT, wChannel) == 8);
static_assert(offsetof(TAG_EV_AVG_OUT, wNoiseCount) == 10);
static_assert(offsetof(TAG_EV_AVG_OUT, dwNoiseSum) == 12);
static_assert(offsetof(TAG_EV_AVG_OUT, wHits) == 16);
static_assert(offsetof(TAG_EV_AVG_OUT, wLostHits) == 18);
// The word before it ends at byte 20, so four bytes stay unused to put the double on a multiple of
// eight.
static_assert(offsetof(TAG_EV_AVG_OUT, dEnergy) == 24);
static_assert(offsetof(TAG_EV_AVG_OUT, wDuration) == 32);
static_assert(offsetof(TAG_EV_AVG_OUT, wAmp) == 34);
static_assert(offsetof(TAG_EV_AVG_OUT, wRiseTime) == 36);
static_assert(offsetof(TAG_EV_AVG_OUT, wCounts) == 38);
static_assert(offsetof(TAG_EV_AVG_OUT, wDevice) == 40);
static_assert(offsetof(TAG_EV_AVG_OUT, wHigh) == 42);
static_assert(offsetof(TAG_EV_AVG_OUT, wMaxAmp) == 44);
static_assert(offsetof(TAG_EV_AVG_OUT, wSigLevel) == 46);
static_assert(offsetof(TAG_EV_AVG_OUT, wRms) == 48);
static_assert(offsetof(TAG_EV_AVG_OUT, wAvgFlags) == 50);
static_assert(offsetof(TAG_EV_AVG_OUT, cGain) == 52);
static_assert(offsetof(TAG_EV_AVG_OUT, bNoiseFlags) == 53);
static_assert(offsetof(TAG_EV_AVG_OUT, wModuleFlags) == 54);
static_assert(offsetof(TAG_EV_AVG_OUT, wNoiseExt) == 56);

static_assert(offsetof(TAG_EV_PARAM_OUT, wChannel) == 8);
static_assert(offsetof(TAG_EV_PARAM_OUT, wWeight) == 10);
static_assert(offsetof(TAG_EV_PARAM_OUT, wValue) == 12);

static_assert(offsetof(TAG_CH_INFO_OUT, wChannel) == 8);
static_assert(offsetof(TAG_CH_INFO_OUT, wCode) == 10);
static_assert(offsetof(TAG_CH_INFO_OUT, wData) == 12);

static_assert(offsetof(TAG_MARKER_OUT, dwNumber) == 8);
static_assert(offsetof(TAG_MARKER_TEXT, szText) == 4);

static_assert(offsetof(TAG_UNI_AVG_OUT, dwHits) == 16);
static_assert(offsetof(TAG_UNI_AVG_OUT, Amp) == 32);
static_assert(offsetof(TAG_UNI_AVG_OUT, Duration) == 40);
static_assert(offsetof(TAG_UNI_AVG_OUT, RiseTime) == 48);
static_assert(offsetof(TAG_UNI_AVG_OUT, Counts) == 56);
static_assert(offsetof(TAG_UNI_AVG_OUT, Energy) == 64);
// 84 is not a multiple of eight, so the sum has to be two 32-bit words. A single 64-bit member
// would normally be aligned to 88 and move the fields after it.
static_assert(offsetof(TAG_UNI_AVG_OUT, Rms) == 84);
static_assert(offsetof(TAG_UNI_AVG_OUT, dwMaxAmp) == 92);
static_assert(offsetof(TAG_UNI_AVG_OUT, SigLevel) == 96);
static_assert(offsetof(TAG_UNI_AVG_OUT, dwNoiseCount) == 104);
static_assert(offsetof(TAG_UNI_SUM, dwLow) == 4); // high word first

static_assert(offsetof(TAG_UNI_PARAM_OUT, wChannel) == 8);
static_assert(offsetof(TAG_UNI_PARAM_OUT, fValue) == 12);
static_assert(offsetof(TAG_UNI_PARAM_OUT, bInput) == 16);

// The markers are signed in the record and have the top bit set, so they are negative there. The
// cast compares the bit pattern.
static_assert(uint32_t(HIT_NO_VALUE) == 0xC46535FFu);
static_assert(uint32_t(HIT_TAKEN) == 0xC46535FEu);

namespace
{

// A record written little-endian at the offsets of the tables, then viewed as its struct.
template <class T> class Bytes
{
public:
    Bytes& U16(size_t off, uint16_t v) { return Put(off, v, 2); }
    Bytes& U32(size_t off, uint32_t v) { return Put(off, v, 4); }
    Bytes& U8(size_t off, uint8_t v) { return Put(off, v, 1); }
    Bytes& F64(size_t off, double v)
    {
        // The double goes through its bit pattern, so Put can place it byte by byte like the
        // integers.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return Put(off, bits, 8);
    }
    T Get() const
    {
        T t;
        // Copying avoids a pointer cast to T, which would break the aliasing rules and could be
        // misaligned. Bytes that were not written are 0.
        std::memcpy(&t, m_b.data(), sizeof(T));
        return t;
    }
    const std::array<uint8_t, sizeof(T)>& Raw() const { return m_b; }

private:
    Bytes& Put(size_t off, uint64_t v, int n)
    {
        // The lowest byte goes first: 0x1234 at offset 10 puts 0x34 in byte 10 and 0x12 in byte
        // 11. An offset beyond the record makes at() throw, so a wrong offset cannot write outside
        // the array.
        for (int i = 0; i < n; ++i)
            m_b.at(off + i) = uint8_t(v >> (8 * i));
        return *this;
    }
    std::array<uint8_t, sizeof(T)> m_b{};
};

} // namespace

// ---- time quanta and time stamps ----

TEST(TimeQuant, CodesAtAnyShift)
{
    // code -> quantum in us, digits of a hit time
    const struct {
        unsigned code;
        double quant;
        int digits;
    } cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}, {4, 0.5, 1}, {5, 1, 0}, {6, 0.25, 2}, {7, 1, 0}};
    // Only codes 2, 4 and 6 leave the 1 us quantum. The digits are the decimals the quantum needs:
    // 0.5 takes one and 0.25 takes two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Hit extension word: code at bits 10-12, the other bits must not matter.
        const uint16_t ext = uint16_t(c.code << 10 | 0xE3FF);
        // Code 4 gives the word 0xF3FF: bits 12 to 10 hold the code and the remaining bits are all
        // set, so a decoder that forgets to mask them fails.
        EXPECT_EQ(ExtractTimeQuant(ext, 10), c.quant);
        EXPECT_EQ(ExtractTimeDigit(ext), c.digits);
        // Noise flag byte: code at bits 0-2.
        EXPECT_EQ(ExtractTimeQuant(uint16_t(c.code | 0xF8), 0), c.quant);
    }
}

// The difference is in microseconds and does not depend on the order of the arguments: 100 s less
// 0.999999 s is 99000001 either way. The upper limit is 0x7FFFFFFE, or 2147483646.
TEST(AeTime, AbsDiffSaturates)
{
    const struct {
        TAG_AETIME a, b;
        uint32_t expected;
    } cases[] = {
        {{100, 0}, {0, 999999}, 99000001},
        {{0, 999999}, {100, 0}, 99000001},
        {{7, 5}, {7, 10}, 5},
        {{5000, 0}, {0, 0}, 0x7FFFFFFE},
        {{0, 0}, {4294, 0}, 0x7FFFFFFE},
        {{2147, 0}, {0, 0}, 2147000000},
        // 2148 s no longer fits 32 signed bits: saturated, not wrapped.
        {{2148, 0}, {0, 0}, 0x7FFFFFFE},
        {{0, 0}, {4293, 999999}, 0x7FFFFFFE},
        {{1700000000, 123456}, {1700000000, 123456}, 0},
    };
    // The pair at 4293.999999 s catches a signed wrap: 4293999999 still fits 32 unsigned bits, but
    // read as signed it would be -967297 and look like less than a second.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.nSec << "." << c.a.nMicroSec << " - " << c.b.nSec << "." << c.b.nMicroSec);
        EXPECT_EQ(AeTimeAbsDiff(c.a, c.b), c.expected);
    }
}

// ---- hits ----

namespace
{

struct HitWords {
    // These defaults are a plain hit without extension bits, so a case names only the words it
    // changes. With them the duration over the rise time is 500 / 20 = 25.
    uint16_t amp = 1000, dur = 500, ext = 0, rise = 20, counts = 30, e0 = 0, e1 = 0, e2 = 0;
};

TAG_EV_DATA_OUT MakeHit(const HitWords& w)
{
    // Each word goes to its table offset, not through the struct's members, so a swapped pair of
    // members would show as a wrong decoded value.
    return Bytes<TAG_EV_DATA_OUT>()
        .U16(8, 3)
        .U16(10, w.amp)
        .U16(12, w.dur)
        .U16(14, w.ext)
        .U16(16, w.rise)
        .U16(20, w.counts)
        .U16(24, w.e0)
        .U16(26, w.e1)
        .U16(28, w.e2)
        .Get();
}

} // namespace

TEST(ExtractData, FieldCodes)
{
    // Values the record does not hold. Code 10 divides the exact amplitude by the counts, 600 / 30
    // = 20, while code 25 takes the logarithm of the raw amplitude over the threshold, ln(1000 /
    // 100).
    const SHitChannelFacts facts{.dExactAmpMkV = 600, .nThreshold = 100};
    const struct {
        const char* name;
        HitWords w;
        uint16_t code;
        double expected;
    } cases[] = {
        {"extension 0: amplitude word alone", {}, 5, 1000},
        {"extension 0: duration in us", {}, 15, 500},
        {"extension 0: rise time in us", {}, 16, 20},
        {"extension 0: counts", {}, 17, 30},
        {"amplitude bit 16", {.amp = 0x1234, .ext = 0x0008}, 5, 0x11234},
        {"duration bits 16-18", {.dur = 7, .ext = 0x0005}, 15, 7 + 5 * 65536},
        {"rise-time bits 16-18", {.ext = 0x0070, .rise = 1}, 16, 1 + 7 * 65536},
        {"counts bit 16", {.ext = 0x0080, .counts = 2}, 17, 65538},
        {"high bits scaled by the quantum", {.dur = 2, .ext = (4 << 10) | 1}, 15, 0.5 * (2 + 65536)},
        {"start number alone changes nothing", {.ext = 0xE000}, 5, 1000},
        {"start number alone: quantum 1", {.ext = 0xE000}, 15, 500},
        {"frequency, extension 0: counts word x 1000 / d", {}, 18, 60},
        {"frequency from the second count", {.dur = 1000, .ext = 0x0100, .e0 = 10}, 18, 65546 * 500.0 / 1000},
        {"frequency, second count 0: counts", {.ext = 0xE000}, 18, 60},
        {"frequency, second count 0: counts with bit 16",
         {.ext = 0xE080, .counts = 2},
         18,
         65538 * 1000.0 / 500},
        {"frequency over the scaled duration", {.dur = 250, .ext = 2 << 10, .e0 = 100}, 18, 100},
        {"frequency with duration 0", {.dur = 0}, 18, 0},
        {"frequency with duration 0, extended", {.dur = 0, .ext = 0x0100}, 18, 0},
        {"duration / rise time", {}, 9, 25},
        {"duration / rise time 0", {.rise = 0}, 9, 0},
        {"exact amplitude / counts", {}, 10, 20},
        {"exact amplitude, counts 0", {.counts = 0}, 10, 0},
        {"ln(amplitude / threshold) / counts", {.counts = 2}, 25, std::log(10.0) / 2},
        {"ln, counts 0", {.counts = 0}, 25, 0},
        {"ln, amplitude 0", {.amp = 0}, 25, 0},
        {"unknown code", {}, 11, 0},
        {"code 0", {}, 0, 0},
    };
    // High bits are joined to the word before the quantum is applied: 0.5 x (2 + 65536) = 32769.
    // The frequency is counts x 1000 / duration, 30 x 1000 / 500 = 60, but with a second count it
    // is that count x 500 / duration, over the scaled duration: 100 x 500 / (250 x 2) = 100. A
    // zero divisor gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(ExtractData(MakeHit(c.w), c.code, facts), c.expected);
    }
    // Threshold 0: the counts value.
    EXPECT_DOUBLE_EQ(ExtractData(MakeHit({}), 25, {.dExactAmpMkV = 0, .nThreshold = 0}), 30);
}

TEST(ExtractData, QuantumCodesScaleDurationAndRiseTime)
{
    const double quant[8] = {1, 1, 2, 1, 0.5, 1, 0.25, 1};
    for (unsigned code = 0; code < 8; ++code) {
        SCOPED_TRACE(code);
        // Only the quantum code is set, with the high bits left clear, so the expected value is a
        // plain product: code 6 makes 0.25 x 400 = 100.
        const TAG_EV_DATA_OUT hit = MakeHit({.dur = 400, .ext = uint16_t(code << 10), .rise = 100});
        EXPECT_DOUBLE_EQ(ExtractData(hit, 15), quant[code] * 400);
        EXPECT_DOUBLE_EQ(ExtractData(hit, 16), quant[code] * 100);
        EXPECT_DOUBLE_EQ(ExtractData(hit, 5), 1000); // amplitude is not a time
        EXPECT_DOUBLE_EQ(ExtractData(hit, 17), 30);
    }
}

TEST(ExtractData, InlineCodesAndIntegerRoundingAgreeWithTheDecoder)
{
    // Every quantum code and extension bit pattern, durations and rise times over the 19-bit range:
    // the inline decoders give ExtractData's values, and the integer roundings RoundToInt of them.
    for (uint32_t flags = 0; flags < 0x2000; flags += 7)
        for (uint32_t q : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 9u, 255u, 4097u, 65535u}) {
            // The flag step of 7 gives 1171 different words below 0x2000, so bits 13 to 15 stay
            // clear throughout.
            TAG_EV_DATA_OUT hit{};
            hit.wFlags = uint16_t(flags);
            hit.wDuration = uint16_t(q);
            // The fields get different multiples so that mixed-up fields disagree. The products
            // wrap at 16 bits: 65535 x 3 is stored as 65533.
            hit.wRiseTime = uint16_t(q * 3);
            hit.wAmp = uint16_t(q * 5);
            hit.wCounts = uint16_t(q * 7);
            hit.wEnergy[0] = uint16_t(q);
            // These comparisons are exact, with no tolerance, so the inline decoders have to
            // produce the very same double.
            EXPECT_EQ(double(HitAmpCode(hit)), ExtractData(hit, 5));
            EXPECT_EQ(HitDurationCode(hit), ExtractData(hit, 15));
            EXPECT_EQ(HitRiseCode(hit), ExtractData(hit, 16));
            EXPECT_EQ(double(HitCountsCode(hit)), ExtractData(hit, 17));
            // The inline frequency takes the duration already decoded, so a caller that needs both
            // decodes it once.
            EXPECT_EQ(HitFrequencyCode(hit, HitDurationCode(hit)), ExtractData(hit, 18));
            // Exact halves occur in this range, such as 1 at quantum 0.5 or 2 at quantum 0.25. The
            // integer form must round them the way RoundToInt does.
            EXPECT_EQ(int(HitDurationRounded(hit)), RoundToInt(ExtractData(hit, 15))) << flags << " " << q;
            EXPECT_EQ(int(HitRiseRounded(hit)), RoundToInt(ExtractData(hit, 16))) << flags << " " << q;
        }
}

TEST(ConvertEnergy, HitBothForms)
{
    // The three words are digits to base 65536 with the lowest first, so word 28 weighs 2^32.
    const double raw = 1 + 2 * 65536.0 + 3 * 4294967296.0; // digits 1, 2, 3
    const struct {
        const char* name;
        HitWords w;
        bool correction;
        double expected;
    } cases[] = {
        {"packed: mantissa 1, exponent 0", {.ext = 1, .e1 = 1 << 5}, false, 1},
        {"packed: mantissa 3, exponent 4", {.ext = 1, .e1 = (3 << 5) | 4}, false, 48},
        {"packed: high half in word 28", {.ext = 1, .e1 = 0, .e2 = 1}, false, 2048},
        {"packed: largest value", {.ext = 1, .e1 = 0xFFFF, .e2 = 0xFFFF}, false, 288230374004228096.0},
        {"packed: correction does not apply", {.ext = 1, .e1 = 1 << 5}, true, 1},
        {"packed: second count not part of it", {.ext = 1, .e0 = 0xFFFF, .e1 = 1 << 5}, false, 1},
        {"raw digits, no correction: twice", {.e0 = 1, .e1 = 2, .e2 = 3}, false, 2 * raw},
        {"raw digits, correction: duration / counts / 2",
         {.dur = 100, .counts = 20, .e0 = 1, .e1 = 2, .e2 = 3},
         true,
         2.5 * raw},
        {"raw digits, correction in reals",
         {.dur = 5, .counts = 4, .e0 = 1, .e1 = 2, .e2 = 3},
         true,
         0.625 * raw},
        {"raw digits, correction with counts 0", {.counts = 0, .e0 = 1, .e1 = 2, .e2 = 3}, true, raw},
        {"raw digits all zero", {}, false, 0},
    };
    // A nonzero extension word means packed: words 26 and 28 form 32 bits, the exponent in the low
    // five and the mantissa above them. (3 << 5) | 4 is 3 x 2^4 = 48, and bit 0 of word 28 is
    // mantissa bit 11, 2048. Raw digits are doubled, or with the correction multiplied by duration
    // / counts / 2 in reals: 5 / 4 / 2 = 0.625, where whole-number division would give 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TAG_EV_DATA_OUT hit = MakeHit(c.w);
        // Only raw digits depend on the channel's energy correction; a packed energy is complete
        // in itself.
        EXPECT_EQ(HitEnergyNeedsChannel(hit), c.w.ext == 0);
        EXPECT_DOUBLE_EQ(ConvertEnergy(hit, c.correction), c.expected);
    }
}

TEST(ComposeEnergy, FourDigitsLeastSignificantFirst)
{
    EXPECT_DOUBLE_EQ(ComposeEnergy(1, 0, 0, 0), 1);
    EXPECT_DOUBLE_EQ(ComposeEnergy(0, 1, 0, 0), 65536);
    EXPECT_DOUBLE_EQ(ComposeEnergy(0, 0, 1, 0), 4294967296.0);
    EXPECT_DOUBLE_EQ(ComposeEnergy(0, 0, 0, 1), 281474976710656.0);
    // 2^64 - 1 has more digits than a double can hold, so both sides become the nearest double,
    // 2^64.
    EXPECT_DOUBLE_EQ(ComposeEnergy(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), 18446744073709551615.0);
}

// ---- averaged records ----

namespace
{

struct AvgWords {
    uint16_t noiseCount = 0;
    uint32_t noiseSum = 0;
    uint16_t hits = 0, lost = 0;
    double energy = 0;
    uint16_t dur = 0, amp = 0, rise = 0, counts = 0, high = 0, maxAmp = 0, sig = 0, rms = 0, x = 0;
    uint8_t f = 0;
    // The default module flags select the plain form. A compressed case has to set its own flags.
    uint16_t modFlags = MODFLAGS_EXTENDED, noiseExt = 0;
};

TAG_EV_AVG_OUT MakeAvg(const AvgWords& w)
{
    // Offsets not written here stay 0, the gain byte at 52 among them.
    return Bytes<TAG_EV_AVG_OUT>()
        .U16(8, 5)
        .U16(10, w.noiseCount)
        .U32(12, w.noiseSum)
        .U16(16, w.hits)
        .U16(18, w.lost)
        .F64(24, w.energy)
        .U16(32, w.dur)
        .U16(34, w.amp)
        .U16(36, w.rise)
        .U16(38, w.counts)
        .U16(40, 0xBEEF) // device word: read by no decoder
        .U16(42, w.high)
        .U16(44, w.maxAmp)
        .U16(46, w.sig)
        .U16(48, w.rms)
        .U16(50, w.x)
        .U8(53, w.f)
        .U16(54, w.modFlags)
        .U16(56, w.noiseExt)
        .Get();
}

struct AvCase {
    const char* name;
    AvgWords w;
    uint8_t code;
    uint32_t expected;
    // The microvolt factor of the channel, which matters only to the RMS of the compressed form.
    double k = 1.0;
};

void CheckAv(const AvCase& c)
{
    SCOPED_TRACE(c.name);
    const TAG_EV_AVG_OUT rec = MakeAvg(c.w);
    EXPECT_EQ(ExtractAvData(rec, c.code, c.k), c.expected);
}

} // namespace

TEST(ExtractAvData, PlainForm)
{
    // A field wider than 16 bits takes its upper bits from a flag word. Noise flags 0x20 have 2 in
    // bits 4-5, so the hits are 100 + 2 x 65536 = 131172. The signal level is joined first and
    // then multiplied by 100: 65548 x 100 = 6554800.
    const AvCase cases[] = {
        {"hits with noise-flag bits 4-5", {.hits = 100, .f = 0x20}, 0, 100 + 2 * 65536},
        {"lost hits with noise-flag bits 6-7", {.lost = 7, .f = 0xC0}, 19, 7 + 3 * 65536},
        {"noise sum with noise-flag bit 3", {.noiseSum = 500, .f = 0x08}, 25, 500 + 65536},
        {"amplitude with extension bit 3", {.amp = 40, .x = 0x0008}, 5, 40 + 65536},
        {"duration with extension bits 0-2", {.dur = 9, .x = 0x0003}, 15, 9 + 3 * 65536},
        {"rise time with extension bits 4-6", {.rise = 1, .x = 0x0010}, 16, 1 + 65536},
        {"counts with extension bit 7", {.counts = 2, .x = 0x0080}, 17, 2 + 65536},
        {"durations stay in quanta", {.dur = 9, .x = 0x2000, .f = 0x02}, 15, 9},
        {"maximum amplitude with high-word bit 9", {.high = 0x0200, .maxAmp = 300}, 10, 300 + 65536},
        {"signal level with high-word bit 8, x 100", {.high = 0x0100, .sig = 12}, 9, (65536 + 12) * 100},
        {"RMS with high-word bits 0-7", {.high = 0x00AB, .rms = 0x1234}, 8, 0xAB1234},
        {"RMS ignores the microvolt factor", {.high = 0x00AB, .rms = 0x1234}, 8, 0xAB1234, 5.0},
        {"flags 0x8000 lack bit 0: still plain", {.amp = 0x0801, .modFlags = 0x8000}, 5, 0x0801},
        {"unknown code", {.hits = 1, .amp = 1}, 11, 0},
    };
    for (const auto& c : cases)
        CheckAv(c);
}

TEST(ExtractAvData, CompressedForm)
{
    constexpr uint16_t C = MODFLAGS_COMPRESSED | MODFLAGS_EXTENDED;
    // A short real has an 11-bit mantissa and a 5-bit exponent above it: 0x0801 is 1 x 2 and
    // 0x1003 is 3 x 4 = 12. For the signal level 0x0832 is 50 x 2 = 100. A divisor word of 5 alone
    // gives 100 / 5 x 100 = 2000, while high word 0x1000 raises the divisor to 20 and gives 500.
    // Rounding comes after the factor 100, so 1 / 8 becomes 12.5 and then 13.
    const AvCase cases[] = {
        {"short real 0x0801 is 2", {.amp = 0x0801, .modFlags = C}, 5, 2},
        {"short real 0xF800 is 0", {.amp = 0xF800, .modFlags = C}, 5, 0},
        {"short real 0x07FF is 2047", {.amp = 0x07FF, .modFlags = C}, 5, 2047},
        {"bare compressed flags 0x8001", {.amp = 0x0801, .modFlags = MODFLAGS_COMPRESSED}, 5, 2},
        {"short real beyond 32 bits saturates", {.amp = 0xFFFF, .modFlags = C}, 5, 0xFFFFFFFFu},
        {"extension bits do not apply", {.amp = 0x0801, .x = 0x0008, .modFlags = C}, 5, 2},
        {"duration", {.dur = 0x1003, .modFlags = C}, 15, 3 << 2},
        {"rise time", {.rise = 0x2001, .modFlags = C}, 16, 1 << 4},
        {"counts", {.counts = 0x0005, .modFlags = C}, 17, 5},
        {"noise sum without flag bit 3", {.noiseSum = 500, .f = 0x08, .modFlags = C}, 25, 500},
        {"maximum amplitude without high-word bit 9",
         {.high = 0x0200, .maxAmp = 300, .modFlags = C},
         10,
         300},
        {"hits as in the plain form", {.hits = 100, .f = 0x10, .modFlags = C}, 0, 100 + 65536},
        {"signal level / divisor x 100",
         {.high = 0x1000, .sig = 0x0832, .modFlags = C, .noiseExt = 0x0005},
         9,
         500},
        {"signal level rounds halves up", {.sig = 1, .modFlags = C, .noiseExt = 8}, 9, 13},
        {"signal level rounds down below a half", {.sig = 1, .modFlags = C, .noiseExt = 3}, 9, 33},
        {"divisor ignores the start number", {.sig = 0x0832, .modFlags = C, .noiseExt = 0xE005}, 9, 2000},
        {"zero divisor word", {.high = 0xF000, .sig = 0x0832, .modFlags = C}, 9, 0},
        {"RMS integral, quantum 1", {.rms = 10000, .modFlags = C}, 8, 2, 2.0},
        {"RMS integral with exponent and quantum 0.25",
         {.high = 0x0025, .rms = 0xF5E1, .f = 0x06, .modFlags = C},
         8,
         19,
         1.5},
    };
    for (const auto& c : cases)
        CheckAv(c);
    // A caller must look up the channel's factor for code 8 in the compressed form only, because
    // the plain RMS ignores it and the signal level never uses it.
    EXPECT_TRUE(AvCodeNeedsChannel(MakeAvg({.modFlags = C}), 8));
    EXPECT_FALSE(AvCodeNeedsChannel(MakeAvg({}), 8));
    EXPECT_FALSE(AvCodeNeedsChannel(MakeAvg({.modFlags = C}), 9));
}

TEST(ExtractAvData, OldFormReadsDirectly)
{
    // The old form keeps four 32-bit sums in bytes 32 to 47, where the present form has eight
    // words. The values exceed 16 bits, so reading words fails: the low half of 0x00030000 is 0.
    // The maximum amplitude is at 48, the place of the present RMS.
    const TAG_EV_AVG_OUT rec = Bytes<TAG_EV_AVG_OUT>()
                                   .U32(32, 0x00012345)
                                   .U32(36, 0x00054321)
                                   .U32(40, 77)
                                   .U32(44, 0x00030000)
                                   .U16(48, 999)
                                   .U16(50, 0)
                                   .Get();
    const SOldAverages old = OldAverages(rec);
    EXPECT_EQ(old.dwDuration, 0x00012345u);
    EXPECT_EQ(old.dwAmp, 0x00054321u);
    EXPECT_EQ(old.dwRiseTime, 77u);
    EXPECT_EQ(old.dwCounts, 0x00030000u);
    EXPECT_EQ(old.wMaxAmp, 999);
}

TEST(ConvertEnergy, AveragesAllForms)
{
    const struct {
        const char* name;
        AvgWords w;
        uint32_t old32, old44;
        bool correction;
        double expected;
    } cases[] = {
        {"present form: energy sum / hits", {.hits = 4, .energy = 1000, .x = 0x2000}, 0, 0, false, 250},
        {"present form: correction does not apply",
         {.hits = 4, .energy = 1000, .x = 0x2000},
         300,
         50,
         true,
         250},
        {"hits with bit 16", {.hits = 0, .energy = 3 * 65536.0, .x = 1, .f = 0x10}, 0, 0, false, 3},
        {"no hits", {.hits = 0, .energy = 1000, .x = 1}, 0, 0, false, 0},
        {"old form: twice", {.hits = 4, .energy = 1000}, 300, 50, false, 500},
        {"old form, correction: duration / counts / 2", {.hits = 4, .energy = 1000}, 300, 50, true, 750},
        {"old form, correction in reals", {.hits = 4, .energy = 1000}, 7, 2, true, 437.5},
        {"old form, correction with counts 0", {.hits = 4, .energy = 1000}, 300, 0, true, 250},
        {"old form, no hits", {.hits = 0, .energy = 1000}, 300, 50, true, 0},
    };
    // The word at offset 50 tells the forms apart, and 0 means old. The sum is first divided by
    // the hits, 1000 / 4 = 250. The old form then doubles it to 500, or with the correction
    // multiplies by 300 / 50 / 2 = 3 for 750. With counts 0 the average stays 250, and with no
    // hits it is 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TAG_EV_AVG_OUT rec = MakeAvg(c.w);
        if (c.w.x == 0) { // old form: the u32 sums overlay offsets 32-47
            auto* p = reinterpret_cast<unsigned char*>(&rec);
            // The duration at 32 and the counts at 44 are all that the old energy needs. They are
            // copied over the words MakeAvg put there, without going through the struct's 16-bit
            // members.
            std::memcpy(p + 32, &c.old32, 4);
            std::memcpy(p + 44, &c.old44, 4);
        }
        EXPECT_EQ(AvgEnergyNeedsChannel(rec), c.w.x == 0);
        EXPECT_DOUBLE_EQ(ConvertEnergy(rec, c.correction), c.expected);
    }
}

// ---- universal averaged records ----

TEST(ExtractUAvData, HighWordFirstSumsPerDivisor)
{
    // Sums written as (high, low) at their offsets; N at 16, M at 104, maximum amplitude at 92.
    const auto make = [](uint32_t n, uint32_t m) {
        // The high words are 0 except for the energy, so a decoder that swaps the halves would see
        // an amplitude sum of 1000 x 2^32 instead of 1000.
        return Bytes<TAG_UNI_AVG_OUT>()
            .U32(16, n)
            .U32(32, 0)
            .U32(36, 1000) // amplitude
            .U32(40, 0)
            .U32(44, 1001) // duration
            .U32(48, 0)
            .U32(52, 30) // rise time
            .U32(56, 0)
            .U32(60, 5) // counts
            .U32(64, 1)
            .U32(68, 0) // energy 2^32
            .U32(84, 0)
            .U32(88, 90) // RMS
            .U32(92, 4321)
            .U32(96, 0)
            .U32(100, 70) // signal level
            .U32(104, m)
            .Get();
    };
    const struct {
        const char* name;
        // N, the hits, divides the hit sums, and M, the noise count, divides RMS and signal level.
        // They differ in the cases where both matter, so dividing by the wrong one shows.
        uint32_t n, m;
        uint8_t code;
        uint32_t expected;
    } cases[] = {
        {"amplitude / N", 4, 7, 5, 250},
        {"duration / N rounds halves up", 2, 7, 15, 501},
        {"rise time / N", 3, 7, 16, 10},
        {"counts / N", 2, 7, 17, 3},
        {"energy: high word counts 2^32", 2, 7, 11, 0x80000000u},
        {"energy beyond 32 bits saturates", 1, 7, 11, 0xFFFFFFFFu},
        {"RMS / M", 4, 9, 8, 10},
        {"signal level / M (code 9)", 4, 7, 9, 10},
        {"signal level / M (code 25)", 4, 7, 25, 10},
        {"maximum amplitude unchanged", 0, 0, 10, 4321},
        {"unknown code", 4, 7, 12, 0},
        {"N 0: amplitude", 0, 7, 5, 0},
        {"N 0: duration", 0, 7, 15, 0},
        {"N 0: rise time", 0, 7, 16, 0},
        {"N 0: counts", 0, 7, 17, 0},
        {"N 0: energy", 0, 7, 11, 0},
        {"N 0 leaves the noise values", 0, 7, 9, 10},
        {"M 0: RMS", 4, 0, 8, 0},
        {"M 0: signal level", 4, 0, 25, 0},
    };
    // Each divisor guards only its own values: N 0 still leaves the signal level at 70 / 7 = 10.
    // The energy sum is 2^32, so N 2 gives 0x80000000, while N 1 no longer fits 32 bits and
    // saturates.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExtractUAvData(make(c.n, c.m), c.code), c.expected);
    }
}

// ---- channel commands ----

TEST(ExtractChData, SeventeenBitFields)
{
    // D0..D5 inside a byte buffer at an odd address, as a caller passes record + 12.
    const struct {
        const char* name;
        uint16_t d5;
        uint8_t code;
        uint32_t expected;
    } cases[] = {
        {"D3", 0, 21, 0x3333},
        {"D3 bit 16 from D5 bit 6", 0x0040, 21, 0x13333},
        {"D2", 0, 22, 0x2222},
        {"D2 bit 16 from D5 bit 4", 0x0010, 22, 0x12222},
        {"D1", 0, 23, 0x1111},
        {"D1 bit 16 from D5 bit 2", 0x0004, 23, 0x11111},
        {"D0", 0, 24, 0x0AAA},
        {"D0 bit 16 from D5 bit 0", 0x0001, 24, 0x10AAA},
        {"other D5 bits", 0x00AA, 24, 0x0AAA},
        {"unknown code", 0xFFFF, 20, 0},
    };
    // Bits 0, 2, 4 and 6 of D5 are bit 16 of D0 to D3, so 0x0040 turns 0x3333 into 0x13333. The
    // bits between them, 0x00AA, must have no effect.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t words[6] = {0x0AAA, 0x1111, 0x2222, 0x3333, 0x4444, c.d5};
        // The extra leading byte moves the words off their natural alignment. A decoder that cast
        // the pointer to 16-bit words would make a misaligned read here.
        std::array<unsigned char, 1 + sizeof words> buf{};
        std::memcpy(buf.data() + 1, words, sizeof words);
        EXPECT_EQ(ExtractChData(buf.data() + 1, c.code), c.expected);
    }
}

// ---- reading a hit back from a data file ----

namespace
{

// A data-file record stream: each record is a 32-bit head (kind | length << 16) and its payload.
class RecordStream
{
public:
    uint64_t Add(uint32_t kind, const void* payload, uint32_t len)
    {
        // The returned position is that of the head, not of the payload, and the reader is placed
        // there later.
        const uint64_t pos = uint64_t(m_data.size());
        // Kind and length share 32 bits, so both have to stay below 65536. Kind 5 with 20 bytes
        // gives 0x00140005.
        const uint32_t head = kind | (len << 16);
        m_data.append(reinterpret_cast<const char*>(&head), 4);
        m_data.append(static_cast<const char*>(payload), len);
        return pos;
    }
    uint64_t Command(uint16_t channel, uint16_t gain)
    {
        // Code 14 is the command that sets a channel's gain, with the gain in the first data word.
        const TAG_CH_INFO_OUT cmd = Bytes<TAG_CH_INFO_OUT>().U16(8, channel).U16(10, 14).U16(12, gain).Get();
        return Add(1, &cmd, sizeof cmd);
    }
    QByteArray m_data;
};

TAG_EV_DATA_OUT StoredHit(uint16_t channel, int32_t gain)
{
    // The result values 1, 2 and 3 are all different, so a test can tell which of them survived
    // the reading.
    return Bytes<TAG_EV_DATA_OUT>()
        .U16(8, channel)
        .U16(10, 77)
        .U32(36, 1)
        .U32(40, 2)
        .U32(44, 3)
        .U32(48, uint32_t(gain))
        .Get();
}

} // namespace

class ReadHitAtTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order in the stream is what the tests rely on. Channel 3 is set to 20 and then 26
        // before its hits and to 40 after them, so 26 is the only right answer. The positions are
        // collected in rising order.
        m_cmd.push_back(s.Command(3, 20));
        m_cmd.push_back(s.Command(4, 30));
        m_cmd.push_back(s.Command(3, 26));
        const TAG_EV_DATA_OUT h1 = StoredHit(3, 0);
        m_hitNoGain = s.Add(5, &h1, sizeof h1);
        const TAG_EV_DATA_OUT h2 = StoredHit(3, 41);
        m_hitWithGain = s.Add(5, &h2, sizeof h2);
        m_cmd.push_back(s.Command(3, 40)); // after the hits: never in force for them
        const TAG_EV_DATA_OUT h3 = StoredHit(4, 99);
        // Only the first OLD_HIT_SIZE bytes are written. The third result value and the gain of 99
        // lie behind the cut and never reach the stream.
        m_oldHit = s.Add(0, &h3, OLD_HIT_SIZE);
        const TAG_EV_DATA_OUT h4 = StoredHit(5, 0);
        m_hitNoCommand = s.Add(5, &h4, sizeof h4);
        const TAG_EV_PARAM_OUT par{};
        m_param = s.Add(3, &par, sizeof par);
        // The head itself says 20 bytes and 20 bytes follow. The record is too short for a hit by
        // its own length, and it ends before the result values.
        m_truncated = s.Add(5, &h1, 20); // cut off at the end of the file
        // The data is handed over once the stream is complete and before opening, since QBuffer
        // ignores setData while it is open.
        m_buf.setData(s.m_data);
        ASSERT_TRUE(m_buf.open(QIODevice::ReadOnly));
    }
    int ReadAt(uint64_t pos, TAG_EV_DATA_OUT& hit)
    {
        EXPECT_TRUE(m_buf.seek(qint64(pos)));
        // The reader starts at the current position of the buffer and gets the command positions
        // to search for a gain.
        return ReadHitAt(m_buf, m_cmd, hit);
    }

    RecordStream s;
    QBuffer m_buf;
    std::vector<uint64_t> m_cmd;
    uint64_t m_hitNoGain = 0, m_hitWithGain = 0, m_oldHit = 0, m_hitNoCommand = 0, m_param = 0,
             m_truncated = 0;
};

TEST_F(ReadHitAtTest, GainFromTheLastCommandOfTheChannelBeforeTheHit)
{
    TAG_EV_DATA_OUT hit{};
    ASSERT_EQ(ReadAt(m_hitNoGain, hit), 1);
    EXPECT_EQ(hit.wChannel, 3);
    EXPECT_EQ(hit.wAmp, 77);
    // A stored gain of 0 means unknown and starts the search. 20 would be an outdated command, 30
    // the one of channel 4, and 40 one that comes after the hit.
    EXPECT_EQ(hit.nGain, 26);
    EXPECT_EQ(hit.nResult[2], 3); // a whole hit keeps its result values
}

TEST_F(ReadHitAtTest, StoredGainKept)
{
    TAG_EV_DATA_OUT hit{};
    ASSERT_EQ(ReadAt(m_hitWithGain, hit), 1);
    // A stored gain other than 0 wins over the command in force, which would give 26.
    EXPECT_EQ(hit.nGain, 41);
}

TEST_F(ReadHitAtTest, OldHitCompleted)
{
    TAG_EV_DATA_OUT hit{};
    hit.nGain = 1234; // must not survive from the caller's buffer
    ASSERT_EQ(ReadAt(m_oldHit, hit), 1);
    EXPECT_EQ(hit.wChannel, 4);
    EXPECT_EQ(hit.nResult[0], 1);
    EXPECT_EQ(hit.nResult[1], 2);
    // The old record ends before this value, so the reader fills in the marker for no value. The 3
    // given to StoredHit must not appear.
    EXPECT_EQ(hit.nResult[2], HIT_NO_VALUE);
    EXPECT_EQ(hit.nGain, 30); // gain 0 after completion, then taken from channel 4's command
}

TEST_F(ReadHitAtTest, NoCommandOfTheChannelLeavesGainZero)
{
    TAG_EV_DATA_OUT hit{};
    // A missing gain is no failure: the hit is still returned with 1, and the caller sees gain 0.
    ASSERT_EQ(ReadAt(m_hitNoCommand, hit), 1);
    EXPECT_EQ(hit.wChannel, 5);
    EXPECT_EQ(hit.nGain, 0);
}

TEST_F(ReadHitAtTest, OtherKindsAndShortRecordsFail)
{
    TAG_EV_DATA_OUT hit{};
    // The kind in the head decides first: a parameter record and a command are refused, even
    // though their positions are valid record starts.
    EXPECT_EQ(ReadAt(m_param, hit), 0);
    EXPECT_EQ(ReadAt(m_cmd[0], hit), 0);
    EXPECT_EQ(ReadAt(m_truncated, hit), 0);
    // Seeking to exactly the size is allowed, so the helper's check passes and the failure comes
    // from reading the head.
    EXPECT_EQ(ReadAt(uint64_t(s.m_data.size()), hit), 0); // at the end: no head
}
