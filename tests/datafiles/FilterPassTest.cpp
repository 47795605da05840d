// The filter pass over generated files: what becomes of every kind of record, the heads of the
// results, the oscillogram frames of the hits kept, the operator's deletions, batch runs, the
// refusal to overwrite a source, cancelling, a stream cut short, and the filter history.
#include "ViewFixture.h"

#include "datafiles/FilterPass.h"
#include "datafiles/HitParams.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <random>

using namespace dftest;
using namespace zk::hitparams;
using namespace zk::records;

namespace
{

// The progress window: records its positions; Cancel pressed from a given position on.
class CFakeProgress : public IFilterProgress
{
public:
    bool Open(UINT) override { return ++opened, true; }
    void SetStatus(const QString& t) override { statuses << t; }
    void SetPos(int p) override
    {
        positions.push_back(p);
        if (cancelAt >= 0 && p >= cancelAt)
            cancelled = true;
    }
    bool IsCancelled() override { return cancelled; }
    void ClearCancel() override
    {
        cancelled = false;
        cancelAt = -1;
    }
    void Close() override { ++closed; }
    int opened = 0, closed = 0, cancelAt = -1;
    bool cancelled = false;
    QStringList statuses;
    std::vector<int> positions;
};

// The results dialog: what the pass showed.
class CFakeStatus : public IFilterStatus
{
public:
    void Show(CFltStatDlgModel& m) override
    {
        model = &m;
        ++shown;
    }
    void Refresh() override { ++refreshed; }
    void SetProgress(int p) override { progress.push_back(p); }
    void SetCounts(int32_t r, int32_t s) override { read = r, saved = s; }
    void Close() override { ++closed; }
    CFltStatDlgModel* model = nullptr;
    int shown = 0, refreshed = 0, closed = 0;
    int32_t read = -1, saved = -1;
    std::vector<int> progress;
};

TAGFilterCond Row(int32_t code, std::initializer_list<std::tuple<uint8_t, double, double>> ranges,
                  uint8_t use = 1)
{
    TAGFilterCond r;
    std::memset(&r, 0, sizeof r);
    r.nParam = code;
    r.bUse = use;
    int k = 0;
    for (const auto& [bounds, low, high] : ranges) {
        r.nBounds[k] = bounds;
        r.dMin[k] = low;
        r.dMax[k] = high;
        ++k;
    }
    return r;
}

SFilterSettings Filter(int deleting, std::initializer_list<TAGFilterCond> rows)
{
    SFilterSettings f;
    f.nDelete = deleting;
    f.nRows = 4;
    int r = 0;
    for (const TAGFilterCond& row : rows)
        f.Rows[r++] = row;
    return f;
}

QByteArray Pattern(int length, char seed)
{
    QByteArray b(length, 0);
    for (int i = 0; i < length; ++i)
        b[i] = char(seed + i);
    return b;
}

TAG_CH_INFO_OUT Command(uint16_t channel, uint16_t code)
{
    TAG_CH_INFO_OUT c;
    std::memset(&c, 0, sizeof c);
    c.Time.nSec = kStart;
    c.wChannel = channel;
    c.wCode = code;
    return c;
}

QByteArray Bytes(const void* p, size_t n)
{
    return QByteArray(static_cast<const char*>(p), qsizetype(n));
}

// Every kind of record: hits of both forms, commands that are noise and that are not (and one of
// a channel the file does not have, which follows the decision before it), parametric, averaged,
// timer, radio and universal records, markers, a short record of a reserved kind and a long one of
// an unknown kind.
void MixedStream(CStream& s)
{
    s.AddHit(Hit(0, 1000, 100));
    s.Add(REC_CH_INFO, &(const TAG_CH_INFO_OUT&)Command(1, 3), 28);
    s.Add(REC_CH_INFO, &(const TAG_CH_INFO_OUT&)Command(1, 5), 28);  // noise
    s.Add(REC_CH_INFO, &(const TAG_CH_INFO_OUT&)Command(40, 3), 28); // follows: noise
    s.Add(REC_CH_INFO, &(const TAG_CH_INFO_OUT&)Command(2, 18), 28);
    s.Add(REC_CH_INFO, &(const TAG_CH_INFO_OUT&)Command(40, 7), 28); // follows: not noise
    s.AddOldHit(Hit(3, 2000, 200));
    s.Add(REC_PARAM, Pattern(20, 'p').constData(), 20);
    s.Add(REC_AVG, Pattern(72, 'a').constData(), 72);
    s.Add(REC_MARKER, Pattern(12, 'm').constData(), 12);
    s.Add(REC_MARKER_TEXT, Pattern(72, 't').constData(), 72);
    s.Add(REC_TIMER, Pattern(36, 'T').constData(), 36);
    s.Add(REC_RADIO, Pattern(20, 'r').constData(), 20);
    s.Add(REC_UNI_AVG, Pattern(112, 'u').constData(), 112);
    s.Add(REC_UNI_PARAM, Pattern(20, 'U').constData(), 20);
    s.Add(12, Pattern(8, 'x').constData(), 8);
    s.Add(40, Pattern(200, 'L').constData(), 200); // longer than any record: stepped over
    s.AddHit(Hit(1, 3000, 300));
    s.AddHit(Hit(5, 3000, 400));
}

} // namespace

