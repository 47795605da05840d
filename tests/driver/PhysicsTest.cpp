// The propagation the simulated hits follow: a source heard by two sensors arrives with the time
// difference distance / wave speed and the amplitude drop attenuation x distance predict, on
// each object shape; the calibrator's pulses are heard by the other channels.
#include "DriverHarness.h"

#include <cmath>
#include <map>
#include <string>

namespace
{

struct Shape {
    const char* name;
    const char* object;    // [object] keys
    double x1, y1, x2, y2; // sensors
    double sx, sy;         // source
    double d1, d2;         // the distances the geometry predicts
};

std::string Scenario(const Shape& s)
{
    char text[1024];
    std::snprintf(text, sizeof text, R"(
[simulation]
seed = 5
[object]
%s
velocity = 5000
attenuation = 10
[device]
kind = 3
channels = 2
noise_uv = 0
ch1 = %g, %g
ch2 = %g, %g
[source]
x = %g
y = %g
rate = 10
amplitude = 95
spread = 0
rise_us = 1
)",
                  s.object, s.x1, s.y1, s.x2, s.y2, s.sx, s.sy);
    return text;
}

// Board hit time in microseconds since the start.
double TimeUs(const Record& h)
{
    return U32(h, 10) * 1000.0 + U16(h, 8);
}

} // namespace

class PhysicsTest : public DriverTest, public ::testing::WithParamInterface<Shape>
{
};

