// The data manager's file writer: the record stream of the measured-data file, collected in a
// 20480-byte buffer and written out about 16 KB at a time; the oscillogram frames of the
// oscillogram file; the file-size and oscillogram-count limits; the periodic save every 67 seconds
// of block time; the copy of a data file; the time and text markers.
//
// The file lock guards the record buffer, its fill count and the data file's write position.
// Errors are reported after the lock is released, so that a thread waiting for the lock never
// waits for an error box.
#include "DataMan.h"

#include "Kernel.h"
#include "RecordStream.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/KernelIds.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

using namespace kernelids;

namespace
{

constexpr int kSavePeriod = 67;        // seconds of block time between periodic saves
constexpr uint32_t kCopyChunk = 32000;

// Flushes Qt's buffer to the system and the system's to the disk.
bool FlushToDisk(QFile& file)
{
    if (!file.flush())
        return false;
    const int fd = file.handle();
    return fd < 0 || ::fsync(fd) == 0 || errno == EINVAL;
}

// A failed operation on file: a file exception when the device reports an error, else none.
bool FileErrorOf(const QFile& file, CFileException* e)
{
    if (file.error() == QFileDevice::NoError)
        return false;
    *e = CFileException::FromFile(file, errno);
    return true;
}

CFileException DiskFull(const QString& name)
{
    return CFileException(CFileException::diskFull, -1, name);
}

} // namespace

// ---- File lock ------------------------------------------------------------------------------------

void CDataMan::LockFile()
{
    m_FileLock.lock();
}

void CDataMan::UnlockFile()
{
    m_FileLock.unlock();
}

// ---- Record stream --------------------------------------------------------------------------------

double CDataMan::ComposeEnergy(uint16_t d0, uint16_t d1, uint16_t d2, uint16_t d3)
{
    return zk::records::ComposeEnergy(d0, d1, d2, d3);
}

bool CDataMan::AppendRecordLocked(const void* payload, uint16_t kind, uint16_t length, bool* kept)
{
    *kept = false;
    if (!m_pRecBuf)
        return false;
    const uint32_t words = 1 + length / 4u;
    // Write-outs that keep failing leave the buffer full: one more attempt, then the record is lost
    // rather than written past the buffer.
    if (m_nRecFill + words > kRecordBufferWords)
        FlushRecords();
    if (m_nRecFill + words > kRecordBufferWords) {
        m_pKernel->m_bSdoWriteFailed = 1;
        if (m_nPendingWriteError == 0) {
            m_nPendingWriteError = 2;
            m_PendingException = DiskFull(QString());
        }
        return false;
    }
    // The record is built where it is written: its head, then the payload behind it.
    uint32_t* at = m_pRecBuf.get() + m_nRecFill;
    *at = zk::records::MakeRecordHeader(kind, length);
    std::memcpy(at + 1, payload, length);
    m_nRecFill += words;
    *kept = true;
    // The hit total counts exactly the hits that reach the data file: hits buffered before the
    // file is attached are counted when it is (SetDataFile).
    if (kind == zk::records::REC_HIT) {
        if (m_pDataFile)
            ++m_nHits;
        else
            ++m_nUncountedHits;
    }
    // 64-bit: a limit of more than 4294967 units does not wrap.
    return m_nRecFill >= kFlushWords && FlushRecords() && !m_bDontWriteData && m_bFileLimitOn && m_pDataFile &&
           uint64_t(m_pDataFile->size()) >= uint64_t(m_nFileLimit) * 1000u;
}

void CDataMan::OnFileLimitReached()
{
    if (!StopByLimit())
        return;
    if (m_bRepeat)
        m_pKernel->N_RepeatSystem(4);
    else
        m_pKernel->N_StopSystem(3);
}

BOOL CDataMan::WriteRecord(const void* payload, uint32_t kind)
{
    const uint16_t length = zk::records::RecordLength(kind);
    // Only the kinds the kernel writes have whole-word payloads.
    if (!payload || length == 0 || length % 4 != 0)
        return FALSE;
    bool kept = false;
    bool limitReached = false;
    {
        std::lock_guard lock(m_FileLock);
        limitReached = AppendRecordLocked(payload, uint16_t(kind), length, &kept);
    }
    ReportWriteFailure();
    if (limitReached)
        OnFileLimitReached();
    return kept ? TRUE : FALSE;
}

