// The hardware side of the status records in the acquisition stream: timer records (device
// failures confirmed by two equal reports, the channels' preamplifier power), synchronisation
// timer records (login progress, the synchronisation master check), command records (channel
// acknowledgements, packet statistics, a failed channel switched off), the statistics of the
// service page and the replay of stored command records into the channel records.
//
// The handlers run on the poll thread or on a network reader thread, in every system state; they
// only touch the confirmation records under the manager's lock and signal events.
#include "ZelkorHard.h"

#include "HardDialogs.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Passed to OnDriverError with a failure found in a timer record; a result of 0 from there makes
// OnTimerRecord disable the device.
constexpr uint32_t EV_FAILED = 4115;

// Each format belongs to a particular asprintf call, so the number, order and types of its fields
// must match the arguments there. kInputStats, for example, takes int, int and long, and
// kChannelFailed takes UTF-8 bytes.
const char* const kLoginError = "Зафиксирована ошибка логина на входе %02d (код %u)!";
const char* const kSyncPackets = "Ошибка приёма пакетов синхронизации на входе %02d!";
const char* const kSyncMaster = "Ошибка мастера синхронизации %d, работа невозможна!";
const char* const kPacketLoss = " потеряно пакетов: %.1f%%!";
const char* const kModuleOnLine = "Вход %02d линия %d модуль %d версия: ";
const char* const kModuleNoLine = "линия %d модуль %d версия: ";
const char* const kChannelFailed = "Модуль %s вышел из строя и выключен!";
const char* const kInputStats =
    "Статистика входа %02d: текущий статус синхронизации - %d, отказов синхронизации - %ld";

// Copies the two bytes instead of casting the pointer, because the offset need not be aligned for
// a 16-bit read. The value is taken in the machine's byte order, and the caller must make sure
// that the record reaches offset + 2.
uint16_t Word(const void* record, size_t offset)
{
    uint16_t v = 0;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

} // namespace

// Translates a command into the bits of the replies that confirm it; 0 stands for a command
// without an entry here. Code 24 gives 24, which is two bits, 16 and 8, while the other results
// are one bit each.
uint32_t CZelkorHard::ConfirmBitsOfCommand(uint16_t code, const uint16_t* data)
{
    switch (code) {
    case 2:
        return 2;
    case 10:
        return 64;
    case 24:
        return 24;
    case 30:
        // Code 30 can be told apart only by its data words, so without data there is nothing to
        // await.
        if (!data)
            return 0;
        if (data[0] == 0x15 && data[1] == 0x11)
            return 128;
        // The fourth word is read only after the first two have matched. Data starting with 0x15,
        // 2 must therefore hold at least four words; for the other beginnings two are enough.
        if (data[0] == 0x15 && data[1] == 2 && data[3] == 0x1C)
            return 256;
        if (data[0] == 0x15 && data[1] == 2 && data[3] == 1)
            return 512;
        if (data[0] == 0x16 && data[1] == 8)
            return 128; // ADC re-initialisation of a module
        return 0;
    default:
        return 0;
    }
}

// ---- Timer records ------------------------------------------------------------------------------

