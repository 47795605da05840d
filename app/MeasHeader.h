// The measurement settings record: the 3864 bytes behind the common header of every measured-data
// and oscillogram file, and configuration block 25. Texts are fixed 8-bit text fields; times are
// 32-bit seconds since 1 January 1970 (UTC).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TAG_MEAS_HEADER {
    uint32_t dwReserved0;       // 0
    uint32_t dwIntervalUnit;    // 4: 1 when the averaging interval is in microseconds
    char szObject[255];         // 8: object name
    char szOperator[255];       // 263: operator
    char szReference[255];      // 518: reference
    uint8_t bPad773[3];         // 773
    uint32_t dwCommentFlag;     // 776: non-zero when the comment is present
    char szComment[1000];       // 780
    uint16_t wChanged;          // 1780: header or settings changed later
    uint16_t wDataFileKind;     // 1782: 0 recorded, 1 filtered, 2 by location, 3 merged, 4 by calibration,
                                //       5 restored, 6 sorted
    uint32_t dwMeasHours;       // 1784: maximum measurement time
    uint32_t dwMeasMinutes;     // 1788
    uint32_t dwScaleHours;      // 1792: initial span of the time axis
    uint32_t dwScaleMinutes;    // 1796
    uint32_t dwStartTime;       // 1800
    uint32_t dwStopTime;        // 1804
    uint32_t dwInterval;        // 1808: averaging interval (microseconds)
    char szDataFile[255];       // 1812: full path of the measured-data file
    char szConfigFile[255];     // 2067: configuration file in use
    char szSdoFile[255];        // 2322: full path of the oscillogram file
    uint8_t bReserved2577[255]; // 2577
    char szLocGroup[255];       // 2832: location group of a location-filtered file
    uint8_t bPad3087;           // 3087
    int32_t nNumSdo;            // 3088: oscillograms to record; -1 unlimited
    uint32_t dwNoData;          // 3092
    uint32_t dwNoParam;         // 3096
    uint32_t dwNoNoise;         // 3100
    uint32_t dwNoSdo;           // 3104
    uint32_t dwUsePreFilter;    // 3108
    uint8_t PreFilter[672];     // 3112: the measurement pre-filter (the kernel's TAGPreFilterData)
    uint32_t dwLocMask;         // 3784
    uint32_t dwLocType;         // 3788
    uint32_t dwLocScheme[7];    // 3792
    uint32_t dwHitTotal;        // 3820: 0xFFFFFFFF while recording
    uint32_t dwLimits[4];       // 3824: hits, counts, file size (KB), oscillograms
    uint16_t wLimitOn[5];       // 3840: time, hits, counts, file size, oscillograms
    int16_t nRepeat;            // 3850
    uint32_t dwStopReason;      // 3852
    uint8_t bReserved3856[8];   // 3856
};
#pragma pack(pop)

static_assert(sizeof(TAG_MEAS_HEADER) == 3864);
static_assert(offsetof(TAG_MEAS_HEADER, szComment) == 780);
static_assert(offsetof(TAG_MEAS_HEADER, dwStartTime) == 1800);
static_assert(offsetof(TAG_MEAS_HEADER, szDataFile) == 1812);
static_assert(offsetof(TAG_MEAS_HEADER, szConfigFile) == 2067);
static_assert(offsetof(TAG_MEAS_HEADER, szSdoFile) == 2322);
static_assert(offsetof(TAG_MEAS_HEADER, szLocGroup) == 2832);
static_assert(offsetof(TAG_MEAS_HEADER, nNumSdo) == 3088);
static_assert(offsetof(TAG_MEAS_HEADER, PreFilter) == 3112);
static_assert(offsetof(TAG_MEAS_HEADER, dwLocMask) == 3784);
static_assert(offsetof(TAG_MEAS_HEADER, dwHitTotal) == 3820);
static_assert(offsetof(TAG_MEAS_HEADER, wLimitOn) == 3840);
static_assert(offsetof(TAG_MEAS_HEADER, nRepeat) == 3850);
static_assert(offsetof(TAG_MEAS_HEADER, dwStopReason) == 3852);
