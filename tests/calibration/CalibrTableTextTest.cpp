// The calibration window's tables: sizes, headers, labels, cell texts and marks of the noise table,
// the matrices and the summary, and the printed titles, from hand-fed storages.
#include "CalibrFixture.h"

#include "CalibrTableText.h"

namespace
{

// The text object is built before a test calls Prepare, and the tests change the store between
// calls of Cell. It therefore has to read the store at each call and not keep copies.
class CalibrTableTextTest : public CalibrFixture
{
protected:
    CalibrTableTextTest() : text(store, env) {}

    // The order matters: the tab is chosen within the current mode and view, and the statistic is
    // checked against the tab, so EnforceStatistic comes last and may put the median back.
    void Show(uint32_t mode, int view, int tab, int statistic = 1)
    {
        store.SetCalibrState(-1, mode, view, -1);
        store.SelectTab(tab);
        store.SelectStatistic(statistic);
        store.EnforceStatistic();
    }

    CCalibrTableText text;
};

// A single bit above the low byte adds its reason to the failure sign, as 0x803 gives ><Q. With
// two such bits (0x303) or none (3) the bare >< remains. A low byte of 1 passes only when nothing
// stands above it, so 0x3F01 gives a dash.
TEST_F(CalibrTableTextTest, VerdictTexts)
{
    struct Case {
        int32_t v;
        const char* text;
    };
    const Case cases[] = {{0, "..."},       {1, "+"},       {0x803, "><Q"}, {0x3F01, "-"},
                          {0x103, "><_"},   {0x205, "><^"}, {0x403, "><="}, {0x1003, "><3S"},
                          {0x2005, "><SH"}, {0x303, "><"},  {3, "><"},      {-5, "-"}};
    for (const Case& c : cases)
        EXPECT_EQ(CCalibrTableText::VerdictText(c.v), QString::fromUtf8(c.text)) << std::hex << c.v;
}

// Decimals shrink as values grow: three at 0.5, two at 5.25, one at 45.678 and none at 456.7. Tiny
// values become a bare 0, which also drops the minus of -0.0004. Statistic 2 is a percentage with
// one decimal, or none at 150.
TEST_F(CalibrTableTextTest, ValueDigitsFollowTheSize)
{
    struct Case {
        float x;
        int statistic;
        const char* text;
    };
    const Case cases[] = {{0.0004f, 1, "0"},    {-0.0004f, 0, "0"}, {0.005f, 1, "0"},     {0.05f, 1, "0.050"},
                          {0.5f, 1, "0.500"},   {5.25f, 0, "5.25"}, {45.678f, 0, "45.7"}, {456.7f, 1, "457"},
                          {1234.4f, 1, "1234"}, {-3.0f, 0, "-3"},   {0.5f, 2, "0.5"},     {25.0f, 2, "25.0"},
                          {150.0f, 2, "150"},   {0.05f, 2, "0.1"}};
    for (const Case& c : cases)
        EXPECT_EQ(CCalibrTableText::FormatValue(c.x, c.statistic), QString::fromUtf8(c.text)) << c.x;
}

TEST_F(CalibrTableTextTest, FreshNoiseTable)
{
    // Column 0 holds the labels, so column j belongs to channel j - 1, and channel 0 is headed 01.
    // The last two columns are the mean and Nsigma.
    Prepare(3, {}, 0);
    Show(0, 0, 0);
    ASSERT_EQ(text.Kind(), CCalibrTableText::KIND_NOISE);
    ASSERT_EQ(text.Rows(), 5);
    ASSERT_EQ(text.Cols(), 6);
    const QStringList headers{"канал", "01", "02", "03", "Средн.", "Nsigma"};
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(text.Header(j), headers[j]);
    const QStringList labels{"ASL, dB", "кач-во", "STD, dB", "кач-во", "Общ."};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(text.RowLabel(i), labels[i - 1]);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(text.Cell(i, j), i == 5 ? QStringLiteral("...") : QStringLiteral("0.00"));
    }
    // A level still at 0 prints as dots in the mean and Nsigma columns, unlike the 0.00 of a
    // channel. The quality and verdict rows stay empty there.
    EXPECT_EQ(text.Cell(1, 4), QStringLiteral("..."));
    EXPECT_EQ(text.Cell(3, 5), QStringLiteral("..."));
    EXPECT_EQ(text.Cell(2, 4), QString());
    EXPECT_EQ(text.Cell(5, 5), QString());

