/*
 * Keeps numbered blocks in two pieces that must agree: an index of id, offset and length, and one
 * run of bytes the offsets point into. Block operations edit both under m_StoreLock. Reading an
 * image builds both aside and swaps them in at the end; writing puts out a fresh header, the
 * counts, the index and the bytes. Loading and saving a .cfg file also set m_Saved and m_bChanged,
 * from which IsChanged, and through it QueryExit, tells whether there is anything to save. A block
 * that changes length leaves its old bytes behind as a dead entry, so the image grows by the whole
 * new copy.
 */
#include "ConfigMan.h"

#include "FileException.h"
#include "Kernel.h"
#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include "common/SaveFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

using namespace kernelids;

static_assert(std::endian::native == std::endian::little, "the image is read and written in host order");

namespace
{

const char* const kPlaceAdd = "CConfigMan::AddBlock";
const char* const kPlaceRead = "CConfigMan::ReadCfgFile";
const char* const kPlaceRemove = "CConfigMan::RemoveBlock";

// The largest image part a 32-bit size field can describe.
constexpr uint64_t kMaxSize = std::numeric_limits<uint32_t>::max();

} // namespace

CConfigMan::CConfigMan(CKernel* kernel) : m_pKernel(kernel) {}

CConfigMan::~CConfigMan() = default;

// Linear search in index order, so with duplicate ids the lowest index wins; LiveContent relies on
// the same rule.
int CConfigMan::Find(UINT id) const
{
    // An id of 0xFFFFFFFF becomes -1 here and would otherwise match the first superseded entry.
    if (int32_t(id) == kDeadId)
        return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].nId == int32_t(id))
            return int(i);
    return -1;
}

// ---- Blocks ---------------------------------------------------------------------------------

BOOL CConfigMan::AddBlock(UINT id, const void* data, UINT length)
{
    // The mutex is recursive because UpdateBlock calls ReplaceBlock, which calls AddBlock, and
    // each takes the lock again. The source bytes must not lie in m_Memory itself: the resize
    // below may move it.
    std::lock_guard store(m_StoreLock);
    if (!data && length)
        return FALSE;
    const size_t oldSize = m_Memory.size();
    // Summed in 64 bits so that the limit test sees the true size instead of a wrapped one.
    const uint64_t newSize = uint64_t(oldSize) + length;
    const uint64_t newIndexSize = kIndexHeadSize + uint64_t(m_Entries.size() + 1) * sizeof(TAGCfgIndexEntry);
    // The block memory must fit its 32-bit size field and the whole image must fit LONG, the type
    // GetCfgLength returns.
    if (newSize > kMaxSize ||
        kHeaderSize + newIndexSize + newSize > uint64_t(std::numeric_limits<LONG>::max()))
        return m_pKernel->MemFailed(QString::fromLatin1(kPlaceAdd), length);

    // Make room first, so that a failure leaves the existing blocks as they are.
    try {
        // With the room reserved here, the push_back at the end cannot throw after the block
        // memory has already grown.
        m_Entries.reserve(m_Entries.size() + 1);
    } catch (const std::bad_alloc&) {
        return m_pKernel->MemFailed(QString::fromLatin1(kPlaceAdd), UINT(newIndexSize));
    }
    try {
        m_Memory.resize(size_t(newSize));
    } catch (const std::bad_alloc&) {
        return m_pKernel->MemFailed(QString::fromLatin1(kPlaceAdd), length);
    }

    TAGCfgIndexEntry entry;
    entry.nId = int32_t(id);
    entry.nLength = length;
    // A block starts where the last entry ends: after an entry at offset 30 with length 10 the new
    // one gets offset 40. Dead entries count too, as their bytes are still there.
    entry.nOffset = m_Entries.empty() ? 0 : m_Entries.back().nOffset + m_Entries.back().nLength;
    if (length)
        std::memcpy(m_Memory.data() + entry.nOffset, data, length);
    m_Entries.push_back(entry);
    m_bChanged = 1;
    return TRUE;
}

