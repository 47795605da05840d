// Sensor coordinates of the combined sphere read from a table file: the first line is a heading;
// each further line holds a sensor's name, its longitude arc and its latitude arc (mm), separated
// by ';' in a ".csv" file and by '|' otherwise. A name with one number is a channel number
// (1-based), optionally followed by "(k)" for the copy k; a name with two numbers is matched
// against the sensors' board-and-line names (whatever numbering the program shows). Lines naming
// no sensor, and coordinates off the sphere, are passed over.
#pragma once

#include "location/LocRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CSphereImport
{
public:
    // The field separator of a file: ';' for a name ending in ".csv" (any case), else '|'.
    static QChar SeparatorFor(const QString& fileName);
    // atoi: leading blanks, a sign, digits; 0 when none.
    static int IntValue(const QString& text);
    // The sensor a name refers to, -1 for none; displayName(channel, image code) gives the
    // board-and-line form of a sensor's name.
    static int FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                          const std::function<QString(int32_t, int32_t)>& displayName);
    // Applies the lines after the heading; a longitude outside 0..2 pi R or a latitude outside
    // +-pi R / 2 leaves the sensor where it is. Returns the number of sensors moved.
    static int Apply(const QStringList& lines, QChar separator, double radius, std::vector<CLocalPoint>& points,
                     const std::function<QString(int32_t, int32_t)>& displayName);
    // Reads the file (UTF-16 or ANSI text) and applies it; -1 when it cannot be opened.
    static int ReadFile(const QString& path, double radius, std::vector<CLocalPoint>& points,
                        const std::function<QString(int32_t, int32_t)>& displayName);
};
