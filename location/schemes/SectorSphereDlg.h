// The scheme dialog of a sphere whose sensors sit on a top pole, a bottom pole and belts: the
// sphere drawn as a sector sweep of lens-shaped gores (CSectorSweep), a belt sensor moved up or
// down its gore edge by a typed height or by dragging, and the triangular zones edited in the
// frame's zone editor or rebuilt from the current heights.
#pragma once

#include "SectorSweep.h"
#include "SphereDetailDlg.h"

class CSectorSphereDlg : public CSphereDetailDlg
{
    Q_OBJECT
public:
    explicit CSectorSphereDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void DrawScheme(QPainter& dc, QSize size) override;
    void RecalcScale() override;
    void ShowSensorCoords() override;
    void OnApply() override;
    void OnLButtonDown(QPoint mouse) override;
    void OnMouseMove(QPoint mouse) override;
    void OnLButtonUp(QPoint mouse) override;
    int32_t CopyNumber(uint32_t pos) const override { return int32_t(m_Sweep.CopyNumber(pos)); }
    // "Новые": every triangle rebuilt from the current heights; the editor stays on.
    void OnNewZones();
    bool RemakeZones() override
    {
        OnNewZones();
        return true;
    }

    int32_t m_nCurrentGore = 0;
    CSectorSweep m_Sweep;
};
