/*
 * Copies set-up values between a CGroup and two dialogs, field by field, without checking them and
 * without any state of its own. Each Fill method loads a dialog from the group, and its Take
 * counterpart writes the edited values back. Several fields differ in width or sign on the two
 * sides, so a cast in one direction has its opposite in the other. A new setting needs a line in
 * both methods of a pair, or the user's change to it never reaches the group.
 */
#include "SchemeBundles.h"

#include "AmpLocWndDlg.h"
#include "LocFilterDlg.h"

#include "location/Group.h"

namespace
{
// The exchange is its own inverse, so one function serves both directions: 0 gives 1, 1 gives 0,
// and another value such as 2 passes unchanged. FillOptions and TakeOptions must both call it,
// since with one call missing the mode would flip on each trip through the dialog.
int32_t SwapMeanLargest(int32_t mode)
{
    return mode == 0 ? 1 : mode == 1 ? 0 : mode;
}
} // namespace

// The group name, the number of axes and the channel count only inform the dialog; TakeFilter does
// not write them back.
void CSchemeBundles::FillFilter(CLocFilterDlg& d, const CGroup& g, int axes, uint32_t systemChannels)
{
    d.m_strGroupName = g.m_strName;
    d.m_nAxes = axes;
    d.m_nChannels = systemChannels;
    d.m_nCoordAction = g.m_nCoordAction;
    // The array has a fixed layout: elements 0 to 2 are the X, Y and Z switches, followed by low
    // and high limits in pairs, X in 3 and 4, Y in 5 and 6, Z in 7 and 8. TakeFilter builds its
    // list in this same order.
    d.m_bFilterX = g.m_aCoordFilter[0];
    d.m_bFilterY = g.m_aCoordFilter[1];
    d.m_bFilterZ = g.m_aCoordFilter[2];
    d.m_nXLow = g.m_aCoordFilter[3];
    d.m_nXHigh = g.m_aCoordFilter[4];
    d.m_nYLow = g.m_aCoordFilter[5];
    d.m_nYHigh = g.m_aCoordFilter[6];
    d.m_nZLow = g.m_aCoordFilter[7];
    d.m_nZHigh = g.m_aCoordFilter[8];
    d.m_bSaveFiltered = g.m_bSaveFiltered;
    d.m_bKeepUnlocated = g.m_bKeepUnlocated;
    d.m_strFilteredFile = g.m_strFilteredFile;
    d.m_bAmpCriterion = g.m_bAmpCriterion;
    d.m_nAmpCriterionTol = g.m_nAmpCriterionTol;
    d.m_bAmpDifference = g.m_bAmpDifference;
    d.m_nAmpDifference = uint32_t(g.m_nAmpDifference);
    d.m_bTimeDifference = g.m_bTimeDifference;
    d.m_nTimeDifference = uint32_t(g.m_nTimeDifference);
    d.m_bDeadTime = g.m_bDeadTime;
    d.m_nDeadTime = uint32_t(g.m_nDeadTime);
    d.m_bParamGate = g.m_bParamGate;
    d.m_nGateMode = g.m_nGateMode;
    d.m_nGateFrom = g.m_nGateFrom;
    d.m_nGateTo = g.m_nGateTo;
    // The signed cast turns the record's 0xFFFF into -1 for the dialog, and the unsigned cast in
    // TakeFilter turns -1 back into 0xFFFF. The channel on the next line travels the same way.
    d.m_nGateInput = int16_t(g.m_nGateInput); // 0xFFFF: none
    d.m_nGateChannel = int16_t(g.m_nGateChannel);
}

