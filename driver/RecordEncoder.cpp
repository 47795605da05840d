/*
 * Packs measurements into fixed-size stream records and rewrites those, or separate status data,
 * as big-endian network payloads. The functions keep no state: the RecordForm passed in selects
 * the layout, the units and where the high bits of wide values go. Hit, parameter, timer, command
 * and report records take their time from EncodeTime, while averages and noise take the matching
 * IntervalKey. Values too large for their fields are mostly saturated, so that a large reading
 * does not wrap to a small one.
 */
#include "RecordEncoder.h"

#include "HitModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zkdrv
{

namespace
{

// Rounds to the nearest integer and saturates at max. The negated comparison also sends NaN to 0,
// along with zero and negative values.
uint32_t Clip(double v, uint32_t max)
{
    if (!(v > 0.0))
        return 0;
    return v >= static_cast<double>(max) ? max : static_cast<uint32_t>(std::lround(v));
}

// A fraction in [-0.5, 0.5) fixed by a channel's address and an interval's end: the dither of the
// noise level's rounding (a hash, so that no channel's random stream is disturbed by it).
double NoiseDither(uint32_t address, uint64_t endNs)
{
    // The address fills the upper half and the time is mixed in by XOR, so the same channel and
    // interval end give the same dither in each run.
    uint64_t z = (static_cast<uint64_t>(address) << 32) ^ endNs ^ 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fit a double exactly; divided by 2^53 they lie in [0, 1), and the
    // subtraction centres them on zero.
    return static_cast<double>(z >> 11) / 9007199254740992.0 - 0.5;
}

uint16_t StartBits(const RecordForm& form)
{
    return static_cast<uint16_t>((form.startNumber & 7u) << EXT_START_SHIFT);
}

// Noise flag byte and averages time-quantum code: code 0 means 1 us like code 1, and the network
// form uses 1 so that the flag byte (which tells the present form from the old one) is never 0.
uint16_t NonZeroQuantum(uint16_t code)
{
    return code == 0 ? 1 : (code & 7u);
}

} // namespace

// Codes without a case of their own count as 1 us. With code 4 a duration of 100 us is written as
// 100 / 0.5 = 200 units.
double CRecordEncoder::QuantumUs(uint16_t code)
{
    switch (code & 7u) {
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

// Splits a device time into a 32-bit counter and a low part. For 1234567890 ns the old form gives
// counter 1234 (ms) and low part 567 (us); the network form has 12345678 units, so counter 188 and
// low part 24910, as 188 x 65536 + 24910 = 12345678.
void CRecordEncoder::EncodeTime(const RecordForm& form, uint64_t timeNs, DrvRecordHead& head)
{
    uint32_t ticks = 0;
    uint16_t low = 0;
    if (form.network) {
        const uint64_t units = timeNs / 100; // tenths of a microsecond
        ticks = static_cast<uint32_t>(units >> 16);
        low = static_cast<uint16_t>(units & 0xFFFF);
    } else {
        // The millisecond counter wraps after 2^32 ms, about 49.7 days.
        ticks = static_cast<uint32_t>(timeNs / 1000000); // milliseconds
        low = static_cast<uint16_t>((timeNs / 1000) % 1000);
    }
    head.wTimeLow = low;
    head.wTickLow = static_cast<uint16_t>(ticks & 0xFFFF);
    head.wTickHigh = static_cast<uint16_t>(ticks >> 16);
}

// Must yield the same counter as EncodeTime, so that intervals and timed records share one time
// scale. One step is 1 ms in the old form and 6.5536 ms in the network form.
uint32_t CRecordEncoder::IntervalKey(const RecordForm& form, uint64_t timeNs)
{
    if (form.network)
        return static_cast<uint32_t>((timeNs / 100) >> 16);
    return static_cast<uint32_t>(timeNs / 1000000);
}

// The result stands for mantissa x 2^exponent, with the exponent in the top five bits. Zero,
// negative values and NaN give 0.
uint16_t CRecordEncoder::ShortReal(double value)
{
    if (!(value > 0.0))
        return 0;
    uint64_t m = static_cast<uint64_t>(std::llround(value));
    uint16_t e = 0;
    // Each halving rounds up, so a value may come out slightly high. 5000 becomes 2500, then 1250
    // with exponent 2, which is exact; 4095 becomes 2048, then 1024 with exponent 2, which reads
    // back as 4096.
    while (m > 0x7FF && e < 31) {
        m = (m + 1) >> 1;
        ++e;
    }
    if (m > 0x7FF)
        m = 0x7FF;
    return static_cast<uint16_t>((e << 11) | m);
}

// The old form holds each value in whole 16-bit words. The network form puts the low 16 bits in
// the same words and gathers the higher bits in wExt, so a reader must know the form before it can
// interpret a record.
DrvHitRecord CRecordEncoder::Hit(const RecordForm& form, uint32_t address, uint64_t timeNs,
                                 const HitParams& hit)
{
    DrvHitRecord r{};
    r.head.wChannel = static_cast<uint16_t>(address & 0xFFFF);
    r.head.wModule = static_cast<uint16_t>(address >> 16);
    r.head.wType = REC_HIT;
    EncodeTime(form, timeNs, r.head);
    const double q = QuantumUs(form.quantumCode);
    r.cGain = form.gainByte;
    if (!form.network) {
        // A hit lasts at least one unit, even when its duration rounds to 0. The rise time is
        // limited to this rounded duration, so the record never shows a rise longer than the hit.
        const uint32_t dur = std::max<uint32_t>(1, Clip(hit.durationUs / q, 0xFFFF));
        const uint32_t counts = std::min<uint32_t>(hit.counts, 0xFFFF);
        r.wDuration = static_cast<uint16_t>(dur);
        r.wAmplitude = static_cast<uint16_t>(std::min<uint32_t>(hit.amplitude, 0xFFFF));
        r.wRise = static_cast<uint16_t>(std::min(Clip(hit.riseUs / q, 0xFFFF), dur));
        r.wCounts = static_cast<uint16_t>(counts);
        // Raw energy in three 16-bit digits; the kernel multiplies it by its factor.
        const double factor = form.energyFactor > 0.0 ? form.energyFactor : 2.0;
        // The limit is the largest 48-bit value, which the three words can just hold. An energy of
        // 1000000 with factor 2 gives raw 500000, or 0x7A120: the words are 0xA120, 7 and 0.
        const uint64_t raw =
            std::min<uint64_t>(static_cast<uint64_t>(std::llround(hit.energy / factor)), 0xFFFFFFFFFFFFull);
        r.wWord22 = static_cast<uint16_t>(raw & 0xFFFF);
        r.wWord24 = static_cast<uint16_t>((raw >> 16) & 0xFFFF);
        r.wWord26 = static_cast<uint16_t>((raw >> 32) & 0xFFFF);
        // The quantum code travels with the hit because duration and rise time are counted in its
        // units.
        r.wExt = static_cast<uint16_t>(StartBits(form) | ((form.quantumCode & 7u) << EXT_QUANT_SHIFT));
        return r;
    }
    // The limits match the bits available: 19 for duration and rise time, 17 for amplitude and
    // counts, 18 for the second count, which is written as twice the counts.
    const uint32_t dur = std::max<uint32_t>(1, Clip(hit.durationUs / q, 0x7FFFF));
    const uint32_t rise = std::min(Clip(hit.riseUs / q, 0x7FFFF), dur);
    const uint32_t amp = std::min<uint32_t>(hit.amplitude, 0x1FFFF);
    const uint32_t counts = std::min<uint32_t>(hit.counts, 0x1FFFF);
    const uint32_t second = std::min<uint32_t>(hit.counts * 2, 0x3FFFF);
    r.wDuration = static_cast<uint16_t>(dur & 0xFFFF);
    r.wAmplitude = static_cast<uint16_t>(amp & 0xFFFF);
    r.wRise = static_cast<uint16_t>(rise & 0xFFFF);
    r.wCounts = static_cast<uint16_t>(counts & 0xFFFF);
    r.wWord22 = static_cast<uint16_t>(second & 0xFFFF);
    // Energy as a 27-bit mantissa and a 5-bit exponent.
    const double energy = std::round(hit.energy);
    // The upper test comes before the cast because a double beyond the uint64_t range has no
    // defined conversion. NaN fails the first test and gives 0.
    uint64_t m = !(energy > 0.0) ? 0 : energy >= 1.8e19 ? UINT64_MAX : static_cast<uint64_t>(energy);
    uint32_t e = 0;
    // Bits shifted out are discarded here, unlike the upward rounding of ShortReal. 200000000
    // exceeds 27 bits, so it becomes 100000000 with exponent 1. If the exponent reaches 31 first,
    // the mantissa saturates below.
    while (m >= (1u << 27) && e < 31) {
        m >>= 1;
        ++e;
    }
    const uint32_t v = static_cast<uint32_t>((std::min<uint64_t>(m, (1u << 27) - 1) << 5) | e);
    r.wWord24 = static_cast<uint16_t>(v & 0xFFFF);
    r.wWord26 = static_cast<uint16_t>(v >> 16);
    // Bits 0-2 extend the duration, bit 3 the amplitude, bits 4-6 the rise time, bit 7 the counts
    // and bits 8-9 the second count. A duration of 100000 units is 0x186A0: 0x86A0 goes to
    // wDuration and 1 to bits 0-2. The saturation above keeps each field from spilling into its
    // neighbour.
    r.wExt = static_cast<uint16_t>((dur >> 16) | ((amp >> 16) << 3) | ((rise >> 16) << 4) |
                                   ((counts >> 16) << 7) | ((second >> 16) << 8) |
                                   ((form.quantumCode & 7u) << EXT_QUANT_SHIFT) | StartBits(form));
    return r;
}

// Writes one interval's hit statistics to out, which must have room for a whole record. The old
// form stores sums, with durations and rise times in microseconds; the network form stores means
// per hit, with both in quantum units.
void CRecordEncoder::Averages(const RecordForm& form, uint32_t address, uint64_t endNs,
                              const IntervalStats& s, uint8_t out[DRV_RECORD_SIZE])
{
    const double q = QuantumUs(NonZeroQuantum(form.quantumCode));
    if (!form.network) {
        DrvAverageRecordOld r{};
        r.wChannel = static_cast<uint16_t>(address & 0xFFFF);
        r.wModule = static_cast<uint16_t>(address >> 16);
        r.wType = REC_AVERAGE;
        r.dwKey = IntervalKey(form, endNs);
        r.dwDurationSum = Clip(s.sumDurationUs, 0xFFFFFFFFu);
        r.dwAmplitudeSum = Clip(s.sumAmplitude, 0xFFFFFFFFu);
        r.dwRiseSum = Clip(s.sumRiseUs, 0xFFFFFFFFu);
        r.dwCountsSum = Clip(s.sumCounts, 0xFFFFFFFFu);
        r.wMaxAmp = static_cast<uint16_t>(std::min<uint32_t>(s.maxAmplitude, 0xFFFF));
        r.wExt = StartBits(form);
        std::memcpy(out, &r, sizeof r);
        return;
    }
    DrvAverageRecord r{};
    r.wChannel = static_cast<uint16_t>(address & 0xFFFF);
    r.wModule = static_cast<uint16_t>(address >> 16);
    r.wType = REC_AVERAGE;
    r.dwKey = IntervalKey(form, endNs);
    // An interval without hits divides by 1 here and has its means set to 0 below. Noise level and
    // RMS do not depend on hits and are still reported.
    const double n = s.hits > 0 ? static_cast<double>(s.hits) : 1.0;
    const double dur = s.hits ? s.sumDurationUs / n / q : 0.0;
    const double amp = s.hits ? s.sumAmplitude / n : 0.0;
    const double rise = s.hits ? s.sumRiseUs / n / q : 0.0;
    const double counts = s.hits ? s.sumCounts / n : 0.0;
    // For Gaussian noise the ratio of mean rectified level to RMS is sqrt(2 / pi), about 0.8.
    const double asl = 0.8 * s.rmsCounts; // mean rectified level of a noise-like signal
    uint16_t high = 0;
    if (form.compressed) {
        r.wDuration = ShortReal(dur);
        r.wAmplitude = ShortReal(amp);
        r.wRise = ShortReal(rise);
        r.wCounts = ShortReal(counts);
        r.wMaxAmp = static_cast<uint16_t>(std::min<uint32_t>(s.maxAmplitude, 0xFFFF));
        r.wSignal = ShortReal(asl); // divided by the divisor 100 of the noise record, times 100
        // RMS as the sum of squares S with RMS = sqrt(q x S / 1e6): 19-bit mantissa, 5-bit exponent.
        uint64_t sum = static_cast<uint64_t>(std::llround(s.rmsCounts * s.rmsCounts * 1.0e6 / q));
        uint32_t e = 0;
        // Same upward-rounding reduction as in ShortReal, but to 19 bits. An RMS of 10 with q = 1
        // gives a sum of 100000000, which shrinks to 390625 with exponent 8; reading it back,
        // sqrt(390625 x 256 / 1e6) is 10 again.
        while (sum > 0x7FFFF && e < 31) {
            sum = (sum + 1) >> 1;
            ++e;
        }
        const uint32_t v = static_cast<uint32_t>((e << 19) | std::min<uint64_t>(sum, 0x7FFFF));
        r.wRms = static_cast<uint16_t>(v & 0xFFFF);
        // The 24-bit value does not fit wRms, so its top eight bits, the exponent and three
        // mantissa bits, go to the high word. The bits above them stay zero.
        high = static_cast<uint16_t>((v >> 16) & 0xFF);
        // Short reals carry their own exponent, so no high bits are needed here and only the start
        // number is stored.
        r.wExt = StartBits(form);
    } else {
        // These limits match the split into low words and high bits below. The RMS is written in
        // tenths of a microvolt: 12 counts at 0.5 uV per count give 60.
        const uint32_t d = Clip(dur, 0x7FFFF), a = Clip(amp, 0x1FFFF), rr = Clip(rise, 0x7FFFF),
                       c = Clip(counts, 0x1FFFF), mx = std::min<uint32_t>(s.maxAmplitude, 0x1FFFF),
                       sl = Clip(asl, 0x1FFFF), rms = Clip(s.rmsCounts * form.uvPerCount * 10.0, 0xFFFFFF);
        r.wDuration = static_cast<uint16_t>(d & 0xFFFF);
        r.wAmplitude = static_cast<uint16_t>(a & 0xFFFF);
        r.wRise = static_cast<uint16_t>(rr & 0xFFFF);
        r.wCounts = static_cast<uint16_t>(c & 0xFFFF);
        r.wMaxAmp = static_cast<uint16_t>(mx & 0xFFFF);
        r.wSignal = static_cast<uint16_t>(sl & 0xFFFF);
        r.wRms = static_cast<uint16_t>(rms & 0xFFFF);
        // Bits 0-7 extend the RMS, bit 8 the signal level and bit 9 the maximum amplitude.
        high = static_cast<uint16_t>(((rms >> 16) & 0xFF) | ((sl >> 16) << 8) | ((mx >> 16) << 9));
        // The high bits sit as in a network hit record, but the quantum code is absent; the noise
        // record carries it in its flag byte.
        r.wExt = static_cast<uint16_t>((d >> 16) | ((a >> 16) << 3) | ((rr >> 16) << 4) | ((c >> 16) << 7) |
                                       StartBits(form));
    }
    r.wHigh = high;
    std::memcpy(out, &r, sizeof r);
}

// Companion of Averages for the same channel and interval: it adds the noise level, the hit and
// lost counts and the energy sum. Both should get the same form, endNs and statistics, so that
// their keys and units agree.
DrvNoiseRecord CRecordEncoder::Noise(const RecordForm& form, uint32_t address, uint64_t endNs,
                                     const IntervalStats& s)
{
    DrvNoiseRecord r{};
    r.wChannel = static_cast<uint16_t>(address & 0xFFFF);
    r.wModule = static_cast<uint16_t>(address >> 16);
    r.wType = REC_NOISE;
    r.dwKey = IntervalKey(form, endNs);
    // One noise measurement per interval: its mean level (so that the sum over the count and the
    // level itself agree), in whole ADC counts. A device measures the level on the noise itself,
    // whose own fluctuation dithers that rounding; rounded plainly, a background of a few counts
    // would read the same count interval after interval, a spread of exactly nothing.
    const uint32_t level = Clip(s.noiseLevel + NoiseDither(address, endNs), 0x1FFFF);
    // With a count of 1 the sum is the level itself. A mean level of 3.3 reads 4 when the dither
    // is at least 0.2, about 30% of intervals, and 3 otherwise, so the average over many intervals
    // stays near 3.3.
    r.wNoiseCount = 1;
    r.wNoiseSum = static_cast<uint16_t>(level & 0xFFFF);
    r.cGain = form.gainByte;
    // Both counts saturate at 18 bits; the low words go here and the two top bits of each go to
    // the network form's flag byte.
    const uint32_t hits = std::min<uint32_t>(s.hits, 0x3FFFF);
    const uint32_t lost = std::min<uint32_t>(s.lost, 0x3FFFF);
    r.wHits = static_cast<uint16_t>(hits & 0xFFFF);
    r.wLost = static_cast<uint16_t>(lost & 0xFFFF);
    // Energy sum in the units the kernel divides by the hit count: old form the raw hit energies
    // (the kernel applies its factor), network form the energies themselves.
    const double energy =
        form.network ? s.sumEnergy : s.sumEnergy / (form.energyFactor > 0 ? form.energyFactor : 2.0);
    // Rounding comes first and negatives become 0, since the value is stored as an unsigned 64-bit
    // number in four words, lowest first.
    const uint64_t e = static_cast<uint64_t>(std::max(0.0, std::round(energy)));
    for (int i = 0; i < 4; ++i)
        r.wEnergy[i] = static_cast<uint16_t>((e >> (16 * i)) & 0xFFFF);
    if (form.network) {
        // Bits 0-2 hold the quantum code, bit 3 extends the level, bits 4-5 the hits and bits 6-7
        // the lost count. 70000 hits give 4464 in wHits and a 1 in bits 4-5.
        r.bNoiseFlag = static_cast<uint8_t>(NonZeroQuantum(form.quantumCode) | ((level >> 16) << 3) |
                                            ((hits >> 16) << 4) | ((lost >> 16) << 6));
        r.wExt = StartBits(form);
        if (form.compressed)
            r.wExt |= 100; // mantissa of the signal-level divisor (exponent 0 in the averages' high word)
    } else {
        r.wExt = StartBits(form);
    }
    return r;
}

DrvParamRecord CRecordEncoder::Param(const RecordForm& form, uint32_t address, uint64_t timeNs,
                                     const uint16_t values[4])
{
    DrvParamRecord r{};
    r.head.wChannel = static_cast<uint16_t>(address & 0xFFFF);
    r.head.wModule = static_cast<uint16_t>(address >> 16);
    r.head.wType = REC_PARAM;
    EncodeTime(form, timeNs, r.head);
    r.wWeight = 1;
    for (int i = 0; i < 4; ++i)
        r.wValue[i] = values[i];
    return r;
}

// Timer records describe a device rather than a channel, but the device word is split over the
// same two address fields.
DrvTimerRecord CRecordEncoder::Timer(const RecordForm& form, uint32_t deviceWord, uint64_t timeNs,
                                     uint8_t status, uint16_t failureFlags)
{
    DrvTimerRecord r{};
    r.head.wChannel = static_cast<uint16_t>(deviceWord & 0xFFFF);
    r.head.wModule = static_cast<uint16_t>(deviceWord >> 16);
    r.head.wType = REC_TIMER;
    EncodeTime(form, timeNs, r.head);
    // The status takes the high byte and the low byte stays zero: status 5 is written as 0x0500.
    r.wMaskHigh = static_cast<uint16_t>(status << 8);
    r.wTimer = failureFlags;
    return r;
}

DrvSyncTimerRecord CRecordEncoder::SyncTimer(const RecordForm& form, uint32_t deviceWord, uint64_t timeNs,
                                             uint16_t progress, uint16_t mode, uint16_t sync)
{
    DrvSyncTimerRecord r{};
    r.head.wChannel = static_cast<uint16_t>(deviceWord & 0xFFFF);
    r.head.wModule = static_cast<uint16_t>(deviceWord >> 16);
    r.head.wType = REC_SYNC_TIMER;
    EncodeTime(form, timeNs, r.head);
    r.wProgress = progress;
    r.wMode = mode;
    r.wSync = sync;
    return r;
}

// data must point to eight readable words; the array size in the parameter is not enforced by the
// language.
DrvCommandRecord CRecordEncoder::Command(const RecordForm& form, uint32_t address, uint64_t timeNs,
                                         uint16_t code, const uint16_t data[8])
{
    DrvCommandRecord r{};
    r.head.wChannel = static_cast<uint16_t>(address & 0xFFFF);
    r.head.wModule = static_cast<uint16_t>(address >> 16);
    r.head.wType = REC_COMMAND;
    EncodeTime(form, timeNs, r.head);
    r.wCode = code;
    for (int i = 0; i < 8; ++i)
        r.wData[i] = data[i];
    return r;
}

// As with Command, the caller must supply the full array, here seven words.
DrvReportRecord CRecordEncoder::Report(const RecordForm& form, uint32_t address, uint64_t timeNs,
                                       uint16_t item, const uint16_t words[7])
{
    DrvReportRecord r{};
    r.head.wChannel = static_cast<uint16_t>(address & 0xFFFF);
    r.head.wModule = static_cast<uint16_t>(address >> 16);
    r.head.wType = REC_REPORT;
    EncodeTime(form, timeNs, r.head);
    r.wItem = item;
    for (int i = 0; i < 7; ++i)
        r.wWord[i] = words[i];
    return r;
}

// Writes by shifting, so the result does not depend on the host's byte order: 0x1234 becomes 0x12,
// 0x34. The caller provides the room.
void CRecordEncoder::PutBE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void CRecordEncoder::PutBE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Turns a finished stream record into a packet payload. The first four bytes, channel and module,
// are left out, so the receiver has to learn the address some other way.
std::vector<uint8_t> CRecordEncoder::NetRecord(const uint8_t record[DRV_RECORD_SIZE])
{
    std::vector<uint8_t> p(PKT_RECORD_SIZE, 0);
    // Assembles each word from its low byte first, which reads the little-endian record without
    // alignment demands.
    auto word = [&](size_t off) { return static_cast<uint16_t>(record[off] | (record[off + 1] << 8)); };
    PutBE16(&p[0], word(4));
    PutBE16(&p[2], word(6));
    // Twelve words from offset 8 end at byte 31, the last byte of the 32-byte record.
    for (size_t i = 0; i < 12; ++i)
        PutBE16(&p[4 + 2 * i], word(8 + 2 * i));
    return p;
}

std::vector<uint8_t> CRecordEncoder::NetInfo(uint32_t id, uint32_t result, uint32_t value, uint32_t second)
{
    std::vector<uint8_t> p(24, 0);
    PutBE32(&p[PKT_INFO_ID_AT], id);
    PutBE32(&p[PKT_INFO_RESULT_AT], result);
    PutBE32(&p[PKT_INFO_VALUE_AT], value);
    PutBE32(&p[PKT_INFO_SECOND_AT], second);
    return p;
}

std::vector<uint8_t> CRecordEncoder::NetInfoText(uint32_t id, uint32_t result, uint32_t value,
                                                 const char* text)
{
    // Only the fixed part is sized here, because the text is appended directly behind it at byte
    // 20.
    std::vector<uint8_t> p(20, 0);
    PutBE32(&p[PKT_INFO_ID_AT], id);
    PutBE32(&p[PKT_INFO_RESULT_AT], result);
    PutBE32(&p[PKT_INFO_VALUE_AT], value);
    for (const char* c = text; c && *c; ++c)
        p.push_back(static_cast<uint8_t>(*c));
    // The terminator is written even for a null or empty text. "ab" then makes 23 bytes and is
    // padded to 24, the size NetInfo uses; a longer text simply extends the packet.
    p.push_back(0);
    while (p.size() < 24)
        p.push_back(0);
    return p;
}

std::vector<uint8_t> CRecordEncoder::NetState(uint8_t stateKind, const std::vector<uint16_t>& modules)
{
    std::vector<uint8_t> p(PKT_STATE_MODULES_AT + 2 * modules.size(), 0);
    p[PKT_STATE_KIND_AT] = stateKind;
    // The count field has 16 bits, so the list must not exceed 65535 modules.
    PutBE16(&p[PKT_STATE_COUNT_AT], static_cast<uint16_t>(modules.size()));
    for (size_t i = 0; i < modules.size(); ++i)
        PutBE16(&p[PKT_STATE_MODULES_AT + 2 * i], modules[i]);
    return p;
}

std::vector<uint8_t> CRecordEncoder::NetError(uint32_t code)
{
    std::vector<uint8_t> p(4, 0);
    PutBE32(&p[0], code);
    return p;
}

// Lays out the head fields, then the samples, then a tail. samples must hold head.wPoints values;
// bytes not written explicitly stay zero.
std::vector<uint8_t> CRecordEncoder::NetOscillogram(const DrvOscBlockHead& head, const int16_t* samples,
                                                    uint16_t threshold, uint16_t frameFormat)
{
    const uint32_t n = head.wPoints;
    std::vector<uint8_t> p(2 * n + PKT_OSC_TAIL, 0);
    PutBE32(&p[0], n);
    PutBE16(&p[4], head.wFormat);
    PutBE16(&p[6], head.wOscNumber);
    PutBE16(&p[8], head.wTimeLow);
    PutBE16(&p[10], static_cast<uint16_t>(head.dwTicks & 0xFFFF));
    PutBE16(&p[12], static_cast<uint16_t>(head.dwTicks >> 16));
    for (uint32_t i = 0; i < n; ++i)
        PutBE16(&p[PKT_OSC_SAMPLES_AT + 2 * i], static_cast<uint16_t>(samples[i]));
    // Tail fields lie at fixed distances behind the samples, so their offsets move with n: for
    // 1000 points the threshold is at byte 2022, the pretrigger at 2036 and the frame format at
    // 2038.
    PutBE16(&p[2 * n + 22], threshold);
    PutBE16(&p[2 * n + 36], head.wPretrigger);
    PutBE16(&p[2 * n + 38], frameFormat);
    return p;
}

// Unlike NetOscillogram, this copies head and samples in host byte order, with the samples
// directly after the head. The block's length follows from wPoints, so that must match the sample
// array.
std::vector<uint8_t> CRecordEncoder::OscBlock(const DrvOscBlockHead& head, const int16_t* samples)
{
    std::vector<uint8_t> p(sizeof head + 2u * head.wPoints);
    std::memcpy(p.data(), &head, sizeof head);
    // With no points samples may be null, and memcpy must not receive a null pointer even for zero
    // bytes.
    if (head.wPoints)
        std::memcpy(p.data() + sizeof head, samples, 2u * head.wPoints);
    return p;
}

} // namespace zkdrv
