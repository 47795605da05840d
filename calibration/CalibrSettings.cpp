/*
 * Moves a calibration settings set between memory and its binary file. Reading checks the header,
 * takes the body into temporaries through a reader that refuses to go past the end, and changes
 * the set only once the whole body was read. Writing builds the file image in memory, in the same
 * field order, and hands it to the device in one call. Load and Save wrap these two with opening
 * and, for Save, committing; failures go to the operator through the environment and come back as
 * 0.
 */
#include "CalibrSettings.h"

#include "CalibrEnv.h"
#include "ClbStrings.h"

#include "common/TextField.h"
#include "files/FileHeaders.h"
#include "files/HeadReader.h"
#include "kernel/FileException.h"

#include <QFile>
#include "common/SaveFile.h"

#include <cerrno>
#include <cstring>
#include <new>

// The header is written as the raw bytes of this structure, so its size is part of the file
// layout.
static_assert(sizeof(TAG_FILE_HEADER) == 96);

namespace
{

// A calibration settings file of this version, any sub-version.
constexpr SHeadRule kClbHead{.kind = FILE_KIND_CALIBR,
                             .version = {SVersionRule::equal, CCalibrSettings::CLB_VERSION},
                             .kindText = clb::IDS_BAD_CLB_FILE};

// Reads the body of a file: never past its end, so that a file that declares more than it holds
// is found before anything is taken from it.
class CBoundedReader
{
public:
    explicit CBoundedReader(QFileDevice& file) : m_File(file) {}

    // Taken from the device's own position each time, so bytes read before this reader was made
    // need no separate accounting.
    int64_t Remaining() const { return m_File.size() - m_File.pos(); }

    // False when fewer than n bytes remain (Short()) or the read failed (the error in Error()).
    bool Read(void* out, int64_t n)
    {
        // The request is refused before anything is consumed: with 3 bytes left, a ReadU32 fails
        // and the position stays where it was.
        if (n < 0 || n > Remaining()) {
            m_bShort = true;
            return false;
        }
        // Cleared so that an older error is not reported as the cause of this one. A request for 0
        // bytes succeeds without touching the device, which lets empty lists pass a null data
        // pointer.
        errno = 0;
        if (n > 0 && m_File.read(static_cast<char*>(out), n) != n) {
            m_nErrno = errno;
            m_bFailed = true;
            return false;
        }
        return true;
    }
    bool ReadU32(uint32_t* v) { return Read(v, sizeof(*v)); }
    // Moves past n bytes that remain.
    bool Skip(int64_t n)
    {
        // A seek beyond the end of a file can succeed, so the bound has to be checked here for a
        // short file to be noticed.
        if (n < 0 || n > Remaining()) {
            m_bShort = true;
            return false;
        }
        errno = 0;
        if (!m_File.seek(m_File.pos() + n)) {
            m_nErrno = errno;
            m_bFailed = true;
            return false;
        }
        return true;
    }
    // Reads a list of u32 entries (its length first, bounded by the bytes remaining).
    bool ReadList(std::vector<uint32_t>* list)
    {
        uint32_t n = 0;
        if (!ReadU32(&n))
            return false;
        // Multiplied in 64 bits: a length of 0x40000001 gives 4294967300 bytes and is refused,
        // where 32 bits would wrap to 4. Checking before the resize also keeps a damaged length
        // from causing a huge allocation.
        if (int64_t(n) * 4 > Remaining()) {
            m_bShort = true;
            return false;
        }
        list->resize(n);
        return Read(list->data(), int64_t(n) * 4);
    }

    // The error to report.
    CFileException Error(const QString& path) const
    {
        if (m_bFailed)
            return CFileException::FromFile(m_File, m_nErrno);
        return CFileException(CFileException::endOfFile, 0, path);
    }

private:
    QFileDevice& m_File;
    bool m_bShort = false;
    bool m_bFailed = false;
    int m_nErrno = 0;
};

// Keeps the entries below channels, in order.
std::vector<uint32_t> ValidChannels(const std::vector<uint32_t>& list, uint32_t channels)
{
    // With 4 channels, {0, 5, 3, 3} becomes {0, 3, 3}: duplicates stay, and with 0 channels
    // nothing is kept.
    std::vector<uint32_t> out;
    out.reserve(list.size());
    for (uint32_t e : list)
        if (e < channels)
            out.push_back(e);
    return out;
}

} // namespace

