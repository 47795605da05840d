// The hardware manager object and its channel list.
#include "ZelkorHard.h"

#include "ErrorBoxQueue.h"
#include "HardDialogs.h"
#include "HardStrings.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"

#include <QFile>

#include <algorithm>

using namespace kernelids;

using namespace zk::hard;

CZelkorHard::CZelkorHard(CKernel* kernel) : m_pKernel(kernel)
{
    SetGeneralDefaults();
    SetAutoThreshDefaults(m_AutoThresh);
    SetAutoThreshDefaults(m_AutoThreshFile);
    zk::hard::LoadExportData(m_Export, nullptr, 0); // the defaults until the blocks are read
    // Error boxes of the workers are shown by the thread that creates the manager (the
    // user-interface thread).
    m_pBoxQueue = std::make_unique<CErrorBoxQueue>();
}

CZelkorHard::~CZelkorHard()
{
    // No worker may outlive the tables, events and driver inputs it uses.
    StopThreads();
    CloseProtocolFile();
    m_pBoxQueue.reset();
    m_arWaitEvents.clear();
    DeleteChannels();
    m_RetiredChannels.clear();
    m_SavedChannels.clear();
}

void CZelkorHard::SetGeneralDefaults()
{
    const QString names[4] = {HardString(IDS_PAR_INPUT_1), HardString(IDS_PAR_INPUT_2),
                              HardString(IDS_PAR_INPUT_3), HardString(IDS_MODULE_TEMPERATURE)};
    ChangeGeneral([&](TAGGeneralCfg& g) { zk::hard::SetGeneralDefaults(g, names); });
}

CChannel* CZelkorHard::GetChannel(int64_t channel) const
{
    std::shared_lock lock(m_ChannelsLock);
    if (channel < 0 || channel >= int64_t(m_nMaxChannel) || uint64_t(channel) >= m_Channels.size())
        return nullptr;
    return m_Channels[size_t(channel)].get();
}

uint32_t CZelkorHard::ChannelCount() const
{
    std::shared_lock lock(m_ChannelsLock);
    return std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
}

std::vector<CChannel*> CZelkorHard::ChannelList() const
{
    std::shared_lock lock(m_ChannelsLock);
    const size_t count = std::min<size_t>(m_nMaxChannel, m_Channels.size());
    std::vector<CChannel*> list;
    list.reserve(count);
    for (size_t c = 0; c < count; ++c)
        list.push_back(m_Channels[c].get());
    return list;
}

const CChannel* CZelkorHard::Chan(int64_t channel) const
{
    const CChannel* ch = GetChannel(channel);
    return ch && ch->HasRecords() ? ch : nullptr;
}

void CZelkorHard::DeleteChannels()
{
    // A command or calibrator worker of a channel may still end its exchange (no caller waits for
    // it any more): such channels live on, retired, until none of the manager's workers runs.
    const bool idle = RunningThreads() == 0;
    // A reader looks a channel up and uses it under the settings lock: the channels are destroyed
    // only while nobody holds it.
    const auto settings = CChannel::LockSettings();
    std::unique_lock lock(m_ChannelsLock);
    if (idle)
        m_RetiredChannels.clear();
    for (auto& ch : m_Channels)
        if (ch && ch->HasRunningThread())
            m_RetiredChannels.push_back(std::move(ch));
    m_Channels.clear();
    m_nMaxChannel = 0;
    ++m_nChannelSet;
}

