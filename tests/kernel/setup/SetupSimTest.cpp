// The channel set-up sheet on the simulated board while it measures: the kernel opens the sheet,
// the operator selects two channels, raises their threshold by one dB and applies; the records the
// hardware manager takes carry the ADC values of the dB threshold and the devices confirm the
// threshold commands.
#include "HardManFixture.h"

#include "driver/ZKD_Drv_M.h"
#include "kernel/KernelTypes.h"
#include "kernel/setup/ChanSetupMod.h"
#include "kernel/setup/GenChanSetupMod.h"
#include "kernel/setup/SetupDialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

using namespace hmtest;

namespace
{

constexpr UINT kNotifyMsg = WM_USER + 78;

// The main window stand-in: keeps the kernel's notifications.
class CNotes : public CMsgTarget
{
public:
    ~CNotes() override { DestroyHandle(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kNotifyMsg) {
            std::lock_guard lock(m_mutex);
            m_notes.push_back({wParam, lParam});
        }
        return 1;
    }
    bool Has(WPARAM code, LPARAM arg)
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_notes.begin(), m_notes.end(), std::pair<WPARAM, LPARAM>{code, arg}) != m_notes.end();
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<WPARAM, LPARAM>> m_notes;
};

constexpr const char* kBoard = R"([simulation]
transport = controller
seed = 7
[device]
kind = 3
channels = 4
)";

// dB of an ADC value the way an operator computes it: 20 log10(step x a x 1000 / reference) - gain.
double Db(const TAGChanRecord& r, double reference, uint32_t adc)
{
    return 20.0 * std::log10(double(r.fAdcStep) * adc * 1000.0 / reference) - r.nGain;
}

class SheetOnTheBoard : public HardMan
{
protected:
    void SetUp() override
    {
        HardMan::SetUp();
        AddDataManager();
        OpenProtocol();
        CZelkorHard& h = Hard();
        // The time-outs run on the wall clock while the devices answer only when this thread moves
        // the simulated clock: on a busy machine a short time-out could expire before an answer,
        // repeat a command and change which command the driver took last. The devices here always
        // answer, so they get time-outs they cannot miss.
        h.m_General.nCmdTimeout = 60000;
        h.m_General.nInfoTimeout = 200;
        h.m_General.nStartTimeout = 60000;
        h.m_General.nCmdAttempts = 3;
        ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
        kernel->SetNotifyWnd(&notes, kNotifyMsg);
        dialogs = std::make_unique<CSetupDialogs>(kernel.get());
        h.SetDialogs(dialogs.get());
    }
    void TearDown() override
    {
        Hard().SetDialogs(nullptr);
        dialogs.reset();
        kernel->SetNotifyWnd(nullptr, 0);
        HardMan::TearDown();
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

    // The board initialised, a new measurement prepared and started: the system runs.
    void StartMeasuring()
    {
        CZelkorHard& h = Hard();
        ASSERT_EQ(ZKD_Sim_SetScenarioText(kBoard), 0);
        ASSERT_EQ(h.InitHardware(), 1);
        ASSERT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0; }, Tick));
        int prepared = 0;
        ASSERT_TRUE(Run([&] { prepared = kernel->NewMeas(1, 5); }));
        ASSERT_EQ(prepared, 1);
        ASSERT_TRUE(PumpUntil([&] { return notes.Has(KN_START_SYSTEM, 5) && h.RunningThreads() == 0; }, Tick));
        kernel->m_bReady = 1; // the devices are enabled
        h.SetSystemState(SYS_BUSY);
        ASSERT_TRUE(Run([&] { kernel->H_StartSystem(); }));
        ASSERT_EQ(kernel->GetSystemState(), SYS_RUNNING);
        ASSERT_EQ(h.GetMaxChannel(), 4u);
    }
    // The last module command the driver took.
    struct SLast {
        uint32_t address = 0;
        zkdrv::DrvModuleCommand block{};
    };
    static SLast LastCommand()
    {
        SLast last;
        uint32_t input = 0;
        ZKD_Sim_GetLastRegs(&input, &last.address, nullptr, &last.block);
        return last;
    }
    // The last command is a threshold with the value the sheet handed over for its channel. Every
    // channel runs the command on a thread of its own, so which channel comes last is not fixed.
    static bool LastIsThreshold(const uint32_t (&adc)[4])
    {
        const SLast last = LastCommand();
        const uint32_t channel = last.block.dwFirst - 1; // the channel within the module
        return last.block.dwCommand == 18u && channel < 4 && last.block.dwWord[0] == adc[channel];
    }

    CNotes notes;
    std::unique_ptr<CSetupDialogs> dialogs;
};

} // namespace

