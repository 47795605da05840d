/*
 * Recognises CSV paths, and turns a finished table text into UTF-16 bytes that go out in a single
 * write and are committed only if that write took them all.
 */
#include "TableExport.h"

#include "common/SaveFile.h"

#include <QtEndian>

#include <vector>

bool CTableExport::IsCsvPath(const QString& path)
{
    return path.size() >= 4 && path.right(4).compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0;
}

bool CTableExport::WriteFile(const QString& path, const QString& text)
{
    std::vector<char16_t> units;
    units.reserve(size_t(text.size()) + 1);
    units.push_back(char16_t(0xFEFF));
    for (QChar c : text)
        units.push_back(char16_t(c.unicode()));
    QByteArray bytes(qsizetype(units.size() * 2), Qt::Uninitialized);
    // The low byte goes first whatever the host's byte order, so the mark 0xFEFF is stored as FF
    // FE.
    for (size_t i = 0; i < units.size(); ++i)
        qToLittleEndian<quint16>(quint16(units[i]), bytes.data() + 2 * i);
    zk::CSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
