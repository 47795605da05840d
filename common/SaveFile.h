// The files the system writes whole (settings, location, zones, projects, filter and merge
// results and the like): a QSaveFile, whose complete new file replaces the old one only when it
// is committed, with two rules more.
// - A name that is, or leads through links to, anything but a plain file (a device such as
//   /dev/null, a pipe, a socket, a folder) is refused when it is opened: the replacing rename
//   would otherwise put a plain file in the place of that object. The refusal reads as a file
//   that may not be written (errno EPERM, the error string says why).
// - The commit fails, and the old file stays, when any write of the new one failed, also one
//   made while flushing the buffered bytes (a full disk, a file-size limit): QSaveFile itself
//   notices only failures of its direct writes and would put a cut file in the old one's place.
#pragma once

#include <QSaveFile>

namespace zk
{

// False when path names (also through symbolic links) an existing object that is no plain file.
bool IsPlainFileOrNew(const QString& path);

class CSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;
    bool open(OpenMode mode) override;
    // Writes out what is buffered; only a wholly written file takes the name.
    bool commit();
};

} // namespace zk
