// The plain parts of the data windows: the axis state's check, the range steps, the bars of a plot,
// the bar windows' accumulation of a block's rows, and the mapping of the user fonts.
#include "views/BarWnd.h"
#include "views/FontMap.h"
#include "views/GraphBars.h"
#include "views/PagesRecord.h"
#include "views/RangeSteps.h"
#include "views/ScaleData.h"
#include "views/ViewStrings.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// One row of the axis check. A message of 0 means the state is accepted. divisionsAfter is what
// the record must hold afterwards, because the check may correct the divisions in place instead of
// refusing them.
struct CheckCase {
    const char* name;
    int from, to, divisions, scrolling, width;
    uint32_t message;
    int divisionsAfter;
};

// Divisions are cut to the length of the range, so 30 over 0 to 10 leaves 10, while 0 and -4 are
// raised to 1. The refused rows keep their 5. The last row spans 4000000000, more than a 32-bit
// int holds, so its 7 survives only if the length is taken in a wider type.
const CheckCase kChecks[] = {
    {"Accepted", 0, 100, 5, 0, 60, 0, 5},
    {"EqualEndsRefused", 10, 10, 5, 0, 60, viewstr::IDS_RANGE_ORDER, 5},
    {"ReversedRangeRefused", 10, 0, 5, 0, 60, viewstr::IDS_RANGE_ORDER, 5},
    {"ScrollWidthOfOneRefused", 0, 100, 5, 1, 1, viewstr::IDS_BAD_SCROLL_WIDTH, 5},
    {"ScrollWidthOfTwoAccepted", 0, 100, 5, 1, 2, 0, 5},
    {"NarrowWidthOnlyCountsWhileScrolling", 0, 100, 5, 0, 1, 0, 5},
    {"TooManyDivisionsAreCut", 0, 10, 30, 0, 60, 0, 10},
    {"ZeroDivisionsBecomeOne", 0, 10, 0, 0, 60, 0, 1},
    {"NegativeDivisionsBecomeOne", 0, 10, -4, 0, 60, 0, 1},
    {"HugeRangeDoesNotOverflow", -2000000000, 2000000000, 7, 0, 60, 0, 7},
};

class ScaleCheck : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(ScaleCheck, MessageAndDivisions)
{
    const CheckCase& c = GetParam();
    TAGScaleData rec;
    // Init gives the fields that no row names valid values, so the message depends on the row's
    // five numbers alone.
    CScaleData::Init(rec, 0, 0);
    rec.nFrom = c.from;
    rec.nTo = c.to;
    rec.nDivisions = c.divisions;
    rec.bScrolling = c.scrolling;
    rec.nScrollWidth = c.width;
    EXPECT_EQ(CScaleData::Check(rec), c.message);
    EXPECT_EQ(rec.nDivisions, c.divisionsAfter);
}

// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ScaleCheck, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleData, InitialStateAndSanity)
{
    TAGScaleData rec;
    CScaleData::Init(rec, 0x707000, 0xC0C0C0);
    EXPECT_EQ(rec.bAuto, 1);
    EXPECT_EQ(rec.bVisible, 1);
    EXPECT_EQ(rec.nDivisions, 5);
    EXPECT_EQ(rec.nMinor, 10);
    EXPECT_EQ(rec.nScrollWidth, 60);
    EXPECT_EQ(rec.nReserved2, 1);
    EXPECT_EQ(rec.crBack, 0x707000u);
    // The title is stored as ANSI bytes in a fixed field, so it is widened before the comparison,
    // with the field's size as the limit.
    EXPECT_EQ(CopyAnsiToWide(rec.szTitle, int(sizeof(rec.szTitle))), QStringLiteral("Без названия"));
    EXPECT_TRUE(CScaleData::IsSane(rec));
    // Changes a copy, so each damage is judged alone against a record already known to be sane.
    // True means the copy was refused.
    const auto bad = [&](auto change) {
        TAGScaleData r = rec;
        change(r);
        return !CScaleData::IsSane(r);
    };
    EXPECT_TRUE(bad([](TAGScaleData& r) { r.nTo = r.nFrom; }));
    EXPECT_TRUE(bad([](TAGScaleData& r) { r.nUnits = 7; }));
    EXPECT_TRUE(bad([](TAGScaleData& r) { r.bLog = 2; }));
    EXPECT_TRUE(bad([](TAGScaleData& r) { r.nDivisions = 1001; }));
    // Unlike Check, which raises negative divisions to 1, the sanity test refuses them and
    // corrects nothing.
    EXPECT_TRUE(bad([](TAGScaleData& r) { r.nDivisions = -1; }));
    // Scrolling has to be switched on as well, because the width matters to Check only while
    // scrolling.
    EXPECT_TRUE(bad([](TAGScaleData& r) {
        r.bScrolling = 1;
        r.nScrollWidth = 1;
    }));
}

