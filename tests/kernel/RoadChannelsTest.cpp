// The acquisition road's channel table: addresses the rows cover and those they do not (channel
// number 0 and beyond the row width, device numbers 0 and 0xFFFF, input lines beyond the pages),
// equal addresses (the lower index answers), channels without records, rebuilding, and the table
// against a plain walk over many random addresses.
#include "kernel/RoadChannels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{

using SAddress = CRoadChannels::SAddress;

SAddress At(uint32_t input, uint32_t device, uint32_t number)
{
    return SAddress{input, (device << 16) | number, 1};
}

// What the hardware manager's walk answers: the first valid channel with the address.
int32_t Walk(const std::vector<SAddress>& table, uint32_t input, uint32_t address)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].nValid && table[i].nInput == input && table[i].nAddress == address)
            return int32_t(i);
    return -1;
}

} // namespace

TEST(RoadChannels, EveryAddressFindsItsChannelWhereverTheTableKeepsIt)
{
    const std::vector<SAddress> table = {
        At(0, 1, 1),          // 0: an ordinary board channel
        At(0, 1, 8),          // 1
        At(0, 1, 0),          // 2: channel number 0
        At(0, 1, 255),        // 3: the last number a row covers
        At(0, 1, 256),        // 4: beyond the row width
        At(0, 1, 0xFFFF),     // 5
        At(0, 0, 3),          // 6: device number 0
        At(0, 0xFFFF, 2),     // 7: device number 0xFFFF
        At(8, 2, 1),          // 8: the last network input
        At(15, 2, 1),         // 9: the last input line with a page
        At(16, 2, 1),         // 10: beyond the pages
        At(0xFFFF, 2, 1),     // 11
        At(0, 1, 1),          // 12: the address of channel 0 again
        At(16, 2, 1),         // 13: and of channel 10
        SAddress{0, 0x30001, 0}, // 14: a channel without records
        At(3, 7, 300),        // 15: a row-less device with a wide number
    };
    CRoadChannels road;
    road.SetAddresses(table);
    struct SCase {
        uint32_t input;
        uint32_t device;
        uint32_t number;
        int32_t expected;
    };
    const SCase cases[] = {
        {0, 1, 1, 0},       {0, 1, 8, 1},       {0, 1, 0, 2},       {0, 1, 255, 3},    {0, 1, 256, 4},
        {0, 1, 0xFFFF, 5},  {0, 0, 3, 6},       {0, 0xFFFF, 2, 7},  {8, 2, 1, 8},      {15, 2, 1, 9},
        {16, 2, 1, 10},     {0xFFFF, 2, 1, 11}, {3, 7, 300, 15},
        // Not there: other numbers of a known device, unknown devices and inputs, no records.
        {0, 1, 2, -1},      {0, 1, 9, -1},      {0, 1, 254, -1},    {0, 1, 257, -1},   {0, 2, 1, -1},
        {1, 1, 1, -1},      {9, 2, 1, -1},      {17, 2, 1, -1},     {0, 3, 1, -1},     {3, 7, 1, -1},
        {0x10000, 1, 1, -1}, {0xFFFFFFFF, 1, 1, -1},
    };
    for (const SCase& c : cases) {
        const uint32_t address = (c.device << 16) | c.number;
        EXPECT_EQ(road.Find(c.input, address), c.expected) << c.input << " " << c.device << " " << c.number;
        EXPECT_EQ(road.Find(c.input, address), Walk(table, c.input, address));
    }
}

TEST(RoadChannels, ANewSetOfAddressesReplacesTheOldOne)
{
    CRoadChannels road;
    road.SetAddresses({At(0, 1, 1), At(0, 1, 2), At(20, 1, 1)});
    EXPECT_EQ(road.Find(0, 0x10002), 1);
    EXPECT_EQ(road.Find(20, 0x10001), 2);
    // The devices were renumbered: the old addresses answer no more, in the rows and beyond them.
    road.SetAddresses({At(0, 4, 1), At(0, 4, 2)});
    EXPECT_EQ(road.Find(0, 0x10001), -1);
    EXPECT_EQ(road.Find(0, 0x10002), -1);
    EXPECT_EQ(road.Find(20, 0x10001), -1);
    EXPECT_EQ(road.Find(0, 0x40002), 1);
    road.SetAddresses({});
    EXPECT_EQ(road.Find(0, 0x40002), -1);
}

TEST(RoadChannels, TheTableAnswersAsAWalkOverTheChannels)
{
    // Addresses drawn from small ranges, so that equal addresses, shared devices and every kind of
    // place in the table occur; queries drawn from the same ranges.
    std::mt19937 rng(20240);
    auto pick = [&rng](std::initializer_list<uint32_t> values) {
        return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng));
    };
    auto input = [&] { return pick({0, 0, 0, 1, 8, 15, 16, 300}); };
    auto device = [&] { return pick({0, 1, 2, 3, 9, 0x100, 0xFFFF}); };
    auto number = [&] { return pick({0, 1, 2, 7, 8, 31, 255, 256, 4000, 0xFFFF}); };
    for (int round = 0; round < 20; ++round) {
        std::vector<SAddress> table(size_t(std::uniform_int_distribution<int>(0, 200)(rng)));
        for (SAddress& a : table)
            a = SAddress{input(), (device() << 16) | number(), uint32_t(rng() % 10 != 0)};
        CRoadChannels road;
        road.SetAddresses(table);
        for (int q = 0; q < 2000; ++q) {
            const uint32_t i = input();
            const uint32_t a = (device() << 16) | number();
            ASSERT_EQ(road.Find(i, a), Walk(table, i, a)) << "round " << round << " input " << i << " address " << a;
        }
    }
}
