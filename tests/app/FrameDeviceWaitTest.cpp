// Device work through the real frame as the operator meets it: a line of three network modules
// with an external bank in the filters folder, the frame as the kernel's notify window, the
// console as the program has it, the hardware manager's progress windows shown and the frame's
// timers running.
//
// Files opened while the devices are being set up and given their filter bank (an external bank
// chosen for every channel: every full set-up loads it into the modules again): "Открыть
// настройки" asked during the set-up and "Открыть..." asked while the bank upload's window is up
// each wait for the devices' work: the windows shown meanwhile run to their end, the frame keeps
// painting under the wait cursor and takes none of the operator's commands, and the file then opens
// as asked. A module renamed while such an opening waits: both go on.
//
// "Фильтры всем" from the channel sheet: the modules take the bank while the sheet refreshes its
// rows and the frame its commands' states. Both read the channels' settings on the window thread,
// under the lock that the handler of the modules' reports holds while it writes their lines. A bank
// chosen for the channels in the sheet reaches every module.
//
// The configuration wizard finished during a set-up waits for its end, and what the operator opens
// while an automatically restarted measurement is being set up is refused with its reason.
//
// A new measurement after a data file was opened puts the workstation's channels back without a
// channel count of its own for the frame: the open location asks nothing.
#include "FrameHarness.h"
#include "PlateLocation.h"

#include "../kernel/hardware/BankUpload.h"
#include "../kernel/hardware/FilterBankBytes.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "desk/HotKeyTable.h"
#include "desk/MeasHdrShow.h"
#include "kernel/KernelIds.h"
#include "kernel/Logger.h"
#include "kernel/hardware/Channel.h"
#include "kernel/setup/CfgCreateDlg.h"
#include "kernel/setup/ChanSetupMod.h"
#include "kernel/setup/GenChanSetupMod.h"
#include "kernel/setup/LoadAllDlg.h"
#include "kernel/setup/LoadDlg.h"
#include "location/LocStrings.h"
#include "windows/SdoMeasHdrShow.h"

