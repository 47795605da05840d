// The channel calibration's module over fakes of the frame: it adds the Location menu's four
// calibration items and the calibration bar's ten commands, leaving their rules to the frame's
// command rules, and fills the bar the frame placed; the bar's show/hide and the close command
// act on that bar; the bar's start with no measurement running tells the operator why and changes
// nothing, on a stored file it runs the main calibration; a measurement's stop stops a running
// or optioned calibration.
#include "../FakeCalibrEnv.h"

#include "calibration/CalibrKernelRun.h"
#include "calibration/ClbStrings.h"
#include "calibration/module/CalibrModule.h"

#include "kernel/Kernel.h"
#include "platform/MsgBox.h"
#include "shell/CommandTable.h"
#include "shell/FrameModule.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMdiArea>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

namespace
{

struct FakeServices : IFrameServices {
    QMdiArea area;
    QWidget* DialogParent() override { return nullptr; }
    QMdiArea* WindowArea() override { return &area; }
    void AddWindow(CMyWnd*) override {}
    void RemoveWindow(CMyWnd*) override {}
    void SetStatusText(const QString&) override {}
    void UpdateTitle() override {}
    void SetMenuItemText(uint32_t, uint32_t) override {}
    QString ProjectFolder() override { return QString(); }
    void AddProjectFile(const QString&, const QString&) override {}
    void SaveState() override {}
};

struct FakeFrame : ICalibrFrame {
    QMainWindow window;
    QToolBar* bar = new QToolBar(&window);
    std::map<uint32_t, QAction*> actions;
    int profileFills = 0;
    QStringList markers;

    CLocationModule* Location() override { return nullptr; }
    TAG_MEAS_HEADER* MeasRecord() override { return nullptr; }
    void RunOnUiThread(const std::function<void()>& fn) override { fn(); }
    void QueueOnUiThread(std::function<void()> fn) override { fn(); }
    void FillGroupCombo() override {}
    void PageDisplay() override {}
    void FillProfileCombo() override { ++profileFills; }
    void EnableProfileCombo(bool) override {}
    void DrawChannelColors(int) override {}
    void InsertMarker(const QString& text) override { markers << text; }
    QString SystemTitle() override { return QStringLiteral("title"); }
    QToolBar* CalibrBar() override { return bar; }
    QAction* AddBarCommand(uint32_t command, const QString& tip, const QIcon& icon) override
    {
        auto* a = new QAction(icon, tip, &window);
        actions[command] = a;
        return a;
    }
};

class CalibrModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        module.RegisterCommands(table);
    }
    void TearDown() override { platform::SetMessageBoxHandler(previous); }
    std::array<int, 4> Modes() const
    {
        std::array<int, 4> m{};
        module.GetModes(&m[0], &m[1], &m[2], &m[3]);
        return m;
    }

    platform::MessageBoxHandler previous;
    std::vector<QString> boxes;
    CKernel kernel;
    FakeServices services;
    FakeFrame frame;
    CCalibrModule module{kernel, services, frame};
    CCommandTable table;
};

} // namespace

TEST_F(CalibrModule, AddsItsCommandsAndFillsTheBarThatTheFramePlaced)
{
    const std::vector<uint32_t> bar = {clbrun::CMD_CALIBR_NOISE, clbrun::CMD_CALIBR_TEST,     clbrun::CMD_CALIBR_MAIN,
                                       0,                        clbrun::CMD_CALIBR_START,    clbrun::CMD_CALIBR_STOP,
                                       clbrun::CMD_CALIBR_PAUSE, clbrun::CMD_CALIBR_CONTINUE, 0,
                                       clbrun::CMD_CALIBR_THIRD, clbrun::CMD_CALIBR_OPTION};
    std::vector<uint32_t> ids = {clbrun::CMD_NEW_CALIBRATION, clbrun::CMD_OPEN_CALIBRATION,
                                 clbrun::CMD_EDIT_CALIBRATION, clbrun::CMD_CLOSE_CALIBRATION,
                                 clbrun::CMD_CALIBR_BAR};
    for (uint32_t id : bar)
        if (id)
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(table.Ids(), ids);
    for (uint32_t id : ids)
        EXPECT_EQ(table.Enabled(id), -1) << id;

    // The bar's buttons in their order, separators where they were; each with its image and tip.
    const QList<QAction*> shown = frame.bar->actions();
    ASSERT_EQ(size_t(shown.size()), bar.size());
    for (size_t i = 0; i < bar.size(); ++i) {
        if (bar[i] == 0) {
            EXPECT_TRUE(shown[int(i)]->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(shown[int(i)], frame.actions[bar[i]]) << i;
        EXPECT_FALSE(shown[int(i)]->icon().isNull()) << i;
    }

    // Show/hide toggles the bar (hidden until a calibration shows it); closing (nothing open) hides it.
    frame.window.show();
    frame.bar->hide();
    EXPECT_FALSE(module.IsBarVisible());
    table.Run(clbrun::CMD_CALIBR_BAR);
    EXPECT_TRUE(module.IsBarVisible());
    table.Run(clbrun::CMD_CLOSE_CALIBRATION);
    EXPECT_FALSE(module.IsBarVisible());
    EXPECT_FALSE(module.IsOpen());
}

// The start while no measurement runs: nothing, and nothing said, without a stored file or with
// a stage other than the main calibration; the main calibration on a stored file.
TEST_F(CalibrModule, TheStartWhileStoppedRunsOnlyTheMainCalibrationOnAStoredFile)
{
    module.SetModes(0, 0, 0, 0);
    table.Run(clbrun::CMD_CALIBR_START);
    EXPECT_EQ(Modes(), (std::array<int, 4>{0, 0, 0, 0}));
    table.Run(clbrun::CMD_CALIBR_MAIN);
    table.Run(clbrun::CMD_CALIBR_START);
    EXPECT_EQ(Modes(), (std::array<int, 4>{0, 1, 0, 0}));

    kernel.m_bFileLoaded = 1;
    table.Run(clbrun::CMD_CALIBR_NOISE);
    table.Run(clbrun::CMD_CALIBR_START);
    EXPECT_EQ(Modes(), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(boxes.empty()) << boxes.front().toStdString();

    table.Run(clbrun::CMD_CALIBR_MAIN);
    table.Run(clbrun::CMD_CALIBR_START);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Modes(), (std::array<int, 4>{1, 1, 0, 0}));
    EXPECT_FALSE(module.WaitsForMeasStart());

    // The measurement's stop: the option on, the run state stopped; the start waits again.
    table.Run(clbrun::CMD_CALIBR_OPTION);
    module.MeasStopped();
    EXPECT_EQ(Modes(), (std::array<int, 4>{0, 1, 0, 1}));
    EXPECT_TRUE(module.WaitsForMeasStart());
    module.SetModes(-1, -1, 1, -1);
    module.MeasStarted();
    EXPECT_EQ(Modes(), (std::array<int, 4>{0, 1, 0, 1}));
}

// A stage text of the calibration's worker becomes a marker of the frame's one insertion, which
// numbers it after the markers before it: the module writes no marker text of its own.
TEST_F(CalibrModule, AStageTextGoesToTheFramesMarkerInsertion)
{
    module.Run().InsertMarker(QStringLiteral("Калибровка: этап 1"));
    module.Run().InsertMarker(QStringLiteral("Калибровка: этап 2"));
    EXPECT_EQ(frame.markers, QStringList({QStringLiteral("Калибровка: этап 1"), QStringLiteral("Калибровка: этап 2")}));
}
