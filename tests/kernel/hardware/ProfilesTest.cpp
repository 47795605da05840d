// Hardware profiles through block 251 and the channel records of block 1: copying, switching and
// restoring, the profiles dialog, the channel and system set-up sheets and the configuration
// wizard with scripted dialogs.
#include "HardFixture.h"

#include "common/TextField.h"
#include "kernel/hardware/HardDialogs.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

using namespace hwtest;

namespace
{

// Dialogs that answer from the test.
class CScriptedDialogs : public CHardDialogs
{
public:
    bool Profiles(SProfiles& io) override { return profiles ? profiles(io) : false; }
    bool ChannelSheet(SChannelSheet& io) override { return sheet ? sheet(io) : false; }
    bool SystemSheet(SSystemSheet& io) override { return system ? system(io) : false; }
    bool Wizard(SWizard& out) override { return wizard ? wizard(out) : false; }

    std::function<bool(SProfiles&)> profiles;
    std::function<bool(SChannelSheet&)> sheet;
    std::function<bool(SSystemSheet&)> system;
    std::function<bool(SWizard&)> wizard;
};

class Profiles : public HardStore
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(dir.path()); // the protocol file goes here
        HardStore::SetUp();
        Hard().LoadGeneralCfg(); // no blocks: one profile "Обычный"
        SetDevices({4}, {1}, {0}, {0});
        kernel.H_UpdateMaxChan();
        Hard().SetDialogs(&dialogs);
    }
    void TearDown() override
    {
        HardStore::TearDown();
        QDir::setCurrent(m_saved);
    }
    QStringList Names()
    {
        QStringList names;
        Hard().GetProfileNames(&names);
        return names;
    }
    CChannel& Ch(uint32_t c) { return *Hard().GetChannel(c); }

    QTemporaryDir dir;
    CScriptedDialogs dialogs;

private:
    QString m_saved;
};

// The profile record as the table lays it out: length, count, current, names.
std::vector<uint8_t> GoldenProfiles(const QStringList& names, uint32_t current)
{
    std::vector<uint8_t> b(12 + size_t(names.size()) * 256, 0);
    Put32(b, 0, uint32_t(b.size()));
    Put32(b, 4, uint32_t(names.size()));
    Put32(b, 8, current);
    for (qsizetype i = 0; i < names.size(); ++i)
        CopyWideToAnsi(names[i], b.data() + 12 + i * 256, 256);
    return b;
}

} // namespace

