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
#include "views/LengthUnits.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QPainter;

class C3DVolumeDetailDlg;

// The picture control: paints the frame's off-screen image and hands mouse events to the frame.
class CSchemePicture : public QWidget
{
    Q_OBJECT
public:
    explicit CSchemePicture(C3DVolumeDetailDlg& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    C3DVolumeDetailDlg& m_Owner;
};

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
    CSchemePicture* m_pPicture = nullptr; // 1235
    QImage m_Bitmap;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    CLengthUnits m_Units;    // offsets and sensor coordinates
    CLengthUnits m_CutUnits; // the cut-off zone
};
