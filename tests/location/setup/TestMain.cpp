// The string table of the location set-up tests and a GUI application for the widget tests,
// headless. Besides the set-up's own texts the table holds the shared texts the dialogs show.
#include "SchemeStrings.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "files/FileStrings.h"
#include "views/ViewStrings.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace zk
{

const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable table = [] {
        platform::StringTable t;
        schemes::AddSchemeStrings(t);
        locsetup::AddSetupStrings(t);
        const std::pair<uint32_t, const char*> shared[] = {
            {151, "Ошибка ввода"},
            {155, "% от общего числа"},
            {168, "Вы уверены, что хотите удалить выделенные строки?\n     \tОбщее число - %d"},
            {198, "Удалить имеющиеся сформированные группы?"},
            {10017, "Неверный файл локации!"},
            {10600, "zkd"},
            {10601, "Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||"},
            {10607, "crg"},
            {10630, "lfg"},
            {10631, "Настройки локации (*.lfg)|*.lfg|Все файлы ( *.* )|*.*||"},
            {20223, "Сведения об аппаратной и программной части комплекса"},
            {20263, "Настройка локационных групп - "},
            {20264, "Группа №%d"},
            {20363, "Линейная"},
            {20364, "Планарная"},
            {20365, "Цилиндр"},
            {20366, "Конус"},
            {20367, "Сфера"},
            {20368, "Днище"},
            {20369, "Объемная"},
            {20370, "Зонная"},
            {20371, "Стенка РВС"},
            {20453, "Рисунок"},
        };
        for (const auto& [id, text] : shared)
            t.Add(id, QString::fromUtf8(text));
        filestr::AddFileStrings(t);
        AddViewStrings(t); // the views own the shared buttons, units and input messages
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestLocSetup");
}

} // namespace zk

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