void CSchemeBundles::TakeFilter(const CLocFilterDlg& d, CGroup& g)
{
    g.m_nCoordAction = d.m_nCoordAction;
    // The whole array is replaced at once, so the order of this list is what assigns each value
    // its meaning.
    g.m_aCoordFilter = {d.m_bFilterX, d.m_bFilterY, d.m_bFilterZ, d.m_nXLow, d.m_nXHigh,
                        d.m_nYLow,    d.m_nYHigh,   d.m_nZLow,    d.m_nZHigh};
    g.m_bSaveFiltered = uint8_t(d.m_bSaveFiltered);
    g.m_bKeepUnlocated = uint8_t(d.m_bKeepUnlocated);
    g.m_strFilteredFile = d.m_strFilteredFile;
    g.m_bAmpCriterion = d.m_bAmpCriterion;
    g.m_nAmpCriterionTol = d.m_nAmpCriterionTol;
    g.m_bAmpDifference = d.m_bAmpDifference;
    g.m_nAmpDifference = int32_t(d.m_nAmpDifference);
    g.m_bTimeDifference = d.m_bTimeDifference;
    g.m_nTimeDifference = int32_t(d.m_nTimeDifference);
    g.m_bDeadTime = d.m_bDeadTime;
    g.m_nDeadTime = int32_t(d.m_nDeadTime);
    g.m_bParamGate = uint16_t(d.m_bParamGate);
    g.m_nGateMode = int16_t(d.m_nGateMode);
    g.m_nGateFrom = d.m_nGateFrom;
    g.m_nGateTo = d.m_nGateTo;
    g.m_nGateInput = uint16_t(d.m_nGateInput);
    g.m_nGateChannel = uint16_t(d.m_nGateChannel);
}

// With no axes, the coordinate switches and limits are zeroed instead of read from the group, and
// so is the amplitude difference. The parameter gate fields and the channel count are not set here
// and keep what the dialog already holds.
void CSchemeBundles::FillZonalFilter(CLocFilterDlg& d, const CGroup& g)
{
    d.m_strGroupName = g.m_strName;
    d.m_nAxes = 0;
    d.m_nCoordAction = g.m_nCoordAction;
    d.m_bFilterX = d.m_bFilterY = d.m_bFilterZ = 0;
    d.m_nXLow = d.m_nXHigh = d.m_nYLow = d.m_nYHigh = d.m_nZLow = d.m_nZHigh = 0;
    d.m_bSaveFiltered = g.m_bSaveFiltered;
    d.m_bKeepUnlocated = g.m_bKeepUnlocated;
    d.m_strFilteredFile = g.m_strFilteredFile;
    d.m_bAmpCriterion = g.m_bAmpCriterion;
    d.m_nAmpCriterionTol = g.m_nAmpCriterionTol;
    d.m_bAmpDifference = 0;
    d.m_nAmpDifference = 0;
    d.m_bTimeDifference = g.m_bTimeDifference;
    d.m_nTimeDifference = uint32_t(g.m_nTimeDifference);
    d.m_bDeadTime = g.m_bDeadTime;
    d.m_nDeadTime = uint32_t(g.m_nDeadTime);
}

// Writes back only the settings the zonal scheme uses. The coordinate action and limits, the
// amplitude difference and the gate stay as they were in the group, so the zeros put in by
// FillZonalFilter never overwrite stored values.
void CSchemeBundles::TakeZonalFilter(const CLocFilterDlg& d, CGroup& g)
{
    g.m_bSaveFiltered = uint8_t(d.m_bSaveFiltered);
    g.m_bKeepUnlocated = uint8_t(d.m_bKeepUnlocated);
    g.m_strFilteredFile = d.m_strFilteredFile;
    g.m_bAmpCriterion = d.m_bAmpCriterion;
    g.m_nAmpCriterionTol = d.m_nAmpCriterionTol;
    g.m_bTimeDifference = d.m_bTimeDifference;
    g.m_nTimeDifference = int32_t(d.m_nTimeDifference);
    g.m_bDeadTime = d.m_bDeadTime;
    g.m_nDeadTime = int32_t(d.m_nDeadTime);
}

