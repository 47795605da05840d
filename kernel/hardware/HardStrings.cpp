#include "HardStrings.h"

#include "common/ModuleStrings.h"

namespace zk::hard
{

namespace
{

// Default names of the parametric inputs and of the first hardware profile.
const platform::StringTable& OwnStrings()
{
    static const platform::StringTable table{
        {68, "Обычный"},        {20220, "Параметр №1"},        {20221, "Параметр №2"},
        {20222, "Параметр №3"}, {20223, "Температура модуля"},
    };
    return table;
}

} // namespace

QString HardString(uint32_t id)
{
    if (zk::ModuleStrings().Has(id))
        return zk::ModuleStrings().Load(id);
    return OwnStrings().Load(id);
}

} // namespace zk::hard
