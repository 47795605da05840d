/*
 * Replaces the headers and configuration image of a data file while carrying its record stream
 * over byte for byte. A temporary file receives the new heads, the image from the caller's
 * callback and the old records, in that order, and is then renamed over the original. Until that
 * rename the original is only read, so a failure before it leaves the file as it was and the
 * temporary copy is removed.
 */
#include "DataFileRewrite.h"

#include "kernel/FileException.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <vector>

// stream is the offset of the first record in the old file. The records are written where
// writeImage leaves the output's position, so the callback must end behind its image.
int CDataFileRewrite::Rewrite(const QString& path, const TAG_FILE_HEADER& header, const TAG_MEAS_HEADER& rec,
                              int64_t stream, const std::function<bool(QFile&)>& writeImage, CFileException* error)
{
    // Cause none means that the file's own error and errno decide; the generic fallback keeps a
    // failure from being reported as no error.
    auto fail = [&](const QFileDevice& f, int cause) {
        if (error) {
            *error = cause == CFileException::none ? CFileException::FromFile(f, errno)
                                                   : CFileException(cause, -1, path);
            if (error->m_cause == CFileException::none)
                error->m_cause = CFileException::genericException;
        }
        return 0;
    };
    QFile in(path);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return fail(in, CFileException::none);
    // An offset equal to the file size is valid: there are no records, and the loop below copies
    // nothing.
    if (stream < DATA_CONFIG_OFFSET || stream > in.size())
        return fail(in, CFileException::invalidFile);

    // The copy beside the file, so that the rename stays within one file system.
    QTemporaryFile out(QFileInfo(path).absolutePath() + QStringLiteral("/.zkd-rewrite-XXXXXX"));
    errno = 0;
    if (!out.open())
        return fail(out, CFileException::none);
    // A temporary file is created for its owner alone; without this the replaced file would lose
    // its access rights.
    out.setPermissions(in.permissions());
    if (!CFileHeaders::WriteHeads(&out, header, rec, nullptr, error))
        return 0;
    if (!writeImage || !writeImage(out))
        return fail(out, out.error() == QFileDevice::NoError ? CFileException::genericException
                                                                : CFileException::none);
    // The records behind the old image, as they are.
    if (!in.seek(stream))
        return fail(in, CFileException::none);
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        errno = 0;
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return fail(in, CFileException::none);
        if (n == 0)
            break;
        if (out.write(buffer.data(), n) != n)
            return fail(out, CFileException::diskFull);
    }
    // Buffered bytes must go out before the rename, while a full disk can still be reported with
    // the old file in place.
    if (!out.flush())
        return fail(out, CFileException::diskFull);
    in.close();
    errno = 0;
    // rename() replaces the old file in one step: readers see the old or the new file, whole.
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(out, CFileException::none);
    // Switched off only after the rename, so a failed one still removes the copy.
    out.setAutoRemove(false);
    return 1;
}
