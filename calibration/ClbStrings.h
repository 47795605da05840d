// The ids of the calibration folder, named once: the texts of the channel calibration's settings
// and window (namespace clb, table ClbStrings.cpp) and of the calibration run and the velocity
// measurement (namespace clbrun, table CalibrRunStrings.cpp), with the entries each table adds to
// the program's string table (the program's table takes them in; a test program builds its table
// from the same entries).
#pragma once

#include "datafiles/FilterStrings.h"
#include "platform/StringTable.h"
#include "views/ViewStrings.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace clb
{

// Shared buttons (the views name them).
using viewstr::IDS_CANCEL;
using viewstr::IDS_OK;

// Calibration settings files (a file of another kind and a file of another version are the file
// heads' filestr::IDS_WRONG_FILE_TYPE and filestr::IDS_BAD_FILE_VERSION).
constexpr uint32_t IDS_BAD_CLB_FILE = 150; // "Неверный файл калибровки!"
constexpr uint32_t IDS_CLB_DEF_EXT = 10624; // "clb"
constexpr uint32_t IDS_CLB_FILTER = 10625;  // the file dialog's filter

// Quality-assessment settings dialog.
constexpr uint32_t IDS_QS_CAPTION = 23986;
constexpr uint32_t IDS_QS_LEVELS_GROUP = 23989;
constexpr uint32_t IDS_QS_LEVELS = 23990;
constexpr uint32_t IDS_QS_WEIGHTS = 23991;
constexpr uint32_t IDS_QS_MIN = 23992;
constexpr uint32_t IDS_QS_MAX = 23993;
constexpr uint32_t IDS_QS_PAR_DT = 23994;
constexpr uint32_t IDS_QS_PAR_AMP = 23995;
constexpr uint32_t IDS_QS_PAR_ENERGY = 23996;
constexpr uint32_t IDS_QS_PAR_DURATION = 23997;
constexpr uint32_t IDS_QS_PAR_RISE = 23998;
constexpr uint32_t IDS_QS_PAR_COUNTS = 23999;
constexpr uint32_t IDS_QS_TOTAL = 24000;
constexpr uint32_t IDS_QS_STATS_GROUP = 24001;
constexpr uint32_t IDS_QS_ASK_SAVE = 24002;
constexpr uint32_t IDS_QS_COMPARE = 24003;
constexpr uint32_t IDS_QS_STATS_FILE = 24004;
constexpr uint32_t IDS_QS_MARKER = 24005;
constexpr uint32_t IDS_QS_RESTORE = 24006;

// Calibration settings dialog.
constexpr uint32_t IDS_CD_CAPTION = 24007;
constexpr uint32_t IDS_CD_LOAD = 24010;
constexpr uint32_t IDS_CD_SAVE = 24011;
constexpr uint32_t IDS_CD_CHANNELS = 24012;
constexpr uint32_t IDS_CD_ALL = 24013;
constexpr uint32_t IDS_CD_CHOOSE = 24014;
constexpr uint32_t IDS_CD_EMISSION = 24015;
constexpr uint32_t IDS_CD_MANUAL = 24016;
constexpr uint32_t IDS_CD_MODULE = 24017;
constexpr uint32_t IDS_CD_AMPLITUDE = 24018;
constexpr uint32_t IDS_CD_INTERVAL = 24019;
constexpr uint32_t IDS_CD_COUNT = 24020;
constexpr uint32_t IDS_CD_MIN_VELOCITY = 24021;
constexpr uint32_t IDS_CD_TESTS_GROUP = 24022;
constexpr uint32_t IDS_CD_MULTIPLIER = 24023;
constexpr uint32_t IDS_CD_NOISE_TEST = 24024;
constexpr uint32_t IDS_CD_CALIBR_TEST = 24025;
constexpr uint32_t IDS_CD_QUALITY = 24026;
constexpr uint32_t IDS_CD_ADDITIONAL = 24027;
constexpr uint32_t IDS_CD_FILTER = 24028;
constexpr uint32_t IDS_CD_PROFILE_GROUP = 24029;
constexpr uint32_t IDS_CD_AUTO_PROFILE = 24030;
constexpr uint32_t IDS_CD_TITLE = 20067;       // "Параметры калибровки"
constexpr uint32_t IDS_CD_EMITTING = 20068;    // "Излучают"
constexpr uint32_t IDS_CD_FIXED = 20069;       // "Фиксированы"
constexpr uint32_t IDS_CD_SAVED_TITLE = 20071; // "Калибровка АЭ-каналов  - "

// Calibration-test settings dialog.
constexpr uint32_t IDS_CT_CAPTION = 24031;
constexpr uint32_t IDS_CT_ENABLE = 24034;
constexpr uint32_t IDS_CT_TRIALS = 24035;
constexpr uint32_t IDS_CT_GAIN_GROUP = 24036;
constexpr uint32_t IDS_CT_GAIN_BEFORE = 24037;
constexpr uint32_t IDS_CT_GAIN_CONST = 24038;
constexpr uint32_t IDS_CT_GAIN_AUTO = 24039;
constexpr uint32_t IDS_CT_GAIN_START_OPEN = 24040;
constexpr uint32_t IDS_CT_GAIN_STEP = 24041;
constexpr uint32_t IDS_CT_GAIN_MIN = 24042;
constexpr uint32_t IDS_CT_THRESH_GROUP = 24043;
constexpr uint32_t IDS_CT_THRESH_BEFORE = 24044;
constexpr uint32_t IDS_CT_THRESH_ABS = 24045;
constexpr uint32_t IDS_CT_DB = 24046;
constexpr uint32_t IDS_CT_RESET_GROUP = 24047;
constexpr uint32_t IDS_CT_RESET_START = 24048;
constexpr uint32_t IDS_CT_RESET_REPEAT = 24049;
constexpr uint32_t IDS_CT_MARKER = 24050;
constexpr uint32_t IDS_CT_AUTOSTART = 24051;
constexpr uint32_t IDS_CT_NXM_ONLY = 24052;
constexpr uint32_t IDS_CT_GAIN_VALUE = 20105; // "Значение усиления (дБ)"
constexpr uint32_t IDS_CT_GAIN_START = 20106; // "Начальное усиление (дБ)"

// Noise-test settings dialog.
constexpr uint32_t IDS_NT_CAPTION = 24053;
constexpr uint32_t IDS_NT_ENABLE = 24056;
constexpr uint32_t IDS_NT_GAIN = 24057;
constexpr uint32_t IDS_NT_ATH_EXCESS = 24058;
constexpr uint32_t IDS_NT_DURATION = 24059;
constexpr uint32_t IDS_NT_QUAL_GROUP = 24060;
constexpr uint32_t IDS_NT_QUAL_LOW = 24061;
constexpr uint32_t IDS_NT_QUAL_HIGH = 24062;
constexpr uint32_t IDS_NT_QUAL_UNIT = 24063;
constexpr uint32_t IDS_NT_EVAL_GROUP = 24064;
constexpr uint32_t IDS_NT_EVAL_LABEL = 24065;
constexpr uint32_t IDS_NT_EVAL_BUTTON = 24066;
constexpr uint32_t IDS_NT_RESET_GROUP = 24067;
constexpr uint32_t IDS_NT_RESET_START = 24068;
constexpr uint32_t IDS_NT_RESET_REPEAT = 24069;
constexpr uint32_t IDS_NT_MARKER = 24070;
constexpr uint32_t IDS_NT_AUTOSTART = 24071;
constexpr uint32_t IDS_NT_THRESH_GROUP = 24072;
constexpr uint32_t IDS_NT_THRESH_BEFORE = 24073;
constexpr uint32_t IDS_NT_THRESH_EXCESS = 24074;
constexpr uint32_t IDS_NT_THRESH_ABS = 24075;
constexpr uint32_t IDS_NT_DB = 24076;

// Noise-test evaluation dialog.
constexpr uint32_t IDS_NQ_CAPTION = 24077;
constexpr uint32_t IDS_NQ_ASL_GROUP = 24080;
constexpr uint32_t IDS_NQ_ASL_ENABLE = 24081;
constexpr uint32_t IDS_NQ_STD_GROUP = 24082;
constexpr uint32_t IDS_NQ_STD_ENABLE = 24083;
constexpr uint32_t IDS_NQ_CRIT_GROUP = 24084;
constexpr uint32_t IDS_NQ_THREE_SIGMA = 24085;
constexpr uint32_t IDS_NQ_CHAUVENET = 24086;
constexpr uint32_t IDS_NQ_POINTS = 24087;
constexpr uint32_t IDS_NQ_ASL_THRESHOLD = 24088;
constexpr uint32_t IDS_NQ_ASL_SECOND = 24089;
constexpr uint32_t IDS_NQ_ASL_DENOMINATOR = 24090;
constexpr uint32_t IDS_NQ_STD_THRESHOLD = 24091;
constexpr uint32_t IDS_NQ_STD_SECOND = 24092;
constexpr uint32_t IDS_NQ_STD_DENOMINATOR = 24093;
constexpr uint32_t IDS_NQ_QUALMIN_GROUP = 24094;
constexpr uint32_t IDS_NQ_QUALMIN_LINE = 24095;

// Calibration window.
constexpr uint32_t IDS_CW_CHANNEL = 20107; // "канал"
constexpr uint32_t IDS_CW_QUALITY = 20108; // "кач-во"
constexpr uint32_t IDS_CW_TOTAL = 20109;   // "Общ."
constexpr uint32_t IDS_CW_MEAN = 20111;    // "Средн."
constexpr uint32_t IDS_CW_NSIGMA = 20112;  // "Nsigma"
constexpr uint32_t IDS_CW_STAT_GROUP = 20113;
constexpr uint32_t IDS_CW_DELETE = 20114;
constexpr uint32_t IDS_CW_RECOMPUTE = 20115;
constexpr uint32_t IDS_CW_SHOW = 20116;
constexpr uint32_t IDS_CW_STAT_MEAN = 20117;
constexpr uint32_t IDS_CW_STAT_MEDIAN = 20118;
constexpr uint32_t IDS_CW_STAT_VARIATION = 20119;
constexpr uint32_t IDS_CW_PAR_FIRST = 20120; // 20120 to 20126: the seven parameter names
constexpr uint32_t IDS_CW_PAR_DT = 20121;       // "РВП (мс)"
constexpr uint32_t IDS_CW_PAR_AMP = 20122;      // "Ампл. (дБ)"
constexpr uint32_t IDS_CW_PAR_ENERGY = 20123;   // "Энер. (дБ)"
constexpr uint32_t IDS_CW_PAR_DURATION = 20124; // "Длит. (мкс)"
constexpr uint32_t IDS_CW_PAR_COUNTS = 20125;   // "Выбросы"
constexpr uint32_t IDS_CW_PAR_RISE = 20126;     // "Врнар. (мкс)"
constexpr uint32_t IDS_CW_SUMMARY = 20127;   // "Общ. сводка"
constexpr uint32_t IDS_CW_STATISTICS = 20128;
constexpr uint32_t IDS_CW_NOISE_TEST = 20129;
constexpr uint32_t IDS_CW_CALIBR_TEST = 20130;

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddCalibrationStrings(platform::StringTable& table);

} // namespace clb

