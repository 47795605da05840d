// The table of the loading-lines dialog turned into a loading line: the X of every row (whole
// seconds), the Y scaled to whole numbers by the largest count of decimals the Y cells show, the
// pairs ordered by X; and the filter of what may be typed into an X or Y cell.
#pragma once

#include "LoadingLineFile.h"

#include <cstdint>
#include <vector>

class CLinesTable
{
public:
    // X of each row: its leading whole number (0 for empty, "-" or text); a row whose X and Y
    // cells are both empty repeats the previous row's X (the first such row gives 0).
    static std::vector<int32_t> CollectTimes(const std::vector<SLoadingLineRow>& rows);
    // Y of each row times 10^d, d the most characters after the first '.' of any Y cell that holds
    // a number other than 0; empty rows repeat the previous Y as above. *decimals receives d.
    static std::vector<double> CollectValues(const std::vector<SLoadingLineRow>& rows, double* decimals);
    // Characters after the first '.' (an exponent's included); 0 without a '.'.
    static int CountDecimals(const QString& text);
    // Orders the pairs by X; pairs of equal X keep their order.
    static void SortByX(std::vector<int32_t>& x, std::vector<double>& y);
    // What an X or Y cell keeps of typed text: digits, one '.' before any 'e', one small 'e' after
    // a digit, a '-' first or after an 'e'. The selection (start, end) moves left by every dropped
    // character before it.
    static QString FilterNumber(const QString& typed, int* selStart, int* selEnd);
};