uint32_t CZelkorHard::FindFilterBank(uint16_t kind, uint32_t firmware, const TAGChanRecord* description) const
{
    // The bank table is replaced under the lock by the thread that loads the banks, which may still
    // run when a configuration is opened or a channel is made.
    std::lock_guard lock(m_Lock);
    for (const SFilterBank& e : m_FilterBanks)
        if (e.nFirstWord != 0 && e.nKind == kind)
            return e.nBank;
    if (description) {
        const uint32_t descKind = EffectiveDeviceKind(*description);
        for (const SFilterBank& e : m_FilterBanks) {
            if (e.nLowCut != description->nHighPass || e.nHighCut != description->nLowPass ||
                e.nAdcFreq != description->Osc[1].nBaseRate || e.nKind != descKind)
                continue;
            if (kind == 6 && (e.nSecondVariant != 0) != (firmware >= 10304))
                continue;
            return e.nBank;
        }
    }
    if (kind != 6) {
        for (const SFilterBank& e : m_FilterBanks) {
            if (e.nLowCut != 30)
                continue;
            if (kind == 7 ? (e.nHighCut == 480 && e.nKind == 7)
                          : (e.nHighCut == 500 && e.nKind != 7 && e.nKind == kind))
                return e.nBank;
        }
    }
    return 0;
}

void CZelkorHard::SetChannelFilterBank(uint32_t input, uint32_t address, uint32_t bank)
{
    ZKD_Drv_M_SetFilterBank(input, address, bank);
}

