// CCalibrGroup: settings, run buffers, run preparation and the common channel settings.
#include "CalibrGroup.h"

#include "CalibrEnv.h"
#include "CalibrRunEnv.h"
#include "ClbStrings.h"
#include "CalibrSurface.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "kernel/KernelTypes.h"

#include <cmath>

CCalibrGroup::CCalibrGroup(ICalibrEnv& env, ICalibrRunEnv& run, ICalibrSurface& surface, CLocEnv* frame,
                           bool showAccumulation)
    : SCalibrLocEnvHolder(env, run, frame), CLGroup(m_LocEnv, zk::LoadString(clbrun::IDS_TITLE), 0),
      m_ClbEnv(env), m_Run(run), m_Surface(surface), m_Params(CCalibrParams::Defaults())
{
    m_strTitle = zk::LoadString(clbrun::IDS_TITLE);
    m_strProgress = zk::LoadString(clbrun::IDS_PROGRESS);
    // The location options of a calibration: packs of two hits until the settings say more, no
    // filtered file until one is asked for, the accumulation window as the settings show it.
    m_nType = LOC_TYPE_CALIBR;
    m_bSaveFiltered = 0;
    m_bKeepUnlocated = 0;
    m_bAccumWindow = showAccumulation ? 1 : 0;
    m_bAmpWindow = 0;
    m_bEfWindows = 0;
}

CCalibrGroup::~CCalibrGroup()
{
    // This leaves m_Points filled, which SetGain and SetThreshold below still need: with no points
    // they return without writing anything.
    FreeBuffers();
    // The operator's gains and thresholds go back; the automatic-threshold parameters only when a
    // noise test saved them (otherwise the kernel's own are left alone).
    SetGain(-1);
    SetThreshold(-1.0f);
    if (m_bATSaved)
        m_Run.SetAThParams(m_SavedATh);
}

void CCalibrGroup::SetSettings(uint32_t channels, const TAGCalibrParams& params,
                               const std::vector<uint32_t>& chans, const std::vector<uint32_t>& emitters,
                               const std::vector<uint32_t>& fixed)
{
    m_nSetChannels = channels;
    m_Params = params;
    m_GivenChans = chans;
    m_GivenEmitters = emitters;
    m_FixedList = fixed;
    // Only the location options take effect here. The given lists become points and emitters in
    // PrepareBuffers, which runs when CalculateAll or InitRun(true) reaches UpdateMaxChan.
    LoadLocParams();
}

void CCalibrGroup::LoadLocParams()
{
    m_bAmpCriterion = m_Params.LocAmpCritOn;
    m_nAmpCriterionTol = m_Params.LocAmpCritResidual;
    m_bTimeDifference = m_Params.LocMinDtOn;
    m_nTimeDifference = m_Params.LocMinDt;
    // The top bit is the switch and the other 31 bits are the time: 0x800003E8 gives on and 1000,
    // while 0x000003E8 gives off with the 1000 kept.
    m_bDeadTime = (m_Params.DeadTime & 0x80000000u) ? 1 : 0;
    m_nDeadTime = int32_t(m_Params.DeadTime & 0x7FFFFFFFu);
    // The burst options of the base (the whole dead-time word, as the settings keep it).
    m_LocParams.nDeadTime = m_Params.DeadTime;
    m_LocParams.nDuration = m_Params.MaxSensorDist;
    m_LocParams.nMemberMode = m_Params.PackHits;
    m_LocParams.nStartAmp = m_Params.PackStartAmp;
    m_nLocTimeRef = m_Params.ByPeakTime;
    m_bParamGate = m_Params.LocGateOn;
    m_nGateMode = m_Params.LocGateMode;
    m_nGateFrom = m_Params.LocGateLow;
    m_nGateTo = m_Params.LocGateHigh;
    m_nGateInput = m_Params.LocGateInput;
    m_nGateChannel = m_Params.LocGateChannel;
}

void CCalibrGroup::StoreLocParams()
{
    m_Params.LocAmpCritOn = m_bAmpCriterion;
    m_Params.LocAmpCritResidual = m_nAmpCriterionTol;
    m_Params.LocMinDtOn = m_bTimeDifference;
    m_Params.LocMinDt = m_nTimeDifference;
    // Packs the switch and the time back into one word, so a time of 1000 survives being switched
    // off. The mask keeps the time out of the switch bit.
    m_Params.DeadTime = (uint32_t(m_nDeadTime) & 0x7FFFFFFFu) | (m_bDeadTime ? 0x80000000u : 0u);
    m_Params.MaxSensorDist = m_LocParams.nDuration;
    m_Params.PackHits = m_LocParams.nMemberMode;
    m_Params.PackStartAmp = m_LocParams.nStartAmp;
    m_Params.ByPeakTime = m_nLocTimeRef ? 1 : 0;
    m_Params.LocGateOn = m_bParamGate;
    m_Params.LocGateMode = m_nGateMode;
    m_Params.LocGateLow = m_nGateFrom;
    m_Params.LocGateHigh = m_nGateTo;
    m_Params.LocGateInput = m_nGateInput;
    m_Params.LocGateChannel = m_nGateChannel;
}

