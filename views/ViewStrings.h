// The texts of the data windows, their axis strips and the axis settings dialog: a piece of the
// program's string table. The program's table and the test programs add it whole, so every text
// here has one owner.
#pragma once

#include "platform/StringTable.h"

#include <cstdint>

namespace viewstr
{
inline constexpr uint32_t IDS_NO_MEMORY = 143;    // "Failed to allocate memory."
inline constexpr uint32_t IDS_SAME_COLOURS = 144; // background equals foreground
inline constexpr uint32_t IDS_TOO_MANY_DIVISIONS = 176;
inline constexpr uint32_t IDS_CANNOT_REGISTER = 10003;
inline constexpr uint32_t IDS_RANGE_ORDER = 10006;
inline constexpr uint32_t IDS_TICKS_NO_MEMORY = 10007;
inline constexpr uint32_t IDS_BAD_SCROLL_WIDTH = 10027;
inline constexpr uint32_t IDS_CANNOT_CREATE_VIEW = 20137;
inline constexpr uint32_t IDS_CANNOT_CREATE_WND = 20375;
inline constexpr uint32_t IDS_NO_TITLE = 20388;
inline constexpr uint32_t IDS_OSC_ADC_TITLE = 21028;
inline constexpr uint32_t IDS_OSC_MKV_TITLE = 21029;
inline constexpr uint32_t IDS_OSC_DB_TITLE = 21030;
inline constexpr uint32_t IDS_TIME_SEC = 21077;
inline constexpr uint32_t IDS_TIME_MIN = 21079;
inline constexpr uint32_t IDS_TIME_HOUR = 21080;
inline constexpr uint32_t IDS_SCALE_PROPERTIES = 27010;
inline constexpr uint32_t IDS_SCALE_HIDE = 27011;
inline constexpr uint32_t IDS_SCALE_SHOW_OTHER = 27012;
// The class library's messages of the number edits; their texts are in the program's table.
inline constexpr uint32_t IDS_PARSE_INT_RANGE = 61714; // "%1" to "%2"
inline constexpr uint32_t IDS_PARSE_UINT = 61719;
// The axis settings dialog: caption and control texts.
inline constexpr uint32_t IDS_SCALE_DLG_CAPTION = 23117;
} // namespace viewstr

// Adds the texts of the data windows to a deliverable's string table.
void AddViewStrings(platform::StringTable& table);
