// The enhanced transport's record, event and oscillogram packets: big-endian words that rebuild
// into the same records the poll transports deliver.
#include "DriverHarness.h"

#include <algorithm>

namespace
{

const char kNet[] = R"(
[simulation]
transport = enhanced
seed = 21
[device]
kind = 7
input = 1
address = 3
channels = 2
noise_uv = 0
[source]
x = 1
y = 0.5
rate = 30
amplitude = 85
)";

// The kernel's rebuild of a kind-29 packet into a 32-byte record.
Record Rebuild(const Packet& p)
{
    Record r{};
    std::memcpy(r.data(), &p.source, 4);
    auto put = [&](size_t off, uint16_t v) {
        r[off] = static_cast<uint8_t>(v);
        r[off + 1] = static_cast<uint8_t>(v >> 8);
    };
    put(4, BE16(p.data.data(), 0));
    put(6, BE16(p.data.data(), 2));
    for (size_t i = 0; i < 12; ++i)
        put(8 + 2 * i, BE16(p.data.data(), 4 + 2 * i));
    return r;
}

} // namespace

using NetworkTest = DriverTest;

TEST_F(NetworkTest, RecordsEventsAndOscillogramsArriveAsBigEndianPackets)
{
    ASSERT_TRUE(Open(kNet, 5));
    const uint8_t connect[6] = {16, 0, 192, 168, 1, 20};
    uint8_t id[4];
    ASSERT_EQ(ZKGM_M_Ctrl(1, 8, 0, 6, connect, id), 0);
    Advance(50);
    // The module list, then the controller's name unasked: its address, as no name is configured.
    auto connected = Packets(1);
    ASSERT_EQ(connected.size(), 2u);
    EXPECT_EQ(connected[0].kind, 9);
    EXPECT_EQ(connected[1].kind, 17);
    EXPECT_EQ(connected[1].source, 3u << 16);
    EXPECT_EQ(BE32(connected[1].data.data(), 0), 0x102020u);
    EXPECT_EQ(BE32(connected[1].data.data(), 4), 0u);
    EXPECT_EQ(BE32(connected[1].data.data(), 16), 3u);
    // Renamed, the controller tells its new name at once, unasked.
    ASSERT_EQ(ZKD_Sim_RenameController(1, 3u << 16, 7), 0);
    const auto renamed = Packets(1);
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].kind, 17);
    EXPECT_EQ(renamed[0].source, 3u << 16);
    EXPECT_EQ(BE32(renamed[0].data.data(), 0), 0x102020u);
    EXPECT_EQ(BE32(renamed[0].data.data(), 16), 7u);

    // Restart: the enable request is a kind-30 packet with the code in big-endian.
    ASSERT_EQ(ZKD_Drv_M_Start(1, 3u << 16), 0);
    Advance(100);
    auto packets = Packets(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].kind, 30);
    EXPECT_EQ(packets[0].source, 3u << 16);
    EXPECT_EQ(BE32(packets[0].data.data(), 0), 4116u);

    const uint32_t ch1 = (3u << 16) | 1;
    ASSERT_EQ(ZKD_Drv_M_SetOSize(1, ch1, 1, 300), 0);
    ASSERT_EQ(ZKD_Drv_M_SetOPre(1, ch1, 1, 50), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(1, 0), 0);
    ASSERT_EQ(ZKD_Drv_M_OStartEx(1, ch1, 1, 0), 0);
    Advance(1100);
    EXPECT_EQ(netEvents[1].Wait(0), WAIT_OBJECT_0);
    packets = Packets(1);
    size_t hits = 0, averages = 0, noise = 0, oscillograms = 0, startAcks = 0;
    for (const auto& p : packets) {
        if (p.kind == 29) {
            ASSERT_GE(p.data.size(), 30u);
            const Record r = Rebuild(p);
            const uint16_t type = U16(r, 4);
            if (type == 0xAF01) {
                ++hits;
                EXPECT_EQ(U16(r, 2), 3);
                EXPECT_EQ(U16(r, 30) >> 13, 1) << "start number";
                EXPECT_NE((U16(r, 30) >> 10) & 7, 7);
            }
            if (type == 0xAF51) {
                ++averages;
                // Compressed form (flags 0x8001): the amplitude word is a short real.
                const uint16_t w = U16(r, 14);
                EXPECT_LE(w & 0x7FF, 0x7FF);
            }
            if (type == 0xAF31) {
                ++noise;
                EXPECT_NE(r[17], 0) << "the noise flag byte marks the present form";
            }
        } else if (p.kind == 31) {
            ++oscillograms;
            const uint32_t n = BE32(p.data.data(), 0);
            ASSERT_EQ(n, 300u);
            ASSERT_EQ(p.data.size(), 2 * n + 40);
            EXPECT_EQ(p.source, ch1);
            EXPECT_TRUE(BE16(p.data.data(), 4) & 0x80) << "tail fields present";
            EXPECT_EQ(BE16(p.data.data(), 6), 1);
            EXPECT_EQ(BE16(p.data.data(), 2 * n + 36), 50) << "pretrigger";
        } else if (p.kind == 30) {
            // A device that takes the start commands confirms the start itself.
            EXPECT_EQ(BE32(p.data.data(), 0), 5120u);
            ++startAcks;
        } else {
            ADD_FAILURE() << "unexpected packet kind " << int(p.kind);
        }
    }
    EXPECT_GT(hits, 5u);
    EXPECT_EQ(averages, 2u) << "one interval of two channels";
    EXPECT_EQ(noise, 2u);
    EXPECT_EQ(oscillograms, 1u);
    EXPECT_EQ(startAcks, 1u);
}

