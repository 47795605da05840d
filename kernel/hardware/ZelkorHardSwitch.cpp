// The operator's switches of single channels, their oscillographs and calibrators and of the
// system's oscillograph: what each changes in the channel's settings record, which command goes to
// the devices and which protocol line is written. Invalid channel indices do nothing.
#include "ZelkorHard.h"

#include "HardStrings.h"
#include "common/ModuleStrings.h"

#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"

#include <algorithm>
#include <cstring>

using namespace kernelids;

using zk::hard::HardString;

// ---- Channels ---------------------------------------------------------------------------------------

void CZelkorHard::ActivateChannel(uint32_t channel)
{
    CChannel* ch = GetChannel(channel);
    if (!ch || !ch->HasRecords())
        return;
    {
        // The settings lock covers just the flip of the flag and is released before the command
        // below goes out.
        const auto settings = CChannel::LockSettings();
        TAGChanRecord& r = ch->Rec();
        r.bEnabled = r.bEnabled ? 0 : 1;
    }
    // Command 4 must follow the flip: its thread reads bEnabled and sends the time parameters if
    // the channel is now enabled, or SendCommand4 if it is not. When stopped or paused, only the
    // record changes.
    if (m_bRunning && !m_bPaused)
        CommandToAllDevices(4, int32_t(channel));
}

void CZelkorHard::ShowChannel(uint32_t channel)
{
    CChannel* ch = GetChannel(channel);
    if (!ch || !ch->HasRecords())
        return;
    const auto settings = CChannel::LockSettings();
    TAGChanRecord& r = ch->Rec();
    r.bShown = r.bShown ? 0 : 1;
}

void CZelkorHard::SetChannelColor(uint32_t channel, uint32_t colour)
{
    const auto settings = CChannel::LockSettings();
    if (CChannel* ch = GetChannel(channel); ch && ch->HasRecords())
        ch->Rec().crColor = colour;
}

void CZelkorHard::SetChannelGain(int32_t gainDb, uint32_t channel)
{
    const auto settings = CChannel::LockSettings();
    CChannel* ch = GetChannel(channel);
    // A gain that SetGain does not take leaves the threshold limits alone. The limits are
    // recomputed under the same lock as the gain, so no other holder of the lock sees the new gain
    // with old limits.
    if (ch && ch->HasRecords() && ch->SetGain(gainDb))
        UpdateMinMaxThreshold(channel);
}

// Stores a new threshold code in one of two ways. During a measurement it leaves marks for a later
// command and returns. Otherwise it recomputes the limits and tells the windows, which get channel
// + 1, so channel 0 is announced as 1.
void CZelkorHard::SetChannelThresh(uint32_t channel, uint32_t adc)
{
    {
        const auto settings = CChannel::LockSettings();
        CChannel* ch = GetChannel(channel);
        if (!ch || !ch->HasRecords())
            return;
        TAGChanRecord& manager = ch->Rec(m_nCurProfile);
        // An unchanged code withdraws the mark instead of setting it, because StartCommand lets
        // command 15 run on bMainChanged.
        if (adc == ch->Rec().nThreshADC) {
            manager.bMainChanged = 0;
            return;
        }
        const bool oscChanged = ch->SetThreshold(adc);
        if (m_bRunning) {
            // The devices take the change with the next threshold or set-up command.
            manager.bMainChanged = 1;
            // StartCommand reads this mark for command 13, so the oscillograph is set up again
            // only where its own threshold moved too.
            if (oscChanged)
                manager.Osc[0].bChanged = 1;
            return;
        }
        UpdateMinMaxThreshold(channel);
    }
    // The windows are told outside the lock: the notice goes to the window thread.
    if (m_pKernel)
        m_pKernel->D_UpdateShowThresh(channel + 1);
}

void CZelkorHard::UpdateOSCThres(uint32_t channel, uint32_t /*second*/, uint32_t adc)
{
    // The smaller of the two counts is the bound, so a maximum of 8 with 4 channel objects gives 4
    // and the loop stays inside the array.
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    if (channel >= channels)
        return;
    {
        const auto settings = CChannel::LockSettings();
        for (uint32_t i = 0; i < channels; ++i) {
            CChannel* ch = m_Channels[i].get();
            if (!ch || !ch->HasRecords())
                continue;
            // StartCommand picks the channels for command 15 by bMainChanged and bEnabled, not by
            // number. Clearing the mark on the other channels therefore keeps the command below
            // from resending their thresholds as well.
            if (i == channel)
                ch->SetOscThresholdADC(0, adc, m_General.nDin);
            else
                ch->Rec(m_nCurProfile).bMainChanged = 0;
        }
    }
    // With no measurement, or with a channel command still waiting, no command is started: the
    // limits are recomputed here and the windows are told at once.
    if (!m_bRunning || IsChannelCommandWaiting()) {
        {
            const auto settings = CChannel::LockSettings();
            UpdateMinMaxThreshold(channel);
        }
        if (m_pKernel)
            m_pKernel->D_UpdateShowThresh(channel + 1);
        return;
    }
    StartChannelCommand(15, 0);
}

