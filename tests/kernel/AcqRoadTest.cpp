// The record dispatch and the record handlers, fed with driver records built byte by byte: what
// reaches the storages, the block notices and the data file, what is dropped and why, the
// confirmations that pass before the admission rules, and the network packets that carry the same
// records.
#include "AcqRoadFixture.h"

#include "kernel/DataMessages.h"
#include "kernel/OrveskApp.h"

#include <QCoreApplication>

using namespace acqtest;

namespace
{

// The hits the storages hold for a channel in the current block.
std::vector<TAG_EV_DATA_OUT> Stored(const CDataMan& dm, uint32_t c)
{
    std::vector<TAG_EV_DATA_OUT> out;
    if (c < dm.m_arHitCount.size())
        out.assign(dm.m_arHitBuf[c], dm.m_arHitBuf[c] + dm.m_arHitCount[c]);
    return out;
}

uint32_t StoredTotal(const CDataMan& dm)
{
    uint32_t n = 0;
    for (uint32_t c : dm.m_arHitCount)
        n += c;
    return n;
}

} // namespace

// ---- Hits ---------------------------------------------------------------------------------------

TEST_F(AcqRoad, AHitBecomesAKernelHitInTheStorageAndTheDataFile)
{
    PrepareAndStart();
    AttachDataFile();
    zkdrv::DrvHitRecord r = Hit(3, 1500, 250, 800, 0, 3, 7); // rise within duration 1 + 2
    r.cGain = -2;
    r.bFlags = 0x20 | 0x10 | 0x40 | 0x08 | 0x02 | 0x01;
    r.wExt = 0x1234; // a board's extension word means nothing
    Feed(r);

    const std::vector<TAG_EV_DATA_OUT> hits = Stored(Data(), 2);
    ASSERT_EQ(hits.size(), 1u);
    const TAG_EV_DATA_OUT& h = hits[0];
    EXPECT_EQ(h.wChannel, 2);
    EXPECT_EQ(h.Time.nSec, kStartSec + 1);
    EXPECT_EQ(h.Time.nMicroSec, 500250);
    EXPECT_EQ(h.bSubMicro, 0);
    EXPECT_EQ(h.wAmp, 800);
    EXPECT_EQ(h.wDuration, 1); // a duration of 0 is stored as 1
    EXPECT_EQ(h.wRiseTime, 3);
    EXPECT_EQ(h.wFlags, 0);
    EXPECT_EQ(h.wCounts, 7);
    EXPECT_EQ(h.wEnergy[0], 10);
    EXPECT_EQ(h.wEnergy[1], 20);
    EXPECT_EQ(h.wFlagsA, 3);
    EXPECT_EQ(h.wFlagsB, 15);
    EXPECT_EQ(h.nGain, Hard().GetChannelGainOffset(2) - 2);
    EXPECT_EQ(h.nResult[0], HIT_NO_VALUE);
    EXPECT_EQ(h.nResult[2], HIT_NO_VALUE);
    EXPECT_EQ(kernel->D_IsUnsavedData(), 1);
    EXPECT_EQ(Data().m_nHits, 1u);

    const std::vector<SStreamRecord> file = Written();
    ASSERT_EQ(file.size(), 1u);
    EXPECT_EQ(file[0].kind, zk::records::REC_HIT);
    EXPECT_EQ(std::memcmp(file[0].payload.constData(), &h, sizeof(h)), 0);
}

TEST_F(AcqRoad, HitsThatBreakARuleAreDroppedAndTheWalkGoesOn)
{
    struct SCase {
        const char* what;
        std::function<void(zkdrv::DrvHitRecord&)> change;
    };
    const SCase cases[] = {
        {"unknown channel", [](zkdrv::DrvHitRecord& r) { r.head.wChannel = 9; }},
        {"unknown module", [](zkdrv::DrvHitRecord& r) { r.head.wModule = 2; }},
        {"amplitude beyond full scale", [](zkdrv::DrvHitRecord& r) { r.wAmplitude = 0xFFFF; }},
        {"rise time beyond the duration", [](zkdrv::DrvHitRecord& r) { r.wRise = r.wDuration + 3; }},
        {"time far from the block", [](zkdrv::DrvHitRecord& r) { SetTime(r.head, 2001, 0); }},
    };
    PrepareAndStart();
    for (const SCase& c : cases) {
        zkdrv::DrvHitRecord bad = Hit(1, 900, 0, 500);
        c.change(bad);
        CRecordStream s;
        s << bad << Hit(1, 950, 0, 500);
        const uint32_t before = StoredTotal(Data());
        Feed(s);
        EXPECT_EQ(StoredTotal(Data()), before + 1) << c.what;
    }
    // A rise time of exactly two more than the duration still passes.
    zkdrv::DrvHitRecord edge = Hit(1, 990, 0, 500);
    edge.wRise = uint16_t(edge.wDuration + 2);
    const uint32_t before = StoredTotal(Data());
    Feed(edge);
    EXPECT_EQ(StoredTotal(Data()), before + 1);
}

TEST_F(AcqRoad, RecordsBeforeTheStartOrWhileStoppedAreDropped)
{
    ASSERT_TRUE(Data().QueryStart());
    // Prepared, not started: no start time yet.
    Hard().m_bRunning = 1;
    Feed(Hit(1, 10, 0, 500));
    EXPECT_EQ(StoredTotal(Data()), 0u);
    // Stopped: the handler reports the state rule.
    Hard().m_bRunning = 0;
    Data().m_tStart = Data().m_tBlock = TAG_AETIME{kStartSec, 0};
    const zkdrv::DrvHitRecord r = Hit(1, 10, 0, 500);
    EXPECT_EQ(Data().OnHitRecord(0, reinterpret_cast<const uint8_t*>(&r)), 0u);
    // Running but the stop flag set by a limit.
    Hard().m_bRunning = 1;
    Data().m_bStop = 1;
    EXPECT_EQ(Data().OnHitRecord(0, reinterpret_cast<const uint8_t*>(&r)), 0u);
    Data().m_bStop = 0;
    EXPECT_EQ(Data().OnHitRecord(0, reinterpret_cast<const uint8_t*>(&r)), 32u);
    EXPECT_EQ(StoredTotal(Data()), 1u);
}

TEST_F(AcqRoad, WhilePausedAHitWithoutAmplitudeIsDropped)
{
    PrepareAndStart();
    Hard().m_bPaused = 1;
    Feed(Hit(1, 100, 0, 0));
    EXPECT_EQ(StoredTotal(Data()), 0u);
    Feed(Hit(1, 100, 0, 5));
    EXPECT_EQ(StoredTotal(Data()), 1u);
    Hard().m_bPaused = 0;
    Feed(Hit(1, 100, 0, 0));
    EXPECT_EQ(StoredTotal(Data()), 2u);
}

