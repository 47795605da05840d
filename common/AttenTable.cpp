/*
 * Finds the table segment that holds a distance and interpolates on it; the coefficient is the
 * amplitude drop from the first point, divided by that distance.
 */
#include "AttenTable.h"

float AttenAmpAt(const TAGAttenPoint* table, int count, float x)
{
    if (!table || count <= 0)
        return 0.0f;
    // Written as a negation so that a NaN distance also ends here.
    if (!(x > table[0].fDist))
        return table[0].fAmp;
    int i = 1;
    while (i < count && table[i].fDist < x)
        ++i;
    if (i >= count)
        return table[count - 1].fAmp;
    const float d0 = table[i - 1].fDist;
    const float a0 = table[i - 1].fAmp;
    const float d1 = table[i].fDist;
    const float a1 = table[i].fAmp;
    // The search leaves d0 < x <= d1, so the divisor is positive; points (1, 0) and (3, -10) at x
    // = 2 give 5 - 10 = -5.
    return (d1 * a0 - a1 * d0) / (d1 - d0) + (a1 - a0) * x / (d1 - d0);
}

float AttenCoefAt(const TAGAttenPoint* table, int count, float x)
{
    if (!table || count <= 0 || x == 0.0f)
        return 0.0f;
    return (table[0].fAmp - AttenAmpAt(table, count, x)) / x;
}
