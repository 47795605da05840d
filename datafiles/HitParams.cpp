/*
 * Maps hit parameter codes to labels and short names and builds the picker lists from them. The
 * list functions hand a fixed sequence of codes to Build, which drops the location items that the
 * file's settings do not allow and asks Label for the text of the rest. Labels come from one
 * table, with two exceptions that depend on the system type or the location type. Nothing is kept
 * between calls, so a list has to be built again when its context changes.
 */
#include "HitParams.h"

#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "files/FileHeaders.h"

namespace zk::hitparams
{

namespace
{

struct SParamRow {
    int32_t code;
    UINT label;
    const char* shortName;
};

// Codes 0 to 26, then 81 and 1000. The label of code 16 and of code 20 depends on the context.
constexpr SParamRow kRows[] = {
    {HP_NUMBER, ids::IDS_PAR_NUMBER, "Num"},
    {HP_TIME, viewstr::IDS_TIME_SEC, "Time"},
    {HP_CHANNEL, dwnd::IDS_CHANNEL, "Chan"},
    {HP_AMP_ADC, ids::IDS_PAR_AMP_ADC, "Amp"},
    {HP_AMP_UV, wnds::IDS_PAR_AMP_MKV, "AuV"},
    {HP_AMP_DB, ids::IDS_PAR_AMP_DB, "AdB"},
    {HP_AMP_RMS, dwnd::IDS_P_AMP_RMS, "ARms"},
    {HP_AMAX_ARMS, ids::IDS_PAR_AMAX_ARMS, "ACnt"},
    {HP_AMP_PER_CNT, dwnd::IDS_P_AMP_COUNTS, "lgACnt"},
    {HP_ENERGY_ADC, ids::IDS_PAR_ENERGY_ADC, "EADC"},
    {HP_ENERGY_UV, wnds::IDS_PAR_ENERGY, "Ener"},
    {HP_ENERGY_DB, ids::IDS_PAR_ENERGY_DB, "EdB"},
    {HP_MARSE, dwnd::IDS_P_MARSE, "MARSE"},
    {HP_DURATION, ids::IDS_PAR_DURATION, "Dur"},
    {HP_RISE, ids::IDS_PAR_RISE, "Rise"},
    {HP_COUNTS, ids::IDS_PAR_COUNTS, "Cnt"},
    {HP_FREQUENCY, wnds::IDS_PAR_COUNTS_DUR, "Freq"},
    {HP_FLAG_A, ids::IDS_PAR_FLAG_A, "FlgA"},
    {HP_FLAG_D, ids::IDS_PAR_FLAG_D, "FlgD"},
    {HP_FLAG_O, ids::IDS_PAR_FLAG_O, "FlgO"},
    {HP_LOC_X, dwnd::IDS_P_LOC_X, ""},
    {HP_LOC_Y, dwnd::IDS_P_LOC_Y, ""},
    {HP_LOC_Z, dwnd::IDS_P_LOC_Z, ""},
    {HP_LOC_AMP, viewstr::IDS_LOC_AMPLITUDE, ""},
    {HP_LOC_DT, ids::IDS_PAR_DT, ""},
    {HP_NOT_LOCATED, ids::IDS_PAR_NOT_LOCATED, ""},
    {HP_CLUSTER, ids::IDS_PAR_CLUSTER, ""},
    {HP_LN_AMP_CNT, dwnd::IDS_P_LN_AMP_COUNTS, "ANoise"},
    {HP_NONE, ids::IDS_PAR_NONE, ""},
};

// Searches by code, because the codes are not contiguous and cannot serve as an index into the
// table. Returns null for an unknown code.
const SParamRow* Find(int32_t code)
{
    for (const SParamRow& r : kRows)
        if (r.code == code)
            return &r;
    return nullptr;
}

// Location types whose first result value is a burst number rather than a coordinate.
bool IsNumberedLocation(uint32_t type)
{
    return type == 6 || type == 10;
}

// Which location items the stored file allows.
bool Offered(int32_t code, const TAG_MEAS_HEADER* h)
{
    if (code < HP_LOC_X || code > HP_CLUSTER)
        return true;
    // Without a settings record no location item is offered, while the other parameters remain.
    if (!h)
        return false;
    // Mask 1 allows X, the time difference and "not located"; mask 3 adds Y and Z; mask 2 adds Y
    // alone, since Z needs both low bits.
    const uint32_t mask = h->dwLocMask;
    switch (code) {
    case HP_LOC_Y:
        return (mask & 2) != 0;
    case HP_LOC_Z:
        return (mask & 3) == 3;
    case HP_LOC_AMP:
        return (mask & 4) != 0;
    // Depends on the grid field alone, so it can be offered even when the mask is 0.
    case HP_CLUSTER:
        // The cluster field of the location grid (the X step field, offset 3808).
        return h->dwLocScheme[4] != 0;
    default: // X, arrival-time difference, not located
        return mask != 0;
    }
}

// Keeps the order of the codes given. A code without a row in kRows would still get an item, but
// with an empty label.
std::vector<SHitParam> Build(std::initializer_list<int32_t> codes, const SHitParamContext& ctx)
{
    std::vector<SHitParam> list;
    for (int32_t code : codes)
        if (Offered(code, ctx.pMeasHdr))
            list.push_back(SHitParam{code, Label(code, ctx)});
    return list;
}

} // namespace

QString Label(int32_t code, const SHitParamContext& ctx)
{
    const SParamRow* r = Find(code);
    if (!r)
        return QString();
    // The exceptions are tested before the table's own label is loaded. They change only the text;
    // the code stays the same, so conditions that use it are not affected.
    if (code == HP_FREQUENCY && (ctx.nSystemType == 6 || ctx.nSystemType == 7))
        return zk::LoadString(ids::IDS_PAR_FREQUENCY);
    // Only code 20 changes its label for these location types; Y and Z keep theirs.
    if (code == HP_LOC_X && ctx.pMeasHdr && IsNumberedLocation(ctx.pMeasHdr->dwLocType))
        return zk::LoadString(dwnd::IDS_P_BURST);
    return zk::LoadString(r->label);
}

QString ShortName(int32_t code)
{
    const SParamRow* r = Find(code);
    // Takes no context, so code 16 is "Freq" for every system type. An unknown code and a row
    // without a short name both give an empty string.
    return r ? QString::fromLatin1(r->shortName) : QString();
}

bool IsFlagParam(int32_t code)
{
    return code == HP_FLAG_A || code == HP_FLAG_D || code == HP_FLAG_O || code == HP_NOT_LOCATED;
}

bool IsLengthParam(int32_t code)
{
    return code == HP_LOC_X || code == HP_LOC_Y || code == HP_LOC_Z;
}

std::vector<SHitParam> PreFilterList(const SHitParamContext& ctx)
{
    // Holds no location codes, so the settings record does not affect which items appear. "None"
    // comes first here but last in FileList.
    return Build({HP_NONE, HP_CHANNEL, HP_AMP_ADC, HP_AMP_DB, HP_ENERGY_UV, HP_ENERGY_DB, HP_MARSE, HP_DURATION,
                  HP_RISE, HP_COUNTS, HP_FREQUENCY},
                 ctx);
}

std::vector<SHitParam> FileList(const SHitParamContext& ctx)
{
    return Build({HP_NUMBER,     HP_TIME,       HP_CHANNEL,   HP_AMP_ADC,  HP_AMP_UV,      HP_AMP_DB,
                  HP_AMP_RMS,    HP_AMAX_ARMS,  HP_AMP_PER_CNT, HP_LN_AMP_CNT, HP_ENERGY_ADC, HP_ENERGY_UV,
                  HP_ENERGY_DB,  HP_MARSE,      HP_DURATION,  HP_RISE,     HP_COUNTS,      HP_FREQUENCY,
                  HP_FLAG_A,     HP_FLAG_D,     HP_FLAG_O,    HP_LOC_X,    HP_LOC_Y,       HP_LOC_Z,
                  HP_LOC_AMP,    HP_LOC_DT,     HP_NOT_LOCATED, HP_CLUSTER, HP_NONE},
                 ctx);
}

std::vector<SHitParam> FormulaList(const SHitParamContext& ctx)
{
    // Leaves out the channel, the flags, "not located", the cluster and "none", so a picker index
    // from FileList does not fit this list; compare codes instead.
    return Build({HP_NUMBER, HP_TIME, HP_AMP_ADC, HP_AMP_UV, HP_AMP_DB, HP_AMP_RMS, HP_AMAX_ARMS,
                  HP_AMP_PER_CNT, HP_LN_AMP_CNT, HP_ENERGY_ADC, HP_ENERGY_UV, HP_ENERGY_DB, HP_MARSE,
                  HP_DURATION, HP_RISE, HP_COUNTS, HP_FREQUENCY, HP_LOC_X, HP_LOC_Y, HP_LOC_Z, HP_LOC_AMP,
                  HP_LOC_DT},
                 ctx);
}

} // namespace zk::hitparams
