/*
 * Keeps the hardware profiles as a list of names and one flat array of channel records. The
 * records are grouped by channel, with one per profile inside each group, so a record sits at
 * channel * count + profile: with 3 profiles, channel 1 of profile 2 is at 5. Adding or deleting a
 * profile therefore rebuilds the whole array, and names and records must change together. The
 * methods that touch records first check that the array size is channels times profiles and refuse
 * otherwise.
 */
#include "ProfileListData.h"

#include <cwctype>

namespace
{
bool IsBlank(QChar c)
{
    return std::iswspace(wint_t(c.unicode())) != 0;
}

QString TrimBlanks(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    qsizetype begin = 0;
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    return text.mid(begin, end - begin);
}
} // namespace

// Stores a name trimmed, non-empty and unique. An index equal to the count appends a new name and
// needs a proposal; a null proposal cleans up the existing name.
void CProfileListData::SetProfileName(int32_t index, const QString* proposal)
{
    const int32_t count = Count();
    if (index < 0 || index > count)
        return;
    QString name;
    bool changed = false;
    if (proposal) {
        name = *proposal;
        changed = true;
    } else {
        if (index == count)
            return;
        name = m_Names[index];
    }
    const QString trimmed = TrimBlanks(name);
    if (trimmed != name)
        changed = true;
    name = trimmed;
    if (name.isEmpty()) {
        name = DefaultName();
        changed = true;
    }
    // A longer name may clash with one already passed, so the search restarts after each star.
    // With "A" and "A*" present, a new "A" becomes "A**".
    for (bool again = true; again;) {
        again = false;
        for (int32_t i = 0; i < count; ++i)
            if (i != index && m_Names[i] == name) {
                name += QLatin1Char('*');
                changed = again = true;
                break;
            }
    }
    if (!changed)
        return;
    if (index == count)
        m_Names << name;
    else
        m_Names[index] = name;
}

// Of two equal names the earlier gets the star, since it is compared first.
void CProfileListData::NormaliseAll()
{
    for (int32_t i = 0; i < Count(); ++i)
        SetProfileName(i, nullptr);
}

bool CProfileListData::Choose()
{
    if (m_nSelected < 0 || m_nSelected >= Count() || m_nSelected == m_nCurrent)
        return false;
    m_nCurrent = m_nSelected;
    return true;
}

bool CProfileListData::AddCopy()
{
    const int32_t count = Count();
    if (m_nSelected < 0 || m_nSelected >= count || m_Records.size() != size_t(m_nChannels) * count)
        return false;
    std::vector<TAGChanRecord> buffer;
    buffer.reserve(size_t(m_nChannels) * (count + 1));
    for (uint32_t c = 0; c < m_nChannels; ++c) {
        const TAGChanRecord* own = m_Records.data() + size_t(c) * count;
        buffer.insert(buffer.end(), own, own + count);
        // The copy goes to the end of each channel's group: a0 a1 b0 b1 with profile 0 selected
        // becomes a0 a1 a0 b0 b1 b0.
        buffer.push_back(own[m_nSelected]);
    }
    m_Records = std::move(buffer);
    const QString copy = m_Names[m_nSelected];
    // The copied name is already taken, so the new profile gets at least one star.
    SetProfileName(count, &copy);
    return true;
}

bool CProfileListData::DeleteSelected()
{
    const int32_t count = Count();
    if (count < 2 || m_nSelected < 0 || m_nSelected >= count ||
        m_Records.size() != size_t(m_nChannels) * count)
        return false;
    std::vector<TAGChanRecord> buffer;
    buffer.reserve(size_t(m_nChannels) * (count - 1));
    for (uint32_t c = 0; c < m_nChannels; ++c)
        for (int32_t p = 0; p < count; ++p)
            if (p != m_nSelected)
                buffer.push_back(m_Records[size_t(c) * count + p]);
    m_Records = std::move(buffer);
    m_Names.removeAt(m_nSelected);
    // Keeps m_nCurrent on the same profile: with 2 current, deleting 0 makes it 1. If the current
    // profile itself goes, the first takes over. This needs the old m_nSelected, so the selection
    // is corrected afterwards.
    if (m_nSelected < m_nCurrent)
        --m_nCurrent;
    else if (m_nSelected == m_nCurrent)
        m_nCurrent = 0;
    if (m_nSelected >= Count())
        m_nSelected = Count() - 1;
    return true;
}

// Gives one record per channel in channel order, or an empty vector when the request is refused.
std::vector<TAGChanRecord> CProfileListData::ProfileRecords(int32_t profile) const
{
    std::vector<TAGChanRecord> out;
    const int32_t count = Count();
    if (profile < 0 || profile >= count || m_Records.size() != size_t(m_nChannels) * count)
        return out;
    for (uint32_t c = 0; c < m_nChannels; ++c)
        out.push_back(m_Records[size_t(c) * count + profile]);
    return out;
}

void CProfileListData::SetProfileRecords(int32_t profile, const std::vector<TAGChanRecord>& records)
{
    const int32_t count = Count();
    if (profile < 0 || profile >= count || m_Records.size() != size_t(m_nChannels) * count)
        return;
    // Surplus records are ignored, and channels beyond a shorter vector keep theirs.
    for (uint32_t c = 0; c < m_nChannels && c < records.size(); ++c)
        m_Records[size_t(c) * count + profile] = records[c];
}
