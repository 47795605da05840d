// The local-dynamic criterion's values per the worked cases, and the S-H diagram's points against
// values computed here from generated hits.
#include "LocalDynamicCalc.h"
#include "SHDiagramCalc.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <random>
#include <vector>

namespace
{

// ---- Local-dynamic criterion ------------------------------------------------------------------

SLoadingLinePoints Line(std::vector<std::pair<uint32_t, int32_t>> points, int shown = 1)
{
    return SLoadingLinePoints{shown, std::move(points)};
}

// n in hundredths as the criterion stores it.
int32_t Hundredths(double p, double dP, double dN, double n)
{
    const int32_t v = RoundToInt(p / dP * dN / n / 0.01);
    return v == 0 ? 1 : v;
}

// Runs single blocks of the given per-block totals (one channel); returns the values.
std::vector<int32_t> RunBlocks(CLocalDynamicCalc& calc, const std::vector<double>& counts,
                               const SLoadingLinePoints& line)
{
    std::vector<int32_t> out;
    for (double c : counts) {
        int32_t v = -1;
        if (calc.OnBlock(&c, 1, line, &v))
            out.push_back(v);
    }
    return out;
}

TEST(LocalDynamicCalc, StepsOnlyWhereTheLineHasPoints)
{
    CLocalDynamicCalc calc;
    calc.Prepare(0, 1, 0, false); // 1 s intervals
    EXPECT_DOUBLE_EQ(calc.Interval(), 1.0);
    const SLoadingLinePoints line = Line({{0, 0}, {100, 1000}, {200, 2000}});
    // Two channels, 3 hits per block.
    std::vector<int32_t> values;
    for (int b = 0; b < 250; ++b) {
        const double counts[2] = {1.0, 2.7}; // 2.7 is cut to 2
        int32_t v = -1;
        ASSERT_TRUE(calc.OnBlock(counts, 2, line, &v));
        values.push_back(v);
    }
    for (int b = 0; b < 250; ++b) {
        if (b == 100)
            EXPECT_EQ(values[size_t(b)], Hundredths(1000, 1000, 300, 303));
        else if (b == 200)
            EXPECT_EQ(values[size_t(b)], Hundredths(2000, 1000, 300, 603));
        else
            EXPECT_EQ(values[size_t(b)], 0) << b; // the point at 0 adds 0 and is the reference
    }
    EXPECT_EQ(values[100], 99);
    EXPECT_EQ(values[200], 100);
    EXPECT_DOUBLE_EQ(calc.IntervalStart(), 250.0);
}

TEST(LocalDynamicCalc, WorkedCases)
{
    {
        // Two points in one 10 s interval: only the first is used.
        CLocalDynamicCalc calc;
        calc.Prepare(0, 10, 0, false);
        const auto v = RunBlocks(calc, {4, 4}, Line({{5, 100}, {7, 300}, {12, 400}}));
        EXPECT_EQ(v, (std::vector<int32_t>{Hundredths(100, 100, 4, 4), Hundredths(400, 300, 4, 8)}));
    }
    {
        // A load that does not rise adds 0 but becomes the reference.
        CLocalDynamicCalc calc;
        calc.Prepare(0, 1, 0, false);
        const auto v = RunBlocks(calc, {10, 10, 10, 10}, Line({{0, 0}, {1, 500}, {2, 400}, {3, 900}}));
        EXPECT_EQ(v,
                  (std::vector<int32_t>{0, Hundredths(500, 500, 10, 20), 0, Hundredths(900, 500, 10, 40)}));
    }
    {
        // n = 2.5 is 250; n = 0.004 and a rise without new hits are stored as 1.
        CLocalDynamicCalc calc;
        calc.Prepare(0, 1, 0, false);
        const auto v = RunBlocks(calc, {10, 10, 0}, Line({{0, 400}, {1, 500}, {2, 600}}));
        EXPECT_EQ(v, (std::vector<int32_t>{100, 250, 1}));
        CLocalDynamicCalc small;
        small.Prepare(0, 1, 0, false);
        EXPECT_EQ(RunBlocks(small, {249, 1}, Line({{0, 0}, {1, 100}})), (std::vector<int32_t>{0, 1}));
    }
    {
        // A rise with no hits at all: 0 during acquisition, 1 in a batch.
        CLocalDynamicCalc calc;
        calc.Prepare(0, 1, 0, false);
        EXPECT_EQ(RunBlocks(calc, {0, 0}, Line({{0, 100}})), (std::vector<int32_t>{0, 0}));
        CLocalDynamicCalc batch;
        batch.Prepare(0, 1, 0, true);
        std::vector<double> counts(61, 0.0);
        std::vector<int32_t> out;
        ASSERT_TRUE(batch.OnBatch(counts.data(), 1, 61, Line({{0, 100}}), &out));
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), 60);
    }
    {
        // A hidden line: blocks add nothing and the interval stands still, so a line shown again
        // is matched against an interval that lags behind.
        CLocalDynamicCalc calc;
        calc.Prepare(0, 1, 0, false);
        int32_t v = -1;
        const double c = 5;
        EXPECT_FALSE(calc.OnBlock(&c, 1, Line({{0, 100}, {3, 400}}, 0), &v));
        EXPECT_FALSE(calc.OnBlock(&c, 1, Line({{0, 100}, {3, 400}}, 0), &v));
        EXPECT_FALSE(calc.OnBlock(nullptr, 1, Line({{0, 100}, {3, 400}}), &v));
        EXPECT_DOUBLE_EQ(calc.IntervalStart(), 0.0);
        EXPECT_EQ(calc.HitTotal(), 0);
        ASSERT_TRUE(calc.OnBlock(&c, 1, Line({{0, 100}, {3, 400}}), &v));
        EXPECT_EQ(v, 100); // the point at 0 s, though 2 s have passed
    }
    {
        // A 0.25 s interval (mantissa 25, exponent 2).
        CLocalDynamicCalc calc;
        calc.Prepare(0, 25, 2, false);
        EXPECT_DOUBLE_EQ(calc.Interval(), 0.25);
        const auto v = RunBlocks(calc, {1, 1, 1, 1, 1}, Line({{1, 50}}));
        EXPECT_EQ(v, (std::vector<int32_t>{0, 0, 0, 0, 100}));
    }
}

