// Channel names in both numberings and the module information texts, as pure functions of the
// channel's identity and the device tables, so that they can be used for stored configurations as
// well as for the live one.
//
// Through numbering counts the channels 1, 2, 3 ... over all devices. Double numbering gives the
// device's display number and the channel's number on the device joined by a separator
// ("03/07"); on devices with network module lines also the line, and the module's number on its
// line ("03-2/01").
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace zk::hard
{

// What the names read of one channel (from its current record).
struct SChanIdent {
    uint32_t nIndex = 0;        // global channel index, 0-based
    uint16_t nChanOnDevice = 0; // channel number on its device, 1-based
    uint16_t nDisplayNum = 0;   // display number of the device
    uint16_t nLine = 0;         // line of the module, 0 = the device has no lines
    int32_t nRadio = 0;         // radio number, 0 = none
};

// The per-device tables, in device order: channels per device, display numbers, modules per line
// (byte n = number of modules on line n + 1; 0 for a device without lines).
struct SDeviceTables {
    std::span<const uint32_t> chanPerDevice;
    std::span<const uint32_t> displayNums;
    std::span<const uint32_t> modulesPerLine;
};

// The integer at the start of a text as the C library reads one (blanks, sign, digits).
int32_t LeadingInt(const QString& text);

// "?(%d)" with index + 1: the name of a channel that does not exist.
QString UnknownChanName(uint32_t index);

// "[R%02d]" with the radio number, empty for 0.
QString RadioText(int32_t radio);

// A channel's name: through numbering "%d" ("%02d" with twoDigits) of index + 1; double
// numbering "%02d%s%02d" (display number, separator, channel on the device) or, on a line,
// "%02d-%d%s%02d" (display number, line, separator, module number on the line, counted with the
// given modules-per-line word). Then the radio text and, for a non-zero suffix, "(%d)".
QString FormatChanName(const SChanIdent& ch, bool through, bool twoDigits, const QString& separator,
                       uint32_t modulesPerLine, uint32_t suffix);

// Reads a channel name back: through numbering gives the integer of the text; double numbering
// gives the channel index + 1 found from the display number, line and channel number with the
// tables. A channel number of 0 (or no separator) falls back to the integer of the whole text.
uint32_t ParseChanName(const QString& text, bool doubleNumbering, const QString& separator,
                       const SDeviceTables& tables);

// The name of a channel of a stored configuration from its index alone: "%02d" of index + 1 for
// an empty separator, else the device is found by walking display numbers 1, 2, 3 ... and the
// double-numbering name is built. Empty without tables or for an index beyond their channels.
QString FormatFilterChanName(uint32_t index, const SDeviceTables& tables, const QString& separator);

// A channel's command counters for the statistics text: total and last cycle of commands sent,
// accepted, accepted not at the first attempt, repeats, NOP and failures.
struct SCmdCounters {
    int32_t nTotal[6] = {};
    int32_t nCycle[6] = {};
};

// The module information text of the given kind. With lines: display number P, line L, module
// number m on the line; without lines the channel number n and P.
QString FormatModuleInfoText(int kind, bool withLines, uint32_t P, uint32_t L, int32_t m, uint32_t n,
                             const SCmdCounters& counters, int32_t extra);

} // namespace zk::hard
