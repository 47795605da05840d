// The frame's bars at work: a stored file replayed and driven from the file-reading bar (faster,
// slower, pause, continue, cancel, the time with its speed), the page bar's tabs switching the
// windows after the page manager's result, hot keys as shortcuts of the active program, projects
// written, reopened (also empty) and refused, the calibration bar's state, and the view bar's
// totals and its box of all channels.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "OneBoard.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "../datafiles/DataFileMaker.h"

#include "desk/HotKeyTable.h"
#include "desk/MeasHdrShow.h"
#include "desk/PageManModel.h"
#include "desk/ProjectDlg.h"
#include "desk/ProjectFile.h"
#include "desk/ProjectWnd.h"
#include "kernel/Kernel.h"
#include "kernel/Logger.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "views/MyWnd.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace
{

class FrameBars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(root);
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, root + QStringLiteral("none.cfg"), QString()), 1);
        SetUpOneBoardOfEightChannels(*kernel->GetHardPtr());
        kernel->H_UpdateMaxChan();
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        m_previousHook =
            platform::SetDialogHandler([this](QDialog& d) { return hook ? hook(d) : int(IDCANCEL); });
        boxes->texts.clear();
    }
    void TearDown() override
    {
        platform::SetDialogHandler(m_previousHook);
        platform::SetFileNameHandler({});
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    void Trigger(UINT command)
    {
        QAction* a = frame->Action(command);
        ASSERT_NE(a, nullptr) << command;
        // The idle pass that enables the bars' buttons runs first, as the program's does.
        frame->UpdateCommandStates();
        a->trigger();
    }
    QString ClockText() const { return frame->ViewBarText(int(cmd::IDC_CLOCK)); }
    // Runs act (the operator at the file-reading bar) once the replay reads: the reading serves
    // the program's events between its intervals.
    void WhileReading(std::function<void()> act)
    {
        auto* timer = new QTimer(frame.get());
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, act] {
            if (!kernel->m_bReadingFile)
                return;
            timer->stop();
            timer->deleteLater();
            act();
        });
        timer->start();
    }

    QString root;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
    std::function<int(QDialog&)> hook;

private:
    QTemporaryDir m_dir;
    QString m_saved;
    platform::DialogHandler m_previousHook;
};

// ---- replay ------------------------------------------------------------------------------------------

// A minute of hits in ten-second intervals: at the slowest speed the replay waits ten
// seconds after the first interval, serving the program's events (and so the operator's
// commands) meanwhile; a pause ends the wait at once.
QString ReplayFile(CKernel& kernel, const QString& path)
{
    TAG_MEAS_HEADER rec = dftest::MeasRecord(path, QString());
    rec.dwInterval = 10000000;
    rec.dwIntervalUnit = 1;
    dftest::WriteDataFile(kernel, path, rec, [](dftest::CStream& s) {
        for (int i = 0; i < 120; ++i)
            s.AddHit(dftest::Hit(uint16_t(i % 8), 200, uint64_t(i) * 500000));
    });
    return path;
}