// An id that is not in the store falls through the loop and gives TRUE with nothing stored, which
// is why UpdateBlock asks QueryBlock first.
BOOL CConfigMan::ReplaceBlock(UINT id, const void* data, UINT length)
{
    std::lock_guard store(m_StoreLock);
    if (!data && length)
        return FALSE;
    if (int32_t(id) == kDeadId)
        return FALSE;
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].nId != int32_t(id))
            continue;
        if (m_Entries[i].nLength != length) {
            // Another length: a new copy at the end; the old one stays as a dead entry.
            if (!AddBlock(id, data, length))
                return FALSE;
            // The old entry dies only after the new copy is in, so a failed AddBlock leaves the
            // old block findable. It is addressed by index again because AddBlock may have moved
            // the entries.
            m_Entries[i].nId = kDeadId;
            return TRUE;
        }
        uint8_t* stored = m_Memory.data() + m_Entries[i].nOffset;
        if (length == 0 || std::memcmp(stored, data, length) == 0)
            return TRUE; // unchanged settings never mark the store as changed
        std::memcpy(stored, data, length);
        m_bChanged = 1;
    }
    return TRUE;
}

void CConfigMan::UpdateBlock(UINT id, const void* data, UINT length)
{
    // Held over both the query and the change, so no other thread can add or remove the id between
    // them.
    std::lock_guard store(m_StoreLock);
    if (!data || length == 0)
        return;
    if (QueryBlock(id))
        ReplaceBlock(id, data, length);
    else
        AddBlock(id, data, length);
}

// Takes out the first live entry together with its bytes. A second live entry of the same id would
// then be the one Find returns, and dead entries stay.
BOOL CConfigMan::RemoveBlock(UINT id)
{
    std::lock_guard store(m_StoreLock);
    if (m_Entries.empty())
        return FALSE;
    const int j = Find(id);
    if (j < 0)
        return TRUE;

    // The new index and memory are built beside the old ones and swapped in last, so running out
    // of memory leaves the store untouched.
    const uint32_t off = m_Entries[size_t(j)].nOffset;
    const uint32_t len = m_Entries[size_t(j)].nLength;
    std::vector<TAGCfgIndexEntry> entries;
    std::vector<uint8_t> memory;
    try {
        entries.reserve(m_Entries.size() - 1);
    } catch (const std::bad_alloc&) {
        return m_pKernel->MemFailed(QString::fromLatin1(kPlaceRemove),
                                    UINT(kIndexHeadSize + (m_Entries.size() - 1) * sizeof(TAGCfgIndexEntry)));
    }
    try {
        memory.reserve(m_Memory.size() - len);
    } catch (const std::bad_alloc&) {
        return m_pKernel->MemFailed(QString::fromLatin1(kPlaceRemove), UINT(m_Memory.size() - len));
    }

    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (int(i) == j)
            continue;
        TAGCfgIndexEntry e = m_Entries[i];
        // Bytes behind the removed block move down by its length. With entries at 0, 10 and 30 of
        // lengths 10, 20 and 5, removing the second moves the third to offset 10 and the memory
        // shrinks from 35 to 15 bytes.
        if (int(i) > j)
            e.nOffset -= len;
        entries.push_back(e);
    }
    memory.insert(memory.end(), m_Memory.begin(), m_Memory.begin() + off);
    memory.insert(memory.end(), m_Memory.begin() + off + len, m_Memory.end());
    m_Entries.swap(entries);
    m_Memory.swap(memory);
    m_bChanged = 1;
    return TRUE;
}

