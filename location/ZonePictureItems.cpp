/*
 * Turns a zone record into the plain values of a picture item and clears its highlight bits, with
 * both functions reachable through CPictureItem's static pointers while the install count is above
 * zero.
 */
#include "ZonePictureItems.h"

#include "LocCritData.h"

#include "views/PictureItem.h"

#include <algorithm>

namespace zk::zones
{

namespace
{
int g_nInstalled = 0; // used on the GUI thread only
} // namespace

bool ReadPictureItem(const void* item, SPictureItem& out)
{
    if (!item)
        return false;
    const auto& z = *static_cast<const TAGLocCritData*>(item);
    std::copy(z.anDispX, z.anDispX + 4, out.nX);
    std::copy(z.anDispY, z.anDispY + 4, out.nY);
    out.crColor = z.acrAccumColor[DisplayLevel(z)];
    out.nCount = z.nAccumCount;
    out.bNameShown = z.byShow & 1;
    out.strLabel = Label(z);
    out.bCountShown = z.byShow2 & 1;
    out.byNamePos = z.byNamePos;
    return true;
}

bool ClearPictureHighlight(void* item)
{
    auto& z = *static_cast<TAGLocCritData*>(item);
    const bool set = (z.byLit & 0x0F) != 0;
    // Only the low four bits go: 0x35 becomes 0x30 and the call returns true.
    z.byLit = uint8_t(z.byLit & 0xF0);
    return set;
}

void InstallPictureReaders()
{
    if (g_nInstalled++ > 0)
        return;
    CPictureItem::s_fnRead = &ReadPictureItem;
    CPictureItem::s_fnClearHighlight = &ClearPictureHighlight;
}

void RemovePictureReaders()
{
    // With two installs the first remove stops at count 1; the second reaches 0 and clears the
    // pointers.
    if (g_nInstalled == 0 || --g_nInstalled > 0)
        return;
    CPictureItem::s_fnRead = nullptr;
    CPictureItem::s_fnClearHighlight = nullptr;
}

} // namespace zk::zones
