// The string table of the scheme-dialog tests and a GUI application for the widget tests, headless.
#include "SchemeStrings.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "files/FileStrings.h"
#include "views/GLSurfaceCheck.h"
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
        // The shared buttons, the input error and the length units' labels (held by lower tables).
        t.Add(151, QStringLiteral("Ошибка ввода"));
        filestr::AddFileStrings(t);
        AddViewStrings(t); // the views own the shared buttons, units and input messages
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
    // The offscreen platform makes no GL context: the dialogs are tested here without their
    // previews (the GL tests draw them), so the previews' surfaces count as made.
    zk::gl::SetSurfaceProbe([](const QOpenGLContext*) { return zk::gl::SurfaceFailure::None; });
    return RUN_ALL_TESTS();
}
