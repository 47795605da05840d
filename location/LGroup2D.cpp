/*
 * Turns the stored hits of a portion into located events for sensors laid out in a plane or on a
 * line. ProcessNewData drives it: the store is filled, events are formed either antenna by antenna
 * or freely over the forming channels, and the points gathered in m_Located are written back into
 * their hits, shown and counted in zones. Events of the arbitrary antenna go through
 * StoreModelEvent instead and bypass that list. At the end the store is emptied or reduced to the
 * hits that wait for the next portion. CalculateAll and UpdateMaxChan must have built the tables
 * before.
 */
#include "LGroup2D.h"

#include "common/TextField.h"
#include "kernel/KernelTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace
{

int64_t Abs64(int64_t v)
{
    return v < 0 ? -v : v;
}

} // namespace

CLGroup2D::CLGroup2D(CLocEnv& env, const QString& name, int number) : CLGroup(env, name, number) {}

// ---- derived tables -----------------------------------------------------------------------------------

void CLGroup2D::CalculateAll()
{
    // The base builds the channel map and the stores that the tables below read, so it goes first;
    // when it leaves m_bCalculated at 0 nothing here is derived.
    CLGroup::CalculateAll();
    if (!m_bCalculated)
        return;
    // Hits per event. Free forming asks for m_nA - 1 further channels after the first hit, and
    // ProcessLocatedPoints reads m_nA entries of a located point, so a wrong value here would read
    // unfilled entries.
    m_nA = IsLinear() ? 2 : (m_nAntenna == ANTENNA_QUADS ? 4 : 3);
    const uint32_t n = m_nSensors;
    if (m_nAntenna == ANTENNA_ARBITRARY) {
        PrepareModel();
    } else {
        try {
            m_AbsXY.assign(n, ZPOINT{});
            m_RelXY.assign(size_t(n) * n, ZPOINT{});
        } catch (const std::bad_alloc&) {
            m_Env.MemFailed(QStringLiteral("Calculate All"), uint64_t(n) * n * 8);
            return;
        }
        // A sensor without a planar point keeps the 0, 0 set by the assign above.
        for (uint32_t i = 0; i < n && i < m_aPoints.size(); ++i)
            m_AbsXY[i] = {m_aPoints[i].nX, m_aPoints[i].nY};
        // Row i, column j holds sensor i minus sensor j. With sensors at X 0 and 1000 the entry at
        // 1 * 2 + 0 is 1000, which is what SegmentLength(0) reads.
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = 0; j < n; ++j)
                m_RelXY[size_t(i) * n + j] = {m_AbsXY[i].x - m_AbsXY[j].x, m_AbsXY[i].y - m_AbsXY[j].y};
        ComputeZones();
    }

    // Forming channel list.
    m_FormChannels.clear();
    // Points with nImage set are left out. A channel listed twice would get two cursors in
    // FreeForming, and its hits would be offered to the events twice.
    if (m_nType == LOC_TYPE_LINEAR || m_nType == LOC_TYPE_PLANAR || m_nType == LOC_TYPE_TANK_WALL) {
        for (const CLocalPoint& p : m_aPoints)
            if (p.nImage == 0 && p.nChannel >= 0)
                m_FormChannels.push_back(uint32_t(p.nChannel));
    } else {
        for (uint32_t i = 0; i < m_nChannels && i < m_ChannelMap.size(); ++i)
            if (m_ChannelMap[i] >= 0)
                m_FormChannels.push_back(uint32_t(m_ChannelMap[i]));
    }

    // The channels of every antenna, sorted, for matching events to antennas.
    m_AntennaChannels.assign(m_nAntennas, {-1, -1, -1, -1});
    for (uint32_t k = 0; k < m_nAntennas && !IsLinear(); ++k) {
        const int m = m_nAntenna == ANTENNA_QUADS ? 4 : 3;
        const int32_t* pts = m_nAntenna == ANTENNA_QUADS ? m_aQuads[k].nPoint : m_aTriads[k].nPoint;
        auto& ch = m_AntennaChannels[k];
        // A point outside the map becomes -1, which no event channel equals, so such an antenna is
        // not matched in free forming.
        for (int e = 0; e < m; ++e)
            ch[size_t(e)] =
                pts[e] >= 0 && uint32_t(pts[e]) < m_ChannelMap.size() ? m_ChannelMap[size_t(pts[e])] : -1;
        // LocateFree sorts an event's channels the same way, so one comparison entry by entry
        // decides the match whatever order the antenna names its sensors in. The fourth entry of a
        // triad stays -1.
        std::sort(ch.begin(), ch.begin() + m);
    }

    // The window is the flight time over the cutoff distance: 2000 mm at 5 mm/us gives 400 us.
    // Without a positive velocity the windows become INT32_MAX, which avoids the division and in
    // effect sets no limit.
    m_nW = m_dV > 0 ? RoundToInt(m_nCutoff / m_dV) : INT32_MAX;
    m_nE = m_dV > 0 ? RoundToInt(zk::loc::EventDistance(m_LocParams) / m_dV) : INT32_MAX;
}

int CLGroup2D::UpdateMaxChan(uint32_t n)
{
    // Only 0 ends the work here. A base result of -1 still leaves stores to work with, and the
    // loop at the end forms its own verdict from the channel map.
    if (!CLGroup::UpdateMaxChan(n))
        return 0;
    try {
        // m_FirstHit tells whether an event opened by a channel is recorded; m_Taken holds the
        // store index of the hit the current event has from a channel, -1 for none. FreeForming
        // indexes both by channel, so their size has to follow the channel count.
        m_FirstHit.assign(n, 0);
        m_Taken.assign(n, -1);
    } catch (const std::bad_alloc&) {
        m_Env.MemFailed(QStringLiteral("Calculate All"), uint64_t(n) * 4);
        return 0;
    }
    if (!zk::loc::FirstHitListOn(m_LocParams)) {
        std::fill(m_FirstHit.begin(), m_FirstHit.end(), 1);
    } else {
        const QString text = zk::loc::FirstHitList(m_LocParams);
        for (const QString& raw : text.split(QLatin1Char(','))) {
            // The list holds single channels and ranges, counted from 1: "1,3:5" sets the entries
            // 0, 2, 3 and 4. Empty items and numbers below 1 are skipped.
            const QString item = raw.trimmed();
            if (item.isEmpty())
                continue;
            const qsizetype first = item.indexOf(QLatin1Char(':'));
            if (first < 0) {
                const int c = m_Env.ChanFromString(item);
                if (c >= 1 && uint32_t(c) <= n)
                    m_FirstHit[size_t(c - 1)] = 1;
                continue;
            }
            const int a = m_Env.ChanFromString(item.left(first).trimmed());
            const int b = m_Env.ChanFromString(item.mid(item.lastIndexOf(QLatin1Char(':')) + 1).trimmed());
            if (a < 1 || b < 1)
                continue;
            // The ends of a range may come in either order, and the part above the channel count
            // is cut off, so "7:5" with 6 channels sets channels 5 and 6.
            for (int c = std::min(a, b); c <= std::max(a, b) && uint32_t(c) <= n; ++c)
                m_FirstHit[size_t(c - 1)] = 1;
        }
    }
    for (int32_t c : m_ChannelMap)
        if (c < 0 || uint32_t(c) >= n)
            return -1;
    return 1;
}

// Stores twice the area of each antenna for CheckZone. The doubled value is an integer, so the
// later comparison of areas has no rounding error. A quad is split along the diagonal from corner
// 0 to corner 2: a square of 1000 mm gives 1,000,000 + 1,000,000.
void CLGroup2D::ComputeZones()
{
    m_ZoneAreas.clear();
    ZPOINT p[4];
    for (uint32_t k = 0; k < m_nAntennas && !IsLinear(); ++k) {
        int64_t area = 0;
        if (m_nAntenna != ANTENNA_QUADS) {
            for (int e = 0; e < 3; ++e)
                AntennaPoint(m_aTriads[k].nPoint[e], &p[e]);
            area = TriangleArea2(p[0], p[1], p[2]);
        } else {
            for (int e = 0; e < 4; ++e)
                AntennaPoint(m_aQuads[k].nPoint[e], &p[e]);
            area = TriangleArea2(p[0], p[1], p[2]) + TriangleArea2(p[0], p[2], p[3]);
        }
        m_ZoneAreas.push_back(area);
    }
}

