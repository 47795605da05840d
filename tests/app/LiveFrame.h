// The operator's moves on the real frame over the simulated line module, shared by the live frame
// tests: the new-measurement dialog answered, the frame's commands triggered from their own
// actions, and a new measurement, a start and a stop each served until the frame's workers end.
#pragma once

#include "../calibration/LiveKernel.h"
#include "BoxRecorder.h"
#include "MainFrame.h"

#include "desk/MeasSumm.h"
#include "desk/MeasSummModel.h"
#include "driver/ZKD_Drv_M.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace liveframe
{

// The operator's day on the line module (driver/scenarios/calibration-line.ini): a working folder
// of its own, current while the session lasts; the module's configuration; the kernel initialised
// with its hardware idle and the frame loaded; the dialogs answered by the handler given. Open()
// asserts each step; the end undoes them in reverse, also after a failed assertion.
class Session
{
public:
    explicit Session(platform::DialogHandler answer) : m_fnAnswer(answer) {}
    ~Session()
    {
        RestoreDialogs();
        frame.reset();
        kernel.reset();
        if (m_bSimulated)
            ZKD_Sim_Shutdown();
        if (!m_strSaved.isEmpty())
            QDir::setCurrent(m_strSaved);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Open()
    {
        ASSERT_TRUE(dir.isValid());
        m_strSaved = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString cfg = dir.filePath(QStringLiteral("zelkor.cfg"));
        m_bSimulated = true;
        ASSERT_TRUE(live::PrepareConfig(ZK_SOURCE_DIR "/driver/scenarios/calibration-line.ini", cfg, 200));
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(0, cfg, QString()), 1);
        ASSERT_TRUE(live::WaitHardIdle(*kernel));
        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        m_fnPrevious = platform::SetDialogHandler(m_fnAnswer);
        m_bAnswering = true;
    }
    // The dialogs go back to the handler before the session (the closing questions are boxes).
    void RestoreDialogs()
    {
        if (m_bAnswering)
            platform::SetDialogHandler(m_fnPrevious);
        m_bAnswering = false;
    }

    QTemporaryDir dir;
    BoxRecorder boxes;
    std::unique_ptr<CKernel> kernel;
    std::unique_ptr<CMainFrame> frame;

private:
    platform::DialogHandler m_fnAnswer;
    platform::DialogHandler m_fnPrevious{};
    QString m_strSaved;
    bool m_bSimulated = false;
    bool m_bAnswering = false;
};

// The operator's answer to the new-measurement dialog: nothing recorded, an hour at most.
inline int AnswerMeasDialog(CMeasSumm& meas)
{
    using Model = CMeasSummModel;
    for (int id : {Model::IDC_NO_DATA, Model::IDC_NO_SDO})
        if (auto* box = qobject_cast<QCheckBox*>(meas.Control(id)); box && !box->isChecked())
            box->click();
    if (auto* box = qobject_cast<QCheckBox*>(meas.Control(Model::IDC_TIME_LIMIT)); box && !box->isChecked())
        box->click();
    qobject_cast<QPushButton*>(meas.Control(IDOK))->click();
    return meas.result() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The frame's command from its own action, which has to be enabled.
inline void Command(CMainFrame& frame, UINT id)
{
    frame.UpdateCommandStates();
    ASSERT_TRUE(frame.Action(id)->isEnabled()) << id;
    frame.Action(id)->trigger();
}

// A new measurement from the frame's command, the operator agreeing to power the line; done when
// the devices are set up (the line's four channels) and the start is enabled.
inline void NewMeasurement(CKernel& kernel, CMainFrame& frame, BoxRecorder& boxes)
{
    boxes.answers = {IDYES};
    Command(frame, cmd::ID_NEW_MEAS);
    ASSERT_TRUE(live::Serve([&] {
        ZKD_Sim_Advance(10000);
        frame.UpdateCommandStates();
        return frame.RunningWorkers() == 0 && frame.Action(cmd::ID_START)->isEnabled();
    }));
    ASSERT_EQ(kernel.H_GetMaxChannel(), 4u);
}

inline void Start(CKernel& kernel, CMainFrame& frame)
{
    Command(frame, cmd::ID_START);
    ASSERT_TRUE(live::Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.GetSystemState() == SYS_RUNNING && frame.RunningWorkers() == 0;
    }));
}

// The stop, which the operator confirms.
inline void Stop(CKernel& kernel, CMainFrame& frame, BoxRecorder& boxes)
{
    boxes.answers = {IDYES};
    Command(frame, cmd::ID_STOP);
    ASSERT_TRUE(live::Serve([&] {
        ZKD_Sim_Advance(10000);
        return kernel.GetSystemState() == SYS_STOPPED && frame.RunningWorkers() == 0;
    }));
}

} // namespace liveframe
