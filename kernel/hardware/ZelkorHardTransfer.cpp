// The command exchange of a channel with its module: the starters of the exchanges, the command
// thread that waits for the confirmations, repeats on time-out and finally marks the channel
// failed, the reply accounting called by the record handlers, and the calibrator thread.
//
// The command timer stands for a waitable timer: a due tick count that the thread arms and the
// reply handler re-arms; the thread waits on the reply event in short slices until the timer is
// due. The threads are the hardware manager's joinable workers, so none outlives the manager.
#include "Channel.h"

#include "HardStrings.h"
#include "ModuleCommands.h"
#include "ZelkorHard.h"

#include "common/ModuleStrings.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "kernel/OrveskApp.h"

#include <algorithm>

using namespace kernelids;

using zk::hard::ChannelAddress;
using zk::hard::HardString;

namespace
{

// The guard word of the mode-switch command (command 27), repeated four times.
constexpr uint32_t kModeGuard = 0x5AA5;
constexpr uint32_t kModeOnWord = 4224;
constexpr uint32_t kModeRepeatWord = 128;

constexpr DWORD kWaitSlice = 20;

CKernel* Kernel()
{
    return GetOrveskApp().GetKernel();
}

CZelkorHard* Hard()
{
    CKernel* kernel = Kernel();
    return kernel ? kernel->GetHardPtr() : nullptr;
}

uint32_t CmdTimeout(const CZelkorHard* hard)
{
    return CZelkorHard::ExchangeTimeout(hard ? hard->GetCmdTimeout() : 0);
}

} // namespace

// ---- Command timer -------------------------------------------------------------------------------

void CChannel::ArmTimer(uint32_t ms)
{
    m_Timer.Arm(ms);
    m_bTimerArmed.store(1);
}

void CChannel::CancelTimer()
{
    m_bTimerArmed.store(0);
}

uint32_t CChannel::BeginExchange()
{
    std::lock_guard lock(m_ExchangeLock);
    m_bCmdRunning.store(1);
    return ++m_nExchange;
}

void CChannel::CancelTimerOf(uint32_t exchange)
{
    std::lock_guard lock(m_ExchangeLock);
    if (m_nExchange.load() == exchange)
        m_bTimerArmed.store(0);
}

void CChannel::EndExchange(uint32_t exchange)
{
    std::lock_guard lock(m_ExchangeLock);
    if (m_nExchange.load() == exchange)
        m_bCmdRunning.store(0);
}

bool CChannel::TimerDue() const
{
    return m_bTimerArmed.load() && m_Timer.Due();
}

// ---- Starting an exchange ---------------------------------------------------------------------------

namespace
{

// Starts the command thread of the channel on a worker of the manager.
int RunCommandThread(CChannel* ch, int32_t type, int32_t a, int32_t b)
{
    CZelkorHard* hard = Hard();
    if (!hard)
        return 0;
    // The caller holds the channel events and waits in this round for the thread's end.
    const uint32_t round = hard->ChannelEventRound();
    ch->m_nEventRound.store(round);
    const uint32_t exchange = ch->BeginExchange();
    if (!hard->StartWorker(
            [ch, type, a, b, round, exchange] { ch->CommandThreadProc(type, a, b, round, exchange); })) {
        ch->EndExchange(exchange);
        return 0;
    }
    return 1;
}

} // namespace