    store.SetNoiseLevels(1, 24.5f, 1.25f, 10);
    store.SetNoiseVerdict(1, 0x803, 0.5f, 0.2f);
    // Code -3 is 1 + 2, so the mean and Nsigma columns take the same two values from one call.
    store.SetNoiseLevels(-3, 23.0f, 1.5f, 10);
    EXPECT_EQ(text.Cell(1, 2), QStringLiteral("24.50"));
    EXPECT_EQ(text.Cell(2, 2), QStringLiteral("2.50")); // quality x 5
    EXPECT_EQ(text.Cell(3, 2), QStringLiteral("1.25"));
    EXPECT_EQ(text.Cell(4, 2), QStringLiteral("1.00"));
    EXPECT_EQ(text.Cell(5, 2), QStringLiteral("><Q"));
    EXPECT_EQ(text.Cell(1, 4), QStringLiteral("23.00"));
    EXPECT_EQ(text.Cell(3, 5), QStringLiteral("1.50"));
}

TEST_F(CalibrTableTextTest, TestMatrixCountsAndQualityRow)
{
    params.CT.TrialCount = 5;
    const std::vector<uint32_t> participants{0, 1, 2};
    // Channel 3 is calibrated but not among the participants, so the table still has its row and
    // column.
    Prepare(4, {0, 1, 2, 3}, 0, &participants);
    Show(0, 1, 0);
    for (int p = 0; p < 5; ++p)
        ASSERT_TRUE(Pack(2, p < 4 ? std::vector<uint16_t>{0, 1} : std::vector<uint16_t>{1}));
    ASSERT_EQ(text.Kind(), CCalibrTableText::KIND_TEST_MATRIX);
    ASSERT_EQ(text.Rows(), 5);
    ASSERT_EQ(text.Cols(), 5);
    EXPECT_EQ(text.Header(1), QStringLiteral("-> 01"));
    EXPECT_EQ(text.RowLabel(3), QStringLiteral("03 (!)->"));
    EXPECT_EQ(text.RowLabel(5), QStringLiteral("кач-во"));
    // The diagonal shows in brackets how many packs the emitter itself has sent.
    EXPECT_EQ(text.Cell(3, 3), QStringLiteral("(5)"));
    EXPECT_EQ(text.Cell(3, 1), QStringLiteral("4"));
    EXPECT_EQ(text.Cell(3, 2), QStringLiteral("5"));
    EXPECT_EQ(text.Cell(3, 4), QString());
    // The third argument turns the empty cell of a channel that takes no part into a visible mark.
    EXPECT_EQ(text.Cell(3, 4, true), QStringLiteral("--"));
    EXPECT_EQ(text.Cell(1, 2), QString());
    // Quality row: reception of channel 1 from emitter 2 (4 of 5, forgiven) and missing pairs.
    EXPECT_EQ(text.Cell(5, 1), QString::asprintf("%.1f", (1.0 + 1.0 + 1.0) / 3 * 5));
    EXPECT_EQ(text.Cell(5, 4), QStringLiteral("-")); // channel 3 does not take part
    // The quality row looks at the participation when the cell is asked for, so the mark shows at
    // once.
    store.SetChannelFailed(1, true);
    EXPECT_EQ(text.Cell(5, 2), QStringLiteral("><"));
}

