// The string table of the project, page-manager and hot-key tests and a GUI application for their
// widgets, headless.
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
    static const platform::StringTable table = [] {
        platform::StringTable t{
            {10600, "zkd"},
            {10601, "Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||"},
            {10610, "osc"},
            {10611, "Данные Zelkor OSC (*.osc)|*.osc|Все файлы ( *.* )|*.*||"},
            {10620, "vfg"},
            {10621, "Настройки измерения скорости (*.vfg)|*.vfg|Все файлы ( *.* )|*.*||"},
            {10630, "lfg"},
            {10631, "Настройки локации (*.lfg)|*.lfg|Все файлы ( *.* )|*.*||"},
            {10640, "cfg"},
            {10641, "Настройки Zelkor (*.cfg)|*.cfg|Все файлы ( *.* )|*.*||"},
        };
        prj::AddProjectStrings(t);
        filestr::AddFileStrings(t);
        AddViewStrings(t); // the views own the shared buttons, units and input messages
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestProject");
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
