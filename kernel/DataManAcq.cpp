// The acquisition road of the data manager: the poll thread that reads the driver's record stream
// (controller and standard network transports), the nine reader threads of the enhanced network
// inputs, the dispatch of every record by its type, and the record handlers that turn driver
// records into kernel records, storages, data-file records and notifications.
//
// Module-level work (device confirmations, channel replies, timer and synchronisation status,
// module reports) is handed to the hardware manager before the data side's admission rules: the
// device set-up and the start sequence wait for those confirmations exactly while the data side
// drops records (stopped, stop flag set, no start time yet). The admission rules decide only what
// is stored and written.
#include "DataMan.h"

#include "Kernel.h"
#include "OrveskApp.h"
#include "RecordStream.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "hardware/ModuleCommands.h"
#include "hardware/ZelkorHard.h"
#include "kernel/KernelIds.h"

#include <algorithm>
#include <cstring>

using namespace kernelids;

namespace
{

// Bytes of a driver record the handlers read (fields up to offset 31).
constexpr uint32_t kRecordBytes = zkdrv::DRV_RECORD_SIZE;
// The poll thread's longest wait on the data event, and its longest pause between polls of a
// driver without the event.
constexpr DWORD kPollWaitMs = 5000;
constexpr DWORD kMaxPollPauseMs = 16;

// Field readers of a driver record (little-endian, any alignment).
inline uint16_t W(const uint8_t* r, uint32_t offset)
{
    uint16_t v;
    std::memcpy(&v, r + offset, 2);
    return v;
}

inline uint32_t D(const uint8_t* r, uint32_t offset)
{
    uint32_t v;
    std::memcpy(&v, r + offset, 4);
    return v;
}

inline uint16_t BigEndian16(const uint8_t* p)
{
    return uint16_t((uint16_t(p[0]) << 8) | p[1]);
}

inline uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Signed difference a - b in microseconds.
inline int64_t TimeDiffUs(const TAG_AETIME& a, const TAG_AETIME& b)
{
    return (int64_t(a.nSec) - int64_t(b.nSec)) * 1000000 + (int64_t(a.nMicroSec) - int64_t(b.nMicroSec));
}

// A time in microseconds.
inline int64_t TimeUs(const TAG_AETIME& t)
{
    return int64_t(t.nSec) * 1000000 + int64_t(t.nMicroSec);
}

inline bool IsZeroTime(const TAG_AETIME& t)
{
    return t.nSec == 0 && t.nMicroSec == 0;
}

// Controller version from which noise records carry the gain.
constexpr uint32_t kNoiseGainVersion = 0x1006202;

// Time of a channel record from the start time: ticks T and low part L, the channel's time quantum
// D. A counter of the wide form (wide firmware, or a record with the extended time, flag F not 0)
// counts units of 1/65536 tick, else of D; with the flag the result is in tenths of a
// microsecond, whose last digit goes to *subMicro (x 10).
inline TAG_AETIME RecordTime(const TAG_AETIME& start, int64_t quant, bool wide, uint32_t ticks, int64_t low,
                             uint32_t flag, uint8_t* subMicro)
{
    const int64_t multiplier = (wide || flag != 0) ? 0x10000 : quant;
    int64_t e = multiplier * int64_t(ticks) + low;
    uint8_t sub = 0;
    if (flag != 0) {
        // Tenths of a microsecond.
        const int64_t t = e * 1000 / quant;
        sub = uint8_t((t % 10 + 10) % 10 * 10);
        e = t / 10;
    }
    if (subMicro)
        *subMicro = sub;
    const int64_t total = e + start.nMicroSec;
    int64_t seconds = total / 1000000;
    int64_t micro = total % 1000000;
    if (micro < 0) {
        micro += 1000000;
        --seconds;
    }
    TAG_AETIME t;
    t.nSec = uint32_t(int64_t(start.nSec) + seconds);
    t.nMicroSec = int32_t(micro);
    return t;
}

// A hit's time quantum in quarters of a microsecond, by the code in bits 10-12 of its extension
// word (2: 2 us, 4: 0.5 us, 6: 0.25 us, others 1 us), so that the rise-time rule compares exact
// integers.
inline uint32_t QuarterQuanta(uint16_t ext)
{
    static constexpr uint8_t kQuarters[8] = {4, 4, 8, 4, 2, 4, 1, 4};
    return kQuarters[zk::records::TimeQuantCode(ext, 10)];
}

} // namespace

// ---- Threads ------------------------------------------------------------------------------------

int CDataMan::StartPollThread()
{
    std::lock_guard lock(m_ThreadLock);
    if (m_bQuitThreads)
        return 0;
    if (m_pPollThread)
        return 0; // one runs already (the initialisation was repeated)
    if (!m_pPollEvent)
        m_pPollEvent = std::make_unique<platform::CEvent>(false, false);
    std::unique_ptr<platform::CWorkerThread> thread(
        platform::CWorkerThread::Create([this] { PollThreadProc(); }, true, false));
    if (!thread)
        return 0;
    thread->Resume();
    m_pPollThread = std::move(thread);
    return 1;
}

int CDataMan::StartNetThread(uint32_t input)
{
    if (input >= kNetInputs)
        return 0;
    std::lock_guard lock(m_ThreadLock);
    if (m_bQuitThreads)
        return 0;
    if (m_pNetThreads[input])
        return 0; // the input's reader runs already: no start handshake to wait for
    std::unique_ptr<platform::CWorkerThread> thread(
        platform::CWorkerThread::Create([this, input] { NetInputThreadProc(input); }, true, false));
    if (!thread)
        return 0;
    thread->Resume();
    m_pNetThreads[input] = std::move(thread);
    return 1;
}

void CDataMan::StopThreads()
{
    std::unique_ptr<platform::CWorkerThread> threads[1 + kNetInputs];
    {
        std::lock_guard lock(m_ThreadLock);
        m_bQuitThreads = true;
        threads[0] = std::move(m_pPollThread);
        for (uint32_t i = 0; i < kNetInputs; ++i)
            threads[1 + i] = std::move(m_pNetThreads[i]);
    }
    // The poll thread and the readers wait on their events: wake them so that they see the request.
    if (m_pPollEvent)
        m_pPollEvent->Set();
    for (uint32_t i = 0; i < kNetInputs; ++i)
        if (platform::CEvent* event = GetNetEvent(i))
            event->Set();
    // The threads may be sending a block notice to this thread: the joins serve it.
    for (auto& thread : threads)
        if (thread)
            thread->Join(INFINITE, true);
}

