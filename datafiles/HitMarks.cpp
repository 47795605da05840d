/*
 * Collects one time entry per hit and marks, in place, the entries that belong to common-mode
 * groups or to bursts. Reset sizes the table, Add fills it in file order, and the two marking
 * procedures then run over the finished table, each with its own CWalk that merges the channels by
 * time through a heap. Both only set or clear bits in the entries' flags, so an entry's index
 * remains the ordinal of its hit. A failed allocation is reported as false, with the marks made up
 * to that point left in the table.
 */
#include "HitMarks.h"

#include "common/TextField.h"

#include <algorithm>
#include <queue>
#include <stdexcept>

namespace
{

// Stands for "no entry" in the successor and member tables, so no real entry may have this index;
// Reset and Add keep the table below it.
constexpr uint32_t kNone = UINT32_MAX;

// a - b in microseconds (the seconds difference as the system's signed 32-bit value).
int64_t DiffMicros(const TAG_AETIME& a, const TAG_AETIME& b)
{
    // The 64-bit product cannot overflow for a 32-bit seconds difference. Example: 10 s 5 us minus
    // 9 s 999990 us is 1000000 + 5 - 999990 = 15.
    return int64_t(int32_t(a.nSec - b.nSec)) * 1000000 + int64_t(a.nMicroSec) - int64_t(b.nMicroSec);
}

// Successors within a channel follow file order, not time, so an entry taken later can carry an
// earlier stamp; the distance counts in either direction.
int64_t AbsDiff(const TAG_AETIME& a, const TAG_AETIME& b)
{
    const int64_t d = DiffMicros(a, b);
    return d < 0 ? -d : d;
}

} // namespace

// The entries in time order across channels: each channel with entries has a cursor on its
// current entry; the current entry of the walk is the earliest of them, the lower channel first on
// equal stamps (seconds compared signed, then microseconds unsigned).
class CHitMarks::CWalk
{
public:
    explicit CWalk(const std::vector<TAGTimeEvent>& events, const std::vector<uint32_t>& counts) : m_Events(events)
    {
        // Each entry's successor of the same channel; channels without a count are not walked.
        m_arNext.assign(events.size(), kNone);
        std::vector<uint32_t> last(counts.size(), kNone), first(counts.size(), kNone);
        for (uint32_t i = 0; i < events.size(); ++i) {
            const uint32_t c = events[i].wChannel;
            // Entries of such channels stay in the table but are never reached by a walk, so they
            // are never marked.
            if (c >= counts.size() || counts[c] == 0)
                continue;
            if (last[c] == kNone)
                first[c] = i;
            else
                m_arNext[last[c]] = i;
            last[c] = i;
        }
        for (uint32_t c = 0; c < counts.size(); ++c)
            if (first[c] != kNone)
                m_Heap.push({first[c], c});
    }
    bool Empty() const { return m_Heap.empty(); }
    // The current entry of the walk (taken out; Advance puts its channel's next entry in).
    uint32_t Take()
    {
        // Take and Peek need a heap that is not empty; callers test Empty first.
        const uint32_t i = m_Heap.top().index;
        m_Heap.pop();
        return i;
    }
    // The earliest pending entry without taking it.
    uint32_t Peek() const { return m_Heap.top().index; }
    // Must follow each Take, otherwise the rest of that channel drops out of the walk. Delaying
    // the call keeps the channel out of the heap meanwhile, which MarkCommonMode relies on.
    void Advance(uint32_t index)
    {
        const uint32_t next = m_arNext[index];
        if (next != kNone)
            m_Heap.push({next, m_Events[next].wChannel});
    }

private:
    struct SItem {
        uint32_t index;
        uint32_t channel;
    };
    // priority_queue puts its greatest item on top, so "greater" here means later, which brings
    // the earliest entry to the top.
    struct Later {
        const std::vector<TAGTimeEvent>* events;
        bool operator()(const SItem& a, const SItem& b) const
        {
            const TAG_AETIME& ta = (*events)[a.index].Time;
            const TAG_AETIME& tb = (*events)[b.index].Time;
            if (int32_t(ta.nSec) != int32_t(tb.nSec))
                return int32_t(ta.nSec) > int32_t(tb.nSec);
            if (uint32_t(ta.nMicroSec) != uint32_t(tb.nMicroSec))
                return uint32_t(ta.nMicroSec) > uint32_t(tb.nMicroSec);
            return a.channel > b.channel;
        }
    };

    const std::vector<TAGTimeEvent>& m_Events;
    std::vector<uint32_t> m_arNext;
    // The comparator takes the address of the table through m_Events, so m_Events must be declared
    // before the heap.
    std::priority_queue<SItem, std::vector<SItem>, Later> m_Heap{Later{&m_Events}};
};