void CSchemeBundles::FillOptions(CAmpLocWndDlg& d, const CGroup& g)
{
    d.m_dAttenuation = g.m_dAttenuation;
    d.m_bAmpWindow = g.m_bAmpWindow;
    // The record's name differs from the dialog's here, and again below, where m_nSchemeOpt1 holds
    // m_bKeepShape and m_nSchemeOpt2 holds m_bKeepOutside. TakeOptions uses the same pairing.
    d.m_bModelWindow = g.m_nSchemeWord;
    d.m_bAccumWindow = g.m_bAccumWindow;
    d.m_PackFilter = g.m_PackFilter;
    // Any non-zero word counts as switched on.
    d.m_bPackFilter = g.m_PackFilter.nDeadTime != 0 ? 1 : 0;
    d.m_bLocCriterion = g.m_bLocCriterion;
    d.m_bEfClusters = g.m_bEfClusters;
    d.m_bKeepShape = g.m_nSchemeOpt1;
    d.m_bKeepOutside = g.m_nSchemeOpt2;
    d.m_nAccumMode = g.m_nAccumMode;
    d.m_nAmpWindowMode = SwapMeanLargest(g.m_nAmpWindowMode);
    d.m_nLocTimeRef = g.m_nLocTimeRef;
    d.m_nAttenMode = g.m_nAttenMode;
    d.m_bQuadCheck = g.m_bQuadCheck;
    d.m_nQuadResidual = uint32_t(g.m_nQuadResidual);
    d.m_bVelocityFit = g.m_bVelocityFit;
    d.m_nVelocityFitHigh = uint32_t(g.m_nVelocityFitHigh);
    d.m_nVelocityFitLow = uint32_t(g.m_nVelocityFitLow);
    d.m_nCellSize = uint32_t(g.m_nCellSize);
    d.m_nMaxRegion = uint32_t(g.m_nMaxRegion);
    d.m_nMinBurstHits = g.m_nMinBurstHits;
    d.m_nMaxUsedHits = g.m_nMaxUsedHits;
    d.m_bSilentCheck = g.m_bSilentCheck;
    d.m_nMaxSilent = g.m_nMaxSilent;
    d.m_pZoneRecs = g.m_pZoneRecs;
    d.m_EfClusters = g.m_EfClusters;
}

void CSchemeBundles::TakeOptions(const CAmpLocWndDlg& d, CGroup& g)
{
    g.m_dAttenuation = d.m_dAttenuation;
    g.m_bAmpWindow = d.m_bAmpWindow;
    g.m_nSchemeWord = d.m_bModelWindow;
    g.m_bAccumWindow = d.m_bAccumWindow;
    g.m_PackFilter = d.m_PackFilter;
    // Has to come after the copy of the whole block, which would otherwise put the old word back
    // over the switch. A cleared switch stores 0, which FillOptions reads as off.
    g.m_PackFilter.nDeadTime = uint32_t(d.m_bPackFilter);
    g.m_bLocCriterion = d.m_bLocCriterion;
    g.m_bEfClusters = d.m_bEfClusters;
    g.m_nSchemeOpt1 = d.m_bKeepShape;
    g.m_nSchemeOpt2 = d.m_bKeepOutside;
    g.m_nAccumMode = d.m_nAccumMode;
    g.m_nAmpWindowMode = SwapMeanLargest(d.m_nAmpWindowMode);
    g.m_nLocTimeRef = d.m_nLocTimeRef;
    g.m_nAttenMode = d.m_nAttenMode;
    g.m_bQuadCheck = d.m_bQuadCheck;
    g.m_nQuadResidual = int32_t(d.m_nQuadResidual);
    g.m_bVelocityFit = d.m_bVelocityFit;
    g.m_nVelocityFitHigh = int32_t(d.m_nVelocityFitHigh);
    g.m_nVelocityFitLow = int32_t(d.m_nVelocityFitLow);
    g.m_nCellSize = int32_t(d.m_nCellSize);
    g.m_nMaxRegion = int32_t(d.m_nMaxRegion);
    // The record keeps this and the next three values in 16 bits, so only values up to 65535 come
    // back unchanged.
    g.m_nMinBurstHits = uint16_t(d.m_nMinBurstHits);
    g.m_nMaxUsedHits = uint16_t(d.m_nMaxUsedHits);
    g.m_bSilentCheck = uint16_t(d.m_bSilentCheck);
    g.m_nMaxSilent = uint16_t(d.m_nMaxSilent);
    g.m_pZoneRecs = d.m_pZoneRecs;
    g.m_EfClusters = d.m_EfClusters;
}
