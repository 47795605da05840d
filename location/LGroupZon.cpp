/*
 * Turns the time-ordered hits of a sensor group into numbered bursts and counts them by the order
 * in which the sensors were hit. CalculateAll sizes the count table and the member arrays and must
 * run before ProcessNewData, which refuses to work with member arrays shorter than the sensor
 * list. ProcessNewData merges the hits of all sensors by time and passes each finished group to
 * CloseBurst, which decides whether it counts and then marks its hits, updates the table and
 * informs the views. Hits too near the end of a block stay in the stores for the next call.
 */
#include "LGroupZon.h"

#include "kernel/KernelTypes.h"

#include <algorithm>
#include <new>

CLGroupZon::CLGroupZon(CLocEnv& env, const QString& name, int number) : CLGroup(env, name, number)
{
    m_nType = LOC_TYPE_ZONAL;
}

void CLGroupZon::CalculateAll()
{
    CLGroup::CalculateAll();
    // Bursts are kept by sensor index; this map leads from there to the channel whose store holds
    // the hits.
    for (uint32_t i = 0; i < m_nSensors && i < m_aPoints3D.size(); ++i)
        m_ChannelMap[i] = m_aPoints3D[i].nChannel;
    const uint32_t n = m_nSensors;
    try {
        // The table grows with the cube of the sensor count: 8 sensors need 512 counts, or 2048
        // bytes. If the allocation fails it is left empty, which Count and CloseBurst test for.
        m_Counts.assign(size_t(n) * n * n, 0);
        m_Members.assign(n, -1);
        m_MemberHits.assign(n, -1);
    } catch (const std::bad_alloc&) {
        m_Env.MemFailed(QStringLiteral("CTableWnd::PrepareStorages"), uint64_t(n) * n * n * 4);
        m_Counts.clear();
    }
    if (m_pViews)
        m_pViews->PrepareZoneTable(n, m_ChannelMap.data(), RequiredHits() == 2 ? 1 : 0);
    // The longest time from a burst's first hit to a further member, with the fraction cut off.
    // Without a positive speed the window is practically unlimited.
    m_nW = m_dV > 0 ? int32_t(m_nCutoff / m_dV) : INT32_MAX;
}

int CLGroupZon::UpdateMaxChan(uint32_t n)
{
    const int r = CLGroup::UpdateMaxChan(n);
    if (r <= 0)
        return r;
    // The base class's consent is not enough: a sensor whose channel is not below n also makes the
    // result -1.
    for (uint32_t i = 0; i < m_nSensors && i < m_aPoints3D.size(); ++i)
        if (m_aPoints3D[i].nChannel < 0 || uint32_t(m_aPoints3D[i].nChannel) >= n)
            return -1;
    return 1;
}

int CLGroupZon::Restart(int, int)
{
    m_nBurstNumber = 1;
    std::fill(m_Counts.begin(), m_Counts.end(), 0);
    // A failure here returns before the base class restarts, although the burst number and the
    // counts are already reset.
    if (m_pViews && !m_pViews->RestartZoneTable())
        return 0;
    CLGroup::Restart(1, 1);
    return 1;
}

uint32_t CLGroupZon::Count(uint32_t a, uint32_t b, uint32_t c) const
{
    const size_t n = m_nSensors;
    if (a >= n || b >= n || c >= n || m_Counts.empty())
        return 0;
    // With 4 sensors, the order 1, 2, 3 is at (1 * 4 + 2) * 4 + 3 = 27.
    return m_Counts[(a * n + b) * n + c];
}

// Compares just the first RequiredHits() members, so both arrays must hold that many valid
// entries. Equal amplitudes pass: 60, 55, 55 dB is accepted, 60, 50, 55 dB is not.
int CLGroupZon::CheckAmplitudeOrder(const int32_t* sensors, const int32_t* hitIndices) const
{
    double previous = 0;
    for (uint32_t i = 0; i < RequiredHits(); ++i) {
        const int32_t c = m_ChannelMap[size_t(sensors[i])];
        const double a = m_Env.ExactAmpDb(m_Store[size_t(c)].hits[size_t(hitIndices[i])]);
        if (i > 0 && a > previous)
            return 0;
        previous = a;
    }
    return 1;
}

