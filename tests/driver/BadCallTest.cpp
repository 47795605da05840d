// Calls the driver must refuse without harm: before initialisation, with unknown inputs and
// devices, null pointers and buffers that are too small.
#include "DriverHarness.h"

#include <functional>

namespace
{

// One device with four channels, so in the calls below device 1 and channels 1 to 4 exist, while
// device 2 or channel 5 is unknown.
const char kBoard[] = R"(
[device]
kind = 3
channels = 4
)";

// Holds a call back until the loop runs it, next to the name that a failed check prints.
struct BadCall {
    const char* name;
    std::function<int32_t()> call;
};

} // namespace

using BadCallTest = DriverTest;

// The order matters: the first checks run with no transport chosen, and only the last one has a
// transport selected but still no successful init.
TEST_F(BadCallTest, CallsBeforeInitFail)
{
    // Real storage with its true size is passed, so a refusal cannot be put down to the buffer.
    uint8_t buffer[300];
    uint32_t n = 0;
    EXPECT_NE(ZKD_Drv_M_Init(0, nullptr), 0) << "no transport selected";
    EXPECT_NE(ZKD_Drv_M_GetData(0, buffer, sizeof buffer, &n), 0);
    EXPECT_NE(ZKD_Drv_M_GetInfo(0, 0, 0x40010, 0, buffer, sizeof buffer, &n), 0);
    EXPECT_NE(ZKD_Drv_M_Start(0, 0), 0);
    EXPECT_NE(ZKD_Drv_M_SetGain(0, (1u << 16) | 1, 30), 0);
    EXPECT_NE(ZKD_Drv_M_GetOsc(0, buffer, sizeof buffer, &n), 0);
    EXPECT_NE(ZKD_Drv_M_Close(0), 0);
    EXPECT_NE(ZKD_Sim_Advance(1000), 0);
    EXPECT_NE(ZKD_Drv_M_DLL(4), 0) << "no such transport";
    // ASSERT rather than EXPECT, because the next check means something only if transport 2 was
    // really selected.
    ASSERT_EQ(ZKD_Drv_M_DLL(2), 0);
    EXPECT_NE(ZKD_Drv_M_GetData(0, buffer, sizeof buffer, &n), 0) << "selected but not opened";
}

