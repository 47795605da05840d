// An ascending list of bounds that tells in which interval a value lies, under one of three
// comparison rules (mode):
//   0  interval i holds x < b[i] (upper bounds exclusive);
//   1  interval i holds x <= b[i] (upper bounds inclusive);
//   2  interval 0 holds x < b[0], interval i >= 1 holds b[i-1] <= x <= b[i] (closed ranges).
// The first interval whose test holds is the answer; n (the number of bounds) when none holds, for
// a NaN, and for every value under any other mode. An empty table answers 0.
// The bounds are kept in the order they were added; nothing sorts them.
#pragma once

#include "CritData.h"

#include <cstdint>
#include <vector>

class CIntervalTable
{
public:
    CIntervalTable() = default;
    // Takes count values in order and the mode; with no values the table stays empty (mode 0).
    CIntervalTable(const double* values, uint32_t count, int32_t mode);
    // Takes the record's first count bounds (at most the 20 it holds) and the mode; empty for none.
    CIntervalTable(const TAGIntervalBounds* bounds, int32_t mode);

    void Add(double value) { m_arrBounds.push_back(value); }
    int GetSize() const { return int(m_arrBounds.size()); }
    double operator[](int i) const { return m_arrBounds[size_t(i)]; }

    // The interval of x, 0 to n.
    unsigned FindInterval(double x) const;
    // Writes the bounds (at most 20) and their number into the record and returns 1; bounds past
    // them and the reserved bytes keep their values. 0, nothing written, for no record.
    int GetBounds(TAGIntervalBounds* bounds) const;

    int32_t mode = 0;

private:
    std::vector<double> m_arrBounds;
};
