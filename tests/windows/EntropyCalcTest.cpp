// The statistical criterion's computation: one sample's statistics against values computed here
// from the same hits, the forming of samples over blocks, the export file and its lines, the
// start's checks, and the kernel's hit parameters.
#include "BoxRecorder.h"

#include "EntropyCalc.h"
#include "EntropyHitValues.h"
#include "EntropySettings.h"

#include "kernel/ConfigMan.h"
#include "kernel/DataMan.h"
#include "kernel/Kernel.h"
#include "kernel/hardware/ZelkorHard.h"

#include "common/TextField.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

// Parameters are addressed in two ways: by position, 0 to kParams - 1, in the record's range
// arrays and in calc.Stat(), and by key in the hit values. CEntropySettings::KeyAt turns a
// position into its key, and mixing the two picks the wrong parameter.
constexpr int kParams = TAGEntropyParams::kParams;
// Both the hits and Info() count from this second, so the whole seconds between the start and a
// hit equal the hit's index.
constexpr uint32_t kStart = 5000;

// Hit parameters as plain functions of the hit's fields, so that the test knows every value.
class FakeValues : public IEntropyHitValues
{
public:
    double Value(const TAG_EV_DATA_OUT& h, int key) override { return Of(h, key); }
    // Static, so that ValuesOf can build the expected values without an object while calc reaches
    // the same formulas through the virtual Value. Key 64, the interval between two hits, has no
    // case because one hit cannot give it.
    static double Of(const TAG_EV_DATA_OUT& h, int key)
    {
        switch (key) {
        case 5:
            return h.wAmp * 0.1;
        case 11:
            return h.wEnergy[0] * 0.1;
        case 13:
            return h.wDuration;
        case 14:
            return h.wRiseTime;
        case 15:
            return h.wCounts;
        case 16:
            // Counts per thousand units of duration: 17 counts in 350 units give about 48.57. The
            // duration must not be zero, which MakeHits ensures by drawing from 20 upward.
            return double(h.wCounts) * 1000.0 / double(h.wDuration);
        case 4:
            // The linear counterpart of key 5: that value is wAmp / 10 in dB, and 10^(dB / 20)
            // equals 10^(wAmp * 0.005). A wAmp of 700 is 70 dB and gives about 3162.
            return std::pow(10.0, h.wAmp * 0.005);
        case 10:
            return h.wEnergy[0] * 12.5;
        case 65:
            return h.wAmp * 0.25;
        case 7:
            return h.wAmp % 7 + 1.5;
        case 62:
            return double(h.wDuration) / double(h.wRiseTime);
        default:
            return 0.0;
        }
    }
};

// Random hits of one channel, one a second (plus a random fraction) from kStart on.
std::vector<TAG_EV_DATA_OUT> MakeHits(uint32_t n, uint16_t channel, uint32_t seed)
{
    // The seed makes a run repeatable. The tests never rely on particular random values, because
    // the expected results are computed from the same hits.
    std::mt19937 rng(seed);
    // The lower limits of duration and rise time stay above zero because FakeValues divides by
    // both. The amplitudes span 35 to 95 dB, wider than the fixture's 40 to 90, so some hits fall
    // outside the range.
    std::uniform_int_distribution<int> amp(350, 950), dur(20, 4000), rise(1, 300), counts(1, 200),
        energy(0, 600), usec(0, 999999);
    std::vector<TAG_EV_DATA_OUT> hits(n);
    for (uint32_t i = 0; i < n; ++i) {
        TAG_EV_DATA_OUT& h = hits[i];
        h = TAG_EV_DATA_OUT{};
        // The fraction stays below one second, so the times strictly increase and the whole
        // seconds still give the index i.
        h.Time = TAG_AETIME{kStart + i, usec(rng)};
        h.wChannel = channel;
        h.wAmp = uint16_t(amp(rng));
        h.wDuration = uint16_t(dur(rng));
        h.wRiseTime = uint16_t(rise(rng));
        h.wCounts = uint16_t(counts(rng));
        h.wEnergy[0] = uint16_t(energy(rng));
    }
    return hits;
}

// The statistics of one parameter computed independently.
struct RefStat {
    uint32_t count = 0;
    double min = 0, max = 0, mean = 0, m2 = 0, m3 = 0, m4 = 0, mode = 0, entropy = 0;
};

