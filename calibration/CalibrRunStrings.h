// Texts and ids of the calibration run (stages, checks, questions) and of the velocity
// measurement with its dialog and .vfg files. Ids used here but owned by other tables (time
// markers, file errors, menu texts) are named here and loaded from the program's table.
#pragma once

#include "platform/StringTable.h"

#include <cstdint>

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

// Velocity measurement.
constexpr uint32_t IDS_VEL_HIST = 20439;
constexpr uint32_t IDS_DIST_HIST = 20440;
constexpr uint32_t IDS_ATTEN_HIST = 20441;
constexpr uint32_t IDS_VD_CAPTION = 20432;
constexpr uint32_t IDS_VD_DISTANCE = 20433; // "Расстояние (мм):" (view texts)
constexpr uint32_t IDS_VD_LOW_VEL = 20434;
constexpr uint32_t IDS_VD_HIGH_VEL = 20435;
constexpr uint32_t IDS_VD_VELOCITY = 20436; // "Скорость (м/с):" (view texts)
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
constexpr uint32_t IDS_INPUT_ERROR = 151; // "Ошибка ввода" (program texts)
constexpr uint32_t IDS_TOO_FEW_CHANS = 152;
constexpr uint32_t IDS_CHAN_TWICE = 153;
constexpr uint32_t IDS_MAX_VEL_LESS = 154;
constexpr uint32_t IDS_MAX_DIST_LESS = 163;
constexpr uint32_t IDS_BAD_VALUE = 164;
constexpr uint32_t IDS_TOO_MANY_BINS = 109;
constexpr uint32_t IDS_BAD_FILE_TYPE = 10000;
constexpr uint32_t IDS_BAD_LOC_FILE = 10017; // program texts
constexpr uint32_t IDS_BAD_VERSION = 10016;
constexpr uint32_t IDS_MISSING_CHANNELS = 10011;
constexpr uint32_t IDS_VEL_NOT_SAVED = 270;
constexpr uint32_t IDS_VFG_EXT = 10620;
constexpr uint32_t IDS_VFG_FILTER = 10621;
constexpr uint32_t IDS_NEW_VELOCITY = 27088;  // program texts
constexpr uint32_t IDS_EDIT_VELOCITY = 27090; // program texts

// Adds the texts above that this module owns to a string table.
void AddRunStrings(platform::StringTable& table);

} // namespace clbrun