TEST(RangeSteps, BoundsStepThroughTheTableWithHeadroom)
{
    struct Case {
        double value;
        int32_t bound;
        uint32_t index;
    };
    // 95 needs 99: 25, 50, 100. 96 needs 100 (100.8 truncated). 10^9 stops at the last step.
    for (const Case& c : {Case{95, 100, 3}, Case{96, 100, 3}, Case{9, 10, 0}, Case{1e9, 1000000000, 25}}) {
        // Bound and index are both read and written by Grow, so they must start as a pair: 10 is
        // the step at index 0. A value of 9 with its headroom still fits in 10, and neither moves.
        int32_t bound = 10;
        uint32_t index = 0;
        CRangeSteps::Grow(bound, index, c.value);
        EXPECT_EQ(bound, c.bound) << c.value;
        EXPECT_EQ(index, c.index) << c.value;
    }
}

TEST(GraphBars, CountBarsTakeNonZeroValuesNoiseBarsEveryValue)
{
    CGraphBars bars;
    ASSERT_TRUE(bars.Create(3));
    // Only shown bars count for the plot's maximum, so the predicate is set before any values
    // arrive.
    bars.SetShown([](unsigned) { return true; });
    const int first[] = {0, 40, 7};
    EXPECT_TRUE(bars.AddValues(2, 1, first));
    EXPECT_EQ(bars[0].nValue, 0);
    EXPECT_EQ(bars[1].nValue, 40);
    // 40 with five percent of headroom is 42, which passes the step of 25 and lands on 50.
    EXPECT_EQ(bars.m_nYMax, 50);
    const int zero[] = {0, 0, 0};
    EXPECT_FALSE(bars.AddValues(2, 1, zero));
    EXPECT_EQ(bars[1].nValue, 40); // a zero leaves a count bar as it was
    // The result follows the range and not the values: bar 1 changes from 40 to 0, but the
    // threshold of 30 needs only about 31 and still fits in 50.
    EXPECT_FALSE(bars.AddValues(5, 1, zero, [](unsigned) { return 30.0; }));
    EXPECT_EQ(bars[1].nValue, 0); // a noise bar takes it
    // The noise bar's range also covers the channel's threshold.
    CGraphBars noise;
    ASSERT_TRUE(noise.Create(1));
    noise.SetShown([](unsigned) { return true; });
    const int one[] = {5};
    // The value 5 alone would fit in 10. The threshold of 60 needs 63 with headroom, which passes
    // 50 and gives 100.
    EXPECT_TRUE(noise.AddValues(5, 1, one, [](unsigned) { return 60.0; }));
    EXPECT_EQ(noise[0].nYMax, 100);
    // Hidden bars do not count for the plot's maximum.
    bars.SetShown([](unsigned i) { return i == 0; });
    bars[0].nYMax = 25;
    EXPECT_EQ(bars.GetBarsYMax(), 25);
    bars.SetShown([](unsigned) { return false; });
    // With no bar shown the maximum falls back to 10, the lowest step, so the plot still has a
    // range that is not empty.
    EXPECT_EQ(bars.GetBarsYMax(), 10);
    EXPECT_FALSE(bars.Create(0));
}

