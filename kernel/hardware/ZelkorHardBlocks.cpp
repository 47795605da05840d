// The hardware manager's configuration blocks: reading them at start-up and after a configuration
// was opened, storing them, and reading the hardware side of a data file's configuration.
//
// Blocks whose size is fixed (21, 22) are read only at their exact length; the others are taken
// at the length they have and checked against it. Writers of blocks whose size can change remove
// the block first, so that the store collects no dead entries.
#include "ZelkorHard.h"

#include "HardStrings.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"

#include <cstring>
#include <shared_mutex>

using namespace kernelids;

using namespace zk::hard;

namespace
{

constexpr uint32_t kControllerBlockUnit = CONTROLLER_RECORD_SIZE * CONTROLLER_CHANNELS; // 960

} // namespace

bool CZelkorHard::ReadGeneralBlock()
{
    TAGGeneralCfg g;
    if (!m_pKernel || !m_pKernel->GetConfigBlock(HW_BLOCK_GENERAL, &g, sizeof g))
        return false;
    // Replaced under the lock, repaired already: a network input's reader may still handle the
    // disconnection of a configuration being opened and read the attempt limits under it.
    RepairGeneralCfg(g);
    std::lock_guard lock(m_Lock);
    m_General = g;
    return true;
}

bool CZelkorHard::ReadAutoThreshBlock(TAGAutoThreshCfg& a)
{
    TAGAutoThreshCfg read;
    if (!m_pKernel || !m_pKernel->GetConfigBlock(HW_BLOCK_AUTOTHRESH, &read, sizeof read))
        return false;
    a = read;
    return true;
}

int CZelkorHard::LoadGeneralCfg()
{
    LoadProfileCfg(1);
    InitService(0);
    InitIPDevices();
    LoadExportData();
    m_pKernel->H_UpdateMaxChan();
    if (!ReadGeneralBlock())
        SetGeneralDefaults();
    RepairGeneralCfg(m_General);
    OpenProtocolFile(35);
    if (!ReadAutoThreshBlock(m_AutoThresh))
        SetAutoThreshDefaults(m_AutoThresh);
    return 1;
}

int CZelkorHard::OpenConfig()
{
    // The devices' work (a login, a set-up, a filter upload, a round of channel commands) still
    // running works on the channels and device tables replaced here: it ends first, and no set-up
    // starts until they are replaced.
    const CChannelReplacement replacing(*this);
    // The devices set up for the old configuration are switched off first (with its window).
    SwitchOffDevices(0);
    CloseNetInputs();
    LoadProfileCfg(1);
    if (!InitService(1)) {
        DeleteChannels();
        std::lock_guard tables(m_Lock);
        m_arChanPerDevice.clear();
        m_arModulesPerLine.clear();
        m_arDisplayNums.clear();
    }
    LoadExportData();
    if (ReadGeneralBlock()) {
        for (UINT i = 0; i < 4; ++i)
            m_pKernel->N_UpdateNamePar(i);
    }
    RepairGeneralCfg(m_General);
    OpenProtocolFile(36);
    ReadAutoThreshBlock(m_AutoThresh);
    for (uint32_t i = 0; i < m_nMaxChannel; ++i) {
        const CChannel* ch = Chan(i);
        if (!ch)
            continue;
        const TAGChanRecord& r = ch->Rec();
        SetChannelFilterBank(r.nInput, ChannelAddress(r), FindFilterBank(r.nKind, ch->m_nFirmware, nullptr));
    }
    m_pKernel->H_UpdateMaxChan();
    // The devices have to log in again before the new settings count as ready.
    m_pKernel->m_bReady = 0;
    return 1;
}

void CZelkorHard::MoveDeviceTables(bool aside)
{
    // The device tables are read under the device lock by the set-up and the names (it is taken
    // after the settings lock a caller may hold).
    std::lock_guard tables(m_Lock);
    auto move = [aside](std::vector<uint32_t>& present, std::vector<uint32_t>& saved) {
        std::vector<uint32_t>& from = aside ? present : saved;
        (aside ? saved : present) = std::move(from);
        from.clear();
    };
    move(m_arChanPerDevice, m_arSavedChanPerDevice);
    move(m_arModulesPerLine, m_arSavedModulesPerLine);
    move(m_arDisplayNums, m_arSavedDisplayNums);
}

