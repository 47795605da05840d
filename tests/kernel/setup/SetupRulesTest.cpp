// The rules of the channel set-up pages without widgets: threshold conversions, filter choices,
// timing ranges, offsets, oscillograph lists, calibrator codes and amplitude tables, the
// parametric listing rule and the coefficient texts.
#include "kernel/setup/ChanPageRules.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zk::setup;

namespace
{

// A model of n channels: ADC step 1 uV, gain 40 dB, reference 1000 nV, thresholds 1..8191, so
// that a threshold of a ADC units is 20 log10(a) - 40 dB.
CChanSheetModel Model(size_t n = 1)
{
    // Everything not set here stays zero from the value-initialisation, so a test that needs
    // filters, sampling codes, oscillograph points or calibrator tables has to fill them in
    // itself.
    std::vector<TAGChanRecord> records(n, TAGChanRecord{});
    std::vector<TAGChanCaps> caps(n, TAGChanCaps{});
    for (size_t c = 0; c < n; ++c) {
        records[c].nChannel = uint32_t(c);
        records[c].fAdcStep = 1.0f;
        records[c].nGain = 40;
        // With the 40 dB gain, 100 units is 20 log10(100) - 40 = 0 dB, the start level that the
        // step tests count from.
        records[c].nThreshADC = 100;
        caps[c].nMinThresh = 1;
        caps[c].nMaxThresh = 8191;
        caps[c].nTimeRange[0][0] = 1;
        caps[c].nTimeRange[0][1] = 0xFFFF;
    }
    CChanSheetModel m;
    // The step of 1 uV equals the reference of 1000 nV, so the two cancel in the conversion and
    // only the gain is subtracted.
    m.Load(records, caps, {}, TAGAutoThreshCfg{}, 0, 1000.0);
    return m;
}

} // namespace