// The rows lie one after another, so channel c of row r is element 2 * r + c. An empty vector
// stands for rows the notice does not bring.
struct RowsCase {
    const char* name;
    int type;
    unsigned n;                 // rows of the notice (0: the current row)
    std::vector<double> events; // rows of hits, two channels per row
    std::vector<double> tig;    // rows of average counts
    std::vector<double> noise;  // rows of noise values
    std::vector<int> start;     // bars before
    std::vector<int> bars;      // bars after
};

// Sums are rounded to the nearest whole: 1 + 2 + 0.6 gives 4 and 0 + 5 + 0.4 gives 5. For counts,
// each row's product is added to the bar: 1 + 2 * 5.5 + 3 * 2 = 18 and 1 + 1 * 4 + 0 * 9 = 5.
// Noise replaces the bar: 30 + 100 * 1 + 1000 * 1 = 1130.
const RowsCase kRows[] = {
    {"HitsAddUp", CBarWnd::kTypeHits, 0, {3, 1}, {}, {}, {3, 0}, {6, 1}},
    {"HitsOfSeveralRowsAddUp", CBarWnd::kTypeHits, 3, {1, 0, 2, 5, 0.6, 0.4}, {}, {}, {0, 0}, {4, 5}},
    {"CountsAreHitsTimesAverageCounts",
     CBarWnd::kTypeCounts,
     2,
     {2, 1, 3, 0},
     {5.5, 4, 2, 9},
     {},
     {1, 1},
     {18, 5}},
    // The test's conversion is value + 100 * row + 1000 * stored gain: the last row wins.
    {"NoiseTakesTheLastRow", CBarWnd::kTypeNoise, 2, {}, {}, {10, 20, 30, 40}, {7, 7}, {1130, 1140}},
    {"NoiseOfTheCurrentRowUsesRowZeroAndTheCurrentGain",
     CBarWnd::kTypeNoise,
     0,
     {},
     {},
     {10, 20},
     {7, 7},
     {10, 20}},
};

class BarRows : public ::testing::TestWithParam<RowsCase>
{
};

TEST_P(BarRows, Accumulate)
{
    const RowsCase& c = GetParam();
    std::vector<int> bars = c.start;
    // Row and gain flag land in different decimal places, so a wrong row or a wrong flag shows
    // directly in the result.
    const auto dB = [](double v, unsigned, unsigned row, int stored) {
        return v + 100.0 * row + 1000.0 * stored;
    };
    // An empty vector's data() need not be null, so missing rows are passed as an explicit null
    // pointer.
    ASSERT_TRUE(CBarWnd::AccumulateRows(c.type, bars, 2, c.n, c.events.empty() ? nullptr : c.events.data(),
                                        c.tig.empty() ? nullptr : c.tig.data(),
                                        c.noise.empty() ? nullptr : c.noise.data(), dB));
    EXPECT_EQ(bars, c.bars);
}

INSTANTIATE_TEST_SUITE_P(Table, BarRows, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BarRows, MissingRowsAndOtherTypesReadNothing)
{
    std::vector<int> bars{1, 2};
    const double row[] = {5, 5};
    EXPECT_FALSE(CBarWnd::AccumulateRows(CBarWnd::kTypeHits, bars, 2, 0, nullptr, nullptr, nullptr, {}));
    // Counts need both factors. Hits without average counts are refused as a whole, and are not
    // added as plain hits.
    EXPECT_FALSE(CBarWnd::AccumulateRows(CBarWnd::kTypeCounts, bars, 2, 0, row, nullptr, nullptr, {}));
    EXPECT_FALSE(CBarWnd::AccumulateRows(4, bars, 2, 0, row, row, row, {}));
    EXPECT_EQ(bars, (std::vector<int>{1, 2}));
}

