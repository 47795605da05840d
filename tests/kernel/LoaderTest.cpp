// The loaders on record streams built record by record: the chunk boundary with its carried-over
// words, damaged and cut files, every record kind at its place, loading at once in batches of 61
// intervals, an interrupted load going on, the statistics of a stored file, the location's blocks,
// and oscillogram frames.
#include "AcqRoadFixture.h"

#include "kernel/DataMessages.h"
#include "kernel/KernelTypes.h"
#include "kernel/RecordReader.h"
#include "common/TextField.h"

#include "kernel/HitStatFolder.h"
#include "kernel/hardware/UnitConv.h"

#include <limits>
#include <random>

using namespace acqtest;
using namespace zk::records;

namespace
{

// A record stream built record by record, with the file position of every record.
class CStreamBuilder
{
public:
    void AddRaw(uint16_t kind, uint16_t length, const void* payload)
    {
        positions.push_back(bytes.size());
        kinds.push_back(kind);
        const uint32_t head = MakeRecordHeader(kind, length);
        const auto* h = reinterpret_cast<const uint8_t*>(&head);
        bytes.insert(bytes.end(), h, h + 4);
        const auto* p = static_cast<const uint8_t*>(payload);
        bytes.insert(bytes.end(), p, p + length);
    }
    template <class T> void Add(uint16_t kind, const T& payload) { AddRaw(kind, uint16_t(sizeof(T)), &payload); }
    // A record of a kind the loaders do not know, with words payload words.
    void AddFiller(uint16_t kind, uint32_t words)
    {
        const std::vector<uint8_t> zero(size_t(words) * 4, 0);
        AddRaw(kind, uint16_t(words * 4), zero.data());
    }
    QString Save(const QString& path, size_t length = std::numeric_limits<size_t>::max()) const
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(std::min(length, bytes.size())));
        return path;
    }

    std::vector<uint8_t> bytes;
    std::vector<uint64_t> positions;
    std::vector<uint16_t> kinds;
};

TAG_EV_DATA_OUT MakeHit(uint16_t channel, uint32_t sec, int32_t us, uint16_t amp, uint16_t counts = 5)
{
    TAG_EV_DATA_OUT h{};
    h.Time = {sec, us};
    h.wChannel = channel;
    h.wAmp = amp;
    h.wDuration = 200;
    h.wRiseTime = 20;
    h.wCounts = counts;
    h.wEnergy[0] = 100;
    h.nResult[0] = 11;
    h.nResult[1] = 22;
    h.nResult[2] = 33;
    h.nGain = 20;
    return h;
}

TAG_EV_AVG_OUT MakeAverages(uint16_t channel, uint32_t sec, uint16_t hits)
{
    TAG_EV_AVG_OUT a{};
    a.Time = {sec, 0};
    a.wChannel = channel;
    a.wHits = hits;
    a.wNoiseCount = 1;
    a.dwNoiseSum = 7;
    a.dEnergy = 1000;
    const uint32_t old[4] = {500, 300, 60, 15}; // duration, amplitude, rise time, counts
    std::memcpy(reinterpret_cast<uint8_t*>(&a) + 32, old, sizeof old);
    return a;
}

class Loader : public AcqRoad
{
protected:
    void SetUp() override
    {
        AcqRoad::SetUp();
        kernel->D_StartTime(LONG(kStartSec));
    }
    // Loads the file from its start into the windows.
    int Load(const QString& path, bool fast, bool online, UINT options = 3, QStringList* texts = nullptr,
             int toWindows = 1)
    {
        kernel->m_bFastRead = fast ? 1 : 0;
        kernel->m_bOnLineReplay = online ? 1 : 0;
        kernel->m_nReplaySpeed = 9;
        kernel->m_bReadingFile = 1;
        kernel->D_StartTime(LONG(kStartSec));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return kernel->D_LoadData(&f, int(options), 0, texts, UINT(toWindows));
    }
    // The hits handed to the main frame with each block (and their file positions).
    void CollectHits(std::vector<TAG_EV_DATA_OUT>* hits, std::vector<uint64_t>* positions = nullptr)
    {
        notify.onMessage = [this, hits, positions](UINT, WPARAM w, LPARAM) -> LRESULT {
            if (w != KN_READY_NEW && w != KN_STOP_LOC)
                return 0;
            for (size_t c = 0; c < Data().m_arHitCount.size(); ++c)
                for (uint32_t i = 0; i < Data().m_arHitCount[c]; ++i) {
                    hits->push_back(Data().m_arHitBuf[c][i]);
                    if (positions)
                        positions->push_back(Data().m_arParallel[c][i]);
                }
            return 0;
        };
    }
    size_t Count(WPARAM code)
    {
        size_t n = 0;
        for (const auto& m : notify.got)
            n += m.msg == kNotifyMsg && m.wParam == code;
        return n;
    }
};

} // namespace

// ---- The chunk boundary ----------------------------------------------------------------------------

