/*
 * Holds the alarm records in one vector and works on it by row index: filling it from an array, a
 * configuration block or an .alr file, rearranging selected rows, and turning a record into the
 * texts of its row. FromBlock and LoadFile fill a second vector and swap it in as their last step,
 * whereas SetAlarmData empties the list before it tries the new records. The commands on a
 * selection first pass it through ValidSelection, and Copy and the moves answer with row indices
 * that the caller can select again. The row functions are static and work from one record and an
 * SRowEnv alone.
 */
#include "AlarmList.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "common/SaveFile.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "desk/DeskStrings.h"
#include "files/FileHeaders.h"
#include "files/FileStrings.h"
#include "files/HeadReader.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace
{

// Records are stored as raw memory, so this size is part of both the file and the block layout;
// changing TAGAlarmData changes both. The 64-bit type keeps a product with a 32-bit count from
// wrapping.
constexpr uint64_t kRecordBytes = sizeof(TAGAlarmData);
// LoadFile reads the count and then the records without seeking, so the offset used in its length
// check has to equal header plus count: 96 + 4 = 100.
static_assert(CAlarmList::FILE_RECORDS_OFFSET == int64_t(sizeof(TAG_FILE_HEADER)) + 4);

// An alarm list of version 1.0 exactly; a file of another kind is no alarm list.
constexpr SHeadRule kAlrHead{.kind = FILE_KIND_ALARMS,
                             .version = {SVersionRule::equal, CAlarmList::FILE_VERSION},
                             .subVersion = {SVersionRule::equal, CAlarmList::FILE_SUB_VERSION}};

} // namespace

CAlarmList::CAlarmList(CKernel* kernel) : m_pKernel(kernel) {}

void CAlarmList::FileError(const QString& path, int cause, int osError) const
{
    if (!m_pKernel)
        return;
    // The exception is not thrown; it only carries the cause and the system error to the kernel.
    const CFileException e(cause, osError, path);
    m_pKernel->ShowFileError(path, &e);
}

void CAlarmList::MemoryFailed(const QString& place, uint64_t bytes) const
{
    // A size beyond 32 bits is reported as 0xFFFFFFFF instead of wrapping to a small number.
    if (m_pKernel)
        m_pKernel->MemFailed(place, UINT(std::min<uint64_t>(bytes, 0xFFFFFFFFu)));
}

BOOL CAlarmList::SetAlarmData(UINT count, const TAGAlarmData* records, const QString& place)
{
    // The old records go first, so records must not point into this list.
    m_Records.clear();
    // A null pointer counts as an empty array whatever the count, and that is a success.
    if (count == 0 || !records)
        return TRUE;
    try {
        m_Records.assign(records, records + count);
    } catch (const std::bad_alloc&) {
        m_Records.clear();
        MemoryFailed(place, uint64_t(count) * kRecordBytes);
        return FALSE;
    }
    return TRUE;
}

// ---- Configuration block 12 ----------------------------------------------------------------------

bool CAlarmList::FromBlock(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < kRecordBytes)
        return false;
    std::vector<TAGAlarmData> records;
    try {
        // The division drops a partial record at the end: two and a half records' worth of bytes
        // gives two.
        records.resize(length / kRecordBytes);
    } catch (const std::bad_alloc&) {
        MemoryFailed(QStringLiteral("CAlarmList::FromBlock"), length);
        return false;
    }
    // Copying the bytes, rather than casting the pointer, means the block needs no particular
    // alignment.
    std::memcpy(records.data(), bytes, records.size() * kRecordBytes);
    m_Records.swap(records);
    return true;
}

std::vector<uint8_t> CAlarmList::ToBlock() const
{
    // No count is stored, since FromBlock derives it from the length. An empty list gives an empty
    // block, which FromBlock answers with false.
    std::vector<uint8_t> block(m_Records.size() * kRecordBytes);
    if (!block.empty())
        std::memcpy(block.data(), m_Records.data(), block.size());
    return block;
}

// ---- The manager's commands ------------------------------------------------------------------------

