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
#include "DataMessages.h"
#include "KernelRecords.h"
#include "PreFilterRecord.h"
#include "SdoFrame.h"
#include "common/PlanePredicates.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

class CKernel;
class CZelkorHard;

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
struct SLastTimes {
    TAG_AETIME tLast;
    TAG_AETIME tPrev;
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
    short GetMaxServ() const { return short(m_nServ); }
    uint32_t GetModuleCount() const { return m_nModules; }
    DWORD GetServColor(UINT i) const;    // 0xFFFFFF out of range
    UINT GetServName(UINT i) const;      // 1 out of range
    int IsShowedServ(UINT i) const;      // shown and not hidden
    int IsShowedServText(UINT i) const;  // shown, as text, and not hidden
    int CalcServ(int raw, UINT i) const; // raw x k + b rounded (raw out of range)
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

    // ---- Members read by the kernel's record decoders -------------------------------------------
    // File positions of the command records of the data file being read (filled by the file scan).
    std::vector<uint64_t> m_arrCmdPositions;

private:
    CKernel* m_pKernel = nullptr;
    CZelkorHard* m_pHard = nullptr;
    const QString m_strTitle = QStringLiteral("Data Manager");
    // The record buffer and data file lock: free (signalled) once construction is done.
    platform::CEvent m_FileLock{false, false};

    uint32_t m_nModules = 0;
    uint16_t m_nServ = 0;
    std::vector<TAGServChannel> m_ServTable;

    std::unique_ptr<platform::CEvent> m_NetEvents[kNetInputs];

    DWORD m_nRecordSize = 24;  // record stride of the driver stream
    DWORD m_nOscSize = 0x4000; // oscillogram buffer size
    DWORD m_nTimeQuant = 148;  // time quantum

    // (the acquisition thread, network readers and record dispatch)
    // (the per-channel storages, data blocks and block accessors)
    // (the handler lists and data messages)
    // (the preparation, start, pause, stop and the measurement pre-filter)
    // (oscillogram reception and storage)
    // (the data-file writer and loaders, the alarms)
};
