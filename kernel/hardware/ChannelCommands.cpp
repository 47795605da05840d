// What a channel sends to its device: the driver's per-channel setting calls and the module
// commands of the settings transfer, the calibrator and the parametric inputs, the filter-table
// upload and the filter-bank check. Every module command with a confirmation sets its bit (1 shl
// the command number) in the channel's expected-confirmations mask before it is sent, so that the
// reply, which may arrive at once on the acquisition thread, finds it expected.
#include "Channel.h"

#include "ModuleCommands.h"
#include "ZelkorHard.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/Kernel.h"
#include "kernel/OrveskApp.h"

#include <algorithm>
#include <cstring>
#include <random>

using namespace zk::hard;

namespace
{

// Gives the hardware manager, or null while there is no kernel. Callers test the result: without a
// manager the channel counts as not paused, and the steps that need one are left out.
CZelkorHard* Hard()
{
    CKernel* kernel = GetOrveskApp().GetKernel();
    return kernel ? kernel->GetHardPtr() : nullptr;
}

// True when every bit of the mask is set, so a mask of several bits is not met by one of them; the
// capability tests below with a plain "&" are met by any bit.
bool Has(uint16_t flags, uint16_t mask)
{
    return (flags & mask) == mask;
}

// Kinds whose settings go by channel to the driver's calibrator and parametric calls.
bool PlainKind(uint16_t kind)
{
    return kind < 2 || kind == 6;
}

// The module command numbers of this file.
enum : uint16_t {
    CMD_NOP = 0,
    CMD_OFF = 4,
    CMD_FILTER_SET = 9,
    CMD_PAR_START = 10,
    CMD_PAR_STOP = 11,
    CMD_CALIB_ON = 16,
    CMD_CALIB_OFF = 17,
    CMD_TIME = 18,
    CMD_OSC_STOP = 24,
    CMD_MODE = 27,
    CMD_CALIB_MODE3 = 28,
    CMD_FILTER_TABLE = 31,
};

// Commands whose confirmation is flagged in the expected mask.
bool Flagged(uint16_t code)
{
    // The command number is used as a shift count in a 32-bit mask, so it must stay below 32.
    // CMD_FILTER_TABLE falls to the default: an upload sends it many times over and leaves the
    // expected mask as it was. A new command whose reply is to be awaited through the mask has to
    // be listed here.
    switch (code) {
    case CMD_OFF:
    case CMD_FILTER_SET:
    case CMD_PAR_START:
    case CMD_PAR_STOP:
    case CMD_CALIB_ON:
    case CMD_CALIB_OFF:
    case CMD_TIME:
    case CMD_OSC_STOP:
    case CMD_MODE:
    case CMD_CALIB_MODE3:
        return true;
    default:
        return false;
    }
}

uint32_t RandomWord()
{
    // One generator per thread, seeded at its first use, so that no lock is needed around it.
    static thread_local std::minstd_rand gen{std::random_device{}()};
    return uint32_t(gen() & 0xFFFF);
}

} // namespace

// Addresses the command from the current record; toDevice replaces the channel number by 0.
// Command 18, for example, sets bit 0x40000 of the mask. The counters are raised before the send,
// so they count attempts whatever the result, and the expected bit is not taken back when the send
// reports a failure.
int32_t CChannel::SendModuleCmd(uint16_t code, uint16_t n, const uint32_t* words, bool toDevice)
{
    // The lock is recursive: most callers in this file already hold it, which also keeps the
    // record the same from their first test to the last command.
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    if (Flagged(code))
        m_nExpected |= 1u << code;
    ++m_nCmdTotal[0];
    ++m_nCmdCycle[0];
    return SendModuleCommand(r.nInput, r.nDevice, toDevice ? 0 : r.nChanOnDevice, code, n, words);
}

uint32_t CChannel::GetConfirmMask() const
{
    const auto settings = LockSettings();
    const uint16_t kind = GetDeviceKind();
    // 65 is bits 0 and 6, 57 is bits 0, 3, 4 and 5. Kind 6 changes over at firmware 10304: 10303
    // still gives 57.
    return kind == 7 || (kind == 6 && m_nFirmware >= 10304) ? 65 : 57;
}

