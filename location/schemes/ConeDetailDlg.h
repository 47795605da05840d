// The scheme dialog of a conical vessel: the frustum unrolled into an annular sector with its scale
// arcs and radial lines, the belts, zones and sensors on it, sensors and belts placed by typed
// surface coordinates (along a generatrix and round the axis) or by dragging, the automatic layout
// of a group without zones and new zones on demand. The frame (parameters, channel lists, zone
// editor, doors) is C3DVolumeDetailDlg; the geometry and layout are CConeScheme.
#pragma once

#include "3DVolumeDetailDlg.h"
#include "ConeScheme.h"

class CLinearLocSetupDlg;

class CConeDetailDlg : public C3DVolumeDetailDlg
{
    Q_OBJECT
public:
    explicit CConeDetailDlg(QWidget* parent = nullptr);

    // The set-up's scheme editor of cone groups: refuses a cone with equal diameters, copies the
    // group in, runs the dialog and copies the results back after OK.
    static int Edit(CLinearLocSetupDlg& setup, CGroup& g);
    // The dialog's members from a group, and its results back into one.
    void TakeGroup(const CGroup& g, uint32_t systemChannels);
    void GiveGroup(CGroup& g) const;

    void OnInitDialog() override;

    void RecalcScale() override;
    void OnSensorsMoved() override;
    void MoveBelt(uint32_t oldPos, uint32_t newPos) override;
    uint32_t GetMaxDistance() override;
    uint32_t GetRequiredCutoff() override;
    void DrawScheme(QPainter& dc) override;
    void ShowSensorCoords() override;
    void CreateZones() override;
    void RunLocationFilter() override;
    void OnMouseMove(QPoint mouse) override;
    QPoint SurfacePoint(int32_t pos) const override;

    // Button "Применить": the chosen sensor or belt to the typed surface position.
    void OnApply();
    // The picture made square within the room the frame gives it: the sector is drawn at one scale
    // across and along the axis, so a wider picture would cut off a lying cone's sector.
    void LayoutSquarePicture();

    CConeScheme m_Cone;
    int32_t m_nSlant = 0, m_nD1 = 0, m_nD2 = 0; // as the group gives them

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PlacePicture() override { LayoutSquarePicture(); }
    void showEvent(QShowEvent* event) override;

private:
    void DrawSector(QPainter& dc);
    void DrawBelts(QPainter& dc);
    void DrawZone(QPainter& dc, uint32_t z);
    void DrawCurrentZone(QPainter& dc, uint32_t z);
    // The pixel of a plane point, and the apex and origin pixels of the sector.
    QPointF Pix(double X, double Y) const;
    QPointF Apex() const;
    QPointF OriginPix() const;
    bool AllPointsValid(const std::vector<int32_t>& pts) const;
    // Pixels per mm along a generatrix.
    double AxisScale() const;
    // The surface pair (as shown) of a mouse position in the picture, not rounded.
    void SurfaceAt(QPoint mouse, double& X, double& Y) const;
};
