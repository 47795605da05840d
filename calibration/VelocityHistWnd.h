// The histogram window of a velocity measurement (velocity, distance or attenuation): the bins of
// a CVelocityHist drawn as bars under the count scale, the value axis below with its unit.
#pragma once

#include "VelocityHist.h"
#include "VelocityMeas.h"

#include "MyWnd.h"

class CVelocityHistWnd : public CMyWnd, public IVelocityHist
{
    Q_OBJECT
public:
    CVelocityHistWnd() = default;

    // ---- IVelocityHist ----
    bool SetupHistogram(int32_t high, int32_t low, int32_t bins, bool attenuation) override;
    void AddValue(int32_t value, const uint64_t* refs) override;
    void MarkNewEvents() override;
    const CVelocityHist& Hist() const { return m_Hist; }
    // The file positions of the pairs' hits, in the order counted (read from a file only).
    const std::vector<uint64_t>& Refs() const { return m_Refs; }

    // ---- the view interface (no page layout of its own) ----
    int SetPageState(const void*, int, int, int) override { return 1; }
    int SetGraphState(const void*, int) override { return 1; }
    int GetPageState(void*, int, int) override { return 1; }
    int GetGraphState(void*, int) override { return 1; }
    void ShowPage(int) override {}
    void StorePage(int) override {}
    void SetPageCount(unsigned) override {}
    int RemapPages(unsigned, unsigned, const int32_t*) override { return 1; }
    int GetStateSize() override { return 0; }
    int GetGraphStateSize() override { return 0; }
    void ZoomIn(int, int) override {}
    void ZoomBack() override {}
    void ResetScales() override {}
    void CancelPolygon() override {}
    int PrintView(QPainter* dc, const QRect& rect, int headingFont) override;
    void SetRanges(int, int, int, int, int) override {}
    int IsPolygonClosed() override { return 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw(QPainter& p, const QRect& rc);

    CVelocityHist m_Hist;
    std::vector<uint64_t> m_Refs;
};
