/*
 * Translates a failed file operation into a CFileException cause, taking the system's errno value
 * first and Qt's own error state only when no errno is given.
 */
#include "FileException.h"

#include <QFileDevice>

#include <cerrno>

CFileException::CFileException(int cause, LONG osError, const QString& fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

int CFileException::CauseFromOsError(int osError)
{
    switch (osError) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EISDIR:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
        return sharingViolation;
    // A used-up quota and an exceeded file size limit count as a full disk too, since in each case
    // the file can take no more data.
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return diskFull;
    case EIO:
        return hardIO;
    case ESPIPE:
    case EINVAL:
        return badSeek;
    default:
        return genericException;
    }
}

CFileException CFileException::FromFile(const QFileDevice& file, int osError)
{
    int cause = genericException;
    // A positive errno outranks file.error(), so the caller has to pass the value before another
    // call overwrites it.
    if (osError > 0) {
        cause = CauseFromOsError(osError);
        if (cause == none)
            cause = genericException;
    } else {
        switch (file.error()) {
        case QFileDevice::OpenError:
            cause = fileNotFound;
            break;
        case QFileDevice::PermissionsError:
            cause = accessDenied;
            break;
        case QFileDevice::PositionError:
            cause = badSeek;
            break;
        case QFileDevice::ResourceError:
            cause = diskFull;
            break;
        default:
            cause = genericException;
            break;
        }
    }
    // The -1 marks a cause without a system code: ResourceError with osError 0 gives diskFull and
    // -1, the pair ShowFlushError tests for, while ENOSPC gives diskFull with its own number.
    return CFileException(cause, osError > 0 ? LONG(osError) : LONG(-1), file.fileName());
}
