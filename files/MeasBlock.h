// Configuration block 25, the measurement settings record kept with the desktop: the current
// 3864-byte record, or the older packed layout (four length-prefixed texts, then the times,
// switches, pre-filter and limits) that earlier versions stored. A block read from a settings file
// or a data file's configuration image is checked before anything of it is taken: texts must fit
// their fields and every length must stay inside the block.
#pragma once

#include "FileHeaders.h"

#include <cstdint>

class CMeasBlock
{
public:
    static constexpr uint32_t kBlockId = 25;
    // Rows 1 to 10 of the old layout without their texts.
    static constexpr uint32_t kOldFixedPart = 732;
    // Row 11: limit values, switches, repeat and stop reason.
    static constexpr uint32_t kOldLimitsPart = 32;

    enum Result : int {
        kEmpty = -1,  // a block without bytes: the caller removes it
        kInvalid = 0, // a block that does not hold together: treated as missing, nothing taken
        kTaken = 1,
    };

    // Takes the block into rec. The current layout replaces the record whole (an interval still
    // in seconds is converted to microseconds); the old layout writes only its own fields.
    static Result Restore(const void* block, uint32_t length, TAG_MEAS_HEADER* rec);
};