// Computes the statistics in plain separate passes: filter by range, mean, then moments and
// histogram, then entropy and mode from the h bins. The range is half open, lo included and hi
// excluded. h must be at least 2, since the entropy is divided by log10(h).
RefStat Reference(const std::vector<double>& values, double lo, double hi, uint32_t h)
{
    std::vector<double> in;
    for (double v : values)
        if (v >= lo && v < hi)
            in.push_back(v);
    RefStat r;
    r.count = uint32_t(in.size());
    // With nothing in range all fields stay 0, and the divisions by the count below are never
    // reached.
    if (in.empty())
        return r;
    r.min = *std::min_element(in.begin(), in.end());
    r.max = *std::max_element(in.begin(), in.end());
    double sum = 0;
    for (double v : in)
        sum += v;
    r.mean = sum / double(in.size());
    const double w = (hi - lo) / h;
    std::vector<uint32_t> bins(h, 0);
    for (double v : in) {
        r.m2 += std::pow(v - r.mean, 2);
        r.m3 += std::pow(v - r.mean, 3);
        r.m4 += std::pow(v - r.mean, 4);
        // A value just below hi can round up to bin number h when divided by the width, so the
        // index is held to the last bin.
        bins[std::min<size_t>(size_t((v - lo) / w), h - 1)]++;
    }
    // The moments are divided by count - 2, not by count. With one or two values that divisor
    // would wrap around or be zero, so the moments are set to 0 instead.
    if (r.count > 2) {
        r.m2 /= r.count - 2;
        r.m3 /= r.count - 2;
        r.m4 /= r.count - 2;
    } else {
        r.m2 = r.m3 = r.m4 = 0;
    }
    size_t m = 0;
    for (size_t b = 0; b < h; ++b) {
        // An empty bin adds nothing to the entropy and has to be skipped, because log10(0) is
        // infinite.
        if (bins[b]) {
            const double p = double(bins[b]) / r.count;
            r.entropy -= p * std::log10(p);
        }
        // The strict comparison keeps the first of several equally full bins. The bin below the
        // chosen one is then always less full, which keeps the divisor in the mode formula above
        // zero.
        if (bins[b] > bins[m])
            m = b;
    }
    // Dividing by the logarithm of the bin count scales the entropy to 0..1. Four equally full
    // bins give log10(4) / log10(4) = 1, one full bin gives 0.
    r.entropy /= std::log10(double(h));
    const double f = bins[m];
    const double below = m > 0 ? bins[m - 1] : 0;
    const double above = m + 1 < h ? bins[m + 1] : 0;
    // Interpolates inside the fullest bin towards its fuller neighbour, a neighbour beyond the
    // range counting as empty. For counts 2, 5, 3 in bins of width 1 from 0, the mode is 1 + 3 /
    // (3 + 2) = 1.6.
    r.mode = lo + m * w + (f - below) * w / ((f - below) + (f - above));
    return r;
}

// The values of one position over a run of hits (the sample interval skips the first hit).
std::vector<double> ValuesOf(const TAG_EV_DATA_OUT* hits, uint32_t n, int position)
{
    std::vector<double> v;
    // The position is turned into a key here, so callers pass the same number they give to
    // calc.Stat().
    const int key = CEntropySettings::KeyAt(position);
    for (uint32_t i = 0; i < n; ++i) {
        if (key == 64) {
            // Milliseconds between neighbouring hits, giving n - 1 values for n hits. The fields
            // become double before the subtraction, so a smaller microsecond part gives a negative
            // term: from 10.9 s to 11.1 s it is 1000 - 800 = 200 ms.
            if (i > 0)
                v.push_back((double(hits[i].Time.nSec) - hits[i - 1].Time.nSec) * 1000.0 +
                            (double(hits[i].Time.nMicroSec) - hits[i - 1].Time.nMicroSec) * 0.001);
        } else {
            v.push_back(FakeValues::Of(hits[i], key));
        }
    }
    return v;
}

struct Point {
    int row, x, y;
};

// Holds a calculator for two channels whose drawn points are collected in a vector and whose
// message boxes go to the recorder. Tests change settings.m_Rec, call CalcAxisRanges when they
// touched a range or the number of bins, then Start, and then feed hits by Replay, OnNewData or
// ComputeSample.
class EntropyCalc : public ::testing::Test
{
protected:
    EntropyCalc()
    {
        settings.ResizeChannels(2);
        TAGEntropyParams& r = settings.m_Rec;
        // Fixed ranges that cut off some values of every parameter.
        const float lo[kParams] = {40, 5, 100, 10, 5, 10, 500, 100, 100, 100, 2, 1};
        const float hi[kParams] = {90, 50, 3500, 250, 180, 2000, 1500, 10000, 7000, 230, 7, 200};
        for (int j = 0; j < kParams; ++j) {
            // Automatic ranges are switched off, so the limits below are used and the empty
            // extremes passed to CalcAxisRanges do not matter.
            r.nAutoRange[j] = 0;
            r.fRangeMin[j] = lo[j];
            r.fRangeMax[j] = hi[j];
        }
        calc.CalcAxisRanges(r, SEntropyExtremes{});
    }

    // Describes a loaded file of one hour. fileHits holds the number of hits for each channel, and
    // Start compares the sum over the selected channels with the sample size.
    SEntropyStartInfo Info(std::vector<uint32_t> fileHits) const
    {
        SEntropyStartInfo info;
        info.nChannels = 2;
        info.nStartTime = kStart;
        info.nStopTime = kStart + 3600;
        info.nHitTotal = 1000;
        info.bFileLoaded = 1;
        info.fileHits = std::move(fileHits);
        return info;
    }