TEST_F(Loader, TheChunkBoundaryCarriesUnwalkedWordsIntoTheNextRead)
{
    constexpr uint32_t kChunkWords = CRecordReader::kChunkBytes / 4;
    // A filler of 0 to 28 words shifts the hits (14 words each) over every residue at the boundary.
    for (uint32_t filler = 0; filler <= 28; ++filler) {
        SCOPED_TRACE(filler);
        CStreamBuilder s;
        s.AddFiller(40, filler);
        for (uint32_t i = 0; i < 10000; ++i)
            s.Add(REC_HIT, MakeHit(uint16_t(i % 8), kStartSec, int32_t(i * 50), uint16_t(100 + i % 200)));
        const QString path = s.Save(Path("chunks.zkd"));

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        CRecordReader reader;
        ASSERT_TRUE(reader.Allocate());
        reader.Begin(&f);
        CRecordReader::SRecord r{};
        size_t n = 0;
        int chunks = 0;
        for (; reader.Next(&r) == CRecordReader::Record; ++n) {
            if (reader.TakeChunkMark())
                ++chunks;
            ASSERT_LT(n, s.positions.size());
            ASSERT_EQ(r.nPosition, s.positions[n]);
            ASSERT_EQ(r.nKind, s.kinds[n]);
            ASSERT_EQ(std::memcmp(r.pPayload, s.bytes.data() + s.positions[n] + 4, r.nLength), 0);
            // A head among the last 28 words of the first chunk comes after the second read; one
            // 29 words before its end or earlier within the first.
            const uint64_t word = s.positions[n] / 4;
            if (word < kChunkWords) {
                ASSERT_EQ(chunks, word + 28 < kChunkWords ? 1 : 2) << "record at word " << word;
            }
        }
        EXPECT_EQ(n, s.positions.size());
        EXPECT_EQ(chunks, 3);
    }

    // Through the loader: every hit with its own file position.
    CStreamBuilder s;
    s.AddFiller(12, 28);
    for (uint32_t i = 0; i < 10000; ++i)
        s.Add(REC_HIT, MakeHit(uint16_t(i % 8), kStartSec + i / 2000, int32_t(i % 2000 * 400), 150));
    std::vector<TAG_EV_DATA_OUT> hits;
    std::vector<uint64_t> positions;
    CollectHits(&hits, &positions);
    ASSERT_EQ(Load(s.Save(Path("chunks.zkd")), true, false), 1);
    ASSERT_EQ(hits.size(), 10000u);
    std::sort(positions.begin(), positions.end());
    EXPECT_TRUE(std::equal(positions.begin(), positions.end(), s.positions.begin() + 1));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// ---- Damaged files ---------------------------------------------------------------------------------

TEST_F(Loader, DamagedAndCutFilesEndTheLoadWithAClearMessage)
{
    // One record of every kind the stream carries.
    CStreamBuilder s;
    s.Add(REC_HIT, MakeHit(0, kStartSec, 100, 200));
    TAG_EV_DATA_OUT old = MakeHit(1, kStartSec, 200, 300);
    s.AddRaw(REC_OLD_HIT, uint16_t(OLD_HIT_SIZE), &old);
    s.Add(REC_AVG, MakeAverages(0, kStartSec + 1, 1));
    s.Add(REC_PARAM, TAG_EV_PARAM_OUT{{kStartSec, 1}, 0, 1, {1, 2, 3, 4}});
    s.Add(REC_CH_INFO, TAG_CH_INFO_OUT{{kStartSec, 2}, 0, 3, {50, 0, 0, 0, 0, 0, 0, 0}});
    s.Add(REC_MARKER, TAG_MARKER_OUT{{kStartSec, 0}, 1});
    TAG_MARKER_TEXT text{};
    text.dwNumber = 0;
    s.Add(REC_MARKER_TEXT, text);
    s.Add(REC_TIMER, TAG_TIMER_OUT{{kStartSec, 0}, 1, TIMER_MODULE, 1, {}});
    s.Add(REC_RADIO, TAG_RADIO_OUT{{kStartSec, 0}, 0, 5, {1, 2, 3, 4}});
    s.Add(REC_UNI_AVG, TAG_UNI_AVG_OUT{});
    s.Add(REC_UNI_PARAM, TAG_UNI_PARAM_OUT{});
    s.AddFiller(12, 28);
    s.Add(REC_HIT, MakeHit(2, kStartSec + 2, 100, 200));

    struct SCase {
        std::string name;
        std::vector<uint8_t> bytes;
        bool sound;        // loads without a message
        QString message;   // what the message says of the file
    };
    std::vector<SCase> cases;
    const QString endOfFile = QStringLiteral("Неожиданный конец файла.");
    const QString invalid = endOfFile; // what follows a damaged head cannot be read either
    auto cut = [&](size_t n) { return std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + qsizetype(n)); };
    for (size_t i = 0; i < s.positions.size(); ++i) {
        const size_t at = s.positions[i];
        const size_t end = i + 1 < s.positions.size() ? s.positions[i + 1] : s.bytes.size();
        if (i > 0)
            cases.push_back({"cut before record " + std::to_string(i), cut(at), true, {}});
        for (size_t inside : {size_t(2), size_t(4), size_t(6), end - at - 1})
            if (at + inside < end)
                cases.push_back({"cut inside record " + std::to_string(i) + " at +" + std::to_string(inside),
                                 cut(at + inside), false, endOfFile});
        // The head claims another length than its kind has.
        if (s.kinds[i] != 12) {
            for (int delta : {-4, 4}) {
                std::vector<uint8_t> bytes = s.bytes;
                uint32_t head = 0;
                std::memcpy(&head, bytes.data() + at, 4);
                head = MakeRecordHeader(RecordKindOf(head), uint16_t(RecordLengthOf(head) + delta));
                std::memcpy(bytes.data() + at, &head, 4);
                cases.push_back({"length " + std::to_string(delta) + " of record " + std::to_string(i), bytes,
                                 false, invalid});
            }
        }
    }
    {
        // Absurd lengths: beyond a record's 28 words, and not whole words.
        for (uint16_t length : {uint16_t(0xFFFC), uint16_t(116), uint16_t(6)}) {
            std::vector<uint8_t> bytes = s.bytes;
            const uint32_t head = MakeRecordHeader(12, length);
            std::memcpy(bytes.data() + s.positions.back() - 116, &head, 4);
            cases.push_back({"filler of length " + std::to_string(length), bytes, false, invalid});
        }
        cases.push_back({"a zero-length file", {}, false, endOfFile});
        cases.push_back({"two stray bytes at the end", cut(s.bytes.size()), false, endOfFile});
        cases.back().bytes.push_back(1);
        cases.back().bytes.push_back(2);
    }

    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path("damaged.zkd");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(reinterpret_cast<const char*>(c.bytes.data()), qint64(c.bytes.size()));
        }
        for (int reader = 0; reader < 4; ++reader) {
            boxes.Clear();
            kernel->m_bReadingFile = 1;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            int result = 0;
            switch (reader) {
            case 0:
                result = Load(path, false, false);
                break;
            case 1:
                result = Load(path, true, true);
                break;
            case 2:
                result = kernel->D_LoadLocalData(&f, 3);
                break;
            default:
                result = kernel->D_UpdatePostWndMassiv(&f, 3);
                break;
            }
            EXPECT_EQ(result, c.sound ? 1 : 0) << "reader " << reader;
            if (c.sound) {
                EXPECT_TRUE(boxes.texts.isEmpty()) << "reader " << reader;
            } else {
                ASSERT_EQ(boxes.texts.size(), 1) << "reader " << reader;
                EXPECT_TRUE(boxes.texts[0].contains(c.message)) << boxes.texts[0].toStdString();
                EXPECT_TRUE(boxes.texts[0].contains(path)) << boxes.texts[0].toStdString();
            }
        }
    }
}

// ---- Every kind at its place -----------------------------------------------------------------------

