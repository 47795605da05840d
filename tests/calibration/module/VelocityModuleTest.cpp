// The velocity module over fakes of the frame: it adds the three velocity commands and leaves
// their enabled rules to the frame's command rules; opening asks for a .vfg file in the open
// project's folder and, cancelled, opens nothing and reads nothing again; closing puts the menu's
// new-measurement label back; closing a changed measurement asks before its settings go over an
// existing file; a channel count that leaves out a sensor is asked about once.
#include "../BoxRecorder.h"
#include "../FakeCalibrEnv.h"

#include "calibration/ClbStrings.h"
#include "calibration/VelocityDlg.h"
#include "calibration/VelocityMeas.h"
#include "calibration/VelocitySettings.h"
#include "calibration/module/VelocityModule.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "platform/Dialogs.h"
#include "shell/CommandTable.h"
#include "shell/FrameModule.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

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
        platform::SetDialogHandler({});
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

namespace
{

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A measurement opened from its .vfg file and changed in the dialog the opening shows is closed
// with its command; the operator wants the changes kept ("Да" to the save question). Over the
// existing file the overwrite question comes with its path: "Да" writes the file again, "Нет"
// asks for another file and leaves the old one as it was. A file gone meanwhile is written without
// the question.
TEST_F(VelocityModule, ClosingAChangedMeasurementAsksBeforeWritingOverItsFile)
{
    const QString notSaved = QStringLiteral("Параметры измерения скорости не сохранены! Сохранить?");
    struct Case {
        const char* name;
        bool fileThere;             // the opened file still exists at the close
        std::deque<int> answers;    // to the boxes, in order
        QStringList asked;          // the boxes' texts (%1: the opened file)
        bool prompted;              // the save prompt shown, answered with another file
    };
    const Case cases[] = {
        {"overwrite", true, {IDYES, IDYES}, {notSaved, QStringLiteral("Файл %1 существует. \nПерезаписать его?")}, false},
        {"another file", true, {IDYES, IDNO}, {notSaved, QStringLiteral("Файл %1 существует. \nПерезаписать его?")}, true},
        {"file gone", false, {IDYES}, {notSaved}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRecorder boxes;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("plate.vfg"));
        const QString other = dir.filePath(QStringLiteral("other.vfg"));
        {
            CVelocitySettings set;
            set.SetNew(frame.env.maxChannel);
            set.m_nAction = 0;
            set.m_nNearChan = 0;
            set.m_nFarChan = 1;
            set.m_nKnown = 300;
            ASSERT_EQ(set.Save(path, frame.env), 1);
        }
        const QByteArray original = Bytes(path);
        ASSERT_EQ(original.size(), CVelocitySettings::VFG_SIZE);

        // "Открыть": the file chosen, its time basis changed to the maximum in the dialog.
        std::vector<platform::FileNameRequest> requests;
        platform::SetFileNameHandler([&](const platform::FileNameRequest& r, QStringList* chosen) {
            requests.push_back(r);
            *chosen = {r.mode == platform::FileNameRequest::openFile ? path : other};
            return true;
        });
        platform::SetDialogHandler(platform::DialogHandlerFor<CVelocityDlg>([](CVelocityDlg& dlg) {
            dlg.m_grpTimeRef->button(1)->click();
            dlg.done(QDialog::Accepted);
            return dlg.result() == QDialog::Accepted ? IDOK : IDCANCEL;
        }));
        CVelocityModule module(kernel, services, frame);
        CCommandTable table;
        module.RegisterCommands(table);
        table.Run(clbrun::CMD_OPEN_VELOCITY);
        ASSERT_TRUE(module.IsOpen());
        ASSERT_EQ(requests.size(), 1u);
        requests.clear();
        if (!c.fileThere)
            ASSERT_TRUE(QFile::remove(path));

        boxes.Clear();
        boxes.answers = c.answers;
        table.Run(clbrun::CMD_CLOSE_VELOCITY);
        EXPECT_FALSE(module.IsOpen());
        QStringList asked;
        for (const QString& t : c.asked)
            asked << (t.contains(QLatin1String("%1")) ? t.arg(path) : t);
        EXPECT_EQ(boxes.texts, asked);

        // Where the changed settings went, and what the opened file holds now.
        QString written = path;
        if (c.prompted) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].mode, platform::FileNameRequest::saveFile);
            EXPECT_EQ(requests[0].fileName, path); // the name proposed is the measurement's own
            EXPECT_EQ(requests[0].defaultExt, QStringLiteral("vfg"));
            EXPECT_EQ(Bytes(path), original);
            written = other;
        } else {
            EXPECT_TRUE(requests.empty());
            EXPECT_FALSE(QFile::exists(other));
        }
        const QByteArray now = Bytes(written);
        ASSERT_EQ(now.size(), CVelocitySettings::VFG_SIZE);
        TAGVfgBody body{};
        std::memcpy(&body, now.constData() + 96, sizeof body);
        EXPECT_EQ(body.nTimeRef, 1);
        EXPECT_EQ(body.nKnown, 300u);
        platform::SetDialogHandler({});
    }
}