TEST_F(FrameBars, ReplaySpeedPauseAndContinue)
{
    const QString path = ReplayFile(*kernel, root + QStringLiteral("r.zkd"));
    hook = [](QDialog& d) { return dynamic_cast<CMeasHdrShow*>(&d) ? int(IDOK) : int(IDCANCEL); };
    frame->m_bNoReplay = 0;
    kernel->m_nReplaySpeed = 0;
    QToolBar* bar = frame->findChild<QToolBar*>(QStringLiteral("259"));
    ASSERT_NE(bar, nullptr);

    // The speed steps within its ten values; the operator pauses in the first interval.
    std::vector<QString> seen;
    WhileReading([&] {
        Trigger(32965); // already the slowest: unchanged
        seen.push_back(ClockText());
        for (int i = 0; i < 10; ++i) // the last one at the top: unchanged
            Trigger(32964);
        seen.push_back(ClockText());
        Trigger(32965);
        seen.push_back(ClockText());
        EXPECT_TRUE(bar->isVisibleTo(frame.get()));
        Trigger(32967);
    });
    frame->DataFileOpen(path, 0, 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].endsWith(QStringLiteral(" [1]"))) << qPrintable(seen[0]);
    EXPECT_TRUE(seen[1].endsWith(QStringLiteral(" [500]"))) << qPrintable(seen[1]);
    EXPECT_TRUE(seen[2].endsWith(QStringLiteral(" [250]"))) << qPrintable(seen[2]);
    EXPECT_EQ(kernel->m_nReplaySpeed, 8);
    EXPECT_EQ(frame->m_bReadPaused, 1);
    EXPECT_EQ(kernel->m_bReadingFile, 0);
    EXPECT_TRUE(bar->isVisibleTo(frame.get()));
    EXPECT_TRUE(ClockText().endsWith(QStringLiteral(" [250]")));
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(32969)->isEnabled());
    EXPECT_FALSE(frame->Action(32967)->isEnabled());
    EXPECT_FALSE(frame->Action(32817)->isEnabled()); // no other file while one is paused
    const uint32_t pausedAt = frame->m_nCurTime;

    // Continue reads on from where it stopped, to the end.
    Trigger(32969);
    EXPECT_EQ(frame->m_bReadPaused, 0);
    EXPECT_FALSE(bar->isVisibleTo(frame.get()));
    EXPECT_GT(frame->m_nCurTime, pausedAt);
    EXPECT_FALSE(ClockText().contains(QLatin1Char('[')));
    EXPECT_EQ(kernel->m_bFileLoaded, 1);
}

TEST_F(FrameBars, ReplayCancelledWhilePaused)
{
    const QString path = ReplayFile(*kernel, root + QStringLiteral("r.zkd"));
    hook = [](QDialog& d) { return dynamic_cast<CMeasHdrShow*>(&d) ? int(IDOK) : int(IDCANCEL); };
    frame->m_bNoReplay = 0;
    kernel->m_nReplaySpeed = 0;
    WhileReading([&] { Trigger(32967); });
    frame->DataFileOpen(path, 0, 0);
    ASSERT_EQ(frame->m_bReadPaused, 1);
    Trigger(32966);
    EXPECT_EQ(frame->m_bReadPaused, 0);
    EXPECT_FALSE(frame->findChild<QToolBar*>(QStringLiteral("259"))->isVisibleTo(frame.get()));
    EXPECT_TRUE(frame->windowTitle().endsWith(path + QStringLiteral(" - ЧТЕНИЕ ОТМЕНЕНО")))
        << qPrintable(frame->windowTitle());
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(32817)->isEnabled());
}

// ---- pages -------------------------------------------------------------------------------------------

