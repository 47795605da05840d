/*
 * Fetches the hardware manager's texts by number from the shared module string table.
 */
#include "HardStrings.h"

#include "common/ModuleStrings.h"

namespace zk::hard
{

QString HardString(uint32_t id)
{
    return zk::ModuleStrings().Load(id);
}

} // namespace zk::hard