// Looks a corner up in the zone table. Callers here ignore the result, so out is zeroed on a bad
// index and they do not work on an unset point.
bool CLGroup2D::AntennaPoint(int32_t point, ZPOINT* out) const
{
    const std::vector<ZPOINT>& table = ZoneTable();
    if (point < 0 || size_t(point) >= table.size()) {
        *out = {};
        return false;
    }
    *out = table[size_t(point)];
    return true;
}

int64_t CLGroup2D::TriangleArea2(const ZPOINT& p0, const ZPOINT& p1, const ZPOINT& p2)
{
    // The factors are widened to 64 bits before they are subtracted and multiplied: 50,000 mm by
    // 50,000 mm is already 2,500,000,000, more than 32 signed bits hold.
    return Abs64((int64_t(p1.x) - p0.x) * (int64_t(p2.y) - p0.y) -
                 (int64_t(p2.x) - p0.x) * (int64_t(p1.y) - p0.y));
}

// Tests by areas whether p lies in the antenna named zone: the triangles from p to the sides add
// up to the antenna's area when p is inside and to more when it is outside. For the corners (0,0),
// (1000,0), (0,1000) the doubled area is 1,000,000; the point (200,200) sums to the same, the
// point (1000,1000) to 3,000,000.
int CLGroup2D::CheckZone(const ZPOINT& p, uint32_t zone) const
{
    ZPOINT c[4];
    for (uint32_t k = 0; k < m_ZoneAreas.size(); ++k) {
        int m = 3;
        if (m_nAntenna != ANTENNA_QUADS) {
            for (int e = 0; e < 3; ++e)
                AntennaPoint(m_aTriads[k].nPoint[e], &c[e]);
        } else {
            m = 4;
            for (int e = 0; e < 4; ++e)
                AntennaPoint(m_aQuads[k].nPoint[e], &c[e]);
        }
        int64_t sum = 0;
        for (int e = 0; e < m; ++e)
            sum += TriangleArea2(p, c[e], c[(e + 1) % m]);
        // The first antenna that contains the point decides. On a shared side or in an overlap the
        // point therefore belongs to the lowest-numbered antenna, and a query for another one gets
        // 0.
        if (m_ZoneAreas[k] >= sum)
            return k == zone ? 1 : 0;
    }
    return 0;
}

// Accepts p when it or one of its eight neighbours 1 mm away lies in the zone. This gives back
// points that rounding pushed just over an edge, or that CheckZone assigned to the neighbour on a
// shared side.
int CLGroup2D::CheckCellNeighbourhood(const ZPOINT& p, uint32_t zone) const
{
    if (m_bKeepOutside)
        return 1;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (CheckZone({p.x + dx, p.y + dy}, zone))
                return 1;
    return 0;
}

// X of sensor k + 1 minus X of sensor k, in mm. It is 0 when there is no such segment or the table
// is not built, so callers must expect a zero length.
int32_t CLGroup2D::SegmentLength(uint32_t k) const
{
    const uint32_t n = m_nSensors;
    if (k + 1 >= n || m_RelXY.size() < size_t(n) * n)
        return 0;
    return m_RelXY[size_t(k + 1) * n + k].x;
}

// Gives the sensors as planar points, at most m_nSensors of them. When the group holds just 3-D
// points, these are reduced to their X and Y.
std::vector<CLocalPoint> CLGroup2D::PlanePoints() const
{
    std::vector<CLocalPoint> out;
    if (!m_aPoints.empty()) {
        out.assign(m_aPoints.begin(), m_aPoints.begin() + std::ptrdiff_t(std::min<size_t>(m_aPoints.size(), m_nSensors)));
        return out;
    }
    for (size_t i = 0; i < m_aPoints3D.size() && i < m_nSensors; ++i) {
        const CLocalPoint3D& p = m_aPoints3D[i];
        out.push_back({p.nChannel, p.nImage, p.nX, p.nY, p.nColor});
    }
    return out;
}

SLocModelSetup CLGroup2D::ModelBase(int kind) const
{
    SLocModelSetup m;
    m.nKind = kind;
    m.nSensorSize = int32_t(m_nSensorSize);
    const bool arbitrary = m_nAntenna == ANTENNA_ARBITRARY;
    // Points of the arbitrary antenna are shown without the scheme shift, so its model keeps the
    // default shift and the sensors and events stay aligned.
    if (!arbitrary) {
        m.nShiftX = m_nShiftX;
        m.nShiftY = m_nShiftY;
    }
    // The one display parameter carries two meanings: the cell size for the arbitrary antenna, the
    // cutoff distance for the others.
    m.nDisplayParam = arbitrary ? m_nCellSize : m_nCutoff;
    m.nAntenna = m_nAntenna;
    return m;
}

// ---- antennas in a requested order ------------------------------------------------------------------

namespace
{

// Brings the entry with the 1-based number order to the front by a swap: {7, 8, 9} with order 3
// becomes {9, 8, 7}. SelectZone swaps its hit lists in the same way, which is what keeps sensors
// and lists matched.
bool Reorder(int32_t* out, int m, int order)
{
    if (order < 1 || order > m)
        return false;
    if (order > 1)
        std::swap(out[0], out[order - 1]);
    return true;
}

} // namespace

ZPOINT CLGroup2D::RelativePosition(int32_t a, int32_t r) const
{
    const uint32_t n = m_nSensors;
    if (a < 0 || r < 0 || uint32_t(a) >= n || uint32_t(r) >= n || m_RelXY.size() < size_t(n) * n)
        return {};
    return m_RelXY[size_t(a) * n + size_t(r)];
}

// Despite the name, out receives the antenna's point indices, which still have to go through
// m_ChannelMap. The call also sets m_dAnt to the positions of the second and third sensor relative
// to the first, so it must precede the location of events of this antenna in this order. A bad
// antenna number leaves out as it was.
void CLGroup2D::GetTriadChannels(int32_t out[3], uint32_t i, int order)
{
    if (i >= m_aTriads.size())
        return;
    std::copy(m_aTriads[i].nPoint, m_aTriads[i].nPoint + 3, out);
    if (!Reorder(out, 3, order))
        return;
    auto rel = [&](int32_t a, int32_t r) { return RelativePosition(a, r); };
    const ZPOINT p1 = rel(out[1], out[0]), p2 = rel(out[2], out[0]);
    m_dAnt[X1] = p1.x;
    m_dAnt[Y1] = p1.y;
    m_dAnt[X2] = p2.x;
    m_dAnt[Y2] = p2.y;
}

void CLGroup2D::GetQuadChannels(int32_t out[4], uint32_t i, int order)
{
    if (i >= m_aQuads.size())
        return;
    std::copy(m_aQuads[i].nPoint, m_aQuads[i].nPoint + 4, out);
    if (!Reorder(out, 4, order))
        return;
    // As for triads, the first sensor after reordering is the origin, and m_dAnt is overwritten
    // with the other three positions; it describes one antenna in one order at a time.
    auto rel = [&](int32_t a, int32_t r) { return RelativePosition(a, r); };
    const ZPOINT p1 = rel(out[1], out[0]), p2 = rel(out[2], out[0]), p3 = rel(out[3], out[0]);
    m_dAnt[X1] = p1.x;
    m_dAnt[Y1] = p1.y;
    m_dAnt[X2] = p2.x;
    m_dAnt[Y2] = p2.y;
    m_dAnt[X3] = p3.x;
    m_dAnt[Y3] = p3.y;
}

// ---- checks -------------------------------------------------------------------------------------------

int CLGroup2D::CheckFlightTimes(double a, double b, double c, double d) const
{
    // a must not be positive, and the others must lie between a and a plus the window. With a =
    // -120 and a window of 400, b = 150 passes (270) and b = 300 fails (420). The negated
    // comparisons also refuse NaN, which fails a plain comparison.
    if (!(a <= 0) || RoundToInt(std::fabs(a)) > m_nW)
        return 0;
    for (double v : {b, c, d})
        if (!(v - a >= 0) || RoundToInt(v - a) > m_nW)
            return 0;
    return 1;
}

