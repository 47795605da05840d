// A measurement from the main frame's commands, end to end: the kernel on-line with the simulated
// board (known seed, the clock moved by hand), the frame offscreen, its dialogs and message boxes
// answered by the test. New measurement, start, markers, pause and continue, stop by the operator
// and by each limit; the measured-data and oscillogram files parsed back: common header, settings
// record with the operator's texts and the stop time, total and reason, the configuration image
// and the record stream or frames behind it; the command states per system state.
#include "BoxRecorder.h"
#include "MainFrame.h"
#include "MeasFiles.h"
#include "ZELKOR16RApp.h"

#include "desk/FieldEdit.h"
#include "desk/MarkerTextDlg.h"
#include "desk/MeasHdrShow.h"
#include "desk/MeasSumm.h"
#include "desk/MeasSummModel.h"
#include "driver/ZKD_Drv_M.h"
#include "kernel/ConfigMan.h"
#include "kernel/ConsoleText.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/KernelRecords.h"
#include "kernel/KernelTypes.h"
#include "kernel/Logger.h"
#include "kernel/RecordStream.h"
#include "kernel/SdoFrame.h"
#include "kernel/hardware/Channel.h"
#include "kernel/hardware/ZelkorHard.h"
#include "views/2DView.h"
#include "views/BarWnd.h"
#include "views/GraphWnd.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "platform/Dialogs.h"
#include "tests/common/SimBoardFixture.h"
#include "views/ScaleWnd.h"
#include "windows/2DLocalWnd.h"
#include "windows/FrequencyWnd.h"
#include "windows/HistWnd.h"
#include "windows/LocEventsWnd.h"
#include "windows/PostMan.h"
#include "windows/PostWnd.h"
#include "windows/SDOWnd.h"
#include "windows/SdoMeasHdrShow.h"

#include <QAction>
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace
{

using Model = CMeasSummModel;

constexpr uint32_t kSeed = 20251213;
// A hit limit the simulated board reaches within a few seconds, in the middle of a block.
constexpr int kHitLimit = 150;

template <class T> T At(const QByteArray& bytes, qsizetype offset)
{
    T t{};
    if (offset >= 0 && offset + qsizetype(sizeof(T)) <= bytes.size())
        std::memcpy(&t, bytes.constData() + offset, sizeof(T));
    return t;
}

// The length of a configuration image at offset (its index and block memory sizes), 0 when none.
qsizetype ImageLength(const QByteArray& bytes, qsizetype offset)
{
    if (At<uint32_t>(bytes, offset) != CConfigMan::kMagic)
        return 0;
    const uint32_t index = At<uint32_t>(bytes, offset + 12);
    const uint32_t memory = At<uint32_t>(bytes, offset + 100);
    const qsizetype length = 96 + qsizetype(index) + qsizetype(memory);
    return offset + length <= bytes.size() ? length : 0;
}

struct Stream {
    bool ok = false;
    std::map<uint16_t, int> kinds;
    std::vector<TAG_MARKER_OUT> markers;
    std::vector<TAG_MARKER_TEXT> texts;
};

// The record stream from offset to the end: every head's length must be its kind's.
Stream ParseStream(const QByteArray& bytes, qsizetype pos)
{
    Stream s;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 4)
            return s;
        const uint32_t head = At<uint32_t>(bytes, pos);
        const uint16_t kind = zk::records::RecordKindOf(head);
        const uint16_t length = zk::records::RecordLengthOf(head);
        if (length != zk::records::RecordLength(kind) || bytes.size() - pos - 4 < length)
            return s;
        ++s.kinds[kind];
        if (kind == zk::records::REC_MARKER)
            s.markers.push_back(At<TAG_MARKER_OUT>(bytes, pos + 4));
        if (kind == zk::records::REC_MARKER_TEXT)
            s.texts.push_back(At<TAG_MARKER_TEXT>(bytes, pos + 4));
        pos += 4 + length;
    }
    s.ok = true;
    return s;
}

// The oscillogram frames from offset to the end; -1 when a frame is cut.
int CountFrames(const QByteArray& bytes, qsizetype pos)
{
    int frames = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < qsizetype(sizeof(TAG_SDO_FRAME)))
            return -1;
        const uint32_t points = At<TAG_SDO_FRAME>(bytes, pos).nPoints;
        pos += qsizetype(sizeof(TAG_SDO_FRAME)) + qsizetype(points) * 2;
        if (pos > bytes.size())
            return -1;
        ++frames;
    }
    return frames;
}

// What the operator chooses in the new-measurement dialog.
struct Choice {
    bool data = true;
    bool sdo = true;
    int limit = Model::IDC_TIME_LIMIT; // the limit's check box
    int limitEdit = Model::IDC_MEAS_HOURS;
    QString limitValue = QStringLiteral("1");
};

