// The alarm record: a named rule checked against the measurement (up to four parameter conditions
// joined by AND or OR) and what it does when it holds (a marker, a sound, a picture section). The
// program keeps its alarms as an array of these records (configuration block 12, alarm list
// files) and hands the array to the kernel, which evaluates its own copy. Every byte is part of the
// format.
#pragma once

#include "PreFilterRecord.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct TAGAlarmData {
    char szName[80];           // 0: alarm name (fixed 8-bit text field)
    char szSound[260];         // 80: full path of the sound file (fixed 8-bit text field)
    uint8_t bReserved340[4];   // 340
    TAGFilterCond Cond[4];     // 344, 504, 664, 824: conditions 1-4
    int32_t nLink[4];          // 984: join of condition k to those before it, 0 AND, other OR
    uint8_t bReserved1000[4];  // 1000
    uint8_t bMarker;           // 1004: put a marker on the time axis when the alarm fires
    uint8_t bEnabled;          // 1005: the alarm is evaluated
    uint8_t bSound;            // 1006: play the sound file when the alarm fires
    int8_t nPicture;           // 1007: picture (location-section) action, 0 none
    uint8_t bPutOut;           // 1008: section action: 0 light, 1 put out
    uint8_t bReserved1009;     // 1009: cleared in the kernel's copy
    uint16_t nGroup;           // 1010: location group of the section, 0xFFFF none
    int32_t nSection;          // 1012: section within the group, -1 none, -2 all
    uint8_t bReserved1016[64]; // 1016
};
static_assert(sizeof(TAGAlarmData) == 1080);
static_assert(offsetof(TAGAlarmData, szSound) == 80);
static_assert(offsetof(TAGAlarmData, Cond) == 344);
static_assert(offsetof(TAGAlarmData, nLink) == 984);
static_assert(offsetof(TAGAlarmData, bMarker) == 1004);
static_assert(offsetof(TAGAlarmData, nPicture) == 1007);
static_assert(offsetof(TAGAlarmData, nSection) == 1012);

#pragma pack(pop)

namespace zk::alarms
{
// The command keys the program and the hardware manager report (CKernel::H_CommandProcessing):
// 34 to 52, 54, 55 and 58.
inline constexpr bool IsCommandKey(uint32_t key)
{
    return (key >= 34 && key <= 52) || key == 54 || key == 55 || key == 58;
}
} // namespace zk::alarms
