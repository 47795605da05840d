// The Ef cluster-rate window of a location group: the hits of each energy cluster per averaging
// interval, smoothed, in hundredths on the Y axis (which may be logarithmic).
#pragma once

#include "views/2DView.h"

#include <cstdint>

class CEFFWnd : public C2DView
{
    Q_OBJECT
public:
    CEFFWnd();
    ~CEFFWnd() override;

    // Lines against time, two decimals on Y; non-zero when the value buffer exists.
    int InitWnd();
    // For a new measurement: three lines coloured by the cluster records, smoothed. 1.
    int Restart(const int32_t clusters[3][5], unsigned short smoothing);
    // The interval's counts of clusters 1 to 3; the block is cleared after use.
    void AddValues(int32_t counts[3]);

    uint32_t m_nIntervals = 0, m_nMantissa = 0, m_nMeasTime = 0;
    bool m_bBuffer = false;
    int m_pLast[3] = {}; // the last values handed to the plot

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