TEST(SetupRules, ThresholdConversions)
{
    CChanSheetModel m = Model();
    // The logarithm has no finite value at 0, so this input needs its own branch. The result
    // equals that of 100 units, which means the conversion cannot be reversed at 0.
    EXPECT_EQ(m.AdcToDb(0, 0), 0.0f) << "0 ADC units is 0 dB, not minus infinity";
    EXPECT_FLOAT_EQ(m.AdcToDb(1000, 0), 20.0f);
    EXPECT_FLOAT_EQ(m.AdcToDb(10, 0), -20.0f);
    struct SCase {
        double dB;
        uint32_t adc;
        const char* why;
    };
    // The unclamped value is 10^((dB + 40) / 20): 30 dB gives 10^3.5 = 3162.28, 50 dB gives about
    // 31623 and -50 dB about 0.32. For 1e9 dB the power overflows a double to infinity, so the
    // bound has to be applied before any conversion to an integer.
    const SCase cases[] = {
        {20.0, 1000, "exact step"},
        {30.0, 3162, "v = 3162.28: 3162 is nearer in dB than 3163"},
        {50.0, 8191, "beyond the range: the highest threshold"},
        {-50.0, 1, "below the range: the lowest threshold"},
        {1e9, 8191, "a huge value stays at the bound"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(m.DbToAdc(c.dB, 0), c.adc) << c.why;
    // A value exactly between the dB values of two neighbouring steps gives the lower one.
    const double middle = (double(m.AdcToDb(100, 0)) + double(m.AdcToDb(101, 0))) / 2.0;
    // The two dB values are floats and are widened before averaging, so that the middle is not
    // rounded towards either neighbour.
    EXPECT_EQ(m.DbToAdc(middle, 0), 100u);
    // When the bounds cross, the lowest wins.
    m.m_Info[0].nMinThresh = 500;
    m.m_Info[0].nMaxThresh = 400;
    // 50 dB asks for about 31623 units, above both bounds. The upper bound 400 is applied and the
    // lower bound 500 still prevails, so the order of the two limits matters.
    EXPECT_EQ(m.DbToAdc(50.0, 0), 500u);
}

TEST(SetupRules, ThresholdStepsStopInDbAndWrapInAdcUnits)
{
    CChanSheetModel m = Model(2);
    // Tied oscillograph with an offset follows the channel threshold.
    m.m_Records[1].Osc[0].bFollowThresh = 1;
    m.m_Records[1].Osc[0].nThreshOffset = 6;
    // The step starts from the highest threshold of the selection and gives the same dB value to
    // both channels. The last argument selects the unit, 0 for dB and 1 for ADC units.
    EXPECT_EQ(ThresholdStep(m, {0, 1}, true, 0), 1) << "highest 0 dB (100 ADC) + 1";
    // 1 dB at 40 dB gain is 10^(41/20) = 112.2, so the channel ends on 112 units.
    EXPECT_EQ(m.m_Records[0].nThreshADC, m.DbToAdc(1.0, 0));
    // The tied oscillograph threshold is derived from the channel's dB value plus its offset of 6
    // dB, and converted with channel 1's own gain and bounds. The offset is added in dB, not in
    // ADC units.
    EXPECT_EQ(m.m_Records[1].Osc[0].nThreshADC, m.DbToAdc(double(m.m_Records[1].fThreshdB) + 6, 1));
    EXPECT_EQ(m.m_Records[1].Osc[0].bChanged, 1);
    EXPECT_EQ(m.m_Records[0].bMainChanged, 1);
    // The dialog's copy of the dB threshold has to move together with the record, otherwise the
    // two would disagree after a step.
    EXPECT_FLOAT_EQ(m.m_DlgMod[0].fThreshdB, m.m_Records[0].fThreshdB);
    // dB: stops at the bound (8191 units = 38.27 dB, rounded 38).
    SetChannelThreshAdc(m, {0}, 8191);
    EXPECT_EQ(ThresholdStep(m, {0}, true, 0), 38);
    // ADC units: up from the highest wraps to the lowest, down from the lowest to the highest.
    SetChannelThreshAdc(m, {0}, 8191);
    EXPECT_EQ(ThresholdStep(m, {0}, true, 1), 1);
    // This call relies on the one before it, which left the channel on the lowest threshold, 1.
    EXPECT_EQ(ThresholdStep(m, {0}, false, 1), 8191);
}

TEST(SetupRules, GainStepKeepsTheThresholdOfTheChosenUnit)
{
    CChanSheetModel m = Model(2);
    m.m_Records[1].nGain = 50;
    // Both copies of the dB threshold are set to match 100 units at 40 dB, that is 0 dB, so the
    // step has a consistent value to keep.
    m.m_DlgMod[0].fThreshdB = m.m_Records[0].fThreshdB = m.AdcToDb(100, 0);
    // Different gains: the first step up gives every channel the lowest + 1.
    EXPECT_EQ(GainStep(m, {0, 1}, true, 20, 60, 0), 41);
    EXPECT_EQ(m.m_Records[0].nGain, 41);
    EXPECT_EQ(m.m_Records[1].nGain, 41);
    // In dB units the dB threshold stays (ADC follows); in ADC units the ADC threshold stays.
    EXPECT_NEAR(m.m_Records[0].fThreshdB, 0.0, 0.1);
    // At 41 dB gain a threshold of 0 dB needs 10^(41/20) = 112.2 units, so the ADC value must
    // leave 100 for the dB value to stay.
    EXPECT_NE(m.m_Records[0].nThreshADC, 100u);
    const uint32_t adc = m.m_Records[0].nThreshADC;
    // The gain goes from 41 to 42 with ADC units chosen: the units stay as they are, and it is the
    // dB value that drops by about 1.
    GainStep(m, {0}, true, 20, 60, 1);
    EXPECT_EQ(m.m_Records[0].nThreshADC, adc);
    // The channel already stands at 42 from the step before, so a further step up has nowhere to
    // go.
    EXPECT_EQ(GainStep(m, {0}, true, 20, 42, 1), 42) << "clamped to the spin range";
}

TEST(SetupRules, FilterChoices)
{
    CChanSheetModel m = Model(2);
    for (TAGChanCaps& caps : m.m_Info) {
        caps.nLowPassCount = caps.nHighPassCount = 4;
        const uint32_t lp[4] = {500, 350, 250, 100};
        const uint32_t hp[4] = {100, 30, 50, 150};
        std::copy(lp, lp + 4, caps.nLowPass);
        std::copy(hp, hp + 4, caps.nHighPass);
    }
    // A 0 in the second module's list removes 150 from the values both modules share, while the
    // first module still offers it.
    m.m_Info[1].nHighPass[3] = 0;
    // High-pass 100 with low-pass 150: the smallest low-pass of at least 200.
    m.m_Records[0].nLowPass = 150;
    // A low-pass has to be at least twice the high-pass. 2 x 100 = 200 rules out the present 150,
    // and of 500, 350 and 250 the smallest is taken.
    SetHighPass(m, {0}, 100);
    EXPECT_EQ(m.m_Records[0].nLowPass, 250u);
    m.m_Records[0].nLowPass = 150;
    SetHighPass(m, {0}, 300);
    EXPECT_EQ(m.m_Records[0].nLowPass, 1000u) << "no offered value of at least 600";
    // The high-pass is still 300 from the call above, and 2 x 300 exceeds 120. Of the offered
    // values only 30 and 50 fit, and the larger one wins.
    SetLowPass(m, {0}, 120);
    EXPECT_EQ(m.m_Records[0].nHighPass, 50u) << "the largest high-pass h with 2h <= 120";
    // Lists of modules without slots: the common values.
    std::vector<uint32_t> hp, lp;
    FilterChoices(m, {0, 1}, {}, &hp, &lp);
    // The common values keep the order of the module's list and are not sorted.
    EXPECT_EQ(hp, (std::vector<uint32_t>{100, 30, 50}));
    EXPECT_EQ(lp.size(), 4u);

    // Slot filters and external banks; an entry with rate 0 is never offered nor applied.
    for (uint32_t c : {0u, 1u}) {
        // From here on both channels have slot filters, so the choices come from the sampling
        // codes of the slots, followed by the external banks.
        m.m_Records[c].nDevCaps = DEVCAPS_FILTER_SETS;
        m.m_Records[c].nFirmware = 10400;
        m.m_Info[c].nSampling[0] = 2000;
        m.m_Info[c].nSampling[1] = 0; // slot 1 has no code: not a choice
        m.m_Info[c].nSampling[2] = 4000;
    }
    TAGFltTable bank{0, 7, 20, 400, 6, 4000, FLT_EXTERNAL, 1, {}};
    TAGFltTable noRate{0, 8, 20, 300, 6, 0, FLT_EXTERNAL, 1, {}};
    TAGFltTable oldFirmware{0, 9, 30, 300, 6, 2000, FLT_EXTERNAL, 0, {}};
    // Two slots with a code and one bank remain of six candidates. The entry without a rate is
    // dropped, and so is the last one, which has a rate but carries 0 where the accepted bank
    // carries 1.
    const std::vector<TAGFltTable> choices = FilterChoices(m, {0, 1}, {bank, noRate, oldFirmware}, &hp, &lp);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].nRate, 2000u);
    EXPECT_EQ(choices[1].nRate, 4000u);
    EXPECT_EQ(choices[2].nId, 7u);
    for (const TAGFltTable& e : choices)
        EXPECT_NE(e.nRate, 0u);
    m.m_Env.bRunning = 1;
    EXPECT_EQ(FilterChoices(m, {0}, {bank}, nullptr, nullptr).size(), 2u) << "no external banks while running";
    m.m_Records[0].Osc[0].nPoints = 2000;
    // The rate is the divisor when an oscillograph's duration is worked out, so an entry with rate
    // 0 has to be refused before anything is written.
    EXPECT_FALSE(ApplyFilterEntry(m, {0}, noRate));
    EXPECT_TRUE(ApplyFilterEntry(m, {0}, bank));
    // The duration is points x 1000 / rate: 2000 x 1000 / 4000 = 500. The point count stays and
    // the duration follows the new rate.
    EXPECT_EQ(m.m_Records[0].Osc[0].nDuration, 500u);
    EXPECT_EQ(m.m_Records[0].bExtFilter, 7);
}