class MeasCycle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_saved = QDir::currentPath();
        m_root = QDir(m_dir.path()).canonicalPath() + QLatin1Char('/');
        QDir::setCurrent(m_root);
        qunsetenv("ZK_SIM_SCENARIO");
        ZKD_Sim_Shutdown();
        if (const char* scenario = ScenarioText()) {
            ASSERT_EQ(ZKD_Sim_SetScenarioText(scenario), 0);
        }
        ASSERT_EQ(ZKD_Sim_SetSeed(kSeed), 0);
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);

        // The workstation's configuration: no protocol file, short information time-outs.
        {
            CKernel maker;
            maker.m_pConfigMan = new CConfigMan(&maker);
            maker.m_pHard = new CZelkorHard(&maker);
            maker.m_pHard->m_General.nInfoTimeout = 10;
            maker.m_pHard->m_General.nCmdAttempts = 1;
            const bool all = Configure(*maker.m_pHard);
            maker.m_pHard->SaveConfig(all ? 1 : 0);
            ASSERT_TRUE(maker.m_pConfigMan->SaveCfgFile(m_root + QStringLiteral("zelkor.cfg")));
        }
        kernel = std::make_unique<CKernel>();
        ASSERT_EQ(kernel->InitKernel(0, m_root + QStringLiteral("zelkor.cfg"), QString()), 1);
        ASSERT_EQ(kernel->IsOffline(), 0);
        hard = kernel->GetHardPtr();
        ASSERT_NE(hard, nullptr);
        ASSERT_TRUE(Run([&] { return hard->IsHardwareInitialised() && hard->RunningThreads() == 0; }));
        m_bCanLogIn = kernel->IsEnableLogin(0) != 0;
        // New measurement and Start are enabled only while the devices can be logged in.
        ASSERT_TRUE(m_bCanLogIn);

        m_savedNames = {g_strDataBaseName, g_strSdoBaseName};
        m_savedCounters = {g_nNumDataFile, g_nNumSdoFile};
        g_strDataBaseName = m_root + QStringLiteral("vessel");
        g_strSdoBaseName = g_strDataBaseName;
        g_nNumDataFile = 1;
        g_nNumSdoFile = 1;

        frame = std::make_unique<CMainFrame>(*kernel);
        ASSERT_TRUE(frame->LoadFrame());
        m_previousHook = platform::SetDialogHandler([this](QDialog& d) { return Answer(d); });
        boxes.texts.clear();
    }
    void TearDown() override
    {
        platform::SetDialogHandler(m_previousHook);
        if (kernel && kernel->GetSystemState() != SYS_STOPPED)
            // A failed test: the kernel lets go of the files first (the devices answer as the
            // clock runs).
            simtest::RunOnWorker([&] { kernel->H_StopSystem(); });
        frame.reset();
        kernel.reset();
        ZKD_Sim_Shutdown();
        g_strDataBaseName = m_savedNames.first;
        g_strSdoBaseName = m_savedNames.second;
        g_nNumDataFile = m_savedCounters.first;
        g_nNumSdoFile = m_savedCounters.second;
        QDir::setCurrent(m_saved);
    }

    // Another simulated system than the default board (null: the default).
    virtual const char* ScenarioText() const { return nullptr; }
    // Changes the workstation's configuration before it is saved; true to save all of its blocks
    // (the network devices among them).
    virtual bool Configure(CZelkorHard&) { return false; }

    // Serves messages while the simulated clock moves step microseconds at a time, until pred
    // holds or the simulated time runs out.
    bool Run(const std::function<bool()>& pred, uint32_t step = 20000, uint64_t maxSimUs = 300000000)
    {
        uint64_t simulated = 0;
        while (!pred()) {
            if (simulated > maxSimUs)
                return false;
            ZKD_Sim_Advance(step);
            simulated += step;
            platform::PumpMessages();
            QCoreApplication::processEvents();
            platform::MsgWaitForEvents({}, false, 1, true);
        }
        return true;
    }
    // Lets the simulated time pass.
    void Pass(uint64_t us, uint32_t step = 20000)
    {
        uint64_t passed = 0;
        Run(
            [&] {
                passed += step;
                return passed > us;
            },
            step);
    }

    QAction* A(UINT command) { return frame->Action(command); }
    bool Enabled(UINT command)
    {
        frame->UpdateCommandStates();
        return A(command)->isEnabled();
    }
    // The operator chooses a command (a disabled one does nothing). The idle update pass has run
    // before any input reaches the program, so the operator acts on the states as they are now
    // (the measurement workers change them in between).
    void Command(UINT command)
    {
        frame->UpdateCommandStates();
        A(command)->trigger();
    }

    // The frame's dialogs as the operator answers them.
    int Answer(QDialog& d)
    {
        if (auto* marker = dynamic_cast<CMarkerTextDlg*>(&d)) {
            markerTimes.push_back(marker->m_nTime);
            if (markerText.isEmpty())
                return IDCANCEL;
            marker->findChild<CFieldEdit*>(QString::number(CMarkerTextDlg::IDC_TEXT))->SetText(markerText);
            marker->findChild<QPushButton*>(QString::number(IDOK))->click();
            return marker->result() == QDialog::Accepted ? IDOK : IDCANCEL;
        }
        if (dynamic_cast<CSdoMeasHdrShow*>(&d)) {
            ++headerDialogs;
            return IDOK;
        }
        if (dynamic_cast<CMeasHdrShow*>(&d)) {
            ++headerDialogs;
            return IDOK; // a stored file's header: opened as it is
        }
        auto* meas = dynamic_cast<CMeasSumm*>(&d);
        if (!meas)
            return IDCANCEL;
        ++measDialogs;
        auto check = [&](int id, bool on) {
            auto* box = qobject_cast<QCheckBox*>(meas->Control(id));
            if (box->isChecked() != on)
                box->click();
        };
        auto edit = [&](int id, const QString& text) {
            qobject_cast<QLineEdit*>(meas->Control(id))->setText(text);
        };
        auto field = [&](int id, const QString& text) {
            static_cast<CFieldEdit*>(meas->Control(id))->SetText(text);
        };
        check(Model::IDC_NO_DATA, !choice.data);
        check(Model::IDC_NO_SDO, !choice.sdo);
        for (int id : {Model::IDC_TIME_LIMIT, Model::IDC_HIT_LIMIT, Model::IDC_COUNT_LIMIT,
                       Model::IDC_SIZE_LIMIT, Model::IDC_SDO_LIMIT})
            check(id, id == choice.limit);
        edit(Model::IDC_MEAS_HOURS, QStringLiteral("0"));
        edit(Model::IDC_MEAS_MINUTES, QStringLiteral("0"));
        edit(choice.limitEdit, choice.limitValue);
        field(Model::IDC_OBJECT, QStringLiteral("Сосуд Р-12"));
        field(Model::IDC_OPERATOR, QStringLiteral("Иванов И.И."));
        field(Model::IDC_REFERENCE, QStringLiteral("Протокол 7"));
        field(Model::IDC_COMMENT, QStringLiteral("Первое нагружение"));
        qobject_cast<QPushButton*>(meas->Control(IDOK))->click();
        return meas->result() == QDialog::Accepted ? IDOK : IDCANCEL;
    }

    // Every command goes through its menu action (enabled only while CKernel::IsEnableLogin(0)).
    bool CanLogIn() const { return m_bCanLogIn; }
    // New measurement → OK; true once the devices allow the start.
    bool Prepare()
    {
        const int dialogs = measDialogs;
        // After a stop the command comes back once the stop worker has finished.
        if (!Run([&] { return Enabled(cmd::ID_NEW_MEAS); }))
            return false;
        if (CanLogIn())
            Command(cmd::ID_NEW_MEAS);
        else
            frame->OnNewMeas();
        return Run([&] {
            return frame->RunningWorkers() == 0 && measDialogs > dialogs &&
                   (CanLogIn() ? Enabled(cmd::ID_START) : kernel->m_bStartAllowed != 0);
        });
    }
    // What the kernel shows when a step did not come: its words, the device states, the last
    // console lines and the message boxes.
    QString KernelState()
    {
        QString s =
            QStringLiteral(
                "state %1, oscillograph %2, start allowed %3, ready %4, login %5, threads %6, devices")
                .arg(kernel->GetSystemState())
                .arg(kernel->GetSdoState())
                .arg(kernel->m_bStartAllowed)
                .arg(kernel->m_bReady)
                .arg(kernel->IsEnableLogin(0))
                .arg(hard->RunningThreads());
        for (uint32_t d : hard->m_arDevStates)
            s += QStringLiteral(" %1").arg(d);
        const CConsoleText& console = kernel->m_pLogger->GetText();
        for (int i = std::max(0, console.GetLineCount() - 20); i < console.GetLineCount(); ++i)
            s += QStringLiteral("\n  ") + console.GetLine(i);
        for (const QString& t : boxes.texts)
            s += QStringLiteral("\n  box: ") + t;
        return s;
    }
    void ChooseStart()
    {
        if (CanLogIn())
            Command(cmd::ID_START);
        else
            frame->OnStart();
    }
    // Start; true once acquisition runs with the heads written.
    bool Start()
    {
        ChooseStart();
        return Run([&] {
            return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING &&
                   frame->m_strTitle.contains(QStringLiteral("Сбор данных"));
        });
    }
    // Start of a measurement a limit ends; true once the limit's stop has closed the files. The
    // limit may be reached before the start worker has returned: its stop then runs next in line,
    // so the running state with no worker need never be seen between the two.
    bool StartUntilTheLimitStops(uint32_t step = 20000)
    {
        ChooseStart();
        return Stopped(step);
    }
    // Waits until the stop worker has closed the files and returned.
    bool Stopped(uint32_t step = 20000)
    {
        return Run(
            [&] {
                return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_STOPPED &&
                       !frame->m_pDataFile && !frame->m_pSdoFile &&
                       !frame->m_strTitle.contains(QStringLiteral("Сбор данных"));
            },
            step);
    }
    // Every channel's first oscillograph on and recorded.
    void OscillographsOn()
    {
        for (uint32_t c = 0; c < hard->GetMaxChannel(); ++c)
            for (uint32_t p = 0; p < hard->GetChannel(c)->GetProfileCount(); ++p) {
                TAGOscSettings& o = hard->GetChannel(c)->Rec(p).Osc[0];
                o.bOn = 1;
                o.bRecord = 1;
            }
    }
    // The record's hit total must equal the hits in the stream, including the hits buffered
    // before the data file was attached and those arriving around the stop.
    void CompareTotal(const QString& what, int hits, uint32_t total)
    {
        const uint32_t expected = hits == 0 ? 0xFFFFFFFFu : uint32_t(hits);
        EXPECT_EQ(expected, total) << qPrintable(what);
    }
    QString Data(int n) const
    {
        return m_root + QStringLiteral("vessel#%1.zkd").arg(n, 2, 10, QLatin1Char('0'));
    }
    QString Sdo(int n) const
    {
        return m_root + QStringLiteral("vessel#%1.osc").arg(n, 2, 10, QLatin1Char('0'));
    }

    BoxRecorder boxes;
    std::unique_ptr<CKernel> kernel;
    CZelkorHard* hard = nullptr;
    std::unique_ptr<CMainFrame> frame;
    Choice choice;
    int measDialogs = 0;
    int headerDialogs = 0;
    QString markerText;
    std::vector<LONG> markerTimes;
    QString m_root;

private:
    QTemporaryDir m_dir;
    QString m_saved;
    bool m_bCanLogIn = false;
    platform::DialogHandler m_previousHook;
    std::pair<QString, QString> m_savedNames;
    std::pair<int, int> m_savedCounters;
};

} // namespace

// The first data window of a kind in the frame's MDI area.
template <class W> W* FindWindow(CMainFrame& frame)
{
    for (QMdiSubWindow* sub : frame.m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* w = dynamic_cast<W*>(sub->widget()))
            return w;
    return nullptr;
}

