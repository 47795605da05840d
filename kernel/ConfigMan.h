// The configuration block store: every persistent setting of the system as a numbered byte
// block. The store knows nothing of the blocks' contents. It is saved as a .cfg file and, in the
// same layout, as the configuration image inside every measured-data and oscillogram file.
//
// Image layout (little-endian, no gaps):
//   0   u32  magic 0x1515CFCF
//   4   u32  version (written 25, read when 25 or lower)
//   8   u32  reserved, 0
//   12  u32  index size in bytes (8 + 12 x entry count)
//   16  80 bytes reserved, zero
//   96  u32  entry count
//   100 u32  block memory size (sum of the entry lengths, dead entries included)
//   104 entries of 12 bytes: i32 id, u32 offset in the block memory, u32 length
//   96 + index size: the block memory, the blocks back to back in entry order
// An entry with id 0xFFFFFFFF is dead: a superseded copy, kept and saved but never found.
#pragma once

#include "platform/Win.h"

#include <QString>

#include <cstdint>
#include <mutex>

#include "platform/LockWatch.h"
#include <vector>

class CKernel;
class QFile;
class QIODevice;

#pragma pack(push, 1)

struct TAGCfgFileHeader {
    uint32_t nMagic;
    uint32_t nVersion;
    uint32_t nReserved;
    uint32_t nIndexSize;
    uint8_t bReserved[80];
};
static_assert(sizeof(TAGCfgFileHeader) == 96);

struct TAGCfgIndexEntry {
    int32_t nId;
    uint32_t nOffset;
    uint32_t nLength;
};
static_assert(sizeof(TAGCfgIndexEntry) == 12);

#pragma pack(pop)

class CConfigMan
{
public:
    static constexpr uint32_t kMagic = 0x1515CFCF;
    static constexpr uint32_t kVersion = 25;
    static constexpr int32_t kDeadId = -1;
    static constexpr uint32_t kHeaderSize = sizeof(TAGCfgFileHeader);
    static constexpr uint32_t kIndexHeadSize = 8;

    explicit CConfigMan(CKernel* kernel);
    ~CConfigMan();
    CConfigMan(const CConfigMan&) = delete;
    CConfigMan& operator=(const CConfigMan&) = delete;

    // ---- Blocks -------------------------------------------------------------------------------
    // Appends a block (no test for an existing id). FALSE after a reported memory failure.
    BOOL AddBlock(UINT id, const void* data, UINT length);
    // Replaces the existing block of the id: in place when the length is the same (identical
    // bytes change nothing), else a new copy is appended and the old entry becomes dead.
    BOOL ReplaceBlock(UINT id, const void* data, UINT length);
    // Adds or replaces; nothing for no bytes or length 0.
    void UpdateBlock(UINT id, const void* data, UINT length);
    // FALSE for an empty store or a memory failure; TRUE when removed or absent.
    BOOL RemoveBlock(UINT id);
    // Copies the block only when its stored length equals length exactly.
    BOOL GetBlock(UINT id, void* buffer, UINT length) const;
    // The first live block of the id and its length; null (length untouched) when absent. Valid
    // until the next operation that changes the store: for the window thread, which alone
    // changes the store; other threads take a copy.
    void* GetBlockPtr(UINT id, UINT* length);
    // A copy of the first live block of the id; empty when absent or empty.
    std::vector<uint8_t> CopyBlock(UINT id) const;
    BOOL QueryBlock(UINT id) const;
    // Bytes a write produces: header, index and block memory.
    LONG GetCfgLength() const;
    // Version word of the last image read (0 before any).
    UINT GetCfgVersion() const { return m_nVersion; }

    // ---- Images and files ---------------------------------------------------------------------
    // Reads an image at the file's position into the store, replacing it; the file is left after
    // the image. A damaged image is reported and leaves the store as it was; the file is closed.
    BOOL ReadCfgFile(QFile* file);
    // The blocks (and the image header and version) of another store; the file name and the
    // changed flag stay.
    void AssignFrom(const CConfigMan& other);
    // No block at all (the version word 0).
    void Clear();
    // Whether the store holds the blocks of an image that was read.
    BOOL HasImage() const { return m_nVersion != 0; }
    // Writes the image at the file's position (neither flushed nor closed here).
    BOOL WriteCfgFile(QFile* file);
    // Adopts path as the configuration file name, then reads that file.
    BOOL OpenConfig(const QString& path);
    BOOL LoadCfgFile();
    // Writes the store to path through a temporary file in the same folder that replaces the old
    // file only once it is complete; clears the changed flag only then.
    BOOL SaveCfgFile(const QString& path);
    // SaveCfgFile; on success adopts path as the configuration file name.
    BOOL SaveConfig(const QString& path);
    // File dialog for a configuration file (save dialog when open is 0).
    BOOL AskFileName(QString* path, BOOL open);
    // At program exit: when the store changed and saving at exit is on, asks and saves.
    BOOL QueryExit();
    // The blocks as they now stand count as the file's content: only later changes are asked
    // about at the exit (the program's own completion of a file at start is no change).
    void AcceptAsSaved();

    // TRUE when the blocks differ from those last read from or written to the configuration file
    // (the order of the blocks and superseded copies do not count): replacing a block by the same
    // bytes, or removing and adding it again, is no change.
    BOOL IsChanged() const;
    const QString& GetFileName() const { return m_strFileName; }
    // Entries in index order, dead ones included.
    const std::vector<TAGCfgIndexEntry>& GetEntries() const { return m_Entries; }
    uint32_t GetMemorySize() const { return uint32_t(m_Memory.size()); }

private:
    // Index of the first live entry of the id, -1 when there is none.
    int Find(UINT id) const;
    // The whole image as bytes.
    QByteArray BuildImage();
    // Writes the image to dev; reports a failure for the file of that path.
    BOOL WriteImage(QIODevice* dev, const QString& path);
    // A damaged or unreadable image: the message, the file closed, FALSE.
    BOOL FailRead(QFile* file, UINT stringId);
    BOOL FailReadIo(QFile* file, int osError);
    // The live blocks by ascending id, each as id, length and bytes: what a comparison of two
    // states of the store looks at.
    std::vector<uint8_t> LiveContent() const;

    // The index and the block memory: the window thread changes them while the device set-up's
    // thread copies blocks out.
    mutable platform::CUiSharedMutex<std::recursive_mutex> m_StoreLock{"CConfigMan::m_StoreLock"};
    int32_t m_bChanged = 0;
    QString m_strFileName;
    CKernel* m_pKernel;
    TAGCfgFileHeader m_Header = {};
    std::vector<TAGCfgIndexEntry> m_Entries;
    std::vector<uint8_t> m_Memory;
    uint32_t m_nVersion = 0;
    std::vector<uint8_t> m_Saved; // LiveContent() as last read from or written to the file
};
