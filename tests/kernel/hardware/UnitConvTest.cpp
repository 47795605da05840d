// Unit conversions against values worked out by hand from the formulas (gain 34 dB, ADC step
// 305.17578125 uV, reference 1000 nV, base 1000 kHz unless said), the file rule, and the empty and
// zero inputs where a logarithm would be undefined.
#include "HardFixture.h"

#include "kernel/KernelRecords.h"
#include "kernel/hardware/UnitConv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using namespace hwtest;
using namespace zk::hard;

namespace
{

constexpr double kTol = 1e-6;
constexpr double K34 = 6.089057357693115; // 305.17578125 / 10^(34/20)

// A hit of channel ch with amplitude a, duration d us, raw energy digits e (older form: the
// energy is twice the digits on a device without energy correction) and the gain at the hit.
TAG_EV_DATA_OUT Hit(uint16_t ch, uint16_t a, uint16_t d, uint16_t e, int32_t gain)
{
    // The record starts zeroed, so its flag word is 0, and that is what selects the older energy
    // form. Digits of 500 then stand for an energy of 1000 on the default channels.
    TAG_EV_DATA_OUT h{};
    h.wChannel = ch;
    h.wAmp = a;
    h.wDuration = d;
    h.wEnergy[0] = e;
    h.nGain = gain;
    for (int32_t& r : h.nResult)
        r = HIT_NO_VALUE;
    return h;
}

class Conversions : public HardStore
{
protected:
    void SetUp() override
    {
        HardStore::SetUp();
        Hard().LoadGeneralCfg();
        SetDevices({2}, {1}, {0}, {0}); // two default kind-0 channels: gain 34, step 305.17578125
        // This comes last because the tables are made for the channels that SetDevices has just
        // created.
        kernel.H_UpdateMaxChan();        // the kernel's per-channel tables for them
    }
    // The kernel's per-channel tables hold the channels the kernel counts.
    bool KernelCountsTheChannels() { return kernel.GetTableChannels() == Hard().GetMaxChannel(); }
};

} // namespace

TEST(UnitConv, PureFormulas)
{
    EXPECT_EQ(AmpAdcFromDb(0, 0, 0, 12500, 1), 13u) << "12.5 counts: halves away from zero";
    EXPECT_EQ(AmpAdcFromDb(0, 0, 0, 12400, 1), 12u);
    // 46.06 dB plus gain 34 is 80.06 dB over 1 uV, about 10069 uV. Divided by the step of
    // 305.17578125 uV that is 32.995 counts, rounded to 33.
    EXPECT_EQ(AmpAdcFromDb(46.06, 0, 34, 1000, 305.17578125), 33u);
    // The second argument is the width of a range in dB. Both ends are converted first and the
    // counts averaged, (16.42 + 32.77) / 2 = 24.6, so 25; averaging in dB would convert 43 dB and
    // give 23.
    EXPECT_EQ(AmpAdcFromDb(40, 6, 34, 1000, 305.17578125), 25u); // mean of 16.42 and 32.77 counts
    EXPECT_EQ(AmpAdcFromDb(10, 0, 34, 1000, 0), 0u) << "no step, no count";
    EXPECT_EQ(AmpAdcFromDb(400, 0, 34, 1000, 1), 0xFFFFFFFFu) << "saturates";
    EXPECT_NEAR(AmpDbFromMkV(10, 1000), 20.0, kTol);
    // Zero, negative amplitudes and a zero reference have no logarithm, so the result is a plain
    // 0.0 and not minus infinity or NaN.
    EXPECT_EQ(AmpDbFromMkV(0, 1000), 0.0);
    EXPECT_EQ(AmpDbFromMkV(-3, 1000), 0.0);
    EXPECT_EQ(AmpDbFromMkV(10, 0), 0.0);
    EXPECT_NEAR(AmpDbFromAdc(33, 305.17578125, 1000, 34), 46.06128009836338, kTol);
    EXPECT_EQ(AmpDbFromAdc(0, 305.17578125, 1000, 34), 0.0);
    EXPECT_EQ(AmpDbFromAdc(-5, 305.17578125, 1000, 34), 0.0);
    // The energy is the raw value times the squared factor times 1000 / base: 1e6 x 37.0766 x 1. A
    // base of 0 gives 0 here; the channel method Calc_Ener_J differs and takes 1000 kHz for it.
    EXPECT_NEAR(EnergyJ(1e6, K34, 1000), 37076619.50527665, 1e-3);
    EXPECT_EQ(EnergyJ(1e6, K34, 0), 0.0);
    EXPECT_NEAR(EnergyDb(37076619.50527665), 75.69100130080564, kTol);
    EXPECT_EQ(EnergyDb(0), 0.0);
    // An energy takes 10 log10, not 20: 53.01 dB for 2e5 plus 15.69 dB for the squared factor
    // gives 68.70.
    EXPECT_NEAR(AvgEnergyDb(2e5, 1000, 305.17578125, 34), 68.70130125744545, kTol);
    EXPECT_EQ(AvgEnergyDb(0, 1000, 305.17578125, 34), 0.0);
    EXPECT_NEAR(SdoDb(10, K34, 1000), 35.691001300805645, kTol);
    EXPECT_EQ(SdoDb(0, K34, 1000), 0.0);
    // The RMS is the factor times the root of energy over duration: 6.08906 x sqrt(1000 / 100) =
    // 19.2553 uV.
    EXPECT_NEAR(HitRmsMkV(1000, K34, 100, 1000), 19.255290053716838, kTol);
    EXPECT_NEAR(HitRmsMkV(1000, K34, 0.5, 1000), HitRmsMkV(1000, K34, 1, 1000), kTol)
        << "duration below 1 is 1";
    EXPECT_EQ(ScaleRaw(0, 5.0), 0);
    // 5 x 2.5 = 12.5 becomes 13 and -12.5 becomes -13, so halves move away from zero on both
    // sides.
    EXPECT_EQ(ScaleRaw(5, 2.5), 13);
    EXPECT_EQ(ScaleRaw(-5, 2.5), -13);
}

