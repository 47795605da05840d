// The controllers' service values against time: one line per service channel.
#pragma once

#include "TimeWnd.h"

class CServDataWnd : public CTimeWnd
{
    Q_OBJECT
public:

    void InitWnd() override;

protected:
    unsigned LineCount() override;
    int LinesAlwaysShown() override { return 1; }
};
