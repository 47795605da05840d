// The record stream of running devices, read by the offsets of the record tables: common head,
// hit fields, start number, averages and noise in pairs per interval, timer and parametric
// records, restart and enable events, determinism for a seed.
#include "DriverHarness.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{

// A board and a network module line on one plate, busy sources, a pressure ramp.
const char kPlate[] = R"(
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
[device]
kind = 6
channels = 2
ch1 = 0.5, 0.2
ch2 = 0.5, 0.8
[source]
x = 0.4
y = 0.5
rate = 40
amplitude = 80
[source]
x = 0.7
y = 0.3
rate = 20
amplitude = 75
[load]
input = 1
curve = 0:0, 10:1000
)";

uint32_t Ticks(const Record& r)
{
    return U16(r, 10) | (static_cast<uint32_t>(U16(r, 12)) << 16);
}

} // namespace

using StreamTest = DriverTest;

TEST_F(StreamTest, RunningDevicesStreamRecordsOfTheTables)
{
    ASSERT_TRUE(Open(kPlate));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    const auto records = Run(2000);
    const auto hits = OfType(records, 0xAF01);
    ASSERT_GT(hits.size(), 50u);
    const std::set<uint16_t> known = {0xAF01, 0xAF11, 0xAF21, 0xAF31, 0xAF41, 0xAF51, 0xAF61, 0xAF71, 0xAF81};
    for (const auto& r : records)
        EXPECT_TRUE(known.count(U16(r, 4))) << std::hex << U16(r, 4);

    for (const auto& h : hits) {
        const uint16_t module = U16(h, 2), channel = U16(h, 0);
        ASSERT_TRUE(module == 1 || module == 2);
        // The board's channels 1-4, the line's modules 2-3 (its controller is module 1).
        EXPECT_GE(channel, module == 1 ? 1 : 2);
        EXPECT_LE(channel, module == 1 ? 4 : 3);
        EXPECT_EQ(U32(h, 0), (static_cast<uint32_t>(module) << 16) | channel) << "the address word";
        const uint16_t ext = U16(h, 30);
        EXPECT_EQ(ext >> 13, 1) << "first start";
        const uint16_t duration = U16(h, 14), amplitude = U16(h, 16), rise = U16(h, 18), counts = U16(h, 20);
        EXPECT_GE(duration, 1);
        EXPECT_LE(rise, duration);
        EXPECT_GE(counts, 1);
        EXPECT_GE(amplitude, 33) << "at or above the default threshold";
        if (module == 1) {
            // Old form: 16-bit values, raw energy in three digits, time in ms + us.
            EXPECT_LT(U16(h, 8), 1000) << "microseconds within the millisecond";
            const uint64_t raw = U16(h, 22) + (uint64_t(U16(h, 24)) << 16) + (uint64_t(U16(h, 26)) << 32);
            EXPECT_GT(raw, 0u);
        } else {
            // Network form: energy as mantissa and exponent, amplitude high bit in the extension.
            const uint32_t v = U16(h, 24) | (uint32_t(U16(h, 26)) << 16);
            EXPECT_GT(v >> 5, 0u);
            EXPECT_EQ(ext & 0x8, 0) << "amplitudes below 65536";
            EXPECT_EQ(U16(h, 22), 2 * counts) << "second count: both polarities";
        }
    }
    // Hits of one channel never overlap (dead time) and come in time order.
    std::map<uint32_t, double> last;
    for (const auto& h : hits) {
        const bool board = U16(h, 2) == 1;
        const double t = board ? Ticks(h) * 1000.0 + U16(h, 8) : (Ticks(h) * 65536.0 + U16(h, 8)) / 10.0;
        auto it = last.find(U32(h, 0));
        if (it != last.end()) {
            EXPECT_GT(t, it->second);
        }
        last[U32(h, 0)] = t;
    }
}

