// The settings question at the end of the program: the frame on-line with the simulated board and
// a fresh configuration file (as a new installation or another build writes it, without the
// desktop's blocks); an exit with nothing changed by the operator asks only whether to end and
// leaves the file as it was, also the first time; one change made by the operator asks once and
// is saved; the next start from that file ends without a question again.
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "PlateLocation.h"

#include "ProgramIds.h"
#include "desk/MeasSumm.h"
#include "desk/MeasSummModel.h"
#include "desk/ProjectDlg.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "location/setup/LinearLocSetupDlg.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

const QString kEnd = QStringLiteral("Вы действительно хотите закончить работу?");
const QString kSettingsChanged = QStringLiteral("Настройки изменились. Сохранить?");
const QString kSaveLocation = QStringLiteral("Параметры локации не сохранены! Сохранить?");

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
        boxes.answers = {IDYES, IDYES, IDYES, IDYES};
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

// A location made in the session, with a general setting changed too, and both saved at its exit
// ("Выход" › Да › Да › Да, the location's name typed without its extension): the location's
// question comes before the settings question and the file gets its kind's extension. The next
// start opens no location by itself, also once the system knows its channels: a location file is
// opened by the operator, from the command line or from a project.
TEST_F(SettingsAtExit, ALocationSavedAtExitIsAskedBeforeTheSettingsAndNotReopenedAtTheNextStart)
{
    const QString typed = QFileInfo(m_cfg).dir().filePath(QStringLiteral("vessel"));
    const QString saved = typed + QStringLiteral(".lfg");
    int prompts = 0;
    const platform::FileNameHandler previousNames =
        platform::SetFileNameHandler([&](const platform::FileNameRequest& r, QStringList* chosen) {
            ++prompts;
            EXPECT_EQ(r.mode, platform::FileNameRequest::saveFile);
            EXPECT_EQ(r.defaultExt, QStringLiteral("lfg"));
            *chosen = QStringList{typed};
            return true;
        });
    RunSession([](CMainFrame& frame) {
        // "Новая локация": one planar group on channels 1-3, accepted in the set-up dialog.
        const platform::DialogHandler previous = platform::SetDialogHandler([](QDialog& d) {
            auto* setup = dynamic_cast<CLinearLocSetupDlg*>(&d);
            if (!setup)
                return int(IDCANCEL);
            setup->m_Data.m_pGroups = {PlateGroup()};
            setup->m_Data.m_aGeometryChanged = {0};
            setup->m_Data.m_aGroupChanged = {0};
            setup->m_Data.m_aParamsCurrent = {1};
            setup->OnOK();
            return setup->Result();
        });
        frame.UpdateCommandStates();
        frame.Action(32868)->trigger();
        platform::SetDialogHandler(previous);
        ASSERT_TRUE(frame.IsLocationOpen());
        EXPECT_TRUE(frame.GetLocalMan()->IsModified());
        EXPECT_TRUE(frame.GetLocalMan()->GetLocFile().isEmpty());
        frame.m_Kernel.GetHardPtr()->m_General.nCmdAttempts += 1;
    });
    platform::SetFileNameHandler(previousNames);
    EXPECT_EQ(prompts, 1);
    ASSERT_GE(boxes.texts.size(), 3) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.texts[0], kEnd);
    EXPECT_EQ(boxes.texts[1], kSaveLocation);
    EXPECT_EQ(boxes.texts[2], kSettingsChanged);
    EXPECT_EQ(boxes.texts.count(kSaveLocation), 1);
    ASSERT_TRUE(QFileInfo(saved).isFile());
    EXPECT_FALSE(QFileInfo::exists(typed));

    // The next start: no location, neither at once nor once the system knows its channels (a new
    // measurement logs the board in); nothing about a location is asked.
    RunSession([&](CMainFrame& frame) {
        EXPECT_FALSE(frame.IsLocationOpen());
        const platform::DialogHandler previous = platform::SetDialogHandler([](QDialog& d) {
            auto* meas = dynamic_cast<CMeasSumm*>(&d);
            if (!meas)
                return int(IDCANCEL);
            for (int id : {CMeasSummModel::IDC_NO_DATA, CMeasSummModel::IDC_NO_SDO})
                if (auto* box = qobject_cast<QCheckBox*>(meas->Control(id)); box && !box->isChecked())
                    box->click();
            if (auto* box = qobject_cast<QCheckBox*>(meas->Control(CMeasSummModel::IDC_TIME_LIMIT));
                box && !box->isChecked())
                box->click();
            qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
            return meas->result() == QDialog::Accepted ? int(IDOK) : int(IDCANCEL);
        });
        frame.UpdateCommandStates();
        frame.Action(cmd::ID_NEW_MEAS)->trigger();
        // Prepared: the devices logged in, and the frame has taken the channel count's notice.
        const auto prepared = [&] {
            const uint32_t channels = frame.m_Kernel.H_GetMaxChannel();
            return channels > 2 && frame.m_nMaxChannel == channels && frame.RunningWorkers() == 0;
        };
        for (int i = 0; i < 15000 && !prepared(); ++i) {
            ZKD_Sim_Advance(20000);
            platform::PumpMessages();
            QCoreApplication::processEvents();
            platform::MsgWaitForEvents({}, false, 1, true);
        }
        platform::SetDialogHandler(previous);
        ASSERT_TRUE(prepared());
        // What that notice left for the event loop has run.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame.IsLocationOpen());
        EXPECT_EQ(frame.GetLocalMan()->GetGroupCount(), 0u);
        EXPECT_TRUE(frame.GetLocalMan()->GetLocFile().isEmpty());
    });
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts[0], kEnd) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(boxes.texts.contains(kSaveLocation));
    EXPECT_FALSE(std::any_of(boxes.texts.begin(), boxes.texts.end(),
                             [](const QString& t) { return t.contains(QStringLiteral("несуществующие")); }))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
}
