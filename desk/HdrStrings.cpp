/*
 * Holds the Russian texts of the data-file header dialog as one list of id and UTF-8 text, and
 * copies that list into a string table. AddHeaderStrings is the step that makes the texts
 * available by id, so it has to run on a table before the dialog's ids are looked up there.
 */
#include "DeskStrings.h"

#include <QString>

namespace hdrs
{

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Each id occurs once, so the order of the entries carries no meaning. A new id of the
// dialog needs an entry here unless another table supplies its text, as with IDS_SCROLLING.
const std::vector<StringEntry>& StringEntries()
{
    // Some texts are pieces: IDS_CAPTION_PATH ends and IDS_KIND_CHANGED begins with a space that
    // must stay, and the %d of IDS_KIND_UNKNOWN takes one int. The stop texts have consecutive
    // ids, reason 1 at 20356, so reason 3 is 20358, the file size text.
    static const std::vector<StringEntry> entries{
        {IDS_CAPTION, "Заголовок файла"},
        {IDS_CAPTION_PATH, "Заголовок файла - "},
        {IDS_SAVE, "Сохранить"},
        {IDS_STOP_REASON_LABEL, "Причина остановки комплекса:"},
        {IDS_SCALE_LABEL, "Начальный размер шкалы времени:"},
        {IDS_HOURS, "часов"},
        {IDS_MINUTES, "минут(ы)"},
        {IDS_INTERVAL_LABEL, "Время усреднения:"},
        {IDS_SECONDS, "секунд"},
        {IDS_START_LABEL, "Начальное время:"},
        {IDS_END_LABEL, "Конечное время:"},
        {IDS_GROUP_MEAS, "Параметры измерения"},
        {IDS_GROUP_FILE, "Параметры файла данных"},
        {IDS_FILE_SIZE, "Размер файла:"},
        {IDS_HIT_COUNT, "Количество импульсов АЭ:"},
        {IDS_SOURCE_FILE, "Имя исходного файла:"},
        {IDS_DATA_SOURCE, "Источник данных:"},
        {IDS_LOCATION_INFO, "Локационная информация:"},
        {IDS_NOISE, "Присутствует информация о шумах"},
        {IDS_PARAM_INPUTS, "Присутствуют данные с параметрических входов"},
        {IDS_PREFILTER_USED, "Использовался пре-фильтр"},
        {IDS_SHOW_PREFILTER, "Показать пре-фильтр"},
        {IDS_GROUP_MORE, "Дополнительные сведения"},
        {IDS_SDO_SAVED, "Данные OSC были сохранены"},
        {IDS_SDO_FRAMES, "Кол-во заказанных кадров OSC:"},
        {IDS_SDO_FILE, "Имя файла данных OSC"},
        {IDS_CONFIG_FILE, "Имя файла настроек"},
        {IDS_GROUP_COMMON, "Общие сведения"},
        {IDS_OBJECT, "Название объекта:"},
        {IDS_OPERATOR, "Оператор:"},
        {IDS_REFERENCE, "Ссылка:"},
        {IDS_COMMENT, "Комментарий:"},
        {IDS_HARD_INFO, "Сведения об аппаратной части"},
        {IDS_CHOICE_FIRST, "Показать графики первичных данных"},
        {IDS_CHOICE_REPLAY, "Воспроизвести динамику сбора данных"},
        {IDS_CHOICE_THRESHOLD, "Показать график \"Порог (дБ) /время (c)\""},
        {IDS_CHOICE_GAIN, "Показать график \"Усиление (дБ) /время (с)\""},
        {IDS_CHOICE_COLORS, "Цвета каналов считывать из файла"},
        {IDS_CHOICE_COMMON, "Общие параметры считывать из файла"},
        {IDS_CHOICE_SDO, "Открыть соответствующий файл OSC"},
        {IDS_KIND_RECORDED, "Исходный файл данных"},
        {IDS_KIND_FILTERED, "Отфильтрованный файл данных"},
        {IDS_KIND_BY_LOCATION, "Файл данных, отфильтрованый по локации"},
        {IDS_KIND_MERGED, "Объединенный файл данных"},
        {IDS_KIND_UNKNOWN, "Неизвестный тип файла данных - [%d]"},
        {IDS_KIND_BY_CALIBRATION, "Файл данных, отфильтрованый по калибровке"},
        {IDS_KIND_CHANGED, " (Изменен заголовок/настройки)"},
        {IDS_KIND_SORTED, "Отсортированный файл данных"},
        {IDS_KIND_RESTORED, "Восстановленный файл данных"},
        {IDS_STOP_FIRST, "Получены импульсы"},
        {IDS_STOP_COUNTS, "Получены выбросы"},
        {IDS_STOP_FILE_SIZE, "Достигнут размер файла"},
        {IDS_STOP_SDO, "Получены осциллограммы"},
        {IDS_STOP_TIME, "Истекло время измерения"},
        {IDS_STOP_LINK_LOST, "Потеря связи с аппаратной частью"},
        {IDS_STOP_OPERATOR, "Остановлено оператором"},
        {IDS_SCHEME_CALIBR, "Калибр."},
    };
    return entries;
}

void AddHeaderStrings(platform::StringTable& table)
{
    // The literals are plain bytes, so fromUtf8 has to decode them; a Latin-1 conversion would
    // garble the Cyrillic.
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace hdrs
