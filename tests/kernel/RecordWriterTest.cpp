// The data-file record writer and the oscillogram frames: the record stream with its 20480-byte
// buffer and write-out rule, the limits of a measurement (reasons 1 to 4 and their repeat forms),
// the markers, the periodic save, the copy of a data file, a disk that keeps failing, and the
// oscillogram frames (160-byte head and samples) written and announced to the windows.
#include "AcqRoadFixture.h"

#include "kernel/DataMessages.h"

#include <QFileInfo>

#include <atomic>
#include <thread>

using namespace acqtest;

namespace
{

TAG_EV_PARAM_OUT Param(uint16_t n)
{
    TAG_EV_PARAM_OUT p{};
    p.Time = TAG_AETIME{kStartSec, n};
    p.wChannel = n;
    return p;
}

// A parametric record that lives until the next call.
const TAG_EV_PARAM_OUT* ParamPtr(uint16_t n)
{
    static TAG_EV_PARAM_OUT p;
    p = Param(n);
    return &p;
}

qint64 FileSize(const QString& path)
{
    return QFileInfo(path).size();
}

} // namespace

// ---- The record buffer --------------------------------------------------------------------------

TEST_F(AcqRoad, TheBufferIsWrittenOutWholeOnceItHolds4096Words)
{
    PrepareAndStart();
    AttachDataFile();
    // 681 parametric records (6 words each) and one time marker (4 words): 4090 words.
    for (uint16_t i = 0; i < 681; ++i)
        ASSERT_TRUE(Data().WriteRecord(ParamPtr(i), zk::records::REC_PARAM));
    TAG_MARKER_OUT m{};
    ASSERT_TRUE(Data().WriteRecord(&m, zk::records::REC_MARKER));
    EXPECT_EQ(Data().m_nRecFill, 4090u);
    EXPECT_EQ(FileSize(dataFile->fileName()), 0);
    // A hit (14 words) takes it to 4104 words: one write of all of them.
    TAG_EV_DATA_OUT hit{};
    ASSERT_TRUE(Data().WriteRecord(&hit, zk::records::REC_HIT));
    EXPECT_EQ(Data().m_nRecFill, 0u);
    EXPECT_EQ(FileSize(dataFile->fileName()), 4104 * 4);

    // Kinds without whole words (and beyond the table) are refused.
    uint8_t any[128] = {};
    EXPECT_FALSE(Data().WriteRecord(any, 8));
    EXPECT_FALSE(Data().WriteRecord(any, 13));
    EXPECT_FALSE(Data().WriteRecord(nullptr, 5));

    const std::vector<SStreamRecord> file = Written();
    ASSERT_EQ(file.size(), 683u);
    EXPECT_EQ(As<TAG_EV_PARAM_OUT>(file[680].payload).wChannel, 680);
    EXPECT_EQ(file[681].kind, zk::records::REC_MARKER);
    EXPECT_EQ(file[682].kind, zk::records::REC_HIT);
}

TEST_F(AcqRoad, WithoutADataFileRecordsAreDiscardedQuietly)
{
    PrepareAndStart();
    for (uint16_t i = 0; i < 2000; ++i)
        ASSERT_TRUE(Data().WriteRecord(ParamPtr(i), zk::records::REC_PARAM));
    EXPECT_LT(Data().m_nRecFill, 4096u);
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(kernel->m_bSdoWriteFailed, 0);
}

