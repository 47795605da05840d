// The measurement's workers of the real frame run one at a time: while one runs, the commands that
// would start another of their own accord (by the menu, a hot key or a direct call) and those that
// open what the workers change wait; Стоп, Пауза and an answer given meanwhile, like a request of
// the kernel's own, wait in line and act at their turn on what they find then; every worker is
// waited for before the frame goes. A worker that asks the window thread for something (every one
// does at its first step) holds there until the test serves the window thread's messages again, so
// each check below sees the worker running, whatever the machine's load.
#include "FrameHarness.h"
#include "MeasFiles.h"
#include "NotifyDispatcher.h"
#include "PdfPrinter.h"
#include "PlateLocation.h"

#include "calibration/ClbStrings.h"
#include "calibration/VelocityHistWnd.h"
#include "calibration/VelocityMeas.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "desk/AlarmEditDlg.h"
#include "desk/AlarmMan.h"
#include "desk/MarkerTextDlg.h"
#include "desk/MeasHdrShow.h"
#include "desk/PageMan.h"
#include "desk/PrintSetupDlg.h"
#include "kernel/AlarmRecord.h"
#include "kernel/hardware/ChanRecord.h"
#include "kernel/hardware/ChanRecordRules.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/HardBlocks.h"
#include "kernel/hardware/ProfileRecord.h"
#include "kernel/setup/ProfileDlg.h"
#include "location/LocSetupData.h"
#include "location/LocStrings.h"
#include "platform/MsgBox.h"
#include "views/MyWnd.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace
{

class FrameWorkers : public FrameHarness
{
protected:
    void SetUp() override { SetUpFrame(true); }

    QString DataFile(int n) const { return root + QStringLiteral("vessel#%1.zkd").arg(n, 2, 10, QLatin1Char('0')); }
    // The stored record of a data file is complete: its stop time and hit total written at stop.
    static testing::AssertionResult Complete(const QString& path)
    {
        const MeasFile f = ReadMeasFile(path, true);
        if (f.ok && f.rec.dwStopTime != 0 && f.rec.dwStopTime >= f.rec.dwStartTime &&
            f.rec.dwHitTotal != MEAS_NO_HIT_TOTAL && f.rec.dwHitTotal != 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << qPrintable(path) << (f.ok ? "" : " unread") << ": start "
                                           << f.rec.dwStartTime << ", stop " << f.rec.dwStopTime << ", hits "
                                           << f.rec.dwHitTotal;
    }
    // The record of a data file was rewritten at its stop, whether or not a hit came meanwhile (a
    // measurement of a second may hold none).
    static bool Closed(const QString& path)
    {
        const MeasFile f = ReadMeasFile(path, true);
        return f.ok && f.rec.dwStopTime != 0 && f.rec.dwStopTime >= f.rec.dwStartTime && f.rec.dwHitTotal != 0;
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

TEST_F(FrameWorkers, StopChosenWhileANewMeasurementRunsIsAskedAtOnceAndEndsTheNextOne)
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

    // Стоп, Пауза and a second new measurement follow the running system; Старт waits.
    EXPECT_TRUE(Enabled(cmd::ID_STOP));
    EXPECT_TRUE(Enabled(cmd::ID_PAUSE));
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
    // Стоп is asked at once; answered Да it joins the line, the commands seeing the system busy
    // until its turn, while the measurement runs on.
    const qsizetype asked = boxes.texts.size();
    boxes.SetAnswers({IDYES});
    Command(cmd::ID_STOP);
    ASSERT_EQ(boxes.texts.size(), asked + 1);
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Вы действительно хотите завершить сбор данных?"));
    EXPECT_EQ(frame->RunningWorkers(), 2);
    EXPECT_EQ(frame->CommandState(), UINT(SYS_BUSY));
    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
    EXPECT_FALSE(Enabled(cmd::ID_STOP));
    EXPECT_FALSE(Enabled(cmd::ID_NEW_MEAS));
    boxes.SetAnswers({});

    // The new measurement completes the first file and prepares the second; the stop ends that
    // one before its start, and the devices' notice that they are ready starts nothing.
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && hard->m_bDevicesPrepared && !hard->IsSetupRunning(); }));
    Pass(1000000);
    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
    EXPECT_EQ(frame->RunningWorkers(), 0);
    EXPECT_EQ(frame->m_pDataFile, nullptr);
    EXPECT_TRUE(Complete(DataFile(1)));
    EXPECT_FALSE(QFile::exists(DataFile(2)));
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_EQ(boxes.texts.size(), asked + 1);

    // The next measurement takes the name the ended one left free.
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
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

namespace
{

// The frame with the general record a new system writes (its time-outs) and the protocol file: the
// operator's Стоп, Пауза and answers given while a worker of the measurement runs.
class OperatorTurns : public FrameWorkers
{
protected:
    void SetUp() override
    {
        SetUpFrame(true, [this](CZelkorHard& maker) {
            maker.SetGeneralDefaults();
            maker.m_General.bProtocol = 1;
            CopyWideToAnsi(Protocol(), maker.m_General.szProtocolFile, int(sizeof maker.m_General.szProtocolFile));
        });
    }
    QString Protocol() const { return root + QStringLiteral("report.txt"); }
    QStringList ProtocolLines() const
    {
        QFile f(Protocol());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = f.readAll();
        if (b.size() < 2)
            return {};
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2)
            .split(QStringLiteral("\r\n"));
    }
    qsizetype ProtocolCount(const QString& text) const
    {
        qsizetype n = 0;
        for (const QString& line : ProtocolLines())
            n += line.endsWith(text) ? 1 : 0;
        return n;
    }

    // Serves messages while the clock moves until pred holds, the system busy only while a worker
    // of the frame runs that will end it.
    bool RunNeverIdlyBusy(const std::function<bool()>& pred, uint64_t maxSimUs = 300000000)
    {
        return Run(
            [&] {
                EXPECT_FALSE(kernel->GetSystemState() == SYS_BUSY && frame->RunningWorkers() == 0)
                    << "busy without a worker";
                return pred();
            },
            20000, maxSimUs);
    }
    // Everything in motion has come to rest: no worker, the devices' set-up over.
    bool Settled()
    {
        return frame->RunningWorkers() == 0 && !hard->IsSetupRunning() && hard->RunningThreads() == 0 &&
               hard->m_bDevicesPrepared;
    }

    // A new frame and kernel on the simulated devices, as at the test's start, in the same folder
    // emptied of measurement files.
    void FreshFrame()
    {
        answer = nullptr;
        TearDown();
        for (const QString& name : QDir(root).entryList({QStringLiteral("*.zkd"), QStringLiteral("*.osc")}))
            QFile::remove(root + name);
        SetUp();
    }

    // An alarm with a time marker that every block of a running measurement raises (its condition:
    // a channel's number from 1 on), made in the alarm manager as the operator makes one; its
    // condition is then given to the kernel's copy.
    bool MakeBlockAlarm()
    {
        answer = [](QWidget* w) {
            if (auto* editor = qobject_cast<CAlarmEditDlg*>(w)) {
                editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_ACTIVE))->setChecked(true);
                editor->findChild<QCheckBox*>(QString::number(CAlarmEditDlg::IDC_MARKER))->setChecked(true);
                auto* param = editor->findChild<QComboBox*>(QStringLiteral("1172"));
                param->setCurrentIndex(param->findData(59));
                editor->findChild<QPushButton*>(QString::number(IDOK))->click();
                if (editor->isVisible())
                    editor->reject();
                return true;
            }
            if (auto* man = qobject_cast<CAlarmMan*>(w)) {
                man->OnAdd();
                man->accept();
                return true;
            }
            return false;
        };
        Command(cmd::ID_ALARM_MAN);
        answer = nullptr;
        if (frame->Alarms().GetCount() != 1)
            return false;
        TAGAlarmData alarm = frame->Alarms().Record(0);
        for (TAGFilterCond& c : alarm.Cond) {
            c = TAGFilterCond{};
            c.nParam = -1;
        }
        for (int32_t& link : alarm.nLink)
            link = 0;
        alarm.Cond[0].nParam = 2;
        alarm.Cond[0].bUse = 1;
        alarm.Cond[0].nBounds[0] = 1;
        alarm.Cond[0].dMin[0] = 1;
        alarm.bEnabled = 1;
        alarm.bMarker = 1;
        return kernel->H_UpdateAlarmStorage(1, &alarm) != 0;
    }

    // Channel 1's module answers no command (silent) or answers again.
    bool SilenceChannel1(bool silent)
    {
        TAGChanRecord rec{};
        {
            const auto settings = CChannel::LockSettings();
            rec = hard->GetChannel(1)->Rec();
        }
        return ZKD_Sim_SetSilent(rec.nInput, zk::hard::ChannelAddress(rec), silent ? 1 : 0) == 0;
    }

    // A measurement that runs with its oscillograph on; «Стоп OSC» chosen while channel 1's module
    // answers no command: the oscillograph's stop waits for it (the time-outs of a new system)
    // while the measurement runs on.
    bool OscStopWaitsWhileMeasuring()
    {
        if (!Prepare())
            return false;
        {
            const auto settings = CChannel::LockSettings();
            for (uint32_t c = 0; c < hard->GetMaxChannel(); ++c)
                for (uint32_t p = 0; p < hard->GetChannel(c)->GetProfileCount(); ++p)
                    hard->GetChannel(c)->Rec(p).Osc[0].bOn = 1;
        }
        if (!Start())
            return false;
        Command(cmd::ID_OSC_START);
        Pass(1000000);
        if (kernel->GetSdoState() != 1 || !SilenceChannel1(true))
            return false;
        Command(cmd::ID_OSC_STOP);
        return frame->MeasWorkerActive() && kernel->GetSystemState() == SYS_RUNNING;
    }

    // Every data and oscillogram file of the folder that is not empty is read by the program's
    // readers: its heads are whole.
    void ExpectEveryFileReadable() const
    {
        const QDir dir(root);
        for (const QString& name : dir.entryList({QStringLiteral("*.zkd"), QStringLiteral("*.osc")}, QDir::Files)) {
            const QString path = dir.filePath(name);
            if (QFileInfo(path).size() == 0)
                continue;
            EXPECT_TRUE(ReadMeasFile(path, name.endsWith(QLatin1String(".zkd"))).ok) << name.toStdString();
        }
    }
};

} // namespace

