// A pair of files recorded on the simulated board, filtered: the result holds exactly the hits
// that the conditions pass, computed here on their own (channel and amplitude rows, common-mode
// hits found by a plain scan of the channels), every other record of the source in order, the
// frames of the hits kept at their new positions, and heads that count them; the result pair then
// opens in a view.
#include "SimulatedPair.h"
#include "ViewFixture.h"

#include "datafiles/FilterPass.h"
#include "datafiles/HitParams.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace dftest;
using namespace zk::hitparams;
using namespace zk::records;

namespace
{

TAGFilterCond Row(int32_t code, uint8_t bounds, double low, double high)
{
    TAGFilterCond r;
    std::memset(&r, 0, sizeof r);
    r.nParam = code;
    r.bUse = 1;
    r.nBounds[0] = bounds;
    r.dMin[0] = low;
    r.dMax[0] = high;
    return r;
}

int64_t Micros(const TAG_AETIME& t)
{
    return int64_t(t.nSec) * 1000000 + t.nMicroSec;
}

// The common-mode rule on a list of hits: per channel a cursor; the earliest current hit (lower
// channel first) pairs with every other channel's current hit within the window.
std::vector<bool> CommonMode(const std::vector<TAG_EV_DATA_OUT>& hits, uint32_t channels, int64_t window)
{
    std::vector<std::vector<size_t>> byChannel(channels);
    for (size_t i = 0; i < hits.size(); ++i)
        if (hits[i].wChannel < channels)
            byChannel[hits[i].wChannel].push_back(i);
    std::vector<size_t> cursor(channels, 0);
    std::vector<bool> marked(hits.size(), false);
    for (;;) {
        int b = -1;
        for (uint32_t c = 0; c < channels; ++c)
            if (cursor[c] < byChannel[c].size() &&
                (b < 0 || Micros(hits[byChannel[c][cursor[c]]].Time) <
                              Micros(hits[byChannel[size_t(b)][cursor[size_t(b)]]].Time)))
                b = int(c);
        if (b < 0)
            break;
        const size_t e = byChannel[size_t(b)][cursor[size_t(b)]];
        bool match = false;
        for (uint32_t k = 0; k < channels; ++k) {
            if (int(k) == b || cursor[k] >= byChannel[k].size())
                continue;
            const size_t o = byChannel[k][cursor[k]];
            if (std::llabs(Micros(hits[o].Time) - Micros(hits[e].Time)) <= window) {
                marked[o] = true;
                ++cursor[k];
                match = true;
            }
        }
        if (match)
            marked[e] = true;
        ++cursor[size_t(b)];
    }
    return marked;
}

} // namespace

class FilterSim : public ViewTest
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_pair = std::make_unique<CSimulatedPair>();
        s_made = s_pair->Make(s_dir->path(), QStringLiteral("sim"), 20240611, 30);
    }
    static void TearDownTestSuite()
    {
        s_pair.reset();
        ZKD_Sim_Shutdown();
        s_dir.reset();
    }
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(s_made) << "the simulated measurement failed";
        env.pKernel = s_pair->kernel.get();
    }
    void TearDown() override
    {
        env.pKernel = &env.kernel;
        ViewTest::TearDown();
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static std::unique_ptr<CSimulatedPair> s_pair;
    static bool s_made;
};

std::unique_ptr<QTemporaryDir> FilterSim::s_dir;
std::unique_ptr<CSimulatedPair> FilterSim::s_pair;
bool FilterSim::s_made = false;

