// Hardware profiles, the configuration wizard and the set-up sheets: switching, copying, editing
// and restoring the channel settings, and applying what the channel and system set-up sheets give
// back. The dialogs themselves are the kernel's set-up dialogs (CHardDialogs); without them every
// dialog counts as cancelled.
#include "ZelkorHard.h"

#include "HardDialogs.h"
#include "HardStrings.h"

#include "common/MsgMan.h"
#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace kernelids;

namespace
{

// Result bits of the system set-up sheet.
constexpr UINT GS_TOTAL_COLOUR = 0x1;
constexpr UINT GS_REFERENCE = 0x2;
constexpr UINT GS_NUMBERING = 0x4;
constexpr UINT GS_REFINED_SPECTRUM = 0x8;
constexpr UINT GS_OSC_AUTOSCALE = 0x10;
constexpr UINT GS_ONLINE_SPECTRUM = 0x20;
constexpr UINT GS_NO_LEGEND = 0x40;
constexpr UINT GS_LENGTH_UNIT = 0x80;
constexpr UINT GS_LINE_THICKNESS = 0x119;
constexpr UINT GS_FILTER_TEXT_VIEW = 0x200;
constexpr UINT GS_SYNC_TEXT_VIEW = 0x400;

// Writes into `to` only the bytes of `from` that differ. The device threads (command exchanges,
// set-ups, the acquisition) read the general record's time-outs and switches while the system
// sheet's values are taken over; a value the operator left as it was is not written under them.
template <typename T> void TakeChangedBytes(T& to, const T& from)
{
    auto* dst = reinterpret_cast<unsigned char*>(&to);
    const auto* src = reinterpret_cast<const unsigned char*>(&from);
    for (size_t i = 0; i < sizeof(T); ++i)
        if (dst[i] != src[i])
            dst[i] = src[i];
}

// The settings of a record without its bookkeeping words (the change flags and the previous
// gain), so that two records of equal settings compare equal whatever was marked in them.
TAGChanRecord SettingsOf(const TAGChanRecord& r)
{
    TAGChanRecord s = r;
    s.bSetupChanged = 0;
    s.bMainChanged = 0;
    s.bEnableChanged = 0;
    s.nPrevGain = 0;
    s.bTimeChanged = 0;
    s.Osc[0].bChanged = 0;
    s.Osc[1].bChanged = 0;
    s.Calibr.bChanged = 0;
    s.Calibr.bSwitched = 0;
    for (TAGParInput& p : s.Par)
        p.bChanged = 0;
    return s;
}

bool Differ(const TAGChanRecord& a, const TAGChanRecord& b, size_t from, size_t to)
{
    const auto* pa = reinterpret_cast<const uint8_t*>(&a);
    const auto* pb = reinterpret_cast<const uint8_t*>(&b);
    return std::memcmp(pa + from, pb + from, to - from) != 0;
}

// Marks in the new record the groups of settings that differ from the previous record.
void MarkChanges(const TAGChanRecord& previousRecord, TAGChanRecord& now)
{
    const TAGChanRecord previous = SettingsOf(previousRecord);
    const TAGChanRecord next = SettingsOf(now);
    if (Differ(previous, next, 4, 76))
        now.bSetupChanged = 1;
    if (Differ(previous, next, 76, 176))
        now.bMainChanged = 1;
    if (Differ(previous, next, 176, 260))
        now.bTimeChanged = 1;
    for (int k = 0; k < 2; ++k)
        if (std::memcmp(&previous.Osc[k], &next.Osc[k], sizeof(TAGOscSettings)) != 0)
            now.Osc[k].bChanged = 1;
    if (std::memcmp(&previous.Calibr, &next.Calibr, sizeof(TAGCalibrDefMod)) != 0)
        now.Calibr.bChanged = 1;
    if (previous.bEnabled != next.bEnabled)
        now.bEnableChanged = 1;
}

// The zero-offset and preamplifier flags of the channel object; true when the preamplifier
// correction changed.
bool MarkChannelFlags(CChannel& ch, const TAGChanRecord& previous, const TAGChanRecord& now)
{
    if (previous.nZeroOffset != now.nZeroOffset)
        ch.m_bZeroChanged = 1;
    ch.m_bPreampChanged = previous.nPreampGain != now.nPreampGain ? 1 : 0;
    return ch.m_bPreampChanged != 0;
}

} // namespace