void CZelkorHard::OnTimerRecord(uint32_t input, const void* record, uint16_t status, uint16_t failFlags,
                                uint16_t power)
{
    // The whole word is kept for the driver calls below; its upper half is the device address, so
    // 0x01050003 belongs to address 0x0105.
    uint32_t deviceWord = 0;
    std::memcpy(&deviceWord, record, sizeof deviceWord);
    const uint32_t address = deviceWord >> 16;
    const int index = FindDevice(input, address);
    // Records of a device that is not in the table, or is in state 4, are dropped before they can
    // touch the amplifier mode or the failure table.
    if (index < 0 || DeviceState(uint32_t(index)) == 4)
        return;
    const uint32_t n = uint32_t(index);
    const uint32_t display = DisplayOf(n);
    // A device without an entry in the flag table gets 0, which turns off both the power part and
    // the failure part below.
    const uint16_t flags2 = n < m_arDevFlags2.size() ? m_arDevFlags2[n] : 0;

    // The intermediate amplifier's power decides the channels' preamplifier mode.
    if (flags2 & 0x20) {
        // The sense is inverted: bit 0x100 set gives mode 0, clear gives mode 1. The mode goes to
        // each channel whose current record carries this device's display number.
        const int32_t on = (power & 0x100) ? 0 : 1;
        for (uint32_t c = 0; c < m_nMaxChannel && c < m_Channels.size(); ++c)
            if (CChannel* ch = m_Channels[c].get();
                ch && ch->HasRecords() && ch->Rec().nDisplayNum == display)
                ch->SetPreampMode(on);
        if (m_pDialogs)
            m_pDialogs->TimerStateChanged();
    }
    // Without bit 0x10 the status is not evaluated, and the stored failure of the device stays as
    // it was.
    if (!(flags2 & 0x10))
        return;

    // The mask drops bits 3 and 7 of the upper status byte: a status of 0x2A00 becomes 0x22, one
    // of the four values taken as no failure.
    const uint8_t s = uint8_t((status >> 8) & 0x77);
    if (s == 0x00 || s == 0x04 || s == 0x20 || s == 0x22) {
        // In state 5 a record without failure also serves as a possible confirmation of the
        // command the device was given.
        if (DeviceState(n) == 5)
            CheckCommandConfirm(input, address, 0);
    } else if (OnDriverError(input, EV_FAILED, deviceWord, s, failFlags) == 0) {
        ZKD_Drv_M_Disable(input, deviceWord);
    }
    // The failure type takes effect only when the next record of the device repeats it.
    std::lock_guard lock(m_Lock);
    // Stored last, so that the table still holds the previous record's value while OnDriverError
    // runs above. Values without failure are stored too, and one of them between two equal
    // failures breaks the repetition. New entries start at 0, which is itself a value without
    // failure.
    if (m_arLastFailure.size() <= n)
        m_arLastFailure.resize(n + 1, 0);
    m_arLastFailure[n] = s;
}

// ---- Synchronisation timer records ---------------------------------------------------------------------

void CZelkorHard::OnSyncTimerStatus(uint32_t input, uint32_t address, uint16_t progress, uint16_t mode)
{
    // Outside a network check, only the device being queried may move the progress window.
    if (!m_bNetCheck && (input != m_nQueriedInput || address != m_nQueriedDevice))
        return;
    if (!m_hProgressWnd || m_nProgressMode == 2)
        return;
    const int index = FindDevice(input, address);
    uint16_t step = uint16_t(progress & 0xFF);
    if (m_bFullSetup) {
        if (index < 0 || m_arDevStates.empty())
            return;
        const uint32_t i = uint32_t(index);
        const uint32_t state = DeviceState(i);
        // State 8 is what the login error below sets. Leaving here keeps later records of the same
        // device from reporting that error again.
        if (state == 8)
            return;
        const uint16_t low = uint16_t(progress & 0xFF);
        const uint16_t kind = i < m_arDevKinds.size() ? m_arDevKinds[i] : 0;
        bool loginError = false;
        {
            std::lock_guard lock(m_Lock);
            if (i >= m_arCmdRecords.size())
                return;
            SCommandRecord& rec = m_arCmdRecords[i];
            // Counts how often the status repeats without progress. Only kind 6 outside state 7
            // counts; for other kinds the counter is held at 0 and can never reach the limit.
            if (low == rec.nSyncStatus && state != 7)
                rec.nSyncRepeat = kind == 6 ? uint16_t(rec.nSyncRepeat + 1) : 0;
            else
                rec.nSyncRepeat = 0;
            // A status that is new sets the counter to 0, and the sixth repetition after it, the
            // seventh equal record in a row, is the login error. The wait event is not set in that
            // case.
            if (rec.nSyncRepeat >= 6) {
                loginError = true;
            } else {
                rec.nSyncStatus = low;
                if ((state == 4 || state == 5 || state == 7) && i < m_arWaitEvents.size())
                    m_arWaitEvents[i]->Set();
            }
        }
        // The lock is already released here: the flag carries the decision out of the block so
        // that the report, the clearing of the login value and the change of state run without it.
        // The message and ClearLoginValue count devices from 1, SetDeviceState from 0.
        if (loginError) {
            PostProgress(WPARAM(-2), LPARAM(i + 1));
            if (i < m_arDisplayNums.size() && m_arDisplayNums[i] != 0)
                WriteReportStr(
                    QString::asprintf(kLoginError, int(m_arDisplayNums[i]), unsigned(progress >> 8)), 0);
            ClearLoginValue(i + 1);
            SetDeviceState(i, 8);
            return;
        }
    } else if (progress < m_nModuleTestLen) {
        step = progress;
    }
    // Tested late on purpose of order: in mode 3 nothing is posted, but the full set-up above has
    // already updated its records and woken its waiter.
    if (index < 0 || m_nProgressMode == 3)
        return;
    WPARAM w = step;
    // In mode 4 the step is replaced by a verdict: -1 if one of the two low mode bits is set, -2
    // if neither is.
    if (m_nProgressMode == 4)
        w = (mode & 3) ? WPARAM(-1) : WPARAM(-2);
    PostProgress(w, LPARAM(index + 1));
}

