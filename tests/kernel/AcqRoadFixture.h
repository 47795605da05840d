// A kernel with a block store, a hardware manager and a data manager but without the driver's
// threads: the tests build driver records byte by byte (in the layouts of driver/DrvRecords.h) and
// hand them to the record dispatch on the test's own thread, so every step is deterministic. The
// devices are one board of eight channels (old record form) unless a test makes them network
// modules. Helpers parse the record stream of a data file back kind by kind.
#pragma once

#include "BoxRecorder.h"

#include "driver/DrvRecords.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace acqtest
{

// A receiver of messages (a data window, or the kernel's notify window) that keeps what it got.
class CRecorderWindow : public CMsgTarget
{
public:
    struct SMsg {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        got.push_back({message, wParam, lParam});
        return onMessage ? onMessage(message, wParam, lParam) : 0;
    }
    size_t Count(WPARAM wParam) const
    {
        size_t n = 0;
        for (const SMsg& m : got)
            n += m.wParam == wParam;
        return n;
    }
    std::vector<SMsg> got;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onMessage;
};

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One record of a data file's stream.
struct SStreamRecord {
    uint16_t kind;
    QByteArray payload;
};

// Parses a record stream; false (with what was read so far) when a head's length disagrees with the
// kernel's length table or a record runs past the end.
inline bool ParseStream(const QByteArray& bytes, std::vector<SStreamRecord>* out)
{
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4)
            return false;
        uint32_t head = 0;
        std::memcpy(&head, bytes.constData() + pos, 4);
        const uint16_t kind = zk::records::RecordKindOf(head);
        const uint16_t length = zk::records::RecordLengthOf(head);
        if (length != zk::records::RecordLength(kind) || bytes.size() - pos - 4 < length)
            return false;
        out->push_back({kind, bytes.mid(pos + 4, length)});
        pos += 4 + length;
    }
    return true;
}

template <class T> T As(const QByteArray& payload)
{
    T t{};
    std::memcpy(&t, payload.constData(), std::min<size_t>(sizeof(T), size_t(payload.size())));
    return t;
}

// ---- Driver records (board form: time counter in ms, microseconds in the low part) ----------------

inline void SetTime(zkdrv::DrvRecordHead& h, uint32_t ms, uint16_t us)
{
    h.wTimeLow = us;
    h.wTickLow = uint16_t(ms & 0xFFFF);
    h.wTickHigh = uint16_t(ms >> 16);
}

inline zkdrv::DrvHitRecord Hit(uint16_t channel, uint32_t ms, uint16_t us, uint16_t amp,
                               uint16_t duration = 100, uint16_t rise = 20, uint16_t counts = 5,
                               uint16_t module = 1)
{
    zkdrv::DrvHitRecord r{};
    r.head.wChannel = channel;
    r.head.wModule = module;
    r.head.wType = zkdrv::REC_HIT;
    SetTime(r.head, ms, us);
    r.wDuration = duration;
    r.wAmplitude = amp;
    r.wRise = rise;
    r.wCounts = counts;
    r.wWord22 = 10;
    r.wWord24 = 20;
    r.wWord26 = 0;
    return r;
}

inline zkdrv::DrvAverageRecordOld Averages(uint16_t channel, uint32_t keyMs, uint32_t ampSum = 300,
                                           uint16_t module = 1)
{
    zkdrv::DrvAverageRecordOld r{};
    r.wChannel = channel;
    r.wModule = module;
    r.wType = zkdrv::REC_AVERAGE;
    r.dwKey = keyMs;
    r.dwDurationSum = 500;
    r.dwAmplitudeSum = ampSum;
    r.dwRiseSum = 60;
    r.dwCountsSum = 15;
    r.wMaxAmp = 120;
    return r;
}

inline zkdrv::DrvNoiseRecord Noise(uint16_t channel, uint32_t keyMs, uint16_t hits, uint16_t lost = 0,
                                   uint16_t module = 1)
{
    zkdrv::DrvNoiseRecord r{};
    r.wChannel = channel;
    r.wModule = module;
    r.wType = zkdrv::REC_NOISE;
    r.dwKey = keyMs;
    r.wNoiseCount = 1;
    r.wNoiseSum = 7;
    r.wHits = hits;
    r.wLost = lost;
    r.wEnergy[0] = 1000;
    return r;
}

// A stream of records of any of the driver layouts (32 bytes each).
class CRecordStream
{
public:
    template <class T> CRecordStream& operator<<(const T& rec)
    {
        static_assert(sizeof(T) == zkdrv::DRV_RECORD_SIZE);
        const auto* p = reinterpret_cast<const uint8_t*>(&rec);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        ++count;
        return *this;
    }
    std::vector<uint8_t> bytes;
    uint32_t count = 0;
};

// The kind-29 packet of a record: its words from offset 4 big-endian, then two zero bytes.
inline std::vector<uint8_t> NetPacket(const uint8_t* rec)
{
    std::vector<uint8_t> p(zkdrv::PKT_RECORD_SIZE, 0);
    for (uint32_t k = 0; k < 14; ++k) {
        uint16_t w;
        std::memcpy(&w, rec + 4 + 2 * k, 2);
        p[2 * k] = uint8_t(w >> 8);
        p[2 * k + 1] = uint8_t(w & 0xFF);
    }
    return p;
}

// ---- The fixture ----------------------------------------------------------------------------------

constexpr UINT kNotifyMsg = WM_USER + 500;
constexpr uint32_t kStartSec = 1700000000;

class AcqRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ZKD_Sim_Shutdown();
        kernel = std::make_unique<CKernel>();
        kernel->m_pConfigMan = new CConfigMan(kernel.get());
        kernel->m_pHard = new CZelkorHard(kernel.get());
        kernel->m_pDataMan = new CDataMan(kernel.get());
        kernel->H_SetTimeQuant(1000);
        kernel->H_SetDataSize(zkdrv::DRV_RECORD_SIZE);
        kernel->SetNotifyWnd(&notify, kNotifyMsg);
        MakeBoard(8);
    }
    void TearDown() override
    {
        kernel.reset();
        ZKD_Sim_Shutdown();
    }

    CZelkorHard& Hard() { return *kernel->m_pHard; }
    CDataMan& Data() { return *kernel->m_pDataMan; }
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // One device (number 1 on input 0, display 1) of the kind with n channels; the storages follow.
    void MakeBoard(uint32_t n, uint16_t kind = 3)
    {
        CZelkorHard& h = Hard();
        h.m_nDevices = 1;
        h.m_arDeviceTable = {1};
        h.m_arDisplayNums = {1};
        h.m_arDevKinds = {kind};
        h.m_arDevFlags1 = {0};
        h.m_arDevFlags2 = {0};
        h.m_arChanPerDevice = {n};
        h.m_arDevStates = {7};
        h.m_arCmdRecords.assign(1, SCommandRecord{});
        h.m_arModeRecords.assign(1, SModeRecord{});
        h.m_arWaitEvents.clear();
        h.m_arWaitEvents.push_back(std::make_unique<platform::CEvent>(false, false));
        h.RebuildChannels(n);
        kernel->H_UpdateMaxChan();
    }
    // Every channel a network module of these module flags (extended records, start numbers).
    void MakeNetworkModules(uint16_t flags, uint32_t firmware = 10304)
    {
        for (uint32_t i = 0; i < Hard().GetMaxChannel(); ++i) {
            CChannel* ch = Hard().GetChannel(i);
            for (uint32_t p = 0; p < ch->GetProfileCount(); ++p)
                ch->Rec(p).nModuleFlags = flags;
            ch->m_nFirmware = firmware;
            ch->m_Caps.nMaxThresh = 32767;
        }
    }

    // Preparation and start: the system runs from kStartSec on.
    void PrepareAndStart(uint32_t startSec = kStartSec)
    {
        ASSERT_TRUE(Data().QueryStart());
        Hard().m_nStartTime = startSec;
        Hard().m_bRunning = 1;
        Hard().m_bPaused = 0;
        ASSERT_TRUE(Data().StartAcquisition());
        ASSERT_EQ(Data().m_tStart.nSec, startSec);
    }
    // The data side's part of the operator's pause and continue, in the kernel's order (the
    // devices' part is the hardware manager's paused state): the pause is counted before the
    // devices are told, and the continue before they acquire again. Between PauseBegins and
    // PauseEnds (ContinueBegins and ContinueEnds) the pause (the continue) reaches the devices one
    // by one.
    void PauseBegins() { Data().PauseComing(); }
    void PauseEnds()
    {
        Hard().m_bPaused = 1;
        Data().PauseAcquisition();
    }
    void Pause()
    {
        PauseBegins();
        PauseEnds();
    }
    void ContinueBegins() { Data().ContinueComing(); }
    void ContinueEnds()
    {
        Hard().m_bPaused = 0;
        ASSERT_TRUE(Data().StartAcquisition());
    }
    void Continue()
    {
        ContinueBegins();
        ContinueEnds();
    }
    // A data file in the temporary folder, handed to the kernel.
    void AttachDataFile(const char* name = "run.zkd")
    {
        dataFile = std::make_unique<QFile>(Path(name));
        ASSERT_TRUE(dataFile->open(QIODevice::WriteOnly | QIODevice::Truncate));
        kernel->D_SetDataFilePtr(dataFile.get());
    }
    void Feed(const CRecordStream& s)
    {
        std::vector<uint8_t> buffer(s.bytes);
        buffer.resize(buffer.size() + zkdrv::DRV_RECORD_SIZE, 0);
        Data().DispatchRecords(0, buffer.data(), uint32_t(buffer.size()), s.count);
    }
    template <class T> void Feed(const T& rec)
    {
        CRecordStream s;
        s << rec;
        Feed(s);
    }
    // The record stream written so far (the buffer written out and the file closed).
    std::vector<SStreamRecord> Written(bool stop = true)
    {
        if (stop)
            Data().StopWriter();
        QFile f(dataFile->fileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::vector<SStreamRecord> out;
        EXPECT_TRUE(ParseStream(f.readAll(), &out));
        return out;
    }
    static std::vector<SStreamRecord> OfKind(const std::vector<SStreamRecord>& all, uint16_t kind)
    {
        std::vector<SStreamRecord> out;
        for (const SStreamRecord& r : all)
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
    // Posted notifications reach the notify window.
    void Pump() { platform::PumpMessages(); }
    std::vector<LPARAM> Notified(WPARAM code)
    {
        Pump();
        std::vector<LPARAM> out;
        for (const auto& m : notify.got)
            if (m.msg == kNotifyMsg && m.wParam == code)
                out.push_back(m.lParam);
        return out;
    }

    QTemporaryDir dir;
    BoxRecorder boxes;
    CRecorderWindow notify;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<QFile> dataFile;
};

} // namespace acqtest