BOOL CConfigMan::GetBlock(UINT id, void* buffer, UINT length) const
{
    std::lock_guard store(m_StoreLock);
    if (!buffer || m_Entries.empty())
        return FALSE;
    const int i = Find(id);
    // A stored block of another length is refused, not cut or padded, so a caller's fixed-size
    // record is filled completely or left alone.
    if (i < 0 || m_Entries[size_t(i)].nLength != length)
        return FALSE;
    if (length)
        std::memcpy(buffer, m_Memory.data() + m_Entries[size_t(i)].nOffset, length);
    return TRUE;
}

// The lock ends with the return and does not cover the use of the pointer. A block of length 0
// yields a pointer with no readable byte behind it, so test for presence with QueryBlock.
void* CConfigMan::GetBlockPtr(UINT id, UINT* length)
{
    std::lock_guard store(m_StoreLock);
    const int i = Find(id);
    if (i < 0)
        return nullptr;
    if (length)
        *length = m_Entries[size_t(i)].nLength;
    return m_Memory.data() + m_Entries[size_t(i)].nOffset;
}

// The bytes are copied while the lock is held, so the result stays valid whatever later happens to
// the store. An absent id and a block of length 0 look the same here.
std::vector<uint8_t> CConfigMan::CopyBlock(UINT id) const
{
    std::lock_guard store(m_StoreLock);
    const int i = Find(id);
    if (i < 0)
        return {};
    const auto begin = m_Memory.begin() + m_Entries[size_t(i)].nOffset;
    return std::vector<uint8_t>(begin, begin + m_Entries[size_t(i)].nLength);
}

std::vector<uint8_t> CConfigMan::LiveContent() const
{
    std::lock_guard store(m_StoreLock);
    std::vector<const TAGCfgIndexEntry*> live;
    live.reserve(m_Entries.size());
    for (const TAGCfgIndexEntry& e : m_Entries)
        if (e.nId != kDeadId)
            live.push_back(&e);
    // Only the first live entry of an id is ever found; later ones do not count.
    std::stable_sort(live.begin(), live.end(), [](auto* a, auto* b) { return a->nId < b->nId; });
    // The stable sort keeps equal ids in index order, so unique retains the one Find would return:
    // ids 7, 3, 7 become 3 and the first 7.
    live.erase(std::unique(live.begin(), live.end(), [](auto* a, auto* b) { return a->nId == b->nId; }),
               live.end());
    std::vector<uint8_t> out;
    for (const TAGCfgIndexEntry* e : live) {
        // Id and length go before the bytes so that the same bytes divided differently among
        // blocks do not compare equal. A block with id 5 and 2 bytes gives 10 bytes: 5 and 2 as
        // 32-bit words, then the data.
        const uint32_t head[2] = {uint32_t(e->nId), e->nLength};
        const auto* h = reinterpret_cast<const uint8_t*>(head);
        out.insert(out.end(), h, h + sizeof head);
        out.insert(out.end(), m_Memory.begin() + e->nOffset, m_Memory.begin() + e->nOffset + e->nLength);
    }
    return out;
}

BOOL CConfigMan::IsChanged() const
{
    std::lock_guard store(m_StoreLock);
    // The flag is tested first and spares building the content when nothing was touched. Removing
    // a block and adding it back sets the flag, but the comparison then finds no difference.
    return m_bChanged != 0 && LiveContent() != m_Saved ? TRUE : FALSE;
}

BOOL CConfigMan::QueryBlock(UINT id) const
{
    std::lock_guard store(m_StoreLock);
    return Find(id) >= 0 ? TRUE : FALSE;
}

LONG CConfigMan::GetCfgLength() const
{
    std::lock_guard store(m_StoreLock);
    // Two blocks of 10 and 20 bytes give 96 + 8 + 2 x 12 + 30 = 158.
    return LONG(kHeaderSize + kIndexHeadSize + m_Entries.size() * sizeof(TAGCfgIndexEntry) + m_Memory.size());
}

// ---- Images ---------------------------------------------------------------------------------

BOOL CConfigMan::FailRead(QFile* file, UINT stringId)
{
    m_pKernel->m_MsgMan.ErrMsg(stringId);
    file->close();
    return FALSE;
}