void CDataMan::PollThreadProc()
{
    // The driver fills at most kReadBufferSize bytes; the zeroed tail lets the last record of a
    // short stride be read whole.
    std::vector<uint8_t> storage(kReadBufferSize + kRecordBytes, 0);
    uint8_t* buffer = storage.data();
    // While the driver is empty the thread blocks on the data event, which the driver sets when
    // records arrive (and the stop sets to end the thread); the time-out is only a safeguard. A
    // driver that does not take the event is polled with a pause that grows while it stays empty.
    platform::CEvent* event = m_pPollEvent.get();
    const bool signalled = event && ZKD_Drv_M_SetDataEvent(0, event) == 0;
    uint32_t empty = 0;
    DWORD pause = 1;
    while (!m_bQuitThreads.load(std::memory_order_relaxed)) {
        uint32_t count = 0;
        if (ZKD_Drv_M_GetData(0, buffer, kReadBufferSize, &count) != 0 || count == 0) {
            m_nPollIdle.fetch_add(1);
            // One more look before blocking (see m_nPollIdle).
            if (++empty < 2)
                continue;
            empty = 0;
            // The stop sets the event after the request; a read may have reset it since, so the
            // request is looked at once more here, after the last read and before the wait.
            if (m_bQuitThreads.load())
                break;
            if (signalled) {
                event->Wait(kPollWaitMs);
            } else {
                platform::Sleep(pause);
                pause = std::min<DWORD>(pause * 2, kMaxPollPauseMs);
            }
            continue;
        }
        empty = 0;
        pause = 1;
        std::lock_guard lock(m_BlockLock);
        DispatchRecords(0, buffer, uint32_t(storage.size()), count);
    }
    if (signalled)
        ZKD_Drv_M_SetDataEvent(0, nullptr);
}

void CDataMan::NetInputThreadProc(uint32_t input)
{
    platform::CEvent* event = GetNetEvent(input);
    if (!event)
        return;
    // The starter waits for this signal before it starts the next input's reader. The event is
    // auto-reset and this thread waits on it too: the reader leaves the signal to the starter for a
    // moment instead of taking it back itself (a late starter only waits its time-out).
    event->Set();
    const DWORD handshake = platform::GetTickCount();
    while (event->IsSet() && !m_bQuitThreads.load() && platform::GetTickCount() - handshake < 100)
        platform::Sleep(1);
    std::vector<uint8_t> storage(kReadBufferSize, 0);
    for (;;) {
        // A later hand-over may have replaced the event (the old one is kept and woken).
        if (platform::CEvent* current = GetNetEvent(input))
            event = current;
        const DWORD r = event->Wait(1000);
        if (m_bQuitThreads.load())
            return;
        // A signal the starter took is made good by reading after every time-out as well.
        if (r != WAIT_OBJECT_0 && r != WAIT_TIMEOUT)
            return;
        for (;;) {
            uint32_t source = 0, length = 0;
            uint8_t kind = 0, second = 0;
            const int32_t n =
                ZKGM_M_GetData(input, &source, &kind, &second, &length, storage.data(), kReadBufferSize);
            if (n == 0)
                m_nPollIdle.fetch_add(1);
            if (n == 0 || m_bQuitThreads.load())
                break;
            if (n < 0) {
                // Reported for a signalled read only: the reads after a time-out stay quiet.
                if (r == WAIT_OBJECT_0)
                    LogLine(zk::LoadString(IDS_NET_READ_FAILED));
                break;
            }
            // The packet's own length is trusted only as far as the bytes delivered.
            length = std::min<uint32_t>({length, uint32_t(n), kReadBufferSize});
            std::lock_guard acquisition(GetAcquisitionMutex());
            std::lock_guard blocks(m_BlockLock);
            OnNetPacket(input, source, kind, second, length, storage.data());
        }
    }
}

// ---- Dispatch -----------------------------------------------------------------------------------

void CDataMan::DispatchRecords(uint32_t input, const uint8_t* buffer, uint32_t size, uint32_t count)
{
    if (!buffer)
        return;
    // One batch of the writer: its hold on the file lock ends with the walk, also when a handler
    // throws.
    struct SBatch {
        CDataMan& dm;
        explicit SBatch(CDataMan& d) : dm(d) { ++dm.m_nBatchDepth; }
        ~SBatch()
        {
            if (--dm.m_nBatchDepth == 0)
                dm.LeaveFileBatch();
        }
    } batch(*this);
    // The walk never reads beyond the buffer, whatever count and stride claim.
    uint32_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos > size || size - pos < kRecordBytes)
            break;
        DispatchRecord(input, buffer + pos);
        const uint32_t stride = m_nRecordSize.load(std::memory_order_relaxed);
        if (stride == 0)
            break;
        pos += stride;
    }
}

void CDataMan::DispatchRecord(uint32_t input, const uint8_t* rec)
{
    // Hits and parametric records stay on the road (their records go to the batch's file lock);
    // the other handlers call the hardware manager or complete blocks, outside the file lock.
    switch (W(rec, 4)) {
    case zkdrv::REC_HIT:
        OnHitRecord(input, rec);
        break;
    case zkdrv::REC_TIMER:
        LeaveFileBatch();
        OnTimerRecord(input, rec);
        break;
    case zkdrv::REC_COMMAND:
        LeaveFileBatch();
        OnCommandRecord(input, rec);
        break;
    case zkdrv::REC_NOISE:
        OnNoiseRecord(input, rec);
        break;
    case zkdrv::REC_PARAM:
        OnParamRecord(input, rec);
        break;
    case zkdrv::REC_AVERAGE:
        OnAverageRecord(input, rec);
        break;
    case zkdrv::REC_RADIO:
        LeaveFileBatch();
        OnRadioRecord(input, rec);
        break;
    case zkdrv::REC_REPORT:
        LeaveFileBatch();
        if (m_pHard) {
            uint16_t words[7];
            std::memcpy(words, rec + 16, sizeof(words));
            m_pHard->OnModuleReport(input, D(rec, 0), W(rec, 14), words);
        }
        break;
    case zkdrv::REC_SYNC_TIMER:
        LeaveFileBatch();
        OnSyncTimerRecord(input, rec);
        break;
    default:
        break;
    }
    // The records held after a continue, once a time is confirmed or the block time has moved:
    // after the record that did it.
    if (m_bReplayHeld)
        ReplayHeld();
}

void CDataMan::OnNetPacket(uint32_t input, uint32_t source, uint8_t kind, uint8_t /*second*/, uint32_t length,
                           const uint8_t* data)
{
    if (!data || !m_pHard || m_pHard->IsOffline())
        return;
    switch (kind) {
    case zkdrv::PKT_RECORD:
        DispatchNetRecords(input, source, length, data);
        break;
    case zkdrv::PKT_ERROR:
        OnNetError(input, source, length, data);
        break;
    case zkdrv::PKT_OSC:
        OnNetOscillogram(input, source, length, data);
        break;
    case zkdrv::PKT_STATE:
        m_pHard->OnNetDeviceState(input, source, length, data);
        break;
    case zkdrv::PKT_INFO:
        m_pHard->OnNetDeviceInfo(input, source, length, data);
        break;
    default:
        break;
    }
}

