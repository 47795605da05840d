#include "Views3DStrings.h"

#include <iterator>
#include <utility>

namespace
{

const std::pair<uint32_t, const char*> kViews3DStrings[] = {
    {20025, "N событий"},
    {20026, "Y, мм"},
    {20027, "X, мм"},
    {20028, "Канал"},
};

} // namespace

void AddViews3DStrings(platform::StringTable& table)
{
    for (const auto& [id, text] : kViews3DStrings)
        table.Add(id, QString::fromUtf8(text));
}
