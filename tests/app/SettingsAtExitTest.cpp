// The settings question at the end of the program: the frame on-line with the simulated board and
// a fresh configuration file (as a new installation or another build writes it, without the
// desktop's blocks); an exit with nothing changed by the operator asks only whether to end and
// leaves the file as it was, also the first time; one change made by the operator asks once and
// is saved; the next start from that file ends without a question again.
#include "BoxRecorder.h"
#include "MainFrame.h"

#include "desk/ProjectDlg.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const QString kEnd = QStringLiteral("Вы действительно хотите закончить работу?");
const QString kSettingsChanged = QStringLiteral("Настройки изменились. Сохранить?");

class SettingsAtExit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        m_cfg = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/zelkor.cfg");
        QDir::setCurrent(m_dir.path());
        qunsetenv("ZK_SIM_SCENARIO");
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        // A fresh configuration: the defaults, written as a new installation writes them.
        CKernel maker;
        maker.m_pConfigMan = new CConfigMan(&maker);
        maker.m_pHard = new CZelkorHard(&maker);
        maker.m_pHard->SaveConfig(0);
        ASSERT_TRUE(maker.m_pConfigMan->SaveCfgFile(m_cfg));
    }
    void TearDown() override
    {
        ZKD_Sim_Shutdown();
        QDir::setCurrent(m_saved);
    }

    QByteArray CfgBytes() const
    {
        QFile f(m_cfg);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QDateTime CfgTime() const { return QFileInfo(m_cfg).fileTime(QFileDevice::FileModificationTime); }

    // Starts the kernel and the frame on the configuration, lets the devices come up, runs
    // change (the operator's doing), then closes the frame with Yes to every question.
    // config: the start-up file as the program names it (empty: the default name in the current
    // folder, as when none was found). frameFirst: the frame is made while the devices are still
    // being prepared (their threads wait for the simulated time), as the program starts.
    void RunSession(const std::function<void(CMainFrame&)>& change, const QString& config, bool frameFirst = false)
    {
        boxes.Clear();
        boxes.answers = {IDYES, IDYES, IDYES};
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(0, config, QString()), 1);
        ASSERT_EQ(kernel.IsOffline(), 0);
        CZelkorHard* hard = kernel.GetHardPtr();
        ASSERT_NE(hard, nullptr);
        std::unique_ptr<CMainFrame> frame;
        if (frameFirst) {
            ASSERT_NE(hard->RunningThreads(), 0u);
            frame = std::make_unique<CMainFrame>(kernel);
            ASSERT_TRUE(frame->LoadFrame());
        }
        for (int i = 0; i < 15000 && hard->RunningThreads() != 0; ++i) {
            ZKD_Sim_Advance(20000);
            platform::PumpMessages();
            QCoreApplication::processEvents();
            platform::MsgWaitForEvents({}, false, 1, true);
        }
        ASSERT_EQ(hard->RunningThreads(), 0u);
        if (frame) {
            // The frame's update timer takes the state again once the devices are ready.
            EXPECT_EQ(frame->m_bSettingsBaselinePending, 1);
            frame->TickSettingsBaseline();
            EXPECT_EQ(frame->m_bSettingsBaselinePending, 0);
        }
        if (!frame) {
            frame = std::make_unique<CMainFrame>(kernel);
            ASSERT_TRUE(frame->LoadFrame());
        }
        change(*frame);
        EXPECT_TRUE(frame->close());
        EXPECT_TRUE(frame->IsClosed());
    }
    void RunSession(const std::function<void(CMainFrame&)>& change) { RunSession(change, m_cfg); }

    BoxRecorder boxes;
    QTemporaryDir m_dir;
    QString m_saved;
    QString m_cfg;
};

} // namespace