void CDataMan::DispatchNetRecords(uint32_t input, uint32_t source, uint32_t length, const uint8_t* data)
{
    if (!data || length < zkdrv::PKT_RECORD_SIZE)
        return;
    uint8_t rec[kRecordBytes] = {};
    std::memcpy(rec, &source, 4);
    // Bytes 0-1 the type, 2-3 the word at offset 6, 4-27 the twelve words at offsets 8-31.
    for (uint32_t k = 0; k < 14; ++k) {
        const uint16_t w = BigEndian16(data + 2 * k);
        std::memcpy(rec + 4 + 2 * k, &w, 2);
    }
    DispatchRecord(input, rec);
}

void CDataMan::OnNetError(uint32_t input, uint32_t source, uint32_t length, const uint8_t* data)
{
    if (!data || length <= 3 || !m_pHard)
        return;
    m_pHard->OnDriverError(input, BigEndian32(data), source, 0, 0);
}

// ---- Common rules -------------------------------------------------------------------------------

TAG_AETIME CDataMan::ChannelTime(const CChannel& ch, uint32_t /*channel*/, uint32_t ticks, int64_t low,
                                 uint32_t flag, uint8_t* subMicro) const
{
    return RecordTime(m_tStart, ch.m_nTimeQuant ? int64_t(ch.m_nTimeQuant) : 1,
                      ch.m_nFirmware >= ROAD_WIDE_TIME_FIRMWARE, ticks, low, flag, subMicro);
}

const CRoadChannels& CDataMan::RoadChannels()
{
    if (m_bRoadStale.load(std::memory_order_acquire)) {
        // Cleared first: a mark set while rebuilding is seen by the next record.
        m_bRoadStale.store(false, std::memory_order_relaxed);
        if (m_pHard)
            m_RoadChannels.Rebuild(*m_pHard, m_nChanCount);
    }
    return m_RoadChannels;
}

namespace
{

// True when the state rule drops channel records: the system is stopped or the stop flag is set.
inline bool StateDrops(const CZelkorHard* hard, const std::atomic<int>& stop)
{
    return stop.load(std::memory_order_relaxed) != 0 || !hard || hard->GetSystemState() == SYS_STOPPED;
}

// The start-number check of hits, averages and noise. The extension word (for noise the flag
// byte) is taken as 0 for a channel whose device does not write the extended records. False when
// the record belongs to another start.
inline bool StartNumberMatches(const CZelkorHard& hard, const SRoadChannel& ch, uint16_t& ext,
                               uint8_t* noiseFlag)
{
    if (!ch.bExtended) {
        if (noiseFlag)
            *noiseFlag = 0;
        else
            ext = 0;
        return true;
    }
    return !ch.bStartStamped || zk::records::StartNumber(ext) == hard.GetStartNumber();
}

// CommitHit's work, inline on the road (every hit it stores passes here). maxima: the window of
// the channels' largest hits is open.
inline BOOL CommitBuiltHit(CDataMan& dm, uint32_t c, bool shown, bool maxima)
{
    uint32_t& count = dm.m_arHitCount[c];
    // The maxima's values, read before a growing buffer moves.
    const TAG_EV_DATA_OUT& built = dm.m_arHitBuf[c][count];
    const int32_t amp = int32_t(built.wAmp + ((built.wFlags >> 3) & 1u) * 65536u);
    const int32_t counts = int32_t(built.wCounts + ((built.wFlags >> 7) & 1u) * 65536u);
    ++count;
    if (count == dm.m_arHitCapacity[c] && !dm.GrowChannelBuffer(c)) {
        --count; // the hit that filled the buffer is lost
        return FALSE;
    }
    // The arrival list grows by doubling; an entry is written at the count, which advances only for
    // shown channels.
    if (dm.m_nArrivalCount >= dm.m_arArrival.size() && !dm.GrowArrivalList())
        return TRUE;
    dm.m_arArrival[dm.m_nArrivalCount] = uint16_t(c);
    if (shown)
        ++dm.m_nArrivalCount;
    if (maxima && dm.m_pStat && c < dm.m_nChanCount) {
        SChanStat& s = dm.m_pStat[c];
        if (amp > s.nMaxHitAmp) {
            s.nMaxHitAmp = amp;
            s.nMaxHitCounts = counts;
        }
        if (counts > s.nMaxCounts) {
            s.nMaxCounts = counts;
            s.nMaxCntAmp = amp;
        }
    }
    return TRUE;
}

} // namespace

// ---- A continue after a pause --------------------------------------------------------------------

void CDataMan::TakePause()
{
    const uint32_t pauses = m_nPauses.load(std::memory_order_acquire);
    if (pauses != m_nPausesTaken) {
        m_nPausesTaken = pauses;
        m_bPausing = true;
        if (m_pAvgTimes && m_pNoiseTimes)
            for (uint32_t c = 0; c < m_nChanCount; ++c)
                m_pAvgTimes[c].bPaused = m_pNoiseTimes[c].bPaused = true;
    }
    // The devices did not take the last pause: the channels are short of data as without one.
    const uint32_t abandoned = m_nAbandonedPause.load(std::memory_order_acquire);
    if (abandoned != m_nAbandonedTaken) {
        m_nAbandonedTaken = abandoned;
        if (abandoned == m_nPausesTaken) {
            m_bPausing = false;
            if (m_pAvgTimes && m_pNoiseTimes)
                for (uint32_t c = 0; c < m_nChanCount; ++c)
                    m_pAvgTimes[c].bPaused = m_pNoiseTimes[c].bPaused = false;
        }
    }
}

void CDataMan::TakeContinue()
{
    TakePause();
    TakeContinueBegun();
    TakeContinueDone();
}

void CDataMan::TakeContinueBegun()
{
    const uint32_t continues = m_nContinues.load(std::memory_order_acquire);
    if (continues == m_nContinuesTaken)
        return;
    m_nContinuesTaken = continues;
    ForgetHeld();
    m_bAnchorPending = true;
    m_Tail.Continued();
    if (m_pAvgTimes && m_pNoiseTimes)
        for (uint32_t c = 0; c < m_nChanCount; ++c)
            m_pAvgTimes[c].bOpen = m_pNoiseTimes[c].bOpen = true;
}

void CDataMan::TakeContinueDone()
{
    const uint32_t done = m_nContinuesDone.load(std::memory_order_acquire);
    if (done == m_nContinuesDoneTaken)
        return;
    m_nContinuesDoneTaken = done;
    m_bPausing = false;
    m_bFirstCloseAfterContinue = true;
}

