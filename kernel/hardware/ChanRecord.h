// The per-channel settings record and its sub-records, and the channel object's capability block.
//
// A channel keeps one TAGChanRecord per hardware profile; the records of all channels and all
// profiles are stored back to back as configuration block 1, and the profiles dialog and the set-up
// sheets exchange them whole, so every layout here is a file format: little-endian, packed, sized
// by static_assert. Reserved areas are kept as they are read.
#pragma once

#include "kernel/KernelRecords.h"

#include <cstddef>
#include <cstdint>

// Module flag sets of a channel record (offset 1118); a set counts only when all its bits are
// present (HasModuleFlags). MODFLAGS_EXTENDED marks a network module, MODFLAGS_COMPRESSED its
// second generation; MODFLAGS_CALIBR a module that takes the calibrator commands.
inline constexpr uint16_t MODFLAGS_CALIBR = 0x2001;
inline constexpr uint16_t MODFLAGS_FILTERS = 0x0801;

// Device capability flags of a channel record (offset 1114).
inline constexpr uint16_t DEVCAPS_FILTER_BANK = 0x0001; // the device takes filter banks
inline constexpr uint16_t DEVCAPS_PAIRED = 0x0004;      // the channel is paired with its neighbour
inline constexpr uint16_t DEVCAPS_FILTER_SETS = 0x0010; // filter sets are chosen by module command

// Size of one channel record and the length unit of configuration block 1.
inline constexpr uint32_t CHAN_RECORD_SIZE = 1168;

#pragma pack(push, 1)

// Settings of one oscillograph of a channel (two per channel record).
struct TAGOscSettings {
    uint32_t nChannel;        // 0: channel index
    uint32_t nOscNum;         // 4: oscillograph number, 0-based (the driver is given this + 1)
    int32_t bOn;              // 8: oscillograph on
    uint32_t crColor;         // 12: oscillogram colour (COLORREF)
    int32_t bUseChanColor;    // 16: draw in the channel colour
    int32_t bRecord;          // 20: record (save) oscillograms
    uint32_t nWindow;         // 24: oscillogram window number, 1-based
    uint32_t nRate;           // 28: sampling frequency, kHz
    uint32_t nPoints;         // 32: number of points
    uint32_t nDuration;       // 36: duration, us = points x 1000 / sampling frequency
    uint32_t nPretrigger;     // 40: pretrigger
    uint32_t nSyncMode;       // 44: synchronisation mode (the driver is given twice this)
    int16_t bFollowThresh;    // 48: threshold follows the channel threshold
    int16_t nThreshOffset;    // 50: offset to the channel threshold, dB (0: the channel threshold)
    float fThreshdB;          // 52: oscillograph threshold, dB
    uint32_t nThreshADC;      // 56: oscillograph threshold, ADC counts
    uint8_t bReserved60[4];   // 60
    double dKmkV;             // 64: microvolt factor, ADC step / 10^(gain / 20)
    uint8_t bReserved72[20];  // 72
    int32_t bChanged;         // 92: oscillograph settings changed
    uint32_t nBaseRate;       // 96: base (maximum) sampling frequency, kHz
    int32_t bPretrigOff;      // 100: pretrigger off (the driver is given pretrigger 0)
    uint32_t nBufSize;        // 104: oscillogram buffer size, points
    uint8_t bReserved108[44]; // 108
    uint64_t nReserved152;    // 152
};
static_assert(sizeof(TAGOscSettings) == 160);

// Calibrator settings of a channel (23 words).
struct TAGCalibrDefMod {
    int32_t bOn;             // 0: calibrator on
    uint32_t nParam1;        // 4: calibrator parameter (set-up pages)
    float fParam2;           // 8: calibrator parameter (set-up pages)
    uint32_t nParam3;        // 12: calibrator parameter (set-up pages)
    uint32_t nAmpCode;       // 16: pulse amplitude code
    uint32_t nPeriodDiv;     // 20: pulse period divisor (the driver's speed is 5 divided by this)
    int32_t bChanged;        // 24: calibrator settings changed
    int32_t bSwitched;       // 28: calibrator switched (on/off or mode changed)
    int32_t nMode;           // 32: 0 standard, 3 sensor test
    uint32_t nMode3Param;    // 36: parameter of mode 3
    float fF1;               // 40: lower frequency, kHz
    float fF2;               // 44: upper frequency, kHz
    float fAmin;             // 48: minimum amplitude, dB
    float fSmin;             // 52
    float fSmax;             // 56
    uint8_t bReserved60[4];  // 60
    uint8_t bReserved64[28]; // 64
};
static_assert(sizeof(TAGCalibrDefMod) == 92);

