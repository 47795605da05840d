/*
 * Keeps one location group at work: its settings, the hits waiting for location in each channel,
 * and the counters of its criteria. TakeSettings loads a set-up record, after which CalculateAll
 * must rebuild the channel map and the stores. Restart zeroes the counters before a run. For each
 * data block PrepareLocStorage appends the new hits to the stores and sorts them by time; the
 * criteria then reach a hit through EventHit, from sensor index to channel to store entry.
 * GiveSettings writes the settings back into a record.
 */
#include "LGroup.h"

#include "LocStrings.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "windows/IntervalTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>

namespace
{

bool Within(int32_t t, int32_t from, int32_t to)
{
    // Both limits belong to the range.
    return from <= t && t <= to;
}

} // namespace

CLGroup::CLGroup(CLocEnv& env, const QString& name, int number)
    : m_Env(env), m_strName(name), m_nNumber(number)
{
}

int CLGroup::RiseUs(const TAG_EV_DATA_OUT& h) const
{
    // Rounded to a whole number because HitTime adds it to integer microseconds.
    return RoundToInt(zk::records::ExtractData(h, 16));
}

int64_t CLGroup::HitTime(const TAG_EV_DATA_OUT& h) const
{
    // Widened before the multiplication: 5000 s is already 5,000,000,000 µs, beyond 32 bits.
    int64_t t = int64_t(h.Time.nSec) * 1000000 + h.Time.nMicroSec;
    if (m_nLocTimeRef)
        t += RiseUs(h);
    return t;
}

// ---- settings ----------------------------------------------------------------------------------

void CLGroup::TakeSettings(const CGroup& r)
{
    m_nAntenna = r.m_nAntenna;
    m_bQuadCheck = r.m_bQuadCheck;
    m_nQuadResidual = r.m_nQuadResidual;
    // Squared as double, since a residual of 50,000 would give 2.5e9 and overflow a 32-bit
    // product.
    m_dResidual2 = double(r.m_nQuadResidual) * r.m_nQuadResidual;
    m_bVelocityFit = r.m_bVelocityFit;
    m_nVelocityFitHigh = r.m_nVelocityFitHigh;
    m_nVelocityFitLow = r.m_nVelocityFitLow;
    // Dividing m/s by 1000 gives mm/µs, which matches lengths in mm and times in µs: 3000 m/s
    // becomes 3, its square 9.
    m_dVelHigh2 = (r.m_nVelocityFitHigh / 1000.0) * (r.m_nVelocityFitHigh / 1000.0);
    m_dVelLow2 = (r.m_nVelocityFitLow / 1000.0) * (r.m_nVelocityFitLow / 1000.0);
    // A record with velocity 0 leaves the previous m_dV and m_dV2 in place.
    if (r.m_nVelocity != 0) {
        m_dV = r.m_nVelocity / 1000.0;
        m_dV2 = m_dV * m_dV;
    }
    m_nLength = uint32_t(r.m_nLength);
    m_nWidth = uint32_t(r.m_nWidth);
    m_nHeight = uint32_t(r.m_nHeight);
    m_nCutoff = uint32_t(r.m_nCutoffZone);
    m_nSensorSize = uint32_t(r.m_nSensorSize);
    // GiveSettings reads these back by index, so the order here and the indices 0 to 5 there must
    // change together.
    const int32_t further[6] = {r.m_nRowSensors, r.m_nHead1Depth, r.m_bHead1,
                                r.m_nHead2Depth, r.m_bHead2,      r.m_nHeadOption};
    for (int i = 0; i < 6; ++i)
        m_nFurther[i] = uint32_t(further[i]);
    m_dAttenuation = r.m_dAttenuation;
    m_AttenTable = r.m_pAttenTable;
    m_nAttenMode = r.m_nAttenMode;
    m_nAmpWindowMode = r.m_nAmpWindowMode;
    m_nAccumMode = r.m_nAccumMode;
    m_nShiftX = r.m_aSchemeOffset[0];
    m_nShiftY = r.m_aSchemeOffset[1];
    m_nOrientation = r.m_nSchemeVariant;
    m_bKeepAspect = r.m_nSchemeOpt1;
    m_bKeepOutside = r.m_nSchemeOpt2;
    m_strName = r.m_strName;
    m_nType = r.m_nType;
    m_nPage = r.m_nPage;
    m_nChannels = uint32_t(r.m_nChannels);
    m_bAmpWindow = r.m_bAmpWindow;
    m_bAccumWindow = r.m_bAccumWindow;
    m_bEfWindows = r.m_bEfClusters;
    m_nThirdWindow = uint32_t(r.m_nSchemeWord);

    // Sensors and antennas.
    m_aPoints.clear();
    m_aPoints3D.clear();
    m_aTriads.clear();
    m_aQuads.clear();
    // One point list is filled and the other stays empty; CalculateAll relies on this when it runs
    // over both.
    if (r.Uses3DPoints()) {
        m_aPoints3D = r.m_aPoints3D;
        m_nSensors = uint32_t(m_aPoints3D.size());
    } else {
        m_aPoints = r.m_aPoints;
        m_nSensors = uint32_t(m_aPoints.size());
    }
    if (r.m_nAntenna != ANTENNA_QUADS)
        m_aTriads = r.m_aTriads;
    else
        m_aQuads = r.m_aQuads;
    m_nAntennas = uint32_t(r.m_nAntenna != ANTENNA_QUADS ? m_aTriads.size() : m_aQuads.size());
    // The record's count can lower the number of antennas but not raise it above the list: with 5
    // triads, 3 gives 3, while 8 or -1 gives 5.
    if (r.m_nZones >= 0 && uint32_t(r.m_nZones) < m_nAntennas)
        m_nAntennas = uint32_t(r.m_nZones);
    // A linear group has one antenna between each pair of neighbouring sensors, so 4 sensors give
    // 3. The test for 0 keeps the unsigned subtraction from wrapping.
    if (m_nType == LOC_TYPE_LINEAR)
        m_nAntennas = m_nSensors > 0 ? m_nSensors - 1 : 0;

    // Location filter and the location parameters.
    m_nCoordAction = r.m_nCoordAction;
    std::copy(r.m_aCoordFilter.begin(), r.m_aCoordFilter.end(), m_aCoordFilter);
    m_bSaveFiltered = r.m_bSaveFiltered;
    m_bFileWritten = 0;
    m_bKeepUnlocated = r.m_bKeepUnlocated;
    m_strFilteredFile = r.m_strFilteredFile;
    m_bAmpCriterion = r.m_bAmpCriterion;
    m_nAmpCriterionTol = r.m_nAmpCriterionTol;
    m_bAmpDifference = r.m_bAmpDifference;
    m_nAmpDifference = uint32_t(r.m_nAmpDifference);
    m_bTimeDifference = r.m_bTimeDifference;
    m_nTimeDifference = r.m_nTimeDifference;
    m_bDeadTime = r.m_bDeadTime;
    m_nDeadTime = r.m_nDeadTime;
    m_bParamGate = r.m_bParamGate;
    m_nGateMode = r.m_nGateMode;
    m_nGateFrom = r.m_nGateFrom;
    m_nGateTo = r.m_nGateTo;
    m_nGateInput = r.m_nGateInput;
    m_nGateChannel = r.m_nGateChannel;
    m_nLocTimeRef = r.m_nLocTimeRef;
    m_LocParams = r.m_PackFilter;
    m_nCellSize = uint32_t(r.m_nCellSize);
    m_nMaxRegion = uint32_t(r.m_nMaxRegion);
    m_nMinBurstHits = r.m_nMinBurstHits;
    m_nMaxUsedHits = r.m_nMaxUsedHits;
    m_bSilentCheck = r.m_bSilentCheck;
    m_nMaxSilent = r.m_nMaxSilent;

    SetZones(r.m_bLocCriterion, uint32_t(r.m_pZoneRecs.size()), r.m_pZoneRecs.data());
    // The block carries the cluster bounds and further packed values but not the on/off switch,
    // which was taken from m_bEfClusters above.
    SetEfSettings(r.m_EfClusters.data());
}

