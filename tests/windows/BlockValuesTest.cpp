// The values the per-block line windows draw, from interval rows given by hand: rates, running
// totals, summed lines, count rate, radio percentages, parametric inputs and missing rows; and the
// points of the maximum-amplitude scatter.
#include "windows/BlockValues.h"
#include "windows/MaxAmpCountWnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{

// Rows by kind and block; conversions that keep the numbers easy to follow.
class CFakeSource : public IBlockSource
{
public:
    std::map<std::pair<int, unsigned>, std::vector<double>> rows;
    std::map<unsigned, std::vector<double>> paramet; // input 0
    std::vector<uint32_t> radio;
    std::vector<int32_t> serv;
    std::vector<int> seenPositions;

    const double* GetRow(Row row, unsigned block) override
    {
        auto it = rows.find({int(row), block});
        return it == rows.end() ? nullptr : it->second.data();
    }
    const double* GetParamet(unsigned block, unsigned input) override
    {
        auto it = paramet.find(block);
        return input == 0 && it != paramet.end() ? it->second.data() : nullptr;
    }
    const uint32_t* GetRadio(unsigned, int) override { return radio.empty() ? nullptr : radio.data(); }
    const int32_t* GetServ(unsigned) override { return serv.empty() ? nullptr : serv.data(); }
    const ZPOINT* GetMaxMaxAmp(unsigned) override { return nullptr; }
    const ZPOINT* GetMaxCount(unsigned) override { return nullptr; }
    // dB of an ADC value: the value itself plus 10 per stored position, so the position shows.
    double AmpDb(double adc, unsigned, int position, int stored) override
    {
        seenPositions.push_back(stored ? position : -1);
        return adc + 10.0 * (stored ? position : 0);
    }
    double AmpDb(double microvolts) override { return 20 * std::log10(microvolts); }
    double AmpMkV(double adc, unsigned, int, int) override { return adc * 10; }
    double EnerDb(double energy, unsigned, int, int) override { return 10 * std::log10(energy); }
    int CalcServ(int raw, unsigned index) override { return raw * 2 + int(index); }
    double CalcParam(double raw, unsigned, unsigned) override { return raw * 0.5; }
    int IsParamEnabled(unsigned channel, unsigned) override { return channel != 1; }
    unsigned HardVersion() override { return 0; }
};

TEST(BlockValues, RatesAndPlainValuesTakeTheAxisFactors)
{
    struct Case {
        int type;
        IBlockSource::Row row;
        double value;
        unsigned mantissa;
        double x, y;
        int expected;
    } cases[] = {
        // A 0.5 s interval (mantissa 5, one decimal): 3 hits are 6.0 hits per second, stored as 60.
        {6, IBlockSource::kEvents, 3, 5, 0.1, 0.1, 60},
        // Average amplitude 45.34 dB with one decimal: 453.
        {4, IBlockSource::kAvgAmp, 45.34, 1, 1, 0.1, 453},
        {2, IBlockSource::kGain, 20, 1, 1, 0.1, 200},
        {11, IBlockSource::kDuration, 123.46, 1, 1, 0.1, 1235},
        // The ASL row holds hundredths of a dB.
        {50, IBlockSource::kAsl, 4530, 1, 1, 0.1, 453},
        // RMS noise: the row holds tenths of a microvolt.
        {49, IBlockSource::kRms, 12.5, 1, 1, 0.1, 13},
    };
    for (const Case& c : cases) {
        CFakeSource src;
        src.rows[{int(c.row), 0}] = {c.value, 0};
        CBlockValues v;
        v.Prepare(c.type, 2, 2, c.mantissa, c.x, c.y);
        int out[2] = {-1, -1};
        ASSERT_TRUE(v.Block(src, 0, 0, 0, out)) << c.type;
        EXPECT_EQ(out[0], c.expected) << c.type;
        EXPECT_EQ(out[1], 0) << c.type;
    }
}

