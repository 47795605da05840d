// One parametric input (load, pressure and the like) of every channel against time; the title
// follows the input's name.
#pragma once

#include "TimeWnd.h"

class CParametWnd : public CTimeWnd
{
    Q_OBJECT
public:
    explicit CParametWnd(int input = 0) : m_nInput(input) {}
    // The title "name / Время (с)" from the input's current name.
    void UpdateTitle();
    int m_nInput;
    void InitWnd() override;

protected:
    void AfterPrepare(int& yLow, int& yHigh) override;
};
