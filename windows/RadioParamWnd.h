// One radio-link module value per channel against time (transmitter and receiver level, data rate,
// error rate, battery charge); its Y axis can show the value in percent of its span.
#pragma once

#include "TimeWnd.h"

class CRadioParamWnd : public CTimeWnd
{
    Q_OBJECT
public:
    explicit CRadioParamWnd(int param) : m_nParam(param) {}
    int m_nParam;
    void InitWnd() override;

};