void CDataMan::WriteRoadRecord(const void* payload, uint16_t kind)
{
    if (m_nBatchDepth == 0) {
        WriteRecord(payload, kind);
        return;
    }
    if (!m_bBatchHoldsFile) {
        m_FileLock.lock();
        m_bBatchHoldsFile = true;
    }
    bool kept = false;
    // The limit's notices are posted: they do not wait for another thread.
    if (AppendRecordLocked(payload, kind, zk::records::RecordLength(kind), &kept))
        OnFileLimitReached();
}

void CDataMan::LeaveFileBatch()
{
    if (!m_bBatchHoldsFile)
        return;
    m_bBatchHoldsFile = false;
    m_FileLock.unlock();
    ReportWriteFailure();
}

BOOL CDataMan::FlushRecords()
{
    if (!m_pRecBuf)
        return TRUE;
    if (!m_pDataFile) {
        // Without a data file the records are discarded.
        m_nRecFill = 0;
        m_nRecWritten = 0;
        m_nUncountedHits = 0;
        return TRUE;
    }
    const auto* bytes = reinterpret_cast<const char*>(m_pRecBuf.get());
    const qint64 end = qint64(m_nRecFill) * 4;
    qint64 from = m_nRecWritten;
    bool ok = true;
    if (from < end) {
        const qint64 n = m_pDataFile->write(bytes + from, end - from);
        ok = n == end - from;
        if (n > 0)
            from += n; // what the file took (into its own buffer or onto the disk) is handed over
        m_nRecWritten = uint32_t(from);
    }
    if (ok)
        ok = m_pDataFile->flush();
    if (ok && from >= end) {
        m_nRecFill = 0;
        m_nRecWritten = 0;
        m_bWriteErrorShown = 0;
        return TRUE;
    }
    // The records not yet taken stay for the next attempt.
    if (m_nPendingWriteError == 0) {
        CFileException e;
        if (FileErrorOf(*m_pDataFile, &e)) {
            m_nPendingWriteError = 1;
            m_PendingException = e;
        } else {
            m_nPendingWriteError = 2;
            m_PendingException = DiskFull(QString());
            m_pKernel->m_bSdoWriteFailed = 1;
        }
    }
    m_pDataFile->unsetError();
    return FALSE;
}

void CDataMan::ReportWriteFailure()
{
    int kind = 0;
    CFileException e;
    {
        std::lock_guard lock(m_FileLock);
        kind = m_nPendingWriteError;
        e = m_PendingException;
        m_nPendingWriteError = 0;
        if (kind == 0 || m_bWriteErrorShown)
            return;
        m_bWriteErrorShown = 1;
    }
    m_pKernel->ShowFileError(zk::LoadString(IDS_EVENT_INFO), &e);
}

BOOL CDataMan::AllocRecordBuffer()
{
    std::lock_guard lock(m_FileLock);
    if (!m_pRecBuf) {
        m_pRecBuf.reset(new (std::nothrow) uint32_t[kRecordBufferWords]);
        if (!m_pRecBuf)
            return FALSE;
    }
    m_nRecFill = 0;
    m_nRecWritten = 0;
    m_nUncountedHits = 0;
    m_nPendingWriteError = 0;
    m_bWriteErrorShown = 0;
    return TRUE;
}

void CDataMan::ResetWriter()
{
    {
        std::lock_guard lock(m_FileLock);
        m_pDataFile = nullptr;
        m_nFileLength = 0;
    }
    std::lock_guard lock(m_SdoFileLock);
    m_pSdoFile = nullptr;
    m_bFramePending = 0;
    m_nFrameChannel = -1;
    m_nSdoWritten = 0;
}

void CDataMan::SetDataFile(QFile* file)
{
    std::lock_guard lock(m_FileLock);
    m_pDataFile = file;
    m_nFileLength = file ? uint64_t(file->size()) : 0;
    if (file) {
        m_nHits += m_nUncountedHits;
        m_nUncountedHits = 0;
    }
}

