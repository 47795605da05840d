// CCalibrGroup: the stage machine: the starts of the noise-level test, the calibration test and
// the main calibration, the one-second step that drives them, their ends, and the reaction to
// the calibration bar.
#include "CalibrGroup.h"

#include "CalibrEnv.h"
#include "CalibrRunEnv.h"
#include "ClbStrings.h"
#include "CalibrSurface.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelTypes.h"
#include "platform/MsgBox.h"

namespace
{

QString S(uint32_t id)
{
    return zk::LoadString(id);
}

// Alarm keys of the stages.
constexpr uint32_t KEY_NOISE_START = 34, KEY_NOISE_OK = 35, KEY_NOISE_ABORT = 37;
constexpr uint32_t KEY_TEST_START = 38, KEY_TEST_OK = 39, KEY_TEST_ABORT = 41;
constexpr uint32_t KEY_MAIN_START = 42, KEY_MAIN_OK = 43, KEY_MAIN_ABORT = 45;
// Status word bits.
constexpr uint32_t ST_NOISE = 0x1, ST_NOISE_MASK = 0x7;
constexpr uint32_t ST_TEST = 0x10, ST_TEST_MASK = 0x30;
// This mask also covers 0x10, the ST_TEST bit, so a successful main calibration clears that bit as
// well.
constexpr uint32_t ST_MAIN = 0x80, ST_MAIN_MASK = 0x90;

} // namespace

void CCalibrGroup::ShowTitle(const QString& tail)
{
    const QString t = m_strTitle + m_strStage + tail;
    Ui([&] { m_Surface.SetTitle(t); });
}

void CCalibrGroup::Marker(uint32_t stringId, bool on)
{
    if (on)
        m_Run.InsertMarker(S(stringId));
}

void CCalibrGroup::SetStatus(uint32_t bits)
{
    // The first argument selects the bits, the second gives their new values; ClearStatus passes 0
    // for the same reason.
    m_Run.ChangeCalibrStatus(bits, bits);
}

void CCalibrGroup::ClearStatus(uint32_t mask)
{
    m_Run.ChangeCalibrStatus(mask, 0);
}

// Prepares the noise test and leaves the measuring to StepStages. A disabled test returns before
// anything is changed.
void CCalibrGroup::StartNoiseStage()
{
    if (!m_Params.NT.Enable)
        return;
    // Steps are held off until gain, threshold and modes are all in place.
    m_bRunActive = false;
    m_nStepCounter = 0;
    m_nPhase = 0;
    m_nCurEmitter = NextEmitter(-1);
    Ui([&] { m_Surface.Store().m_nAcceptedPacks = 0; });
    StopAllCalibr();
    m_Run.SetAutoThreshold(0);
    m_strStage = S(clbrun::IDS_STAGE_NOISE);
    ShowTitle();
    Ui([&] { m_Surface.Store().SetNoiseLevels(-7, 0, 0, 0); });
    SetStatus(ST_NOISE);
    Marker(clbrun::IDS_MK_NOISE_START, m_Params.NT.Marker);
    m_Run.AlarmKey(KEY_NOISE_START);
    // With a reset the excluded channels take part again; otherwise earlier exclusions keep
    // counting and only the shown verdicts change.
    if (m_Params.NT.ResetFailOnStart) {
        SetFlagsAll(TF_NOISE_MASK, true);
        Ui([&] {
            m_Surface.Store().SetNoiseVerdict(-1, 0, 0, 0);
            m_Surface.Store().SetChannelExcluded(NONE, 0);
        });
    } else {
        Ui([&] { m_Surface.Store().SetNoiseVerdict(-1, -1, 0, 0); });
    }
    Ui([&] { m_Surface.Refresh(FALSE); });
    m_nAvgGain = 0;
    m_fAvgThresh = 0.0f;
    SetGain(int32_t(m_Params.NT.Gain));
    SetThreshold(50.0f);
    // The present settings must be read before SetAThParams replaces them; m_bATSaved records that
    // m_SavedATh is filled.
    m_Run.GetAThParams(m_SavedATh);
    m_bATSaved = true;
    const int32_t at[5] = {int32_t(m_Params.NT.AThExcess), 0, int32_t(m_Params.NT.QualDuration), 1, 100};
    m_Run.SetAThParams(at);
    // Switched on only after its parameters are set, so it does not start with the previous ones.
    m_Run.SetAutoThreshold(1);
    // StepStages counts this down: two steps show the title with no dot and one dot, and the third
    // does the work.
    m_nCountdown = 2;
    m_nStageCode = STAGE_NOISE;
    const uint32_t mode = ModeWord();
    Ui([&] { m_Surface.SetCalibrState(-1, mode | CCalibrStore::STAGE_RUNNING, 0, -1); });
    m_bRunActive = true;
}

