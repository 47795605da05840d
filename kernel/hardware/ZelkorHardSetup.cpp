// Device set-up: once every device is ready (or off, or left out) a worker asks the modules for
// their information, lets every channel report its capabilities, re-applies the filter banks,
// tells the kernel the channel count and prepares a measurement. Also the common helpers of the
// device command groups (confirmation by per-device wait events with repeats), the channel events
// on which channel commands and the set-up wait, switching all devices off and the preamplifier
// masks.
#include "ZelkorHard.h"

#include "DeviceWait.h"
#include "DriverInfo.h"
#include "HardStrings.h"
#include "ModuleCommands.h"

#include "common/ModuleStrings.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "platform/BusyWait.h"

#include <algorithm>
#include <cmath>

using namespace kernelids;

using zk::hard::HardString;

namespace
{

constexpr uint32_t INFO_CLOCK = 0x10C101;
constexpr uint32_t INFO_CHANNEL_STEP = 0x10C102;
constexpr uint32_t INFO_RADIO = 0x10D001;
constexpr uint32_t INFO_TIME_OFFSET = 0x10D101;

constexpr uint32_t kOldDriver = 0x1020000;
constexpr uint32_t kOddDriver = 0x10107046;
constexpr DWORD kSlice = 20;

const char* const kSwitchingOff = "Выключение аппаратной части...";

bool NewDriver(uint32_t version)
{
    return version > kOldDriver && version != kOddDriver;
}

} // namespace

// ---- Waits and groups ---------------------------------------------------------------------------

DWORD CZelkorHard::WaitAll(const std::vector<platform::CEvent*>& events, DWORD timeoutMs)
{
    CDeviceWait wait;
    for (;;) {
        if (m_bStopThreads.load())
            return kWaitStopped;
        if (events.empty())
            return WAIT_OBJECT_0;
        DWORD slice = kSlice;
        if (timeoutMs != INFINITE) {
            const DWORD spent = wait.Spent();
            if (spent >= timeoutMs)
                return platform::WaitForMultipleEvents(events, true, 0);
            slice = std::min(kSlice, timeoutMs - spent);
        }
        // Messages sent to this thread are served: the waiting thread may be the one the
        // acquisition thread sends its notices to.
        const DWORD r = platform::MsgWaitForEvents(events, true, slice);
        if (r != WAIT_TIMEOUT)
            return r;
    }
}

BOOL CZelkorHard::CommandGroup(const std::vector<bool>& addressed, const std::function<void(uint32_t)>& send,
                               uint32_t type, const uint32_t* values, const std::function<void()>& before)
{
    ZeroCommandRecords();
    const uint32_t count = std::min<uint32_t>(m_nDevices, uint32_t(m_arWaitEvents.size()));
    std::vector<platform::CEvent*> events = WaitEvents();
    events.resize(count);
    // Every event is in its state before anything is sent: a confirmation may come at once.
    for (uint32_t i = 0; i < count; ++i) {
        if (i < addressed.size() && addressed[i])
            events[i]->Reset();
        else
            events[i]->Set();
    }
    if (before)
        before();
    for (uint32_t i = 0; i < count; ++i)
        if (i < addressed.size() && addressed[i])
            send(i);
    for (;;) {
        const DWORD r = WaitAll(events, GetCmdTimeout());
        if (r == kWaitStopped)
            return FALSE;
        if (r == WAIT_OBJECT_0)
            return TRUE;
        if (!RepeatUnconfirmed(type, values))
            return FALSE;
    }
}

bool CZelkorHard::AcquireChannelEvents(uint32_t count)
{
    // One caller at a time; a second one waits until the first released them.
    for (bool waited = false;; waited = true) {
        bool expected = false;
        if (m_bChanEventsBusy.compare_exchange_strong(expected, true))
            break;
        if (m_bStopThreads.load())
            return false;
        if (!waited)
            platform::CheckWaitForWorkers(
                "the channel events, which another round of channel commands holds");
        platform::MsgWaitForEvents({}, false, 10);
    }
    std::lock_guard lock(m_ChanEventLock);
    NextChannelEventRound();
    m_arChanEvents.clear();
    try {
        for (uint32_t i = 0; i < count; ++i)
            m_arChanEvents.push_back(std::make_unique<platform::CEvent>(false, false));
    } catch (const std::bad_alloc&) {
        m_arChanEvents.clear();
        m_bChanEventsBusy.store(false);
        return false;
    }
    return true;
}