// Fields the group does not hold (the window blocks, the auxiliary block and the reserved bytes)
// are left as they are in r, so pass the record whose layout should survive.
void CLGroup::GiveSettings(CGroup& r) const
{
    r.m_nType = m_nType;
    r.m_bInUse = 1;
    r.m_strName = m_strName;
    r.m_aPoints = m_aPoints;
    r.m_aPoints3D = m_aPoints3D;
    r.m_nChannels = int32_t(m_nChannels);
    r.m_nRowSensors = int32_t(m_nFurther[0]);
    r.m_nAntenna = m_nAntenna;
    r.m_bQuadCheck = m_bQuadCheck;
    r.m_nQuadResidual = m_nQuadResidual;
    r.m_bVelocityFit = m_bVelocityFit;
    r.m_nVelocityFitHigh = m_nVelocityFitHigh;
    r.m_nVelocityFitLow = m_nVelocityFitLow;
    r.m_nCellSize = int32_t(m_nCellSize);
    r.m_nMaxRegion = int32_t(m_nMaxRegion);
    r.m_nMinBurstHits = m_nMinBurstHits;
    r.m_nMaxUsedHits = m_nMaxUsedHits;
    r.m_bSilentCheck = m_bSilentCheck;
    r.m_nMaxSilent = m_nMaxSilent;
    r.m_aTriads = m_aTriads;
    r.m_aQuads = m_aQuads;
    // The linear count is derived from the sensors in TakeSettings, so the record stores 0 for it.
    r.m_nZones = m_nType == LOC_TYPE_LINEAR ? 0 : int32_t(m_nAntennas);
    r.m_nLength = int32_t(m_nLength);
    r.m_nWidth = int32_t(m_nWidth);
    r.m_nHeight = int32_t(m_nHeight);
    // Undoes the division by 1000; rounding removes the floating-point error that truncation could
    // turn into a velocity 1 m/s too low.
    r.m_nVelocity = RoundToInt(m_dV * 1000);
    r.m_nHead1Depth = int32_t(m_nFurther[1]);
    r.m_bHead1 = int32_t(m_nFurther[2]);
    r.m_nHead2Depth = int32_t(m_nFurther[3]);
    r.m_bHead2 = int32_t(m_nFurther[4]);
    r.m_nHeadOption = int32_t(m_nFurther[5]);
    r.m_nCutoffZone = int32_t(m_nCutoff);
    r.m_nSensorSize = int32_t(m_nSensorSize);
    r.m_nCoordAction = m_nCoordAction;
    std::copy(m_aCoordFilter, m_aCoordFilter + 9, r.m_aCoordFilter.begin());
    r.m_bSaveFiltered = uint8_t(m_bSaveFiltered);
    r.m_bKeepUnlocated = uint8_t(m_bKeepUnlocated);
    r.m_nPage = uint16_t(m_nPage);
    r.m_strFilteredFile = m_strFilteredFile;
    r.m_bAmpWindow = m_bAmpWindow;
    r.m_nAccumMode = m_nAccumMode;
    r.m_nAmpWindowMode = m_nAmpWindowMode;
    r.m_dAttenuation = m_dAttenuation;
    r.m_pAttenTable = m_AttenTable;
    r.m_nAttenMode = m_nAttenMode;
    r.m_nSchemeVariant = m_nOrientation;
    r.m_nSchemeWord = int32_t(m_nThirdWindow);
    r.m_nSchemeOpt1 = m_bKeepAspect;
    r.m_nSchemeOpt2 = m_bKeepOutside;
    r.m_bAccumWindow = m_bAccumWindow;
    r.m_aSchemeOffset = {m_nShiftX, m_nShiftY};
    r.m_bAmpCriterion = m_bAmpCriterion;
    r.m_nAmpCriterionTol = m_nAmpCriterionTol;
    r.m_bAmpDifference = m_bAmpDifference;
    r.m_nAmpDifference = int32_t(m_nAmpDifference);
    r.m_bTimeDifference = m_bTimeDifference;
    r.m_nTimeDifference = m_nTimeDifference;
    r.m_bDeadTime = m_bDeadTime;
    r.m_nDeadTime = m_nDeadTime;
    r.m_nLocTimeRef = m_nLocTimeRef;
    r.m_bParamGate = m_bParamGate;
    r.m_nGateMode = m_nGateMode;
    r.m_nGateFrom = m_nGateFrom;
    r.m_nGateTo = m_nGateTo;
    r.m_nGateInput = m_nGateInput;
    r.m_nGateChannel = m_nGateChannel;
    r.m_PackFilter = m_LocParams;
    r.m_bLocCriterion = m_bZones;
    r.m_pZoneRecs = m_Zones;
    // One call fills the packed block and returns the on/off switch.
    r.m_bEfClusters = GetEfSettings(r.m_EfClusters.data());
}

