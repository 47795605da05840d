// Byte layouts of everything the acquisition driver hands to its callers: the fixed-size records
// of the acquisition stream (ZKD_Drv_M_GetData and the kind-29 network packets), the oscillogram
// block of ZKD_Drv_M_GetOsc, the information answer of ZKD_Drv_M_GetInfo, the module command block
// of ZKD_Drv_M_SetRegs and the payloads of the network packets. This header is the one owner of
// these layouts; the kernel's record handlers include it instead of keeping their own copy.
//
// All records are little-endian and packed. The network packet payloads are big-endian and are
// described by offset constants (they are built and read byte by byte, never through a struct).
#pragma once

#include <cstdint>

namespace zkdrv
{

// ---- Results of the driver calls ------------------------------------------------------------
constexpr int32_t ZKD_OK = 0;
constexpr int32_t ZKD_ERR_NOT_INIT = 0x1001;  // transport not selected or input not initialised
constexpr int32_t ZKD_ERR_BAD_ARG = 0x1002;   // argument out of range, null pointer, bad block
constexpr int32_t ZKD_ERR_NO_ITEM = 0x1003;   // GetInfo: the device lacks this item (or answers later)
constexpr int32_t ZKD_ERR_NO_DEVICE = 0x1004; // no device or channel at that address
constexpr int32_t ZKD_ERR_BUFFER = 0x1005;    // caller's buffer too small
constexpr int32_t ZKD_ERR_STATE = 0x1006;     // the call does not fit the device's state
constexpr int32_t ZKD_ERR_TRANSPORT = 0x1007; // the selected transport does not answer

// ---- Transport modes of ZKD_Drv_M_DLL ---------------------------------------------------------
constexpr uint32_t ZKD_MODE_NONE = 0;
constexpr uint32_t ZKD_MODE_CONTROLLER = 2;
constexpr uint32_t ZKD_MODE_NETWORK = 3;
constexpr uint32_t ZKD_MODE_ENHANCED = 5;
constexpr uint32_t ZKD_INPUT_COUNT = 9; // network inputs 0..8

// ---- Record types of the acquisition stream ------------------------------------------------
constexpr uint16_t REC_HIT = 0xAF01;
constexpr uint16_t REC_TIMER = 0xAF11;
constexpr uint16_t REC_COMMAND = 0xAF21;
constexpr uint16_t REC_NOISE = 0xAF31;
constexpr uint16_t REC_PARAM = 0xAF41;
constexpr uint16_t REC_AVERAGE = 0xAF51;
constexpr uint16_t REC_RADIO = 0xAF61;
constexpr uint16_t REC_REPORT = 0xAF71;
constexpr uint16_t REC_SYNC_TIMER = 0xAF81;

// Size of one record of the stream (the stride answered to information code 0x40010).
constexpr uint32_t DRV_RECORD_SIZE = 32;

// ---- Device events ("AE: Err Message" wParam, or the big-endian code of a kind-30 packet) -----
// Every code the devices report; the kernel's event handling reads them from here.
constexpr uint32_t EV_SWITCHED_OFF = 0x1010;       // 4112
constexpr uint32_t EV_NONE = 0x1011;               // 4113
constexpr uint32_t EV_READY = 0x1012;              // 4114
constexpr uint32_t EV_FAILED = 0x1013;             // 4115
constexpr uint32_t EV_ENABLE_REQUEST = 0x1014;     // 4116
constexpr uint32_t EV_POWER_ON_ERROR = 0x1015;     // 4117
constexpr uint32_t EV_POWER_OFF_ERROR = 0x1016;    // 4118
constexpr uint32_t EV_POWER_SYSTEM_ERROR = 0x1017; // 4119
constexpr uint32_t EV_COMMAND_ACK = 0x1400;        // 5120
constexpr uint32_t EV_COMMAND_ACK_1 = 0x1401;      // 5121
constexpr uint32_t EV_COMMAND_ACK_2 = 0x1402;      // 5122
constexpr uint32_t EV_LOAD_STEP = 0x2020;          // 8224
constexpr uint32_t EV_LOAD_DONE = 0x2021;          // 8225
constexpr uint32_t EV_LOAD_STATUS = 0x2022;        // 8226
constexpr uint32_t EV_COMMAND_ERROR = 0x4001;      // 16385
constexpr uint32_t EV_OSC1_REARM = 0x4011;         // 16401
constexpr uint32_t EV_OSC2_REARM = 0x4012;         // 16402

// ---- Information codes of ZKD_Drv_M_GetInfo ---------------------------------------------------
constexpr uint32_t INFO_DRIVER_VERSION = 2;
constexpr uint32_t INFO_CONTROLLER_VERSION = 3;
constexpr uint32_t INFO_RECORD_SIZE = 0x40010;
constexpr uint32_t INFO_OSC_SIZE = 0x40020;
constexpr uint32_t INFO_DEVICE_COUNT = 0x101001;
constexpr uint32_t INFO_LINE_LOGIN = 0x102010;
constexpr uint32_t INFO_CONTROLLER_NAME = 0x102020;
constexpr uint32_t INFO_DEVICE_TYPE = 0x102021;
constexpr uint32_t INFO_TEMPERATURE = 0x103041;
constexpr uint32_t INFO_CLOCK = 0x10C101;
constexpr uint32_t INFO_CHANNEL_STEP = 0x10C102;
constexpr uint32_t INFO_RADIO_NUMBER = 0x10D001;
constexpr uint32_t INFO_TIME_OFFSET = 0x10D101;
constexpr uint32_t INFO_FLAG_201020 = 0x201020;
constexpr uint32_t INFO_START_COMMANDS = 0x201080;   // takes module start commands 20 and 21
constexpr uint32_t INFO_INTERVAL_COMMAND = 0x2010A0; // takes module command 22 (averaging interval)
constexpr uint32_t INFO_FLAG_1300100 = 0x1300100;
constexpr uint32_t INFO_FLAG_1300101 = 0x1300101;
constexpr uint32_t INFO_BANKS_1 = 0x1300110;
constexpr uint32_t INFO_BANK_SIZE_1 = 0x1300111;
constexpr uint32_t INFO_BANK_FIRST_1 = 0x1300114;
constexpr uint32_t INFO_BANKS_2 = 0x1300120;
constexpr uint32_t INFO_BANK_SIZE_2 = 0x1300121;
constexpr uint32_t INFO_BANK_FIRST_2 = 0x1300124;

// ---- Network packet kinds (ZKGM_M_GetData) ----------------------------------------------------
constexpr uint8_t PKT_STATE = 9;
constexpr uint8_t PKT_INFO = 17;
constexpr uint8_t PKT_RECORD = 29;
constexpr uint8_t PKT_ERROR = 30;
constexpr uint8_t PKT_OSC = 31;
constexpr uint32_t PKT_MAX_DATA = 0x10000;

// State packet payload (kind 9), big-endian.
constexpr uint32_t PKT_STATE_KIND_AT = 4;    // byte: 12 connected, 13 lost
constexpr uint32_t PKT_STATE_COUNT_AT = 6;   // u16 module count m
constexpr uint32_t PKT_STATE_MODULES_AT = 8; // m x u16 module addresses
constexpr uint8_t NET_CONNECTED = 12;
constexpr uint8_t NET_LOST = 13;
// Information packet payload (kind 17), big-endian: u32 id, u32 result, 8 bytes 0, u32 value,
// then u32 second value or a zero-ended 8-bit text.
constexpr uint32_t PKT_INFO_ID_AT = 0;
constexpr uint32_t PKT_INFO_RESULT_AT = 4;
constexpr uint32_t PKT_INFO_VALUE_AT = 16;
constexpr uint32_t PKT_INFO_SECOND_AT = 20;
// Record packet payload (kind 29): the record type, the word at offset 6 and the twelve words at
// offsets 8-31 as big-endian u16, then two zero bytes (30 bytes). Its source is the record's u32
// at offset 0.
constexpr uint32_t PKT_RECORD_SIZE = 30;
// Oscillogram packet payload (kind 31), big-endian: u32 n, u16 format, u16 oscillograph number,
// u16 low time, u16 tick low, u16 tick high, 2 bytes 0, n x i16 samples from 16, then relative to
// 2n: 6 bytes 0 at 16, u16 threshold at 22, 4 x u16 at 24, u16 at 32 and 34, u16 pretrigger at 36,
// u16 frame format word at 38. Total 2n + 40 bytes.
constexpr uint32_t PKT_OSC_SAMPLES_AT = 16;
constexpr uint32_t PKT_OSC_TAIL = 40;
constexpr uint16_t OSC_FORMAT_NAMES_CHANNEL = 0x1000;
constexpr uint16_t OSC_FORMAT_TAIL = 0x0080;

#pragma pack(push, 1)

// Common head of every record except the radio record.
struct DrvRecordHead {
    uint16_t wChannel;  // 0: channel number on its module (0 = module-level record)
    uint16_t wModule;   // 2: module (device) address
    uint16_t wType;     // 4: record type
    uint16_t wReserved; // 6
    uint16_t wTimeLow;  // 8: low time part (sub-tick count)
    uint16_t wTickLow;  // 10: time counter, low 16 bits
    uint16_t wTickHigh; // 12: time counter, high 16 bits
};
static_assert(sizeof(DrvRecordHead) == 14);

// 0xAF01: one AE hit.
struct DrvHitRecord {
    DrvRecordHead head;
    uint16_t wDuration;  // 14: low 16 bits, time-quantum units
    uint16_t wAmplitude; // 16: low 16 bits, ADC units
    uint16_t wRise;      // 18: low 16 bits, time-quantum units
    uint16_t wCounts;    // 20: low 16 bits
    uint16_t wWord22;    // 22: second count (new form) or raw energy digit 0 (old form)
    uint16_t wWord24;    // 24: energy low half (new form) or raw energy digit 1 (old form)
    uint16_t wWord26;    // 26: energy high half (new form) or raw energy digit 2 (old form)
    int8_t cGain;        // 28: gain offset in dB
    uint8_t bFlags;      // 29: flag byte (bits 0x100 .. 0x4000 of the word at 28)
    uint16_t wExt;       // 30: extension word
};
static_assert(sizeof(DrvHitRecord) == 32);

// 0xAF51, new form (module flags 0x1001): averaged hit parameters of one interval.
struct DrvAverageRecord {
    uint16_t wChannel;   // 0
    uint16_t wModule;    // 2
    uint16_t wType;      // 4
    uint16_t wReserved;  // 6
    uint32_t dwKey;      // 8: interval key (also the time counter)
    uint16_t wDuration;  // 12: mean duration (or short real in the compressed form)
    uint16_t wAmplitude; // 14: mean amplitude
    uint16_t wRise;      // 16: mean rise time
    uint16_t wCounts;    // 18: mean counts
    uint16_t wDevice;    // 20: device word
    uint16_t wHigh;      // 22: high word
    uint16_t wMaxAmp;    // 24: maximum amplitude, low 16 bits
    uint16_t wSignal;    // 26: signal-level word
    uint16_t wRms;       // 28: RMS word
    uint16_t wExt;       // 30: extension word (start number in bits 13-15)
};
static_assert(sizeof(DrvAverageRecord) == 32);

// 0xAF51, old form (modules without 0x1001): interval sums.
struct DrvAverageRecordOld {
    uint16_t wChannel;       // 0
    uint16_t wModule;        // 2
    uint16_t wType;          // 4
    uint16_t wReserved;      // 6
    uint32_t dwKey;          // 8
    uint32_t dwDurationSum;  // 12
    uint32_t dwAmplitudeSum; // 16
    uint32_t dwRiseSum;      // 20
    uint32_t dwCountsSum;    // 24
    uint16_t wMaxAmp;        // 28
    uint16_t wExt;           // 30
};
static_assert(sizeof(DrvAverageRecordOld) == 32);

// 0xAF31: noise of one interval.
struct DrvNoiseRecord {
    uint16_t wChannel;    // 0
    uint16_t wModule;     // 2
    uint16_t wType;       // 4
    uint16_t wReserved;   // 6
    uint32_t dwKey;       // 8: interval key
    uint16_t wNoiseCount; // 12: noise measurements in the interval
    uint16_t wNoiseSum;   // 14: noise amplitude sum, low 16 bits (ADC units)
    int8_t cGain;         // 16: gain offset in dB
    uint8_t bNoiseFlag;   // 17: noise flag byte
    uint16_t wHits;       // 18: hit count, low 16 bits
    uint16_t wLost;       // 20: lost-hit count, low 16 bits
    uint16_t wEnergy[4];  // 22: 64-bit energy sum, least significant word first
    uint16_t wExt;        // 30: extension word (start number in bits 13-15)
};
static_assert(sizeof(DrvNoiseRecord) == 32);

// 0xAF41: one sample of the four parametric inputs.
struct DrvParamRecord {
    DrvRecordHead head;
    uint16_t wReserved[3]; // 14
    uint16_t wWeight;      // 20: sample weight
    uint16_t wValue[4];    // 22: raw values of inputs 1-4
    uint16_t wReserved30;  // 30
};
static_assert(sizeof(DrvParamRecord) == 32);

// 0xAF11: module timer (status).
struct DrvTimerRecord {
    DrvRecordHead head;
    uint16_t wReserved[4]; // 14
    uint16_t wMaskLow;     // 22: channel request mask low half; bit 8 = module power off
    uint16_t wMaskHigh;    // 24: channel request mask high half; high byte = device status byte
    uint16_t wTimer;       // 26: timer value / failure flags (line bits 0-3)
    uint16_t wReserved28;  // 28
    uint16_t wReserved30;  // 30
};
static_assert(sizeof(DrvTimerRecord) == 32);

// 0xAF81: synchronisation timer.
struct DrvSyncTimerRecord {
    DrvRecordHead head;
    uint16_t wReserved[4]; // 14
    uint16_t wProgress;    // 22: low byte step/status, high byte login error code
    uint16_t wReserved24;  // 24
    uint16_t wMode;        // 26: mode bits (0-1)
    uint16_t wSync;        // 28: high byte synchronisation state, low byte counter
    uint16_t wReserved30;  // 30
};
static_assert(sizeof(DrvSyncTimerRecord) == 32);

// 0xAF21: command reply / channel status.
struct DrvCommandRecord {
    DrvRecordHead head;
    uint16_t wCode;    // 14: command code
    uint16_t wData[8]; // 16: data words D0-D7
};
static_assert(sizeof(DrvCommandRecord) == 32);

// 0xAF71: one item of a module report.
struct DrvReportRecord {
    DrvRecordHead head;
    uint16_t wItem;       // 14: item number
    uint16_t wWord[7];    // 16: item words w0-w6
    uint16_t wReserved30; // 30
};
static_assert(sizeof(DrvReportRecord) == 32);

// 0xAF61: radio status of two stations.
struct DrvRadioEntry {
    uint16_t wStation; // bits 12-15 station group, bits 0-11 station data
    uint16_t wLink[4];
};
static_assert(sizeof(DrvRadioEntry) == 10);
struct DrvRadioRecord {
    uint16_t wChannel;       // 0
    uint16_t wModule;        // 2
    uint16_t wType;          // 4
    uint16_t wReserved;      // 6
    DrvRadioEntry entry[2];  // 8, 18
    uint16_t wReserved28[2]; // 28
};
static_assert(sizeof(DrvRadioRecord) == 32);

// Head of the oscillogram block that ZKD_Drv_M_GetOsc fills; the samples (i16) follow at 20.
struct DrvOscBlockHead {
    uint32_t dwAddress;   // 0: channel address (device << 16 | channel)
    uint16_t wOscNumber;  // 4: oscillograph number, 1-based
    uint16_t wFormat;     // 6: format word (0x1000 names the channel; bits 10-12 time-quantum code)
    uint16_t wTimeLow;    // 8: low time part
    uint32_t dwTicks;     // 10: time counter
    uint16_t wPoints;     // 14: number of samples that follow
    uint16_t wRateKHz;    // 16: sampling frequency, kHz
    uint16_t wPretrigger; // 18: pretrigger, samples
};
static_assert(sizeof(DrvOscBlockHead) == 20);

// Answer of ZKD_Drv_M_GetInfo: value at 8, then a zero-ended 8-bit text (or a second u32) at 12.
struct DrvInfoAnswer {
    uint32_t dwCode;   // 0: the information code asked
    uint32_t dwLength; // 4: bytes of the answer
    uint32_t dwValue;  // 8
};
static_assert(sizeof(DrvInfoAnswer) == 12);
constexpr uint32_t INFO_TEXT_AT = 12;
constexpr uint32_t INFO_MIN_BUFFER = 16;

// Module command block handed to ZKD_Drv_M_SetRegs (64 bytes) and its register descriptor.
struct DrvModuleCommand {
    uint32_t dwCount;    // 0: number of data words (0-12)
    uint32_t dwZero;     // 4
    uint32_t dwFirst;    // 8: channel within the module (0 = the module itself) or a value
    uint32_t dwCommand;  // 12: command code
    uint32_t dwWord[12]; // 16: data words
};
static_assert(sizeof(DrvModuleCommand) == 64);
struct DrvRegsDescriptor {
    uint32_t dwZero;     // 0
    uint32_t dwWords;    // 4: 16, the number of 32-bit words in the block
    uint8_t reserved[8]; // 8
};
static_assert(sizeof(DrvRegsDescriptor) == 16);
constexpr uint32_t REGS_ADDRESS_LOW = 0xFFFF; // low half of the SetRegs address word

#pragma pack(pop)

// Extension-word fields shared by hits and averages.
constexpr uint16_t EXT_QUANT_SHIFT = 10;
constexpr uint16_t EXT_START_SHIFT = 13;

} // namespace zkdrv
