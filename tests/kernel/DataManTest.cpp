// The data manager: its hidden window as the driver's target, device events posted from another
// thread and handled on the window's thread, and the service-channel table with its queries and
// its round trip through configuration block 253.
#include "BoxRecorder.h"

#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/OrveskApp.h"
#include "kernel/hardware/HardBlocks.h"
#include "kernel/hardware/ZelkorHard.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

class DataManTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kernel.m_pConfigMan = new CConfigMan(&kernel);
        kernel.m_pHard = new CZelkorHard(&kernel);
        kernel.m_pDataMan = new CDataMan(&kernel);
    }
    CZelkorHard& Hard() { return *kernel.m_pHard; }
    CDataMan& Data() { return *kernel.m_pDataMan; }

    BoxRecorder boxes;
    CKernel kernel;
};

TEST_F(DataManTest, TheWindowIsTheDriversTarget)
{
    const HWND wnd = Data().GetSafeHwnd();
    EXPECT_TRUE(IsWindow(wnd));
    EXPECT_EQ(Data().GetWindowTitle(), QStringLiteral("Data Manager"));
    EXPECT_EQ(kernel.GetDataManPtr(), &Data());
    // Pair 1 is not used; pair 2 the oscillogram notice; pair 3 the device events.
    EXPECT_EQ(Hard().m_hTargetWnd[0], nullptr);
    EXPECT_EQ(Hard().m_nTargetMsg[0], 0u);
    EXPECT_EQ(Hard().m_hTargetWnd[1], wnd);
    EXPECT_EQ(Hard().m_nTargetMsg[1], g_nSdoMessage);
    EXPECT_EQ(Hard().m_hTargetWnd[2], wnd);
    EXPECT_EQ(Hard().m_nTargetMsg[2], g_nErrMessage);
    // The driver values until the driver gives its own.
    EXPECT_EQ(Data().GetDataSize(), 24u);
    EXPECT_EQ(kernel.H_GetOscSize(), 0x4000u);
    EXPECT_EQ(kernel.H_GetTimeQuant(), 148u);
    kernel.H_SetDataSize(32);
    kernel.H_SetOscSize(0x4020);
    kernel.H_SetTimeQuant(1000);
    EXPECT_EQ(Data().GetDataSize(), 32u);
    EXPECT_EQ(kernel.H_GetOscSize(), 0x4020u);
    EXPECT_EQ(kernel.H_GetTimeQuant(), 1000u);

    delete kernel.m_pDataMan;
    kernel.m_pDataMan = nullptr;
    EXPECT_FALSE(IsWindow(wnd));
}

TEST_F(DataManTest, DeviceEventsReachTheHardwareManagerOnTheWindowsThread)
{
    CZelkorHard& h = Hard();
    h.m_nDevices = 1;
    h.m_arDeviceTable = {1};
    h.m_arDisplayNums = {1};
    h.m_arDevKinds = {3};
    h.m_arDevFlags1 = {0};
    h.m_arDevFlags2 = {0};
    h.m_arDevStates = {7};
    h.m_arCmdRecords.assign(1, SCommandRecord{});
    h.m_arWaitEvents.push_back(std::make_unique<platform::CEvent>(false, false));

    // The driver posts from its own thread; nothing happens until the window's thread serves it.
    std::thread driver([&] { PostMessage(Data().GetSafeHwnd(), g_nErrMessage, 4112, LPARAM(1) << 16); });
    driver.join();
    EXPECT_EQ(h.m_arDevStates[0], 7u);
    platform::PumpMessages();
    EXPECT_EQ(h.m_arDevStates[0], 4u);
    EXPECT_EQ(h.m_arCmdRecords[0].nConfirmed, 1u);

    // The handler's result is the message's result: a new failure type is answered with 1 only on
    // the network and timer roads (the message carries no type), so here 0.
    EXPECT_EQ(SendMessage(Data().GetSafeHwnd(), g_nErrMessage, 4115, LPARAM(1) << 16), 0);
    EXPECT_EQ(h.m_ErrorList, QStringList{QStringLiteral("Обрыв линии номер 1!")});
    // Oscillogram notices are taken without effect until oscillogram reception exists.
    EXPECT_EQ(SendMessage(Data().GetSafeHwnd(), g_nSdoMessage, 0, 0), 0);
}

