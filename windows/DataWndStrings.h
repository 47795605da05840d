// The texts of the live data windows (parameter against time, per-channel and service windows,
// correlation and histogram windows and their window manager): their string numbers, named once,
// and the entries they add to the program's string table. Texts that the program's own table
// already carries (the axis names and the hit-parameter names) are named here and added there.
#pragma once

#include "platform/StringTable.h"

#include <cstdint>

namespace dwnd
{

// Axis and quantity texts of the windows.
constexpr uint32_t IDS_TIME = 21077;            // "Время (с)" (program's table)
constexpr uint32_t IDS_CHANNEL = 21083;         // "Канал" (program's table)
constexpr uint32_t IDS_THRESHOLD = 21032;       // "Порог (дБ)" (program's table)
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
constexpr uint32_t IDS_NO_MEMORY = 143;         // "Failed to allocate memory."
constexpr uint32_t IDS_NO_WINDOW_TYPE = 21238;  // a window type this build does not make (%1: the type)

// Hit-parameter names of the correlation and histogram lists (program's table unless noted).
constexpr uint32_t IDS_P_AMP_DB = 21002;
constexpr uint32_t IDS_P_AMP_MKV = 21004;
constexpr uint32_t IDS_P_AMP_RMS = 21005;
constexpr uint32_t IDS_P_COUNTS = 21012;
constexpr uint32_t IDS_P_DURATION = 21014;
constexpr uint32_t IDS_P_ENERGY = 21016;
constexpr uint32_t IDS_P_ENERGY_DB = 21017;
constexpr uint32_t IDS_P_MARSE = 21018;
constexpr uint32_t IDS_P_RISE = 21024;
constexpr uint32_t IDS_P_DUR_RISE = 21039;
constexpr uint32_t IDS_P_COUNTS_DUR = 21086;
constexpr uint32_t IDS_P_FREQUENCY = 21087;
constexpr uint32_t IDS_P_AMP_COUNTS = 21090;
constexpr uint32_t IDS_P_LN_AMP_COUNTS = 21091;
constexpr uint32_t IDS_P_BURST = 21094;
constexpr uint32_t IDS_P_LOC_X = 21095;
constexpr uint32_t IDS_P_LOC_Y = 21096;
constexpr uint32_t IDS_P_LOC_Z = 21097;
constexpr uint32_t IDS_P_LOC_AMP = 21098;
constexpr uint32_t IDS_P_CHANNEL_NO = 21230;    // "Номер канала"
constexpr uint32_t IDS_P_HIT_INTERVAL = 21231;  // "ФРВИ (мкс)"
constexpr uint32_t IDS_MODULE = 21232;          // "Модуль"
constexpr uint32_t IDS_DIFF_DISTR = 21233;      // "Дифференциальное распределение"
constexpr uint32_t IDS_CUMUL_DISTR = 21234;     // "Кумулятивное распределение"
constexpr uint32_t IDS_DIFF_SHORT = 21235;      // "Дифференц."
constexpr uint32_t IDS_CUMUL_SHORT = 21236;     // "Кумулятивн."

// The window manager dialog.
constexpr uint32_t IDS_WM_CAPTION = 23964;
constexpr uint32_t IDS_OK = 10814;
constexpr uint32_t IDS_CANCEL = 10815;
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

// Adds this deliverable's own entries (not those of the program's table) to a table.
void AddDataWndStrings(platform::StringTable& table);

} // namespace dwnd
