// CDataMan: the kernel's data manager. It is a hidden window ("Data Manager") that belongs to the
// thread that creates it (the user-interface thread): the driver posts its device events ("AE: Err
// Message") and oscillogram notices ("AE: Sdo Message") to it, so that they are handled on that
// thread; the device events go on to the hardware manager. It keeps the table of service channels
// (the 24 values each controller reports besides hits) with their display settings, which is also
// configuration block 253, and the driver values the acquisition uses (record stride, oscillogram
// size, time quantum).
//
// The acquisition side joins this class in its own sections: the poll thread and the network
// readers with the record dispatch, the per-channel storages and data blocks, the handler lists
// and data messages, the preparation and pre-filter, oscillogram reception, the data-file writer
// and loaders, and the alarms.
#pragma once

#include "platform/Win.h"

// The data side: kernel records, pre-filter record, frame heads, data-message codes.
#include "AlarmRecord.h"
#include "AlarmSoundSink.h"
#include "DataMessages.h"
#include "WaveImage.h"
#include "FileException.h"
#include "IntervalTail.h"
#include "KernelRecords.h"
#include "PreFilterRecord.h"
#include "RecordStream.h"
#include "RoadChannels.h"
#include "SdoFrame.h"
#include "common/PlanePredicates.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/LockWatch.h"
#include <stdexcept>
#include <thread>
#include <vector>

class CKernel;
class CZelkorHard;
class CChannel;
class QFile;

#pragma pack(push, 1)

// One service channel: display settings and the name (the display number of the controller's
// device). Module m owns records m x 24 to m x 24 + 23. The records are configuration block 253.
struct TAGServChannel {
    uint8_t bShown;          // 0: shown
    uint8_t bHidden;         // 1: hidden (overrides shown)
    uint8_t bReserved2[2];   // 2
    uint32_t crColor;        // 4: colour (COLORREF)
    float fK;                // 8: factor k
    float fB;                // 12: offset b
    int32_t bText;           // 16: shown as text
    int32_t nName;           // 20: the display number of the module's device
    uint8_t bReserved24[16]; // 24
};
static_assert(sizeof(TAGServChannel) == 40);

#pragma pack(pop)

// ---- Data side: per-channel working records and handler-list entries ---------------------------

// Interval statistics of one channel: what the averages, noise, hit and radio handlers collect in
// one averaging interval (a current and a previous copy per channel), in the record's order.
struct SChanStat {
    uint32_t nNoiseRecs;     // noise records counted
    uint32_t nAvgRecs;       // average records counted
    uint32_t nNoiseKey;      // key of the last noise record
    uint32_t nAvgKey;        // key of the last average record
    double dEnergy;          // energy sum
    uint32_t nMaxAmp10;      // maximum of code 10
    uint32_t nAmpSum;        // amplitude sum
    uint32_t nHitSum;        // hit-count sum (code 0 of the noise records)
    uint32_t nDurSum;        // duration sum
    uint32_t nRiseSum;       // rise-time sum
    uint32_t nCountsSum;     // counts sum
    uint32_t nCode25Sum;     // noise amplitude sum (code 25)
    uint32_t nNoiseCountSum; // noise measurements counted
    uint32_t nCode9Sum;      // signal-level sum (code 9)
    uint32_t nCode8Sum;      // RMS sum (code 8)
    int32_t nOscCount;       // oscillograms received
    uint32_t nLostSum;       // lost hits (code 19)
    int32_t nMaxHitAmp;      // maximum hit amplitude
    int32_t nMaxHitCounts;   // counts of that hit
    int32_t nMaxCntAmp;      // amplitude of the hit with most counts
    int32_t nMaxCounts;      // maximum counts
    uint16_t wNoiseFlag;     // flag byte of the last noise record
    uint16_t wAvgExt;        // averages extension word
    uint16_t wModuleFlags;   // the channel's module flags
    uint16_t wMissing;       // missing-data counter
    uint8_t bRadio[10];      // last radio status: station data and four link values (u16 each)
};

// Parametric sums of one channel over an interval: per input a weight sum and a value sum.
struct SParamSums {
    uint32_t dwWeight[4];
    uint32_t dwValue[4];
};

// Noise history of one channel: the newest 32 noise levels (newest first) and the new-noise marker
// (set by the noise handler, read and cleared by the automatic threshold).
struct SNoiseHistory {
    float fLevel[32];
    uint32_t dwMarker;
};

// The last and the previous accepted record time of one kind (averages or noise) of a channel.
// bOpen: set by the start and by a continue after a pause, until the channel's next accepted record
// of the kind. A later record however far from the last accepted one may then be accepted (the
// devices' time went on while the start waited for them, or during the pause): when it lies near
// the block time or near the time confirmed since (see TakeContinue).
// bPaused: set when a pause is taken, until the channel's first accepted record of the kind after
// the continue. Until then its records are held up by the pause, not missing: a block that closes
// without them repeats none of its values (see CloseBlockStatistics).
struct SLastTimes {
    TAG_AETIME tLast;
    TAG_AETIME tPrev;
    bool bOpen;
    bool bPaused;
};

// One entry of a handler list: the window (null when the entry is free), its message number, the
// live flag (1 when written) and a word written 0.
struct TAGHandler {
    HWND hWnd;
    uint32_t nMsg;
    uint32_t bLive;
    uint64_t nReserved;
};

// A handler list: a fixed array, so that an entry never moves while another thread delivers; the
// entry count grows only (entries are freed and reused, never removed).
struct SHandlerList {
    TAGHandler Entries[HANDLER_LIST_SIZE] = {};
    std::atomic<uint32_t> nCount{0};
};

class CDataMan : public CMsgTarget
{
public:
    // Raised by the constructor when the window cannot be made; the kernel's start-up then fails.
    class CCreateError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    static constexpr uint32_t kServPerModule = 24;
    static constexpr uint32_t kNetInputs = 9;

    // Creates the hidden window on the calling thread, attaches it to the hardware manager as the
    // driver's event and oscillogram target, and sets the defaults.
    explicit CDataMan(CKernel* kernel);
    ~CDataMan() override;
    CDataMan(const CDataMan&) = delete;
    CDataMan& operator=(const CDataMan&) = delete;

    // ---- The window ---------------------------------------------------------------------------
    const QString& GetWindowTitle() const { return m_strTitle; }
    // Hands (window, "AE: Sdo Message") and (window, "AE: Err Message") to the hardware manager.
    BOOL AttachHandlers();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A device event of the driver: passed to the hardware manager; its result.
    LRESULT OnErrMessage(WPARAM wParam, LPARAM lParam);
    // An oscillogram waits in the driver.
    LRESULT OnSdoMessage(WPARAM wParam, LPARAM lParam);
    // A console line with the place "DATAMAN:".
    void LogLine(const QString& text);

    // ---- Service channels ---------------------------------------------------------------------
    // Module count and service-channel count (modules x 24). With rebuild and a changed module
    // count the table is made anew with the defaults (FALSE when that fails); records the table
    // lacks get the defaults. Every module's names are set again; TRUE.
    BOOL InitServ(int modules, int rebuild);
    // A device set-up remakes the table on its worker: the readers below take it under the
    // table's lock, the window thread included.
    short GetMaxServ() const;
    uint32_t GetModuleCount() const;
    DWORD GetServColor(UINT i) const;    // 0xFFFFFF out of range
    UINT GetServName(UINT i) const;      // 1 out of range
    int IsShowedServ(UINT i) const;      // shown and not hidden
    int IsShowedServText(UINT i) const;  // shown, as text, and not hidden
    int CalcServ(int raw, UINT i) const; // raw x k + b rounded (raw out of range)
    // The records of the service channels counted, copied; and records put back over the first
    // of them (as many as both have).
    std::vector<TAGServChannel> CopyServTable() const;
    void PutServTable(const std::vector<TAGServChannel>& records);
    // The record itself, for a single thread that knows no set-up runs.
    const TAGServChannel* GetServRecord(UINT i) const;
    TAGServChannel* GetServRecord(UINT i);
    // Block 253: the table as bytes, and the table taken from such bytes (whole records only).
    std::vector<uint8_t> GetServRecords() const;
    void SetServRecords(const void* bytes, uint32_t length);
    // The defaults of service channel i.
    static TAGServChannel DefaultServRecord(uint32_t i, int32_t name);

