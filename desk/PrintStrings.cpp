/*
 * Keeps the print dialogs' texts as pairs of string number and UTF-8 literal, and adds them to a
 * string table. AddPrintStrings walks the same list that StringEntries returns, so both give the
 * same texts.
 */
#include "DeskStrings.h"

#include <QString>

namespace prn
{

const std::vector<StringEntry>& StringEntries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for the callers.
    static const std::vector<StringEntry> entries{
        {IDS_SETUP_CAPTION, "Настройки печати"},
        {IDS_CLEAR, "Очистить"},
        {IDS_PER_PAGE_GROUP, "Графиков на странице"},
        {IDS_COLLATE, "Разобрать по копиям"},
        {IDS_COPIES_LABEL, "Количество копий"},
        {IDS_CHOICE_GROUP, "Выбор графиков"},
        {IDS_EXISTING, "Существующие графики"},
        {IDS_CHOSEN, "Выбранные графики"},
        {IDS_COPIES_GROUP, "Копии"},
        {IDS_HEADER, "Верхний:"},
        {IDS_FOOTER, "Нижний:"},
        {IDS_HEADERS_GROUP, "Колонтитулы"},
        {IDS_PAGE_CAPTION, "Параметры страницы"},
        {IDS_PAGE_HEADER, "Верхний:"},
        {IDS_PAGE_FOOTER, "Нижний:"},
        {IDS_PAGE_GROUP, "Колонтитулы"},
        {IDS_PREVIEW_CAPTION, "Печать протокола"},
        {IDS_PREVIEW_PRINT, "Печать"},
        {IDS_PREVIEW_CLOSE, "Закрыть"},
    };
    return entries;
}

void AddPrintStrings(platform::StringTable& table)
{
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace prn
