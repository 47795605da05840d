// String and command ids of the program's texts that the location engine shows (the texts are in
// the program's string table). Ids the lower libraries already name are used under their names:
// filestr::IDS_WRONG_FILE_TYPE, filestr::IDS_BAD_FILE_VERSION, zk::ids::IDS_DATA_EXT.
#pragma once

#include "datafiles/FilterStrings.h"
#include "views/ViewStrings.h"

#include <cstdint>

namespace zk::locstr
{
inline constexpr uint32_t DELETE_GROUPS = 198; // "Удалить имеющиеся сформированные группы?"
inline constexpr uint32_t SAVE_LOCATION = 269; // "Параметры локации не сохранены! Сохранить?"
inline constexpr uint32_t MISSING_CHANNELS = 10008; // "В составленных схемах локации использованы ..."
inline constexpr uint32_t WRONG_LOCATION_FILE = 10017; // "Неверный файл локации!"
inline constexpr uint32_t LFG_EXT = 10630;             // "lfg"
inline constexpr uint32_t LFG_FILTER = 10631; // "Настройки локации (*.lfg)|*.lfg|..."
inline constexpr uint32_t LEAK_WORD = 20226;  // "Течь"
inline constexpr uint32_t GROUP_NAME = 20264; // "Группа №%d"
inline constexpr uint32_t CREATE_GROUP_FAILED = 20270; // "CreateNewGroup - Ошибка"
inline constexpr uint32_t NEW_LOCATION = 27082;        // "&Новая локация"
inline constexpr uint32_t EDIT_LOCATION = 27084;       // "Изменить локацию"

// The names of the location types.
inline constexpr uint32_t TYPE_LINEAR = 20363;    // "Линейная"
inline constexpr uint32_t TYPE_PLANAR = 20364;    // "Планарная"
inline constexpr uint32_t TYPE_CYLINDER = 20365;  // "Цилиндр"
inline constexpr uint32_t TYPE_CONE = 20366;      // "Конус"
inline constexpr uint32_t TYPE_SPHERE = 20367;    // "Сфера"
inline constexpr uint32_t TYPE_BOTTOM = 20368;    // "Днище"
inline constexpr uint32_t TYPE_VOLUME = 20369;    // "Объемная"
inline constexpr uint32_t TYPE_ZONES = 20370;     // "Зонная"
inline constexpr uint32_t TYPE_TANK_WALL = 20371; // "Стенка РВС"
inline constexpr uint32_t TYPE_PICTURE = 20453;   // "Рисунок"
// The names by location type 0 to 9.
inline constexpr uint32_t TYPE_NAMES[10] = {TYPE_LINEAR, TYPE_PLANAR,  TYPE_CYLINDER, TYPE_SPHERE,
                                            TYPE_BOTTOM, TYPE_VOLUME,  TYPE_ZONES,    TYPE_PICTURE,
                                            TYPE_CONE,   TYPE_TANK_WALL};
// "Настройка локационных групп - " (the set-up dialog's caption, named when it is not available).
inline constexpr uint32_t SETUP_DIALOG = 20263;

// "Файл %s не является файлом, отфильтрованным по локации, и не будет перезаписан." (a location
// names, as its filtered-data file, a file of another kind).
inline constexpr uint32_t FILTER_FILE_FOREIGN = 29980;

// The location commands of the main menu (new or changed location, open, close) and the view
// bar's location filter.
inline constexpr uint32_t CMD_LOCATION = 32868;
inline constexpr uint32_t CMD_OPEN_LOCATION = 32866;
inline constexpr uint32_t CMD_CLOSE_LOCATION = 32885;
inline constexpr uint32_t CMD_LOCATION_FILTER = 1423;

// The report lines of a location file opened or not.
inline constexpr uint32_t LOCATION_LOADED = 10510; // "Загружен локационный файл %s."
inline constexpr uint32_t LOCATION_FAILED = 10511; // "Локационный файл %s не удалось загрузить."
} // namespace zk::locstr
