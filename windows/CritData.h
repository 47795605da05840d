// The settings records of the three classification criteria of located sources, stored byte for
// byte in configuration blocks 40 (amplitude), 51 (GB/T 18182-2012) and 52 (JB/T 10764-2023), and
// the stored form of an interval table's bounds. Little-endian, packed; reserved bytes are never
// read.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// The bounds of an interval table (CIntervalTable): at most 20, only the first nCount meaningful.
struct TAGIntervalBounds {
    static constexpr uint32_t kMaxBounds = 20;
    double dBounds[kMaxBounds]; // 0
    uint32_t nCount;            // 160
    uint8_t bReserved[44];      // 164
};
static_assert(sizeof(TAGIntervalBounds) == 208);

// Amplitude criterion, block 40.
struct TAGAmpCritData {
    int32_t nShow;     // 0: 1 = classify located events and show the classes
    int32_t nChoice;   // 4: parameter choice, 0 automatic, 1 manual
    int32_t nVariant;  // 8: 0 location-amplitude criterion, 1 per EN 14584:2005
    int32_t nMaterial; // 12: material grade, list index; -1 none
    int32_t nObject;   // 16: object type, list index; -1 none
    uint32_t nA1;      // 20: dB, EN 14584:2005 variant
    uint32_t nA2;      // 24: dB, A2 or the boundary amplitude
    uint32_t nN1;      // 28: events
    uint32_t nN2;      // 32: events
    uint8_t bReserved[40];
};
static_assert(sizeof(TAGAmpCritData) == 76);

// One loading cycle of the GB/T criterion: seconds from the measurement start, both ends included.
struct TAGGbtCycle {
    int32_t nLoadStart;
    int32_t nLoadEnd;
    int32_t nHoldStart;
    int32_t nHoldEnd;
};
static_assert(sizeof(TAGGbtCycle) == 16);

// GB/T 18182-2012 criterion, block 51.
struct TAGGbtCritData {
    int32_t nShow;               // 0
    int32_t nQSource;            // 4: intensity from 0 energy, 1 location amplitude
    TAGIntervalBounds Intensity; // 8: {a, b}, dB
    TAGIntervalBounds Activity;  // 216: {N lower, N upper}, events
    TAGGbtCycle Cycle1;          // 424
    int32_t nCycle2;             // 440: second cycle on
    TAGGbtCycle Cycle2;          // 444: kept while the second cycle is off
    uint8_t bReserved[44];       // 460
};
static_assert(sizeof(TAGGbtCritData) == 504);
static_assert(offsetof(TAGGbtCritData, Activity) == 216);
static_assert(offsetof(TAGGbtCritData, Cycle1) == 424);
static_assert(offsetof(TAGGbtCritData, nCycle2) == 440);
static_assert(offsetof(TAGGbtCritData, Cycle2) == 444);

// JB/T 10764-2023 criterion, block 52.
struct TAGJbtCritData {
    int32_t nShow; // 0
    int32_t nMode; // 4: 0 by location (E parameter), 1 by zonal location (H parameter)
    float fA;      // 8
    float fB;      // 12
    float fC;      // 16
    uint8_t bReserved[36];
};
static_assert(sizeof(TAGJbtCritData) == 56);

#pragma pack(pop)

// Configuration block numbers of the records.
constexpr uint32_t AMP_CRIT_BLOCK = 40;
constexpr uint32_t GBT_CRIT_BLOCK = 51;
constexpr uint32_t JBT_CRIT_BLOCK = 52;

// The records filled with their defaults (reserved bytes zero).
TAGAmpCritData DefaultAmpCrit();
TAGGbtCritData DefaultGbtCrit();
TAGJbtCritData DefaultJbtCrit();
// The JB/T bounds of a mode: 100, 500, 3000 for a non-zero mode, else 10, 50, 300.
void SetJbtDefaultBounds(TAGJbtCritData& rec, int32_t mode);
