// The labels of the Location menu's first command and of the velocity measurement's command
// through the real frame: «Изменить локацию» and «Изменить измерение скорости» while a location or
// a velocity measurement is open, «&Новая локация» and «Новое измерение скорости» while none is,
// whatever the operator did last: a settings file opened from the menu or from the project window
// (the desktop restored, every label of the menu set again), the configuration wizard (with the
// channel-count notice it ends with: «Нет» closes what uses channels gone), a close command, a
// location file without groups opened over the open location. A hot key's name stays after
// its label.
#include "FrameHarness.h"
#include "PlateLocation.h"

#include "calibration/ClbStrings.h"
#include "common/ModuleStrings.h"
#include "desk/HotKeyTable.h"
#include "desk/ProjectFile.h"
#include "desk/ProjectWnd.h"
#include "location/LocSetupData.h"
#include "location/LocStrings.h"
#include "location/setup/LinearLocSetupDlg.h"

#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <deque>

namespace
{

enum class Path {
    openSettings,    // «Открыть настройки» of the settings saved before
    projectSettings, // the same file opened from the project window
    wizardSame,      // «Создать настройки...»: the wizard finished with the channels the system has
    wizardFewer,     // the wizard finished with four channels: the sensors on channel 6 are gone
    closeLocation,   // «Закрыть локацию»
    closeVelocity,   // «Закрыть измерение скорости»
    emptyLocation,   // a location file without groups opened from the project window
};

struct SLabelRow {
    const char* name;
    bool location, velocity; // open before the operator's step
    Path path;
    std::deque<int> answers;   // to the boxes the step shows (then «Нет»)
    bool locationAfter, velocityAfter;
    bool hotKeys = false; // both commands have a hot key stored with the settings
};

void PrintTo(const SLabelRow& row, std::ostream* os)
{
    *os << row.name;
}

class MenuLabels : public FrameHarness, public ::testing::WithParamInterface<SLabelRow>
{
protected:
    void SetUp() override { SetUpFrame(true); }

