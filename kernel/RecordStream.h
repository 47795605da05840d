// The record stream of measured-data files: records back to back after the configuration image,
// each a 32-bit head (kind in the low 16 bits, payload length in bytes in the high 16 bits)
// followed by its payload. The writer takes the length from the kernel's length table by kind;
// readers take it from the head. The payloads of kinds 1, 3, 4, 5, 6, 7, 33 and 34 are the kernel
// records of KernelRecords.h; the module timer and radio status records are declared here.
#pragma once

#include "KernelRecords.h"

#include <cstdint>

#pragma pack(push, 1)

// Head of one record of the stream.
struct TAG_REC_HEADER {
    uint32_t dwHeader; // bits 0-15 record kind, bits 16-31 payload length in bytes
};
static_assert(sizeof(TAG_REC_HEADER) == 4);

// Module timer or synchronisation timer record (data-file kind 9).
struct TAG_TIMER_OUT {
    TAG_AETIME Time;   // 0: the data manager's current block time
    uint16_t wModule;  // 8: device index + 1
    uint8_t bSubKind;  // 10: 6 module timer, 9 synchronisation timer
    uint8_t bDisplay;  // 11: the device's display number (low byte)
    uint8_t bData[24]; // 12: driver record bytes 8-31
};
static_assert(sizeof(TAG_TIMER_OUT) == 36);

// Radio status of one station (data-file kind 11).
struct TAG_RADIO_OUT {
    TAG_AETIME Time;   // 0: the data manager's current block time
    uint16_t wChannel; // 8
    uint16_t wStation; // 10: station data (station word & 0xFFF)
    uint16_t wLink[4]; // 12: the four link values
};
static_assert(sizeof(TAG_RADIO_OUT) == 20);

#pragma pack(pop)

namespace zk::records
{

// Record kinds of the stream.
inline constexpr uint16_t REC_OLD_HIT = 0;     // 44-byte hit of the older layout (read only)
inline constexpr uint16_t REC_CH_INFO = 1;     // TAG_CH_INFO_OUT
inline constexpr uint16_t REC_PARAM = 3;       // TAG_EV_PARAM_OUT
inline constexpr uint16_t REC_AVG = 4;         // TAG_EV_AVG_OUT
inline constexpr uint16_t REC_HIT = 5;         // TAG_EV_DATA_OUT
inline constexpr uint16_t REC_MARKER = 6;      // TAG_MARKER_OUT
inline constexpr uint16_t REC_MARKER_TEXT = 7; // TAG_MARKER_TEXT
inline constexpr uint16_t REC_TIMER = 9;       // TAG_TIMER_OUT
inline constexpr uint16_t REC_RADIO = 11;      // TAG_RADIO_OUT
inline constexpr uint16_t REC_UNI_AVG = 33;    // TAG_UNI_AVG_OUT (the program's writers)
inline constexpr uint16_t REC_UNI_PARAM = 34;  // TAG_UNI_PARAM_OUT (the program's writers)

// Sub-kinds of a timer record.
inline constexpr uint8_t TIMER_MODULE = 6;
inline constexpr uint8_t TIMER_SYNC = 9;

// The kernel's length table: payload bytes of kinds 0-12 (2, 8, 10 and 12 are reserved).
inline constexpr uint16_t kRecordLengths[13] = {44, 28, 52, 20, 72, 52, 12, 72, 1, 36, 20, 20, 112};
inline constexpr uint16_t kRecordKinds = 13;

// The largest record in 32-bit words: a head and 28 payload words.
inline constexpr uint32_t kMaxRecordWords = 29;

// Payload length of a kind of the length table (0 beyond it).
inline constexpr uint16_t RecordLength(uint32_t kind)
{
    return kind < kRecordKinds ? kRecordLengths[kind] : 0;
}

inline constexpr uint32_t MakeRecordHeader(uint16_t kind, uint16_t length)
{
    return uint32_t(kind) | (uint32_t(length) << 16);
}
inline constexpr uint16_t RecordKindOf(uint32_t header)
{
    return uint16_t(header & 0xFFFF);
}
inline constexpr uint16_t RecordLengthOf(uint32_t header)
{
    return uint16_t(header >> 16);
}

} // namespace zk::records