// ---- Driver settings ---------------------------------------------------------------------------

void CChannel::SendGain()
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    const uint16_t kind = GetDeviceKind();
    // Kinds 0, 1 and 6 take the stored gain as it is; the others take it relative to their
    // reference, shifted by 34. A gain of 40 with a reference of 26 gives 48. SendTimeParams sends
    // the gain by the same formula, so the two must be changed together.
    const int32_t gain = (kind == 0 || kind == 1 || kind == 6) ? r.nGain : r.nGain - r.nGainRef + 34;
    ZKD_Drv_M_SetGain(r.nInput, ChannelAddress(r), gain);
}

void CChannel::StartOsc()
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    // The record counts oscillographs from 0, the driver from 1.
    for (uint32_t n = 0; n < 2; ++n)
        if (r.Osc[n].bOn)
            ZKD_Drv_M_OStartEx(r.nInput, ChannelAddress(r), n + 1, 0);
}

void CChannel::ApplyOscSettings(int thresholdsOnly, int start)
{
    const auto settings = LockSettings();
    if (IsFailed() || !HasRecords())
        return;
    const TAGChanRecord& r = Rec();
    const uint32_t address = ChannelAddress(r);
    for (uint32_t n = 0; n < 2; ++n) {
        const TAGOscSettings& o = r.Osc[n];
        // The channel's threshold is used only when the oscillograph follows it with an offset of
        // 0. With any other offset the oscillograph's stored threshold is sent as it stands; the
        // offset is not added here. ApplySettings makes the same choice.
        const uint32_t threshold = !o.bFollowThresh || o.nThreshOffset != 0 ? o.nThreshADC : r.nThreshADC;
        ZKD_Drv_M_SetOThresh(r.nInput, address, n + 1, threshold);
        if (thresholdsOnly)
            continue;
        ZKD_Drv_M_SetOSize(r.nInput, address, n + 1, o.nPoints);
        // The driver takes a divider of the base rate: 10000 with a rate of 2000 gives 5. The
        // division drops the remainder, and a rate of 0 is sent as divider 1 instead of dividing
        // by zero.
        ZKD_Drv_M_SetOScale(r.nInput, address, n + 1, o.nRate ? o.nBaseRate / o.nRate : 1);
        ZKD_Drv_M_SetOPre(r.nInput, address, n + 1, o.bPretrigOff ? 0 : o.nPretrigger);
        ZKD_Drv_M_SetOSync(r.nInput, address, n + 1, 2 * o.nSyncMode);
    }
    if (start)
        StartOsc();
}

