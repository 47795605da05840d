// CLGroup3DCalc: volumetric location (location type 5). Events are formed over all the group's
// sensors: from the earliest free hit, the first hit of every further sensor within the window of
// the cut-off zone crossed at the wave speed; an event of at least five hits is located by the
// simplex search inside the object box, checked, written into its hits and shown.
#pragma once

#include "LGroup3D.h"
#include "SimplexLocator.h"

class CLGroup3DCalc : public CLGroup3D
{
public:
    static constexpr uint32_t kMinHits = 5;

    CLGroup3DCalc(CLocEnv& env, const QString& name, int number);

    void CalculateAll() override;
    int ProcessNewData(uint32_t block, int final, int fromOscillograms) override;
    int ComputeOSCData(uint32_t, TAG_EV_DATA_OUT*) override { return 0; }
    int Setup3DWindow() override;

    // Events located since the group was built, and the last located point.
    uint32_t LocatedEvents() const { return m_nLocatedEvents; }
    const double* LastPoint() const { return m_dLast; }

private:
    // Locates and checks the current event; 1 located.
    int LocateAndAccept();
    CSimplexLocator m_Locator;
    // The current event: per hit its point, its channel's store position and arrival time (us
    // after the event's first hit, corrected).
    std::vector<int32_t> m_EvPoint, m_EvHit;
    std::vector<double> m_EvTime;
    std::vector<uint8_t> m_Taken;
    uint32_t m_nLocatedEvents = 0;
    double m_dLast[3] = {};
};
