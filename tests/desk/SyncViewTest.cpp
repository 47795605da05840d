// The synchronised view's cells and rows: the flags, location and time-difference cells of the
// worked examples, which columns a location type brings, the rows' sorting by each kind of
// column, and the clipboard text with its separators and its limit.
#include "SyncRows.h"
#include "SyncView.h"

#include <gtest/gtest.h>

namespace
{

TAG_EV_DATA_OUT Hit()
{
    TAG_EV_DATA_OUT h{};
    h.nResult[0] = h.nResult[1] = h.nResult[2] = 0;
    return h;
}

TEST(SyncViewCells, FlagsCellsShowMarksFlagsAndTheOscillogramNumber)
{
    struct Case {
        uint16_t flags;   // word at 14
        uint16_t flagsA;  // byte 18
        uint16_t flagsB;  // word 30: A, O, D, first mark
        long number;
        const char* cell;
    };
    const Case cases[] = {
        {1, 1, 0x5, -1, "<+->AD -"}, // A and D, no number, O clear
        {1, 1, 0x7, -1, "<+->ADO"},  // O set
        {1, 0, 0xD, -1, "<-+>AD -"}, // first mark set, second clear
        {0, 1, 0x0, -1, "-  -  -"},  // no flags word: no marks
        {0, 0, 0x2, 7, "-  - 7"},    // a number wins over flag O
        {0, 0, 0x0, 0, "-  -  -"},   // number 0 shows a dash
    };
    for (const Case& c : cases) {
        TAG_EV_DATA_OUT h = Hit();
        h.wFlags = c.flags;
        h.wFlagsA = c.flagsA;
        h.wFlagsB = c.flagsB;
        EXPECT_EQ(CSyncView::FlagsCell(h, c.number), QString::fromUtf8(c.cell)) << c.cell;
    }
}

TEST(SyncViewCells, LocationCellsTellNotLocatedFromNoValue)
{
    CLengthUnits units;
    TAG_EV_DATA_OUT h = Hit();
    h.nResult[0] = CSyncView::NOT_LOCATED;
    h.wFlagsB = 42 << 4;
    EXPECT_EQ(CSyncView::LengthCell(h.nResult[0], units), QStringLiteral("*****"));
    EXPECT_EQ(CSyncView::LocAmpCell(h), QStringLiteral("***"));
    EXPECT_EQ(CSyncView::TimeDiffCell(h), QStringLiteral("***"));
    h.nResult[0] = CSyncView::NO_VALUE;
    EXPECT_EQ(CSyncView::LengthCell(h.nResult[0], units), QString());
    EXPECT_EQ(CSyncView::LocAmpCell(h), QString());
    EXPECT_EQ(CSyncView::TimeDiffCell(h), QString());
    h.nResult[0] = 1250;
    h.wLocAtten = 15;
    h.wLocTime = 321;
    EXPECT_EQ(CSyncView::LengthCell(h.nResult[0], units), QStringLiteral("1250"));
    EXPECT_EQ(CSyncView::LocAmpCell(h), QStringLiteral("42(1.5)"));
    EXPECT_EQ(CSyncView::TimeDiffCell(h), QStringLiteral("321"));
    h.wLocAtten = 0;
    EXPECT_EQ(CSyncView::LocAmpCell(h), QStringLiteral("42"));
    h.wFlagsB = 0;
    EXPECT_EQ(CSyncView::LocAmpCell(h), QString());
}

TEST(SyncViewCells, HitRowCellsByCode)
{
    CSyncView::SHitCells c;
    c.hit = Hit();
    c.hit.Time.nSec = 1000;
    c.hit.wFlags = 0; // no extra digit
    c.params.nAmp = 812;
    c.params.dAmpDb = 58.25;
    c.params.dEnergyJ = 12345.0;
    c.params.dDuration = 250.4;
    c.params.nCounts = 17;
    c.params.dFrequency = 67.5;
    c.nRow = 4;
    c.nStart = 990;
    c.strChannel = QStringLiteral("3");
    c.strType = QStringLiteral("имп.");
    EXPECT_EQ(CSyncView::HitCell(0, c), QStringLiteral("5"));
    EXPECT_EQ(CSyncView::HitCell(3, c), QStringLiteral("10"));
    EXPECT_EQ(CSyncView::HitCell(4, c), QStringLiteral("3"));
    EXPECT_EQ(CSyncView::HitCell(5, c), QStringLiteral("812"));
    EXPECT_EQ(CSyncView::HitCell(7, c), QStringLiteral("58.3"));
    EXPECT_EQ(CSyncView::HitCell(12, c), QStringLiteral("1.23e+04"));
    EXPECT_EQ(CSyncView::HitCell(15, c), QStringLiteral("250"));
    EXPECT_EQ(CSyncView::HitCell(17, c), QStringLiteral("17"));
    EXPECT_EQ(CSyncView::HitCell(18, c), QStringLiteral("68"));
    EXPECT_EQ(CSyncView::HitCell(27, c), QStringLiteral("имп."));
    EXPECT_EQ(CSyncView::HitCell(99, c), QString());
}

TEST(SyncViewCells, TheColumnWordsAndTheLocationTypeChooseTheColumns)
{
    uint32_t words[32] = {};
    for (int code : {0, 2, 4, 7, 19, 27, 20, 21, 22, 23, 24})
        words[code] = 1;
    words[7] = 80u << 16 | 1u;
    EXPECT_EQ(CSyncView::ColumnCodes(words, -1), (std::vector<int>{0, 2, 4, 7, 19, 27}));
    EXPECT_EQ(CSyncView::ColumnCodes(words, 6), (std::vector<int>{0, 2, 4, 7, 19, 27, 20}));
    EXPECT_EQ(CSyncView::ColumnCodes(words, 0), (std::vector<int>{0, 2, 4, 7, 19, 27, 20, 23, 24}));
    EXPECT_EQ(CSyncView::ColumnCodes(words, 5), (std::vector<int>{0, 2, 4, 7, 19, 27, 20, 21, 22, 23, 24}));
    EXPECT_EQ(CSyncView::ColumnCodes(words, 2), (std::vector<int>{0, 2, 4, 7, 19, 27, 20, 21, 23, 24}));
    words[21] = 0; // a column switched off stays off
    EXPECT_EQ(CSyncView::ColumnCodes(words, 5), (std::vector<int>{0, 2, 4, 7, 19, 27, 20, 22, 23, 24}));
    // Column 26 sits between 6 and 7.
    words[26] = words[6] = 1;
    EXPECT_EQ(CSyncView::ColumnCodes(words, -1), (std::vector<int>{0, 2, 4, 6, 26, 7, 19, 27}));
    EXPECT_EQ(CSyncView::HeaderId(20, 6, 0), 21106u);
    EXPECT_EQ(CSyncView::HeaderId(20, 1, 0), 21107u);
    EXPECT_EQ(CSyncView::HeaderId(18, -1, 6), 21087u);
    EXPECT_EQ(CSyncView::HeaderId(18, -1, 1), 21086u);
    EXPECT_EQ(CSyncView::HeaderId(27, -1, 1), 21222u);
}

CSyncRows::SRow R(int key, std::initializer_list<const char*> cells)
{
    CSyncRows::SRow r;
    r.nKey = key;
    for (const char* c : cells)
        r.cells << QString::fromUtf8(c);
    return r;
}

QStringList Column(const CSyncRows& rows, int c)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.Row(r).cells.value(c);
    return out;
}

