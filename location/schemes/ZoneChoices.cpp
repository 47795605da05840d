/*
 * Lists the triangles or quadrangles that can still be added to a scheme, and moves zones into and
 * out of the selection dialog. Offer fills the dialog with the existing zones and the candidates
 * built by Triads or Quads; Take writes a chosen result back to the scheme's lists. Shape 0
 * selects quadrangles throughout, other values triangles.
 */
#include "ZoneChoices.h"

#include "location/setup/ZoneSelectDlg.h"

#include <algorithm>

std::vector<CTriad> CZoneChoices::Triads(const std::vector<CLocalPoint>& points, size_t n,
                                         const std::vector<CTriad>& zones)
{
    std::vector<CTriad> out;
    auto ch = [&](int32_t i) { return points[size_t(i)].nChannel; };
    const int32_t count = int32_t(std::min(n, points.size()));
    // Indices strictly fall (l > j > k), so each set of points comes up once. Four points give
    // 210, 310, 320 and 321.
    for (int32_t l = 0; l < count; ++l)
        for (int32_t j = 0; j < l; ++j)
            for (int32_t k = 0; k < j; ++k) {
                CTriad t{{l, j, k}, {ch(l), ch(j), ch(k)}};
                CTriad::SortByChannel(t);
                if (std::none_of(zones.begin(), zones.end(),
                                 [&](const CTriad& o) { return CTriad::HasSamePoints(o, t); }))
                    out.push_back(t);
            }
    return out;
}

std::vector<CQuad> CZoneChoices::Quads(const std::vector<CLocalPoint>& points, size_t n,
                                       const std::vector<CQuad>& zones)
{
    std::vector<CQuad> out;
    auto ch = [&](int32_t i) { return points[size_t(i)].nChannel; };
    // n may exceed the list; the smaller count keeps the indices valid.
    const int32_t count = int32_t(std::min(n, points.size()));
    // The number of candidates grows with the fourth power of the count: 40 points make 91390,
    // each compared with the existing zones.
    for (int32_t l = 0; l < count; ++l)
        for (int32_t j = 0; j < l; ++j)
            for (int32_t k = 0; k < j; ++k)
                for (int32_t m = 0; m < k; ++m) {
                    CQuad q{{l, j, k, m}, {ch(l), ch(j), ch(k), ch(m)}, -1};
                    CQuad::SortByChannel(q);
                    if (std::none_of(zones.begin(), zones.end(),
                                     [&](const CQuad& o) { return CQuad::HasSamePoints(o, q); }))
                        out.push_back(q);
                }
    return out;
}

void CZoneChoices::Offer(CZoneSelectDlg& dlg, int32_t schemeKind, int32_t shape,
                         const std::vector<CLocalPoint>& points, uint32_t sensors, size_t choose,
                         const std::vector<CTriad>& triads, const std::vector<CQuad>& quads)
{
    dlg.m_bTriads = shape != 0 ? 1 : 0;
    dlg.m_nSchemeKind = schemeKind;
    dlg.m_nBoundary = int32_t(sensors);
    dlg.m_aPoints = points;
    // Only the lists of the chosen shape are written; the dialog's lists for the other shape stay
    // as they were. Both counters must match the sizes of the lists set beside them.
    if (shape == 0) {
        dlg.m_aQuads = quads;
        dlg.m_aAllowedQuads = Quads(points, choose, quads);
        dlg.m_nAllowed = int32_t(dlg.m_aAllowedQuads.size());
        dlg.m_nZones = int32_t(quads.size());
    } else {
        dlg.m_aTriads = triads;
        dlg.m_aAllowedTriads = Triads(points, choose, triads);
        dlg.m_nAllowed = int32_t(dlg.m_aAllowedTriads.size());
        dlg.m_nZones = int32_t(triads.size());
    }
}

void CZoneChoices::Take(int32_t shape, const std::vector<CTriad>& triads, const std::vector<CQuad>& quads,
                        std::vector<CTriad>& toTriads, std::vector<CQuad>& toQuads)
{
    // Clearing comes before copying, so the targets must not be the same vectors as the sources.
    toTriads.clear();
    toQuads.clear();
    if (shape == 0)
        toQuads = quads;
    else
        toTriads = triads;
}
