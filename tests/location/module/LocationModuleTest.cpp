// The location module over fakes of the frame: it adds the Location menu's four commands and
// leaves their enabled rules to the frame's command rules; closing updates the title; opening a
// location saves the desktop first, asks for the file in the open project's folder and shows
// nothing when none is chosen; the group windows it makes are hosted in the frame's window area
// and list; and the set-up dialogs are handed the module's kernel.
#include "location/LocStrings.h"
#include "location/LocalMan.h"
#include "location/module/LocationEnv.h"
#include "location/module/LocationFrame.h"
#include "location/module/LocationModule.h"
#include "location/setup/SetupEnv.h"

#include "files/FileHeaders.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"
#include "shell/CommandTable.h"
#include "shell/FrameModule.h"

#include <QDir>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Stands in for the frame's services and records the calls the tests ask about: windows added and
// removed, title updates and desktop saves. The window pointers are only stored, which lets a test
// pass an address with no window behind it.
struct FakeServices : IFrameServices {
    QMdiArea area;
    std::vector<CMyWnd*> added, removed;
    int titles = 0, saves = 0;
    QString project;

    QWidget* DialogParent() override { return nullptr; }
    QMdiArea* WindowArea() override { return &area; }
    void AddWindow(CMyWnd* w) override { added.push_back(w); }
    void RemoveWindow(CMyWnd* w) override { removed.push_back(w); }
    void SetStatusText(const QString&) override {}
    void UpdateTitle() override { ++titles; }
    void SetMenuItemText(uint32_t, uint32_t) override {}
    QString ProjectFolder() override { return project; }
    void AddProjectFile(const QString&, const QString&) override {}
    void SaveState() override { ++saves; }
};

// Counts the calls that would change the display, so a test can show that a command left the frame
// alone.
struct FakeFrame : ILocationFrame {
    TAG_MEAS_HEADER record{};
    int shown = 0, filled = 0, made = 0;
    SLocWndHost host;

    TAG_MEAS_HEADER* MeasRecord() override { return &record; }
    uint32_t MeasStartTime() override { return 0; }
    const TAGGbtCritData* GbtCrit() override { return nullptr; }
    bool IsReadingFile() override { return false; }
    // No group is selected, the case in which the location filter has nothing to work on.
    int SelectedGroup() override { return -1; }
    void FillGroupCombo() override { ++filled; }
    void ShowCurrentPage() override { ++shown; }
    int DataFileOpen(const QString&) override { return 0; }
    int ReloadDataFile(int) override { return 0; }
    CLocGroupViews* MakeGroupViews(CLGroup&, SLocWndHost h) override
    {
        ++made;
        // Kept so that a test can call the host's add and remove functions after the creation call
        // has returned.
        host = std::move(h);
        return nullptr;
    }
    void ClearEventHits() override {}
    bool SyncViewVisible() override { return false; }
    void SyncViewAddRecords(const TAG_EV_DATA_OUT*, uint32_t) override {}
    QStringList MarkerTexts() override { return {}; }
    uint32_t DataFileFlags() override { return 0; }
    QString GetFolder(const QString&, int, const QString&) override { return QString(); }
    void StoreFolder(const QString&, const QString&, int) override {}
    uint32_t ProgramVersion() override { return 0; }
    void ReportUnavailable(const QString&) override {}
    void StoreLocZoom() override {}
    int RecordedSelection(SLocRect*) override { return 0; }
};

// The kernel, services and frame are members, while each test makes its module as a local, so the
// module is destroyed before the objects it was given.
class LocationModule : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // These settings outlive a test. The file name handler captures the test's locals by
        // reference, the set-up environment was handed this fixture's kernel, and opening a
        // location changes the current folder; left in place, they would reach into the next test.
        platform::SetFileNameHandler({});
        SetupEnv().ForgetKernel();
        QDir::setCurrent(saved);
    }
    QString saved = QDir::currentPath();
    CKernel kernel;
    FakeServices services;
    FakeFrame frame;
};

} // namespace

