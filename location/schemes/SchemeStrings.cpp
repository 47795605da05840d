/*
 * Holds the numbered texts of the channel selection and copies them into a string table handed in
 * by the caller.
 */
#include "SchemeStrings.h"

#include <QString>

namespace schemes
{

const std::vector<StringEntry>& StringEntries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<StringEntry> entries{
        {10814, "OK"},
        {10815, "Отмена"},
        {151, "Ошибка ввода"},

        // Channel selection list.
        {23785, "Выбор каналов"},
        {23788, "Выбранные каналы"},
        {23789, "Доступные каналы"},
        {23790, "<<-- все"},
        {23791, "все -->>"},
        {10500, "%s"},
        {10015, "Каналы разных линий не могут использоваться в одной локационной группе!"},
    };
    return entries;
}

void AddSchemeStrings(platform::StringTable& table)
{
    // The literals are read as UTF-8, which the Russian texts need.
    for (const StringEntry& e : StringEntries())
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace schemes
