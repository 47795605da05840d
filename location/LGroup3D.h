// CLGroup3D: the base of the groups whose sensors stand anywhere in space (the volumetric group).
// It holds the sensors' coordinates and what a located point in space goes through: the location
// amplitudes over the distances in space, the amplitude criterion, the coordinate filter and the
// zones of the location criterion in space.
#pragma once

#include "LGroup.h"

#include <array>

class CLGroup3D : public CLGroup
{
public:
    CLGroup3D(CLocEnv& env, const QString& name, int number);

    void CalculateAll() override;
    int UpdateMaxChan(uint32_t channels) override;
    int Restart(int resetMap, int resetAmplitude) override;
    // Sets the 3-D window up with the volume and its sensors; 0 on failure.
    virtual int Setup3DWindow();

    // The location amplitudes and attenuations (tenths of dB/m) of n hits of a point in space.
    void LocationAmplitudes(TAG_EV_DATA_OUT* const* hits, const int32_t* points, const double p[3],
                            uint32_t n, uint16_t* locAmp, int16_t* atten10) const;
    // 1 when no hit at a nearer sensor is quieter than one at a farther sensor by more than the
    // tolerance.
    int CheckAmpCriterion(TAG_EV_DATA_OUT* const* hits, const int32_t* points, const double p[3],
                          uint32_t n) const;
    // The coordinate filter in space, then the point counted into every zone in space that holds
    // it; 1 kept.
    int CheckFilterAndZones(const double p[3]);
    // The GB/T accumulation of an event of n hits located at p: its intensity (the largest location
    // amplitude, or energy) and the period its time falls into; 0 when the criterion is off.
    int AddGbtEvent(TAG_EV_DATA_OUT* const* hits, const int32_t* points, const double p[3], uint32_t n);
    double Distance(int32_t point, const double p[3]) const;

    const std::vector<std::array<int32_t, 3>>& SensorXYZ() const { return m_SensorXYZ; }

protected:
    std::vector<std::array<int32_t, 3>> m_SensorXYZ;
};
