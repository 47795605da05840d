// The texts of the program's exports, recovery and printing: the string numbers they load, named
// once, the entries they add to the program's string table (the program takes them in with
// AddExportStrings; a test program builds its table from the same entries), and the fixed texts of
// the exported files that have no string number (column titles, labels, progress captions).
#pragma once

#include "platform/StringTable.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace xids
{

// ---- Shared messages and file dialogs ---------------------------------------------------------
constexpr uint32_t IDS_END_OPERATION = 178;    // "Завершить операцию?"
constexpr uint32_t IDS_FILE_NOT_SYSTEM = 10000; // "Неверный тип файла!\nЧтение невозможно."
constexpr uint32_t IDS_WRONG_KIND = 146;        // "Неверный тип файла! \nНевозможно загрузить данные."
constexpr uint32_t IDS_WRONG_VERSION = 159;     // "Неверная версия файла!\nФайл не загружен."
constexpr uint32_t IDS_DATA_EXT = 10600;        // "zkd"
constexpr uint32_t IDS_DATA_FILTER = 10601;     // "Данные Zelkor (*.zkd)|..."
constexpr uint32_t IDS_DATA_OPEN_FILTER = 10602; // "Данные Zelkor (*.zkd, *.dat)|..."
constexpr uint32_t IDS_SDO_EXT = 10610;         // "osc"
constexpr uint32_t IDS_SDO_FILTER = 10611;      // "Данные Zelkor OSC (*.osc)|..."
constexpr uint32_t IDS_TXT_EXT = 10650;         // "txt"
constexpr uint32_t IDS_CSV_EXT = 10652;         // "csv"
constexpr uint32_t IDS_TABLE_FILTER = 10653;    // "Табличные файлы (*.csv)|...|Текстовые файлы (*.txt)|..."
constexpr uint32_t IDS_FILE_EXISTS = 132;       // "Файл %s существует. \nПерезаписать его?"

// ---- Oscillogram and data export ----------------------------------------------------------------
constexpr uint32_t IDS_OSC_FORM_CAPTION = 20333;  // "Задание типа итогового(-ых) файлов"
constexpr uint32_t IDS_OSC_FORM_QUESTION = 20334; // one file or a folder per file
constexpr uint32_t IDS_NAMING_CAPTION = 20335;    // "Задание итогового имени файла для экспорта"
constexpr uint32_t IDS_NAMING_HEAD = 20336;       // "Задать имена индивидуально (Да)\n..."
constexpr uint32_t IDS_NAMING_TAIL = 20337;       // ".txt (Нет) ?"
constexpr uint32_t IDS_OSC_PROGRESS = 20338;      // "Преобразование данных OSC..."
constexpr uint32_t IDS_OSC_FRAME_STATUS = 20341;  // "SDO № "
constexpr uint32_t IDS_OSC_OBJECT = 20342;        // "Название объекта: "
constexpr uint32_t IDS_OSC_OPERATOR = 20343;      // "Имя оператора:    "
constexpr uint32_t IDS_OSC_REFERENCE = 20344;     // "Ссылка:           "
constexpr uint32_t IDS_OSC_ASKED = 20345;         // "Заказанное кол-во кадров OSC: "
constexpr uint32_t IDS_OSC_GOT = 20346;           // "Полученное кол-во кадров OSC: "
constexpr uint32_t IDS_OSC_COL_FIRST = 20458;     // frame-list heading 20458-20468
constexpr uint32_t IDS_OSC_SAMPLE_COL_FIRST = 20469; // sample heading 20469-20472
constexpr uint32_t IDS_SYNC_FIRST = 21212;        // synchronisation modes 21212-21215

// ---- Test protocol and printing -----------------------------------------------------------------
constexpr uint32_t IDS_PROT_TEST_DATE = 20302;  // "\r\nДата проведения контроля: ..."
constexpr uint32_t IDS_PROT_DATE = 20303;       // "\r\nДата составления протокола: ..."
constexpr uint32_t IDS_PROT_TITLE = 20304;      // "\t\t\tПРОТОКОЛ ИСПЫТАНИЯ\r\n"
constexpr uint32_t IDS_PROT_OBJECT = 20305;     // "\r\nОбъект контроля: "
constexpr uint32_t IDS_PROT_OPERATOR = 20306;   // "\r\n\r\nФИО оператора: "
constexpr uint32_t IDS_PROT_RESULTS = 20307;    // "\r\n\r\nРезультаты контроля: \r\n"
constexpr uint32_t IDS_PROT_SIGNATURE = 20308;  // "            Подпись:"
constexpr uint32_t IDS_PROT_DATA_FILE = 20309;  // "\r\n\r\nФайл данных: "
constexpr uint32_t IDS_PROT_DOC_NAME = 20311;   // "протокол"
constexpr uint32_t IDS_PRINT_ERROR = 20323;     // "Ошибка печати"
constexpr uint32_t IDS_NO_PRINT_DIALOG = 20324; // "Не могу открыть диалог печати"
constexpr uint32_t IDS_PAGE_TITLE = 20325;      // "ПРОТОКОЛ ИСПЫТАНИЯ"
constexpr uint32_t IDS_PAGE_OBJECT = 20326;     // "Объект контроля: "
constexpr uint32_t IDS_PAGE_OPERATOR = 20327;   // "ФИО оператора: "
constexpr uint32_t IDS_PAGE_RESULTS = 20328;    // "Результаты контроля: \n"
constexpr uint32_t IDS_PAGE_TEST_DATE = 20329;  // "Дата контроля: ..."
constexpr uint32_t IDS_PAGE_DATE = 20330;       // "Дата составления протокола: ...            Подпись:"

// ---- Alarm parameter names ----------------------------------------------------------------------
constexpr uint32_t IDS_ALARM_HIT = 21112;
constexpr uint32_t IDS_ALARM_EVENT = 21113;

using StringEntry = std::pair<uint32_t, const char*>;

// Every numbered text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddExportStrings(platform::StringTable& table);

} // namespace xids

// The fixed texts of the exported files and of the recovery command.
namespace xtexts
{

// Labels of the four text lines that open a data export.
extern const char* const kHeadLabels[4];
// Column titles of the five sections (hits without their location titles).
extern const char* const kHitTitles[19];
extern const char* const kParTitles[10];
extern const char* const kNoiseTitles[22];
extern const char* const kCmdTitles[15];
extern const char* const kSrvTitles[18];
// Location titles of the hit section.
extern const char* const kBurstTitle;
extern const char* const kLocXTitle;
extern const char* const kLocYTitle;
extern const char* const kLocZTitle; // volumetric location
extern const char* const kLocVTitle; // other location types
extern const char* const kLocAmpTitle;
extern const char* const kLocDtTitle;
// Type items.
extern const char* const kTypeHit;
extern const char* const kTypePar;
extern const char* const kTypeNoise;
extern const char* const kTypeCmd;
extern const char* const kTypeTimer;
extern const char* const kTypeError;
extern const char* const kTypeRadio;
// Progress caption of the data export.
extern const char* const kDataProgress;
// The recovery command.
extern const char* const kRecoverReading;
extern const char* const kRecoverSaving;
extern const char* const kRecoverErrors;   // "В файле %s найдено ошибок: %d!\n..."
extern const char* const kRecoverNoErrors; // "Ошибок в файле %s не найдено.\n..."
extern const char* const kSameFile; // the source chosen as the output of an export or recovery

inline QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace xtexts