    // ---- Driver values --------------------------------------------------------------------------
    void SetDataSize(DWORD bytes) { m_nRecordSize = bytes; }
    DWORD GetDataSize() const { return m_nRecordSize; }
    void SetOscSize(DWORD bytes) { m_nOscSize = bytes; }
    DWORD GetOscSize() const { return m_nOscSize; }
    void SetTimeQuant(DWORD q) { m_nTimeQuant = q; }
    DWORD GetTimeQuant() const { return m_nTimeQuant; }

    // ---- Acquisition threads ------------------------------------------------------------------
    // Network input 0..8: a new auto-reset event handed to the driver; the driver's result.
    int InitNetInput(uint32_t input);
    platform::CEvent* GetNetEvent(uint32_t input) const;
    // The poll thread (controller and standard network transports) and the reader thread of a
    // network input. 0 when no thread was started.
    int StartPollThread();
    int StartNetThread(uint32_t input);
    // Ends and joins every thread of the data manager.
    void StopThreads();

    // ==== Acquisition threads, network input readers and record dispatch =======================
    // Bytes a thread reads at once from the driver (one poll batch, one network packet).
    static constexpr uint32_t kReadBufferSize = 0x10000;
    // Thread bodies: they return once StopThreads asks them to.
    void PollThreadProc();
    void NetInputThreadProc(uint32_t input);
    // Walks count records of the driver stream in buffer (size readable bytes), the record stride
    // read anew before each step, and hands each to its handler. Records that would reach past the
    // buffer are not read. The walk is one batch of the writer: the file lock, once taken for a
    // record, is kept until the walk ends or a handler steps outside the road (see LeaveFileBatch).
    void DispatchRecords(uint32_t input, const uint8_t* buffer, uint32_t size, uint32_t count);
    // One driver record (32 readable bytes) by its type; other types are skipped.
    void DispatchRecord(uint32_t input, const uint8_t* rec);
    // One packet of a network input, by its kind.
    void OnNetPacket(uint32_t input, uint32_t source, uint8_t kind, uint8_t second, uint32_t length,
                     const uint8_t* data);
    // A kind-29 packet: the 32-byte record rebuilt from its big-endian words, then dispatched.
    void DispatchNetRecords(uint32_t input, uint32_t source, uint32_t length, const uint8_t* data);
    // A kind-30 packet: the device event code (big-endian, bytes 0-3) to the hardware manager.
    void OnNetError(uint32_t input, uint32_t source, uint32_t length, const uint8_t* data);
    // The record handlers: the record stride, or 0 when the state rule dropped the record.
    DWORD OnHitRecord(uint32_t input, const uint8_t* rec);
    DWORD OnTimerRecord(uint32_t input, const uint8_t* rec);
    DWORD OnCommandRecord(uint32_t input, const uint8_t* rec);
    DWORD OnNoiseRecord(uint32_t input, const uint8_t* rec);
    DWORD OnParamRecord(uint32_t input, const uint8_t* rec);
    DWORD OnAverageRecord(uint32_t input, const uint8_t* rec);
    DWORD OnRadioRecord(uint32_t input, const uint8_t* rec);
    DWORD OnSyncTimerRecord(uint32_t input, const uint8_t* rec);
    // Time of a channel record: ticks T, low part L, flag F (see the implementation); the
    // sub-microsecond byte goes to *subMicro when given.
    TAG_AETIME ChannelTime(const CChannel& ch, uint32_t channel, uint32_t ticks, int64_t low, uint32_t flag,
                           uint8_t* subMicro) const;
    // The road's channel table and per-channel values, rebuilt first when marked stale (handler
    // thread only). MarkRoadChannelsStale: the channels' addresses, count or values may have
    // changed (any thread); the table is rebuilt before the next record is handled.
    const CRoadChannels& RoadChannels();
    void MarkRoadChannelsStale() { m_bRoadStale.store(true, std::memory_order_release); }

