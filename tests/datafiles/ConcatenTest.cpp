// Merging data and oscillogram files: two and three generated pairs merged record by record
// (markers renumbered, old hits converted, timer, radio and unknown records dropped, frames at
// their new positions, the series' settings record), the refusals (a result among the sources,
// both results in one file, a FAT volume too small), a merge ended by the operator, and the rules of
// the source list.
#include "ViewFixture.h"

#include "datafiles/Concaten.h"
#include "datafiles/ConcatenModel.h"
#include "datafiles/FileMerger.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <cstring>

using namespace dftest;
using namespace zk::records;

namespace
{

class CFakeProgress : public IFilterProgress
{
public:
    bool Open(UINT caption) override
    {
        captions.push_back(caption);
        return true;
    }
    void SetStatus(const QString& t) override { statuses << t; }
    void SetPos(int p) override
    {
        if (cancelAt >= 0 && p >= cancelAt && (cancelStage == 0 || captions.back() == cancelStage))
            cancelled = true;
    }
    bool IsCancelled() override { return cancelled; }
    void ClearCancel() override { cancelled = false, cancelAt = -1; }
    void Close() override { ++closed; }
    // A new run starts without the operator's request of the last one.
    void Reset() { cancelled = false; }
    std::vector<UINT> captions;
    QStringList statuses;
    int closed = 0, cancelAt = -1;
    UINT cancelStage = 0; // cancel only in the stage of this caption (0: any)
    bool cancelled = false;
};

struct SPair {
    QString data, sdo;
    uint64_t firstRecord = 0;
};

// One measurement of a series: hits of both forms, time and text markers numbered from 1, and
// records of every other kind; frames of the given channels (the data file names its oscillogram
// file when it has one).
SPair WritePair(CKernel& kernel, const QString& folder, const QString& name, uint32_t start, uint32_t stop,
                int markers, std::vector<uint32_t> frameChannels, uint32_t hours = 0, uint32_t minutes = 30)
{
    SPair p{QDir(folder).filePath(name + QStringLiteral(".zkd")),
            frameChannels.empty() ? QString() : QDir(folder).filePath(name + QStringLiteral(".osc"))};
    TAG_MEAS_HEADER rec = MeasRecord(p.data, p.sdo);
    rec.dwStartTime = start;
    rec.dwStopTime = stop;
    rec.dwMeasHours = hours;
    rec.dwMeasMinutes = minutes;
    const uint64_t base = uint64_t(start - kStart) * 1000000;
    p.firstRecord = WriteDataFile(kernel, p.data, rec, [&](CStream& s) {
                        s.AddHit(Hit(0, 1000, base + 100));
                        s.AddOldHit(Hit(1, 2000, base + 200));
                        for (int m = 1; m <= markers; ++m) {
                            TAG_MARKER_OUT marker{{start, 300}, uint32_t(m)};
                            s.Add(REC_MARKER, &marker, sizeof marker);
                            TAG_MARKER_TEXT text;
                            std::memset(&text, 0, sizeof text);
                            text.dwNumber = uint32_t(m);
                            std::strcpy(text.szText, "mark");
                            s.Add(REC_MARKER_TEXT, &text, sizeof text);
                        }
                        s.AddCommand(2, 14, 30);
                        s.AddAverage(1);
                        const QByteArray twenty(20, 'p'), timer(36, 't'), uni(112, 'u');
                        s.Add(REC_PARAM, twenty.constData(), 20);
                        s.Add(REC_TIMER, timer.constData(), 36);
                        s.Add(REC_RADIO, twenty.constData(), 20);
                        s.Add(REC_UNI_AVG, uni.constData(), 112);
                        s.Add(REC_UNI_PARAM, twenty.constData(), 20);
                        s.Add(12, twenty.constData(), 8);
                        s.AddHit(Hit(2, 3000, base + 900));
                    }).firstRecord;
    if (!frameChannels.empty()) {
        std::vector<TAG_SDO_FRAME> frames;
        for (size_t i = 0; i < frameChannels.size(); ++i)
            frames.push_back(Frame(frameChannels[i], base + 1000 * (i + 1), uint32_t(4 + 2 * i)));
        TAG_MEAS_HEADER sdoRec = rec;
        WriteSdoFile(kernel, p.sdo, sdoRec, frames, uint32_t(frames.size()));
    }
    return p;
}

// The records of a merged series as the merge writes them.
std::vector<SRecord> Expected(const std::vector<SPair>& pairs)
{
    std::vector<SRecord> out;
    uint32_t offset = 0;
    for (const SPair& p : pairs) {
        std::vector<SRecord> in;
        EXPECT_TRUE(ParseStream(ReadAll(p.data), qsizetype(p.firstRecord), &in));
        uint32_t markers = 0;
        for (SRecord r : in) {
            switch (r.kind) {
            case REC_OLD_HIT: {
                TAG_EV_DATA_OUT h;
                std::memcpy(&h, r.payload.constData(), 44);
                h.nResult[2] = int32_t(0xC46535FF);
                h.nGain = 0;
                out.push_back({REC_HIT, QByteArray(reinterpret_cast<const char*>(&h), 52)});
                break;
            }
            case REC_MARKER: {
                auto m = As<TAG_MARKER_OUT>(r.payload);
                m.dwNumber += offset;
                ++markers;
                out.push_back({REC_MARKER, QByteArray(reinterpret_cast<const char*>(&m), 12)});
                break;
            }
            case REC_MARKER_TEXT: {
                auto m = As<TAG_MARKER_TEXT>(r.payload);
                m.dwNumber += offset;
                out.push_back({REC_MARKER_TEXT, QByteArray(reinterpret_cast<const char*>(&m), 72)});
                break;
            }
            case REC_TIMER:
            case REC_RADIO:
            case 12:
                break;
            default:
                out.push_back(r);
                break;
            }
        }
        offset += markers;
    }
    return out;
}

} // namespace

class MergeTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        merger.m_pKernel = &env.kernel;
        merger.m_pProgress = &progress;
        merger.m_fnFileSystem = [this](const QString&) { return fileSystem; };
    }
    static std::vector<CFileMerger::SSource> Sources(const std::vector<SPair>& pairs)
    {
        std::vector<CFileMerger::SSource> s;
        for (const SPair& p : pairs)
            s.push_back({p.data, p.sdo});
        return s;
    }

    CFileMerger merger;
    CFakeProgress progress;
    QString fileSystem = QStringLiteral("ext4");
};

TEST_F(MergeTest, TwoAndThreePairsMergeRecordByRecord)
{
    for (int count : {2, 3}) {
        const QString folder = Path(QStringLiteral("series%1").arg(count));
        ASSERT_TRUE(QDir().mkpath(folder));
        std::vector<SPair> pairs;
        pairs.push_back(WritePair(env.kernel, folder, QStringLiteral("a"), kStart + 1000, kStart + 1600, 3, {0, 1}));
        pairs.push_back(WritePair(env.kernel, folder, QStringLiteral("b"), kStart + 2000, kStart + 2600, 2, {2}));
        if (count == 3)
            pairs.push_back(WritePair(env.kernel, folder, QStringLiteral("c"), kStart + 8200, kStart + 9000, 1,
                                      {3, 4, 5}, 1, 30));
        // Buffer sizes differ: the result carries the largest.
        {
            QFile f(pairs[1].sdo);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            TAG_SDO_HEADER sdo = As<TAG_SDO_HEADER>(ReadAll(pairs[1].sdo), 3960);
            sdo.dwBufSize = 4096;
            f.seek(3960);
            f.write(reinterpret_cast<const char*>(&sdo), sizeof sdo);
        }
        const QString data = QDir(folder).filePath(QStringLiteral("all.zkd"));
        const QString sdo = QDir(folder).filePath(QStringLiteral("all.osc"));
        boxes.Clear();
        progress.captions.clear();
        ASSERT_EQ(merger.Merge(Sources(pairs), true, data, true, sdo), CFileMerger::Done)
            << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.texts.isEmpty());
        // The progress window of the data stage, then of the oscillogram stage.
        EXPECT_EQ(progress.captions, (std::vector<UINT>{20155, 20156}));

        // The data result: the first source's header area, the records in series order.
        const QByteArray result = ReadAll(data), first = ReadAll(pairs[0].data);
        const qsizetype area = qsizetype(pairs[0].firstRecord);
        EXPECT_EQ(result.left(96), first.left(96));
        EXPECT_EQ(result.mid(3960, area - 3960), first.mid(3960, area - 3960));
        std::vector<SRecord> got;
        ASSERT_TRUE(ParseStream(result, area, &got));
        const std::vector<SRecord> expected = Expected(pairs);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, expected[i].kind) << "record " << i;
            EXPECT_EQ(got[i].payload, expected[i].payload) << "record " << i;
        }
        // Markers run on: 1-3, 4-5 (6).
        std::vector<uint32_t> numbers;
        for (const SRecord& r : got)
            if (r.kind == REC_MARKER)
                numbers.push_back(As<TAG_MARKER_OUT>(r.payload).dwNumber);
        EXPECT_EQ(numbers, count == 2 ? (std::vector<uint32_t>{1, 2, 3, 4, 5}) : (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));

        // The series' record.
        const auto rec = As<TAG_MEAS_HEADER>(result, 96);
        EXPECT_EQ(rec.wDataFileKind, 3);
        EXPECT_EQ(rec.dwStartTime, kStart + 1000);
        EXPECT_EQ(rec.dwStopTime, count == 2 ? kStart + 2600 : kStart + 9000);
        // (0.5 h + 1000 s) -> 1 h; the third: (1 h 30 + 7200 s) / 3600 + 1 = 4 h.
        EXPECT_EQ(rec.dwMeasHours, count == 2 ? 1u : 4u);
        EXPECT_EQ(rec.dwMeasMinutes, 0u);
        EXPECT_EQ(rec.dwHitTotal, uint32_t(3 * count));
        EXPECT_EQ(CopyAnsiToWide(rec.szSdoFile, 255), QStringLiteral("all.osc"));
        EXPECT_EQ(rec.dwNoSdo, 0u);

        // The oscillogram result: the data result's record naming the data result, the summary,
        // the frames of every source at their new positions.
        const QByteArray osc = ReadAll(sdo), firstSdo = ReadAll(pairs[0].sdo);
        EXPECT_EQ(osc.left(96), firstSdo.left(96));
        auto oscRec = As<TAG_MEAS_HEADER>(osc, 96);
        EXPECT_EQ(CopyAnsiToWide(oscRec.szDataFile, 255), QStringLiteral("all.zkd"));
        EXPECT_EQ(oscRec.dwNoData, 0u);
        std::memcpy(oscRec.szDataFile, rec.szDataFile, sizeof oscRec.szDataFile);
        EXPECT_EQ(std::memcmp(&oscRec, &rec, sizeof rec), 0);
        const auto summary = As<TAG_SDO_HEADER>(osc, 3960);
        const uint32_t frames = count == 2 ? 3 : 6;
        EXPECT_EQ(summary.dwFrames, frames);
        EXPECT_EQ(summary.dwFileLength, uint32_t(osc.size()));
        EXPECT_EQ(summary.dwBufSize, 4096u);
        EXPECT_EQ(merger.m_nFrames, frames);
        // The first frame lies where the first source's first frame lay.
        SMergeHead firstHead;
        ASSERT_TRUE(CFileMerger::ReadFileHdr(pairs[0].sdo, &firstHead, &env.kernel));
        qsizetype at = qsizetype(firstHead.nFirst);
        for (const SPair& p : pairs) {
            SMergeHead h;
            ASSERT_TRUE(CFileMerger::ReadFileHdr(p.sdo, &h, &env.kernel));
            const QByteArray source = ReadAll(p.sdo);
            for (qsizetype from = qsizetype(h.nFirst); from < source.size();) {
                const auto f = As<TAG_SDO_FRAME>(source, from);
                const qsizetype size = 160 + qsizetype(f.nPoints) * 2;
                auto g = As<TAG_SDO_FRAME>(osc, at);
                EXPECT_EQ(uint64_t(g.dwPosLow) | uint64_t(g.dwPosHigh) << 32, uint64_t(at));
                g.dwPosLow = f.dwPosLow, g.dwPosHigh = f.dwPosHigh;
                EXPECT_EQ(std::memcmp(&g, &f, 160), 0);
                EXPECT_EQ(osc.mid(at + 160, size - 160), source.mid(from + 160, size - 160));
                at += size;
                from += size;
            }
        }
        EXPECT_EQ(at, osc.size());
    }
}