// The channel count changes under an open measurement whose sensors are on channels 12 and 0 of a
// system of 16 (the kernel's notice after a set-up, a configuration opened, the wizard), each
// question answered in turn. A count that leaves out a sensor asks once: «Да» goes on with the
// measurement on the count it now has, and the notices of that same count that follow (every
// set-up ends with one, the same configuration opened again sends them too) ask nothing; neither
// does a rise, nor a fall that keeps both sensors. A rise that brings the sensor back and a fall
// that leaves it out again asks again. «Нет» closes the measurement (as read from its file, it has
// nothing to save). Whatever is asked, the measurement's dead-time table follows the count.
TEST_F(VelocityModule, AMissingSensorIsAskedAboutOnceForTheCountItLeavesOut)
{
    const QString missing = zk::LoadString(clbrun::IDS_MISSING_CHANNELS);
    const struct {
        const char* name;
        std::vector<uint32_t> counts; // the notices, in turn
        std::deque<int> answers;
        QStringList asked;
        bool open; // after the notices
    } rows[] = {
        {"fall answered Да, then the same count", {8, 8, 8}, {IDYES}, {missing}, true},
        {"the same configuration opened again after Да", {8, 8, 8, 8}, {IDYES}, {missing}, true},
        {"rise after Да", {8, 16}, {IDYES}, {missing}, true},
        {"fall again after a rise", {8, 16, 14, 8, 8}, {IDYES, IDYES}, {missing, missing}, true},
        {"fall keeping both sensors", {14, 13, 16, 13}, {}, {}, true},
        {"fall answered Нет", {8}, {IDNO}, {missing}, false},
        {"fall answered Нет after Да and a rise", {8, 16, 4}, {IDYES, IDNO}, {missing, missing}, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("far.vfg"));
    frame.env.maxChannel = 16;
    {
        CVelocitySettings set;
        set.SetNew(frame.env.maxChannel);
        set.m_nAction = 0;
        set.m_nNearChan = 12;
        set.m_nFarChan = 0;
        set.m_nKnown = 300;
        ASSERT_EQ(set.Save(path, frame.env), 1);
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        frame.env.maxChannel = 16;
        CVelocityModule module(kernel, services, frame);
        ASSERT_EQ(module.Open(path, false), 1);
        ASSERT_TRUE(module.IsOpen());
        BoxRecorder boxes;
        boxes.answers = row.answers;
        for (const uint32_t count : row.counts) {
            frame.env.maxChannel = count;
            const bool goesOn = module.ChannelCount(count);
            EXPECT_EQ(goesOn, module.IsOpen());
            if (!goesOn)
                break;
            EXPECT_EQ(module.Measurement()->m_nChannels, int32_t(count));
        }
        EXPECT_EQ(boxes.texts, row.asked);
        EXPECT_EQ(module.IsOpen(), row.open);
    }
}
