// The location manager holding the open channel calibration: the frame's calls and the kernel's
// notifications reach the calibration only while one is open, the synchronised view is fed only
// while the calibration is the selected group, its view is visible and acquisition runs, and the
// calibration's location-filtered file is opened with the measurement record and finished at the
// stop.
#include "LocTestEnv.h"

#include "../app/ProbeWnd.h"
#include "../kernel/BoxRecorder.h"
#include "files/FileHeaders.h"
#include "location/LocalMan.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace loctest;

// A location group standing for the calibration's (its filtered file is the base's).
class CStandInGroup : public CLGroup
{
public:
    explicit CStandInGroup(CLocEnv& env) : CLGroup(env, QStringLiteral("Калибровка каналов"), 0)
    {
        // The file test expects to read this same type back as dwLocType from the header of the
        // filtered file.
        m_nType = LOC_TYPE_CALIBR;
    }
    int ProcessNewData(uint32_t, int, int) override { return 1; }
    int ComputeOSCData(uint32_t, TAG_EV_DATA_OUT*) override { return 0; }
    // Only remembers the count, so a test can see that UpdateChannelCount on the manager got as
    // far as the calibration's group.
    int UpdateMaxChan(uint32_t channels) override
    {
        maxChannels = channels;
        return 1;
    }
    // Sets the map and the sensor count together, since they have to agree: {2, 0, 5} gives three
    // sensors, and the manager is expected to return the channels in that order, unsorted.
    void SetChannels(const std::vector<int32_t>& channels)
    {
        m_ChannelMap = channels;
        m_nSensors = uint32_t(channels.size());
    }
    uint32_t maxChannels = 0;
    // Only sets the wish and the path; no file is opened here. It has to be called before
    // SetCalibrDataHeader, after which the group is expected to be writing.
    void AskForFile(const QString& path)
    {
        m_bSaveFiltered = 1;
        m_strFilteredFile = path;
    }
};

// A calibration session that does no work but writes each notification as a line of text into the
// test's log. Comparing the whole list then checks which calls came through, their arguments and
// their order in one step.
class CFakeSession : public ICalibrSession
{
public:
    CFakeSession(CLocEnv& env, QStringList* log) : m_Group(env), m_pLog(log) {}
    // The destructor writes to the log too, so the list must outlive the session and therefore the
    // manager that owns it: tests declare the log before the manager.
    ~CFakeSession() override { *m_pLog << QStringLiteral("gone"); }
    CLGroup* Group() override { return &m_Group; }
    bool InitRun() override
    {
        *m_pLog << QStringLiteral("init");
        return true;
    }
    // Reads the group's visibility flag at the moment of the call, so the manager must have set it
    // before passing the data on.
    void OnNewData(bool more) override
    {
        *m_pLog << QStringLiteral("data %1 visible %2").arg(more).arg(m_Group.IsVisible());
    }
    void Post(Op op) override { *m_pLog << QStringLiteral("op %1").arg(int(op)); }
    void OnStageStartStop(int32_t a, uint32_t b, int32_t c, int32_t d) override
    {
        *m_pLog << QStringLiteral("bar %1 %2 %3 %4").arg(a).arg(b).arg(c).arg(d);
    }
    // There is no worker to hold still, so the function runs at once in the caller's thread.
    void Quiesce(const std::function<void()>& fn) override { fn(); }
    void StoreLocParams() override {}
    void LoadLocParams() override {}
    void RefreshView() override {}
    CMyWnd* WindowA() const override { return windowA; }
    CMyWnd* WindowB() const override { return windowB; }
    CMyWnd* windowA = nullptr;
    CMyWnd* windowB = nullptr;

    // Opens the group's acquisition visibility flag, which is not public, to the session and the
    // tests.
    class CGroupView : public CStandInGroup
    {
    public:
        using CStandInGroup::CStandInGroup;
        int IsVisible() const { return m_bVisibleAcq; }
    } m_Group;

private:
    QStringList* m_pLog;
};

// Lets a test decide whether the synchronised view counts as visible; it does unless the test says
// otherwise.
class CSyncEnv : public CTestEnv
{
public:
    bool SyncViewVisible() override { return syncVisible; }
    bool syncVisible = true;
};

