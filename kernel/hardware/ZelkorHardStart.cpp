// Acquisition control: start, pause, continue and stop of the devices with the start number, the
// reset for a new measurement and the re-login of the devices, the commands to every channel at
// once (each channel runs its command thread; the caller waits until every one confirmed or gave
// up), the device mode switch used by the calibrator worker, and the smaller operator commands.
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

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

using namespace kernelids;

using zk::hard::HardString;

namespace
{

constexpr uint32_t kInputs = 9;
constexpr uint32_t INFO_CONTROLLER_NAME = 0x102020;

// The guard words that open the mode-1 sequence (command 10).
constexpr uint32_t kModeGuard[5] = {0xA5A5, 0x5A5A, 0x3C3C, 0xC3C3, 0x0FF0};

} // namespace

// ---- Start, pause, continue, stop -----------------------------------------------------------------

void CZelkorHard::StartSystem()
{
    if (m_bRunning || m_bPaused)
        return;
    // A device set-up still running (one a device's failure started) rebuilds the channel list
    // the start's commands walk: it ends first.
    {
        std::unique_lock lock(m_Lock);
        WaitForSetupEnd(lock);
    }
    // 1. The channels' calibrator workers stop.
    RestartNoticeToChannels();

    // 2. Every device in normal acquisition mode.
    const uint32_t count =
        std::min<uint32_t>(m_nDevices, uint32_t(std::min(m_arWaitEvents.size(), m_arDeviceTable.size())));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t word = m_arDeviceTable[i];
        if (!SetDeviceMode(0, word >> 16, word & 0xFFFF)) {
            m_bBusy = 0;
            return;
        }
    }
    auto flags2 = [&](uint32_t i) -> uint16_t { return i < m_arDevFlags2.size() ? m_arDevFlags2[i] : 0; };
    auto sendTo = [&](uint32_t i, uint16_t code, uint16_t n, const uint32_t* words) {
        const uint32_t word = m_arDeviceTable[i];
        SendModuleCommand(uint16_t(word >> 16), uint16_t(word & 0xFFFF), 0, code, n, words);
    };

    // 3. The averaging interval, when every device takes it.
    bool allTakeInterval = count != 0;
    for (uint32_t i = 0; i < count; ++i)
        allTakeInterval = allTakeInterval && (flags2(i) & 0x02);
    if (allTakeInterval) {
        const uint32_t word = uint32_t(std::lround(double(m_nParamP) * 12500.0 / 1000000.0));
        for (uint32_t i = 0; i < count; ++i)
            sendTo(i, 22, 1, &word);
    }

    // 4. The start number: 1 ... 7, 1 ...
    m_nStartCounter = m_nStartCounter >= 7 ? 1 : uint16_t(m_nStartCounter + 1);

    // 5. The start number to the devices that take start commands.
    std::vector<bool> addressed(count);
    std::vector<uint32_t> values(count, m_nStartCounter);
    for (uint32_t i = 0; i < count; ++i)
        addressed[i] = (flags2(i) & 0x01) != 0;
    if (!CommandGroup(
            addressed, [&](uint32_t i) { sendTo(i, 20, 1, &values[i]); }, 20, values.data())) {
        m_bBusy = 0;
        return;
    }

    // 6. Command 16 with 429 to the devices with bit 3.
    std::fill(values.begin(), values.end(), 429u);
    for (uint32_t i = 0; i < count; ++i)
        addressed[i] = (flags2(i) & 0x08) != 0;
    if (!CommandGroup(
            addressed, [&](uint32_t i) { sendTo(i, 16, 1, &values[i]); }, 16, values.data())) {
        m_bBusy = 0;
        return;
    }

    // 7. Acquisition starts on the inputs.
    const uint32_t inputs = std::max<uint32_t>(1, uint32_t(m_NetDevices.size()));
    // 8. ... and is confirmed by the devices with channels.
    std::fill(values.begin(), values.end(), 0u);
    {
        // The devices' channel counts are written under the manager's lock by the enabling of the
        // network devices after a set-up, which may still run.
        std::lock_guard lock(m_Lock);
        for (uint32_t i = 0; i < count; ++i) {
            const bool channels = i < m_arChanPerDevice.size() && m_arChanPerDevice[i] != 0;
            addressed[i] = channels && (flags2(i) & 0x09) != 0;
        }
    }
    const BOOL confirmed = CommandGroup(
        addressed,
        [&](uint32_t i) {
            if (flags2(i) & 0x08)
                sendTo(i, 16, 1, &values[i]);
        },
        16, values.data(),
        [&] {
            for (uint32_t input = 0; input < inputs && input < kInputs; ++input)
                ZKD_Drv_M_Start(input, 0);
        });
    if (!confirmed) {
        m_bBusy = 0;
        return;
    }

    // 9. Every channel takes its settings.
    if (!CommandToAllDevices(5, 0)) {
        m_bBusy = 0;
        return;
    }

    // 10. Command 21 to the devices that take start commands.
    for (uint32_t i = 0; i < count; ++i)
        addressed[i] = (flags2(i) & 0x01) != 0;
    CommandGroup(
        addressed, [&](uint32_t i) { sendTo(i, 21, 0, nullptr); }, 21, nullptr);

    // 11. Running. The start time is in place before the flags say so, and running is set before
    // busy is cleared, so that a thread reading the state never sees a stopped system in between.
    m_nStartTime = uint32_t(std::time(nullptr));
    m_bRunning = 1;
    m_bBusy = 0;
    const uint16_t type = GetSystemType();
    if (type > 1 && type != 6 && type != 7) {
        for (uint32_t input = 0; input < kInputs; ++input)
            ZKD_Drv_M_PrefReset(input, 0);
        if (m_pKernel)
            m_pKernel->D_StartPreFilter();
    }
    WriteStateReport(IDS_START);
    UpdateMinMaxThresholds();
    if (m_pKernel)
        m_pKernel->ChangeTray(1, 2);
}

