// The items of a picture location scheme as the plot area paints them: a quadrilateral in the
// colour of its current level, its count and its name text. The items themselves are zone records
// owned by the location group that shows them; the plot area keeps only pointers, and the owner of
// the record installs the reader that turns one into these plain values (the colour, threshold and
// name rules belong to the record's owner).
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

struct SPictureItem {
    int32_t nX[4] = {};   // the four corners, data units
    int32_t nY[4] = {};
    uint32_t crColor = 0; // the colour of the current level (0x00BBGGRR)
    uint32_t nCount = 0;  // the events counted in the item
    int bNameShown = 0;   // the name is written
    QString strLabel;     // the name as written, with its count and threshold
    int bCountShown = 0;  // the count is written beside the item
    uint8_t byNamePos = 0; // low nibble 9: name above the item; high nibble set: count above it
};

class CPictureItem
{
public:
    // Reads one item handed to the plot area; false when it cannot be read (it is then skipped).
    static std::function<bool(const void* item, SPictureItem& out)> s_fnRead;
    // Clears the item's highlight marks; true when one was set.
    static std::function<bool(void* item)> s_fnClearHighlight;
};
