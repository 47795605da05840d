// The head of one oscillogram frame: 160 bytes, followed in the oscillogram file by its samples
// (signed 16-bit). A frame starts as a copy of the oscillograph's settings sub-record of the
// channel record (TAGOscSettings, same layout), and the reception fills in the fields of one
// oscillogram: its time, its place in the file, the format word and the network tail words.
#pragma once

#include "KernelRecords.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct TAG_SDO_FRAME {
    uint32_t nChannel;        // 0: channel index
    uint32_t nOscNum;         // 4: oscillograph index; windows get (this << 16) + channel
    int32_t bOn;              // 8: oscillograph on
    uint32_t crColor;         // 12: colour (the channel's colour when bUseChanColor, at recording)
    int32_t bUseChanColor;    // 16: draw in the channel colour
    int32_t bRecord;          // 20: record oscillograms
    uint32_t nWindow;         // 24: oscillogram window number, 1-based
    uint32_t nRate;           // 28: sampling frequency, kHz (divisor of the duration)
    uint32_t nPoints;         // 32: number of samples that follow the head
    uint32_t nDuration;       // 36: duration, us
    uint32_t nPretrigger;     // 40: pretrigger, samples
    uint32_t nSyncMode;       // 44: synchronisation mode
    int16_t bFollowThresh;    // 48: threshold follows the channel threshold
    int16_t nThreshOffset;    // 50: offset to the channel threshold, dB
    float fThreshdB;          // 52: threshold, dB
    uint32_t nThreshADC;      // 56: threshold, ADC counts
    uint8_t bReserved60[4];   // 60
    double dKmkV;             // 64: microvolt factor
    uint32_t dwPosLow;        // 72: low 32 bits of the frame's position in the oscillogram file
    TAG_AETIME Time;          // 76: time of the oscillogram
    uint16_t wTail[4];        // 84: network packet words at 2n + 24 .. 2n + 31
    int32_t bChanged;         // 92
    uint32_t nBaseRate;       // 96: base (maximum) sampling frequency, kHz
    int32_t bPretrigOff;      // 100: pretrigger off
    uint32_t nBufSize;        // 104: oscillogram buffer size, points
    uint32_t dwPosHigh;       // 108: high 32 bits of the frame's position
    uint8_t bReserved112[32]; // 112
    // 144: 0, or for modules with flags 0x2001 the device's format word: bit 0x80 the network tail
    // fields are present, bit 0x100 every sample carries a gain code in its low 2 bits, bits 10-12
    // the time-quantum code.
    uint16_t wFormat;
    uint16_t wSubMicro;    // 146: sub-microsecond byte of the time
    uint16_t wTail2[2];    // 148: network packet words at 2n + 32 and 2n + 34
    uint64_t nReserved152; // 152
};
static_assert(sizeof(TAG_SDO_FRAME) == 160);
static_assert(offsetof(TAG_SDO_FRAME, nRate) == 28);
static_assert(offsetof(TAG_SDO_FRAME, nPretrigger) == 40);
static_assert(offsetof(TAG_SDO_FRAME, nThreshADC) == 56);
static_assert(offsetof(TAG_SDO_FRAME, dwPosLow) == 72);
static_assert(offsetof(TAG_SDO_FRAME, Time) == 76);
static_assert(offsetof(TAG_SDO_FRAME, nBaseRate) == 96);
static_assert(offsetof(TAG_SDO_FRAME, dwPosHigh) == 108);
static_assert(offsetof(TAG_SDO_FRAME, wFormat) == 144);
static_assert(offsetof(TAG_SDO_FRAME, wTail2) == 148);

#pragma pack(pop)

// Format word bits of a frame.
inline constexpr uint16_t SDO_FORMAT_TAIL = 0x0080;      // the network packet carries its tail fields
inline constexpr uint16_t SDO_FORMAT_GAIN_CODE = 0x0100; // samples carry a gain code in bits 0-1

namespace zk::records
{

// A sample as a value: with the gain-code format, (s >> 2) x g with g = 1, 2, 4, 16 by s & 3.
inline constexpr int32_t DecodeSdoSample(int16_t s, bool gainCode)
{
    if (!gainCode)
        return s;
    constexpr int32_t kGain[4] = {1, 2, 4, 16};
    return (int32_t(s) >> 2) * kGain[s & 3];
}

} // namespace zk::records
