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
constexpr UINT WM_CONSOLE_WRITE = WM_USER + 101;
constexpr UINT WM_CONSOLE_TRAY = WM_USER + 102;

// The class library's standard Help command.
constexpr UINT ID_HELP = 57670;