int CZelkorHard::OpenConfigData(int preserve, int withGeneral)
{
    // The devices' work still running reads the channels, device tables and general record this
    // replaces: it ends first, and no set-up starts until they are replaced.
    const CChannelReplacement replacing(*this);
    if (!preserve) {
        {
            std::unique_lock list(m_ChannelsLock);
            m_SavedChannels = std::move(m_Channels);
            m_Channels.clear();
            m_nMaxChannel = 0;
            ++m_nChannelSet;
        }
        MoveDeviceTables(true);
        m_SavedProfiles = m_Profiles;
    }
    LoadProfileCfg(1);
    if (!InitService(0))
        return 0;
    if (withGeneral) {
        // Where protocol lines go is the workstation's own setting: the record of a data file
        // never chooses the protocol file or switches protocolling.
        const uint32_t protocolOn = m_General.bProtocol;
        char protocolName[sizeof m_General.szProtocolFile];
        std::memcpy(protocolName, m_General.szProtocolFile, sizeof protocolName);
        if (ReadGeneralBlock()) {
            m_General.bProtocol = protocolOn;
            std::memcpy(m_General.szProtocolFile, protocolName, sizeof protocolName);
            for (UINT i = 0; i < 4; ++i)
                m_pKernel->N_UpdateNamePar(i);
        }
        OpenProtocolFile(36);
        RepairGeneralCfg(m_General);
    }
    ReadAutoThreshBlock(m_AutoThreshFile);
    m_pKernel->H_UpdateMaxChan();
    UpdateMinMaxThresholds();
    for (const auto& ch : m_Channels)
        if (ch && ch->HasRecords())
            ch->UpdateKmkV();
    return 1;
}

void CZelkorHard::LoadProfileCfg(int replace, uint32_t* count, uint32_t* current)
{
    const std::vector<uint8_t> bytes =
        m_pKernel ? m_pKernel->CopyConfigBlock(HW_BLOCK_PROFILES) : std::vector<uint8_t>{};
    CProfileRecord stored;
    // A block that declares no profile or is too short for its names is taken as absent.
    if (!bytes.empty() && stored.Assign(bytes.data(), UINT(bytes.size()))) {
        const uint32_t n = stored.Count();
        const uint32_t cur = stored.Current();
        if (replace)
            m_Profiles = std::move(stored);
        if (count || current) {
            if (count)
                *count = n;
            if (current)
                *current = cur;
        } else {
            m_nProfiles = n;
            m_nCurProfile = cur;
        }
        return;
    }
    if (replace)
        m_Profiles.MakeDefault(HardString(IDS_DEFAULT_PROFILE));
    if (count || current) {
        if (count)
            *count = 1;
        if (current)
            *current = 0;
    } else {
        m_nProfiles = 1;
        m_nCurProfile = 0;
    }
}

int CZelkorHard::InitService(int /*deleteOld*/)
{
    if (!m_pKernel || m_pKernel->CopyConfigBlock(HW_BLOCK_CHANNELS).empty())
        return 0;

    // The channels that were there are deleted either way: nothing else holds them.
    DeleteChannels();
    SDeviceLists lists;
    {
        auto made = ChannelsFromBlock(m_nProfiles, m_nCurProfile);
        std::unique_lock list(m_ChannelsLock);
        m_Channels = std::move(made);
    }
    for (const auto& ch : m_Channels)
        lists.AddChannel(ch->Rec());
    m_nMaxChannel = uint32_t(m_Channels.size());
    {
        std::lock_guard tables(m_Lock);
        m_arChanPerDevice = std::move(lists.chanPerDevice);
        m_arModulesPerLine = std::move(lists.modulesPerLine);
        m_arDisplayNums = std::move(lists.displayNums);
    }

    const std::vector<uint8_t> controllers = m_pKernel->CopyConfigBlock(HW_BLOCK_CONTROLLERS);
    const UINT ctrlLength = UINT(controllers.size());
    if (ctrlLength >= CONTROLLER_RECORD_SIZE) {
        SetControllerRecords(controllers.data(), ctrlLength);
        m_pKernel->InitServ(int(ctrlLength / kControllerBlockUnit), 0);
    } else {
        const auto withChannels = std::count_if(m_arChanPerDevice.begin(), m_arChanPerDevice.end(),
                                                [](uint32_t n) { return n != 0; });
        m_pKernel->InitServ(int(withChannels), 1);
    }
    return 1;
}

