// The local-dynamic criterion's window: one line of n = (dN / N) / (dP / P) per averaging interval
// against time, in hundredths (shown with two decimals), the load taken from the program's loading
// line. It registers in the kernel's list of 2-D windows and draws the loading line on its second
// Y axis; the frame creates it, hands it the line and closes it.
#pragma once

#include "LocalDynamicCalc.h"

#include "views/2DView.h"

#include <vector>

class CLoadingLine;

class CLocalDynamicWnd : public C2DView
{
    Q_OBJECT
public:
    CLocalDynamicWnd();
    ~CLocalDynamicWnd() override;

    // Graph type 1 variant 2, point mode off, Y shown in hundredths with two decimals.
    void InitWnd();
    // The loading line the criterion takes its load from (the frame's; null: none). With draw the
    // line is also drawn on the second Y axis while it is shown.
    void SetLoadingLine(const CLoadingLine* line, bool draw);

    const CLocalDynamicCalc& Calc() const { return m_Calc; }
    // Every value appended since the last preparation from zero.
    const std::vector<int32_t>& Values() const { return m_arrValues; }

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnQueryStart(LPARAM lParam);
    void OnBlock(WPARAM block, LPARAM blocks);
    SLoadingLinePoints LinePoints() const;

    CLocalDynamicCalc m_Calc;
    const CLoadingLine* m_pLine = nullptr;
    std::vector<int32_t> m_arrValues;
    uint32_t m_nChannels = 0;
    uint32_t m_nIntervals = 0;
};
