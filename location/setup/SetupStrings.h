// The texts of the location set-up dialogs: the entries they add to the program's string table
// (the program's table takes them in with AddSetupStrings; a test program builds its table from the
// same entries). Texts the dialogs share with the rest of the program (OK, Cancel, "Ошибка
// ввода", file filters, the location type names) stay in the tables that already hold them.
#pragma once

#include "platform/StringTable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace locsetup
{

// Shared texts held by other tables.
constexpr uint32_t IDS_OK = 10814;
constexpr uint32_t IDS_CANCEL = 10815;
constexpr uint32_t IDS_INPUT_ERROR = 151;   // "Ошибка ввода"
constexpr uint32_t IDS_FILE_EXISTS = 132;   // "Файл %s существует. \nПерезаписать его?"
constexpr uint32_t IDS_WRONG_TYPE = 10000;  // "Неверный тип файла!\nЧтение невозможно."
constexpr uint32_t IDS_WRONG_VER = 10016;   // "Неверная версия файла.\nЗагрузка не осуществлена."
constexpr uint32_t IDS_DATA_EXT = 10600;    // "zkd"
constexpr uint32_t IDS_DATA_FILTER = 10601; // "Данные Zelkor (*.zkd)|..."
constexpr uint32_t IDS_CRG_EXT = 10607;     // "crg"
constexpr uint32_t IDS_CSV_EXT = 10652;     // "csv"
constexpr uint32_t IDS_CSV_FILTER = 10653;  // "Табличные файлы (*.csv)|..."
constexpr uint32_t IDS_PERCENT = 155;       // "% от общего числа"
constexpr uint32_t IDS_DELETE_ROWS = 168;   // "Вы уверены, что хотите удалить выделенные строки?..."
constexpr uint32_t IDS_INFO_CAPTION = 20223;
constexpr uint32_t IDS_SETUP_CAPTION = 20263;
constexpr uint32_t IDS_GROUP_NAME = 20264;
constexpr uint32_t IDS_ITEM = 10500;        // "%s"
constexpr uint32_t IDS_OTHER_LINES = 10015; // channels of different lines in one group

// Groups set-up.
constexpr uint32_t IDS_WRONG_SIZES = 148, IDS_TOO_FEW_CHANNELS = 149, IDS_BAD_PARAMS = 157, IDS_NO_GROUP = 158;
constexpr uint32_t IDS_PARAMS_STALE = 182, IDS_SAME_FILTER_FILE = 212, IDS_CLUSTER_TOO_BIG = 20265;
constexpr uint32_t IDS_FILE_INFO = 28344;
// The scheme dialog of a location type is not in the program ("%s": the type's name).
constexpr uint32_t IDS_SCHEME_ABSENT = 29921;

using StringEntry = std::pair<uint32_t, const char*>;

// Every text the set-up dialogs add, UTF-8.
const std::vector<StringEntry>& StringEntries();

void AddSetupStrings(platform::StringTable& table);

} // namespace locsetup
