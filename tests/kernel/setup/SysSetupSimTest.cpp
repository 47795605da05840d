// The radio-station panel on simulated devices that report four radio stations: the records reach
// the panel through the kernel while the devices measure, and the bars follow the levels received.
// The device texts of the system information block describe the simulated boards, and the program
// measures on the channels the configuration wizard made.
#include "HardManFixture.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/KernelTypes.h"
#include "kernel/setup/CfgCreateDlg.h"
#include "kernel/setup/ProfileDlg.h"
#include "kernel/setup/RadioStatusDlg.h"
#include "kernel/setup/SetupDialogs.h"

#include <QApplication>
#include <QRadioButton>
#include <QTimer>

#include <QStringList>

#include <atomic>
#include <thread>

using namespace hmtest;

namespace
{

constexpr const char* kRadioBoard = R"([simulation]
transport = controller
seed = 3
[device]
kind = 3
channels = 4
radio_stations = 4
)";

constexpr const char* kThreeBoards = R"([simulation]
transport = controller
seed = 5
[device]
kind = 3
channels = 8
[device]
kind = 3
channels = 8
[device]
kind = 3
channels = 8
)";

class RadioOnTheBoard : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        AddDataManager();
        CZelkorHard& h = Hard();
        // The devices answer only while this thread moves the simulated clock: time-outs they
        // cannot miss.
        h.m_General.nCmdTimeout = 60000;
        h.m_General.nInfoTimeout = 200;
        h.m_General.nStartTimeout = 60000;
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
    }
    static void Tick() { ZKD_Sim_Advance(10000); }
    bool Run(const std::function<void()>& fn)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            fn();
            done = true;
        });
        const bool ok = PumpUntil([&] { return done.load(); }, Tick);
        if (!ok)
            Hard().StopThreads();
        t.join();
        return ok;
    }
    // A new measurement prepared: the devices were restarted, asked to be enabled, were set up
    // and the start is allowed (no worker still running is not enough: a restarted device asks to
    // be enabled only later, on the simulated clock).
    bool Prepare()
    {
        int result = 0;
        if (!Run([&] { result = kernel->NewMeas(1, 5); }) || result != 1)
            return false;
        return PumpUntil([&] { return kernel->m_bStartAllowed == 1 && Hard().RunningThreads() == 0; }, Tick);
    }
    // The operator's configuration wizard: boards of eight channels, as many as given, and the
    // profiles dialog that follows it accepted as it opens. True when both dialogs were shown.
    // Each dialog is looked for until it is up: the wizard's end may first wait for the devices'
    // work to end, serving messages meanwhile.
    bool RunWizard(int boards)
    {
        CZelkorHard& h = Hard();
        std::unique_ptr<CHardDialogs> dialogs = MakeSetupDialogs(kernel.get());
        h.SetDialogs(dialogs.get());
        bool wizard = false, profiles = false;
        QTimer wizardAnswer, profilesAnswer;
        QObject::connect(&wizardAnswer, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<CCfgCreateDlg*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            wizardAnswer.stop();
            wizard = true;
            dlg->m_pTypes[2]->setChecked(true);
            dlg->OnNext();
            for (int b = 1; b < boards; ++b)
                dlg->SpinUnits(+1);
            dlg->OnNext();
        });
        QObject::connect(&profilesAnswer, &QTimer::timeout, [&] {
            auto* next = qobject_cast<CProfileDlg*>(QApplication::activeModalWidget());
            if (!next)
                return;
            profilesAnswer.stop();
            profiles = true;
            next->accept();
        });
        wizardAnswer.start(5);
        profilesAnswer.start(5);
        kernel->H_CreateConfig();
        h.SetDialogs(nullptr);
        return wizard && profiles;
    }
    // A measurement started on the prepared devices and stopped again: true when it ran.
    bool StartAndStop()
    {
        kernel->m_bReady = 1;
        Hard().SetSystemState(SYS_BUSY);
        if (!Run([&] { kernel->H_StartSystem(); }))
            return false;
        const bool running = kernel->GetSystemState() == SYS_RUNNING;
        return Run([&] { kernel->H_StopSystem(); }) && running;
    }
};

TEST_F(RadioOnTheBoard, StationsReachThePanelWhileMeasuring)
{
    CZelkorHard& h = Hard();
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kRadioBoard), 0);
    ASSERT_EQ(h.InitHardware(), 1);
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, Tick));
    ASSERT_TRUE(Prepare());
    kernel->m_bReady = 1;
    h.SetSystemState(SYS_BUSY);
    ASSERT_TRUE(Run([&] { kernel->H_StartSystem(); }));
    ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING);

    ASSERT_EQ(kernel->H_OnShowRadioStatus(), 1);
    ASSERT_EQ(kernel->H_GetShowRadioStatus(), 1);
    CRadioStatusDlg* panel = kernel->m_pRadioStatusDlg;
    ASSERT_NE(panel, nullptr);
    auto all = [&] {
        for (int s = 0; s < 4; ++s)
            if (panel->Stations().Get(s)[0] == 0)
                return false;
        return true;
    };
    ASSERT_TRUE(PumpUntil(all, Tick));
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const CRadioStations::Entry e = panel->Stations().Get(s);
        EXPECT_EQ(e[0] >> 12, s);
        // The simulated levels lie above the bars' zero points and within full scale.
        for (int bar : {0, 1, 2, 4}) {
            const int top = CRadioStations::BarTop(bar, e);
            EXPECT_GE(top, 0) << bar;
            EXPECT_LT(top, CRadioStations::kBarHeight) << bar;
        }
        EXPECT_EQ(CRadioStations::BarTop(0, e), 130 + (1280 - int(e[1])) * 130 / 1024);
    }
    EXPECT_EQ(panel->Stations().Get(4), CRadioStations::Entry{});

    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
}