void CZelkorHard::InitIPDevices()
{
    const std::vector<uint8_t> block =
        m_pKernel ? m_pKernel->CopyConfigBlock(HW_BLOCK_NETDEVICES) : std::vector<uint8_t>{};
    std::lock_guard lock(m_Lock);
    m_NetDevices = LoadNetDevices(block.empty() ? nullptr : block.data(), UINT(block.size()));
}

void CZelkorHard::LoadExportData()
{
    const std::vector<uint8_t> block =
        m_pKernel ? m_pKernel->CopyConfigBlock(HW_BLOCK_EXPORT) : std::vector<uint8_t>{};
    zk::hard::LoadExportData(m_Export, block.empty() ? nullptr : block.data(), UINT(block.size()));
}

QString CZelkorHard::GetNetDeviceText(uint32_t device, uint32_t moduleKey, uint32_t* number)
{
    std::lock_guard lock(m_Lock);
    if (device >= m_NetDevices.size())
        return QStringLiteral("192.168.0.1");
    TAGNetDevice& d = m_NetDevices[device];
    if (moduleKey != 0 && number) {
        for (int i = 0; i < 8; ++i) {
            if (d.nModuleKey[i] == moduleKey) {
                *number += 10 * device;
                d.nInputNum[i] = uint16_t(*number);
                break;
            }
        }
    }
    return NetAddressText(d.bAddr);
}

void CZelkorHard::SaveHardWareCfg()
{
    // The records are copied under the settings lock a device set-up or a gain change writes them
    // under (and the channel list under its own lock); the block is stored after both are released.
    std::vector<uint8_t> bytes;
    uint64_t total = 0;
    bool failed = false;
    {
        const auto settings = CChannel::LockSettings();
        std::shared_lock list(m_ChannelsLock);
        for (const auto& ch : m_Channels)
            if (ch && ch->HasRecords())
                total += uint64_t(ch->GetProfileCount()) * CHAN_RECORD_SIZE;
        if (total > 0xFFFFFFFFu) {
            failed = true;
        } else {
            try {
                bytes.resize(size_t(total));
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        }
        size_t at = 0;
        for (const auto& ch : m_Channels) {
            if (failed)
                break;
            if (!ch || !ch->HasRecords())
                continue;
            const size_t n = size_t(ch->GetProfileCount()) * CHAN_RECORD_SIZE;
            std::memcpy(bytes.data() + at, ch->Records(), n);
            at += n;
        }
    }
    if (failed) {
        m_pKernel->MemFailed(QStringLiteral("CZelkorHard::SaveHardWareCfg"),
                             total > 0xFFFFFFFFu ? 0xFFFFFFFFu : UINT(total));
        return;
    }
    m_pKernel->RemoveBlock(HW_BLOCK_CHANNELS);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_CHANNELS, bytes.data(), UINT(bytes.size()));
}

void CZelkorHard::SaveNetDevices()
{
    // A copy taken under the lock: the store is not written while it is held.
    std::vector<TAGNetDevice> devices;
    {
        std::lock_guard lock(m_Lock);
        devices = m_NetDevices;
    }
    m_pKernel->RemoveBlock(HW_BLOCK_NETDEVICES);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_NETDEVICES, devices.data(), UINT(devices.size() * NET_DEVICE_SIZE));
}