// Here c is the index of the last member, not the number of members. The size test comes first so
// that the amplitude check never reads entries this burst did not fill.
void CLGroupZon::CloseBurst(uint32_t c, bool gate, bool* counted)
{
    // Members 0..c: counted with at least the required hits, through the gate and the amplitude
    // order.
    *counted = c + 1 >= RequiredHits() && gate &&
               (!m_bAmpCriterion || CheckAmplitudeOrder(m_Members.data(), m_MemberHits.data()));
    if (!*counted)
        return;
    m_nBurstSize = c + 1;
    AddGbtEvent(m_Members.data(), m_MemberHits.data(), int(RequiredHits()));
    // Every member is marked, also those beyond the required number. The new status takes them out
    // of the free hits that ProcessNewData looks for.
    for (uint32_t m = 0; m <= c; ++m) {
        TAG_EV_DATA_OUT& h =
            m_Store[size_t(m_ChannelMap[size_t(m_Members[m])])].hits[size_t(m_MemberHits[m])];
        h.bLocStatus = LOC_STATUS_LOCATED;
        h.nResult[0] = int32_t(m_nBurstNumber);
        h.wLocTime = m == 0 ? 0 : 1;
    }
    ++m_nBurstNumber;
    const size_t n = m_nSensors;
    // The second member exists because RequiredHits() is at least 2. With 4 sensors, a two-hit
    // burst of sensors 1 and 2 goes to cell (1 * 4 + 2) * 4 + 2 = 26.
    const size_t a = size_t(m_Members[0]), b = size_t(m_Members[1]);
    const size_t d = m_nBurstSize >= 3 ? size_t(m_Members[2]) : b;
    if (!m_Counts.empty())
        ++m_Counts[(a * n + b) * n + d];
    if (m_pViews)
        m_pViews->AddBurst(m_Members.data(), m_nBurstSize);
}