// Works in a fixed order: what was switched off is stopped, then the values are set, then the
// inputs, time parameters and calibrator are started, so that they start with the new values. Of
// the change flags only m_bZeroChanged is cleared here; the record's flags stay set for the caller
// to clear. The result is the whole expected mask, including bits set before this call, while the
// oscillograph-only path returns 0.
uint32_t CChannel::ApplySettings(int all, int oscOnly, int startOsc)
{
    const auto settings = LockSettings();
    if (IsFailed() || !HasRecords())
        return 1;
    CZelkorHard* hard = Hard();
    TAGChanRecord& r = Rec();
    const uint32_t address = ChannelAddress(r);
    const uint16_t kind = GetDeviceKind();
    const bool paused = hard && hard->m_bPaused;

    // Oscillographs only: their thresholds (and the time parameters when the main settings changed).
    if (oscOnly) {
        if (r.bMainChanged)
            SendTimeParams();
        for (uint32_t n = 0; n < 2; ++n) {
            const TAGOscSettings& o = r.Osc[n];
            const uint32_t threshold = !o.bFollowThresh || o.nThreshOffset != 0 ? o.nThreshADC : r.nThreshADC;
            ZKD_Drv_M_SetOThresh(r.nInput, address, n + 1, threshold);
        }
        if (startOsc)
            StartOsc();
        return 0;
    }

    // Only a transfer of changes stops anything first. A disabled channel has to be switched off
    // by command 4, because SendTimeParams sends nothing for it.
    if (!all) {
        if (r.bEnableChanged && !r.bEnabled && !paused)
            SendCommand4();
        if (r.Par[0].bChanged)
            StopParametric();
        if (r.Calibr.bSwitched) {
            // Tells the other channels to stop; the counterpart with 1 is in StartCalibrator.
            // StopCalibrator then does nothing if the record still has the calibrator on, and the
            // restart is left to StartCalibrator below.
            if (Has(r.nModuleFlags, MODFLAGS_CALIBR) && r.Calibr.nMode == 0 && hard)
                hard->SendCalibToOthers(m_nChannel, 0);
            StopCalibrator();
        }
    }

    // For the remaining kinds m_bZeroChanged is neither used nor cleared.
    if ((kind >= 2 && kind <= 5) || kind == 7) {
        if (all || m_bZeroChanged) {
            ZKD_Drv_M_SetZero(r.nInput, address, r.nZeroOffset);
            m_bZeroChanged = 0;
        }
    }

    for (uint32_t n = 0; n < 2; ++n) {
        const TAGOscSettings& o = r.Osc[n];
        if (all || o.bChanged) {
            const uint32_t threshold = !o.bFollowThresh || o.nThreshOffset != 0 ? o.nThreshADC : r.nThreshADC;
            ZKD_Drv_M_SetOThresh(r.nInput, address, n + 1, threshold);
            ZKD_Drv_M_SetOSize(r.nInput, address, n + 1, o.nPoints);
            ZKD_Drv_M_SetOScale(r.nInput, address, n + 1, o.nRate ? o.nBaseRate / o.nRate : 1);
            ZKD_Drv_M_SetOPre(r.nInput, address, n + 1, o.bPretrigOff ? 0 : o.nPretrigger);
            // An oscillograph without changes of its own still needs a new threshold when it
            // follows the channel, since the main settings include the channel's threshold.
            ZKD_Drv_M_SetOSync(r.nInput, address, n + 1, 2 * o.nSyncMode);
        } else if (r.bMainChanged && o.bFollowThresh) {
            const uint32_t threshold = o.nThreshOffset != 0 ? o.nThreshADC : r.nThreshADC;
            ZKD_Drv_M_SetOThresh(r.nInput, address, n + 1, threshold);
        }
    }

    if (PlainKind(kind) && (all || r.Calibr.bChanged)) {
        ZKD_Drv_M_SetCAmp(r.nInput, address, r.Calibr.nAmpCode);
        // Integer division: a divider of 1 gives 5, 2 gives 2, and 0 is taken as 5.
        ZKD_Drv_M_SetCSpeed(r.nInput, address, r.Calibr.nPeriodDiv ? 5 / r.Calibr.nPeriodDiv : 5);
    }

    // Parametric inputs: of the channel for the plain kinds, else of the device on its first channel.
    const bool plain = PlainKind(kind);
    // For the other kinds the two inputs belong to the device, so only its first channel sets
    // them, under an address with the device number in the upper half and 0 below: device 3 gives
    // 0x30000. StartParametric and StopParametric use the same address.
    if (plain || r.nChanOnDevice == 1) {
        const uint32_t inputs = plain ? 4 : 2;
        const uint32_t parAddress = plain ? address : (uint32_t(r.nDevice) << 16);
        for (uint32_t n = 0; n < inputs; ++n) {
            const TAGParInput& p = r.Par[n];
            if (!all && !p.bChanged)
                continue;
            ZKD_Drv_M_SetPGain(r.nInput, parAddress, n + 1, p.fGain);
            // Two 16-bit halves, mantissa low and power high. The casts to uint16_t stop a
            // negative value from spreading its sign over the other half: mantissa 5 with power -1
            // gives 0xFFFF0005.
            ZKD_Drv_M_SetPSpeed(r.nInput, parAddress, n + 1,
                                uint32_t(uint16_t(p.nRateMant)) | (uint32_t(uint16_t(p.nRatePow)) << 16));
        }
    }

    // Filters of devices without filter banks: by table index, or by filter set.
    if ((all || r.bMainChanged) && !(r.nDevCaps & DEVCAPS_FILTER_BANK)) {
        if (!(r.nDevCaps & DEVCAPS_FILTER_SETS)) {
            // The driver takes the index in the capability table, not the frequency. The first
            // equal entry wins; when none is equal no call is made and the device keeps its
            // filter. High pass and low pass are looked up independently.
            const uint32_t nh = std::min<uint32_t>(m_Caps.nHighPassCount, 20);
            const uint32_t nl = std::min<uint32_t>(m_Caps.nLowPassCount, 20);
            for (uint32_t i = 0; i < nh; ++i)
                if (m_Caps.nHighPass[i] == r.nHighPass) {
                    ZKD_Drv_M_SetHPF(r.nInput, address, i);
                    break;
                }
            for (uint32_t i = 0; i < nl; ++i)
                if (m_Caps.nLowPass[i] == r.nLowPass) {
                    ZKD_Drv_M_SetLPF(r.nInput, address, i);
                    break;
                }
        } else if (!m_bBankReload) {
            // Here both filters and the base rate must match in one and the same slot. The search
            // is skipped while a bank is waiting to be loaded, as the wanted set may not be in the
            // device yet.
            const uint32_t slotCount = std::min<uint32_t>(GetSlotCount(), 20);
            for (uint32_t s = 0; s < slotCount; ++s) {
                if (m_Caps.nHighPass[s] == r.nHighPass && m_Caps.nLowPass[s] == r.nLowPass &&
                    m_Caps.nSampling[s] == r.Osc[0].nBaseRate) {
                    const uint32_t word = s;
                    SendModuleCmd(CMD_FILTER_SET, 1, &word);
                    // CheckFilterBank compares the record with these three values and asks for an
                    // upload only when one differs.
                    m_nSentHighPass = r.nHighPass;
                    m_nSentLowPass = r.nLowPass;
                    m_nSentBase = r.Osc[0].nBaseRate;
                    break;
                }
            }
        }
    }

    if (all || r.Par[0].bChanged)
        StartParametric();
    // Main changes are included because the command carries the threshold and the gain. Nothing is
    // sent while the hardware is paused.
    if (!paused && (all || r.bEnableChanged || r.bTimeChanged || r.bMainChanged))
        SendTimeParams();
    if (PlainKind(kind) && (all || r.Calibr.bChanged))
        StartCalibrator();
    return m_nExpected;
}