TEST_F(MergeTest, OneResultAloneCarriesItsOwnNames)
{
    std::vector<SPair> pairs = {WritePair(env.kernel, dir.path(), QStringLiteral("a"), kStart, kStart + 100, 0, {0}),
                                WritePair(env.kernel, dir.path(), QStringLiteral("b"), kStart + 200, 0, 0, {1})};
    // Data only: no oscillogram name, the do-not-write flag set.
    ASSERT_EQ(merger.Merge(Sources(pairs), true, Path(QStringLiteral("d.zkd")), false, QString()), CFileMerger::Done);
    auto rec = As<TAG_MEAS_HEADER>(ReadAll(Path(QStringLiteral("d.zkd"))), 96);
    EXPECT_EQ(rec.szSdoFile[0], 0);
    EXPECT_EQ(rec.dwNoSdo, 1u);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("d.osc"))));
    // Oscillograms only: the record of the first oscillogram file, hit total 0, no data name.
    ASSERT_EQ(merger.Merge(Sources(pairs), false, QString(), true, Path(QStringLiteral("o.osc"))), CFileMerger::Done);
    rec = As<TAG_MEAS_HEADER>(ReadAll(Path(QStringLiteral("o.osc"))), 96);
    EXPECT_EQ(rec.dwHitTotal, 0u);
    EXPECT_EQ(rec.szDataFile[0], 0);
    EXPECT_EQ(rec.dwNoData, 1u);
    EXPECT_EQ(rec.wDataFileKind, 3);

    // A series without hits gets the hit total -1.
    const QString e1 = Path(QStringLiteral("e1.zkd")), e2 = Path(QStringLiteral("e2.zkd"));
    TAG_MEAS_HEADER r1 = MeasRecord(e1, QString()), r2 = MeasRecord(e2, QString());
    r2.dwStartTime = kStart + 700, r2.dwStopTime = kStart + 800;
    WriteDataFile(env.kernel, e1, r1, [](CStream& s) { s.AddAverage(0); });
    WriteDataFile(env.kernel, e2, r2, [](CStream& s) { s.AddAverage(0); });
    ASSERT_EQ(merger.Merge({{e1, QString()}, {e2, QString()}}, true, Path(QStringLiteral("e.zkd")), false, QString()),
              CFileMerger::Done);
    EXPECT_EQ(As<TAG_MEAS_HEADER>(ReadAll(Path(QStringLiteral("e.zkd"))), 96).dwHitTotal, MEAS_NO_HIT_TOTAL);
}

TEST_F(MergeTest, AResultAmongTheSourcesOrTooLargeForItsVolumeIsRefused)
{
    std::vector<SPair> pairs = {WritePair(env.kernel, dir.path(), QStringLiteral("a"), kStart, kStart + 100, 0, {0}),
                                WritePair(env.kernel, dir.path(), QStringLiteral("b"), kStart + 200, 0, 0, {1})};
    const QByteArray a = ReadAll(pairs[0].data);
    ASSERT_TRUE(QFile::link(pairs[0].data, Path(QStringLiteral("link.zkd"))));
    const QString listedZkd = QStringLiteral("Результирующий файл zkd не должен находиться в списке исходных");
    const QString listedOsc = QStringLiteral("Результирующий файл osc не должен находиться в списке исходных");
    struct {
        bool dataOn;
        QString data;
        bool sdoOn;
        QString sdo;
        QString message;
    } cases[] = {
        {true, Path(QStringLiteral("link.zkd")), false, QString(), listedZkd},
        {true, Path(QStringLiteral("x/../b.osc")), false, QString(), listedZkd},
        {true, Path(QStringLiteral("r.zkd")), true, pairs[1].sdo, listedOsc},
        {true, Path(QStringLiteral("same")), true, Path(QStringLiteral("same")),
         QStringLiteral("Результирующие файлы данных и осциллограмм совпадают:\n%1").arg(Path(QStringLiteral("same")))},
    };
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("x"))));
    for (const auto& c : cases) {
        boxes.Clear();
        EXPECT_EQ(merger.Merge(Sources(pairs), c.dataOn, c.data, c.sdoOn, c.sdo), CFileMerger::Refused);
        EXPECT_EQ(boxes.texts, QStringList{c.message});
    }
    EXPECT_EQ(ReadAll(pairs[0].data), a);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("r.zkd"))));

    // 5000000000 bytes expected: refused on a FAT volume, merged elsewhere.
    QFile big(pairs[1].data);
    ASSERT_TRUE(big.open(QIODevice::ReadWrite));
    ASSERT_TRUE(big.resize(qint64(5000000000) - qint64(ReadAll(pairs[0].data).size()) + qint64(pairs[1].firstRecord)));
    big.close();
    fileSystem = QStringLiteral("vfat");
    boxes.Clear();
    EXPECT_EQ(merger.Merge(Sources(pairs), true, Path(QStringLiteral("big.zkd")), false, QString()), CFileMerger::Refused);
    EXPECT_EQ(merger.m_nExpectedData, 5000000000u);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Размер результирующего файла\n%1\nбудет 5000000000 > 4294967295 байт")
                                           .arg(Path(QStringLiteral("big.zkd")))});
    fileSystem = QStringLiteral("ext4");
    boxes.Clear();
    // The size is no reason to refuse there; the second source's zeros behind its own records
    // are a damaged stream: the merge says where and leaves no result.
    EXPECT_EQ(merger.Merge(Sources(pairs), true, Path(QStringLiteral("big.zkd")), false, QString()),
              CFileMerger::Failed);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Файл\n%1\nповрежден").arg(pairs[1].data)));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("big.zkd"))));
}