void CZelkorHard::SetDialogs(CHardDialogs* dialogs)
{
    m_pDialogs = dialogs;
}

// ---- Device work after a change of the channel settings ---------------------------------------------

void CZelkorHard::SetDeviceFilterBanks()
{
    // The device list is read under the lock: a network input's reader adds the modules that
    // connect under it, also while the window thread changes the channel settings. The driver is
    // called after the lock is released.
    std::vector<std::pair<uint32_t, uint16_t>> devices; // device word, its first flags
    {
        std::lock_guard lock(m_Lock);
        for (uint32_t i = 0; i < m_nDevices && i < m_arDeviceTable.size(); ++i) {
            const uint16_t flags1 = i < m_arDevFlags1.size() ? m_arDevFlags1[i] : 0;
            if (!(flags1 & 0x08) && (flags1 & 0x10) && i < m_arDevFlags1.size())
                m_arDevFlags1[i] = uint16_t(flags1 & ~0x10);
            devices.emplace_back(m_arDeviceTable[i], flags1);
        }
    }
    for (const auto& [word, flags1] : devices) {
        if (flags1 & 0x08)
            ZKD_Drv_M_SetFilterBank(word >> 16, (word & 0xFFFF) << 16, 0);
        else if (flags1 & 0x10)
            ZKD_Drv_M_SetFilterBank(word >> 16, (word & 0xFFFF) << 16, 0xFFFFFFFFu);
    }
}

void CZelkorHard::AfterChannelChanges(bool preampChanged)
{
    if (m_nUploadCount != 0)
        StartFilterUploadThread();
    if (preampChanged)
        StartWorker([this] { SendPreampMasks(); });
    SetDeviceFilterBanks();
}

// ---- Switching the profile ---------------------------------------------------------------------------

void CZelkorHard::SetCurProfile(uint32_t profile, const TAGChanRecord* previous, int suppress)
{
    const uint32_t old = m_nCurProfile;
    m_nCurProfile = profile;
    m_Profiles.SetCurrent(profile);
    m_nUploadCount = 0;
    bool preamp = false;
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    // The records in force change while the hardware workers read them: under the settings lock.
    std::unique_lock settings = CChannel::LockSettings();
    for (uint32_t c = 0; c < channels; ++c) {
        CChannel* ch = m_Channels[c].get();
        if (!ch || !ch->HasRecords())
            continue;
        const TAGChanRecord before = previous ? previous[c] : ch->Rec(old);
        ch->SetProfileRecords(profile, 0, nullptr);
        TAGChanRecord& r = ch->Rec();
        // Compared before the previous gain is written, so that equal records mark nothing.
        MarkChanges(before, r);
        r.nPrevGain = before.nGain;
        if (before.Calibr.bOn != r.Calibr.bOn)
            r.Calibr.bSwitched = 1;
        preamp = MarkChannelFlags(*ch, before, r) || preamp;
        if (ch->CheckFilterBank() && !suppress)
            m_nUploadCount += ch->GetConfirmMask();
    }
    settings.unlock();
    AfterChannelChanges(preamp);
    // A running acquisition takes the settings at once; otherwise at the next device set-up.
    if (m_bRunning)
        StartSettingsCommand();
}

void CZelkorHard::StartSettingsCommand()
{
    if (m_bSettingsCmdWaiting.exchange(true))
        return;
    const bool started = StartWorker([this] {
        m_bSettingsCmdWaiting = false;
        CommandToAllDevices(1, 0);
    });
    if (!started)
        m_bSettingsCmdWaiting = false;
}

// ---- The profiles dialog ---------------------------------------------------------------------------

