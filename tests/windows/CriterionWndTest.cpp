// The criterion windows on the kernel's replay of a stored data file: the statistical criterion's
// points and export lines and the S-H diagram's points set against values computed here from the
// file's own hits, the local-dynamic window's line against the load of the loading line, and a
// look at each window. The frame's part (the notifications of the kernel) is played by the test.
#include "../kernel/AcqRoadFixture.h"
#include "../views/ViewFixture.h"

#include "windows/EntropySettings.h"
#include "windows/EntropyWnd.h"
#include "windows/LocalDynamicWnd.h"
#include "windows/SHDiagramWnd.h"

#include "views/GraphWnd.h"
#include "views/ScaleWnd.h"
#include "views/ViewMessages.h"

#include "common/TextField.h"
#include "kernel/DataMessages.h"
#include "kernel/KernelTypes.h"
#include "kernel/RecordStream.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>

using namespace acqtest;

namespace
{

// A stored data file's record stream, record by record.
class CHitFile
{
public:
    void Add(const TAG_EV_DATA_OUT& hit)
    {
        const uint32_t head = zk::records::MakeRecordHeader(zk::records::REC_HIT, uint16_t(sizeof hit));
        const auto* h = reinterpret_cast<const uint8_t*>(&head);
        bytes.insert(bytes.end(), h, h + 4);
        const auto* p = reinterpret_cast<const uint8_t*>(&hit);
        bytes.insert(bytes.end(), p, p + sizeof hit);
        hits.push_back(hit);
    }
    QString Save(const QString& path) const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return path;
    }
    std::vector<uint8_t> bytes;
    std::vector<TAG_EV_DATA_OUT> hits;
};

// Hits of three channels over `seconds` seconds, several per channel in every second, with
// amplitudes, durations, counts and energies that vary from hit to hit (a fixed seed).
CHitFile MakeFile(uint32_t seconds, uint32_t perSecond)
{
    CHitFile file;
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> amp(60, 4000), dur(20, 900), counts(1, 60), energy(50, 3000);
    for (uint32_t s = 0; s < seconds; ++s)
        for (uint32_t k = 0; k < perSecond; ++k)
            for (uint16_t c = 0; c < 3; ++c) {
                TAG_EV_DATA_OUT h{};
                h.Time = {kStartSec + s, int32_t(k * (1000000 / perSecond) + c * 997 + (rng() % 500))};
                h.wChannel = c;
                h.wAmp = uint16_t(amp(rng));
                h.wDuration = uint16_t(dur(rng));
                h.wRiseTime = uint16_t(std::max(1, h.wDuration / 4));
                h.wCounts = uint16_t(counts(rng));
                h.wEnergy[0] = uint16_t(energy(rng));
                h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_NO_VALUE;
                h.nGain = 20;
                file.Add(h);
            }
    return file;
}

// One sample's statistics of one parameter, computed from its values.
struct SOracleStat {
    uint32_t count = 0;
    double min = 0, max = 0, mean = 0, m2 = 0, m3 = 0, m4 = 0;
    float entropy = 0, mode = 0;
};

SOracleStat Statistics(const std::vector<double>& values, double lo, double hi, uint32_t bins)
{
    SOracleStat s;
    std::vector<double> in;
    for (double v : values)
        if (lo <= v && v < hi)
            in.push_back(v);
    s.count = uint32_t(in.size());
    if (in.empty())
        return s;
    s.min = *std::min_element(in.begin(), in.end());
    s.max = *std::max_element(in.begin(), in.end());
    double sum = 0;
    for (double v : in)
        sum += v;
    s.mean = sum / double(in.size());
    const double width = (hi - lo) / bins;
    std::vector<uint32_t> hist(bins, 0);
    for (double v : in) {
        const auto b = std::min<int64_t>(int64_t(std::floor((v - lo) / width)), bins - 1);
        ++hist[size_t(b)];
        const double e = v - s.mean;
        s.m2 += e * e;
        s.m3 += e * e * e;
        s.m4 += e * e * e * e;
    }
    if (s.count > 2) {
        s.m2 /= double(s.count - 2);
        s.m3 /= double(s.count - 2);
        s.m4 /= double(s.count - 2);
    } else {
        s.m2 = s.m3 = s.m4 = 0;
    }
    double h = 0;
    uint32_t f = 0, m = 0;
    for (uint32_t b = 0; b < bins; ++b) {
        if (hist[b] == 0)
            continue;
        const double p = double(hist[b]) / double(s.count);
        h -= p * std::log10(p);
        if (hist[b] > f) {
            f = hist[b];
            m = b;
        }
    }
    s.entropy = float(h / std::log10(double(bins)));
    const double below = m > 0 ? hist[m - 1] : 0.0;
    const double above = m + 1 < bins ? hist[m + 1] : 0.0;
    s.mode = float(lo + m * width + (f - below) * width / ((f - below) + (f - above)));
    return s;
}