// Every measurement and every opened file starts the location windows afresh. The simulated plate's
// weld defect is located by a square of sensors (channels 1, 2, 5 and 6); the group has an
// accumulation window. The map of a live measurement does not keep the events of a file opened
// before it, and the accumulation window of a second measurement, started well after the first,
// counts its intervals from its own start, not from the first one's.
TEST_F(MeasCycle, EachMeasurementStartsItsLocationWindowsAfresh)
{
    CLocSetupData setup(1, 0, {QStringLiteral("1")});
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_strName = QStringLiteral("Plate");
    r.m_nLength = 2000;
    r.m_nWidth = 1000;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3000;
    r.m_nAntenna = ANTENNA_QUADS;
    r.m_nChannels = 4;
    r.m_aPoints = {{0, 0, 100, 100, 0}, {1, 0, 700, 100, 0}, {4, 0, 100, 900, 0}, {5, 0, 700, 900, 0}};
    r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 4, 5}, -1}};
    r.m_nZones = 1;
    r.m_PackFilter.nDuration = 1500;
    r.m_PackFilter.nDeadTime = 1;
    r.m_PackFilter.nMemberMode = 1;
    r.m_bAccumWindow = 1;
    setup.m_nSystemChannels = 8;
    setup.m_pGroups = {r};
    const QString lfg = m_root + QStringLiteral("plate.lfg");
    ASSERT_EQ(setup.SaveFile(lfg), 1);
    boxes.answers = {IDYES}; // the frame learns the channel count at the measurement
    ASSERT_EQ(frame->LocFileOpen(lfg, 0), 1) << qPrintable(boxes.texts.join('|'));
    auto* map = FindWindow<C2DLocalWnd>(*frame);
    auto* accum = FindWindow<CLocEventsWnd>(*frame);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(accum, nullptr);
    auto located = [&] { return map->m_pGraph->m_Loc.m_nLocPoints; };
    // The intervals the accumulation window holds (the lines of all channels have as many).
    auto intervals = [&] {
        std::vector<TAGLinePoint> points;
        int minMax[2] = {};
        unsigned n = 0;
        accum->m_pGraph->GetLineSeries(minMax, points, &n, 0);
        return n;
    };
    choice.sdo = false;

    // The first measurement: the defect is located.
    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    ASSERT_TRUE(Start());
    Pass(8000000);
    boxes.answers = {IDYES};
    Command(cmd::ID_STOP);
    ASSERT_TRUE(Stopped());
    const int live = located();
    ASSERT_GT(live, 0);

    // Its file opened: the map shows the file's events, as many as the measurement located.
    ASSERT_EQ(frame->DataFileOpen(Data(1), 0, 0), 1) << qPrintable(boxes.texts.join('|'));
    EXPECT_EQ(located(), live);
    // As if that file had been measured an hour before (the time origin the frame holds now).
    frame->m_MeasData.dwStartTime -= 3600;

    // A second measurement: prepared, the map is empty.
    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    EXPECT_EQ(located(), 0);
    uint64_t startedAt = 0, stoppedAt = 0;
    ZKD_Sim_GetTime(&startedAt);
    ASSERT_TRUE(Start());
    Pass(5000000);
    boxes.answers = {IDYES};
    Command(cmd::ID_STOP);
    ASSERT_TRUE(Stopped());
    ZKD_Sim_GetTime(&stoppedAt);
    // One-second intervals from its own start: the simulated seconds from the start to the stop
    // (five, and those the clock moved while the workers ran), not the hour since the file's start.
    const uint64_t measured = (stoppedAt - startedAt) / 1000000;
    EXPECT_GE(intervals(), 3u);
    EXPECT_LE(intervals(), measured + 2);
    EXPECT_GT(located(), 0);
}

// The noise statistics the noise-level control judges the channels by: on the simulated plate every
// channel's background wanders from one interval to the next, so no channel's spread over the
// control's window reads 0.00 dB while the others read about a decibel (which named the quiet
// channels as faulty).
TEST_F(MeasCycle, EveryChannelsNoiseSpreadIsMeasured)
{
    choice.sdo = false;
    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    ASSERT_TRUE(Start());
    Pass(35000000); // more than the 32 levels of the control's window
    for (UINT c = 0; c < hard->GetMaxChannel(); ++c) {
        float mean = 0, meanDb = 0, spread = 0, spreadDb = 0;
        ASSERT_EQ(kernel->D_GetNoiseStatistics(c, 32, &mean, &meanDb, &spread, &spreadDb), 1);
        EXPECT_GT(spreadDb, 0.1f) << "channel " << c + 1 << ": mean " << meanDb << " dB";
        EXPECT_LT(spreadDb, 3.0f) << "channel " << c + 1;
    }
    boxes.answers = {IDYES};
    Command(cmd::ID_STOP);
    ASSERT_TRUE(Stopped());
}

TEST_F(MeasCycle, AMeasurementFromTheFramesCommands)
{
    // Stopped, nothing prepared.
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_FALSE(Enabled(cmd::ID_STOP));
    EXPECT_FALSE(Enabled(cmd::ID_PAUSE));
    EXPECT_FALSE(Enabled(cmd::ID_MARKER));

    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    EXPECT_TRUE(QFile::exists(Data(1)));
    EXPECT_TRUE(QFile::exists(Sdo(1)));
    EXPECT_EQ(QFileInfo(Data(1)).size(), 0);

    ASSERT_TRUE(Start());
    EXPECT_EQ(frame->m_strTitle, frame->m_strBaseTitle + QStringLiteral("- Сбор данных - ") + Data(1));
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_TRUE(Enabled(cmd::ID_STOP));
    EXPECT_TRUE(Enabled(cmd::ID_PAUSE));
    EXPECT_TRUE(Enabled(cmd::ID_MARKER));
    EXPECT_FALSE(A(cmd::ID_PAUSE)->isChecked());
    const qsizetype streamAt = qsizetype(frame->m_nDataFileLength);
    EXPECT_GT(streamAt, 3960);

    Pass(3000000);
    // A marker with a text, one without.
    markerText = QStringLiteral("Трещина");
    Command(cmd::ID_MARKER);
    markerText.clear();
    Pass(1000000);
    Command(cmd::ID_MARKER);
    EXPECT_EQ(frame->m_arrMarkerText, QStringList({QStringLiteral("Трещина"), QString()}));
    ASSERT_EQ(markerTimes.size(), 2u);
    EXPECT_GE(markerTimes[1], markerTimes[0]);

    // Pause and continue.
    const QString running = frame->m_strTitle;
    Command(cmd::ID_PAUSE);
    ASSERT_TRUE(Run([&] {
        return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_PAUSED && frame->m_bPaused;
    })) << "frame workers " << frame->RunningWorkers() << ", frame paused " << frame->m_bPaused << ", "
        << qPrintable(KernelState());
    ASSERT_TRUE(Run([&] { return frame->m_strTitle == running + QStringLiteral(" - КОМПЛЕКС В ПАУЗЕ "); }));
    EXPECT_TRUE(Enabled(cmd::ID_PAUSE));
    EXPECT_TRUE(A(cmd::ID_PAUSE)->isChecked());
    EXPECT_TRUE(Enabled(cmd::ID_STOP));
    EXPECT_FALSE(Enabled(cmd::ID_START));
    Pass(2000000);
    Command(cmd::ID_PAUSE);
    // The continuation is done when its worker has returned: until then the measurement's commands wait.
    ASSERT_TRUE(Run([&] {
        return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING && frame->m_strTitle == running;
    }));
    EXPECT_TRUE(Enabled(cmd::ID_PAUSE));
    EXPECT_FALSE(A(cmd::ID_PAUSE)->isChecked());
    Pass(3000000);

    // The operator stops.
    boxes.answers = {IDYES};
    Command(cmd::ID_STOP);
    ASSERT_TRUE(Stopped());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Вы действительно хотите завершить сбор данных?"));
    EXPECT_EQ(frame->m_strTitle, frame->m_strBaseTitle + QStringLiteral("- ") + Data(1));
    EXPECT_EQ(g_nNumDataFile, 2);
    EXPECT_EQ(g_nNumSdoFile, 2);
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_FALSE(Enabled(cmd::ID_STOP));
    EXPECT_FALSE(Enabled(cmd::ID_PAUSE));
    EXPECT_FALSE(Enabled(cmd::ID_MARKER));

    // The measured-data file.
    const MeasFile d = ReadMeasFile(Data(1), true);
    ASSERT_TRUE(d.ok);
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_EQ(+d.header.dwMagic, 0xAA551313u);
    EXPECT_EQ(+d.header.dwKind, 0xAA01u);
    EXPECT_EQ(+d.header.dwVersion, 43u);
    EXPECT_EQ(d.header.dwFlags & 1u, 1u);
    EXPECT_EQ(+d.header.dwContrVersion, kernel->GetContrVersion());
    // The operator's texts at their offsets of the record (the record begins at 96).
    EXPECT_EQ(CopyAnsiToWide(d.bytes.constData() + 96 + 8, 255), QStringLiteral("Сосуд Р-12"));
    EXPECT_EQ(CopyAnsiToWide(d.bytes.constData() + 96 + 263, 255), QStringLiteral("Иванов И.И."));
    EXPECT_EQ(CopyAnsiToWide(d.bytes.constData() + 96 + 518, 255), QStringLiteral("Протокол 7"));
    EXPECT_EQ(At<uint32_t>(d.bytes, 96 + 776), 17u);
    EXPECT_EQ(CopyAnsiToWide(d.bytes.constData() + 96 + 780, 1000), QStringLiteral("Первое нагружение"));
    EXPECT_EQ(d.DataName(), Data(1));
    EXPECT_EQ(d.SdoName(), Sdo(1));
    EXPECT_NE(+d.rec.dwStartTime, 0u);
    EXPECT_GE(+d.rec.dwStopTime, +d.rec.dwStartTime);
    EXPECT_EQ(+d.rec.dwStopReason, STOP_BY_OPERATOR);
    // The configuration image at 3960, then the record stream.
    const qsizetype image = ImageLength(d.bytes, 3960);
    ASSERT_GT(image, 0);
    EXPECT_EQ(3960 + image, streamAt);
    const Stream s = ParseStream(d.bytes, 3960 + image);
    ASSERT_TRUE(s.ok);
    const int hits = s.kinds.count(zk::records::REC_HIT) ? s.kinds.at(zk::records::REC_HIT) : 0;
    EXPECT_GT(hits, 0);
    EXPECT_NE(+d.rec.dwHitTotal, 0xFFFFFFFFu);
    CompareTotal(QStringLiteral("stopped by the operator"), hits, d.rec.dwHitTotal);
    // The markers: two time markers, one text.
    ASSERT_EQ(s.markers.size(), 2u);
    EXPECT_EQ(s.markers[0].dwNumber, 0u);
    EXPECT_EQ(s.markers[1].dwNumber, 1u);
    ASSERT_EQ(s.texts.size(), 1u);
    EXPECT_EQ(s.texts[0].dwNumber, 0u);
    EXPECT_EQ(CopyAnsiToWide(s.texts[0].szText, 68), QStringLiteral("Трещина"));

    // The oscillogram file: the same record, the summary, the same image at 4044.
    const MeasFile o = ReadMeasFile(Sdo(1), false);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(+o.header.dwKind, 0xAA02u);
    EXPECT_EQ(+o.header.dwVersion, 22u);
    EXPECT_EQ(+o.rec.dwStopTime, +d.rec.dwStopTime);
    EXPECT_EQ(+o.rec.dwHitTotal, +d.rec.dwHitTotal);
    EXPECT_EQ(+o.sdo.dwFrameHeaderSize, 160u);
    EXPECT_EQ(+o.sdo.dwBufSize, kernel->H_GetOscSize());
    // Its own image (the blocks were saved again for it), the frames behind it.
    const qsizetype sdoImage = ImageLength(o.bytes, 4044);
    ASSERT_GT(sdoImage, 0);
    EXPECT_EQ(CountFrames(o.bytes, 4044 + sdoImage), int(o.sdo.dwFrames));
}

