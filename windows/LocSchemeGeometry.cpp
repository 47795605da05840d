/*
 * Works out the plot layout of a location scheme from its kind, extents and ring values. Compute
 * reads and overwrites the same members (nH, nV, nBars, nMargin), so they must be filled afresh
 * before each call: a second run would enlarge a cylinder again. A margin rule common to the known
 * kinds follows the switch; an unknown kind returns before it.
 */
#include "LocSchemeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

// PiCeil(100) is 315, from 314.16.
int CLocSchemeGeometry::PiCeil(int x)
{
    return int(std::ceil(std::numbers::pi * double(x)));
}

void CLocSchemeGeometry::Compute()
{
    const double pi = std::numbers::pi;
    switch (nKind) {
    case LINEAR:
        nGraphType = 4;
        nGraphVariant = 0;
        // At most one bar per unit of nH: 200 bars over an nH of 50 become 50.
        if (nH >= 0)
            nBars = std::min(nBars, unsigned(nH));
        bBars = true;
        nOx = nOy = 0;
        nDivX = 5;
        nDivY = 6;
        break;
    case PLANAR:
    case TANK:
        nGraphType = 3;
        nGraphVariant = 0;
        nOx = nOy = 0;
        bGreyOnReset = true;
        break;
    case CYLINDER:
    case CONE: {
        const bool cone = nKind == CONE;
        nGraphType = cone ? 14 : 9;
        // The code goes above the low 16 bits: code 2 with variant 1 gives 131073.
        nGraphVariant = nVariantCode * 65536 + nVariant;
        const int rings = nR1 + nR2;
        // A nonzero variant unrolls the surface horizontally, zero vertically. Cylinder, variant
        // 1, code 0, nH 100, nV 500, rings 20 and 30: h is 315, nV 600, nOy -600, nOx -315 and nH
        // 630. With code 2, nV is 550 and nOy -30.
        if (nVariant != 0) {
            const int h = PiCeil(nH);
            if (cone) {
                if (nVariantCode == 2) {
                    nV += rings;
                    nOy = -nR1;
                } else {
                    nOy = -nV;
                }
            } else {
                nV += nVariantCode == 2 ? rings : 2 * rings;
                nOy = nVariantCode == 2 ? -nR2 : -nV;
            }
            nOx = -h;
            nH = 2 * h;
        } else {
            const int v = PiCeil(nV);
            if (cone) {
                if (nVariantCode == 2) {
                    nH += rings;
                    nOx = -nR1;
                } else {
                    nOx = 0;
                }
            } else {
                nH += nVariantCode == 2 ? rings : 2 * rings;
                nOx = nVariantCode == 2 ? -nR1 : 0;
            }
            nOy = -v;
            nV = 2 * v;
        }
        nDivY = 6;
        break;
    }
    case SPHERE:
        nGraphType = 10;
        nGraphVariant = nVariant;
        // Must precede the change of nV. An nV of 1000 gives nH 6283, nOy -1571 and nV 3142, twice
        // the rounded origin so that the range stays symmetric about 0.
        nH = int(std::lround(double(nV) * 2 * pi));
        nOx = 0;
        nOy = int(std::lround(double(nV) * (-pi / 2)));
        nV = 2 * std::abs(nOy);
        nDivY = 4;
        nDivX = nVariant != 0 ? 8 : nR1;
        break;
    case HEAD: {
        nGraphType = 11;
        nGraphVariant = 0;
        // A square centred on 0: nH 1000 and nV 50 give origins of -1050 and extents of 2100.
        const int t = nH + nV;
        nOx = nOy = -t;
        nH = nV = 2 * t;
        nDivX = nDivY = 8;
        break;
    }
    case PICTURE:
        nGraphType = 13;
        nGraphVariant = 0;
        nOx = nOy = 0;
        bPicture = true;
        break;
    case VELOCITY:
        nGraphType = 4;
        nGraphVariant = nTimeScale + nVariant + 1;
        if (nTimeScale)
            nH *= 1000;
        nOx = nOy = 0;
        bBars = true;
        nDivY = 5;
        break;
    default:
        return;
    }
    // The margin is kept for the planar scheme; the linear scheme takes the variant there; every
    // other scheme is drawn without one.
    if (nKind == LINEAR)
        nMargin = nVariant;
    else if (nKind != PLANAR)
        nMargin = 0;
}
