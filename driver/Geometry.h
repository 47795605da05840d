// Distances on the test object along which acoustic waves travel: straight on a plate, the
// shorter way round on a cylinder's unrolled surface, along great circles on a sphere, and along
// a line (a pipe or a rod seen as one-dimensional).
#pragma once

#include "Scenario.h"

namespace zkdrv
{

class CGeometry
{
public:
    explicit CGeometry(const SimObject& object) : m_object(object) {}

    // Path length in metres between two points given in the object's coordinates (plate x, y;
    // cylinder arc length and axial position; sphere longitude and latitude in degrees; line x).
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

private:
    SimObject m_object;
};

} // namespace zkdrv