TEST_F(MeasCycle, EachLimitStopsTheMeasurementWithItsReason)
{
    struct Case {
        const char* name;
        int limit, edit;
        const char* value;
        bool oscillograph;
        uint32_t reason;
        const char* message;
        uint32_t step; // simulated microseconds per step
    };
    const Case cases[] = {
        {"hits", Model::IDC_HIT_LIMIT, Model::IDC_MAX_HITS, "40", false, STOP_BY_HITS,
         "Указанное число импульсов получено.\nКомплекс остановлен!", 20000},
        {"file size", Model::IDC_SIZE_LIMIT, Model::IDC_MAX_FILE_SIZE, "70", false, STOP_BY_FILE_SIZE,
         "Указанный размер файла достигнут.\nКомплекс остановлен!", 50000},
        {"oscillograms", Model::IDC_SDO_LIMIT, Model::IDC_MAX_SDO, "3", true, STOP_BY_SDO_COUNT,
         "Указанное число осциллограмм получено.\nКомплекс остановлен!", 20000},
        {"time", Model::IDC_TIME_LIMIT, Model::IDC_MEAS_MINUTES, "1", false, STOP_BY_TIME,
         "Время измерения истекло.\nКомплекс остановлен!", 200000},
    };
    int n = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choice = Choice();
        choice.limit = c.limit;
        choice.limitEdit = c.edit;
        choice.limitValue = QString::fromUtf8(c.value);
        if (c.oscillograph)
            OscillographsOn();
        ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
        const int shown = int(boxes.texts.size());
        if (c.oscillograph) {
            // Nothing is recorded before the recording is switched on: the measurement runs till then.
            ASSERT_TRUE(Start()) << qPrintable(KernelState());
            ASSERT_TRUE(Enabled(cmd::ID_OSC_START));
            Command(cmd::ID_OSC_START);
            ASSERT_TRUE(Run([&] { return kernel->GetSdoState() == 1; }));
            ASSERT_TRUE(Enabled(cmd::ID_OSC_RECORD));
            Command(cmd::ID_OSC_RECORD);
            frame->UpdateCommandStates();
            EXPECT_TRUE(A(cmd::ID_OSC_RECORD)->isChecked());
            ASSERT_TRUE(Stopped(c.step)) << "the limit never stopped the measurement: "
                                         << qPrintable(KernelState());
        } else {
            ASSERT_TRUE(StartUntilTheLimitStops(c.step)) << "the limit never stopped the measurement: "
                                                         << qPrintable(KernelState());
        }
        ASSERT_GT(boxes.texts.size(), shown);
        EXPECT_EQ(boxes.texts.last(), QString::fromUtf8(c.message));

        const MeasFile d = ReadMeasFile(Data(n), true);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(+d.rec.dwStopReason, c.reason);
        const qsizetype image = ImageLength(d.bytes, 3960);
        ASSERT_GT(image, 0);
        const Stream s = ParseStream(d.bytes, 3960 + image);
        ASSERT_TRUE(s.ok);
        const int hits = s.kinds.count(zk::records::REC_HIT) ? s.kinds.at(zk::records::REC_HIT) : 0;
        CompareTotal(QString::fromUtf8(c.name), hits, d.rec.dwHitTotal);
        if (c.reason == STOP_BY_HITS) {
            EXPECT_GE(hits, 40);
        }
        if (c.reason == STOP_BY_FILE_SIZE) {
            EXPECT_GE(d.bytes.size(), 70000);
        }

        const MeasFile o = ReadMeasFile(Sdo(n), false);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(+o.rec.dwStopReason, c.reason);
        const int frames = CountFrames(o.bytes, 4044 + ImageLength(o.bytes, 4044));
        EXPECT_EQ(frames, int(o.sdo.dwFrames));
        if (c.oscillograph) {
            EXPECT_GE(frames, 3);
        }
        ++n;
        EXPECT_EQ(g_nNumDataFile, n);
    }
}

TEST_F(MeasCycle, NewMeasurementAndStartNeedTheDevicesLoggedIn)
{
    ASSERT_TRUE(CanLogIn());
    EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
    EXPECT_FALSE(Enabled(cmd::ID_START));
    ASSERT_TRUE(Prepare());
    EXPECT_TRUE(Enabled(cmd::ID_START));
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Enabled(cmd::ID_START));
    EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
    // A new measurement while running asks, then restarts with the next files.
    boxes.answers = {IDYES};
    Command(cmd::ID_NEW_MEAS);
    // The files belong to the workers while one runs; workers start only on this thread, so
    // with none running they can be looked at.
    ASSERT_TRUE(Run([&] {
        return frame->RunningWorkers() == 0 && frame->m_pDataFile &&
               frame->m_pDataFile->fileName() == Data(2);
    }));
    EXPECT_EQ(boxes.texts.last(),
              QStringLiteral("Вы действительно хотите завершить сбор данных и запустить новое измерение?"));
    // The kernel's start notice starts the next measurement.
    ASSERT_TRUE(Run([&] {
        return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING &&
               frame->m_bHaveDataHeader;
    }));
    const MeasFile d = ReadMeasFile(Data(1), true);
    ASSERT_TRUE(d.ok);
    EXPECT_NE(+d.rec.dwStopTime, 0u);
    boxes.answers = {IDYES};
    const bool stopEnabled = Enabled(cmd::ID_STOP);
    Command(cmd::ID_STOP);
    ASSERT_TRUE(Stopped()) << "stop enabled " << stopEnabled << ", pause " << Enabled(cmd::ID_PAUSE) << ": "
                           << qPrintable(KernelState());
    EXPECT_TRUE(Enabled(cmd::ID_NEW_MEAS));
    EXPECT_FALSE(Enabled(cmd::ID_START));
}

// How the measurement of the live-window check ends: the operator stops it, or a hit limit does
// (inside a block: the stop's last block delivers the hits after the last completed one).
enum class End { Operator, HitLimit };

void PrintTo(End e, std::ostream* os)
{
    *os << (e == End::Operator ? "the operator" : "a hit limit");
}

class LiveWindows : public MeasCycle, public ::testing::WithParamInterface<End>
{
};