// The operator's question held open while the measurement of a minute reaches its limit and the
// automatic restart runs, then answered Да: what the command asked for happens at its turn, on the
// state found then. Answered while the restart's worker runs, Стоп ends the restarted measurement
// before it starts (its empty files go, and nothing starts when the devices report back), Новое
// измерение stops it and begins the next, Перезапуск ends stopped; answered once the restarted
// measurement runs, each stops that one. Whatever the turn, the system is never busy without a
// worker, and every data file left is whole.
TEST_F(OperatorTurns, AQuestionAnsweredAcrossTheAutomaticRestartTakesEffectAtItsTurn)
{
    enum Hold { whileRestarting, untilRestarted };
    enum Ends { stopped, running };
    const char* const stopText = "Вы действительно хотите завершить сбор данных?";
    const char* const newText = "Вы действительно хотите завершить сбор данных и запустить новое измерение?";
    const char* const restartText = "Вы действительно хотите перезапустить комплекс?";
    const struct {
        UINT command;
        const char* question;
        Hold hold;
        Ends end;
    } rows[] = {
        {cmd::ID_STOP, stopText, whileRestarting, stopped},
        {cmd::ID_NEW_MEAS, newText, whileRestarting, running},
        {cmd::ID_RESTART, restartText, whileRestarting, stopped},
        {cmd::ID_STOP, stopText, untilRestarted, stopped},
        {cmd::ID_NEW_MEAS, newText, untilRestarted, running},
        {cmd::ID_RESTART, restartText, untilRestarted, stopped},
    };
    AnswerMinute();
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.question << (row.hold == whileRestarting ? " (restarting)" : " (restarted)"));
        // After a failure the files stay in a folder named after the row that follows, beside the
        // protocol of every row.
        const QString kept = QStringLiteral("before-row%1/").arg(int(&row - rows));
        if (HasFailure())
            QDir(root).mkdir(kept);
        for (const QString& name : QDir(root).entryList({QStringLiteral("*.zkd"), QStringLiteral("*.osc")}))
            if (!HasFailure() || !QFile::rename(root + name, root + kept + name))
                QFile::remove(root + name);
        g_nNumDataFile = 1;
        g_nNumSdoFile = 1;
        ASSERT_TRUE(Prepare());
        ASSERT_TRUE(Start());
        Pass(1000000);

        // The question stays up (its box serves the program's messages) until the limit has been
        // reached and the restart's worker runs, or on until the restarted measurement has run a
        // second; then Да.
        bool asked = false, heldAcross = false;
        const platform::MessageBoxHandler recorder = platform::SetMessageBoxHandler({});
        platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
            if (r.text != QString::fromUtf8(row.question) || asked)
                return recorder(r);
            asked = true;
            heldAcross = Run([&] { return frame->MeasWorkerActive(); }, 20000, 120000000);
            if (heldAcross && row.hold == untilRestarted) {
                heldAcross = RunNeverIdlyBusy([&] {
                    return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING &&
                           frame->m_pDataFile && frame->m_pDataFile->fileName() == DataFile(2);
                });
                Pass(1000000);
            }
            return IDYES;
        });
        Command(row.command);
        platform::SetMessageBoxHandler(recorder);
        ASSERT_TRUE(asked);
        ASSERT_TRUE(heldAcross);

        ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
        // The devices ready again, their notice has been answered: nothing starts on its own later.
        Pass(2000000);
        ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
        // The limit ended the first; the restarted one, when it ran, ended by the command.
        EXPECT_TRUE(Complete(DataFile(1)));
        EXPECT_EQ(+ReadMeasFile(DataFile(1), true).rec.dwStopReason, STOP_BY_TIME);
        int next = 2;
        if (row.hold == untilRestarted) {
            EXPECT_TRUE(Complete(DataFile(2)));
            EXPECT_EQ(+ReadMeasFile(DataFile(2), true).rec.dwStopReason, STOP_BY_OPERATOR);
            next = 3;
        }
        if (row.end == stopped) {
            EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
            EXPECT_FALSE(QFile::exists(DataFile(next)));
            EXPECT_EQ(frame->m_pDataFile, nullptr);
            EXPECT_FALSE(Enabled(cmd::ID_START));
            EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
        } else {
            EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
            ASSERT_NE(frame->m_pDataFile, nullptr);
            EXPECT_EQ(frame->m_pDataFile->fileName(), DataFile(next));
            EXPECT_TRUE(Enabled(cmd::ID_STOP));
            Pass(1000000);
            ASSERT_TRUE(Stop());
            EXPECT_TRUE(Complete(DataFile(next)));
            EXPECT_FALSE(QFile::exists(DataFile(next + 1)));
        }
        EXPECT_EQ(frame->RunningWorkers(), 0);
        ExpectEveryFileReadable();
    }
    EXPECT_EQ(watcher.unanswered, 0);
}