TEST_F(LocationModule, AddsTheLocationCommandsAndLeavesTheirRulesToTheFrame)
{
    CLocationModule module(kernel, services, frame);
    CCommandTable table;
    module.RegisterCommands(table);
    const std::vector<uint32_t> ids = {zk::locstr::CMD_LOCATION_FILTER, zk::locstr::CMD_OPEN_LOCATION,
                                       zk::locstr::CMD_LOCATION, zk::locstr::CMD_CLOSE_LOCATION};
    EXPECT_EQ(table.Ids(), ids);
    for (uint32_t id : ids) {
        // -1 means that the table has no answer of its own for the command, which leaves the
        // decision to the frame.
        EXPECT_EQ(table.Enabled(id), -1) << id;
        EXPECT_EQ(table.Checked(id), -1) << id;
    }
    // The set-up dialogs ask the module's kernel.
    EXPECT_TRUE(bool(SetupEnv().maxChannel));

    // Closing counts as handled even with no location open, and still updates the title once.
    EXPECT_TRUE(table.Run(zk::locstr::CMD_CLOSE_LOCATION));
    EXPECT_EQ(services.titles, 1);
    EXPECT_FALSE(module.IsOpen());
    // Without a group chosen in the view bar the location filter does nothing.
    EXPECT_TRUE(table.Run(zk::locstr::CMD_LOCATION_FILTER));
    EXPECT_EQ(frame.shown, 0);
}

TEST_F(LocationModule, OpeningAsksForTheFileInTheProjectsFolderAfterSavingTheDesktop)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    // The canonical form is needed because the temporary folder may be reached through a symbolic
    // link, and the handler compares it with the canonical current folder.
    services.project = QDir(project.path()).canonicalPath();
    int asked = 0;
    // Takes the place of the file dialog. Its checks run at the moment of asking, so saves == 1
    // proves that the desktop was saved before the question, and not merely by the end of the
    // command. Returning false means that no file was chosen.
    platform::SetFileNameHandler([&](const platform::FileNameRequest& r, QStringList*) {
        ++asked;
        EXPECT_EQ(r.mode, platform::FileNameRequest::openFile);
        EXPECT_EQ(r.defaultExt, QStringLiteral("lfg"));
        EXPECT_EQ(services.saves, 1);
        EXPECT_EQ(QDir::current().canonicalPath(), services.project);
        return false;
    });
    CLocationModule module(kernel, services, frame);
    CCommandTable table;
    module.RegisterCommands(table);
    table.Run(zk::locstr::CMD_OPEN_LOCATION);
    // Without this check the test could pass with the handler, and the expectations inside it,
    // never run.
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(module.IsOpen());
    EXPECT_EQ(frame.shown, 0);
    EXPECT_EQ(frame.filled, 0);
}

TEST_F(LocationModule, AGroupsWindowsAreHostedInTheFramesAreaAndList)
{
    CLocationModule module(kernel, services, frame);
    // Never dereferenced by the fake frame.
    alignas(CLGroup) unsigned char storage[sizeof(CLGroup)];
    // The fake makes no views and returns null, which the module's environment must hand back
    // unchanged; the made counter shows that the request did reach the frame.
    EXPECT_EQ(module.Env().CreateGroupViews(*reinterpret_cast<CLGroup*>(storage)), nullptr);
    ASSERT_EQ(frame.made, 1);
    EXPECT_EQ(frame.host.pArea, &services.area);
    // Only the address matters here: it is passed through the host's functions and compared, to
    // show that they lead to AddWindow and RemoveWindow of the services.
    auto* w = reinterpret_cast<CMyWnd*>(&storage);
    frame.host.fnAdd(w);
    frame.host.fnRemove(w);
    EXPECT_EQ(services.added, std::vector<CMyWnd*>{w});
    EXPECT_EQ(services.removed, std::vector<CMyWnd*>{w});
}