    // Stop flag: set by the measurement limits (kStopByLimit) and by the stop after its last block
    // (kStopByStop), cleared only by the start; while it is set the record handlers drop everything.
    static constexpr int kStopByLimit = 1;
    static constexpr int kStopByStop = 2;
    std::atomic<int> m_bStop{0};
    // A limit is reached: sets the stop flag unless the road is stopped already (by another limit
    // or by the stop, whose mark stays); true for the one caller that is to tell the stop.
    bool StopByLimit()
    {
        int running = 0;
        if (!m_bStop.compare_exchange_strong(running, kStopByLimit))
            return false;
        m_nLimitStops.fetch_add(1);
        return true;
    }
    // The stops told by StopByLimit since the data manager was made: a watcher that looks now and
    // then sees every one, however soon the stop's own mark replaced the limit's.
    std::atomic<uint32_t> m_nLimitStops{0};
    TAG_AETIME m_tStart{};        // measurement start time (seconds 0: none yet; records are dropped)
    TAG_AETIME m_tBlock{};        // current block time
    // The two times are written by the thread that handles the records (or prepares the start)
    // through the setters below, which take m_TimeLock as well: a reader on another thread takes
    // only that lock (BlockAndStartTimes). A time marker inserted on the window thread reads them
    // so; it may be inserted while a block completion holding the block lock waits for that thread.
    void SetBlockTime(const TAG_AETIME& t)
    {
        std::lock_guard lock(m_TimeLock);
        m_tBlock = t;
    }
    void SetStartAndBlockTime(const TAG_AETIME& start, const TAG_AETIME& block)
    {
        std::lock_guard lock(m_TimeLock);
        m_tStart = start;
        m_tBlock = block;
    }
    std::pair<TAG_AETIME, TAG_AETIME> BlockAndStartTimes() const
    {
        std::lock_guard lock(m_TimeLock);
        return {m_tBlock, m_tStart};
    }
    mutable std::mutex m_TimeLock;
    int32_t m_bFirstAvg = 0;      // the first averages or noise record sets the block time
    // A continue after a pause. The devices' time goes on during a pause, in which no interval
    // record comes: the block time stays that of the last block before the pause until the first
    // interval record after the continue, and the records after the continue may lie farther from
    // the times known before the pause than the time checks allow. ContinueComing (any thread,
    // before the devices are switched on again) counts the continue; the handler thread takes it
    // (TakeContinue) with the next record. Until a time after the continue is confirmed, a record
    // beyond the time checks (a hit beyond the block's window, a channel's first interval record of
    // a kind since the continue beyond its last time) is held, not taken: one record alone may
    // carry a wrong time. A second held record near it that is not part of the same report
    // confirms the time: it becomes the anchor, and the held records near it are handled in the
    // order they came (the others are dropped). Hits and each channel's first interval records of
    // each kind are then taken near the anchor until the block time moves; when it moves, the held
    // records near the new block time are handled and the rest dropped. The time checks need no
    // clock of their own: the wall clock does not follow the devices' time under a simulated
    // clock.
    void ContinueComing() { m_nContinues.fetch_add(1, std::memory_order_release); }
    // Takes a pause, a continue and a continue's end counted since the last record, in that order.
    void TakeContinue();
    void TakeContinueBegun();
    void TakeContinueDone();
    // A pause. It reaches the devices one by one, and the records of those still acquiring close
    // blocks meanwhile, in which the channels paused before them have no records. PauseComing (any
    // thread, before the devices are told) counts the pause; PauseAbandoned tells that the devices
    // did not pause (the system runs on). The handler thread takes both (TakePause, called by
    // TakeContinue, so that a pause counted before a continue is taken first) with the next record.
    // The continue, too, reaches the devices one by one: the pause ends for the data side when the
    // continue has reached every device (StartAcquisition counts it).
    void PauseComing() { m_nPauses.fetch_add(1, std::memory_order_release); }
    void PauseAbandoned()
    {
        m_nAbandonedPause.store(m_nPauses.load(std::memory_order_acquire), std::memory_order_release);
    }
    void TakePause();
    // What a record beyond the time checks becomes after a continue.
    enum class EBeyond { Take, Drop, Held };
    // A record beyond the time checks (a hit: beyond the block's window; an interval record: a
    // channel's first of its kind since the continue, later than and far from its last time).
    // fromBlock: its distance after the block time in microseconds; window: the distance a record
    // may lie from the anchor. Take when it is near the anchor; Held when no time is confirmed
    // since the continue and the record is later than the block's window (it is kept in the held
    // list, which it may confirm); Drop otherwise. key: an interval record's interval key
    // (interval: true), which tells the two records of one report apart from a confirming one.
    EBeyond BeyondAfterContinue(uint32_t input, const uint8_t* rec, uint32_t channel, bool interval,
                                uint32_t key, const TAG_AETIME& time, int64_t fromBlock, int64_t window);
    // Handles the held records after a confirmation or a move of the block time (DispatchRecord
    // calls it after the record that caused it): those within the hit window of the anchor, or of
    // the block time when there is none, in the order they came; the others are dropped.
    void ReplayHeld();
    // Drops every held record and the anchor (the start and each continue).
    void ForgetHeld()
    {
        m_nHeld = 0;
        m_bReplayHeld = false;
        m_tAnchor = TAG_AETIME{};
    }
    // The block time moves to t (the anchor after a continue has done its work; the held records
    // are looked at again).
    void MoveBlockTime(const TAG_AETIME& t)
    {
        SetBlockTime(t);
        m_bAnchorPending = false;
        m_tAnchor = TAG_AETIME{};
        if (m_nHeld != 0)
            m_bReplayHeld = true;
    }
    // A record held after a continue, as it came.
    struct SHeldRecord {
        uint32_t nInput;
        uint32_t nChannel;
        uint32_t nKey;  // interval key (interval records)
        bool bInterval; // an averages or noise record
        TAG_AETIME tTime;
        uint8_t bRecord[32];
    };
    // The held records, in the order they came; when the list is full, the oldest is dropped.
    static constexpr uint32_t kHeldRecords = 16;
    SHeldRecord m_Held[kHeldRecords]{};
    uint32_t m_nHeld = 0;
    bool m_bReplayHeld = false;            // the held records are to be looked at after this record
    std::atomic<uint32_t> m_nContinues{0}; // continues counted (any thread)
    uint32_t m_nContinuesTaken = 0;        // of them, taken by the handler thread
    bool m_bAnchorPending = false;         // a start or a continue was taken and no time confirmed since
    TAG_AETIME m_tAnchor{};                // the confirmed time after a continue (seconds 0: none)
    // The first block that closes after a continue has reached every device: a channel that has
    // not reported both records since the continue is not counted short of data in it (see
    // CloseBlockStatistics).
    bool m_bFirstCloseAfterContinue = false;
    // Continues whose round has reached every device (counted by StartAcquisition after a pause).
    std::atomic<uint32_t> m_nContinuesDone{0};
    uint32_t m_nContinuesDoneTaken = 0;
    std::atomic<uint32_t> m_nPauses{0};         // pauses counted (any thread)
    std::atomic<uint32_t> m_nAbandonedPause{0}; // the number of the last pause the devices did not take
    uint32_t m_nPausesTaken = 0;                // of the pauses, taken by the handler thread
    uint32_t m_nAbandonedTaken = 0;             // the abandoned pause last taken
    // From a pause taken until the continue has reached every device: a channel paused since the
    // pause began is not counted short of data (see CloseBlockStatistics).
    bool m_bPausing = false;
    uint32_t m_nBlockRecords = 0; // averages and noise records since the block began
    uint32_t m_nHits = 0;         // hits written to an attached data file (hit limit)
    uint64_t m_nCountsSum = 0;    // their counts (counts limit)
    // Polls that found the driver empty. The poll thread looks twice before it blocks on the
    // driver's data event, so that two empty polls counted after a moment, once the thread was
    // woken after it (the driver sets the event whenever the simulated clock is moved by hand),
    // mean that what the driver held at that moment has been handled.
    std::atomic<uint32_t> m_nPollIdle{0};

    // ==== Data-file record writer ================================================================
    static constexpr uint32_t kRecordBufferWords = 5120; // 20480 bytes
    static constexpr uint32_t kFlushWords = 4096;        // write-out at this fill
    // Appends one record of the kernel's length table under the file lock; FALSE when the kind has
    // no whole-word payload, or when the buffer is full because write-outs keep failing (the
    // record is then lost; the failure is reported once).
    BOOL WriteRecord(const void* payload, uint32_t kind);
    // Writes the buffer out (the caller holds the file lock). Without a data file the records are
    // discarded. A failure keeps them for the next attempt.
    BOOL FlushRecords();
    // A record of the acquisition road: inside a batch of DispatchRecords it is appended under the
    // batch's file lock (taken here once), otherwise as WriteRecord does.
    void WriteRoadRecord(const void* payload, uint16_t kind);
    // Ends the batch's hold on the file lock (and reports a write-out failure that waits): before
    // a handler calls outside the road or sends, so that no thread waits for the file lock on one
    // that waits for it.
    void LeaveFileBatch();
    void LockFile();
    void UnlockFile();
    // Preparation: the record buffer (made once, then emptied), the current oscillogram buffer, the
    // per-channel oscillogram tables, and the writer's state.
    BOOL AllocRecordBuffer();
    BOOL AllocOscBuffer();
    BOOL AllocOscTables(uint32_t channels);
    void ResetWriter();
    // The writer's part of pause and stop. The stop is the last write-out and the files dropped
    // (CloseWriterFiles), then a write failure reported.
    void PauseWriter();
    void StopWriter();
    // Flushes the data file (sdo false) or the oscillogram file the writer writes, under the lock
    // its writer takes, so that no record goes into it meanwhile (a QFile is not to be used by two
    // threads at once). false with the file's error in e; length gets the file's size.
    bool FlushWrittenFile(QFile& file, bool sdo, CFileException* e, int64_t* length);
    void CloseWriterFiles();
    // The pending oscillogram frame into the oscillogram file.
    void WriteSdoWave();
    // Periodic save at the new block time t (seconds).
    void AutoSave(uint32_t t);
    // Copies the current data file (from its start) into destination; TRUE only when everything
    // was copied.
    BOOL CopyData(QFile* destination);
    // Data file and oscillogram file handed over by the program (borrowed; null drops them).
    void SetDataFile(QFile* file);
    void SetSdoFile(QFile* file);
    // Time marker at the current block time; its seconds minus the start seconds.
    LONG InsertTimeMarker(DWORD number);
    void InsertMarkerText(const QString& text, DWORD number);
    // The text-marker record of marker number: the text in the record's fixed text field, its
    // last byte 0 (the one layout both the writer here and an append to a closed file use).
    static TAG_MARKER_TEXT MarkerTextRecord(const QString& text, DWORD number);
    static double ComposeEnergy(uint16_t d0, uint16_t d1, uint16_t d2, uint16_t d3);