// A source whose stream holds a damaged head between its records: the merge stops there, says
// which file and where, reports no success and leaves no result; a source cut inside its last
// record gives every record before the cut, and the merge says so too.
TEST_F(MergeTest, ADamagedSourceEndsTheMergeWithoutAResult)
{
    const QString a = Path(QStringLiteral("a.zkd")), b = Path(QStringLiteral("b.zkd"));
    TAG_MEAS_HEADER ra = MeasRecord(a, QString()), rb = MeasRecord(b, QString());
    rb.dwStartTime = ra.dwStartTime + 1000;
    rb.dwStopTime = rb.dwStartTime + 500;
    WriteDataFile(env.kernel, a, ra, [](CStream& s) {
        for (int h = 0; h < 4; ++h)
            s.AddHit(Hit(uint16_t(h), 1000, 100 + uint64_t(h)));
    });
    uint64_t bad = 0;
    const SDataFile fb = WriteDataFile(env.kernel, b, rb, [&](CStream& s) {
        s.AddHit(Hit(0, 1000, 100));
        bad = s.AddHit(Hit(1, 1000, 200)) + 4 + sizeof(TAG_EV_DATA_OUT);
        const uint32_t head = MakeRecordHeader(REC_HIT, 8); // a hit head with a wrong length
        s.AddRaw(QByteArray(reinterpret_cast<const char*>(&head), 4) + QByteArray(8, 'x'));
        for (int h = 2; h < 8; ++h)
            s.AddHit(Hit(uint16_t(h % 4), 1000, 300 + uint64_t(h)));
    });
    const std::vector<SPair> pairs{{a, QString(), 0}, {b, QString(), fb.firstRecord}};
    const QString out = Path(QStringLiteral("ab.zkd"));
    const QString damaged = QStringLiteral("Файл\n%1\nповрежден: записи после смещения %2 не прочитаны.");
    boxes.Clear();
    EXPECT_EQ(merger.Merge(Sources(pairs), true, out, false, QString()), CFileMerger::Failed);
    EXPECT_EQ(boxes.texts, QStringList{damaged.arg(b).arg(bad)});
    EXPECT_FALSE(QFileInfo::exists(out));

    // Cut inside its last hit: the merge is made of everything before, and says where it stopped.
    const QByteArray whole = ReadAll(a);
    WriteDataFile(env.kernel, b, rb, [&](CStream& s) {
        s.AddHit(Hit(0, 1000, 100));
        bad = s.AddHit(Hit(1, 1000, 200)) + 4 + sizeof(TAG_EV_DATA_OUT);
        s.AddHit(Hit(2, 1000, 300));
    });
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 10));
    f.close();
    boxes.Clear();
    EXPECT_EQ(merger.Merge(Sources(pairs), true, out, false, QString()), CFileMerger::Done);
    EXPECT_EQ(boxes.texts, QStringList{damaged.arg(b).arg(bad)});
    EXPECT_EQ(merger.m_nHits, 4u + 2u);
    EXPECT_EQ(ReadAll(a), whole);
}

// The time of the last timed record (every carried kind but the text marker) of a data result,
// or of the last frame of an oscillogram result.
uint32_t LastTime(const QByteArray& file, qsizetype first, bool frames)
{
    uint32_t last = 0;
    if (frames) {
        for (qsizetype pos = first; pos + qsizetype(sizeof(TAG_SDO_FRAME)) <= file.size();) {
            const auto f = As<TAG_SDO_FRAME>(file, pos);
            last = f.Time.nSec;
            pos += qsizetype(sizeof f) + 2 * qsizetype(f.nPoints);
        }
        return last;
    }
    std::vector<SRecord> records;
    EXPECT_TRUE(ParseStream(file, first, &records));
    for (const SRecord& r : records)
        if (r.kind != REC_MARKER_TEXT)
            last = As<TAG_AETIME>(r.payload).nSec;
    return last;
}

