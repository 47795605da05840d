// Cumulative energy per channel against time, in dB: each interval adds hits x average energy to
// the channel's total.
#pragma once

#include "TimeWnd.h"

class CEnergySumWnd : public CTimeWnd
{
    Q_OBJECT
public:

    void InitWnd() override;

};
