// CVesselHead: one elliptic head of a cylindrical vessel, as the vessel surface model sees it.
// For distances the head is replaced by a spherical cap of the same meridian length and the same
// rim radius (its equivalent sphere); for the search it carries rings of cells from the pole to
// just inside the rim. All lengths are in units of the shell radius.
#pragma once

#include <cstdint>
#include <vector>

// One ring of cells on a head.
struct CVesselRing {
    double m_dArc = 0;       // meridian distance of the ring from the pole
    double m_dAngle = 0;     // polar angle of the ring on the equivalent sphere
    double m_dRadius = 0;    // distance of the ring from the axis
    double m_dCellAngle = 0; // azimuth step between the ring's cells
    int32_t m_nCells = 0;
};

// The arc length of the quarter ellipse with semi-axes 1 and r, summed over about n chords from
// the rim (-1, 0) to the pole (0, r).
double CalcQuarterEllipseArc(double r, int n);

class CVesselHead
{
public:
    // Builds the equivalent sphere and the rings for a head of depth d, cells of edge s (both in
    // shell radii; d > 0, s > 0). False (and an empty head) when the head would have more than
    // maxCells cells.
    bool Build(double depth, double step, int64_t maxCells);
    void Clear();

    double m_dArc = 0;    // meridian length L of the elliptic head, rim to pole
    double m_dSphere = 0; // radius of the equivalent sphere, L / theta
    double m_dAngle = 0;  // half-angle theta of the cap: sin(theta) / theta = 1 / L
    int32_t m_nRings = 0;
    double m_dArcStep = 0;
    double m_dAngleStep = 0;
    double m_dHeight = 0;              // height of the cap along the axis
    std::vector<CVesselRing> m_pRings; // pole first
};
