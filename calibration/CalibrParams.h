// TAGCalibrParams: everything that configures one channel calibration, as one 776-byte record that
// is copied whole between the settings dialog, its sub-dialogs, the calibration engine and the
// calibration window, and stored in .clb files. The noise-level test (NT), the calibration test
// (CT) and the quality assessment (Q) each occupy one contiguous range; the pack-cutting and
// location-filter fields (Loc*) are spread over the first 68 bytes. Run-time areas hold the
// engine's working state and are cleared whenever the record is read from a file.
// CCalibrParams gives the defaults of a new calibration and the record's small computations.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// One level check of the noise test (average signal level or its standard deviation), 96 bytes.
struct TAGClbLevelCheck {
    int32_t Use;           // 0: check on
    int32_t UseMin;        // 4
    float Min;             // 8: dB
    int32_t UseMax;        // 12
    float Max;             // 16: dB
    int32_t UseDelta;      // 20: check the spread between channels
    float Delta;           // 24: dB
    uint8_t RunTime28[16]; // 28
    float QualMin;         // 44: smallest accepted normalised quality value (0 to 1)
    uint8_t Reserved48[4]; // 48
    float QualThreshold;   // 52: first reference point of the quality value
    float QualSecond;      // 56: second reference point
    float QualDenominator; // 60
    uint8_t RunTime64[32]; // 64
};
static_assert(sizeof(TAGClbLevelCheck) == 96);

// Noise-level test, offsets 116 to 435 of the record.
struct TAGClbNoiseTest {
    int32_t Enable;            // 116
    uint32_t Gain;             // 120: dB
    uint32_t AThExcess;        // 124: dB over the mean level for the automatic threshold
    uint32_t Duration;         // 128: s
    uint32_t QualDuration;     // 132: s, the averaging window
    int32_t ThreeSigma;        // 136
    int32_t Chauvenet;         // 140
    int32_t AutoStartCalibr;   // 144: start the calibration test after a successful noise test
    TAGClbLevelCheck ASL;      // 148
    TAGClbLevelCheck STD;      // 244
    int32_t ResetFailOnStart;  // 340
    int32_t ResetFailOnRepeat; // 344
    int32_t Marker;            // 348
    uint32_t ThreshMode;       // 352: 0 as before, 1 mean + ThreshExcess, 2 ThreshAbs
    uint32_t ThreshExcess;     // 356: dB
    uint32_t ThreshAbs;        // 360: dB
    uint8_t RunTime[72];       // 364
};
static_assert(sizeof(TAGClbNoiseTest) == 320);

// Calibration test (preliminary calibration), offsets 436 to 531.
struct TAGClbCalibrTest {
    int32_t Enable;            // 436
    uint32_t TrialCount;       // 440: trial emissions per emitting channel
    uint32_t GainMode;         // 444: 0 as set before, 1 constant GainStart, 2 automatic decrease
    uint32_t GainStart;        // 448: dB
    uint32_t GainStep;         // 452: dB
    uint32_t GainMin;          // 456: dB
    int32_t ThreshMode;        // 460: 0 as set before, 1 ThreshAbs
    uint32_t ThreshAbs;        // 464: dB
    int32_t ResetFailOnStart;  // 468
    int32_t ResetFailOnRepeat; // 472
    int32_t Marker;            // 476
    int32_t AutoStartCalibr;   // 480
    uint8_t RunTime[48];       // 484
};
static_assert(sizeof(TAGClbCalibrTest) == 96);

// Weight and pass level of one calibration parameter.
struct TAGClbQualPar {
    uint32_t Weight; // 0 to 1000 (shown divided by 1000)
    float MinLevel;  // 0.01 to 1.00
};
static_assert(sizeof(TAGClbQualPar) == 8);

// Quality assessment, offsets 532 to 631. Parameters k = 0 to 6: receptions, arrival-time
// difference, amplitude, energy, duration, counts, rise time.
struct TAGClbQuality {
    float Norm;           // 532: 1 / (sum of the weights), 1 when the sum is 0
    TAGClbQualPar Par[7]; // 536
    float MinTotal;       // 592
    uint8_t RunTime[36];  // 596
};
static_assert(sizeof(TAGClbQuality) == 100);

struct TAGCalibrParams {
    uint32_t MaxSensorDist;     // 0: mm
    uint32_t MinVelocity;       // 4: m/s, never 0
    int32_t LocAmpCritOn;       // 8
    int32_t LocMinDtOn;         // 12
    int32_t LocMinDt;           // 16: us
    int32_t ShowAccum;          // 20: show the accumulation window
    uint32_t DeadTime;          // 24: bits 0-30 dead time (us), bit 31 on
    int32_t ByPeakTime;         // 28: 0 hit onset, 1 time of the amplitude maximum
    int32_t PackHits;           // 32: 1 first hit per channel, 2 largest amplitude per channel
    uint32_t PackStartAmp;      // 36: dB
    uint32_t MinReceivers;      // 40
    int32_t LocAmpCritResidual; // 44: dB
    int32_t Reserved48;         // 48
    uint16_t LocGateOn;         // 52
    int16_t LocGateMode;        // 54: 0 always, 1 rising, 2 falling
    int32_t LocGateLow;         // 56
    int32_t LocGateHigh;        // 60
    uint16_t LocGateInput;      // 64
    uint16_t LocGateChannel;    // 66
    uint8_t RunTime68[48];      // 68
    TAGClbNoiseTest NT;         // 116
    TAGClbCalibrTest CT;        // 436
    TAGClbQuality Q;            // 532
    uint32_t EmitMode;          // 632: 0 manual, 1 by the modules' calibrators
    uint32_t EmitAmplitude;     // 636: V
    uint32_t EmitInterval;      // 640: s
    uint32_t EmitCount;         // 644: emissions per emitting channel, 7 to 200
    int32_t Marker;             // 648
    int32_t RestoreGainThresh;  // 652
    int32_t AutoCreateProfile;  // 656
    int32_t AskSaveStats;       // 660: three-state 0, 1, 2
    int32_t StatsStored;        // 664
    int32_t StatsCompare;       // 668: three-state 0, 1, 2
    int32_t Reserved672;        // 672: 75 in new calibrations
    uint8_t Reserved676[36];    // 676
    uint32_t QualMultiplier;    // 712: 1 to 1000
    uint8_t CalibrModes[4];     // 716: the main frame's four calibration state values
    uint8_t RunTime720[56];     // 720
};
static_assert(sizeof(TAGCalibrParams) == 776);

#pragma pack(pop)

class CCalibrParams
{
public:
    // Number of calibration parameters (receptions and six hit parameters).
    static constexpr int PARAM_COUNT = 7;
    // The range of the emissions per emitting channel.
    static constexpr uint32_t EMIT_COUNT_LOW = 7, EMIT_COUNT_HIGH = 200;

    // A new calibration: all zero, then the defaults of every field.
    static TAGCalibrParams Defaults();
    // Zeroes the run-time ranges (68-115, 176-191, 212-243, 272-287, 308-339, 364-435, 484-531,
    // 596-631, 720-775).
    static void ClearRunTime(TAGCalibrParams& p);
    // 1 / (sum of the seven weights) in single precision, 1 when the sum is 0.
    static float ComputeNorm(const TAGCalibrParams& p);
    // The hit window of one emission in microseconds: round(MaxSensorDist x 1000 / MinVelocity),
    // 0 for a velocity of 0.
    static uint32_t PackWindowUs(const TAGCalibrParams& p);
};