// One parametric input of a channel (four per channel record).
struct TAGParInput {
    int32_t bEnabled;        // 0: input enabled
    float fGain;             // 4: input gain (the driver's parametric gain)
    float fStep;             // 8: input scale step
    int16_t nRateMant;       // 12: sampling frequency, Hz, mantissa
    int16_t nRatePow;        // 14: power of ten of the sampling frequency
    double dK1;              // 16: scale: value = K1 x raw + K2
    double dK2;              // 24: offset
    int32_t bChanged;        // 32: input settings changed
    uint8_t bReserved36[4];  // 36
    int16_t nScaleMin;       // 40: display scale minimum
    int16_t nScaleMax;       // 42: display scale maximum
    uint8_t bReserved44[56]; // 44
    uint8_t bReserved100[4]; // 100
};
static_assert(sizeof(TAGParInput) == 104);

// Calibrator capability of a module, filled by the module reports.
struct TAGClbModInfo {
    int32_t nValue[7];  // 0: seven capability values
    uint16_t nList1[7]; // 28: first selection list (calibrator parameter choices)
    uint16_t nList2[7]; // 42: second selection list (pulse amplitude choices)
};
static_assert(sizeof(TAGClbModInfo) == 56);

// The settings of one channel in one profile.
struct TAGChanRecord {
    uint32_t nChannel;         // 0: channel index
    uint32_t crColor;          // 4: channel colour (COLORREF)
    int32_t bSetupChanged;     // 8: set-up change flag for bytes 4-75
    uint8_t bReserved12[64];   // 12
    int32_t bEnabled;          // 76: channel enabled
    int32_t bShown;            // 80: channel shown in the views
    uint32_t nHighPass;        // 84: high-pass filter, kHz
    uint32_t nLowPass;         // 88: low-pass filter, kHz
    int32_t nGain;             // 92: gain, dB (includes the preamplifier correction at 1122)
    float fAdcStep;            // 96: ADC step, microvolts per count
    float fThreshdB;           // 100: threshold, dB
    uint32_t nThreshADC;       // 104: threshold, ADC counts
    int32_t bMainChanged;      // 108: main settings changed (bytes 76-175)
    int32_t bEnableChanged;    // 112: enable state changed
    int32_t bAutoThresh;       // 116: automatic threshold on
    int32_t bExtFilter;        // 120: external filter bank selected
    int32_t nPrevGain;         // 124: gain before the last change, dB
    uint32_t nBaseRate;        // 128: base sampling frequency, kHz (copy of oscillograph 1's)
    int32_t nTimeOption;       // 132: time-parameter option (bit 8 of the time command's flags)
    uint32_t nMaxThreshADC;    // 136: maximum threshold, ADC counts (device capability)
    uint8_t bReserved140[36];  // 140
    uint32_t nPulseCtrl;       // 176: pulse control interval, us
    uint32_t nRearm;           // 180: rearm time, us
    uint32_t nDeadTime;        // 184: dead time, us
    uint32_t nMaxDuration;     // 188: maximum hit duration, us
    int32_t bTimeChanged;      // 192: time parameters changed (bytes 176-259)
    uint8_t bReserved196[64];  // 196
    uint8_t bReserved260[4];   // 260
    TAGOscSettings Osc[2];     // 264, 424
    TAGCalibrDefMod Calibr;    // 584
    uint8_t bReserved676[4];   // 676
    TAGParInput Par[4];        // 680, 784, 888, 992
    uint16_t nChanOnDevice;    // 1096: channel number on its device, 1-based (low half of the address)
    uint16_t nDevice;          // 1098: device number on its input line (high half of the address)
    uint16_t nDisplayNum;      // 1100: device number as shown to the operator
    uint16_t nLine;            // 1102: line of the channel's module (0 = the device has no lines)
    int32_t nRadio;            // 1104: radio number of the channel's module, 0 = none
    int16_t nGainRef;          // 1108: gain reference, dB
    int16_t nZeroOffset;       // 1110: zero offset, ADC counts
    uint16_t nKind;            // 1112: stored device kind
    uint16_t nDevCaps;         // 1114: device capability flags (DEVCAPS_...)
    uint16_t nFirmware;        // 1116: firmware version carried by the record (0 none)
    uint16_t nModuleFlags;     // 1118: module flags (MODFLAGS_...)
    uint16_t nInput;           // 1120: input line, the first argument of every driver call
    int16_t nPreampGain;       // 1122: preamplifier gain correction, dB (0 or 8)
    uint8_t bReserved1124[40]; // 1124
    uint8_t bReserved1164[4];  // 1164
};
static_assert(sizeof(TAGChanRecord) == CHAN_RECORD_SIZE);
static_assert(offsetof(TAGChanRecord, Osc) == 264);
static_assert(offsetof(TAGChanRecord, Calibr) == 584);
static_assert(offsetof(TAGChanRecord, Par) == 680);
static_assert(offsetof(TAGChanRecord, nChanOnDevice) == 1096);
static_assert(offsetof(TAGChanRecord, nPreampGain) == 1122);