BOOL CConfigMan::FailReadIo(QFile* file, int osError)
{
    // Built while the file is still open, because closing resets the device's error string.
    const CFileException e = CFileException::FromFile(*file, osError);
    m_pKernel->ShowFileError(file->fileName(), &e);
    file->close();
    return FALSE;
}

// Works in local vectors and takes the lock only for the final swap, so the store is not blocked
// during file access. It leaves m_bChanged and m_Saved alone; LoadCfgFile sets them after a
// successful read.
BOOL CConfigMan::ReadCfgFile(QFile* file)
{
    if (!file)
        return FALSE;

    // The header.
    TAGCfgFileHeader header;
    // Cleared before the call so that a value left by an earlier operation is not reported as the
    // cause of a failure; the later resets serve the same end.
    errno = 0;
    qint64 got = file->read(reinterpret_cast<char*>(&header), sizeof(header));
    if (got < 0)
        return FailReadIo(file, errno);
    if (got != qint64(sizeof(header)) || header.nMagic != kMagic)
        return FailRead(file, IDS_BAD_CFG_FILE);
    // Older versions are accepted and their number is kept in m_nVersion for callers to ask about.
    if (header.nVersion > kVersion || header.nReserved != 0)
        return FailRead(file, IDS_BAD_CFG_VERSION);

    // Every size is checked against what the file still holds before anything is allocated, so
    // a damaged or hostile image cannot ask for more memory than the file's own length.
    const qint64 avail = file->isSequential() ? file->bytesAvailable() : file->size() - file->pos();
    const uint32_t indexSize = header.nIndexSize;
    // The index must be its 8-byte head plus whole 12-byte entries: 32 passes as 8 + 2 x 12, while
    // 30 leaves a remainder and is refused.
    if (indexSize < kIndexHeadSize || (indexSize - kIndexHeadSize) % sizeof(TAGCfgIndexEntry) != 0 ||
        qint64(indexSize) > avail)
        return FailRead(file, IDS_BAD_CFG_FILE);
    uint32_t head[2] = {};
    errno = 0;
    got = file->read(reinterpret_cast<char*>(head), sizeof(head));
    if (got < 0)
        return FailReadIo(file, errno);
    const uint32_t count = head[0];
    const uint32_t memorySize = head[1];
    // The entry count must agree with the index size from the header, so size 32 demands a count
    // of exactly 2. The product is taken in 64 bits, so a huge count cannot wrap round to a
    // matching value.
    if (got != qint64(sizeof(head)) ||
        kIndexHeadSize + uint64_t(count) * sizeof(TAGCfgIndexEntry) != uint64_t(indexSize) ||
        qint64(memorySize) > avail - qint64(indexSize))
        return FailRead(file, IDS_BAD_CFG_FILE);

    std::vector<TAGCfgIndexEntry> entries;
    std::vector<uint8_t> memory;
    try {
        entries.resize(count);
    } catch (const std::bad_alloc&) {
        m_pKernel->MemFailed(QString::fromLatin1(kPlaceRead), indexSize);
        file->close();
        return FALSE;
    }
    const qint64 entryBytes = qint64(count) * qint64(sizeof(TAGCfgIndexEntry));
    errno = 0;
    got = entryBytes ? file->read(reinterpret_cast<char*>(entries.data()), entryBytes) : 0;
    if (got < 0)
        return FailReadIo(file, errno);
    if (got != entryBytes)
        return FailRead(file, IDS_BAD_CFG_FILE);
    try {
        memory.resize(memorySize);
    } catch (const std::bad_alloc&) {
        m_pKernel->MemFailed(QString::fromLatin1(kPlaceRead), memorySize);
        file->close();
        return FALSE;
    }
    errno = 0;
    got = memorySize ? file->read(reinterpret_cast<char*>(memory.data()), memorySize) : 0;
    if (got < 0)
        return FailReadIo(file, errno);
    if (got != qint64(memorySize))
        return FailRead(file, IDS_BAD_CFG_FILE);

    // Entries lie inside the block memory, in order and without overlapping (as every write
    // lays them out), so that every later operation stays inside the memory.
    uint64_t previousEnd = 0;
    for (const TAGCfgIndexEntry& e : entries) {
        // With 30 bytes of memory, entries (0, 10) and (10, 20) end at 10 and 30 and pass; a
        // second entry at offset 5 would start before 10 and fail. The 64-bit sum keeps offset
        // plus length from wrapping.
        const uint64_t end = uint64_t(e.nOffset) + e.nLength;
        if (e.nOffset < previousEnd || end > memorySize)
            return FailRead(file, IDS_BAD_CFG_FILE);
        previousEnd = end;
    }

    // Only a sound image replaces the store.
    std::lock_guard store(m_StoreLock);
    m_Header = header;
    m_nVersion = header.nVersion;
    m_Entries.swap(entries);
    m_Memory.swap(memory);
    return TRUE;
}

