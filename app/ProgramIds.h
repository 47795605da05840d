// The program's string and command ids: every id of the program's string table and every command
// number that more than one place uses is named here once. Header only, so that the program's
// lower folders (the dialogs) name the ids the same way as the frame does.
#pragma once

#include <cstdint>

namespace ids
{

using Id = uint32_t;

// ---- validation messages of the number edits (%1 and %2: the range) ----
constexpr Id IDS_PARSE_INT = 61712;  // "Введите целое число."
constexpr Id IDS_PARSE_REAL = 61713; // "Введите число."
constexpr Id IDS_PARSE_INT_RANGE = 61714; // "Введите целое число в диапазоне от %1 до %2."
constexpr Id IDS_PARSE_REAL_RANGE = 61715; // "Введите число в диапазоне от %1 до %2."
constexpr Id IDS_PARSE_UINT = 61719; // "Введите положительное целое число."

// ---- record files of the program ----
constexpr Id IDS_FILE_TYPE_UNREADABLE = 10000;    // "Неверный тип файла!\nЧтение невозможно."
constexpr Id IDS_FILE_VERSION_NOT_LOADED = 10016; // "Неверная версия файла.\nЗагрузка не осуществлена."

// ---- alarm editor ----
constexpr Id IDS_ALARM_BAD_RANGE = 10001; // "Указан неверный диапазон.\nИсправьте, пожалуйста."
constexpr Id IDS_ALARM_NO_NOTICE = 10026; // "Выберите параметры тревоги и способ оповещения!"
constexpr Id IDS_ALL_SECTIONS = 20046;    // "все"

// ---- channel panel: board header texts ("%d" of the board number) ----
constexpr Id IDS_LINE_HEADER = 137;  // "ЛИНИЯ %d"
constexpr Id IDS_BOARD_HEADER = 138; // "ПЛАТА %d"
constexpr Id IDS_INPUT_HEADER = 262; // "ВХОД %d"

} // namespace ids