TEST_F(AcqRoad, ADiskThatKeepsFailingNeverOverflowsTheBufferAndIsReportedOnce)
{
    PrepareAndStart();
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    kernel->D_SetDataFilePtr(&full);
    // Far more than the buffer holds.
    uint32_t kept = 0;
    for (uint16_t i = 0; i < 3000; ++i)
        kept += Data().WriteRecord(ParamPtr(i), zk::records::REC_PARAM) ? 1 : 0;
    EXPECT_LE(Data().m_nRecFill, CDataMan::kRecordBufferWords);
    EXPECT_EQ(kept, CDataMan::kRecordBufferWords / 6);
    EXPECT_EQ(kernel->m_bSdoWriteFailed, 1);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.value(0).contains(QStringLiteral("Информация о событии")));

    // A good file takes what the buffer kept, from the first record on.
    AttachDataFile("good.zkd");
    ASSERT_TRUE(Data().WriteRecord(ParamPtr(9999), zk::records::REC_PARAM));
    const std::vector<SStreamRecord> file = Written();
    ASSERT_EQ(file.size(), size_t(kept) + 1);
    EXPECT_EQ(As<TAG_EV_PARAM_OUT>(file[0].payload).wChannel, 0);
    EXPECT_EQ(As<TAG_EV_PARAM_OUT>(file[kept - 1].payload).wChannel, kept - 1);
    EXPECT_EQ(As<TAG_EV_PARAM_OUT>(file[kept].payload).wChannel, 9999);
    EXPECT_EQ(boxes.texts.size(), 1);
}

// ---- Batches of the road ----------------------------------------------------------------------------

namespace
{

// Hits on channels 1 to 4 over one interval, with the averaged records of channel 1 halfway when
// asked.
CRecordStream HitStream(uint32_t hits, bool averages = true)
{
    CRecordStream s;
    for (uint32_t i = 0; i < hits; ++i) {
        s << Hit(uint16_t(1 + i % 4), 100 + i * 800 / hits, uint16_t(i % 1000), uint16_t(100 + i % 700));
        if (averages && i == hits / 2)
            s << Averages(1, 500) << Noise(1, 500, 3);
    }
    return s;
}

} // namespace

TEST_F(AcqRoad, ABatchWritesTheBytesOfRecordsWrittenOneByOne)
{
    // 700 hits (14 words each) cross the write-out threshold twice inside one batch; the averaged
    // record halfway leaves the batch's hold on the file and the next hit takes it again.
    const CRecordStream s = HitStream(700);
    PrepareAndStart();
    AttachDataFile("batch.zkd");
    Feed(s);
    EXPECT_EQ(Data().m_nHits, 700u);
    // Two write-outs (293 hits; 58 hits, the averaged record and 234 hits), the rest buffered.
    EXPECT_EQ(FileSize(dataFile->fileName()), (4102 + 4107) * 4);
    Data().StopWriter();
    const QByteArray batch = ReadAll(dataFile->fileName());

    PrepareAndStart();
    AttachDataFile("single.zkd");
    for (uint32_t i = 0; i < s.count; ++i)
        Data().DispatchRecord(0, s.bytes.data() + size_t(i) * zkdrv::DRV_RECORD_SIZE);
    EXPECT_EQ(Data().m_nHits, 700u);
    Data().StopWriter();
    const QByteArray single = ReadAll(dataFile->fileName());

    ASSERT_EQ(batch.size(), 700 * 56 + 76);
    EXPECT_TRUE(batch == single);
    std::vector<SStreamRecord> records;
    ASSERT_TRUE(ParseStream(batch, &records));
    EXPECT_EQ(OfKind(records, zk::records::REC_HIT).size(), 700u);
    EXPECT_EQ(records[351].kind, zk::records::REC_AVG);
}

TEST_F(AcqRoad, TheFileLimitReachedInsideABatchDropsTheRestOfTheBatch)
{
    PrepareAndStart();
    AttachDataFile();
    Data().m_bFileLimitOn = 1;
    Data().m_nFileLimit = 20; // 20000 bytes: the second write-out (32816 bytes) reaches it
    Feed(HitStream(3000, false));
    EXPECT_EQ(Notified(KN_STOP_SYSTEM), (std::vector<LPARAM>{3}));
    EXPECT_EQ(Data().m_bStop.load(), 1);
    EXPECT_EQ(Data().m_nHits, 2 * 293u);
    const std::vector<SStreamRecord> file = Written();
    EXPECT_EQ(file.size(), 2 * 293u);
    EXPECT_EQ(FileSize(dataFile->fileName()), 2 * 4102 * 4);
}

