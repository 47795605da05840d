// The location manager: opening a location settings file builds its groups, editing and saving turn
// the groups back into the same records, the save question keeps a changed location until it is
// written, and the queries about groups.
#include "LocTestEnv.h"

#include "../kernel/BoxRecorder.h"
#include "common/TextField.h"
#include "location/LocalMan.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using loctest::CTestEnv;

CGroup Planar(const QString& name)
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_strName = name;
    r.m_nLength = 2000;
    r.m_nWidth = 1000;
    r.m_nChannels = 4;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 2000, 0, 0}, {2, 0, 2000, 1000, 0}, {3, 0, 0, 1000, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
    r.m_nZones = 2;
    r.m_bAmpWindow = 1;
    r.m_nPage = 0;
    r.m_pAttenTable = {{0.0f, 90.0f}, {1.0f, 84.0f}};
    r.m_PackFilter.nDuration = 2500;
    r.m_PackFilter.nDeadTime = 1;
    TAGLocCritData z;
    zk::zones::InitDefaults(z, 0);
    r.m_pZoneRecs = {z};
    r.m_bLocCriterion = 1;
    return r;
}

CGroup Linear(const QString& name)
{
    CGroup r;
    r.m_nType = LOC_TYPE_LINEAR;
    r.m_strName = name;
    r.m_nLength = 3000;
    r.m_nChannels = 3;
    r.m_aPoints = {{4, 0, 0, 0, 0}, {5, 0, 1500, 0, 0}, {6, 0, 3000, 0, 0}};
    r.m_nPage = 0;
    return r;
}

class LocalMan : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString WriteSet(std::vector<CGroup> groups, const QString& name = QStringLiteral("loc.lfg"))
    {
        CLocSetupData setup(1, 0, {QStringLiteral("Page")}, &env);
        setup.m_nSystemChannels = env.channels;
        setup.m_pGroups = std::move(groups);
        const QString path = dir.filePath(name);
        EXPECT_EQ(setup.SaveFile(path), 1);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    CTestEnv env;
    BoxRecorder boxes;
};

