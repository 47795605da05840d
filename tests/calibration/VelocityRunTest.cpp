// The velocity measurement end to end on the simulated devices: the scenario
// driver/scenarios/plate-and-line.ini has a line of sensors (channels 5-7 at x = 0.5, 1.7 and
// 2.9 m) on a steel plate with a wave speed of 3000 m/s, and a source on that line at x = 1.0 m
// (seconds 16-19, five bursts a second). With the near sensor at 1.7 m and the far one at 2.9 m
// every burst reaches the far sensor 1200 mm / 3 mm/us = 400 us after the near one. The kernel
// runs a measurement on the simulated board and the measurement pairs the hits of every block.
//
// Tolerance. The board stamps whole microseconds (a hit up to 1 us late) and a hit is taken when
// the burst crosses the threshold, after the wave arrives by at most
// (rise time + dispersion x distance) x threshold / peak, the peak 3 dB (three sigma of the
// scenario's spread) below the source's mean. The measured difference lies within
// 400 - 1 - delay(near) and 400 + 1 + delay(far) microseconds; the velocity is 1200 mm divided by
// it, truncated.
#include "BoxRecorder.h"

#include "CalibrKernelEnv.h"
#include "VelocityKernelEnv.h"
#include "VelocityMeas.h"

#include "LiveKernel.h"

#include <QTemporaryDir>

#include <cmath>

namespace
{

constexpr UINT kKernelMsg = WM_USER + 1;
constexpr double kSpeed = 3.0;             // mm/us
constexpr double kAttenuation = 10.0;      // dB/m
constexpr double kRiseUs = 2.0;            // the source's rise time
constexpr double kDispersionUsPerM = 15.0; // the simulation's rise-time growth with distance
constexpr double kThresholdDb = 46.06;     // the channels' default threshold
constexpr double kSourceDb = 97, kSourceX = 1000;
constexpr uint32_t kNear = 5, kFar = 6; // channels 6 and 7 (0-based numbers)
constexpr double kNearX = 1700, kFarX = 2900;

double CrossingDelayBound(double distanceMm)
{
    const double m = distanceMm / 1000;
    const double peakOverThreshold = std::pow(10.0, (kSourceDb - 3 - kAttenuation * m - kThresholdDb) / 20);
    return (kRiseUs + kDispersionUsPerM * m) / peakOverThreshold;
}

struct SHist : IVelocityHist {
    bool SetupHistogram(int32_t, int32_t, int32_t, bool) override
    {
        values.clear();
        return true;
    }
    void AddValue(int32_t v, const uint64_t*) override { values.push_back(v); }
    void MarkNewEvents() override {}
    std::vector<int32_t> values;
};

// The kernel's notifications as the frame hands them to the velocity measurement.
class CNotify : public CMsgTarget
{
public:
    explicit CNotify(CVelocityMeas& meas) : m_Meas(meas) {}
    LRESULT WindowProc(UINT message, WPARAM code, LPARAM) override
    {
        if (message != kKernelMsg)
            return 0;
        if (code == 5)
            m_Meas.Start(false);
        else if (code == 4 || code == 8)
            m_Meas.OnNewData();
        else if (code == 15)
            m_Meas.UpdateMaxChan();
        return 1;
    }

private:
    CVelocityMeas& m_Meas;
};

} // namespace

TEST(VelocityRun, VelocityBetweenTwoLineSensorsIsTheScenarioWaveSpeed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    BoxRecorder boxes;
    ASSERT_TRUE(live::PrepareConfig(ZK_SOURCE_DIR "/driver/scenarios/plate-and-line.ini",
                                    dir.filePath(QStringLiteral("zelkor.cfg"))));
    SHist hist;
    {
        CKernel kernel;
        ASSERT_EQ(kernel.InitKernel(0, dir.filePath(QStringLiteral("zelkor.cfg")), QString()), 1);
        CZelkorHard& hard = *kernel.GetHardPtr();
        ASSERT_TRUE(live::WaitHardIdle(kernel));

        CCalibrKernelEnv env(kernel);
        CVelocityKernelEnv venv(kernel);
        CVelocityMeas meas(env, venv, &hist, nullptr, 0);
        CVelocitySettings set;
        set.SetNew(8);
        set.m_nAction = 0;
        set.m_nNearChan = int32_t(kNear);
        set.m_nFarChan = int32_t(kFar);
        set.m_nKnown = uint32_t(kFarX - kNearX);
        set.m_nLowLimit = 2000;
        set.m_nHighLimit = 4000;
        set.m_nDivisions = 100;
        ASSERT_EQ(set.Validate().stringId, 0u);
        meas.Configure(set);
        ASSERT_TRUE(meas.Start(true));
        EXPECT_EQ(meas.m_nWindow, 600);
        CNotify notify(meas);
        kernel.SetNotifyWnd(&notify, kKernelMsg);

        ASSERT_EQ(kernel.NewMeas(0, 0), 1);
        ASSERT_TRUE(live::Serve([&] {
            ZKD_Sim_Advance(10000);
            return kernel.m_bStartAllowed != 0 && hard.RunningThreads() == 0;
        }));
        EXPECT_EQ(kernel.m_nVelChannel[0], kNear);
        EXPECT_EQ(kernel.m_nVelChannel[1], kFar);
        live::RunOnWorker([&] { kernel.H_StartSystem(); });
        ASSERT_EQ(kernel.GetSystemState(), SYS_RUNNING);
        ASSERT_TRUE(live::RunUntil(kernel, live::SimTime() + uint64_t(19.3 * 1000000)));
        live::RunOnWorker([&] { kernel.H_StopSystem(); });
        kernel.SetNotifyWnd(nullptr, 0);
    }
    ZKD_Sim_Shutdown();
    QDir::setCurrent(saved);

    const double span = kFarX - kNearX;
    const double dt = span / kSpeed;
    const double lowDt = dt - 1 - CrossingDelayBound(kNearX - kSourceX);
    const double highDt = dt + 1 + CrossingDelayBound(kFarX - kSourceX);
    const int32_t low = int32_t(span / highDt * 1000), high = int32_t(span / lowDt * 1000);
    EXPECT_GE(low, 2980);
    EXPECT_LE(high, 3010);
    // Three seconds of five bursts a second; a burst at a block's edge may be cut in two.
    ASSERT_GE(hist.values.size(), 12u);
    EXPECT_LE(hist.values.size(), 16u);
    for (int32_t v : hist.values) {
        EXPECT_GE(v, low);
        EXPECT_LE(v, high);
    }
}