TEST_F(SettingsAtExit, OnlyARealChangeIsAskedAboutAndSaved)
{
    // The first start completes the file with the program's own blocks (the desktop, the
    // defaults of the hardware settings): that is no change of the operator's, nothing is asked
    // and the file is not touched; so again the next time.
    const QByteArray fresh = CfgBytes();
    const QDateTime freshTime = CfgTime();
    ASSERT_FALSE(fresh.isEmpty());
    for (int session = 0; session < 2; ++session) {
        RunSession([](CMainFrame&) {});
        EXPECT_EQ(boxes.texts, QStringList{kEnd}) << session;
        EXPECT_EQ(CfgBytes(), fresh) << session;
        EXPECT_EQ(CfgTime(), freshTime) << session;
    }

    // The same when the frame appears while the devices are still being prepared: the blocks
    // their threads write are taken once they are ready (what the devices reported of themselves
    // is no change either).
    RunSession([](CMainFrame&) {}, m_cfg, true);
    EXPECT_EQ(boxes.texts, QStringList{kEnd});
    EXPECT_EQ(CfgBytes(), fresh);

    // The same for a fresh file opened from the File menu.
    const QString other = QFileInfo(m_cfg).dir().filePath(QStringLiteral("other.cfg"));
    ASSERT_TRUE(QFile::copy(m_cfg, other));
    RunSession([&](CMainFrame& frame) { ASSERT_EQ(frame.ConfigFileOpen(other), 1); });
    EXPECT_EQ(boxes.texts, QStringList{kEnd});
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(otherFile.readAll(), fresh);

    // One general setting changed (as the system set-up does): asked once, and saved.
    RunSession([](CMainFrame& frame) { frame.m_Kernel.GetHardPtr()->m_General.nCmdAttempts += 1; });
    EXPECT_EQ(boxes.texts.count(kSettingsChanged), 1);
    ASSERT_GE(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], kEnd);
    EXPECT_EQ(boxes.texts[1], kSettingsChanged);
    const QByteArray changed = CfgBytes();
    EXPECT_NE(changed, fresh);

    // The next start from the saved file ends without the settings question again.
    const QDateTime changedTime = CfgTime();
    RunSession([](CMainFrame&) {});
    EXPECT_EQ(boxes.texts, QStringList{kEnd});
    EXPECT_EQ(CfgBytes(), changed);
    EXPECT_EQ(CfgTime(), changedTime);
}

// A first start without a configuration file: the program works on its defaults and, at exit, saves
// them where it looked for the file (the folder it started in), even after a new project moved the
// current folder into the project's. The next start reads it from there, and a change is saved into
// it after the usual questions (the settings changed, the file exists).
TEST_F(SettingsAtExit, SettingsAreSavedWhereTheProgramLookedForThem)
{
    ASSERT_TRUE(QFile::remove(m_cfg));
    const QString project = QDir(m_dir.path()).canonicalPath() + QStringLiteral("/Сосуд");
    RunSession(
        [&](CMainFrame& frame) {
            auto previous = platform::SetDialogHandler([&](QDialog& d) {
                auto* dlg = dynamic_cast<CProjectDlg*>(&d);
                if (!dlg)
                    return int(IDCANCEL);
                dlg->m_strName = QStringLiteral("Сосуд");
                dlg->m_strPath = project;
                dlg->UpdateData(false);
                return dlg->Validate() ? int(IDOK) : int(IDCANCEL);
            });
            frame.UpdateCommandStates();
            frame.Action(32956)->trigger(); // "Новый проект..."
            platform::SetDialogHandler(previous);
            EXPECT_EQ(frame.m_Project.bOpen, 1u);
            EXPECT_EQ(QDir::current().canonicalPath(), project);
            frame.m_Kernel.GetHardPtr()->m_General.nCmdAttempts += 1;
        },
        QString());
    EXPECT_TRUE(QFileInfo(m_cfg).isFile());
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("/zelkor.cfg")));
    EXPECT_EQ(boxes.texts.count(kSettingsChanged), 1);

    // The next start from there reads it; a change is saved into it when the operator agrees.
    QDir::setCurrent(m_dir.path());
    const QByteArray before = CfgBytes();
    RunSession([](CMainFrame& frame) { frame.m_Kernel.GetHardPtr()->m_General.nCmdAttempts += 1; });
    ASSERT_EQ(boxes.texts.size(), 3);
    EXPECT_EQ(boxes.texts[0], kEnd);
    EXPECT_EQ(boxes.texts[1], kSettingsChanged);
    EXPECT_TRUE(boxes.texts[2].startsWith(QStringLiteral("Файл ")) && boxes.texts[2].contains(m_cfg))
        << boxes.texts[2].toStdString();
    EXPECT_NE(CfgBytes(), before);
}
