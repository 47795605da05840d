// The two-list channel selection of the vessel schemes' sections (shell, heads): sensor points move whole between
// the selected and the available list (each channel stands in one list at most once). After OK the
// caller takes the selected points, in their order, as that section's sensors.
#pragma once

#include "IdDialog.h"

#include "location/LocRecords.h"

#include <vector>

class QListWidget;

class CSelectChannelsDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 204;

    explicit CSelectChannelsDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnAdd();       // 1132: the highlighted available points, in display order
    void OnRemove();    // 1134
    void OnAddAll();    // 1133: every available point, in array order
    void OnRemoveAll(); // 1135

    std::vector<CLocalPoint> m_aAvail;
    std::vector<CLocalPoint> m_aSelected;
    QListWidget* m_pSelList = nullptr;   // 1105
    QListWidget* m_pAvailList = nullptr; // 1106

private:
    void Fill(QListWidget* list, const std::vector<CLocalPoint>& points);
    void Move(QListWidget* list, std::vector<CLocalPoint>& from, std::vector<CLocalPoint>& to);
};