void CConfigMan::AssignFrom(const CConfigMan& other)
{
    if (&other == this)
        return;
    // Takes both locks together without deadlock, even if another thread assigns in the opposite
    // direction. m_Saved is not copied: it describes this store's own file.
    std::scoped_lock stores(m_StoreLock, other.m_StoreLock);
    m_Header = other.m_Header;
    m_nVersion = other.m_nVersion;
    m_Entries = other.m_Entries;
    m_Memory = other.m_Memory;
}

void CConfigMan::Clear()
{
    std::lock_guard store(m_StoreLock);
    m_Header = TAGCfgFileHeader{};
    m_nVersion = 0;
    m_Entries.clear();
    m_Memory.clear();
}

BOOL CConfigMan::WriteImage(QIODevice* dev, const QString& path)
{
    // Held until the last part is written, so the counts in the head match the entries and bytes
    // that follow. m_nVersion is not touched and still tells the version last read.
    std::lock_guard store(m_StoreLock);
    m_Header = TAGCfgFileHeader{};
    m_Header.nMagic = kMagic;
    m_Header.nVersion = kVersion;
    m_Header.nReserved = 0;
    m_Header.nIndexSize = uint32_t(kIndexHeadSize + m_Entries.size() * sizeof(TAGCfgIndexEntry));
    const uint32_t head[2] = {uint32_t(m_Entries.size()), uint32_t(m_Memory.size())};

    const struct {
        const void* data;
        qint64 size;
    } parts[] = {
        {&m_Header, qint64(sizeof(m_Header))},
        {head, qint64(sizeof(head))},
        {m_Entries.data(), qint64(m_Entries.size() * sizeof(TAGCfgIndexEntry))},
        {m_Memory.data(), qint64(m_Memory.size())},
    };
    for (const auto& part : parts) {
        // An empty store has no entries and no bytes, and its vectors may then hand out a null
        // pointer.
        if (part.size == 0)
            continue;
        errno = 0;
        const qint64 written = dev->write(static_cast<const char*>(part.data), part.size);
        if (written < 0) {
            // Saved at once, since the calls that follow may change errno.
            const int osError = errno;
            const auto* fileDev = qobject_cast<const QFileDevice*>(dev);
            const CFileException e = fileDev ? CFileException::FromFile(*fileDev, osError)
                                             : CFileException(CFileException::genericException, -1, path);
            m_pKernel->ShowFileError(path, &e);
            return FALSE;
        }
        // A write that takes fewer bytes than asked, without an error, is reported as a full disk
        // and also noted in the kernel's m_bSdoWriteFailed.
        if (written != part.size) {
            m_pKernel->m_bSdoWriteFailed = 1;
            const CFileException e(CFileException::diskFull, -1, path);
            m_pKernel->ShowFileError(path, &e);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CConfigMan::WriteCfgFile(QFile* file)
{
    if (!file)
        return FALSE;
    return WriteImage(file, file->fileName());
}

// ---- Configuration files --------------------------------------------------------------------

BOOL CConfigMan::OpenConfig(const QString& path)
{
    // Kept with its folder: the program saves its settings where it read them, wherever the
    // current folder goes later (a project, a data file's folder).
    m_strFileName = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    // The name is adopted before the read and stays even when the read fails. An empty path stays
    // empty and LoadCfgFile refuses it without a message.
    return LoadCfgFile();
}

BOOL CConfigMan::LoadCfgFile()
{
    if (m_strFileName.isEmpty())
        return FALSE;
    QFile file(m_strFileName);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_pKernel->ShowFileError(m_strFileName, &e);
        return FALSE;
    }
    if (!ReadCfgFile(&file))
        return FALSE;
    file.close();
    // Taken only after a complete read, so a failed load leaves the earlier comparison state in
    // place.
    m_Saved = LiveContent();
    m_bChanged = 0;
    return TRUE;
}

BOOL CConfigMan::SaveCfgFile(const QString& path)
{
    // The old file is replaced only by a complete new one.
    zk::CSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_pKernel->ShowFileError(path, &e);
        return FALSE;
    }
    if (!WriteImage(&file, path)) {
        file.cancelWriting();
        return FALSE;
    }
    errno = 0;
    // Flushed separately before the commit so that a late write error still finds the new file
    // uncommitted and can cancel it.
    if (!file.flush()) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_pKernel->ShowFileError(path, &e);
        file.cancelWriting();
        return FALSE;
    }
    errno = 0;
    if (!file.commit()) {
        const CFileException e = CFileException::FromFile(file, errno);
        m_pKernel->ShowFileError(path, &e);
        return FALSE;
    }
    // Reached only after the commit. After any failure the changed flag and m_Saved stay as they
    // were, so the exit still offers to save.
    m_Saved = LiveContent();
    m_bChanged = 0;
    return TRUE;
}

