/*
 * Carries a filter from the dialog into SFilterSettings and from there into the packed history
 * record. FromDialog copies the dialog's values and asks the environment for the polygon; Record
 * works from that copy alone. The region stays behind in the settings, since TAGFilterData has no
 * field for it.
 */
#include "FilterSettings.h"

#include "FilterDlgModel.h"
#include "FilterEnv.h"
#include "HitParams.h"

#include <cstring>

SFilterSettings::SFilterSettings()
{
    // These plain records have no initialisers of their own and would otherwise start with
    // indeterminate bytes.
    std::memset(Rows, 0, sizeof Rows);
    std::memset(&Formula, 0, sizeof Formula);
    std::memset(&RegionAxes, 0, sizeof RegionAxes);
    std::memset(&Pack, 0, sizeof Pack);
}

SFilterSettings SFilterSettings::FromDialog(const CFilterDlgModel& dlg, IFilterEnv* env)
{
    SFilterSettings s;
    dlg.GetRows(s.Rows, sizeof s.Rows);
    s.nRows = dlg.GetRowsSize() / sizeof(TAGFilterCond);
    s.nDelete = dlg.IsDeleteMode();
    s.nLink[0] = 0;
    // The dialog keeps three links, none for the first row, so its link 0 becomes nLink[1].
    for (int k = 0; k < 3; ++k)
        s.nLink[k + 1] = dlg.m_nRowLink[k];
    s.bDelNoise = dlg.IsDeleteNoiseInfo();
    s.bDelParam = dlg.IsDeleteParamData();
    s.bFormula = dlg.m_bFormula;
    s.nFormulaLink = dlg.m_nFormulaLink;
    if (s.bFormula)
        dlg.GetFormula(&s.Formula);
    s.bRegion = dlg.m_bRegion;
    s.nRegionLink = dlg.m_nRegionLink;
    s.strRegion = dlg.m_strRegionWnd;
    if (s.bRegion) {
        // The order matters: env is tested before its use, and the size only after GetRegion has
        // filled the polygon.
        if (!env || !env->GetRegion(&s.Region, &s.RegionAxes) || s.Region.size() <= 2) {
            s.bRegion = 0;
            s.Region.clear();
        }
    }
    s.bCommonMode = dlg.m_bCommonMode;
    s.nCommonModeLink = dlg.m_nCommonModeLink;
    s.nCommonModeWindow = int32_t(dlg.m_nMaxTimeDiff);
    s.bPack = dlg.m_bPack;
    s.nPackLink = dlg.m_nPackLink;
    dlg.GetPackParams(&s.Pack);
    s.bLongDur = dlg.m_bLongDur;
    s.nLongDurLink = dlg.m_nLongDurLink;
    return s;
}

TAGFilterData SFilterSettings::Record() const
{
    TAGFilterData rec;
    // Clears the reserved bytes and unused rows too, as the record is a file format.
    std::memset(&rec, 0, sizeof rec);
    rec.nDelete = nDelete;
    // With nRows 2 this copies 320 bytes; the limit of 4 keeps the copy inside both arrays.
    std::memcpy(rec.Cond, Rows, sizeof(TAGFilterCond) * std::min<uint32_t>(nRows, 4));
    for (int k = 0; k < 4; ++k)
        rec.nLink[k] = nLink[k];
    rec.bDelNoise = bDelNoise;
    rec.bDelParam = bDelParam;
    rec.bFormula = bFormula;
    rec.nFormulaLink = nFormulaLink;
    if (bFormula)
        rec.Formula = Formula;
    rec.bCommonMode = bCommonMode;
    rec.nCommonModeLink = nCommonModeLink;
    rec.nMaxTimeDiff = uint32_t(nCommonModeWindow);
    rec.bPack = bPack;
    rec.nPackLink = nPackLink;
    rec.PackData = Pack;
    rec.bLongDur = bLongDur;
    rec.nLongDurLink = nLongDurLink;
    return rec;
}

bool SFilterSettings::UsesClusterCount() const
{
    // A row that is switched off does not count, even if it still names the cluster parameter.
    for (uint32_t r = 0; r < std::min<uint32_t>(nRows, 4); ++r)
        if (Rows[r].bUse && Rows[r].nParam == zk::hitparams::HP_CLUSTER)
            return true;
    return false;
}
