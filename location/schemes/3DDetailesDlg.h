// The volumetric scheme dialog: the sensors of a group given by free coordinates (a volume, a
// cylinder or sphere with an arbitrary antenna, a three-dimensional picture) in a channel list,
// their coordinates typed and applied after a bounds check or imported from a table, an unplaced
// cylinder or sphere laid out on opening; the velocity, the second velocity limit or cut-off zone
// and the sensor image size; the location filter (or the picture's background colour) and the
// additional options; a rotating three-dimensional preview turned by two scroll bars or by itself.
// The coordinate rules are CVolumeScheme's, the preview CVolumePreview.
#pragma once

#include "VolumePreview.h"
#include "VolumeScheme.h"

#include "location/Group.h"
#include "location/setup/IdDialog.h"
#include "location/setup/LocFilterDlg.h"
#include "views/LengthUnits.h"

#include <QTimer>

class CLinearLocSetupDlg;
class QComboBox;
class QScrollBar;

class C3DDetailesDlg : public CIdDialog, public CVolumeScheme
{
    Q_OBJECT
public:
    static constexpr int IDD = 239;

    explicit C3DDetailesDlg(QWidget* parent = nullptr);
    ~C3DDetailesDlg() override;

    // The set-up's scheme editor of volumetric groups, cylinder and sphere groups with an arbitrary
    // antenna and three-dimensional pictures; the cases it does not serve go to other.
    static int Edit(CLinearLocSetupDlg& setup, CGroup& g);
    static bool Serves(const CGroup& g);
    // The dialog's members from a group (type 2, 3 or 5 and the variant as the set-up picks them),
    // and its results back into one.
    void TakeGroup(const CGroup& g, uint32_t systemChannels);
    void GiveGroup(CGroup& g) const;

    void OnInitDialog() override;
    void OnOK() override;
    // store 1: the controls into the members; false when a value was refused (reported).
    bool DoDataExchange(int store);

    void OnSelChange();
    void OnApply();
    void OnFilter();
    void OnMoreOptions();
    void OnImport();
    void ImportFile(const QString& path);
    // The ">" button: the picture turns by itself or stops.
    void OnAutoRotation();
    // One tick of the automatic rotation.
    void OnTimer();
    // A scroll-bar code (CVolumeScene::SB_*) on the vertical or horizontal bar; the collected
    // change turns the picture at SB_ENDSCROLL.
    void OnScroll(bool vertical, int code, int thumb);

    int32_t m_nLocType = LOC_TYPE_VOLUME; // 2 cylinder, 3 sphere, 5 volume
    int32_t m_nVariant = 0;               // cylinder: the vessel position; volume: 7 the picture
    int32_t m_nDepthLeft = 0, m_nDepthRight = 0;
    CLocFilterDlg m_FilterDlg;
    int32_t m_bFilterConfirmed = 0;
    CGroup m_Options; // the group's location options, edited through the additional options
    const QStringList* m_pPictureNames = nullptr;
    const std::vector<uint32_t>* m_pPictureIds = nullptr;
    uint32_t m_nSecondLimit = 0; // cylinder and sphere: maximum velocity; volume: cut-off zone
    int32_t m_nSensorSize = 0;
    int32_t m_nEditX = 0, m_nEditY = 0, m_nEditZ = 0;
    uint32_t m_crBackground = 0;
    int32_t m_bAutoRotation = 1;
    int m_nChangeV = 0, m_nChangeH = 0;

    QComboBox* m_pChannels = nullptr;  // 1232
    CVolumePreview* m_pPreview = nullptr; // 1235
    QScrollBar* m_pVScroll = nullptr;  // 1460
    QScrollBar* m_pHScroll = nullptr;  // 1458
    QTimer m_Timer;

private:
    bool PictureVariant() const { return m_nVariant == LOC_TYPE_PICTURE && m_nLocType == LOC_TYPE_VOLUME; }
    bool VerticalCylinder() const { return m_nLocType == LOC_TYPE_CYLINDER && m_nVariant != 0; }
    int SelectedSensor() const;
    void ConnectScroll(QScrollBar* bar, bool vertical);

    CLengthUnits m_Units;    // the coordinate edits
    CLengthUnits m_CutUnits; // the cut-off zone of the volume
    CShownLengths m_ShownCoords, m_ShownCutoff; // both as last shown
};