void CCalibrGroup::SetFilterFile(bool on, const QString& path, bool keepUnlocated)
{
    m_bSaveFiltered = on ? 1 : 0;
    m_strFilteredFile = path;
    m_bKeepUnlocated = keepUnlocated ? 1 : 0;
}

void CCalibrGroup::CalculateAll()
{
    // The base makes the stores for the kernel's channels (through UpdateMaxChan, which prepares
    // the run buffers and the point-to-channel table).
    CLGroup::CalculateAll();
    m_nKernelChannels = m_ClbEnv.MaxChannel();
    {
        // The map is empty when its buffers could not be made, hence the null. The result is not
        // used here because InitRun makes the same call and fails on it.
        m_Surface.PrepareStorages(m_nKernelChannels, m_PointMap.empty() ? nullptr : m_PointMap.data(),
                                  m_Params, m_Emitters);
    }
    m_nPackWindow = CCalibrParams::PackWindowUs(m_Params);
    m_nMinPack = m_Params.MinReceivers + 1;
}

int CCalibrGroup::UpdateMaxChan(uint32_t count)
{
    // Set before the base call and PrepareBuffers, which sizes the maps and drops channels by this
    // count.
    m_nKernelChannels = count;
    const int made = CLGroup::UpdateMaxChan(count);
    if (!made)
        return made;
    if (!PrepareBuffers())
        return 0;
    // Zero marks the averages as not taken, so the next SetGain and SetThreshold read the channels
    // afresh.
    m_nAvgGain = 0;
    m_fAvgThresh = 0.0f;
    return 1;
}

bool CCalibrGroup::PrepareBuffers()
{
    FreeBuffers();
    try {
        m_PointMap.assign(m_nKernelChannels, NONE);
        m_EmitterMap.assign(m_nKernelChannels, NONE);
        m_PackBuf.assign(m_nKernelChannels, TAG_EV_DATA_OUT{});
        m_Points.clear();
        // Channels beyond the kernel's and repeats are dropped, and the order given is kept. With
        // 8 channels, the list 3, 1, 3, 9 makes the points 3 and 1, with m_PointMap[3] = 0 and
        // m_PointMap[1] = 1.
        for (uint32_t ch : m_GivenChans)
            if (ch < m_nKernelChannels && m_PointMap[ch] == NONE) {
                m_PointMap[ch] = uint32_t(m_Points.size());
                m_Points.push_back(ch);
            }
        m_Emitters.clear();
        for (size_t i = 0; i < m_GivenEmitters.size(); ++i) {
            const uint32_t ch = m_GivenEmitters[i];
            if (ch < m_nKernelChannels) {
                m_Emitters.push_back(ch);
                // The map holds the position in the given list, not in m_Emitters. With 8
                // channels, the list 9, 2 leaves m_Emitters with just 2, yet m_EmitterMap[2] is 1.
                m_EmitterMap[ch] = uint32_t(i);
            }
        }
        m_Asl.assign(m_Points.size(), -1.0f);
        m_Std.assign(m_Points.size(), -1.0f);
        m_TestFlags.assign(m_Points.size(), 0);
        // The location base knows the group channels as its points.
        m_ChannelMap.assign(m_Points.begin(), m_Points.end());
        m_nSensors = uint32_t(m_Points.size());
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        CMsgMan::ErrMsg(QStringLiteral("Memory allocation failed. Calibrating is not avaliable."));
        return false;
    }
    // Cleared only after the last allocation has succeeded, since InitRun takes it as proof that
    // the maps can be used.
    m_bBuffersAbsent = 0;
    return true;
}

// Empties the maps and the pack buffer and drops the stored hits by count alone. The points,
// emitters, noise levels and test flags stay until PrepareBuffers makes them again.
void CCalibrGroup::FreeBuffers()
{
    m_PointMap.clear();
    m_EmitterMap.clear();
    m_PackBuf.clear();
    for (SChanStore& s : m_Store)
        s.count = 0;
    m_bBuffersAbsent = 1;
}

bool CCalibrGroup::InitRun(bool reread)
{
    // Rebuilding also clears the test flags and the averages. A failed PrepareBuffers is noticed
    // below through m_bBuffersAbsent.
    if (reread)
        UpdateMaxChan(m_ClbEnv.MaxChannel());
    {
        // The order matters: the map is handed over only when the buffers exist, and the surface
        // is reset only once its storages are prepared.
        if (m_bBuffersAbsent ||
            !m_Surface.PrepareStorages(m_nKernelChannels, m_PointMap.data(), m_Params, m_Emitters) ||
            !m_Surface.ResetForRun()) {
            // Marks the buffers absent, so a later InitRun(false) fails too until a reread builds
            // them again.
            FreeBuffers();
            return false;
        }
        for (SChanStore& s : m_Store)
            s.count = 0;
    }
    CLGroup::Restart(0, 1);
    m_nStepCounter = 0;
    m_nPhase = 0;
    m_nCurEmitter = NextEmitter(-1);
    return true;
}