class CriterionWindows : public AcqRoad
{
protected:
    void SetUp() override
    {
        AcqRoad::SetUp();
        kernel->D_StartTime(LONG(kStartSec));
        frame = std::make_unique<CTestViewFrame>(*kernel, true);
        frame->m_Main.show();
    }
    void TearDown() override
    {
        frame.reset();
        AcqRoad::TearDown();
    }
    template <class W> W* Make(const QString& title, int classIndex)
    {
        auto* w = new W;
        if (!w->Create(title, frame->Area(), classIndex, 0)) {
            delete w;
            return nullptr;
        }
        w->Frame()->setGeometry(0, 0, 450, 300);
        w->Frame()->show();
        return w;
    }
    // What the frame does when a data file is opened: the scan of its hits, then the replay (paced,
    // or read at once in batches).
    void Replay(const QString& path, bool fast)
    {
        QFile scan(path);
        ASSERT_TRUE(scan.open(QIODevice::ReadOnly));
        ASSERT_EQ(kernel->D_UpdatePostWndMassiv(&scan, 3), 1);
        kernel->m_bFastRead = fast ? 1 : 0;
        kernel->m_bOnLineReplay = 0;
        kernel->m_nReplaySpeed = 9;
        kernel->m_bReadingFile = 1;
        kernel->D_StartTime(LONG(kStartSec));
        kernel->D_SetUpperLimitTime(0, 4, 1000000); // a time axis of 240 intervals of 1 s
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_EQ(kernel->D_LoadData(&f, 3, 0, nullptr, 1), 1);
    }
    void Grab(QWidget* w, const char* name)
    {
        QCoreApplication::processEvents();
        const QString dirName = qEnvironmentVariable("ZK_SHOT_DIR");
        const QImage img = w->grab().toImage();
        EXPECT_FALSE(img.isNull());
        if (!dirName.isEmpty())
            img.save(dirName + QLatin1Char('/') + QString::fromUtf8(name));
    }

    std::unique_ptr<CTestViewFrame> frame;
};

// ---- The statistical criterion -------------------------------------------------------------------------