// The limit reached as the operator stops: the kernel's notice of it, posted before the stop, is
// served only once the stop's turn has run. The operator's stop ends the automatic restart too:
// nothing starts again and no next file is made; the stopped measurement's file is whole.
TEST_F(OperatorTurns, TheLimitsNoticeServedAfterTheOperatorsStopRestartsNothing)
{
    AnswerMinute();
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(1000000);
    ASSERT_TRUE(Stop());
    kernel->N_RepeatSystem(1); // the minute's limit
    Pass(2000000);
    ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
    Pass(2000000);
    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
    EXPECT_EQ(frame->m_pDataFile, nullptr);
    EXPECT_FALSE(QFile::exists(DataFile(2)));
    EXPECT_TRUE(Complete(DataFile(1)));
    EXPECT_EQ(+ReadMeasFile(DataFile(1), true).rec.dwStopReason, STOP_BY_OPERATOR);
    // A measurement started again restarts at its own limit.
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    const QString first = frame->m_pDataFile ? frame->m_pDataFile->fileName() : QString();
    ASSERT_TRUE(RunNeverIdlyBusy([&] {
        return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING && frame->m_pDataFile &&
               frame->m_pDataFile->fileName() != first;
    }));
    ASSERT_TRUE(Stop());
    EXPECT_EQ(+ReadMeasFile(first, true).rec.dwStopReason, STOP_BY_TIME);
    EXPECT_EQ(watcher.unanswered, 0);
}

// Стоп chosen while a pause waits for a channel that no longer answers: asked at once, and the
// measurement ends stopped once the pause's round is over, without a second press.
TEST_F(OperatorTurns, StopChosenWhileAPauseWaitsForASilentChannelStopsAfterItsRound)
{
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(1000000);
    TAGChanRecord rec{};
    {
        const auto settings = CChannel::LockSettings();
        rec = hard->GetChannel(1)->Rec();
    }
    ASSERT_EQ(ZKD_Sim_SetSilent(rec.nInput, zk::hard::ChannelAddress(rec), 1), 0);

    Command(cmd::ID_PAUSE);
    ASSERT_TRUE(frame->MeasWorkerActive());
    // The system still runs: Стоп is there to choose, and it is asked at once.
    ASSERT_TRUE(Enabled(cmd::ID_STOP));
    boxes.SetAnswers({IDYES});
    Command(cmd::ID_STOP);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Вы действительно хотите завершить сбор данных?"));
    EXPECT_EQ(frame->CommandState(), UINT(SYS_BUSY));
    EXPECT_FALSE(Enabled(cmd::ID_STOP));

    // The pause's round waits out the channel; it answers again once the round has repeated its
    // command, and the stop then runs.
    ASSERT_TRUE(RunNeverIdlyBusy([&] {
        return !ProtocolLines().filter(QStringLiteral("Нет подтверждения команд")).isEmpty() ||
               !frame->MeasWorkerActive();
    }));
    EXPECT_TRUE(frame->MeasWorkerActive());
    ASSERT_EQ(ZKD_Sim_SetSilent(rec.nInput, zk::hard::ChannelAddress(rec), 0), 0);
    ASSERT_TRUE(RunNeverIdlyBusy([&] { return frame->RunningWorkers() == 0; }));

    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
    EXPECT_EQ(frame->m_pDataFile, nullptr);
    EXPECT_EQ(frame->m_bPaused.load(), 0);
    EXPECT_TRUE(Closed(DataFile(1)));
    EXPECT_EQ(+ReadMeasFile(DataFile(1), true).rec.dwStopReason, STOP_BY_OPERATOR);
    EXPECT_EQ(ProtocolCount(QStringLiteral("Сбор данных приостановлен.")), 1);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
}

// Two quick presses of Пауза, the second while the first one's worker runs: the measurement pauses
// and continues, and its title is the one it had.
TEST_F(OperatorTurns, ASecondPauseChosenWhileTheFirstRunsContinuesAtItsTurn)
{
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    Pass(1000000);
    const QString title = frame->m_strTitle;
    Command(cmd::ID_PAUSE);
    ASSERT_TRUE(frame->MeasWorkerActive());
    ASSERT_TRUE(Enabled(cmd::ID_PAUSE));
    Command(cmd::ID_PAUSE);
    EXPECT_EQ(frame->RunningWorkers(), 2);
    ASSERT_TRUE(RunNeverIdlyBusy([&] { return frame->RunningWorkers() == 0; }));
    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
    EXPECT_EQ(frame->m_bPaused.load(), 0);
    EXPECT_EQ(frame->m_strTitle, title);
    EXPECT_EQ(ProtocolCount(QStringLiteral("Сбор данных приостановлен.")), 1);
    EXPECT_EQ(ProtocolCount(QStringLiteral("Сбор данных возобновлён.")), 1);
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(Closed(DataFile(1)));
}

// Printing and its printer's set-up read nothing the measurement's workers change: they stay
// enabled while one runs (the system stopped), as the files-free rule gives them.
TEST_F(FrameWorkers, PrintingIsNotHeldBackByAWorker)
{
    Command(cmd::ID_NEW_MEAS);
    ASSERT_TRUE(frame->MeasWorkerActive());
    ASSERT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
    EXPECT_TRUE(Enabled(cmd::ID_PRINT_SETUP));
    EXPECT_FALSE(Enabled(cmd::ID_DATA_OPEN));
    // «Печать...» opens its set-up of the pages to print.
    int printSetups = 0;
    answer = [&](QWidget* w) {
        if (QString::fromLatin1(w->metaObject()->className()) != QStringLiteral("CPrintSetupDlg"))
            return false;
        ++printSetups;
        static_cast<QDialog*>(w)->reject();
        return true;
    };
    ASSERT_TRUE(Enabled(cmd::ID_PRINT));
    Command(cmd::ID_PRINT);
    EXPECT_EQ(printSetups, 1);
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0; }));
}

// «Профили аппаратуры...» stays enabled while the start's worker runs: the dialog opens at once and
// serves the worker meanwhile, and a profile added and accepted once the data file has its heads
// (the worker is then at the configuration image) is in force after it. The image the file holds
// has the profile list and the channel records of one moment (the worker takes it on the window
// thread, where the dialog changes them), and the measurement records and stops as usual.
TEST_F(FrameWorkers, ProfilesChangedWhileTheStartRunsLeaveTheFileWhole)
{
    ASSERT_TRUE(Prepare());
    const QString path = DataFile(1);
    constexpr qint64 heads = qint64(sizeof(TAG_FILE_HEADER) + sizeof(TAG_MEAS_HEADER));
    const uint32_t profiles = hard->GetProfileNums();
    int dialogs = 0;
    bool reached = false;
    answer = [&](QWidget* w) {
        auto* dlg = qobject_cast<CProfileDlg*>(w);
        if (!dlg)
            return false;
        ++dialogs;
        reached = Run([&] { return QFileInfo(path).size() >= heads; });
        dlg->m_pList->setCurrentRow(0);
        dlg->OnAdd();
        dlg->m_pOk->click();
        if (dlg->isVisible())
            dlg->reject();
        return true;
    };
    // The start's worker waits for this thread at its first step; the profiles open meanwhile.
    Command(cmd::ID_START);
    ASSERT_TRUE(frame->MeasWorkerActive());
    ASSERT_TRUE(Enabled(cmd::ID_PROFILES));
    Command(cmd::ID_PROFILES);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(reached);
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING; }));
    EXPECT_EQ(hard->GetProfileNums(), profiles + 1);
    Pass(1500000);
    ASSERT_TRUE(Stop());
    EXPECT_TRUE(Complete(path));

    // The configuration image behind the heads, as the program reads a file's settings.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TAG_FILE_HEADER header{};
    TAG_MEAS_HEADER record{};
    ASSERT_TRUE(CFileHeaders::ReadFileHeader(&file, &header, 1));
    ASSERT_TRUE(CFileHeaders::ReadMeasHeader(&file, &record));
    CConfigMan image(kernel.get());
    ASSERT_TRUE(image.ReadCfgFile(&file));
    const std::vector<uint8_t> list = image.CopyBlock(HW_BLOCK_PROFILES);
    CProfileRecord stored;
    ASSERT_TRUE(stored.Assign(list.data(), uint32_t(list.size())));
    EXPECT_TRUE(stored.Count() == profiles || stored.Count() == profiles + 1) << stored.Count();
    EXPECT_EQ(image.CopyBlock(HW_BLOCK_CHANNELS).size(), size_t(hard->GetMaxChannel()) * stored.Count() * CHAN_RECORD_SIZE);
}

