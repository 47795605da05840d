/*
 * Keeps the unit counts of a system being configured, together with the selection, total and label
 * texts derived from them. ResetForType starts a structure, StepUnits and StepCount change it, and
 * SelectNode moves the selection. These methods keep m_nUnits equal to the size of m_arCounts and
 * m_nTotal equal to its sum. BuildTree and Result only read that state, to give the nodes for
 * display and the final counts.
 */
#include "CfgCreateData.h"

#include "kernel/KernelIds.h"

#include "common/ModuleStrings.h"

using namespace kernelids;

namespace
{
bool IsLineType(int type)
{
    return type == 0 || type == 4;
}

// Puts n in place of the first placeholder in the text: 7 becomes "7" for "%d" and "07" for
// "%02d". Text without a percent sign comes back unchanged.
QString Arg(uint32_t id, int n)
{
    QString s = zk::LoadString(id);
    // "%d" or "%02d" with the number.
    const int at = int(s.indexOf(QLatin1Char('%')));
    if (at < 0)
        return s;
    const bool two = s.mid(at, 4) == QLatin1String("%02d");
    s.replace(at, two ? 4 : 2,
              two ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString::number(n));
    return s;
}
} // namespace

QString CCfgCreateData::TypeText(int type)
{
    static constexpr uint32_t ids[4] = {IDS_CFG_TYPE_NXM, IDS_CFG_TYPE_PBN, IDS_CFG_TYPE_PB8,
                                        IDS_CFG_TYPE_PB8E};
    if (type >= 0 && type < 4)
        return zk::LoadString(ids[type]);
    // Any number other than 0 to 4, negative ones included, gets the last text.
    return type == 4 ? QStringLiteral("Zelkor (NXM-2)") : QStringLiteral("Zelkor (PB-1E)");
}

uint32_t CCfgCreateData::DefaultCount(int type)
{
    return IsLineType(type) ? 0 : (type == 1 ? 4 : 8);
}

QString CCfgCreateData::RootText(int type)
{
    static const char* const roots[kTypes] = {"Zelkor NXM-1", "Zelkor PB-N",  "Zelkor PB-8",
                                              "Zelkor PB-1",  "Zelkor NXM-2", "Zelkor PB-1E"};
    return type >= 0 && type < kTypes ? QString::fromLatin1(roots[type]) : QString();
}

void CCfgCreateData::ResetForType(int type)
{
    m_nType = type;
    // The list grows for type 4 but is not cut back for other types. Going from type 4 to type 2
    // therefore keeps 8 units, now with 8 channels each and a total of 64.
    if (type == 4 && m_arCounts.size() < 8)
        m_arCounts.resize(8, 0);
    const uint32_t def = DefaultCount(type);
    m_nUnits = int(m_arCounts.size());
    for (uint32_t& c : m_arCounts)
        c = def;
    m_nTotal = int(def) * m_nUnits;
    if (m_nSelected >= m_nUnits)
        m_nSelected = 0;
    m_nCount = int(m_arCounts[size_t(m_nSelected)]);
    UpdateLabels();
}

void CCfgCreateData::UpdateLabels()
{
    const bool lines = IsLineType(m_nType);
    m_strUnitLabel = zk::LoadString(lines ? zk::syssetup::IDS_LINE_COUNT : IDS_CFG_BOARD_COUNT);
    m_strTotalLabel = zk::LoadString(lines ? IDS_CFG_TOTAL_MODULES : IDS_CFG_TOTAL_CHANNELS);
    if (m_nType == 4) {
        QString s = zk::LoadString(zk::syssetup::IDS_LINE_PAIR_COUNT);
        s.replace(s.indexOf(QLatin1String("%d")), 2, QString::number(m_nSelected / 4 + 1));
        s.replace(s.indexOf(QLatin1String("%d")), 2, QString::number(m_nSelected % 4 + 1));
        m_strCountLabel = s;
    } else {
        m_strCountLabel = Arg(lines ? IDS_CFG_LINE_MODULES : IDS_CFG_BOARD_CHANNELS, m_nSelected + 1);
    }
}

bool CCfgCreateData::StepUnits(int delta)
{
    // The sign is reversed: delta -1 adds a unit. At least one unit must remain, since m_nSelected
    // always indexes m_arCounts.
    const int units = m_nUnits - delta;
    if (units < 1 || units > 1000)
        return false;
    const uint32_t def = DefaultCount(m_nType);
    while (int(m_arCounts.size()) < units) {
        m_arCounts.push_back(def);
        m_nTotal += int(def);
    }
    // Units are dropped from the end, and each one's count leaves the total before it is removed.
    while (int(m_arCounts.size()) > units) {
        m_nTotal -= int(m_arCounts.back());
        m_arCounts.pop_back();
    }
    m_nUnits = units;
    if (m_nSelected >= m_nUnits) {
        m_nSelected = 0;
        UpdateLabels();
    }
    m_nCount = int(m_arCounts[size_t(m_nSelected)]);
    return true;
}

bool CCfgCreateData::StepCount(int delta)
{
    const int count = int(m_arCounts[size_t(m_nSelected)]) - delta;
    if (count < 0 || count > 1000)
        return false;
    m_nTotal += count - int(m_arCounts[size_t(m_nSelected)]);
    m_arCounts[size_t(m_nSelected)] = uint32_t(count);
    m_nCount = count;
    return true;
}

bool CCfgCreateData::SelectNode(int data)
{
    // Nodes that are not units carry 0 and are refused here, so clicking them leaves the selection
    // alone.
    if (data <= 0 || data > m_nUnits)
        return false;
    m_nSelected = data - 1;
    m_nCount = int(m_arCounts[size_t(m_nSelected)]);
    UpdateLabels();
    return true;
}

std::vector<CCfgCreateData::SNode> CCfgCreateData::BuildTree() const
{
    std::vector<SNode> nodes;
    nodes.push_back({RootText(m_nType), 0, 0, 0});
    const bool lines = IsLineType(m_nType);
    // Channel numbers run on across boards, so with 8 channels per board the second board starts
    // at 9. Module numbers start again at 1 in each line.
    int channel = 0;
    for (int i = 0; i < m_nUnits; ++i) {
        int depth = 1;
        if (m_nType == 4) {
            if (i % 4 == 0)
                nodes.push_back({Arg(zk::syssetup::IDS_INPUT_NUMBER, i / 4 + 1), 1, 1, 0});
            depth = 2;
        }
        const QString unit =
            lines ? Arg(IDS_NODE_LINE, m_nType == 4 ? i % 4 + 1 : i + 1) : Arg(IDS_NODE_BOARD, i + 1);
        nodes.push_back({unit, depth, 1, i + 1});
        for (uint32_t k = 0; k < m_arCounts[size_t(i)]; ++k)
            nodes.push_back({lines ? Arg(IDS_NODE_MODULE, int(k) + 1) : Arg(IDS_NODE_CHANNEL, ++channel),
                             depth + 1, 2, 0});
    }
    return nodes;
}

std::vector<uint32_t> CCfgCreateData::Result() const
{
    std::vector<uint32_t> out(m_arCounts.begin(), m_arCounts.begin() + m_nUnits);
    // Rounds up to whole inputs with empty lines: 9 lines give (9 + 3) / 4 * 4 = 12, while 8 stay
    // 8.
    if (m_nType == 4)
        out.resize((out.size() + 3) / 4 * 4, 0);
    return out;
}