void CChannel::SendTimeParams()
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    if (!r.bEnabled)
        return;
    const uint16_t kind = GetDeviceKind();
    const int32_t gain = (kind == 0 || kind == 1 || kind == 6) ? r.nGain : r.nGain - r.nGainRef + 34;
    // Each even bit from 0 to 6 marks a value too large for 16 bits, and bit 8 a time option other
    // than 0. A threshold of 70000 with a time option set gives 1 + 256 = 257. The values
    // themselves are passed on uncut.
    uint32_t flags = 0;
    if (r.nThreshADC > 0xFFFF)
        flags |= 1u << 0;
    if (r.nMaxDuration > 0xFFFF)
        flags |= 1u << 2;
    if (r.nPulseCtrl > 0xFFFF)
        flags |= 1u << 4;
    if (r.nDeadTime > 0xFFFF)
        flags |= 1u << 6;
    if (r.nTimeOption != 0)
        flags |= 1u << 8;
    const uint32_t words[6] = {r.nThreshADC, r.nMaxDuration, r.nPulseCtrl,
                               r.nDeadTime,  uint32_t(gain), flags};
    SendModuleCmd(CMD_TIME, 6, words);
}

void CChannel::SendCommand4()
{
    SendModuleCmd(CMD_OFF, 0, nullptr);
}

void CChannel::SendCommand24()
{
    SendModuleCmd(CMD_OSC_STOP, 0, nullptr);
}

// ---- Parametric inputs -------------------------------------------------------------------------

