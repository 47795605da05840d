/*
 * Walks a stream of records, a 4-byte head followed by its payload, through one buffered chunk.
 * Next checks the head against the file length and the known sizes before it moves on, and Fill
 * reloads the buffer when the wanted bytes are not in it. A result other than RECORD leaves the
 * position where it was, so a further call starts at the same record.
 */
#include "RecordStreamReader.h"

#include "kernel/KernelRecords.h"
#include "kernel/RecordStream.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

using namespace zk::records;

CRecordStreamReader::CRecordStreamReader(QFileDevice& file, uint64_t start)
    : m_File(file), m_nFileLength(uint64_t(std::max<qint64>(0, file.size()))), m_nPos(start)
{
}

uint16_t CRecordStreamReader::KnownLength(uint16_t kind)
{
    switch (kind) {
    case REC_OLD_HIT:
        return OLD_HIT_SIZE;
    case REC_CH_INFO:
        return sizeof(TAG_CH_INFO_OUT);
    case REC_PARAM:
        return sizeof(TAG_EV_PARAM_OUT);
    case REC_AVG:
        return sizeof(TAG_EV_AVG_OUT);
    case REC_HIT:
        return sizeof(TAG_EV_DATA_OUT);
    case REC_MARKER:
        return sizeof(TAG_MARKER_OUT);
    case REC_MARKER_TEXT:
        return sizeof(TAG_MARKER_TEXT);
    case REC_TIMER:
        return sizeof(TAG_TIMER_OUT);
    case REC_RADIO:
        return sizeof(TAG_RADIO_OUT);
    case REC_UNI_AVG:
        return sizeof(TAG_UNI_AVG_OUT);
    case REC_UNI_PARAM:
        return sizeof(TAG_UNI_PARAM_OUT);
    default:
        return 0;
    }
}

bool CRecordStreamReader::Fill(uint64_t pos, uint32_t n)
{
    if (pos >= m_nBufferPos && pos + n <= m_nBufferPos + uint64_t(m_Buffer.size()))
        return true;
    // A new chunk from pos: at least n bytes, at most what the file still holds.
    const uint64_t want = std::min<uint64_t>(std::max<uint32_t>(n, kChunk), m_nFileLength - pos);
    m_Buffer.resize(qsizetype(want));
    m_nBufferPos = pos;
    errno = 0;
    if (!m_File.seek(qint64(pos))) {
        m_nOsError = errno;
        return false;
    }
    qint64 got = 0;
    while (got < qint64(want)) {
        errno = 0;
        const qint64 r = m_File.read(m_Buffer.data() + got, qint64(want) - got);
        if (r <= 0) {
            m_nOsError = errno;
            // The buffer is cut to what arrived, so the range test at the top stays true for the
            // bytes it holds.
            m_Buffer.resize(qsizetype(got));
            return false;
        }
        got += r;
    }
    return true;
}

CRecordStreamReader::Result CRecordStreamReader::Next()
{
    m_pPayload = nullptr;
    if (m_nPos >= m_nFileLength)
        return END;
    if (m_nFileLength - m_nPos < 4)
        return CUT;
    if (!Fill(m_nPos, 4))
        return IO_ERROR;
    uint32_t head = 0;
    std::memcpy(&head, m_Buffer.constData() + (m_nPos - m_nBufferPos), 4);
    const uint16_t kind = RecordKindOf(head);
    const uint16_t length = RecordLengthOf(head);
    const uint16_t known = KnownLength(kind);
    if (known != 0 && length != known)
        return DAMAGED;
    // At least 4 bytes are known to remain here, so the unsigned subtraction cannot wrap.
    if (m_nFileLength - m_nPos - 4 < length)
        return CUT;
    m_nHeadPos = m_nPos;
    m_nKind = kind;
    m_nLength = length;
    if ((!m_bSkip || kind == m_nReadKind) && length > 0) {
        // This may reload the buffer from the payload on, so the pointer is worked out afterwards
        // from the new m_nBufferPos.
        if (!Fill(m_nPos + 4, length))
            return IO_ERROR;
        m_pPayload = reinterpret_cast<const uint8_t*>(m_Buffer.constData()) + (m_nPos + 4 - m_nBufferPos);
    }
    // A head at 100 with length 8 has its payload at 104 and the next head at 112, whether or not
    // the payload was read.
    m_nPos += 4 + uint64_t(length);
    return RECORD;
}
