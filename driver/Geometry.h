// Distances on the test object along which acoustic waves travel: straight on a plate; the
// shorter way round on a cylinder's unrolled surface; the shortest path over the surface of a
// vessel with elliptic heads (see CVesselGeodesic); along great circles on a sphere; straight lines
// of the unrolled cone (around its narrow rim where the straight line would leave the surface);
// along a line (a pipe or a rod seen as one-dimensional); straight through a volume.
#pragma once

#include "Scenario.h"
#include "VesselGeodesic.h"

#include <array>
#include <map>
#include <memory>
#include <string>

namespace zkdrv
{

class CGeometry
{
public:
    explicit CGeometry(const SimObject& object);

    // Path length in metres between two points given in the object's coordinates:
    //   plate x, y; cylinder arc length around and axial position; vessel arc length around (on the
    //   shell's circumference: azimuth x radius) and meridian position from the seam of head 1
    //   (negative on head 1, beyond the shell's length on head 2); sphere longitude and latitude in
    //   degrees; cone azimuth in degrees and distance along the side from the first rim; line x;
    //   volume x, y, z.
    // The vessel's paths take long to find: each pair of points is computed once and kept.
    double Distance(const SimPoint& a, const SimPoint& b) const;
    // Travel time in nanoseconds over that path.
    double TravelNs(const SimPoint& a, const SimPoint& b) const
    {
        return Distance(a, b) / m_object.velocity * 1.0e9;
    }
    // Amplitude lost over that path, dB.
    double LossDb(const SimPoint& a, const SimPoint& b) const
    {
        return Distance(a, b) * m_object.attenuation;
    }
    // Whether a point lies on the object (false with the reason).
    bool OnObject(const SimPoint& p, std::string& why) const;
    // Whether the object's dimensions make a surface (false with the reason).
    static bool Valid(const SimObject& object, std::string& why);

private:
    double ConeDistance(const SimPoint& a, const SimPoint& b) const;

    SimObject m_object;
    std::unique_ptr<CVesselGeodesic> m_vessel;
    mutable std::map<std::array<double, 6>, double> m_known; // vessel distances found
};

} // namespace zkdrv
