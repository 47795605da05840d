#include "RecordReader.h"

#include "RecordStream.h"

#include <QFile>

#include <cstring>
#include <new>

bool CRecordReader::Allocate()
{
    if (!m_pBuffer)
        m_pBuffer.reset(new (std::nothrow) uint32_t[kBufferBytes / 4]);
    return m_pBuffer != nullptr;
}

void CRecordReader::Free()
{
    m_pBuffer.reset();
}

void CRecordReader::Begin(QFile* file)
{
    m_pFile = file;
    m_nWords = 0;
    m_nPos = 0;
    m_nCarry = 0;
    m_nChunkStart = file ? uint64_t(file->pos()) : 0;
    m_nReadEnd = m_nChunkStart;
    m_nTailBytes = 0;
    m_bFull = true; // nothing read yet: the first step reads
    m_bEnded = file == nullptr || !m_pBuffer;
    m_bChunkMark = false;
}

uint16_t CRecordReader::KnownLength(uint16_t kind)
{
    switch (kind) {
    case zk::records::REC_UNI_AVG:
        return uint16_t(sizeof(TAG_UNI_AVG_OUT));
    case zk::records::REC_UNI_PARAM:
        return uint16_t(sizeof(TAG_UNI_PARAM_OUT));
    case 2:
    case 8:
    case 10:
    case 12:
        return 0; // reserved: walked by their head's length
    default:
        return zk::records::RecordLength(kind);
    }
}

bool CRecordReader::IsSoundHead(uint16_t kind, uint16_t length)
{
    if (length % 4 != 0 || length / 4 > kCarryWords)
        return false;
    const uint16_t known = KnownLength(kind);
    return known == 0 || known == length;
}

bool CRecordReader::Refill()
{
    // The words not walked go to the front; a full chunk leaves at most 28 of them.
    const uint32_t carry = m_nWords - m_nPos;
    if (carry > 0 && m_nPos > 0)
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + m_nPos, size_t(carry) * 4);
    m_nCarry = carry;
    m_nPos = 0;
    m_nWords = carry;
    m_nChunkStart = uint64_t(m_pFile->pos());
    const qint64 got = m_pFile->read(reinterpret_cast<char*>(m_pBuffer.get() + carry), kChunkBytes);
    if (got < 0) {
        m_bEnded = true;
        return false;
    }
    m_nReadEnd = m_nChunkStart + uint64_t(got);
    m_nWords = carry + uint32_t(got) / 4;
    m_nTailBytes = uint32_t(got) % 4;
    m_bFull = got == qint64(kChunkBytes);
    // A read of fewer than 4 bytes ends the reading; what the buffer holds is walked to its end.
    if (!m_bFull || got < 4)
        m_bEnded = true;
    m_bChunkMark = true;
    return true;
}

CRecordReader::Result CRecordReader::NextRecord(SRecord* rec)
{
    for (;;) {
        const uint32_t remain = m_nWords - m_nPos;
        // A full chunk is walked while more than 28 words remain; the last one to its end.
        if (remain > 0 && (m_bEnded || remain > kCarryWords)) {
            const uint32_t head = m_pBuffer[m_nPos];
            const uint16_t kind = zk::records::RecordKindOf(head);
            const uint16_t length = zk::records::RecordLengthOf(head);
            if (!IsSoundHead(kind, length))
                return Damaged;
            const uint32_t words = 1u + length / 4u;
            if (words > remain)
                return Cut; // only the last chunk can end inside a record
            rec->nKind = kind;
            rec->nLength = length;
            rec->pPayload = reinterpret_cast<const uint8_t*>(m_pBuffer.get() + m_nPos + 1);
            rec->nPosition = UnwalkedPosition();
            m_nPos += words;
            return Record;
        }
        if (m_bEnded) {
            // Bytes of a head or payload word the file ends inside.
            return m_nTailBytes != 0 ? Cut : End;
        }
        if (!Refill())
            return ReadError;
    }
}