class FilterPassTest : public ViewTest
{
protected:
    std::unique_ptr<CFilterViewModel> OpenView(const QString& path)
    {
        auto m = Open(path);
        m->m_pProgress = &progress;
        pass = std::make_unique<CFilterPass>(*m);
        pass->m_pStatus = &status;
        return m;
    }
    // The records of a file's stream.
    static std::vector<SRecord> Records(const QString& path, uint64_t first)
    {
        std::vector<SRecord> r;
        EXPECT_TRUE(ParseStream(ReadAll(path), qsizetype(first), &r)) << path.toStdString();
        return r;
    }
    static TAG_MEAS_HEADER Head(const QString& path) { return As<TAG_MEAS_HEADER>(ReadAll(path), 96); }

    CFakeProgress progress;
    CFakeStatus status;
    std::unique_ptr<CFilterPass> pass;
};

TEST_F(FilterPassTest, EveryKindOfRecordGoesOrStaysByItsRule)
{
    const QString src = Path(QStringLiteral("mixed.zkd"));
    const SDataFile file = WriteDataFile(env.kernel, src, MeasRecord(src, QString()), MixedStream);
    const QByteArray before = ReadAll(src);
    const std::vector<SRecord> in = Records(src, file.firstRecord);
    ASSERT_EQ(in.size(), 19u);

    struct {
        int delNoise, delParam;
    } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto& c : cases) {
        auto m = OpenView(src);
        ASSERT_TRUE(loaded);
        // Keep the hits of channels 1 and 2.
        SFilterSettings f = Filter(0, {Row(HP_CHANNEL, {{3, 1, 2}})});
        f.bDelNoise = c.delNoise, f.bDelParam = c.delParam;
        const QString out = Path(QStringLiteral("out%1%2.zkd").arg(c.delNoise).arg(c.delParam));
        env.files = {out};
        boxes.Clear();
        ASSERT_TRUE(pass->FilterFile(f));
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Загрузить полученный файл?")});

        std::vector<std::pair<uint16_t, QByteArray>> expected;
        bool noise = false;
        for (const SRecord& r : in) {
            switch (r.kind) {
            case REC_HIT:
            case REC_OLD_HIT: {
                TAG_EV_DATA_OUT h;
                std::memset(&h, 0, sizeof h);
                std::memcpy(&h, r.payload.constData(), size_t(r.payload.size()));
                if (r.kind == REC_OLD_HIT)
                    h.nResult[2] = HIT_NO_VALUE, h.nGain = 0;
                if (h.wChannel < 2)
                    expected.push_back({REC_HIT, Bytes(&h, sizeof h)});
                break;
            }
            case REC_CH_INFO: {
                const auto cmd = As<TAG_CH_INFO_OUT>(r.payload);
                if (cmd.wChannel < 8)
                    noise = cmd.wCode != 3 && cmd.wCode != 18 && cmd.wCode != 14;
                if (!(c.delNoise && noise))
                    expected.push_back({r.kind, r.payload});
                break;
            }
            case REC_PARAM:
            case REC_UNI_PARAM:
                if (!c.delParam)
                    expected.push_back({r.kind, r.payload});
                break;
            case REC_AVG:
            case REC_TIMER:
            case REC_RADIO:
            case REC_UNI_AVG:
                if (!c.delNoise)
                    expected.push_back({r.kind, r.payload});
                break;
            case REC_MARKER:
            case REC_MARKER_TEXT:
                expected.push_back({r.kind, r.payload});
                break;
            default:
                break;
            }
        }
        const std::vector<SRecord> got = Records(out, file.firstRecord);
        ASSERT_EQ(got.size(), expected.size()) << c.delNoise << c.delParam;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, expected[i].first) << "record " << i;
            EXPECT_EQ(got[i].payload, expected[i].second) << "record " << i;
        }
        // The heads: the common header and the image unchanged; a filtered file's record.
        const QByteArray result = ReadAll(out);
        EXPECT_EQ(result.left(96), before.left(96));
        EXPECT_EQ(result.mid(3960, qsizetype(file.firstRecord) - 3960),
                  before.mid(3960, qsizetype(file.firstRecord) - 3960));
        const TAG_MEAS_HEADER h = Head(out);
        EXPECT_EQ(h.wDataFileKind, 1);
        EXPECT_EQ(h.dwHitTotal, 2u);
        EXPECT_EQ(h.dwNoNoise, uint32_t(c.delNoise));
        EXPECT_EQ(h.dwNoParam, uint32_t(c.delParam));
        EXPECT_EQ(pass->m_nRead, 4u);
        EXPECT_EQ(pass->m_nSaved, 2u);
        EXPECT_EQ(status.read, 4);
        EXPECT_EQ(status.saved, 2);
        EXPECT_EQ(env.projectFiles.last(), out + QStringLiteral(" <- ") + src);
    }
    // The source is never written.
    EXPECT_EQ(ReadAll(src), before);
    EXPECT_EQ(progress.opened, progress.closed);
    EXPECT_EQ(status.shown, status.closed);
}