    // Feeds channel 0's hits in blocks of the given size (channel 1 has none); the last is final.
    void Replay(const std::vector<TAG_EV_DATA_OUT>& hits, uint32_t blockSize, uint32_t capacity)
    {
        for (uint32_t at = 0; at < hits.size(); at += blockSize) {
            // The last block takes what is left: 210 hits in blocks of 50 end with a block of 10.
            const uint32_t n = std::min<uint32_t>(blockSize, uint32_t(hits.size()) - at);
            std::vector<SEntropyChannelHits> block(2);
            // The block points into the caller's vector and copies nothing, so the hits must live
            // until OnNewData returns.
            block[0] = {hits.data() + at, n, capacity};
            // The final flag is set as soon as this block reaches the end of the hits. It triggers
            // the short last sample and closes the export. With an empty hit vector the loop makes
            // no call at all, so no final block is sent.
            calc.OnNewData(block, at + n >= hits.size() ? 1 : 0, 1);
        }
    }

    // Sample start times (whole seconds from the start = hit numbers) and hit counts from the export.
    std::vector<std::pair<int, int>> ExportedSamples(const QString& path)
    {
        QFile f(path);
        // The checks in this function are EXPECT because GoogleTest's ASSERT macros can be used
        // only in functions returning void.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_GE(bytes.size(), 2);
        EXPECT_EQ(uint8_t(bytes[0]), 0xFF);
        EXPECT_EQ(uint8_t(bytes[1]), 0xFE);
        // Skips the two bytes of the byte order mark, FF FE for little-endian UTF-16, and halves
        // the byte count to get the number of 16-bit units.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        std::vector<std::pair<int, int>> samples;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // The header ends with a line feed alone: it is glued to the first sample line.
            QString line = lines[i];
            if (i == 0) {
                const qsizetype lf = line.indexOf(QLatin1Char('\n'));
                EXPECT_GE(lf, 0);
                // The header is kept in a member for the export test. lines[0] itself still begins
                // with it, so a reader of that line has to skip header.size() characters.
                header = line.left(lf + 1);
                line = line.mid(lf + 1);
                // A file without samples leaves nothing after the header, and there are no columns
                // to read.
                if (line.isEmpty())
                    continue;
            }
            const QStringList cols = line.split(QLatin1Char('\t'));
            // Column 1 is the sample's start in seconds, whose whole part is the index of its
            // first hit. Column 3 is the count for amplitude in dB, which equals the size of the
            // sample only when the range lets every amplitude through.
            samples.emplace_back(int(cols[1].trimmed().toDouble()), cols[3].trimmed().toInt() /* CntA */);
        }
        return samples;
    }

    BoxRecorder boxes;
    CEntropySettings settings;
    FakeValues values;
    std::vector<Point> points;
    // Declared after settings, values and points because it refers to them: members are built in
    // this order and destroyed in reverse. Start keeps a pointer to the record, which is how the
    // end of a replay can clear nSaveToFile in settings.
    CEntropyCalc calc{values, [this](int row, int x, int y) { points.push_back({row, x, y}); }};
    QStringList lines;
    QString header;
};

TEST_F(EntropyCalc, SampleStatisticsMatchAnIndependentComputation)
{
    for (uint32_t h : {4u, 17u, 32u, 64u}) {
        settings.m_Rec.nIntervals = h;
        // A new number of bins changes the bin widths, so the ranges are calculated again before
        // Start.
        calc.CalcAxisRanges(settings.m_Rec, SEntropyExtremes{});
        ASSERT_TRUE(calc.Start(&settings.m_Rec, Info({500, 0})));
        const std::vector<TAG_EV_DATA_OUT> hits = MakeHits(300, 0, 7 + h);
        // Starting at hit 100 shows that a sample stands alone: the interval between hits 99 and
        // 100 is not counted, just as ValuesOf leaves it out.
        for (uint32_t first : {0u, 100u}) {
            for (uint32_t n : {64u, 200u}) {
                points.clear();
                // The row comes from the last argument and not from the hits, which all carry
                // channel 0 while the point is expected in row 1.
                calc.ComputeSample(hits.data() + first, n, 1);
                for (int j = 0; j < kParams; ++j) {
                    const RefStat r = Reference(ValuesOf(hits.data() + first, n, j),
                                                settings.m_Rec.fRangeMin[j], settings.m_Rec.fRangeMax[j], h);
                    const TAGEntropyStat& s = calc.Stat(j);
                    SCOPED_TRACE(testing::Message() << "H " << h << " position " << j << " n " << n);
                    // Guards the comparison itself: with two values or fewer the moments would be
                    // 0 on both sides.
                    ASSERT_GT(r.count, 2u);
                    EXPECT_EQ(s.nCount, r.count);
                    // The extremes are stored as float, so the reference is narrowed the same way
                    // and can then be compared exactly.
                    EXPECT_EQ(s.fMin, float(r.min));
                    EXPECT_EQ(s.fMax, float(r.max));
                    EXPECT_NEAR(s.dMean, r.mean, 1e-9 * std::max(1.0, std::abs(r.mean)));
                    EXPECT_NEAR(s.dMoment2, r.m2, 1e-9 * std::max(1.0, std::abs(r.m2)));
                    // The third moment adds cubes of both signs that largely cancel, which
                    // magnifies rounding, so its tolerance is wider than that of the others.
                    EXPECT_NEAR(s.dMoment3, r.m3, 1e-7 * std::max(1.0, std::abs(r.m3)));
                    EXPECT_NEAR(s.dMoment4, r.m4, 1e-9 * std::max(1.0, std::abs(r.m4)));
                    EXPECT_NEAR(s.fEntropy, r.entropy, 1e-6);
                    EXPECT_NEAR(s.fMode, r.mode, 1e-4 * std::max(1.0, std::abs(r.mode)));
                }
                // One point in the channel's row: X the entropy of amplitude, Y ten times its mode.
                ASSERT_EQ(points.size(), 1u);
                EXPECT_EQ(points[0].row, 1);
                // The entropy is drawn in thousandths: 0.875 becomes 875.
                EXPECT_EQ(points[0].x, RoundToInt(double(calc.Stat(0).fEntropy) * 1000));
                EXPECT_EQ(points[0].y, RoundToInt(10.0 * calc.Stat(0).fMode));
            }
        }
    }
}

