// Message numbers of the data windows (their command ids are in ViewStrings.h). The data
// messages carry the codes of kernel/DataMessages.h in wParam; every other wParam is a notice (a
// finished block on WM_VIEW_DATA, an oscillogram on WM_OSC_DATA).
#pragma once

#include "kernel/DataMessages.h"
#include "platform/Win.h"

// Data messages, by the list a window registers in.
inline constexpr UINT WM_OSC_DATA = 0x4577;  // list 2 (and 8 for oscillogram windows)
inline constexpr UINT WM_VIEW_DATA = 0x4580; // list 6 (and 8 for bar windows)
inline constexpr UINT WM_GDI_DATA = 0x4581;  // list 7: the shared pens, brushes and fonts

// The codes the data windows send the main frame with its notification message.
inline constexpr WPARAM FRAME_NOTIFY_COMMON_AXIS = 6; // lParam 1 from scrolling, 0 from the dialog
inline constexpr WPARAM FRAME_NOTIFY_DISPLAY = 10;    // lParam 1 background, 2 scales
inline constexpr WPARAM FRAME_NOTIFY_TIME_UNIT = 11;
