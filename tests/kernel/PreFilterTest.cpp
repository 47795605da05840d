// The measurement pre-filter: its software form applied to hits (links, first rows unused, the
// action, the range forms, the hit parameters), and its loading into the simulated devices, whose
// pre-filter then drops the hits the conditions reject (the amplitude in dB converted per channel).
#include "DataSideFixture.h"

#include "driver/ZKD_Drv_M.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace dstest;

namespace
{

// A condition row: parameter code, up to three ranges (bounds byte, lower, upper).
TAGFilterCond Row(int32_t code, std::initializer_list<std::tuple<uint8_t, double, double>> ranges)
{
    TAGFilterCond c{};
    c.nParam = code;
    c.bUse = 1;
    int k = 0;
    for (const auto& [bounds, lower, upper] : ranges) {
        c.nBounds[k] = bounds;
        c.dMin[k] = lower;
        c.dMax[k] = upper;
        ++k;
    }
    return c;
}

constexpr int32_t kChannel = 2;
constexpr int32_t kAmpAdc = 3;
constexpr int32_t kAmpDb = 5;
constexpr int32_t kDuration = 13;
constexpr int32_t kCounts = 15;

class PreFilter : public DataSide
{
protected:
    void SetUp() override
    {
        DataSide::SetUp();
        MakeChannels(4);
        Data().m_bUsePrefilter = 1;
    }
    // The filter with rows (unused rows stay free) and links, keeping the hits that satisfy it.
    void Use(std::vector<TAGFilterCond> rows, std::vector<uint32_t> links = {}, uint32_t action = 1)
    {
        TAGPreFilterData f{};
        f.nAction = action;
        for (size_t n = 0; n < rows.size(); ++n)
            f.Cond[n] = rows[n];
        for (size_t n = 0; n < links.size(); ++n)
            f.nLink[n] = links[n];
        kernel.D_SetPreFilter(&f);
    }
    int Accepts(const TAG_EV_DATA_OUT& hit) { return Data().PreFilterAccepts(hit); }
};

TEST_F(PreFilter, TheActionKeepsTheHitsThatSatisfyOrThoseThatDoNot)
{
    Use({Row(kAmpAdc, {{3, 100, 200}})});
    EXPECT_EQ(Accepts(Hit(0, 150)), 1);
    EXPECT_EQ(Accepts(Hit(0, 250)), 0);
    EXPECT_EQ(Accepts(Hit(0, 100)), 1); // bounds inclusive
    Use({Row(kAmpAdc, {{3, 100, 200}})}, {}, 0);
    EXPECT_EQ(Accepts(Hit(0, 150)), 0);
    EXPECT_EQ(Accepts(Hit(0, 250)), 1);
    // Not in use: everything passes.
    Data().m_bUsePrefilter = 0;
    EXPECT_EQ(Accepts(Hit(0, 150)), 1);
}

TEST_F(PreFilter, TheFirstUsedRowStartsAnAndChain)
{
    // Rows 1 and 2 free, row 3 used with link OR: evaluated as if the link were AND.
    Use({TAGFilterCond{}, TAGFilterCond{}, Row(kAmpAdc, {{3, 100, 200}})}, {0, 0, 1, 0});
    EXPECT_EQ(Accepts(Hit(0, 250)), 0);
    EXPECT_EQ(Accepts(Hit(0, 150)), 1);
    // The first row's own link (left as it was by the editor) joins it to nothing.
    Use({Row(kAmpAdc, {{3, 100, 200}})}, {1, 0, 0, 0});
    EXPECT_EQ(Accepts(Hit(0, 250)), 0);
}

TEST_F(PreFilter, RowsAreJoinedByTheirLinksInOrder)
{
    // Duration up to 50 OR counts from 10.
    Use({Row(kDuration, {{2, 0, 50}}), Row(kCounts, {{1, 10, 0}})}, {0, 1});
    EXPECT_EQ(Accepts(Hit(0, 100, 100, 12)), 1);
    EXPECT_EQ(Accepts(Hit(0, 100, 100, 5)), 0);
    EXPECT_EQ(Accepts(Hit(0, 100, 40, 5)), 1);
    // Channel 2 (index 1) AND amplitude from 100.
    Use({Row(kChannel, {{3, 2, 2}}), Row(kAmpAdc, {{1, 100, 0}})}, {0, 0});
    EXPECT_EQ(Accepts(Hit(1, 150)), 1);
    EXPECT_EQ(Accepts(Hit(0, 150)), 0);
    EXPECT_EQ(Accepts(Hit(1, 50)), 0);
}

TEST_F(PreFilter, RangesAndHitParameters)
{
    TAG_EV_DATA_OUT flagged = Hit(0, 150);
    flagged.wFlagsB = 0x4 | (7 << 4); // flag D set, location bits 7
    flagged.nResult[1] = -25;
    struct {
        const char* what;
        TAGFilterCond row;
        TAG_EV_DATA_OUT hit;
        int accepted;
    } cases[] = {
        {"two ranges, in the second", Row(kAmpAdc, {{3, 0, 10}, {3, 140, 160}}), Hit(0, 150), 1},
        {"two ranges, between", Row(kAmpAdc, {{3, 0, 10}, {3, 160, 170}}), Hit(0, 150), 0},
        {"no range used never holds", Row(kAmpAdc, {}), Hit(0, 150), 0},
        {"flag D", Row(18, {}), flagged, 1},
        {"flag A", Row(17, {}), flagged, 0},
        {"location bits", Row(23, {{3, 7, 7}}), flagged, 1},
        {"second result value", Row(21, {{2, 0, -20}}), flagged, 1},
        {"always", Row(59, {}), Hit(0, 150), 1},
        {"only located events", Row(60, {}), Hit(0, 150), 0},
        {"unknown parameter", Row(999, {{3, 0, 1e9}}), Hit(0, 150), 0},
    };
    for (const auto& c : cases) {
        Use({c.row});
        EXPECT_EQ(Accepts(c.hit), c.accepted) << c.what;
    }
    // The amplitude in dB is the hardware manager's exact amplitude of the hit.
    const double db = Hard().Calc_Exact_Amp_dB(&cases[0].hit);
    Use({Row(kAmpDb, {{3, db - 0.01, db + 0.01}})});
    EXPECT_EQ(Accepts(Hit(0, 150)), 1);
    EXPECT_EQ(Accepts(Hit(0, 300)), 0);
}

TEST_F(PreFilter, WhatHappensToARejectedHit)
{
    TAGPreFilterData f{};
    f.nDisplayFlag = 1;
    f.nFileFlag = 0x100; // only the low byte counts
    kernel.D_SetPreFilter(&f);
    EXPECT_TRUE(Data().PreFilterNoStore());
    EXPECT_FALSE(Data().PreFilterNoWrite());
    f.nFileFlag = 1;
    f.nDisplayFlag = 0;
    kernel.D_SetPreFilter(&f);
    EXPECT_FALSE(Data().PreFilterNoStore());
    EXPECT_TRUE(Data().PreFilterNoWrite());
}

// ---- Loaded into the simulated devices ----------------------------------------------------------

const char kBoard[] = R"(
[simulation]
transport = controller
seed = 7
interval_ms = 500
[object]
shape = plate
width = 1.0
height = 1.0
velocity = 3000
attenuation = 3
[device]
kind = 3
channels = 4
ch1 = 0.1, 0.1
ch2 = 0.9, 0.1
ch3 = 0.1, 0.9
ch4 = 0.9, 0.9
[source]
x = 0.4
y = 0.5
rate = 60
amplitude = 80
[source]
x = 0.7
y = 0.3
rate = 40
amplitude = 75
)";

