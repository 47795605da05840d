// Discovery as the hardware manager does it: transport probing, the information items of the
// driver and of each device, and the enhanced network inputs reporting their modules.
#include "DriverHarness.h"

namespace
{

const char kTwoBoards[] = R"(
[simulation]
transport = controller
[device]
kind = 3
channels = 8
[device]
kind = 2
channels = 4
)";

const char kNetworkLine[] = R"(
[simulation]
transport = network
[device]
kind = 6
channels = 3
)";

const char kEnhanced[] = R"(
[simulation]
transport = enhanced
[device]
kind = 6
input = 2
address = 5
channels = 2
ip = 10.0.0.7
[device]
kind = 6
input = 2
address = 6
channels = 2
)";

struct Answer {
    int32_t result;
    uint32_t value;
    std::string text;
    uint32_t length;
};

Answer Info(uint32_t input, uint32_t address, uint32_t code)
{
    uint8_t buffer[300] = {};
    Answer a{};
    a.result = ZKD_Drv_M_GetInfo(input, address, code, 0, buffer, sizeof buffer, &a.length);
    a.value = U32(buffer, 8);
    a.text = reinterpret_cast<const char*>(buffer + 12);
    return a;
}

} // namespace

using DiscoveryTest = DriverTest;

TEST_F(DiscoveryTest, ControllerTransportAnswersDriverAndDeviceItems)
{
    ASSERT_TRUE(Open(kTwoBoards, 2));
    EXPECT_EQ(Info(0, 0, 0x40010).result, 0);
    EXPECT_GE(Info(0, 0, 0x40010).value, 32u) << "the handlers read up to offset 31";
    EXPECT_GE(Info(0, 0, 0x40020).value, 20u + 2u * 4000u) << "an oscillogram block must fit";
    EXPECT_EQ(Info(0, 0, 0x101001).value, 2u);
    const Answer version = Info(0, 0, 2);
    EXPECT_EQ(version.result, 0);
    EXPECT_GT(version.value, 0x1020000u) << "module reports are only asked of newer drivers";
    EXPECT_FALSE(version.text.empty());

    // Per device: controller version with text, type code, line login, clock.
    struct Expect {
        uint32_t device;
        uint32_t type;
        uint32_t modules;
    };
    for (const Expect e : {Expect{1, 0xAF08, 8}, Expect{2, 0xAF02, 4}}) {
        SCOPED_TRACE(e.device);
        const Answer ctl = Info(0, e.device << 16, 3);
        EXPECT_EQ(ctl.result, 0);
        EXPECT_FALSE(ctl.text.empty());
        EXPECT_EQ(ctl.length, 12u + ctl.text.size() + 1);
        EXPECT_EQ(Info(0, e.device << 16, 0x102021).value, e.type);
        EXPECT_EQ(Info(0, e.device << 16, 0x102010).value, e.modules);
        const Answer clock = Info(0, e.device << 16, 0x10C101);
        EXPECT_EQ(clock.result, 0);
        EXPECT_EQ(1000000u / clock.value, 1000u) << "time quantum of tenth-microsecond stamps";
    }
    // An item a device lacks is 0x1003, an absent device another failure.
    EXPECT_EQ(Info(0, 1u << 16, 0x7777).result, 0x1003);
    EXPECT_NE(Info(0, 3u << 16, 3).result, 0);
    EXPECT_NE(Info(0, 3u << 16, 3).result, 0x1003);
    // Channel items of the set-up: radio number with its second word, time offset.
    EXPECT_EQ(Info(0, (1u << 16) | 3, 0x10D001).result, 0);
    EXPECT_EQ(Info(0, (1u << 16) | 3, 0x10D101).result, 0);
    EXPECT_NE(Info(0, (1u << 16) | 9, 0x10D101).result, 0) << "channel 9 of an 8-channel board";
}

TEST_F(DiscoveryTest, ProbingFindsOnlyTheScenarioTransport)
{
    // The hardware manager tries 2, then 3, then 5 with DLL(0) between tries.
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kNetworkLine), 0);
    ZKD_TARGETS targets{{nullptr, log.GetSafeHwnd(), log.GetSafeHwnd()}, {0, kSdoMsg, kErrMsg}};
    ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
    EXPECT_NE(ZKD_Drv_M_Init(0, &targets), 0);
    ASSERT_EQ(ZKD_Drv_M_DLL(0), 0);
    ASSERT_EQ(ZKD_Drv_M_DLL(3), 0);
    EXPECT_EQ(ZKD_Drv_M_Init(0, &targets), 0);
    EXPECT_EQ(Info(0, 0, 0x101001).value, 1u);
    EXPECT_EQ(Info(0, 1u << 16, 0x102021).value, 0xAF51u);
    // A network controller counts itself on its line.
    EXPECT_EQ(Info(0, 1u << 16, 0x102010).value, 4u);
}