void CZelkorHard::RearmChannelEvents()
{
    std::lock_guard lock(m_ChanEventLock);
    NextChannelEventRound();
    for (const auto& e : m_arChanEvents)
        e->Reset();
}

void CZelkorHard::NextChannelEventRound()
{
    if (++m_nChanEventRound == CChannel::kNoEventRound)
        m_nChanEventRound = 0;
}

uint32_t CZelkorHard::ChannelEventRound()
{
    std::lock_guard lock(m_ChanEventLock);
    return m_nChanEventRound;
}

void CZelkorHard::ReleaseChannelEvents()
{
    {
        std::lock_guard lock(m_ChanEventLock);
        m_arChanEvents.clear();
    }
    m_bChanEventsBusy.store(false);
}

std::vector<platform::CEvent*> CZelkorHard::ChannelEvents()
{
    std::lock_guard lock(m_ChanEventLock);
    std::vector<platform::CEvent*> events;
    for (const auto& e : m_arChanEvents)
        events.push_back(e.get());
    return events;
}

uint32_t CZelkorHard::DisplayOf(uint32_t index) const
{
    // The acquisition thread asks while a new measurement may rebuild the tables.
    std::lock_guard lock(m_Lock);
    return index < m_arDisplayNums.size() && m_arDisplayNums[index] != 0 ? m_arDisplayNums[index] : index + 1;
}

void CZelkorHard::RestartNoticeToChannels()
{
    for (uint32_t i = 0; i < m_nMaxChannel && i < m_Channels.size(); ++i)
        if (CChannel* ch = m_Channels[i].get())
            ch->OnCalibReply(12);
}

// ---- Starting the set-up ------------------------------------------------------------------------

namespace
{
// Set on the thread that runs the device set-up.
thread_local bool t_bSetupThread = false;
} // namespace

void CZelkorHard::StartDeviceSetup()
{
    {
        std::lock_guard lock(m_Lock);
        for (uint32_t i = 0; i < m_nDevices && i < m_arDevStates.size(); ++i) {
            const uint32_t s = m_arDevStates[i];
            if (s != 4 && s != 7 && s != 8)
                return;
        }
        // The channels are being replaced and their devices switched off: the devices are set up
        // again with the new channels when they log in next.
        if (m_nReplacing != 0)
            return;
        // Two set-ups at once would both rebuild the kernel's channel tables.
        if (m_bSetupRunning) {
            m_bSetupAgain = true;
            return;
        }
        m_bSetupRunning = true;
        m_SetupIdle.Reset();
    }
    const bool started = StartWorker([this] {
        t_bSetupThread = true;
        for (;;) {
            SetupDevices();
            std::lock_guard lock(m_Lock);
            if (!m_bSetupAgain || m_bStopThreads.load()) {
                m_bSetupRunning = m_bSetupAgain = false;
                m_SetupIdle.Set();
                return;
            }
            m_bSetupAgain = false;
        }
    });
    if (!started) {
        std::lock_guard lock(m_Lock);
        m_bSetupRunning = m_bSetupAgain = false;
        m_SetupIdle.Set();
    }
}

void CZelkorHard::WaitForSetupEnd(std::unique_lock<StateLock>& lock)
{
    while (m_bSetupRunning && !t_bSetupThread && !m_bStopThreads.load()) {
        lock.unlock();
        platform::MsgWaitForEvents({&m_SetupIdle}, false, 20);
        lock.lock();
    }
}

bool CZelkorHard::IsChannelWorkRunning() const
{
    // The set-up flag is raised under m_Lock before its worker starts; the channel events may be
    // held by the window thread's own commands.
    return m_nDeviceWorkers.load() != 0 || m_bSetupRunning.load() || m_bChanEventsBusy.load();
}

void CZelkorHard::WaitForChannelWork()
{
    // A worker never waits for itself.
    if (t_bSetupThread || OnDeviceWorker())
        return;
    platform::WaitKeepingWindows([this] { return m_bStopThreads.load() || !IsChannelWorkRunning(); });
}

