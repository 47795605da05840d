// The conditions of the filter pass for one hit, without files: ranges, rows and their links,
// the parameter values the rows, the formula and the region read, the formula's band, the region,
// the over-long-duration rule and the cluster counts.
#include "DataFileMaker.h"

#include "datafiles/ClusterGrid.h"
#include "datafiles/FilterConditions.h"
#include "datafiles/HitMarks.h"
#include "datafiles/HitParams.h"
#include "datafiles/HitScales.h"
#include "datafiles/OscFrameTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstring>

using namespace dftest;
using namespace zk::hitparams;

namespace
{

TAGFilterCond Row(int32_t code, std::initializer_list<std::tuple<uint8_t, double, double>> ranges, uint8_t use = 1)
{
    TAGFilterCond r;
    std::memset(&r, 0, sizeof r);
    r.nParam = code;
    r.bUse = use;
    int k = 0;
    for (const auto& [bounds, low, high] : ranges) {
        r.nBounds[k] = bounds;
        r.dMin[k] = low;
        r.dMax[k] = high;
        ++k;
    }
    return r;
}

// Eight channels of 1 uV per ADC count at 0 dB, amplitude reference 1000: AdB = 20 lg(ADC).
class Conditions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scales.Resize(8);
        for (uint32_t c = 0; c < 8; ++c)
            scales.m_arBaseScale[c] = 1.0;
        scales.m_dAmpRef = 1000.0;
        scales.UpdateGainScales();
    }
    CFilterConditions& With(const SFilterSettings& f)
    {
        cond.Prepare(f, 8, kStart, &scales, nullptr, &frames, &grid, &marks);
        return cond;
    }
    static SFilterSettings Rows(std::initializer_list<TAGFilterCond> rows, std::initializer_list<int> links = {})
    {
        SFilterSettings f;
        int r = 0;
        for (const TAGFilterCond& row : rows)
            f.Rows[r++] = row;
        f.nRows = 4;
        int k = 0;
        for (int link : links)
            f.nLink[k++] = link;
        return f;
    }

    CHitScales scales;
    COscFrameTable frames;
    CClusterGrid grid;
    CHitMarks marks;
    CFilterConditions cond;
};

} // namespace

TEST(FilterRanges, ARangeHoldsAValueBetweenItsSetBounds)
{
    struct {
        uint8_t bounds[3];
        double value;
        bool in;
    } cases[] = {
        {{3, 0, 0}, 40, true},   {{3, 0, 0}, 39.9, false}, {{3, 0, 0}, 100, true}, {{3, 0, 0}, 100.1, false},
        {{1, 0, 0}, 1e9, true},  {{2, 0, 0}, -1e9, true},  {{0, 0, 3}, 250, true}, {{0, 0, 3}, 150, false},
        {{0, 0, 0}, 50, false}, // no used range never passes
        {{3, 3, 0}, 150, true}, // the second range holds it
    };
    for (const auto& c : cases) {
        TAGFilterCond r = Row(HP_AMP_DB, {{c.bounds[0], 40, 100}, {c.bounds[1], 120, 160}, {c.bounds[2], 200, 300}});
        EXPECT_EQ(CFilterConditions::InRanges(r, c.value), c.in) << c.value;
    }
}

TEST_F(Conditions, RowsJoinByTheirLinksFromATrueStart)
{
    const TAG_EV_DATA_OUT h = Hit(2, 1000, 0); // channel 3, 60 dB
    const TAGFilterCond chan3 = Row(HP_CHANNEL, {{3, 3, 3}});
    const TAGFilterCond chan5 = Row(HP_CHANNEL, {{3, 5, 5}});
    const TAGFilterCond noRange = Row(HP_AMP_DB, {});
    const TAGFilterCond off = Row(HP_CHANNEL, {{3, 5, 5}}, 0);
    struct {
        const char* what;
        SFilterSettings f;
        bool match;
    } cases[] = {
        {"nothing on: every hit matches", Rows({}), true},
        {"one row that holds it", Rows({chan3}), true},
        {"one row that does not", Rows({chan5}), false},
        {"AND of a failing row", Rows({chan3, chan5}, {0, 0}), false},
        {"OR of a passing row", Rows({chan5, chan3}, {0, 1}), true},
        {"a row without ranges joined by AND fails the filter", Rows({chan3, noRange}, {0, 0}), false},
        {"... joined by OR adds nothing", Rows({chan5, noRange}, {0, 1}), false},
        {"row 0 off, row 1 OR: row 1 alone decides", Rows({off, chan5}, {0, 1}), false},
        {"rows 0 and 1 off, row 2 OR", Rows({off, off, chan5}, {0, 1, 1}), false},
        {"row 0 off does not change a later link", Rows({off, chan3, chan5}, {0, 0, 1}), true},
    };
    for (auto& c : cases)
        EXPECT_EQ(With(c.f).Evaluate(h, 0), c.match) << c.what;

    // A hit of a channel the file does not have fails every used row.
    TAG_EV_DATA_OUT outside = Hit(8, 1000, 0);
    EXPECT_FALSE(With(Rows({Row(HP_CHANNEL, {{1, 0, 0}})})).Evaluate(outside, 0));
    EXPECT_TRUE(With(Rows({})).Evaluate(outside, 0));
}

