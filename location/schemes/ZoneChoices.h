// The zones a zone choice offers: every triangle or quadrangle of the first n points that is not
// a zone yet, its corners ordered by channel, in the order the choice lists them.
#pragma once

#include "location/LocRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CZoneSelectDlg;

class CZoneChoices
{
public:
    static std::vector<CTriad> Triads(const std::vector<CLocalPoint>& points, size_t n,
                                      const std::vector<CTriad>& zones);
    static std::vector<CQuad> Quads(const std::vector<CLocalPoint>& points, size_t n,
                                    const std::vector<CQuad>& zones);
    // Sets a zone choice up for a scheme of kind schemeKind: the points it shows (sensors first),
    // the zones of the shape (0 quadrangles, 1 triangles) and those of the first `choose` points
    // it may add.
    static void Offer(CZoneSelectDlg& dlg, int32_t schemeKind, int32_t shape,
                      const std::vector<CLocalPoint>& points, uint32_t sensors, size_t choose,
                      const std::vector<CTriad>& triads, const std::vector<CQuad>& quads);
    // The zones a choice gave become the scheme's zones of the shape (0 quadrangles, 1 triangles);
    // the other shape's list is emptied.
    static void Take(int32_t shape, const std::vector<CTriad>& triads, const std::vector<CQuad>& quads,
                     std::vector<CTriad>& toTriads, std::vector<CQuad>& toQuads);
};