void CZelkorHard::OnProfilesettings(int argument)
{
    if (!m_pDialogs || m_Profiles.IsEmpty())
        return;
    // The channels and the profiles the dialog is opened on: a set-up that builds the channels
    // anew, or a measurement's preparation that puts a data file's channels back, may replace them
    // while it is open (its modal loop serves the window thread's calls).
    const uint32_t set = m_nChannelSet.load();
    const uint32_t channels = ChannelCount();
    const uint32_t count = m_Profiles.Count();
    CHardDialogs::SProfiles io;
    for (uint32_t i = 0; i < count; ++i)
        io.names << m_Profiles.Name(i);
    io.nCurrent = io.nSelected = m_Profiles.Current();
    io.nArgument = argument;
    try {
        io.records.reserve(size_t(channels) * count);
        // The records are copied under the settings lock: the command workers and the device
        // reports change them meanwhile.
        const auto settings = CChannel::LockSettings();
        for (uint32_t c = 0; c < channels; ++c) {
            const CChannel* ch = GetChannel(c);
            for (uint32_t p = 0; p < count; ++p)
                io.records.push_back(ch && ch->HasRecords() ? ch->Rec(p) : TAGChanRecord{});
        }
    } catch (const std::bad_alloc&) {
        m_pKernel->MemFailed(QStringLiteral("ZelkorHard::OnProfilesettings"),
                             UINT(size_t(channels) * count * sizeof(TAGChanRecord)));
        return;
    }
    if (!m_pDialogs->Profiles(io))
        return;
    // Channels or profiles replaced meanwhile: the dialog's records describe what no longer stands,
    // and none of them is put on the channels there are now.
    if (m_nChannelSet.load() != set || ChannelCount() != channels || m_Profiles.Count() != count)
        return;

    // What the dialog gives back must describe every channel in every profile.
    const uint32_t newCount = uint32_t(io.names.size());
    if (newCount == 0 || io.records.size() != size_t(channels) * newCount)
        return;
    const uint32_t selected = io.nSelected < newCount ? io.nSelected : 0;
    // 1, 2: the profile record of the new count and the names.
    CProfileRecord record = m_Profiles;
    try {
        if (newCount != record.Count())
            record.Resize(newCount);
    } catch (const std::bad_alloc&) {
        m_pKernel->MemFailed(QStringLiteral("ZelkorHard::OnProfilesettings"),
                             UINT(CProfileRecord::HEADER_SIZE + size_t(newCount) * CProfileRecord::NAME_SIZE));
        return;
    }
    for (uint32_t i = 0; i < newCount; ++i)
        record.SetName(i, io.names[qsizetype(i)]);
    m_Profiles = std::move(record);
    m_nProfiles = newCount;
    ++m_nChannelSet;
    // 3. The channels' records, the ones in force put aside for the comparison. The acquisition
    // reads a channel's record of the current profile while a measurement ends: the records change
    // under the settings lock its readers hold.
    std::vector<TAGChanRecord> aside(channels);
    {
        const auto settings = CChannel::LockSettings();
        for (uint32_t c = 0; c < channels; ++c) {
            CChannel* ch = GetChannel(c);
            if (!ch || !ch->HasRecords())
                continue;
            aside[c] = ch->Rec();
            ch->SetProfileRecords(selected, newCount, io.records.data() + size_t(c) * newCount);
        }
    }
    // 4.
    SetCurProfile(selected, aside.data(), argument);
}

// ---- Copying a profile -------------------------------------------------------------------------------

QString CZelkorHard::ZK_CopyProfile(const QString& name, int create, int switchTo)
{
    if (m_Profiles.IsEmpty())
        return QString();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const uint32_t count = m_Profiles.Count();
    for (uint32_t i = 0; i < count; ++i) {
        if (m_Profiles.Name(i) != trimmed)
            continue;
        if (!switchTo)
            return QString();
        const QString present = m_Profiles.Name(m_Profiles.Current());
        SetCurProfile(i, nullptr, 0);
        return present;
    }
    if (!create)
        return QString();

    // A new profile: the present current profile's records copied, its name the new one.
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    const uint32_t current = m_Profiles.Current();
    CProfileRecord record = m_Profiles;
    std::vector<TAGChanRecord> aside(channels);
    std::vector<std::vector<TAGChanRecord>> arrays(channels);
    // The channels' records are read, and replaced by the longer arrays, under the settings lock
    // the hardware workers read them under.
    std::unique_lock settings = CChannel::LockSettings();
    try {
        record.Resize(count + 1);
        for (uint32_t c = 0; c < channels; ++c) {
            const CChannel* ch = m_Channels[c].get();
            if (!ch || !ch->HasRecords())
                continue;
            arrays[c].assign(ch->Records(), ch->Records() + ch->GetProfileCount());
            arrays[c].resize(count);
            arrays[c].push_back(ch->Rec());
            aside[c] = ch->Rec();
        }
    } catch (const std::bad_alloc&) {
        settings.unlock();
        m_pKernel->MemFailed(QStringLiteral("ZelkorHard::ZK_CopyProfile"),
                             UINT(size_t(channels) * (count + 1) * sizeof(TAGChanRecord)));
        return QString();
    }
    record.SetName(count, trimmed.left(int(CProfileRecord::NAME_SIZE)));
    for (uint32_t c = 0; c < channels; ++c)
        if (!arrays[c].empty())
            m_Channels[c]->SetProfileRecords(current, count + 1, arrays[c].data());
    settings.unlock();
    m_Profiles = std::move(record);
    m_nProfiles = count + 1;
    ++m_nChannelSet;
    QString result = m_Profiles.Name(current);
    uint32_t target = current;
    if (switchTo)
        target = count;
    else
        result.clear();
    SetCurProfile(target, aside.data(), 0);
    return result;
}

