// The scheme dialog of a sphere whose sensors are given directly by longitude and latitude: the
// zones of the cubic arrangement over the sensors themselves, the sensor coordinates typed or
// imported from a table file, the zone editor, and a rotating view of the sphere with the sensors
// and, in the zone editor, the zones.
#pragma once

#include "SchemeDlg.h"

#include "location/Group.h"
#include "location/setup/LocFilterDlg.h"
#include "views/LengthUnits.h"

#include <QStringList>

class CSphereView;
class QComboBox;
class QScrollBar;

class CSphereCombinedDetailDlg : public CSchemeDlg
{
    Q_OBJECT
public:
    static constexpr int IDD = 271;

    explicit CSphereCombinedDetailDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(int store);

    uint32_t ZoneCount() const { return uint32_t(m_nZoneShape == 0 ? m_arrQuads.size() : m_arrTriads.size()); }
    void PlaceSensors();
    void ShowCurrentSensor();
    void OnApply();
    // Reads a sensor-coordinate file (the file prompt chooses it).
    void OnImport();
    void ImportFile(const QString& path);
    void OnZoneEditor();
    void EnableZoneEditor(bool on);
    void OnPrevZone();
    void OnNextZone();
    void OnDeleteZone();
    void OnChooseZones();
    void ShowZone();
    void OnFilter();
    void OnAdditional();
    void OnAutoRotation();
    void BuildZoneTexture();
    // The position of a turn bar after a step of the kind action (QAbstractSlider::SliderAction):
    // steps past 0 or 360 come round to the other end.
    static int ScrollPosition(int position, int action);

    // In and out.
    uint32_t m_nSensors = 0;
    std::vector<CLocalPoint> m_arrPoints; // longitude arc, latitude arc
    std::vector<CTriad> m_arrTriads;
    std::vector<CQuad> m_arrQuads;
    int32_t m_nZoneShape = 1;
    int32_t m_nRadius = 1000; // the three semi-axes
    uint32_t m_nVelocity = 0;
    uint32_t m_nCutoff = 0;
    int32_t m_nSensorSize = 0;
    CLocFilterDlg m_FilterDlg;
    int32_t m_bFilterConfirmed = 0;
    CGroup m_Options;
    const QStringList* m_pPictureNames = nullptr;
    const std::vector<uint32_t>* m_pPictureIds = nullptr;

    // Shown and state.
    int32_t m_nLongitude = 0, m_nLatitude = 0;
    QString m_strZone;
    uint32_t m_nCurZone = 0;
    int32_t m_bZoneEditor = 0, m_bZoneEditorCheck = 0;
    int m_nPendingX = 0, m_nPendingZ = 0;

    QComboBox* m_cbChannels = nullptr; // 1232
    CSphereView* m_pView = nullptr;    // 1235
    QScrollBar* m_pVertical = nullptr;   // 1460
    QScrollBar* m_pHorizontal = nullptr; // 1458

private:
    CLengthUnits m_unitsCoord;
    CShownLengths m_ShownCoords; // as last shown
};
