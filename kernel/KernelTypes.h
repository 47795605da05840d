// Constants shared by the kernel and the program: system states, notification codes and the
// kernel's private window messages.
#pragma once

#include "platform/Win.h"

// System states (CKernel::GetSystemState / SetSystemState).
constexpr UINT SYS_STOPPED = 0;
constexpr UINT SYS_RUNNING = 1;
constexpr UINT SYS_PAUSED = 3;
constexpr UINT SYS_BUSY = 4;

// Codes of the kernel's notifications to the main window (wParam of the notify message).
constexpr WPARAM KN_STOP_SYSTEM = 0;
constexpr WPARAM KN_START_SYSTEM = 1;
constexpr WPARAM KN_REPEAT_SYSTEM = 2;
constexpr WPARAM KN_READY_NEW = 4;
constexpr WPARAM KN_READY_LOC = 5;
constexpr WPARAM KN_AXIS_CHANGED = 6; // posted by the program's own windows
constexpr WPARAM KN_UPDATE_SDO_NUM = 7;
constexpr WPARAM KN_STOP_LOC = 8;
constexpr WPARAM KN_VIEW_REFRESH = 10; // posted by the program's own windows
constexpr WPARAM KN_MODE_CHANGED = 11; // posted by the program's own windows
constexpr WPARAM KN_SEND_TIME = 13;
constexpr WPARAM KN_UPDATE_VIEW_BAR = 14;
constexpr WPARAM KN_CHANNEL_COUNT = 15;
constexpr WPARAM KN_UPDATE_NAME_PAR = 16;
constexpr WPARAM KN_READY_NEW_OSC = 17;
constexpr WPARAM KN_SEND_MARKER = 18;
constexpr WPARAM KN_SEND_ALARM_MARKER = 19;
constexpr WPARAM KN_SEND_LD_PICTURE = 20;
constexpr WPARAM KN_SELECT_FONT = 21;
constexpr WPARAM KN_MODULE_TIMER = 22;
constexpr WPARAM KN_SYNC_TIMER = 23;
constexpr WPARAM KN_SAVE_CFG = 24;
constexpr WPARAM KN_PUMP_MESSAGES = 25;

// The console's tray-icon callback message and its own line and tray messages.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 100;
constexpr UINT WM_CONSOLE_TRAY = WM_USER + 102;
constexpr UINT WM_CONSOLE_DRAIN = WM_USER + 103;

// Stored-hit statistics (CKernel::m_dHitStat, m_nHitStat): the places of the quantities. The
// program reads the word table by position (rows 11 to 36 of the statistics are words 0 to 25).
namespace zk::hitstat
{
// Doubles: maxima 0-4, minima 5-9 of the same five quantities.
inline constexpr int D_AMP_MKV = 0;   // peak amplitude, uV
inline constexpr int D_ENERGY_J = 1;  // energy, J
inline constexpr int D_RMS = 2;       // linear RMS amplitude
inline constexpr int D_PEAK_RMS = 3;  // peak amplitude / RMS amplitude
inline constexpr int D_DUR_RISE = 4;  // duration / rise time
inline constexpr int D_MIN = 5;       // offset of the minima
// Words.
inline constexpr int W_MAX_AMP = 0;       // code 5
inline constexpr int W_MAX_DURATION = 2;  // codes 15, 16, 17, 18 follow
inline constexpr int W_MAX_LOCATION = 6;  // upper 12 bits of the word at 30
inline constexpr int W_MAX_INTERVAL = 7;  // time between two hits of a channel, us
inline constexpr int W_MIN_AMP = 8;
inline constexpr int W_MIN_DURATION = 10; // codes 15, 16, 17, 18 follow
inline constexpr int W_MIN_INTERVAL = 15;
inline constexpr int W_MAX_AMP_DB = 16;
inline constexpr int W_MAX_ENERGY_DB = 17;
inline constexpr int W_MIN_AMP_DB = 18;
inline constexpr int W_MIN_ENERGY_DB = 19;
inline constexpr int W_MAX_FIELD36 = 20; // signed
inline constexpr int W_MAX_FIELD40 = 21;
inline constexpr int W_MAX_THIRD = 22;   // the program's
inline constexpr int W_MIN_FIELD36 = 23;
inline constexpr int W_MIN_FIELD40 = 24;
inline constexpr int W_MIN_THIRD = 25;   // the program's
// A time between hits is stored at most as this many microseconds.
inline constexpr uint32_t MAX_INTERVAL_US = 0x6FFFFFFF;
} // namespace zk::hitstat
