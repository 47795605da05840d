// The sensor positions a scheme's location zones were made for. A zone names its corners by their
// places in the point list, so a sensor moved afterwards (typed in with "Применить", dragged) takes
// the zones' corners along while the zones stay as they were made: they then no longer tile the
// object, and a measurement locates its events in the wrong place or outside every zone, where
// they are dropped. The scheme dialogs keep the zones as the operator left them, remember for each
// zone where its corners stood whenever zones are made (opened, built automatically, chosen by
// hand), and on OK ask whether zones whose sensors have moved since are to be made anew.
#pragma once

#include "common/PlanePredicates.h"
#include "location/LocRecords.h"

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CZoneBasis
{
public:
    using CornersOf = std::function<std::vector<int32_t>(uint32_t)>;
    // The corners of zone z of a scheme that gives them as scheme.ZonePoints(z).
    template <typename Scheme> static CornersOf CornersOfZones(const Scheme& scheme)
    {
        return [&scheme](uint32_t z) { return scheme.ZonePoints(z); };
    }

    // The dialogs' conversions between what they show and what they store round to whole
    // millimetres; a corner this close to where it stood has not moved.
    static constexpr int32_t kRounding = 1;

    // Every zone (zone z's corners as cornersOf gives them) is made, or taken as it is, for the
    // points as they stand: the opening, zones built automatically. Zones made before are
    // forgotten.
    void Take(const std::vector<CLocalPoint>& points, uint32_t zones, const CornersOf& cornersOf);
    // The zone list the operator chose by hand (every zone in it) is made for the points as they
    // stand. A scheme that took no zones (its zones follow its arrangement, not its sensors)
    // remembers none.
    void TakeChosen(const std::vector<CLocalPoint>& points, uint32_t zones, const CornersOf& cornersOf);

    // Some zone has a corner that stands more than the rounding away from where it stood when the
    // zone was made (a corner that was no point then and is one now counts as moved; one that is no
    // point now is passed over: the group refuses such a zone whatever its sensors do). A zone not
    // remembered was built by hand since (a corner dropped on a point) and stands where its
    // sensors do.
    bool LeftBehind(const std::vector<CLocalPoint>& points, uint32_t zones, const CornersOf& cornersOf) const;

    // The question of OK when zones were left behind by their sensors (nothing asked otherwise):
    // Yes makes them anew with remake, No keeps them. False when the operator cancels, or gives up
    // the making anew (remake false): the dialog stays open.
    static bool ConfirmNewZones(bool leftBehind, const std::function<bool()>& remake);

private:
    struct SCorner {
        bool present = false; // a point stood there
        ZPOINT at{};
    };
    // A zone by its corners in ascending order, and where those corners stood.
    using Key = std::vector<int32_t>;
    static Key KeyOf(const std::vector<int32_t>& corners);
    void Remember(const std::vector<CLocalPoint>& points, const std::vector<int32_t>& corners);

    bool m_bTaken = false;
    std::map<Key, std::vector<SCorner>> m_Made;
};
