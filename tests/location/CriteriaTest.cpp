// What the groups accumulate besides the located points: the GB/T intensities, periods and class,
// the Ef clusters with their packed window parameters, the zone report of the protocol and the
// accumulation window's interval counters.
#include "LocTestEnv.h"

#include "location/LGroup3.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace loctest;

// A group whose criterion accumulations the tests drive directly.
class CProbe : public CLGroup3
{
public:
    using CLGroup3::CLGroup3;
    using CLGroup3::GetGbtClass;
    using CLGroup3::ShowGbtClass;
    void SetZoneList(std::vector<TAGLocCritData> z) { SetZones(1, uint32_t(z.size()), z.data()); }
    void Setup(const CGroup& r)
    {
        TakeSettings(r);
        CalculateAll();
    }
    std::vector<TAG_EV_DATA_OUT>& StoreOf(uint32_t c) { return m_Store[c].hits; }
    void SetCount(uint32_t c, uint32_t n) { m_Store[c].count = n; }
};

CGroup ZonalLike()
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_nVelocity = 3000;
    r.m_nChannels = 3;
    r.m_nSensorSize = 3;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    r.m_nZones = 1;
    return r;
}

TEST(GbtAccumulation, TheFiveLargestIntensities)
{
    CTestEnv env;
    CProbe g(env, QStringLiteral("G"), 1, LOC_TYPE_PLANAR);
    for (double q : {10, 20, 30, 40, 50, 5})
        g.AddGbtIntensity(q);
    EXPECT_EQ(g.GetGbtCount(), 6);
    EXPECT_EQ(std::vector<double>(g.GetGbtIntensities(), g.GetGbtIntensities() + 5),
              (std::vector<double>{10, 20, 30, 40, 50}));
    g.AddGbtIntensity(15);
    EXPECT_EQ(std::vector<double>(g.GetGbtIntensities(), g.GetGbtIntensities() + 5),
              (std::vector<double>{15, 20, 30, 40, 50}));
}

TEST(GbtAccumulation, PeriodsOfZonalAndCoordinateEvents)
{
    CTestEnv env;
    env.gbtOn = true;
    env.gbt.nShow = 1;
    env.gbt.nQSource = 1;
    CProbe g(env, QStringLiteral("G"), 1, LOC_TYPE_PLANAR);
    g.Setup(ZonalLike());
    const int32_t hold = env.gbt.Cycle1.nHoldStart;
    const int32_t points[3] = {0, 1, 2}, hitIdx[3] = {0, 0, 0};
    for (uint32_t c = 0; c < 3; ++c) {
        g.StoreOf(c)[0] = Hit(uint16_t(c), 0, 70, kSec + uint32_t(hold + 59));
        g.SetCount(c, 1);
    }
    // An event of a group with a fixed number of hits: the first 60 s of a hold count as loading.
    ASSERT_EQ(g.AddGbtEvent(points, hitIdx), 1);
    EXPECT_EQ(g.GetGbtPeriods()[0], 1);
    for (uint32_t c = 0; c < 3; ++c)
        g.StoreOf(c)[0] = Hit(uint16_t(c), 0, 70, kSec + uint32_t(hold + 60));
    g.AddGbtEvent(points, hitIdx);
    EXPECT_EQ(g.GetGbtPeriods()[1], 1);
    // A coordinate event counts in the hold at once.
    TAG_EV_DATA_OUT h[3] = {Hit(0, 0, 70, kSec + uint32_t(hold + 59)), Hit(1, 0, 71), Hit(2, 0, 72)};
    int16_t atten[4];
    ASSERT_EQ(g.CLGroup2D::AddGbtEvent(&h[0], &h[1], &h[2], nullptr, 10, 10, g.AntennaBlock(), atten), 1);
    EXPECT_EQ(g.GetGbtPeriods()[1], 2);
    // Outside every interval: still an intensity.
    for (uint32_t c = 0; c < 3; ++c)
        g.StoreOf(c)[0] = Hit(uint16_t(c), 0, 70, kSec + 100000);
    g.AddGbtEvent(points, hitIdx);
    EXPECT_EQ(g.GetGbtCount(), 4);
    EXPECT_EQ(g.GetGbtPeriods()[0] + g.GetGbtPeriods()[1] + g.GetGbtPeriods()[2] + g.GetGbtPeriods()[3], 3);
    // Without the record, or with its show flag off, nothing.
    env.gbt.nShow = 0;
    EXPECT_EQ(g.AddGbtEvent(points, hitIdx), 0);
}

