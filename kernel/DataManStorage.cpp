// The data manager's storages: the per-channel hit buffers and block arrays a block collects, the
// per-channel working records the record handlers accumulate into, the interval rows the windows
// read through the D_Get members, and the completion of a block, which hands it to the windows and
// the main frame and then empties it.
//
// Threads: the acquisition thread (poll thread, or a network reader holding the process-wide mutex)
// is the only writer of the block storages and holds the block lock while it handles records. The
// user-interface thread reads them only inside the handlers of the messages the completion sends,
// while the acquisition thread waits in the send; they are emptied only after the sends returned.
#include "DataMan.h"

#include "Kernel.h"
#include "KernelTypes.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "hardware/ZelkorHard.h"
#include "kernel/KernelIds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace kernelids;

namespace
{

constexpr uint32_t kBlockCapacity = 1024; // records per channel buffer after allocation
constexpr uint32_t kReplayRows = 61;      // interval rows of a stored file read at once
constexpr uint32_t kGainSteps = 61;       // gain-correction entries per channel (kernel table)
constexpr uint32_t kTimerEntry = 36;      // bytes of one module timer table entry
constexpr uint32_t kSValues = 10;         // kept values of the S statistic per channel
constexpr uint32_t kSkValues = 200;       // kept values of the Sk statistic per channel

// A zeroed array of n elements; false when it cannot be had.
template <class T> bool MakeArray(std::unique_ptr<T[]>& p, size_t n)
{
    p.reset(new (std::nothrow) T[n == 0 ? 1 : n]());
    return p != nullptr;
}

} // namespace

// ---- Allocation, reset and freeing --------------------------------------------------------------

BOOL CDataMan::AllocStorages(int fastRead)
{
    uint32_t channels = m_pHard ? m_pHard->GetMaxChannel() : 0;
    if (channels == 0)
        return FALSE;
    uint32_t rows = 1;
    if (fastRead) {
        rows = kReplayRows;
        channels = m_pKernel ? m_pKernel->H_GetMaxChannel() : channels;
        if (channels == 0)
            return FALSE;
    }
    const size_t cells = size_t(rows) * 2 * channels; // twice the row count reserved
    const uint32_t serv = uint32_t(GetMaxServ());
    const size_t servCells = size_t(kReplayRows) * 2 * serv;

    // Made aside first, so that a failure leaves the present rows in force.
    std::unique_ptr<double[]> amp, energy, rise, duration, events, lost, noise, asl, rms, tig, thresh, gain,
        maxAmp, energyValue, sValues, skValues;
    std::unique_ptr<double[]> paramet[4];
    std::unique_ptr<uint32_t[]> radio[5];
    std::unique_ptr<ZPOINT[]> maxMaxAmp, maxCount;
    std::unique_ptr<int32_t[]> servData, freqValue;
    std::unique_ptr<uint32_t[]> runLength, countsValue;
    bool ok = MakeArray(amp, cells) && MakeArray(energy, cells) && MakeArray(rise, cells) &&
              MakeArray(duration, cells) && MakeArray(events, cells) && MakeArray(lost, cells) &&
              MakeArray(noise, cells) && MakeArray(asl, cells) && MakeArray(rms, cells) &&
              MakeArray(tig, cells) && MakeArray(thresh, cells) && MakeArray(gain, cells) &&
              MakeArray(maxAmp, cells) && MakeArray(maxMaxAmp, cells) && MakeArray(maxCount, cells) &&
              MakeArray(servData, servCells) && MakeArray(runLength, channels) &&
              MakeArray(countsValue, channels) && MakeArray(freqValue, channels) &&
              MakeArray(energyValue, channels) && MakeArray(sValues, size_t(kSValues) * channels) &&
              MakeArray(skValues, size_t(kSkValues) * channels);
    for (auto& p : paramet)
        ok = ok && MakeArray(p, cells);
    for (auto& p : radio)
        ok = ok && MakeArray(p, cells);
    if (!ok)
        return FALSE;

    m_pAvgAmp = std::move(amp);
    m_pAvgEnergy = std::move(energy);
    m_pAvgRiseTime = std::move(rise);
    m_pAvgDuration = std::move(duration);
    m_pAvgEvents = std::move(events);
    m_pLostEvents = std::move(lost);
    m_pNoiseEvents = std::move(noise);
    m_pASLEvents = std::move(asl);
    m_pRMSEvents = std::move(rms);
    m_pAvgTig = std::move(tig);
    for (int k = 0; k < 4; ++k)
        m_pAvgParamet[k] = std::move(paramet[k]);
    for (int k = 0; k < 5; ++k)
        m_pAvgRadioPar[k] = std::move(radio[k]);
    m_pAvgThresh = std::move(thresh);
    m_pAvgGain = std::move(gain);
    m_pMaxAmp = std::move(maxAmp);
    m_pMaxMaxAmp = std::move(maxMaxAmp);
    m_pMaxCount = std::move(maxCount);
    m_pServData = std::move(servData);
    m_pRunLength = std::move(runLength);
    m_pCountsValue = std::move(countsValue);
    m_pFreqValue = std::move(freqValue);
    m_pEnergyValue = std::move(energyValue);
    m_pSValues = std::move(sValues);
    m_pSkValues = std::move(skValues);
    m_nRows = rows;
    m_nRowChannels = channels;
    m_nServWidth = serv;
    m_nCurRow = 0;
    return TRUE;
}

