// The location zones of a set of sensor points on a plane: every triple (or quadruple) of points
// with distinct channels is a candidate; the candidates are ordered from the smallest (longest
// side, then area) to the largest, each one that overlaps no smaller one already kept is kept, and
// the kept zones are listed by their centres (x, then y). The planar scheme editor builds its zones
// with it, and the cylinder and cone schemes use it as their zone generator.
#pragma once

#include "location/LocRecords.h"
#include "location/TRIAD.h"

#include <cstdint>
#include <functional>
#include <vector>

class CPlanarZoneBuilder
{
public:
    // Progress of a long step: the step (0 candidates, 1 checking), the percentage reached and
    // what the step goes through (the combinations examined, the candidates checked).
    using Progress = std::function<void(int step, int percent, uint64_t total)>;

    // Fills m_Candidates from the points (ordered by longest side, then area, smaller first).
    void GenerateCandidates();
    // Candidates, then the non-overlapping ones appended to the list of the shape; m_nZones.
    void AutoSelectZones();
    // Empties both zone lists and selects the zones anew.
    void RebuildZones();
    // Largest zone size of the list of the current shape, whole mm (0 for none).
    uint32_t GetMaxZoneSize() const;
    // Reorders the points by their distance from (0, 0), nearest first (stable).
    void SortSensorsByDistance();
    // Builds the zone record of a candidate (sorted by channel; a quad's inner point or -1).
    CTriad TriadOf(const CTRIAD& c) const;
    CQuad QuadOf(const CTRIAD& c) const;
    // Number of combinations the generator examines for n points.
    static uint64_t CombinationCount(uint64_t n, bool triangles);

    std::vector<CLocalPoint> m_aPoints;
    int32_t m_nAntenna = ANTENNA_TRIADS; // 1 triangles, 0 quadrilaterals
    std::vector<CTriad> m_aTriads;
    std::vector<CQuad> m_aQuads;
    uint32_t m_nZones = 0;
    std::vector<CTRIAD> m_Candidates;
    Progress m_Progress; // optional

private:
    CTRIAD TriangleRecord(int i, int j, int k) const;
    CTRIAD QuadRecord(int i, int j, int k, int l) const;
};