TEST_F(EntropyCalc, RangeEdgesEntropyAndMode)
{
    settings.m_Rec.nIntervals = 4;
    settings.m_Rec.fRangeMin[0] = 0;
    settings.m_Rec.fRangeMax[0] = 4; // amplitude dB = wAmp / 10: bins of width 1
    calc.CalcAxisRanges(settings.m_Rec, SEntropyExtremes{});
    ASSERT_TRUE(calc.Start(&settings.m_Rec, Info({100, 0})));
    // Runs one sample with the given raw amplitudes. The lambda returns a copy of the statistics,
    // so a result kept in s is not changed by the next call.
    auto sample = [&](std::vector<uint16_t> amps) {
        std::vector<TAG_EV_DATA_OUT> hits = MakeHits(uint32_t(amps.size()), 0, 1);
        for (size_t i = 0; i < amps.size(); ++i)
            hits[i].wAmp = amps[i];
        calc.ComputeSample(hits.data(), uint32_t(hits.size()), 0);
        return calc.Stat(0);
    };
    // The range maximum is outside, the minimum inside.
    TAGEntropyStat s = sample({0, 40, 40, 5, 15});
    EXPECT_EQ(s.nCount, 3u);
    EXPECT_EQ(s.fMin, 0.0f);
    // All values in one bin: entropy 0; equal counts in every bin: 1.
    EXPECT_EQ(sample({21, 22, 23, 25, 29}).fEntropy, 0.0f);
    // Two values fall in each of the four bins, so every share is 0.25.
    EXPECT_NEAR(sample({5, 15, 25, 35, 6, 16, 26, 36}).fEntropy, 1.0f, 1e-6);
    // Counters 2, 5, 3 in bins 0, 1, 2 give the mode 1.6.
    EXPECT_NEAR(sample({1, 2, 11, 12, 13, 14, 15, 21, 22, 23}).fMode, 1.6f, 1e-6);
    // Fewer than three values: no moments; none: nothing to show.
    s = sample({15, 25, 99, 99});
    EXPECT_EQ(s.nCount, 2u);
    EXPECT_EQ(s.dMoment2, 0.0);
    s = sample({99, 99, 99});
    EXPECT_EQ(s.nCount, 0u);
    EXPECT_EQ(s.dMean, 0.0);
    // An empty sample must report 0 for both extremes, not the start values of a search for
    // minimum and maximum.
    EXPECT_EQ(s.fMax, 0.0f);
    EXPECT_EQ(s.fMin, 0.0f);
}

TEST_F(EntropyCalc, SamplesOverBlocks)
{
    const QTemporaryDir dir;
    settings.m_strExportName = dir.filePath(QStringLiteral("samples.txt"));
    struct Case {
        uint32_t hits, overlap, block, capacity;
        // The starts follow from a step of N - overlap. With N 64 and overlap 32 the full samples
        // begin at 0, 32, 64, 96 and 128; the next would begin at 160, where 40 of 200 hits
        // remain, enough for a short last sample.
        std::vector<std::pair<int, int>> starts; // first hit, hits in the sample
    };
    const std::vector<Case> cases = {
        // N 64, no overlap: 8 hits remain, not more than 15.
        {200, 0, 50, 1000, {{0, 64}, {64, 64}, {128, 64}}},
        // 210 hits, some in the last block: a last sample of the remaining 18.
        {210, 0, 50, 1000, {{0, 64}, {64, 64}, {128, 64}, {192, 18}}},
        // Overlap 32 however the hits come: then the last 40 in a last sample.
        {200, 32, 50, 1000, {{0, 64}, {32, 64}, {64, 64}, {96, 64}, {128, 64}, {160, 40}}},
        {200, 32, 7, 1000, {{0, 64}, {32, 64}, {64, 64}, {96, 64}, {128, 64}, {160, 40}}},
        {200, 32, 200, 1000, {{0, 64}, {32, 64}, {64, 64}, {96, 64}, {128, 64}, {160, 40}}},
        // A block larger than the buffer (twice N): the buffer is emptied as it fills.
        {200, 32, 200, 0, {{0, 64}, {32, 64}, {64, 64}, {96, 64}, {128, 64}, {160, 40}}},
        {1000, 0, 1000, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hits << " hits, overlap " << c.overlap << ", blocks of "
                                        << c.block << ", capacity " << c.capacity);
        settings.m_Rec.nPulses = 64;
        settings.m_Rec.nOverlap = c.overlap;
        // Set again for each case because the end of the previous replay cleared it.
        settings.m_Rec.nSaveToFile = 1;
        for (int j = 0; j < kParams; ++j) { // every value inside its range
            // With so wide a range the exported amplitude count is the number of hits in the
            // sample, which the expected pairs rely on.
            settings.m_Rec.fRangeMin[j] = -1e9f;
            settings.m_Rec.fRangeMax[j] = 1e9f;
        }
        calc.CalcAxisRanges(settings.m_Rec, SEntropyExtremes{});
        points.clear();
        ASSERT_TRUE(calc.Start(&settings.m_Rec, Info({c.hits, 0})));
        ASSERT_TRUE(calc.IsExportOpen());
        Replay(MakeHits(c.hits, 0, c.hits), c.block, c.capacity);
        EXPECT_EQ(settings.m_Rec.nSaveToFile, 0); // cleared at the end of the replay
        EXPECT_FALSE(calc.IsExportOpen());
        const auto samples = ExportedSamples(settings.m_strExportName);
        if (c.hits == 1000) {
            // Step 64: samples at 0, 64, ... 896, then the last 40.
            ASSERT_EQ(samples.size(), 16u);
            EXPECT_EQ(samples.back(), (std::pair<int, int>{960, 40}));
        } else {
            EXPECT_EQ(samples, c.starts);
        }
        // Every exported sample also draws one point, the short last one included.
        EXPECT_EQ(points.size(), samples.size());
        for (const Point& p : points)
            EXPECT_EQ(p.row, 0);
    }
}