void CChannel::StartParametric()
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    if (PlainKind(GetDeviceKind())) {
        // One command serves all inputs of the channel, so the first enabled one is enough; with
        // none enabled nothing is sent.
        for (const TAGParInput& p : r.Par)
            if (p.bEnabled) {
                SendModuleCmd(CMD_PAR_START, 0, nullptr);
                break;
            }
        return;
    }
    // The inputs are shared by the device's channels; this test has them started once, by its
    // first channel.
    if (r.nChanOnDevice != 1)
        return;
    for (uint32_t n = 0; n < 2; ++n)
        if (r.Par[n].bEnabled)
            ZKD_Drv_M_PStart(r.nInput, uint32_t(r.nDevice) << 16, n + 1);
}

void CChannel::StopParametric()
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    // Stops without looking at bEnabled, because the record may already hold the new settings, in
    // which the input is off.
    if (PlainKind(GetDeviceKind())) {
        SendModuleCmd(CMD_PAR_STOP, 0, nullptr);
        return;
    }
    if (r.nChanOnDevice == 1)
        ZKD_Drv_M_PStop(r.nInput, uint32_t(r.nDevice) << 16, 0);
}

// ---- Calibrator ----------------------------------------------------------------------------------

void CChannel::StartCalibrator()
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    if (!r.Calibr.bOn)
        return;
    if (!Has(r.nModuleFlags, MODFLAGS_CALIBR)) {
        ZKD_Drv_M_CStart(r.nInput, ChannelAddress(r));
        return;
    }
    // The calibrator is switched off before it is started in its mode, so confirmations of both
    // commands are expected. A mode other than 0 or 3 leaves it off.
    SendModuleCmd(CMD_CALIB_OFF, 0, nullptr);
    if (r.Calibr.nMode == 0) {
        if (CZelkorHard* hard = Hard())
            hard->SendCalibToOthers(m_nChannel, 1);
        const uint32_t words[2] = {r.Calibr.nAmpCode, 1};
        SendModuleCmd(CMD_CALIB_ON, 2, words);
    } else if (r.Calibr.nMode == 3) {
        const uint32_t word = r.Calibr.nMode3Param;
        SendModuleCmd(CMD_CALIB_MODE3, 1, &word);
    }
}

void CChannel::StopCalibrator()
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    // The record must already hold the new state: a calibrator that is on in the record is not
    // stopped here.
    if (r.Calibr.bOn)
        return;
    if (!Has(r.nModuleFlags, MODFLAGS_CALIBR))
        ZKD_Drv_M_CStop(r.nInput, ChannelAddress(r));
    else
        SendModuleCmd(CMD_CALIB_OFF, 0, nullptr);
}

int32_t CChannel::ToggleCalibrator()
{
    const auto settings = LockSettings();
    TAGChanRecord& r = Rec();
    // The record is changed first and the commands follow its new state, which is also returned.
    // Unlike StartCalibrator, this neither sends command 17 before a start nor passes the start on
    // to the other channels.
    r.Calibr.bOn = r.Calibr.bOn ? 0 : 1;
    const bool calibrCommands = Has(r.nModuleFlags, MODFLAGS_CALIBR);
    if (!r.Calibr.bOn) {
        SendModuleCmd(CMD_CALIB_OFF, 0, nullptr);
        if (!calibrCommands) {
            // The oscillographs that are on are started again after command 24.
            SendCommand24();
            StartOsc();
        }
    } else if (calibrCommands) {
        if (r.Calibr.nMode == 0) {
            const uint32_t words[2] = {r.Calibr.nAmpCode, 1};
            SendModuleCmd(CMD_CALIB_ON, 2, words);
        } else if (r.Calibr.nMode == 3) {
            const uint32_t word = r.Calibr.nMode3Param;
            SendModuleCmd(CMD_CALIB_MODE3, 1, &word);
        }
    } else {
        ZKD_Drv_M_CStart(r.nInput, ChannelAddress(r));
    }
    return r.Calibr.bOn;
}

