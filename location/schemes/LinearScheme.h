// The sensors of a linear location group along a line of length L, without a window: the automatic
// placement (evenly when none is placed, into the largest gaps otherwise), the sorting, the column
// setting in its four modes, the import of positions from a text file and the final order by
// position.
#pragma once

#include "location/LocRecords.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CLinearScheme
{
public:
    // Column modes: count, width in %, width in % between the outer sensors, width in mm.
    enum : int32_t { COL_COUNT = 0, COL_PERCENT = 1, COL_PERCENT_NM = 2, COL_MM = 3 };

    // The column value shown in a mode, from the column count c, and back.
    static float ColumnValue(int32_t mode, float c, uint32_t n, int32_t L);
    static float ColumnCount(int32_t mode, float v, uint32_t n, int32_t L);
    static QString FormatColumnValue(int32_t mode, float v);

    // Ascending image code, then channel (unsigned); stable.
    static void SortSensors(std::vector<CLocalPoint>& points);
    // "Расставить": evenly when no sensor is placed (X 0 means not placed), else into the gaps.
    static void PlaceSensors(std::vector<CLocalPoint>& points, int32_t L);
    static void FillGaps(std::vector<CLocalPoint>& points, int32_t L);
    // Bubble passes until the sensors are in ascending X.
    static void SortByPosition(std::vector<CLocalPoint>& points);

    // The result of an import: lines taken, lines skipped (their numbers from 1, the header line
    // counted), and whether the file could be read at all.
    struct SImport {
        bool opened = false;
        int taken = 0;
        QStringList skipped;
    };
    // Positions from a text file: ';' separates the fields of a ".csv" file, '|' those of others;
    // the first line is a header. The first field names the sensor ("5", "5(2)" or its full name
    // as `fullName` gives it), the second its position. A position outside 0..L, an unknown sensor
    // or an unreadable line is skipped and reported.
    static SImport Import(const QString& path, std::vector<CLocalPoint>& points, int32_t L,
                          const std::function<QString(int32_t channel, int32_t image)>& fullName);
    // One line's fields: the sensor's index in points, or -1.
    static int FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                          const std::function<QString(int32_t channel, int32_t image)>& fullName);
};