TEST_F(MergeTest, AMergeEndedByTheOperatorKeepsWhatWasCopiedAndSaysWhereItEnds)
{
    // Three pairs whose records and frames the progress moves through in steps.
    constexpr uint32_t kPoints = 4000;
    std::vector<SPair> pairs;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("m%1").arg(i);
        const uint32_t start = kStart + 1000 * uint32_t(i);
        const uint64_t base = uint64_t(start - kStart) * 1000000;
        SPair p{Path(name + QStringLiteral(".zkd")), Path(name + QStringLiteral(".osc"))};
        TAG_MEAS_HEADER rec = MeasRecord(p.data, p.sdo);
        rec.dwStartTime = start;
        rec.dwStopTime = start + 500;
        p.firstRecord = WriteDataFile(env.kernel, p.data, rec, [&](CStream& s) {
                            for (int h = 0; h < 3000; ++h)
                                s.AddHit(Hit(uint16_t(h % 8), 1000, base + uint64_t(h) * 10));
                        }).firstRecord;
        ASSERT_TRUE(WriteSdoFile(env.kernel, p.sdo, rec,
                                 {Frame(uint32_t(i), base + 1000, kPoints), Frame(uint32_t(i), base + 2000, kPoints)},
                                 2));
        pairs.push_back(p);
    }
    const qsizetype area = qsizetype(pairs[0].firstRecord);
    SMergeHead sdoHead;
    ASSERT_TRUE(CFileMerger::ReadFileHdr(pairs[0].sdo, &sdoHead, &env.kernel));
    const qsizetype oscArea = qsizetype(sdoHead.nFirst);
    const auto model = [&] {
        auto m = std::make_unique<CConcatenModel>();
        m->m_Merger.m_pProgress = &progress;
        for (const SPair& p : pairs) {
            CConcatenModel::SRow r;
            r.cells[CConcatenModel::COL_DATA] = p.data;
            r.cells[CConcatenModel::COL_SDO] = p.sdo;
            m->m_arRows.push_back(r);
        }
        m->m_strDataResult = Path("merged.zkd");
        return m;
    };
    const QString header = QStringLiteral("Объединение файлов прервано. Результат неполный:");

    // Ended in the second data file: the data result holds the first file and part of the
    // second, its record rewritten; the box says where it ends, and the dialog closes.
    {
        std::unique_ptr<CConcatenModel> m = model();
        progress.Reset();
        progress.cancelAt = 50;
        boxes.Clear();
        boxes.answers = {IDYES};
        EXPECT_TRUE(m->OnOK());
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[0], QStringLiteral("Завершить операцию?"));
        const QByteArray result = ReadAll(m->m_strDataResult);
        std::vector<SRecord> got;
        ASSERT_TRUE(ParseStream(result, area, &got));
        const std::vector<SRecord> all = Expected(pairs);
        EXPECT_GT(got.size(), Expected({pairs[0]}).size());
        EXPECT_LT(got.size(), Expected({pairs[0], pairs[1]}).size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i].payload, all[i].payload) << "record " << i;
        const auto rec = As<TAG_MEAS_HEADER>(result, 96);
        EXPECT_EQ(rec.wDataFileKind, 3);
        EXPECT_EQ(rec.dwHitTotal, uint32_t(got.size()));
        EXPECT_EQ(boxes.texts[1], header + QStringLiteral("\n%1: данные до %2 (файл m1.zkd)")
                                               .arg(m->m_strDataResult,
                                                    CConcatenModel::TimeText(LastTime(result, area, false))));
    }

    // With the oscillogram result as well: ended in the data stage, the oscillogram result gets
    // the header area alone; ended in the oscillogram stage (at the first frame of the second
    // file, each frame moving the progress by several per cent), the data result is whole and the
    // box names the oscillogram result alone.
    const qint64 frameBytes = QFileInfo(pairs[0].sdo).size() - oscArea; // two frames
    const qint64 expectedSdo = QFileInfo(pairs[0].sdo).size() + 2 * frameBytes;
    const qint64 firstFrame = qint64(sizeof(TAG_SDO_FRAME)) + 2 * kPoints;
    for (UINT stage : {20155u, 20156u}) {
        SCOPED_TRACE(stage);
        std::unique_ptr<CConcatenModel> m = model();
        m->m_bSdoResult = 1;
        m->m_strSdoResult = Path("merged.osc");
        progress.captions.clear();
        progress.Reset();
        progress.cancelStage = stage;
        progress.cancelAt = stage == 20155 ? 50 : int((oscArea + frameBytes + firstFrame) * 100 / expectedSdo);
        boxes.Clear();
        boxes.answers = {IDYES};
        EXPECT_TRUE(m->OnOK());
        ASSERT_EQ(boxes.texts.size(), 2) << boxes.texts.join('|').toStdString();
        const QByteArray data = ReadAll(m->m_strDataResult), osc = ReadAll(m->m_strSdoResult);
        const auto summary = As<TAG_SDO_HEADER>(osc, 3960);
        if (stage == 20155) {
            EXPECT_EQ(summary.dwFrames, 0u);
            EXPECT_EQ(osc.size(), oscArea);
            EXPECT_EQ(boxes.texts[1],
                      header + QStringLiteral("\n%1: данные до %2 (файл m1.zkd)\n%3: только заголовок, данных нет")
                                   .arg(m->m_strDataResult, CConcatenModel::TimeText(LastTime(data, area, false)),
                                        m->m_strSdoResult));
        } else {
            std::vector<SRecord> got;
            ASSERT_TRUE(ParseStream(data, area, &got));
            EXPECT_EQ(got.size(), Expected(pairs).size()) << "the data stage ran whole";
            EXPECT_EQ(summary.dwFrames, 3u);
            EXPECT_EQ(osc.size(), oscArea + frameBytes + firstFrame);
            EXPECT_EQ(boxes.texts[1], header + QStringLiteral("\n%1: данные до %2 (файл m1.osc)")
                                                   .arg(m->m_strSdoResult,
                                                        CConcatenModel::TimeText(LastTime(osc, oscArea, true))));
        }
        // The results name each other.
        EXPECT_EQ(CopyAnsiToWide(As<TAG_MEAS_HEADER>(data, 96).szSdoFile, 255), QStringLiteral("merged.osc"));
        EXPECT_EQ(CopyAnsiToWide(As<TAG_MEAS_HEADER>(osc, 96).szDataFile, 255), QStringLiteral("merged.zkd"));
    }
    progress.cancelStage = 0;

    // Answered No, the merge goes on and succeeds.
    std::unique_ptr<CConcatenModel> m = model();
    progress.Reset();
    progress.cancelAt = 60;
    boxes.Clear();
    boxes.answers = {IDNO};
    EXPECT_TRUE(m->OnOK());
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Завершить операцию?"),
                                        QStringLiteral("Объединение файлов успешно завершено")}));
    EXPECT_EQ(As<TAG_MEAS_HEADER>(ReadAll(m->m_strDataResult), 96).dwHitTotal, 9000u);
}

// ---- The source list ------------------------------------------------------------------------------