// ---- the calibration run (stages, checks, questions) and the velocity measurement with its
// dialog and .vfg files; ids used here but owned by other tables (time markers, file errors, menu
// texts) are named here and loaded from the program's table.

namespace clbrun
{

// Stage titles and progress.
constexpr uint32_t IDS_TITLE = 20072;    // "Калибровка каналов"
constexpr uint32_t IDS_PROGRESS = 20073; // ": [Канал %s][Изл.№%3u][%3u%%]"
constexpr uint32_t IDS_ACCUM_TITLE = 20075; // "Накопление калибровочных пачек / Время (с)"
constexpr uint32_t IDS_STAGE_NOISE = 20076; // ", настройка порогов"
constexpr uint32_t IDS_STAGE_TEST = 20077;  // ", тест"
constexpr uint32_t IDS_FINISHING = 28334;   // "окончание процесса..."
constexpr uint32_t IDS_NOT_DONE_TEST = 20292; // "Настройка (тест) калибровки не завершена успешно."

// Noise check.
constexpr uint32_t IDS_NC_SHORTED = 20078;
constexpr uint32_t IDS_NC_ASL = 20079;
constexpr uint32_t IDS_NC_STD = 20080;
constexpr uint32_t IDS_NC_CHANNEL = 20081;
constexpr uint32_t IDS_NC_TWO_REPEAT = 20082;
constexpr uint32_t IDS_NC_TWO_RETRY = 20083;
constexpr uint32_t IDS_NC_EXCLUDE = 20084;
constexpr uint32_t IDS_NC_YES = 20085;
constexpr uint32_t IDS_NC_NO = 20086;
constexpr uint32_t IDS_NC_CANCEL = 20087;
constexpr uint32_t IDS_TOO_FEW = 20088; // "Число оставшихся каналов для калибровки меньше двух"
// The box a pulse series shows when no channel is left to emit (a fixed text, not in the table).
inline constexpr char TXT_NO_EMITTER[] = "StartCalibr return";
// Reception check.
constexpr uint32_t IDS_RC_NO_PULSES = 20089;
constexpr uint32_t IDS_RC_TWO_REPEAT = 20090;
constexpr uint32_t IDS_RC_TWO_RETRY = 20091;
constexpr uint32_t IDS_RC_EXCLUDE = 20092;
constexpr uint32_t IDS_RC_YES = 20093;
constexpr uint32_t IDS_RC_NO = 20094;
constexpr uint32_t IDS_RC_CANCEL = 20095;
// Quality check.
constexpr uint32_t IDS_QC_BY_PARAM = 20096;
constexpr uint32_t IDS_QC_LOW = 20097;
constexpr uint32_t IDS_QC_CHANNEL = 20098;
constexpr uint32_t IDS_QC_TWO_REPEAT = 20099;
constexpr uint32_t IDS_QC_TWO_RETRY = 20100;
constexpr uint32_t IDS_QC_EXCLUDE = 20101;
constexpr uint32_t IDS_QC_YES = 20102;
constexpr uint32_t IDS_QC_NO = 20103;
constexpr uint32_t IDS_QC_CANCEL = 20104;

// Time markers (21049 and 21051-21067 belong to the export texts of the program).
constexpr uint32_t IDS_MK_NOISE_START = 21049;
constexpr uint32_t IDS_MK_NOISE_REPEAT = 21050;
constexpr uint32_t IDS_MK_NOISE_OK = 21051;
constexpr uint32_t IDS_MK_NOISE_ABORT = 21053;
constexpr uint32_t IDS_MK_TEST_START = 21054;
constexpr uint32_t IDS_MK_TEST_REPEAT = 21055;
constexpr uint32_t IDS_MK_TEST_OK = 21056;
constexpr uint32_t IDS_MK_TEST_ABORT = 21058;
constexpr uint32_t IDS_MK_MAIN_START = 21064;
constexpr uint32_t IDS_MK_MAIN_OK = 21065;
constexpr uint32_t IDS_MK_MAIN_ABORT = 21067;
constexpr uint32_t IDS_MK_EXCLUDED_1 = 21068; // "Излучающий канал "
constexpr uint32_t IDS_MK_EXCLUDED_2 = 21069; // " исключен пользователем"

// Velocity measurement. Its dialog's distance and velocity labels are the views'
// viewstr::IDS_LOC_DISTANCE and IDS_LOC_SPEED, too few channels is schemes::IDS_TOO_FEW and a
// wrong location file zk::locstr::WRONG_LOCATION_FILE.
constexpr uint32_t IDS_VEL_HIST = 20439;
constexpr uint32_t IDS_DIST_HIST = 20440;
constexpr uint32_t IDS_ATTEN_HIST = 20441;
constexpr uint32_t IDS_VD_CAPTION = 20432;
constexpr uint32_t IDS_VD_LOW_VEL = 20434;
constexpr uint32_t IDS_VD_HIGH_VEL = 20435;
constexpr uint32_t IDS_VD_LOW_DIST = 20437;
constexpr uint32_t IDS_VD_HIGH_DIST = 20438;
constexpr uint32_t IDS_VD_DISTANCE_MM = 23046; // "Расстояние (мм)"
constexpr uint32_t IDS_VD_LOW_LIMIT = 23048;   // "Нижний предел скорости (м/с)"
constexpr uint32_t IDS_VD_HIGH_LIMIT = 23049;  // "Верхний предел скорости (м/с)"
constexpr uint32_t IDS_VD_SAVE = 23035;
constexpr uint32_t IDS_VD_LOAD = 23036;
constexpr uint32_t IDS_VD_ACTION = 23037;
constexpr uint32_t IDS_VD_VEL_MEAS = 23038;
constexpr uint32_t IDS_VD_DIST_MEAS = 23039;
constexpr uint32_t IDS_VD_COUNT_BY = 23040;
constexpr uint32_t IDS_VD_BY_ONSET = 23041;
constexpr uint32_t IDS_VD_BY_PEAK = 23042;
constexpr uint32_t IDS_VD_SENSORS = 23043;
constexpr uint32_t IDS_VD_NEAR = 23044;
constexpr uint32_t IDS_VD_FAR = 23045;
constexpr uint32_t IDS_VD_PARAMS = 23047;
constexpr uint32_t IDS_VD_BINS = 23050;
constexpr uint32_t IDS_VD_ATTEN = 23051;
constexpr uint32_t IDS_VD_HITS = 23052;
constexpr uint32_t IDS_VD_AMP_CRIT = 23053;
constexpr uint32_t IDS_VD_DB = 23054;
constexpr uint32_t IDS_VD_DEAD = 23055;
constexpr uint32_t IDS_VD_US = 23056;
using zk::ids::IDS_INPUT_ERROR; // "Ошибка ввода"
constexpr uint32_t IDS_CHAN_TWICE = 153;
constexpr uint32_t IDS_MAX_VEL_LESS = 154;
constexpr uint32_t IDS_MAX_DIST_LESS = 163;
constexpr uint32_t IDS_BAD_VALUE = 164;
constexpr uint32_t IDS_TOO_MANY_BINS = 109;
constexpr uint32_t IDS_MISSING_CHANNELS = 10011;
constexpr uint32_t IDS_VEL_NOT_SAVED = 270;
constexpr uint32_t IDS_VFG_EXT = 10620;
constexpr uint32_t IDS_VFG_FILTER = 10621;
constexpr uint32_t IDS_NEW_VELOCITY = 27088;  // program texts
constexpr uint32_t IDS_EDIT_VELOCITY = 27090; // program texts

// The velocity measurement's commands (the Location menu's velocity items).
constexpr uint32_t CMD_NEW_VELOCITY = 32886;
constexpr uint32_t CMD_OPEN_VELOCITY = 32887;
constexpr uint32_t CMD_CLOSE_VELOCITY = 32889;

// The channel calibration's commands: the Location menu's calibration items (the first two share
// their numbers with the page manager's menu) and the calibration bar's buttons and show/hide.
constexpr uint32_t CMD_NEW_CALIBRATION = 32930;
constexpr uint32_t CMD_OPEN_CALIBRATION = 32931;
constexpr uint32_t CMD_EDIT_CALIBRATION = 32932;
constexpr uint32_t CMD_CLOSE_CALIBRATION = 32933;
constexpr uint32_t CMD_CALIBR_BAR = 32828;
constexpr uint32_t CMD_CALIBR_NOISE = 32815;
constexpr uint32_t CMD_CALIBR_TEST = 32816;
constexpr uint32_t CMD_CALIBR_MAIN = 32825;
constexpr uint32_t CMD_CALIBR_START = 32827;
constexpr uint32_t CMD_CALIBR_STOP = 32822;
constexpr uint32_t CMD_CALIBR_PAUSE = 32823;
constexpr uint32_t CMD_CALIBR_CONTINUE = 32824;
constexpr uint32_t CMD_CALIBR_OPTION = 32829;
constexpr uint32_t CMD_CALIBR_THIRD = 32830;
// A .clb file's report line (program texts).
constexpr uint32_t IDS_CALIBR_LOADED = 10512; // "Загружен калибровочный файл %s."
constexpr uint32_t IDS_CALIBR_FAILED = 10513; // "Калибровочный файл %s не удалось загрузить."
// The question before a calibration whose test did not end well (project texts).
constexpr uint32_t IDS_CALIBR_ASK_START = 20293;
constexpr uint32_t IDS_CALIBR_ASK_YES_NO = 20294;
constexpr uint32_t IDS_CALIBR_ASK_CANCEL = 20295;

// Adds the texts above that this module owns to a string table.
void AddRunStrings(platform::StringTable& table);

} // namespace clbrun
