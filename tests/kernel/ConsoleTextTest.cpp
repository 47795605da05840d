// The console's text: appending, the size limit and the trimming between the marked line and the
// middle of the text.
#include "kernel/ConsoleText.h"

#include <gtest/gtest.h>

namespace
{

// Writes lines "L<first>" .. "L<last>".
void WriteNumbered(CConsoleText& text, int first, int last)
{
    // Both ends are included. A failed ASSERT_TRUE leaves only this helper, so the calling test
    // runs on with fewer lines.
    for (int i = first; i <= last; ++i)
        ASSERT_TRUE(text.WriteLine(QStringLiteral("L%1").arg(i), false));
}

TEST(ConsoleText, AppendsLinesCountingBreaksAsTwo)
{
    CConsoleText text(1000);
    EXPECT_EQ(text.GetLineCount(), 1);
    EXPECT_TRUE(text.WriteLine(QStringLiteral("abc"), false));
    EXPECT_TRUE(text.WriteLine(QStringLiteral("x\r\ny"), false));
    // The break inside the second text is kept as it stands, and each write adds its own.
    EXPECT_EQ(text.GetText(), QStringLiteral("abc\r\nx\r\ny\r\n"));
    // 3 + 2 for the first write, 1 + 2 + 1 + 2 for the second.
    EXPECT_EQ(text.GetLength(), 11);
    // The empty line after the last break counts too: abc, x, y and that one.
    EXPECT_EQ(text.GetLineCount(), 4);
    EXPECT_EQ(text.GetMarkedLine(), 0);
}

TEST(ConsoleText, FullTextWithoutMarkIsCutAtTheLimit)
{
    CConsoleText text(20);
    EXPECT_TRUE(text.WriteLine(QStringLiteral("0123456789"), false)); // 12
    EXPECT_FALSE(text.WriteLine(QStringLiteral("abcdefgh"), false));  // 8 more fit, the break does not
    EXPECT_EQ(text.GetText(), QStringLiteral("0123456789\r\nabcdefgh"));
    EXPECT_EQ(text.GetLength(), 20);
    // Full: further lines are dropped quietly.
    EXPECT_FALSE(text.WriteLine(QStringLiteral("more"), false));
    EXPECT_EQ(text.GetLength(), 20);
}

TEST(ConsoleText, TrimsBetweenTheMarkedLineAndTheMiddle)
{
    CConsoleText text;
    WriteNumbered(text, 0, 8);
    ASSERT_TRUE(text.WriteLine(QStringLiteral("MARK"), true)); // starts on line 9
    EXPECT_EQ(text.GetMarkedLine(), 10);
    WriteNumbered(text, 10, 198);
    ASSERT_EQ(text.GetLineCount(), 200);

    // The next line would exceed the limit: lines 10 to 99 become one empty line.
    text.SetLimit(text.GetLength() + 5);
    CConsoleText::Change change;
    // NEW and its break take 5 characters and would bring the text exactly to the limit, which
    // already sets off the trimming.
    EXPECT_TRUE(text.WriteLine(QStringLiteral("NEW"), false, &change));
    EXPECT_EQ(change.nRemoveFirst, 10);
    EXPECT_EQ(change.nRemoveEnd, 100);
    // The reported text has a bare \n, while the stored break counts as two characters.
    EXPECT_EQ(change.strAppended, QStringLiteral("NEW\n"));
    EXPECT_EQ(text.GetLine(8), QStringLiteral("L8"));
    EXPECT_EQ(text.GetLine(9), QStringLiteral("MARK"));
    EXPECT_EQ(text.GetLine(10), QString());
    EXPECT_EQ(text.GetLine(11), QStringLiteral("L100"));
    EXPECT_EQ(text.GetLine(text.GetLineCount() - 2), QStringLiteral("NEW"));
    EXPECT_EQ(text.GetLineCount(), 200 - 90 + 1 + 1);
    EXPECT_EQ(text.GetLength(), text.GetText().size());
}

TEST(ConsoleText, MarkBelowTheMiddleTrimsTheLinesBetween)
{
    CConsoleText text;
    WriteNumbered(text, 0, 28);
    ASSERT_TRUE(text.WriteLine(QStringLiteral("MARK"), true)); // marked line 30
    WriteNumbered(text, 30, 38);
    ASSERT_EQ(text.GetLineCount(), 40);
    text.SetLimit(text.GetLength() + 3);

    CConsoleText::Change change;
    text.WriteLine(QStringLiteral("NEW"), false, &change);
    EXPECT_EQ(change.nRemoveFirst, 20);
    EXPECT_EQ(change.nRemoveEnd, 30);
    EXPECT_EQ(text.GetLine(19), QStringLiteral("L19"));
    EXPECT_EQ(text.GetLine(20), QString());
    EXPECT_EQ(text.GetLine(21), QStringLiteral("L30"));
}

TEST(ConsoleText, TheMarkedWriteItselfTrimsNothing)
{
    CConsoleText text;
    WriteNumbered(text, 0, 9);
    text.SetLimit(text.GetLength());
    CConsoleText::Change change;
    EXPECT_FALSE(text.WriteLine(QStringLiteral("MARK"), true, &change));
    // -1 reports that no lines were removed.
    EXPECT_EQ(change.nRemoveFirst, -1);
    EXPECT_EQ(text.GetLine(9), QStringLiteral("L9"));
}

} // namespace
