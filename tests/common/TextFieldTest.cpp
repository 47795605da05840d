// The fixed 8-bit text-field codec: what lands in the record bytes and what comes back.
#include "common/TextField.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

QByteArray Field(const void* f, int n)
{
    return QByteArray(static_cast<const char*>(f), n);
}

// A raw UTF-16 field built by hand: units little-endian, zeros, 0x01 0x01 at the end.
QByteArray RawField(const std::u16string& units, int n)
{
    QByteArray f(n, '\0');
    for (size_t i = 0; i < units.size(); ++i) {
        f[int(2 * i)] = char(units[i] & 0xFF);
        f[int(2 * i + 1)] = char(units[i] >> 8);
    }
    f[n - 2] = 1;
    f[n - 1] = 1;
    return f;
}

QByteArray Padded(const QByteArray& bytes, int n)
{
    return bytes + QByteArray(n - bytes.size(), '\0');
}

struct RoundTrip {
    const char* name;
    std::u16string text;
    int n;               // field size
    QByteArray field;    // expected field bytes
    std::u16string back; // expected text read back (buffer of n units)
};

const std::u16string kOutside = u"Σ-зона №5 ⌀ 120 мм"; // Σ and ⌀ are not in the code page

const RoundTrip kRoundTrips[] = {
    {"RussianTextIsStoredAsAnsi", u"Датчик 1", 30, Padded("\xC4\xE0\xF2\xF7\xE8\xEA\x20\x31", 30),
     u"Датчик 1"},
    {"OutsideCodePageIsRawCutTo13Units", kOutside, 30, RawField(kOutside.substr(0, 13), 30),
     kOutside.substr(0, 13)},
    {"RawTextThatFitsIsWhole", u"Σ=1", 30, RawField(u"Σ=1", 30), u"Σ=1"},
    {"AnsiExactlyFillsField", u"0123456789", 11, "0123456789" + QByteArray(1, '\0'), u"0123456789"},
    {"AnsiLongerThanFieldIsCut", u"0123456789AB", 11, "0123456789" + QByteArray(1, '\0'), u"0123456789"},
    {"RawExactlyFillsField", u"Σ1234", 14, RawField(u"Σ1234", 14), u"Σ1234"},
    {"EmptyTextIsAllZero", u"", 30, QByteArray(30, '\0'), u""},
    {"TwoByteFieldHoldsOneAnsiByte", u"Я", 2, QByteArray("\xDF\0", 2), u"Я"},
    {"TwoByteFieldRawIsOnlyTheMark", u"Σ", 2, QByteArray("\x01\x01", 2), u""},
};

class FieldRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(FieldRoundTrip, StoresExpectedBytesAndReadsBack)
{
    const RoundTrip& c = GetParam();
    // Exactly n bytes on the heap, pre-filled with garbage: the sanitizer build catches overruns.
    auto field = std::make_unique<char[]>(size_t(c.n));
    std::fill_n(field.get(), c.n, char(0x5A));
    CopyWideToAnsi(c.text.c_str(), field.get(), c.n);
    EXPECT_EQ(Field(field.get(), c.n).toHex(' '), c.field.toHex(' '));

    std::vector<char16_t> out(size_t(c.n) + 1, u'#');
    CopyAnsiToWide(field.get(), out.data(), c.n, c.n + 1);
    EXPECT_EQ(std::u16string(out.data()), c.back);
    EXPECT_EQ(CopyAnsiToWide(field.get(), c.n), QString::fromStdU16String(c.back));

