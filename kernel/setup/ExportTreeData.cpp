#include "ExportTreeData.h"

#include "SysSetupIds.h"

#include "common/ModuleStrings.h"

namespace
{
QString S(uint32_t id)
{
    return zk::LoadString(id);
}

// Items 1 to 5 shared by the groups (the first four only in group 4).
QStringList Head(int n)
{
    QStringList l{S(91), S(92), S(93), S(95), S(21083)};
    return l.mid(0, n);
}

bool IsNetModuleType(int systemType)
{
    return systemType == 6 || systemType == 7;
}
} // namespace

QString CExportTreeData::GroupName(int g)
{
    static constexpr uint32_t ids[kGroups] = {87, 88, 89, 90, 100};
    return g >= 0 && g < kGroups ? S(ids[g]) : QString();
}

QStringList CExportTreeData::GroupItems(int g, int systemType)
{
    const QString kind = S(96);
    const QString mean = S(97);
    QStringList l;
    switch (g) {
    case 0:
        l = Head(5);
        l << kind + S(21117);
        for (uint32_t id : {21001u, 21002u, 21004u, 21090u, zk::syssetup::IDS_LN_AMP_COUNTS, 21016u, 21017u,
                            21018u, 21014u, 21024u, 21012u})
            l << S(id);
        l << S(IsNetModuleType(systemType) ? 21087 : 21085);
        for (uint32_t id : {21105u, 21095u, 21096u, 21097u, 21098u, 21099u})
            l << S(id);
        break;
    case 1:
        l = Head(5);
        l << kind + S(21118);
        for (int i = 1; i <= 4; ++i)
            l << S(98).replace(QLatin1String("%d"), QString::number(i));
        break;
    case 2:
        l = Head(5);
        l << kind + S(21119);
        l << mean + S(21025) << mean + S(21026) << mean + S(21027) << S(zk::syssetup::IDS_AE_ACTIVITY);
        for (uint32_t id : {21001u, 21002u, 21016u, 21017u, 21014u, 21024u, 21012u})
            l << mean + S(id);
        for (uint32_t id : {21007u, 21008u, 21009u, 21217u, 21218u})
            l << S(id);
        break;
    case 3:
        l = Head(5);
        l << kind + S(21120) << S(21190);
        for (int i = 1; i <= 8; ++i)
            l << S(21115).replace(QLatin1String("%d"), QString::number(i));
        break;
    case 4:
        l = Head(4);
        l << S(21041) << kind + S(21121) + QLatin1Char('|') + S(21122);
        for (int i = 1; i <= 12; ++i)
            l << S(21115).replace(QLatin1String("%d"), QString::number(i));
        break;
    default:
        break;
    }
    return l;
}

void CExportTreeData::FromRecord(const TAGExportData& e, int systemType)
{
    for (int g = 0; g < kGroups; ++g) {
        m_Texts[g] = GroupItems(g, systemType);
        const bool present = uint32_t(g) < e.nPages && g < int(EXPORT_PAGES);
        m_Group[g] = present && e.Page[g].bOn != 0;
        m_Items[g].assign(size_t(m_Texts[g].size()), false);
        for (int k = 0; k < m_Texts[g].size() && k < int(EXPORT_ITEMS); ++k)
            m_Items[g][size_t(k)] = present && e.Page[g].bItem[k] != 0;
    }
}

void CExportTreeData::ToRecord(TAGExportData& e) const
{
    for (int g = 0; g < kGroups; ++g) {
        e.Page[g].bOn = m_Group[g] ? 1 : 0;
        for (size_t k = 0; k < m_Items[g].size() && k < EXPORT_ITEMS; ++k)
            e.Page[g].bItem[k] = m_Items[g][k] ? 1 : 0;
    }
}

bool CExportTreeData::IsBold(int g, int k) const
{
    return k < 0 ? m_Group[g] : (m_Group[g] && m_Items[g][size_t(k)]);
}

bool CExportTreeData::Toggle(int g, int k)
{
    if (g < 0 || g >= kGroups)
        return false;
    if (k < 0) {
        m_Group[g] = !m_Group[g];
        return true;
    }
    if (!m_Group[g] || k >= int(m_Items[g].size()))
        return false;
    m_Items[g][size_t(k)] = !m_Items[g][size_t(k)];
    return true;
}
