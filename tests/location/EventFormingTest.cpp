// Event forming on hand-made hit lists: the least arrival-time difference rule, the hold-back of a
// portion's last half second, the first-hit channels, the repeated-hit rules, the dead time, and
// the per-antenna combination search.
#include "LocTestEnv.h"

#include "location/LGroup2.h"
#include "location/LGroup3.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace loctest;

constexpr double kV = 3.0; // mm/us (3000 m/s)

// A square plate of 1 m with sensors on channels 0 to 3 at its corners; the antenna window and
// the event window are both 1000 us.
CGroup PlateRecord(int antenna, bool freeForming)
{
    CGroup r;
    r.m_nType = LOC_TYPE_PLANAR;
    r.m_strName = QStringLiteral("Plate");
    r.m_nLength = 1000;
    r.m_nWidth = 1000;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 3000;
    r.m_nAntenna = antenna;
    r.m_nChannels = 4;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 1000, 1000, 0}, {3, 0, 0, 1000, 0}};
    if (antenna == ANTENNA_QUADS) {
        r.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
        r.m_nZones = 1;
    } else {
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
        r.m_nZones = 2;
    }
    r.m_PackFilter.nDuration = 3000;
    r.m_PackFilter.nDeadTime = freeForming ? 1 : 0;
    r.m_nSchemeOpt2 = 0;
    return r;
}

template <class G> std::unique_ptr<G> Build(CTestEnv& env, const CGroup& r)
{
    std::unique_ptr<G> g;
    if constexpr (std::is_same_v<G, CLGroup3>)
        g = std::make_unique<G>(env, r.m_strName, 1, r.m_nType);
    else
        g = std::make_unique<G>(env, r.m_strName, 1);
    g->TakeSettings(r);
    g->CalculateAll();
    return g;
}

// The hits of one source at (x, y) emitted at t0 us, on the plate's four sensors (dB each).
std::vector<TAG_EV_DATA_OUT> Event(double x, double y, int64_t t0,
                                   std::vector<uint16_t> dB = {70, 70, 70, 70},
                                   std::vector<uint16_t> sensors = {0, 1, 2, 3})
{
    static const double sx[4] = {0, 1000, 1000, 0}, sy[4] = {0, 0, 1000, 1000};
    std::vector<TAG_EV_DATA_OUT> hits;
    for (size_t k = 0; k < sensors.size(); ++k) {
        const uint16_t s = sensors[k];
        hits.push_back(Hit(s, Arrival(sx[s], sy[s], x, y, double(t0), kV), dB[k]));
    }
    return hits;
}

std::vector<TAG_EV_DATA_OUT> Join(std::initializer_list<std::vector<TAG_EV_DATA_OUT>> parts)
{
    std::vector<TAG_EV_DATA_OUT> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST(LeastTimeDifference, HitsCloserThanTheLeastDifferenceAreExcluded)
{
    const struct {
        int64_t gap;
        int least;
        bool excluded;
    } cases[] = {{10, 10, true}, {11, 10, false}, {0, 0, true}, {1, 0, false}, {-10, 10, true}};
    for (const auto& c : cases) {
        CTestEnv env;
        CGroup r = PlateRecord(ANTENNA_TRIADS, true);
        r.m_bTimeDifference = 1;
        r.m_nTimeDifference = c.least;
        auto g = Build<CLGroup3>(env, r);
        env.SetBlock({Hit(0, 1000), Hit(1, 1000 + c.gap), Hit(2, 5000)});
        g->PrepareLocStorage(0);
        const uint8_t want = c.excluded ? LOC_STATUS_EXCLUDED : LOC_STATUS_FREE;
        EXPECT_EQ(g->Store(0).hits[0].bLocStatus, want) << c.gap << " " << c.least;
        EXPECT_EQ(g->Store(1).hits[0].bLocStatus, want) << c.gap << " " << c.least;
        EXPECT_EQ(g->Store(2).hits[0].bLocStatus, LOC_STATUS_FREE);
    }
}

TEST(LeastTimeDifference, OneHitPerChannelPerRoundAndExcludedHitsFormNoEvent)
{
    CTestEnv env;
    CGroup r = PlateRecord(ANTENNA_TRIADS, true);
    r.m_bTimeDifference = 1;
    r.m_nTimeDifference = 10;
    auto g = Build<CLGroup3>(env, r);
    // Channel 1 has two hits near channel 0's: only its first is taken in the round of 0's hit.
    env.SetBlock({Hit(0, 100), Hit(1, 105), Hit(1, 108), Hit(2, 900)});
    g->PrepareLocStorage(0);
    EXPECT_EQ(g->Store(0).hits[0].bLocStatus, LOC_STATUS_EXCLUDED);
    EXPECT_EQ(g->Store(1).hits[0].bLocStatus, LOC_STATUS_EXCLUDED);
    EXPECT_EQ(g->Store(1).hits[1].bLocStatus, LOC_STATUS_FREE);

    // An event whose hits come closer than the least difference is not located.
    CTestEnv env2;
    auto g2 = Build<CLGroup3>(env2, r);
    env2.SetBlock(Event(500, 500, 0)); // the centre: four equal arrival times
    g2->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g2->LocatedCount(), 0u);
}