void CZelkorHard::SetChannelOscData(uint32_t channel, uint32_t osc, const void* subRecord)
{
    const auto settings = CChannel::LockSettings();
    if (CChannel* ch = GetChannel(channel); ch && ch->HasRecords() && subRecord)
        ch->SetOscRecord(osc, subRecord);
}

void CZelkorHard::SetChannelOscInfo(uint32_t channel, uint32_t osc, void* buffer) const
{
    const auto settings = CChannel::LockSettings();
    const CChannel* ch = Chan(channel);
    // Oscillographs 0 and 1 exist. On a refused call the buffer stays untouched; otherwise it must
    // have room for a whole TAGOscSettings.
    if (!ch || !buffer || osc > 1)
        return;
    std::memcpy(buffer, &ch->Rec().Osc[osc], sizeof(TAGOscSettings));
}

// ---- Oscillographs -------------------------------------------------------------------------------------

uint32_t CZelkorHard::ActivateOSCChannel(uint32_t channel, uint32_t osc)
{
    CChannel* ch = GetChannel(channel);
    if (!ch || !ch->HasRecords() || osc > 1)
        return 0;
    // Command 12 has to go before the flip. StartCommand accepts it only while Osc[0].bOn is still
    // set, so switching oscillograph 0 off reaches the module, while switching it on starts no
    // exchange here.
    if (m_bSdoRecording)
        CommandToAllDevices(12, int32_t(channel));
    int32_t on = 0;
    {
        const auto settings = CChannel::LockSettings();
        TAGOscSettings& o = ch->Rec().Osc[osc];
        o.bOn = o.bOn ? 0 : 1;
        // The new state is copied under the lock, so the protocol line written after its release
        // reports this flip and not a later one.
        on = o.bOn;
    }
    if (m_bSdoRecording) {
        const QString name = GetChanString(channel, 0, 1, -1);
        WriteReportStr(zk::FormatStringOf<IDS_OSC_ON, IDS_OSC_OFF>(on ? IDS_OSC_ON : IDS_OSC_OFF, name), 0);
        const auto settings = CChannel::LockSettings();
        ch->StartOsc();
    }
    // The result is the window of oscillograph 0 in the current profile's record, whichever
    // oscillograph was switched. An invalid channel or oscillograph gives 0.
    const auto settings = CChannel::LockSettings();
    return ch->Rec(m_nCurProfile).Osc[0].nWindow;
}

void CZelkorHard::TurnAllOSC(int on)
{
    // Just the value 1 means on; every other value means off. Command 14 goes out before the loop
    // clears the flags, because StartCommand skips channels whose Osc[0].bOn is already 0.
    if (m_bSdoRecording && on != 1)
        CommandToAllDevices(14, 0);
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    CDataMan* dm = m_pKernel ? m_pKernel->GetDataManPtr() : nullptr;
    for (uint32_t i = 0; i < channels; ++i) {
        CChannel* ch = m_Channels[i].get();
        if (!ch || !ch->HasRecords())
            continue;
        int32_t nowOn = 0;
        uint32_t window = 0;
        {
            const auto settings = CChannel::LockSettings();
            TAGOscSettings& o = ch->Rec().Osc[0];
            // Channels already in the wanted state are passed over without a protocol line or a
            // window restart. For the rest the inversion below gives exactly the wanted state:
            // with on = 0 and bOn = 1 it becomes 0.
            if (!((on == 1 && !o.bOn) || (on != 1 && o.bOn)))
                continue;
            o.bOn = o.bOn ? 0 : 1;
            nowOn = o.bOn;
            window = ch->Rec(m_nCurProfile).Osc[0].nWindow;
        }
        if (m_bSdoRecording) {
            const QString name = GetChanString(i, 0, 1, -1);
            WriteReportStr(
                zk::FormatStringOf<IDS_OSC_ON, IDS_OSC_OFF>(nowOn ? IDS_OSC_ON : IDS_OSC_OFF, name), 0);
            const auto settings = CChannel::LockSettings();
            ch->StartOsc();
        }
        // A non-null dm implies a kernel, so m_pKernel can be used here without another test.
        if (dm && m_pKernel->m_bStartAllowed)
            dm->RestartOSC(LPARAM(window));
    }
}

void CZelkorHard::StartSdo()
{
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    for (uint32_t i = 0; i < channels; ++i)
        if (CChannel* ch = m_Channels[i].get(); ch && ch->HasRecords())
            ch->ApplyOscSettings(0, 1);
    // The flag is raised after the settings have been applied to the channels. Until then the
    // oscillograph switches change the records but send no commands and write no protocol lines.
    m_bSdoRecording = 1;
    m_bSdoState2 = 0;
    WriteStateReport(IDS_SDO_STARTED);
}