void CDataMan::SetSdoFile(QFile* file)
{
    std::lock_guard lock(m_SdoFileLock);
    m_pSdoFile = file;
}

void CDataMan::PauseWriter()
{
    if (m_bDontWriteData)
        return;
    {
        std::lock_guard lock(m_FileLock);
        FlushRecords();
    }
    ReportWriteFailure();
}

bool CDataMan::FlushWrittenFile(QFile& file, bool sdo, CFileException* e, int64_t* length)
{
    std::lock_guard lock(sdo ? m_SdoFileLock : m_FileLock);
    errno = 0;
    const bool ok = file.flush();
    if (!ok && e)
        *e = CFileException::FromFile(file, errno);
    if (length)
        *length = file.size();
    return ok;
}

void CDataMan::StopWriter()
{
    CloseWriterFiles();
    ReportWriteFailure();
}

void CDataMan::CloseWriterFiles()
{
    if (!m_bDontWriteData) {
        std::lock_guard lock(m_FileLock);
        FlushRecords();
        if (m_pDataFile) {
            FlushToDisk(*m_pDataFile);
            m_nFileLength = uint64_t(m_pDataFile->size());
        }
        m_bSaved = 1;
        // Dropped under the same lock as the last write-out, so that no record counted
        // for this file can slip in between and be lost.
        m_pDataFile = nullptr;
    } else {
        std::lock_guard lock(m_FileLock);
        m_pDataFile = nullptr;
    }
    std::lock_guard lock(m_SdoFileLock);
    if (!m_bDontWriteSdo) {
        if (m_pSdoFile)
            FlushToDisk(*m_pSdoFile);
        m_bSdoSaved = 1;
    }
    m_pSdoFile = nullptr;
}

// ---- Periodic save ----------------------------------------------------------------------------------

void CDataMan::AutoSave(uint32_t t)
{
    if (int32_t(t) < int32_t(m_nNextSaveTime))
        return;
    // The saves keep a grid of 67 seconds from the start, whatever t was.
    m_nNextSaveTime += kSavePeriod;

    if (!m_bDontWriteData && !m_pKernel->m_bFileLoaded) {
        bool failed = false;
        CFileException e;
        {
            std::lock_guard lock(m_FileLock);
            if (m_pDataFile) {
                if (!FlushToDisk(*m_pDataFile)) {
                    failed = true;
                    if (!FileErrorOf(*m_pDataFile, &e))
                        e = DiskFull(QString());
                    m_pDataFile->unsetError();
                }
                m_nFileLength = uint64_t(m_pDataFile->size());
            }
        }
        if (failed)
            ShowFlushError(e);
        m_bSaved = 1;
    }

    if (!m_bDontWriteSdo && !m_pKernel->m_bFileConfig) {
        bool failed = false;
        CFileException e;
        bool withFile = false;
        {
            std::lock_guard lock(m_SdoFileLock);
            if (m_pSdoFile) {
                withFile = true;
                if (!FlushToDisk(*m_pSdoFile)) {
                    failed = true;
                    if (!FileErrorOf(*m_pSdoFile, &e))
                        e = DiskFull(QString());
                    m_pSdoFile->unsetError();
                }
            }
        }
        if (failed)
            ShowFlushError(e);
        if (withFile)
            m_bSdoSaved = 1;
    }
}

void CDataMan::ShowFlushError(const CFileException& e)
{
    m_pKernel->m_bRecordSdo = 0;
    if (e.m_cause == CFileException::diskFull && e.m_lOsError == -1)
        m_pKernel->m_bSdoWriteFailed = 1;
    m_pKernel->ShowFileError(QStringLiteral("AutoSaving:Flush"), &e);
}

// ---- Oscillogram frames -------------------------------------------------------------------------------