int CChannel::StartCommand(int32_t type, int32_t channelArg, int32_t value, int32_t value2)
{
    if (!HasRecords() || IsFailed())
        return 0;
    std::fill(std::begin(m_nCmdCycle), std::end(m_nCmdCycle), 0);
    m_nExpected = m_nConfirmed = 0;
    m_nExpFilter = m_nConfFilter = 0;
    m_nExpGroup = m_nConfGroup = 0;
    m_nRetry = 0;
    // The decision reads the settings while the window thread or a calibration may change them.
    auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    const int32_t self = int32_t(m_nChannel);
    bool ok = true;
    switch (type) {
    case 1:
        ok = NeedsSetup();
        break;
    case 2:
    case 3:
        ok = r.bEnabled != 0;
        break;
    case 4:
    case 6:
    case 7:
        ok = channelArg == self;
        break;
    case 8:
        ok = channelArg != self;
        break;
    case 12:
        ok = r.Osc[0].bOn && channelArg == self;
        break;
    case 13:
        ok = r.Osc[0].bOn && (r.Osc[0].bChanged || (r.bMainChanged && r.Osc[0].bFollowThresh));
        break;
    case 14:
        ok = r.Osc[0].bOn != 0;
        break;
    case 15:
        ok = r.bMainChanged && r.bEnabled;
        break;
    default:
        break;
    }
    settings.unlock();
    if (!ok)
        return 0;
    m_ThreadArg = {this, type, value, value2};
    return RunCommandThread(this, type, value, value2);
}

int CChannel::StartFilterUpload(uint32_t entry)
{
    CZelkorHard* hard = Hard();
    if (!hard || !HasRecords() || IsFailed())
        return 0;
    // The channel keeps a copy of the bank, taken under the lock of the bank table: the thread that
    // loads the banks may replace the table while this upload's command thread sends the bank.
    auto settings = LockSettings();
    std::optional<SFilterBank> bank;
    if (entry > 0) {
        bank = hard->FilterBankAt(entry);
        if (!bank || HasFilterSet(*bank))
            return 0;
        m_nFilterBank = bank->nBank;
    } else {
        if (m_nFilterBank == 0 || !m_bBankReload)
            return 0;
        bank = hard->FilterBankOfNumber(m_nFilterBank, true);
        if (!bank)
            return 0;
    }
    m_pFilterTable = std::make_shared<const SFilterBank>(std::move(*bank));
    const uint32_t slotCount = std::min<uint32_t>(GetSlotCount(), 16);
    for (uint32_t s = 0; s < slotCount; ++s)
        if ((m_Caps.nSlotRemoved >> s) & 1u) {
            m_nSlot = int16_t(s);
            break;
        }
    settings.unlock();
    std::fill(std::begin(m_nCmdCycle), std::end(m_nCmdCycle), 0);
    m_nExpFilter = m_nConfFilter = m_nExpGroup = m_nConfGroup = 0;
    m_nRetry = 0;
    m_nUploadMix = 0;
    m_nExpected = GetConfirmMask();
    m_nConfirmed = 0;
    m_ThreadArg = {this, 9, 0, 0};
    return RunCommandThread(this, 9, 0, 0);
}

int CChannel::StartCommand17()
{
    if (!HasRecords() || IsFailed())
        return 0;
    m_nExpected = 1;
    m_nExpFilter = m_nConfFilter = m_nExpGroup = m_nConfGroup = 0;
    bool enabled = false;
    {
        const auto settings = LockSettings();
        enabled = Rec().bEnabled != 0;
    }
    if (!enabled) {
        m_nConfirmed = 1;
        return 0;
    }
    // Only the parameter groups 64 and 65 are asked: the first pair has nothing to wait for.
    m_nConfirmed = 1;
    m_nRetry = 0;
    m_ThreadArg = {this, 17, 0, 0};
    return RunCommandThread(this, 17, 0, 0);
}

int CChannel::StartQuery11()
{
    if (!HasRecords() || IsFailed())
        return 0;
    const bool complete = m_nConfirmed == GetConfirmMask();
    m_nExpected = 1;
    if (!complete) {
        m_nConfirmed = 1;
        return 0;
    }
    m_nConfirmed = 0;
    m_nExpFilter = m_nConfFilter = m_nExpGroup = m_nConfGroup = 0;
    m_nRetry = 0;
    m_ThreadArg = {this, 11, 0, 0};
    return RunCommandThread(this, 11, 0, 0);
}

