// The arithmetic of the oscillogram and spectrum windows and of the frame list: sample decoding,
// peak and RMS, the sizes of the transform, the spectral peak of a known tone, pages of frames,
// the time column and its order.
#include "OscWave.h"
#include "SdoFrameRows.h"
#include "FrequencyCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// The low two bits of a gain-coded word select the gain and the signed remainder is the value:
// 0x0007 splits into 3 and 1, 0xFFFD into 1 and -1. The two codes used here multiply by 16 and by
// 2.
TEST(OscWave, GainCodedSamplesAndPeaks)
{
    // 0x0007: code 3, value 1 -> 16; 0xFFFD: code 1, value -1 -> -2.
    const int16_t samples[] = {int16_t(0x0007), int16_t(0xFFFD), 0};
    TAGOscSample out[3]{};
    const COscWave::SWaveStats s = COscWave::Fill(samples, 3, true, 2.0, out);
    EXPECT_EQ(out[0].y, 16);
    EXPECT_EQ(out[1].y, -2);
    // X is the sample index times the factor passed in, so with 2.0 the samples stand at 0, 2 and
    // 4.
    EXPECT_EQ(out[1].x, 2);
    EXPECT_EQ(out[2].x, 4);
    // The peak is taken from the decoded values; the largest raw word is only 7.
    EXPECT_EQ(s.nPeak, 16);
    // Without the gain code the samples are the values.
    COscWave::Fill(samples, 3, false, 1.0, out);
    EXPECT_EQ(out[0].y, 7);
    EXPECT_EQ(out[1].y, -3);
}

// An all-zero waveform reports a peak of 1 instead of 0, while its RMS stays exactly 0 although a
// non-zero second argument is passed.
TEST(OscWave, SilentWaveformHasPeakOneAndNoRms)
{
    const std::vector<int16_t> zeros(64, 0);
    std::vector<TAGOscSample> out(64);
    const COscWave::SWaveStats s = COscWave::Fill(zeros.data(), 64, false, 1.0, out.data());
    EXPECT_EQ(s.nPeak, 1);
    EXPECT_EQ(COscWave::Rms(s, 3.5), 0.0);
}

TEST(OscWave, SampleCountsAndAxis)
{
    // A request of 0, or one past 2000 * 1024, falls back to the default of 2000 and is not cut to
    // the nearest limit. A last argument of 0 sets no buffer limit, so 5000 passes unchanged.
    EXPECT_EQ(COscWave::ClampPoints(0, 2000, 0), 2000u);
    EXPECT_EQ(COscWave::ClampPoints(2000 * 1024 + 1, 2000, 0), 2000u);
    EXPECT_EQ(COscWave::ClampPoints(5000, 2000, 0), 5000u);
    // Never more than the kernel's buffer holds.
    EXPECT_EQ(COscWave::ClampPoints(5000, 2000, 4096), 4096u);
    // Bases of 0 and 500 both come out as 1000, so a missing base still yields a usable rate.
    for (const uint32_t base : {0u, 500u})
        EXPECT_EQ(COscWave::ReferenceRate(base), 1000u);
    const double f = COscWave::XFactor(COscWave::ReferenceRate(2000));
    EXPECT_DOUBLE_EQ(f, 0.5);
    EXPECT_EQ(COscWave::XDecimals(f), 2);
    // Zero points still give an extent of 1000, so the axis never collapses to nothing.
    EXPECT_EQ(COscWave::XExtent(0, 1.0, false), 1000);
}

