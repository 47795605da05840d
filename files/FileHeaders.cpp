/*
 * Builds, checks, reads and writes the fixed-size heads at the start of measured-data and
 * oscillogram files: file header, measurement header and, for oscillograms, an oscillogram header,
 * in that order. Reads go through ReadHead at the file's current position, so the heads must be
 * read in stored order; the file header is then checked against one of two constant rules. Writes
 * go through WriteAll and Flush, which describe a failure in a CFileException for the caller
 * instead of showing it. AppendMarkerText works on a path of its own, adding a record behind a
 * finished measurement.
 */
#include "FileHeaders.h"
#include "FileStrings.h"
#include "HeadReader.h"

#include "kernel/DataMan.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/RecordStream.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace
{

constexpr int DISK_FULL_OS_ERROR = -1; // system code of a short write

// A measured-data file of any version up to this system's and any sub-version; an oscillogram file
// of any version up to this system's and sub-version 0.
constexpr SHeadRule kDataHead{.kind = FILE_KIND_DATA,
                              .version = {SVersionRule::atMost, DATA_FILE_VERSION},
                              .kindText = filestr::IDS_WRONG_KIND,
                              .versionText = filestr::IDS_WRONG_VERSION};
constexpr SHeadRule kSdoHead{.kind = FILE_KIND_SDO,
                             .version = {SVersionRule::atMost, SDO_FILE_VERSION},
                             .subVersion = {SVersionRule::equal, 0},
                             .kindText = filestr::IDS_WRONG_KIND,
                             .versionText = filestr::IDS_WRONG_VERSION};

// Keeps a file that ends early apart from a read that fails, because ReadHead reports just the
// second to the user.
enum class ReadResult { complete, shortRead, failed };

// Reads exactly size bytes unless the file ends first or a read fails; *osError receives errno
// right after a failed read.
ReadResult ReadExactly(QFile* file, void* buffer, qint64 size, int* osError)
{
    char* p = static_cast<char*>(buffer);
    qint64 done = 0;
    // One read may deliver less than was asked for without the file being at its end. For 100
    // bytes that arrive as 60 and 40, done goes 0, 60, 100. A size of 0 is complete at once.
    while (done < size) {
        // Successful calls do not clear errno, so without this an old code could be reported for
        // this read.
        errno = 0;
        const qint64 n = file->read(p + done, size - done);
        if (n < 0) {
            *osError = errno;
            return ReadResult::failed;
        }
        if (n == 0)
            return ReadResult::shortRead;
        done += n;
    }
    return ReadResult::complete;
}

// Reads a head (the readers read into a copy, so that a short or failed read leaves the caller's
// buffer as it was); a read error is shown for the file's path through the kernel (when given).
int ReadHead(QFile* file, void* buffer, qint64 size, CKernel* kernel)
{
    int osError = 0;
    switch (ReadExactly(file, buffer, size, &osError)) {
    case ReadResult::complete:
        return 1;
    case ReadResult::shortRead:
        return 0;
    case ReadResult::failed:
        break;
    }
    // Without a kernel the failure is not shown, but the caller still gets 0.
    if (kernel) {
        const CFileException e = CFileException::FromFile(*file, osError);
        kernel->ShowFileError(file->fileName(), &e);
    }
    return 0;
}

// Writes size bytes; on failure *error describes it.
bool WriteAll(QFile* file, const void* data, qint64 size, CFileException* error)
{
    errno = 0;
    const qint64 n = file->write(static_cast<const char*>(data), size);
    if (n == size)
        return true;
    // A negative count is a failed call, and errno tells why. A count that is merely too small,
    // such as 300 of 512 bytes, sets no reliable errno and is reported as a full disk.
    if (error) {
        *error = n < 0 ? CFileException::FromFile(*file, errno)
                       : CFileException(CFileException::diskFull, DISK_FULL_OS_ERROR, file->fileName());
    }
    return false;
}

// QFile buffers what it is given, so a write can succeed and the disk error appear only here.
// Success may not be reported before this has passed.
bool Flush(QFile* file, CFileException* error)
{
    errno = 0;
    if (file->flush())
        return true;
    if (error)
        *error = CFileException::FromFile(*file, errno);
    return false;
}

// With a null file there is no path or system error to take from it, so the exception carries just
// the cause and -1.
void NoFile(CFileException* error)
{
    if (error)
        *error = CFileException(CFileException::invalidFile, -1);
}

} // namespace

