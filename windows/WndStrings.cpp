/*
 * Holds the Russian texts of the classification criteria, loading-line, local-dynamic, S-H and
 * cluster windows and hands them to a string table. StringEntries keeps them as pairs of id and
 * UTF-8 literal, and AddWindowsStrings decodes each one and adds it under its id. The list itself
 * offers no lookup by id. A new text needs both a constant in WndStrings.h and an entry here; the
 * compiler does not notice when the entry is left out.
 */
#include "WndStrings.h"

#include <QString>

namespace wnds
{

// The list is a function-local static, built on the first call and kept until the program ends, so
// the returned reference stays valid between calls. C++ guarantees that simultaneous first calls
// build it once. The pointers refer to string literals, which nobody has to free.
const std::vector<StringEntry>& StringEntries()
{
    // Each id occurs once, so the order does not affect what AddWindowsStrings adds. Keep it so: a
    // vector takes a second entry with the same id without complaint. Ids that WndStrings.h
    // borrows from viewstr, such as IDS_OK, IDS_TIME_AXIS and IDS_LINES_FILTER, have no entry
    // here, so a table filled from this list alone lacks them.
    static const std::vector<StringEntry> entries{
        // Shared.
        {IDS_SHOW_CLASSES, "Показывать результаты классификации"},

        // Amplitude criterion.
        {IDS_AMP_CAPTION, "Настройка амплитудного критерия"},
        {IDS_AMP_SHOW, "Показывать результаты классификации"},
        {IDS_AMP_CHOICE_GROUP, "Выбор параметров"},
        {IDS_AMP_AUTOMATIC, "Автоматический"},
        {IDS_AMP_MANUAL, "Ручной"},
        {IDS_AMP_OBJECT_GROUP, "Параметры объекта"},
        {IDS_AMP_MATERIAL, "Марка материала:"},
        {IDS_AMP_OBJECT_TYPE, "Тип объекта:"},
        {IDS_AMP_VARIANT_GROUP, "Вариант критерия..."},
        {IDS_AMP_VARIANT_LOC, "локационно-амплитудный"},
        {IDS_AMP_VARIANT_EN, "согласно EN 14584:2005"},
        {IDS_AMP_A1, "А1 (дБ):"},
        {IDS_AMP_BOUNDARY, "А граничное (дБ):"},
        {IDS_AMP_A2, "А2 (дБ):"},
        {IDS_AMP_N1, "N1:"},
        {IDS_AMP_N2, "N2:"},

        // GB/T 18182-2012.
        {IDS_GBT_CAPTION, "Настройка критерия GB/T 18182-2012"},
        {IDS_GBT_Q_GROUP, "Определение уровня интенсивности (Q)"},
        {IDS_GBT_ENERGY, "Энергия"},
        {IDS_GBT_LOC_AMP, "Локационная амплитуда"},
        {IDS_GBT_N_GROUP, "Определение уровня активности (N)"},
        {IDS_GBT_N_LOWER, "N нижнее"},
        {IDS_GBT_N_UPPER, "N верхнее"},
        {IDS_GBT_CYCLES, "Циклы нагружения"},
        {IDS_GBT_LOADING, "Нагружение (интервал, с)"},
        {IDS_GBT_HOLD, "Выдержка (интервал, с)"},
        {IDS_GBT_CYCLE1, "Первый цикл"},
        {IDS_GBT_CYCLE2, "Второй цикл"},

        // JB/T 10764-2023.
        {IDS_JBT_CAPTION, "Настройка критерия JB/T 10764-2023"},
        {IDS_JBT_MODE_GROUP, "Классификация по"},
        {IDS_JBT_MODE_E, "E параметр (локация)"},
        {IDS_JBT_MODE_H, "H параметр (зонная локация)"},

        // Hit parameters of the statistical criterion.
        {IDS_PAR_AMP_DB, "Амплитуда (дБ)"},
        {IDS_PAR_AMP_MKV, "Амплитуда (мкВ)"},
        {IDS_PAR_COUNTS, "Выбросы"},
        {IDS_PAR_DURATION, "Длительность (мкс)"},
        {IDS_PAR_ENERGY, "Энергия (мкВ^2*мкс)"},
        {IDS_PAR_ENERGY_DB, "Энергия (дБ)"},
        {IDS_PAR_RISE, "Время нарастания (мкс)"},
        {IDS_PAR_DUR_RISE, "Длительность/Время нараст."},
        {IDS_PAR_COUNTS_DUR, "Выбросы/Длит. (кГц)"},
        {IDS_PAR_FREQUENCY, "Частота (кГц)"},
        {IDS_PAR_INTERVAL, "Интервал выборки (мс)"},
        {IDS_PAR_AMP_RMS, "Амплитуда ср.кв. (мкВ)"},
        {IDS_PAR_AMAX_ARMS, "Amax/Arms"},

        // Statistical criterion settings.
        {IDS_ENT_CAPTION, "Настройка статистического критерия"},
        {IDS_ENT_SHOW, "Показывать результаты классификации"},
        {IDS_ENT_SAMPLE_GROUP, "Формирование выборки для анализа"},
        {IDS_ENT_BY_PULSES, "По числу импульсов"},
        {IDS_ENT_BY_TIME, "По времени"},
        {IDS_ENT_PULSES, "Число импульсов в выборке"},
        {IDS_ENT_DURATION, "Длительность выборки (с)"},
        {IDS_ENT_OVERLAP, "Перекрытие"},
        {IDS_ENT_CHANNELS, "Каналы"},
        {IDS_ENT_ALL, "Все   "},
        {IDS_ENT_SPLIT, "Разде-\nлить "},
        {IDS_ENT_AXES, "Параметры для осей"},
        {IDS_ENT_AXIS_Y, "Ось Y:"},
        {IDS_ENT_AXIS_X, "Ось X:    Х-крит."},
        {IDS_ENT_AUTO, "Авто"},
        {IDS_ENT_MIN, "Min :"},
        {IDS_ENT_MAX, "Max :"},
        {IDS_ENT_RESULTS, "Результаты расчета"},
        {IDS_ENT_SAVE, "Сохранить в файле"},
        {IDS_ENT_SAME_NAME, "Имя то же"},
        {IDS_ENT_BROWSE, "Обзор"},
        {IDS_ENT_FILE_NAME, "Имя файла-результата:"},
        {IDS_ENT_TIME_WINDOW, "Показывать временное окно критерия"},
        {IDS_ENT_INTERVALS, "Число гистограммных интервалов:"},

        // Statistical criterion window.
        {IDS_ENT_WND_CAPTION, "X критерий"},
        {IDS_ENT_FEW_HITS, "Сигналов слишком мало для проведения расчета"},
        {IDS_ENT_FEW_CAPTION, "X критерий"},
        {IDS_ENT_NO_MEMORY, "Не удалось выделить память. Критерий энтропии не доступен."},
        {IDS_ENT_EXPORT_TAIL,
         " | EpyТИ  \t CntТИ  \t MaxТИ(кГц)    \t  RangeТИ(мс)  \t  MeanТИ(мс)   \t  momentТИ(мс^2) \t "
         " momentТИ(мс^3) \t  momentТИ(мс^4) \n"},

        // Loading lines.
        {IDS_LINES_CAPTION, "Линии нагружения"},
        {IDS_LINES_OPEN, "Открыть .csv"},
        {IDS_LINES_SAVE, "Сохранить .csv"},
        {IDS_LINES_INSERT, "Вставить"},
        {IDS_LINES_DELETE, "Удалить"},
        {IDS_LINES_ADD, "Добавить"},
        {IDS_LINES_CLEAR, "Очистить "},
        {IDS_LINES_CLEAR_ALL, "Очистить все"},
        {IDS_LINES_APPLY, "Применить"},
        {IDS_LINES_CLOSE, "Закрыть"},
        {IDS_LINES_COLOR, "Цвет "},
        {IDS_LINES_SORT, "Сортировать   по  оси  Х"},
        {IDS_LINES_THICKNESS, "Толщина "},
        {IDS_LINES_ROWS, "Количество   записей"},
        {IDS_LINES_CELL_TEXT, "Текст для выделенной ячейки"},
        {IDS_LINES_NAME, "Наименование параметра"},
        {IDS_LINES_GROUP, "Параметры линии"},
        {IDS_LINES_COL_X, "Ось х"},
        {IDS_LINES_COL_Y, "Ось y"},
        {IDS_LINES_COL_COMMENT, "Комментарии"},
        {IDS_LINES_CANNOT_DO, "Невозможно выполнить операцию"},
        {IDS_LINES_ASK_CLEAR_CELLS, "Вы уверены, что хотите очистить выделенные ячейки?"},
        {IDS_LINES_ASK_CLEAR_ALL, "Вы уверены, что хотите очистить все \n             ячейки и графики?"},
        {IDS_LINES_ASK_DELETE_ROWS, "Вы уверены, что хотите удалить выделенные строки?\n     \tОбщее число - %d"},
        {IDS_LINES_ASK_DELETE_ROW, "Вы уверены, что хотите удалить выделенную строку?"},
        {IDS_LINES_LAST_ROW, "Невозможно удалить последнюю строку"},
        {IDS_LINES_SELECT_ROW, "Выделите необходимую строку!"},
        {IDS_LINES_UNTITLED, "Линия нагружения"},
        {IDS_LINES_ASK_DELETE_LAST, "Вы уверены, что хотите удалить последнюю строку?"},
        {IDS_LINES_CANNOT_READ, "Невозможно прочитать файл."},
        {IDS_LINES_NO_MEMORY, "Невозможно выделить память."},
        {IDS_LINES_CANNOT_WRITE, "Невозможно записать файл.\n%s"},
        {IDS_LINES_TOO_MANY, "Файл %s содержит больше строк, чем вмещает таблица.\nПрочитаны первые %d строк, не прочитано строк: %llu."},

        // Local-dynamic criterion and S-H diagram.
        {IDS_LOCDYN_TITLE, "Степень локально-динамического критерия n"},
        {IDS_SH_TITLE, "S-H Диаграмма"},

        // Cluster parameters.
        {IDS_CLU_CAPTION, "Параметры кластеризации"},
        {IDS_CLU_MODE_GROUP, "Цвет кластера определяется"},
        {IDS_CLU_MODE_ABS, "...по абсолютному количеству событий в кластере"},
        {IDS_CLU_MODE_TOTAL, "...по % количества событий в кластере от общего числа слоцированных событий"},
        {IDS_CLU_MODE_MAX, "...по % количества событий в кластере от накопленного максимума"},
        {IDS_CLU_COUNT_GROUP, "Интервалы по количеству событий"},
        {IDS_CLU_AMP_GROUP, "Интервалы по локационной амплитуде"},
        {IDS_CLU_FROM, "от:"},
        {IDS_CLU_TO, "до:"},
        {IDS_CLU_ABOVE, "более чем:"},
        {IDS_CLU_CHOOSE, "Выбор"},
        {IDS_CLU_SIZE_GROUP, "Размер кластера (мм)"},
        {IDS_CLU_SIZE_X, "X:"},
        {IDS_CLU_SIZE_Y, "Y:"},
        {IDS_CLU_SIZE_Z, "Z:"},
        {IDS_CLU_AMP_UNIT, "дБ"},
        {IDS_CLU_COUNT_ABS, "Количество событий"},
        {IDS_CLU_COUNT_TOTAL, "% от общего числа"},
        {IDS_CLU_COUNT_MAX, "% от максимума"},
    };
    // In the loading-line texts above, %d, %s and %llu are printf-style placeholders whose number,
    // order and types must match the arguments of the code that formats them: IDS_LINES_TOO_MANY
    // takes a string, an int and an unsigned long long. The bare % in the cluster texts is an
    // ordinary character, so those must not serve as formats. Tabs, line breaks and padding spaces
    // belong to the texts; IDS_ENT_EXPORT_TAIL is two adjacent literals joined into one.
    return entries;
}

// Some ids serve other windows too: 21087 is IDS_PAR_FREQUENCY, dwnd::IDS_P_FREQUENCY and
// oscs::IDS_FREQUENCY at once, so rewording that entry changes all three. Equal texts under
// different ids stay independent: IDS_SHOW_CLASSES, IDS_AMP_SHOW and IDS_ENT_SHOW have to be
// edited one by one.
void AddWindowsStrings(platform::StringTable& table)
{
    // The literals hold Cyrillic as multi-byte UTF-8, so they need fromUtf8; read as Latin-1, each
    // letter would become two wrong characters. This also requires the compiler to encode narrow
    // literals as UTF-8.
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace wnds
