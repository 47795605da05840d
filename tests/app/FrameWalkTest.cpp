// A seeded random walk of the real frame on the simulated board: menu and tool-bar commands as
// the rules enable them, dialogs accepted or cancelled, files chosen or not, message boxes
// answered either way, windows activated, minimised, maximised, tiled and closed, context menus,
// the view bar's controls and the simulated time passing, during measurements and on the stored
// files they leave. Nothing may crash and no message box may reach the screen unanswered.
//
// The walk of the measurement's turns goes further. Some of its measurements restart by
// themselves at a short limit (a minute, or a few hundred hits); in some seeds the configuration
// has two boards of eight channels while the devices have one, with a location and a velocity
// measurement on channel 12, so that a set-up ends with the channel-count notice and its
// questions. Inside its modal windows (dialogs, questions, file prompts, popup menus) the
// simulated time may pass before they are answered, so that a set-up's end, a limit or a restart
// is served in their loops. «Выход» is one of its commands, answered «Нет», or «Да» ending the
// walk. After every step, and at every moment the clock moves, the system is never busy without a
// worker of the frame, and no measurement acquires that neither the walk's «Старт» nor an
// automatic restart (a limit's, or a new measurement answered «Да» while one runs) started. At
// its end the frame closes through «Выход», and every data and oscillogram file the walk left is
// read back by the program's reader with its record rewritten at the stop (empty ones are gone).
//
// ZK_WALK_STEPS sets the number of steps (a few hundred by default), ZK_WALK_SEED the seed (the
// seed is printed, and named in every failure); ZK_WALK_PLAIN=1 walks without the measurement's
// turns, as the earlier seeds of the regression list do; ZK_WALK_VERBOSE=1 prints each step.
#include "FrameHarness.h"
#include "MeasFiles.h"
#include "PlateLocation.h"

#include "ProgramIds.h"
#include "calibration/ClbStrings.h"
#include "calibration/VelocityMeas.h"
#include "common/ModuleStrings.h"
#include "desk/MeasSumm.h"
#include "kernel/ConsoleText.h"
#include "kernel/DataMan.h"
#include "kernel/Logger.h"
#include "location/LocSetupData.h"
#include "location/LocStrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <random>
#include <set>