    // The QString entry point stores the same bytes.
    std::fill_n(field.get(), c.n, char(0x5A));
    CopyWideToAnsi(QString::fromStdU16String(c.text), field.get(), c.n);
    EXPECT_EQ(Field(field.get(), c.n).toHex(' '), c.field.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(Codec, FieldRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldRead, RawFieldWithZeroFirstUnitIsEmpty)
{
    QByteArray f = RawField(u"", 30);
    f[2] = 'X'; // text after the zero unit is never read
    char16_t out[40] = {u'#', u'#'};
    CopyAnsiToWide(f.constData(), out, 30, 40);
    EXPECT_EQ(out[0], 0);
}

TEST(FieldRead, FieldWithoutTerminatorStopsAtItsEnd)
{
    const int n = 8;
    auto field = std::make_unique<char[]>(n);
    std::fill_n(field.get(), n, 'A'); // neither a zero byte nor the raw mark
    char16_t out[64];
    CopyAnsiToWide(field.get(), out, n, 64);
    EXPECT_EQ(std::u16string(out), u"AAAAAAAA");

    // A full raw mark with units up to the mark: the mark is never part of the text.
    QByteArray raw = RawField(u"", n);
    for (int i = 0; i < n - 2; ++i)
        raw[i] = 'B';
    CopyAnsiToWide(raw.constData(), out, n, 64);
    EXPECT_EQ(std::u16string(out), u"\u4242\u4242\u4242");
}

TEST(FieldRead, OutputCapacityCutsTheText)
{
    struct Case {
        QByteArray field;
        int m;
        std::u16string expected;
    };
    const Case cases[] = {
        {Padded("\xC4\xE0\xF2\xF7\xE8\xEA", 30), 4, u"Дат"}, // ANSI: m - 1 units
        {RawField(u"ΣΣΣΣΣΣΣΣ", 30), 8, u"ΣΣΣ"},              // raw: m / 2 - 1 units
        {RawField(u"ΣΣΣΣΣΣΣΣ", 30), 3, u""},
        {Padded("abc", 30), 2, u"a"},
    };
    for (const Case& c : cases) {
        std::vector<char16_t> out(size_t(c.m), u'#');
        CopyAnsiToWide(c.field.constData(), out.data(), 30, c.m);
        EXPECT_EQ(std::u16string(out.data()), c.expected) << c.m;
        EXPECT_EQ(CopyAnsiToWide(c.field.constData(), 30, c.m), QString::fromStdU16String(c.expected));
    }
}

TEST(FieldCodec, MissingArgumentsAndTinySizesTouchNothing)
{
    char field[4] = {'x', 'x', 'x', 'x'};
    CopyWideToAnsi(static_cast<const char16_t*>(nullptr), field, 4);
    CopyWideToAnsi(u"ab", field, 1);
    CopyWideToAnsi(u"ab", nullptr, 4);
    EXPECT_EQ(QByteArray(field, 4), QByteArray("xxxx"));

    char16_t out[4] = {u'#', u'#', u'#', u'#'};
    CopyAnsiToWide(field, out, 1, 4);
    CopyAnsiToWide(field, out, 4, 1);
    CopyAnsiToWide(nullptr, out, 4, 4);
    EXPECT_EQ(out[0], u'#');
    CopyAnsiToWide(field, nullptr, 4, 4); // no crash
    EXPECT_TRUE(CopyAnsiToWide(nullptr, 4).isEmpty());
}

TEST(FieldCodec, TerminatingAFieldKeepsTheRawMark)
{
    // An ANSI field without a terminator gets one in its last byte; a raw field keeps its mark
    // and reads back whole.
    QByteArray ansi(8, 'A');
    TerminateFixedText(ansi.data(), 8);
    EXPECT_EQ(ansi, QByteArray("AAAAAAA") + QByteArray(1, '\0'));
    QByteArray half = Padded("ab", 8);
    half[7] = 1; // one mark byte is no mark
    TerminateFixedText(half.data(), 8);
    EXPECT_EQ(half, Padded("ab", 8));
    for (const std::u16string& text : {std::u16string(u"Riss ü"), std::u16string(u"接管处")}) {
        QByteArray raw(30, '\0');
        CopyWideToAnsi(text.c_str(), raw.data(), 30);
        const QByteArray before = raw;
        TerminateFixedText(raw.data(), 30);
        EXPECT_EQ(raw, before);
        EXPECT_EQ(CopyAnsiToWide(raw.constData(), 30), QString::fromStdU16String(text));
    }
    TerminateFixedText(nullptr, 8); // no crash
    QByteArray one(1, 'x');
    TerminateFixedText(one.data(), 1);
    EXPECT_EQ(one, QByteArray("x"));
}

TEST(FieldCodec, TextEndsAtItsFirstZeroUnit)
{
    char field[10];
    CopyWideToAnsi(QString::fromUtf16(u"ab\0cd", 5), field, 10);
    EXPECT_EQ(Field(field, 10), Padded("ab", 10));
}

TEST(FixedTextCompare, ComparesDecodedFieldByUnsignedUnits)
{
    struct Case {
        std::u16string stored;
        std::u16string text;
        int expected;
    };
    const Case cases[] = {
        {u"Канал", u"Канал", 0}, {u"Б", u"А", 1},    {u"", u"a", -1},
        {u"abc", u"ab", 1},      {u"я", u"z", 1},    {u"a", u"\uFF21", -1}, // units compared unsigned
        {u"Σ1", u"Σ1", 0},       {u"Σ1", u"Σ2", -1},                        // raw fields
    };
    for (const Case& c : cases) {
        char field[32];
        CopyWideToAnsi(c.stored.c_str(), field, 32);
        EXPECT_EQ(CompareFixedText(field, c.text.c_str(), 32), c.expected);
        EXPECT_EQ(CompareFixedText(field, QString::fromStdU16String(c.text), 32), c.expected);
    }
    char empty[8] = {};
    EXPECT_EQ(CompareFixedText(empty, static_cast<const char16_t*>(nullptr), 8), 0);
}

} // namespace
