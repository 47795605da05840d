// The 3-D correlation window: a point cloud of three parameters against each other, one row of
// points per channel, the axes following the data through the range steps.
#pragma once

#include "3DView.h"

#include "windows/PostRecords.h"
#include "windows/PostValues.h"

class CKernelHitConv;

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

    // Where a block's points come from, by the three parameter codes (time 1, averaged 27 to 30
    // and 32, parametric inputs 1001 to 1004); axis: the time or averaged axis of the mixed kinds.
    enum ESource { SOURCE_HITS, SOURCE_AVERAGED, SOURCE_AVERAGED_AXIS, SOURCE_PARAMETRIC, SOURCE_PARAMETRIC_TIME };
    static ESource ChooseSource(const int32_t codes[3], int* axis);
    // The one point of a block of parametric records with time on timeAxis: the records of the
    // window's channel are stepped through in order, each setting the coordinates it carries and
    // the time; c keeps, for a coordinate no record of the block sets, the value it came with.
    // False when the block holds no record of the channel.
    bool ParametricTimePoint(IHitConv& conv, const SPostBlock& block, int timeAxis, double c[3]);

    uint32_t m_nChannel = 0;
    uint32_t m_nChannels = 0;
    double m_x = 0, m_y = 0, m_z = 0;
    int32_t m_nParam[3] = {5, 11, 1};
    uint32_t m_nTimeOrigin = 0;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The converter and its axis index for axis 0 (X), 1 (Y) or 2 (Z).
    CPostValues& Values(int axis) { return axis < 2 ? m_ValuesXY : m_ValuesZ; }
    static int ValuesAxis(int axis) { return axis < 2 ? axis : 0; }
    // One coordinate of a record's time: the time itself or a parametric input at that time.
    bool TimeOrParam(CKernelHitConv& conv, const SPostBlock& block, const TAG_AETIME& t, int axis, double* value);

    // X and Y through one converter, Z through a second one.
    CPostValues m_ValuesXY, m_ValuesZ;
};
