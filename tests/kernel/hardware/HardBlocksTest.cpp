// The configuration block rules that need no store: general record defaults and repairs, the
// export record and its upgrade from older sizes, network devices, profiles, the device lists.
#include "HardFixture.h"

#include "kernel/hardware/HardBlocks.h"
#include "kernel/hardware/ProfileRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace hwtest;
using namespace zk::hard;

namespace
{

// A stored export record of the given page count, every page switched to its number + 10 and
// every item to (page + 1) x 100 + item.
std::vector<uint8_t> OldExport(uint32_t pages)
{
    // The record is an 8-byte header (total length, page count) and 256 bytes for each page: a
    // 4-byte switch and 63 items of 4 bytes. Four pages give 8 + 1024 = 1032 bytes.
    std::vector<uint8_t> b(8 + 256 * pages, 0);
    Put32(b, 0, uint32_t(b.size()));
    Put32(b, 4, pages);
    for (uint32_t p = 0; p < pages; ++p) {
        PutI32(b, 8 + 256 * p, int32_t(p + 10));
        for (uint32_t i = 0; i < 63; ++i)
            PutI32(b, 8 + 256 * p + 4 + 4 * i, int32_t((p + 1) * 100 + i));
    }
    return b;
}

// The items are compared with 0x01010101, which is an int32_t with every byte set to 1. ASSERT_EQ
// leaves only this helper, so a wrong page reports its first bad item instead of 63 and the
// calling test goes on.
void ExpectFilledPage(const TAGExportPage& page, int32_t on)
{
    EXPECT_EQ(page.bOn, on);
    for (int32_t item : page.bItem)
        ASSERT_EQ(item, 0x01010101);
}

// The second argument is the page's index in the old record, which differs from its index in the
// loaded one wherever the upgrade moves pages.
void ExpectStoredPage(const TAGExportPage& page, uint32_t stored)
{
    EXPECT_EQ(page.bOn, int32_t(stored + 10));
    for (uint32_t i = 0; i < 63; ++i)
        ASSERT_EQ(page.bItem[i], int32_t((stored + 1) * 100 + i));
}

} // namespace

TEST(HardBlocks, ExportRecordDefaultsWhenAbsent)
{
    TAGExportData e;
    LoadExportData(e, nullptr, 0);
    EXPECT_EQ(e.nLength, 1800u);
    EXPECT_EQ(e.nPages, 7u);
    ExpectFilledPage(e.Page[0], 1);
    // Pages 1 to 4 are switched off, but their items must still be filled.
    for (int p = 1; p < 5; ++p)
        ExpectFilledPage(e.Page[p], 0);
    ExpectFilledPage(e.Page[5], 1);
    ExpectFilledPage(e.Page[6], 1);
}

// The four stored pages keep their places, and pages 4 to 6 get the same values as in a record
// built from nothing.
TEST(HardBlocks, ExportRecordUpgradedFromFourPages)
{
    const std::vector<uint8_t> old = OldExport(4);
    ASSERT_EQ(old.size(), 1032u);
    TAGExportData e;
    LoadExportData(e, old.data(), uint32_t(old.size()));
    EXPECT_EQ(e.nLength, 1800u);
    EXPECT_EQ(e.nPages, 7u);
    for (uint32_t p = 0; p < 4; ++p)
        ExpectStoredPage(e.Page[p], p);
    ExpectFilledPage(e.Page[4], 0);
    ExpectFilledPage(e.Page[5], 1);
    ExpectFilledPage(e.Page[6], 1);
}

// The new page goes in at index 4, so stored pages 4 and 5 move up by one. Stored page 4, with
// switch 14 and first item 500, must turn up as Page[5].
TEST(HardBlocks, ExportRecordUpgradedFromSixPages)
{
    const std::vector<uint8_t> old = OldExport(6);
    ASSERT_EQ(old.size(), 1544u);
    TAGExportData e;
    LoadExportData(e, old.data(), uint32_t(old.size()));
    EXPECT_EQ(e.nPages, 7u);
    for (uint32_t p = 0; p < 4; ++p)
        ExpectStoredPage(e.Page[p], p);
    ExpectFilledPage(e.Page[4], 0);
    ExpectStoredPage(e.Page[5], 4);
    ExpectStoredPage(e.Page[6], 5);
}