TEST_F(NetworkTest, TheScenariosOutageTakesTheLinkAwayAndGivesItBack)
{
    std::string text = kNet;
    text += "[device]\nkind = 7\ninput = 1\naddress = 4\nchannels = 2\n[outage]\ninput = 1\nat = 1\nback = 2\n";
    ASSERT_TRUE(Open(text.c_str(), 5));
    const uint8_t connect[6] = {16, 0, 192, 168, 1, 20};
    uint8_t id[4];
    ASSERT_EQ(ZKGM_M_Ctrl(1, 8, 0, 6, connect, id), 0);
    Advance(50);
    ASSERT_EQ(ZKD_Drv_M_Start(1, 0), 0);
    Advance(500);
    Packets(1);
    // At 1 s the link breaks: acquisition stops and the lost packet lists the input's modules.
    Advance(600);
    std::vector<Packet> packets = Packets(1);
    const auto at = std::find_if(packets.begin(), packets.end(), [](const Packet& p) { return p.kind == 9; });
    ASSERT_NE(at, packets.end());
    EXPECT_EQ(at + 1, packets.end()) << "the lost packet is the last one";
    const Packet& lost = *at;
    ASSERT_EQ(lost.data.size(), 12u);
    EXPECT_EQ(lost.data[4], 13);
    EXPECT_EQ(BE16(lost.data.data(), 6), 2);
    EXPECT_EQ(BE16(lost.data.data(), 8), 3);
    EXPECT_EQ(BE16(lost.data.data(), 10), 4);
    Advance(300);
    EXPECT_TRUE(Packets(1).empty()) << "nothing is sent while the link is down";
    // A connection while it is down lists no module; after 2 s it lists both again.
    ASSERT_EQ(ZKGM_M_Ctrl(1, 8, 0, 6, connect, id), 0);
    Advance(50);
    packets = Packets(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].data[4], 13);
    EXPECT_EQ(BE16(packets[0].data.data(), 6), 0);
    Advance(1000);
    ASSERT_EQ(ZKGM_M_Ctrl(1, 8, 0, 6, connect, id), 0);
    Advance(50);
    packets = Packets(1);
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].data[4], 12);
    EXPECT_EQ(BE16(packets[0].data.data(), 6), 2);
    // Each controller's name follows the list.
    for (size_t k = 1; k < 3; ++k) {
        EXPECT_EQ(packets[k].kind, 17);
        EXPECT_EQ(packets[k].source, uint32_t(2 + k) << 16);
        EXPECT_EQ(BE32(packets[k].data.data(), 0), 0x102020u);
    }
}