TEST(FrequencyCalc, Sizes)
{
    EXPECT_EQ(CFrequencyCalc::ReferenceSize(2000), 2048u);
    EXPECT_EQ(CFrequencyCalc::ReferenceSize(8192), 4096u);
    // Half of the record length rounded up to a power of two: 2000 becomes 2048 and gives 1024.
    // With the flag set, 1000 gives 2048, four times the 512 that half of 1024 would be.
    EXPECT_EQ(CFrequencyCalc::HalfSize(2048, false), 1024u);
    EXPECT_EQ(CFrequencyCalc::HalfSize(2000, false), 1024u);
    EXPECT_EQ(CFrequencyCalc::HalfSize(1000, true), 2048u);
    // A single sample and huge records stay within the transform's bounds.
    EXPECT_EQ(CFrequencyCalc::HalfSize(1, false), 1u);
    // The next power of two above this count does not fit in 32 bits, so the result has to stop at
    // the limit.
    EXPECT_EQ(CFrequencyCalc::HalfSize(0xFFFFFFFFu, false), CFrequencyCalc::kMaxHalf);
}

// A tone at a known frequency has its spectral peak at that frequency.
TEST(FrequencyCalc, ToneShowsItsFrequency)
{
    const uint32_t rate = 1000; // kHz
    struct Case {
        double kHz;
        uint32_t points;
    };
    // The 2000-point case is not a power of two, so it also covers a record shorter than the 2048
    // points of its transform.
    for (const Case c : {Case{150.0, 2048}, Case{62.5, 2000}, Case{300.0, 1024}}) {
        std::vector<int16_t> s(c.points);
        for (uint32_t i = 0; i < c.points; ++i)
            s[i] = int16_t(std::lround(1000.0 * std::sin(2 * std::numbers::pi * c.kHz * i / rate)));
        const uint32_t m = CFrequencyCalc::HalfSize(c.points, false);
        std::vector<double> work, imag;
        // The output goes in as a bare pointer and must already hold m samples; the two work
        // vectors may be empty.
        std::vector<TAGOscSample> out(m);
        const CFrequencyCalc::SResult r = CFrequencyCalc::Transform(s.data(), c.points, false, m, rate, 2048, 1.0,
                                                                  work, imag, out.data(), {}, nullptr, nullptr);
        // One bin is 1000 / 2048, about 0.49 kHz, for the first case. 150 kHz lies at bin 307.2,
        // between two bins, hence a tolerance of one bin.
        const double bin = double(rate) / double(2 * m);
        EXPECT_NEAR(r.dPeakFreq, c.kHz, bin) << c.kHz;
        EXPECT_GT(r.nPeak, 0);
    }
}

// A constant level has all its energy at frequency zero, which must not be reported as a peak.
TEST(FrequencyCalc, ConstantWaveformHasNoSpectrum)
{
    const std::vector<int16_t> s(2048, 500);
    std::vector<double> work, imag;
    std::vector<TAGOscSample> out(1024);
    const CFrequencyCalc::SResult r =
        CFrequencyCalc::Transform(s.data(), 2048, false, 1024, 1000, 2048, 1.0, work, imag, out.data(), {}, nullptr, nullptr);
    EXPECT_EQ(r.nPeak, 0);
    EXPECT_EQ(r.dPeakFreq, 0.0);
    // Bin spacing of 2048 samples at 1000 kHz: 80 X units per bin.
    EXPECT_EQ(out[1].x, 80);
}

TEST(FrequencyCalc, TestModeCountsOnlyLoudSpectra)
{
    std::vector<int16_t> s(1024);
    for (uint32_t i = 0; i < 1024; ++i)
        s[i] = int16_t(std::lround(1000.0 * std::sin(2 * std::numbers::pi * 150.0 * i / 1000.0)));
    std::vector<double> work, imag;
    std::vector<TAGOscSample> out(512);
    CFrequencyCalc::STest test;
    test.bOn = true;
    test.dF1 = 100;
    test.dF2 = 200;
    // These limits are wide enough that the level check alone decides the outcome; the 150 kHz
    // tone lies inside the 100 to 200 band.
    test.dSmin = 0;
    test.dSmax = 1e9;
    test.dAminDb = 40;
    // The caller owns both counters and passes the same pair to each call.
    uint32_t tested = 0, good = 0;
    test.dPeakDb = 30; // not above the minimum: not judged
    CFrequencyCalc::SResult r = CFrequencyCalc::Transform(s.data(), 1024, false, 512, 1000, 2048, 1.0, work, imag,
                                                        out.data(), test, &tested, &good);
    EXPECT_EQ(tested, 0u);
    // With nothing tested the share is 0, not the result of a division by zero.
    EXPECT_EQ(r.dShare, 0.0);
    EXPECT_EQ(r.dRatio, 0.0);
    test.dPeakDb = 60;
    r = CFrequencyCalc::Transform(s.data(), 1024, false, 512, 1000, 2048, 1.0, work, imag, out.data(), test, &tested,
                                 &good);
    EXPECT_EQ(tested, 1u);
    EXPECT_EQ(good, 1u);
    // One good spectrum out of one tested makes 100 percent.
    EXPECT_DOUBLE_EQ(r.dShare, 100.0);
}

