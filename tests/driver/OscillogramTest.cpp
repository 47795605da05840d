// Oscillograms: an armed oscillograph captures the next hit above its threshold, announces it
// with the oscillogram notice, and ZKD_Drv_M_GetOsc hands out the block (head, then samples).
#include "DriverHarness.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{

// The source sits exactly on sensor 1, and with no attenuation its hits reach sensor 2, 1 m away,
// undiminished, so either channel can trigger an oscillograph.
const char kOne[] = R"(
[simulation]
seed = 11
[object]
attenuation = 0
[device]
kind = 3
channels = 2
noise_uv = 2
ch1 = 0.5, 0.5
ch2 = 1.5, 0.5
[source]
x = 0.5
y = 0.5
rate = 20
amplitude = 80
spread = 0
)";

} // namespace

using OscillogramTest = DriverTest;

TEST_F(OscillogramTest, ArmedOscillographDeliversOneBlock)
{
    ASSERT_TRUE(Open(kOne));
    const uint32_t ch1 = (1u << 16) | 1;
    ASSERT_EQ(ZKD_Drv_M_SetOSize(0, ch1, 1, 1000), 0);
    ASSERT_EQ(ZKD_Drv_M_SetOPre(0, ch1, 1, 200), 0);
    ASSERT_EQ(ZKD_Drv_M_SetOScale(0, ch1, 1, 2), 0); // 2000 kHz / 2
    ASSERT_EQ(ZKD_Drv_M_SetOThresh(0, ch1, 1, 500), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    ASSERT_EQ(ZKD_Drv_M_OStartEx(0, ch1, 1, 0), 0);
    Advance(1000);
    // The source emits about 20 bursts in this second, yet a single notice is expected because a
    // capture uses up the arming.
    EXPECT_EQ(log.Count(kSdoMsg, 0), 1u) << "one notice: one capture per arming";

    std::vector<uint8_t> buffer(0x4020);
    uint32_t count = 0;
    ASSERT_EQ(ZKD_Drv_M_GetOsc(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &count), 0);
    ASSERT_EQ(count, 20u + 2u * 1000u);
    EXPECT_EQ(U32(buffer.data(), 0), ch1);
    EXPECT_EQ(U16(buffer.data(), 4), 1) << "oscillograph number, 1-based";
    // Bit 12 is also the top bit of the three-bit code read next: code 4 (0.5 us) shifted left by
    // 10 is 0x1000.
    EXPECT_TRUE(U16(buffer.data(), 6) & 0x1000) << "the frame names its channel";
    const uint16_t code = (U16(buffer.data(), 6) >> 10) & 7;
    // Only code 4 passes, as 1000 / 0.5 = 2000 kHz; the others give 4000, 500 or 1000. The code
    // thus names the base frequency, not the rate halved by the scale of 2.
    EXPECT_EQ(std::lround(1000.0 / (code == 4   ? 0.5
                                    : code == 6 ? 0.25
                                    : code == 2 ? 2.0
                                                : 1.0)),
              2000)
        << "quantum code of the base frequency";
    const uint32_t ticks = U32(buffer.data(), 10);
    EXPECT_LT(ticks, 1000u) << "milliseconds since the start";
    EXPECT_LT(U16(buffer.data(), 8), 1000);

    // Samples are signed 16-bit words after the 20-byte head; the first 200 are the pretrigger
    // part set above.
    const int16_t* s = reinterpret_cast<const int16_t*>(buffer.data() + 20);
    int pre = 0, post = 0;
    for (int i = 0; i < 1000; ++i)
        (i < 200 ? pre : post) = std::max(i < 200 ? pre : post, std::abs(int(s[i])));
    EXPECT_LT(pre, 500) << "before the trigger the wave is below the threshold";
    EXPECT_GT(post, 2000) << "the burst of an 80 dB source";

    // Preset to a nonzero value, so the check proves that the call writes 0 itself. With the only
    // block already taken, an empty read still returns success.
    count = 1;
    ASSERT_EQ(ZKD_Drv_M_GetOsc(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &count), 0);
    EXPECT_EQ(count, 0u);
}

TEST_F(OscillogramTest, SmallBufferKeepsTheBlockAndDisarmedOscillographsCaptureNothing)
{
    ASSERT_TRUE(Open(kOne));
    const uint32_t ch2 = (1u << 16) | 2;
    ASSERT_EQ(ZKD_Drv_M_SetOSize(0, ch2, 2, 500), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    // Hits arrive here with the oscillograph set up but not armed; arming it later works without
    // restarting the measurement.
    Advance(500);
    EXPECT_EQ(log.Count(kSdoMsg, 0), 0u);
    ASSERT_EQ(ZKD_Drv_M_OStartEx(0, ch2, 2, 0), 0);
    Advance(500);
    ASSERT_EQ(log.Count(kSdoMsg, 0), 1u);
    // Exactly one block: 20 + 2 x 500 = 1020 bytes.
    std::vector<uint8_t> buffer(1020);
    uint32_t count = 0;
    // A read that fails for lack of room must not consume the block, or the full-size read after
    // it would find nothing.
    EXPECT_EQ(ZKD_Drv_M_GetOsc(0, buffer.data(), 100, &count), 0x1005);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(ZKD_Drv_M_GetOsc(0, buffer.data(), 1020, &count), 0);
    EXPECT_EQ(count, 1020u);
    EXPECT_EQ(U16(buffer.data(), 4), 2);
    EXPECT_EQ(U16(buffer.data(), 14), 500) << "points";
}

// A module that takes the calibrator commands (module flags 0x2001) is held to the time quantum of
// its format word: at 1 MHz (1 us, code 0) the word's bits 10-12 are all clear, bit 12 included,
// which for other devices says that the block names its channel.
TEST_F(OscillogramTest, ModulesWithCalibratorsGiveTheQuantumOfTheirSampling)
{
    std::string text = kOne;
    // The 8 replaced characters are the whole of "kind = 3", so the flags key lands in the same
    // [device] section.
    text.replace(text.find("kind = 3"), 8, "kind = 1\nmodule_flags = 0x2001");
    ASSERT_TRUE(Open(text.c_str()));
    const uint32_t ch1 = (1u << 16) | 1;
    ASSERT_EQ(ZKD_Drv_M_SetOSize(0, ch1, 1, 500), 0);
    ASSERT_EQ(ZKD_Drv_M_SetOThresh(0, ch1, 1, 100), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    ASSERT_EQ(ZKD_Drv_M_OStartEx(0, ch1, 1, 0), 0);
    Advance(1000);
    std::vector<uint8_t> buffer(0x4020);
    uint32_t count = 0;
    ASSERT_EQ(ZKD_Drv_M_GetOsc(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &count), 0);
    ASSERT_GT(count, 20u);
    EXPECT_EQ(U16(buffer.data(), 6) & 0x1C00, 0);
    // This word is in kHz, so 1000 agrees with the 1 us quantum of code 0.
    EXPECT_EQ(U16(buffer.data(), 16), 1000) << "sampled at 1 MHz";
}
