/*
 * Collects, for pairs of sending and receiving channels, what was measured in each pack of hits
 * and turns it into quality scores. PrepareStorages has to succeed first: it sizes the tables and
 * renumbers the mapped channels densely, and table rows use that dense index while exclusion,
 * participation and quality arrays use the channel number. AddPack then stores raw values and
 * updates the pair statistics; in modes 1 and 3 UpdateSummary follows, asking GetChannelQuality
 * for each judged channel's score. RecomputeStatistics rebuilds the statistics from the raw
 * values. Mode, view and tab select the stage and the parameter worked on.
 */
#include "CalibrStore.h"

#include "CalibrEnv.h"
#include "CalibrParams.h"
#include "ClbStrings.h"

#include "common/ModuleStrings.h"
#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{

// The storages of one run are refused beyond this size, before anything is allocated.
constexpr uint64_t MAX_STORAGE_BYTES = uint64_t(2) << 30;

// Hit field codes of the kernel's decoder.
constexpr uint16_t CODE_DURATION = 15;
constexpr uint16_t CODE_RISE_TIME = 16;
constexpr uint16_t CODE_COUNTS = 17;

template <class T> void Zero(std::vector<T>& v)
{
    std::fill(v.begin(), v.end(), T(0));
}

} // namespace

CCalibrStore::CCalibrStore(ICalibrEnv& env) : m_Env(env)
{
    m_Params = TAGCalibrParams{};
}

// ---- run preparation --------------------------------------------------------------------------

bool CCalibrStore::PrepareStorages(uint32_t n, const uint32_t* map, const TAGCalibrParams& params,
                                   const std::vector<uint32_t>& participants)
{
    m_Params = params;
    // The old tables go first, so that old and new never need memory together, and because
    // m_ChanList is filled by appending.
    FreeStorages();

    uint32_t m = 0;
    for (uint32_t c = 0; map && c < n; ++c)
        if (map[c] != NO_INDEX)
            ++m;
    const uint32_t K = params.EmitCount;

    // 64-bit arithmetic keeps the estimate from wrapping at 32 bits. Per stage and pair it counts
    // one counter, six blocks of four planes and seven raw values for each of K packs. With n = m
    // = 8 and K = 10 that is 2 * (256 + 6144 + 17920) + 40 + 352 + 160 = 49192 bytes.
    const uint64_t mm = uint64_t(m) * m;
    const uint64_t bytes = 2 * (mm * 4 + 6 * mm * 4 * 4 + mm * 7 * K * 4) + uint64_t(K) * 4 +
                           uint64_t(n) * (PARAM_COUNT + 1 + 3) * 4 + uint64_t(m) * 5 * 4;
    if (bytes > MAX_STORAGE_BYTES) {
        m_Env.MemFailed(QStringLiteral("CCalibrWnd::PrepareStorages"), bytes);
        return false;
    }
    try {
        m_n = n;
        m_m = m;
        m_nK = K;
        // Of the map only the NO_INDEX marks matter; its other values are replaced by consecutive
        // numbers in channel order. A map of {5, NO_INDEX, 2} gives the indices {0, NO_INDEX, 1}
        // and the channel list {0, 2}.
        m_IndexMap.assign(n, NO_INDEX);
        for (uint32_t c = 0; map && c < n; ++c) {
            if (map[c] != NO_INDEX) {
                m_IndexMap[c] = uint32_t(m_ChanList.size());
                m_ChanList.push_back(c);
            }
        }
        for (SStage& s : m_Stage) {
            s.counts.assign(size_t(mm), 0);
            // Parameter 0 is scored from the counts alone and gets no block; each other block
            // holds four planes of m by m.
            for (int k = 1; k < PARAM_COUNT; ++k)
                s.blocks[k].assign(size_t(mm) * 4, 0.0f);
            // One buffer per emitter; for each receiver it has six value slots and a flags slot,
            // with K packs in each.
            s.raw.resize(m);
            for (auto& r : s.raw)
                r.assign(size_t(m) * 7 * K, 0.0f);
        }
        m_NoiseAsl.assign(m, 0.0f);
        m_NoiseStd.assign(m, 0.0f);
        m_NoiseAslQ.assign(m, 0.0f);
        m_NoiseStdQ.assign(m, 0.0f);
        m_NoiseVerdict.assign(m, 0);
        for (auto& q : m_Quality)
            q.assign(n, 0.0f);
        m_Total.assign(n, 0.0f);
        m_Excluded.assign(n, 0);
        m_Part.assign(n, PART_OUT);
        for (uint32_t c : participants)
            if (c < n)
                m_Part[c] = PART_IN;
        m_Means.assign(PARAM_COUNT, 0.0f);
        m_Weights.assign(PARAM_COUNT, 0.0f);
        // The norm is the settings dialog's 1 / (sum of the weights); settings that never passed
        // the dialog (a new calibration's defaults written to a file) hold 0, which would make
        // every channel's total quality 0: the norm is then taken from the weights.
        const float norm = std::isfinite(params.Q.Norm) && params.Q.Norm > 0 ? params.Q.Norm
                                                                            : CCalibrParams::ComputeNorm(params);
        // With a norm of 1 / (sum of weights) the factors add up to 1, so totals stay on the scale
        // of the single qualities: weights summing to 1000 turn a weight of 200 into 0.2.
        for (int k = 0; k < PARAM_COUNT; ++k)
            m_Weights[size_t(k)] = float(params.Q.Par[k].Weight) * norm;
        // These pointers go straight into the vectors, so they hold only while those are not
        // resized; FreeStorages clears them.
        for (int k = 0; k < PARAM_COUNT; ++k)
            m_pResults[k] = m_Quality[k].data();
        m_pResults[7] = m_Total.data();
        m_pResults[8] = m_Means.data();
        m_Sort.assign(K, 0.0f);
    } catch (const std::bad_alloc&) {
        FreeStorages();
        m_Env.MemFailed(QStringLiteral("CCalibrWnd::PrepareStorages"), bytes);
        return false;
    }
    return true;
}