void CLGroup2D::ComputeLocAmplitudes(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1,
                                     const TAG_EV_DATA_OUT* h2, const TAG_EV_DATA_OUT* h3, double x, double y,
                                     const double* ant, uint16_t locAmp[4], int16_t atten10[4])
{
    const int n = h3 ? 4 : 3;
    double d[4], amp[4], alpha[4];
    // The first sensor is the origin of x and y. Distances are in metres because the attenuation
    // is per metre.
    d[0] = std::sqrt(x * x + y * y) / 1000;
    d[1] = std::hypot(x - ant[X1], y - ant[Y1]) / 1000;
    d[2] = std::hypot(x - ant[X2], y - ant[Y2]) / 1000;
    d[3] = h3 ? std::hypot(x - ant[X3], y - ant[Y3]) / 1000 : 0;
    amp[0] = m_Env.ExactAmpDb(*h0);
    amp[1] = m_Env.ExactAmpDb(*h1);
    amp[2] = m_Env.ExactAmpDb(*h2);
    amp[3] = h3 ? m_Env.ExactAmpDb(*h3) : 0;
    switch (m_nAttenMode) {
    case 1: {
        double p = 0, q = 0;
        // A least-squares line through amplitude over distance, its falling slope being q / p.
        // With 1, 2 and 3 m and 70, 64 and 58 dB, p = 1 + 4 + 1 = 6 and q = 210 + 0 - 174 = 36, so
        // 6 dB/m, and each sensor's corrected amplitude becomes 76 dB.
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                p += (d[i] - d[j]) * (d[i] - d[j]);
        for (int i = 0; i < n; ++i) {
            double others = 0;
            for (int j = 0; j < n; ++j)
                if (j != i)
                    others += d[j];
            q += amp[i] * (others - (n - 1) * d[i]);
        }
        // Nearly equal distances leave the slope undetermined, and amplitudes that grow with
        // distance would give a negative attenuation; both cases use 0.
        const double a = (p < 0.002 || q < 0) ? 0 : q / p;
        std::fill(alpha, alpha + 4, a);
        break;
    }
    case 2:
        for (int i = 0; i < 4; ++i)
            alpha[i] = AttenCoefAt(m_AttenTable.data(), int(m_AttenTable.size()), float(d[i]));
        break;
    default:
        std::fill(alpha, alpha + 4, m_dAttenuation);
        break;
    }
    // All four entries are written for a triad too. Its fourth has distance 0 and amplitude 0,
    // which gives 0 dB, so a caller may take the maximum over four.
    for (int i = 0; i < 4; ++i) {
        locAmp[i] = uint16_t(RoundToInt(alpha[i] * d[i] + amp[i]));
        atten10[i] = int16_t(RoundToInt(alpha[i] * 10));
    }
}

int CLGroup2D::CheckAmplitudeCriterion(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1,
                                       const TAG_EV_DATA_OUT* h2, const TAG_EV_DATA_OUT* h3, double x,
                                       double y, const double* ant)
{
    const int n = h3 ? 4 : 3;
    const TAG_EV_DATA_OUT* h[4] = {h0, h1, h2, h3};
    const double ex[4] = {0, ant[X1], ant[X2], ant[X3]}, ey[4] = {0, ant[Y1], ant[Y2], ant[Y3]};
    int s[4];
    double a[4];
    for (int i = 0; i < n; ++i) {
        // Squared distances order the sensors just as the distances would, so no root is needed.
        s[i] = RoundToInt((x - ex[i]) * (x - ex[i]) + (y - ey[i]) * (y - ey[i]));
        a[i] = m_Env.ExactAmpDb(*h[i]);
    }
    const double t = m_nAmpCriterionTol;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            // A farther sensor may be louder than a nearer one by at most the tolerance. With 3 dB
            // and 60 dB at the nearer one, 63 dB passes and 64 dB refuses the event. Equal squares
            // are not compared.
            if (s[j] < s[i] && a[i] > a[j] + t)
                return 0;
            if (s[i] < s[j] && a[i] < a[j] - t)
                return 0;
        }
    return 1;
}

int CLGroup2D::AddGbtEvent(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1, const TAG_EV_DATA_OUT* h2,
                           const TAG_EV_DATA_OUT* h3, double x, double y, const double* ant,
                           int16_t atten10[4])
{
    const TAGGbtCritData* g = m_Env.GbtCrit();
    if (!g || !g->nShow)
        return 0;
    const TAG_EV_DATA_OUT* h[4] = {h0, h1, h2, h3};
    const int n = h3 ? 4 : 3;
    // The start value lies below any real level, so the first hit's energy replaces it even when
    // that is negative in dB.
    double q = -1e300;
    if (g->nQSource == 1) {
        // With this source the intensity is the largest amplitude corrected back to the event, and
        // the call fills the caller's atten10 as a side effect; the energy source leaves atten10
        // alone.
        uint16_t amp[4];
        ComputeLocAmplitudes(h0, h1, h2, h3, x, y, ant, amp, atten10);
        q = *std::max_element(amp, amp + 4);
    } else {
        for (int i = 0; i < n; ++i)
            q = std::max(q, m_Env.ExactEnerDb(*h[i]));
    }
    int64_t latest = 0;
    for (int i = 0; i < n; ++i)
        latest = std::max<int64_t>(latest, h[i]->Time.nSec);
    const int64_t t = latest - int64_t(m_Env.StartTime());
    // Both ends of a period count, and the periods are tested in sequence, so a second shared by
    // loading and holding counts as loading. An event outside the periods raises no period
    // counter, but its intensity is still added.
    auto in = [t](int32_t a, int32_t b) { return a <= t && t <= b; };
    if (in(g->Cycle1.nLoadStart, g->Cycle1.nLoadEnd))
        ++m_nGbtN[0];
    else if (in(g->Cycle1.nHoldStart, g->Cycle1.nHoldEnd))
        ++m_nGbtN[1];
    else if (g->nCycle2 && in(g->Cycle2.nLoadStart, g->Cycle2.nLoadEnd))
        ++m_nGbtN[2];
    else if (g->nCycle2 && in(g->Cycle2.nHoldStart, g->Cycle2.nHoldEnd))
        ++m_nGbtN[3];
    AddGbtIntensity(q);
    return 1;
}

void CLGroup2D::AddLocatedPoint(uint32_t i0, uint32_t i1, uint32_t i2, uint32_t i3, const ZPOINT& p,
                                const int32_t* antenna, const uint16_t locAmp[4],
                                const int32_t timeOffsets[4], const int16_t atten10[4], double residual,
                                double fittedV2)
{
    TAG_LocalPointInfo info{};
    const int a = m_nA;
    int32_t off[4] = {};
    for (int i = 0; i < a; ++i) {
        const int32_t point = antenna[i];
        info.nChannel[i] =
            point >= 0 && size_t(point) < m_ChannelMap.size() ? m_ChannelMap[size_t(point)] : 0;
        info.nLocAmp[i] = locAmp[i];
        off[i] = timeOffsets[i];
    }
    // Makes the offsets relative to the earliest hit: {0, -30, 50} becomes {30, 0, 80}. The value
    // is copied to o first because the inner loop changes off[i] itself.
    for (int i = 0; i < a; ++i)
        if (off[i] < 0) {
            const int32_t o = off[i];
            for (int j = 0; j < a; ++j)
                off[j] -= o;
        }
    std::copy(off, off + 4, info.nTime);
    const uint32_t idx[4] = {i0, i1, i2, i3};
    for (int i = 0; i < 3; ++i) {
        info.nHit[i] = int32_t(idx[i]);
        info.nAtten[i] = atten10[i];
    }
    if (a == 4) {
        info.nHit[3] = int32_t(idx[3]);
        info.nAtten[3] = atten10[3];
        // For quads the third result is the fitted velocity in m/s or else the residual distance.
        // The fit holds the square of mm/us, so 25 gives 5 * 1000 = 5000 m/s.
        info.nThird =
            m_bVelocityFit ? RoundToInt(std::sqrt(fittedV2) * 1000) : RoundToInt(std::sqrt(residual));
    }
    info.nX = p.x - m_nShiftX;
    info.nY = p.y - m_nShiftY;
    info.bValid = 1;
    // m_nLocated is the number of valid entries, not the vector's size. ProcessNewData resets the
    // count alone, so the memory is used again and grows in steps of 16.
    if (m_nLocated >= m_Located.size())
        m_Located.resize(m_nLocated + 16);
    m_Located[m_nLocated++] = info;
}

void CLGroup2D::StartDeadTime(const TAG_EV_DATA_OUT* h0, const TAG_EV_DATA_OUT* h1, const TAG_EV_DATA_OUT* h2,
                              const TAG_EV_DATA_OUT* h3)
{
    // Null hits are allowed, so events of two, three or four hits share this method. A channel's
    // dead time counts from its own hit, not from the first hit of the event.
    for (const TAG_EV_DATA_OUT* h : {h0, h1, h2, h3})
        if (h && h->wChannel < m_DeadTimeEnd.size())
            m_DeadTimeEnd[h->wChannel] = HitTime(*h) + m_nDeadTime;
}

