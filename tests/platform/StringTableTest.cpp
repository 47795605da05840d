/*
 * Checks lookup of table texts by number, the empty result for an unknown number, and replacing or
 * adding entries after construction.
 */
#include "platform/StringTable.h"

#include <gtest/gtest.h>

using platform::StringTable;

TEST(StringTable, LoadsByNumberWithUtf8TextsAndEmptyForUnknownIds)
{
    StringTable table{{101, "Ошибка открытия файла"}, {102, "Plain"}, {103, ""}};
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Load(101), QStringLiteral("Ошибка открытия файла"));
    // Counts UTF-16 units, not UTF-8 bytes: 19 Cyrillic letters and 2 spaces make 21, from 40
    // bytes.
    EXPECT_EQ(table.Load(101).size(), 21);
    EXPECT_TRUE(table.Has(103));
    EXPECT_TRUE(table.Load(103).isEmpty());
    EXPECT_FALSE(table.Has(104));
    EXPECT_TRUE(table.Load(104).isEmpty());

    table.Add(102, QStringLiteral("Replaced"));
    table.Add(200, QStringLiteral("Added"));
    EXPECT_EQ(table.Load(102), QStringLiteral("Replaced"));
    EXPECT_EQ(table.Load(200), QStringLiteral("Added"));
    EXPECT_EQ(table.Count(), 4);
}
