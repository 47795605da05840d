// The channel selection of a vessel head located on its own: the channels, the centre sensor among
// them (image code 6, all others 0) and the antenna type.
#pragma once

#include "location/LocRecords.h"
#include "location/setup/IdDialog.h"

class QComboBox;
class QListWidget;

class CBottomSelectDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 247;

    explicit CBottomSelectDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnEditChannels();
    void OnCentreCloseUp();
    bool DoDataExchange(int store);

    uint32_t m_nSelected = 0;
    int32_t m_nAntenna = 0; // 0 triangular, 1 quadrangular
    uint32_t m_nChannelCount = 0;
    std::vector<CLocalPoint> m_arrPoints; // the selection: in, edited, the result after OK
    int32_t m_nCentre = -1;

    QComboBox* m_cbCentre = nullptr;     // 1452
    QListWidget* m_lbChannels = nullptr; // 1359
};