CZelkorHard::CChannelReplacement::CChannelReplacement(CZelkorHard& hard) : m_rHard(hard)
{
    // The wait's end and the hold are one step under the device lock, under which a set-up is
    // asked for: device work asked for after the wait ended is waited for again.
    for (;;) {
        hard.WaitForChannelWork();
        std::lock_guard lock(hard.m_Lock);
        if (hard.m_bStopThreads.load() || t_bSetupThread || OnDeviceWorker() ||
            !hard.IsChannelWorkRunning()) {
            ++hard.m_nReplacing;
            return;
        }
    }
}

CZelkorHard::CChannelReplacement::~CChannelReplacement()
{
    std::lock_guard lock(m_rHard.m_Lock);
    --m_rHard.m_nReplacing;
}

// ---- The set-up ---------------------------------------------------------------------------------

void CZelkorHard::RequestDeviceInfo(uint32_t index, uint32_t awaited, uint16_t item)
{
    const uint32_t word = m_arDeviceTable[index];
    const uint16_t input = uint16_t(word >> 16);
    const uint16_t device = uint16_t(word & 0xFFFF);
    const uint32_t display = DisplayOf(index);
    {
        std::lock_guard lock(m_Lock);
        m_nInfoAwaited = awaited;
        m_nInfoInput = input;
        m_nInfoDevice = device;
    }
    SetQueriedDevice(input, device);
    m_ModuleInfoEvent.Reset();
    SendModuleCommandShort(input, device, 0, item);
    for (;;) {
        const DWORD r = WaitStoppable({&m_ModuleInfoEvent}, false, GetInfoTimeout());
        if (r == kWaitStopped || r == WAIT_OBJECT_0)
            break;
        uint16_t retry = 0;
        {
            std::lock_guard lock(m_Lock);
            retry = index < m_arCmdRecords.size() ? m_arCmdRecords[index].nRetry : 0;
        }
        if (retry > GetCmdAttempts()) {
            WriteReportStr(
                zk::FormatString<IDS_NO_CONTROLLER_INFO>(int(display)), 0);
            break;
        }
        WriteReportStr(zk::FormatString<IDS_NO_CONFIRMATION>(int(display),
                                         int(retry)) +
                           HardString(IDS_REPEATING),
                       0);
        {
            std::lock_guard lock(m_Lock);
            if (index < m_arCmdRecords.size())
                retry = ++m_arCmdRecords[index].nRetry;
        }
        if (retry == 1)
            SendModuleCommand(input, device, 0, 0, 0, nullptr);
        else
            SendModuleCommandShort(input, device, 0, item);
    }
    std::lock_guard lock(m_Lock);
    m_nInfoAwaited = 0;
}

