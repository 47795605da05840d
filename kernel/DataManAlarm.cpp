// The data manager's alarms: the program's alarm list evaluated against every hit, every located
// event, every completed interval and the command and event keys, and the alarm sounds played one
// after the other by a sound thread, so that the thread that fires an alarm never waits for a sound.
//
// Threads. Hit and interval alarms run on the acquisition thread, which holds the block lock while
// it handles records; located-event and command alarms run on the main thread, which also replaces
// the storage. The replacement takes the block lock (and the sound lock), so no evaluation ever
// reads a storage that is being replaced. The sound queue and the sound thread's state are shared
// by all of them and the sound thread, under the sound lock.
#include "DataMan.h"

#include "AlarmSoundSink.h"
#include "Kernel.h"
#include "KernelTypes.h"
#include "QtAlarmSound.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "hardware/ZelkorHard.h"
#include "kernel/KernelIds.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <new>

using namespace kernelids;

namespace
{

// Option bit of the kernel that the codes 56 and 57 test.
constexpr uint32_t kFlagPlateau = 0x100000;

QString Format(UINT id, const QByteArray& a, int b)
{
    return zk::FormatStringOf<IDS_NO_SOUND_FILE, IDS_SOUND_NOT_WAVE>(id, a, b);
}

} // namespace

// ---- The storage -----------------------------------------------------------------------------------------

void CDataMan::FreeAlarmStorage()
{
    m_nAlarms = 0;
    m_arAlarms.clear();
    m_arAlarms.shrink_to_fit();
    m_arHitPairs.clear();
    std::lock_guard lock(m_SoundLock);
    m_arSoundImages.clear();
    m_arSoundRefused.clear();
    m_arSoundQueue.clear();
}

BOOL CDataMan::UpdateAlarmStorage(UINT n, const void* records)
{
    // The storage is read by the acquisition's hit and block steps while they hold the block lock.
    auto blocks = LockBlocks();
    FreeAlarmStorage();
    if (n == 0 || !records)
        return TRUE;
    std::vector<TAGAlarmData> alarms;
    std::vector<CWaveImage> images;
    std::vector<uint8_t> refused;
    std::vector<int32_t> queue;
    try {
        alarms.resize(n);
        images.resize(n);
        refused.assign(n, 0);
        queue.assign(n, 0);
        m_arHitPairs.reserve(8);
    } catch (const std::bad_alloc&) {
        if (m_pKernel)
            m_pKernel->MemFailed(zk::LoadString(IDS_NO_ALARM_BUFFER), UINT(uint64_t(n) * sizeof(TAGAlarmData)));
        return FALSE;
    }
    std::memcpy(alarms.data(), records, size_t(n) * sizeof(TAGAlarmData));
    for (TAGAlarmData& a : alarms) {
        a.bReserved1009 = 0;
        // The links as every evaluation takes them: while the leading conditions are not in use,
        // the link of the next one is AND, so that the first condition in use starts the chain.
        for (int k = 0; k < 3 && !a.Cond[k].bUse; ++k)
            a.nLink[k + 1] = 0;
    }

    // The sound files, read and checked now: made elsewhere, they are taken only as sound RIFF/WAVE
    // files of a bounded size; a missing or bad one is reported and the alarm plays nothing.
    for (uint32_t i = 0; i < n; ++i) {
        const TAGAlarmData& a = alarms[i];
        if (!a.bSound)
            continue;
        const QString path = CopyAnsiToWide(a.szSound, int(sizeof a.szSound));
        const QByteArray shown = path.toUtf8();
        const int number = int(i + 1);
        QString problem;
        switch (images[i].Load(path)) {
        case 1:
            break;
        case 0:
            problem = Format(IDS_NO_SOUND_FILE, shown, number);
            break;
        case -1:
            problem = zk::FormatString<IDS_SOUND_NOT_READ>(int(QFileInfo(path).size()), shown.constData());
            break;
        case -2:
            problem = zk::FormatString<IDS_SOUND_TOO_LARGE>(shown.constData(), number, int(CWaveImage::kMaxBytes));
            break;
        default:
            problem = Format(IDS_SOUND_NOT_WAVE, shown, number);
            break;
        }
        if (!problem.isEmpty()) {
            refused[i] = 1;
            LogError(problem);
            if (m_pHard)
                m_pHard->WriteReportStr(problem, 1);
        }
    }

    m_arAlarms = std::move(alarms);
    std::lock_guard lock(m_SoundLock);
    m_arSoundImages = std::move(images);
    m_arSoundRefused = std::move(refused);
    m_arSoundQueue = std::move(queue);
    m_nAlarms = n;
    return TRUE;
}

