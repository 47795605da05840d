// CLGroup2: the linear location group (location type 0): sensors on a line (a pipe, a weld seam, a
// beam), ordered along it by their X. An event on the segment between two neighbouring sensors is
// placed from the difference of its two arrival times: x = (c - dt V) / 2 from the first sensor,
// c the segment length and dt the arrival time at the second sensor minus that at the first.
#pragma once

#include "LGroup2D.h"

class CLGroup2 : public CLGroup2D
{
public:
    CLGroup2(CLocEnv& env, const QString& name, int number);

    void SelectZone(uint32_t segment) override;
    int SetupLocWindow(int reset, int role, int option) override;
    void GetTriadChannels(int32_t[3], uint32_t, int) override {}
    void GetQuadChannels(int32_t[4], uint32_t, int) override {}
    void ComputeZones() override {}
    // Free forming: d1 is the arrival time at sensor k + 1 minus that at sensor k, h0 lies on
    // sensor k, antennaNumber is k.
    int LocateEvent(double d1, double d2, double d3, TAG_EV_DATA_OUT* h0, TAG_EV_DATA_OUT* h1,
                    TAG_EV_DATA_OUT* h2, TAG_EV_DATA_OUT* h3, uint32_t i0, uint32_t i1, uint32_t i2,
                    uint32_t i3, const int32_t* antenna, uint32_t antennaNumber) override;
    // The same with the order named: order 1 when hit1 lies on sensor k, 2 when on sensor k + 1.
    int LocateSegment(double dt, TAG_EV_DATA_OUT* hit1, TAG_EV_DATA_OUT* hit2, uint32_t index1,
                      uint32_t index2, uint32_t k, int order);

private:
    void FormSegmentEvents(SChanStore& outer, SChanStore& inner, int order, uint32_t k);
    int64_t m_nReserved1 = 0, m_nReserved2 = 0; // kept, never used
};
