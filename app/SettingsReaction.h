// CSettingsReaction: what the frame does to a data window after the system set-up sheet, by the
// change mask the sheet returns and the window's type. Kept apart from the frame so that the
// table can be checked without windows.
#pragma once

#include <cstdint>

class CSettingsReaction
{
public:
    // Bits of the change mask.
    enum : uint32_t {
        CH_TOTAL_COLOUR = 0x001,
        CH_REFERENCE = 0x002,
        CH_NUMBERING = 0x004,
        CH_REFINED_SPECTRUM = 0x008,
        CH_OSC_SCALE = 0x010,
        CH_ONLINE_SPECTRUM = 0x020,
        CH_NO_LEGEND = 0x040,
        CH_LENGTH_UNIT = 0x080,
        CH_THICKNESS = 0x100,
        CH_REDRAW = 0x119,
        CH_FILTER_COLUMNS = 0x200,
        CH_SYNC_COLUMNS = 0x400,
    };
    // What is done to one window.
    enum : uint32_t {
        ACT_COLOURS = 0x01,       // WM_VIEW_DATA with VIEW_CHANNEL_COLORS
        ACT_REDRAW = 0x02,        // the graph redrawn
        ACT_RESET_SPECTRA = 0x04, // the accumulated spectra cleared
        ACT_OSC_SHOW = 0x08,      // WM_OSC_DATA with VIEW_SHOW_CHANGED
        ACT_OSC_COLOURS = 0x10,   // WM_OSC_DATA with VIEW_CHANNEL_COLORS
        ACT_UNITS = 0x20,         // the axes and the title re-read the length unit
    };

    static uint32_t WindowActions(uint32_t flags, int wndType);
};