// ---- Restoring the channel set -----------------------------------------------------------------------

void CZelkorHard::RestoreChannels()
{
    // Only a channel set put aside by a data file's configuration is put back: without one the
    // present channels and profiles are the workstation's own and stay.
    if (m_SavedChannels.empty() && m_SavedProfiles.IsEmpty())
        return;
    const uint32_t before = m_nMaxChannel;
    // The profiles and the channels change together while the window thread reads a channel's
    // record of the current profile: both under the settings lock its readers hold.
    auto settings = CChannel::LockSettings();
    m_Profiles.Clear();
    if (!m_SavedProfiles.IsEmpty()) {
        m_Profiles = m_SavedProfiles;
        m_SavedProfiles.Clear();
    }
    m_nProfiles = m_Profiles.IsEmpty() ? 1 : m_Profiles.Count();
    m_nCurProfile = m_Profiles.IsEmpty() ? 0 : m_Profiles.Current();
    DeleteChannels();
    {
        std::unique_lock list(m_ChannelsLock);
        m_Channels = std::move(m_SavedChannels);
        m_SavedChannels.clear();
        m_nMaxChannel = uint32_t(m_Channels.size());
        ++m_nChannelSet;
    }
    MoveDeviceTables(false);
    settings.unlock();
    // The kernel's and the data manager's per-channel tables follow a changed channel count, so
    // that nobody indexes them with the restored channels. The frame is not told: the restoring
    // comes before a new measurement, whose set-up tells it the count the devices give (a count
    // told now may lack channels the location uses, which would ask to close it).
    if (m_pKernel && m_nMaxChannel != before)
        m_pKernel->UpdateChannelTables();
}

// ---- The channel set-up sheet --------------------------------------------------------------------------

bool CZelkorHard::SetupChannels(int page, int mode, TAGChanRecord* records)
{
    if (!m_pDialogs)
        return false;
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    CHardDialogs::SChannelSheet io;
    io.nPage = page;
    io.nMode = mode;
    io.bProfile = records ? 1 : 0;
    io.autoThresh = m_pKernel && m_pKernel->m_bFileLoaded ? m_AutoThreshFile : m_AutoThresh;
    {
        // The sheet's copy is taken under the settings lock: a measurement's preparation on its
        // worker changes the records in force meanwhile. The sheet runs without it.
        const auto settings = CChannel::LockSettings();
        for (uint32_t c = 0; c < channels; ++c)
            io.records.push_back(records
                                     ? records[c]
                                     : (m_Channels[c] && m_Channels[c]->HasRecords() ? m_Channels[c]->Rec()
                                                                                     : TAGChanRecord{}));
    }
    if (!m_pDialogs->ChannelSheet(io))
        return false;
    if (records) {
        // The profiles dialog's buffer takes the edited records back.
        std::copy_n(io.records.begin(), std::min<size_t>(io.records.size(), channels), records);
        return true;
    }
    ApplyChannelSetup(io.records, io.inputNames, io.autoThresh, 1, mode);
    return true;
}