    QFile* m_pDataFile = nullptr;
    QFile* m_pSdoFile = nullptr;
    std::atomic<uint64_t> m_nFileLength{0}; // current data-file length (the program reads it)
    std::unique_ptr<uint32_t[]> m_pRecBuf;  // kRecordBufferWords words
    uint32_t m_nRecFill = 0;                // fill count in words
    uint32_t m_nUncountedHits = 0;          // hits buffered before a data file was attached
    std::atomic<uint32_t> m_nSdoWritten{0}; // oscillograms written (the program reads it)
    int32_t m_bFramePending = 0;            // the received frame waits to be written
    TAG_SDO_FRAME m_Frame{};                // frame being received
    std::vector<int16_t> m_FrameSamples;    // its samples
    int32_t m_nFrameChannel = -1;           // the channel the frame names for the writer, or -1
    std::vector<uint8_t> m_arOscWrite;      // per channel: the channel's frames are written
    std::vector<TAG_SDO_FRAME> m_arLastFrame; // per channel: the last frame recorded
    std::vector<uint8_t> m_arOscWrite2;     // per channel: second switch array (kept at 1)

    // ==== Oscillogram reception ==================================================================
    // A network oscillogram (packet kind 31), on the input's reader thread.
    void OnNetOscillogram(uint32_t input, uint32_t source, uint32_t length, const uint8_t* packet);
    // The one-shot oscillogram-stopped flag (lParam 1 of the next oscillogram notice).
    void SetSdoStopped() { m_bSdoStopped = 1; }
    void ClearSdoStopped() { m_bSdoStopped = 0; }

    std::vector<int16_t> m_OscData; // current oscillogram buffer (oscillogram size bytes)
    TAG_SDO_FRAME m_OscTemp{};      // temporary frame (head of m_OscData)
    std::atomic<int> m_bSdoStopped{0};
    uint32_t m_nSdoReceived = 0; // oscillograms received
    // Guards the oscillogram slots against the board reception on the user-interface thread; held
    // only while copying, never across a sent message.
    platform::CUiSharedMutex<std::mutex> m_OscLock{"CDataMan::m_OscLock"};

    // ---- Members read by the kernel's record decoders -------------------------------------------
    // File positions of the command records of the data file being read (filled by the file scan).
    std::vector<uint64_t> m_arrCmdPositions;
    // Statistics passes that read their file (the others took what the last whole walk of the same
    // file from the same state made).
    uint32_t m_nStatWalksRead = 0;

private:
    CKernel* m_pKernel = nullptr;
    CZelkorHard* m_pHard = nullptr;
    // The kept file gains and the last whole statistics walk of a stored file (DataManLoad.cpp).
    struct SWalkMemory;
    std::shared_ptr<SWalkMemory> m_pWalks;
    SWalkMemory& Walks();
    // The inputs of a statistics walk of the file from its present position: the file's identity,
    // size and change times, the position, the option word, the kernel's coordinate mode,
    // conversion mode and table size, and the hardware's conversion state. False (nothing kept)
    // for a file that is not an open regular file.
    bool StatWalkKey(QFile& file, UINT options, std::vector<uint8_t>* key);
    // Keeps what the statistics walk with the key made (the kernel's statistics, hit counts and
    // last hit times, the gain command positions and each channel's last gain command).
    void RememberStatWalk(std::vector<uint8_t> key, std::vector<uint64_t> positions,
                          std::vector<TAG_CH_INFO_OUT> lastGainCmd, std::vector<uint8_t> hasGainCmd);
    // Puts back what the walk with this key made; false when the last walk had other inputs.
    bool ReplayStatWalk(const std::vector<uint8_t>& key);
    const QString m_strTitle = QStringLiteral("Data Manager");
    // The record buffer and data file lock (exclusive, waited without a time-out).
    platform::CUiSharedMutex<std::mutex> m_FileLock{"CDataMan::m_FileLock"};

    uint32_t m_nModules = 0;
    uint16_t m_nServ = 0;
    std::vector<TAGServChannel> m_ServTable;
    // The table's whole-table changes and copies (a device set-up rebuilds it while a measurement's
    // start writes it into the data file's configuration).
    mutable platform::CUiSharedMutex<std::mutex> m_ServLock{"CDataMan::m_ServLock"};

    std::unique_ptr<platform::CEvent> m_NetEvents[kNetInputs];
    // Events of the network inputs replaced by a later hand-over (kept while a reader may wait).
    std::vector<std::unique_ptr<platform::CEvent>> m_RetiredNetEvents;
    mutable platform::CUiSharedMutex<std::mutex> m_NetEventLock{"CDataMan::m_NetEventLock"}; // m_NetEvents against the readers

    std::atomic<DWORD> m_nRecordSize{24}; // record stride of the driver stream (read by the poll thread)
    // Oscillogram buffer size: set from the device answers on the network inputs' readers and the
    // initialisation, read by the threads that make the buffers and by the window thread.
    std::atomic<DWORD> m_nOscSize{0x4000};
    // Time quantum: set from the device reports on the readers' and set-up threads, read by the
    // set-up worker's new channels.
    std::atomic<DWORD> m_nTimeQuant{148};

    // ---- acquisition threads (DataManAcq.cpp) ----
    std::unique_ptr<platform::CWorkerThread> m_pPollThread;
    // The poll thread's data event, handed to the driver (made with the first poll thread, kept
    // until the data manager goes).
    std::unique_ptr<platform::CEvent> m_pPollEvent;
    std::unique_ptr<platform::CWorkerThread> m_pNetThreads[kNetInputs];
    std::atomic<bool> m_bQuitThreads{false};
    platform::CUiSharedMutex<std::mutex> m_ThreadLock{"CDataMan::m_ThreadLock"}; // starting and stopping the threads
    // The averages and noise handlers' common road.
    DWORD OnIntervalRecord(uint32_t input, const uint8_t* rec, bool noise);
    // The new-block test's missing-data rule; false when the block must not be completed.
    bool CloseBlockStatistics();
    // Kind-9 record of a timer or synchronisation timer record, and its timer table entry.
    void StoreTimerRecord(uint32_t input, const uint8_t* rec, uint8_t subKind, uint32_t display);
    // The channel object's no-averages flag (averaged values are then stored as 0).
    static bool IsNoAverages(uint32_t channel);
    // The road's channel table, its stale mark (see RoadChannels).
    CRoadChannels m_RoadChannels;
    std::atomic<bool> m_bRoadStale{true};
    // The writer's batch: nesting depth of DispatchRecords and whether it holds the file lock
    // (handler thread only).
    uint32_t m_nBatchDepth = 0;
    bool m_bBatchHoldsFile = false;
    // Appends one record under the file lock the caller holds (see WriteRecord); true when the
    // write-out it caused reached the file-size limit. *kept: the record is in the buffer.
    bool AppendRecordLocked(const void* payload, uint16_t kind, uint16_t length, bool* kept);
    // The file-size limit was reached: the stop flag, and the stop or repeat notice (posted).
    void OnFileLimitReached();
    // The common case of WriteRoadRecord, inline: inside a batch that holds the file lock, a record
    // goes behind the buffer's fill when no write-out falls due with it. Writes the head, counts the
    // record as AppendRecordLocked does, and returns where its payload is to be built; null when
    // the general road must be taken.
    template <uint16_t Kind, uint16_t Length> void* ReserveInBatch()
    {
        static_assert(Length % 4 == 0 && Length == zk::records::RecordLength(Kind));
        constexpr uint32_t words = 1 + Length / 4u;
        if (!m_bBatchHoldsFile || !m_pRecBuf || m_nRecFill + words >= kFlushWords)
            return nullptr;
        uint32_t* at = m_pRecBuf.get() + m_nRecFill;
        *at = zk::records::MakeRecordHeader(Kind, Length);
        m_nRecFill += words;
        if constexpr (Kind == zk::records::REC_HIT) {
            if (m_pDataFile)
                ++m_nHits;
            else
                ++m_nUncountedHits;
        }
        return at + 1;
    }
    // ---- data-file writer (DataManWriter.cpp) ----
    int32_t m_bWriteErrorShown = 0; // a failing write-out was reported; cleared by the next success
    platform::CUiSharedMutex<std::mutex> m_SdoFileLock{"CDataMan::m_SdoFileLock"};       // the oscillogram file: frame writer against the periodic flush
    // Reports a write-out failure once per failing streak (outside the file lock).
    void ReportWriteFailure();
    int32_t m_nPendingWriteError = 0; // 1 file error, 2 other failure: waits to be reported
    CFileException m_PendingException;
    // Bytes of the record buffer the data file already took (a write-out that stopped part way).
    uint32_t m_nRecWritten = 0;
    // A failed periodic flush: recording of oscillograms stops, the error is shown.
    void ShowFlushError(const CFileException& e);
    // ---- oscillogram reception (DataManOsc.cpp) ----
    std::vector<int16_t> m_OscRecv; // receive buffer of the board oscillograms
    // Guards m_OscRecv: the window thread and the network reader receive into it, the set-up of a
    // new measurement reallocates it. Taken before m_OscLock.
    platform::CUiSharedMutex<std::mutex> m_OscRecvLock{"CDataMan::m_OscRecvLock"};
    // Shared steps of the board and network reception: frame time, peak and pending slot,
    // statistics and recording.
    void AcceptOscillogram(uint32_t channel, uint32_t oscIndex, TAG_SDO_FRAME& frame, const int16_t* samples,
                           uint32_t count, bool namesChannel, bool network);
    // Threshold (ADC) a network packet gives its frame, or -1 when the channel's applies.
    int64_t m_nNetThreshold = -1;
public:
    // ==== Per-channel storages, data blocks and block accessors ================================
    // The program reads the block buffers, the arrival list and the block arrays directly (through
    // CKernel::GetDataManPtr), and only inside the handlers of the messages the block completion
    // sends: the acquisition thread, their only writer, waits in those sends and empties the block
    // only after they returned.

