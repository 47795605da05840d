// The channel selection of a spherical vessel: the channels, the arrangement (sector, cubic or
// arbitrary) and the antenna type it allows, and for the sector arrangement the number of belts and
// the top and bottom pole sensors (image codes 6 and 7; every other sensor 0).
#pragma once

#include "location/LocRecords.h"
#include "location/setup/IdDialog.h"

class QComboBox;
class QLabel;
class QListWidget;

class CSphereSelectDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 249;

    explicit CSphereSelectDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnEditChannels();
    void OnLayoutClicked();
    void OnTopCloseUp();
    void OnBottomCloseUp();
    void UpdateControlStates();
    bool DoDataExchange(int store);

    int32_t m_nBelts = 0;
    uint32_t m_nSelected = 0;
    int32_t m_nAntenna = 0;     // 0 triangular, 1 quadrangular, 2 arbitrary
    int32_t m_nArrangement = 0; // 0 sector, 1 cubic, 2 arbitrary
    uint32_t m_nChannelCount = 0;
    std::vector<CLocalPoint> m_arrPoints;
    int32_t m_nTop = -1;
    int32_t m_nBottom = -1;

    QComboBox* m_cbBottom = nullptr;     // 1362
    QComboBox* m_cbTop = nullptr;        // 1361
    QListWidget* m_lbChannels = nullptr; // 1359
    QLabel* m_pReason = nullptr;         // why OK is disabled (shown only then)

private:
    void PoleCloseUp(bool top);
};
