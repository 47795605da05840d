// The program's command line: switches and the files it names, sorted by kind.
//
// A switch is a '/' followed by one case-sensitive letter: e (export mode), p (kernel off-line),
// f<folder> (filters folder), l<folder> (look-up folder), s<folder> (folder for new data files).
// Every other argument is a file whose kind is found from its extension; a later file of a kind
// replaces an earlier one (data files: the first fills slot 1, the later ones slot 2), a file of no
// known kind is ignored. The shell has already split the line into arguments.
//
// On this system absolute paths begin with '/', the switch character: an argument that names an
// existing file, or ends in one of the known extensions, is taken as a file even when it begins
// with '/'.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CCommandLine
{
public:
    // File slots, one per kind.
    enum Slot {
        SLOT_DATA1,   // first data file
        SLOT_DATA2,   // every further data file
        SLOT_SDO,     // oscillogram file
        SLOT_LOC,     // location settings
        SLOT_PICTURE, // picture
        SLOT_CONFIG,  // configuration
        SLOT_PROJECT, // project
        SLOT_MESH,    // 3-D mesh
        SLOT_ZONES,   // zones (not used)
        SLOT_FILTER,  // filter history
        SLOT_CALIBR,  // calibration
        SLOT_TEXT,    // text output of the export
        SLOT_COUNT
    };
    // Longest argument a slot or folder takes (characters).
    static constexpr int MAX_ARG = 259;

    // How a bad argument is reported (the text of the message box); a message box by default.
    using Reporter = std::function<void(const QString&)>;

    explicit CCommandLine(Reporter report = {});

    // Reads the arguments in order. The folder switches keep the folder only when it can be
    // entered (stored as a full path with a final '/'); the others are reported and skipped.
    void Parse(const QStringList& args);

    // The slot a file name belongs to by its extension (compared without regard to case with the
    // program's extension texts), or -1.
    static int SlotOfFile(const QString& name);

    bool m_bExport = false;     // /e
    bool m_bOffline = false;    // /p
    QString m_strFiltersFolder; // /f (set by the caller to the default before Parse)
    QString m_strLookupFolder;  // /l
    QString m_strNewDataFolder; // /s
    QString m_strFiles[SLOT_COUNT];

private:
    void ParseSwitch(const QString& arg);
    void TakeFolder(const QString& arg, QString* folder);
    void TakeFile(const QString& arg);
    bool IsFileArgument(const QString& arg) const;

    Reporter m_Report;
};
