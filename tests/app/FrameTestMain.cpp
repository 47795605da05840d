// Runs the frame's command tests inside the program's own application object (its recent lists and
// its Qt translations), in a fixed time zone, with the per-user profile in a folder of its own. Without
// a platform named they run on the X server when there is one (a walk run by hand under xvfb-run
// opens the 3-D windows and the print dialog as the program does), else headless.
#include "ZELKOR16RApp.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    setenv("TZ", "UTC", 1);
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    CZELKOR16RApp app(argc, argv);
    QTemporaryDir profile;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
    return RUN_ALL_TESTS();
}
