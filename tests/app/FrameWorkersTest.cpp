// The measurement's workers of the real frame run one at a time: while one runs, the commands that
// would start another (by the menu, a hot key or a direct call) and those that open what the workers
// change wait; a request of the kernel's own waits in line; every worker is waited for before the
// frame goes. A worker that asks the window thread for something (every one does at its first
// step) holds there until the test serves the window thread's messages again, so each check below
// sees the worker running, whatever the machine's load.
#include "FrameHarness.h"
#include "MeasFiles.h"

#include "desk/MeasHdrShow.h"

namespace
{

class FrameWorkers : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(true); }

    QString DataFile(int n) const { return root + QStringLiteral("vessel#%1.zkd").arg(n, 2, 10, QLatin1Char('0')); }
    // The stored record of a data file is complete: its stop time and hit total written at stop.
    static bool Complete(const QString& path)
    {
        const MeasFile f = ReadMeasFile(path, true);
        return f.ok && f.rec.dwStopTime != 0 && f.rec.dwStopTime >= f.rec.dwStartTime &&
               f.rec.dwHitTotal != MEAS_NO_HIT_TOTAL && f.rec.dwHitTotal != 0;
    }
};

} // namespace

TEST_F(FrameWorkers, NewMeasurementChosenAgainWhileItsWorkerRunsStartsNoSecondOne)
{
    int dialogs = 0;
    answer = [&](QWidget* w) {
        if (qobject_cast<CMeasSumm*>(w))
            ++dialogs; // then answered as usual
        return false;
    };
    ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
    Command(cmd::ID_NEW_MEAS);
    ASSERT_EQ(frame->RunningWorkers(), 1);

    // The menu's item and the tool bar's button are disabled; neither they, the hot key nor a call
    // of the command from elsewhere starts a second worker.
    EXPECT_FALSE(Enabled(cmd::ID_NEW_MEAS));
    EXPECT_FALSE(Enabled(cmd::ID_RESTART));
    Command(cmd::ID_NEW_MEAS);
    frame->OnHotKey(cmd::ID_NEW_MEAS);
    frame->OnNewMeas();
    EXPECT_EQ(frame->RunningWorkers(), 1);

    // The one worker asks once, creates the files once, and the measurement goes as usual.
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && Enabled(cmd::ID_START); }));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
    ASSERT_TRUE(Start());
    Pass(1500000);
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(Complete(DataFile(1)));
    EXPECT_FALSE(QFile::exists(DataFile(2)));
}

TEST_F(FrameWorkers, StopWhileANewMeasurementStopsTheRunningOneIsNotAskedTwice)
{
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(1500000);

    // «Новое измерение» during the measurement, answered Да: its worker stops the running
    // measurement, which still runs while the worker waits for this thread.
    boxes.SetAnswers({IDYES});
    Command(cmd::ID_NEW_MEAS);
    ASSERT_EQ(frame->RunningWorkers(), 1);
    ASSERT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
    const qsizetype asked = boxes.texts.size();

    // Стоп and Пауза wait for it: by the menu, the hot keys and a direct call alike.
    EXPECT_FALSE(Enabled(cmd::ID_STOP));
    EXPECT_FALSE(Enabled(cmd::ID_PAUSE));
    EXPECT_FALSE(Enabled(cmd::ID_START));
    boxes.SetAnswers({IDYES, IDYES, IDYES});
    Command(cmd::ID_STOP);
    frame->OnHotKey(cmd::ID_STOP);
    frame->OnStop();
    frame->OnHotKey(cmd::ID_PAUSE);
    frame->OnPause();
    EXPECT_EQ(boxes.texts.size(), asked); // no stop question was asked
    EXPECT_EQ(frame->RunningWorkers(), 1);
    EXPECT_EQ(frame->m_bPaused.load(), 0);
    boxes.SetAnswers({});

    // The worker stops the first measurement, completes its file and starts the next one.
    ASSERT_TRUE(
        Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING && frame->m_pDataFile; }));
    EXPECT_TRUE(Complete(DataFile(1)));
    Pass(1500000);
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(Complete(DataFile(2)));
}

TEST_F(FrameWorkers, ARestartWorkerStillRunningWhenTheFrameGoesIsWaitedFor)
{
    ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_RESTART); }));
    boxes.SetAnswers({IDYES}); // «перезапустить систему?»
    Command(cmd::ID_RESTART);
    // Counted with the frame's workers, as one of the measurement's.
    ASSERT_EQ(frame->RunningWorkers(), 1);
    EXPECT_TRUE(frame->MeasWorkerActive());
    EXPECT_FALSE(Enabled(cmd::ID_NEW_MEAS));

    // The frame goes while the worker waits for its window thread: the frame serves the worker's
    // calls until it has returned, and only then goes; the kernel, which goes after the frame, has
    // been asked to log the devices in again by then.
    kernel->m_bStartAllowed = 1;
    frame.reset();
    EXPECT_EQ(kernel->m_bStartAllowed.load(), 0);
}

TEST_F(FrameWorkers, AStoredDataViewIsNotOpenedWhileANewMeasurementPrepares)
{
    const QString stored = Measure(1500000);
    ASSERT_FALSE(stored.isEmpty());
    int headers = 0;
    answer = [&](QWidget* w) {
        if (qobject_cast<CMeasHdrShow*>(w))
            ++headers; // then cancelled
        return false;
    };

    Command(cmd::ID_NEW_MEAS);
    ASSERT_EQ(frame->RunningWorkers(), 1);
    // Neither the commands that open a stored file nor the recent list nor the calls behind them
    // open one while the measurement is being prepared.
    for (UINT command : {cmd::ID_FILTER_VIEW, cmd::ID_DATA_OPEN, cmd::ID_SDO_OPEN, cmd::ID_OPEN_CONFIG,
                         cmd::ID_CREATE_CONFIG, cmd::ID_MERGE_FILES, cmd::ID_EXPORT_DATA})
        EXPECT_FALSE(Enabled(command)) << command;
    EXPECT_EQ(frame->OpenFilterView(stored, QString(), QString(), QString()), 0);
    EXPECT_EQ(frame->DataFileOpen(stored, 0, 0), 0);
    CZELKOR16RApp::GetApp()->OnOpenRecentData(cmd::ID_FILE_MRU_FILE1, frame.get());
    EXPECT_EQ(frame->ConfigFileOpen(root + QStringLiteral("zelkor.cfg")), 0);
    EXPECT_EQ(frame->m_nFilterViews, 0);
    EXPECT_EQ(headers, 0);

    // Once it is prepared, the stored file's view opens.
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && Enabled(cmd::ID_START); }));
    EXPECT_TRUE(frame->m_pDataFile != nullptr);
    ASSERT_TRUE(Enabled(cmd::ID_FILTER_VIEW));
    frame->OpenFilterView(stored, QString(), QString(), QString());
    EXPECT_EQ(frame->m_nFilterViews, 1);
}