TEST_F(Conversions, AmplitudesOfAChannel)
{
    CZelkorHard& h = Hard();
    EXPECT_NEAR(h.Calc_Amp_dB(33.0, 0, 0, 0), 46.06128009836338, kTol);
    EXPECT_NEAR(h.Calc_Amp_dB(1.0, 0, 0, 0), 15.691001300805638, kTol);
    EXPECT_EQ(h.Calc_Amp_dB(0.0, 0, 0, 0), 0.0);
    EXPECT_EQ(h.Calc_Amp_dB(-1.0, 0, 0, 0), 0.0);
    // The form with one argument takes microvolts and no channel: 10 uV over the 1 uV reference is
    // 20 dB, with neither step nor gain involved.
    EXPECT_NEAR(h.Calc_Amp_dB(10.0), 20.0, kTol);
    EXPECT_EQ(h.Calc_Amp_dB(0.0), 0.0);
    EXPECT_EQ(h.Calc_Amp_ADC(46.06, 0), 33u);
    // The argument order differs from AmpAdcFromDb: the channel is second and the width of the
    // range third.
    EXPECT_EQ(h.Calc_Amp_ADC(40, 0, 6), 25u);
    EXPECT_NEAR(h.Get_K_mkV_sdo(1), K34, kTol);
    EXPECT_NEAR(h.Calc_Amp_mkV(100, 0, 0, 0), 608.9057357693115, kTol);
    EXPECT_NEAR(h.Calc_sdo_dB(10, 0), 35.691001300805645, kTol);
    EXPECT_EQ(h.Calc_sdo_dB(0, 0), 0.0);
    EXPECT_EQ(h.ScaleByKmkV(0, 0, 34), 0);
    EXPECT_EQ(h.ScaleByKmkV(10, 0, 34), 61); // 60.89

    // The reference voltage scales every dB value.
    h.m_General.nDin = 10000;
    // A reference ten times larger lowers the result by 20 dB, 46.06 to 26.06. The way back must
    // use the same reference, or 26.06 dB would no longer return 33 counts.
    EXPECT_NEAR(h.Calc_Amp_dB(33.0, 0, 0, 0), 26.06128009836338, kTol);
    EXPECT_EQ(h.Calc_Amp_ADC(26.06, 0), 33u);
}