TEST_F(Profiles, CopySwitchAndRestoreRoundTripThroughTheProfileBlock)
{
    ASSERT_EQ(Names(), QStringList{QStringLiteral("Обычный")});
    const TAGChanRecord original = Ch(0).Rec();
    // A new profile under the name without its blanks, not switched to: an empty result.
    EXPECT_EQ(kernel.H_CopyProfile(QStringLiteral("  Калибровка \t"), 1, 0), QString());
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Обычный"), QStringLiteral("Калибровка")}));
    EXPECT_EQ(kernel.H_GetProfileNums(), 2);
    EXPECT_EQ(Ch(0).GetProfileCount(), 2u);
    {
        std::vector<uint8_t> a(1168), b(1168);
        std::memcpy(a.data(), &original, 1168);
        std::memcpy(b.data(), &Ch(0).Rec(1), 1168);
        EXPECT_EQ(FirstDiff(a, b), -1);
    }
    // The same name again, neither created nor switched: nothing.
    EXPECT_EQ(kernel.H_CopyProfile(QStringLiteral("Калибровка"), 1, 0), QString());
    EXPECT_EQ(kernel.H_GetProfileNums(), 2);

    // The calibration profile differs in channel 0's gain; switching marks what differs.
    Ch(0).Rec(1).nGain = 50;
    kernel.H_SetCurProfile(1);
    EXPECT_EQ(Hard().m_nCurProfile, 1u);
    EXPECT_EQ(Ch(0).Rec().nGain, 50);
    EXPECT_EQ(Ch(0).Rec().nPrevGain, 34);
    EXPECT_EQ(Ch(0).Rec().bMainChanged, 1);
    EXPECT_EQ(Ch(1).Rec().bMainChanged, 0) << "equal records mark nothing";
    EXPECT_EQ(Ch(1).Rec().bSetupChanged, 0);
    EXPECT_EQ(Hard().m_nUploadCount, 0u);
    // The current index again, and an index beyond the profiles: nothing.
    Ch(0).Rec().bMainChanged = 0;
    kernel.H_SetCurProfile(1);
    kernel.H_SetCurProfile(7);
    EXPECT_EQ(Hard().m_nCurProfile, 1u);
    EXPECT_EQ(Ch(0).Rec().bMainChanged, 0);

    // Switching back by name gives the name of the profile that was in force.
    EXPECT_EQ(kernel.H_CopyProfile(QStringLiteral("Обычный"), 0, 1), QStringLiteral("Калибровка"));
    EXPECT_EQ(Hard().m_nCurProfile, 0u);
    EXPECT_EQ(Ch(0).Rec().nGain, 34);

    // Stored and read back by a new manager: the names, the current index, every record.
    Hard().SaveConfig(1);
    const QStringList names{QStringLiteral("Обычный"), QStringLiteral("Калибровка")};
    EXPECT_EQ(Block(kernel, 251), GoldenProfiles(names, 0));
    Restart().LoadGeneralCfg();
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Hard().m_nCurProfile, 0u);
    ASSERT_EQ(Hard().GetMaxChannel(), 4u);
    EXPECT_EQ(Ch(0).GetProfileCount(), 2u);
    EXPECT_EQ(Ch(0).Rec(1).nGain, 50);
    EXPECT_EQ(Ch(0).Rec(0).nGain, 34);

    // A data file's configuration (two channels, one profile) puts the present set aside; the
    // restore brings it back and clears the loaded-file flags.
    std::vector<uint8_t> live1 = Block(kernel, 1);
    std::vector<uint8_t> live251 = Block(kernel, 251);
    ASSERT_EQ(live1.size(), 4u * 2 * 1168);
    std::vector<uint8_t> file1(live1.begin(), live1.begin() + 2 * 1168); // profile 0 of channel 0 only...
    std::memcpy(file1.data() + 1168, live1.data() + 2 * 1168, 1168);    // ...and of channel 1
    kernel.RemoveBlock(251);
    kernel.RemoveBlock(1);
    kernel.UpdateConfigBlock(1, file1.data(), UINT(file1.size()));
    ASSERT_EQ(Hard().OpenConfigData(0, 0), 1);
    EXPECT_EQ(Hard().GetMaxChannel(), 2u);
    EXPECT_EQ(Names(), QStringList{QStringLiteral("Обычный")});
    kernel.m_bFileLoaded = 1;
    kernel.m_bFileConfig = 1;
    kernel.H_RestoreChannels();
    EXPECT_EQ(kernel.m_bFileLoaded, 0);
    EXPECT_EQ(kernel.m_bFileConfig, 0);
    EXPECT_EQ(Hard().GetMaxChannel(), 4u);
    EXPECT_EQ(kernel.GetTableChannels(), 4u) << "the kernel's tables follow the restored channels";
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Ch(0).Rec(1).nGain, 50);
    Hard().SaveConfig(1);
    EXPECT_EQ(Block(kernel, 251), live251);
    EXPECT_EQ(Block(kernel, 1), live1);

    // Without a set put aside the restore keeps the channels.
    kernel.m_bFileLoaded = 1;
    kernel.H_RestoreChannels();
    EXPECT_EQ(kernel.m_bFileLoaded, 0);
    EXPECT_EQ(Hard().GetMaxChannel(), 4u);
    EXPECT_EQ(Names(), names);
}

