// The two forms of the text exports: item widths and formats, CSV fields, the line helpers of the
// frame and the two-digit local time.
#include "ExportFormat.h"

#include <gtest/gtest.h>

// Runs each case through one formatter per form, so a single call is checked both as padded text
// and as a bare CSV field.
TEST(ExportFormat, ItemsInTheTextAndTheSemicolonForm)
{
    const CExportFormat text(false), csv(true);
    struct Case {
        const char* name;
        std::function<void(const CExportFormat&, QString&)> put;
        const char* textForm;
        const char* csvForm;
    };
    // Text items are right-aligned to 20 characters: -42 gets 17 leading spaces. The 22-character
    // heading exceeds that width and must come out whole, not cut. The CSV form drops the padding,
    // but the first part of a date or time is filled with zeros to four digits, so 7:05:09 becomes
    // 0007:05:09. A CSV text holding a separator is quoted and its inner quotes are doubled.
    const Case cases[] = {
        {"integer", [](const CExportFormat& f, QString& s) { f.Int(s, -42); }, "                 -42", "-42"},
        {"one decimal", [](const CExportFormat& f, QString& s) { f.Real(s, 33.979, 1); }, "                34.0", "34.0"},
        {"five decimals", [](const CExportFormat& f, QString& s) { f.Real(s, 0.1234567, 5); }, "             0.12346",
         "0.12346"},
        {"exponent", [](const CExportFormat& f, QString& s) { f.Exp(s, 123456.0); }, "            1.23e+05", "1.23e+05"},
        {"exponent of zero", [](const CExportFormat& f, QString& s) { f.Exp(s, 0); }, "            0.00e+00",
         "0.00e+00"},
        {"date", [](const CExportFormat& f, QString& s) { f.Triple(s, 12, 11, 23, '.'); }, "            12.11.23",
         "0012.11.23"},
        {"time", [](const CExportFormat& f, QString& s) { f.Triple(s, 7, 5, 9, ':'); }, "             7:05:09",
         "0007:05:09"},
        {"microseconds with tenth", [](const CExportFormat& f, QString& s) { f.MicroTenth(s, 250, 7); },
         "                 250.7", "250.7"},
        {"text", [](const CExportFormat& f, QString& s) { f.Text(s, u"[АЭ]"); }, "                [АЭ]", "[АЭ]"},
        {"long text whole", [](const CExportFormat& f, QString& s) { f.Text(s, u"Время нарастания (мкс)"); },
         "Время нарастания (мкс)", "Время нарастания (мкс)"},
        {"CSV field with a separator", [](const CExportFormat& f, QString& s) { f.Text(s, u"a;\"b\""); },
         "               a;\"b\"", "\"a;\"\"b\"\"\""},
    };
    for (const Case& c : cases) {
        QString t, v;
        c.put(text, t);
        c.put(csv, v);
        // The expected strings are decoded from UTF-8 first, so widths count characters, not
        // bytes: the Cyrillic item has 4 characters and 16 spaces.
        EXPECT_EQ(t, QString::fromUtf8(c.textForm)) << c.name;
        EXPECT_EQ(v, QString::fromUtf8(c.csvForm)) << c.name;
    }
}

// The extension decides, in any letter case; a bare name "csv" without a dot does not count.
TEST(ExportFormat, TheOutputsNameChoosesTheForm)
{
    EXPECT_TRUE(CExportFormat::WantsCsv(QStringLiteral("/a/b.csv")));
    EXPECT_TRUE(CExportFormat::WantsCsv(QStringLiteral("/a/b.CsV")));
    EXPECT_FALSE(CExportFormat::WantsCsv(QStringLiteral("/a/b.txt")));
    EXPECT_FALSE(CExportFormat::WantsCsv(QStringLiteral("csv")));
}

TEST(ExportFormat, LinesOfThePagesSwitches)
{
    const QStringList fields = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    // Element 0 switches the whole page and element i + 1 switches field i, so the array needs one
    // more entry than there are fields. Here the zero at index 2 drops "2".
    const int32_t on[] = {1, 1, 0, 1};
    const int32_t off[] = {0, 1, 1, 1};
    EXPECT_EQ(CExportFormat::JoinEnabledFields(fields, 3, on, QLatin1Char(';')), QStringLiteral("1;3;\r\n"));
    EXPECT_EQ(CExportFormat::JoinEnabledFields(fields, 3, off, QLatin1Char(';')), QString());
    EXPECT_EQ(CExportFormat::JoinFields(fields, 3, QLatin1Char(';')), QStringLiteral("1;2;3;\r\n"));

    // The line builder writes the same items, skipping those switched off, and nothing at all for
    // a page that is off.
    const CExportFormat f(true);
    QString line;
    CExportFormat::CLine l(f, line);
    l.Begin(on);
    l.Int(1);
    l.Int(2);
    l.Int(3);
    l.End();
    EXPECT_EQ(line, QStringLiteral("1;3;\r\n"));
    // The string still holds the previous line here, so the empty result also shows that a
    // switched-off page leaves no old text behind.
    l.Begin(off);
    l.Int(1);
    l.End();
    EXPECT_TRUE(line.isEmpty());
}

// The expected hour equals the UTC hour, so the test needs a time zone with no offset from UTC at
// that date.
TEST(ExportFormat, LocalTimeWithTwoDigitYears)
{
    std::tm t{};
    ASSERT_TRUE(CExportFormat::GetLocalTm(1718000000, &t)); // 10.06.2024 06:13:20 UTC
    // A plain std::tm counts years from 1900 and would give 124 here; 1999 gives 99 either way, so
    // this is the check that proves the reduction to two digits.
    EXPECT_EQ(t.tm_year, 24);
    EXPECT_EQ(t.tm_mday, 10);
    EXPECT_EQ(t.tm_hour, 6);
    ASSERT_TRUE(CExportFormat::GetLocalTm(930000000, &t)); // 1999
    EXPECT_EQ(t.tm_year, 99);
}