// ---- channel map and stores ----------------------------------------------------------------------

void CLGroup::CalculateAll()
{
    // If the map cannot be allocated, the method reports it and leaves before the stores are
    // rebuilt and before m_bCalculated is set.
    try {
        m_ChannelMap.assign(m_nSensors, 0);
    } catch (const std::bad_alloc&) {
        m_Env.MemFailed(QStringLiteral("Calculate All"), uint64_t(m_nSensors) * 4);
        return;
    }
    // After TakeSettings one of the two lists is empty, so the second loop does not overwrite the
    // first. The size tests keep both within the map.
    for (size_t i = 0; i < m_aPoints.size() && i < m_ChannelMap.size(); ++i)
        m_ChannelMap[i] = m_aPoints[i].nChannel;
    for (size_t i = 0; i < m_aPoints3D.size() && i < m_ChannelMap.size(); ++i)
        m_ChannelMap[i] = m_aPoints3D[i].nChannel;
    UpdateMaxChan(m_Env.MaxChannel());
    m_bCalculated = 1;
}

int CLGroup::UpdateMaxChan(uint32_t n)
{
    m_nMaxChan = n;
    try {
        m_DeadTimeEnd.assign(n, 0);
        m_LocatedCount.assign(n, 0);
        std::fill(m_nEf, m_nEf + 4, 0);
        std::fill(m_nEfRate, m_nEfRate + 3, 0);
        // Emptied before resizing, so hits from an earlier run are dropped and each channel starts
        // with a new store.
        m_Store.clear();
        m_Store.resize(n);
        for (SChanStore& s : m_Store) {
            // The vector sizes are capacity; count tells how many leading entries are valid, and
            // anything beyond it must not be read as a hit.
            s.hits.resize(kStoreCapacity);
            s.values.resize(kStoreCapacity);
            s.count = 0;
        }
    } catch (const std::bad_alloc&) {
        // With no stores left, the loops over m_Store find no channel, although m_nMaxChan already
        // holds n. Loop bounds must therefore come from m_Store.size().
        m_Store.clear();
        m_Env.MemFailed(QStringLiteral("UpdateMaxChan"),
                        uint64_t(n) * kStoreCapacity * (sizeof(TAG_EV_DATA_OUT) + sizeof(uint64_t)));
        return 0;
    }
    return 1;
}