int CZelkorHard::ApplyChannelSetup(const std::vector<TAGChanRecord>& records, const QStringList& names,
                                   const TAGAutoThreshCfg& autoThresh, int saveCode, int mode)
{
    // 1.
    const TAGGeneralCfg before = m_General;
    m_nUploadCount = 0;
    bool preamp = false;
    bool inputChanged = false;
    bool settingsChanged = false;
    // 2. Every record names its channel. The records in force are compared and replaced under the
    // settings lock: the hardware workers (a measurement's preparation among them) read and
    // change them meanwhile.
    std::unique_lock settings = CChannel::LockSettings();
    for (const TAGChanRecord& rec : records) {
        const uint32_t c = rec.nChannel;
        CChannel* ch = c < m_nMaxChannel ? GetChannel(c) : nullptr;
        if (!ch || !ch->HasRecords())
            continue;
        TAGChanRecord& target = ch->Rec(m_nCurProfile);
        const TAGChanRecord previous = target;
        // Settings equal to the channel's are left alone with their marks: handing the same
        // records over again (Apply, then OK) must neither clear what the first hand-over asked
        // of the devices nor start a second round of commands or uploads.
        const TAGChanRecord previousSettings = SettingsOf(previous);
        const TAGChanRecord givenSettings = SettingsOf(rec);
        if (std::memcmp(&previousSettings, &givenSettings, sizeof(TAGChanRecord)) == 0)
            continue;
        settingsChanged = true;
        TAGChanRecord now = rec;
        MarkChanges(previous, now);
        if (previous.Calibr.bOn != now.Calibr.bOn || previous.Calibr.nMode != now.Calibr.nMode) {
            if (previous.Calibr.bOn)
                now.Calibr.bSwitched = 1;
        } else {
            now.Calibr.bSwitched = 0;
        }
        const TAGChanRecord nowSettings = SettingsOf(now);
        for (int k = 0; k < 4; ++k)
            if (std::memcmp(&previousSettings.Par[k], &nowSettings.Par[k], sizeof(TAGParInput)) != 0) {
                now.Par[k].bChanged = 1;
                inputChanged = true;
            }
        preamp = MarkChannelFlags(*ch, previous, now) || preamp;
        now.nPrevGain = previous.nGain;
        target = now;
        if (ch->CheckFilterBank() && mode == 0)
            m_nUploadCount += ch->GetConfirmMask();
    }
    settings.unlock();
    // 3.
    AfterChannelChanges(preamp);
    // 4. The input names.
    for (int i = 0; i < 4 && i < names.size(); ++i) {
        std::memset(m_General.szParName[i], 0, sizeof m_General.szParName[i]);
        CopyWideToAnsi(names[i], m_General.szParName[i], int(sizeof m_General.szParName[i]));
    }
    // 5. Only settings that changed go to the devices: applying the same records again (Apply, then
    // OK) starts no second command round.
    if (m_bRunning && settingsChanged)
        StartSettingsCommand();
    // 6.
    UpdateMinMaxThresholds();
    settings.lock();
    for (const auto& ch : m_Channels)
        if (ch && ch->HasRecords())
            ch->UpdateKmkV();
    settings.unlock();
    if (m_pKernel) {
        m_pKernel->D_UpdateColorChannel();
        if (m_pKernel->m_bStartAllowed)
            m_pKernel->H_RestartOSC();
        // 7.
        for (UINT i = 0; i < 4; ++i)
            if (std::memcmp(before.szParName[i], m_General.szParName[i], sizeof m_General.szParName[i]) != 0)
                m_pKernel->N_UpdateNamePar(i);
    }
    // 8.
    WriteStateReport(IDS_CHANNELS_CHANGED);
    if (m_pKernel) {
        m_pKernel->D_UpdateShowChannel();
        m_pKernel->N_UpdateViewBar();
    }
    // 9. The auto-threshold record is the live one's only while no data file's configuration is
    // in force; then a changed parametric input asks the program to store the configuration in the
    // open data file.
    if (!m_pKernel || !m_pKernel->m_bFileLoaded) {
        m_AutoThresh = autoThresh;
        return 0;
    }
    if (inputChanged) {
        m_pKernel->N_SaveCfg(saveCode);
        return 1;
    }
    return 0;
}

// ---- The system set-up sheet ------------------------------------------------------------------------