// Collects one report per device and judges them together once the round is complete. What is to
// be shown is gathered in two locals under the lock and sent out after it is released, so the lock
// is not held while reporting.
void CZelkorHard::OnSyncError(uint32_t input, uint32_t address, uint16_t syncWord)
{
    QString boxText;
    std::vector<uint32_t> failedDisplays;
    {
        std::lock_guard lock(m_Lock);
        if (m_arSyncRecords.empty())
            return;
        // Every device of the list has its record from the first report on, so that the check
        // waits for all of them (a device that is not in the list takes a slot after the last).
        if (!m_arSyncRecords[0].bUsed) {
            const size_t n =
                std::min(m_arSyncRecords.size(), std::min<size_t>(m_nDevices, m_arDeviceTable.size()));
            for (size_t k = 0; k < n; ++k) {
                m_arSyncRecords[k] = SSyncRecord{};
                m_arSyncRecords[k].bUsed = 1;
                m_arSyncRecords[k].nInput = m_arDeviceTable[k] >> 16;
                m_arSyncRecords[k].nAddress = uint16_t(m_arDeviceTable[k] & 0xFFFF);
            }
        }
        // The record of the device, or a new one after the last used.
        SSyncRecord* rec = nullptr;
        size_t used = 0;
        for (size_t k = 0; k < m_arSyncRecords.size(); ++k) {
            SSyncRecord& r = m_arSyncRecords[k];
            // Used records lie without gaps from the start of the table, so the first unused one
            // ends the search and is where a new device goes.
            if (!r.bUsed)
                break;
            used = k + 1;
            if (r.nInput == input && r.nAddress == address) {
                rec = &r;
                break;
            }
        }
        if (!rec) {
            // With no free record left the report is dropped, and the round stays as it was.
            if (used >= m_arSyncRecords.size())
                return;
            rec = &m_arSyncRecords[used];
            rec->bUsed = 1;
            rec->nInput = input;
            rec->nAddress = uint16_t(address);
            used += 1;
        } else {
            // The search stopped at the match, so its count covers only the records up to there.
            // The loops below need the number of all used records and it is counted again.
            used = 0;
            for (const SSyncRecord& r : m_arSyncRecords)
                used += r.bUsed ? 1 : 0;
        }
        // The upper byte is the state and the lower the counter: 0x0142 gives state 1 and counter
        // 66. A second report of the same device before the round is complete overwrites the
        // first.
        rec->nState = uint8_t(syncWord >> 8);
        rec->nCounter = uint8_t(syncWord & 0xFF);
        rec->bReceived = 1;

        // Wait for every device's record.
        for (size_t k = 0; k < used; ++k)
            if (!m_arSyncRecords[k].bReceived)
                return;
        uint32_t masters = 0;
        int32_t c = 0;
        for (size_t k = 0; k < used; ++k)
            if (m_arSyncRecords[k].nState == 0) {
                ++masters;
                c = m_arSyncRecords[k].nCounter;
            }
        // A round is in order only with exactly two devices in state 0. The others are then
        // measured against c, the counter of the last of those two in the table.
        if (masters == 2) {
            for (size_t k = 0; k < used; ++k) {
                SSyncRecord& r = m_arSyncRecords[k];
                // Clearing the mark starts the next round: each device has to report again before
                // the next judgement.
                r.bReceived = 0;
                // A deviation of up to 3 is accepted: with c = 100 a counter of 103 passes and 104
                // fails.
                if (r.nState != 0 && std::abs(int32_t(r.nCounter) - c) > 3) {
                    ++r.nFailures;
                    // Each failed round raises the failure count, but the message goes out only
                    // when the verdict changes to 2. A good round sets it back to 1, so a later
                    // failure is reported again.
                    if (r.nVerdict != 2) {
                        const int d = FindDevice(r.nInput, r.nAddress);
                        failedDisplays.push_back(d >= 0 ? DisplayOf(uint32_t(d)) : 0);
                        r.nVerdict = 2;
                    }
                } else {
                    r.nVerdict = 1;
                }
            }
        } else {
            // With a wrong number of masters every used device gets verdict 2. Here the failure
            // count rises only on the change of verdict, and the box appears only if at least one
            // device changed, so a lasting fault is shown once.
            bool changed = false;
            for (size_t k = 0; k < used; ++k) {
                SSyncRecord& r = m_arSyncRecords[k];
                r.bReceived = 0;
                if (r.nVerdict != 2) {
                    r.nVerdict = 2;
                    ++r.nFailures;
                    changed = true;
                }
            }
            if (changed)
                boxText = QString::asprintf(kSyncMaster, masters > 2 ? 2 : 1);
        }
    }
    for (const uint32_t d : failedDisplays)
        WriteReportStr(QString::asprintf(kSyncPackets, int(d)), 0);
    if (!boxText.isEmpty())
        ShowErrorAsync(boxText);
}

