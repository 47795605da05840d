/*
 * Holds the Russian texts of exports, protocols, alarms and printing as UTF-8 literals, in two
 * groups that are reached differently. Numbered texts sit in one list, built on first use, which
 * AddExportStrings copies into a string table, so it must run before the table is asked for them.
 * Texts without a number are constant arrays and pointers that need no set-up; the column titles
 * of the five sections share their first five entries through a macro.
 */
#include "ExportStrings.h"

#include "calibration/ClbStrings.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"
#include "windows/WndStrings.h"
#include "calibration/ClbStrings.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"
#include "windows/WndStrings.h"

namespace xids
{

const std::vector<StringEntry>& StringEntries()
{
    // A local static is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid. Entries keep plain pointers, so each text must last as long,
    // as literals do. Texts with % marks are formats: the test date takes six integers, date
    // before time, and an edited text must keep their number, order and types.
    static const std::vector<StringEntry> entries{
        // File dialogs.
        {viewstr::IDS_EXPORT_FILTER,
         "Табличные файлы (*.csv)|*.csv|Текстовые файлы (*.txt)|*.txt|Все файлы ( *.* )|*.*||"},

        // Oscillogram and data export.
        {IDS_OSC_FORM_CAPTION, "Задание типа итогового(-ых) файлов"},
        {IDS_OSC_FORM_QUESTION,
         "Обычный формат - все кадры в одном файле (Да)\nили каждый кадр в своем файле и все в одной "
         "директории (Нет) ?"},
        {IDS_NAMING_CAPTION, "Задание итогового имени файла для экспорта"},
        {IDS_NAMING_HEAD, "Задать имена индивидуально (Да)\nили по шаблону *.osc -> *_"},
        {IDS_NAMING_TAIL, ".txt (Нет) ?"},
        {IDS_OSC_PROGRESS, "Преобразование данных OSC..."},
        {IDS_OSC_FRAME_STATUS, "SDO № "},
        {IDS_OSC_OBJECT, "Название объекта: "},
        {IDS_OSC_OPERATOR, "Имя оператора:    "},
        {IDS_OSC_REFERENCE, "Ссылка:           "},
        {IDS_OSC_ASKED, "Заказанное кол-во кадров OSC: "},
        {IDS_OSC_GOT, "Полученное кол-во кадров OSC: "},
        {IDS_OSC_COL_FRAME, "Кадр"},
        {IDS_OSC_COL_TIME, "Время"},
        {IDS_OSC_COL_CHANNEL, "Канал"},
        {IDS_OSC_COL_WINDOW, "Окно"},
        {IDS_OSC_COL_FREQUENCY, "Частота,кГц"},
        {IDS_OSC_COL_SIZE, "Размер"},
        {IDS_OSC_COL_LENGTH, "Длит.,мкс"},
        {IDS_OSC_COL_PRETRIGGER, "Претригг."},
        {IDS_OSC_COL_SYNC, "Синхр."},
        {IDS_OSC_COL_THRESHOLD_ADC, "Порог,ед.АЦП"},
        {IDS_OSC_COL_THRESHOLD_DB, "Порог,дБ"},
        {IDS_OSC_SAMPLE_COL_FRAME, "Номер кадра"},
        {IDS_OSC_SAMPLE_COL_POINT, "Точка"},
        {IDS_OSC_SAMPLE_COL_TIME, "Время, мкс"},
        {IDS_OSC_SAMPLE_COL_AMP, "Амплитуда"},
        {oscs::IDS_SYNC_FIRST, "асинхр."},
        {IDS_SYNC_MASTER, "мастер"},
        {IDS_SYNC_SLAVE, "слейв"},
        {IDS_SYNC_MASTER_SLAVE, "м./сл."},

        // Test protocol: the text file and the printed page.
        {IDS_PROT_TEST_DATE, "\r\nДата проведения контроля: %02d.%02d.%d  -  %02d:%02d:%02d"},
        {IDS_PROT_DATE, "\r\nДата составления протокола: %02d.%02d.%d"},
        {IDS_PROT_TITLE, "\t\t\tПРОТОКОЛ ИСПЫТАНИЯ\r\n"},
        {IDS_PROT_OBJECT, "\r\nОбъект контроля: "},
        {IDS_PROT_OPERATOR, "\r\n\r\nФИО оператора: "},
        {IDS_PROT_RESULTS, "\r\n\r\nРезультаты контроля: \r\n"},
        {IDS_PROT_SIGNATURE, "            Подпись:"},
        {IDS_PROT_DATA_FILE, "\r\n\r\nФайл данных: "},
        {IDS_PROT_DOC_NAME, "протокол"},
        {IDS_PRINT_ERROR, "Ошибка печати"},
        {IDS_PAGE_TITLE, "ПРОТОКОЛ ИСПЫТАНИЯ"},
        {IDS_PAGE_OBJECT, "Объект контроля: "},
        {IDS_PAGE_OPERATOR, "ФИО оператора: "},
        {IDS_PAGE_RESULTS, "Результаты контроля: \n"},
        {IDS_PAGE_TEST_DATE, "Дата контроля: %02d.%02d.%d  -  %02d:%02d:%02d"},
        {IDS_PAGE_DATE, "Дата составления протокола: %02d.%02d.%d            Подпись:"},

        // Alarm parameter names (those the program's table does not carry yet).
        {IDS_ALARM_HIT, "АЭ импульс"},
        {IDS_ALARM_EVENT, "Слоцированное событие"},
        {dwnd::IDS_ACTIVITY, "Активность импульсов АЭ"},
        {dwnd::IDS_SUM_ACTIVITY, "Суммарная активность АЭ"},
        {dwnd::IDS_NOISE, "Амплитуда шума (дБ)"},
        {IDS_ALARM_CONT_ACTIVITY, "Непрер. активность (c)"},
        {IDS_ALARM_POWER_DB, "Мощность (дБ)"},
        {dwnd::IDS_COUNT_RATE, "Скорость счета"},
        {IDS_ALARM_DUTY, "Средняя скважность"},
        {clbrun::IDS_MK_NOISE_START, "Контроль уровня шума начат"},
        {clbrun::IDS_MK_NOISE_OK, "Контроль уровня шума успешно завершен"},
        {IDS_MK_NOISE_FAILED, "Контроль уровня шума не выполнен"},
        {clbrun::IDS_MK_NOISE_ABORT, "Контроль уровня шума прерван"},
        {clbrun::IDS_MK_TEST_START, "Предв. калибровка начата"},
        {clbrun::IDS_MK_TEST_OK, "Предв. калибровка успешно завершена"},
        {IDS_MK_TEST_FAILED, "Предв. калибровка не выполнена"},
        {clbrun::IDS_MK_TEST_ABORT, "Предв. калибровка прервана"},
        {IDS_MK_GAIN_START, "Подстройка уровня усиления начата"},
        {IDS_MK_GAIN_GOING, "Подстройка уровня усиления продолжается"},
        {IDS_MK_GAIN_OK, "Подстройка уровня усиления успешно завешена"},
        {IDS_MK_GAIN_FAILED, "Подстройка уровня усиления не выполнена"},
        {IDS_MK_GAIN_ABORT, "Подстройка уровня усиления прервана"},
        {clbrun::IDS_MK_MAIN_START, "Калибровка начата"},
        {clbrun::IDS_MK_MAIN_OK, "Калибровка успешно завершена"},
        {IDS_MK_MAIN_FAILED, "Калибровка не выполнена"},
        {clbrun::IDS_MK_MAIN_ABORT, "Калибровка прервана"},
        {IDS_MK_CALIBR_PAUSE, "Пауза калибровки"},
        {IDS_MK_CALIBR_CONTINUE, "Продолжение калибровки"},
        {IDS_MK_SHELF_FIX, "Фиксация полки нагружения"},
        {IDS_MK_SHELF_RESET, "Сброс фиксации полки нагружения"},
        {IDS_MK_SHELF_FIXED, "Зафиксирована полка нагружения"},
        {IDS_MK_SHELF_NOT_FIXED, "Не зафиксирована полка нагружения"},
        {IDS_MK_LINK_LOST, "Потеряна связь с аппаратной частью"},
    };
    return entries;
}

void AddExportStrings(platform::StringTable& table)
{
    // The bytes are decoded as UTF-8, so the literals must be compiled as UTF-8. Entries go in
    // list order, and an id listed twice is handed to Add twice.
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace xids

namespace xtexts
{

// In order: object, operator, reference, comment. Each label ends at its colon, unlike the
// numbered oscillogram labels, which carry their own trailing blanks.
const char* const kHeadLabels[4] = {"Название объекта:", "Имя оператора:", "Ссылка:", "Комментарий:"};

// The common columns of every section (the last one ends in a Latin "a", as the files have it).
#define ZK_COMMON_TITLES "Дата (дд.мм.гг)", "Время (чч:мм:сс)", "+ мкс", "Время со старта (с)", "Номер каналa"

// Five common titles and fourteen more make 19. Amplitude in ADC units, dB and µV is at indexes 6
// to 8, energy at 11 and 12. A title put in the middle shifts those behind it, and a list shorter
// than the declared size would still compile, leaving null pointers at the end.
const char* const kHitTitles[19] = {
    ZK_COMMON_TITLES,        "Тип информации [АЭ]", "Амплитуда (ед.АЦП)",     "Амплитуда (дБ)",
    "Амплитуда (мкВ)",       "Ампл./Выбросы (мкВ)", "Ln(Ампл.)/Выбросы",      "Энергия (мкВ^2*мкс)",
    "Энергия (дБ)",          "MARSE",               "Длительность (мкс)",     "Время нарастания (мкс)",
    "Число выбросов",        "Выбросы/Длит. (кГц)", "Аппаратные флаги",
};

// The type title is at index 5, behind the common ones, and value n at 5 + n, so the fourth value
// is at 9.
const char* const kParTitles[10] = {
    ZK_COMMON_TITLES, "Тип информации (ПРМ)", "Значение1", "Значение2", "Значение3", "Значение4",
};

// Indexes 6 to 8 are the noise amplitude, 10 to 16 the titles in angle brackets, 17 to 19 the
// maximum amplitude. CExportFormat::Text would write "Max Амплитуда (ед.АЦП)" whole, although its
// 22 characters exceed the usual 20.
const char* const kNoiseTitles[22] = {
    ZK_COMMON_TITLES,
    "Тип информации [ШУМ]",
    "Амплитуда шума (ед.АЦП)",
    "Амплитуда шума (дБ)",
    "Амплитуда шума (мкВ)",
    "АЭ Активность",
    "<Амплитуда> (ед.АЦП)",
    "<Амплитуда> (дБ)",
    "<Энергия> (мкВ^2*мкс)",
    "<Энергия> (дБ)",
    "<Длительность> (мкс)",
    "<Время нарастан>(мкс)",
    "<Число выбросов>",
    "Max Амплитуда (ед.АЦП)",
    "Max Амплитуда (дБ)",
    "Max Амплитуда (мкВ)",
    "ASL (дБ)",
    "RMS (мкВ)",
};

// The command code stands between the type and the parameters, so parameter n is at 6 + n: the
// first at 7, the eighth at 14.
const char* const kCmdTitles[15] = {
    ZK_COMMON_TITLES, "Тип информации (КМД)", "Код команды", "Параметр №1", "Параметр №2",
    "Параметр №3",    "Параметр №4",          "Параметр №5", "Параметр №6", "Параметр №7",
    "Параметр №8",
};

// One set of titles serves both error and timer lines. There is no code column, so parameter n is
// at 5 + n, one place earlier than in the command titles; the twelfth is at 17.
const char* const kSrvTitles[18] = {
    ZK_COMMON_TITLES, "Тип инф. (ERR)(TMR)", "Параметр №1", "Параметр №2", "Параметр №3",  "Параметр №4",
    "Параметр №5",    "Параметр №6",         "Параметр №7", "Параметр №8", "Параметр №9",  "Параметр №10",
    "Параметр №11",   "Параметр №12",
};

#undef ZK_COMMON_TITLES

const char* const kBurstTitle = "Номер пачки";
const char* const kLocXTitle = "Координата Х (мм)";
const char* const kLocYTitle = "Координата Y (мм)";
const char* const kLocZTitle = "Координата Z (мм)";
// The bar is part of the title, not a separator: one title names two quantities with different
// units, and AppendCsvField does not quote a field because of it.
const char* const kLocVTitle = "V(м/c)|Погрешность (мм)";
const char* const kLocAmpTitle = "Локац. Амплитуда (дБ)";
const char* const kLocDtTitle = "РВП (мкс)";

// Type items need not match their column titles in form: the title has (ПРМ) where the item is
// [ПРМ], and (ERR)(TMR) where the items are [ERROR] and [TIMER].
const char* const kTypeHit = "[АЭ]";
const char* const kTypePar = "[ПРМ]";
const char* const kTypeNoise = "[ШУМ]";
const char* const kTypeCmd = "[КМД]";
const char* const kTypeTimer = "[TIMER]";
const char* const kTypeError = "[ERROR]";
const char* const kTypeRadio = "(РАДИО)";

const char* const kDataProgress = "Преобразование данных";

const char* const kRecoverReading = "Чтение данных...";
const char* const kRecoverSaving = "Сохранение данных...";
// The file name fills the first mark and the error count the second; swapping them in the text
// would mismatch %s and %d with their arguments.
const char* const kRecoverErrors =
    "В файле %s найдено ошибок: %d!\nЖелаете создать исправленный и отсортированный файл?";
const char* const kRecoverNoErrors = "Ошибок в файле %s не найдено.\nЖелаете создать отсортированный файл?";
const char* const kSameFile =
    "Исходный файл %s не изменяется.\nВыберите для результата другое имя файла.";
const char* const kNotPlainFile =
    "%s не является обычным файлом: запись в него невозможна.\nВыберите для результата другое имя файла.";

// Pairs of label and pattern split by bars and closed by a double bar; leaving out one part would
// shift the pairs after it.
const char* const kPdfFilter = "Документ PDF (*.pdf)|*.pdf|Все файлы (*.*)|*.*||";
const char* const kPrintFileFailed = "Ошибка печати: файл %s не удалось создать.\nВыберите другую папку или имя файла.";
const char* const kPrinterFailed = "Ошибка печати: принтер %s не принял задание.";
// The line break before %s puts the first window title on a line of its own.
const char* const kPrintWindowsFailed = "Ошибка печати: не напечатаны окна:\n%s";

} // namespace xtexts
