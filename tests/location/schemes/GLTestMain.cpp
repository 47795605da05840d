// The string table of the scheme GL tests and a GUI application on the X server they run under
// (the rotating view needs one).
#include "SchemeStrings.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"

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
        t.Add(10814, QStringLiteral("OK"));
        t.Add(10815, QStringLiteral("Отмена"));
        t.Add(151, QStringLiteral("Ошибка ввода"));
        t.Add(20428, QStringLiteral("(мм)"));
        t.Add(20429, QStringLiteral("(см)"));
        t.Add(20430, QStringLiteral("(дм)"));
        t.Add(20431, QStringLiteral("(м)"));
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestSchemesGL");
}

} // namespace zk

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Without an X server (listing the tests at build time) the program still starts.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