TEST_F(LocalMan, OpenBuildsTheGroupsAndSavingGivesTheSameFile)
{
    const QString path = WriteSet({Planar(QStringLiteral("Plate")), Linear(QStringLiteral("Pipe"))});
    CLocalMan man(env);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    EXPECT_TRUE(man.IsLocationOpen());
    EXPECT_FALSE(man.IsModified());
    ASSERT_EQ(man.GetGroupCount(), 2u);
    EXPECT_EQ(man.GetGroupNames(), (QStringList{QStringLiteral("Plate"), QStringLiteral("Pipe")}));
    EXPECT_EQ(man.GetGroupType(0), LOC_TYPE_PLANAR);
    EXPECT_EQ(man.GetGroupType(1), LOC_TYPE_LINEAR);
    EXPECT_EQ(man.GetAntennaSize(0), 3);
    EXPECT_EQ(man.GetAntennaSize(1), 2);
    EXPECT_EQ(man.GetAntennaSize(-1), 1);
    EXPECT_EQ(man.GetGroupType(-1), -1);
    EXPECT_EQ(man.GetGroupSensorCount(1), 3u);
    std::vector<uint32_t> channels;
    ASSERT_EQ(man.GetGroupChannels(1, &channels), 1);
    EXPECT_EQ(channels, (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_EQ(man.IsPictureGroup(0), 0);
    EXPECT_TRUE(man.GetGroup(0)->IsCalculated());

    // Written back from the live groups: the same bytes.
    const QByteArray original = Read(path);
    ASSERT_EQ(man.EditLocalCfg(1), 1);
    EXPECT_EQ(Read(path), original);
}

// A group's windows live on the group's page only: placed there when the group is built, moved
// there (a page that is gone gives the last one) when the frame shows a page.
TEST_F(LocalMan, TheGroupsWindowsGoOnTheGroupsPage)
{
    class CPagesEnv : public CTestEnv
    {
    public:
        struct CViews : CLocGroupViews {
            void SetPageCount(unsigned n) override { calls.push_back("count " + std::to_string(n)); }
            void PlaceWindows(int page) override { calls.push_back("place " + std::to_string(page)); }
            void ShowOnPage(int page) override { calls.push_back("show " + std::to_string(page)); }
            std::vector<std::string> calls;
        };
        CLocGroupViews* CreateGroupViews(CLGroup&) override
        {
            made.push_back(std::make_unique<CViews>());
            return made.back().get();
        }
        std::vector<std::unique_ptr<CViews>> made;
    } pagesEnv;
    const QStringList names{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    CGroup a = Planar(QStringLiteral("A"));
    a.m_nPage = 2;
    CLocSetupData setup(3, 0, names, &pagesEnv);
    setup.m_nSystemChannels = pagesEnv.channels;
    setup.m_pGroups = {a, Linear(QStringLiteral("B"))};
    const QString path = dir.filePath(QStringLiteral("pages.lfg"));
    ASSERT_EQ(setup.SaveFile(path), 1);
    CLocalMan man(pagesEnv);
    man.SetPages(3, names, 0);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    ASSERT_EQ(pagesEnv.made.size(), 2u);
    using Calls = std::vector<std::string>;
    EXPECT_EQ(pagesEnv.made[0]->calls, (Calls{"count 3", "place 2"}));
    EXPECT_EQ(pagesEnv.made[1]->calls, (Calls{"count 3", "place 0"}));

    for (auto& v : pagesEnv.made)
        v->calls.clear();
    man.SetPages(2, names.mid(0, 2), 1);
    man.SetCurrentPage(0, 1);
    EXPECT_EQ(pagesEnv.made[0]->calls, (Calls{"count 2", "show 1"}));
    EXPECT_EQ(pagesEnv.made[1]->calls, (Calls{"count 2", "show 0"}));
    EXPECT_EQ(man.GetGroup(0)->GetPage(), 1u);
    // Without apply only the page is kept.
    man.SetCurrentPage(1, 0);
    EXPECT_EQ(pagesEnv.made[0]->calls.size(), 2u);
}

// A group whose record names a mesh gets it in its 3-D window once the groups have restarted
// (the model the mesh is fitted into is set up then); saving writes the loaded mesh's name back.
TEST_F(LocalMan, TheMeshOfAGroupGoesToItsWindowsAndBack)
{
    class CMeshEnv : public CTestEnv
    {
    public:
        struct CViews : CLocGroupViews {
            int SetupScheme(int, const SLocSchemeSetup&, int, int) override
            {
                calls.push_back("scheme");
                return 1;
            }
            void LoadMesh(const QString& name) override
            {
                calls.push_back("mesh " + name.toStdString());
                mesh = name;
            }
            bool GetMeshFileName(QString* name) const override
            {
                if (mesh.isEmpty())
                    return false;
                *name = mesh;
                return true;
            }
            std::vector<std::string> calls;
            QString mesh;
        };
        CLocGroupViews* CreateGroupViews(CLGroup&) override
        {
            made.push_back(std::make_unique<CViews>());
            return made.back().get();
        }
        std::vector<std::unique_ptr<CViews>> made;
    } meshEnv;
    CGroup withMesh = Planar(QStringLiteral("Tank"));
    withMesh.m_bAuxBlock = 1;
    CopyWideToAnsi(QStringLiteral("/data/модель.ase"), withMesh.m_AuxBlock.data(), 260);
    CLocSetupData setup(1, 0, {QStringLiteral("Page")}, &meshEnv);
    setup.m_nSystemChannels = meshEnv.channels;
    setup.m_pGroups = {withMesh, Planar(QStringLiteral("Plate"))};
    const QString path = dir.filePath(QStringLiteral("mesh.lfg"));
    ASSERT_EQ(setup.SaveFile(path), 1);

    CLocalMan man(meshEnv);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    ASSERT_EQ(meshEnv.made.size(), 2u);
    const auto& first = meshEnv.made[0]->calls;
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back(), "mesh /data/модель.ase");
    EXPECT_NE(std::find(first.begin(), first.end(), "scheme"), first.end()); // the restart came first
    EXPECT_TRUE(meshEnv.made[1]->mesh.isEmpty());

    // Saved from the live groups: the mesh loaded in the window, none for the other group.
    meshEnv.made[0]->mesh = QStringLiteral("/data/другая.ase");
    ASSERT_EQ(man.EditLocalCfg(1), 1);
    CLocSetupData back(1, 0, {}, &meshEnv);
    back.m_nSystemChannels = 8;
    ASSERT_EQ(back.LoadFile(path), 1);
    ASSERT_EQ(back.m_pGroups.size(), 2u);
    EXPECT_EQ(back.m_pGroups[0].m_bAuxBlock, 1);
    EXPECT_EQ(CopyAnsiToWide(back.m_pGroups[0].m_AuxBlock.data(), 260), QStringLiteral("/data/другая.ase"));
    EXPECT_EQ(back.m_pGroups[1].m_bAuxBlock, 0);
}

TEST_F(LocalMan, TheRecordedSelectionBecomesTheGroupsFilterBounds)
{
    class CSelecting : public CTestEnv
    {
    public:
        int RecordedSelection(SLocRect* rect) override
        {
            *rect = {100, 900, 700, 200};
            return 1;
        }
    } sel;
    const QString path = WriteSet({Planar(QStringLiteral("A")), Planar(QStringLiteral("B"))});
    CLocalMan man(sel);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    const QString out = dir.filePath(QStringLiteral("sel.lfg"));
    QFile::copy(path, out);
    ASSERT_EQ(man.EditLocalCfg(1), 1);
    CLocSetupData back(1, 0, {}, &sel);
    back.m_nSystemChannels = 8;
    ASSERT_EQ(back.LoadFile(path), 1);
    EXPECT_EQ(back.m_pGroups[0].m_aCoordFilter[3], 100);
    EXPECT_EQ(back.m_pGroups[0].m_aCoordFilter[4], 700);
    EXPECT_EQ(back.m_pGroups[0].m_aCoordFilter[5], 200);
    EXPECT_EQ(back.m_pGroups[0].m_aCoordFilter[6], 900);
    EXPECT_EQ(back.m_pGroups[1].m_aCoordFilter[3], 0);
}

TEST_F(LocalMan, ThePictureIsBuiltAndTheCalibrationSchemeIsLeftToTheCalibration)
{
    CGroup picture = Planar(QStringLiteral("Scheme"));
    picture.m_nType = LOC_TYPE_PICTURE;
    CGroup calibration = Planar(QStringLiteral("Calibr"));
    calibration.m_nType = LOC_TYPE_CALIBR;
    const QString path = WriteSet({picture, Planar(QStringLiteral("Plate")), calibration});
    CLocalMan man(env);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    ASSERT_EQ(man.GetGroupCount(), 2u);
    EXPECT_EQ(man.IsPictureGroup(0), 1);
    EXPECT_EQ(man.GetGroup(1)->GetNumber(), 2);
    EXPECT_TRUE(env.unavailable.isEmpty());
}

TEST_F(LocalMan, TheSaveQuestionKeepsAChangedLocationUntilItIsWritten)
{
    const QString path = WriteSet({Planar(QStringLiteral("Plate"))});
    CLocalMan man(env);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    man.SetModified(1);

    // The file exists: "overwrite?" No opens the save prompt; cancelling it writes nothing and
    // keeps the location changed.
    boxes.answers = {IDYES, IDNO};
    env.promptAnswer = false;
    man.QuerySaveLocation();
    EXPECT_TRUE(man.IsModified());
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(path));

    // The prompt gives another name: written there, the flag cleared.
    boxes.Clear();
    boxes.answers = {IDYES, IDNO};
    env.promptAnswer = true;
    env.promptPath = dir.filePath(QStringLiteral("other.lfg"));
    man.QuerySaveLocation();
    EXPECT_FALSE(man.IsModified());
    EXPECT_EQ(man.GetLocFile(), env.promptPath);
    EXPECT_TRUE(QFile::exists(env.promptPath));

    // A write that fails keeps the flag.
    man.SetModified(1);
    boxes.answers = {IDYES, IDNO};
    env.promptPath = dir.filePath(QStringLiteral("no/such/dir.lfg"));
    man.QuerySaveLocation();
    EXPECT_TRUE(man.IsModified());
    EXPECT_EQ(man.GetLocFile(), dir.filePath(QStringLiteral("other.lfg")));

    // No: the operator drops the changes.
    boxes.answers = {IDNO};
    man.QuerySaveLocation();
    EXPECT_FALSE(man.IsModified());
}

TEST_F(LocalMan, NewCloseAndUnavailableDialogs)
{
    CLocalMan man(env);
    // A new location with a path writes an empty set-up and leaves the current one.
    const QString empty = dir.filePath(QStringLiteral("empty.lfg"));
    EXPECT_EQ(man.NewLocation(empty), 1);
    EXPECT_FALSE(man.IsLocationOpen());
    CLocSetupData back(1, 0, {}, &env);
    ASSERT_EQ(back.LoadFile(empty), 1);
    EXPECT_EQ(back.GroupCount(), 0u);
    // Opening a file without groups closes the location.
    EXPECT_EQ(man.OpenLocation(empty, 0), 0);
    EXPECT_FALSE(man.IsLocationOpen());
    // Without the set-up dialog a new location is not possible, and says so.
    EXPECT_EQ(man.NewLocation(QString()), 0);
    EXPECT_EQ(env.unavailable, QStringList{QStringLiteral("Настройка локационных групп")});
    // Opening from the menu without the dialog opens the file as it is.
    env.promptAnswer = true;
    env.promptPath = WriteSet({Planar(QStringLiteral("Plate"))});
    ASSERT_EQ(man.OpenLocation(QString(), 0), 1);
    EXPECT_EQ(man.GetGroupCount(), 1u);
    // Editing needs the dialog.
    EXPECT_EQ(man.EditLocalCfg(0), 0);
    EXPECT_EQ(env.unavailable.size(), 2);
    man.CloseLocation();
    EXPECT_FALSE(man.IsLocationOpen());
    EXPECT_EQ(man.GetGroupCount(), 0u);
}

TEST_F(LocalMan, ChannelCountChanges)
{
    const QString path = WriteSet({Linear(QStringLiteral("Pipe"))}); // channels 4 to 6
    CLocalMan man(env);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    man.UpdateChannelCount(8); // the same count: nothing
    EXPECT_TRUE(boxes.texts.isEmpty());
    boxes.answers = {IDYES};
    man.UpdateChannelCount(5); // channel 6 is gone: asked, and kept
    EXPECT_TRUE(man.IsLocationOpen());
    EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("В составленных схемах")));
    boxes.answers = {IDNO};
    man.UpdateChannelCount(4);
    EXPECT_FALSE(man.IsLocationOpen());
}

