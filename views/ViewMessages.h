// Message numbers and command numbers of the data windows. The data messages carry the codes of
// kernel/DataMessages.h in wParam; every other wParam is a notice (a finished block on
// WM_VIEW_DATA, an oscillogram on WM_OSC_DATA).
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

// System command of the window's close box: a data window is only hidden on its page.
inline constexpr UINT SC_CLOSE = 0xF060;

// Commands of the views and their axis strips.
namespace viewcmd
{
inline constexpr UINT ID_SCALE_PROPERTIES = 32794; // "Свойства" of the strip's menu
inline constexpr UINT ID_SCALE_HIDE = 32797;       // "Убрать шкалу"
inline constexpr UINT ID_SCALE_SHOW_OTHER = 32800; // "Показать другую шкалу"
inline constexpr UINT ID_VIEW_SCALE_X = 32801;     // show or hide the X strip of the active view
inline constexpr UINT ID_VIEW_SCALE_Y = 32802;     // show or hide the Y strip
inline constexpr UINT ID_VIEW_GRAPH_PROPERTIES = 32804;
} // namespace viewcmd
