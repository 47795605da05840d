// The string table of the stored-file head tests (the file heads' own texts) and a headless
// application.
#include "common/ModuleStrings.h"
#include "files/FileStrings.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace zk
{

const platform::StringTable& ModuleStrings()
{
    static const platform::StringTable table = [] {
        platform::StringTable t;
        filestr::AddFileStrings(t);
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestFiles");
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
