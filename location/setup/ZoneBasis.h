// The sensor positions a scheme's location zones were made for. A zone names its corners by their
// places in the point list, so a sensor moved afterwards (typed in with "Применить", dragged) takes
// the zones' corners along while the zones stay as they were made: they then no longer tile the
// object, and a measurement locates its events in the wrong place or outside every zone, where
// they are dropped. The scheme dialogs keep the zones as the operator left them, remember the
// positions whenever zones are made, and on OK ask whether zones whose sensors have moved since
// are to be made anew.
#pragma once

#include "common/PlanePredicates.h"
#include "location/LocRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

class CZoneBasis
{
public:
    // The zones are made (or taken as they are) for these positions.
    void Take(const std::vector<CLocalPoint>& points);
    // Some corner (a position in the point list) stands elsewhere now than when the zones were made;
    // a corner the remembered list does not hold counts as moved. Nothing has moved while no
    // positions were taken (nothing is known of them).
    bool Moved(const std::vector<CLocalPoint>& points, const std::vector<int32_t>& corners) const;
    // Some of the zones (zone z's corners as cornersOf gives them) has a corner that moved: the
    // zones no longer stand where their sensors do.
    bool LeftBehind(const std::vector<CLocalPoint>& points, uint32_t zones,
                    const std::function<std::vector<int32_t>(uint32_t)>& cornersOf) const;

    // The question of OK when zones were left behind by their sensors (nothing asked otherwise):
    // Yes makes them anew with remake, No keeps them. False when the operator cancels, or gives up
    // the making anew (remake false): the dialog stays open.
    static bool ConfirmNewZones(bool leftBehind, const std::function<bool()>& remake);

private:
    std::vector<ZPOINT> m_Basis;
};