TEST_F(FilterPassTest, WithEveryRowOffEveryHitMatches)
{
    const QString src = Path(QStringLiteral("all.zkd"));
    WriteDataFile(env.kernel, src, MeasRecord(src, QString()), MixedStream);
    auto m = OpenView(src);
    SFilterSettings f = Filter(1, {Row(HP_CHANNEL, {{3, 1, 2}}, 0)});
    env.files = {Path(QStringLiteral("none.zkd")), Path(QStringLiteral("every.zkd"))};
    ASSERT_TRUE(pass->FilterFile(f));
    EXPECT_EQ(Head(Path(QStringLiteral("none.zkd"))).dwHitTotal, MEAS_NO_HIT_TOTAL);
    EXPECT_EQ(pass->m_nSaved, 0u);
    f.nDelete = 0;
    ASSERT_TRUE(pass->FilterFile(f));
    EXPECT_EQ(Head(Path(QStringLiteral("every.zkd"))).dwHitTotal, 4u);
    // Nothing handed over at all: no pass.
    f.nRows = 0;
    EXPECT_FALSE(pass->FilterFile(f));
}

TEST_F(FilterPassTest, FramesFollowTheirHitsAndTheHeadsCountThem)
{
    // Hits on channels 1-4 at 100, 200, ..., 800 ms; frames for hits 1, 2, 5, 7; a frame of kind 2
    // with hit 2's frame and one with hit 3's (which has no frame of its own).
    const QString src = Path(QStringLiteral("p.zkd")), sdo = Path(QStringLiteral("p.osc"));
    WriteDataFile(env.kernel, src, MeasRecord(src, sdo), [](CStream& s) {
        for (uint32_t i = 0; i < 8; ++i)
            s.AddHit(Hit(uint16_t(i % 4), 1000, 100000 * (i + 1), 500));
    });
    const std::vector<TAG_SDO_FRAME> frames = {Frame(0, 100010, 16),   Frame(1, 200010, 8),
                                               Frame(3, 200011, 4, 2), Frame(2, 300010, 6, 2),
                                               Frame(0, 500010, 16),   Frame(2, 700010, 10)};
    WriteSdoFile(env.kernel, sdo, MeasRecord(src, sdo), frames, uint32_t(frames.size()));
    const QByteArray sdoBefore = ReadAll(sdo);

    struct {
        int deleting;
        std::vector<uint16_t> channels; // the rows' channels, 1-based
        std::vector<int> keptFrames;
    } cases[] = {
        // Keep channels 1 and 2 (hits 1, 2, 5, 6): a frame no kept hit found goes, the kind-2 frame
        // with hit 2's among them.
        {0, {1, 2}, {0, 1, 4}},
        // Delete channel 2: its frame and the kind-2 frame with it go; the kind-2 frame of hit 3
        // has no frame to accompany.
        {1, {2}, {0, 4, 5}},
        {0, {3}, {5}},
    };
    int run = 0;
    for (const auto& c : cases) {
        auto m = OpenView(src);
        ASSERT_EQ(m->m_Osc.Count(), 6u);
        SFilterSettings f =
            Filter(c.deleting, {Row(HP_CHANNEL, {{3, c.channels.front(), c.channels.back()}})});
        const QString out = Path(QStringLiteral("r%1.zkd").arg(run)),
                      outSdo = Path(QStringLiteral("r%1.osc").arg(run));
        ++run;
        env.files = {out, outSdo};
        env.prompts.clear();
        ASSERT_TRUE(pass->FilterFile(f));
        ASSERT_EQ(env.prompts.size(), 2);
        EXPECT_TRUE(env.prompts[1].startsWith(QStringLiteral("0|Данные Zelkor OSC")));
        EXPECT_TRUE(env.prompts[1].endsWith(Path(QStringLiteral("r%1").arg(run - 1))))
            << env.prompts[1].toStdString();

        // The oscillogram result: the source's header, the data result's record, the summary with
        // the count and the real length, the image, the kept frames with their new positions.
        const QByteArray result = ReadAll(outSdo);
        const TAG_MEAS_HEADER dataHead = Head(out);
        EXPECT_EQ(dataHead.nNumSdo, int32_t(c.keptFrames.size()));
        EXPECT_EQ(CopyAnsiToWide(dataHead.szSdoFile, 255), QFileInfo(outSdo).fileName());
        EXPECT_EQ(result.left(96), sdoBefore.left(96));
        EXPECT_EQ(result.mid(96, 3864), ReadAll(out).mid(96, 3864));
        const auto summary = As<TAG_SDO_HEADER>(result, 3960);
        EXPECT_EQ(summary.dwFrames, c.keptFrames.size());
        EXPECT_EQ(summary.dwFileLength, uint32_t(result.size()));
        const qsizetype firstFrame = qsizetype(m->m_Osc.m_nFirstFrame);
        EXPECT_EQ(result.mid(4044, firstFrame - 4044), sdoBefore.mid(4044, firstFrame - 4044));
        qsizetype at = firstFrame;
        for (int i : c.keptFrames) {
            ASSERT_LE(at + 160, result.size());
            auto head = As<TAG_SDO_FRAME>(result, at);
            EXPECT_EQ(uint64_t(head.dwPosLow) | uint64_t(head.dwPosHigh) << 32, uint64_t(at));
            // Same head but its position, same samples.
            TAG_SDO_FRAME expect = m->m_Osc.Frame(uint32_t(i));
            expect.dwPosLow = head.dwPosLow, expect.dwPosHigh = head.dwPosHigh;
            EXPECT_EQ(Bytes(&head, 160), Bytes(&expect, 160)) << "frame " << i;
            const qsizetype bytes = qsizetype(head.nPoints) * 2;
            const uint64_t was = uint64_t(m->m_Osc.Frame(uint32_t(i)).dwPosLow);
            EXPECT_EQ(result.mid(at + 160, bytes), sdoBefore.mid(qsizetype(was) + 160, bytes));
            at += 160 + bytes;
        }
        EXPECT_EQ(at, result.size());
        // Every keep flag is set again for the next command.
        for (uint32_t i = 0; i < m->m_Osc.Count(); ++i)
            EXPECT_TRUE(m->m_Osc.Keep(i));
    }
    EXPECT_EQ(ReadAll(sdo), sdoBefore);

    // The operator declines the oscillogram result: only the data file is written.
    auto m = OpenView(src);
    env.files = {Path(QStringLiteral("only.zkd"))};
    ASSERT_TRUE(pass->FilterFile(Filter(0, {Row(HP_CHANNEL, {{3, 1, 1}})})));
    EXPECT_TRUE(pass->m_strResultSdo.isEmpty());
    EXPECT_EQ(Head(Path(QStringLiteral("only.zkd"))).nNumSdo, Head(src).nNumSdo);
}

