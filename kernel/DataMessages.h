// The data messages: the command codes the data manager sends in wParam to the windows of its
// handler lists, and the numbers of those lists. A window registers once in one list with its own
// message number (CKernel::D_RegisterHandler) and then receives these codes with that number.
#pragma once

#include "platform/Win.h"

// Prepare for a new measurement or a newly opened configuration; restart the time axis. lParam 0 at
// preparation, 1 when the time axis restarts after it filled up; for list 2 the argument of the
// oscillograph restart.
inline constexpr WPARAM QUERYSTART = 0x13131313;
// Channel visibility or the shown thresholds changed (lParam 0, or the threshold update's argument).
inline constexpr WPARAM VIEW_SHOW_CHANGED = 0x13131315;
// Channel colours changed.
inline constexpr WPARAM VIEW_CHANNEL_COLORS = 0x13131316;
// Apply the colour settings, or the background colour, to all windows.
inline constexpr WPARAM VIEW_COLOR_ALL = 0x13131317;
inline constexpr WPARAM VIEW_BACKCOLOR_ALL = 0x13131318;
// End of a batch of oscillograms (list 2) or of a load (list 6).
inline constexpr WPARAM VIEW_END_OF_BATCH = 1125;
// A block is complete (list 6); lParam is the interval row holding it (0 during acquisition).
inline constexpr WPARAM VIEW_BLOCK_READY = 0;

// The handler lists, numbered 1 to 8. Lists 1, 3, 4 and 5 receive only QUERYSTART.
inline constexpr UINT HANDLER_LIST_OSC = 2;  // oscillogram and spectrum windows
inline constexpr UINT HANDLER_LIST_VIEW = 6; // the 2-D data windows
inline constexpr UINT HANDLER_LIST_GDI = 7;  // the shared pens, brushes and fonts
inline constexpr UINT HANDLER_LIST_BARS = 8; // bar and oscillogram windows besides their main list
inline constexpr UINT HANDLER_LISTS = 8;
// A registration handle carries the entry index in its low 8 bits: a list holds at most 256 entries.
inline constexpr UINT HANDLER_LIST_SIZE = 256;
