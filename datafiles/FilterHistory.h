// The filter history: the last 20 filters the operator used, oldest first, never two equal ones
// (records compare byte for byte), and its file form (.flt): the 96-byte common header of kind
// 0xAA05 (version 2, sub-version 1), the record count, the record size and the records. Older
// files hold 1160-byte records without the over-long-duration condition.
#pragma once

#include "FilterRecords.h"

#include "platform/Win.h"

#include <QString>

class CKernel;
class IFilterEnv;

class CFilterHistory
{
public:
    static constexpr int kSize = 20;
    static constexpr uint32_t kVersion = 2;
    static constexpr uint32_t kSubVersion = 1;

    CFilterHistory();

    // Number of records held.
    int Count() const { return m_nLastFilter + 1; }
    // Makes rec the newest record: an equal record is taken out first, and when the history is
    // full the oldest one is dropped.
    void Add(const TAGFilterData& rec);
    static bool Equal(const TAGFilterData& a, const TAGFilterData& b);

    // Reads a history file. The file is checked whole before the history changes: a file of
    // another kind or version, or one whose count exceeds the history or whose records do not fit
    // its length, is refused with its message and leaves the history as it was. A record size
    // other than 1232 and 1160 gives an empty history. 1 when the file was read.
    int Read(const QString& path, CKernel* kernel);
    // Writes the whole history to path (replacing a good file only with a complete new one);
    // 1 on success, 0 after the file error was shown.
    int Write(const QString& path, CKernel* kernel) const;

    // The frame's commands: with an empty path the operator picks the file; 1 when one was read.
    int LoadFilterHistory(IFilterEnv& env, const QString& path);
    // Asks for a file name (with the overwrite question) and writes the history there.
    void SaveFilterHistory(IFilterEnv& env) const;

    TAGFilterData m_FilterHist[kSize];
    int m_nLastFilter = -1; // index of the newest record, -1 when empty
};
