// The texts of the data-file header dialog: their string numbers, named once, and the entries
// they add to the program's string table (the program takes them in with AddHeaderStrings; a test
// program builds its table from the same entries).
#pragma once

#include "platform/StringTable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace hdrs
{

constexpr uint32_t IDS_OK = 10814;     // "OK" (the program's table)
constexpr uint32_t IDS_CANCEL = 10815; // "Отмена" (the program's table)
constexpr uint32_t IDS_SCROLLING = 23279; // "Скроллинг" (the program's table)

constexpr uint32_t IDS_CAPTION = 23379;         // "Заголовок файла"
constexpr uint32_t IDS_CAPTION_PATH = 20373;    // "Заголовок файла - "
constexpr uint32_t IDS_SAVE = 23382;            // "Сохранить"
constexpr uint32_t IDS_STOP_REASON_LABEL = 23383;
constexpr uint32_t IDS_SCALE_LABEL = 23384;
constexpr uint32_t IDS_HOURS = 23385;
constexpr uint32_t IDS_MINUTES = 23386;
constexpr uint32_t IDS_INTERVAL_LABEL = 23387;
constexpr uint32_t IDS_SECONDS = 23388;
constexpr uint32_t IDS_START_LABEL = 23390;
constexpr uint32_t IDS_END_LABEL = 23391;
constexpr uint32_t IDS_GROUP_MEAS = 23392;
constexpr uint32_t IDS_GROUP_FILE = 23393;
constexpr uint32_t IDS_FILE_SIZE = 23394;   // to 23398: the labels of 1122, 1126, 1116, 1115, 1117
constexpr uint32_t IDS_NOISE = 23399;       // to 23402: 1319, 1316, 1317, 1318
constexpr uint32_t IDS_GROUP_MORE = 23403;
constexpr uint32_t IDS_SDO_SAVED = 23404;   // to 23407: 1321, 1124, 1123, 1118
constexpr uint32_t IDS_GROUP_COMMON = 23408;
constexpr uint32_t IDS_OBJECT = 23409;      // to 23412: 1176, 1177, 1178, 1112
constexpr uint32_t IDS_HARD_INFO = 23413;
constexpr uint32_t IDS_CHOICE_FIRST = 23414; // to 23420: 1353, 1352, 1026, 1027, 1028, 1030, 1029

// File kinds of the record.
constexpr uint32_t IDS_KIND_RECORDED = 10800;
constexpr uint32_t IDS_KIND_FILTERED = 10801;
constexpr uint32_t IDS_KIND_BY_LOCATION = 10802;
constexpr uint32_t IDS_KIND_MERGED = 10803;
constexpr uint32_t IDS_KIND_UNKNOWN = 10804; // with %d
constexpr uint32_t IDS_KIND_BY_CALIBRATION = 10805;
constexpr uint32_t IDS_KIND_CHANGED = 10816;
constexpr uint32_t IDS_KIND_SORTED = 10817;
constexpr uint32_t IDS_KIND_RESTORED = 10818;

// Stop reasons 1 to 6, then any other.
constexpr uint32_t IDS_STOP_FIRST = 20356;
constexpr uint32_t IDS_STOP_OPERATOR = 20362;

// Location scheme names (20363 to 20371 are the program's table).
constexpr uint32_t IDS_SCHEME_LINEAR = 20363;
constexpr uint32_t IDS_SCHEME_PLANAR = 20364;
constexpr uint32_t IDS_SCHEME_CYLINDER = 20365;
constexpr uint32_t IDS_SCHEME_CONE = 20366;
constexpr uint32_t IDS_SCHEME_SPHERE = 20367;
constexpr uint32_t IDS_SCHEME_BOTTOM = 20368;
constexpr uint32_t IDS_SCHEME_VOLUME = 20369;
constexpr uint32_t IDS_SCHEME_ZONES = 20370;
constexpr uint32_t IDS_SCHEME_TANK_WALL = 20371;
constexpr uint32_t IDS_SCHEME_CALIBR = 20372;

constexpr uint32_t IDS_ASK_SAVE = 32924; // "Заголовок файла изменен.\nСохранить?"

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddHeaderStrings(platform::StringTable& table);

} // namespace hdrs