TEST_F(AcqRoad, NetworkModulesStampTheStartNumberAndTheirTimeInTenthsOfAMicrosecond)
{
    MakeNetworkModules(0x8001 | 0x1001);
    PrepareAndStart();
    Hard().m_nStartCounter = 3;
    const uint16_t number = Hard().GetStartNumber();
    auto hit = [](uint16_t start, uint64_t tenths) {
        zkdrv::DrvHitRecord r = Hit(1, 0, 0, 300);
        const uint64_t ticks = tenths >> 16;
        r.head.wTimeLow = uint16_t(tenths & 0xFFFF);
        r.head.wTickLow = uint16_t(ticks & 0xFFFF);
        r.head.wTickHigh = uint16_t(ticks >> 16);
        r.wExt = uint16_t((start << 13) | (2 << 10)); // start number, time-quantum code 2
        return r;
    };
    // 1.2345678 s after the start.
    Feed(hit(number, 12345678));
    const uint16_t other = uint16_t(number % 7 + 1);
    Feed(hit(other, 12345679)); // an earlier start's hit
    const std::vector<TAG_EV_DATA_OUT> hits = Stored(Data(), 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Time.nSec, kStartSec + 1);
    EXPECT_EQ(hits[0].Time.nMicroSec, 234567);
    EXPECT_EQ(hits[0].bSubMicro, 80);
    EXPECT_EQ(zk::records::StartNumber(hits[0].wFlags), number);
}

TEST_F(AcqRoad, UnknownTypesAreSkippedAndTheStrideIsReadForEveryStep)
{
    PrepareAndStart();
    zkdrv::DrvHitRecord odd = Hit(1, 100, 0, 500);
    odd.head.wType = 0xAF05;
    zkdrv::DrvHitRecord radioless = Hit(1, 100, 0, 500);
    radioless.head.wType = 0xAF91;
    CRecordStream s;
    s << Hit(1, 100, 0, 500) << odd << radioless << Hit(2, 100, 0, 500);
    Feed(s);
    EXPECT_EQ(Stored(Data(), 0).size(), 1u);
    EXPECT_EQ(Stored(Data(), 1).size(), 1u);

    // A stride of 48 bytes: the records lie 48 bytes apart.
    kernel->H_SetDataSize(48);
    std::vector<uint8_t> wide(48 * 3 + 32, 0);
    for (int i = 0; i < 3; ++i) {
        const zkdrv::DrvHitRecord r = Hit(uint16_t(3 + i), 100, 0, 500);
        std::memcpy(wide.data() + 48 * i, &r, sizeof(r));
    }
    Data().DispatchRecords(0, wide.data(), uint32_t(wide.size()), 3);
    for (uint32_t c = 2; c < 5; ++c)
        EXPECT_EQ(Stored(Data(), c).size(), 1u) << c;
    // A count beyond the buffer is walked only as far as the buffer reaches.
    kernel->H_SetDataSize(32);
    Data().DispatchRecords(0, wide.data(), uint32_t(wide.size()), 1000000);
}

// ---- The channel table ------------------------------------------------------------------------------

TEST_F(AcqRoad, HitsFindTheirChannelAtUnusualAddressesAsTheHardwareManagerDoes)
{
    // Channel 0 on device 0xFFFF as number 300, channel 1 as number 0 of device 0, channels 2 and 3
    // with one address (channel 2 answers), channel 4 on input line 16; the others as made.
    struct SPlace {
        uint32_t channel;
        uint16_t input;
        uint32_t address;
    };
    const SPlace places[] = {
        {0, 0, 0xFFFF012C}, {1, 0, 0x00000000}, {2, 0, 0x00050002}, {3, 0, 0x00050002}, {4, 16, 0x00010001},
    };
    for (const SPlace& p : places) {
        CChannel* ch = Hard().GetChannel(p.channel);
        for (uint32_t k = 0; k < ch->GetProfileCount(); ++k) {
            zk::hard::SetChannelAddress(ch->Rec(k), p.address);
            ch->Rec(k).nInput = p.input;
        }
    }
    PrepareAndStart();
    struct SQuery {
        uint32_t input;
        uint32_t address;
    };
    const SQuery queries[] = {
        {0, 0xFFFF012C}, {0, 0x00000000}, {0, 0x00050002}, {16, 0x00010001}, {0, 0x00010006},
        // Nobody: the old address of channel 0, another number of device 5, another input line.
        {0, 0x00010001}, {0, 0x00050001}, {1, 0x00010006}, {16, 0x00010002},
    };
    for (const SQuery& q : queries) {
        uint32_t expected = 0;
        const bool known = Hard().FindChannel(q.input, q.address, &expected) != nullptr;
        zkdrv::DrvHitRecord r = Hit(uint16_t(q.address & 0xFFFF), 100, 0, 500, 100, 20, 5, uint16_t(q.address >> 16));
        std::vector<uint8_t> buffer(2 * zkdrv::DRV_RECORD_SIZE, 0);
        std::memcpy(buffer.data(), &r, sizeof(r));
        const std::vector<uint32_t> before = Data().m_arHitCount;
        Data().DispatchRecords(q.input, buffer.data(), uint32_t(buffer.size()), 1);
        for (uint32_t c = 0; c < before.size(); ++c)
            EXPECT_EQ(Data().m_arHitCount[c] - before[c], known && c == expected ? 1u : 0u)
                << "input " << q.input << " address " << std::hex << q.address << " channel " << c;
    }
    EXPECT_EQ(Stored(Data(), 2).size(), 1u);
    EXPECT_TRUE(Stored(Data(), 3).empty());
}

TEST_F(AcqRoad, ChannelValuesReachTheHitRulesAtTheStartAtEachBlockAndWhenTheShownChannelsChange)
{
    PrepareAndStart();
    // The full scale of channel 1 shrinks while measuring: the road takes it with the next block.
    Hard().GetChannel(0)->m_Caps.nAdcRange = 1000; // a limit of 500
    CRecordStream first;
    first << Averages(1, 1000) << Noise(1, 1000, 0) << Averages(1, 2000) << Noise(1, 2000, 0);
    Feed(first);
    ASSERT_EQ(Notified(KN_READY_NEW).size(), 1u);
    Feed(Hit(1, 2100, 0, 700));
    EXPECT_TRUE(Stored(Data(), 0).empty());
    Feed(Hit(1, 2100, 0, 400));
    EXPECT_EQ(Stored(Data(), 0).size(), 1u);
    // And with a start (the continuation after a pause starts acquisition again).
    Hard().GetChannel(0)->m_Caps.nAdcRange = 2000;
    ASSERT_TRUE(Data().StartAcquisition());
    Feed(Hit(1, 2200, 0, 700));
    EXPECT_EQ(Stored(Data(), 0).size(), 2u);

    // A hidden channel's hits stay out of the arrival list from the notice of the change on.
    const uint32_t listed = Data().m_nArrivalCount;
    Hard().ShowChannel(0);
    ASSERT_EQ(Hard().IsShowedChannel(0), 0);
    kernel->D_UpdateShowChannel();
    Feed(Hit(1, 2300, 0, 300));
    EXPECT_EQ(Stored(Data(), 0).size(), 3u);
    EXPECT_EQ(Data().m_nArrivalCount, listed);
    Feed(Hit(2, 2300, 0, 300));
    EXPECT_EQ(Data().m_nArrivalCount, listed + 1);
}

