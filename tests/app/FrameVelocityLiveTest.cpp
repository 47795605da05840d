// The velocity measurement as the operator makes it on the simulated line module
// (driver/scenarios/calibration-line.ini: four channels 0.3 m apart on a steel plate, 3000 m/s, no
// acoustic source; channel 4 deaf). The frame's own commands: a new measurement, a new velocity
// measurement from the Location menu (its dialog as the operator fills it), the start; then the
// operator switches a pulser on with a double click on its channel's colour in the channel panel
// (with a channel calibration open, as after a calibration run).
// The pulses of channel 1 reach channel 2 (0.3 m) and channel 3 (0.6 m): with channel 2 as the near
// sensor and channel 3 as the far one, every pulse is a pair 300 mm apart.
//
// Tolerance. The module stamps whole microseconds and takes a hit when the burst crosses the
// threshold: the travel time of 100 us between the two sensors comes out within a few
// microseconds (each crossing lags the arrival by the rise time scaled by threshold over peak, some
// microseconds at most for pulses of about 96 dB at 0.3 and 0.6 m). A velocity of 300 mm over
// 100 +- 5 us is 2857 to 3157 m/s; the mean of the pairs must lie within 5 % of 3000 m/s, and
// every pair in 2500 to 3600 m/s.
#include "LiveFrame.h"

#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrSettings.h"
#include "calibration/ClbStrings.h"
#include "calibration/VelocityDlg.h"
#include "calibration/VelocityHistWnd.h"
#include "desk/MeasSumm.h"
#include "desk/ViewWnd.h"
#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// The operator's answers: the new measurement records nothing and ends after an hour; the
// velocity measurement between channels 2 and 3, 300 mm apart.
int Answer(QDialog& d)
{
    if (auto* meas = dynamic_cast<CMeasSumm*>(&d))
        return liveframe::AnswerMeasDialog(*meas);
    if (auto* vel = dynamic_cast<CVelocityDlg*>(&d)) {
        vel->m_grpAction->button(0)->click(); // "Измерение скорости"
        vel->m_pNearList->setCurrentIndex(1);
        vel->m_pFarList->setCurrentIndex(2);
        vel->m_edKnown->setText(QStringLiteral("300"));
        vel->accept();
        return vel->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }
    return IDCANCEL;
}

TEST(FrameVelocityLive, APulserHeardByTwoSensorsGivesTheWaveSpeed)
{
    liveframe::Session session(Answer);
    ASSERT_NO_FATAL_FAILURE(session.Open());
    {
        CKernel& kernel = *session.kernel;
        CMainFrame& frame = *session.frame;
        BoxRecorder& boxes = session.boxes;
        const QTemporaryDir& dir = session.dir;
        const auto command = [&](UINT id) { liveframe::Command(frame, id); };

        // A new measurement; the operator agrees to power the line.
        ASSERT_NO_FATAL_FAILURE(liveframe::NewMeasurement(kernel, frame, boxes));

        // The velocity measurement from the Location menu, its histogram window made.
        command(clbrun::CMD_NEW_VELOCITY);
        ASSERT_TRUE(frame.IsVelocityOpen()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        CVelocityHistWnd* hist = nullptr;
        for (QMdiSubWindow* sub : frame.m_pMdiArea->subWindowList())
            if (auto* w = qobject_cast<CVelocityHistWnd*>(sub->widget()))
                hist = w;
        ASSERT_NE(hist, nullptr);

        // A channel calibration is open (its run over, or not begun): the calibrators are the
        // operator's all the same.
        {
            CCalibrKernelEnv env(kernel);
            CCalibrSettings set;
            set.SetNew(4);
            set.m_ChanList = {0, 1, 2, 3};
            set.m_EmitList = {0, 1, 2};
            const QString clb = dir.filePath(QStringLiteral("line.clb"));
            ASSERT_EQ(set.Save(clb, env), 1);
            ASSERT_EQ(frame.ClbFileOpen(clb, 0), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(frame.IsCalibrationOpen());
        }

        ASSERT_NO_FATAL_FAILURE(liveframe::Start(kernel, frame));
        ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + 2000000));
        EXPECT_EQ(hist->Hist().Total(), 0u); // nothing emits yet
        EXPECT_EQ(frame.IsCalibrRunning(), 0);

        // The pulser of channel 1: a double click on its colour in the channel panel.
        ASSERT_NE(frame.ViewWnd(), nullptr);
        frame.ViewWnd()->OnHover(0);
        frame.ViewWnd()->OnColourDoubleClick();
        ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + 6000000));

        const CVelocityHist& h = hist->Hist();
        EXPECT_GE(h.Total(), 4u) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_NEAR(h.Mean(), 3000.0, 150.0);
        for (int32_t k = 0; k < h.Bins(); ++k)
            if (h.Count(k) != 0) {
                EXPECT_GE(h.BinLow(k), 2500) << k;
                EXPECT_LE(h.BinHigh(k), 3600) << k;
            }

        // The pulser off, the measurement stopped.
        frame.ViewWnd()->OnHover(0);
        frame.ViewWnd()->OnColourDoubleClick();
        ASSERT_NO_FATAL_FAILURE(liveframe::Stop(kernel, frame, boxes));
        session.RestoreDialogs();
        boxes.answers = {IDNO, IDNO, IDNO};
        frame.CloseVelocity();
    }
}

} // namespace
