// The merge of the measured-data files of a series into one data file and of their oscillogram
// files into one oscillogram file: the header area of the first source, then the records (or
// frames) of every source in list order, the settings record rewritten to describe the whole
// series (start of the first, stop of the last, the time limit spanning them, the hits counted,
// origin "merged", the pair naming each other). Marker numbers run on across the series; old
// hits become hits of the present form; records of kinds the merge does not carry are dropped;
// every frame gets its new position.
//
// Nothing is written where a source stands: the results are compared with every source and with
// each other as files, written to temporary files and put in place only when the whole merge
// succeeded; a failed merge leaves no result. A merge the operator ends keeps what was copied
// until then: the copy stops, the sources after it are passed over (an oscillogram stage that
// follows gets the header area alone), the settings records are written, and where each result
// ends is kept for the report. Lengths and positions are 64-bit.
#pragma once

#include "FilterViewModel.h"

#include "files/FileHeaders.h"
#include "kernel/KernelRecords.h"
#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CKernel;
class QFile;
class QFileDevice;

// The head of one source as the merge and the source list read it.
struct SMergeHead {
    TAG_FILE_HEADER Header;
    TAG_MEAS_HEADER Rec;
    TAG_SDO_HEADER Sdo;   // oscillogram files only
    bool bSdo = false;    // the file is an oscillogram file (by its kind)
    uint32_t nChannels = 0;
    uint64_t nLength = 0; // the file's length
    uint64_t nFirst = 0;  // position of its first record or frame (the header area's length)
    uint32_t FrameCount() const { return bSdo ? Sdo.dwFrames : 0; }
};

class CFileMerger
{
public:
    enum Result {
        Done,      // the results are in place
        Refused,   // refused before anything was written (the reason has been shown)
        Failed,    // a file could not be read or written (shown); no result
        Partial,   // the operator ended it; the results hold what was copied until then
    };

    // Where a result ends: the time of its last timed record (or frame) and the source it came
    // from; no record when only the header area was written. bCut: the operator ended the merge
    // before this result was whole.
    struct SEnd {
        bool bCut = false;
        bool bRecord = false;
        TAG_AETIME tLast{};
        QString strSource;
    };

    // One row of the source list: its data file and its oscillogram file (either may be empty).
    struct SSource {
        QString data, sdo;
    };

    // Reads and checks the head of one file: the common header (its kind decides how the rest is
    // read), the settings record, for oscillogram files the summary, and the configuration image
    // through the kernel (the channel count); the file is then at its first record or frame.
    // expect: 1 a data file, 0 an oscillogram file, -1 either. False after the message of what
    // failed (an empty path fails without one).
    static bool ReadFileHdr(const QString& path, SMergeHead* head, CKernel* kernel, int expect = -1);

    // Merges the sources in list order into the data result (when dataResult is on) and the
    // oscillogram result (when sdoResult is on); the success box is the caller's.
    Result Merge(const std::vector<SSource>& sources, bool dataOn, const QString& dataResult, bool sdoOn,
                 const QString& sdoResult);

    CKernel* m_pKernel = nullptr;
    IFilterProgress* m_pProgress = nullptr; // null: no progress and no cancelling
    // The file-system name of the volume a path lies on ("vfat" for FAT volumes), empty when it
    // cannot be read. Unset in the program, and that default is right: the volume itself is asked
    // (QStorageInfo); tests name a FAT volume without having one.
    std::function<QString(const QString& path)> m_fnFileSystem;

    // ---- What the last merge did ---------------------------------------------------------------
    uint64_t m_nExpectedData = 0, m_nExpectedSdo = 0;
    uint64_t m_nHits = 0;    // hit records in the data result
    uint32_t m_nFrames = 0;  // frames in the oscillogram result
    uint32_t m_nMarkers = 0; // time markers in the data result
    bool m_bDataStage = false, m_bSdoStage = false; // the results written
    SEnd m_DataEnd, m_SdoEnd;

private:
    struct SOut;

    // The result's head: the first source's header area and the series' settings record.
    bool CreateResultFile(QFileDevice& out, const QString& outPath, const std::vector<SMergeHead>& heads,
                          const std::vector<QString>& paths, TAG_MEAS_HEADER* rec);
    bool CopyRecords(QFile& src, const SMergeHead& head, SOut& out);
    bool CopyFrames(QFile& src, const SMergeHead& head, SOut& out);
    void FileError(const QString& path, const QFileDevice& file, int osError) const;
    // Progress of the stage from the bytes written; false when the operator ended the merge.
    bool Progress(uint64_t written, uint64_t expected);
    bool CancelConfirmed();
    bool IsFat(const QString& path) const;

    int m_nPercent = 0;
    uint32_t m_nMarkerOffset = 0;
    bool m_bCancelled = false;
};