TEST_F(FrameBars, PageBarSwitchesPagesAndTheWindowsFollow)
{
    CMyWnd* a = frame->CreateDataWindow(101);
    CMyWnd* b = frame->CreateDataWindow(152);
    ASSERT_TRUE(a && b);
    frame->InitWindow(a, a->m_nWndType);
    frame->InitWindow(b, b->m_nWndType);
    QTabBar* tabs = frame->findChild<QTabBar*>(QStringLiteral("1001"));
    QToolBar* bar = frame->findChild<QToolBar*>(QStringLiteral("135"));
    ASSERT_TRUE(tabs && bar);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_FALSE(bar->isVisibleTo(frame.get()));

    // The page manager's result: window a on "Первая", b on "Вторая".
    CPageManModel m;
    m.Init({frame->Pages().Name(0)}, {{a->GetTitle(), {}}, {b->GetTitle(), {}}}, [](int, int) { return true; });
    m.RenamePage(0, QStringLiteral("Первая"));
    m.RemoveFromPage(0, 1);
    m.AddToPage(m.AddPage(QStringLiteral("Вторая")), {1});
    frame->ApplyPageMan(m);
    ASSERT_EQ(frame->Pages().Count(), 2u);
    EXPECT_EQ(frame->Pages().Name(1), QStringLiteral("Вторая"));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Первая"));
    EXPECT_TRUE(bar->isVisibleTo(frame.get()));
    EXPECT_EQ(a->IsOnPage(0), 1u);
    EXPECT_EQ(b->IsOnPage(0), 0u);
    EXPECT_NE(b->IsOnPage(1), 0u);
    EXPECT_TRUE(a->Frame()->isVisibleTo(frame.get()));
    EXPECT_FALSE(b->Frame()->isVisibleTo(frame.get()));

    tabs->setCurrentIndex(1);
    EXPECT_EQ(frame->Pages().Current(), 1u);
    EXPECT_FALSE(a->Frame()->isVisibleTo(frame.get()));
    EXPECT_TRUE(b->Frame()->isVisibleTo(frame.get()));
    tabs->setCurrentIndex(0);
    EXPECT_EQ(frame->Pages().Current(), 0u);
    EXPECT_TRUE(a->Frame()->isVisibleTo(frame.get()));

    // The page bar's command hides and shows it.
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(32925)->isChecked());
    Trigger(32925);
    EXPECT_FALSE(bar->isVisibleTo(frame.get()));
}

// ---- hot keys ----------------------------------------------------------------------------------------