// ---- Command records --------------------------------------------------------------------------------

int CZelkorHard::SetChannelEvent(const QString& text, uint32_t channel, int set, int count, int show,
                                 uint32_t round)
{
    uint32_t progress = 0; // the progress window's new total, sent outside the lock
    // The replies the channel's command awaits, read before the events' lock: the settings lock
    // comes before it (a module's filter report sets a channel's event under the settings lock).
    uint32_t awaited = 57;
    // The mask is needed only when an event is reset for a counted command. A channel without
    // records keeps the 57 set above.
    if (!set && count) {
        const CChannel* ch = channel < m_Channels.size() ? m_Channels[channel].get() : nullptr;
        if (ch && ch->HasRecords())
            awaited = ch->GetConfirmMask();
    }
    {
        std::lock_guard lock(m_ChanEventLock);
        // An exchange whose caller no longer waits for it (its round is not the one in force): the
        // events belong to another caller's command now and are not touched; the message of its
        // thread still goes out.
        const bool stale = round != m_nChanEventRound;
        if (!stale) {
            // An index without an event ends the call with 0, and the message is not shown even if
            // show is set.
            if (channel >= m_arChanEvents.size())
                return 0;
            platform::CEvent* e = m_arChanEvents[channel].get();
            if (set) {
                e->Set();
            } else {
                e->Reset();
                // Adds to a running total over all channels sent so far: 57 after 57 makes 114,
                // and the window is then sent 115.
                if (m_hProgressWnd && count)
                    progress = m_nAckExpected += awaited;
            }
        }
    }
    if (progress)
        platform::CheckWaitForUi("the progress window's count of awaited replies");
    // SendMessage returns only after the window's thread has handled the message. Sent under the
    // events' lock, it would block for good if that thread were waiting for the same lock.
    if (progress && m_hProgressWnd)
        SendMessage(m_hProgressWnd, WM_LOAD_PROGRESS, WPARAM(progress + 1), 1);
    if (show)
        return ShowErrorAsync(text);
    return 1;
}

void CZelkorHard::OnChannelCommand(uint32_t channel, uint32_t kind)
{
    if (channel >= m_nMaxChannel || channel >= m_Channels.size())
        return;
    CChannel* ch = m_Channels[channel].get();
    if (!ch || !ch->HasRecords())
        return;
    // Calibration replies go to the channel itself and involve neither the events nor the progress
    // count.
    if (kind == 2) {
        ch->OnCalibReply(2);
        return;
    }
    bool waiting = false;
    {
        std::lock_guard lock(m_ChanEventLock);
        waiting = channel < m_arChanEvents.size();
    }
    if (!waiting)
        return;
    // The round is taken before the reply can complete the exchange: once it is complete its
    // thread may end and its caller go on to the next command in a new round.
    const uint32_t round = ch->m_nEventRound.load();
    // The event is set only when OnCommandReply reports the exchange as complete. The round read
    // above goes along so that SetChannelEvent can recognise a late reply and leave the events of
    // a newer command alone.
    if (ch->OnCommandReply(kind))
        SetChannelEvent(QString(), channel, 1, 0, 0, round);
    if (kind == 31 && m_hProgressWnd) {
        // The acknowledgements still awaited after this one: the last one fills the window's bar.
        const uint32_t expected = m_nAckExpected.load();
        const uint32_t before = m_nAckReceived.load();
        // Replies beyond the expected number are neither counted nor posted, which also keeps the
        // unsigned subtraction from wrapping. With 10 expected and 3 received, this reply makes 4
        // and posts 6.
        if (before < expected) {
            m_nAckReceived = before + 1;
            PostProgress(WPARAM(expected - before - 1), 1);
        }
    }
}

