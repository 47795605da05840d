// The texts of the 3-D views: a piece of the program's string table. The program's table and the
// test programs add it whole, so every text here has one owner.
#pragma once

#include "platform/StringTable.h"

#include <cstdint>

namespace v3dstr
{
// Labels of the vessel-head axes and the header of the exported rows.
inline constexpr uint32_t IDS_EVENTS_AXIS = 20025; // "N событий"
inline constexpr uint32_t IDS_Y_MM = 20026;
inline constexpr uint32_t IDS_X_MM = 20027;
inline constexpr uint32_t IDS_CHANNEL = 20028; // "Канал"
// Texts owned by the program's and the view framework's tables, named here for the 3-D views.
inline constexpr uint32_t IDS_BAD_FILE_TYPE = 10000; // "Неверный тип файла!\nЧтение невозможно."
} // namespace v3dstr

void AddViews3DStrings(platform::StringTable& table);
