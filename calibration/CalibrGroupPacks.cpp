// CCalibrGroup: cutting the hits of the finished blocks into pulse packs (the emitter's hit and at
// most one hit of every other group channel within the pack window) for the calibration window.
// The hits wait in the location base's per-channel stores; a hit of an accepted pack is located
// (status 1, its pack number in the first result word) and goes on to the base's output: the
// accumulation window, the synchronised view and the location-filtered data file.
#include "CalibrGroup.h"

#include "CalibrEnv.h"
#include "CalibrRunEnv.h"
#include "CalibrSurface.h"

#include <cmath>
#include <cstring>

namespace
{

uint32_t AbsDiff(const TAG_AETIME& a, const TAG_AETIME& b)
{
    return zk::records::AeTimeAbsDiff(a, b);
}

bool Later(const TAG_AETIME& a, const TAG_AETIME& b)
{
    return zk::records::IsEventLater(a, b, 0, 0) != 0;
}

} // namespace

// Gives the time used for order, pack window and dead time alike. With ByPeakTime the rounded hit
// value is added, 12.6 adding 13 microseconds, so comparing against a raw Time would mix two
// scales.
TAG_AETIME CCalibrGroup::PackTime(const TAG_EV_DATA_OUT& hit)
{
    TAG_AETIME t = hit.Time;
    if (m_Params.ByPeakTime)
        t.nMicroSec += int32_t(std::lround(m_ClbEnv.HitValue(hit, 16)));
    return t;
}

// Takes the pack in order of arrival and lets each hit exceed the one before it by at most the
// residual. With a residual of 3, amplitudes 90, 80, 82 pass, while 90, 80, 84 fail on the last
// step of 4.
bool CCalibrGroup::CheckPackAmplitudes(const std::vector<uint32_t>& points,
                                       const std::vector<uint32_t>& hitIndices)
{
    const size_t n = points.size();
    std::vector<double> amp(n);
    for (size_t i = 0; i < n; ++i)
        amp[i] = m_ClbEnv.ExactAmpDb(StoredHit(points[i], hitIndices[i]));
    // A start amplitude of zero is replaced by the second one, so the first comparison cannot
    // reject the pack.
    if (n > 1 && amp[0] == 0.0)
        amp[0] = amp[1];
    const double residual = std::fabs(double(m_Params.LocAmpCritResidual));
    for (size_t i = 1; i < n; ++i)
        if (amp[i] - amp[i - 1] > residual)
            return false;
    return true;
}

// s counts the receivers; slot 0 is the emitter, so the pack has s + 1 hits. The pack is judged,
// offered to the surface and, if taken, marked in the stores.
void CCalibrGroup::ClosePack(uint32_t s, bool gate, bool final, std::vector<uint32_t>& packPoint,
                             std::vector<uint32_t>& packHit, std::vector<int32_t>& inPack, bool* accepted)
{
    *accepted = false;
    int32_t view = 0;
    Ui([&] { view = m_Surface.Store().View(); });
    // View 1 is content with a single receiver, whatever MinReceivers says; a closed gate rejects
    // in either view.
    const bool candidate = (s >= m_Params.MinReceivers || (view == 1 && s >= 1)) && gate;
    if (candidate) {
        m_nPackSize = s + 1;
        std::vector<uint32_t> pts(packPoint.begin(), packPoint.begin() + s + 1);
        std::vector<uint32_t> idx(packHit.begin(), packHit.begin() + s + 1);
        if (!m_Params.LocAmpCritOn || CheckPackAmplitudes(pts, idx)) {
            std::vector<int32_t> p32(pts.begin(), pts.end()), i32(idx.begin(), idx.end());
            AddAmpCriterionEvent(p32.data(), i32.data(), int(s + 1));
            // The buffer is cleared so that no hits of a longer earlier pack remain behind this
            // one.
            std::memset(m_PackBuf.data(), 0, m_PackBuf.size() * sizeof(TAG_EV_DATA_OUT));
            for (uint32_t k = 0; k <= s && k < m_PackBuf.size(); ++k)
                m_PackBuf[k] = StoredHit(pts[k], idx[k]);
            BOOL took = FALSE;
            int32_t packNo = 0;
            Ui([&] {
                took = m_Surface.AddPack(m_PackBuf.data(), s + 1);
                // The number is read in the same call that adds the pack, so it includes this pack
                // if it was taken.
                packNo = m_Surface.Store().m_nAcceptedPacks;
            });
            (void) final;
            if (took) {
                for (uint32_t k = 0; k <= s; ++k) {
                    // The marks go to the stored hits, not to the copies in m_PackBuf, because the
                    // stores are what the output goes through afterwards.
                    TAG_EV_DATA_OUT& h = StoredHit(pts[k], idx[k]);
                    h.bLocStatus = HIT_IN_PACK;
                    h.nResult[0] = packNo;
                }
                *accepted = true;
            }
        }
    }
    // The channels are released for a rejected pack too, otherwise their hits would be missing
    // from the next pack.
    for (uint32_t k = 0; k <= s && k < packPoint.size(); ++k)
        inPack[packPoint[k]] = -1;
}

