// Whole reads and writes of stored files for the file passes (filtering, merging, the list view).
#pragma once

#include <QFileDevice>

#include <cerrno>

namespace zk::fileio
{

// Reads exactly n bytes; false on a short read or an error (errno tells which).
inline bool ReadAll(QFileDevice& f, void* to, qint64 n)
{
    errno = 0;
    qint64 got = 0;
    while (got < n) {
        const qint64 r = f.read(static_cast<char*>(to) + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    return true;
}

// Writes all n bytes; false otherwise (errno tells why where the system said).
inline bool WriteAll(QFileDevice& f, const void* from, qint64 n)
{
    errno = 0;
    return f.write(static_cast<const char*>(from), n) == n;
}

} // namespace zk::fileio