bool CLGroup::GrowStore(SChanStore& s, uint32_t needed, const char* place)
{
    // Compares with the allocated length, not with count. Hits already held keep their positions
    // when the vectors grow, but pointers obtained from EventHit may become invalid.
    if (needed <= s.hits.size())
        return true;
    try {
        s.hits.resize(needed);
        s.values.resize(needed);
    } catch (const std::bad_alloc&) {
        m_Env.MemFailed(QString::fromLatin1(place),
                        uint64_t(needed) * (sizeof(TAG_EV_DATA_OUT) + sizeof(uint64_t)));
        return false;
    }
    return true;
}

// Returns 1 when the block may be located and 0 when the parametric gate is shut or memory runs
// out; on a memory failure the channels before the failing one have already been filled.
int CLGroup::PrepareLocStorage(uint32_t block)
{
    // Parametric gate.
    bool gate = true;
    if (m_bParamGate) {
        const uint32_t valueIndex = m_nGateChannel;
        const double* row = m_Env.AvgParamet(block, m_nGateInput);
        // A missing row or a channel out of range leaves the gate open.
        if (row && valueIndex < m_nMaxChan) {
            // The limits apply to the rounded value: with limits 10 to 20, 20.4 rounds to 20 and
            // passes, 20.6 rounds to 21 and shuts the gate.
            const int v = RoundToInt(m_Env.CalcParam(row[valueIndex], valueIndex, m_nGateInput));
            gate = m_nGateFrom <= v && v <= m_nGateTo;
            const double* prev = block > 0 ? m_Env.AvgParamet(block - 1, m_nGateInput) : nullptr;
            if (gate && prev) {
                const int p = RoundToInt(m_Env.CalcParam(prev[valueIndex], valueIndex, m_nGateInput));
                // Mode 1 asks for a value that has not fallen since the previous block, mode 2 for
                // one that has not risen; equal values pass both. Block 0 has no predecessor and
                // skips this test.
                if (m_nGateMode == 1)
                    gate = v >= p;
                else if (m_nGateMode == 2)
                    gate = p >= v;
            }
        }
    }

    for (uint32_t c = 0; c < m_Store.size(); ++c) {
        SChanStore& s = m_Store[c];
        // With filtered writing on, hits are collected even while the gate is shut; the method
        // still returns 0.
        if (gate || m_bWriteFiltered) {
            const TAG_EV_DATA_OUT* hits = nullptr;
            const uint64_t* values = nullptr;
            const uint32_t n = m_Env.BlockHits(c, &hits, &values);
            if (n && hits) {
                // New hits go behind the count entries still held from earlier blocks, so the
                // store must have room for both.
                if (!GrowStore(s, s.count + n, "PrepareLocStorage"))
                    return 0;
                std::memcpy(s.hits.data() + s.count, hits, size_t(n) * sizeof(TAG_EV_DATA_OUT));
                // Entries without values get zeros, because the slots may still contain numbers
                // from hits stored there before.
                if (values)
                    std::memcpy(s.values.data() + s.count, values, size_t(n) * sizeof(uint64_t));
                else
                    std::fill_n(s.values.begin() + s.count, n, 0);
                s.count += n;
            }
        }
        // Runs over held-over hits as well as new ones. Exclusion marks are set after this loop,
        // so they are worked out afresh for each block.
        for (uint32_t i = 0; i < s.count; ++i)
            zk::loc::ClearLocation(s.hits[i]);
        // ApplyLeastTimeDifference walks each channel with a single forward cursor and needs this
        // time order.
        SortHits(s.hits.data(), s.count, s.values.data());
    }
    if (m_bTimeDifference)
        ApplyLeastTimeDifference();
    return gate ? 1 : 0;
}

// The output arrays need room for n entries and must not overlap the inputs, which are still read
// after the outputs have been written.
void CLGroup::SortEventHits(TAG_EV_DATA_OUT* const* hits, const uint64_t* values, const uint16_t* locAmps,
                            const int16_t* attens, uint32_t n, TAG_EV_DATA_OUT* outHits, uint64_t* outValues,
                            uint16_t* outAmps, int16_t* outAttens) const
{
    // The hits sorted with their entry numbers; the rest follows the numbers.
    for (uint32_t i = 0; i < n; ++i) {
        outHits[i] = *hits[i];
        // outValues carries the entry numbers for now, since SortHits moves values along with
        // their hits.
        outValues[i] = i;
    }
    SortHits(outHits, n, outValues);
    for (uint32_t i = 0; i < n; ++i) {
        // The entry number is read before its slot is overwritten with the real value. Hits at
        // times 30, 10, 20 come back with numbers 1, 2, 0, so the first output takes locAmps[1]
        // and attens[1].
        const size_t e = size_t(outValues[i]);
        outValues[i] = values ? values[e] : 0;
        outAmps[i] = locAmps[e];
        outAttens[i] = attens[e];
    }
}