TEST_F(Loader, EveryRecordKindReachesItsPlace)
{
    CStreamBuilder s;
    TAG_EV_DATA_OUT old = MakeHit(1, kStartSec, 200, 300);
    s.AddRaw(REC_OLD_HIT, uint16_t(OLD_HIT_SIZE), &old);
    s.Add(REC_HIT, MakeHit(2, kStartSec, 300, 400));
    s.AddFiller(12, 28);
    s.AddFiller(40, 3);
    s.Add(REC_PARAM, TAG_EV_PARAM_OUT{{kStartSec, 1}, 0, 2, {10, 20, 30, 40}});
    s.Add(REC_CH_INFO, TAG_CH_INFO_OUT{{kStartSec, 2}, 3, 3, {77, 0, 0, 0, 0, 0, 0, 0}});
    s.Add(REC_MARKER, TAG_MARKER_OUT{{kStartSec + 5, 0}, 1});
    // Text markers: an ANSI text, a text only UTF-16 holds, a number beyond the caller's array.
    const QString ansi = QStringLiteral("Давление 10 МПа");
    const QString wide = QStringLiteral("Ω ≥ 5 ✓");
    for (auto [number, text] : {std::pair{0u, ansi}, std::pair{1u, wide}, std::pair{7u, ansi}}) {
        TAG_MARKER_TEXT m{};
        m.dwNumber = number;
        CopyWideToAnsi(text, m.szText, int(sizeof m.szText));
        m.szText[sizeof m.szText - 1] = 0; // the last byte zeroed as earlier versions wrote it
        s.Add(REC_MARKER_TEXT, m);
    }
    TAG_UNI_PARAM_OUT uni{};
    uni.Time = {kStartSec, 3};
    uni.wChannel = 4;
    uni.fValue = 1.5f;
    uni.bInput = 2;
    s.Add(REC_UNI_PARAM, uni);
    s.Add(REC_HIT, MakeHit(2, kStartSec, 400, 500));

    QStringList texts(3);
    std::vector<TAG_EV_DATA_OUT> hits;
    CollectHits(&hits);
    ASSERT_EQ(Load(s.Save(Path("kinds.zkd")), false, false, 1, &texts), 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(texts, (QStringList{ansi, wide, QString()}));
    EXPECT_EQ(Notified(KN_SEND_MARKER), std::vector<LPARAM>{5});

    // The old hit is a hit of the present kind without its third result and gain; the option word 1
    // empties the third result of every hit.
    ASSERT_EQ(hits.size(), 3u);
    TAG_EV_DATA_OUT expected = old;
    expected.nResult[2] = HIT_NO_VALUE;
    expected.nGain = 0;
    EXPECT_EQ(std::memcmp(&hits[0], &expected, sizeof expected), 0);
    EXPECT_EQ(hits[1].nResult[0], 11);
    EXPECT_EQ(hits[1].nResult[1], 22);
    EXPECT_EQ(hits[1].nResult[2], HIT_NO_VALUE);
    // The threshold command reached the channel; the parametric sums the interval.
    EXPECT_EQ(kernel->H_GetChannelThresh(3), 77u);
    EXPECT_EQ(kernel->m_pHitCounts[2], 2u);

    // The option rule, as a table.
    struct SOption {
        UINT options;
        int32_t r0, r1, r2;
    };
    for (const SOption& o : {SOption{0, HIT_NO_VALUE, HIT_NO_VALUE, HIT_NO_VALUE}, SOption{2, 11, 22, HIT_NO_VALUE},
                             SOption{3, 11, 22, 33}, SOption{7, 11, 22, 33}}) {
        SCOPED_TRACE(o.options);
        hits.clear();
        ASSERT_EQ(Load(Path("kinds.zkd"), true, false, o.options), 1);
        ASSERT_EQ(hits.size(), 3u);
        EXPECT_EQ(hits[1].nResult[0], o.r0);
        EXPECT_EQ(hits[1].nResult[1], o.r1);
        EXPECT_EQ(hits[1].nResult[2], o.r2);
    }
}

// ---- At once: 61 intervals per notice --------------------------------------------------------------

TEST_F(Loader, TextMarkersInAnyLanguageComeBackFromTheDataFile)
{
    // Written by the measurement's writer, read by the loader and by the fixed-field reader that
    // merged and filtered files are read with.
    const QString texts[] = {QStringLiteral("Трещина у штуцера"), QStringLiteral("Riss bei Stutzen ü"),
                             QStringLiteral("接管处裂纹"), QString(80, QChar(u'Ж'))};
    PrepareAndStart();
    AttachDataFile();
    for (int i = 0; i < 4; ++i) {
        QString text = texts[i];
        kernel->H_InsertMarkerText(&text, DWORD(i));
    }
    const std::vector<SStreamRecord> file = OfKind(Written(), REC_MARKER_TEXT);
    ASSERT_EQ(file.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CopyAnsiToWide(file[size_t(i)].payload.constData() + 4, 68), texts[i]) << i;
    EXPECT_EQ(CopyAnsiToWide(file[3].payload.constData() + 4, 68), texts[3].left(67)) << "cut to the field";

    QStringList read(4);
    ASSERT_EQ(Load(dataFile->fileName(), false, false, 3, &read), 1);
    EXPECT_EQ(read, (QStringList{texts[0], texts[1], texts[2], texts[3].left(67)}));
    EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(Loader, ReadAtOnceTheWindowsGetSixtyOneIntervalsPerNotice)
{
    // 150 intervals of 1 s, one hit each on channel 0 with a growing amplitude.
    CStreamBuilder s;
    for (uint32_t i = 0; i < 150; ++i)
        s.Add(REC_HIT, MakeHit(0, kStartSec + i, 500000, uint16_t(100 + i)));
    std::vector<LPARAM> notices;
    std::vector<double> events, amps;
    CRecorderWindow window;
    window.onMessage = [&](UINT, WPARAM w, LPARAM l) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            notices.push_back(l);
            for (LPARAM r = 0; r < l; ++r) {
                events.push_back(kernel->D_GetAvgEvents(UINT(r))[0]);
                amps.push_back(kernel->D_GetAvgAmp(UINT(r))[0]);
            }
        } else if (w == VIEW_END_OF_BATCH) {
            notices.push_back(-1);
        }
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, window.GetSafeHwnd(), WM_USER + 9), 0u);
    ASSERT_EQ(Load(s.Save(Path("long.zkd")), true, false), 1);
    EXPECT_EQ(notices, (std::vector<LPARAM>{61, 61, 28, -1}));
    ASSERT_EQ(events.size(), 150u);
    for (uint32_t i = 0; i < 150; ++i) {
        EXPECT_EQ(events[i], 1.0) << i;
        EXPECT_EQ(amps[i], 100.0 + i) << i;
    }

    // Paced, the same intervals one notice each.
    notices.clear();
    events.clear();
    window.onMessage = [&](UINT, WPARAM w, LPARAM l) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            notices.push_back(l);
            events.push_back(kernel->D_GetAvgEvents(0)[0]);
        }
        return 0;
    };
    ASSERT_EQ(Load(Path("long.zkd"), false, false), 1);
    EXPECT_EQ(notices.size(), 150u);
    EXPECT_EQ(std::count(events.begin(), events.end(), 1.0), 150);
    EXPECT_EQ(Count(KN_SEND_TIME), 150u);
}

