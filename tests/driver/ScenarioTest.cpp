// The settings file: its errors are refused, the default is used without one, and "none" asks
// for no devices; the true source positions are handed out for checks.
#include "DriverHarness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

using ScenarioTest = DriverTest;

TEST_F(ScenarioTest, MalformedSettingsAreRefused)
{
    const char* bad[] = {
        "[nosuch]\n",
        "[device]\nkind = 9\n",
        "[device]\nchannels = 2\nch3 = 1, 1\n",
        "[device]\nchannels = 2\nch1 = 1\n",
        "[device]\nchannels = 2\ndeaf_channels = 3\n",
        "[object]\nvelocity = fast\n",
        "[object]\nshape = cube\n",
        "key = value\n",
        "[source]\nrate = -1\n",
        "[load]\ncurve = 5:1, 3:2\n",
        "[simulation]\ntransport = serial\n",
        "[device]\nchannels = 2\n[device]\naddress = 1\n",
        "[device]\ninput = 2\n",
        "[device\n",
        "[device]\nkind 3\n",
        "[outage]\ninput = 9\n",
        "[outage]\nat = 5\nback = 4\n",
        "[outage]\nwhen = 5\n",
    };
    for (const char* text : bad)
        EXPECT_NE(ZKD_Sim_SetScenarioText(text), 0) << text;
    EXPECT_EQ(ZKD_Sim_SetScenarioText("# only a comment\n[simulation]\nseed = 0x10 ; hex\n"), 0);
    EXPECT_NE(ZKD_Sim_SetScenarioFile("/nonexistent/file.ini"), 0);
}

TEST_F(ScenarioTest, DefaultIsOneEightChannelBoardWithSourcesAndALoad)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(nullptr), 0);
    ZKD_Sim_SetSpeed(0.0);
    ZKD_TARGETS targets{{nullptr, log.GetSafeHwnd(), log.GetSafeHwnd()}, {0, kSdoMsg, kErrMsg}};
    ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
    ASSERT_EQ(ZKD_Drv_M_Init(0, &targets), 0);
    uint8_t buffer[300];
    uint32_t n = 0;
    ASSERT_EQ(ZKD_Drv_M_GetInfo(0, 0, 0x101001, 0, buffer, sizeof buffer, &n), 0);
    EXPECT_EQ(U32(buffer, 8), 1u);
    ASSERT_EQ(ZKD_Drv_M_GetInfo(0, 1u << 16, 0x102010, 0, buffer, sizeof buffer, &n), 0);
    EXPECT_EQ(U32(buffer, 8), 8u);
    uint32_t sources = 0;
    ASSERT_EQ(ZKD_Sim_GetSourceCount(&sources), 0);
    EXPECT_GE(sources, 2u);
    ZKD_SIM_SOURCE s{};
    ASSERT_EQ(ZKD_Sim_GetSource(0, &s), 0);
    EXPECT_GT(s.rateHz, 0.0);
    EXPECT_NE(ZKD_Sim_GetSource(sources, &s), 0);
    // It produces hits on the plate.
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    EXPECT_FALSE(OfType(Run(3000), 0xAF01).empty());
}

TEST_F(ScenarioTest, FileNamesAnotherSystem)
{
    const std::string path = ::testing::TempDir() + "zk_driver_scenario.ini";
    {
        std::ofstream f(path);
        f << "[simulation]\ntransport = network\n[device]\nkind = 6\nchannels = 5\n";
    }
    ASSERT_EQ(ZKD_Sim_SetScenarioFile(path.c_str()), 0);
    std::remove(path.c_str());
    ZKD_TARGETS targets{};
    ASSERT_EQ(ZKD_Drv_M_DLL(3), 0);
    ASSERT_EQ(ZKD_Drv_M_Init(0, &targets), 0);
    uint8_t buffer[300];
    uint32_t n = 0;
    ASSERT_EQ(ZKD_Drv_M_GetInfo(0, 1u << 16, 0x102010, 0, buffer, sizeof buffer, &n), 0);
    EXPECT_EQ(U32(buffer, 8), 6u) << "five modules and the controller";
}

// The sources' schedules and the loading curve count from the start of each measurement, not from
// the moment the simulation was made: a measurement started a minute later, and a second one after
// a stop, hold every source at the same times from their start, and the load starts its ramp again.
TEST_F(ScenarioTest, SourcesAndLoadCountFromEachMeasurementsStart)
{
    ASSERT_TRUE(Open(R"(
[object]
shape = plate
velocity = 3000
attenuation = 3
[device]
kind = 3
channels = 2
noise_uv = 0
ch1 = 0.5, 0.5
ch2 = 1.5, 0.5
[source]
x = 0.6
y = 0.5
period = 0.2
amplitude = 80
spread = 0
start = 1
stop = 2
[source]
x = 1.4
y = 0.5
period = 0.2
amplitude = 80
spread = 0
start = 2
stop = 3
[load]
input = 1
curve = 0:0, 10:1000
)"));
    // The operator sets things up for a minute before measuring.
    Advance(60000);
    struct SRun {
        std::vector<double> first[3]; // by channel: times from the start of the hits it heard first
        std::vector<double> load;     // the parametric values
    };
    auto measure = [this] {
        SRun run;
        EXPECT_EQ(ZKD_Drv_M_SetPSpeed(0, 1u << 16, 1, 10), 0);
        EXPECT_EQ(ZKD_Drv_M_PStart(0, 1u << 16, 1), 0);
        EXPECT_EQ(ZKD_Drv_M_Start(0, 0), 0);
        const auto records = Run(3500);
        EXPECT_EQ(ZKD_Drv_M_Stop(0, 0), 0);
        Drain();
        const auto hits = OfType(records, 0xAF01);
        // A burst reaches both sensors within a millisecond; the nearer one hears it first.
        for (size_t i = 0; i + 1 < hits.size(); i += 2) {
            const double t0 = U32(hits[i], 10) * 1000.0 + U16(hits[i], 8);
            const double t1 = U32(hits[i + 1], 10) * 1000.0 + U16(hits[i + 1], 8);
            EXPECT_LT(std::abs(t1 - t0), 1000.0);
            run.first[std::min(t0, t1) == t0 ? U16(hits[i], 0) : U16(hits[i + 1], 0)].push_back(std::min(t0, t1));
        }
        for (const auto& p : OfType(records, 0xAF41))
            run.load.push_back(1.563 * U16(p, 22) - 3200.0);
        return run;
    };
    const SRun later = measure();
    Advance(5000);
    const SRun again = measure();
    for (const SRun* run : {&later, &again}) {
        // Source 1 (nearer to sensor 1) at 1.1, 1.3, ... 1.9 s; source 2 at 2.1 ... 2.9 s.
        ASSERT_EQ(run->first[1].size(), 5u);
        ASSERT_EQ(run->first[2].size(), 5u);
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_NEAR(run->first[1][k], 1.1e6 + 0.2e6 * double(k), 100.0) << k;
            EXPECT_NEAR(run->first[2][k], 2.1e6 + 0.2e6 * double(k), 100.0) << k;
        }
        // The ramp of 100 a second from 0 at the start.
        ASSERT_GE(run->load.size(), 30u);
        EXPECT_NEAR(run->load.front(), 10.0, 3.0);
        EXPECT_NEAR(run->load.back(), 350.0, 3.0);
    }
    EXPECT_EQ(later.first[1], again.first[1]);
    EXPECT_EQ(later.first[2], again.first[2]);
}