bool CHitMarks::Reset(uint32_t channels, uint64_t expected)
{
    Free();
    // The limit is tested before anything is allocated. Capping the expected count also keeps the
    // product from overflowing when the caller passes a huge number.
    if (std::min<uint64_t>(expected, kNone - 1) * sizeof(TAGTimeEvent) > m_nMaxTableBytes)
        return false;
    try {
        m_arChanCount.assign(channels, 0);
        m_arEvents.reserve(size_t(std::min<uint64_t>(expected, kNone - 1)));
    } catch (const std::exception&) {
        Free();
        return false;
    }
    return true;
}

void CHitMarks::Free()
{
    m_arEvents.clear();
    // clear alone would keep the capacity allocated.
    m_arEvents.shrink_to_fit();
    m_arChanCount.clear();
}

bool CHitMarks::Add(const TAG_AETIME& time, uint16_t channel, int ampDB)
{
    // The walks index entries with 32 bits.
    if (m_arEvents.size() >= size_t(kNone) - 1)
        return false;
    try {
        m_arEvents.push_back({time, channel, uint8_t(ampDB & 0xFF), 0});
    } catch (const std::exception&) {
        return false;
    }
    // A hit of a channel outside the table is stored without being counted: the walks skip it, but
    // the ordinals of later hits stay right.
    if (channel < m_arChanCount.size())
        ++m_arChanCount[channel];
    return true;
}

// Example: 1000000 entries on 16 channels take 4000000 + 256 bytes.
size_t CHitMarks::WalkBytes() const
{
    // The successor of every entry, and per channel a heap item, a cursor and a member.
    return m_arEvents.size() * sizeof(uint32_t) + m_arChanCount.size() * 4 * sizeof(uint32_t);
}

bool CHitMarks::MarkCommonMode(int32_t window)
{
    if (m_arEvents.empty())
        return true;
    if (WalkBytes() > m_nMaxTableBytes)
        return false;
    try {
        CWalk walk(m_arEvents, m_arChanCount);
        std::vector<uint32_t> matched;
        while (!walk.Empty()) {
            const uint32_t b = walk.Take();
            const TAG_AETIME t = m_arEvents[b].Time;
            // Every other channel's pending entry within the window (at most one per channel:
            // entries taken here come back only after the step).
            matched.clear();
            // The window is measured from the earliest entry and does not chain. With window 10
            // and hits of three channels at 100, 105 and 112, the first two are marked; 112 starts
            // its own step even though it is only 7 after 105.
            while (!walk.Empty() && AbsDiff(m_arEvents[walk.Peek()].Time, t) <= int64_t(window))
                matched.push_back(walk.Take());
            // The matched channels move on only now, after collecting has ended. Advancing inside
            // the loop above could match a second hit of the same channel.
            for (uint32_t k : matched) {
                m_arEvents[k].bFlags |= MARK_COMMON_MODE;
                walk.Advance(k);
            }
            if (!matched.empty())
                m_arEvents[b].bFlags |= MARK_COMMON_MODE;
            walk.Advance(b);
        }
    } catch (const std::exception&) {
        return false; // no working table: the marks are incomplete
    }
    return true;
}