CDataMan::EBeyond CDataMan::BeyondAfterContinue(uint32_t input, const uint8_t* rec, uint32_t channel,
                                                bool interval, uint32_t key, const TAG_AETIME& time,
                                                int64_t fromBlock, int64_t window)
{
    const auto near = [window](const TAG_AETIME& a, const TAG_AETIME& b) {
        const int64_t d = TimeDiffUs(a, b);
        return (d < 0 ? -d : d) <= window;
    };
    if (!IsZeroTime(m_tAnchor))
        return near(time, m_tAnchor) ? EBeyond::Take : EBeyond::Drop;
    // Only a record later than the block's window may carry the devices' time after the pause: an
    // earlier one is implausible whenever it comes.
    if (!m_bAnchorPending || fromBlock <= window)
        return EBeyond::Drop;
    // The first held record near this one confirms the time, unless both are the averages and the
    // noise of one report of a channel (or the same record twice).
    for (uint32_t i = 0; i < m_nHeld; ++i) {
        const SHeldRecord& h = m_Held[i];
        const bool sameReport = interval && h.bInterval && h.nChannel == channel && h.nKey == key;
        if (!sameReport && near(time, h.tTime)) {
            m_tAnchor = h.tTime;
            m_bAnchorPending = false;
            m_bReplayHeld = true;
            break;
        }
    }
    if (m_nHeld == kHeldRecords) {
        std::memmove(&m_Held[0], &m_Held[1], sizeof(SHeldRecord) * (kHeldRecords - 1));
        --m_nHeld;
    }
    SHeldRecord& held = m_Held[m_nHeld++];
    held.nInput = input;
    held.nChannel = channel;
    held.nKey = key;
    held.bInterval = interval;
    held.tTime = time;
    static_assert(sizeof(held.bRecord) == kRecordBytes);
    std::memcpy(held.bRecord, rec, kRecordBytes);
    return EBeyond::Held;
}

void CDataMan::ReplayHeld()
{
    m_bReplayHeld = false;
    const uint32_t n = m_nHeld;
    if (n == 0)
        return;
    // The list is emptied first: what the records do (a block that completes, the time they
    // confirm) does not hold them again.
    SHeldRecord held[kHeldRecords];
    std::copy_n(m_Held, n, held);
    m_nHeld = 0;
    const TAG_AETIME reference = IsZeroTime(m_tAnchor) ? m_tBlock : m_tAnchor;
    const int64_t window = int64_t(2 * GetIntervalUs());
    for (uint32_t i = 0; i < n; ++i) {
        const int64_t d = TimeDiffUs(held[i].tTime, reference);
        if ((d < 0 ? -d : d) <= window)
            DispatchRecord(held[i].nInput, held[i].bRecord);
    }
}

// ---- Hits ---------------------------------------------------------------------------------------

DWORD CDataMan::OnHitRecord(uint32_t input, const uint8_t* rec)
{
    const DWORD stride = m_nRecordSize.load(std::memory_order_relaxed);
    if (m_bStop.load(std::memory_order_relaxed) != 0 || !m_pHard)
        return 0;
    const UINT state = m_pHard->GetSystemState();
    if (state == SYS_STOPPED)
        return 0;
    const CRoadChannels& road = RoadChannels();
    const int32_t found = road.Find(input, D(rec, 0));
    if (found < 0 || uint32_t(found) >= std::min(m_nChanCount, road.Count()) || m_tStart.nSec == 0)
        return stride;
    const uint32_t c = uint32_t(found);
    const SRoadChannel& ch = road[c];
    uint16_t ext = W(rec, 30);
    if (!StartNumberMatches(*m_pHard, ch, ext, nullptr))
        return stride;
    TakeContinue();

    // The rules, in integers: with the extension word's high bits each value is exact.
    // 1. Amplitude within the channel's full scale.
    const uint16_t amp16 = W(rec, 16);
    if (amp16 + ((ext >> 3) & 1u) * 65536u > ch.nAdcLimit)
        return stride;
    // 2. Rise time not beyond the duration plus 2 us (in quarter microseconds: exact).
    const uint16_t duration = W(rec, 14) ? W(rec, 14) : 1;
    const uint16_t rise = W(rec, 18);
    const uint32_t quarters = QuarterQuanta(ext);
    if (quarters * (rise + ((ext >> 4) & 7u) * 65536u) > quarters * (duration + (ext & 7u) * 65536u) + 8u)
        return stride;
    // 3. Time, near the current block.
    uint8_t subMicro = 0;
    const TAG_AETIME time = RecordTime(m_tStart, ch.nQuant, ch.bWideTime != 0, D(rec, 10),
                                       int64_t(ch.nTimeOffset) + W(rec, 8), ext, &subMicro);
    if (IsZeroTime(time))
        return stride;
    const int64_t diff = TimeDiffUs(time, m_tBlock);
    const int64_t window = int64_t(2 * GetIntervalUs());
    if ((diff < 0 ? -diff : diff) > window &&
        BeyondAfterContinue(input, rec, c, false, 0, time, diff, window) != EBeyond::Take)
        return stride;
    // 4. While paused, hits without amplitude are dropped.
    if (amp16 == 0 && state == SYS_PAUSED)
        return stride;

    // 5. The kernel hit: flags, counts, energy words, gain; no results yet. It is built in place
    // (field by field, where it stays): at the end of its channel's block buffer (that slot is the
    // hit's only when it is stored) and behind its head in the write buffer.
    const uint8_t flags = rec[29];
    const auto build = [&](TAG_EV_DATA_OUT& hit) {
        hit.Time = time;
        hit.wChannel = uint16_t(c);
        hit.wAmp = amp16;
        hit.wDuration = duration;
        hit.wFlags = ext;
        hit.wRiseTime = rise;
        hit.wFlagsA = uint16_t(((flags >> 5) & 1u) | ((flags >> 3) & 2u));
        hit.wCounts = W(rec, 20);
        hit.wLocAtten = 0;
        hit.wEnergy[0] = W(rec, 22);
        hit.wEnergy[1] = W(rec, 24);
        hit.wEnergy[2] = W(rec, 26);
        hit.wFlagsB =
            uint16_t(((flags >> 6) & 1u) | ((flags >> 2) & 2u) | ((flags << 1) & 4u) | ((flags << 3) & 8u));
        hit.wLocTime = 0;
        hit.bLocStatus = 0;
        hit.bSubMicro = subMicro;
        hit.nResult[0] = hit.nResult[1] = hit.nResult[2] = HIT_NO_VALUE;
        hit.nGain = ch.nGainOffset + int8_t(rec[28]);
    };
    TAG_EV_DATA_OUT spare;
    TAG_EV_DATA_OUT& hit = c < m_arHitBuf.size() ? m_arHitBuf[c][m_arHitCount[c]] : spare;
    build(hit);
    // The line of the channel's next slot is fetched now: with many channels each buffer is written
    // a slot at a time far apart, too many streams for the processor to foresee, and the next hit of
    // this channel would wait for that line. (A hint only: it never faults, also beyond the buffer.)
    __builtin_prefetch(reinterpret_cast<const char*>(&hit + 2) - 1, 1);
    // The hit as its device counts it, until an interval record reports it (the stop's last block
    // takes the hits of the interval it cuts short from there).
    m_Tail.AddHit(c, TimeUs(time), hit);
    const uint16_t counts = W(rec, 20);
    // 6. Software pre-filter: a rejected hit follows the display and file flags.
    bool noStore = false, noWrite = false;
    if (m_bUsePrefilter && !PreFilterAccepts(hit)) {
        noStore = PreFilterNoStore();
        noWrite = PreFilterNoWrite();
    }
    // 7. The alarms of a hit that is stored (they notify windows: outside the file lock). They read
    // the built hit only, so they come before its record is written, as its storage does.
    if (!noStore && m_nAlarms) {
        LeaveFileBatch();
        AlarmProcessing(hit, 0);
    }
    // 8. Data file and the hit and counts limits (before the storage: a growing buffer moves).
    if (!m_bDontWriteData && !noWrite) {
        // The hit total counts the hit when it goes to the data file.
        if (void* at = ReserveInBatch<zk::records::REC_HIT, sizeof(TAG_EV_DATA_OUT)>())
            build(*static_cast<TAG_EV_DATA_OUT*>(at));
        else
            WriteRoadRecord(&hit, zk::records::REC_HIT);
        MarkUnsaved();
        // The program hands the data file over on its own thread (the start worker): read under
        // the file lock, which a batch holds already.
        bool withFile = false;
        if (m_bBatchHoldsFile) {
            withFile = m_pDataFile != nullptr;
        } else {
            std::lock_guard lock(m_FileLock);
            withFile = m_pDataFile != nullptr;
        }
        if (m_bHitLimitOn) {
            if (m_nHits >= m_nHitLimit && StopByLimit()) {
                if (m_bRepeat)
                    m_pKernel->N_RepeatSystem(2);
                else
                    m_pKernel->N_StopSystem(1);
            }
        } else if (m_bCountsLimitOn) {
            if (withFile)
                m_nCountsSum += counts;
            if (m_nCountsSum >= m_nCountsLimit && StopByLimit()) {
                if (m_bRepeat)
                    m_pKernel->N_RepeatSystem(3);
                else
                    m_pKernel->N_StopSystem(2);
            }
        }
    }
    // 9. Storage. A buffer or the arrival list that grows may report a failure: outside the file
    // lock.
    if (!noStore && c < m_arHitBuf.size()) {
        if (m_arHitCount[c] + 1 >= m_arHitCapacity[c] || m_nArrivalCount >= m_arArrival.size())
            LeaveFileBatch();
        CommitBuiltHit(*this, c, ch.bShown != 0, m_pKernel && m_pKernel->m_bMaxCountWnd);
    }
    return stride;
}

