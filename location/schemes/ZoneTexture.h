// The zone texture of the rotating sphere view: an equirectangular picture of 1536 x 768 texels
// (red, green, blue, alpha bytes) wrapped around the sphere. Column c covers the longitude arc
// c / 1536 * 2 pi R; row r the shifted latitude arc r / 768 * pi R (latitude plus pi R / 2), so
// row 0 is the south pole and row 767 the north pole. Zones are painted in their first corner's
// colour; a zone lying near a pole is painted as a cap (in a projection centred on the pole), a
// zone across the seam of longitude 0 is painted across it, not around the sphere. Columns wrap
// round the seam in both directions and rows outside the texture are left out, so no input
// writes outside the buffer. Every point taken is first brought onto the sphere: its longitude arc
// into one turn (0 to 2 pi R), its shifted latitude arc between the poles (0 to pi R), so that
// stored coordinates however far outside cost no more than points on the sphere; the radius
// taken is at most kMaxRadius (a turn then still fits the 32-bit coordinates).
#pragma once

#include "location/LocRecords.h"

#include <QPoint>

#include <cstdint>
#include <vector>

class CZoneTexture
{
public:
    static constexpr int kWidth = 1536;
    static constexpr int kHeight = 768;
    static constexpr uint32_t kBackground = 0xFF969696; // grey 150, opaque (bytes R, G, B, A)
    static constexpr uint32_t kOutline = 0xFFFFFFFF;
    static constexpr int32_t kMaxRadius = INT32_MAX / 8; // mm

    explicit CZoneTexture(int32_t radius = 1000);
    void SetRadius(int32_t radius);
    int32_t Radius() const { return m_nRadius; }

    const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(m_texels.data()); }
    uint32_t Texel(int column, int row) const { return m_texels[size_t(row) * kWidth + size_t(column)]; }
    // An opaque texel of a COLORREF (0x00BBGGRR): bytes R, G, B, 255 in memory.
    static uint32_t TexelOf(int32_t colorref);
    void Clear();

    // Points are (longitude arc, shifted latitude arc) in mm.
    // All corners on one side of the equator and within 0.15 of a quarter meridian of each other.
    bool PoleFlag(const std::vector<QPoint>& corners) const;
    // A line three texels wide from a to b (b itself not drawn).
    void DrawLine(uint32_t value, QPoint a, QPoint b);
    // A filled triangle; pole: painted within a cap round the nearer pole.
    void FillTriangle(uint32_t value, QPoint a, QPoint b, QPoint c, bool pole);
    // The closed outline of a zone of 3 or 4 corners (uncrossed); near a pole the longest edge is
    // replaced by the two meridians from its ends to the pole.
    void DrawOutline(uint32_t value, std::vector<QPoint> corners);
    // A zone round a pole: the cap inside its corners.
    void FillCap(uint32_t value, const std::vector<QPoint>& corners);
    // A whole zone: a cap near a pole, else its triangles (corners 0 1 2, and 3 1 2 for a
    // quadrangle).
    void FillZone(uint32_t value, const std::vector<QPoint>& corners);

    // The zones of the combined sphere: points hold (longitude arc, latitude arc); the current
    // zone (when editing) is painted again and outlined. Zones naming a missing point are skipped.
    void Build(const std::vector<CLocalPoint>& points, const std::vector<CTriad>& triads,
               const std::vector<CQuad>& quads, int32_t zoneShape, uint32_t zoneCount, bool editor,
               uint32_t current);

    // Two segments cross: each one's ends strictly on opposite sides of the other's line.
    static bool SegmentsCross(QPoint a, QPoint b, QPoint c, QPoint d);
    // A point brought onto the sphere (see above).
    QPoint OnSphere(int64_t longitude, int64_t shiftedLatitude) const;

private:
    void Set(int column, int row, uint32_t value);
    double PiR() const;

    int32_t m_nRadius = 1000;
    std::vector<uint32_t> m_texels;
};
