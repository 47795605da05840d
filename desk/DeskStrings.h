// The texts of the alarm dialogs, the synchronised text view and the channel panel, added to the
// program's string table (and to the test programs' tables).
#pragma once

#include "platform/StringTable.h"

#include <cstdint>

namespace desk
{

// ---- alarm editor ----
constexpr uint32_t IDS_ALARM_EDIT_TITLE = 23703; // "Настройка параметров тревоги"
constexpr uint32_t IDS_WAV_EXT = 10603;          // "wav"
constexpr uint32_t IDS_WAV_FILTER = 10604;       // "Звуковые файлы (*.wav)|..."
// ---- alarm manager ----
constexpr uint32_t IDS_ALARM_MAN_TITLE = 23693; // "Менеджер тревог"
constexpr uint32_t IDS_ALR_EXT = 10538;         // "alr"
constexpr uint32_t IDS_ALR_FILTER = 10539;      // "Файлы настройки тревог (*.alr)|..."
constexpr uint32_t IDS_ALARM_COLUMN0 = 20037;   // first of the nine column headings
constexpr uint32_t IDS_REMOVE_ROWS = 168;       // "Вы уверены, что хотите удалить выделенные строки?..."
// ---- synchronised text view ----
constexpr uint32_t IDS_SYNC_TITLE = 23057; // "Синхронный текстовый просмотр импульсов АЭ"
constexpr uint32_t IDS_BAD_TIME = 20211;   // "Неверное время"
constexpr uint32_t IDS_HIT_TYPE = 24126;   // "имп."
constexpr uint32_t IDS_COPY_CSV = 32835;
constexpr uint32_t IDS_COPY_TXT = 32836;
// ---- channel panel ----
constexpr uint32_t IDS_LINE_LABEL = 261;       // "линия %d"
constexpr uint32_t IDS_PANEL_ERRORS = 20442;   // 20442 to 20448: the allocation failures
constexpr uint32_t IDS_CALIBR_SWITCH = 20449;  // "Переключение калибратора"
constexpr uint32_t IDS_CHANNEL_HINT = 32781;   // "%s %i-го канала%s"

void AddDeskStrings(platform::StringTable& table);

} // namespace desk