BOOL CDataMan::CommitHit(uint32_t c, bool shown)
{
    return CommitBuiltHit(*this, c, shown, m_pKernel && m_pKernel->m_bMaxCountWnd);
}

// ---- Averages and noise -------------------------------------------------------------------------

DWORD CDataMan::OnAverageRecord(uint32_t input, const uint8_t* rec)
{
    return OnIntervalRecord(input, rec, false);
}

DWORD CDataMan::OnNoiseRecord(uint32_t input, const uint8_t* rec)
{
    return OnIntervalRecord(input, rec, true);
}

DWORD CDataMan::OnIntervalRecord(uint32_t input, const uint8_t* rec, bool noise)
{
    // Interval records may complete a block (sending to the windows) and call the hardware
    // manager: outside the batch's file lock.
    LeaveFileBatch();
    const DWORD stride = m_nRecordSize.load(std::memory_order_relaxed);
    if (StateDrops(m_pHard, m_bStop))
        return 0;
    const CRoadChannels& road = RoadChannels();
    const int32_t found = road.Find(input, D(rec, 0));
    if (found < 0 || uint32_t(found) >= std::min(m_nChanCount, road.Count()) || m_tStart.nSec == 0)
        return stride;
    const uint32_t c = uint32_t(found);
    const SRoadChannel& ch = road[c];
    uint16_t ext = W(rec, 30);
    uint8_t noiseFlag = rec[17];
    if (!StartNumberMatches(*m_pHard, ch, ext, noise ? &noiseFlag : nullptr))
        return stride;
    TakeContinue();
    ++m_nBlockRecords;

    // 1. The first record after the preparation starts every channel's plausibility window at the
    // current block time.
    if (m_bFirstTimes) {
        for (uint32_t i = 0; i < m_nChanCount; ++i) {
            m_pAvgTimes[i].tLast = m_pAvgTimes[i].tPrev = m_tBlock;
            m_pNoiseTimes[i].tLast = m_pNoiseTimes[i].tPrev = m_tBlock;
        }
        m_bFirstTimes = 0;
    }

    // 2. Time and its plausibility against the last two accepted times of this kind.
    const TAG_AETIME t =
        RecordTime(m_tStart, ch.nQuant, ch.bWideTime != 0, D(rec, 8), 0, noise ? noiseFlag : ext, nullptr);
    if (IsZeroTime(t))
        return stride;
    SLastTimes& times = noise ? m_pNoiseTimes[c] : m_pAvgTimes[c];
    const int64_t tolerance = int64_t(GetIntervalUs()) * int64_t(m_pHard->GetCmdTimeout() / 1000);
    const auto near = [tolerance](const TAG_AETIME& a, const TAG_AETIME& b) {
        const int64_t d = TimeDiffUs(a, b);
        return (d < 0 ? -d : d) <= tolerance;
    };
    bool nearLast = near(t, times.tLast);
    if (!nearLast && times.bOpen && TimeDiffUs(t, times.tLast) > 0) {
        // The channel's first record of the kind since a continue, however long the pause, is
        // accepted like one near the last when it lies near the block time or near the time
        // confirmed after the continue; before a time is confirmed it is held.
        const int64_t fromBlock = TimeDiffUs(t, m_tBlock);
        const int64_t window = int64_t(2 * GetIntervalUs());
        if ((fromBlock < 0 ? -fromBlock : fromBlock) <= window) {
            nearLast = true;
        } else {
            switch (BeyondAfterContinue(input, rec, c, true, D(rec, 8), t, fromBlock, window)) {
            case EBeyond::Take:
                nearLast = true;
                break;
            case EBeyond::Held:
                --m_nBlockRecords; // counted when it is handled
                return stride;
            case EBeyond::Drop:
                break;
            }
        }
    }
    if (nearLast) {
        times.tPrev = times.tLast;
        times.tLast = t;
    } else if (near(t, times.tPrev)) {
        times.tLast = t;
    } else {
        if (TimeDiffUs(t, times.tPrev) > 0) {
            times.tPrev = times.tLast;
            times.tLast = t;
        }
        return stride;
    }
    times.bOpen = false;
    if (!m_bPausing)
        times.bPaused = false;

    // 3. The channel's part of the pending averaged record.
    TAG_EV_AVG_OUT& pending = m_pPendingAvg[c];
    const bool sameSecond = pending.Time.nSec == t.nSec;
    const bool noAverages = IsNoAverages(c);
    auto* p = reinterpret_cast<uint8_t*>(&pending);
    if (!noise) {
        if (noAverages)
            std::memset(p + 32, 0, 18);
        else {
            std::memcpy(p + 32, rec + 12, 16);
            std::memcpy(p + 48, rec + 28, 2);
        }
        pending.wAvgFlags = ext;
    } else {
        if (m_pHard->GetContrVersion() < kNoiseGainVersion) {
            pending.cGain = 0;
        } else {
            const int32_t gain = ch.nGainOffset + int8_t(rec[16]);
            pending.cGain = int8_t(gain);
            m_pHard->SetChannelGain(gain, c);
        }
        if (noAverages) {
            pending.wNoiseCount = 0;
            pending.dwNoiseSum = 0;
            pending.wHits = 0;
            pending.dEnergy = 0;
        } else {
            pending.wNoiseCount = W(rec, 12);
            pending.dwNoiseSum = W(rec, 14);
            pending.wHits = W(rec, 18);
            pending.dEnergy = ComposeEnergy(W(rec, 22), W(rec, 24), W(rec, 26), W(rec, 28));
        }
        pending.wLostHits = W(rec, 20);
        pending.bNoiseFlags = noiseFlag;
        pending.wNoiseExt = W(rec, 30);
    }
    pending.wChannel = uint16_t(c);
    pending.Time = t;
    pending.wModuleFlags = ch.wModuleFlags;

    // 4. The first averaged record sets the block time.
    if (m_bFirstAvg) {
        MoveBlockTime(t);
        m_bFirstAvg = 0;
    }

    // 5. A record half an interval past the block time opens the next block.
    const int64_t half = int64_t(m_nHalfSec) * 1000000 + int64_t(m_nHalfUs);
    if (TimeDiffUs(t, m_tBlock) >= half) {
        if (!CloseBlockStatistics())
            return stride;
        CompleteBlock(0);
        MoveBlockTime(t);
        AutoSave(t.nSec);
    }

    // 6. Interval statistics of the channel.
    SChanStat& s = m_pStat[c];
    const uint32_t key = D(rec, 8);
    if (noise ? key == s.nNoiseKey : key == s.nAvgKey)
        return stride;
    const bool correction = m_pHard->HasEnergyCorrection(c);
    auto av = [this, &pending](uint8_t code) { return m_pKernel->ExtractAvData(&pending, code); };
    const bool compressed = zk::records::IsCompressedAverages(pending);
    if (!noise) {
        s.nAvgKey = key;
        ++s.nAvgRecs;
        s.wModuleFlags = pending.wModuleFlags;
        s.wAvgExt = ext;
        if (ext != 0) {
            s.nAmpSum += av(5);
            s.nDurSum += av(15);
            s.nRiseSum += av(16);
            s.nCountsSum += av(17);
            if (m_pKernel->m_bMaxAmpWnd)
                s.nMaxAmp10 = std::max<uint32_t>(s.nMaxAmp10, av(10));
            if (!compressed || s.nNoiseRecs == s.nAvgRecs)
                s.nCode9Sum += av(9);
            s.nCode8Sum += av(8);
        } else {
            s.nAmpSum += D(rec, 16);
            s.nDurSum += D(rec, 12);
            s.nRiseSum += D(rec, 20);
            s.nCountsSum += D(rec, 24);
            if (m_pKernel->m_bMaxAmpWnd)
                s.nMaxAmp10 = std::max<uint32_t>(s.nMaxAmp10, W(rec, 28));
            if (correction && sameSecond) {
                const uint32_t divisor = D(p, 44);
                const uint32_t q = divisor ? (D(p, 32) / divisor) >> 1 : 1;
                s.dEnergy += double(q) * pending.dEnergy;
            }
            s.nCode9Sum = 0;
            s.nCode8Sum = 0;
        }
    } else {
        s.nNoiseKey = key;
        ++s.nNoiseRecs;
        s.wModuleFlags = pending.wModuleFlags;
        s.nNoiseCountSum += W(rec, 12);
        s.nCode25Sum += av(25);
        s.nHitSum += av(0);
        // The hits measured before the record's time are counted by it.
        m_Tail.Reported(c, TimeUs(t));
        s.nLostSum += av(19);
        s.wNoiseFlag = noiseFlag;
        if (noiseFlag != 0) {
            s.dEnergy += pending.dEnergy;
            if (compressed && s.nAvgRecs == s.nNoiseRecs)
                s.nCode9Sum += av(9);
        } else if (!correction) {
            s.dEnergy += 2.0 * pending.dEnergy;
        } else if (sameSecond) {
            const uint32_t divisor = D(p, 44);
            s.dEnergy +=
                divisor ? double(D(p, 32)) * pending.dEnergy / double(divisor) * 0.5 : pending.dEnergy;
        }
        // Noise history: newest first, 32 levels.
        SNoiseHistory& h = m_pNoiseHist[c];
        std::memmove(&h.fLevel[1], &h.fLevel[0], sizeof(float) * 31);
        if (W(rec, 12) != 0) {
            h.fLevel[0] = float(m_pHard->ScaleByKmkV(int32_t(av(25)), c, pending.cGain));
            if (W(rec, 14) > 1)
                h.dwMarker = 1;
        } else {
            h.fLevel[0] = float(m_pHard->ScaleByKmkV(1, c, pending.cGain));
        }
        if (h.fLevel[1] == 0.0f)
            std::fill(&h.fLevel[1], &h.fLevel[32], h.fLevel[0]);
    }

    // 7. Both halves of the interval are in: the record joins the block and the data file.
    if (s.nNoiseKey == s.nAvgKey) {
        m_arAvg.push_back(pending);
        if (!m_bDontWriteData) {
            WriteRecord(&pending, zk::records::REC_AVG);
            m_bSaved = 0;
        }
        std::memset(&pending, 0, sizeof(pending));
    }
    return stride;
}