void CZelkorHard::StopSdo()
{
    // The stop of a measurement and the oscillogram windows (after the data side noticed the
    // stop) both ask for it, from different threads: only the first caller sends the command, so
    // no second stop command runs beside the measurement's own stop of the devices.
    if (!m_bSdoRecording.exchange(0))
        return;
    // Command 14 selects channels by Osc[0].bOn. The flags are not cleared here, so the operator's
    // choice of oscillographs outlasts the stop.
    CommandToAllDevices(14, 0);
    m_bSdoState2 = 0;
    WriteStateReport(IDS_SDO_STOPPED);
}

// ---- Calibrators ---------------------------------------------------------------------------------------

void CZelkorHard::SwitchCalibr(uint32_t channel)
{
    CChannel* ch = GetChannel(channel);
    if (!ch || !ch->HasRecords() || !m_bRunning)
        return;
    bool commands = false, modeZero = false;
    {
        const auto settings = CChannel::LockSettings();
        const uint16_t kind = ch->GetDeviceKind();
        if (kind > 1 && kind != 6)
            return;
        // Both answers are taken under the lock and kept in locals, so the commands can be sent
        // after its release.
        commands = HasModuleFlags(ch->Rec().nModuleFlags, MODFLAGS_CALIBR);
        modeZero = ch->Rec(m_nCurProfile).Calibr.nMode == 0;
    }
    if (commands) {
        // Command 8 is accepted by every channel except this one and command 6 by this one alone.
        // In mode 0 the other channels are thus told before this calibrator is toggled.
        if (modeZero)
            CommandToAllDevices(8, int32_t(channel));
        CommandToAllDevices(6, int32_t(channel));
    } else {
        // Without the calibrator module flags the calibrator is toggled directly on the calling
        // thread, with no command exchange.
        ch->ToggleCalibrator();
    }
}

void CZelkorHard::StopCalibr(uint32_t channel)
{
    CChannel* ch = GetChannel(channel);
    if (!ch || !ch->HasRecords())
        return;
    bool others = false;
    {
        const auto settings = CChannel::LockSettings();
        TAGCalibrDefMod& cal = ch->Rec(m_nCurProfile).Calibr;
        // A calibrator that is already off sends nothing, so a repeated stop has no effect. Unlike
        // SwitchCalibr, this does not need a running measurement.
        if (!cal.bOn)
            return;
        cal.bOn = 0;
        others = HasModuleFlags(ch->Rec().nModuleFlags, MODFLAGS_CALIBR) && cal.nMode == 0;
    }
    if (others)
        CommandToAllDevices(8, int32_t(channel));
    CommandToAllDevices(7, int32_t(channel));
}

void CZelkorHard::SwitchLight(uint32_t channel)
{
    CChannel* ch = GetChannel(channel);
    bool light = false;
    if (ch && ch->HasRecords()) {
        const auto settings = CChannel::LockSettings();
        light = ch->GetDeviceKind() == 6;
    }
    // The flag can be set only for a valid channel, so ch is not null here. The call starts the
    // pulsing thread or, if it is already running, signals it to stop.
    if (light)
        ch->ToggleCalibThread();
}

BOOL CZelkorHard::SetCalibParams(uint32_t channel, uint32_t amplitude)
{
    const auto settings = CChannel::LockSettings();
    CChannel* ch = GetChannel(channel);
    if (!ch || !ch->HasRecords())
        return FALSE;
    const uint16_t kind = ch->GetDeviceKind();
    if (kind > 1 && kind != 6)
        return FALSE;
    TAGChanRecord& r = ch->Rec(m_nCurProfile);
    TAGCalibrDefMod& cal = r.Calibr;
    // x is the amplitude of one code step, and codes are held between 63 and 875. With nParam1 = 4
    // and fParam2 = 0.5, x is 2 and the range is 126 to 1750: a request of 500 gives code 250, one
    // of 100 is raised to 126 and gives 63.
    const double x = double(cal.nParam1) * double(cal.fParam2);
    if (x <= 0.0)
        return FALSE; // no amplitude step: no code can be formed
    const int32_t lower = RoundToInt(x * 63);
    const int32_t upper = RoundToInt(x * 875);
    const int32_t stored = std::max(lower, std::min(upper, int32_t(amplitude)));
    cal.nParam3 = uint32_t(stored);
    // The code is kept in the record because a repeated command 6 and SendCalibToOthers read it
    // from there later.
    cal.nAmpCode = uint32_t(RoundToInt(stored / x));
    ZKD_Drv_M_SetCAmp(r.nInput, zk::hard::ChannelAddress(r), cal.nAmpCode, x);
    return TRUE;
}

void CZelkorHard::SendCalibToOthers(uint32_t channel, int on)
{
    const auto settings = CChannel::LockSettings();
    const CChannel* self = Chan(channel);
    if (!self)
        return;
    // The other channels receive this channel's amplitude code, not their own. The lock is held
    // through the loop, so they all get the same value.
    const uint32_t code = self->Rec().Calibr.nAmpCode;
    const uint32_t channels = std::min<uint32_t>(m_nMaxChannel, uint32_t(m_Channels.size()));
    for (uint32_t i = 0; i < channels; ++i)
        if (CChannel* ch = m_Channels[i].get(); i != channel && ch && ch->HasRecords())
            ch->SendCalibSwitch(on, code);
}