TEST(FontMap, RecordsBecomeInstalledFontsAndKeepTheirNames)
{
    const TAGLogFont rec = CFontMap::MakeRecord(QStringLiteral("MS Sans Serif"), -11, 700);
    EXPECT_EQ(CFontMap::FaceName(rec), QStringLiteral("MS Sans Serif"));
    const QFont font = CFontMap::ToFont(rec);
    // A negative height gives the character height in pixels, so -11 asks for 11.
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.weight(), QFont::Bold);
    // A face this machine lacks takes an installed family of its kind (or the platform's default).
    const QString sans = CFontMap::NearestFamily(QStringLiteral("MS Sans Serif"));
    const QString serif = CFontMap::NearestFamily(QStringLiteral("Times New Roman Cyr"));
    // The result may be empty, which leaves the choice to the platform, so the families are
    // compared only where one was found.
    if (!sans.isEmpty()) {
        EXPECT_NE(sans, QStringLiteral("MS Sans Serif"));
    }
    if (!sans.isEmpty() && !serif.isEmpty()) {
        EXPECT_NE(sans, serif);
    }
    // The point-size font of the tables: 7.8 points on a 96-dpi screen.
    EXPECT_EQ(CFontMap::MakePointRecord(QStringLiteral("MS Sans Serif"), 7.8).lfHeight, -10);
    // A damaged height asks for no absurd font.
    TAGLogFont huge = rec;
    // INT32_MIN has no positive counterpart in 32 bits, so a plain negation would overflow.
    huge.lfHeight = INT32_MIN;
    EXPECT_LE(CFontMap::ToFont(huge).pixelSize(), 500);
    const TAGLogFont back = CFontMap::FromFont(font);
    EXPECT_EQ(back.lfHeight, -11);
    EXPECT_EQ(back.lfWeight, 700);
}

} // namespace

namespace
{

// Builds a block of three 32-bit words followed by 256-byte name fields. The words are taken as
// given and not derived from the names, so a caller can make a block that contradicts itself.
QByteArray PagesBlock(uint32_t length, uint32_t count, uint32_t current, int names)
{
    const uint32_t head[3] = {length, count, current};
    QByteArray bytes(reinterpret_cast<const char*>(head), 12);
    for (int i = 0; i < names; ++i) {
        QByteArray field(256, '\0');
        // Replaces five bytes with five, which keeps the field at 256 bytes. The digit is a single
        // character, so this works for up to nine names.
        field.replace(0, 5, QByteArray("Page") + char('1' + i));
        bytes += field;
    }
    return bytes;
}

TEST(PagesRecord, ABlockIsTakenOnlyWhenLengthCountAndCurrentPageAgree)
{
    CPagesRecord pages;
    pages.MakeDefault(QStringLiteral("Все окна"));
    ASSERT_EQ(pages.Count(), 1u);
    EXPECT_EQ(pages.Name(0), QStringLiteral("Все окна"));
    // 12 bytes of head and one name of 256.
    EXPECT_EQ(pages.Bytes().size(), 268);

    const QByteArray good = PagesBlock(12 + 2 * 256, 2, 1, 2);
    ASSERT_TRUE(pages.Read(good.constData(), uint32_t(good.size())));
    EXPECT_EQ(pages.Count(), 2u);
    EXPECT_EQ(pages.Current(), 1u);
    EXPECT_EQ(pages.Name(1), QStringLiteral("Page2"));
    EXPECT_EQ(pages.Bytes(), good);

    struct Bad {
        const char* name;
        QByteArray block;
    };
    // Each block breaks one rule. The current page counts from 0, so 2 is out of range with two
    // pages. For the huge count, 0x01000001 * 256 wraps to 256 in 32 bits, and the expected length
    // would then match the 268 bytes present. The last block is too short for its words to be read
    // at all.
    const Bad bad[] = {
        {"CountLargerThanTheBlock", PagesBlock(12 + 3 * 256, 3, 0, 2)},
        {"LengthWordDisagrees", PagesBlock(12 + 2 * 256 + 4, 2, 0, 2)},
        {"CurrentPageBeyondTheCount", PagesBlock(12 + 2 * 256, 2, 2, 2)},
        {"NoPages", PagesBlock(12, 0, 0, 0)},
        {"HugeCountWrapsNothing", PagesBlock(12 + 256, 0x01000001u, 0, 1)},
        {"ShorterThanItsHead", QByteArray(8, '\0')},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(pages.Read(b.block.constData(), uint32_t(b.block.size()))) << b.name;
        // The good block read earlier must survive each refusal, so nothing may be stored before
        // all checks have passed.
        EXPECT_EQ(pages.Bytes(), good) << b.name;
    }
}

} // namespace