std::vector<UINT> CAlarmList::ValidSelection(const std::vector<UINT>& selection) const
{
    std::vector<UINT> rows;
    for (UINT row : selection)
        if (row < m_Records.size())
            rows.push_back(row);
    // Sorting has to come before unique, which drops only neighbouring duplicates, and the moves
    // need ascending rows to find their runs. With four records, {3, 1, 3, 9} becomes {1, 3}.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CAlarmList::Append(const TAGAlarmData& record)
{
    try {
        // push_back leaves the vector unchanged when it cannot grow, so -1 means that nothing was
        // added.
        m_Records.push_back(record);
    } catch (const std::bad_alloc&) {
        MemoryFailed(QStringLiteral("CAlarmMan::OnAdd"), (m_Records.size() + 1) * kRecordBytes);
        return -1;
    }
    return int(m_Records.size() - 1);
}

bool CAlarmList::Remove(const std::vector<UINT>& selection)
{
    const std::vector<UINT> rows = ValidSelection(selection);
    if (rows.empty())
        return false;
    std::vector<bool> gone(m_Records.size(), false);
    for (UINT row : rows)
        gone[row] = true;
    // Closes the gaps in one pass. kept never overtakes i, so a record is read before its place is
    // overwritten: removing rows {1, 3} from A B C D E leaves A C E.
    size_t kept = 0;
    for (size_t i = 0; i < m_Records.size(); ++i)
        if (!gone[i])
            m_Records[kept++] = m_Records[i];
    m_Records.resize(kept);
    return true;
}

std::vector<UINT> CAlarmList::Copy(const std::vector<UINT>& selection)
{
    const std::vector<UINT> rows = ValidSelection(selection);
    std::vector<UINT> copies;
    if (rows.empty())
        return copies;
    // All memory is reserved before anything is copied, so a failed allocation returns no rows and
    // leaves m_Records untouched.
    std::vector<TAGAlarmData> grown;
    try {
        grown.reserve(m_Records.size() + rows.size());
        copies.reserve(rows.size());
    } catch (const std::bad_alloc&) {
        MemoryFailed(QStringLiteral("CAlarmMan::OnCopy"), (m_Records.size() + rows.size()) * kRecordBytes);
        return {};
    }
    grown = m_Records;
    for (UINT row : rows) {
        // The size before the push is the row the copy will get: with five records, copying {1, 3}
        // returns {5, 6}.
        copies.push_back(UINT(grown.size()));
        grown.push_back(m_Records[row]);
    }
    m_Records.swap(grown);
    return copies;
}

std::vector<UINT> CAlarmList::MoveUp(const std::vector<UINT>& selection)
{
    std::vector<UINT> rows = ValidSelection(selection);
    // Runs from the top down: a run starting at row 0 stays.
    for (size_t i = 0; i < rows.size();) {
        // The run is rows[i] up to but not including rows[end]; {1, 2, 4} splits into 1-2 and 4.
        size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        const UINT first = rows[i];
        const UINT last = rows[end - 1];
        // Row 0 has nothing above it, and first - 1 would wrap. Otherwise A B C D with rows {1, 2}
        // becomes B C A D, and the rows become {0, 1}. A rotation touches only its run and the
        // unselected row above, so the indices of later runs stay valid.
        if (first > 0) {
            // The row above the run goes below it.
            std::rotate(m_Records.begin() + first - 1, m_Records.begin() + first,
                        m_Records.begin() + last + 1);
            for (size_t k = i; k < end; ++k)
                --rows[k];
        }
        i = end;
    }
    return rows;
}

std::vector<UINT> CAlarmList::MoveDown(const std::vector<UINT>& selection)
{
    std::vector<UINT> rows = ValidSelection(selection);
    const UINT count = UINT(m_Records.size());
    // Runs from the bottom up: a run ending at the last row stays.
    for (size_t e = rows.size(); e > 0;) {
        // Here the run is found from its lower end and spans rows[begin] to rows[e - 1].
        size_t begin = e - 1;
        while (begin > 0 && rows[begin - 1] + 1 == rows[begin])
            --begin;
        const UINT first = rows[begin];
        const UINT last = rows[e - 1];
        // With A B C D and rows {1, 2}, D passes above the run, giving A D B C and rows {2, 3}.
        // Rows {2, 3} would stay, because 3 + 1 is not below the count of 4.
        if (last + 1 < count) {
            // The row below the run goes above it.
            std::rotate(m_Records.begin() + first, m_Records.begin() + last + 1,
                        m_Records.begin() + last + 2);
            for (size_t k = begin; k < e; ++k)
                ++rows[k];
        }
        e = begin;
    }
    return rows;
}

// ---- The manager's rows ------------------------------------------------------------------------------

bool CAlarmList::IsSoundPlayable(const TAGAlarmData& a, const SRowEnv& env)
{
    if (!a.bSound || !env.bAudioOutput)
        return false;
    // A name made only of blanks is trimmed to nothing and counts as no file. The callback is
    // tested before use, since calling an empty std::function throws.
    const QString path = CopyAnsiToWide(a.szSound, int(sizeof a.szSound)).trimmed();
    return !path.isEmpty() && env.fileExists && env.fileExists(path);
}

namespace
{

// The picture group a row names and the section's name: the group itself for all its sections
// (whatever the flag), else the picture group that shows a usable section.
bool RowSection(const TAGAlarmData& a, const CAlarmList::SRowEnv& env, uint32_t* group, QString* name)
{
    // Group indices run from 0 to nGroups - 1. Whenever the result is false, *group has not been
    // written.
    if (a.nGroup >= env.nGroups)
        return false;
    // This case comes before the flag test, so a row with nPicture off still shows its group;
    // IsSectionUsable tests the flag itself.
    if (a.nSection == -2) {
        *group = a.nGroup;
        *name = zk::LoadString(desk::IDS_ALL_SECTIONS);
        return true;
    }
    if (a.nSection < 0 || !a.nPicture || !env.section)
        return false;
    // The lookup may name a group other than a.nGroup, so its answer gets a range check of its
    // own.
    uint32_t picture = 0;
    if (!env.section(a.nGroup, a.nSection, name, &picture) || picture >= env.nGroups)
        return false;
    *group = picture;
    return true;
}

QString Mark(bool on, bool works)
{
    // Three states: switched off gives "--", on and working gives "+", and on without being able
    // to work gives "-- ( + )".
    if (!on)
        return QStringLiteral("--");
    return works ? QStringLiteral("+") : QStringLiteral("-- ( + )");
}

} // namespace

bool CAlarmList::IsSectionUsable(const TAGAlarmData& a, const SRowEnv& env)
{
    uint32_t group = 0;
    QString name;
    return a.nPicture && RowSection(a, env, &group, &name);
}

QStringList CAlarmList::RowTexts(const TAGAlarmData& a, const SRowEnv& env)
{
    const bool playable = IsSoundPlayable(a, env);
    const bool usable = IsSectionUsable(a, env);
    QStringList t;
    // An enabled alarm needs at least one working outcome to show a plain "+". If its only one is
    // a sound whose file is missing, both this column and the sound column show "-- ( + )".
    t << Mark(a.bEnabled, playable || a.bMarker || usable);
    t << CopyAnsiToWide(a.szName, int(sizeof a.szName));
    t << Mark(a.bSound, playable);
    t << CopyAnsiToWide(a.szSound, int(sizeof a.szSound));
    t << (a.bMarker ? QStringLiteral("+") : QStringLiteral("--"));
    t << Mark(a.nPicture, usable);
    uint32_t group = 0;
    QString section;
    if (RowSection(a, env, &group, &section)) {
        const QString name = env.groupName ? env.groupName(group) : QString();
        // Groups are shown counting from 1: index 0 named X among five groups gives "1.X / 5".
        // Passing all three strings to one arg call keeps a % in a group name from being taken as
        // a placeholder.
        t << QStringLiteral("%1.%2 / %3").arg(QString::number(group + 1), name, QString::number(env.nGroups)) << section;
    } else {
        // Two empty texts hold the places of window and section, so the action stays in the ninth
        // column.
        t << QString() << QString();
    }
    t << (usable ? (a.bPutOut ? QStringLiteral("Off") : QStringLiteral("On")) : QString());
    return t;
}

// ---- Alarm list files --------------------------------------------------------------------------------

bool CAlarmList::PromptFile(QString* path, bool open, const QString& filter, const QString& ext)
{
    if (!path)
        return false;
    platform::FileNameRequest request;
    request.mode = open ? platform::FileNameRequest::openFile : platform::FileNameRequest::saveFile;
    request.filter = filter;
    request.defaultExt = ext;
    // When saving, only the folder is taken from *path and the name starts empty.
    request.fileName = open ? *path : QString();
    request.folder = path->isEmpty() ? QString() : QFileInfo(*path).absolutePath();
    return platform::AskFileName(request, path);
}

bool CAlarmList::LoadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // errno is copied at once, because later calls may change it.
        const int osError = errno;
        const CFileException e = CFileException::FromFile(file, osError);
        FileError(path, e.m_cause, e.m_lOsError);
        return false;
    }
    // The header: the system's magic and the alarm list kind, then version 1.0.
    TAG_FILE_HEADER header{};
    uint32_t count = 0;
    int osError = 0;
    // The verdicts part three ways: a failed read reports the system's error, a short file reports
    // its end, and any other refusal is explained by Refuse.
    const CHeadReader::Verdict head = CHeadReader::Read(file, kAlrHead, &header, &osError);
    if (head == CHeadReader::kReadFailed) {
        const CFileException e = CFileException::FromFile(file, osError);
        FileError(path, e.m_cause, e.m_lOsError);
        return false;
    }
    if (head == CHeadReader::kShort) {
        FileError(path, CFileException::endOfFile, -1);
        return false;
    }
    if (head != CHeadReader::kOk) {
        CHeadReader::Refuse(head, kAlrHead);
        return false;
    }
    if (file.read(reinterpret_cast<char*>(&count), sizeof count) != qint64(sizeof count)) {
        FileError(path, CFileException::endOfFile, -1);
        return false;
    }
    // The count must describe the file exactly: a shorter file was cut, a longer one is no list
    // of these records (64-bit: no count wraps round to the file's length).
    const uint64_t expected = uint64_t(FILE_RECORDS_OFFSET) + uint64_t(count) * kRecordBytes;
    // An empty list is a file of exactly 100 bytes. Comparing lengths before the resize keeps a
    // huge count in a short file from requesting that much memory.
    const uint64_t length = uint64_t(file.size());
    if (length < expected) {
        FileError(path, CFileException::endOfFile, -1);
        return false;
    }
    if (length > expected) {
        CMsgMan::ErrMsg(filestr::IDS_WRONG_FILE_TYPE);
        return false;
    }
    std::vector<TAGAlarmData> records;
    try {
        records.resize(count);
    } catch (const std::bad_alloc&) {
        MemoryFailed(QStringLiteral("CAlarmMan::LoadAlarmFile"), uint64_t(count) * kRecordBytes);
        return false;
    }
    const qint64 bytes = qint64(uint64_t(count) * kRecordBytes);
    const qint64 read = bytes ? file.read(reinterpret_cast<char*>(records.data()), bytes) : 0;
    if (read != bytes) {
        // A negative result is a read error, while a smaller count means the data ended early even
        // though the length matched above.
        if (read < 0) {
            const CFileException e = CFileException::FromFile(file, errno);
            FileError(path, e.m_cause, e.m_lOsError);
        } else {
            FileError(path, CFileException::endOfFile, -1);
        }
        return false;
    }
    m_Records.swap(records);
    return true;
}

