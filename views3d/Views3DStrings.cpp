/*
 * Copies the Russian labels and GL messages into the caller's string table, decoding them as
 * UTF-8, so this source must keep that encoding or the Cyrillic texts come out garbled.
 */
#include "Views3DStrings.h"

#include <iterator>
#include <utility>

namespace
{

const std::pair<uint32_t, const char*> kViews3DStrings[] = {
    {v3dstr::IDS_EVENTS_AXIS, "N событий"},
    {v3dstr::IDS_Y_MM, "Y, мм"},
    {v3dstr::IDS_X_MM, "X, мм"},
    {v3dstr::IDS_CHANNEL, "Канал"},
    {v3dstr::IDS_GL_NO_CONTEXT, "ошибка"},
    {v3dstr::IDS_GL_NO_PIXEL_FORMAT, "Не удалось ChoosePixelFormat"},
    {v3dstr::IDS_GL_PIXEL_FORMAT_NOT_SET, "Не удалось SetPixelFormat"},
};

} // namespace

void AddViews3DStrings(platform::StringTable& table)
{
    for (const auto& [id, text] : kViews3DStrings)
        table.Add(id, QString::fromUtf8(text));
}