TEST_P(LiveWindows, HoldWhatTheDataFileHoldsAndItsOpeningShowsAgain)
{
    // The desktop: hit totals against time, the hit bar, time against amplitude and an amplitude
    // histogram of all channels, opened before the measurement is prepared.
    ASSERT_EQ(frame->ShowWindowType(8, 1), 0);
    ASSERT_EQ(frame->ShowWindowType(7, 1), 0);
    CPostWin post;
    post.nX = 1;
    post.nY = 5;
    CHistWin hist;
    hist.nX = 5;
    hist.fStepX = 2.0f;
    hist.bSummed = 1;
    frame->PostMan()->ApplyDescriptors({post}, {hist});
    choice.sdo = false;

    // With ZK_LIVE_SHOT naming a file, the desktop is shown and pictured while it measures.
    const QString shot = qEnvironmentVariable("ZK_LIVE_SHOT");
    if (!shot.isEmpty()) {
        frame->resize(1500, 950);
        frame->show();
        frame->m_pMdiArea->tileSubWindows();
    }
    if (GetParam() == End::HitLimit) {
        choice.limit = Model::IDC_HIT_LIMIT;
        choice.limitEdit = Model::IDC_MAX_HITS;
        choice.limitValue = QString::number(kHitLimit);
    }
    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    if (GetParam() == End::HitLimit) {
        ASSERT_TRUE(StartUntilTheLimitStops())
            << "the limit never stopped the measurement: " << qPrintable(KernelState());
        EXPECT_EQ(boxes.texts.last(), QStringLiteral("Указанное число импульсов получено.\nКомплекс остановлен!"));
    } else {
        ASSERT_TRUE(Start());
        Pass(6000000);
        if (!shot.isEmpty())
            frame->grab().save(shot);
        boxes.answers = {IDYES};
        Command(cmd::ID_STOP);
        ASSERT_TRUE(Stopped());
    }

    // The hits of the data file, and the measurement record in its configuration image.
    const MeasFile d = ReadMeasFile(Data(1), true);
    ASSERT_TRUE(d.ok);
    if (GetParam() == End::HitLimit) {
        EXPECT_EQ(+d.rec.dwStopReason, STOP_BY_HITS);
    }
    const qsizetype image = ImageLength(d.bytes, 3960);
    ASSERT_GT(image, 0);
    {
        CKernel reader;
        reader.m_pConfigMan = new CConfigMan(&reader);
        QFile f(Data(1));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(f.seek(3960));
        ASSERT_TRUE(reader.m_pConfigMan->ReadCfgFile(&f));
        UINT len = 0;
        const auto* rec = static_cast<const TAG_MEAS_HEADER*>(reader.GetBlockPtr_T(25, &len));
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(len, sizeof(TAG_MEAS_HEADER));
        // The operator's entries of the measurement dialog.
        EXPECT_EQ(CopyAnsiToWide(rec->szObject, 255), QStringLiteral("Сосуд Р-12"));
        EXPECT_EQ(std::memcmp(rec, &frame->m_MeasData, offsetof(TAG_MEAS_HEADER, dwStartTime)), 0);
    }
    const uint32_t channels = kernel->H_GetMaxChannel();
    ASSERT_GT(channels, 0u);
    std::vector<std::vector<TAG_EV_DATA_OUT>> hits(channels);
    std::vector<uint32_t> averagedHits(channels, 0); // the hit counts of the averaged records
    std::vector<uint64_t> lastAvgUs(channels, 0);     // the end of each channel's last averaged interval
    std::vector<uint64_t> firstAvgUs(channels, 0);    // the end of its first one
    std::vector<uint32_t> firstHits(channels, 0);     // and that interval's hit count
    const auto us = [](const TAG_AETIME& t) { return uint64_t(t.nSec) * 1000000u + t.nMicroSec; };
    for (qsizetype pos = 3960 + image; pos + 4 <= d.bytes.size();) {
        const uint32_t head = At<uint32_t>(d.bytes, pos);
        const uint16_t kind = zk::records::RecordKindOf(head);
        const uint16_t length = zk::records::RecordLengthOf(head);
        ASSERT_LE(pos + 4 + length, d.bytes.size());
        if (kind == zk::records::REC_HIT) {
            const auto h = At<TAG_EV_DATA_OUT>(d.bytes, pos + 4);
            ASSERT_LT(h.wChannel, channels);
            hits[h.wChannel].push_back(h);
        } else if (kind == zk::records::REC_AVG) {
            auto a = At<TAG_EV_AVG_OUT>(d.bytes, pos + 4);
            ASSERT_LT(a.wChannel, channels);
            averagedHits[a.wChannel] += kernel->ExtractAvData(&a, 0);
            lastAvgUs[a.wChannel] = std::max(lastAvgUs[a.wChannel], us(a.Time));
            if (firstAvgUs[a.wChannel] == 0) {
                firstAvgUs[a.wChannel] = us(a.Time);
                firstHits[a.wChannel] = kernel->ExtractAvData(&a, 0);
            }
        }
        pos += 4 + length;
    }
    size_t total = 0;
    for (const auto& c : hits)
        total += c.size();
    ASSERT_GT(total, 0u);

    // The hit bars and the last values of the hit-total lines: every channel's hits, those of the
    // intervals its device reported and those after its last report (the interval the stop cut
    // short), which the stop's last block adds.
    auto* bars = qobject_cast<CBarWnd*>(frame->FindWindowByType(7));
    auto* lines = qobject_cast<C2DView*>(frame->FindWindowByType(8));
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->m_pGraph->m_Lines.Count(), channels);
    auto lastTotals = [&] {
        std::vector<uint32_t> last(channels, 0);
        for (uint32_t c = 0; c < channels; ++c) {
            const TAGGraphLine& line = lines->m_pGraph->m_Lines[c];
            if (line.nCount > 0)
                last[c] = uint32_t(line.pValues[line.nCount - 1]);
        }
        return last;
    };
    std::vector<uint32_t> fileTotals(channels, 0);
    for (uint32_t c = 0; c < channels; ++c)
        fileTotals[c] = uint32_t(hits[c].size());
    // A device counts a hit in the interval in which it crosses the threshold and sends its record
    // when it has ended: every hit of the file before the last reported interval's end is counted
    // by the reports, and a hit still ringing when the devices stop is counted and never written
    // (one per channel, as a channel measures one hit at a time). The devices also start a moment
    // before the kernel takes its start time: the hits of that moment are counted in a channel's
    // first interval and never reach the kernel (more of them on a busy machine). So the windows
    // show every hit of the file, and those.
    auto count = [&](uint32_t c, uint64_t end) {
        return uint32_t(std::count_if(hits[c].begin(), hits[c].end(),
                                      [&](const TAG_EV_DATA_OUT& h) { return us(h.Time) < end; }));
    };
    for (uint32_t c = 0; c < channels; ++c) {
        const uint32_t covered = count(c, lastAvgUs[c]);
        const uint32_t cut = fileTotals[c] - covered;
        EXPECT_EQ(uint32_t(bars->m_pBars[c]), averagedHits[c] + cut) << c;
        EXPECT_LE(covered, averagedHits[c]) << c;
        const uint32_t first = count(c, firstAvgUs[c]);
        const uint32_t early = firstHits[c] > first ? firstHits[c] - first : 0;
        EXPECT_GE(uint32_t(bars->m_pBars[c]), fileTotals[c] + early) << c;
        EXPECT_LE(uint32_t(bars->m_pBars[c]), fileTotals[c] + early + 1) << c;
        const TAGGraphLine& line = lines->m_pGraph->m_Lines[c];
        ASSERT_GT(line.nCount, 0u);
        EXPECT_EQ(uint32_t(line.pValues[line.nCount - 1]), uint32_t(bars->m_pBars[c])) << c;
    }

    // The correlation window: one point per hit, time in thousandths of a second from the start
    // and the amplitude in tenths of a dB, on the hit's channel row.
    ASSERT_EQ(frame->PostMan()->m_arrPostWnd.size(), 1u);
    CPostWnd* pw = frame->PostMan()->m_arrPostWnd[0];
    const uint32_t origin = frame->m_MeasData.dwStartTime;
    for (uint32_t c = 0; c < channels; ++c) {
        const TAGGraphRow& row = pw->m_pGraph->m_Rows[c];
        ASSERT_EQ(size_t(row.nCount), hits[c].size()) << c;
        for (size_t i = 0; i < hits[c].size(); ++i) {
            const TAG_EV_DATA_OUT& h = hits[c][i];
            const double t = ((double(h.Time.nSec) - origin) + h.Time.nMicroSec / 1000000.0) / 0.001;
            const double a = kernel->Calc_Exact_Amp_dB(const_cast<TAG_EV_DATA_OUT*>(&h)) / 0.1;
            EXPECT_NEAR(row.pPoints[i].x, t, 1e-6) << c << " " << i;
            EXPECT_NEAR(row.pPoints[i].y, a, 1e-6) << c << " " << i;
        }
    }

    // The histogram: every hit in the 2 dB bin of its amplitude, all channels in one row.
    ASSERT_EQ(frame->PostMan()->m_arrHistWnd.size(), 1u);
    CHistWnd* hw = frame->PostMan()->m_arrHistWnd[0];
    std::map<uint32_t, int64_t> bins;
    for (const auto& c : hits)
        for (const TAG_EV_DATA_OUT& h : c) {
            const int64_t v = std::llround(kernel->Calc_Exact_Amp_dB(const_cast<TAG_EV_DATA_OUT*>(&h)) * 1000);
            ++bins[(uint32_t(v) / 2000) * 2000];
        }
    const TAGGraphRow& hrow = hw->m_pGraph->m_Rows[0];
    std::map<uint32_t, int64_t> shown;
    for (uint32_t i = 0; i < hrow.nCount; ++i)
        shown[uint32_t(hrow.pPoints[i].x)] += int64_t(hrow.pPoints[i].y);
    EXPECT_EQ(shown, bins);
    EXPECT_EQ(hw->m_nCounted, total);

    // Opening the data file refills the same windows with the values they showed live: the
    // correlation and histogram windows with the same points, the hit bars and hit-total lines with
    // every hit the file holds (live they also counted the devices' hits the kernel never took).
    std::vector<std::vector<std::pair<double, double>>> livePoints(channels);
    for (uint32_t c = 0; c < channels; ++c) {
        const TAGGraphRow& row = pw->m_pGraph->m_Rows[c];
        for (uint32_t i = 0; i < row.nCount; ++i)
            livePoints[c].emplace_back(row.pPoints[i].x, row.pPoints[i].y);
    }
    ASSERT_EQ(frame->DataFileOpen(Data(1), 0, 0), 1) << qPrintable(boxes.texts.join('|'));
    EXPECT_EQ(headerDialogs, 1);
    EXPECT_EQ(kernel->m_bFileLoaded, 1);
    for (uint32_t c = 0; c < channels; ++c)
        EXPECT_GT(lines->m_pGraph->m_Lines[c].nCount, 0u) << c;
    EXPECT_EQ(lastTotals(), fileTotals);
    for (uint32_t c = 0; c < channels; ++c) {
        EXPECT_EQ(uint32_t(bars->m_pBars[c]), fileTotals[c]) << c;
        const TAGGraphRow& row = pw->m_pGraph->m_Rows[c];
        ASSERT_EQ(size_t(row.nCount), livePoints[c].size()) << c;
        for (uint32_t i = 0; i < row.nCount; ++i) {
            EXPECT_NEAR(row.pPoints[i].x, livePoints[c][i].first, 1e-6) << c << " " << i;
            EXPECT_NEAR(row.pPoints[i].y, livePoints[c][i].second, 1e-6) << c << " " << i;
        }
    }
    std::map<uint32_t, int64_t> reopened;
    for (uint32_t i = 0; i < hrow.nCount; ++i)
        reopened[uint32_t(hrow.pPoints[i].x)] += int64_t(hrow.pPoints[i].y);
    EXPECT_EQ(reopened, bins);
    if (GetParam() == End::HitLimit) {
        EXPECT_GE(total, size_t(kHitLimit));
    }
}