#include <QCursor>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace
{

// One network device with a line of three modules.
constexpr const char* kOneLine = "[simulation]\ntransport = enhanced\n"
                                 "[device]\nkind = 6\ninput = 0\naddress = 1\nchannels = 3\n";
// The operator's hot key of the view bar (Ctrl+F5), a command the wait must not run.
constexpr UINT kViewBarCommand = 32861;

class DeviceWait : public FrameHarness
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpFrame(true, [this](CZelkorHard& maker) {
            ASSERT_EQ(ZKD_Sim_SetScenarioText(Scenario()), 0);
            // The bank of 100 to 200 kHz in the filters folder.
            filtersFolder = root + QStringLiteral("banks");
            ASSERT_TRUE(QDir().mkpath(filtersFolder));
            const std::vector<uint8_t> bank = fbtest::ModuleBank(100000, 200000);
            QFile f(filtersFolder + QStringLiteral("/band.flt"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(bank.data()), qint64(bank.size()));
            // The network device, reached at 10.0.0.1.
            std::vector<TAGNetDevice> net(1);
            std::memset(net.data(), 0, sizeof(TAGNetDevice));
            const uint8_t ip[4] = {10, 0, 0, 1};
            std::memcpy(net[0].bAddr, ip, 4);
            maker.SetNetDevices(net);
            GeneralRecord(maker);
            maker.m_General.bProtocol = 1;
            CopyWideToAnsi(root + QStringLiteral("report.txt"), maker.m_General.szProtocolFile,
                           int(sizeof maker.m_General.szProtocolFile));
            maker.SaveConfig(1);
        }));
        CLoadDlg::SetShowHeadless(true);
        CLoadDlg::SetEndPause(50);
        // The line is powered whenever a new measurement asks.
        boxes.answers.assign(16, IDYES);
        answer = [](QWidget* w) {
            if (auto* head = qobject_cast<CMeasHdrShow*>(w)) {
                head->findChild<QPushButton*>(QString::number(IDOK))->click();
                return true;
            }
            return false;
        };
        // The operator's hot key, active while the program is.
        const TAGHotKey key{0x74, CHotKeyTable::HOTKEYF_CONTROL, kViewBarCommand};
        kernel->UpdateConfigBlock(CHotKeyTable::kBlockId, &key, sizeof key);
        frame->InitHotKeys();
        frame->OnActivateApp(true);
        QApplication::setActiveWindow(frame.get());
    }
    void TearDown() override
    {
        FrameHarness::TearDown();
        CLoadDlg::SetShowHeadless(false);
        CLoadDlg::SetEndPause(2000);
    }

    // The devices' work an opening of settings or the wizard starts itself (the network device it
    // disconnected is connected and interrogated anew) runs to its end as the clock moves.
    bool OwnDeviceWorkOver()
    {
        return Run([&] { return !hard->IsChannelWorkRunning(); });
    }

    // The simulated devices.
    virtual const char* Scenario() const { return kOneLine; }
    // The general record's time-outs: the modules answer as the simulated clock moves, so no
    // wall-clock time-out may expire first.
    virtual void GeneralRecord(CZelkorHard& maker)
    {
        maker.m_General.nInfoTimeout = 60000;
        maker.m_General.nCmdTimeout = 60000;
    }

    // Times the modules reported the bank loaded.
    qsizetype Loaded() const
    {
        return hmtest::ProtocolText(root + QStringLiteral("report.txt"))
            .count(QStringLiteral("успешно загружен внешний фильтр <100 4000 200>"));
    }
    // The protocol's text so far.
    QString Protocol() const { return hmtest::ProtocolText(root + QStringLiteral("report.txt")); }
    // The console's lines so far (the last is the empty one the next line goes to).
    QStringList Console() const
    {
        const CConsoleText& text = kernel->m_pLogger->GetText();
        QStringList lines;
        for (int i = 0; i < text.GetLineCount(); ++i)
            lines << text.GetLine(i);
        return lines;
    }
    // The hardware manager's dated lines, each up to its first line break, sorted (lines of several
    // threads may go to the protocol and the console in different orders).
    static QStringList DatedLines(const QStringList& lines)
    {
        static const QRegularExpression dated(
            QStringLiteral("^\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\. "));
        QStringList found;
        for (const QString& l : lines)
            if (dated.match(l).hasMatch())
                found << l;
        found.sort();
        return found;
    }
    // Those of the protocol from a length of its text on.
    QStringList ProtocolLinesFrom(qsizetype mark) const
    {
        QString text = Protocol().mid(mark);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return DatedLines(text.split(QLatin1Char('\n')));
    }
    // Those of the console from a line on (without the manager's prefix).
    QStringList ConsoleLinesFrom(qsizetype mark) const
    {
        const QString prefix = QStringLiteral("ZELKORHARD:");
        QStringList lines;
        for (const QString& l : Console().mid(mark))
            if (l.startsWith(prefix))
                lines << l.mid(prefix.size());
        return DatedLines(lines);
    }
    std::vector<CChannel*> Channels() const
    {
        std::vector<CChannel*> chans;
        for (uint32_t c = 0; c < hard->GetMaxChannel(); ++c)
            chans.push_back(hard->GetChannel(c));
        return chans;
    }
    // The bank marked and chosen for every channel, into the configuration from which the next
    // set-up makes the channels.
    void ChooseTheBank()
    {
        const std::vector<SFilterBank> banks = hard->FilterBanks();
        ASSERT_EQ(banks.size(), 1u);
        hard->SetFilterLoadMarks({1});
        hmtest::ChooseBankForEveryChannel(*hard, banks[0]);
        hard->SaveConfig(1);
    }
    // Every channel's upload exchange has started and waits for its first time-out.
    static bool UploadWaiting(const std::vector<CChannel*>& chans)
    {
        return chans.size() == 3 && std::all_of(chans.begin(), chans.end(), [](CChannel* ch) {
                   return ch->m_bCmdRunning && ch->m_bTimerArmed && ch->m_nRetry == 0;
               });
    }

    // What the frame showed while a command of it waited for the devices' work.
    struct SSeen {
        std::atomic<bool> waitCursor{false}; // the wait cursor, no window of the wait's own being up
        bool arrowOverNew = false;           // the arrow while a progress window was up
        int paints = 0;                      // the frame painted
        std::atomic<bool> probed{false};     // the operator's click and hot key were tried
        int fileDialogs = -1;                // file prompts after the probes
        int viewBar = -1;                    // the view bar's state after the probes
    };

    // The frame's command, run while another thread drives the devices' work to its end: first
    // release() (false: the work is stopped), then (upload set) the bank upload in the fixed order
    // of UploadRounds, then the clock moved on for the devices switched off by the opening, until
    // the command returns. While the command runs, the frame is watched and (probe set) the
    // operator clicks the tool bar's "Открыть..." and presses the view bar's hot key once.
    void CommandDuringDeviceWork(UINT command, bool probe, const std::function<bool()>& release, SSeen* seen,
                                 bool upload = true)
    {
        std::string phase = "release";
        const auto work = [&] {
            if (!release())
                return false;
            if (!upload)
                return true;
            // The clock moves until the upload's exchanges (its window up: the set-up has made the
            // channels) wait for their time-outs.
            phase = "upload start";
            std::vector<CChannel*> chans;
            const DWORD start = platform::GetTickCount();
            while (hard->GetProgressWindow() == nullptr || !UploadWaiting(chans = Channels())) {
                if (platform::GetTickCount() - start > 20000)
                    return false;
                ZKD_Sim_Advance(10000);
                platform::MsgWaitForEvents({}, false, 2, true);
            }
            phase = "upload";
            return hmtest::ReaderDrained(*kernel) &&
                   hmtest::UploadRounds(*kernel, chans, [&] { return !hard->IsChannelWorkRunning(); });
        };
        QToolBar* bar = nullptr;
        for (QToolBar* b : frame->findChildren<QToolBar*>())
            if (b->widgetForAction(A(cmd::ID_DATA_OPEN)))
                bar = b;
        bool inCommand = false;
        // The frame's paints while the devices work.
        SPaints paints([&] { return inCommand && hard->IsChannelWorkRunning(); });
        frame->installEventFilter(&paints);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (!inCommand || !hard->IsChannelWorkRunning())
                return;
            const QCursor* cursor = QApplication::overrideCursor();
            const bool windowUp = QApplication::activeModalWidget() != nullptr;
            if (cursor && !windowUp && cursor->shape() == Qt::WaitCursor)
                seen->waitCursor = true;
            if (cursor && windowUp && cursor->shape() == Qt::ArrowCursor)
                seen->arrowOverNew = true;
            frame->update();
            // The probes go in once the frame's wait shows (no window of the wait's own up).
            if (probe && !seen->probed && cursor && cursor->shape() == Qt::WaitCursor && !windowUp && bar) {
                seen->probed = true;
                const int dialogs = fileDialogs;
                QTest::mouseClick(bar->widgetForAction(A(cmd::ID_DATA_OPEN)), Qt::LeftButton);
                QTest::keyClick(frame.get(), Qt::Key_F5, Qt::ControlModifier);
                seen->fileDialogs = fileDialogs - dialogs;
                seen->viewBar = frame->m_bViewBar;
            }
        });
        tick.start(5);
        const bool done = hmtest::CallWhileWorkIsDriven(*hard, work, [&] {
            inCommand = true;
            Command(command);
            inCommand = false;
        });
        frame->removeEventFilter(&paints);
        seen->paints = paints.paints;
        ASSERT_TRUE(done)
            << phase << "\n"
            << hmtest::ProtocolText(root + QStringLiteral("report.txt")).right(1500).toStdString();
    }

    // What the frame showed while a command of it waited for a set-up.
    struct SWaited {
        std::atomic<bool> waiting{false}; // the wait cursor, no window up, the set-up running
        uint32_t channels = 0;            // the channels then
    };
    // The frame's command, run while a set-up waits for the modules (the clock standing): once the
    // command waits for it (or has returned without waiting), another thread moves the clock until
    // the devices' work is over, and on until the command returns.
    void CommandDuringSetUp(UINT command, SWaited* waited)
    {
        const bool done = CommandWhileTheClockStands(command, waited->waiting, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            if (waited->waiting || !cursor || cursor->shape() != Qt::WaitCursor ||
                QApplication::activeModalWidget() || !hard->IsSetupRunning())
                return;
            waited->channels = hard->GetMaxChannel();
            waited->waiting = true;
        });
        ASSERT_TRUE(done)
            << hmtest::ProtocolText(root + QStringLiteral("report.txt")).right(1500).toStdString();
    }
    // The frame's command, chosen while the clock stands: look runs every 5 ms while the command
    // runs and sets waiting once the command waits for the devices' work; then another thread moves
    // the clock until that work is over, and on until the command returns; after runs once it has.
    // False when the work never ended.
    bool CommandWhileTheClockStands(UINT command, const std::atomic<bool>& waiting,
                                    const std::function<void()>& look, const std::function<void()>& after = {})
    {
        std::atomic<bool> returned{false};
        const auto work = [&] {
            return hmtest::PumpUntil([&] { return waiting.load() || returned.load(); }) &&
                   hmtest::PumpUntil([&] { return !hard->IsChannelWorkRunning(); },
                                     [] { ZKD_Sim_Advance(10000); });
        };
        bool inCommand = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (inCommand)
                look();
        });
        tick.start(5);
        return hmtest::CallWhileWorkIsDriven(*hard, work, [&] {
            inCommand = true;
            Command(command);
            inCommand = false;
            if (after)
                after();
            returned = true;
        });
    }
    // The clock moved only until a set-up runs and waits for the modules' answers; then, with the
    // clock standing, the measurement's worker that started the set-up is served to its end (until
    // it has returned, the measurement's commands wait). True when the set-up still waits then.
    bool SetUpWaitingWithNoWorker()
    {
        return Run([&] { return hard->IsSetupRunning(); }) &&
               hmtest::PumpUntil([&] { return frame->RunningWorkers() == 0; }) && hard->IsSetupRunning();
    }
    // New measurement, its set-up waiting for the modules.
    void NewMeasurementWaitingForTheModules()
    {
        ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
        Command(cmd::ID_NEW_MEAS);
        ASSERT_TRUE(SetUpWaitingWithNoWorker());
    }

    // The operator's "Фильтры всем" in the channel sheet ("Параметры каналов"): "Выбрать все" on
    // the main page, "Фильтры всем", the bank ticked, OK. The sheet stays open (its rows refresh with
    // the modules' reports) until closeWhen() holds; loading is set once the upload has started, and
    // each progress window that opens meanwhile is handed to watch. False for other windows.
    bool AnswerFiltersForAll(QWidget* w, std::atomic<bool>* loading, const std::function<bool()>& closeWhen,
                             const std::function<void(CLoadDlg*)>& watch)
    {
        if (auto* pick = qobject_cast<CLoadAllDlg*>(w)) {
            // The bank ticked, OK.
            EXPECT_EQ(pick->m_pList->count(), 1);
            if (pick->m_pList->count() == 1 && (pick->m_pList->item(0)->flags() & Qt::ItemIsEnabled))
                pick->m_pList->item(0)->setCheckState(Qt::Checked);
            for (QPushButton* b : pick->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK"))
                    b->click();
            return true;
        }
        if (auto* upload = qobject_cast<CLoadDlg*>(w)) {
            // The upload's window ends by the modules' work.
            watch(upload);
            return true;
        }
        auto* sheet = qobject_cast<CGenChanSetupMod*>(w);
        if (!sheet)
            return false;
        CChanSetupMod* page = sheet->MainPage();
        EXPECT_EQ(sheet->CurrentPage(), page);
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Выбрать все"))
                b->click();
        EXPECT_TRUE(page->m_pLoadAll->isVisible());
        EXPECT_TRUE(page->m_pLoadAll->isEnabled());
        page->m_pLoadAll->click();
        if (!hard->IsChannelWorkRunning()) {
            ADD_FAILURE() << "no upload started";
            sheet->reject();
            return true;
        }
        *loading = true;
        auto* close = new QTimer(sheet);
        QObject::connect(close, &QTimer::timeout, sheet, [sheet, close, closeWhen] {
            if (!closeWhen())
                return;
            close->stop();
            close->deleteLater();
            sheet->reject();
        });
        close->start(20);
        return true;
    }

private:
    // Counts a widget's paint events while when() holds.
    struct SPaints : QObject {
        explicit SPaints(std::function<bool()> fn) : when(std::move(fn)) {}
        std::function<bool()> when;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && when())
                ++paints;
            return false;
        }
    };
};

