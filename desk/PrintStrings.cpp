#include "PrintStrings.h"

#include <QString>

namespace prn
{

const std::vector<StringEntry>& StringEntries()
{
    static const std::vector<StringEntry> entries{
        {23161, "Настройки печати"},
        {23164, "Очистить"},
        {23165, "Графиков на странице"},
        {23166, "Разобрать по копиям"},
        {23175, "Количество копий"},
        {23176, "Выбор графиков"},
        {23177, "Существующие графики"},
        {23178, "Выбранные графики"},
        {23179, "Копии"},
        {23182, "Верхний:"},
        {23183, "Нижний:"},
        {23184, "Колонтитулы"},
        {23221, "Параметры страницы"},
        {23224, "Верхний:"},
        {23225, "Нижний:"},
        {23228, "Колонтитулы"},
        {23955, "Печать протокола"},
        {23956, "Печать"},
        {23957, "Закрыть"},
    };
    return entries;
}

void AddPrintStrings(platform::StringTable& table)
{
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace prn
