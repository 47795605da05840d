// The texts of the oscillogram and spectrum windows and of the oscillogram file header dialog:
// their string numbers, named once, and the entries they add to the program's string table (the
// program takes them in with AddOscStrings; a test program builds its table from the same entries).
#pragma once

#include "platform/StringTable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace oscs
{

// Titles of the windows (21028 and 21087 are the program's table).
constexpr uint32_t IDS_OSC_TITLE = 21028;      // "Осциллограмма (ед.АЦП)/Время (мкс)"
constexpr uint32_t IDS_SPECTRUM_TITLE = 21034; // "Спектральная плотность (мкВ/МГц)"
constexpr uint32_t IDS_FREQUENCY = 21087;      // "Частота (кГц)"

// Read-out of the oscillogram window.
constexpr uint32_t IDS_LOC_XY = 20404; // "X=%s (мм), Y=%s (мм)"
constexpr uint32_t IDS_LOC_X = 20405;  // "X=%s (мм)"
constexpr uint32_t IDS_VELOCITY = 20406; // "V=%d (м/с)"

// The oscillogram file header dialog.
constexpr uint32_t IDS_OK = 10814;     // the program's table
constexpr uint32_t IDS_CANCEL = 10815; // the program's table
constexpr uint32_t IDS_HDR_CAPTION = 23092;
constexpr uint32_t IDS_HDR_SAVE = 23095;
constexpr uint32_t IDS_HDR_LABEL_FIRST = 23096; // 23096-23105: labels of 28026-28035
constexpr uint32_t IDS_HDR_OPEN_DATA = 23106;
constexpr uint32_t IDS_HDR_PARAMS_FROM_FILE = 23107;
constexpr uint32_t IDS_HDR_LABEL2_FIRST = 23108; // 23108-23112: labels of 28036-28040
constexpr uint32_t IDS_HDR_HARD_INFO = 23113;
constexpr uint32_t IDS_HDR_PREV = 23114;
constexpr uint32_t IDS_HDR_PAGE = 23115;
constexpr uint32_t IDS_HDR_NEXT = 23116;
constexpr uint32_t IDS_HDR_CAPTION_PATH = 20403; // "Заголовок файла OSC - "
constexpr uint32_t IDS_COLUMN_FIRST = 20390;     // 20390-20400: the list's columns
constexpr uint32_t IDS_FILLING = 20401;
constexpr uint32_t IDS_EMPTYING = 20402;
constexpr uint32_t IDS_NOT_WRITTEN = 20389; // "Данные не сохранялись."
constexpr uint32_t IDS_BAD_CHANNEL = 10028;
constexpr uint32_t IDS_BAD_TIME = 20211;   // "Неверное время" (the program's table)
constexpr uint32_t IDS_SYNC_FIRST = 21212; // 21212-21215 synchronisation modes (the program's table)
constexpr uint32_t IDS_ASK_SAVE = 32924;   // the program's table (the data-file header dialog's)

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddOscStrings(platform::StringTable& table);

} // namespace oscs
