// The system set-up's data without widgets: the general values in and out of the general record,
// the network device list, the export tree and the text view columns, the profile list, the
// configuration wizard's structure and the radio stations' bars.
#include "common/TextField.h"
#include "kernel/hardware/HardBlocks.h"
#include "kernel/setup/CfgCreateData.h"
#include "kernel/setup/ExportTreeData.h"
#include "kernel/setup/GeneralSetupData.h"
#include "kernel/setup/NetSetupData.h"
#include "kernel/setup/ProfileListData.h"
#include "kernel/setup/RadioStations.h"
#include "kernel/setup/TextColumnsData.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// These tests load a record or list into a set-up data object, change its public members or call
// its editing methods, then compare what comes out. For the record-based classes the path is
// FromRecord, edit, ToRecord. ToRecord is handed an already filled record, because the fields an
// object does not own must survive the write. The helpers that build the general record, the
// export record and the profile list return fresh values, so a test can alter its copy without
// touching another test. The wizard and radio station tests need no helper and start from a
// constructed object.
TAGGeneralCfg General()
{
    TAGGeneralCfg g{};
    g.nPageSize = 1000;
    g.nDin = 1000;
    g.chSep = '/';
    g.chMirrorSep = '-';
    // Neither 0 nor 1, so the round trip shows that an untouched word is written back as it was
    // and not reduced to a plain flag.
    g.bParCoefChanged = 7;
    g.nLineThickness = 3;
    g.nNetTimeout = 10000;
    g.nNetAttempts = 3;
    g.nCmdTimeout = 5000;
    g.nCmdAttempts = 3;
    g.nInfoTimeout = 1000;
    g.nStartTimeout = 1000;
    g.nCtsPort = 4;
    g.bAlarmCts = 1;
    g.bCalibSyncOsc = 1; // the hidden firmware-message box
    return g;
}

// Everything is switched on, so a test clears or overwrites just the words it is about.
TAGExportData Export()
{
    TAGExportData e{};
    e.nLength = 1800;
    e.nPages = 7;
    for (auto& p : e.Page) {
        p.bOn = 1;
        for (int32_t& w : p.bItem)
            w = 1;
    }
    return e;
}

TEST(GeneralSetupData, ARecordComesBackAsItWas)
{
    const TAGGeneralCfg g = General();
    CGeneralSetupData d;
    d.FromRecord(g, true);
    EXPECT_EQ(d.m_strSep, QStringLiteral("/"));
    EXPECT_EQ(d.m_strMirrorSep, QStringLiteral("-"));
    EXPECT_EQ(d.m_bParDefaults, 0) << "the box shows the stored word inverted";
    // Starting from a copy of the input lets one memcmp cover both the fields ToRecord writes and
    // those it must leave alone.
    TAGGeneralCfg out = g;
    d.ToRecord(out);
    EXPECT_EQ(std::memcmp(&out, &g, sizeof g), 0)
        << "unchanged values, the odd coefficient word and the hidden "
           "controls pass through";

    // The box ticked stores 0, cleared again stores 1.
    d.m_bParDefaults = 1;
    d.ToRecord(out);
    EXPECT_EQ(out.bParCoefChanged, 0u);
    // The reload makes 0 the stored word. Clearing the box afterwards therefore gives 1, not the 7
    // the test began with.
    d.FromRecord(out, false);
    EXPECT_EQ(d.m_bParDefaults, 1);
    EXPECT_EQ(d.m_bEditable, 0);
    d.m_bParDefaults = 0;
    d.ToRecord(out);
    EXPECT_EQ(out.bParCoefChanged, 1u);
}

TEST(GeneralSetupData, TheProtocolNameIsCutTo255Characters)
{
    CGeneralSetupData d;
    TAGGeneralCfg g = General();
    d.FromRecord(g, true);
    // With 300 characters offered, indexes 0 to 254 hold text and index 255 holds the terminating
    // zero.
    d.m_strProtocolFile = QString(300, QLatin1Char('p'));
    d.ToRecord(g);
    EXPECT_EQ(CopyAnsiToWide(g.szProtocolFile, 256), QString(255, QLatin1Char('p')));
    EXPECT_EQ(g.szProtocolFile[255], 0);
}