TEST_F(Profiles, TheProfilesDialogRenamesAddsAndSelects)
{
    // Cancel changes nothing.
    kernel.H_ConfigureProfiles();
    EXPECT_EQ(kernel.H_GetProfileNums(), 1);
    // Three profiles, the third selected with its own threshold on channel 2.
    dialogs.profiles = [&](CHardDialogs::SProfiles& io) {
        EXPECT_EQ(io.names, QStringList{QStringLiteral("Обычный")});
        EXPECT_EQ(io.nArgument, 0);
        EXPECT_EQ(io.records.size(), 4u);
        io.names = {QStringLiteral("Основной"), QStringLiteral("Ночной"), QStringLiteral("Ω-тест")};
        std::vector<TAGChanRecord> records;
        for (uint32_t c = 0; c < 4; ++c)
            for (int p = 0; p < 3; ++p)
                records.push_back(io.records[c]);
        records[2 * 3 + 2].nThreshADC = 99;
        io.records = records;
        io.nSelected = 2;
        return true;
    };
    kernel.H_ConfigureProfiles();
    EXPECT_EQ(Names(),
              (QStringList{QStringLiteral("Основной"), QStringLiteral("Ночной"), QStringLiteral("Ω-тест")}));
    EXPECT_EQ(Hard().m_nCurProfile, 2u);
    EXPECT_EQ(Ch(2).GetProfileCount(), 3u);
    EXPECT_EQ(Ch(2).Rec().nThreshADC, 99u);
    EXPECT_EQ(Ch(2).Rec().bMainChanged, 1);
    EXPECT_EQ(Ch(1).Rec().bMainChanged, 0);

    // A dialog whose records do not cover every channel and profile is not taken.
    dialogs.profiles = [](CHardDialogs::SProfiles& io) {
        io.names << QStringLiteral("лишний");
        return true;
    };
    kernel.H_ConfigureProfiles();
    EXPECT_EQ(kernel.H_GetProfileNums(), 3);
}

TEST_F(Profiles, TheChannelSheetAppliesOrHandsBackItsRecords)
{
    int pageSeen = -1;
    dialogs.sheet = [&](CHardDialogs::SChannelSheet& io) {
        pageSeen = io.nPage;
        EXPECT_EQ(io.records.size(), 4u);
        io.records[3].nThreshADC = 77;
        io.records[3].Par[1].dK1 = 2.5;
        io.inputNames = {QStringLiteral("Давление"), QString(), QString(), QString()};
        io.autoThresh.nParams[0] = 20;
        return true;
    };
    kernel.H_ConfigureTimers();
    EXPECT_EQ(pageSeen, 2);
    EXPECT_EQ(Ch(3).Rec().nThreshADC, 77u);
    EXPECT_EQ(Ch(3).Rec().bMainChanged, 1);
    EXPECT_EQ(Ch(3).Rec().Par[1].bChanged, 1);
    EXPECT_EQ(Ch(3).Rec().Par[0].bChanged, 0);
    EXPECT_EQ(Ch(0).Rec().bMainChanged, 0);
    EXPECT_EQ(CopyAnsiToWide(Hard().m_General.szParName[0], 256), QStringLiteral("Давление"));
    EXPECT_EQ(Hard().GetAutoThreshCfg().nParams[0], 20) << "no data file: the live record";

    // While a data file's configuration is shown: the file's record is edited, a changed input asks
    // the program to store the configuration.
    kernel.m_bFileLoaded = 1;
    Hard().GetFileAutoThreshCfg().nParams[0] = 5;
    dialogs.sheet = [&](CHardDialogs::SChannelSheet& io) {
        EXPECT_EQ(io.autoThresh.nParams[0], 5);
        io.records[0].Par[3].bEnabled = !io.records[0].Par[3].bEnabled;
        io.autoThresh.nParams[0] = 9;
        return true;
    };
    kernel.H_SetupChannels();
    EXPECT_EQ(Hard().GetAutoThreshCfg().nParams[0], 20);
    kernel.m_bFileLoaded = 0;

    // The profiles dialog's records: edited in its buffer only.
    std::vector<TAGChanRecord> buffer;
    for (uint32_t c = 0; c < 4; ++c)
        buffer.push_back(Ch(c).Rec());
    dialogs.sheet = [](CHardDialogs::SChannelSheet& io) {
        EXPECT_EQ(io.nMode, 1);
        io.records[1].nGain = 60;
        return true;
    };
    EXPECT_TRUE(Hard().SetupChannels(0, 1, buffer.data()));
    EXPECT_EQ(buffer[1].nGain, 60);
    EXPECT_EQ(Ch(1).Rec().nGain, 34);
    // Cancel.
    dialogs.sheet = nullptr;
    EXPECT_FALSE(Hard().SetupChannels(0, 0, nullptr));
}