BOOL CDataMan::AllocChannelStorages()
{
    const uint32_t n = m_nChanCount;
    if (n == 0)
        return TRUE;
    // The timer table covers every module the hardware manager may name.
    const uint32_t devices = m_pHard ? m_pHard->m_nDevices : 0;
    m_nTimerModules = std::max<uint32_t>(std::max(GetModuleCount(), devices), 1);
    m_nOscSlotSamples = m_nOscSize / 2;
    if (!MakeArray(m_pStat, n) || !MakeArray(m_pPrevStat, n) || !MakeArray(m_pPendingAvg, n) ||
        !MakeArray(m_pParamSums, n) || !MakeArray(m_pNoiseHist, n) || !MakeArray(m_pAvgTimes, n) ||
        !MakeArray(m_pNoiseTimes, n) ||
        !MakeArray(m_pTimerTable, size_t(m_nTimerModules) * 2 * kTimerEntry) ||
        !MakeArray(m_pOscSlots, size_t(n) * m_nOscSlotSamples) || !MakeArray(m_pOscPeak, n) ||
        !MakeArray(m_pOscFrame, n) || !MakeArray(m_pOscReceived, n)) {
        FreeChannelStorages();
        return FALSE;
    }
    return TRUE;
}

BOOL CDataMan::AllocBlockBuffers()
{
    const uint32_t n = m_nChanCount;
    try {
        m_arHitCount.assign(n, 0);
        m_arHitCapacity.assign(n, kBlockCapacity);
        m_arHitBuf.reserve(n);
        m_arParallel.reserve(n);
        m_arAvg.reserve(kBlockCapacity);
        m_arParam.reserve(kBlockCapacity);
        m_arChInfo.reserve(kBlockCapacity);
        m_arMarker.reserve(kBlockCapacity);
        m_arUniParam.reserve(kBlockCapacity);
        m_arUniAvg.reserve(kBlockCapacity);
        if (m_arArrival.size() < kBlockCapacity)
            m_arArrival.resize(kBlockCapacity);
    } catch (const std::bad_alloc&) {
        FreeBlockBuffers();
        return FALSE;
    }
    for (uint32_t c = 0; c < n; ++c) {
        auto* hits = static_cast<TAG_EV_DATA_OUT*>(std::malloc(sizeof(TAG_EV_DATA_OUT) * kBlockCapacity));
        auto* parallel = static_cast<uint64_t*>(std::calloc(kBlockCapacity, sizeof(uint64_t)));
        if (!hits || !parallel) {
            std::free(hits);
            std::free(parallel);
            FreeBlockBuffers();
            return FALSE;
        }
        m_arHitBuf.push_back(hits);
        m_arParallel.push_back(parallel);
    }
    return TRUE;
}

