// Reads the heads of a measured-data or oscillogram file back through the program's own readers.
#pragma once

#include "files/FileHeaders.h"

#include "common/TextField.h"

#include <QByteArray>
#include <QFile>
#include <QString>

struct MeasFile {
    bool ok = false;
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER rec{};
    TAG_SDO_HEADER sdo{};
    QByteArray bytes; // the whole file

    QString DataName() const { return CopyAnsiToWide(rec.szDataFile, 255); }
    QString SdoName() const { return CopyAnsiToWide(rec.szSdoFile, 255); }
    QString Text(const char* field, int size) const { return CopyAnsiToWide(field, size); }
};

// dataFile: a measured-data file is expected, else an oscillogram file.
inline MeasFile ReadMeasFile(const QString& path, bool dataFile)
{
    MeasFile m;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return m;
    if (!CFileHeaders::ReadFileHeader(&f, &m.header, dataFile ? 1 : 0) ||
        !CFileHeaders::ReadMeasHeader(&f, &m.rec))
        return m;
    if (!dataFile && !CFileHeaders::ReadSdoHeader(&f, &m.sdo))
        return m;
    f.seek(0);
    m.bytes = f.readAll();
    m.ok = true;
    return m;
}
