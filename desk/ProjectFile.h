// The project file (.zkp, file kind 0xAA06): the 96-byte common file header, the 636-byte project
// record and one 520-byte record per item of the project tree, in the tree's depth-first order.
//
// A project with no tree items is a valid, empty project. The reader takes nothing until the whole
// file has been read and checked (magic, kind, the record count against the file's real length);
// the writer replaces a project file only with a complete one.
#pragma once

#include "files/FileHeaders.h"
#include "views/ViewRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

class CFileException;

#pragma pack(push, 1)
struct TAGProjectData {
    uint32_t bOpen;               // 0: 1 while a project is open; the file always holds 1
    TAGWindowPlacement Placement; // 4: the project window's placement when the project was closed
    char szFolder[260];           // 48: project folder, fixed text field, no trailing separator
    char szName[260];             // 308: project name (the project file's name without extension)
    uint32_t dwCount;             // 568: number of tree records that follow
    uint8_t bReserved[64];        // 572: zero
};

struct TAGProjectTreeRec {
    char szParent[260]; // 0: text of the item's parent, empty for a top-level item
    char szText[260];   // 260: the item's own text
};
#pragma pack(pop)
static_assert(sizeof(TAGProjectData) == 636);
static_assert(sizeof(TAGProjectTreeRec) == 520);

class CProjectFile
{
public:
    static constexpr uint32_t kHeaderSize = 96;
    static constexpr uint32_t kKind = FILE_KIND_PROJECT;

    enum Result {
        kOk,          // read (or written) whole
        kOpenFailed,  // the file could not be opened or created
        kReadFailed,  // a read or write failed, or the file is shorter than its records
        kWrongKind,   // not a project file (magic or kind)
    };

    // Reads the whole file; *data and *records change only on kOk. *error (when given) tells a
    // failed open, read or write.
    static Result Read(const QString& path, TAGProjectData* data, std::vector<TAGProjectTreeRec>* records,
                       CFileException* error);
    // Writes header, record (its count set from records, its open flag 1) and tree records.
    static Result Write(const QString& path, const TAGProjectData& data, const std::vector<TAGProjectTreeRec>& records,
                        CFileException* error);

    // The record's text fields.
    static QString Folder(const TAGProjectData& data);
    static QString Name(const TAGProjectData& data);
    static void SetFolder(TAGProjectData* data, const QString& folder);
    static void SetName(TAGProjectData* data, const QString& name);
    static TAGProjectTreeRec MakeRecord(const QString& parent, const QString& text);
};
