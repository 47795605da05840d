/*
 * Keeps recent filter records in a fixed array, oldest first, with m_nLastFilter as the index of
 * the newest and -1 for an empty history. Adding moves a repeated record to the newest place and
 * drops the oldest one when the array is full. A stored history is a file header, a count, a
 * record size and then the records. Loading and saving settle the file name first, then pass the
 * environment's kernel on for error display.
 */
#include "FilterHistory.h"

#include "FilterEnv.h"
#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "files/FileHeaders.h"
#include "files/FilePrompt.h"
#include "files/FileStrings.h"
#include "files/HeadReader.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"

#include <QFile>
#include "common/SaveFile.h"

#include <cerrno>
#include <cstring>

namespace
{

// A filter history of this sub-version, any version; a file too short for its header is not of
// this system.
constexpr SHeadRule kFltHead{.kind = FILE_KIND_FILTER,
                             .subVersion = {SVersionRule::equal, CFilterHistory::kSubVersion},
                             .shortText = filestr::IDS_WRONG_FILE_TYPE,
                             .kindText = zk::ids::IDS_NOT_FILTER_FILE};

// A file error through the kernel (its console and box), or a plain box without a kernel.
void ShowFileError(CKernel* kernel, const QString& path, const QFileDevice& file, int osError)
{
    const CFileException e = CFileException::FromFile(file, osError);
    if (kernel)
        kernel->ShowFileError(path, &e);
    else
        CMsgMan::ErrMsg(path + QLatin1Char('\n') + file.errorString());
}

} // namespace

CFilterHistory::CFilterHistory()
{
    std::memset(m_FilterHist, 0, sizeof(m_FilterHist));
}

bool CFilterHistory::Equal(const TAGFilterData& a, const TAGFilterData& b)
{
    // Compares raw bytes, padding included, so unused bytes of a record must be zeroed before
    // filling or equal filters will not match.
    return std::memcmp(&a, &b, sizeof(TAGFilterData)) == 0;
}

void CFilterHistory::Add(const TAGFilterData& rec)
{
    // A copy first: rec may be one of the history's own records.
    const TAGFilterData added = rec;
    int n = std::min(Count(), kSize);
    for (int j = 0; j < n; ++j) {
        if (!Equal(m_FilterHist[j], added))
            continue;
        // Closes the gap so the record can go back in at the end: with n = 5 and a match at j = 1,
        // records 2 to 4 move to 1 to 3 and the new one lands in slot 4.
        std::memmove(&m_FilterHist[j], &m_FilterHist[j + 1], size_t(n - j - 1) * sizeof(TAGFilterData));
        --n;
        break;
    }
    // Reached with n == kSize only when no duplicate was removed, so a repeated filter never
    // pushes out the oldest one.
    if (n == kSize) {
        std::memmove(&m_FilterHist[0], &m_FilterHist[1], size_t(kSize - 1) * sizeof(TAGFilterData));
        n = kSize - 1;
    }
    m_FilterHist[n] = added;
    m_nLastFilter = n;
}

