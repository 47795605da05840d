// The interval step: the interval values from the statistics (the forms of the averages, the run
// length of intervals with hits, values carried from the previous interval), the roll-over, the
// service row, and the automatic threshold following the noise.
#include "DataSideFixture.h"

#include <cmath>
#include <cstring>

using namespace dstest;

namespace
{

class IntervalStep : public DataSide
{
protected:
    void SetUp() override
    {
        DataSide::SetUp();
        Data().InitServ(2, 1); // two modules report service values
        MakeChannels(3);
        ASSERT_TRUE(Data().QueryStart());
        // The automatic threshold of channel 0 with K = 1 uV per count.
        CChannel* ch = Hard().GetChannel(0);
        ch->Rec().bAutoThresh = 1;
        ch->Rec().Osc[0].dKmkV = 1.0;
        ch->Rec().nThreshADC = 30;
        ch->m_Caps.nMinThresh = 1;
        ch->m_Caps.nMaxThresh = 1000;
        kernel.H_SetAThParams(6, 6, 4, 1, 6);
    }
    SChanStat& S(uint32_t c) { return Data().m_pStat[c]; }
    SChanStat& R(uint32_t c) { return Data().m_pPrevStat[c]; }
    // Fresh noise for channel 0: the newest four levels each level, the marker set.
    void Noise(float level)
    {
        SNoiseHistory& h = Data().m_pNoiseHist[0];
        for (int i = 0; i < 32; ++i)
            h.fLevel[i] = i < 4 ? level : 1000.0f; // older levels must not count
        h.dwMarker = 1;
    }
    uint32_t Threshold() { return Hard().GetChannelThresh(0); }
};

TEST_F(IntervalStep, TheRunLengthCountsConsecutiveIntervalsWithHits)
{
    CDataMan& d = Data();
    std::vector<uint32_t> runs;
    for (uint32_t hits : {0u, 3u, 1u, 2u}) {
        S(1).nHitSum = hits;
        d.UpdateAutoThresholds(1);
        runs.push_back(d.m_pRunLength[1]);
        EXPECT_DOUBLE_EQ(kernel.D_GetAvgEvents(0)[1], double(hits));
    }
    EXPECT_EQ(runs, (std::vector<uint32_t>{0, 1, 2, 3}));
    // After the program cleared the option bits, the first interval restarts the count and marks it.
    kernel.m_nFlags &= ~0x300000u;
    S(1).nHitSum = 1;
    d.UpdateAutoThresholds(1);
    EXPECT_EQ(d.m_pRunLength[1], 0u);
    EXPECT_EQ(kernel.m_nFlags & 0x200000u, 0x200000u);
    S(1).nHitSum = 1;
    d.UpdateAutoThresholds(1);
    EXPECT_EQ(d.m_pRunLength[1], 1u);
    EXPECT_EQ(d.m_nIntervalStep, 6u);
}

TEST_F(IntervalStep, TheFormOfTheAveragesDecidesTheValues)
{
    struct {
        const char* form;
        uint16_t noiseFlag, moduleFlags;
        int full;
        double amp, duration;
        int32_t frequency;
        uint32_t counts;
    } cases[] = {
        // e = 4, amplitude sum 400, duration sum 50, counts sum 8; noise flag 2 = 2 us quanta.
        {"compressed means", 2, MODFLAGS_COMPRESSED, 1, 100, 25, 40000, 8},
        {"plain means", 2, MODFLAGS_EXTENDED, 1, 400, 100, 2500, 32},
        {"sums over hits", 0, MODFLAGS_COMPRESSED, 1, 100, 12.5, 20000, 8},
        {"loaded from hits", 2, MODFLAGS_COMPRESSED, 0, 100, 12.5, 20000, 8},
    };
    for (const auto& c : cases) {
        S(2) = SChanStat{};
        R(2) = SChanStat{};
        S(2).nHitSum = 4;
        S(2).nAmpSum = 400;
        S(2).nDurSum = 50;
        S(2).nCountsSum = 8;
        S(2).dEnergy = 100;
        S(2).wNoiseFlag = c.noiseFlag;
        S(2).wModuleFlags = c.moduleFlags;
        Data().UpdateAutoThresholds(c.full);
        EXPECT_DOUBLE_EQ(kernel.D_GetAvgAmp(0)[2], c.amp) << c.form;
        EXPECT_DOUBLE_EQ(kernel.D_GetAvgDuration(0)[2], c.duration) << c.form;
        EXPECT_EQ(Data().m_pFreqValue[2], c.frequency) << c.form;
        EXPECT_EQ(Data().m_pCountsValue[2], c.counts) << c.form;
        EXPECT_DOUBLE_EQ(Data().m_pEnergyValue[2], 100.0) << c.form;
        EXPECT_DOUBLE_EQ(kernel.D_GetAvgEnergy(0)[2], 25.0) << c.form;
    }
}

TEST_F(IntervalStep, NoiseValuesComeFromThePreviousIntervalWhenThisOneHasNone)
{
    CDataMan& d = Data();
    R(1).nNoiseCountSum = 4;
    R(1).nCode25Sum = 20;
    R(1).nCode9Sum = 8;
    R(1).nCode8Sum = 12;
    d.UpdateAutoThresholds(1);
    EXPECT_DOUBLE_EQ(kernel.D_GetNoiseEvents(0)[1], 5.0);
    EXPECT_DOUBLE_EQ(kernel.D_GetASLEvents(0)[1], 2.0);
    EXPECT_DOUBLE_EQ(kernel.D_GetRMSEvents(0)[1], 3.0);
    // The roll-over made the empty interval the previous one: nothing left to carry.
    d.UpdateAutoThresholds(1);
    EXPECT_DOUBLE_EQ(kernel.D_GetNoiseEvents(0)[1], 1.0);
    EXPECT_DOUBLE_EQ(kernel.D_GetRMSEvents(0)[1], 0.0);
}

TEST_F(IntervalStep, ParametricRowsKeepTheirValueWithoutSamples)
{
    CDataMan& d = Data();
    d.m_pParamSums[1].dwWeight[0] = 4;
    d.m_pParamSums[1].dwValue[0] = 100;
    d.UpdateAutoThresholds(1);
    EXPECT_DOUBLE_EQ(kernel.D_GetAvgParamet(0, 0)[1], 25.0);
    EXPECT_EQ(d.m_pParamSums[1].dwWeight[0], 0u);
    d.UpdateAutoThresholds(1);
    EXPECT_DOUBLE_EQ(kernel.D_GetAvgParamet(0, 0)[1], 25.0);
}

TEST_F(IntervalStep, LoadingRollsTheNextIntervalInAndCarriesTheNoise)
{
    CDataMan& d = Data();
    S(0).nNoiseCountSum = 3;
    S(0).nCode8Sum = 9;
    R(0).nAmpSum = 77; // the following interval, collected by the loader (no hits in it)
    d.UpdateAutoThresholds(0);
    EXPECT_EQ(S(0).nAmpSum, 77u);
    EXPECT_EQ(R(0).nAmpSum, 0u);
    EXPECT_EQ(R(0).nNoiseCountSum, 3u); // carried, since the old second copy had no hits
    EXPECT_EQ(R(0).nCode8Sum, 9u);

    S(0) = SChanStat{};
    S(0).nNoiseCountSum = 3;
    R(1).nHitSum = 2; // now some channel of the second copy has hits: nothing is carried
    d.UpdateAutoThresholds(0);
    EXPECT_EQ(R(0).nNoiseCountSum, 0u);
}

TEST_F(IntervalStep, TheServiceRowTakesEachModulesTimerWords)
{
    CDataMan& d = Data();
    ASSERT_EQ(kernel.GetMaxServ(), 48);
    ASSERT_GE(d.m_nTimerModules, 2u);
    for (uint32_t m = 0; m < 2; ++m)
        for (uint32_t t = 0; t < 2; ++t)
            for (uint32_t k = 0; k < 12; ++k) {
                const uint16_t w = uint16_t(1000 * m + 100 * t + k);
                std::memcpy(d.m_pTimerTable.get() + (m * 2 + t) * 36 + 12 + 2 * k, &w, 2);
            }
    d.UpdateAutoThresholds(1);
    const int* row = kernel.D_GetServData(0);
    ASSERT_NE(row, nullptr);
    // Module m's synchronisation-timer words, then its timer words: value m x 24 + t x 12 + k.
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[11], 11);
    EXPECT_EQ(row[12], 100);
    EXPECT_EQ(row[24], 1000);
    EXPECT_EQ(row[47], 1111);
}