TEST(SetupRules, BoardsChooseFromTheHardwareTable)
{
    // Kinds 3, 5 and 8 pass, but 6 and 7 between them do not, so a simple lower bound cannot
    // replace the rule.
    EXPECT_FALSE(UsesHardwareTable(0));
    EXPECT_FALSE(UsesHardwareTable(2));
    EXPECT_TRUE(UsesHardwareTable(3));
    EXPECT_TRUE(UsesHardwareTable(5));
    EXPECT_FALSE(UsesHardwareTable(6));
    EXPECT_FALSE(UsesHardwareTable(7));
    EXPECT_TRUE(UsesHardwareTable(8));
    // Entries (high-pass, low-pass, kind, rate, entry kind).
    const std::vector<TAGFltTable> table = {
        {0, 1, 30, 500, 3, 2000, 3, 0, {}},  // 0: kind 3, entry kind 3
        {0, 2, 30, 500, 3, 2000, 8, 0, {}},  // 1: entry kind 8: never
        {0, 3, 30, 500, 4, 2000, 3, 0, {}},  // 2: another device kind
        {0, 4, 50, 400, 3, 1000, 19, 0, {}}, // 3: kind 19, another rate
        {0, 5, 50, 400, 3, 1000, 11, 0, {}}, // 4: kind 11, another rate
        {0, 6, 50, 400, 3, 2000, 11, 0, {}}, // 5: kind 11, the selection's rate
        {0, 7, 50, 400, 3, 0, 11, 0, {}},    // 6: no sampling rate: never
    };
    // The entries are initialised by position. These checks stop the test if the fields of the
    // structure change order, before the expectations below could mislead.
    ASSERT_EQ(table[0].nKind, 3u);
    ASSERT_EQ(table[0].nType, 3u);
    ASSERT_EQ(table[0].nRate, 2000u);
    EXPECT_EQ(HardwareTableChoices(table, 3, false, 2000), (std::vector<size_t>{0, 3, 4, 5}));
    // While running, entry 0 falls out because of its entry kind. Entry 3, of kind 19, stays in
    // spite of its different rate, whereas kind 11 must match the selection's rate, which keeps
    // entry 5 and drops entry 4.
    EXPECT_EQ(HardwareTableChoices(table, 3, true, 2000), (std::vector<size_t>{3, 5})) << "while running";
    // A rate of 0 stands for a selection without a common rate. Entry 6 also has rate 0 and would
    // match it, so entries without a rate have to be excluded separately.
    EXPECT_EQ(HardwareTableChoices(table, 3, true, 0), (std::vector<size_t>{3})) << "rates of the selection differ";
}

