// The string ids of the stored files: the messages that refuse a file whose head is not the one
// expected and the question before a file is overwritten (the texts are in FileStrings.cpp, which
// the program's table and the test programs add whole, so every text here has one owner).
#pragma once

#include "platform/StringTable.h"

#include <cstdint>

namespace filestr
{
inline constexpr uint32_t IDS_FILE_EXISTS = 132; // "Файл %s существует. \nПерезаписать его?"
inline constexpr uint32_t IDS_WRONG_KIND = 146; // "Неверный тип файла! \nНевозможно загрузить данные."
inline constexpr uint32_t IDS_WRONG_VERSION = 159; // "Неверная версия файла!\nФайл не загружен."
inline constexpr uint32_t IDS_WRONG_FILE_TYPE = 10000; // "Неверный тип файла!\nЧтение невозможно."
inline constexpr uint32_t IDS_BAD_FILE_VERSION = 10016; // "Неверная версия файла.\nЗагрузка не осуществлена."

// Adds these texts to a string table.
void AddFileStrings(platform::StringTable& table);
} // namespace filestr