// A location is built for the channel count the system had when its dialog opened; a count that
// changed while the dialog was up is taken once it has closed: the scheme on the channel gone asks
// then, «Да» keeps the location on the new count (its next notice asks nothing), «Нет» closes it.
TEST_F(LocalMan, ACountChangedWhileTheDialogWasUpIsTakenOnceItCloses)
{
    class CShrinking : public CTestEnv
    {
    public:
        int RunSetupDialog(CLocSetupData& setup) override
        {
            if (setup.GroupCount() == 0) // a new location: the operator makes the group
                setup.m_pGroups = {Linear(QStringLiteral("Pipe"))};
            channels = 5; // channel 6 went while the dialog was up
            return 1;
        }
    } shrinking;
    const QString path = WriteSet({Linear(QStringLiteral("Pipe"))}); // channels 4 to 6
    for (bool open : {true, false})
        for (int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(open ? "open" : "new");
            SCOPED_TRACE(answer == IDYES ? "yes" : "no");
            shrinking.channels = 8;
            boxes.Clear();
            boxes.answers = {answer, IDNO}; // then the save question of the new location
            CLocalMan man(shrinking);
            EXPECT_EQ(open ? man.OpenLocation(path, 1) : man.NewLocation(QString()), answer == IDYES ? 1 : 0);
            ASSERT_GE(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("В составленных схемах")));
            EXPECT_EQ(man.IsLocationOpen(), answer == IDYES);
            EXPECT_EQ(man.GetGroupCount(), answer == IDYES ? 1u : 0u);
            boxes.Clear();
            man.UpdateChannelCount(5); // the count the location now has, or none open: nothing
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_EQ(man.IsLocationOpen(), answer == IDYES);
        }
}