// The wizard describes three boards of eight channels before the devices are brought up; the
// devices then come up on the wizard's channels and measure, and the device texts of the system
// information block describe the boards.
TEST_F(RadioOnTheBoard, TheProgramMeasuresOnTheWizardsTwentyFourChannels)
{
    CZelkorHard& h = Hard();
    // Before the devices answered there is nothing to describe.
    ASSERT_NE(kernel->H_GetDeviceStrArray(), nullptr);
    EXPECT_TRUE(static_cast<QStringList*>(kernel->H_GetDeviceStrArray())->isEmpty());
    EXPECT_TRUE(kernel->H_GetBDname().isEmpty());

    h.LoadGeneralCfg();
    ASSERT_TRUE(RunWizard(3));
    ASSERT_EQ(h.GetMaxChannel(), 24u);
    // A setting of the wizard's last board that the devices' own defaults would not give.
    h.GetChannel(20)->Rec().nThreshADC = 777;

    ASSERT_EQ(ZKD_Sim_SetScenarioText(kThreeBoards), 0);
    ASSERT_EQ(h.InitHardware(), 1);
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, Tick));
    ASSERT_TRUE(Prepare());
    kernel->m_bReady = 1;
    h.SetSystemState(SYS_BUSY);
    ASSERT_TRUE(Run([&] { kernel->H_StartSystem(); }));
    EXPECT_EQ(kernel->GetSystemState(), SYS_RUNNING);
    ASSERT_EQ(h.GetMaxChannel(), 24u);
    EXPECT_EQ(h.GetChannel(20)->Rec().nThreshADC, 777u) << "the wizard's channel was kept";
    EXPECT_EQ(h.GetChannel(20)->Rec().nDisplayNum, 3);

    // The device texts of the system information block describe the three boards.
    const QStringList devices = *static_cast<QStringList*>(kernel->H_GetDeviceStrArray());
    ASSERT_EQ(devices.size(), 3) << devices.join('\n').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(devices[i], QStringLiteral("Устройство %1: ZELKOR_AE_PB/AE_PB_8, вход 0, адрес %2, тип 3, каналов 8, "
                                             "версия контроллера 1.2.0.0")
                                  .arg(i + 1, 2, 10, QLatin1Char('0'))
                                  .arg(i + 1));
    EXPECT_EQ(kernel->H_GetBDname(), QStringLiteral("ZELKOR_AE_PB/AE_PB_8"));
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
    // One module line per channel whose module reported its version (the reports come when
    // they come; with the devices stopped the texts stand still), in channel order.
    h.GetChannel(23)->SetModuleVersion(QStringLiteral("3.1"));
    const QStringList modules = *static_cast<QStringList*>(kernel->H_GetModuleStrArray());
    qsizetype reported = 0;
    for (uint32_t c = 0; c < 24; ++c)
        reported += h.GetChannel(c)->ModuleVersion().isEmpty() ? 0 : 1;
    EXPECT_EQ(modules.size(), reported);
    EXPECT_EQ(modules.back(), QStringLiteral("линия 3 модуль 8 версия: 3.1"));
}

// The wizard run while the devices are up replaces the channels, not the devices the driver found:
// the next new measurement brings the same three boards up on the wizard's channels and measures,
// with no restart of the program.
TEST_F(RadioOnTheBoard, AfterTheWizardTheNextNewMeasurementFindsTheDevices)
{
    CZelkorHard& h = Hard();
    h.LoadGeneralCfg();
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kThreeBoards), 0);
    ASSERT_EQ(h.InitHardware(), 1);
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, Tick));
    ASSERT_TRUE(Prepare());
    ASSERT_TRUE(StartAndStop());
    ASSERT_EQ(h.m_nDevices, 3u);

    ASSERT_TRUE(RunWizard(3));
    ASSERT_EQ(h.GetMaxChannel(), 24u);
    EXPECT_EQ(kernel->m_bStartAllowed, 0) << "the measurement has to be prepared again";
    h.GetChannel(20)->Rec().nThreshADC = 777;
    EXPECT_EQ(h.m_nDevices, 3u) << "the found devices stay";

    ASSERT_TRUE(Prepare()) << "start allowed " << kernel->m_bStartAllowed.load();
    ASSERT_EQ(h.GetMaxChannel(), 24u);
    EXPECT_EQ(h.GetChannel(20)->Rec().nThreshADC, 777u) << "the wizard's channel was kept";
    for (uint32_t d = 0; d < 3; ++d)
        EXPECT_EQ(h.GetDeviceState(d), 3u) << "device " << d + 1 << " set up";
    EXPECT_TRUE(StartAndStop());
}

} // namespace
