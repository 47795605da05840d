// One simulated acquisition channel: the settings its device has received (gain, threshold, time
// parameters, oscillographs, calibrator, filter bank) and its state while acquiring (dead time,
// statistics of the current averaging interval).
#pragma once

#include "RecordEncoder.h"
#include "Rng.h"
#include "Scenario.h"

#include <cstdint>

namespace zkdrv
{

struct SimOscillograph {
    uint32_t threshold = 33; // ADC counts
    uint32_t divisor = 1;    // sampling rate = base / divisor
    uint32_t pretrigger = 500;
    uint32_t sync = 0;
    uint32_t points = 2000;
    bool armed = false;
};

class CSimChannel
{
public:
    CSimChannel(const SimChannelConfig& config, uint16_t number, int32_t gainDrv, uint64_t seed);

    uint16_t Number() const { return m_number; }
    const SimPoint& Position() const { return m_config.position; }
    double NoiseUv() const { return m_config.noiseUv; }
    bool Deaf() const { return m_config.deaf; }

    // Settings received from the kernel.
    bool silent = false;
    bool enabled = true;
    int32_t gainDrv = 34;    // gain as given to ZKD_Drv_M_SetGain / command 18
    uint32_t threshold = 33; // ADC counts
    uint32_t maxDurationUs = 32000;
    uint32_t pulseIntervalUs = 500;
    uint32_t deadTimeUs = 32;
    uint32_t hpfIndex = 0;
    uint32_t lpfIndex = 0;
    int32_t zeroOffset = 0;
    uint32_t filterBank = 0;
    uint16_t filterSlot = 0;
    uint16_t filterMixing = 0; // exclusive-or of the mixing words of the filter-table upload
    uint16_t filterBlocks = 0; // filter-table blocks received since the last check
    // Filter sets taken by upload, by slot (a cut-off of 0: the slot holds none), and the last
    // upload's set (reported by the upload check).
    struct SFilterSet {
        uint16_t lowKHz = 0, highKHz = 0, adcKHz = 0;
    };
    static constexpr uint16_t kSlots = 16;
    SFilterSet uploaded[kSlots];
    SFilterSet lastUpload;
    SimOscillograph osc[2];
    bool calibratorOn = false;
    uint32_t calibratorCode = 63;
    uint32_t calibratorRate = 5;    // pulses per second
    bool calibratorRunning = false; // its pulse timer is scheduled
    // Hardware pre-filter amplitude ranges of this channel (row, pair): used when set.
    bool ampRangeSet[4][3] = {};
    uint32_t ampLower[4][3] = {};
    uint32_t ampUpper[4][3] = {};

    // Acquisition state.
    uint64_t busyUntilNs = 0;
    IntervalStats current;
    IntervalStats next;
    CRng rng;

    // Starts a fresh measurement: no dead time, empty statistics.
    void ResetAcquisition();

private:
    SimChannelConfig m_config;
    uint16_t m_number;
};

} // namespace zkdrv