// A data file of an earlier run opened right after the start, while the line's channels are not
// made yet (the first set-up makes them), and a location on its channels: "Новое измерение" puts
// the workstation's own channel set back, none, without telling the frame; the frame learns the
// count from the set-up that follows, the same as the file's. The location asks nothing and stays.
TEST_F(DeviceWait, ANewMeasurementAfterADataFileKeepsTheLocationWithoutAQuestion)
{
    const QString data = Measure();
    ASSERT_FALSE(data.isEmpty()) << boxes.texts.join('|').toStdString();
    // The program ends and starts again.
    frame.reset();
    kernel.reset();
    kernel = std::make_unique<CKernel>();
    ASSERT_EQ(kernel->InitKernel(0, root + QStringLiteral("zelkor.cfg"), filtersFolder), 1);
    hard = kernel->GetHardPtr();
    ASSERT_TRUE(Run([&] {
        return hard->IsHardwareInitialised() && hard->RunningThreads() == 0 && kernel->IsEnableLogin(0);
    }));
    frame = std::make_unique<CMainFrame>(*kernel);
    ASSERT_TRUE(frame->LoadFrame());
    frame->resize(1400, 900);
    frame->show();
    ASSERT_EQ(kernel->H_GetMaxChannel(), 0u);

    ASSERT_EQ(frame->DataFileOpen(data, 0, 0), 1) << qPrintable(boxes.texts.join('|'));
    ASSERT_TRUE(Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile; }));
    ASSERT_EQ(kernel->H_GetMaxChannel(), 3u);
    const QString lfg = root + QStringLiteral("plate.lfg");
    ASSERT_TRUE(WritePlateLocation(lfg));
    ASSERT_EQ(frame->LocFileOpen(lfg, 0), 1) << qPrintable(boxes.texts.join('|'));
    ASSERT_TRUE(frame->IsLocationOpen());

    boxes.texts.clear();
    ASSERT_TRUE(Prepare()) << boxes.texts.join('|').toStdString();
    EXPECT_FALSE(boxes.texts.contains(zk::LoadString(zk::locstr::MISSING_CHANNELS)))
        << boxes.texts.join('|').toStdString();
    EXPECT_TRUE(frame->IsLocationOpen());
    EXPECT_EQ(kernel->H_GetMaxChannel(), 3u);
    EXPECT_EQ(frame->m_nMaxChannel, 3u);
    EXPECT_EQ(watcher.unanswered, 0);
}

TEST_F(DeviceWait, FilesOpenedWhileTheModulesAreSetUpAndGetTheirBankOpenOnceTheyAreDone)
{
    // A measurement on the line before any bank is chosen: its data file is opened later.
    const QString data = Measure();
    ASSERT_FALSE(data.isEmpty()) << boxes.texts.join('|').toStdString();
    ASSERT_EQ(Channels().size(), 3u);
    ASSERT_NO_FATAL_FAILURE(ChooseTheBank());
    // The upload's time-outs are the test's to give (UploadRounds).
    hard->m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    const QString cfg = root + QStringLiteral("line.cfg");
    ASSERT_EQ(kernel->DoSaveConfig(cfg), 1);
    const int viewBar = frame->m_bViewBar;

    // "Открыть..." of the data file while the next measurement's set-up waits for the modules
    // (the clock stands; no window is up yet): the file is read once the set-up and the bank
    // upload are over.
    ASSERT_NO_FATAL_FAILURE(NewMeasurementWaitingForTheModules());
    ASSERT_TRUE(Enabled(cmd::ID_DATA_OPEN));
    chooseFile = [&](bool open, const QString&) { return open ? data : QString(); };
    qsizetype loaded = Loaded();
    watcher.Clear();
    SSeen setUp;
    ASSERT_NO_FATAL_FAILURE(CommandDuringDeviceWork(
        cmd::ID_DATA_OPEN, true,
        [&] { return hmtest::PumpUntil([&] { return setUp.probed || !hard->IsSetupRunning(); }); }, &setUp));
    chooseFile = nullptr;
    ASSERT_TRUE(Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile; }));
    EXPECT_EQ(frame->m_strDataFile, data);
    // The modules got the bank before the file's settings replaced the channels.
    EXPECT_EQ(Loaded(), loaded + 3);
    EXPECT_FALSE(hard->IsChannelWorkRunning());
    EXPECT_EQ(hard->GetProgressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(watcher.Saw("CLoadDlg"));
    // Meanwhile: the wait cursor (the arrow over the upload's window), the frame painted, and
    // neither the click nor the hot key ran.
    EXPECT_TRUE(setUp.probed);
    EXPECT_TRUE(setUp.waitCursor);
    EXPECT_TRUE(setUp.arrowOverNew);
    EXPECT_GT(setUp.paints, 0);
    EXPECT_EQ(setUp.fileDialogs, 0);
    EXPECT_EQ(setUp.viewBar, viewBar);
    // The operator's commands work again afterwards.
    QApplication::setActiveWindow(frame.get());
    QTest::keyClick(frame.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_NE(frame->m_bViewBar, viewBar);

    // "Открыть настройки" while the bank upload's window of the measurement after is up: the
    // configuration is opened once the upload is over.
    ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
    ASSERT_NO_FATAL_FAILURE(ChooseTheBank());
    Command(cmd::ID_NEW_MEAS);
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && kernel->m_bStartAllowed != 0; }));
    ASSERT_TRUE(hmtest::ReaderDrained(*kernel));
    ASSERT_TRUE(hmtest::PumpUntil([&] { return UploadWaiting(Channels()); }))
        << hmtest::ProtocolText(root + QStringLiteral("report.txt")).right(2000).toStdString();
    ASSERT_NE(hard->GetProgressWindow(), nullptr);
    ASSERT_TRUE(Enabled(cmd::ID_OPEN_CONFIG));
    chooseFile = [&](bool open, const QString&) { return open ? cfg : QString(); };
    loaded = Loaded();
    SSeen upload;
    ASSERT_NO_FATAL_FAILURE(CommandDuringDeviceWork(
        cmd::ID_OPEN_CONFIG, false, [] { return true; }, &upload));
    chooseFile = nullptr;
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szConfigFile, 255), cfg);
    EXPECT_EQ(Loaded(), loaded + 3);
    EXPECT_TRUE(OwnDeviceWorkOver());
    EXPECT_EQ(hard->GetProgressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(upload.arrowOverNew);
    EXPECT_GT(upload.paints, 0);
    EXPECT_EQ(watcher.unanswered, 0);
}