TEST(HardBlocks, ExportRecordOfSevenPagesIsKept)
{
    std::vector<uint8_t> stored = OldExport(7);
    stored.resize(2000, 0xAB); // longer than the record: taken up to 1800 bytes
    TAGExportData e;
    LoadExportData(e, stored.data(), uint32_t(stored.size()));
    EXPECT_EQ(e.nLength, 1800u);
    EXPECT_EQ(e.nPages, 7u);
    for (uint32_t p = 0; p < 7; ++p)
        ExpectStoredPage(e.Page[p], p);
}

TEST(HardBlocks, DamagedExportRecords)
{
    // Shorter than its own header: the defaults.
    const uint8_t tiny[5] = {1, 2, 3, 4, 5};
    TAGExportData e;
    LoadExportData(e, tiny, sizeof tiny);
    EXPECT_EQ(e.nPages, 7u);
    ExpectFilledPage(e.Page[0], 1);

    // A page count beyond the record's seven pages is cut to seven.
    std::vector<uint8_t> big = OldExport(7);
    Put32(big, 4, 0xFFFFFFF0u);
    LoadExportData(e, big.data(), uint32_t(big.size()));
    EXPECT_EQ(e.nPages, 7u);
    // The block is still 1800 bytes long, so here the count disagrees with the size. Only the
    // resulting page count is checked, not where the pages land.
    Put32(big, 4, 6); // six pages claimed in a seven-page record
    LoadExportData(e, big.data(), uint32_t(big.size()));
    EXPECT_EQ(e.nPages, 7u);
}

TEST(HardBlocks, GeneralRecordRepairs)
{
    TAGGeneralCfg g;
    std::memset(&g, 0, sizeof g);
    // The name is filled to its last byte with no terminator, so the repair has to put the 0 at
    // index 255 itself.
    std::memset(g.szProtocolFile, 'x', sizeof g.szProtocolFile);
    RepairGeneralCfg(g);
    EXPECT_EQ(g.nNetTimeout, 10000);
    EXPECT_EQ(g.nNetAttempts, 3);
    EXPECT_EQ(g.nCmdTimeout, 5000);
    EXPECT_EQ(g.nCmdAttempts, 3);
    EXPECT_EQ(g.nInfoTimeout, 1000);
    EXPECT_EQ(g.nStartTimeout, 1000);
    EXPECT_EQ(g.nDin, 1000u) << "a reference voltage of 0 would divide every dB conversion by 0";
    EXPECT_EQ(g.szProtocolFile[255], 0);

    // A second repair of the same record must leave these values alone, because only unset fields
    // take defaults.
    g.nCmdTimeout = 700;
    g.nNetAttempts = 9;
    g.nDin = 250;
    RepairGeneralCfg(g);
    EXPECT_EQ(g.nCmdTimeout, 700);
    EXPECT_EQ(g.nNetAttempts, 9);
    EXPECT_EQ(g.nDin, 250u);
}