TEST_F(StreamTest, AveragesAndNoisePairPerIntervalAndChannel)
{
    ASSERT_TRUE(Open(kPlate));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    // Switch channel 2 of the board off: it is not running, so it sends neither.
    ASSERT_EQ(Command(0, 1, 2, 4), 0);
    const auto records = Run(2100);
    std::map<uint32_t, std::vector<uint32_t>> avgKeys, noiseKeys;
    std::map<uint32_t, uint32_t> hitsPerChannel, reportedHits;
    for (const auto& r : records) {
        if (U16(r, 4) == 0xAF51)
            avgKeys[U32(r, 0)].push_back(U32(r, 8));
        if (U16(r, 4) == 0xAF31) {
            noiseKeys[U32(r, 0)].push_back(U32(r, 8));
            reportedHits[U32(r, 0)] += U16(r, 18);
            EXPECT_EQ(U16(r, 12), 1) << "one noise measurement";
            EXPECT_EQ(U16(r, 30) >> 13, 1) << "start number";
        }
        if (U16(r, 4) == 0xAF01)
            ++hitsPerChannel[U32(r, 0)];
    }
    EXPECT_EQ(avgKeys.size(), 5u) << "four board channels, one off, and two module channels";
    EXPECT_EQ(avgKeys.count((1u << 16) | 2), 0u);
    for (const auto& [address, keys] : avgKeys) {
        SCOPED_TRACE(address);
        EXPECT_EQ(keys.size(), 4u) << "2.1 s of 0.5 s intervals";
        EXPECT_EQ(keys, noiseKeys[address]) << "the same interval key in both halves";
        EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end()) == keys.end()) << "keys differ";
    }
    // Board intervals are keyed in milliseconds.
    EXPECT_EQ(avgKeys[(1u << 16) | 1].front(), 500u);
    // The hit counts of the noise records add up to the hits delivered in those intervals (all
    // hits of the four intervals have been read: the last interval ended before 2.1 s).
    for (const auto& [address, n] : reportedHits)
        EXPECT_LE(n, hitsPerChannel[address]) << address;
}

TEST_F(StreamTest, StartNumberAdvancesWithEveryStartAndFollowsCommand20)
{
    ASSERT_TRUE(Open(kPlate));
    for (uint16_t expected : {1, 2, 3}) {
        ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
        const auto hits = OfType(Run(600), 0xAF01);
        ASSERT_FALSE(hits.empty());
        for (const auto& h : hits)
            EXPECT_EQ(U16(h, 30) >> 13, expected);
        ASSERT_EQ(ZKD_Drv_M_Stop(0, 0), 0);
        Run(100);
    }
    // The start counter the kernel sends with module command 20 wins.
    ASSERT_EQ(Command(0, 2, 0, 20, {6}), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    const auto hits = OfType(Run(600), 0xAF01);
    size_t moduleHits = 0;
    for (const auto& h : hits)
        if (U16(h, 2) == 2) {
            EXPECT_EQ(U16(h, 30) >> 13, 6);
            ++moduleHits;
        }
    EXPECT_GT(moduleHits, 0u);
}

TEST_F(StreamTest, DeviceRestartAndReloginAskToBeEnabled)
{
    ASSERT_TRUE(Open(kPlate));
    Advance(500);
    log.events.clear();
    ASSERT_EQ(ZKD_Drv_M_Start(0, 1u << 16), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 2u << 16), 0);
    Advance(200);
    ASSERT_EQ(log.Count(kErrMsg, 4116), 2u);
    EXPECT_EQ(log.events[0].word, 1u << 16);
    EXPECT_EQ(log.events[1].word, 2u << 16);
    // Enabling is acknowledged, re-login asks again, switching off is reported.
    log.events.clear();
    ASSERT_EQ(ZKD_Drv_M_Enable(0, 1u << 16), 0);
    ASSERT_EQ(ZKD_Drv_M_Relogin(0, 2u << 16), 0);
    ASSERT_EQ(ZKD_Drv_M_Disable(0, 1u << 16), 0);
    Advance(200);
    EXPECT_EQ(log.Count(kErrMsg, 5120), 1u);
    EXPECT_EQ(log.Count(kErrMsg, 4116), 1u);
    EXPECT_EQ(log.Count(kErrMsg, 4112), 1u);
    // A switched-off device does not take part in the next start.
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    for (const auto& r : Run(700))
        EXPECT_NE(U16(r, 2), 1) << "record of the switched-off board";
}

