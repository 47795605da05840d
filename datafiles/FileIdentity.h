// Whether two paths name one file: the result files of a filter pass or a merge are compared with
// every source and with each other before anything is written, so that no spelling of a source's
// path (relative, through a symbolic link, "..", a second hard link) can make a result replace it.
#pragma once

#include <QString>

namespace zk::fileid
{

// The path with every symbolic link and "." or ".." resolved; for a file that does not exist yet,
// its resolved folder and its name.
QString CanonicalPath(const QString& path);
// True when both paths name the same file (for existing files: the same device and inode).
bool SameFile(const QString& a, const QString& b);

} // namespace zk::fileid
