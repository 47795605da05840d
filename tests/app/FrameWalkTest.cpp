// A seeded random walk of the real frame on the simulated board: menu and tool-bar commands as
// the rules enable them, dialogs accepted or cancelled, files chosen or not, message boxes
// answered either way, windows activated, minimised, maximised, tiled and closed, context menus,
// the view bar's controls and the simulated time passing, during measurements and on the stored
// files they leave. Nothing may crash and no message box may reach the screen unanswered.
// ZK_WALK_STEPS sets the number of steps (a few hundred by default), ZK_WALK_SEED the seed (the
// seed is printed, and named in every failure); ZK_WALK_VERBOSE=1 prints each step.
#include "FrameHarness.h"

#include "desk/MeasSumm.h"
#include "kernel/ConsoleText.h"
#include "kernel/Logger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QDirIterator>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>

#include <cstdio>
#include <deque>
#include <random>
#include <set>

namespace
{

class FrameWalk : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(true); }

    uint32_t Rand(uint32_t n) { return n ? std::uniform_int_distribution<uint32_t>(0, n - 1)(m_Rng) : 0; }
    bool Chance(int percent) { return int(Rand(100)) < percent; }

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
    // or closed.
    bool WalkAnswer(QWidget* w)
    {
        Log(QStringLiteral("  modal %1").arg(QString::fromLatin1(w->metaObject()->className())));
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
        if (auto* meas = qobject_cast<CMeasSumm*>(w); meas && Chance(80))
            return AnswerMeas(meas);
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
        return true;
    }

    void Log(const QString& line)
    {
        m_Trail.push_back(line);
        if (m_Trail.size() > 40)
            m_Trail.pop_front();
        if (m_bVerbose)
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }
    // The kernel's state and its last console lines, for a failure.
    QString State() const
    {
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

    // The walk of a seed, ZK_WALK_STEPS steps long (300 by default).
    void Walk(uint32_t seed);

    std::mt19937 m_Rng;
    std::deque<QString> m_Trail;
    bool m_bVerbose = false;
};

// Seeds whose walks once crashed the frame or raced its workers: two measurement workers at once
// (a second new measurement, a stop beside a new measurement's stop), a restart worker the frame
// did not wait for, a stored file opened while a measurement was prepared, a start beside a device
// set-up, the channel records read beside their writers, the test's own box answers.
class FrameWalkSeed : public FrameWalk, public testing::WithParamInterface<uint32_t>
{
};

} // namespace

TEST_F(FrameWalk, ARandomWalkOfTheFrameNeitherCrashesNorLeavesABoxUnanswered)
{
    Walk(qEnvironmentVariableIsSet("ZK_WALK_SEED") ? qEnvironmentVariable("ZK_WALK_SEED").toUInt() : 20251214u);
}

TEST_P(FrameWalkSeed, NeitherCrashesNorLeavesABoxUnanswered)
{
    Walk(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Regressions, FrameWalkSeed,
                         testing::Values(9008u, 9016u, 9019u, 9025u, 9033u, 9044u, 9074u, 9088u, 9111u, 9115u,
                                         9122u, 9137u, 9144u, 9148u, 9149u, 9154u, 9158u, 9160u, 9165u, 9184u,
                                         9189u, 9195u, 9216u));

void FrameWalk::Walk(uint32_t seed)
{
    const int steps = qEnvironmentVariableIsSet("ZK_WALK_STEPS") ? qEnvironmentVariableIntValue("ZK_WALK_STEPS") : 300;
    m_bVerbose = qEnvironmentVariableIntValue("ZK_WALK_VERBOSE") != 0;
    m_Rng.seed(seed);
    std::printf("frame walk: seed %u, %d steps (ZK_WALK_SEED, ZK_WALK_STEPS)\n", seed, steps);
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "walk seed " << seed << " (ZK_WALK_SEED=" << seed << " replays it)");

    // A stored measurement to begin with.
    ASSERT_FALSE(Measure(2000000).isEmpty());

    watcher.script = [this](QWidget* w) { return WalkAnswer(w); };
    chooseFile = [this](bool open, const QString& ext) {
        if (Chance(30))
            return QString();
        if (!open)
            return root + QStringLiteral("walk%1.").arg(Rand(5)) + (ext.isEmpty() ? QStringLiteral("txt") : ext);
        const QStringList files = Files(ext.isEmpty() ? QStringLiteral("*") : ext);
        return files.isEmpty() ? QString() : files[int(Rand(uint32_t(files.size())))];
    };
    chooseFiles = [this](const QString& ext) {
        QStringList files = Files(ext);
        if (files.isEmpty() || Chance(30))
            return QStringList();
        const int n = 1 + int(Rand(uint32_t(std::min<qsizetype>(files.size(), 3))));
        return files.mid(0, n);
    };
    // The exit and the wizard leave no frame, or no board, to walk on.
    const std::set<UINT> excluded = {57665, 32778};

    for (int step = 0; step < steps; ++step) {
        ASSERT_FALSE(frame->IsClosed());
        // Each box of this step gets a chosen answer first, then the recorder's default.
        std::deque<int> answers;
        for (int i = 0; i < 3; ++i)
            answers.push_back(Chance(50) ? IDYES : IDNO);
        boxes.SetAnswers(std::move(answers));
        const uint32_t kind = Rand(100);
        if (kind < 55) {
            frame->UpdateCommandStates();
            std::vector<QAction*> enabled;
            for (QAction* a : AllActions())
                if (a->isEnabled() && a->isVisible() && !excluded.count(a->data().toUInt()))
                    enabled.push_back(a);
            if (enabled.empty())
                continue;
            QAction* a = enabled[Rand(uint32_t(enabled.size()))];
            Log(QStringLiteral("%1: command %2 %3").arg(step).arg(a->data().toUInt()).arg(a->text()));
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
            Log(QStringLiteral("%1: %2 ms pass").arg(step).arg(us / 1000));
            Pass(us);
        }
        Idle();
        ASSERT_EQ(watcher.unanswered, 0) << qPrintable(Trail());
        if (HasFatalFailure())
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