TEST(GbtAccumulation, ClassTexts)
{
    CTestEnv env;
    env.gbtOn = true;
    env.gbt.nShow = 1; // intensity bounds {60, 80}, activity bounds {5, 10}
    CProbe g(env, QStringLiteral("G"), 1, LOC_TYPE_PLANAR);
    const struct {
        const char* name;
        int second;
        double q;
        int32_t n[4];
        const char* text;
    } cases[] = {
        {"no events", 0, 70, {0, 0, 0, 0}, ""},
        {"first loading only, f < 2", 0, 70, {3, 0, 0, 0}, "GB/T: II"},
        {"first loading only, f = 2", 0, 90, {3, 0, 0, 0}, "GB/T: III"},
        {"first hold only", 0, 50, {0, 2, 0, 0}, "GB/T: III"},
        {"both first intervals, f = 0", 0, 50, {2, 2, 0, 0}, "GB/T: III"},
        {"both first intervals, f = 1", 0, 70, {2, 2, 0, 0}, "GB/T: IV"},
        {"activity above N lower", 0, 50, {7, 0, 0, 0}, "GB/T: III"},
        {"activity above N upper, f = 2", 0, 90, {11, 0, 0, 0}, "GB/T: IV"},
        {"second cycle, one interval, f < 2", 1, 70, {3, 0, 0, 0}, "GB/T: I"},
        {"second cycle, one interval, f = 2", 1, 90, {3, 0, 0, 0}, "GB/T: II"},
        {"second cycle, both holds", 1, 50, {0, 2, 0, 2}, "GB/T: III"},
        {"second cycle, three intervals", 1, 50, {1, 2, 3, 0}, "GB/T: III"},
    };
    for (const auto& c : cases) {
        env.gbt.nCycle2 = c.second;
        EXPECT_EQ(g.GetGbtClass(c.q, c.n), QString::fromLatin1(c.text)) << c.name;
    }
    env.gbt.nShow = 0;
    const int32_t n[4] = {3, 0, 0, 0};
    EXPECT_TRUE(g.GetGbtClass(90, n).isEmpty());
}

TEST(GbtAccumulation, TheLabelAveragesTheStrongestEvents)
{
    CTestEnv env;
    env.gbtOn = true;
    env.gbt.nShow = 1;
    env.gbt.nQSource = 1;
    CProbe g(env, QStringLiteral("G"), 1, LOC_TYPE_PLANAR);
    CRecordingViews views;
    g.SetViews(&views);
    g.Setup(ZonalLike());
    const int32_t points[3] = {0, 1, 2}, hitIdx[3] = {0, 0, 0};
    for (uint32_t c = 0; c < 3; ++c) {
        g.StoreOf(c)[0] = Hit(uint16_t(c), 0, 85, kSec + 10); // first loading interval, 85 dB
        g.SetCount(c, 1);
    }
    for (int i = 0; i < 5; ++i)
        g.AddGbtEvent(points, hitIdx);
    // Q of five equal intensities is that intensity (f = 2); five events reach N lower (g = 1).
    g.ShowGbtClass();
    EXPECT_EQ(views.label, QStringLiteral("GB/T: IV"));
}

TEST(EfClusters, ClassificationAndPacking)
{
    CTestEnv env;
    CProbe g(env, QStringLiteral("G"), 1, LOC_TYPE_PLANAR);
    CGroup r = ZonalLike();
    // The packed window parameters: bearing 1 and 5, 3, the rate parameter, 2 and 6, 4.
    r.m_EfClusters[0] = 60 | (11 << 16) | (55 << 24);
    r.m_EfClusters[1] = 85 | (333 << 16);
    r.m_EfClusters[2] = 0 | (1234 << 16);
    r.m_EfClusters[5] = 85 | (22 << 16) | (66 << 24);
    r.m_EfClusters[6] = 115 | (444 << 16);
    r.m_bEfClusters = 1;
    g.Setup(r);
    CGroup back;
    g.GiveSettings(back);
    EXPECT_EQ(back.m_EfClusters, r.m_EfClusters);
    EXPECT_EQ(back.m_bEfClusters, 1);

    // 70 dB at 150 kHz: cluster 1 only; exactly 85 dB: cluster 2 only.
    auto hit = [](uint16_t energyDb, uint16_t counts, uint16_t duration) {
        TAG_EV_DATA_OUT h = Hit(0, 0);
        h.wEnergy[0] = energyDb;
        h.wCounts = counts;
        h.wDuration = duration;
        return h;
    };
    g.ClassifyEf(hit(70, 15, 100));
    EXPECT_EQ(std::vector<int32_t>(g.GetEfCounters(), g.GetEfCounters() + 4),
              (std::vector<int32_t>{1, 0, 0, 1}));
    g.ClassifyEf(hit(85, 15, 100));
    EXPECT_EQ(std::vector<int32_t>(g.GetEfCounters(), g.GetEfCounters() + 4),
              (std::vector<int32_t>{1, 1, 0, 2}));
    g.ClassifyEf(hit(85, 0, 0)); // no duration: 0 kHz, below cluster 2's frequencies
    EXPECT_EQ(g.GetEfCounters()[3], 2);
}