class MergeListTest : public ViewTest
{
protected:
    QString Data(const QString& name, uint32_t start, uint32_t stop, const QString& sdo = QString())
    {
        const QString path = Path(name);
        TAG_MEAS_HEADER rec = MeasRecord(path, sdo);
        rec.dwStartTime = start;
        rec.dwStopTime = stop;
        WriteDataFile(env.kernel, path, rec, [](CStream& s) { s.AddHit(Hit(0, 1000, 0)); });
        return path;
    }
    QString Sdo(const QString& name, uint32_t start, uint32_t stop)
    {
        const QString path = Path(name);
        TAG_MEAS_HEADER rec = MeasRecord(QString(), path);
        rec.dwStartTime = start;
        rec.dwStopTime = stop;
        WriteSdoFile(env.kernel, path, rec, {Frame(0, 10, 4)}, 1);
        return path;
    }
    QStringList Column(int column) const
    {
        QStringList l;
        for (const auto& r : model.m_arRows)
            l << QFileInfo(r.cells[size_t(column)]).fileName();
        return l;
    }
    void Add(const QStringList& paths)
    {
        env.several.push_back(paths);
        model.OnAdd();
    }
    void SetUp() override
    {
        ViewTest::SetUp();
        model.m_pEnv = &env;
        model.OnInitDialog();
    }
    CConcatenModel model;
};

TEST_F(MergeListTest, FilesAreListedByStartTimeUnderTheNeighbourRules)
{
    const QString a = Data(QStringLiteral("a.zkd"), kStart, kStart + 100);
    const QString b = Data(QStringLiteral("b.zkd"), kStart + 200, kStart + 300);
    const QString c = Data(QStringLiteral("c.zkd"), kStart + 400, 0);
    Add({c, a, b});
    EXPECT_EQ(Column(CConcatenModel::COL_DATA), (QStringList{"a.zkd", "b.zkd", "c.zkd"}));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(model.m_arRows[0].cells[CConcatenModel::COL_DATA_START], QStringLiteral("14.11.23  -  22:13:20"));
    EXPECT_EQ(model.m_arRows[2].cells[CConcatenModel::COL_DATA_STOP], QStringLiteral("            ----- "));
    EXPECT_EQ(model.m_arRows[0].nKey, kStart);
    EXPECT_TRUE(model.m_arRows[1].bSelected); // the file added last

    const auto desc = [&](int row) {
        const auto& r = model.m_arRows[size_t(row)].cells;
        return r[1] + QLatin1Char('\t') + r[2] + QLatin1Char('\t') + r[3];
    };
    // 20 days after c (without a stop, c is not tested for overlap) is accepted; one second more
    // is refused.
    const QString d = Data(QStringLiteral("d.zkd"), kStart + 400 + 1728000, kStart + 400 + 1728100);
    const QString e = Data(QStringLiteral("e.zkd"), kStart + 400 + 1728100 + 1728001, 0);
    Add({d});
    EXPECT_EQ(model.m_arRows.size(), 4u);
    boxes.Clear();
    Add({e});
    EXPECT_EQ(model.m_arRows.size(), 4u);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Файлы:\n") + desc(3))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("не пригодны для объединения!")));

    // Overlaps: starting 1 s before the previous file's stop is accepted, 2 s is refused.
    model.m_arRows.clear();
    Add({a});
    const QString one = Data(QStringLiteral("one.zkd"), kStart + 99, kStart + 150);
    const QString two = Data(QStringLiteral("two.zkd"), kStart + 98, kStart + 150);
    boxes.Clear();
    Add({two, one});
    EXPECT_EQ(Column(CConcatenModel::COL_DATA), (QStringList{"a.zkd", "one.zkd"}));
    ASSERT_EQ(boxes.texts.size(), 1);
    // A listed path (or another spelling of it) is refused.
    boxes.Clear();
    Add({Path(QStringLiteral("sub/../a.zkd"))});
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Файл ") + Path(QStringLiteral("sub/../a.zkd")) +
                                       QStringLiteral(" уже есть в списке")});

    // Another channel count.
    env.SetDevices({4}, {1});
    const QString four = Data(QStringLiteral("four.zkd"), kStart + 5000, 0);
    env.SetDevices({8}, {1});
    boxes.Clear();
    Add({four});
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].endsWith(QStringLiteral("не пригодны для объединения! Различное число каналов")));
    EXPECT_EQ(model.m_arRows.size(), 2u);
}

