// A whole channel calibration on the simulated devices (driver/scenarios/calibration-line.ini):
// four channels of a line module 0.3 m apart on a steel plate (3000 m/s), channel 4 without its
// sensor. The program's calibration runs on the kernel as the frame drives it: the one-second
// step, the kernel's block notices, the calibration bar's state and start command. The noise test
// finds channel 4's low level, the calibration test finds that its pulses are not heard (the
// operator excludes it both times), and the main calibration passes with the others, whose
// arrival-time differences are the distances over the wave speed. The calibration is held by the
// location manager, which hands it the notifications; its accepted packs' hits go, as located
// hits, to its accumulation window and its location-filtered data file.
#include "CalibrControl.h"
#include "CalibrGroup.h"
#include "CalibrKernelEnv.h"
#include "CalibrKernelRun.h"
#include "ClbStrings.h"
#include "CalibrSettings.h"
#include "CalibrStore.h"
#include "CalibrWnd.h"
#include "BoxRecorder.h"
#include "LiveKernel.h"
#include "TextRecorder.h"

#include "../kernel/AcqRoadFixture.h"
#include "../views/ViewFixture.h"
#include "common/ModuleStrings.h"
#include "files/FileHeaders.h"
#include "location/KernelLocEnv.h"
#include "location/LocalMan.h"
#include "platform/MsgBox.h"
#include "views/GraphWnd.h"
#include "windows/LocEventsWnd.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <set>
#include <cmath>
#include <deque>
#include <mutex>

namespace
{

constexpr UINT kKernelMsg = WM_USER + 1;
constexpr double kSpacingMm = 300, kSpeedMmPerUs = 3.0;

QString S(uint32_t id)
{
    return zk::LoadString(id);
}

// The calibration's acquisition over the kernel, with what it raises recorded (the workers and
// the user-interface thread both add to the list) and the operator's answers scripted.
class CLiveRun : public CCalibrKernelRun
{
public:
    using CCalibrKernelRun::CCalibrKernelRun;

    void SwitchCalibr(uint32_t channel) override
    {
        Add(QStringLiteral("switch %1").arg(channel));
        CCalibrKernelRun::SwitchCalibr(channel);
    }
    void AlarmKey(uint32_t key) override
    {
        Add(QStringLiteral("key %1").arg(key));
        CCalibrKernelRun::AlarmKey(key);
    }
    int Ask(const QString& text, UINT type) override
    {
        std::lock_guard lk(m_Lock);
        m_Questions << text;
        if (m_Answers.empty())
            return (type & 0xF) == MB_OK ? IDOK : IDCANCEL;
        const int a = m_Answers.front();
        m_Answers.pop_front();
        return a;
    }
    void Add(const QString& e)
    {
        std::lock_guard lk(m_Lock);
        m_Events << e;
    }
    QStringList Events(const QString& prefix)
    {
        std::lock_guard lk(m_Lock);
        QStringList out;
        for (const QString& e : m_Events)
            if (e.startsWith(prefix))
                out << e;
        return out;
    }
    QStringList Questions()
    {
        std::lock_guard lk(m_Lock);
        return m_Questions;
    }
    void Answer(std::initializer_list<int> answers)
    {
        std::lock_guard lk(m_Lock);
        m_Answers.assign(answers);
    }

private:
    std::mutex m_Lock;
    QStringList m_Events, m_Questions;
    std::deque<int> m_Answers;
};

// The program's location environment over the kernel, noting where a filtered file's record
// stream starts (behind the configuration image).
class CLiveLocEnv : public CKernelLocEnv
{
public:
    using CKernelLocEnv::CKernelLocEnv;
    int SaveConfigImage(QFile* file) override
    {
        const int ok = CKernelLocEnv::SaveConfigImage(file);
        streamStart = file->pos();
        return ok;
    }
    qint64 streamStart = 0;
};

// The frame's share: the kernel's notices to the location manager (which hands them to the
// calibration), the calibration bar's four values (run, page, test view, option) and its start
// command, all on the user-interface thread.
class CFrame : public CMsgTarget
{
public:
    CFrame(CLocalMan& man, CCalibrControl& ctl) : m_Man(man), m_Ctl(ctl) {}
    ~CFrame() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM code, LPARAM lParam) override
    {
        if (message == kKernelMsg) {
            if (code == KN_READY_LOC) {
                m_Man.SetCalibrDataHeader(&m_Record);
            } else if (code == KN_READY_NEW) {
                m_Man.ProcessCalibrData(-1, 1);
            } else if (code == KN_STOP_LOC) {
                m_Man.ProcessCalibrData(-1, 0);
                m_Man.SaveCalibrFilterFile(&m_Record);
            }
        } else if (message == kRunStopMsg) {
            m_Man.ProcessCalibrData(-1, 0); // the calibration's own end of its acquisition share
        } else if (message == kModesMsg) {
            const auto* v = reinterpret_cast<const std::array<int32_t, 4>*>(lParam);
            for (size_t i = 0; i < 4; ++i)
                if ((*v)[i] != -1)
                    m_Modes[i] = (*v)[i];
        } else if (message == kStartMsg) {
            m_bStart = true;
        }
        return 1;
    }
    // The bar's start command, queued by the worker and run after its operation: the bar's state
    // passed to the calibration, then the main calibration started.
    void Settle()
    {
        if (m_bStart) {
            m_bStart = false;
            m_Modes[0] = 1;
            m_Ctl.OnStageStartStop(m_Modes[0], uint32_t(m_Modes[1]), m_Modes[2], m_Modes[3]);
            m_Ctl.Post(CCalibrRunner::OP_MAIN);
        }
    }
    bool Pending() const { return m_bStart; }