void CZelkorHard::ChannelModuleInfo(CChannel& ch)
{
    // The record is copied under the settings lock: the window thread applies sheets to it
    // meanwhile. Only the channel's place in the system is read from the copy.
    const TAGChanRecord r = [&ch] {
        const auto settings = CChannel::LockSettings();
        return ch.Rec();
    }();
    const uint32_t address = zk::hard::ChannelAddress(r);
    m_ModuleReplyEvent.Reset();
    m_nInfoBits = 0;
    const uint32_t expected = 10;
    SDriverInfo info;
    int32_t res = info.Ask(r.nInput, address, INFO_RADIO);
    if (res == 0) {
        const uint32_t v = info.Value();
        int32_t radio = 0;
        if (v != 0) {
            const uint32_t contr = m_arContrVersions.empty() ? 0 : m_arContrVersions[0];
            radio = int32_t((v - (contr < 0x500 ? 1 : 0) - 1) * 2 + info.Second());
        }
        // The window thread asks whether the system has radio modules meanwhile.
        const auto settings = CChannel::LockSettings();
        for (uint32_t p = 0; p < ch.GetProfileCount(); ++p)
            ch.Rec(p).nRadio = radio;
    }
    if (res != zkdrv::ZKD_ERR_NO_ITEM)
        m_nInfoBits |= 2;
    res = info.Ask(r.nInput, address, INFO_TIME_OFFSET);
    if (res != zkdrv::ZKD_ERR_NO_ITEM) {
        const auto settings = CChannel::LockSettings();
        const uint32_t v = info.Value();
        const double step = double(m_fChannelStep);
        if (res == 0 && v != 0) {
            const int32_t s = int16_t(uint16_t((v >> 12) & 0xFFFF));
            int32_t m = int32_t(v & 0xFFF);
            if (m & 0x800)
                m -= 0x1000;
            ch.m_nTimeOffset = int16_t(std::lround(s * step + m / 10.0));
        } else if (res == 0 && v == 0 && ch.Rec(m_nCurProfile).nRadio != 0) {
            // left as it is
        } else {
            ch.m_nTimeOffset = int16_t(std::lround((int32_t(r.nChanOnDevice) - 1) * step));
        }
        m_nInfoBits |= 8;
    }
    if ((m_nInfoBits & expected) == expected) {
        m_nInfoBits = 0;
        m_ModuleReplyEvent.Set();
    }
    if (WaitStoppable({&m_ModuleReplyEvent}, false, GetInfoTimeout()) == WAIT_TIMEOUT) {
        QString text;
        if (r.nLine != 0)
            text = QString::asprintf("Информация о модуле %d линии %d входа %02d не получена!",
                                     int(r.nChanOnDevice) - 1, int(r.nLine), int(r.nDisplayNum));
        else
            text = QString::asprintf("Информация о модуле %d линии %d не получена!", int(r.nChanOnDevice),
                                     int(r.nDisplayNum));
        WriteReportStr(text, 1);
    }
}

