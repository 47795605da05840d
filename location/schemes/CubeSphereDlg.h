// The scheme dialog of a sphere whose sensors are in the cubic arrangement: the sphere drawn as an
// unfolded cube (four side faces along the equator, the polar faces above and below the first),
// sensors placed by longitude and latitude or by dragging, their images following them, and the
// zones of the arrangement edited in the frame's zone editor. The geometry is CCubeSphere.
#pragma once

#include "CubeSphere.h"
#include "SphereDetailDlg.h"

class CCubeSphereDlg : public CSphereDetailDlg
{
    Q_OBJECT
public:
    explicit CCubeSphereDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void DrawScheme(QPainter& dc, QSize size) override;
    void RecalcScale() override;
    void ShowSensorCoords() override;
    void EnableZoneEditor(bool on) override;
    void OnApply() override;
    void OnLButtonDown(QPoint mouse) override;
    void OnMouseMove(QPoint mouse) override;
    void OnLButtonUp(QPoint mouse) override;
    int32_t CopyNumber(uint32_t pos) const override { return pos < m_nSensors ? 0 : 1; }
    // The image of the sensor at pos follows it (the sensor's longitude Xs).
    void FollowImageOf(uint32_t pos, int32_t Xs);

    int32_t m_nImageCount = 0;
    CCubeSphere m_Cube;
};
