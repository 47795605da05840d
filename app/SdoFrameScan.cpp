/*
 * Walks a chain of frames, each a TAG_SDO_FRAME head followed by nPoints values of two bytes,
 * reading the heads and seeking over the points. Both walks start at the file's current position,
 * which the caller must set to the first head, and seek back there at the end. Count accepts a cut
 * tail, whereas ReadList treats a missing head as an error.
 */
#include "SdoFrameScan.h"

#include "kernel/FileException.h"

#include <QFileDevice>

#include <cerrno>

namespace
{

// Progress shown when the percentage changed; false: stop.
bool Report(const CSdoFrameScan::Progress& progress, int* last, int percent)
{
    // With last starting at -1 the first percentage is always reported. A stop request is noticed
    // only when the percentage changes.
    if (!progress || percent == *last)
        return true;
    *last = percent;
    return progress(percent);
}

} // namespace

uint32_t CSdoFrameScan::MaxFrames(uint64_t length)
{
    if (length <= uint64_t(SDO_CONFIG_OFFSET))
        return 0;
    // An upper bound, reached only if no frame has any points.
    const uint64_t n = (length - uint64_t(SDO_CONFIG_OFFSET)) / SDO_FRAME_HEADER_SIZE;
    return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(n);
}

CSdoFrameScan::EResult CSdoFrameScan::Count(QFileDevice& file, uint32_t* count, const Progress& progress)
{
    const qint64 start = file.pos();
    const uint64_t length = uint64_t(std::max<qint64>(file.size(), 0));
    const uint64_t remaining = length > uint64_t(start) ? length - uint64_t(start) : 0;
    uint64_t pos = uint64_t(start);
    uint32_t n = 0;
    int last = -1;
    EResult result = RESULT_OK;
    while (length - pos >= sizeof(TAG_SDO_FRAME) && n < 0xFFFFFFFFu) {
        TAG_SDO_FRAME head;
        // A failed seek or read ends the walk like the end of the file: the frames so far count
        // and the result stays RESULT_OK.
        if (!file.seek(qint64(pos)) || file.read(reinterpret_cast<char*>(&head), sizeof head) != qint64(sizeof head))
            break;
        // Widened to 64 bits before doubling, so a large point count cannot overflow.
        const uint64_t next = pos + sizeof head + uint64_t(head.nPoints) * 2;
        if (next > length)
            break; // the last frame is cut short
        pos = next;
        ++n;
        const int percent = remaining ? int(float(pos - uint64_t(start)) * 100.0f / float(remaining)) : 100;
        if (!Report(progress, &last, percent)) {
            result = RESULT_CANCELLED;
            n = 0;
            break;
        }
    }
    file.seek(start);
    if (count)
        *count = n;
    return result;
}

CSdoFrameScan::EResult CSdoFrameScan::ReadList(QFileDevice& file, uint32_t count, std::vector<TAG_SDO_FRAME>* frames,
                                               const Progress& progress, CFileException* error)
{
    const qint64 start = file.pos();
    const uint64_t length = uint64_t(std::max<qint64>(file.size(), 0));
    auto fail = [&](int cause) {
        // The cause none stands for "ask the file and errno"; other causes are passed on as given.
        if (error)
            *error = cause == CFileException::none ? CFileException::FromFile(file, errno)
                                                   : CFileException(cause, -1, file.fileName());
        // Ensures that an error result never carries the cause none.
        if (error && error->m_cause == CFileException::none)
            error->m_cause = CFileException::genericException;
        file.seek(start);
        return RESULT_ERROR;
    };
    if (!frames)
        return fail(CFileException::genericException);
    frames->clear();
    // No more heads than the file can hold, whatever the summary says.
    if (count > MaxFrames(length))
        return fail(CFileException::endOfFile);
    // The check above bounds this allocation by the file's size.
    frames->reserve(count);
    uint64_t pos = uint64_t(start);
    int last = -1;
    for (uint32_t i = 0; i < count; ++i) {
        TAG_SDO_FRAME head;
        // Cleared so that a failure does not report an errno left by an earlier call.
        errno = 0;
        if (!file.seek(qint64(pos)))
            return fail(CFileException::none);
        const qint64 got = file.read(reinterpret_cast<char*>(&head), sizeof head);
        if (got < 0)
            return fail(CFileException::none);
        if (got != qint64(sizeof head))
            return fail(CFileException::endOfFile);
        frames->push_back(head);
        pos += sizeof head + uint64_t(head.nPoints) * 2;
        if (!Report(progress, &last, int(uint64_t(i + 1) * 100 / count))) {
            // Cancelling empties the list, while a read failure leaves the heads read so far.
            frames->clear();
            file.seek(start);
            return RESULT_CANCELLED;
        }
    }
    file.seek(start);
    return RESULT_OK;
}

uint64_t CSdoFrameScan::Position(const TAG_SDO_FRAME& frame, uint64_t fileLength)
{
    uint64_t pos = frame.dwPosLow;
    // In a file of up to 0xFFFFFFFF bytes the high word is ignored. Low 0x10 with high 1 gives
    // 0x10 there, but 0x100000010 in a longer file.
    if (fileLength > 0xFFFFFFFFull)
        pos |= uint64_t(frame.dwPosHigh) << 32;
    return pos;
}