namespace
{

// A window of the frame held open while the frame serves a notice in its loop, then answered: the
// frame brought to the state, the window opened (a dialog the watcher meets, a question, or the
// first file prompt), what is served while it is open, the answer (a dialog is answered by it; a
// question takes the button it returns; a file prompt the files it gives), and the checks of what
// the answer did.
struct SHeldWindow {
    const char* name;
    std::function<void()> bring;
    std::function<bool(QWidget*)> window; // the dialog held open; null: the question below
    QString question;                     // empty with neither: the file prompt
    std::function<void()> open;
    std::function<void()> serve;
    std::function<int(QWidget*)> answer;
    std::function<void()> check;
    std::function<QStringList()> files = {}; // the file prompt's answer
};

} // namespace

// A window the operator keeps open while the frame serves a notice in its loop (the end of a
// device set-up with the devices' start notice, the count notice, a limit, an automatic restart, the
// blocks of a running measurement with their alarms), then answers: the answer is carried out on
// what stands then. Each row brings a new frame on a new system to its state, opens the window as
// the operator does, serves what comes meanwhile, answers and checks what stands after:
// - after «Да» to a velocity sensor's channel gone, the new measurement's dialog open when the next
//   set-up ends with the same count asks nothing, nor does the same configuration opened again;
//   the new velocity measurement's dialog open when a set-up ends with a count below its sensors
//   is followed by the count question once it has closed: «Да» keeps the measurement (the next
//   set-up asks nothing), «Нет» closes it;
// - «Новое измерение» chosen while an automatic restart's devices log in again, its dialog answered
//   OK across their start notice or before it: the operator's measurement replaces the restart's
//   and waits for «Старт»;
// - «Стоп» asked while another worker runs waits its turn, the clock and the block alarms going on;
// - «Новое измерение» and «Перезапуск» (by its hot key) asked while a worker runs are carried out
//   at their turn;
// - «Печать...» whose set-up is open when the channel-count notice at the end of a new measurement's
//   set-up closes a location or a velocity measurement (their windows deleted) prints the windows
//   still there and names those it could not print;
// - «Выход» answered once an automatic restart has started the next measurement is refused as
//   while a measurement runs, and the measurement's files are completed by its stop;
// - a marker's text typed while the measurement it marks stops (its limit, or an automatic
//   restart, answered while the restart's worker runs or once the next measurement runs) reaches
//   the marker in that measurement's file and in no other; a file that went away is reported;
// - the header of the running measurement shown across its stop or its automatic restart leaves
//   the record as they left it (the next stop writes the restarted measurement's own record);
// - the page manager open while the count closes the location applies its pages to the windows
//   left;
// - a stored-data view, a data or oscillogram export or a recovery whose file prompt is answered
//   after the restart's devices have logged in and the next measurement runs does nothing and says
//   why.
TEST_F(OperatorTurns, AWindowHeldOpenWhileANoticeIsServedActsOnWhatStandsAtItsAnswer)
{
    const QString pdf = root + QStringLiteral("out.pdf");
    const QString missingLocation = zk::LoadString(zk::locstr::MISSING_CHANNELS);
    const QString missingVelocity = zk::LoadString(clbrun::IDS_MISSING_CHANNELS);
    const QString velocityNotSaved = zk::LoadString(clbrun::IDS_VEL_NOT_SAVED);
    const QString askExit = zk::LoadString(ids::IDS_ASK_EXIT);
    const QString runningNoExit = zk::LoadString(ids::IDS_RUNNING_NO_EXIT);
    const QString crack = QStringLiteral("Трещина");

    // The configuration of two boards of 8 channels, on the one board the devices have: the set-up
    // of the next measurement ends with a count of 8.
    const auto sixteenChannels = [&] {
        answer = [](QWidget* w) { return FinishWizard(w, 2, 0, 1); };
        Command(cmd::ID_CREATE_CONFIG);
        answer = nullptr;
        ASSERT_EQ(kernel->H_GetMaxChannel(), 16u);
    };
    // The plate with its third sensor on channel 12, opened.
    const auto locationOnTwelve = [&] {
        CGroup plate = PlateGroup();
        plate.m_aPoints[2].nChannel = 12;
        plate.m_aTriads[0].nChannel[2] = 12;
        CLocSetupData setup(1, 0, {QStringLiteral("1")});
        setup.m_pGroups = {plate};
        const QString path = root + QStringLiteral("planar.lfg");
        ASSERT_EQ(setup.SaveFile(path), 1);
        ASSERT_EQ(frame->LocFileOpen(path, 0), 1) << qPrintable(boxes.texts.join('|'));
        ASSERT_TRUE(frame->IsLocationOpen());
    };
    // The velocity between channel 12 and channel 0.
    QString velocityTitle;
    const auto velocityOnTwelve = [&] {
        answer = [](QWidget* w) { return AnswerVelocityDialog(w, 12); };
        Command(cmd::ID_NEW_VELOCITY);
        answer = nullptr;
        ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join('|'));
        auto* hist = dynamic_cast<CVelocityHistWnd*>(frame->GetVelocityMeas()->m_pMainWnd);
        ASSERT_NE(hist, nullptr);
        velocityTitle = hist->GetTitle();
    };
    // The printer writes the PDF file without asking; two windows of the desktop stay whatever
    // the count.
    const auto intoPdf = [&] {
        for (int type : {7, 8})
            frame->ShowWindowType(type, 1);
        QFile::remove(pdf);
        PrintIntoPdf(frame->Printer());
        frame->Printer()->setOutputFileName(pdf);
    };
    const auto isPrintSetup = [](QWidget* w) { return qobject_cast<CPrintSetupDlg*>(w) != nullptr; };
    const auto printAll = [](QWidget* w) {
        auto* setup = qobject_cast<CPrintSetupDlg*>(w);
        qobject_cast<QPushButton*>(setup->Control(CPrintSetupDlg::IDC_CHOOSE_ALL))->click();
        qobject_cast<QPushButton*>(setup->Control(IDOK))->click();
        return IDOK;
    };
    // «Новое измерение» on the stopped system; «Печать...» once the parameters are given, its
    // set-up held open until the new measurement is prepared and its count notice answered.
    int dataWindows = -1;
    const auto printDuringNewMeasurement = [&] {
        Command(cmd::ID_NEW_MEAS);
        ASSERT_TRUE(frame->MeasWorkerActive());
        ASSERT_TRUE(Enabled(cmd::ID_PRINT));
        Command(cmd::ID_PRINT);
    };
    const auto untilPrepared = [&] {
        ASSERT_TRUE(Run([&] { return Settled() && Enabled(cmd::ID_START); }));
        ASSERT_EQ(kernel->H_GetMaxChannel(), 8u);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dataWindows = 0;
        for (QMdiSubWindow* sub : frame->m_pMdiArea->subWindowList())
            dataWindows += qobject_cast<CMyWnd*>(sub->widget()) ? 1 : 0;
    };
    // A sheet for each window still there; the operator learns which chosen window was not printed.
    const auto printedWhatStands = [&](const QString& question, const QString& closed) {
        EXPECT_EQ(dataWindows, 2);
        EXPECT_EQ(PdfPages(pdf), dataWindows);
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_EQ(boxes.texts.first(), question);
        EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("Ошибка печати: не напечатаны окна:\n")))
            << qPrintable(boxes.texts.last());
        EXPECT_TRUE(boxes.texts.last().contains(closed)) << qPrintable(boxes.texts.last());
    };

    // The measurement of a minute restarting at its end (or ending there), started, and what it
    // has reached when the window opens.
    const auto minute = [&](bool repeat, uint64_t run) {
        AnswerMinute(repeat);
        ASSERT_TRUE(Prepare());
        ASSERT_TRUE(Start());
        Pass(run);
    };
    const auto restartedRuns = [&] {
        return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING && frame->m_pDataFile &&
               frame->m_pDataFile->fileName() == DataFile(2);
    };
    const auto untilRestarted = [&] {
        ASSERT_TRUE(RunNeverIdlyBusy(restartedRuns));
        Pass(1000000);
    };
    // The restart's worker has stopped the first measurement: the devices log in again for the
    // next, whose files are made.
    const auto restartLogsIn = [&] {
        return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_STOPPED && frame->m_pDataFile &&
               frame->m_pDataFile->fileName() == DataFile(2);
    };

    // The marker's text typed and confirmed.
    const auto isMarker = [](QWidget* w) { return qobject_cast<CMarkerTextDlg*>(w) != nullptr; };
    const auto typeCrack = [&](QWidget* w) {
        auto* marker = qobject_cast<CMarkerTextDlg*>(w);
        marker->findChild<CFieldEdit*>(QString::number(CMarkerTextDlg::IDC_TEXT))->SetText(crack);
        marker->findChild<QPushButton*>(QString::number(IDOK))->click();
        return IDOK;
    };
    // The texts of a stored file's markers, as the frame reads them back when it opens the file.
    const auto markerTexts = [&](const QString& path) {
        answer = [](QWidget* w) {
            if (auto* head = qobject_cast<CMeasHdrShow*>(w)) {
                head->findChild<QPushButton*>(QString::number(IDOK))->click();
                return true;
            }
            return false;
        };
        chooseFile = [path](bool open, const QString&) { return open ? path : QString(); };
        Command(cmd::ID_DATA_OPEN);
        chooseFile = nullptr;
        answer = nullptr;
        EXPECT_TRUE(Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile && frame->m_strDataFile == path; }))
            << qPrintable(path);
        return frame->m_arrMarkerText;
    };
    const auto stopAndReadBack = [&](const QStringList& first, int files) {
        if (kernel->GetSystemState() != SYS_STOPPED) {
            ASSERT_TRUE(Stop());
        }
        ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
        for (int n = 1; n <= files; ++n)
            EXPECT_TRUE(Complete(DataFile(n))) << n;
        ExpectEveryFileReadable();
        EXPECT_EQ(markerTexts(DataFile(1)), first);
        if (files >= 2) {
            EXPECT_TRUE(markerTexts(DataFile(2)).isEmpty());
        }
    };

    // A stored file's header accepted; the operator's reason when a measurement began meanwhile.
    const auto acceptHeader = [](QWidget* w) {
        if (auto* head = qobject_cast<CMeasHdrShow*>(w)) {
            head->findChild<QPushButton*>(QString::number(IDOK))->click();
            return true;
        }
        return false;
    };
    const auto notOpened = [](const QString& path) {
        return zk::FormatString<ids::IDS_NOT_OPENED_MEAS_STARTED>(path);
    };
    QString barTitle;
    // «Менеджер страниц»: a second page with the bar window on it, OK.
    const auto isPageMan = [](QWidget* w) { return qobject_cast<CPageMan*>(w) != nullptr; };
    const auto barOnASecondPage = [&](QWidget* w) {
        auto* pages = qobject_cast<CPageMan*>(w);
        int bars = -1;
        for (int i = 0; i < pages->m_Model.WindowCount(); ++i)
            if (pages->m_Model.Window(i).title == barTitle)
                bars = i;
        EXPECT_GE(bars, 0);
        pages->m_Model.AddToPage(pages->m_Model.AddPage(QStringLiteral("Вторая")), {bars});
        pages->accept();
        return IDOK;
    };
    const auto isHeader = [](QWidget* w) { return qobject_cast<CMeasHdrShow*>(w) != nullptr; };
    // The record of a stored data file.
    const auto recordOf = [](const QString& path) { return ReadMeasFile(path, true).rec; };

    // A one-minute measurement with «Автоматически перезапускать» reaches its limit: the restart's
    // worker has closed #01, made #02 and asked the devices to log in again for it, which they do.
    const auto restartSetsUp = [&] {
        minute(true, 0);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(RunNeverIdlyBusy([&] {
            return frame->RunningWorkers() == 0 && QFile::exists(DataFile(2)) && !hard->m_bDevicesPrepared &&
                   Enabled(cmd::ID_NEW_MEAS);
        }));
    };
    // The set-up's end: the devices are ready, and their notice for the restart has been served.
    const auto setUpEnds = [&] {
        EXPECT_TRUE(Run([&] { return hard->m_bDevicesPrepared && !hard->IsSetupRunning(); }));
        Pass(200000);
    };
    const auto isMeasDialog = [](QWidget* w) { return qobject_cast<CMeasSumm*>(w) != nullptr; };
    // The new-measurement dialog answered OK with the operator's values (an hour's limit).
    const auto okMeas = [&](QWidget* w) {
        AnswerMeas(qobject_cast<CMeasSumm*>(w));
        return IDOK;
    };
    // The operator's measurement, prepared in #02 in place of the restart's (whose empty #02 went),
    // waits for Старт: nothing starts it on its own, even once the devices have reported back;
    // started, it records.
    const auto preparedWaitsForStart = [&] {
        ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
        Pass(2000000);
        ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
        EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
        EXPECT_TRUE(Enabled(cmd::ID_START));
        EXPECT_TRUE(Complete(DataFile(1)));
        EXPECT_EQ(+ReadMeasFile(DataFile(1), true).rec.dwStopReason, STOP_BY_TIME);
        EXPECT_TRUE(QFile::exists(DataFile(2)));
        EXPECT_EQ(QFileInfo(DataFile(2)).size(), 0);
        EXPECT_FALSE(QFile::exists(DataFile(3)));
        ASSERT_TRUE(Start());
        Pass(1500000);
        ASSERT_TRUE(Stop());
        EXPECT_TRUE(Complete(DataFile(2)));
        const MeasFile f = ReadMeasFile(DataFile(2), true);
        EXPECT_EQ(+f.rec.dwMeasHours, 1u);
        EXPECT_FALSE(QFile::exists(DataFile(3)));
        EXPECT_EQ(frame->RunningWorkers(), 0);
        ExpectEveryFileReadable();
    };
    const auto oscStopWaits = [&] { ASSERT_TRUE(OscStopWaitsWhileMeasuring()); };
    // The command asked on the running system waits behind the oscillograph's stop, the measurement
    // running on; once the channel answers again, it runs at its turn.
    const auto waitsBehindTheOscStop = [&] {
        EXPECT_EQ(frame->RunningWorkers(), 2);
        EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
        EXPECT_TRUE(SilenceChannel1(false));
    };
    const auto yes = [](QWidget*) { return IDYES; };
    const QString askStop = QStringLiteral("Вы действительно хотите завершить сбор данных?");
    const QString askNewMeas =
        QStringLiteral("Вы действительно хотите завершить сбор данных и запустить новое измерение?");
    const QString askRestart = QStringLiteral("Вы действительно хотите перезапустить комплекс?");

    // The velocity measurement's windows, and the new measurement's set-up over with
    // the devices' work after it (a settings file opened then does not wait with the clock standing).
    const auto velocityWindows = [&] {
        int n = 0;
        for (CMyWnd* w : frame->m_arrWindows)
            n += qobject_cast<CVelocityHistWnd*>(w) ? 1 : 0;
        return n;
    };
    const auto setupOver = [&] {
        return Run([&] {
            return frame->RunningWorkers() == 0 && !hard->IsSetupRunning() && !hard->IsChannelWorkRunning() &&
                   Enabled(cmd::ID_START);
        });
    };
    // «Новое измерение» chosen and answered: its worker prepares the files and the devices' set-up,
    // which ends with the channel-count notice of eight.
    const auto chooseNewMeasurement = [&] {
        ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
        Command(cmd::ID_NEW_MEAS);
        ASSERT_EQ(frame->RunningWorkers(), 1);
    };
    const auto isVelocityDialog = [](QWidget* w) { return w->inherits("CVelocityDlg"); };
    const auto velocityNearTwelve = [](QWidget* w) { return AnswerVelocityDialog(w, 12) ? IDOK : IDCANCEL; };
    const QString boardConfig = root + QStringLiteral("board.cfg");

    const SHeldWindow rows[] = {
        // The velocity measurement's sensor on channel 12 is gone at the first set-up on the board:
        // asked once, «Да». The next new measurement's set-up ends with a notice of the same count
        // while its dialog is open, and so does the same configuration opened again: neither asks.
        {"NewMeasurementAndTheSameConfigurationAfterYesToTheMissingSensor",
         [&] {
             sixteenChannels();
             velocityOnTwelve();
             boxes.SetAnswers({IDYES});
             ASSERT_TRUE(Prepare());
             EXPECT_EQ(boxes.texts, QStringList{missingVelocity});
             chooseFile = [&](bool, const QString&) { return boardConfig; };
             Command(cmd::ID_SAVE_CONFIG);
             chooseFile = nullptr;
             ASSERT_TRUE(QFileInfo::exists(boardConfig));
         },
         isMeasDialog, {}, [&] { Command(cmd::ID_NEW_MEAS); }, [&] { Pass(1000000); }, okMeas,
         [&] {
             ASSERT_TRUE(setupOver());
             EXPECT_EQ(A(cmd::ID_NEW_VELOCITY)->text(), zk::LoadString(clbrun::IDS_EDIT_VELOCITY));
             chooseFile = [&](bool, const QString&) { return boardConfig; };
             Command(cmd::ID_OPEN_CONFIG);
             chooseFile = nullptr;
             ASSERT_TRUE(Run([&] { return kernel->IsEnableLogin(0) && !hard->IsSetupRunning(); }));
             ASSERT_TRUE(Prepare());
             EXPECT_EQ(kernel->H_GetMaxChannel(), 8u);
             EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join('|'));
             ASSERT_NE(frame->GetVelocityMeas(), nullptr);
             EXPECT_EQ(frame->GetVelocityMeas()->m_nNearChan, 12);
             EXPECT_EQ(velocityWindows(), 1);
         }},
        // The velocity dialog of a new measurement, its channels offered for sixteen, open when the
        // set-up ends; the near sensor chosen on channel 12. The count is taken once it has closed:
        // asked about, «Нет» closes the measurement just made («Нет» to saving it).
        {"NewVelocityDialogAcrossTheSetUpsEndThenNo",
         [&] {
             sixteenChannels();
             chooseNewMeasurement();
             boxes.SetAnswers({IDNO, IDNO});
         },
         isVelocityDialog, {}, [&] { Command(cmd::ID_NEW_VELOCITY); }, [&] { ASSERT_TRUE(setupOver()); },
         velocityNearTwelve,
         [&] {
             EXPECT_EQ(boxes.texts, (QStringList{missingVelocity, velocityNotSaved}));
             EXPECT_EQ(frame->GetVelocityMeas(), nullptr);
             EXPECT_EQ(velocityWindows(), 0);
             frame->UpdateCommandStates();
             EXPECT_EQ(A(cmd::ID_NEW_VELOCITY)->text(), zk::LoadString(clbrun::IDS_NEW_VELOCITY));
         }},
        // The same, «Да»: the measurement goes on with the eight channels, and the next notice of
        // that count asks nothing.
        {"NewVelocityDialogAcrossTheSetUpsEndThenYes",
         [&] {
             sixteenChannels();
             chooseNewMeasurement();
             boxes.SetAnswers({IDYES});
         },
         isVelocityDialog, {}, [&] { Command(cmd::ID_NEW_VELOCITY); }, [&] { ASSERT_TRUE(setupOver()); },
         velocityNearTwelve,
         [&] {
             EXPECT_EQ(boxes.texts, QStringList{missingVelocity});
             ASSERT_NE(frame->GetVelocityMeas(), nullptr);
             EXPECT_EQ(frame->GetVelocityMeas()->m_nNearChan, 12);
             EXPECT_EQ(velocityWindows(), 1);
             boxes.Clear();
             ASSERT_TRUE(Prepare());
             EXPECT_TRUE(boxes.texts.isEmpty()) << qPrintable(boxes.texts.join('|'));
             EXPECT_NE(frame->GetVelocityMeas(), nullptr);
         }},
        // «Новое измерение» chosen while the restart's devices log in again: the dialog is open
        // when they are ready and their start notice is served; OK then.
        {"NewMeasurementDialogAcrossTheRestartsSetUp", restartSetsUp, isMeasDialog, {},
         [&] { Command(cmd::ID_NEW_MEAS); }, setUpEnds, okMeas, preparedWaitsForStart},
        // The same dialog answered OK at once: the devices' notice comes after it.
        {"NewMeasurementDialogBeforeTheRestartsSetUpEnds", restartSetsUp, isMeasDialog, {},
         [&] { Command(cmd::ID_NEW_MEAS); }, [] {}, okMeas, preparedWaitsForStart},
        // «Стоп» answered while the oscillograph's stop waits for a silent module: the stop waits
        // its turn, and the measurement keeps its clock and the alarms of the blocks that come.
        {"StopWaitingItsTurnKeepsTheClockAndTheAlarms",
         [&] {
             ASSERT_TRUE(MakeBlockAlarm());
             oscStopWaits();
         },
         nullptr, askStop, [&] { Command(cmd::ID_STOP); },
         [&] {
             const qsizetype markers = frame->m_arrMarkerText.size();
             Pass(2000000);
             EXPECT_GT(frame->m_arrMarkerText.size(), markers);
         },
         yes,
         [&] {
             EXPECT_EQ(frame->RunningWorkers(), 2);
             EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
             EXPECT_EQ(frame->CommandState(), UINT(SYS_BUSY));
             EXPECT_FALSE(Enabled(cmd::ID_STOP));
             EXPECT_FALSE(Enabled(cmd::ID_PAUSE));
             // A tick of the one-second timer shows the clock; the blocks that come raise their
             // alarms.
             frame->m_nCurTime = 0;
             SendMessage(frame->GetSafeHwnd(), WM_TIMER, FRAME_TIMER_ID, 0);
             EXPECT_NE(frame->m_nCurTime, 0u);
             const qsizetype markers = frame->m_arrMarkerText.size();
             Pass(2000000);
             EXPECT_GT(frame->m_arrMarkerText.size(), markers);
             EXPECT_EQ(frame->RunningWorkers(), 2);
             // At its turn the stop ends the measurement.
             EXPECT_TRUE(SilenceChannel1(false));
             ASSERT_TRUE(RunNeverIdlyBusy([&] { return frame->RunningWorkers() == 0; }));
             EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
             EXPECT_TRUE(Closed(DataFile(1)));
             EXPECT_EQ(+ReadMeasFile(DataFile(1), true).rec.dwStopReason, STOP_BY_OPERATOR);
             EXPECT_FALSE(QFile::exists(DataFile(2)));
             ExpectEveryFileReadable();
         }},
        // «Новое измерение» chosen from the menu while the oscillograph's stop waits: asked at once,
        // answered Да while blocks come; at its turn it ends #01 and the next measurement runs.
        {"NewMeasurementAskedWhileAWorkerRuns", oscStopWaits, nullptr, askNewMeas,
         [&] { Command(cmd::ID_NEW_MEAS); }, [&] { Pass(1000000); }, yes,
         [&] {
             waitsBehindTheOscStop();
             ASSERT_TRUE(RunNeverIdlyBusy([&] {
                 return Settled() && kernel->GetSystemState() == SYS_RUNNING && frame->m_pDataFile &&
                        frame->m_pDataFile->fileName() == DataFile(2);
             }));
             EXPECT_TRUE(Closed(DataFile(1)));
             Pass(1000000);
             ASSERT_TRUE(Stop());
             EXPECT_TRUE(Complete(DataFile(2)));
             EXPECT_FALSE(QFile::exists(DataFile(3)));
             EXPECT_EQ(frame->RunningWorkers(), 0);
             ExpectEveryFileReadable();
         }},
        // «Перезапуск» by its hot key while the oscillograph's stop waits: asked at once, answered
        // Да; at its turn it ends #01 and logs the devices in again, and the system stands stopped.
        {"RestartByItsHotKeyWhileAWorkerRuns", oscStopWaits, nullptr, askRestart,
         [&] { frame->OnHotKey(cmd::ID_RESTART); }, [&] { Pass(1000000); }, yes,
         [&] {
             waitsBehindTheOscStop();
             ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
             Pass(2000000);
             ASSERT_TRUE(RunNeverIdlyBusy([&] { return Settled(); }));
             EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
             EXPECT_TRUE(Closed(DataFile(1)));
             EXPECT_EQ(+ReadMeasFile(DataFile(1), true).rec.dwStopReason, STOP_BY_OPERATOR);
             EXPECT_FALSE(QFile::exists(DataFile(2)));
             EXPECT_EQ(frame->m_pDataFile, nullptr);
             EXPECT_FALSE(Enabled(cmd::ID_START));
             EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
             EXPECT_EQ(frame->RunningWorkers(), 0);
             ExpectEveryFileReadable();
         }},
        {"PrintWhileTheCountClosesTheLocation",
         [&] {
             sixteenChannels();
             locationOnTwelve();
             intoPdf();
         },
         isPrintSetup, {}, printDuringNewMeasurement, untilPrepared, printAll,
         [&] {
             EXPECT_EQ(boxes.texts.size(), 2) << qPrintable(boxes.texts.join('|'));
             EXPECT_FALSE(frame->IsLocationOpen());
             printedWhatStands(missingLocation, QStringLiteral("Plate - "));
         }},
        {"PrintWhileTheCountClosesTheVelocityMeasurement",
         [&] {
             sixteenChannels();
             velocityOnTwelve();
             intoPdf();
         },
         isPrintSetup, {}, printDuringNewMeasurement, untilPrepared, printAll,
         [&] {
             ASSERT_EQ(boxes.texts.size(), 3) << qPrintable(boxes.texts.join('|'));
             EXPECT_EQ(boxes.texts[1], velocityNotSaved);
             EXPECT_EQ(frame->GetVelocityMeas(), nullptr);
             printedWhatStands(missingVelocity, velocityTitle);
         }},
        {"ExitAnsweredOnceTheRestartedMeasurementRuns",
         [&] {
             minute(true, 1000000);
             ASSERT_TRUE(RunNeverIdlyBusy(restartLogsIn));
         },
         nullptr, askExit, [&] { Command(cmd::ID_APP_EXIT); }, untilRestarted, [](QWidget*) { return IDYES; },
         [&] {
             EXPECT_EQ(boxes.texts.filter(runningNoExit).size(), 1) << qPrintable(boxes.texts.join('|'));
             EXPECT_TRUE(frame->isVisible());
             EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
             ASSERT_NE(frame->m_pDataFile, nullptr);
             EXPECT_EQ(frame->m_pDataFile->fileName(), DataFile(2));
             Pass(1000000);
             ASSERT_TRUE(Stop());
             EXPECT_TRUE(Complete(DataFile(1)));
             EXPECT_TRUE(Complete(DataFile(2)));
             ExpectEveryFileReadable();
         }},
        {"MarkerTextTypedUntilTheRestartedMeasurementRuns",
         [&] { minute(true, 50000000); }, isMarker, {}, [&] { Command(cmd::ID_MARKER); }, untilRestarted,
         typeCrack, [&] { stopAndReadBack({crack}, 2); }},
        {"MarkerTextTypedWhileTheRestartsWorkerRuns",
         [&] { minute(true, 50000000); }, isMarker, {}, [&] { Command(cmd::ID_MARKER); },
         [&] {
             ASSERT_TRUE(Run([&] { return frame->MeasWorkerActive() && frame->m_arrMarkerText.isEmpty(); }));
         },
         typeCrack,
         [&] {
             ASSERT_TRUE(RunNeverIdlyBusy(restartedRuns));
             Pass(1000000);
             stopAndReadBack({crack}, 2);
         }},
        {"MarkerTextTypedAcrossTheLimitsStop",
         [&] { minute(false, 50000000); }, isMarker, {},
         [&] { Command(cmd::ID_MARKER); },
         [&] {
             ASSERT_TRUE(RunNeverIdlyBusy(
                 [&] { return kernel->GetSystemState() == SYS_STOPPED && frame->RunningWorkers() == 0; }));
         },
         typeCrack,
         [&] {
             // The next measurement's file gets no text of it.
             ASSERT_FALSE(Measure(12000000).isEmpty());
             stopAndReadBack({crack}, 2);
         }},
        {"MarkerTextForAFileThatWentAway",
         [&] { minute(true, 50000000); }, isMarker, {}, [&] { Command(cmd::ID_MARKER); },
         [&] {
             untilRestarted();
             ASSERT_TRUE(QFile::remove(DataFile(1)));
             boxes.Clear();
         },
         typeCrack,
         [&] {
             // The operator learns that the text was not written, and where.
             ASSERT_EQ(boxes.texts.size(), 1) << qPrintable(boxes.texts.join('|'));
             EXPECT_TRUE(boxes.texts[0].contains(DataFile(1))) << qPrintable(boxes.texts[0]);
             ASSERT_TRUE(Stop());
             EXPECT_TRUE(Complete(DataFile(2)));
         }},
        {"HeaderShownUntilTheRestartedMeasurementRuns",
         [&] { minute(true, 1000000); }, isHeader, {},
         [&] { Command(cmd::ID_SHOW_HEADER); }, untilRestarted,
         [](QWidget* w) {
             w->findChild<QPushButton*>(QString::number(IDOK))->click();
             return IDOK;
         },
         [&] {
             // The record is the restarted measurement's: its stop writes it into its own file.
             EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szDataFile, 255), DataFile(2));
             Pass(1000000);
             ASSERT_TRUE(Stop());
             EXPECT_TRUE(Complete(DataFile(1)));
             EXPECT_TRUE(Complete(DataFile(2)));
             const TAG_MEAS_HEADER first = recordOf(DataFile(1)), second = recordOf(DataFile(2));
             EXPECT_EQ(CopyAnsiToWide(second.szDataFile, 255), DataFile(2));
             EXPECT_GT(second.dwStartTime, first.dwStartTime);
             EXPECT_GE(second.dwStartTime, first.dwStopTime);
         }},
        {"HeaderShownAcrossTheLimitsStop",
         [&] { minute(false, 50000000); }, isHeader, {}, [&] { Command(cmd::ID_SHOW_HEADER); },
         [&] {
             ASSERT_TRUE(RunNeverIdlyBusy(
                 [&] { return kernel->GetSystemState() == SYS_STOPPED && frame->RunningWorkers() == 0; }));
         },
         [](QWidget* w) {
             static_cast<QDialog*>(w)->reject();
             return IDCANCEL;
         },
         [&] {
             // The record keeps what the stop wrote, as the file does.
             EXPECT_TRUE(Complete(DataFile(1)));
             const TAG_MEAS_HEADER stored = recordOf(DataFile(1));
             EXPECT_EQ(frame->m_MeasData.dwStopTime, stored.dwStopTime);
             EXPECT_EQ(frame->m_MeasData.dwHitTotal, stored.dwHitTotal);
             EXPECT_EQ(frame->m_MeasData.dwStopReason, stored.dwStopReason);
         }},
        {"PagesWhileTheCountClosesTheLocation",
         [&] {
             sixteenChannels();
             locationOnTwelve();
             for (int type : {7, 8})
                 frame->ShowWindowType(type, 1);
             barTitle = frame->FindWindowByType(7)->GetTitle();
         },
         isPageMan, {},
         [&] {
             Command(cmd::ID_NEW_MEAS);
             ASSERT_TRUE(frame->MeasWorkerActive());
             Command(cmd::ID_PAGE_MAN);
         },
         untilPrepared, barOnASecondPage,
         [&] {
             EXPECT_FALSE(frame->IsLocationOpen());
             ASSERT_EQ(frame->Pages().Count(), 2u);
             EXPECT_EQ(frame->FindWindowByType(7)->IsOnPage(1), 1);
             EXPECT_NE(frame->FindWindowByType(8)->IsOnPage(1), 1);
         }},
        {"StoredDataViewChosenWhileTheRestartsDevicesLogIn",
         [&] {
             minute(true, 1000000);
             ASSERT_TRUE(RunNeverIdlyBusy(restartLogsIn));
             ASSERT_TRUE(Enabled(cmd::ID_FILTER_VIEW));
             answer = acceptHeader;
         },
         nullptr, {}, [&] { Command(cmd::ID_FILTER_VIEW); }, untilRestarted, nullptr,
         [&] {
             EXPECT_EQ(frame->m_nFilterViews, 0);
             EXPECT_EQ(boxes.texts, QStringList{notOpened(DataFile(1))}) << qPrintable(boxes.texts.join('|'));
             stopAndReadBack({}, 2);
         },
         [&] { return QStringList{DataFile(1)}; }},
        {"DataExportChosenWhileTheRestartsDevicesLogIn",
         [&] {
             minute(true, 1000000);
             ASSERT_TRUE(RunNeverIdlyBusy(restartLogsIn));
             ASSERT_TRUE(Enabled(cmd::ID_EXPORT_DATA));
         },
         nullptr, {}, [&] { Command(cmd::ID_EXPORT_DATA); }, untilRestarted, nullptr,
         [&] {
             EXPECT_FALSE(QFile::exists(root + QStringLiteral("vessel#01_zkd.txt")));
             EXPECT_EQ(boxes.texts, QStringList{notOpened(DataFile(1))}) << qPrintable(boxes.texts.join('|'));
             stopAndReadBack({}, 2);
         },
         [&] { return QStringList{DataFile(1), root + QStringLiteral("vessel#01_zkd.txt")}; }},
        {"OscillogramExportChosenWhileTheRestartsDevicesLogIn",
         [&] {
             minute(true, 1000000);
             ASSERT_TRUE(RunNeverIdlyBusy(restartLogsIn));
             ASSERT_TRUE(Enabled(cmd::ID_EXPORT_OSC));
         },
         nullptr, {}, [&] { Command(cmd::ID_EXPORT_OSC); }, untilRestarted, nullptr,
         [&] {
             EXPECT_FALSE(QFile::exists(root + QStringLiteral("vessel#01_osc.txt")));
             ASSERT_FALSE(boxes.texts.isEmpty());
             EXPECT_EQ(boxes.texts.last(), notOpened(root + QStringLiteral("vessel#01.osc")))
                 << qPrintable(boxes.texts.join('|'));
             stopAndReadBack({}, 2);
         },
         [&] {
             return QStringList{root + QStringLiteral("vessel#01.osc"), root + QStringLiteral("vessel#01_osc.txt")};
         }},
        {"RecoveryChosenWhileTheRestartsDevicesLogIn",
         [&] {
             minute(true, 1000000);
             ASSERT_TRUE(RunNeverIdlyBusy(restartLogsIn));
             ASSERT_TRUE(Enabled(cmd::ID_RECOVER_AND_SORT));
         },
         nullptr, {}, [&] { Command(cmd::ID_RECOVER_AND_SORT); }, untilRestarted, nullptr,
         [&] {
             EXPECT_EQ(boxes.texts, QStringList{notOpened(DataFile(1))}) << qPrintable(boxes.texts.join('|'));
             stopAndReadBack({}, 2);
         },
         [&] { return QStringList{DataFile(1)}; }},
    };

    bool first = true;
    for (const SHeldWindow& row : rows) {
        SCOPED_TRACE(row.name);
        if (!first) {
            // A new frame on a new system for every row.
            TearDown();
            for (const QString& name : QDir(root).entryList(QDir::Files))
                QFile::remove(root + name);
            SetUp();
        }
        first = false;
        row.bring();
        if (HasFatalFailure())
            return;
        boxes.Clear();
        bool held = false;
        const std::function<bool(QWidget*)> before = answer;
        answer = [&](QWidget* w) {
            if (row.window && !held && row.window(w)) {
                held = true;
                row.serve();
                row.answer(w);
                return true;
            }
            return before && before(w);
        };
        const platform::MessageBoxHandler recorder = platform::SetMessageBoxHandler({});
        platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
            if (row.window || held || row.question.isEmpty() || r.text != row.question)
                return recorder(r);
            held = true;
            row.serve();
            return row.answer(nullptr);
        });
        // The first file prompt, when neither a dialog nor a question is held, takes the first of
        // the row's files; a later one the last of them.
        const bool prompt = !row.window && row.question.isEmpty();
        const auto file = [&]() -> QString {
            if (!prompt)
                return QString();
            if (held)
                return row.files().last();
            held = true;
            row.serve();
            return row.files().first();
        };
        chooseFile = [&](bool, const QString&) { return file(); };
        chooseFiles = [&](const QString&) {
            const QString chosen = file();
            return chosen.isEmpty() ? QStringList() : QStringList{chosen};
        };
        row.open();
        // A window a worker opens through the window thread comes once messages are served.
        Run([&] { return held; }, 20000, 60000000);
        platform::SetMessageBoxHandler(recorder);
        answer = before;
        chooseFile = nullptr;
        chooseFiles = nullptr;
        ASSERT_TRUE(held);
        if (HasFatalFailure())
            return;
        row.check();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(watcher.unanswered, 0);
    }
}
