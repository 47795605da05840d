/*
 * Keeps a chain of alarm conditions in which the parameters offered for one depend on those
 * already chosen. Choose sets a condition and has Refill build the next list from m_FirstList;
 * SetRows replays stored rows down the same chain, and MakeRows turns the choices and bound texts
 * back into rows. AreCompatible, built on GetParamKind, decides what may stand together. The
 * enabling tests read the codes and in-use flags these methods leave behind.
 */
#include "AlarmConditions.h"

#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "desk/DeskStrings.h"

#include <algorithm>

// The kind decides what may be combined, not whether bounds apply: 17 is a hit parameter, yet
// HasRanges refuses it. A code found in no group gets KIND_NONE, at which SetRows stops.
int CAlarmConditions::GetParamKind(int code)
{
    switch (code) {
    case 2:
    case 56:
    case 57:
        return KIND_CHANNEL;
    case 3:
    case 5:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 58:
    case 59:
    case 60:
        return KIND_HIT;
    case 1001:
    case 1002:
    case 1003:
        return KIND_BLOCK;
    default:
        break;
    }
    if (code >= 27 && code <= 33)
        return KIND_BLOCK;
    if ((code >= 34 && code <= 52) || code == 54 || code == 55)
        return KIND_EVENT;
    return KIND_NONE;
}

bool CAlarmConditions::HasRanges(int code)
{
    return code == 2 || code == 3 || code == 5 || code == 10 || code == 11 || (code >= 13 && code <= 16) ||
           (code >= 20 && code <= 23) || (code >= 27 && code <= 33) || (code >= 1001 && code <= 1004);
}

bool CAlarmConditions::AreCompatible(int inUse, int candidate)
{
    const int a = GetParamKind(inUse);
    const int b = GetParamKind(candidate);
    if (a == KIND_NONE || b == KIND_NONE)
        return true;
    // An event parameter stands alone, so even two of them are refused. A channel parameter goes
    // with hits and with blocks: 2 with 3 and 2 with 27 pass, 3 with 27 fails.
    if (a == KIND_EVENT || b == KIND_EVENT)
        return false;
    return !((a == KIND_HIT && b == KIND_BLOCK) || (a == KIND_BLOCK && b == KIND_HIT));
}

std::vector<int> CAlarmConditions::ParamList(int systemType)
{
    std::vector<int> list{59, 60, 2,  3,  5,  10, 11, 13, 14, 15, 16, 17,   18,  19,
                          20, 21, 22, 23, 27, 28, 29, 30, 31, 32, 33, 1001, 1002};
    if (systemType < 2 || systemType > 5)
        list.push_back(1003);
    for (int code = 34; code <= 47; ++code)
        list.push_back(code);
    list.push_back(58);
    list.push_back(NONE);
    return list;
}

CAlarmConditions::CAlarmConditions(int systemType) : m_FirstList(ParamList(systemType))
{
    m_nCode.fill(NONE);
    m_bInUse.fill(false);
    m_List[0] = m_FirstList;
}

void CAlarmConditions::SetRows(const std::array<TAGFilterCond, CONDITIONS>& rows,
                               const std::function<QString(uint32_t)>& channelText)
{
    // Cleared before the first row is set, because Refill looks at the in-use flags of the other
    // conditions and old ones would narrow the new lists.
    for (int k = 0; k < CONDITIONS; ++k)
        Clear(k, true, true);
    for (int k = 0; k < CONDITIONS; ++k) {
        const TAGFilterCond& row = rows[size_t(k)];
        const int code = row.nParam;
        const bool listed = std::find(m_List[k].begin(), m_List[k].end(), code) != m_List[k].end();
        // Stops instead of skipping: a condition's list is built when the one before it is set, so
        // after a gap the next list would be empty. Code 48 has a kind but is not in the first
        // list, so it ends the loading too.
        if (!row.bUse || !listed || GetParamKind(code) == KIND_NONE)
            break;
        m_nCode[k] = code;
        m_bInUse[k] = true;
        if (k + 1 < CONDITIONS)
            Refill(k + 1);
        if (!HasRanges(code))
            continue;
        for (int r = 0; r < 3; ++r) {
            const double values[2] = {row.dMin[r], row.dMax[r]};
            for (int side = 0; side < 2; ++side) {
                // Bit 0 stands for the lower bound, bit 1 for the upper. The texts lie in pairs,
                // so the upper bound of the second range is at index 3.
                if (!(row.nBounds[r] & (1 << side)))
                    continue;
                QString& text = m_strBound[k][r * 2 + side];
                if (code == CODE_CHANNEL)
                    text = channelText ? channelText(uint32_t(std::max(0, RoundToInt(values[side]))))
                                       : QString();
                else
                    text = QString::asprintf("%0.f", values[side]);
            }
        }
    }
}

void CAlarmConditions::Clear(int k, bool list, bool texts)
{
    m_nCode[k] = NONE;
    m_bInUse[k] = false;
    if (list && k > 0)
        m_List[k].clear();
    if (texts)
        for (QString& t : m_strBound[k])
            t.clear();
}

void CAlarmConditions::Refill(int k)
{
    // The list of condition k: every item of the first list that goes with every condition in use.
    m_nCode[k] = NONE;
    m_bInUse[k] = false;
    m_List[k].clear();
    for (int code : m_FirstList) {
        bool fits = true;
        // With 3 in use for the first condition, hit and channel codes stay in the list while
        // block and event codes drop out.
        for (int j = 0; j < CONDITIONS && fits; ++j)
            if (j != k && m_bInUse[j])
                fits = AreCompatible(m_nCode[j], code);
        if (fits)
            m_List[k].push_back(code);
    }
}

