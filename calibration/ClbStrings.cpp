/*
 * Holds the Russian texts of the calibration dialogs, the calibration window and the .clb file
 * messages, and puts them into a string table. StringEntries owns the one list of ids and UTF-8
 * literals; AddCalibrationStrings walks it and turns each literal into a QString on the way into
 * the table. Building the list fills no table by itself: that takes a call of
 * AddCalibrationStrings or a caller's own walk over the entries. A new text needs a constant in
 * the header and an entry here. The OK and Cancel ids borrowed from the views and the ids of
 * clbrun have no entry in this list.
 */
#include "ClbStrings.h"

#include <QString>

namespace clb
{

// Callers share one constant list, and the reference stays good until the program ends. The
// entries are grouped by dialog, not sorted by number: 24052 is followed by 20105, for example, so
// a search by id has to scan and cannot bisect. No id occurs twice, but texts do: IDS_CD_CAPTION
// (24007) and IDS_CD_TITLE (20067) carry the same words in separate entries, and changing one
// leaves the other as it was.
const std::vector<StringEntry>& StringEntries()
{
    // Being a local static, the list is built at the first call, so it can be used even while
    // other source files' globals are still being initialised. The literals must be compiled as
    // UTF-8, because they are decoded as such later. Blanks at the ends of some texts are part of
    // them. The file filter alternates description and pattern between bars and closes with two
    // bars. The parameter names do not share one order: rise time precedes counts in the quality
    // settings (23998, 23999) but follows them in the window (20126, 20125), so one index cannot
    // serve both.
    static const std::vector<StringEntry> entries{
        // Calibration settings files.
        {IDS_BAD_CLB_FILE, "Неверный файл калибровки!"},
        {IDS_CLB_DEF_EXT, "clb"},
        {IDS_CLB_FILTER, "Настройки калибровки каналов (*.clb)|*.clb|Все файлы ( *.* )|*.*||"},

        // Quality-assessment settings.
        {IDS_QS_CAPTION, "Настройки калибровки"},
        {IDS_QS_LEVELS_GROUP, "Настроечные величины оценки качества"},
        {IDS_QS_LEVELS, "Min проходной уровень по АЭ параметрам"},
        {IDS_QS_WEIGHTS, "Значимость параметров калибровки в общей сумме"},
        {IDS_QS_MIN, "min"},
        {IDS_QS_MAX, "max"},
        {IDS_QS_PAR_DT, "РВП"},
        {IDS_QS_PAR_AMP, "Ампл."},
        {IDS_QS_PAR_ENERGY, "Энерг."},
        {IDS_QS_PAR_DURATION, "Длит."},
        {IDS_QS_PAR_RISE, "Вр.нар."},
        {IDS_QS_PAR_COUNTS, "Выбр."},
        {IDS_QS_TOTAL, "Min. проходной уровень по общей сум- марной нормированной оценке качества"},
        {IDS_QS_STATS_GROUP, "Сохраненная в файле стистика калибровки"},
        {IDS_QS_ASK_SAVE, "Запрос на сохранение при закрытии"},
        {IDS_QS_COMPARE, "Использовать для сравнения"},
        {IDS_QS_STATS_FILE, "Исходный файл данных статистики"},
        {IDS_QS_MARKER, "Ставить маркер о ходе калибровки во временных окнах"},
        {IDS_QS_RESTORE, "Восстановить значения усиления и порога после самой калибровки"},

        // Calibration settings.
        {IDS_CD_CAPTION, "Параметры калибровки"},
        {IDS_CD_LOAD, "Загрузить"},
        {IDS_CD_SAVE, "Сохранить"},
        {IDS_CD_CHANNELS, "Каналы"},
        {IDS_CD_ALL, "Все"},
        {IDS_CD_CHOOSE, "Выбрать"},
        {IDS_CD_EMISSION, "Параметры излучения"},
        {IDS_CD_MANUAL, "Ручное излучение"},
        {IDS_CD_MODULE, "Излучение модулем"},
        {IDS_CD_AMPLITUDE, "Амплитуда (В)"},
        {IDS_CD_INTERVAL, "Интервал (с)"},
        {IDS_CD_COUNT, "Число излучений"},
        {IDS_CD_MIN_VELOCITY, "Min скорость (м/с)"},
        {IDS_CD_TESTS_GROUP, "Настройки тестов и калибровки"},
        {IDS_CD_MULTIPLIER, "Множитель для выводимой величины оценки качества"},
        {IDS_CD_NOISE_TEST, "Тест шума"},
        {IDS_CD_CALIBR_TEST, "Тест калибровки"},
        {IDS_CD_QUALITY, "Калибровка"},
        {IDS_CD_ADDITIONAL, "Дополнит.-но"},
        {IDS_CD_FILTER, "Фильтр"},
        {IDS_CD_PROFILE_GROUP, "Профиль для тестов и калибровки"},
        {IDS_CD_AUTO_PROFILE, "При отсутствии создать автоматически"},
        {IDS_CD_TITLE, "Параметры калибровки"},
        {IDS_CD_EMITTING, "Излучают"},
        {IDS_CD_FIXED, "Фиксированы"},
        {IDS_CD_SAVED_TITLE, "Калибровка АЭ-каналов  - "},

        // Calibration-test settings.
        {IDS_CT_CAPTION, "Параметры теста калибровки"},
        {IDS_CT_ENABLE, "Включить"},
        {IDS_CT_TRIALS, "Число пробных излучений по каждому каналу"},
        {IDS_CT_GAIN_GROUP, "Усиление на время теста и самой калибровки"},
        {IDS_CT_GAIN_BEFORE, "Усиление, выставленное до тестов"},
        {IDS_CT_GAIN_CONST, "Постоянное усиление"},
        {IDS_CT_GAIN_AUTO, "Автоснижение при зашкале по амплитуде"},
        {IDS_CT_GAIN_START_OPEN, "Начальное усиление (дБ)"},
        {IDS_CT_GAIN_STEP, "Декремент усиления (дБ)"},
        {IDS_CT_GAIN_MIN, "Минимальное усиление (дБ)"},
        {IDS_CT_THRESH_GROUP, "Уровень порога на время теста и самой калибровки"},
        {IDS_CT_THRESH_BEFORE, "Порог, выставленный до теста калибровки"},
        {IDS_CT_THRESH_ABS, "Абсолютное значение"},
        {IDS_CT_DB, "(дБ)"},
        {IDS_CT_RESET_GROUP, "Обнулять флаги неудачной настройки каналов"},
        {IDS_CT_RESET_START, "при новом старте теста"},
        {IDS_CT_RESET_REPEAT, "при повторе теста"},
        {IDS_CT_MARKER, "Ставить маркер о ходе тестирования во временных окнах"},
        {IDS_CT_AUTOSTART, "Автозапуск основной калибровки после настроек"},
        {IDS_CT_NXM_ONLY, "(только для NXM)"},
        {IDS_CT_GAIN_VALUE, "Значение усиления (дБ)"},
        {IDS_CT_GAIN_START, "Начальное усиление (дБ)"},

        // Noise-test settings.
        {IDS_NT_CAPTION, "Параметры теста по уровню шума"},
        {IDS_NT_ENABLE, "Включить тест"},
        {IDS_NT_GAIN, "Усиление для теста (только для NXM) (дБ)"},
        {IDS_NT_ATH_EXCESS, "Превышение над средним уровнем для автопорога (дБ)"},
        {IDS_NT_DURATION, "Продолжительность теста (с)"},
        {IDS_NT_QUAL_GROUP, "  Зачетная продолжительность теста  "},
        {IDS_NT_QUAL_LOW, "1 сек"},
        {IDS_NT_QUAL_HIGH, "32 сек"},
        {IDS_NT_QUAL_UNIT, " (c)"},
        {IDS_NT_EVAL_GROUP, "Межканальные и поканальные оценки"},
        {IDS_NT_EVAL_LABEL, "Параметры оценки теста по уровню шума"},
        {IDS_NT_EVAL_BUTTON, "Настроить..."},
        {IDS_NT_RESET_GROUP, "Обнулять флаги неудачной настройки каналов"},
        {IDS_NT_RESET_START, "при новом старте теста"},
        {IDS_NT_RESET_REPEAT, "при повторе теста"},
        {IDS_NT_MARKER, "Ставить маркер о ходе тестирования во временных окнах"},
        {IDS_NT_AUTOSTART, "Автозапуск теста калибровки при успешной настройке"},
        {IDS_NT_THRESH_GROUP, "Уровень порога, выставляемый после теста по уровню шума"},
        {IDS_NT_THRESH_BEFORE, "Порог, выставленный до теста по уровню шума"},
        {IDS_NT_THRESH_EXCESS, "Превышение над вычисленным средним"},
        {IDS_NT_THRESH_ABS, "Абсолютное значение"},
        {IDS_NT_DB, "(дБ)"},

        // Noise-test evaluation.
        {IDS_NQ_CAPTION, "Параметры оценки теста по уровню шума"},
        {IDS_NQ_ASL_GROUP, "Контроль ASL (дБ)"},
        {IDS_NQ_ASL_ENABLE, "Включить"},
        {IDS_NQ_STD_GROUP, "Контроль STD (дБ)"},
        {IDS_NQ_STD_ENABLE, "Включить"},
        {IDS_NQ_CRIT_GROUP, "Критерии контроля уровней ASL и STD"},
        {IDS_NQ_THREE_SIGMA, "3-Сигма"},
        {IDS_NQ_CHAUVENET, "Шовене"},
        {IDS_NQ_POINTS, "Опорные точки для вычисления величины качества"},
        {IDS_NQ_ASL_THRESHOLD, "Порог"},
        {IDS_NQ_ASL_SECOND, "Вторая точка"},
        {IDS_NQ_ASL_DENOMINATOR, "Знаменатель"},
        {IDS_NQ_STD_THRESHOLD, "Порог"},
        {IDS_NQ_STD_SECOND, "Вторая точка"},
        {IDS_NQ_STD_DENOMINATOR, "Знаменатель"},
        {IDS_NQ_QUALMIN_GROUP, " Min зачетные величины "},
        {IDS_NQ_QUALMIN_LINE, "полученной нормированной оценки качества"},

        // Calibration window.
        {IDS_CW_CHANNEL, "канал"},
        {IDS_CW_QUALITY, "кач-во"},
        {IDS_CW_TOTAL, "Общ."},
        {IDS_CW_MEAN, "Средн."},
        {IDS_CW_NSIGMA, "Nsigma"},
        {IDS_CW_STAT_GROUP, "Стат. хар.-ки"},
        {IDS_CW_DELETE, "Удалить"},
        {IDS_CW_RECOMPUTE, "Очистка"},
        {IDS_CW_SHOW, "Показать"},
        {IDS_CW_STAT_MEAN, "Средн."},
        {IDS_CW_STAT_MEDIAN, "Медиан."},
        {IDS_CW_STAT_VARIATION, "Вар. %"},
        {IDS_CW_PAR_FIRST, "N"},
        {IDS_CW_PAR_DT, "РВП (мс)"},
        {IDS_CW_PAR_AMP, "Ампл. (дБ)"},
        {IDS_CW_PAR_ENERGY, "Энер. (дБ)"},
        {IDS_CW_PAR_DURATION, "Длит. (мкс)"},
        {IDS_CW_PAR_COUNTS, "Выбросы"},
        {IDS_CW_PAR_RISE, "Врнар. (мкс)"},
        {IDS_CW_SUMMARY, "Общ. сводка"},
        {IDS_CW_STATISTICS, "Статистика"},
        {IDS_CW_NOISE_TEST, "Тест шума"},
        {IDS_CW_CALIBR_TEST, "Тест калибровки"},
    };
    // Nothing is copied here; the pairs point at string literals, which live as long as the
    // program and must not be freed.
    return entries;
}

// Uses the same list that StringEntries gives out, so a table filled here and one built by hand
// from the entries get the same texts. The table is not remembered, so several tables can be
// filled in turn. A second call on the same table passes every id to it again.
void AddCalibrationStrings(platform::StringTable& table)
{
    // Each literal is decoded up to its closing zero into a QString of its own, so the entry 10624
    // with "clb" arrives as Add(10624, "clb"). Decoding with a local 8-bit code page instead would
    // garble the Cyrillic texts wherever that page is not UTF-8.
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace clb