namespace
{

// The frame of the walk: it tells the walk every channel count it takes from the kernel's notices
// (the count may rise and fall again between two of the walk's looks).
class CountingFrame : public CMainFrame
{
public:
    using CMainFrame::CMainFrame;
    std::function<void(uint32_t)> m_OnCount;
    void SetMaxChannel(uint32_t count) override
    {
        CMainFrame::SetMaxChannel(count);
        if (m_OnCount)
            m_OnCount(count);
    }
};

class FrameWalk : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(true); }
    std::unique_ptr<CMainFrame> MakeFrame(CKernel& k) override
    {
        auto f = std::make_unique<CountingFrame>(k);
        // A count above the one a velocity measurement was kept on by «Да» brings its sensors back:
        // a later fall below them is asked about anew.
        f->m_OnCount = [this](uint32_t count) {
            if (m_KeptVelocity && count > m_nKeptCount)
                m_KeptVelocity = nullptr;
        };
        return f;
    }
    // The open velocity measurement's main window: a measurement made anew has a window of its
    // own, wherever it is allocated.
    QWidget* VelocityWindow() const
    {
        CVelocityMeas* v = frame ? frame->GetVelocityMeas() : nullptr;
        return v ? dynamic_cast<QWidget*>(v->m_pMainWnd) : nullptr;
    }

    uint32_t Rand(uint32_t n) { return n ? std::uniform_int_distribution<uint32_t>(0, n - 1)(m_Rng) : 0; }
    bool Chance(int percent) { return int(Rand(100)) < percent; }
    static bool OnWindowThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

    // The files of the walk's folder with an extension.
    QStringList Files(const QString& ext)
    {
        QStringList out;
        QDirIterator it(root, {QStringLiteral("*.") + ext}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        out.sort();
        return out;
    }

    // The walk's answer to a modal window: the new-measurement dialog is mostly filled and
    // accepted, other dialogs accepted (their OK clicked) or cancelled, popup menus given an item
    // or closed. In the walk of the turns the time may pass first, and the window is answered only
    // when it is still open then.
    bool WalkAnswer(QWidget* w)
    {
        Log(QStringLiteral("  modal %1").arg(QString::fromLatin1(w->metaObject()->className())));
        QPointer<QWidget> open(w);
        if (TimeMayPass(QStringLiteral("in ") + QString::fromLatin1(w->metaObject()->className())) &&
            (!open || !open->isVisible())) {
            Log(QStringLiteral("  gone meanwhile"));
            return true;
        }
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            QList<QAction*> items;
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && a->isEnabled() && a->isVisible() && !a->menu())
                    items << a;
            if (!items.isEmpty() && Chance(70)) {
                menu->setActiveAction(items[int(Rand(uint32_t(items.size())))]);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &press);
            }
            if (menu->isVisible())
                menu->close();
            return true;
        }
        if (auto* meas = qobject_cast<CMeasSumm*>(w); meas && Chance(80)) {
            if (m_bTurns && Chance(40))
                AnswerRepeating(meas);
            else
                AnswerMeas(meas);
            MeasDialogAnswered(meas);
            return true;
        }
        if (m_bTurns && qobject_cast<CVelocityDlg*>(w) && Chance(40)) {
            // A velocity measurement whose near sensor may be on a channel the devices lack.
            const uint32_t count = std::max<uint32_t>(2, kernel->H_GetMaxChannel());
            const int nearChannel = 1 + int(Rand(count - 1));
            Log(QStringLiteral("  velocity near channel %1").arg(nearChannel));
            return AnswerVelocityDialog(w, nearChannel);
        }
        auto* dlg = qobject_cast<QDialog*>(w);
        if (!dlg || !Chance(40))
            return false;
        // OK as a person clicks it; a dialog that refuses its values is cancelled.
        QPushButton* ok = dlg->findChild<QPushButton*>(QString::number(IDOK));
        if (!ok)
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->isVisible() && b->isEnabled() &&
                    (b->isDefault() || b->text() == QStringLiteral("OK") || b->text() == QStringLiteral("ОК")))
                    ok = b;
        QPointer<QDialog> guard(dlg);
        if (ok)
            ok->click();
        else
            dlg->accept();
        if (guard && guard->isVisible())
            guard->reject();
        if (auto* meas = qobject_cast<CMeasSumm*>(dlg))
            MeasDialogAnswered(meas);
        return true;
    }

    // A measurement that restarts by itself at a short limit: a minute, or a few hundred hits.
    void AnswerRepeating(CMeasSumm* meas)
    {
        using Model = CMeasSummModel;
        auto check = [&](int id, bool on) {
            auto* box = qobject_cast<QCheckBox*>(meas->Control(id));
            if (box && box->isChecked() != on)
                box->click();
        };
        const bool byHits = Chance(50);
        check(Model::IDC_NO_DATA, false);
        check(Model::IDC_NO_SDO, Chance(50));
        for (int id : {Model::IDC_TIME_LIMIT, Model::IDC_HIT_LIMIT, Model::IDC_COUNT_LIMIT, Model::IDC_SIZE_LIMIT,
                       Model::IDC_SDO_LIMIT})
            check(id, id == (byHits ? Model::IDC_HIT_LIMIT : Model::IDC_TIME_LIMIT));
        qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_HOURS))->setText(QStringLiteral("0"));
        qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_MINUTES))->setText(QStringLiteral("1"));
        const uint32_t hits = 20 + Rand(300);
        if (byHits)
            qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MAX_HITS))->setText(QString::number(hits));
        check(Model::IDC_REPEAT, true);
        Log(byHits ? QStringLiteral("  repeating at %1 hits").arg(hits) : QStringLiteral("  repeating every minute"));
        qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
    }

    // The operator's measurement prepared in the dialog waits for «Старт»: it replaces whatever
    // automatic restart was pending, and a «Старт» chosen before it is not its own.
    void MeasDialogAnswered(CMeasSumm* meas)
    {
        if (meas->result() != QDialog::Accepted)
            return;
        auto* repeat = qobject_cast<QCheckBox*>(meas->Control(CMeasSummModel::IDC_REPEAT));
        m_bRepeats = repeat && repeat->isChecked();
        Log(QStringLiteral("  new measurement accepted%1").arg(m_bRepeats ? QStringLiteral(", repeating") : QString()));
        m_nAutoStarts = 0;
        m_bStartChosen = false;
    }

    // In the walk of the turns, now and then the simulated time passes in a modal window before it
    // is answered (on the window thread only, and not deeper than two windows): a short while, or,
    // while something goes on, until the system's state, the frame's workers or the devices' set-up
    // change. True when it passed.
    bool TimeMayPass(const QString& where)
    {
        if (!m_bTurns || m_nDepth >= 2 || !OnWindowThread() || frame->IsClosed() || !Chance(30))
            return false;
        ++m_nDepth;
        if (!InMotion() || Chance(50)) {
            const uint64_t us = 200000 + uint64_t(Rand(3000)) * 1000;
            Log(QStringLiteral("  %1 ms pass %2").arg(us / 1000).arg(where));
            WalkPass(us);
        } else {
            Log(QStringLiteral("  time passes %1 until the state changes").arg(where));
            PassUntilAChange(70000000);
        }
        --m_nDepth;
        return true;
    }

    // The time passes until the system's state, the frame's workers or the devices' set-up change,
    // or at most us.
    void PassUntilAChange(uint64_t us)
    {
        const auto mark = [this] {
            return std::make_tuple(kernel->GetSystemState(), frame->RunningWorkers(), hard->IsSetupRunning());
        };
        const auto before = mark();
        uint64_t passed = 0;
        WalkRun([&] {
            passed += 20000;
            return passed > us || mark() != before;
        });
        if (!frame->IsClosed() && kernel->GetSystemState() == SYS_RUNNING)
            CatchUp();
        Look();
    }

    // Something goes on that the time moves: a measurement, a worker of the frame, a device set-up.
    bool InMotion() const
    {
        return kernel->GetSystemState() != SYS_STOPPED || frame->RunningWorkers() != 0 || hard->IsSetupRunning();
    }

    // The walk's own moves of the clock: the checks are made at every step of it.
    void WalkRun(const std::function<bool()>& until)
    {
        Run([&] {
            Look();
            return frame->IsClosed() || until();
        });
        Look();
    }
    void WalkPass(uint64_t us)
    {
        uint64_t passed = 0;
        WalkRun([&] {
            passed += 20000;
            return passed > us;
        });
        if (kernel->GetSystemState() == SYS_RUNNING)
            CatchUp();
        Look();
    }

    // The checks of every moment: the system is busy only while a worker of the frame runs that
    // will end it, and a measurement that begins to acquire was started by the walk's «Старт» or by
    // an automatic restart. The launches of the frame's workers happen on this thread, so a count
    // of none read first stays none while the state is read.
    void Look()
    {
        if (!m_bTurns || frame->IsClosed())
            return;
        WatchCount();
        if (frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_BUSY && !m_bBusyFound) {
            m_bBusyFound = true;
            ADD_FAILURE() << "the system is busy without a worker of the frame\n" << qPrintable(Trail() + State());
        }
        // A limit reached: a measurement that repeats begins again by itself (once for each limit).
        // The limits are counted by the data manager: the mark of a limit's stop lasts only until
        // its stop worker's own mark, which may come before this thread looks again.
        if (CDataMan* data = kernel->GetDataManPtr()) {
            const uint32_t limits = data->m_nLimitStops.load();
            // A data manager made anew (at the same address, it may be) counts from none.
            if (data != m_pLimitsOf || limits < m_nLimitsSeen) {
                m_pLimitsOf = data;
                m_nLimitsSeen = 0;
            }
            for (; m_nLimitsSeen < limits; ++m_nLimitsSeen) {
                m_nAutoStarts += m_bRepeats ? 1 : 0;
                Log(QStringLiteral("  the limit is reached"));
            }
        }
        const bool acquiring = hard->IsRunning() != 0;
        if (acquiring && !m_bAcquiring) {
            if (m_bStartChosen) {
                m_bStartChosen = false;
                Log(QStringLiteral("  started by «Старт»"));
            } else if (m_nAutoStarts > 0) {
                --m_nAutoStarts;
                Log(QStringLiteral("  started by itself"));
            } else if (!m_bStartFound) {
                m_bStartFound = true;
                ADD_FAILURE() << "a measurement acquires that neither «Старт» nor an automatic restart started\n"
                              << qPrintable(Trail() + State());
            }
        }
        m_bAcquiring = acquiring;
    }

    // The channel count as the walk sees it change. A rise above the count a velocity measurement
    // was kept on by «Да» brings its sensors back: a later fall below them is asked about anew.
    void WatchCount()
    {
        const uint32_t count = kernel->H_GetMaxChannel();
        if (count == m_nSeenCount)
            return;
        Log(QStringLiteral("  channel count %1").arg(count));
        m_nSeenCount = count;
        if (m_KeptVelocity && count > m_nKeptCount)
            m_KeptVelocity = nullptr;
    }

    // Every message box goes through the recorder; on the window thread the time may pass first.
    // The answers that start a measurement by themselves are counted, and a channel-count question
    // answered «Да» for the open velocity measurement must not come back while the count stays.
    int WalkBox(const platform::MessageBoxRequest& r, const platform::MessageBoxHandler& recorder)
    {
        const bool window = OnWindowThread();
        // The question about a velocity measurement's channels, asked at a count notice (asked at
        // the opening of a settings file, it is about the file's measurement), and the count it
        // was asked at.
        const bool countQuestion = r.text == zk::LoadString(clbrun::IDS_MISSING_CHANNELS) && !m_bFileChosen;
        const uint32_t askedAt = kernel->H_GetMaxChannel();
        if (window) {
            WatchCount();
            Log(QStringLiteral("  box «%1»").arg(r.text.left(60).replace(QLatin1Char('\n'), QLatin1Char(' '))));
            if (countQuestion && VelocityWindow() && VelocityWindow() == m_KeptVelocity && askedAt == m_nKeptCount)
                ADD_FAILURE() << "the velocity measurement kept by «Да» is asked about its channels again\n"
                              << qPrintable(Trail());
            TimeMayPass(QStringLiteral("in the box"));
        }
        const int answer = recorder(r);
        if (!window)
            return answer;
        Log(QStringLiteral("  answered %1").arg(answer));
        if (answer == IDYES && r.text == zk::LoadString(ids::IDS_ASK_NEW_MEAS))
            ++m_nAutoStarts; // the next measurement starts once the devices are ready
        if (answer == IDYES && countQuestion) {
            m_KeptVelocity = VelocityWindow();
            m_nKeptCount = askedAt;
        }
        return answer;
    }

    void Log(const QString& line)
    {
        m_Trail.push_back(line);
        if (m_Trail.size() > 60)
            m_Trail.pop_front();
        if (m_bVerbose)
            std::fprintf(stderr, "%7lld %s\n", (long long)m_Clock.elapsed(), qPrintable(line));
    }
    // The kernel's state and its last console lines, for a failure.
    QString State() const
    {
        if (frame->IsClosed())
            return QStringLiteral("the frame is closed\n");
        QString s = QStringLiteral("state %1, workers %2, start allowed %3, ready %4, reading %5, paused reading %6\n")
                        .arg(kernel->GetSystemState())
                        .arg(frame->RunningWorkers())
                        .arg(kernel->m_bStartAllowed.load())
                        .arg(kernel->m_bReady.load())
                        .arg(kernel->m_bReadingFile)
                        .arg(frame->m_bReadPaused);
        const CConsoleText& console = kernel->m_pLogger->GetText();
        for (int i = std::max(0, console.GetLineCount() - 15); i < console.GetLineCount(); ++i)
            s += console.GetLine(i) + QLatin1Char('\n');
        return s;
    }
    QString Trail() const
    {
        QString s;
        for (const QString& l : m_Trail)
            s += l + QLatin1Char('\n');
        return s;
    }

    // The configuration of two boards of eight channels while the devices have one board, with a
    // location whose third sensor is on channel 12 and perhaps a velocity measurement whose near
    // sensor is there too: the next set-up's end tells the frame of eight channels.
    void MoreChannelsThanTheDevicesHave()
    {
        Log(QStringLiteral("two boards of eight configured"));
        answer = [](QWidget* w) { return FinishWizard(w, 2, 0, 1); };
        Command(cmd::ID_CREATE_CONFIG);
        answer = nullptr;
        ASSERT_EQ(kernel->H_GetMaxChannel(), 16u);
        ASSERT_TRUE(Run([&] { return hard->RunningThreads() == 0 && frame->RunningWorkers() == 0; }));
        CGroup plate = PlateGroup();
        plate.m_aPoints[2].nChannel = 12;
        plate.m_aTriads[0].nChannel[2] = 12;
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        setup.m_pGroups = {plate};
        const QString path = root + QStringLiteral("plate12.lfg");
        ASSERT_EQ(setup.SaveFile(path), 1);
        ASSERT_EQ(frame->LocFileOpen(path, 0), 1) << qPrintable(boxes.texts.join('|'));
        if (Chance(60)) {
            Log(QStringLiteral("a velocity measurement near channel 12"));
            answer = [](QWidget* w) { return AnswerVelocityDialog(w, 12); };
            Command(cmd::ID_NEW_VELOCITY);
            answer = nullptr;
            ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join('|'));
        }
    }

    // At the end, whatever runs is stopped and the frame closed through «Выход» if the walk has not
    // closed it; then no worker is left, and every data and oscillogram file of the folder is
    // read back with the record its stop rewrote (a file still empty was removed when it was left).
    void EndThroughTheExit()
    {
        watcher.script = [this](QWidget* w) { return Answer(w); };
        chooseFile = nullptr;
        chooseFiles = nullptr;
        if (!frame->IsClosed()) {
            // The system is brought to a standstill: a measurement prepared last (a new one
            // answered «Да» while another ran, or an automatic restart) is started by its devices'
            // notice once their set-up ends, so the measurement's turns are waited for, and what
            // runs then is stopped at once (the operator's stop ends the automatic restarts too),
            // until a while passes with nothing moving.
            bool still = false;
            for (int round = 0; round < 8 && !still; ++round) {
                boxes.SetAnswers({IDYES, IDYES});
                // A measurement prepared and not started yet starts within a few seconds; a
                // running or paused one is stopped as soon as «Стоп» is enabled (not during the
                // start's own turn), whatever worker runs then (the stop waits its turn). The
                // clock moves by the millisecond: a measurement that restarts at a limit of a few
                // hits may run for less than the walk's usual step.
                Run([&] { return Enabled(cmd::ID_STOP); }, 1000, 3000000);
                const bool stop = Enabled(cmd::ID_STOP);
                Log(QStringLiteral("end round %1: state %2, workers %3%4")
                        .arg(round)
                        .arg(kernel->GetSystemState())
                        .arg(frame->RunningWorkers())
                        .arg(stop ? QStringLiteral(", «Стоп»") : QString()));
                if (stop)
                    Command(cmd::ID_STOP);
                EXPECT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && !hard->IsSetupRunning(); }))
                    << qPrintable(Trail() + State());
                Pass(1000000);
                still = kernel->GetSystemState() == SYS_STOPPED && frame->RunningWorkers() == 0 &&
                        !hard->IsSetupRunning();
            }
            EXPECT_TRUE(still) << qPrintable(Trail() + State());
            // Да to the exit, «Нет» to saving what changed.
            boxes.SetAnswers({IDYES, IDNO, IDNO, IDNO, IDNO});
            Log(QStringLiteral("end: «Выход»"));
            Command(cmd::ID_APP_EXIT);
            EXPECT_TRUE(frame->IsClosed()) << qPrintable(Trail() + boxes.texts.join('|'));
        }
        EXPECT_TRUE(Run([&] { return frame->RunningWorkers() == 0; })) << qPrintable(Trail());
        EXPECT_EQ(watcher.unanswered, 0) << qPrintable(Trail());
        TakeBackTheExit();
        for (const QString& ext : {QStringLiteral("zkd"), QStringLiteral("osc")})
            for (const QString& path : Files(ext)) {
                const qint64 size = QFileInfo(path).size();
                EXPECT_NE(size, 0) << qPrintable(path) << " is left empty\n" << qPrintable(Trail());
                if (size == 0)
                    continue;
                const MeasFile f = ReadMeasFile(path, ext == QLatin1String("zkd"));
                EXPECT_TRUE(f.ok) << qPrintable(path) << " is not read back\n" << qPrintable(Trail());
                EXPECT_TRUE(f.rec.dwStopTime != 0 && f.rec.dwStopTime >= f.rec.dwStartTime)
                    << qPrintable(path) << " has no stop record (start " << f.rec.dwStartTime << ", stop "
                    << f.rec.dwStopTime << ", hits " << f.rec.dwHitTotal << ")\n"
                    << qPrintable(Trail());
            }
    }

    // The frame's close ended the program's message loop (QCoreApplication::exit) while none ran:
    // the thread keeps the request, and every later loop of it (a dialog, a question of the next
    // test in this process) would end at once. A loop of the application's own, ended by itself,
    // takes the request back.
    static void TakeBackTheExit()
    {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // The measurement's commands and those that meet its workers and notices.
    inline static const std::set<UINT> kTurnCommands = {
        cmd::ID_NEW_MEAS,     cmd::ID_START,         cmd::ID_STOP,          cmd::ID_PAUSE,
        cmd::ID_RESTART,      cmd::ID_MARKER,        cmd::ID_PRINT,
        cmd::ID_PROFILES,     cmd::ID_OSC_RECORD,    cmd::ID_OSC_START,     cmd::ID_OSC_STOP,
        cmd::ID_OPEN_CONFIG,  cmd::ID_RADIO_TUNING,  cmd::ID_NEW_VELOCITY,  zk::locstr::CMD_LOCATION,
        cmd::ID_SETUP_CHANNELS};

    // The walk of a seed, ZK_WALK_STEPS steps long (300 by default); turns: the walk of the
    // measurement's turns.
    void Walk(uint32_t seed, bool turns);

    std::mt19937 m_Rng;
    QElapsedTimer m_Clock;
    std::deque<QString> m_Trail;
    bool m_bVerbose = false;
    // The walk of the turns.
    bool m_bTurns = false;
    int m_nDepth = 0;            // modal windows the time passes in, one inside the other
    bool m_bActing = false;      // a step's action (a command, a window's, the view bar's) runs
    bool m_bAcquiring = false;   // the devices acquired at the last look
    bool m_bStartChosen = false; // «Старт» chosen, its measurement not yet seen acquiring
    int m_nAutoStarts = 0;       // the automatic starts to come: limits reached, «Да» to a new measurement
    bool m_bRepeats = false;     // the measurement prepared last in the dialog restarts at its limit
    const CDataMan* m_pLimitsOf = nullptr; // the data manager whose limits were counted
    uint32_t m_nLimitsSeen = 0;
    bool m_bBusyFound = false, m_bStartFound = false; // reported once
    // The velocity measurement kept by «Да» to the question about its channels, at that count.
    QPointer<QWidget> m_KeptVelocity;
    uint32_t m_nKeptCount = 0;
    bool m_bFileChosen = false; // the step's file prompt chose a settings file to open
    uint32_t m_nSeenCount = 0; // the channel count at the walk's last look
};

