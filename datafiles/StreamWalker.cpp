/*
 * Walks records through m_Reader and steps in when it stops on a damaged head. Next then reads
 * that head itself, seeks past an acceptable long record and restarts the reader behind it,
 * looping until there is a result to return. Begin has to come before Next, as it sets the file
 * and clears the count.
 */
#include "StreamWalker.h"

#include "kernel/RecordStream.h"

#include <QFile>

bool CStreamWalker::Begin(QFile* file, uint64_t from)
{
    m_pFile = file;
    m_nStop = from;
    m_nSkipped = 0;
    if (!file || !file->seek(qint64(from)))
        return false;
    m_Reader.Begin(file);
    return true;
}

CStreamWalker::Result CStreamWalker::Next(SRecord* rec)
{
    for (;;) {
        const Result r = m_Reader.Next(rec);
        if (r != CRecordReader::Damaged && r != CRecordReader::Cut)
            return r;
        m_nStop = m_Reader.UnwalkedPosition();
        if (r == CRecordReader::Cut)
            return r;
        // A long record of a kind the stream does not know: stepped over when it lies whole
        // inside the file.
        uint32_t head = 0;
        if (!m_pFile->seek(qint64(m_nStop)) || m_pFile->read(reinterpret_cast<char*>(&head), 4) != 4)
            return CRecordReader::ReadError;
        const uint16_t kind = zk::records::RecordKindOf(head);
        const uint16_t length = zk::records::RecordLengthOf(head);
        if (CRecordReader::KnownLength(kind) != 0 || length % 4 != 0 || length / 4 <= CRecordReader::kCarryWords)
            return CRecordReader::Damaged;
        // A 120-byte payload whose head is at 1000 puts the next head at 1124.
        const uint64_t next = m_nStop + 4 + length;
        if (next > uint64_t(m_pFile->size()))
            return CRecordReader::Cut;
        if (!m_pFile->seek(qint64(next)))
            return CRecordReader::ReadError;
        ++m_nSkipped;
        m_Reader.Begin(m_pFile);
    }
}
