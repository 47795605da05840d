// The parameters of a zonal location group: wave velocity, cut-off zone (in the current length
// unit), the least number of hits of a burst (arrows between 2 and the group's sensor count), the
// time of a hit used for location, the burst-accumulation window and its mode, and the group's
// location filter, which the dialog keeps for its whole life.
#pragma once

#include "IdDialog.h"
#include "LocFilterDlg.h"

#include "views/LengthUnits.h"

#include <cstdint>

class CZonaryDetailesDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 246;

    explicit CZonaryDetailesDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    bool DoDataExchange(bool save);
    void OnDeltaPos(int delta); // the upper arrow: +1
    void OnAccumWindow();
    void OnFilter();

    int32_t m_nCutoffZone = 0;
    uint32_t m_nVelocity = 0;
    int32_t m_nBurstHits = 2;
    int32_t m_nLocTimeRef = 0;
    int32_t m_bAccumWindow = 0;
    int32_t m_nAccumMode = 1;
    CLocFilterDlg m_FilterDlg;
    int32_t m_bFilterChanged = 0;
    int32_t m_nBurstHitsMax = 2;
    CLengthUnits m_Units;

private:
    void EnableAccum();
    CShownLengths m_Shown;
};