bool CDataMan::IsNoAverages(uint32_t /*channel*/)
{
    // No channel object carries the no-averages flag set: averaged values are always kept.
    return false;
}

bool CDataMan::CloseBlockStatistics()
{
    // A channel without both records in the block keeps the previous block's statistics; three
    // blocks in a row without data mean that the synchronisation master is gone.
    const bool firstAfterContinue = m_bFirstCloseAfterContinue;
    m_bFirstCloseAfterContinue = false;
    for (uint32_t i = 0; i < m_nChanCount; ++i) {
        SChanStat& cur = m_pStat[i];
        SChanStat& prev = m_pPrevStat[i];
        if (cur.nAvgRecs != 0 && cur.nNoiseRecs != 0) {
            cur.wMissing = 0;
            continue;
        }
        // The pause and the continue reach the channels one by one. A channel paused (or not yet
        // heard from since the continue) while another one's report closes the block has no data
        // missing: its next report after the continue counts the intervals it did not report.
        // Until the continue has reached every device, and in the first block that closes after
        // that, it is not counted short of data. A channel still silent in the blocks after that
        // one is short of data as without a pause.
        const bool paused = m_pAvgTimes[i].bPaused || m_pNoiseTimes[i].bPaused;
        const bool open = m_pAvgTimes[i].bOpen || m_pNoiseTimes[i].bOpen;
        if ((paused && m_bPausing) || (firstAfterContinue && (paused || open))) {
            cur.wMissing = 0;
            continue;
        }
        if (prev.wMissing == 2) {
            cur.wMissing = 0;
            for (uint32_t j = 0; j < m_nChanCount; ++j)
                m_pPrevStat[j].wMissing = 3;
            m_pKernel->N_StopSystem(6);
            m_pHard->WriteReportStr(zk::FormatString<IDS_SYNC_MASTER>(3), 0);
            return false;
        }
        // Its statistics stay its own rather than repeat the previous block's while its records
        // are held up by the pause: its next report counts those hits, once.
        const uint16_t missing = uint16_t(prev.wMissing + 1);
        if (!paused)
            cur = prev;
        cur.wMissing = missing;
    }
    return true;
}