TEST(CalibrSession, NothingReachesAClosedCalibration)
{
    CSyncEnv env;
    QStringList log;
    CLocalMan man(env);
    // With nothing attached each of these calls must return quietly, null headers included, and
    // closing is allowed as well.
    man.StartCalibrStep();
    man.StartCalibration();
    man.OnCalibrCommand(1, 0, 0, 0);
    man.SetCalibrDataHeader(nullptr);
    man.ProcessCalibrData(0, 1);
    man.SaveCalibrFilterFile(nullptr);
    man.CloseCalibration();
    EXPECT_FALSE(man.IsCalibrationOpen());
    EXPECT_EQ(man.GetCalibration(), nullptr);

    man.AttachCalibration(std::make_unique<CFakeSession>(env, &log), QStringLiteral("a.clb"));
    EXPECT_TRUE(man.IsCalibrationOpen());
    EXPECT_EQ(man.GetCalibrFile(), QStringLiteral("a.clb"));
    // Index -1 is expected to give the calibration's type here, not to fail as an unknown group.
    EXPECT_EQ(man.GetGroupType(-1), LOC_TYPE_CALIBR);
    man.StartCalibrStep();
    man.StartCalibration();
    man.StartNoiseControl();
    man.StartCalibrTest();
    man.OnCalibrCommand(1, 7, 1, 0);
    // A second calibration replaces the first, which goes before it is held.
    man.AttachCalibration(std::make_unique<CFakeSession>(env, &log), QStringLiteral("b.clb"));
    EXPECT_EQ(man.GetCalibrFile(), QStringLiteral("b.clb"));
    man.CloseCalibration();
    EXPECT_FALSE(man.IsCalibrationOpen());
    man.StartCalibration();
    // The four starts give op 0 to op 3 and the command gives the bar line. The first "gone" comes
    // from the replacement, the second from closing. The calls made before attaching and after
    // closing leave no trace.
    EXPECT_EQ(log, QStringList({"op 0", "op 1", "op 2", "op 3", "bar 1 7 1 0", "gone", "gone"}));
}

TEST(CalibrSession, TheSynchronisedViewIsFedOnlyForTheSelectedVisibleRunningCalibration)
{
    struct Case {
        const char* what;
        int syncGroup;
        bool visible;
        uint32_t state;
        // The expected visibility flag, not whether the session is called: OnNewData arrives in
        // all five cases, and only the flag differs.
        int fed;
    } cases[] = {
        {"selected, visible, running", 0, true, SYS_RUNNING, 1},
        {"another group selected", 1, true, SYS_RUNNING, 0},
        {"none selected", -1, true, SYS_RUNNING, 0},
        {"view hidden", 0, false, SYS_RUNNING, 0},
        {"paused", 0, true, SYS_PAUSED, 0},
    };
    for (const Case& c : cases) {
        CSyncEnv env;
        env.syncVisible = c.visible;
        env.state = c.state;
        QStringList log; // outlives the manager, which deletes the session
        CLocalMan man(env); // no location: the calibration is group 0
        man.AttachCalibration(std::make_unique<CFakeSession>(env, &log), QString());
        man.ProcessCalibrData(c.syncGroup, 1);
        man.ProcessCalibrData(c.syncGroup, 0);
        EXPECT_EQ(log, QStringList({QStringLiteral("data 1 visible %1").arg(c.fed),
                                    QStringLiteral("data 0 visible %1").arg(c.fed)}))
            << c.what;
    }
}

TEST(CalibrSession, TheFilteredFileOpensWithTheMeasurementAndIsFinishedAtTheStop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("calibr_loc.zkd"));
    BoxRecorder boxes;
    // The pass without a file must come first: both use the same path, and a file left by the
    // other pass would make the check that none exists fail.
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        CSyncEnv env;
        QStringList log;
        CLocalMan man(env);
        auto session = std::make_unique<CFakeSession>(env, &log);
        // Stays valid after the session is moved into the manager, because only the pointer
        // changes hands and the object stays where it is.
        CLGroup& g = *session->Group();
        if (wanted)
            session->m_Group.AskForFile(path);
        man.AttachCalibration(std::move(session), QString());
        TAG_MEAS_HEADER rec{};
        std::strcpy(rec.szObject, "Plate 3");
        man.SetCalibrDataHeader(&rec);
        EXPECT_EQ(log, QStringList({"init"})); // the run is prepared first
        EXPECT_EQ(g.IsWritingFiltered(), wanted ? 1 : 0);
        man.SaveCalibrFilterFile(&rec);
        EXPECT_EQ(g.IsWritingFiltered(), 0);
        EXPECT_EQ(QFile::exists(path), wanted);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Both headers must be there in full before the copy below, which would otherwise read past
    // the end of the array.
    ASSERT_GE(bytes.size(), qsizetype(sizeof(TAG_FILE_HEADER) + sizeof(TAG_MEAS_HEADER)));
    TAG_MEAS_HEADER m;
    std::memcpy(&m, bytes.constData() + sizeof(TAG_FILE_HEADER), sizeof m);
    // The record handed over was zeroed apart from the object name, so this kind was filled in on
    // the way to the file.
    EXPECT_EQ(m.wDataFileKind, 4); // a calibration's location-filtered file
    EXPECT_EQ(m.dwLocType, uint32_t(LOC_TYPE_CALIBR));
    EXPECT_STREQ(m.szObject, "Plate 3");
    EXPECT_EQ(m.dwHitTotal, MEAS_NO_HIT_TOTAL);
}

} // namespace