// ---- Averages, noise and the block --------------------------------------------------------------

TEST_F(AcqRoad, AveragesAndNoiseCompleteBlocksWhoseValuesTheWindowsRead)
{
    PrepareAndStart();
    AttachDataFile();
    CRecorderWindow view;
    struct SSeen {
        double events[2];
        double lost[2];
        uint32_t stored[2];
    };
    std::vector<SSeen> seen;
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            const double* e = kernel->D_GetAvgEvents(0);
            const double* l = kernel->D_GetLostEvents(0);
            seen.push_back({{e[0], e[1]}, {l[0], l[1]}, {Data().m_arHitCount[0], Data().m_arHitCount[1]}});
        }
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1), 0u);

    // Interval 1: three hits on channel 1, one on channel 2; the interval's records at 1000 ms.
    CRecordStream s;
    s << Hit(1, 200, 0, 500) << Hit(1, 400, 0, 500) << Hit(2, 600, 0, 500) << Hit(1, 800, 0, 500);
    s << Averages(1, 1000) << Noise(1, 1000, 3) << Averages(2, 1000) << Noise(2, 1000, 1, 4);
    // Interval 2: two hits on channel 2; its records at 2000 ms open the next block.
    s << Hit(2, 1300, 0, 500) << Hit(2, 1700, 0, 500);
    s << Averages(1, 2000) << Noise(1, 2000, 0) << Averages(2, 2000) << Noise(2, 2000, 2);
    Feed(s);

    ASSERT_EQ(seen.size(), 1u);
    // The block's values are those of the interval records that arrived in it.
    EXPECT_EQ(seen[0].events[0], 3.0);
    EXPECT_EQ(seen[0].events[1], 1.0);
    EXPECT_EQ(seen[0].lost[1], 4.0);
    // The block holds every hit since the start (the first interval records only set its time).
    EXPECT_EQ(seen[0].stored[0], 3u);
    EXPECT_EQ(seen[0].stored[1], 3u);
    EXPECT_EQ(Notified(KN_READY_NEW).size(), 1u);
    EXPECT_EQ(Data().m_tBlock.nSec, kStartSec + 2);

    // Four hits, then the two averaged records of interval 1, two hits, and the two of interval 2.
    const std::vector<SStreamRecord> file = Written();
    std::vector<uint16_t> kinds;
    for (const SStreamRecord& r : file)
        kinds.push_back(r.kind);
    EXPECT_EQ(kinds, (std::vector<uint16_t>{5, 5, 5, 5, 4, 4, 5, 5, 4, 4}));
    const auto avg = As<TAG_EV_AVG_OUT>(file[5].payload);
    EXPECT_EQ(avg.wChannel, 1);
    EXPECT_EQ(avg.Time.nSec, kStartSec + 1);
    EXPECT_EQ(avg.wHits, 1);
    EXPECT_EQ(avg.wLostHits, 4);
    EXPECT_EQ(zk::records::OldAverages(avg).dwAmp, 300u);
    EXPECT_EQ(avg.dEnergy, 1000.0);
}

// The stop hands over the last block and closes the files; records the devices send while they are
// being stopped open no block the data file would not hold.
TEST_F(AcqRoad, AfterTheStopsLastBlockNoRecordOpensABlock)
{
    PrepareAndStart();
    AttachDataFile();
    CRecorderWindow view;
    int blocks = 0;
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        blocks += w == VIEW_BLOCK_READY;
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1), 0u);
    CRecordStream s;
    s << Hit(1, 200, 0, 500) << Averages(1, 1000) << Averages(2, 1000);
    Feed(s);
    ASSERT_EQ(blocks, 0);
    Data().StopAcquisition();
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(Notified(KN_STOP_LOC).size(), 1u);
    // The devices still run: an interval later their records arrive.
    CRecordStream late;
    late << Hit(1, 1500, 0, 500) << Averages(1, 2000) << Averages(2, 2000);
    Feed(late);
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(Notified(KN_READY_NEW).size(), 0u);
    // The file holds the hit the last block delivered, not the late one.
    EXPECT_EQ(OfKind(Written(false), zk::records::REC_HIT).size(), 1u);
}

// However the measurement ends (the operator's stop, a hit, counts or time limit, with repeat or
// without), the hits the data file holds are the hits the blocks delivered: in the block buffers the
// main frame reads at each block notice and in the interval rows the windows read, every one once.
// A limit ends the road inside a block; the stop that follows completes that block as the
// operator's stop does, tells the location its end once and posts no stop or repeat of its own.
struct SEndCase {
    const char* name;
    int hitLimit, countsLimit; // limits on (0: off)
    LONG axisSeconds;          // time limit on an axis of so many 1 s intervals (0: off)
    int repeat;
    std::vector<double> written; // hits of channels 1-3 in the data file
    size_t blocks;               // block notices before the stop
    std::vector<LPARAM> stops, repeats;
};

