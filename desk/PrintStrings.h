// The texts of the print settings, page set-up and protocol preview dialogs: their string numbers,
// named once, and the entries they add to the program's string table (the program takes them in
// with AddPrintStrings; a test program builds its table from the same entries).
#pragma once

#include "platform/StringTable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace prn
{

constexpr uint32_t IDS_OK = 10814;     // "OK"
constexpr uint32_t IDS_CANCEL = 10815; // "Отмена"

// Print settings (dialog 160).
constexpr uint32_t IDS_SETUP_CAPTION = 23161;
constexpr uint32_t IDS_CLEAR = 23164;
constexpr uint32_t IDS_PER_PAGE_GROUP = 23165;
constexpr uint32_t IDS_COLLATE = 23166;
constexpr uint32_t IDS_COPIES_LABEL = 23175;
constexpr uint32_t IDS_CHOICE_GROUP = 23176;
constexpr uint32_t IDS_EXISTING = 23177;
constexpr uint32_t IDS_CHOSEN = 23178;
constexpr uint32_t IDS_COPIES_GROUP = 23179;
constexpr uint32_t IDS_HEADER = 23182;
constexpr uint32_t IDS_FOOTER = 23183;
constexpr uint32_t IDS_HEADERS_GROUP = 23184;

// Page set-up (dialog 161).
constexpr uint32_t IDS_PAGE_CAPTION = 23221;
constexpr uint32_t IDS_PAGE_HEADER = 23224;
constexpr uint32_t IDS_PAGE_FOOTER = 23225;
constexpr uint32_t IDS_PAGE_GROUP = 23228;

// Protocol preview (dialog 189).
constexpr uint32_t IDS_PREVIEW_CAPTION = 23955;
constexpr uint32_t IDS_PREVIEW_PRINT = 23956;
constexpr uint32_t IDS_PREVIEW_CLOSE = 23957;

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddPrintStrings(platform::StringTable& table);

} // namespace prn