// ---- Parametric inputs --------------------------------------------------------------------------

DWORD CDataMan::OnParamRecord(uint32_t input, const uint8_t* rec)
{
    const DWORD stride = m_nRecordSize.load(std::memory_order_relaxed);
    if (StateDrops(m_pHard, m_bStop))
        return 0;
    uint32_t address = D(rec, 0);
    // Devices other than boards report every parametric input for the module's first channel.
    const uint16_t type = m_pHard->GetSystemType();
    if (type > 1 && type != 6)
        address = (address & 0xFFFF0000u) | 1;
    const CRoadChannels& road = RoadChannels();
    const int32_t found = road.Find(input, address);
    if (found < 0 || uint32_t(found) >= std::min(m_nChanCount, road.Count()) || m_tStart.nSec == 0)
        return stride;
    const uint32_t c = uint32_t(found);
    const SRoadChannel& ch = road[c];
    TAG_EV_PARAM_OUT out{};
    out.Time = RecordTime(m_tStart, ch.nQuant, ch.bWideTime != 0, D(rec, 10),
                          int64_t(ch.nTimeOffset) + W(rec, 8), ch.bExtended, nullptr);
    out.wChannel = uint16_t(c);
    out.wWeight = W(rec, 20);
    SParamSums& sums = m_pParamSums[c];
    for (uint32_t k = 0; k < 4; ++k) {
        out.wValue[k] = W(rec, 22 + 2 * k);
        sums.dwWeight[k] += out.wWeight;
        sums.dwValue[k] += out.wValue[k];
    }
    m_arParam.push_back(out);
    if (!m_bDontWritePar) {
        WriteRoadRecord(&out, zk::records::REC_PARAM);
        MarkUnsaved();
    }
    return stride;
}

// ---- Radio status -------------------------------------------------------------------------------

DWORD CDataMan::OnRadioRecord(uint32_t /*input*/, const uint8_t* rec)
{
    const DWORD stride = m_nRecordSize.load(std::memory_order_relaxed);
    WORD entries[10];
    std::memcpy(entries, rec + 8, sizeof(entries));
    m_pKernel->UpdateRadioStatus(entries);
    if (StateDrops(m_pHard, m_bStop))
        return 0;
    for (uint32_t e = 0; e < 2; ++e) {
        const uint16_t station = entries[5 * e];
        uint32_t c = 0;
        if (station == 0 || !m_pHard->FindRadioStation(int32_t((station >> 12) * 2 + 1), &c) ||
            c >= m_nChanCount)
            continue;
        TAG_RADIO_OUT out{};
        out.Time = m_tBlock;
        out.wChannel = uint16_t(c);
        out.wStation = uint16_t(station & 0xFFF);
        for (uint32_t k = 0; k < 4; ++k)
            out.wLink[k] = entries[5 * e + 1 + k];
        static_assert(sizeof(m_pStat[0].bRadio) == 10);
        std::memcpy(m_pStat[c].bRadio, reinterpret_cast<const uint8_t*>(&out) + 10, 10);
        if (!m_bDontWriteData && m_pHard->IsServiceDataOn())
            WriteRecord(&out, zk::records::REC_RADIO);
    }
    return stride;
}

// ---- Module timers --------------------------------------------------------------------------------

void CDataMan::StoreTimerRecord(uint32_t input, const uint8_t* rec, uint8_t subKind, uint32_t display)
{
    uint32_t n = 0;
    if (!m_pHard->FindModule(&n, input, W(rec, 2)))
        n = 0;
    TAG_TIMER_OUT out{};
    out.Time = m_tBlock;
    out.wModule = uint16_t(n + 1);
    out.bSubKind = subKind;
    out.bDisplay = uint8_t(display);
    std::memcpy(out.bData, rec + 8, sizeof(out.bData));
    // Entry 2n the synchronisation timer, 2n + 1 the module timer.
    const uint32_t entry = 2 * n + (subKind == zk::records::TIMER_MODULE ? 1 : 0);
    if (m_pTimerTable && n < m_nTimerModules)
        std::memcpy(m_pTimerTable.get() + entry * sizeof(TAG_TIMER_OUT), &out, sizeof(out));
    if (!m_bDontWriteData && m_pHard->IsServiceDataOn())
        WriteRecord(&out, zk::records::REC_TIMER);
}