void CLGroup::SortHits(TAG_EV_DATA_OUT* hits, uint32_t count, uint64_t* values) const
{
    // A stable sort by time, as adjacent swaps of strictly later hits would leave them; a list that
    // is already in order (the usual case) costs one pass.
    bool sorted = true;
    // Lists of 0 or 1 hits count as sorted and return without allocating.
    for (uint32_t i = 1; i < count && sorted; ++i)
        sorted = HitTime(hits[i - 1]) <= HitTime(hits[i]);
    if (sorted)
        return;
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    // Times are worked out once per hit, because HitTime may have to extract the rise time and the
    // sort compares each key repeatedly.
    std::vector<int64_t> key(count);
    for (uint32_t i = 0; i < count; ++i)
        key[i] = HitTime(hits[i]);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key[a] < key[b]; });
    // The order refers to old positions, so the rearrangement reads from copies; reading from hits
    // itself would pick up entries already replaced.
    std::vector<TAG_EV_DATA_OUT> h(hits, hits + count);
    std::vector<uint64_t> v;
    if (values)
        v.assign(values, values + count);
    for (uint32_t i = 0; i < count; ++i) {
        hits[i] = h[order[i]];
        if (values)
            values[i] = v[order[i]];
    }
}

// Excludes hits that reach different channels nearly together. With a least difference of 3 µs and
// cursor hits at 100, 102 and 110 in three channels, the first two are excluded and the third is
// judged later against whatever the cursors then show.
void CLGroup::ApplyLeastTimeDifference()
{
    const uint32_t channels = uint32_t(m_Store.size());
    std::vector<uint32_t> cursor(channels, 0);
    uint64_t unvisited = 0;
    for (const SChanStore& s : m_Store)
        unvisited += s.count;
    const int64_t least = m_nTimeDifference;
    // Each pass advances at least the cursor of the earliest hit, so the loop ends.
    while (unvisited > 0) {
        // The earliest cursor hit; ties to the lower channel.
        int64_t best = 0;
        // The value channels, one past the last index, means that no hit has been found yet.
        uint32_t hc = channels;
        for (uint32_t c = 0; c < channels; ++c)
            if (cursor[c] < m_Store[c].count) {
                const int64_t t = HitTime(m_Store[c].hits[cursor[c]]);
                if (hc == channels || t < best) {
                    best = t;
                    hc = c;
                }
            }
        if (hc == channels)
            break;
        bool marked = false;
        for (uint32_t c = 0; c < channels; ++c) {
            if (c == hc || cursor[c] >= m_Store[c].count)
                continue;
            TAG_EV_DATA_OUT& g = m_Store[c].hits[cursor[c]];
            const int64_t d = best - HitTime(g);
            // Only the hit at each channel's cursor is compared. An excluded hit is used up at
            // once and cannot become the reference of a later pass.
            if ((d < 0 ? -d : d) <= least) {
                g.bLocStatus = LOC_STATUS_EXCLUDED;
                ++cursor[c];
                --unvisited;
                marked = true;
            }
        }
        // The reference hit is marked once a partner was found, and before its cursor moves on;
        // otherwise the mark would land on the next hit.
        if (marked)
            m_Store[hc].hits[cursor[hc]].bLocStatus = LOC_STATUS_EXCLUDED;
        ++cursor[hc];
        --unvisited;
    }
}

// ---- restart and time origin ------------------------------------------------------------------------

int CLGroup::Restart(int, int)
{
    std::fill(m_LocatedCount.begin(), m_LocatedCount.end(), 0);
    std::fill(m_nEf, m_nEf + 4, 0);
    std::fill(m_nEfRate, m_nEfRate + 3, 0);
    for (TAGLocCritData& z : m_Zones)
        zk::zones::Restart(z);
    const bool correlation = m_nType == LOC_TYPE_LINEAR && m_nThirdWindow > 65535;
    // The limits run from minus the X shift to the length minus the shift: length 1000 and shift
    // 100 give -100 to 900. A third-window word above 65535 selects this window.
    if (correlation && m_pViews)
        m_pViews->RestartCorrelation(m_Env.StartTime(), -m_nShiftX, int32_t(m_nLength) - m_nShiftX);
    m_nGbtEvents = 0;
    std::fill(m_nGbtN, m_nGbtN + 4, 0);
    m_nAmpCritEvents = 0;
    m_dAmpCritMax = 0;
    // The interval is needed just for the accumulation and E-f windows; without them its length
    // and end keep their former values.
    if (!m_bAccumWindow && !m_bEfWindows)
        return 1;
    uint32_t mantissa = 1, scale = 0;
    m_Env.AvgInterval(&mantissa, &scale);
    // The interval is mantissa times 10^(6 - scale) µs: mantissa 5 and scale 3 give 5 × 1000 =
    // 5000 µs.
    const int e = 6 - int(scale);
    m_nIntervalUs = uint64_t(std::llround(std::pow(10.0, e))) * mantissa;
    // A mantissa of 0, or a scale above 6 whose power rounds to 0, would give an interval of no
    // length; one second is used instead.
    if (m_nIntervalUs == 0)
        m_nIntervalUs = 1000000;
    // Must follow the calculation of m_nIntervalUs, from which it derives the end of the first
    // interval.
    SetStartTime(m_Env.StartTime());
    if (m_pViews)
        m_pViews->RestartAccumulation();
    return 1;
}

