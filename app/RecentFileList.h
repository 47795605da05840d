// A list of recently used files kept in the per-user profile: one section, entries named by a
// format with their 1-based number, the newest first. The menu shows each entry as "&n name" with
// names shortened to a maximum length.
#pragma once

#include "platform/Win.h"

#include <QString>
#include <QStringList>

class CRecentFileList
{
public:
    CRecentFileList(UINT firstCommand, const QString& section, const QString& entryFormat, int size,
                    int maxDisplayLength);

    // Reads and writes the entries of the profile section.
    void ReadList();
    void WriteList() const;

    // Puts path first (moving it up when present; case-sensitive, as file names are), dropping the
    // oldest entry when the list is full.
    void Add(const QString& path);
    void Remove(int index);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return int(m_arrNames.size()); }
    UINT FirstCommand() const { return m_nFirstCommand; }
    // The path of entry index (0-based); empty beyond the list.
    QString GetPath(int index) const;
    // Menu text of entry index: "&n " followed by the name shortened to the display length.
    QString GetMenuText(int index) const;

    // name shortened to at most maxLength characters: leading folders are replaced by ".../"
    // while it is too long; a file name that is itself too long is cut at its end.
    static QString AbbreviateName(const QString& name, int maxLength);

private:
    UINT m_nFirstCommand;
    QString m_strSection;
    QString m_strEntryFormat;
    int m_nSize;
    int m_nMaxDisplayLength;
    QStringList m_arrNames;
};