TEST_P(PhysicsTest, TwoSensorsSeeTheGeometry)
{
    const Shape& s = GetParam();
    const std::string text = Scenario(s);
    ASSERT_TRUE(Open(text.c_str()));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    const auto hits = OfType(Run(2000), 0xAF01);
    std::vector<Record> by[3];
    for (const auto& h : hits)
        by[U16(h, 0)].push_back(h);
    ASSERT_GE(by[1].size(), 5u);
    ASSERT_EQ(by[1].size(), by[2].size());
    const double dtExpected = (s.d2 - s.d1) / 5000.0 * 1.0e6;
    const double dbExpected = (s.d2 - s.d1) * 10.0;
    for (size_t i = 0; i < by[1].size(); ++i) {
        const double dt = TimeUs(by[2][i]) - TimeUs(by[1][i]);
        // The first threshold crossing lies a fraction of the rise time after the arrival.
        EXPECT_NEAR(dt, dtExpected, 2.0 + 0.2 * std::fabs(s.d2 - s.d1) * 15.0);
        const double db = 20.0 * std::log10(double(U16(by[1][i], 16)) / U16(by[2][i], 16));
        EXPECT_NEAR(db, dbExpected, 0.1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsTest,
    ::testing::Values(Shape{"plate", "shape = plate\nwidth = 3\nheight = 2", 0.2, 0.2, 2.6, 1.6, 0.5, 0.6,
                            0.5, 2.3259406699226015},
                      Shape{"line", "shape = line\nlength = 5", 0.5, 0, 4.0, 0, 1.0, 0, 0.5, 3.0},
                      // On a cylinder of radius 0.5 (circumference 3.1416) the short way round.
                      Shape{"cylinder", "shape = cylinder\nradius = 0.5\nlength = 3", 0.1, 1.0, 2.9, 1.0, 0.3,
                            1.0, 0.2, 0.5416},
                      // On a sphere of radius 1: quarter and half circle along the equator.
                      Shape{"sphere", "shape = sphere\nradius = 1", 90, 0, 180, 0, 0, 0, M_PI / 2, M_PI}),
    [](const auto& info) { return std::string(info.param.name); });

using CalibratorTest = DriverTest;

TEST_F(CalibratorTest, PulsesAreHeardByTheOtherChannels)
{
    ASSERT_TRUE(Open(R"(
[device]
kind = 3
channels = 3
noise_uv = 0
)"));
    const uint32_t ch1 = (1u << 16) | 1;
    ASSERT_EQ(ZKD_Drv_M_SetCAmp(0, ch1, 100), 0);
    ASSERT_EQ(ZKD_Drv_M_SetCSpeed(0, ch1, 4), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    ASSERT_EQ(ZKD_Drv_M_CStart(0, ch1), 0);
    auto hits = OfType(Run(1010), 0xAF01);
    std::map<int, int> perChannel;
    for (const auto& h : hits)
        ++perChannel[U16(h, 0)];
    EXPECT_EQ(perChannel[1], 4) << "the pulser marks each emission on its own channel";
    for (const auto& h : hits)
        if (U16(h, 0) == 1) {
            EXPECT_EQ(U16(h, 16), 0) << "with amplitude 0";
        }
    EXPECT_EQ(perChannel[2], 4);
    EXPECT_EQ(perChannel[3], 4);
    ASSERT_EQ(ZKD_Drv_M_CStop(0, ch1), 0);
    Run(300);
    hits = OfType(Run(1000), 0xAF01);
    EXPECT_TRUE(hits.empty());
}

TEST_F(CalibratorTest, AChannelWithoutItsSensorNeitherHearsNorIsHeardButMarksItsPulses)
{
    ASSERT_TRUE(Open(R"(
[device]
kind = 3
channels = 3
noise_uv = 0
deaf_channels = 3
)"));
    const uint32_t ch1 = (1u << 16) | 1, ch3 = (1u << 16) | 3;
    ASSERT_EQ(ZKD_Drv_M_SetCSpeed(0, ch1, 4), 0);
    ASSERT_EQ(ZKD_Drv_M_SetCSpeed(0, ch3, 4), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    ASSERT_EQ(ZKD_Drv_M_CStart(0, ch1), 0);
    ASSERT_EQ(ZKD_Drv_M_CStart(0, ch3), 0);
    std::map<int, int> perChannel;
    for (const auto& h : OfType(Run(1010), 0xAF01))
        ++perChannel[U16(h, 0)];
    EXPECT_EQ(perChannel[1], 4) << "its own marks only: channel 3's pulses reach no sensor";
    EXPECT_EQ(perChannel[2], 4) << "channel 1's pulses only";
    EXPECT_EQ(perChannel[3], 4) << "its own marks only: it hears nothing";
}

TEST_F(CalibratorTest, ModuleCalibratorPulsesOnCommand30AndAnswersTheChannel)
{
    ASSERT_TRUE(Open(R"(
[device]
kind = 6
channels = 3
noise_uv = 0
)"));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    Run(100);
    // The calibrator thread's pulse block: 22, 2, channel, 1, on, 0, 0xFFFF to the device.
    ASSERT_EQ(Command(0, 1, 0, 30, {22, 2, 2, 1, 1, 0, 0xFFFF}), 0);
    const auto records = Run(200);
    const auto replies = OfType(records, 0xAF21);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(U32(replies[0], 0), (1u << 16) | 2) << "the reply names the pulsing channel";
    EXPECT_EQ(U16(replies[0], 14), 2);
    std::map<int, int> perChannel;
    for (const auto& h : OfType(records, 0xAF01))
        ++perChannel[U16(h, 0)];
    // The line's modules are channels 2-4 (its controller is module 1): the pulser marks its own
    // pulse, the other two hear it.
    EXPECT_EQ(perChannel[2], 1) << "the emission mark";
    EXPECT_EQ(perChannel[3], 1);
    EXPECT_EQ(perChannel[4], 1);
}

TEST_F(CalibratorTest, ModuleCommand16PulsesOnlyWithModeWord1)
{
    ASSERT_TRUE(Open(R"(
[device]
kind = 6
channels = 3
noise_uv = 0
)"));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    Run(100);
    // A calibration's switch-on: the other channels get mode 0 (listen) or 2 (listen, oscillograph
    // 2 synchronous), the pulsing channel mode 1.
    ASSERT_EQ(Command(0, 1, 2, 16, {63, 0}), 0);
    ASSERT_EQ(Command(0, 1, 3, 16, {63, 2}), 0);
    ASSERT_EQ(Command(0, 1, 4, 16, {63, 1}), 0);
    std::map<int, int> perChannel, marks;
    for (const auto& h : OfType(Run(1010), 0xAF01)) {
        ++perChannel[U16(h, 0)];
        if (U16(h, 16) == 0)
            ++marks[U16(h, 0)];
    }
    EXPECT_EQ(perChannel[4], 5) << "five pulses a second, each marked by the pulser";
    EXPECT_EQ(marks[4], 5);
    EXPECT_EQ(perChannel[2], 5) << "the listeners hear the pulser only";
    EXPECT_EQ(perChannel[3], 5);
    EXPECT_EQ(marks[2] + marks[3], 0) << "and never pulse themselves";
    // The next emitter's switch-on sends mode 0 to the former pulser: it falls silent.
    ASSERT_EQ(Command(0, 1, 4, 16, {63, 0}), 0);
    Run(300);
    EXPECT_TRUE(OfType(Run(1000), 0xAF01).empty());
}

// A source with a period emits at fixed intervals from half a period after its start: the hits of a
// sensor follow each other by the period to the microsecond the board stamps.
TEST_F(CalibratorTest, ASourceWithAPeriodEmitsAtFixedIntervals)
{
    ASSERT_TRUE(
        Open("[object]\nshape = plate\n[device]\nkind = 3\nchannels = 1\nnoise_uv = 0\nch1 = 0.5, 0.5\n"
             "[source]\nx = 0.6\ny = 0.5\nperiod = 0.05\namplitude = 80\nspread = 0\n"));
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);
    const auto hits = OfType(Run(1000), 0xAF01);
    ASSERT_GE(hits.size(), 19u);
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_NEAR(TimeUs(hits[i]) - TimeUs(hits[i - 1]), 50000.0, 1.0) << i;
}
