// The local-dynamic criterion's window: one line of n = (dN / N) / (dP / P) per averaging interval
// against time, in hundredths (shown with two decimals), the load taken from the additional line
// the frame keeps (applied in the loading-lines dialog or in the additional-line dialog). It is a
// time window: it registers in the kernel's list of 2-D windows, gets the time markers and the
// common time-axis settings, and the frame hands it the additional line, which it draws on its
// second Y axis; the frame creates and closes it.
#pragma once

#include "LocalDynamicCalc.h"

#include "views/2DView.h"

#include <vector>

class CLocalDynamicWnd : public C2DView
{
    Q_OBJECT
public:
    CLocalDynamicWnd();
    ~CLocalDynamicWnd() override;

    // Graph type 1 variant 2, point mode off, Y shown in hundredths with two decimals.
    void InitWnd();

    const CLocalDynamicCalc& Calc() const { return m_Calc; }
    // Every value appended since the last preparation from zero.
    const std::vector<int32_t>& Values() const { return m_arrValues; }

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnQueryStart(LPARAM lParam);
    void OnBlock(WPARAM block, LPARAM blocks);
    // Appends n values to the plotted line.
    void Plot(unsigned n, const int32_t* values);
    // The frame's additional line as the criterion reads it (hidden when the frame keeps none).
    static SLoadingLinePoints LinePoints();

    CLocalDynamicCalc m_Calc;
    std::vector<int32_t> m_arrValues;
    uint32_t m_nChannels = 0;
    uint32_t m_nIntervals = 0;
};