void PrintTo(const SEndCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeasurementEnd : public AcqRoad, public ::testing::WithParamInterface<SEndCase>
{
};

TEST_P(MeasurementEnd, EveryWrittenHitIsDeliveredInABlockOnce)
{
    const SEndCase& c = GetParam();
    UINT limits[4] = {UINT(c.hitLimit), UINT(c.countsLimit), 100, 10};
    kernel->D_SetMeasType(limits);
    kernel->D_SetIsType(c.axisSeconds != 0, c.hitLimit != 0, c.countsLimit != 0, 0, 0);
    kernel->D_SetRepeat(c.repeat);
    if (c.axisSeconds != 0)
        kernel->D_SetRealLimitTime(0, c.axisSeconds - 1, 1000000);
    PrepareAndStart();
    AttachDataFile();

    std::vector<double> inBuffers(3, 0), inRows(3, 0);
    size_t blocks = 0;
    CRecorderWindow view;
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            ++blocks;
            for (uint32_t ch = 0; ch < 3; ++ch)
                inRows[ch] += kernel->D_GetAvgEvents(0)[ch];
        }
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1), 0u);
    notify.onMessage = [&](UINT m, WPARAM w, LPARAM) -> LRESULT {
        if (m == kNotifyMsg && (w == KN_READY_NEW || w == KN_STOP_LOC))
            for (uint32_t ch = 0; ch < 3; ++ch)
                inBuffers[ch] += Data().m_arHitCount[ch];
        return 0;
    };

    CRecordStream s;
    s << Hit(1, 200, 0, 500) << Hit(1, 400, 0, 500);
    s << Averages(1, 1000) << Noise(1, 1000, 2) << Averages(2, 1000) << Noise(2, 1000, 0) << Averages(3, 1000)
      << Noise(3, 1000, 0);
    s << Hit(1, 1300, 0, 500) << Hit(2, 1500, 0, 500) << Hit(3, 1200, 0, 500);
    // The first report of 2000 ms completes the first block.
    s << Averages(1, 2000) << Noise(1, 2000, 1) << Averages(2, 2000) << Noise(2, 2000, 1) << Averages(3, 2000)
      << Noise(3, 2000, 1);
    s << Hit(1, 2100, 0, 500) << Hit(2, 2300, 0, 500) << Hit(3, 2200, 0, 500) << Hit(1, 2600, 0, 500);
    s << Averages(1, 3000) << Noise(1, 3000, 2) << Averages(2, 3000) << Noise(2, 3000, 1) << Averages(3, 3000)
      << Noise(3, 3000, 1);
    s << Hit(1, 3100, 0, 500) << Hit(2, 3400, 0, 500);
    Feed(s);
    EXPECT_EQ(blocks, c.blocks);

    Data().StopAcquisition();
    EXPECT_EQ(blocks, c.blocks + 1);
    EXPECT_EQ(Notified(KN_STOP_LOC).size(), 1u);
    EXPECT_EQ(Notified(KN_STOP_SYSTEM), c.stops);
    EXPECT_EQ(Notified(KN_REPEAT_SYSTEM), c.repeats);

    std::vector<double> written(3, 0);
    for (const SStreamRecord& r : OfKind(Written(false), zk::records::REC_HIT))
        written.at(As<TAG_EV_DATA_OUT>(r.payload).wChannel) += 1;
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(inBuffers, written);
    EXPECT_EQ(inRows, written);

    // A second stop delivers nothing more.
    Data().StopAcquisition();
    EXPECT_EQ(blocks, c.blocks + 1);
    EXPECT_EQ(Notified(KN_STOP_LOC).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    AcqRoad, MeasurementEnd,
    ::testing::Values(SEndCase{"Operator", 0, 0, 0, 0, {6, 3, 2}, 2, {}, {}},
                      // The stop's last block is the axis's last: the measurement ends once.
                      SEndCase{"OperatorAtTheAxisEnd", 0, 0, 3, 1, {6, 3, 2}, 2, {}, {}},
                      // The 7th hit (5 counts each) falls in the block after the first.
                      SEndCase{"Hits", 7, 0, 0, 0, {4, 2, 1}, 1, {1}, {}},
                      SEndCase{"HitsRepeat", 7, 0, 0, 1, {4, 2, 1}, 1, {}, {2}},
                      SEndCase{"Counts", 0, 35, 0, 0, {4, 2, 1}, 1, {2}, {}},
                      // The second block ends the axis at channel 1's report of 3000 ms; the
                      // records after it are dropped.
                      SEndCase{"Time", 0, 0, 2, 0, {5, 2, 2}, 2, {0}, {}}),
    [](const ::testing::TestParamInfo<SEndCase>& info) { return std::string(info.param.name); });

// A device reports an interval only when it has ended: the stop's last block takes the hits of the
// interval the stop cut short (and of an interval a channel had not reported yet), so that the rows
// of all blocks count every hit of the data file once. No block is added for them.
TEST_F(AcqRoad, TheStopsLastBlockCountsTheHitsOfTheIntervalItCutShort)
{
    PrepareAndStart();
    AttachDataFile();
    CRecorderWindow view;
    std::vector<std::vector<double>> rows; // hits of channels 1-3 in each block
    std::vector<double> amp;               // channel 1's mean amplitude in each block
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            const double* e = kernel->D_GetAvgEvents(0);
            rows.push_back({e[0], e[1], e[2]});
            amp.push_back(kernel->D_GetAvgAmp(0)[0]);
        }
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1), 0u);

    CRecordStream s;
    // Interval 1 (to 1000 ms): two hits on channel 1, then every channel's report.
    s << Hit(1, 200, 0, 500) << Hit(1, 400, 0, 500);
    s << Averages(1, 1000) << Noise(1, 1000, 2) << Averages(2, 1000) << Noise(2, 1000, 0) << Averages(3, 1000)
      << Noise(3, 1000, 0);
    // Interval 2: channels 1 and 2 report it; channel 3's report has not come when the stop comes.
    s << Hit(1, 1300, 0, 500) << Hit(2, 1500, 0, 500) << Hit(3, 1200, 0, 500);
    s << Averages(1, 2000) << Noise(1, 2000, 2) << Averages(2, 2000) << Noise(2, 2000, 1);
    // A hit of channel 1 that crossed the threshold in interval 2 and ended after its report.
    s << Hit(1, 1900, 0, 500);
    // The interval the stop cuts short.
    s << Hit(1, 2100, 0, 700) << Hit(2, 2300, 0, 500) << Hit(3, 2200, 0, 500) << Hit(1, 2600, 0, 900);
    Feed(s);
    ASSERT_EQ(rows.size(), 1u);
    Data().StopAcquisition();

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Notified(KN_STOP_LOC).size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<double>{2, 0, 0}));
    // Interval 2 as reported, with the hits after each channel's last report.
    EXPECT_EQ(rows[1], (std::vector<double>{2 + 2, 1 + 1, 0 + 2}));
    // Channel 1: the report's mean (amplitude sum 300 over 2 hits) weighed with the cut hits.
    EXPECT_DOUBLE_EQ(amp[1], (300.0 + 700.0 + 900.0) / 4);

    std::vector<double> written(3, 0);
    for (const SStreamRecord& r : OfKind(Written(false), zk::records::REC_HIT))
        written.at(As<TAG_EV_DATA_OUT>(r.payload).wChannel) += 1;
    EXPECT_EQ(written, (std::vector<double>{rows[0][0] + rows[1][0], rows[0][1] + rows[1][1], rows[0][2] + rows[1][2]}));
}

TEST_F(AcqRoad, ARecordOfTheSameIntervalKeyIsCountedOnce)
{
    PrepareAndStart();
    CRecordStream s;
    s << Averages(1, 1000) << Noise(1, 1000, 3) << Noise(1, 1000, 3);
    Feed(s);
    EXPECT_EQ(Data().m_pStat[0].nNoiseRecs, 1u);
    EXPECT_EQ(Data().m_pStat[0].nHitSum, 3u);
    EXPECT_EQ(Data().m_arAvg.size(), 1u);
}

// Three blocks in a row without a channel's records stop the measurement (reason 6), and the third
// is not completed. A continue spares only the first block that closes after it (a channel paused
// over an interval's end reports that interval with its next one): a channel that stays silent
// after a continue (a module that lost its synchronisation while paused) stops the measurement as
// it does without a pause, and so does one silent after a pause that the devices did not take.
struct SSilentCase {
    const char* name;
    uint32_t channels;     // on the board; channel 1 reports every interval from 1000 ms on
    uint32_t lastReportMs; // the other channels' last report (0: none)
    uint32_t pauseAfterMs; // the pause after the reports of this interval (0: none) ...
    uint32_t resumeMs;     // ... and the continue before those of this one
    uint32_t stopAtMs;     // the report with which the stop comes
    size_t blocks;         // blocks completed before it
    bool abandoned = false; // the devices do not take the pause (told after the next interval's reports)
};

