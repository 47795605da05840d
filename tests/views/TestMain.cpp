// The string table of the test program (the texts of the data windows, and the few program texts
// their dialogs use) and a GUI application for the widget tests.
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
        filestr::AddFileStrings(t);
        AddViewStrings(t);
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestViews");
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