// ---- Evaluation ----------------------------------------------------------------------------------------

template <class Eval>
int CDataMan::CombineAlarm(const TAGAlarmData& a, std::vector<UINT>& pairs, bool interval, Eval eval)
{
    pairs.clear();
    int result = -1; // no condition in use yet
    for (int k = 0; k < 4; ++k) {
        const TAGFilterCond& c = a.Cond[k];
        if (!c.bUse)
            continue;
        const bool orLinked = a.nLink[k] != 0;
        // In an interval a channel condition joined by OR would fire on every channel.
        if (interval && c.nParam == 2 && orLinked)
            continue;
        if (result < 0)
            result = orLinked ? 0 : 1;
        double value = 0;
        const bool holds = eval(c, &value);
        if (holds) {
            pairs.push_back(UINT(c.nParam));
            pairs.push_back(UINT(RoundToInt(value)));
        }
        result = orLinked ? (result || holds) : (result && holds);
    }
    return result > 0 ? 1 : 0;
}

bool CDataMan::AlarmHitCondition(const TAGFilterCond& c, const TAG_EV_DATA_OUT& hit, int located, double* value)
{
    using zk::records::ExtractData;
    const uint32_t options = m_pKernel ? m_pKernel->m_nFlags.load() : 0u;
    const uint8_t flagsB = uint8_t(hit.wFlagsB & 0xFF);
    double x = 0;
    switch (c.nParam) {
    case 2:
        x = double(hit.wChannel) + 1;
        break;
    case 3:
        x = ExtractData(hit, 5);
        break;
    case 5:
        x = m_pHard ? m_pHard->Calc_Exact_Amp_dB(&hit) : 0.0;
        break;
    case 10:
        x = m_pHard ? m_pHard->Calc_Exact_Ener_J(&hit) : 0.0;
        break;
    case 11:
        x = m_pHard ? m_pHard->Calc_Exact_Ener_dB(&hit) : 0.0;
        break;
    case 13:
        x = ExtractData(hit, 15);
        break;
    case 14:
        x = ExtractData(hit, 16);
        break;
    case 15:
        x = ExtractData(hit, 17);
        break;
    case 16:
        x = ExtractData(hit, 18);
        break;
    case 17:
        *value = 0;
        return (flagsB & 1) != 0;
    case 18:
        *value = 0;
        return (flagsB & 4) != 0;
    case 19:
        *value = 0;
        return (flagsB & 2) != 0;
    case 20:
    case 21:
    case 22:
        x = double(hit.nResult[c.nParam - 20]);
        break;
    case 23:
        x = double(hit.wFlagsB >> 4);
        break;
    case 56:
        *value = 1;
        return (options & kFlagPlateau) == 0;
    case 57:
        *value = 0;
        return (options & kFlagPlateau) != 0;
    case 59:
        *value = 0;
        return true;
    case 60:
        *value = 0;
        return located != 0;
    default:
        return false;
    }
    *value = x;
    return zk::prefilter::InRanges(c, x);
}

bool CDataMan::AlarmIntervalCondition(const TAGFilterCond& c, uint32_t ch, double* value)
{
    const uint32_t options = m_pKernel ? m_pKernel->m_nFlags.load() : 0u;
    const UINT row = m_nCurRow;
    const double gain = m_pHard ? double(m_pHard->GetChannelGain(ch)) : 0.0;
    double x = 0;
    switch (c.nParam) {
    case 2:
        x = double(ch) + 1;
        break;
    case 27:
        x = GetAvgEvents(row) ? GetAvgEvents(row)[ch] : 0.0;
        break;
    case 28: {
        const double* events = GetAvgEvents(row);
        for (uint32_t i = 0; events && i < m_nRowChannels; ++i)
            x += events[i];
        break;
    }
    case 29:
        x = m_pHard && GetNoiseEvents(row) ? m_pHard->Calc_Rms_dB(GetNoiseEvents(row)[ch], ch, gain) : 0.0;
        break;
    case 30:
        x = m_pRunLength ? double(m_pRunLength[ch]) : 0.0;
        break;
    case 31:
        x = m_pHard && m_pEnergyValue ? m_pHard->Calc_AvgEnergy_dB(m_pEnergyValue[ch], ch, gain) : 0.0;
        break;
    case 32:
        x = m_pCountsValue ? double(m_pCountsValue[ch]) : 0.0;
        break;
    case 33:
        x = m_pFreqValue ? double(m_pFreqValue[ch]) : 0.0;
        break;
    case 56:
        *value = 1;
        return (options & kFlagPlateau) == 0;
    case 57:
        *value = 0;
        return (options & kFlagPlateau) != 0;
    case 1001:
    case 1002:
    case 1003: {
        if (std::isnan(c.dMin[2]) || std::isnan(c.dMax[2]))
            return false;
        const UINT input = UINT(c.nParam - 1001);
        const double* raw = GetAvgParamet(row, input);
        x = m_pHard && raw ? m_pHard->Calc_Param(raw[ch], ch, input) : 0.0;
        break;
    }
    default:
        return false;
    }
    *value = x;
    return zk::prefilter::InRanges(c, x);
}