// Jumps of the clock: a pause of a measurement (a thousand seconds without records) completes every
// empty interval in between; a file of a few records 115 days apart each (every jump below the
// limit of ten million intervals for one record) completes no more empty intervals in all than the
// load's budget (262144, and 64 more per record read) allows: reading it ends in time
// linear in its length instead of completing forty million intervals.
TEST_F(Loader, JumpsOfTheClockCompleteABoundedNumberOfEmptyIntervals)
{
    int64_t rows = 0;
    CRecorderWindow window;
    window.onMessage = [&](UINT, WPARAM w, LPARAM l) -> LRESULT {
        if (w == VIEW_BLOCK_READY)
            rows += l;
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, window.GetSafeHwnd(), WM_USER + 9), 0u);

    CStreamBuilder pause;
    for (uint32_t t : {0u, 1u, 1001u, 1002u})
        pause.Add(REC_HIT, MakeHit(0, kStartSec + t, 500000, 200));
    ASSERT_EQ(Load(pause.Save(Path("pause.zkd")), true, false), 1);
    EXPECT_EQ(rows, 1003);

    rows = 0;
    CStreamBuilder apart;
    for (uint32_t k = 0; k < 5; ++k)
        apart.Add(REC_HIT, MakeHit(0, kStartSec + k * 9999000u, 500000, 200));
    ASSERT_EQ(Load(apart.Save(Path("apart.zkd")), true, false), 1);
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, (int64_t(1) << 18) + 5 * 64 + 5);

    // A damaged stamp at the end of time (the last second, its microseconds carrying it further)
    // does not move the clock: the intervals' ends could not be stored there (before, the clock's
    // restart wrapped round to the start of time and the load walked some four thousand million
    // intervals back up to it).
    rows = 0;
    CStreamBuilder late;
    late.Add(REC_HIT, MakeHit(0, kStartSec, 500000, 200));
    late.Add(REC_HIT, MakeHit(0, UINT32_MAX, 218103807, 200));
    late.Add(REC_HIT, MakeHit(0, kStartSec + 2, 500000, 200));
    ASSERT_EQ(Load(late.Save(Path("late.zkd")), true, false), 1);
    EXPECT_LE(rows, 3);
}

// ---- Interrupted and resumed -------------------------------------------------------------------------

TEST_F(Loader, AnInterruptedLoadGoesOnWhereItStopped)
{
    CStreamBuilder s;
    for (uint32_t i = 0; i < 40; ++i)
        s.Add(REC_HIT, MakeHit(uint16_t(i % 4), kStartSec + i / 4, int32_t(i % 4 * 1000), 100));
    const QString path = s.Save(Path("resume.zkd"));
    std::vector<TAG_EV_DATA_OUT> hits;
    CollectHits(&hits);
    // The program interrupts at the third interval.
    CRecorderWindow window;
    int blocks = 0;
    window.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY && ++blocks == 3)
            kernel->m_bReadingFile = 0;
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, window.GetSafeHwnd(), WM_USER + 9), 0u);
    ASSERT_EQ(Load(path, false, false), 1);
    const size_t first = hits.size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 40u);
    EXPECT_GT(Data().m_nResumePos, 0u);
    EXPECT_EQ(Data().m_nResumePos % 56, 0u);

    kernel->m_bReadingFile = 1;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_EQ(kernel->D_LoadData(&f, 3, 1, nullptr, 1), 1);
    EXPECT_EQ(hits.size(), 40u); // nothing lost, nothing twice
    std::vector<uint64_t> seen;
    for (const TAG_EV_DATA_OUT& h : hits)
        seen.push_back(uint64_t(h.Time.nSec - kStartSec) * 4 + uint64_t(h.wChannel));
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), 40u);
    EXPECT_EQ(kernel->m_pHitCounts[0], 10u);
}

// ---- The statistics of a stored file -----------------------------------------------------------------

