// Configuration block 3: where the main frame stood (its window rectangle in screen coordinates)
// and its placement record (show command, minimised, maximised and normal positions).
#pragma once

#include "views/ViewRecords.h"

#include <cstdint>

#pragma pack(push, 1)
struct TAGFramePlacement {
    int32_t left;     // 0
    int32_t top;      // 4
    int32_t right;    // 8
    int32_t bottom;   // 12
    TAGWindowPlacement wp; // 16: its length word is 44
};
#pragma pack(pop)
static_assert(sizeof(TAGFramePlacement) == 60);

inline constexpr uint32_t kFramePlacementBlock = 3;
