// The program's alarm list: the array of alarm records that the main frame keeps, restores from
// configuration block 12 and hands to the kernel, and that the alarm manager edits. Besides the
// array it holds the manager's commands on a selection of rows (copy, remove, move up and down)
// and the alarm list files (.alr: the common 96-byte header of kind 0xAA09, the record count,
// the records back to back).
//
// A list file is taken only whole: its length must be exactly that of its header, count and
// records, and the records are read into a new array that replaces the list only when all of
// them were read. A refused or unreadable file leaves the list as it was.
#pragma once

#include "kernel/AlarmRecord.h"
#include "platform/Win.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class CKernel;

class CAlarmList
{
public:
    // The file dialog of the alarm files and sounds (the file-name seam's): the folder of *path is
    // shown first, and for a file to open its name is proposed; true with the chosen path. A file
    // to save is not questioned when it exists.
    static bool PromptFile(QString* path, bool open, const QString& filter, const QString& ext);

    static constexpr uint32_t FILE_VERSION = 1;
    static constexpr uint32_t FILE_SUB_VERSION = 0;
    static constexpr int64_t FILE_RECORDS_OFFSET = 100; // the header and the count

    // The kernel shows the file errors and the failed allocations; without one nothing is shown.
    explicit CAlarmList(CKernel* kernel = nullptr);

    UINT GetCount() const { return UINT(m_Records.size()); }
    // The records back to back (nullptr for an empty list).
    const TAGAlarmData* GetData() const { return m_Records.empty() ? nullptr : m_Records.data(); }
    TAGAlarmData& Record(UINT index) { return m_Records.at(index); }
    const TAGAlarmData& Record(UINT index) const { return m_Records.at(index); }

    // A copy of count records; FALSE, with the failure reported for the place and an empty list,
    // when the copy cannot be had.
    BOOL SetAlarmData(UINT count, const TAGAlarmData* records, const QString& place);
    void FreeAlarmData() { m_Records.clear(); }

    // ---- Configuration block 12: the records back to back, without a count --------------------
    // Taken only when the block holds at least one record; a remainder is ignored. False (and the
    // list as it was) otherwise.
    bool FromBlock(const uint8_t* bytes, size_t length);
    std::vector<uint8_t> ToBlock() const;

    // ---- The manager's commands; a selection lists row indices in ascending order --------------
    // The record at the end of the list; its row, or -1 when the list cannot grow.
    int Append(const TAGAlarmData& record);
    // The selected records go, the others keep their order. False when nothing was selected.
    bool Remove(const std::vector<UINT>& selection);
    // Copies of the selected records at the end, in the order of the selection; their rows.
    std::vector<UINT> Copy(const std::vector<UINT>& selection);
    // Every run of consecutive selected rows that does not touch the top (bottom) moves by one row;
    // the row it passes goes to its other end. The rows the selected records are in afterwards.
    std::vector<UINT> MoveUp(const std::vector<UINT>& selection);
    std::vector<UINT> MoveDown(const std::vector<UINT>& selection);

    // ---- The manager's rows --------------------------------------------------------------------------
    // What the rows need to know of the machine and the location groups.
    struct SRowEnv {
        std::function<bool(const QString&)> fileExists;
        bool bAudioOutput = false; // a sound output device exists
        uint32_t nGroups = 0;      // location groups
        std::function<QString(uint32_t)> groupName;
        // A section of a group: its name and the index of the picture group that shows it.
        std::function<bool(uint32_t group, int32_t section, QString* name, uint32_t* pictureGroup)> section;
    };
    static constexpr int ROW_COLUMNS = 9;
    // The sound can be played: switched on, a path, the file exists and an output device.
    static bool IsSoundPlayable(const TAGAlarmData& a, const SRowEnv& env);
    // The location section can be used: switched on, a group that exists, and all its sections or a
    // section found in a picture group that exists.
    static bool IsSectionUsable(const TAGAlarmData& a, const SRowEnv& env);
    // The texts of the nine columns: active, name, sound, sound file, marker, picture, window,
    // section, section action.
    static QStringList RowTexts(const TAGAlarmData& a, const SRowEnv& env);

    // ---- Alarm list files --------------------------------------------------------------------------
    // True when the file's records replaced the list.
    bool LoadFile(const QString& path);
    // The list into the file, which is replaced only once everything was written.
    bool SaveFile(const QString& path) const;

private:
    // The selection without duplicates and rows beyond the list.
    std::vector<UINT> ValidSelection(const std::vector<UINT>& selection) const;
    void FileError(const QString& path, int cause, int osError) const;
    void MemoryFailed(const QString& place, uint64_t bytes) const;

    CKernel* m_pKernel = nullptr;
    std::vector<TAGAlarmData> m_Records;
};