TEST_F(LocalMan, BlocksReachEveryGroupAndOnlyTheSelectedOneFeedsTheSyncView)
{
    class CSync : public CTestEnv
    {
    public:
        bool SyncViewVisible() override { return true; }
        void SyncViewAddRecords(const TAG_EV_DATA_OUT*, uint32_t count) override { synced += count; }
        uint32_t synced = 0;
    } sync;
    CLocSetupData setup(1, 0, {}, &sync);
    setup.m_nSystemChannels = 8;
    setup.m_pGroups = {Planar(QStringLiteral("A")), Planar(QStringLiteral("B"))};
    const QString path = dir.filePath(QStringLiteral("two.lfg"));
    ASSERT_EQ(setup.SaveFile(path), 1);
    CLocalMan man(sync);
    ASSERT_EQ(man.OpenLocation(path, 0), 1);
    sync.SetBlock({loctest::Hit(0, 100), loctest::Hit(1, 700), loctest::Hit(3, 400)});
    man.ProcessNewData(1, 0, 1);
    EXPECT_EQ(sync.synced, 3u); // group B's portion only
    sync.state = SYS_STOPPED;
    man.ProcessNewData(1, 0, 1);
    EXPECT_EQ(sync.synced, 3u); // not while stopped
}

} // namespace