void CCalibrGroup::StartPreCalibrStage()
{
    // The test needs a pulse system; without one, or when disabled, the call has no effect.
    if (!PulseSystem() || !m_Params.CT.Enable)
        return;
    m_bRunActive = false;
    m_nStepCounter = 0;
    m_nPhase = 0;
    m_nCurEmitter = NextEmitter(-1);
    Ui([&] {
        m_Surface.Store().ClearStage(0);
        m_Surface.Store().m_nAcceptedPacks = 0;
    });
    StopAllCalibr();
    m_Run.SetAutoThreshold(0);
    SetCalibParams(-1);
    m_strStage = S(clbrun::IDS_STAGE_TEST);
    ShowTitle();
    SetStatus(ST_TEST);
    Marker(clbrun::IDS_MK_TEST_START, m_Params.CT.Marker);
    m_Run.AlarmKey(KEY_TEST_START);
    if (m_Params.CT.ResetFailOnStart) {
        SetFlagsAll(TF_USER, true);
        Ui([&] { m_Surface.Store().SetChannelFailed(NONE, false); });
    }
    if (m_Params.CT.GainMode == 1 || m_Params.CT.GainMode == 2)
        SetGain(int32_t(m_Params.CT.GainStart));
    // The threshold is either the absolute setting or the common one. A zero is passed on as -1,
    // the same argument that NoiseStep uses in its threshold mode 0.
    float th = m_Params.CT.ThreshMode ? float(m_Params.CT.ThreshAbs) : m_fCommonThresh;
    if (th == 0.0f)
        th = -1.0f;
    SetThreshold(th);
    m_nCountdown = 2;
    m_nStageCode = STAGE_TEST;
    const uint32_t mode = ModeWord();
    Ui([&] { m_Surface.SetCalibrState(-1, mode | CCalibrStore::STAGE_RUNNING, 1, -1); });
    m_nSettle = 0;
    // This comes last because StartCalibr sets m_bRunActive again and so lets the steps through.
    StartCalibr();
}

// Serves both the first start and a new round from PulseStep, so it clears the results, the pack
// count and the parameters each time.
void CCalibrGroup::StartCalibrStage()
{
    StopAllCalibr();
    Ui([&] { m_Surface.Store().ClearStage(1); });
    m_Run.SetAutoThreshold(0);
    SetCalibParams(-1);
    Ui([&] { m_Surface.Store().m_nAcceptedPacks = 0; });
    SetStatus(ST_MAIN);
    m_Run.AlarmKey(KEY_MAIN_START);
    m_nCountdown = 2;
    m_nStageCode = STAGE_MAIN;
    StartCalibr();
}

void CCalibrGroup::StartCalibr()
{
    m_bRunActive = false;
    m_nStepCounter = 0;
    m_nPhase = 0;
    m_nCurEmitter = NextEmitter(-1);
    if (m_Params.EmitMode) {
        m_nCurEmitter = NextEmitter(-1);
        if (m_nCurEmitter < 0) {
            // Without a usable emitter the function leaves m_bRunActive false, so the steps stay
            // idle after the message.
            Ask(QString::fromLatin1(clbrun::TXT_NO_EMITTER), MB_OK | MB_ICONINFORMATION);
            return;
        }
        const uint32_t mode = ModeWord();
        // The running bit sends StepStages through the countdown before the first pulse. It is set
        // here only when EmitMode is on.
        Ui([&] { m_Surface.SetCalibrState(-1, mode | CCalibrStore::STAGE_RUNNING, -1, -1); });
    }
    m_bRunActive = true;
}

