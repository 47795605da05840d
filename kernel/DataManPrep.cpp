// The data side of a measurement: its parameters and their derived values, the preparation, the
// start, pause and stop steps, and the measurement pre-filter, loaded into the devices through the
// driver or applied to hits in software.
#include "DataMan.h"

#include "Kernel.h"
#include "KernelTypes.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "driver/ZKD_Drv_M.h"
#include "hardware/ZelkorHard.h"
#include "kernel/KernelIds.h"

#include <algorithm>
#include <cstring>

using namespace kernelids;

namespace
{

constexpr uint32_t kRecordBufferBytes = 20480;
constexpr uint32_t kOscTableBytes = 168; // per channel: two switches and a 160-byte frame
constexpr uint32_t kDriverInputs = 9;

// Indices of the stored-hit statistics words the preparation clears: the maxima and minima of the
// hit's signed result fields at 36 and 40.
constexpr int kStatMax36 = 20;
constexpr int kStatMax40 = 21;
constexpr int kStatMin36 = 23;
constexpr int kStatMin40 = 24;

// Hit-parameter codes of the condition rows (the program's numbering) that the devices can test.
constexpr int32_t kCodeChannel = 2;
constexpr int32_t kCodeAmpAdc = 3;
constexpr int32_t kCodeAmpDb = 5;
constexpr int32_t kCodeEnergyAdc = 9;
constexpr int32_t kCodeEnergyJ = 10;
constexpr int32_t kCodeEnergyDb = 11;
constexpr int32_t kCodeMarse = 12;
constexpr int32_t kCodeDuration = 13;
constexpr int32_t kCodeRise = 14;
constexpr int32_t kCodeCounts = 15;
constexpr int32_t kCodeFrequency = 16;

// Parameter types of the devices' pre-filter: 1 duration, 2 amplitude, 3 rise time, 4 counts,
// 5 energy; 0 not tested by the device.
uint32_t DriverType(int32_t code)
{
    switch (code) {
    case kCodeAmpAdc:
    case kCodeAmpDb:
        return 2;
    case kCodeDuration:
        return 1;
    case kCodeRise:
        return 3;
    case kCodeCounts:
        return 4;
    case kCodeEnergyAdc:
        return 5;
    default:
        return 0;
    }
}

// A real bound as the devices take it: truncated towards zero into 0..0xFFFFFFFF.
uint32_t TruncBound(double x)
{
    if (!(x > 0))
        return 0;
    if (x >= 4294967295.0)
        return 0xFFFFFFFFu;
    return uint32_t(x);
}

// (seconds, microseconds) of an interval in microseconds.
void SplitUs(uint64_t us, uint32_t* sec, uint32_t* micro)
{
    *sec = uint32_t(us / 1000000);
    *micro = uint32_t(us % 1000000);
}

} // namespace

// ---- Parameters ---------------------------------------------------------------------------------

void CDataMan::SetAxisAndInterval(uint64_t axis, UINT intervalUs)
{
    std::lock_guard lock(m_MeasTimeLock);
    m_nAxisSec = uint32_t(std::min<uint64_t>(axis, 0xFFFFFFFFu));
    uint32_t sec = 0, micro = 0;
    SplitUs(intervalUs, &sec, &micro);
    m_nIntervalSec = sec;
    m_nIntervalUsPart = micro;
    m_nIntervals = intervalUs ? uint32_t(RoundToInt(double(axis) / intervalUs * 1000000.0)) + 1 : 1;
    SplitUs(uint64_t(RoundToInt(intervalUs * 0.5)), &sec, &micro);
    m_nHalfSec = sec;
    m_nHalfUs = micro;
}

void CDataMan::SetUpperLimitTime(UINT hours, UINT minutes, UINT intervalUs)
{
    if (hours == 0 && minutes == 0)
        minutes = 30;
    const uint64_t axis = (uint64_t(hours) * 60 + minutes) * 60;
    // An interval of 0 (a damaged or foreign record) is refused: the interval stays as it was, since
    // intervals of no length would never let the replay's clock move on.
    if (intervalUs == 0)
        intervalUs = UINT(std::min<uint64_t>(GetIntervalUs(), 0xFFFFFFFFu));
    SetAxisAndInterval(axis, intervalUs);
    // The hardware start sends the interval to the devices (module command 22).
    if (m_pHard)
        m_pHard->SetAverageInterval(intervalUs);
}

