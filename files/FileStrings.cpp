/*
 * Registers the texts of the file messages under their ids in the string table passed in.
 */
#include "FileStrings.h"

namespace filestr
{

void AddFileStrings(platform::StringTable& table)
{
    static const struct {
        uint32_t id;
        const char* text;
    } kTexts[] = {
        {IDS_FILE_EXISTS, "Файл %s существует. \nПерезаписать его?"},
        {IDS_WRONG_KIND, "Неверный тип файла! \nНевозможно загрузить данные."},
        {IDS_WRONG_VERSION, "Неверная версия файла!\nФайл не загружен."},
        {IDS_WRONG_FILE_TYPE, "Неверный тип файла!\nЧтение невозможно."},
        {IDS_BAD_FILE_VERSION, "Неверная версия файла.\nЗагрузка не осуществлена."},
    };
    // fromUtf8 needs the bytes of the literals to be UTF-8, whatever the local code page.
    for (const auto& [id, text] : kTexts)
        table.Add(id, QString::fromUtf8(text));
}

} // namespace filestr