void CZelkorHard::PauseSystem()
{
    if (!m_bRunning || m_bPaused)
        return;
    if (CommandToAllDevices(3, 0)) {
        WriteStateReport(IDS_PAUSE);
        m_bPaused = 1;
    }
}

void CZelkorHard::ContinueSystem()
{
    if (!m_bRunning || !m_bPaused)
        return;
    if (CommandToAllDevices(2, 0)) {
        WriteStateReport(IDS_CONTINUE);
        m_bPaused = 0;
    }
}

void CZelkorHard::StopSystem()
{
    if (!m_bRunning)
        return;
    CommandToAllDevices(0, 0);
    for (uint32_t input = 0; input < kInputs; ++input)
        ZKD_Drv_M_Stop(input, 0);
    if (m_pKernel)
        m_pKernel->ChangeTray(0, 2);
    WriteStateReport(IDS_STOP);
    m_bBusy = 0;
    m_bRunning = 0;
    m_bPaused = 0;
}

// ---- New measurement and re-login ---------------------------------------------------------------

void CZelkorHard::NewMeas()
{
    m_bBusy = 0;
    m_bRunning = 0;
    m_bPaused = 0;
    m_bSdoRecording = 0;
    m_bSdoState2 = 0;
    for (uint32_t input = 0; input < kInputs; ++input)
        ZKD_Drv_M_Reset(input);
    const auto settings = CChannel::LockSettings();
    for (uint32_t i = 0; i < m_nMaxChannel; ++i)
        if (CChannel* ch = GetChannel(i); ch && ch->HasRecords())
            ch->UpdateKmkV();
}