void CZelkorHard::OnServiceInfoRecord(uint32_t input, uint32_t address, uint32_t channelNumber,
                                      uint32_t packets)
{
    uint32_t index = 0;
    // Channels are numbered from 1 in the lower half of the address word but from 0 in the record:
    // address 0x0105 with channel 0 is looked up as 0x01050001.
    const CChannel* ch = FindChannelByAddress(input, (address << 16) | (channelNumber + 1), &index);
    if (!ch)
        return;
    // A test length of 0 would make the division below meaningless, so 1000 stands in. With that
    // length 950 packets are reported as a loss of 5.0%.
    const double length = m_nModuleTestLen ? double(m_nModuleTestLen) : 1000.0;
    const QString loss = QString::asprintf(kPacketLoss, (1.0 - double(packets) / length) * 100.0);
    const TAGChanRecord& r = ch->Records()[0];
    int32_t e = int32_t(r.nChanOnDevice) - 1;
    QString text;
    if (r.nLine != 0) {
        text = QString::asprintf(kModuleOnLine, int(r.nDisplayNum), int(r.nLine), int(ModuleOnItsLine(r)));
    } else {
        text = QString::asprintf(kModuleNoLine, int(r.nDisplayNum), int(e + 1));
    }
    WriteReportStr(text + loss, 0);
}

int32_t CZelkorHard::ModuleOnItsLine(const TAGChanRecord& r) const
{
    int32_t e = int32_t(r.nChanOnDevice) - 1;
    const int d = FindDevice(r.nInput, r.nDevice);
    const uint32_t lines =
        d >= 0 && size_t(d) < m_arModulesPerLine.size() ? m_arModulesPerLine[size_t(d)] : 0;
    // Four bytes fit into the word, hence the limit of 4. For an unknown device the word is 0 and
    // nothing is subtracted.
    for (uint32_t l = 1; l < r.nLine && l <= 4; ++l)
        e -= int32_t((lines >> (8 * (l - 1))) & 0xFF);
    return e;
}

void CZelkorHard::OnChannelToggleRecord(uint32_t channel)
{
    if (channel >= m_nMaxChannel || channel >= m_Channels.size())
        return;
    CChannel* ch = m_Channels[channel].get();
    if (!ch || !ch->HasRecords())
        return;
    {
        const auto settings = CChannel::LockSettings();
        TAGChanRecord& r = ch->Rec();
        // The record inverts the flag rather than clearing it, so a second one for the same
        // channel would enable it again. The settings lock covers this change alone and is
        // released before the kernel and the command are called.
        r.bEnabled = r.bEnabled ? 0 : 1;
    }
    if (m_pKernel)
        m_pKernel->N_UpdateViewBar();
    // The command goes to the device only during a running measurement that is not paused;
    // otherwise the change stays in the record and the view.
    if (m_bRunning && !m_bPaused)
        StartChannelCommand(4, int32_t(channel));
    // The temporary byte array lives until the end of the whole expression, so the pointer passed
    // for %s is still valid while the text is formatted.
    ShowErrorAsync(QString::asprintf(kChannelFailed, GetChanString(channel, 0, 1, -1).toUtf8().constData()));
}

void CZelkorHard::GetInputStatistics()
{
    for (uint32_t c = 0; c < m_nMaxChannel && c < m_Channels.size(); ++c)
        if (const CChannel* ch = m_Channels[c].get(); ch && ch->HasRecords())
            WriteReportStr(GetModuleInfoText(ch, 4, 0), 0);
    if (!IsNetModuleSystem())
        return;
    // The records are copied under the lock and reported from the copy, so the lock is not held
    // while the lines are written.
    std::vector<SSyncRecord> records;
    {
        std::lock_guard lock(m_Lock);
        records = m_arSyncRecords;
    }
    for (const SSyncRecord& r : records) {
        if (!r.bUsed)
            continue;
        const int d = FindDevice(r.nInput, r.nAddress);
        WriteReportStr(QString::asprintf(kInputStats, int(d >= 0 ? DisplayOf(uint32_t(d)) : 0),
                                         int(r.nVerdict), long(r.nFailures)),
                       0);
    }
}

