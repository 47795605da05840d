// Typed formatting of table texts: conversions filled by the arguments' own types, faults shown
// as "?" and counted, never read from a wrong argument.
#include "platform/TextFormat.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

using platform::FormatArg;
using platform::FormatSignature;
using platform::FormatText;

// The literals are UTF-8, so they are decoded explicitly before being compared or passed as
// QString arguments.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(TextFormat, FillsConversionsLikePrintfWhenTheKindsAgree)
{
    // The size comes from the argument, not from the length modifier: int16_t(-1) prints as ffff
    // under %x where an int gives ffffffff, and %hd leaves 70000 whole. A star takes an argument
    // of its own, so {4, 7, 3, 8} fills two conversions: 7 in width 4, then 8 left-aligned in
    // width 3.
    const struct
    {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expected;
    } cases[] = {
        {"Файл %s существует.", {U("a.zkd")}, "Файл a.zkd существует."},
        {"%d из %u", {-3, 7u}, "-3 из 7"},
        {"%5.1f%%", {45.62}, " 45.6%"},
        {"[%-6s|%6s]", {"ab", U("вг")}, "[ab    |    вг]"},
        {"%.2s", {U("Канал")}, "Ка"},
        {"%04X", {0xABu}, "00AB"},
        {"%x", {-1}, "ffffffff"},
        {"%x", {int16_t(-1)}, "ffff"},
        {"%ld и %lu", {5, int64_t(1) << 40}, "5 и 1099511627776"},
        {"%I64d", {int64_t(-1) << 40}, "-1099511627776"},
        {"%hd", {70000}, "70000"},
        {"%d", {UINT_MAX}, "4294967295"},
        {"%c:", {'D'}, "D:"},
        {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |"},
        {"%.*f", {2, 3.14159}, "3.14"},
        {"%e", {1500.0}, "1.500000e+03"},
        {"без преобразований", {}, "без преобразований"},
    };
    for (const auto& c : cases) {
        // Starts at -1 so that a call which never stores the count cannot pass as zero faults.
        int faults = -1;
        EXPECT_EQ(FormatText(U(c.format), c.args, &faults), U(c.expected)) << c.format;
        EXPECT_EQ(faults, 0) << c.format;
    }
}

TEST(TextFormat, WrongKindsMissingAndLeftOverArgumentsAreShownAndCounted)
{
    // %.1f given the integer 3 still prints 3.0 but counts a fault. %n and %p stay as text and
    // take no argument, so each row gives two faults: the conversion itself and the 1 left over.
    const struct
    {
        const char* format;
        std::initializer_list<FormatArg> args;
        const char* expected;
        int faults;
    } cases[] = {
        {"%s", {42}, "?", 1},
        {"%d", {U("42")}, "?", 1},
        {"%d", {2.5}, "?", 1},
        {"%.1f", {3}, "3.0", 1},
        {"%s и %s", {U("a")}, "a и ?", 1},
        {"%d", {1, 2}, "1", 1},
        {"100 %", {}, "100 %", 1},
        {"%n", {1}, "%n", 2},
        {"%p", {1}, "%p", 2},
        {"%5s|", {}, "    ?|", 1},
    };
    for (const auto& c : cases) {
        int faults = -1;
        EXPECT_EQ(FormatText(U(c.format), c.args, &faults), U(c.expected)) << c.format;
        EXPECT_EQ(faults, c.faults) << c.format;
    }
}

TEST(TextFormat, SignatureNamesTheKindOfEveryArgument)
{
    // Letters are s for text, i for integers and characters, r for reals. Each star adds its own i
    // first, so %*.*f yields iir. The %1 and %2 of QString::arg texts yield neither a letter nor
    // an error.
    const struct
    {
        const char* format;
        const char* signature;
        bool malformed;
    } cases[] = {
        {"Файл %s, %d байт, %.1f%%", "sir", false},
        {"%*.*f %c %lu %I64d %X", "iiriiii", false},
        {"%s для тревоги# %2d, %3u%%", "sii", false},
        {"нет", "", false},
        {"Введите число от %1 до %2", "", false},
        {"%n", "", true},
        {"%p", "", true},
        {"100 %", "", true},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(FormatSignature(U(c.format), &error), c.signature) << c.format;
        EXPECT_EQ(!error.isEmpty(), c.malformed) << c.format;
    }
    EXPECT_EQ(platform::FormatLetter<unsigned char>(), 'i');
    EXPECT_EQ(platform::FormatLetter<float>(), 'r');
    EXPECT_EQ(platform::FormatLetter<const char*>(), 's');
    EXPECT_EQ(platform::FormatLetter<QString>(), 's');
}

} // namespace
