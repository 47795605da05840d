// Finds a file that another file names: the oscillogram file a measured-data file was recorded
// with, or the data file of an oscillogram file. The file is looked for beside the file being
// opened first (files are copied together), then at the path stored when they were written.
#pragma once

#include <QString>

class CLinkedFile
{
public:
    // current: the file being opened; storedLinked: the stored path of the file it names (the
    // stored path of the opened file itself does not matter). *out: the file beside current when
    // it exists, else the stored path when that exists, else the candidate beside current.
    // Result: 2 both exist, 1 one of them exists, 0 none (or nothing is named).
    static int Find(const QString& current, const QString& storedLinked, QString* out);
    // The file name of a stored path, whichever separator it was written with.
    static QString FileName(const QString& stored);
};