TEST_F(IntervalStep, TheThresholdFollowsTheNoiseWithTheMargin)
{
    // Margin 6 dB, four levels summing to 40, K = 1: round(1.9953 x 10) = 20.
    Noise(10);
    Data().UpdateAutoThresholds(1);
    EXPECT_EQ(Threshold(), 20u);
    EXPECT_EQ(Data().m_pNoiseHist[0].dwMarker, 0u);
    // Channels without the switch keep theirs.
    EXPECT_EQ(Hard().GetChannelThresh(1), Hard().GetChannel(1)->Rec().nThreshADC);
}

TEST_F(IntervalStep, TheHysteresisHoldsSmallChanges)
{
    kernel.H_SetAThParams(6, 6, 4, 5, 6);
    Noise(16); // candidate 32
    Data().UpdateAutoThresholds(1);
    EXPECT_EQ(Threshold(), 30u);
    Noise(18); // candidate 36
    Data().UpdateAutoThresholds(1);
    EXPECT_EQ(Threshold(), 36u);
}

TEST_F(IntervalStep, TheCandidateStaysWithinTheLimits)
{
    kernel.H_SetAThParams(6, 6, 4, 1, 25);
    Noise(10); // candidate 20, below the lower limit 25
    Data().UpdateAutoThresholds(1);
    EXPECT_EQ(Threshold(), 25u);
    Hard().GetChannel(0)->m_Caps.nMaxThresh = 28;
    Noise(18); // candidate 36, above the channel's maximum
    Data().UpdateAutoThresholds(1);
    EXPECT_EQ(Threshold(), 28u);
}