// Swapping with a temporary gives the memory back, which clear() need not do. With m_m at 0 the
// range checks in Count, Stat and Raw turn every index away. The settings and the display state
// are kept.
void CCalibrStore::FreeStorages()
{
    m_n = 0;
    m_m = 0;
    m_nK = 0;
    std::vector<uint32_t>().swap(m_ChanList);
    std::vector<uint32_t>().swap(m_IndexMap);
    for (SStage& s : m_Stage)
        s = SStage();
    std::vector<float>().swap(m_Sort);
    for (auto& q : m_Quality)
        std::vector<float>().swap(q);
    std::vector<float>().swap(m_Total);
    std::vector<float>().swap(m_Means);
    std::vector<float>().swap(m_Weights);
    std::fill(std::begin(m_pResults), std::end(m_pResults), nullptr);
    std::vector<int32_t>().swap(m_Part);
    std::vector<int32_t>().swap(m_Excluded);
    std::vector<float>().swap(m_NoiseAsl);
    std::vector<float>().swap(m_NoiseStd);
    std::vector<float>().swap(m_NoiseAslQ);
    std::vector<float>().swap(m_NoiseStdQ);
    std::vector<int32_t>().swap(m_NoiseVerdict);
}

// Empties the measurements but keeps sizes, channel map, participation and exclusions, so packs
// can be added again without PrepareStorages. The noise levels and verdicts of single channels
// also stay.
void CCalibrStore::ResetData()
{
    ClearStage(0);
    ClearStage(1);
    m_fMeanAsl = m_fMeanStd = m_fNsigAsl = m_fNsigStd = 0;
    m_nAcceptedPacks = 0;
}

