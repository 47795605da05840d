// The zone list "Список локационных участков": a working copy of a set of location zones shown one
// row per zone, added, edited (one or several at once), copied, deleted and reordered, and saved to
// or loaded from a zones file (.crg). In selection mode (an alarm action choosing one zone of a
// picture group) the list cannot change and one zone is chosen. The caller's zones change only
// when the caller takes the working copy after OK.
#pragma once

#include "IdDialog.h"
#include "ZoneList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CProgressDlg;
class QTableWidget;

class CLocDistListDlg : public CIdDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 187;

    explicit CLocDistListDlg(QWidget* parent = nullptr);

    void OnInitDialog() override;
    void OnOK() override;
    void OnAdd();
    void OnEdit();
    void OnCopy();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnSelectAll();
    void OnLoad();
    void OnSave();
    void FreeZones() { m_pZones.clear(); }

    // Loads or saves a zones file at path (the commands ask for the path first); true on success.
    bool LoadZonesFile(const QString& path);
    bool SaveZonesFile(const QString& path);

    // Selects exactly these rows (zone indexes), as the operator would.
    void SelectRows(const std::vector<uint32_t>& rows);

    const std::vector<TAGLocCritData>* m_pZoneData = nullptr; // in: the caller's zones
    const QStringList* m_pGroupNames = nullptr;
    const std::vector<uint32_t>* m_pGroupIds = nullptr;
    int32_t m_bSelectMode = 0;
    int32_t m_nSelZone = -1;
    int32_t m_nSelGroup = -1;
    QString m_strSelName;
    CZoneList::Zones m_pZones;    // the working copy (the result after OK)
    CZoneList::Selection m_aSel;  // selected zones, ascending
    QTableWidget* m_List = nullptr; // 1359

    uint32_t ZoneCount() const { return uint32_t(m_pZones.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The list is cleared before the window goes.
    void done(int result) override;

private:
    void GetSelection();
    // Fills the rows from the working copy: full (rows made anew, with the progress windows of
    // clearing and filling) or update (the texts of the rows there).
    void FillList(bool full);
    // Deletes the rows, last first, with a progress window.
    void ClearList();
    std::unique_ptr<CProgressDlg> OpenProgress(uint32_t caption);
    void UpdateSelectButtons();
    bool m_bFilling = false;
};
