// The points of the correlation windows and the bins of the histogram windows from records given
// by hand, and the titles of both: time against amplitude, unlocated hits, parametric inputs found
// by time, averaged codes counted once per averaged record, the intervals between hits, and the
// bins of a step.
#include "windows/HistValues.h"
#include "windows/PostValues.h"
#include "windows/WndParamLists.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace
{

// Conversions that read their values straight from the record: the amplitude in dB is the
// amplitude word / 10, the fields are the counts word (the logarithmic amplitude per count, field
// 25, in hundredths), the averaged hit count its hit word.
class CFakeConv : public IHitConv
{
public:
    double AmpDb(const TAG_EV_DATA_OUT& h) override { return h.wAmp / 10.0; }
    double AmpMkV(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double AmpRms(const TAG_EV_DATA_OUT& h) override { return h.wAmp / 2.0; }
    double EnerDb(const TAG_EV_DATA_OUT& h) override { return h.wAmp / 20.0; }
    double EnerJ(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double Marse(const TAG_EV_DATA_OUT& h) override { return h.wAmp; }
    double Extract(const TAG_EV_DATA_OUT& h, int field) override
    {
        return field == 15 ? h.wDuration : field == 25 ? h.wCounts / 100.0 : h.wCounts;
    }
    uint32_t ExtractAv(const TAG_EV_AVG_OUT& r, int field) override { return field == 0 ? r.wHits : r.wCounts; }
    double ChannelDadc(unsigned) override { return 1; }
    double Din() override { return 1; }
    double ParK1(unsigned, unsigned) override { return 2; }
    double ParK2(unsigned, unsigned) override { return 1; }
    int ParEnabled(unsigned, unsigned) override { return 1; }
};

TAG_EV_DATA_OUT Hit(uint16_t channel, uint32_t sec, int32_t us, uint16_t amp)
{
    TAG_EV_DATA_OUT h{};
    h.wChannel = channel;
    h.Time = {sec, us};
    h.wAmp = amp;
    h.wDuration = 100;
    h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
    return h;
}

// Hit i of forty whose logarithmic amplitude per count runs from 0.83 to 3.4, five hits each of
// 0.83, 1.2, 1.6, 2.0, 2.4, 2.8, 3.0 and 3.4.
TAG_EV_DATA_OUT LogAmpHit(int i)
{
    static const uint16_t hundredths[] = {83, 120, 160, 200, 240, 280, 300, 340};
    TAG_EV_DATA_OUT h = Hit(0, 1, i, 1);
    h.wCounts = hundredths[(i / 5) % 8];
    return h;
}

TAG_EV_AVG_OUT Avg(uint16_t channel, uint32_t sec, uint16_t hits, uint16_t counts)
{
    TAG_EV_AVG_OUT r{};
    r.wChannel = channel;
    r.Time = {sec, 0};
    r.wHits = hits;
    r.wCounts = counts;
    r.bNoiseFlags = 1; // the counts per hit come from the record's counts field
    return r;
}

using Points = std::vector<std::tuple<unsigned, double, double>>;

Points Walk(CPostValues& v, const SPostBlock& b, uint32_t flags = 0)
{
    CFakeConv conv;
    Points p;
    v.Walk(conv, b, flags, [&](unsigned row, double x, double y, int, int) { p.emplace_back(row, x, y); });
    return p;
}

SPostBlock Block(std::vector<std::vector<TAG_EV_DATA_OUT>>& hits)
{
    SPostBlock b;
    for (auto& h : hits) {
        b.hits.push_back(h.data());
        b.hitCounts.push_back(uint32_t(h.size()));
    }
    return b;
}

TEST(PostValues, TimeAgainstAmplitudeInTheAxesUnits)
{
    CPostValues v;
    v.Setup(1, 5, 0, 2, 0);
    v.SetOrigin(100);
    v.SetFactors(0.001, 0.1);
    // A hit 2.5 s after the start with 45.3 dB is the point (2500, 453), on its channel's row.
    std::vector<std::vector<TAG_EV_DATA_OUT>> hits{{}, {Hit(1, 102, 500000, 453)}};
    const Points p = Walk(v, Block(hits));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(std::get<0>(p[0]), 1u);
    EXPECT_NEAR(std::get<1>(p[0]), 2500, 1e-6);
    EXPECT_NEAR(std::get<2>(p[0]), 453, 1e-6);
}

TEST(PostValues, LocationCodesOfLocatedAndUnlocatedHits)
{
    CPostValues v;
    v.Setup(20, 63, 0, 1, 0);
    TAG_EV_DATA_OUT located = Hit(0, 1, 0, 100);
    located.nResult[0] = 250;
    located.nResult[1] = -40;
    std::vector<std::vector<TAG_EV_DATA_OUT>> hits{{Hit(0, 1, 0, 100), located}};
    Points p = Walk(v, Block(hits));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(std::get<1>(p[0]), 0);  // not located: 0
    EXPECT_EQ(std::get<1>(p[1]), 250);
    EXPECT_EQ(std::get<2>(p[1]), 0);  // no zonal location: no burst number
    // A zonal location: X holds the burst number and code 20 gives 0.
    v.SetLocation(6);
    p = Walk(v, Block(hits));
    EXPECT_EQ(std::get<1>(p[1]), 0);
    EXPECT_EQ(std::get<2>(p[1]), 250);
    // Location amplitude only with the flag that the hits carry it.
    v.Setup(23, 2, 0, 1, 0);
    hits[0][1].wFlagsB = uint16_t(61 << 4);
    p = Walk(v, Block(hits));
    EXPECT_EQ(std::get<1>(p[1]), 0);
    EXPECT_EQ(std::get<2>(p[1]), 1); // channel number
    p = Walk(v, Block(hits), 4);
    EXPECT_EQ(std::get<1>(p[1]), 61);
}

TEST(PostValues, ParametricInputFoundByTime)
{
    CPostValues v;
    v.Setup(1001, 5, 0, 1, 0);
    v.SetFactors(1, 0.1);
    std::vector<std::vector<TAG_EV_DATA_OUT>> hits{{Hit(0, 1, 0, 100), Hit(0, 5, 0, 200)}};
    SPostBlock b = Block(hits);
    TAG_EV_PARAM_OUT params[2]{};
    params[0].wChannel = 0;
    params[0].Time = {2, 0};
    params[0].wWeight = 1;
    params[0].wValue[0] = 10;
    params[1] = params[0];
    params[1].Time = {3, 0};
    params[1].wValue[0] = 20;
    b.param = params;
    b.paramCount = 2;
    // The first record not earlier than the hit; after the last record, the last record.
    Points p = Walk(v, b);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(std::get<1>(p[0]), 1 + 2 * 10);
    EXPECT_EQ(std::get<1>(p[1]), 1 + 2 * 20);
    // Without a record of the window's channel the hit gives no point.
    params[0].wChannel = params[1].wChannel = 5;
    EXPECT_TRUE(Walk(v, b).empty());
}

TEST(PostValues, AveragedCodesCountEachRecordOnce)
{
    // Cumulative hits (28) against amplitude: two hits find the same averaged record; the running
    // sum takes the record's 3 hits once, not once per hit.
    CPostValues v;
    v.Setup(28, 5, 0, 1, 0);
    std::vector<std::vector<TAG_EV_DATA_OUT>> hits{{Hit(0, 1, 0, 100), Hit(0, 1, 500000, 200)}};
    SPostBlock b = Block(hits);
    TAG_EV_AVG_OUT avg[1] = {Avg(0, 2, 3, 10)};
    b.avg = avg;
    b.avgCount = 1;
    Points p = Walk(v, b);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(std::get<1>(p[0]), 3);
    EXPECT_EQ(std::get<1>(p[1]), 3);
    // The next block's record adds its hits to the running sum, which a restart empties.
    p = Walk(v, b);
    EXPECT_EQ(std::get<1>(p[1]), 6);
    v.Setup(28, 5, 0, 1, 0);
    p = Walk(v, b);
    EXPECT_EQ(std::get<1>(p[0]), 3);

    // Time against cumulative counts (30): one point per averaged record.
    CPostValues t;
    t.Setup(1, 30, 0, 2, 0);
    TAG_EV_AVG_OUT two[2] = {Avg(0, 1, 2, 5), Avg(1, 1, 4, 3)};
    SPostBlock ab;
    ab.avg = two;
    ab.avgCount = 2;
    p = Walk(t, ab);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(std::get<0>(p[1]), 1u);
    EXPECT_EQ(std::get<2>(p[0]), 10);
    EXPECT_EQ(std::get<2>(p[1]), 12);
}

TEST(HistValues, BinsIntervalsAndWidths)
{
    CFakeConv conv;
    CHistValues h;
    h.Setup(5, 2.0f, 2);
    EXPECT_EQ(h.m_nBinWidth, 2000u);
    for (auto [amp, bin] : {std::pair{453, 44000u}, {459, 44000u}, {460, 46000u}}) {
        const TAG_EV_DATA_OUT hit = Hit(0, 1, 0, uint16_t(amp));
        EXPECT_EQ(h.BinStart(h.Value(conv, hit, 0)), bin) << amp;
    }
    EXPECT_EQ(CHistValues::BinWidth(13, 0.4f), 1u);
    EXPECT_EQ(CHistValues::BinWidth(5, 0.5f), 500u);

    // Intervals between hits of one channel, per channel.
    CHistValues iv;
    iv.Setup(61, 1.0f, 2);
    EXPECT_EQ(iv.Value(conv, Hit(0, 10, 0, 1), 0), 0);
    EXPECT_EQ(iv.Value(conv, Hit(1, 10, 1000, 1), 0), 0);
    EXPECT_EQ(iv.Value(conv, Hit(0, 10, 1500, 1), 0), 1500);
    EXPECT_EQ(iv.Value(conv, Hit(0, 10, 1500, 1), 0), 0); // the same time: 0, stored time kept
    EXPECT_EQ(iv.Value(conv, Hit(0, 10, 2500, 1), 0), 1000);
    EXPECT_EQ(iv.Value(conv, Hit(0, 5000, 0, 1), 0), CHistValues::kMaxInterval);
    // Not located: 0 for the location amplitude.
    CHistValues loc;
    loc.Setup(23, 1.0f, 1);
    EXPECT_EQ(loc.Value(conv, Hit(0, 1, 0, 1), 4), 0);

    // The logarithmic amplitude per count (81), bins of 0.2 in thousandths, 40 hits of 0.83 to 3.4
    // (five of each value): counted in thousandths (the 3-D histogram) the values are 830 to 3400;
    // counted as the field gives them (the 2-D histogram) 1 to 3, all in the first bin.
    const struct {
        const char* name;
        CHistValues::ELogAmp logAmp;
        std::vector<int64_t> values; // one of each five
        std::set<uint32_t> bins;     // the bins they lie in
    } rows[] = {
        {"in thousandths",
         CHistValues::ELogAmp::thousandths,
         {830, 1200, 1600, 2000, 2400, 2800, 3000, 3400},
         {800, 1200, 1600, 2000, 2400, 2800, 3000, 3400}},
        {"as given", CHistValues::ELogAmp::asGiven, {1, 1, 2, 2, 2, 3, 3, 3}, {0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CHistValues lg(row.logAmp);
        lg.Setup(81, 0.2f, 1);
        EXPECT_EQ(lg.m_nBinWidth, 200u);
        std::vector<int64_t> values;
        std::set<uint32_t> bins;
        for (int i = 0; i < 40; ++i) {
            const int64_t v = lg.Value(conv, LogAmpHit(i), 0);
            if (i % 5 == 0)
                values.push_back(v);
            bins.insert(lg.BinStart(v));
        }
        EXPECT_EQ(values, row.values);
        EXPECT_EQ(bins, row.bins);
    }
}

TEST(WndParamLists, TitlesOfCorrelationAndHistogramWindows)
{
    const CWndParamLists::List params = CWndParamLists::PostParams(nullptr);
    const CWndParamLists::List channels{{2, QStringLiteral("P01")}};
    CPostWin d;
    // A new descriptor: X and Y code 0 become 5, the amplitude text twice.
    const QString amp = CWndParamLists::TextOf(params, 5);
    ASSERT_FALSE(amp.isEmpty());
    EXPECT_EQ(CWndParamLists::PostTitle(d, params, channels), amp + QStringLiteral(" / ") + amp);
    EXPECT_EQ(d.nX, 5);
    EXPECT_EQ(d.nY, 5);
    d.nX = 1001;
    d.nChannel = 2;
    EXPECT_TRUE(CWndParamLists::PostTitle(d, params, channels).endsWith(QStringLiteral(" (Модуль P01) ")));

    const CWndParamLists::List hp = CWndParamLists::HistParams(nullptr);
    CHistWin h;
    EXPECT_EQ(CWndParamLists::HistTitle(h, hp), QStringLiteral("Дифференциальное распределение / ") + amp);
    h.nDistribution = 1;
    h.bSummed = 1;
    EXPECT_EQ(CWndParamLists::HistTitle(h, hp),
              QStringLiteral("Кумулятивное распределение / ") + amp + QStringLiteral(" (Суммарно) "));
    h.nDistribution = 7;
    h.bSummed = 0;
    EXPECT_TRUE(CWndParamLists::HistTitle(h, hp).isEmpty());
}

} // namespace