CCalibrSettings::CCalibrSettings()
{
    // Write stores the record byte for byte, so it must have defined contents even before SetNew
    // or Read fills it.
    std::memset(&m_Params, 0, sizeof(m_Params));
}

void CCalibrSettings::SetNew(uint32_t channels)
{
    m_nChannels = channels;
    m_ChanList.clear();
    m_EmitList.clear();
    m_FixedList.clear();
    m_Params = CCalibrParams::Defaults();
}

void CCalibrSettings::SetCfgBlocks(const void* blob1, const void* blob2, const void* blob3,
                                   const uint32_t* lengths)
{
    if (!lengths || !blob1)
        return;
    const void* blobs[BLOB_COUNT] = {blob1, blob2, blob3};
    for (int i = 0; i < BLOB_COUNT; ++i) {
        // The held bytes are released before the copy is made, so the pointers passed in must not
        // point into the blobs held here.
        m_nCfgLen[i] = 0;
        std::vector<uint8_t>().swap(m_Cfg[i]);
        const uint32_t n = lengths[i];
        if (n == 0 || !blobs[i])
            continue;
        try {
            m_Cfg[i].resize(n);
        } catch (const std::bad_alloc&) {
            std::vector<uint8_t>().swap(m_Cfg[i]);
            continue;
        }
        std::memcpy(m_Cfg[i].data(), blobs[i], n);
        // Set last, after the copy, so a nonzero length always comes with that many held bytes
        // when this returns.
        m_nCfgLen[i] = n;
    }
}

int CCalibrSettings::Load(const QString& path, ICalibrEnv& env)
{
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        env.ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    return Read(file, env);
}