TEST_F(CriterionWindows, StatisticalCriterionOfAReplayedFileMatchesItsHits)
{
    const CHitFile file = MakeFile(40, 5); // 200 hits per channel
    const QString path = file.Save(Path("stat.zkd"));

    CEntropySettings settings;
    ASSERT_TRUE(settings.ResizeChannels(kernel->H_GetMaxChannel()));
    TAGEntropyParams& rec = settings.m_Rec;
    rec.nShow = 1;
    rec.nPulses = 64;
    rec.nOverlap = 16; // samples start every 48 hits
    rec.nIntervals = 16;
    rec.nXParam = 5;  // entropy of the amplitude in dB
    rec.nYParam = 13; // against the mode of the duration
    rec.nYFunc = CEntropySettings::FUNC_MODE;
    // Channel 2 is not selected.
    rec.nSelChannels = 2;
    std::fill(settings.m_arrChannels.begin(), settings.m_arrChannels.end(), 0);
    settings.m_arrChannels[0] = settings.m_arrChannels[1] = 1;
    rec.nSaveToFile = 1;
    settings.m_strExportName = Path("stat.txt");

    CEntropyWnd* wnd = Make<CEntropyWnd>(QStringLiteral("X критерий"), 3);
    ASSERT_TRUE(wnd);
    wnd->SetParams(&rec);
    wnd->InitWnd();
    SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);

    // The frame's part of the kernel's notifications.
    notify.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == KN_READY_LOC) {
            wnd->CalcAxisRanges();
            SEntropyStartInfo info;
            info.nStartTime = kStartSec;
            info.nStopTime = kStartSec + 40;
            info.nHitTotal = 600;
            info.strDataFile = path;
            wnd->QueryStart(info);
        } else if (w == KN_READY_NEW || w == KN_STOP_LOC) {
            wnd->OnNewData(w == KN_STOP_LOC ? 1 : 0);
        }
        return 0;
    };
    Replay(path, false);
    ASSERT_TRUE(wnd->Calc());
    EXPECT_FALSE(wnd->Calc()->IsDisabled());
    EXPECT_EQ(rec.nHitsAvailable, 200u);
    EXPECT_EQ(rec.nMeasDuration, 40u);
    EXPECT_EQ(rec.nSaveToFile, 0); // the export is written once per replay

    // The ranges: amplitude in dB from the settings, duration from the file's extremes.
    uint32_t durMin = 0xFFFFFFFF, durMax = 0;
    for (const TAG_EV_DATA_OUT& h : file.hits) {
        const auto d = uint32_t(RoundToInt(kernel->ExtractData(const_cast<TAG_EV_DATA_OUT*>(&h), 15)));
        durMin = std::min(durMin, d);
        durMax = std::max(durMax, d);
    }
    EXPECT_EQ(wnd->Calc()->RangeMin(2), double(durMin));
    EXPECT_EQ(wnd->Calc()->RangeMax(2), double(durMax));

    // The expected samples, channel by channel: starts 0, 48, 96, 144 of N hits would need 208
    // hits, so three full samples, then the last 56 hits (more than 15) as a sample of their own,
    // although the paced replay's last block is empty.
    struct SExpected {
        int channel;
        double time;
        SOracleStat amp, dur;
    };
    std::vector<SExpected> expected;
    std::map<int, std::vector<std::pair<int, int>>> points;
    for (int c : {0, 1}) {
        std::vector<TAG_EV_DATA_OUT> hits;
        for (const TAG_EV_DATA_OUT& h : file.hits)
            if (h.wChannel == c)
                hits.push_back(h);
        ASSERT_EQ(hits.size(), 200u);
        const std::vector<std::pair<uint32_t, uint32_t>> samples = {{0, 64}, {48, 64}, {96, 64}, {144, 56}};
        for (const auto& [first, n] : samples) {
            std::vector<double> amp, dur;
            double earliest = 1e300;
            for (uint32_t i = first; i < first + n; ++i) {
                TAG_EV_DATA_OUT& h = hits[i];
                amp.push_back(kernel->Calc_Exact_Amp_dB(&h));
                dur.push_back(kernel->ExtractData(&h, 15));
                earliest = std::min(earliest, double(h.Time.nSec - kStartSec) + h.Time.nMicroSec * 1e-6);
            }
            SExpected e{c, earliest, Statistics(amp, 38, 102, 16), Statistics(dur, durMin, durMax, 16)};
            points[c].emplace_back(RoundToInt(double(e.amp.entropy) * 1000.0), RoundToInt(10.0 * double(e.dur.mode)));
            expected.push_back(e);
        }
    }

    // The points of each row.
    CGraphWnd* graph = wnd->m_pGraph;
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->m_Rows.Count(), 8u);
    for (unsigned c = 0; c < 8; ++c) {
        const TAGGraphRow& row = graph->m_Rows[c];
        std::vector<std::pair<int, int>> got;
        for (uint32_t k = 0; k < row.nCount; ++k)
            got.emplace_back(RoundToInt(row.pPoints[k].x), RoundToInt(row.pPoints[k].y));
        EXPECT_EQ(got, points[int(c)]) << "row " << c;
    }

    // The export: a header line ended by a line feed, then one line per sample in the order the
    // samples were computed: block by block channel 0 before channel 1, the last samples at the end.
    QFile out(Path("stat.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray raw = out.readAll();
    ASSERT_GE(raw.size(), 2);
    EXPECT_EQ(uint8_t(raw[0]), 0xFF);
    EXPECT_EQ(uint8_t(raw[1]), 0xFE);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
    const qsizetype headerEnd = text.indexOf(QLatin1Char('\n'));
    ASSERT_GT(headerEnd, 0);
    EXPECT_NE(text[headerEnd - 1], QLatin1Char('\r'));
    QStringList lines = text.mid(headerEnd + 1).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 8);
    const std::vector<size_t> order = {0, 4, 1, 5, 2, 6, 3, 7};
    for (int i = 0; i < 8; ++i) {
        const SExpected& e = expected[order[size_t(i)]];
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        ASSERT_GE(f.size(), 2 + 8 + 4 + 8 + 4 + 8) << i;
        auto num = [&](int k) { return f[k].trimmed().toDouble(); };
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_EQ(int(num(0)), e.channel + 1);
        EXPECT_NEAR(num(1), e.time, 0.0005);
        // Amplitude in dB: entropy, count, largest, range, mean, moments.
        EXPECT_NEAR(num(2), e.amp.entropy, 0.0005);
        EXPECT_EQ(uint32_t(num(3)), e.amp.count);
        EXPECT_NEAR(num(4), e.amp.max, 0.051);
        EXPECT_NEAR(num(5), e.amp.max - e.amp.min, 0.11);
        EXPECT_NEAR(num(6), e.amp.mean, 0.051);
        EXPECT_NEAR(num(7), e.amp.m2, std::abs(e.amp.m2) * 1e-3 + 1e-9);
        EXPECT_NEAR(num(8), e.amp.m3, std::abs(e.amp.m3) * 1e-3 + 1e-9);
        EXPECT_NEAR(num(9), e.amp.m4, std::abs(e.amp.m4) * 1e-3 + 1e-9);
        // Duration: after amplitude (8 + 4 columns) and energy (8 + 4).
        const int d = 2 + 8 + 4 + 8 + 4;
        EXPECT_NEAR(num(d), e.dur.entropy, 0.0005);
        EXPECT_EQ(uint32_t(num(d + 1)), e.dur.count);
        EXPECT_EQ(uint32_t(num(d + 2)), uint32_t(e.dur.max));
        EXPECT_EQ(uint32_t(num(d + 3)), uint32_t(e.dur.max - e.dur.min));
        EXPECT_NEAR(num(d + 4), e.dur.mean, 0.051);
        EXPECT_NEAR(num(d + 5), e.dur.m2, std::abs(e.dur.m2) * 1e-5 + 1e-9);
    }
    Grab(wnd->Frame(), "entropy.png");
}

