// How a new set of location zones of a vessel-head scheme is made: all possible zones, all zones of
// neighbouring sensors, or a given number of geometrically best zones. The caller sets the last
// choice, the count and the range the arrows keep the count in, and generates the zones itself.
#pragma once

#include "IdDialog.h"

#include <cstdint>

class CNewZoneParamDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 235;

    explicit CNewZoneParamDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    // The arrows: a proposed change below 1 (the upper arrow) adds one up to the maximum, any other
    // takes one away down to the minimum.
    void OnDeltaPos(int delta);

    int32_t m_nZoneKind = -1; // 0 all, 1 neighbouring sensors, 2 the best m_nZoneCount; -1 none
    int32_t m_nZoneCount = 0;
    int32_t m_nMinCount = 0;
    int32_t m_nMaxCount = 0;

private:
    // Controls to members (false: the count is not an integer; it was reported) and back.
    bool Save();
    void Show();
};
