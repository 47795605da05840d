// The main frame: its menu and toolbar, the command states, the view-bar fields, the mouse-tool
// modes, the stored-data views in the Window menu, the exit question and the "Files" values.
#include "MainFrame.h"
#include "AboutDlg.h"
#include "BoxRecorder.h"
#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "kernel/Kernel.h"
#include "kernel/Logger.h"
#include "platform/Profile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace
{

// These tests run a real CMainFrame on a real CKernel and check what the operator meets: labels,
// enabled and checked commands, view-bar texts, message boxes and stored profile values. The
// fixture builds a fresh recorder, kernel and frame in a temporary working folder for each test. A
// test changes kernel or frame state, calls UpdateCommandStates and then reads the QAction,
// because the actions show new state after that refresh. Questions are answered in advance through
// the recorder's answers, and the texts and types of the boxes shown are read back from it. The
// About box test stands apart and needs neither kernel nor frame.
class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // half-built fixture.
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        // Relative paths now resolve inside the temporary folder, so files written under bare
        // names go there.
        QDir::setCurrent(m_dir.path());
        // Created before the kernel and the frame, so that message boxes raised while those two
        // start are recorded too.
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        // The folder is new and empty, so none.cfg names a file that does not exist: the kernel
        // starts without a stored configuration.
        ASSERT_EQ(kernel->InitKernel(1, m_dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        // Boxes from the start-up are dropped, so tests can count from zero and use texts[0] for
        // the first box they cause themselves.
        boxes->texts.clear();
        boxes->types.clear();
    }
    void TearDown() override
    {
        // Reverse order of creation: the frame was built on a reference to the kernel and must go
        // first, and the recorder outlasts both. The working folder is put back last, before m_dir
        // removes the temporary one; some systems refuse to delete a process's current folder.
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    // Most callers dereference the result straight away, so a command without an action ends in a
    // crash rather than a failed check; the label test asserts non-null first.
    QAction* A(UINT command) const { return frame->Action(command); }

    QTemporaryDir m_dir;
    QString m_saved;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(Frame, RegistersAsTheKernelsNotifyWindow)
{
    // The frame is registered under two of its base classes, whose subobjects can lie at different
    // addresses, so each pointer is compared after a cast to the matching base.
    EXPECT_EQ(kernel->GetNotifyWnd(), static_cast<CMsgTarget*>(frame.get()));
    EXPECT_EQ(kernel->GetNotifyWidget(), static_cast<QWidget*>(frame.get()));
    EXPECT_EQ(kernel->m_nNotifyMsg, WM_KERNEL_NOTIFY);
    EXPECT_EQ(WM_KERNEL_NOTIFY, 1025u);
    EXPECT_NE(frame->m_nTimer, 0u);
    // A time notice reaches the clock through the frame's handle.
    frame->m_nStartTime = 1000;
    // With the start at 1000, a time of 1065 leaves 65 seconds, which the clock field shows as
    // 00:01:05.
    kernel->N_SendTime(1065);
    EXPECT_EQ(frame->m_nCurTime, 1065u);
    EXPECT_EQ(frame->ViewBarText(1221), QStringLiteral("00:01:05''"));
}

TEST_F(Frame, MenuLabelsComeFromTheStringTable)
{
    const QList<QAction*> popups = frame->menuBar()->actions();
    // Fatal on purpose: the loop below indexes eight popups.
    ASSERT_EQ(popups.size(), 8);
    const char* titles[] = {"&Файл",          "&Вид",       "&Управление", "&Локация",
                            "&Классификация", "&Настройки", "&Окно",       "&Помощь"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(popups[i]->text(), QString::fromUtf8(titles[i]));
    EXPECT_EQ(frame->Menu()->PopupOffset(), 0);

    struct Label {
        UINT command;
        const char* text;
    };
    const Label labels[] = {
        {32956, "Создать проект..."},
        {32817, "&Открыть..."},
        {32897, "Объединение"},
        {57665, "Выход"},
        {32802, "Шкала Y"},
        {32831, "&Временные маркеры"},
        {32773, "С&топ"},
        {32868, "&Новая локация"},
        {32950, "Диаграмма S-H "},
        {32973, "Критерий JB/T 10764-2023"},
        {196, "Параметры контроллеров"},
        {32779, "Экран"},
        {32901, "&Восстановить все"},
        {57664, "&О программе"},
    };
    for (const Label& l : labels) {
        // Stops the test here when an action is missing, since the next line dereferences it.
        ASSERT_NE(A(l.command), nullptr) << l.command;
        EXPECT_EQ(A(l.command)->text(), QString::fromUtf8(l.text)) << l.command;
    }
    EXPECT_EQ(frame->Menu()->HardwareMenu()->title(), QStringLiteral("Аппаратура"));
    // The submenu is present with its title but greyed out, as no hardware is set up in this
    // fixture.
    EXPECT_FALSE(frame->Menu()->HardwareMenu()->menuAction()->isEnabled());

    // Every command of the relabelling table has its item, labelled by its string.
    for (int p = 0; p < 8; ++p) {
        for (const CMainMenu::Item& item : CMainMenu::PopupItems(p)) {
            // Entries with command 0 have no action to look up and are passed over.
            if (item.nCommand) {
                EXPECT_EQ(A(item.nCommand)->text(), zk::LoadString(item.nString)) << item.nCommand;
            }
        }
    }

    // A label switched by a manager comes back with the next relabelling.
    frame->SetMenuItemText(32868, 27084);
    EXPECT_EQ(A(32868)->text(), QStringLiteral("Изменить локацию"));
    frame->RelabelMenu();
    EXPECT_EQ(A(32868)->text(), QStringLiteral("&Новая локация"));
    frame->SetMenuItemText(32868, 0);
    EXPECT_TRUE(A(32868)->text().isEmpty());
}

TEST_F(Frame, WindowMenuHasASeparatorBeforeRestoreAll)
{
    QMenu* window = frame->Menu()->Popup(6);
    ASSERT_NE(window, nullptr);
    const QList<QAction*> items = window->actions();
    const qsizetype at = items.indexOf(A(32901));
    // Covers two cases: indexOf gives -1 for an action that is not in the menu, and 0 would make
    // items[at - 1] run off the front of the list.
    ASSERT_GT(at, 0);
    EXPECT_TRUE(items[at - 1]->isSeparator());
}

TEST_F(Frame, ToolbarButtonsInOrder)
{
    const QList<QAction*> actions = frame->m_wndToolBar->actions();
    // A 0 stands for a separator; the other values are the command numbers the actions carry in
    // data(). Order counts, so moving a button means moving its entry here.
    const UINT expected[] = {0,     32817, 32917, 32948, 32810, 0,     32771, 32773, 32772, 0,
                             32780, 32936, 32920, 32892, 0,     32903, 32904, 32902, 191,   190,
                             0,     32911, 32785, 32923, 185,   0,     32953, 32954, 0,     57664};
    // More than 30 actions are accepted, but those behind the thirtieth are not compared.
    ASSERT_GE(actions.size(), 30);
    for (int i = 0; i < 30; ++i) {
        if (expected[i] == 0)
            EXPECT_TRUE(actions[i]->isSeparator()) << i;
        else
            EXPECT_EQ(actions[i]->data().toUInt(), expected[i]) << i;
    }
    EXPECT_EQ(A(190)->toolTip(), QStringLiteral("Следующий кадр OSC"));
    EXPECT_EQ(A(32771)->toolTip(), QStringLiteral("Старт"));
    EXPECT_FALSE(A(190)->icon().isNull());
}

// The kernel is initialised but no measurement runs and no devices are connected, so this pins
// which commands are usable straight after start-up. A new command condition that changes this
// idle state shows up here.
TEST_F(Frame, CommandsWithoutTheirSubsystemStayDisabled)
{
    frame->UpdateCommandStates();
    for (UINT enabled : {57665u, 57664u, 57650u, 57651u, 32901u, 32911u, 32785u, 185u, 59392u, 59393u, 32861u,
                         32868u, 32866u, 32817u, 32877u, 32780u, 57648u, 32886u})
        EXPECT_TRUE(A(enabled)->isEnabled()) << enabled;
    for (UINT disabled :
         {32771u, 32773u, 32772u, 32810u, 32885u, 32889u, 32923u, 57666u, 57667u, 57616u, 57626u, 190u, 191u})
        EXPECT_FALSE(A(disabled)->isEnabled()) << disabled;
    // A disabled command does nothing even when triggered.
    A(190)->trigger();
    EXPECT_TRUE(boxes->texts.isEmpty());
}

TEST_F(Frame, MeasurementCommandsFollowTheSystemState)
{
    kernel->SetSystemState(SYS_RUNNING);
    ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    // Refreshes before each read, because an action keeps its old enabled state until
    // UpdateCommandStates runs.
    auto enabled = [&](UINT command) {
        frame->UpdateCommandStates();
        return A(command)->isEnabled();
    };
    // Off-line: never a new measurement or a start; pause, stop and markers by the state alone.
    EXPECT_TRUE(enabled(32772));
    EXPECT_TRUE(enabled(32773));
    EXPECT_TRUE(enabled(32777));
    EXPECT_FALSE(enabled(32771));
    EXPECT_FALSE(enabled(32810));
    // The check mark follows the frame's own flag: the kernel still reports SYS_RUNNING here, yet
    // Pause becomes checked.
    frame->m_bPaused = 1;
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32772)->isChecked());
    // A worker at work: nothing of the four.
    kernel->SetSystemState(SYS_BUSY);
    for (UINT command : {32771u, 32772u, 32773u, 32810u})
        EXPECT_FALSE(enabled(command)) << command;
    kernel->SetSystemState(SYS_STOPPED);
    frame->m_bPaused = 0;
    EXPECT_FALSE(enabled(32772));
    // No refresh is needed in between, since the enabled() call just above has already run one.
    EXPECT_FALSE(A(32772)->isChecked());
    EXPECT_FALSE(enabled(32777));
    // A disabled stop does nothing when triggered.
    A(32773)->trigger();
    // An executed stop would have asked for confirmation, so an empty list shows that the handler
    // was not reached.
    EXPECT_TRUE(boxes->texts.isEmpty());
    // Sound follows the wave-out devices; markers shown is a checked toggle.
    frame->m_nWaveDevices = 0;
    EXPECT_FALSE(enabled(32892));
    frame->m_nWaveDevices = 1;
    frame->m_bSound = 0;
    // This call matters beyond its check: the action is still disabled from the case without
    // devices, and triggering it before a refresh would do nothing.
    EXPECT_TRUE(enabled(32892));
    A(32892)->trigger();
    EXPECT_EQ(frame->m_bSound, 1);
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32892)->isChecked());
    EXPECT_TRUE(enabled(32831));
    EXPECT_TRUE(A(32831)->isChecked());
    // Markers start out shown, so one trigger turns the flag from 1 to 0.
    A(32831)->trigger();
    EXPECT_EQ(frame->m_bShowMarkers, 0);
    frame->UpdateCommandStates();
    EXPECT_FALSE(A(32831)->isChecked());
}