TEST_F(CriterionWindows, StatisticalCriterionComputesNothingLiveAndHidesOnRequest)
{
    CEntropySettings settings;
    ASSERT_TRUE(settings.ResizeChannels(kernel->H_GetMaxChannel()));
    CEntropyWnd* wnd = Make<CEntropyWnd>(QStringLiteral("X критерий"), 3);
    ASSERT_TRUE(wnd);
    wnd->SetParams(&settings.m_Rec);
    wnd->InitWnd();
    SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
    // The caption follows the settings; the Y axis runs to 10 x L.
    EXPECT_EQ(wnd->GetTitle(), QStringLiteral("mode( Амплитуда (дБ) ) / X( Амплитуда (дБ) )"));
    // Fields of packed records are compared as values (unary plus): a reference to one may be misaligned.
    EXPECT_EQ(+wnd->m_pScaleY->m_State.nTo, 1000);
    EXPECT_EQ(+wnd->m_pScaleX->m_State.nTo, 1000);

    // Live: the kernel has no file loaded; blocks of hits add nothing.
    kernel->m_bFileLoaded = 0;
    wnd->QueryStart(SEntropyStartInfo{});
    ASSERT_TRUE(Data().QueryStart());
    const CHitFile file = MakeFile(30, 4);
    Data().ResetBlockStorages();
    uint32_t stored = 0;
    for (const TAG_EV_DATA_OUT& h : file.hits) {
        const uint16_t c = h.wChannel;
        if (c >= Data().m_arHitBuf.size() || !Data().m_arHitBuf[c])
            continue;
        uint32_t& n = Data().m_arHitCount[c];
        if (n + 1 < Data().m_arHitCapacity[c]) {
            Data().m_arHitBuf[c][n++] = h;
            ++stored;
        }
    }
    EXPECT_GT(stored, 64u);
    wnd->OnNewData(0);
    wnd->OnNewData(1);
    for (unsigned c = 0; c < wnd->m_pGraph->m_Rows.Count(); ++c)
        EXPECT_EQ(wnd->m_pGraph->m_Rows[c].nCount, 0u);

    // Clearing hides the points plotted so far (they stay stored); restoring shows them again.
    wnd->m_pGraph->AddPointXY(0, 500, 300);
    wnd->ClearAccumulation(4);
    EXPECT_EQ(wnd->m_pGraph->m_Rows[0].nMark, 1u);
    wnd->ClearAccumulation(7); // ignored
    EXPECT_EQ(wnd->m_pGraph->m_Rows[0].nMark, 1u);
    wnd->ClearAccumulation(5);
    EXPECT_EQ(wnd->m_pGraph->m_Rows[0].nMark, 0u);
    EXPECT_EQ(wnd->m_pGraph->m_Rows[0].nCount, 1u);
}