class PreFilterDevices : public PreFilter
{
protected:
    void SetUp() override
    {
        PreFilter::SetUp();
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetScenarioText(kBoard), 0);
        ZKD_Sim_SetSpeed(0.0);
        ZKD_TARGETS targets{{nullptr, nullptr, nullptr}, {0, 0, 0}};
        ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
        ASSERT_EQ(ZKD_Drv_M_Init(0, &targets), 0);
        ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    }
    void TearDown() override
    {
        ZKD_Sim_Shutdown();
        platform::PumpMessages();
        PreFilter::TearDown();
    }
    // The amplitudes of the hits of the next simulated seconds, per channel on the device (1-4).
    std::map<uint16_t, std::vector<uint16_t>> Hits(uint32_t ms = 3000)
    {
        std::map<uint16_t, std::vector<uint16_t>> out;
        std::vector<uint8_t> buffer(0x10000);
        for (uint32_t t = 0; t < ms; t += 50) {
            EXPECT_EQ(ZKD_Sim_Advance(50000), 0);
            for (;;) {
                uint32_t count = 0;
                EXPECT_EQ(ZKD_Drv_M_GetData(0, buffer.data(), uint32_t(buffer.size()), &count), 0);
                if (count == 0)
                    break;
                for (uint32_t i = 0; i < count; ++i) {
                    const uint8_t* r = buffer.data() + 32 * i;
                    uint16_t type, channel, amp;
                    std::memcpy(&type, r + 4, 2);
                    std::memcpy(&channel, r, 2);
                    std::memcpy(&amp, r + 16, 2);
                    if (type == 0xAF01)
                        out[channel].push_back(amp);
                }
            }
        }
        return out;
    }
    static uint16_t Max(const std::vector<uint16_t>& v)
    {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    }
};