int CCalibrSettings::Read(QFileDevice& file, ICalibrEnv& env)
{
    const QString path = file.fileName();
    CBoundedReader in(file);

    int osError = 0;
    const CHeadReader::Verdict head = CHeadReader::Read(file, kClbHead, nullptr, &osError);
    if (head == CHeadReader::kReadFailed) {
        env.ShowFileError(path, CFileException::FromFile(file, osError));
        return 0;
    }
    if (head == CHeadReader::kShort) {
        env.ShowFileError(path, CFileException(CFileException::endOfFile, 0, path));
        return 0;
    }
    if (head != CHeadReader::kOk)
        return CHeadReader::Refuse(head, kClbHead);

    // The body, into temporaries: the set changes only when all of it was read.
    uint32_t channels = 0;
    TAGCalibrParams params;
    std::vector<uint32_t> lists[3];
    char statField[STAT_FILE_FIELD];
    char profileField[PROFILE_FIELD];
    std::vector<uint8_t> blobs[BLOB_COUNT];
    // Each further read depends on ok, so the first failure stops the chain and is the one
    // reported below.
    bool ok = in.ReadU32(&channels) && in.Read(&params, sizeof(params));
    // Channel, emitter and fixed list, in the order Write puts them.
    for (int i = 0; ok && i < 3; ++i)
        ok = in.ReadList(&lists[i]);
    ok = ok && in.Read(statField, sizeof(statField)) && in.Read(profileField, sizeof(profileField));
    for (int i = 0; ok && i < BLOB_COUNT; ++i) {
        uint32_t n = 0;
        if (!in.ReadU32(&n)) {
            ok = false;
            break;
        }
        if (n == 0)
            continue;
        // Tested before the resize: a blob that declares 1000 bytes with 40 left is never
        // allocated. Skip then fails on the same bound and marks the file as short.
        if (int64_t(n) > in.Remaining()) {
            ok = in.Skip(int64_t(n)); // the file ends early: reported below
            break;
        }
        bool allocated = true;
        try {
            blobs[i].resize(n);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
        // A blob that cannot be held is skipped and left empty.
        ok = allocated ? in.Read(blobs[i].data(), n) : in.Skip(int64_t(n));
    }
    if (!ok) {
        env.ShowFileError(path, in.Error(path));
        return 0;
    }

    CCalibrParams::ClearRunTime(params);
    // For 4 channels, 0 and 5 become 1 while 4 is kept.
    if (params.MinReceivers == 0 || params.MinReceivers > channels)
        params.MinReceivers = 1;

    m_nChannels = channels;
    m_Params = params;
    // Lengths come from the bytes really held, so a blob skipped for lack of memory counts as 0.
    const uint32_t lengths[BLOB_COUNT] = {uint32_t(blobs[0].size()), uint32_t(blobs[1].size()),
                                          uint32_t(blobs[2].size())};
    // An empty first blob leaves the held blobs as they were.
    SetCfgBlocks(blobs[0].empty() ? nullptr : blobs[0].data(), blobs[1].data(), blobs[2].data(), lengths);
    m_ChanList = ValidChannels(lists[0], channels);
    m_EmitList = ValidChannels(lists[1], channels);
    m_FixedList = ValidChannels(lists[2], channels);
    m_strStatFile = CopyAnsiToWide(statField, STAT_FILE_FIELD, STAT_FILE_FIELD);
    m_strProfile = CopyAnsiToWide(profileField, PROFILE_FIELD, PROFILE_FIELD);
    return 1;
}

int CCalibrSettings::Write(QFileDevice& file, ICalibrEnv& env)
{
    QByteArray out;
    auto put = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), qsizetype(n)); };
    auto putU32 = [&put](uint32_t v) { put(&v, sizeof(v)); };

    TAG_FILE_HEADER head{};
    head.dwMagic = ZK_FILE_MAGIC;
    head.dwVersion = CLB_VERSION;
    head.dwSubVersion = CLB_SUBVERSION;
    head.dwKind = FILE_KIND_CALIBR;
    head.dwContrVersion = env.ContrVersion();
    head.dwFlags = 0;
    head.dwContrCPIIDVersion = env.ContrCPIIDVersion();
    put(&head, sizeof(head));
    putU32(m_nChannels);
    put(&m_Params, sizeof(m_Params));
    for (const std::vector<uint32_t>* list : {&m_ChanList, &m_EmitList, &m_FixedList}) {
        putU32(uint32_t(list->size()));
        put(list->data(), list->size() * 4);
    }
    // Zero-filled first, so that bytes the name does not cover are not stray stack contents in the
    // file.
    char statField[STAT_FILE_FIELD] = {};
    char profileField[PROFILE_FIELD] = {};
    CopyWideToAnsi(m_strStatFile, statField, STAT_FILE_FIELD);
    CopyWideToAnsi(m_strProfile, profileField, PROFILE_FIELD);
    put(statField, sizeof(statField));
    put(profileField, sizeof(profileField));
    for (int i = 0; i < BLOB_COUNT; ++i) {
        // The length is a public member and may have been changed from outside; without this test,
        // the put below could read past the held bytes.
        if (m_nCfgLen[i] != m_Cfg[i].size())
            m_nCfgLen[i] = 0;
        putU32(m_nCfgLen[i]);
        if (m_nCfgLen[i] != 0)
            put(m_Cfg[i].data(), m_nCfgLen[i]);
    }

    errno = 0;
    const qint64 written = file.write(out);
    // Flushing here brings out errors of buffered bytes while they can still be reported as a
    // failed write.
    if (written != out.size() || !file.flush()) {
        const int err = errno;
        // A negative count is a device error; a short count or a failed flush is reported as a
        // full disk, with -1 when no system error was set.
        CFileException e =
            written < 0 ? CFileException::FromFile(file, err)
                        : CFileException(CFileException::diskFull, err > 0 ? err : -1, file.fileName());
        env.ShowFileError(file.fileName(), e);
        return 0;
    }
    return 1;
}

int CCalibrSettings::Save(const QString& path, ICalibrEnv& env)
{
    zk::CSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        env.ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    if (!Write(file, env)) {
        // Write has already told the operator, so the new file is only dropped, without a second
        // message.
        file.cancelWriting();
        return 0;
    }
    errno = 0;
    // The commit can still fail after every byte was written, so success is returned only after
    // it.
    if (!file.commit()) {
        env.ShowFileError(path, CFileException::FromFile(file, errno));
        return 0;
    }
    return 1;
}
