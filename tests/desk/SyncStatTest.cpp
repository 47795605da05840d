// The statistics rows of the synchronised view: the block spread (DA) with its borrowing time
// difference, the largest spread (DB), the overall extremes (MAXB, MINB) and their cells.
#include "SyncStat.h"

#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"
#include "kernel/hardware/ZelkorHard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

constexpr uint16_t kTenths = 4u << 10; // time code: 0.5 us quanta, one decimal of a microsecond

TAG_EV_DATA_OUT Hit(uint32_t sec, int32_t us, uint8_t hundredths, uint16_t amp, uint32_t duration,
                    uint32_t rise, uint16_t flags = 0)
{
    TAG_EV_DATA_OUT h{};
    h.Time = {sec, us};
    h.bSubMicro = hundredths;
    h.wAmp = amp;
    h.wFlags = flags;
    CSyncStat::SetDurationRaw(h, duration);
    CSyncStat::SetRiseRaw(h, rise);
    h.wCounts = uint16_t(amp / 10);
    return h;
}

// Values that follow the hit's own fields, so that every extreme can be told from the hits.
SSyncParams Params(const TAG_EV_DATA_OUT& h)
{
    SSyncParams p;
    p.nAmp = h.wAmp;
    p.dAmpMkV = h.wAmp * 2.0;
    p.dAmpDb = 40.0 + h.wAmp / 100.0;
    p.dEnergyJ = h.wAmp * 1000.0;
    p.dDuration = zk::records::ExtractData(h, 15);
    p.dRise = zk::records::ExtractData(h, 16);
    p.nCounts = h.wCounts;
    return p;
}

std::array<CSyncStat::SRow, 4> Block(CSyncStat& s, const std::vector<TAG_EV_DATA_OUT>& hits)
{
    s.AddHits(hits.data(), hits.size(), Params);
    return s.Rows();
}

} // namespace

TEST(SyncStat, TheSpreadsTimeBorrowsFromTheUnitAbove)
{
    struct SCase {
        TAG_AETIME maxTime;
        uint8_t maxH;
        TAG_AETIME minTime;
        uint8_t minH;
        TAG_AETIME spread;
        uint8_t spreadH;
    };
    const SCase cases[] = {
        {{10, 5}, 30, {9, 5}, 50, {0, 999999}, 80}, // the hundredths borrow a second's microsecond
        {{10, 7}, 30, {9, 5}, 50, {1, 1}, 80},
        {{10, 5}, 50, {9, 7}, 30, {0, 999998}, 20}, // the microseconds borrow a second
        {{10, 5}, 50, {10, 5}, 50, {0, 0}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.maxTime.nMicroSec * 100 + c.maxH);
        const TAG_EV_DATA_OUT max = Hit(c.maxTime.nSec, c.maxTime.nMicroSec, c.maxH, 10, 1, 1);
        const TAG_EV_DATA_OUT min = Hit(c.minTime.nSec, c.minTime.nMicroSec, c.minH, 10, 1, 1);
        TAG_EV_DATA_OUT out{};
        CSyncStat::SpreadTime(max, min, &out);
        // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
        EXPECT_EQ(+out.Time.nSec, +c.spread.nSec);
        EXPECT_EQ(+out.Time.nMicroSec, +c.spread.nMicroSec);
        EXPECT_EQ(out.bSubMicro, c.spreadH);
    }

    // Through a block, shown with and without the tenths of a microsecond.
    for (uint16_t flags : {kTenths, uint16_t(0)}) {
        CSyncStat s;
        s.QueryStart();
        const auto rows = Block(s, {Hit(10, 5, 30, 100, 40, 4, flags), Hit(9, 5, 50, 120, 60, 8, flags)});
        EXPECT_EQ(CSyncStat::Cell(2, rows[0]),
                  flags ? QStringLiteral("00.999999.8") : QStringLiteral("00.999999"));
    }
}