TEST_F(Loader, TheScanOfAFileKeepsTheExtremesOfItsHits)
{
    using namespace zk::hitstat;
    CStreamBuilder s;
    s.Add(REC_HIT, MakeHit(0, kStartSec, 0, 300, 9));
    s.Add(REC_HIT, MakeHit(0, kStartSec, 500, 100, 3)); // 500 us after the first
    s.Add(REC_HIT, MakeHit(0, kStartSec, 500, 900, 4)); // the same time: no interval
    s.Add(REC_HIT, MakeHit(0, kStartSec + 2000, 500, 200, 5)); // 2000 s later: the limit
    s.Add(REC_HIT, MakeHit(1, kStartSec + 10, 0, 50, 6));      // a channel's first hit: no interval
    s.Add(REC_CH_INFO, TAG_CH_INFO_OUT{{kStartSec, 1}, 0, 14, {30, 0, 0, 0, 0, 0, 0, 0}});
    s.Add(REC_CH_INFO, TAG_CH_INFO_OUT{{kStartSec, 1}, 0, 3, {30, 0, 0, 0, 0, 0, 0, 0}});
    const QString path = s.Save(Path("scan.zkd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_EQ(kernel->D_UpdatePostWndMassiv(&f, 1), 1);
    const UINT* w = kernel->m_nHitStat;
    EXPECT_EQ(w[W_MAX_AMP], 900u);
    EXPECT_EQ(w[W_MIN_AMP], 50u);
    EXPECT_EQ(w[W_MAX_DURATION + 2], 9u);
    EXPECT_EQ(w[W_MIN_DURATION + 2], 3u);
    EXPECT_EQ(w[W_MIN_INTERVAL], 500u);
    EXPECT_EQ(w[W_MAX_INTERVAL], MAX_INTERVAL_US);
    EXPECT_EQ(w[W_MAX_FIELD36], 11u);
    EXPECT_EQ(w[W_MIN_FIELD36], 0u);
    EXPECT_EQ(w[W_MAX_FIELD40], 0u); // bit 1 of the options is clear
    EXPECT_GT(kernel->m_dHitStat[D_AMP_MKV], kernel->m_dHitStat[D_MIN + D_AMP_MKV]);
    EXPECT_EQ(kernel->m_pHitCounts[0], 4u);
    EXPECT_EQ(kernel->m_pHitCounts[1], 1u);
    // Only the gain command's position is kept, for the hit reader.
    EXPECT_EQ(Data().m_arrCmdPositions, std::vector<uint64_t>{s.positions[5]});
    EXPECT_EQ(Count(KN_READY_NEW) + Count(KN_STOP_LOC), 0u);

    // A second scan starts from the reset statistics.
    f.seek(s.positions[4]);
    ASSERT_EQ(kernel->D_UpdatePostWndMassiv(&f, 1), 1);
    EXPECT_EQ(w[W_MAX_AMP], 50u);
    EXPECT_EQ(w[W_MIN_INTERVAL], 0x7FFFFFFFu);
    EXPECT_EQ(kernel->m_pHitCounts[0], 0u);
}

TEST_F(Loader, TheLoadersFoldHitsIntoTheStatisticsAsTheKernelDoes)
{
    // Amplitudes from 0 up, energies from 0 up (dB values on both sides of 0), gains carried with
    // the hits or the channels', a channel gain changed half way.
    for (int hitGain : {0, 1}) {
        SCOPED_TRACE(hitGain);
        kernel->m_bLiveConversion = hitGain;
        std::mt19937 rng(7);
        std::vector<TAG_EV_DATA_OUT> hits;
        for (uint32_t i = 0; i < 4000; ++i) {
            TAG_EV_DATA_OUT h = MakeHit(uint16_t(rng() % 4), kStartSec + i / 100, int32_t(rng() % 1000000),
                                        uint16_t(rng() % 4 == 0 ? rng() % 3 : rng() % 3000), uint16_t(rng() % 40));
            h.wFlags = uint16_t(rng() % 3 == 0 ? (rng() & 0x1FFF) : 0);
            h.wEnergy[0] = uint16_t(rng() % 5 == 0 ? 0 : rng() % 50);
            h.wEnergy[1] = uint16_t(rng() % 7 == 0 ? rng() : 0);
            h.wEnergy[2] = 0;
            h.nGain = int32_t(rng() % 4) * 30;
            h.nResult[0] = int32_t(rng() % 2000) - 1000;
            h.nResult[1] = rng() % 5 == 0 ? HIT_NO_VALUE : int32_t(rng() % 100);
            hits.push_back(h);
        }
        auto run = [&](bool folded) {
            Hard().SetChannelGain(80, 1);
            Data().ResetHitStatistics();
            std::fill_n(kernel->m_pHitCounts, 8, 0u);
            CHitStatFolder folder;
            folder.Begin(kernel.get(), &Hard());
            for (size_t i = 0; i < hits.size(); ++i) {
                if (i == hits.size() / 2) {
                    if (folded)
                        folder.ChannelChanged(1);
                    Hard().SetChannelGain(10, 1);
                }
                ++kernel->m_pHitCounts[hits[i].wChannel];
                if (folded)
                    folder.Fold(hits[i], 3);
                else
                    kernel->UpdateMinMaxStorages(&hits[i], 3);
                if (folded && i % 1000 == 999)
                    folder.Flush();
            }
            folder.Flush();
            std::vector<uint8_t> out(sizeof kernel->m_dHitStat + sizeof kernel->m_nHitStat);
            std::memcpy(out.data(), kernel->m_dHitStat, sizeof kernel->m_dHitStat);
            std::memcpy(out.data() + sizeof kernel->m_dHitStat, kernel->m_nHitStat, sizeof kernel->m_nHitStat);
            return out;
        };
        const std::vector<uint8_t> direct = run(false);
        EXPECT_TRUE(run(true) == direct);
        // Both sides of 0 dB were met.
        using namespace zk::hitstat;
        EXPECT_GT(int32_t(kernel->m_nHitStat[W_MAX_AMP_DB]), -1000);
        EXPECT_LT(int32_t(kernel->m_nHitStat[W_MAX_AMP_DB]), 0);
        EXPECT_LT(int32_t(kernel->m_nHitStat[W_MAX_ENERGY_DB]), 0);
    }
}

// A statistics pass over a file that a whole load or pass has just read from the same state takes
// what that walk made instead of reading the file again: the statistics, hit counts, last hit times,
// gain command positions and the gains it leaves are those a reading pass gives. Other options,
// another gain, a changed file or a load that changed a gain by an averaged record read the file.
TEST_F(Loader, AStatisticsPassAfterAWholeWalkOfTheSameFileGivesWhatAReadingPassGives)
{
    struct SOut {
        std::vector<uint8_t> stat;
        std::vector<UINT> counts;
        std::vector<uint8_t> lastTimes;
        std::vector<uint64_t> positions;
        std::vector<int32_t> gains;
        bool operator==(const SOut&) const = default;
    };
    const auto out = [&] {
        SOut o;
        const auto* d = reinterpret_cast<const uint8_t*>(kernel->m_dHitStat);
        const auto* w = reinterpret_cast<const uint8_t*>(kernel->m_nHitStat);
        o.stat.assign(d, d + sizeof kernel->m_dHitStat);
        o.stat.insert(o.stat.end(), w, w + sizeof kernel->m_nHitStat);
        o.counts.assign(kernel->m_pHitCounts, kernel->m_pHitCounts + 8);
        const auto* t = reinterpret_cast<const uint8_t*>(kernel->m_pLastHitTime);
        o.lastTimes.assign(t, t + 8 * sizeof(TAG_AETIME));
        o.positions = Data().m_arrCmdPositions;
        for (uint32_t c = 0; c < 8; ++c)
            o.gains.push_back(Hard().GetChannelGain(c));
        return o;
    };
    // What an earlier walk left is overwritten alike by a reading pass and by a taken one.
    const auto scribble = [&] {
        std::fill(std::begin(kernel->m_dHitStat), std::end(kernel->m_dHitStat), 7.5);
        std::fill(std::begin(kernel->m_nHitStat), std::end(kernel->m_nHitStat), 0x1234u);
        std::fill_n(kernel->m_pHitCounts, 8, 99u);
        std::fill_n(kernel->m_pLastHitTime, 8, TAG_AETIME{1, 2});
        Data().m_arrCmdPositions.assign(3, 5);
    };
    const auto file = [&](const char* name, uint16_t ampOffset, bool averagedGain) {
        std::mt19937 rng(5);
        CStreamBuilder s;
        for (uint32_t i = 0; i < 3000; ++i) {
            if (i == 1000)
                s.Add(REC_CH_INFO, TAG_CH_INFO_OUT{{kStartSec, 1}, 1, 14, {40, 0, 0, 0, 0, 0, 0, 0}});
            if (i == 2000)
                s.Add(REC_CH_INFO, TAG_CH_INFO_OUT{{kStartSec, 1}, 0, 14, {10, 0, 0, 0, 0, 0, 0, 0}});
            if (i == 1500 && averagedGain) {
                TAG_EV_AVG_OUT a = MakeAverages(2, kStartSec + 15, 3);
                a.cGain = 30;
                s.Add(REC_AVG, a);
            }
            s.Add(REC_HIT, MakeHit(uint16_t(rng() % 3), kStartSec + i / 100, int32_t(rng() % 1000000),
                                   uint16_t(1 + ampOffset + rng() % 3000), uint16_t(rng() % 40)));
        }
        s.Add(REC_HIT, MakeHit(200, kStartSec + 40, 0, 100, 1)); // a channel the configuration lacks
        return s.Save(Path(name));
    };
    const QString path = file("again.zkd", 0, false);
    Data().KeepFileGains();
    const auto pass = [&](const QString& p, UINT options, bool fileGains = true) {
        if (fileGains)
            Data().RestoreFileGains();
        scribble();
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(kernel->D_UpdatePostWndMassiv(&f, options), 1);
        return out();
    };
    const auto reads = [&] { return Data().m_nStatWalksRead; };

    Data().RestoreFileGains();
    ASSERT_EQ(Load(path, true, false, 3), 1);
    uint32_t n = reads();
    const SOut afterLoad = pass(path, 3);
    EXPECT_EQ(reads(), n); // taken from the load
    const SOut other = pass(path, 1);
    EXPECT_EQ(reads(), ++n);
    EXPECT_FALSE(other == afterLoad); // the second result field counts only with bit 1
    const SOut read = pass(path, 3);
    EXPECT_EQ(reads(), ++n);
    EXPECT_TRUE(read == afterLoad);
    EXPECT_EQ(read.counts[0] + read.counts[1] + read.counts[2], 3000u);
    EXPECT_EQ(read.positions.size(), 2u);
    EXPECT_EQ(read.gains[0], 10);
    EXPECT_EQ(read.gains[1], 40);
    EXPECT_TRUE(pass(path, 3) == read); // taken from the pass
    EXPECT_EQ(reads(), n);

    // Another gain to start from: read, and the same when the file's gains are back.
    Hard().SetChannelGain(50, 2);
    const SOut gain = pass(path, 3, false);
    EXPECT_EQ(reads(), ++n);
    EXPECT_FALSE(gain == read);
    EXPECT_TRUE(pass(path, 3) == read);
    EXPECT_EQ(reads(), ++n);

    // The file written again (other amplitudes, the same length): read.
    file("again.zkd", 7, false);
    const SOut changed = pass(path, 3);
    EXPECT_EQ(reads(), ++n);
    EXPECT_FALSE(changed == read);

    // A load that changed a gain by an averaged record made other statistics: the pass reads.
    const QString averaged = file("averaged.zkd", 0, true);
    Data().RestoreFileGains();
    ASSERT_EQ(Load(averaged, true, false, 3), 1);
    pass(averaged, 3);
    EXPECT_EQ(reads(), ++n);
}

TEST_F(Loader, TheFolderFoldsBlocksOfHitsAsTheKernelDoesHitByHit)
{
    // Blocks of 1 to 1000 hits (the folder's own block is 256), every hit counted by the folder,
    // hits of a channel the configuration lacks among them, a channel gain changed between blocks;
    // the statistics, hit counts, last hit times and each hit's values as the kernel gives them.
    using namespace zk::hitstat;
    const uint32_t channels = Hard().GetMaxChannel();
    for (int hitGain : {0, 1}) {
        SCOPED_TRACE(hitGain);
        kernel->m_bLiveConversion = hitGain;
        std::mt19937 rng(11);
        std::vector<TAG_EV_DATA_OUT> hits;
        for (uint32_t i = 0; i < 5000; ++i) {
            const uint16_t channel = uint16_t(rng() % 50 == 0 ? channels + rng() % 3 : rng() % 4);
            TAG_EV_DATA_OUT h = MakeHit(channel, kStartSec + i / 100, int32_t(rng() % 1000000),
                                        uint16_t(rng() % 4 == 0 ? rng() % 3 : rng() % 3000), uint16_t(rng() % 40));
            h.wFlags = uint16_t(rng() % 3 == 0 ? (rng() & 0x1FFF) : 0);
            h.wDuration = uint16_t(rng() % 6 == 0 ? 0 : rng() % 500);
            h.wRiseTime = uint16_t(rng() % 300);
            h.wEnergy[0] = uint16_t(rng() % 5 == 0 ? 0 : rng() % 50);
            h.wEnergy[1] = uint16_t(rng() % 7 == 0 ? rng() : 0);
            h.wEnergy[2] = uint16_t(rng() % 9 == 0 ? rng() : 0);
            h.nGain = int32_t(rng() % 4) * 30;
            h.nResult[0] = int32_t(rng() % 2000) - 1000;
            h.nResult[1] = rng() % 5 == 0 ? HIT_NO_VALUE : int32_t(rng() % 100);
            hits.push_back(h);
        }
        const size_t half = 2600;
        std::vector<CHitStatFolder::SHitValues> expected(hits.size()), got(hits.size());
        auto run = [&](bool folded) {
            Hard().SetChannelGain(80, 1);
            Data().ResetHitStatistics();
            std::fill_n(kernel->m_pHitCounts, kernel->GetTableChannels(), 0u);
            std::fill_n(kernel->m_pLastHitTime, kernel->GetTableChannels(), TAG_AETIME{});
            CHitStatFolder folder;
            folder.Begin(kernel.get(), &Hard());
            const size_t sizes[] = {1, 7, 256, 300, 1000, 3};
            for (size_t i = 0, b = 0; i < hits.size(); ++b) {
                if (i == half) {
                    if (folded)
                        folder.ChannelChanged(1);
                    Hard().SetChannelGain(10, 1);
                }
                const size_t end = std::min({hits.size(), i + sizes[b % std::size(sizes)], i < half ? half : hits.size()});
                if (folded) {
                    folder.FoldBlock(hits.data() + i, end - i, 3, got.data() + i);
                } else {
                    for (size_t j = i; j < end; ++j) {
                        TAG_EV_DATA_OUT& h = hits[j];
                        if (h.wChannel < channels && h.wChannel < kernel->GetTableChannels())
                            ++kernel->m_pHitCounts[h.wChannel];
                        expected[j] = {uint32_t(zk::records::ExtractData(h, 5)), zk::records::ExtractData(h, 15),
                                       zk::records::ExtractData(h, 16),
                                       uint32_t(zk::records::ExtractData(h, 17)), kernel->ConvertEnergy(&h),
                                       Hard().Calc_Exact_Ener_J(&h)};
                        kernel->UpdateMinMaxStorages(&h, 3);
                    }
                }
                i = end;
            }
            folder.Flush();
            std::vector<uint8_t> out(sizeof kernel->m_dHitStat + sizeof kernel->m_nHitStat);
            std::memcpy(out.data(), kernel->m_dHitStat, sizeof kernel->m_dHitStat);
            std::memcpy(out.data() + sizeof kernel->m_dHitStat, kernel->m_nHitStat, sizeof kernel->m_nHitStat);
            const size_t table = kernel->GetTableChannels();
            const auto* counts = reinterpret_cast<const uint8_t*>(kernel->m_pHitCounts);
            out.insert(out.end(), counts, counts + table * sizeof(UINT));
            const auto* times = reinterpret_cast<const uint8_t*>(kernel->m_pLastHitTime);
            out.insert(out.end(), times, times + table * sizeof(TAG_AETIME));
            return out;
        };
        const std::vector<uint8_t> direct = run(false);
        EXPECT_TRUE(run(true) == direct);
        EXPECT_GT(kernel->m_pHitCounts[1], 100u);
        size_t differing = 0;
        for (size_t i = 0; i < hits.size(); ++i)
            if (std::memcmp(&expected[i].nAmp, &got[i].nAmp, sizeof(uint32_t)) != 0 ||
                std::memcmp(&expected[i].dDuration, &got[i].dDuration, sizeof(double)) != 0 ||
                std::memcmp(&expected[i].dRise, &got[i].dRise, sizeof(double)) != 0 ||
                expected[i].nCounts != got[i].nCounts ||
                std::memcmp(&expected[i].dEnergy, &got[i].dEnergy, sizeof(double)) != 0 ||
                std::memcmp(&expected[i].dJoules, &got[i].dJoules, sizeof(double)) != 0)
                ++differing;
        EXPECT_EQ(differing, 0u);
    }
}

TEST(HitBlockMath, EveryFormGivesTheSingleHitFormulasValuesBitForBit)
{
    // Ordinary values and the edges the formulas treat apart: amplitude 0, energy 0, base 0 and
    // negative, durations and rise times below 1 and 0, NaN and infinite inputs, odd counts.
    std::mt19937 rng(5);
    auto m = std::make_unique<SHitBlockMath>();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double amps[] = {0.0, 1.0, 37.0, 131071.0};
    const double factors[] = {0.0, 1e-3, 0.0316, 2.5, -0.5, nan};
    const double bases[] = {1000.0, 0.0, -1000.0, 2000.0, nan, inf};
    const double energies[] = {0.0, 1.0, 3.5e9, 123456.0, nan, -2.0};
    const double times[] = {0.0, 0.25, 0.5, 1.0, 2.0, 77.5, 524287.0, nan};
    const size_t n = SHitBlockMath::kSize - 1; // an odd count: every form's tail
    for (size_t i = 0; i < n; ++i) {
        m->dAmp[i] = i % 5 == 4 ? double(rng() % 3000) : amps[rng() % std::size(amps)];
        m->dKmkV[i] = i % 3 == 2 ? double(rng() % 1000) / 7.0 : factors[rng() % std::size(factors)];
        m->dBase[i] = bases[rng() % std::size(bases)];
        m->dEnergy[i] = i % 4 == 3 ? double(rng()) : energies[rng() % std::size(energies)];
        m->dDur[i] = i % 3 == 1 ? double(rng() % 5000) * 0.25 : times[rng() % std::size(times)];
        m->dRise[i] = times[rng() % std::size(times)];
        m->dFreqNum[i] = double(rng() % 40) * (rng() % 2 ? 1000.0 : 500.0);
    }
    const auto outputs = [&] {
        std::vector<double> out;
        for (const double* a : {m->dMkV, m->dJoules, m->dRms, m->dPeakRms, m->dDurRise, m->dFreq})
            out.insert(out.end(), a, a + n);
        return out;
    };
    const auto sameBits = [](const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
    };
    m->Compute(n, SHitBlockMath::Scalar);
    const std::vector<double> scalar = outputs();
    m->Compute(n, SHitBlockMath::Sse2);
    EXPECT_TRUE(sameBits(outputs(), scalar));
    m->Compute(n, SHitBlockMath::Best);
    EXPECT_TRUE(sameBits(outputs(), scalar));

    // The one-hit form against the formulas' owners.
    size_t differing = 0;
    const auto differs = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) != 0; };
    for (size_t i = 0; i < n; ++i) {
        const double a = m->dAmp[i], k = m->dKmkV[i], F = m->dBase[i], E = m->dEnergy[i], D = m->dDur[i];
        const double mkV = a == 0.0 ? 1.0 : k * a;
        const double rms = E == 0.0 ? 1.0 : zk::hard::HitRmsMkV(E, k, D, F);
        differing += differs(m->dMkV[i], mkV);
        differing += differs(m->dJoules[i], zk::hard::EnergyJ(E, k, F));
        differing += differs(m->dRms[i], rms);
        differing += differs(m->dPeakRms[i], rms != 0.0 ? mkV / rms : 0.0);
        differing += differs(m->dDurRise[i], D / std::max(m->dRise[i], 1.0));
        differing += differs(m->dFreq[i], D == 0 ? 0.0 : m->dFreqNum[i] / D);
    }
    EXPECT_EQ(differing, 0u);
}

