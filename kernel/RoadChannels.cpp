// The acquisition road's channel table (see RoadChannels.h).
#include "RoadChannels.h"

#include "KernelRecords.h"
#include "hardware/ZelkorHard.h"

#include <algorithm>
#include <map>

namespace
{

// Module flags that make a channel's device stamp the start number into its records: the
// compressed form, or calibrator modules from firmware 10199 on.
constexpr uint16_t kModFlagsCalibr = 0x2001;
constexpr uint32_t kStartNumberFirmware = 10199;
constexpr uint32_t kDevicesPerPage = 0x10000;

} // namespace

SRoadChannel CRoadChannels::ValuesOf(const CZelkorHard& hard, uint32_t channel)
{
    // The table is rebuilt at every block: one look-up of the channel object, its values read
    // from it under the settings lock.
    const auto settings = CChannel::LockSettings();
    SRoadChannel v;
    const CChannel* ch = hard.GetChannel(channel);
    if (!ch || !ch->HasRecords()) {
        // The hardware manager's values of a channel it does not have.
        v.nAdcLimit = hard.GetChannelAdcLimit(channel);
        v.nTimeOffset = hard.GetChannelTimeOffset(channel);
        v.nGainOffset = hard.GetChannelGainOffset(channel);
        v.bShown = hard.IsShowedChannel(channel) ? 1 : 0;
        return v;
    }
    v.nAdcLimit = ch->GetAdcLimit();
    v.nTimeOffset = ch->GetRecordTimeOffset();
    v.nGainOffset = ch->GetGainOffset();
    v.bShown = ch->Rec().bShown ? 1 : 0;
    const uint16_t flags = ch->Rec().nModuleFlags;
    v.wModuleFlags = flags;
    v.nQuant = ch->m_nTimeQuant ? ch->m_nTimeQuant : 1;
    v.bExtended = HasModuleFlags(flags, MODFLAGS_EXTENDED) ? 1 : 0;
    v.bStartStamped = v.bExtended && (HasModuleFlags(flags, MODFLAGS_COMPRESSED) ||
                                      (HasModuleFlags(flags, kModFlagsCalibr) &&
                                       ch->m_nFirmware >= kStartNumberFirmware))
                          ? 1
                          : 0;
    v.bWideTime = ch->m_nFirmware >= ROAD_WIDE_TIME_FIRMWARE ? 1 : 0;
    return v;
}

void CRoadChannels::Rebuild(const CZelkorHard& hard, uint32_t count)
{
    // The addresses are those of each channel's first record, as the hardware manager's look-up.
    // The channels' settings are read under their lock: the workers change them meanwhile.
    const auto settings = CChannel::LockSettings();
    const uint32_t channels = hard.GetMaxChannel();
    std::vector<SAddress> addresses(channels);
    for (uint32_t i = 0; i < channels; ++i) {
        const CChannel* ch = hard.GetChannel(i);
        if (!ch || !ch->HasRecords())
            continue;
        const TAGChanRecord& first = ch->Rec(0);
        addresses[i] = SAddress{first.nInput, zk::hard::ChannelAddress(first), 1};
    }
    SetAddresses(addresses);
    m_Values.resize(count);
    m_nCount = count;
    for (uint32_t c = 0; c < count; ++c)
        m_Values[c] = ValuesOf(hard, c);
}

void CRoadChannels::SetAddresses(const std::vector<SAddress>& addresses)
{
    const auto same = [](const SAddress& a, const SAddress& b) {
        return a.nValid == b.nValid && (!a.nValid || (a.nInput == b.nInput && a.nAddress == b.nAddress));
    };
    if (addresses.size() == m_Addresses.size() &&
        std::equal(addresses.begin(), addresses.end(), m_Addresses.begin(), same) && !m_Addresses.empty())
        return;
    m_Addresses = addresses;
    BuildTable();
}

void CRoadChannels::BuildTable()
{
    for (const auto& [input, device] : m_Used)
        m_Pages[input][device] = 0;
    m_Used.clear();
    m_Rows.clear();
    m_Cells.clear();
    m_Overflow.clear();

    // Row widths per (input, device), in the order the devices first appear.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> widths;
    const auto direct = [](const SAddress& a) {
        return a.nInput < kDirectInputs && (a.nAddress & 0xFFFF) < kMaxRowWidth;
    };
    for (const SAddress& a : m_Addresses) {
        if (!a.nValid || !direct(a))
            continue;
        uint32_t& w = widths[{a.nInput, a.nAddress >> 16}];
        w = std::max(w, (a.nAddress & 0xFFFF) + 1);
    }
    for (const auto& [key, width] : widths) {
        const auto [input, device] = key;
        if (m_Rows.size() >= 0xFFFF)
            break; // (never with real channel counts) the rest goes to the sorted list
        if (m_Pages.size() <= input)
            m_Pages.resize(input + 1);
        if (!m_Pages[input]) {
            m_Pages[input] = std::make_unique<uint16_t[]>(kDevicesPerPage);
            std::fill_n(m_Pages[input].get(), kDevicesPerPage, uint16_t(0));
        }
        m_Rows.push_back(SRow{uint32_t(m_Cells.size()), width});
        m_Cells.resize(m_Cells.size() + width, -1);
        m_Pages[input][device] = uint16_t(m_Rows.size());
        m_Used.emplace_back(input, device);
    }
    for (uint32_t i = 0; i < m_Addresses.size(); ++i) {
        const SAddress& a = m_Addresses[i];
        if (!a.nValid)
            continue;
        const uint32_t device = a.nAddress >> 16;
        const uint32_t number = a.nAddress & 0xFFFF;
        const uint32_t row = direct(a) && a.nInput < m_Pages.size() && m_Pages[a.nInput] ? m_Pages[a.nInput][device]
                                                                                          : 0;
        if (row != 0) {
            int32_t& cell = m_Cells[m_Rows[row - 1].nFirst + number];
            if (cell < 0)
                cell = int32_t(i); // the lower index answers
            continue;
        }
        m_Overflow.push_back(SOverflow{(uint64_t(a.nInput) << 32) | a.nAddress, int32_t(i)});
    }
    // Stable: among equal keys the lower index stays first.
    std::stable_sort(m_Overflow.begin(), m_Overflow.end(),
                     [](const SOverflow& a, const SOverflow& b) { return a.nKey < b.nKey; });
}

int32_t CRoadChannels::FindOverflow(uint32_t input, uint32_t address) const
{
    const uint64_t key = (uint64_t(input) << 32) | address;
    const auto it = std::lower_bound(m_Overflow.begin(), m_Overflow.end(), key,
                                     [](const SOverflow& e, uint64_t k) { return e.nKey < k; });
    return it != m_Overflow.end() && it->nKey == key ? it->nIndex : -1;
}