void CDataMan::SetRealLimitTime(LONG first, LONG last, UINT intervalUs)
{
    // An empty or reversed span leaves the axis as it was.
    if (last <= first)
        return;
    const uint64_t axis = uint64_t(int64_t(last) - first + 1);
    if (intervalUs == 0) // refused as above
        intervalUs = UINT(std::min<uint64_t>(GetIntervalUs(), 0xFFFFFFFFu));
    SetAxisAndInterval(axis, intervalUs);
}

void CDataMan::SetMeasTime(UINT hours, UINT minutes)
{
    const uint64_t t = uint64_t(hours) * 3600 + uint64_t(minutes) * 60;
    std::lock_guard lock(m_MeasTimeLock);
    m_nMeasTime = t == 0 ? 60 : uint32_t(std::min<uint64_t>(t, 0xFFFFFFFFu));
}

void CDataMan::SetMeasType(const UINT* limits)
{
    if (!limits)
        return;
    m_nHitLimit = limits[0];
    m_nCountsLimit = limits[1];
    m_nFileLimit = limits[2];
    m_nSdoLimit = limits[3];
}

void CDataMan::SetIsType(int time, int hits, int counts, int fileSize, int oscillograms)
{
    m_bTimeLimitOn = time;
    m_bHitLimitOn = hits;
    m_bCountsLimitOn = counts;
    m_bFileLimitOn = fileSize;
    m_bSdoLimitOn = oscillograms;
}

void CDataMan::SetStartTime(LONG seconds)
{
    SetStartAndBlockTime(TAG_AETIME{uint32_t(seconds), 0}, TAG_AETIME{uint32_t(seconds), 0});
    // The loaders' interval clock: the ends of the first and the second interval after the start.
    const uint64_t interval = GetIntervalUs();
    const uint64_t first = interval;
    const uint64_t second = 2 * interval;
    m_tFirstEnd = TAG_AETIME{uint32_t(seconds + first / 1000000), int32_t(first % 1000000)};
    m_tSecondEnd = TAG_AETIME{uint32_t(seconds + second / 1000000), int32_t(second % 1000000)};
}

void CDataMan::SetPreFilter(const TAGPreFilterData* filter)
{
    if (filter)
        std::memcpy(&m_PreFilter, filter, sizeof(TAGPreFilterData));
}

void CDataMan::SetSound(int on)
{
    // The alarm evaluation empties its sound queue when sounds are switched off.
    m_bSound = on;
}

// ---- Preparation, start, pause, stop ------------------------------------------------------------

void CDataMan::ZeroWorkingRecords()
{
    m_Tail.Clear();
    const uint32_t n = m_nChanCount;
    if (n == 0 || !m_pStat)
        return;
    std::fill_n(m_pStat.get(), n, SChanStat{});
    std::fill_n(m_pPrevStat.get(), n, SChanStat{});
    std::fill_n(m_pPendingAvg.get(), n, TAG_EV_AVG_OUT{});
    std::fill_n(m_pParamSums.get(), n, SParamSums{});
    std::fill_n(m_pNoiseHist.get(), n, SNoiseHistory{});
    std::fill_n(m_pAvgTimes.get(), n, SLastTimes{});
    std::fill_n(m_pNoiseTimes.get(), n, SLastTimes{});
    std::fill_n(m_pTimerTable.get(), size_t(m_nTimerModules) * 2 * 36, uint8_t(0));
    std::lock_guard lock(m_OscLock);
    std::fill_n(m_pOscPeak.get(), n, 0u);
    std::fill_n(m_pOscReceived.get(), n, 0u);
}

