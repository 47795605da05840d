// The string table of the scheme-dialog tests and a GUI application for the widget tests, headless.
#include "SchemeStrings.h"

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
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestSchemes");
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