    // A plate of three sensors on channels 4-6.
    bool WriteLocation(const QString& path, bool groups = true)
    {
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        if (groups) {
            CGroup plate = PlateGroup();
            for (int i = 0; i < 3; ++i)
                plate.m_aPoints[size_t(i)].nChannel = 4 + i;
            plate.m_aTriads = {{{0, 1, 2}, {4, 5, 6}}};
            setup.m_pGroups = {plate};
        }
        return setup.SaveFile(path) == 1;
    }
    // The location opened from the menu, its set-up accepted.
    void OpenLocation(const QString& path)
    {
        chooseFile = [path](bool open, const QString&) { return open ? path : QString(); };
        answer = [](QWidget* w) {
            auto* setup = dynamic_cast<CLinearLocSetupDlg*>(w);
            if (!setup)
                return false;
            setup->OnOK();
            return true;
        };
        Command(cmd::ID_OPEN_LOCATION);
        chooseFile = nullptr;
        answer = nullptr;
    }
    // A file of the project window opened (its context menu's «Открыть»).
    void OpenProjectEntry(const QString& name)
    {
        CProjectWnd* wnd = frame->ProjectWnd();
        QTreeWidgetItem* item = wnd->FindItem(name);
        ASSERT_NE(item, nullptr) << qPrintable(name);
        wnd->Tree()->setCurrentItem(item);
        wnd->OnOpen();
    }
    // When ZK_SHOTS names a folder: the Location menu opened under the menu bar, and a picture of
    // the frame with it.
    void Shot(const char* name)
    {
        const QString folder = qEnvironmentVariable("ZK_SHOTS");
        QMenu* menu = frame->Menu()->Popup(frame->Menu()->PopupOffset() + 3);
        if (folder.isEmpty() || !menu)
            return;
        QDir().mkpath(folder);
        answer = [menu](QWidget* w) { return w == menu; }; // left open for the picture
        frame->menuBar()->setActiveAction(menu->menuAction());
        for (int i = 0; i < 20; ++i)
            Idle();
        QScreen* screen = frame->screen();
        screen->grabWindow(0).save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        menu->close();
        answer = nullptr;
        Idle();
    }
    // The label of a command's item, and the one expected: with the hot key's name when the row
    // has keys.
    std::string Shown(uint32_t command) const { return A(command)->text().toStdString(); }
    std::string Label(uint32_t id, const char* key) const
    {
        const QString text = zk::LoadString(id);
        return (GetParam().hotKeys ? text + QLatin1Char('\t') + QLatin1String(key) : text).toStdString();
    }
};

TEST_P(MenuLabels, FollowWhatIsOpen)
{
    const SLabelRow& row = GetParam();
    const QString cfg = root + QStringLiteral("desk.cfg");
    const QString lfg = root + QStringLiteral("plate.lfg");
    const QString empty = root + QStringLiteral("empty.lfg");
    ASSERT_TRUE(WriteLocation(lfg));
    ASSERT_TRUE(WriteLocation(empty, false));
    // The channels of the board once a measurement was set up.
    ASSERT_TRUE(Prepare());
    ASSERT_EQ(kernel->H_GetMaxChannel(), 8u);

    if (row.hotKeys) {
        // Ctrl+F7 for the location's command, Ctrl+F8 for the velocity measurement's, kept with
        // the settings; the program is the active one.
        const TAGHotKey keys[2] = {{0x76, CHotKeyTable::HOTKEYF_CONTROL, zk::locstr::CMD_LOCATION},
                                   {0x77, CHotKeyTable::HOTKEYF_CONTROL, clbrun::CMD_NEW_VELOCITY}};
        kernel->UpdateConfigBlock(CHotKeyTable::kBlockId, keys, sizeof keys);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
        frame->InitHotKeys();
    }
    // The settings as they stand, saved for the step that opens them.
    chooseFile = [cfg](bool open, const QString&) { return open ? QString() : cfg; };
    Command(cmd::ID_SAVE_CONFIG);
    chooseFile = nullptr;
    ASSERT_TRUE(QFile::exists(cfg));
    // A project of the settings and the location file without groups.
    const QString project = root + QStringLiteral("vessel.zkp");
    {
        TAGProjectData p{};
        CProjectFile::SetFolder(&p, root);
        CProjectFile::SetName(&p, QStringLiteral("vessel"));
        const QString settings = CProjectWnd::CategoryText(CProjectWnd::kConfig);
        const QString locations = CProjectWnd::CategoryText(CProjectWnd::kLocation);
        ASSERT_EQ(CProjectFile::Write(project, p,
                                      {CProjectFile::MakeRecord(QString(), settings),
                                       CProjectFile::MakeRecord(settings, QStringLiteral("desk.cfg")),
                                       CProjectFile::MakeRecord(QString(), locations),
                                       CProjectFile::MakeRecord(locations, QStringLiteral("empty.lfg"))},
                                      nullptr),
                  CProjectFile::kOk);
    }
    ASSERT_EQ(frame->LoadProject(project), 1);

    if (row.location) {
        OpenLocation(lfg);
        ASSERT_TRUE(frame->IsLocationOpen()) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    }
    if (row.velocity) {
        answer = [](QWidget* w) { return AnswerVelocityDialog(w, 6); };
        Command(cmd::ID_NEW_VELOCITY);
        answer = nullptr;
        ASSERT_TRUE(frame->IsVelocityOpen()) << qPrintable(boxes.texts.join(QLatin1Char('|')));
    }
    ASSERT_EQ(Shown(zk::locstr::CMD_LOCATION),
              Label(row.location ? zk::locstr::EDIT_LOCATION : zk::locstr::NEW_LOCATION, "Ctrl+F7"));
    ASSERT_EQ(Shown(clbrun::CMD_NEW_VELOCITY),
              Label(row.velocity ? clbrun::IDS_EDIT_VELOCITY : clbrun::IDS_NEW_VELOCITY, "Ctrl+F8"));

    boxes.Clear();
    boxes.SetAnswers(row.answers);
    switch (row.path) {
    case Path::openSettings:
        chooseFile = [cfg](bool open, const QString&) { return open ? cfg : QString(); };
        Command(cmd::ID_OPEN_CONFIG);
        chooseFile = nullptr;
        break;
    case Path::projectSettings:
        OpenProjectEntry(QStringLiteral("desk.cfg"));
        break;
    case Path::wizardSame:
    case Path::wizardFewer: {
        const uint32_t channels = kernel->H_GetMaxChannel();
        // One board of 4 channels, or one of 8.
        const int type = row.path == Path::wizardFewer ? 1 : 2;
        answer = [type](QWidget* w) { return FinishWizard(w, type); };
        Command(cmd::ID_CREATE_CONFIG);
        answer = nullptr;
        // The channel-count notice served as the program serves it.
        Idle();
        if (row.path == Path::wizardFewer) {
            ASSERT_EQ(kernel->H_GetMaxChannel(), 4u);
        } else {
            ASSERT_EQ(kernel->H_GetMaxChannel(), channels);
        }
        break;
    }
    case Path::closeLocation:
        Command(cmd::ID_CLOSE_LOCATION);
        break;
    case Path::closeVelocity:
        Command(cmd::ID_CLOSE_VELOCITY);
        break;
    case Path::emptyLocation:
        OpenProjectEntry(QStringLiteral("empty.lfg"));
        break;
    }
    Idle();
    const QString said = boxes.texts.join(QLatin1Char('|'));
    ASSERT_EQ(frame->IsLocationOpen(), row.locationAfter) << qPrintable(said);
    ASSERT_EQ(frame->IsVelocityOpen(), row.velocityAfter) << qPrintable(said);
    EXPECT_TRUE(boxes.answers.empty()) << qPrintable(said);
    EXPECT_EQ(watcher.unanswered, 0);

    // The labels of both commands say what they do now; the rest of the menu reads as ever.
    EXPECT_EQ(Shown(zk::locstr::CMD_LOCATION),
              Label(row.locationAfter ? zk::locstr::EDIT_LOCATION : zk::locstr::NEW_LOCATION, "Ctrl+F7"));
    EXPECT_EQ(Shown(clbrun::CMD_NEW_VELOCITY),
              Label(row.velocityAfter ? clbrun::IDS_EDIT_VELOCITY : clbrun::IDS_NEW_VELOCITY, "Ctrl+F8"));
    EXPECT_EQ(Shown(zk::locstr::CMD_CLOSE_LOCATION), "Закрыть локацию");
    EXPECT_EQ(Shown(clbrun::CMD_CLOSE_VELOCITY), "Закрыть измерение скорости");
    Shot(row.name);

    // The velocity command does what its label says: the dialog opens on the open measurement's
    // sensors, or on none for a new one.
    int nearChannel = -2;
    answer = [&](QWidget* w) {
        auto* dlg = qobject_cast<CVelocityDlg*>(w);
        if (!dlg)
            return false;
        nearChannel = dlg->m_Set.m_nNearChan;
        dlg->reject();
        return true;
    };
    Command(cmd::ID_NEW_VELOCITY);
    answer = nullptr;
    EXPECT_EQ(nearChannel, row.velocityAfter ? 6 : -1);
}

const SLabelRow kRows[] = {
    {"NothingOpenSettingsOpened", false, false, Path::openSettings, {}, false, false},
    {"LocationOpenSettingsOpened", true, false, Path::openSettings, {}, true, false},
    {"VelocityOpenSettingsOpened", false, true, Path::openSettings, {}, false, true},
    {"BothOpenSettingsOpened", true, true, Path::openSettings, {}, true, true},
    {"BothOpenSettingsOpenedWithHotKeys", true, true, Path::openSettings, {}, true, true, true},
    {"NothingOpenSettingsOpenedWithHotKeys", false, false, Path::openSettings, {}, false, false, true},
    {"LocationOpenProjectSettings", true, false, Path::projectSettings, {}, true, false},
    {"VelocityOpenProjectSettings", false, true, Path::projectSettings, {}, false, true},
    {"BothOpenProjectSettings", true, true, Path::projectSettings, {}, true, true},
    {"BothOpenWizardSameChannels", true, true, Path::wizardSame, {}, true, true},
    // The location is asked first; «Нет» there closes it and ends the change.
    {"BothOpenWizardFewerNo", true, true, Path::wizardFewer, {IDNO}, false, true},
    {"BothOpenWizardFewerYesYes", true, true, Path::wizardFewer, {IDYES, IDYES}, true, true},
    {"BothOpenWizardFewerYesNo", true, true, Path::wizardFewer, {IDYES, IDNO, IDNO}, true, false},
    {"VelocityOpenWizardFewerNo", false, true, Path::wizardFewer, {IDNO, IDNO}, false, false},
    {"BothOpenCloseLocation", true, true, Path::closeLocation, {}, false, true},
    {"BothOpenCloseVelocity", true, true, Path::closeVelocity, {IDNO}, true, false},
    {"BothOpenCloseVelocityWithHotKeys", true, true, Path::closeVelocity, {IDNO}, true, false, true},
    {"LocationOpenEmptyLocationFile", true, false, Path::emptyLocation, {}, false, false},
    {"BothOpenEmptyLocationFileWithHotKeys", true, true, Path::emptyLocation, {}, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Frame, MenuLabels, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SLabelRow>& i) { return std::string(i.param.name); });

} // namespace
