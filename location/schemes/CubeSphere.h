// The cubic arrangement of a spherical vessel: sensors where the vertices, face centres and edge
// midpoints of an inscribed cube meet the surface (8 to 26 of them, in a fixed order), the net of
// the unfolded cube with the images it needs where a face is drawn twice, the automatic
// placement, the zones for each sensor count, and the conversion between net coordinates and the
// longitude and latitude arcs the operator sees.
//
// Net coordinates (mm of arc): the side faces F0..F3 lie along the equator (face i covers
// i*E <= x <= (i+1)*E, -H <= y <= H); the top face T and the bottom face B are squares attached to
// F0. The point list holds the real sensors first, then (on the net) the images in a fixed order:
// 0', 1', 4', 6', 5', 7', 14', 18', 19', 20', 21', 22', 23'.
#pragma once

#include "location/LocRecords.h"

#include <QPoint>

#include <cstdint>
#include <vector>

class CCubeSphere
{
public:
    explicit CCubeSphere(double R = 0) { SetRadius(R); }
    void SetRadius(double R);

    double R() const { return m_R; }
    double E() const { return m_E; } // a face's edge: a quarter of the circumference
    double H() const { return m_H; } // half of it
    int32_t e() const { return m_e; }
    int32_t h() const { return m_h; }

    // The number of images the net needs for n real sensors (the images of 14 and of 18..23 only
    // when those sensors exist), and the image code and net place of image k.
    static uint32_t ImageCount(uint32_t n);
    static int32_t ImageCode(uint32_t k);
    // Appends the images of n sensors (channel and colour of the sensor they mirror) to the list;
    // a list of fewer than 8 sensors gets none.
    void AppendImages(std::vector<CLocalPoint>& points, uint32_t n) const;

    // Places the sensors and the images (codes 0, 1, 6, 7) and returns t, the number of sensors
    // beyond the first eight, capped at 18.
    uint32_t PlaceSensors(std::vector<CLocalPoint>& points) const;

    // The zones for t: images looked up at n + k on the net (withImages), or replaced by the sensor
    // they mirror (the longitude-latitude variant). A zone naming a point missing from the list is
    // left out; the zone count is returned.
    static uint32_t BuildQuadZones(uint32_t t, const std::vector<CLocalPoint>& points, uint32_t n, bool withImages,
                                   std::vector<CQuad>& quads);
    static uint32_t BuildTriadZones(uint32_t t, const std::vector<CLocalPoint>& points, uint32_t n, bool withImages,
                                    std::vector<CTriad>& triads);

    // Net point to the longitude and latitude arcs shown, and back.
    QPoint NetToLonLat(int32_t x, int32_t y) const;
    QPoint LonLatToNet(int32_t X, int32_t Y) const;
    // Where image k goes when its sensor moved to the net point (x, y) with longitude Xs.
    QPoint FollowImage(uint32_t k, int32_t x, int32_t y, int32_t Xs) const;

private:
    double m_R = 0, m_E = 0, m_H = 0;
    int32_t m_e = 0, m_h = 0;
};
