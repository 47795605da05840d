// The string table of the location tests (the program's texts the location engine shows) and a
// headless application.
#include "common/ModuleStrings.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

namespace zk
{

// The table is built by the lambda on the first call and kept in a function-local static, so later
// calls return a reference to the same constant object, which stays valid until program exit.
const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable table = [] {
        platform::StringTable t{
            {132, "Файл %s существует. \nПерезаписать его?"},
            {198, "Удалить имеющиеся сформированные группы?"},
            {269, "Параметры локации не сохранены! Сохранить?"},
            {10000, "Неверный тип файла!\nЧтение невозможно."},
            {10008, "В составленных схемах локации использованы несуществующие в комплексе каналы!\n"
                    "Продолжить работу с выбранной локацией?"},
            {10016, "Неверная версия файла.\nЗагрузка не осуществлена."},
            {10017, "Неверный файл локации!"},
            {10600, "zkd"},
            {10630, "lfg"},
            {20226, "Течь"},
            {29980, "Файл %s не является файлом, отфильтрованным по локации, и не будет перезаписан."},
            {20263, "Настройка локационных групп - "},
            {20264, "Группа №%d"},
            {20270, "CreateNewGroup - Ошибка"},
            {20365, "Цилиндр"},
            {20453, "Рисунок"},
            {27082, "&Новая локация"},
            {27084, "Изменить локацию"},
        };
        // These helpers add to the local table before it is returned; once it becomes the const
        // static, no text can be added.
        locwnd::AddLocWndStrings(t);
        dwnd::AddDataWndStrings(t); // the correlation window's axis texts
        AddViewStrings(t);
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("Zelkor");
}

} // namespace zk

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Set before any test runs, so local-time conversions give the same result whatever the
    // machine's zone.
    setenv("TZ", "UTC", 1);
    // An unset or empty variable selects offscreen, which needs no display; a value given by the
    // caller wins. The QApplication constructor reads it, so this must come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a live QApplication, so it stays in scope until the tests have returned.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