TEST_F(AcqRoad, RecordsWrittenFromAnotherThreadDuringBatchesStayWhole)
{
    PrepareAndStart();
    AttachDataFile();
    const CRecordStream s = HitStream(500, false);
    constexpr int kBatches = 20;
    constexpr int kMarkers = 3000;
    std::thread other([this] {
        for (int i = 0; i < kMarkers; ++i) {
            TAG_MARKER_OUT m{};
            m.dwNumber = uint32_t(i);
            ASSERT_TRUE(Data().WriteRecord(&m, zk::records::REC_MARKER));
        }
    });
    for (int b = 0; b < kBatches; ++b)
        Feed(s);
    other.join();
    const std::vector<SStreamRecord> file = Written();
    EXPECT_EQ(OfKind(file, zk::records::REC_HIT).size(), size_t(kBatches) * 500);
    const std::vector<SStreamRecord> markers = OfKind(file, zk::records::REC_MARKER);
    ASSERT_EQ(markers.size(), size_t(kMarkers));
    for (int i = 0; i < kMarkers; ++i)
        ASSERT_EQ(As<TAG_MARKER_OUT>(markers[size_t(i)].payload).dwNumber, uint32_t(i));
    EXPECT_EQ(Data().m_nHits, uint32_t(kBatches) * 500);
}

// A pause flushes the files from the frame's worker while the acquisition thread may still write
// the records that arrived before it: the flush and the writes take turns on the file.
TEST_F(AcqRoad, FilesFlushedFromAnotherThreadWhileBatchesWriteStayWhole)
{
    PrepareAndStart();
    AttachDataFile();
    const CRecordStream s = HitStream(500, false);
    constexpr int kBatches = 20;
    std::atomic<bool> done{false};
    int flushes = 0;
    std::thread pauser([&] {
        do {
            CFileException e;
            int64_t length = -1;
            ASSERT_TRUE(Data().FlushWrittenFile(*dataFile, false, &e, &length));
            ASSERT_GE(length, 0);
            ++flushes;
        } while (!done.load());
    });
    for (int b = 0; b < kBatches; ++b)
        Feed(s);
    done = true;
    pauser.join();
    EXPECT_GT(flushes, 0);
    const std::vector<SStreamRecord> file = Written();
    EXPECT_EQ(OfKind(file, zk::records::REC_HIT).size(), size_t(kBatches) * 500);
    EXPECT_EQ(file.size(), OfKind(file, zk::records::REC_HIT).size());
}

// ---- Limits -------------------------------------------------------------------------------------

TEST_F(AcqRoad, TheLimitsStopOrRepeatTheMeasurementOnce)
{
    struct SCase {
        const char* what;
        int repeat;
        WPARAM code;
        LPARAM reason;
    };
    const SCase cases[] = {
        {"hits", 0, KN_STOP_SYSTEM, 1},   {"hits", 1, KN_REPEAT_SYSTEM, 2},
        {"counts", 0, KN_STOP_SYSTEM, 2}, {"counts", 1, KN_REPEAT_SYSTEM, 3},
        {"file", 0, KN_STOP_SYSTEM, 3},   {"file", 1, KN_REPEAT_SYSTEM, 4},
    };
    for (const SCase& c : cases) {
        notify.got.clear();
        PrepareAndStart();
        AttachDataFile();
        CDataMan& d = Data();
        d.m_bRepeat = c.repeat;
        d.m_bHitLimitOn = d.m_bCountsLimitOn = d.m_bFileLimitOn = 0;
        const std::string what = c.what;
        if (what == "hits") {
            d.m_bHitLimitOn = 1;
            d.m_nHitLimit = 3;
        } else if (what == "counts") {
            d.m_bCountsLimitOn = 1;
            d.m_nCountsLimit = 12; // five counts a hit: the third reaches it
        } else {
            d.m_bFileLimitOn = 1;
            d.m_nFileLimit = 100; // 100000 bytes
        }
        const int hits = what == "file" ? 3000 : 6;
        for (int i = 0; i < hits; ++i)
            Feed(Hit(1, uint32_t(100 + i % 500), 0, 500));
        const std::vector<LPARAM> posted = Notified(c.code);
        ASSERT_EQ(posted.size(), 1u) << c.what << c.repeat;
        EXPECT_EQ(posted[0], c.reason) << c.what;
        EXPECT_EQ(d.m_bStop.load(), 1);
        if (what == "hits") {
            EXPECT_EQ(d.m_nHits, 3u);
        }
        if (what == "file") {
            // Stopped at the first write-out that reached 100000 bytes.
            EXPECT_GE(FileSize(dataFile->fileName()), 100000);
            EXPECT_LT(FileSize(dataFile->fileName()), 100000 + 4 * 4096 + 64);
        }
        d.StopWriter();
    }
}