int CFilterHistory::Read(const QString& path, CKernel* kernel)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        ShowFileError(kernel, path, file, errno);
        return 0;
    }
    const qint64 length = file.size();
    // Gives 1 for a full read, 0 for a short one and -1 for a device error that has already been
    // shown, so callers add a message only for 0.
    auto read = [&](void* to, qint64 bytes) -> int {
        errno = 0;
        const qint64 got = file.read(static_cast<char*>(to), bytes);
        if (got < 0) {
            ShowFileError(kernel, path, file, errno);
            return -1;
        }
        return got == bytes ? 1 : 0;
    };

    int osError = 0;
    const CHeadReader::Verdict head = CHeadReader::Read(file, kFltHead, nullptr, &osError);
    if (head == CHeadReader::kReadFailed) {
        ShowFileError(kernel, path, file, osError);
        return 0;
    }
    if (head != CHeadReader::kOk)
        return CHeadReader::Refuse(head, kFltHead);

    uint32_t sizes[2] = {}; // count, record size
    const int gotSizes = read(sizes, sizeof(sizes));
    if (gotSizes < 0)
        return 0;
    if (gotSizes == 0)
        return CMsgMan::ErrMsg(zk::ids::IDS_NOT_FILTER_FILE);
    const uint32_t count = sizes[0];
    const uint32_t recordSize = sizes[1];
    // The size field tells the two known layouts apart; it must be checked before the count is
    // used to measure the records.
    if (recordSize != FILTER_RECORD_SIZE && recordSize != FILTER_RECORD_SIZE_OLD) {
        // A record size this program does not know: an empty history.
        m_nLastFilter = -1;
        return 1;
    }
    // The count can be no more than the history holds and the records must all be in the file.
    if (count > uint32_t(kSize) || qint64(count) * recordSize > length - file.pos())
        return CMsgMan::ErrMsg(zk::ids::IDS_NOT_FILTER_FILE);

    // Records are gathered here first, so a failure halfway leaves the current history untouched.
    TAGFilterData records[kSize];
    std::memset(records, 0, sizeof(records));
    for (uint32_t i = 0; i < count; ++i) {
        // Each record starts its own full-size slot, whatever record size the file uses.
        const int got = read(&records[i], recordSize);
        if (got < 0)
            return 0;
        if (got == 0)
            return CMsgMan::ErrMsg(zk::ids::IDS_NOT_FILTER_FILE);
        // An older record has no over-long-duration condition.
        if (recordSize == FILTER_RECORD_SIZE_OLD)
            records[i].bLongDur = 0;
    }
    std::memcpy(m_FilterHist, records, sizeof(TAGFilterData) * count);
    // A count of 3 makes record 2 the newest; a count of 0 gives -1, the empty history.
    m_nLastFilter = int(count) - 1;
    return 1;
}

int CFilterHistory::Write(const QString& path, CKernel* kernel) const
{
    zk::CSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        ShowFileError(kernel, path, file, errno);
        return 0;
    }
    const uint32_t contr = kernel ? kernel->GetContrVersion() : 0;
    const uint32_t cpiid = kernel ? kernel->GetContrCPIIDVersion() : 0;
    const TAG_FILE_HEADER header =
        CFileHeaders::MakeFileHeader(FILE_KIND_FILTER, kVersion, kSubVersion, contr, 0, cpiid);
    const uint32_t count = uint32_t(std::clamp(Count(), 0, kSize));
    // The current record size is written even if the history came from a file with the old one.
    const uint32_t sizes[2] = {count, FILTER_RECORD_SIZE};
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char*>(&header), sizeof(header));
    bytes.append(reinterpret_cast<const char*>(sizes), sizeof(sizes));
    // Copying the array as one block relies on sizeof(TAGFilterData) being equal to
    // FILTER_RECORD_SIZE.
    bytes.append(reinterpret_cast<const char*>(m_FilterHist), qsizetype(count * FILTER_RECORD_SIZE));
    errno = 0;
    // The commit is tried only after every byte was accepted; either failure is shown and the
    // writing cancelled.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        ShowFileError(kernel, path, file, errno);
        file.cancelWriting();
        return 0;
    }
    return 1;
}

int CFilterHistory::LoadFilterHistory(IFilterEnv& env, const QString& path)
{
    QString name = path;
    // The prompt appears only for an empty path, and cancelling it returns 0 with the history
    // unchanged.
    if (name.isEmpty() && !CFilePrompt::Ask(&name, TRUE, zk::LoadString(zk::ids::IDS_FLT_FILTER),
                                            zk::LoadString(zk::ids::IDS_FLT_EXT), QString(), QString()))
        return 0;
    return Read(name, env.Kernel());
}

void CFilterHistory::SaveFilterHistory(IFilterEnv& env) const
{
    QString name;
    if (!CFilePrompt::Ask(&name, FALSE, zk::LoadString(zk::ids::IDS_FLT_FILTER),
                          zk::LoadString(zk::ids::IDS_FLT_EXT), QString(), QString()))
        return;
    Write(name, env.Kernel());
}
