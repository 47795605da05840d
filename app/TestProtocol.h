// The test protocol of a measurement: its text (object, comment, operator, location results, the
// test date and the protocol date), the name of its file beside the data file, and the file
// itself (UTF-16 with a byte-order mark, ending with the data file's name).
#pragma once

#include <QDateTime>
#include <QString>

class CFileException;
struct TAG_MEAS_HEADER;

class CTestProtocol
{
public:
    // The protocol text of a measurement record with the location results; the test date is the
    // record's start time in local time, the protocol date today's (taken as UTC).
    static QString Text(const TAG_MEAS_HEADER& meas, const QString& report, const QDateTime& now);
    // The protocol file of a data file: the same folder and name with the extension ".txt" (for
    // an empty name, ".txt" in the current folder).
    static QString FileName(const QString& dataFile);
    // Writes the protocol file: the byte-order mark, the text and the data file's name after
    // string 20309, all taken as they are. A file that stood there is replaced only when the
    // whole new file has been written. False when it cannot be written (error, when given, then
    // says why).
    static bool Save(const QString& path, const QString& text, const QString& dataFile,
                     CFileException* error = nullptr);
};