TEST_F(Frame, ToolModesKeepAtMostOneSet)
{
    // The zoom command is a toggle: the first trigger sets the mode and the second clears it.
    A(32911)->trigger();
    EXPECT_EQ(frame->m_bZoomMode, 1);
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(32911)->isChecked());
    A(32911)->trigger();
    EXPECT_EQ(frame->m_bZoomMode, 0);

    // The handlers are called directly from here on. Each mode is entered while another is set,
    // zoom to shift to region and back to zoom, so a handler that forgets to clear its predecessor
    // fails at its own step.
    frame->OnZoomIn();
    frame->OnShiftMode();
    EXPECT_EQ(frame->m_bShiftMode, 1);
    EXPECT_EQ(frame->m_bZoomMode, 0);
    frame->OnRegionMode();
    EXPECT_EQ(frame->m_bRegionMode, 1);
    EXPECT_EQ(frame->m_bShiftMode, 0);
    frame->OnZoomIn();
    EXPECT_EQ(frame->m_bZoomMode, 1);
    EXPECT_EQ(frame->m_bRegionMode, 0);
    EXPECT_EQ(frame->m_bShiftMode, 0);
    frame->OnZoomOut();
    EXPECT_EQ(frame->m_bZoomMode, 0);
}

TEST_F(Frame, ClockAndTotalsInTheViewBar)
{
    frame->m_nStartTime = 100;
    // 3723 seconds are 3600 + 120 + 3, that is 01:02:03.
    frame->m_nCurTime = 100 + 3723;
    // Writing the two time fields does not redraw anything; ShowClock turns their difference into
    // the field's text.
    frame->ShowClock();
    EXPECT_EQ(frame->ViewBarText(1221), QStringLiteral("01:02:03''"));
    // A click switches between hours, minutes and seconds and the plain number of seconds, and
    // redraws the field at once.
    frame->OnClockClick();
    EXPECT_EQ(frame->ViewBarText(1221), QStringLiteral("3723''"));
    frame->OnClockClick();
    EXPECT_EQ(frame->ViewBarText(1221), QStringLiteral("01:02:03''"));

    // Negative totals are shown as a bare 0, while a positive hit total carries a leading space,
    // as in " 42".
    frame->ShowHitTotal(-5);
    EXPECT_EQ(frame->ViewBarText(1343), QStringLiteral("0"));
    frame->ShowHitTotal(42);
    EXPECT_EQ(frame->ViewBarText(1343), QStringLiteral(" 42"));
    frame->ShowCountTotal(-1);
    EXPECT_EQ(frame->ViewBarText(1344), QStringLiteral("0"));
    // Halves go up: 2.5 becomes 3, where printf-style rounding to even would give 2.
    frame->ShowCountTotal(2.5);
    EXPECT_EQ(frame->ViewBarText(1344), QStringLiteral("3"));
    // Large totals change to exponent form with two decimals, which keeps the field short; 1.5e8
    // is shown as 1.50e+08.
    frame->ShowCountTotal(1.5e8);
    EXPECT_EQ(frame->ViewBarText(1344), QStringLiteral("1.50e+08"));

    EXPECT_EQ(frame->ViewBarText(1423), QStringLiteral("Фильтр"));
    EXPECT_EQ(frame->ViewBarText(1436), QStringLiteral("показать все"));
    EXPECT_EQ(frame->ViewBarText(1116), QStringLiteral("SN[имп]"));
}