void CChannel::SendCalibSwitch(int on, uint32_t ampCode)
{
    const auto settings = LockSettings();
    TAGChanRecord& r = Rec();
    // A calibrator running in mode 3 on this channel is left alone. In the other cases the record
    // is marked off even when the command switches on, so StopCalibrator and ToggleCalibrator
    // treat the channel's own calibrator as off.
    if (r.Calibr.bOn && r.Calibr.nMode == 3)
        return;
    r.Calibr.bOn = 0;
    if (on) {
        CZelkorHard* hard = Hard();
        // The second word is 2 or 0 here, while a channel's own start in mode 0 sends 1.
        const uint32_t words[2] = {ampCode, hard && hard->m_General.bCalibSyncOsc2 ? 2u : 0u};
        SendModuleCmd(CMD_CALIB_ON, 2, words);
    } else {
        SendModuleCmd(CMD_CALIB_OFF, 0, nullptr);
    }
}

// ---- Set-up need and filter banks -----------------------------------------------------------------

bool CChannel::NeedsSetup() const
{
    const auto settings = LockSettings();
    const TAGChanRecord& r = Rec();
    const CZelkorHard* hard = Hard();
    const bool paused = hard && hard->m_bPaused;
    const uint16_t kind = GetDeviceKind();
    // Each test stands for a branch of ApplySettings that sends a module command; changes that
    // only lead to driver calls, such as the zero offset or an oscillograph's size, do not count.
    // A new command there needs its test here.
    if (r.bEnableChanged && !r.bEnabled && !paused)
        return true;
    if (r.Par[0].bChanged && PlainKind(kind))
        return true;
    if (Has(r.nModuleFlags, MODFLAGS_CALIBR) && (r.Calibr.bSwitched || (r.Calibr.bChanged && r.Calibr.bOn)))
        return true;
    if (r.bMainChanged && (r.nDevCaps & DEVCAPS_FILTER_SETS))
        return true;
    // Changed time or main settings count only for an enabled channel, as SendTimeParams sends
    // nothing for a disabled one.
    return !paused && (r.bEnableChanged || (r.bEnabled && (r.bTimeChanged || r.bMainChanged)));
}

// True means that a bank has to be uploaded to the module, which happens only for devices with
// filter sets. Devices with filter banks get theirs through the driver at once and return false.
// The call may change the record, so it has to come before the record's values are sent.
bool CChannel::CheckFilterBank()
{
    const auto settings = LockSettings();
    TAGChanRecord& r = Rec();
    const bool sets = (r.nDevCaps & DEVCAPS_FILTER_SETS) != 0;
    if (!(r.nDevCaps & DEVCAPS_FILTER_BANK) && !sets)
        return false;
    if (sets && r.bExtFilter == 0) {
        m_nFilterBank = 0;
        return false;
    }
    CZelkorHard* hard = Hard();
    if (!hard)
        return false;
    const uint32_t bank = hard->FindFilterBank(GetDeviceKind(), m_nFirmware, &r);
    if (bank) {
        if (!sets) {
            ZKD_Drv_M_SetFilterBank(r.nInput, ChannelAddress(r), bank);
            return false;
        }
        // Equal values mean that this filter set was the last one chosen, so no upload is needed.
        if (r.nHighPass != m_nSentHighPass || r.nLowPass != m_nSentLowPass ||
            r.Osc[0].nBaseRate != m_nSentBase) {
            // The upload of this bank (StartFilterUpload(0)) needs the channel to know it.
            m_nFilterBank = bank;
            // Holds back the choice of a filter set in ApplySettings.
            m_bBankReload = 1;
            return true;
        }
        return false;
    }
    // No bank fits the record: the record takes the values of the bank the channel has (a copy
    // taken under the lock of the bank table, which the thread that loads the banks replaces).
    if (const std::optional<SFilterBank> found = hard->FilterBankOfNumber(m_nFilterBank, false)) {
        const SFilterBank& e = *found;
        // The names cross over: the lower cut-off is the high-pass value, the upper one the
        // low-pass value.
        r.nHighPass = e.nLowCut;
        r.nLowPass = e.nHighCut;
        r.Osc[1].nBaseRate = e.nAdcFreq;
        r.Osc[0].nBaseRate = r.Osc[1].nBaseRate;
        for (TAGOscSettings& o : r.Osc) {
            // Keeps the rate within the new base rate, so that the divider nBaseRate / nRate does
            // not fall to 0. The duration depends on the rate and is worked out again.
            if (o.nRate > e.nAdcFreq)
                o.nRate = e.nAdcFreq;
            o.nDuration = OscDuration(o.nPoints, o.nRate);
        }
    }
    return false;
}