void CAlarmConditions::Choose(int k, int code, QString* name, const std::function<QString(int)>& itemText)
{
    if (k < 0 || k >= CONDITIONS)
        return;
    const bool listed = std::find(m_List[k].begin(), m_List[k].end(), code) != m_List[k].end();
    if (code == NONE || !listed) {
        // Conditions k to 4 lose their parameters; the lists after k empty; the bounds after k
        // (and for the first condition its own) are cleared.
        for (int j = k; j < CONDITIONS; ++j)
            Clear(j, j > k, j > k || k == 0);
        return;
    }
    const auto clearFrom = [this](int first) {
        for (int j = first; j < CONDITIONS; ++j)
            Clear(j, true, true);
    };
    // Tested before the new code is stored, as it needs the old one. Changing the first condition
    // from 3 to 27 clears the later ones; from 3 to 5, both hit parameters, it does not.
    if (k == 0 && m_bInUse[0] && !AreCompatible(m_nCode[0], code))
        clearFrom(1);
    m_nCode[k] = code;
    m_bInUse[k] = true;
    if (k == 0 && name && name->isEmpty() && itemText)
        *name = itemText(code);
    if (k + 1 >= CONDITIONS || GetParamKind(code) == KIND_NONE)
        return;
    // A following condition already in use keeps its choice, except that a choice at index 2
    // rebuilds the next list in any case. Refill drops the next condition's choice, so those
    // behind it are cleared as well.
    if (k == 2 || !m_bInUse[k + 1]) {
        Refill(k + 1);
        if (k + 2 < CONDITIONS)
            clearFrom(k + 2);
    }
}

bool CAlarmConditions::IsListEnabled(int k) const
{
    if (k == 0)
        return true;
    // An event parameter in the first condition allows no others, so the later lists are off.
    if (k < 0 || k >= CONDITIONS || GetParamKind(m_nCode[0]) == KIND_EVENT)
        return false;
    for (int j = 0; j < k; ++j)
        if (!m_bInUse[j])
            return false;
    return true;
}

bool CAlarmConditions::AreBoundsEnabled(int k) const
{
    return k >= 0 && k < CONDITIONS && m_bInUse[k] && HasRanges(m_nCode[k]);
}

bool CAlarmConditions::IsJoinEnabled(int k) const
{
    return k >= 1 && k < CONDITIONS && m_bInUse[k - 1] && GetParamKind(m_nCode[k - 1]) != KIND_EVENT;
}

bool CAlarmConditions::IsChannelColumnShown() const
{
    for (int k = 0; k < CONDITIONS; ++k)
        if (m_bInUse[k] && m_nCode[k] >= 1001 && m_nCode[k] <= 1004)
            return true;
    return false;
}

// Returns 0 when the rows may be used, else a message id. A range error returns at once and leaves
// later rows unwritten, so the caller must not use the rows then.
UINT CAlarmConditions::MakeRows(std::array<TAGFilterCond, CONDITIONS>* rows,
                                const std::function<QString(int)>& itemText,
                                const std::function<uint32_t(const QString&)>& parseChannel) const
{
    bool any = false;
    for (int k = 0; k < CONDITIONS; ++k) {
        TAGFilterCond& row = (*rows)[size_t(k)];
        const int code = m_bInUse[k] && m_nCode[k] != NONE ? m_nCode[k] : -1;
        row.nParam = code;
        std::fill(std::begin(row.szName), std::end(row.szName), '\0');
        if (code != -1 && itemText)
            CopyWideToAnsi(itemText(code), row.szName, int(sizeof row.szName));
        for (int r = 0; r < 3; ++r) {
            const QString& lo = m_strBound[k][r * 2];
            const QString& hi = m_strBound[k][r * 2 + 1];
            row.nBounds[r] = uint8_t((lo.trimmed().isEmpty() ? 0 : 1) | (hi.trimmed().isEmpty() ? 0 : 2));
            double* values[2] = {&row.dMin[r], &row.dMax[r]};
            const QString* texts[2] = {&lo, &hi};
            for (int side = 0; side < 2; ++side) {
                *values[side] = 0;
                if (code == CODE_CHANNEL) {
                    if (!(row.nBounds[r] & (1 << side)))
                        continue;
                    const uint32_t channel = parseChannel ? parseChannel(texts[side]->trimmed()) : 0;
                    if (channel == 0)
                        return zk::ids::IDS_BAD_RANGE;
                    *values[side] = channel;
                } else {
                    bool ok = false;
                    const double v = texts[side]->trimmed().toDouble(&ok);
                    *values[side] = ok ? v : 0.0;
                }
            }
            // Compared when both bounds are given: a minimum of 40 with an empty maximum has bits
            // 1 and a stored maximum of 0, which must not count as a reversed range. Equal bounds
            // pass.
            if (row.nBounds[r] == 3 && row.dMin[r] > row.dMax[r])
                return zk::ids::IDS_BAD_RANGE;
        }
        row.bUse = code != -1 ? 1 : 0;
        any = any || row.bUse;
    }
    return any ? 0 : desk::IDS_ALARM_NO_NOTICE;
}

bool CAlarmConditions::NoticeWorks(bool active, bool marker, bool soundOn, bool soundPlayable, bool sectionOn,
                                   bool sectionComplete)
{
    // False in a single case: the notice is active without a marker, its sound is on but not
    // playable, and its section is on but not complete.
    return !active || marker || !soundOn || soundPlayable || !sectionOn || sectionComplete;
}