TEST_F(Frame, StatusBarPanes)
{
    const QList<QLabel*> panes = frame->statusBar()->findChildren<QLabel*>();
    ASSERT_GE(panes.size(), 3);
    // Widths are compared with each other and not with pixel values, so the panes may be resized
    // as long as 1 and 3 match and 2 stays narrower.
    EXPECT_EQ(frame->m_pStatusPanes[1]->minimumWidth(), frame->m_pStatusPanes[3]->minimumWidth());
    EXPECT_LT(frame->m_pStatusPanes[2]->minimumWidth(), frame->m_pStatusPanes[1]->minimumWidth());
}

TEST_F(Frame, ModelNamesBySystemType)
{
    EXPECT_EQ(CMainFrame::ModelName(2, 0), QStringLiteral("Zelkor PB-N"));
    EXPECT_EQ(CMainFrame::ModelName(3, 0), QStringLiteral("Zelkor PB-1"));
    EXPECT_EQ(CMainFrame::ModelName(4, 0), QStringLiteral("Zelkor PB-1"));
    EXPECT_EQ(CMainFrame::ModelName(5, 0), QStringLiteral("Zelkor RQ-1"));
    EXPECT_EQ(CMainFrame::ModelName(6, 0), QStringLiteral("Zelkor NXM-2"));
    // For type 7 the second argument decides: 44834 and 44835 give different names. Type 8 with
    // the same 44834 gets the name of type 0, so the value carries no weight there.
    EXPECT_EQ(CMainFrame::ModelName(7, 44834), QStringLiteral("Zelkor PB-1GE"));
    EXPECT_EQ(CMainFrame::ModelName(7, 44835), QStringLiteral("Zelkor PB-1E"));
    EXPECT_EQ(CMainFrame::ModelName(0, 0), QStringLiteral("Zelkor NXM-1"));
    EXPECT_EQ(CMainFrame::ModelName(8, 44834), QStringLiteral("Zelkor NXM-1"));
    // The title is the model name with one space on either side, set by the frame without any call
    // from the test.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral(" %1 ").arg(frame->GetModelName()));
}