TEST_F(BadCallTest, BadArgumentsAreRefused)
{
    // The board has to be open first, otherwise every call in the table would be refused merely
    // for want of initialisation.
    ASSERT_TRUE(Open(kBoard));
    std::vector<uint8_t> buffer(0x10000);
    uint32_t n = 0;
    // The device number goes in the high word and the channel in the low word: device 1, channel 1
    // gives 0x10001.
    const uint32_t ch1 = (1u << 16) | 1;
    // This descriptor and the 64-byte block are the good pair; the register cases each spoil one
    // thing about them.
    const uint32_t descriptor[4] = {0, 16, 0, 0};
    uint32_t block[16] = {0, 0, 1, 18};
    // Differs from the good descriptor only in its second word, 15 instead of 16.
    const uint32_t badDescriptor[4] = {0, 15, 0, 0};
    // Differs from the good block only in its first word, 13 instead of 0.
    uint32_t tooMany[16] = {13, 0, 1, 18};
    // The lambdas capture by reference and run in list order on one open driver, so a case that
    // changes driver state must put it back.
    const std::vector<BadCall> calls = {
        {"unknown input", [&] { return ZKD_Drv_M_GetInfo(9, 0, 2, 0, buffer.data(), 300, &n); }},
        {"input not opened", [&] { return ZKD_Drv_M_GetInfo(3, 0, 2, 0, buffer.data(), 300, &n); }},
        {"unknown device", [&] { return ZKD_Drv_M_GetInfo(0, 2u << 16, 3, 0, buffer.data(), 300, &n); }},
        {"unknown channel", [&] { return ZKD_Drv_M_SetGain(0, (1u << 16) | 5, 30); }},
        {"channel 0 of a channel call", [&] { return ZKD_Drv_M_SetGain(0, 1u << 16, 30); }},
        {"info buffer too small", [&] { return ZKD_Drv_M_GetInfo(0, 0, 2, 0, buffer.data(), 8, &n); }},
        {"info buffer null", [&] { return ZKD_Drv_M_GetInfo(0, 0, 2, 0, nullptr, 300, &n); }},
        {"info length null", [&] { return ZKD_Drv_M_GetInfo(0, 0, 2, 0, buffer.data(), 300, nullptr); }},
        {"data buffer smaller than a record", [&] { return ZKD_Drv_M_GetData(0, buffer.data(), 16, &n); }},
        {"data count null", [&] { return ZKD_Drv_M_GetData(0, buffer.data(), 0x10000, nullptr); }},
        {"data of input 1 on a poll transport",
         [&] { return ZKD_Drv_M_GetData(1, buffer.data(), 0x10000, &n); }},
        {"oscillograph 3", [&] { return ZKD_Drv_M_SetOSize(0, ch1, 3, 100); }},
        {"oscillogram of 0 points", [&] { return ZKD_Drv_M_SetOSize(0, ch1, 1, 0); }},
        {"oscillogram too long", [&] { return ZKD_Drv_M_SetOSize(0, ch1, 1, 100000); }},
        {"scale 0", [&] { return ZKD_Drv_M_SetOScale(0, ch1, 1, 0); }},
        {"gain out of range", [&] { return ZKD_Drv_M_SetGain(0, ch1, 500); }},
        {"filter index out of range", [&] { return ZKD_Drv_M_SetHPF(0, ch1, 20); }},
        {"parametric input 5", [&] { return ZKD_Drv_M_PStart(0, 1u << 16, 5); }},
        {"parametric rate 0", [&] { return ZKD_Drv_M_SetPSpeed(0, 1u << 16, 1, 0); }},
        {"calibrator speed 0", [&] { return ZKD_Drv_M_SetCSpeed(0, ch1, 0); }},
        {"pre-filter row 4", [&] { return ZKD_Drv_M_PrefPrmType(0, 0, 4, 1); }},
        {"pre-filter mode 9", [&] { return ZKD_Drv_M_PrefFlags(0, 0, 9); }},
        {"registers without descriptor",
         [&] { return ZKD_Drv_M_SetRegs(0, (1u << 16) | 0xFFFF, nullptr, block, 64); }},
        {"registers with a short block",
         [&] { return ZKD_Drv_M_SetRegs(0, (1u << 16) | 0xFFFF, descriptor, block, 32); }},
        {"registers with a bad descriptor",
         [&] { return ZKD_Drv_M_SetRegs(0, (1u << 16) | 0xFFFF, badDescriptor, block, 64); }},
        {"registers without 0xFFFF", [&] { return ZKD_Drv_M_SetRegs(0, 1u << 16, descriptor, block, 64); }},
        {"registers to an unknown device",
         [&] { return ZKD_Drv_M_SetRegs(0, (7u << 16) | 0xFFFF, descriptor, block, 64); }},
        {"registers with 13 words",
         [&] { return ZKD_Drv_M_SetRegs(0, (1u << 16) | 0xFFFF, descriptor, tooMany, 64); }},
        {"filter bank without magic",
         [&] { return ZKD_Drv_M_LoadFilterBank(0, 0x1000, buffer.data(), 100); }},
        {"unknown filter bank", [&] { return ZKD_Drv_M_SetFilterBank(0, ch1, 0x1234); }},
        {"network call on a poll transport", [&] { return ZKGM_M_Init(0, nullptr); }},
        {"network data on a poll transport",
         [&] {
             // Every output pointer is valid here, so a null argument cannot be the cause of the
             // refusal.
             uint32_t s, l;
             uint8_t k, sec;
             return ZKGM_M_GetData(0, &s, &k, &sec, &l, buffer.data(), 0x10000);
         }},
        {"advance on a running clock",
         [&] {
             // The result is kept in r so that the speed can go back to 0 before returning;
             // otherwise the clock would still be running for the calls after the table.
             ZKD_Sim_SetSpeed(1.0);
             const int32_t r = ZKD_Sim_Advance(10);
             ZKD_Sim_SetSpeed(0.0);
             return r;
         }},
    };
    // EXPECT lets the loop go on after a failure, so one run names every call that was wrongly
    // accepted.
    for (const auto& c : calls)
        EXPECT_NE(c.call(), 0) << c.name;
    // The driver still works afterwards.
    EXPECT_EQ(ZKD_Drv_M_GetInfo(0, 0, 2, 0, buffer.data(), 300, &n), 0);
    // The same channel refused a gain of 500 above, so the value alone decides.
    EXPECT_EQ(ZKD_Drv_M_SetGain(0, ch1, 30), 0);
}

// Unlike the undersized info buffer in the table, text that does not fit still succeeds,
// shortened.
TEST_F(BadCallTest, TextLongerThanTheBufferIsCut)
{
    // The name's first 20 characters already fill the stated size, leaving no room for the closing
    // zero, so it must be cut.
    ASSERT_TRUE(Open(R"(
[device]
kind = 3
channels = 1
name = ZELKOR_AE_PB/AE_PB_8/a-very-long-board-name-that-does-not-fit
)"));
    // The driver is told 20 bytes, which leaves four at the end as a guard.
    uint8_t buffer[24];
    // A non-zero fill makes both results visible: a zero at index 19 must have been written, and
    // 0x55 at index 20 must have been left alone.
    std::memset(buffer, 0x55, sizeof buffer);
    uint32_t n = 0;
    ASSERT_EQ(ZKD_Drv_M_GetInfo(0, 1u << 16, 0x102021, 0, buffer, 20, &n), 0);
    // The reported length counts the closing zero: 19 characters and the zero make 20.
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(buffer[19], 0) << "zero-ended within the buffer";
    EXPECT_EQ(buffer[20], 0x55) << "nothing written beyond it";
}
