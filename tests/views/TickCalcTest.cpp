// Ticks and labels of the axis strips, without windows: linear steps, logarithmic decades, the
// decimals the values need, minutes and hours of a time axis, the exponent form, and the bounds
// on what a damaged state can ask for.
#include "views/TickCalc.h"
#include "views/ScaleData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct TickCase {
    const char* name;
    int from, to;
    int divisions; // asked for
    bool log;
    int units;
    bool xAxis;
    int decimals;
    double labelFactor;
    std::vector<int> values;         // expected tick values (the position is the raw value)
    std::vector<std::string> labels; // expected labels ("" an unlabelled tick); empty: not checked
    int recordDivisions;             // the state's divisions afterwards (-1: not checked)
};

// Positions are the raw values themselves on a linear axis, so the test reads the tick values back
// from them; on a logarithmic axis the mapping A = 1, B = 0 gives log10(v) rounded, so the values
// are checked through the labels and the count.
std::vector<TAGTick> Ticks(const TickCase& c, TAGScaleData* out = nullptr)
{
    TAGScaleData rec;
    CScaleData::Init(rec, 0, 0);
    rec.nFrom = c.from;
    rec.nTo = c.to;
    rec.nDivisions = c.divisions;
    rec.bLog = c.log ? 1 : 0;
    rec.nUnits = c.units;
    CTickCalc::SParams p;
    p.nDivisions = c.divisions;
    p.nDecimals = c.decimals;
    p.dLabelFactor = c.labelFactor;
    p.bXAxis = c.xAxis;
    p.dLogA = 1;
    p.dLogB = 0;
    p.toLogical = [](int v) { return v; };
    const std::vector<TAGTick> ticks = CTickCalc::Calc(rec, p);
    if (out)
        *out = rec;
    return ticks;
}

const TickCase kLinear[] = {
    {"ThreeDivisionsOf100StepBy33",
     0,
     100,
     3,
     false,
     0,
     true,
     0,
     1.0,
     {0, 33, 66, 99},
     {"0", "33", "66", "99"},
     3},
    {"SymmetricEvenDivisionsPutZeroOnATick",
     -100,
     100,
     6,
     false,
     0,
     true,
     0,
     1.0,
     {-99, -66, -33, 0, 33, 66, 99},
     {},
     6},
    {"SymmetricOddDivisionsStartAtFrom", -100, 100, 3, false, 0, true, 0, 1.0, {-100, -34, 32, 98}, {}, 3},
    {"EmptyRangeGivesOneTickAndZeroDivisions", 0, 0, 5, false, 0, true, 0, 1.0, {0}, {"0"}, 0},
    {"DecimalsOnlyWhereNeeded",
     100,
     200,
     2,
     false,
     0,
     true,
     2,
     0.01,
     {100, 150, 200},
     {"1.0", "1.5", "2.0"},
     2},
    {"WholeValuesNeedNoDecimals", 100, 300, 2, false, 0, true, 2, 0.01, {100, 200, 300}, {"1", "2", "3"}, 2},
    {"LargeValuesOnTheXAxisStayPlain",
     0,
     2000000,
     1,
     false,
     0,
     true,
     0,
     1.0,
     {0, 2000000},
     {"0", "2000000"},
     1},
    {"LargeValuesOnAYAxisTakeTheExponentForm",
     0,
     2000000,
     1,
     false,
     0,
     false,
     0,
     1.0,
     {0, 2000000},
     {"0", "2.00E6"},
     1},
    {"EightCharacterLabelsOnAYAxisTakeTheExponentForm",
     0,
     1234567,
     1,
     false,
     0,
     false,
     2,
     1.0,
     {0, 1234567},
     {"0.00", "1.23E6"},
     1},
};

class LinearTicks : public ::testing::TestWithParam<TickCase>
{
};

