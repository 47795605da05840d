// The velocity module over fakes of the frame: it adds the three velocity commands and leaves
// their enabled rules to the frame's command rules; opening asks for a .vfg file in the open
// project's folder and, cancelled, opens nothing and reads nothing again; closing puts the menu's
// new-measurement label back.
#include "../FakeCalibrEnv.h"

#include "calibration/ClbStrings.h"
#include "calibration/module/VelocityModule.h"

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

struct FakeServices : IFrameServices {
    QMdiArea area;
    QString project;
    std::vector<std::pair<uint32_t, uint32_t>> labels;

    QWidget* DialogParent() override { return nullptr; }
    QMdiArea* WindowArea() override { return &area; }
    void AddWindow(CMyWnd*) override {}
    void RemoveWindow(CMyWnd*) override {}
    void SetStatusText(const QString&) override {}
    void UpdateTitle() override {}
    void SetMenuItemText(uint32_t command, uint32_t stringId) override { labels.emplace_back(command, stringId); }
    QString ProjectFolder() override { return project; }
    void AddProjectFile(const QString&, const QString&) override {}
    void SaveState() override {}
};

struct FakeFrame : IVelocityFrame {
    FakeCalibrEnv env;
    int reloads = 0;
    ICalibrEnv& CalibrEnv() override { return env; }
    bool IsFileReadingIdle() override { return true; }
    int ReloadDataFile(int) override { return ++reloads; }
    void MarkOscVelocity(uint32_t) override {}
    CLocationModule* Location() override { return nullptr; }
};

class VelocityModule : public ::testing::Test
{
protected:
    void TearDown() override
    {
        platform::SetFileNameHandler({});
        QDir::setCurrent(saved);
    }
    QString saved = QDir::currentPath();
    CKernel kernel;
    FakeServices services;
    FakeFrame frame;
};

} // namespace

TEST_F(VelocityModule, AddsTheVelocityCommandsAndLeavesTheirRulesToTheFrame)
{
    CVelocityModule module(kernel, services, frame);
    CCommandTable table;
    module.RegisterCommands(table);
    const std::vector<uint32_t> ids = {clbrun::CMD_NEW_VELOCITY, clbrun::CMD_OPEN_VELOCITY,
                                       clbrun::CMD_CLOSE_VELOCITY};
    EXPECT_EQ(table.Ids(), ids);
    for (uint32_t id : ids)
        EXPECT_EQ(table.Enabled(id), -1) << id;

    // Closing with nothing open asks nothing and puts the label back.
    table.Run(clbrun::CMD_CLOSE_VELOCITY);
    EXPECT_FALSE(module.IsOpen());
    ASSERT_EQ(services.labels.size(), 1u);
    EXPECT_EQ(services.labels[0], std::make_pair(clbrun::CMD_NEW_VELOCITY, clbrun::IDS_NEW_VELOCITY));
}

TEST_F(VelocityModule, OpeningAsksForTheFileInTheProjectsFolder)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    services.project = QDir(project.path()).canonicalPath();
    int asked = 0;
    platform::SetFileNameHandler([&](const platform::FileNameRequest& r, QStringList*) {
        ++asked;
        EXPECT_EQ(r.mode, platform::FileNameRequest::openFile);
        EXPECT_EQ(r.defaultExt, QStringLiteral("vfg"));
        EXPECT_EQ(QDir::current().canonicalPath(), services.project);
        return false;
    });
    CVelocityModule module(kernel, services, frame);
    CCommandTable table;
    module.RegisterCommands(table);
    table.Run(clbrun::CMD_OPEN_VELOCITY);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(module.IsOpen());
    EXPECT_EQ(module.Measurement(), nullptr);
    EXPECT_EQ(frame.reloads, 0);
    EXPECT_TRUE(services.labels.empty());
}
