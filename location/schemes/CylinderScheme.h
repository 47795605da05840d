// What the cylinder scheme does with a vessel model, without a window: the layout of the sensors on
// belts, around and at the centres of the heads when a group comes without zones; the head images
// of every point; belt positions and moves; a typed move of a sensor or belt checked against the
// shell or the head's disc; new zones from the current positions (the shell's zones from the plane
// zone builder, the heads' zones from their images); and the smallest cut-off zone they allow.
//
// Coordinates are those of CCylinderGeometry: the layout works in the horizontal frame and the
// opening turns the result a quarter for a vertical vessel.
#pragma once

#include "CylinderGeometry.h"
#include "VesselScheme.h"

#include "location/setup/PlanarZoneBuilder.h"

#include <cstdint>
#include <vector>

class CCylinderScheme
{
public:
    CCylinderGeometry m_Geo;
    // Index-aligned with the point list: every point again at its head images.
    std::vector<CLocalPoint> m_arrHead1Image, m_arrHead2Image, m_arrHead1Polar, m_arrHead2Polar;

    // The opening: a group without zones has its earlier added points dropped, its origin shift set
    // to the seam of head 1 (horizontal) or head 2 (vertical), its sensors laid out and turned for a
    // vertical vessel, and its cut-off zone set to what the new zones need. The head images are
    // built in every case. True when the sensors were laid out.
    bool Open(CVesselScheme& s, int32_t belts, bool edgeSensors, int32_t& shiftX, int32_t& shiftY,
              uint32_t& cutoff);

    // Drops the points beyond the sensors (the seam copies of an earlier layout).
    static void DropAddedPoints(CVesselScheme& s);
    // Lays the sensors out on belts (horizontal frame), appends the seam copies and forms the
    // initial zones.
    void PlaceSensors(CVesselScheme& s, int32_t belts, bool edgeSensors);
    void BuildHeadImages(const CVesselScheme& s, bool vertical);
    // The head images of point i after it moved (the polar ones too, so that the head zones'
    // extents use the current positions).
    void RefreshPointImages(const CVesselScheme& s, int32_t i);

    // The belt positions: the axial coordinate of every added point, in order.
    static void OnSensorsMoved(CVesselScheme& s);
    // Every point at axial coordinate oldPos moves to newPos.
    static void MoveBelt(CVesselScheme& s, int32_t oldPos, int32_t newPos);
    // A typed position (X, Y) for point pos (a sensor) or belt pos - N: false, nothing moved, when
    // it lies outside the head's disc (centre sensors) or the shell (others and belts) and is not
    // where the entry stands.
    bool MoveEntry(CVesselScheme& s, int32_t pos, int32_t X, int32_t Y);
    // Moves sensor pos to (X, Y) with the seam copy of its channel and refreshes their images.
    void MoveSensor(CVesselScheme& s, int32_t pos, int32_t X, int32_t Y);

    // Replaces every zone by new ones from the current positions: head 1's, the shell's, head 2's.
    void CreateZones(CVesselScheme& s, const CPlanarZoneBuilder::Progress& progress = {});
    // The largest zone extent, mm (0 without zones).
    uint32_t GetRequiredCutoff(const CVesselScheme& s) const;

private:
    static int32_t Axial(const CVesselScheme& s, const CLocalPoint& p) { return s.m_bVertical ? p.nY : p.nX; }
    static int32_t Arc(const CVesselScheme& s, const CLocalPoint& p) { return s.m_bVertical ? p.nX : p.nY; }
    // Zones of the builder over the given points, their indices mapped back to point positions.
    static void HeadZones(CVesselScheme& s, const std::vector<CLocalPoint>& pts, const std::vector<int32_t>& pos,
                          bool atFront, const CPlanarZoneBuilder::Progress& progress);
};
