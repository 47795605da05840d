// The unrolled frustum of a conical vessel, without a window: the annular sector of its developed
// surface (radii, direction, opening angle, the square drawing extent and its offsets), the
// conversion between surface coordinates (g along a generatrix from base circle 1, a the arc round
// the axis) and plane coordinates of the sector, the sensors per belt with their balancing, the
// automatic layout with seam copies and zones, belt moves that keep every point's angle, the bounds
// of a typed position, new zones from the plane zone builder and the distances the frame needs.
//
// A vertical vessel stores every plane pair turned a quarter, (x, y) -> (y, -x), and shows the
// surface pair as (a, -g).
#pragma once

#include "VesselScheme.h"

#include "location/setup/PlanarZoneBuilder.h"

#include <cstdint>
#include <vector>

class CConeScheme
{
public:
    // L the slant length, D1 and D2 the base diameters. False (nothing usable) for equal radii,
    // which make a cylinder and no sector.
    bool Init(int32_t L, int32_t D1, int32_t D2, bool vertical);

    // (p, q) converted in place: surface to plane (toPlane) or back; no rounding.
    void ConvertPoint(double& p, double& q, bool toPlane) const;
    // The typed surface pair lies on the cone: 0 <= g <= L and |a| <= e(g).
    bool InBounds(int64_t g, int64_t a) const;
    // Half the belt circumference at generatrix position g, rounded.
    int32_t HalfTurn(double g) const;
    // Sensors per belt for N sensors on K belts, balanced to N in total.
    std::vector<int32_t> BeltCounts(uint32_t N, int32_t K) const;
    // Lays the sensors out on K belts, appends the seam copies, forms the zones between the belts
    // and stores the plane coordinates. Points beyond the sensors are dropped first.
    void PlaceSensors(CVesselScheme& s, int32_t K);
    // The plane arrays from the stored integer coordinates (a group opened with zones).
    void TakeStoredPoints(const CVesselScheme& s);
    // Belt positions from the seam copies (g, or -g on a vertical vessel).
    void OnSensorsMoved(CVesselScheme& s) const;
    // Every point within 1 mm of generatrix position a moves to b, keeping its angle.
    void MoveBelt(CVesselScheme& s, int32_t a, int32_t b);
    // Point pos to the surface pair (X, Y) as shown; its first seam copy one turn further round.
    void MoveSensor(CVesselScheme& s, int32_t pos, int32_t X, int32_t Y);
    // The shown surface pair of point pos, rounded.
    void SurfaceOf(const CVesselScheme& s, int32_t pos, int32_t& X, int32_t& Y) const;
    // New zones from the plane zone builder: seam-copy zones only where they repeat another.
    void CreateZones(CVesselScheme& s, const CPlanarZoneBuilder::Progress& progress = {}) const;
    uint32_t GetRequiredCutoff(const CVesselScheme& s) const;
    int32_t GetMaxDistance() const;

    int32_t m_L = 0, m_R1 = 0, m_R2 = 0, m_Rmax = 0, m_Rmin = 0;
    double m_k = 0;
    int32_t m_rho1 = 0, m_rho2 = 0, m_rhoMax = 0, m_rhoMin = 0;
    int32_t m_dir = 1, m_off = 0, m_nWide = -1;
    double m_theta = 0;
    float m_thetaDeg = 0, m_alpha = 0;
    int32_t m_w = 0, m_h = 0, m_S = 0;
    double m_X0 = 0, m_Y0 = 0;
    bool m_bVertical = false;
    std::vector<double> m_PlaneX, m_PlaneY; // unrounded plane coordinates of every point

private:
    void Store(CVesselScheme& s, size_t i, double x, double y);
};