void CDataMan::WriteSdoWave()
{
    int outcome = 0; // 1 limit reached, 2 file exception, 3 other failure
    CFileException e;
    uint32_t written = 0;
    bool announce = false;
    {
        std::lock_guard lock(m_SdoFileLock);
        if (!m_bFramePending || m_bDontWriteSdo || !m_pSdoFile || m_pKernel->m_bSdoWriteFailed)
            return;
        const bool on = m_nFrameChannel >= 0 ? (size_t(m_nFrameChannel) < m_arOscWrite.size() &&
                                                m_arOscWrite[size_t(m_nFrameChannel)])
                                             : m_pKernel->m_bRecordSdo != 0;
        if (m_bSdoLimitOn && m_nSdoWritten >= m_nSdoLimit) {
            outcome = 1;
        } else if (on && m_nSdoWritten < m_nMaxSdo) {
            if (m_nSdoWritten == 0xFFFFFFFE) {
                // The frame counter is exhausted: no further frames in this measurement.
                m_pSdoFile->flush();
                m_pKernel->m_bRecordSdo = 0;
                m_pKernel->m_bSdoWriteFailed = 1;
                return;
            }
            // The samples the frame announces, as far as they were received.
            const qint64 count = std::min<qint64>(m_Frame.nPoints, qint64(m_FrameSamples.size()));
            const qint64 n1 = m_pSdoFile->write(reinterpret_cast<const char*>(&m_Frame), sizeof(m_Frame));
            const qint64 n2 =
                n1 == qint64(sizeof(m_Frame))
                    ? m_pSdoFile->write(reinterpret_cast<const char*>(m_FrameSamples.data()), count * 2)
                    : -1;
            if (n1 == qint64(sizeof(m_Frame)) && n2 == count * 2) {
                m_bSdoSaved = 0;
                m_bFramePending = 0;
                written = m_nSdoWritten;
                announce = true;
                if (m_pSdoFile)
                    ++m_nSdoWritten;
                if (m_nSdoWritten == m_nMaxSdo)
                    m_pKernel->m_bRecordSdo = 0;
            } else {
                m_pKernel->m_bRecordSdo = 0;
                if (FileErrorOf(*m_pSdoFile, &e)) {
                    outcome = 2;
                } else {
                    outcome = 3;
                    e = DiskFull(QString());
                    m_pKernel->m_bSdoWriteFailed = 1;
                }
                m_pSdoFile->unsetError();
            }
        }
    }
    if (announce)
        m_pKernel->N_UpdateSDONum(written);
    if (outcome == 1) {
        if (StopByLimit()) {
            if (m_bRepeat)
                m_pKernel->N_RepeatSystem(5);
            else
                m_pKernel->N_StopSystem(4);
        }
    } else if (outcome >= 2) {
        m_pKernel->ShowFileError(QStringLiteral("OnSdoMsg:Write"), &e);
    }
}

// ---- Copy of the data file ----------------------------------------------------------------------------

BOOL CDataMan::CopyData(QFile* destination)
{
    if (!m_pDataFile || !destination)
        return FALSE;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[2 * kCopyChunk]);
    if (!buffer) {
        m_pKernel->MemFailed(QStringLiteral("CDataMan::CopyData"), kCopyChunk);
        return FALSE;
    }
    bool complete = true;
    std::unique_lock lock(m_FileLock);
    // Records still waiting in the buffer belong to the copy.
    if (!FlushRecords())
        complete = false;
    QFile* source = m_pDataFile;
    const qint64 position = source->pos();
    source->flush();
    source->close();
    if (!source->open(QIODevice::ReadOnly)) {
        complete = false;
    } else {
        if (!source->seek(0)) {
            complete = false;
            const CFileException e = CFileException::FromFile(*source, errno);
            lock.unlock();
            m_pKernel->ShowFileError(QStringLiteral("Copydata->Seek1"), &e);
            lock.lock();
        }
        for (;;) {
            const qint64 n = source->read(buffer.get(), kCopyChunk);
            if (n < 0) {
                complete = false;
                break;
            }
            if (n > 0 && destination->write(buffer.get(), n) != n) {
                complete = false;
                CFileException e;
                if (!FileErrorOf(*destination, &e))
                    e = DiskFull(destination->fileName());
                destination->unsetError();
                lock.unlock();
                m_pKernel->ShowFileError(destination->fileName(), &e);
                lock.lock();
                break;
            }
            if (n < qint64(kCopyChunk))
                break;
        }
        source->close();
    }
    // The data file goes on where it was, open for reading and writing.
    if (!source->open(QIODevice::ReadWrite) || !source->seek(position)) {
        complete = false;
        const CFileException e = CFileException::FromFile(*source, errno);
        lock.unlock();
        m_pKernel->ShowFileError(QStringLiteral("Copydata->Seek2"), &e);
        lock.lock();
    }
    lock.unlock();
    ReportWriteFailure();
    return complete ? TRUE : FALSE;
}

