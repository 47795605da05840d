/*
 * Splits the name off a stored path, then tests for that name in the opened file's folder and for
 * the stored path itself.
 */
#include "LinkedFile.h"

#include <QFileInfo>

QString CLinkedFile::FileName(const QString& stored)
{
    // lastIndexOf gives -1 for a missing separator, so a bare name has cut -1 and mid(0) returns
    // it whole.
    const qsizetype cut =
        std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    return stored.mid(cut + 1);
}

int CLinkedFile::Find(const QString& current, const QString& storedLinked, QString* out)
{
    const QString name = FileName(storedLinked.trimmed());
    QString candidate;
    if (!name.isEmpty())
        candidate = QFileInfo(current).absolutePath() + QLatin1Char('/') + name;
    if (out)
        *out = candidate;
    if (name.isEmpty())
        return 0;
    const bool storedExists = QFileInfo(storedLinked).isFile();
    if (QFileInfo(candidate).isFile())
        return storedExists ? 2 : 1;
    if (storedExists) {
        if (out)
            *out = storedLinked;
        return 1;
    }
    return 0;
}
