// The Ef index window (the share of the located hits in each of the three energy clusters) and,
// with a non-zero (WH) max, the bearing-capacity window (the indices WH and WC) of a location
// group, against time: one point per averaging interval from the group's cumulative Ef counters.
#pragma once

#include "EfCalc.h"

#include "views/2DView.h"

#include <cstdint>

class CEFWnd : public C2DView
{
    Q_OBJECT
public:
    CEFWnd();
    ~CEFWnd() override;

    // Lines of values against time; once, after creation.
    void InitGraph();
    // For a new measurement: three lines coloured by the cluster records ({energy from, to,
    // frequency from, to, colour} each) and the bearing-capacity settings (all 0 for the index
    // window). 1.
    int Restart(const int32_t clusters[3][5], const SEfBearing& bearing);
    // The cumulative counts {cluster 1, 2, 3, total located hits}.
    void AddValues(const int32_t counts[4]);

    uint32_t m_nIntervals = 0, m_nMantissa = 0, m_nMeasTime = 0;
    SEfBearing m_Bearing;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
