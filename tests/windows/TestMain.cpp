// The string table of the window tests (the texts of the windows and criteria, and the program's
// two button texts) and a GUI application for the widget tests, headless.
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
            // The program's own names of the axes.
            {21020, "Активность импульсов АЭ"},
            {21026, "Амплитуда шума (дБ)"},
        };
        filestr::AddFileStrings(t);
        AddViewStrings(t);
        wnds::AddWindowsStrings(t);
        dwnd::AddDataWndStrings(t);
        locwnd::AddLocWndStrings(t);
        t.Add(23316, QStringLiteral("до:"));
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestWindows");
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