// "Фильтры всем" as the operator gives it after a new measurement: "Параметры каналов", "Выбрать
// все", "Фильтры всем", the bank ticked, OK. The sheet stays open while the modules take the bank:
// each module report makes it refresh its rows (the channels' names are read under their settings
// lock), the frame's timer updates the commands' states (which read the channels' settings too),
// and the reports of the bank check are handled under that lock while their protocol lines go to
// the console. The upload's window runs to its end, every module holds the bank, every protocol
// line of the upload is on the console, and the frame paints meanwhile.
TEST_F(DeviceWait, FiltersForAllFromTheChannelSheetLoadTheBankIntoEveryModuleWhileTheProgramGoesOn)
{
    // Новое измерение, the line powered: the channels are set up without the bank.
    ASSERT_TRUE(Prepare()) << boxes.texts.join('|').toStdString();
    const std::vector<CChannel*> chans = Channels();
    ASSERT_EQ(chans.size(), 3u);
    const std::vector<SFilterBank> banks = hard->FilterBanks();
    ASSERT_EQ(banks.size(), 1u);
    ASSERT_EQ(Loaded(), 0);
    // The upload's time-outs are the test's to give (UploadRounds).
    hard->m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    // What the protocol and the console hold before: the clock stands, the manager's workers are
    // over, the reader is through and the console has shown every line.
    ASSERT_TRUE(hmtest::PumpUntil([&] { return hard->RunningThreads() == 0; }));
    ASSERT_TRUE(hmtest::ReaderDrained(*kernel));
    ASSERT_TRUE(hmtest::PumpUntil([&] { return kernel->m_pLogger->QueuedLines() == 0; }));
    const qsizetype protocolMark = Protocol().size();
    const qsizetype consoleMark = Console().size() - 1;

    std::atomic<bool> loading{false};
    QList<int> uploadEnds;
    answer = [&](QWidget* w) {
        return AnswerFiltersForAll(
            w, &loading, [this] { return !hard->IsChannelWorkRunning(); },
            [&uploadEnds](CLoadDlg* upload) {
                QObject::connect(upload, &QDialog::finished, [&uploadEnds](int r) { uploadEnds << r; });
            });
    };
    ASSERT_TRUE(Enabled(cmd::ID_SETUP_CHANNELS));
    watcher.Clear();
    SSeen seen;
    ASSERT_NO_FATAL_FAILURE(CommandDuringDeviceWork(
        cmd::ID_SETUP_CHANNELS, false, [&] { return hmtest::PumpUntil([&] { return loading.load(); }); },
        &seen));
    answer = nullptr;
    EXPECT_TRUE(watcher.Saw("CGenChanSetupMod"));
    EXPECT_TRUE(watcher.Saw("CLoadAllDlg"));
    EXPECT_EQ(uploadEnds, QList<int>{IDOK});
    EXPECT_FALSE(hard->IsChannelWorkRunning());
    EXPECT_EQ(hard->GetProgressWindow(), nullptr);
    // Every module holds the bank.
    EXPECT_EQ(Loaded(), 3);
    {
        const auto settings = CChannel::LockSettings();
        for (CChannel* ch : chans)
            EXPECT_TRUE(ch->HasFilterSet(banks[0])) << ch->m_nChannel;
    }
    // The protocol's lines of the upload are on the console too.
    ASSERT_TRUE(hmtest::PumpUntil([&] { return hard->RunningThreads() == 0; }));
    ASSERT_TRUE(hmtest::ReaderDrained(*kernel));
    ASSERT_TRUE(hmtest::PumpUntil([&] { return kernel->m_pLogger->QueuedLines() == 0; }));
    const QStringList written = ProtocolLinesFrom(protocolMark);
    EXPECT_EQ(written.filter(QStringLiteral("успешно загружен внешний фильтр <100 4000 200>")).size(), 3);
    EXPECT_EQ(ConsoleLinesFrom(consoleMark), written);
    // The frame painted while the modules worked.
    EXPECT_GT(seen.paints, 0);
    EXPECT_EQ(watcher.unanswered, 0);
}

// A module's controller renamed (its network device reports another name) while "Открыть
// настройки" waits for the next measurement's set-up: the rename is handled and written while the
// wait asks whether the devices still work, then the set-up ends and the configuration opens.
TEST_F(DeviceWait, AModuleRenamedWhileAConfigurationWaitsForTheSetUpIsTakenAndTheConfigurationOpens)
{
    const QString cfg = root + QStringLiteral("line.cfg");
    ASSERT_EQ(kernel->DoSaveConfig(cfg), 1);
    const QString renamed =
        QStringLiteral("В устройстве 10.0.0.1 по адресу 1 определен контроллер с именем: 07, новое имя: 07");
    ASSERT_EQ(Protocol().count(renamed), 0);

    // The set-up of the new measurement waits for the modules (the clock stands).
    ASSERT_NO_FATAL_FAILURE(NewMeasurementWaitingForTheModules());
    ASSERT_TRUE(Enabled(cmd::ID_OPEN_CONFIG));
    chooseFile = [&](bool open, const QString&) { return open ? cfg : QString(); };
    SSeen seen;
    std::atomic<bool> duringSetUp{false};
    ASSERT_NO_FATAL_FAILURE(CommandDuringDeviceWork(
        cmd::ID_OPEN_CONFIG, false,
        [&] {
            // Once the opening waits, the line's controller takes the name 7; its report is handled
            // with the clock standing, the set-up still waiting for the modules.
            if (!hmtest::PumpUntil([&] { return seen.waitCursor.load() || !hard->IsSetupRunning(); }) ||
                !hard->IsSetupRunning())
                return false;
            if (ZKD_Sim_RenameController(0, 1u << 16, 7) != 0)
                return false;
            if (!hmtest::PumpUntil([&] { return Protocol().contains(renamed); }, [] { ZKD_Sim_Advance(0); }))
                return false;
            duringSetUp = hard->IsSetupRunning();
            return hmtest::ReaderDrained(*kernel);
        },
        &seen, false));
    chooseFile = nullptr;
    EXPECT_TRUE(duringSetUp);
    EXPECT_EQ(Protocol().count(renamed), 1);
    ASSERT_TRUE(hmtest::PumpUntil([&] { return kernel->m_pLogger->QueuedLines() == 0; }));
    EXPECT_EQ(Console().filter(renamed).size(), 1);
    // The configuration opened once the set-up was over.
    EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szConfigFile, 255), cfg);
    EXPECT_TRUE(OwnDeviceWorkOver());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_GT(seen.paints, 0);
    EXPECT_EQ(watcher.unanswered, 0);
}