TEST_F(AcqRoad, AFileLimitBeyond4GigabytesDoesNotWrap)
{
    PrepareAndStart();
    AttachDataFile();
    Data().m_bFileLimitOn = 1;
    Data().m_nFileLimit = 4294968; // x 1000 is above 2^32
    for (int i = 0; i < 1000; ++i)
        Feed(Hit(1, uint32_t(100 + i), 0, 500));
    EXPECT_TRUE(Notified(KN_STOP_SYSTEM).empty());
    EXPECT_EQ(Data().m_bStop.load(), 0);
}

// ---- Markers, periodic save, copy -----------------------------------------------------------------

TEST_F(AcqRoad, MarkersCarryTheBlockTimeAndAFixedText)
{
    PrepareAndStart();
    AttachDataFile();
    Data().m_tBlock = TAG_AETIME{kStartSec + 42, 125};
    EXPECT_EQ(kernel->H_InsertTimeMarker(7), 42);
    QString text(80, QChar(u'Ж'));
    kernel->H_InsertMarkerText(&text, 3);
    Data().m_bDontWriteData = 1;
    EXPECT_EQ(kernel->H_InsertTimeMarker(8), 42);
    kernel->H_InsertMarkerText(&text, 4);
    Data().m_bDontWriteData = 0;

    const std::vector<SStreamRecord> file = Written();
    ASSERT_EQ(file.size(), 2u);
    const auto marker = As<TAG_MARKER_OUT>(file[0].payload);
    EXPECT_EQ(marker.Time.nSec, kStartSec + 42);
    EXPECT_EQ(marker.Time.nMicroSec, 125);
    EXPECT_EQ(marker.dwNumber, 7u);
    EXPECT_EQ(file[1].kind, zk::records::REC_MARKER_TEXT);
    const QByteArray& t = file[1].payload;
    EXPECT_EQ(As<uint32_t>(t), 3u);
    for (int i = 4; i < 4 + 67; ++i)
        ASSERT_EQ(uint8_t(t[i]), 0xC6) << i; // 'Ж' in Windows-1251
    EXPECT_EQ(t[71], 0);
}

TEST_F(AcqRoad, PeriodicSavesKeepA67SecondGridFromTheStart)
{
    PrepareAndStart(1000);
    AttachDataFile();
    CDataMan& d = Data();
    const struct {
        uint32_t t;
        bool saves;
    } steps[] = {{1066, false}, {1067, true}, {1100, false}, {1133, false}, {1140, true}, {1201, true}};
    for (const auto& s : steps) {
        d.m_bSaved = 0;
        d.AutoSave(s.t);
        EXPECT_EQ(d.m_bSaved, s.saves ? 1 : 0) << s.t;
    }
    EXPECT_EQ(d.m_nNextSaveTime, 1268u);
}

TEST_F(AcqRoad, RecordsHandledAfterTheLastBlockNeverReachTheDataFile)
{
    // The stop's last block and its last write-out are one step: the next batch the acquisition
    // thread handles (here a thread waiting for the block lock while the last block goes out)
    // finds the data file dropped, so every hit in the file was delivered in a block.
    PrepareAndStart();
    AttachDataFile();
    Feed(Hit(1, 100, 0, 500));
    std::thread late;
    bool fileSeen = true;
    notify.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == KN_STOP_LOC && !late.joinable())
            late = std::thread([&] {
                auto lock = Data().LockBlocks();
                fileSeen = Data().m_pDataFile != nullptr;
                Feed(Hit(2, 200, 0, 600));
            });
        return 0;
    };
    Data().StopAcquisition();
    ASSERT_TRUE(late.joinable());
    late.join();
    EXPECT_FALSE(fileSeen);
    const std::vector<SStreamRecord> hits = OfKind(Written(false), zk::records::REC_HIT);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(int(As<TAG_EV_DATA_OUT>(hits[0].payload).wChannel), 0);
}