TEST_F(StreamTest, TimerAndParametricRecordsFollowTheLoadingCurve)
{
    ASSERT_TRUE(Open(kPlate));
    ASSERT_EQ(ZKD_Drv_M_SetPSpeed(0, 1u << 16, 1, 20), 0); // 20 Hz
    ASSERT_EQ(ZKD_Drv_M_PStart(0, 1u << 16, 1), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    const auto records = Run(3050);
    const auto timers = OfType(records, 0xAF11);
    EXPECT_EQ(timers.size(), 6u) << "one per second from each of two devices";
    for (const auto& t : timers)
        EXPECT_EQ(U16(t, 24) >> 8, 0) << "status good";
    const auto params = OfType(records, 0xAF41);
    ASSERT_GE(params.size(), 55u);
    ASSERT_LE(params.size(), 61u);
    // Value = 1.563 x raw - 3200 follows the ramp of 100 per second.
    double first = 1.563 * U16(params.front(), 22) - 3200.0;
    double last = 1.563 * U16(params.back(), 22) - 3200.0;
    EXPECT_NEAR(first, 5.0, 3.0);
    EXPECT_NEAR(last, 305.0, 3.0);
    EXPECT_EQ(U16(params.front(), 20), 1) << "sample weight";
    EXPECT_EQ(U32(params.front(), 0), (1u << 16) | 1);
}

TEST_F(StreamTest, SameSeedGivesTheSameStream)
{
    std::vector<Record> runs[3];
    for (int i = 0; i < 3; ++i) {
        ZKD_Sim_Shutdown();
        if (i == 2)
            ZKD_Sim_SetSeed(8);
        ASSERT_TRUE(Open(kPlate)); // a seed set before overrides the scenario's
        ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
        // Different step sizes: the stream must not depend on how the time is advanced.
        for (int k = 0; k < 20; ++k) {
            Advance(i == 1 ? 37.0 : 100.0);
            auto part = Drain();
            runs[i].insert(runs[i].end(), part.begin(), part.end());
        }
        if (i == 1) {
            Advance(2000 - 20 * 37.0);
            auto part = Drain();
            runs[i].insert(runs[i].end(), part.begin(), part.end());
        }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
        ASSERT_EQ(runs[0][i], runs[1][i]) << "record " << i << " of type " << std::hex << U16(runs[0][i], 4);
    EXPECT_NE(runs[0], runs[2]);
}

TEST_F(StreamTest, StressStreamsFullBuffersWithIntervals)
{
    ASSERT_TRUE(Open(kPlate));
    ASSERT_EQ(ZKD_Sim_SetStress(1), 0);
    // Intervals of 10 ms (command 22: units of 80 us), so that a short read crosses many.
    ASSERT_EQ(Command(0, 1, 0, 22, {125}), 0);
    ASSERT_EQ(Command(0, 2, 0, 22, {125}), 0);
    Advance(100);
    Drain();
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    std::vector<uint8_t> buffer(0x10000);
    size_t hits = 0, averages = 0, noise = 0;
    for (int i = 0; i < 400; ++i) {
        uint32_t count = 0;
        ASSERT_EQ(ZKD_Drv_M_GetData(0, buffer.data(), 0x10000, &count), 0);
        ASSERT_EQ(count, 0x10000u / 32) << "as fast as it is read";
        for (uint32_t k = 0; k < count; ++k) {
            const uint16_t type = U16(buffer.data(), 32 * k + 4);
            hits += type == 0xAF01;
            averages += type == 0xAF51;
            noise += type == 0xAF31;
        }
    }
    EXPECT_GT(hits, 800000u);
    EXPECT_GT(averages, 0u);
    EXPECT_EQ(averages, noise);
}

TEST_F(StreamTest, ScenarioFailureIsReportedByStatusAndEvent)
{
    ASSERT_TRUE(Open(R"(
[simulation]
timer_ms = 500
[device]
kind = 3
channels = 2
fail_after = 1.2
fail_status = 0x12
)"));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    const auto records = Run(3000);
    const auto timers = OfType(records, 0xAF11);
    ASSERT_EQ(timers.size(), 4u) << "0.5 s and 1 s good, then the failure twice";
    EXPECT_EQ(U16(timers[1], 24) >> 8, 0);
    EXPECT_EQ(U16(timers[2], 24) >> 8, 0x12);
    EXPECT_EQ(U16(timers[3], 24) >> 8, 0x12);
    EXPECT_EQ(log.Count(kErrMsg, 4115), 1u);
    // Nothing more from the failed board.
    double lastTimeMs = 0;
    for (const auto& r : records)
        if (U16(r, 4) == 0xAF01)
            lastTimeMs = std::max(lastTimeMs, double(U32(r, 10)));
    EXPECT_LT(lastTimeMs, 1600.0);
}

TEST_F(StreamTest, RealTimeClockRunsWithoutBeingAdvanced)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kPlate), 0);
    // Twenty times real time: the check ends soon, and a slow build (sanitizers, a busy machine)
    // still simulates faster than the clock runs.
    ASSERT_EQ(ZKD_Sim_SetSpeed(20.0), 0);
    ZKD_TARGETS targets{{nullptr, log.GetSafeHwnd(), log.GetSafeHwnd()}, {0, kSdoMsg, kErrMsg}};
    ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
    ASSERT_EQ(ZKD_Drv_M_Init(0, &targets), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 1u << 16), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    // Not a timing check: the guard only stops a hang.
    bool seen = false;
    std::vector<Record> records;
    for (int i = 0; i < 20000 && !(seen && OfType(records, 0xAF51).size() >= 6); ++i) {
        platform::PumpMessages();
        seen = log.Count(kErrMsg, 4116) > 0;
        auto part = Drain();
        records.insert(records.end(), part.begin(), part.end());
        platform::Sleep(1);
    }
    EXPECT_TRUE(seen);
    EXPECT_GE(OfType(records, 0xAF51).size(), 6u);
    uint64_t us = 0;
    ASSERT_EQ(ZKD_Sim_GetTime(&us), 0);
    EXPECT_GT(us, 500000u);
}

