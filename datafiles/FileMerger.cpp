/*
 * Joins several measurements into one data file, one oscillogram file, or both. Merge checks the
 * names, reads every source's head, then runs the data stage and the oscillogram stage. Each stage
 * copies the first source's header area, appends the records or frames of all sources in the given
 * order, and finally seeks back to write the updated measurement record. Both results are
 * committed only after both stages have succeeded. Counters, marker offset, cancel flag and end
 * marks are members that the copying methods update, so Merge resets them first.
 */
#include "FileMerger.h"
#include "FileIo.h"

#include "FileIdentity.h"
#include "FilterStrings.h"
#include "StreamWalker.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"
#include "kernel/SdoFrame.h"
#include "platform/MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include "common/SaveFile.h"
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace zk::records;
namespace ids = zk::ids;
using zk::fileio::ReadAll;
using zk::fileio::WriteAll;

namespace
{

int Box(const QString& text, UINT type = MB_OK | MB_ICONERROR)
{
    return platform::MessageBox(text, zk::ModuleAppName(), type);
}

template <UINT Id>
QString Format(const QString& a)
{
    return zk::FormatString<Id>(a);
}

} // namespace

// The result file being written: its bytes counted for the progress, records gathered in blocks.
struct CFileMerger::SOut {
    SOut(QFileDevice& f, const QString& p) : file(f), path(p) {}
    // The count grows only after a complete write, so it stays equal to the offset in the file
    // where the next block goes.
    bool Write(const void* data, qint64 n)
    {
        if (!WriteAll(file, data, n))
            return false;
        written += uint64_t(n);
        return true;
    }
    // Gathers one record (head and payload); false when writing the block failed.
    bool Put(uint16_t kind, const void* payload, uint16_t length)
    {
        // The block is written once it reaches 65536 bytes, and always whole: with 65530 bytes
        // gathered, a 16-byte payload and its 4-byte head make 65550, which go out together. A
        // record is therefore never split between two blocks.
        const uint32_t head = MakeRecordHeader(kind, length);
        const size_t at = block.size();
        block.resize(at + 4 + length);
        std::memcpy(block.data() + at, &head, 4);
        std::memcpy(block.data() + at + 4, payload, length);
        return block.size() < kBlock || Flush();
    }
    // Put leaves a tail below the block size in memory, so this must be called once more after the
    // last record.
    bool Flush()
    {
        if (block.empty())
            return true;
        if (!Write(block.data(), qint64(block.size())))
            return false;
        block.clear();
        return true;
    }
    // Counts the gathered bytes too, so progress moves with each record and not only with each
    // block.
    uint64_t Position() const { return written + block.size(); }

    static constexpr size_t kBlock = 1 << 16;
    QFileDevice& file;
    QString path;
    uint64_t written = 0; // bytes of the file so far (the header area included)
    std::vector<char> block;
};

// osError must be the errno taken right after the failed call, since later calls may change it.
void CFileMerger::FileError(const QString& path, const QFileDevice& file, int osError) const
{
    const CFileException e = CFileException::FromFile(file, osError);
    if (m_pKernel)
        m_pKernel->ShowFileError(path, &e);
    else
        Box(path + QLatin1Char('\n') + file.errorString());
}

// Fills *head only when everything was read and checked; on failure it stays as it was. An expect
// of 1 demands a data file, 0 an oscillogram file, and a negative value accepts the kind the file
// itself states. An empty path fails without a message, and without a kernel no head is accepted,
// because the channel count comes from it.
bool CFileMerger::ReadFileHdr(const QString& path, SMergeHead* head, CKernel* kernel, int expect)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        if (kernel)
            kernel->ShowFileError(path, &e);
        return false;
    }
    SMergeHead h;
    h.nLength = uint64_t(file.size());
    if (!ReadAll(file, &h.Header, sizeof h.Header) || h.Header.dwMagic != ZK_FILE_MAGIC) {
        Box(zk::LoadString(filestr::IDS_WRONG_FILE_TYPE));
        return false;
    }
    // The kind read decides how the rest is read; a file of another kind is refused by the
    // check of a data file's header.
    h.bSdo = h.Header.dwKind == FILE_KIND_SDO;
    if (!CFileHeaders::CheckFileHeader(&h.Header, expect >= 0 ? expect : (h.bSdo ? 0 : 1)))
        return false;
    if (!ReadAll(file, &h.Rec, sizeof h.Rec) || (h.bSdo && !ReadAll(file, &h.Sdo, sizeof h.Sdo))) {
        Box(zk::LoadString(ids::IDS_DATA_DAMAGED));
        return false;
    }
    UINT channels = 0;
    if (!kernel || !kernel->DoOpenGetMaxChannel(&file, &channels, nullptr, nullptr, 0, nullptr)) {
        if (file.isOpen())
            Box(zk::LoadString(ids::IDS_DATA_DAMAGED));
        return false;
    }
    h.nChannels = channels;
    // The kernel's call has read up to the end of the header area, so the position it leaves is
    // where records or frames begin.
    h.nFirst = uint64_t(file.pos());
    // Merge and CopyFrames subtract nFirst from the length as unsigned numbers; a larger nFirst
    // would wrap to a huge size. Equality is allowed and means a source without records.
    if (h.nFirst > h.nLength) {
        Box(zk::LoadString(ids::IDS_DATA_DAMAGED));
        return false;
    }
    *head = h;
    return true;
}