// The scores are shared by both stages and are cleared whatever the argument; a stage other than 0
// or 1 clears nothing more.
void CCalibrStore::ClearStage(int stage)
{
    for (auto& q : m_Quality)
        Zero(q);
    Zero(m_Total);
    Zero(m_Means);
    if (stage < 0 || stage > 1)
        return;
    SStage& s = m_Stage[stage];
    Zero(s.counts);
    for (auto& b : s.blocks)
        Zero(b);
    for (auto& r : s.raw)
        Zero(r);
}

// ---- display state ----------------------------------------------------------------------------

int CCalibrStore::TabSlot(uint32_t mode, int32_t view) const
{
    switch (mode) {
    case 0:
        return view == 1 ? 1 : 0;
    case 1:
        return 2;
    case 3:
        return 3;
    default:
        return -1;
    }
}

// An argument outside its range leaves its part of the state alone, so one item can be changed by
// itself. Returns true when the mode word or the view changed; a new sub-state or flag does not
// ask for a rebuild.
bool CCalibrStore::SetCalibrState(int32_t subState, uint32_t modeWord, int32_t view, int32_t flag)
{
    bool rebuild = false;
    if (subState >= 0 && subState <= 3)
        m_nSubState = subState;
    const uint32_t mode = modeWord & MODE_MASK;
    if (mode <= 3) {
        // Must come before m_nModeWord is replaced, while Mode() still gives the old mode whose
        // tab is to be saved.
        if (mode != Mode()) {
            const int from = TabSlot(Mode(), m_nView);
            if (from >= 0)
                m_nTabs[from] = m_nCurTab;
            const int to = TabSlot(mode, m_nView);
            if (to >= 0)
                m_nCurTab = m_nTabs[to];
        }
        if (modeWord != m_nModeWord) {
            m_nModeWord = modeWord;
            rebuild = true;
        }
    }
    if (view >= 0 && view <= 1 && view != m_nView) {
        // The two views have tabs of their own only in mode 0, where they are shown.
        if (Mode() == 0) {
            m_nTabs[TabSlot(0, m_nView)] = m_nCurTab;
            m_nCurTab = m_nTabs[TabSlot(0, view)];
        }
        m_nView = view;
        rebuild = true;
    }
    if (flag >= 0 && flag <= 1)
        m_nFlag = flag;
    return rebuild;
}

bool CCalibrStore::SelectStatistic(int s)
{
    if (s < 0 || s >= STAT_COUNT)
        s = STAT_MEDIAN;
    if (s == m_nStat)
        return false;
    m_nStat = s;
    return true;
}

std::vector<QString> CCalibrStore::TabTexts() const
{
    std::vector<QString> tabs;
    switch (Mode()) {
    case 0:
        tabs.push_back(zk::LoadString(clb::IDS_CW_STATISTICS));
        break;
    case 1:
    case 3:
        tabs.push_back(zk::LoadString(clb::IDS_CW_SUMMARY));
        for (int k = 0; k < PARAM_COUNT; ++k)
            tabs.push_back(zk::LoadString(clb::IDS_CW_PAR_FIRST + uint32_t(k)));
        break;
    default:
        break;
    }
    // A tab holds at most 19 characters.
    for (QString& t : tabs)
        t.truncate(19);
    return tabs;
}

bool CCalibrStore::SelectTab(int t)
{
    if (t < 0 || t >= int(TabTexts().size()))
        return false;
    m_nCurTab = t;
    return true;
}

// Tabs 2 to 7 show parameters 1 to 6, which have statistic planes; the summary and parameter 0
// offer no choice.
bool CCalibrStore::StatisticSelectable() const
{
    const uint32_t mode = Mode();
    return (mode == 1 || mode == 3) && m_nCurTab >= 2 && m_nCurTab <= 7;
}

void CCalibrStore::EnforceStatistic()
{
    if (!StatisticSelectable() || m_nStat < 0 || m_nStat >= STAT_COUNT)
        m_nStat = STAT_MEDIAN;
}