int CChannel::StartQuery10(uint32_t moduleVersion)
{
    if (!HasRecords() || IsFailed())
        return 0;
    m_nExpected = 0xFFFFFFFFu;
    m_nExpFilter = m_nConfFilter = m_nExpGroup = m_nConfGroup = 0;
    if (moduleVersion <= 0x1020000 || moduleVersion == 0x10107046) {
        m_nConfirmed = 0xFFFFFFFFu;
        return 0;
    }
    m_nConfirmed = 0;
    m_nRetry = 0;
    std::fill(std::begin(m_nCmdCycle), std::end(m_nCmdCycle), 0);
    m_ThreadArg = {this, 10, 0, 0};
    return RunCommandThread(this, 10, 0, 0);
}

int CChannel::StartModeSwitch(int on)
{
    if (!HasRecords() || IsFailed() || m_nFirmware != 10305)
        return 0;
    int32_t type = 0;
    {
        std::lock_guard lock(m_Lock);
        if (m_nStateA != 0 || (on != 0) == (m_bModeOn != 0))
            return 0;
        type = on ? 18 : 19;
        m_bModeOn = on ? 1 : 0;
    }
    m_nExpected = m_nConfirmed = 0;
    m_nExpFilter = m_nConfFilter = m_nExpGroup = m_nConfGroup = 0;
    m_nRetry = 0;
    m_ThreadArg = {this, type, 0, 0};
    return RunCommandThread(this, type, 0, 0);
}

void CChannel::ToggleCalibThread()
{
    if (!(m_nFirmware == 10198 || m_nFirmware >= 10201))
        return;
    CZelkorHard* hard = Hard();
    if (!hard)
        return;
    {
        std::lock_guard lock(m_Lock);
        if (m_bCalibThread) {
            m_CalibStopEvent.Set();
            return;
        }
        m_CalibStopEvent.Reset();
        m_bCalibThread = 1;
    }
    m_bCalibRunning.store(1);
    // It pulses until the operator switches it off (or the devices are restarted): an opening of
    // another configuration does not wait for it, its switch-off stops it.
    if (!hard->StartBackgroundWorker([this] { CalibThreadProc(); })) {
        m_bCalibRunning.store(0);
        std::lock_guard lock(m_Lock);
        m_bCalibThread = 0;
    }
}

// ---- Replies -------------------------------------------------------------------------------------------

bool CChannel::CheckReplyComplete()
{
    if ((m_nConfirmed & m_nExpected) != m_nExpected || (m_nConfFilter & m_nExpFilter) != m_nExpFilter ||
        (m_nConfGroup & m_nExpGroup) != m_nExpGroup)
        return false;
    CancelTimer();
    m_ReplyEvent.Set();
    return true;
}

bool CChannel::OnCommandReply(uint32_t code)
{
    if (code == 31) {
        ++m_nConfirmed; // one confirmed table block
    } else if (code >= 1 && code <= 30) {
        const uint32_t bit = 1u << code;
        if (!(m_nExpected & bit) || (m_nConfirmed & bit))
            return false;
        m_nConfirmed |= bit;
    }
    ArmTimer(CmdTimeout(Hard()));
    ++m_nCmdTotal[1];
    ++m_nCmdCycle[1];
    if (m_nRetry > 0) {
        ++m_nCmdTotal[2];
        ++m_nCmdCycle[2];
    }
    if (code == 0)
        return false;
    return CheckReplyComplete();
}

bool CChannel::OnCalibReply(uint32_t type)
{
    if (type == 2) {
        m_CalibReplyEvent.Set();
        return true;
    }
    if (type == 12) {
        {
            std::lock_guard lock(m_Lock);
            m_bCalibStop = 1;
            m_bCalibThread = 0;
        }
        m_CalibReplyEvent.Set();
        return true;
    }
    return false;
}

// ---- Command thread ----------------------------------------------------------------------------------