int CLGroup2D::IsAfterDeadTime(const TAG_EV_DATA_OUT& h) const
{
    // The hit must be strictly later than the end of the dead time. A channel outside the table
    // has no dead time and passes.
    return h.wChannel >= m_DeadTimeEnd.size() || HitTime(h) > m_DeadTimeEnd[h.wChannel] ? 1 : 0;
}

// ---- free forming --------------------------------------------------------------------------------------

int CLGroup2D::LocateTriadZone(uint32_t antenna, const CTriad& triple)
{
    int32_t rec[3];
    // The event arrives sorted by channel, while the solver needs its hits in the antenna's own
    // order. Order 1 keeps that order and sets m_dAnt for the call of LocateEvent below.
    GetTriadChannels(rec, antenna, 1);
    TAG_EV_DATA_OUT* h[3];
    uint32_t idx[3];
    for (int e = 0; e < 3; ++e) {
        if (rec[e] < 0 || size_t(rec[e]) >= m_ChannelMap.size())
            return 0;
        const int32_t ch = m_ChannelMap[size_t(rec[e])];
        const int32_t* at = std::find(triple.nChannel, triple.nChannel + 3, ch);
        if (at == triple.nChannel + 3 || ch < 0 || uint32_t(ch) >= m_Store.size())
            return 0;
        // In an event's triple nPoint carries the index of the hit in its channel's store, not a
        // sensor point.
        idx[e] = uint32_t(triple.nPoint[at - triple.nChannel]);
        if (idx[e] >= m_Store[size_t(ch)].count)
            return 0;
        h[e] = &m_Store[size_t(ch)].hits[idx[e]];
    }
    int d01, d02, d12;
    // Free forming compared the hits with the event window alone, so the cutoff window is checked
    // here for each pair of the three.
    if (!Within(*h[0], *h[1], m_nW, &d01) || !Within(*h[0], *h[2], m_nW, &d02) ||
        !Within(*h[1], *h[2], m_nW, &d12))
        return 0;
    return LocateEvent(d01, d02, 0, h[0], h[1], h[2], nullptr, idx[0], idx[1], idx[2], 0, rec, antenna);
}

int CLGroup2D::LocateQuadZone(uint32_t antenna, const CQuad& quadruple)
{
    int32_t rec[4];
    GetQuadChannels(rec, antenna, 1);
    TAG_EV_DATA_OUT* h[4];
    uint32_t idx[4];
    for (int e = 0; e < 4; ++e) {
        if (rec[e] < 0 || size_t(rec[e]) >= m_ChannelMap.size())
            return 0;
        const int32_t ch = m_ChannelMap[size_t(rec[e])];
        const int32_t* at = std::find(quadruple.nChannel, quadruple.nChannel + 4, ch);
        if (at == quadruple.nChannel + 4 || ch < 0 || uint32_t(ch) >= m_Store.size())
            return 0;
        idx[e] = uint32_t(quadruple.nPoint[at - quadruple.nChannel]);
        if (idx[e] >= m_Store[size_t(ch)].count)
            return 0;
        h[e] = &m_Store[size_t(ch)].hits[idx[e]];
    }
    int d[4][4];
    // Fills just the upper half of d, which is the part read below; one pair outside the cutoff
    // window drops the quadruple.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (!Within(*h[i], *h[j], m_nW, &d[i][j]))
                return 0;
    return LocateEvent(d[0][1], d[0][2], d[0][3], h[0], h[1], h[2], h[3], idx[0], idx[1], idx[2], idx[3], rec,
                       antenna);
}

int CLGroup2D::LocateFree(int fromOscillograms)
{
    const uint32_t n = m_nEvHits;
    if (m_nAntenna == ANTENNA_TRIADS) {
        // Combinations are tried from the front of the event, so those with its opening hit come
        // first, and the first one an antenna locates ends the search. One event thus gives at
        // most one point.
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t k = j + 1; k < n; ++k)
                for (uint32_t b = k + 1; b < n; ++b) {
                    // Repeated hits of a channel can be in the list under repeat rule 0, and an
                    // antenna needs three different channels.
                    if (m_EvChan[j] == m_EvChan[k] || m_EvChan[j] == m_EvChan[b] ||
                        m_EvChan[k] == m_EvChan[b])
                        continue;
                    CTriad t{{int32_t(m_EvHit[j]), int32_t(m_EvHit[k]), int32_t(m_EvHit[b])},
                             {int32_t(m_EvChan[j]), int32_t(m_EvChan[k]), int32_t(m_EvChan[b])}};
                    CTriad::SortByChannel(t);
                    for (uint32_t o = 0; o < m_nAntennas; ++o) {
                        const auto& ac = m_AntennaChannels[o];
                        if (ac[0] == t.nChannel[0] && ac[1] == t.nChannel[1] && ac[2] == t.nChannel[2] &&
                            LocateTriadZone(o, t))
                            return 1;
                    }
                }
        return 0;
    }
    if (m_nAntenna == ANTENNA_QUADS) {
        for (uint32_t j = 0; j < n; ++j)
            for (uint32_t k = j + 1; k < n; ++k)
                for (uint32_t b = k + 1; b < n; ++b)
                    for (uint32_t f = b + 1; f < n; ++f) {
                        const uint32_t c[4] = {m_EvChan[j], m_EvChan[k], m_EvChan[b], m_EvChan[f]};
                        if (c[0] == c[1] || c[0] == c[2] || c[0] == c[3] || c[1] == c[2] || c[1] == c[3] ||
                            c[2] == c[3])
                            continue;
                        CQuad q{{int32_t(m_EvHit[j]), int32_t(m_EvHit[k]), int32_t(m_EvHit[b]),
                                 int32_t(m_EvHit[f])},
                                {int32_t(c[0]), int32_t(c[1]), int32_t(c[2]), int32_t(c[3])},
                                -1};
                        CQuad::SortByChannel(q);
                        for (uint32_t w = 0; w < m_nAntennas; ++w) {
                            const auto& ac = m_AntennaChannels[w];
                            if (ac[0] == q.nChannel[0] && ac[1] == q.nChannel[1] && ac[2] == q.nChannel[2] &&
                                ac[3] == q.nChannel[3] && LocateQuadZone(w, q))
                                return 1;
                        }
                    }
        return 0;
    }
    // The arbitrary antenna solves with the whole list at once instead of trying combinations. The
    // least number of hits is not asked of oscillogram sets.
    if (n >= m_nMinBurstHits || fromOscillograms)
        return LocateModel(fromOscillograms, m_EvChan.data(), m_EvHit.data(), n);
    return 0;
}

// Tries the pairs of the event on each segment between neighbouring sensors and stops at the first
// one located. p is the hit on sensor l whichever of the two arrived first, as LocateEvent of the
// linear group requires.
int CLGroup2D::LocateLinearFree()
{
    const uint32_t n = m_nSensors;
    if (n <= 1)
        return 0;
    for (uint32_t j = 0; j < m_nEvHits; ++j)
        for (uint32_t k = j + 1; k < m_nEvHits; ++k)
            for (uint32_t l = 0; l + 1 < n; ++l) {
                const int32_t cl = m_ChannelMap[l], cn = m_ChannelMap[l + 1];
                uint32_t pc, pi, qc, qi;
                if (int32_t(m_EvChan[j]) == cl && int32_t(m_EvChan[k]) == cn) {
                    pc = m_EvChan[j], pi = m_EvHit[j], qc = m_EvChan[k], qi = m_EvHit[k];
                } else if (int32_t(m_EvChan[k]) == cl && int32_t(m_EvChan[j]) == cn) {
                    pc = m_EvChan[k], pi = m_EvHit[k], qc = m_EvChan[j], qi = m_EvHit[j];
                } else {
                    continue;
                }
                if (pc >= m_Store.size() || qc >= m_Store.size() || pi >= m_Store[pc].count ||
                    qi >= m_Store[qc].count)
                    continue;
                TAG_EV_DATA_OUT* p = &m_Store[pc].hits[pi];
                TAG_EV_DATA_OUT* q = &m_Store[qc].hits[qi];
                const int w = std::abs(RoundToInt(SegmentLength(l) / m_dV));
                int d = 0;
                // Within gives the time of p minus that of q, while LocateEvent wants sensor l + 1
                // minus sensor l, hence the sign. With p at 1000 us and q at 1100 us, d is -100
                // and 100 is passed.
                if (Within(*p, *q, w, &d) &&
                    LocateEvent(-d, 0, 0, p, q, nullptr, nullptr, pi, qi, 0, 0, nullptr, l) == 1)
                    return 1;
            }
    return 0;
}