void PrintTo(const SSilentCase& c, std::ostream* os)
{
    *os << c.name;
}

class SilentChannel : public AcqRoad, public ::testing::WithParamInterface<SSilentCase>
{
};

TEST_P(SilentChannel, ThreeBlocksWithoutAChannelsDataStopTheMeasurement)
{
    const SSilentCase& c = GetParam();
    MakeBoard(c.channels);
    PrepareAndStart();
    // Record by record up to the one that brings the stop (the stop is the frame's to make: the
    // records after it go on until then).
    uint32_t stopAtMs = 0;
    size_t blocks = 0;
    const auto feed = [&](uint32_t ms, const auto& record) {
        if (stopAtMs != 0)
            return;
        Feed(record);
        if (!Notified(KN_STOP_SYSTEM).empty()) {
            stopAtMs = ms;
            blocks = Notified(KN_READY_NEW).size();
        }
    };
    for (uint32_t ms = 1000; ms <= 12000 && stopAtMs == 0; ms += 1000) {
        if (c.abandoned && ms == c.pauseAfterMs + 2000)
            Data().PauseAbandoned();
        if (c.pauseAfterMs != 0 && ms > c.pauseAfterMs && ms < c.resumeMs)
            continue; // paused
        if (c.pauseAfterMs != 0 && ms == c.resumeMs)
            Continue();
        feed(ms, Averages(1, ms));
        feed(ms, Noise(1, ms, 1));
        for (uint16_t ch = 2; ch <= c.channels && ms <= c.lastReportMs; ++ch) {
            feed(ms, Averages(ch, ms));
            feed(ms, Noise(ch, ms, 1));
        }
        if (ms == c.pauseAfterMs && c.abandoned)
            PauseBegins();
        else if (ms == c.pauseAfterMs)
            Pause();
    }
    EXPECT_EQ(stopAtMs, c.stopAtMs);
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(Notified(KN_STOP_SYSTEM), std::vector<LPARAM>{6});
}

INSTANTIATE_TEST_SUITE_P(
    AcqRoad, SilentChannel,
    ::testing::Values(
        // Blocks 1000 and 2000 are completed without channels 2-8; block 3000 is not.
        SSilentCase{"NeverReports", 8, 0, 0, 0, 4000, 2},
        SSilentCase{"SilentAfterOneSecond", 2, 1000, 0, 0, 5000, 3},
        // Block 2000, open over the pause, is the first to close after the continue: channel 2
        // has not reported since, and it is not counted short of data there; blocks 6000, 7000
        // and 8000 are.
        SSilentCase{"SilentOverAPause", 2, 1000, 2000, 6000, 9000, 4},
        SSilentCase{"SilentAfterAContinue", 2, 2000, 2000, 6000, 9000, 4},
        // Block 2000 closes while the pause goes on; the devices do not take it, and blocks 3000,
        // 4000 and 5000 are short of channel 2's data.
        SSilentCase{"SilentOverAPauseTheDevicesDidNotTake", 2, 1000, 2000, 0, 6000, 4, true}),
    [](const ::testing::TestParamInfo<SSilentCase>& info) { return std::string(info.param.name); });

// The pause and the continue reach the channels one by one: a channel paused before an interval's
// end, or resumed after one, does not report that interval, and its next report after the continue
// counts it. A block that closes meanwhile (by the report of a channel still acquiring, or resumed
// earlier) shows nothing for it rather than its values before the pause again, and no interval's
// hits twice; however many intervals the pause or the continue takes to reach every channel, it
// stops nothing.
struct SPauseStep {
    enum EKind { Report, PauseBegins, PauseEnds, ContinueBegins, ContinueEnds } kind;
    uint16_t channel = 0;
    uint32_t ms = 0;
    uint16_t hits = 0;
};

SPauseStep Report(uint16_t channel, uint32_t ms, uint16_t hits)
{
    return SPauseStep{SPauseStep::Report, channel, ms, hits};
}

constexpr SPauseStep kPauseBegins{SPauseStep::PauseBegins};
constexpr SPauseStep kPauseEnds{SPauseStep::PauseEnds};
constexpr SPauseStep kContinueBegins{SPauseStep::ContinueBegins};
constexpr SPauseStep kContinueEnds{SPauseStep::ContinueEnds};

struct SPauseCase {
    const char* name;
    std::vector<SPauseStep> steps; // two channels
    std::vector<std::pair<double, double>> blocks; // the hits of (channel 1, channel 2) in each block
};

void PrintTo(const SPauseCase& c, std::ostream* os)
{
    *os << c.name;
}

class PausedChannel : public AcqRoad, public ::testing::WithParamInterface<SPauseCase>
{
};

TEST_P(PausedChannel, RepeatsNoValuesAndStopsNothing)
{
    const SPauseCase& c = GetParam();
    MakeBoard(2);
    PrepareAndStart();
    CRecorderWindow view;
    std::vector<std::pair<double, double>> blocks;
    view.onMessage = [&](UINT, WPARAM w, LPARAM) -> LRESULT {
        if (w == VIEW_BLOCK_READY) {
            const double* e = kernel->D_GetAvgEvents(0);
            blocks.emplace_back(e[0], e[1]);
        }
        return 0;
    };
    ASSERT_NE(kernel->D_RegisterHandler(6, view.GetSafeHwnd(), WM_USER + 1), 0u);

    for (const SPauseStep& step : c.steps) {
        switch (step.kind) {
        case SPauseStep::Report: {
            CRecordStream s;
            s << Averages(step.channel, step.ms) << Noise(step.channel, step.ms, step.hits);
            Feed(s);
            break;
        }
        case SPauseStep::PauseBegins:
            PauseBegins();
            break;
        case SPauseStep::PauseEnds:
            PauseEnds();
            break;
        case SPauseStep::ContinueBegins:
            ContinueBegins();
            break;
        case SPauseStep::ContinueEnds:
            ContinueEnds();
            break;
        }
    }

    EXPECT_EQ(blocks, c.blocks);
    EXPECT_TRUE(Notified(KN_STOP_SYSTEM).empty());
}

