/*
 * Reads and writes a project file as three blocks in a row: common header, project record, tree
 * records. Read fills local copies and hands them over at the end, so a failure at any step leaves
 * the caller's data alone. Write takes the record count from the vector, and commits the file only
 * after all blocks are written. A project with two tree items takes 96 + 636 + 2 * 520 = 1772
 * bytes.
 */
#include "ProjectFile.h"

#include "files/FileHeaders.h"
#include "files/HeadReader.h"

#include "common/TextField.h"
#include "kernel/FileException.h"

#include <QFile>
#include "common/SaveFile.h"

#include <cerrno>
#include <cstring>

namespace
{

// A project file of any version (every version holds the same records); the caller tells the
// refusals.
constexpr SHeadRule kZkpHead{.kind = CProjectFile::kKind, .magicText = 0, .kindText = 0, .versionText = 0};

} // namespace

CProjectFile::Result CProjectFile::Read(const QString& path, TAGProjectData* data,
                                        std::vector<TAGProjectTreeRec>* records, CFileException* error)
{
    QFile file(path);
    // Cleared so that an error number left by an earlier call is not reported as the reason for a
    // failed open.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = CFileException::FromFile(file, errno);
        return kOpenFailed;
    }
    auto readFailed = [&] {
        if (error)
            *error = CFileException(CFileException::endOfFile, -1, path);
        return kReadFailed;
    };
    static_assert(sizeof(TAG_FILE_HEADER) == kHeaderSize);
    // The project record is read from where this call leaves the file. A wrong magic or kind
    // returns without touching *error, unlike a short file.
    switch (CHeadReader::Read(file, kZkpHead, nullptr)) {
    case CHeadReader::kOk:
        break;
    case CHeadReader::kReadFailed:
    case CHeadReader::kShort:
        return readFailed();
    default:
        return kWrongKind;
    }
    TAGProjectData record{};
    if (file.read(reinterpret_cast<char*>(&record), sizeof record) != qint64(sizeof record))
        return readFailed();
    // The count must fit in what the file really holds before anything is allocated.
    const qint64 left = file.size() - file.pos();
    // The product is taken in 64 bits because a 32-bit count times 520 could wrap and pass. With
    // 1040 bytes left, a count of 2 passes and 3 is refused; extra bytes after the last record are
    // accepted.
    if (left < 0 || uint64_t(record.dwCount) * sizeof(TAGProjectTreeRec) > uint64_t(left))
        return readFailed();
    std::vector<TAGProjectTreeRec> tree(record.dwCount);
    const qint64 bytes = qint64(tree.size() * sizeof(TAGProjectTreeRec));
    if (bytes > 0 && file.read(reinterpret_cast<char*>(tree.data()), bytes) != bytes)
        return readFailed();
    if (data)
        *data = record;
    if (records)
        *records = std::move(tree);
    return kOk;
}

CProjectFile::Result CProjectFile::Write(const QString& path, const TAGProjectData& data,
                                         const std::vector<TAGProjectTreeRec>& records, CFileException* error)
{
    zk::CSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = CFileException::FromFile(file, errno);
        return kOpenFailed;
    }
    TAG_FILE_HEADER header{};
    header.dwMagic = ZK_FILE_MAGIC;
    header.dwVersion = 1;
    header.dwSubVersion = 0;
    header.dwKind = kKind;
    // A copy is changed, so the caller's record keeps its own open flag and count, and neither
    // reaches the file.
    TAGProjectData record = data;
    record.bOpen = 1;
    record.dwCount = uint32_t(records.size());
    std::memset(record.bReserved, 0, sizeof record.bReserved);
    const qint64 bytes = qint64(records.size() * sizeof(TAGProjectTreeRec));
    const bool written =
        file.write(reinterpret_cast<const char*>(&header), sizeof header) == qint64(sizeof header) &&
        file.write(reinterpret_cast<const char*>(&record), sizeof record) == qint64(sizeof record) &&
        (bytes == 0 || file.write(reinterpret_cast<const char*>(records.data()), bytes) == bytes);
    // A failed write or commit also returns kReadFailed. The error is taken from the file before
    // the writing is cancelled.
    if (!written || !file.commit()) {
        if (error)
            *error = CFileException::FromFile(file, errno);
        file.cancelWriting();
        return kReadFailed;
    }
    return kOk;
}

QString CProjectFile::Folder(const TAGProjectData& data)
{
    return CopyAnsiToWide(data.szFolder, int(sizeof data.szFolder));
}

QString CProjectFile::Name(const TAGProjectData& data)
{
    return CopyAnsiToWide(data.szName, int(sizeof data.szName));
}

void CProjectFile::SetFolder(TAGProjectData* data, const QString& folder)
{
    // The whole field goes to disk, so it is cleared first: a shorter name leaves no tail of the
    // longer one before it.
    std::memset(data->szFolder, 0, sizeof data->szFolder);
    CopyWideToAnsi(folder, data->szFolder, int(sizeof data->szFolder));
}

void CProjectFile::SetName(TAGProjectData* data, const QString& name)
{
    std::memset(data->szName, 0, sizeof data->szName);
    CopyWideToAnsi(name, data->szName, int(sizeof data->szName));
}

TAGProjectTreeRec CProjectFile::MakeRecord(const QString& parent, const QString& text)
{
    // Starts all zero, so an empty parent leaves szParent empty, the mark of a top-level item. The
    // link to the parent is its text, not an index.
    TAGProjectTreeRec r{};
    if (!parent.isEmpty())
        CopyWideToAnsi(parent, r.szParent, int(sizeof r.szParent));
    CopyWideToAnsi(text, r.szText, int(sizeof r.szText));
    return r;
}
