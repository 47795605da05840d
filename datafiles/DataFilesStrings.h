// The texts of the filtering results dialog, the file-merging dialog and the messages of the
// filter pass and the merge, added to the program's string table (the program's table takes them
// in with AddDataFilesStrings; their numbers are named in FilterStrings.h).
#pragma once

#include "platform/StringTable.h"

namespace zk::ids
{

void AddDataFilesStrings(platform::StringTable& table);

} // namespace zk::ids