TEST(SetupRules, PairedChannelsPassAChosenFilterToTheirPartners)
{
    // Channels 0-4; 0 and 1, 2 and 3 paired; 4 is the last and its own partner.
    auto fresh = [] {
        // An odd number of channels leaves channel 4 without a successor. Its partner would be
        // channel 5, past the end of the records, so it has to fall back to itself.
        CChanSheetModel m = Model(5);
        for (uint32_t c = 0; c < 5; ++c) {
            TAGChanRecord& r = m.m_Records[c];
            // Channel 3 alone lacks the paired flag, which gives channel 2 a partner that must not
            // be changed.
            r.nDevCaps = c == 3 ? 0 : DEVCAPS_PAIRED;
            r.nBaseRate = 1000;
            r.nHighPass = 10;
            r.nLowPass = 100;
            // Each channel has a different point count, so a duration shows whose points it was
            // computed from.
            r.Osc[0].nPoints = r.Osc[1].nPoints = 1000 * (c + 1);
        }
        return m;
    };
    const TAGFltTable newRate{0, 1, 30, 500, 3, 2000, 3, 0, {}};
    struct SCase {
        const char* name;
        std::vector<uint32_t> sel;
        TAGFltTable entry;
        std::vector<uint32_t> highPass; // of the five channels afterwards
    };
    const SCase cases[] = {
        {"the odd channel passes to the one before", {1}, newRate, {30, 30, 10, 10, 10}},
        {"the even channel passes to the one after", {0}, newRate, {30, 30, 10, 10, 10}},
        {"a partner that is not paired keeps its filters", {2}, newRate, {10, 10, 30, 10, 10}},
        {"the last channel is its own partner", {4}, newRate, {10, 10, 10, 10, 30}},
        {"kind 19 keeping the rate passes nothing", {0}, {0, 2, 40, 400, 3, 1000, 19, 0, {}}, {40, 10, 10, 10, 10}},
    };
    for (const SCase& k : cases) {
        // Each case starts from a new model, because applying an entry also changes rates and
        // durations that the next case would otherwise inherit.
        CChanSheetModel m = fresh();
        ASSERT_TRUE(ApplyFilterEntry(m, k.sel, k.entry)) << k.name;
        for (uint32_t c = 0; c < 5; ++c)
            EXPECT_EQ(m.m_Records[c].nHighPass, k.highPass[c]) << k.name << ": channel " << c;
    }
    // Once left out for one channel, the passing stays off for the rest of the selection: channel
    // 2 changes its rate, and still its paired partner 3 keeps its filters.
    {
        CChanSheetModel m = fresh();
        // This undoes the exception made in the fresh model, so that only the switched-off passing
        // can explain why channel 3 keeps its filters.
        m.m_Records[3].nDevCaps = DEVCAPS_PAIRED;
        // The entry's rate of 1000 equals channel 0's, which turns the passing off, but differs
        // from the 500 of channel 2. Taken alone, channel 2 would pass its filter on.
        m.m_Records[2].nBaseRate = 500;
        ASSERT_TRUE(ApplyFilterEntry(m, {0, 2}, {0, 2, 40, 400, 3, 1000, 11, 0, {}}));
        EXPECT_EQ(m.m_Records[1].nHighPass, 10u);
        EXPECT_EQ(m.m_Records[2].nHighPass, 40u);
        EXPECT_EQ(m.m_Records[3].nHighPass, 10u);
    }
    // The partner takes the rates and durations of the chosen channel, not its own.
    CChanSheetModel m = fresh();
    ASSERT_TRUE(ApplyFilterEntry(m, {1}, newRate));
    EXPECT_EQ(m.m_Records[0].nBaseRate, 2000u);
    EXPECT_EQ(m.m_Records[0].Osc[0].nRate, 2000u);
    // Channel 1 has 2000 points, which at rate 2000 last 1000. Channel 0's own 1000 points would
    // have given 500.
    EXPECT_EQ(m.m_Records[0].Osc[0].nDuration, m.m_Records[1].Osc[0].nDuration);
    EXPECT_EQ(m.m_Records[0].bMainChanged, 1);
}

