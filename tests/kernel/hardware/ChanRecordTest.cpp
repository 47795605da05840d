// The channel record: defaults by device kind against the record tables, the device-kind rule,
// the repairs of loaded records and the record operations of the channel object.
#include "HardFixture.h"

#include "kernel/hardware/ChanRecordRules.h"
#include "kernel/hardware/Channel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace hwtest;
using namespace zk::hard;

namespace
{

// A channel with default records, built as the configuration wizard builds one.
std::unique_ptr<CChannel> NewChannel(uint32_t index, uint16_t kind, uint16_t line = 0, uint32_t profiles = 1,
                                     uint16_t chan = 1, uint16_t device = 1, uint16_t display = 1)
{
    // The address packs the device number into the high 16 bits and the channel's number on that
    // device into the low 16, so device 9 with channel 7 gives 0x00090007.
    const uint32_t address = (uint32_t(device) << 16) | chan;
    auto ch = std::make_unique<CChannel>(index, profiles, 0, &address, display, kind, 0, line, 0);
    ch->SetDefaults();
    return ch;
}

} // namespace

TEST(ChanRecord, DefaultRecordOfKind0MatchesTheRecordTables)
{
    const uint32_t address = (2u << 16) | 3;
    // Built directly because the last constructor argument is 1 here, while NewChannel passes 0.
    // The address stands for device 2, channel 3.
    CChannel ch(5, 1, 0, &address, 3, 0, 0, 0, 1);
    ch.SetDefaults();
    const std::vector<uint8_t> golden = GoldenKind0Record(5, 3, 2, 3, 1);
    const std::vector<uint8_t> actual = Bytes(ch.Rec());
    EXPECT_EQ(FirstDiff(actual, golden), -1);
}

// Each row gives a stored kind and line with the values SetDefaults must write. The duration
// follows from points and rate: 2000 points at 5000 per second last 2000 * 1000 / 5000 = 400 ms.
TEST(ChanRecord, DefaultsByStoredKindAndLine)
{
    struct Case {
        uint16_t kind, line;
        int32_t gain;
        float step;
        uint32_t base, rate, points, duration, buffer;
        int32_t calibMode;
        uint32_t lowPass;
        int16_t gainRef;
    };
    // Both steps are multiples of 1/256 and fit a float exactly, so the records can be compared
    // with EXPECT_EQ and need no tolerance.
    const float s2 = 61.03515625f, s10 = 305.17578125f;
    const Case cases[] = {
        {2, 0, 34, s2, 5000, 5000, 2000, 400, 5000, 0, 500, 34},
        {3, 0, 26, s2, 2000, 2000, 2000, 1000, 4000, 0, 500, 26},
        {4, 0, 26, s2, 2000, 2000, 2000, 1000, 4000, 3, 500, 26},
        {5, 0, 26, s2, 2000, 2000, 2000, 1000, 4000, 3, 500, 26},
        {7, 0, 32, s2, 2000, 2000, 2000, 1000, 4000, 3, 480, 26},
        {0, 0, 34, s10, 1000, 1000, 2000, 2000, 2000, 0, 500, 34},
        {6, 0, 34, s10, 1000, 1000, 2000, 2000, 2000, 0, 500, 34},
        {1, 2, 36, s10, 4000, 4000, 2000, 500, 2000, 0, 500, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " line " << c.line);
        auto ch = NewChannel(0, c.kind, c.line);
        const TAGChanRecord& r = ch->Rec();
        EXPECT_EQ(r.nGain, c.gain);
        EXPECT_EQ(r.fAdcStep, c.step);
        EXPECT_EQ(r.nBaseRate, c.base);
        for (const TAGOscSettings& o : r.Osc) {
            EXPECT_EQ(o.nBaseRate, c.base);
            EXPECT_EQ(o.nRate, c.rate);
            EXPECT_EQ(o.nPoints, c.points);
            EXPECT_EQ(o.nDuration, c.duration);
            EXPECT_EQ(o.nBufSize, c.buffer);
            // The scale is the ADC step divided by the linear gain. For kind 0, 34 dB is a factor
            // of about 50.12, so 305.17578125 / 50.12 gives about 6.089. A change of gain or step
            // therefore has to recompute it.
            EXPECT_DOUBLE_EQ(o.dKmkV, double(c.step) / std::pow(10.0, c.gain / 20.0));
        }
        EXPECT_EQ(r.Calibr.nMode, c.calibMode);
        EXPECT_EQ(r.nLowPass, c.lowPass);
        EXPECT_EQ(r.nGainRef, c.gainRef);
        // The record's upper threshold limit has to agree with the channel's capabilities, which
        // give 8191 for kind 0 and 32767 for kind 2.
        EXPECT_EQ(r.nMaxThreshADC, ch->m_Caps.nMaxThresh);
    }
}

