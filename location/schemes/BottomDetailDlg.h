// The scheme dialog of a vessel head: the head as a disc with the unrolled wall band round it, the
// sensors moved by typed offsets (along the arc and in height, from a reference) or by dragging,
// the zone editor (navigation, choice, deletion, corner dragging, the zone shape) and the three
// ways of building new zones, with the velocity, cut-off zone, location filter and additional
// options of the group. The model is CHeadScheme; this class is the window round it.
#pragma once

#include "HeadScheme.h"
#include "SchemeDlg.h"

#include "location/Group.h"
#include "location/setup/LocFilterDlg.h"
#include "views/LengthUnits.h"

#include <QStringList>

class CSchemeCanvas;
class QComboBox;
class QPainter;

class CBottomDetailDlg : public CSchemeDlg, public CHeadScheme
{
    Q_OBJECT
public:
    static constexpr int IDD = 205;

    explicit CBottomDetailDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    bool DoDataExchange(int store);

    void FillChannelLists();
    void OnSelectSensor();
    void RelabelCoordinates(bool centre);
    void OnApply();
    void OnChangeDirection();
    void OnFilter();
    void OnAdditional();

    // Zone editor.
    void EnableZoneEditor(bool on);
    void ShowCurrentZone();
    void OnZoneEditor();
    void OnPrevZone();
    void OnNextZone();
    void OnDeleteZone();
    void OnChooseZones();
    void OnZoneShape();
    // True when new zones were built (the parameters confirmed).
    bool OnNewZones();

    // Picture.
    void DrawScheme(QImage& image);
    QPoint ToPixel(int32_t X, int32_t Y) const; // without the margins
    bool HitTestSensor(int32_t i, QPoint mouse) const;
    void OnLButtonDown(QPoint mouse);
    void OnMouseMove(QPoint mouse);
    void OnLButtonUp(QPoint mouse);
    void LayoutPicture();
    void RecalcScale();

    // In and out.
    int32_t m_nBandHeight = 0;
    int32_t m_nDiameter = 0;
    CLocFilterDlg m_FilterDlg;
    int32_t m_bFilterConfirmed = 0;
    CGroup m_Options; // the group's additional location options
    const QStringList* m_pPictureNames = nullptr;
    const std::vector<uint32_t>* m_pPictureIds = nullptr;
    int32_t m_nSensorSize = 0;
    uint32_t m_nVelocity = 0;
    uint32_t m_nCutoff = 0;
    uint32_t m_nZones = 0;

    // Shown.
    QString m_strChannel;
    int32_t m_bAuto = 0;
    int32_t m_nCoordX = 0, m_nOffsetX = 0, m_nCoordY = 0, m_nOffsetY = 0;
    QString m_strZone;
    int32_t m_nSensorShift = 0;

    // State.
    int32_t m_bDragSensor = 0, m_bDragZonePoint = 0, m_bZoneEditor = 0, m_bZoneEditorCheck = 0;
    int32_t m_nDragSensor = -1, m_nGrabbedPoint = -1;
    QPoint m_ptDragMm;
    int32_t m_nZoneMethod = 0;
    uint32_t m_nZoneRequest = 0;
    double m_dSize = 0, m_dRadius = 0, m_dOuterRadius = 0, m_dCentreX = 0, m_dCentreY = 0;
    double m_dScaleX = 1, m_dScaleY = 1;

    QComboBox* m_cbChannels = nullptr;  // 1232
    QComboBox* m_cbReference = nullptr; // 1448
    CSchemeCanvas* m_pPicture = nullptr; // 1235

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PlacePicture() override { LayoutPicture(); }
    void showEvent(QShowEvent* event) override;

private:
    void FillZone(QPainter& dc, uint32_t z);
    void DrawZoneOutline(QPainter& dc, uint32_t z);
    void Redraw();
    CLengthUnits m_unitsCoord;
    CLengthUnits m_unitsCutoff;
    CShownLengths m_ShownCoords, m_ShownCutoff; // both as last shown
};