// The parametric-input windows the desktop makes from their blocks: two on the systems with two
// inputs (types 2 to 5) when the frame is created, but when a settings file is opened only the
// types 2 and 3 keep to two, the others have all four; the other windows follow in one order.
TEST_F(Frame, ParametricWindowsMadeAtCreationAndFromASettingsFile)
{
    // Keeps the numbers 200 to 203 in the order they were returned, so comparing the vectors
    // checks the order as well as the choice.
    const auto parametric = [](WORD system, bool settingsFile) {
        std::vector<int> p;
        for (int t : CMainFrame::DesktopWindowTypes(system, settingsFile))
            if (t >= 200 && t <= 203)
                p.push_back(t);
        return p;
    };
    const std::vector<int> two{200, 201}, four{200, 201, 202, 203};
    const struct {
        WORD system;
        std::vector<int> created, opened;
    } cases[] = {
        {0, four, four}, {1, four, four}, {2, two, two},   {3, two, two},
        {4, two, four},  {5, two, four},  {6, four, four}, {7, four, four},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parametric(c.system, false), c.created) << c.system;
        EXPECT_EQ(parametric(c.system, true), c.opened) << c.system;
    }
    const std::vector<int> types = CMainFrame::DesktopWindowTypes(4, true);
    // Type 4 opened from a settings file gives 4 parametric windows, then groups of 27 and 98. The
    // first group fills indexes 4 to 30 and the second starts at 31, which is where the offsets
    // below come from. Fatal, because those indexes need the full length.
    ASSERT_EQ(types.size(), 4u + 27u + 98u);
    EXPECT_EQ(types[4], 4);
    EXPECT_EQ(types[4 + 26], 48);
    EXPECT_EQ(types[4 + 27], 101);
    EXPECT_EQ(types[4 + 28], 151);
    EXPECT_EQ(types.back(), 199);
}