bool CAlarmList::SaveFile(const QString& path) const
{
    zk::CSaveFile file(path);
    // Reports the error and returns false, so callers can return its result directly. A cause of
    // none is replaced by the generic one, so a failure is not reported as no error.
    auto failed = [&] {
        const CFileException e = CFileException::FromFile(file, errno);
        FileError(path, e.m_cause == CFileException::none ? CFileException::genericException : e.m_cause,
                  e.m_lOsError);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    const TAG_FILE_HEADER header =
        CFileHeaders::MakeFileHeader(FILE_KIND_ALARMS, FILE_VERSION, FILE_SUB_VERSION);
    const uint32_t count = uint32_t(m_Records.size());
    const qint64 bytes = qint64(m_Records.size() * kRecordBytes);
    if (file.write(reinterpret_cast<const char*>(&header), sizeof header) != qint64(sizeof header) ||
        file.write(reinterpret_cast<const char*>(&count), sizeof count) != qint64(sizeof count) ||
        (bytes && file.write(reinterpret_cast<const char*>(m_Records.data()), bytes) != bytes)) {
        // The error is reported while the file still holds the state of the failed write, and only
        // then is the writing cancelled.
        const bool result = failed();
        file.cancelWriting();
        return result;
    }
    // Commit can itself fail, so success is known only after it.
    if (!file.commit())
        return failed();
    return true;
}
