// The subsystems' windows held open while the real frame serves its notices in their loops, then
// answered: the location's and the velocity measurement's questions and the channel calibration's
// questions (asked by the bar and by the calibration's worker). A frame of a
// new system (its general record's time-outs) on the simulated board of eight channels; the
// configuration of sixteen channels the wizard makes there ends every set-up with a channel-count
// notice of eight. At its answer each window acts on what stands then.
#include "FrameHarness.h"
#include "MeasFiles.h"
#include "PlateLocation.h"

#include "calibration/CalibrControl.h"
#include "calibration/CalibrGroup.h"
#include "calibration/CalibrKernelEnv.h"
#include "calibration/CalibrRunner.h"
#include "calibration/CalibrSettings.h"
#include "calibration/ClbStrings.h"
#include "calibration/VelocityHistWnd.h"
#include "calibration/VelocityMeas.h"
#include "calibration/VelocitySettings.h"
#include "common/ModuleStrings.h"
#include "desk/MeasHdrShow.h"
#include "location/LocSetupData.h"
#include "location/LocStrings.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "platform/GuiThread.h"
#include "platform/MsgBox.h"
#include "windows/WndStrings.h"

#include <QComboBox>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace
{

// The frame with the general record a new system writes: the operator's answers given in a window
// held open while the frame serves its notices.
class OperatorTurns : public FrameHarness
{
protected:
    void SetUp() override
    {
        SetUpFrame(true, [](CZelkorHard& maker) { maker.SetGeneralDefaults(); });
    }
    void TearDown() override
    {
        EndHold();
        FrameHarness::TearDown();
    }
    // The next row's frame: the last one gone with its files, a new one on the devices.
    void Renew()
    {
        EndHold();
        FrameHarness::TearDown();
        for (const QString& name : QDir(root).entryList(QDir::Files))
            QFile::remove(root + name);
        answer = nullptr;
        chooseFile = nullptr;
        watcher.unanswered = 0;
        SetUp();
    }

    // A window held open: a box whose text begins so, or the modal window dialog finds. Shown on
    // the window thread as the program shows it (a box a worker asks for too); while it is open
    // served() runs, serving the frame's messages, then the answer is given (a box's button).
    struct SHeld {
        QString box;
        std::function<bool(QWidget*)> dialog;
        std::function<void()> served;
        std::function<int(QWidget*)> answer;
    };
    void Hold(const SHeld& held, bool* done)
    {
        m_recorder = platform::SetMessageBoxHandler({});
        if (!held.box.isEmpty())
            platform::SetMessageBoxHandler([this, held, done](const platform::MessageBoxRequest& r) {
                if (!r.text.startsWith(held.box))
                    return m_recorder(r);
                return int(platform::detail::CallOnGuiThread(
                    [&] {
                        if (*done)
                            return LRESULT(m_recorder(r));
                        *done = true;
                        boxes.texts << r.text;
                        held.served();
                        return LRESULT(held.answer(nullptr));
                    },
                    "the held box"));
            });
        else
            platform::SetMessageBoxHandler(m_recorder);
        const auto before = answer;
        answer = [held, done, before](QWidget* w) {
            if (held.dialog && !*done && held.dialog(w)) {
                *done = true;
                held.served();
                held.answer(w);
                return true;
            }
            return before && before(w);
        };
    }
    void EndHold()
    {
        if (m_recorder)
            platform::SetMessageBoxHandler(m_recorder);
        m_recorder = nullptr;
    }

    // The wizard's configuration of two boards of eight channels on the board of eight.
    void SixteenChannels()
    {
        answer = [](QWidget* w) { return FinishWizard(w, 2, 0, 1); };
        Command(cmd::ID_CREATE_CONFIG);
        answer = nullptr;
        ASSERT_EQ(kernel->H_GetMaxChannel(), 16u);
    }
    // A new velocity measurement between the near channel and channel 0 (unsaved).
    void Velocity(int nearChannel)
    {
        answer = [nearChannel](QWidget* w) { return AnswerVelocityDialog(w, nearChannel); };
        Command(cmd::ID_NEW_VELOCITY);
        answer = nullptr;
        ASSERT_NE(frame->GetVelocityMeas(), nullptr) << qPrintable(boxes.texts.join('|'));
    }
    int VelocityWindows() const
    {
        int n = 0;
        for (CMyWnd* w : frame->m_arrWindows)
            n += qobject_cast<CVelocityHistWnd*>(w) ? 1 : 0;
        return n;
    }
    // A new location made in the set-up: the plate on channels 0, 1 and 12 (unsaved).
    void PlateOnTwelve()
    {
        answer = [](QWidget* w) {
            auto* setup = qobject_cast<CLinearLocSetupDlg*>(w);
            if (!setup)
                return false;
            setup->OnAddGroup();
            CGroup plate = PlateGroup();
            plate.m_aPoints[2].nChannel = 12;
            plate.m_aTriads[0].nChannel[2] = 12;
            setup->m_Data.m_pGroups[0] = plate;
            setup->RefreshAll();
            setup->OnOK();
            if (setup->isVisible())
                setup->reject();
            return true;
        };
        Command(zk::locstr::CMD_LOCATION);
        answer = nullptr;
        ASSERT_TRUE(frame->IsLocationOpen());
    }
    // «Новое измерение» chosen and answered: its worker prepares the files and the devices' set-up,
    // which ends with the channel-count notice.
    void ChooseNewMeasurement()
    {
        ASSERT_TRUE(Run([&] { return Enabled(cmd::ID_NEW_MEAS); }));
        Command(cmd::ID_NEW_MEAS);
        ASSERT_EQ(frame->RunningWorkers(), 1);
    }
    bool SetupOver()
    {
        // The devices' work after the set-up (the network devices' enabling) included: a command
        // that waits for it then (an opening of a settings file) does not wait with the clock
        // standing.
        return Run([&] {
            return frame->RunningWorkers() == 0 && !hard->IsSetupRunning() && !hard->IsChannelWorkRunning() &&
                   Enabled(cmd::ID_START);
        });
    }
    // A channel calibration whose calibrators emit by themselves, with no emitting channel chosen:
    // its main calibration's start tells so with a message of its worker.
    void CalibrationWithoutEmitters()
    {
        const QString clb = root + QStringLiteral("plate.clb");
        {
            CCalibrKernelEnv env(*kernel);
            CCalibrSettings set;
            set.SetNew(kernel->H_GetMaxChannel());
            set.m_ChanList = {0, 1, 2};
            set.m_Params.EmitMode = 1;
            set.m_Params.NT.Enable = 0;
            set.m_Params.CT.Enable = 0;
            ASSERT_EQ(set.Save(clb, env), 1);
        }
        ASSERT_EQ(frame->ClbFileOpen(clb, 0), 1) << qPrintable(boxes.texts.join('|'));
    }
    CCalibrGroup* Calibration() const
    {
        CCalibrControl* c = frame->GetCalibrControl();
        return c ? c->Group() : nullptr;
    }
    bool CalibrationIdle() const
    {
        CCalibrControl* c = frame->GetCalibrControl();
        return c && c->Runner() && c->Runner()->IsIdle();
    }
    QString DataFile(int n) const { return root + QStringLiteral("vessel#%1.zkd").arg(n, 2, 10, QLatin1Char('0')); }

    static QString Text(uint32_t id) { return zk::LoadString(id); }

private:
    platform::MessageBoxHandler m_recorder;
};

} // namespace

