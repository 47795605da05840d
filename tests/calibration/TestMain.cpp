// The string table of the calibration tests (the calibration's texts, the channel selection list's
// and the program's few shared ones) and a GUI application for the widget tests, headless.
#include "ClbStrings.h"
#include "SchemeStrings.h"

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
            // The input message the stored data own.
            {151, "Ошибка ввода"},
            // The program's time-marker and file texts the calibration run uses.
            {21049, "Контроль уровня шума начат"},
            {21051, "Контроль уровня шума успешно завершен"},
            {21053, "Контроль уровня шума прерван"},
            {21054, "Предв. калибровка начата"},
            {21056, "Предв. калибровка успешно завершена"},
            {21058, "Предв. калибровка прервана"},
            {21064, "Калибровка начата"},
            {21065, "Калибровка успешно завершена"},
            {21067, "Калибровка прервана"},
            {10017, "Неверный файл локации!"},
        };
        clb::AddCalibrationStrings(t);
        clbrun::AddRunStrings(t);
        schemes::AddSchemeStrings(t);
        filestr::AddFileStrings(t);
        AddViewStrings(t); // the views own the shared buttons, units and input messages
        return t;
    }();
    return table;
}

QString ModuleAppName()
{
    return QStringLiteral("TestCalibration");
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
