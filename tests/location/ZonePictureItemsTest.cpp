// A picture group's zone record as the plot area paints it (its display level's colour, its label
// with the name never used as a formatter, its corners and name position), and the readers
// installed while any location module that installed them exists.
#include "location/LocCritData.h"
#include "location/ZonePictureItems.h"

#include "common/TextField.h"
#include "views/PictureItem.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(PictureItems, AZoneRecordIsPaintedInItsDisplayLevelWithItsLabel)
{
    TAGLocCritData z;
    zk::zones::InitDefaults(z, 0);
    CopyWideToAnsi(QStringLiteral("Шов %u из %u %s"), z.szName, int(sizeof z.szName));
    const int32_t xs[4] = {1, 2, 3, 4}, ys[4] = {5, 6, 7, 8};
    std::copy(xs, xs + 4, z.anDispX);
    std::copy(ys, ys + 4, z.anDispY);
    z.abAccumOn[0] = z.abAccumOn[1] = 1;
    z.nAccumCount = 12; // past level 2 (10), level 3 off
    z.byNamePos = ZONE_NAME_BELOW;
    SPictureItem item;
    ASSERT_TRUE(zk::zones::ReadPictureItem(&z, item));
    EXPECT_EQ(item.crColor, z.acrAccumColor[1]);
    EXPECT_EQ(item.strLabel, QStringLiteral("Шов 12 из 10 %s")); // the name is never a formatter
    EXPECT_EQ(item.nX[3], 4);
    EXPECT_EQ(item.nY[0], 5);
    EXPECT_EQ(item.bNameShown, 1);
    EXPECT_EQ(item.bCountShown, 1);
    EXPECT_EQ(item.byNamePos, ZONE_NAME_BELOW);
    // Nothing counted: the first level's colour even with it off.
    z.abAccumOn[0] = 0;
    z.nAccumCount = 0;
    ASSERT_TRUE(zk::zones::ReadPictureItem(&z, item));
    EXPECT_EQ(item.crColor, z.acrAccumColor[0]);
    EXPECT_FALSE(zk::zones::ReadPictureItem(nullptr, item));
}

TEST(PictureItems, TheReadersStayWhileAnyInstallerDoes)
{
    ASSERT_FALSE(bool(CPictureItem::s_fnRead));
    zk::zones::InstallPictureReaders();
    zk::zones::InstallPictureReaders();
    zk::zones::RemovePictureReaders();
    EXPECT_TRUE(bool(CPictureItem::s_fnRead));
    TAGLocCritData z;
    zk::zones::InitDefaults(z, 0);
    z.byLit = 0x35;
    EXPECT_TRUE(CPictureItem::s_fnClearHighlight(&z));
    EXPECT_EQ(z.byLit, 0x30);
    EXPECT_FALSE(CPictureItem::s_fnClearHighlight(&z));
    zk::zones::RemovePictureReaders();
    EXPECT_FALSE(bool(CPictureItem::s_fnRead));
    EXPECT_FALSE(bool(CPictureItem::s_fnClearHighlight));
    // A remove without an install changes nothing.
    zk::zones::RemovePictureReaders();
    zk::zones::InstallPictureReaders();
    EXPECT_TRUE(bool(CPictureItem::s_fnRead));
    zk::zones::RemovePictureReaders();
}