void CChannel::CommandThreadProc(int32_t type, int32_t a, int32_t b, uint32_t round, uint32_t exchange)
{
    CZelkorHard* hard = Hard();
    CKernel* kernel = Kernel();
    const uint32_t index = m_nChannel;
    // An exchange started after this one takes the reply event and the timer over: this thread
    // then ends without touching them.
    // However the thread ends, its channel's event of its round is set: the caller never waits
    // for an exchange that is over. (The event may have been set meanwhile by the record handler
    // that completed the exchange and then reset by this thread's repetition, which crossed it.)
    // An event of a later round is not touched (SetChannelEvent).
    struct SEnd {
        CChannel* ch;
        CZelkorHard* hard;
        uint32_t index;
        uint32_t exchange;
        uint32_t round;
        ~SEnd()
        {
            if (hard)
                hard->SetChannelEvent(QString(), index, 1, 0, 0, round);
            ch->EndExchange(exchange);
        }
    } end{this, hard, index, exchange, round};
    if (!hard)
        return;
    const uint32_t timeout = CmdTimeout(hard);
    if (IsFailed()) {
        // No exchange: the waiting caller goes on.
        hard->SetChannelEvent(QString(), index, 1, 0, 0, round);
        return;
    }
    ArmTimer(timeout);
    m_ReplyEvent.Reset();

    // The record is read under the settings lock every time it is needed, never kept: the profiles
    // dialog replaces the records meanwhile (another count of profiles reallocates them).
    const uint32_t guard[5] = {kModeGuard, kModeGuard, kModeGuard, kModeGuard, kModeOnWord};
    const uint32_t zeros[5] = {};
    // The following run inside send, under the settings lock.
    auto shortCommand = [&](uint16_t value) {
        const TAGChanRecord& r = Rec();
        ++m_nCmdTotal[0];
        ++m_nCmdCycle[0];
        SendModuleCommandShort(r.nInput, r.nDevice, r.nChanOnDevice, value);
    };
    auto query11Value = [&]() -> uint16_t {
        if (m_nFirmware < 10201)
            return uint16_t(m_Caps.nFilterSetBase + uint16_t(m_nSlot < 0 ? 0 : m_nSlot));
        return 68;
    };
    auto filterSetCommand = [&]() {
        const TAGChanRecord& r = Rec();
        const uint32_t slotCount = std::min<uint32_t>(GetSlotCount(), 20);
        for (uint32_t s = 0; s < slotCount; ++s)
            if (m_Caps.nHighPass[s] == r.nHighPass && m_Caps.nLowPass[s] == r.nLowPass &&
                m_Caps.nSampling[s] == r.Osc[0].nBaseRate) {
                SendModuleCmd(9, 1, &s);
                break;
            }
    };
    // The calibrator's present state once more, without inverting it again on a repetition.
    auto calibratorState = [&]() {
        const TAGChanRecord& r = Rec();
        if (r.Calibr.bOn) {
            if ((r.nModuleFlags & MODFLAGS_CALIBR) == MODFLAGS_CALIBR) {
                if (r.Calibr.nMode == 0) {
                    const uint32_t words[2] = {r.Calibr.nAmpCode, 1};
                    SendModuleCmd(16, 2, words);
                } else if (r.Calibr.nMode == 3) {
                    const uint32_t word = r.Calibr.nMode3Param;
                    SendModuleCmd(28, 1, &word);
                }
            } else {
                ZKD_Drv_M_CStart(r.nInput, ChannelAddress(r));
            }
        } else {
            SendModuleCmd(17, 0, nullptr);
        }
    };
    auto send = [&](bool repeat) {
        switch (type) {
        case 0:
            SendCommand4();
            StopParametric();
            break;
        case 1:
            ApplySettings(0, 0, 0);
            break;
        case 2:
        case 15:
            SendTimeParams();
            break;
        case 3:
            SendCommand4();
            break;
        case 4:
            if (Rec().bEnabled)
                SendTimeParams();
            else
                SendCommand4();
            break;
        case 5:
            ApplySettings(1, 0, 0);
            break;
        case 6:
            if (repeat)
                calibratorState();
            else
                ToggleCalibrator();
            break;
        case 7:
            StopCalibrator();
            break;
        case 8:
            SendCalibSwitch(b, uint32_t(a));
            break;
        case 9:
            if (repeat)
                SendFilterTable();
            else
                m_nExpected = GetConfirmMask();
            break;
        case 10:
            if (repeat)
                m_nExpected = 0xFFFFFFFFu;
            shortCommand(0);
            break;
        case 11:
            if (repeat)
                m_nExpected = 1;
            shortCommand(query11Value());
            break;
        case 12:
        case 13:
        case 14:
            SendCommand24();
            break;
        case 17:
            m_nExpGroup = 6;
            shortCommand(64);
            shortCommand(65);
            break;
        case 18: {
            uint32_t words[5] = {guard[0], guard[1], guard[2], guard[3],
                                 repeat ? kModeRepeatWord : kModeOnWord};
            SendModuleCmd(27, 5, words);
            break;
        }
        case 19:
            SendModuleCmd(27, 5, zeros);
            filterSetCommand();
            break;
        default:
            break;
        }
    };

    if (type == 5) {
        if (ApplySettings(1, 0, 0) == 0) {
            CancelTimerOf(exchange);
            hard->SetChannelEvent(QString(), index, 1, 0, 0, round);
            return;
        }
    } else {
        const auto settings = LockSettings();
        send(false);
    }
    // A command that asks for no confirmation (a driver call such as a board calibrator's stop,
    // or module commands without a confirmation bit) is done once sent: waiting would only run
    // into the time-out, repeat it and finally mark the channel failed.
    if (m_nExpected.load() == 0 && m_nExpFilter.load() == 0 && m_nExpGroup.load() == 0 &&
        m_nExchange.load() == exchange) {
        CancelTimerOf(exchange);
        hard->SetChannelEvent(QString(), index, 1, 0, 0, round);
        return;
    }

    for (;;) {
        // Wait for the reply event or the timer.
        bool replied = false;
        for (;;) {
            if (hard->IsStopping()) {
                hard->SetChannelEvent(QString(), index, 1, 0, 0, round);
                return;
            }
            if (m_nExchange.load() != exchange)
                return;
            if (m_ReplyEvent.Wait(kWaitSlice) == WAIT_OBJECT_0) {
                replied = true;
                break;
            }
            if (m_nExchange.load() != exchange)
                return;
            // Complete while the reply event went elsewhere: the handler cancelled the timer.
            if (!m_bTimerArmed.load() && (m_nConfirmed & m_nExpected) == m_nExpected &&
                (m_nConfFilter & m_nExpFilter) == m_nExpFilter &&
                (m_nConfGroup & m_nExpGroup) == m_nExpGroup) {
                replied = true;
                break;
            }
            if (TimerDue())
                break;
        }
        CancelTimerOf(exchange);
        if (replied)
            return; // the record handler that delivered the last confirmation signals completion

        // The module's words, read under the settings lock: the window thread applies sheets and
        // profiles to the record meanwhile.
        const auto moduleText = [&](int kind) {
            const auto settings = LockSettings();
            return hard->GetModuleInfoText(this, kind, 0);
        };
        QString text = moduleText(type == 10 ? 3 : 2);
        if (type != 10)
            text += QString::fromUtf8(" принято: %1, повторов: %2.").arg(int32_t(m_nConfirmed.load())).arg(m_nRetry.load());
        if (m_nRetry > int32_t(hard->GetCmdAttempts()) || IsFailed()) {
            ++m_nCmdTotal[5];
            ++m_nCmdCycle[5];
            m_nConfirmed = m_nExpected.load();
            m_nConfFilter = m_nExpFilter.load();
            m_nConfGroup = m_nExpGroup.load();
            m_nFilterBank = 0;
            m_bBankReload = 0;
            if (type == 11) {
                text = moduleText(7);
                const auto settings = LockSettings();
                const TAGChanRecord& cur = Rec();
                text += QString::asprintf(" <%d %d %d>", int(cur.nHighPass), int(cur.Osc[0].nBaseRate),
                                          int(cur.nLowPass));
                ApplyFilterSet();
            } else if (type <= 8 || type >= 12) {
                {
                    const auto settings = LockSettings();
                    m_Caps.bFailed = 1;
                }
                if (kernel)
                    kernel->N_UpdateViewBar();
                text = moduleText(9);
            }
            hard->SetChannelEvent(text, index, 1, 0, type != 9 && type != 10, round);
            return;
        }
        ++m_nRetry;
        ++m_nCmdTotal[3];
        ++m_nCmdCycle[3];
        text += HardString(IDS_REPEATING);
        hard->WriteReportStr(text, 0);
        hard->SetChannelEvent(text, index, 0, m_nRetry != 1, 0, round);
        ArmTimer(timeout);
        if (m_nRetry == 1) {
            ++m_nCmdTotal[4];
            ++m_nCmdCycle[4];
            uint16_t input = 0, device = 0, channel = 0;
            {
                const auto settings = LockSettings();
                const TAGChanRecord& r = Rec();
                input = r.nInput;
                device = r.nDevice;
                channel = r.nChanOnDevice;
            }
            SendModuleCommand(input, device, channel, 0, 0, nullptr);
        } else {
            m_nConfirmed = 0;
            const auto settings = LockSettings();
            send(true);
        }
    }
}

