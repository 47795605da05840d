// CLGroupBot: location on a vessel head (location type 4). The head is developed into a disc
// centred on its pole, in which the sensors have plane coordinates; each antenna is solved with the
// planar solvers, and a located point must lie inside the disc of radius half diameter + depth.
#pragma once

#include "LGroup3.h"

class CLGroupBot : public CLGroup3
{
public:
    CLGroupBot(CLocEnv& env, const QString& name, int number);

    void CalculateAll() override;
    int SetupLocWindow(int reset, int role, int option) override;
    int SetupModelWindow() override;
    int PlacePoint(ZPOINT* p, uint32_t antennaNumber) override;

    int32_t HalfDiameter() const { return m_nHalfDiameter; }
    int64_t DiscRadius2() const { return m_nDiscRadius2; }

private:
    int32_t m_nHalfDiameter = 0; // Rh, mm
    int64_t m_nDiscRadius2 = 0;  // (Rh + depth)^2, mm^2
};