int CCalibrStore::ShownStage() const
{
    switch (Mode()) {
    case 0:
        return m_nView == 1 ? 0 : -1;
    case 1:
    case 3:
        return 1;
    default:
        return -1;
    }
}

int CCalibrStore::ViewParam() const
{
    switch (Mode()) {
    case 0:
        return m_nView == 1 ? 0 : -1;
    case 1:
    case 3:
        return m_nCurTab >= 1 && m_nCurTab <= 7 ? m_nCurTab - 1 : -1;
    default:
        return -1;
    }
}

// ---- channel states ---------------------------------------------------------------------------

void CCalibrStore::SetChannelExcluded(uint32_t channel, int32_t value)
{
    // A channel number of m_n or more addresses all channels at once, here and in
    // SetChannelFailed.
    if (channel < m_n)
        m_Excluded[channel] = value;
    else
        std::fill(m_Excluded.begin(), m_Excluded.end(), value);
}

// Switches only between PART_IN and PART_FAILED, so a channel that is PART_OUT cannot get in by
// clearing a failure.
void CCalibrStore::SetChannelFailed(uint32_t channel, bool on)
{
    auto apply = [on](int32_t& p) {
        if (on && p == PART_IN)
            p = PART_FAILED;
        else if (!on && p == PART_FAILED)
            p = PART_IN;
    };
    if (channel < m_n)
        apply(m_Part[channel]);
    else
        for (int32_t& p : m_Part)
            apply(p);
}

// Channel -1 means all; other channels outside the run and those without an index are ignored. The
// two qualities are written even when the verdict is kept.
void CCalibrStore::SetNoiseVerdict(int32_t channel, int32_t flags, float aslQuality, float stdQuality)
{
    auto apply = [&](uint32_t c) {
        const uint32_t i = IndexOf(c);
        if (i == NO_INDEX)
            return;
        if (flags == -1) {
            // Flags of -1 undo only a verdict of 1; the unsigned comparison makes negative
            // verdicts large, so they stay along with those above 1.
            if (uint32_t(m_NoiseVerdict[i]) <= 1)
                m_NoiseVerdict[i] = 0;
        } else {
            m_NoiseVerdict[i] = flags;
        }
        m_NoiseAslQ[i] = aslQuality;
        m_NoiseStdQ[i] = stdQuality;
    };
    if (channel == -1) {
        for (uint32_t c = 0; c < m_n; ++c)
            apply(c);
    } else if (channel >= 0 && uint32_t(channel) < m_n) {
        apply(uint32_t(channel));
    }
}

// A code from 0 up is a channel. -1 sets the m_fMean pair, -2 the m_fNsig pair, -3 both; -4 to -7
// set every mapped channel, and -7 both pairs as well. A level of -1 leaves its target unchanged.
void CCalibrStore::SetNoiseLevels(int32_t code, float asl, float std, uint32_t /*samples*/)
{
    auto set = [](float& target, float value) {
        if (value != -1.0f)
            target = value;
    };
    auto setChannel = [&](uint32_t c) {
        const uint32_t i = IndexOf(c);
        if (i == NO_INDEX)
            return;
        set(m_NoiseAsl[i], asl);
        set(m_NoiseStd[i], std);
    };
    if (code >= 0) {
        setChannel(uint32_t(code));
        return;
    }
    if (code < -7)
        return;
    if (code <= -4)
        for (uint32_t c = 0; c < m_n; ++c)
            setChannel(c);
    if (code == -1 || code == -3 || code == -7) {
        set(m_fMeanAsl, asl);
        set(m_fMeanStd, std);
    }
    if (code == -2 || code == -3 || code == -7) {
        set(m_fNsigAsl, asl);
        set(m_fNsigStd, std);
    }
}

// ---- tables -----------------------------------------------------------------------------------

const uint32_t* CCalibrStore::Counts(int stage) const
{
    if (stage < 0 || stage > 1 || m_Stage[stage].counts.empty())
        return nullptr;
    return m_Stage[stage].counts.data();
}