// ---- The S-H diagram -------------------------------------------------------------------------------------

TEST_F(CriterionWindows, SHDiagramOfAReplayedFileMatchesItsHits)
{
    const CHitFile file = MakeFile(30, 3); // 90 hits per channel
    const QString path = file.Save(Path("sh.zkd"));
    // The expected point of each channel after the whole file: S the sum of the ten largest hit
    // energies over min(N, 10), H the mean of the R newest over the mean of all.
    std::map<int, std::pair<double, double>> expected; // channel: (x in hundredths, y in dB)
    for (int c = 0; c < 3; ++c) {
        std::vector<double> e;
        for (const TAG_EV_DATA_OUT& h : file.hits)
            if (h.wChannel == c) {
                TAG_EV_DATA_OUT copy = h;
                e.push_back(kernel->Calc_Exact_Ener_J(&copy));
            }
        const uint32_t n = uint32_t(e.size());
        double all = 0;
        for (double v : e)
            all += v;
        const double mean = all / n;
        std::vector<double> sorted = e;
        std::sort(sorted.rbegin(), sorted.rend());
        double top = 0;
        for (size_t k = 0; k < 10 && k < sorted.size(); ++k)
            top += sorted[k];
        const double s = top / std::min<uint32_t>(n, 10);
        ASSERT_EQ(CSHDiagramCalc::RecentCount(n), 18u); // 90 hits: a fifth of them
        double recent = 0;
        for (size_t k = e.size() - 18; k < e.size(); ++k)
            recent += e[k];
        recent /= 18;
        expected[c] = {recent / mean / 0.01, 10 * std::log10(s)};
    }

    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "read at once" : "paced");
        CSHDiagramWnd* wnd = Make<CSHDiagramWnd>(QStringLiteral("S-H Диаграмма"), 3);
        ASSERT_TRUE(wnd);
        wnd->InitWnd();
        SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
        Replay(path, fast);
        const CGraphWnd* graph = wnd->m_pGraph;
        ASSERT_EQ(graph->m_Rows.Count(), 8u);
        for (int c = 0; c < 8; ++c) {
            const TAGGraphRow& row = graph->m_Rows[unsigned(c)];
            ASSERT_EQ(row.nCount, 1u) << c;
            if (c >= 3) {
                // A channel without hits keeps the point (0, 0).
                EXPECT_EQ(row.pPoints[0].x, 0.0);
                EXPECT_EQ(row.pPoints[0].y, 0.0);
                continue;
            }
            EXPECT_EQ(wnd->Calc().HitTotal(uint32_t(c)), 90u);
            EXPECT_NEAR(row.pPoints[0].x, expected[c].first, 0.5 + 1e-6) << c;
            EXPECT_NEAR(row.pPoints[0].y, expected[c].second, 1e-9) << c;
        }
        if (!fast)
            Grab(wnd->Frame(), "sh.png");
        // A new preparation starts from zero.
        SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 1);
        EXPECT_EQ(wnd->Calc().HitTotal(0), 0u);
        EXPECT_EQ(wnd->Calc().MeanEnergy(0), 0.0);
        wnd->DestroyWindow();
    }
}

