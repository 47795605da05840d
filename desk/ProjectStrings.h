// The texts of the projects (the project file, its window and the new-project dialog), the page
// manager and the hot keys dialog, and the ids the frame and these dialogs share.
#pragma once

#include "platform/StringTable.h"

#include <cstdint>

namespace prj
{

constexpr uint32_t IDS_PROJECT_EXT = 10536;      // "zkp"
constexpr uint32_t IDS_PROJECT_FILTER = 10537;   // "Проекты Zelkor (*.zkp)|..."
constexpr uint32_t IDS_PROJECT_LOADED = 10540;   // "Загружен проект %s."
constexpr uint32_t IDS_PROJECT_FAILED = 10541;   // "Проект %s не удалось загрузить."
constexpr uint32_t IDS_CANNOT_SET_DIR = 10662;   // "Невозможно установить текущий каталог: %s!"
constexpr uint32_t IDS_BAD_PROJECT_NAME = 131;   // "Недопустимое имя проекта: %s!"
constexpr uint32_t IDS_FILE_EXISTS = 132;        // "Файл %s существует. \nПерезаписать его?"
constexpr uint32_t IDS_NO_PAGES = 113;           // "Количество страниц не может быть нулевым!"
constexpr uint32_t IDS_HOTKEY_TAKEN = 23380;     // a combination held by another command
constexpr uint32_t IDS_HOTKEY_REFUSED = 23381;   // a key that cannot be a shortcut

void AddProjectStrings(platform::StringTable& table);

} // namespace prj