TEST(SetupRules, TimeRangesIntersectAndTextsAreChecked)
{
    CChanSheetModel m = Model(2);
    m.m_Info[0].nTimeRange[0][0] = 10;
    m.m_Info[0].nTimeRange[0][1] = 1000;
    m.m_Info[1].nTimeRange[0][0] = 50;
    m.m_Info[1].nTimeRange[0][1] = 5000;
    // The common range is the highest of the lower limits and the lowest of the upper limits, so a
    // value inside it suits every selected channel.
    const SRange r = TimeRange(m, {0, 1});
    EXPECT_EQ(r.nLow, 50u);
    EXPECT_EQ(r.nHigh, 1000u);
    struct SCase {
        const char* text;
        bool fileLoaded;
        bool valid;
    };
    // Both limits are inclusive and an empty text counts as valid. The last case passes 1001 only
    // because a loaded file lifts the range check, and the eleven-digit number does not fit in 32
    // bits.
    const SCase cases[] = {{"", false, true},    {"49", false, false},    {"50", false, true},
                           {"1000", false, true}, {"1001", false, false}, {"99999999999", false, false},
                           {"1001", true, true}};
    for (const SCase& c : cases)
        EXPECT_EQ(TimeTextValid(QString::fromLatin1(c.text), r, c.fileLoaded), c.valid) << c.text;
    int removed = 0;
    EXPECT_EQ(DigitsOnly(QStringLiteral("1a2"), &removed), QStringLiteral("12"));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(WarningOfTimeField(0), 7u);
    EXPECT_EQ(WarningOfTimeField(2), 5u);
    EXPECT_EQ(WarningOfTimeField(3), 8u);
    // The commit writes only channels whose page-state selection is set, and marks them.
    m.SetSelected(1, true);
    // Unlike the step functions, the commit takes no channel list and relies on the selection held
    // in the model, so the selection has to be set first. Field 2 writes the dead time.
    EXPECT_EQ(CommitTime(m, 2, QStringLiteral("300")), 300);
    EXPECT_EQ(m.m_Records[1].nDeadTime, 300u);
    EXPECT_EQ(m.m_Records[1].bTimeChanged, 1);
    EXPECT_EQ(m.m_Records[0].nDeadTime, 0u);
    EXPECT_EQ(CommitTime(m, 2, QString()), -1) << "an empty text changes nothing";
}

