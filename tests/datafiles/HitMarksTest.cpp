// The marks of the time-event table: common-mode hits and the members of AE bursts, on small
// tables of hits given as (channel, time in microseconds, amplitude in dB).
#include "DataFileMaker.h"

#include "datafiles/HitMarks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace dftest;

namespace
{

struct SEv {
    uint16_t channel; // 0-based
    uint64_t at;      // microseconds after the start
    int amp = 50;     // dB
};

CHitMarks Table(std::initializer_list<SEv> events, uint32_t channels = 8)
{
    CHitMarks m;
    EXPECT_TRUE(m.Reset(channels, events.size()));
    for (const SEv& e : events) {
        TAG_AETIME t{kStart + uint32_t(e.at / 1000000), int32_t(e.at % 1000000)};
        EXPECT_TRUE(m.Add(t, e.channel, e.amp));
    }
    return m;
}

std::vector<int> Marked(const CHitMarks& m, uint8_t bit)
{
    std::vector<int> v;
    for (uint64_t i = 0; i < m.Count(); ++i)
        if (m.Flags(i) & bit)
            v.push_back(int(i));
    return v;
}

TAGPackFilterData Pack(int startAmp, int memberMode, int duration, int dead, int startMode = 0,
                       const char* list = "")
{
    TAGPackFilterData p;
    std::memset(&p, 0, sizeof p);
    p.nStartAmp = uint32_t(startAmp);
    p.nStartMode = startMode;
    std::strncpy(p.szChanList, list, sizeof p.szChanList - 1);
    p.nMemberMode = memberMode;
    p.nDuration = uint32_t(duration);
    p.nDeadTime = uint32_t(dead);
    return p;
}

// Channel texts of a list are plain 1-based numbers here.
uint32_t Number(const QString& text)
{
    bool ok = false;
    const uint32_t n = text.toUInt(&ok);
    return ok ? n : 0;
}

constexpr uint8_t CM = CHitMarks::MARK_COMMON_MODE;
constexpr uint8_t BU = CHitMarks::MARK_BURST;

} // namespace

TEST(CommonMode, HitsOfOtherChannelsWithinTheWindowAreMarkedInPairsWithTheEarliest)
{
    CHitMarks m = Table({{0, 1000}, {1, 1100}});
    m.MarkCommonMode(100);
    EXPECT_EQ(Marked(m, CM), (std::vector<int>{0, 1}));
    m = Table({{0, 1000}, {1, 1100}});
    m.MarkCommonMode(99);
    EXPECT_TRUE(Marked(m, CM).empty());

    // Channels 1, 1, 2 in one window: the first hit of channel 1 pairs with channel 2's; the
    // second hit of channel 1 meets no other channel later.
    m = Table({{0, 1000}, {0, 1010}, {1, 1020}});
    m.MarkCommonMode(100);
    EXPECT_EQ(Marked(m, CM), (std::vector<int>{0, 2}));

    // Two hits of one channel are never common-mode with each other; a hit alone stays unmarked.
    m = Table({{3, 5000}, {3, 5001}, {4, 900000}});
    m.MarkCommonMode(1000);
    EXPECT_TRUE(Marked(m, CM).empty());

    // Equal stamps: the lower channel leads; the window reaches across a second boundary.
    m = Table({{2, 999990}, {5, 999990}, {6, 1000005}, {1, 3000000}});
    m.MarkCommonMode(20);
    EXPECT_EQ(Marked(m, CM), (std::vector<int>{0, 1, 2}));
    // Hits of channels the file does not have are not walked.
    m = Table({{9, 1000}, {0, 1000}}, 8);
    m.MarkCommonMode(100);
    EXPECT_TRUE(Marked(m, CM).empty());
}

// Marks whose working tables cannot be had are reported as such, never passed off as a table in
// which simply nothing was marked.
TEST(CommonMode, WorkingTablesThatCannotBeHadAreReported)
{
    CHitMarks m = Table({{0, 1000}, {1, 1100}});
    m.m_nMaxTableBytes = m.WalkBytes() - 1;
    EXPECT_FALSE(m.MarkCommonMode(100));
    TAGPackFilterData pack{};
    EXPECT_FALSE(m.MarkBursts(pack, {}));
    m.m_nMaxTableBytes = m.WalkBytes();
    EXPECT_TRUE(m.MarkCommonMode(100));
    EXPECT_EQ(Marked(m, CM), (std::vector<int>{0, 1}));
    EXPECT_TRUE(m.MarkBursts(pack, {}));
    // No room for the entries a file announces.
    CHitMarks none;
    none.m_nMaxTableBytes = 11;
    EXPECT_FALSE(none.Reset(8, 1));
}

