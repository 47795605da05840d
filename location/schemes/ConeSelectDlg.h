// The channel selection of a conical vessel: one list of channels, the number of belts, the antenna
// type and the vessel position. Every chosen sensor lies on the shell (image code 0).
#pragma once

#include "location/LocRecords.h"
#include "location/setup/IdDialog.h"

class QListWidget;

class CConeSelectDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 227;

    explicit CConeSelectDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnEditChannels();
    bool DoDataExchange(int store);

    int32_t m_nBelts = 2;
    uint32_t m_nSelected = 0;
    int32_t m_nAntenna = 0;  // 0 triangular, 1 quadrangular, 2 arbitrary (kept, not offered)
    int32_t m_nPosition = 0; // 0 horizontal, 1 vertical
    uint32_t m_nChannelCount = 0;
    std::vector<CLocalPoint> m_arrPoints;   // in, and the result after OK
    std::vector<CLocalPoint> m_arrSelected; // the working selection

    QListWidget* m_lbChannels = nullptr; // 1112
};
