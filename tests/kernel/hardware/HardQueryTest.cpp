// Channel and device queries: the values of channels that do not exist, and what the queries read
// from the records, the capability block, the general record and the device tables.
#include "HardFixture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace hwtest;

namespace
{

// Fixture for the read-only queries. A test lays out devices and channels with SetDevices, writes
// values straight into the records, tables or general record, and checks what the query returns,
// so a failure points at the query and not at a configuration path.
class Queries : public HardStore
{
protected:
    void SetUp() override
    {
        HardStore::SetUp();
        Hard().LoadGeneralCfg();
    }
};

} // namespace

TEST_F(Queries, ChannelsThatDoNotExistGiveTheDefaults)
{
    // One device with two channels: indexes 0 and 1 exist and 2 is the first past the end.
    SetDevices({2}, {1}, {0}, {0});
    CZelkorHard& h = Hard();
    // The indexes probe both ends and the width: 0x100000000 becomes 0 when cut to 32 bits, so a
    // query that narrows the index before its range check would answer with channel 0's values
    // instead of the defaults.
    for (int64_t ch : {int64_t(-1), int64_t(2), int64_t(0x100000000LL)}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(h.GetChannel(ch), nullptr);
        EXPECT_EQ(h.GetChannelGain(ch), 20);
        EXPECT_FLOAT_EQ(h.GetChannelDadc(ch), 305.17578f);
        EXPECT_EQ(h.GetChannelThresh(ch), 0u);
        EXPECT_EQ(h.GetChannelOSCThresh(ch), 0u);
        EXPECT_EQ(h.GetChannelColor(ch), 0xE1FFFFu);
        EXPECT_EQ(h.GetChannelAdcLimit(ch), 8192u);
        EXPECT_EQ(h.GetChannelTimeOffset(ch), 0);
        EXPECT_EQ(h.GetHPFValue(ch, 0), 0u);
        EXPECT_EQ(h.GetLPFValue(ch, 0), 0u);
        EXPECT_EQ(h.IsChannelEnabled(ch), 0);
        EXPECT_EQ(h.IsShowedChannel(ch), 0);
        // A missing channel counts as failed, while the enabled, shown and calibrated queries
        // answer 0 for it.
        EXPECT_EQ(h.IsChannelFailed(ch), 1);
        EXPECT_EQ(h.IsChannelCalibrated(ch), 0);
        EXPECT_EQ(h.IsOSCChannelEnabled(ch, 0), 0);
        EXPECT_EQ(h.IsOSCRecChannel(ch, 0), 0);
        EXPECT_EQ(h.IsEnableParamChan(ch, 0), 0);
        EXPECT_EQ(h.IsEnableParametChan(ch), 0);
        EXPECT_EQ(h.GetCalibF1(ch), 164.5f);
        EXPECT_EQ(h.GetCalibF2(ch), 185.0f);
        EXPECT_EQ(h.GetCalibAmin(ch), 100.0f);
        EXPECT_EQ(h.GetCalibSmin(ch), 0.23f);
        EXPECT_EQ(h.GetCalibSmax(ch), 1.2f);
        // Null outputs are allowed here because a missing channel returns 0 with nothing to copy.
        EXPECT_EQ(h.GetCalibStruct(ch, nullptr, nullptr), 0);
        uint32_t colours[2] = {7, 7};
        h.GetOSCColor(ch, colours);
        EXPECT_EQ(colours[0], 7u) << "nothing written";
    }
    // The text shows the channel number counted from one, so index 2 reads as 3.
    EXPECT_EQ(h.GetChanString(2, 0, 0), QStringLiteral("?(3)"));
}

