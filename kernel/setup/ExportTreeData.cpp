/*
 * Turns the export record into per-group texts and check flags and writes the flags back. An
 * item's position in its text list is also its index in the record, so the order in which the
 * texts are built is part of the data format. FromRecord must run first, because counts, texts and
 * flags are empty until then. Toggling changes the flags here; the record is touched when ToRecord
 * is called.
 */
#include "ExportTreeData.h"

#include "kernel/KernelIds.h"

#include "common/ModuleStrings.h"

using namespace kernelids;

namespace
{
QString S(uint32_t id)
{
    return zk::LoadString(id);
}

// Items 1 to 5 shared by the groups (the first four only in group 4).
QStringList Head(int n)
{
    QStringList l{S(IDS_COL_DATE), S(IDS_COL_TIME), S(IDS_COL_MICROSECONDS), S(IDS_COL_SECOND),
                  S(IDS_COL_CHANNEL)};
    return l.mid(0, n);
}

bool IsNetModuleType(int systemType)
{
    return systemType == 6 || systemType == 7;
}
} // namespace

QString CExportTreeData::GroupName(int g)
{
    static constexpr uint32_t ids[kGroups] = {IDS_EXPORT_HITS, IDS_EXPORT_PARAMETERS, IDS_EXPORT_NOISE,
                                              IDS_EXPORT_COMMANDS, IDS_EXPORT_SERVICE};
    return g >= 0 && g < kGroups ? S(ids[g]) : QString();
}

QStringList CExportTreeData::GroupItems(int g, int systemType)
{
    const QString kind = S(IDS_EXPORT_KIND);
    const QString mean = S(IDS_EXPORT_MEAN);
    QStringList l;
    switch (g) {
    case 0:
        l = Head(5);
        l << kind + S(IDS_KIND_AE);
        for (uint32_t id : {IDS_COL_AMP_ADC, IDS_COL_AMP_DB, IDS_COL_AMP_MKV, IDS_COL_AMP_PER_COUNTS,
                            zk::syssetup::IDS_LN_AMP_COUNTS, IDS_COL_ENERGY_MKV, IDS_COL_ENERGY_DB,
                            IDS_COL_MARSE, IDS_COL_DURATION, IDS_COL_RISE_TIME, IDS_COL_COUNTS})
            l << S(id);
        // Both names occupy index 17, so the record's flag for that position is kept whichever
        // system type is used.
        l << S(IsNetModuleType(systemType) ? IDS_COL_FREQUENCY : IDS_COL_COUNTS_PER_DURATION);
        for (uint32_t id : {IDS_COL_FLAGS, IDS_COL_LOC_X, IDS_COL_LOC_Y, IDS_COL_LOC_Z, IDS_COL_LOC_AMP_DB,
                            IDS_COL_ARRIVAL_DIFF})
            l << S(id);
        break;
    case 1:
        l = Head(5);
        l << kind + S(IDS_KIND_PARAMETER);
        for (int i = 1; i <= 4; ++i)
            l << S(IDS_EXPORT_PAR_READING).replace(QLatin1String("%d"), QString::number(i));
        break;
    case 2:
        l = Head(5);
        l << kind + S(IDS_KIND_NOISE);
        l << mean + S(IDS_COL_NOISE_ADC) << mean + S(IDS_COL_NOISE_DB) << mean + S(IDS_COL_NOISE_MKV)
          << S(zk::syssetup::IDS_AE_ACTIVITY);
        for (uint32_t id : {IDS_COL_AMP_ADC, IDS_COL_AMP_DB, IDS_COL_ENERGY_MKV, IDS_COL_ENERGY_DB,
                            IDS_COL_DURATION, IDS_COL_RISE_TIME, IDS_COL_COUNTS})
            l << mean + S(id);
        for (uint32_t id :
             {IDS_COL_MAX_AMP_ADC, IDS_COL_MAX_AMP_DB, IDS_COL_MAX_AMP_MKV, IDS_COL_ASL, IDS_COL_RMS})
            l << S(id);
        break;
    case 3:
        l = Head(5);
        l << kind + S(IDS_KIND_COMMAND) << S(IDS_COL_COMMAND_CODE);
        for (int i = 1; i <= 8; ++i)
            l << S(IDS_COL_PARAMETER_N).replace(QLatin1String("%d"), QString::number(i));
        break;
    case 4:
        l = Head(4);
        // Index 4 is the controller here, where the other groups have the channel; that is why
        // Head stops at four. The twelve parameters follow from index 6.
        l << S(IDS_COL_CONTROLLER) << kind + S(IDS_KIND_ERROR) + QLatin1Char('|') + S(IDS_KIND_TIMER);
        for (int i = 1; i <= 12; ++i)
            l << S(IDS_COL_PARAMETER_N).replace(QLatin1String("%d"), QString::number(i));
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
        // A page beyond the record's own page count is not read; its group and items start
        // unchecked.
        const bool present = uint32_t(g) < e.nPages && g < int(EXPORT_PAGES);
        m_Group[g] = present && e.Page[g].bOn != 0;
        m_Items[g].assign(size_t(m_Texts[g].size()), false);
        // Texts past the record's item capacity stay false, and ToRecord stops at the same limit.
        for (int k = 0; k < m_Texts[g].size() && k < int(EXPORT_ITEMS); ++k)
            m_Items[g][size_t(k)] = present && e.Page[g].bItem[k] != 0;
    }
}

void CExportTreeData::ToRecord(TAGExportData& e) const
{
    for (int g = 0; g < kGroups; ++g) {
        e.Page[g].bOn = m_Group[g] ? 1 : 0;
        // Item words beyond the group's text list keep what the record already held.
        for (size_t k = 0; k < m_Items[g].size() && k < EXPORT_ITEMS; ++k)
            e.Page[g].bItem[k] = m_Items[g][k] ? 1 : 0;
    }
}

bool CExportTreeData::IsBold(int g, int k) const
{
    // The group test comes first, so an item's own tick has no effect while its group is off.
    return k < 0 ? m_Group[g] : (m_Group[g] && m_Items[g][size_t(k)]);
}

bool CExportTreeData::Toggle(int g, int k)
{
    if (g < 0 || g >= kGroups)
        return false;
    if (k < 0) {
        // The items' flags are left alone, so switching a group off and on again brings back the
        // earlier choice.
        m_Group[g] = !m_Group[g];
        return true;
    }
    // Items of an unchecked group and indexes past the end are refused, and false tells the caller
    // that nothing changed.
    if (!m_Group[g] || k >= int(m_Items[g].size()))
        return false;
    m_Items[g][size_t(k)] = !m_Items[g][size_t(k)];
    return true;
}
