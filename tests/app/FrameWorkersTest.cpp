// The measurement's workers of the real frame run one at a time: while one runs, the commands that
// would start another of their own accord (by the menu, a hot key or a direct call) and those that
// open what the workers change wait; Стоп, Пауза and an answer given meanwhile, like a request of
// the kernel's own, wait in line and act at their turn on what they find then; every worker is
// waited for before the frame goes. A worker that asks the window thread for something (every one
// does at its first step) holds there until the test serves the window thread's messages again, so
// each check below sees the worker running, whatever the machine's load.
#include "FrameHarness.h"
#include "MeasFiles.h"

#include "common/TextField.h"
#include "desk/MeasHdrShow.h"
#include "kernel/hardware/ChanRecordRules.h"
#include "kernel/hardware/Channel.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>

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

    // Стоп and Пауза follow the running system; Старт and a second new measurement wait.
    EXPECT_TRUE(Enabled(cmd::ID_STOP));
    EXPECT_TRUE(Enabled(cmd::ID_PAUSE));
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_FALSE(Enabled(cmd::ID_NEW_MEAS));
    // Стоп is asked at once; answered Да it joins the line, the system busy until its turn.
    const qsizetype asked = boxes.texts.size();
    boxes.SetAnswers({IDYES});
    Command(cmd::ID_STOP);
    ASSERT_EQ(boxes.texts.size(), asked + 1);
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Вы действительно хотите завершить сбор данных?"));
    EXPECT_EQ(frame->RunningWorkers(), 2);
    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_BUSY));
    EXPECT_FALSE(Enabled(cmd::ID_STOP));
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

    // The measurement of one minute that restarts at its end, as the operator sets it up.
    void AnswerRepeatingMinute()
    {
        answer = [](QWidget* w) {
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
            if (auto* repeat = qobject_cast<QCheckBox*>(meas->Control(Model::IDC_REPEAT)); !repeat->isChecked())
                repeat->click();
            qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
            return true;
        };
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
    AnswerRepeatingMinute();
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
    EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_BUSY));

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
