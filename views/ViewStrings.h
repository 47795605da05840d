// The string ids and command ids of the view library: the texts of the data windows, their axis
// strips and the axis settings dialog (a piece of the program's string table, which the program's
// table and the test programs add whole, so every text here has one owner) and the commands of
// the views, plot areas and axis strips.
#pragma once

#include "platform/StringTable.h"
#include "platform/Win.h"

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
// The class library's messages of the number edits (the program's own, for every dialog that checks a
// number field).
inline constexpr uint32_t IDS_PARSE_INT = 61712;        // "Введите целое число."
inline constexpr uint32_t IDS_PARSE_REAL = 61713;       // "Введите число."
inline constexpr uint32_t IDS_PARSE_INT_RANGE = 61714;  // "%1" to "%2"
inline constexpr uint32_t IDS_PARSE_REAL_RANGE = 61715; // "Введите число в диапазоне от %1 до %2."
inline constexpr uint32_t IDS_PARSE_UINT = 61719;
// The axis settings dialog: caption and control texts.
inline constexpr uint32_t IDS_SCALE_DLG_CAPTION = 23117;
inline constexpr uint32_t IDS_SCALE_DLG_TYPE = 23120;
inline constexpr uint32_t IDS_SCALE_DLG_LINEAR = 23121;
inline constexpr uint32_t IDS_SCALE_DLG_LOG = 23122;
inline constexpr uint32_t IDS_SCALE_DLG_RANGE = 23123;
inline constexpr uint32_t IDS_SCALE_DLG_AUTO = 23124;           // automatic range
inline constexpr uint32_t IDS_SCALE_DLG_AUTO_DIVISIONS = 23125;
inline constexpr uint32_t IDS_SCALE_DLG_RANGE_TO_ALL = 23126;
inline constexpr uint32_t IDS_SCALE_DLG_SCALE_COLOUR = 23127;
inline constexpr uint32_t IDS_SCALE_DLG_BACK_COLOUR = 23128;
inline constexpr uint32_t IDS_SCALE_DLG_COLOURS_TO_ALL = 23129;
inline constexpr uint32_t IDS_SCALE_DLG_VISIBLE = 23130;
inline constexpr uint32_t IDS_SCALE_DLG_AUTO_MINOR = 23131;
inline constexpr uint32_t IDS_SCALE_DLG_THRESHOLD = 23132;
inline constexpr uint32_t IDS_SCALE_DLG_AUTO_FROM = 23133;
inline constexpr uint32_t IDS_SCALE_DLG_FROM = 23134;
inline constexpr uint32_t IDS_SCALE_DLG_TO = 23135;
inline constexpr uint32_t IDS_SCALE_DLG_SHOW = 23136;
inline constexpr uint32_t IDS_SCALE_DLG_DIVISIONS = 23137;
inline constexpr uint32_t IDS_SCALE_DLG_MINOR = 23138;
inline constexpr uint32_t IDS_SCALE_DLG_AMP_UNITS = 23139;      // group of the amplitude units
inline constexpr uint32_t IDS_SCALE_DLG_TIME_UNITS = 23140;     // group of the time units
inline constexpr uint32_t IDS_SCALE_DLG_TIME_TO_ALL = 23141;
inline constexpr uint32_t IDS_SCALE_DLG_SEC = 23142;
inline constexpr uint32_t IDS_SCALE_DLG_MIN = 23143;
inline constexpr uint32_t IDS_SCALE_DLG_HOUR = 23144;
inline constexpr uint32_t IDS_SCALE_DLG_MARKER = 23145;
inline constexpr uint32_t IDS_SCALE_DLG_SCROLLING = 23146;
inline constexpr uint32_t IDS_SCALE_DLG_NORMALISE = 23147;
inline constexpr uint32_t IDS_SCALE_DLG_ADC = 23148;
inline constexpr uint32_t IDS_SCALE_DLG_MKV = 23149;
inline constexpr uint32_t IDS_SCALE_DLG_DB = 23150;
// The plot area: the dragged threshold and the oscillogram legend's lines.
inline constexpr uint32_t IDS_THRESHOLD_DB = 20220;
inline constexpr uint32_t IDS_LEGEND_AMP = 20224;
inline constexpr uint32_t IDS_LEGEND_FREQ = 20225;
inline constexpr uint32_t IDS_SMOOTHING = 20221;
inline constexpr uint32_t IDS_LOC_AMPLITUDE = 21098; // text of the program's own table
inline constexpr uint32_t IDS_LOC_DISTANCE = 20433;
inline constexpr uint32_t IDS_LOC_SPEED = 20436;
inline constexpr uint32_t IDS_LOC_ATTEN = 263;
// The labels of the length units 0 to 3.
inline constexpr uint32_t IDS_UNIT_MM = 20428; // "(мм)"
inline constexpr uint32_t IDS_UNIT_CM = 20429;
inline constexpr uint32_t IDS_UNIT_DM = 20430;
inline constexpr uint32_t IDS_UNIT_M = 20431;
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
// The window-parameters dialog.
inline constexpr uint32_t IDS_GSETUP_CAPTION = 23421;
inline constexpr uint32_t IDS_GSETUP_SCALE_GROUP = 23424;
inline constexpr uint32_t IDS_GSETUP_SCALE_X = 23425;
inline constexpr uint32_t IDS_GSETUP_SCALE_Y = 23426;
inline constexpr uint32_t IDS_GSETUP_SCALE_Z = 23427;
inline constexpr uint32_t IDS_GSETUP_SCALE_Y2 = 24125;
inline constexpr uint32_t IDS_GSETUP_GRID_GROUP = 23428;
inline constexpr uint32_t IDS_GSETUP_GRID_X = 23429;
inline constexpr uint32_t IDS_GSETUP_GRID_Y = 23430;
inline constexpr uint32_t IDS_GSETUP_GRID_Z = 23431;
inline constexpr uint32_t IDS_GSETUP_TYPE_GROUP = 23432;
inline constexpr uint32_t IDS_GSETUP_LINES = 23433;
inline constexpr uint32_t IDS_GSETUP_POINTS = 23434;
inline constexpr uint32_t IDS_GSETUP_OVERLAY_GROUP = 23435;
inline constexpr uint32_t IDS_GSETUP_LINE = 23436;    // the additional line's settings
inline constexpr uint32_t IDS_GSETUP_PICTURE = 23437; // the imported graphics' settings
inline constexpr uint32_t IDS_GSETUP_BACK_COLOUR = 23438;
inline constexpr uint32_t IDS_GSETUP_APPLY_ALL = 23439;
inline constexpr uint32_t IDS_GSETUP_LINE_COLOUR = 23440;
inline constexpr uint32_t IDS_GSETUP_OBJECT_COLOUR = 20222;
inline constexpr uint32_t IDS_GSETUP_LOC_GROUP = 23441;
inline constexpr uint32_t IDS_GSETUP_CLEAR = 23442;
inline constexpr uint32_t IDS_GSETUP_RESTORE = 23443;
inline constexpr uint32_t IDS_GSETUP_CLUSTER_GROUP = 23444;
inline constexpr uint32_t IDS_GSETUP_SMOOTH = 23445;
inline constexpr uint32_t IDS_GSETUP_UNDO = 23446;
inline constexpr uint32_t IDS_GSETUP_MESH = 23447;
inline constexpr uint32_t IDS_GSETUP_SMOOTH_RADIUS = 23448; // "Параметр\nсглаж."
// The imported-graphics dialog.
inline constexpr uint32_t IDS_PICTURE_FILTER = 110;
inline constexpr uint32_t IDS_PICTURE_EXT = 111;
inline constexpr uint32_t IDS_MESH_FILTER = 10606;
inline constexpr uint32_t IDS_MESH_EXT = 10605; // text of the program's own table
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
inline constexpr uint32_t IDS_OK = 10814;     // "OK"
inline constexpr uint32_t IDS_CANCEL = 10815; // "Отмена"
} // namespace viewstr

