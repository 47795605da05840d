// The radio-station panel on simulated devices that report four radio stations: the records reach
// the panel through the kernel while the devices measure, and the bars follow the levels received.
#include "HardManFixture.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/KernelTypes.h"
#include "kernel/setup/RadioStatusDlg.h"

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
};

TEST_F(RadioOnTheBoard, StationsReachThePanelWhileMeasuring)
{
    CZelkorHard& h = Hard();
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kRadioBoard), 0);
    ASSERT_EQ(h.InitHardware(), 1);
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, Tick));
    ASSERT_TRUE(Run([&] { kernel->NewMeas(1, 5); }));
    ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, Tick));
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

} // namespace