TEST_F(EntropyCalc, MarkedHitsAreNotCounted)
{
    settings.m_Rec.nPulses = 16;
    settings.m_Rec.nOverlap = 0;
    for (int j = 0; j < kParams; ++j) {
        settings.m_Rec.fRangeMin[j] = -1e9f;
        settings.m_Rec.fRangeMax[j] = 1e9f;
    }
    calc.CalcAxisRanges(settings.m_Rec, SEntropyExtremes{});
    std::vector<TAG_EV_DATA_OUT> hits = MakeHits(40, 0, 3);
    std::vector<TAG_EV_DATA_OUT> unmarked;
    for (size_t i = 0; i < hits.size(); ++i) {
        // Every third hit is marked, 0, 3, ... 39, which is 14 of 40. The status cycles through 2,
        // 3 and 4 by (i / 3) % 3, as i % 3 is 0 here: hit 0 gets 2, hit 3 gets 3, hit 6 gets 4.
        if (i % 3 == 0)
            hits[i].bLocStatus = uint8_t(2 + i % 3 + (i / 3) % 3); // 2, 3 or 4
        else
            unmarked.push_back(hits[i]);
    }
    ASSERT_TRUE(calc.Start(&settings.m_Rec, Info({40, 0})));
    Replay(hits, 9, 100);
    // 26 unmarked hits: one sample of 16, then the last 10 are too few.
    ASSERT_EQ(points.size(), 1u);
    // Adds a second point, computed directly from the first 16 unmarked hits, so that back() can
    // be compared with the point of the replay in front().
    calc.ComputeSample(unmarked.data(), 16, 0);
    EXPECT_EQ(points.back().x, points.front().x);
    EXPECT_EQ(points.back().y, points.front().y);
    // A live measurement (no file loaded) computes nothing.
    points.clear();
    std::vector<SEntropyChannelHits> block(2);
    block[0] = {unmarked.data(), uint32_t(unmarked.size()), 100};
    // The last argument is 0 here, where Replay passes 1 for a loaded file. The block holds 26
    // hits and is final, so nothing else would prevent a sample.
    calc.OnNewData(block, 1, 0);
    EXPECT_TRUE(points.empty());
}

