// The planar scheme editor: the sensors of a planar group, of the unrolled wall of a vertical tank
// or of a flat picture laid out on a rectangle drawn to scale with a grid, the zones and the
// sensors. Sensors are placed by a typed offset from a reference point, by dragging, or from an
// imported table of coordinates; the velocity, cut-off zone and sensor image size are set; the
// zones are built (with a progress window) and edited: browsed, deleted, chosen from the
// candidates, and reshaped by dragging a corner onto another sensor. The location filter, the
// additional options and the origin shift open from here; a flat picture gets its background
// colour instead of a filter. The model is CPlanarScheme.
#pragma once

#include "IdDialog.h"
#include "LocFilterDlg.h"
#include "PlanarScheme.h"
#include "BoxRows.h"
#include "SchemeCanvas.h"

#include "location/Group.h"
#include "views/LengthUnits.h"

#include <QImage>
#include <QWidget>

class CLinearLocSetupDlg;
class QComboBox;
class QPainter;

class CPlane3Dlg : public CIdDialog, public CPlanarScheme
{
    Q_OBJECT
public:
    static constexpr int IDD = 186;

    explicit CPlane3Dlg(QWidget* parent = nullptr);

    // The set-up's scheme editors: planar and tank-wall groups, and flat pictures (a picture of
    // any other antenna goes to the editor installed before, given as other).
    static int Edit(CLinearLocSetupDlg& setup, CGroup& g);
    static int EditPicture(CLinearLocSetupDlg& setup, CGroup& g);
    // The dialog's members from a group, and its results back into one.
    void TakeGroup(const CGroup& g, uint32_t systemChannels);
    void GiveGroup(CGroup& g) const;

    void OnInitDialog() override;
    void OnOK() override;
    // The top boxes laid out for a screen of that size (see CBoxRows), rather than for the screen
    // the dialog opens on.
    void FitToScreen(QSize space) { m_TopRows.FitToScreen(*this, space); }
    void setVisible(bool visible) override;
    // store 1: the controls into the members; false when a value was refused (reported).
    bool DoDataExchange(int store);

    void FillSensorLists();
    void OnSelChange();
    void OnApply();
    void OnFilter();
    void OnMoreOptions();
    void OnShift();
    void OnImport();
    void ImportFile(const QString& path);

    // ---- zones ---------------------------------------------------------------------------------------
    // The builder's steps with their progress windows.
    void AutoSelectZonesShown();
    void RebuildZonesShown();
    void OnZoneEditor();
    void ShowSelectedZone();
    void EnableZoneControls(bool on);
    void OnPrevZone();
    void OnNextZone();
    void OnDeleteZone();
    void OnNewZones();
    void OnZoneShape();
    void AddZones();
    // Sorts the sensors by distance from (0, 0) and fills the lists again.
    void SortSensorsShown();

    // ---- picture and mouse (positions in the drawing area) ----------------------------------------------------
    void Redraw();
    void Draw(QPainter& dc);
    void OnLButtonDown(QPoint mouse);
    void OnMouseMove(QPoint mouse);
    void OnLButtonUp(QPoint mouse);
    // The drawing area laid out in the client area (the aspect kept when the option says so).
    void LayoutArea();

    // In and out.
    uint32_t m_nCutoffZone = 0; // picture: the background colour
    int32_t m_nSensorSize = 0;
    uint32_t m_nVelocity = 0;
    uint32_t m_crBackground = 0xBEBEBE;
    CLocFilterDlg m_LocFilter;
    int32_t m_bLocFilter = 0;
    CGroup m_Options; // the group's location options, edited through the additional options
    const QStringList* m_pPictureNames = nullptr;
    const std::vector<uint32_t>* m_pPictureIds = nullptr;

    // Shown values.
    int32_t m_nSelX = 0, m_nShiftX = 0, m_nSelY = 0, m_nShiftY = 0;
    QString m_strZone, m_strChannel;
    int32_t m_bAuto = 0;

    // State.
    int32_t m_bZoneEdit = 0, m_bZoneEditBtn = 0;
    int32_t m_nZoneCorners = 3;
    int32_t m_bDragSensor = 0, m_nDragIndex = -1;
    int32_t m_bDragCorner = 0, m_nDragPoint = -1, m_nDragSensor = -1, m_nDragMirror = 0;
    ZPOINT m_ptDrag{0, 0};
    int32_t m_bCursorSet = 0;

    QComboBox* m_pChannelCombo = nullptr; // 1232
    QComboBox* m_pRefCombo = nullptr;     // 1448
    CSchemeCanvas* m_pDrawArea = nullptr;    // 1235
    QImage m_Bitmap;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    CBoxRows m_TopRows; // the top boxes in the rows the screen asks for
    bool PictureMode() const { return m_nLocType == LOC_TYPE_PICTURE; }
    // The point positions in the channel list's order.
    std::vector<int> ChannelOrder() const;
    int SelectedSensor() const;
    QString SensorName(int32_t channel, int32_t image) const;
    void DrawGrid(QPainter& dc, int w, int h);
    void DrawZone(QPainter& dc, const std::vector<int32_t>& pts, int32_t inner);
    void DrawSelectedZone(QPainter& dc);

    CLengthUnits m_Units;
    CLengthUnits m_CutOffUnits;
    CShownLengths m_ShownCoords, m_ShownCutoff; // both as last shown
};