const float* CCalibrStore::Block(int stage, int k) const
{
    if (stage < 0 || stage > 1 || k < 1 || k >= PARAM_COUNT || m_Stage[stage].blocks[k].empty())
        return nullptr;
    return m_Stage[stage].blocks[k].data();
}

uint32_t CCalibrStore::Count(int stage, uint32_t e, uint32_t r) const
{
    const uint32_t* c = Counts(stage);
    return c && e < m_m && r < m_m ? c[Cell(e, r)] : 0;
}

float CCalibrStore::Stat(int stage, int k, int plane, uint32_t e, uint32_t r) const
{
    const float* b = Block(stage, k);
    return b && e < m_m && r < m_m && plane >= 0 && plane < 4 ? b[PlaneCell(plane, e, r)] : 0.0f;
}

float CCalibrStore::Raw(int stage, uint32_t e, uint32_t r, int k, uint32_t p) const
{
    if (stage < 0 || stage > 1 || e >= m_m || r >= m_m || k < 1 || k > 7 || p >= m_nK ||
        m_Stage[stage].raw.empty())
        return 0.0f;
    return m_Stage[stage].raw[e][RawCell(r, k - 1, p)];
}

uint32_t CCalibrStore::PackFlags(int stage, uint32_t e, uint32_t r, uint32_t p) const
{
    return FlagsOf(Raw(stage, e, r, 7, p));
}

// ---- accumulation -----------------------------------------------------------------------------

float CCalibrStore::SortedMedian(uint32_t count)
{
    // Expects the values in the first count places of m_Sort and may reorder them. Two values need
    // no sorting, as their average ignores order; {4, 1, 3} gives 3 and {4, 1, 3, 2} gives 2.5.
    if (count == 0)
        return 0.0f;
    if (count > 2)
        std::sort(m_Sort.begin(), m_Sort.begin() + count);
    if (count % 2 == 0)
        return (m_Sort[count / 2 - 1] + m_Sort[count / 2]) / 2;
    return m_Sort[(count - 1) / 2];
}

