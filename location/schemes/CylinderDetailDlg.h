// The scheme dialog of a cylindrical vessel with its heads: the unrolled shell with the heads as
// discs, the sensors, belts and zones on it, typed and dragged moves of sensors and belts, the
// automatic layout of a group without zones and new zones on demand. The frame (parameters,
// channel lists, zone editor, doors) is C3DVolumeDetailDlg; the geometry and layout are
// CCylinderScheme.
#pragma once

#include "3DVolumeDetailDlg.h"
#include "CylinderScheme.h"

class CLinearLocSetupDlg;

class CCylinderDetailDlg : public C3DVolumeDetailDlg
{
    Q_OBJECT
public:
    explicit CCylinderDetailDlg(QWidget* parent = nullptr);

    // The set-up's scheme editor of cylinder groups: copies the group in, runs the dialog and
    // copies the results back after OK.
    static int Edit(CLinearLocSetupDlg& setup, CGroup& g);
    // The dialog's members from a group, and its results back into one.
    void TakeGroup(const CGroup& g, uint32_t systemChannels);
    void GiveGroup(CGroup& g) const;

    void OnInitDialog() override;

    void RecalcScale() override;
    void OnSensorsMoved() override;
    void MoveBelt(uint32_t oldPos, uint32_t newPos) override;
    void RefreshPointImages(int32_t pos) override;
    bool HitTestZonePointA(int32_t pos, QPoint mouse) override;
    bool HitTestZonePointB(int32_t pos, QPoint mouse) override;
    uint32_t GetMaxDistance() override;
    uint32_t GetRequiredCutoff() override;
    void DrawScheme(QPainter& dc) override;
    void ShowSensorCoords() override;
    void CreateZones() override;
    void RunLocationFilter() override;
    void OnMouseMove(QPoint mouse) override;

    // Button "Применить": the chosen sensor or belt to the typed position.
    void OnApply();

    CCylinderScheme m_Cyl;
    double m_dRadius = 0, m_dHead1Slant = 0, m_dHead2Slant = 0, m_dLength = 0;

private:
    void DrawFrame(QPainter& dc, int left, int right, int top, int bottom);
    void DrawBelts(QPainter& dc);
    void DrawZone(QPainter& dc, uint32_t z);
    void DrawCurrentZone(QPainter& dc, uint32_t z);
    // Pixel of a point in the picture (the plot's margins included).
    QPoint Pix(double x, double y) const;
    // The vertices of zone z as drawn (main positions or head images by its side class).
    std::vector<CLocalPoint> ZoneVertices(uint32_t z, int cls) const;
    bool HitsImage(const std::vector<CLocalPoint>& images, int32_t pos, QPoint mouse) const;
};
