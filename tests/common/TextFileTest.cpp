// Text files that may be ANSI or UTF-16: lines, fields and the byte-order mark.
#include "common/TextField.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A temporary file holding bytes, open for reading and writing at position 0.
class TextFile
{
public:
    // Only non-fatal checks are used here, because ASSERT_ macros return from the function and do
    // not fit a constructor. If the open fails, the test is marked failed but still runs on.
    explicit TextFile(const QByteArray& bytes)
    {
        EXPECT_TRUE(m_file.open());
        m_file.write(bytes);
        // Flushing and rewinding let the functions under test start on the first byte; the
        // byte-order-mark functions act only at position 0.
        m_file.flush();
        m_file.seek(0);
    }
    QFile* operator->() { return &m_file; }
    QFile* get() { return &m_file; }
    // Puts the position back after reading, so a content check between two calls does not change
    // what the next call sees.
    QByteArray All()
    {
        const qint64 pos = m_file.pos();
        m_file.seek(0);
        QByteArray all = m_file.readAll();
        m_file.seek(pos);
        return all;
    }

private:
    QTemporaryFile m_file;
};

// Writes each unit low byte first: u"Σ" (0x03A3) becomes A3 03, preceded by FF FE when bom is set.
QByteArray Utf16(const std::u16string& text, bool bom)
{
    QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (char16_t u : text) {
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

// m counts units including the closing zero, so m = 4 yields pieces of at most three characters.
std::vector<std::u16string> AllLines(QFile* file, int m)
{
    std::vector<std::u16string> lines;
    std::vector<char16_t> buffer(size_t(m), u'#');
    while (ReadTextLine(file, buffer.data(), m)) {
        lines.emplace_back(buffer.data());
        if (lines.size() > 100)
            break; // a reader that makes no progress
    }
    return lines;
}

struct LinesCase {
    const char* name;
    QByteArray bytes;
    int m;
    std::vector<std::u16string> lines;
};

// The cases turn on zero bytes and the mark. "A\n" in UTF-16 is 41 00 0A 00 and shows its kind
// without a mark, while "Ось" is 1E 04 41 04 4C 04, with no zero byte, and needs the mark. With m
// = 4, "abcdefg\nh" comes back as "abc", "def", "g\n", "h": a full buffer ends a piece, and the
// next read continues there.
const LinesCase kLines[] = {
    {"AnsiLines", QByteArray("ab\r\n\xE2\xE3\n"), 255, {u"ab\r\n", u"вг\n"}},
    {"Utf16WithBom", Utf16(u"ab\r\nвг\nΣ", true), 255, {u"ab\r\n", u"вг\n", u"Σ"}},
    {"Utf16WithoutBom", Utf16(u"A\nB", false), 255, {u"A\n", u"B"}},
    {"Utf16CyrillicOnlyLinesAfterMark", Utf16(u"1\nКанал\nОсь", true), 255, {u"1\n", u"Канал\n", u"Ось"}},
    {"Utf16WithoutBomCyrillicLineEnd", Utf16(u"Ось\n", false), 255, {u"Ось\n"}},
    {"AnsiOddLengthKeepsLastCharacter", QByteArray("1\nA"), 255, {u"1\n", u"A"}},
    {"Utf16OddLengthLastByteReadAsAnsi", Utf16(u"1\n", true) + "2", 255, {u"1\n", u"2"}},
    {"AnsiLongLineInPieces", QByteArray("abcdefg\nh"), 4, {u"abc", u"def", u"g\n", u"h"}},
    {"Utf16LongLineInPieces", Utf16(u"абвгд\n", true), 4, {u"абв", u"гд\n"}},
    {"EmptyFile", QByteArray(), 255, {}},
    {"OnlyTheMark", QByteArray("\xFF\xFE"), 255, {}},
};

class ReadLines : public ::testing::TestWithParam<LinesCase>
{
};

TEST_P(ReadLines, GivesEachLineWithItsEnd)
{
    const LinesCase& c = GetParam();
    TextFile file(c.bytes);
    EXPECT_EQ(AllLines(file.get(), c.m), c.lines);
    // Catches a reader that stops early and leaves bytes behind, such as the single last byte of
    // an odd-length file.
    EXPECT_TRUE(file->atEnd());
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// row must follow that.
INSTANTIATE_TEST_SUITE_P(TextFiles, ReadLines, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.name); });

struct FieldCase {
    const char* name;
    QByteArray bytes;
    // What ReadTextLineEx must report through its last argument: 1 for ANSI, 2 for UTF-16.
    int kind;
};

const FieldCase kFields[] = {
    {"Ansi", QByteArray("12;34\n\xCE\xF1\xFC;5\n"), 1}, // "Ось" in the code page
    {"Utf16WithBom", Utf16(u"12;34\nОсь;5\n", true), 2},
};

class ReadFields : public ::testing::TestWithParam<FieldCase>
{
};

// Both files give "12", "34\n", "Ось", "5\n", then 0. The separator is consumed and dropped,
// whereas a line end also closes a field but stays in its text.
TEST_P(ReadFields, SplitAtSeparatorThenContinueAfterIt)
{
    TextFile file(GetParam().bytes);
    char16_t buffer[255];
    int kind = 0;
    // The return value is asserted before the buffer is looked at, since the buffer starts
    // uninitialised.
    ASSERT_EQ(ReadTextField(file.get(), buffer, 255, u';'), 1);
    EXPECT_EQ(std::u16string(buffer), u"12");
    ASSERT_EQ(ReadTextField(file.get(), buffer, 255, u';'), 1);
    EXPECT_EQ(std::u16string(buffer), u"34\n");
    ASSERT_EQ(ReadTextField(file.get(), buffer, 255, u';'), 1);
    EXPECT_EQ(std::u16string(buffer), u"Ось");
    // The line reader picks up right behind the last separator, so the two readers can be mixed on
    // one file.
    ASSERT_EQ(ReadTextLineEx(file.get(), buffer, 255, &kind), 1);
    EXPECT_EQ(std::u16string(buffer), u"5\n");
    EXPECT_EQ(kind, GetParam().kind);
    EXPECT_EQ(ReadTextField(file.get(), buffer, 255, u';'), 0);
}

INSTANTIATE_TEST_SUITE_P(TextFiles, ReadFields, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextFiles, MissingFileOrBufferReadsNothing)
{
    TextFile file("abc\n");
    char16_t buffer[8] = {u'#'};
    EXPECT_EQ(ReadTextLine(nullptr, buffer, 8), 0);
    EXPECT_EQ(ReadTextLine(file.get(), nullptr, 8), 0);
    EXPECT_EQ(ReadTextField(nullptr, buffer, 8, u';'), 0);
    EXPECT_EQ(ReadTextLineEx(file.get(), buffer, 1, nullptr), 0); // no room for a character
    // The refused calls must not consume anything either.
    EXPECT_EQ(file->pos(), 0);
}

// Two ANSI bytes read as one unit put the first byte in the low half: "12" is 31 32, hence 0x3231.
// A unit with a zero half points to UTF-16; the closing zero of the string does not count, or
// "Ось" would give 2.
TEST(TextFiles, GetTextKindTellsAnsiFromUtf16)
{
    EXPECT_EQ(GetTextKind(nullptr), 0);
    EXPECT_EQ(GetTextKind(u"\u3231\u0A33"), 1); // "12" "3\n" of an ANSI file read as units
    EXPECT_EQ(GetTextKind(u"\uE0C0\uE2E1"), 1); // Cyrillic ANSI bytes
    EXPECT_EQ(GetTextKind(u"12\n"), 2);
    EXPECT_EQ(GetTextKind(u"Ось\n"), 2);
    EXPECT_EQ(GetTextKind(u"Ось"), 1);          // Cyrillic alone has no zero byte: the file's mark decides
    EXPECT_EQ(GetTextKind(u"\u3231\u0033"), 2); // a zero byte inside
}

TEST(ByteOrderMark, WrittenOnlyAtTheStartOfAnEmptyFile)
{
    TextFile empty("");
    EXPECT_EQ(WriteUnicodeBOM(empty.get()), 1);
    EXPECT_EQ(empty.All(), QByteArray("\xFF\xFE"));

    TextFile full("old text");
    EXPECT_EQ(WriteUnicodeBOM(full.get()), 0); // at position 0, but the text must survive
    // Position 8 is the end of "old text", so writing there would append a mark instead of
    // overwriting text.
    full->seek(8);
    EXPECT_EQ(WriteUnicodeBOM(full.get()), 0);
    EXPECT_EQ(full.All(), QByteArray("old text"));
    EXPECT_EQ(WriteUnicodeBOM(nullptr), 0);
}

TEST(ByteOrderMark, SkippedOnlyAtTheStart)
{
    TextFile marked(Utf16(u"A", true));
    EXPECT_EQ(SkipUnicodeBOM(marked.get()), 1);
    EXPECT_EQ(marked->pos(), 2);
    EXPECT_EQ(SkipUnicodeBOM(marked.get()), 0); // not at the start: unchanged
    EXPECT_EQ(marked->pos(), 2);

    TextFile plain("AB");
    // Looking for the mark must not use up bytes, or an unmarked file would lose its first
    // characters.
    EXPECT_EQ(SkipUnicodeBOM(plain.get()), 0);
    EXPECT_EQ(plain->pos(), 0);
    TextFile empty("");
    EXPECT_EQ(SkipUnicodeBOM(empty.get()), 0);
    EXPECT_EQ(empty->pos(), 0);
    EXPECT_EQ(SkipUnicodeBOM(nullptr), 0);
}

} // namespace