TEST_F(FilterPassTest, RowsDeletedFromTheShownPageNeverReachTheResult)
{
    const QString src = Path(QStringLiteral("d.zkd"));
    WriteDataFile(env.kernel, src, MeasRecord(src, QString()), [](CStream& s) {
        for (uint32_t i = 0; i < 10; ++i)
            s.AddHit(Hit(uint16_t(i % 8), 1000, 1000 * i));
    });
    auto m = OpenView(src);
    ASSERT_TRUE(m->GoToPage(1)); // hits 5 to 8
    ASSERT_EQ(m->RowCount(), 4);
    m->DeleteRows({0, 2}); // hits 5 and 7 (ordinals 4 and 6)
    ASSERT_EQ(m->m_bUnsaved, 1);
    env.files = {Path(QStringLiteral("out.zkd"))};
    // Keep everything with a number from 1: only the deletions go; the numbers stay those of the file.
    ASSERT_TRUE(pass->FilterFile(Filter(0, {Row(HP_NUMBER, {{1, 1, 0}})})));
    std::vector<int64_t> kept;
    for (const SRecord& r : Records(Path(QStringLiteral("out.zkd")), m->m_nFirstRecord))
        kept.push_back((As<TAG_EV_DATA_OUT>(r.payload).Time.nMicroSec) / 1000);
    EXPECT_EQ(kept, (std::vector<int64_t>{0, 1, 2, 3, 5, 7, 8, 9}));
    EXPECT_EQ(pass->m_nRead, 10u);
    // Deleting the hits with numbers 6 to 8 counts the deleted hits too.
    m->m_bUnsaved = 0;
    env.files = {Path(QStringLiteral("out2.zkd"))};
    ASSERT_TRUE(pass->FilterFile(Filter(1, {Row(HP_NUMBER, {{3, 6, 8}})})));
    EXPECT_EQ(Head(Path(QStringLiteral("out2.zkd"))).dwHitTotal, 7u);
}

