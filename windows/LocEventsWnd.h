// The accumulation window of a location group: per channel, the running total of the hits that
// took part in located events, one point per averaging interval. A plain time graph (graph type
// 1, one line per channel); the group feeds it, the kernel's data messages only re-fit, re-scale
// and recolour it.
//
// The Ef-cluster windows are time graphs of the same make and share its preparation and its
// data-message handling.
#pragma once

#include "views/2DView.h"

#include <cstdint>

struct TAGLineColour;

class CLocEventsWnd : public C2DView
{
    Q_OBJECT
public:
    CLocEventsWnd();
    ~CLocEventsWnd() override;

    // Sets the window up as a time graph (lines, logarithmic Y allowed); once, after creation.
    void SetLogWnd();
    // One value per channel line, appended as the next point (count values; missing lines get 0).
    void AddValues(const int* values, unsigned count);
    // The lines for a new measurement; 1.
    int Restart();

    // Shared by the location time graphs: lines over the kernel's averaging intervals (string
    // 143 when they cannot be made), the time axis, and the ranges: X from 0 over the whole
    // measurement time, or over the first interval only (firstInterval, the accumulation window);
    // smooth for the cluster-rate window.
    static void PrepareTimeLines(C2DView& w, unsigned lines, const TAGLineColour* colours,
                                 unsigned colourCount, unsigned short smooth, bool firstInterval = false);
    // One value per line appended as the next point; lines that are full first get room for as
    // many intervals again (string 143 when they cannot).
    static void AppendPoint(C2DView& w, const int* values);
    // The data messages of a location time graph (block notices are ignored); always 1.
    static LRESULT TimeGraphMessage(C2DView& w, WPARAM wParam);

    unsigned m_nLines = 0;

protected:
    int OnCreate() override;
    LRESULT OnDataMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
