/*
 * Builds the default criterion records, clearing each one completely before its fields are set,
 * because the reserved bytes are stored along with the rest.
 */
#include "CritData.h"

#include "IntervalTable.h"

#include <cstring>

TAGAmpCritData DefaultAmpCrit()
{
    TAGAmpCritData rec;
    std::memset(&rec, 0, sizeof(rec));
    rec.nShow = 0;
    rec.nChoice = 1;
    rec.nVariant = 0;
    rec.nMaterial = -1;
    rec.nObject = -1;
    rec.nA1 = 100;
    rec.nA2 = 90;
    rec.nN1 = 3;
    rec.nN2 = 10;
    return rec;
}

TAGGbtCritData DefaultGbtCrit()
{
    TAGGbtCritData rec;
    std::memset(&rec, 0, sizeof(rec));
    const double intensity[2] = {60.0, 80.0};
    const double activity[2] = {5.0, 10.0};
    CIntervalTable(intensity, 2, 2).GetBounds(&rec.Intensity);
    CIntervalTable(activity, 2, 2).GetBounds(&rec.Activity);
    // Both ends count, so the hold starts at 301, one second after loading ends at 300.
    rec.Cycle1 = {0, 300, 301, 2100};
    rec.nCycle2 = 0;
    // Filled although the cycle is off, so that switching it on finds usable times.
    rec.Cycle2 = {2400, 2700, 2701, 3300};
    return rec;
}

void SetJbtDefaultBounds(TAGJbtCritData& rec, int32_t mode)
{
    if (mode != 0) {
        rec.fA = 100.0f;
        rec.fB = 500.0f;
        rec.fC = 3000.0f;
    } else {
        rec.fA = 10.0f;
        rec.fB = 50.0f;
        rec.fC = 300.0f;
    }
}

TAGJbtCritData DefaultJbtCrit()
{
    TAGJbtCritData rec;
    std::memset(&rec, 0, sizeof(rec));
    SetJbtDefaultBounds(rec, 0);
    return rec;
}