TEST_F(Queries, WithoutChannels)
{
    CZelkorHard& h = Hard();
    EXPECT_EQ(h.GetMaxChannel(), 0u);
    EXPECT_EQ(h.GetSdoMaxBuf(), 2000u);
    EXPECT_EQ(h.GetSdoMaxADCBit(), 0u);
    EXPECT_EQ(h.GetNumOSC(1), 0u);
    EXPECT_EQ(h.GetSystemType(), 0);
    EXPECT_FALSE(h.IsNetModuleSystem());
    EXPECT_FALSE(h.IsRadioModuleSystem());
    EXPECT_EQ(h.GetMaxBoard(), 0u);
    // With no devices there is none that lacks the ability, so the answer is true; a single device
    // without it turns the answer to false, as ChannelValues shows.
    EXPECT_TRUE(h.GetFastAbility());
    EXPECT_EQ(h.GetOscBlockSize(), 4096u);
    EXPECT_EQ(h.CountUpstreamChannels(0, 0x10005, 20020), 0u);
    std::vector<uint8_t> buffer(16, 0xEE);
    EXPECT_EQ(h.GetOSCInfo(1, buffer.data()), 0u);
    EXPECT_EQ(h.GetOSCInfo(1, nullptr), 0u);
    // Starts at a non-zero value to prove that a failed search resets the index as well as
    // returning null.
    uint32_t index = 5;
    EXPECT_EQ(h.FindChannel(0, 0x10001, &index), nullptr);
    EXPECT_EQ(index, 0u);
}

TEST_F(Queries, ChannelValues)
{
    // Channels 0 to 3 belong to the first device, of kind 0, and channels 4 and 5 to the second,
    // of kind 6. The board comparisons and calibrator queries below depend on this split.
    SetDevices({4, 2}, {1, 2}, {0, 0}, {0, 6}, 0x2);
    CZelkorHard& h = Hard();
    CChannel* ch = h.GetChannel(1);
    ch->Rec().crColor = 0x112233;
    // The ADC and oscillograph thresholds differ (40 and 44), so a query that reads the wrong one
    // of the two fails.
    ch->Rec().nThreshADC = 40;
    ch->Rec().fThreshdB = 47.7f;
    ch->Rec().Osc[0].nThreshADC = 44;
    // Hiding a channel must not disable it: the enabled query still answers 1 below.
    ch->Rec().bShown = 0;
    EXPECT_EQ(h.GetChannelGain(1), 34);
    EXPECT_EQ(h.GetChannelDadc(1), 305.17578125f);
    EXPECT_EQ(h.GetChannelThresh(1), 40u);
    EXPECT_EQ(h.GetChanneldBThresh(1), 47.7f);
    EXPECT_EQ(h.GetChannelOSCThresh(1), 44u);
    EXPECT_EQ(h.GetChannelColor(1), 0x112233u);
    EXPECT_EQ(h.IsChannelEnabled(1), 1);
    EXPECT_EQ(h.IsShowedChannel(1), 0);
    EXPECT_EQ(h.IsChannelFailed(1), 0);
    EXPECT_EQ(h.GetHPFValue(1, 1), 30u);
    EXPECT_EQ(h.GetLPFValue(1, 3), 100u);
    EXPECT_EQ(h.GetHPFValue(1, 20), 0u) << "beyond the table";
    EXPECT_EQ(h.GetChannelAdcLimit(1), 8192u) << "half the ADC range";
    ch->Rec().nModuleFlags = 0x1001;
    EXPECT_EQ(h.GetChannelAdcLimit(1), 8191u) << "network module: the maximum threshold";
    uint32_t lo = 0, hi = 0;
    h.GetChannelThreshRange(1, &lo, &hi);
    EXPECT_EQ(lo, 1u);
    EXPECT_EQ(hi, 8191u);

    // The channel's own offset and the one from its capability block add up, 5 + 30 = 35, but a
    // network module reports 0 whatever the two hold. The module flags are therefore cleared
    // before the sum is checked.
    ch->m_nTimeOffset = 5;
    ch->m_Caps.nNetTimeOffset = 30;
    EXPECT_EQ(h.GetChannelTimeOffset(1), 0) << "network module";
    ch->Rec().nModuleFlags = 0;
    EXPECT_EQ(h.GetChannelTimeOffset(1), 35);

    EXPECT_TRUE(h.IsBoardEqual(0, 3));
    EXPECT_FALSE(h.IsBoardEqual(0, 4));
    // Six channels exist, so index 9 has no board and equals none.
    EXPECT_FALSE(h.IsBoardEqual(0, 9));

    ch->Rec().Calibr.bOn = 1;
    EXPECT_EQ(h.IsChannelCalibrated(1), 1);
    ch->Rec().Calibr.bOn = 0;
    // A calibrator that is running is reported as 2 even though the record's switch is off; 1
    // stands for the switch alone.
    ch->m_bCalibThread = 1;
    EXPECT_EQ(h.IsChannelCalibrated(1), 2);
    // The calibrator's stop comes on another thread (the start's notice to the channels) while the
    // window thread reads the state for the channel colours: the sanitizer build sees no race.
    int during = -1;
    {
        std::thread stop([ch] { ch->OnCalibReply(12); });
        during = h.IsChannelCalibrated(1);
        // The read above may fall before or after the stop, so 2 and 0 are both accepted for it.
        // After the join the stop has surely been handled, and the last read must give 0.
        stop.join();
    }
    EXPECT_TRUE(during == 2 || during == 0) << during;
    EXPECT_EQ(h.IsChannelCalibrated(1), 0);

    TAGCalibrDefMod def{};
    TAGClbModInfo info{};
    EXPECT_EQ(h.GetCalibStruct(1, &def, &info), 1);
    EXPECT_EQ(def.nAmpCode, 63u);
    EXPECT_EQ(info.nValue[4], 1024);
    EXPECT_EQ(h.GetCalibStruct(4, &def, &info), 1) << "kind 6";
    h.GetChannel(4)->Rec().nKind = 3;
    EXPECT_EQ(h.GetCalibStruct(4, &def, &info), 0) << "kind 3 has no calibrator record";
    ch->Rec().Calibr.nMode = 3;
    ch->Rec().Calibr.bSwitched = 1;
    EXPECT_EQ(h.IsCalibASTModeOn(1), 1);

    EXPECT_EQ(h.GetSystemType(), 0);
    EXPECT_FALSE(h.IsNetModuleSystem()) << "first device kind 0";
    EXPECT_EQ(h.GetMaxBoard(), 2u);
    EXPECT_TRUE(h.GetFastAbility());
    // One device without the flag is enough to take the ability from the whole system.
    h.m_arDevFlags2[1] = 0;
    EXPECT_FALSE(h.GetFastAbility());
    EXPECT_EQ(h.GetDeviceSlotCount(), 16u);
}

