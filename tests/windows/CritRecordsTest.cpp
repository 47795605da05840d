// Interval tables and the criterion records: lookups under the three rules, the stored bounds,
// and the records' restore from and store into configuration blocks 40, 51 and 52.
#include "BoxRecorder.h"

#include "CritData.h"
#include "CritRecords.h"
#include "IntervalTable.h"

#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FindCase {
    std::vector<double> bounds;
    int mode;
    double x;
    unsigned expected;
};

TEST(IntervalTable, FindIntervalTable)
{
    const std::vector<double> b6080{60, 80};
    const std::vector<double> b123{1, 2, 3};
    const FindCase cases[] = {
        // Bounds {60, 80}: upper bounds exclusive.
        {b6080, 0, 59.9, 0},
        {b6080, 0, 60, 1},
        {b6080, 0, 79.9, 1},
        {b6080, 0, 80, 2},
        {b6080, 0, 1000, 2},
        {b6080, 0, kNaN, 2},
        // Upper bounds inclusive.
        {b6080, 1, 60, 0},
        {b6080, 1, 60.1, 1},
        {b6080, 1, 80, 1},
        {b6080, 1, 80.1, 2},
        {b6080, 1, 1000, 2},
        {b6080, 1, kNaN, 2},
        // Closed ranges.
        {b6080, 2, -5, 0},
        {b6080, 2, 60, 1},
        {b6080, 2, 80, 1},
        {b6080, 2, 80.1, 2},
        {b6080, 2, 1000, 2},
        {b6080, 2, kNaN, 2},
        // A shared bound falls into the lower range.
        {b123, 2, 2, 1},
        {b123, 2, 2.5, 2},
        {b123, 2, 3, 2},
        {b123, 2, 3.1, 3},
        {b123, 2, 0.5, 0},
        // Any other rule: past the last interval.
        {b6080, 3, 10, 2},
        {b6080, -1, 70, 2},
        {b123, 7, 2, 3},
        // An empty table answers 0 whatever the rule.
        {{}, 0, 5, 0},
        {{}, 2, kNaN, 0},
        {{}, 3, 1, 0},
    };
    for (const FindCase& c : cases) {
        const CIntervalTable table(c.bounds.data(), uint32_t(c.bounds.size()), c.mode);
        EXPECT_EQ(table.FindInterval(c.x), c.expected) << "mode " << c.mode << " x " << c.x;
    }
}

TEST(IntervalTable, ConstructorsAndBounds)
{
    // A missing pointer leaves the table empty.
    EXPECT_EQ(CIntervalTable(static_cast<const double*>(nullptr), 3, 1).GetSize(), 0);
    EXPECT_EQ(CIntervalTable(static_cast<const TAGIntervalBounds*>(nullptr), 1).GetSize(), 0);

    // Writing two bounds sets the count and leaves the rest of the record as it was.
    TAGIntervalBounds rec;
    std::memset(&rec, 0xA5, sizeof(rec));
    CIntervalTable table;
    table.Add(60);
    table.Add(80);
    ASSERT_EQ(table.GetBounds(&rec), 1);
    EXPECT_EQ(rec.nCount, 2u);
    EXPECT_EQ(rec.dBounds[0], 60.0);
    EXPECT_EQ(rec.dBounds[1], 80.0);
    TAGIntervalBounds pattern;
    std::memset(&pattern, 0xA5, sizeof(pattern));
    EXPECT_EQ(std::memcmp(&rec.dBounds[2], &pattern.dBounds[2], 18 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(rec.bReserved, pattern.bReserved, sizeof(rec.bReserved)), 0);
    EXPECT_EQ(table.GetBounds(nullptr), 0);

    // Read back from the record under a rule.
    const CIntervalTable back(&rec, 2);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.FindInterval(80), 1u);

    // A stored count beyond the room reads the 20 bounds only; more than 20 values write 20.
    TAGIntervalBounds many{};
    for (int i = 0; i < 20; ++i)
        many.dBounds[i] = i;
    many.nCount = 1000;
    const CIntervalTable big(&many, 0);
    EXPECT_EQ(big.GetSize(), 20);
    CIntervalTable wide;
    for (int i = 0; i < 25; ++i)
        wide.Add(i);
    TAGIntervalBounds out{};
    wide.GetBounds(&out);
    EXPECT_EQ(out.nCount, 20u);
    EXPECT_EQ(out.dBounds[19], 19.0);
}

// A kernel with a block store only.
class CritRecords : public ::testing::Test
{
protected:
    void SetUp() override { kernel.m_pConfigMan = new CConfigMan(&kernel); }

    std::vector<uint8_t> Stored(uint32_t id)
    {
        UINT len = 0;
        const auto* p = static_cast<const uint8_t*>(kernel.GetBlockPtr_T(id, &len));
        return p ? std::vector<uint8_t>(p, p + len) : std::vector<uint8_t>{};
    }

    BoxRecorder boxes;
    CKernel kernel;
};

template <class T> std::vector<uint8_t> Bytes(const T& rec)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&rec);
    return {p, p + sizeof(T)};
}