TEST_F(AcqRoad, ACopyOfTheDataFileHoldsEveryRecordOrIsNotCalledSaved)
{
    PrepareAndStart();
    AttachDataFile();
    dataFile->write("HEAD", 4);
    for (uint16_t i = 0; i < 10; ++i)
        Data().WriteRecord(ParamPtr(i), zk::records::REC_PARAM);
    ASSERT_GT(Data().m_nRecFill, 0u); // still in the buffer

    QFile copy(Path("copy.zkd"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    EXPECT_EQ(kernel->D_WriteEvData(&copy), 1);
    EXPECT_EQ(kernel->D_IsUnsavedData(), 0);
    copy.close();
    // The data file goes on where it was.
    Data().WriteRecord(ParamPtr(10), zk::records::REC_PARAM);
    Data().StopWriter();
    EXPECT_EQ(ReadAll(copy.fileName()).size(), 4 + 10 * 24);
    EXPECT_EQ(ReadAll(dataFile->fileName()).left(4 + 240), ReadAll(copy.fileName()));
    EXPECT_EQ(ReadAll(dataFile->fileName()).size(), 4 + 11 * 24);

    // A destination that cannot take the data: not saved.
    PrepareAndStart();
    AttachDataFile("second.zkd");
    Data().WriteRecord(ParamPtr(1), zk::records::REC_PARAM);
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full";
    Data().m_bSaved = 1;
    EXPECT_EQ(kernel->D_WriteEvData(&full), 0);
    EXPECT_EQ(kernel->D_IsUnsavedData(), 1);
    EXPECT_FALSE(boxes.texts.isEmpty());
}

// ---- Oscillogram frames ---------------------------------------------------------------------------

namespace
{

// A kind-31 packet of n samples (big-endian) with its tail fields.
std::vector<uint8_t> OscPacket(const std::vector<int16_t>& samples, uint16_t format, uint16_t osc,
                               uint32_t ms, uint16_t us)
{
    const uint32_t n = uint32_t(samples.size());
    std::vector<uint8_t> p(2 * n + zkdrv::PKT_OSC_TAIL, 0);
    auto put16 = [&](size_t at, uint16_t v) {
        p[at] = uint8_t(v >> 8);
        p[at + 1] = uint8_t(v & 0xFF);
    };
    put16(0, uint16_t(n >> 16));
    put16(2, uint16_t(n & 0xFFFF));
    put16(4, format);
    put16(6, osc);
    put16(8, us);
    put16(10, uint16_t(ms & 0xFFFF));
    put16(12, uint16_t(ms >> 16));
    for (uint32_t i = 0; i < n; ++i)
        put16(16 + 2 * i, uint16_t(samples[i]));
    const size_t t = 2 * n;
    put16(t + 22, 345);
    for (uint16_t k = 0; k < 4; ++k)
        put16(t + 24 + 2 * k, uint16_t(0x100 + k));
    put16(t + 32, 0xAAAA);
    put16(t + 34, 0xBBBB);
    put16(t + 36, 77);
    put16(t + 38, 0x1234);
    return p;
}

} // namespace

class OscFrames : public AcqRoad
{
protected:
    void SetUp() override
    {
        AcqRoad::SetUp();
        // Oscillograph 1 of channel 1 on, recorded, 64 points.
        for (uint32_t p = 0; p < Hard().GetChannel(0)->GetProfileCount(); ++p) {
            TAGOscSettings& o = Hard().GetChannel(0)->Rec(p).Osc[0];
            o.bOn = 1;
            o.bRecord = 1;
            o.nPoints = 64;
            o.nRate = 2000;
            o.bFollowThresh = 1;
        }
        Data().m_bDontWriteSdo = 0;
        PrepareAndStart();
        Hard().m_bSdoRecording = 1; // the oscillographs run
        kernel->m_bRecordSdo = 1;
        osc = std::make_unique<QFile>(Path("run.osc"));
        ASSERT_TRUE(osc->open(QIODevice::WriteOnly));
        osc->write(QByteArray(100, 'h')); // the heads the program writes first
        kernel->D_SetSDOFilePtr(osc.get());
    }
    void Send(const std::vector<int16_t>& samples, uint32_t ms, uint16_t format = 0x80)
    {
        const std::vector<uint8_t> p = OscPacket(samples, format, 1, ms, 0);
        Data().OnNetPacket(0, (1u << 16) | 1, zkdrv::PKT_OSC, 0, uint32_t(p.size()), p.data());
    }
    std::unique_ptr<QFile> osc;
};

TEST_F(OscFrames, FramesAreWrittenByteExactAndTheLargestReachesTheWindows)
{
    std::vector<int16_t> small(64), big(64);
    for (int i = 0; i < 64; ++i) {
        small[i] = int16_t((i % 7) - 3);
        big[i] = int16_t(i * 100 - 3200);
    }
    CRecorderWindow window;
    std::vector<int16_t> shown;
    TAG_SDO_FRAME shownHead{};
    window.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w != QUERYSTART && w != VIEW_END_OF_BATCH) {
            void* p = nullptr;
            const DWORD n = kernel->D_GetOSCData(&p);
            std::memcpy(&shownHead, kernel->D_GetOSCTemp(), sizeof(shownHead));
            shown.assign(static_cast<int16_t*>(p),
                         static_cast<int16_t*>(p) + std::min<DWORD>(n, shownHead.nPoints));
        }
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(2, window.GetSafeHwnd(), WM_USER + 2), 0u);
    Data().m_nMaxSdo = 100;

    Send(big, 300);
    Send(small, 400); // a smaller peak does not replace the block's oscillogram
    osc->flush();
    const QByteArray all = ReadAll(osc->fileName());
    ASSERT_EQ(all.size(), 100 + 2 * (160 + 128));
    TAG_SDO_FRAME first;
    std::memcpy(&first, all.constData() + 100, sizeof(first));
    EXPECT_EQ(first.nChannel, 0u);
    EXPECT_EQ(first.nPoints, 64u);
    EXPECT_EQ(first.dwPosLow, 100u);
    EXPECT_EQ(first.dwPosHigh, 0u);
    EXPECT_EQ(first.Time.nSec, kStartSec);
    EXPECT_EQ(first.Time.nMicroSec, 300000);
    EXPECT_EQ(first.wTail[0], 0x100);
    EXPECT_EQ(first.wTail[3], 0x103);
    EXPECT_EQ(first.wTail2[0], 0xAAAA);
    EXPECT_EQ(first.wTail2[1], 0xBBBB);
    EXPECT_EQ(first.nPretrigger, 77u);
    EXPECT_EQ(first.nThreshADC, 345u | (1u << 16)); // bit 0 of the word at 90 is bit 16
    EXPECT_EQ(std::memcmp(all.constData() + 100 + 160, big.data(), 128), 0);
    TAG_SDO_FRAME second;
    std::memcpy(&second, all.constData() + 100 + 288, sizeof(second));
    EXPECT_EQ(second.dwPosLow, 388u);
    EXPECT_EQ(std::memcmp(all.constData() + 388 + 160, small.data(), 128), 0);
    EXPECT_EQ(Notified(KN_UPDATE_SDO_NUM), (std::vector<LPARAM>{0, 1}));
    EXPECT_EQ(kernel->D_IsUnsavedSDO(), 1);

    // The block's oscillogram notice: the larger one, its head as written.
    Data().CompleteBlock(0);
    ASSERT_EQ(shown.size(), 64u);
    EXPECT_EQ(shown, big);
    EXPECT_EQ(std::memcmp(&shownHead.Time, &first.Time, sizeof(TAG_AETIME)), 0);
}

