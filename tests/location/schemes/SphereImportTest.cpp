// The sensor-coordinate files of the combined sphere: the separator by the file name, names with
// one number (channel, optionally "(k)"), with two (the display name), empty or unknown names,
// and places off the sphere, which are passed over.
#include "SphereImport.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace
{

std::vector<CLocalPoint> Points()
{
    // Channels 0..5, the last a copy 2 of channel 4.
    return {{0, 0, 1, 1, 0}, {1, 0, 1, 1, 0}, {2, 0, 1, 1, 0}, {3, 0, 1, 1, 0}, {4, 0, 1, 1, 0}, {4, 2, 1, 1, 0}};
}

QString Display(int32_t channel, int32_t image)
{
    QString s = QStringLiteral("%1/%2").arg(channel / 4 + 1).arg(channel % 4 + 1);
    return image ? s + QStringLiteral("(%1)").arg(image) : s;
}

TEST(SphereImport, SeparatorByName)
{
    const struct {
        const char* name;
        char sep;
    } cases[] = {{"a.csv", ';'}, {"A.CSV", ';'}, {"a.Csv", ';'}, {"a.txt", '|'}, {"csv", '|'}, {"a.csv.bak", '|'}};
    for (const auto& c : cases)
        EXPECT_EQ(CSphereImport::SeparatorFor(QString::fromLatin1(c.name)), QLatin1Char(c.sep)) << c.name;
}

TEST(SphereImport, NamesFindTheirSensors)
{
    const std::vector<CLocalPoint> p = Points();
    const struct {
        const char* name;
        int sensor;
    } cases[] = {
        {"5", 4},     {" 5 ", 4}, {"5(2)", 5}, {"5(3)", -1}, {"1", 0}, {"7", -1},
        {"2/1", 4},   {"2/1(2)", 5}, {"1/3", 2}, {"", -1},   {"   ", -1}, {"abc", -1}, {"1/2/3", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSphereImport::FindSensor(QString::fromLatin1(c.name), p, Display), c.sensor) << c.name;
}

TEST(SphereImport, LinesMoveSensorsOnTheSphereOnly)
{
    std::vector<CLocalPoint> p = Points();
    const QStringList lines = {
        QStringLiteral("5;100;200\r\n"),   // channel 5: sensor 4
        QStringLiteral(";300;400\r\n"),    // empty name
        QStringLiteral("9;1;1\r\n"),       // no such channel
        QStringLiteral("1;6284;0\r\n"),    // beyond a turn (R = 1000)
        QStringLiteral("2;10;-1571\r\n"),  // beyond the south pole
        QStringLiteral("3;6283;-1570\n"),  // on the sphere
        QStringLiteral("4;-1;0\n"),        // a negative longitude
    };
    EXPECT_EQ(CSphereImport::Apply(lines, QLatin1Char(';'), 1000, p, Display), 2);
    EXPECT_EQ(p[4].nX, 100);
    EXPECT_EQ(p[4].nY, 200);
    EXPECT_EQ(p[2].nX, 6283);
    EXPECT_EQ(p[2].nY, -1570);
    for (int i : {0, 1, 3})
        EXPECT_EQ(p[size_t(i)].nX, 1) << i;
}

TEST(SphereImport, ReadsAFileAfterItsHeading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sensors.TXT"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("name|lon|lat\r\n5|100|200\r\n1/2|300|-400\r\n");
    f.close();
    std::vector<CLocalPoint> p = Points();
    EXPECT_EQ(CSphereImport::ReadFile(path, 1000, p, Display), 2);
    EXPECT_EQ(p[4].nX, 100);
    EXPECT_EQ(p[1].nY, -400);
    EXPECT_EQ(CSphereImport::ReadFile(dir.filePath(QStringLiteral("missing.csv")), 1000, p, Display), -1);
}

} // namespace