// The configuration wizard finished while a new measurement's set-up waits for the modules (one of
// them silent until the clock moves): its channels replace the set-up's only once the set-up is
// over, and the measurement then has to be prepared again (the set-up's end allowed the start for
// the channels it set up).
TEST_F(DeviceWait, TheWizardFinishedDuringASetUpLeavesTheChannelsAloneUntilTheSetUpEnds)
{
    ASSERT_FALSE(Measure().isEmpty()) << boxes.texts.join('|').toStdString();
    ASSERT_EQ(Channels().size(), 3u);
    ASSERT_NO_FATAL_FAILURE(NewMeasurementWaitingForTheModules());
    // "Создать настройки...": NXM-2 with one module on its first line, Завершить; OK in the
    // profiles dialog.
    int wizards = 0;
    answer = [&](QWidget* w) {
        wizards += qobject_cast<CCfgCreateDlg*>(w) ? 1 : 0;
        return FinishWizard(w, 4, 1);
    };
    ASSERT_TRUE(Enabled(cmd::ID_CREATE_CONFIG));
    SWaited waited;
    ASSERT_NO_FATAL_FAILURE(CommandDuringSetUp(cmd::ID_CREATE_CONFIG, &waited));
    EXPECT_EQ(wizards, 1);
    // The wizard waited with the set-up's channels in place.
    EXPECT_TRUE(waited.waiting);
    EXPECT_EQ(waited.channels, 3u);
    // Then its channel took their place, and the start waits for the next new measurement.
    EXPECT_TRUE(OwnDeviceWorkOver());
    EXPECT_EQ(hard->GetMaxChannel(), 1u);
    EXPECT_EQ(kernel->m_bStartAllowed, 0);
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(watcher.unanswered, 0);
}

// A measurement that restarts itself at its time limit: a settings file, a data file, an
// oscillogram file or the wizard's configuration chosen while the restart's set-up waits for the
// modules is not taken once the measurement has started again, and the operator is told why.
TEST_F(DeviceWait, WhatIsOpenedDuringAnAutomaticRestartIsRefusedWithItsReason)
{
    const QString data = Measure();
    ASSERT_FALSE(data.isEmpty()) << boxes.texts.join('|').toStdString();
    const QString sdo = QString(data).replace(QStringLiteral(".zkd"), QStringLiteral(".osc"));
    const QString cfg = root + QStringLiteral("line.cfg");
    ASSERT_EQ(kernel->DoSaveConfig(cfg), 1);
    // A measurement of one minute that restarts at its end.
    answer = [](QWidget* w) {
        auto* meas = qobject_cast<CMeasSumm*>(w);
        if (!meas)
            return false;
        using Model = CMeasSummModel;
        qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_HOURS))->setText(QStringLiteral("0"));
        qobject_cast<QLineEdit*>(meas->Control(Model::IDC_MEAS_MINUTES))->setText(QStringLiteral("1"));
        auto* repeat = qobject_cast<QCheckBox*>(meas->Control(Model::IDC_REPEAT));
        if (!repeat->isChecked())
            repeat->click();
        qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
        return true;
    };
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(Start());
    // The openings' dialogs are answered with OK, the wizard makes a board of 8 channels.
    answer = [](QWidget* w) {
        if (auto* head = qobject_cast<CMeasHdrShow*>(w)) {
            head->findChild<QPushButton*>(QString::number(IDOK))->click();
            return true;
        }
        if (auto* head = qobject_cast<CSdoMeasHdrShow*>(w)) {
            head->accept();
            return true;
        }
        return qobject_cast<CCfgCreateDlg*>(w) && FinishWizard(w, 2);
    };
    const QString wizardText = QString::fromUtf8(
        "Новые настройки не применены: идет измерение или чтение файла.\nСоздайте настройки после "
        "остановки комплекса или окончания чтения.");
    const struct {
        UINT command;
        QString file; // the file chosen; none for the wizard
    } cases[] = {
        {cmd::ID_OPEN_CONFIG, cfg},
        {cmd::ID_DATA_OPEN, data},
        {cmd::ID_SDO_OPEN, sdo},
        {cmd::ID_CREATE_CONFIG, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The time limit reached, the measurement stops and its restart's set-up waits.
        ASSERT_TRUE(SetUpWaitingWithNoWorker());
        ASSERT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
        ASSERT_TRUE(Enabled(c.command));
        chooseFile = [&](bool open, const QString&) { return open ? c.file : QString(); };
        boxes.Clear();
        const QString dataFile = frame->m_strDataFile;
        SWaited waited;
        ASSERT_NO_FATAL_FAILURE(CommandDuringSetUp(c.command, &waited));
        chooseFile = nullptr;
        EXPECT_TRUE(waited.waiting);
        EXPECT_EQ(boxes.texts,
                  QStringList{c.file.isEmpty() ? wizardText
                                               : zk::FormatString<ids::IDS_NOT_OPENED_MEAS_STARTED>(c.file)});
        // The restarted measurement runs with its channels and files.
        ASSERT_TRUE(
            Run([&] { return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING; }));
        EXPECT_EQ(hard->GetMaxChannel(), 3u);
        EXPECT_NE(frame->m_pDataFile, nullptr);
        EXPECT_NE(CopyAnsiToWide(frame->m_MeasData.szConfigFile, 255), cfg);
        EXPECT_EQ(frame->m_strDataFile, dataFile);
        EXPECT_EQ(kernel->m_bFileConfig, 0);
    }
    answer = nullptr;
    ASSERT_TRUE(Stop());
    EXPECT_EQ(watcher.unanswered, 0);
}