int CZelkorHard::SaveConfig(int all)
{
    m_pKernel->UpdateConfigBlock(HW_BLOCK_GENERAL, &m_General, sizeof m_General);
    SaveHardWareCfg();
    if (!all)
        return 1;
    m_pKernel->RemoveBlock(HW_BLOCK_PROFILES);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_PROFILES, m_Profiles.Data(), m_Profiles.Length());
    SaveNetDevices();
    m_pKernel->RemoveBlock(HW_BLOCK_EXPORT);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_EXPORT, &m_Export, sizeof m_Export);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_AUTOTHRESH, &m_AutoThresh, sizeof m_AutoThresh);
    const std::vector<uint8_t> controllers = GetControllerRecords();
    m_pKernel->RemoveBlock(HW_BLOCK_CONTROLLERS);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_CONTROLLERS, controllers.data(), UINT(controllers.size()));
    return 1;
}

void CZelkorHard::SaveOwnSettings()
{
    m_pKernel->UpdateConfigBlock(HW_BLOCK_GENERAL, &m_General, sizeof m_General);
    m_pKernel->RemoveBlock(HW_BLOCK_EXPORT);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_EXPORT, &m_Export, sizeof m_Export);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_AUTOTHRESH, &m_AutoThresh, sizeof m_AutoThresh);
}

void CZelkorHard::QueryExit()
{
    // The devices are switched off while their events can still end the switching-off window;
    // then every worker ends before the driver inputs close.
    SwitchOffDevices(0);
    StopThreads();
    SaveNetDevices();
    m_pKernel->RemoveBlock(HW_BLOCK_EXPORT);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_EXPORT, &m_Export, sizeof m_Export);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_GENERAL, &m_General, sizeof m_General);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_AUTOTHRESH, &m_AutoThresh, sizeof m_AutoThresh);
    SaveHardWareCfg();
    m_pKernel->RemoveBlock(HW_BLOCK_PROFILES);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_PROFILES, m_Profiles.Data(), m_Profiles.Length());
    const std::vector<uint8_t> controllers = GetControllerRecords();
    m_pKernel->RemoveBlock(HW_BLOCK_CONTROLLERS);
    m_pKernel->UpdateConfigBlock(HW_BLOCK_CONTROLLERS, controllers.data(), UINT(controllers.size()));

    CloseNetInputs();
    for (uint32_t input = 0; input <= 8; ++input)
        ZKD_Drv_M_Close(input);
    WriteStateReport(IDS_PERIOD_END);
    CloseProtocolFile();
}

TAGGeneralCfg CZelkorHard::GeneralForFile(int useFile) const
{
    TAGGeneralCfg g;
    if (useFile && m_pKernel && m_pKernel->GetFileConfigBlock(HW_BLOCK_GENERAL, &g, sizeof g)) {
        RepairGeneralCfg(g);
        return g;
    }
    return m_General;
}

void CZelkorHard::StoredProfiles(uint32_t* count, uint32_t* current) const
{
    *count = 1;
    *current = 0;
    UINT length = 0;
    const void* block = m_pKernel ? m_pKernel->GetFileBlockPtr_T(HW_BLOCK_PROFILES, &length) : nullptr;
    CProfileRecord stored;
    if (block && stored.Assign(block, length)) {
        *count = stored.Count();
        *current = stored.Current();
    }
}

int CZelkorHard::OpenGetMaxChannel(uint32_t* channels, uint32_t* devices, double* din, uint32_t* pageSize,
                                   int useFile)
{
    const TAGGeneralCfg g = GeneralForFile(useFile);
    if (din)
        *din = double(g.nDin);
    if (pageSize)
        *pageSize = g.nPageSize;
    uint32_t profiles = 1;
    uint32_t current = 0;
    // The file's current profile is the file's: the live manager keeps its own.
    StoredProfiles(&profiles, &current);

    UINT length = 0;
    const void* block = m_pKernel ? m_pKernel->GetFileBlockPtr_T(HW_BLOCK_CHANNELS, &length) : nullptr;
    if (!block || length == 0)
        return 0;
    const uint32_t count = ChannelCountOfBlock(length, profiles);
    if (channels)
        *channels = count;
    if (devices) {
        const auto* bytes = static_cast<const uint8_t*>(block);
        const size_t stride = size_t(profiles) * CHAN_RECORD_SIZE;
        uint32_t n = 0;
        uint32_t previous = 0;
        for (uint32_t i = 0; i < count; ++i) {
            TAGChanRecord r;
            std::memcpy(&r, bytes + i * stride, sizeof r);
            const uint32_t pair = (uint32_t(r.nInput) << 16) | r.nDevice;
            if (i == 0 || pair != previous)
                ++n;
            previous = pair;
        }
        *devices = n;
    }
    return 1;
}

