/*
 * Checks the conversion between code page 1251 and UTF-16 both ways, for single characters and
 * then for strings. A hand-checked table pins chosen values, a sweep over all 256 bytes shows that
 * the mapping can be undone, and the other tests cover what has no counterpart on the other side.
 */
#include "common/Cp1251.h"

#include <gtest/gtest.h>

namespace
{

struct ByteCase {
    uint8_t byte;
    char16_t unit;
};

// Spot checks of every region of the table, checked by hand against the code page chart.
const ByteCase kBytes[] = {
    {0x41, u'A'}, {0x7F, 0x007F}, {0x80, u'Ђ'}, {0x88, u'€'}, {0x97, u'—'},
    {0x99, u'™'}, {0xA0, 0x00A0}, {0xA8, u'Ё'}, {0xB8, u'ё'}, {0xB9, u'№'},
    {0xC0, u'А'}, {0xDF, u'Я'},   {0xE0, u'а'}, {0xFF, u'я'}, {0xA5, u'Ґ'},
};

TEST(Cp1251, BytesMapToTheirCharactersAndBack)
{
    for (const ByteCase& c : kBytes) {
        EXPECT_EQ(zk::Cp1251ToUnicode(c.byte), c.unit) << int(c.byte);
        uint8_t back = 0;
        ASSERT_TRUE(zk::UnicodeToCp1251(c.unit, &back)) << int(c.byte);
        EXPECT_EQ(back, c.byte);
    }
}

TEST(Cp1251, EveryAssignedByteRoundTripsAndNoTwoShareACharacter)
{
    bool seen[0x10000] = {};
    for (int b = 0; b < 256; ++b) {
        const char16_t u = zk::Cp1251ToUnicode(uint8_t(b));
        // 0x98 has no character: it reads as U+FFFD, which the way back refuses, so the round trip
        // is skipped.
        if (b == 0x98) {
            EXPECT_EQ(u, 0xFFFD);
            continue;
        }
        EXPECT_FALSE(seen[u]) << b;
        seen[u] = true;
        uint8_t back = 0;
        ASSERT_TRUE(zk::UnicodeToCp1251(u, &back)) << b;
        EXPECT_EQ(back, b);
    }
}

TEST(Cp1251, CharactersOutsideTheCodePageAreRefused)
{
    for (char16_t u :
         {char16_t(0x00E9), char16_t(0x4E2D), char16_t(0xD83D), char16_t(0xFFFD), char16_t(0x0098)}) {
        // 0x55 is a marker: a refused character must leave the output byte untouched.
        uint8_t b = 0x55;
        EXPECT_FALSE(zk::UnicodeToCp1251(u, &b)) << int(u);
        EXPECT_EQ(b, 0x55);
    }
}

TEST(Cp1251, StringConversionMarksLoss)
{
    bool lossless = false;
    EXPECT_EQ(zk::StringToCp1251(u"Привет, №1", &lossless), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xB9"
                                                                       "1"));
    EXPECT_TRUE(lossless);
    EXPECT_EQ(zk::StringToCp1251(u"a\u00E9b", &lossless), QByteArray("a?b"));
    EXPECT_FALSE(lossless);
    // The zero byte is data, so the length 4 is passed; a search for the terminator would stop
    // after two characters.
    const char bytes[] = "\xCF\xF0\x00\x98";
    EXPECT_EQ(zk::Cp1251ToString(bytes, 4), QString::fromUtf16(u"Пр\u0000\uFFFD", 4));
}

} // namespace