// Stops the activity but leaves stage code, modes and title alone; each caller settles those
// itself.
void CCalibrGroup::StoppingActions()
{
    Ui([&] { m_Surface.SetProgress(-1); });
    m_Run.SetAutoThreshold(0);
    StopAllCalibr();
    m_Run.UpdateViewBar();
    m_Run.StopLoc();
}

void CCalibrGroup::FinishTitle()
{
    const QString t = m_strTitle + QStringLiteral(": ") + S(clbrun::IDS_FINISHING);
    Ui([&] { m_Surface.SetTitle(t); });
}

void CCalibrGroup::Cleanup()
{
    m_bRunActive = false;
    m_nStageCode = 0;
    // Only the running bit is removed; the rest of the mode word is handed back as it was.
    const uint32_t mode = ModeWord() & ~CCalibrStore::STAGE_RUNNING;
    Ui([&] { m_Surface.SetCalibrState(-1, mode, -1, -1); });
    // The stage name is cleared before ShowTitle, which would otherwise put it into the title
    // again.
    m_strStage.clear();
    Ui([&] { m_Surface.SetProgress(-1); });
    ShowTitle();
}

// With finish, the end takes two stages: the stop happens now, and a later step calls Cleanup. A
// second call while already finishing skips the wait and cleans up at once.
void CCalibrGroup::StopRun(bool resetModes, bool finish)
{
    if (m_nStageCode == STAGE_FINISHING && finish) {
        Cleanup();
        return;
    }
    StoppingActions();
    if (resetModes) {
        Ui([&] { m_Surface.SetCalibrState(0, uint32_t(-1), -1, -1); });
        m_Run.SetFrameCalibrModes(0, -1, -1, -1);
    }
    m_Run.ProfileBack();
    if (finish) {
        m_nStageCode = STAGE_FINISHING;
        m_nCountdown = 2;
        FinishTitle();
    } else {
        Cleanup();
    }
}

// The order of the tests matters: a stopped system and sub-state 0 are dealt with before a shown
// file or sub-state 3 can hold the step up.
void CCalibrGroup::StepStages()
{
    if (!m_bRunActive || m_Run.SystemState() == SYS_PAUSED)
        return;
    // A stopped system ends the stage at once, with no finishing phase, because Cleanup follows
    // directly.
    if (m_Run.SystemState() == SYS_STOPPED) {
        StoppingActions();
        m_Run.ProfileBack();
        Cleanup();
        return;
    }
    const int32_t sub = SubState();
    // The first step in sub-state 0 stops the stage and marks it as finishing; the next one finds
    // that mark and cleans up. This also completes the ends begun by StopRun with resetModes.
    if (sub == 0) {
        if (m_nStageCode == STAGE_FINISHING) {
            Cleanup();
            return;
        }
        StoppingActions();
        Ui([&] { m_Surface.SetCalibrState(0, uint32_t(-1), -1, -1); });
        m_Run.SetFrameCalibrModes(0, -1, -1, -1);
        m_Run.ProfileBack();
        m_nStageCode = STAGE_FINISHING;
        m_nCountdown = 2;
        FinishTitle();
        return;
    }
    if (m_Run.IsShowingFile())
        return;
    if (sub == 3) {
        // Acts only on the change from 1 to 3, so the call is made once and not at each step.
        // PulseStep makes its counterpart when it finds 3 as the previous sub-state.
        if (m_nPrevSubState == 1 && m_nCurEmitter >= 0) {
            m_Run.SwitchCalibr(m_Emitters[size_t(m_nCurEmitter)]);
            m_nSettle = 2;
        }
        m_nPrevSubState = 3;
        return;
    }
    const uint32_t modeWord = ModeWord();
    if (modeWord & CCalibrStore::STAGE_RUNNING) {
        if (m_nCountdown != 0) {
            // A countdown of 2 gives no dot and 1 gives one; larger values are cut to none.
            const int dots = m_nCountdown > 2 ? 0 : int(2 - m_nCountdown);
            ShowTitle(QString(dots, QLatin1Char('.')));
            --m_nCountdown;
            return;
        }
        ShowTitle(QStringLiteral(".."));
        if ((m_nStageCode == STAGE_TEST || m_nStageCode == STAGE_MAIN) && PulseSystem() &&
            m_nCurEmitter >= 0) {
            m_Run.SwitchCalibr(m_Emitters[size_t(m_nCurEmitter)]);
            // PulseStep would switch the emitter in phase 0. That has just been done here, so it
            // starts at phase 1, the stop.
            if (m_Params.EmitInterval > 1)
                m_nPhase = 1;
            m_nSettle = 2;
        } else if (m_nStageCode == STAGE_FINISHING) {
            StoppingActions();
            Ui([&] { m_Surface.SetCalibrState(0, uint32_t(-1), -1, -1); });
            m_Run.SetFrameCalibrModes(0, -1, -1, -1);
            m_Run.ProfileBack();
            m_nStageCode = STAGE_FINISHING;
            m_nCountdown = 2;
            FinishTitle();
            return;
        }
        // With the stage code and the running bit cleared, the next step passes this block and
        // reaches NoiseStep or PulseStep.
        m_nStageCode = 0;
        Ui([&] { m_Surface.SetCalibrState(-1, modeWord & ~CCalibrStore::STAGE_RUNNING, -1, -1); });
        return;
    }
    const uint32_t page = modeWord & CCalibrStore::MODE_MASK;
    const int32_t view = View();
    // Page 0 holds the noise test as view 0 and the pulse test as view 1, the latter only with a
    // pulse system; any other page is the main calibration.
    if (page == 0 && view == 0)
        NoiseStep();
    else if ((page == 0 && view == 1 && PulseSystem()) || page != 0)
        PulseStep();
}

