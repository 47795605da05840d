// The time-event table of a filter pass: one 12-byte entry per hit of the source stream in file
// order (time stamp, channel, amplitude in whole dB, flags), filled by the preparatory pass, and
// the two procedures that mark its entries before the main pass: common-mode hits (hits of
// several channels within a time window) and the members of AE bursts (a strong start hit
// followed by further hits within the burst duration).
#pragma once

#include "FilterRecords.h"

#include "kernel/KernelRecords.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#pragma pack(push, 1)
struct TAGTimeEvent {
    TAG_AETIME Time;   // 0
    uint16_t wChannel; // 8: 0-based
    uint8_t bAmp;      // 10: low 8 bits of the amplitude in whole dB
    uint8_t bFlags;    // 11: MARK_COMMON_MODE, MARK_BURST
};
#pragma pack(pop)
static_assert(sizeof(TAGTimeEvent) == 12);

class CHitMarks
{
public:
    static constexpr uint8_t MARK_COMMON_MODE = 0x01;
    static constexpr uint8_t MARK_BURST = 0x02;

    // An empty table for a file of channels channels, room reserved for expected entries; false
    // when the memory cannot be had.
    bool Reset(uint32_t channels, uint64_t expected);
    void Free();
    // Appends the entry of the next hit (its ordinal is the entry's index); false when the table
    // cannot grow.
    bool Add(const TAG_AETIME& time, uint16_t channel, int ampDB);
    uint64_t Count() const { return m_arEvents.size(); }
    const TAGTimeEvent& Event(uint64_t i) const { return m_arEvents[size_t(i)]; }
    // The flags of the hit of an ordinal; 0 for an ordinal the table does not hold.
    uint8_t Flags(uint64_t ordinal) const { return ordinal < m_arEvents.size() ? m_arEvents[size_t(ordinal)].bFlags : 0; }

    // Marks the entries of hits that arrive on another channel within window microseconds of the
    // earliest pending hit (and that hit with them). False when the working tables cannot be had:
    // then the marks are incomplete and the pass must not use them.
    bool MarkCommonMode(int32_t window);
    // Marks the members of AE bursts by the burst parameters; channelOfText turns a channel text of
    // the list into a 1-based channel number (0 none). False as MarkCommonMode.
    bool MarkBursts(const TAGPackFilterData& pack, const std::function<uint32_t(const QString&)>& channelOfText);
    // Bytes the walks' working tables take for the entries held.
    size_t WalkBytes() const;

    // Tables larger than this count as memory that cannot be had (how tests see a failure).
    size_t m_nMaxTableBytes = SIZE_MAX;

    // Entries per channel.
    std::vector<uint32_t> m_arChanCount;

private:
    // The walk over the entries in time order across channels: the entry of each channel in turn.
    class CWalk;

    std::vector<TAGTimeEvent> m_arEvents;
};