    // The interval rows (1, or 61 for a stored file read at once, twice that reserved), the service
    // rows and the S and Sk arrays, all zeroed. FALSE at once without channels, and when an
    // allocation fails.
    BOOL AllocStorages(int fastRead);
    // The working records and oscillogram slots of the storages' channel count; TRUE for none.
    BOOL AllocChannelStorages();
    // Hit counts (0), capacities (1024), and per channel a hit buffer and a zeroed parallel array.
    BOOL AllocBlockBuffers();
    // Doubles a channel's hit buffer and parallel array; on failure logs it and returns FALSE with
    // the buffer unchanged.
    BOOL GrowChannelBuffer(uint32_t channel);
    // Empties the block: hit counts 0, the six arrays empty, arrival count 0 (buffers stay).
    void ResetBlockStorages();
    // A channel's hit count, or the size of the averages, parametric, channel-information,
    // universal-parametric or universal-averaged array, is exactly 1024 (the loaders' block end).
    BOOL IsBlockArrayFull() const;
    void FreeChannelStorages();
    void FreeBlockBuffers();
    void FreeIntervalRows();
    void FreeAlarmStorage();
    void FreeAll();
    // The hardware manager's channel count changed (CKernel::H_UpdateMaxChan): the storages'
    // channel count follows it; working records and block buffers are made anew.
    void UpdateMaxChan();
    // The loaders' next interval row of a stored file read at once (see the implementation).
    void NextReplayRow(uint32_t index, const uint32_t* thresholds);
    // The end of a block: interval step, notices to the windows, block alarms, emptying, the
    // channel start test and the axis limit. final 1: the last block, on the stopping thread.
    void CompleteBlock(int final);
    // The last block of a stop (and the last row of a replay from the averaged records): the hits
    // no interval record has counted (m_Tail: the interval the stop cut short) join the row the
    // interval step has just computed. runBefore: each channel's run of intervals with hits before
    // that step.
    void AddIntervalTail(const std::vector<uint32_t>& runBefore);
    // Hit handler, storing step: appends an accepted hit to its channel's buffer (growing it) and to
    // the arrival list, and keeps the maxima while a maximum-count window is open. FALSE when the
    // hit was not kept. Acquisition thread only.
    BOOL StoreHit(const TAG_EV_DATA_OUT& hit);
    // The hit built in place at the end of channel c's buffer (a valid slot) joins the block as
    // StoreHit's; shown: the channel's hits enter the arrival list.
    BOOL CommitHit(uint32_t c, bool shown);
    // Doubles the arrival list (at least kBlockCapacity entries); false (logged) when that fails.
    bool GrowArrivalList();
    // The block lock: the acquisition side holds it around each batch of records it handles; the
    // preparation and the stop take it here, serving messages sent to the calling thread while they
    // wait (a block completion holding it may be sending to that thread).
    std::unique_lock<std::mutex> LockBlocks();

    // Interval rows: the address of the row's first element (element of channel c at index c);
    // null before the rows exist. No range check on the row (callers stay below the row count).
    double* GetAvgAmp(UINT row) const { return Row(m_pAvgAmp, row, m_nRowChannels); }
    double* GetAvgEnergy(UINT row) const { return Row(m_pAvgEnergy, row, m_nRowChannels); }
    double* GetAvgRiseTime(UINT row) const { return Row(m_pAvgRiseTime, row, m_nRowChannels); }
    double* GetAvgDuration(UINT row) const { return Row(m_pAvgDuration, row, m_nRowChannels); }
    double* GetAvgEvents(UINT row) const { return Row(m_pAvgEvents, row, m_nRowChannels); }
    double* GetLostEvents(UINT row) const { return Row(m_pLostEvents, row, m_nRowChannels); }
    double* GetNoiseEvents(UINT row) const { return Row(m_pNoiseEvents, row, m_nRowChannels); }
    double* GetASLEvents(UINT row) const { return Row(m_pASLEvents, row, m_nRowChannels); }
    double* GetRMSEvents(UINT row) const { return Row(m_pRMSEvents, row, m_nRowChannels); }
    double* GetAvgTig(UINT row) const { return Row(m_pAvgTig, row, m_nRowChannels); }
    double* GetAvgThresh(UINT row) const { return Row(m_pAvgThresh, row, m_nRowChannels); }
    double* GetAvgGain(UINT row) const { return Row(m_pAvgGain, row, m_nRowChannels); }
    double* GetMaxAmp(UINT row) const { return Row(m_pMaxAmp, row, m_nRowChannels); }
    ZPOINT* GetMaxMaxAmp(UINT row) const { return Row(m_pMaxMaxAmp, row, m_nRowChannels); }
    ZPOINT* GetMaxCount(UINT row) const { return Row(m_pMaxCount, row, m_nRowChannels); }
    // Parametric input 0..3 and radio value 0..4; null for another index.
    double* GetAvgParamet(UINT row, UINT input) const
    {
        return input < 4 ? Row(m_pAvgParamet[input], row, m_nRowChannels) : nullptr;
    }
    UINT* GetAvgRadioPar(UINT row, UINT index) const
    {
        return index < 5 ? Row(m_pAvgRadioPar[index], row, m_nRowChannels) : nullptr;
    }
    // A service row has m_nServWidth elements (the service-channel count at allocation).
    int32_t* GetServData(UINT row) const { return Row(m_pServData, row, m_nServWidth); }
    // S: the sum of the channel's ten largest kept values / count; Sk: the mean of its count most
    // recent kept values (1 to 200). 0 for count 0 or a channel beyond the arrays.
    double GetSValue(UINT count, UINT channel) const;
    double GetSkValue(UINT count, UINT channel) const;
    // Mean and deviation of the channel's first min(n, 32) positive noise levels, linear and in dB.
    // FALSE for a channel beyond the storages, n 0 or no history.
    BOOL GetNoiseStatistics(UINT channel, UINT n, float* mean, float* meanDb, float* dev, float* devDb) const;
    // Interval count of the axis + 1, the interval as mantissa and decimal scale (both written only
    // when both are asked), the measurement time in seconds; any pointer may be null.
    void GetAvgParam(UINT* intervals, UINT* mantissa, UINT* measTime, UINT* scale) const;
    uint32_t GetRowCount() const { return m_nRows; }
    uint32_t GetCurRow() const { return m_nCurRow; }
    uint32_t GetRowChannels() const { return m_nRowChannels; }
    int16_t* OscSlot(uint32_t channel) const
    {
        return m_pOscSlots ? m_pOscSlots.get() + size_t(channel) * m_nOscSlotSamples : nullptr;
    }