void CZelkorHard::Relogin(int a, int b, int start)
{
    // A device set-up still running reads the tables and command records rewritten here: it ends
    // first (a new measurement's re-login may come while the previous set-up still works).
    {
        std::unique_lock lock(m_Lock);
        WaitForSetupEnd(lock);
    }

    // 1.
    ZeroCommandRecords();
    if (!start)
        RestartNoticeToChannels();

    // 2.-4.
    std::vector<std::pair<uint32_t, uint32_t>> warnings; // (device number, name)
    {
        std::unique_lock lock(m_Lock);
        // A set-up started meanwhile ends first as well.
        WaitForSetupEnd(lock);
        // The set-up the devices' answers start reads these: they are set before any device is
        // started or logged in again.
        m_bDevicesPrepared = 0;
        m_bReloginOnly = start ? 0 : 1;
        m_nStartArg1 = a;
        m_nStartArg2 = b;
        m_bNoNetEnable = 0;
        if (m_bFullSetup) {
            std::lock_guard lists(m_ListLock);
            m_ErrorList.clear();
            m_arChanPerDevice.clear();
            m_arModulesPerLine.clear();
            if (!m_bEnhancedNet)
                m_arDisplayNums.clear();
        }
        m_arSavedDisplayNums.clear();
        const uint32_t count = std::min<uint32_t>(m_nDevices, uint32_t(m_arDeviceTable.size()));
        m_arChanPerDevice.resize(std::max<size_t>(m_arChanPerDevice.size(), count), 0);
        m_arModulesPerLine.resize(std::max<size_t>(m_arModulesPerLine.size(), count), 0);
        m_arDisplayNums.resize(std::max<size_t>(m_arDisplayNums.size(), count), 0);
        const bool fullSetup = m_bFullSetup != 0;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t word = m_arDeviceTable[i];
            const uint32_t input = word >> 16;
            const uint32_t number = word & 0xFFFF;
            if (fullSetup && start) {
                m_arChanPerDevice[i] = 0;
                m_arModulesPerLine[i] = 0;
            }
            if (m_bEnhancedNet) {
                // The display number of the module's slot in its input's network device record.
                uint32_t display = 0;
                if (input < m_NetDevices.size())
                    for (uint32_t slot = 0; slot < 8; ++slot)
                        if (m_NetDevices[input].nModuleKey[slot] == number) {
                            display = m_NetDevices[input].nInputNum[slot];
                            break;
                        }
                m_arDisplayNums[i] = display;
            } else {
                m_arDisplayNums[i] = i + 1;
                if (m_nDriverVersion >= 0x1010708 && m_nDriverVersion != 0x10107046) {
                    SDriverInfo info;
                    if (info.Ask(input, number << 16, INFO_CONTROLLER_NAME, 300) == 0) {
                        warnings.emplace_back(number, info.Value());
                        if (info.Value() != 0)
                            m_arDisplayNums[i] = info.Value();
                    }
                }
            }
            if (i >= m_arWaitEvents.size() || i >= m_arDevStates.size())
                continue;
            m_arWaitEvents[i]->Reset();
            if (start) {
                m_arDevStates[i] = 6;
                ZKD_Drv_M_Start(input, number << 16);
                m_bFirstEnable = 1;
            } else if (m_arDevStates[i] == 3 || m_arDevStates[i] == 7) {
                m_arDevStates[i] = 6;
                m_bFullSetup = 1;
                ZKD_Drv_M_Relogin(input, number << 16);
            } else {
                m_arWaitEvents[i]->Set();
            }
        }
    }
    for (const auto& [number, name] : warnings)
        WriteReportStr(
            QString::asprintf("По адресу %d определен контроллер с именем: %d", int(number), int(name)), 2);

    // 5. (the flags were set before the devices were started)
    if (m_bEnhancedNet && !start) {
        m_bReconnectHeld = 0;
        CheckNetConnections();
    }
}

// ---- Commands to every channel ----------------------------------------------------------------------

void CZelkorHard::ApplyChannelPreFilter(uint32_t channel)
{
    if (CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr)
        dm->ApplyPreFilterRanges(channel);
}

