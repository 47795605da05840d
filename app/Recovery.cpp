/*
 * Rebuilds a measured-data file in two passes that share the members of CRecovery. Scan reads the
 * heads and the configuration image, then ScanStream walks the record stream and stores only sort
 * keys and payload position for each indexed record, with marker texts held whole in a list of
 * their own. Write sorts that index, reopens the source and copies the payloads by position, so it
 * needs a successful Scan before it and a source that has not changed since. The progress window
 * made by Scan stays hidden between the passes until Write destroys it.
 */
#include "Recovery.h"

#include "ExportStrings.h"

#include "common/MsgMan.h"
#include "common/ProgressDlg.h"
#include "common/TextField.h"
#include "files/FileStrings.h"
#include "kernel/FileException.h"
#include "kernel/Kernel.h"
#include "kernel/RecordReader.h"
#include "kernel/RecordStream.h"
#include "datafiles/FilterStrings.h"

#include <QFile>
#include <QFileInfo>
#include "common/SaveFile.h"
#include "datafiles/FileIdentity.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

using namespace zk::records;

namespace
{

// "Файл с измеренными данными содержит ошибку"

// Bytes of the source held at a time where it cannot be mapped: while scanning, while writing.
constexpr qint64 kScanWindow = 1 << 20;
// After sorting, neighbours in the index may lie far apart in the source, so a long read-ahead
// would often be thrown away.
constexpr qint64 kWriteWindow = 4096;

// Whether a record of this kind must name a channel of the file's configuration.
bool NeedsChannel(uint16_t kind)
{
    // Kinds that fall to the default are kept whatever their bytes 8-9 hold; ScanStream does not
    // compare those with the channel count.
    switch (kind) {
    case REC_OLD_HIT:
    case REC_HIT:
    case REC_CH_INFO:
    case REC_PARAM:
    case REC_AVG:
    case REC_UNI_AVG:
    case REC_UNI_PARAM:
        return true;
    default:
        return false;
    }
}

// The kinds the result keeps: those with a length of their own, except the reserved ones.
bool IsKeptKind(uint16_t kind, uint16_t length)
{
    switch (kind) {
    case REC_OLD_HIT:
    case REC_HIT:
    case REC_CH_INFO:
    case REC_PARAM:
    case REC_AVG:
    case REC_UNI_AVG:
    case REC_UNI_PARAM:
    case REC_MARKER:
    case REC_MARKER_TEXT:
    case REC_TIMER:
    case REC_RADIO:
        // Kind and length must both match, which makes it less likely that stray bytes pass for a
        // head while ScanStream searches through damage.
        return length == CRecordReader::KnownLength(kind);
    default:
        return false;
    }
}

// The source's bytes: mapped into memory, or (where the file cannot be mapped) read through a
// window of window bytes.
class CWindow
{
public:
    // The length is taken once, here. The file must be open already and outlive the window; when
    // mapping fails, m_pMap stays null and At falls back to the buffer.
    CWindow(QFile& file, qint64 window) : m_File(file), m_nLength(uint64_t(file.size())), m_nWindow(window)
    {
        if (m_nLength > 0)
            m_pMap = file.map(0, qint64(m_nLength));
    }
    ~CWindow()
    {
        if (m_pMap)
            m_File.unmap(m_pMap);
    }
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Pointer to n bytes at pos (n at most 128), null when the file ends before them; *error is set
    // on a read error.
    const uint8_t* At(uint64_t pos, uint32_t n, bool* error)
    {
        // Null with *error untouched means the end of the data. As this is tested first, a short
        // read further down is a read error and not the end.
        if (pos + n > m_nLength)
            return nullptr;
        if (m_pMap)
            return m_pMap + pos;
        // The buffer is refilled from pos onwards whenever the request is not wholly inside it.
        // With 4096 bytes held from 1000, a request for 4 bytes at 5094 ends at 5098, past 5096,
        // so the buffer restarts at 5094. A refill invalidates pointers returned earlier, so
        // callers must finish with one before calling At again.
        if (pos < m_nStart || pos + n > m_nStart + uint64_t(m_Buf.size())) {
            if (!m_File.seek(qint64(pos))) {
                *error = true;
                return nullptr;
            }
            m_Buf = m_File.read(m_nWindow);
            m_nStart = pos;
            if (uint64_t(m_Buf.size()) < n) {
                *error = true;
                return nullptr;
            }
        }
        return reinterpret_cast<const uint8_t*>(m_Buf.constData()) + (pos - m_nStart);
    }
    uint64_t Length() const { return m_nLength; }

private:
    QFile& m_File;
    uint64_t m_nLength;
    qint64 m_nWindow;
    uchar* m_pMap = nullptr;
    uint64_t m_nStart = 0;
    QByteArray m_Buf;
};

template <class T> T Read(const uint8_t* p, size_t offset)
{
    T t;
    // Copied because a payload can start at any byte position, where a direct access through a T
    // pointer could be misaligned.
    std::memcpy(&t, p + offset, sizeof t);
    return t;
}

QString FileNameOf(const QString& path)
{
    // Without any separator both searches give -1, and mid(0) returns the whole name.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace

// Records equal in all five keys compare as equivalent, so the sort in Write may leave them in
// either order.
bool RecIndexLess(const TAGRecIndex& a, const TAGRecIndex& b)
{
    if (a.nSec != b.nSec)
        return a.nSec < b.nSec;
    if (a.nMicro != b.nMicro)
        return a.nMicro < b.nMicro;
    // Compared before the kind: within one microsecond a hit with sub byte 3 follows every record
    // that has 0 there, whatever the kinds.
    if (a.bSub != b.bSub)
        return a.bSub < b.bSub;
    const uint16_t ka = RecordKindOf(a.dwHeader);
    const uint16_t kb = RecordKindOf(b.dwHeader);
    if (ka != kb)
        return ka < kb;
    return a.wKey < b.wKey;
}

CRecovery::CRecovery(CKernel& kernel) : m_Kernel(kernel) {}

CRecovery::~CRecovery() = default;

QString CRecovery::ProposedName(const QString& source, bool errors)
{
    QString name = FileNameOf(source);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // "run1.zkd" with errors gives "run1_rest_sort", whereas "run1_sort.zkd" with errors gives
    // "run1_sort_rest", because a suffix already present stays where it is.
    if (errors && !name.contains(QLatin1String("_rest")))
        name += QLatin1String("_rest");
    if (!name.contains(QLatin1String("_sort")))
        name += QLatin1String("_sort");
    return name;
}

void CRecovery::Progress(int percent)
{
    // Called for every record, but the window is touched only when the percentage rises. Each pass
    // must therefore reset m_nShown to 0 first.
    if (m_pProgress && percent > m_nShown) {
        m_nShown = percent;
        m_pProgress->SetPos(percent);
    }
}

bool CRecovery::Scan(const QString& source)
{
    m_strSource = source;
    m_nErrors = m_nHits = m_nChannels = 0;
    m_arIndex.clear();
    m_arTexts.clear();
    m_Image.clear();
    m_nShown = 0;

    if (m_bShowProgress) {
        m_pProgress = std::make_unique<CProgressDlg>();
        if (m_pProgress->Create(m_pParent)) {
            m_pProgress->setWindowTitle(xtexts::Text(xtexts::kRecoverReading));
            m_pProgress->SetRange(0, 100);
            m_pProgress->SetPos(0);
        } else {
            // A window that cannot be created does not stop the scan; the null pointer just
            // switches progress off.
            m_pProgress.reset();
        }
    }
    // Wrapped in a lambda so that each early return still reaches the window and list cleanup
    // below.
    auto scan = [&]() -> bool {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            const CFileException e = CFileException::FromFile(in, errno);
            m_Kernel.ShowFileError(source, &e);
            return false;
        }
        if (in.size() < qint64(sizeof(TAG_FILE_HEADER))) {
            CMsgMan::ErrMsg(filestr::IDS_WRONG_FILE_TYPE);
            return false;
        }
        if (!CFileHeaders::ReadFileHeader(&in, &m_Header, 1, nullptr, nullptr, &m_Kernel))
            return false;
        if (in.size() < DATA_CONFIG_OFFSET) {
            CMsgMan::ErrMsg(zk::ids::IDS_DATA_DAMAGED);
            return false;
        }
        if (!CFileHeaders::ReadMeasHeader(&in, &m_Meas, &m_Kernel))
            return false;
        // The configuration image: its channel count, then its bytes as they stand.
        UINT channels = 0;
        if (!m_Kernel.DoOpenGetMaxChannel(&in, &channels, nullptr, nullptr, 0, nullptr)) {
            if (in.isOpen())
                CMsgMan::ErrMsg(zk::ids::IDS_DATA_DAMAGED);
            return false;
        }
        m_nChannels = channels;
        // The position left by the channel count call is taken as the end of the configuration:
        // the image is everything from DATA_CONFIG_OFFSET up to here, and the records begin here.
        m_nStreamStart = uint64_t(in.pos());
        const qint64 imageLength = qint64(m_nStreamStart) - DATA_CONFIG_OFFSET;
        if (imageLength < 0 || !in.seek(DATA_CONFIG_OFFSET)) {
            CMsgMan::ErrMsg(zk::ids::IDS_DATA_DAMAGED);
            return false;
        }
        try {
            m_Image = in.read(imageLength);
        } catch (const std::bad_alloc&) {
            m_Kernel.MemFailed(QStringLiteral("CMainFrame::OnRecoverAndSort"), UINT(imageLength));
            return false;
        }
        if (m_Image.size() != imageLength) {
            const CFileException e = CFileException::FromFile(in, errno);
            m_Kernel.ShowFileError(source, &e);
            return false;
        }
        return ScanStream(in);
    };
    const bool ok = scan();
    // Only hidden, since Write shows the same window again with another title.
    if (m_pProgress)
        m_pProgress->hide();
    if (!ok) {
        if (m_pProgress) {
            m_pProgress->DestroyWindow();
            m_pProgress.reset();
        }
        m_arIndex.clear();
        m_arTexts.clear();
    }
    return ok;
}

bool CRecovery::ScanStream(QFile& in)
{
    CWindow window(in, kScanWindow);
    const uint64_t length = window.Length();
    uint64_t pos = m_nStreamStart;
    bool error = false;
    try {
        for (;;) {
            const uint8_t* headBytes = window.At(pos, 4, &error);
            if (!headBytes)
                break; // fewer than 4 bytes are left
            // The head is copied out before the next At call, which may replace the buffer behind
            // headBytes.
            const uint32_t head = Read<uint32_t>(headBytes, 0);
            const uint16_t kind = RecordKindOf(head);
            const uint16_t n = RecordLengthOf(head);
            const uint64_t payloadPos = pos + 4;
            if (m_pProgress && length)
                Progress(RoundToInt(double(payloadPos) / double(length) * 100.0));
            // Also null when the payload would run past the end of the file, so a cut record is
            // handled like a damaged head.
            const uint8_t* p = IsKeptKind(kind, n) ? window.At(payloadPos, n, &error) : nullptr;
            // Must come before the test of p; otherwise a read failure would be counted as damage
            // and the scan would go on byte by byte.
            if (error)
                break;
            if (!p) {
                // No record starts here: try one byte further.
                ++m_nErrors;
                // With three stray bytes at 100 that form no valid head, positions 100, 101 and
                // 102 each add an error and the record at 103 is read normally. Ten such bytes at
                // the end of the file add seven errors, as the loop stops once fewer than four are
                // left.
                ++pos;
                continue;
            }
            const uint16_t channel = Read<uint16_t>(p, 8);
            // The head itself was sound, so the record is dropped as a whole: one error, then the
            // scan continues behind its payload.
            if (NeedsChannel(kind) && channel >= m_nChannels) {
                ++m_nErrors;
            } else if (kind == REC_MARKER_TEXT) {
                m_arTexts.push_back(Read<TAG_MARKER_TEXT>(p, 0));
            } else {
                TAGRecIndex e;
                e.nSec = Read<int32_t>(p, 0);
                e.nMicro = Read<uint32_t>(p, 4);
                e.bSub = (kind == REC_HIT || kind == REC_OLD_HIT) ? p[35] : 0;
                e.dwHeader = head;
                // In a time marker these bytes belong to its number, which Write reads from offset
                // 8, so they must not act as a channel key.
                e.wKey = kind == REC_MARKER ? 0 : channel;
                // Points behind the head; Write takes the head word from dwHeader instead of
                // reading it again.
                e.nPos = int64_t(payloadPos);
                m_arIndex.push_back(e);
                if (kind == REC_HIT || kind == REC_OLD_HIT)
                    ++m_nHits;
            }
            pos = payloadPos + n;
        }
    } catch (const std::bad_alloc&) {
        m_Kernel.MemFailed(QStringLiteral("CMainFrame::OnRecoverAndSort"),
                           UINT(std::min<size_t>((m_arIndex.size() + 1) * sizeof(TAGRecIndex), 0xFFFFFFFF)));
        return false;
    }
    if (error) {
        const CFileException e = CFileException::FromFile(in, errno);
        m_Kernel.ShowFileError(m_strSource, &e);
        return false;
    }
    return true;
}

bool CRecovery::Write(const QString& output)
{
    const QString source = m_strSource;
    // Each return of Write passes through here, directly or by way of outError, so the progress
    // window never outlives the call.
    auto finish = [&](bool ok) {
        if (m_pProgress) {
            m_pProgress->DestroyWindow();
            m_pProgress.reset();
        }
        return ok;
    };
    if (zk::fileid::SameFile(source, output)) {
        CMsgMan::ErrMsg(QString::fromUtf8(xtexts::kSameFile).replace(QLatin1String("%s"), source));
        return finish(false);
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        const CFileException e = CFileException::FromFile(in, errno);
        m_Kernel.ShowFileError(source, &e);
        return finish(false);
    }
    zk::CSaveFile out(output);
    auto outError = [&] {
        // Taken before cancelWriting, which could change errno and the error state of out.
        const CFileException e = CFileException::FromFile(out, errno);
        m_Kernel.ShowFileError(output, &e);
        out.cancelWriting();
        return finish(false);
    };
    if (!out.open(QIODevice::WriteOnly))
        return outError();

    // Changed in a copy, so m_Meas keeps the values read from the source.
    TAG_MEAS_HEADER meas = m_Meas;
    meas.dwHitTotal = m_nHits;
    // A single counted error, even one skipped byte, is enough to select 5.
    meas.wDataFileKind = m_nErrors ? 5 : 6;
    if (out.write(reinterpret_cast<const char*>(&m_Header), sizeof m_Header) != qint64(sizeof m_Header) ||
        out.write(reinterpret_cast<const char*>(&meas), sizeof meas) != qint64(sizeof meas) ||
        out.write(m_Image) != m_Image.size())
        return outError();

    if (m_pProgress) {
        // The scan may have left this near 100, and Progress would then ignore nearly all of this
        // pass.
        m_nShown = 0;
        m_pProgress->SetPos(0);
        m_pProgress->setWindowTitle(xtexts::Text(xtexts::kRecoverSaving));
        m_pProgress->show();
    }
    std::sort(m_arIndex.begin(), m_arIndex.end(), RecIndexLess);

    CWindow window(in, kWriteWindow);
    QByteArray block;
    block.reserve(1 << 18);
    bool readError = false;
    const size_t count = m_arIndex.size();
    for (size_t i = 0; i < count; ++i) {
        const TAGRecIndex& e = m_arIndex[i];
        const uint16_t n = RecordLengthOf(e.dwHeader);
        const uint8_t* p = window.At(uint64_t(e.nPos), n, &readError);
        // Null without readError means that the source has become shorter since the scan; in both
        // cases the output is discarded.
        if (!p) {
            const CFileException ex = CFileException::FromFile(in, errno);
            m_Kernel.ShowFileError(source, &ex);
            out.cancelWriting();
            return finish(false);
        }
        // Head and payload are copied unchanged, so only the order of the records differs from the
        // source.
        block.append(reinterpret_cast<const char*>(&e.dwHeader), 4);
        block.append(reinterpret_cast<const char*>(p), n);
        if (RecordKindOf(e.dwHeader) == REC_MARKER) {
            // The text of a time marker follows it.
            const uint32_t number = Read<uint32_t>(p, 8);
            // The first text with the number wins. Markers sharing a number each get that same
            // text, and a text whose number no kept marker carries is left out without counting as
            // an error.
            const auto text = std::find_if(m_arTexts.begin(), m_arTexts.end(),
                                           [&](const TAG_MARKER_TEXT& t) { return t.dwNumber == number; });
            if (text != m_arTexts.end()) {
                // The head is built anew because ScanStream stored only the payload of the text.
                const uint32_t head = MakeRecordHeader(REC_MARKER_TEXT, uint16_t(sizeof(TAG_MARKER_TEXT)));
                block.append(reinterpret_cast<const char*>(&head), 4);
                block.append(reinterpret_cast<const char*>(&*text), sizeof(TAG_MARKER_TEXT));
            }
        }
        // Tested after appending, so a block can exceed 262144 bytes by part of the last record
        // and its text.
        if (block.size() >= (1 << 18)) {
            if (out.write(block) != block.size())
                return outError();
            block.clear();
        }
        if (m_pProgress)
            Progress(RoundToInt(double(i) / double(count) * 100.0));
    }
    // Writes the remainder, which may be empty; success is reported only after the commit.
    if (out.write(block) != block.size() || !out.commit())
        return outError();
    return finish(true);
}