TEST_F(Conversions, GainTableReplacesTheChannelGain)
{
    // The table put in below has room for two channels only, so the kernel and the hardware store
    // must agree on the channel count before it is indexed.
    ASSERT_TRUE(KernelCountsTheChannels());
    CZelkorHard& h = Hard();
    std::vector<int32_t> table(2 * 61, 0);
    // Each channel has 61 entries, so index 3 of channel 1 is element 61 + 3 = 64. Gain 40 divides
    // by 100, which makes the factor 3.0517578125 uV per count.
    table[61 + 3] = 40;
    // The kernel's own pointer is kept and put back at the end, so that the kernel is not left
    // with the address of a local vector.
    int32_t* own = kernel.m_pGainCorr;
    kernel.m_pGainCorr = table.data();
    EXPECT_NEAR(h.Calc_Amp_dB(33.0, 1, 3, 1), 40.06128009836338, kTol);
    EXPECT_NEAR(h.Calc_Amp_mkV(100, 1, 3, 1), 305.17578125, kTol);
    EXPECT_NEAR(h.Calc_Ener_J(1e6, 1, 3, 1), 3.0517578125 * 1e6 * 3.0517578125, 1e-3);
    EXPECT_NEAR(h.Calc_Amp_dB(33.0, 1, 3, 0), 46.06128009836338, kTol) << "table not asked for";
    // Index 61 on channel 1 would be element 122, one past the end. Index -1 would be element 60,
    // which belongs to channel 0. Both must fall back to the channel's gain of 34.
    EXPECT_NEAR(h.Calc_Amp_dB(33.0, 1, 61, 1), 46.06128009836338, kTol) << "an index beyond the table";
    EXPECT_NEAR(h.Calc_Amp_dB(33.0, 1, -1, 1), 46.06128009836338, kTol);
    kernel.m_pGainCorr = nullptr;
    EXPECT_NEAR(h.Calc_Amp_dB(33.0, 1, 3, 1), 46.06128009836338, kTol) << "no table";
    kernel.m_pGainCorr = own;
}

TEST_F(Conversions, EnergiesRmsAndAverages)
{
    CZelkorHard& h = Hard();
    EXPECT_NEAR(h.Calc_Ener_J(1e6, 0, 0, 0), 37076619.50527665, 1e-3);
    EXPECT_NEAR(h.Calc_Ener_dB(1e6, 0, 0, 0), 75.69100130080564, kTol);
    EXPECT_EQ(h.Calc_Ener_dB(0, 0, 0, 0), 0.0);
    h.GetChannel(0)->Rec().Osc[0].nBaseRate = 2000;
    // The base rate divides the energy: 1000 / 2000 halves the value found above.
    EXPECT_NEAR(h.Calc_Ener_J(1e6, 0, 0, 0), 18538309.752638325, 1e-3);
    h.GetChannel(0)->Rec().Osc[0].nBaseRate = 0;
    EXPECT_NEAR(h.Calc_Ener_J(1e6, 0, 0, 0), 37076619.50527665, 1e-3) << "base 0 counts as 1000 kHz";

    // The gain of 40 passed here is ignored while the file rule is off. 50 counts are 33.98 dB,
    // plus 15.69 dB for the factor at the channel's gain 34.
    EXPECT_NEAR(h.Calc_Rms_dB(50, 0, 40), 49.67040138752601, kTol);
    EXPECT_EQ(h.Calc_Rms_dB(0, 0, 40), 0.0);
    EXPECT_NEAR(h.Calc_AvgEnergy_dB(2e5, 0, 40), 68.70130125744545, kTol);
    EXPECT_EQ(h.Calc_AvgEnergy_dB(0, 0, 40), 0.0);
    kernel.m_bLiveConversion = 1;
    // Now the passed gain of 40 replaces 34, so both results fall by exactly 6 dB.
    EXPECT_NEAR(h.Calc_Rms_dB(50, 0, 40), 43.67040138752601, kTol) << "file rule: the given gain";
    EXPECT_NEAR(h.Calc_AvgEnergy_dB(2e5, 0, 40), 62.70130125744545, kTol);
}