// A full last page adds no empty one after it (200 frames make 2 pages), and an empty list still
// has one page with no rows.
TEST(SdoFrameRows, Pages)
{
    struct Case {
        int frames, pages;
        std::vector<int> rows;
    };
    for (const Case& c : {Case{250, 3, {100, 100, 50}}, Case{200, 2, {100, 100}}, Case{0, 1, {0}}}) {
        EXPECT_EQ(CSdoFrameRows::PageCount(c.frames, 100), c.pages) << c.frames;
        for (int p = 0; p < c.pages; ++p)
            EXPECT_EQ(CSdoFrameRows::RowsOnPage(c.frames, 100, p), c.rows[size_t(p)]) << c.frames << " page " << p;
    }
}

TEST(SdoFrameRows, TimeColumnAndItsOrder)
{
    TAG_SDO_FRAME f{};
    f.Time.nSec = 1700000100;
    f.Time.nMicroSec = 250;
    // The frame lies 100 seconds before the start time passed in, so an error text replaces the
    // time.
    EXPECT_EQ(CSdoFrameRows::TimeText(f, 1700000200), QStringLiteral("Неверное время"));
    const QString t = CSdoFrameRows::TimeText(f, 1700000000);
    // The text ends with the whole seconds since the start, 1700000100 - 1700000000 = 100; the
    // microseconds are padded to six digits. Sorting relies on that trailing number.
    EXPECT_TRUE(t.endsWith(QStringLiteral("  100"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral(".000250 "))) << t.toStdString();
    // Nine seconds against 100: compared as text, "9" would sort after "100", so this pair shows
    // that the order is numeric.
    f.Time.nSec = 1700000009;
    const QString early = CSdoFrameRows::TimeText(f, 1700000000);
    // By the seconds since the start, ascending then descending.
    EXPECT_LT(CSdoFrameRows::Compare(1, early, t, 0, 1, true), 0);
    EXPECT_GT(CSdoFrameRows::Compare(1, early, t, 0, 1, false), 0);
    // Numeric columns by value, not by text.
    EXPECT_LT(CSdoFrameRows::Compare(5, QStringLiteral("9"), QStringLiteral("10"), 0, 1, true), 0);
    // A code without a name of its own returns the text handed in.
    EXPECT_EQ(CSdoFrameRows::SyncText(7, QStringLiteral("x")), QStringLiteral("x"));
}

// Every cell is followed by a tab, the last one included, and every row by a carriage return and
// line feed. The 600-character cell must arrive uncut, and rows may differ in their number of
// cells.
TEST(SdoFrameRows, ClipboardRowsAreWhole)
{
    const QString longText(600, QLatin1Char('a'));
    const QString text = CSdoFrameRows::ClipboardText({{QStringLiteral("1"), longText}, {QStringLiteral("2")}});
    EXPECT_EQ(text, QStringLiteral("1\t") + longText + QStringLiteral("\t\r\n2\t\r\n"));
    EXPECT_TRUE(CSdoFrameRows::ClipboardText({}).isEmpty());
}

} // namespace
