// CLGroupSphere: location on a spherical vessel (location type 3). With triad or quad antennas the
// sphere is a flat map of its unrolled surface (a row of meridian gores, or the net of a cube) in
// which the sensors have plane coordinates; each antenna is solved with the planar solvers, the
// point must lie on the map and is shown folded into the window's layout. With the arbitrary
// antenna every event is located directly on the sphere by the latitude-ring grid search.
#pragma once

#include "LGroup3.h"
#include "SphereGrid.h"
#include "SphereMap.h"

class CLGroupSphere : public CLGroup3
{
public:
    CLGroupSphere(CLocEnv& env, const QString& name, int number, int arrangement);

    void CalculateAll() override;
    void PrepareModel() override;
    int LocateModel(int fromOscillograms, const uint32_t* channels, const uint32_t* hits,
                    uint32_t count) override;
    int SetupLocWindow(int reset, int role, int option) override;
    int SetupModelWindow() override;
    int PlacePoint(ZPOINT* p, uint32_t antennaNumber) override;

    const CSphereMap& Map() const { return m_Map; }
    const CSphereGrid& Grid() const { return m_Grid; }
    bool HasGrid() const { return m_bGrid; }

private:
    void SetupMap();
    // The sensors in the display layout of the map (m_ShownPoints).
    void ShowPoints();
    double m_dRadius = 0;
    CSphereMap m_Map;
    CSphereGrid m_Grid;
    bool m_bGrid = false;
    std::vector<CLocalPoint> m_ShownPoints;
};
