// The S-H diagram's window: one point per channel, the historic index H on the X axis (hundredths,
// shown with one decimal) and the severity in decibels on the Y axis, renewed after every finished
// averaging interval (one block during acquisition, up to 61 while a stored file is read at once).
// It registers in the kernel's list of 2-D windows; the frame creates it and closes it.
#pragma once

#include "SHDiagramCalc.h"

#include "views/2DView.h"

#include <memory>
#include <vector>

class CSHDiagramWnd : public C2DView
{
    Q_OBJECT
public:
    CSHDiagramWnd();
    ~CSHDiagramWnd() override;

    // Graph type 6 (one single point per row), no logarithmic Y axis, X shown in hundredths.
    void InitWnd();

    const CSHDiagramCalc& Calc() const { return m_Calc; }
    // The last point of each channel (x in hundredths, y in dB).
    const std::vector<SSHPoint>& Points() const { return m_arrPoints; }

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnQueryStart();
    void OnBlock(WPARAM block, LPARAM blocks);

    CSHDiagramCalc m_Calc;
    std::vector<SSHPoint> m_arrPoints;
    uint32_t m_nChannels = 0;
};
