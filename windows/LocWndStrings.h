// The texts of the location windows and of the location paragraph of the protocol: their string
// numbers, named once, and the entries they add to the program's string table (the program's
// table takes them in with AddLocWndStrings; a test program builds its table from the same
// entries).
#pragma once

#include "platform/StringTable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace locwnd
{

// Window titles, formatted with the group number and the group name.
constexpr uint32_t IDS_MAP_LINEAR = 20227;    // "%d. %s - Локация/Координата (мм) [Линейная]"
constexpr uint32_t IDS_ACCUM_LINEAR = 20228;  // "... - Накопление слоцированных импульсов / Время (с)"
constexpr uint32_t IDS_AMP_LINEAR = 20229;    // "... - Амплитуда лок.(дБ)/Координаты (мм) [Линейная]"
constexpr uint32_t IDS_MAP_PLANAR = 20230;
constexpr uint32_t IDS_ACCUM_PLANAR = 20231;
constexpr uint32_t IDS_AMP_PLANAR = 20232;
constexpr uint32_t IDS_MAP_VOLUME = 20233;
constexpr uint32_t IDS_ACCUM_VOLUME = 20234;
constexpr uint32_t IDS_AMP_VOLUME = 20235;
constexpr uint32_t IDS_MAP_HEAD = 20236;
constexpr uint32_t IDS_ACCUM_HEAD = 20237;
constexpr uint32_t IDS_AMP_HEAD = 20238;
constexpr uint32_t IDS_MODEL_HEAD = 20239;
constexpr uint32_t IDS_MAP_CONE = 20240;
constexpr uint32_t IDS_ACCUM_CONE = 20241;
constexpr uint32_t IDS_AMP_CONE = 20242;
constexpr uint32_t IDS_MODEL_CONE = 20243;
constexpr uint32_t IDS_MAP_SPHERE = 20244;
constexpr uint32_t IDS_ACCUM_SPHERE = 20245;
constexpr uint32_t IDS_AMP_SPHERE = 20246;
constexpr uint32_t IDS_MODEL_SPHERE = 20247;
constexpr uint32_t IDS_MAP_CYLINDER = 20249;
constexpr uint32_t IDS_ACCUM_CYLINDER = 20250;
constexpr uint32_t IDS_AMP_CYLINDER = 20251;
constexpr uint32_t IDS_MODEL_CYLINDER = 20252;
constexpr uint32_t IDS_TABLE_ZONAL = 20253;   // "%d. %s - [Зонная]"
constexpr uint32_t IDS_ACCUM_ZONAL = 20254;   // "... - Накопление выделенных пачек / Время (с)"
constexpr uint32_t IDS_AMP_TANK = 20269;
constexpr uint32_t IDS_MAP_TANK = 24121;
constexpr uint32_t IDS_EF_INDEX = 20490;      // "... - Показатель Ef-критерия / Время (с)"
constexpr uint32_t IDS_EF_RATE = 20491;       // "... - Частота регистрации по кластерам ..."
constexpr uint32_t IDS_EF_BEARING = 20498;    // "... - Показатель несущей способности / Время (с)"

// The Ef-cluster set-up.
constexpr uint32_t IDS_EF_CAPTION = 20492;    // "Параметры Ef-кластеров"
constexpr uint32_t IDS_EF_LOWER = 20493;      // "Нижний энергетический кластер"
constexpr uint32_t IDS_EF_MIDDLE = 20494;
constexpr uint32_t IDS_EF_UPPER = 20495;
constexpr uint32_t IDS_EF_ENERGY = 20496;     // "Энергия (дБ) от:"
constexpr uint32_t IDS_EF_FREQUENCY = 20497;  // "Частота средняя (кГц) от:"
constexpr uint32_t IDS_EF_BEARING_GROUP = 20499;
constexpr uint32_t IDS_EF_TO = 23316;         // "до:" (the set-up's)
constexpr uint32_t IDS_EF_COLOR = 23368;      // "Цвет" (the views')
constexpr uint32_t IDS_EF_SMOOTHING = 20221;  // "Сглаживание №" (the views')
constexpr uint32_t IDS_OK = 10814;
constexpr uint32_t IDS_CANCEL = 10815;

// The zone table.
constexpr uint32_t IDS_TABLE_CHANNEL = 20423; // "канал"
constexpr uint32_t IDS_TABLE_TOTAL = 20424;   // "итого"
constexpr uint32_t IDS_TABLE_SUM = 20425;     // "сумма"
constexpr uint32_t IDS_TABLE_PRINT = 20426;   // "%sкн"

// The location paragraph of the protocol.
constexpr uint32_t IDS_NO_LEAK_CRLF = 20271;  // "Течь не обнаружена.\r\n"
constexpr uint32_t IDS_SUMMARY_CRLF = 20272;  // "%sДефектных зон выявлено: %d\r\n"
constexpr uint32_t IDS_NO_LEAK_LF = 20273;
constexpr uint32_t IDS_SUMMARY_LF = 20274;
constexpr uint32_t IDS_NO_DEFECTS = 20275;    // "Дефектов и течи не обнаружено."

// The files a location filter made, and the offer to open one.
constexpr uint32_t IDS_FILTER_FILES = 29950;  // "В результате фильтрации по локации созданы файлы:\n"
constexpr uint32_t IDS_LOAD_RESULT = 10002;   // "Загрузить полученный файл?" (the program's own)

constexpr uint32_t IDS_NO_MEMORY = 143;       // "Failed to allocate memory." (shared)

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that this table owns, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddLocWndStrings(platform::StringTable& table);

} // namespace locwnd