TEST_F(EntropyCalc, ExportLinesMatchTheStatistics)
{
    const QTemporaryDir dir;
    settings.m_strExportName = dir.filePath(QStringLiteral("stat.txt"));
    settings.m_Rec.nSaveToFile = 1;
    settings.m_Rec.nPulses = 64;
    // The file has exactly as many hits as one sample needs, which Start accepts.
    ASSERT_TRUE(calc.Start(&settings.m_Rec, Info({64, 0})));
    const std::vector<TAG_EV_DATA_OUT> hits = MakeHits(64, 1, 99);
    std::vector<SEntropyChannelHits> block(2);
    // The hits are put into channel 1 by hand, as Replay fills only channel 0. The exported
    // channel number is counted from one, so "2" is expected below.
    block[1] = {hits.data(), 64, 64};
    calc.OnNewData(block, 1, 1);
    ExportedSamples(settings.m_strExportName);

    EXPECT_TRUE(
        header.startsWith(QStringLiteral("Chan \t     Time,с\t | EpyA   \t  CntA  \t  MaxA,дБ   \t")));
    EXPECT_TRUE(header.contains(QStringLiteral(" MeanE,мкВ^2*мкс*E-24\t momentE2,мкВ^2*мкс^2*E-48\t")));
    EXPECT_TRUE(header.endsWith(QStringLiteral("  momentТИ(мс^4) \n")));
    EXPECT_FALSE(header.contains(QLatin1Char('\r')));
    ASSERT_EQ(lines.size(), 1);
    // Cuts off the header that the missing carriage return leaves in front of the first sample
    // line.
    const QString line = lines[0].mid(header.size());
    const QStringList cols = line.split(QLatin1Char('\t'));
    // 2 leading columns; 8 for amplitude dB, 4 for uV, 8 for energy dB, 4 for energy, 8 for each
    // of duration, rise time, counts, frequency, and the sample interval's 8 (its last one ends the
    // line).
    ASSERT_EQ(cols.size(), 2 + 8 + 4 + 8 + 4 + 4 * 8 + 8);
    EXPECT_EQ(cols[0], QStringLiteral("  2  "));
    // The first hit falls in the start second itself, so its time from the start is just its
    // microseconds.
    EXPECT_NEAR(cols[1].toDouble(), hits[0].Time.nMicroSec * 1e-6, 1e-3);

    // Compares one parameter's columns from index at onward. Linear parameters have four columns,
    // the mean and three moments; the others have eight: entropy, count, maximum, span, mean and
    // three moments. The flag whole marks parameters whose maximum and span are written as
    // integers.
    auto check = [&](int position, int at, bool linear, bool whole) {
        const RefStat r = Reference(ValuesOf(hits.data(), 64, position), settings.m_Rec.fRangeMin[position],
                                    settings.m_Rec.fRangeMax[position], 32);
        SCOPED_TRACE(position);
        auto rel = [](double a, double b, double digits) {
            // The tolerance is relative to the expected value, with a tiny floor so that it does
            // not become zero when that value is 0.
            EXPECT_NEAR(a, b, std::max(std::abs(b), 1e-30) * digits);
        };
        if (linear) {
            rel(cols[at].toDouble(), r.mean, 1e-3);
            rel(cols[at + 1].toDouble(), r.m2, 1e-8);
            rel(cols[at + 2].toDouble(), r.m3, 1e-8);
            rel(cols[at + 3].toDouble(), r.m4, 1e-8);
            return;
        }
        // Allows for three printed decimals, whose rounding error is at most 0.0005.
        EXPECT_NEAR(cols[at].toDouble(), r.entropy, 0.0006);
        EXPECT_EQ(cols[at + 1].trimmed().toUInt(), r.count);
        if (whole) {
            EXPECT_EQ(cols[at + 2].trimmed().toUInt(), unsigned(float(r.max)));
            // The span is taken from the extremes as float and then cut to an integer, in the same
            // order as the export. Subtracting two already cut numbers could differ by one.
            EXPECT_EQ(cols[at + 3].trimmed().toUInt(), unsigned(double(float(r.max)) - float(r.min)));
            EXPECT_NEAR(cols[at + 4].toDouble(), r.mean, 0.051);
            rel(cols[at + 5].toDouble(), r.m2, 1e-6);
            rel(cols[at + 6].toDouble(), r.m3, 1e-6);
            rel(cols[at + 7].toDouble(), r.m4, 1e-6);
        } else {
            EXPECT_NEAR(cols[at + 2].toDouble(), r.max, std::abs(r.max) * 1e-3 + 0.051);
            EXPECT_NEAR(cols[at + 3].toDouble(), r.max - r.min, std::abs(r.max) * 1e-3 + 0.051);
            EXPECT_NEAR(cols[at + 4].toDouble(), r.mean, std::abs(r.mean) * 1e-3 + 0.051);
            rel(cols[at + 5].toDouble(), r.m2, 1e-3);
            rel(cols[at + 6].toDouble(), r.m3, 1e-3);
            rel(cols[at + 7].toDouble(), r.m4, 1e-3);
        }
    };
    check(0, 2, false, false);
    check(7, 10, true, false);
    check(1, 14, false, false);
    check(8, 22, true, false);
    check(2, 26, false, true);
    check(3, 34, false, true);
    check(4, 42, false, true);
    check(5, 50, false, true);
    check(6, 58, false, false);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(EntropyCalc, StartChecks)
{
    // Too few hits on the selected channels for one sample: a box, no computing.
    settings.m_Rec.nPulses = 64;
    settings.m_arrChannels = {0, 1};
    // Only channel 1 is selected, so its 63 hits count and the 500 of channel 0 do not: one hit
    // short of a sample of 64.
    settings.m_Rec.nSelChannels = 1;
    EXPECT_FALSE(calc.Start(&settings.m_Rec, Info({500, 63})));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Сигналов слишком мало для проведения расчета"));
    EXPECT_EQ(boxes.captions[0], QStringLiteral("X критерий"));
    EXPECT_EQ(boxes.types[0], MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(settings.m_Rec.nHitsAvailable, 63u);
    EXPECT_TRUE(calc.IsDisabled());
    const std::vector<TAG_EV_DATA_OUT> hits = MakeHits(100, 1, 5);
    std::vector<SEntropyChannelHits> block(2);
    block[1] = {hits.data(), 100, 100};
    // The block holds 100 hits of the selected channel and would make a sample, but the refused
    // Start leaves the calculator disabled.
    calc.OnNewData(block, 1, 1);
    EXPECT_TRUE(points.empty());

    // Enough hits: the estimate of samples per row and the measurement duration.
    boxes.Clear();
    settings.m_Rec.nOverlap = 16;
    ASSERT_TRUE(calc.Start(&settings.m_Rec, Info({500, 200})));
    EXPECT_EQ(calc.Step(), 48u);
    // The estimate is 136 / 48 = 2 in whole numbers, plus 3, so 5. The real samples begin at 0, 48
    // and 96, with a short one at 144, which makes 4 and fits within it.
    EXPECT_EQ(calc.EstimatedSamples(), (200u - 64u) / 48u + 2u + 1u);
    EXPECT_EQ(settings.m_Rec.nMeasDuration, 3600u);
    SEntropyStartInfo noTotal = Info({500, 200});
    // With a total of -1 the duration is not taken from the start and stop times, and the field
    // gets its largest value.
    noTotal.nHitTotal = -1;
    calc.Start(&settings.m_Rec, noTotal);
    EXPECT_EQ(settings.m_Rec.nMeasDuration, 0xFFFFFFFFu);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // An export that cannot be created: a box, the option cleared, computing goes on.
    const QTemporaryDir dir;
    settings.m_Rec.nSaveToFile = 1;
    // The folders in this path do not exist, so creating the file fails.
    settings.m_strExportName = dir.filePath(QStringLiteral("missing/folder/x.txt"));
    EXPECT_TRUE(calc.Start(&settings.m_Rec, Info({500, 200})));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Cannot create export TXT file !!!"));
    EXPECT_EQ(settings.m_Rec.nSaveToFile, 0);

    // The data file itself is never taken as the export.
    boxes.Clear();
    const QString data = dir.filePath(QStringLiteral("run.txt"));
    QFile f(data);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
    f.close();
    settings.m_Rec.nSaveToFile = 1;
    settings.m_strExportName = data;
    SEntropyStartInfo withData = Info({500, 200});
    // The same path is given as data file and as export. Reading the content back afterwards shows
    // that Start did not truncate it.
    withData.strDataFile = data;
    calc.Start(&settings.m_Rec, withData);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Cannot create export TXT file !!!"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("data"));
}

TEST(EntropySettings, ExportNamesAndChannels)
{
    // The export named after the data file always ends in ".txt" and is never the data file.
    EXPECT_EQ(CEntropySettings::SameNameExport(QStringLiteral("/m/run.zkd")), QStringLiteral("/m/run.txt"));
    // Only a dot in the file name counts as an extension, so the one in the folder name "m.d" is
    // left alone.
    EXPECT_EQ(CEntropySettings::SameNameExport(QStringLiteral("/m.d/run")), QStringLiteral("/m.d/run.txt"));
    EXPECT_EQ(CEntropySettings::SameNameExport(QStringLiteral("/m/run.txt")),
              QStringLiteral("/m/run.txt.txt"));
    // The extension is compared without regard to case, since the two names would mean the same
    // file on Windows.
    EXPECT_EQ(CEntropySettings::SameNameExport(QStringLiteral("/m/RUN.TXT")),
              QStringLiteral("/m/RUN.TXT.txt"));
    EXPECT_EQ(CEntropySettings::SameNameExport(QString()), QString());
    // Unlike SameNameExport, this one gets no data file to stay clear of and simply replaces the
    // extension.
    EXPECT_EQ(CEntropySettings::WithTxtExtension(QStringLiteral("own.csv")), QStringLiteral("own.txt"));

    // The window's caption and Y axis by the parameters.
    TAGEntropyParams r = CEntropySettings::Defaults();
    EXPECT_EQ(CEntropySettings::WindowCaption(r, 0),
              QStringLiteral("mode( Амплитуда (дБ) ) / X( Амплитуда (дБ) )"));
    r.nYFunc = CEntropySettings::FUNC_MAX;
    // nYParam and nXParam hold keys, not positions: 16 is the frequency and 7 the ratio of maximum
    // to RMS amplitude.
    r.nYParam = 16;
    r.nXParam = 7;
    EXPECT_EQ(CEntropySettings::WindowCaption(r, 6),
              QStringLiteral("max( Частота (кГц) ) / X( Макс.амплитуда/Ампл.ср.кв. )"));
    r.nYFunc = 0;
    EXPECT_EQ(CEntropySettings::WindowCaption(r, 2),
              QStringLiteral(" Выбросы/Длительность (кГц) ) / X( Макс.амплитуда/Ампл.ср.кв. )"));
    const std::pair<int, int> limits[] = {{4, 1000}, {5, 100},  {10, 10000}, {11, 150},
                                          {14, 200}, {15, 500}, {7, 10}};
    for (const auto& [key, limit] : limits)
        EXPECT_EQ(CEntropySettings::YAxisLimit(key), limit) << key;
    EXPECT_TRUE(CEntropySettings::OffersLogScale(64));
    // Keys 5 and 11 are in decibels and so already logarithmic.
    EXPECT_FALSE(CEntropySettings::OffersLogScale(5));
    EXPECT_FALSE(CEntropySettings::OffersLogScale(11));

    // The selection follows the channel count.
    CEntropySettings s;
    ASSERT_TRUE(s.ResizeChannels(8));
    EXPECT_EQ(s.m_Rec.nSelChannels, -1);
    ASSERT_TRUE(s.ResizeChannels(16));
    // -1 means that all channels are selected. The state survives growth, so the eight new
    // channels are selected too.
    EXPECT_EQ(s.m_Rec.nSelChannels, -1);
    EXPECT_EQ(s.m_Rec.nChannelCount, 16);
    EXPECT_EQ(std::count(s.m_arrChannels.begin(), s.m_arrChannels.end(), 1), 16);
    s.m_arrChannels.assign(16, 0);
    // The record refers to the vector's storage, so the pointer is set again after the vector has
    // been refilled.
    s.m_Rec.pChannels = s.m_arrChannels.data();
    for (int c : {0, 1, 2, 3, 4})
        s.m_arrChannels[size_t(c)] = 1;
    s.m_Rec.nSelChannels = 5;
    ASSERT_TRUE(s.ResizeChannels(3));
    EXPECT_EQ(s.m_Rec.nSelChannels, -1); // the first three, all of the three channels
    EXPECT_EQ(s.m_arrChannels, (std::vector<int32_t>{1, 1, 1}));
    s.m_arrChannels = {0, 1, 0};
    s.m_Rec.nSelChannels = 1;
    ASSERT_TRUE(s.ResizeChannels(5));
    // After a partial selection the added channels start unselected, unlike the growth from 8 to
    // 16 above.
    EXPECT_EQ(s.m_arrChannels, (std::vector<int32_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(s.m_Rec.nSelChannels, 1);
    // Resizing may move the vector's storage, so the record must point to the new place.
    EXPECT_EQ(s.m_Rec.pChannels, s.m_arrChannels.data());
}

// The kernel's conversions behind the parameter keys, for a hit of a kernel with channels.
TEST(EntropyHitValues, KernelConversions)
{
    BoxRecorder boxes;
    CKernel kernel;
    kernel.m_pConfigMan = new CConfigMan(&kernel);
    kernel.m_pHard = new CZelkorHard(&kernel);
    kernel.m_pDataMan = new CDataMan(&kernel);
    CZelkorHard& h = *kernel.m_pHard;
    // One device with four channels, so the hit's channel 2 exists. The device arrays are filled
    // before RebuildChannels, which builds the channels, and the kernel's channel maximum is
    // updated last.
    h.m_arChanPerDevice = {4};
    h.m_arDisplayNums = {1};
    h.m_arModulesPerLine = {0};
    h.m_arDevKinds = {3};
    h.m_arDeviceTable = {1};
    h.m_arDevFlags2 = {0};
    h.RebuildChannels(4);
    kernel.H_UpdateMaxChan();

    TAG_EV_DATA_OUT hit{};
    hit.Time = TAG_AETIME{1000, 0};
    hit.wChannel = 2;
    hit.wAmp = 700;
    hit.wDuration = 350;
    hit.wRiseTime = 40;
    hit.wCounts = 17;
    hit.wEnergy[0] = 1234;
    CEntropyHitValues values(kernel);
    double rms = 0;
    // Called for the linear RMS amplitude it writes through the pointer; the dB value it returns
    // is not needed.
    const double rmsDb = kernel.Calc_Exact_AmpRms_dB(&hit, &rms);
    (void)rmsDb;
    // Exact equality is right here, because both sides should come from the same kernel function
    // for the same hit.
    EXPECT_EQ(values.Value(hit, 4), kernel.Calc_Exact_Amp_mkV(&hit));
    EXPECT_EQ(values.Value(hit, 5), kernel.Calc_Exact_Amp_dB(&hit));
    // An RMS of 0 must give 0 instead of a division by zero.
    EXPECT_EQ(values.Value(hit, 7), rms != 0 ? kernel.Calc_Exact_Amp_mkV(&hit) / rms : 0.0);
    EXPECT_EQ(values.Value(hit, 10), kernel.Calc_Exact_Ener_J(&hit));
    EXPECT_EQ(values.Value(hit, 11), kernel.Calc_Exact_Ener_dB(&hit));
    // The parameter keys and ExtractData's numbers are separate sets: keys 13 to 16 go to 15 to
    // 18, and 62 goes to 9.
    EXPECT_EQ(values.Value(hit, 13), kernel.ExtractData(&hit, 15));
    EXPECT_EQ(values.Value(hit, 14), kernel.ExtractData(&hit, 16));
    EXPECT_EQ(values.Value(hit, 15), kernel.ExtractData(&hit, 17));
    EXPECT_EQ(values.Value(hit, 16), kernel.ExtractData(&hit, 18));
    EXPECT_EQ(values.Value(hit, 62), kernel.ExtractData(&hit, 9));
    EXPECT_EQ(values.Value(hit, 65), rms);
    // An unknown key gives 0.
    EXPECT_EQ(values.Value(hit, 99), 0.0);
    // The checks above would also pass if both sides returned 0, so two values are checked without
    // the kernel's help.
    EXPECT_GT(values.Value(hit, 5), 0.0);
    EXPECT_EQ(values.Value(hit, 13), 350.0);
}

} // namespace
