// The kernel's thin members over the hardware manager: each gives what the manager gives, with
// the channel first and the parametric input second, and the kernel's per-channel tables follow
// the manager's channel count.
#include "HardFixture.h"

#include <gtest/gtest.h>

using namespace hwtest;

namespace
{

// Sets up one device of two channels with display number 4 over an otherwise empty store. Valid
// channel indexes are therefore 0 and 1, and the tests use higher ones to reach the answers for a
// missing channel.
class Forwards : public HardStore
{
protected:
    void SetUp() override
    {
        HardStore::SetUp();
        Hard().LoadGeneralCfg();
        SetDevices({2}, {4}, {0}, {0});
        // Has to follow SetDevices, because the kernel's tables are sized by the manager's channel
        // count.
        kernel.H_UpdateMaxChan();
    }
};

TEST_F(Forwards, ChannelCountAndTables)
{
    EXPECT_EQ(kernel.H_GetMaxChannel(), 2u);
    EXPECT_EQ(kernel.H_GetMaxChannel(), Hard().GetMaxChannel());
    EXPECT_NE(kernel.m_pThresholdDb, nullptr);
    EXPECT_EQ(kernel.H_GetChanString(1, 0, 1, -1), Hard().GetChanString(1, 0, 1, -1));
    // The literal is checked as well as the manager's answer, since two equal wrong texts would
    // pass the line above. Display number 4 and channel index 1 give "04/02".
    EXPECT_EQ(kernel.H_GetChanString(1, 0, 1, -1), QStringLiteral("04/02"));
    EXPECT_EQ(kernel.H_GetSep(), '/');
    Hard().m_General.nSingleNumber = 1;
    EXPECT_EQ(kernel.H_GetSep(), '-');
    EXPECT_EQ(kernel.H_GetSingleNumber(), 1);

    Hard().GetChannel(1)->Rec().nRadio = 12;
    EXPECT_EQ(kernel.AddRadioNum(1, nullptr), QStringLiteral("[R12]"));
    EXPECT_EQ(kernel.AddRadioNum(0, nullptr), QString());
    // Set back to 0 because H_GetChanBoard below reports the radio number of this same channel and
    // 0 is expected.
    Hard().GetChannel(1)->Rec().nRadio = 0;

    // The outputs expected to be 0 start at 9, so an output that is never written fails the check.
    WORD number = 0, radio = 9, module = 9;
    UINT board = 0, kind = 9;
    EXPECT_EQ(kernel.H_GetChanBoard(1, &number, &radio, &board, &kind, &module), 2u);
    EXPECT_EQ(number, 2u) << "through numbering: index + 1";
    EXPECT_EQ(radio, 0u);
    EXPECT_EQ(board, 4u);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(module, 0u);
    // Index 2 is one past the last channel: the result is 0, and the outputs that are not wanted
    // may be null.
    EXPECT_EQ(kernel.H_GetChanBoard(2, &number, nullptr, nullptr, nullptr, nullptr), 0u);
}

TEST_F(Forwards, ParametricMembersTakeTheChannelThenTheInput)
{
    // Channel 1 and input 2 are different numbers on purpose of the check: a member that swapped
    // them would look at channel 2, which does not exist.
    TAGParInput& par = Hard().GetChannel(1)->Rec().Par[2];
    par.bEnabled = 1;
    par.dK1 = 7.0;
    par.dK2 = 3.0;
    par.nScaleMin = -5;
    par.nScaleMax = 50;
    Hard().GetChannel(1)->Rec(0).Par[2] = par;
    EXPECT_EQ(kernel.H_GetParChanK1(1, 2), 7.0);
    EXPECT_EQ(kernel.H_GetParChanK2(1, 2), 3.0);
    EXPECT_EQ(kernel.H_GetParEnabled(1, 2), 1);
    EXPECT_EQ(kernel.IsEnableParamChan(1, 2), 1);
    EXPECT_EQ(kernel.Calc_Param(10.0, 1, 2), Hard().Calc_Param(10.0, 1, 2));
    // 10 * 7 + 3 = 73.
    EXPECT_EQ(kernel.Calc_Param(10.0, 1, 2), 73.0);
    const ZPOINT scale = kernel.H_GetParScale(1, 2);
    EXPECT_EQ(scale.x, -5);
    EXPECT_EQ(scale.y, 50);
    // The other order names another channel and input.
    EXPECT_EQ(kernel.H_GetParChanK1(2, 1), Hard().GetParChanK1(2, 1));
    EXPECT_EQ(kernel.H_GetParEnabled(0, 2), 0);
    EXPECT_EQ(kernel.IsEnableParametChan(0), Hard().IsEnableParametChan(0));
}

TEST_F(Forwards, ConversionsQueriesAndStates)
{
    EXPECT_EQ(kernel.Calc_Amp_dB(33.0, 1, 0, 0), Hard().Calc_Amp_dB(33.0, 1, 0, 0));
    EXPECT_EQ(kernel.Calc_Amp_dB(100.0), Hard().Calc_Amp_dB(100.0));
    EXPECT_EQ(kernel.H_Calc_Amp_ADC(46.06f, 0), Hard().Calc_Amp_ADC(46.06f, 0));
    EXPECT_EQ(kernel.H_GetChannelGain(0), 34u);
    // Channels 5 and 99 do not exist here. The members answer with fixed values, and a missing
    // channel counts as failed.
    EXPECT_EQ(kernel.H_GetChannelDadc(5), 305.17578f);
    EXPECT_EQ(kernel.H_IsChannelFailed(5), 1);
    EXPECT_EQ(kernel.H_GetCalibF1(99), 164.5f);
    // The addresses are compared: the kernel hands out the manager's own record and not a copy, so
    // a change through this pointer changes the manager's data.
    EXPECT_EQ(kernel.H_GetExportInfo(), static_cast<void*>(Hard().GetExportInfo()));
    EXPECT_EQ(kernel.H_IsAutoSaveCfg(), 1);
    EXPECT_EQ(kernel.H_GetMaxBoard(), 1u);
    EXPECT_EQ(kernel.H_GetPageSize(), 1000u);
    EXPECT_EQ(kernel.GetContrVersion(), 0x1006202u);

    kernel.SetSystemState(SYS_BUSY);
    EXPECT_EQ(kernel.GetSystemState(), SYS_BUSY);
    kernel.SetSystemState(SYS_STOPPED);
    kernel.SetSdoState(1);
    EXPECT_EQ(kernel.GetSdoState(), 1u);
    EXPECT_EQ(kernel.IsOffline(), 0);
    // Only the manager is switched here; the kernel's answer changes because it asks the manager.
    Hard().SetOffline();
    EXPECT_EQ(kernel.IsOffline(), 1);
    EXPECT_EQ(kernel.H_IsOnLineSpect(), 1);
}

} // namespace
