/*
 * Joins the hits waiting in the channel stores into events, locates them in space and writes the
 * point back into the hits. CalculateAll sizes the per-sensor event arrays and so must run before
 * ProcessNewData. ProcessNewData merges the sensors' hits by time and leaves the current event in
 * m_EvPoint, m_EvHit, m_EvTime and m_Taken, where LocateAndAccept reads it. These arrays refer to
 * hits by store index, so the stores may be compacted only after the last event is located and the
 * output is done.
 */
#include "LGroup3DCalc.h"

#include "common/TextField.h"
#include "kernel/KernelTypes.h"

#include <algorithm>
#include <cmath>
#include <new>

CLGroup3DCalc::CLGroup3DCalc(CLocEnv& env, const QString& name, int number) : CLGroup3D(env, name, number)
{
    m_nType = LOC_TYPE_VOLUME;
}

void CLGroup3DCalc::CalculateAll()
{
    CLGroup3D::CalculateAll();
    try {
        m_EvPoint.assign(m_nSensors, 0);
        m_EvHit.assign(m_nSensors, 0);
        m_EvTime.assign(m_nSensors, 0);
        m_Taken.assign(m_nSensors, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_Locator.Setup(m_nLength, m_nWidth, m_nHeight, m_dV * 1000);
}

int CLGroup3DCalc::Setup3DWindow()
{
    m_Locator.Setup(m_nLength, m_nWidth, m_nHeight, m_dV * 1000);
    return CLGroup3D::Setup3DWindow();
}

// Runs a small state machine over the merged hits: IDLE waits for a first hit, COLLECTING gathers
// one hit per sensor, DEAD drops hits after a located event. Returns 0, with the stores untouched
// by it, when the tables are too short or memory runs out.
int CLGroup3DCalc::ProcessNewData(uint32_t block, int final, int)
{
    enum { IDLE, COLLECTING, DEAD };
    const uint32_t n = m_nSensors;
    if (m_EvPoint.size() < n || m_SensorXYZ.size() < n)
        return 0;
    std::vector<uint32_t> head;
    std::vector<uint8_t> hasHead;
    try {
        head.assign(n, 0);
        hasHead.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const int64_t D = m_bDeadTime ? m_nDeadTime : 0;
    const int64_t W = m_nW;
    // With a zero gate events are still formed and their hits consumed, but nothing is located.
    const bool gate = PrepareLocStorage(block) != 0;
    bool emptyBlock = true;
    for (uint32_t c = 0; c < m_Store.size() && emptyBlock; ++c) {
        const TAG_EV_DATA_OUT* h = nullptr;
        const uint64_t* v = nullptr;
        emptyBlock = m_Env.BlockHits(c, &h, &v) == 0;
    }
    auto store = [&](uint32_t i) -> SChanStore* {
        const int32_t c = m_ChannelMap[i];
        return c >= 0 && uint32_t(c) < m_Store.size() ? &m_Store[size_t(c)] : nullptr;
    };
    int64_t latest = INT64_MIN;
    // Moves sensor i's head to its next free hit at or after index from; without one the sensor
    // drops out of the merge.
    auto advance = [&](uint32_t i, uint32_t from) {
        SChanStore* s = store(i);
        hasHead[i] = 0;
        for (uint32_t k = from; s && k < s->count; ++k)
            if (s->hits[k].bLocStatus == LOC_STATUS_FREE) {
                head[i] = k;
                hasHead[i] = 1;
                return;
            }
    };
    for (uint32_t i = 0; i < n; ++i) {
        SChanStore* s = store(i);
        // Taking the last stored hit as the channel's latest relies on the store being in time
        // order.
        if (s && s->count)
            latest = std::max(latest, HitTime(s->hits[s->count - 1]));
        advance(i, 0);
    }
    std::fill(m_Taken.begin(), m_Taken.end(), 0);
    int state = IDLE;
    uint32_t k = 0; // hits of the event
    int64_t S = 0;
    bool cut = false;
    int64_t cutTime = 0;
    // Dead time follows only a located event and only if the next hit falls inside it. With W =
    // 500, D = 2000 and S = 0, a hit at 700 leads to DEAD, one at 2600 to IDLE.
    auto close = [&](int64_t candidate) {
        bool located = false;
        if (k >= kMinHits && gate) {
            located = LocateAndAccept() != 0;
        }
        std::fill(m_Taken.begin(), m_Taken.end(), 0);
        state = (k > 1 && located && candidate - S <= D + W) ? DEAD : IDLE;
        k = 0;
    };
    for (;;) {
        int32_t v = -1;
        int64_t t = 0;
        // Picks the earliest head; on equal times the sensor with the lower index wins.
        for (uint32_t i = 0; i < n; ++i)
            if (hasHead[i]) {
                const int64_t ti = HitTime(store(i)->hits[head[i]]);
                if (v < 0 || ti < t) {
                    v = int32_t(i);
                    t = ti;
                }
            }
        if (v < 0)
            break;
        if (state == IDLE) {
            // A new event is not begun too close to the newest hit, as its later hits may still
            // arrive. Testing this only in IDLE keeps an event from being split between portions.
            if (!final && latest - t <= kKeepUs) {
                cut = true;
                cutTime = t;
                break;
            }
            S = t;
            k = 0;
            m_EvPoint[0] = v;
            m_EvHit[0] = int32_t(head[size_t(v)]);
            m_EvTime[0] = 0;
            m_Taken[size_t(v)] = 1;
            k = 1;
            state = COLLECTING;
            advance(uint32_t(v), head[size_t(v)] + 1);
        } else if (state == COLLECTING) {
            if (t - S > W) {
                close(t);
                // The hit is not consumed: the next pass takes it up again in the new state, where
                // it may start an event.
                continue;
            }
            // A second hit of the same sensor is passed over, so k cannot exceed the number of
            // sensors.
            if (!m_Taken[size_t(v)]) {
                m_EvPoint[k] = v;
                m_EvHit[k] = int32_t(head[size_t(v)]);
                m_EvTime[k] = double(t - S);
                m_Taken[size_t(v)] = 1;
                ++k;
            }
            advance(uint32_t(v), head[size_t(v)] + 1);
        } else {
            if (t - S > D + W) {
                state = IDLE;
                continue;
            }
            advance(uint32_t(v), head[size_t(v)] + 1);
        }
    }
    // Hits ran out while collecting, so no later hit closed this event.
    if (!cut && state == COLLECTING && k >= kMinHits && gate)
        LocateAndAccept();
    if (cut) {
        // What waits for the next portion: every point's hits from its head on, and the later
        // hits of the channels outside the group.
        std::vector<uint8_t> mine(m_Store.size(), 0);
        for (uint32_t i = 0; i < n; ++i) {
            SChanStore* s = store(i);
            if (!s)
                continue;
            mine[size_t(m_ChannelMap[i])] = 1;
            if (hasHead[i])
                for (uint32_t j = head[i]; j < s->count; ++j)
                    s->hits[j].bLocStatus |= LOC_STATUS_KEPT;
        }
        for (uint32_t c = 0; c < m_Store.size(); ++c)
            if (!mine[c])
                for (uint32_t j = 0; j < m_Store[c].count; ++j)
                    if (HitTime(m_Store[c].hits[j]) > cutTime)
                        m_Store[c].hits[j].bLocStatus |= LOC_STATUS_KEPT;
    }
    // Must stand between the marking and the compaction: the output skips hits marked as kept and
    // reads the others from the stores.
    if (m_bWriteFiltered || m_bAccumWindow || m_bEfWindows || m_bVisibleAcq)
        OutputLocatedHits(cut ? 0 : final, emptyBlock ? 1 : 0);
    // The model window keeps the points it is given until it is asked to redraw: it is asked at
    // the end of every portion, one that holds hits back for the next too.
    if (m_pViews)
        m_pViews->MarkNewEvents();
    for (SChanStore& s : m_Store) {
        if (!cut) {
            s.count = 0;
            continue;
        }
        uint32_t kept = 0;
        for (uint32_t j = 0; j < s.count; ++j)
            if (s.hits[j].bLocStatus & LOC_STATUS_KEPT) {
                // kept never passes j, so copying forward in place is sound; values must move
                // along with their hits.
                s.hits[kept] = s.hits[j];
                s.hits[kept].bLocStatus &= uint8_t(~LOC_STATUS_KEPT);
                s.values[kept] = s.values[j];
                ++kept;
            }
        s.count = kept;
    }
    return 1;
}

int CLGroup3DCalc::LocateAndAccept()
{
    // One mark per sensor taken gives the hit count, so m_Taken may be cleared only after this
    // call.
    const uint32_t k = [&] {
        uint32_t c = 0;
        for (uint8_t t : m_Taken)
            c += t;
        return c;
    }();
    std::vector<TAG_EV_DATA_OUT*> hits(k);
    std::vector<std::array<double, 3>> xyz(k);
    for (uint32_t i = 0; i < k; ++i) {
        const int32_t p = m_EvPoint[i];
        hits[i] = &m_Store[size_t(m_ChannelMap[size_t(p)])].hits[size_t(m_EvHit[i])];
        xyz[i] = {double(m_SensorXYZ[size_t(p)][0]), double(m_SensorXYZ[size_t(p)][1]),
                  double(m_SensorXYZ[size_t(p)][2])};
    }
    if (!m_Locator.Locate(reinterpret_cast<const double(*)[3]>(xyz.data()), m_EvTime.data(), k))
        return 0;
    const double* P = m_Locator.Solution();
    if (m_bAmpCriterion && !CheckAmpCriterion(hits.data(), m_EvPoint.data(), P, k))
        return 0;
    // Counted before the spread and zone checks, so an event they reject still enters this
    // accumulation.
    AddGbtEvent(hits.data(), m_EvPoint.data(), P, k);
    std::vector<uint16_t> locAmp(k);
    std::vector<int16_t> atten(k);
    LocationAmplitudes(hits.data(), m_EvPoint.data(), P, k, locAmp.data(), atten.data());
    if (m_bAmpDifference && !CheckLocAmpSpread(locAmp.data(), int(k)))
        return 0;
    // Comes last among the checks because it also counts the point into the zones.
    if (!CheckFilterAndZones(P))
        return 0;
    const double t0 = *std::min_element(m_EvTime.begin(), m_EvTime.begin() + k);
    const int32_t x = RoundToInt(P[0]), y = RoundToInt(P[1]), z = RoundToInt(P[2]);
    for (uint32_t i = 0; i < k; ++i) {
        TAG_EV_DATA_OUT& h = *hits[i];
        h.bLocStatus = LOC_STATUS_LOCATED;
        h.nResult[0] = x;
        h.nResult[1] = y;
        h.nResult[2] = z;
        zk::loc::SetLocAmp(h, locAmp[i]);
        // Keeps the sign as a bit pattern: -5 is stored as 65531.
        h.wLocAtten = uint16_t(atten[i]);
        // Times count from the event's earliest hit, which gets 0; the output uses that 0 to count
        // an event once.
        h.wLocTime = uint16_t(int32_t(m_EvTime[i] - t0));
    }
    // Stops at the first hit for which the alarm processing returns nonzero.
    for (uint32_t i = 0; i < k; ++i)
        if (m_Env.AlarmProcessing(hits[i]))
            break;
    if (m_pViews)
        m_pViews->AddModelPoint3D(x, y, z);
    std::copy(P, P + 3, m_dLast);
    ++m_nLocatedEvents;
    return 1;
}
