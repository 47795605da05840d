// The string table and application name of the deliverable the calling code is linked into.
// The shared helpers (message boxes, progress window) are compiled once and linked into each
// deliverable; each deliverable (and each test program) defines these two functions once.
#pragma once

#include "platform/StringTable.h"

#include <QString>

namespace zk
{

__attribute__((visibility("hidden"))) const platform::StringTable& ModuleStrings();
__attribute__((visibility("hidden"))) QString ModuleAppName();

// Shortcut: the text of string id of this deliverable.
inline QString LoadString(uint32_t id)
{
    return ModuleStrings().Load(id);
}

} // namespace zk