TEST_F(Profiles, TheSystemSheetReportsWhatChanged)
{
    EXPECT_EQ(kernel.H_GeneralSettings(), 0u) << "cancelled";
    struct SCase {
        const char* name;
        std::function<void(CHardDialogs::SSystemSheet&)> edit;
        UINT result;
    };
    const std::vector<SCase> cases = {
        {"line thickness", [](auto& io) { io.general.nLineThickness += 1; }, 0x119},
        {"reference voltage", [](auto& io) { io.general.nDin = 2000; }, 0x2},
        {"separator", [](auto& io) { io.general.chSep = '#'; }, 0x4},
        {"length unit and legend", [](auto& io) {
             io.general.nLengthUnit = 3;
             io.general.bNoLegend = !io.general.bNoLegend;
         },
         0xC0},
        {"text views", [](auto& io) {
             io.exportData.Page[5].bItem[0] = !io.exportData.Page[5].bItem[0];
             io.exportData.Page[6].bOn = !io.exportData.Page[6].bOn;
         },
         0x600},
        {"nothing", [](auto&) {}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.system = [&](CHardDialogs::SSystemSheet& io) {
            c.edit(io);
            return true;
        };
        EXPECT_EQ(kernel.H_GeneralSettings(), c.result);
    }
    EXPECT_EQ(Hard().m_General.nDin, 2000u);
    EXPECT_EQ(Hard().m_General.chSep, '#');
    EXPECT_EQ(Hard().m_General.chSepEnd, 0);

    // A network device added while none is connected is in force at once and stored.
    dialogs.system = [](CHardDialogs::SSystemSheet& io) {
        TAGNetDevice d{};
        d.bAddr[0] = 192;
        d.bAddr[1] = 168;
        d.bAddr[3] = 7;
        io.netDevices.push_back(d);
        return true;
    };
    kernel.H_GeneralSettings();
    Hard().SaveConfig(1);
    EXPECT_EQ(Block(kernel, 37).size(), 88u);
}

TEST_F(Profiles, TheWizardBuildsANewConfiguration)
{
    // Second-generation network modules: one with lines of 4, 4, 0 and 0 channels, one plain.
    dialogs.wizard = [](CHardDialogs::SWizard& w) {
        w.nType = 4;
        w.units = {4, 4, 0, 0, 2, 0, 0, 0};
        w.shownNumbers = {5, 6};
        return true;
    };
    bool profilesOpened = false;
    dialogs.profiles = [&](CHardDialogs::SProfiles& io) {
        profilesOpened = io.nArgument == 1;
        return false;
    };
    kernel.m_bStartAllowed = 1;
    kernel.H_CreateConfig();
    ASSERT_EQ(Hard().GetMaxChannel(), 10u);
    EXPECT_TRUE(profilesOpened);
    EXPECT_EQ(kernel.m_bStartAllowed, 0);
    EXPECT_EQ(Hard().m_General.nSingleNumber, 0u);
    for (uint32_t c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        const TAGChanRecord& r = Ch(c).Rec();
        EXPECT_EQ(r.nChanOnDevice, c + 2);
        EXPECT_EQ(r.nDevice, 1u);
        EXPECT_EQ(r.nLine, c < 4 ? 1u : 2u);
        EXPECT_EQ(r.nDisplayNum, 5u);
        EXPECT_EQ(r.nKind, 6u);
        EXPECT_EQ(r.nDevCaps, 0x17u);
    }
    EXPECT_EQ(Ch(8).Rec().nDevice, 2u);
    EXPECT_EQ(Ch(9).Rec().nChanOnDevice, 3u);
    EXPECT_EQ(Hard().m_arModulesPerLine, (std::vector<uint32_t>{0x0404, 0x02}));
    EXPECT_EQ(Hard().m_arChanPerDevice, (std::vector<uint32_t>{8, 2}));

    // Cancelled, or of an unknown type: the configuration stays.
    dialogs.wizard = [](CHardDialogs::SWizard& w) {
        w.nType = 9;
        w.units = {8};
        return true;
    };
    kernel.H_CreateConfig();
    EXPECT_EQ(Hard().GetMaxChannel(), 10u);
}