TEST_F(FilterPassTest, BatchRunsAskNothing)
{
    const QString src = Path(QStringLiteral("b.zkd")), sdo = Path(QStringLiteral("b.osc"));
    WriteDataFile(env.kernel, src, MeasRecord(src, sdo), [](CStream& s) {
        s.AddHit(Hit(0, 1000, 100000));
        s.AddHit(Hit(1, 1000, 200000));
    });
    WriteSdoFile(env.kernel, sdo, MeasRecord(src, sdo), {Frame(0, 100010, 4), Frame(1, 200010, 4)}, 2);
    for (const bool withSdo : {true, false}) {
        auto m = OpenView(src);
        m->m_strFltFile = Path(QStringLiteral("f.flt"));
        m->m_strOutData = Path(QStringLiteral("batch%1.zkd").arg(withSdo));
        m->m_strOutSdo = withSdo ? Path(QStringLiteral("batch.osc")) : QString();
        env.prompts.clear();
        boxes.Clear();
        ASSERT_TRUE(pass->FilterFile(Filter(0, {Row(HP_CHANNEL, {{3, 1, 1}})})));
        EXPECT_TRUE(env.prompts.isEmpty());
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(pass->m_strResultSdo, m->m_strOutSdo);
        EXPECT_EQ(QFileInfo::exists(Path(QStringLiteral("batch.osc"))), true);
        EXPECT_EQ(m->m_strDataPath, src); // not loaded
    }
    EXPECT_EQ(Head(Path(QStringLiteral("batch1.zkd"))).nNumSdo, 1);
}

