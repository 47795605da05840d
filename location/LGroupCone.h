// CLGroupCone: location on a conical shell (location type 8). The cone is developed into a flat
// annular sector in which the sensors have plane coordinates and straight lines are the shortest
// paths; each antenna is solved with the planar solvers, the point is converted into cone
// coordinates (distance from rim 1 along the generatrix, arc around the axis), tested against the
// antenna zones in those coordinates and wrapped around the circumference.
#pragma once

#include "ConeDevelop.h"
#include "LGroup3.h"

class CLGroupCone : public CLGroup3
{
public:
    CLGroupCone(CLocEnv& env, const QString& name, int number, int orientation);

    void CalculateAll() override;
    int SetupLocWindow(int reset, int role, int option) override;
    int SetupModelWindow() override;
    void ComputeZones() override;
    int PlacePoint(ZPOINT* p, uint32_t antennaNumber) override;
    const std::vector<ZPOINT>& ZoneTable() const override { return m_ConeXY; }

    // Converts a developed-plane point into cone coordinates in place.
    void ToConeCoords(ZPOINT& p) const { m_Cone.ToConeCoords(p, m_nOrientation); }
    const CConeDevelop& Cone() const { return m_Cone; }
    // The cone's rims differ and it can locate.
    bool IsValidCone() const { return m_bCone; }

private:
    // The sensors in cone coordinates (m_ShownPoints), as the map and the model show them.
    void ShowPoints();
    CConeDevelop m_Cone;
    bool m_bCone = false;
    std::vector<ZPOINT> m_ConeXY; // the sensors in cone coordinates
    std::vector<CLocalPoint> m_ShownPoints;
};