// Merges the forming channels in time order and runs each hit through three states: IDLE opens an
// event, COLLECTING adds hits until one falls outside the window, DEAD swallows hits after a
// located event. With the gate closed the hits are still walked through but nothing is located.
// cut and cutTime are set when the rest must wait for the next portion.
void CLGroup2D::FreeForming(int final, int fromOscillograms, bool gate, bool* cut, int64_t* cutTime)
{
    enum { IDLE, COLLECTING, DEAD };
    const uint32_t nf = uint32_t(m_FormChannels.size());
    const uint32_t maxChan = uint32_t(m_Store.size());
    m_Cursor.assign(nf, 0);
    m_HasCandidate.assign(nf, 0);
    std::fill(m_Taken.begin(), m_Taken.end(), -1);

    int64_t latest = 0;
    for (uint32_t f = 0; f < nf; ++f) {
        const uint32_t c = m_FormChannels[f];
        if (c >= maxChan)
            continue;
        const SChanStore& s = m_Store[c];
        if (s.count)
            latest = std::max(latest, HitTime(s.hits[s.count - 1]));
        uint32_t i = 0;
        // Cursors stop at free hits only, so hits already located or marked by the
        // least-difference rule do not enter an event.
        while (i < s.count && s.hits[i].bLocStatus != LOC_STATUS_FREE)
            ++i;
        m_Cursor[f] = i;
        m_HasCandidate[f] = i < s.count;
    }
    auto consume = [&](uint32_t f) {
        const SChanStore& s = m_Store[m_FormChannels[f]];
        uint32_t i = m_Cursor[f] + 1;
        while (i < s.count && s.hits[i].bLocStatus != LOC_STATUS_FREE)
            ++i;
        m_Cursor[f] = i;
        m_HasCandidate[f] = i < s.count;
    };
    auto append = [&](uint32_t c, uint32_t i) {
        // Entry 0 is reserved for the opening hit, and m_nEvEntries is the index of the last entry
        // rather than a count; close adds 1 to get the number of hits.
        const uint32_t at = m_nEvEntries + 1;
        if (m_EvChan.size() <= at) {
            m_EvChan.resize(at + 16);
            m_EvHit.resize(at + 16);
        }
        m_EvChan[at] = c;
        m_EvHit[at] = i;
        m_nEvEntries = at;
    };
    if (m_EvChan.empty()) {
        m_EvChan.resize(16);
        m_EvHit.resize(16);
    }

    const int64_t window = m_nE;
    // Measured from the event's first hit, so the event window is included: 300 us of window and
    // 1000 us of dead time end 1300 us after that hit.
    const int64_t deadWindow = int64_t(m_bDeadTime ? m_nDeadTime : 0) + m_nE;
    const uint32_t need = uint32_t(m_nA - 1);
    const int rule = zk::loc::RepeatRule(m_LocParams);
    int state = IDLE;
    int64_t start = 0, prev = 0, handled = 0;
    uint32_t firstChan = 0, counted = 0, taken = 0;
    auto close = [&]() -> bool {
        bool located = false;
        // counted holds the channels other than the first, so a triad needs 2 and a quad 3.
        if (counted >= need && gate) {
            m_nEvHits = m_nEvEntries + 1;
            located = (IsLinear() ? LocateLinearFree() : LocateFree(fromOscillograms)) == 1;
        }
        // m_Taken is cleared whether or not the event was located; a leftover index would make the
        // next event treat the channel as already present.
        for (uint32_t f = 0; f < nf; ++f)
            if (m_FormChannels[f] < m_Taken.size())
                m_Taken[m_FormChannels[f]] = -1;
        return located;
    };

    for (;;) {
        uint32_t bf = nf;
        int64_t bt = 0;
        // Each round takes the earliest waiting hit of the channels. Equal times go to the channel
        // that comes first in the list, because the comparison is strict.
        for (uint32_t f = 0; f < nf; ++f)
            if (m_HasCandidate[f]) {
                const int64_t t = HitTime(m_Store[m_FormChannels[f]].hits[m_Cursor[f]]);
                if (bf == nf || t < bt) {
                    bf = f;
                    bt = t;
                }
            }
        if (bf == nf)
            break;
        if (state == COLLECTING)
            prev = handled;
        const uint32_t c = m_FormChannels[bf];
        const uint32_t idx = m_Cursor[bf];
        // A hit that ends an event or a dead time has not been used yet. It goes round once more
        // in the IDLE state, where it may open the next event.
        for (bool again = true; again;) {
            again = false;
            if (state == IDLE) {
                // An event that would open within the last 500,000 us may still get hits from the
                // next block. With the latest hit at 10,000,000 us, one at 9,600,000 waits and one
                // at 9,400,000 opens an event. The return comes before consume, so the cursor
                // still points at the waiting hit, and no event is open that would need closing.
                if (!final && Abs64(latest - bt) <= kKeepUs) {
                    *cut = true;
                    *cutTime = bt;
                    return;
                }
                m_nEvHits = 0;
                const int a0 = RoundToInt(m_Env.ExactAmpDb(m_Store[c].hits[idx]));
                // The least amplitude applies to the opening hit alone. A weaker hit is passed
                // over here but can still join an event that a stronger one opened.
                if (a0 < zk::loc::MinFirstAmp(m_LocParams)) {
                    consume(bf);
                    break;
                }
                start = bt;
                firstChan = c;
                state = COLLECTING;
                m_nEvEntries = 0;
                counted = taken = 0;
                // When the opening channel is not permitted, the event still runs its course and
                // uses up its hits, but none is recorded, so no pair, triple or quadruple can be
                // formed from it.
                if (m_FirstHit[c]) {
                    m_EvChan[0] = c;
                    m_EvHit[0] = idx;
                }
                m_Taken[c] = int32_t(idx);
                consume(bf);
            } else if (state == COLLECTING) {
                // The arbitrary antenna measures the window from the hit handled before, so its
                // event goes on as long as the gaps are short; the others measure from the first
                // hit.
                const int64_t ref = m_nAntenna == ANTENNA_ARBITRARY ? prev : start;
                if (Abs64(ref - bt) <= window) {
                    const bool record = m_FirstHit[firstChan] != 0;
                    const bool had = m_Taken[c] >= 0;
                    // Rule 0 records repeated hits of a channel, rule 1 keeps its first hit, rule
                    // 2 lets a louder one take its place. counted rises once per channel in each
                    // case, since it stands for different channels.
                    if (rule == 0) {
                        if (record)
                            append(c, idx);
                        counted += !had;
                        m_Taken[c] = int32_t(idx);
                        ++taken;
                    } else if (rule == 1 || rule == 2) {
                        if (!had) {
                            if (record)
                                append(c, idx);
                            ++counted;
                            m_Taken[c] = int32_t(idx);
                            // The opening channel is excluded because the event window is measured
                            // from its first hit.
                            ++taken;
                        } else if (rule == 2 && c != firstChan &&
                                   RoundToInt(m_Env.ExactAmpDb(m_Store[c].hits[idx])) >
                                       RoundToInt(m_Env.ExactAmpDb(m_Store[c].hits[uint32_t(m_Taken[c])]))) {
                            // The louder hit takes over the entry of the earlier one, so the
                            // channel stays in the list once and keeps its place there, although
                            // its time is now later.
                            for (uint32_t e = 1; e <= m_nEvEntries; ++e)
                                if (m_EvChan[e] == c) {
                                    m_EvHit[e] = idx;
                                    break;
                                }
                            m_Taken[c] = int32_t(idx);
                        }
                    }
                    consume(bf);
                } else {
                    const bool located = close();
                    // The dead state needs a located event and a hit still inside the dead window;
                    // without either the hit is free to open a new event at once.
                    if (taken > 0 && Abs64(start - bt) <= deadWindow && located) {
                        state = DEAD;
                        consume(bf);
                    } else {
                        state = IDLE;
                        again = true;
                    }
                    counted = taken = 0;
                }
            } else { // DEAD
                if (Abs64(start - bt) <= deadWindow) {
                    consume(bf);
                } else {
                    state = IDLE;
                    again = true;
                }
            }
        }
        handled = bt;
    }
    // Exhausted: the last event.
    if (state == COLLECTING)
        close();
}

// ---- per-antenna forming (the plane-solved groups) -------------------------------------------------------

