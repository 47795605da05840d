// A scatter of maximum counts against maximum amplitude: per channel and finished interval the
// point of the largest amplitude and the point of the largest counts, each an (amplitude in dB,
// counts) pair; a pair with a zero number is not drawn.
#pragma once

#include "views/2DView.h"

#include "common/PlanePredicates.h"

#include <functional>

class CMaxAmpCountWnd : public C2DView
{
    Q_OBJECT
public:
    CMaxAmpCountWnd();
    ~CMaxAmpCountWnd() override;

    void InitWnd();

    // The points of one interval for one channel: (amplitude in tenths of a dB, counts) of the two
    // pairs, each only when both its numbers are non-zero. Returns the number of points (0 to 2).
    static int IntervalPoints(const ZPOINT& maxAmp, const ZPOINT& maxCount,
                              const std::function<double(int16_t)>& ampDb, double out[4]);

    unsigned m_nChannels = 0;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnQueryStart();
    void OnBlocks(LPARAM count);
};
