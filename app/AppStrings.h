// The sources the program's string table is made of: each folder of the program adds the texts it
// owns, under ids no other source uses.
#pragma once

#include "platform/StringTable.h"

#include <vector>

namespace zk
{

struct SStringSource
{
    const char* name;
    void (*add)(platform::StringTable& table);
};

// In the order they are added to the program's table.
const std::vector<SStringSource>& ProgramStringSources();

} // namespace zk