TEST_F(FrameBars, HotKeysWorkWhileTheProgramIsActive)
{
    // Ctrl+F5 for the view bar, Ctrl+Shift+S for the synchronous scrolling, stored as block 31.
    const TAGHotKey keys[2] = {{0x74, CHotKeyTable::HOTKEYF_CONTROL, 32861},
                               {'S', CHotKeyTable::HOTKEYF_CONTROL | CHotKeyTable::HOTKEYF_SHIFT, 32959}};
    kernel->UpdateConfigBlock(CHotKeyTable::kBlockId, keys, sizeof keys);
    frame->InitHotKeys();
    frame->OnActivateApp(true);
    frame->show();
    QApplication::setActiveWindow(frame.get());
    EXPECT_EQ(frame->Action(32861)->text().section(QLatin1Char('\t'), 1), QStringLiteral("Ctrl+F5"));
    EXPECT_EQ(frame->Action(32959)->text().section(QLatin1Char('\t'), 1), QStringLiteral("Ctrl+Shift+S"));

    const int viewBar = frame->m_bViewBar;
    QTest::keyClick(frame.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_NE(frame->m_bViewBar, viewBar);
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(kernel->m_bSyncScroll, 1u);

    // Another program active: no keys, no suffixes; back again: both return.
    frame->OnActivateApp(false);
    EXPECT_FALSE(frame->Action(32861)->text().contains(QLatin1Char('\t')));
    QTest::keyClick(frame.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_NE(frame->m_bViewBar, viewBar);
    frame->OnActivateApp(true);
    QTest::keyClick(frame.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(frame->m_bViewBar, viewBar);

    // The table goes back into block 31 with the desktop.
    frame->SaveState();
    UINT length = 0;
    const void* block = kernel->GetBlockPtr_T(CHotKeyTable::kBlockId, &length);
    ASSERT_EQ(length, sizeof keys);
    EXPECT_EQ(QByteArray(static_cast<const char*>(block), int(length)),
              QByteArray(reinterpret_cast<const char*>(keys), sizeof keys));
}

// ---- projects ----------------------------------------------------------------------------------------

TEST_F(FrameBars, ProjectsAreWrittenReopenedAndRefused)
{
    hook = [this](QDialog& d) {
        auto* dlg = dynamic_cast<CProjectDlg*>(&d);
        if (!dlg)
            return int(IDCANCEL);
        dlg->m_strName = QStringLiteral("Сосуд");
        dlg->m_strPath = root + QStringLiteral("Сосуд");
        dlg->UpdateData(false);
        return dlg->Validate() ? int(IDOK) : int(IDCANCEL);
    };
    Trigger(32956);
    ASSERT_EQ(frame->m_Project.bOpen, 1u);
    CProjectWnd* wnd = frame->ProjectWnd();
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_EQ(wnd->ItemCount(), 6);
    // A measurement's file joins the project under its category.
    wnd->AddFile(root + QStringLiteral("Сосуд/a.zkd"), CProjectWnd::CategoryText(0));
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(32958)->isEnabled());
    EXPECT_TRUE(frame->Action(32957)->isChecked());
    Trigger(32958);
    EXPECT_EQ(frame->m_Project.bOpen, 0u);
    EXPECT_FALSE(wnd->isVisible());
    const QString file = root + QStringLiteral("Сосуд/Сосуд.zkp");
    ASSERT_EQ(QFileInfo(file).size(), 96 + 636 + 7 * 520);

    EXPECT_EQ(frame->LoadProject(file), 1);
    EXPECT_EQ(wnd->ItemCount(), 7);
    EXPECT_NE(wnd->FindItem(QStringLiteral("a.zkd")), nullptr);
    EXPECT_EQ(QDir::current().canonicalPath(), root + QStringLiteral("Сосуд"));

    // A project file without a tree: its record is taken over (open, as the file holds it), no
    // tree is built, and the load fails with the protocol's line; loading it closed (and wrote) the
    // one before.
    const auto consoleHas = [&](const QString& text) {
        const CConsoleText& console = kernel->m_pLogger->GetText();
        for (int i = 0; i < console.GetLineCount(); ++i)
            if (console.GetLine(i).endsWith(text))
                return true;
        return false;
    };
    const QString emptyFile = root + QStringLiteral("пустой.zkp");
    TAGProjectData empty{};
    CProjectFile::SetFolder(&empty, root);
    CProjectFile::SetName(&empty, QStringLiteral("пустой"));
    ASSERT_EQ(CProjectFile::Write(emptyFile, empty, {}, nullptr), CProjectFile::kOk);
    boxes->texts.clear();
    EXPECT_EQ(frame->LoadProject(emptyFile), 0);
    EXPECT_EQ(frame->m_Project.bOpen, 1u);
    EXPECT_EQ(CProjectFile::Name(frame->m_Project), QStringLiteral("пустой"));
    EXPECT_EQ(frame->m_Project.dwCount, 0u);
    EXPECT_FALSE(wnd->isVisible());
    EXPECT_TRUE(boxes->texts.isEmpty());
    EXPECT_TRUE(consoleHas(QStringLiteral("Локационный файл %1 не удалось загрузить.").arg(emptyFile)));
    EXPECT_EQ(QFileInfo(file).size(), 96 + 636 + 7 * 520);
    // It is open: closing it writes its file with the tree it had, none (not the tree of the
    // project before).
    frame->UpdateCommandStates();
    EXPECT_TRUE(frame->Action(32958)->isEnabled());
    Trigger(32958);
    EXPECT_EQ(frame->m_Project.bOpen, 0u);
    EXPECT_EQ(QFileInfo(emptyFile).size(), 96 + 636);

    // Another kind of file is refused; the project open before is closed and written.
    ASSERT_EQ(frame->LoadProject(file), 1);
    boxes->texts.clear();
    QFile alarms(root + QStringLiteral("x.zkp"));
    ASSERT_TRUE(alarms.open(QIODevice::WriteOnly));
    alarms.write(QByteArray::fromHex("131355aa010000000000000009aa0000") + QByteArray(800, '\0'));
    alarms.close();
    EXPECT_EQ(frame->LoadProject(alarms.fileName()), 0);
    ASSERT_EQ(boxes->texts.size(), 1);
    EXPECT_EQ(boxes->texts[0], QStringLiteral("Неверный тип файла!\nЧтение невозможно."));
    EXPECT_EQ(frame->m_Project.bOpen, 0u);
    EXPECT_TRUE(consoleHas(QStringLiteral("Локационный файл %1 не удалось загрузить.").arg(alarms.fileName())));
    EXPECT_EQ(QFileInfo(file).size(), 96 + 636 + 7 * 520);
}

// "Открыть проект..." leaves one protocol line for every file it opens: the loaded line with the
// file's path after a load (also of a project whose folder cannot be made current, which loads
// with a warning), the failure line alone after a refused file.
TEST_F(FrameBars, OpeningAProjectWritesItsProtocolLine)
{
    const auto write = [&](const QString& file, const QString& folder) {
        TAGProjectData p{};
        CProjectFile::SetFolder(&p, folder);
        CProjectFile::SetName(&p, QFileInfo(file).completeBaseName());
        return CProjectFile::Write(file, p, {CProjectFile::MakeRecord(QString(), CProjectWnd::CategoryText(0))},
                                   nullptr) == CProjectFile::kOk;
    };
    const QString loaded = root + QStringLiteral("сосуд.zkp");
    const QString homeless = root + QStringLiteral("без папки.zkp");
    const QString refused = root + QStringLiteral("тревоги.zkp");
    ASSERT_TRUE(write(loaded, root));
    ASSERT_TRUE(write(homeless, root + QStringLiteral("нет такой")));
    QFile alarms(refused);
    ASSERT_TRUE(alarms.open(QIODevice::WriteOnly));
    alarms.write(QByteArray::fromHex("131355aa010000000000000009aa0000") + QByteArray(800, '\0'));
    alarms.close();

    QString chosen;
    platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* path, bool open, const QString&, const QString& ext, const QString&, const QString&) {
            EXPECT_TRUE(open);
            EXPECT_EQ(ext, QStringLiteral("zkp"));
            *path = chosen;
            return true;
        }));
    const auto lines = [&](const QString& text) {
        const CConsoleText& console = kernel->m_pLogger->GetText();
        int n = 0;
        for (int i = 0; i < console.GetLineCount(); ++i)
            n += console.GetLine(i).endsWith(text) ? 1 : 0;
        return n;
    };
    const struct {
        const QString& file;
        bool open;
    } cases[] = {{loaded, true}, {homeless, true}, {refused, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        chosen = c.file;
        Trigger(32955);
        EXPECT_EQ(frame->m_Project.bOpen, c.open ? 1u : 0u);
        EXPECT_EQ(lines(QStringLiteral("Загружен локационный файл %1.").arg(c.file)), c.open ? 1 : 0);
        EXPECT_EQ(lines(QStringLiteral("Локационный файл %1 не удалось загрузить.").arg(c.file)), c.open ? 0 : 1);
    }
    EXPECT_TRUE(boxes->texts.contains(
        QStringLiteral("Невозможно установить текущий каталог: %1!").arg(root + QStringLiteral("нет такой"))))
        << boxes->texts.join(QLatin1Char('|')).toStdString();
}