BOOL CDataMan::QueryStart()
{
    if (!m_pKernel)
        return FALSE;
    CKernel& k = *m_pKernel;
    auto lock = LockBlocks();

    // 1, 3, 5 (writer part): the frame-pending flag, the files and their length, the oscillograms
    // written. The kernel's signed-field extremes and coordinate mode.
    ResetWriter();
    k.m_nHitStat[kStatMax36] = 0;
    k.m_nHitStat[kStatMax40] = 0;
    k.m_nHitStat[kStatMin36] = 0;
    k.m_nHitStat[kStatMin40] = 0;
    k.m_nCoordMode = 0;
    m_nOscBlockSize = m_pHard ? m_pHard->GetOscBlockSize() : 4096;

    // 2: the current oscillogram buffer.
    if (!AllocOscBuffer()) {
        k.MemFailed(zk::LoadString(IDS_NO_SDO_BUFFER), GetOscSize());
        LogLine(zk::LoadString(IDS_NO_SDO_FRAMES));
        return FALSE;
    }
    // 3: the first start and the first averaged record are pending.
    m_bFirstStart = 1;
    m_bFirstAvg = 1;

    // 4: the per-channel oscillogram tables.
    if (!m_bDontWriteSdo && m_nChanCount > 0 && !AllocOscTables(m_nChanCount)) {
        k.MemFailed(zk::LoadString(IDS_NO_OSC_FLAG_BUFFER), m_nChanCount * kOscTableBytes);
        LogLine(zk::LoadString(IDS_NO_OSC_FLAGS));
        return FALSE;
    }

    // 5: counters and times.
    m_nHits = 0;
    m_nCountsSum = 0;
    SetStartAndBlockTime(TAG_AETIME{}, TAG_AETIME{});
    m_nBlockCount = 0;
    // A pause or a continue counted before the preparation belongs to the measurement before.
    m_nContinuesTaken = m_nContinues.load(std::memory_order_acquire);
    m_nContinuesDoneTaken = m_nContinuesDone.load(std::memory_order_acquire);
    m_nPausesTaken = m_nPauses.load(std::memory_order_acquire);
    m_nAbandonedTaken = m_nAbandonedPause.load(std::memory_order_acquire);
    m_bPausing = false;
    m_bAnchorPending = false;
    m_bFirstCloseAfterContinue = false;
    ForgetHeld();
    k.ClearVelTimes();

    // 6: the record buffer, made once and emptied; a failure is reported and not fatal.
    if (!AllocRecordBuffer())
        k.MemFailed(zk::LoadString(IDS_NO_RECORD_BUFFER), kRecordBufferBytes);

    // 7, 8: the windows prepare, then the main frame.
    NotifyQueryStart();
    k.N_ReadyLoc();

    // 9: an empty block and fresh rows.
    ResetBlockStorages();
    if (!AllocStorages(0)) {
        LogLine(zk::LoadString(IDS_NO_AVG_STORAGE));
        return FALSE;
    }

    // 10: rows from row 0, working records and the temporary frame zeroed.
    m_nCurRow = 0;
    m_nIntervalStep = 0;
    ZeroWorkingRecords();
    m_bFirstTimes = 1;
    {
        std::lock_guard oscLock(m_OscLock);
        m_OscTemp = TAG_SDO_FRAME{};
    }
    return TRUE;
}

BOOL CDataMan::OpenConfig()
{
    auto lock = LockBlocks();
    m_bFirstAvg = 1;
    m_nBlockCount = 0;
    m_bFramePending = 0;
    NotifyQueryStart();
    if (!AllocStorages(m_pKernel ? int(m_pKernel->m_bFastRead) : 0)) {
        LogLine(zk::LoadString(IDS_NO_AVG_STORAGE));
        return FALSE;
    }
    m_nCurRow = 0;
    m_nIntervalStep = 0;
    return TRUE;
}

void CDataMan::TakeStartTime(const std::vector<bool>& corrections)
{
    if (!m_bFirstStart)
        return;
    m_bFirstStart = 0;
    const uint32_t t = m_pHard ? m_pHard->GetStartTime() : 0;
    SetStartAndBlockTime(TAG_AETIME{t, 0}, TAG_AETIME{t, 0});
    // The devices acquire from the start command on, while the start still waits for their
    // confirmations: their reports until now were dropped, and their hits up to the first report
    // after this one (which moves the block time) and each channel's first reports may lie farther
    // after it than the time checks allow. Their time is confirmed as after a continue (a record
    // beyond the checks is held until a second one near it confirms it).
    m_bAnchorPending = true;
    if (m_pAvgTimes && m_pNoiseTimes)
        for (uint32_t c = 0; c < m_nChanCount; ++c)
            m_pAvgTimes[c].bOpen = m_pNoiseTimes[c].bOpen = true;
    m_nNextSaveTime = t + 67;
    // The hits of the devices' intervals are counted from the start; each channel converts their
    // energies as its device kind needs.
    std::vector<bool> correction(corrections);
    correction.resize(m_nChanCount, false);
    m_Tail.Start(correction, int64_t(t) * 1000000, int64_t(GetIntervalUs()));
}