TEST_F(Queries, OscillographAndParametricSettings)
{
    SetDevices({3}, {1}, {0}, {0});
    CZelkorHard& h = Hard();
    // Channels 0, 1, 2 show oscillograph 1 in windows 1, 2, 3; channel 2 also oscillograph 2 in 1.
    h.GetChannel(2)->Rec().Osc[1].bOn = 1;
    h.GetChannel(2)->Rec().Osc[1].nWindow = 1;
    h.GetChannel(2)->Rec().Osc[0].nBufSize = 4000;
    // The argument is a window, not an oscillograph number: window 1 holds channel 0's first
    // oscillograph and channel 2's second, window 2 just channel 1's first.
    EXPECT_EQ(h.GetNumOSC(1), 2u);
    EXPECT_EQ(h.GetNumOSC(2), 1u);
    std::vector<uint8_t> buffer(3 * 160, 0);
    // The result is in bytes: two records of 160 make 320, packed in channel order with no gap for
    // channel 1. The buffer has room for three.
    EXPECT_EQ(h.GetOSCInfo(1, buffer.data()), 320u);
    EXPECT_EQ(std::memcmp(buffer.data(), &h.GetChannel(0)->Rec().Osc[0], 160), 0);
    EXPECT_EQ(std::memcmp(buffer.data() + 160, &h.GetChannel(2)->Rec().Osc[1], 160), 0);
    EXPECT_EQ(h.GetSdoMaxBuf(), 4000u);
    EXPECT_EQ(h.GetSdoMaxADCBit(), 8192u);
    EXPECT_EQ(h.IsOSCChannelEnabled(2, 1), 1);
    EXPECT_EQ(h.IsOSCChannelEnabled(2, 2), 0) << "no third oscillograph";

    TAGParInput& p = h.GetChannel(0)->Rec().Par[0];
    // A disabled input answers with the neutral pair 1 and 0; the stored coefficients appear once
    // it is enabled.
    EXPECT_EQ(h.GetParEnabled(0, 0), 0);
    EXPECT_EQ(h.GetParChanK1(0, 0), 1.0);
    EXPECT_EQ(h.GetParChanK2(0, 0), 0.0);
    EXPECT_EQ(h.IsEnableParamChan(0, 0), 0);
    p.bEnabled = 1;
    EXPECT_EQ(h.GetParChanK1(0, 0), 1.563);
    EXPECT_EQ(h.GetParChanK2(0, 0), -3200.0);
    EXPECT_EQ(h.IsEnableParamChan(0, 0), 1);
    // An enabled input stays usable while either coefficient is non-zero, so both must be cleared
    // before the answer turns to 0.
    p.dK1 = 0;
    EXPECT_EQ(h.IsEnableParamChan(0, 0), 1) << "K1 0 and K2 -3200";
    p.dK2 = 0;
    EXPECT_EQ(h.IsEnableParamChan(0, 0), 0) << "K1 and K2 both 0";
    EXPECT_EQ(h.IsEnableParamChan(0, 4), 0);
    int32_t lo = 0, hi = 0;
    h.GetParScale(&lo, &hi, 0, 3);
    EXPECT_EQ(lo, -20000);
    EXPECT_EQ(hi, 20000);
    EXPECT_EQ(h.IsEnableParametChan(0), 1) << "kind 0";
    h.GetChannel(1)->Rec().nKind = 3;
    EXPECT_EQ(h.IsEnableParametChan(1), 0);
    h.GetChannel(0)->Rec().nKind = 3;
    // For kind 3 the position in the device decides: its first channel gives 2, its second gave 0
    // above.
    EXPECT_EQ(h.IsEnableParametChan(0), 2) << "channel 1 of its device";
}