BOOL CZelkorHard::CommandToAllDevices(int32_t type, int32_t argument)
{
    // The channels of the round, taken under the list's lock: a set-up replaces the list meanwhile.
    // A replaced channel is retired, and not destroyed while a round holds the channel events: the
    // list taken is the one in force once this round holds them, or it is taken again.
    std::vector<CChannel*> list;
    auto current = [this] {
        std::vector<CChannel*> now;
        std::shared_lock lock(m_ChannelsLock);
        const size_t n = std::min<size_t>(m_nMaxChannel, m_Channels.size());
        for (size_t i = 0; i < n; ++i)
            now.push_back(m_Channels[i].get());
        return now;
    };
    for (;;) {
        list = current();
        if (!AcquireChannelEvents(uint32_t(list.size())))
            return FALSE;
        if (current() == list)
            break;
        ReleaseChannelEvents();
    }
    const uint32_t channels = uint32_t(list.size());
    std::vector<platform::CEvent*> events = ChannelEvents();

    // 1. The calibrator values of the argument's channel.
    int32_t ampCode = 0;
    int32_t calibOff = 0;
    if (argument >= 0 && uint32_t(argument) < channels) {
        const auto settings = CChannel::LockSettings();
        if (const CChannel* ch = list[size_t(argument)]; ch && ch->HasRecords()) {
            ampCode = int32_t(ch->Rec().Calibr.nAmpCode);
            calibOff = ch->Rec().Calibr.bOn ? 0 : 1;
        }
    }

    // 2. Every channel of a set-up device runs the command.
    for (uint32_t i = 0; i < channels; ++i) {
        CChannel* ch = list[i];
        bool started = false;
        if (ch && ch->HasRecords()) {
            uint32_t input = 0, device = 0;
            {
                const auto settings = CChannel::LockSettings();
                input = ch->Rec().nInput;
                device = ch->Rec().nDevice;
            }
            const int d = FindDevice(input, device);
            if (d >= 0 && DeviceState(uint32_t(d)) == 3) {
                started = ch->StartCommand(type, argument, ampCode, calibOff) != 0;
                if (!started && type == 1)
                    ch->ApplySettings(0, 0, 0);
            }
        }
        if (!started)
            events[i]->Set();
    }

    // 3.
    const DWORD r = WaitAll(events, INFINITE);
    if (r == kWaitStopped) {
        ReleaseChannelEvents();
        return FALSE;
    }

    // 4. What follows the command on every channel.
    for (uint32_t i = 0; i < channels; ++i) {
        CChannel* ch = list[i];
        if (!ch || !ch->HasRecords())
            continue;
        if (type == 1) {
            ApplyChannelPreFilter(i);
            const auto settings = CChannel::LockSettings();
            TAGChanRecord& rec = ch->Rec();
            if (m_bSdoRecording && (rec.Osc[0].bChanged || (rec.bMainChanged && rec.Osc[0].bFollowThresh)))
                ch->StartOsc();
            ch->SetGain(rec.nPrevGain);
            UpdateMinMaxThreshold(i);
            ch->UpdateKmkV();
        } else if (type == 15) {
            {
                // A threshold changed since the command thread sent it goes with these time
                // parameters; the flags are cleared in the same hold of the lock.
                const auto settings = CChannel::LockSettings();
                TAGChanRecord& rec = ch->Rec();
                ch->ApplySettings(0, 1, m_bSdoRecording);
                rec.Osc[0].bChanged = 0;
                rec.bMainChanged = 0;
                UpdateMinMaxThreshold(i);
            }
            if (m_pKernel)
                m_pKernel->D_UpdateShowThresh(i + 1);
        }
    }
    ReleaseChannelEvents();
    return TRUE;
}

bool CZelkorHard::StartChannelCommand(int32_t type, int32_t argument)
{
    {
        std::lock_guard lock(m_Lock);
        m_ChanCmdBlock = {this, type, argument};
    }
    return StartWorker([this, type, argument] {
        if ((type == 1 || type == 15) && m_bSdoRecording && !m_bSdoState2)
            CommandToAllDevices(13, 0);
        CommandToAllDevices(type, argument);
    });
}