TEST(BlockValues, CountRateIsCountsTimesHitsOverTheMantissa)
{
    CFakeSource src;
    src.rows[{IBlockSource::kEvents, 0}] = {3};
    CBlockValues v;
    v.Prepare(41, 1, 1, 5, 0.1, 1);
    int out[1] = {-1};
    // The counts row is needed first: without it nothing happens.
    EXPECT_FALSE(v.Block(src, 0, 0, 0, out));
    EXPECT_EQ(out[0], -1);
    src.rows[{IBlockSource::kTig, 0}] = {10};
    ASSERT_TRUE(v.Block(src, 0, 0, 0, out));
    EXPECT_EQ(out[0], 6);
}

TEST(BlockValues, RunningTotalsGrowFromBlockToBlockAndRestartAtPreparation)
{
    CFakeSource src;
    CBlockValues v;
    v.Prepare(8, 2, 2, 1, 1, 1);
    const double hits[3][2] = {{2, 1}, {0, 1}, {5, 1}};
    const int drawn[3] = {2, 2, 7};
    for (unsigned b = 0; b < 3; ++b) {
        src.rows[{IBlockSource::kEvents, 0}] = {hits[b][0], hits[b][1]};
        int out[2];
        ASSERT_TRUE(v.Block(src, 0, 0, 0, out));
        EXPECT_EQ(out[0], drawn[b]);
        EXPECT_EQ(out[1], int(b) + 1);
    }
    EXPECT_DOUBLE_EQ(v.Total(), 10);
    v.Prepare(8, 2, 2, 1, 1, 1);
    EXPECT_DOUBLE_EQ(v.Total(), 0);

    // Counts: 4 hits of 12.5 counts on average add 50, drawn in tens as 5.
    v.Prepare(28, 1, 1, 1, 1, 1);
    src.rows[{IBlockSource::kEvents, 0}] = {4};
    src.rows[{IBlockSource::kTig, 0}] = {12.5};
    int out[1];
    ASSERT_TRUE(v.Block(src, 0, 0, 0, out));
    EXPECT_EQ(out[0], 5);
    EXPECT_DOUBLE_EQ(v.Total(), 50);
}

TEST(BlockValues, SummedLinesAddTheChannels)
{
    CFakeSource src;
    // A batch of three intervals of two channels with 1 and 2 hits per 1 s interval.
    for (unsigned b = 0; b < 3; ++b)
        src.rows[{IBlockSource::kEvents, b}] = {1, 2};
    CBlockValues rate, number;
    rate.Prepare(9, 2, 1, 1, 1, 0.1);
    number.Prepare(48, 2, 1, 1, 1, 0.1);
    int r[3], n[3];
    for (unsigned b = 0; b < 3; ++b) {
        ASSERT_TRUE(rate.Block(src, b, int(b), 1, &r[b]));
        ASSERT_TRUE(number.Block(src, b, int(b), 1, &n[b]));
    }
    EXPECT_EQ(r[2], 30); // 3 hits per second with one decimal, afresh in every interval
    EXPECT_EQ(n[0], 30);
    EXPECT_EQ(n[2], 90); // the summed number keeps growing

    // Summed average amplitude: the channels' microvolts added, then dB.
    src.rows[{IBlockSource::kAvgAmp, 0}] = {10, 10};
    CBlockValues amp;
    amp.Prepare(5, 2, 1, 1, 1, 0.1);
    int a = 0;
    ASSERT_TRUE(amp.Block(src, 0, 0, 0, &a));
    EXPECT_EQ(a, 460); // 20 log10(200 uV) = 46.02 dB
}

