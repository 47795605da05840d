/*
 * Decodes radio status records into per-station entries and turns their raw words into bar
 * heights. Update stores entries under the lock, Get hands out a copy under the same lock, and
 * BarTop works on that copy without it.
 */
#include "RadioStations.h"

#include <algorithm>

bool CRadioStations::Update(const uint16_t* record)
{
    bool changed = false;
    std::lock_guard lock(m_Lock);
    for (int e = 0; e < 2; ++e) {
        const uint16_t* w = record + 5 * e;
        if (w[0] == 0)
            continue;
        // The top four bits carry the station. Controllers below version 1280 number from 2, so
        // 0x3005 means station 1 there and station 3 otherwise.
        int station = w[0] >> 12;
        if (m_nContrVersion < 1280)
            station -= 2;
        if (station < 0 || station >= kStations)
            continue;
        std::copy_n(w, 5, m_Entries[size_t(station)].begin());
        changed = true;
    }
    return changed;
}

CRadioStations::Entry CRadioStations::Get(int station) const
{
    std::lock_guard lock(m_Lock);
    return station >= 0 && station < kStations ? m_Entries[size_t(station)] : Entry{};
}

int CRadioStations::BarTop(int bar, const Entry& e)
{
    const int h = kBarHeight;
    int top = h;
    switch (bar) {
    case 0: // transmitter, word 1
        // 1280 gives 130 (empty) and 2304 gives 0 (full).
        top = h + (1280 - int(e[1])) * h / 1024;
        break;
    case 1: // receiver, word 2
        top = h + (1280 - int(e[2])) * h / 1024;
        break;
    case 2: // data intensity, word 0 low 12 bits
        top = h - int(e[0] & 0x0FFF) * h / 100;
        break;
    case 3: // error intensity, word 4
        top = h - int(e[4]) * h / 50;
        break;
    case 4: // battery, word 3
        top = h + (2048 - int(e[3])) * h / 1792;
        break;
    default:
        break;
    }
    // Readings below the scale's start, such as those of a station still all zero, are held at
    // empty.
    return std::min(h, top);
}
