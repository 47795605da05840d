// The 3-D histogram: two hit parameters in bins on X and Y, the number of hits of each bin as a
// bar on Z, one row of bins per channel or one for all channels together.
#pragma once

#include "3DView.h"

#include "windows/HistValues.h"
#include "windows/PostRecords.h"

class C3DHistWnd : public C3DView
{
    Q_OBJECT
public:
    C3DHistWnd();
    ~C3DHistWnd() override;

    bool SetDescriptor(const CHistWin& d);
    bool QueryStart(int resetAxes);
    void OnNewData(uint32_t flags);
    // Counts the hits of a block, each channel's into its row (or all into one when summed).
    void CountBlock(IHitConv& conv, const SPostBlock& block, uint32_t flags);
    // Counts one hit's value pair (stored units) into a row: snapped to the nearest bins.
    void CountValues(unsigned row, double x, double y);

    uint32_t m_nChannels = 0;
    int32_t m_nBinX = 1, m_nBinY = 1;
    double m_dLastX = 0, m_dLastY = 0;
    int32_t m_nXParam = 5, m_nYParam = 13;
    int32_t m_bCumulative = 0;
    int32_t m_bSummed = 0;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Values in the units of the axes: the logarithmic amplitude per count in thousandths too.
    CHistValues m_ValuesX{CHistValues::ELogAmp::thousandths}, m_ValuesY{CHistValues::ELogAmp::thousandths};
};
