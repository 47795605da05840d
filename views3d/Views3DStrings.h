// The string and command ids of the 3-D views, and their texts: a piece of the program's string
// table. The program's table and the test programs add it whole, so every text here has one owner.
// Ids the view framework names (views/) are used under its names.
#pragma once

#include "platform/StringTable.h"
#include "views/ViewStrings.h"

#include <cstdint>

namespace v3dstr
{
// Labels of the vessel-head axes and the header of the exported rows.
inline constexpr uint32_t IDS_EVENTS_AXIS = 20025; // "N событий"
inline constexpr uint32_t IDS_Y_MM = 20026;
inline constexpr uint32_t IDS_X_MM = 20027;
inline constexpr uint32_t IDS_CHANNEL = 20028; // "Канал"
// The plot window's GL surface could not be made (no context; no pixel format; format not set).
inline constexpr uint32_t IDS_GL_NO_CONTEXT = 20022;
inline constexpr uint32_t IDS_GL_NO_PIXEL_FORMAT = 20023;
inline constexpr uint32_t IDS_GL_PIXEL_FORMAT_NOT_SET = 20024;

// Command ids of the axis toggles and the window parameters: the view framework's commands.
inline constexpr int ID_SCALE_X = int(viewcmd::ID_VIEW_SCALE_X);
inline constexpr int ID_SCALE_Y = int(viewcmd::ID_VIEW_SCALE_Y);
inline constexpr int ID_SCALE_Z = int(viewcmd::ID_GRAPH_SCALE_Z);
inline constexpr int ID_WND_PARAMS = int(viewcmd::ID_VIEW_GRAPH_PROPERTIES);
} // namespace v3dstr

void AddViews3DStrings(platform::StringTable& table);