TEST(SetupRules, OffsetsAreStoredOnlyWithinTheirRanges)
{
    CChanSheetModel m = Model(2);
    struct SCase {
        const char* text;
        bool preamp;
        bool offset;
    };
    // The preamplifier takes 0 to 65535 and no negative value. The offset ends at -32767, so
    // -32768 is refused although a signed 16-bit number could hold it. An empty text is valid for
    // both.
    const SCase cases[] = {{"", true, true},          {"0", true, true},          {"65535", true, false},
                           {"65536", false, false},    {"-100", false, true},      {"-32767", false, true},
                           {"-32768", false, false},  {"40000", true, false},     {"70000", false, false}};
    for (const SCase& c : cases) {
        EXPECT_EQ(PreampValid(QString::fromLatin1(c.text)), c.preamp) << c.text;
        EXPECT_EQ(OffsetValid(QString::fromLatin1(c.text)), c.offset) << c.text;
    }
    int removed = 0;
    // The second argument says whether a minus is allowed. Even then only the leading one is kept,
    // and the count reports what was dropped.
    EXPECT_EQ(FilterSigned(QStringLiteral("12x"), false, &removed), QStringLiteral("12"));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(FilterSigned(QStringLiteral("-5"), false, &removed), QStringLiteral("5"));
    EXPECT_EQ(FilterSigned(QStringLiteral("-5-"), true, &removed), QStringLiteral("-5"));
    EXPECT_EQ(removed, 1);

    // A refused value never reaches the working copy.
    EXPECT_FALSE(StoreOffset(m, {0, 1}, QStringLiteral("40000")));
    EXPECT_FALSE(StorePreamp(m, {0, 1}, QStringLiteral("70000")));
    EXPECT_EQ(m.m_Records[0].nZeroOffset, 0);
    EXPECT_EQ(m.m_Records[0].nGain, 40);
    // Accepted values; the total gain follows the preamplifier and the mode.
    EXPECT_TRUE(StoreOffset(m, {0, 1}, QStringLiteral("-100")));
    EXPECT_EQ(m.m_Records[1].nZeroOffset, -100);
    EXPECT_TRUE(StorePreamp(m, {0}, QStringLiteral("12")));
    // The total is the main gain plus the preamplifier: 40 + 12 = 52.
    EXPECT_EQ(m.m_Records[0].nGain, 52);
    SetIntermediateGain(m, {0}, 8);
    // The second value replaces the first and is not added to it: 40 + 12 + 28 = 80, where adding
    // up would give 88.
    SetIntermediateGain(m, {0}, 28);
    EXPECT_EQ(IntermediateGain(m.m_Records[0]), 28);
    EXPECT_EQ(m.m_Records[0].nGain, 80);
}

