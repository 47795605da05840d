// The string table of the test program (the texts of the 3-D views and the view framework, and
// the program texts they use) and a GUI application for the message boxes.
#include "common/ModuleStrings.h"
#include "files/FileStrings.h"
#include "views/ViewStrings.h"
#include "views3d/Views3DStrings.h"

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
        AddViews3DStrings(t);
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestViews3D");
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