TEST_F(FilterPassTest, AResultNeverReplacesASource)
{
    const QString src = Path(QStringLiteral("s.zkd")), sdo = Path(QStringLiteral("s.osc"));
    WriteDataFile(env.kernel, src, MeasRecord(src, sdo), [](CStream& s) { s.AddHit(Hit(0, 1000, 100000)); });
    WriteSdoFile(env.kernel, sdo, MeasRecord(src, sdo), {Frame(0, 100010, 4)}, 1);
    const QByteArray data = ReadAll(src), osc = ReadAll(sdo);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(src, Path(QStringLiteral("link.zkd"))));
    ASSERT_EQ(::link(QFile::encodeName(sdo).constData(),
                     QFile::encodeName(Path(QStringLiteral("hard.osc"))).constData()),
              0);
    const QString source =
        QStringLiteral("Результирующий файл\n%1\nсовпадает с исходным файлом.\nВыберите другое имя.");
    struct {
        QString data, sdo, message;
    } cases[] = {
        {Path(QStringLiteral("sub/../s.zkd")), QString(), source.arg(Path(QStringLiteral("sub/../s.zkd")))},
        {Path(QStringLiteral("link.zkd")), QString(), source.arg(Path(QStringLiteral("link.zkd")))},
        {Path(QStringLiteral("ok.zkd")), Path(QStringLiteral("hard.osc")),
         source.arg(Path(QStringLiteral("hard.osc")))},
        // The data result named as the oscillogram source keeps the extension typed.
        {sdo, QString(), source.arg(sdo)},
    };
    for (const auto& c : cases) {
        auto m = OpenView(src);
        env.files = {c.data};
        if (!c.sdo.isEmpty())
            env.files.push_back(c.sdo);
        boxes.Clear();
        // A name that exists is first asked about, as every file to write is; replacing it is agreed.
        QStringList expected;
        for (const QString& name : {c.data, c.sdo})
            if (!name.isEmpty() && QFileInfo::exists(name)) {
                expected << QStringLiteral("Файл %1 существует. \nПерезаписать его?").arg(name);
                boxes.answers.push_back(IDYES);
            }
        expected << c.message;
        EXPECT_FALSE(pass->FilterFile(Filter(0, {})));
        EXPECT_EQ(boxes.texts, expected);
        EXPECT_EQ(status.shown, 0); // refused before anything started
        EXPECT_EQ(env.history.Count(), 0);
    }
    EXPECT_EQ(ReadAll(src), data);
    EXPECT_EQ(ReadAll(sdo), osc);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("ok.zkd"))));

    // Names without an extension take their kinds': one bare name for both results gives two
    // files beside the sources.
    {
        auto m = OpenView(src);
        env.files = {Path(QStringLiteral("same")), Path(QStringLiteral("sub/../same"))};
        boxes.Clear();
        boxes.answers = {IDNO}; // the result not loaded
        EXPECT_TRUE(pass->FilterFile(Filter(0, {})));
    }
    EXPECT_EQ(ReadAll(src), data);
    EXPECT_EQ(ReadAll(sdo), osc);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("same.zkd"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("same.osc"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("same"))));
}

TEST_F(FilterPassTest, CancellingLeavesNoResult)
{
    // A stream of several chunks, so that the pass asks between them.
    const QString src = Path(QStringLiteral("big.zkd"));
    WriteDataFile(env.kernel, src, MeasRecord(src, QString()), [](CStream& s) {
        for (uint32_t i = 0; i < 20000; ++i)
            s.AddHit(Hit(uint16_t(i % 8), 1000, 100 * i));
    });
    const QString out = Path(QStringLiteral("cancel.zkd"));
    {
        auto m = OpenView(src);
        progress.cancelAt = 30;
        boxes.answers = {IDYES};
        env.files = {out};
        EXPECT_FALSE(pass->FilterFile(Filter(0, {})));
        EXPECT_TRUE(pass->m_bCancelled);
        EXPECT_EQ(boxes.texts,
                  (QStringList{QStringLiteral("Завершить операцию?"),
                               QStringLiteral("Фильтрация прервана.\nРезультирующие файлы не созданы.")}));
        EXPECT_FALSE(QFileInfo::exists(out));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("big.zkd")}));
        EXPECT_EQ(progress.opened, progress.closed);
        EXPECT_EQ(status.closed, 1);
    }
    // Answered No: the pass goes on to the end.
    auto m = OpenView(src);
    progress.cancelAt = 30;
    boxes.Clear();
    boxes.answers = {IDNO};
    env.files = {out};
    EXPECT_TRUE(pass->FilterFile(Filter(0, {})));
    EXPECT_EQ(Head(out).dwHitTotal, 20000u);
    EXPECT_EQ(progress.positions.back(), 100);
    EXPECT_EQ(status.progress.back(), 100);
}

TEST_F(FilterPassTest, AStreamCutShortGivesItsReadablePart)
{
    const QString src = Path(QStringLiteral("cut.zkd"));
    const SDataFile file = WriteDataFile(env.kernel, src, MeasRecord(src, QString()), [](CStream& s) {
        s.AddHit(Hit(0, 1000, 100));
        s.AddHit(Hit(1, 1000, 200));
        s.AddHit(Hit(2, 1000, 300));
    });
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 10));
    f.close();
    auto m = OpenView(src);
    boxes.Clear();
    env.files = {Path(QStringLiteral("cutout.zkd"))};
    ASSERT_TRUE(pass->FilterFile(Filter(0, {})));
    EXPECT_EQ(Head(Path(QStringLiteral("cutout.zkd"))).dwHitTotal, 2u);
    const uint64_t stop = file.firstRecord + 2 * 56;
    EXPECT_TRUE(boxes.texts.contains(
        QStringLiteral("Файл\n%1\nповрежден: записи после смещения %2 не прочитаны.").arg(src).arg(stop)))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
}