TEST_F(Conversions, HitsAndTheFileRule)
{
    CZelkorHard& h = Hard();
    // The hit's gain of 40 differs from the channel's 34 on purpose, so each result shows which of
    // the two was used.
    const TAG_EV_DATA_OUT hit = Hit(0, 33, 100, 500, 40); // energy 2 x 500
    EXPECT_NEAR(h.Calc_Exact_Amp_dB(&hit), 46.06128009836338, kTol);
    EXPECT_NEAR(h.Calc_Exact_Amp_mkV(&hit), 200.9388928038728, kTol);
    EXPECT_NEAR(h.Calc_Exact_Ener_MARSE(&hit), 0.14 * 200.9388928038728, kTol);
    EXPECT_NEAR(h.Calc_Exact_Ener_J(&hit), 37076.619505276656, 1e-6);
    EXPECT_NEAR(h.Calc_Exact_Ener_dB(&hit), 45.69100130080564, kTol);
    double rms = 0;
    EXPECT_NEAR(h.Calc_Exact_AmpRms_dB(&hit, &rms), 41.382002601611276, kTol);
    EXPECT_NEAR(rms, 19.255290053716838, kTol);

    // With the file rule the hit's own gain counts, even after the channel's gain changed.
    kernel.m_bLiveConversion = 1;
    // With the channel at gain 20 a use of the wrong gain would show clearly: 33 counts would give
    // 60.06 dB, while the hit's own gain gives 40.06.
    h.GetChannel(0)->SetGain(20);
    EXPECT_NEAR(h.Calc_Exact_Amp_dB(&hit), 40.06128009836338, kTol);
    EXPECT_NEAR(h.Calc_Exact_Amp_mkV(&hit), 100.7080078125, kTol);
    EXPECT_NEAR(h.GetChannelKmkV(0, 40), 3.0517578125, kTol);

    const TAG_EV_DATA_OUT empty = Hit(0, 0, 0, 0, 40);
    EXPECT_EQ(h.Calc_Exact_Amp_dB(&empty), 0.0);
    // An amplitude of 0 gives 1 uV and not 0, which matches the 0 dB above, because 1 uV is the
    // reference.
    EXPECT_EQ(h.Calc_Exact_Amp_mkV(&empty), 1.0);
    EXPECT_EQ(h.Calc_Exact_Ener_J(&empty), 0.0);
    EXPECT_EQ(h.Calc_Exact_Ener_dB(&empty), 0.0);
    // Cleared so that the 1.0 checked below must come from the call and not from an earlier value.
    rms = 0;
    EXPECT_EQ(h.Calc_Exact_AmpRms_dB(&empty, &rms), 0.0);
    EXPECT_EQ(rms, 1.0);
}

