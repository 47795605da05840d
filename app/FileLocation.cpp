/*
 * Converts a measurement record's location fields to the caller's signed type and scheme values,
 * in an order that depends on the type.
 */
#include "FileLocation.h"

#include "FileHeaders.h"

void CFileLocation::Take(const TAG_MEAS_HEADER& rec, int32_t& type, int32_t scheme[6])
{
    type = int32_t(rec.dwLocType);
    if (rec.dwLocMask == 0 || rec.dwLocType == 0 || rec.dwLocScheme[0] == 0) {
        scheme[0] = scheme[1] = scheme[3] = scheme[4] = 0;
        return;
    }
    scheme[0] = int32_t(rec.dwLocScheme[0]);
    scheme[1] = int32_t(rec.dwLocScheme[1]);
    if (rec.dwLocType == kVolumetric) {
        scheme[2] = int32_t(rec.dwLocScheme[3]);
        scheme[3] = 0;
        scheme[4] = 0;
        scheme[5] = 0;
    } else {
        // Record values 10, 20, 30, 40 become 10, 20, kept, 40, 30, kept; a volumetric record
        // gives 10, 20, 40, 0, 0, 0.
        scheme[3] = int32_t(rec.dwLocScheme[3]);
        scheme[4] = int32_t(rec.dwLocScheme[2]);
    }
}