// Commands of the views, their plot areas and their axis strips.
namespace viewcmd
{
inline constexpr UINT ID_SCALE_PROPERTIES = 32794; // "Свойства" of the strip's menu
inline constexpr UINT ID_SCALE_HIDE = 32797;       // "Убрать шкалу"
inline constexpr UINT ID_SCALE_SHOW_OTHER = 32800; // "Показать другую шкалу"
inline constexpr UINT ID_VIEW_SCALE_X = 32801;     // show or hide the X strip of the active view
inline constexpr UINT ID_VIEW_SCALE_Y = 32802;     // show or hide the Y strip
inline constexpr UINT ID_VIEW_GRAPH_PROPERTIES = 32804;
// The plot area's context menu (besides the two strip commands above).
inline constexpr UINT ID_GRAPH_PROPERTIES = 32803;
inline constexpr UINT ID_GRAPH_SHOW_PULSES = 32775;
inline constexpr UINT ID_GRAPH_SCALE_Z = 32796;
inline constexpr UINT ID_GRAPH_SCALE_Y2 = 32891;
inline constexpr UINT ID_GRAPH_EXPORT = 32949;
inline constexpr UINT ID_GRAPH_EXPORT_MARKERS = 32833;
inline constexpr UINT ID_GRAPH_COPY = 32952; // also cmd::ID_HOT_KEYS: another menu (main)
} // namespace viewcmd

// System command of the window's close box: a data window is only hidden on its page.
inline constexpr UINT SC_CLOSE = 0xF060;

// Adds the texts of the data windows to a deliverable's string table.
void AddViewStrings(platform::StringTable& table);