TEST_F(Queries, GeneralSwitches)
{
    CZelkorHard& h = Hard();
    TAGGeneralCfg& g = h.m_General;
    g.nPageSize = 500;
    g.nDin = 250;
    g.bOscAutoScale = 1;
    g.crTotal = 0xFF00;
    g.bNoOscPause = 1;
    // This switch is what IsRMSOff reads, despite the different name.
    g.bNoLegend = 1;
    g.nLineThickness = 3;
    g.bSyncStatic = 1;
    g.bOnLineSpect = 0;
    EXPECT_EQ(h.GetPageSize(), 500u);
    EXPECT_EQ(h.GetDin(), 250u);
    EXPECT_EQ(h.IsOSCAutoScale(), 1);
    EXPECT_EQ(h.GetTotalColor(), 0xFF00u);
    EXPECT_EQ(h.IsNoOSCPause(), 1);
    EXPECT_EQ(h.IsRMSOff(), 1);
    // The stored 3 is not returned as it stands but converted to 12.
    EXPECT_EQ(h.GetLineThickness(), 12u);
    EXPECT_EQ(h.IsSyncStatic(), 1);
    EXPECT_EQ(h.IsOnLineSpect(), 0);
    // Off-line overrides the stored switch: bOnLineSpect is still 0, yet the query now answers 1.
    h.SetOffline();
    EXPECT_EQ(h.IsOnLineSpect(), 1);
    EXPECT_EQ(h.IsAutoSaveCfg(), 1);
}

