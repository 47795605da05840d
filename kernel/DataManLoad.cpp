// The data manager's loaders: a stored measurement read back into the storages, rows and windows
// that acquisition feeds. The record stream is walked by CRecordReader (256 KB chunks); the three
// record loaders differ in what they do with each record. The oscillogram loader reads one frame.
//
// Everything runs on the caller's thread (the program's main thread) while acquisition is
// stopped; the notices are sent on that thread. A paced replay lets the program's messages run
// while it waits, so the user can change the replay speed or interrupt the load.
#include "DataMan.h"

#include "HitStatFolder.h"
#include "Kernel.h"
#include "KernelTypes.h"
#include "RecordReader.h"
#include "RecordStream.h"
#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "hardware/ZelkorHard.h"
#include "kernel/KernelIds.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QFile>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

using namespace kernelids;

namespace
{

constexpr uint32_t kReplayRows = 61; // interval rows of a file read at once
constexpr uint32_t kGainSteps = 61;  // gain-table entries per channel
constexpr uint32_t kSValues = 10;    // the ten largest energies per channel
constexpr uint32_t kSkValues = 200;  // the newest energies per channel
constexpr uint32_t kTimerEntry = 36; // bytes of a module timer table entry
constexpr uint32_t kMarkerText = 68; // bytes of a text marker's text field
// Intervals a single record may leave behind before its time is taken as a damaged one: more than
// 115 days of one-second intervals.
constexpr int64_t kMaxGapIntervals = 10000000;
// Empty intervals a whole load may complete for jumps of the clock, counted in intervals of 16
// channels: a base that covers the pauses of a measurement (three days of one-second intervals),
// and more for every record read, so that reading any file takes time linear in its length. A jump
// beyond what is left restarts the interval clock there, as a damaged time stamp does.
constexpr int64_t kGapBudgetBase = int64_t(1) << 18;
constexpr int64_t kGapBudgetPerRecord = 64;
// Speed factors of the replay speed index 0-9.
constexpr int kReplaySpeed[10] = {1, 2, 4, 8, 16, 25, 50, 100, 250, 500};

// The last microsecond a time stamp (unsigned seconds, microseconds) can hold.
constexpr int64_t kLastUs = int64_t(UINT32_MAX) * 1000000 + 999999;

int64_t Us(const TAG_AETIME& t)
{
    return int64_t(t.nSec) * 1000000 + t.nMicroSec;
}

TAG_AETIME FromUs(int64_t us)
{
    if (us < 0)
        us = 0;
    return TAG_AETIME{uint32_t(us / 1000000), int32_t(us % 1000000)};
}

template <class T> T Payload(const uint8_t* p)
{
    T t;
    std::memcpy(&t, p, sizeof(T));
    return t;
}

// A stored hit of kind 5, or of the old kind 0 completed to kind 5 (no third result, no gain).
TAG_EV_DATA_OUT HitOf(const CRecordReader::SRecord& r)
{
    TAG_EV_DATA_OUT hit;
    if (r.nKind == zk::records::REC_OLD_HIT) {
        std::memcpy(&hit, r.pPayload, OLD_HIT_SIZE);
        hit.nResult[2] = HIT_NO_VALUE;
        hit.nGain = 0;
    } else {
        std::memcpy(&hit, r.pPayload, sizeof hit);
    }
    return hit;
}

// The option word's rule for the result values; the location engine's fields start empty.
void ApplyOptions(TAG_EV_DATA_OUT& hit, UINT options)
{
    if (options == 0)
        hit.nResult[0] = hit.nResult[1] = hit.nResult[2] = HIT_NO_VALUE;
    else if ((options & 3) != 3)
        hit.nResult[2] = HIT_NO_VALUE;
    hit.wLocAtten = 0;
    hit.bLocStatus = 0;
}

// The text of a text marker in the form it was written: ANSI, raw UTF-16, or raw UTF-16 whose
// closing mark lost its last byte to the terminating zero that earlier versions of the writer put
// there (a raw text never reaches byte 64, an ANSI field never holds 0x01 after two zero bytes).
QString MarkerText(const uint8_t* field)
{
    uint8_t text[kMarkerText];
    std::memcpy(text, field, sizeof text);
    if (text[kMarkerText - 4] == 0 && text[kMarkerText - 3] == 0 && text[kMarkerText - 2] == 0x01 &&
        text[kMarkerText - 1] == 0)
        text[kMarkerText - 1] = 0x01;
    return CopyAnsiToWide(text, int(kMarkerText));
}

// The error a walk ended with, as a file exception of the file.
bool ReportWalkFailure(CKernel& kernel, QFile& file, CRecordReader::Result result)
{
    // What follows a cut or damaged record cannot be read: for the user the readable data ended
    // before the file did.
    int cause = CFileException::none;
    switch (result) {
    case CRecordReader::Cut:
    case CRecordReader::Damaged:
        cause = CFileException::endOfFile;
        break;
    case CRecordReader::ReadError: {
        const CFileException e = CFileException::FromFile(file, errno);
        kernel.ShowFileError(file.fileName(), &e);
        return true;
    }
    default:
        return false;
    }
    const CFileException e(cause, -1, file.fileName());
    kernel.ShowFileError(file.fileName(), &e);
    return true;
}

// A file without a single byte holds no record stream at all (its head and settings are missing).
bool ReportEmptyFile(CKernel& kernel, QFile& file)
{
    if (file.size() != 0)
        return false;
    const CFileException e(CFileException::endOfFile, -1, file.fileName());
    kernel.ShowFileError(file.fileName(), &e);
    return true;
}

// The progress window of a load read at once: only where a widget application runs.
class CLoadProgress
{
public:
    explicit CLoadProgress(bool wanted, uint64_t length) : m_nLength(length)
    {
        if (!wanted || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        m_pDlg = std::make_unique<CProgressDlg>();
        if (!m_pDlg->Create()) {
            m_pDlg.reset();
            return;
        }
        m_pDlg->SetRange(0, 100);
        m_pDlg->SetPos(0);
    }
    ~CLoadProgress()
    {
        if (m_pDlg)
            m_pDlg->DestroyWindow();
    }
    CLoadProgress(const CLoadProgress&) = delete;
    CLoadProgress& operator=(const CLoadProgress&) = delete;

    // Between chunks: the cancel question, then the position; false when the user ends the load.
    bool Step(uint64_t position)
    {
        if (!m_pDlg)
            return true;
        if (m_pDlg->m_bCancel) {
            // No is the default: Return keeps the load.
            if (platform::MessageBox(zk::LoadString(IDS_ASK_END_OPERATION), zk::ModuleAppName(),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
                return false;
            m_pDlg->m_bCancel = 0;
        }
        const int percent =
            m_nLength ? int(std::lround(double(position) * 100.0 / double(m_nLength))) : 100;
        // The window (and every window it lets repaint) is brought up to date at most every
        // kShowEvery: a load of a few hundred milliseconds spends its time reading, not painting.
        const auto now = std::chrono::steady_clock::now();
        if (percent > m_nShown && (percent >= 100 || now - m_tShown >= kShowEvery)) {
            m_nShown = percent;
            m_tShown = now;
            m_pDlg->SetPos(std::min(percent, 100));
        }
        return true;
    }

private:
    static constexpr std::chrono::milliseconds kShowEvery{100};
    std::unique_ptr<CProgressDlg> m_pDlg;
    uint64_t m_nLength = 0;
    int m_nShown = 0;
    std::chrono::steady_clock::time_point m_tShown{};
};

} // namespace

// ---- Shared steps ----------------------------------------------------------------------------------

void CDataMan::LogError(const QString& text)
{
    if (m_pKernel)
        m_pKernel->L_DirectMsg(QStringLiteral("DATAMAN:"), text, 1);
}

namespace
{
// The words of the stored-hit statistics a walk starts from nothing: maxima from 0, minima from
// 0x7FFFFFFF, the signed result fields from 0 unless the coordinate ranges are the program's.
using namespace zk::hitstat;
constexpr int kStatMaxWords[] = {W_MAX_AMP,      W_MAX_DURATION, W_MAX_DURATION + 1, W_MAX_DURATION + 2,
                                 W_MAX_DURATION + 3, W_MAX_LOCATION, W_MAX_INTERVAL, W_MAX_AMP_DB,
                                 W_MAX_ENERGY_DB};
constexpr int kStatMinWords[] = {W_MIN_AMP,          W_MIN_DURATION, W_MIN_DURATION + 1, W_MIN_DURATION + 2,
                                 W_MIN_DURATION + 3, W_MIN_INTERVAL, W_MIN_AMP_DB,       W_MIN_ENERGY_DB};
constexpr int kStatFieldWords[] = {W_MAX_FIELD36, W_MAX_FIELD40, W_MIN_FIELD36, W_MIN_FIELD40};
} // namespace

void CDataMan::ResetHitStatistics()
{
    if (!m_pKernel)
        return;
    using namespace zk::hitstat;
    CKernel& k = *m_pKernel;
    for (int i = 0; i < D_MIN; ++i) {
        k.m_dHitStat[i] = 0.0;
        k.m_dHitStat[D_MIN + i] = 1e300;
    }
    UINT* w = k.m_nHitStat;
    for (int i : kStatMaxWords)
        w[i] = 0;
    for (int i : kStatMinWords)
        w[i] = 0x7FFFFFFF;
    if (k.m_nCoordMode == 0)
        for (int i : kStatFieldWords)
            w[i] = 0;
}

// ---- What a walk of the loaded file starts from, and the last statistics walk --------------------

struct CDataMan::SWalkMemory {
    std::vector<CZelkorHard::SGainState> fileGains;
    bool haveFileGains = false;
    // The inputs of the last whole statistics walk (empty: none) and what it made.
    std::vector<uint8_t> key;
    double d[sizeof(CKernel::m_dHitStat) / sizeof(double)] = {};
    UINT w[sizeof(CKernel::m_nHitStat) / sizeof(UINT)] = {};
    std::vector<UINT> counts;
    std::vector<TAG_AETIME> lastTimes;
    std::vector<uint64_t> positions;
    std::vector<TAG_CH_INFO_OUT> lastGainCmd;
    std::vector<uint8_t> hasGainCmd;
};

CDataMan::SWalkMemory& CDataMan::Walks()
{
    if (!m_pWalks)
        m_pWalks = std::make_shared<SWalkMemory>();
    return *m_pWalks;
}

void CDataMan::KeepFileGains()
{
    if (!m_pHard)
        return;
    SWalkMemory& m = Walks();
    m.fileGains = m_pHard->GetGainStates();
    m.haveFileGains = true;
}

void CDataMan::RestoreFileGains()
{
    if (m_pHard && m_pWalks && m_pWalks->haveFileGains)
        m_pHard->SetGainStates(m_pWalks->fileGains);
}

bool CDataMan::StatWalkKey(QFile& file, UINT options, std::vector<uint8_t>* key)
{
    key->clear();
    // The open file itself (not the name, which a replaced file may have taken over).
    if (!m_pKernel || !m_pHard || !file.isOpen() || file.handle() < 0)
        return false;
    struct stat st{};
    if (::fstat(file.handle(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const auto put = [key](const auto& value) {
        const auto* b = reinterpret_cast<const uint8_t*>(&value);
        key->insert(key->end(), b, b + sizeof value);
    };
    const CKernel& k = *m_pKernel;
    put(uint64_t(st.st_dev));
    put(uint64_t(st.st_ino));
    put(int64_t(st.st_size));
    put(int64_t(st.st_mtim.tv_sec));
    put(int64_t(st.st_mtim.tv_nsec));
    put(int64_t(st.st_ctim.tv_sec));
    put(int64_t(st.st_ctim.tv_nsec));
    put(int64_t(file.size()));
    put(int64_t(file.pos()));
    put(options);
    put(k.m_nCoordMode);
    put(k.m_bLiveConversion);
    put(uint32_t(k.GetTableChannels()));
    put(uint8_t(k.m_pHitCounts != nullptr));
    put(uint8_t(k.m_pLastHitTime != nullptr));
    m_pHard->AppendConversionState(key);
    return true;
}

void CDataMan::RememberStatWalk(std::vector<uint8_t> key, std::vector<uint64_t> positions,
                                std::vector<TAG_CH_INFO_OUT> lastGainCmd, std::vector<uint8_t> hasGainCmd)
{
    if (!m_pKernel)
        return;
    const CKernel& k = *m_pKernel;
    SWalkMemory& m = Walks();
    m.key.clear();
    try {
        const size_t table = k.GetTableChannels();
        m.counts.clear();
        m.lastTimes.clear();
        if (k.m_pHitCounts)
            m.counts.assign(k.m_pHitCounts, k.m_pHitCounts + table);
        if (k.m_pLastHitTime)
            m.lastTimes.assign(k.m_pLastHitTime, k.m_pLastHitTime + table);
    } catch (const std::bad_alloc&) {
        return; // nothing is kept: the next statistics walk reads the file
    }
    std::copy(std::begin(k.m_dHitStat), std::end(k.m_dHitStat), m.d);
    std::copy(std::begin(k.m_nHitStat), std::end(k.m_nHitStat), m.w);
    m.positions = std::move(positions);
    m.lastGainCmd = std::move(lastGainCmd);
    m.hasGainCmd = std::move(hasGainCmd);
    m.key = std::move(key);
}

bool CDataMan::ReplayStatWalk(const std::vector<uint8_t>& key)
{
    if (!m_pKernel || !m_pHard || !m_pWalks || m_pWalks->key.empty() || m_pWalks->key != key)
        return false;
    const SWalkMemory& m = *m_pWalks;
    std::vector<uint64_t> positions;
    try {
        positions = m.positions;
    } catch (const std::bad_alloc&) {
        return false;
    }
    CKernel& k = *m_pKernel;
    // The words and doubles the walk owns: those it starts from nothing (the coordinate mode is
    // the key's, so the signed fields are the walk's exactly when they were then).
    std::copy(std::begin(m.d), std::end(m.d), k.m_dHitStat);
    for (int i : kStatMaxWords)
        k.m_nHitStat[i] = m.w[i];
    for (int i : kStatMinWords)
        k.m_nHitStat[i] = m.w[i];
    if (k.m_nCoordMode == 0)
        for (int i : kStatFieldWords)
            k.m_nHitStat[i] = m.w[i];
    // Every count starts from 0; a channel's last hit time is the walk's when it had hits.
    if (k.m_pHitCounts)
        std::copy(m.counts.begin(), m.counts.end(), k.m_pHitCounts);
    if (k.m_pLastHitTime)
        for (size_t c = 0; c < m.lastTimes.size(); ++c)
            if (c < m.counts.size() && m.counts[c] > 0)
                k.m_pLastHitTime[c] = m.lastTimes[c];
    m_arrCmdPositions.swap(positions);
    // Each channel's gain as its last gain command left it.
    for (size_t c = 0; c < m.hasGainCmd.size(); ++c)
        if (m.hasGainCmd[c]) {
            uint32_t value = 0;
            m_pHard->DecodeServiceRecord(&m.lastGainCmd[c], &value);
        }
    return true;
}

void CDataMan::BeginEnergyHistory()
{
    const uint32_t n = m_pSkValues ? m_nRowChannels : 0;
    m_nEnergyChannels = 0;
    m_bEnergyPending = false;
    try {
        m_arEnergyRing.assign(size_t(n) * kSkValues, 0.0);
        m_arEnergyHead.assign(n, 0);
    } catch (const std::bad_alloc&) {
        m_arEnergyRing.clear();
        m_arEnergyHead.clear();
        return;
    }
    for (uint32_t c = 0; c < n; ++c)
        for (uint32_t i = 0; i < kSkValues; ++i)
            m_arEnergyRing[size_t(c) * kSkValues + i] = m_pSkValues[size_t(i) * n + c];
    m_nEnergyChannels = n;
}

void CDataMan::SyncEnergyHistory()
{
    if (!m_bEnergyPending || !m_pSkValues || m_nEnergyChannels != m_nRowChannels)
        return;
    const uint32_t n = m_nEnergyChannels;
    for (uint32_t c = 0; c < n; ++c) {
        const double* ring = m_arEnergyRing.data() + size_t(c) * kSkValues;
        const uint32_t head = m_arEnergyHead[c];
        for (uint32_t i = 0; i < kSkValues; ++i)
            m_pSkValues[size_t(i) * n + c] = ring[(head + i) % kSkValues];
    }
    m_bEnergyPending = false;
}

void CDataMan::KeepHitEnergy(const TAG_EV_DATA_OUT& hit)
{
    if (m_pHard && hit.wChannel < m_nRowChannels)
        KeepHitEnergy(hit.wChannel, m_pHard->Calc_Exact_Ener_J(&hit));
}

void CDataMan::KeepHitEnergy(uint32_t c, double e)
{
    const uint32_t n = m_nRowChannels;
    if (!m_pSValues || !m_pSkValues || c >= n)
        return;
    // The newest 200: pushed in front, the oldest dropped.
    if (c < m_nEnergyChannels) {
        uint16_t& head = m_arEnergyHead[c];
        head = uint16_t(head == 0 ? kSkValues - 1 : head - 1);
        m_arEnergyRing[size_t(c) * kSkValues + head] = e;
        m_bEnergyPending = true;
    } else {
        for (uint32_t i = kSkValues - 1; i > 0; --i)
            m_pSkValues[size_t(i) * n + c] = m_pSkValues[size_t(i - 1) * n + c];
        m_pSkValues[c] = e;
    }
    // The ten largest in ascending order: a value above the smallest replaces it and moves up past
    // every kept value it exceeds.
    double* s = m_pSValues.get();
    if (!(e > s[c]))
        return;
    uint32_t i = 0;
    while (i + 1 < kSValues && e > s[size_t(i + 1) * n + c]) {
        s[size_t(i) * n + c] = s[size_t(i + 1) * n + c];
        ++i;
    }
    s[size_t(i) * n + c] = e;
}

void CDataMan::AppendArrival(uint32_t c)
{
    AppendArrival(c, m_pHard->IsShowedChannel(c) != 0);
}

void CDataMan::ShownChannels(uint32_t count, std::vector<uint8_t>* shown) const
{
    shown->resize(count);
    for (uint32_t c = 0; c < count; ++c)
        (*shown)[c] = m_pHard && m_pHard->IsShowedChannel(c) ? 1 : 0;
}

void CDataMan::AppendArrival(uint32_t c, bool shown)
{
    // As the acquisition's hits: the entry is written at the count, which advances only for shown
    // channels; the list grows by doubling.
    if (m_nArrivalCount >= m_arArrival.size()) {
        try {
            m_arArrival.resize(std::max<size_t>(1024, m_arArrival.size() * 2));
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    m_arArrival[m_nArrivalCount] = uint16_t(c);
    if (shown)
        ++m_nArrivalCount;
}

// ---- The record stream read back into the windows -----------------------------------------------------

namespace
{

// One run of CDataMan::LoadData: its options and the interval clock.
class CReplayRun
{
public:
    CReplayRun(CDataMan& dm, CKernel& k, CZelkorHard& hard, int toWindows, UINT options)
        : dm(dm), k(k), hard(hard), toWindows(toWindows != 0), options(options), online(k.m_bOnLineReplay != 0),
          fast(k.m_bFastRead != 0), intervalUs(int64_t(dm.GetIntervalUs())),
          halfUs(int64_t(dm.m_nHalfSec) * 1000000 + dm.m_nHalfUs)
    {
        speed = kReplaySpeed[std::clamp(k.m_nReplaySpeed, 0, 9)];
        // The pace: the interval in whole seconds (halves away from zero) per block at speed 1.
        paceSeconds = std::llround(double(intervalUs) / 1e6);
        lastBlock = std::chrono::steady_clock::now();
        channels = hard.GetMaxChannel();
        folder.Begin(&k, &hard);
        tableChannels = std::min<uint32_t>(channels, k.GetTableChannels());
        thresholds.assign(std::max(channels, dm.GetRowChannels()) + 1, 0);
        for (uint32_t c = 0; c < channels; ++c)
            thresholds[c] = k.H_GetChannelThresh(c);
    }

    // What the walk tells of its statistics: it reached the stream's end sound; only gain commands
    // changed the channels' settings (a statistics walk then makes the same statistics); the
    // positions of the gain commands and each channel's last one, as that walk keeps them.
    bool ended = false;
    bool settingsTouched = false;
    std::vector<uint64_t> gainPositions;
    std::vector<TAG_CH_INFO_OUT> lastGainCmd;
    std::vector<uint8_t> hasGainCmd;

    // The stream's part of the load; false when it ended with a damaged or cut record.
    bool Walk(QFile& file, CRecordReader& reader, QStringList* texts, CLoadProgress& progress)
    {
        CRecordReader::SRecord r{};
        dm.ShownChannels(channels, &shown);
        for (;;) {
            const CRecordReader::Result result = reader.Next(&r);
            if (reader.TakeChunkMark()) {
                Drain();
                if (!progress.Step(reader.ReadPosition()))
                    return true; // the user ended the load
                // Messages may have been served meanwhile: the shown flags are asked again.
                dm.ShownChannels(channels, &shown);
            }
            if (result != CRecordReader::Record) {
                Drain();
                ended = !ReportWalkFailure(k, file, result);
                return ended;
            }
            Dispatch(r, texts);
            gapBudget += kGapBudgetPerRecord;
            if (toWindows && fast && blockFull) {
                SendReadyNew();
                dm.ResetBlockStorages();
                dm.ShownChannels(channels, &shown);
            }
            blockFull = false;
            if (!k.m_bReadingFile) {
                Drain();
                dm.m_nResumePos = reader.UnwalkedPosition();
                return true;
            }
        }
    }

    // The end of the load: the intervals still open, the end notices.
    void Finish()
    {
        Drain();
        if (online) {
            std::vector<uint32_t> runBefore;
            if (dm.m_pRunLength)
                runBefore.assign(dm.m_pRunLength.get(),
                                 dm.m_pRunLength.get() + std::min(dm.m_nChanCount, dm.GetRowChannels()));
            dm.UpdateAutoThresholds(1);
            dm.AddIntervalTail(runBefore);
            dm.m_nFileRow = fast ? std::min(dm.m_nFileRow + 1, kReplayRows) : dm.m_nFileRow + 1;
            BeforeSend();
            if (fast)
                dm.NotifyHandlers(HANDLER_LIST_VIEW, VIEW_BLOCK_READY, LPARAM(dm.m_nFileRow));
            else
                dm.NotifyHandlers(HANDLER_LIST_VIEW, VIEW_BLOCK_READY, 0);
        } else if (clockSet && intervalUs > 0) {
            // Every interval up to the one holding the last clock, the one collected ahead included.
            while (Us(dm.m_tFirstEnd) - intervalUs <= Us(clock))
                CompleteInterval();
            if (fast) {
                const uint32_t rows = std::min(dm.m_nFileRow, kReplayRows);
                BeforeSend();
                if (rows != 0)
                    dm.NotifyHandlers(HANDLER_LIST_VIEW, VIEW_BLOCK_READY, LPARAM(rows));
            }
        }
        BeforeSend();
        if (toWindows)
            k.N_StopLoc(0);
        if (fast)
            dm.NotifyHandlers(HANDLER_LIST_VIEW, VIEW_END_OF_BATCH, 0);
    }

private:
    void SendReadyNew()
    {
        BeforeSend();
        k.N_ReadyNew(0);
    }

    // Before anyone may read the statistics: the energy histories and the dB extremes current.
    void BeforeSend()
    {
        Drain();
        dm.SyncEnergyHistory();
        folder.Flush();
    }

    double* ThreshRow() const { return dm.GetAvgThresh(dm.GetCurRow()); }
    double* GainRow() const { return dm.GetAvgGain(dm.GetCurRow()); }

    // The channel's gain row and its gain-table entries from the current row index on.
    void SetGain(uint32_t c, int32_t gain)
    {
        if (double* row = GainRow(); row && c < dm.GetRowChannels())
            row[c] = gain;
        if (k.m_pGainCorr && c < tableChannels)
            std::fill(k.m_pGainCorr + size_t(c) * kGainSteps + std::min(dm.GetCurRow(), kGainSteps - 1),
                      k.m_pGainCorr + size_t(c + 1) * kGainSteps, gain);
    }

    void SetThreshold(uint32_t c, uint32_t adc)
    {
        if (c < thresholds.size())
            thresholds[c] = adc;
        if (double* row = ThreshRow(); row && c < dm.GetRowChannels())
            row[c] = adc;
    }

    // A record that drives the block clock. A time stamp so late that the interval ends after it
    // would pass the last second a time stamp can hold (a damaged one: its microseconds can carry
    // it past that second) does not drive it: those ends could not be stored, and the clock's
    // restart after a jump would wrap round to the start of time and walk every interval back.
    void Clock(const TAG_AETIME& t)
    {
        if (Us(t) > kLastUs - 4 * intervalUs)
            return;
        clock = t;
        clockSet = true;
        if (dm.m_bFirstAvg) {
            dm.SetBlockTime(t);
            dm.m_bFirstAvg = 0;
        }
    }

    // Step 6: the intervals the clock has left behind. A jump of the clock past more intervals
    // than any measurement holds (a damaged time stamp), or past more than the load's budget of
    // empty intervals leaves, restarts the interval clock there instead of completing every empty
    // interval in between.
    void BlockTest()
    {
        if (!clockSet || intervalUs <= 0)
            return;
        const int64_t end = online ? Us(dm.m_tBlock) + halfUs : Us(dm.m_tSecondEnd);
        if (Us(clock) >= end)
            CompleteIntervals(end);
    }

    // The intervals up to the clock, which has reached the end of the current one.
    [[gnu::noinline]] void CompleteIntervals(int64_t end)
    {
        Drain(); // the intervals take the hits before this record
        const int64_t behind = (Us(clock) - end) / intervalUs;
        const int64_t perInterval = std::max<int64_t>(1, (int64_t(channels) + 15) / 16);
        if (behind > kMaxGapIntervals || behind * perInterval > gapBudget) {
            const int64_t t = Us(clock);
            dm.SetBlockTime(FromUs(t - intervalUs));
            dm.m_tFirstEnd = FromUs(t);
            dm.m_tSecondEnd = FromUs(t + intervalUs);
        } else {
            gapBudget -= behind * perInterval;
        }
        bool completed = false;
        for (;;) {
            const int64_t due = online ? Us(dm.m_tBlock) + halfUs : Us(dm.m_tSecondEnd);
            if (Us(clock) < due)
                break;
            CompleteInterval();
            completed = true;
            // The program interrupts a long run of empty intervals like the walk.
            if (!k.m_bReadingFile)
                break;
        }
        if (completed)
            dm.SetBlockTime(clock);
    }

    void CompleteInterval()
    {
        dm.m_tFirstEnd = FromUs(Us(dm.m_tFirstEnd) + intervalUs);
        dm.m_tSecondEnd = FromUs(Us(dm.m_tSecondEnd) + intervalUs);
        dm.SetBlockTime(FromUs(Us(dm.m_tBlock) + intervalUs));
        ++dm.m_nFileRow;
        dm.UpdateAutoThresholds(online ? 1 : 0);
        if (fast) {
            BeforeSend();
            dm.NextReplayRow(kReplayRows, thresholds.data());
            return;
        }
        if (toWindows) {
            SendReadyNew();
            dm.ResetBlockStorages();
        }
        BeforeSend();
        dm.NotifyHandlers(HANDLER_LIST_VIEW, VIEW_BLOCK_READY, 0);
        k.N_SendTime(LONG(clock.nSec));
        Pace();
        // The windows and the operator may have changed the shown channels meanwhile.
        dm.ShownChannels(channels, &shown);
    }

    void Pace()
    {
        using namespace std::chrono;
        if (paceSeconds <= 0) {
            lastBlock = steady_clock::now();
            return;
        }
        const auto deadline = lastBlock + duration_cast<steady_clock::duration>(
                                              duration<double>(double(paceSeconds) / double(speed)));
        for (;;) {
            const auto now = steady_clock::now();
            if (now >= deadline || !k.m_bReadingFile)
                break;
            k.CheckUserMessage();
            const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
            if (left > 0)
                platform::MsgWaitForEvents({}, false, DWORD(std::min<int64_t>(left, 10)), true);
            // The speed may have been changed meanwhile.
            speed = kReplaySpeed[std::clamp(k.m_nReplaySpeed, 0, 9)];
        }
        lastBlock = steady_clock::now();
    }

    void Dispatch(const CRecordReader::SRecord& r, QStringList* texts)
    {
        using namespace zk::records;
        // Every other record sees the statistics of the hits before it.
        if (r.nKind != REC_HIT && r.nKind != REC_OLD_HIT)
            Drain();
        switch (r.nKind) {
        case REC_OLD_HIT:
        case REC_HIT: {
            const TAG_EV_DATA_OUT hit = HitOf(r);
            if (hit.wChannel >= channels)
                return;
            if (!online)
                Clock(hit.Time);
            BlockTest();
            ApplyHit(hit, r.nPosition);
            return;
        }
        case REC_AVG: {
            const auto a = Payload<TAG_EV_AVG_OUT>(r.pPayload);
            if (a.wChannel >= channels)
                return;
            if (online)
                Clock(a.Time);
            BlockTest();
            ApplyAverages(a);
            return;
        }
        case REC_UNI_AVG: {
            const auto a = Payload<TAG_UNI_AVG_OUT>(r.pPayload);
            if (a.wChannel >= channels)
                return;
            if (online)
                Clock(a.Time);
            BlockTest();
            ApplyUniAverages(a);
            return;
        }
        case REC_UNI_PARAM: {
            const auto p = Payload<TAG_UNI_PARAM_OUT>(r.pPayload);
            if (!online)
                Clock(p.Time);
            BlockTest();
            if (toWindows)
                Append(dm.m_arUniParam, p);
            if (p.wChannel < dm.m_nChanCount && dm.m_pParamSums && p.bInput >= 1 && p.bInput <= 4) {
                SParamSums& s = dm.m_pParamSums[p.wChannel];
                s.dwWeight[p.bInput - 1] += 1;
                s.dwValue[p.bInput - 1] += uint32_t(RoundToInt(double(p.fValue) * 1000.0));
            }
            return;
        }
        case REC_CH_INFO: {
            const auto cmd = Payload<TAG_CH_INFO_OUT>(r.pPayload);
            uint32_t value = 0;
            if (cmd.wChannel < channels)
                folder.ChannelChanged(cmd.wChannel);
            if (cmd.wCode == 14 && cmd.wChannel < channels)
                NoteGainCommand(cmd, r.nPosition);
            if (cmd.wChannel < channels && hard.DecodeServiceRecord(&cmd, &value)) {
                settingsTouched = settingsTouched || cmd.wCode != 14;
                if (cmd.wCode == 3 || cmd.wCode == 18)
                    SetThreshold(cmd.wChannel, value);
                else if (cmd.wCode == 14)
                    SetGain(cmd.wChannel, int32_t(value));
                hard.UpdateMinMaxThreshold(cmd.wChannel);
            }
            if (toWindows)
                Append(dm.m_arChInfo, cmd);
            return; // no block test
        }
        case REC_PARAM: {
            const auto p = Payload<TAG_EV_PARAM_OUT>(r.pPayload);
            BlockTest();
            if (toWindows)
                Append(dm.m_arParam, p);
            if (p.wChannel < dm.m_nChanCount && dm.m_pParamSums) {
                SParamSums& s = dm.m_pParamSums[p.wChannel];
                for (int i = 0; i < 4; ++i) {
                    s.dwWeight[i] += p.wWeight;
                    s.dwValue[i] += p.wValue[i];
                }
            }
            return;
        }
        case REC_MARKER: {
            const auto m = Payload<TAG_MARKER_OUT>(r.pPayload);
            k.N_SendMarker(LONG(int64_t(m.Time.nSec) - int64_t(dm.m_tStart.nSec)));
            BlockTest();
            if (toWindows)
                Append(dm.m_arMarker, m);
            return;
        }
        case REC_MARKER_TEXT: {
            uint32_t number = 0;
            std::memcpy(&number, r.pPayload, 4);
            if (texts && number < uint32_t(texts->size()))
                (*texts)[qsizetype(number)] = MarkerText(r.pPayload + 4);
            BlockTest();
            return;
        }
        case REC_TIMER: {
            const auto t = Payload<TAG_TIMER_OUT>(r.pPayload);
            BlockTest();
            const uint32_t module = uint32_t(t.wModule) - 1;
            if (dm.m_pTimerTable && t.wModule != 0 && module < dm.m_nTimerModules &&
                (t.bSubKind == TIMER_SYNC || t.bSubKind == TIMER_MODULE)) {
                const uint32_t entry = 2 * module + (t.bSubKind == TIMER_MODULE ? 1 : 0);
                std::memcpy(dm.m_pTimerTable.get() + size_t(entry) * kTimerEntry, &t, sizeof t);
            }
            return;
        }
        case REC_RADIO: {
            const auto radio = Payload<TAG_RADIO_OUT>(r.pPayload);
            BlockTest();
            if (radio.wChannel < dm.m_nChanCount && dm.m_pStat)
                std::memcpy(dm.m_pStat[radio.wChannel].bRadio, r.pPayload + 10, 10);
            return;
        }
        default:
            return; // other kinds are walked over by their length
        }
    }

    template <class T> void Append(std::vector<T>& array, const T& rec)
    {
        try {
            array.push_back(rec);
        } catch (const std::bad_alloc&) {
            return;
        }
        if (array.size() == 1024)
            blockFull = true;
    }

    // A hit into the block storages at once; into the statistics with the pending hits (Drain).
    void ApplyHit(const TAG_EV_DATA_OUT& stored, uint64_t position)
    {
        const uint32_t c = stored.wChannel;
        if (toWindows && c < dm.m_arHitBuf.size()) {
            uint32_t& count = dm.m_arHitCount[c];
            // Copied whole, then the options applied in place (a copy of a hit just changed field
            // by field would wait for those writes).
            TAG_EV_DATA_OUT& hit = dm.m_arHitBuf[c][count];
            hit = stored;
            ApplyOptions(hit, options);
            dm.m_arParallel[c][count] = position;
            ++count;
            bool kept = true;
            if (count == dm.m_arHitCapacity[c] && !dm.GrowChannelBuffer(c)) {
                --count; // taken back
                kept = false;
            }
            if (kept) {
                if (count == 1024)
                    blockFull = true;
                dm.AppendArrival(c, c < shown.size() && shown[c]);
            }
        }
        pending[nPending++] = stored;
        if (nPending == CHitStatFolder::kBlock)
            Drain();
    }

    // The pending hits into the hit counts, the statistics, the energy histories and the interval
    // sums, in their order. Done before anything else may look at these: every record other than
    // a hit, every interval completed, every notice and progress step.
    void Drain()
    {
        if (nPending == 0)
            return;
        folder.FoldBlock(pending.data(), nPending, options, values.data());
        const size_t n = nPending;
        nPending = 0;
        for (size_t i = 0; i < n; ++i)
            Sum(pending[i], values[i]);
    }

    void Sum(const TAG_EV_DATA_OUT& stored, const CHitStatFolder::SHitValues& v)
    {
        const uint32_t c = stored.wChannel;
        dm.KeepHitEnergy(c, v.dJoules);
        if (c >= dm.m_nChanCount || !dm.m_pStat)
            return;
        if (online) {
            if (k.m_bMaxCountWnd)
                KeepMaxima(dm.m_pStat[c], int32_t(v.nAmp), int32_t(v.nCounts));
            dm.m_Tail.AddHit(c, Us(stored.Time), stored);
            return;
        }
        SChanStat& s = Us(stored.Time) < Us(dm.m_tFirstEnd) ? dm.m_pStat[c] : dm.m_pPrevStat[c];
        ++s.nHitSum;
        s.nAmpSum += v.nAmp;
        s.dEnergy += v.dEnergy;
        s.nDurSum += zk::records::HitDurationRounded(stored);
        s.nRiseSum += zk::records::HitRiseRounded(stored);
        s.nCountsSum += v.nCounts;
        if (k.m_bMaxAmpWnd)
            s.nMaxAmp10 = std::max(s.nMaxAmp10, v.nAmp);
        if (k.m_bMaxCountWnd)
            KeepMaxima(s, int32_t(v.nAmp), int32_t(v.nCounts));
    }

    static void KeepMaxima(SChanStat& s, int32_t amp, int32_t counts)
    {
        if (amp > s.nMaxHitAmp) {
            s.nMaxHitAmp = amp;
            s.nMaxHitCounts = counts;
        }
        if (counts > s.nMaxCounts) {
            s.nMaxCounts = counts;
            s.nMaxCntAmp = amp;
        }
    }

    SChanStat* StatOf(uint32_t c, const TAG_AETIME& t) const
    {
        if (c >= dm.m_nChanCount || !dm.m_pStat)
            return nullptr;
        return !online && Us(t) >= Us(dm.m_tFirstEnd) ? &dm.m_pPrevStat[c] : &dm.m_pStat[c];
    }

    void NoteGainCommand(const TAG_CH_INFO_OUT& cmd, uint64_t position)
    {
        try {
            gainPositions.push_back(position);
            if (lastGainCmd.size() < channels) {
                lastGainCmd.resize(channels);
                hasGainCmd.resize(channels, 0);
            }
        } catch (const std::bad_alloc&) {
            settingsTouched = true; // what a statistics walk keeps is not known whole
            return;
        }
        lastGainCmd[cmd.wChannel] = cmd;
        hasGainCmd[cmd.wChannel] = 1;
    }

    void ApplyAverages(const TAG_EV_AVG_OUT& a)
    {
        const uint32_t c = a.wChannel;
        if (toWindows)
            Append(dm.m_arAvg, a);
        if (a.cGain != 0) {
            settingsTouched = true;
            folder.ChannelChanged(c);
            hard.SetChannelGain(a.cGain, c);
            SetGain(c, a.cGain);
        }
        SChanStat* ps = StatOf(c, a.Time);
        if (!ps)
            return;
        SChanStat& s = *ps;
        auto av = [this](const TAG_EV_AVG_OUT& rec, uint8_t code) { return k.ExtractAvData(
                                                                          const_cast<TAG_EV_AVG_OUT*>(&rec), code); };
        s.wNoiseFlag = a.bNoiseFlags;
        s.wAvgExt = a.wAvgFlags;
        s.wModuleFlags = a.wModuleFlags;
        s.nNoiseCountSum += a.wNoiseCount;
        s.nCode25Sum += av(a, 25);
        s.nLostSum += av(a, 19);
        if (a.bNoiseFlags != 0) {
            s.nCode9Sum += av(a, 9);
            s.nCode8Sum += av(a, 8);
        }
        if (!online)
            return;
        dm.m_Tail.Reported(c, Us(a.Time));
        ++s.nAvgRecs;
        ++s.nNoiseRecs;
        s.nHitSum += av(a, 0);
        if (a.wAvgFlags != 0) {
            s.nAmpSum += av(a, 5);
            s.nDurSum += av(a, 15);
            s.nRiseSum += av(a, 16);
            s.nCountsSum += av(a, 17);
            s.dEnergy += a.dEnergy;
            if (k.m_bMaxAmpWnd)
                s.nMaxAmp10 = std::max<uint32_t>(s.nMaxAmp10, av(a, 10));
        } else {
            const zk::records::SOldAverages old = zk::records::OldAverages(a);
            s.nAmpSum += old.dwAmp;
            s.nDurSum += old.dwDuration;
            s.nRiseSum += old.dwRiseTime;
            s.nCountsSum += old.dwCounts;
            double factor = 2.0;
            if (hard.HasEnergyCorrection(c))
                factor = old.dwCounts ? double(old.dwDuration) / double(old.dwCounts) * 0.5 : 1.0;
            s.dEnergy += factor * a.dEnergy;
            if (k.m_bMaxAmpWnd)
                s.nMaxAmp10 = std::max<uint32_t>(s.nMaxAmp10, old.wMaxAmp);
        }
    }

    void ApplyUniAverages(const TAG_UNI_AVG_OUT& a)
    {
        const uint32_t c = a.wChannel;
        if (toWindows)
            Append(dm.m_arUniAvg, a);
        SChanStat* ps = StatOf(c, a.Time);
        if (!ps)
            return;
        SChanStat& s = *ps;
        auto uav = [&a](uint8_t code) { return zk::records::ExtractUAvData(a, code); };
        s.nNoiseCountSum += a.dwNoiseCount;
        s.nCode25Sum += uav(25);
        s.nCode9Sum += uav(9);
        s.nCode8Sum += uav(8);
        if (!online)
            return;
        dm.m_Tail.Reported(c, Us(a.Time));
        ++s.nAvgRecs;
        ++s.nNoiseRecs;
        s.nHitSum += a.dwHits;
        s.nAmpSum += uav(5);
        s.nDurSum += uav(15);
        s.nRiseSum += uav(16);
        s.nCountsSum += uav(17);
        s.dEnergy += double((uint64_t(a.Energy.dwHigh) << 32) | a.Energy.dwLow);
        if (k.m_bMaxAmpWnd)
            s.nMaxAmp10 = std::max<uint32_t>(s.nMaxAmp10, uav(10));
    }

    CDataMan& dm;
    CKernel& k;
    CZelkorHard& hard;
    const bool toWindows;
    const UINT options;
    const bool online;
    const bool fast;
    const int64_t intervalUs;
    const int64_t halfUs;
    int speed = 1;
    int64_t paceSeconds = 0;
    std::chrono::steady_clock::time_point lastBlock;
    uint32_t channels = 0;
    uint32_t tableChannels = 0;
    std::vector<uint32_t> thresholds;
    TAG_AETIME clock{};
    bool clockSet = false;
    int64_t gapBudget = kGapBudgetBase; // what jumps of the clock may still complete
    bool blockFull = false;
    CHitStatFolder folder;
    std::vector<uint8_t> shown; // the channels' shown flags of the current chunk
    // Hits read but not yet in the statistics, and their folded values.
    std::vector<TAG_EV_DATA_OUT> pending = std::vector<TAG_EV_DATA_OUT>(CHitStatFolder::kBlock);
    std::vector<CHitStatFolder::SHitValues> values = std::vector<CHitStatFolder::SHitValues>(CHitStatFolder::kBlock);
    size_t nPending = 0;
};

} // namespace

BOOL CDataMan::LoadData(QFile* file, int toWindows, int resume, QStringList* texts, UINT options)
{
    if (!file || !m_pKernel || !m_pHard)
        return FALSE;
    CKernel& k = *m_pKernel;
    const uint32_t channels = m_pHard->GetMaxChannel();
    if (ReportEmptyFile(k, *file))
        return FALSE;

    // 2. A new load: the storages, rows and statistics start empty.
    if (!resume) {
        k.m_bFileLoaded = 1;
        if (toWindows)
            k.N_ReadyLoc();
        if (!OpenConfig())
            return FALSE;
        const uint32_t table = std::min(channels, k.GetTableChannels());
        double* threshRow = GetAvgThresh(GetCurRow());
        double* gainRow = GetAvgGain(GetCurRow());
        for (uint32_t c = 0; c < channels; ++c) {
            const int32_t gain = m_pHard->GetChannelGain(c);
            if (k.m_pGainCorr && c < table)
                std::fill_n(k.m_pGainCorr + size_t(c) * kGainSteps, kGainSteps, gain);
            if (c < m_nRowChannels) {
                threshRow[c] = k.H_GetChannelThresh(c);
                gainRow[c] = gain;
            }
        }
        if (m_pStat) {
            std::fill_n(m_pStat.get(), m_nChanCount, SChanStat{});
            std::fill_n(m_pPrevStat.get(), m_nChanCount, SChanStat{});
            std::fill_n(m_pParamSums.get(), m_nChanCount, SParamSums{});
            std::fill_n(m_pTimerTable.get(), size_t(m_nTimerModules) * 2 * kTimerEntry, uint8_t(0));
        }
        if (k.m_pHitCounts)
            std::fill_n(k.m_pHitCounts, k.GetTableChannels(), 0u);
        ResetHitStatistics();
        // The gain commands' positions belong to the file they were found in: the next walk of
        // this file fills them again (a previous file's positions would point into other records).
        m_arrCmdPositions.clear();
        m_nFileRow = 0;
        m_nResumePos = 0;
        // The hits after each channel's last averaged record: a replay of the primary data adds
        // them to its last row, as the stop added them to its last block.
        std::vector<bool> correction(m_nChanCount);
        for (uint32_t c = 0; c < m_nChanCount; ++c)
            correction[c] = m_pHard->HasEnergyCorrection(c);
        m_Tail.Start(correction, Us(m_tStart), int64_t(GetIntervalUs()));
    }
    // 3. An empty block.
    if (toWindows)
        ResetBlockStorages();

    // 4. The file, the progress window of a load at once, the read buffer.
    m_nFileLength = uint64_t(file->size());
    CLoadProgress progress(k.m_bFastRead != 0, m_nFileLength);
    CRecordReader reader;
    if (!reader.Allocate()) {
        k.MemFailed(zk::LoadString(IDS_NO_READ_BUFFER), CRecordReader::kBufferBytes);
        return FALSE;
    }
    if (resume && !file->seek(qint64(m_nResumePos))) {
        const CFileException e = CFileException::FromFile(*file, errno);
        k.ShowFileError(file->fileName(), &e);
        return FALSE;
    }
    BeginEnergyHistory();
    // A whole load from the file's start makes the statistics a statistics walk of the file from
    // the same state would make; what it made is kept for that walk.
    std::vector<uint8_t> key;
    if (!resume)
        StatWalkKey(*file, options, &key);
    reader.Begin(file);

    // 5-9. The records; 10. the end.
    CReplayRun run(*this, k, *m_pHard, toWindows, options);
    const bool sound = run.Walk(*file, reader, texts, progress);
    run.Finish();
    if (!key.empty() && run.ended && !run.settingsTouched)
        RememberStatWalk(std::move(key), std::move(run.gainPositions), std::move(run.lastGainCmd),
                         std::move(run.hasGainCmd));
    return sound ? TRUE : FALSE;
}

// ---- The records for the location ------------------------------------------------------------------

BOOL CDataMan::LoadLocalData(QFile* file, UINT options)
{
    if (!file || !m_pKernel || !m_pHard)
        return FALSE;
    CKernel& k = *m_pKernel;
    const uint32_t channels = m_pHard->GetMaxChannel();
    if (ReportEmptyFile(k, *file))
        return FALSE;

    // 1. The location prepares; the energy histories and the block start empty.
    k.N_ReadyLoc();
    const size_t n = m_nRowChannels;
    if (m_pSValues)
        std::fill_n(m_pSValues.get(), kSValues * n, 0.0);
    if (m_pSkValues)
        std::fill_n(m_pSkValues.get(), kSkValues * n, 0.0);
    ResetBlockStorages();
    CRecordReader reader;
    if (!reader.Allocate()) {
        k.MemFailed(zk::LoadString(IDS_NO_READ_BUFFER), CRecordReader::kBufferBytes);
        return FALSE;
    }
    m_nFileLength = uint64_t(file->size());
    CLoadProgress progress(k.m_bFastRead != 0, m_nFileLength);
    BeginEnergyHistory();
    reader.Begin(file);
    // The hit reader of the picked events finds each hit's gain from these positions: they are
    // those of the file the location windows are filled from, with or without data windows.
    m_arrCmdPositions.clear();

    bool sound = true;
    CRecordReader::SRecord r{};
    // The conversion values and shown flags of the channels, asked once per chunk or change.
    CHitStatFolder energies;
    energies.Begin(&k, m_pHard);
    std::vector<uint8_t> shown;
    ShownChannels(channels, &shown);
    for (;;) {
        const CRecordReader::Result result = reader.Next(&r);
        if (reader.TakeChunkMark()) {
            if (!progress.Step(reader.ReadPosition()))
                break;
            ShownChannels(channels, &shown);
        }
        if (result != CRecordReader::Record) {
            sound = !ReportWalkFailure(k, *file, result);
            break;
        }
        // 2. Hits with their file positions, the records of the block arrays.
        bool full = false;
        auto append = [&full](auto& array, const auto& rec) {
            try {
                array.push_back(rec);
            } catch (const std::bad_alloc&) {
                return;
            }
            full = full || array.size() == 1024;
        };
        switch (r.nKind) {
        case zk::records::REC_OLD_HIT:
        case zk::records::REC_HIT: {
            const TAG_EV_DATA_OUT stored = HitOf(r);
            const uint32_t c = stored.wChannel;
            if (c >= channels || c >= m_arHitBuf.size())
                break;
            TAG_EV_DATA_OUT hit = stored;
            ApplyOptions(hit, options);
            uint32_t& count = m_arHitCount[c];
            m_arHitBuf[c][count] = hit;
            m_arParallel[c][count] = r.nPosition;
            ++count;
            if (count == m_arHitCapacity[c] && !GrowChannelBuffer(c)) {
                --count;
            } else {
                full = full || count == 1024;
                AppendArrival(c, c < shown.size() && shown[c]);
            }
            if (c < m_nRowChannels)
                KeepHitEnergy(c, energies.Joules(stored));
            break;
        }
        case zk::records::REC_CH_INFO: {
            const auto cmd = Payload<TAG_CH_INFO_OUT>(r.pPayload);
            uint32_t value = 0;
            if (cmd.wCode == 14 && cmd.wChannel < channels) {
                energies.ChannelChanged(cmd.wChannel);
                m_pHard->DecodeServiceRecord(&cmd, &value);
                try {
                    m_arrCmdPositions.push_back(r.nPosition);
                } catch (const std::bad_alloc&) {
                    // the position is lost; the hit reader then takes the gain it has
                }
            }
            append(m_arChInfo, cmd);
            break;
        }
        case zk::records::REC_PARAM:
            append(m_arParam, Payload<TAG_EV_PARAM_OUT>(r.pPayload));
            break;
        case zk::records::REC_AVG:
            append(m_arAvg, Payload<TAG_EV_AVG_OUT>(r.pPayload));
            break;
        case zk::records::REC_UNI_AVG:
            append(m_arUniAvg, Payload<TAG_UNI_AVG_OUT>(r.pPayload));
            break;
        case zk::records::REC_UNI_PARAM:
            append(m_arUniParam, Payload<TAG_UNI_PARAM_OUT>(r.pPayload));
            break;
        case zk::records::REC_MARKER: {
            const auto m = Payload<TAG_MARKER_OUT>(r.pPayload);
            k.N_SendMarker(LONG(int64_t(m.Time.nSec) - int64_t(m_tStart.nSec)));
            append(m_arMarker, m);
            break;
        }
        default:
            break;
        }
        // 3. A full block goes to the location.
        if (full) {
            SyncEnergyHistory();
            k.N_ReadyNew(0);
            ResetBlockStorages();
            ShownChannels(channels, &shown);
        }
    }
    // 5. The end.
    SyncEnergyHistory();
    k.N_StopLoc(0);
    if (k.m_bFastRead)
        NotifyHandlers(HANDLER_LIST_VIEW, VIEW_END_OF_BATCH, 0);
    return sound ? TRUE : FALSE;
}

// ---- The stored-hit statistics of a file -------------------------------------------------------------

BOOL CDataMan::UpdatePostWndMassiv(QFile* file, UINT options)
{
    if (!file || !m_pKernel || !m_pHard)
        return FALSE;
    CKernel& k = *m_pKernel;
    const uint32_t channels = m_pHard->GetMaxChannel();
    if (ReportEmptyFile(k, *file))
        return FALSE;

    // The same file from the same state as the last whole walk: what that walk made.
    std::vector<uint8_t> key;
    if (StatWalkKey(*file, options, &key) && ReplayStatWalk(key)) {
        file->seek(file->size());
        return TRUE;
    }

    ++m_nStatWalksRead;
    // 1. Counters, statistics and the command positions start empty.
    if (k.m_pHitCounts)
        std::fill_n(k.m_pHitCounts, k.GetTableChannels(), 0u);
    ResetHitStatistics();
    m_arrCmdPositions.clear();
    CRecordReader reader;
    if (!reader.Allocate()) {
        k.MemFailed(zk::LoadString(IDS_NO_READ_BUFFER), CRecordReader::kBufferBytes);
        return FALSE;
    }
    reader.Begin(file);
    CHitStatFolder folder;
    folder.Begin(&k, m_pHard);
    // The hits are folded in blocks (counted there), a block before every gain command.
    std::vector<TAG_EV_DATA_OUT> pending(CHitStatFolder::kBlock);
    size_t nPending = 0;
    const auto drain = [&] {
        folder.FoldBlock(pending.data(), nPending, options, nullptr);
        nPending = 0;
    };

    // 2. Hits and the gain commands; everything else is walked over.
    std::vector<TAG_CH_INFO_OUT> lastGainCmd(channels);
    std::vector<uint8_t> hasGainCmd(channels, 0);
    bool positionsWhole = true;
    CRecordReader::SRecord r{};
    for (;;) {
        const CRecordReader::Result result = reader.Next(&r);
        if (result != CRecordReader::Record) {
            drain();
            folder.Flush();
            if (ReportWalkFailure(k, *file, result))
                return FALSE;
            if (!key.empty() && positionsWhole) {
                std::vector<uint64_t> positions;
                try {
                    positions = m_arrCmdPositions;
                } catch (const std::bad_alloc&) {
                    return TRUE; // nothing is kept: the next statistics walk reads the file
                }
                RememberStatWalk(std::move(key), std::move(positions), std::move(lastGainCmd), std::move(hasGainCmd));
            }
            return TRUE;
        }
        if (r.nKind == zk::records::REC_HIT || r.nKind == zk::records::REC_OLD_HIT) {
            TAG_EV_DATA_OUT& hit = pending[nPending];
            hit = HitOf(r);
            if (hit.wChannel >= channels)
                continue;
            if (++nPending == CHitStatFolder::kBlock)
                drain();
        } else if (r.nKind == zk::records::REC_CH_INFO) {
            const auto cmd = Payload<TAG_CH_INFO_OUT>(r.pPayload);
            if (cmd.wCode != 14 || cmd.wChannel >= channels)
                continue;
            uint32_t value = 0;
            drain();
            folder.ChannelChanged(cmd.wChannel);
            m_pHard->DecodeServiceRecord(&cmd, &value);
            lastGainCmd[cmd.wChannel] = cmd;
            hasGainCmd[cmd.wChannel] = 1;
            try {
                m_arrCmdPositions.push_back(r.nPosition);
            } catch (const std::bad_alloc&) {
                // the position is lost; the hit reader then takes the gain it has
                positionsWhole = false;
            }
        }
    }
}

// ---- One oscillogram frame -----------------------------------------------------------------------------

BOOL CDataMan::LoadOsc(QFile* file, uint64_t position, UINT size, int openConfig, int force)
{
    if (!file || !m_pKernel || !m_pHard)
        return FALSE;
    CKernel& k = *m_pKernel;
    auto fail = [&](int cause) {
        CFileException e = cause == CFileException::none ? CFileException::FromFile(*file, errno)
                                                         : CFileException(cause, -1, file->fileName());
        if (e.m_cause == CFileException::none)
            e.m_cause = CFileException::genericException;
        k.ShowFileError(file->fileName(), &e);
        return FALSE;
    };

    // 1. A new buffer of size samples; the oscillogram windows prepare.
    if (size != 0) {
        std::vector<int16_t> buffer;
        try {
            buffer.assign(size, 0);
        } catch (const std::bad_alloc&) {
            k.MemFailed(zk::LoadString(IDS_NO_SDO_BUFFER), size);
            LogError(zk::LoadString(IDS_NO_SDO_FRAMES));
            return FALSE;
        }
        {
            std::lock_guard lock(m_OscLock);
            m_OscData.swap(buffer);
        }
        if (openConfig) {
            OpenConfig();
        } else {
            NotifyHandlers(HANDLER_LIST_GDI, QUERYSTART, 0);
            NotifyHandlers(HANDLER_LIST_OSC, QUERYSTART, 0);
        }
        k.ClearVelTimes();
    }
    // 2.
    {
        std::lock_guard lock(m_OscLock);
        std::fill(m_OscData.begin(), m_OscData.end(), int16_t(0));
    }
    ++m_nOscNumber;

    // 3. The frame head, checked against the configuration and the file before anything is used.
    TAG_SDO_FRAME frame;
    if (!file->seek(qint64(position)))
        return fail(CFileException::none);
    const qint64 got = file->read(reinterpret_cast<char*>(&frame), sizeof frame);
    if (got < 0)
        return fail(CFileException::none);
    if (got != qint64(sizeof frame))
        return fail(CFileException::endOfFile);
    if (frame.nChannel >= m_pHard->GetMaxChannel() || frame.nOscNum > 1)
        return fail(CFileException::invalidFile);
    const qint64 sampleBytes = qint64(frame.nPoints) * 2;
    if (sampleBytes > file->size() - file->pos())
        return fail(CFileException::endOfFile);

    // 4. The channel record keeps the frame's settings; changed settings prepare the windows.
    TAG_SDO_FRAME previous{};
    m_pHard->SetChannelOscInfo(frame.nChannel, frame.nOscNum, &previous);
    m_pHard->SetChannelOscData(frame.nChannel, frame.nOscNum, &frame);
    const bool changed = frame.bOn != previous.bOn || frame.crColor != previous.crColor ||
                         frame.bUseChanColor != previous.bUseChanColor || frame.nWindow != previous.nWindow ||
                         frame.nRate != previous.nRate || frame.nPoints != previous.nPoints ||
                         frame.nThreshADC != previous.nThreshADC;
    if (force || changed) {
        NotifyHandlers(HANDLER_LIST_GDI, QUERYSTART, 0);
        NotifyHandlers(HANDLER_LIST_OSC, QUERYSTART, LPARAM(frame.nWindow));
        if (frame.nWindow != previous.nWindow)
            NotifyHandlers(HANDLER_LIST_OSC, QUERYSTART, LPARAM(previous.nWindow));
    }

    // 5. The samples, into a buffer of their exact count when the present one is too small.
    {
        std::unique_lock lock(m_OscLock);
        if (frame.nPoints > m_OscData.size()) {
            lock.unlock();
            std::vector<int16_t> buffer;
            try {
                buffer.assign(frame.nPoints, 0);
            } catch (const std::bad_alloc&) {
                k.MemFailed(zk::LoadString(IDS_NO_SDO_BUFFER), UINT(sampleBytes));
                LogError(zk::LoadString(IDS_NO_SDO_FRAMES));
                return FALSE;
            }
            lock.lock();
            m_OscData.swap(buffer);
        }
        const qint64 read = sampleBytes ? file->read(reinterpret_cast<char*>(m_OscData.data()), sampleBytes) : 0;
        if (read != sampleBytes) {
            lock.unlock();
            return fail(read < 0 ? CFileException::none : CFileException::endOfFile);
        }
        m_OscTemp = frame;
    }

    // 6. The oscillogram windows.
    NotifyHandlers(HANDLER_LIST_OSC, (WPARAM(frame.nOscNum) << 16) + frame.nChannel, 1);

    // 7. Velocity measurement: the arrival time at the near or far sensor.
    for (int s = 0; s < 2; ++s) {
        if (frame.nChannel != std::atomic_ref<WORD>(k.m_nVelChannel[s]).load())
            continue;
        TAG_AETIME t = frame.Time;
        if (frame.bPretrigOff == 0 && frame.nRate != 0)
            t.nMicroSec += int32_t(uint64_t(frame.nPretrigger) * 1000 / frame.nRate);
        k.Normalize(&t);
        k.SetVelTime(s, t);
        k.N_ReadyNewOSC();
    }

    // 8. The neighbours.
    m_bNextFrame = file->size() - file->pos() >= 2 ? 1 : 0;
    m_bPrevFrame = m_nOscNumber > 1 ? 1 : 0;
    return TRUE;
}

// ---- Kernel members ----------------------------------------------------------------------------------

int CKernel::D_LoadData(QFile* file, int a, int b, QStringList* texts, UINT limit)
{
    // a: the option word (the location mask of the file), b: resume, limit: to the windows.
    return m_pDataMan ? m_pDataMan->LoadData(file, int(limit), b, texts, UINT(a)) : FALSE;
}

int CKernel::D_LoadLocalData(QFile* file, UINT a)
{
    return m_pDataMan ? m_pDataMan->LoadLocalData(file, a) : FALSE;
}

int CKernel::D_UpdatePostWndMassiv(QFile* file, UINT a)
{
    return m_pDataMan ? m_pDataMan->UpdatePostWndMassiv(file, a) : FALSE;
}

void CKernel::D_KeepFileGains()
{
    if (m_pDataMan)
        m_pDataMan->KeepFileGains();
}

void CKernel::D_RestoreFileGains()
{
    if (m_pDataMan)
        m_pDataMan->RestoreFileGains();
}

int CKernel::D_LoadOSC(QFile* file, uint64_t position, UINT a, int b, int c)
{
    return m_pDataMan ? m_pDataMan->LoadOsc(file, position, a, b, c) : FALSE;
}
