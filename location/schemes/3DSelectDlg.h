// The channel selection of a cylindrical vessel: the channels of the left (upper) head, the shell
// and the right (lower) head, the heads' centre sensors, heights and inclusion, the number of belts,
// the antenna type and the vessel position. Opens by splitting the point list into the three
// parts; OK checks them and merges them back into one list with fresh image codes.
#pragma once

#include "VesselChannelSets.h"

#include "location/setup/IdDialog.h"
#include "views/LengthUnits.h"

class QComboBox;
class QListWidget;

class C3DSelectDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 203;

    explicit C3DSelectDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnEditLeftHead();
    void OnEditShell();
    void OnEditRightHead();
    void OnIncludeLeftHead();
    void OnIncludeRightHead();
    void OnLeftCentreCloseUp();
    void OnRightCentreCloseUp();
    // store 1: the controls into the members; false when a value was refused.
    bool DoDataExchange(int store);

    // In (set by the opener) and out after OK.
    int32_t m_nBelts = 2;
    uint32_t m_nLeftHeight = 0;
    int32_t m_bEdges = 0;
    uint32_t m_nRightHeight = 0;
    int32_t m_bLeftIncluded = 0;
    int32_t m_bRightIncluded = 0;
    int32_t m_nAntenna = 0;  // 0 triangular, 1 quadrangular, 2 arbitrary
    int32_t m_nPosition = 0; // 0 horizontal, 1 vertical
    uint32_t m_nChannelCount = 0;
    std::vector<CLocalPoint> m_arrPoints;

    CVesselChannelSets m_Sets; // the three parts while the dialog is open

    QListWidget* m_lbLeft = nullptr;    // 1105
    QListWidget* m_lbShell = nullptr;   // 1106
    QListWidget* m_lbRight = nullptr;   // 1107
    QComboBox* m_cbLeftCentre = nullptr;  // 1319
    QComboBox* m_cbRightCentre = nullptr; // 1321

private:
    void EditHead(CVesselChannelSets::Side side);
    void EnableHeads();
    void FillAll();
    CLengthUnits m_Units;
};