BOOL CDataMan::GrowChannelBuffer(uint32_t channel)
{
    if (channel >= m_arHitBuf.size() || channel >= m_arParallel.size())
        return FALSE;
    const uint32_t capacity = m_arHitCapacity[channel];
    const uint64_t grown = uint64_t(capacity) * 2;
    bool ok = grown <= 0x7FFFFFFF;
    if (ok) {
        auto* hits =
            static_cast<TAG_EV_DATA_OUT*>(std::realloc(m_arHitBuf[channel], sizeof(TAG_EV_DATA_OUT) * grown));
        if (hits)
            m_arHitBuf[channel] = hits;
        auto* parallel =
            hits ? static_cast<uint64_t*>(std::realloc(m_arParallel[channel], sizeof(uint64_t) * grown))
                 : nullptr;
        if (parallel) {
            m_arParallel[channel] = parallel;
            std::memset(parallel + capacity, 0, sizeof(uint64_t) * (grown - capacity));
        }
        // The capacity grows only when both grew (a larger hit buffer alone does no harm).
        ok = hits && parallel;
    }
    if (!ok) {
        LogLine(zk::LoadString(IDS_GROW_FAILED));
        return FALSE;
    }
    m_arHitCapacity[channel] = uint32_t(grown);
    return TRUE;
}

void CDataMan::ResetBlockStorages()
{
    std::fill(m_arHitCount.begin(), m_arHitCount.end(), 0u);
    m_arAvg.clear();
    m_arParam.clear();
    m_arChInfo.clear();
    m_arMarker.clear();
    m_arUniParam.clear();
    m_arUniAvg.clear();
    m_nArrivalCount = 0;
}

BOOL CDataMan::IsBlockArrayFull() const
{
    for (uint32_t count : m_arHitCount)
        if (count == kBlockCapacity)
            return TRUE;
    return m_arAvg.size() == kBlockCapacity || m_arParam.size() == kBlockCapacity ||
                   m_arChInfo.size() == kBlockCapacity || m_arUniParam.size() == kBlockCapacity ||
                   m_arUniAvg.size() == kBlockCapacity
               ? TRUE
               : FALSE;
}

void CDataMan::FreeChannelStorages()
{
    m_pStat.reset();
    m_pPrevStat.reset();
    m_pPendingAvg.reset();
    m_pParamSums.reset();
    m_pNoiseHist.reset();
    m_pAvgTimes.reset();
    m_pNoiseTimes.reset();
    m_pTimerTable.reset();
    m_pOscSlots.reset();
    m_pOscPeak.reset();
    m_pOscFrame.reset();
    m_pOscReceived.reset();
}

void CDataMan::FreeBlockBuffers()
{
    for (TAG_EV_DATA_OUT* p : m_arHitBuf)
        std::free(p);
    for (uint64_t* p : m_arParallel)
        std::free(p);
    m_arHitBuf.clear();
    m_arParallel.clear();
    m_arHitCount.clear();
    m_arHitCapacity.clear();
    m_nArrivalCount = 0;
}

void CDataMan::FreeIntervalRows()
{
    for (auto* p : {&m_pAvgAmp, &m_pAvgEnergy, &m_pAvgRiseTime, &m_pAvgDuration, &m_pAvgEvents,
                    &m_pLostEvents, &m_pNoiseEvents, &m_pASLEvents, &m_pRMSEvents, &m_pAvgTig, &m_pAvgThresh,
                    &m_pAvgGain, &m_pMaxAmp, &m_pEnergyValue, &m_pSValues, &m_pSkValues})
        p->reset();
    for (auto& p : m_pAvgParamet)
        p.reset();
    for (auto& p : m_pAvgRadioPar)
        p.reset();
    m_pMaxMaxAmp.reset();
    m_pMaxCount.reset();
    m_pServData.reset();
    m_pRunLength.reset();
    m_pCountsValue.reset();
    m_pFreqValue.reset();
    m_nRows = 0;
    m_nCurRow = 0;
    m_nRowChannels = 0;
    m_nServWidth = 0;
}

void CDataMan::FreeAll()
{
    FreeChannelStorages();
    FreeBlockBuffers();
    FreeIntervalRows();
    // The sound thread ends before the sounds it plays go.
    StopSoundThread();
    FreeAlarmStorage();
}