TEST_F(MergeListTest, PairsReplacementsAndDeletions)
{
    // With kind 2 a data file brings its oscillogram file (beside it under the stored name).
    const QString sa = Sdo(QStringLiteral("a.osc"), kStart, kStart + 100);
    const QString a = Data(QStringLiteral("a.zkd"), kStart, kStart + 100, QStringLiteral("/elsewhere/a.osc"));
    const QString b = Data(QStringLiteral("b.zkd"), kStart + 200, kStart + 300);
    model.m_bSdoResult = 1;
    model.OnOscResult();
    model.m_nKind = CConcatenModel::KIND_BOTH;
    Add({a, b});
    ASSERT_EQ(model.m_arRows.size(), 2u);
    EXPECT_EQ(model.m_arRows[0].cells[CConcatenModel::COL_SDO], sa);
    EXPECT_EQ(model.m_arRows[0].cells[CConcatenModel::COL_SDO_FRAMES], QStringLiteral("1"));
    EXPECT_TRUE(model.m_arRows[1].cells[CConcatenModel::COL_SDO].isEmpty());

    // Kind 1, data files listed: replacing in b's row with an oscillogram file of b's start fills
    // its oscillogram cells; one of another start is refused.
    model.m_nKind = CConcatenModel::KIND_SDO;
    const QString sb = Sdo(QStringLiteral("b.osc"), kStart + 200, kStart + 300);
    const QString other = Sdo(QStringLiteral("other.osc"), kStart + 150, kStart + 300);
    for (auto& r : model.m_arRows)
        r.bSelected = false;
    model.m_arRows[1].bSelected = true;
    boxes.Clear();
    env.files = {other};
    model.OnReplace();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Файлы %1 и %2\nполучены в разное время!").arg(other, b)});
    EXPECT_TRUE(model.m_arRows[1].cells[CConcatenModel::COL_SDO].isEmpty());
    env.files = {sb};
    model.OnReplace();
    EXPECT_EQ(model.m_arRows[1].cells[CConcatenModel::COL_SDO], sb);
    EXPECT_EQ(model.m_arRows[1].cells[CConcatenModel::COL_DATA], b);

    // Replacing a row's data file with itself is accepted (kind 0).
    model.m_nKind = CConcatenModel::KIND_DATA;
    env.files = {b};
    boxes.Clear();
    model.OnReplace();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(model.m_arRows.size(), 2u);

    // Deleting in kind 0 a row that holds both files leaves its oscillogram part.
    for (auto& r : model.m_arRows)
        r.bSelected = false;
    model.m_arRows[0].bSelected = true;
    model.OnDelete();
    ASSERT_EQ(model.m_arRows.size(), 2u);
    EXPECT_TRUE(model.m_arRows[0].cells[CConcatenModel::COL_DATA].isEmpty());
    EXPECT_EQ(model.m_arRows[0].cells[CConcatenModel::COL_SDO], sa);
    // The Delete key asks first (No keeps the rows); the button does not ask.
    model.m_nKind = CConcatenModel::KIND_BOTH;
    boxes.Clear();
    model.OnKeyDown(CConcatenModel::KEY_DELETE, false);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Удалить выделенные файлы?")});
    EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("Подтверждение удаления из списка")});
    EXPECT_EQ(model.m_arRows.size(), 2u);
    boxes.answers = {IDYES};
    model.OnKeyDown(CConcatenModel::KEY_DELETE, false);
    EXPECT_EQ(model.m_arRows.size(), 1u);
}

// The merge dialog as the operator meets it: Delete or the keypad minus in the list asks with No
// as the default, so Return keeps the rows; Escape in the progress window of a merge asks whether
// to end it, No again the default, so Return lets the merge run to its end.
TEST_F(MergeListTest, ReturnAtTheDialogsQuestionsKeepsTheRowsAndTheMerge)
{
    CConcaten dlg;
    dlg.m_Data.m_pEnv = &env;
    dlg.OnInitDialog();
    env.several.push_back(
        {Data(QStringLiteral("a.zkd"), kStart, kStart + 100), Data(QStringLiteral("b.zkd"), kStart + 200, kStart + 300)});
    qobject_cast<QPushButton*>(dlg.Control(CConcatenModel::IDC_ADD))->click();
    QTableWidget* list = dlg.List();
    ASSERT_EQ(list->rowCount(), 2);
    list->selectRow(0);
    boxes.Clear();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Delete, Qt::NoModifier},
                                                               {Qt::Key_Minus, Qt::KeypadModifier}};
    for (const auto& [key, modifiers] : keys) {
        boxes.answers = {BoxRecorder::RETURN};
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(list, &press);
    }
    EXPECT_EQ(boxes.texts, QStringList(2, QStringLiteral("Удалить выделенные файлы?")));
    EXPECT_EQ(boxes.defaults, (std::deque<int>{IDNO, IDNO}));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(dlg.m_Data.m_arRows.size(), 2u);

    // The data result named through its browse button.
    auto* dataResult = qobject_cast<QCheckBox*>(dlg.Control(CConcatenModel::IDC_DATA_RESULT));
    if (!dataResult->isChecked())
        dataResult->click();
    env.files = {Path(QStringLiteral("merged.zkd"))};
    qobject_cast<QPushButton*>(dlg.Control(CConcatenModel::IDC_BROWSE_DATA))->click();
    ASSERT_EQ(dlg.m_Data.m_strDataResult, Path(QStringLiteral("merged.zkd")));
    ASSERT_TRUE(dlg.Control(CConcatenModel::IDC_OK)->isEnabled());
    boxes.Clear();
    boxes.answers = {BoxRecorder::RETURN};
    CancelTheNextProgress();
    qobject_cast<QPushButton*>(dlg.Control(CConcatenModel::IDC_OK))->click();
    EXPECT_EQ(boxes.texts, (QStringList{QStringLiteral("Завершить операцию?"),
                                        QStringLiteral("Объединение файлов успешно завершено")}));
    ASSERT_FALSE(boxes.defaults.empty());
    EXPECT_EQ(boxes.defaults.front(), IDNO);
    EXPECT_EQ(As<TAG_MEAS_HEADER>(ReadAll(dlg.m_Data.m_strDataResult), 96).dwHitTotal, 2u);
}

