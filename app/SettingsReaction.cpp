/*
 * Turns the change mask and a window's type number into action bits, testing each rule on its own
 * so that one change can set several actions.
 */
#include "SettingsReaction.h"

uint32_t CSettingsReaction::WindowActions(uint32_t flags, int wndType)
{
    const bool osc = wndType >= 101 && wndType <= 150;
    const bool spectrum = wndType >= 151 && wndType <= 199;
    uint32_t a = 0;
    if (flags & CH_TOTAL_COLOUR)
        a |= ACT_COLOURS;
    // CH_REDRAW is a group (0x100 + 0x010 + 0x008 + 0x001): one of its bits is enough.
    if (flags & CH_REDRAW)
        a |= ACT_REDRAW;
    if (spectrum && (flags & CH_ONLINE_SPECTRUM))
        a |= ACT_RESET_SPECTRA;
    if ((spectrum && (flags & CH_REFINED_SPECTRUM)) || (osc && (flags & CH_OSC_SCALE)))
        a |= ACT_OSC_SHOW;
    if ((osc || spectrum) && (flags & CH_NO_LEGEND))
        a |= ACT_OSC_COLOURS;
    if (flags & CH_LENGTH_UNIT)
        a |= ACT_UNITS;
    return a;
}