// ---- The location's blocks and the energy histories ---------------------------------------------------

TEST_F(Loader, TheLocationGetsBlocksOfAtMost1024Records)
{
    CStreamBuilder s;
    for (uint32_t i = 0; i < 2500; ++i) {
        TAG_EV_DATA_OUT h = MakeHit(0, kStartSec + i / 100, int32_t(i % 100 * 1000), 100);
        h.wEnergy[0] = uint16_t(100 + i % 7);
        s.Add(REC_HIT, h);
    }
    s.Add(REC_MARKER, TAG_MARKER_OUT{{kStartSec + 3, 0}, 2});
    std::vector<size_t> blocks;
    notify.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == KN_READY_NEW || w == KN_STOP_LOC)
            blocks.push_back(Data().m_arHitCount[0] * (w == KN_STOP_LOC ? 1000000 : 1) + Data().m_arMarker.size());
        return 0;
    };
    kernel->m_bFastRead = 0;
    ASSERT_TRUE(Data().OpenConfig()); // the rows of the file shown
    QFile f(s.Save(Path("local.zkd")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_EQ(kernel->D_LoadLocalData(&f, 3), 1);
    EXPECT_EQ(blocks, (std::vector<size_t>{1024, 1024, 452 * 1000000 + 1}));
    EXPECT_EQ(Count(KN_READY_LOC), 1u);
    EXPECT_EQ(Notified(KN_SEND_MARKER), std::vector<LPARAM>{3});
    // The newest energy first; the largest ten kept.
    auto energy = [&](uint16_t digit) {
        TAG_EV_DATA_OUT h = MakeHit(0, kStartSec, 0, 100);
        h.wEnergy[0] = digit;
        return kernel->Calc_Exact_Ener_J(&h);
    };
    EXPECT_DOUBLE_EQ(kernel->H_GetSkValue(1, 0), energy(100 + 2499 % 7));
    EXPECT_DOUBLE_EQ(kernel->H_GetSValue(10, 0), energy(106));
    EXPECT_DOUBLE_EQ(kernel->H_GetSkValue(7, 0), (energy(100) + energy(101) + energy(102) + energy(103) +
                                                   energy(104) + energy(105) + energy(106)) /
                                                      7);
}

// A picked event's hit without a stored gain takes the channel's last gain command before it, found
// from the command positions of the file its location windows were filled from: opening a second
// file with location windows only (no data windows scan it) must not leave the first file's.
TEST_F(Loader, ThePickedHitsGainComesFromTheFileTheLocationRead)
{
    auto gainCommand = [](uint16_t gain) {
        return TAG_CH_INFO_OUT{{kStartSec, 1}, 0, 14, {gain, 0, 0, 0, 0, 0, 0, 0}};
    };
    auto unknownGain = [](uint32_t sec) {
        TAG_EV_DATA_OUT h = MakeHit(0, sec, 0, 100);
        h.nGain = 0;
        return h;
    };
    CStreamBuilder first;
    first.Add(REC_CH_INFO, gainCommand(30));
    first.Add(REC_HIT, unknownGain(kStartSec + 1));
    CStreamBuilder second;
    for (uint32_t i = 0; i < 3; ++i)
        second.Add(REC_HIT, MakeHit(1, kStartSec + i, 0, 100));
    second.Add(REC_CH_INFO, gainCommand(40));
    second.Add(REC_HIT, unknownGain(kStartSec + 5));

    QFile a(first.Save(Path("first.zkd")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_EQ(kernel->D_UpdatePostWndMassiv(&a, 1), 1); // the first file had a data window
    ASSERT_EQ(Data().m_arrCmdPositions, std::vector<uint64_t>{first.positions[0]});

    ASSERT_TRUE(Data().OpenConfig());
    QFile b(second.Save(Path("second.zkd")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    ASSERT_EQ(kernel->D_LoadData(&b, 0, 0, nullptr, 0), 1);
    EXPECT_TRUE(Data().m_arrCmdPositions.empty()); // nothing of the first file is left
    ASSERT_TRUE(b.seek(0));
    ASSERT_EQ(kernel->D_LoadLocalData(&b, 3), 1);
    EXPECT_EQ(Data().m_arrCmdPositions, std::vector<uint64_t>{second.positions[3]});

    ASSERT_TRUE(b.seek(qint64(second.positions[4])));
    TAG_EV_DATA_OUT hit{};
    ASSERT_EQ(kernel->H_ReadDataOnPosition(&b, &hit), 1);
    EXPECT_EQ(hit.nGain, 40);
}

// ---- Oscillogram frames -------------------------------------------------------------------------------

TEST_F(Loader, OscillogramFramesAreReadWholeOrRefused)
{
    // Three frames of channel 2: 100, 300 and 50 samples.
    QByteArray file;
    std::vector<uint64_t> at;
    for (uint32_t points : {100u, 300u, 50u}) {
        TAG_SDO_FRAME f{};
        f.nChannel = 2;
        f.nOscNum = 0;
        f.nWindow = 1;
        f.nRate = 0; // a frame without a rate: the pretrigger is not added
        f.nPretrigger = 64;
        f.nPoints = points;
        f.Time = {kStartSec, 1000};
        at.push_back(uint64_t(file.size()));
        f.dwPosLow = uint32_t(file.size());
        file.append(reinterpret_cast<const char*>(&f), sizeof f);
        for (uint32_t i = 0; i < points; ++i) {
            const int16_t v = int16_t(i * 7 - 100);
            file.append(reinterpret_cast<const char*>(&v), 2);
        }
    }
    const QString path = Path("frames.osc");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    CRecorderWindow scope;
    ASSERT_NE(kernel->D_RegisterHandler(2, scope.GetSafeHwnd(), WM_USER + 7), 0u);
    kernel->m_nVelChannel[0] = 2;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    for (size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(kernel->D_LoadOSC(&f, at[i], i == 0 ? 128 : 0, 0, 0), 1);
        void* samples = nullptr;
        const DWORD n = kernel->D_GetOSCData(&samples);
        const auto* head = static_cast<const TAG_SDO_FRAME*>(kernel->D_GetOSCTemp());
        ASSERT_GE(n, head->nPoints);
        EXPECT_EQ(std::memcmp(head, file.constData() + at[i], sizeof *head), 0);
        EXPECT_EQ(std::memcmp(samples, file.constData() + at[i] + sizeof *head, head->nPoints * 2), 0);
        EXPECT_EQ(Data().m_bNextFrame, i + 1 < at.size() ? 1 : 0);
        EXPECT_EQ(Data().m_bPrevFrame, i > 0 ? 1 : 0);
        EXPECT_EQ(kernel->m_tVelNear.nMicroSec, 1000); // the rate 0 adds no pretrigger
    }
    EXPECT_EQ(scope.Count(2), 3u);
    EXPECT_TRUE(boxes.texts.isEmpty());

    // Damaged frames: an absurd sample count, a cut frame, a channel the configuration lacks.
    struct SFrameCase {
        const char* name;
        uint32_t points;
        uint32_t channel;
        qint64 cutAt;
    };
    for (const SFrameCase& c : {SFrameCase{"absurd count", 0xFFFFFFFFu, 2, -1}, SFrameCase{"cut samples", 100, 2, 200},
                                SFrameCase{"cut head", 100, 2, 100}, SFrameCase{"no such channel", 10, 999, -1},
                                SFrameCase{"empty file", 10, 2, 0}}) {
        SCOPED_TRACE(c.name);
        QByteArray bad = file.left(qint64(sizeof(TAG_SDO_FRAME)) + 200);
        TAG_SDO_FRAME h;
        std::memcpy(&h, bad.constData(), sizeof h);
        h.nPoints = c.points;
        h.nChannel = c.channel;
        bad.replace(0, sizeof h, QByteArray(reinterpret_cast<const char*>(&h), sizeof h));
        if (c.cutAt >= 0)
            bad.truncate(c.cutAt);
        {
            QFile w(path);
            ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
            w.write(bad);
        }
        boxes.Clear();
        QFile r(path);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        EXPECT_EQ(kernel->D_LoadOSC(&r, 0, 0, 0, 0), 0);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(path));
    }
}