TEST(ChanRecord, CapabilityDefaultsByKind)
{
    struct Case {
        uint16_t kind;
        uint32_t range, span, maxThresh;
        int32_t minGain, maxGain;
        uint32_t hpCount, hp0, lp0, samp0, limit1, limit2, limit3, last;
    };
    // The highest threshold is half the ADC range less one: 65536 / 2 - 1 = 32767 and 16384 / 2 -
    // 1 = 8191.
    const Case cases[] = {
        {2, 65536, 4000000, 32767, -14, 26, 0, 0, 0, 0, 5000, 5000, 5000, 5000},
        {3, 65536, 4000000, 32767, 20, 60, 0, 0, 0, 0, 4000, 2000, 2000, 4000},
        {7, 65536, 4000000, 32767, 20, 60, 0, 0, 0, 0, 4000, 2000, 2000, 4000},
        {6, 16384, 5000000, 8191, 20, 60, 6, 30, 100, 2000, 2000, 25, 1000, 2000},
        {0, 16384, 5000000, 8191, 20, 60, 4, 100, 500, 0, 2000, 25, 1000, 2000},
        {5, 16384, 5000000, 8191, 20, 60, 4, 100, 500, 0, 2000, 25, 1000, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        TAGChanCaps caps;
        SetCapsDefaults(caps, c.kind);
        EXPECT_EQ(caps.nAdcRange, c.range);
        EXPECT_EQ(caps.nAdcSpan, c.span);
        EXPECT_EQ(caps.nMinThresh, 1u);
        EXPECT_EQ(caps.nMaxThresh, c.maxThresh);
        EXPECT_EQ(caps.nMinGain, c.minGain);
        EXPECT_EQ(caps.nMaxGain, c.maxGain);
        EXPECT_EQ(caps.nHighPassCount, c.hpCount);
        // High-pass and low-pass entries form pairs chosen by one index, so both counts must be
        // equal.
        EXPECT_EQ(caps.nLowPassCount, c.hpCount);
        EXPECT_EQ(caps.nHighPass[0], c.hp0);
        EXPECT_EQ(caps.nLowPass[0], c.lp0);
        EXPECT_EQ(caps.nSampling[0], c.samp0);
        EXPECT_EQ(caps.nOscLimit[0], 1000u);
        EXPECT_EQ(caps.nOscLimit[1], c.limit1);
        EXPECT_EQ(caps.nOscLimit[2], c.limit2);
        EXPECT_EQ(caps.nOscLimit[3], c.limit3);
        EXPECT_EQ(caps.nOscLimit[4], 0u);
        EXPECT_EQ(caps.nOscExtra[0], 5u);
        EXPECT_EQ(caps.nOscExtra[2], c.last);
        EXPECT_EQ(caps.ClbInfo.nValue[3], 875);
        EXPECT_EQ(caps.nParCaps[7], 5000u);
        // The ADC step the record defaults carry is span / full range.
        EXPECT_DOUBLE_EQ(double(caps.nAdcSpan) / caps.nAdcRange,
                         c.kind == 2 || c.kind == 3 || c.kind == 7 ? 61.03515625 : 305.17578125);
    }
    TAGChanCaps six;
    SetCapsDefaults(six, 6);
    // One index selects across all three tables: choice 2 means high-pass 30, low-pass 500 and
    // sampling 4000. FilterSetChoice below relies on these values.
    const uint32_t hp[6] = {30, 30, 30, 100, 100, 125}, lp[6] = {100, 300, 500, 200, 500, 175};
    const uint16_t fs[6] = {2000, 4000, 4000, 2000, 4000, 2000};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(six.nHighPass[i], hp[i]);
        EXPECT_EQ(six.nLowPass[i], lp[i]);
        EXPECT_EQ(six.nSampling[i], fs[i]);
    }
}