TEST_P(LinearTicks, ValuesLabelsAndDivisions)
{
    const TickCase& c = GetParam();
    TAGScaleData rec;
    const std::vector<TAGTick> ticks = Ticks(c, &rec);
    std::vector<int> values;
    std::vector<std::string> labels;
    for (const TAGTick& t : ticks) {
        values.push_back(t.nPos);
        labels.push_back(CTickCalc::Label(t).toStdString());
    }
    EXPECT_EQ(values, c.values);
    if (!c.labels.empty()) {
        EXPECT_EQ(labels, c.labels);
    }
    if (c.recordDivisions >= 0) {
        EXPECT_EQ(rec.nDivisions, c.recordDivisions);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LinearTicks, ::testing::ValuesIn(kLinear),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ticks, ZeroDivisionsGiveNoTicksAndTheNextComputationNone)
{
    TickCase c{"", 0, 0, 5, false, 0, true, 0, 1.0, {}, {}, -1};
    TAGScaleData rec;
    EXPECT_EQ(Ticks(c, &rec).size(), 1u);
    EXPECT_EQ(rec.nDivisions, 0);
    CTickCalc::SParams p;
    p.toLogical = [](int v) { return v; };
    EXPECT_TRUE(CTickCalc::Calc(rec, p).empty());
}

TEST(Ticks, LogarithmicDecadesLabelOnlyTheirStarts)
{
    const TickCase c{"", 1, 1000, 5, true, 0, true, 0, 1.0, {}, {}, -1};
    const std::vector<TAGTick> ticks = Ticks(c);
    ASSERT_EQ(ticks.size(), 28u); // 1..9, 10..90, 100..900, 1000
    std::vector<std::string> labelled;
    for (const TAGTick& t : ticks)
        if (t.szLabel[0])
            labelled.push_back(CTickCalc::Label(t).toStdString());
    EXPECT_EQ(labelled, (std::vector<std::string>{"1", "10", "100", "1000"}));
    // Positions follow log10 through the mapping (A = 1, B = 0).
    EXPECT_EQ(ticks.front().nPos, 0);
    EXPECT_EQ(ticks.back().nPos, 3);
}

TEST(Ticks, ANarrowLogarithmicRangeLabelsEveryTick)
{
    const TickCase c{"", 2, 15, 5, true, 0, true, 0, 1.0, {}, {}, -1};
    std::vector<std::string> labels;
    for (const TAGTick& t : Ticks(c))
        labels.push_back(CTickCalc::Label(t).toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

struct TimeCase {
    const char* name;
    int units;
    int from, to, divisions;
    int value; // the tick whose label is checked
    const char* label;
};

const TimeCase kTime[] = {
    {"MinutesBelowAnHourShowSeconds", SCALE_UNITS_MIN, 0, 150, 2, 75, "1'15\""},
    {"MinutesOfAnHourOrMoreShowMinutesOnly", SCALE_UNITS_MIN, 0, 3600, 48, 75, "1'"},
    {"HoursAboveAMinuteShowHoursAndMinutes", SCALE_UNITS_HOUR, 0, 3725, 1, 3725, "1:02"},
    {"HoursUpToAMinuteShowSeconds", SCALE_UNITS_HOUR, 0, 60, 4, 45, "0:00:45"},
};

class TimeTicks : public ::testing::TestWithParam<TimeCase>
{
};

TEST_P(TimeTicks, Label)
{
    const TimeCase& c = GetParam();
    const TickCase t{"", c.from, c.to, c.divisions, false, c.units, true, 0, 1.0, {}, {}, -1};
    bool found = false;
    for (const TAGTick& tick : Ticks(t))
        if (tick.nPos == c.value) {
            EXPECT_EQ(CTickCalc::Label(tick).toStdString(), c.label);
            found = true;
        }
    EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(Table, TimeTicks, ::testing::ValuesIn(kTime),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ticks, EqualMinuteLabelsAfterTheFirstAreASpace)
{
    // 0..3600 s in 45-s steps, labelled in whole minutes: the second tick of minute 0 shows a space.
    const TickCase c{"", 0, 3600, 80, false, SCALE_UNITS_MIN, true, 0, 1.0, {}, {}, -1};
    const std::vector<TAGTick> ticks = Ticks(c);
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_EQ(CTickCalc::Label(ticks[0]).toStdString(), "0'");
    EXPECT_EQ(CTickCalc::Label(ticks[1]).toStdString(), " ");  // 45 s is still minute 0
    EXPECT_EQ(CTickCalc::Label(ticks[2]).toStdString(), "1'"); // 90 s
}

struct ExpCase {
    double value;
    const char* text;
};

TEST(Ticks, ExponentFormIsSixCharacters)
{
    const ExpCase cases[] = {
        {2000000, "2.00E6"}, {12345678, "12.3E6"}, {0.000123, "0.1E-3"}, {-5000000, "-5.0E6"}};
    for (const ExpCase& c : cases)
        EXPECT_EQ(CTickCalc::FormatExponent(c.value, 1.0).toStdString(), c.text) << c.value;
}

TEST(Ticks, ChannelLabelsAreTheChannelNames)
{
    TAGScaleData rec;
    CScaleData::Init(rec, 0, 0);
    rec.nFrom = 1;
    rec.nTo = 4;
    CTickCalc::SParams p;
    p.nDivisions = 3;
    p.bChannelLabels = true;
    p.toLogical = [](int v) { return v; };
    p.channelName = [](int index) { return QStringLiteral("K%1").arg(index + 1); };
    std::vector<std::string> labels;
    for (const TAGTick& t : CTickCalc::Calc(rec, p))
        labels.push_back(CTickCalc::Label(t).toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"K1", "K2", "K3", "K4"}));
}

TEST(Ticks, ADamagedStateCannotAskForUnboundedTicks)
{
    // A range of 4e9 raw units with 2e9 divisions asked for: the divisions are bounded, and the
    // width does not overflow 32 bits.
    const TickCase c{"", -2000000000, 2000000000, 2000000000, false, 0, true, 0, 1.0, {}, {}, -1};
    TAGScaleData rec;
    const std::vector<TAGTick> ticks = Ticks(c, &rec);
    EXPECT_LE(ticks.size(), size_t(2 * CScaleData::kMaxDivisions + 1));
    EXPECT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks.front().nPos, -2000000000);
}

} // namespace

// An axis too short for its labels leaves some out: no two drawn labels overlap or come closer than
// the gap, the first is always drawn, and a long axis draws them all.
TEST(TickCalc, LabelsThatWouldOverlapAreLeftOut)
{
    using E = CTickCalc::SExtent;
    const struct {
        const char* what;
        std::vector<E> extents;
        double gap;
        std::vector<bool> shown;
    } cases[] = {
        {"room for all", {{0, 10}, {20, 30}, {40, 50}}, 5, {true, true, true}},
        {"every other", {{0, 10}, {8, 18}, {16, 26}, {24, 34}}, 0, {true, false, true, false}},
        {"closer than the gap", {{0, 10}, {12, 22}, {24, 34}}, 5, {true, false, true}},
        {"downwards (a Y axis)", {{90, 100}, {84, 94}, {78, 88}, {70, 80}}, 0, {true, false, true, false}},
        {"a label kept inside the strip at its end", {{0, 10}, {40, 50}, {45, 55}}, 0, {true, true, false}},
        {"none", {}, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTickCalc::LabelsShown(c.extents, c.gap), c.shown) << c.what;
}