TEST_F(MergeListTest, TemplatesAndResultNames)
{
    struct {
        QString chosen, folder, mask;
    } cases[] = {
        {QStringLiteral("/data/report#12.zkd"), QStringLiteral("/data"), QStringLiteral("report#*")},
        {QStringLiteral("/data/run~3.zkd"), QStringLiteral("/data"), QStringLiteral("run~*")},
        {QStringLiteral("/data/aem12_05_23.zkd"), QStringLiteral("/data"), QStringLiteral("aem12_05_23*")},
        {QStringLiteral("/data/noext"), QStringLiteral("/data"), QStringLiteral("*")},
    };
    for (const auto& c : cases) {
        env.files = {c.chosen};
        model.OnSetTemplate();
        EXPECT_EQ(model.m_strFolder, c.folder);
        EXPECT_EQ(model.m_strMask, c.mask) << c.chosen.toStdString();
    }
    // Result name: the mask before its wildcard, a free "$n" suffix.
    model.m_strFolder = dir.path();
    model.m_strMask = QStringLiteral("test");
    Data(QStringLiteral("test.zkd"), kStart, 0);
    Data(QStringLiteral("test$1.zkd"), kStart, 0);
    QString result;
    model.MakeResultName(&result, true);
    EXPECT_EQ(result, Path(QStringLiteral("test$2")));
    model.m_strMask = QStringLiteral("te*st");
    result.clear();
    model.MakeResultName(&result, false);
    EXPECT_EQ(result, Path(QStringLiteral("te")));

    // "В список": every matching file, confirmed one by one (Cancel ends the search).
    model.m_strMask = QStringLiteral("s*");
    Data(QStringLiteral("s1.zkd"), kStart + 100, kStart + 150);
    Data(QStringLiteral("s2.zkd"), kStart + 200, kStart + 250);
    Data(QStringLiteral("s3.zkd"), kStart + 300, kStart + 350);
    model.m_bConfirm = 1;
    boxes.answers = {IDYES, IDNO, IDCANCEL};
    model.OnToList();
    EXPECT_EQ(model.m_arRows.size(), 1u);
    EXPECT_EQ(boxes.captions.size(), 3);
    EXPECT_EQ(boxes.captions[0], QStringLiteral("Подтверждение добавления файла"));
    model.m_bConfirm = 0;
    boxes.Clear();
    model.OnToList();
    EXPECT_EQ(model.m_arRows.size(), 3u);
    EXPECT_EQ(boxes.texts.size(), 1); // the file listed before
    EXPECT_EQ(Column(CConcatenModel::COL_DATA), (QStringList{"s1.zkd", "s2.zkd", "s3.zkd"}));
}

TEST_F(MergeListTest, ControlsFollowTheResultsAndTheList)
{
    // The oscillogram columns appear with their first widths and come back as the operator left
    // them.
    model.m_bSdoResult = 1;
    model.OnOscResult();
    EXPECT_EQ(std::vector<int>(model.m_nWidth + 6, model.m_nWidth + 12), (std::vector<int>{335, 115, 115, 0, 0, 30}));
    model.m_nWidth[6] = 200;
    model.m_bSdoResult = 0;
    model.OnOscResult();
    EXPECT_EQ(model.m_nWidth[6], 0);
    model.m_bSdoResult = 1;
    model.OnOscResult();
    EXPECT_EQ(model.m_nWidth[6], 200);

    // With both result boxes off: OK and every list button disabled, the kind 0.
    model.m_nKind = CConcatenModel::KIND_SDO;
    model.m_bDataResult = model.m_bSdoResult = 0;
    model.UpdateControls();
    EXPECT_EQ(model.m_nKind, CConcatenModel::KIND_DATA);
    for (int id : {CConcatenModel::IDC_OK, CConcatenModel::IDC_ADD, CConcatenModel::IDC_DELETE,
                   CConcatenModel::IDC_REPLACE, CConcatenModel::IDC_TO_LIST})
        EXPECT_FALSE(model.IsEnabled(id)) << id;

    // Data result on with a name and two data files: OK.
    model.m_bDataResult = 1;
    Add({Data(QStringLiteral("a.zkd"), kStart, kStart + 10), Data(QStringLiteral("b.zkd"), kStart + 20, 0)});
    model.m_strDataResult = Path(QStringLiteral("r.zkd"));
    model.UpdateControls();
    EXPECT_TRUE(model.IsEnabled(CConcatenModel::IDC_OK));
    EXPECT_TRUE(model.IsEnabled(CConcatenModel::IDC_ADD));
    EXPECT_TRUE(model.IsEnabled(CConcatenModel::IDC_REPLACE)); // one row selected
    EXPECT_FALSE(model.IsEnabled(CConcatenModel::IDC_TO_RESULT));

    // Only oscillogram files listed while the data result is on: the data result goes off.
    model.m_arRows.clear();
    model.m_bSdoResult = 1;
    model.m_nKind = CConcatenModel::KIND_SDO;
    model.UpdateControls();
    env.several.push_back({Sdo(QStringLiteral("a.osc"), kStart, kStart + 10)});
    model.OnAdd();
    EXPECT_EQ(model.m_bDataResult, 0);
    EXPECT_FALSE(model.IsEnabled(CConcatenModel::IDC_DATA_RESULT));
    EXPECT_EQ(model.m_nWidth[1], 0);
}

// The dialog's shown columns are as wide as their titles and texts need in the font shown: the
// start and stop times are never cut; hidden columns stay at width 0.
TEST_F(MergeListTest, TheDialogsColumnsShowTheirTitlesAndTextsWhole)
{
    CConcaten dlg;
    dlg.m_Data.m_pEnv = &env;
    dlg.OnInitDialog();
    env.several.push_back(
        {Data(QStringLiteral("a.zkd"), kStart, kStart + 3600), Data(QStringLiteral("b.zkd"), kStart + 7200, 0)});
    qobject_cast<QPushButton*>(dlg.Control(CConcatenModel::IDC_ADD))->click();
    QTableWidget* list = dlg.List();
    ASSERT_EQ(list->rowCount(), 2);
    const QHeaderView* header = list->horizontalHeader();
    // The text margin of a cell, each side, as the style draws it.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int c = 0; c < CConcatenModel::COLUMNS; ++c) {
        const bool shown = c >= CConcatenModel::COL_DATA && c <= CConcatenModel::COL_DATA_STREAM &&
                           c != CConcatenModel::COL_DATA_LENGTH;
        if (!shown) {
            EXPECT_EQ(list->columnWidth(c), 0) << c;
            continue;
        }
        const QString title = list->horizontalHeaderItem(c)->text();
        EXPECT_GE(list->columnWidth(c),
                  header->fontMetrics().horizontalAdvance(title) +
                      2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header))
            << title.toStdString();
        for (int r = 0; r < list->rowCount(); ++r) {
            const QString text = list->item(r, c)->text();
            EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(text) + 2 * margin)
                << title.toStdString() << ": " << text.toStdString();
        }
    }
    EXPECT_EQ(list->item(0, CConcatenModel::COL_DATA_START)->text(), CConcatenModel::TimeText(kStart));
}
