// The texts of the data windows and classification criteria: their string numbers, named once,
// and the entries they add to the program's string table (the program's table takes them in with
// AddWindowsStrings; a test program builds its table from the same entries).
#pragma once

#include "platform/StringTable.h"
#include "views/ViewStrings.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace wnds
{

// Shared buttons and messages (the two buttons are the program's own texts).
constexpr uint32_t IDS_OK = 10814;
constexpr uint32_t IDS_CANCEL = 10815;
constexpr uint32_t IDS_NO_MEMORY = 143; // "Failed to allocate memory."
constexpr uint32_t IDS_SHOW_CLASSES = 20484; // "Показывать результаты классификации"

// Amplitude criterion dialog.
constexpr uint32_t IDS_AMP_CAPTION = 23636;
constexpr uint32_t IDS_AMP_SHOW = 23639;
constexpr uint32_t IDS_AMP_CHOICE_GROUP = 23640;
constexpr uint32_t IDS_AMP_AUTOMATIC = 23641;
constexpr uint32_t IDS_AMP_MANUAL = 23642;
constexpr uint32_t IDS_AMP_OBJECT_GROUP = 23643;
constexpr uint32_t IDS_AMP_MATERIAL = 23644;
constexpr uint32_t IDS_AMP_OBJECT_TYPE = 23645;
constexpr uint32_t IDS_AMP_VARIANT_GROUP = 23646;
constexpr uint32_t IDS_AMP_VARIANT_LOC = 23647;
constexpr uint32_t IDS_AMP_VARIANT_EN = 23648;
constexpr uint32_t IDS_AMP_A1 = 23649;
constexpr uint32_t IDS_AMP_BOUNDARY = 20131;
constexpr uint32_t IDS_AMP_A2 = 20134;
constexpr uint32_t IDS_AMP_N1 = 20135;
constexpr uint32_t IDS_AMP_N2 = 20136;

// GB/T criterion dialog.
constexpr uint32_t IDS_GBT_CAPTION = 20488;
constexpr uint32_t IDS_GBT_Q_GROUP = 20473;
constexpr uint32_t IDS_GBT_ENERGY = 20474;
constexpr uint32_t IDS_GBT_LOC_AMP = 20475;
constexpr uint32_t IDS_GBT_N_GROUP = 20476;
constexpr uint32_t IDS_GBT_N_LOWER = 20477;
constexpr uint32_t IDS_GBT_N_UPPER = 20478;
constexpr uint32_t IDS_GBT_CYCLES = 20479;
constexpr uint32_t IDS_GBT_LOADING = 20480;
constexpr uint32_t IDS_GBT_HOLD = 20481;
constexpr uint32_t IDS_GBT_CYCLE1 = 20482;
constexpr uint32_t IDS_GBT_CYCLE2 = 20483;

// JB/T criterion dialog.
constexpr uint32_t IDS_JBT_CAPTION = 20489;
constexpr uint32_t IDS_JBT_MODE_GROUP = 20485;
constexpr uint32_t IDS_JBT_MODE_E = 20486;
constexpr uint32_t IDS_JBT_MODE_H = 20487;

// Statistical criterion: parameter names, dialog, window.
constexpr uint32_t IDS_PAR_AMP_DB = 21002;
constexpr uint32_t IDS_PAR_AMP_MKV = 21004;
constexpr uint32_t IDS_PAR_COUNTS = 21012;
constexpr uint32_t IDS_PAR_DURATION = 21014;
constexpr uint32_t IDS_PAR_ENERGY = 21016;
constexpr uint32_t IDS_PAR_ENERGY_DB = 21017;
constexpr uint32_t IDS_PAR_RISE = 21024;
constexpr uint32_t IDS_PAR_DUR_RISE = 21039;
constexpr uint32_t IDS_PAR_COUNTS_DUR = 21086;
constexpr uint32_t IDS_PAR_FREQUENCY = 21087;
constexpr uint32_t IDS_PAR_INTERVAL = 21088;
constexpr uint32_t IDS_PAR_AMP_RMS = 21089;
constexpr uint32_t IDS_PAR_AMAX_ARMS = 21216;

constexpr uint32_t IDS_ENT_CAPTION = 23856;
constexpr uint32_t IDS_ENT_SHOW = 23859;
constexpr uint32_t IDS_ENT_SAMPLE_GROUP = 23860;
constexpr uint32_t IDS_ENT_BY_PULSES = 23861;
constexpr uint32_t IDS_ENT_BY_TIME = 23862;
constexpr uint32_t IDS_ENT_PULSES = 23863;
constexpr uint32_t IDS_ENT_DURATION = 23864;
constexpr uint32_t IDS_ENT_OVERLAP = 23865;
constexpr uint32_t IDS_ENT_CHANNELS = 23866;
constexpr uint32_t IDS_ENT_ALL = 23867;
constexpr uint32_t IDS_ENT_SPLIT = 23868;
constexpr uint32_t IDS_ENT_AXES = 23869;
constexpr uint32_t IDS_ENT_AXIS_Y = 23870;
constexpr uint32_t IDS_ENT_AXIS_X = 23871;
constexpr uint32_t IDS_ENT_AUTO = 23872;
constexpr uint32_t IDS_ENT_MIN = 23873;
constexpr uint32_t IDS_ENT_MAX = 23874;
constexpr uint32_t IDS_ENT_RESULTS = 23875;
constexpr uint32_t IDS_ENT_SAVE = 23876;
constexpr uint32_t IDS_ENT_SAME_NAME = 23877;
constexpr uint32_t IDS_ENT_BROWSE = 23878;
constexpr uint32_t IDS_ENT_FILE_NAME = 23879;
constexpr uint32_t IDS_ENT_TIME_WINDOW = 23880;
constexpr uint32_t IDS_ENT_INTERVALS = 23883;

constexpr uint32_t IDS_ENT_WND_CAPTION = 21044; // "X критерий"
constexpr uint32_t IDS_ENT_FEW_HITS = 20208;    // too few hits for one sample
constexpr uint32_t IDS_ENT_FEW_CAPTION = 20209; // its caption
constexpr uint32_t IDS_ENT_NO_MEMORY = 20455;   // no memory for the channel selection
constexpr uint32_t IDS_ENT_EXPORT_TAIL = 28342; // the end of the export's header line

// Loading lines.
constexpr uint32_t IDS_LINES_CAPTION = 23838;
constexpr uint32_t IDS_LINES_OPEN = 23839;
constexpr uint32_t IDS_LINES_SAVE = 23840;
constexpr uint32_t IDS_LINES_INSERT = 23841;
constexpr uint32_t IDS_LINES_DELETE = 23842;
constexpr uint32_t IDS_LINES_ADD = 23843;
constexpr uint32_t IDS_LINES_CLEAR = 23844;
constexpr uint32_t IDS_LINES_CLEAR_ALL = 23845;
constexpr uint32_t IDS_LINES_APPLY = 23846;
constexpr uint32_t IDS_LINES_CLOSE = 23847;
constexpr uint32_t IDS_LINES_COLOR = 23848;
constexpr uint32_t IDS_LINES_SORT = 23849;
constexpr uint32_t IDS_LINES_THICKNESS = 23850;
constexpr uint32_t IDS_LINES_ROWS = 23851;
constexpr uint32_t IDS_LINES_CELL_TEXT = 23852;
constexpr uint32_t IDS_LINES_NAME = 23853;
constexpr uint32_t IDS_LINES_GROUP = 23854;
constexpr uint32_t IDS_LINES_COL_X = 20266;
constexpr uint32_t IDS_LINES_COL_Y = 20267;
constexpr uint32_t IDS_LINES_COL_COMMENT = 20268;
constexpr uint32_t IDS_LINES_CANNOT_DO = 165;
constexpr uint32_t IDS_LINES_ASK_CLEAR_CELLS = 166;
constexpr uint32_t IDS_LINES_ASK_CLEAR_ALL = 167;
constexpr uint32_t IDS_LINES_ASK_DELETE_ROWS = 168;
constexpr uint32_t IDS_LINES_ASK_DELETE_ROW = 169;
constexpr uint32_t IDS_LINES_LAST_ROW = 170;
constexpr uint32_t IDS_LINES_SELECT_ROW = 171;
constexpr uint32_t IDS_LINES_UNTITLED = 172;
constexpr uint32_t IDS_LINES_ASK_DELETE_LAST = 173;
constexpr uint32_t IDS_LINES_CANNOT_READ = 10102;
constexpr uint32_t IDS_LINES_NO_MEMORY = 10103;
constexpr uint32_t IDS_LINES_CANNOT_WRITE = 10104;
// Shared with the plot area's additional-line dialog, whose table holds them.
constexpr uint32_t IDS_LINES_DEF_EXT = viewstr::IDS_LINE_EXT;
constexpr uint32_t IDS_LINES_FILTER = viewstr::IDS_LINE_FILTER;
constexpr uint32_t IDS_LINES_REPORT = viewstr::IDS_LINE_READ;

// Local-dynamic and S-H windows.
constexpr uint32_t IDS_LOCDYN_TITLE = 21042;
constexpr uint32_t IDS_TIME_AXIS = 21077;
constexpr uint32_t IDS_SH_TITLE = 21043;

// Cluster parameters.
constexpr uint32_t IDS_CLU_CAPTION = 23571;
constexpr uint32_t IDS_CLU_MODE_GROUP = 23574;
constexpr uint32_t IDS_CLU_MODE_ABS = 23575;
constexpr uint32_t IDS_CLU_MODE_TOTAL = 23576;
constexpr uint32_t IDS_CLU_MODE_MAX = 23577;
constexpr uint32_t IDS_CLU_COUNT_GROUP = 23578;
constexpr uint32_t IDS_CLU_AMP_GROUP = 23579;
constexpr uint32_t IDS_CLU_FROM = 23580;
constexpr uint32_t IDS_CLU_TO = 23581;
constexpr uint32_t IDS_CLU_ABOVE = 23582;
constexpr uint32_t IDS_CLU_CHOOSE = 23583;
constexpr uint32_t IDS_CLU_SIZE_GROUP = 23584;
constexpr uint32_t IDS_CLU_SIZE_X = 23585;
constexpr uint32_t IDS_CLU_SIZE_Y = 23586;
constexpr uint32_t IDS_CLU_SIZE_Z = 23587;
constexpr uint32_t IDS_CLU_AMP_UNIT = 23588;
constexpr uint32_t IDS_CLU_COUNT_ABS = 224;
constexpr uint32_t IDS_CLU_COUNT_TOTAL = 155;
constexpr uint32_t IDS_CLU_COUNT_MAX = 156;

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddWindowsStrings(platform::StringTable& table);

} // namespace wnds