BOOL CConfigMan::SaveConfig(const QString& path)
{
    if (!SaveCfgFile(path))
        return FALSE;
    m_strFileName = QFileInfo(path).absoluteFilePath();
    return TRUE;
}

BOOL CConfigMan::AskFileName(QString* path, BOOL open)
{
    // The dialog seam's file dialog; a save is not questioned there (the caller asks itself).
    platform::FileNameRequest request;
    request.mode = open ? platform::FileNameRequest::openFile : platform::FileNameRequest::saveFile;
    request.filter = zk::LoadString(IDS_CFG_FILTER);
    request.defaultExt = QStringLiteral("cfg");
    return platform::AskFileName(request, path) ? TRUE : FALSE;
}

void CConfigMan::AcceptAsSaved()
{
    m_Saved = LiveContent();
    m_bChanged = 0;
}

// TRUE when there is nothing to save, saving at exit is off, the user declines or the save
// succeeds; FALSE when the file dialog is cancelled or the save fails.
BOOL CConfigMan::QueryExit()
{
    if (!IsChanged() || !m_pKernel->H_IsAutoSaveCfg())
        return TRUE;
    if (!m_pKernel->m_MsgMan.YesNoMsg(IDS_SETTINGS_CHANGED))
        return TRUE;
    QString name = m_strFileName;
    // Repeats until the name is free or its overwriting is confirmed: answering No leads to the
    // file dialog, and the name chosen there is tested again.
    while (m_pKernel->IsFileExist(name)) {
        const QString question = zk::FormatString<IDS_FILE_EXISTS>(name.toUtf8().constData());
        if (m_pKernel->m_MsgMan.YesNoMsg(question))
            break;
        if (!AskFileName(&name, FALSE))
            return FALSE;
    }
    // SaveCfgFile rather than SaveConfig, so a different name chosen here does not become the
    // store's file name.
    return SaveCfgFile(name);
}
