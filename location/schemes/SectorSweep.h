// The sector sweep of a spherical vessel: the sphere unrolled into one lens-shaped gore per sensor
// of a belt, reaching from the bottom pole to the top pole. Sensors sit on the left edge of their
// gore and are drawn again, as images, on the right edge of the neighbouring gore; the poles are
// drawn at the tip of every gore. This class places the sensors and images, moves a belt sensor
// along its gore edge and builds the triangular zones, on a point list laid out as
//   0 .. n-1               the sensors (top pole code 6, bottom pole code 7, belt sensors code 0)
//   n .. n+s-2             the top pole's images at the top tips of gores 1 .. s-1
//   n+s-1 .. n+2s-3        the bottom pole's images
//   n+2s-2 + b*s + p       belt b's images: sensor p+1 on the right edge of gore p, sensor 0 last.
#pragma once

#include "location/LocRecords.h"

#include <cstdint>
#include <vector>

class CSectorSweep
{
public:
    // D: the sphere's diameter (mm); n sensors; nb belts. False when the scheme cannot be drawn
    // (no belt, or fewer than 3 sensors per belt besides the poles).
    bool Init(double D, uint32_t n, uint32_t nb);

    // The number of points the list holds: n + s * (nb + 2) - 2.
    uint32_t PointListSize() const { return m_n + m_s * (m_nb + 2) - 2; }
    // Positions of the images.
    uint32_t TopImage(uint32_t i) const { return m_n + i - 1; }           // i = 1 .. s-1
    uint32_t BottomImage(uint32_t i) const { return m_n + m_s + i - 2; }  // i = 1 .. s-1
    uint32_t BeltImage(uint32_t b, uint32_t p) const { return m_n + 2 * m_s - 2 + b * m_s + p; }
    // The copy number shown after an image's name (0 for a sensor).
    uint32_t CopyNumber(uint32_t pos) const;

    // Places every sensor and image and replaces the zones by the default triangles (2 * s * nb of
    // them); returns the zone count. A shorter list is filled up with placeholders first.
    uint32_t LayoutSensors(std::vector<CLocalPoint>& points, std::vector<CTriad>& triads) const;
    // The triangles of the strip between two neighbouring belts' edge lists (sensors, then images).
    void BuildBeltZones(const std::vector<CLocalPoint>& points, const std::vector<CLocalPoint>& upper,
                        const std::vector<CLocalPoint>& lower, std::vector<CTriad>& triads) const;
    // First position in the whole list with the channel, X and Y of p; -1.
    int FindPoint(const std::vector<CLocalPoint>& points, const CLocalPoint& p) const;
    // The gore on whose left half X lies; 0 when none.
    int GetSectorOfX(int32_t X) const;
    // Slides sensor pos along the left edge of gore g to height Y, and its image along the right
    // edge of the gore before it.
    void MoveBeltSensor(std::vector<CLocalPoint>& points, uint32_t pos, int g, int32_t Y) const;
    // Rebuilds every triangle from the current positions; a gore whose edge lists stay empty gets
    // no triangle. Returns the zone count.
    uint32_t RebuildZones(const std::vector<CLocalPoint>& points, std::vector<CTriad>& triads) const;

    double R() const { return m_R; }
    double H() const { return m_H; }
    double W() const { return m_W; }
    double Alpha() const { return m_alpha; }
    double Rho() const { return m_rho; }
    double NetWidth() const { return m_netWidth; }
    uint32_t S() const { return m_s; }

private:
    static void AppendTriad(const std::vector<CLocalPoint>& points, std::vector<CTriad>& triads, int a, int b, int c);

    uint32_t m_n = 0, m_nb = 0, m_s = 0;
    double m_R = 0, m_H = 0, m_netWidth = 0, m_W = 0, m_alpha = 0, m_rho = 0;
};