TEST(GeneralSetupData, NumbersOutsideTheirRangesAreRefused)
{
    struct SCase {
        const char* text;
        uint32_t lo, hi;
        bool ok;
    };
    // Both limits are inclusive: for 1 to 1000000 the two ends pass, while 0 and 1000001 fail.
    // Text that is empty or no number is refused too, and so is a negative number when the lower
    // limit is 0.
    const SCase cases[] = {
        {"0", 1, 1000000, false},       {"1", 1, 1000000, true},    {"1000000", 1, 1000000, true},
        {"1000001", 1, 1000000, false}, {"99", 100, 100000, false}, {"100001", 100, 100000, false},
        {"abc", 1, 10, false},          {"", 1, 10, false},         {"-5", 0, 10, false},
    };
    for (const SCase& c : cases) {
        uint32_t v = 0;
        EXPECT_EQ(CGeneralSetupData::ParseUnsigned(QString::fromLatin1(c.text), c.lo, c.hi, &v), c.ok)
            << c.text;
    }
}

TEST(NetSetupData, DevicesAreAddedChangedAndDeleted)
{
    CNetSetupData d;
    TAGGeneralCfg g = General();
    TAGNetDevice known{};
    known.bAddr[0] = 10;
    known.bAddr[3] = 1;
    known.nInputNum[0] = 1;
    known.nModuleKey[0] = 17;
    known.nInputNum[1] = 2; // identifier missing: not shown
    known.nInputNum[5] = 6;
    known.nModuleKey[5] = 3;
    d.FromRecord(g, {known});
    // A row shows its number from 1, the address, and each input as number(identifier). Slots 0
    // and 5 give 1(17) and 6(3); slot 1 has an input number but a zero identifier and drops out.
    EXPECT_EQ(d.RowTexts(0), (QStringList{"1", "10.0.0.1", "1(17);6(3);"}));

    // The first part of the address is in the highest byte: C0, A8, 01, 07 reads 192.168.1.7.
    EXPECT_TRUE(d.Add(0xC0A80107));
    EXPECT_FALSE(d.Add(0xC0A80107)) << "the same address twice";
    ASSERT_EQ(d.m_Devices.size(), 2u);
    EXPECT_EQ(d.RowTexts(1), (QStringList{"2", "192.168.1.7", ""}));
    EXPECT_EQ(d.m_Devices[1].bAddr[0], 192);

    d.Change(1, 0x0A000001);
    EXPECT_EQ(d.RowTexts(1).value(1), QStringLiteral("10.0.0.1")) << "a change may duplicate";
    d.Add(0x01020304);
    d.Delete({0, 1});
    ASSERT_EQ(d.m_Devices.size(), 1u);
    EXPECT_EQ(d.RowTexts(0), (QStringList{"1", "1.2.3.4", ""}));
    d.Delete({0});
    EXPECT_TRUE(d.m_Devices.empty());

    // The words back: 16-bit fields take the low halves, the hidden ones come back unchanged.
    d.m_nNetTimeout = 65535;
    d.m_nCmdAttempts = 9;
    TAGGeneralCfg out = g;
    d.ToRecord(out);
    EXPECT_EQ(out.nNetTimeout, 65535);
    EXPECT_EQ(out.nCmdAttempts, 9);
    EXPECT_EQ(out.nCtsPort, 4u);
    EXPECT_EQ(out.bAlarmCts, 1u);
}

TEST(ExportTreeData, ChildrenOfAnUncheckedGroupCannotBeToggled)
{
    TAGExportData e = Export();
    e.Page[1].bOn = 0;
    e.Page[0].bItem[2] = 0;
    // A value that is neither 0 nor 1, placed in a group the tree does not own, would reveal any
    // rewriting of that group.
    e.Page[5].bItem[0] = 0x00320007;
    CExportTreeData t;
    t.FromRecord(e, 3);
    EXPECT_EQ(t.ItemCount(0), 24);
    EXPECT_EQ(t.ItemCount(1), 10);
    EXPECT_EQ(t.ItemCount(2), 22);
    EXPECT_EQ(t.ItemCount(3), 15);
    EXPECT_EQ(t.ItemCount(4), 18);
    EXPECT_TRUE(t.IsBold(0, 0));
    EXPECT_FALSE(t.IsBold(0, 2)) << "unchecked item";
    EXPECT_TRUE(t.IsVeiled(1, 0));
    EXPECT_FALSE(t.IsBold(1, 0));
    EXPECT_FALSE(t.Toggle(1, 3));
    EXPECT_TRUE(t.ItemChecked(1, 3)) << "the refused click keeps the state";
    // Item index -1 stands for the group itself. Once the group is on, its item 3 is bold again,
    // because the refused click left it checked.
    EXPECT_TRUE(t.Toggle(1, -1));
    EXPECT_TRUE(t.IsBold(1, 3));
    EXPECT_TRUE(t.Toggle(1, 3));
    EXPECT_TRUE(t.Toggle(0, -1));
    EXPECT_TRUE(t.ItemChecked(0, 0)) << "unchecking a group keeps its children's states";

    // OK writes 0 or 1 into groups 0 to 4 and leaves groups 5 and 6 alone.
    e.Page[2].bItem[4] = 5;
    // The 5 was put into the record after loading. It becomes 1 because the tree writes its own
    // checked state and does not look at what the record holds now.
    t.ToRecord(e);
    EXPECT_EQ(e.Page[0].bOn, 0);
    EXPECT_EQ(e.Page[1].bOn, 1);
    EXPECT_EQ(e.Page[1].bItem[3], 0);
    EXPECT_EQ(e.Page[2].bItem[4], 1);
    EXPECT_EQ(e.Page[5].bItem[0], 0x00320007);
}

