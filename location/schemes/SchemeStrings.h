// The texts of the location-scheme dialogs: their string numbers, named once, and the entries they
// add to the program's string table (the program's table takes them in with AddSchemeStrings; a
// test program builds its table from the same entries).
#pragma once

#include "platform/StringTable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace schemes
{

constexpr uint32_t IDS_OK = 10814;
constexpr uint32_t IDS_CANCEL = 10815;
constexpr uint32_t IDS_INPUT_ERROR = 151; // "Ошибка ввода", the caption of refused input

// Channel selection list.
constexpr uint32_t IDS_SEL_CAPTION = 23785;
constexpr uint32_t IDS_SEL_SELECTED = 23788;
constexpr uint32_t IDS_SEL_AVAILABLE = 23789;
constexpr uint32_t IDS_SEL_ALL_IN = 23790;
constexpr uint32_t IDS_SEL_ALL_OUT = 23791;
constexpr uint32_t IDS_SEL_ITEM = 10500;        // "%s"
constexpr uint32_t IDS_SEL_OTHER_LINES = 10015; // channels of different lines in one group

// Cylinder scheme.
constexpr uint32_t IDS_CYL_CHANNEL = 23775;    // "Канал:" (the frame's label text)
constexpr uint32_t IDS_CYL_BELT_FIRST = 20165; // "Первый канал в поясе:"
constexpr uint32_t IDS_CYL_CAPTION = 20166;

// Cone and volumetric schemes.
constexpr uint32_t IDS_CONE_CAPTION = 20161;

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddSchemeStrings(platform::StringTable& table);

} // namespace schemes
