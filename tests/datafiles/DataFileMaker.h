// Small measured-data and oscillogram files for the stored-data view, written the way the program
// writes them: the heads through CFileHeaders, the configuration image through the kernel (its
// current channels), then the record stream, record by record with the stream's own heads.
#pragma once

#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"
#include "kernel/RecordStream.h"
#include "kernel/SdoFrame.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <vector>

namespace dftest
{

constexpr uint32_t kStart = 1700000000; // 14.11.23 22:13:20 UTC

// A hit: amplitude in ADC counts, duration in microseconds, counts, energy (ADC units squared,
// a mantissa that fits 27 bits), time as microseconds after the start.
inline TAG_EV_DATA_OUT Hit(uint16_t channel, uint32_t amp, uint64_t atUs, uint32_t duration = 500,
                           uint32_t counts = 10, uint32_t energy = 20000)
{
    TAG_EV_DATA_OUT h;
    std::memset(&h, 0, sizeof h);
    h.Time.nSec = kStart + uint32_t(atUs / 1000000);
    h.Time.nMicroSec = int32_t(atUs % 1000000);
    h.wChannel = channel;
    h.wAmp = uint16_t(amp & 0xFFFF);
    h.wDuration = uint16_t(duration & 0xFFFF);
    h.wRiseTime = 25;
    h.wCounts = uint16_t(counts);
    // Quantum code 1 (one microsecond), amplitude bit 16, duration bits 16-18.
    h.wFlags = uint16_t(0x0400 | ((amp >> 16) & 1) << 3 | ((duration >> 16) & 7));
    const uint32_t packed = energy << 5;
    h.wEnergy[1] = uint16_t(packed & 0xFFFF);
    h.wEnergy[2] = uint16_t(packed >> 16);
    h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
    return h;
}

// The record stream of a file being made, with the position of each record's head.
class CStream
{
public:
    explicit CStream(uint64_t start = 0) : m_nStart(start) {}