INSTANTIATE_TEST_SUITE_P(MeasCycle, LiveWindows, ::testing::Values(End::Operator, End::HitLimit),
                         [](const ::testing::TestParamInfo<End>& info) {
                             return std::string(info.param == End::Operator ? "Operator" : "HitLimit");
                         });

TEST_F(MeasCycle, AStopWhileTheOscillographRecordsAndTheFramesSpectrumShowsTheSourcesCarrier)
{
    // The oscillogram and spectrum windows of every channel's first oscillograph.
    ASSERT_EQ(frame->ShowWindowType(101, 1), 0);
    ASSERT_EQ(frame->ShowWindowType(151, 1), 0);
    auto* osc = qobject_cast<CSDOWnd*>(frame->FindWindowByType(101));
    auto* spectrum = qobject_cast<CSpectrWnd*>(frame->FindWindowByType(151));
    ASSERT_NE(osc, nullptr);
    ASSERT_NE(spectrum, nullptr);
    OscillographsOn();
    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Enabled(cmd::ID_OSC_START));
    Command(cmd::ID_OSC_START);
    ASSERT_TRUE(Run([&] { return kernel->GetSdoState() == 1; }));
    Command(cmd::ID_OSC_RECORD);
    Pass(2000000);
    // Stopped while the oscillograph still records.
    ASSERT_EQ(kernel->GetSdoState(), 1u);
    boxes.answers = {IDYES};
    Command(cmd::ID_STOP);
    ASSERT_TRUE(Stopped()) << "the measurement did not stop: " << qPrintable(KernelState());

    // The oscillogram file: its first frame in the windows, the spectrum's peak at the simulated
    // sources' carrier (150 kHz).
    const MeasFile o = ReadMeasFile(Sdo(1), false);
    ASSERT_TRUE(o.ok);
    ASSERT_GT(+o.sdo.dwFrames, 0u);
    ASSERT_EQ(frame->SdoFileOpen(Sdo(1), 0), 1) << qPrintable(boxes.texts.join('|'));
    // The first frame of the first oscillogram window's channel.
    uint32_t first = 0;
    while (first < frame->m_nOscFrames && frame->m_arOscFrames[first].nWindow != 1)
        ++first;
    ASSERT_LT(first, frame->m_nOscFrames);
    ASSERT_EQ(frame->LoadNumOSC(QString(), first, 0), 1);
    auto shown = [&] {
        for (const CFrequencyCalc::SResult& r : spectrum->m_arResults)
            if (r.nPeak > 0)
                return true;
        return false;
    };
    ASSERT_TRUE(Run(shown, 20000, 1000000));
    ASSERT_GT(osc->m_nRecords, 0u);
    ASSERT_FALSE(spectrum->m_arResults.empty());
    bool peak = false;
    for (const CFrequencyCalc::SResult& r : spectrum->m_arResults)
        peak = peak || std::abs(r.dPeakFreq - 150.0) <= 5.0;
    EXPECT_TRUE(peak) << spectrum->m_arResults.front().dPeakFreq;

    // ZK_SHOTS=<folder> keeps a picture of both windows.
    const QString shots = qEnvironmentVariable("ZK_SHOTS");
    if (!shots.isEmpty()) {
        for (CMyWnd* w : {static_cast<CMyWnd*>(osc), static_cast<CMyWnd*>(spectrum)}) {
            w->Frame()->resize(700, 450);
            w->Frame()->show();
        }
        QCoreApplication::processEvents();
        osc->Frame()->grab().save(shots + QStringLiteral("/oscillogram.png"));
        spectrum->Frame()->grab().save(shots + QStringLiteral("/spectrum.png"));
    }

    // The arrival marker of a velocity measurement's far sensor, moved by the operator in the
    // window, shifts that sensor's time alone.
    ASSERT_EQ(osc->m_bLocation, 0);
    kernel->ClearVelTimes();
    kernel->m_nVelChannel[0] = 7;
    kernel->m_nVelChannel[1] = 0;
    osc->MoveArrivalMarker(0, 250);
    TAG_AETIME nearTime{}, farTime{};
    kernel->VelTimes(&nearTime, &farTime);
    EXPECT_EQ(farTime.nMicroSec, 250);
    EXPECT_EQ(nearTime.nMicroSec, 0);
    kernel->m_nVelChannel[0] = 0;
}

namespace
{

// Two network devices on the enhanced transport (inputs 0 and 1), a line of three modules each,
// AE sources on both lines, and the link of the second device lost 12 s after the transport opened
// (and back 5 s later).
constexpr const char* kTwoNetworkLines = R"([simulation]
transport = enhanced
seed = 7
[object]
width = 3
height = 1
[device]
kind = 6
input = 0
address = 1
channels = 3
noise_uv = 0.5
ch1 = 0.25, 0.5
ch2 = 0.75, 0.5
ch3 = 1.25, 0.5
[device]
kind = 6
input = 1
address = 1
channels = 3
noise_uv = 0.5
ch1 = 1.75, 0.5
ch2 = 2.25, 0.5
ch3 = 2.75, 0.5
[source]
x = 0.6
y = 0.4
rate = 15
amplitude = 85
[source]
x = 2.2
y = 0.4
rate = 15
amplitude = 85
[outage]
input = 1
at = 40
back = 45
)";

class LostLink : public MeasCycle
{
protected:
    const char* ScenarioText() const override { return kTwoNetworkLines; }
    bool Configure(CZelkorHard& hard) override
    {
        std::vector<TAGNetDevice> list(2);
        for (int i = 0; i < 2; ++i) {
            std::memset(&list[size_t(i)], 0, sizeof(TAGNetDevice));
            const uint8_t ip[4] = {10, 0, 0, uint8_t(i + 1)};
            std::memcpy(list[size_t(i)].bAddr, ip, 4);
        }
        hard.SetNetDevices(list);
        // The modules' controllers answer the kernel's questions as the test moves the clock: the
        // kernel's wait for an answer (on the real clock) is long, as in the other tests of network
        // modules. (A wait of 10 ms ran out on a loaded machine, a controller's capabilities were
        // taken without its report, and its line logged one module too many.)
        hard.m_General.nInfoTimeout = 60000;
        return true;
    }
};

} // namespace