// ---- Markers ----------------------------------------------------------------------------------------

LONG CDataMan::InsertTimeMarker(DWORD number)
{
    TAG_MARKER_OUT marker{};
    // Not under the block lock: an alarm of a block completion that holds it may be waiting for
    // this thread to insert its marker.
    const auto [block, start] = BlockAndStartTimes();
    marker.Time = block;
    marker.dwNumber = number;
    if (!m_bDontWriteData) {
        WriteRecord(&marker, zk::records::REC_MARKER);
        m_bSaved = 0;
    }
    return LONG(int64_t(marker.Time.nSec) - int64_t(start.nSec));
}

TAG_MARKER_TEXT CDataMan::MarkerTextRecord(const QString& text, DWORD number)
{
    TAG_MARKER_TEXT marker{};
    marker.dwNumber = number;
    CopyWideToAnsi(text, marker.szText, int(sizeof(marker.szText)));
    TerminateFixedText(marker.szText, int(sizeof(marker.szText)));
    return marker;
}

void CDataMan::InsertMarkerText(const QString& text, DWORD number)
{
    if (m_bDontWriteData)
        return;
    const TAG_MARKER_TEXT marker = MarkerTextRecord(text, number);
    WriteRecord(&marker, zk::records::REC_MARKER_TEXT);
    m_bSaved = 0;
}

// ---- Kernel members of the writer and the oscillograms ------------------------------------------------

void CKernel::D_SetDataFilePtr(QFile* file)
{
    if (m_pDataMan)
        m_pDataMan->SetDataFile(file);
}

void CKernel::D_SetSDOFilePtr(QFile* file)
{
    if (m_pDataMan)
        m_pDataMan->SetSdoFile(file);
}

int CKernel::D_WriteEvData(QFile* file)
{
    if (!m_pDataMan)
        return FALSE;
    const BOOL copied = m_pDataMan->CopyData(file);
    m_pDataMan->m_bSaved = copied;
    return copied;
}

void CKernel::D_WriteSdoWave()
{
    if (m_pDataMan)
        m_pDataMan->WriteSdoWave();
}

int CKernel::D_IsUnsavedData()
{
    return m_pDataMan && !m_pDataMan->m_bSaved ? TRUE : FALSE;
}

int CKernel::D_IsUnsavedSDO()
{
    return m_pDataMan && !m_pDataMan->m_bSdoSaved ? TRUE : FALSE;
}

void CKernel::D_UsePrefilter(int on)
{
    if (m_pDataMan)
        m_pDataMan->m_bUsePrefilter = on;
}

void CKernel::D_StopSDO()
{
    if (m_pDataMan)
        m_pDataMan->SetSdoStopped();
}

DWORD CKernel::D_GetOSCData(void** samples)
{
    if (!m_pDataMan) {
        if (samples)
            *samples = nullptr;
        return 0;
    }
    if (samples)
        *samples = m_pDataMan->m_OscData.data();
    return DWORD(m_pDataMan->m_OscData.size());
}

void* CKernel::D_GetOSCTemp()
{
    return m_pDataMan ? &m_pDataMan->m_OscTemp : nullptr;
}

int CKernel::D_GetOSCPowerMethod()
{
    return m_pDataMan ? int(m_pDataMan->m_OscTemp.wFormat) : 0;
}

LONG CKernel::H_InsertTimeMarker(DWORD value)
{
    return m_pDataMan ? m_pDataMan->InsertTimeMarker(value) : 0;
}

void CKernel::H_InsertMarkerText(QString* text, DWORD value)
{
    if (m_pDataMan && text)
        m_pDataMan->InsertMarkerText(*text, value);
}