TEST(ExportTreeData, ADamagedRecordLeavesMissingGroupsUnchecked)
{
    TAGExportData e = Export();
    // Groups 3 and 4 still contain ones, but a count of 3 makes the load ignore them. Saving then
    // writes zeros over those ones.
    e.nPages = 3;
    CExportTreeData t;
    t.FromRecord(e, 6);
    EXPECT_TRUE(t.GroupChecked(2));
    EXPECT_FALSE(t.GroupChecked(3));
    EXPECT_FALSE(t.ItemChecked(4, 0));
    t.ToRecord(e);
    EXPECT_EQ(e.Page[3].bOn, 0);
    EXPECT_EQ(e.Page[4].bItem[0], 0);
}

TEST(TextColumnsData, OnlyTheLowHalvesOfTheWordsAreWritten)
{
    TAGExportData e = Export();
    // A word is stored at its number less one. The high half is the width (0x50 is 80) and the low
    // half tells whether the column is shown; any nonzero low half counts, as the 2 in the next
    // line shows.
    e.Page[5].bItem[26] = 0x00500000; // word 27 (row 7): width 80, hidden
    e.Page[6].bItem[18] = 0x00400002; // word 19 (row 20): shown
    CTextColumnsData d;
    d.FromRecord(e);
    EXPECT_FALSE(d.m_Checks[0][7]);
    EXPECT_TRUE(d.m_Checks[1][20]);
    EXPECT_TRUE(d.m_Checks[0][12]);
    d.m_Checks[0][12] = false; // word 26
    d.m_Checks[1][20] = false;
    d.m_Checks[0][7] = true;
    const TAGExportData before = e;
    // Switching a column changes the low half only: 0x00400002 becomes 0x00400000 and 0x00500000
    // becomes 0x00500001, so a hidden column keeps its width.
    d.ToRecord(e);
    EXPECT_EQ(e.Page[5].bItem[25], 0);
    EXPECT_EQ(uint32_t(e.Page[6].bItem[18]), 0x00400000u) << "the width stays";
    EXPECT_EQ(uint32_t(e.Page[5].bItem[26]), 0x00500001u);
    EXPECT_EQ(std::memcmp(&e.Page[0], &before.Page[0], 5 * sizeof(TAGExportPage)), 0);
    // Every word 1 to 28 has exactly one row.
    std::vector<int> words;
    for (int r = 0; r < CTextColumnsData::kRows; ++r)
        words.push_back(CTextColumnsData::WordOfRow(r));
    // After sorting, word w must stand at index w - 1, so a duplicate or a gap shifts the list and
    // fails. The loop below needs at least 28 rows.
    std::sort(words.begin(), words.end());
    for (int w = 1; w <= 28; ++w)
        EXPECT_EQ(words[size_t(w - 1)], w);
}

CProfileListData ThreeProfiles()
{
    CProfileListData d;
    d.m_Names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    d.m_nCurrent = 1;
    d.m_nSelected = 1;
    d.m_nChannels = 2;
    d.m_Records.resize(6);
    // Records lie channel by channel, with the profiles side by side inside a channel. The gain
    // tells where a record came from: channel 1, profile 2 is at index 5 and holds 12.
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t p = 0; p < 3; ++p)
            d.m_Records[c * 3 + p].nGain = int32_t(10 * c + p);
    return d;
}