TEST(LocalDynamicCalc, BatchesAndTheLastBatch)
{
    const SLoadingLinePoints line = Line({{0, 0}, {100, 1000}});
    CLocalDynamicCalc calc;
    calc.Prepare(0, 1, 0, false);
    std::vector<double> counts(61 * 2, 1.0);
    std::vector<int32_t> out;
    EXPECT_FALSE(calc.OnBatch(counts.data(), 2, 61, line, &out)); // no batch buffer
    calc.Prepare(0, 1, 0, true);
    ASSERT_TRUE(calc.OnBatch(counts.data(), 2, 61, line, &out));
    ASSERT_EQ(out.size(), 61u);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 61); // only the reference at 0
    // The last batch of the file: 5 blocks; the last one's load is interpolated at its start, 65 s.
    ASSERT_TRUE(calc.OnBatch(counts.data(), 2, 5, line, &out));
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[4], Hundredths(650, 650, 2 * 65, 2 * 66));
    EXPECT_EQ(std::count(out.begin(), out.begin() + 4, 0), 4);
    EXPECT_DOUBLE_EQ(calc.IntervalStart(), 66.0);

    // Outside the line's times, or a line of one point: 0.
    for (const SLoadingLinePoints& l : {Line({{0, 0}, {10, 100}}), Line({{0, 0}})}) {
        CLocalDynamicCalc c;
        c.Prepare(0, 1, 0, true);
        ASSERT_TRUE(c.OnBatch(counts.data(), 2, 61, l, &out));
        ASSERT_TRUE(c.OnBatch(counts.data(), 2, 3, l, &out));
        EXPECT_EQ(out[2], 0);
    }
    // A preparation for a measurement running on past its limit keeps the state.
    calc.Prepare(1, 1, 0, false);
    EXPECT_DOUBLE_EQ(calc.IntervalStart(), 66.0);
    EXPECT_TRUE(calc.HasBatchBuffer());
    EXPECT_EQ(calc.HitTotal(), 2 * 66);
    calc.Prepare(0, 1, 0, false);
    EXPECT_EQ(calc.HitTotal(), 0);
}