// ---- Building -------------------------------------------------------------------------------

TAG_FILE_HEADER CFileHeaders::MakeFileHeader(uint32_t kind, uint32_t version, uint32_t subVersion,
                                             uint32_t contrVersion, uint32_t flags,
                                             uint32_t contrCPIIDVersion)
{
    TAG_FILE_HEADER h;
    // The struct is written to the file byte for byte, so fields not set below and any padding
    // must hold zeros, not stack contents.
    std::memset(&h, 0, sizeof(h));
    h.dwMagic = ZK_FILE_MAGIC;
    h.dwVersion = version;
    h.dwSubVersion = subVersion;
    h.dwKind = kind;
    h.dwContrVersion = contrVersion;
    h.dwFlags = flags;
    h.dwContrCPIIDVersion = contrCPIIDVersion;
    return h;
}

TAG_FILE_HEADER CFileHeaders::MakeDataFileHeader(uint32_t contrVersion, int recordGain,
                                                 uint32_t contrCPIIDVersion)
{
    // Any nonzero recordGain becomes bit 0 of the flags, the bit CheckFileHeader returns as gain:
    // 5 is stored as 1 and read back as 1.
    return MakeFileHeader(FILE_KIND_DATA, DATA_FILE_VERSION, 0, contrVersion, recordGain ? 1u : 0u,
                          contrCPIIDVersion);
}

TAG_FILE_HEADER CFileHeaders::MakeSdoFileHeader(uint32_t contrVersion, uint32_t contrCPIIDVersion)
{
    // Sub-version 0 is the one value kSdoHead accepts, so a change here would make new oscillogram
    // files unreadable to CheckFileHeader.
    return MakeFileHeader(FILE_KIND_SDO, SDO_FILE_VERSION, 0, contrVersion, 0, contrCPIIDVersion);
}

void CFileHeaders::PrepareDataRecord(TAG_MEAS_HEADER* rec)
{
    if (!rec)
        return;
    rec->wChanged = 0;
    rec->wDataFileKind = 0;
    rec->dwLocMask = 0;
    // The whole field: a raw UTF-16 name with only its first byte cleared would still read as a
    // text.
    std::memset(rec->szLocGroup, 0, sizeof(rec->szLocGroup));
}

void CFileHeaders::ResetSdoHeader(TAG_SDO_HEADER* sdo, uint32_t oscSize, uint32_t din)
{
    if (!sdo)
        return;
    // This also sets dwFrames to 0, so the header starts with no frames counted.
    std::memset(sdo, 0, sizeof(*sdo));
    sdo->dwBufSize = oscSize;
    sdo->dwFrameHeaderSize = SDO_FRAME_HEADER_SIZE;
    sdo->dwDin = din;
}

// ---- Checking and reading ---------------------------------------------------------------------

int CFileHeaders::CheckFileHeader(const TAG_FILE_HEADER* header, int dataFile, int* gain, int32_t* sdoVersion)
{
    if (!header)
        return 0;
    const SHeadRule& rule = dataFile ? kDataHead : kSdoHead;
    const CHeadReader::Verdict verdict = CHeadReader::Check(*header, 0, rule);
    // On a refusal the result comes from Refuse, and neither gain nor sdoVersion is written.
    if (verdict != CHeadReader::kOk)
        return CHeadReader::Refuse(verdict, rule);
    // Each kind of file fills just its own output: gain for data, sdoVersion for oscillograms. The
    // other keeps the caller's value, so a caller should set both beforehand.
    if (dataFile) {
        if (gain)
            *gain = int(header->dwFlags & 1u);
    } else if (sdoVersion) {
        *sdoVersion = int32_t(header->dwVersion);
    }
    return 1;
}

int CFileHeaders::ReadFileHeader(QFile* file, TAG_FILE_HEADER* header, int dataFile, int* gain,
                                 int32_t* sdoVersion, CKernel* kernel)
{
    if (!file || !header)
        return 0;
    TAG_FILE_HEADER h;
    if (!ReadHead(file, &h, sizeof(h), kernel))
        return 0;
    *header = h;
    // The header has already been copied out, so a file refused by the check still leaves its
    // header with the caller; only a short or failed read leaves the buffer untouched.
    return CheckFileHeader(header, dataFile, gain, sdoVersion);
}