TEST(SetupRules, OscillographLists)
{
    EXPECT_EQ(DividedFrequencies(25, 1000), (std::vector<uint32_t>{1000, 500, 250, 100, 50, 25}));
    EXPECT_EQ(PointsList(1000, 2000), (std::vector<uint32_t>{1000, 2000}));
    EXPECT_EQ(PointsList(1000, 5000).size(), 5u);
    struct SCase {
        uint32_t base;
        std::vector<uint32_t> list;
    };
    // Each entry is the base divided by a power of two and rounded, with halves going up: 5000 /
    // 16 = 312.5 gives 313 and 5000 / 32 = 156.25 gives 156. Halving the rounded 313 again would
    // give 157, so the division has to start from the base each time.
    const SCase cases[] = {{5000, {5000, 2500, 1250, 625, 313, 156}},
                           {2000, {2000, 1000, 500, 250, 125, 63}},
                           {1000, {1000, 500, 250, 125, 63, 31}}};
    for (const SCase& c : cases)
        EXPECT_EQ(PowerOfTwoFrequencies(c.base, 5), c.list) << c.base;

    CChanSheetModel m = Model(2);
    for (TAGChanRecord& r : m.m_Records) {
        r.Osc[0].nRate = 1000;
        r.Osc[0].nPoints = 1000;
    }
    SetOscPoints(m, {0}, 0, 2000);
    EXPECT_EQ(m.m_Records[0].Osc[0].nDuration, 2000u);
    SetOscRate(m, {0}, 0, 313);
    // 2000 x 1000 / 313 = 6389.8, and the fraction is cut off, not rounded.
    EXPECT_EQ(m.m_Records[0].Osc[0].nDuration, 6389u);
    SetOscRate(m, {0}, 0, 0);
    EXPECT_EQ(m.m_Records[0].Osc[0].nRate, 313u) << "a 0 changes nothing";
    // Offsets run from 0 to 99 and wrap at both ends.
    EXPECT_EQ(WrapOffset(100), 0);
    EXPECT_EQ(WrapOffset(-1), 99);
    // Pre-triggers 100 and 300: up gives both 101, down gives both 299.
    m.m_Records[0].Osc[0].nPretrigger = 100;
    m.m_Records[1].Osc[0].nPretrigger = 300;
    // A step up starts from the lowest value of the selection and a step down from the highest,
    // and both channels get the result.
    EXPECT_EQ(PretriggerStep(m, {0, 1}, 0, true, 1, 0, 2000), 101u);
    // The step above left both channels at 101, so the difference has to be restored before
    // stepping down.
    m.m_Records[1].Osc[0].nPretrigger = 300;
    EXPECT_EQ(PretriggerStep(m, {0, 1}, 0, false, 1, 0, 2000), 299u);
    EXPECT_EQ(m.m_Records[0].Osc[0].nPretrigger, 299u);

    // The row mapping of the oscillograph list.
    struct SRowCase {
        int mode;
        uint32_t row;
        SOscRow target;
    };
    // Modes 0 and 1 show one row per channel, for the first and the second oscillograph. Mode 2
    // shows both in turn: row 5 is channel 5 / 2 = 2 and oscillograph 5 % 2 = 1.
    const SRowCase rows[] = {{0, 5, {5, 0}}, {1, 5, {5, 1}}, {2, 0, {0, 0}}, {2, 1, {0, 1}}, {2, 5, {2, 1}}};
    for (const SRowCase& r : rows)
        EXPECT_EQ(OscRowTarget(r.mode, r.row), r.target) << r.mode << " " << r.row;
    EXPECT_EQ(OscRowCount(0, 4), 4u);
    EXPECT_EQ(OscRowCount(2, 4), 8u);
}

TEST(SetupRules, CalibratorCodesAndAmplitudeTables)
{
    struct SCase {
        uint32_t volts;
        uint32_t code;
    };
    // The code is volts / (40 x 0.004), rounded: 21 / 0.16 = 131.25 gives 131 and 59 / 0.16 =
    // 368.75 gives 369. The volts are first held to 10 to 140, so 5 gives the code of 10 and 200
    // that of 140.
    const SCase cases[] = {{21, 131}, {59, 369}, {10, 63}, {140, 875}, {5, 63}, {200, 875}};
    for (const SCase& c : cases)
        EXPECT_EQ(BoardAmpCode(c.volts, 40, 0.004f), c.code) << c.volts;

    CChanSheetModel m = Model(2);
    const uint16_t a[7] = {20, 35, 50, 65, 80, 95, 110};
    // A 0 marks an unused place in the table. The offered list keeps all seven places, so stepping
    // has to skip the zeros and treat 50 as the last entry.
    const uint16_t b[7] = {20, 35, 50, 0, 0, 0, 0};
    const uint16_t codes[7] = {100, 200, 300, 400, 500, 600, 700};
    std::copy(a, a + 7, m.m_Info[0].ClbInfo.nList1);
    std::copy(b, b + 7, m.m_Info[1].ClbInfo.nList1);
    std::copy(codes, codes + 7, m.m_Info[0].ClbInfo.nList2);
    std::copy(codes, codes + 7, m.m_Info[1].ClbInfo.nList2);
    const std::vector<uint16_t> offered = OfferedAmplitudes(m, {0, 1});
    EXPECT_EQ(offered, (std::vector<uint16_t>{20, 35, 50, 0, 0, 0, 0}));
    EXPECT_EQ(ModuleAmplitudeStep(offered, 20, 20, true), 35);
    EXPECT_EQ(ModuleAmplitudeStep(offered, 50, 50, true), 20) << "no next entry: the first";
    EXPECT_EQ(ModuleAmplitudeStep(offered, 35, 35, false), 20);
    EXPECT_EQ(ModuleAmplitudeStep(offered, 20, 20, false), 50) << "no previous entry: the last";

    // Board channels get the derived code, module channels their table's code.
    m.m_Records[0].Calibr.nParam1 = 40;
    m.m_Records[0].Calibr.fParam2 = 0.004f;
    // This flag alone makes channel 1 take its code from the table. Channel 0 has the same table
    // filled in and still gets the derived code.
    m.m_Records[1].nModuleFlags = MODFLAGS_CALIBR;
    SetCalibrAmplitude(m, {0, 1}, 35);
    // 35 / (40 x 0.004) = 218.75 gives 219 for the board channel. In the module's table 35 is the
    // second amplitude, so its code is the second one, 200.
    EXPECT_EQ(m.m_Records[0].Calibr.nAmpCode, 219u);
    EXPECT_EQ(m.m_Records[1].Calibr.nAmpCode, 200u);
    EXPECT_EQ(m.m_Records[1].Calibr.bChanged, 1);
    EXPECT_STREQ(SensorTypes()[2].name, "MRD-12");
    EXPECT_FLOAT_EQ(SensorTypes()[2].fSmax, 1.25f);
}

