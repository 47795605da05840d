// Sensor-coordinate text files of the scheme dialogs: the file read whole as UTF-16 (with its
// byte-order mark), UTF-8 or ANSI text, the field separator by the file's extension (';' in ".csv"
// files, '|' in others), and the sensor a line's first field names: "5" channel 5, "5(2)" channel 5
// image 2, or the sensor's full name (two numbers in it, e.g. a board and a line).
#pragma once

#include "location/LocRecords.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CSensorCoordFile
{
public:
    // The file's lines (the header included, line ends removed); false when it cannot be opened.
    static bool ReadLines(const QString& path, QStringList* lines);
    static QChar Separator(const QString& path);
    // The sensor a designation names among the points (the first with that channel and image, or
    // with that full name); -1 for none.
    static int FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                          const std::function<QString(int32_t channel, int32_t image)>& fullName);
    // The leading integer of a text (after white space, an optional sign); 0 when there is none
    // or when it does not fit 64 bits (*ok false then).
    static int64_t LeadingInt(const QString& s, bool* ok = nullptr);
    // The whole text is one integer (white space around it allowed).
    static bool WholeInt(const QString& s, int64_t* value);
};