void CLGroup::SetStartTime(uint32_t second)
{
    // The first interval ends one interval after the start: second 100 and 1,500,000 µs give 101 ×
    // 1,000,000 + 500,000 = 101,500,000 µs.
    m_nIntervalEnd =
        (int64_t(second) + int64_t(m_nIntervalUs / 1000000)) * 1000000 + int64_t(m_nIntervalUs % 1000000);
    // The correlation window restarted when the measurement was prepared, before its start second
    // was known: its time axis counts from the start too.
    if (m_pViews && m_nType == LOC_TYPE_LINEAR && m_nThirdWindow > 65535)
        m_pViews->SetCorrelationStart(second);
}

// ---- criteria --------------------------------------------------------------------------------------

void CLGroup::AddGbtIntensity(double q)
{
    // Keeps the five largest intensities, unsorted. With 40, 50, 60, 45, 55 held, 52 replaces 40,
    // whereas 38 would be dropped.
    if (m_nGbtEvents < 5) {
        m_dGbtQ[m_nGbtEvents] = q;
    } else {
        int k = 0;
        for (int i = 1; i < 5; ++i)
            if (m_dGbtQ[i] < m_dGbtQ[k])
                k = i;
        if (q > m_dGbtQ[k])
            m_dGbtQ[k] = q;
    }
    // Counts all events, also those whose intensity was dropped, so readers of m_dGbtQ must limit
    // it to 5 as ShowGbtClass does.
    ++m_nGbtEvents;
}

// Returns null when the sensor, its channel or the hit is out of range. The pointer leads into the
// store, so do not keep it while hits are being added or sorted.
const TAG_EV_DATA_OUT* CLGroup::EventHit(int32_t pointIndex, int32_t hitIndex) const
{
    if (pointIndex < 0 || uint32_t(pointIndex) >= m_ChannelMap.size())
        return nullptr;
    const int32_t c = m_ChannelMap[size_t(pointIndex)];
    // hitIndex is checked against count, because the vector also contains unused slots.
    if (c < 0 || uint32_t(c) >= m_Store.size() || hitIndex < 0 || uint32_t(hitIndex) >= m_Store[size_t(c)].count)
        return nullptr;
    return &m_Store[size_t(c)].hits[size_t(hitIndex)];
}

int CLGroup::AddAmpCriterionEvent(const int32_t* pointIndices, const int32_t* hitIndices, int count)
{
    // A smaller event than hits-per-event (a calibration-test pack) is read no further than it goes.
    const int n = count < 0 ? GetHitsPerEvent() : std::min(count, GetHitsPerEvent());
    double top = -1e300;
    for (int i = 0; i < n; ++i) {
        const TAG_EV_DATA_OUT* h = EventHit(pointIndices[i], hitIndices[i]);
        // One missing hit rejects the whole event, before the maximum or the counter has changed.
        if (!h)
            return 0;
        top = std::max(top, m_Env.ExactAmpDb(*h));
    }
    if (n <= 0)
        return 0;
    // The first event sets the maximum directly, so the 0 left by Restart cannot hide a negative
    // level.
    m_dAmpCritMax = m_nAmpCritEvents == 0 ? top : std::max(m_dAmpCritMax, top);
    ++m_nAmpCritEvents;
    return 1;
}

int CLGroup::AddGbtEvent(const int32_t* pointIndices, const int32_t* hitIndices, int first)
{
    const TAGGbtCritData* g = m_Env.GbtCrit();
    // A negative first selects m_nSensorSize hits. Either number is limited to the sensors
    // present: -1 with a sensor size of 3 and 2 sensors reads 2 hits.
    const uint32_t m = std::min<uint32_t>(first < 0 ? m_nSensorSize : uint32_t(first), m_nSensors);
    if (!g || !g->nShow || m == 0)
        return 0;
    double q = -1e300;
    int64_t latest = 0;
    for (uint32_t i = 0; i < m; ++i) {
        const TAG_EV_DATA_OUT* hit = EventHit(pointIndices[i], hitIndices[i]);
        if (!hit)
            return 0;
        const TAG_EV_DATA_OUT& h = *hit;
        q = std::max(q, g->nQSource == 1 ? m_Env.ExactAmpDb(h) : m_Env.ExactEnerDb(h));
        // The event is dated by the latest whole second among its hits.
        latest = std::max<int64_t>(latest, h.Time.nSec);
    }
    const int32_t t = int32_t(latest - int64_t(m_Env.StartTime()));
    const TAGGbtCycle& c1 = g->Cycle1;
    const TAGGbtCycle& c2 = g->Cycle2;
    // The phases are tried in order and the first match counts. The first 60 s of a hold still
    // belong to its load counter: with a hold starting at 300, an event at 330 raises counter 0
    // and one at 360 raises counter 1. The second cycle uses counters 2 and 3 in the same way.
    if (Within(t, c1.nLoadStart, c1.nLoadEnd))
        ++m_nGbtN[0];
    else if (Within(t, c1.nHoldStart, c1.nHoldEnd))
        ++m_nGbtN[t < c1.nHoldStart + 60 ? 0 : 1];
    else if (g->nCycle2 && Within(t, c2.nLoadStart, c2.nLoadEnd))
        ++m_nGbtN[2];
    else if (g->nCycle2 && Within(t, c2.nHoldStart, c2.nHoldEnd))
        ++m_nGbtN[t < c2.nHoldStart + 60 ? 2 : 3];
    // An event outside all the phases raises no counter, but its intensity still enters the five
    // largest.
    AddGbtIntensity(q);
    return 1;
}