// The first hit is the emitter, the others are receivers. The hits are changed in place: seconds
// become relative to the first hit's, and flags may be added, so the caller's array is not as
// before.
bool CCalibrStore::AddPack(TAG_EV_DATA_OUT* hits, uint32_t count)
{
    if (!hits || count < 2)
        return false;
    for (uint32_t h = 0; h < count; ++h)
        if (hits[h].wChannel >= m_n)
            return false;
    const int stage = ShownStage();
    if (stage < 0 || m_Stage[stage].counts.empty())
        return false;
    SStage& S = m_Stage[stage];

    const uint32_t e = IndexOf(hits[0].wChannel);
    if (e == NO_INDEX)
        return false;
    // The emitter's count of itself is its number of packs so far, and so also the slot for the
    // new one.
    const uint32_t p = S.counts[Cell(e, e)];
    // The raw buffers hold K packs per emitter: no limit may go beyond them.
    uint32_t limit = Mode() == 0 ? std::min(m_Params.CT.TrialCount, m_nK) : m_nK;
    if (p >= limit)
        return false;

    count = std::min(count, m_m);
    // With the rise time added, hits are compared at their peaks. This must precede firstMs, so
    // that the emitter's own shift is in the reference too.
    if (m_Params.ByPeakTime > 0)
        for (uint32_t h = 0; h < count; ++h)
            hits[h].Time.nMicroSec += RoundToInt(m_Env.HitValue(hits[h], CODE_RISE_TIME));
    const uint32_t firstSec = hits[0].Time.nSec;
    for (uint32_t h = 0; h < count; ++h)
        hits[h].Time.nSec -= firstSec;
    const double firstMs = double(hits[0].Time.nMicroSec) * 0.001;

    std::vector<float>& R = S.raw[e];
    uint32_t packStatus = 0;
    for (uint32_t h = 0; h < count; ++h) {
        TAG_EV_DATA_OUT& hit = hits[h];
        const uint32_t r = IndexOf(hit.wChannel);
        if (r == NO_INDEX)
            return false;
        const uint32_t n = S.counts[Cell(e, r)] + 1;
        float& flagCell = R[RawCell(r, 6, p)];
        // Marked before the statistics, because the median loop below collects only slots with
        // this flag and would miss the new value.
        flagCell = FlagsCell(FlagsOf(flagCell) | PACK_RECEIVED);

        const double amp = m_Env.ExactAmpDb(hit);
        if (amp > 100.0)
            hit.wFlagsB |= HIT_OVER_100DB;

        for (int k = 1; k < PARAM_COUNT; ++k) {
            std::vector<float>& B = S.blocks[k];
            if (B.empty())
                continue;
            double v = 0;
            switch (k) {
            case 1:
                // Milliseconds after the emitter. With the emitter at 999900 microseconds and a
                // receiver at 200 in the next second: 1000 + 0.2 - 999.9 = 0.3. The signed cast
                // keeps earlier seconds negative.
                v = h == 0 ? 0.0
                           : (double(int32_t(hit.Time.nSec)) * 1000.0 + double(hit.Time.nMicroSec) * 0.001) -
                                 firstMs;
                break;
            case 2:
                v = amp;
                break;
            case 3:
                v = m_Env.ExactEnerDb(hit);
                break;
            case 4:
                v = amp != 0.0 ? m_Env.HitValue(hit, CODE_DURATION) : 0.0;
                break;
            case 5:
                v = m_Env.HitValue(hit, CODE_COUNTS);
                break;
            default:
                v = m_Env.HitValue(hit, CODE_RISE_TIME);
                break;
            }
            const float fv = float(v);
            R[RawCell(r, k - 1, p)] = fv;
            // The received values of this pair, in pack order (never more than the buffer holds).
            uint32_t collected = 0;
            for (uint32_t q = 0; q < m_nK; ++q)
                if (FlagsOf(R[RawCell(r, 6, q)]) & PACK_RECEIVED)
                    m_Sort[collected++] = R[RawCell(r, k - 1, q)];
            // A median cannot be updated from its old value, so it is taken anew from the raw
            // buffer; the means are carried on.
            const float median = SortedMedian(std::min(collected, n));
            float& mean = B[PlaneCell(PLANE_MEAN, e, r)];
            float& meanSq = B[PlaneCell(PLANE_MEAN_SQ, e, r)];
            const float prev = float(n - 1);
            // Running mean: with two earlier values averaging 10, a new 13 gives (2 * 10 + 13) / 3
            // = 11.
            mean = (prev * mean + fv) / float(n);
            meanSq = (prev * meanSq + fv * fv) / float(n);
            const float var = meanSq - mean * mean;
            B[PlaneCell(PLANE_MEDIAN, e, r)] = median;
            // Rounding can push the difference of the squares slightly below 0, where sqrt would
            // give NaN.
            B[PlaneCell(PLANE_STD, e, r)] = var < 0 ? 0.0f : std::sqrt(var);
        }
        const uint32_t status = hit.wFlagsB & PACK_STATUS;
        packStatus |= status;
        flagCell = FlagsCell((FlagsOf(flagCell) & ~PACK_STATUS) | status);
        S.counts[Cell(e, r)] += 1;
    }
    // The emitter's own cell ends up with the status of all hits combined, which GetLastPackInfo
    // reports.
    float& own = R[RawCell(e, 6, p)];
    own = FlagsCell((FlagsOf(own) & ~PACK_STATUS) | packStatus);
    ++m_nAcceptedPacks;
    if (Mode() == 1 || Mode() == 3)
        UpdateSummary();
    return true;
}