void CCalibrGroup::NoiseStep()
{
    // At step 0 the statistics window would be limited to zero steps, so only the display is
    // reset.
    if (m_nStepCounter == 0) {
        Ui([&] { m_Surface.Store().SetNoiseLevels(-3, 0, 0, 0); });
    } else {
        float ma = 0, ms = 0, na = 0, ns = 0;
        GetNoiseStatistics(uint16_t(m_Params.NT.QualDuration), &ma, &ms, &na, &ns);
        Ui([&] {
            m_Surface.Store().SetNoiseLevels(-1, ma, ms, 0);
            m_Surface.Store().SetNoiseLevels(-2, na, ns, 0);
        });
    }
    // The old value is compared, so steps 0 to Duration all measure: a Duration of 10 gives eleven
    // measuring steps, and the twelfth evaluates.
    const uint32_t old = m_nStepCounter++;
    if (old <= m_Params.NT.Duration) {
        ShowNoise(false);
        // Step 3 of 12 shows 25 percent. A Duration of 0 counts as complete, which avoids the
        // division.
        const uint32_t pct =
            m_Params.NT.Duration ? uint32_t(uint64_t(old) * 100 / m_Params.NT.Duration) : 100;
        ShowTitle(QString::asprintf(": [%3u%%]", pct));
        Ui([&] { m_Surface.SetProgress(int(std::min<uint32_t>(pct, 100))); });
        return;
    }
    m_Run.SetAutoThreshold(0);
    int32_t r = R_PASSED;
    // STD is checked only if ASL has passed or is not used; any other answer ends both.
    for (int pass = 0; pass < 2 && r == R_PASSED; ++pass) {
        const bool asl = pass == 0;
        if (!(asl ? m_Params.NT.ASL.Use : m_Params.NT.STD.Use))
            continue;
        // Each exclusion shifts the mean and sigma of the rest, so the same level is checked again
        // until no further point is excluded.
        do
            r = CheckNoise(asl);
        while (r >= 0);
    }
    if (r == R_TOO_FEW || r == R_CANCEL) {
        SetFlagsAll(TF_NOISE_MASK, false);
        ShowNoise(true);
        SetStatus(ST_NOISE);
        Marker(clbrun::IDS_MK_NOISE_ABORT, m_Params.NT.Marker);
        m_Run.AlarmKey(KEY_NOISE_ABORT);
        if (m_nStageCode == STAGE_FINISHING)
            Cleanup();
        else
            StopRun(true, true);
        return;
    }
    if (r == R_REPEAT) {
        // The settings from StartNoiseStage still hold, so a repeat needs only the counter at zero
        // and the automatic threshold on again, without a new countdown.
        m_nStepCounter = 0;
        SetStatus(ST_NOISE);
        Marker(clbrun::IDS_MK_NOISE_REPEAT, m_Params.NT.Marker);
        m_Run.AlarmKey(KEY_NOISE_START);
        if (m_Params.NT.ResetFailOnRepeat) {
            SetFlagsAll(TF_NOISE_MASK, true);
            Ui([&] { m_Surface.Store().SetChannelExcluded(NONE, 0); });
        }
        m_Run.SetAutoThreshold(1);
        ShowNoise(true);
        return;
    }
    // Success.
    ShowNoise(true);
    m_Run.AlarmKey(KEY_NOISE_OK);
    Marker(clbrun::IDS_MK_NOISE_OK, m_Params.NT.Marker);
    ClearStatus(ST_NOISE_MASK);
    float ma = 0;
    // The mean is taken afresh because the checks may have excluded points since the last step.
    GetNoiseStatistics(uint16_t(m_Params.NT.QualDuration), &ma, nullptr, nullptr, nullptr);
    float value = 0;
    switch (m_Params.NT.ThreshMode) {
    case 0:
        SetThreshold(-1.0f);
        value = m_fCommonThresh;
        m_fAvgThresh = 0.0f;
        break;
    case 1:
        // A mean of 28.5 with an excess of 6 gives a threshold of 34.5.
        value = ma + float(m_Params.NT.ThreshExcess);
        SetThreshold(value);
        break;
    case 2:
        value = float(m_Params.NT.ThreshAbs);
        SetThreshold(value);
        break;
    default:
        // Other modes set no threshold and only keep the mean for m_fAvgThresh below.
        value = ma;
        break;
    }
    // The next stage stops the activity and sets its own countdown, so this path leaves before
    // StopRun, which would reset the modes.
    if (PulseSystem() && m_Params.NT.AutoStartCalibr && m_Params.CT.Enable) {
        StartPreCalibrStage();
        m_Run.SetFrameCalibrModes(-1, -1, 1, -1);
        return;
    }
    if (m_Params.NT.ThreshMode != 0)
        m_fAvgThresh = value;
    if (m_nStageCode == STAGE_FINISHING)
        Cleanup();
    else
        StopRun(true, true);
}

