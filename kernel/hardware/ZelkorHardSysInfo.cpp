// The device and module texts of the system information block: what the device tables and the
// module reports hold, one line per device and per reporting module.
#include "ZelkorHard.h"

#include <algorithm>

namespace
{
// The arguments in GetDeviceStrArray must keep this order and these types. The texts go in as
// UTF-8, and number 3 is printed as 03.
const char* const kDeviceLine = "Устройство %02u: %s, вход %u, адрес %u, тип %u, каналов %u, версия контроллера %s";
const char* const kLines = ", модулей на линиях: %s";
const char* const kNoName = "?";
} // namespace

// Entries are keyed by the device word. An empty text leaves the stored one as it was, so name and
// version may arrive in separate calls.
void CZelkorHard::SetDeviceTexts(uint32_t deviceWord, const QString& name, const QString& version)
{
    std::lock_guard lock(m_Lock);
    auto it = std::find_if(m_DeviceTexts.begin(), m_DeviceTexts.end(),
                           [deviceWord](const SDeviceTexts& t) { return t.nWord == deviceWord; });
    // The iterator is taken from insert because growing the container can invalidate the earlier
    // one.
    if (it == m_DeviceTexts.end())
        it = m_DeviceTexts.insert(m_DeviceTexts.end(), SDeviceTexts{deviceWord, {}, {}});
    if (!name.isEmpty())
        it->strName = name;
    if (!version.isEmpty())
        it->strVersion = version;
}

// Gives the name of the first device in the table, or an empty string if the table is empty or no
// text was set for it.
QString CZelkorHard::GetBDname() const
{
    std::lock_guard lock(m_Lock);
    if (m_arDeviceTable.empty())
        return QString();
    for (const SDeviceTexts& t : m_DeviceTexts)
        if (t.nWord == m_arDeviceTable.front())
            return t.strName;
    return QString();
}

// The returned pointer leads to a member list that the next call clears and refills, so the caller
// should finish reading it before then.
const QStringList* CZelkorHard::GetDeviceStrArray()
{
    std::lock_guard lock(m_Lock);
    // GetModuleStrArray takes the two locks in the same order. Taking them the other way round on
    // another thread could deadlock.
    std::shared_lock list(m_ChannelsLock);
    m_DeviceStrArray.clear();
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    for (size_t i = 0; i < m_arDeviceTable.size() && i < m_nDevices; ++i) {
        const uint32_t word = m_arDeviceTable[i];
        QString name = QString::fromUtf8(kNoName);
        // The side arrays may be shorter than the device table. A missing entry gives version 0,
        // kind 0 or, for the display number, the index plus one.
        const uint32_t number = i < m_arContrVersions.size() ? m_arContrVersions[i] : 0u;
        QString version = QString::number(number);
        for (const SDeviceTexts& t : m_DeviceTexts)
            if (t.nWord == word) {
                if (!t.strName.isEmpty())
                    name = t.strName;
                if (!t.strVersion.isEmpty())
                    version = t.strVersion;
            }
        // Channels counted from the channel records, which every kind of device has.
        uint32_t count = 0;
        for (uint32_t c = 0; c < channels; ++c) {
            const CChannel* ch = m_Channels[c].get();
            // The device word holds the input in its upper 16 bits and the device address in the
            // lower: input 2 with address 5 is 0x00020005. The line below splits it the same way.
            if (ch && ch->HasRecords() && ((uint32_t(ch->Rec().nInput) << 16) | ch->Rec().nDevice) == word)
                ++count;
        }
        const uint32_t display = i < m_arDisplayNums.size() ? m_arDisplayNums[i] : uint32_t(i + 1);
        const uint32_t kind = i < m_arDevKinds.size() ? uint32_t(m_arDevKinds[i]) : 0u;
        QString line = QString::asprintf(kDeviceLine, display, name.toUtf8().constData(), word >> 16,
                                         word & 0xFFFF, kind, count, version.toUtf8().constData());
        const uint32_t perLine = i < m_arModulesPerLine.size() ? m_arModulesPerLine[i] : 0;
        if (perLine != 0) {
            QStringList counts;
            // Each byte is the count of one line, lowest byte first, and the loop ends once the
            // remaining higher bytes are zero. 0x00030002 gives "2,0,3": the empty middle line is
            // kept, the empty last one is dropped.
            for (int b = 0; b < 4 && (perLine >> (8 * b)) != 0; ++b)
                counts << QString::number((perLine >> (8 * b)) & 0xFF);
            line += QString::asprintf(kLines, counts.join(QLatin1Char(',')).toUtf8().constData());
        }
        m_DeviceStrArray << line;
    }
    return &m_DeviceStrArray;
}

const QStringList* CZelkorHard::GetModuleStrArray()
{
    std::lock_guard lock(m_Lock);
    std::shared_lock list(m_ChannelsLock);
    m_ModuleStrArray.clear();
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    for (uint32_t c = 0; c < channels; ++c) {
        const CChannel* ch = m_Channels[c].get();
        if (!ch || !ch->HasRecords())
            continue;
        // A channel whose module has reported no version is left out altogether, even if a
        // configuration version is stored for it.
        const QString version = ch->ModuleVersion();
        if (version.isEmpty())
            continue;
        m_ModuleStrArray << GetModuleInfoText(ch, 0, 0) + version;
        if (!ch->m_strConfigVersion.isEmpty())
            m_ModuleStrArray << GetModuleInfoText(ch, 1, 0) + ch->m_strConfigVersion;
    }
    return &m_ModuleStrArray;
}