void CLGroup2D::SelectZone(uint32_t antenna)
{
    const bool triads = m_nAntenna != ANTENNA_QUADS;
    const int m = triads ? 3 : 4;
    if (antenna >= (triads ? m_aTriads.size() : m_aQuads.size()))
        return;
    const int32_t* pts = triads ? m_aTriads[antenna].nPoint : m_aQuads[antenna].nPoint;
    SChanStore* lists[4] = {};
    for (int e = 0; e < m; ++e) {
        if (pts[e] < 0 || size_t(pts[e]) >= m_ChannelMap.size())
            return;
        const int32_t ch = m_ChannelMap[size_t(pts[e])];
        // An event needs a hit from each sensor of the antenna, so one empty channel settles it.
        if (ch < 0 || uint32_t(ch) >= m_Store.size() || m_Store[size_t(ch)].count == 0)
            return;
        lists[e] = &m_Store[size_t(ch)];
    }
    // The channel with the fewest hits leads the outer loop, which keeps the number of
    // combinations tried low. Equal counts keep the earlier sensor.
    int lead = 0;
    for (int e = 1; e < m; ++e)
        if (lists[e]->count < lists[lead]->count)
            lead = e;
    // The same swap as in Reorder: lead + 1 passed as order puts the antenna's sensors in the
    // sequence of these lists.
    std::swap(lists[0], lists[lead]);
    if (triads)
        FormTriadEvents(lists, lead + 1, antenna);
    else
        FormQuadEvents(lists, lead + 1, antenna);
}

void CLGroup2D::FormTriadEvents(SChanStore* const L[3], int order, uint32_t antenna)
{
    int32_t rec[3];
    // Sets m_dAnt for this antenna and order; the LocateEvent calls below depend on it.
    GetTriadChannels(rec, antenna, order);
    const int w = m_nW;
    uint32_t sB = 0, sC = 0;
    for (uint32_t a = 0; a < L[0]->count; ++a) {
        TAG_EV_DATA_OUT& ha = L[0]->hits[a];
        if (!Eligible(ha))
            continue;
        for (uint32_t b = sB; b < L[1]->count; ++b) {
            TAG_EV_DATA_OUT& hb = L[1]->hits[b];
            if (!Eligible(hb))
                continue;
            int dab;
            // The difference is a minus b. A negative one outside the window means b is too late,
            // and the later ones are no nearer; a positive one means b is too early, so the next
            // is tried.
            if (!Within(ha, hb, w, &dab)) {
                if (dab < 0)
                    break;
                continue;
            }
            for (uint32_t c = sC; c < L[2]->count; ++c) {
                TAG_EV_DATA_OUT& hc = L[2]->hits[c];
                if (!Eligible(hc))
                    continue;
                int dac, dbc;
                const bool wac = Within(ha, hc, w, &dac), wbc = Within(hb, hc, w, &dbc);
                if (wac && wbc) {
                    if (LocateEvent(dab, dac, 0, &ha, &hb, &hc, nullptr, a, b, c, 0, rec, antenna)) {
                        // The next pass of each loop starts behind the hits just used, so events
                        // move forward in time on these channels. A refused combination leaves the
                        // starts where they are.
                        sB = b + 1;
                        sC = c + 1;
                    }
                    continue;
                }
                // c fits a but not b. With a window of 400, a at 1000, b at 700 and c at 1200, b
                // minus c is -500: c is too late for b and the following ones are no better. A
                // positive difference means a later c may still fit.
                if (wac) { // b-c not within
                    if (dbc < 0)
                        break;
                    continue;
                }
                if (dac < 0)
                    break;
                if (wbc)
                    continue;
                if (dbc < 0)
                    break;
            }
        }
    }
}

void CLGroup2D::FormQuadEvents(SChanStore* const L[4], int order, uint32_t antenna)
{
    int32_t rec[4];
    GetQuadChannels(rec, antenna, order);
    const int w = m_nW;
    // Start positions of the three inner lists, moved past a located event's hits as in the triad
    // case. Hits before them are not looked at for later leading hits.
    uint32_t sB = 0, sC = 0, sD = 0;
    for (uint32_t a = 0; a < L[0]->count; ++a) {
        TAG_EV_DATA_OUT& ha = L[0]->hits[a];
        if (!Eligible(ha))
            continue;
        for (uint32_t b = sB; b < L[1]->count; ++b) {
            TAG_EV_DATA_OUT& hb = L[1]->hits[b];
            if (!Eligible(hb))
                continue;
            int dab;
            if (!Within(ha, hb, w, &dab)) {
                if (dab < 0)
                    break;
                continue;
            }
            for (uint32_t c = sC; c < L[2]->count; ++c) {
                TAG_EV_DATA_OUT& hc = L[2]->hits[c];
                if (!Eligible(hc))
                    continue;
                int dac, dbc;
                const bool wac = Within(ha, hc, w, &dac), wbc = Within(hb, hc, w, &dbc);
                // c is checked against a and b before the fourth list is opened, which spares the
                // innermost loop for combinations that cannot succeed.
                if (!wac) {
                    if (dac < 0)
                        break;
                    if (wbc)
                        continue;
                    if (dbc < 0)
                        break;
                    continue;
                }
                if (!wbc) {
                    if (dbc < 0)
                        break;
                    continue;
                }
                for (uint32_t d = sD; d < L[3]->count; ++d) {
                    TAG_EV_DATA_OUT& hd = L[3]->hits[d];
                    if (!Eligible(hd))
                        continue;
                    int dad, dbd, dcd;
                    const bool wad = Within(ha, hd, w, &dad), wbd = Within(hb, hd, w, &dbd),
                               wcd = Within(hc, hd, w, &dcd);
                    if (wad && wbd && wcd) {
                        if (LocateEvent(dab, dac, dad, &ha, &hb, &hc, &hd, a, b, c, d, rec, antenna)) {
                            sB = b + 1;
                            sC = c + 1;
                            sD = d + 1;
                        }
                        continue;
                    }
                    // Once d is too late for one of the three, the rest of its sorted list is too
                    // late as well. When it is merely too early the loop goes on.
                    if ((!wad && dad < 0) || (!wbd && dbd < 0) || (!wcd && dcd < 0))
                        break;
                }
            }
        }
    }
}

// ---- the portion ------------------------------------------------------------------------------------------

int CLGroup2D::ProcessNewData(uint32_t block, int final, int fromOscillograms)
{
    m_nLocated = 0;
    // Events of the arbitrary antenna are counted in m_nLocatedModel and not in m_nLocated, so the
    // old value is needed to notice new ones.
    const uint32_t modelBefore = m_nLocatedModel;
    // Oscillogram hits are in the store already and skip both the preparation and the gate.
    const bool gate = fromOscillograms ? true : PrepareLocStorage(block) != 0;
    bool emptyBlock = true;
    for (uint32_t c = 0; c < m_Store.size() && emptyBlock; ++c) {
        const TAG_EV_DATA_OUT* h = nullptr;
        const uint64_t* v = nullptr;
        emptyBlock = m_Env.BlockHits(c, &h, &v) == 0;
    }
    bool cut = false;
    int64_t cutTime = 0;
    if (!zk::loc::FreeForming(m_LocParams)) {
        if (gate)
            for (uint32_t k = 0; k < m_nAntennas; ++k) {
                // Cleared before each antenna, so an event of one antenna does not block the same
                // channels for the next one.
                std::fill(m_DeadTimeEnd.begin(), m_DeadTimeEnd.end(), 0);
                SelectZone(k);
            }
    } else {
        try {
            m_Cursor.reserve(m_FormChannels.size());
            m_HasCandidate.reserve(m_FormChannels.size());
        } catch (const std::bad_alloc&) {
            return 0; // the store keeps its hits
        }
        FreeForming(final, fromOscillograms, gate, &cut, &cutTime);
    }

    if (m_nLocated)
        ProcessLocatedPoints(fromOscillograms);
    // The events the arbitrary antenna located are new events of the windows as well: without this
    // the 3-D window would not show their regions until something else redraws it.
    if (!fromOscillograms && (m_nLocated || m_nLocatedModel != modelBefore) && m_pViews)
        m_pViews->MarkNewEvents();
    if (cut) {
        // The hits that wait for the next portion: from the cursor of every forming channel that
        // still has a candidate, and the later hits of the other channels.
        std::vector<uint8_t> forming(m_Store.size(), 0);
        for (uint32_t f = 0; f < m_FormChannels.size(); ++f) {
            const uint32_t c = m_FormChannels[f];
            if (c >= m_Store.size())
                continue;
            forming[c] = 1;
            if (!m_HasCandidate[f])
                continue;
            // The flag is added to the status instead of replacing it, because OutputLocatedHits
            // still runs on these hits and FinishPortion must get the old status back.
            for (uint32_t i = m_Cursor[f]; i < m_Store[c].count; ++i)
                m_Store[c].hits[i].bLocStatus |= LOC_STATUS_KEPT;
        }
        for (uint32_t c = 0; c < m_Store.size(); ++c)
            if (!forming[c])
                for (uint32_t i = 0; i < m_Store[c].count; ++i)
                    if (HitTime(m_Store[c].hits[i]) > cutTime)
                        m_Store[c].hits[i].bLocStatus |= LOC_STATUS_KEPT;
    }
    // Must come before FinishPortion, which empties or compacts the store this reads.
    if (!fromOscillograms && (m_bWriteFiltered || m_bAccumWindow || m_bEfWindows || m_bVisibleAcq))
        OutputLocatedHits(cut ? 0 : final, emptyBlock ? 1 : 0);
    // Oscillogram hits stay in the store when nothing is cut, since ComputeOSCData reads the
    // results from there and empties it itself.
    if (cut)
        FinishPortion(true);
    else if (!fromOscillograms)
        FinishPortion(false);
    return 1;
}