UINT CZelkorHard::GeneralSettings()
{
    if (!m_pDialogs)
        return 0;
    CHardDialogs::SSystemSheet io;
    io.general = m_General;
    {
        std::lock_guard lock(m_Lock);
        io.netDevices = m_NetDevices;
    }
    io.exportData = m_Export;
    io.bRunning = m_bRunning != 0;
    const TAGExportPage page5 = m_Export.Page[5];
    const TAGExportPage page6 = m_Export.Page[6];
    const std::vector<TAGNetDevice> netBefore = io.netDevices;
    if (!m_pDialogs->SystemSheet(io))
        return 0;

    // 2. The values back, the separators as single characters, the protocol name cut to 255.
    const TAGGeneralCfg before = m_General;
    TAGGeneralCfg& g = io.general;
    g.chSepEnd = 0;
    g.chMirrorSepEnd = 0;
    TerminateFixedText(g.szProtocolFile, int(sizeof g.szProtocolFile));
    zk::hard::RepairGeneralCfg(g);
    TakeChangedBytes(m_General, g);
    m_Export = io.exportData;
    UINT result = 0;
    if (g.crTotal != before.crTotal)
        result |= GS_TOTAL_COLOUR;
    if (g.nDin != before.nDin)
        result |= GS_REFERENCE;
    if (g.nSingleNumber != before.nSingleNumber || g.chSep != before.chSep)
        result |= GS_NUMBERING;
    if (g.bRefinedSpect != before.bRefinedSpect)
        result |= GS_REFINED_SPECTRUM;
    if (g.bOscAutoScale != before.bOscAutoScale)
        result |= GS_OSC_AUTOSCALE;
    if (g.bOnLineSpect != before.bOnLineSpect)
        result |= GS_ONLINE_SPECTRUM;
    if (g.bNoLegend != before.bNoLegend)
        result |= GS_NO_LEGEND;
    if (g.nLengthUnit != before.nLengthUnit)
        result |= GS_LENGTH_UNIT;
    if (g.nLineThickness != before.nLineThickness)
        result |= GS_LINE_THICKNESS;
    if (std::memcmp(&page5, &m_Export.Page[5], sizeof page5) != 0)
        result |= GS_FILTER_TEXT_VIEW;
    if (std::memcmp(&page6, &m_Export.Page[6], sizeof page6) != 0)
        result |= GS_SYNC_TEXT_VIEW;
    // New protocol settings take effect at once: the open period ends and the next one goes
    // where the sheet now says (none when protocolling was switched off).
    if (g.bProtocol != before.bProtocol ||
        std::memcmp(g.szProtocolFile, before.szProtocolFile, sizeof g.szProtocolFile) != 0)
        OpenProtocolFile(IDS_PROTOCOL_CHANGED);

    // 3. A changed network device list.
    const bool listChanged =
        io.netDevices.size() != netBefore.size() ||
        (!io.netDevices.empty() &&
         std::memcmp(io.netDevices.data(), netBefore.data(), io.netDevices.size() * sizeof(TAGNetDevice)) != 0);
    if (listChanged) {
        const bool active = m_bConnected != 0;
        if (active)
            CloseNetInputs();
        {
            std::lock_guard lock(m_Lock);
            m_PendingNetDevices = io.netDevices;
            m_bNetListChanged = 1;
            // Without active network devices nobody waits to take the list over: it is in force
            // at once, so that it is stored with the configuration.
            if (!active) {
                m_NetDevices = std::move(m_PendingNetDevices);
                m_PendingNetDevices.clear();
                m_bNetListChanged = 0;
            }
        }
        if (active)
            TakeOverNetDevices();
    }
    return result;
}

void CZelkorHard::TakeOverNetDevices()
{
    {
        std::lock_guard lock(m_Lock);
        if (!m_bNetListChanged)
            return;
        m_NetDevices = std::move(m_PendingNetDevices);
        m_PendingNetDevices.clear();
        m_bNetListChanged = 0;
    }
    StartNetConnectThread();
}

// ---- The configuration wizard -----------------------------------------------------------------------

bool CZelkorHard::ChannelsInUse()
{
    if (GetSystemState() == SYS_STOPPED && !(m_pKernel && m_pKernel->m_bReadingFile))
        return false;
    CMsgMan::ErrMsg(IDS_WIZARD_CHANNELS_IN_USE);
    return true;
}

