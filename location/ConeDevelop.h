// CConeDevelop: a conical shell developed into a flat annular sector, in which straight lines are
// the shortest paths on the cone. Sensor coordinates are given in the developed plane (the axis of
// the plane along the cone's generatrix through azimuth 0, rim 1 at 0); a point found there is
// converted into cone coordinates: the distance from rim 1 along the generatrix and the arc length
// around the axis at that distance. With a non-zero orientation the axis runs along -Y and the
// circumference along X.
#pragma once

#include "common/PlanePredicates.h"

#include <cstdint>

class CConeDevelop
{
public:
    // length between the rims, the two rim diameters (mm). false when the rims are equal (a
    // cylinder has no apex) or a size is not above 0.
    bool Setup(double length, double diameter1, double diameter2);

    // Developed-plane point to cone coordinates (in place).
    void ToConeCoords(ZPOINT& p, int orientation) const;
    // Half the circumference at the point's distance from rim 1: arcs below minus this move up by
    // one circumference.
    int32_t HalfCircumference(const ZPOINT& coneP, int orientation) const;
    void Wrap(ZPOINT& coneP, int orientation) const;

    int32_t m_nS1 = 0; // apex to rim 1 along the generatrix, mm
    int32_t m_nS2 = 0; // apex to rim 2
    int32_t m_nG = 0;  // rounding correction when rim 1 is the narrow end
    int32_t m_nE = 1;  // +1 rim 1 is the narrow end, -1 the wide end
    double m_dR1 = 0;
    double m_dR2 = 0;
    double m_dL = 0;
    double m_dHalfAngle = 0; // half the opening angle of the developed sector
};
