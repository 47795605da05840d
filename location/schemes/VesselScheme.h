// The model of a vessel scheme drawn unrolled (cylinder, cone): the sensor point list with the added
// points that follow the sensors (seam copies), the zones of the current shape, the belts, the
// zone-editor position and the scale between millimetres and picture pixels. Everything the scheme
// dialogs compute without a window lives here: the side of a zone from its points' image codes, the
// zones the operator may add, the zones between two sensor rows, channel exchange, the corner
// under a drop, and the pixel mapping of the markers.
#pragma once

#include "common/PlanePredicates.h"
#include "location/Group.h"
#include "location/LocRecords.h"
#include "location/setup/ZoneBasis.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CVesselScheme
{
public:
    // Image codes of vessel points.
    enum : int32_t {
        IMG_SHELL = 0,
        IMG_RIM1 = 1,
        IMG_RIM2 = 2,
        IMG_CENTRE1 = 3,
        IMG_CENTRE2 = 4,
        IMG_RIM_BOTH = 5,
    };

    // ---- the group ------------------------------------------------------------------------------
    // The group's sensor points (its channel count is the number of sensors), orientation and zones
    // of its antenna's shape into the scheme; the zones are taken as made for the stored points.
    void TakeGroup(const CGroup& g);
    // The points, the zone shape as the antenna and the zones of that shape into the group.
    void GiveGroup(CGroup& g) const;

    // ---- zones and the sensors they were made for ---------------------------------------------------
    // The zones are made for the points as they stand now (the opening, a layout, new zones); so are
    // the zones chosen by hand (SetZones).
    void MarkZonesMade() { m_ZoneBasis.Take(m_arrPoints, m_nZoneCount, CZoneBasis::CornersOfZones(*this)); }
    // A corner of a zone of the current shape has moved since the zone was made: the zones no
    // longer stand where their sensors do.
    bool ZonesLeftBehind() const;

    // ---- zone sides -------------------------------------------------------------------------
    // All points odd-coded (1, 3, 5) or all even-coded (2, 4). A point missing from the list counts
    // as neither.
    bool IsQuadOnOneSide(const CQuad& q) const;
    bool IsTriadOnOneSide(const CTriad& t) const;
    // 3 with a first-head centre, else 4 with a second-head centre, else 1 all on the first rim,
    // 2 all on the second rim, else 0.
    int ClassifyQuad(const CQuad& q) const;
    int ClassifyTriad(const CTriad& t) const;

    // ---- zones the operator may add ----------------------------------------------------------
    // Every zone of the current shape over the first point-count points whose channels differ,
    // whose head centres share it only with their own rim, and which is not already in use (same
    // points, or on one side with the same channels as one in use or offered before).
    std::vector<CTriad> AdmissibleTriads() const;
    std::vector<CQuad> AdmissibleQuads() const;

    // ---- zones between two sensor rows --------------------------------------------------------
    // Position of the first of the first point-count points with the channel, X and Y of p; -1.
    int FindPoint(const CLocalPoint& p) const;
    // The row point whose Y is nearest to y (the first on a tie); false for an empty row.
    static bool FindNearestInRow(CLocalPoint& result, int32_t y, const std::vector<CLocalPoint>& row);
    // Appends quads (two neighbours of the shorter row and their nearest points on the other) or a
    // zig-zag strip of triads; zones whose points are not all in the list are left out.
    void BuildQuadsBetweenRows(const std::vector<CLocalPoint>& rowA, const std::vector<CLocalPoint>& rowB);
    void BuildTriadsBetweenRows(const std::vector<CLocalPoint>& rowA, const std::vector<CLocalPoint>& rowB);

    // ---- zone editor ----------------------------------------------------------------------------
    // 1 to 4 when pos is that corner of the current zone, 0 otherwise.
    int CornerOfCurrentZone(int32_t pos) const;
    // Point positions of zone i of the current shape (3 or 4); empty when there is no such zone.
    std::vector<int32_t> ZonePoints(uint32_t i) const;
    void PrevZone();
    void NextZone();
    // Removes the current zone; the new current zone is the one before (the last for zone 0).
    void DeleteCurrentZone();
    // Moves corner k (1-based, CornerOfCurrentZone) of the current zone to point j: false when j is
    // already a corner or not a point. A quad's inner point is computed again.
    bool MoveCurrentCorner(int corner, int32_t j);
    // The text of the current zone: the corners' names joined by "|" ("%s|%s|%s[|%s]").
    QString CurrentZoneText(const std::function<QString(int32_t channel, int32_t suffix)>& name) const;
    // Largest zone diameter over the zones of the current shape, whole mm (truncated).
    uint32_t MaxZoneDiameter() const;
    // Replaces the zones with those of another set (the zone choice's result).
    void SetZones(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads);

    // ---- channels ------------------------------------------------------------------------------
    // The sensors with channels p and c exchange them, in the points and in every zone; the
    // positions whose channel changed.
    std::vector<int32_t> ExchangeChannels(int32_t p, int32_t c);
    // The channel occurs among the added points.
    bool IsAddedChannel(int32_t channel) const;
    // Largest distance from q to the three or four points, whole mm; q is turned a quarter first on
    // a vertical vessel.
    int32_t MaxCornerDistance(const ZPOINT& a, const ZPOINT& b, const ZPOINT& c, const ZPOINT* d, ZPOINT q) const;
    // The pair with the largest key (Y, or X on a vertical vessel) first, then the smallest pair
    // reversed.
    void PickExtremeSegments(ZPOINT* points, int count) const;

    // ---- picture mapping -------------------------------------------------------------------------
    // Pixel position of a point (its marker covers x+5..x+15, y+20..y+30).
    QPoint ToPixel(int32_t X, int32_t Y) const;
    // The point under a mouse position relative to the picture's corner.
    QPoint FromPixel(int px, int py) const;
    // The mouse lies on point pos's marker (right and bottom edges excluded).
    bool HitsMarker(int32_t pos, QPoint mouse) const;

    // ---- origin shift ------------------------------------------------------------------------------
    struct SFilterBounds {
        int32_t xLow, xHigh, yLow, yHigh;
    };
    // The filter bounds after the origin moved from (x0, y0) to (x1, y1); bounds left at 0 get the
    // object's extent (length, Y0, width) in the new coordinates.
    static SFilterBounds ShiftBounds(SFilterBounds b, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t length,
                                     double topY, int32_t width);

    // Members the dialogs hand in and read back.
    uint32_t m_nSensors = 0;    // N: the sensors are the first N points
    uint32_t m_nPointCount = 0; // points in use (sensors and added points)
    std::vector<CLocalPoint> m_arrPoints;
    std::vector<CTriad> m_arrTriads;
    std::vector<CQuad> m_arrQuads;
    uint32_t m_nZoneCount = 0;
    int32_t m_nZoneShape = 0; // 0 quadrangular, 1 triangular
    int32_t m_nPointsPerZone = 4;
    uint32_t m_nCurZone = 0;
    int32_t m_bVertical = 0;
    std::vector<uint32_t> m_arrBeltPos;
    // Scale: pixel x = X * kx + X0 * kx0, pixel y = Y0 * ky0 - Y * ky.
    double m_dY0 = 0, m_dX0 = 0;
    double m_kx0 = 1, m_ky0 = 1, m_kx = 1, m_ky = 1;

    // Appends a zone (sorted, counted) when every point is in the list.
    bool AppendTriad(int32_t a, int32_t b, int32_t c);
    bool AppendQuad(int32_t a, int32_t b, int32_t c, int32_t d);

protected:
    CZoneBasis m_ZoneBasis;
    int32_t Code(int32_t pos) const;
    bool ValidPos(int32_t pos) const { return pos >= 0 && uint32_t(pos) < m_arrPoints.size(); }
    // The image-code rule: a head centre shares a zone only with rims of its own head.
    bool CodesAllowed(const int32_t* pos, int n) const;
    bool OnOneSide(const int32_t* pos, int n) const;
    int Classify(const int32_t* pos, int n) const;
};