BOOL CDataMan::StartAcquisition()
{
    MarkRoadChannelsStale();
    // After a pause: the continue has reached every device.
    if (m_bPause.exchange(0) != 0)
        m_nContinuesDone.fetch_add(1, std::memory_order_release);
    // The channels' energy corrections are read first, under the channels' settings lock alone.
    const std::vector<bool> corrections = m_pHard ? m_pHard->EnergyCorrections() : std::vector<bool>();
    // The acquisition thread reads the times, the saved flag and the save time under the block
    // lock: they change together, between two batches of records.
    auto lock = LockBlocks();
    m_bStop = 0;
    m_bSaved = 1;
    // The first start of the prepared measurement takes its start time; a start after a pause
    // keeps it.
    if (m_pKernel && m_pKernel->GetSystemState() == SYS_RUNNING)
        TakeStartTime(corrections);
    return TRUE;
}

void CDataMan::PauseAcquisition()
{
    m_bPause = 1;
    if (!m_bDontWriteData)
        PauseWriter();
}

void CDataMan::StopAcquisition()
{
    m_bPause = 0;
    {
        // The last block and the last write-out under one hold of the block lock: no record is
        // handled in between, so every hit in the data file was delivered in a block. Records
        // that arrive afterwards, while the devices are being stopped, are dropped: they would
        // open blocks the windows see but the data file never holds.
        auto lock = LockBlocks();
        CompleteBlock(1);
        CloseWriterFiles();
        m_bStop = kStopByStop;
    }
    ReportWriteFailure();
}

// ---- The pre-filter -----------------------------------------------------------------------------

void CDataMan::SendPreFilterRow(uint32_t row, const TAGFilterCond& cond, int64_t onlyChannel)
{
    const bool perChannel = cond.nParam == kCodeAmpDb;
    for (uint32_t s = 0; s < 3; ++s) {
        const uint8_t bounds = cond.nBounds[s];
        if (bounds == 0)
            continue;
        const uint32_t index = row + s * 256;
        if (!perChannel) {
            if (onlyChannel >= 0)
                continue;
            const uint32_t lower = (bounds & 1) ? TruncBound(cond.dMin[s]) : 0;
            const uint32_t upper = (bounds & 2) ? TruncBound(cond.dMax[s]) : 0xFFFFFFFFu;
            for (uint32_t input = 0; input < kDriverInputs; ++input)
                ZKD_Drv_M_PrefPrmRange(input, 0, index, lower, upper);
            continue;
        }
        // Bounds in dB become ADC counts per channel (they depend on its gain), widened by 1 dB
        // outwards; an absent bound stays open.
        if (!m_pHard)
            continue;
        const uint32_t channels = m_pHard->GetMaxChannel();
        for (uint32_t c = 0; c < channels; ++c) {
            if (onlyChannel >= 0 && int64_t(c) != onlyChannel)
                continue;
            const CChannel* ch = m_pHard->GetChannel(c);
            if (!ch || !ch->HasRecords())
                continue;
            const uint32_t lower = (bounds & 1) ? m_pHard->Calc_Amp_ADC(cond.dMin[s], c, -1.0) : 0;
            const uint32_t upper = (bounds & 2) ? m_pHard->Calc_Amp_ADC(cond.dMax[s], c, 1.0) : 0xFFFFFFFFu;
            ZKD_Drv_M_PrefPrmRange(ch->Rec().nInput, ch->GetChannelAddress(), index, lower, upper);
        }
    }
}

