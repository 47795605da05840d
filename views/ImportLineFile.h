// The file form of an additional line (.csv, .txt, .nag; ANSI or UTF-16 text): a line starting with
// "!" names the curve; every other line holds a time (whole seconds) and a value separated by
// tabs, blanks or commas (semicolons instead of tabs in a .csv file). Values are kept as integers
// scaled by 10^D, D being the most decimals any value was written with. Lines that carry no
// number (headers, blank or damaged lines) read as time 0 and value 0 and are skipped.
#pragma once

#include "ImpLine.h"

#include <QString>

#include <cstdint>
#include <vector>

class CImportLineFile
{
public:
    // At most this many decimals are kept, so that scaled values stay well inside 32 bits.
    static constexpr int kMaxDecimals = 6;

    struct SResult {
        QString name;
        std::vector<TAGImpPoint> points; // sorted by time
        int32_t nMin = 0;                // from 0: never above 0
        int32_t nMax = 0;                // from 0: never below 0
        double dDecimals = 0;
        unsigned nSkipped = 0;           // lines that carried no data
    };

    // false when the file cannot be opened.
    static bool Read(const QString& path, SResult* out);
    // Characters after the first decimal point of a number text (for a text beginning with the
    // point, its length less one); 0 without a point.
    static int CountDecimals(const QString& text);
    // Sorts by time (equal times keep their order); the (minimum, maximum) of the values from 0.
    static void SortPoints(std::vector<TAGImpPoint>& points, int32_t* min, int32_t* max);
    // The information text after a file was read.
    static QString Summary(const SResult& r);
};