// The module flags can turn a stored kind into another: 0 with 0x1001 counts as 6, and 1 with
// 0x9001 as 7. With 0x1000 alone, or 0x8001 without 0x1000, the stored kind stays, and a stored 3
// stays 3 even with 0x9001.
TEST(ChanRecord, EffectiveKindAndSlotCount)
{
    struct Case {
        uint16_t stored, flags, kind;
        uint32_t slotCount;
    } const cases[] = {
        {6, 0, 6, 16},      {1, 0x9001, 7, 8},  {0, 0x1001, 6, 16}, {1, 0x1000, 1, 16},
        {0, 0x8001, 0, 16}, {3, 0x9001, 3, 16}, {7, 0, 7, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EffectiveDeviceKind(c.stored, c.flags), c.kind) << c.stored << " " << c.flags;
        // The slot count is looked up by the effective kind, not the stored one: a stored 1 that
        // counts as 7 has 8 slots instead of 16.
        EXPECT_EQ(SlotCountOfKind(c.kind), c.slotCount);
    }
    auto ch = NewChannel(0, 1);
    // The flags change after the channel is built and the getters must follow, so the kind cannot
    // be fixed at construction.
    ch->Rec().nModuleFlags = 0x9001;
    EXPECT_EQ(ch->GetDeviceKind(), 7);
    EXPECT_EQ(ch->GetSlotCount(), 8u);
}