TEST(CommonMode, TheWalkInTimeOrderMatchesAPlainScanOfTheChannels)
{
    // Random hits of 8 channels, in file order not quite in time order (devices deliver late).
    std::mt19937 rng(7);
    std::vector<SEv> events;
    uint64_t t = 0;
    for (int i = 0; i < 3000; ++i) {
        t += rng() % 400;
        events.push_back({uint16_t(rng() % 8), t + rng() % 150, 50});
    }
    CHitMarks m;
    ASSERT_TRUE(m.Reset(8, events.size()));
    for (const SEv& e : events)
        m.Add({kStart + uint32_t(e.at / 1000000), int32_t(e.at % 1000000)}, e.channel, e.amp);
    m.MarkCommonMode(120);

    // The rule as written: per channel a cursor; the earliest current entry (lower channel on
    // equal times) pairs with every other channel's current entry within the window.
    std::vector<std::vector<size_t>> byChannel(8);
    for (size_t i = 0; i < events.size(); ++i)
        byChannel[events[i].channel].push_back(i);
    std::vector<size_t> cursor(8, 0);
    std::vector<uint8_t> expected(events.size(), 0);
    for (;;) {
        int b = -1;
        for (int c = 0; c < 8; ++c)
            if (cursor[size_t(c)] < byChannel[size_t(c)].size() &&
                (b < 0 || events[byChannel[size_t(c)][cursor[size_t(c)]]].at <
                              events[byChannel[size_t(b)][cursor[size_t(b)]]].at))
                b = c;
        if (b < 0)
            break;
        const size_t e = byChannel[size_t(b)][cursor[size_t(b)]];
        bool match = false;
        for (int k = 0; k < 8; ++k) {
            if (k == b || cursor[size_t(k)] >= byChannel[size_t(k)].size())
                continue;
            const size_t o = byChannel[size_t(k)][cursor[size_t(k)]];
            const int64_t d = int64_t(events[o].at) - int64_t(events[e].at);
            if ((d < 0 ? -d : d) <= 120) {
                expected[o] = CM;
                ++cursor[size_t(k)];
                match = true;
            }
        }
        if (match)
            expected[e] = CM;
        ++cursor[size_t(b)];
    }
    for (size_t i = 0; i < events.size(); ++i)
        ASSERT_EQ(m.Flags(i) & CM, expected[i]) << "hit " << i;
    EXPECT_FALSE(Marked(m, CM).empty());
}

TEST(Bursts, AStartHitWithFurtherHitsWithinTheDurationMakesABurst)
{
    // Member choice 0: every hit within the duration, the start hit too.
    CHitMarks m = Table({{0, 1000, 70}, {1, 1200}, {0, 1500}, {2, 1900}, {3, 2200}});
    m.MarkBursts(Pack(60, 0, 1000, 0), Number);
    EXPECT_EQ(Marked(m, BU), (std::vector<int>{0, 1, 2, 3}));

    // A start hit alone: nothing; the hit after the duration may start the next burst at once.
    m = Table({{0, 1000, 70}, {1, 2500, 70}, {2, 2600}});
    m.MarkBursts(Pack(60, 0, 1000, 5000), Number);
    EXPECT_EQ(Marked(m, BU), (std::vector<int>{1, 2}));

    // After a burst: within duration + dead time nothing is marked nor started; after it, a start.
    m = Table({{0, 1000, 70}, {1, 1500}, {2, 3000, 70}, {3, 3100}, {4, 7000, 70}, {5, 7100}});
    m.MarkBursts(Pack(60, 0, 1000, 3000), Number);
    EXPECT_EQ(Marked(m, BU), (std::vector<int>{0, 1, 4, 5}));

    // Too weak a start hit starts nothing.
    m = Table({{0, 1000, 59}, {1, 1100}});
    m.MarkBursts(Pack(60, 0, 1000, 0), Number);
    EXPECT_TRUE(Marked(m, BU).empty());

    // A burst still open at the end of the file is closed as if its duration had run out.
    m = Table({{0, 1000, 70}, {1, 1100}});
    m.MarkBursts(Pack(60, 3, 1000, 0), Number);
    EXPECT_EQ(Marked(m, BU), (std::vector<int>{0}));
}

TEST(Bursts, MemberChoicesAndStartChannels)
{
    // Start on channel 1; channel 2 twice (weaker first), channel 1 again, channel 3 once.
    const auto events = {SEv{0, 1000, 70}, SEv{1, 1100, 40}, SEv{0, 1200, 80}, SEv{1, 1300, 55}, SEv{2, 1400, 30}};
    struct {
        int mode;
        std::vector<int> marked;
    } cases[] = {
        {0, {0, 1, 2, 3, 4}},
        {1, {0, 1, 4}},    // the first of each channel; the start channel's later hits never
        {2, {0, 3, 4}},    // the largest of each channel other than the start channel
        {3, {0}},          // the start hit only
        {7, {}},           // no such choice: nothing counts, nothing is marked
    };
    for (const auto& c : cases) {
        CHitMarks m = Table(events);
        m.MarkBursts(Pack(60, c.mode, 1000, 0), Number);
        EXPECT_EQ(Marked(m, BU), c.marked) << "member choice " << c.mode;
    }

    // Channel choice 1 with a list holding only channel 3: a burst starting on channel 1 marks
    // nothing, although channel 3's hit falls within its duration; one starting on 3 is marked.
    CHitMarks m = Table({{0, 1000, 70}, {2, 1100}, {2, 5000, 70}, {1, 5100}});
    m.MarkBursts(Pack(60, 0, 1000, 0, 1, "3"), Number);
    EXPECT_EQ(Marked(m, BU), (std::vector<int>{2, 3}));
    // A range "2:4" takes channels 2 to 4.
    m = Table({{0, 1000, 70}, {2, 1100}, {3, 5000, 70}, {1, 5100}});
    m.MarkBursts(Pack(60, 0, 1000, 0, 1, "2:4"), Number);
    EXPECT_EQ(Marked(m, BU), (std::vector<int>{2, 3}));
}
