// The additional line of a plot area: the points of a loading curve (time in seconds, a value
// scaled by 10^decimals) shown on a second Y axis, with the tidy range of that axis, and the part
// of the curve a view shows: the points inside the visible time span, with the line's values at the
// span's ends interpolated.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TAGImpPoint {
    int32_t x; // time, s
    int32_t y; // value x 10^decimals
};
static_assert(sizeof(TAGImpPoint) == 8);

class CImpLine
{
public:
    // capacity points to hold; false for 0 or when memory fails.
    bool Create(unsigned capacity);
    void SetPoints(const TAGImpPoint* pts, unsigned count);

    // The tidy range of the second axis for values from min to max: (low, high).
    static void NiceRange(int32_t min, int32_t max, double decimals, int32_t* low, int32_t* high);
    // The integer interpolation between two points at time t, truncating.
    static int32_t Interpolate(const TAGImpPoint& a, const TAGImpPoint& b, int32_t t);
    // The vertices drawn for the visible span xs..xe (seconds): a start point, the points inside,
    // and the interpolated end; empty with fewer than two points or when no point reaches xs.
    std::vector<TAGImpPoint> VisiblePart(int32_t xs, int32_t xe) const;

    uint32_t nCount = 0;
    std::vector<TAGImpPoint> pPoints;
    int32_t nMode = 1;
    int32_t nYMax = 10;
    int32_t nYMin = 0;
    QString szText; // the value text drawn last, kept to erase it
    int32_t nThickness = 1;
    uint32_t crColor = 0;
};
