/*
 * Holds the network page's working copy of the settings: FromRecord takes it from the
 * configuration record and device list, and ToRecord writes the settings back. The device list is
 * not part of ToRecord; the caller takes m_Devices itself.
 */
#include "NetSetupData.h"

#include <algorithm>

void CNetSetupData::FromRecord(const TAGGeneralCfg& g, const std::vector<TAGNetDevice>& devices)
{
    m_Devices = devices;
    m_nNetTimeout = g.nNetTimeout;
    m_nNetAttempts = g.nNetAttempts;
    m_nCmdTimeout = g.nCmdTimeout;
    m_nCmdAttempts = g.nCmdAttempts;
    m_nInfoTimeout = g.nInfoTimeout;
    m_nStartTimeout = g.nStartTimeout;
    m_bTempMonitor = int32_t(g.bTempMonitor);
    m_bAlarmCts = int32_t(g.bAlarmCts);
    m_nCtsPort = int32_t(g.nCtsPort);
}

void CNetSetupData::ToRecord(TAGGeneralCfg& g) const
{
    // The page accepts 1 to 65535, so numbers entered there survive the narrowing; 65537 would
    // become 1.
    g.nNetTimeout = uint16_t(m_nNetTimeout);
    g.nNetAttempts = uint16_t(m_nNetAttempts);
    g.nCmdTimeout = uint16_t(m_nCmdTimeout);
    g.nCmdAttempts = uint16_t(m_nCmdAttempts);
    g.nInfoTimeout = uint16_t(m_nInfoTimeout);
    g.nStartTimeout = uint16_t(m_nStartTimeout);
    g.bTempMonitor = uint32_t(m_bTempMonitor);
    g.bAlarmCts = uint32_t(m_bAlarmCts);
    g.nCtsPort = uint32_t(m_nCtsPort);
}

uint32_t CNetSetupData::Packed(const TAGNetDevice& d)
{
    // Octets 1, 2, 3 and 4 give 0x01020304. The casts come before the shifts because a byte would
    // otherwise be shifted as a signed int.
    return uint32_t(d.bAddr[0]) << 24 | uint32_t(d.bAddr[1]) << 16 | uint32_t(d.bAddr[2]) << 8 | d.bAddr[3];
}

QString CNetSetupData::AddressText(uint32_t packed)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(packed >> 24)
        .arg((packed >> 16) & 0xFF)
        .arg((packed >> 8) & 0xFF)
        .arg(packed & 0xFF);
}

QStringList CNetSetupData::RowTexts(size_t i) const
{
    if (i >= m_Devices.size())
        return {};
    const TAGNetDevice& d = m_Devices[i];
    QString lines;
    // Input 1 with key 5 and input 3 with key 7 give "1(5);3(7);".
    for (int j = 0; j < 8; ++j)
        if (d.nInputNum[j] != 0 && d.nModuleKey[j] != 0)
            lines += QStringLiteral("%1(%2);").arg(d.nInputNum[j]).arg(d.nModuleKey[j]);
    return {QString::number(i + 1), AddressText(Packed(d)), lines};
}

bool CNetSetupData::Add(uint32_t packed)
{
    for (const TAGNetDevice& d : m_Devices)
        if (Packed(d) == packed)
            return false;
    // The braces zero every field, so a new device starts with no lines. The shifts are 24, 16, 8
    // and 0, the reverse of Packed.
    TAGNetDevice d{};
    for (int k = 0; k < 4; ++k)
        d.bAddr[k] = uint8_t(packed >> (24 - 8 * k));
    m_Devices.push_back(d);
    return true;
}

void CNetSetupData::Change(size_t row, uint32_t packed)
{
    if (row >= m_Devices.size())
        return;
    for (int k = 0; k < 4; ++k)
        m_Devices[row].bAddr[k] = uint8_t(packed >> (24 - 8 * k));
}

void CNetSetupData::Delete(const std::vector<size_t>& rows)
{
    std::vector<TAGNetDevice> kept;
    kept.reserve(m_Devices.size());
    // Rows are compared with the original indexes, so their order, repeats and numbers past the
    // end do not matter.
    for (size_t i = 0; i < m_Devices.size(); ++i)
        if (std::find(rows.begin(), rows.end(), i) == rows.end())
            kept.push_back(m_Devices[i]);
    m_Devices = std::move(kept);
}
