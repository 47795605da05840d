// The hardware blocks through the kernel's block store: what an empty store gives, golden bytes
// of blocks 1 and 21, round trips of every block, the upgrade of block 38, and blocks of the wrong
// length or with bad counts as a damaged configuration file would bring them.
#include "HardFixture.h"

#include "common/TextField.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace hwtest;

namespace
{

// Block 21 as a new manager writes it: the defaults of the general record, field by field.
std::vector<uint8_t> GoldenGeneralBlock()
{
    // Any offset not written below must be zero in the stored block too, because the whole 3112
    // bytes are compared.
    std::vector<uint8_t> b(3112, 0);
    // The literals are split before the digit because a hex escape takes every hex digit that
    // follows it: "\xB91" in one piece would be a single escape, not the byte B9 and then '1'.
    const char* names[4] = {"\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xB9"
                            "1",
                            "\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xB9"
                            "2",
                            "\xCF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xB9"
                            "3",
                            "\xD2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xE0 \xEC\xEE\xE4\xF3\xEB\xFF"};
    // Each name has a slot of 256 bytes, so name 3 starts at 768 and the slots end at 1024, where
    // the page size begins. strlen leaves out the terminator, which the zero fill supplies.
    for (int i = 0; i < 4; ++i)
        std::memcpy(&b[256 * size_t(i)], names[i], std::strlen(names[i]));
    Put32(b, 1024, 1000); // page size
    Put32(b, 1028, 1000); // reference voltage
    Put32(b, 1032, 0);    // double numbering
    b[1036] = '/';
    b[1038] = '-';
    Put32(b, 1040, 1);   // ask to save at exit
    Put32(b, 1052, 1);   // spectral analysis during acquisition
    Put32(b, 1056, 1);   // refined spectrum
    Put32(b, 1060, 255); // colour of total parameters
    Put16(b, 1092, 1000);
    Put16(b, 1094, 1000);
    Put16(b, 1124, 10000);
    Put16(b, 1126, 3);
    Put16(b, 1128, 5000);
    Put16(b, 1130, 3);
    return b;
}

// Builds block 251: a 12-byte header with the total size, the number of profiles and the current
// one, then a 256-byte name slot for each profile, named "A", "B" and so on. The arguments are not
// checked against each other, so a caller can patch the header afterwards to make a damaged block.
std::vector<uint8_t> ProfileBlock(uint32_t count, uint32_t current)
{
    std::vector<uint8_t> b(12 + 256 * size_t(count), 0);
    // The size field counts the header as well: 3 profiles give 12 + 3 * 256 = 780.
    Put32(b, 0, uint32_t(b.size()));
    Put32(b, 4, count);
    Put32(b, 8, current);
    for (uint32_t i = 0; i < count; ++i)
        b[12 + 256 * i] = uint8_t('A' + i);
    return b;
}

} // namespace

