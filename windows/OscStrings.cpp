/*
 * Holds the Russian texts of the oscillogram windows and file header dialog as pairs of string
 * number and UTF-8 text, and copies them into a string table. AddOscStrings walks the list that
 * StringEntries returns, so a new text needs only a new pair there.
 */
#include "WndStrings.h"

#include <QString>

namespace oscs
{

// IDS_OSC_TITLE, IDS_FREQUENCY, IDS_OK, IDS_CANCEL and IDS_SYNC_FIRST have no entry here, so a
// table filled from this list alone lacks them. In a changed text, keep the %s and %d marks in
// number, type and order, because the values are put in by position. The & in a button text marks
// the letter of its keyboard shortcut.
const std::vector<StringEntry>& StringEntries()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid for callers.
    static const std::vector<StringEntry> entries{
        {IDS_SPECTRUM_TITLE, "Спектральная плотность (мкВ/МГц)"},
        {IDS_LOC_XY, "X=%s (мм), Y=%s (мм)"},
        {IDS_LOC_X, "X=%s (мм)"},
        {IDS_VELOCITY, "V=%d (м/с)"},
        {IDS_HDR_CAPTION, "Заголовок файла OSC"},
        {IDS_HDR_SAVE, "Сохранить"},
        {IDS_HDR_MEAS_GROUP, "Параметры измерения"},
        {IDS_HDR_MAX_TIME, "Максимальное время измерения:"},
        {IDS_HDR_HOURS, "часов"},
        {IDS_HDR_MINUTES, "минут"},
        {IDS_HDR_START_TIME, "Начальное время:"},
        {IDS_HDR_END_TIME, "Конечное время:"},
        {IDS_HDR_FRAME_COUNT, "Количество кадров OSC:"},
        {IDS_HDR_DATA_FILE, "Имя файла данных:"},
        {IDS_HDR_CURRENT_FRAME, "Текущий кадр:"},
        {IDS_HDR_FRAMES_GROUP, "Кадры OSC"},
        {IDS_HDR_OPEN_DATA, "Открыть соответствующий файл данных"},
        {IDS_HDR_PARAMS_FROM_FILE, "Общие параметры считывать из файла"},
        {IDS_HDR_COMMON_GROUP, "Общие сведения"},
        {IDS_HDR_OBJECT, "Название объекта:"},
        {IDS_HDR_OPERATOR, "Оператор:"},
        {IDS_HDR_REFERENCE, "Ссылка:"},
        {IDS_HDR_COMMENT, "Комментарий:"},
        {IDS_HDR_HARD_INFO, "Сведения об аппаратной части"},
        {IDS_HDR_PREV, "&Пред."},
        {IDS_HDR_PAGE, "Страница:"},
        {IDS_HDR_NEXT, "С&лед."},
        {IDS_NOT_WRITTEN, "Данные не сохранялись."},
        {IDS_COLUMN_NUMBER, "№"},
        {IDS_COLUMN_TIME, "Время"},
        {IDS_COLUMN_CHANNEL, "Канал"},
        {IDS_COLUMN_WINDOW, "Окно"},
        {IDS_COLUMN_RATE, "Частота дискретизации (кГц)"},
        {IDS_COLUMN_POINTS, "Количество точек"},
        {IDS_COLUMN_DURATION, "Длительность (мкс)"},
        {IDS_COLUMN_PRETRIGGER, "Претриггеринг"},
        {IDS_COLUMN_SYNC, "Синхронизация"},
        {IDS_COLUMN_THRESHOLD_DB, "Порог (дБ)"},
        {IDS_COLUMN_THRESHOLD_ADC, "Порог (ед.АЦП)"},
        {IDS_FILLING, "Заполнение списка OSC кадров ..."},
        {IDS_EMPTYING, "Подготовка к дальнейшей работе ..."},
        {IDS_HDR_CAPTION_PATH, "Заголовок файла OSC - "},
        {IDS_BAD_CHANNEL,
         "Файл содержит кадры OSC с недопустимым номером канала.\nБудут показаны только кадры до "
         "первого некорректного."},
        // Shared with the data-file header dialog and the stored-data rows.
        {IDS_BAD_TIME, "Неверное время"},
        {IDS_ASK_SAVE, "Заголовок файла изменен.\nСохранить?"},
    };
    return entries;
}

void AddOscStrings(platform::StringTable& table)
{
    // The literals hold Cyrillic letters as UTF-8 bytes and are decoded explicitly; the source
    // must stay in that encoding or the texts come out garbled.
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace oscs