bool CChannel::HasFilterSet(const SFilterBank& entry) const
{
    const auto settings = LockSettings();
    const bool group = entry.nSecondVariant != 0;
    // Banks with a second variant go with firmware 10304 and above, the others with older
    // firmware. A bank of the other group returns true without a look at the slots, so true does
    // not prove that a slot holds the bank.
    if ((group && m_nFirmware < 10304) || (!group && m_nFirmware >= 10304))
        return true;
    const uint32_t slotCount = std::min<uint32_t>(GetSlotCount(), 20);
    for (uint32_t s = 0; s < slotCount; ++s) {
        if (m_Caps.nHighPass[s] == 0 || m_Caps.nLowPass[s] == 0 || (m_Caps.nSlotRemoved >> s) & 1u)
            continue;
        if (entry.nAdcFreq == m_Caps.nSampling[s] && entry.nLowCut == m_Caps.nHighPass[s] &&
            entry.nHighCut == m_Caps.nLowPass[s])
            return true;
    }
    return false;
}

void CChannel::ValidateFilterSets(uint32_t n)
{
    const auto settings = LockSettings();
    CZelkorHard* hard = Hard();
    // The banks' words, copied under the lock of the bank table (the thread that loads the banks
    // replaces it).
    const std::vector<SFilterBank> banks = hard ? hard->FilterBankWords() : std::vector<SFilterBank>{};
    const bool group = m_nFirmware >= 10304;
    const uint32_t slotCount = std::min<uint32_t>(GetSlotCount(), 20);
    uint32_t counted = 0;
    // Starts behind the first nHighPassCount slots and ends once n removed slots have been
    // counted, whether removed earlier or now; slots with a matching bank are not counted. With a
    // count of 4, 8 slots and n = 2, where slot 4 matches, 5 is already removed and 6 matches
    // nothing, slot 6 is cleared and slot 7 is not looked at.
    for (uint32_t s = m_Caps.nHighPassCount; s < slotCount && counted < n; ++s) {
        if (!((m_Caps.nSlotRemoved >> s) & 1u)) {
            bool found = false;
            for (const SFilterBank& e : banks)
                if (e.nFirstWord != 0 && e.nType == 51 && (e.nSecondVariant != 0) == group &&
                    e.nAdcFreq == m_Caps.nSampling[s] && e.nLowCut == m_Caps.nHighPass[s] &&
                    e.nHighCut == m_Caps.nLowPass[s]) {
                    found = true;
                    break;
                }
            if (found)
                continue;
            // The values are zeroed as well as the bit set, because the slot search in
            // ApplySettings compares values only and does not look at nSlotRemoved.
            m_Caps.nHighPass[s] = 0;
            m_Caps.nLowPass[s] = 0;
            m_Caps.nSampling[s] = 0;
            m_Caps.nSlotRemoved = uint16_t(m_Caps.nSlotRemoved | (1u << s));
        }
        ++counted;
    }
}

// ---- Filter-table upload ---------------------------------------------------------------------------