TEST_F(Queries, LookupsByAddress)
{
    SetDevices({2, 3}, {4, 7}, {0, 0}, {0, 0});
    CZelkorHard& h = Hard();
    // A module's key holds the input in the upper 16 bits and the address in the lower. The
    // channels are moved to input 3 as well, so that both kinds of search agree on the input.
    h.m_arDeviceTable = {(3u << 16) | 1, (3u << 16) | 2};
    for (uint32_t i = 0; i < 5; ++i)
        h.GetChannel(i)->Rec(0).nInput = 3;
    uint32_t index = 0;
    // The channel address is device number and channel number, both from one: device 2 starts at
    // index 2, so its channel 2 is index 3.
    CChannel* found = h.FindChannel(3, (2u << 16) | 2, &index);
    EXPECT_EQ(found, h.GetChannel(3));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(h.FindChannel(0, (2u << 16) | 2, &index), nullptr);

    EXPECT_TRUE(h.FindModule(&index, 3, 2));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(h.FindModule(&index, 0, 2));
    EXPECT_EQ(h.FindModuleIndex(3, 2), 7u);
    EXPECT_EQ(h.FindModuleIndex(3, 9), 0u);
    EXPECT_EQ(h.FindModuleEntry(3, 2), 3u);
    EXPECT_EQ(h.FindModuleEntry(3, 0), 0u);
    EXPECT_EQ(h.FindServiceChannel(7), 1u);
    EXPECT_EQ(h.FindServiceChannel(0x10007), 1u) << "16-bit compare";
    EXPECT_EQ(h.FindServiceChannel(9), 0u);
    int32_t network = 9;
    // Devices are numbered from one here: 2 gives the second device's identifier 7, while 0 and 3
    // lie outside and give 0.
    EXPECT_EQ(h.GetServiceChannelId(2, &network), 7u);
    EXPECT_EQ(network, 0);
    EXPECT_EQ(h.GetServiceChannelId(3, &network), 0u);
    EXPECT_EQ(h.GetServiceChannelId(0, &network), 0u);

    EXPECT_FALSE(h.FindRadioStation(17, &index));
    // One channel with a station number makes the search succeed and the system count as a radio
    // one.
    h.GetChannel(4)->Rec(0).nRadio = 17;
    ASSERT_TRUE(h.FindRadioStation(17, &index));
    EXPECT_EQ(index, 4u);
    EXPECT_TRUE(h.IsRadioModuleSystem());

    // Channels 2 and 3 of device 2 lie before channel 3 of that device.
    for (uint32_t i = 2; i < 5; ++i)
        h.GetChannel(i)->m_nFirmware = 20041;
    EXPECT_EQ(h.CountUpstreamChannels(3, (2u << 16) | 3, 20041), 2u);
    EXPECT_EQ(h.CountUpstreamChannels(3, (2u << 16) | 3, 20037), 0u);
    h.GetChannel(4)->m_nFirmware = 20045;
    // The offset is stored, so it must be recalculated after a firmware change, whether in the
    // channel itself or in one before it on the device. Moving channel 2 to 20037 shifts channel 4
    // from -80 to -85.
    h.GetChannel(4)->UpdateTimeOffset();
    EXPECT_EQ(h.GetChannel(4)->m_nTimeOffset, -80);
    h.GetChannel(2)->m_nFirmware = 20037;
    h.GetChannel(4)->UpdateTimeOffset();
    EXPECT_EQ(h.GetChannel(4)->m_nTimeOffset, -85);
    h.GetChannel(4)->m_nFirmware = 20037;
    h.GetChannel(2)->m_nFirmware = 20041;
    h.GetChannel(4)->UpdateTimeOffset();
    EXPECT_EQ(h.GetChannel(4)->m_nTimeOffset, 5 * 2 - 5);
}

TEST_F(Queries, ProfilesAndVersions)
{
    CZelkorHard& h = Hard();
    QStringList names;
    // The return value is not a count: it is 0 with one profile and 0xFFFFFFFF with none.
    // GetProfileNums gives the count.
    EXPECT_EQ(h.GetProfileNames(&names), 0u);
    EXPECT_EQ(names.size(), 1);
    EXPECT_EQ(h.GetProfileNums(), 1u);
    h.m_Profiles.Clear();
    EXPECT_EQ(h.GetProfileNames(&names), 0xFFFFFFFFu);
    EXPECT_EQ(h.GetProfileNums(), 0u);

    h.m_nFileContrVersion = 0x22;
    h.m_nDeviceType = 0xAF51;
    EXPECT_EQ(h.GetContrVersion(), 0x1006202u);
    EXPECT_EQ(h.GetContrCPIIDVersion(), 0xAF51u);
    // A loaded file switches the source: the controller version now comes from the file (0x22),
    // and the device type is no longer reported.
    kernel.m_bFileLoaded = 1;
    EXPECT_EQ(h.GetContrVersion(), 0x22u);
    EXPECT_EQ(h.GetContrCPIIDVersion(), 0u);

    EXPECT_FALSE(h.IsEnableLogin(0)) << "not connected";
    h.m_bConnected = 1;
    // States 3 and 2 both permit a login once the hardware is connected; state 7 below refuses it.
    h.m_arDevStates = {3, 2};
    EXPECT_TRUE(h.IsEnableLogin(0));
    EXPECT_TRUE(h.IsEnableLogin(1));
    h.m_arDevStates = {7, 2};
    EXPECT_FALSE(h.IsEnableLogin(0));
    // With this switch set, device 1 is refused in the same state 2 that was accepted above.
    h.m_bReloginOnly = 1;
    EXPECT_FALSE(h.IsEnableLogin(1));
}