// Closes the portion by dropping the hits, or with keep by moving those flagged as kept to the
// front. Of five hits with the last two flagged, these move to 0 and 1 and the count becomes 2.
// The target never passes the source and the order is kept, so the store stays sorted.
void CLGroup2D::FinishPortion(bool keep)
{
    for (SChanStore& s : m_Store) {
        if (!keep) {
            s.count = 0;
            continue;
        }
        uint32_t k = 0;
        for (uint32_t i = 0; i < s.count; ++i)
            if (s.hits[i].bLocStatus & LOC_STATUS_KEPT) {
                s.hits[k] = s.hits[i];
                // Without clearing the flag the hit would no longer compare equal to
                // LOC_STATUS_FREE, and the next portion would skip it.
                s.hits[k].bLocStatus &= uint8_t(~LOC_STATUS_KEPT);
                s.values[k] = s.values[i];
                ++k;
            }
        s.count = k;
    }
}

void CLGroup2D::ProcessLocatedPoints(int fromOscillograms)
{
    const bool linear = IsLinear();
    for (uint32_t k = 0; k < m_nLocated; ++k) {
        const TAG_LocalPointInfo& p = m_Located[k];
        if (!p.bValid)
            continue;
        TAG_EV_DATA_OUT* hits[4] = {};
        uint64_t values[4] = {};
        const uint32_t a = uint32_t(m_nA);
        bool ok = true;
        // The point names its hits by channel and index; both are checked against the store before
        // pointers are taken, and one bad entry drops the whole event.
        for (uint32_t i = 0; i < a && ok; ++i) {
            const int32_t c = p.nChannel[i];
            ok = c >= 0 && uint32_t(c) < m_Store.size() && p.nHit[i] >= 0 &&
                 uint32_t(p.nHit[i]) < m_Store[size_t(c)].count;
            if (ok) {
                hits[i] = &m_Store[size_t(c)].hits[size_t(p.nHit[i])];
                values[i] = m_Store[size_t(c)].values[size_t(p.nHit[i])];
            }
        }
        if (!ok)
            continue;
        StoreLocatedEvent(fromOscillograms, a, p, hits, values);
        // CountEvent decides whether the zone is to be lit. LightZone takes the group number from
        // 0, while m_nNumber starts at 1.
        if (m_bZones)
            for (size_t z = 0; z < m_Zones.size(); ++z)
                if (zk::zones::TakesPlanePoint(m_Zones[z], p.nX, p.nY, linear) &&
                    zk::zones::CountEvent(m_Zones[z]))
                    m_Env.LightZone(m_nNumber - 1, int(z));
    }
}

void CLGroup2D::StoreLocatedEvent(int fromOscillograms, uint32_t count, const TAG_LocalPointInfo& p,
                                  TAG_EV_DATA_OUT* hits[4], const uint64_t* values)
{
    const bool writeZ = m_nAntenna != ANTENNA_TRIADS;
    auto give = [&](TAG_EV_DATA_OUT& h, uint32_t i) {
        h.nResult[0] = p.nX;
        h.nResult[1] = p.nY;
        if (writeZ)
            h.nResult[2] = p.nThird;
        h.wLocAtten = uint16_t(p.nAtten[i]);
        zk::loc::SetLocAmp(h, p.nLocAmp[i]);
        h.wLocTime = uint16_t(p.nTime[i]);
    };
    // Coordinate filter (X and Y only).
    const bool xOn = m_aCoordFilter[0], yOn = m_aCoordFilter[1];
    if (xOn || yOn) {
        const bool xIn = p.nX >= m_aCoordFilter[3] && p.nX <= m_aCoordFilter[4];
        const bool yIn = p.nY >= m_aCoordFilter[5] && p.nY <= m_aCoordFilter[6];
        // Action 0 refuses points inside the limits, the other actions refuse points outside. With
        // X on from 0 to 1000 and Y off, x = 500 is refused by action 0 and kept otherwise, and x
        // = 1200 the other way round. An axis that is off sets no condition.
        bool reject;
        if (m_nCoordAction == 0)
            reject = (!xOn || xIn) && (!yOn || yIn);
        else
            reject = (xOn && !xIn) || (yOn && !yIn);
        // Hits of a refused event stay free. They get the coordinates just when the filtered file
        // is being written.
        if (reject) {
            if (m_bWriteFiltered)
                for (uint32_t i = 0; i < count; ++i)
                    if (hits[i]->bLocStatus == LOC_STATUS_FREE)
                        give(*hits[i], i);
            return;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        TAG_EV_DATA_OUT& h = *hits[i];
        // The hit already belongs to another event. Its coordinates are replaced by HIT_TAKEN to
        // mark that, while its status is left alone.
        if (h.bLocStatus != LOC_STATUS_FREE) {
            h.nResult[0] = h.nResult[1] = HIT_TAKEN;
            if (writeZ)
                h.nResult[2] = HIT_TAKEN;
        } else {
            h.bLocStatus = LOC_STATUS_LOCATED;
            give(h, i);
        }
    }
    // Oscillogram sets need the results in the hits and nothing more: no windows, alarms or class
    // text.
    if (fromOscillograms)
        return;
    const int m = *std::max_element(p.nLocAmp, p.nLocAmp + count);
    if (m_pViews) {
        // During a measurement the windows get the point and the first hit. When stopped, they get
        // the time-ordered hits with their values; details points into local arrays, which are
        // gone after these calls.
        if (m_Env.SystemState() != SYS_STOPPED) {
            m_pViews->AddLocatedEvent(CLocGroupViews::MAP, p.nX, p.nY, m, nullptr);
            if (m_bAmpWindow)
                m_pViews->AddLocatedEvent(CLocGroupViews::AMPLITUDE, p.nX, p.nY, m, nullptr);
            m_pViews->AddCorrelationEvent(hits[0], 1, nullptr);
        } else {
            TAG_EV_DATA_OUT copy[4];
            uint64_t vals[4];
            uint16_t amps[4];
            int16_t attens[4];
            SortEventHits(hits, values, p.nLocAmp, p.nAtten, count, copy, vals, amps, attens);
            const SLocEventDetails details{count, vals, amps, attens};
            m_pViews->AddLocatedEvent(CLocGroupViews::MAP, p.nX, p.nY, m, &details);
            if (m_bAmpWindow)
                m_pViews->AddLocatedEvent(CLocGroupViews::AMPLITUDE, p.nX, p.nY, m, &details);
            m_pViews->AddCorrelationEvent(copy, count, &details);
        }
    }
    // The first hit that raises an alarm ends the loop, so an event raises at most one.
    for (uint32_t i = 0; i < count; ++i)
        if (m_Env.AlarmProcessing(hits[i]))
            break;
    if (m_pViews && m_nThirdWindow && !IsLinear() && m_nAntenna != ANTENNA_ARBITRARY)
        m_pViews->AddModelPoint(p.nX, p.nY, 1);
    ShowGbtClass();
}

int CLGroup2D::ComputeOSCData(uint32_t count, TAG_EV_DATA_OUT* hits)
{
    for (uint32_t k = 0; k < count; ++k) {
        TAG_EV_DATA_OUT& r = hits[k];
        zk::loc::ClearLocation(r);
        if (r.wChannel >= m_Store.size())
            continue;
        SChanStore& s = m_Store[r.wChannel];
        // Grows by half, but by at least one place: an empty store rounds to 0 and would otherwise
        // not grow.
        if (s.count >= s.hits.size() &&
            !GrowStore(s, std::max<uint32_t>(s.count + 1, uint32_t(RoundToInt(s.hits.size() * 1.5))),
                       "ComputeOSCData"))
            return 0;
        // Hits are appended in the caller's order. The sort in PrepareLocStorage is not run for
        // them, so each channel's hits have to arrive in time order for the forming to work.
        s.hits[s.count] = r;
        s.values[s.count] = 0;
        ++s.count;
    }
    // Runs as the final block, so no hit is held back for a later portion.
    ProcessNewData(0, 1, 1);
    for (uint32_t k = 0; k < count; ++k) {
        TAG_EV_DATA_OUT& r = hits[k];
        if (r.wChannel >= m_Store.size())
            continue;
        const SChanStore& s = m_Store[r.wChannel];
        // Copies are found again by channel and exact time. Two hits of one channel with the same
        // time both get the result of the first.
        for (uint32_t i = 0; i < s.count; ++i)
            if (s.hits[i].Time.nSec == r.Time.nSec && s.hits[i].Time.nMicroSec == r.Time.nMicroSec) {
                r.bLocStatus = s.hits[i].bLocStatus;
                std::copy(s.hits[i].nResult, s.hits[i].nResult + 3, r.nResult);
                break;
            }
    }
    // ProcessNewData left the hits in place for the search above; if they stayed, the next block
    // would be located together with them.
    for (SChanStore& s : m_Store)
        s.count = 0;
    return 1;
}

int CLGroup2D::Restart(int resetMap, int resetAmplitude)
{
    // The windows come first, and a failure returns 0 before the dead times and the base's
    // counters are touched.
    if (!SetupLocWindow(resetMap, CLocGroupViews::MAP, 1))
        return 0;
    if (m_bAmpWindow && !SetupLocWindow(resetAmplitude, CLocGroupViews::AMPLITUDE, m_nAmpWindowMode))
        return 0;
    if (m_nThirdWindow && !IsLinear() && !SetupModelWindow())
        return 0;
    std::fill(m_DeadTimeEnd.begin(), m_DeadTimeEnd.end(), 0);
    return CLGroup::Restart(resetMap, resetAmplitude);
}

// ---- the arbitrary antenna
// ----------------------------------------------------------------------------------

void CLGroup2D::ModelLocAmplitudes(TAG_EV_DATA_OUT* const* hits, const double* d, uint32_t n,
                                   uint16_t* locAmp, int16_t* atten10) const
{
    // The vectors are sized by n because an event of the arbitrary antenna is not bound to three
    // or four hits.
    std::vector<double> amp(n), coef(n, 0.0);
    for (uint32_t i = 0; i < n; ++i)
        amp[i] = RoundToInt(m_Env.ExactAmpDb(*hits[i]));
    switch (m_nAttenMode) {
    case 1: {
        double q = 0, c = 0;
        for (uint32_t i = 0; i < n; ++i) {
            double others = 0;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i) {
                    q += (d[i] - d[j]) * (d[i] - d[j]);
                    others += d[j];
                }
            c += amp[i] * (others - (double(n) - 1) * d[i]);
        }
        // The same slope fit as for triads and quads, but here each pair is summed twice, hence
        // the doubled limit and the factor 2. For 1, 2 and 3 m with 70, 64 and 58 dB, q = 12 and c
        // = 36, giving 2 * 36 / 12 = 6 dB/m.
        std::fill(coef.begin(), coef.end(), (q < 0.004 || c < 0) ? 0.0 : 2 * c / q);
        break;
    }
    case 2:
        for (uint32_t i = 0; i < n; ++i)
            coef[i] = AttenCoefAt(m_AttenTable.data(), int(m_AttenTable.size()), float(d[i]));
        break;
    default:
        std::fill(coef.begin(), coef.end(), m_dAttenuation);
        break;
    }
    for (uint32_t i = 0; i < n; ++i) {
        locAmp[i] = uint16_t(coef[i] != 0 ? RoundToInt(coef[i] * d[i] + amp[i]) : RoundToInt(amp[i]));
        atten10[i] = int16_t(RoundToInt(coef[i] * 10));
    }
}