// Repeatedly takes the earliest candidate hit of all sensors and feeds it to a three-state
// machine. This relies on each store being in time order. A burst once begun is always closed
// within the same call.
int CLGroupZon::ProcessNewData(uint32_t block, int final, int)
{
    enum { IDLE, COLLECTING, DEAD };
    const uint32_t n = m_nSensors;
    std::vector<uint32_t> cand;
    std::vector<int32_t> taken;
    std::vector<uint8_t> has;
    try {
        cand.assign(n, 0);
        taken.assign(n, -1);
        has.assign(n, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (m_Members.size() < n)
        return 0;
    // With the dead time off D is 0 and DEAD is never entered, since the hit that closes a burst
    // is already later than T0 + W.
    const int64_t D = m_bDeadTime ? m_nDeadTime : 0;
    const int64_t W = m_nW;
    bool emptyBlock = true;
    for (uint32_t c = 0; c < m_Store.size() && emptyBlock; ++c) {
        const TAG_EV_DATA_OUT* h = nullptr;
        const uint64_t* v = nullptr;
        emptyBlock = m_Env.BlockHits(c, &h, &v) == 0;
    }
    // The gate judges this block's averaged row.
    const bool gate = PrepareLocStorage(block) != 0;
    std::vector<uint8_t> used(m_Store.size(), 0);
    for (uint32_t i = 0; i < n; ++i)
        if (m_ChannelMap[i] >= 0 && uint32_t(m_ChannelMap[i]) < m_Store.size())
            used[size_t(m_ChannelMap[i])] = 1;
    // Channels that belong to no sensor of the group are emptied, so their hits are not carried
    // along.
    for (uint32_t c = 0; c < m_Store.size(); ++c)
        if (!used[c])
            m_Store[c].count = 0;
    auto store = [&](uint32_t i) -> SChanStore* {
        const int32_t c = m_ChannelMap[i];
        return c >= 0 && uint32_t(c) < m_Store.size() ? &m_Store[size_t(c)] : nullptr;
    };
    // Moves a sensor's candidate to its next free hit at or after from; has[i] stays 0 when there
    // is none.
    auto advance = [&](uint32_t i, uint32_t from) {
        SChanStore* s = store(i);
        has[i] = 0;
        for (uint32_t k = from; s && k < s->count; ++k)
            if (s->hits[k].bLocStatus == LOC_STATUS_FREE) {
                cand[i] = k;
                has[i] = 1;
                return;
            }
    };
    int64_t tEnd = INT64_MIN;
    for (uint32_t i = 0; i < n; ++i) {
        SChanStore* s = store(i);
        if (s && s->count)
            tEnd = std::max(tEnd, HitTime(s->hits[s->count - 1]));
        advance(i, 0);
    }
    int state = IDLE;
    uint32_t c = 0;
    int64_t T0 = 0;
    bool hold = false;
    for (;;) {
        int32_t v = -1;
        int64_t H = 0;
        // On equal times the sensor with the lower index wins, because a later one must be
        // strictly earlier to replace it.
        for (uint32_t i = 0; i < n; ++i)
            if (has[i]) {
                const int64_t t = HitTime(store(i)->hits[cand[i]]);
                if (v < 0 || t < H) {
                    v = int32_t(i);
                    H = t;
                }
            }
        if (v < 0)
            break;
        const uint32_t s = uint32_t(v);
        if (state == IDLE) {
            // A burst starting this close to the last hit could lack members that arrive with the
            // next block, so it is left for then unless the data are final.
            if (!final && tEnd - H <= kKeepUs) {
                hold = true;
                break;
            }
            T0 = H;
            m_Members[0] = v;
            m_MemberHits[0] = int32_t(cand[s]);
            taken[s] = int32_t(cand[s]);
            c = 0;
            state = COLLECTING;
            advance(s, cand[s] + 1);
        } else if (state == COLLECTING) {
            if (H - T0 <= W) {
                // A further hit of a sensor already in the burst is passed over without becoming a
                // member.
                if (taken[s] < 0) {
                    ++c;
                    m_Members[c] = v;
                    m_MemberHits[c] = int32_t(cand[s]);
                    taken[s] = int32_t(cand[s]);
                }
                advance(s, cand[s] + 1);
            } else {
                // The hit that ends the window is consumed only when dead time follows; otherwise
                // it stays the candidate and may open the next burst. With T0 = 1000, W = 100 and
                // D = 500, hits up to 1100 can join, those up to 1600 are skipped after a counted
                // burst, and one at 1601 starts anew.
                bool counted = false;
                CloseBurst(c, gate, &counted);
                std::fill(taken.begin(), taken.end(), -1);
                if (c != 0 && H - T0 <= D + W && counted) {
                    state = DEAD;
                    advance(s, cand[s] + 1);
                } else {
                    state = IDLE;
                }
                c = 0;
            }
        } else {
            if (H - T0 <= D + W)
                advance(s, cand[s] + 1);
            else
                state = IDLE;
        }
    }
    // The flag is added to the status, not written over it, so clearing it during the compaction
    // below gives back the old status.
    if (hold) {
        for (uint32_t i = 0; i < n; ++i) {
            SChanStore* st = store(i);
            if (st && has[i])
                for (uint32_t k = cand[i]; k < st->count; ++k)
                    st->hits[k].bLocStatus |= LOC_STATUS_KEPT;
        }
    } else if (state == COLLECTING) {
        // The burst open at the end of the data.
        bool counted = false;
        CloseBurst(c, gate, &counted);
    }
    if (m_bWriteFiltered || m_bAccumWindow || m_bEfWindows || m_bVisibleAcq)
        OutputLocatedHits(hold ? 0 : final, emptyBlock ? 1 : 0);
    if (!hold && m_pViews)
        m_pViews->RefreshZoneTable();
    for (uint32_t i = 0; i < m_Store.size(); ++i) {
        SChanStore& st = m_Store[i];
        if (!hold) {
            st.count = 0;
            continue;
        }
        // Moves the kept hits to the front in place, which is possible because kept never exceeds
        // k. The values must move with their hits, as both share one index.
        uint32_t kept = 0;
        for (uint32_t k = 0; k < st.count; ++k)
            if (st.hits[k].bLocStatus & LOC_STATUS_KEPT) {
                st.hits[kept] = st.hits[k];
                st.hits[kept].bLocStatus &= uint8_t(~LOC_STATUS_KEPT);
                st.values[kept] = st.values[k];
                ++kept;
            }
        st.count = kept;
    }
    return 1;
}