TEST_F(Conditions, RowsReadTheParameterValuesOfTheHit)
{
    TAG_EV_DATA_OUT h = Hit(4, 1000, 7250000, 300, 12); // 7.25 s after the start, channel 5
    h.wFlagsB = 0x0001 | (37 << 4);                      // flag A, located amplitude 37 dB
    h.wLocTime = 450;
    h.nResult[0] = 120, h.nResult[1] = -40, h.nResult[2] = HIT_NO_VALUE;
    const uint64_t ordinal = 41;
    struct {
        int32_t code;
        double value; // the value the row must see
    } cases[] = {
        {HP_NUMBER, 42},    {HP_TIME, 7},       {HP_CHANNEL, 5},   {HP_AMP_ADC, 1000}, {HP_AMP_UV, 1000},
        {HP_AMP_DB, 60},    {HP_DURATION, 300}, {HP_COUNTS, 12},   {HP_LOC_X, 120},    {HP_LOC_Y, -40},
        {HP_LOC_AMP, 37},   {HP_LOC_DT, 450},   {HP_MARSE, 140},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(With(Rows({Row(c.code, {{3, c.value - 1e-9, c.value + 1e-9}})})).Evaluate(h, ordinal)) << c.code;
        EXPECT_FALSE(With(Rows({Row(c.code, {{3, c.value + 0.5, c.value + 1}})})).Evaluate(h, ordinal)) << c.code;
    }
    // The flags decide by themselves; so does "not located"; codes outside the table pass.
    EXPECT_TRUE(With(Rows({Row(HP_FLAG_A, {})})).Evaluate(h, ordinal));
    EXPECT_FALSE(With(Rows({Row(HP_FLAG_D, {})})).Evaluate(h, ordinal));
    EXPECT_FALSE(With(Rows({Row(HP_NOT_LOCATED, {})})).Evaluate(h, ordinal));
    h.nResult[0] = HIT_TAKEN;
    EXPECT_TRUE(With(Rows({Row(HP_NOT_LOCATED, {})})).Evaluate(h, ordinal));
    EXPECT_TRUE(With(Rows({Row(62, {})})).Evaluate(h, ordinal));
    // A hit before the start second reads as a huge time.
    TAG_EV_DATA_OUT early = Hit(0, 1000, 0);
    early.Time.nSec = kStart - 1;
    EXPECT_TRUE(With(Rows({Row(HP_TIME, {{1, 4e9, 0}})})).Evaluate(early, 0));
}

TEST_F(Conditions, FlagOIsTheHitHavingAFrame)
{
    // Frames of channel 1 at 100 us and 5 ms; the table is read from a little oscillogram file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.osc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (TAG_SDO_FRAME f : {Frame(1, 100, 4), Frame(2, 120, 4), Frame(1, 5000, 4)}) {
        file.write(reinterpret_cast<const char*>(&f), sizeof f);
        file.write(QByteArray(8, 0));
    }
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(frames.Read(file, 0));
    const SFilterSettings f = Rows({Row(HP_FLAG_O, {})});
    EXPECT_TRUE(With(f).Evaluate(Hit(1, 1000, 50, 100), 0));   // the frame lies in its duration
    EXPECT_FALSE(With(f).Evaluate(Hit(1, 1000, 200, 100), 0));  // too late for the first frame
    EXPECT_TRUE(With(f).Evaluate(Hit(1, 1000, 4990, 20), 1));
    EXPECT_FALSE(With(f).Evaluate(Hit(3, 1000, 100, 100), 2));  // no frame of its channel
}