INSTANTIATE_TEST_SUITE_P(
    AcqRoad, PausedChannel,
    ::testing::Values(
        // Channel 1 is paused before 2 s, channel 2 after; four seconds later the continue reaches
        // channel 2 before 6 s, channel 1 after.
        SPauseCase{"PausedBeforeAndAfterAnIntervalsEnd",
                   {Report(1, 1000, 3), Report(2, 1000, 1), Report(2, 2000, 2), kPauseBegins, kPauseEnds,
                    kContinueBegins, kContinueEnds, Report(2, 6000, 4), Report(1, 7000, 5), Report(2, 7000, 6), Report(1, 8000, 7),
                    Report(2, 8000, 8)},
                   {{3, 1}, {0, 2}, {0, 4}, {5, 6}}},
        // Channel 2 is paused before its report of 2 s; channel 1 reports 2 s and 3 s, closing the
        // blocks of 1 s and 2 s, before the pause reaches it. Channel 2's report of 6 s counts
        // its hits since 1 s.
        SPauseCase{"ABlockClosedWhileTheOtherChannelIsPaused",
                   {Report(1, 1000, 3), Report(2, 1000, 5), kPauseBegins, Report(1, 2000, 4), Report(1, 3000, 6),
                    kPauseEnds, kContinueBegins, kContinueEnds, Report(1, 6000, 2), Report(2, 6000, 9), Report(1, 7000, 2),
                    Report(2, 7000, 2), Report(1, 8000, 1)},
                   {{3, 5}, {4, 0}, {6, 0}, {2, 9}, {2, 2}}},
        // The pause reaches channel 1 four intervals after channel 2: three blocks close without
        // channel 2's records.
        SPauseCase{"ARoundOverThreeIntervals",
                   {Report(1, 1000, 3), Report(2, 1000, 5), kPauseBegins, Report(1, 2000, 4), Report(1, 3000, 6),
                    Report(1, 4000, 7), Report(1, 5000, 8), kPauseEnds, kContinueBegins, kContinueEnds, Report(1, 9000, 1),
                    Report(2, 9000, 20), Report(1, 10000, 2), Report(2, 10000, 3), Report(1, 11000, 4)},
                   {{3, 5}, {4, 0}, {6, 0}, {7, 0}, {8, 0}, {1, 20}, {2, 3}}},
        // The continue reaches channel 2 an interval after channel 1: the block of 6 s closes
        // without its records, which its report of 7 s brings.
        SPauseCase{"AChannelResumedAnIntervalLate",
                   {Report(1, 1000, 3), Report(2, 1000, 5), Report(1, 2000, 4), Report(2, 2000, 6), kPauseBegins,
                    kPauseEnds, kContinueBegins, kContinueEnds, Report(1, 6000, 1), Report(1, 7000, 2), Report(2, 7000, 7),
                    Report(1, 8000, 3), Report(2, 8000, 8), Report(1, 9000, 1)},
                   {{3, 5}, {4, 6}, {1, 0}, {2, 7}, {3, 8}}},
        // The continue reaches channel 2 four intervals after channel 1: the blocks that close
        // meanwhile, and the first one after, show nothing for channel 2.
        SPauseCase{"AContinueOverThreeIntervals",
                   {Report(1, 1000, 3), Report(2, 1000, 5), kPauseBegins, kPauseEnds, kContinueBegins,
                    Report(1, 5000, 1), Report(1, 6000, 1), Report(1, 7000, 1), Report(1, 8000, 1), kContinueEnds,
                    Report(1, 9000, 1), Report(2, 9000, 9), Report(1, 10000, 2), Report(2, 10000, 3),
                    Report(1, 11000, 4)},
                   {{3, 5}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 9}, {2, 3}}}),
    [](const ::testing::TestParamInfo<SPauseCase>& info) { return std::string(info.param.name); });

// One record with a stray time (a hit, or the averages and noise of one interval of a channel) is
// dropped as it is without a pause when it comes first after a continue, however long the pause
// was: the time of the records after the pause is taken from two that agree, or from the block
// time the devices' reports move. The hits after it are kept, no interval record is lost, and a
// block completes with every interval.
struct SStrayCase {
    const char* name;
    bool pause;        // the stray comes first after a continue ...
    uint32_t resumeMs; // ... and the devices' next reports are those of this interval
    bool strayHit;     // a hit of channel 1 stamped 900 s, or an averages and noise pair
    uint32_t channels; // each reports every interval
    uint32_t hits;     // hits in the interval after the stray, 50 ms apart
};

void PrintTo(const SStrayCase& c, std::ostream* os)
{
    *os << c.name;
}

class StrayTime : public AcqRoad, public ::testing::WithParamInterface<SStrayCase>
{
};

TEST_P(StrayTime, IsDroppedAndTheRecordsAfterItAreKept)
{
    const SStrayCase& c = GetParam();
    MakeBoard(c.channels);
    PrepareAndStart();
    AttachDataFile();
    const auto reports = [&](uint32_t ms) {
        CRecordStream s;
        for (uint16_t ch = 1; ch <= c.channels; ++ch)
            s << Averages(ch, ms) << Noise(ch, ms, 1);
        return s;
    };
    Feed(reports(1000));
    Feed(reports(2000));
    const uint32_t resumeMs = c.resumeMs;
    if (c.pause) {
        Pause();
        Continue();
    }
    CRecordStream s;
    if (c.strayHit)
        s << Hit(1, 900000, 0, 500);
    else
        s << Averages(1, 900000) << Noise(1, 900000, 1);
    for (uint32_t k = 0; k < c.hits; ++k)
        s << Hit(uint16_t(1 + k % c.channels), resumeMs - 950 + 50 * k, 0, 500);
    Feed(s);
    for (uint32_t ms = resumeMs; ms <= resumeMs + 6000; ms += 1000)
        Feed(reports(ms));

    // The block of 1000 ms, the one of 2000 ms, and one for each interval after the stray.
    EXPECT_EQ(Notified(KN_READY_NEW).size(), 8u);
    EXPECT_EQ(Data().m_tBlock.nSec, kStartSec + (resumeMs + 6000) / 1000);
    EXPECT_TRUE(Notified(KN_STOP_SYSTEM).empty());
    const std::vector<SStreamRecord> file = Written();
    const std::vector<SStreamRecord> hits = OfKind(file, zk::records::REC_HIT);
    const std::vector<SStreamRecord> intervals = OfKind(file, zk::records::REC_AVG);
    EXPECT_EQ(hits.size(), c.hits);
    EXPECT_EQ(intervals.size(), c.channels * 9u);
    for (const SStreamRecord& r : hits)
        EXPECT_LT(As<TAG_EV_DATA_OUT>(r.payload).Time.nSec, kStartSec + 100);
    for (const SStreamRecord& r : intervals)
        EXPECT_LT(As<TAG_EV_AVG_OUT>(r.payload).Time.nSec, kStartSec + 100);
}

INSTANTIATE_TEST_SUITE_P(
    AcqRoad, StrayTime,
    ::testing::Values(SStrayCase{"HitWithoutAPause", false, 3000, true, 2, 10},
                      SStrayCase{"HitAfterAContinue", true, 12000, true, 2, 10},
                      SStrayCase{"PairWithoutAPause", false, 3000, false, 2, 10},
                      SStrayCase{"PairAfterAContinue", true, 12000, false, 2, 10},
                      // No hit and one channel: its own next report confirms the time.
                      SStrayCase{"PairAfterAContinueOnAQuietChannel", true, 12000, false, 1, 0},
                      // The one hit after a shorter pause lies beyond the block's window: the
                      // reports, near the channels' last ones, confirm it when they move the block.
                      SStrayCase{"PairAfterAShortPauseAndOneHit", true, 5000, false, 2, 1}),
    [](const ::testing::TestParamInfo<SStrayCase>& info) { return std::string(info.param.name); });

