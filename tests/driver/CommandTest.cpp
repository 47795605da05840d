// Module commands as the kernel sends them through ZKD_Drv_M_SetRegs: channel replies with the
// command's code, module-level confirmations, module reports item by item, and silent modules
// and channels that answer nothing.
#include "DriverHarness.h"

namespace
{

// A line controller with three modules (channels 2-4: the controller is module 1 of its line) and
// a board of eight channels.
const char kLine[] = R"(
[simulation]
transport = controller
ack_delay_ms = 20
[device]
kind = 6
channels = 3
[device]
kind = 3
channels = 8
)";

} // namespace

using CommandTest = DriverTest;

TEST_F(CommandTest, ChannelCommandsAreConfirmedWithTheirCode)
{
    ASSERT_TRUE(Open(kLine));
    Advance(200);
    Drain();
    log.events.clear();
    // Time parameters: threshold 70000 (bit 16 in flag bit 0), duration, interval, dead time, gain.
    ASSERT_EQ(Command(0, 1, 2, 18, {70000 & 0xFFFF, 32000, 500, 100000 & 0xFFFF, 40, 0x41}), 0);
    ASSERT_EQ(Command(0, 1, 3, 4), 0);
    ASSERT_EQ(Command(0, 1, 4, 0), 0);
    ASSERT_EQ(Command(0, 1, 1, 0), zkdrv::ZKD_ERR_NO_DEVICE) << "module 1 of a line is its controller";
    ASSERT_EQ(Command(0, 1, 5, 0), zkdrv::ZKD_ERR_NO_DEVICE);
    Advance(10);
    EXPECT_TRUE(Drain().empty()) << "confirmations take a little while";
    Advance(20);
    const auto replies = OfType(Drain(), 0xAF21);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(U32(replies[0], 0), (1u << 16) | 2);
    EXPECT_EQ(U16(replies[0], 14), 18);
    EXPECT_EQ(U16(replies[0], 16), 70000 & 0xFFFF) << "D0 threshold";
    EXPECT_EQ(U16(replies[0], 22), 100000 & 0xFFFF) << "D3 dead time";
    EXPECT_EQ(U16(replies[0], 24), 40) << "D4 gain";
    EXPECT_EQ(U16(replies[0], 26), 0x41) << "D5 high bits of D0 and D3";
    EXPECT_EQ(U16(replies[1], 14), 4);
    EXPECT_EQ(U16(replies[2], 14), 0);
    EXPECT_EQ(log.events.size(), 0u) << "channel commands are confirmed in the stream only";
}

TEST_F(CommandTest, ModuleCommandsAreConfirmedAndAcknowledged)
{
    ASSERT_TRUE(Open(kLine));
    Advance(200);
    Drain();
    log.events.clear();
    // The mode-0 sequence of a device and the start commands.
    ASSERT_EQ(Command(0, 1, 0, 30, {0x15, 2, 0, 1, 0, 0, 0xFFFF}), 0);
    ASSERT_EQ(Command(0, 1, 0, 10, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), 0);
    ASSERT_EQ(Command(0, 2, 0, 16, {429}), 0);
    Advance(30);
    const auto replies = OfType(Drain(), 0xAF21);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(U32(replies[0], 0), 1u << 16) << "module-level record: channel 0";
    EXPECT_EQ(U16(replies[0], 14), 30);
    EXPECT_EQ(U16(replies[0], 16), 0x15);
    EXPECT_EQ(U16(replies[0], 18), 2);
    EXPECT_EQ(U16(replies[1], 14), 10);
    EXPECT_EQ(U16(replies[2], 14), 16);
    EXPECT_EQ(U16(replies[2], 16), 0) << "a start handshake answered with 0 is confirmed, not asked again";
    EXPECT_EQ(log.Count(kErrMsg, 5120), 3u);
    EXPECT_EQ(log.events.back().word, 2u << 16);
}