QString CLGroup::GetGbtClass(double q, const int32_t n[4]) const
{
    const TAGGbtCritData* g = m_Env.GbtCrit();
    if (!g || !g->nShow)
        return QString();
    const int counters = g->nCycle2 ? 4 : 2;
    int e = 0;
    int32_t largest = 0;
    // e is the number of phase counters in use that are not zero; with none, there is no class to
    // show.
    for (int i = 0; i < counters; ++i)
        e += n[i] != 0;
    for (int i = 0; i < 4; ++i)
        largest = std::max(largest, n[i]);
    if (e == 0)
        return QString();
    const int f = int(CIntervalTable(&g->Intensity, 2).FindInterval(q));
    const int gi = int(CIntervalTable(&g->Activity, 2).FindInterval(double(largest)));
    // The activity grade. A non-zero interval gives gi + 1. Otherwise the pattern decides: with
    // two cycles, events in exactly the two hold counters give 2, and any other pattern gives e -
    // 1. With one cycle, load alone gives 1, hold alone 2, both 3.
    int a = 0;
    if (gi != 0)
        a = gi + 1;
    else if (g->nCycle2)
        a = (e == 2 && n[1] != 0 && n[3] != 0) ? 2 : e - 1;
    else if (e == 1)
        a = n[1] != 0 ? 2 : 1;
    else
        a = 3;
    // Grade 3 starts from class index 2 and any non-zero intensity interval raises it; lower
    // grades rise only with interval 2. So a = 3 with f = 0 gives III, a = 3 with f = 1 gives IV,
    // and a = 1 with f = 2 gives III.
    int c = a == 3 ? 2 : a;
    if (f == 2 || (a == 3 && f != 0))
        ++c;
    static const char* const kText[] = {"GB/T: I", "GB/T: II", "GB/T: III", "GB/T: IV"};
    return c >= 0 && c < 4 ? QString::fromLatin1(kText[c]) : QString();
}

void CLGroup::ShowGbtClass()
{
    const TAGGbtCritData* g = m_Env.GbtCrit();
    QString text;
    if (g && g->nShow && m_nGbtEvents > 0) {
        const int m = std::min(m_nGbtEvents, 5);
        // Amplitude levels convert with 20 dB per decade, energy levels with 10.
        const double b = g->nQSource == 1 ? 20.0 : 10.0;
        // The mean is taken on the linear scale, then turned back into dB: amplitudes of 40 and 60
        // dB are 100 and 1000, whose mean 550 is about 54.8 dB, not 50.
        double sum = 0;
        for (int i = 0; i < m; ++i)
            sum += std::pow(10.0, m_dGbtQ[i] / b);
        text = GetGbtClass(b * std::log10(sum / m), m_nGbtN);
    }
    if (m_pViews)
        m_pViews->SetGbtLabel(text);
}

// Counts per µs times 1000 give the average frequency in kHz: 30 counts in 200 µs are 150 kHz.
void CLGroup::ClassifyEf(const TAG_EV_DATA_OUT& hit)
{
    // The stored words: a duration word of 0 gives no frequency (the hit counts in no cluster
    // that starts above 0 kHz).
    const int f = hit.wDuration ? RoundToInt(double(hit.wCounts) * 1000.0 / hit.wDuration) : 0;
    const int e = RoundToInt(m_Env.ExactEnerDb(hit));
    for (int k = 0; k < 3; ++k) {
        const int32_t* b = m_EfBounds[k];
        // Lower bounds are inclusive and upper bounds exclusive, so a hit on the border of two
        // adjoining clusters falls into one. Where clusters overlap it counts in each, and the
        // total m_nEf[3] rises once per match.
        if (b[0] <= e && e < b[1] && b[2] <= f && f < b[3]) {
            ++m_nEf[k];
            ++m_nEf[3];
            ++m_nEfRate[k];
        }
    }
}

int CLGroup::CheckLocAmpSpread(const uint16_t* values, int count) const
{
    // An empty list passes.
    if (count <= 0)
        return 1;
    const auto [lo, hi] = std::minmax_element(values, values + count);
    // A spread equal to the limit passes: 60, 65 and 70 with a limit of 10 give 1.
    return uint32_t(*hi - *lo) <= m_nAmpDifference ? 1 : 0;
}

