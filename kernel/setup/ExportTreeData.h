// CExportTreeData: the export page's tree as data: the five groups of the text export with their
// item texts (the frequency column is named for the system type), the check states taken from the
// export record, the bold and veiled states of the items and the write-back into the record.
// A child of an unchecked group cannot be toggled.
#pragma once

#include "kernel/hardware/HardBlocks.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CExportTreeData
{
public:
    static constexpr int kGroups = 5;

    // The group names and the item texts of group g for a system type.
    static QString GroupName(int g);
    static QStringList GroupItems(int g, int systemType);

    void FromRecord(const TAGExportData& e, int systemType);
    // Groups 0 to 4 into the record as 0 or 1 per word; groups 5 and 6 stay.
    void ToRecord(TAGExportData& e) const;

    int GroupCount() const { return kGroups; }
    int ItemCount(int g) const { return int(m_Items[g].size()); }
    QString ItemText(int g, int k) const { return m_Texts[g][k]; }
    bool GroupChecked(int g) const { return m_Group[g]; }
    bool ItemChecked(int g, int k) const { return m_Items[g][k]; }
    // Bold: a group that is checked, an item checked in a checked group.
    bool IsBold(int g, int k) const; // k = -1: the group
    // An item of an unchecked group is drawn faded and cannot be toggled.
    bool IsVeiled(int g, int k) const { return k >= 0 && !m_Group[g]; }
    // The operator toggles a check box (k = -1: the group); false when refused.
    bool Toggle(int g, int k);

private:
    bool m_Group[kGroups] = {};
    std::vector<bool> m_Items[kGroups];
    QStringList m_Texts[kGroups];
};