// A project's placement of its window holds any edges: one beyond any screen is not applied.
TEST_F(FrameBars, AProjectWindowPlacementBeyondAnyScreenIsNotApplied)
{
    CProjectWnd* wnd = frame->ProjectWnd();
    wnd->setGeometry(40, 50, 300, 200);
    const QRect before = wnd->geometry();
    TAGProjectData p{};
    CProjectFile::SetFolder(&p, root);
    CProjectFile::SetName(&p, QStringLiteral("far"));
    p.Placement.length = sizeof(TAGWindowPlacement);
    p.Placement.showCmd = SW_SHOWNORMAL;
    p.Placement.rcLeft = 2100000000;
    p.Placement.rcRight = 2147000000;
    p.Placement.rcTop = 10;
    p.Placement.rcBottom = 300;
    const QString file = root + QStringLiteral("far.zkp");
    ASSERT_EQ(CProjectFile::Write(file, p, {CProjectFile::MakeRecord(QString(), QStringLiteral("Данные Zelkor "))},
                                  nullptr),
              CProjectFile::kOk);
    EXPECT_EQ(frame->LoadProject(file), 1);
    EXPECT_EQ(wnd->geometry(), before);
}

// ---- calibration bar and view bar -------------------------------------------------------------------

TEST_F(FrameBars, CalibrationStateAndViewBarTotals)
{
    frame->SetCalibrModes(0, 1, 0, 0);
    frame->SetCalibrModes(-1, 5, 2, -1);
    int run = -1, stage = -1, test = -1, option = -1;
    frame->GetCalibrModes(&run, &stage, &test, &option);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(test, 0);
    EXPECT_EQ(option, 0);
    // The stage commands; start with the system stopped and no stored file does nothing.
    frame->OnCalibrTest();
    frame->GetCalibrModes(&run, &stage, &test, nullptr);
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(test, 1);
    frame->OnCalibrMain();
    frame->OnCalibrOption();
    frame->OnCalibrStartCmd();
    frame->GetCalibrModes(&run, &stage, nullptr, &option);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(option, 1);
    frame->SetCalibrOptions(0, -1, 1);
    EXPECT_EQ(frame->m_nCalibrEnableNoise, 0);
    EXPECT_EQ(frame->m_nCalibrEnableTest, 1);
    EXPECT_EQ(frame->m_nCalibrEnable3, 1);

    frame->ShowHitTotal(42);
    EXPECT_EQ(frame->ViewBarText(1343), QStringLiteral(" 42"));
    frame->ShowHitTotal(-5);
    EXPECT_EQ(frame->ViewBarText(1343), QStringLiteral("0"));
    frame->ShowCountTotal(2.5e9);
    EXPECT_EQ(frame->ViewBarText(1344), QStringLiteral("2.50e+09"));

    // The box of all channels: all shown hides all; some shown shows all.
    frame->RefreshViewBar();
    auto* all = frame->findChild<QCheckBox*>(QStringLiteral("1436"));
    ASSERT_NE(all, nullptr);
    auto shown = [this] {
        int n = 0;
        for (int c = 0; c < 8; ++c)
            n += kernel->H_IsShowedChannel(c) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(shown(), 8);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    frame->OnShowAllClick();
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    kernel->H_ShowChannel(3);
    frame->RefreshViewBar();
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    frame->OnShowAllClick();
    EXPECT_EQ(shown(), 8);
}

} // namespace