// The channel sheet on the line of three modules: the filter-loading dialog's mark is kept when the
// dialog is cancelled; the bank chosen for every channel then reaches every module once the sheet
// is closed with OK, its upload window's bar running to its end and the protocol naming each
// module; the next new measurement's set-up finds the bank in force.
TEST_F(DeviceWait, ABankChosenInTheChannelSheetReachesEveryModule)
{
    ASSERT_FALSE(Measure().isEmpty()) << boxes.texts.join('|').toStdString();
    ASSERT_EQ(Channels().size(), 3u);
    ASSERT_EQ(hard->FilterBanks().size(), 1u);
    ASSERT_EQ(hard->FilterBanks()[0].nFirstWord, 0u);
    // The upload's time-outs are the test's to give (UploadRounds).
    hard->m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    int loadAlls = 0;
    answer = [&](QWidget* w) {
        if (auto* loadAll = qobject_cast<CLoadAllDlg*>(w)) {
            // The bank ticked, then Отмена.
            ++loadAlls;
            if (loadAll->m_pList->count() > 0)
                loadAll->m_pList->item(0)->setCheckState(Qt::Checked);
            loadAll->reject();
            return true;
        }
        auto* sheet = qobject_cast<CGenChanSetupMod*>(w);
        if (!sheet)
            return false;
        CChanSetupMod* page = sheet->MainPage();
        // "Загрузить..." on the main page, then every channel given the bank.
        page->m_pLoadAll->click();
        page->List()->selectAll();
        int entry = -1;
        for (int i = 0; i < page->m_pTable->count(); ++i)
            if (page->m_pTable->itemText(i).contains(QStringLiteral("<4000>")))
                entry = page->m_pTable->itemData(i).toInt();
        EXPECT_GE(entry, 0) << "the bank is offered";
        page->ChooseFilterEntry(entry);
        sheet->accept();
        return true;
    };
    // The upload's window as it shows its bar.
    int percent = -1;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (auto* window = qobject_cast<CLoadDlg*>(QApplication::activeModalWidget()))
            if (window->Model().Mode() == CLoadProgress::LOAD_FILTERS)
                percent = std::max(percent, window->Model().Percent(0));
    });
    tick.start(2);
    const qsizetype loaded = Loaded();
    watcher.Clear();
    Command(cmd::ID_SETUP_CHANNELS);
    answer = nullptr;
    EXPECT_EQ(loadAlls, 1);
    EXPECT_EQ(hard->FilterBanks()[0].nFirstWord, 1u) << "the mark stays after Отмена";
    ASSERT_TRUE(hmtest::ReaderDrained(*kernel));
    ASSERT_TRUE(hmtest::UploadRounds(*kernel, Channels(), [&] {
        return !hard->IsChannelWorkRunning() && hard->GetProgressWindow() == nullptr;
    })) << hmtest::ProtocolText(root + QStringLiteral("report.txt")).right(1500).toStdString();
    EXPECT_EQ(Loaded(), loaded + 3);
    const QString protocol = hmtest::ProtocolText(root + QStringLiteral("report.txt"));
    for (int module = 1; module <= 3; ++module)
        EXPECT_TRUE(protocol.contains(
            QStringLiteral("В модуль %1 линия 1 вход 01 успешно загружен внешний фильтр <100 4000 200>")
                .arg(module)))
            << module;
    EXPECT_TRUE(watcher.Saw("CLoadDlg"));
    // The bar ran to the last acknowledgement (the window counts one step more than the modules
    // acknowledge, so that it ends only with the upload's end).
    EXPECT_GE(percent, 99);
    for (CChannel* ch : Channels())
        EXPECT_EQ(ch->m_nFilterBank, hard->FilterBanks()[0].nBank);

    // The next measurement's set-up gives the restarted modules the bank again, its window shown.
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(hmtest::ReaderDrained(*kernel));
    percent = -1;
    ASSERT_TRUE(hmtest::UploadRounds(*kernel, Channels(), [&] {
        return !hard->IsChannelWorkRunning() && hard->GetProgressWindow() == nullptr;
    })) << hmtest::ProtocolText(root + QStringLiteral("report.txt")).right(1500).toStdString();
    EXPECT_EQ(Loaded(), loaded + 6);
    EXPECT_GE(percent, 99);
    EXPECT_FALSE(hmtest::ProtocolText(root + QStringLiteral("report.txt"))
                     .contains(QStringLiteral("Нет статуса загрузки")));
    EXPECT_TRUE(Enabled(cmd::ID_START));
    EXPECT_EQ(watcher.unanswered, 0);
}

// The main window goes while the bank upload's window, its child, is up: the window goes with it,
// the upload's worker is let go, and the kernel ends without touching the window again.
TEST_F(DeviceWait, AnUploadWindowStillUpGoesWithTheMainWindow)
{
    ASSERT_FALSE(Measure().isEmpty()) << boxes.texts.join('|').toStdString();
    ASSERT_NO_FATAL_FAILURE(ChooseTheBank());
    // The upload's exchanges wait: nothing answers them while the clock stands.
    hard->m_General.nCmdTimeout = std::numeric_limits<uint16_t>::max();
    ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
    Command(cmd::ID_NEW_MEAS);
    ASSERT_TRUE(Run([&] { return frame->RunningWorkers() == 0 && kernel->m_bStartAllowed != 0; }));
    ASSERT_TRUE(hmtest::PumpUntil([&] { return UploadWaiting(Channels()); }));
    ASSERT_NE(hard->GetProgressWindow(), nullptr);
    QPointer<CLoadDlg> window = frame->findChild<CLoadDlg*>();
    ASSERT_NE(window, nullptr);

    frame.reset();
    EXPECT_TRUE(window.isNull());
    kernel.reset();
    EXPECT_EQ(platform::CWorkerThread::LiveCount(), 0u);
}

// ---- The general record as a new system writes it ------------------------------------------------

// The line of three modules with the general record a new system writes: the information packet
// time-out 1000 ms, the command confirmation time-out 5000 ms, three attempts.
class NewSystem : public DeviceWait
{
protected:
    void GeneralRecord(CZelkorHard& maker) override { maker.SetGeneralDefaults(); }

    // From here on the simulated clock runs in real time, as in the program: the modules answer
    // while the wall-clock time-outs of the exchanges and the windows run.
    static void RealTime() { ASSERT_EQ(ZKD_Sim_SetSpeed(1.0), 0); }
    // Serves messages until pred holds.
    static bool Serve(const std::function<bool()>& pred) { return hmtest::PumpUntil(pred); }
    // "Новое измерение" on the real-time clock, the line powered: true once passed() has held (the
    // start allowed by an earlier one may still be in force meanwhile), the start is allowed and the
    // devices' work (the bank's upload too) is over.
    bool PrepareInRealTime(const std::function<bool()>& passed = {})
    {
        if (!Serve([&] { return Enabled(cmd::ID_NEW_MEAS); }))
            return false;
        Command(cmd::ID_NEW_MEAS);
        if (passed && !Serve(passed))
            return false;
        return Serve([&] {
            return frame->RunningWorkers() == 0 && Enabled(cmd::ID_START) && !hard->IsChannelWorkRunning() &&
                   hard->GetProgressWindow() == nullptr;
        });
    }

    // How the bank upload's windows ended: the result, the bar shown then, and the modules that held
    // the bank by then.
    struct SUploadEnd {
        int result = -1;
        QString percent;
        qsizetype loaded = -1;
    };
    std::function<void(CLoadDlg*)> WatchUploads(QList<SUploadEnd>* ends)
    {
        return [this, ends](CLoadDlg* window) {
            if (window->Model().Mode() != CLoadProgress::LOAD_FILTERS)
                return;
            QObject::connect(window, &QDialog::finished, window, [this, window, ends](int r) {
                *ends << SUploadEnd{r, window->RowPercent(0), Loaded()};
            });
        };
    }
    static QString NoStatus() { return QStringLiteral("Нет статуса загрузки устройств!"); }

