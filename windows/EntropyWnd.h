// The statistical criterion's window: while a stored data file is replayed it cuts the hits of
// every selected channel into samples of N hits and plots one point per sample in its channel's
// row, X the normalised entropy of the X parameter (thousandths, shown with three decimals) and Y
// the maximum, mode or mean of the Y parameter (tenths, one decimal); the samples' statistics go
// to the export file when the settings ask for it. During a live measurement it computes nothing.
// The frame creates it, points it at its settings record, hands it the kernel's notifications
// and closes it.
#pragma once

#include "EntropyCalc.h"
#include "EntropyHitValues.h"

#include "views/2DView.h"

#include <memory>

class CEntropyWnd : public C2DView
{
    Q_OBJECT
public:
    CEntropyWnd();
    ~CEntropyWnd() override;

    // The frame's settings record (kept, not owned).
    void SetParams(TAGEntropyParams* params) { m_pParams = params; }
    TAGEntropyParams* GetParams() const { return m_pParams; }

    // Graph type 6; the Y axis in tenths with an automatic range and a logarithmic scale only for
    // the parameters that take one; the X axis in thousandths over a fixed range.
    void InitWnd();
    // A new computation for the measurement or data file: its start and stop times, its hit total
    // (-1: none) and the loaded data file; the channels and the file's hit counts come from the
    // kernel.
    void QueryStart(const SEntropyStartInfo& measurement);
    // The histogram ranges, from the kernel's statistics of the data file being opened.
    void CalcAxisRanges();
    // The kernel's finished block; final is 1 for the last one.
    void OnNewData(int final);
    // Caption and plot ranges for the settings.
    void UpdateTitles();
    // 4 hides the points plotted so far, 5 shows them again; other codes are ignored.
    void ClearAccumulation(LPARAM code);

    // The computation (null without a kernel).
    const CEntropyCalc* Calc() const { return m_pCalc.get(); }

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddPoint(int row, int x, int y);

    TAGEntropyParams* m_pParams = nullptr;
    std::unique_ptr<CEntropyHitValues> m_pValues;
    std::unique_ptr<CEntropyCalc> m_pCalc;
};