std::unique_lock<std::mutex> CDataMan::LockBlocks()
{
    // Its holder may be sending a block to the window thread: waiting for it is waiting for that
    // thread.
    platform::CheckWaitForUi("the block lock, whose holder may be waiting for the window thread");
    std::unique_lock<std::mutex> lock(m_BlockLock, std::try_to_lock);
    if (!lock.owns_lock())
        platform::CheckWaitForWorkers("the block lock, which the reader holds while it completes a block");
    while (!lock.owns_lock()) {
        // A block completion holding the lock may be sending to this thread: serve it meanwhile.
        platform::MsgWaitForEvents({}, false, 1);
        lock.try_lock();
    }
    return lock;
}

void CDataMan::UpdateMaxChan()
{
    auto lock = LockBlocks();
    const uint32_t n = m_pHard ? m_pHard->GetMaxChannel() : 0;
    MarkRoadChannelsStale();
    bool failed = false;
    {
        // Oscillogram reception on the window thread reads the channel count and the slots under
        // the oscillogram lock only.
        std::lock_guard oscLock(m_OscLock);
        FreeChannelStorages();
        FreeBlockBuffers();
        m_nChanCount = n;
        if (!AllocChannelStorages() || !AllocBlockBuffers()) {
            FreeChannelStorages();
            FreeBlockBuffers();
            m_nChanCount = 0;
            failed = true;
        }
    }
    if (failed) {
        if (m_pKernel)
            m_pKernel->MemFailed(QStringLiteral("CDataMan::UpdateMaxChan"),
                                 UINT(std::min<uint64_t>(
                                     uint64_t(n) * kBlockCapacity * sizeof(TAG_EV_DATA_OUT), 0xFFFFFFFFu)));
    }
}

// ---- Storing a hit ------------------------------------------------------------------------------

BOOL CDataMan::StoreHit(const TAG_EV_DATA_OUT& hit)
{
    const uint32_t c = hit.wChannel;
    if (c >= m_arHitBuf.size())
        return FALSE;
    m_arHitBuf[c][m_arHitCount[c]] = hit;
    return CommitHit(c, m_pHard && m_pHard->IsShowedChannel(c));
}

bool CDataMan::GrowArrivalList()
{
    try {
        m_arArrival.resize(std::max<size_t>(kBlockCapacity, m_arArrival.size() * 2));
        return true;
    } catch (const std::bad_alloc&) {
        LogLine(zk::LoadString(IDS_GROW_FAILED));
        return false;
    }
}

// ---- Block completion ---------------------------------------------------------------------------

void CDataMan::CompleteBlock(int final)
{
    if (!m_pKernel || m_pKernel->GetSystemState() == SYS_STOPPED)
        return;
    // A limit (flag 1) ends the road where it is reached: the records taken before it stay in the
    // block, and only the stop's last block completes it, as after an operator's stop, so that the
    // windows get every hit of the data file once. After the stop itself (flag 2) nothing is
    // delivered again.
    const int stop = m_bStop.load();
    if (stop == kStopByStop || (stop == kStopByLimit && !final))
        return;
    // Interval values, thresholds after the noise, statistics rolled over (with the oscillograms
    // the window thread received meanwhile).
    CollectOscCounts();
    // The stop's last block also holds the interval the stop cut short, which no device reports.
    std::vector<uint32_t> runBefore;
    if (final && m_pRunLength)
        runBefore.assign(m_pRunLength.get(), m_pRunLength.get() + std::min(m_nChanCount, m_nRowChannels));
    UpdateAutoThresholds(1);
    if (final)
        AddIntervalTail(runBefore);
    // The windows fetch the interval's values while this thread waits.
    NotifyHandlers(HANDLER_LIST_VIEW, VIEW_BLOCK_READY, 0);
    SendBlockOscillograms();
    if (m_pKernel->GetSdoState() == 1)
        NotifyHandlers(HANDLER_LIST_OSC, VIEW_END_OF_BATCH, 0);
    ProcessBlockAlarms();
    // The main frame, the location and the statistics windows read the block buffers, the arrival
    // list and the block arrays during these sends.
    if (final)
        m_pKernel->N_StopLoc(0);
    else
        m_pKernel->N_ReadyNew(0);
    ResetBlockStorages();
    // The road takes the channels' values anew for the next block (settings changed meanwhile).
    MarkRoadChannelsStale();
    RunStartTest(m_nBlockCount);

    m_nBlockRecords = 0;
    ++m_nBlockCount;
    // The last block ends the measurement: the axis neither stops it once more (a second stop or
    // repeat notice, a wrong stop reason) nor starts it anew.
    if (final)
        return;
    const uint32_t axisBlocks = m_nIntervals > 0 ? m_nIntervals - 1 : 0;
    if (axisBlocks > 0 && m_nBlockCount >= axisBlocks) {
        if (m_bTimeLimitOn) {
            if (!StopByLimit())
                return; // another limit has stopped the measurement and told so
            if (m_bRepeat)
                m_pKernel->N_RepeatSystem(1);
            else
                m_pKernel->N_StopSystem(0);
        } else {
            // Without a time limit the measurement goes on over a new axis: the windows restart
            // their time axis and the records keep flowing.
            m_nBlockCount = 0;
            NotifyHandlers(HANDLER_LIST_VIEW, QUERYSTART, 1);
        }
    }
}

