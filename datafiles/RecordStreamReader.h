// Reads the record stream of a measured-data file record by record, in large chunks, and checks
// every record against the file: a head whose payload would run past the end of the file ends the
// stream as cut, and a record of a known kind whose length is not that kind's ends it as damaged.
// Records of unknown kinds are stepped over by their length.
#pragma once

#include <QByteArray>

#include <cstdint>

class QFileDevice;

class CRecordStreamReader
{
public:
    enum Result {
        RECORD = 0,  // a record was read
        END = 1,     // the end of the file
        CUT = 2,     // the last record is cut short
        DAMAGED = 3, // a record of a known kind with a wrong length
        IO_ERROR = 4,
    };
    static constexpr int kChunk = 262144;

    // Reads file from position start (the file's length decides where the stream ends).
    CRecordStreamReader(QFileDevice& file, uint64_t start);

    // The next record: its kind, its payload length and its payload (valid until the next call;
    // null when payloads are skipped), and its head's file position.
    Result Next();
    // When set, payloads are skipped without being read (the page scan), except those of the
    // kind given (0xFFFF: none).
    void SkipPayloads(bool skip, uint16_t exceptKind = 0xFFFF)
    {
        m_bSkip = skip;
        m_nReadKind = exceptKind;
    }

    uint16_t Kind() const { return m_nKind; }
    uint16_t Length() const { return m_nLength; }
    const uint8_t* Payload() const { return m_pPayload; }
    uint64_t HeadPos() const { return m_nHeadPos; }
    uint64_t Pos() const { return m_nPos; }         // position after the record
    uint64_t FileLength() const { return m_nFileLength; }
    int OsError() const { return m_nOsError; }

    // The payload length a known kind must have, 0 for a kind with no fixed length.
    static uint16_t KnownLength(uint16_t kind);

private:
    // Makes bytes [pos, pos + n) available in the buffer; false on a read error.
    bool Fill(uint64_t pos, uint32_t n);

    QFileDevice& m_File;
    uint64_t m_nFileLength = 0;
    uint64_t m_nPos = 0;
    uint64_t m_nHeadPos = 0;
    QByteArray m_Buffer;
    uint64_t m_nBufferPos = 0; // file position of the buffer's first byte
    bool m_bSkip = false;
    uint16_t m_nReadKind = 0xFFFF;
    uint16_t m_nKind = 0;
    uint16_t m_nLength = 0;
    const uint8_t* m_pPayload = nullptr;
    int m_nOsError = 0;
};