void CCalibrGroup::OnNewData(bool moreFollows)
{
    // Done at each notification, even when the sub-state is not 1 and the data is left
    // unprocessed.
    m_Surface.DisableEditButtons();
    if (SubState() == 1)
        ProcessNewData(0, !moreFollows);
}

// Returns a position in m_Emitters, not a channel, or -1 when none is left. The search starts
// after the given position, so -1 starts it at the first emitter.
int32_t CCalibrGroup::NextEmitter(int32_t after)
{
    // The run-active flag reads false to the other thread during the search, then gets its earlier
    // value back, so an idle group stays idle.
    const bool was = m_bRunActive.exchange(false);
    int32_t found = -1;
    for (size_t i = size_t(after + 1); i < m_Emitters.size(); ++i) {
        const uint32_t ch = m_Emitters[i];
        const uint32_t p = ch < m_PointMap.size() ? m_PointMap[ch] : NONE;
        // Skips emitters that are not points of the group and those flagged TF_USER. NONE must be
        // tested first, as it would index far outside m_TestFlags.
        if (p != NONE && !(m_TestFlags[p] & TF_USER)) {
            found = int32_t(i);
            break;
        }
    }
    m_bRunActive = was;
    return found;
}

void CCalibrGroup::SetFlagsAll(uint32_t mask, bool clear)
{
    // For example, flags 0x41 with mask 0x7 become 0x40 when clearing and 0x47 when setting.
    for (uint32_t& w : m_TestFlags)
        w = clear ? (w & ~mask) : (w | mask);
}

// ---- common channel settings ------------------------------------------------------------------

bool CCalibrGroup::HardwareAllowed()
{
    const uint32_t type = m_Run.SystemType();
    // Types 0, 1 and 6 pass, and only while the system is not stopped; PulseSystem leaves out type
    // 0.
    return (type < 2 || type == 6) && m_Run.SystemState() != SYS_STOPPED;
}

bool CCalibrGroup::PulseSystem()
{
    const uint32_t type = m_Run.SystemType();
    return type == 1 || type == 6;
}

void CCalibrGroup::SetGain(int32_t gain)
{
    if (!HardwareAllowed() || m_Points.empty())
        return;
    // The average is taken before the first write, as later the channels hold the common gain. It
    // is a whole number: gains 30, 34 and 36 give 100 / 3 = 33, and a gain of -1 writes 33 to all
    // three.
    if (m_nAvgGain == 0) {
        uint32_t sum = 0;
        for (uint32_t ch : m_Points)
            sum += m_Run.ChannelGain(ch);
        m_nAvgGain = sum / uint32_t(m_Points.size());
    }
    m_nCommonGain = gain == -1 ? m_nAvgGain : uint32_t(gain);
    for (uint32_t ch : m_Points)
        m_Run.SetChannelGain(ch, m_nCommonGain);
    m_Run.SetUpAllGain();
}

void CCalibrGroup::SetThreshold(float dB)
{
    // Unlike SetGain, this does not depend on the system type, only on the system not being
    // stopped.
    if (m_Run.SystemState() == SYS_STOPPED || m_Points.empty())
        return;
    if (m_fAvgThresh == 0.0f) {
        float sum = 0;
        for (uint32_t ch : m_Points)
            sum += m_Run.ChannelDbThresh(ch);
        m_fAvgThresh = sum / float(m_Points.size());
    }
    // -1.0f is a marker compared exactly, so callers must pass that very value to get the average
    // back.
    m_fCommonThresh = dB == -1.0f ? m_fAvgThresh : dB;
    for (uint32_t ch : m_Points)
        m_Run.SetChannelThresh(m_fCommonThresh, ch);
    m_Run.UpdateSystemThres();
}

void CCalibrGroup::SetCalibParams(int32_t amplitude)
{
    if (!HardwareAllowed())
        return;
    // -1 selects the amplitude from the settings.
    const uint32_t a = amplitude == -1 ? m_Params.EmitAmplitude : uint32_t(amplitude);
    for (uint32_t ch : m_Points)
        m_Run.SetCalibParams(ch, a);
}

void CCalibrGroup::StopAllCalibr()
{
    if (!HardwareAllowed())
        return;
    // Goes over all kernel channels, not just the group's points.
    for (uint32_t ch = 0; ch < m_nKernelChannels; ++ch)
        m_Run.StopCalibr(ch);
}

void CCalibrGroup::RestoreGainThresh()
{
    SetGain(-1);
    SetThreshold(-1.0f);
    if (m_bATSaved)
        m_Run.SetAThParams(m_SavedATh);
}

// ---- window state -----------------------------------------------------------------------------

uint32_t CCalibrGroup::ModeWord()
{
    uint32_t v = 0;
    // The lambda writes a local by reference, so Ui must not return before it has run. The same
    // holds for SubState and View.
    Ui([&] { v = m_Surface.Store().ModeWord(); });
    return v;
}

int32_t CCalibrGroup::SubState()
{
    int32_t v = 0;
    Ui([&] { v = m_Surface.Store().SubState(); });
    return v;
}

int32_t CCalibrGroup::View()
{
    int32_t v = 0;
    Ui([&] { v = m_Surface.Store().View(); });
    return v;
}
