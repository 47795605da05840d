// The 3-D correlation window: a point cloud of three parameters against each other, one row of
// points per channel, the axes following the data through the range steps.
#pragma once

#include "3DView.h"

#include "windows/PostRecords.h"
#include "windows/PostValues.h"

class C3DPostWnd : public C3DView
{
    Q_OBJECT
public:
    C3DPostWnd();
    ~C3DPostWnd() override;

    bool SetDescriptor(const CPostWin& d);
    bool QueryStart(uint32_t timeOrigin, int resetAxes);
    void SetStartTime(uint32_t seconds);
    void OnNewData(uint32_t flags);

    uint32_t m_nChannel = 0;
    uint32_t m_nChannels = 0;
    double m_x = 0, m_y = 0, m_z = 0;
    int32_t m_nParam[3] = {5, 11, 1};
    uint32_t m_nTimeOrigin = 0;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // X and Y through one converter, Z through a second one.
    CPostValues m_ValuesXY, m_ValuesZ;
};