TEST_F(Conditions, TheFormulaComparesXWithABandAroundAFunctionOfY)
{
    // X = duration, Y = counts: duration compared with a * F(counts) + b.
    TAG_EV_DATA_OUT h = Hit(0, 1000, 0, 300, 10);
    auto formula = [](int32_t compare, int32_t function, int32_t sign, float a, float da, float b, float db) {
        SFilterSettings f = Rows({});
        f.bFormula = 1;
        f.Formula.nParam1 = HP_DURATION;
        f.Formula.nParam2 = HP_COUNTS;
        f.Formula.nCompare = compare;
        f.Formula.nOperation = function;
        f.Formula.nSign = sign;
        f.Formula.fA = a, f.Formula.fDA = da, f.Formula.fB = b, f.Formula.fDB = db;
        return f;
    };
    struct {
        const char* what;
        SFilterSettings f;
        bool match;
    } cases[] = {
        {"= on the single value a*Y + b", formula(FORMULA_EQ, FORMULA_MUL, FORMULA_PLUS, 29, 0, 10, 0), true},
        {"= just off it", formula(FORMULA_EQ, FORMULA_MUL, FORMULA_PLUS, 29, 0, 11, 0), false},
        {"= inside the tolerances", formula(FORMULA_EQ, FORMULA_MUL, FORMULA_PLUS, 25, 2, 40, 20), true},
        {"> above the band", formula(FORMULA_GT, FORMULA_MUL, FORMULA_MINUS, 20, 5, 10, 0), true},
        {"< below the band", formula(FORMULA_LT, FORMULA_DIV, FORMULA_PLUS, 3000, 0, 0, 0), false},
        {"< with the offset", formula(FORMULA_LT, FORMULA_DIV, FORMULA_PLUS, 3000, 0, 1, 0), true},
        {">= the low edge", formula(FORMULA_GE, FORMULA_DIV, FORMULA_PLUS, 3000, 0, 0, 0), true},
        {"<= lg", formula(FORMULA_LE, FORMULA_LG, FORMULA_PLUS, 300, 0, 0, 0), true},
        {"ln", formula(FORMULA_EQ, FORMULA_LN, FORMULA_PLUS, float(300 / std::log(10.0)), 0.01f, 0, 0), true},
        {"unknown comparison", formula(99, FORMULA_MUL, FORMULA_PLUS, 1, 0, 0, 0), false},
        {"unknown function: the band is b", formula(FORMULA_EQ, 99, FORMULA_PLUS, 1, 0, 300, 0), true},
    };
    for (auto& c : cases)
        EXPECT_EQ(With(c.f).Evaluate(h, 0), c.match) << c.what;
    // "/" with Y = 0 and "lg" or "ln" with Y <= 0 fail whatever the comparison.
    TAG_EV_DATA_OUT none = Hit(0, 1000, 0, 300, 0);
    for (int32_t fn : {FORMULA_DIV, FORMULA_LG, FORMULA_LN})
        EXPECT_FALSE(With(formula(FORMULA_GE, fn, FORMULA_PLUS, 1, 0, -1e9f, 0)).Evaluate(none, 0)) << fn;
    EXPECT_TRUE(With(formula(FORMULA_GE, FORMULA_EXP, FORMULA_PLUS, 1, 0, -1e9f, 0)).Evaluate(none, 0));
    // The channel reads 0 in the formula, the number from 1.
    SFilterSettings number = formula(FORMULA_EQ, FORMULA_MUL, FORMULA_PLUS, 0, 0, 5, 0);
    number.Formula.nParam1 = HP_NUMBER;
    EXPECT_TRUE(With(number).Evaluate(h, 4));
    number.Formula.nParam1 = HP_CHANNEL;
    number.Formula.fB = 0;
    EXPECT_TRUE(With(number).Evaluate(Hit(6, 1000, 0), 4));
}

TEST_F(Conditions, TheRegionIsAPolygonInThePlotOfTwoParameters)
{
    // A plot of channel (counted from 1, as the correlation windows show it; X) against amplitude in
    // dB (Y), 10 logical units per unit, origin at 0; a triangle over channels 1 to 5 from 40 to
    // 80 dB.
    SFilterSettings f = Rows({});
    f.bRegion = 1;
    f.Region = {QPoint(10, 400), QPoint(50, 400), QPoint(30, 800)};
    TAGRegionAxes& a = f.RegionAxes;
    a.nParamX = HP_CHANNEL, a.nParamY = HP_AMP_DB;
    a.dDivX = a.dDivY = 1;
    a.dUnitsX = a.dUnitsY = 10;
    a.nMinX = 0, a.nMaxX = 7, a.nMinY = 0, a.nMaxY = 100;
    EXPECT_TRUE(With(f).Evaluate(Hit(2, 1000, 0), 0));   // (3, 60 dB)
    EXPECT_FALSE(With(f).Evaluate(Hit(0, 3000, 0), 0));  // (1, 70 dB) left of the triangle
    EXPECT_FALSE(With(f).Evaluate(Hit(2, 10, 0), 0));    // (3, 20 dB) below it
    a.nMaxY = 50;                                        // outside the axis bounds
    EXPECT_FALSE(With(f).Evaluate(Hit(2, 1000, 0), 0));
    a.nMaxY = 100;
    a.dUnitsX = 0; // no region without a scale
    EXPECT_FALSE(With(f).Evaluate(Hit(2, 1000, 0), 0));
    a.dUnitsX = 10;
    // A logarithmic Y axis: lg(dB) * 400 - 300 (60 dB -> 411), one logical unit per unit.
    a.bLogY = 1, a.dLogFactorY = 400, a.dLogOffsetY = -300, a.dUnitsY = 1;
    EXPECT_TRUE(With(f).Evaluate(Hit(2, 1000, 0), 0));
    // Joined by OR, a hit outside the region passes by the rows.
    f.nRegionLink = 1;
    f.Rows[0] = Row(HP_CHANNEL, {{3, 2, 2}});
    EXPECT_TRUE(With(f).Evaluate(Hit(1, 10, 0), 0));
}