void CZelkorHard::SetupDevices()
{
    // 1. The ready devices are set up.
    {
        std::lock_guard lock(m_Lock);
        for (uint32_t& s : m_arDevStates)
            if (s == 7)
                s = 3;
    }
    const bool full = m_bFullSetup != 0;
    if (full) {
        // a. Clock and channel step.
        SDriverInfo info;
        if (info.Ask(0, 1u << 16, INFO_CLOCK) == 0 && info.Value() != 0 && m_pKernel)
            m_pKernel->H_SetTimeQuant(DWORD(std::lround(1000000.0 / info.Value())));
        if (info.Ask(0, 1u << 16, INFO_CHANNEL_STEP) == 0)
            m_fChannelStep = float(info.Value() / 1000.0);

        // b. Controller and kind-7 information of the set-up devices.
        ZeroCommandRecords();
        uint32_t total = 0;
        for (uint32_t i = 0;; ++i) {
            // The device tables are rewritten under m_Lock by a re-login on another thread: the
            // device's entries are read under it, the requests made without it.
            uint16_t flags2 = 0;
            uint32_t word = 0;
            uint16_t kind = 0;
            {
                std::lock_guard lock(m_Lock);
                if (i >= m_nDevices || i >= m_arDeviceTable.size())
                    break;
                if (DeviceState(i) != 3)
                    continue;
                total += i < m_arChanPerDevice.size() ? m_arChanPerDevice[i] : 0;
                flags2 = i < m_arDevFlags2.size() ? m_arDevFlags2[i] : 0;
                word = m_arDeviceTable[i];
                kind = i < m_arDevKinds.size() ? m_arDevKinds[i] : 0;
            }
            if (NewDriver(m_nDriverVersion) && (flags2 & 0x10)) {
                RequestDeviceInfo(i, 0x1000, 12);
                if (IsFullVersionOn())
                    SendModuleCommandShort(uint16_t(word >> 16), uint16_t(word & 0xFFFF), 1, 0);
            }
            if (kind == 7)
                RequestDeviceInfo(i, 0x4000, 14);
            if (m_bStopThreads.load())
                return;
        }

        // c. Service channels and the channel list. The channels are made anew: a command or
        // calibrator thread of an old channel (ending after its last confirmation or the restart
        // notice) is let finish first.
        if (m_pKernel)
            m_pKernel->InitServ(int(m_nDevices), 1);
        CDeviceWait threadsWait;
        auto channelThreads = [&] {
            for (const auto& ch : m_Channels)
                if (ch && ch->HasRunningThread())
                    return true;
            return false;
        };
        while (channelThreads() && threadsWait.Spent() < 2u * GetCmdTimeout() + 1000u) {
            if (m_bStopThreads.load())
                return;
            platform::MsgWaitForEvents({}, false, 10);
        }
        RebuildChannels(total);

        const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
        if (channels != 0) {
            // d.
            {
                std::lock_guard lock(m_Lock);
                for (size_t i = 0; i < m_arDevFlags2.size() && i < m_arDevFlags1.size(); ++i)
                    if (m_arDevFlags2[i] & 0x08)
                        m_arDevFlags1[i] = 0;
            }
            if (!NewDriver(m_nDriverVersion))
                platform::Sleep(300);

            // e. The modules report themselves; then the mode switch.
            if (AcquireChannelEvents(channels)) {
                std::vector<platform::CEvent*> events = ChannelEvents();
                for (uint32_t i = 0; i < channels; ++i) {
                    CChannel* ch = m_Channels[i].get();
                    if (!ch || !ch->StartQuery10(m_nDriverVersion))
                        events[i]->Set();
                }
                if (WaitAll(events, INFINITE) == kWaitStopped) {
                    ReleaseChannelEvents();
                    return;
                }
                RearmChannelEvents();
                for (uint32_t i = 0; i < channels; ++i) {
                    CChannel* ch = m_Channels[i].get();
                    if (!ch || !ch->StartModeSwitch(1))
                        events[i]->Set();
                }
                const DWORD r = WaitAll(events, INFINITE);
                ReleaseChannelEvents();
                if (r == kWaitStopped)
                    return;
            }

            // f. Radio numbers and time offsets of the board channels.
            for (uint32_t i = 0; i < channels; ++i) {
                CChannel* ch = m_Channels[i].get();
                if (!ch || !ch->HasRecords())
                    continue;
                // The window thread applies sheets to the records meanwhile.
                const uint16_t flags = [ch] {
                    const auto settings = CChannel::LockSettings();
                    return ch->Rec().nModuleFlags;
                }();
                if (HasModuleFlags(flags, MODFLAGS_EXTENDED))
                    break;
                ChannelModuleInfo(*ch);
                if (m_bStopThreads.load())
                    return;
            }

            // g. Modules that need their time offsets from their neighbours.
            bool offsets = true;
            for (uint32_t i = 0; i < channels; ++i) {
                const CChannel* ch = m_Channels[i].get();
                const uint32_t f = ch ? ch->m_nFirmware : 0;
                if (f != 20037 && f != 20041 && f != 20045 && f != 20411 && f != 20451) {
                    offsets = false;
                    break;
                }
            }
            if (offsets)
                for (uint32_t i = 0; i < channels; ++i)
                    m_Channels[i]->UpdateTimeOffset();
        }

        // 3. Filter banks of the devices, then the preamplifier masks.
        SetDeviceFilterBanks();
        SendPreampMasks();
    }

    // 4. Prepared.
    m_nStartTime = 0;
    m_bDevicesPrepared = 1;
    PostProgress(WPARAM(-7), 0);

    // 5. Module version lines and the filter uploads still to do.
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    if (full && channels != 0) {
        uint32_t uploads = 0;
        for (uint32_t i = 0; i < channels; ++i) {
            CChannel* ch = m_Channels[i].get();
            if (!ch || !ch->HasRecords())
                continue;
            const uint16_t kind = ch->GetDeviceKind();
            if (kind == 1 || kind == 6) {
                WriteReportStr(GetModuleInfoText(ch, 0, 0) + ch->ModuleVersion(), 1);
                if (kind == 6 && IsFullVersionOn())
                    WriteReportStr(GetModuleInfoText(ch, 1, 0) + ch->m_strConfigVersion, 1);
            }
            // The window thread switches the profile, and with it the records in force, under the
            // settings lock.
            const auto settings = CChannel::LockSettings();
            if ((ch->Rec().nDevCaps & DEVCAPS_FILTER_SETS) && ch->CheckFilterBank())
                uploads += ch->GetConfirmMask();
        }
        m_nUploadCount = uploads;
        // The channels whose bank is to be loaded again get it now, with the filter-upload
        // progress window: once the preparation window (told above that the preparation is over)
        // has closed, as one progress window is shown at a time.
        if (uploads != 0) {
            platform::CheckWaitForUi("the preparation window's end");
            while (m_hProgressWnd.load() && !m_bStopThreads.load())
                platform::Sleep(100);
            if (!m_bStopThreads.load())
                StartFilterUploadThread();
        }
    }

    // 6. The channel count to the kernel; the measurement is prepared unless only logged in.
    m_bFullSetup = 0;
    if (!m_pKernel)
        return;
    m_pKernel->H_UpdateMaxChan();
    if (m_bReloginOnly) {
        m_bReloginOnly = 0;
    } else {
        m_pKernel->H_QueryStart();
        m_pKernel->N_StartSystem(m_nStartArg1, m_nStartArg2);
    }
}

