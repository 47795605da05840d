// CProfileListData: the hardware profiles dialog as data: the profile names (kept unique and never
// empty), the current and selected profile, and the record buffer of every channel in every
// profile (channel after channel: record c x count + p). Adding copies the selected profile,
// deleting keeps the order and moves the current index with its profile.
#pragma once

#include "kernel/hardware/ChanRecord.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CProfileListData
{
public:
    static QString DefaultName() { return QStringLiteral("-------"); }

    QStringList m_Names;
    int32_t m_nCurrent = 0;
    int32_t m_nSelected = 0;
    uint32_t m_nChannels = 0;
    std::vector<TAGChanRecord> m_Records;

    int32_t Count() const { return int32_t(m_Names.size()); }
    // Normalises the name of a row: the proposal (or the stored name) trimmed, "-------" when
    // empty, "*" appended while another row has the same name. Index == count appends a name
    // (only with a proposal).
    void SetProfileName(int32_t index, const QString* proposal);
    void NormaliseAll();

    // Commands; false when refused.
    bool Choose();         // the selected profile becomes current
    bool AddCopy();        // a copy of the selected profile at the end
    bool DeleteSelected(); // needs two profiles at least
    // One record per channel of a profile, and back.
    std::vector<TAGChanRecord> ProfileRecords(int32_t profile) const;
    void SetProfileRecords(int32_t profile, const std::vector<TAGChanRecord>& records);
};
