// The data event of the poll transports: set when records arrive in the empty buffer (also while
// the clock runs alone), reset when a read empties it, set when the clock is moved by hand or a
// stress stream begins, taken back by a null event and by the shutdown; and the clock's pump,
// which delivers what is scheduled while nothing acquires.
#include "DriverHarness.h"

namespace
{

const char kBoard[] = R"(
[simulation]
transport = controller
seed = 3
interval_ms = 200
[device]
kind = 3
channels = 2
[source]
x = 0.5
y = 0.5
rate = 50
amplitude = 80
)";

} // namespace

using DataEvent = DriverTest;

TEST_F(DataEvent, IsSetWhenRecordsWaitAndResetWhenTheyAreRead)
{
    ASSERT_TRUE(Open(kBoard));
    platform::CEvent event(false, false);
    EXPECT_EQ(ZKD_Drv_M_SetDataEvent(1, &event), zkdrv::ZKD_ERR_BAD_ARG);
    ASSERT_EQ(ZKD_Drv_M_SetDataEvent(0, &event), 0);
    Drain();
    EXPECT_FALSE(event.IsSet());
    // Moving the clock by hand always asks the reader to look.
    Advance(1);
    EXPECT_TRUE(event.IsSet());
    Drain();
    EXPECT_FALSE(event.IsSet());
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    Advance(500);
    EXPECT_TRUE(event.IsSet());
    EXPECT_FALSE(Drain().empty());
    EXPECT_FALSE(event.IsSet());
    // A stress stream is made as it is read: its start announces it.
    ASSERT_EQ(ZKD_Sim_SetStress(1), 0);
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    // Taken back: nothing sets it any more.
    ASSERT_EQ(ZKD_Drv_M_SetDataEvent(0, nullptr), 0);
    ASSERT_EQ(ZKD_Sim_SetStress(0), 0);
    Advance(500);
    EXPECT_FALSE(event.IsSet());
    // The shutdown forgets an event that was not taken back.
    ASSERT_EQ(ZKD_Drv_M_SetDataEvent(0, &event), 0);
    EXPECT_TRUE(event.IsSet()); // records waited
    ZKD_Sim_Shutdown();
    event.Reset();
    ASSERT_TRUE(Open(kBoard));
    Advance(1);
    EXPECT_FALSE(event.IsSet());
}

TEST_F(DataEvent, WakesAReaderWhileTheClockRunsAlone)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(kBoard), 0);
    ASSERT_EQ(ZKD_Sim_SetSpeed(100.0), 0); // fast, so that the test ends soon
    ZKD_TARGETS targets{{nullptr, log.GetSafeHwnd(), log.GetSafeHwnd()}, {0, kSdoMsg, kErrMsg}};
    ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
    ASSERT_EQ(ZKD_Drv_M_Init(0, &targets), 0);
    platform::CEvent event(false, false);
    ASSERT_EQ(ZKD_Drv_M_SetDataEvent(0, &event), 0);
    // Nothing acquires: the board's load events come when they are due, with no call made.
    // (The waits only guard against a hang; nothing here measures time.)
    for (int i = 0; i < 10000 && log.Count(kErrMsg, 8225) == 0; ++i)
        platform::MsgWaitForEvents({}, false, 1, true);
    ASSERT_EQ(log.Count(kErrMsg, 8225), 1u);
    // Acquiring: the reader sleeps on the event and reads what woke it until two intervals came.
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    size_t averages = 0;
    for (int i = 0; i < 1000 && averages < 2 * 2; ++i) {
        ASSERT_EQ(event.Wait(10000), WAIT_OBJECT_0);
        averages += OfType(Drain(), 0xAF51).size();
    }
    EXPECT_GE(averages, 4u);
    ASSERT_EQ(ZKD_Drv_M_SetDataEvent(0, nullptr), 0);
}