// ---- The local-dynamic criterion -------------------------------------------------------------------------

TEST_F(CriterionWindows, LocalDynamicLineFollowsTheLoadingLine)
{
    // 200 s of hits, three per channel and second; the load rises at 100 s and 200 s.
    const CHitFile file = MakeFile(201, 1);
    const QString path = file.Save(Path("ld.zkd"));
    // The frame's additional line.
    TAGImportLineData& line = frame->m_ImportLine;
    line.bShow = 1;
    line.nThickness = 2;
    line.crColor = 0x0000FF;
    CopyWideToAnsi(QStringLiteral("Давление"), line.szName, int(sizeof line.szName));
    frame->m_arrImportPoints = {{0, 0}, {100, 1000}, {200, 2000}};

    // Hits of all channels up to the end of each interval.
    auto hitsBefore = [&](uint32_t second) {
        int64_t n = 0;
        for (const TAG_EV_DATA_OUT& h : file.hits)
            n += h.Time.nSec < kStartSec + second;
        return n;
    };
    // Paced one interval per notice, and read at once in batches of 61 (the last batch ends at a
    // point of the line, so its interpolated load is that point's).
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "read at once" : "paced");
        CLocalDynamicWnd* wnd =
            Make<CLocalDynamicWnd>(QStringLiteral("Степень локально-динамического критерия n / Время (с)"), 1);
        ASSERT_TRUE(wnd);
        wnd->InitWnd();
        SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, QUERYSTART, 0);
        EXPECT_EQ(wnd->m_bTimeAxis, 1);
        wnd->m_pGraph->SetImportLine(&line, 3, frame->m_arrImportPoints.data(), 0, 2000);
        Replay(path, fast);
        EXPECT_EQ(wnd->Calc().HasBatchBuffer(), fast);

        const std::vector<int32_t>& v = wnd->Values();
        ASSERT_EQ(v.size(), 201u);
        for (size_t i = 0; i < v.size(); ++i) {
            if (i == 100) {
                // n = (dN / N) / (dP / P) with the first step at 0 s as the reference.
                const double n100 = hitsBefore(101), n0 = hitsBefore(1);
                EXPECT_EQ(v[i], RoundToInt((1000.0 / 1000.0) * (n100 - n0) / n100 / 0.01));
            } else if (i == 200) {
                const double n200 = hitsBefore(201), n100 = hitsBefore(101);
                EXPECT_EQ(v[i], RoundToInt((2000.0 / 1000.0) * (n200 - n100) / n200 / 0.01));
            } else {
                EXPECT_EQ(v[i], 0) << i;
            }
        }
        // The values are the plot's line; the load is drawn on a second axis.
        ASSERT_EQ(wnd->m_pGraph->m_Lines.Count(), 1u);
        EXPECT_EQ(wnd->m_pGraph->m_Lines[0].nCount, 201u);
        EXPECT_EQ(wnd->m_pGraph->m_Lines[0].pValues[100], v[100]);
        EXPECT_TRUE(wnd->m_pScaleY2);
        if (fast)
            Grab(wnd->Frame(), "localdynamic.png");

        // A hidden line adds nothing and the interval does not move.
        line.bShow = 0;
        const double t = wnd->Calc().IntervalStart();
        SendMessage(wnd->GetSafeHwnd(), WM_VIEW_DATA, VIEW_BLOCK_READY, 0);
        EXPECT_EQ(wnd->Values().size(), 201u);
        EXPECT_EQ(wnd->Calc().IntervalStart(), t);
        line.bShow = 1;
        wnd->DestroyWindow();
    }
}

} // namespace