TEST(ChanRecord, LoadingRepairsOldRecords)
{
    auto source = NewChannel(0, 0);
    TAGChanRecord r = source->Rec();
    // With no display number in the record and 0 passed to LoadRecords, the number is taken from
    // the device, here 4.
    r.nDisplayNum = 0;
    r.nDevice = 4;
    r.nBaseRate = 0;
    r.Calibr.nMode3Param = 0;
    r.Calibr.fF1 = r.Calibr.fF2 = r.Calibr.fAmin = r.Calibr.fSmin = r.Calibr.fSmax = 0.0f;
    r.Osc[0].nRate = 0;
    r.Osc[0].nPoints = 2000;
    r.Osc[0].nDuration = 500;
    r.Osc[1].nRate = 0;
    r.Osc[1].nPoints = 0;
    r.nDevCaps = 0x11;
    r.nFirmware = 10304;
    // A record may come from another position in the configuration. The channel's own index, 3,
    // must replace this number in the record and in both oscillographs.
    r.nChannel = 77;

    CChannel ch(3, 1, 0, nullptr, 0, 0, 0, 0, 0);
    ch.LoadRecords(&r, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    const TAGChanRecord& got = ch.Rec();
    EXPECT_EQ(got.nChannel, 3u);
    EXPECT_EQ(got.Osc[0].nChannel, 3u);
    EXPECT_EQ(got.Osc[1].nChannel, 3u);
    EXPECT_EQ(got.nDisplayNum, 4);
    EXPECT_EQ(got.Calibr.nMode3Param, 1u);
    EXPECT_EQ(got.Calibr.fF1, 164.5f);
    EXPECT_EQ(got.Calibr.fF2, 185.0f);
    EXPECT_EQ(got.Calibr.fAmin, 100.0f);
    EXPECT_EQ(got.Calibr.fSmin, 0.23f);
    EXPECT_EQ(got.Calibr.fSmax, 1.2f);
    // A missing rate is recovered from points and duration: 2000 * 1000 / 500 = 4000. The second
    // oscillograph has no points to derive it from and gets 1000.
    EXPECT_EQ(got.Osc[0].nRate, 4000u);
    EXPECT_EQ(got.Osc[1].nRate, 1000u);
    EXPECT_EQ(got.nBaseRate, got.Osc[0].nBaseRate);
    EXPECT_EQ(got.nDevCaps, 0) << "capability argument 0xFFFF clears the stored flags";
    EXPECT_EQ(ch.m_nFirmware, 10304u);
    EXPECT_EQ(ch.m_bRecordsLoaded, 1);

    // Identity arguments replace the stored values; kinds 4 and above switch the calibrator to 3.
    CChannel second(0, 1, 0, nullptr, 0, 0, 0, 0, 0);
    // After the record pointer come display number, kind, capability flags, line and input. A
    // capability value other than 0xFFFF is stored, so 0x10 replaces the record's 0x11.
    second.LoadRecords(&r, 9, 4, 0x10, 2, 5);
    EXPECT_EQ(second.Rec().nDisplayNum, 9);
    EXPECT_EQ(second.Rec().nKind, 4);
    EXPECT_EQ(second.Rec().nDevCaps, 0x10);
    EXPECT_EQ(second.Rec().nLine, 2);
    EXPECT_EQ(second.Rec().nInput, 5);
    EXPECT_EQ(second.Rec().Calibr.nMode, 3);
}

TEST(ChanRecord, LoadingKeepsTheChannelsOwnAddress)
{
    // The source sits at device 9, channel 7, so an address copied from its records would show. It
    // has two profiles like the target, because LoadRecords is given no record count.
    auto source = NewChannel(0, 0, 0, 2, 7, 9);
    const uint32_t address = (3u << 16) | 2;
    CChannel ch(0, 2, 1, &address, 3, 0, 0, 0, 0);
    ch.LoadRecords(source->Records(), 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    for (uint32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(ch.Rec(p).nChanOnDevice, 2);
        EXPECT_EQ(ch.Rec(p).nDevice, 3);
    }
}

// Switching the preamplifier on adds 8 dB to the gain of every profile, 34 to 42, and recomputes
// the scale. nPreampGain remembers the part already included, so ClearPreampGain can take it out
// again. Repeating the same mode returns false and must not add it twice.
TEST(ChanRecord, PreampModeRaisesTheGainOnce)
{
    auto ch = NewChannel(0, 0, 0, 2);
    EXPECT_TRUE(ch->SetPreampMode(1));
    EXPECT_FALSE(ch->SetPreampMode(1));
    for (uint32_t p = 0; p < 2; ++p) {
        EXPECT_EQ(ch->Rec(p).nGain, 42);
        EXPECT_EQ(ch->Rec(p).nPreampGain, 8);
        EXPECT_DOUBLE_EQ(ch->Rec(p).Osc[0].dKmkV, KmkVForGain(ch->Rec(p).fAdcStep, 42));
    }
    EXPECT_EQ(ch->m_bPreampChanged, 1);
    ch->ClearPreampGain();
    EXPECT_EQ(ch->Rec(1).nGain, 34);
    EXPECT_EQ(ch->Rec(1).nPreampGain, 0);

    // Defaults of a channel whose preamplifier is on carry the correction in the gain.
    auto on = std::make_unique<CChannel>(0, 1, 0, nullptr, 1, 0, 0, 0, 0);
    // The mode has to be set before SetDefaults, which reads it to decide whether the gain
    // includes the correction.
    on->m_nPreampMode = 1;
    on->SetDefaults();
    EXPECT_EQ(on->Rec().nPreampGain, 8);
    EXPECT_EQ(on->Rec().nGain, 42);
}

// The bit position is the channel's number on its device less one, plus 8 when the preamplifier
// gain is 8. Channel 3 gives bit 10 at gain 8 and bit 2 at gain 28.
TEST(ChanRecord, PreampBitStaysInsideTheMask)
{
    auto ch = NewChannel(0, 0, 0, 1, 3, 1, 4);
    ch->m_nPreampMode = 1;
    ch->Rec().nPreampGain = 8;
    EXPECT_EQ(ch->GetPreampBit(5), 0u) << "another display number";
    EXPECT_EQ(ch->GetPreampBit(4), 1u << 10);
    ch->Rec().nPreampGain = 28;
    EXPECT_EQ(ch->GetPreampBit(4), 1u << 2);
    ch->Rec().nChanOnDevice = 40;
    // Channel 40 would need bit 39. Shifting a 32-bit value that far is undefined in C++, so the
    // result must be 0.
    EXPECT_EQ(ch->GetPreampBit(4), 0u);
    ch->Rec().nPreampGain = 8;
    ch->Rec().nChanOnDevice = 25;
    // Channel 25 at gain 8 is the first position outside the mask: 24 + 8 = 32.
    EXPECT_EQ(ch->GetPreampBit(4), 0u);
}

TEST(ChanRecord, ProfileRecordsReplacement)
{
    auto ch = NewChannel(0, 0, 0, 2);
    // With no records given, the call just selects a profile. Number 5 does not exist among two
    // profiles, so profile 0 is current afterwards.
    ch->SetProfileRecords(5, 0, nullptr);
    EXPECT_EQ(ch->GetCurProfile(), 0u);
    ch->SetProfileRecords(1, 0, nullptr);
    EXPECT_EQ(ch->GetCurProfile(), 1u);

    std::vector<TAGChanRecord> three(3, ch->Rec(0));
    three[2].nGain = 50;
    ch->SetProfileRecords(2, 3, three.data());
    EXPECT_EQ(ch->GetProfileCount(), 3u);
    EXPECT_EQ(ch->GetCurProfile(), 2u);
    // Rec() without an argument follows the current profile, so it shows the gain set in the third
    // record.
    EXPECT_EQ(ch->Rec().nGain, 50);
    // Profile 7 is outside the three records, so the selection falls back from 2 to 0.
    ch->SetProfileRecords(7, 3, three.data());
    EXPECT_EQ(ch->GetCurProfile(), 0u);
}

TEST(ChanRecord, FilterSetChoice)
{
    auto ch = NewChannel(0, 6);
    // Slots count from 0, so 2 picks the third choice of kind 6. Its sampling entry is cleared
    // next to reach the fallback rate.
    ch->m_nReportedSlot = 2;
    ch->m_Caps.nSampling[2] = 0;
    ch->Rec().bExtFilter = 1;
    ch->ApplyFilterSet();
    const TAGChanRecord& r = ch->Rec();
    EXPECT_EQ(r.nHighPass, 30u);
    EXPECT_EQ(r.nLowPass, 500u);
    EXPECT_EQ(ch->m_Caps.nSampling[2], 1000) << "a zero sampling entry becomes 1000 in the table";
    EXPECT_EQ(r.nBaseRate, 1000u);
    EXPECT_EQ(r.Osc[1].nBaseRate, 1000u);
    EXPECT_EQ(r.Osc[0].nRate, 1000u);
    // The duration is recomputed from the new rate: 2000 points at 1000 per second last 2000 ms.
    // Slot 0 below, at 2000 per second, gives 1000 ms.
    EXPECT_EQ(r.Osc[0].nDuration, 2000u);
    EXPECT_EQ(r.bExtFilter, 0);

    // A slot beyond the choices (or beyond the tables) takes slot 0.
    ch->m_nReportedSlot = 6;
    ch->ApplyFilterSet();
    EXPECT_EQ(ch->Rec().nBaseRate, 2000u);
    EXPECT_EQ(ch->Rec().Osc[0].nDuration, 1000u);
    // With the count raised to 1000, slot 25 passes a check against the count. A bound on the
    // table's own size must still send it to slot 0, or the read would run past the table.
    ch->m_Caps.nHighPassCount = 1000;
    ch->m_nReportedSlot = 25;
    ch->ApplyFilterSet();
    EXPECT_EQ(ch->Rec().nHighPass, 30u);
}

TEST(ChanRecord, OscillographWindowsAndColours)
{
    auto ch = NewChannel(9, 0);
    TAGChanRecord& r = ch->Rec();
    EXPECT_EQ(r.Osc[0].nWindow, 2u);
    // The use of a window is the number of this channel's oscillographs that are on and assigned
    // to it, so switching the second one on raises it to 2.
    EXPECT_EQ(ch->GetOscWindowUse(2), 1u);
    r.Osc[1].bOn = 1;
    EXPECT_EQ(ch->GetOscWindowUse(2), 2u);
    EXPECT_EQ(ch->GetOscWindowUse(3), 0u);

    r.Osc[1].bUseChanColor = 0;
    r.Osc[1].crColor = 0x123456;
    uint32_t c1 = 0, c2 = 0;
    ch->GetOscColors(&c1, &c2);
    EXPECT_EQ(c1, r.crColor);
    EXPECT_EQ(c2, 0x123456u);

    // Two records of 160 bytes fill 320 of the 400. The 0xEE filling shows at byte 320 whether the
    // copy wrote too far.
    std::vector<uint8_t> out(400, 0xEE);
    uint8_t* end = ch->CopyOscRecords(2, out.data());
    EXPECT_EQ(end - out.data(), 320);
    EXPECT_EQ(std::memcmp(out.data() + 160, &r.Osc[1], 160), 0);
    EXPECT_EQ(out[320], 0xEE);
}

TEST(ChanRecord, OscillographThresholdWithoutFollowing)
{
    auto ch = NewChannel(0, 0);
    TAGOscSettings& o = ch->Rec().Osc[1];
    o.bFollowThresh = 0;
    ch->SetOscThresholdADC(1, 33, 1000);
    EXPECT_EQ(o.nThreshADC, 33u);
    // The level is 20 * log10(code * scale): 33 * 6.089 is about 200.9, or 46.06 dB. Doubling the
    // code to 66 adds 6.02 dB.
    EXPECT_NEAR(o.fThreshdB, 46.06, 0.01);
    EXPECT_EQ(o.bChanged, 1);
    EXPECT_EQ(ch->Rec().bMainChanged, 1);
    ch->SetOscThresholdADC(1, 0, 1000);
    // Zero has no logarithm, so a threshold of 0 is given as 0 dB.
    EXPECT_EQ(o.fThreshdB, 0.0f);

    // Following with offset 0: the channel's own threshold changes.
    ch->SetOscThresholdADC(0, 66, 1000);
    EXPECT_EQ(ch->Rec().nThreshADC, 66u);
    EXPECT_NEAR(ch->Rec().fThreshdB, 52.08, 0.01);
    ch->SetOscThresholdADC(2, 66, 1000); // no third oscillograph: nothing happens
}