BOOL CDataMan::AlarmProcessing(const TAG_EV_DATA_OUT& hit, int located)
{
    // The acquisition's hits use the kept pair list; the main thread's located events their own.
    std::vector<UINT> own;
    std::vector<UINT>& pairs = located ? own : m_arHitPairs;
    int last = 0;
    for (uint32_t i = 0; i < m_nAlarms; ++i) {
        const TAGAlarmData& a = m_arAlarms[i];
        if (!a.bEnabled)
            continue;
        bool locationCondition = false;
        for (const TAGFilterCond& c : a.Cond)
            if (c.bUse && (c.nParam == 20 || c.nParam == 21 || c.nParam == 22 || c.nParam == 23 || c.nParam == 60))
                locationCondition = true;
        last = CombineAlarm(a, pairs, false, [&](const TAGFilterCond& c, double* v) {
            return AlarmHitCondition(c, hit, located, v);
        });
        if (last == 1 && (located == 0 || locationCondition))
            FireAlarm(i, pairs, true);
    }
    return last ? TRUE : FALSE;
}

void CDataMan::ProcessBlockAlarms()
{
    if (!m_pKernel || m_pKernel->GetSystemState() != SYS_RUNNING || m_nAlarms == 0)
        return;
    const uint32_t channels = std::min(m_nChanCount, m_nRowChannels);
    bool markerSent = false;
    for (uint32_t i = 0; i < m_nAlarms; ++i) {
        const TAGAlarmData& a = m_arAlarms[i];
        if (!a.bEnabled)
            continue;
        bool eventCode = false;
        for (const TAGFilterCond& c : a.Cond)
            if (c.nParam == 30 || c.nParam == 54 || c.nParam == 55)
                eventCode = true;
        for (uint32_t ch = 0; ch < channels; ++ch) {
            const int result = CombineAlarm(a, m_arHitPairs, true, [&](const TAGFilterCond& c, double* v) {
                return AlarmIntervalCondition(c, ch, v);
            });
            if (result != 1)
                continue;
            // At most one marker per block, and none for alarms of a run of intervals or of the
            // loading plateau.
            FireAlarm(i, m_arHitPairs, !markerSent && !eventCode);
            if (a.bMarker)
                markerSent = true;
            break;
        }
    }
}

BOOL CDataMan::CommandProcessing(UINT key)
{
    if (!zk::alarms::IsCommandKey(key))
        return FALSE;
    const std::vector<UINT> pairs{key, 0};
    BOOL matched = FALSE;
    for (uint32_t i = 0; i < m_nAlarms; ++i) {
        const TAGAlarmData& a = m_arAlarms[i];
        if (!a.bEnabled || a.Cond[0].nParam != int32_t(key))
            continue;
        FireAlarm(i, pairs, true);
        matched = TRUE;
    }
    return matched;
}

void CDataMan::FireAlarm(uint32_t index, const std::vector<UINT>& pairs, bool sendMarker)
{
    const TAGAlarmData& a = m_arAlarms[index];
    if (m_pKernel) {
        if (a.nPicture != 0) {
            std::vector<UINT> picture{UINT(int32_t(a.nPicture))};
            m_pKernel->N_SendLDPicture(index, &picture);
        }
        if (sendMarker && a.bMarker && m_pKernel->GetSystemState() == SYS_RUNNING) {
            std::vector<UINT> list = pairs;
            m_pKernel->N_SendAlarmMarker(index, &list);
        }
    }
    if (a.bSound)
        QueueSound(index);
}

// ---- Sound -----------------------------------------------------------------------------------------------

