// The string table of the oscillogram-window tests (their texts and the program's they show) and a
// GUI application for the widget tests, headless.
#include "WndStrings.h"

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
        platform::StringTable t{
            {21212, "асинхр."},
            {21213, "мастер"},
            {21214, "слейв"},
            {21215, "м./сл."},
        };
        filestr::AddFileStrings(t);
        AddViewStrings(t);
        oscs::AddOscStrings(t);
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestOscWindows");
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