int CFileHeaders::ReadMeasHeader(QFile* file, TAG_MEAS_HEADER* rec, CKernel* kernel)
{
    if (!file || !rec)
        return 0;
    TAG_MEAS_HEADER r;
    // Nothing in the record is checked here. The file must stand right behind the file header,
    // where ReadFileHeader leaves it.
    if (!ReadHead(file, &r, sizeof(r), kernel))
        return 0;
    *rec = r;
    return 1;
}

int CFileHeaders::ReadSdoHeader(QFile* file, TAG_SDO_HEADER* sdo, int* frames, CKernel* kernel)
{
    if (!file || !sdo)
        return 0;
    TAG_SDO_HEADER s;
    if (!ReadHead(file, &s, sizeof(s), kernel))
        return 0;
    *sdo = s;
    if (frames)
        *frames = int(sdo->dwFrames);
    return 1;
}

// ---- Writing ----------------------------------------------------------------------------------

int CFileHeaders::WriteHeads(QFile* file, const TAG_FILE_HEADER& header, const TAG_MEAS_HEADER& rec,
                             const TAG_SDO_HEADER* sdo, CFileException* error)
{
    if (!file) {
        NoFile(error);
        return 0;
    }
    // Writing starts at the current position, without a seek. The first failure ends the chain, so
    // *error describes that one and no later head is written.
    if (!WriteAll(file, &header, sizeof(header), error) || !WriteAll(file, &rec, sizeof(rec), error))
        return 0;
    if (sdo && !WriteAll(file, sdo, sizeof(*sdo), error))
        return 0;
    return Flush(file, error) ? 1 : 0;
}

int CFileHeaders::RewriteMeasHeader(QFile* file, const TAG_MEAS_HEADER& rec, const TAG_SDO_HEADER* sdo,
                                    CFileException* error)
{
    if (!file) {
        NoFile(error);
        return 0;
    }
    // Remembered so that a caller in the middle of appending records can go on where it was after
    // the head has been updated.
    const qint64 position = file->pos();
    errno = 0;
    if (!file->seek(MEAS_HEADER_OFFSET)) {
        if (error)
            *error = CFileException::FromFile(*file, errno);
        return 0;
    }
    bool ok = WriteAll(file, &rec, sizeof(rec), error);
    // The oscillogram header directly follows the measurement header, so the one seek above serves
    // both.
    if (ok && sdo)
        ok = WriteAll(file, sdo, sizeof(*sdo), error);
    if (ok)
        ok = Flush(file, error);
    file->seek(position);
    return ok ? 1 : 0;
}

int CFileHeaders::AppendMarkerText(const QString& path, uint32_t startTime, uint32_t number, const QString& text,
                                   CFileException* error)
{
    QFile file(path);
    errno = 0;
    // ReadWrite does not truncate, so the existing content is there for the check below.
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = CFileException::FromFile(file, errno);
        return 0;
    }
    // Read without the readers' messages: a file that is not that measurement's is reported once,
    // as the caller reports a failed write.
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER rec{};
    // The kind and start time tie the file to the measurement, and the size test rejects one cut
    // off before the end of its head area. If a read falls short, the later conditions are not
    // evaluated.
    const bool ours = file.read(reinterpret_cast<char*>(&header), sizeof(header)) == qint64(sizeof(header)) &&
                      file.read(reinterpret_cast<char*>(&rec), sizeof(rec)) == qint64(sizeof(rec)) &&
                      header.dwKind == FILE_KIND_DATA && rec.dwStartTime == startTime &&
                      file.size() >= DATA_CONFIG_OFFSET;
    if (!ours) {
        if (error)
            *error = CFileException(CFileException::invalidFile, -1, path);
        return 0;
    }
    using namespace zk::records;
    // A record is this 4-byte header, holding type and length, followed by its body; both must be
    // written in this order.
    const uint32_t head = MakeRecordHeader(REC_MARKER_TEXT, RecordLength(REC_MARKER_TEXT));
    const TAG_MARKER_TEXT marker = CDataMan::MarkerTextRecord(text, number);
    errno = 0;
    // The two reads left the position behind the heads, so writing without this seek would
    // overwrite data there.
    if (!file.seek(file.size())) {
        if (error)
            *error = CFileException::FromFile(file, errno);
        return 0;
    }
    if (!WriteAll(&file, &head, sizeof(head), error) || !WriteAll(&file, &marker, sizeof(marker), error))
        return 0;
    // Flushed explicitly because the local QFile closes on return, when a write error could no
    // longer be passed to the caller.
    return Flush(&file, error) ? 1 : 0;
}