// A damaged head between the records of the source hides what follows it: the pass says which
// file and where, makes no result and offers none for loading.
TEST_F(FilterPassTest, ADamagedSourceGivesNoResult)
{
    const QString src = Path(QStringLiteral("damaged.zkd"));
    uint64_t bad = 0;
    WriteDataFile(env.kernel, src, MeasRecord(src, QString()), [&](CStream& s) {
        s.AddHit(Hit(0, 1000, 100));
        bad = s.AddHit(Hit(1, 1000, 200)) + 4 + sizeof(TAG_EV_DATA_OUT);
        const uint32_t head = zk::records::MakeRecordHeader(zk::records::REC_HIT, 8);
        s.AddRaw(QByteArray(reinterpret_cast<const char*>(&head), 4) + QByteArray(8, 'x'));
        for (int h = 0; h < 6; ++h)
            s.AddHit(Hit(uint16_t(h % 4), 1000, 300 + uint64_t(h)));
    });
    auto m = OpenView(src);
    const QString out = Path(QStringLiteral("damagedout.zkd"));
    env.files = {out};
    boxes.Clear();
    boxes.answers = {IDYES};
    EXPECT_FALSE(pass->FilterFile(Filter(0, {})));
    EXPECT_EQ(boxes.texts,
              QStringList{QStringLiteral("Файл\n%1\nповрежден: записи после смещения %2 не прочитаны.").arg(src).arg(bad)});
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(pass->m_strResult.isEmpty());
    EXPECT_EQ(m->m_strDataPath, src);
}

// A condition whose working tables cannot be had ends the pass with the memory message and no
// result, instead of dropping out of the filter: the over-long duration, the common-mode marks.
TEST_F(FilterPassTest, AConditionWithoutItsTablesEndsThePass)
{
    const QString src = Path(QStringLiteral("tables.zkd"));
    WriteDataFile(env.kernel, src, MeasRecord(src, QString()), [](CStream& s) {
        s.AddHit(Hit(0, 1000, 100));
        s.AddHit(Hit(1, 1000, 150));
    });
    SFilterSettings longDur = Filter(1, {});
    longDur.bLongDur = 1;
    SFilterSettings commonMode = Filter(1, {});
    commonMode.bCommonMode = 1;
    commonMode.nCommonModeWindow = 100;
    // Room for the two entries of the time-event table, not for the walk over them.
    for (const SFilterSettings& f : {longDur, commonMode}) {
        auto m = OpenView(src);
        const QString out = Path(QStringLiteral("tablesout.zkd"));
        env.files = {out};
        pass->m_nMaxTableBytes = 2 * 12;
        boxes.Clear();
        EXPECT_FALSE(pass->FilterFile(f));
        ASSERT_EQ(boxes.texts.size(), 1) << f.bLongDur;
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Не удалось выделить"))) << qPrintable(boxes.texts[0]);
        EXPECT_FALSE(QFileInfo::exists(out));
        // With the memory the pass runs.
        pass->m_nMaxTableBytes = SIZE_MAX;
        env.files = {out};
        boxes.Clear();
        boxes.answers = {IDNO};
        EXPECT_TRUE(pass->FilterFile(f));
        EXPECT_TRUE(QFileInfo::exists(out));
        QFile::remove(out);
    }
}

TEST_F(FilterPassTest, TheSameFilterTwiceIsOneHistoryEntry)
{
    const QString src = Path(QStringLiteral("h.zkd"));
    WriteDataFile(env.kernel, src, MeasRecord(src, QString()),
                  [](CStream& s) { s.AddHit(Hit(0, 1000, 100)); });
    auto m = OpenView(src);
    const SFilterSettings a = Filter(0, {Row(HP_CHANNEL, {{3, 1, 1}})});
    const SFilterSettings b = Filter(1, {Row(HP_CHANNEL, {{3, 1, 1}})});
    env.files = {Path(QStringLiteral("1.zkd")), Path(QStringLiteral("2.zkd")), Path(QStringLiteral("3.zkd"))};
    ASSERT_TRUE(pass->FilterFile(a));
    ASSERT_TRUE(pass->FilterFile(b));
    ASSERT_TRUE(pass->FilterFile(a));
    ASSERT_EQ(env.history.Count(), 2);
    EXPECT_TRUE(CFilterHistory::Equal(env.history.m_FilterHist[0], b.Record()));
    EXPECT_TRUE(CFilterHistory::Equal(env.history.m_FilterHist[1], a.Record()));
    // The history record: the rows, the action, nothing of the region.
    const TAGFilterData rec = a.Record();
    EXPECT_EQ(rec.nDelete, 0);
    EXPECT_EQ(rec.Cond[0].nParam, HP_CHANNEL);
}

