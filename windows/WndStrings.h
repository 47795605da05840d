// The string ids of the window library, named once: the texts of the data windows and
// classification criteria (wnds), of the location windows and the location paragraph of the
// protocol (locwnd), of the live data windows and their window manager (dwnd) and of the
// oscillogram and spectrum windows and the oscillogram file header dialog (oscs), and the
// entries they add to the program's string table (the program's table takes them in with
// AddWindowsStrings, AddLocWndStrings, AddDataWndStrings and AddOscStrings; a test program builds
// its table from the same entries). Ids the view library names are used under its names.
#pragma once

#include "platform/StringTable.h"
#include "views/ViewStrings.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace wnds
{

// Shared buttons and messages (the views name them).
using viewstr::IDS_CANCEL;
using viewstr::IDS_NO_MEMORY;
using viewstr::IDS_OK;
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
constexpr uint32_t IDS_LINES_TOO_MANY = 10105;
// Shared with the plot area's additional-line dialog, whose table holds them.
constexpr uint32_t IDS_LINES_DEF_EXT = viewstr::IDS_LINE_EXT;
constexpr uint32_t IDS_LINES_FILTER = viewstr::IDS_LINE_FILTER;
constexpr uint32_t IDS_LINES_REPORT = viewstr::IDS_LINE_READ;

// Local-dynamic and S-H windows.
constexpr uint32_t IDS_LOCDYN_TITLE = 21042;
constexpr uint32_t IDS_TIME_AXIS = viewstr::IDS_TIME_SEC;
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

// ---- The location windows and the location paragraph of the protocol ----
namespace locwnd
{

// Window titles, formatted with the group number and the group name.
constexpr uint32_t IDS_MAP_LINEAR = 20227;    // "%d. %s - Локация/Координата (мм) [Линейная]"
constexpr uint32_t IDS_ACCUM_LINEAR = 20228;  // "... - Накопление слоцированных импульсов / Время (с)"
constexpr uint32_t IDS_AMP_LINEAR = 20229;    // "... - Амплитуда лок.(дБ)/Координаты (мм) [Линейная]"
constexpr uint32_t IDS_MAP_PLANAR = 20230;
constexpr uint32_t IDS_ACCUM_PLANAR = 20231;
constexpr uint32_t IDS_AMP_PLANAR = 20232;
constexpr uint32_t IDS_MAP_VOLUME = 20233;
constexpr uint32_t IDS_ACCUM_VOLUME = 20234;
constexpr uint32_t IDS_AMP_VOLUME = 20235;
constexpr uint32_t IDS_MAP_HEAD = 20236;
constexpr uint32_t IDS_ACCUM_HEAD = 20237;
constexpr uint32_t IDS_AMP_HEAD = 20238;
constexpr uint32_t IDS_MODEL_HEAD = 20239;
constexpr uint32_t IDS_MAP_CONE = 20240;
constexpr uint32_t IDS_ACCUM_CONE = 20241;
constexpr uint32_t IDS_AMP_CONE = 20242;
constexpr uint32_t IDS_MODEL_CONE = 20243;
constexpr uint32_t IDS_MAP_SPHERE = 20244;
constexpr uint32_t IDS_ACCUM_SPHERE = 20245;
constexpr uint32_t IDS_AMP_SPHERE = 20246;
constexpr uint32_t IDS_MODEL_SPHERE = 20247;
constexpr uint32_t IDS_MAP_CYLINDER = 20249;
constexpr uint32_t IDS_ACCUM_CYLINDER = 20250;
constexpr uint32_t IDS_AMP_CYLINDER = 20251;
constexpr uint32_t IDS_MODEL_CYLINDER = 20252;
constexpr uint32_t IDS_TABLE_ZONAL = 20253;   // "%d. %s - [Зонная]"
constexpr uint32_t IDS_ACCUM_ZONAL = 20254;   // "... - Накопление выделенных пачек / Время (с)"
constexpr uint32_t IDS_AMP_TANK = 20269;
constexpr uint32_t IDS_MAP_TANK = 24121;
constexpr uint32_t IDS_EF_INDEX = 20490;      // "... - Показатель Ef-критерия / Время (с)"
constexpr uint32_t IDS_EF_RATE = 20491;       // "... - Частота регистрации по кластерам ..."
constexpr uint32_t IDS_EF_BEARING = 20498;    // "... - Показатель несущей способности / Время (с)"

// The Ef-cluster set-up.
constexpr uint32_t IDS_EF_CAPTION = 20492;    // "Параметры Ef-кластеров"
constexpr uint32_t IDS_EF_LOWER = 20493;      // "Нижний энергетический кластер"
constexpr uint32_t IDS_EF_MIDDLE = 20494;
constexpr uint32_t IDS_EF_UPPER = 20495;
constexpr uint32_t IDS_EF_ENERGY = 20496;     // "Энергия (дБ) от:"
constexpr uint32_t IDS_EF_FREQUENCY = 20497;  // "Частота средняя (кГц) от:"
constexpr uint32_t IDS_EF_BEARING_GROUP = 20499;
constexpr uint32_t IDS_EF_TO = 23316;         // "до:" (the set-up's)
constexpr uint32_t IDS_EF_COLOR = viewstr::IDS_LINE_COLOUR;   // "Цвет"
constexpr uint32_t IDS_EF_SMOOTHING = viewstr::IDS_SMOOTHING; // "Сглаживание №"
using viewstr::IDS_CANCEL;
using viewstr::IDS_OK;

// The zone table.
constexpr uint32_t IDS_TABLE_CHANNEL = 20423; // "канал"
constexpr uint32_t IDS_TABLE_TOTAL = 20424;   // "итого"
constexpr uint32_t IDS_TABLE_SUM = 20425;     // "сумма"
constexpr uint32_t IDS_TABLE_PRINT = 20426;   // "%sкн"

// The location paragraph of the protocol.
constexpr uint32_t IDS_NO_LEAK_CRLF = 20271;  // "Течь не обнаружена.\r\n"
constexpr uint32_t IDS_SUMMARY_CRLF = 20272;  // "%sДефектных зон выявлено: %d\r\n"
constexpr uint32_t IDS_NO_LEAK_LF = 20273;
constexpr uint32_t IDS_SUMMARY_LF = 20274;
constexpr uint32_t IDS_NO_DEFECTS = 20275;    // "Дефектов и течи не обнаружено."

// The files a location filter made, and the offer to open one.
constexpr uint32_t IDS_FILTER_FILES = 29950;  // "В результате фильтрации по локации созданы файлы:\n"
constexpr uint32_t IDS_LOAD_RESULT = 10002;   // "Загрузить полученный файл?"

using viewstr::IDS_NO_MEMORY; // "Failed to allocate memory." (shared)

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that this table owns, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddLocWndStrings(platform::StringTable& table);

} // namespace locwnd

// ---- The live data windows: parameter against time, per-channel and service windows,
// correlation and histogram windows and their window manager. Texts that the program's own
// table carries (some axis names) are named here and added there. ----
namespace dwnd
{

// Axis and quantity texts of the windows.
constexpr uint32_t IDS_TIME = viewstr::IDS_TIME_SEC; // "Время (с)"
constexpr uint32_t IDS_CHANNEL = 21083;         // "Канал"
constexpr uint32_t IDS_THRESHOLD = 21032;       // "Порог (дБ)"
constexpr uint32_t IDS_GAIN = 21033;            // "Усиление (дБ)"
constexpr uint32_t IDS_AVG_AMP = 21123;         // "Средняя амплитуда (дБ)"
constexpr uint32_t IDS_SUM_AVG_AMP = 21011;     // "Суммарная средняя амплитуда (дБ)"
constexpr uint32_t IDS_ACTIVITY = 21020;        // "Активность импульсов АЭ" (program's table)
constexpr uint32_t IDS_HIT_TOTAL = 21022;       // "Суммарный счет импульсов АЭ"
constexpr uint32_t IDS_SUM_ACTIVITY = 21023;    // "Суммарная активность АЭ" (program's table)
constexpr uint32_t IDS_AVG_RISE = 21127;        // "Среднее время нарастания (мкс)"
constexpr uint32_t IDS_AVG_DURATION = 21125;    // "Средняя длительность (мкс)"
constexpr uint32_t IDS_AVG_ENERGY = 21126;      // "Средняя энергия (дБ)"
constexpr uint32_t IDS_AVG_COUNTS = 21124;      // "Среднее число выбросов"
constexpr uint32_t IDS_MAX_AMP = 21008;         // "Макс. амплитуда (дБ)"
constexpr uint32_t IDS_NOISE = 21026;           // "Амплитуда шума (дБ)" (program's table)
constexpr uint32_t IDS_COUNT_RATE = 21047;      // "Скорость счета" (program's table)
constexpr uint32_t IDS_HIT_NUMBER = 21221;      // "Суммарное число импульсов АЭ"
constexpr uint32_t IDS_ASL = 21217;             // "ASL (дБ)"
constexpr uint32_t IDS_COUNT_TOTAL = 21013;     // "Суммарный счет выбросов АЭ"
constexpr uint32_t IDS_ENERGY_SUM = 21019;      // "Сумма энергии (дБ)"
constexpr uint32_t IDS_MAX_COUNTS = 21010;      // "Макс. выбросы"
constexpr uint32_t IDS_CONTROLLERS = 21003;     // "Параметры контроллеров"
constexpr uint32_t IDS_RADIO_TX = 21206;        // "Уровень сигнала передатчика ППС"
constexpr uint32_t IDS_RADIO_RX = 21207;        // "Уровень сигнала приёмника ППС"
constexpr uint32_t IDS_RADIO_RATE = 21208;      // "Интенсивность приёма данных ППС"
constexpr uint32_t IDS_RADIO_ERRORS = 21209;    // "Интенсивность ошибок приёма ППС"
constexpr uint32_t IDS_RADIO_BATTERY = 21210;   // "Заряд аккумуляторной батареи ППС"
constexpr uint32_t IDS_RMS = 21218;             // "RMS (мкВ)"
constexpr uint32_t IDS_ALL_WINDOWS = 10010;     // "Все окна", the name of the default page
using viewstr::IDS_NO_MEMORY;                   // "Failed to allocate memory."
constexpr uint32_t IDS_NO_WINDOW_TYPE = 21238;  // a window type this build does not make (%1: the type)

// Hit-parameter names of the correlation and histogram lists.
constexpr uint32_t IDS_P_AMP_DB = wnds::IDS_PAR_AMP_DB;
constexpr uint32_t IDS_P_AMP_MKV = wnds::IDS_PAR_AMP_MKV;
constexpr uint32_t IDS_P_AMP_RMS = 21005;
constexpr uint32_t IDS_P_COUNTS = wnds::IDS_PAR_COUNTS;
constexpr uint32_t IDS_P_DURATION = wnds::IDS_PAR_DURATION;
constexpr uint32_t IDS_P_ENERGY = wnds::IDS_PAR_ENERGY;
constexpr uint32_t IDS_P_ENERGY_DB = wnds::IDS_PAR_ENERGY_DB;
constexpr uint32_t IDS_P_MARSE = 21018;
constexpr uint32_t IDS_P_RISE = wnds::IDS_PAR_RISE;
constexpr uint32_t IDS_P_DUR_RISE = wnds::IDS_PAR_DUR_RISE;
constexpr uint32_t IDS_P_COUNTS_DUR = wnds::IDS_PAR_COUNTS_DUR;
constexpr uint32_t IDS_P_FREQUENCY = wnds::IDS_PAR_FREQUENCY;
constexpr uint32_t IDS_P_AMP_COUNTS = 21090;
constexpr uint32_t IDS_P_LN_AMP_COUNTS = 21091;
constexpr uint32_t IDS_P_BURST = 21094;
constexpr uint32_t IDS_P_LOC_X = 21095;
constexpr uint32_t IDS_P_LOC_Y = 21096;
constexpr uint32_t IDS_P_LOC_Z = 21097;
constexpr uint32_t IDS_P_LOC_AMP = viewstr::IDS_LOC_AMPLITUDE;
constexpr uint32_t IDS_P_CHANNEL_NO = 21230;    // "Номер канала"
constexpr uint32_t IDS_P_HIT_INTERVAL = 21231;  // "ФРВИ (мкс)"
constexpr uint32_t IDS_MODULE = 21232;          // "Модуль"
constexpr uint32_t IDS_DIFF_DISTR = 21233;      // "Дифференциальное распределение"
constexpr uint32_t IDS_CUMUL_DISTR = 21234;     // "Кумулятивное распределение"
constexpr uint32_t IDS_DIFF_SHORT = 21235;      // "Дифференц."
constexpr uint32_t IDS_CUMUL_SHORT = 21236;     // "Кумулятивн."

// The window manager dialog.
constexpr uint32_t IDS_WM_CAPTION = 23964;
using viewstr::IDS_CANCEL;
using viewstr::IDS_OK;
constexpr uint32_t IDS_WM_MAIN = 23967;
constexpr uint32_t IDS_WM_POST = 23969;
constexpr uint32_t IDS_WM_POST_ADD = 23970;
constexpr uint32_t IDS_WM_POST_DEL = 23971;
constexpr uint32_t IDS_WM_Z = 23972;
constexpr uint32_t IDS_WM_Y = 23973;
constexpr uint32_t IDS_WM_X = 23974;
constexpr uint32_t IDS_WM_CHANNEL = 23975;
constexpr uint32_t IDS_WM_HIST = 23976;
constexpr uint32_t IDS_WM_HIST_ADD = 23977;
constexpr uint32_t IDS_WM_HIST_DEL = 23978;
constexpr uint32_t IDS_WM_DISTR = 23979;
constexpr uint32_t IDS_WM_HIST_Y = 23980;
constexpr uint32_t IDS_WM_STEP_Y = 23981;
constexpr uint32_t IDS_WM_HIST_X = 23982;
constexpr uint32_t IDS_WM_STEP_X = 23983;
constexpr uint32_t IDS_WM_SUMMED = 23984;
constexpr uint32_t IDS_WM_OSC_COUNT = 23985;

// Adds the entries this table owns to a table (the program's, or a test program's).
void AddDataWndStrings(platform::StringTable& table);

} // namespace dwnd

// ---- The oscillogram and spectrum windows and the oscillogram file header dialog ----
namespace oscs
{

// Titles of the windows.
constexpr uint32_t IDS_OSC_TITLE = viewstr::IDS_OSC_ADC_TITLE; // "Осциллограмма (ед.АЦП)/Время (мкс)"
constexpr uint32_t IDS_SPECTRUM_TITLE = 21034;                 // "Спектральная плотность (мкВ/МГц)"
constexpr uint32_t IDS_FREQUENCY = wnds::IDS_PAR_FREQUENCY;    // "Частота (кГц)"

// Read-out of the oscillogram window.
constexpr uint32_t IDS_LOC_XY = 20404; // "X=%s (мм), Y=%s (мм)"
constexpr uint32_t IDS_LOC_X = 20405;  // "X=%s (мм)"
constexpr uint32_t IDS_VELOCITY = 20406; // "V=%d (м/с)"

// The oscillogram file header dialog.
using viewstr::IDS_CANCEL;
using viewstr::IDS_OK;
constexpr uint32_t IDS_HDR_CAPTION = 23092;
constexpr uint32_t IDS_HDR_SAVE = 23095;
constexpr uint32_t IDS_HDR_MEAS_GROUP = 23096; // "Параметры измерения"
constexpr uint32_t IDS_HDR_MAX_TIME = 23097;
constexpr uint32_t IDS_HDR_HOURS = 23098;
constexpr uint32_t IDS_HDR_MINUTES = 23099;
constexpr uint32_t IDS_HDR_START_TIME = 23100;
constexpr uint32_t IDS_HDR_END_TIME = 23101;
constexpr uint32_t IDS_HDR_FRAME_COUNT = 23102;
constexpr uint32_t IDS_HDR_DATA_FILE = 23103;
constexpr uint32_t IDS_HDR_CURRENT_FRAME = 23104;
constexpr uint32_t IDS_HDR_FRAMES_GROUP = 23105;
constexpr uint32_t IDS_HDR_OPEN_DATA = 23106;
constexpr uint32_t IDS_HDR_PARAMS_FROM_FILE = 23107;
constexpr uint32_t IDS_HDR_COMMON_GROUP = 23108; // "Общие сведения"
constexpr uint32_t IDS_HDR_OBJECT = 23109;
constexpr uint32_t IDS_HDR_OPERATOR = 23110;
constexpr uint32_t IDS_HDR_REFERENCE = 23111;
constexpr uint32_t IDS_HDR_COMMENT = 23112;
constexpr uint32_t IDS_HDR_HARD_INFO = 23113;
constexpr uint32_t IDS_HDR_PREV = 23114;
constexpr uint32_t IDS_HDR_PAGE = 23115;
constexpr uint32_t IDS_HDR_NEXT = 23116;
constexpr uint32_t IDS_HDR_CAPTION_PATH = 20403; // "Заголовок файла OSC - "
// The frame list's columns.
constexpr uint32_t IDS_COLUMN_NUMBER = 20390;
constexpr uint32_t IDS_COLUMN_TIME = 20391;
constexpr uint32_t IDS_COLUMN_CHANNEL = 20392;
constexpr uint32_t IDS_COLUMN_WINDOW = 20393;
constexpr uint32_t IDS_COLUMN_RATE = 20394;
constexpr uint32_t IDS_COLUMN_POINTS = 20395;
constexpr uint32_t IDS_COLUMN_DURATION = 20396;
constexpr uint32_t IDS_COLUMN_PRETRIGGER = 20397;
constexpr uint32_t IDS_COLUMN_SYNC = 20398;
constexpr uint32_t IDS_COLUMN_THRESHOLD_DB = 20399;
constexpr uint32_t IDS_COLUMN_THRESHOLD_ADC = 20400;
constexpr uint32_t IDS_FILLING = 20401;
constexpr uint32_t IDS_EMPTYING = 20402;
constexpr uint32_t IDS_NOT_WRITTEN = 20389; // "Данные не сохранялись."
constexpr uint32_t IDS_BAD_CHANNEL = 10028;
constexpr uint32_t IDS_BAD_TIME = 20211;   // "Неверное время"
constexpr uint32_t IDS_SYNC_FIRST = 21212; // 21212-21215 synchronisation modes (the program's table)
constexpr uint32_t IDS_ASK_SAVE = 32924;   // "Заголовок файла изменен.\nСохранить?" (the data-file header dialog's too)

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddOscStrings(platform::StringTable& table);

} // namespace oscs