TEST(FreeForming, TheLastHalfSecondWaitsForTheNextPortion)
{
    CTestEnv env;
    auto g = Build<CLGroup3>(env, PlateRecord(ANTENNA_TRIADS, true));
    // Event A at 0 s and event B 0.6 s later: only A is older than 0.5 s before the latest hit.
    env.SetBlock(Join({Event(300, 200, 0), Event(700, 400, 600000)}));
    g->ProcessNewData(0, 0, 0);
    ASSERT_EQ(g->LocatedCount(), 1u);
    EXPECT_NEAR(g->LocatedPoints()[0].nX, 300, 3);
    uint32_t kept = 0;
    for (uint32_t c = 0; c < 4; ++c) {
        kept += g->Store(c).count;
        for (uint32_t i = 0; i < g->Store(c).count; ++i)
            EXPECT_EQ(g->Store(c).hits[i].bLocStatus, LOC_STATUS_FREE);
    }
    EXPECT_EQ(kept, 4u);
    // The next, final portion (an empty block) locates B once.
    env.SetBlock({});
    g->ProcessNewData(1, 1, 0);
    ASSERT_EQ(g->LocatedCount(), 1u);
    EXPECT_NEAR(g->LocatedPoints()[0].nX, 700, 3);
    EXPECT_NEAR(g->LocatedPoints()[0].nY, 400, 3);
    for (uint32_t c = 0; c < 4; ++c)
        EXPECT_EQ(g->Store(c).count, 0u);
    // A portion that is final forms everything at once.
    CTestEnv env2;
    auto g2 = Build<CLGroup3>(env2, PlateRecord(ANTENNA_TRIADS, true));
    env2.SetBlock(Join({Event(300, 200, 0), Event(700, 400, 600000)}));
    g2->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g2->LocatedCount(), 2u);
}

TEST(FreeForming, FirstHitChannels)
{
    // The source sits nearest to sensor 0 (channel 1 in the list's 1-based numbering).
    const struct {
        const char16_t* list;
        bool on;
        uint32_t located;
    } cases[] = {
        {u"", false, 1},     // the switch off: every channel may open an event
        {u"1,3:5", true, 1}, // channels 1, 3, 4, 5
        {u"5:3", true, 0},   // channels 3, 4, 5: the event opens on channel 1 and absorbs its hits
        {u"2, 3", true, 0},  {u"1:1", true, 1}, {u"9", true, 0}, // beyond the 8 channels: nothing
        {u"x,y", true, 0},                                       // converts to nothing
    };
    for (const auto& c : cases) {
        CTestEnv env;
        CGroup r = PlateRecord(ANTENNA_TRIADS, true);
        r.m_PackFilter.nStartMode = c.on;
        zk::loc::SetFirstHitList(r.m_PackFilter, QString::fromUtf16(c.list));
        auto g = Build<CLGroup3>(env, r);
        env.SetBlock(Event(100, 150, 0));
        g->ProcessNewData(0, 1, 0);
        EXPECT_EQ(g->LocatedCount(), c.located) << QString::fromUtf16(c.list).toStdString();
    }
}

TEST(FreeForming, LeastFirstHitAmplitude)
{
    // A first hit weaker than the least amplitude is passed over; the event then opens on the next
    // hit, whose three sensors (1, 2, 3) make no antenna of this plate.
    const struct {
        int least;
        uint32_t located;
    } cases[] = {{69, 1}, {70, 1}, {71, 0}};
    for (const auto& c : cases) {
        CTestEnv env;
        CGroup r = PlateRecord(ANTENNA_TRIADS, true);
        r.m_PackFilter.nStartAmp = c.least;
        auto g = Build<CLGroup3>(env, r);
        env.SetBlock(Event(100, 150, 0, {70, 90, 90, 90}));
        g->ProcessNewData(0, 1, 0);
        EXPECT_EQ(g->LocatedCount(), c.located) << c.least;
    }
}