// The calibration counts as the entry after the last group: its windows, sensors and channels are
// found there, and it follows the pages and the system's channel count.
TEST(CalibrSession, TheCalibrationIsTheEntryAfterTheLastGroup)
{
    CSyncEnv env;
    QStringList log;
    CLocalMan man(env);
    CProbeWnd a, b, other;
    EXPECT_EQ(man.FindGroupWindow(&a), -1);
    auto session = std::make_unique<CFakeSession>(env, &log);
    // Keeps access to the fake once the manager owns it; the pointer is dead after
    // CloseCalibration and is not used beyond that.
    CFakeSession* s = session.get();
    s->windowA = &a;
    s->windowB = &b;
    s->m_Group.SetChannels({2, 0, 5});
    man.AttachCalibration(std::move(session), QStringLiteral("a.clb"));

    EXPECT_EQ(man.FindGroupWindow(&a), 0);
    EXPECT_EQ(man.FindGroupWindow(&b), 0);
    EXPECT_EQ(man.FindGroupWindow(&other), -1);
    // Null must match no entry, even though a session's window pointers are null until they are
    // set.
    EXPECT_EQ(man.FindGroupWindow(nullptr), -1);
    EXPECT_EQ(man.GetGroupSensorCount(0), 3u);
    std::vector<uint32_t> channels;
    EXPECT_EQ(man.GetGroupChannels(0, &channels), 1);
    EXPECT_EQ(channels, std::vector<uint32_t>({2, 0, 5}));

    man.SetPages(4, {}, 1);
    EXPECT_EQ(a.m_nPageCount, 4u);
    EXPECT_EQ(b.m_nPageCount, 4u);
    man.UpdateChannelCount(24);
    EXPECT_EQ(s->m_Group.maxChannels, 24u);

    man.CloseCalibration();
    EXPECT_EQ(man.FindGroupWindow(&a), -1);
    EXPECT_EQ(man.GetGroupSensorCount(0), 0u);
    // The result tells whether the entry exists: 1 while the calibration was open, 0 now.
    EXPECT_EQ(man.GetGroupChannels(0, &channels), 0);
}

// The open velocity measurement's two windows count as the entry after the last group too, the
// calibration open or not: with no group open that is 0, with one group open 1; closed, its windows
// belong to nothing.
TEST(CalibrSession, TheVelocityWindowsAreTheEntryAfterTheLastGroup)
{
    CSyncEnv env;
    QStringList log;
    CLocalMan man(env);
    CProbeWnd main, atten, other, a, b;
    // Placing the windows is not enough for them to be found; the measurement must also be open.
    man.PlaceVelocityWindows(&main, &atten); // where the windows stand, no measurement open
    EXPECT_EQ(man.FindGroupWindow(&main), -1);

    // One manager serves both passes, so the group made in the second pass moves the expected
    // entry from 0 to 1.
    for (const int groups : {0, 1}) {
        if (groups)
            man.CreateNewGroup(LineRecord(QStringLiteral("Pipe"), 0, 1), 0);
        ASSERT_EQ(man.GetGroupCount(), uint32_t(groups));
        for (const bool calibration : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 groups, %2")
                             .arg(groups)
                             .arg(calibration ? "with the calibration" : "alone")
                             .toStdString());
            if (calibration) {
                auto session = std::make_unique<CFakeSession>(env, &log);
                session->windowA = &a;
                session->windowB = &b;
                man.AttachCalibration(std::move(session), QStringLiteral("a.clb"));
            }
            man.SetVelocityOpen(1, QStringLiteral("a.vfg"), 3, 1);
            man.PlaceVelocityWindows(&main, &atten);
            // The velocity windows and the calibration's share one number: with one group open,
            // both main and a are found at 1.
            EXPECT_EQ(man.FindGroupWindow(&main), groups);
            EXPECT_EQ(man.FindGroupWindow(&atten), groups);
            EXPECT_EQ(man.FindGroupWindow(&a), calibration ? groups : -1);
            EXPECT_EQ(man.FindGroupWindow(&other), -1);
            EXPECT_EQ(man.FindGroupWindow(nullptr), -1);
            man.SetVelocityOpen(0, QString(), 0, 0);
            EXPECT_EQ(man.FindGroupWindow(&main), -1);
            EXPECT_EQ(man.FindGroupWindow(&atten), -1);
        }
        // Without this the next pass would begin with the calibration still attached, and its
        // "alone" case would find window a instead of getting -1.
        man.CloseCalibration();
    }
}