// Looks at the volume of the folder, since the result itself may not exist yet. A volume that
// cannot be determined counts as not FAT, so no size limit is applied to it.
bool CFileMerger::IsFat(const QString& path) const
{
    QString fs;
    if (m_fnFileSystem) {
        fs = m_fnFileSystem(path);
    } else {
        const QStorageInfo volume(QFileInfo(path).absolutePath());
        if (volume.isValid())
            fs = QString::fromLatin1(volume.fileSystemType());
    }
    fs = fs.toLower();
    return fs == QStringLiteral("vfat") || fs == QStringLiteral("msdos") || fs == QStringLiteral("fat") ||
           fs == QStringLiteral("fat32");
}

bool CFileMerger::CancelConfirmed()
{
    if (!m_pProgress || !m_pProgress->IsCancelled())
        return false;
    if (Box(zk::LoadString(ids::IDS_END_OPERATION), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        return true;
    // After "No" the request is withdrawn; otherwise the question would come back with the very
    // next record.
    m_pProgress->ClearCancel();
    return false;
}

// Returns false only when the operator confirmed the end. The bar only moves forward, so each
// stage must reset m_nPercent before it starts. For example, 500 bytes of 2000 give 25; more bytes
// than expected stay at 100, as does an expected size of zero.
bool CFileMerger::Progress(uint64_t written, uint64_t expected)
{
    if (m_pProgress) {
        const int percent = expected ? int(std::min<uint64_t>(100, written * 100 / expected)) : 100;
        if (percent > m_nPercent) {
            m_nPercent = percent;
            m_pProgress->SetPos(percent);
        }
    }
    if (CancelConfirmed()) {
        m_bCancelled = true;
        return false;
    }
    return true;
}

// Writes the header area to out but only prepares *rec: the file still holds the first source's
// record until Merge overwrites it. The bytes bypass SOut, so the caller must set its count to
// nFirst.
bool CFileMerger::CreateResultFile(QFileDevice& out, const QString& outPath, const std::vector<SMergeHead>& heads,
                                   const std::vector<QString>& paths, TAG_MEAS_HEADER* rec)
{
    const SMergeHead& first = heads.front();
    const SMergeHead& last = heads.back();
    *rec = first.Rec;
    rec->dwStopTime = last.Rec.dwStopTime;
    // The data stage puts its own count here once the hits have been copied.
    rec->dwHitTotal = 0;
    rec->wDataFileKind = 3;
    // The time limit spans the series, in whole hours started.
    rec->dwMeasHours =
        (last.Rec.dwMeasHours * 3600u + last.Rec.dwMeasMinutes * 60u + last.Rec.dwStartTime - first.Rec.dwStartTime) /
            3600u +
        1u;
    // The minutes are already part of the hours above. With a first start at 1000, a last start at
    // 8200 and a last limit of 1 h 30 min, the sum is 5400 + 7200 = 12600 seconds, which gives 3 +
    // 1 = 4 hours.
    rec->dwMeasMinutes = 0;

    // The first source's header area, byte for byte.
    QFile src(paths.front());
    errno = 0;
    if (!src.open(QIODevice::ReadOnly)) {
        FileError(paths.front(), src, errno);
        return false;
    }
    std::vector<char> buffer(4096);
    for (uint64_t pos = 0; pos < first.nFirst;) {
        const qint64 n = qint64(std::min<uint64_t>(first.nFirst - pos, buffer.size()));
        if (!ReadAll(src, buffer.data(), n)) {
            FileError(paths.front(), src, errno);
            return false;
        }
        if (!WriteAll(out, buffer.data(), n)) {
            FileError(outPath, out, errno);
            return false;
        }
        pos += uint64_t(n);
    }
    return true;
}

// Copies the kinds of records named in the switch from one source, with hits brought to the
// current layout and markers renumbered. True also covers a confirmed cancel and a source cut in
// its last record, so the caller must look at m_bCancelled to tell whether to go on. The last
// records may still be in out's block on return.
bool CFileMerger::CopyRecords(QFile& src, const SMergeHead& head, SOut& out)
{
    CStreamWalker walker;
    if (!walker.Allocate()) {
        if (m_pKernel)
            m_pKernel->MemFailed(QStringLiteral("CConcaten::CopyRecords"), CRecordReader::kBufferBytes);
        return false;
    }
    if (!walker.Begin(&src, head.nFirst)) {
        FileError(src.fileName(), src, errno);
        return false;
    }
    uint32_t markers = 0;
    CStreamWalker::SRecord r{};
    for (;;) {
        const CStreamWalker::Result result = walker.Next(&r);
        if (result == CRecordReader::ReadError) {
            FileError(src.fileName(), src, errno);
            return false;
        }
        if (result != CRecordReader::Record) {
            if (result == CRecordReader::End)
                break;
            // Where reading stopped is said. A source cut inside its last record gives every
            // record before; a damaged head in the stream hides the records behind it, so no
            // result is made from the part before.
            Box(zk::FormatString<ids::IDS_SOURCE_CUT>(src.fileName(), QString::number(walker.StopPosition())));
            if (result == CRecordReader::Damaged)
                return false;
            break;
        }
        bool ok = true;
        bool timed = true; // every carried kind but the text marker starts with its time
        switch (r.nKind) {
        // Only the leading OLD_HIT_SIZE bytes come from the source; the fields the old record
        // lacks are set here, and the record goes out as an ordinary REC_HIT.
        case REC_OLD_HIT: {
            TAG_EV_DATA_OUT hit;
            std::memcpy(&hit, r.pPayload, OLD_HIT_SIZE);
            hit.nResult[2] = HIT_NO_VALUE;
            hit.nGain = 0;
            ok = out.Put(REC_HIT, &hit, sizeof hit);
            ++m_nHits;
            break;
        }
        case REC_HIT:
            ok = out.Put(r.nKind, r.pPayload, r.nLength);
            ++m_nHits;
            break;
        case REC_CH_INFO:
        case REC_PARAM:
        case REC_AVG:
        case REC_UNI_AVG:
        case REC_UNI_PARAM:
            ok = out.Put(r.nKind, r.pPayload, r.nLength);
            break;
        // Numbers run on through the series: if the first source held three markers, marker 1 of
        // the second becomes 4. If the second held two, the third source starts from an offset of
        // 5.
        case REC_MARKER: {
            TAG_MARKER_OUT marker;
            std::memcpy(&marker, r.pPayload, sizeof marker);
            marker.dwNumber += m_nMarkerOffset;
            ok = out.Put(r.nKind, &marker, sizeof marker);
            ++markers;
            ++m_nMarkers;
            break;
        }
        // The text takes the same offset as its marker, so the two still match by number. It is
        // not counted, or the offset would grow twice for one marker.
        case REC_MARKER_TEXT: {
            TAG_MARKER_TEXT text;
            std::memcpy(&text, r.pPayload, sizeof text);
            text.dwNumber += m_nMarkerOffset;
            ok = out.Put(r.nKind, &text, sizeof text);
            timed = false;
            break;
        }
        default:
            timed = false;
            break; // timer, radio and other records are not carried
        }
        if (!ok) {
            FileError(out.path, out.file, errno);
            return false;
        }
        // Remembers the time and source of the last record carried over, which tells how far a
        // partial result reaches.
        if (timed) {
            std::memcpy(&m_DataEnd.tLast, r.pPayload, sizeof m_DataEnd.tLast);
            m_DataEnd.bRecord = true;
            m_DataEnd.strSource = src.fileName();
        }
        if (!Progress(out.Position(), m_nExpectedData))
            break; // ended by the operator: what was copied stays
    }
    // Raised only after the whole source, so all its markers and texts are shifted by the same
    // amount.
    m_nMarkerOffset += markers;
    return true;
}

// Copies whole frames and rewrites the position each one stores about itself. A remainder too
// short for a frame head ends the loop without a message, while a frame with missing samples is
// reported and left out. Cancelling is checked between frames, so a frame is never left half
// written.
bool CFileMerger::CopyFrames(QFile& src, const SMergeHead& head, SOut& out)
{
    if (!src.seek(qint64(head.nFirst))) {
        FileError(src.fileName(), src, errno);
        return false;
    }
    const uint64_t length = uint64_t(src.size());
    std::vector<char> samples(1 << 20);
    for (uint64_t pos = head.nFirst; length - pos >= sizeof(TAG_SDO_FRAME);) {
        TAG_SDO_FRAME frame;
        if (!ReadAll(src, &frame, sizeof frame)) {
            FileError(src.fileName(), src, errno);
            return false;
        }
        const uint64_t bytes = uint64_t(frame.nPoints) * 2;
        // Each point takes two bytes: with 300 bytes left behind the frame head, 200 points would
        // need 400, so the frame is cut. Checking before anything is written keeps its head out of
        // the result, and keeps pos from passing length.
        if (bytes > length - pos - sizeof frame) {
            // The last frame is cut short: the frames before it are the source's.
            Box(zk::FormatString<ids::IDS_SOURCE_CUT>(src.fileName(), QString::number(pos)));
            break;
        }
        // Taken before the head is written, as the frame must name its own start in the result.
        // Offset 4294967396, for example, is stored as low 100 and high 1.
        const uint64_t at = out.Position();
        frame.dwPosLow = uint32_t(at);
        frame.dwPosHigh = uint32_t(at >> 32);
        if (!out.Write(&frame, sizeof frame)) {
            FileError(out.path, out.file, errno);
            return false;
        }
        // Samples pass through a buffer of 1048576 bytes, so memory use does not depend on the
        // frame: 3000000 bytes go as two full parts and one of 902848.
        for (uint64_t done = 0; done < bytes;) {
            const qint64 n = qint64(std::min<uint64_t>(bytes - done, samples.size()));
            if (!ReadAll(src, samples.data(), n)) {
                FileError(src.fileName(), src, errno);
                return false;
            }
            if (!out.Write(samples.data(), n)) {
                FileError(out.path, out.file, errno);
                return false;
            }
            done += uint64_t(n);
        }
        pos += sizeof frame + bytes;
        ++m_nFrames;
        m_SdoEnd.tLast = frame.Time;
        m_SdoEnd.bRecord = true;
        m_SdoEnd.strSource = src.fileName();
        if (!Progress(out.Position(), m_nExpectedSdo))
            break; // ended by the operator: the frames copied stay
    }
    return true;
}

// Refused means nothing was opened for writing; Failed means an error ended the run; Partial means
// the operator ended it and the results hold what was copied until then. The order of sources is
// the order in the results, and it also decides whose header is taken and whose stop time is used,
// so the caller must pass them by time.
CFileMerger::Result CFileMerger::Merge(const std::vector<SSource>& sources, bool dataOn, const QString& dataResult,
                                       bool sdoOn, const QString& sdoResult)
{
    m_nExpectedData = m_nExpectedSdo = 0;
    m_nHits = 0;
    m_nFrames = 0;
    m_nMarkers = 0;
    m_nMarkerOffset = 0;
    m_bCancelled = false;
    m_bDataStage = m_bSdoStage = false;
    m_DataEnd = m_SdoEnd = SEnd{};

    // No result where a source stands, and not both results in one file.
    using zk::fileid::SameFile;
    for (const SSource& s : sources) {
        for (const QString& source : {s.data, s.sdo}) {
            const bool data = dataOn && SameFile(dataResult, source);
            if (data || (sdoOn && SameFile(sdoResult, source))) {
                Box(Format<ids::IDS_MRG_RESULT_LISTED>(zk::LoadString(data ? ids::IDS_DATA_EXT : ids::IDS_SDO_EXT)));
                return Refused;
            }
        }
    }
    if (dataOn && sdoOn && SameFile(dataResult, sdoResult)) {
        Box(Format<ids::IDS_RESULTS_EQUAL>(dataResult));
        return Refused;
    }

    // The heads of every source, read before anything is written.
    std::vector<SMergeHead> dataHeads, sdoHeads;
    std::vector<QString> dataPaths, sdoPaths;
    for (const SSource& s : sources) {
        SMergeHead h;
        if (dataOn && !s.data.isEmpty()) {
            if (!ReadFileHdr(s.data, &h, m_pKernel, 1))
                return Failed;
            if (h.nFirst > 0) {
                dataHeads.push_back(h);
                dataPaths.push_back(s.data);
            }
        }
        if (sdoOn && !s.sdo.isEmpty()) {
            if (!ReadFileHdr(s.sdo, &h, m_pKernel, 0))
                return Failed;
            if (h.nFirst > 0) {
                sdoHeads.push_back(h);
                sdoPaths.push_back(s.sdo);
            }
        }
    }
    // A data result needs at least two data files, but a single oscillogram file is enough for an
    // oscillogram result. A stage that does not qualify is dropped, and the other still runs.
    const bool dataStage = dataOn && !dataResult.isEmpty() && dataHeads.size() >= 2;
    const bool sdoStage = sdoOn && !sdoResult.isEmpty() && !sdoHeads.empty();
    if (!dataStage && !sdoStage)
        return Refused;
    // The first source counts with its header area, the others only with what follows theirs:
    // lengths 1000 and 800 with 100-byte header areas give 1000 + 700 = 1700. Records that are not
    // carried make the real result smaller.
    for (size_t i = 0; i < dataHeads.size(); ++i)
        m_nExpectedData += i == 0 ? dataHeads[i].nLength : dataHeads[i].nLength - dataHeads[i].nFirst;
    for (size_t i = 0; i < sdoHeads.size(); ++i)
        m_nExpectedSdo += i == 0 ? sdoHeads[i].nLength : sdoHeads[i].nLength - sdoHeads[i].nFirst;

    // A FAT volume holds no file of 4 GB or more.
    constexpr uint64_t kFatLimit = 4294967295u;
    // The volume is asked for only when the expected size is over the limit.
    const bool dataTooLarge = dataStage && m_nExpectedData > kFatLimit && IsFat(dataResult);
    if (dataTooLarge || (sdoStage && m_nExpectedSdo > kFatLimit && IsFat(sdoResult))) {
        Box(zk::FormatString<ids::IDS_MRG_TOO_LARGE>(dataTooLarge ? dataResult : sdoResult,
                                                     dataTooLarge ? m_nExpectedData : m_nExpectedSdo, kFatLimit));
        return Refused;
    }

    // The progress window lives for the run; without one the merge goes on (and cannot be
    // cancelled).
    struct SClose {
        // Runs on every return below: closes the window if it is open and puts back the caller's
        // pointer, which is set to null when the window fails to open.
        CFileMerger* self;
        IFilterProgress* original;
        ~SClose()
        {
            if (self->m_pProgress)
                self->m_pProgress->Close();
            self->m_pProgress = original;
        }
    } close{this, m_pProgress};
    if (m_pProgress && !m_pProgress->Open(dataStage ? ids::IDS_MRG_DATA_STAGE : ids::IDS_MRG_SDO_STAGE))
        m_pProgress = nullptr;

    zk::CSaveFile dataOut(dataResult), sdoOut(sdoResult);
    TAG_MEAS_HEADER rec;
    std::memset(&rec, 0, sizeof rec);
    const auto openResult = [&](zk::CSaveFile& f, const QString& path) {
        errno = 0;
        if (f.open(QIODevice::WriteOnly))
            return true;
        FileError(path, f, errno);
        return false;
    };

    if (dataStage) {
        m_nPercent = 0;
        if (m_pProgress)
            m_pProgress->SetPos(0);
        if (!openResult(dataOut, dataResult) || !CreateResultFile(dataOut, dataResult, dataHeads, dataPaths, &rec))
            return Failed;
        SOut out(dataOut, dataResult);
        // CreateResultFile has already written this many bytes; without them the progress would
        // lag behind the file.
        out.written = dataHeads.front().nFirst;
        for (size_t i = 0; i < dataPaths.size() && !m_bCancelled; ++i) {
            if (m_pProgress)
                m_pProgress->SetStatus(QFileInfo(dataPaths[i]).fileName());
            QFile src(dataPaths[i]);
            errno = 0;
            if (!src.open(QIODevice::ReadOnly)) {
                FileError(dataPaths[i], src, errno);
                return Failed;
            }
            if (!CopyRecords(src, dataHeads[i], out))
                return Failed;
        }
        // Must come before the seek below, or the gathered tail would be written behind the header
        // record, over the first records.
        if (!out.Flush()) {
            FileError(dataResult, dataOut, errno);
            return Failed;
        }
        m_DataEnd.bCut = m_bCancelled;
        // MEAS_NO_HIT_TOTAL marks a file without a count, so zero hits give that mark and a real
        // count is capped one below it.
        rec.dwHitTotal = m_nHits ? uint32_t(std::min<uint64_t>(m_nHits, MEAS_NO_HIT_TOTAL - 1)) : MEAS_NO_HIT_TOTAL;
        // The data result names its oscillogram file (the whole field is cleared without one).
        std::memset(rec.szSdoFile, 0, sizeof rec.szSdoFile);
        if (sdoStage) {
            CopyWideToAnsi(QFileInfo(sdoResult).fileName(), rec.szSdoFile, 255);
            rec.dwNoSdo = 0;
        } else {
            rec.dwNoSdo = 1;
        }
        if (!dataOut.seek(MEAS_HEADER_OFFSET) || !WriteAll(dataOut, &rec, sizeof rec)) {
            FileError(dataResult, dataOut, errno);
            return Failed;
        }
    }

    if (sdoStage) {
        // CreateResultFile refills rec from the oscillogram sources, so the data result's record
        // is kept aside first.
        const TAG_MEAS_HEADER dataRec = rec;
        m_nPercent = 0;
        if (m_pProgress && dataStage) {
            m_pProgress->Close();
            if (!m_pProgress->Open(ids::IDS_MRG_SDO_STAGE))
                m_pProgress = nullptr;
        }
        if (m_pProgress)
            m_pProgress->SetPos(0);
        if (!openResult(sdoOut, sdoResult) || !CreateResultFile(sdoOut, sdoResult, sdoHeads, sdoPaths, &rec))
            return Failed;
        // With a data result the oscillogram result carries its record.
        if (dataStage)
            rec = dataRec;
        SOut out(sdoOut, sdoResult);
        // The frames take their stored positions from this count, so a wrong start would make
        // every one of them point to the wrong place.
        out.written = sdoHeads.front().nFirst;
        uint32_t bufSize = 0;
        // If the operator ended the data stage, no source is copied here; the oscillogram result
        // then consists of the header area alone and is still marked as cut.
        for (size_t i = 0; i < sdoPaths.size() && !m_bCancelled; ++i) {
            bufSize = std::max(bufSize, sdoHeads[i].Sdo.dwBufSize);
            if (m_pProgress)
                m_pProgress->SetStatus(QFileInfo(sdoPaths[i]).fileName());
            QFile src(sdoPaths[i]);
            errno = 0;
            if (!src.open(QIODevice::ReadOnly)) {
                FileError(sdoPaths[i], src, errno);
                return Failed;
            }
            if (!CopyFrames(src, sdoHeads[i], out))
                return Failed;
        }
        m_SdoEnd.bCut = m_bCancelled;
        std::memset(rec.szDataFile, 0, sizeof rec.szDataFile);
        if (dataStage) {
            CopyWideToAnsi(QFileInfo(dataResult).fileName(), rec.szDataFile, 255);
            rec.dwNoData = 0;
        } else {
            rec.dwNoData = 1;
        }
        // The summary: the frames copied, the result's real length and the largest buffer size.
        TAG_SDO_HEADER sdo = sdoHeads.front().Sdo;
        sdo.dwFrames = m_nFrames;
        // The stored length has 32 bits, so a larger file gets the largest value instead of a
        // wrapped one. CopyFrames writes without gathering, so out.written is the full length
        // here.
        sdo.dwFileLength = uint32_t(std::min<uint64_t>(out.written, UINT32_MAX));
        sdo.dwBufSize = bufSize;
        // The two structures lie one behind the other, in the order in which ReadFileHdr reads
        // them.
        if (!sdoOut.seek(MEAS_HEADER_OFFSET) || !WriteAll(sdoOut, &rec, sizeof rec) || !WriteAll(sdoOut, &sdo, sizeof sdo)) {
            FileError(sdoResult, sdoOut, errno);
            return Failed;
        }
    }

    errno = 0;
    if (dataStage && !dataOut.commit()) {
        FileError(dataResult, dataOut, errno);
        return Failed;
    }
    if (sdoStage && !sdoOut.commit()) {
        // Saved before the removal, which may change errno.
        const int error = errno;
        if (dataStage)
            QFile::remove(dataResult); // no data result that names a missing oscillogram file
        FileError(sdoResult, sdoOut, error);
        return Failed;
    }
    // Set only after the commits, so after a failure both flags are still false.
    m_bDataStage = dataStage;
    m_bSdoStage = sdoStage;
    return m_bCancelled ? Partial : Done;
}
