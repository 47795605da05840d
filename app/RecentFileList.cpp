/*
 * Keeps a newest-first list of distinct paths in memory and copies it to and from numbered profile
 * entries. ReadList replaces the list, while Add and Remove change it only in memory, so a change
 * lasts beyond the object only after WriteList.
 */
#include "RecentFileList.h"

#include "platform/Profile.h"

CRecentFileList::CRecentFileList(UINT firstCommand, const QString& section, const QString& entryFormat,
                                 int size, int maxDisplayLength)
    : m_nFirstCommand(firstCommand), m_strSection(section), m_strEntryFormat(entryFormat),
      m_nSize(size > 0 ? size : 1), m_nMaxDisplayLength(maxDisplayLength)
{
}

void CRecentFileList::ReadList()
{
    m_arrNames.clear();
    for (int i = 0; i < m_nSize; ++i) {
        // Used as a printf format, so it must take exactly one int; index 0 gives number 1.
        const QString entry = QString::asprintf(m_strEntryFormat.toLatin1().constData(), i + 1);
        const QString path = platform::GetProfileString(m_strSection, entry);
        if (!path.isEmpty() && !m_arrNames.contains(path))
            m_arrNames.append(path);
    }
}

void CRecentFileList::WriteList() const
{
    for (int i = 0; i < m_nSize; ++i) {
        const QString entry = QString::asprintf(m_strEntryFormat.toLatin1().constData(), i + 1);
        // GetPath is empty past the end, so slots left from a longer list are overwritten and
        // ReadList skips them.
        platform::WriteProfileString(m_strSection, entry, GetPath(i));
    }
}

void CRecentFileList::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    m_arrNames.removeAll(path);
    m_arrNames.prepend(path);
    while (m_arrNames.size() > m_nSize)
        m_arrNames.removeLast();
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < m_arrNames.size())
        m_arrNames.removeAt(index);
}

QString CRecentFileList::GetPath(int index) const
{
    return index >= 0 && index < m_arrNames.size() ? m_arrNames[index] : QString();
}

QString CRecentFileList::GetMenuText(int index) const
{
    QString name = AbbreviateName(GetPath(index), m_nMaxDisplayLength);
    // Doubled after shortening, so the ampersand shows in the menu; the text may then exceed the
    // maximum length.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(QString::number(index + 1), name);
}

QString CRecentFileList::AbbreviateName(const QString& name, int maxLength)
{
    if (maxLength <= 0 || name.size() <= maxLength)
        return name;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString fileName = slash < 0 ? name : name.mid(slash + 1);
    if (fileName.size() >= maxLength)
        return fileName.left(maxLength);
    // Drop leading folders one by one until ".../" plus the rest fits.
    QString rest = name;
    const QString ellipsis = QStringLiteral(".../");
    // "/a/bb/c.txt" with maximum 10 becomes "bb/c.txt" (8 + 4 is too long), then "c.txt" (5 + 4
    // fits), giving ".../c.txt"; with maximum 8 the bare file name is returned.
    while (rest.size() + ellipsis.size() > maxLength) {
        const qsizetype next = rest.indexOf(QLatin1Char('/'), 1);
        if (next < 0 || next >= rest.size() - 1)
            break;
        rest = rest.mid(next + 1);
    }
    const QString shortName = ellipsis + rest;
    return shortName.size() <= maxLength ? shortName : fileName;
}
