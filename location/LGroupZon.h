// CLGroupZon: zonal location (location type 6). No coordinates: the hits of the group's sensors
// are grouped into bursts (from the earliest free hit, at most one hit of every further sensor
// within the window of the cut-off zone crossed at the wave speed); a burst of at least the
// required number of hits, whose amplitudes do not rise from one hit to the next when the
// amplitude criterion is on, is counted: numbered, marked in its hits and entered into the count
// table of its first sensor at the cell of its second and third sensors.
#pragma once

#include "LGroup.h"

#include <algorithm>

class CLGroupZon : public CLGroup
{
public:
    CLGroupZon(CLocEnv& env, const QString& name, int number);

    void CalculateAll() override;
    int UpdateMaxChan(uint32_t channels) override;
    int ProcessNewData(uint32_t block, int final, int fromOscillograms) override;
    int ComputeOSCData(uint32_t, TAG_EV_DATA_OUT*) override { return 0; }
    int Restart(int resetMap, int resetAmplitude) override;

    // 1 when the amplitudes of the burst's first hits do not rise.
    int CheckAmplitudeOrder(const int32_t* sensors, const int32_t* hitIndices) const;
    // The count of bursts whose sensors were first, second and third (a two-hit burst counts its
    // second sensor twice).
    uint32_t Count(uint32_t first, uint32_t second, uint32_t third) const;
    uint32_t NextBurstNumber() const { return m_nBurstNumber; }
    // The hits a burst needs: the set-up's number, but never fewer than two. A burst's cell in its
    // first sensor's table is chosen by its second sensor, so a burst of one hit has none; a set-up
    // asking for fewer (only a file can) works as one asking for two.
    uint32_t RequiredHits() const { return std::max<uint32_t>(m_nSensorSize, 2); }

private:
    void CloseBurst(uint32_t c, bool gate, bool* counted);
    uint32_t m_nBurstSize = 0;
    uint32_t m_nBurstNumber = 1;
    // One square table per sensor, n x n counts.
    std::vector<uint32_t> m_Counts;
    std::vector<int32_t> m_Members, m_MemberHits;
};
