// Objects the vessel and volume groups' tests locate on, and the hits their sources give: a box
// located in space by its corner sensors, a sphere searched on its grid and a vessel located by its
// surface model.
#pragma once

#include "LocTestEnv.h"

#include "common/TextField.h"
#include "location/Group.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace loctest
{

// Volumetric record: a box of 2 x 1.5 x 1 m with a sensor in each corner, every sensor its own
// channel, 5 mm/us, an 800 us event window.
inline CGroup BoxRecord()
{
    CGroup r;
    r.m_nType = LOC_TYPE_VOLUME;
    r.m_strName = QStringLiteral("Box");
    r.m_nLength = 2000;
    r.m_nWidth = 1500;
    r.m_nHeight = 1000;
    r.m_nVelocity = 5000;
    r.m_nCutoffZone = 4000; // window 800 us
    for (int x : {0, 2000})
        for (int y : {0, 1500})
            for (int z : {0, 1000})
                r.m_aPoints3D.push_back({int32_t(r.m_aPoints3D.size()), 0, x, y, z, 0});
    r.m_nChannels = 8;
    return r;
}

// The distances from a point of space to each sensor of a volumetric record.
inline std::vector<double> SpaceDistances(const CGroup& r, const std::array<double, 3>& source)
{
    std::vector<double> d;
    for (const CLocalPoint3D& p : r.m_aPoints3D)
        d.push_back(std::hypot(p.nX - source[0], p.nY - source[1], p.nZ - source[2]));
    return d;
}

// A point of a sphere given by its latitude and longitude (rad), on the unit sphere.
inline std::array<double, 3> UnitVector(double latitude, double longitude)
{
    return {std::cos(latitude) * std::cos(longitude), std::cos(latitude) * std::sin(longitude),
            std::sin(latitude)};
}

// A sphere of 4 m diameter, the arbitrary antenna's grid of 20 mm cells, a wave of 3000 m/s: eight
// sensors in two belts, at latitudes -0.6 and 0.6 rad, four to a belt, the upper belt turned by 45
// degrees.
inline CGroup GridSphere()
{
    constexpr double kPi = std::numbers::pi, R = 2000;
    CGroup r;
    r.m_nType = LOC_TYPE_SPHERE;
    r.m_strName = QStringLiteral("Sphere");
    r.m_nWidth = int32_t(2 * R);
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3060; // fastest wave, m/s
    r.m_nAntenna = ANTENNA_ARBITRARY;
    r.m_nCellSize = 20;
    r.m_nMaxRegion = 10000;
    r.m_nMinBurstHits = 3;
    r.m_nMaxUsedHits = 8;
    r.m_dAttenuation = 0;
    r.m_PackFilter.nDuration = 6000;
    r.m_PackFilter.nDeadTime = 1;
    for (double lat : {-0.6, 0.6})
        for (int k = 0; k < 4; ++k) {
            const double lon = k * kPi / 2 + (lat > 0 ? kPi / 4 : 0);
            r.m_aPoints3D.push_back(
                {int32_t(r.m_aPoints3D.size()), 0, RoundToInt(lon * R), RoundToInt(lat * R), 0, 0});
        }
    r.m_nChannels = 8;
    return r;
}

// Where a sphere's sensor stands, on the unit sphere (its coordinates are arcs in mm).
inline std::array<double, 3> SensorOnSphere(const CGroup& sphere, size_t i)
{
    const double R = sphere.m_nWidth / 2.0;
    const CLocalPoint3D& p = sphere.m_aPoints3D[i];
    return UnitVector(p.nY / R, p.nX / R);
}

// The hits of a source on the sphere at (latitude, longitude), emitted at t0 us, with an
// amplitude of dB: the waves along great circles.
inline std::vector<TAG_EV_DATA_OUT> SphereSourceHits(const CGroup& sphere, double latitude, double longitude,
                                                     int64_t t0, uint16_t dB = 70)
{
    const std::array<double, 3> s = UnitVector(latitude, longitude);
    std::vector<double> d;
    for (size_t i = 0; i < sphere.m_aPoints3D.size(); ++i) {
        const std::array<double, 3> u = SensorOnSphere(sphere, i);
        d.push_back(sphere.m_nWidth / 2.0 * std::acos(std::clamp(u[0] * s[0] + u[1] * s[1] + u[2] * s[2], -1.0, 1.0)));
    }
    return HitsAt(d, t0, dB);
}

// A vessel of 2 m diameter with a 4 m shell and 2:1 heads 0.5 m deep, located by the vessel
// surface model of the arbitrary antenna (cells of 20 mm, a wave of 3000 m/s): twelve sensors in
// three rings on the shell, 500, 2000 and 3500 mm from head 1's seam, at azimuths 0, 90, 180 and
// 270 degrees.
inline CGroup SurfaceModelVessel()
{
    constexpr double kPi = std::numbers::pi;
    CGroup r;
    r.m_nType = LOC_TYPE_CYLINDER;
    r.m_strName = QStringLiteral("Vessel");
    r.m_nWidth = 2000;
    r.m_nLength = 4000;
    r.m_nHead1Depth = r.m_nHead2Depth = 500;
    r.m_bHead1 = r.m_bHead2 = 1;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3000; // fastest wave, m/s
    r.m_nAntenna = ANTENNA_ARBITRARY;
    r.m_nCellSize = 20;
    r.m_nMaxRegion = 10;
    r.m_nMinBurstHits = 3;
    r.m_nMaxUsedHits = 12;
    r.m_PackFilter.nDuration = 9000;
    r.m_PackFilter.nDeadTime = 1;
    for (int axial : {500, 2000, 3500})
        for (int k = 0; k < 4; ++k)
            r.m_aPoints3D.push_back(
                {int32_t(r.m_aPoints3D.size()), 0, axial, RoundToInt(k * kPi / 2 * 1000), 0, 0});
    r.m_nChannels = 12;
    return r;
}

// The hits of a source on a vessel's shell (along it from head 1's seam and round it, mm), emitted
// at t0 us: the waves along the unrolled shell, the shorter way round.
inline std::vector<TAG_EV_DATA_OUT> ShellSourceHits(const CGroup& vessel, double along, double round, int64_t t0,
                                                    uint16_t dB = 70)
{
    const double circumference = std::numbers::pi * vessel.m_nWidth;
    std::vector<double> d;
    for (const CLocalPoint3D& p : vessel.m_aPoints3D)
        d.push_back(std::hypot(p.nX - along, std::remainder(p.nY - round, circumference)));
    return HitsAt(d, t0, dB);
}

} // namespace loctest
