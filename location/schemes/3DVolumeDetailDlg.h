// The frame of the scheme dialogs of vessels drawn unrolled (cylinder, cone): the parameter fields
// (velocity, cut-off zone, sensor image size), the coordinate controls and channel lists, the
// picture with its scale and sensor markers, sensor, belt and zone-corner dragging, the zone
// editor, the cut-off check of OK and the doors to the location filter, the additional options and
// the origin shift. What depends on the vessel's shape comes from the derived dialog through the
// virtual operations; the model (points, zones, belts, scale) is CVesselScheme.
#pragma once

#include "SchemeDlg.h"
#include "VesselScheme.h"

#include "location/Group.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/SchemeCanvas.h"
#include "views/LengthUnits.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class QPainter;

class C3DVolumeDetailDlg : public CSchemeDlg, public CVesselScheme
{
    Q_OBJECT
public:
    static constexpr int IDD = 205;

    explicit C3DVolumeDetailDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    // store 1: the controls into the members; false when a value was refused (reported).
    bool DoDataExchange(int store);

    // The group's points, zones, parameters, options and filter into the members (g's channel count
    // is the number of sensors), and back: a copy of the options with the scheme's results and g's
    // geometry, which the dialog never changes.
    void TakeVesselGroup(const CGroup& g, uint32_t systemChannels);
    CGroup GiveVesselGroup(const CGroup& g) const;

    // ---- what the derived dialog supplies ----------------------------------------------------------
    virtual void RecalcScale() = 0;
    virtual void OnSensorsMoved() = 0;
    virtual void MoveBelt(uint32_t oldPos, uint32_t newPos) = 0;
    virtual void RefreshPointImages(int32_t /*pos*/) {}
    virtual bool HitTestZonePointA(int32_t /*pos*/, QPoint /*mouse*/) { return false; }
    virtual bool HitTestZonePointB(int32_t /*pos*/, QPoint /*mouse*/) { return false; }
    virtual uint32_t GetMaxDistance() { return 0; }
    virtual uint32_t GetRequiredCutoff() { return 0; }
    // Draws the whole scheme into the picture's image.
    virtual void DrawScheme(QPainter& /*dc*/) {}
    virtual void ShowSensorCoords() {}
    virtual void CreateZones() {}
    virtual void RunLocationFilter() {}
    // Mouse moves over the picture (sensor and belt drags, hovering belts).
    virtual void OnMouseMove(QPoint /*mouse*/) {}

    // ---- what the frame offers them ---------------------------------------------------------------
    void FillChannelLists();
    void RefreshBeltItems();
    // One sensor marker with its channel name (suffix: the copy number shown after it).
    void DrawSensor(QPainter& dc, const CLocalPoint& point, int32_t suffix);
    bool HitTestSensor(int32_t pos, QPoint mouse) const { return HitsMarker(pos, mouse); }
    QString ChannelName(int32_t channel, int32_t suffix) const;
    // The picture redrawn from the model.
    void Redraw();
    // The surface pair (as the fields show it) of point pos; the stored pair unless the shape maps it.
    virtual QPoint SurfacePoint(int32_t pos) const;
    // The reference of the typed offsets: a chosen sensor's surface pair or the origin shift.
    QPoint ReferencePoint() const;
    // The chosen sensor's or belt's coordinates into the fields; for a belt the sensors standing on
    // it (within beltTolerance mm along the axis) into the exchange list.
    void ShowVesselCoords(int64_t beltTolerance);
    // Button "Применить" refused: the fields shown again and the input error reported.
    void RefuseApply();
    // After a sensor or belt was placed through the fields: the next channel chosen when automatic,
    // and the model, belts, fields and picture brought up to date.
    void AfterApply();
    // After new zones were made: the text, cut-off, zone editor and picture brought up to date.
    void AfterZonesCreated();
    // A dragged sensor now at the surface pair (X, Y): offsets, fields, cursor and picture.
    void ShowDraggedSensor(int32_t X, int32_t Y);
    // A dragged zone corner now at p (mm).
    void ShowDraggedCorner(QPoint p);
    // Hovering over sensors: true (cursor set) when the mouse is on one.
    bool HoverSensors(QPoint mouse);
    // Hovering over belts: nearBelt tells whether the mouse stands on a belt at that axial position.
    void HoverBelts(QPoint mouse, const std::function<bool(int32_t)>& nearBelt);
    // Hovering in the zone editor over the current zone's corners, as hits tells of point i.
    void HoverZoneCorners(const std::function<bool(int32_t)>& hits);

    // ---- zone editor -----------------------------------------------------------------------------------
    void EnableZoneEditor(bool on);
    void ShowCurrentZone();
    void OnToggleZoneEditor();
    void OnPrevZone();
    void OnNextZone();
    void OnDeleteZone();
    void OnAddZones();
    void OnZoneShape();
    bool ZoneHit(int32_t pos, QPoint mouse, int sideClass);
    int CurrentSideClass() const;

    // ---- doors and exchanges -----------------------------------------------------------------------------
    void OnChannelExchange();
    void OnOptions();
    void OnShift();
    void OnLButtonDown(QPoint mouse);
    void OnLButtonUp(QPoint mouse);
    // The picture laid out in the client area (the aspect kept when the option says so).
    void LayoutPicture();

    // In and out (the opener's copy of the group).
    int32_t m_nLength = 0, m_nWidth = 0, m_nHeight = 0;
    int32_t m_nBeltCount = 0;
    int32_t m_bEdgeSensors = 0;
    int32_t m_nHead1Height = 0, m_bHead1 = 0, m_nHead2Height = 0, m_bHead2 = 0;
    CLocFilterDlg m_FilterDlg;
    int32_t m_bFilterConfirmed = 0;
    CGroup m_Options; // the group's location options, edited through the additional options
    int32_t m_nShiftX = 0, m_nShiftY = 0;
    const QStringList* m_pPictureNames = nullptr;
    const std::vector<uint32_t>* m_pPictureIds = nullptr;
    int32_t m_nSensorSize = 0;
    uint32_t m_nVelocity = 0;
    int32_t m_nSensorX = 0, m_nOffsetX = 0, m_nSensorY = 0, m_nOffsetY = 0;
    QString m_strZoneText;
    uint32_t m_nCutoff = 0;
    QString m_strChannelText;
    int32_t m_bAuto = 0;

    // State.
    int32_t m_bSensorDrag = 0, m_bCornerDrag = 0, m_bZoneEditor = 0, m_bBeltDrag = 0, m_bHover = 0;
    int32_t m_nDragEntry = -1;
    int32_t m_nCurChannel = -1;
    int32_t m_nDragCorner = -1, m_nDragCornerCode = 0;
    int32_t m_nDragX = 0, m_nDragY = 0;
    int32_t m_nHoverBelt = -1;
    uint32_t m_nDragBeltPos = 0;
    int32_t m_nRadius = 0;
    int32_t m_nEnd1 = 0, m_nEnd2 = 0;
    QString m_strBeltPrefix;

    QComboBox* m_cbChannels = nullptr;  // 1232
    QComboBox* m_cbReference = nullptr; // 1448
    QComboBox* m_cbExchange = nullptr;  // 1237
    CSchemeCanvas* m_pPicture = nullptr; // 1235
    QImage m_Bitmap;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void PlacePicture() override { LayoutPicture(); }
    void showEvent(QShowEvent* event) override;
    CLengthUnits m_Units;    // offsets and sensor coordinates
    CLengthUnits m_CutUnits; // the cut-off zone
    CShownLengths m_ShownCoords, m_ShownCutoff; // both as last shown
};