// Reception is poor when the packs sent exceed 1.5 times those received. 4 of 7 is poor, as 7 > 6,
// and its count is marked; 5 of 7 passes, as 7 <= 7.5. Three packs are too few to judge and give a
// dot.
TEST_F(CalibrTableTextTest, ReceptionMatrixMarks)
{
    Prepare(3);
    for (int p = 0; p < 7; ++p)
        ASSERT_TRUE(Pack(0, p < 4 ? std::vector<uint16_t>{1, 2} : std::vector<uint16_t>{2}));
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(Pack(1, {0}));
    Show(1, 0, 1);
    ASSERT_EQ(text.Kind(), CCalibrTableText::KIND_PARAM_MATRIX);
    EXPECT_EQ(text.Cell(1, 2), QStringLiteral(">4<")); // 7 packs > 1.5 x 4
    EXPECT_EQ(text.Cell(1, 3), QStringLiteral("+"));
    EXPECT_EQ(text.Cell(1, 1), QStringLiteral("(7)"));
    EXPECT_EQ(text.Cell(2, 1), QStringLiteral(".")); // emitter with 3 packs
    EXPECT_EQ(text.Cell(2, 2), QStringLiteral("(3)"));
    ASSERT_TRUE(Pack(0, {1, 2}) == false); // the emitter is done
    store.ResetData();
    for (int p = 0; p < 7; ++p)
        ASSERT_TRUE(Pack(0, p < 5 ? std::vector<uint16_t>{1, 2} : std::vector<uint16_t>{2}));
    EXPECT_EQ(text.Cell(1, 2), QStringLiteral("+")); // 7 <= 7.5
}

// Two judgements meet in one cell: the reception, and the distance of the amplitude from the
// threshold. 45.678 is weak at 5.678 above 40 and strong at 6.678 above 39, so the required
// distance lies between the two. Too few packs or receptions give a dot whatever the amplitude.
TEST_F(CalibrTableTextTest, AmplitudeMarksAgainstTheReceiversThreshold)
{
    struct Case {
        int packs;
        int heard;
        float threshold;
        const char* text;
    };
    const Case cases[] = {
        {4, 4, 40.0f, "_45.7_"},  // good reception, weak amplitude
        {7, 4, 40.0f, "\\45.7/"}, // poor and weak
        {7, 3, 40.0f, "."},       // poor with too few receptions
        {4, 4, 39.0f, "45.7"},    // good and strong
        {7, 4, 39.0f, ">45.7<"},  // poor, strong
        {3, 3, 39.0f, "."},       // too few packs
    };
    for (const Case& c : cases) {
        // The threshold is that of channel 1, the receiver of the checked cell, not that of the
        // emitter.
        env.thresholds[1] = c.threshold;
        Prepare(3);
        for (int p = 0; p < c.packs; ++p)
            ASSERT_TRUE(
                Pack(0, p < c.heard ? std::vector<uint16_t>{1, 2} : std::vector<uint16_t>{2}, 45.678));
        Show(1, 0, 3, 0);
        EXPECT_EQ(text.Cell(1, 2), QString::fromUtf8(c.text))
            << c.packs << " " << c.heard << " " << c.threshold;
        EXPECT_EQ(text.Cell(1, 1), QStringLiteral("(45.7)"));
    }
}

// The first three series alternate around 100, so their variation is the half-width: 25, 5 and 10
// %. The first is above the upper limit and is marked, the second is below the lower one and
// becomes a plus, and the third lies between and stays a plain number.
TEST_F(CalibrTableTextTest, VariationMarksAgainstItsLimits)
{
    struct Case {
        std::vector<uint16_t> durations;
        const char* text;
    };
    // Four values of 130 and nine zeros have the mean 520 / 13 = 40 and the mean square 67600 / 13
    // = 5200. The deviation is the root of 5200 - 1600, which is 60, and 60 / 40 is 150 %.
    std::vector<uint16_t> mostlyZero(13, 0);
    for (int i = 0; i < 4; ++i)
        mostlyZero[size_t(i)] = 130;
    const Case cases[] = {
        {{75, 125, 75, 125}, "}25.0{"},
        {{95, 105, 95, 105}, "+"},
        {{90, 110, 90, 110}, "10.0"},
        {mostlyZero, "}150{"},
    };
    // The longest series has 13 packs; a lower limit would refuse its last zeros and change the
    // variation.
    params.EmitCount = 13;
    for (const Case& c : cases) {
        Prepare(2);
        for (uint16_t d : c.durations)
            ASSERT_TRUE(Pack(0, {1}, 60, d));
        Show(1, 0, 5, 2);
        EXPECT_EQ(text.Cell(1, 2), QString::fromUtf8(c.text)) << c.text;
    }
    // Amplitude variation (limits 2 and 6): all equal, below the lower limit.
    Show(1, 0, 3, 2);
    EXPECT_EQ(text.Cell(1, 2), QStringLiteral("+"));
}