TEST(BlockValues, BatchesConvertWithEachIntervalsStoredGain)
{
    CFakeSource src;
    for (unsigned b = 0; b < 3; ++b)
        src.rows[{IBlockSource::kAvgAmp, b}] = {40};
    CBlockValues v;
    v.Prepare(4, 1, 1, 1, 1, 0.1);
    int out[3];
    for (unsigned b = 0; b < 3; ++b)
        ASSERT_TRUE(v.Block(src, b, int(b), 1, &out[b]));
    EXPECT_EQ(src.seenPositions, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(out[2], 600);
    src.seenPositions.clear();
    ASSERT_TRUE(v.Block(src, 0, 0, 0, out));
    EXPECT_EQ(src.seenPositions, std::vector<int>{-1});
}

TEST(BlockValues, RadioValuesInPercentOfTheirSpan)
{
    struct Case {
        int param;
        uint32_t raw;
        int percent;
    } cases[] = {
        {1, 1280, 0}, {1, 1792, 50}, {1, 2304, 100}, {1, 2305, 100}, {2, 1279, 0},
        {3, 2944, 50}, {3, 2047, 0}, {3, 3841, 100}, {0, 100, 50}, {0, 201, 100},
        {4, 55, 55},  {4, 101, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBlockValues::RadioPercent(c.param, c.raw), c.percent) << c.param << " " << c.raw;
    EXPECT_EQ(CBlockValues::RadioParam(42), 1);
    EXPECT_EQ(CBlockValues::RadioParam(44), 0);
    EXPECT_EQ(CBlockValues::RadioParam(46), 3);

    CFakeSource src;
    src.radio = {1792, 7};
    CBlockValues v;
    v.Prepare(42, 2, 2, 1, 1, 1);
    int out[2];
    ASSERT_TRUE(v.Block(src, 0, 0, 0, out));
    EXPECT_EQ(out[0], 1792);
    v.SetPercent(1);
    ASSERT_TRUE(v.Block(src, 0, 0, 0, out));
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(out[1], 0);
}

TEST(BlockValues, ParametricInputsServiceChannelsAndMissingRows)
{
    CFakeSource src;
    src.paramet[0] = {4, 4, 4};
    CBlockValues par;
    par.Prepare(200, 3, 3, 1, 1, 0.001);
    int out[3];
    ASSERT_TRUE(par.Block(src, 0, 0, 0, out));
    // Channel 1 does not carry the input: 0.
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 2000);
    EXPECT_FALSE(par.Block(src, 1, 0, 0, out)); // no row for block 1

    src.serv = {5, 6};
    CBlockValues serv;
    serv.Prepare(39, 8, 2, 1, 1, 1);
    ASSERT_TRUE(serv.Block(src, 0, 0, 0, out));
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 13);

    // A window without lines takes nothing.
    CBlockValues none;
    none.Prepare(39, 8, 0, 1, 1, 1);
    EXPECT_FALSE(none.Block(src, 0, 0, 0, out));

    // A block whose row is missing is ignored and leaves the totals alone.
    CBlockValues total;
    total.Prepare(8, 1, 1, 1, 1, 1);
    EXPECT_FALSE(total.Block(src, 0, 0, 0, out));
    EXPECT_DOUBLE_EQ(total.Total(), 0);
}

TEST(BlockValues, MaxAmplitudeScatterSkipsPairsWithAZero)
{
    const auto dB = [](int16_t a) { return double(a) / 2; };
    double pts[4];
    EXPECT_EQ(CMaxAmpCountWnd::IntervalPoints({90, 12}, {80, 20}, dB, pts), 2);
    EXPECT_DOUBLE_EQ(pts[0], 450);
    EXPECT_DOUBLE_EQ(pts[1], 12);
    EXPECT_DOUBLE_EQ(pts[2], 400);
    EXPECT_DOUBLE_EQ(pts[3], 20);
    EXPECT_EQ(CMaxAmpCountWnd::IntervalPoints({0, 12}, {80, 20}, dB, pts), 1);
    EXPECT_DOUBLE_EQ(pts[0], 400);
    EXPECT_EQ(CMaxAmpCountWnd::IntervalPoints({90, 0}, {80, 0}, dB, pts), 0);
}

} // namespace