void CCalibrStore::RecomputeStatistics()
{
    int stage = -1;
    switch (Mode()) {
    case 0:
        stage = m_nView == 1 ? 0 : -1;
        break;
    case 1:
        stage = m_nCurTab >= 1 && m_nCurTab <= 7 ? 1 : -1;
        break;
    default:
        break;
    }
    if (stage < 0 || m_Stage[stage].counts.empty())
        return;
    SStage& S = m_Stage[stage];
    for (uint32_t e = 0; e < m_m; ++e) {
        // Pairs with an excluded channel keep their earlier statistics. The counts are not
        // rebuilt.
        if (m_Excluded[m_ChanList[e]])
            continue;
        const std::vector<float>& R = S.raw[e];
        for (uint32_t r = 0; r < m_m; ++r) {
            if (m_Excluded[m_ChanList[r]])
                continue;
            for (int k = 1; k < PARAM_COUNT; ++k) {
                std::vector<float>& B = S.blocks[k];
                if (B.empty())
                    continue;
                uint32_t n = 0;
                // Sums are kept in double and rounded once per result, unlike the running float
                // means of AddPack, so last digits can differ.
                double sum = 0, sumSq = 0;
                for (uint32_t q = 0; q < m_nK; ++q) {
                    if (!(FlagsOf(R[RawCell(r, 6, q)]) & PACK_RECEIVED))
                        continue;
                    const float v = R[RawCell(r, k - 1, q)];
                    m_Sort[n++] = v;
                    sum += v;
                    sumSq += double(v) * v;
                }
                // A pair without receptions has no statistics: all zero.
                const float median = SortedMedian(n);
                const float mean = n ? float(sum / n) : 0.0f;
                const float meanSq = n ? float(sumSq / n) : 0.0f;
                const float var = meanSq - mean * mean;
                B[PlaneCell(PLANE_MEAN, e, r)] = mean;
                B[PlaneCell(PLANE_MEDIAN, e, r)] = median;
                B[PlaneCell(PLANE_MEAN_SQ, e, r)] = meanSq;
                B[PlaneCell(PLANE_STD, e, r)] = var < 0 ? 0.0f : std::sqrt(var);
            }
        }
    }
    UpdateSummary();
}

// ---- scores -----------------------------------------------------------------------------------

void CCalibrStore::GetChannelQuality(uint32_t c, int stage, QString* text, float* value, int s, int k) const
{
    // c is a dense index, not a channel number. When nothing can be scored, text and value are
    // left as they were, so callers set them beforehand.
    if (!text && !value)
        return;
    if (c >= m_m || (Mode() == 0 && m_nView == 0))
        return;
    if (k == -1) {
        k = ViewParam();
        if (k < 0)
            return;
    }
    if (k < 0 || k >= PARAM_COUNT)
        return;
    const uint32_t* C = Counts(stage);
    const float* P = k == 0 ? nullptr : Block(stage, k);
    if (!C || (k > 0 && !P))
        return;
    if (s == -1)
        s = m_nStat;
    if (s < 0 || s >= STAT_COUNT)
        s = STAT_MEDIAN;

    uint32_t scores = 0, missing = 0;
    double sum = 0;
    for (uint32_t i = 0; i < m_m; ++i) {
        if (i == c)
            continue;
        const uint32_t packs = C[Cell(i, i)];
        uint32_t cnt = C[Cell(i, c)];
        if (k == 0) {
            // A pair without any reception counts as 1.0 in the average; only if all scored pairs
            // are like this is the result 0 and shown as dots.
            if (cnt == 0) {
                ++scores;
                ++missing;
                sum += 1.0;
            } else if ((packs > MIN_PACKS || Mode() == 0) && packs > 0) {
                if (cnt + 1 == packs)
                    cnt = packs; // one lost pulse is forgiven
                ++scores;
                sum += double(cnt) / double(packs);
            }
        } else if (s != STAT_VARIATION) {
            // Compares both directions of the pair, so both need enough packs and receptions. s
            // serves directly as the plane number.
            if (C[Cell(c, c)] > MIN_PACKS && C[Cell(c, i)] >= MIN_PACKS && packs > MIN_PACKS && cnt > 2) {
                const float a = P[PlaneCell(s, c, i)];
                const float b = P[PlaneCell(s, i, c)];
                double score = 0;
                if (std::fabs(a) >= ZERO_LEVEL && std::fabs(b) >= ZERO_LEVEL) {
                    const double d = a <= b ? (double(b) - a) / b : (double(a) - b) / a;
                    // Up to 10 percent difference scores 1. For 80 against 100, d is 0.2, so the
                    // score is 10 / 20 = 0.5.
                    score = 100.0 * d <= 10.0 ? 1.0 : 10.0 / (100.0 * d);
                }
                ++scores;
                sum += score;
            }
        } else if (packs > MIN_PACKS && cnt > MIN_PACKS) {
            const double limit = k <= 3 ? 2.0 : 7.0;
            const float mean = P[PlaneCell(PLANE_MEAN, i, c)];
            const double var = mean != 0.0f ? 100.0 * P[PlaneCell(PLANE_STD, i, c)] / mean : 0.0;
            ++scores;
            // With a limit of 2 percent, a mean of 50 and a deviation of 2 give 4 percent and a
            // score of 0.5; under the limit of 7 they score 1.
            sum += var <= limit ? 1.0 : limit / var;
        }
    }
    if (scores == 0)
        return;
    if (missing == scores) {
        if (text)
            *text = QStringLiteral("...");
        if (value)
            *value = 0;
        return;
    }
    const float q = float(sum / scores);
    if (value)
        *value = q;
    if (text)
        *text = QString::asprintf("%.1f", double(q) * double(m_Params.QualMultiplier));
}