    // The channel and device lists while an opening waited, and whether it did.
    struct SWaitedForLogin {
        std::atomic<bool> waiting{false}; // the opening's wait, the line's power-on or login under way
        uint32_t channels = 0;
        bool loggedIn = false;        // the line's modules were seen logged in (or set up)
        bool replacedInLogin = false; // the channels were replaced before that
    };
    // "Новое измерение", the line powered: the clock then stands with the modules asked to
    // enable, their login not yet done.
    void NewMeasurementUntilThePowerIsOn()
    {
        ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
        Command(cmd::ID_NEW_MEAS);
        ASSERT_TRUE(Run([&] { return hard->GetDeviceState(0) == 5; }))
            << hmtest::ProtocolText(root + QStringLiteral("report.txt")).right(1500).toStdString();
        ASSERT_FALSE(hard->IsSetupRunning());
    }
    // The frame's command, chosen while the line's modules are enabled and logged in (the clock
    // standing): once the command waits for that work (its wait's cursor shown), another thread
    // moves the clock until the devices' work is over, and on until the command returns.
    void CommandDuringLogin(UINT command, SWaitedForLogin* waited)
    {
        const CChannel* first = hard->GetChannel(0);
        // The channels the login started with replaced before the modules were seen logged in (the
        // object first, then the state: a replacement after the login is seen with its state).
        const auto look = [&] {
            const bool replaced = hard->GetChannel(0) != first;
            const uint32_t state = hard->GetDeviceState(0);
            waited->loggedIn = waited->loggedIn || state == 7 || state == 3;
            waited->replacedInLogin = waited->replacedInLogin || (replaced && !waited->loggedIn);
            return state;
        };
        const bool done = CommandWhileTheClockStands(
            command, waited->waiting,
            [&] {
                const uint32_t state = look();
                if (waited->waiting || !QApplication::overrideCursor() || hard->IsSetupRunning() || state != 5)
                    return;
                waited->channels = hard->GetMaxChannel();
                waited->waiting = true;
            },
            look);
        ASSERT_TRUE(done)
            << hmtest::ProtocolText(root + QStringLiteral("report.txt")).right(1500).toStdString();
    }
};

// "Фильтры всем" with the time-outs a new system has: the upload's window stays up while the
// modules' exchanges wait out their command time-outs before the table goes out, shows the modules'
// acknowledgements and ends with the upload, its bar full; every module holds the bank and no line
// reports a device without status.
TEST_F(NewSystem, FiltersForAllRunTheirWindowToTheUploadsEnd)
{
    ASSERT_NO_FATAL_FAILURE(RealTime());
    ASSERT_TRUE(PrepareInRealTime()) << boxes.texts.join('|').toStdString();
    const std::vector<CChannel*> chans = Channels();
    ASSERT_EQ(chans.size(), 3u);
    const std::vector<SFilterBank> banks = hard->FilterBanks();
    ASSERT_EQ(banks.size(), 1u);
    ASSERT_EQ(Loaded(), 0);

    std::atomic<bool> loading{false};
    QList<SUploadEnd> ends;
    answer = [&](QWidget* w) {
        return AnswerFiltersForAll(
            w, &loading, [&] { return !ends.isEmpty() && !hard->IsChannelWorkRunning(); },
            WatchUploads(&ends));
    };
    ASSERT_TRUE(Enabled(cmd::ID_SETUP_CHANNELS));
    Command(cmd::ID_SETUP_CHANNELS);
    answer = nullptr;
    EXPECT_TRUE(loading);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].result, IDOK);
    EXPECT_EQ(ends[0].percent.toStdString(), "100");
    EXPECT_EQ(ends[0].loaded, 3);
    EXPECT_EQ(Loaded(), 3);
    {
        const auto settings = CChannel::LockSettings();
        for (CChannel* ch : chans)
            EXPECT_TRUE(ch->HasFilterSet(banks[0])) << ch->m_nChannel;
    }
    EXPECT_FALSE(Protocol().contains(NoStatus())) << Protocol().right(1500).toStdString();
    EXPECT_EQ(watcher.unanswered, 0);
}

// The bank chosen for the channels reaches the modules at the next new measurement's set-up, with
// the time-outs a new system has: its upload window runs to the upload's end, its bar full.
TEST_F(NewSystem, TheSetUpsUploadRunsItsWindowToTheUploadsEnd)
{
    ASSERT_NO_FATAL_FAILURE(RealTime());
    ASSERT_TRUE(PrepareInRealTime()) << boxes.texts.join('|').toStdString();
    ASSERT_EQ(Channels().size(), 3u);
    ASSERT_NO_FATAL_FAILURE(ChooseTheBank());
    const std::vector<SFilterBank> banks = hard->FilterBanks();
    QList<SUploadEnd> ends;
    const auto watch = WatchUploads(&ends);
    answer = [&](QWidget* w) {
        if (auto* window = qobject_cast<CLoadDlg*>(w)) {
            watch(window);
            return true;
        }
        return false;
    };
    ASSERT_TRUE(PrepareInRealTime([&] { return !ends.isEmpty(); })) << Protocol().right(1500).toStdString();
    answer = nullptr;
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].result, IDOK);
    EXPECT_EQ(ends[0].percent.toStdString(), "100");
    EXPECT_EQ(ends[0].loaded, 3);
    {
        const auto settings = CChannel::LockSettings();
        for (CChannel* ch : Channels())
            EXPECT_TRUE(ch->HasFilterSet(banks[0])) << ch->m_nChannel;
    }
    EXPECT_FALSE(Protocol().contains(NoStatus())) << Protocol().right(1500).toStdString();
    EXPECT_TRUE(Enabled(cmd::ID_START));
    EXPECT_EQ(watcher.unanswered, 0);
}