std::vector<std::unique_ptr<CChannel>> CZelkorHard::ChannelsFromBlock(uint32_t profiles,
                                                                      uint32_t current) const
{
    std::vector<std::unique_ptr<CChannel>> list;
    // A copy: the window thread may change the store while a device set-up reads it.
    const std::vector<uint8_t> bytes =
        m_pKernel ? m_pKernel->CopyConfigBlock(HW_BLOCK_CHANNELS) : std::vector<uint8_t>{};
    const UINT length = UINT(bytes.size());
    if (length == 0)
        return list;
    const uint32_t count = ChannelCountOfBlock(length, profiles);
    const size_t stride = size_t(profiles) * CHAN_RECORD_SIZE;
    for (uint32_t i = 0; i < count; ++i) {
        auto ch = std::make_unique<CChannel>(i, profiles, current, nullptr, 0, 0, 0, 0, 0);
        if (!ch->HasRecords()) {
            m_pKernel->MemFailed(QStringLiteral("CZelkorHard::InitService"), UINT(stride));
            break;
        }
        ch->LoadRecords(bytes.data() + i * stride, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
        list.push_back(std::move(ch));
    }
    return list;
}

void CZelkorHard::RebuildChannels(uint32_t newCount)
{
    // The set-up worker builds the channels from the present ones and the stored ones; the window
    // thread switches the profile, changes the profile count and the channels' records under the
    // settings lock meanwhile: the channels are built under it, for the profile count in force.
    std::unique_lock settings = CChannel::LockSettings();
    uint32_t profiles = m_nProfiles, current = m_nCurProfile;
    std::vector<std::unique_ptr<CChannel>> stored;
    for (;;) {
        // The store is read outside the lock (its lock and its memory message are the window
        // thread's too).
        settings.unlock();
        stored = ChannelsFromBlock(profiles, current);
        settings.lock();
        if (m_nProfiles == profiles)
            break;
        profiles = m_nProfiles;
        current = m_nCurProfile;
    }
    current = m_nCurProfile;
    std::vector<std::unique_ptr<CChannel>> made;

    auto findStored = [&](const CChannel& fresh) -> const CChannel* {
        for (const auto& list : {&m_Channels, &stored})
            for (const auto& ch : *list)
                if (ch && ch->HasRecords() && fresh.IsSameDevice(*ch))
                    return ch.get();
        return nullptr;
    };

    uint32_t index = 0;
    bool memFailed = false;
    const size_t devices = m_arChanPerDevice.size();
    for (size_t d = 0; d < devices; ++d) {
        const uint32_t lineWord = d < m_arModulesPerLine.size() ? m_arModulesPerLine[d] : 0;
        const uint32_t devWord = d < m_arDeviceTable.size() ? m_arDeviceTable[d] : uint32_t(d + 1);
        const uint16_t display = uint16_t(d < m_arDisplayNums.size() ? m_arDisplayNums[d] : d + 1);
        const uint16_t kind = d < m_arDevKinds.size() ? m_arDevKinds[d] : 0;
        const uint16_t flags = d < m_arDevFlags2.size() ? m_arDevFlags2[d] : 0;
        const uint16_t input = uint16_t(devWord >> 16);
        const uint32_t device = devWord & 0xFFFF;
        uint32_t line = lineWord ? 1 : 0;
        uint32_t onLine = 0;
        for (uint32_t j = 0; j < m_arChanPerDevice[d]; ++j) {
            if (lineWord) {
                // The next line once the modules of this one are used up (an empty line too).
                while (line < 4 && ((lineWord >> (8 * (line - 1))) & 0xFF) <= onLine) {
                    ++line;
                    onLine = 0;
                }
                ++onLine;
            }
            const uint32_t address = (device << 16) | (lineWord ? j + 2 : j + 1);
            auto ch = std::make_unique<CChannel>(index, profiles, current, &address, display, kind,
                                                 flags, uint16_t(line), input);
            if (!ch->HasRecords()) {
                memFailed = true;
                continue;
            }
            if (const CChannel* old = findStored(*ch))
                ch->LoadRecords(old->Records(), display, kind, flags, uint16_t(line), input);
            else
                ch->SetDefaults();
            if (!(flags & 0x20))
                ch->ClearPreampGain();
            made.push_back(std::move(ch));
            ++index;
        }
    }
    settings.unlock();
    // Told outside the lock: the message goes to the window thread.
    if (memFailed)
        m_pKernel->MemFailed(QStringLiteral("CZelkorHard::RebuildChannels"),
                             UINT(size_t(profiles) * CHAN_RECORD_SIZE));

    if (made.size() > 1) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            for (size_t i = 0; i + 1 < made.size(); ++i) {
                const TAGChanRecord& a = made[i]->Rec();
                const TAGChanRecord& b = made[i + 1]->Rec();
                const bool after = a.nDisplayNum > b.nDisplayNum ||
                                   (a.nDisplayNum == b.nDisplayNum && ChannelAddress(a) > ChannelAddress(b));
                if (after) {
                    std::swap(made[i], made[i + 1]);
                    exchanged = true;
                }
            }
        }
    }

    // The count asked for cannot exceed the channels made.
    const uint32_t count = std::min<uint32_t>(newCount, uint32_t(made.size()));
    made.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        made[i]->SetChannelIndex(i);
        made[i]->Rec().nModuleFlags = 0;
    }
    // The devices' reports are handled on the acquisition thread under the block lock: the list is
    // replaced under it.
    std::unique_lock<std::mutex> blocks;
    if (CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr)
        blocks = dm->LockBlocks();
    // The window thread switches the profile on the channels in the list under the settings lock
    // (the block's readers take it under the block lock, so it comes second): the list is replaced
    // under it, and a profile switched since the channels were made is theirs too.
    settings.lock();
    if (m_nCurProfile != current)
        for (auto& ch : made)
            ch->SetProfileRecords(m_nCurProfile, 0, nullptr);
    // A command or calibrator worker of a replaced channel may still run (a stop's commands can
    // start while the devices are set up anew): the replaced channels live on until no worker but
    // the one rebuilding runs.
    const bool retiredIdle = std::none_of(m_RetiredChannels.begin(), m_RetiredChannels.end(),
                                          [](const auto& ch) { return ch->HasRunningThread(); });
    std::unique_lock list(m_ChannelsLock);
    if (retiredIdle && RunningThreads() <= 1 && !m_bChanEventsBusy.load())
        m_RetiredChannels.clear();
    for (auto& ch : m_Channels)
        if (ch)
            m_RetiredChannels.push_back(std::move(ch));
    m_Channels = std::move(made);
    m_nMaxChannel = count;
    ++m_nChannelSet;
}