void CZelkorHard::CreateConfig()
{
    if (!m_pDialogs || ChannelsInUse())
        return;
    CHardDialogs::SWizard w;
    if (!m_pDialogs->Wizard(w))
        return;
    // Device kind, capability flags and channel numbering (0 double, 1 through) of each type.
    struct SType {
        uint16_t kind;
        uint16_t caps;
        uint32_t numbering;
    };
    static constexpr SType kTypes[6] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 7, 1}, {6, 0x17, 0}, {7, 0x17, 1}};
    if (w.nType < 0 || w.nType > 5)
        return;
    const bool lines = w.nType == 4;
    if (w.units.empty() || (lines && w.units.size() % 4 != 0))
        return;
    const SType type = kTypes[w.nType];
    const size_t units = lines ? w.units.size() / 4 : w.units.size();

    // The devices' work (their login, set-up, filter uploads, channel commands) uses the present
    // channels: it ends first (the program's windows go on meanwhile), and no set-up starts until
    // the new channels are in place. A measurement started meanwhile (an automatic restart) keeps
    // them.
    std::optional<CChannelReplacement> replacing(std::in_place, *this);
    if (ChannelsInUse())
        return;

    // 2. The present configuration goes: its devices are switched off and their filter banks
    // reset first.
    // The device tables are changed under the device lock: the network devices disconnected here
    // report on their input's thread, which counts them into the tables (under the lock) while
    // this one goes on.
    SwitchOffDevices(1);
    CloseNetInputs();
    DeleteChannels();
    {
        std::lock_guard tables(m_Lock);
        m_arChanPerDevice.clear();
        m_arModulesPerLine.clear();
        m_arDisplayNums.clear();
    }
    m_nMaxChannel = 0;
    // The devices the driver found stay this workstation's devices: the next new measurement
    // and a restart log them in with the new channels (a connected network device is counted
    // again when it reports). The driver counts boards and controllers only when the hardware is
    // initialised, so a zeroed count would leave every later new measurement without a device
    // until the program is started again.
    m_General.nSingleNumber = type.numbering;

    // 5. Units and their channels; the units' tables are put in place at once.
    std::vector<uint32_t> chanPerDevice, modulesPerLine, displayNums;
    uint32_t index = 0;
    for (size_t e = 0; e < units; ++e) {
        uint32_t count = 0;
        uint32_t lineWord = 0;
        if (lines) {
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t size = std::min<uint32_t>(w.units[e * 4 + k], 0xFF);
                lineWord |= size << (8 * k);
                count += size;
            }
        } else {
            count = w.units[e];
        }
        const uint32_t pair = e < w.lineDevices.size() ? w.lineDevices[e] : uint32_t(e + 1);
        const uint32_t shown = e < w.shownNumbers.size() ? w.shownNumbers[e] : uint32_t(e + 1);
        chanPerDevice.push_back(count);
        modulesPerLine.push_back(lineWord);
        displayNums.push_back(shown);
        uint32_t line = lineWord ? 1 : 0;
        uint32_t lineEnd = lineWord & 0xFF;
        for (uint32_t j = 0; j < count; ++j) {
            // The line advances past the channels of each line byte (an empty line too).
            while (lineWord && line < 4 && j >= lineEnd) {
                ++line;
                lineEnd += (lineWord >> (8 * (line - 1))) & 0xFF;
            }
            const uint32_t number = lineWord ? j + 2 : j + 1;
            const uint32_t address = ((pair & 0xFFFF) << 16) | (number & 0xFFFF);
            auto ch = std::make_unique<CChannel>(index, m_nProfiles, m_nCurProfile, &address, uint16_t(shown),
                                                 type.kind, type.caps, uint16_t(line), uint16_t(pair >> 16));
            if (!ch->HasRecords())
                continue;
            ch->SetDefaults();
            std::unique_lock list(m_ChannelsLock);
            m_Channels.push_back(std::move(ch));
            ++index;
        }
    }
    m_nMaxChannel = uint32_t(m_Channels.size());
    const auto withChannels =
        std::count_if(chanPerDevice.begin(), chanPerDevice.end(), [](uint32_t n) { return n != 0; });
    {
        std::lock_guard tables(m_Lock);
        m_arChanPerDevice = std::move(chanPerDevice);
        m_arModulesPerLine = std::move(modulesPerLine);
        m_arDisplayNums = std::move(displayNums);
    }

    // 6.
    if (!m_pKernel)
        return;
    m_pKernel->InitServ(int(withChannels), 1);
    m_pKernel->H_UpdateMaxChan();
    m_pKernel->m_bReady = 0;
    m_pKernel->m_bStartAllowed = 0;
    replacing.reset();
    OnProfilesettings(1);
}