TEST_F(OscFrames, TheMaximumAndTheCountLimitEndTheRecording)
{
    std::vector<int16_t> s(64, 5);
    Data().m_nMaxSdo = 3;
    for (int i = 0; i < 5; ++i)
        Send(s, uint32_t(100 + i));
    EXPECT_EQ(Notified(KN_UPDATE_SDO_NUM), (std::vector<LPARAM>{0, 1, 2}));
    EXPECT_EQ(kernel->m_bRecordSdo, 0u);
    osc->flush();
    EXPECT_EQ(ReadAll(osc->fileName()).size(), 100 + 3 * (160 + 128));

    // A count limit of 10: the eleventh is not written and the measurement stops once.
    for (int repeat = 0; repeat < 2; ++repeat) {
        notify.got.clear();
        Data().m_bStop = 0;
        Data().m_nSdoWritten = 0;
        Data().m_nMaxSdo = 100;
        Data().m_bSdoLimitOn = 1;
        Data().m_nSdoLimit = 10;
        Data().m_bRepeat = repeat;
        kernel->m_bRecordSdo = 1;
        for (int i = 0; i < 10; ++i)
            Send(s, uint32_t(200 + i));
        EXPECT_EQ(Data().m_nSdoWritten, 10u);
        EXPECT_TRUE(Notified(KN_STOP_SYSTEM).empty());
        Send(s, 300);
        EXPECT_EQ(Data().m_nSdoWritten, 10u);
        const std::vector<LPARAM> posted = Notified(repeat ? KN_REPEAT_SYSTEM : KN_STOP_SYSTEM);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0], repeat ? 5 : 4);
    }
}