TEST_F(SheetOnTheBoard, AThresholdInDbSelectedAndAppliedReachesTheDevices)
{
    CZelkorHard& h = Hard();
    StartMeasuring();
    if (HasFatalFailure())
        return;
    const uint32_t untouched = h.GetChannel(0)->Rec().nThreshADC;

    // The simulated clock runs while the sheet is open.
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [] { Tick(); });
    clock.start(2);
    int requested = 0;
    uint32_t sheetAdc[4] = {};
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CGenChanSetupMod*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Параметры каналов"));
        CChanSetupMod* page = sheet->MainPage();
        ASSERT_EQ(page->List()->topLevelItemCount(), 4);
        page->List()->topLevelItem(1)->setSelected(true);
        page->List()->topLevelItem(2)->setSelected(true);
        page->SetUnit(0);
        // The threshold one dB above the higher of the two, in both channels.
        CChanSheetModel& m = sheet->Model();
        requested = int(std::floor(std::max(m.m_Records[1].fThreshdB, m.m_Records[2].fThreshdB) + 0.5)) + 1;
        page->StepThreshold(true);
        for (uint32_t c = 0; c < 4; ++c)
            sheetAdc[c] = m.m_Records[c].nThreshADC;
        ASSERT_TRUE(sheet->ApplyButton()->isEnabled());
        sheet->accept();
    });
    kernel->H_SetupChannels();

    // The records the manager took: the ADC value nearest to the requested dB, within the range.
    const double reference = double(h.m_General.nDin);
    for (uint32_t c : {1u, 2u}) {
        const TAGChanRecord& r = h.GetChannel(c)->Rec();
        EXPECT_EQ(r.nThreshADC, sheetAdc[c]) << c;
        const double v = std::pow(10.0, (r.nGain + requested) / 20.0) * reference / (double(r.fAdcStep) * 1000.0);
        const uint32_t lo = uint32_t(std::floor(v)), hi = uint32_t(std::ceil(v));
        ASSERT_TRUE(r.nThreshADC == lo || r.nThreshADC == hi) << c << ": " << r.nThreshADC << " for " << v;
        const uint32_t other = r.nThreshADC == lo ? hi : lo;
        EXPECT_LE(std::fabs(Db(r, reference, r.nThreshADC) - requested), std::fabs(Db(r, reference, other) - requested) + 1e-4);
        EXPECT_NEAR(r.fThreshdB, Db(r, reference, r.nThreshADC), 1e-3);
    }
    EXPECT_EQ(h.GetChannel(0)->Rec().nThreshADC, untouched);
    EXPECT_EQ(h.GetChannel(3)->Rec().nThreshADC, sheetAdc[3]);
    EXPECT_TRUE(Lines().contains(QStringLiteral("Изменены параметры каналов комплекса.")));

    // The devices take the threshold commands and confirm them: the command threads end without a
    // failed channel.
    EXPECT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0 && LastIsThreshold(sheetAdc); }, Tick))
        << LastCommand().block.dwCommand << " " << LastCommand().block.dwFirst << " " << LastCommand().block.dwWord[0];
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_FALSE(h.GetChannel(c)->IsFailed()) << c;
    clock.stop();
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
}

// Apply, then OK at once: OK hands over the same records again. The change Apply marked must still
// reach the devices (the second hand-over may come before the first command round ran), and
// records that did not change start no command round of their own.
TEST_F(SheetOnTheBoard, ApplyThenOkSendsTheChangeOnceAndLosesNothing)
{
    CZelkorHard& h = Hard();
    StartMeasuring();
    if (HasFatalFailure())
        return;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [] { Tick(); });
    clock.start(2);
    uint32_t sheetAdc[4] = {};
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CGenChanSetupMod*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        CChanSetupMod* page = sheet->MainPage();
        page->List()->topLevelItem(0)->setSelected(true);
        page->List()->topLevelItem(3)->setSelected(true);
        page->SetUnit(1);
        page->StepThreshold(true);
        for (uint32_t c = 0; c < 4; ++c)
            sheetAdc[c] = sheet->Model().m_Records[c].nThreshADC;
        ASSERT_TRUE(sheet->ApplyButton()->isEnabled());
        sheet->ApplyButton()->click();
        sheet->accept();
    });
    kernel->H_SetupChannels();
    for (uint32_t c : {0u, 3u})
        EXPECT_EQ(h.GetChannel(c)->Rec().nThreshADC, sheetAdc[c]) << c;
    EXPECT_TRUE(PumpUntil([&] { return h.RunningThreads() == 0 && LastIsThreshold(sheetAdc); }, Tick))
        << LastCommand().block.dwCommand << " " << LastCommand().block.dwFirst << " " << LastCommand().block.dwWord[0];
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_FALSE(h.GetChannel(c)->IsFailed()) << c;

    // The simulated clock stands still, so no device work starts by itself; the same records
    // applied again and taken with OK start no worker.
    clock.stop();
    ASSERT_EQ(h.RunningThreads(), 0u);
    size_t afterApply = 1;
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CGenChanSetupMod*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->OnApplyNow());
        afterApply = h.RunningThreads();
        sheet->accept();
    });
    kernel->H_SetupChannels();
    EXPECT_EQ(afterApply, 0u);
    EXPECT_EQ(h.RunningThreads(), 0u);
    ASSERT_TRUE(Run([&] { kernel->H_StopSystem(); }));
}

// "Фильтры всем": the marks chosen in the filter-loading dialog go into the manager's bank table
// (entries beyond the marks keep theirs), and loading with no marked external bank ends at once.
TEST_F(SheetOnTheBoard, FilterLoadMarksGoIntoTheBankTable)
{
    CZelkorHard& h = Hard();
    h.m_FilterBanks.resize(3);
    for (SFilterBank& b : h.m_FilterBanks) {
        b.nType = 51;
        b.nFirstWord = 9;
    }
    h.SetFilterLoadMarks({0, 1});
    const std::vector<SFilterBank> banks = h.FilterBanks();
    EXPECT_EQ(banks[0].nFirstWord, 0u);
    EXPECT_EQ(banks[1].nFirstWord, 1u);
    EXPECT_EQ(banks[2].nFirstWord, 9u);
    // No channel lacks a bank: nothing is uploaded and no window opens.
    h.SetFilterLoadMarks({0, 0, 0});
    h.LoadCheckedFilters();
    EXPECT_EQ(h.RunningThreads(), 0u);
}
