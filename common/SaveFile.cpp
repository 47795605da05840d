#include "SaveFile.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace zk
{

bool IsPlainFileOrNew(const QString& path)
{
    // stat follows the links. A name stat cannot follow (none yet, a dangling link, a folder that
    // cannot be searched) is left to the opening, which tells its own error.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    return S_ISREG(st.st_mode);
}

bool CSaveFile::open(OpenMode mode)
{
    if (!IsPlainFileOrNew(fileName())) {
        setErrorString(QStringLiteral("not a plain file: %1").arg(fileName()));
        errno = EPERM;
        return false;
    }
    return QSaveFile::open(mode);
}

bool CSaveFile::commit()
{
    if (isOpen() && (!flush() || error() != QFileDevice::NoError)) {
        const int osError = errno;
        cancelWriting();
        QSaveFile::commit(); // closes and drops the new file; the old one stays
        errno = osError;
        return false;
    }
    return QSaveFile::commit();
}

} // namespace zk
