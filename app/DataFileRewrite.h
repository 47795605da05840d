// Rewrites a measured-data file with a new configuration image: the copy holds the common header,
// the settings record, the new image and the record stream of the old file copied from behind its
// image; it replaces the file only when it is complete and flushed (a rename in the same folder),
// so an image of another length never damages the records and a failure leaves the file as it was.
#pragma once

#include "FileHeaders.h"

#include <QString>

#include <cstdint>
#include <functional>

class CFileException;
class QFile;

class CDataFileRewrite
{
public:
    // writeImage writes the new image at the copy's position (behind the record). stream: where
    // the old file's record stream begins. 1 on success; 0 with *error describing the failure.
    static int Rewrite(const QString& path, const TAG_FILE_HEADER& header, const TAG_MEAS_HEADER& rec, int64_t stream,
                       const std::function<bool(QFile& copy)>& writeImage, CFileException* error);
};