// Nothing is put into the store before loading, so the values here can only be defaults. Loading
// still returns 1 and raises no message box.
TEST_F(HardStore, EmptyStoreGivesTheDefaults)
{
    ASSERT_EQ(Hard().LoadGeneralCfg(), 1);
    EXPECT_EQ(Hard().GetProfileNums(), 1u);
    QStringList names;
    // The return value is not the number of names: one name is filled in and 0 comes back.
    EXPECT_EQ(Hard().GetProfileNames(&names), 0u);
    EXPECT_EQ(names, QStringList{QStringLiteral("Обычный")});
    EXPECT_EQ(Hard().GetMaxChannel(), 0u);
    EXPECT_TRUE(Hard().m_arChanPerDevice.empty());
    EXPECT_EQ(Hard().GetDin(), 1000u);
    const TAGAutoThreshCfg& a = Hard().GetAutoThreshCfg();
    EXPECT_EQ(a.nWord0, 0);
    EXPECT_EQ(std::vector<int32_t>(a.nParams, a.nParams + 5), (std::vector<int32_t>{12, 12, 16, 1, 6}));
    EXPECT_EQ(Hard().GetExportInfo()->nPages, 7u);
    QString name;
    Hard().GetParName(&name, 0);
    EXPECT_EQ(name, QStringLiteral("Параметр №1"));
    Hard().GetParName(&name, 3);
    EXPECT_EQ(name, QStringLiteral("Температура модуля"));
    // Index 4 is one past the four name slots. The string still holds the name of index 3 at this
    // point, so the check also shows that it is cleared and not just left alone.
    Hard().GetParName(&name, 4);
    EXPECT_EQ(name, QString());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// The expected bytes are put at fixed offsets by hand and not copied from the record type, so a
// field that moves or changes its default shows up here as the offset of the first difference; -1
// stands for no difference.
TEST_F(HardStore, GeneralBlockIsByteExact)
{
    Hard().LoadGeneralCfg();
    Hard().SaveConfig(0);
    // Start-up opens the protocol: an empty protocol file name becomes the current folder's
    // report.txt, protocolling on or off.
    std::vector<uint8_t> golden = GoldenGeneralBlock();
    CopyWideToAnsi(QDir::currentPath() + QStringLiteral("/report.txt"), &golden[2088], 256);
    EXPECT_EQ(FirstDiff(Block(kernel, 21), golden), -1);
}

TEST_F(HardStore, SavingWithoutAllWritesOnlyBlocks21And1)
{
    Hard().LoadGeneralCfg();
    // The four lists run in parallel, one entry per device: channel count, display number, module
    // lines, device kind.
    SetDevices({2}, {1}, {0}, {0});
    Hard().SaveConfig(0);
    EXPECT_TRUE(kernel.QueryBlock(21));
    EXPECT_TRUE(kernel.QueryBlock(1));
    // These blocks must still be absent after SaveConfig(0). The check has to come before
    // SaveConfig(1), which writes 22, 38 and 251 from the same state.
    for (uint32_t id : {22u, 37u, 38u, 251u, 253u})
        EXPECT_FALSE(kernel.QueryBlock(id)) << id;
    Hard().SaveConfig(1);
    for (uint32_t id : {22u, 38u, 251u})
        EXPECT_TRUE(kernel.QueryBlock(id)) << id;
    EXPECT_EQ(Block(kernel, 38).size(), 1800u);
    // One default profile: 12 bytes of header and one name slot of 256.
    EXPECT_EQ(Block(kernel, 251).size(), 268u);
}

TEST_F(HardStore, ChannelRecordsRoundTrip)
{
    Hard().LoadGeneralCfg();
    SetDevices({3}, {3}, {0}, {0});
    ASSERT_EQ(Hard().GetMaxChannel(), 3u);
    Hard().SaveConfig(1);

    std::vector<uint8_t> golden;
    // Block 1 is the plain sequence of the channel records with no header, here 3 * 1168 bytes;
    // the index counts from 0 and the channel number from 1.
    for (uint16_t i = 0; i < 3; ++i) {
        const std::vector<uint8_t> r = GoldenKind0Record(i, uint16_t(i + 1), 1, 3, 0);
        golden.insert(golden.end(), r.begin(), r.end());
    }
    EXPECT_EQ(FirstDiff(Block(kernel, 1), golden), -1);

    // From here on the values have to come from the stored blocks: Restart gives a manager that
    // must load again, and Hard() then returns that one as well.
    CZelkorHard& again = Restart();
    again.LoadGeneralCfg();
    ASSERT_EQ(again.GetMaxChannel(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(
            FirstDiff(Bytes(again.GetChannel(i)->Rec()), GoldenKind0Record(i, uint16_t(i + 1), 1, 3, 0)), -1)
            << i;
    // The device lists are rebuilt from the channel records: three records with the same display
    // number become one device of three channels.
    EXPECT_EQ(again.m_arDisplayNums, (std::vector<uint32_t>{3}));
    EXPECT_EQ(again.m_arChanPerDevice, (std::vector<uint32_t>{3}));
    EXPECT_EQ(again.m_arModulesPerLine, (std::vector<uint32_t>{0}));
}

TEST_F(HardStore, RediscoveredChannelsKeepTheirStoredSettings)
{
    Hard().LoadGeneralCfg();
    SetDevices({2, 2}, {1, 2}, {0, 0}, {0, 0});
    // Index 3 is the second channel of the device with display number 2. The gain of 50 marks it,
    // since an untouched channel has 34.
    Hard().GetChannel(3)->Rec().nGain = 50;
    Hard().SaveConfig(1);

    CZelkorHard& again = Restart();
    again.LoadGeneralCfg();
    // The devices come back in another order; the channels are matched by display number and
    // channel, and sorted by display number.
    again.m_arChanPerDevice = {2, 2};
    // The device with display number 2 is now listed first. Matching by position in the list would
    // give its settings to the other device.
    again.m_arDisplayNums = {2, 1};
    again.m_arDeviceTable = {1, 2};
    again.m_arModulesPerLine = {0, 0};
    again.m_arDevKinds = {0, 0};
    again.m_arDevFlags2 = {0, 0};
    // The argument is the total over all devices, here 2 + 2. The lists set above have to be in
    // place before the call, which builds the channels from them.
    again.RebuildChannels(4);
    ASSERT_EQ(again.GetMaxChannel(), 4u);
    // Sorting by display number puts device 1 at indexes 0 and 1 and device 2 at 2 and 3, so the
    // marked channel is at index 3 again although its device came first in the lists.
    EXPECT_EQ(again.GetChannel(3)->Rec().nGain, 50);
    EXPECT_EQ(again.GetChannel(3)->Rec().nDisplayNum, 2);
    EXPECT_EQ(again.GetChannel(3)->Rec().nChannel, 3u);
    EXPECT_EQ(again.GetChannel(0)->Rec().nDisplayNum, 1);
    EXPECT_EQ(again.GetChannel(0)->Rec().nGain, 34);
}

// The device set-up replaces the channel list on its worker while the window thread looks channels
// up (names, settings): a look-up sees the old list or the new one, never one half replaced (the
// thread checker reports a look-up that is not ordered with the replacement).
TEST_F(HardStore, ChannelsAreLookedUpWhileTheSetUpReplacesThem)
{
    Hard().LoadGeneralCfg();
    SetDevices({2, 2}, {1, 2}, {0, 0}, {0, 0});
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::atomic<uint32_t> wrongCounts{0};
    std::thread reader([&] {
        started = true;
        while (!done.load()) {
            const uint32_t count = Hard().GetMaxChannel();
            // The list has 2 or 4 channels at every moment, the first rebuild included, so any
            // other count means that a replacement was seen half done.
            if (count != 2 && count != 4)
                ++wrongCounts;
            // Indexes 2 and 3 have no channel while the list is short, so the result may be null
            // and is not used. The calls are there to overlap with the replacement.
            for (int64_t c = 0; c < 4; ++c)
                (void)Hard().GetChannel(c);
        }
    });
    // Without this wait all the rebuilds could be over before the reader makes its first look-up,
    // and nothing would be tested.
    while (!started.load())
        std::this_thread::yield();
    // Even rounds build 4 channels and odd rounds 2. The last round is 199, so the list ends with
    // 2 channels, which the checks after the join rely on.
    for (int i = 0; i < 200; ++i)
        Hard().RebuildChannels(i % 2 ? 2 : 4);
    // The flag must be set before the join, or the reader never leaves its loop and the join never
    // returns.
    done = true;
    reader.join();
    EXPECT_EQ(wrongCounts.load(), 0u);
    EXPECT_EQ(Hard().GetMaxChannel(), 2u);
    EXPECT_NE(Hard().GetChannel(1), nullptr);
    EXPECT_EQ(Hard().GetChannel(2), nullptr);
}

TEST_F(HardStore, GeneralBlockRoundTripAndRepairs)
{
    Hard().LoadGeneralCfg();
    Hard().m_General.nDin = 500;
    Hard().m_General.chSep = '-';
    // Zero does not survive in either field: after saving and loading they read 5000 and 3, while
    // the other edited fields keep their values.
    Hard().m_General.nCmdTimeout = 0;
    Hard().m_General.nCmdAttempts = 0;
    Hard().m_General.nLengthUnit = 2;
    Hard().SaveConfig(0);

    CZelkorHard& again = Restart();
    again.LoadGeneralCfg();
    EXPECT_EQ(again.GetDin(), 500u);
    EXPECT_EQ(again.Separator(), QStringLiteral("-"));
    EXPECT_EQ(again.m_General.nLengthUnit, 2u);
    EXPECT_EQ(again.m_General.nCmdTimeout, 5000);
    EXPECT_EQ(again.m_General.nCmdAttempts, 3);

    // A block 21 of another length is not taken: start-up uses the defaults.
    std::vector<uint8_t> shorter = Block(kernel, 21);
    // One byte less than the 3112 the record needs.
    shorter.pop_back();
    kernel.RemoveBlock(21);
    kernel.UpdateConfigBlock(21, shorter.data(), UINT(shorter.size()));
    CZelkorHard& third = Restart();
    third.LoadGeneralCfg();
    // The stored block still has 500 and length unit 2 in it. Reading 1000 and 0 shows that it is
    // refused as a whole and not copied as far as it goes.
    EXPECT_EQ(third.GetDin(), 1000u);
    EXPECT_EQ(third.m_General.nLengthUnit, 0u);
}

TEST_F(HardStore, AutoThresholdBlockOnlyAtItsLength)
{
    TAGAutoThreshCfg a{};
    // The default here is 12, so 20 can only come from the stored block.
    a.nParams[0] = 20;
    a.nWords[15] = 7;
    kernel.UpdateConfigBlock(22, &a, sizeof a);
    Hard().LoadGeneralCfg();
    EXPECT_EQ(Hard().GetAutoThreshCfg().nParams[0], 20);
    EXPECT_EQ(Hard().GetAutoThreshCfg().nWords[15], 7);

    kernel.RemoveBlock(22);
    // Four bytes short of the record: the default 12 is used in place of the stored 20.
    kernel.UpdateConfigBlock(22, &a, sizeof a - 4);
    CZelkorHard& again = Restart();
    again.LoadGeneralCfg();
    EXPECT_EQ(again.GetAutoThreshCfg().nParams[0], 12);
}

TEST_F(HardStore, ExportBlockIsUpgradedAndStoredWhole)
{
    // The old layout has four pages: 8 bytes of header and 4 * 256 = 1032. The current one has
    // seven, 8 + 7 * 256 = 1800.
    std::vector<uint8_t> old(1032, 0);
    Put32(old, 0, 1032);
    Put32(old, 4, 4);
    PutI32(old, 8, 1);
    kernel.UpdateConfigBlock(38, old.data(), UINT(old.size()));
    Hard().LoadGeneralCfg();
    const TAGExportData* e = Hard().GetExportInfo();
    EXPECT_EQ(e->nPages, 7u);
    // Page 0 keeps the value from the old block. Pages 4 to 6 did not exist there, so what they
    // hold comes from the upgrade; page 4 is off and page 5 on.
    EXPECT_EQ(e->Page[0].bOn, 1);
    EXPECT_EQ(e->Page[4].bOn, 0);
    EXPECT_EQ(e->Page[5].bOn, 1);
    EXPECT_EQ(e->Page[6].bItem[62], 0x01010101);
    Hard().SaveConfig(1);
    const std::vector<uint8_t> stored = Block(kernel, 38);
    ASSERT_EQ(stored.size(), 1800u);
    // The block is stored as the record lies in memory, so the upgraded pages and the new header
    // are written out together.
    EXPECT_EQ(std::memcmp(stored.data(), e, 1800), 0);
}

TEST_F(HardStore, NetworkDeviceListRoundTrip)
{
    // Two records of 88 bytes and a rest of 40 that makes no whole record. The rest is dropped on
    // reading, so 216 bytes go in and 176 are written back.
    std::vector<uint8_t> b(2 * 88 + 40, 0);
    const uint8_t first[4] = {10, 0, 0, 5}, second[4] = {10, 0, 0, 6};
    std::memcpy(&b[0], first, 4);
    std::memcpy(&b[88], second, 4);
    b[4] = 9;          // run-time state: zeroed on reading
    b[88 + 60] = 0x33; // carried as read
    kernel.UpdateConfigBlock(37, b.data(), UINT(b.size()));
    Hard().LoadGeneralCfg();
    ASSERT_EQ(Hard().m_NetDevices.size(), 2u);
    EXPECT_EQ(Hard().GetNetDeviceText(0, 0, nullptr), QStringLiteral("10.0.0.5"));
    // An index past the list gives some text and not an empty string, so a caller can't detect a
    // missing device by testing for empty.
    EXPECT_FALSE(Hard().GetNetDeviceText(2, 0, nullptr).isEmpty());

    Hard().m_NetDevices[1].nModuleKey[3] = 77;
    uint32_t number = 5;
    // Key 77 is found in slot 3 of the device. The number handed back replaces the 5 passed in,
    // and the same number is kept in nInputNum at that slot.
    EXPECT_EQ(Hard().GetNetDeviceText(1, 77, &number), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(number, 15u);
    EXPECT_EQ(Hard().m_NetDevices[1].nInputNum[3], 15);

    Hard().SaveConfig(1);
    const std::vector<uint8_t> stored = Block(kernel, 37);
    ASSERT_EQ(stored.size(), 176u);
    EXPECT_EQ(stored[4], 0);
    EXPECT_EQ(stored[88 + 60], 0x33);
}

TEST_F(HardStore, ProfilesDecideTheChannelCountOfBlockOne)
{
    // Two channels of three profiles: 7008 bytes.
    std::vector<uint8_t> block1;
    // The records of one channel lie together, one per profile: records 0 to 2 belong to channel 0
    // and 3 to 5 to channel 1, as i / 3 gives.
    for (uint16_t i = 0; i < 6; ++i) {
        const std::vector<uint8_t> r = GoldenKind0Record(i / 3, uint16_t(i / 3 + 1), 1, 1, 0);
        block1.insert(block1.end(), r.begin(), r.end());
    }
    ASSERT_EQ(block1.size(), 7008u);
    kernel.UpdateConfigBlock(1, block1.data(), UINT(block1.size()));
    const std::vector<uint8_t> three = ProfileBlock(3, 2);
    kernel.UpdateConfigBlock(251, three.data(), UINT(three.size()));
    Hard().LoadGeneralCfg();
    // The channel count is not stored but divided out: 7008 / (3 * 1168) = 2. With a wrong number
    // of profiles the records would be dealt out to the wrong channels.
    EXPECT_EQ(Hard().GetMaxChannel(), 2u);
    EXPECT_EQ(Hard().GetProfileNums(), 3u);
    EXPECT_EQ(Hard().m_nCurProfile, 2u);
    EXPECT_EQ(Hard().GetChannel(1)->GetCurProfile(), 2u);
    Hard().SaveConfig(1);
    // Loading and saving without a change must give back both blocks byte for byte, the profiles
    // that are not current included.
    EXPECT_EQ(Block(kernel, 251), three);
    EXPECT_EQ(Block(kernel, 1), block1);

    const std::vector<uint8_t> two = ProfileBlock(2, 0);
    kernel.RemoveBlock(251);
    kernel.UpdateConfigBlock(251, two.data(), UINT(two.size()));
    EXPECT_EQ(Restart().LoadGeneralCfg(), 1);
    // The same 7008 bytes with two profiles: 7008 / (2 * 1168) = 3.
    EXPECT_EQ(Hard().GetMaxChannel(), 3u);
}

TEST_F(HardStore, DamagedProfileBlockGivesOneProfile)
{
    std::vector<uint8_t> block1 = GoldenKind0Record(0, 1, 1, 1, 0);
    kernel.UpdateConfigBlock(1, block1.data(), UINT(block1.size()));
    std::vector<uint8_t> bad = ProfileBlock(2, 1);
    Put32(bad, 4, 0); // no profile: every channel count would divide by 0
    kernel.UpdateConfigBlock(251, bad.data(), UINT(bad.size()));
    Hard().LoadGeneralCfg();
    EXPECT_EQ(Hard().GetProfileNums(), 1u);
    EXPECT_EQ(Hard().m_nCurProfile, 0u);
    // The fallback to one profile also decides how block 1 is split: its 1168 bytes make one
    // channel.
    EXPECT_EQ(Hard().GetMaxChannel(), 1u);

    // The block has room for two names, 12 + 2 * 256 = 524 bytes; five would need 1292.
    Put32(bad, 4, 5); // more names than the block holds
    kernel.RemoveBlock(251);
    kernel.UpdateConfigBlock(251, bad.data(), UINT(bad.size()));
    Restart().LoadGeneralCfg();
    EXPECT_EQ(Hard().GetProfileNums(), 1u);

    // The count is valid again, so only the current profile is out of range. It alone is reset to
    // 0 and the two profiles are kept.
    Put32(bad, 4, 2);
    Put32(bad, 8, 40); // current profile beyond the count
    kernel.RemoveBlock(251);
    kernel.UpdateConfigBlock(251, bad.data(), UINT(bad.size()));
    Restart().LoadGeneralCfg();
    EXPECT_EQ(Hard().GetProfileNums(), 2u);
    EXPECT_EQ(Hard().m_nCurProfile, 0u);
}

TEST_F(HardStore, BlockOneOfAnOddLengthKeepsItsWholeChannels)
{
    std::vector<uint8_t> block1 = GoldenKind0Record(0, 1, 1, 1, 0);
    // 1668 bytes divided by 1168 give one channel. The remaining 500 bytes are ignored without a
    // message box.
    block1.resize(1168 + 500, 0xCC);
    kernel.UpdateConfigBlock(1, block1.data(), UINT(block1.size()));
    Hard().LoadGeneralCfg();
    EXPECT_EQ(Hard().GetMaxChannel(), 1u);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(HardStore, ControllerBlockIsKept)
{
    std::vector<uint8_t> ctrl(960);
    // The value changes from byte to byte and repeats only after 256, so a shifted or partly
    // zeroed copy does not compare equal.
    for (size_t i = 0; i < ctrl.size(); ++i)
        ctrl[i] = uint8_t(i * 7);
    kernel.UpdateConfigBlock(253, ctrl.data(), UINT(ctrl.size()));
    std::vector<uint8_t> block1 = GoldenKind0Record(0, 1, 1, 1, 0);
    kernel.UpdateConfigBlock(1, block1.data(), UINT(block1.size()));
    Hard().LoadGeneralCfg();
    Hard().SaveConfig(1);
    EXPECT_EQ(Block(kernel, 253), ctrl);

    // A block shorter than one controller record is not taken.
    kernel.RemoveBlock(253);
    // A controller record is 40 bytes, so 39 is the longest block that holds none. With nothing
    // taken, the full save after it writes no block 253 at all.
    kernel.UpdateConfigBlock(253, ctrl.data(), 39);
    Restart().LoadGeneralCfg();
    Hard().SaveConfig(1);
    EXPECT_FALSE(kernel.QueryBlock(253));
}

TEST_F(HardStore, DataFileConfigurationReaders)
{
    Hard().LoadGeneralCfg();
    // Device 1: 2 channels without lines, kind 2; device 2: network modules on two lines.
    SetDevices({2, 3}, {1, 2}, {0, 0x0201}, {2, 0});
    Hard().GetChannel(0)->Rec().Par[1].bEnabled = 1;
    Hard().GetChannel(0)->Rec().Par[1].dK1 = 2.5;
    // Only the low 16 bits come out as the radio number: 0x10007 is read as 7 below.
    Hard().GetChannel(4)->Rec().nRadio = 0x10007;
    Hard().m_General.nDin = 2000;
    Hard().SaveConfig(1);
    Hard().m_General.nDin = 1000; // the live record differs from the stored one

    uint32_t channels = 0, devices = 0, page = 0;
    double din = 0;
    // The last argument chooses the source: 1 reads the stored blocks and gives 2000, 0 reads the
    // live record and gives 1000.
    ASSERT_EQ(Hard().OpenGetMaxChannel(&channels, &devices, &din, &page, 1), 1);
    EXPECT_EQ(channels, 5u);
    EXPECT_EQ(devices, 2u);
    EXPECT_EQ(din, 2000.0);
    EXPECT_EQ(page, 1000u);
    Hard().OpenGetMaxChannel(&channels, nullptr, &din, nullptr, 0);
    EXPECT_EQ(din, 1000.0);

    // The caller supplies arrays of the right size: one entry per channel, and for k1 and k2 four
    // inputs per channel, so 5 * 4 = 20. Input p of channel c is at c * 4 + p.
    std::vector<double> steps(5), gains(5), k1(20), k2(20);
    std::vector<uint32_t> rates(5), colours(5);
    // The boards start at 0xFFFF, so an entry that still has this value after the call carries no
    // board number.
    std::vector<uint16_t> boards(5, 0xFFFF), radio(5);
    std::vector<uint32_t> counts, displays, lines;
    // Filled with 'x' so that the terminating 0 checked below must have been written by the call.
    char sep[2] = {'x', 'x'};
    ASSERT_EQ(Hard().OpenConfigDataFilter(steps.data(), rates.data(), gains.data(), colours.data(), &counts,
                                          &displays, &lines, k1.data(), k2.data(), boards.data(),
                                          radio.data(), sep, 1),
              1);
    EXPECT_EQ(steps[0], 61.03515625);
    EXPECT_EQ(steps[2], 305.17578125);
    EXPECT_EQ(rates[0], 5000u);
    EXPECT_EQ(gains[2], 36.0);
    EXPECT_EQ(k1[1], 2.5);
    EXPECT_EQ(k1[0], 1.0) << "a disabled input scales by 1";
    EXPECT_EQ(k2[0], 0.0);
    EXPECT_EQ(radio[4], 7);
    EXPECT_EQ(boards[0], 1);
    // Only the first channel of a device gets the board number; this is the second one of device
    // 1.
    EXPECT_EQ(boards[1], 0xFFFF);
    EXPECT_EQ(boards[2], 0xFFFF) << "kind 0 devices get no board number";
    EXPECT_EQ(counts, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(displays, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(lines, (std::vector<uint32_t>{0, 0x0201}));
    EXPECT_EQ(sep[0], '/');
    EXPECT_EQ(sep[1], 0);

    // A channel with device number 0 makes the reading fail.
    std::vector<uint8_t> block1 = Block(kernel, 1);
    // The device number is at offset 1098 of a record; adding one record length of 1168 reaches
    // the second channel. The first channel stays valid, so one bad record is enough to fail the
    // whole reading.
    Put16(block1, 1168 + 1098, 0);
    kernel.RemoveBlock(1);
    kernel.UpdateConfigBlock(1, block1.data(), UINT(block1.size()));
    EXPECT_EQ(Hard().OpenConfigDataFilter(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, 1),
              0);
    kernel.RemoveBlock(1);
    EXPECT_EQ(Hard().OpenGetMaxChannel(&channels, nullptr, nullptr, nullptr, 1), 0);
}

TEST_F(HardStore, OpeningADataFileConfigurationPutsTheChannelsAside)
{
    Hard().LoadGeneralCfg();
    SetDevices({4}, {1}, {0}, {0});
    Hard().SaveConfig(1);
    // The live channels now differ from the stored ones in number and display number, so the
    // checks can tell which set went where.
    SetDevices({2}, {5}, {0}, {0});
    ASSERT_EQ(Hard().OpenConfigData(0, 1), 1);
    EXPECT_EQ(Hard().GetMaxChannel(), 4u);
    EXPECT_EQ(Hard().m_SavedChannels.size(), 2u);
    EXPECT_EQ(Hard().m_arSavedDisplayNums, (std::vector<uint32_t>{5}));
    EXPECT_EQ(Hard().m_arDisplayNums, (std::vector<uint32_t>{1}));

    kernel.RemoveBlock(1);
    EXPECT_EQ(Hard().OpenConfigData(1, 0), 0);
}

TEST_F(HardStore, OpeningAConfigurationTakesEveryBlockAnew)
{
    Hard().LoadGeneralCfg();
    SetDevices({3}, {2}, {0}, {0});
    Hard().m_General.nDin = 700;
    Hard().GetAutoThreshCfg().nParams[2] = 30;
    Hard().SaveConfig(1);

    // The live state drifts from the stored configuration; opening it brings it back.
    SetDevices({1}, {9}, {0}, {0});
    // Both fields go back to their default values, so a block that was skipped on opening would
    // show as 1000 or 16.
    Hard().m_General.nDin = 1000;
    Hard().GetAutoThreshCfg().nParams[2] = 16;
    // Raised by hand so that the check below shows OpenConfig clearing it.
    kernel.m_bReady = 1;
    ASSERT_EQ(Hard().OpenConfig(), 1);
    EXPECT_EQ(Hard().GetMaxChannel(), 3u);
    EXPECT_EQ(Hard().m_arDisplayNums, (std::vector<uint32_t>{2}));
    EXPECT_EQ(Hard().GetDin(), 700u);
    EXPECT_EQ(Hard().GetAutoThreshCfg().nParams[2], 30);
    EXPECT_EQ(kernel.m_bReady, 0);

    // Without block 1 the channels and device lists are emptied.
    kernel.RemoveBlock(1);
    // A missing block 1 is no failure here and the call returns 1, unlike OpenConfigData, which
    // returns 0 for it.
    ASSERT_EQ(Hard().OpenConfig(), 1);
    EXPECT_EQ(Hard().GetMaxChannel(), 0u);
    EXPECT_TRUE(Hard().m_arDisplayNums.empty());
    // With no channels left, the look-up of a name falls back to a placeholder text.
    EXPECT_EQ(Hard().GetChanString(0, 0, 0), QStringLiteral("?(1)"));
}