    // Returns the position of the record's head in the file.
    uint64_t Add(uint16_t kind, const void* payload, uint16_t length)
    {
        const uint64_t at = m_nStart + uint64_t(m_Bytes.size());
        const uint32_t head = zk::records::MakeRecordHeader(kind, length);
        m_Bytes.append(reinterpret_cast<const char*>(&head), 4);
        m_Bytes.append(static_cast<const char*>(payload), length);
        return at;
    }
    uint64_t AddHit(const TAG_EV_DATA_OUT& h) { return Add(zk::records::REC_HIT, &h, sizeof h); }
    uint64_t AddOldHit(const TAG_EV_DATA_OUT& h) { return Add(zk::records::REC_OLD_HIT, &h, OLD_HIT_SIZE); }
    uint64_t AddCommand(uint16_t channel, uint16_t code, uint16_t value)
    {
        TAG_CH_INFO_OUT c;
        std::memset(&c, 0, sizeof c);
        c.Time.nSec = kStart;
        c.wChannel = channel;
        c.wCode = code;
        c.wData[0] = value;
        return Add(zk::records::REC_CH_INFO, &c, sizeof c);
    }
    uint64_t AddAverage(uint16_t channel)
    {
        TAG_EV_AVG_OUT a;
        std::memset(&a, 0, sizeof a);
        a.Time.nSec = kStart;
        a.wChannel = channel;
        return Add(zk::records::REC_AVG, &a, sizeof a);
    }
    // Raw bytes (a damaged or cut record).
    void AddRaw(const QByteArray& bytes) { m_Bytes.append(bytes); }
    void SetStart(uint64_t start) { m_nStart = start; }
    const QByteArray& Bytes() const { return m_Bytes; }

private:
    uint64_t m_nStart;
    QByteArray m_Bytes;
};

// The settings record of a data file of the measurement.
inline TAG_MEAS_HEADER MeasRecord(const QString& dataPath, const QString& sdoPath)
{
    TAG_MEAS_HEADER rec;
    std::memset(&rec, 0, sizeof rec);
    CFileHeaders::PrepareDataRecord(&rec);
    rec.dwStartTime = kStart;
    rec.dwStopTime = kStart + 600;
    rec.dwHitTotal = MEAS_NO_HIT_TOTAL;
    rec.dwNoSdo = sdoPath.isEmpty() ? 1 : 0;
    CopyWideToAnsi(dataPath, rec.szDataFile, 255);
    CopyWideToAnsi(sdoPath, rec.szSdoFile, 255);
    return rec;
}

// The heads and the configuration image; returns the position of the first record (0 on failure).
inline uint64_t WriteDataHeads(CKernel& kernel, QFile& file, const TAG_MEAS_HEADER& rec, int recordGain = 0)
{
    const TAG_FILE_HEADER header = CFileHeaders::MakeDataFileHeader(0, recordGain, 0);
    if (!CFileHeaders::WriteHeads(&file, header, rec) || !kernel.DoSaveConfigData(&file, 0))
        return 0;
    file.flush();
    return uint64_t(file.pos());
}

// A whole data file: heads, image and the stream (whose positions are taken from the image's end).
struct SDataFile {
    QString path;
    uint64_t firstRecord = 0;
};

inline SDataFile WriteDataFile(CKernel& kernel, const QString& path, const TAG_MEAS_HEADER& rec,
                               const std::function<void(CStream&)>& records, int recordGain = 0)
{
    SDataFile f{path, 0};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return f;
    f.firstRecord = WriteDataHeads(kernel, file, rec, recordGain);
    CStream s(f.firstRecord);
    records(s);
    file.write(s.Bytes());
    return f;
}

// An oscillogram frame of a channel at a time (microseconds after the start) with n samples.
inline TAG_SDO_FRAME Frame(uint32_t channel, uint64_t atUs, uint32_t n, int32_t kind = 0)
{
    TAG_SDO_FRAME f;
    std::memset(&f, 0, sizeof f);
    f.nChannel = channel;
    f.bOn = 1;
    f.nPoints = n;
    f.nSyncMode = uint32_t(kind);
    f.Time.nSec = kStart + uint32_t(atUs / 1000000);
    f.Time.nMicroSec = int32_t(atUs % 1000000);
    return f;
}

// An oscillogram file of the measurement with the frames given (their samples count up).
inline bool WriteSdoFile(CKernel& kernel, const QString& path, TAG_MEAS_HEADER rec,
                         const std::vector<TAG_SDO_FRAME>& frames, uint32_t countInHeader)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TAG_SDO_HEADER sdo;
    std::memset(&sdo, 0, sizeof sdo);
    sdo.dwFrames = countInHeader;
    sdo.dwFrameHeaderSize = SDO_FRAME_HEADER_SIZE;
    rec.nNumSdo = int32_t(frames.size());
    if (!CFileHeaders::WriteHeads(&file, CFileHeaders::MakeSdoFileHeader(0, 0), rec, &sdo) ||
        !kernel.DoSaveConfigData(&file, 0))
        return false;
    for (TAG_SDO_FRAME f : frames) {
        const uint64_t at = uint64_t(file.pos());
        f.dwPosLow = uint32_t(at);
        f.dwPosHigh = uint32_t(at >> 32);
        file.write(reinterpret_cast<const char*>(&f), sizeof f);
        std::vector<int16_t> samples(f.nPoints);
        for (uint32_t i = 0; i < f.nPoints; ++i)
            samples[i] = int16_t(i + f.nChannel * 100);
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * 2));
    }
    return true;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records of a stream (kind, payload) from a position to the end; false when it does not end
// exactly at the end.
struct SRecord {
    uint16_t kind;
    QByteArray payload;
};
inline bool ParseStream(const QByteArray& bytes, qsizetype pos, std::vector<SRecord>* out)
{
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4)
            return false;
        uint32_t head;
        std::memcpy(&head, bytes.constData() + pos, 4);
        const uint16_t length = zk::records::RecordLengthOf(head);
        if (bytes.size() - pos - 4 < length)
            return false;
        out->push_back({zk::records::RecordKindOf(head), bytes.mid(pos + 4, length)});
        pos += 4 + length;
    }
    return true;
}

template <class T> T As(const QByteArray& b, qsizetype at = 0)
{
    T t;
    std::memset(&t, 0, sizeof t);
    std::memcpy(&t, b.constData() + at, std::min<size_t>(sizeof t, size_t(std::max<qsizetype>(0, b.size() - at))));
    return t;
}

} // namespace dftest