// The capability block of a channel object: what its device can do (ranges, filter tables,
// oscillograph limits, calibrator capability), defaulted by device kind and refined by the module
// reports. Not stored in the configuration, but handed whole (456 bytes from the ADC full range on)
// to the channel set-up sheet, so it keeps the object's natural layout with explicit padding.
struct TAGChanCaps {
    uint32_t nAdcRange;        // 0: ADC full range, counts
    uint32_t nAdcSpan;         // 4: ADC span, microvolts (ADC step = span / full range)
    uint32_t nMinThresh;       // 8: minimum threshold, ADC counts
    uint32_t nMaxThresh;       // 12: maximum threshold, ADC counts
    uint32_t nThreshWord;      // 16: the word after the maximum threshold
    int32_t nMinGain;          // 20: minimum gain, dB
    int32_t nMaxGain;          // 24: maximum gain, dB
    uint32_t nGainStep;        // 28: gain step
    uint32_t nGainWord;        // 32: the word after the gain step
    uint16_t nFilterSetBase;   // 36: filter-set base number (first filter item)
    uint16_t nPad38;           // 38
    uint32_t nHighPassCount;   // 40: number of high-pass choices
    uint32_t nLowPassCount;    // 44: number of low-pass choices
    uint32_t nHighPass[20];    // 48: high-pass frequencies, kHz
    uint32_t nLowPass[20];     // 128: low-pass frequencies, kHz
    uint16_t nSampling[20];    // 208: sampling frequency per filter set, kHz
    uint16_t nSlotRemoved;     // 248: bit n set: filter-set slot n is not offered
    uint16_t nPad250;          // 250
    uint32_t nTimeRange[4][2]; // 252: (minimum, maximum) of the four time settings
    uint32_t nOscLimit[5];     // 284: oscillograph limits
    uint32_t nOscExtra[3];     // 304: oscillograph capability words after the limits
    TAGClbModInfo ClbInfo;     // 316: calibrator capability
    uint32_t nParCaps[8];      // 372: parametric capability words
    uint8_t bReserved404[40];  // 404
    int16_t nNetTimeOffset;    // 444: network time offset
    uint16_t nPad446;          // 446
    int32_t bFailed;           // 448: channel failed (no settings sent, no command thread)
    int32_t bLimited;          // 452: limited functionality (cleared with bFailed in one write)
};
static_assert(sizeof(TAGChanCaps) == 456);
static_assert(offsetof(TAGChanCaps, ClbInfo) == 316);
static_assert(offsetof(TAGChanCaps, bFailed) == 448);

#pragma pack(pop)