// The region reads a parameter the way the correlation window it was drawn in shows it: a scaled
// parameter divided by its axis's factor (the window's tenths of a microsecond, of a dB), channels
// counted from 1; unscaled ones as they are.
TEST_F(Conditions, RegionValuesAreTheValuesTheWindowsDraw)
{
    // Channel 2 (the third), 1000 ADC counts (60 dB), 1.25 s after the start, 500 us long,
    // rise 25 us, 10 counts.
    const TAG_EV_DATA_OUT h = Hit(2, 1000, 1250000);
    CFilterConditions& c = With(Rows({}));
    struct Case {
        uint32_t code;
        double divisor;
        int expected;
    } const cases[] = {
        {HP_CHANNEL, 1, 3},         {HP_TIME, 0.001, 1250},   {HP_TIME, 1, 1},       {HP_AMP_DB, 0.1, 600},
        {HP_AMP_DB, 1, 60},         {HP_AMP_UV, 0.1, 1000},   {HP_DURATION, 0.1, 5000}, {HP_DURATION, 1, 500},
        {HP_RISE, 0.1, 250},        {HP_COUNTS, 0.1, 10},     {HP_MARSE, 0.1, 1400}, {HP_DURATION, 0, 500},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.GetRegionValue(k.code, k.divisor, h), k.expected) << k.code << " / " << k.divisor;
}

TEST_F(Conditions, OnlyTheFirstHitAfterAnOverLongHitIsTested)
{
    SFilterSettings f = Rows({});
    f.bLongDur = 1;
    CFilterConditions& c = With(f);
    ASSERT_TRUE(c.AllocateLongDur());
    // Extra hit time of channel 1: 100 us (D3 of a threshold command).
    TAG_CH_INFO_OUT cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.wChannel = 0, cmd.wCode = 3, cmd.wData[3] = 100;
    c.OnCommand(cmd);
    auto longHit = [](uint64_t at) {
        TAG_EV_DATA_OUT h = Hit(0, 1000, at, 500, 10);
        h.wFlagsB |= 0x04; // flag D
        return h;
    };
    // Ends at 1000 + 500 + 100 + 2000 / 20 kHz = 1700 us.
    EXPECT_FALSE(c.Evaluate(longHit(1000), 0));    // nothing armed yet
    EXPECT_TRUE(c.Evaluate(Hit(0, 1000, 1700), 1)); // starts at the end: flagged
    EXPECT_FALSE(c.Evaluate(Hit(0, 1000, 1710), 2)); // disarmed: not tested
    EXPECT_FALSE(c.Evaluate(longHit(5000), 3));
    EXPECT_FALSE(c.Evaluate(Hit(1, 1000, 5100), 4)); // another channel
    EXPECT_TRUE(c.Evaluate(longHit(5600), 5));      // flagged, and arms the channel again
    EXPECT_TRUE(c.Evaluate(Hit(0, 1000, 6200), 6));
    EXPECT_FALSE(c.Evaluate(longHit(9000), 7));
    EXPECT_FALSE(c.Evaluate(Hit(0, 1000, 9701), 8)); // one microsecond after the end
}

