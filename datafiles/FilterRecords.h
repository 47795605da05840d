// The records of a stored-data filter:
// - TAGFilterFormula, the formula condition P1 (cmp) [a ± Δa] (op) P2 (sign) [b ± Δb];
// - TAGPackFilterData, the AE burst (pack) parameters, also kept by the location groups;
// - TAGFilterData, one complete filter: the unit of the filter history and of .flt files.
// The parameter condition rows (TAGFilterCond) are the kernel's, shared with its measurement
// pre-filter. All layouts are file formats: little-endian, packed, sized by static_assert.
#pragma once

#include "kernel/PreFilterRecord.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct TAGFilterFormula {
    int32_t nParam1;     // 0: hit-parameter code of P1 (-1 none)
    int32_t nParam2;     // 4: hit-parameter code of P2 (-1 none)
    int32_t nCompare;    // 8: FORMULA_EQ .. FORMULA_LE
    int32_t nOperation;  // 12: FORMULA_MUL .. FORMULA_EXP, applied to P2
    int32_t nSign;       // 16: FORMULA_PLUS or FORMULA_MINUS
    float fA;            // 20: a (millimetres when P1 is a location coordinate)
    float fDA;           // 24: tolerance of a
    float fB;            // 28: b (millimetres when P2 is a location coordinate)
    float fDB;           // 32: tolerance of b
    char szParam1[100];  // 36: label of P1 (fixed 8-bit text field)
    char szParam2[100];  // 136: label of P2
};
static_assert(sizeof(TAGFilterFormula) == 236);
static_assert(offsetof(TAGFilterFormula, fA) == 20);
static_assert(offsetof(TAGFilterFormula, szParam1) == 36);
static_assert(offsetof(TAGFilterFormula, szParam2) == 136);

struct TAGPackFilterData {
    uint32_t nStartAmp;   // 0: least amplitude of a start hit, dB
    int32_t nStartMode;   // 4: start channel: 0 any, 1 of the list, -1 none chosen
    char szChanList[200]; // 8: channel list such as "1,3,5:8" (fixed 8-bit text field)
    int32_t nMemberMode;  // 208: 0 all hits, 1 first per channel, 2 largest per channel,
                          //      3 the start hit only; -1 none chosen
    uint32_t nDuration;   // 212: burst duration, us (in distance mode a length in mm)
    uint32_t nDeadTime;   // 216: dead time, us
};
static_assert(sizeof(TAGPackFilterData) == 220);
static_assert(offsetof(TAGPackFilterData, nMemberMode) == 208);
static_assert(offsetof(TAGPackFilterData, nDeadTime) == 216);

struct TAGFilterData {
    int32_t nDelete;             // 0: 1 delete the matching hits, 0 keep them and delete the others
    uint8_t bReserved4[4];       // 4
    TAGFilterCond Cond[4];       // 8: parameter conditions of rows 1 to 4
    int32_t nLink[4];            // 648: [k] joins row k+1 to the rows before: 0 AND, else OR; [0] 0
    int32_t bDelNoise;           // 664: also delete noise, command and controller records
    int32_t bDelParam;           // 668: also delete the parametric-input data
    int32_t bFormula;            // 672
    int32_t nFormulaLink;        // 676
    TAGFilterFormula Formula;    // 680: all zero while bFormula is 0
    int32_t bCommonMode;         // 916
    int32_t nCommonModeLink;     // 920
    uint32_t nMaxTimeDiff;       // 924: largest arrival-time difference, us
    int32_t bPack;               // 928
    int32_t nPackLink;           // 932
    TAGPackFilterData PackData;  // 936: present even while bPack is 0
    int32_t bLongDur;            // 1156: hits following an over-long duration
    int32_t nLongDurLink;        // 1160
    uint8_t bReserved1164[68];   // 1164
};
static_assert(sizeof(TAGFilterData) == 1232);
static_assert(offsetof(TAGFilterData, Cond) == 8);
static_assert(offsetof(TAGFilterData, nLink) == 648);
static_assert(offsetof(TAGFilterData, bDelNoise) == 664);
static_assert(offsetof(TAGFilterData, Formula) == 680);
static_assert(offsetof(TAGFilterData, bCommonMode) == 916);
static_assert(offsetof(TAGFilterData, nMaxTimeDiff) == 924);
static_assert(offsetof(TAGFilterData, PackData) == 936);
static_assert(offsetof(TAGFilterData, bLongDur) == 1156);
static_assert(offsetof(TAGFilterData, bReserved1164) == 1164);

// The axes of the plot in which the operator drew the region polygon, stored by the frame next to
// the polygon's points (logical coordinates of that plot) when the polygon is closed.
struct TAGRegionAxes {
    uint32_t nParamX;     // 0: hit-parameter code of the X axis
    uint32_t nParamY;     // 4
    double dDivX;         // 8: unit divisor of X
    double dDivY;         // 16
    double dUnitsX;       // 24: logical units per unit of X
    double dUnitsY;       // 32
    int32_t nOriginX;     // 40
    int32_t nOriginY;     // 44
    int32_t nMinX;        // 48: axis bounds
    int32_t nMaxX;        // 52
    int32_t nMinY;        // 56
    int32_t nMaxY;        // 60
    uint32_t bLogX;       // 64: logarithmic X axis
    uint32_t bLogY;       // 68
    double dLogFactorX;   // 72
    double dLogOffsetX;   // 80
    double dLogFactorY;   // 88
    double dLogOffsetY;   // 96
};
static_assert(sizeof(TAGRegionAxes) == 104);
static_assert(offsetof(TAGRegionAxes, nOriginX) == 40);
static_assert(offsetof(TAGRegionAxes, bLogX) == 64);
static_assert(offsetof(TAGRegionAxes, dLogOffsetY) == 96);

#pragma pack(pop)

// Codes of the formula's operator pickers.
constexpr int32_t FORMULA_EQ = 69;
constexpr int32_t FORMULA_GT = 70;
constexpr int32_t FORMULA_GE = 71;
constexpr int32_t FORMULA_LT = 72;
constexpr int32_t FORMULA_LE = 73;
constexpr int32_t FORMULA_MUL = 74;
constexpr int32_t FORMULA_DIV = 75;
constexpr int32_t FORMULA_LG = 76;
constexpr int32_t FORMULA_LN = 77;
constexpr int32_t FORMULA_EXP = 78;
constexpr int32_t FORMULA_PLUS = 79;
constexpr int32_t FORMULA_MINUS = 80;

// Sizes of the row block and of the older filter record (without the duration condition).
constexpr uint32_t FILTER_ROWS_SIZE = sizeof(TAGFilterCond) * 4;
constexpr uint32_t FILTER_RECORD_SIZE = sizeof(TAGFilterData);
constexpr uint32_t FILTER_RECORD_SIZE_OLD = 1160;
static_assert(FILTER_ROWS_SIZE == 640);