// ---- tool bar images -----------------------------------------------------------------------------

// Every tool bar button of the frame looks plainly different while its command is unavailable:
// drawn on the bar's background, its darkest pixel is far lighter than the available image's.
TEST_F(FrameBars, UnavailableButtonsArePlainlyFaded)
{
    int buttons = 0;
    for (QToolBar* bar : frame->findChildren<QToolBar*>())
        for (QAction* a : bar->actions()) {
            if (a->icon().isNull())
                continue;
            ++buttons;
            auto darkest = [&](QIcon::Mode mode) {
                QImage shown(16, 16, QImage::Format_RGB32);
                shown.fill(bar->palette().color(QPalette::Button));
                QPainter p(&shown);
                p.drawPixmap(0, 0, a->icon().pixmap(QSize(16, 16), 1.0, mode));
                p.end();
                int least = 255;
                for (int y = 0; y < 16; ++y)
                    for (int x = 0; x < 16; ++x)
                        least = std::min(least, qGray(shown.pixel(x, y)));
                return least;
            };
            const int on = darkest(QIcon::Normal), off = darkest(QIcon::Disabled);
            EXPECT_GE(off - on, 60) << a->toolTip().toStdString() << ": " << on << " against " << off;
            EXPECT_GE(off, 150) << a->toolTip().toStdString();
        }
    EXPECT_GE(buttons, 30);
}
