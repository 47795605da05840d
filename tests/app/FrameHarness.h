// The real main frame driven as an operator drives it, headless: the kernel on the simulated board
// (known seed, the clock moved by the test) or off-line, the frame offscreen, every message box
// answered by a BoxRecorder, every file dialog by a script, and every other modal window (the
// frame's and the subsystems' dialogs, Qt's own colour, font and file dialogs, popup menus)
// answered by a watcher that runs inside their modal loops. A message box that reaches the screen
// without the program's box handler is counted as unanswered.
#pragma once

#include "BoxRecorder.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "calibration/VelocityDlg.h"

#include "desk/FieldEdit.h"
#include "desk/MeasSumm.h"
#include "desk/MeasSummModel.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"
#include "kernel/setup/CfgCreateDlg.h"
#include "platform/Dialogs.h"
#include "views/GSetupDlg.h"
#include "views/ScaleSetupDlg.h"
#include "platform/Win.h"
#include "tests/common/SimBoardFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

// Answers the modal windows that open while it watches. The script sees each modal window once it
// is shown; returning false leaves it to the default answer: a dialog is rejected, a popup menu
// closed. It ticks by a chain of single-shot timers, so that a modal loop opened from a script
// (a dialog opening another) is served too.
class ModalWatcher
{
public:
    using Script = std::function<bool(QWidget*)>;

    ModalWatcher() : m_pAlive(std::make_shared<bool>(true)) { Arm(); }
    ~ModalWatcher() { *m_pAlive = false; }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    Script script;
    QStringList seen;   // class names of the modal windows met, in order
    QStringList titles; // their titles
    int unanswered = 0; // message boxes shown without the program's handler

    bool Saw(const char* className) const { return seen.contains(QString::fromLatin1(className)); }
    void Clear()
    {
        seen.clear();
        titles.clear();
    }

private:
    void Arm()
    {
        std::weak_ptr<bool> alive = m_pAlive;
        QTimer::singleShot(2, [this, alive] {
            const auto a = alive.lock();
            if (!a || !*a)
                return;
            Arm();
            Tick();
        });
    }
    void Tick()
    {
        m_Handled.removeIf([](const QPointer<QWidget>& p) { return !p; });
        QWidget* w = QApplication::activePopupWidget();
        if (!w)
            w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_Handled.contains(w))
            return;
        m_Handled.append(w);
        // A window answered and hidden may be shown again (the channel sheet is kept): it is
        // answered again then.
        w->installEventFilter(&m_HideFilter);
        seen << QString::fromLatin1(w->metaObject()->className());
        titles << w->windowTitle();
        if (qobject_cast<QMessageBox*>(w)) {
            ++unanswered;
            static_cast<QMessageBox*>(w)->done(QMessageBox::Cancel);
            return;
        }
        QPointer<QWidget> guard(w);
        if (script && script(w))
            return;
        if (!guard)
            return;
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->close();
        else if (auto* dlg = qobject_cast<QDialog*>(w))
            dlg->reject();
        else
            w->close();
    }

    class HideFilter : public QObject
    {
    public:
        explicit HideFilter(QList<QPointer<QWidget>>& handled) : m_rHandled(handled) {}
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Hide) {
                m_rHandled.removeIf([o](const QPointer<QWidget>& p) { return !p || p == o; });
                o->removeEventFilter(this);
            }
            return false;
        }

    private:
        QList<QPointer<QWidget>>& m_rHandled;
    };

    std::shared_ptr<bool> m_pAlive;
    QList<QPointer<QWidget>> m_Handled;
    HideFilter m_HideFilter{m_Handled};
};

// A frame on the simulated board (online) or without devices (off-line).
class FrameHarness : public ::testing::Test
{
protected:
    static constexpr uint32_t kSeed = 20251214;

    // The frame of the test: a fixture may make one that records what it is told.
    virtual std::unique_ptr<CMainFrame> MakeFrame(CKernel& k) { return std::make_unique<CMainFrame>(k); }

