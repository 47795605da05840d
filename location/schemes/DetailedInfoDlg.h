// The scheme dialog of a linear location group: the velocity, the column setting of the location
// map in one of four modes, the sensor image size, and the position of every sensor along the line
// (typed relative to the origin, an end or another sensor, dragged, imported from a file or placed
// automatically), drawn on a scale under the controls. The logic is CLinearScheme.
#pragma once

#include "LinearScheme.h"
#include "SchemeDlg.h"

#include "location/Group.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/SchemeCanvas.h"
#include "views/LengthUnits.h"

#include <QImage>
#include <QWidget>

class QComboBox;
class QPainter;
class CLinearLocSetupDlg;

class CDetailedInfoDlg : public CSchemeDlg
{
    Q_OBJECT
public:
    static constexpr int IDD = 184;

    explicit CDetailedInfoDlg(QWidget* parent = nullptr);

    // The set-up's scheme editor of linear groups.
    static int Edit(CLinearLocSetupDlg& setup, CGroup& g);
    void TakeGroup(const CGroup& g, uint32_t systemChannels);
    void GiveGroup(CGroup& g) const;

    void OnInitDialog() override;
    void OnOK() override;
    bool DoDataExchange(int store);

    void OnColumnModeChange();
    void ShowSensor();
    void OnApply();
    void OnPlaceSensors();
    void OnImport();
    // The import of a chosen file (what the dialog does after the file prompt).
    void ImportFile(const QString& path);
    void OnShift();
    void OnFilter();
    void OnAdditional();
    void OnLButtonDown(QPoint mouse);
    void OnMouseMove(QPoint mouse);
    void OnLButtonUp(QPoint mouse);
    // Draws the scale and the sensors into the picture's image.
    void DrawScheme(QPainter& dc);
    void Redraw();

    // In and out.
    uint32_t m_nSensors = 0;
    std::vector<CLocalPoint> m_arrPoints;
    int32_t m_nLength = 0;
    CLocFilterDlg m_FilterDlg;
    int32_t m_bFilterConfirmed = 0;
    CGroup m_Options;
    int32_t m_nColumnMode = 0, m_nPrevColumnMode = 0;
    QString m_strColumn, m_strLastColumn;
    uint32_t m_nVelocity = 0;
    int32_t m_nOffsetX = 0;
    int32_t m_nSensorSize = 0;
    int32_t m_nSensorX = 0;
    QString m_strChannel;
    float m_fColumnValue = 0;
    int32_t m_bAuto = 0;
    int32_t m_nShiftX = 0, m_nShiftY = 0;
    const QStringList* m_pPictureNames = nullptr;
    const std::vector<uint32_t>* m_pPictureIds = nullptr;

    // State.
    double m_dScale = 1;
    int32_t m_bDrag = 0, m_nDragSensor = -1, m_bHover = 0;
    QComboBox* m_cbChannels = nullptr;  // 1232
    QComboBox* m_cbReference = nullptr; // 1448
    QComboBox* m_cbColumns = nullptr;   // 1028
    CSchemeCanvas* m_pPicture = nullptr; // 1235
    QImage m_Bitmap;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int32_t Reference() const;
    QString SensorName(const CLocalPoint& p) const;
    bool HitsMarker(size_t i, QPoint mouse) const;
    void FillLists();
    CLengthUnits m_Units;
    CShownLengths m_ShownCoords; // as last shown
};
