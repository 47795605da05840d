// The calibration test's success counts for its own measurement only, as the operator meets it on
// the simulated line module (driver/scenarios/calibration-line.ini: four channels 0.3 m apart on a
// steel plate, channel 4 deaf). The frame's own commands: a new measurement, the channel
// calibration's settings opened, the start, the calibration bar's calibration test run to its
// success by the frame's one-second timer (its ticks given on the simulated clock); then a new
// measurement, after which the bar's main calibration asks again whether to start without a
// successful calibration test.
#include "LiveFrame.h"
#include "NotifyDispatcher.h"

#include "calibration/CalibrControl.h"
#include "calibration/CalibrGroup.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrKernelRun.h"
#include "calibration/CalibrRunner.h"
#include "calibration/CalibrSettings.h"
#include "desk/MeasSumm.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// The kernel's option bits of the calibration test: set while it has not passed.
constexpr UINT kTestNotPassed = 0x30;

// The operator's answers to the new-measurement dialog.
int Answer(QDialog& d)
{
    if (auto* meas = dynamic_cast<CMeasSumm*>(&d))
        return liveframe::AnswerMeasDialog(*meas);
    return IDCANCEL;
}

TEST(FrameCalibrLive, ANewMeasurementAsksForTheCalibrationTestAgain)
{
    liveframe::Session session(Answer);
    ASSERT_NO_FATAL_FAILURE(session.Open());
    {
        CKernel& kernel = *session.kernel;
        CMainFrame& frame = *session.frame;
        BoxRecorder& boxes = session.boxes;
        const QTemporaryDir& dir = session.dir;
        const auto command = [&](UINT id) { liveframe::Command(frame, id); };
        const auto newMeas = [&] { liveframe::NewMeasurement(kernel, frame, boxes); };
        const auto start = [&] { liveframe::Start(kernel, frame); };
        const auto stop = [&] { liveframe::Stop(kernel, frame, boxes); };
        // The frame's one-second timer runs on the real clock, the devices on the simulated one,
        // which the test moves: the test gives the frame its ticks itself, one per simulated
        // second, and the real timer is stopped (it stepped the calibration too, several times
        // within one simulated second on a loaded machine, and an emitter was switched off before
        // any of its pulses had come).
        ASSERT_TRUE(platform::KillTimer(frame.GetSafeHwnd(), FRAME_TIMER_ID));
        // The calibration test alone, of the three hearing channels, each emitting three times.
        const QString clb = dir.filePath(QStringLiteral("line.clb"));
        {
            CCalibrKernelEnv env(kernel);
            CCalibrSettings set;
            set.SetNew(4);
            set.m_ChanList = {0, 1, 2};
            set.m_EmitList = {0, 1, 2};
            TAGCalibrParams& p = set.m_Params;
            p.NT.Enable = 0;
            p.CT.Enable = 1;
            p.CT.TrialCount = 3;
            p.CT.AutoStartCalibr = 0;
            p.EmitInterval = 1;
            p.RestoreGainThresh = 0;
            ASSERT_EQ(set.Save(clb, env), 1);
        }
        const auto openCalibration = [&] {
            ASSERT_EQ(frame.ClbFileOpen(clb, 0), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(frame.IsCalibrationOpen());
        };

        newMeas();
        EXPECT_EQ(kernel.m_nFlags.load(), 0xFFFFFFFFu);
        openCalibration();
        start();
        ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + 2000000));

        // The bar's calibration test, started; the frame's timer steps it each second until it has
        // passed and its run is over.
        boxes.Clear();
        command(32816);
        command(32827);
        CCalibrControl* ctl = frame.GetCalibrControl();
        ASSERT_NE(ctl, nullptr);
        const auto idle = [&] {
            return live::Serve([&] {
                if (kernel.GetHardPtr()->RunningThreads() > 0)
                    ZKD_Sim_Advance(10000);
                return ctl->Runner()->IsIdle();
            });
        };
        ASSERT_TRUE(idle());
        int run = -1;
        bool passed = false;
        for (int second = 0; second < 60 && !passed; ++second) {
            ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + 1000000));
            SendMessage(frame.GetSafeHwnd(), WM_TIMER, FRAME_TIMER_ID, 0);
            ASSERT_TRUE(idle());
            frame.GetCalibrModes(&run, nullptr, nullptr, nullptr);
            passed = run == 0 && !ctl->Group()->RunActive() &&
                     (frame.CalibrRun().CalibrStatus() & kTestNotPassed) == 0;
        }
        ASSERT_TRUE(passed) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        // The success is the kernel's: its option bits of the test are clear.
        EXPECT_EQ(kernel.m_nFlags.load() & kTestNotPassed, 0u);
        stop();

        // A new measurement sets every option bit again.
        newMeas();
        EXPECT_EQ(kernel.m_nFlags.load(), 0xFFFFFFFFu);

        // Its main calibration asks first: the test passed in the measurement before. (The
        // calibration stays open: the channels are the same.)
        ASSERT_TRUE(frame.IsCalibrationOpen());
        start();
        command(32825);
        boxes.Clear();
        boxes.answers = {IDCANCEL};
        command(32827);
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(
            boxes.texts[0].startsWith(QStringLiteral("Настройка (тест) калибровки не завершена успешно.")))
            << boxes.texts[0].toStdString();
        frame.GetCalibrModes(&run, nullptr, nullptr, nullptr);
        EXPECT_EQ(run, 0); // cancelled: nothing started

        stop();
        session.RestoreDialogs();
        boxes.answers = {IDNO, IDNO, IDNO};
        frame.CloseCalibration();
    }
}

} // namespace
