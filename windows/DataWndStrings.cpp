/*
 * Fills a string table with the Russian texts of the data windows and the window manager, each
 * under its number from the shared header. Numbers that have no entry here, such as IDS_TIME and
 * IDS_ACTIVITY, must be supplied by the program's own table before a title that uses them is
 * built.
 */
#include "WndStrings.h"

#include <QString>

#include <utility>

namespace dwnd
{

// A text added here is found only after this call, so it has to run before the first window title
// or dialog caption is loaded.
void AddDataWndStrings(platform::StringTable& table)
{
    // Each entry carries its own number, so the order is free and does not follow the values:
    // 21033 stands before 21123 and 21011. Equal texts under different numbers, such as the two
    // add buttons of the window manager, stay separate entries so that each can be changed alone.
    // The %1 in the text for an unknown window type must stay, because CDataWndFactory::Create
    // puts the type there: type 99 is reported as (99).
    static const std::pair<uint32_t, const char*> entries[] = {
        {IDS_GAIN, "Усиление (дБ)"},
        {IDS_AVG_AMP, "Средняя амплитуда (дБ)"},
        {IDS_SUM_AVG_AMP, "Суммарная средняя амплитуда (дБ)"},
        {IDS_HIT_TOTAL, "Суммарный счет импульсов АЭ"},
        {IDS_AVG_RISE, "Среднее время нарастания (мкс)"},
        {IDS_AVG_DURATION, "Средняя длительность (мкс)"},
        {IDS_AVG_ENERGY, "Средняя энергия (дБ)"},
        {IDS_AVG_COUNTS, "Среднее число выбросов"},
        {IDS_MAX_AMP, "Макс. амплитуда (дБ)"},
        {IDS_HIT_NUMBER, "Суммарное число импульсов АЭ"},
        {IDS_ASL, "ASL (дБ)"},
        {IDS_COUNT_TOTAL, "Суммарный счет выбросов АЭ"},
        {IDS_ENERGY_SUM, "Сумма энергии (дБ)"},
        {IDS_MAX_COUNTS, "Макс. выбросы"},
        {IDS_CONTROLLERS, "Параметры контроллеров"},
        {IDS_RADIO_TX, "Уровень сигнала передатчика ППС"},
        {IDS_RADIO_RX, "Уровень сигнала приёмника ППС"},
        {IDS_RADIO_RATE, "Интенсивность приёма данных ППС"},
        {IDS_RADIO_ERRORS, "Интенсивность ошибок приёма ППС"},
        {IDS_RADIO_BATTERY, "Заряд аккумуляторной батареи ППС"},
        {IDS_RMS, "RMS (мкВ)"},
        {IDS_ALL_WINDOWS, "Все окна"},
        {IDS_NO_WINDOW_TYPE, "Окна этого типа (%1) в этой версии программы нет."},
        {IDS_P_CHANNEL_NO, "Номер канала"},
        {IDS_P_HIT_INTERVAL, "ФРВИ (мкс)"},
        {IDS_MODULE, "Модуль"},
        {IDS_DIFF_DISTR, "Дифференциальное распределение"},
        {IDS_CUMUL_DISTR, "Кумулятивное распределение"},
        {IDS_DIFF_SHORT, "Дифференц."},
        {IDS_CUMUL_SHORT, "Кумулятивн."},
        {IDS_WM_CAPTION, "Менеджер окон"},
        {IDS_WM_MAIN, "Основные окна:"},
        {IDS_WM_POST, "Корреляционные окна:"},
        {IDS_WM_POST_ADD, "Добавить"},
        {IDS_WM_POST_DEL, "Удалить"},
        {IDS_WM_Z, "Z-ось:"},
        {IDS_WM_Y, "Y-ось:"},
        {IDS_WM_X, "X-ось:"},
        {IDS_WM_CHANNEL, "Канал:"},
        {IDS_WM_HIST, "Гистограммные окна:"},
        {IDS_WM_HIST_ADD, "Добавить"},
        {IDS_WM_HIST_DEL, "Удалить"},
        {IDS_WM_DISTR, "Распределение:"},
        {IDS_WM_HIST_Y, "Y-ось:"},
        {IDS_WM_STEP_Y, "шаг Y:"},
        {IDS_WM_HIST_X, "X-ось:"},
        {IDS_WM_STEP_X, "шаг X:"},
        {IDS_WM_SUMMED, "Суммарно"},
        {IDS_WM_OSC_COUNT, "Количество окон осциллограмм и спектров:"},
        // Hit-parameter names the stored-data view shows too.
        {IDS_P_AMP_RMS, "Амплитуда RMS (мкВ)"},
        {IDS_P_MARSE, "MARSE"},
        {IDS_THRESHOLD, "Порог (дБ)"},
        {IDS_CHANNEL, "Канал"},
        {IDS_P_AMP_COUNTS, "Ампл. (мкВ)/Выбросы"},
        {IDS_P_LN_AMP_COUNTS, "Ln(Ампл.(ед.АЦП))/Выбросы"},
        {IDS_P_BURST, "№ пачки"},
        {IDS_P_LOC_X, "Лок. X (мм)"},
        {IDS_P_LOC_Y, "Лок. Y (мм)"},
        {IDS_P_LOC_Z, "Лок. Z (мм)"},
    };
    // The literals are decoded as UTF-8, so the source has to be saved and compiled in that
    // encoding or the Cyrillic texts come out garbled.
    for (const auto& e : entries)
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace dwnd