DWORD CDataMan::OnTimerRecord(uint32_t input, const uint8_t* rec)
{
    const DWORD stride = m_nRecordSize.load(std::memory_order_relaxed);
    if (!m_pHard)
        return 0;
    const uint16_t module = W(rec, 2);
    const uint32_t display = m_pHard->FindModuleIndex(input, module);
    // The device's status, power and failures: in every state.
    m_pHard->OnTimerRecord(input, rec, W(rec, 24), W(rec, 26), W(rec, 22));
    if (m_pHard->IsNetModuleSystem())
        m_pKernel->N_NewTimer((uint32_t(W(rec, 24)) << 16) | display, 1);
    if (StateDrops(m_pHard, m_bStop))
        return 0;
    StoreTimerRecord(input, rec, zk::records::TIMER_MODULE, display);

    // Channel request mask: a channel that asks twice in a row (and is enabled) is toggled.
    const uint32_t mask = (uint32_t(W(rec, 24)) << 16) | W(rec, 22);
    const uint32_t channels = std::min<uint32_t>(m_pHard->FindModuleEntry(input, module), 32);
    for (uint32_t i = m_pHard->GetSystemType() == 6 ? 1 : 0; i < channels; ++i) {
        uint32_t c = 0;
        CChannel* ch = m_pHard->FindChannel(input, (uint32_t(module) << 16) | (i + 1), &c);
        if (!ch)
            break;
        const int32_t bit = int32_t((mask >> i) & 1);
        if (bit && ch->m_bRequest && m_pHard->IsChannelEnabled(c)) {
            if (c < m_nChanCount) {
                m_pStat[c] = SChanStat{};
                m_pPrevStat[c] = SChanStat{};
            }
            m_Tail.Forget(c);
            m_pHard->OnChannelToggleRecord(c);
        }
        ch->m_bRequest = bit;
    }
    return stride;
}

DWORD CDataMan::OnSyncTimerRecord(uint32_t input, const uint8_t* rec)
{
    const DWORD stride = m_nRecordSize.load(std::memory_order_relaxed);
    if (!m_pHard)
        return 0;
    const uint16_t module = W(rec, 2);
    const uint32_t display = m_pHard->FindModuleIndex(input, module);
    m_pHard->OnSyncTimerStatus(input, module, W(rec, 22), W(rec, 26));
    if (m_pHard->IsNetModuleSystem()) {
        m_pKernel->N_NewTimer((uint32_t(W(rec, 26)) << 16) | display, 0);
        m_pHard->OnSyncError(input, module, W(rec, 28));
    }
    if (StateDrops(m_pHard, m_bStop))
        return 0;
    StoreTimerRecord(input, rec, zk::records::TIMER_SYNC, display);
    return stride;
}

// ---- Commands and channel status ----------------------------------------------------------------

DWORD CDataMan::OnCommandRecord(uint32_t input, const uint8_t* rec)
{
    const DWORD stride = m_nRecordSize.load(std::memory_order_relaxed);
    if (!m_pHard)
        return 0;
    uint16_t chanNum = W(rec, 0);
    const uint16_t module = W(rec, 2);
    uint16_t code = W(rec, 14);
    uint16_t data[8];
    std::memcpy(data, rec + 16, sizeof(data));

    // Confirmations and replies first, in every state.
    uint32_t c = 0;
    const CChannel* ch = nullptr;
    if (chanNum != 0) {
        ch = m_pHard->FindChannel(input, D(rec, 0), &c);
        if (ch)
            m_pHard->OnChannelCommand(c, code);
        if (code == 0 || code == 27 || code == 31)
            return stride;
        if (code == 30) {
            // The version of a MAX input expander, in the bit fields of D4.
            const uint16_t v = data[4];
            m_pHard->WriteReportStr(zk::FormatString<IDS_MAX_EXPANDER_VERSION>(
                                        int(m_pHard->FindModuleIndex(input, module)), int((v >> 9) & 0x1F),
                                        int((v >> 5) & 0xF), int(v & 0x1F), int(v >> 14)),
                                    0);
        }
    } else {
        switch (code) {
        case 2:
        case 10:
        case 24:
        case 30:
            m_pHard->CheckCommandConfirm(input, module, CZelkorHard::ConfirmBitsOfCommand(code, data));
            break;
        case 27:
            m_pHard->OnServiceInfoRecord(input, module, data[0], data[1]);
            break;
        case 5:
        case 6:
            // Oscillograph reports of the module stand for its first channel's (codes 10, 11).
            code = uint16_t(code + 5);
            chanNum = 1;
            ch = m_pHard->FindChannel(input, (uint32_t(module) << 16) | 1, &c);
            if (ch)
                m_pHard->OnChannelCommand(c, code);
            break;
        case 16:
            // The module asks for command 16: confirmed by the words 0 and 0xFE52, otherwise
            // answered with its word after 100 ms (on a worker, never on this thread).
            if (data[0] == 0 || data[0] == 0xFE52) {
                m_pHard->CheckCommandConfirm(input, module, 0);
            } else {
                const uint32_t word = data[0];
                m_pHard->StartWorker([input, module, word] {
                    platform::Sleep(100);
                    SendModuleCommand(uint16_t(input), module, 0, 16, 1, &word);
                });
            }
            return stride;
        default:
            break;
        }
    }

    // Storing and writing: the state rule and the admission rules.
    if (StateDrops(m_pHard, m_bStop))
        return 0;
    if (chanNum == 0)
        return stride; // other module-level records are not stored
    if (!ch || c >= m_nChanCount || m_tStart.nSec == 0)
        return stride;

    TAG_CH_INFO_OUT out{};
    out.wChannel = uint16_t(c);
    out.wCode = code;
    std::memcpy(out.wData, data, sizeof(out.wData));
    // The channel's settings are read under the settings lock: the profiles dialog and a profile
    // switch on the window thread rewrite the records meanwhile.
    auto settings = CChannel::LockSettings();
    const bool extended = HasModuleFlags(ch->Rec().nModuleFlags, MODFLAGS_EXTENDED);
    if (code == 9) {
        // Filter report: D0 keeps the indices, D1 and D2 carry the high-pass and low-pass
        // frequencies (where the record decoders read them).
        const uint16_t raw = data[0];
        const uint32_t hp = extended ? raw : (raw & 3);
        const uint32_t lp = extended ? raw : ((raw >> 2) & 3);
        out.wData[1] = uint16_t(m_pHard->GetHPFValue(c, hp));
        out.wData[2] = uint16_t(m_pHard->GetLPFValue(c, lp));
    } else if (code == 14) {
        out.wData[0] = uint16_t(out.wData[0] + m_pHard->GetChannelGainOffset(c));
    } else if (code == 18) {
        out.wData[4] = uint16_t(out.wData[4] + m_pHard->GetChannelGainOffset(c));
    }
    out.Time = ChannelTime(*ch, c, D(rec, 10), int64_t(m_pHard->GetChannelTimeOffset(c)) + W(rec, 8),
                           extended ? 1 : 0, nullptr);
    settings.unlock();
    if (!m_bDontWriteData) {
        WriteRecord(&out, zk::records::REC_CH_INFO);
        m_bSaved = 0;
    }
    return stride;
}