// ---- S-H diagram ------------------------------------------------------------------------------

// The kernel's per-channel energy history, kept here from the hits as they are read: the last 200
// energies (most recent first) and the ten largest.
class FakeHistory : public ISHSource
{
public:
    explicit FakeHistory(uint32_t channels) : m_Recent(channels), m_Largest(channels) {}
    void AddHit(uint32_t c, double energy)
    {
        m_Recent[c].push_front(energy);
        if (m_Recent[c].size() > 200)
            m_Recent[c].pop_back();
        m_Largest[c].push_back(energy);
        std::sort(m_Largest[c].rbegin(), m_Largest[c].rend());
        if (m_Largest[c].size() > 10)
            m_Largest[c].resize(10);
    }
    // Energy of an average: the average times a gain factor of the channel (of the block for a batch).
    double EnergyJ(double energy, uint32_t channel, int32_t block, int batch) override
    {
        asked.push_back({block, batch});
        return energy * Gain(channel, batch ? block : -1);
    }
    static double Gain(uint32_t channel, int32_t block)
    {
        return 1.0 + 0.5 * channel + (block >= 0 ? 0.01 * block : 0);
    }
    double SValue(uint32_t count, uint32_t c) override
    {
        sAsked.push_back(count);
        if (count == 0)
            return 0;
        double sum = 0;
        for (double e : m_Largest[c])
            sum += e;
        return sum / count;
    }
    double SkValue(uint32_t count, uint32_t c) override
    {
        skAsked.push_back(count);
        if (count == 0)
            return 0;
        const size_t k = std::min<size_t>(count, 200);
        double sum = 0;
        for (size_t i = 0; i < k && i < m_Recent[c].size(); ++i)
            sum += m_Recent[c][i];
        return sum / double(k);
    }
    std::vector<std::pair<int32_t, int>> asked;
    std::vector<uint32_t> sAsked;
    std::vector<uint32_t> skAsked;

private:
    std::vector<std::deque<double>> m_Recent;
    std::vector<std::vector<double>> m_Largest;
};

TEST(SHDiagramCalc, RecentCounts)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0},     {5, 5},      {12, 12},    {15, 15},
                                                   {16, 15},   {75, 15},    {76, 15},    {80, 16},
                                                   {999, 199}, {1000, 200}, {1001, 200}, {50000, 200}};
    for (const auto& [n, r] : cases)
        EXPECT_EQ(CSHDiagramCalc::RecentCount(n), r) << n;
}