void CDataMan::AddIntervalTail(const std::vector<uint32_t>& runBefore)
{
    const uint32_t n = std::min({m_nChanCount, m_nRowChannels, m_Tail.Channels()});
    if (m_pAvgEvents && m_pRunLength) {
        const size_t base = size_t(m_nCurRow) * m_nRowChannels;
        const bool maxAmp = m_pKernel && m_pKernel->m_bMaxAmpWnd;
        for (uint32_t c = 0; c < n; ++c) {
            const CIntervalTail::SSums tail = m_Tail.Of(c);
            if (tail.nHits == 0)
                continue;
            const size_t i = base + c;
            CIntervalTail::SInterval row;
            row.dEvents = m_pAvgEvents[i];
            row.dAmp = m_pAvgAmp[i];
            row.dEnergy = m_pAvgEnergy[i];
            row.dDuration = m_pAvgDuration[i];
            row.dRise = m_pAvgRiseTime[i];
            row.dCounts = m_pAvgTig[i];
            row.dMaxAmp = m_pMaxAmp[i];
            row.dEnergySum = m_pEnergyValue[c];
            row.nCountsSum = m_pCountsValue[c];
            row.nFreq = m_pFreqValue[c];
            row.nRunLength = m_pRunLength[c];
            const CIntervalTail::SInterval j =
                CIntervalTail::Join(row, tail, maxAmp, c < runBefore.size() ? runBefore[c] : 0);
            m_pAvgEvents[i] = j.dEvents;
            m_pAvgAmp[i] = j.dAmp;
            m_pAvgEnergy[i] = j.dEnergy;
            m_pAvgDuration[i] = j.dDuration;
            m_pAvgRiseTime[i] = j.dRise;
            m_pAvgTig[i] = j.dCounts;
            m_pMaxAmp[i] = j.dMaxAmp;
            m_pEnergyValue[c] = j.dEnergySum;
            m_pCountsValue[c] = j.nCountsSum;
            m_pFreqValue[c] = j.nFreq;
            m_pRunLength[c] = j.nRunLength;
        }
    }
}

void CDataMan::SendBlockOscillograms()
{
    if (!m_pOscPeak || !m_pOscFrame || !m_pOscSlots)
        return;
    for (uint32_t c = 0; c < m_nChanCount; ++c) {
        TAG_SDO_FRAME frame;
        {
            std::lock_guard lock(m_OscLock);
            if (m_pOscPeak[c] == 0)
                continue;
            const size_t n = std::min<size_t>(m_OscData.size(), m_nOscSlotSamples);
            std::copy_n(OscSlot(c), n, m_OscData.begin());
            m_OscTemp = m_pOscFrame[c];
            frame = m_pOscFrame[c];
            m_pOscPeak[c] = 0;
        }
        const LPARAM stopped = m_bSdoStopped.exchange(0) ? 1 : 0;
        NotifyHandlers(HANDLER_LIST_OSC, (WPARAM(frame.nOscNum) << 16) + frame.nChannel, stopped);

        // Velocity measurement: the arrival time at the near or far sensor, the pretrigger added
        // unless it is off.
        for (int k = 0; k < 2; ++k) {
            // Set on the window thread (see CVelocityKernelEnv::SetVelChannels).
            if (c != std::atomic_ref<WORD>(m_pKernel->m_nVelChannel[k]).load())
                continue;
            TAG_AETIME t = frame.Time;
            if (frame.bPretrigOff == 0 && frame.nRate != 0)
                t.nMicroSec += int32_t(uint64_t(frame.nPretrigger) * 1000 / frame.nRate);
            m_pKernel->Normalize(&t);
            m_pKernel->SetVelTime(k, t);
            m_pKernel->N_ReadyNewOSC();
        }
    }
}

