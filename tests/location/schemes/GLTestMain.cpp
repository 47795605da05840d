// The string table of the scheme GL tests and a GUI application on the X server they run under
// (the rotating view needs one).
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
        t.Add(151, QStringLiteral("Ошибка ввода"));
        filestr::AddFileStrings(t);
        AddViewStrings(t); // the views own the shared buttons, units and input messages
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