// Runs a state machine over the hits in time order: a strong enough hit opens a burst, later hits
// join it up to the duration, and a burst with followers is followed by a dead time. All times
// count from the start hit.
bool CHitMarks::MarkBursts(const TAGPackFilterData& pack, const std::function<uint32_t(const QString&)>& channelOfText)
{
    if (m_arEvents.empty())
        return true;
    if (WalkBytes() > m_nMaxTableBytes)
        return false;
    const uint32_t channels = uint32_t(m_arChanCount.size());
    try {
        // Channels whose bursts are marked.
        std::vector<uint8_t> startFlag(channels, 0);
        // With any mode other than 0 and 1 no channel is flagged, so nothing gets marked.
        if (pack.nStartMode == 0) {
            std::fill(startFlag.begin(), startFlag.end(), 1);
        } else if (pack.nStartMode == 1) {
            const QString list = CopyAnsiToWide(pack.szChanList, int(sizeof pack.szChanList));
            for (const QString& piece : list.split(QLatin1Char(','))) {
                const qsizetype first = piece.indexOf(QLatin1Char(':'));
                if (first >= 0) {
                    const qsizetype last = piece.lastIndexOf(QLatin1Char(':'));
                    const uint32_t a = channelOfText ? channelOfText(piece.left(first).trimmed()) : 0;
                    const uint32_t b = channelOfText ? channelOfText(piece.mid(last + 1).trimmed()) : 0;
                    // Texts give 1-based numbers and the flags are 0-based: "2:5" and "5:2" both
                    // flag indexes 1 to 4. If both ends give 0, hi is -1 and the loop does not
                    // run.
                    const int64_t lo = int64_t(std::min(a, b)) - 1, hi = int64_t(std::max(a, b)) - 1;
                    for (int64_t j = std::max<int64_t>(lo, 0); j <= hi && j < int64_t(channels); ++j)
                        startFlag[size_t(j)] = 1;
                } else {
                    const uint32_t c = channelOfText ? channelOfText(piece.trimmed()) : 0;
                    if (c >= 1 && c <= channels)
                        startFlag[c - 1] = 1;
                }
            }
        }

        const int64_t least = int32_t(pack.nStartAmp);
        const int64_t duration = int32_t(pack.nDuration);
        // Widened before adding, so the sum cannot overflow. With duration 1000 and dead time 500,
        // a burst with followers blocks new starts up to 1500 us after its start hit.
        const int64_t closed = duration + int32_t(pack.nDeadTime);
        const int32_t memberMode = pack.nMemberMode;
        enum { Idle, InBurst, DeadTime } state = Idle;
        TAG_AETIME start{};
        // s is the start entry, f its channel, and n the number of followers counted so far.
        uint32_t s = 0, f = 0, n = 0;
        std::vector<uint32_t> member(channels, kNone);
        // The start hit is marked only here, because a burst without followers does not count.
        auto closeBurst = [&] {
            if (n > 0 && f < channels && startFlag[f])
                m_arEvents[s].bFlags |= MARK_BURST;
        };

        CWalk walk(m_arEvents, m_arChanCount);
        for (uint64_t handled = 0; handled < m_arEvents.size() && !walk.Empty(); ++handled) {
            const uint32_t e = walk.Take();
            TAGTimeEvent& ev = m_arEvents[e];
            const uint32_t g = ev.wChannel;
            // An entry that ends a burst or a dead time is looked at again as a possible start.
            // Idle never asks for a repeat, so there are at most two rounds.
            for (bool again = true; again;) {
                again = false;
                if (state == Idle) {
                    if (int64_t(ev.bAmp) >= least) {
                        start = ev.Time;
                        s = e;
                        f = g;
                        std::fill(member.begin(), member.end(), kNone);
                        // Occupying the start channel's slot makes modes 1 and 2 pass over its
                        // later hits.
                        member[g] = e;
                        n = 0;
                        state = InBurst;
                    }
                } else if (state == InBurst) {
                    const int64_t d = AbsDiff(start, ev.Time);
                    if (d > duration) {
                        closeBurst();
                        std::fill(member.begin(), member.end(), kNone);
                        // A burst without followers has no dead time. Otherwise, with the limits
                        // 1000 and 1500, a hit at 1200 is swallowed by the dead time, while one at
                        // 1600 may open a new burst at once.
                        if (n == 0 || d > closed) {
                            state = Idle;
                            again = true;
                        } else {
                            state = DeadTime;
                        }
                    } else {
                        const bool marked = f < channels && startFlag[f];
                        switch (memberMode) {
                        // Every hit within the duration joins, including further hits of the start
                        // channel.
                        case 0:
                            if (marked)
                                ev.bFlags |= MARK_BURST;
                            ++n;
                            break;
                        // Only the first hit of each other channel joins.
                        case 1:
                            if (member[g] == kNone) {
                                if (marked)
                                    ev.bFlags |= MARK_BURST;
                                member[g] = e;
                                ++n;
                            }
                            break;
                        // The strongest hit of each other channel joins. With 50, 60 and 55 dB on
                        // one channel, the mark moves from the first to the second and stays
                        // there; equal amplitudes keep the earlier hit. n does not change when a
                        // member is replaced.
                        case 2:
                            if (member[g] == kNone) {
                                if (marked)
                                    ev.bFlags |= MARK_BURST;
                                member[g] = e;
                                ++n;
                            } else if (g != f && m_arEvents[member[g]].bAmp < ev.bAmp) {
                                if (marked)
                                    ev.bFlags |= MARK_BURST;
                                m_arEvents[member[g]].bFlags &= uint8_t(~MARK_BURST);
                                member[g] = e;
                            }
                            break;
                        // Followers are counted but not marked, so only the start hit gets the
                        // flag.
                        case 3:
                            ++n;
                            break;
                        default:
                            break;
                        }
                    }
                } else {
                    if (AbsDiff(start, ev.Time) > closed) {
                        state = Idle;
                        again = true;
                    }
                }
            }
            walk.Advance(e);
        }
        // The data can end inside a burst, whose start hit has not been marked yet. In the dead
        // time it has been already.
        if (state == InBurst)
            closeBurst();
    } catch (const std::exception&) {
        return false; // no working table: the marks are incomplete
    }
    return true;
}