int CCalibrGroup::ProcessNewData(uint32_t block, int final, int)
{
    ProcessNewData(block, final != 0);
    return 1;
}

void CCalibrGroup::ProcessNewData(uint32_t, bool final)
{
    if (m_bBuffersAbsent)
        return;
    const uint32_t n = uint32_t(m_Points.size());
    // cur[p] is the next free hit in the point's store, or -1 when there is none left; inPack[p]
    // is the point's slot in the open pack, or -1.
    std::vector<int32_t> cur, inPack;
    std::vector<uint32_t> packPoint, packHit;
    try {
        cur.assign(n, -1);
        inPack.assign(n, -1);
        packPoint.assign(n + 1, 0);
        packHit.assign(n + 1, 0);
    } catch (const std::bad_alloc&) {
        // Memory runs out before the stores are touched, so the hits stay as they were.
        return;
    }

    // The kernel's new hits join the stores while the parametric gate is open (or the filtered
    // file is written); every stored hit is free again. Only the group channels keep theirs.
    const bool gate = PrepareLocStorage(0) != 0;
    for (uint32_t ch = 0; ch < m_Store.size(); ++ch)
        if (ch >= m_PointMap.size() || m_PointMap[ch] == NONE)
            m_Store[ch].count = 0;

    // The latest of the channels' last hits marks the end of the portion, against which the idle
    // state measures its distance.
    TAG_AETIME latest{0, 0};
    for (uint32_t p = 0; p < n; ++p) {
        if (m_Points[p] >= m_Store.size())
            continue;
        const SChanStore& store = m_Store[m_Points[p]];
        if (store.count == 0)
            continue;
        const TAG_AETIME t = PackTime(store.hits[store.count - 1]);
        if (Later(t, latest))
            latest = t;
        for (uint32_t k = 0; k < store.count; ++k)
            if (store.hits[k].bLocStatus == HIT_FREE) {
                cur[p] = int32_t(k);
                break;
            }
    }

    // Steps to the next free hit. The hit's status is left alone; only ClosePack marks it.
    auto consume = [&](uint32_t p) {
        const SChanStore& store = m_Store[m_Points[p]];
        int32_t k = cur[p] + 1;
        while (k < int32_t(store.count) && store.hits[size_t(k)].bLocStatus != HIT_FREE)
            ++k;
        cur[p] = k < int32_t(store.count) ? k : -1;
    };
    // The located hits to the base's output when something takes them.
    auto output = [&](bool last) {
        if (m_bWriteFiltered || m_bAccumWindow || m_bVisibleAcq)
            OutputLocatedHits(last ? 1 : 0, 0);
    };

    // IDLE looks for an emitter hit, OPEN collects hits within the window from it, and DEAD passes
    // over hits after an accepted pack.
    enum { IDLE, OPEN, DEAD } state = IDLE;
    uint32_t s = 0;
    TAG_AETIME t0{0, 0};
    const uint32_t W = m_nPackWindow;
    // The sum is formed in 64 bits, so a long dead time plus the window cannot overflow.
    const uint64_t DW = uint64_t(DeadTimeUs()) + W;
    for (;;) {
        int32_t m = -1;
        TAG_AETIME t{0, 0};
        // The channels are merged by time: each round picks the earliest of their next hits.
        for (uint32_t p = 0; p < n; ++p) {
            if (cur[p] < 0)
                continue;
            const TAG_AETIME tp = PackTime(StoredHit(p, uint32_t(cur[p])));
            if (m < 0 || Later(t, tp)) {
                m = int32_t(p);
                t = tp;
            }
        }
        if (m < 0)
            break;
        const uint32_t pm = uint32_t(m);
        if (state == OPEN) {
            if (AbsDiff(t0, t) <= W) {
                // A second hit of a channel is used up without being stored. The emitter holds
                // slot 0, so its own repeats are dropped as well.
                if (inPack[pm] < 0) {
                    ++s;
                    packPoint[s] = pm;
                    packHit[s] = uint32_t(cur[pm]);
                    inPack[pm] = int32_t(s);
                }
                consume(pm);
            } else {
                // The hit that ends the pack is not part of it. Unless it falls into the dead time
                // it is not consumed and comes round again in IDLE, where it may start the next
                // pack. With a window of 100 and dead time of 500, a hit 400 after an accepted
                // start is dropped, one 700 after it is not.
                const uint32_t had = s;
                bool accepted = false;
                ClosePack(s, gate, final, packPoint, packHit, inPack, &accepted);
                if (had != 0 && accepted && AbsDiff(t0, t) <= DW) {
                    state = DEAD;
                    consume(pm);
                } else {
                    state = IDLE;
                }
                s = 0;
            }
            continue;
        }
        if (state == DEAD) {
            if (AbsDiff(t0, t) <= DW)
                consume(pm);
            else
                state = IDLE;
            continue;
        }
        // Idle: near the end of a portion the rest waits for the next one; the output passes
        // over it.
        if (!final && AbsDiff(latest, t) < uint32_t(PORTION_TAIL_US)) {
            for (uint32_t p = 0; p < n; ++p) {
                if (cur[p] < 0)
                    continue;
                SChanStore& store = m_Store[m_Points[p]];
                for (uint32_t k = uint32_t(cur[p]); k < store.count; ++k)
                    store.hits[k].bLocStatus |= HIT_KEPT;
            }
            output(false);
            for (uint32_t ch = 0; ch < m_Store.size(); ++ch) {
                SChanStore& store = m_Store[ch];
                const uint32_t p = ch < m_PointMap.size() ? m_PointMap[ch] : NONE;
                if (p == NONE || cur[p] < 0) {
                    store.count = 0;
                    continue;
                }
                const uint32_t from = uint32_t(cur[p]);
                const uint32_t keep = store.count - from;
                // The kept hits move to the front, overlapping themselves, hence memmove. Hits and
                // values are parallel arrays and must move by the same amount: with 10 hits and
                // cur at 7, three remain.
                std::memmove(store.hits.data(), store.hits.data() + from, keep * sizeof(TAG_EV_DATA_OUT));
                std::memmove(store.values.data(), store.values.data() + from, keep * sizeof(uint64_t));
                store.count = keep;
                for (uint32_t k = 0; k < keep; ++k)
                    store.hits[k].bLocStatus = uint8_t(store.hits[k].bLocStatus & ~HIT_KEPT);
            }
            return;
        }
        const TAG_EV_DATA_OUT& hit = StoredHit(pm, uint32_t(cur[pm]));
        const uint32_t ch = m_Points[pm];
        const bool emitter = ch < m_EmitterMap.size() && m_EmitterMap[ch] != NONE;
        // In EmitMode 0 any emitter hit that is strong enough starts a pack; in other modes its
        // value 5 must also be 0.
        if (emitter && (m_Params.EmitMode == 0 || m_ClbEnv.HitValue(hit, 5) == 0) &&
            m_ClbEnv.ExactAmpDb(hit) >= double(m_Params.PackStartAmp)) {
            packPoint[0] = pm;
            packHit[0] = uint32_t(cur[pm]);
            inPack[pm] = 0;
            t0 = t;
            s = 0;
            m_nPackSize = 0;
            state = OPEN;
        }
        // A starting hit is consumed too, so it is not met again as a later hit of its own pack.
        consume(pm);
    }
    // With the hits used up, no later one will close the open pack, so it is closed here.
    if (state == OPEN) {
        bool accepted = false;
        ClosePack(s, gate, final, packPoint, packHit, inPack, &accepted);
    }
    // The output reads the stores, so it must come before they are emptied.
    output(final);
    for (SChanStore& store : m_Store)
        store.count = 0;
    std::memset(m_PackBuf.data(), 0, m_PackBuf.size() * sizeof(TAG_EV_DATA_OUT));
}