// ---- Switching off and preamplifier masks ---------------------------------------------------------

void CZelkorHard::SwitchOffDevices(int reloadFilters)
{
    if (m_nDevices == 0 || m_arDevStates.empty())
        return;
    ZeroCommandRecords();
    RestartNoticeToChannels();
    bool any = false;
    std::vector<bool> switched(m_nDevices, false);
    for (uint32_t i = 0; i < m_nDevices && i < m_arDeviceTable.size(); ++i) {
        const uint32_t word = m_arDeviceTable[i];
        const uint32_t s = DeviceState(i);
        if (s == 3 || s == 7 || s == 8) {
            SetDeviceState(i, 4);
            ZKD_Drv_M_Disable(word >> 16, (word & 0xFFFF) << 16);
            switched[i] = true;
            any = true;
        }
        if (reloadFilters) {
            bool reload = false;
            {
                std::lock_guard lock(m_Lock);
                if (i < m_arDevFlags1.size() && (m_arDevFlags1[i] & 1)) {
                    m_arDevFlags1[i] = 8;
                    reload = true;
                }
            }
            if (reload)
                ZKD_Drv_M_SetFilterBank(word >> 16, (word & 0xFFFF) << 16, 0);
        }
    }
    m_bFullSetup = 1;
    const uint16_t kind = m_arDevKinds.empty() ? 0 : m_arDevKinds[0];
    if (!any || !(kind == 0 || kind == 1 || kind == 6))
        return;
    // The switching-off window: a row per device, ended by the devices' switched-off events. A
    // device left alone counts as confirmed, so that its row is ended when the window opens.
    {
        std::lock_guard lock(m_Lock);
        for (uint32_t i = 0; i < m_nDevices && i < m_arCmdRecords.size(); ++i)
            if (!switched[i])
                m_arCmdRecords[i].nConfirmed = 1;
    }
    SetPendingMessage(QString::fromUtf8(kSwitchingOff));
    SLoadWindow w;
    w.nMode = LOAD_SWITCH_OFF;
    w.nRows = std::max<uint32_t>(m_nDevices, 1);
    w.strCaption = GetPendingMessage();
    RunLoadWindow(w);
}

void CZelkorHard::SendPreampMasks()
{
    const uint32_t count = std::min<uint32_t>(m_nDevices, uint32_t(m_arWaitEvents.size()));
    std::vector<uint32_t> masks(count, 0);
    std::vector<bool> addressed(count, false);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t display = i < m_arDisplayNums.size() ? m_arDisplayNums[i] : i + 1;
        for (uint32_t c = 0; c < m_nMaxChannel && c < m_Channels.size(); ++c)
            if (CChannel* ch = m_Channels[c].get(); ch && ch->HasRecords() && ch->m_nPreampMode)
                masks[i] |= ch->GetPreampBit(display);
        const uint16_t flags2 = i < m_arDevFlags2.size() ? m_arDevFlags2[i] : 0;
        addressed[i] = DeviceState(i) == 3 && (flags2 & 0x20) && masks[i] != 0;
    }
    CommandGroup(
        addressed,
        [&](uint32_t i) {
            const uint32_t word = m_arDeviceTable[i];
            SendModuleCommand(uint16_t(word >> 16), uint16_t(word & 0xFFFF), 0, 24, 1, &masks[i]);
        },
        24, masks.data());
}
