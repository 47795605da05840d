// The 2-D correlation window: a scatter of one parameter against another, one row of points per
// channel (or one row for everything, for the location groups). The window manager gives it its
// descriptor, restarts it and feeds it every finished data block; it asks itself for one redraw
// of the new points per batch of blocks.
#pragma once

#include "PostRecords.h"
#include "PostValues.h"

#include "views/2DView.h"

#include <vector>

class CKernel;

class CPostWnd : public C2DView
{
    Q_OBJECT
public:
    explicit CPostWnd(int singleRow = 0);
    ~CPostWnd() override;

    // The records of the data manager's block buffers (read only inside a block notice).
    static SPostBlock KernelBlock(CKernel& kernel);

    void SetDescriptor(const CPostWin& d);
    // Restart: no points, accumulators 0; resetAxes puts both axes on automatic range; xLow and
    // xHigh, when non-zero, replace the X extent of the location X code.
    void QueryStart(uint32_t origin, int resetAxes, int xLow, int xHigh);
    void SetStartTime(uint32_t origin);
    // The points of the finished block (flags: the location-content flags word); then one redraw
    // request unless one waits already.
    void OnNewData(uint32_t flags, int final);
    // One point of a located event (single-row windows): the codes' values of its first hit. While
    // a stored file is loaded the point keeps the event's hitCount hits: their file positions,
    // location amplitudes and attenuations (tenths of dB/m), for picking the event later.
    void AddEvent(const TAG_EV_DATA_OUT* hit, int hitCount, const uint64_t* positions, const uint16_t* locAmps,
                  const int16_t* attens);

    int m_bSingleRow = 0;
    int m_nXCode = 0;
    int m_nYCode = 0;
    unsigned m_nChannel = 0;
    unsigned m_nRows = 0;
    uint32_t m_nOrigin = 0;
    CPostValues m_Values;
    int m_bRedrawPending = 0; // a VIEW_END_OF_BATCH waits in the queue
    unsigned m_nPoints = 0;   // points added since the restart

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetAxisByCode(CScaleWnd* axis, int code, int isX);
    void PostRedraw();
    std::vector<int64_t> m_EventRefs; // a located event's hits: file positions and their two words
    std::vector<uint16_t> m_EventAmps, m_EventAttens;
};
