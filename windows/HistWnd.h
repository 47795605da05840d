// The 2-D histogram window: counts the hits of every finished data block into bins of one hit
// parameter, one histogram per channel or one for all channels, differential or cumulative.
#pragma once

#include "HistValues.h"
#include "PostRecords.h"

#include "views/2DView.h"

class CHistWnd : public C2DView
{
    Q_OBJECT
public:
    CHistWnd();
    ~CHistWnd() override;

    void SetDescriptor(const CHistWin& d);
    // Restart: new empty histograms and last-hit times; FALSE when they cannot be made.
    int QueryStart(int resetAxes);
    // Counts the hits of the finished block (flags: the location-content flags word).
    void OnNewData(uint32_t flags);

    unsigned m_nChannels = 0;
    int m_bSummed = 0;
    float m_fStep = 10.0f;
    CHistValues m_Values;
    uint64_t m_nCounted = 0; // hits counted since the restart

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
