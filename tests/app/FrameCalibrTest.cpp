// The frame's channel-calibration settings: a .clb file given to the frame is checked and kept with
// its protocol line, a damaged one is refused and the kept settings stay, and the Location menu's
// new and open calibration commands reach the settings dialog, which keeps nothing when cancelled.
// A calibration's settings set the calibration bar and make its hardware profile; the bar's start
// switches to that profile and its stop (or the calibration's worker) back to the one left, and the
// worker's hooks reach the bar on the user-interface thread.
#include "../kernel/DialogScript.h"
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "ZELKOR16RApp.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrKernelRun.h"
#include "calibration/CalibrSettings.h"
#include "calibration/CalibratDlg.h"
#include "kernel/Kernel.h"
#include "kernel/KernelTypes.h"
#include "kernel/hardware/ZelkorHard.h"
#include "platform/Win.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace
{

class FrameCalibration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        boxes = std::make_unique<BoxRecorder>();
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(1, m_dir.filePath(QStringLiteral("none.cfg")), QString()), 1);
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        boxes->texts.clear();
    }
    void TearDown() override
    {
        platform::SetFileNameHandler({});
        frame.reset();
        kernel.reset();
        boxes.reset();
        QDir::setCurrent(m_saved);
    }
    // Settings of channels 0-3 of which 0 and 1 emit, written as a .clb file.
    QString WriteClb(const QString& name)
    {
        CCalibrKernelEnv env(*kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1};
        set.m_Params.EmitCount = 9;
        const QString path = m_dir.filePath(name);
        EXPECT_EQ(set.Save(path, env), 1);
        return path;
    }
    // Answers the next modal dialog with Cancel once the frame has shown it, keeping its caption.
    void CancelNextDialog()
    {
        QTimer::singleShot(0, [this] {
            QWidget* w = QApplication::activeModalWidget();
            auto* dlg = qobject_cast<CCalibratDlg*>(w);
            shownCaption = dlg ? dlg->windowTitle() : QStringLiteral("(no calibration dialog)");
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        });
    }
    QAction* A(UINT command) const { return frame->Action(command); }
    // The kernel's present hardware profile by name.
    QString CurrentProfile() const
    {
        QStringList names;
        const int current = kernel->H_GetProfileNames(&names);
        return current >= 0 && current < names.size() ? names[current] : QString();
    }
    // Runs fn on another thread, as the calibration's worker calls the frame, while this thread
    // serves the messages it sends; then the events it queued.
    static void FromWorker(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            fn();
            done = true;
        });
        while (!done.load()) {
            platform::PumpMessages();
            platform::MsgWaitForEvents({}, false, 1, true);
        }
        worker.join();
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    QString m_saved;
    QString shownCaption;
    std::unique_ptr<BoxRecorder> boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameCalibration, AGivenFileIsCheckedAndKeptAndADamagedOneRefused)
{
    EXPECT_EQ(frame->GetCalibrSettings(), nullptr);
    const QString good = WriteClb(QStringLiteral("plate.clb"));
    ASSERT_EQ(frame->ClbFileOpen(good, 0), 1);
    EXPECT_TRUE(boxes->texts.empty());
    ASSERT_NE(frame->GetCalibrSettings(), nullptr);
    EXPECT_EQ(frame->GetCalibrSettings()->m_nChannels, 4u);
    EXPECT_EQ(frame->GetCalibrSettings()->m_EmitList, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(frame->GetCalibrSettings()->m_Params.EmitCount, 9u);
    EXPECT_EQ(frame->GetCalibrFile(), good);

    // A file cut inside its lists is refused with a message; the kept settings stay.
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    const QString cut = m_dir.filePath(QStringLiteral("cut.clb"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(890));
    out.close();
    EXPECT_EQ(frame->ClbFileOpen(cut, 0), 0);
    EXPECT_FALSE(boxes->texts.empty());
    EXPECT_EQ(frame->GetCalibrFile(), good);
    EXPECT_EQ(frame->GetCalibrSettings()->m_Params.EmitCount, 9u);
}

TEST_F(FrameCalibration, MenuCommandsShowTheSettingsDialog)
{
    frame->UpdateCommandStates();
    ASSERT_TRUE(A(32930)->isEnabled());
    ASSERT_TRUE(A(32931)->isEnabled());

    // New: the dialog of a new calibration; Cancel keeps nothing.
    CancelNextDialog();
    A(32930)->trigger();
    EXPECT_EQ(shownCaption, QStringLiteral("Параметры калибровки"));
    EXPECT_EQ(frame->GetCalibrSettings(), nullptr);

    // Open: the file chosen in the file dialog, then the dialog on it; Cancel keeps nothing.
    const QString path = WriteClb(QStringLiteral("vessel.clb"));
    platform::SetFileNameHandler(FileNameHandlerOf(
        [&](QString* p, bool open, const QString&, const QString& ext, const QString&, const QString&) {
            EXPECT_TRUE(open);
            EXPECT_EQ(ext, QStringLiteral("clb"));
            *p = path;
            return true;
        }));
    CancelNextDialog();
    A(32931)->trigger();
    EXPECT_EQ(shownCaption, QStringLiteral("Параметры калибровки- vessel.clb"));
    EXPECT_EQ(frame->GetCalibrSettings(), nullptr);
    EXPECT_TRUE(boxes->texts.empty());
}

// The calibration bar's start, as the frame's update pass enables it in every system state and
// bar state: only while measuring, with the run stopped and a stage that starts (the main
// calibration, the third stage, or the preliminary stage with either test); checked while the run
// goes on or pauses. A stored file loaded or replayed enables nothing while stopped.
TEST_F(FrameCalibration, TheStartIsEnabledWhileMeasuringWithTheRunStopped)
{
    ASSERT_EQ(frame->ClbFileOpen(WriteClb(QStringLiteral("start.clb")), 0), 1);
    QAction* start = A(32827);
    ASSERT_NE(start, nullptr);
    // The system's state as the acquisition's flags give it.
    CZelkorHard* hard = kernel->GetHardPtr();
    const auto SetState = [hard](UINT state) {
        hard->SetSystemState(SYS_STOPPED);
        if (state == SYS_RUNNING || state == SYS_PAUSED)
            hard->SetSystemState(SYS_RUNNING);
        hard->m_bPaused = state == SYS_PAUSED ? 1 : 0;
        if (state == SYS_BUSY)
            hard->SetSystemState(SYS_BUSY);
        ASSERT_EQ(hard->GetSystemState(), state);
    };
    struct Stored {
        int loaded, reading;
    };
    for (const UINT state : {SYS_STOPPED, SYS_RUNNING, SYS_PAUSED, SYS_BUSY})
        for (const Stored stored : {Stored{0, 0}, Stored{1, 0}, Stored{1, 1}})
            for (const int run : {0, 1, 2, 3})
                for (const int stage : {0, 1, 2, 3})
                    for (const int test : {0, 1}) {
                        SCOPED_TRACE(testing::Message() << "state " << state << " file " << stored.loaded
                                                        << stored.reading << " run " << run << " stage "
                                                        << stage << " test " << test);
                        SetState(state);
                        kernel->m_bFileLoaded = stored.loaded;
                        kernel->m_bReadingFile = stored.reading;
                        frame->SetCalibrModes(run, stage, test, -1);
                        frame->UpdateCommandStates();
                        const bool stageStarts = stage == 1 || stage == 3 || stage == 0;
                        EXPECT_EQ(start->isEnabled(), state == SYS_RUNNING && run == 0 && stageStarts);
                        EXPECT_EQ(start->isChecked(), run == 1 || run == 3);
                    }
    kernel->m_bFileLoaded = 0;
    kernel->m_bReadingFile = 0;
    SetState(SYS_STOPPED);
    frame->SetCalibrModes(0, 1, 0, -1);
    frame->UpdateCommandStates();
    frame->CloseCalibration();
}

} // namespace

namespace
{

TEST_F(FrameCalibration, TheBarStartsOnTheCalibrationProfileAndStopsBackOnTheProfileLeft)
{
    // A command of the bar as the operator gives it: enabled as the state stands now.
    const auto Bar = [this](UINT command) {
        frame->UpdateCommandStates();
        A(command)->trigger();
    };
    const QString work = CurrentProfile();
    ASSERT_FALSE(work.isEmpty());
    const QString test = QStringLiteral("Калибровка датчиков");
    // No stage of its own runs here (the noise test and the calibration test are off): the bar
    // and the profiles are what is checked.
    CCalibrKernelEnv env(*kernel);
    CCalibrSettings set;
    set.SetNew(4);
    set.m_ChanList = {0, 1, 2, 3};
    set.m_EmitList = {0, 1};
    set.m_strProfile = test;
    set.m_Params.AutoCreateProfile = 1;
    set.m_Params.NT.Enable = 0;
    set.m_Params.CT.Enable = 0;
    set.m_Params.StatsStored = 1;
    const uint8_t modes[4] = {0, 0, 1, 1};
    std::copy(std::begin(modes), std::end(modes), set.m_Params.CalibrModes);
    const QString path = m_dir.filePath(QStringLiteral("probe.clb"));
    ASSERT_EQ(set.Save(path, env), 1);

    // Opened: the bar takes the options and the state of the settings; the profile is made,
    // not switched to.
    ASSERT_EQ(frame->ClbFileOpen(path, 0), 1);
    int run = -1, stage = -1, testFlag = -1, option = -1;
    frame->GetCalibrModes(&run, &stage, &testFlag, &option);
    EXPECT_EQ((std::array<int, 4>{run, stage, testFlag, option}), (std::array<int, 4>{0, 0, 1, 1}));
    EXPECT_EQ((std::array<int, 3>{frame->m_nCalibrEnableNoise, frame->m_nCalibrEnableTest, frame->m_nCalibrEnable3}),
              (std::array<int, 3>{0, 0, 1}));
    QStringList names;
    kernel->H_GetProfileNames(&names);
    EXPECT_EQ(names, (QStringList{work, test}));
    EXPECT_EQ(CurrentProfile(), work);

    // Start while stopped: disabled, nothing starts and nothing is said.
    boxes->texts.clear();
    Bar(32827);
    EXPECT_FALSE(A(32827)->isEnabled());
    frame->GetCalibrModes(&run, nullptr, nullptr, nullptr);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(CurrentProfile(), work);
    EXPECT_TRUE(boxes->texts.isEmpty()) << boxes->texts.join(QLatin1Char('|')).toStdString();

    // Running: the start switches to the calibration's profile, the stop back.
    kernel->GetHardPtr()->SetSystemState(SYS_RUNNING);
    Bar(32827);
    frame->GetCalibrModes(&run, nullptr, nullptr, nullptr);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(CurrentProfile(), test);
    Bar(32822);
    frame->GetCalibrModes(&run, nullptr, nullptr, nullptr);
    EXPECT_EQ(run, 0);
    EXPECT_EQ(CurrentProfile(), work);

    // The calibration's worker ends a run: the bar's state and the profile back, on this thread.
    Bar(32827);
    ASSERT_EQ(CurrentProfile(), test);
    CCalibrKernelRun& calibr = frame->CalibrRun();
    FromWorker([&] {
        calibr.SetFrameCalibrModes(0, 1, -1, -1);
        calibr.ProfileBack();
    });
    frame->GetCalibrModes(&run, &stage, &testFlag, &option);
    EXPECT_EQ((std::array<int, 4>{run, stage, testFlag, option}), (std::array<int, 4>{0, 1, 1, 1}));
    EXPECT_EQ(CurrentProfile(), work);

    // ... and starts the main calibration: the bar's start, queued. The calibration test begun
    // above never ended well, so the operator is asked first and starts anyway: once, however
    // often the worker asked for the start before the first ask was answered.
    boxes->Clear();
    boxes->answers = {IDYES, IDYES, IDYES};
    FromWorker([&] {
        calibr.FrameStart();
        calibr.FrameStart();
        calibr.FrameStart();
    });
    ASSERT_EQ(boxes->texts.size(), 1);
    EXPECT_TRUE(boxes->texts[0].startsWith(QStringLiteral("Настройка (тест) калибровки не завершена успешно.")));
    EXPECT_EQ(boxes->defaults, std::deque<int>{IDNO}) << "Return goes to the calibration test";
    frame->GetCalibrModes(&run, &stage, nullptr, nullptr);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(CurrentProfile(), test);

    // A calibration test that ended well cleared its status bits: the main calibration it starts
    // by itself asks nothing.
    Bar(32822);
    boxes->texts.clear();
    calibr.ChangeCalibrStatus(0x30u, 0);
    FromWorker([&] {
        calibr.SetFrameCalibrModes(-1, 1, -1, -1);
        calibr.FrameStart();
    });
    EXPECT_TRUE(boxes->texts.isEmpty()) << boxes->texts.join(QLatin1Char('|')).toStdString();
    frame->GetCalibrModes(&run, &stage, nullptr, nullptr);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(stage, 1);

    // Closing joins the calibration's worker (the main pass it began) before the state changes.
    frame->CloseCalibration();
    kernel->GetHardPtr()->SetSystemState(SYS_STOPPED);
}

} // namespace