TEST(SyncViewRows, EachKindOfColumnSortsItsOwnWay)
{
    CSyncRows rows;
    rows.SetColumns({0, 4, 7, 20}, {QStringLiteral("Номер"), QStringLiteral("Канал"), QStringLiteral("A"),
                                    QStringLiteral("X")});
    rows.Append(R(2, {"1", "10", "9.5", "*****"}));
    rows.Append(R(0, {"2", "2", "10.25", "300"}));
    rows.Append(R(1, {"3", "1", "-4", "40"}));
    // "Номер" by the order rows were added, not by the number shown.
    rows.Sort(0, true);
    EXPECT_EQ(Column(rows, 0), (QStringList{"2", "3", "1"}));
    // The channel as text, the amplitude as a number.
    rows.Sort(1, true);
    EXPECT_EQ(Column(rows, 1), (QStringList{"1", "10", "2"}));
    rows.Sort(2, false);
    EXPECT_EQ(Column(rows, 2), (QStringList{"10.25", "9.5", "-4"}));
    // Coordinates as numbers, unless a text holds "*".
    CSyncRows::SRow a = R(0, {"", "", "", "40"});
    CSyncRows::SRow b = R(0, {"", "", "", "300"});
    CSyncRows::SRow star = R(0, {"", "", "", "*****"});
    EXPECT_LT(CSyncRows::Compare(20, a, b, 3), 0);
    EXPECT_GT(CSyncRows::Compare(20, a, star, 3), 0); // "4" after "*" as text
    EXPECT_EQ(rows.Row(rows.FindKey(1)).cells.value(0), QStringLiteral("3"));
    EXPECT_EQ(rows.FindKey(7), -1);
}

TEST(SyncViewRows, ClipboardTextEndsEveryCellWithTheSeparatorAndStopsAtItsLimit)
{
    CSyncRows rows;
    rows.SetColumns({0, 4}, {QStringLiteral("Номер"), QStringLiteral("Канал")});
    rows.Append(R(0, {"1", "3"}));
    rows.Append(R(1, {"2", "4"}));
    EXPECT_EQ(rows.Text({}, QLatin1Char(';'), 1000), QStringLiteral("Номер;Канал;\r\n"));
    EXPECT_EQ(rows.Text({0, 1}, QLatin1Char('\t'), 1000), QStringLiteral("Номер\tКанал\t\r\n1\t3\t\r\n2\t4\t\r\n"));
    // A line that does not fit is left out, and every line after it.
    EXPECT_EQ(rows.Text({0, 1}, QLatin1Char(';'), 20), QStringLiteral("Номер;Канал;\r\n1;3;\r\n"));
    rows.RemoveFirst(5);
    EXPECT_EQ(rows.rowCount(), 0);
}

} // namespace