    // Block storages, in the order the program reads them.
    std::vector<TAG_EV_DATA_OUT*> m_arHitBuf;    // per channel: its hits of the block
    std::vector<TAG_EV_AVG_OUT> m_arAvg;         // averaged records (averages and noise handlers)
    std::vector<TAG_EV_PARAM_OUT> m_arParam;     // parametric records
    std::vector<TAG_CH_INFO_OUT> m_arChInfo;     // channel commands (loaders)
    std::vector<TAG_MARKER_OUT> m_arMarker;      // time markers (loaders)
    std::vector<TAG_UNI_PARAM_OUT> m_arUniParam; // universal parametric records (loaders)
    std::vector<TAG_UNI_AVG_OUT> m_arUniAvg;     // universal averaged records (loaders)
    // Arrival order: the channel of every stored hit; the count covers the leading entries of the
    // channels shown (a hidden channel's entry is overwritten by the next hit).
    std::vector<uint16_t> m_arArrival;
    uint32_t m_nArrivalCount = 0;
    std::vector<uint64_t*> m_arParallel;   // per channel: one zeroed 8-byte entry per buffered hit
    std::vector<uint32_t> m_arHitCount;    // per channel: hits in its buffer
    std::vector<uint32_t> m_arHitCapacity; // per channel: records its buffer holds
    uint32_t m_nChanCount = 0;             // the storages' channel count

    // Per-channel working records (m_nChanCount each), zeroed at preparation.
    std::unique_ptr<SChanStat[]> m_pStat;            // current interval statistics
    std::unique_ptr<SChanStat[]> m_pPrevStat;        // previous interval statistics
    std::unique_ptr<TAG_EV_AVG_OUT[]> m_pPendingAvg; // averaged record being assembled
    std::unique_ptr<SParamSums[]> m_pParamSums;      // parametric sums
    std::unique_ptr<SNoiseHistory[]> m_pNoiseHist;   // noise levels
    std::unique_ptr<SLastTimes[]> m_pAvgTimes;       // last accepted averages times
    std::unique_ptr<SLastTimes[]> m_pNoiseTimes;     // last accepted noise times
    // Hits since each channel's last reported interval (started with the measurement's start time,
    // or with a replay's).
    CIntervalTail m_Tail;
    int32_t m_bFirstTimes = 0;                       // the next averages/noise record is the first
    // Module timer table: per module two 36-byte entries, 2n synchronisation timer, 2n + 1 timer.
    std::unique_ptr<uint8_t[]> m_pTimerTable;
    uint32_t m_nTimerModules = 0;
    // Oscillogram slots: per channel the samples (OscSlot), the peak (0 none) and the frame head of
    // its largest oscillogram of the block. m_OscLock (oscillogram reception) guards them.
    std::unique_ptr<int16_t[]> m_pOscSlots;
    uint32_t m_nOscSlotSamples = 0;
    std::unique_ptr<uint32_t[]> m_pOscPeak;
    std::unique_ptr<TAG_SDO_FRAME[]> m_pOscFrame;
    // Oscillograms received per channel since the interval statistics last took them (reception
    // counts them under m_OscLock; the interval step moves them into the statistics).
    std::unique_ptr<uint32_t[]> m_pOscReceived;

    // Per-channel values of the last interval without accessor (the interval alarms read them).
    std::unique_ptr<uint32_t[]> m_pRunLength;   // consecutive intervals with hits
    std::unique_ptr<uint32_t[]> m_pCountsValue; // counts of the interval
    std::unique_ptr<int32_t[]> m_pFreqValue;    // frequency value of the interval
    std::unique_ptr<double[]> m_pEnergyValue;   // energy sum of the interval
    // S and Sk statistics: 10 and 200 arrays of channel-count reals (value k of channel c at
    // k x channels + c; index 0 newest for Sk).
    std::unique_ptr<double[]> m_pSValues;
    std::unique_ptr<double[]> m_pSkValues;
    uint32_t m_nIntervalStep = 0; // intervals counted by the interval step
    uint32_t m_nFileRow = 0;      // the loaders' file row counter

    // ==== Handler lists and data messages ========================================================
    // Registers a window in list 1..8 with its message number; the handle is the entry index + list
    // x 256, or 0 for a list outside 1..8 or a full list. A free entry before the last one is reused.
    UINT RegisterHandler(UINT list, HWND wnd, UINT msg);
    // Frees the entry of a handle (its window null); anything that names no entry is ignored.
    void UnRegisterHandler(UINT handle);
    const SHandlerList* GetHandlerList(UINT list) const;
    // Sends the message to every live window of the list in index order (the count read once).
    void NotifyHandlers(UINT list, WPARAM wParam, LPARAM lParam);
    void NotifyHandlersChecked(UINT list, WPARAM wParam, LPARAM lParam);
    // QUERYSTART (lParam 0) to list 7, then lists 1, 2, 3, 5, 4 and 6; list 8 is not told.
    void NotifyQueryStart();
    // QUERYSTART with the argument to list 2.
    void RestartOSC(LPARAM argument);
    void UpdateShowChannel();        // lists 6, 2: VIEW_SHOW_CHANGED
    void UpdateShowThresh(UINT arg); // list 8: VIEW_SHOW_CHANGED with the argument
    void UpdateColorChannel();       // lists 7, 6, 2: VIEW_CHANNEL_COLORS
    void SetColorToAll();            // lists 6, 2: VIEW_COLOR_ALL
    void SetBackColorToAll();        // lists 6, 2: VIEW_BACKCOLOR_ALL