TEST_F(FilterSim, TheResultHoldsExactlyTheHitsTheConditionsPass)
{
    CKernel& kernel = *s_pair->kernel;
    const QString src = s_pair->data;
    const QByteArray sourceBytes = ReadAll(src), sdoBytes = ReadAll(s_pair->sdo);
    std::vector<SRecord> in;
    ASSERT_TRUE(ParseStream(sourceBytes, qsizetype(s_pair->firstRecord), &in));
    std::vector<TAG_EV_DATA_OUT> hits;
    for (const SRecord& r : in)
        if (r.kind == REC_HIT)
            hits.push_back(As<TAG_EV_DATA_OUT>(r.payload));
    ASSERT_GT(hits.size(), 100u);
    std::vector<TAG_SDO_FRAME> frames;
    std::vector<qsizetype> framePos;
    for (qsizetype at = qsizetype(s_pair->firstFrame); at + 160 <= sdoBytes.size();) {
        frames.push_back(As<TAG_SDO_FRAME>(sdoBytes, at));
        framePos.push_back(at);
        at += 160 + qsizetype(frames.back().nPoints) * 2;
    }
    ASSERT_GT(frames.size(), 10u);

    auto amp = [&](const TAG_EV_DATA_OUT& h) { return kernel.ExtractData(const_cast<TAG_EV_DATA_OUT*>(&h), 5); };
    std::vector<double> amps;
    for (const TAG_EV_DATA_OUT& h : hits)
        amps.push_back(amp(h));
    std::nth_element(amps.begin(), amps.begin() + ptrdiff_t(amps.size() / 2), amps.end());
    const double median = amps[amps.size() / 2];

    auto m = Open(src);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(m->m_Osc.Count(), frames.size());
    const uint32_t channels = m->m_nChannels;
    CFilterPass pass(*m);
    const std::vector<bool> cm = CommonMode(hits, channels, 3);
    bool deleting = false;

    // Checks a result pair against the hits the test expects to be written: the records of the
    // source in order (the hits written only, noise and commands by the rule when deleted), the
    // frames of those hits at their new positions, and the heads.
    auto check = [&](const QString& out, const QString& outSdo, const std::vector<bool>& written, int delNoise) {
        std::vector<SRecord> got;
        const QByteArray result = ReadAll(out);
        ASSERT_TRUE(ParseStream(result, qsizetype(s_pair->firstRecord), &got));
        size_t g = 0, h = 0, count = 0;
        bool noise = false;
        for (const SRecord& r : in) {
            if (r.kind == REC_HIT && !written[h++])
                continue;
            if (r.kind == REC_CH_INFO) {
                const auto cmd = As<TAG_CH_INFO_OUT>(r.payload);
                if (cmd.wChannel < channels)
                    noise = cmd.wCode != 3 && cmd.wCode != 18 && cmd.wCode != 14;
                if (delNoise && noise)
                    continue;
            }
            if (delNoise && (r.kind == REC_AVG || r.kind == REC_TIMER || r.kind == REC_RADIO || r.kind == REC_UNI_AVG))
                continue;
            count += r.kind == REC_HIT;
            ASSERT_LT(g, got.size());
            ASSERT_EQ(got[g].kind, r.kind) << "record " << g;
            ASSERT_EQ(got[g].payload, r.payload) << "record " << g;
            ++g;
        }
        EXPECT_EQ(g, got.size());
        EXPECT_EQ(pass.m_nRead, hits.size());
        EXPECT_EQ(pass.m_nSaved, count);

        // The frames: each hit's frame searched from its channel's last one: the first frame of
        // the channel whose span overlaps the hit's (its duration rounded up to whole
        // microseconds), also one that begins before the hit and ends after it; a frame no hit
        // found stays only when deleting.
        std::vector<uint8_t> keep(frames.size(), deleting ? 1 : 0);
        std::vector<size_t> cursor(channels, 0);
        for (size_t i = 0; i < hits.size(); ++i) {
            const int64_t start = Micros(hits[i].Time);
            const int64_t end = start + int64_t(std::ceil(kernel.ExtractData(&hits[i], 15)));
            for (size_t j = cursor[hits[i].wChannel]; j < frames.size(); ++j) {
                const int64_t t = Micros(frames[j].Time);
                if (t > start + 2000000)
                    break;
                const int64_t shifted = t + int32_t(frames[j].nDuration);
                if (frames[j].nChannel == hits[i].wChannel && t <= end && shifted >= start) {
                    cursor[hits[i].wChannel] = j;
                    keep[j] = written[i];
                    break;
                }
            }
        }
        const QByteArray osc = ReadAll(outSdo);
        qsizetype at = qsizetype(s_pair->firstFrame);
        uint32_t framesKept = 0;
        for (size_t j = 0; j < frames.size(); ++j) {
            ASSERT_NE(frames[j].nSyncMode, 2u); // no accompanying frames in this measurement
            if (!keep[j])
                continue;
            ASSERT_LE(at + 160, osc.size());
            TAG_SDO_FRAME head = As<TAG_SDO_FRAME>(osc, at);
            EXPECT_EQ(uint64_t(head.dwPosLow) | uint64_t(head.dwPosHigh) << 32, uint64_t(at));
            TAG_SDO_FRAME expect = frames[j];
            expect.dwPosLow = head.dwPosLow, expect.dwPosHigh = head.dwPosHigh;
            EXPECT_EQ(std::memcmp(&head, &expect, 160), 0) << "frame " << j;
            const qsizetype bytes = qsizetype(head.nPoints) * 2;
            EXPECT_EQ(osc.mid(at + 160, bytes), sdoBytes.mid(framePos[j] + 160, bytes)) << "frame " << j;
            at += 160 + bytes;
            ++framesKept;
        }
        EXPECT_EQ(at, osc.size());
        EXPECT_GT(framesKept, 0u);
        EXPECT_LT(framesKept, frames.size());

        // The heads: totals and the origin of a filtered file, the pair naming each other.
        const auto head = As<TAG_MEAS_HEADER>(result, 96);
        EXPECT_EQ(head.wDataFileKind, 1);
        EXPECT_EQ(head.dwHitTotal, count);
        EXPECT_EQ(head.nNumSdo, int32_t(framesKept));
        EXPECT_EQ(head.dwNoNoise, uint32_t(delNoise));
        EXPECT_EQ(CopyAnsiToWide(head.szSdoFile, 255), QFileInfo(outSdo).fileName());
        EXPECT_EQ(result.left(96), sourceBytes.left(96));
        EXPECT_EQ(osc.mid(96, 3864), result.mid(96, 3864));
        EXPECT_EQ(As<TAG_SDO_HEADER>(osc, 3960).dwFrames, framesKept);
    };

    // Keep the hits of channels 1 to 3 from the median amplitude on, or common-mode hits (3 us).
    SFilterSettings f;
    f.nRows = 4;
    f.Rows[0] = Row(HP_CHANNEL, 3, 1, 3);
    f.Rows[1] = Row(HP_AMP_ADC, 1, median, 0);
    f.bCommonMode = 1;
    f.nCommonModeLink = 1;
    f.nCommonModeWindow = 3;
    std::vector<bool> written(hits.size());
    size_t count = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        written[i] = (hits[i].wChannel + 1 <= 3 && amp(hits[i]) >= median) || cm[i];
        count += written[i];
    }
    ASSERT_GT(count, 0u);
    ASSERT_LT(count, hits.size());
    const QString out = Path(QStringLiteral("simf.zkd")), outSdo = Path(QStringLiteral("simf.osc"));
    env.files = {out, outSdo};
    ASSERT_TRUE(pass.FilterFile(f)) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.texts == QStringList{QStringLiteral("Загрузить полученный файл?")})
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    check(out, outSdo, written, 0);
    const size_t keptCount = count;

    // Delete the long common-mode hits, with the noise and command records.
    std::vector<double> durations;
    for (TAG_EV_DATA_OUT& hit : hits)
        durations.push_back(kernel.ExtractData(&hit, 15));
    std::nth_element(durations.begin(), durations.begin() + ptrdiff_t(durations.size() / 2), durations.end());
    SFilterSettings d;
    d.nRows = 4;
    d.nDelete = 1;
    d.Rows[0] = Row(HP_DURATION, 1, durations[durations.size() / 2], 0);
    d.bCommonMode = 1;
    d.nCommonModeWindow = 3;
    d.bDelNoise = 1;
    deleting = true;
    count = 0;
    for (size_t i = 0; i < hits.size(); ++i) {
        written[i] = !(kernel.ExtractData(&hits[i], 15) >= durations[durations.size() / 2] && cm[i]);
        count += written[i];
    }
    ASSERT_GT(count, 0u);
    ASSERT_LT(count, hits.size());
    const QString del = Path(QStringLiteral("simd.zkd")), delSdo = Path(QStringLiteral("simd.osc"));
    env.files = {del, delSdo};
    ASSERT_TRUE(pass.FilterFile(d));
    check(del, delSdo, written, 1);
    EXPECT_EQ(ReadAll(src), sourceBytes);
    EXPECT_EQ(ReadAll(s_pair->sdo), sdoBytes);

    // The result pair opens as a pair.
    boxes.Clear();
    auto r = Open(out);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(r->m_MeasHdr.dwHitTotal, keptCount);
    EXPECT_EQ(r->m_Osc.m_strPath, outSdo);
    EXPECT_EQ(int32_t(r->m_Osc.Count()), r->m_MeasHdr.nNumSdo);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}