// The devices acquire from the start command on, while the start still waits for their
// confirmations: when the start time is taken late, their reports until then are dropped, and their
// hits up to the next report and their next reports lie farther after the start time than the time
// checks allow. They are kept (a stray hit among them is dropped).
TEST_F(AcqRoad, TheRecordsAfterALateStartAreKept)
{
    MakeBoard(2);
    PrepareAndStart();
    AttachDataFile();
    CRecordStream s;
    s << Hit(1, 11600, 0, 500) << Hit(2, 11650, 0, 500) << Hit(1, 900000, 0, 500) << Hit(2, 11700, 0, 500)
      << Hit(1, 11800, 0, 500);
    for (uint32_t ms = 12000; ms <= 14000; ms += 1000)
        for (uint16_t ch = 1; ch <= 2; ++ch)
            s << Averages(ch, ms) << Noise(ch, ms, ms == 12000 ? 2 : 0);
    Feed(s);

    // The blocks of 12 and 13 s.
    EXPECT_EQ(Notified(KN_READY_NEW).size(), 2u);
    EXPECT_TRUE(Notified(KN_STOP_SYSTEM).empty());
    const std::vector<SStreamRecord> file = Written();
    std::vector<std::pair<uint16_t, uint32_t>> kept; // (channel, milliseconds after the start)
    for (const SStreamRecord& r : OfKind(file, zk::records::REC_HIT)) {
        const auto h = As<TAG_EV_DATA_OUT>(r.payload);
        kept.emplace_back(h.wChannel, (h.Time.nSec - kStartSec) * 1000 + h.Time.nMicroSec / 1000);
    }
    EXPECT_EQ(kept, (std::vector<std::pair<uint16_t, uint32_t>>{{0, 11600}, {1, 11650}, {1, 11700}, {0, 11800}}));
    std::vector<std::pair<uint16_t, uint32_t>> intervals; // (channel, seconds after the start)
    for (const SStreamRecord& r : OfKind(file, zk::records::REC_AVG)) {
        const auto a = As<TAG_EV_AVG_OUT>(r.payload);
        intervals.emplace_back(a.wChannel, a.Time.nSec - kStartSec);
    }
    EXPECT_EQ(intervals, (std::vector<std::pair<uint16_t, uint32_t>>{{0, 12}, {1, 12}, {0, 13}, {1, 13}, {0, 14}, {1, 14}}));
}

TEST_F(AcqRoad, ParametricAndTimerRecordsReachTheBlockAndTheFile)
{
    PrepareAndStart();
    AttachDataFile();
    Hard().m_General.bServiceData = 1;
    zkdrv::DrvParamRecord p{};
    p.head.wChannel = 1;
    p.head.wModule = 1;
    p.head.wType = zkdrv::REC_PARAM;
    SetTime(p.head, 300, 0);
    p.wWeight = 2;
    p.wValue[0] = 100;
    p.wValue[3] = 7;
    zkdrv::DrvTimerRecord t{};
    t.head.wModule = 1;
    t.head.wType = zkdrv::REC_TIMER;
    t.wTimer = 0x55;
    CRecordStream s;
    s << p << t;
    Feed(s);

    ASSERT_EQ(Data().m_arParam.size(), 1u);
    EXPECT_EQ(Data().m_arParam[0].wWeight, 2);
    EXPECT_EQ(Data().m_arParam[0].wValue[0], 100);
    EXPECT_EQ(Data().m_pParamSums[0].dwWeight[3], 2u);
    EXPECT_EQ(Data().m_pParamSums[0].dwValue[3], 7u);
    // The timer table's entry 2n + 1 holds the module timer.
    TAG_TIMER_OUT entry;
    std::memcpy(&entry, Data().m_pTimerTable.get() + sizeof(TAG_TIMER_OUT), sizeof(entry));
    EXPECT_EQ(entry.bSubKind, zk::records::TIMER_MODULE);
    EXPECT_EQ(entry.wModule, 1);

    const std::vector<SStreamRecord> file = Written();
    ASSERT_EQ(file.size(), 2u);
    EXPECT_EQ(file[0].kind, zk::records::REC_PARAM);
    EXPECT_EQ(file[1].kind, zk::records::REC_TIMER);
    const auto timer = As<TAG_TIMER_OUT>(file[1].payload);
    EXPECT_EQ(timer.bDisplay, 1);
    EXPECT_EQ(std::memcmp(timer.bData, reinterpret_cast<const uint8_t*>(&t) + 8, 24), 0);
}

// ---- Commands: confirmations first ----------------------------------------------------------------

TEST_F(AcqRoad, ConfirmationsPassWhileTheDataSideDropsRecords)
{
    // Stopped, no start time: the set-up still gets its confirmations.
    Hard().m_arModeRecords[0].nExpected = 64;
    Hard().m_arWaitEvents[0]->Reset();
    zkdrv::DrvCommandRecord c{};
    c.head.wModule = 1;
    c.head.wType = zkdrv::REC_COMMAND;
    c.wCode = 10;
    Feed(c);
    EXPECT_EQ(Hard().m_arModeRecords[0].nReceived & 64, 64);
    EXPECT_TRUE(Hard().m_arWaitEvents[0]->IsSet());
}

TEST_F(AcqRoad, ChannelCommandsAreStoredWithTheirGainAndFilterValues)
{
    PrepareAndStart();
    AttachDataFile();
    // Channel 4's filter sets (index 2 high-pass, index 1 low-pass are reported below).
    TAGChanCaps& caps = Hard().GetChannel(3)->m_Caps;
    for (uint32_t n = 0; n < 4; ++n) {
        caps.nHighPass[n] = 10 + n;
        caps.nLowPass[n] = 400 + 100 * n;
    }
    auto command = [](uint16_t channel, uint16_t code, std::initializer_list<uint16_t> data) {
        zkdrv::DrvCommandRecord c{};
        c.head.wChannel = channel;
        c.head.wModule = 1;
        c.head.wType = zkdrv::REC_COMMAND;
        SetTime(c.head, 200, 0);
        c.wCode = code;
        int i = 0;
        for (uint16_t d : data)
            c.wData[i++] = d;
        return c;
    };
    CRecordStream s;
    s << command(1, 0, {}) << command(1, 31, {}) << command(2, 18, {30, 100, 200, 300, 40, 1})
      << command(3, 14, {26}) << command(4, 9, {0x6}) << command(0, 5, {1, 2});
    Feed(s);
    const std::vector<SStreamRecord> file = Written();
    ASSERT_EQ(file.size(), 4u);
    for (const SStreamRecord& r : file)
        EXPECT_EQ(r.kind, zk::records::REC_CH_INFO);
    const auto c18 = As<TAG_CH_INFO_OUT>(file[0].payload);
    EXPECT_EQ(c18.wChannel, 1);
    EXPECT_EQ(c18.wCode, 18);
    EXPECT_EQ(c18.wData[4], 40 + Hard().GetChannelGainOffset(1));
    EXPECT_EQ(c18.Time.nSec, kStartSec);
    EXPECT_EQ(c18.Time.nMicroSec, 200000);
    const auto c14 = As<TAG_CH_INFO_OUT>(file[1].payload);
    EXPECT_EQ(c14.wData[0], 26 + Hard().GetChannelGainOffset(2));
    // The filter report: D0 the indices, D1 the high-pass and D2 the low-pass frequency, as the
    // record decoder reads them back.
    const auto c9 = As<TAG_CH_INFO_OUT>(file[2].payload);
    EXPECT_EQ(int(c9.wData[0]), 0x6);
    EXPECT_EQ(uint32_t(c9.wData[1]), Hard().GetHPFValue(3, 2));
    EXPECT_EQ(uint32_t(c9.wData[2]), Hard().GetLPFValue(3, 1));
    EXPECT_NE(Hard().GetHPFValue(3, 2), Hard().GetLPFValue(3, 1)) << "the two must be told apart";
    WORD words[8];
    std::memcpy(words, file[2].payload.constData() + offsetof(TAG_CH_INFO_OUT, wData), sizeof words);
    EXPECT_EQ(kernel->ExtractChData(words, 23), Hard().GetHPFValue(3, 2));
    EXPECT_EQ(kernel->ExtractChData(words, 22), Hard().GetLPFValue(3, 1));
    // Module-level oscillograph report 5 stands for channel 1's command 10.
    const auto c10 = As<TAG_CH_INFO_OUT>(file[3].payload);
    EXPECT_EQ(c10.wChannel, 0);
    EXPECT_EQ(c10.wCode, 10);
}

