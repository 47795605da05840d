// The per-channel bar chart of the main desktop, by window type: 7 the hits of every channel since
// the measurement was prepared, 17 the noise level in dB of the latest averaging row, 30 the counts
// (hits times average counts) since the measurement was prepared. It registers in lists 6 and 8 and
// adds every finished block's rows, read with the kernel's D_Get members, to its bars.
#pragma once

#include "2DView.h"

#include <cstdint>
#include <functional>
#include <vector>

class CBarWnd : public C2DView
{
    Q_OBJECT
public:
    static constexpr int kTypeHits = 7;
    static constexpr int kTypeNoise = 17;
    static constexpr int kTypeCounts = 30;

    CBarWnd();
    ~CBarWnd() override;

    // The plot: noise-level bars (type 17, no logarithmic Y axis) or count bars, 10 bars to start
    // with (string 143 when they cannot be made).
    void InitGraph();

    // What a block notice adds for one window type, from the kernel's rows: n rows (n = 0: the one
    // current row) of one value per channel. events and tig are the rows of hits and average counts,
    // noise the noise rows; dB converts a noise value (value, channel, row, stored-gain flag).
    // Returns false when the type's rows are missing.
    static bool AccumulateRows(int wndType, std::vector<int>& bars, unsigned channels, unsigned n,
                               const double* events, const double* tig, const double* noise,
                               const std::function<double(double, unsigned, unsigned, int)>& dB);

    unsigned m_nChannels = 0;
    std::vector<int> m_pBars; // one per channel; empty until the first preparation

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnQueryStart();
    void OnBlock(WPARAM first, LPARAM rows);
};
