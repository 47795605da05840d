// The string table and application name of the deliverable the calling code is linked into.
// The shared helpers (message boxes, progress window) are compiled once and linked into each
// deliverable; each deliverable (and each test program) defines these two functions once.
#pragma once

#include "platform/StringTable.h"
#include "platform/TextFormat.h"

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

// Records, once per call-site kind, that the text of Id is formatted with arguments of the kinds
// A...: a test checks every recorded use against the table's text.
template <uint32_t Id, class... A>
struct FormatUseOf
{
    static constexpr char signature[] = {platform::FormatLetter<A>()..., '\0'};
    static inline const bool registered = platform::RegisterFormatUse({&ModuleStrings, Id, signature});
};

// The text of string id Id of this deliverable, its printf conversions filled from args by their
// types (see platform/TextFormat.h): a wrong conversion in the table never reads a wrong argument.
template <uint32_t Id, class... A>
QString FormatString(const A&... args)
{
    (void)FormatUseOf<Id, A...>::registered;
    return platform::FormatText(ModuleStrings().Load(Id), {platform::FormatArg(args)...});
}

// The text of string id, which the caller chooses among Ids at run time, formatted like
// FormatString; each of Ids is recorded as formatted with arguments of the kinds A....
template <uint32_t... Ids, class... A>
QString FormatStringOf(uint32_t id, const A&... args)
{
    static_assert(sizeof...(Ids) > 0, "name the ids the call may format");
    (void)(FormatUseOf<Ids, A...>::registered && ...);
    return platform::FormatText(ModuleStrings().Load(id), {platform::FormatArg(args)...});
}

} // namespace zk