TEST(ProfileListData, NamesAreTrimmedUniqueAndNeverEmpty)
{
    struct SCase {
        const char* proposal;
        const char* name;
    };
    // The name goes to row 1, between A and C. A clash with another row adds a star, while B is
    // accepted because a row is not compared with itself. A blank name becomes dashes.
    const SCase cases[] = {{" A ", "A*"}, {"  ", "-------"}, {"B", "B"}, {" D\t", "D"}, {"C", "C*"}};
    for (const SCase& c : cases) {
        CProfileListData d = ThreeProfiles();
        const QString proposal = QString::fromUtf8(c.proposal);
        d.SetProfileName(1, &proposal);
        EXPECT_EQ(d.m_Names[1], QString::fromUtf8(c.name)) << c.proposal;
    }
    CProfileListData d = ThreeProfiles();
    d.m_Names = {QStringLiteral(" X "), QStringLiteral("X"), QString()};
    d.NormaliseAll();
    EXPECT_EQ(d.m_Names, (QStringList{"X*", "X", "-------"})) << "the first row meets the second's name";
}

TEST(ProfileListData, AddAndDeleteKeepTheRecordsInOrder)
{
    CProfileListData d = ThreeProfiles();
    d.m_Names[1] = QStringLiteral("B*");
    // Each channel's block grows from three to four, so the copy goes to the end of every block:
    // 0, 1, 2, 1 and then 10, 11, 12, 11.
    ASSERT_TRUE(d.AddCopy());
    EXPECT_EQ(d.m_Names.value(3), QStringLiteral("B**"));
    ASSERT_EQ(d.m_Records.size(), 8u);
    EXPECT_EQ(d.m_Records[3].nGain, 1) << "channel 0's copy of the selected profile";
    EXPECT_EQ(d.m_Records[4].nGain, 10);
    EXPECT_EQ(d.m_Records[7].nGain, 11);

    // Deleting one before the current keeps the same profile current.
    d.m_nSelected = 0;
    // Removing row 0 moves the rest down, so the current index must drop from 1 to 0 to stay on
    // B*. Its channel 1 gain of 11 shows that the records moved with the names.
    ASSERT_TRUE(d.DeleteSelected());
    EXPECT_EQ(d.m_nCurrent, 0);
    EXPECT_EQ(d.m_Names[d.m_nCurrent], QStringLiteral("B*"));
    EXPECT_EQ(d.ProfileRecords(0)[1].nGain, 11);
    // Deleting the current makes the first one current; the selection stays within the list.
    d.m_nSelected = 2;
    d.m_nCurrent = 2;
    ASSERT_TRUE(d.DeleteSelected());
    EXPECT_EQ(d.m_nCurrent, 0);
    EXPECT_EQ(d.m_nSelected, 1);
    d.m_nSelected = 0;
    ASSERT_TRUE(d.DeleteSelected());
    EXPECT_FALSE(d.DeleteSelected()) << "one profile stays";
    EXPECT_EQ(d.m_Records.size(), 2u);

    d.m_nSelected = 0;
    EXPECT_FALSE(d.Choose()) << "already current";
}

