/*
 * Fills an axis record with its starting state and judges records in two ways. Check answers with
 * a message id and may correct the divisions, while IsSane only answers yes or no and leaves the
 * record unchanged.
 */
#include "ScaleData.h"

#include "ViewStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <algorithm>
#include <cstring>

void CScaleData::Init(TAGScaleData& rec, uint32_t crBack, uint32_t crScale)
{
    // Fields not set below, such as the log and scrolling flags, start at 0 through this.
    std::memset(&rec, 0, sizeof(rec));
    rec.nFrom = 0;
    rec.nTo = 100;
    rec.bAutoFrom = 1;
    rec.bAuto = 1;
    rec.bVisible = 1;
    rec.bNearSide = 1;
    rec.crBack = crBack;
    rec.crScale = crScale;
    rec.nDivisions = 5;
    rec.nMinor = 10;
    CopyWideToAnsi(zk::LoadString(viewstr::IDS_NO_TITLE), rec.szTitle, int(sizeof(rec.szTitle)));
    rec.bShowThreshold = 1;
    rec.nScrollWidth = 60;
    rec.nReserved2 = 1;
}

uint32_t CScaleData::Check(TAGScaleData& rec)
{
    if (rec.nFrom >= rec.nTo)
        return viewstr::IDS_RANGE_ORDER;
    if (rec.bScrolling && rec.nScrollWidth <= 1)
        return viewstr::IDS_BAD_SCROLL_WIDTH;
    const int64_t width = Width(rec);
    // The order check above makes the width at least 1. A range of 0 to 3 with 5 divisions ends
    // with 3.
    if (int64_t(rec.nDivisions) > width)
        rec.nDivisions = int32_t(std::min<int64_t>(width, INT32_MAX));
    // A negative count would step the ticks backwards; it counts as none asked for.
    if (rec.nDivisions <= 0)
        rec.nDivisions = 1;
    return 0;
}

bool CScaleData::IsSane(const TAGScaleData& rec)
{
    auto flag = [](int32_t v) { return v == 0 || v == 1; };
    // The scroll width counts only while scrolling, so an unscrolled axis may carry a small one.
    return rec.nFrom < rec.nTo && flag(rec.bAuto) && flag(rec.bVisible) && flag(rec.bNearSide) &&
           flag(rec.bLog) && flag(rec.bScrolling) && rec.nUnits >= 0 && rec.nUnits <= SCALE_UNITS_HOUR &&
           rec.nDivisions >= 0 && rec.nDivisions <= kMaxDivisions &&
           (!rec.bScrolling || rec.nScrollWidth >= 2);
}