TEST_F(CalibrTableTextTest, SummaryShowsMultipliedQualitiesAndTheirMean)
{
    params.EmitCount = 10;
    for (int k = 0; k < 7; ++k)
        params.Q.Par[k].Weight = k == 0 ? 1000 : 0;
    params.Q.Norm = CCalibrParams::ComputeNorm(params);
    Prepare(3);
    for (int p = 0; p < 10; ++p) {
        std::vector<uint16_t> from0{2}, from2{1};
        if (p < 2)
            from0.push_back(1);
        if (p < 6)
            from2.push_back(0);
        ASSERT_TRUE(Pack(0, from0));
        ASSERT_TRUE(Pack(1, {0, 2}));
        ASSERT_TRUE(Pack(2, from2));
    }
    store.SetChannelFailed(2, true);
    store.UpdateSummary();
    Show(1, 0, 0);
    ASSERT_EQ(text.Kind(), CCalibrTableText::KIND_SUMMARY);
    ASSERT_EQ(text.Rows(), 8);
    ASSERT_EQ(text.Cols(), 5);
    EXPECT_EQ(text.Header(4), QStringLiteral("Средн."));
    EXPECT_EQ(text.RowLabel(1), QStringLiteral("N"));
    EXPECT_EQ(text.RowLabel(8), QStringLiteral("Общ. сводка"));
    EXPECT_EQ(text.Cell(8, 1), QStringLiteral("4.00"));
    EXPECT_EQ(text.Cell(8, 2), QStringLiteral("3.00"));
    // Only the total row shows the failure sign; the parameter rows of the same channel show dots.
    EXPECT_EQ(text.Cell(8, 3), QStringLiteral("><"));
    EXPECT_EQ(text.Cell(8, 4), QStringLiteral("3.50"));
    EXPECT_EQ(text.Cell(1, 1), QStringLiteral("4.00"));
    EXPECT_EQ(text.Cell(1, 3), QStringLiteral("..."));
    EXPECT_EQ(text.Cell(1, 4), QStringLiteral("3.50"));
    EXPECT_EQ(text.Cell(2, 3), QStringLiteral("...")); // a failed channel is not judged
}

// A parameter title joins the statistic, the parameter and an ending set by the mode, A<->B in
// mode 3 and A in mode 1. The noise table, the trial matrix and the summary have titles without a
// statistic.
TEST_F(CalibrTableTextTest, PrintedTitles)
{
    Prepare(2, {}, 0);
    Show(0, 0, 0);
    EXPECT_EQ(text.PrintTitle(), QStringLiteral("Тест шума"));
    Show(0, 1, 0);
    EXPECT_EQ(text.PrintTitle(), QStringLiteral("Тест калибровки"));
    Show(3, -1, 0);
    EXPECT_EQ(text.PrintTitle(), QStringLiteral("Общ. сводка"));
    Show(3, -1, 3, 0);
    EXPECT_EQ(text.PrintTitle(), QStringLiteral("Средн.( Ампл. (дБ) ) : A<->B"));
    Show(1, -1, 3, 1);
    EXPECT_EQ(text.PrintTitle(), QStringLiteral("Медиан.( Ампл. (дБ) ) : A"));
    Show(1, -1, 1, 2); // the statistic cannot be chosen on the reception tab
    EXPECT_EQ(text.PrintTitle(), QStringLiteral("Медиан.( N ) : A"));
    EXPECT_EQ(CCalibrTableText::GetParamName(7), QStringLiteral("Общ. сводка"));
    // GetParamName ends with the summary at 7 and gives an empty string beyond it, while NameEntry
    // accepts the larger index 9.
    EXPECT_EQ(CCalibrTableText::GetParamName(8), QString());
    EXPECT_EQ(CCalibrTableText::NameEntry(9), QStringLiteral("Статистика"));
}

} // namespace