void CChannel::SendFilterTable()
{
    // Held for the whole upload: m_pFilterTable is replaced under this lock, so the plain pointer
    // below stays valid until the last command.
    const auto settings = LockSettings();
    // The table is the bank file's 16-bit words after its 16-byte head; its last four words are the
    // trailer and the word before them the check word.
    const SFilterBank* entry = m_pFilterTable.get();
    // At least six words must follow the head; with fewer than five, the unsigned subtraction for
    // body would wrap round.
    if (!entry || entry->File.size() < 16 + 2 * 6)
        return;
    // A file of 1050 bytes has 517 words, of which 512 are body; word(512) is the check word and
    // 513 to 516 the trailer.
    const size_t words = (entry->File.size() - 16) / 2;
    auto word = [&](size_t i) -> uint32_t {
        uint16_t v = 0;
        // Copied bytewise, since the file data need not be aligned for 16-bit access.
        std::memcpy(&v, entry->File.data() + 16 + 2 * i, 2);
        return v;
    };
    const size_t body = words - 5;
    const uint32_t slot = uint32_t(m_nSlot < 0 ? 0 : m_nSlot);
    const uint16_t kind = GetDeviceKind();
    auto send = [&](const uint32_t* w, uint16_t n, uint32_t mixAt) {
        // mixAt is the index of the random word, which is folded into m_nUploadMix by exclusive
        // or. An index not below n means the command has none, as with 5 for five words. The
        // mixing word is not reset here, so it carries on from its value before the call.
        if (mixAt < n)
            m_nUploadMix = int16_t(m_nUploadMix ^ int16_t(w[mixAt]));
        SendModuleCmd(CMD_FILTER_TABLE, n, w);
    };
    if (kind == 6 && m_nFirmware < 10304) {
        // Each block of 28 words goes out as 7 commands, each taking four words that lie 7 apart.
        // The fifth word is the position: slot 1, block 2, k = 3 gives (2 + 256) * 16 + 3 = 4131.
        // Words beyond the last whole block are not sent.
        const size_t blocks = body / 28;
        for (size_t b = 0; b < blocks; ++b)
            for (uint32_t k = 0; k < 7; ++k) {
                const uint32_t w[6] = {word(b * 28 + k),
                                       word(b * 28 + k + 7),
                                       word(b * 28 + k + 14),
                                       word(b * 28 + k + 21),
                                       uint32_t(((b + slot * 256) * 16 + k) & 0xFFFF),
                                       m_nFirmware >= 10201 ? RandomWord() : 0u};
                send(w, 6, 5);
            }
        const uint32_t w[5] = {word(body + 1), word(body + 2), word(body + 3), word(body + 4),
                               slot * 4096 + 144};
        send(w, 5, 5);
    } else if (kind == 6) {
        // Sections of 64 words go out in order, four words to a command. The low four bits of the
        // position count backwards: 0 for n = 0, then 15 down to 1. Slot 1, section 0, n = 1 gives
        // (192 << 4) + 15 = 3087.
        const size_t sections = body / 64;
        for (size_t s = 0; s < sections; ++s)
            for (uint32_t n = 0; n < 16; ++n) {
                const size_t at = s * 64 + n * 4;
                const uint32_t w[6] = {
                    word(at),
                    word(at + 1),
                    word(at + 2),
                    word(at + 3),
                    uint32_t((((slot * 128 + s + 64) << 4) | (uint32_t(-int32_t(n)) & 15)) & 0xFFFF),
                    RandomWord()};
                send(w, 6, 5);
            }
        // This is the only trailer that also carries the check word, word(body). The position 1168
        // is the one section 9 would start at in slot 0: (9 + 64) * 16.
        const uint32_t w[8] = {word(body + 1), word(body + 2),     word(body + 3), word(body + 4),
                               0x40,           slot * 2048 + 1168, RandomWord(),   word(body)};
        send(w, 8, 6);
    } else if (kind == 7) {
        // The position is the word offset itself, plus 4096 for each slot. A body of 512 words
        // takes 128 commands, and the trailer's 512 follows directly on the last of them.
        for (size_t at = 0; at + 4 <= body; at += 4) {
            const uint32_t w[5] = {word(at), word(at + 1), word(at + 2), word(at + 3),
                                   uint32_t(at + slot * 4096)};
            send(w, 5, 5);
        }
        const uint32_t w[5] = {word(body + 1), word(body + 2), word(body + 3), word(body + 4),
                               slot * 4096 + 512};
        send(w, 5, 5);
    }
}
