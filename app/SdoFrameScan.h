// The walkers of an oscillogram file's frame stream: counting the frames of a file whose summary
// holds no count, and reading the frame heads into a list. Sizes and positions are 64-bit; a count
// never exceeds what the file's length can hold, and a frame head cut short is an error.
#pragma once

#include "FileHeaders.h"

#include "kernel/SdoFrame.h"

#include <cstdint>
#include <functional>
#include <vector>

class CFileException;
class QFileDevice;

class CSdoFrameScan
{
public:
    enum EResult { RESULT_OK, RESULT_CANCELLED, RESULT_ERROR };
    // Shown progress in percent; false when the operator wants to stop.
    using Progress = std::function<bool(int percent)>;

    // The most frames a file of length bytes can hold behind its heads and configuration image:
    // (length - 4044) / 160.
    static uint32_t MaxFrames(uint64_t length);
    // Counts the frames from the file's position to its end: a frame counts when its head and its
    // samples lie inside the file. The position is restored (also when cancelled).
    static EResult Count(QFileDevice& file, uint32_t* count, const Progress& progress = {});
    // Reads count frame heads from the file's position, each followed by its samples. A head cut
    // short or a read error is an error (*error describes it). The position is restored.
    static EResult ReadList(QFileDevice& file, uint32_t count, std::vector<TAG_SDO_FRAME>* frames,
                            const Progress& progress = {}, CFileException* error = nullptr);
    // Where a frame's head lies: the low word, and the high word only in files longer than 4 GB.
    static uint64_t Position(const TAG_SDO_FRAME& frame, uint64_t fileLength);
};