// Each row: the frame brought to a state, a window of the location, the velocity measurement or
// the channel calibration opened by the operator's command and held open while the frame serves
// what the row names (the end of a new measurement's set-up with its channel-count notice from
// sixteen channels to eight, the time limit's stop or automatic restart), then answered; what
// stands after it is checked.
TEST_F(OperatorTurns, AWindowHeldOpenWhileANoticeIsServedActsOnWhatStandsAtItsAnswer_Subsystems)
{
    const QString velocityNotSaved = Text(clbrun::IDS_VEL_NOT_SAVED);
    const QString missingLocation = Text(zk::locstr::MISSING_CHANNELS);
    const QString locationNotSaved = Text(zk::locstr::SAVE_LOCATION);
    const auto isDialog = [](const char* className) {
        return [className](QWidget* w) { return w->inherits(className); };
    };
    const auto button = [](int b) { return [b](QWidget*) { return b; }; };
    uint32_t stored = 0; // a channel's threshold as a stored measurement has it

    const struct {
        const char* name;
        std::function<void()> bring;    // the frame brought to the state the window opens in
        QString box;                    // the window held: the box asking this,
        std::function<bool(QWidget*)> dialog; // or this dialog
        std::function<void()> open;     // the operator's command that opens it
        std::function<void()> served;   // what the frame serves while it is open
        std::function<int(QWidget*)> answer;
        std::function<void()> check;    // what stands after it
    } rows[] = {
        {
            // «Закрыть измерение скорости» chosen while the set-up runs; its save question is open
            // when the set-up ends. The count waits for the answer and finds the measurement
            // closed: nothing more is asked, and «Да» writes its settings.
            "the velocity measurement's save question across the set-up's end",
            [&] {
                ASSERT_NO_FATAL_FAILURE(SixteenChannels());
                ASSERT_NO_FATAL_FAILURE(Velocity(12));
                ASSERT_NO_FATAL_FAILURE(ChooseNewMeasurement());
                boxes.Clear();
            },
            velocityNotSaved, nullptr,
            [&] {
                chooseFile = [&](bool, const QString&) { return root + QStringLiteral("near12.vfg"); };
                Command(cmd::ID_CLOSE_VELOCITY);
            },
            [&] { ASSERT_TRUE(SetupOver()); }, button(IDYES),
            [&] {
                EXPECT_EQ(boxes.texts, QStringList{velocityNotSaved});
                EXPECT_EQ(frame->GetVelocityMeas(), nullptr);
                EXPECT_EQ(VelocityWindows(), 0);
                frame->UpdateCommandStates();
                EXPECT_EQ(A(cmd::ID_NEW_VELOCITY)->text(), Text(clbrun::IDS_NEW_VELOCITY));
                QFile f(root + QStringLiteral("near12.vfg"));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                const QByteArray b = f.readAll();
                ASSERT_EQ(b.size(), CVelocitySettings::VFG_SIZE);
                TAGVfgBody body{};
                std::memcpy(&body, b.constData() + 96, sizeof body);
                EXPECT_EQ(body.nNearChan, 12);
                EXPECT_EQ(body.nFarChan, 0);
            },
        },
        {
            // «Закрыть локацию» chosen while the set-up runs; its save question is open when the
            // set-up ends. The count waits and finds the location closed: «Да» writes the location
            // as it was, its group on channel 12 included.
            "the location's save question across the set-up's end",
            [&] {
                ASSERT_NO_FATAL_FAILURE(SixteenChannels());
                ASSERT_NO_FATAL_FAILURE(PlateOnTwelve());
                ASSERT_NO_FATAL_FAILURE(ChooseNewMeasurement());
                boxes.Clear();
            },
            locationNotSaved, nullptr,
            [&] {
                chooseFile = [&](bool, const QString&) { return root + QStringLiteral("plate12.lfg"); };
                Command(zk::locstr::CMD_CLOSE_LOCATION);
            },
            [&] { ASSERT_TRUE(SetupOver()); }, button(IDYES),
            [&] {
                EXPECT_EQ(boxes.texts, QStringList{locationNotSaved});
                EXPECT_FALSE(frame->IsLocationOpen());
                CLocSetupData saved(1, 0, {QStringLiteral("1")});
                saved.m_nSystemChannels = 16;
                ASSERT_EQ(saved.LoadFile(root + QStringLiteral("plate12.lfg")), 1);
                ASSERT_EQ(saved.m_pGroups.size(), 1u);
                EXPECT_EQ(saved.m_pGroups[0].m_strName, QStringLiteral("Plate"));
                EXPECT_EQ(saved.m_pGroups[0].m_aPoints[2].nChannel, 12u);
            },
        },
        {
            // The view bar's location filter of a stored file's group, its result written to a
            // file of its own: «Да» to the question that follows opens that file.
            "the location filter's question whether to open its result",
            [&] {
                const QString data = Measure(3000000);
                ASSERT_FALSE(data.isEmpty());
                ASSERT_TRUE(WritePlateLocation(root + QStringLiteral("plate.lfg")));
                ASSERT_EQ(frame->LocFileOpen(root + QStringLiteral("plate.lfg"), 0), 1)
                    << qPrintable(boxes.texts.join(QLatin1Char('|')));
                answer = [&](QWidget* w) {
                    if (auto* hdr = qobject_cast<CMeasHdrShow*>(w)) {
                        hdr->accept();
                        return true;
                    }
                    if (auto* filter = qobject_cast<CLocFilterDlg*>(w)) {
                        filter->Click(1306); // "Сохранять отфильтрованные данные в файл"
                        filter->SetText(1307, root + QStringLiteral("plate_flt.zkd"));
                        filter->OnOK();
                        if (filter->isVisible())
                            filter->reject();
                        return true;
                    }
                    return false;
                };
                ASSERT_EQ(frame->DataFileOpen(data, 0, 0), 1);
                ASSERT_TRUE(kernel->m_bFileLoaded);
                boxes.Clear();
            },
            Text(locwnd::IDS_LOAD_RESULT), nullptr,
            [&] {
                auto* groups = frame->findChild<QComboBox*>(QStringLiteral("1437"));
                ASSERT_NE(groups, nullptr);
                groups->setCurrentIndex(0);
                emit groups->activated(0);
                frame->UpdateCommandStates();
                auto* filter = frame->findChild<QPushButton*>(QString::number(cmd::IDC_VIEWBAR_FILTER));
                ASSERT_NE(filter, nullptr);
                ASSERT_TRUE(filter->isEnabled());
                filter->click();
            },
            [] {}, button(IDYES),
            [&] {
                ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("plate_flt.zkd")));
                EXPECT_TRUE(kernel->m_bFileLoaded);
                EXPECT_EQ(QFileInfo(frame->m_strDataFile).absoluteFilePath(),
                          QFileInfo(root + QStringLiteral("plate_flt.zkd")).absoluteFilePath());
            },
        },
        {
            // The main calibration started by the bar on a measurement of a minute that restarts
            // at its end: its worker's message is up (asked on the window thread, the worker
            // waiting) when the limit restarts the measurement, whose preparation makes the
            // calibration ready for the new run. That waits for the operation's end, and the
            // frame goes on serving: the restarted measurement runs and starts the main
            // calibration chosen for it again once the message is answered, which finds no
            // emitter either; then the worker is idle.
            "the calibration worker's message across the automatic restart",
            [&] {
                ASSERT_NO_FATAL_FAILURE(CalibrationWithoutEmitters());
                AnswerMinute(true);
                ASSERT_TRUE(Prepare());
                answer = nullptr;
                ASSERT_TRUE(Start());
                Pass(1000000);
                boxes.Clear();
                boxes.SetAnswers({IDYES}); // start without a passed calibration test
            },
            QString::fromLatin1(clbrun::TXT_NO_EMITTER), nullptr,
            [&] {
                Command(clbrun::CMD_CALIBR_MAIN);
                Command(clbrun::CMD_CALIBR_START);
            },
            [&] {
                ASSERT_TRUE(Run([&] {
                    return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_RUNNING &&
                           frame->m_pDataFile && frame->m_pDataFile->fileName() == DataFile(2);
                }));
            },
            button(IDOK),
            [&] {
                ASSERT_TRUE(Run([&] { return CalibrationIdle() && boxes.texts.size() >= 3; }))
                    << qPrintable(boxes.texts.join('|'));
                EXPECT_EQ(boxes.texts.mid(1), QStringList(2, QString::fromLatin1(clbrun::TXT_NO_EMITTER)))
                    << qPrintable(boxes.texts.join('|'));
                EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_RUNNING));
                ASSERT_NE(frame->m_pDataFile, nullptr);
                EXPECT_EQ(frame->m_pDataFile->fileName(), DataFile(2));
                Pass(1000000);
                ASSERT_TRUE(Stop());
                EXPECT_TRUE(ReadMeasFile(DataFile(1), true).ok);
                EXPECT_TRUE(ReadMeasFile(DataFile(2), true).ok);
            },
        },
        {
            // The bar's start of the main calibration asks first (no calibration test has passed);
            // its question is open when the measurement's limit of a minute stops it. «Да» then
            // starts no stage on the stopped system.
            "the calibration bar's start question across the limit's stop",
            [&] {
                ASSERT_NO_FATAL_FAILURE(CalibrationWithoutEmitters());
                AnswerMinute(false);
                ASSERT_TRUE(Prepare());
                answer = nullptr;
                ASSERT_TRUE(Start());
                Pass(1000000);
                boxes.Clear();
            },
            Text(clbrun::IDS_NOT_DONE_TEST), nullptr,
            [&] {
                Command(clbrun::CMD_CALIBR_MAIN);
                Command(clbrun::CMD_CALIBR_START);
            },
            [&] {
                ASSERT_TRUE(Run([&] {
                    return frame->RunningWorkers() == 0 && kernel->GetSystemState() == SYS_STOPPED &&
                           !frame->m_pDataFile;
                }));
            },
            button(IDYES),
            [&] {
                ASSERT_TRUE(Run([&] { return CalibrationIdle(); }));
                // The question, then the limit's own message.
                ASSERT_EQ(boxes.texts.size(), 2) << qPrintable(boxes.texts.join('|'));
                EXPECT_TRUE(boxes.texts[1].startsWith(QStringLiteral("Время измерения истекло.")));
                int run = -1;
                frame->GetCalibrModes(&run, nullptr, nullptr, nullptr);
                EXPECT_EQ(run, 0);
                ASSERT_NE(Calibration(), nullptr);
                EXPECT_NE(Calibration()->StageCode(), CCalibrGroup::STAGE_MAIN);
                EXPECT_EQ(kernel->GetSystemState(), UINT(SYS_STOPPED));
            },
        },
        {
            // A stored measurement looked at (its channels in place of the workstation's, whose
            // channel 1 has another threshold since), «Новое измерение» chosen and «Параметры
            // каналов» opened before its worker puts the workstation's channels back: that is
            // served while the sheet is open. Its OK then applies nothing: its records are the
            // stored file's, and the workstation's channels keep their own settings.
            "the channel sheet's OK across the new measurement's putting the channels back",
            [&] {
                ASSERT_TRUE(Prepare());
                ASSERT_TRUE(Start());
                Pass(2000000);
                ASSERT_TRUE(Stop());
                const QStringList data = QDir(root).entryList({QStringLiteral("*.zkd")}, QDir::Files);
                ASSERT_EQ(data.size(), 1);
                stored = hard->GetChannelThresh(1);
                hard->SetChannelThresh(1, stored + 40);
                answer = [](QWidget* w) {
                    auto* hdr = qobject_cast<CMeasHdrShow*>(w);
                    if (hdr)
                        hdr->accept();
                    return hdr != nullptr;
                };
                ASSERT_EQ(frame->DataFileOpen(root + data[0], 0, 0), 1);
                answer = nullptr;
                ASSERT_TRUE(Run([&] { return kernel->m_bFileLoaded && !kernel->m_bReadingFile; }));
                ASSERT_EQ(hard->GetChannelThresh(1), stored);
                ASSERT_FALSE(hard->m_SavedChannels.empty());
                ASSERT_NO_FATAL_FAILURE(ChooseNewMeasurement());
            },
            QString(), isDialog("CGenChanSetupMod"), [&] { Command(cmd::ID_SETUP_CHANNELS); },
            [&] {
                ASSERT_TRUE(Run([&] { return !kernel->m_bFileLoaded && hard->m_SavedChannels.empty(); }));
                EXPECT_EQ(hard->GetChannelThresh(1), stored + 40);
            },
            [&](QWidget* w) {
                qobject_cast<QDialog*>(w)->accept();
                return 1;
            },
            [&] {
                ASSERT_TRUE(SetupOver());
                EXPECT_EQ(hard->GetChannelThresh(1), stored + 40);
            },
        },
    };
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (!first)
            Renew();
        first = false;
        ASSERT_NO_FATAL_FAILURE(row.bring());
        bool held = false;
        Hold(SHeld{row.box, row.dialog, row.served, row.answer}, &held);
        row.open();
        // A window a worker opens comes once it asks.
        EXPECT_TRUE(Run([&] { return held; }, 20000, 30000000));
        EndHold();
        answer = nullptr;
        EXPECT_TRUE(held);
        ASSERT_NO_FATAL_FAILURE(row.check());
        EXPECT_EQ(watcher.unanswered, 0);
    }
}
