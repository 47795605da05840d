// The RMS noise of every channel against time, in microvolts.
#pragma once

#include "TimeWnd.h"

class CNoiseParamWnd : public CTimeWnd
{
    Q_OBJECT
public:

    void InitWnd() override;

};
