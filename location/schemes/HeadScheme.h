// The model of a vessel head (bottom) drawn flat: a disc of radius R for the head and, around it,
// a ring of width h for the adjoining band of the wall, unrolled outward from the disc's edge.
// Sensors sit in the ring, given as (L, H): the arc along the circle of radius R counter-clockwise
// from 3 o'clock and the height above the disc's edge; at most one sensor, the centre sensor (the
// first point with a non-zero image code), sits on the disc itself and keeps plain X and Y.
//
// Everything the head dialog computes without a window lives here: the conversions, the offsets
// along the shorter arc, the sensor shift and the change of direction, and the three ways of
// building zones (regular layout, nearest-neighbour walk, the best of all candidates) with the
// smallest cut-off zone that suits them.
#pragma once

#include "location/LocRecords.h"
#include "location/TRIAD.h"
#include "location/setup/ZoneBasis.h"

#include <QPoint>

#include <cstdint>
#include <functional>
#include <vector>

class CHeadScheme
{
public:
    // Reference codes beyond the sensor indices: n the 12 o'clock direction, n + 1 3 o'clock.
    int32_t Ref12() const { return int32_t(m_nSensors); }
    int32_t Ref3() const { return int32_t(m_nSensors) + 1; }

    // R = round(diameter / 2), Ro = R + h.
    void SetGeometry(int32_t diameter, int32_t bandHeight);
    int32_t R() const { return m_nRadius; }
    int32_t Ro() const { return m_nRadius + m_nBandHeight; }
    int32_t Circumference() const; // round(2 pi R)

    // The first point with a non-zero image code, -1 when none.
    int32_t FindCentreSensor();

    // (L, H) to head X, Y and back; the centre sensor's values pass unchanged.
    QPoint UnrolledToPoint(int32_t L, int32_t H, int32_t i) const;
    QPoint PointToUnrolled(int32_t X, int32_t Y, int32_t i) const;
    // (L, H) of a reference (sensor index, Ref12, Ref3); (0, 0) for any other value.
    QPoint GetReferencePoint(int32_t ref) const;
    // The offset d along the circle measured the shorter way round (d, d - C or d + C).
    static int32_t ShorterArc(int32_t d, int32_t C);
    // The offsets (along the arc, in height) of sensor s from reference ref; a centre sensor gives
    // its X and Y.
    QPoint OffsetsOf(int32_t s, int32_t ref) const;
    // Puts ring sensor s at offsets (dL, dH) from reference ref; false for the centre sensor.
    bool PlaceAtOffsets(int32_t s, int32_t ref, int32_t dL, int32_t dH);
    // Turns every ring sensor by shift millimetres along the arc (the centre sensor stays).
    void ApplySensorShift(int32_t shift);
    // Sensors i and n - i exchange places for i = 1 .. n/2.
    void ChangeDirection();

    // ---- zones ---------------------------------------------------------------------------------
    int32_t PerZone() const { return m_nZoneShape == 0 ? 4 : 3; }
    uint32_t ZoneCount() const { return uint32_t(m_nZoneShape == 0 ? m_arrQuads.size() : m_arrTriads.size()); }
    // Method 0: the ring sensors evenly on the outer circle in index order from 3 o'clock, the
    // centre sensor at (0, 0); zones: every combination, or fans around the centre sensor.
    void PlaceSensorsRegularly();
    // Fills the squared-distance matrix (false when it cannot be had: reported by memFailed).
    bool CalcDistance();
    // The walk's start sensors for k = 2..4; false without matrix or when k > n or k > 4.
    bool FindChainStart(int k);
    int32_t NextNeighbour(int32_t cur, int32_t prev) const;
    // Method 1: zones along the nearest-neighbour walk, at most n zones and never the same zone
    // twice (a walk that falls into a cycle missing its start ends there).
    void BuildNeighbourZones();
    // All candidate zones with their geometry, ordered as the selection needs them.
    void BuildCandidateZones();
    // Method 2: the K best candidates (disjoint ones when K is the minimum n / k).
    void SelectOptimalZones(uint32_t K);
    // Builds by method (0, 1, 2) after the trivial single-zone cases; clears the zones first.
    void BuildZones(int32_t method, uint32_t K);
    // Smallest admissible cut-off zone for the zones.
    uint32_t GetMinCutoff() const;
    // 1-based position of point i among the current zone's corners, 0 when it is not one.
    int GetPositionInCurrentZone(int32_t i) const;
    // Zone i's point indices (3 or 4), empty when there is none.
    std::vector<int32_t> ZonePoints(uint32_t i) const;
    // Every zone of the active shape over the sensors that is not in use (the "+" list).
    std::vector<CTriad> AvailableTriads() const;
    std::vector<CQuad> AvailableQuads() const;
    // Drops corner p (1-based) of the current zone onto sensor j: false when j is a corner already.
    bool MoveCurrentCorner(int p, int32_t j);
    void DeleteCurrentZone();

    // ---- zones and the sensors they were made for -----------------------------------------------
    // The zones are made for the sensors as they stand now (the opening, new zones); so are the
    // zones chosen by hand (TakeChosenZones).
    void MarkZonesMade() { m_ZoneBasis.Take(m_arrPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this)); }
    // The zones the operator chose from the "+" list replace those of the current shape.
    void TakeChosenZones(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads);
    // A corner of a zone of the current shape has moved since the zones were made.
    bool ZonesLeftBehind() const;

    // Progress of long work (0..100), and the report of a failed allocation.
    std::function<void(int percent)> m_fnProgress;
    std::function<void(uint64_t bytes)> m_fnMemFailed;

    uint32_t m_nSensors = 0;
    std::vector<CLocalPoint> m_arrPoints;
    std::vector<CTriad> m_arrTriads;
    std::vector<CQuad> m_arrQuads;
    int32_t m_nZoneShape = 1; // 0 quadrangular, 1 triangular
    uint32_t m_nCurZone = 0;
    int32_t m_nCentreSensor = -1;
    int32_t m_nChain[4] = {-1, -1, -1, -1};
    std::vector<double> m_pDistances;
    std::vector<CTRIAD> m_arrCandidates;

private:
    double Dist(int32_t i, int32_t j) const { return m_pDistances[size_t(i) * m_nSensors + size_t(j)]; }
    ZPOINT Pt(int32_t i) const { return {m_arrPoints[size_t(i)].nX, m_arrPoints[size_t(i)].nY}; }
    bool IsCentre(int32_t i) const { return i == m_nCentreSensor; }
    void AddTriad(int32_t a, int32_t b, int32_t c);
    void AddQuad(int32_t a, int32_t b, int32_t c, int32_t d, int32_t inner = -1);

    int32_t m_nRadius = 0;
    int32_t m_nBandHeight = 0;
    CZoneBasis m_ZoneBasis;
};