// A measurement started from the frame on the network modules; the second network device loses
// its link while the measurement runs. The kernel stops it (reason 6), the operator is asked
// whether to connect again (no), and the files are left whole: the data file's record says why it
// stopped and counts the hits its stream holds, and the oscillogram file holds its frames.
TEST_F(LostLink, ARunningMeasurementStopsAsksAndLeavesItsFilesWhole)
{
    OscillographsOn();
    boxes.answers = {IDYES}; // power the lines
    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    ASSERT_EQ(hard->GetMaxChannel(), 6u) << qPrintable(KernelState());
    ASSERT_TRUE(Start()) << qPrintable(KernelState());
    uint64_t now = 0;
    ZKD_Sim_GetTime(&now);
    // The link goes at 40 s: well after the start however long the workers took (the clock moves
    // while the window thread serves them).
    ASSERT_LT(now, 38000000u) << "the link must be lost while the measurement runs";
    Command(cmd::ID_OSC_START);
    ASSERT_TRUE(Run([&] { return kernel->GetSdoState() == 1; }));
    Command(cmd::ID_OSC_RECORD);

    // The link goes; the measurement stops by itself and the question follows.
    boxes.answers = {IDNO};
    const QString question = QStringLiteral("Потеряна связь с сетевым устройством: 10.0.0.2! Измерение "
                                            "остановлено!\n Попытаться восстановить связь?");
    ASSERT_TRUE(Run([&] {
        return boxes.texts.contains(question) && frame->RunningWorkers() == 0 &&
               kernel->GetSystemState() == SYS_STOPPED && !frame->m_pDataFile && !frame->m_pSdoFile;
    })) << qPrintable(KernelState());
    ZKD_Sim_GetTime(&now);
    EXPECT_GE(now, 40000000u);
    EXPECT_EQ(boxes.texts.count(question), 1);
    EXPECT_FALSE(Enabled(cmd::ID_STOP));

    // The data file: stopped because the link was lost; its record counts the hits of its stream.
    const MeasFile d = ReadMeasFile(Data(1), true);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(+d.rec.dwStopReason, STOP_BY_LINK_LOST);
    EXPECT_GE(+d.rec.dwStopTime, +d.rec.dwStartTime);
    const qsizetype image = ImageLength(d.bytes, 3960);
    ASSERT_GT(image, 0);
    const Stream s = ParseStream(d.bytes, 3960 + image);
    ASSERT_TRUE(s.ok);
    const int hits = s.kinds.count(zk::records::REC_HIT) ? s.kinds.at(zk::records::REC_HIT) : 0;
    EXPECT_GT(hits, 50);
    CompareTotal(QStringLiteral("stopped by the lost link"), hits, d.rec.dwHitTotal);
    // The oscillogram file: the same record, its frames whole.
    const MeasFile o = ReadMeasFile(Sdo(1), false);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(+o.rec.dwStopReason, STOP_BY_LINK_LOST);
    EXPECT_EQ(+o.rec.dwHitTotal, +d.rec.dwHitTotal);
    const qsizetype sdoImage = ImageLength(o.bytes, 4044);
    ASSERT_GT(sdoImage, 0);
    EXPECT_GT(int(o.sdo.dwFrames), 0);
    EXPECT_EQ(CountFrames(o.bytes, 4044 + sdoImage), int(o.sdo.dwFrames));
}

// ---- every data window against the simulation's hit list ----------------------------------------------

namespace
{

// A board of four channels, two sources emitting every 50 ms from 10.3 s to 12.7 s of simulated
// time (the measurement runs by then however slowly the machine brings it up, and no hit rings in
// the interval the stop cuts short); quiet channels; no radio stations, no parametric input.
constexpr const char* kWindowBoard = R"([simulation]
seed = 31
transport = controller
interval_ms = 1000
[object]
shape = plate
width = 2
height = 1
velocity = 3000
attenuation = 6
[device]
kind = 3
channels = 4
noise_uv = 8
ch1 = 0.2, 0.2
ch2 = 1.8, 0.2
ch3 = 1.8, 0.8
ch4 = 0.2, 0.8
[source]
x = 0.6
y = 0.4
period = 0.05
amplitude = 82
spread = 4
start = 10.3
stop = 12.7
[source]
x = 1.5
y = 0.6
period = 0.05
amplitude = 76
spread = 4
rise_us = 10
decay_us = 150
start = 10.325
stop = 12.7
)";

class WindowTruth : public MeasCycle
{
protected:
    const char* ScenarioText() const override { return kWindowBoard; }
};

// What one channel's hits of one device interval make, from the simulation's list of hits.
struct SInterval {
    int n = 0;
    double amp = 0, rise = 0, duration = 0, counts = 0, energy = 0;
    uint16_t maxAmp = 0;
};

// The extremes of an interval: the first hit of the largest amplitude and the first of the most
// counts, (amplitude, counts).
struct SExtremes {
    std::pair<uint16_t, uint16_t> loudest{0, 0}, busiest{0, 0};
};

} // namespace