// ---- Replay of stored command records -----------------------------------------------------------------

int CZelkorHard::DecodeServiceRecord(const void* record, uint32_t* out)
{
    // A return of 1 means that out holds a new threshold or gain for the caller; 0 covers both
    // refused records and those applied to the channel without a value to hand back.
    if (!record || !out)
        return 0;
    // The caller's record must be at least 28 bytes long. The copy is needed because two bytes may
    // be cleared below, and the stored record must stay unchanged.
    uint8_t rec[28];
    std::memcpy(rec, record, sizeof rec);
    const uint32_t index = Word(rec, 8);
    if (index >= m_nMaxChannel || index >= m_Channels.size())
        return 0;
    CChannel* ch = m_Channels[index].get();
    if (!ch || !ch->HasRecords())
        return 0;
    TAGChanRecord& r = ch->Rec();
    // For a module without the extended flags, bytes 22 and 23 are set to 0. This has to happen
    // before the fields are extracted, so that whatever the record holds there does not get into
    // the settings.
    if (!HasModuleFlags(r.nModuleFlags, MODFLAGS_EXTENDED))
        std::memset(rec + 22, 0, 2);
    const uint16_t kind = Word(rec, 10);
    auto field = [&](uint8_t code) { return zk::records::ExtractChData(rec + 12, code); };
    const uint16_t w12 = Word(rec, 12);
    const uint16_t w14 = Word(rec, 14);
    const uint16_t w16 = Word(rec, 16);
    const uint16_t w18 = Word(rec, 18);
    switch (kind) {
    case 3:
    case 18:
        r.bEnabled = 1;
        *out = field(24);
        // Goes through SetThreshold, while the three fields after it are written straight into the
        // record.
        ch->SetThreshold(*out);
        r.nMaxDuration = field(23);
        r.nPulseCtrl = field(22);
        r.nDeadTime = field(21);
        return 1;
    case 4:
        r.bEnabled = 0;
        return 0;
    case 5:
    case 6: {
        TAGOscSettings& o = r.Osc[kind == 5 ? 0 : 1];
        o.bOn = 1;
        o.nThreshADC = field(24);
        const uint32_t base = o.nBaseRate ? o.nBaseRate : 1000;
        // The word is a divisor of the base rate: 1000 with 4 gives 250. A 0 leaves the base rate
        // and avoids the division.
        o.nRate = w14 ? base / w14 : base;
        // The integer division cuts the result to a whole hundred: 1000 gives 11000, while 250
        // gives 2750 and is cut to 2700.
        o.nPoints = (uint32_t(w16) * 11 / 100) * 100;
        // The second Osc takes the pretrigger in any case, the first only while its bPretrigOff is
        // 0; otherwise the earlier value stays.
        if (kind == 6 || r.Osc[0].bPretrigOff == 0)
            o.nPretrigger = w18;
        return 0;
    }
    case 9: {
        static const uint32_t highPass[4] = {100, 30, 50, 150};
        static const uint32_t lowPass[4] = {500, 350, 250, 100};
        // A nonzero word gives the filter value directly; a 0 falls back to a two-bit code in the
        // first word, bits 0 and 1 for the high-pass and bits 2 and 3 for the low-pass. With both
        // words 0, a code word of 6 selects 50 and 350.
        r.nHighPass = w14 ? w14 : highPass[w12 & 3];
        r.nLowPass = w16 ? w16 : lowPass[(w12 >> 2) & 3];
        return 0;
    }
    case 10: {
        const uint16_t k = w12;
        // Inputs of 4 and above are ignored, since the record has four.
        if (k < 4) {
            TAGParInput& p = r.Par[k];
            p.bEnabled = 1;
            // A mantissa of 0 is replaced by 5. The casts restore the sign, so a power of 0xFFFF
            // is stored as -1.
            p.nRateMant = int16_t(w14 ? w14 : 5);
            p.nRatePow = int16_t(w16);
            p.fGain = float(w18);
        }
        return 0;
    }
    case 14:
        *out = w12;
        // The gain is passed on through SetGain and also handed back in out, so the caller learns
        // of the change by the return of 1.
        ch->SetGain(int32_t(w12));
        return 1;
    case 24:
        r.Osc[0].bOn = 0;
        return 0;
    case 25:
        r.Osc[1].bOn = 0;
        return 0;
    default:
        return 0;
    }
}