void CDataMan::RunStartTest(uint32_t blocksBefore)
{
    // Channels with their intermediate amplifier (preamplifier mode) on take part in the start
    // test, unless marked failed. After the first block a noisy channel (RMS above 70) asks for a
    // re-initialisation of its module; after later blocks a channel that stays noisy is retried
    // up to 7 times and then marked failed.
    constexpr double kNoisy = 70.0;
    if (blocksBefore == 0 || !m_pHard)
        return;
    const double* rms = GetRMSEvents(m_nCurRow);
    if (!rms)
        return;
    const uint32_t n = std::min({m_nChanCount, m_nRowChannels, m_pHard->GetMaxChannel()});
    bool any = false;
    bool changed = false;
    bool retry = false;
    for (uint32_t c = 0; c < n; ++c) {
        CChannel* ch = m_pHard->GetChannel(c);
        if (!ch || ch->m_nPreampMode == 0 || ch->m_Caps.bFailed)
            continue;
        int32_t stateA = 0;
        int32_t testBlock = 0;
        int32_t tests = 0;
        {
            std::lock_guard lock(ch->m_Lock);
            stateA = ch->m_nStateA;
            testBlock = ch->m_nReplyState;
            tests = ch->m_nCmdCount;
        }
        const bool noisy = rms[c] > kNoisy;
        if (blocksBefore == 1) {
            any = true;
            if (noisy) {
                ch->SetStateA(1);
                ch->CountCommand(true);
                retry = true;
            }
        } else if (!noisy) {
            if (stateA) {
                ch->SetStateA(0);
                ch->SetStateB(1);
                changed = true;
            }
        } else if (int64_t(testBlock) + 1 <= int64_t(blocksBefore)) {
            if (tests < 7) {
                retry = true;
            } else {
                ch->m_Caps.bFailed = 1;
                m_pHard->WriteReportStr(m_pHard->GetModuleInfoText(ch, 8, 0), 0);
                ch->SetStateA(0);
                ch->SetStateB(1);
                changed = true;
            }
        }
    }
    CZelkorHard* hard = m_pHard;
    const int retest = retry ? 1 : 0;
    if (blocksBefore == 1 && any)
        hard->StartWorker([hard, retest] { hard->StartModules(retest, 1); });
    else if (blocksBefore > 1 && (changed || retry))
        hard->StartWorker([hard, retest] { hard->StartModules(retest, 0); });
}

// ---- Rows of a stored file read at once ---------------------------------------------------------

void CDataMan::NextReplayRow(uint32_t index, const uint32_t* thresholds)
{
    if (m_nRows == 0 || m_nRowChannels == 0)
        return;
    const uint32_t n = m_nRowChannels;
    const int32_t* gainCorr = m_pKernel ? m_pKernel->m_pGainCorr : nullptr;
    const uint32_t gainChannels = m_pKernel ? std::min(n, m_pKernel->GetTableChannels()) : 0;
    auto gainOf = [&](uint32_t c, uint32_t step) -> double {
        return gainCorr && c < gainChannels
                   ? double(gainCorr[size_t(c) * kGainSteps + std::min(step, kGainSteps - 1)])
                   : 0.0;
    };
    // Into the next row, within the reserved second half.
    if (m_nCurRow + 1 < 2 * m_nRows) {
        const uint32_t from = m_nCurRow++;
        for (int k = 0; k < 4; ++k)
            for (uint32_t c = 0; c < n; ++c)
                m_pAvgParamet[k][size_t(m_nCurRow) * n + c] = m_pAvgParamet[k][size_t(from) * n + c];
    }
    for (uint32_t c = 0; c < n; ++c) {
        GetAvgThresh(m_nCurRow)[c] = thresholds ? double(thresholds[c]) : 0.0;
        GetAvgGain(m_nCurRow)[c] = gainOf(c, m_nFileRow);
    }
    if (m_nFileRow != index)
        return;
    NotifyHandlers(HANDLER_LIST_VIEW, VIEW_BLOCK_READY, LPARAM(index));
    // Back to row 0, the parametric values carried along.
    for (int k = 0; k < 4; ++k)
        for (uint32_t c = 0; c < n; ++c)
            m_pAvgParamet[k][c] = m_pAvgParamet[k][size_t(m_nCurRow) * n + c];
    m_nCurRow = 0;
    m_nFileRow = 0;
    for (uint32_t c = 0; c < n; ++c) {
        const double g = gainOf(c, index > 0 ? index - 1 : 0);
        GetAvgThresh(0)[c] = thresholds ? double(thresholds[c]) : 0.0;
        GetAvgGain(0)[c] = g;
        if (gainCorr && c < gainChannels)
            std::fill_n(m_pKernel->m_pGainCorr + size_t(c) * kGainSteps, kGainSteps, int32_t(g));
    }
}