void CDataMan::SetSoundSink(CAlarmSoundSink* sink)
{
    std::lock_guard lock(m_SoundLock);
    m_pSoundSink = sink;
}

bool CDataMan::IsSoundThreadRunning()
{
    std::lock_guard lock(m_SoundLock);
    return m_bSoundThreadRunning;
}

void CDataMan::SwitchSound(int on)
{
    SetSound(on);
    if (on)
        return;
    // The sound being played finishes; nothing queued behind it is played.
    std::lock_guard lock(m_SoundLock);
    const size_t from = m_bSoundThreadRunning ? 1 : 0;
    for (size_t k = from; k < m_arSoundQueue.size(); ++k)
        m_arSoundQueue[k] = 0;
}

void CDataMan::QueueSound(uint32_t index)
{
    const int32_t number = int32_t(index + 1);
    std::lock_guard lock(m_SoundLock);
    // Only a sound that is wanted and can be played is queued (the switch may be turned on later).
    if (!m_bSound || index >= m_arSoundRefused.size() || m_arSoundRefused[index] || m_bSoundQuit)
        return;
    if (std::find(m_arSoundQueue.begin(), m_arSoundQueue.end(), number) != m_arSoundQueue.end())
        return;
    const auto free = std::find(m_arSoundQueue.begin(), m_arSoundQueue.end(), 0);
    if (free == m_arSoundQueue.end())
        return;
    *free = number;
    if (m_bSoundThreadRunning)
        return;
    // A sound without an image is played from its file, which must still be there.
    if (!m_arSoundImages[index].IsValid() &&
        !QFileInfo::exists(CopyAnsiToWide(m_arAlarms[index].szSound, int(sizeof m_arAlarms[index].szSound))))
        return;
    if (m_SoundThread.joinable())
        m_SoundThread.join(); // the previous thread has ended (it cleared the running flag)
    m_bSoundThreadRunning = true;
    try {
        m_SoundThread = std::thread([this] { SoundThreadProc(); });
    } catch (const std::system_error&) {
        m_bSoundThreadRunning = false;
    }
}

void CDataMan::SoundThreadProc()
{
    for (;;) {
        CWaveImage sound;
        CAlarmSoundSink* sink = nullptr;
        QString path;
        {
            std::lock_guard lock(m_SoundLock);
            const int32_t number = m_arSoundQueue.empty() ? 0 : m_arSoundQueue[0];
            if (number == 0 || m_bSoundQuit) {
                m_bSoundThreadRunning = false;
                return;
            }
            const size_t i = size_t(number - 1);
            if (i < m_arSoundImages.size() && m_arSoundImages[i].IsValid())
                sound = m_arSoundImages[i]; // shared bytes: a replacement of the storage cannot free them
            else if (i < m_arAlarms.size())
                path = CopyAnsiToWide(m_arAlarms[i].szSound, int(sizeof m_arAlarms[i].szSound));
            if (!m_pSoundSink) {
                if (!m_pQtSound)
                    m_pQtSound = std::make_unique<CQtAlarmSound>();
                m_pSoundSink = m_pQtSound.get();
            }
            sink = m_pSoundSink;
        }
        // The sound plays without any lock held; a file is read and checked as at storage time.
        if (sound.IsValid() || (!path.isEmpty() && sound.Load(path) == 1))
            sink->Play(sound);
        std::lock_guard lock(m_SoundLock);
        if (!m_arSoundQueue.empty()) {
            std::move(m_arSoundQueue.begin() + 1, m_arSoundQueue.end(), m_arSoundQueue.begin());
            m_arSoundQueue.back() = 0;
        }
    }
}

void CDataMan::StopSoundThread()
{
    {
        std::lock_guard lock(m_SoundLock);
        m_bSoundQuit = true;
        if (m_pSoundSink)
            m_pSoundSink->Abort();
    }
    if (m_SoundThread.joinable())
        m_SoundThread.join();
}

// ---- Kernel members ----------------------------------------------------------------------------------------

int CKernel::H_AlarmProcessing(TAG_EV_DATA_OUT* hit, int a)
{
    return m_pDataMan && hit ? m_pDataMan->AlarmProcessing(*hit, a) : FALSE;
}

int CKernel::H_CommandProcessing(UINT code)
{
    return m_pDataMan ? m_pDataMan->CommandProcessing(code) : FALSE;
}

int CKernel::H_UpdateAlarmStorage(UINT n, void* alarms)
{
    return m_pDataMan ? m_pDataMan->UpdateAlarmStorage(n, alarms) : FALSE;
}