TEST_F(IntervalStep, WithoutFreshNoiseTheThresholdRises)
{
    SNoiseHistory& h = Data().m_pNoiseHist[0];
    for (int i = 0; i < 32; ++i)
        h.fLevel[i] = 7;
    h.dwMarker = 0;
    Data().UpdateAutoThresholds(1); // round(30 x 10^(6/20)) = 60
    EXPECT_EQ(Threshold(), 60u);
    EXPECT_EQ(h.fLevel[0], 0.0f);
    EXPECT_EQ(h.fLevel[1], 0.0f);
    EXPECT_EQ(h.fLevel[2], 7.0f);
}

TEST_F(IntervalStep, ANoiseCountOutsideTheHistoryIsKeptWithinIt)
{
    for (int count : {0, 100}) {
        kernel.H_SetAThParams(6, 6, count, 1, 6);
        Hard().GetChannel(0)->Rec().nThreshADC = 30;
        SNoiseHistory& h = Data().m_pNoiseHist[0];
        for (int i = 0; i < 32; ++i)
            h.fLevel[i] = 10;
        h.dwMarker = 1;
        Data().UpdateAutoThresholds(1);
        EXPECT_EQ(Threshold(), 20u) << count; // the mean of 1 or of all 32 levels
    }
}

TEST_F(IntervalStep, AStoredFileOrASwitchedOffChannelKeepsItsThreshold)
{
    kernel.m_bFileLoaded = 1;
    Noise(10);
    Data().UpdateAutoThresholds(1);
    EXPECT_EQ(Threshold(), 30u);
    kernel.m_bFileLoaded = 0;
    Hard().GetChannel(0)->Rec().bAutoThresh = 0;
    Data().UpdateAutoThresholds(1);
    EXPECT_EQ(Threshold(), 30u);
}

TEST_F(IntervalStep, TheSwitchesAndParametersOfTheAutomaticThreshold)
{
    // Channel 0 on, 1 and 2 off: they differ.
    EXPECT_EQ(kernel.H_IsAutoThreshold(), 2);
    Hard().GetChannel(2)->Rec().bAutoThresh = 1;
    Hard().GetChannel(1)->Rec().bAutoThresh = 1;
    EXPECT_EQ(kernel.H_IsAutoThreshold(), 1);
    Hard().GetChannel(2)->Rec().bAutoThresh = 0;
    EXPECT_EQ(kernel.H_IsAutoThreshold(), 2); // 1, 1, 0
    kernel.H_SetAutoThreshold(0);
    EXPECT_EQ(kernel.H_IsAutoThreshold(), 0);
    EXPECT_EQ(Hard().IsChannelAutoThreshold(0), 0);

    kernel.H_SetAThParams(12, 11, 16, 2, 7);
    int a = 0, b = 0, c = 0, e = 0;
    kernel.H_GetAThParams(&a, &b, &c, nullptr, &e);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 11);
    EXPECT_EQ(c, 16);
    EXPECT_EQ(e, 7);
    EXPECT_EQ(Hard().GetAutoThreshCfg().nParams[3], 2);
}

TEST(AutoThresholdSwitch, NoChannelsMeansOff)
{
    CKernel kernel;
    kernel.m_pHard = new CZelkorHard(&kernel);
    EXPECT_EQ(kernel.H_IsAutoThreshold(), 0);
    EXPECT_EQ(kernel.m_pHard->IsChannelAutoThreshold(3), 0);
}

} // namespace
