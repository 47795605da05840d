// The frame of the sphere scheme dialogs drawn as a net (the sector sweep and the unfolded cube):
// the parameter fields, the channel list, the picture with its sensor markers and zones, the zone
// editor (navigation, deletion, the choice of zones, corner dragging), the origin shift, the
// location filter, the additional options and the cut-off check of OK. Where the sensors sit on
// the net, how the net is drawn and how zones are built come from the derived dialog.
#pragma once

#include "SchemeDlg.h"

#include "location/Group.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/ZoneBasis.h"
#include "views/LengthUnits.h"

#include <QStringList>

class CSchemeCanvas;
class QComboBox;
class QPainter;

class CSphereDetailDlg : public CSchemeDlg
{
    Q_OBJECT
public:
    static constexpr int IDD = 205;

    explicit CSphereDetailDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    bool DoDataExchange(int store);

    // ---- what the derived dialog supplies ----------------------------------------------------
    virtual void FillChannelList();
    virtual void DrawScheme(QPainter& dc, QSize size) = 0;
    virtual void UpdateZones();
    virtual void RecalcScale() = 0;
    virtual void EnableZoneEditor(bool on);
    virtual void ShowSensorCoords() = 0;
    virtual void OnApply() = 0;
    virtual void OnLButtonDown(QPoint mouse) = 0;
    virtual void OnMouseMove(QPoint mouse) = 0;
    virtual void OnLButtonUp(QPoint mouse) = 0;
    // The copy number a point's label carries (0 for a sensor).
    virtual int32_t CopyNumber(uint32_t pos) const = 0;
    // Points the zones may use: sensors and images.
    uint32_t PointCount() const { return uint32_t(m_arrPoints.size()); }
    // New zones for the sensors as they stand, asked for by OK when moved sensors left the zones
    // behind; false when none were made. The frame's answer, none, is that of an arrangement whose
    // zones follow the arrangement rather than the sensors' positions: such a dialog never takes a
    // zone basis, so OK never asks it.
    virtual bool RemakeZones() { return false; }

    // ---- what the frame offers -----------------------------------------------------------------
    uint32_t ZoneCount() const { return uint32_t(m_nZoneShape == 0 ? m_arrQuads.size() : m_arrTriads.size()); }
    std::vector<int32_t> ZonePoints(uint32_t z) const;
    uint32_t GetMaxZoneDiameter() const;
    int FindZoneCorner(int32_t pos) const;
    QPoint ToPixel(int32_t X, int32_t Y) const; // without the margins
    bool HitTestSensor(int32_t pos, QPoint mouse) const;
    // A press on a sensor that is a zone corner starts dragging that corner; false when none is hit.
    bool GrabZoneCorner(QPoint mouse);
    void DrawSensor(QPainter& dc, const CLocalPoint& p, int32_t copy);
    void FillZone(QPainter& dc, uint32_t z);
    void DrawZoneOutline(QPainter& dc, uint32_t z);
    void Redraw();
    QImage Picture(); // the picture as drawn now
    void OnZoneEditor();
    void OnPrevZone();
    void OnNextZone();
    void OnDeleteZone();
    void OnAddZones();
    void OnFilter();
    void OnAdditional();
    void OnShift();
    void LayoutPicture();
    // The point under a picture pixel.
    QPoint FromPixel(int px, int py) const;
    // Drops the grabbed corner of the current zone onto point j (false: j is a corner already).
    bool DropCorner(int32_t j);
    // The zones are made for the points as they stand now (the opening, new zones); so are the
    // zones chosen by hand ("+"). The cube arrangement's zones follow the arrangement: it never
    // marks them, and nothing is remembered.
    void MarkZonesMade() { m_ZoneBasis.Take(m_arrPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this)); }
    // A corner of a zone of the current shape has moved since the zones were made.
    bool ZonesLeftBehind() const;

    // In and out.
    uint32_t m_nSensors = 0;
    std::vector<CLocalPoint> m_arrPoints;
    std::vector<CTriad> m_arrTriads;
    std::vector<CQuad> m_arrQuads;
    int32_t m_nDiameter = 0;
    int32_t m_nBelts = 0;
    CLocFilterDlg m_FilterDlg;
    int32_t m_bFilterConfirmed = 0;
    CGroup m_Options;
    const QStringList* m_pPictureNames = nullptr;
    const std::vector<uint32_t>* m_pPictureIds = nullptr;
    int32_t m_nShiftX = 0, m_nShiftY = 0;
    int32_t m_bSector = 1;
    int32_t m_nSensorSize = 0;
    uint32_t m_nVelocity = 0;
    int32_t m_nShownX = 0, m_nShownY = 0, m_nOffsetX = 0, m_nOffsetY = 0;
    QString m_strZone;
    uint32_t m_nCutoff = 0;
    uint32_t m_nShownChannel = 0;
    uint32_t m_nZones = 0;
    int32_t m_nZoneShape = 1;

    // State.
    double m_dScaleX = 1, m_dScaleY = 1;
    int32_t m_bSensorDrag = 0, m_bCornerDrag = 0, m_bZoneEditor = 0, m_bZoneEditorCheck = 0;
    int32_t m_nDragPoint = -1; // the dragged sensor, or the grabbed corner's channel
    int32_t m_nGrabbedPoint = -1, m_nGrabbedCode = 0;
    uint32_t m_nCurZone = 0;
    int32_t m_nPerZone = 3;
    int32_t m_nDragX = 0, m_nDragY = 0;
    double m_dRadius = 0, m_dNetWidth = 0, m_dHalfHeight = 0, m_dHalfCircumference = 0;
    double m_dXOrigin = 0, m_dTopY = 0, m_dCellSize = 0, m_dFaceEdge = 0;

    QComboBox* m_cbChannels = nullptr; // 1232
    CSchemeCanvas* m_pPicture = nullptr; // 1235

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PlacePicture() override { LayoutPicture(); }
    void showEvent(QShowEvent* event) override;
    CLengthUnits m_unitsCoord;
    CLengthUnits m_unitsCutoff;
    CShownLengths m_ShownCoords, m_ShownCutoff; // both as last shown
    CLengthUnits m_unitsAxis;

private:
    CZoneBasis m_ZoneBasis;
};