// Unpacks three rows of five words. Words 0, 1, 2, 5 and 6 hold a bound in the lower 16 bits and
// other settings above it: 0x02010028 in word 0 gives bound 40, m_nBearing[0] = 1 and
// m_nBearing[4] = 2.
void CLGroup::SetEfSettings(const int32_t block[15])
{
    std::memcpy(m_EfBounds, block, sizeof m_EfBounds);
    auto u = [](int32_t w) { return uint32_t(w); };
    m_nBearing[0] = int32_t((u(block[0]) >> 16) & 0xFF);
    m_nBearing[4] = int32_t((u(block[0]) >> 24) & 0xFF);
    m_nBearing[2] = int32_t((u(block[1]) >> 16) & 0xFFFF);
    m_nEfRateParam = int32_t((u(block[2]) >> 16) & 0xFFFF);
    m_nBearing[1] = int32_t((u(block[5]) >> 16) & 0xFF);
    m_nBearing[5] = int32_t((u(block[5]) >> 24) & 0xFF);
    m_nBearing[3] = int32_t((u(block[6]) >> 16) & 0xFFFF);
    // Strips the packed upper halves from the copied bounds; word 6 is row 1, column 1. These five
    // bounds therefore lie within 0 to 65535.
    for (int w : {0, 1, 2, 5, 6})
        m_EfBounds[w / 5][w % 5] = int32_t(u(block[w]) & 0xFFFF);
}

// The reverse of SetEfSettings: any change to the bit positions must be made in both.
int CLGroup::GetEfSettings(int32_t block[15]) const
{
    // Copied first, because lo() reads the bounds from block while the packed words are being put
    // together.
    std::memcpy(block, m_EfBounds, sizeof m_EfBounds);
    auto lo = [&](int w) { return uint32_t(block[w]) & 0xFFFF; };
    block[0] =
        int32_t(lo(0) | (uint32_t(m_nBearing[0] & 0xFF) << 16) | (uint32_t(m_nBearing[4] & 0xFF) << 24));
    block[1] = int32_t(lo(1) | (uint32_t(m_nBearing[2] & 0xFFFF) << 16));
    block[2] = int32_t(lo(2) | (uint32_t(m_nEfRateParam & 0xFFFF) << 16));
    block[5] =
        int32_t(lo(5) | (uint32_t(m_nBearing[1] & 0xFF) << 16) | (uint32_t(m_nBearing[5] & 0xFF) << 24));
    block[6] = int32_t(lo(6) | (uint32_t(m_nBearing[3] & 0xFFFF) << 16));
    return m_bEfWindows;
}

// ---- zones -------------------------------------------------------------------------------------------

void CLGroup::SetZones(int on, uint32_t count, const TAGLocCritData* records)
{
    // The switch is kept even when the list is empty. The records must not point into m_Zones
    // itself, since assign replaces its contents.
    m_bZones = on;
    if (records && count)
        m_Zones.assign(records, records + count);
    else
        m_Zones.clear();
}

int CLGroup::GetZones(std::vector<TAGLocCritData>* copy) const
{
    if (copy)
        *copy = m_Zones;
    return m_bZones;
}

TAGLocCritData* CLGroup::GetZoneArray(int i)
{
    // i is only checked for range: the result is the start of the array, which the caller indexes
    // itself. SetZones can invalidate it.
    return i >= 0 && size_t(i) < m_Zones.size() ? m_Zones.data() : nullptr;
}

int CLGroup::GetZoneName(int i, QString* name, int32_t* link) const
{
    if (i < 0 || size_t(i) >= m_Zones.size())
        return 0;
    if (name)
        *name = zk::zones::ListName(m_Zones[size_t(i)]);
    if (link)
        *link = m_Zones[size_t(i)].nGroup;
    return 1;
}

QString CLGroup::GetZoneReport(int* counter, int* leakFlag, QStringList* names, int crlf) const
{
    QString text;
    const QString leakWord = zk::LoadString(zk::locstr::LEAK_WORD);
    for (const TAGLocCritData& z : m_Zones) {
        if (!zk::zones::IsDefective(z))
            continue;
        const QString name = zk::zones::Name(z);
        // Unnamed zones are missing from names but still numbered in the text, so the two can
        // differ in length.
        if (!name.isEmpty() && names)
            names->append(name);
        // Counting goes on from the caller's value, so one counter can number the zones of several
        // groups in sequence; without a counter each line shows 0.
        if (counter)
            ++*counter;
        const uint32_t count = z.nAccumCount;
        const QString result = zk::zones::FormatName(name, &count, 1);
        // The flag is only ever cleared here, when the formatted result contains the leak word as
        // a whole word between spaces.
        if (leakFlag && *leakFlag && !leakWord.isEmpty() &&
            result.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(leakWord))
            *leakFlag = 0;
        // The three texts are substituted in one call, so a "%1" within a zone name is not
        // replaced. A counter that came in as 3 makes the first line begin with "4. ".
        text += QStringLiteral("%1. %2;%3").arg(QString::number(counter ? *counter : 0), result,
                                                crlf ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }
    return text;
}