int CZelkorHard::OpenConfigDataFilter(double* adcSteps, uint32_t* baseRates, double* gains, uint32_t* colours,
                                      std::vector<uint32_t>* chanPerDevice,
                                      std::vector<uint32_t>* displayNums, std::vector<uint32_t>* lineWords,
                                      double* k1, double* k2, uint16_t* boards, uint16_t* reserved,
                                      char* separator, int useFile)
{
    const TAGGeneralCfg g = GeneralForFile(useFile);
    if (separator) {
        if (g.nSingleNumber == 1) {
            separator[0] = 0;
            separator[1] = 0;
        } else {
            separator[0] = g.chSep;
            separator[1] = g.chSepEnd;
        }
    }
    uint32_t profiles = 1;
    uint32_t current = 0;
    StoredProfiles(&profiles, &current);

    UINT length = 0;
    const void* block = m_pKernel ? m_pKernel->GetFileBlockPtr_T(HW_BLOCK_CHANNELS, &length) : nullptr;
    if (!block || length == 0)
        return 0;
    const std::vector<uint8_t> bytes(static_cast<const uint8_t*>(block),
                                     static_cast<const uint8_t*>(block) + length);
    const uint32_t count = ChannelCountOfBlock(length, profiles);
    const size_t stride = size_t(profiles) * CHAN_RECORD_SIZE;
    const bool withDevices = chanPerDevice && displayNums && lineWords;
    if (withDevices) {
        chanPerDevice->clear();
        displayNums->clear();
        lineWords->clear();
    }
    uint32_t previous = 0;
    uint16_t board = 0;
    for (uint32_t i = 0; i < count; ++i) {
        TAGChanRecord r;
        std::memcpy(&r, bytes.data() + i * stride + size_t(current) * CHAN_RECORD_SIZE, sizeof r);
        if (r.nDevice == 0)
            return 0;
        if (adcSteps)
            adcSteps[i] = double(r.fAdcStep);
        if (baseRates)
            baseRates[i] = r.nBaseRate ? r.nBaseRate : 1000;
        if (gains)
            gains[i] = double(r.nGain);
        if (colours)
            colours[i] = r.crColor;
        if (reserved)
            reserved[i] = uint16_t(r.nRadio);
        for (int p = 0; p < 4; ++p) {
            const TAGParInput& par = r.Par[p];
            if (k1)
                k1[size_t(i) * 4 + size_t(p)] = par.bEnabled ? par.dK1 : 1.0;
            if (k2)
                k2[size_t(i) * 4 + size_t(p)] = par.bEnabled ? par.dK2 : 0.0;
        }
        const uint32_t pair = (uint32_t(r.nInput) << 16) | r.nDevice;
        const bool newDevice = i == 0 || pair != previous;
        previous = pair;
        if (newDevice && boards) {
            const uint16_t kind = EffectiveDeviceKind(r);
            if (kind >= 2 && kind != 6)
                boards[i] = ++board;
        }
        if (withDevices) {
            if (newDevice) {
                chanPerDevice->push_back(0);
                displayNums->push_back(r.nDisplayNum ? r.nDisplayNum : r.nDevice);
                lineWords->push_back(0);
            }
            uint32_t chan = r.nChanOnDevice;
            if (r.nLine != 0) {
                lineWords->back() += LineMaskBit(r.nLine);
                if (chan > 0)
                    chan -= 1;
            }
            chanPerDevice->back() = chan;
        }
    }
    return 1;
}