TEST_F(DataManTest, ServiceChannelTable)
{
    Hard().m_arDisplayNums = {5, 7};
    ASSERT_EQ(kernel.InitServ(2, 1), 1);
    EXPECT_EQ(kernel.GetMaxServ(), 48);
    EXPECT_EQ(kernel.H_GetServColor(0), 0x96C8FFu);
    EXPECT_EQ(kernel.H_GetServColor(13), 0x00A0FFu) << "module 0, second group";
    EXPECT_EQ(kernel.H_GetServColor(35), 0x700080u);
    EXPECT_EQ(kernel.H_GetServName(0), 5u);
    EXPECT_EQ(kernel.H_GetServName(23), 5u);
    EXPECT_EQ(kernel.H_GetServName(24), 7u);
    EXPECT_EQ(kernel.H_IsShowedServ(3), 1);
    EXPECT_EQ(kernel.H_IsShowedServText(3), 0);
    EXPECT_EQ(kernel.Calc_Serv(10, 3), 10);
    // Out of range.
    EXPECT_EQ(kernel.H_GetServColor(48), 0xFFFFFFu);
    EXPECT_EQ(kernel.H_GetServName(48), 1u);
    EXPECT_EQ(kernel.H_IsShowedServ(48), 0);
    EXPECT_EQ(kernel.H_IsShowedServText(48), 0);

    // A record's own settings.
    TAGServChannel* r = Data().GetServRecord(3);
    ASSERT_NE(r, nullptr);
    r->bText = 1;
    r->fK = 2.0f;
    r->fB = 0.5f;
    EXPECT_EQ(kernel.H_IsShowedServText(3), 1);
    EXPECT_EQ(kernel.Calc_Serv(10, 3), 21) << "20.5 rounds away from zero";
    EXPECT_EQ(kernel.Calc_Serv(-10, 3), -20) << "-19.5 rounds away from zero";
    r->bHidden = 1;
    EXPECT_EQ(kernel.H_IsShowedServ(3), 0);
    EXPECT_EQ(kernel.H_IsShowedServText(3), 0);

    // The same module count again keeps the records; only the names follow the devices.
    Hard().m_arDisplayNums = {9, 7};
    ASSERT_EQ(kernel.InitServ(2, 1), 1);
    EXPECT_EQ(Data().GetServRecord(3)->bHidden, 1);
    EXPECT_EQ(kernel.H_GetServName(3), 9u);
    // Another count builds the table anew; a module without a device is named by its number.
    ASSERT_EQ(kernel.InitServ(3, 1), 1);
    EXPECT_EQ(kernel.GetMaxServ(), 72);
    EXPECT_EQ(Data().GetServRecord(3)->bHidden, 0);
    EXPECT_EQ(kernel.H_GetServName(48), 3u);
}

TEST_F(DataManTest, ATableNeverMadeIsCompletedWithDefaults)
{
    ASSERT_EQ(kernel.InitServ(1, 0), 1);
    EXPECT_EQ(kernel.GetMaxServ(), 24);
    EXPECT_EQ(kernel.H_GetServColor(23), 0x700080u);
    EXPECT_EQ(kernel.H_GetServName(23), 1u);
    EXPECT_EQ(Data().GetServRecords().size(), 24u * 40u);
    EXPECT_EQ(kernel.InitServ(-5, 1), 1);
    EXPECT_EQ(kernel.GetMaxServ(), 0);
}

TEST_F(DataManTest, TheTableIsConfigurationBlock253)
{
    CZelkorHard& h = Hard();
    h.m_arChanPerDevice = {2, 2};
    h.m_arDisplayNums = {1, 2};
    h.m_arModulesPerLine = {0, 0};
    h.m_arDeviceTable = {1, 2};
    h.m_arDevKinds = {0, 0};
    h.m_arDevFlags2 = {0, 0};
    h.RebuildChannels(4);
    ASSERT_EQ(kernel.InitServ(2, 1), 1);
    Data().GetServRecord(30)->crColor = 0x123456;
    h.SaveConfig(1);
    EXPECT_EQ(kernel.QueryBlock(HW_BLOCK_CONTROLLERS), 1);
    UINT length = 0;
    ASSERT_NE(kernel.GetBlockPtr_T(HW_BLOCK_CONTROLLERS, &length), nullptr);
    EXPECT_EQ(length, 48u * 40u);

    // The next start takes the controllers from the block.
    Data().SetServRecords(nullptr, 0);
    ASSERT_EQ(kernel.InitServ(0, 1), 1);
    EXPECT_EQ(h.InitService(0), 1);
    EXPECT_EQ(kernel.GetMaxServ(), 48);
    EXPECT_EQ(kernel.H_GetServColor(30), 0x123456u);
    EXPECT_EQ(kernel.H_GetServName(30), 2u);
}

} // namespace