TEST(FreeForming, RepeatedHitRules)
{
    // The triad 0-1-2 and a source near sensor 0; one sensor hears the burst twice, 3 us apart.
    const struct {
        int rule;
        uint16_t secondDb;
        bool secondOnFirst; // the repeat on the first channel (0) instead
        int usedIndexOfChannel1;
        uint32_t located;
    } cases[] = {
        {1, 90, false, 0, 1},  // a repeat is only consumed
        {2, 70, false, 0, 1},  // not stronger: consumed
        {2, 71, false, 1, 1},  // stronger by 1 dB: replaces
        {2, 90, true, 0, 1},   // a repeat on the first channel is ignored
        {3, 90, false, -1, 0}, // any other rule records nothing
    };
    for (const auto& c : cases) {
        CTestEnv env;
        CGroup r = PlateRecord(ANTENNA_TRIADS, true);
        r.m_PackFilter.nMemberMode = c.rule;
        auto g = Build<CLGroup3>(env, r);
        std::vector<TAG_EV_DATA_OUT> hits = Event(200, 100, 0, {70, 70, 70}, {0, 1, 2});
        const uint16_t ch = c.secondOnFirst ? 0 : 1;
        TAG_EV_DATA_OUT again = hits[ch];
        again.Time.nMicroSec += 3;
        again.wAmp = c.secondDb;
        hits.push_back(again);
        env.SetBlock(hits);
        g->ProcessNewData(0, 1, 0);
        ASSERT_EQ(g->LocatedCount(), c.located) << c.rule << " " << c.secondDb;
        for (int e = 0; e < 3 && c.located; ++e) {
            if (g->LocatedPoints()[0].nChannel[e] == 1) {
                EXPECT_EQ(g->LocatedPoints()[0].nHit[e], c.usedIndexOfChannel1)
                    << c.rule << " " << c.secondDb;
            }
        }
    }
}

TEST(FreeForming, DeadTimeAfterALocatedEvent)
{
    const struct {
        bool on;
        int dead;
        int64_t second; // start of the second event
        uint32_t located;
    } cases[] = {
        {false, 0, 1500, 2},   // just after the first event's window: a new event
        {true, 1000, 1500, 1}, // within E + D of the first event's start: skipped
        {true, 1000, 2600, 2}, // after it
        {true, 0, 1500, 2},
    };
    for (const auto& c : cases) {
        CTestEnv env;
        CGroup r = PlateRecord(ANTENNA_TRIADS, true);
        r.m_bDeadTime = c.on;
        r.m_nDeadTime = c.dead;
        auto g = Build<CLGroup3>(env, r);
        env.SetBlock(Join({Event(200, 300, 0), Event(800, 600, c.second)}));
        g->ProcessNewData(0, 1, 0);
        EXPECT_EQ(g->LocatedCount(), c.located) << c.on << " " << c.dead << " " << c.second;
    }
}

TEST(PerAntennaForming, DeadTimeAndExclusions)
{
    // Per-antenna forming with dead time: a second event on the same antenna within D of the
    // first one's hits is skipped; hits with status 5 never take part.
    for (const bool dead : {false, true}) {
        CTestEnv env;
        CGroup r = PlateRecord(ANTENNA_QUADS, false);
        r.m_bDeadTime = dead;
        r.m_nDeadTime = 5000;
        auto g = Build<CLGroup3>(env, r);
        env.SetBlock(Join({Event(300, 300, 0), Event(600, 700, 3000)}));
        g->ProcessNewData(0, 1, 0);
        EXPECT_EQ(g->LocatedCount(), dead ? 1u : 2u) << dead;
    }
}