// ---- Device mode --------------------------------------------------------------------------------------

BOOL CZelkorHard::SetDeviceMode(uint32_t mode, uint32_t input, uint32_t device)
{
    // 1.
    const int index = FindDevice(input, device);
    if (index < 0 || size_t(index) >= m_arModeRecords.size() || size_t(index) >= m_arWaitEvents.size())
        return FALSE;
    const size_t i = size_t(index);
    for (;;) {
        {
            std::lock_guard lock(m_Lock);
            if (!m_arModeRecords[i].nBusy) {
                if (m_arModeRecords[i].nMode == mode)
                    return TRUE;
                break;
            }
        }
        if (m_bStopThreads.load())
            return FALSE;
        platform::MsgWaitForEvents({}, false, 10);
    }
    // 2. A channel of the device still needs mode 1. The channels' records, which the window thread
    // replaces meanwhile, are read under the settings lock.
    if (mode == 0) {
        const auto settings = CChannel::LockSettings();
        for (uint32_t c = 0; c < m_nMaxChannel && c < m_Channels.size(); ++c)
            if (const CChannel* ch = m_Channels[c].get();
                ch && ch->HasRecords() && ch->GetCalibThreadState(input, device))
                return TRUE;
    }
    // 3.
    const uint16_t expected = mode == 1 ? 0x1C0 : 0x3C0;
    {
        std::lock_guard lock(m_Lock);
        m_arModeRecords[i].nBusy = 1;
        m_arModeRecords[i].nReceived = 0;
        m_arModeRecords[i].nExpected = expected;
        m_arWaitEvents[i]->Reset();
    }
    // 4.
    auto sequence = [&] {
        const uint16_t in = uint16_t(input);
        const uint16_t dev = uint16_t(device);
        if (mode == 1) {
            SendModuleCommand(in, dev, 0, 10, 5, kModeGuard);
            const uint32_t a[7] = {0x15, 0x11, 0, 0x2310, 0x33, 0x1A, 0x17B8};
            SendModuleCommand(in, dev, 0, 30, 7, a);
            const uint32_t b[5] = {0x15, 2, 0, 0x1C, 0xC56C};
            SendModuleCommand(in, dev, 0, 30, 5, b);
        } else {
            const uint32_t a[7] = {0x15, 2, 0, 1, 0, 0, 0xFFFF};
            SendModuleCommand(in, dev, 0, 30, 7, a);
            const uint32_t b[5] = {0x15, 2, 0, 0x1C, 0x456C};
            SendModuleCommand(in, dev, 0, 30, 5, b);
            const uint32_t c[7] = {0x15, 0x11, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
            SendModuleCommand(in, dev, 0, 30, 7, c);
            const uint32_t d[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
            SendModuleCommand(in, dev, 0, 10, 5, d);
        }
    };
    sequence();
    // 5.-6.
    const EModeWait w = WaitModeConfirm(i, uint16_t(input), uint16_t(device), sequence);
    std::lock_guard lock(m_Lock);
    if (w == EModeWait::Confirmed)
        m_arModeRecords[i].nMode = mode;
    m_arModeRecords[i].nBusy = 0;
    return w == EModeWait::Confirmed ? TRUE : FALSE;
}

CZelkorHard::EModeWait CZelkorHard::WaitModeConfirm(size_t i, uint16_t input, uint16_t device,
                                                    const std::function<void()>& resend)
{
    const uint32_t display = DisplayOf(uint32_t(i));
    for (;;) {
        // The device's event is also set by a plain command confirmation (a late one of an earlier
        // command among them): the sequence is confirmed only when its mode bits are in; until
        // then the rest of the time-out is waited.
        CDeviceWait wait;
        const DWORD timeout = GetCmdTimeout();
        DWORD r = WAIT_TIMEOUT;
        for (;;) {
            const DWORD spent = wait.Spent();
            if (spent >= timeout)
                break;
            r = WaitAll({m_arWaitEvents[i].get()}, timeout - spent);
            if (r != WAIT_OBJECT_0)
                break;
            std::lock_guard lock(m_Lock);
            const SModeRecord& m = m_arModeRecords[i];
            if ((m.nReceived & m.nExpected) == m.nExpected)
                return EModeWait::Confirmed;
            r = WAIT_TIMEOUT;
        }
        if (r == kWaitStopped)
            return EModeWait::Stopped;
        // The retry count is the device's own and is never reset: the allowed attempts are
        // shared by every command sequence of the device until the next restart.
        uint16_t retry = 0;
        {
            std::lock_guard lock(m_Lock);
            retry = m_arModeRecords[i].nRetry;
        }
        if (retry > GetCmdAttempts()) {
            WriteReportStr(zk::FormatString<IDS_INPUT_FAULTY>(int(display)),
                           0);
            return EModeWait::GaveUp;
        }
        WriteReportStr(zk::FormatString<IDS_NO_CONFIRMATION>(int(display),
                                         int(retry)) +
                           HardString(IDS_REPEATING),
                       0);
        {
            std::lock_guard lock(m_Lock);
            retry = ++m_arModeRecords[i].nRetry;
        }
        if (retry == 1)
            SendModuleCommand(input, device, 0, 0, 0, nullptr);
        else
            resend();
    }
}

// ---- Start-test follow-up ----------------------------------------------------------------------------

bool CZelkorHard::WaitModeIdle(size_t i)
{
    for (;;) {
        {
            std::lock_guard lock(m_Lock);
            if (!m_arModeRecords[i].nBusy) {
                m_arModeRecords[i].nBusy = 1;
                return true;
            }
        }
        if (m_bStopThreads.load())
            return false;
        platform::MsgWaitForEvents({}, false, 10);
    }
}

void CZelkorHard::ArmModeWait(size_t i, uint16_t expected)
{
    std::lock_guard lock(m_Lock);
    m_arModeRecords[i].nReceived = 0;
    m_arModeRecords[i].nExpected = expected;
    m_arWaitEvents[i]->Reset();
}

void CZelkorHard::ReleaseMode(size_t i)
{
    std::lock_guard lock(m_Lock);
    m_arModeRecords[i].nBusy = 0;
}

std::vector<CChannel*> CZelkorHard::ChannelsOfDisplay(uint32_t display, bool (*wanted)(CChannel&))
{
    std::shared_lock list(m_ChannelsLock);
    std::vector<CChannel*> out;
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    for (uint32_t c = 0; c < channels; ++c)
        if (CChannel* ch = m_Channels[c].get();
            ch && ch->HasRecords() && ch->Rec().nDisplayNum == display && (!wanted || wanted(*ch)))
            out.push_back(ch);
    return out;
}

bool CZelkorHard::ReinitChannelAdc(size_t i, CChannel& ch)
{
    const TAGChanRecord& r = ch.Rec();
    const uint16_t input = uint16_t(r.nInput);
    const uint16_t device = uint16_t(r.nDevice);
    auto send = [&] {
        int32_t count = 0;
        {
            std::lock_guard lock(ch.m_Lock);
            count = ch.m_nCmdCount;
        }
        ArmModeWait(i, 0x80);
        const uint32_t words[3] = {0x16, 8, r.nChanOnDevice};
        SendModuleCommand(input, device, 0, 30, 3, words);
        // The console, the error list and the protocol say which module is being re-initialised.
        WriteReportStr(GetModuleInfoText(&ch, 10, count + 1), 1);
    };
    send();
    const EModeWait w = WaitModeConfirm(i, input, device, send);
    if (w != EModeWait::Confirmed)
        return false;
    ch.CountCommand(false);
    const CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr;
    ch.SetReplyState(dm ? int32_t(dm->m_nBlockCount.load()) : 0);
    return true;
}

void CZelkorHard::StartModules(int retest, int firstBlock)
{
    auto stateA = [](CChannel& ch) {
        std::lock_guard lock(ch.m_Lock);
        return ch.m_nStateA != 0;
    };
    const size_t devices = std::min({size_t(m_nDevices), m_arModeRecords.size(), m_arWaitEvents.size()});

    if (firstBlock) {
        if (!retest)
            return;
        // The noisy channels' devices go back to mode 1, then each noisy channel's ADC is
        // initialised again.
        const uint32_t a[7] = {0x15, 0x11, 0, 0x2310, 0x33, 0x1A, 0x17B8};
        const uint32_t b[5] = {0x15, 2, 0, 0x1C, 0xC56C};
        for (size_t i = 0; i < devices; ++i) {
            const std::vector<CChannel*> noisy = ChannelsOfDisplay(DisplayOf(uint32_t(i)), stateA);
            if (noisy.empty())
                continue;
            const uint32_t word = i < m_arDeviceTable.size() ? m_arDeviceTable[i] : 0;
            const uint16_t input = uint16_t(word >> 16);
            const uint16_t device = uint16_t(word & 0xFFFF);
            if (!WaitModeIdle(i))
                return;
            auto sequence = [&] {
                ArmModeWait(i, 0x1C0);
                SendModuleCommand(input, device, 0, 10, 5, kModeGuard);
                SendModuleCommand(input, device, 0, 30, 7, a);
                SendModuleCommand(input, device, 0, 30, 5, b);
            };
            sequence();
            const EModeWait w = WaitModeConfirm(i, input, device, sequence);
            if (w != EModeWait::Confirmed) {
                ReleaseMode(i);
                if (w == EModeWait::Stopped)
                    return;
                continue; // the device is given up
            }
            for (CChannel* ch : noisy)
                if (!ReinitChannelAdc(i, *ch))
                    break;
            ReleaseMode(i);
        }
        return;
    }

    // 1. Every channel leaves its switched mode; wait for all of them.
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    if (!AcquireChannelEvents(channels))
        return;
    std::vector<platform::CEvent*> events = ChannelEvents();
    for (uint32_t c = 0; c < channels; ++c) {
        CChannel* ch = m_Channels[c].get();
        if (!ch || !ch->StartModeSwitch(0))
            events[c]->Set();
    }
    const DWORD r = WaitAll(events, INFINITE);
    ReleaseChannelEvents();
    if (r == kWaitStopped)
        return;

    for (size_t i = 0; i < devices; ++i) {
        const uint32_t word = i < m_arDeviceTable.size() ? m_arDeviceTable[i] : 0;
        const uint16_t input = uint16_t(word >> 16);
        const uint16_t device = uint16_t(word & 0xFFFF);
        const std::vector<CChannel*> mine = ChannelsOfDisplay(DisplayOf(uint32_t(i)), nullptr);
        if (retest) {
            // 2. Each channel that is still noisy has its ADC initialised again.
            bool any = false;
            for (CChannel* ch : mine)
                any = any || stateA(*ch);
            if (!any)
                continue;
            if (!WaitModeIdle(i))
                return;
            for (CChannel* ch : mine)
                if (stateA(*ch) && !ReinitChannelAdc(i, *ch))
                    break;
            ReleaseMode(i);
            continue;
        }
        // 3. A device whose channels all settled goes back to its measuring mode.
        bool anyA = false;
        bool anyB = false;
        for (CChannel* ch : mine) {
            std::lock_guard lock(ch->m_Lock);
            anyA = anyA || ch->m_nStateA != 0;
        }
        if (anyA)
            continue;
        for (CChannel* ch : mine) {
            bool b = false;
            {
                std::lock_guard lock(ch->m_Lock);
                b = ch->m_nStateB != 0;
            }
            if (b) {
                ch->SetStateB(0);
                anyB = true;
            }
        }
        if (!anyB)
            continue;
        if (!WaitModeIdle(i))
            return;
        auto sequence = [&] {
            ArmModeWait(i, 0x1C0);
            const uint32_t a[5] = {0x15, 2, 0, 0x1C, 0x456C};
            SendModuleCommand(input, device, 0, 30, 5, a);
            const uint32_t b[7] = {0x15, 0x11, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
            SendModuleCommand(input, device, 0, 30, 7, b);
            const uint32_t c[5] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
            SendModuleCommand(input, device, 0, 10, 5, c);
        };
        sequence();
        const EModeWait w = WaitModeConfirm(i, input, device, sequence);
        ReleaseMode(i);
        if (w == EModeWait::Stopped)
            return;
    }
}

// ---- Smaller operator commands -------------------------------------------------------------------------

void CZelkorHard::PutTuningMode(int on)
{
    for (uint32_t i = 0; i < m_nDevices && i < m_arDeviceTable.size(); ++i) {
        const uint32_t word = m_arDeviceTable[i];
        ZKD_Drv_M_TestMode(word >> 16, (word & 0xFFFF) << 16, uint32_t(on));
    }
}

void CZelkorHard::UpdateSystemThres()
{
    // Thresholds changed while another channel command runs must reach the devices as well: the
    // worker waits for that command (the channel events go to one caller at a time) and then
    // sends them. One worker not yet running takes every change made meanwhile.
    if (!m_bRunning || m_bThreshCmdWaiting.exchange(true))
        return;
    const bool started = StartWorker([this] {
        m_bThreshCmdWaiting = false;
        if (m_bSdoRecording && !m_bSdoState2)
            CommandToAllDevices(13, 0);
        CommandToAllDevices(15, 0);
    });
    if (!started)
        m_bThreshCmdWaiting = false;
}

void CZelkorHard::SetUpAllGain()
{
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    if (m_bRunning)
        for (uint32_t i = 0; i < channels; ++i)
            if (CChannel* ch = m_Channels[i].get(); ch && ch->HasRecords())
                ch->SendGain();
    {
        // The gains are changed by other threads (a channel's gain set from the window or the
        // calibration) under the settings lock: the thresholds and factors are computed under it.
        const auto settings = CChannel::LockSettings();
        UpdateMinMaxThresholds();
        for (uint32_t i = 0; i < channels; ++i)
            if (CChannel* ch = GetChannel(i); ch && ch->HasRecords())
                ch->UpdateKmkV();
    }
    if (m_pKernel && m_pKernel->m_bStartAllowed)
        m_pKernel->H_RestartOSC();
}

void CZelkorHard::SendRandomParams()
{
    StartWorker([this] {
        if (!m_bRunning || m_RandomEvent.Wait(0) != WAIT_OBJECT_0)
            return; // one run at a time (the wait took the event)
        std::minstd_rand gen(uint32_t(std::time(nullptr)));
        const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
        for (uint32_t i = 0; i < channels; ++i) {
            CChannel* ch = m_Channels[i].get();
            if (!ch || !ch->HasRecords())
                continue;
            TAGChanRecord& r = ch->Rec();
            auto value = [&] { return uint32_t((uint64_t(gen() & 0x7FFF) * 4) % 130000 + 2); };
            r.nPulseCtrl = value();
            r.nDeadTime = value();
            r.nMaxDuration = value();
            r.bTimeChanged = 1;
        }
        CommandToAllDevices(1, 0);
        if (WaitStoppable({}, false, 2500) != kWaitStopped && AcquireChannelEvents(channels)) {
            std::vector<platform::CEvent*> events = ChannelEvents();
            for (uint32_t i = 0; i < channels; ++i) {
                CChannel* ch = m_Channels[i].get();
                if (!ch || !ch->StartCommand17())
                    events[i]->Set();
            }
            WaitAll(events, INFINITE);
            ReleaseChannelEvents();
        }
        m_RandomEvent.Set();
    });
}
