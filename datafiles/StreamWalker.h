// The record stream of a stored data file as the filter pass and the merge walk it: the kernel's
// record reader (256 KB chunks, every head checked against the bytes held), and in addition a
// record of a kind the stream does not know whose payload is longer than the reader takes (more
// than 28 words) is stepped over by seeking past it, provided it ends inside the file. A head
// that breaks the rules otherwise, or a record the file ends inside, ends the walk with the
// reader's verdict and the file position where the readable stream ends.
#pragma once

#include "kernel/RecordReader.h"

#include <cstdint>

class QFile;

class CStreamWalker
{
public:
    using Result = CRecordReader::Result;
    using SRecord = CRecordReader::SRecord;

    // The read buffer; false when it cannot be had.
    bool Allocate() { return m_Reader.Allocate(); }
    // Starts at position from of the file; false when the file cannot be positioned there.
    bool Begin(QFile* file, uint64_t from);
    Result Next(SRecord* rec);
    // True once after every chunk read (progress and the cancel question go there).
    bool TakeChunkMark() { return m_Reader.TakeChunkMark(); }
    // File position behind what has been read so far.
    uint64_t ReadPosition() const { return m_Reader.ReadPosition(); }
    // After Cut or Damaged: the position of the record that could not be walked.
    uint64_t StopPosition() const { return m_nStop; }
    // Records stepped over by seeking.
    uint64_t SkippedLong() const { return m_nSkipped; }

private:
    CRecordReader m_Reader;
    QFile* m_pFile = nullptr;
    uint64_t m_nStop = 0;
    uint64_t m_nSkipped = 0;
};
