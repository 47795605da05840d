// The numbering of hit parameters that the filter conditions, their pickers, the formula and the
// filter pass share: codes, labels (the program's strings), the short names used in the names of
// filtered files, and the three picker lists (measurement pre-filter, stored file, formula).
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TAG_MEAS_HEADER;

namespace zk::hitparams
{

enum : int32_t {
    HP_NUMBER = 0,
    HP_TIME = 1,
    HP_CHANNEL = 2,
    HP_AMP_ADC = 3,
    HP_AMP_UV = 4,
    HP_AMP_DB = 5,
    HP_AMP_RMS = 6,
    HP_AMAX_ARMS = 7,
    HP_AMP_PER_CNT = 8,
    HP_ENERGY_ADC = 9,
    HP_ENERGY_UV = 10,
    HP_ENERGY_DB = 11,
    HP_MARSE = 12,
    HP_DURATION = 13,
    HP_RISE = 14,
    HP_COUNTS = 15,
    HP_FREQUENCY = 16,
    HP_FLAG_A = 17,
    HP_FLAG_D = 18,
    HP_FLAG_O = 19,
    HP_LOC_X = 20,
    HP_LOC_Y = 21,
    HP_LOC_Z = 22,
    HP_LOC_AMP = 23,
    HP_LOC_DT = 24,
    HP_NOT_LOCATED = 25,
    HP_CLUSTER = 26,
    HP_LN_AMP_CNT = 81,
    HP_NONE = 1000,
};

// One picker item.
struct SHitParam {
    int32_t nCode = HP_NONE;
    QString strLabel;
};

// What decides the labels and the location items: the system type (6 and 7 call code 16 a
// frequency) and the stored file's measurement settings record (may be null: no located data).
struct SHitParamContext {
    uint16_t nSystemType = 0;
    const TAG_MEAS_HEADER* pMeasHdr = nullptr;
};

// The label of a code; empty for a code outside the table.
QString Label(int32_t code, const SHitParamContext& ctx);
// The short name a filtered file's name uses for a row with the code; empty when it has none.
QString ShortName(int32_t code);
// True for the codes whose rows carry no ranges (the three flags and "not located").
bool IsFlagParam(int32_t code);
// True for the location coordinates (held in millimetres).
bool IsLengthParam(int32_t code);

// The three lists, in item order.
std::vector<SHitParam> PreFilterList(const SHitParamContext& ctx);
std::vector<SHitParam> FileList(const SHitParamContext& ctx);
std::vector<SHitParam> FormulaList(const SHitParamContext& ctx);

} // namespace zk::hitparams