// ---- Calibrator thread -----------------------------------------------------------------------------------

bool CChannel::ReportNoReply(uint16_t command, uint16_t count, const uint32_t* block)
{
    CZelkorHard* hard = Hard();
    if (!hard)
        return false;
    const TAGChanRecord& r = Rec();
    if (m_nRetry > int32_t(hard->GetCmdAttempts())) {
        hard->ShowErrorAsync(
            zk::FormatString<IDS_INPUT_FAULTY>(int(r.nDisplayNum)));
        return false;
    }
    hard->WriteReportStr(zk::FormatString<IDS_NO_CONFIRMATION>(int(r.nDisplayNum), int(m_nRetry.load())) +
                             HardString(IDS_REPEATING),
                         0);
    ++m_nRetry;
    if (m_nRetry == 1)
        SendModuleCommand(r.nInput, r.nDevice, 0, 0, 0, nullptr);
    else
        SendModuleCommand(r.nInput, r.nDevice, 0, command, count, block);
    return true;
}

void CChannel::CalibThreadProc()
{
    CZelkorHard* hard = Hard();
    struct SEnd {
        CChannel* ch;
        ~SEnd()
        {
            {
                std::lock_guard lock(ch->m_Lock);
                ch->m_bCalibThread = 0;
            }
            ch->m_bCalibRunning.store(0);
        }
    } end{this};
    auto stopRequested = [this] {
        std::lock_guard lock(m_Lock);
        return m_bCalibStop != 0;
    };
    if (!hard)
        return;
    const TAGChanRecord& r = Rec();
    if (!hard->SetDeviceMode(1, r.nInput, r.nDevice))
        return;
    {
        std::lock_guard lock(m_Lock);
        m_bCalibStop = 0;
    }
    const uint32_t timeout = CmdTimeout(hard);
    uint32_t block[7] = {0x16, 2, r.nChanOnDevice, 1, 0, 0, 0xFFFF};
    m_nRetry = 0;
    // Sends the block and waits for the channel's reply, repeating as ReportNoReply decides.
    auto exchange = [&]() -> bool {
        m_CalibReplyEvent.Reset();
        SendModuleCommand(r.nInput, r.nDevice, 0, 30, 7, block);
        for (;;) {
            CDeviceWait wait;
            bool got = false;
            while (wait.Spent() < timeout) {
                if (hard->IsStopping() || stopRequested())
                    return false;
                if (m_CalibReplyEvent.Wait(kWaitSlice) == WAIT_OBJECT_0) {
                    got = true;
                    break;
                }
            }
            if (got)
                return true;
            if (!ReportNoReply(30, 7, block))
                return false;
        }
    };
    for (;;) {
        if (hard->IsStopping())
            return;
        const DWORD w = m_CalibStopEvent.Wait(200);
        if (stopRequested())
            return;
        if (w == WAIT_OBJECT_0)
            break;
        block[4] = block[4] ? 0 : 1;
        if (!exchange())
            return;
    }
    block[4] = 0;
    exchange();
}
