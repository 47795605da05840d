// A failed file operation as the kernel reports it: the cause (the codes of the file-error
// descriptions of the kernel's string table), the operating system's error code and the file.
#pragma once

#include "platform/Win.h"

#include <QString>

class QFileDevice;

class CFileException
{
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException() = default;
    CFileException(int cause, LONG osError, const QString& fileName = QString());

    // The cause of an operating-system error number (errno).
    static int CauseFromOsError(int osError);
    // The exception of a failed operation on file; osError is errno as it stood right after the
    // failing call (0 or less when unknown: the cause then follows the device's error kind).
    static CFileException FromFile(const QFileDevice& file, int osError);

    int m_cause = none;
    LONG m_lOsError = -1;
    QString m_strFileName;
};