TEST_F(StreamTest, HardwarePrefilterDropsTheHitsItRejects)
{
    ASSERT_TRUE(Open(kPlate));
    // Row 0: amplitude (type 2) from 0 to 2000; keep the hits that satisfy it (1), drop others (+4).
    ASSERT_EQ(ZKD_Drv_M_PrefPrmType(0, 0, 0, 2), 0);
    ASSERT_EQ(ZKD_Drv_M_PrefPrmRange(0, 0, 0, 0, 2000), 0);
    ASSERT_EQ(ZKD_Drv_M_PrefFlags(0, 0, 5), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    auto hits = OfType(Run(1500), 0xAF01);
    ASSERT_FALSE(hits.empty());
    for (const auto& h : hits)
        EXPECT_LE(U16(h, 16), 2000);
    // Keeping the others instead (3 + 4), and a reset lets everything through again.
    ASSERT_EQ(ZKD_Drv_M_PrefFlags(0, 0, 7), 0);
    hits = OfType(Run(1500), 0xAF01);
    ASSERT_FALSE(hits.empty());
    for (const auto& h : hits)
        EXPECT_GT(U16(h, 16), 2000);
    ASSERT_EQ(ZKD_Drv_M_PrefReset(0, 0), 0);
    hits = OfType(Run(3000), 0xAF01);
    bool low = false, high = false;
    for (const auto& h : hits)
        (U16(h, 16) > 2000 ? high : low) = true;
    EXPECT_TRUE(low && high);
}