TEST(SyncStat, EveryHitOfABlockWidensItsSpread)
{
    CSyncStat s;
    s.QueryStart();
    // Two hits of one channel and a third: the block's extremes come from all three.
    const auto rows =
        Block(s, {Hit(5, 100, 0, 200, 80, 10), Hit(5, 300, 0, 50, 300, 30), Hit(5, 200, 0, 120, 20, 5)});
    const CSyncStat::SRow& da = rows[0];
    EXPECT_EQ(da.nKind, CSyncStat::KIND_DA);
    EXPECT_EQ(da.Set.nAmp, 150);
    EXPECT_DOUBLE_EQ(da.Set.dAmpMkV, 300.0);
    EXPECT_DOUBLE_EQ(da.Set.dDuration, 280.0);
    EXPECT_DOUBLE_EQ(da.Set.dRise, 25.0);
    EXPECT_EQ(da.Set.nCounts, 15);
    EXPECT_EQ(+da.Rec.Time.nSec, 0u);
    EXPECT_EQ(+da.Rec.Time.nMicroSec, 200);
    EXPECT_DOUBLE_EQ(zk::records::ExtractData(da.Rec, 15), 280.0);
    EXPECT_DOUBLE_EQ(zk::records::ExtractData(da.Rec, 16), 25.0);
    // The first block after the reset: the largest spread is this one.
    const CSyncStat::SRow& db = rows[1];
    EXPECT_EQ(db.nKind, CSyncStat::KIND_DB);
    EXPECT_EQ(+db.Rec.wFlagsB, 1u) << "filled";
    TAG_EV_DATA_OUT unmarked = db.Rec;
    unmarked.wFlagsB = da.Rec.wFlagsB;
    EXPECT_EQ(std::memcmp(&unmarked, &da.Rec, sizeof unmarked), 0);
    for (int code : {2, 5, 6, 7, 15, 16, 17})
        EXPECT_EQ(CSyncStat::Cell(code, db), CSyncStat::Cell(code, da)) << code;
    EXPECT_EQ(rows[2].Set.nAmp, 200);
    EXPECT_EQ(rows[3].Set.nAmp, 50);
}

TEST(SyncStat, DurationsBeyondSixteenBitsKeepTheirHighBits)
{
    CSyncStat s;
    s.QueryStart();
    // Half-microsecond quanta: 0x30000 quanta are 98304 us.
    const auto rows =
        Block(s, {Hit(1, 0, 0, 10, 0x30000, 0x10000, kTenths), Hit(1, 1, 0, 10, 2, 2, kTenths)});
    EXPECT_EQ(CSyncStat::DurationRaw(rows[0].Rec), 0x30000u - 2);
    EXPECT_EQ(CSyncStat::RiseRaw(rows[0].Rec), 0x10000u - 2);
    EXPECT_EQ(rows[0].Rec.wFlags & ~0x77u, kTenths) << "the other flag bits stay";
    EXPECT_EQ(CSyncStat::Cell(15, rows[0]), QStringLiteral("98303.0"));
}

TEST(SyncStat, TheLargestSpreadAndTheOverallExtremesLastUntilTheReset)
{
    CSyncStat s;
    s.QueryStart();
    // Block 1: hits without amplitude; the overall minimum is taken outright meanwhile.
    auto rows = Block(s, {Hit(1, 0, 0, 0, 10, 1), Hit(1, 500, 0, 0, 110, 2)});
    EXPECT_DOUBLE_EQ(rows[0].Set.dDuration, 100.0);
    EXPECT_DOUBLE_EQ(rows[3].Set.dDuration, 10.0);
    // Block 2: a smaller spread; DB keeps block 1's; MINB still outright (no amplitude before).
    rows = Block(s, {Hit(2, 0, 0, 50, 40, 3), Hit(2, 100, 0, 80, 60, 4)});
    EXPECT_DOUBLE_EQ(rows[0].Set.dDuration, 20.0);
    EXPECT_DOUBLE_EQ(zk::records::ExtractData(rows[1].Rec, 15), 100.0);
    EXPECT_EQ(+rows[1].Rec.Time.nMicroSec, 500);
    EXPECT_DOUBLE_EQ(rows[1].Set.dDuration, 100.0);
    EXPECT_EQ(rows[1].Set.nAmp, 30) << "a larger amplitude spread than block 1's";
    EXPECT_DOUBLE_EQ(rows[3].Set.dDuration, 40.0);
    EXPECT_EQ(rows[3].Set.nAmp, 50);
    EXPECT_EQ(rows[2].Set.nAmp, 80);
    // Block 3: the overall minimum now keeps the smallest values of all blocks.
    rows = Block(s, {Hit(3, 0, 0, 70, 50, 5)});
    EXPECT_DOUBLE_EQ(rows[3].Set.dDuration, 40.0);
    EXPECT_EQ(rows[3].Set.nAmp, 50);
    EXPECT_EQ(rows[2].Set.nAmp, 80);
    EXPECT_EQ(rows[1].Set.nAmp, 30);
    // The reset: the largest spread and the overall maximum start again.
    s.QueryStart();
    rows = Block(s, {Hit(4, 0, 0, 60, 45, 5), Hit(4, 10, 0, 65, 47, 5)});
    EXPECT_EQ(rows[1].Set.nAmp, 5);
    EXPECT_EQ(rows[2].Set.nAmp, 65);
    EXPECT_EQ(rows[3].Set.nAmp, 60) << "taken outright after the reset";
}