TEST_F(FilterPassTest, AClusterTableTooLargeEndsThePassBeforeAnyResult)
{
    const QString src = Path(QStringLiteral("c.zkd"));
    TAG_MEAS_HEADER rec = MeasRecord(src, QString());
    rec.dwLocType = 1;
    rec.dwLocScheme[0] = rec.dwLocScheme[1] = 2000000000;
    rec.dwLocScheme[4] = rec.dwLocScheme[5] = 1;
    WriteDataFile(env.kernel, src, rec, [](CStream& s) { s.AddHit(Hit(0, 1000, 100)); });
    auto m = OpenView(src);
    env.files = {Path(QStringLiteral("c_out.zkd"))};
    boxes.Clear();
    EXPECT_FALSE(pass->FilterFile(Filter(0, {Row(HP_CLUSTER, {{1, 1, 0}})})));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("Failed allocate claster buffer")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("c_out.zkd"))));
}

TEST(OscFrameCopy, KeptFramesArriveWholeWhereverTheReadsBreakThem)
{
    // Frames from none to 1.6 MB of samples, so that heads and samples straddle the reads of the
    // source; several patterns of keep flags, among them none and all.
    const std::vector<uint32_t> points = {0, 300000, 1, 700000, 524208, 3, 800000, 2, 90000};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.osc"));
    QByteArray source;
    std::vector<qsizetype> at;
    for (size_t i = 0; i < points.size(); ++i) {
        at.push_back(source.size());
        TAG_SDO_FRAME f = Frame(uint32_t(i % 3), 1000 * i, points[i]);
        f.dwPosLow = uint32_t(source.size());
        source.append(reinterpret_cast<const char*>(&f), sizeof f);
        QByteArray samples(qsizetype(points[i]) * 2, 0);
        char* d = samples.data();
        for (qsizetype k = 0; k < samples.size(); ++k)
            d[k] = char(k * 7 + qsizetype(i) * 31);
        source.append(samples);
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(source), source.size());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    COscFrameTable table;
    ASSERT_TRUE(table.Read(in, 0));
    ASSERT_EQ(table.Count(), points.size());

    constexpr qsizetype kHeads = 4096; // room for the heads the copy rewrites at offset 96
    for (const uint32_t pattern : {0u, 0x1FFu, 0x155u, 0x0AAu, 0x1B4u, 0x010u}) {
        for (uint32_t i = 0; i < table.Count(); ++i)
            table.SetKeep(i, (pattern >> i) & 1);
        const QString outPath = dir.filePath(QStringLiteral("out%1.osc").arg(pattern));
        QFile out(outPath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(kHeads, 0));
        ASSERT_TRUE(in.seek(0));
        TAG_SDO_HEADER sdo;
        TAG_MEAS_HEADER meas;
        std::memset(&sdo, 0, sizeof sdo);
        std::memset(&meas, 0, sizeof meas);
        int failed = -1, error = 0;
        ASSERT_TRUE(table.CopyKeptOscFrames(in, out, &sdo, &meas, &failed, &error)) << pattern;
        out.close();

        const QByteArray result = ReadAll(outPath);
        QByteArray expected;
        int kept = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            if (!((pattern >> i) & 1))
                continue;
            ++kept;
            TAG_SDO_FRAME f = As<TAG_SDO_FRAME>(source, at[i]);
            const uint64_t now = uint64_t(kHeads + expected.size());
            f.dwPosLow = uint32_t(now);
            f.dwPosHigh = uint32_t(now >> 32);
            expected.append(reinterpret_cast<const char*>(&f), sizeof f);
            expected.append(source.mid(at[i] + qsizetype(sizeof f), qsizetype(points[i]) * 2));
        }
        EXPECT_EQ(meas.nNumSdo, kept) << pattern;
        EXPECT_EQ(sdo.dwFrames, uint32_t(kept)) << pattern;
        EXPECT_EQ(sdo.dwFileLength, uint32_t(result.size())) << pattern;
        ASSERT_EQ(result.size(), kHeads + expected.size()) << pattern;
        EXPECT_TRUE(result.mid(kHeads) == expected) << pattern;
        EXPECT_EQ(As<TAG_SDO_HEADER>(result, 96 + qsizetype(sizeof meas)).dwFrames, uint32_t(kept));
    }
}