TEST_F(CommandTest, ModuleReportsAnswerItemByItem)
{
    ASSERT_TRUE(Open(kLine));
    Advance(200);
    Drain();
    // Channel header (short command 15 with item 0), then the items it announces.
    ASSERT_EQ(Command(0, 2, 5, 15, {0}), 0);
    Advance(30);
    auto reports = OfType(Drain(), 0xAF71);
    ASSERT_EQ(reports.size(), 1u);
    const Record header = reports[0];
    EXPECT_EQ(U32(header, 0), (2u << 16) | 5);
    EXPECT_EQ(U16(header, 14), 0);
    const uint16_t items = U16(header, 16);
    ASSERT_GE(items, 5);
    EXPECT_EQ(U16(header, 18), 20020) << "module version: the kernel's time rule for boards";
    EXPECT_EQ(U16(header, 28) & 0x1001, 0) << "a board is no network module";
    for (uint16_t item = 1; item <= items; ++item)
        ASSERT_EQ(Command(0, 2, 5, 15, {item}), 0);
    Advance(30);
    reports = OfType(Drain(), 0xAF71);
    ASSERT_EQ(reports.size(), items);
    for (uint16_t item = 1; item <= items; ++item)
        EXPECT_EQ(U16(reports[item - 1], 14), item);
    // Item 5: the board's 16-bit converter: the full range (65536) does not fit its word, which is
    // 0 (the kernel keeps its default for the kind, 65536); the span over it gives the step of
    // 4 V / 65536, and the largest threshold is the largest amplitude, half the range less one
    // (a hit above half the range would be refused by the kernel as beyond full scale).
    const Record& adc = reports[4];
    EXPECT_EQ(U16(adc, 18), 0);
    EXPECT_DOUBLE_EQ(U16(adc, 16) * 1000.0 / 65536, 61.03515625);
    EXPECT_EQ(U16(adc, 22), 32767);

    // The network module's header names the network form; its device answers device items.
    ASSERT_EQ(Command(0, 1, 2, 15, {0}), 0);
    ASSERT_EQ(Command(0, 1, 0, 9, {12}), 0);
    Advance(30);
    reports = OfType(Drain(), 0xAF71);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(U16(reports[0], 28) & 0x1001, 0x1001);
    EXPECT_EQ(U32(reports[1], 0), 1u << 16);
    EXPECT_EQ(U16(reports[1], 14), 12);
    EXPECT_EQ(U16(reports[1], 16), 3) << "modules on line 1";
}

TEST_F(CommandTest, NetworkModulesReportTheirFilterSetsAndTheSetInUse)
{
    ASSERT_TRUE(Open(kLine));
    Advance(200);
    Drain();
    // Item 8 names the ranges; the kernel then asks for the sets and the parameter groups. The
    // module works with the slot command 9 chose (slot 1 here), which the check items and group 2
    // report.
    ASSERT_EQ(Command(0, 1, 3, 9, {1}), 0);
    for (uint16_t item : {8, 12, 13, 14, 30})
        ASSERT_EQ(Command(0, 1, 3, 15, {item}), 0);
    Advance(30);
    const auto reports = OfType(Drain(), 0xAF71);
    ASSERT_EQ(reports.size(), 5u);
    auto word = [](const Record& r, int k) { return U16(r, 16 + 2 * k); };
    EXPECT_EQ(word(reports[0], 0), 12) << "first filter item";
    EXPECT_EQ(word(reports[0], 1), 2) << "filter sets";
    EXPECT_EQ(word(reports[0], 2), 28) << "first parameter group";
    EXPECT_EQ(word(reports[0], 3), 3) << "parameter groups";
    // The sets: high-pass, low-pass, sampling (kHz), index.
    EXPECT_EQ((std::vector<uint16_t>{word(reports[1], 0), word(reports[1], 1), word(reports[1], 2),
                                     word(reports[1], 4)}),
              (std::vector<uint16_t>{30, 500, 1000, 0}));
    EXPECT_EQ((std::vector<uint16_t>{word(reports[2], 0), word(reports[2], 1), word(reports[2], 4)}),
              (std::vector<uint16_t>{100, 300, 1}));
    // The bank loaded and the working parameters: the set of slot 1.
    EXPECT_EQ((std::vector<uint16_t>{word(reports[3], 0), word(reports[3], 1)}), (std::vector<uint16_t>{100, 300}));
    EXPECT_EQ((std::vector<uint16_t>{word(reports[4], 0), word(reports[4], 1), word(reports[4], 4)}),
              (std::vector<uint16_t>{100, 300, 1}));
}

TEST_F(CommandTest, SilentModuleAndChannelAnswerNothing)
{
    ASSERT_TRUE(Open(kLine));
    Advance(200);
    Drain();
    log.events.clear();
    ASSERT_EQ(ZKD_Sim_SetSilent(0, 1u << 16, 1), 0);
    ASSERT_EQ(ZKD_Sim_SetSilent(0, (2u << 16) | 4, 1), 0);
    ASSERT_EQ(Command(0, 1, 0, 20, {1}), 0);
    ASSERT_EQ(Command(0, 1, 2, 18, {40, 1000, 500, 50, 34, 0}), 0);
    ASSERT_EQ(Command(0, 1, 0, 9, {0}), 0);
    ASSERT_EQ(ZKD_Drv_M_Enable(0, 1u << 16), 0);
    ASSERT_EQ(Command(0, 2, 4, 18, {40, 1000, 500, 50, 34, 0}), 0);
    ASSERT_EQ(Command(0, 2, 3, 18, {40, 1000, 500, 50, 34, 0}), 0);
    Advance(100);
    const auto replies = OfType(Drain(), 0xAF21);
    ASSERT_EQ(replies.size(), 1u) << "only channel 3 of the second device answers";
    EXPECT_EQ(U32(replies[0], 0), (2u << 16) | 3);
    EXPECT_TRUE(OfType(Drain(), 0xAF71).empty());
    EXPECT_EQ(log.events.size(), 0u);
    // Speaking again, it answers the repeat.
    ASSERT_EQ(ZKD_Sim_SetSilent(0, 1u << 16, 0), 0);
    ASSERT_EQ(Command(0, 1, 0, 20, {1}), 0);
    Advance(30);
    EXPECT_EQ(OfType(Drain(), 0xAF21).size(), 1u);
    EXPECT_EQ(log.Count(kErrMsg, 5120), 1u);
}