TEST(PerAntennaForming, CombinationSearch)
{
    CTestEnv env;
    auto g = Build<CLGroup3>(env, PlateRecord(ANTENNA_TRIADS, false));
    // An antenna one of whose sensors holds no hit: nothing.
    env.SetBlock(Event(300, 200, 0, {70, 70}, {0, 1}));
    g->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g->LocatedCount(), 0u);
    // Two events on the plate: both triads see both, each locates the events inside it once.
    env.SetBlock(Join({Event(700, 200, 0), Event(200, 700, 5000)}));
    g->ProcessNewData(0, 1, 0);
    ASSERT_EQ(g->LocatedCount(), 2u);
    EXPECT_NEAR(g->LocatedPoints()[0].nX, 700, 3);
    EXPECT_NEAR(g->LocatedPoints()[1].nX, 200, 3);
    // A hit shared by two accepted events keeps status 1 and gets the taken marker: the same burst
    // twice on one sensor, 1 us apart, pairs twice with the other sensors' hits.
    CTestEnv env2;
    auto g2 = Build<CLGroup3>(env2, PlateRecord(ANTENNA_TRIADS, false));
    auto hits = Event(700, 200, 0, {70, 70, 70}, {0, 1, 2});
    TAG_EV_DATA_OUT echo = hits[2];
    echo.Time.nMicroSec += 1;
    hits.push_back(echo);
    env2.SetBlock(hits);
    g2->ProcessNewData(0, 1, 0);
    ASSERT_EQ(g2->LocatedCount(), 2u);
    // The store keeps the portion's records after it: sensor 0's hit took part twice.
    EXPECT_EQ(g2->Store(0).hits[0].bLocStatus, LOC_STATUS_LOCATED);
    EXPECT_EQ(g2->Store(0).hits[0].nResult[0], HIT_TAKEN);
    EXPECT_EQ(g2->Store(2).hits[1].bLocStatus, LOC_STATUS_LOCATED);
    EXPECT_NE(g2->Store(2).hits[1].nResult[0], HIT_TAKEN);
}

TEST(PerAntennaForming, TheWindowIsStrict)
{
    // Sensors 0 and 1 of triad 0-1-2 hear a burst exactly W = 1000 us apart: never within.
    CTestEnv env;
    CGroup r = PlateRecord(ANTENNA_TRIADS, false);
    r.m_nCutoffZone = 1500; // W = 500 us
    auto g = Build<CLGroup3>(env, r);
    ASSERT_EQ(g->GetAntennaWindow(), 500);
    env.SetBlock({Hit(0, 0), Hit(1, 500), Hit(2, 250)});
    g->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g->LocatedCount(), 0u);
}

TEST(ParametricGate, RisingModeAndTheFirstBlock)
{
    for (const int mode : {0, 1, 2}) {
        CTestEnv env;
        CGroup r = PlateRecord(ANTENNA_TRIADS, true);
        r.m_bParamGate = 1;
        r.m_nGateMode = int16_t(mode);
        r.m_nGateFrom = 10;
        r.m_nGateTo = 20;
        r.m_nGateChannel = 0;
        auto g = Build<CLGroup3>(env, r);
        env.paramRows[0] = {12};
        env.paramRows[1] = {11};
        env.SetBlock(Event(300, 200, 0));
        g->ProcessNewData(0, 1, 0); // block 0: only the bounds count
        EXPECT_EQ(g->LocatedCount(), 1u) << mode;
        env.SetBlock(Event(300, 200, 100000));
        g->ProcessNewData(1, 1, 0); // 12 then 11: falling
        EXPECT_EQ(g->LocatedCount(), mode == 1 ? 0u : 1u) << mode;
    }
}

TEST(LinearForming, SegmentPairingAndFreeForming)
{
    CGroup r;
    r.m_nType = LOC_TYPE_LINEAR;
    r.m_nLength = 2000;
    r.m_nVelocity = 3000;
    r.m_nChannels = 3;
    r.m_aPoints = {{0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0}, {2, 0, 2000, 0, 0}};
    r.m_PackFilter.nDuration = 3000;
    for (const bool free : {false, true}) {
        CTestEnv env;
        r.m_PackFilter.nDeadTime = free;
        auto g = Build<CLGroup2>(env, r);
        ASSERT_EQ(g->GetHitsPerEvent(), 2);
        // A source at x = 1300 (segment 1): 100 us to sensor 1, 233 us to sensor 2, 433 to 0.
        env.SetBlock({Hit(1, 100), Hit(2, 233), Hit(0, 433)});
        g->ProcessNewData(0, 1, 0);
        ASSERT_EQ(g->LocatedCount(), 1u) << free;
        EXPECT_NEAR(g->LocatedPoints()[0].nX, 1300, 2) << free;
        EXPECT_EQ(g->LocatedPoints()[0].nY, HIT_NO_VALUE);
    }
    // Per-segment forming: outer hits at 0 and 10 us and one inner hit at 5 us: one pair.
    CTestEnv env;
    r.m_PackFilter.nDeadTime = 0;
    auto g = Build<CLGroup2>(env, r);
    env.SetBlock({Hit(0, 0), Hit(0, 10), Hit(1, 5)});
    g->ProcessNewData(0, 1, 0);
    EXPECT_EQ(g->LocatedCount(), 1u);
}

} // namespace