TEST_F(OscFrames, OscillogramsOutsideTheRunningOscillographAreIgnored)
{
    Hard().m_bSdoRecording = 0;
    Send(std::vector<int16_t>(64, 9), 100);
    EXPECT_EQ(Data().m_pOscPeak[0], 0u);
    // A packet claiming more samples than it carries.
    Hard().m_bSdoRecording = 1;
    std::vector<uint8_t> p = OscPacket(std::vector<int16_t>(64, 9), 0x80, 1, 100, 0);
    p[2] = 0x10; // n = 0x1040
    Data().OnNetPacket(0, (1u << 16) | 1, zkdrv::PKT_OSC, 0, uint32_t(p.size()), p.data());
    EXPECT_EQ(Data().m_pOscPeak[0], 0u);
}

TEST_F(OscFrames, OscillogramsReceivedWhileBlocksCompleteAreEachCountedOnce)
{
    // Reception counts on its own thread while the acquisition thread completes blocks and rolls
    // the interval statistics over: every oscillogram is counted in exactly one interval.
    kernel->SetNotifyWnd(nullptr, 0); // the completing thread sends to no window of this thread
    Data().m_nMaxSdo = 1000;
    const int kSent = 200;
    std::atomic<bool> sending{true};
    int32_t counted = 0;
    std::thread blocks([&] {
        while (sending.load()) {
            auto lock = Data().LockBlocks();
            Data().CompleteBlock(0);
            counted += Data().m_pPrevStat[0].nOscCount;
        }
    });
    const std::vector<int16_t> s(64, 5);
    for (int i = 0; i < kSent; ++i)
        Send(s, uint32_t(100 + i));
    sending = false;
    blocks.join();
    Data().CompleteBlock(0);
    counted += Data().m_pPrevStat[0].nOscCount;
    EXPECT_EQ(counted, kSent);
}

TEST(SdoSamples, GainCodedSamplesDecode)
{
    EXPECT_EQ(zk::records::DecodeSdoSample(int16_t(0x0007), true), 16);
    EXPECT_EQ(zk::records::DecodeSdoSample(int16_t(0xFFFD), true), -2);
    EXPECT_EQ(zk::records::DecodeSdoSample(int16_t(0xFFFD), false), -3);
}