    // prepare, when given, sets up the simulated devices and the configuration's hardware before
    // the configuration is written (the working folder, root, is made by then).
    void SetUpFrame(bool online, const std::function<void(CZelkorHard&)>& prepare = {})
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(root);
        qunsetenv("ZK_SIM_SCENARIO");
        ZKD_Sim_Shutdown();
        ASSERT_EQ(ZKD_Sim_SetSeed(kSeed), 0);
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        {
            CKernel maker;
            maker.m_pConfigMan = new CConfigMan(&maker);
            maker.m_pHard = new CZelkorHard(&maker);
            maker.m_pHard->m_General.nInfoTimeout = 10;
            maker.m_pHard->m_General.nCmdAttempts = 1;
            if (prepare)
                prepare(*maker.m_pHard);
            maker.m_pHard->SaveConfig(0);
            ASSERT_TRUE(maker.m_pConfigMan->SaveCfgFile(root + QStringLiteral("zelkor.cfg")));
        }
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(online ? 0 : 1, root + QStringLiteral("zelkor.cfg"), filtersFolder), 1);
        hard = kernel->GetHardPtr();
        if (online) {
            ASSERT_EQ(kernel->IsOffline(), 0);
            ASSERT_NE(hard, nullptr);
            // The devices come up as the clock moves: the initialisation over (network modules
            // report their capabilities in packets of their own, which the first set-up's channels
            // take) and the devices logged in.
            ASSERT_TRUE(Run([&] {
                return hard->IsHardwareInitialised() && hard->RunningThreads() == 0 && kernel->IsEnableLogin(0);
            }));
        }
        m_savedNames = {g_strDataBaseName, g_strSdoBaseName};
        m_savedCounters = {g_nNumDataFile, g_nNumSdoFile};
        g_strDataBaseName = root + QStringLiteral("vessel");
        g_strSdoBaseName = g_strDataBaseName;
        g_nNumDataFile = 1;
        g_nNumSdoFile = 1;
        if (CZELKOR16RApp* app = CZELKOR16RApp::GetApp())
            app->CreateRecentLists();
        frame = MakeFrame(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        frame->resize(1400, 900);
        frame->show();
        watcher.script = [this](QWidget* w) { return Answer(w); };
        // Every file-name question of the program, on the file-name seam; a folder choice is
        // cancelled.
        platform::SetFileNameHandler([this](const platform::FileNameRequest& request, QStringList* chosen) {
            using R = platform::FileNameRequest;
            if (request.mode == R::chooseFolder)
                return false;
            ++fileDialogs;
            lastFilter = request.filter;
            lastExt = request.defaultExt;
            if (request.mode == R::openFiles) {
                if (!chooseFiles)
                    return false;
                *chosen = chooseFiles(request.defaultExt);
                return !chosen->isEmpty();
            }
            if (!chooseFile)
                return false;
            const QString path = chooseFile(request.mode == R::openFile, request.defaultExt);
            if (path.isEmpty())
                return false;
            *chosen = QStringList{path};
            return true;
        });
        boxes.Clear();
    }
    void TearDown() override
    {
        platform::SetFileNameHandler({});
        watcher.script = nullptr;
        // A worker left behind by a failed test is not waited for again: the kernel's end stops
        // its threads.
        const bool idle = !frame || Run([&] { return frame->RunningWorkers() == 0; }, 20000, 30000000);
        if (idle && kernel && kernel->GetSystemState() != SYS_STOPPED)
            simtest::RunOnWorker([&] { kernel->H_StopSystem(); }); // the devices answer as the clock runs
        frame.reset();
        kernel.reset();
        ZKD_Sim_Shutdown();
        g_strDataBaseName = m_savedNames.first;
        g_strSdoBaseName = m_savedNames.second;
        g_nNumDataFile = m_savedCounters.first;
        g_nNumSdoFile = m_savedCounters.second;
        QDir::setCurrent(m_saved);
        // A failed test's folder stays for its files to be examined.
        if (HasFailure()) {
            m_dir.setAutoRemove(false);
            std::fprintf(stderr, "The failed test's folder is kept: %s\n", qPrintable(m_dir.path()));
        }
    }

    // Serves messages while the simulated clock moves, until pred holds or the simulated time
    // runs out.
    bool Run(const std::function<bool()>& pred, uint32_t step = 20000, uint64_t maxSimUs = 300000000)
    {
        uint64_t simulated = 0;
        while (!pred()) {
            if (simulated > maxSimUs)
                return false;
            ZKD_Sim_Advance(step);
            simulated += step;
            ++m_nRunServing;
            m_RunServing.start();
            platform::PumpMessages();
            ServeEvents();
            platform::MsgWaitForEvents({}, false, 1, true);
            --m_nRunServing;
        }
        return true;
    }
    // Run has been serving the program's messages for over half a second of real time without
    // coming back to move the clock: a message it serves waits in the window thread (a worker's
    // request to put a data file's channels back waits for a device set-up), and the devices'
    // time, which runs by itself in the program, stands.
    bool RunServingStuck() const { return m_nRunServing > 0 && m_RunServing.elapsed() > 500; }
    // Moves the simulated clock on by us while serving messages; during a measurement it then lets
    // the kernel's reader catch up, so that what follows sees every record of that time handled
    // (the reader runs on its own thread and may lag behind the clock on a loaded machine).
    void Pass(uint64_t us, uint32_t step = 20000)
    {
        uint64_t passed = 0;
        Run(
            [&] {
                passed += step;
                return passed > us;
            },
            step);
        if (kernel && kernel->GetSystemState() == SYS_RUNNING)
            CatchUp();
    }
    // Serves messages with the clock standing until the board's reader has handled everything the
    // simulated devices delivered: once nothing waits on the input, a read that finds nothing
    // tells that the reader is through. False when the input does not answer or the reader stalls.
    bool CatchUp()
    {
        auto serve = [](const std::function<bool()>& pred) {
            for (int i = 0; i < 600000; ++i) { // the reader looks every millisecond
                if (pred())
                    return true;
                platform::PumpMessages();
                ServeEvents();
                platform::MsgWaitForEvents({}, false, 1, true);
            }
            return false;
        };
        uint32_t mark = 0;
        if (ZKD_Sim_GetReads(0, nullptr, &mark) != 0)
            return false;
        if (!serve([&] {
                uint32_t pending = 1;
                return ZKD_Sim_GetReads(0, &pending, &mark) == 0 && pending == 0;
            }))
            return false;
        ZKD_Sim_Advance(0); // wakes the reader
        return serve([&] {
            uint32_t empty = 0;
            return ZKD_Sim_GetReads(0, nullptr, &empty) == 0 && empty != mark;
        });
    }
    void Idle()
    {
        platform::PumpMessages();
        ServeEvents();
    }
    // The events the program's loop would serve now, the deferred deletions of closed windows too
    // (a test's own loop leaves those to the next modal loop otherwise).
    static void ServeEvents()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The filters folder the kernel is started with (none: empty).
    QString filtersFolder;
    // Run's serving of messages, nested Runs counted, and the real time since its last begun.
    int m_nRunServing = 0;
    QElapsedTimer m_RunServing;

    QAction* A(UINT command) const { return frame->Action(command); }
    bool Enabled(UINT command)
    {
        frame->UpdateCommandStates();
        QAction* a = A(command);
        return a && a->isEnabled();
    }
    // The operator chooses the command (nothing happens while it is disabled).
    void Command(UINT command)
    {
        frame->UpdateCommandStates();
        if (QAction* a = A(command))
            a->trigger();
    }

    // The modal windows the test answers itself; everything else is cancelled.
    bool Answer(QWidget* w)
    {
        if (answer && answer(w))
            return true;
        if (auto* meas = qobject_cast<CMeasSumm*>(w))
            return AnswerMeas(meas);
        return false;
    }
    // New measurement: data and oscillograms, an hour's time limit, the operator's texts, OK.
    bool AnswerMeas(CMeasSumm* meas)
    {
        using Model = CMeasSummModel;
        auto check = [&](int id, bool on) {
            auto* box = qobject_cast<QCheckBox*>(meas->Control(id));
            if (box && box->isChecked() != on)
                box->click();
        };
        check(Model::IDC_NO_DATA, false);
        check(Model::IDC_NO_SDO, false);
        for (int id : {Model::IDC_TIME_LIMIT, Model::IDC_HIT_LIMIT, Model::IDC_COUNT_LIMIT, Model::IDC_SIZE_LIMIT,
                       Model::IDC_SDO_LIMIT})
            check(id, id == Model::IDC_TIME_LIMIT);
        qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_HOURS))->setText(QStringLiteral("1"));
        qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_MINUTES))->setText(QStringLiteral("0"));
        static_cast<CFieldEdit*>(meas->Control(Model::IDC_OBJECT))->SetText(QStringLiteral("Сосуд Р-12"));
        static_cast<CFieldEdit*>(meas->Control(Model::IDC_OPERATOR))->SetText(QStringLiteral("Иванов И.И."));
        qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
        return true;
    }

    // The next new measurement's dialog answered as the operator sets up a measurement of one
    // minute that restarts at its end (or, repeat false, ends there).
    void AnswerMinute(bool repeat = true)
    {
        answer = [repeat](QWidget* w) {
            auto* meas = qobject_cast<CMeasSumm*>(w);
            if (!meas)
                return false;
            using Model = CMeasSummModel;
            for (int id : {Model::IDC_NO_DATA, Model::IDC_NO_SDO})
                if (auto* box = qobject_cast<QCheckBox*>(meas->Control(id)); box->isChecked())
                    box->click();
            if (auto* box = qobject_cast<QCheckBox*>(meas->Control(Model::IDC_TIME_LIMIT)); !box->isChecked())
                box->click();
            qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_HOURS))->setText(QStringLiteral("0"));
            qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_MINUTES))->setText(QStringLiteral("1"));
            if (auto* box = qobject_cast<QCheckBox*>(meas->Control(Model::IDC_REPEAT)); box->isChecked() != repeat)
                box->click();
            qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
            return true;
        };
    }

    // New measurement, then OK: true once the devices allow the start.
    bool Prepare()
    {
        if (!Run([&] { return Enabled(cmd::ID_NEW_MEAS); }))
            return false;
        Command(cmd::ID_NEW_MEAS);
        return Run([&] { return frame->RunningWorkers() == 0 && Enabled(cmd::ID_START); });
    }
    // The measurement's commands wait while one of its workers runs, as the operator does.
    bool MeasWorkersDone()
    {
        return Run([&] { return !frame->MeasWorkerActive(); });
    }
    bool Start()
    {
        if (!MeasWorkersDone())
            return false;
        Command(cmd::ID_START);
        return Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING; });
    }
    bool Stop()
    {
        if (!MeasWorkersDone())
            return false;
        boxes.answers.push_back(IDYES);
        Command(cmd::ID_STOP);
        return Run([&] {
            return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_STOPPED && !frame->m_pDataFile &&
                   !frame->m_pSdoFile;
        });
    }
    // A short measurement on the simulated board: its data file (empty when it failed).
    QString Measure(uint64_t us = 3000000)
    {
        const int n = g_nNumDataFile;
        if (!Prepare() || !Start())
            return QString();
        Pass(us);
        if (!Stop())
            return QString();
        return root + QStringLiteral("vessel#%1.zkd").arg(n, 2, 10, QLatin1Char('0'));
    }

    // The configuration wizard finished as the operator finishes it: the system type's button (its
    // index), the module count moved by spin arrows when spin is not 0 and the board (or line)
    // count when units is not 0, "Завершить"; the profiles dialog that follows is accepted. False
    // for any other window.
    static bool FinishWizard(QWidget* w, int type, int spin = 0, int units = 0)
    {
        if (auto* wiz = qobject_cast<CCfgCreateDlg*>(w)) {
            wiz->m_pTypes[type]->click();
            wiz->OnNext();
            if (units != 0)
                wiz->SpinUnits(units);
            if (spin != 0)
                wiz->SpinCount(spin);
            wiz->OnNext();
            return true;
        }
        if (QString::fromLatin1(w->metaObject()->className()) == QStringLiteral("CProfileDlg")) {
            static_cast<QDialog*>(w)->accept();
            return true;
        }
        return false;
    }

    // A measurement of us on the simulated board with every channel's oscillograph on and its
    // oscillograms recorded: true once it has stopped.
    bool MeasureWithOscillograms(uint64_t us)
    {
        if (!Prepare())
            return false;
        for (uint32_t c = 0; c < hard->GetMaxChannel(); ++c)
            for (uint32_t p = 0; p < hard->GetChannel(c)->GetProfileCount(); ++p) {
                TAGOscSettings& o = hard->GetChannel(c)->Rec(p).Osc[0];
                o.bOn = 1;
                o.bRecord = 1;
            }
        if (!Start())
            return false;
        Command(cmd::ID_OSC_START);
        Command(cmd::ID_OSC_RECORD);
        Pass(us);
        return Stop();
    }

    // Every action of the frame's menus (sub-menus included) and tool bars, each once.
    std::vector<QAction*> AllActions() const
    {
        std::vector<QAction*> all;
        auto add = [&all](QAction* a) {
            if (a && !a->isSeparator() && !a->menu() && a->data().toUInt() != 0 &&
                std::find(all.begin(), all.end(), a) == all.end())
                all.push_back(a);
        };
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else
                    add(a);
            }
        };
        for (QAction* a : frame->menuBar()->actions())
            if (a->menu())
                walk(a->menu());
        for (QToolBar* bar : frame->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                add(a);
        return all;
    }

    // The velocity dialog answered: the velocity between the near channel and channel 0 known to be
    // 150, with or without the attenuation window, OK. False for any other window.
    static bool AnswerVelocityDialog(QWidget* w, int nearChannel, bool attenuationWindow = false)
    {
        auto* dlg = qobject_cast<CVelocityDlg*>(w);
        if (!dlg)
            return false;
        dlg->m_grpAction->button(0)->click();
        dlg->m_pNearList->setCurrentIndex(nearChannel);
        dlg->m_pFarList->setCurrentIndex(0);
        dlg->m_edKnown->setText(QStringLiteral("150"));
        if (attenuationWindow)
            dlg->m_chkAtten->setChecked(true); // "Создать окно затухания"
        dlg->done(QDialog::Accepted);
        if (dlg->isVisible())
            dlg->reject();
        return true;
    }
    // A data window's own dialogs and menu, with inside() run in their modal loop: its parameters
    // (from their axis button when viaAxis, the axis dialog then running inside()) changed by change
    // and accepted, its axis settings accepted, its context menu closed. False for any other window.
    static bool AnswerWindowDialog(QWidget* w, bool viaAxis, const std::function<void()>& inside,
                                   const std::function<void(CGSetupDlg&)>& change)
    {
        if (auto* parameters = qobject_cast<CGSetupDlg*>(w)) {
            if (viaAxis)
                qobject_cast<QPushButton*>(parameters->Control(CGSetupDlg::IDC_SCALE_X))->click();
            else
                inside();
            change(*parameters);
            parameters->findChild<QPushButton*>(QStringLiteral("1"))->click(); // OK
            if (parameters->isVisible())
                parameters->reject();
            return true;
        }
        if (auto* axis = qobject_cast<CScaleSetupDlg*>(w)) {
            inside();
            qobject_cast<QPushButton*>(axis->Control(IDOK))->click();
            if (axis->isVisible())
                axis->reject();
            return true;
        }
        if (auto* menu = qobject_cast<QMenu*>(w)) {
            inside();
            menu->close();
            return true;
        }
        return false;
    }
    // Every velocity dialog answered so, near channel 1.
    void AnswerVelocity(bool attenuationWindow = false)
    {
        answer = [attenuationWindow](QWidget* w) { return AnswerVelocityDialog(w, 1, attenuationWindow); };
    }

    BoxRecorder boxes;
    ModalWatcher watcher;
    std::unique_ptr<CKernel> kernel;
    CZelkorHard* hard = nullptr;
    std::unique_ptr<CMainFrame> frame;
    QString root;
    // The test's own answers (before the default ones); the file dialogs' choices.
    std::function<bool(QWidget*)> answer;
    std::function<QString(bool open, const QString& ext)> chooseFile;
    std::function<QStringList(const QString& ext)> chooseFiles;
    int fileDialogs = 0;
    QString lastFilter, lastExt;

private:
    QTemporaryDir m_dir;
    QString m_saved;
    std::pair<QString, QString> m_savedNames;
    std::pair<int, int> m_savedCounters;
};