TEST(CfgCreateData, TypesBuildTheirTrees)
{
    CCfgCreateData d;
    d.ResetForType(4);
    std::vector<CCfgCreateData::SNode> tree = d.BuildTree();
    ASSERT_EQ(tree.size(), 11u) << "root, two inputs, eight lines";
    EXPECT_EQ(tree[1].text, QStringLiteral("вход 01"));
    EXPECT_EQ(tree[2].text, QStringLiteral("линия 01"));
    EXPECT_EQ(tree[6].text, QStringLiteral("вход 02"));
    EXPECT_EQ(tree[10].text, QStringLiteral("линия 04"));
    EXPECT_EQ(tree[10].data, 8);
    EXPECT_EQ(d.m_nTotal, 0);
    EXPECT_FALSE(CCfgCreateData::UnitSpinEnabled(4));
    d.SelectNode(6);
    EXPECT_EQ(d.m_strCountLabel, QStringLiteral("Модулей на линии 2-2:"));

    // Three boards of eight channels: channels numbered on through the boards.
    d.ResetForType(2);
    EXPECT_EQ(d.m_nUnits, 8) << "the number of units stays";
    // The step's sign is reversed: +1 takes a unit away and -1 adds one.
    while (d.m_nUnits > 3)
        ASSERT_TRUE(d.StepUnits(+1));
    tree = d.BuildTree();
    EXPECT_EQ(d.m_nTotal, 24);
    int channels = 0;
    for (const auto& n : tree) {
        if (n.image == 2) {
            EXPECT_EQ(n.text, QStringLiteral("канал %1").arg(++channels, 2, 10, QLatin1Char('0')));
        }
    }
    EXPECT_EQ(channels, 24);
    EXPECT_EQ(d.Result(), (std::vector<uint32_t>{8, 8, 8}));
    EXPECT_FALSE(CCfgCreateData::CountSpinEnabled(2));

    // One unit stays; counts never go below 0.
    d.ResetForType(0);
    while (d.StepUnits(+1)) {
    }
    EXPECT_EQ(d.m_nUnits, 1);
    EXPECT_FALSE(d.StepCount(+1));
    // One module goes onto the only line, then a second line is added with a count of 0, which
    // gives {1, 0} and a total of 1.
    ASSERT_TRUE(d.StepCount(-1));
    ASSERT_TRUE(d.StepUnits(-1));
    EXPECT_EQ(d.m_nTotal, 1);
    EXPECT_EQ(d.m_arCounts, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(d.m_strCountLabel, QStringLiteral("Модулей на линии 1:"));
}

TEST(CfgCreateData, LinesOfTheSecondTypeGoToTheManagerInWholeInputs)
{
    CCfgCreateData d;
    d.ResetForType(0);
    for (int i = 0; i < 8; ++i)
        d.StepUnits(-1);
    // Changing the type keeps the 9 units, but the result is filled up to whole inputs of four
    // lines: 9 needs three inputs, so 12 entries.
    d.ResetForType(4);
    EXPECT_EQ(d.m_nUnits, 9);
    EXPECT_EQ(d.Result().size(), 12u);
}

TEST(RadioStations, EntriesAndBarsFollowTheRecords)
{
    CRadioStations old(1000); // below 1280: stations numbered from 2
    // An update carries two entries of five words. The first word packs the station number into
    // its top four bits and the first value into the low twelve, so 2 << 12 | 50 is station 2 with
    // 50.
    const uint16_t rec[10] = {uint16_t(2 << 12 | 50), 1792, 1280, 2048 + 896, 25,
                              uint16_t(1 << 12 | 7),  1,    2,    3,          4};
    EXPECT_TRUE(old.Update(rec));
    const CRadioStations::Entry e = old.Get(0);
    EXPECT_EQ(e[1], 1792);
    EXPECT_EQ(old.Get(15), CRadioStations::Entry{}) << "number 1 is ignored";
    EXPECT_EQ(CRadioStations::BarTop(0, e), 65) << "half of the transmitter bar";
    // Tops are measured downwards, so 130 is an empty bar and a smaller top means a taller one.
    // Bar 1 reads word 2 and bar 2 reads word 1, so the 1792 gives the 65 in the next line.
    EXPECT_EQ(CRadioStations::BarTop(1, e), 130) << "at 1280 the receiver bar is empty";
    EXPECT_EQ(CRadioStations::BarTop(2, e), 65);
    EXPECT_EQ(CRadioStations::BarTop(3, e), 65) << "error intensity 25 of 50";
    EXPECT_EQ(CRadioStations::BarTop(4, e), 65);
    // Values beyond the scale: bar 0 is not limited and its top goes negative, while bar 1 stops
    // at 130 and bar 2 at 0.
    const CRadioStations::Entry full = {100, 3000, 0, 4000, 60};
    EXPECT_LT(CRadioStations::BarTop(0, full), 0);
    EXPECT_EQ(CRadioStations::BarTop(1, full), 130);
    EXPECT_EQ(CRadioStations::BarTop(2, full), 0);

    // From 1280 on, the station number is the index itself, so station 15 is found at 15; below
    // that, station 2 was found at 0.
    CRadioStations now(1280);
    const uint16_t second[10] = {0, 9, 9, 9, 9, uint16_t(15 << 12 | 1), 1, 2, 3, 4};
    EXPECT_TRUE(now.Update(second));
    EXPECT_EQ(now.Get(0), CRadioStations::Entry{}) << "an entry starting with 0 changes nothing";
    EXPECT_EQ(now.Get(15)[4], 4);
}

} // namespace