// Seeds whose walks once crashed the frame or raced its workers: two measurement workers at once
// (a second new measurement, a stop beside a new measurement's stop), a restart worker the frame
// did not wait for, a stored file opened while a measurement was prepared, a start beside a device
// set-up, the channel records read beside their writers, the test's own box answers. They walk
// without the measurement's turns, as they were found.
class FrameWalkSeed : public FrameWalk, public testing::WithParamInterface<uint32_t>
{
};

// Seeds of the walk of the measurement's turns that found a fault, each named with it.
class FrameWalkTurnsSeed : public FrameWalk, public testing::WithParamInterface<uint32_t>
{
};

} // namespace

TEST_F(FrameWalk, ARandomWalkOfTheFrameNeitherCrashesNorLeavesABoxUnanswered)
{
    Walk(qEnvironmentVariableIsSet("ZK_WALK_SEED") ? qEnvironmentVariable("ZK_WALK_SEED").toUInt() : 20251214u,
         qEnvironmentVariableIntValue("ZK_WALK_PLAIN") == 0);
}

TEST_P(FrameWalkSeed, NeitherCrashesNorLeavesABoxUnanswered)
{
    Walk(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Regressions, FrameWalkSeed,
                         testing::Values(9008u, 9016u, 9019u, 9025u, 9033u, 9044u, 9074u, 9088u, 9111u, 9115u,
                                         9122u, 9137u, 9144u, 9148u, 9149u, 9154u, 9158u, 9160u, 9165u, 9184u,
                                         9189u, 9195u, 9216u));

TEST_P(FrameWalkTurnsSeed, NeitherCrashesNorLeavesABoxUnanswered)
{
    Walk(GetParam(), true);
}

// The walk of the turns takes up to a minute a seed: those that found a fault run here.
INSTANTIATE_TEST_SUITE_P(Regressions, FrameWalkTurnsSeed,
                         testing::Values(
                             // The channel-count question of a velocity measurement kept by «Да»
                             // came back at the notice of the same count every set-up ends with.
                             1106u,
                             // A new measurement prepared in its dialog during an automatic
                             // restart's set-up started by itself, without «Старт».
                             1130u,
                             // Two hit limits within a second: the stop's mark replaced the
                             // limit's before the walk looked, and the restart looked like a start
                             // nobody asked for.
                             20196u,
                             // The walk's «Выход» met a measurement its devices' notice started
                             // once their set-up had ended.
                             22264u,
                             // The question asked of a velocity file being opened was taken for the
                             // open measurement's channel-count question.
                             22315u,
                             // Under ThreadSanitizer: a command record read the channel's settings
                             // beside the profiles dialog.
                             31003u,
                             // A time marker read the block and start times beside the start.
                             31011u,
                             // The service-channel sheet read the table a device set-up remade.
                             31012u,
                             // The automatic thresholds read a channel's record beside a sheet.
                             31080u,
                             // The set-up read the channels' module flags beside a sheet.
                             31095u,
                             // A block completion read the velocity sensors' channels beside a
                             // new velocity measurement.
                             34090u,
                             // A measurement reaching its limit of 23 hits as soon as it ran: the
                             // limit's notice, served after the end's stop, restarted it each
                             // round, and «Выход» met it running.
                             36082u,
                             // The walk's own passing of time served a new measurement's request to
                             // put the channels back, which waited for the set-up after
                             // «Перезапуск» with the devices' clock standing (one run in eight).
                             24203u,
                             // The start read the devices' channel counts beside the enabling of
                             // the network devices after a set-up.
                             38038u,
                             // The walk's end met the start's own turn, «Стоп» greyed, in each of
                             // its rounds, the measurement restarting at a limit of a few hits.
                             38051u,
                             // A velocity measurement read the arrival times beside a start's
                             // preparation.
                             38061u,
                             // A device set-up replaced the channel list beside a profile switch.
                             39002u,
                             // The start worker's copy of the frame's title shared its text with
                             // the window thread that renamed it at a channel count.
                             40149u));

void FrameWalk::Walk(uint32_t seed, bool turns)
{
    const int steps = qEnvironmentVariableIsSet("ZK_WALK_STEPS") ? qEnvironmentVariableIntValue("ZK_WALK_STEPS") : 300;
    m_bVerbose = qEnvironmentVariableIntValue("ZK_WALK_VERBOSE") != 0;
    m_Rng.seed(seed);
    m_Clock.start();
    std::printf("frame walk%s: seed %u, %d steps (ZK_WALK_SEED, ZK_WALK_STEPS%s)\n", turns ? " of the turns" : "", seed,
                steps, turns ? "" : ", ZK_WALK_PLAIN=1");
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "walk seed " << seed << " (ZK_WALK_SEED=" << seed
                                    << (turns ? "" : " ZK_WALK_PLAIN=1") << " replays it)");

    // A stored measurement to begin with.
    ASSERT_FALSE(Measure(2000000).isEmpty());
    if (turns && Chance(40)) {
        MoreChannelsThanTheDevicesHave();
        if (HasFatalFailure())
            return;
    }
    m_bTurns = turns;

    watcher.script = [this](QWidget* w) { return WalkAnswer(w); };
    chooseFile = [this](bool open, const QString& ext) {
        TimeMayPass(QStringLiteral("in the file prompt"));
        if (Chance(30))
            return QString();
        if (!open)
            return root + QStringLiteral("walk%1.").arg(Rand(5)) + (ext.isEmpty() ? QStringLiteral("txt") : ext);
        const QStringList files = Files(ext.isEmpty() ? QStringLiteral("*") : ext);
        // Settings opened anew (a velocity measurement's among them) may ask about their channels
        // again; a configuration or a measurement's file changes nothing of them.
        if (!files.isEmpty() && ext != QLatin1String("cfg") && ext != QLatin1String("zkd") &&
            ext != QLatin1String("osc")) {
            m_KeptVelocity = nullptr;
            m_bFileChosen = true;
        }
        return files.isEmpty() ? QString() : files[int(Rand(uint32_t(files.size())))];
    };
    chooseFiles = [this](const QString& ext) {
        TimeMayPass(QStringLiteral("in the file prompt"));
        QStringList files = Files(ext);
        if (files.isEmpty() || Chance(30))
            return QStringList();
        const int n = 1 + int(Rand(uint32_t(std::min<qsizetype>(files.size(), 3))));
        return files.mid(0, n);
    };
    // Every box through the recorder, as the walk of the turns answers it.
    platform::MessageBoxHandler recorder;
    if (turns) {
        recorder = platform::SetMessageBoxHandler({});
        platform::SetMessageBoxHandler(
            [this, recorder](const platform::MessageBoxRequest& r) { return WalkBox(r, recorder); });
    }
    struct Restore {
        platform::MessageBoxHandler recorder;
        ~Restore()
        {
            if (recorder)
                platform::SetMessageBoxHandler(recorder);
        }
    } restore{recorder};

    // The wizard leaves no board to walk on; the exit leaves no frame, and only the walk of the
    // turns ends with it.
    std::set<UINT> excluded = {cmd::ID_CREATE_CONFIG};
    if (!turns)
        excluded.insert(cmd::ID_APP_EXIT);

    // The devices' time runs by itself while the frame waits for them: a step's action, or the
    // serving of the messages after it, that waits in the window thread, with no window of its own
    // open, for the devices' work (a set-up after «Перезапуск» before a settings file is opened)
    // or for a worker that waits for them, has the clock moved meanwhile, as it moves in the
    // program. The clock stands in the walk's own
    // answers to modal windows, which let the time pass by seed. It moves too when the walk's own
    // passing of time is held by such a wait in a message it serves (seed 24203).
    QTimer deviceTime;
    QObject::connect(&deviceTime, &QTimer::timeout, [this] {
        const bool acting = m_bActing && m_nDepth == 0 && !QApplication::activeModalWidget() &&
                            !QApplication::activePopupWidget();
        if (acting || RunServingStuck())
            ZKD_Sim_Advance(20000);
    });
    deviceTime.start(5);

    for (int step = 0; step < steps && !frame->IsClosed(); ++step) {
        m_bFileChosen = false;
        m_bActing = false;
        Look();
        // Each box of this step gets a chosen answer first, then the recorder's default.
        std::deque<int> answers;
        for (int i = 0; i < 3; ++i)
            answers.push_back(Chance(50) ? IDYES : IDNO);
        boxes.SetAnswers(std::move(answers));
        const uint32_t kind = Rand(100);
        m_bActing = kind < 84;
        if (kind < 55) {
            frame->UpdateCommandStates();
            std::vector<QAction*> enabled;
            for (QAction* a : AllActions())
                if (a->isEnabled() && a->isVisible() && !excluded.count(a->data().toUInt()))
                    enabled.push_back(a);
            if (enabled.empty())
                continue;
            // The walk of the turns chooses the measurement's commands, and those that meet them,
            // more often than the others, «Старт» most often.
            if (turns && Chance(40)) {
                std::vector<QAction*> turnCommands;
                for (QAction* a : enabled)
                    if (kTurnCommands.count(a->data().toUInt()))
                        turnCommands.push_back(a);
                if (!turnCommands.empty())
                    enabled.swap(turnCommands);
                const auto start = std::find_if(enabled.begin(), enabled.end(),
                                                [](QAction* a) { return a->data().toUInt() == cmd::ID_START; });
                if (start != enabled.end() && Chance(50))
                    enabled = {*start};
            }
            QAction* a = enabled[Rand(uint32_t(enabled.size()))];
            const UINT command = a->data().toUInt();
            Log(QStringLiteral("%1: command %2 %3").arg(step).arg(command).arg(a->text()));
            if (command == cmd::ID_APP_EXIT) {
                // «Да» now and then: the walk ends there when the frame closes.
                std::deque<int> exitAnswers{Chance(20) ? IDYES : IDNO};
                for (int i = 0; i < 3; ++i)
                    exitAnswers.push_back(Chance(50) ? IDYES : IDNO);
                boxes.SetAnswers(std::move(exitAnswers));
            }
            if (command == cmd::ID_START)
                m_bStartChosen = true;
            a->trigger();
        } else if (kind < 70) {
            const QList<QMdiSubWindow*> windows = frame->m_pMdiArea->subWindowList();
            if (windows.isEmpty())
                continue;
            QMdiSubWindow* w = windows[int(Rand(uint32_t(windows.size())))];
            const uint32_t op = Rand(5);
            Log(QStringLiteral("%1: window %2 op %3").arg(step).arg(w->windowTitle()).arg(op));
            switch (op) {
            case 0:
                frame->m_pMdiArea->setActiveSubWindow(w);
                break;
            case 1:
                w->showMinimized();
                break;
            case 2:
                w->showMaximized();
                break;
            case 3:
                w->showNormal();
                w->resize(150 + int(Rand(500)), 100 + int(Rand(400)));
                break;
            default:
                w->close();
                break;
            }
        } else if (kind < 78) {
            // A context menu somewhere in a window.
            const QList<QMdiSubWindow*> windows = frame->m_pMdiArea->subWindowList();
            if (windows.isEmpty() || !windows[0]->widget())
                continue;
            QMdiSubWindow* w = windows[int(Rand(uint32_t(windows.size())))];
            QList<QWidget*> targets = w->widget()->findChildren<QWidget*>();
            targets << w->widget();
            QWidget* t = targets[int(Rand(uint32_t(targets.size())))];
            if (!t->isVisible())
                continue;
            const QPoint p(int(Rand(uint32_t(std::max(1, t->width())))), int(Rand(uint32_t(std::max(1, t->height())))));
            Log(QStringLiteral("%1: context menu %2 in %3").arg(step).arg(QString::fromLatin1(t->metaObject()->className()), w->windowTitle()));
            QContextMenuEvent e(QContextMenuEvent::Mouse, p, t->mapToGlobal(p));
            QCoreApplication::sendEvent(t, &e);
        } else if (kind < 84) {
            // The view bar: the channel boxes, the group list, the clock.
            const uint32_t op = Rand(3);
            Log(QStringLiteral("%1: view bar %2").arg(step).arg(op));
            if (op == 0) {
                for (QCheckBox* b : frame->m_wndViewBar->findChildren<QCheckBox*>())
                    if (b->isEnabled() && Chance(50))
                        b->click();
            } else if (op == 1) {
                for (QComboBox* c : frame->m_wndViewBar->findChildren<QComboBox*>())
                    if (c->isEnabled() && c->count() > 0) {
                        const int i = int(Rand(uint32_t(c->count())));
                        c->setCurrentIndex(i);
                        emit c->activated(i);
                    }
            } else {
                frame->OnClockClick();
            }
        } else {
            const uint64_t us = 100000 + uint64_t(Rand(2000)) * 1000;
            // The walk of the turns lets the time of a measurement or a set-up run on to its next
            // change (a limit, a restart, a set-up's end) half the time, so that the next steps meet
            // each of its stages.
            if (turns && InMotion() && Chance(50)) {
                const uint64_t most = 5000000 + uint64_t(Rand(60000)) * 1000;
                Log(QStringLiteral("%1: at most %2 ms pass until the state changes").arg(step).arg(most / 1000));
                PassUntilAChange(most);
            } else {
                Log(QStringLiteral("%1: %2 ms pass").arg(step).arg(us / 1000));
                if (turns)
                    WalkPass(us);
                else
                    Pass(us);
            }
        }
        m_bActing = false;
        if (frame->IsClosed()) {
            Log(QStringLiteral("the frame is closed"));
            break;
        }
        // The messages left are served as the program's loop serves them: one that waits there
        // for the devices' work (a worker's request to put a data file's channels back while a
        // set-up runs) has their clock moving meanwhile.
        m_bActing = true;
        Idle();
        m_bActing = false;
        Look();
        ASSERT_EQ(watcher.unanswered, 0) << qPrintable(Trail());
        if (HasFatalFailure())
            return;
    }
    if (turns) {
        m_bTurns = false;
        EndThroughTheExit();
        return;
    }
    // The end: whatever runs is stopped, no worker is left.
    watcher.script = [this](QWidget* w) { return Answer(w); };
    boxes.SetAnswers({IDYES, IDYES});
    // The measurement's commands wait while one of its workers runs.
    EXPECT_TRUE(Run([&] { return !frame->MeasWorkerActive(); })) << qPrintable(Trail() + State());
    if (kernel->GetSystemState() == SYS_PAUSED)
        Command(cmd::ID_PAUSE);
    if (kernel->GetSystemState() != SYS_STOPPED)
        Command(cmd::ID_STOP);
    EXPECT_TRUE(Run([&] { return frame->RunningWorkers() == 0; })) << qPrintable(Trail() + State());
    EXPECT_EQ(watcher.unanswered, 0) << qPrintable(Trail());
    EXPECT_FALSE(frame->IsClosed());
}