// A module that stays silent through "Фильтры всем" with the time-outs a new system has: the
// window waits while the other two take the bank, then ends with the protocol line of the device
// without status. The acknowledgements it never sent are not awaited by the next "Фильтры всем",
// the module answering again: that window's bar runs full as the module takes the bank.
TEST_F(NewSystem, AModuleSilentThroughTheUploadEndsItsWindowWithTheLine)
{
    ASSERT_NO_FATAL_FAILURE(RealTime());
    ASSERT_TRUE(PrepareInRealTime()) << boxes.texts.join('|').toStdString();
    const std::vector<CChannel*> chans = Channels();
    ASSERT_EQ(chans.size(), 3u);
    uint32_t input = 0;
    uint32_t address = 0;
    {
        const auto settings = CChannel::LockSettings();
        const TAGChanRecord& r = chans[1]->Rec();
        input = r.nInput;
        address = zk::hard::ChannelAddress(r);
    }
    ASSERT_EQ(ZKD_Sim_SetSilent(input, address, 1), 0);
    std::atomic<bool> loading{false};
    QList<SUploadEnd> ends;
    answer = [&](QWidget* w) {
        return AnswerFiltersForAll(
            w, &loading, [&] { return !ends.isEmpty(); }, WatchUploads(&ends));
    };
    Command(cmd::ID_SETUP_CHANNELS);
    answer = nullptr;
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].result, IDCANCEL);
    // The two modules that answer had the bank before the window ended.
    EXPECT_EQ(ends[0].loaded, 2);
    EXPECT_EQ(Protocol().count(QStringLiteral("Нет статуса загрузки устройств! код: 1.")), 1)
        << Protocol().right(1500).toStdString();

    // The module answers again; once the first upload has given it up, "Фильтры всем" once more.
    ASSERT_EQ(ZKD_Sim_SetSilent(input, address, 0), 0);
    ASSERT_TRUE(Serve([&] { return !hard->IsChannelWorkRunning(); }));
    ends.clear();
    answer = [&](QWidget* w) {
        return AnswerFiltersForAll(
            w, &loading, [&] { return !ends.isEmpty() && !hard->IsChannelWorkRunning(); },
            WatchUploads(&ends));
    };
    Command(cmd::ID_SETUP_CHANNELS);
    answer = nullptr;
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].result, IDOK);
    EXPECT_EQ(ends[0].percent.toStdString(), "100");
    EXPECT_EQ(ends[0].loaded, 3);
    EXPECT_EQ(Protocol().count(NoStatus()), 1) << Protocol().right(1500).toStdString();
    EXPECT_EQ(watcher.unanswered, 0);
}

// A device failing (its event without a failure type) while an opening or the wizard switches the
// devices off for the channels it replaces starts no set-up of the channels being replaced: the
// start waits for the next new measurement, which starts.
TEST_F(NewSystem, ADeviceFailingWhileAnOpeningSwitchesTheDevicesOffStartsNoSetUp)
{
    const QString cfg = root + QStringLiteral("line.cfg");
    ASSERT_EQ(kernel->DoSaveConfig(cfg), 1);
    const struct {
        UINT command;
        QString file; // the file chosen; none for the wizard
    } cases[] = {
        {cmd::ID_OPEN_CONFIG, cfg},
        {cmd::ID_CREATE_CONFIG, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(Prepare()) << boxes.texts.join('|').toStdString();
        ASSERT_NE(kernel->m_bStartAllowed, 0);
        bool failed = false;
        bool setUpStarted = false;
        answer = [&](QWidget* w) {
            auto* window = qobject_cast<CLoadDlg*>(w);
            if (window && window->Model().Mode() == CLoadProgress::LOAD_SWITCH_OFF) {
                // The line's controller reports itself not ready while its devices are switched off.
                if (!failed) {
                    failed = true;
                    hard->OnDriverError(0, 0x1013, 1u << 16, 0, 0);
                    setUpStarted = hard->IsSetupRunning();
                }
                return true;
            }
            return window != nullptr || FinishWizard(w, 4, 1);
        };
        chooseFile = [&](bool open, const QString&) { return open ? c.file : QString(); };
        ASSERT_TRUE(hmtest::CallWhileWorkIsDriven(
            *hard, [] { return true; }, [&] { Command(c.command); }));
        chooseFile = nullptr;
        answer = nullptr;
        EXPECT_TRUE(failed);
        EXPECT_FALSE(setUpStarted);
        EXPECT_FALSE(hard->IsSetupRunning());
        EXPECT_EQ(kernel->m_bStartAllowed, 0);
        EXPECT_FALSE(Enabled(cmd::ID_START));
        // The next new measurement logs the line in with the channels taken and starts.
        ASSERT_TRUE(Prepare()) << Protocol().right(1500).toStdString();
        ASSERT_TRUE(Start()) << Protocol().right(1500).toStdString();
        ASSERT_TRUE(Stop());
    }
    EXPECT_EQ(watcher.unanswered, 0);
}

// The line of three modules answering each command 2.5 s after it (so that its power-on and login
// last some seconds), with the general record a new system writes.
constexpr const char* kSlowLine = "[simulation]\ntransport = enhanced\nack_delay_ms = 2500\n"
                                  "[device]\nkind = 6\ninput = 0\naddress = 1\nchannels = 3\n";

class SlowLine : public NewSystem
{
protected:
    const char* Scenario() const override { return kSlowLine; }
};

// The configuration wizard, "Открыть настройки" and "Открыть..." chosen between the power question
// of a new measurement and the line's login: each waits for the login and the set-up it leads to,
// then does what was asked; the next new measurement and its start run.
TEST_F(SlowLine, WhatIsChosenWhileTheLineIsPoweredWaitsForItsLogin)
{
    const QString data = Measure();
    ASSERT_FALSE(data.isEmpty()) << boxes.texts.join('|').toStdString();
    const QString cfg = root + QStringLiteral("line.cfg");
    ASSERT_EQ(kernel->DoSaveConfig(cfg), 1);
    const struct {
        UINT command;
        QString file; // the file chosen; none for the wizard
    } cases[] = {
        {cmd::ID_CREATE_CONFIG, QString()},
        {cmd::ID_OPEN_CONFIG, cfg},
        {cmd::ID_DATA_OPEN, data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NO_FATAL_FAILURE(NewMeasurementUntilThePowerIsOn());
        answer = [](QWidget* w) {
            if (auto* head = qobject_cast<CMeasHdrShow*>(w)) {
                head->findChild<QPushButton*>(QString::number(IDOK))->click();
                return true;
            }
            // "Создать настройки...": NXM-2 with one module on its first line, Завершить.
            return FinishWizard(w, 4, 1);
        };
        chooseFile = [&](bool open, const QString&) { return open ? c.file : QString(); };
        SWaitedForLogin waited;
        ASSERT_NO_FATAL_FAILURE(CommandDuringLogin(c.command, &waited));
        chooseFile = nullptr;
        answer = nullptr;
        EXPECT_TRUE(waited.waiting);
        EXPECT_EQ(waited.channels, 3u);
        EXPECT_TRUE(waited.loggedIn);
        EXPECT_FALSE(waited.replacedInLogin);
        EXPECT_TRUE(OwnDeviceWorkOver());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        switch (c.command) {
        case cmd::ID_CREATE_CONFIG:
            // The wizard's channel took the place of the line's; the start waits for a new
            // measurement.
            EXPECT_EQ(hard->GetMaxChannel(), 1u);
            EXPECT_EQ(kernel->m_bStartAllowed, 0);
            break;
        case cmd::ID_OPEN_CONFIG:
            EXPECT_EQ(CopyAnsiToWide(frame->m_MeasData.szConfigFile, 255), cfg);
            break;
        default:
            ASSERT_TRUE(Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile; }));
            EXPECT_EQ(frame->m_strDataFile, data);
            break;
        }
        // The next new measurement logs the line in and starts.
        ASSERT_TRUE(Prepare()) << Protocol().right(1500).toStdString();
        EXPECT_EQ(hard->GetMaxChannel(), 3u);
        ASSERT_TRUE(Start()) << Protocol().right(1500).toStdString();
        ASSERT_TRUE(Stop());
    }
    EXPECT_FALSE(Protocol().contains(QStringLiteral("неисправен"))) << Protocol().right(1500).toStdString();
    EXPECT_EQ(watcher.unanswered, 0);
}

} // namespace