// Every built-in data window the factory makes is open during one measurement; after the stop,
// each shows what the simulated board's hits make, computed here from the simulation's own list
// of hits (interval by interval of the device's clock): hit counts, sums, averages and extremes
// through the windows' formulas, amplitudes and energies converted by the kernel's functions. The
// noise windows show the level of the simulated background (three standard deviations of the
// scenario's 8 uV: its mean over the measurement within 1 dB, each interval within the level's
// wander); the threshold and gain windows stay empty while
// measuring (their rows are filled from stored files only) and show the channels' settings once
// the data file is opened; the board sends no service data, RMS or ASL values, and no channel has
// a parametric input on: those windows show 0.
TEST_F(WindowTruth, EveryDataWindowTypeShowsWhatTheSimulatedHitsMake)
{
    const int types[] = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 14, 17, 18,  20,  26,  28, 29,
                         30, 32, 39, 41, 42, 43, 44, 45, 46, 48, 49, 50, 200, 201, 202, 203};
    for (int t : types)
        ASSERT_EQ(frame->ShowWindowType(t, 1), 0) << t;
    choice.sdo = false;
    ASSERT_EQ(ZKD_Sim_SetHitLog(1), 0);
    ASSERT_TRUE(Prepare()) << qPrintable(KernelState());
    ASSERT_TRUE(Start());
    Pass(14600000); // the sources emit from 10.3 to 12.7 s after the start
    boxes.answers = {IDYES};
    Command(cmd::ID_STOP);
    ASSERT_TRUE(Stopped());
    const uint32_t channels = kernel->H_GetMaxChannel();
    ASSERT_EQ(channels, 4u);

    // The simulation's hits, interval by interval of the device's clock (old record form: time in
    // milliseconds at 10 and microseconds at 8), as the kernel takes their fields.
    std::map<std::pair<uint32_t, int>, SInterval> truth; // (channel, interval)
    std::map<std::pair<uint32_t, int>, SExtremes> extremes;
    uint32_t logged = 0;
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, nullptr, 0, &logged), 0);
    std::vector<ZKD_SIM_HIT> log(logged);
    ASSERT_EQ(ZKD_Sim_GetHitLog(0, log.data(), logged, &logged), 0);
    for (const ZKD_SIM_HIT& e : log) {
        uint16_t w[16];
        std::memcpy(w, e.record, sizeof w);
        const uint32_t c = w[0] - 1u;
        ASSERT_LT(c, channels);
        const uint64_t us = (uint64_t(w[5]) | (uint64_t(w[6]) << 16)) * 1000 + w[4];
        const int k = int(us / 1000000);
        TAG_EV_DATA_OUT h{};
        h.wChannel = uint16_t(c);
        h.wAmp = w[8];
        h.wDuration = w[7] ? w[7] : 1;
        h.wFlags = 0; // a board's extension word is not taken (the kernel's rule for older modules)
        h.wRiseTime = w[9];
        h.wCounts = w[10];
        h.wEnergy[0] = w[11];
        h.wEnergy[1] = w[12];
        h.wEnergy[2] = w[13];
        SInterval& s = truth[{c, k}];
        ++s.n;
        s.amp += h.wAmp;
        s.rise += kernel->ExtractData(&h, 16);
        s.duration += kernel->ExtractData(&h, 15);
        s.counts += kernel->ExtractData(&h, 17);
        s.energy += zk::records::ConvertEnergy(h, false);
        s.maxAmp = std::max(s.maxAmp, h.wAmp);
        SExtremes& x = extremes[{c, k}];
        if (h.wAmp > x.loudest.first)
            x.loudest = {h.wAmp, h.wCounts};
        if (h.wCounts > x.busiest.second)
            x.busiest = {h.wAmp, h.wCounts};
    }
    ASSERT_GT(log.size(), 300u);

    UINT count = 0, mantissa = 0, measTime = 0, decimals = 0;
    kernel->D_GetAvgParam(&count, &mantissa, &measTime, &decimals);
    const double xFactor = std::pow(10.0, -int(decimals));
    auto line = [&](int type, uint32_t c) -> const TAGGraphLine& {
        auto* v = qobject_cast<C2DView*>(frame->FindWindowByType(type));
        EXPECT_NE(v, nullptr) << type;
        return v->m_pGraph->m_Lines[c];
    };
    auto factor = [&](int type) {
        return qobject_cast<C2DView*>(frame->FindWindowByType(type))->m_pScaleY->m_dLabelFactor;
    };
    auto stat = [&](uint32_t c, int k) { return truth.count({c, k}) ? truth[{c, k}] : SInterval{}; };
    auto mean = [](double sum, int n) { return n ? sum / n : 0.0; };
    auto ampDb = [&](double adc, uint32_t c) { return kernel->Calc_Amp_dB(adc, c, 0, 0); };
    auto rate = [&](int type, double n) { return RoundToInt(n / mantissa / xFactor / factor(type)); };

    // The windows' points are the kernel's blocks, one per interval from the start: interval k is
    // the point k - first, the first interval found by the hit counts. The device's clock runs from
    // the set-up, so the start's own interval is as late as the start came after it (the clock
    // moves while the window thread serves the workers).
    const TAGGraphLine& totals0 = line(8, 0);
    ASSERT_GE(totals0.nCount, 5u);
    constexpr int kNotFound = -2;
    int first = kNotFound;
    for (int o = -1; o <= 10 && first == kNotFound; ++o) {
        bool all = true;
        for (uint32_t c = 0; c < channels && all; ++c) {
            int sum = 0;
            for (uint32_t j = 0; j < line(8, c).nCount && all; ++j) {
                sum += stat(c, int(j) + o).n;
                all = line(8, c).pValues[j] == sum;
            }
        }
        if (all)
            first = o;
    }
    ASSERT_NE(first, kNotFound) << "no alignment of the hit totals with the simulation's intervals";
    const uint32_t points = totals0.nCount;

    // The background of each channel: its level (three standard deviations of the scenario's 8 uV),
    // wandering by a tenth from interval to interval and read in whole converter steps.
    const double background = 20 * std::log10(3 * 8.0);
    std::vector<std::vector<double>> noise(channels);
    int total = 0;
    for (uint32_t j = 0; j < points; ++j) {
        const int k = int(j) + first;
        double ampSum = 0;
        double rates = 0;
        for (uint32_t c = 0; c < channels; ++c) {
            const SInterval s = stat(c, k);
            SCOPED_TRACE(testing::Message() << "channel " << c << " point " << j);
            EXPECT_EQ(line(6, c).pValues[j], rate(6, s.n));
            EXPECT_EQ(line(4, c).pValues[j], RoundToInt(ampDb(mean(s.amp, s.n), c) / factor(4)));
            EXPECT_EQ(line(20, c).pValues[j], RoundToInt(ampDb(s.maxAmp, c) / factor(20)));
            // The board measures rise times and durations finer than its records carry them (whole
            // microseconds): the mean over the records is off by up to half a microsecond.
            EXPECT_NEAR(line(10, c).pValues[j], mean(s.rise, s.n) / factor(10), 0.5 / factor(10) + 1);
            EXPECT_NEAR(line(11, c).pValues[j], mean(s.duration, s.n) / factor(11), 0.5 / factor(11) + 1);
            EXPECT_NEAR(line(18, c).pValues[j], mean(s.counts, s.n) / factor(18), 1.0);
            EXPECT_NEAR(line(14, c).pValues[j],
                        kernel->Calc_Ener_dB(mean(s.energy, s.n), c, 0, 0) / factor(14), 1.0);
            EXPECT_NEAR(line(41, c).pValues[j], s.counts / mantissa, 1.0);
            ampSum += kernel->Calc_Amp_mkV(mean(s.amp, s.n), c, 0, 0);
            rates += rate(9, s.n);
            noise[c].push_back(line(29, c).pValues[j] * factor(29));
            for (int zero : {1, 2, 39, 42, 43, 44, 45, 46, 49, 50, 200, 201, 202, 203})
                if (line(zero, c).nCount > j) {
                    EXPECT_EQ(line(zero, c).pValues[j], 0) << "type " << zero;
                }
        }
        EXPECT_EQ(line(5, 0).pValues[j], ampSum > 0 ? RoundToInt(kernel->Calc_Amp_dB(ampSum) / factor(5)) : 0)
            << j;
        EXPECT_EQ(line(9, 0).pValues[j], RoundToInt(rates)) << j;
        total += RoundToInt(rates);
        EXPECT_EQ(line(48, 0).pValues[j], total) << j;
    }
    // Largest amplitude and most counts, amplitude (tenths of a dB) against counts: the loudest and
    // the busiest hit of each channel's whole measurement are among the window's points, at its
    // right and top edges. (Which block a hit near the end of an interval is counted in depends
    // on when the devices started, so the points are not compared block by block.)
    auto* scatter = qobject_cast<C2DView*>(frame->FindWindowByType(32));
    ASSERT_NE(scatter, nullptr);
    for (uint32_t c = 0; c < channels; ++c) {
        SExtremes all;
        for (const auto& [key, x] : extremes)
            if (key.first == c) {
                if (x.loudest.first > all.loudest.first)
                    all.loudest = x.loudest;
                if (x.busiest.second > all.busiest.second)
                    all.busiest = x.busiest;
            }
        const TAGGraphRow& row = scatter->m_pGraph->m_Rows[c];
        ASSERT_GT(row.nCount, 0u) << c;
        double right = -1e9, top = -1e9;
        bool loudest = false, busiest = false;
        for (uint32_t i = 0; i < row.nCount; ++i) {
            const double x = row.pPoints[i].x, y = row.pPoints[i].y;
            right = std::max(right, x);
            top = std::max(top, y);
            loudest = loudest ||
                      (std::fabs(x - ampDb(all.loudest.first, c) / 0.1) < 1e-6 && y == all.loudest.second);
            busiest = busiest ||
                      (std::fabs(x - ampDb(all.busiest.first, c) / 0.1) < 1e-6 && y == all.busiest.second);
        }
        EXPECT_TRUE(loudest) << c;
        EXPECT_TRUE(busiest) << c;
        EXPECT_NEAR(right, ampDb(all.loudest.first, c) / 0.1, 1e-6) << c;
        EXPECT_EQ(top, all.busiest.second) << c;
    }

    // The totals of the whole measurement: hits, counts and energies of every channel.
    auto* hitBars = qobject_cast<CBarWnd*>(frame->FindWindowByType(7));
    auto* countBars = qobject_cast<CBarWnd*>(frame->FindWindowByType(30));
    auto* noiseBars = qobject_cast<CBarWnd*>(frame->FindWindowByType(17));
    for (uint32_t c = 0; c < channels; ++c) {
        int n = 0;
        double counts = 0, energy = 0;
        for (int k = first; k < first + int(points); ++k) {
            n += stat(c, k).n;
            counts += stat(c, k).counts;
            energy += stat(c, k).energy;
        }
        EXPECT_EQ(hitBars->m_pBars[c], n) << c;
        EXPECT_EQ(line(8, c).pValues[points - 1], n) << c;
        EXPECT_NEAR(countBars->m_pBars[c], counts, 1.0) << c;
        EXPECT_NEAR(line(28, c).pValues[points - 1], counts / 10, 1.0) << c;
        EXPECT_NEAR(line(26, c).pValues[points - 1], kernel->Calc_Ener_dB(energy, c, 0, 0) / 0.1, 1.0) << c;
        EXPECT_NEAR(noiseBars->m_pBars[c] * factor(17), background, 6.0) << c;
        double mean = 0;
        for (double v : noise[c]) {
            EXPECT_NEAR(v, background, 6.0) << c;
            mean += v / double(noise[c].size());
        }
        EXPECT_NEAR(mean, background, 1.0) << c;
    }

    // The stored file opened: the threshold and gain windows show every channel's settings.
    ASSERT_EQ(frame->DataFileOpen(Data(1), 0, 0), 1) << qPrintable(boxes.texts.join('|'));
    for (uint32_t c = 0; c < channels; ++c) {
        const TAGGraphLine& thresholds = line(1, c);
        const TAGGraphLine& gains = line(2, c);
        ASSERT_GT(thresholds.nCount, 0u) << c;
        ASSERT_EQ(gains.nCount, thresholds.nCount) << c;
        for (uint32_t j = 0; j < thresholds.nCount; ++j) {
            EXPECT_EQ(thresholds.pValues[j], RoundToInt(ampDb(hard->GetChannelThresh(c), c) / factor(1)))
                << c;
            EXPECT_EQ(gains.pValues[j], RoundToInt(hard->GetChannelGain(c) / factor(2))) << c;
        }
    }
}
