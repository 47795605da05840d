// The string table of the GL test program and a GUI application on the X server the tests run
// under (the GL windows need one).
#include "common/ModuleStrings.h"
#include "files/FileStrings.h"
#include "views/ViewStrings.h"
#include "views3d/Views3DStrings.h"
#include "windows/WndStrings.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace zk
{

const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable table = [] {
        platform::StringTable t{
        };
        filestr::AddFileStrings(t);
        AddViewStrings(t);
        wnds::AddWindowsStrings(t);
        dwnd::AddDataWndStrings(t);
        AddViews3DStrings(t);
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestViews3DGL");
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
