// CRadioStations: the live state of up to sixteen radio stations as the radio status records bring
// it, and the bar geometry of the status panel. Records arrive on the acquisition thread and the
// panel paints on the user-interface thread: one lock guards the entries, and a reader always gets
// whole five-word entries.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "platform/LockWatch.h"

class CRadioStations
{
public:
    static constexpr int kStations = 16;
    static constexpr int kBarHeight = 130;
    using Entry = std::array<uint16_t, 5>;

    explicit CRadioStations(uint32_t controllerVersion = 0) : m_nContrVersion(controllerVersion) {}

    // The two five-word entries of a radio status record; entries that start with 0 or name a
    // station outside 0 to 15 change nothing. True when a station changed.
    bool Update(const uint16_t* record);
    Entry Get(int station) const;

    // The top of bar k (0 transmitter, 1 receiver, 2 data intensity, 3 error intensity, 4 battery)
    // of an entry, in pixels of a 130-pixel bar: 130 is empty, below 0 over full scale.
    static int BarTop(int bar, const Entry& e);

private:
    mutable platform::CUiSharedMutex<std::mutex> m_Lock{"CRadioStations::m_Lock"};
    std::array<Entry, kStations> m_Entries{};
    uint32_t m_nContrVersion;
};