TEST(HardBlocks, NetworkDevicesLoseTheirRunTimeFields)
{
    // The block is 186 bytes: two whole records of 88 and a tail of 10 that must not become a
    // third device. The 0x5A fill tells the fields that are cleared from those that are kept.
    std::vector<uint8_t> b(2 * 88 + 10, 0x5A);
    b[0] = 192, b[1] = 168, b[2] = 1, b[3] = 20;
    const std::vector<TAGNetDevice> list = LoadNetDevices(b.data(), uint32_t(b.size()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(NetAddressText(list[0].bAddr), "192.168.1.20");
    for (const TAGNetDevice& d : list) {
        EXPECT_EQ(d.nRunState, 0);
        EXPECT_EQ(d.nState, 0x5A5A5A5A);
        EXPECT_EQ(d.nInputNum[7], 0);
        EXPECT_EQ(d.nModuleKey[0], 0);
        EXPECT_EQ(d.nRunWord, 0);
        EXPECT_EQ(d.bRest[37], 0x5A);
    }
    // One byte less than a record gives an empty list, not a partly filled device.
    EXPECT_TRUE(LoadNetDevices(b.data(), 87).empty());
}

TEST(HardBlocks, ProfileRecordChecks)
{
    CProfileRecord p;
    p.MakeDefault(QStringLiteral("Обычный"));
    // A header of 12 bytes and one name of 256 make 268.
    EXPECT_EQ(p.Length(), 268u);
    EXPECT_EQ(p.Count(), 1u);
    EXPECT_EQ(p.Current(), 0u);
    EXPECT_EQ(p.Name(0), QStringLiteral("Обычный"));

    std::vector<uint8_t> b(12 + 3 * 256, 0);
    Put32(b, 0, uint32_t(b.size()));
    Put32(b, 4, 3);
    Put32(b, 8, 9); // current beyond the count
    // Names lie in slots of 256 bytes after the header, so name 1 starts at byte 268. The zeros
    // around it end the text.
    std::memcpy(&b[12 + 256], "Second", 6);
    CProfileRecord q;
    ASSERT_TRUE(q.Assign(b.data(), uint32_t(b.size())));
    EXPECT_EQ(q.Count(), 3u);
    // A current index outside the list falls back to 0 and does not cause the block to be refused.
    EXPECT_EQ(q.Current(), 0u);
    EXPECT_EQ(q.Name(1), QStringLiteral("Second"));
    EXPECT_EQ(q.Name(3), QString());

    Put32(b, 4, 0); // no profile
    EXPECT_FALSE(q.Assign(b.data(), uint32_t(b.size())));
    EXPECT_EQ(q.Count(), 3u) << "a refused block leaves the record as it was";
    // Four names need 12 + 4 * 256 = 1036 bytes, and the block has 780.
    Put32(b, 4, 4); // more names than the block holds
    EXPECT_FALSE(q.Assign(b.data(), uint32_t(b.size())));
    // This count times 256 is exactly 2^32, which wraps to 0 in 32 bits. A size check done in 32
    // bits would ask for only 12 bytes and accept the block.
    Put32(b, 4, 0x01000000); // a count that would need gigabytes
    EXPECT_FALSE(q.Assign(b.data(), uint32_t(b.size())));
    EXPECT_FALSE(q.Assign(b.data(), 11));

    // The refused blocks left three names in q, so this also shows that growing the record keeps
    // them.
    ASSERT_TRUE(q.Resize(5));
    EXPECT_EQ(q.Length(), 12u + 5 * 256);
    EXPECT_EQ(q.Name(1), QStringLiteral("Second"));
    EXPECT_FALSE(q.Resize(0));
}

TEST(HardBlocks, ChannelCountOfBlockOne)
{
    // The results fit 1168 bytes per channel and profile: 7008 / 1168 = 6, shared by 3 profiles
    // gives 2 channels. 1167 is one byte short of a single channel.
    EXPECT_EQ(ChannelCountOfBlock(7008, 3), 2u);
    EXPECT_EQ(ChannelCountOfBlock(7008, 2), 3u);
    EXPECT_EQ(ChannelCountOfBlock(7008, 0), 0u) << "no division by a profile count of 0";
    EXPECT_EQ(ChannelCountOfBlock(1167, 1), 0u);
    EXPECT_EQ(ChannelCountOfBlock(0xFFFFFFFFu, 0xFFFFFFFFu), 0u);
}

TEST(HardBlocks, DeviceListsFromChannelRecords)
{
    // A device without lines (display 1, 4 channels) and one with lines (display 2: one module on
    // line 1, two on line 2; its channels are numbered from 2).
    struct Ch {
        uint16_t display, chan, line;
    } const channels[] = {{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {2, 2, 1}, {2, 3, 2}, {2, 4, 2}};
    SDeviceLists lists;
    for (const Ch& c : channels) {
        TAGChanRecord r{};
        r.nDisplayNum = c.display;
        r.nChanOnDevice = c.chan;
        r.nLine = c.line;
        lists.AddChannel(r);
    }
    EXPECT_EQ(lists.displayNums, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(lists.chanPerDevice, (std::vector<uint32_t>{4, 3}));
    EXPECT_EQ(lists.modulesPerLine, (std::vector<uint32_t>{0, 0x0201}));

    EXPECT_EQ(LineMaskBit(0), 0u);
    EXPECT_EQ(LineMaskBit(3), 0x10000u);
    EXPECT_EQ(LineMaskBit(5), 0u) << "no shift beyond the 32-bit word";
    EXPECT_EQ(ModuleOnLine(4, 2, 0x0201), 2);
    EXPECT_EQ(ModuleOnLine(2, 1, 0x0201), 1);
    EXPECT_EQ(ModuleOnLine(4, 60000, 0x01010101), -1);
}