// Hits of three channels (the last one silent) read block by block, single or in batches: every
// point against S, H and the mean energy computed from all the hits read so far.
TEST(SHDiagramCalc, PointsMatchTheHits)
{
    for (uint32_t batch : {0u, 61u, 7u}) {
        SCOPED_TRACE(batch);
        constexpr uint32_t kChannels = 3;
        std::mt19937 rng(11 + batch);
        std::uniform_int_distribution<int> hitsPerBlock(0, 9);
        std::uniform_real_distribution<double> raw(0.5, 400.0);
        FakeHistory history(kChannels);
        CSHDiagramCalc calc;
        ASSERT_TRUE(calc.Prepare(kChannels));
        std::vector<std::vector<double>> all(kChannels); // every hit energy in J so far
        const uint32_t blocks = 150;
        const uint32_t perCall = batch == 0 ? 1 : batch;
        for (uint32_t b0 = 0; b0 < blocks; b0 += perCall) {
            const uint32_t n = std::min(perCall, blocks - b0);
            std::vector<double> counts(size_t(n) * kChannels, 0.0), energies(size_t(n) * kChannels, 0.0);
            for (uint32_t b = 0; b < n; ++b) {
                for (uint32_t c = 0; c + 1 < kChannels; ++c) {
                    const int k = hitsPerBlock(rng);
                    double sum = 0;
                    for (int i = 0; i < k; ++i) {
                        const double e = raw(rng);
                        sum += e;
                        const double joules = e * FakeHistory::Gain(c, batch ? int32_t(b) : -1);
                        all[c].push_back(joules);
                        history.AddHit(c, joules);
                    }
                    counts[size_t(b) * kChannels + c] = k;
                    energies[size_t(b) * kChannels + c] = k ? sum / k : 0.0;
                }
            }
            std::vector<SSHPoint> points;
            ASSERT_TRUE(calc.OnBlocks(counts.data(), energies.data(), batch == 0 ? 0 : n, history, &points));
            ASSERT_EQ(points.size(), kChannels);
            for (uint32_t c = 0; c < kChannels; ++c) {
                const std::vector<double>& e = all[c];
                const uint32_t total = uint32_t(e.size());
                ASSERT_EQ(calc.HitTotal(c), total);
                if (total == 0) {
                    EXPECT_EQ(points[c].x, 0);
                    EXPECT_EQ(points[c].y, 0.0);
                    continue;
                }
                double sum = 0;
                for (double v : e)
                    sum += v;
                const double mean = sum / total;
                std::vector<double> sorted = e;
                std::sort(sorted.rbegin(), sorted.rend());
                double top = 0;
                for (size_t i = 0; i < std::min<size_t>(10, sorted.size()); ++i)
                    top += sorted[i];
                const double s = top / std::min<uint32_t>(total, 10);
                const uint32_t r = total <= 15 ? total : total <= 75 ? 15 : total <= 1000 ? total / 5 : 200;
                double recent = 0;
                for (uint32_t i = 0; i < r; ++i)
                    recent += e[total - 1 - i];
                recent /= r;
                EXPECT_NEAR(calc.MeanEnergy(c), mean, 1e-9 * mean);
                EXPECT_NEAR(points[c].y, 10 * std::log10(s), 1e-9);
                EXPECT_EQ(points[c].x, RoundToInt(recent / mean / 0.01));
            }
        }
        // A batch converts each block's energy with that block's gain; single blocks the current one.
        for (const auto& [block, isBatch] : history.asked) {
            EXPECT_EQ(isBatch, batch ? 1 : 0);
            if (!batch) {
                EXPECT_EQ(block, 0);
            }
        }
    }
}

TEST(SHDiagramCalc, EdgeCases)
{
    // The severity asks for N hits below 10, else 10; the recent mean for R hits.
    struct Src : ISHSource {
        double s = 1;
        double EnergyJ(double e, uint32_t, int32_t, int) override { return e; }
        double SValue(uint32_t count, uint32_t) override
        {
            j.push_back(count);
            return count ? s : 0;
        }
        double SkValue(uint32_t count, uint32_t) override
        {
            r.push_back(count);
            return 2.0;
        }
        std::vector<uint32_t> j, r;
    } src;
    CSHDiagramCalc calc;
    ASSERT_TRUE(calc.Prepare(1));
    std::vector<SSHPoint> points;
    auto feed = [&](double hits) {
        const double e = 4.0;
        calc.OnBlocks(&hits, &e, 0, src, &points);
    };
    feed(5);
    EXPECT_EQ(src.j.back(), 5u);
    EXPECT_EQ(src.r.back(), 5u);
    EXPECT_EQ(points[0].y, 0.0); // S = 1
    EXPECT_EQ(points[0].x, 50);  // H = 2 / 4
    feed(7);
    EXPECT_EQ(src.j.back(), 10u);
    EXPECT_EQ(src.r.back(), 12u);
    feed(4);
    EXPECT_EQ(src.r.back(), 15u);
    feed(64);
    EXPECT_EQ(src.r.back(), 16u);
    feed(921);
    EXPECT_EQ(src.r.back(), 200u);
    src.s = 0.1;
    feed(0);
    EXPECT_NEAR(points[0].y, -10.0, 1e-12);
    // A new preparation starts the totals again.
    ASSERT_TRUE(calc.Prepare(1));
    EXPECT_EQ(calc.HitTotal(0), 0u);
    EXPECT_EQ(calc.MeanEnergy(0), 0.0);
    EXPECT_FALSE(calc.OnBlocks(nullptr, nullptr, 0, src, &points));
}

} // namespace