TEST(SetupRules, ParametricListingAndTexts)
{
    struct SCase {
        uint16_t kind;
        uint16_t address;
        uint16_t flags;
        int input;
        bool listed;
    };
    // The address matters for kind 3, listed at 1 but not at 2, while kind 6 is listed at 2. With
    // the calibrator flag the same channel is left out for input 0 and listed for input 3.
    const SCase cases[] = {
        {1, 3, 0, 0, true},           {6, 2, 0, 1, true},  {3, 1, 0, 0, true},  {3, 2, 0, 0, false},
        {1, 1, MODFLAGS_CALIBR, 0, false}, {1, 1, MODFLAGS_CALIBR, 3, true},
    };
    for (const SCase& c : cases) {
        TAGChanRecord r{};
        r.nKind = c.kind;
        r.nChanOnDevice = c.address;
        r.nModuleFlags = c.flags;
        EXPECT_EQ(IsParListed(r, c.input), c.listed) << c.kind << " " << c.address << " " << c.input;
    }
    // The list holds 1, 2.5 and 5 times the powers of ten within the two limits, both included,
    // from the highest down. It is empty when the upper limit lies below the lower one.
    EXPECT_EQ(MantissaList(10, 10000),
              (std::vector<uint32_t>{10000, 5000, 2500, 1000, 500, 250, 100, 50, 25, 10}));
    EXPECT_TRUE(MantissaList(10, 0).empty());
    EXPECT_TRUE(MantissaList(100, 50).empty());
    struct STextCase {
        const char* typed;
        const char* kept;
        int refused;
    };
    // A second point, a second exponent and an exponent without digits before it are refused. A
    // minus is kept at the start or directly after the exponent sign, which is why 1e-3 passes and
    // 1- loses its last character.
    const STextCase texts[] = {{"1e-3", "1e-3", 0}, {"1.2.3", "1.23", 1}, {"1e2e", "1e2", 1},
                               {"-1", "-1", 0},     {"1-", "1", 1},       {"e1", "1", 1}};
    for (const STextCase& t : texts) {
        int refused = 0;
        EXPECT_EQ(FilterKText(QString(), QString::fromLatin1(t.typed), &refused), QString::fromLatin1(t.kept)) << t.typed;
        EXPECT_EQ(refused, t.refused) << t.typed;
    }
    EXPECT_DOUBLE_EQ(LeadingNumber(QStringLiteral("1e-3")), 0.001);
    // A text may be read while it is still being typed, so an unfinished exponent is ignored and
    // the number before it counts. A lone minus has no number and gives 0.
    EXPECT_DOUBLE_EQ(LeadingNumber(QStringLiteral("2.5e")), 2.5);
    EXPECT_DOUBLE_EQ(LeadingNumber(QStringLiteral("-")), 0.0);
}
