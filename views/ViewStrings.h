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
// The plot area: the dragged threshold and the oscillogram legend's lines.
inline constexpr uint32_t IDS_THRESHOLD_DB = 20220;
inline constexpr uint32_t IDS_LEGEND_AMP = 20224;
inline constexpr uint32_t IDS_LEGEND_FREQ = 20225;
inline constexpr uint32_t IDS_SMOOTHING = 20221;
inline constexpr uint32_t IDS_LOC_AMPLITUDE = 21098; // text of the program's own table
inline constexpr uint32_t IDS_LOC_DISTANCE = 20433;
inline constexpr uint32_t IDS_LOC_SPEED = 20436;
inline constexpr uint32_t IDS_LOC_ATTEN = 263;
// The plot area's context menu.
inline constexpr uint32_t IDS_MENU_PROPERTIES = 27001;
inline constexpr uint32_t IDS_MENU_PULSES = 27002;
inline constexpr uint32_t IDS_MENU_SCALE_X = 27003;
inline constexpr uint32_t IDS_MENU_SCALE_Y = 27004;
inline constexpr uint32_t IDS_MENU_SCALE_Z = 27005;
inline constexpr uint32_t IDS_MENU_SCALE_Y2 = 27006;
inline constexpr uint32_t IDS_MENU_EXPORT = 27007;
inline constexpr uint32_t IDS_MENU_EXPORT_MARKERS = 27132;
inline constexpr uint32_t IDS_MENU_COPY = 27008;
// The graph and marker exports.
inline constexpr uint32_t IDS_EXPORT_CHANNEL = 20219;
inline constexpr uint32_t IDS_EXPORT_EXT = 10652;    // text of the program's own table
inline constexpr uint32_t IDS_EXPORT_FILTER = 10653; // text of the program's own table
// The window-parameters dialog: caption 23421, controls 23424 to 23448, 24125 and 20222.
inline constexpr uint32_t IDS_GSETUP_CAPTION = 23421;
inline constexpr uint32_t IDS_GSETUP_SCALE_Y2 = 24125;
inline constexpr uint32_t IDS_GSETUP_OBJECT_COLOUR = 20222;
// The imported-graphics dialog.
inline constexpr uint32_t IDS_PICTURE_FILTER = 110;
inline constexpr uint32_t IDS_PICTURE_EXT = 111;
inline constexpr uint32_t IDS_MESH_FILTER = 10606;
inline constexpr uint32_t IDS_MESH_EXT = 10605;       // text of the program's own table
inline constexpr uint32_t IDS_WRONG_FILE_TYPE = 10000; // text of the program's own table
inline constexpr uint32_t IDS_PICTURE_CAPTION = 23346;
inline constexpr uint32_t IDS_PICTURE_SHOW = 23349;
inline constexpr uint32_t IDS_PICTURE_BROWSE = 23350;
inline constexpr uint32_t IDS_PICTURE_FILE_GROUP = 23351;
inline constexpr uint32_t IDS_PICTURE_PLACE_GROUP = 23352;
inline constexpr uint32_t IDS_PICTURE_SHIFT_GROUP = 23353;
inline constexpr uint32_t IDS_PICTURE_SHIFT_X = 23354;
inline constexpr uint32_t IDS_PICTURE_SHIFT_Y = 23355;
inline constexpr uint32_t IDS_PICTURE_SIZE_GROUP = 23356;
inline constexpr uint32_t IDS_PICTURE_SIZE_H = 23357;
inline constexpr uint32_t IDS_PICTURE_SIZE_V = 23358;
inline constexpr uint32_t IDS_PICTURE_KEEP = 23359;
// The additional-line dialog.
inline constexpr uint32_t IDS_LINE_CAPTION = 23360;
inline constexpr uint32_t IDS_LINE_SHOW = 23363;
inline constexpr uint32_t IDS_LINE_ALL_WINDOWS = 23364;
inline constexpr uint32_t IDS_LINE_FROM_FILE = 23365;
inline constexpr uint32_t IDS_LINE_FROM_INPUT = 23366;
inline constexpr uint32_t IDS_LINE_BROWSE = 23367;
inline constexpr uint32_t IDS_LINE_COLOUR = 23368;
inline constexpr uint32_t IDS_LINE_SOURCE_GROUP = 23369;
inline constexpr uint32_t IDS_LINE_THICKNESS = 23370;
inline constexpr uint32_t IDS_LINE_PARAMS_GROUP = 23371;
inline constexpr uint32_t IDS_LINE_NAME = 23372;
inline constexpr uint32_t IDS_LINE_FILTER = 10661;
inline constexpr uint32_t IDS_LINE_EXT = 10660;
inline constexpr uint32_t IDS_LINE_READ = 57600;
inline constexpr uint32_t IDS_OK = 10814;     // text of the program's own table
inline constexpr uint32_t IDS_CANCEL = 10815; // text of the program's own table
} // namespace viewstr

// Adds the texts of the data windows to a deliverable's string table.
void AddViewStrings(platform::StringTable& table);