// ---- Accessors ----------------------------------------------------------------------------------

double CDataMan::GetSValue(UINT count, UINT channel) const
{
    if (count == 0 || !m_pSValues || channel >= m_nRowChannels)
        return 0.0;
    double sum = 0;
    for (uint32_t k = 0; k < kSValues; ++k)
        sum += m_pSValues[size_t(k) * m_nRowChannels + channel];
    return sum / count;
}

double CDataMan::GetSkValue(UINT count, UINT channel) const
{
    if (count == 0 || !m_pSkValues || channel >= m_nRowChannels)
        return 0.0;
    const uint32_t k = std::min<uint32_t>(count, kSkValues);
    double sum = 0;
    for (uint32_t i = 0; i < k; ++i)
        sum += m_pSkValues[size_t(i) * m_nRowChannels + channel];
    return sum / k;
}

BOOL CDataMan::GetNoiseStatistics(UINT channel, UINT n, float* mean, float* meanDb, float* dev,
                                  float* devDb) const
{
    if (channel >= m_nChanCount || n == 0 || !m_pNoiseHist)
        return FALSE;
    const SNoiseHistory& h = m_pNoiseHist[channel];
    const uint32_t count = std::min<uint32_t>(n, 32);
    double sum = 0;
    double sumDb = 0;
    uint32_t k = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (h.fLevel[i] > 0) {
            sum += h.fLevel[i];
            sumDb += 20.0 * std::log10(double(h.fLevel[i]));
            ++k;
        }
    }
    double m = 0;
    double mDb = 0;
    double d = 0;
    double dDb = 0;
    if (k > 0) {
        m = sum / k;
        mDb = sumDb / k;
        double sq = 0;
        double sqDb = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (h.fLevel[i] > 0) {
                const double level = h.fLevel[i];
                sq += (m - level) * (m - level);
                const double db = 20.0 * std::log10(level);
                sqDb += (mDb - db) * (mDb - db);
            }
        }
        d = std::sqrt(sq / k);
        dDb = std::sqrt(sqDb / k);
    }
    if (mean)
        *mean = float(m);
    if (meanDb)
        *meanDb = float(mDb);
    if (dev)
        *dev = float(d);
    if (devDb)
        *devDb = float(dDb);
    return TRUE;
}

void CDataMan::GetAvgParam(UINT* intervals, UINT* mantissa, UINT* measTime, UINT* scale) const
{
    // The window thread asks while a new measurement's worker may set them: all from one setting.
    std::lock_guard lock(m_MeasTimeLock);
    if (intervals)
        *intervals = m_nIntervals;
    if (measTime)
        *measTime = m_nMeasTime;
    if (!mantissa || !scale)
        return;
    // The interval as mantissa x 10^(6 - scale) microseconds.
    const uint64_t interval = GetIntervalUs();
    uint64_t divisor = 10;
    UINT n = 6;
    if (interval % 10 == 0) {
        do {
            divisor *= 10;
            --n;
        } while (interval % divisor == 0 && n > 0);
    }
    *mantissa = UINT(interval * 10 / divisor);
    *scale = n;
}
