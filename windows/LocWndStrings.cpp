/*
 * Holds the texts of the location windows as pairs of number and UTF-8 literal, and copies them
 * into a string table on request. StringEntries builds the list once; AddLocWndStrings walks it
 * and converts each text to a QString, so a new text needs only its number in the header and an
 * entry in the list. The placeholders stay unfilled here and are replaced where a text is used.
 */
#include "WndStrings.h"

#include <QString>

namespace locwnd
{

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The pairs hold pointers to string literals, which nobody has to free.
const std::vector<StringEntry>& StringEntries()
{
    // Each number occurs once, though several share a text: seven accumulation titles are
    // identical, and the _CRLF and _LF pairs differ in their line end alone, so a change of
    // wording has to be made in every copy. The titles take the number before the name; a reworded
    // title must keep %d before %s. In the summary texts %s touches the next word, so any space or
    // line break between them has to come with the inserted string. IDS_EF_TO, IDS_EF_COLOR,
    // IDS_EF_SMOOTHING, IDS_OK, IDS_CANCEL and IDS_NO_MEMORY have no entry here and must reach the
    // table from elsewhere.
    static const std::vector<StringEntry> entries{
        {IDS_MAP_LINEAR, "%d. %s - Локация/Координата (мм) [Линейная]"},
        {IDS_ACCUM_LINEAR, "%d. %s - Накопление слоцированных импульсов / Время (с)"},
        {IDS_AMP_LINEAR, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Линейная]"},
        {IDS_MAP_PLANAR, "%d. %s - Локация/Координаты (мм) [Планарная]"},
        {IDS_ACCUM_PLANAR, "%d. %s - Накопление слоцированных импульсов / Время (с)"},
        {IDS_AMP_PLANAR, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Планарная]"},
        {IDS_MAP_VOLUME, "%d. %s - Локация/Координаты (мм) [Объемная]"},
        {IDS_ACCUM_VOLUME, "%d. %s - Накопление слоцированных импульсов / Время (с)"},
        {IDS_AMP_VOLUME, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Объемная]"},
        {IDS_MAP_HEAD, "%d. %s - Локация/Координаты (мм) [Днище]"},
        {IDS_ACCUM_HEAD, "%d. %s - Накопление слоцированных импульсов / Время (с)"},
        {IDS_AMP_HEAD, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Днище]"},
        {IDS_MODEL_HEAD, "%d. %s - Объемная модель локации [Днище]"},
        {IDS_MAP_CONE, "%d. %s - Локация/Координаты (мм) [Конус]"},
        {IDS_ACCUM_CONE, "%d. %s - Накопление слоцированных импульсов / Время (с)"},
        {IDS_AMP_CONE, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Конус]"},
        {IDS_MODEL_CONE, "%d. %s - Объемная модель локации [Конус]"},
        {IDS_MAP_SPHERE, "%d. %s - Локация/Координаты (мм) [Сферическая]"},
        {IDS_ACCUM_SPHERE, "%d. %s - Накопление слоцированных импульсов / Время (с)"},
        {IDS_AMP_SPHERE, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Сферическая]"},
        {IDS_MODEL_SPHERE, "%d. %s - Объемная модель локации [Сферическая]"},
        {IDS_MAP_CYLINDER, "%d. %s - Локация/Координаты (мм) [Цилиндр]"},
        {IDS_ACCUM_CYLINDER, "%d. %s - Накопление слоцированных импульсов / Время (с)"},
        {IDS_AMP_CYLINDER, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Цилиндр]"},
        {IDS_MODEL_CYLINDER, "%d. %s - Объемная модель локации [Цилиндр]"},
        {IDS_TABLE_ZONAL, "%d. %s - [Зонная]"},
        {IDS_ACCUM_ZONAL, "%d. %s - Накопление выделенных пачек / Время (с)"},
        {IDS_AMP_TANK, "%d. %s - Амплитуда лок.(дБ)/Координаты (мм) [Стенка РВС]"},
        {IDS_MAP_TANK, "%d. %s - Локация/Координаты (мм) [Стенка РВС]"},
        {IDS_EF_INDEX, "%d. %s - Показатель Ef-критерия / Время (с)"},
        {IDS_EF_RATE, "%d. %s - Частота регистрации по кластерам Ef-критерия / Время (с)"},
        {IDS_EF_BEARING, "%d. %s - Показатель несущей способности / Время (с)"},
        {IDS_EF_CAPTION, "Параметры Ef-кластеров"},
        {IDS_EF_LOWER, "Нижний энергетический кластер"},
        {IDS_EF_MIDDLE, "Средний энергетический кластер"},
        {IDS_EF_UPPER, "Верхний энергетический кластер"},
        {IDS_EF_ENERGY, "Энергия (дБ) от:"},
        {IDS_EF_FREQUENCY, "Частота средняя (кГц) от:"},
        {IDS_EF_BEARING_GROUP, "Настройки вычисления уровня несущей способности"},
        {IDS_TABLE_CHANNEL, "канал"},
        {IDS_TABLE_TOTAL, "итого"},
        {IDS_TABLE_SUM, "сумма"},
        {IDS_TABLE_PRINT, "%sкн"},
        {IDS_NO_LEAK_CRLF, "Течь не обнаружена.\r\n"},
        {IDS_SUMMARY_CRLF, "%sДефектных зон выявлено: %d\r\n"},
        {IDS_NO_LEAK_LF, "Течь не обнаружена.\n"},
        {IDS_SUMMARY_LF, "%sДефектных зон выявлено: %d\n"},
        {IDS_NO_DEFECTS, "Дефектов и течи не обнаружено."},
        {IDS_FILTER_FILES, "В результате фильтрации по локации созданы файлы:\n"},
        // The offer to open a file a filter made.
        {IDS_LOAD_RESULT, "Загрузить полученный файл?"},
    };
    return entries;
}

// Has to run before any of these numbers is looked up in the table.
void AddLocWndStrings(platform::StringTable& table)
{
    // fromUtf8 needs the literals as UTF-8 bytes; with another encoding of the source or of the
    // compiled strings the Cyrillic letters would come out wrong.
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace locwnd