void CDataMan::StartPreFilter()
{
    if (!m_bUsePrefilter)
        return;
    const TAGPreFilterData& f = m_PreFilter;
    uint32_t links[4];
    zk::prefilter::NormalisedLinks(f, links);
    uint32_t andMask = 0;
    for (uint32_t n = 1; n < 4; ++n)
        if (links[n] == 0)
            andMask |= 1u << (n - 1);
    for (uint32_t n = 0; n < 4; ++n) {
        const TAGFilterCond& cond = f.Cond[n];
        if (!cond.bUse)
            continue;
        const uint32_t type = DriverType(cond.nParam);
        for (uint32_t input = 0; input < kDriverInputs; ++input)
            ZKD_Drv_M_PrefPrmType(input, 0, n, type);
        SendPreFilterRow(n, cond, -1);
    }
    uint32_t mode = f.nAction ? 1 : 3;
    if (f.nDisplayFlag && (f.nFileFlag & 0xFF))
        mode += 4;
    for (uint32_t input = 0; input < kDriverInputs; ++input) {
        ZKD_Drv_M_PrefMask(input, 0, 0, andMask);
        ZKD_Drv_M_PrefFlags(input, 0, mode);
    }
}

void CDataMan::ApplyPreFilterRanges(uint32_t channel)
{
    if (!m_bUsePrefilter)
        return;
    for (uint32_t n = 0; n < 4; ++n) {
        const TAGFilterCond& cond = m_PreFilter.Cond[n];
        if (cond.bUse && cond.nParam == kCodeAmpDb)
            SendPreFilterRow(n, cond, channel);
    }
}

int CDataMan::PreFilterAccepts(const TAG_EV_DATA_OUT& hit)
{
    if (!m_bUsePrefilter)
        return 1;
    uint32_t links[4];
    zk::prefilter::NormalisedLinks(m_PreFilter, links);
    bool result = true;
    for (uint32_t n = 0; n < 4; ++n) {
        const TAGFilterCond& cond = m_PreFilter.Cond[n];
        if (!cond.bUse)
            continue;
        const bool e = EvalHitCondition(cond, hit, 0);
        result = links[n] == 0 ? (result && e) : (result || e);
    }
    return result == (m_PreFilter.nAction != 0) ? 1 : 0;
}

bool CDataMan::EvalHitCondition(const TAGFilterCond& cond, const TAG_EV_DATA_OUT& hit, int located)
{
    using zk::records::ExtractData;
    const uint8_t flagsB = uint8_t(hit.wFlagsB & 0xFF);
    const uint32_t options = m_pKernel ? m_pKernel->m_nFlags.load() : 0u;
    double x = 0;
    switch (cond.nParam) {
    case kCodeChannel:
        x = double(hit.wChannel) + 1;
        break;
    case kCodeAmpAdc:
        x = ExtractData(hit, 5);
        break;
    case kCodeAmpDb:
        x = m_pHard ? m_pHard->Calc_Exact_Amp_dB(&hit) : 0.0;
        break;
    case kCodeEnergyAdc:
        x = m_pKernel ? m_pKernel->ConvertEnergy(const_cast<TAG_EV_DATA_OUT*>(&hit))
                      : zk::records::ConvertEnergy(hit, false);
        break;
    case kCodeEnergyJ:
        x = m_pHard ? m_pHard->Calc_Exact_Ener_J(&hit) : 0.0;
        break;
    case kCodeEnergyDb:
        x = m_pHard ? m_pHard->Calc_Exact_Ener_dB(&hit) : 0.0;
        break;
    case kCodeMarse:
        x = m_pHard ? m_pHard->Calc_Exact_Ener_MARSE(&hit) : 0.0;
        break;
    case kCodeDuration:
        x = ExtractData(hit, 15);
        break;
    case kCodeRise:
        x = ExtractData(hit, 16);
        break;
    case kCodeCounts:
        x = ExtractData(hit, 17);
        break;
    case kCodeFrequency:
        x = ExtractData(hit, 18);
        break;
    case 17:
        return (flagsB & 1) != 0;
    case 18:
        return (flagsB & 4) != 0;
    case 19:
        return (flagsB & 2) != 0;
    case 20:
    case 21:
    case 22:
        x = double(hit.nResult[cond.nParam - 20]);
        break;
    case 23:
        x = double(hit.wFlagsB >> 4);
        break;
    case 56:
        return (options & 0x100000) == 0;
    case 57:
        return (options & 0x100000) != 0;
    case 59:
        return true;
    case 60:
        return located != 0;
    default:
        return false;
    }
    return zk::prefilter::InRanges(cond, x);
}