void CCalibrGroup::PulseStep()
{
    const int32_t subState = SubState();
    const uint32_t page = Page();
    const bool test = page == 0 && View() == 1;
    auto emitterChannel = [&](int32_t e) { return m_Emitters[size_t(e)]; };
    // The sub-state has just left 3, so the current emitter is switched again and the settling
    // wait starts anew.
    if (m_nPrevSubState == 3 && m_nCurEmitter >= 0) {
        m_Run.SwitchCalibr(emitterChannel(m_nCurEmitter));
        m_nSettle = 2;
    }
    const bool last = m_nCurEmitter < 0 || NextEmitter(m_nCurEmitter) < 0;
    const uint32_t R = test ? m_Params.CT.TrialCount : m_Params.EmitCount;
    // An emitter with a successor ends two counts earlier than the last one. With R = 5 the step
    // at count 4 ends the former, while the last runs on to count 6.
    const bool done = m_nStepCounter + (last ? 0 : 2) > R;
    if (m_Params.EmitInterval > 1) {
        // A count is spread over EmitInterval steps: phase 0 switches, phase 1 stops, the rest
        // wait. With an interval of 3, phases 0 and 1 return early and phase 2 goes on to the
        // counting below.
        const uint32_t a = m_nPhase++;
        if (a == 0) {
            if (m_nCurEmitter >= 0)
                m_Run.SwitchCalibr(emitterChannel(m_nCurEmitter));
            m_nPrevSubState = uint32_t(subState);
            return;
        }
        if (a == 1 && m_nCurEmitter >= 0)
            m_Run.StopCalibr(emitterChannel(m_nCurEmitter));
        if (a + 2 <= m_Params.EmitInterval) {
            m_nPrevSubState = uint32_t(subState);
            return;
        }
        m_nPhase = 0;
    } else if (done && m_nCurEmitter >= 0) {
        // With an interval of 1 or less the emitter is not stopped between counts, only here at
        // its end.
        m_Run.StopCalibr(emitterChannel(m_nCurEmitter));
    }
    // The extra steps of the last emitter are left out, since they would show a count above R.
    if (m_nCurEmitter >= 0 && !(last && m_nStepCounter + 1 > R)) {
        const uint32_t total = uint32_t(m_Emitters.size()) * R;
        // With 3 emitters, R = 10, emitter index 1 and counter 4, this gives 15 * 100 / 30 = 50
        // percent.
        const uint32_t pct =
            total ? uint32_t(uint64_t(m_nStepCounter + 1 + R * uint32_t(m_nCurEmitter)) * 100 / total) : 100;
        // The channel's name is an argument, never inside the format.
        ShowTitle(zk::FormatString<clbrun::IDS_PROGRESS>(m_ClbEnv.ChanString(emitterChannel(m_nCurEmitter)),
                                                         m_nStepCounter + 1, pct));
        Ui([&] { m_Surface.SetProgress(int(std::min<uint32_t>(pct, 100))); });
    }
    if (!done) {
        ++m_nStepCounter;
        m_nPrevSubState = uint32_t(subState);
        return;
    }
    if (test && m_nCurEmitter >= 0) {
        // Waits a few steps before the pack information is read. The step counter stands still
        // meanwhile, so the emitter remains done.
        if (m_nSettle != 0) {
            --m_nSettle;
            return;
        }
        uint32_t code = 0;
        const uint32_t ch = emitterChannel(m_nCurEmitter);
        Ui([&] { code = m_Surface.Store().GetLastPackInfo(ch); });
        const int32_t r = AskNoPulses(uint32_t(m_nCurEmitter), code);
        // An excluded emitter does not end the test; like a passed one it falls through to the
        // next emitter.
        if (r == m_nCurEmitter) {
            Ui([&] { m_Surface.Refresh(FALSE); });
            m_Run.ChannelMarkChanged(ch);
        } else if (r == R_REPEAT) {
            SetStatus(ST_TEST);
            Marker(clbrun::IDS_MK_TEST_REPEAT, m_Params.CT.Marker);
            m_Run.AlarmKey(KEY_TEST_START);
            if (m_Params.CT.ResetFailOnRepeat)
                SetFlagsAll(TF_USER, true);
            StartCalibrStage();
            return;
        } else if (r == R_CANCEL || r == R_TOO_FEW) {
            SetStatus(ST_TEST);
            Marker(clbrun::IDS_MK_TEST_ABORT, m_Params.CT.Marker);
            m_Run.AlarmKey(KEY_TEST_ABORT);
            StopRun(true, true);
            return;
        }
    }
    // Kept because m_nCurEmitter turns negative at the end of the list, and the last emitter still
    // has to be stopped.
    const int32_t old = m_nCurEmitter;
    m_nStepCounter = 0;
    m_nCurEmitter = NextEmitter(m_nCurEmitter);
    if (m_nCurEmitter >= 0) {
        // With longer intervals, phase 0 of the next step does the switching.
        if (m_Params.EmitInterval == 1) {
            m_Run.SwitchCalibr(emitterChannel(m_nCurEmitter));
            m_nSettle = 2;
        }
        m_nPrevSubState = uint32_t(subState);
        return;
    }
    if (old >= 0)
        m_Run.StopCalibr(emitterChannel(old));
    if (test) {
        m_Run.AlarmKey(KEY_TEST_OK);
        ClearStatus(ST_TEST_MASK);
        Marker(clbrun::IDS_MK_TEST_OK, m_Params.CT.Marker);
        m_nCountdown = 2;
        // The code must differ from STAGE_FINISHING here, or StopRun would take its short way and
        // skip the stopping actions.
        m_nStageCode = STAGE_TEST;
        // The modes are reset only if no main calibration follows; otherwise the run carries on
        // into page 1.
        StopRun(!m_Params.CT.AutoStartCalibr, true);
        if (m_Params.CT.AutoStartCalibr) {
            m_nCountdown = 2;
            // Replaces the finishing code that StopRun has just set, so the next steps do not
            // clean up.
            m_nStageCode = STAGE_MAIN;
            m_Run.SetFrameCalibrModes(-1, 1, -1, -1);
            // The frame's start begins the main calibration (or asks first); until it has come,
            // the steps do nothing, so the test's end is not gone through again.
            m_bRunActive = false;
            m_Run.FrameStart();
        }
        m_nPrevSubState = uint32_t(subState);
        return;
    }
    float* const* results = nullptr;
    Ui([&] {
        // The summary is updated before the arrays are fetched, so the check judges complete
        // results.
        m_Surface.Store().UpdateSummary();
        results = m_Surface.Store().GetResultArrays();
    });
    bool excluded = false;
    int32_t r;
    // Each round excludes one more point, and the loop ends when the rest pass, too few remain or
    // the operator answers otherwise.
    while ((r = CheckQuality(results)) >= 0)
        excluded = true;
    if (r == R_TOO_FEW || r == R_CANCEL) {
        SetStatus(ST_MAIN);
        m_Run.AlarmKey(KEY_MAIN_ABORT);
        Marker(clbrun::IDS_MK_MAIN_ABORT, m_Params.Marker);
        m_nCountdown = 2;
        m_nStageCode = STAGE_MAIN;
        StopRun(true, true);
        return;
    }
    // After an exclusion the results come from a group that no longer exists, so the main
    // calibration runs again even if the remaining channels passed.
    if (r == R_REPEAT || excluded) {
        SetStatus(ST_MAIN);
        m_Run.AlarmKey(KEY_MAIN_START);
        Marker(clbrun::IDS_MK_MAIN_START, m_Params.Marker);
        m_Run.UpdateViewBar();
        StartCalibrStage();
        return;
    }
    m_Run.AlarmKey(KEY_MAIN_OK);
    Marker(clbrun::IDS_MK_MAIN_OK, m_Params.Marker);
    ClearStatus(ST_MAIN_MASK);
    m_nCountdown = 2;
    m_nStageCode = STAGE_TEST;
    StopRun(true, true);
    if (m_Params.RestoreGainThresh)
        RestoreGainThresh();
    m_nPrevSubState = uint32_t(subState);
}