TEST_F(CritRecords, DefaultsWhenAbsentOrShort)
{
    CCritRecords recs(kernel);
    EXPECT_EQ(recs.GetAmpCrit(), nullptr);
    // Block 40 one byte short, 51 and 52 absent.
    std::vector<uint8_t> shortAmp(75, 0x11);
    kernel.UpdateConfigBlock(AMP_CRIT_BLOCK, shortAmp.data(), 75);
    ASSERT_TRUE(recs.InitAmpCrit());
    ASSERT_TRUE(recs.InitGbtCrit());
    ASSERT_TRUE(recs.InitJbtCrit());

    const TAGAmpCritData& amp = *recs.GetAmpCrit();
    EXPECT_EQ(amp.nShow, 0);
    EXPECT_EQ(amp.nChoice, 1);
    EXPECT_EQ(amp.nVariant, 0);
    EXPECT_EQ(amp.nMaterial, -1);
    EXPECT_EQ(amp.nObject, -1);
    EXPECT_EQ(amp.nA1, 100u);
    EXPECT_EQ(amp.nA2, 90u);
    EXPECT_EQ(amp.nN1, 3u);
    EXPECT_EQ(amp.nN2, 10u);

    // The GB/T defaults byte by byte at the offsets of the stored layout.
    const std::vector<uint8_t> gbt = Bytes(*recs.GetGbtCrit());
    auto f64 = [&](size_t at) {
        double v;
        std::memcpy(&v, &gbt[at], 8);
        return v;
    };
    auto i32 = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, &gbt[at], 4);
        return v;
    };
    EXPECT_EQ(i32(0), 0);
    EXPECT_EQ(i32(4), 0);
    EXPECT_EQ(f64(8), 60.0);
    EXPECT_EQ(f64(16), 80.0);
    EXPECT_EQ(i32(168), 2);
    EXPECT_EQ(f64(216), 5.0);
    EXPECT_EQ(f64(224), 10.0);
    EXPECT_EQ(i32(376), 2);
    const int32_t times[] = {0, 300, 301, 2100, 0, 2400, 2700, 2701, 3300};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i32(424 + 4 * size_t(i)), times[i]) << i;

    const TAGJbtCritData& jbt = *recs.GetJbtCrit();
    EXPECT_EQ(jbt.nShow, 0);
    EXPECT_EQ(jbt.nMode, 0);
    EXPECT_EQ(jbt.fA, 10.0f);
    EXPECT_EQ(jbt.fB, 50.0f);
    EXPECT_EQ(jbt.fC, 300.0f);
    EXPECT_TRUE(boxes.texts.isEmpty()); // absent or short blocks are no error
}

TEST_F(CritRecords, RoundTripAndLongBlocks)
{
    CCritRecords recs(kernel);
    ASSERT_TRUE(recs.InitAmpCrit() && recs.InitGbtCrit() && recs.InitJbtCrit());
    // Change every record, store, and restore into a new owner.
    recs.GetAmpCrit()->nShow = 1;
    recs.GetAmpCrit()->nVariant = 1;
    recs.GetAmpCrit()->nA1 = 77;
    recs.GetGbtCrit()->nQSource = 1;
    recs.GetGbtCrit()->Intensity.dBounds[1] = 85.5;
    recs.GetGbtCrit()->nCycle2 = 1;
    recs.GetGbtCrit()->Cycle2.nHoldEnd = -4;
    recs.GetJbtCrit()->nMode = 1;
    recs.GetJbtCrit()->fC = 2500.5f;
    recs.StoreBlocks();
    EXPECT_EQ(Stored(AMP_CRIT_BLOCK).size(), 76u);
    EXPECT_EQ(Stored(GBT_CRIT_BLOCK).size(), 504u);
    EXPECT_EQ(Stored(JBT_CRIT_BLOCK).size(), 56u);

    CCritRecords back(kernel);
    ASSERT_TRUE(back.InitAmpCrit() && back.InitGbtCrit() && back.InitJbtCrit());
    EXPECT_EQ(Bytes(*back.GetAmpCrit()), Bytes(*recs.GetAmpCrit()));
    EXPECT_EQ(Bytes(*back.GetGbtCrit()), Bytes(*recs.GetGbtCrit()));
    EXPECT_EQ(Bytes(*back.GetJbtCrit()), Bytes(*recs.GetJbtCrit()));

    // A longer block is taken whole and stored back with the record's own size.
    std::vector<uint8_t> longAmp(80);
    for (size_t i = 0; i < longAmp.size(); ++i)
        longAmp[i] = uint8_t(i + 1);
    kernel.RemoveBlock(AMP_CRIT_BLOCK);
    kernel.UpdateConfigBlock(AMP_CRIT_BLOCK, longAmp.data(), 80);
    ASSERT_TRUE(back.InitAmpCrit());
    EXPECT_EQ(std::memcmp(back.GetAmpCrit(), longAmp.data(), 76), 0);
    back.StoreBlocks();
    const std::vector<uint8_t> stored = Stored(AMP_CRIT_BLOCK);
    ASSERT_EQ(stored.size(), 76u);
    EXPECT_EQ(std::memcmp(stored.data(), longAmp.data(), 76), 0);
}

TEST_F(CritRecords, JbtBoundsOfZeroA)
{
    struct {
        int32_t mode;
        float a;
        float expected[3];
    } cases[] = {
        {1, 0.0f, {100, 500, 3000}},
        {0, 0.0f, {10, 50, 300}},
        {1, 0.5f, {0.5f, 7, 8}},
    };
    for (const auto& c : cases) {
        TAGJbtCritData rec{};
        rec.nShow = 1;
        rec.nMode = c.mode;
        rec.fA = c.a;
        rec.fB = 7;
        rec.fC = 8;
        kernel.RemoveBlock(JBT_CRIT_BLOCK);
        kernel.UpdateConfigBlock(JBT_CRIT_BLOCK, &rec, sizeof(rec));
        CCritRecords recs(kernel);
        ASSERT_TRUE(recs.InitJbtCrit());
        const TAGJbtCritData& r = *recs.GetJbtCrit();
        EXPECT_EQ(r.nShow, 1);
        EXPECT_EQ(r.nMode, c.mode);
        EXPECT_EQ(r.fA, c.expected[0]);
        EXPECT_EQ(r.fB, c.expected[1]);
        EXPECT_EQ(r.fC, c.expected[2]);
    }
}

} // namespace