TEST_F(Frame, FilterViewsInTheWindowMenu)
{
    QMenu* window = frame->Menu()->Popup(6);
    // Lists the view entries in menu order as "number title", so one comparison covers numbering,
    // titles and position. The range 61473 to 61477 has room for five views.
    auto entries = [&] {
        QStringList t;
        for (QAction* a : window->actions()) {
            const UINT c = a->data().toUInt();
            if (c >= 61473 && c <= 61477)
                t << QString::number(c) + QLatin1Char(' ') + a->text();
        }
        return t;
    };
    auto* v1 = new QWidget;
    v1->setWindowTitle(QStringLiteral("one.zkd"));
    auto* v2 = new QWidget;
    v2->setWindowTitle(QStringLiteral("two.zkd"));
    auto* v3 = new QWidget;
    v3->setWindowTitle(QStringLiteral("three.zkd"));
    // The second argument is the view's own number, which stays with it and is what a closing
    // notice quotes. The menu command is separate and depends on the view's position in the list.
    EXPECT_TRUE(frame->AddFilterView(v1, 101));
    EXPECT_TRUE(frame->AddFilterView(v2, 102));
    EXPECT_TRUE(frame->AddFilterView(v3, 103));
    EXPECT_EQ(entries(), QStringList({"61473 one.zkd", "61474 two.zkd", "61475 three.zkd"}));
    // They stand in front of the sixth item of the Window menu.
    EXPECT_EQ(window->actions()[5]->data().toUInt(), 61473u);
    // An entry brings its view up.
    frame->UpdateCommandStates();
    EXPECT_TRUE(A(61475)->isEnabled());
    A(61475)->trigger();
    EXPECT_TRUE(v3->isVisible());
    EXPECT_FALSE(v1->isVisible());

    // Closing the second renumbers the third.
    SendMessage(frame->GetSafeHwnd(), WM_FILTERVIEW_CLOSED, 102, 1);
    EXPECT_EQ(frame->m_nFilterViews, 2);
    EXPECT_EQ(entries(), QStringList({"61473 one.zkd", "61474 three.zkd"}));
    // A notice without closing rebuilds the same list; an unknown number changes nothing.
    SendMessage(frame->GetSafeHwnd(), WM_FILTERVIEW_CLOSED, 0, 0);
    SendMessage(frame->GetSafeHwnd(), WM_FILTERVIEW_CLOSED, 999, 1);
    EXPECT_EQ(entries(), QStringList({"61473 one.zkd", "61474 three.zkd"}));
    SendMessage(frame->GetSafeHwnd(), WM_FILTERVIEW_CLOSED, 101, 1);
    SendMessage(frame->GetSafeHwnd(), WM_FILTERVIEW_CLOSED, 103, 1);
    EXPECT_EQ(frame->m_nFilterViews, 0);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(Frame, ExitQuestionAndTheFilesValues)
{
    // Cleared ask-on-exit flag (batch modes): nothing asked, nothing closed.
    frame->m_bAskExit = 0;
    EXPECT_EQ(frame->QueryExit(), 0);
    EXPECT_TRUE(boxes->texts.isEmpty());
    // Set again because QueryExit gives 0 with the flag cleared, and the closes below must reach
    // the question.
    frame->m_bAskExit = 1;

    // No: the frame stays.
    boxes->answers = {IDNO};
    // QWidget::close returns false when the window refuses the close event, which is how the
    // answer No shows here.
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(frame->IsClosed());
    ASSERT_EQ(boxes->texts.size(), 1);
    EXPECT_EQ(boxes->texts[0], QStringLiteral("Вы действительно хотите закончить работу?"));
    // The low four bits of a message-box type hold its button set; the mask drops the icon and
    // default-button bits.
    EXPECT_EQ(boxes->types[0] & 0xF, MB_YESNO);

    // An empty data file of an abandoned measurement is removed at exit.
    const QString empty = m_dir.filePath(QStringLiteral("aem#01.zkd"));
    // Opening for writing creates the file with length 0. The frame holds the raw pointer from
    // here on, and the close must leave it null and the file deleted.
    frame->m_pDataFile = new QFile(empty);
    ASSERT_TRUE(frame->m_pDataFile->open(QIODevice::WriteOnly));
    CopyWideToAnsi(empty, frame->m_MeasData.szDataFile, 255);

    g_nNumDataFile = 4;
    g_nNumSdoFile = 2;
    // One base name has a folder and an extension and the other has neither: the profile must
    // receive vessel for the first and the second unchanged.
    g_strDataBaseName = m_dir.filePath(QStringLiteral("vessel.zkd"));
    g_strSdoBaseName = QStringLiteral("aem13_12_25");
    boxes->answers = {IDYES};
    EXPECT_TRUE(frame->close());
    EXPECT_TRUE(frame->IsClosed());
    EXPECT_EQ(frame->m_pDataFile, nullptr);
    EXPECT_FALSE(QFile::exists(empty));
    // The recorder was not cleared in between, so index 1 is the question of this second close.
    EXPECT_EQ(boxes->texts[1], QStringLiteral("Вы действительно хотите закончить работу?"));

    const QString files = QStringLiteral("Files");
    EXPECT_EQ(platform::GetProfileInt(files, QStringLiteral("NumDataFile"), 0), 4);
    EXPECT_EQ(platform::GetProfileInt(files, QStringLiteral("NumSDOFile"), 0), 2);
    EXPECT_EQ(platform::GetProfileString(files, QStringLiteral("BaseDataName")), QStringLiteral("vessel"));
    EXPECT_EQ(platform::GetProfileString(files, QStringLiteral("BaseSDOName")),
              QStringLiteral("aem13_12_25"));
    // The Date value holds the whole dated base name, with its aem prefix, rather than a bare
    // date.
    EXPECT_EQ(platform::GetProfileString(files, QStringLiteral("Date")), CZELKOR16RApp::TodayBaseName());
    EXPECT_TRUE(CZELKOR16RApp::TodayBaseName().startsWith(QStringLiteral("aem")));
}

// The exit command ends the program's message loop while the kernel's console is on the screen (the
// console only puts itself away when asked to close).
TEST_F(Frame, TheExitCommandEndsTheProgramWithTheConsoleShown)
{
    ASSERT_NE(kernel->m_pLogger, nullptr);
    kernel->m_pLogger->ChangeTray(-1, 1); // shown, the tray icon unchanged
    ASSERT_TRUE(kernel->m_pLogger->IsConsoleVisible());
    frame->show();
    // If the exit asked a second time, that question would be answered No.
    boxes->answers = {IDYES, IDNO};
    // Queued so that the command fires once exec() is running; triggered earlier, there would be
    // no loop for it to end.
    QTimer::singleShot(0, frame.get(), [this] { A(cmd::ID_APP_EXIT)->trigger(); });
    // A loop the exit did not end is ended with another code (not a time limit on the exit: it
    // ends the loop at once when it works).
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    stuck.start(60000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    stuck.stop();
    EXPECT_TRUE(frame->IsClosed());
    // A window is still open at this point, so the loop did not end merely because the last window
    // had closed.
    EXPECT_TRUE(kernel->m_pLogger->IsConsoleVisible());
}

TEST_F(Frame, RunningSystemRefusesTheExitAndTheSessionEnd)
{
    kernel->SetSystemState(SYS_RUNNING);
    ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    // No answers are scripted: a running system gets a warning and a refusal, not the exit
    // question.
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(boxes->texts.size(), 1);
    EXPECT_EQ(boxes->texts[0], QStringLiteral("Комплекс работает.\nПеред выходом его следует остановить."));
    // Bits 4 to 7 of the type hold the icon.
    EXPECT_EQ(boxes->types[0] & 0xF0, MB_ICONWARNING);
    EXPECT_FALSE(frame->QueryEndSession(true));
    EXPECT_FALSE(frame->IsClosed());
    // A start or stop worker at work (busy) refuses as well.
    kernel->SetSystemState(SYS_BUSY);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(boxes->texts.last(),
              QStringLiteral("Комплекс работает.\nПеред выходом его следует остановить."));
    // Back to stopped before TearDown destroys the frame and the kernel.
    kernel->SetSystemState(SYS_STOPPED);
}

TEST_F(Frame, SessionEndAsksLikeAClose)
{
    boxes->answers = {IDNO};
    // The argument tells whether questions may be asked; the result tells whether the session may
    // end. A No keeps the frame open and holds the session up.
    EXPECT_FALSE(frame->QueryEndSession(true));
    EXPECT_FALSE(frame->IsClosed());
    boxes->answers = {IDYES};
    EXPECT_TRUE(frame->QueryEndSession(true));
    EXPECT_TRUE(frame->IsClosed());
}

TEST_F(Frame, SessionEndWithoutInteractionClosesWithoutQuestions)
{
    EXPECT_TRUE(frame->QueryEndSession(false));
    EXPECT_TRUE(frame->IsClosed());
    // Other boxes are tolerated here; what must not appear is the exit question, which nobody
    // could answer.
    for (const QString& text : boxes->texts)
        EXPECT_NE(text, QStringLiteral("Вы действительно хотите закончить работу?"));
    // Shows that closing without questions still stores the Files values, as an ordinary exit
    // does.
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Files"), QStringLiteral("Date")),
              CZELKOR16RApp::TodayBaseName());
}

TEST(AboutBox, TextsFromTheStringTable)
{
    CAboutDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("О программе Zelkor"));
    EXPECT_EQ(dlg.ControlText(CAboutDlg::IDC_VERSION), QStringLiteral("Bерсия 6.10d"));
    EXPECT_EQ(dlg.ControlText(CAboutDlg::IDC_TEXT2), QStringLiteral("Программное обеспечение"));
    EXPECT_EQ(dlg.ControlText(CAboutDlg::IDC_TEXT4),
              QStringLiteral("акустико-эмиссионных комплексов Zelkor"));
    // Compared through the string table, so changing the link's text there needs no change here.
    EXPECT_EQ(dlg.ControlText(CAboutDlg::IDC_LINK), zk::LoadString(24124));
    EXPECT_FALSE(dlg.ControlText(CAboutDlg::IDC_TEXT1).isEmpty());
    EXPECT_FALSE(dlg.LinkVisited());
}