    static constexpr UINT kModesMsg = WM_USER + 2, kStartMsg = WM_USER + 3, kRunStopMsg = WM_USER + 4;
    std::array<int32_t, 4> m_Modes{1, 0, 0, 0};
    TAG_MEAS_HEADER m_Record{};

private:
    CLocalMan& m_Man;
    CCalibrControl& m_Ctl;
    bool m_bStart = false;
};

} // namespace

TEST(CalibrRunLive, NoiseTestCalibrationTestAndMainCalibrationOnTheSimulatedModule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    BoxRecorder boxes;
    const QString cfg = dir.filePath(QStringLiteral("zelkor.cfg"));
    ASSERT_TRUE(live::PrepareConfig(ZK_SOURCE_DIR "/driver/scenarios/calibration-line.ini", cfg, 200));
    {
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(0, cfg, QString()), 1);
        ASSERT_TRUE(live::WaitHardIdle(kernel));
        // A line module's channels are known once its line is powered and logged in: the new
        // measurement restarts it, and the operator agrees to power the line.
        boxes.answers = {IDYES};
        ASSERT_EQ(kernel.NewMeas(0, 0), 1);
        ASSERT_TRUE(live::Serve([&] {
            ZKD_Sim_Advance(10000);
            return kernel.m_bStartAllowed != 0 && kernel.GetHardPtr()->RunningThreads() == 0;
        }));
        ASSERT_EQ(kernel.H_GetMaxChannel(), 4u);
        // A line module reporting the extended record flags counts as kind 6: a pulse system,
        // whose calibrators the kernel switches.
        ASSERT_EQ(kernel.GetSystemType(), 6);
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("ВНИМАНИЕ! Подать питание в линию?")});

        CCalibrKernelEnv env(kernel);
        CLiveRun run(kernel);
        CCalibrSettings set;
        set.SetNew(4);
        set.m_ChanList = {0, 1, 2, 3};
        set.m_EmitList = {0, 1, 2, 3};
        TAGCalibrParams& p = set.m_Params;
        p.NT.Duration = 8; // the levels of the last 5 s are judged
        p.NT.QualDuration = 5;
        // The simulated noise level varies by some 0.3 dB from second to second, steadier than
        // the lower bound a sensor's variation is expected above: only the levels are judged.
        p.NT.STD.UseMin = 0;
        // The simulated pulses carry their arrival times and amplitudes from the object; their
        // durations, counts and rise times are those of any burst over the threshold: only the
        // receptions, the arrival-time differences, the amplitudes and the energies are judged.
        for (int k = 4; k < 7; ++k) {
            p.Q.Par[k].Weight = 0;
            p.Q.Par[k].MinLevel = 0.01f;
        }
        p.NT.Marker = p.CT.Marker = p.Marker = 1;
        p.CT.TrialCount = 3;
        p.EmitCount = 4;
        p.EmitInterval = 1;
        p.RestoreGainThresh = 0;
        p.ShowAccum = 1;

        CTestViewFrame views(kernel, true); // the data windows' frame
        CLiveLocEnv locEnv(kernel);
        CLocalMan man(locEnv);
        auto made = std::make_unique<CCalibrControl>(env, run, views.Area(), CCalibrControl::SWindowList{}, &locEnv);
        ASSERT_TRUE(made->Open(set));
        CCalibrControl* ctl = made.get();
        const QString filtered = dir.filePath(QStringLiteral("calibr_loc.zkd"));
        ctl->Group()->SetFilterFile(true, filtered);
        man.AttachCalibration(std::move(made), QString());
        ASSERT_EQ(man.GetCalibration(), ctl);
        CFrame frame(man, *ctl);
        std::strcpy(frame.m_Record.szObject, "Calibration line");
        // The measurement was prepared before the calibration opened: its notice again.
        SendMessage(frame.GetSafeHwnd(), kKernelMsg, KN_READY_LOC, 0);
        ASSERT_TRUE(ctl->Group()->IsWritingFiltered());
        std::array<int32_t, 4> modes{};
        run.m_InsertMarker = [&](const QString& text) { run.Add(QStringLiteral("marker ") + text); };
        run.m_StopLoc = [&] { SendMessage(frame.GetSafeHwnd(), CFrame::kRunStopMsg, 0, 0); };
        run.m_SetModes = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
            modes = {a, b, c, d};
            SendMessage(frame.GetSafeHwnd(), CFrame::kModesMsg, 0, LPARAM(&modes));
        };
        run.m_FrameStart = [&] { SendMessage(frame.GetSafeHwnd(), CFrame::kStartMsg, 0, 0); };
        kernel.SetNotifyWnd(&frame, kKernelMsg);

        live::RunOnWorker([&] { kernel.H_StartSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
        ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + 2000000)); // noise records come in

        // The operator starts the noise test from the calibration bar; it goes on by itself.
        run.Answer({IDYES, IDYES}); // exclude channel 4 for its noise, then for its unheard pulses
        ctl->OnStageStartStop(1, 0, 0, 0);
        ctl->Post(CCalibrRunner::OP_NOISE);
        // The calibration's operation is served with the clock standing; it moves only while a
        // device command waits for the module's answer. Moved all along, the clock ran on by as
        // much as the operation took on the wall clock, so what the next step judged depended on
        // the machine's load (under the thread sanitizer on a loaded machine the main calibration
        // once found channel 1's amplitudes too spread and asked a question of its own).
        const auto idle = [&] {
            return live::Serve([&] {
                if (kernel.GetHardPtr()->RunningThreads() > 0)
                    ZKD_Sim_Advance(10000);
                if (!ctl->Runner()->IsIdle())
                    return false;
                frame.Settle();
                return !frame.Pending() && ctl->Runner()->IsIdle();
            });
        };
        ASSERT_TRUE(idle());
        const QStringList ends = {"key 43", "key 45", "key 37", "key 41"};
        bool ended = false;
        std::vector<int> progress; // the bar in the window's panel after each step
        for (int second = 0; second < 120 && !ended; ++second) {
            ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + 1000000));
            ctl->Post(CCalibrRunner::OP_STEP);
            ASSERT_TRUE(idle());
            progress.push_back(ctl->Window()->Progress());
            for (const QString& k : run.Events(QStringLiteral("key ")))
                ended = ended || ends.contains(k);
        }
        // The finishing step after the run's end: the window's title is its own again, and so is
        // the heading it prints.
        EXPECT_EQ(ctl->Window()->GetTitle(), S(20072) + QStringLiteral(": ") + S(clbrun::IDS_FINISHING));
        ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + 1000000));
        ctl->Post(CCalibrRunner::OP_STEP);
        ASSERT_TRUE(idle());
        EXPECT_FALSE(ctl->Group()->RunActive());
        EXPECT_EQ(ctl->Window()->GetTitle(), S(20072));
        {
            TextRecorder device;
            QPainter painter(&device);
            ASSERT_EQ(ctl->Window()->PrintView(&painter, QRect(0, 0, 1000, 600), 1), 1);
            painter.end();
            EXPECT_TRUE(device.All().startsWith(S(20072) + QStringLiteral(": Общ. сводка")))
                << device.All().left(80).toStdString();
        }
        if (const QByteArray shots = qgetenv("ZK_SHOT_DIR"); !shots.isEmpty() && ctl->Window()->Frame()) {
            QCoreApplication::processEvents();
            ctl->Window()->Frame()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/calibr_after_run.png"));
        }
        live::RunOnWorker([&] { kernel.H_StopSystem(); });
        kernel.SetNotifyWnd(nullptr, 0);

        // The stages showed their progress in the window, not only in its title, rising within a
        // stage; the bar went away when the run ended.
        EXPECT_GE(std::count_if(progress.begin(), progress.end(), [](int v) { return v > 0 && v < 100; }), 3);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.begin() + 3));
        EXPECT_EQ(ctl->Window()->Progress(), -1);

        const QStringList questions = run.Questions();
        EXPECT_EQ(run.Events(QStringLiteral("key ")),
                  QStringList({"key 34", "key 35", "key 38", "key 39", "key 42", "key 43"}))
            << questions.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(run.Events(QStringLiteral("marker ")),
                  QStringList({"marker " + S(21049), "marker " + S(21049), "marker " + S(21051),
                               "marker " + S(21054), "marker Излучающий канал 01/04 исключен пользователем",
                               "marker " + S(21056), "marker " + S(21065)}));
        ASSERT_EQ(questions.size(), 2);
        EXPECT_TRUE(questions[0].startsWith(S(clbrun::IDS_NC_ASL) + " по каналу 01/04"))
            << questions[0].toStdString();
        EXPECT_TRUE(questions[1].startsWith(S(clbrun::IDS_RC_NO_PULSES).replace("%s", "01/04")))
            << questions[1].toStdString();
        const CCalibrGroup& g = *ctl->Group();
        EXPECT_EQ(g.TestFlags(3) & (CCalibrGroup::TF_NOISE | CCalibrGroup::TF_USER),
                  CCalibrGroup::TF_NOISE | CCalibrGroup::TF_USER);
        // Every calibrator was switched on and off by the kernel's command, the silent one too.
        for (uint32_t ch = 0; ch < 4; ++ch)
            EXPECT_TRUE(run.Events(QStringLiteral("switch ")).contains(QStringLiteral("switch %1").arg(ch)))
                << ch;
        // A calibrator's stop asks for no confirmation: it never times out into a failed channel,
        // which would take no further stop and leave its calibrator pulsing into the next
        // emitter's packs.
        for (uint32_t ch = 0; ch < 4; ++ch)
            EXPECT_EQ(kernel.GetHardPtr()->IsChannelFailed(ch), 0) << ch;

        // Main calibration: every pair of the three good channels exchanged pulses, with the
        // arrival-time difference of their distance over the wave speed.
        const CCalibrStore& store = ctl->Window()->Store();

        for (uint32_t e = 0; e < 3; ++e)
            for (uint32_t r = 0; r < 3; ++r) {
                if (e == r)
                    continue;
                EXPECT_EQ(store.Count(1, e, r), uint32_t(p.EmitCount)) << e << r; // every pulse heard
                const double dtMs = std::abs(double(e) - double(r)) * kSpacingMm / kSpeedMmPerUs / 1000;
                EXPECT_NEAR(store.Stat(1, 1, CCalibrStore::STAT_MEAN, e, r), dtMs, 0.002) << e << r;
            }
        for (uint32_t e = 0; e < 3; ++e)
            EXPECT_EQ(store.Count(1, e, 3), 0u) << "channel 4 hears nothing";
        EXPECT_EQ(run.CalibrStatus() & 0x97, 0u);

        // The filtered file: a finished measured-data file of the calibration holding exactly the
        // accepted packs' hits, pack by pack: in each a hit of distinct channels within the pack
        // window, numbered 1, 2, ... within a stage. The main calibration's packs (the last run of
        // numbers) hold what its table counted: one emitter hit and the receptions.
        EXPECT_FALSE(ctl->Group()->IsWritingFiltered());
        using namespace acqtest;
        const QByteArray file = ReadAll(filtered);
        ASSERT_GT(file.size(), locEnv.streamStart);
        TAG_FILE_HEADER head;
        TAG_MEAS_HEADER meas;
        std::memcpy(&head, file.constData(), sizeof head);
        std::memcpy(&meas, file.constData() + sizeof head, sizeof meas);
        EXPECT_EQ(head.dwMagic, ZK_FILE_MAGIC);
        EXPECT_EQ(head.dwKind, FILE_KIND_DATA);
        EXPECT_EQ(meas.wDataFileKind, 4);
        EXPECT_EQ(meas.dwLocType, uint32_t(LOC_TYPE_CALIBR));
        EXPECT_STREQ(meas.szObject, "Calibration line");
        std::vector<SStreamRecord> stream;
        ASSERT_TRUE(ParseStream(file.mid(locEnv.streamStart), &stream));
        std::vector<TAG_EV_DATA_OUT> written;
        for (const SStreamRecord& r : stream)
            if (r.kind == zk::records::REC_HIT)
                written.push_back(As<TAG_EV_DATA_OUT>(r.payload));
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(meas.dwHitTotal, written.size());
        EXPECT_EQ(ctl->Group()->FilterHitsWritten(), written.size());
        std::vector<std::vector<TAG_EV_DATA_OUT>> packs;
        for (const TAG_EV_DATA_OUT& h : written) {
            EXPECT_EQ(h.bLocStatus, LOC_STATUS_LOCATED);
            EXPECT_LT(h.wChannel, 3) << "channel 4 neither emits heard pulses nor hears any";
            if (packs.empty() || packs.back()[0].nResult[0] != h.nResult[0] ||
                zk::records::AeTimeAbsDiff(packs.back()[0].Time, h.Time) > ctl->Group()->PackWindow())
                packs.push_back({h});
            else
                packs.back().push_back(h);
        }
        int32_t expected = 1;
        size_t mainFrom = 0;
        for (size_t k = 0; k < packs.size(); ++k) {
            const auto& pk = packs[k];
            if (pk[0].nResult[0] == 1 && k > 0) {
                expected = 1; // a new stage numbers its packs anew
                mainFrom = k;
            }
            EXPECT_EQ(pk[0].nResult[0], expected++) << "pack " << k;
            EXPECT_GE(pk.size(), 2u) << "pack " << k;
            std::set<uint16_t> channels;
            for (const TAG_EV_DATA_OUT& h : pk)
                EXPECT_TRUE(channels.insert(h.wChannel).second) << "pack " << k << " hears a channel twice";
        }
        uint32_t receptions = 0;
        for (uint32_t e = 0; e < 4; ++e)
            for (uint32_t r = 0; r < 4; ++r)
                receptions += e == r ? 0 : store.Count(1, e, r);
        const size_t mainPacks = packs.size() - mainFrom;
        EXPECT_EQ(mainPacks, size_t(3 * p.EmitCount));
        size_t mainHits = 0;
        for (size_t k = mainFrom; k < packs.size(); ++k)
            mainHits += packs[k].size();
        EXPECT_EQ(mainHits, mainPacks + receptions);

        // The accumulation window: made with the calibration, its lines the running counts of
        // the located hits per channel, which are the hits of the file.
        CLocEventsWnd* accum = ctl->AccumWindow();
        ASSERT_NE(accum, nullptr);
        EXPECT_EQ(ctl->WindowB(), static_cast<CMyWnd*>(accum));
        // The caption: the title, its time axis' name set again by the view from the axis's units.
        EXPECT_EQ(accum->GetTitle(), S(clbrun::IDS_ACCUM_TITLE));
        ASSERT_NE(accum->Frame(), nullptr);
        const QRect placed = accum->Frame()->geometry();
        EXPECT_EQ(placed.size(), QSize(450, 300));
        EXPECT_EQ(placed.x(), placed.y());
        EXPECT_GT(placed.x(), 0);
        const uint32_t* counted = ctl->Group()->GetLocatedCounters();
        uint32_t perChannel[4] = {};
        for (const TAG_EV_DATA_OUT& h : written)
            ++perChannel[h.wChannel];
        for (uint32_t c = 0; c < 4; ++c) {
            EXPECT_EQ(counted[c], perChannel[c]) << "channel " << c;
            std::vector<TAGLinePoint> pts;
            int minMax[2] = {};
            unsigned n = 0;
            accum->m_pGraph->GetLineSeries(minMax, pts, &n, int(c));
            int32_t top = 0;
            for (const TAGLinePoint& pt : pts)
                top = std::max(top, pt.y);
            EXPECT_EQ(uint32_t(top), counted[c]) << "channel " << c;
        }
        if (const QByteArray shots = qgetenv("ZK_SHOT_DIR"); !shots.isEmpty()) {
            QCoreApplication::processEvents();
            accum->Frame()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/calibr_accum.png"));
        }
        EXPECT_EQ(boxes.texts.size(), 1) << "no question about the filtered file";
        man.CloseCalibration(); // the worker is joined before the kernel goes
        EXPECT_EQ(man.GetCalibration(), nullptr);
    }
    ZKD_Sim_Shutdown();
    QDir::setCurrent(saved);
}