TEST_F(CommandTest, ScenarioCanMakeAModuleSilent)
{
    const std::string text = std::string(kLine) + "silent_channels = 2\n";
    ASSERT_TRUE(Open(text.c_str()));
    Advance(200);
    Drain();
    ASSERT_EQ(Command(0, 2, 2, 18, {40, 1000, 500, 50, 34, 0}), 0);
    ASSERT_EQ(Command(0, 2, 1, 18, {40, 1000, 500, 50, 34, 0}), 0);
    Advance(50);
    const auto replies = OfType(Drain(), 0xAF21);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(U16(replies[0], 0), 1);
}

TEST_F(CommandTest, ThresholdAndGainOfCommand18ShapeTheHits)
{
    // One loud source: a higher threshold gives fewer counts and shorter durations.
    const char scenario[] = R"(
[simulation]
seed = 3
[object]
attenuation = 0
[device]
kind = 3
channels = 2
noise_uv = 0
[source]
x = 1.0
y = 0.5
rate = 50
amplitude = 80
spread = 0
)";
    ASSERT_TRUE(Open(scenario));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    ASSERT_EQ(Command(0, 1, 1, 18, {40, 32000, 500, 50, 34, 0}), 0);
    ASSERT_EQ(Command(0, 1, 2, 18, {1000, 32000, 500, 50, 34, 0}), 0);
    auto hits = OfType(Run(1000), 0xAF01);
    ASSERT_EQ(ZKD_Drv_M_Stop(0, 0), 0);
    const auto late = OfType(Run(200), 0xAF01); // hits measured before the stop
    hits.insert(hits.end(), late.begin(), late.end());
    double dur[3] = {}, counts[3] = {}, amp[3] = {};
    int n[3] = {};
    for (const auto& h : hits) {
        const int ch = U16(h, 0);
        dur[ch] += U16(h, 14);
        counts[ch] += U16(h, 20);
        amp[ch] += U16(h, 16);
        ++n[ch];
    }
    ASSERT_GT(n[1], 10);
    ASSERT_GT(n[2], 10);
    EXPECT_LE(n[1], n[2]) << "longer hits leave more bursts in the dead time";
    EXPECT_NEAR(amp[1] / n[1], amp[2] / n[2], 2.0) << "the same peaks";
    EXPECT_GT(dur[1] / n[1], dur[2] / n[2]);
    EXPECT_GT(counts[1] / n[1], counts[2] / n[2]);
}

TEST_F(CommandTest, FilterTableUploadIsCheckedByItem68)
{
    ASSERT_TRUE(Open(kLine));
    Advance(200);
    Drain();
    // Three blocks of six words with mixing words, a closing block of eight words.
    ASSERT_EQ(Command(0, 1, 2, 31, {1, 2, 3, 4, 0x10, 0x1111}), 0);
    ASSERT_EQ(Command(0, 1, 2, 31, {5, 6, 7, 8, 0x11, 0x2222}), 0);
    ASSERT_EQ(Command(0, 1, 2, 31, {9, 10, 11, 12, 0x12, 0x0F0F}), 0);
    ASSERT_EQ(Command(0, 1, 2, 31, {0, 0, 0, 0, 0x40, 0x490, 0x4444, 0xBEEF}), 0);
    ASSERT_EQ(Command(0, 1, 2, 15, {68}), 0);
    Advance(30);
    const auto records = Drain();
    EXPECT_EQ(OfType(records, 0xAF21).size(), 4u) << "each block is confirmed with code 31";
    const auto check = OfType(records, 0xAF71);
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(U16(check[0], 14), 68);
    EXPECT_EQ(U16(check[0], 26), 0x1111 ^ 0x2222 ^ 0x0F0F ^ 0x4444) << "w5: the mixing words";
    EXPECT_EQ(U16(check[0], 28), 4) << "w6: the blocks received";
}