TEST(ZoneReport, DefectiveZonesAndTheLeakWord)
{
    CTestEnv env;
    CProbe g(env, QStringLiteral("G"), 1, LOC_TYPE_PLANAR);
    auto zone = [](const QString& name, uint32_t count, std::vector<int> on, std::vector<uint32_t> levels) {
        TAGLocCritData z;
        zk::zones::InitDefaults(z, 0);
        CopyWideToAnsi(name, z.szName, 100);
        z.nAccumCount = count;
        for (size_t k = 0; k < 3; ++k) {
            z.abAccumOn[k] = k < on.size() ? on[k] : 0;
            z.anAccumLevel[k] = k < levels.size() ? levels[k] : 0;
        }
        return z;
    };
    g.SetZoneList({
        zone(QStringLiteral("Шов %d"), 12, {1, 0, 1}, {1, 0, 10}),     // highest level 3 exceeded
        zone(QStringLiteral("Патрубок"), 5, {1, 1, 0}, {1, 10, 0}),    // level 1 passed, level 2 not
        zone(QStringLiteral("Нет уровней"), 99, {0, 0, 0}, {0, 0, 0}), // no level on
        zone(QStringLiteral("Течь в днище"), 3, {1, 0, 0}, {2, 0, 0}), // a leak
    });
    int counter = 0, leak = 1;
    QStringList names;
    const QString text = g.GetZoneReport(&counter, &leak, &names, 1);
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(leak, 0);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Шов %d"), QStringLiteral("Течь в днище")}));
    EXPECT_EQ(text, QStringLiteral("1. Шов 12;\r\n2. Течь в днище;\r\n"));
    int c2 = 0, leak2 = 1;
    g.SetZoneList({zone(QStringLiteral("Утечка"), 3, {1}, {2})});
    EXPECT_EQ(g.GetZoneReport(&c2, &leak2, nullptr, 0), QStringLiteral("1. Утечка;\n"));
    EXPECT_EQ(leak2, 1);
    // A name typed with a per-cent sign and a digit stays as typed in the protocol.
    int c3 = 0, leak3 = 0;
    g.SetZoneList({zone(QStringLiteral("Seam %3 A"), 3, {1}, {2})});
    EXPECT_EQ(g.GetZoneReport(&c3, &leak3, nullptr, 1), QStringLiteral("1. Seam %3 A;\r\n"));
}

TEST(AccumulationWindow, LocatedHitsPerAveragingInterval)
{
    // Two events 1.5 s apart with the first-hit-only option: one hit per event is counted, in the
    // interval it arrived in.
    CTestEnv env;
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3000;
    r.m_nAntenna = ANTENNA_TRIADS;
    r.m_nChannels = 3;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 0, 1000, 0}};
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    r.m_nZones = 1;
    r.m_PackFilter.nDuration = 3000;
    r.m_PackFilter.nDeadTime = 1;
    r.m_bAccumWindow = 1;
    r.m_nAccumMode = 1;
    CLGroup3 g(env, QStringLiteral("G"), 1, LOC_TYPE_PLANAR);
    CRecordingViews views;
    g.SetViews(&views);
    g.TakeSettings(r);
    g.CalculateAll();
    g.Restart(0, 0); // the first interval ends 1 s after the start
    auto event = [](int64_t t0) {
        return std::vector<TAG_EV_DATA_OUT>{Hit(0, t0 + Arrival(0, 0, 300, 200, 0, 3)),
                                            Hit(1, t0 + Arrival(1000, 0, 300, 200, 0, 3)),
                                            Hit(2, t0 + Arrival(0, 1000, 300, 200, 0, 3))};
    };
    std::vector<TAG_EV_DATA_OUT> hits = event(100000);
    const auto second = event(1600000);
    hits.insert(hits.end(), second.begin(), second.end());
    env.SetBlock(hits);
    g.ProcessNewData(0, 1, 0);
    ASSERT_EQ(g.LocatedCount(), 2u);
    // One flush when the second event passed the first interval's end, one at the final portion.
    ASSERT_EQ(views.flushes.size(), 2u);
    EXPECT_EQ(views.flushes[0][0], 1u);
    EXPECT_EQ(views.flushes[0][1] + views.flushes[0][2], 0u);
    EXPECT_EQ(views.flushes[1][0], 2u);
}

} // namespace