void CCalibrGroup::OnStageStartStop(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag)
{
    // The old sub-state must be read before SetCalibrState below overwrites it. Only changes
    // between 0 and 1 count as start or stop, so going to or from 3 sets no marker.
    const int32_t old = SubState();
    const bool start = old == 0 && subState == 1;
    const bool stop = old == 1 && subState == 0;
    const uint32_t page = Page();
    const uint32_t status = m_Run.CalibrStatus();
    if (m_Run.SystemState() == SYS_STOPPED) {
        if (page == 1 && stop && (status & ST_MAIN))
            m_Run.AlarmKey(KEY_MAIN_ABORT);
    } else if (page == 0 && view == 0) {
        if (start)
            Marker(clbrun::IDS_MK_NOISE_START, m_Params.NT.Marker);
        if (stop) {
            // A successful end has already cleared these bits, so the abort alarm sounds only for
            // a stage that was still under way; the marker is set in both cases, if enabled.
            if (status & ST_NOISE_MASK)
                m_Run.AlarmKey(KEY_NOISE_ABORT);
            Marker(clbrun::IDS_MK_NOISE_ABORT, m_Params.NT.Marker);
        }
    } else if (page == 0 && view == 1) {
        if (start)
            Marker(clbrun::IDS_MK_TEST_START, m_Params.CT.Marker);
        if (stop) {
            if (status & ST_TEST)
                m_Run.AlarmKey(KEY_TEST_ABORT);
            Marker(clbrun::IDS_MK_TEST_ABORT, m_Params.CT.Marker);
        }
    } else if (page == 1) {
        if (start)
            Marker(clbrun::IDS_MK_MAIN_START, m_Params.Marker);
        if (stop) {
            if (status & ST_MAIN)
                m_Run.AlarmKey(KEY_MAIN_ABORT);
            Marker(clbrun::IDS_MK_MAIN_ABORT, m_Params.Marker);
        }
    }
    Ui([&] { m_Surface.SetCalibrState(subState, modeWord, view, flag); });
    // Only 0 and 1 are stored as the comparison setting; other values, such as -1, leave it as it
    // is.
    if (flag >= 0 && flag < 2)
        m_Params.StatsCompare = flag;
    if (subState == 0)
        Ui([&] { m_Surface.SetTitle(m_strTitle); });
}
