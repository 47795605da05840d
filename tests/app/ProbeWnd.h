// A data window for frame tests: every view operation does nothing, so a test overrides only what
// it watches (printing, data messages).
#pragma once

#include "views/MyWnd.h"

class CProbeWnd : public CMyWnd
{
public:
    explicit CProbeWnd(int noGraph = 0) { m_bNoGraph = noGraph; }
    ~CProbeWnd() override { DestroyHandle(); }

    int SetPageState(const void*, int, int, int) override { return 1; }
    int SetGraphState(const void*, int) override { return 1; }
    int GetPageState(void*, int, int) override { return 1; }
    int GetGraphState(void*, int) override { return 1; }
    void ShowPage(int) override {}
    void StorePage(int) override {}
    void SetPageCount(unsigned count) override { m_nPageCount = count; }
    int RemapPages(unsigned, unsigned, const int32_t*) override { return 1; }
    int GetStateSize() override { return 0; }
    int GetGraphStateSize() override { return 0; }
    void ZoomIn(int, int) override {}
    void ZoomBack() override {}
    void ResetScales() override {}
    void CancelPolygon() override {}
    int PrintView(QPainter*, const QRect&, int) override { return 1; }
    void SetRanges(int, int, int, int, int) override {}
};