    // ==== Preparation, start, pause, stop and the measurement pre-filter ========================
    // Preparation for a measurement: FALSE (reported) when a buffer cannot be had.
    BOOL QueryStart();
    // After a configuration was opened: rows for it (61 with fast read); FALSE when they fail.
    BOOL OpenConfig();
    // After the hardware start (and after a pause): clears pause and stop, takes the start time at
    // the first start. TRUE.
    BOOL StartAcquisition();
    void PauseAcquisition();
    // Before the hardware stop: the last block, the files flushed and dropped.
    void StopAcquisition();
    // Parameter members (user-interface thread, between measurements).
    void SetUpperLimitTime(UINT hours, UINT minutes, UINT intervalUs);
    // The axis length (seconds) and the interval with what follows from them, under the lock.
    void SetAxisAndInterval(uint64_t axis, UINT intervalUs);
    void SetRealLimitTime(LONG first, LONG last, UINT intervalUs);
    void SetMeasTime(UINT hours, UINT minutes);
    void SetMeasType(const UINT* limits); // hit, counts, file size (x 1000 bytes), oscillograms
    void SetIsType(int time, int hits, int counts, int fileSize, int oscillograms);
    void SetStartTime(LONG seconds);
    void SetPreFilter(const TAGPreFilterData* filter);
    void SetSound(int on);
    uint64_t GetIntervalUs() const
    {
        return uint64_t(m_nIntervalSec.load(std::memory_order_relaxed)) * 1000000u +
               m_nIntervalUsPart.load(std::memory_order_relaxed);
    }
    // The pre-filter loaded into every driver input (nothing when it is not in use).
    void StartPreFilter();
    // The dB amplitude ranges of the pre-filter sent again for one channel (its gain changed).
    void ApplyPreFilterRanges(uint32_t channel);
    // Software pre-filter verdict on a hit: 1 keep, 0 rejected (1 while the pre-filter is not in use).
    int PreFilterAccepts(const TAG_EV_DATA_OUT& hit);
    // What happens to a rejected hit: not stored nor alarmed (display flag); not written (file flag).
    bool PreFilterNoStore() const { return m_PreFilter.nDisplayFlag != 0; }
    bool PreFilterNoWrite() const { return (m_PreFilter.nFileFlag & 0xFF) != 0; }
    // Value of a hit parameter for a condition row (hit-parameter codes); false when the code has no
    // value for hits or the condition does not hold. The alarms evaluate their rows the same way.
    bool EvalHitCondition(const TAGFilterCond& cond, const TAG_EV_DATA_OUT& hit, int located);

    // Measurement parameters. The time parameters are set by the new-measurement worker or the
    // window thread (a file opened) while the windows read them: they change together under
    // m_MeasTimeLock, and who reads several of them together (GetAvgParam) takes it too. The
    // acquisition road reads single words of them, which only change while it is stopped.
    mutable platform::CUiSharedMutex<std::mutex> m_MeasTimeLock{"CDataMan::m_MeasTimeLock"};
    std::atomic<uint32_t> m_nIntervalSec{1};    // averaging interval, seconds
    std::atomic<uint32_t> m_nIntervalUsPart{0}; // and microseconds
    std::atomic<uint32_t> m_nHalfSec{0};        // half interval, seconds
    std::atomic<uint32_t> m_nHalfUs{500000};    // and microseconds
    std::atomic<uint32_t> m_nAxisSec{0};        // axis length, seconds
    std::atomic<uint32_t> m_nIntervals{1};      // interval count of the axis + 1
    std::atomic<uint32_t> m_nMeasTime{60};      // measurement time, seconds
    uint32_t m_nHitLimit = 1;       // limits: hits,
    uint32_t m_nCountsLimit = 1;    // counts,
    uint32_t m_nFileLimit = 100;    // file size in units of 1000 bytes,
    uint32_t m_nSdoLimit = 10;      // oscillograms
    int32_t m_bTimeLimitOn = 0;     // limit switches
    int32_t m_bHitLimitOn = 0;
    int32_t m_bCountsLimitOn = 0;
    int32_t m_bFileLimitOn = 0;
    int32_t m_bSdoLimitOn = 0;
    int32_t m_bRepeat = 0;             // repeat the measurement at a limit
    std::atomic<uint32_t> m_nMaxSdo{0}; // oscillograms to record (the program reads it)
    // The write switches: the new-measurement worker sets them while the device set-up and the
    // acquisition threads read them.
    std::atomic<int32_t> m_bDontWriteData{0};  // hit writing off
    std::atomic<int32_t> m_bDontWritePar{0};   // parametric writing off
    std::atomic<int32_t> m_bDontWriteNoise{0}; // noise writing off (kept; the averages follow hit writing)
    std::atomic<int32_t> m_bDontWriteSdo{1};   // oscillogram writing off
    int32_t m_bUsePrefilter = 0;       // pre-filter in use
    TAGPreFilterData m_PreFilter = {}; // the pre-filter
    int32_t m_bSound = 0;              // alarm sounds
    // The first start of the prepared measurement is pending: set by the preparation, cleared by
    // the start or by an oscillogram notice that comes first, under the block lock.
    std::atomic<int32_t> m_bFirstStart{0};
    // Blocks completed on the axis; the start-test follow-up reads it on its own thread.
    std::atomic<uint32_t> m_nBlockCount{0};
    std::atomic<int32_t> m_bPause{0};  // paused (a start that clears it counts a continue's end)
    uint32_t m_nNextSaveTime = 0;      // next periodic save, seconds
    // Saved flags: cleared by the writers on the acquisition threads, set by the start, the stop
    // and the periodic save, read by the window thread.
    std::atomic<int32_t> m_bSaved{1};    // everything written is saved
    // Clears m_bSaved after a record was written. Only a set flag is written: a full-barrier
    // store per hit costs the road more than the rest of the hit's work. The writer sets the flag
    // under the file lock after its flush, and the records are written under that lock before
    // this: a flag seen clear is still clear.
    void MarkUnsaved()
    {
        if (m_bSaved.load(std::memory_order_relaxed) != 0)
            m_bSaved = 0;
    }
    std::atomic<int32_t> m_bSdoSaved{1}; // every oscillogram written is saved
    TAG_AETIME m_tFirstEnd = {};       // loaders: end of the first interval after the start time
    TAG_AETIME m_tSecondEnd = {};      // and of the second
    uint32_t m_nOscBlockSize = 0;      // loaders: oscillogram block size (set at preparation)

    // ==== Interval step and automatic thresholds ================================================
    // Interval values from the statistics, thresholds after the noise, statistics rolled over.
    // full 1: acquisition and replay by averaged records; 0: file loading by hits.
    void UpdateAutoThresholds(int full);

private:
    template <class T> static T* Row(const std::unique_ptr<T[]>& a, UINT row, uint32_t width)
    {
        return a ? a.get() + size_t(row) * width : nullptr;
    }
    // Interval rows: row count, current row, channels per row, service values per row.
    uint32_t m_nRows = 0;
    uint32_t m_nCurRow = 0;
    uint32_t m_nRowChannels = 0;
    uint32_t m_nServWidth = 0;
    std::unique_ptr<double[]> m_pAvgAmp;
    std::unique_ptr<double[]> m_pAvgEnergy;
    std::unique_ptr<double[]> m_pAvgRiseTime;
    std::unique_ptr<double[]> m_pAvgDuration;
    std::unique_ptr<double[]> m_pAvgEvents;
    std::unique_ptr<double[]> m_pLostEvents;
    std::unique_ptr<double[]> m_pNoiseEvents;
    std::unique_ptr<double[]> m_pASLEvents;
    std::unique_ptr<double[]> m_pRMSEvents;
    std::unique_ptr<double[]> m_pAvgTig;
    std::unique_ptr<double[]> m_pAvgParamet[4];
    std::unique_ptr<uint32_t[]> m_pAvgRadioPar[5];
    std::unique_ptr<double[]> m_pAvgThresh;
    std::unique_ptr<double[]> m_pAvgGain;
    std::unique_ptr<double[]> m_pMaxAmp;
    std::unique_ptr<ZPOINT[]> m_pMaxMaxAmp;
    std::unique_ptr<ZPOINT[]> m_pMaxCount;
    std::unique_ptr<int32_t[]> m_pServData;
    // Held by the acquisition side while a completed block is sent to the windows: the window thread
    // takes it only through LockBlocks, which serves the sent notices while it waits, so it is not
    // one of the locks a holder must not wait for the window thread under.
    std::mutex m_BlockLock;
    SHandlerList m_Handlers[HANDLER_LISTS];