TEST_F(PreFilterDevices, TheDevicesDropTheHitsOutsideTheAmplitudeRange)
{
    // Keep 0 to 2000; rejected hits neither shown nor written (display and file flags): the devices
    // drop them.
    Use({Row(kAmpAdc, {{3, 0, 2000}})});
    Data().m_PreFilter.nDisplayFlag = 1;
    Data().m_PreFilter.nFileFlag = 1;
    kernel.D_StartPreFilter();
    size_t n = 0;
    for (const auto& [channel, amps] : Hits()) {
        n += amps.size();
        EXPECT_LE(Max(amps), 2000) << channel;
    }
    EXPECT_GT(n, 20u);

    // Without both flags the devices only mark: every hit comes, large ones too.
    Data().m_PreFilter.nDisplayFlag = 0;
    kernel.D_StartPreFilter();
    uint16_t largest = 0;
    for (const auto& [channel, amps] : Hits())
        largest = std::max(largest, Max(amps));
    EXPECT_GT(largest, 2000);
}

TEST_F(PreFilterDevices, AnAmplitudeInDecibelsBecomesEachChannelsAdcLimit)
{
    // Only an upper bound in dB: lower 0 and the converted upper bound, per channel.
    const double db = Hard().Calc_Amp_dB(2000.0, 0, 0, 0);
    Use({Row(kAmpDb, {{2, 0, db}})});
    Data().m_PreFilter.nDisplayFlag = 1;
    Data().m_PreFilter.nFileFlag = 1;
    kernel.D_StartPreFilter();
    const uint32_t limit = Hard().Calc_Amp_ADC(db, 0, 1.0);
    EXPECT_GE(limit, 2000u); // widened outwards by the extra dB
    size_t n = 0;
    for (const auto& [channel, amps] : Hits()) {
        n += amps.size();
        EXPECT_LE(Max(amps), limit) << channel;
    }
    EXPECT_GT(n, 20u);

    // A channel's gain changed: its ranges alone are sent again.
    const double lower = Hard().Calc_Amp_dB(500.0, 0, 0, 0);
    Data().m_PreFilter.Cond[0].dMax[0] = lower;
    Data().ApplyPreFilterRanges(0);
    const uint32_t limit0 = Hard().Calc_Amp_ADC(lower, 0, 1.0);
    const auto hits = Hits(4000);
    ASSERT_TRUE(hits.count(1));
    EXPECT_LE(Max(hits.at(1)), limit0);
    uint16_t others = 0;
    for (const auto& [channel, amps] : hits)
        if (channel != 1)
            others = std::max(others, Max(amps));
    EXPECT_GT(others, limit0);
    EXPECT_LE(others, limit);
}

TEST_F(PreFilterDevices, NothingIsLoadedWhileThePreFilterIsNotInUse)
{
    Use({Row(kAmpAdc, {{3, 0, 10}})});
    Data().m_PreFilter.nDisplayFlag = 1;
    Data().m_PreFilter.nFileFlag = 1;
    Data().m_bUsePrefilter = 0;
    kernel.D_StartPreFilter();
    uint16_t largest = 0;
    for (const auto& [channel, amps] : Hits())
        largest = std::max(largest, Max(amps));
    EXPECT_GT(largest, 10);
}

} // namespace
