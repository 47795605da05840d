// Plain operations on the axis state record TAGScaleData: its initial values, the shared check
// that an axis applies before it takes a state, and the check of a state read from a
// configuration block.
#pragma once

#include "ViewRecords.h"

#include <cstdint>

class CScaleData
{
public:
    // The most divisions an axis draws (the axis settings dialog allows 1 to 1000).
    static constexpr int32_t kMaxDivisions = 1000;

    // The initial state of an axis: range 0..100, automatic range, visible, near side, the two
    // colours, 5 divisions, 10 minor divisions, the "no title" text, threshold shown, linear, no
    // scrolling with a width of 60, last reserved word 1.
    static void Init(TAGScaleData& rec, uint32_t crBack, uint32_t crScale);

    // The check every axis applies before it takes a state. A range that does not increase gives
    // message 10006 and a scrolled axis whose width is 1 or less message 10027 (the message id is
    // returned, 0 when the state is accepted). An accepted state may be changed: divisions above
    // the range's width are cut to it, and 0 (or fewer) divisions become 1.
    static uint32_t Check(TAGScaleData& rec);

    // True when a state read from a configuration block can be applied without a message and
    // without unbounded work: an increasing range, flags 0 or 1, a unit code 0 to 6, divisions 0
    // to kMaxDivisions, a scroll width of 2 or more while scrolling.
    static bool IsSane(const TAGScaleData& rec);

    // The width of the range, in 64 bits (to - from may not fit 32 bits).
    static int64_t Width(const TAGScaleData& rec) { return int64_t(rec.nTo) - int64_t(rec.nFrom); }
};