TEST(SyncStat, CellsOfTheStatisticsRows)
{
    CSyncStat s;
    s.QueryStart();
    const auto rows = Block(s, {Hit(1, 0, 0, 1000, 40, 4, kTenths), Hit(1, 20, 0, 1234, 64, 6, kTenths)});
    EXPECT_EQ(CSyncStat::Label(CSyncStat::KIND_DB), QStringLiteral("DB    "));
    EXPECT_EQ(CSyncStat::Label(CSyncStat::KIND_DA), QStringLiteral("DA    "));
    EXPECT_EQ(CSyncStat::Label(CSyncStat::KIND_MAX), QStringLiteral("MAXB"));
    EXPECT_EQ(CSyncStat::Label(CSyncStat::KIND_MIN), QStringLiteral("MINB"));
    const CSyncStat::SRow& da = rows[0];
    const CSyncStat::SRow& max = rows[2];
    struct SCase {
        int code;
        const CSyncStat::SRow* row;
        const char* text;
    };
    const SCase cases[] = {
        {2, &da, "00.000020.0"}, {2, &max, "-"},     {5, &da, "234"},
        {5, &max, "1234"},       {6, &da, "468.0"},  {7, &max, "52.3"},
        {12, &max, "1.23e+06"},  {13, &da, "0.0"},   {15, &da, "12.0"},
        {15, &max, "32.0"},      {16, &da, "1.0"},   {17, &max, "123"},
        {18, &da, "0"},          {10, &da, "0.000"}, {25, &da, "0.00000"},
        {1, &da, "-"},           {3, &max, "-"},     {4, &da, "-"},
        {19, &da, "-"},          {24, &max, "-"},    {0, &da, ""},
        {26, &da, ""},           {27, &max, ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CSyncStat::Cell(c.code, *c.row), QString::fromLatin1(c.text)) << "code " << c.code;
}

TEST(SyncStat, TheKernelConvertsTheValuesOfAHit)
{
    CKernel kernel;
    kernel.m_pConfigMan = new CConfigMan(&kernel);
    kernel.m_pHard = new CZelkorHard(&kernel);
    CZelkorHard& hard = *kernel.m_pHard;
    hard.m_nDevices = 1;
    hard.m_arDeviceTable = {1};
    hard.m_arDisplayNums = {1};
    hard.m_arDevKinds = {3};
    hard.m_arDevFlags1 = {0};
    hard.m_arDevFlags2 = {0};
    hard.m_arChanPerDevice = {2};
    hard.m_arDevStates = {7};
    hard.RebuildChannels(2);
    kernel.H_UpdateMaxChan();

    TAG_EV_DATA_OUT h = Hit(3, 10, 0, 1500, 300, 40);
    h.wChannel = 1;
    h.wCounts = 25;
    h.wEnergy[0] = 5000;
    h.nGain = 20;
    const SSyncParams p = CSyncStat::KernelParams(kernel, h);
    EXPECT_EQ(p.nAmp, 1500);
    EXPECT_EQ(p.nCounts, 25);
    EXPECT_DOUBLE_EQ(p.dDuration, 300.0);
    EXPECT_DOUBLE_EQ(p.dRise, 40.0);
    EXPECT_DOUBLE_EQ(p.dAmpMkV, kernel.Calc_Exact_Amp_mkV(&h));
    EXPECT_DOUBLE_EQ(p.dEnergyJ, kernel.Calc_Exact_Ener_J(&h));
    ASSERT_GT(p.dRmsMkV, 0.0);
    EXPECT_DOUBLE_EQ(p.dPeakRms, p.dAmpMkV / p.dRmsMkV);
    EXPECT_DOUBLE_EQ(p.dFrequency, 25 * 1000.0 / 300.0);
}
