// Cumulative ringdown counts per channel against time: each interval adds hits x average counts
// to the channel's total; the line shows the total in tens (the Y axis multiplies by 10), and the
// view bar shows the sum of the totals.
#pragma once

#include "TimeWnd.h"

class CTigSumWnd : public CTimeWnd
{
    Q_OBJECT
public:

    void InitWnd() override;

protected:
    void AfterBlocks() override;
};