TEST_F(DiscoveryTest, NoDevicesMeansNoTransportAnswers)
{
    for (uint32_t mode : {2u, 3u, 5u}) {
        SCOPED_TRACE(mode);
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetScenarioFile("none"), 0);
        ZKD_TARGETS targets{};
        ASSERT_EQ(ZKD_Drv_M_DLL(mode), 0);
        EXPECT_NE(ZKD_Drv_M_Init(0, &targets), 0);
    }
}

TEST_F(DiscoveryTest, BoardsReportTheirLoadingAfterInit)
{
    ASSERT_TRUE(Open(kTwoBoards, 2));
    Advance(500);
    // Only the kind-3 board loads firmware; the kind-2 board has nothing to load.
    EXPECT_EQ(log.Count(kErrMsg, 0x2021), 1u);
    EXPECT_GE(log.Count(kErrMsg, 0x2020), 1u);
    size_t lastStep = 0, done = 0;
    for (size_t i = 0; i < log.events.size(); ++i) {
        if (log.events[i].code == 0x2020)
            lastStep = i;
        if (log.events[i].code == 0x2021) {
            done = i;
            EXPECT_EQ(log.events[i].word >> 16, 1u);
        }
    }
    EXPECT_LT(lastStep, done) << "the steps come before the end of loading";
}

TEST_F(DiscoveryTest, EnhancedInputsConnectAndAnswerByPackets)
{
    ASSERT_TRUE(Open(kEnhanced, 5));
    // Connect input 2 to the address the scenario gives.
    const uint8_t connect[6] = {16, 0, 10, 0, 0, 7};
    uint8_t id[4] = {};
    ASSERT_EQ(ZKGM_M_Ctrl(2, 8, 0, 6, connect, id), 0);
    EXPECT_EQ(ZKGM_M_Ctrl(9, 8, 0, 6, connect, id), 0x1002);
    Advance(100);
    EXPECT_EQ(netEvents[2].Wait(0), WAIT_OBJECT_0) << "the input's event tells the reader";
    auto packets = Packets(2);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].kind, 9);
    ASSERT_GE(packets[0].data.size(), 12u);
    EXPECT_EQ(packets[0].data[4], 12) << "connection established";
    ASSERT_EQ(BE16(packets[0].data.data(), 6), 2u);
    EXPECT_EQ(BE16(packets[0].data.data(), 8), 5u);
    EXPECT_EQ(BE16(packets[0].data.data(), 10), 6u);
    // Then each controller's name, unasked.
    for (size_t k = 1; k < 3; ++k) {
        EXPECT_EQ(packets[k].kind, 17);
        EXPECT_EQ(packets[k].source, uint32_t(4 + k) << 16);
        EXPECT_EQ(BE32(packets[k].data.data(), 0), 0x102020u);
        EXPECT_EQ(BE32(packets[k].data.data(), 4), 0u) << "result";
    }

    // Device items come back as information packets (kind 17, big-endian).
    EXPECT_EQ(Info(2, 0, 0x40020).result, 0);
    EXPECT_EQ(Info(2, 5u << 16, 3).result, 0x1003);
    EXPECT_EQ(Info(2, 5u << 16, 0x102021).result, 0x1003);
    Advance(100);
    packets = Packets(2);
    ASSERT_EQ(packets.size(), 2u);
    for (const auto& p : packets) {
        EXPECT_EQ(p.kind, 17);
        EXPECT_EQ(p.source, 5u << 16);
        ASSERT_GE(p.data.size(), 20u);
        EXPECT_EQ(BE32(p.data.data(), 4), 0u) << "result";
    }
    EXPECT_EQ(BE32(packets[0].data.data(), 0), 3u);
    EXPECT_STRNE(reinterpret_cast<const char*>(packets[0].data.data() + 20), "");
    EXPECT_EQ(BE32(packets[1].data.data(), 0), 0x102021u);
    EXPECT_EQ(BE32(packets[1].data.data(), 16), 0xAF51u);

    // An input without a network device, and a disconnection, report the connection lost.
    ASSERT_EQ(ZKGM_M_Ctrl(4, 8, 0, 6, connect, id), 0);
    const uint8_t disconnect[6] = {8, 0, id[0], id[1], id[2], id[3]};
    ASSERT_EQ(ZKGM_M_Ctrl(2, 8, 0, 6, disconnect, nullptr), 0);
    Advance(100);
    for (uint32_t input : {2u, 4u}) {
        packets = Packets(input);
        ASSERT_EQ(packets.size(), 1u) << input;
        EXPECT_EQ(packets[0].kind, 9);
        EXPECT_EQ(packets[0].data[4], 13);
    }
}
