// Turns simulated measurements into the byte records of the acquisition stream (DrvRecords.h) and
// into the big-endian network packets. Two record forms exist, chosen by the module flags the
// channels report: the old form of boards (16-bit values, time counter in milliseconds with the
// microseconds in the low part, interval sums) and the network form of modules with flags 0x1001
// (19-bit values with their high bits in the extension word, time in tenths of a microsecond as
// counter x 65536 + low part, interval means; compressed short reals with 0x8001).
#pragma once

#include "DrvRecords.h"

#include <cstdint>
#include <vector>

namespace zkdrv
{

struct HitParams;

// How one device writes its records.
struct RecordForm {
    bool network = false;     // module flags contain 0x1001
    bool compressed = false;  // module flags contain 0x8001
    uint16_t quantumCode = 0; // time-quantum code of durations and rise times
    uint16_t startNumber = 0; // 1..7, stamped into bits 13-15 of the extension words
    int8_t gainByte = 0;      // gain offset the device reports with hits and noise
    double energyFactor = 2;  // old form: what the kernel multiplies raw hit energy by
    double uvPerCount = 1.0;  // microvolts at the sensor per ADC count (for the RMS word)
};

// Statistics of one channel over one averaging interval.
struct IntervalStats {
    uint32_t hits = 0;
    uint32_t lost = 0;
    double sumAmplitude = 0;
    double sumDurationUs = 0;
    double sumRiseUs = 0;
    double sumCounts = 0;
    double sumEnergy = 0; // ADC counts^2 at the base sampling rate
    uint32_t maxAmplitude = 0;
    double noiseLevel = 0; // mean noise amplitude, ADC counts
    double rmsCounts = 0;  // RMS of the whole signal over the interval, ADC counts
};

class CRecordEncoder
{
public:
    static double QuantumUs(uint16_t code);
    // Time fields of a record head for a device time in nanoseconds.
    static void EncodeTime(const RecordForm& form, uint64_t timeNs, DrvRecordHead& head);
    // Interval key (u32 at offset 8 of averages and noise) of an interval ending at timeNs.
    static uint32_t IntervalKey(const RecordForm& form, uint64_t timeNs);
    // Short real of the compressed form: 11-bit mantissa, 5-bit exponent.
    static uint16_t ShortReal(double value);

    static DrvHitRecord Hit(const RecordForm& form, uint32_t address, uint64_t timeNs, const HitParams& hit);
    // Fills 32 bytes: the averages record of the device's form.
    static void Averages(const RecordForm& form, uint32_t address, uint64_t endNs, const IntervalStats& s,
                         uint8_t out[DRV_RECORD_SIZE]);
    static DrvNoiseRecord Noise(const RecordForm& form, uint32_t address, uint64_t endNs,
                                const IntervalStats& s);
    static DrvParamRecord Param(const RecordForm& form, uint32_t address, uint64_t timeNs,
                                const uint16_t values[4]);
    static DrvTimerRecord Timer(const RecordForm& form, uint32_t deviceWord, uint64_t timeNs, uint8_t status,
                                uint16_t failureFlags);
    static DrvSyncTimerRecord SyncTimer(const RecordForm& form, uint32_t deviceWord, uint64_t timeNs,
                                        uint16_t progress, uint16_t mode, uint16_t sync);
    static DrvCommandRecord Command(const RecordForm& form, uint32_t address, uint64_t timeNs, uint16_t code,
                                    const uint16_t data[8]);
    static DrvReportRecord Report(const RecordForm& form, uint32_t address, uint64_t timeNs, uint16_t item,
                                  const uint16_t words[7]);

    // ---- Network packets (payloads, big-endian) ----
    static std::vector<uint8_t> NetRecord(const uint8_t record[DRV_RECORD_SIZE]);
    static std::vector<uint8_t> NetInfo(uint32_t id, uint32_t result, uint32_t value, uint32_t second);
    static std::vector<uint8_t> NetInfoText(uint32_t id, uint32_t result, uint32_t value, const char* text);
    static std::vector<uint8_t> NetState(uint8_t stateKind, const std::vector<uint16_t>& modules);
    static std::vector<uint8_t> NetError(uint32_t code);
    static std::vector<uint8_t> NetOscillogram(const DrvOscBlockHead& head, const int16_t* samples,
                                               uint16_t threshold, uint16_t frameFormat);
    // Oscillogram block of ZKD_Drv_M_GetOsc: head, then the samples.
    static std::vector<uint8_t> OscBlock(const DrvOscBlockHead& head, const int16_t* samples);

    static void PutBE16(uint8_t* p, uint16_t v);
    static void PutBE32(uint8_t* p, uint32_t v);
};

} // namespace zkdrv