// ---- Network packets ------------------------------------------------------------------------------

TEST_F(AcqRoad, Kind29PacketsDispatchLikeTheRecordsTheyCarry)
{
    // The same records once from the poll buffer and once as network packets give the same file.
    CRecordStream s;
    s << Hit(1, 200, 10, 500) << Hit(2, 300, 20, 600, 50, 5, 3) << Averages(1, 1000) << Noise(1, 1000, 2)
      << Hit(1, 1200, 0, 700) << Averages(1, 2000) << Noise(1, 2000, 1);

    PrepareAndStart();
    AttachDataFile("board.zkd");
    Feed(s);
    const std::vector<SStreamRecord> fromBoard = Written();

    PrepareAndStart();
    AttachDataFile("net.zkd");
    for (uint32_t i = 0; i < s.count; ++i) {
        const uint8_t* rec = s.bytes.data() + 32 * i;
        uint32_t source;
        std::memcpy(&source, rec, 4);
        std::vector<uint8_t> packet = NetPacket(rec);
        Data().OnNetPacket(0, source, zkdrv::PKT_RECORD, 0, uint32_t(packet.size()), packet.data());
        // A packet one byte short carries no record.
        packet.pop_back();
        Data().OnNetPacket(0, source, zkdrv::PKT_RECORD, 0, uint32_t(packet.size()), packet.data());
    }
    const std::vector<SStreamRecord> fromNet = Written();

    ASSERT_EQ(fromNet.size(), fromBoard.size());
    ASSERT_EQ(fromBoard.size(), 5u);
    for (size_t i = 0; i < fromBoard.size(); ++i) {
        EXPECT_EQ(fromNet[i].kind, fromBoard[i].kind) << i;
        EXPECT_EQ(fromNet[i].payload, fromBoard[i].payload) << i;
    }
}

TEST_F(AcqRoad, NetworkErrorPacketsAreDeviceEvents)
{
    // A power-on error event for device 1, high byte first: the device's state becomes 4. A
    // packet one byte short carries no event: the state stays as it was.
    Hard().m_arDevStates = {5};
    const uint8_t packet[4] = {0x00, 0x00, 0x10, 0x15};
    Data().OnNetPacket(0, 1u << 16, zkdrv::PKT_ERROR, 0, 3, packet);
    EXPECT_EQ(Hard().GetDeviceState(0), 5u);
    Data().OnNetPacket(0, 1u << 16, zkdrv::PKT_ERROR, 0, 4, packet);
    EXPECT_EQ(Hard().GetDeviceState(0), 4u);
}

// ---- The reader thread of a network input ----------------------------------------------------------

TEST_F(AcqRoad, TheReaderOfANetworkInputDispatchesItsPackets)
{
    ASSERT_EQ(ZKD_Sim_SetScenarioText(R"([simulation]
transport = enhanced
seed = 3
[object]
shape = plate
width = 1.0
height = 1.0
[device]
kind = 7
channels = 2
input = 0
address = 1
ch1 = 0.2, 0.5
ch2 = 0.8, 0.5
[source]
x = 0.5
y = 0.5
rate = 50
amplitude = 80
)"),
              0);
    ASSERT_EQ(ZKD_Sim_SetSpeed(0), 0);
    ASSERT_EQ(ZKD_Drv_M_DLL(zkdrv::ZKD_MODE_ENHANCED), 0);
    ZKD_TARGETS targets{};
    ASSERT_EQ(ZKD_Drv_M_Init(0, &targets), 0);
    // The reader signals its input's event once it has taken its start arguments.
    ASSERT_EQ(Data().InitNetInput(0), 0);
    platform::CEvent* event = Data().GetNetEvent(0);
    ASSERT_NE(event, nullptr);
    event->Reset();
    ASSERT_EQ(Data().StartNetThread(0), 1);
    EXPECT_EQ(event->Wait(1000), WAIT_OBJECT_0);

    MakeBoard(2, 7);
    MakeNetworkModules(0x1001, 20050);
    PrepareAndStart();
    const uint8_t connect[6] = {16, 0, 10, 0, 0, 5};
    uint8_t id[4] = {};
    ASSERT_EQ(ZKGM_M_Ctrl(0, 8, 0, sizeof(connect), connect, id), 0);
    ASSERT_EQ(ZKD_Drv_M_Start(0, 0), 0);

    // The simulated time runs; the reader dispatches the records on its own thread. After each
    // step the reader is woken twice and this thread waits for each pass to find the input empty,
    // so the second pass began after the step.
    auto pass = [&] {
        const uint32_t mark = Data().m_nPollIdle.load();
        event->Set();
        const DWORD start = platform::GetTickCount();
        while (Data().m_nPollIdle.load() == mark && platform::GetTickCount() - start < 10000) {
            platform::MsgWaitForEvents({}, false, 1, true);
            platform::PumpMessages();
        }
    };
    bool stored = false;
    for (int step = 0; step < 40 && !stored; ++step) {
        ZKD_Sim_Advance(100000);
        pass();
        pass();
        std::lock_guard lock(GetAcquisitionMutex());
        stored = !Data().m_arAvg.empty() && Data().m_arHitCount[0] + Data().m_arHitCount[1] > 0;
    }
    ASSERT_TRUE(stored);
    std::lock_guard lock(GetAcquisitionMutex());
    const TAG_EV_DATA_OUT& h = Data().m_arHitBuf[Data().m_arHitCount[0] ? 0 : 1][0];
    EXPECT_LE(h.Time.nSec - kStartSec, 2u);
    EXPECT_NE(h.wFlags, 0); // the network form's extension word
}