// The amplitude in dB of a hit is the formula's double bit for bit for every amplitude code, through
// changes of the channel's ADC step and gain, of the reference and of the file rule, on the channel
// looked up and on one that does not exist, and on a second thread.
TEST_F(Conversions, ExactAmplitudeDbIsTheFormulasDouble)
{
    CZelkorHard& h = Hard();
    const auto expected = [&](const TAG_EV_DATA_OUT& hit, double step, double gain) {
        const double a = hit.wAmp;
        if (a == 0.0)
            return 0.0;
        // The factors stand in a fixed order because the comparison is by bits: multiplying or
        // dividing in another order can change the last bit of the double.
        return 20.0 * std::log10(a * 1000.0 * step / double(h.m_General.nDin)) - gain;
    };
    const auto bits = [](double x) {
        uint64_t b;
        // Comparing bit patterns is stricter than ==, which takes 0.0 and -0.0 as equal.
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    // Every amplitude of channels 0, 1 and a stray channel 9 under the present settings.
    const auto sweep = [&](const char* what) {
        SCOPED_TRACE(what);
        const bool fileRule = kernel.m_bLiveConversion != 0;
        size_t wrong = 0;
        for (uint16_t ch : {uint16_t(0), uint16_t(1), uint16_t(9)}) {
            const CChannel* c = h.GetChannel(ch);
            // Channel 9 has no record, so the expected value uses the fallback of step
            // 305.17578125 and gain 20.
            const double step = c ? double(c->Rec().fAdcStep) : 305.17578125;
            const double chanGain = c ? double(c->Rec().nGain) : 20.0;
            for (uint32_t a = 0; a <= 5000; ++a) {
                // The hit's gain runs through 40, 39 and 38, so under the file rule neighbouring
                // hits need different results and a gain carried over from the previous hit would
                // be caught.
                const TAG_EV_DATA_OUT hit = Hit(ch, uint16_t(a), 100, 500, 40 - int32_t(a % 3));
                const double want = expected(hit, step, fileRule ? double(hit.nGain) : chanGain);
                // Both ways in are compared: by the channel number in the hit, and with the
                // channel passed by the caller, which is null for channel 9.
                if (bits(h.Calc_Exact_Amp_dB(&hit)) != bits(want) || bits(h.ExactAmpDb(c, &hit)) != bits(want))
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0u);
    };
    sweep("default settings");
    // Nothing changed since the first sweep, so results that were kept from it must still be the
    // same doubles.
    sweep("the same again");
    h.GetChannel(0)->Rec().fAdcStep = 152.587890625f;
    h.GetChannel(1)->SetGain(20);
    sweep("channel 0 with another step, channel 1 with another gain");
    h.m_General.nDin = 10000;
    sweep("another reference");
    kernel.m_bLiveConversion = 1;
    sweep("the file rule");
    // More steps than a thread keeps, then the first one again.
    for (float step : {1.0f, 2.0f, 3.0f, 5.0f, 7.0f, 11.0f, 13.0f, 17.0f, 19.0f, 152.587890625f}) {
        // The last step is the one channel 0 had before the run, so it returns after nine others
        // have been used.
        h.GetChannel(0)->Rec().fAdcStep = step;
        sweep("a run of steps");
    }
    std::thread other([&] { sweep("another thread"); });
    // The join must come before the end of the test, since the thread uses locals by reference and
    // destroying a joinable thread ends the program.
    other.join();
}

TEST_F(Conversions, ParametricInputs)
{
    CZelkorHard& h = Hard();
    TAGParInput& p = h.GetChannel(0)->Rec().Par[1];
    p.dK1 = 2.0;
    p.dK2 = -3.0;
    EXPECT_EQ(h.Calc_Param(10, 0, 1), 10.0) << "a disabled input gives the raw value";
    p.bEnabled = 1;
    // The result is dK1 x raw + dK2: 2 x 10 - 3 = 17. A raw value of 0 is not special and gives
    // -3.
    EXPECT_EQ(h.Calc_Param(10, 0, 1), 17.0);
    EXPECT_EQ(h.Calc_Param(0, 0, 1), -3.0);
    EXPECT_EQ(h.Calc_Param(10, 0, 4), 10.0) << "no fifth input";
    EXPECT_EQ(h.Calc_Param(10, 7, 1), 10.0) << "no such channel";
}

TEST_F(Conversions, ChannelsThatDoNotExist)
{
    CZelkorHard& h = Hard();
    // One below the range, the first number past channels 0 and 1, and one far outside.
    for (int64_t ch : {int64_t(-1), int64_t(2), int64_t(1000)}) {
        SCOPED_TRACE(ch);
        EXPECT_NEAR(h.Calc_Amp_dB(33.0, ch, 0, 0), 60.06128009836338, kTol); // gain 20, step 305.17578125
        // The missing channel has a factor of 1, so microvolts equal raw counts, while its dB
        // values still use gain 20 and the default step.
        EXPECT_EQ(h.Get_K_mkV_sdo(ch), 1.0);
        EXPECT_EQ(h.GetChannelKmkV(ch, 40), 1.0);
        EXPECT_EQ(h.GetOscBase(ch), 1000.0);
        EXPECT_FALSE(h.HasEnergyCorrection(ch));
        EXPECT_NEAR(h.Calc_Amp_mkV(100, ch, 0, 0), 100.0, kTol);
    }
    const TAG_EV_DATA_OUT stray = Hit(9, 33, 100, 500, 40);
    EXPECT_NEAR(h.Calc_Exact_Amp_dB(&stray), 60.06128009836338, kTol);
    EXPECT_EQ(h.Calc_Exact_Amp_mkV(&stray), 33.0);
}

TEST_F(Conversions, EnergyCorrectionByKindAndFirmware)
{
    CZelkorHard& h = Hard();
    CChannel* ch = h.GetChannel(0);
    EXPECT_FALSE(h.HasEnergyCorrection(0));
    ch->Rec().nKind = 2;
    EXPECT_TRUE(h.HasEnergyCorrection(0));
    ch->Rec().nKind = 1;
    // For kind 1 the firmware number decides, and 20040 is the first with the correction. Kind 2
    // had it above without a firmware being set, and the default kind 0 did not.
    ch->m_nFirmware = 20039;
    EXPECT_FALSE(h.HasEnergyCorrection(0));
    ch->m_nFirmware = 20040;
    EXPECT_TRUE(h.HasEnergyCorrection(0));
}

TEST_F(Conversions, ThresholdDisplayTables)
{
    ASSERT_TRUE(KernelCountsTheChannels());
    CZelkorHard& h = Hard();
    // Filled with -1, a value not expected below, so an entry that the update skips is noticed.
    std::vector<double> threshold(2, -1), unit(2, -1);
    double* ownThreshold = kernel.m_pThresholdDb;
    double* ownUnit = kernel.m_pUnitLevelDb;
    kernel.m_pThresholdDb = threshold.data();
    kernel.m_pUnitLevelDb = unit.data();
    // A threshold of 0 makes both entries of channel 1 zero, the unit level too, although one
    // count on that channel is 15.69 dB.
    h.GetChannel(1)->Rec().nThreshADC = 0;
    h.UpdateMinMaxThresholds();
    EXPECT_NEAR(threshold[0], 46.06128009836338, kTol);
    EXPECT_NEAR(unit[0], 15.691001300805638, kTol);
    EXPECT_EQ(threshold[1], 0.0);
    EXPECT_EQ(unit[1], 0.0);
    // The kernel gets its own tables back before the local vectors go away.
    kernel.m_pThresholdDb = ownThreshold;
    kernel.m_pUnitLevelDb = ownUnit;
}
