// CRecovery: the restoring and sorting of a measured-data file (.zkd) into a new file.
//
// The scan walks the record stream of the source behind its heads and configuration image and
// keeps every record whose kind is known, whose head carries that kind's length and whose channel
// the file's configuration holds; a head that is none of these is damage, skipped one byte at a
// time until a sound head is found again (every skipped position and every record with a channel
// beyond the configuration counts one error). Text markers are kept aside. The write puts the
// source's file header, its measurement record (with the hit total and the data-file kind "restored"
// or "sorted") and its configuration image into the new file, then the kept records in time order,
// each text marker right behind its time marker.
//
// The source is only read: the result goes to another file (a temporary file that takes the
// chosen name once written whole), and the source cannot be chosen as the result.
#pragma once

#include "FileHeaders.h"

#include "kernel/KernelRecords.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKernel;
class CProgressDlg;
class QFile;
class QWidget;

// One kept record of the source, in memory.
struct TAGRecIndex {
    int32_t nSec;      // the record's seconds (payload bytes 0-3)
    uint32_t nMicro;   // its microseconds (payload bytes 4-7)
    uint8_t bSub;      // hits: the sub-microsecond byte (payload byte 35); else 0
    uint32_t dwHeader; // the record's head word as read
    uint16_t wKey;     // the channel (payload bytes 8-9); 0 for time markers
    int64_t nPos;      // position of the payload in the source
};

// The sort order of the kept records: seconds (signed), microseconds, the sub-microsecond byte, the
// record kind, the key; true when a comes before b.
bool RecIndexLess(const TAGRecIndex& a, const TAGRecIndex& b);

class CRecovery
{
public:
    explicit CRecovery(CKernel& kernel);
    ~CRecovery();
    CRecovery(const CRecovery&) = delete;
    CRecovery& operator=(const CRecovery&) = delete;

    // Reads the source's heads and configuration image and scans its record stream. False when
    // the file cannot be read or is no measured-data file (shown where it happens).
    bool Scan(const QString& source);
    // Writes the result of the last scan into output. False on failure (shown); the source is
    // never written.
    bool Write(const QString& output);

    // The name proposed for the result: the source's name without folder and extension, with
    // "_rest" when errors were found and with "_sort", each only when the name lacks it.
    static QString ProposedName(const QString& source, bool errors);

    // ---- the scan's result ----
    QString m_strSource;
    uint32_t m_nErrors = 0;
    uint32_t m_nHits = 0;
    uint32_t m_nChannels = 0; // N of the source's configuration
    std::vector<TAGRecIndex> m_arIndex;
    std::vector<TAG_MARKER_TEXT> m_arTexts;
    TAG_FILE_HEADER m_Header{};
    TAG_MEAS_HEADER m_Meas{};
    QByteArray m_Image;

    // ---- options ----
    QWidget* m_pParent = nullptr; // the progress window's owner (the main window when null)
    bool m_bShowProgress = true;

private:
    bool ScanStream(QFile& in);
    void Progress(int percent);

    CKernel& m_Kernel;
    uint64_t m_nStreamStart = 0;
    std::unique_ptr<CProgressDlg> m_pProgress;
    int m_nShown = 0;
};
