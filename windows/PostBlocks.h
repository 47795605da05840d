// Configuration blocks 35 and 36 (and the older 23 and 24) of the correlation and histogram
// windows, read and written without windows: a block is u32 N, then per window its descriptor (48
// bytes in 35 and 36; 12 bytes X, Y, channel in 23; 8 bytes X code and X step in 24) and P page
// states of the window's state size.
//
// A block from a settings file or a data file's configuration image is checked before anything is
// taken: the count must fit the block, every window's states must lie inside it, and nothing may
// be left over; a block that does not hold together is treated as missing.
#pragma once

#include "PostRecords.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

class CPostBlocks
{
public:
    // One window of a block: its descriptor and its page states, page 0 first.
    template <class T> struct SEntry {
        T desc{};
        std::vector<QByteArray> pages;
    };

    // Codes of the parameter positions of configurations of major version 22 or lower (a position
    // outside the list gives -1); inputs is the number of parametric inputs (2 or 4).
    static int32_t OldPostCode(int32_t position, int inputs);
    static int32_t OldHistCode(int32_t position);

    // The page-state size of a window of a descriptor (2-D and 3-D views differ).
    template <class T> using StateSize = std::function<uint32_t(const T&)>;

    // Reads block 35 or 23 (block id) with pages page states per window; false for a block that
    // does not hold together (out untouched). oldCodes: the configuration's major version is 22
    // or lower.
    static bool ReadPost(uint32_t block, const QByteArray& data, uint32_t pages, const StateSize<CPostWin>& stateSize,
                         bool oldCodes, int inputs, std::vector<SEntry<CPostWin>>& out);
    static bool ReadHist(uint32_t block, const QByteArray& data, uint32_t pages, const StateSize<CHistWin>& stateSize,
                         bool oldCodes, std::vector<SEntry<CHistWin>>& out);

    // Block 35 or 36 from the windows' descriptors and page states (each window's states may have
    // their own size); empty for no windows.
    static QByteArray WritePost(const std::vector<SEntry<CPostWin>>& windows);
    static QByteArray WriteHist(const std::vector<SEntry<CHistWin>>& windows);
};