// Scores stage 1 with the median, whatever statistic is selected for display. Channels excluded or
// not PART_IN get 0 and are left out of the means.
void CCalibrStore::UpdateSummary()
{
    if ((Mode() != 1 && Mode() != 3) || m_Stage[1].counts.empty())
        return;
    uint32_t judged = 0;
    for (uint32_t i = 0; i < m_m; ++i) {
        const uint32_t ch = m_ChanList[i];
        m_Total[ch] = 0;
        if (!m_Excluded[ch] && m_Part[ch] == PART_IN)
            ++judged;
    }
    for (int k = 0; k < PARAM_COUNT; ++k) {
        m_Means[size_t(k)] = 0;
        for (uint32_t i = 0; i < m_m; ++i)
            m_Quality[k][m_ChanList[i]] = 0;
        if (k > 0 && m_Stage[1].blocks[k].empty())
            continue;
        for (uint32_t i = 0; i < m_m; ++i) {
            const uint32_t ch = m_ChanList[i];
            if (m_Excluded[ch] || m_Part[ch] != PART_IN)
                continue;
            // Starts at 0 because GetChannelQuality leaves it untouched when no pair can be
            // scored.
            float q = 0;
            GetChannelQuality(i, 1, nullptr, &q, STAT_MEDIAN, k);
            m_Quality[k][ch] = q;
            m_Means[size_t(k)] += q;
            m_Total[ch] += q * m_Weights[size_t(k)];
        }
        if (judged > 0)
            m_Means[size_t(k)] /= float(judged);
    }
}

// Puts the pack count above the low 8 bits and the status into them: 3 packs with status 2 give
// 0x302. A result of 0 means there is nothing to report.
uint32_t CCalibrStore::GetLastPackInfo(uint32_t channel) const
{
    if (Mode() == 3)
        return 0;
    const uint32_t e = IndexOf(channel);
    const int stage = ShownStage();
    if (e == NO_INDEX || stage < 0 || m_Stage[stage].counts.empty())
        return 0;
    const uint32_t packs = m_Stage[stage].counts[Cell(e, e)];
    if (packs == 0 || packs > m_nK)
        return 0;
    return (packs << 8) | (PackFlags(stage, e, e, packs - 1) & PACK_STATUS);
}