    // Block completion steps.
    void SendBlockOscillograms();
    void RunStartTest(uint32_t blocksBefore);
    // Interval step parts.
    void FillServiceRow();
    bool AutoThreshold(uint32_t channel);
    // Pre-filter: the ranges of one row to the driver (dB rows per channel; only that channel's
    // when onlyChannel is not negative, and then only dB rows).
    void SendPreFilterRow(uint32_t row, const TAGFilterCond& cond, int64_t onlyChannel);
    // The sums of the preparation's per-channel records set to zero.
    void ZeroWorkingRecords();
    // The start time, block time and next save time of the prepared measurement, taken once from
    // the hardware manager's start time (the caller holds the block lock).
    void TakeStartTime(const std::vector<bool>& corrections);
    // The oscillograms received since the last interval step join the current statistics.
    void CollectOscCounts();

public:
    // ==== Data-file and oscillogram-file loaders (DataManLoad.cpp) ==============================
    // The caller (the program's main thread) positions the file first: behind the configuration
    // image of a data file, at a frame of an oscillogram file. Records go to the same storages,
    // rows and windows as acquisition; the hits' result values follow the option word (0: all
    // three emptied; bits 0 and 1 both set: kept; otherwise the third emptied).
    //
    // The record stream, paced like the measurement (the kernel's replay speed) or, with the
    // kernel's fast-read flag, at once in batches of 61 intervals. toWindows: hits and records
    // enter the block storages for the windows and the location; resume: goes on where a load that
    // the program interrupted (m_bReadingFile cleared) stopped, without resetting anything; texts:
    // receives the text markers by number. FALSE without a file or buffer, and when the stream is
    // damaged or cut (reported; the windows still get the end notices of what was read).
    BOOL LoadData(QFile* file, int toWindows, int resume, QStringList* texts, UINT options);
    // The hits and records in blocks of at most 1024, without interval timing, for the location.
    BOOL LoadLocalData(QFile* file, UINT options);
    // One pass over the stream: the stored-hit statistics, the per-channel hit counts and the
    // positions of the gain command records. No window is told.
    BOOL UpdatePostWndMassiv(QFile* file, UINT options);
    // The channels' gains as they are now become those every later walk of the loaded file starts
    // from (the program calls it once the file's configuration is read); RestoreFileGains gives the
    // channels those gains again (nothing when none were kept).
    void KeepFileGains();
    void RestoreFileGains();
    // The frame at position: its samples into the current oscillogram buffer (size: a new buffer
    // of that many samples first, and the oscillogram windows prepared anew), its head into the
    // temporary frame, the oscillogram windows told. FALSE (reported) for a frame the file does
    // not hold whole.
    BOOL LoadOsc(QFile* file, uint64_t position, UINT size, int openConfig, int force);
    // An error line "DATAMAN:" + text on the console.
    void LogError(const QString& text);
    // A stored hit's exact energy into its channel's energy histories (the S and Sk statistics):
    // the newest 200 and the ten largest.
    void KeepHitEnergy(const TAG_EV_DATA_OUT& hit);
    // The same with the energy in joules already computed.
    void KeepHitEnergy(uint32_t channel, double joules);
    // The arrival list takes the channel of a loaded hit (its count advances only for shown
    // channels).
    void AppendArrival(uint32_t channel);
    // The same with the channel's shown flag already known.
    void AppendArrival(uint32_t channel, bool shown);
    // The shown flags of the channels below count (the loaders ask them once per chunk, not once
    // per hit).
    void ShownChannels(uint32_t count, std::vector<uint8_t>* shown) const;
    // The stored-hit statistics of the kernel before a file is read again: maxima 0, minima at
    // their largest, the signed-field extremes 0 unless the coordinate ranges are the program's.
    void ResetHitStatistics();

    uint64_t m_nResumePos = 0; // file position where an interrupted LoadData goes on
    uint32_t m_nOscNumber = 0; // frames of the oscillogram file read (1-based after a frame)
    int32_t m_bNextFrame = 0;  // a frame follows the one read last
    int32_t m_bPrevFrame = 0;  // a frame precedes it

    // The newest-200 energies of every channel are kept as rings while a file is read (a push is
    // then one store) and written into m_pSkValues (index 0 newest) before anyone may read them.
    void BeginEnergyHistory();
    void SyncEnergyHistory();

private:
    std::vector<double> m_arEnergyRing;   // per channel 200 values
    std::vector<uint16_t> m_arEnergyHead; // per channel: index of the newest in its ring
    uint32_t m_nEnergyChannels = 0;
    bool m_bEnergyPending = false; // the rings hold values m_pSkValues lacks

public:
    // ==== Alarm evaluation, alarm commands and alarm sound (DataManAlarm.cpp) ====================
    // The program's alarm list (n records) replaces the storage: the records are copied, the sound
    // files of the alarms that play one are read and checked. FALSE when the storage cannot be had
    // (no alarms then).
    BOOL UpdateAlarmStorage(UINT n, const void* records);
    // Every alarm against a hit (located 0: a hit of the acquisition; 1: a located event of the
    // location engine); the combined result of the last enabled alarm.
    BOOL AlarmProcessing(const TAG_EV_DATA_OUT& hit, int located);
    // The alarms against the interval just completed (only while running), per channel.
    void ProcessBlockAlarms();
    // The command and event alarms of a key (34-52, 54, 55, 58); TRUE when an alarm matched.
    BOOL CommandProcessing(UINT key);
    // The sound switch: off empties the sound queue (a sound being played finishes).
    void SwitchSound(int on);
    // The sound thread's body: plays the queue from its front until it is empty.
    void SoundThreadProc();
    // Where the sounds go (null: the Qt Multimedia output).
    void SetSoundSink(CAlarmSoundSink* sink);
    // A sound thread plays the queue.
    bool IsSoundThreadRunning();
    // Alarms in storage; the acquisition's hit step reads it (under the block lock).
    uint32_t m_nAlarms = 0;

private:
    // One alarm's conditions combined; eval(condition, &value) tells whether the condition holds.
    template <class Eval> int CombineAlarm(const TAGAlarmData& a, std::vector<UINT>& pairs, bool interval,
                                           Eval eval);
    // The value of a hit parameter code; false when the condition does not hold (or has no value).
    bool AlarmHitCondition(const TAGFilterCond& c, const TAG_EV_DATA_OUT& hit, int located, double* value);
    // The value of an interval parameter code for a channel.
    bool AlarmIntervalCondition(const TAGFilterCond& c, uint32_t channel, double* value);
    // The actions of a firing alarm: picture, marker (when sendMarker), sound.
    void FireAlarm(uint32_t index, const std::vector<UINT>& pairs, bool sendMarker);
    // Queues the alarm's sound and starts the sound thread when none runs.
    void QueueSound(uint32_t index);
    void StopSoundThread();

    std::vector<TAGAlarmData> m_arAlarms;     // the storage's records
    std::vector<CWaveImage> m_arSoundImages;  // per alarm its sound (invalid: none read)
    std::vector<uint8_t> m_arSoundRefused;    // per alarm: its sound file is missing or no sound file
    std::vector<UINT> m_arHitPairs;           // condition pairs of the acquisition's hits
    // Sound queue (alarm numbers from 1, 0 free, slot 0 the sound being played), the thread.
    platform::CUiSharedMutex<std::mutex> m_SoundLock{"CDataMan::m_SoundLock"};
    std::vector<int32_t> m_arSoundQueue;
    std::thread m_SoundThread;
    bool m_bSoundThreadRunning = false;
    std::atomic<bool> m_bSoundQuit{false};
    std::unique_ptr<CAlarmSoundSink> m_pQtSound; // the Qt Multimedia output, made at the first sound
    CAlarmSoundSink* m_pSoundSink = nullptr;
};