// Refuses an event in which a farther sensor is louder than a nearer one by more than the
// tolerance. Both orders of a pair are visited and equal distances set no condition.
int CLGroup2D::ModelAmplitudeOrder(TAG_EV_DATA_OUT* const* hits, const double* d, uint32_t n) const
{
    const double t = m_nAmpCriterionTol;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const double ai = m_Env.ExactAmpDb(*hits[i]), aj = m_Env.ExactAmpDb(*hits[j]);
            if ((d[j] < d[i] && ai > aj + t) || (d[j] > d[i] && aj - t > ai))
                return 0;
        }
    return 1;
}

// Writes an event of the arbitrary antenna straight into its hits and passes it on to the windows,
// alarms and zones. The filter and the marking of taken hits follow StoreLocatedEvent, but the
// third result is written in every case.
void CLGroup2D::StoreModelEvent(int fromOscillograms, uint32_t n, TAG_EV_DATA_OUT* const* hits,
                                const uint64_t* values, int32_t x, int32_t y, int32_t third,
                                const uint16_t* locAmp, const int16_t* atten10, const int32_t* timeOffsets)
{
    auto give = [&](TAG_EV_DATA_OUT& h, uint32_t i) {
        h.nResult[0] = x;
        h.nResult[1] = y;
        h.nResult[2] = third;
        h.wLocAtten = uint16_t(atten10[i]);
        zk::loc::SetLocAmp(h, locAmp[i]);
        h.wLocTime = uint16_t(timeOffsets[i]);
    };
    const bool xOn = m_aCoordFilter[0], yOn = m_aCoordFilter[1];
    if (xOn || yOn) {
        const bool xIn = x >= m_aCoordFilter[3] && x <= m_aCoordFilter[4];
        const bool yIn = y >= m_aCoordFilter[5] && y <= m_aCoordFilter[6];
        const bool reject =
            m_nCoordAction == 0 ? (!xOn || xIn) && (!yOn || yIn) : (xOn && !xIn) || (yOn && !yIn);
        if (reject) {
            if (m_bWriteFiltered)
                for (uint32_t i = 0; i < n; ++i)
                    if (hits[i]->bLocStatus == LOC_STATUS_FREE)
                        give(*hits[i], i);
            return;
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        TAG_EV_DATA_OUT& h = *hits[i];
        if (h.bLocStatus != LOC_STATUS_FREE) {
            h.nResult[0] = h.nResult[1] = h.nResult[2] = HIT_TAKEN;
        } else {
            h.bLocStatus = LOC_STATUS_LOCATED;
            give(h, i);
        }
    }
    // Counted after the filter, so refused events do not make ProcessNewData report new events to
    // the windows.
    ++m_nLocatedModel;
    if (fromOscillograms)
        return;
    const int m = n ? *std::max_element(locAmp, locAmp + n) : 0;
    // The arbitrary antenna's points are shown as located (no scheme shift).
    const int32_t sx = x, sy = y;
    if (m_pViews) {
        std::vector<TAG_EV_DATA_OUT> copy(n);
        std::vector<uint64_t> vals(n, 0);
        std::vector<uint16_t> amps(n);
        std::vector<int16_t> attens(n);
        SortEventHits(hits, values, locAmp, atten10, n, copy.data(), vals.data(), amps.data(), attens.data());
        // The copies are sorted in both states, so during a measurement the single hit handed to
        // the correlation window is the earliest one.
        const bool stopped = m_Env.SystemState() == SYS_STOPPED;
        const SLocEventDetails details{n, vals.data(), amps.data(), attens.data()};
        m_pViews->AddLocatedEvent(CLocGroupViews::MAP, sx, sy, m, stopped ? &details : nullptr);
        if (m_bAmpWindow)
            m_pViews->AddLocatedEvent(CLocGroupViews::AMPLITUDE, sx, sy, m, stopped ? &details : nullptr);
        m_pViews->AddCorrelationEvent(copy.data(), stopped ? n : 1, stopped ? &details : nullptr);
    }
    for (uint32_t i = 0; i < n; ++i)
        if (m_Env.AlarmProcessing(hits[i]))
            break;
    // Refused events and oscillogram sets have returned by now and do not count in the zones. The
    // coordinates are used without a shift.
    if (m_bZones)
        for (size_t z = 0; z < m_Zones.size(); ++z)
            if (zk::zones::TakesPlanePoint(m_Zones[z], x, y, false) && zk::zones::CountEvent(m_Zones[z]))
                m_Env.LightZone(m_nNumber - 1, int(z));
    ShowGbtClass();
}
