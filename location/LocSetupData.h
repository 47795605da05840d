// CLocSetupData: the records of a location set-up (the location groups set-up dialog holds one)
// with the per-group flags, the cluster legend, and the location settings file (.lfg) that stores
// them. The location manager fills it from its groups to save a location, and reads a file into it
// to open one.
//
// The file: the 96-byte common header (kind 0xAA03, version 33, sub-versions 0 to 9 are read,
// 9 written), a set block (format word with the presence flags, the cluster legend, the group
// count), then one record per group, item by item, several items present only from a sub-version
// or under a presence flag. Reading checks every count and length against the bytes that remain
// and builds the groups aside: a short, damaged or refused file changes nothing.
#pragma once

#include "ClusterLegend.h"
#include "Group.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CLocEnv;

class CLocSetupData
{
public:
    // File format of the location settings file.
    static constexpr uint32_t kVersion = 33;
    static constexpr uint32_t kSubVersion = 9;
    // Presence flags written into every file (bits 16-23 of the format word).
    static constexpr uint32_t kAllFlags = 0xF8;

    CLocSetupData(int pageCount, int curPage, const QStringList& pageNames, CLocEnv* env = nullptr);

    std::vector<CGroup> m_pGroups;           // the records
    std::vector<uint8_t> m_aGeometryChanged; // one flag per group, in group order
    std::vector<uint8_t> m_aGroupChanged;
    std::vector<uint8_t> m_aParamsCurrent;
    int32_t m_bChanged = 1; // changed since the last load or save
    QString m_strFileName;
    uint32_t m_nSystemChannels = 0;
    int32_t m_bPrompted = 1; // the last load chose its file in the open prompt
    int m_nPageCount = 1;
    int m_nCurPage = 0;
    QStringList m_aPageNames;
    uint32_t m_nFileVersion = 0; // program version word of the last file loaded or saved
    TAGClusterLegend m_Legend;

    uint32_t GroupCount() const { return uint32_t(m_pGroups.size()); }

    // Room for count default records with fresh flags (changed 0, geometry 0, current 1); 1, or 0
    // after reporting a failed allocation.
    int CreateStorage(uint32_t count);
    // Appends n default records named "Группа №%d", with their filtered-file names and the current
    // page, and their flags.
    void AddGroups(uint32_t n);
    static void CopyGroup(CGroup& destination, const CGroup& source) { destination = source; }
    int CheckDimensions(uint32_t index) const;

    // The operator's choice of a location settings file to open (open) or to save, starting from
    // *path in the folder the environment offers for them (the program's file prompt); false when
    // cancelled.
    static bool PromptFile(CLocEnv& env, QString* path, bool open);
    // Reads a location settings file (an empty path asks for one in the open prompt); non-zero on
    // success, 0 with its own messages on failure or cancel. The flag is not used.
    int LoadFile(const QString& path, int flag = 0);
    // Writes the records as a location settings file; the changed flag is cleared only when the
    // file was written whole. Non-zero on success.
    int SaveFile(const QString& path);

    // The file's bytes after the header, and the records read back from them; Restore reports a
    // damaged body through *error (false).
    QByteArray StoreData() const;
    struct SRestored {
        TAGClusterLegend legend;
        uint32_t formatFlags = 0;
        std::vector<CGroup> groups;
        bool foreignChannels = false; // a point names a channel the system does not have
    };
    bool RestoreData(const QByteArray& body, uint32_t subVersion, bool callerPath, SRestored* out) const;
    // The 96 header bytes of a file written now.
    QByteArray MakeHeader() const;

    uint32_t m_nContrVersion = 0; // header words of files written
    uint32_t m_nContrCPIIDVersion = 0;
    uint32_t m_nProgramVersion = 0;

private:
    CLocEnv* m_pEnv = nullptr;
    void MemFailed(const QString& place, uint64_t bytes) const;
};
