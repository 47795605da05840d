// CSphereMap: the flat maps of a spherical vessel's surface on which triad and quad antennas are
// solved, and the folded layout the location window shows. The map is either a row of n meridian
// gores (each the lens between two circular arcs through both poles) or, with n = 0, the net of a
// cube of face side s (a quarter meridian): four side faces along X in [0, 4s], |Y| <= s/2, and the
// top and bottom faces attached to the first one.
#pragma once

#include "common/PlanePredicates.h"

#include <cstdint>

class CSphereMap
{
public:
    // Map constants for a sphere of radius R (mm) and n gores (0: the cube net).
    void Setup(double radius, int32_t gores);

    // 1 when the point lies on the map.
    int IsOnScheme(const ZPOINT& p) const;
    // The point of the cube net in the folded layout of the window (gores: unchanged).
    ZPOINT MapToDisplay(const ZPOINT& p) const;

    int32_t m_nGores = 0;    // n
    double m_dArcRadius = 0; // rho: radius of a gore's bounding arcs
    double m_dGoreWidth = 0; // w: width of a gore at the equator
    double m_dArcOffset = 0; // h: distance of an arc's centre from the gore's middle line
    double m_dQuarter = 0;   // s = R * pi / 2
    double m_dRadius = 0;
    int32_t m_nCircumference = 0; // C = round(4s)
    int32_t m_nHalfFace = 0;      // a = round(s / 2)
    int32_t m_nFace = 0;          // S = round(s)
};