TEST_F(Conditions, ClusterCountsAreHitsPerCellDividedByHitsPerEvent)
{
    TAG_MEAS_HEADER h;
    std::memset(&h, 0, sizeof h);
    // Volumetric: bounds A = 100, B = 100, D = 50, steps 50 in X and Y, Z step from X.
    h.dwLocType = 5;
    h.dwLocScheme[0] = 100, h.dwLocScheme[1] = 100, h.dwLocScheme[3] = 50;
    h.dwLocScheme[4] = 50, h.dwLocScheme[5] = 50;
    ASSERT_TRUE(grid.Build(h));
    EXPECT_EQ(grid.m_nLowX, -100);
    EXPECT_EQ(grid.m_nCellsX, 7u);
    EXPECT_EQ(grid.m_nHighX, 250);
    EXPECT_EQ(grid.m_nLowZ, -50);
    EXPECT_EQ(grid.m_nCellsZ, 4u);
    EXPECT_EQ(grid.m_nDivisor, 5u);
    uint64_t bytes = 0;
    ASSERT_TRUE(grid.Allocate(&bytes));
    EXPECT_EQ(bytes, 7u * 7u * 4u * 4u);
    auto located = [](int32_t x, int32_t y, int32_t z) {
        TAG_EV_DATA_OUT hit = Hit(0, 1000, 0);
        hit.nResult[0] = x, hit.nResult[1] = y, hit.nResult[2] = z;
        return hit;
    };
    for (int i = 0; i < 4; ++i)
        grid.Count(located(10 + i, 10, 0)); // one cell: 4 hits
    for (int i = 0; i < 5; ++i)
        grid.Count(located(-60, 160, 20)); // another: 5 hits
    grid.Count(located(HIT_TAKEN, 10, 0));
    grid.Count(located(250, 10, 0)); // on the upper edge: outside
    grid.Divide();
    SFilterSettings f = Rows({Row(HP_CLUSTER, {{1, 1, 0}})});
    EXPECT_FALSE(With(f).Evaluate(located(20, 20, 10), 0)); // 4 / 5 = 0
    EXPECT_TRUE(With(f).Evaluate(located(-51, 199, 49), 0));
    EXPECT_FALSE(With(f).Evaluate(located(HIT_TAKEN, 199, 49), 0));

    // Planar: X from D - m to A + m, aligned one step down; without a Y step the X cell alone, 2
    // hits per event.
    std::memset(&h, 0, sizeof h);
    h.dwLocType = 1;
    h.dwLocScheme[0] = 1000, h.dwLocScheme[3] = 15, h.dwLocScheme[4] = 100, h.dwLocScheme[6] = 5;
    ASSERT_TRUE(grid.Build(h));
    EXPECT_EQ(grid.m_nLowX, -100);
    EXPECT_EQ(grid.m_nCellsX, 12u);
    EXPECT_EQ(grid.m_nCellsY, 1u);
    EXPECT_EQ(grid.m_nDivisor, 2u);
    // No X step: no grid, every value 0.
    h.dwLocScheme[4] = 0;
    EXPECT_FALSE(grid.Build(h));
    // A grid too large to hold is a failed allocation, not an exhausted memory.
    h.dwLocScheme[4] = 1, h.dwLocScheme[5] = 1;
    h.dwLocScheme[0] = 2000000000, h.dwLocScheme[1] = 2000000000;
    ASSERT_TRUE(grid.Build(h));
    EXPECT_FALSE(grid.Allocate(&bytes));
}

// The amplitude in dB as the formula gives it for every amplitude, kept values or not, also after
// the channel's base scale, the amplitude reference or the gain changed between two calls.
TEST_F(Conditions, TheAmplitudeInDbFollowsTheScalesAtEveryCall)
{
    const auto formula = [&](uint32_t c, uint32_t a, double gain) {
        return 20.0 * std::log10(double(a) * 1000.0 * scales.m_arBaseScale[c] / scales.m_dAmpRef) - gain;
    };
    const auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    size_t differing = 0, checked = 0;
    const auto check = [&](uint32_t c, double gain) {
        for (uint32_t a : {1u, 2u, 99u, 1000u, 4095u, 4096u, 65535u, 65536u, 131071u}) {
            TAG_EV_DATA_OUT h = Hit(uint16_t(c), a, 0);
            h.wAmp = uint16_t(a & 0xFFFF);
            h.wFlags = a > 0xFFFF ? 0x0008 : 0;
            for (int twice = 0; twice < 2; ++twice) {
                ++checked;
                if (!same(scales.CalcAmpDB(h), formula(c, a, gain)))
                    ++differing;
            }
        }
    };
    check(2, 0.0);
    scales.m_arBaseScale[2] = 0.37;
    check(2, 0.0);
    scales.m_dAmpRef = 316.0;
    check(2, 0.0);
    check(3, 0.0);
    scales.m_arGain[2] = 20.0;
    check(2, 20.0);
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(checked, 90u);
    // An amplitude of 0 has no level.
    EXPECT_EQ(scales.CalcAmpDB(Hit(2, 0, 0)), 0.0);
}
