// The settings file: its errors are refused, the default is used without one, and "none" asks
// for no devices; the true source positions are handed out for checks.
#include "DriverHarness.h"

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
