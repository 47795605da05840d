// A data window of one averaged value per channel (or one summed line, or one line per service
// channel) against time: one point per finished averaging interval. It serves every window type
// of CBlockValues: the parameter-against-time types (1, 2, 4 to 20, 29, 41, 48, 50) itself, and
// the per-channel and service windows (CTigSumWnd, CEnergySumWnd, CServDataWnd, CRadioParamWnd,
// CNoiseParamWnd, CParametWnd) through their own initialisation.
//
// It registers in handler list 6. QUERYSTART with lParam 0 prepares the lines for a new
// measurement or file; with a non-zero lParam (the interval storage restarted during an unlimited
// measurement) the lines grow by another interval count and keep what they hold. A block notice
// (lParam 0) appends one point per line; during a one-pass load a notice carries n intervals
// (lParam n) and they are appended at once.
#pragma once

#include "BlockValues.h"

#include "views/2DView.h"

#include <cstdint>
#include <functional>
#include <vector>

class CTimeWnd : public C2DView
{
    Q_OBJECT
public:
    CTimeWnd();
    ~CTimeWnd() override;

    // The plot for the window type: lines (one summed line for 5, 9 and 48), the Y axis's decimals
    // and logarithmic scale; type 20 draws points.
    virtual void InitWnd();

    // Sets the Y axis's decimals d and factor 10^-d.
    void SetYDecimals(int decimals);

    // Room in graph's lines (lines of them) for n more points each. A stored file whose records
    // run on past the span its header states (the devices' clock ahead of the computer's at the
    // stop) holds more intervals than the axis: the lines then get room for another step of points
    // (at least n), the drawn points kept, rather than the values being dropped.
    static void MakeRoomFor(CGraphWnd& graph, unsigned lines, unsigned n, unsigned step, int alwaysShown);

    unsigned m_nChannels = 0;
    unsigned m_nIntervals = 0;
    unsigned m_nMantissa = 0;
    unsigned m_nMeasTime = 0;
    CBlockValues m_Values;
    std::vector<int> m_pValues; // one interval's values, then a batch's, interval after interval

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Lines of the window type.
    virtual unsigned LineCount();
    // Lines that do not follow a channel's visibility (summed and service lines).
    virtual int LinesAlwaysShown();
    // After the lines were made, with the Y range about to be applied (the parametric windows name
    // their input and widen an automatic range to their channels' scales).
    virtual void AfterPrepare(int& yLow, int& yHigh)
    {
        (void)yLow;
        (void)yHigh;
    }
    // After a block or batch: the view bar totals of types 8 and 28.
    virtual void AfterBlocks();
    void OnQueryStart(LPARAM restart);
    void OnBlocks(LPARAM count);
};
