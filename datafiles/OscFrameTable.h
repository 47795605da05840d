// The frames of the oscillogram file paired with a stored data file: the 160-byte head of every
// frame in file order with a keep flag each, the search of a hit's frame, and the copy of the kept
// frames into a new oscillogram file.
#pragma once

#include "kernel/SdoFrame.h"

#include <QString>

#include <cstdint>
#include <vector>

class CKernel;
class QFileDevice;
struct TAG_EV_DATA_OUT;
struct TAG_MEAS_HEADER;
struct TAG_SDO_HEADER;

class COscFrameTable
{
public:
    // Reads the heads of up to count frames (all when count is 0) from the file's position, each
    // checked against the file: the frames stop at the first one the file does not hold whole.
    // False on a read error.
    bool Read(QFileDevice& file, uint32_t count);
    void Clear();

    uint32_t Count() const { return uint32_t(m_arFrames.size()); }
    const TAG_SDO_FRAME& Frame(uint32_t i) const { return m_arFrames[i]; }

    // How a frame of the hit's channel stands to the hit (durationUs: the hit's duration rounded up
    // to whole microseconds). With dsec the frame's start second less the hit's: beyond 2 s the
    // search stops (a channel's frames are in time order); before -2 s the frame is passed over.
    // Otherwise, with the frame's start and end in microseconds from the hit's start, a frame that
    // ended before the hit began is passed over, and a frame that began or ended no later than the
    // hit's end belongs to the hit: a hit 50 us into a 1000 us frame belongs to it.
    enum class EFit { pass, belongs, stop };
    static EFit Fit(const TAG_SDO_FRAME& frame, const TAG_EV_DATA_OUT& hit, int64_t durationUs);
    // The frame of a hit, the one search for every caller: from the channel's cursor (from 0
    // without cursors) the first frame of the hit's channel that belongs to the hit (Fit), the
    // cursor then moved to it. frames in file order; durationUs the hit's duration.
    static bool FindOscFrame(const TAG_SDO_FRAME* frames, uint32_t count, const TAG_EV_DATA_OUT& hit,
                             double durationUs, uint32_t* index, std::vector<uint32_t>* cursors);
    // The same search in this table's frames; frames in time order are searched through an index
    // of each channel's frames, which finds what the plain search finds.
    bool FindOscFrame(const TAG_EV_DATA_OUT& hit, double durationUs, uint32_t* index,
                      std::vector<uint32_t>* cursors) const;

    bool Keep(uint32_t i) const { return i < m_arKeep.size() && m_arKeep[i] != 0; }
    void SetKeep(uint32_t i, bool keep);
    void SetAllKeep(bool keep);

    // Copies the frames whose keep flag is set from oscIn (positioned at its first frame) to
    // oscOut (positioned after its heads), each with its new position in its head; a frame that
    // accompanies another one (kind 2) goes with a kept frame of the same time only. Then the
    // number kept goes into the settings record (oscillogram count) and the summary (with the
    // file's length), both are written at offset 96 of oscOut, and every keep flag is set again. False on a
    // file error, with *failed the file concerned (0 in, 1 out) and *osError its error.
    bool CopyKeptOscFrames(QFileDevice& oscIn, QFileDevice& oscOut, TAG_SDO_HEADER* sdoHeader,
                           TAG_MEAS_HEADER* measHeader, int* failed, int* osError);

    QString m_strPath;          // the oscillogram file
    uint64_t m_nFirstFrame = 0; // position of its first frame

private:
    // The frames of each channel, for a search that does not walk the frames of other channels
    // (built on first use; only while the frames are in time order with their microseconds inside
    // their second).
    void BuildIndex() const;

    std::vector<TAG_SDO_FRAME> m_arFrames;
    std::vector<uint8_t> m_arKeep;
    mutable bool m_bIndexed = false;
    mutable bool m_bSorted = false;
    mutable std::vector<std::vector<uint32_t>> m_arByChannel;
    mutable std::vector<int64_t> m_arLongest; // per channel: its longest frame (microseconds)
    mutable std::vector<size_t> m_arHint; // per channel: where in its list the last search began
};
