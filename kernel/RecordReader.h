// CRecordReader: walks the record stream of a measured-data file (RecordStream.h) from the file's
// position to its end, in chunks of 256 KB instead of record by record.
//
// One read fills at most 0x40000 bytes behind the words carried over from the previous chunk (at
// most 28: a record is at most 29 words, its head and 28 payload words). In a full chunk the walk
// stops as soon as 28 words or fewer remain, and those words are carried over to the front of the
// next chunk; the last (short) chunk is walked to its end. A record's file position is the position
// before the chunk's read plus 4 x (its word index - the carried-over count).
//
// Every head is checked before its payload is touched: a known kind must carry its own length, any
// kind at most 28 whole words, and the payload must lie inside what was read. A record that breaks
// these rules (a damaged stream), or one the file ends inside (a cut file), ends the walk with its
// verdict; nothing is ever read past the words the file held.
#pragma once

#include "RecordStream.h"

#include <cstdint>
#include <memory>

class QFile;

class CRecordReader
{
public:
    static constexpr uint32_t kChunkBytes = 0x40000;
    static constexpr uint32_t kCarryWords = 28;
    static constexpr uint32_t kBufferBytes = kChunkBytes + kCarryWords * 4; // 0x40070

    enum Result {
        Record,    // *rec holds the next record
        End,       // the stream ended at a record boundary
        Cut,       // the file ends inside a record
        Damaged,   // a head whose length does not fit its kind or the record format
        ReadError, // the file could not be read
    };

    struct SRecord {
        uint16_t nKind;
        uint16_t nLength;        // payload bytes
        const uint8_t* pPayload; // valid until the next call of Next
        uint64_t nPosition;      // file position of the record's head
    };

    // The read buffer (kBufferBytes); false when it cannot be had.
    bool Allocate();
    bool IsAllocated() const { return m_pBuffer != nullptr; }
    void Free();
    // Starts a walk at the file's present position.
    void Begin(QFile* file);
    Result Next(SRecord* rec)
    {
        // The common case inline: a hit record with more than 28 words left in the buffer (its
        // head is sound and the whole record lies in the words read).
        if (m_nWords - m_nPos > kCarryWords) {
            const uint32_t head = m_pBuffer[m_nPos];
            if (zk::records::RecordKindOf(head) == zk::records::REC_HIT &&
                zk::records::RecordLengthOf(head) == sizeof(TAG_EV_DATA_OUT)) {
                rec->nKind = zk::records::REC_HIT;
                rec->nLength = uint16_t(sizeof(TAG_EV_DATA_OUT));
                rec->pPayload = reinterpret_cast<const uint8_t*>(m_pBuffer.get() + m_nPos + 1);
                rec->nPosition = UnwalkedPosition();
                m_nPos += 1 + uint32_t(sizeof(TAG_EV_DATA_OUT)) / 4;
                return Record;
            }
        }
        return NextRecord(rec);
    }
    // True once after every read of a chunk (the place for progress and a cancel question).
    bool TakeChunkMark()
    {
        const bool mark = m_bChunkMark;
        m_bChunkMark = false;
        return mark;
    }
    // File position of the first word not yet walked (where an interrupted walk goes on).
    uint64_t UnwalkedPosition() const
    {
        return uint64_t(int64_t(m_nChunkStart) + 4 * (int64_t(m_nPos) - int64_t(m_nCarry)));
    }
    // File position behind the last chunk read.
    uint64_t ReadPosition() const { return m_nReadEnd; }

    // The payload length the stream gives a record kind: the kernel's length table for kinds 0-12
    // (0 for the reserved kinds 2, 8, 10, 12 and beyond), and the universal records 33 and 34.
    static uint16_t KnownLength(uint16_t kind);
    // Whether a head may be walked: whole words, at most 28 of them, a known kind with its length.
    static bool IsSoundHead(uint16_t kind, uint16_t length);

private:
    // Next for every record.
    Result NextRecord(SRecord* rec);
    // Reads the next chunk behind the unwalked words; false on a read error.
    bool Refill();

    std::unique_ptr<uint32_t[]> m_pBuffer;
    QFile* m_pFile = nullptr;
    uint32_t m_nWords = 0;     // words in the buffer
    uint32_t m_nPos = 0;       // next word to walk
    uint32_t m_nCarry = 0;     // words carried over into this chunk
    uint64_t m_nChunkStart = 0; // file position before this chunk's read
    uint64_t m_nReadEnd = 0;   // file position after it
    uint32_t m_nTailBytes = 0; // bytes of the last read that made no whole word
    bool m_bFull = false;      // the last read filled the whole chunk
    bool m_bEnded = false;     // nothing more will be read
    bool m_bChunkMark = false;
};
