// The string table of the desk tests (the program's texts these dialogs and heads use) and a GUI
// application for the widget tests, headless.
#include "common/ModuleStrings.h"
#include "files/FileStrings.h"
#include "views/ViewStrings.h"
#include "desk/DeskStrings.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace zk
{

const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable base{
        {151, "Ошибка ввода"},
        {10600, "zkd"},
        {10601, "Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||"},
        {10610, "osc"},
        {10611, "Данные Zelkor OSC (*.osc)|*.osc|Все файлы ( *.* )|*.*||"},
        {168, "Вы уверены, что хотите удалить выделенные строки?\n     \tОбщее число - %d"},
        {10001, "Указан неверный диапазон.\nИсправьте, пожалуйста."},
        {20223, "Сведения об аппаратной и программной части комплекса"},
        {32924, "Заголовок файла изменен.\nСохранить?"},
        {23279, "Скроллинг"},
        // Validation messages of the number edits (%1 and %2: the range).
    };
    // With the texts of the print dialogs.
    static const platform::StringTable table = [] {
        platform::StringTable t = base;
        prn::AddPrintStrings(t);
        // The header dialog's texts, and the program's scheme name it shows.
        hdrs::AddHeaderStrings(t);
        t.Add(20363, QStringLiteral("Линейная"));
        desk::AddDeskStrings(t);
        filestr::AddFileStrings(t);
        AddViewStrings(t); // the views own the shared buttons, units and input messages
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestDesk");
}

} // namespace zk

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Headless even when run by hand or listed at build time (CTest sets it for test runs).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
