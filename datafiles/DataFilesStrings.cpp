/*
 * Supplies the Russian texts of the filtering results dialog, the file-merging dialog and the
 * messages of both passes. One constant array pairs each string number with its UTF-8 literal, and
 * a single function walks it and hands every pair to the table it is given. Nothing is kept
 * between calls, and the array is not changed. Code elsewhere asks for a text by its number, or
 * fills a text that has placeholders, so this is the place to change wording but not the
 * arguments.
 */
#include "DataFilesStrings.h"

#include "FilterStrings.h"

#include <utility>

namespace zk::ids
{

namespace
{

// Texts with %s or %lu are patterns filled by position, so an edited text must keep the number,
// kind and order of its placeholders. IDS_MRG_TOO_LARGE, for instance, gets the result's path,
// then the expected size, then the limit, and IDS_SOURCE_CUT gets the file name, then the offset
// already turned into text. Spaces at the edges count too: IDS_MRG_FILE ends with one and
// IDS_MRG_LISTED begins with one, and the last %s of IDS_MRG_UNFIT follows the exclamation mark
// directly, so whatever is put there must bring its own space, as IDS_MRG_CHANNELS does.
const std::pair<UINT, const char*> kEntries[] = {
    // Filtering results dialog.
    {IDS_FST_CAPTION, "Результаты фильтрации"},
    {IDS_FST_OK, "OK"},
    {IDS_FST_SOURCE, "Исходный файл:"},
    {IDS_FST_RESULT, "Результирующий файл:"},
    {IDS_FST_CRITERIA, "Критерии"},
    {IDS_FST_STATE, "Состояние"},
    {IDS_FST_READ, "Прочитано записей"},
    {IDS_FST_SAVED, "Сохранено записей"},
    {IDS_FST_GE1, "Больше или равно"},
    {IDS_FST_LE1, "Меньше или равно"},
    {IDS_FST_PARAM, "Параметр"},
    {IDS_FST_OPERATION, "Операция"},
    {IDS_FST_AND_OR, "И   ИЛИ"},
    {IDS_FST_ACTION, "Действие"},
    {IDS_FST_DELETE, "Удаление записей, удовлетворяющих критериям"},
    {IDS_FST_KEEP, "Сохранение записей, удовлетворяющих критериям"},
    {IDS_FST_MORE, "Дополнительные действия"},
    {IDS_FST_DEL_PARAM, "Удаление данных с параметрических входов"},
    {IDS_FST_DEL_NOISE, "Удаление информации о шумах и командах"},
    {IDS_FST_GE2, "Больше или равно"},
    {IDS_FST_LE2, "Меньше или равно"},
    {IDS_FST_GE3, "Больше или равно"},
    {IDS_FST_LE3, "Меньше или равно"},
    {IDS_FST_FORMULA_LINK, "И  ИЛИ"},
    {IDS_FST_P1, "Параметр"},
    {IDS_FST_P2, "Параметр"},
    {IDS_FST_FORMULA, "Фильтрация по формуле"},
    {IDS_FST_REGION_LINK, "И  ИЛИ"},
    {IDS_FST_REGION, "Фильтрация по региону"},
    {IDS_FST_COMMON_LINK, "И  ИЛИ"},
    {IDS_FST_MAX_DT, "Макс. различие во временах прихода (мкс)"},
    {IDS_FST_COMMON, "Фильтрация синфазной помехи"},
    {IDS_FST_PACK_PARAMS, "Параметры пачки"},
    {IDS_FST_PACK_LINK, "И  ИЛИ"},
    {IDS_FST_PACK, "Фильтрация пачек импульсов АЭ"},
    {IDS_FST_TO_GO, "Еще записей:"},
    {IDS_FST_LONG_LINK, "И  ИЛИ"},
    {IDS_FST_LONG, "Фильтрация импульсов АЭ следующих за превышением максимальной длительности"},
    // File-merging dialog and the merge.
    {IDS_MRG_CAPTION, "Объединение файлов"},
    {IDS_MRG_SOURCES, "Объединяемые файлы"},
    {IDS_MRG_ADD, "Добавить"},
    {IDS_MRG_REPLACE, "Заменить"},
    {IDS_MRG_DELETE, "Удалить"},
    {IDS_MRG_KIND, "Тип"},
    {IDS_MRG_TEMPLATE, "Шаблон"},
    {IDS_MRG_SET, "Задать"},
    {IDS_MRG_TO_LIST, "В список"},
    {IDS_MRG_CONFIRM, "Подтвердить"},
    {IDS_MRG_TO_RESULT, "В результат"},
    {IDS_MRG_DATA_RESULT, "Результирующий zkd-файл:"},
    {IDS_MRG_BROWSE_DATA, "Обзор"},
    {IDS_MRG_SDO_RESULT, "Результирующий osc-файл:"},
    {IDS_MRG_BROWSE_SDO, "Обзор"},
    {IDS_MRG_COL_DATA, "Имя файла Zkd"},
    {IDS_MRG_COL_START, "Начальное время"},
    {IDS_MRG_COL_STOP, "Конечное время"},
    {IDS_MRG_COL_LENGTH, "Размер файла (байт)"},
    {IDS_MRG_COL_DATA_LEN, "Размер данных (байт)"},
    {IDS_MRG_COL_SDO, "Имя файла OSC"},
    {IDS_MRG_COL_SDO_LEN, "Размер OSC-данных (байт)"},
    {IDS_MRG_COL_FRAMES, "Число кадров"},
    {IDS_MRG_CHANNELS, " Различное число каналов"},
    {IDS_MRG_FILE, "Файл "},
    {IDS_MRG_LISTED, " уже есть в списке"},
    {IDS_MRG_OTHER_TIME, "Файлы %s и %s\nполучены в разное время!"},
    {IDS_MRG_ADD_CAPTION, "Подтверждение добавления файла"},
    {IDS_MRG_DONE, "Объединение файлов успешно завершено"},
    {IDS_MRG_TOO_LARGE, "Размер результирующего файла\n%s\nбудет %lu > %lu байт"},
    {IDS_MRG_DATA_STAGE, "Объединение файлов данных..."},
    {IDS_MRG_SDO_STAGE, "Объединение файлов осциллограмм..."},
    {IDS_MRG_DEL_CAPTION, "Подтверждение удаления из списка"},
    {IDS_MRG_DEL_QUESTION, "Удалить выделенные файлы?"},
    {IDS_MRG_VERSIONS, "Файлы разных версий не пригодны для объединения!"},
    {IDS_MRG_UNFIT, "Файлы:\n%s\nи\n%s\nне пригодны для объединения!%s"},
    // This program's own messages.
    {IDS_MRG_RESULT_LISTED, "Результирующий файл %s не должен находиться в списке исходных"},
    {IDS_RESULT_IS_SOURCE, "Результирующий файл\n%s\nсовпадает с исходным файлом.\nВыберите другое имя."},
    {IDS_RESULTS_EQUAL, "Результирующие файлы данных и осциллограмм совпадают:\n%s"},
    {IDS_MRG_PARTIAL, "Объединение файлов прервано. Результат неполный:"},
    {IDS_MRG_PARTIAL_END, "%s: данные до %s (файл %s)"},
    {IDS_MRG_PARTIAL_EMPTY, "%s: только заголовок, данных нет"},
    {IDS_FLT_CANCELLED, "Фильтрация прервана.\nРезультирующие файлы не созданы."},
    {IDS_FLT_PROGRESS, "Фильтрация файла данных..."},
    {IDS_FLT_COUNTING, "Подсчет импульсов..."},
    {IDS_FLT_WRITING_SDO, "Записываю осциллограммы..."},
    {IDS_SOURCE_CUT, "Файл\n%s\nповрежден: записи после смещения %s не прочитаны."},
    // Shared input messages.
    {IDS_INPUT_ERROR, "Ошибка ввода"},
    {IDS_BAD_RANGE, "Указан неверный диапазон.\nИсправьте, пожалуйста."},
};

} // namespace

// Must run on a table before the dialogs or the merge load their texts from it.
void AddDataFilesStrings(platform::StringTable& table)
{
    // The literals are decoded as UTF-8, so this source must stay in that encoding, or the
    // Cyrillic texts come out garbled.
    for (const auto& e : kEntries)
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace zk::ids
