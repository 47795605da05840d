/*
 * Places events on a line of sensors from the arrival times at two neighbours. Per-segment forming
 * enters at SelectZone, which has FormSegmentEvents pair the hits of the segment's two channels;
 * free forming enters at LocateEvent. Both routes end in LocateSegment, which tests the pair and
 * appends a point to m_Located for the base class to write back into the hits. Segment lengths
 * come from the tables CalculateAll builds, so that has to run first.
 */
#include "LGroup2.h"

#include "common/TextField.h"

#include <cmath>
#include <cstdlib>

CLGroup2::CLGroup2(CLocEnv& env, const QString& name, int number) : CLGroup2D(env, name, number) {}

int CLGroup2::SetupLocWindow(int reset, int role, int option)
{
    if (!m_pViews)
        return 1;
    SLocSchemeSetup s;
    s.nType = m_nType;
    s.nLength = int32_t(m_nLength);
    s.nWidth = int32_t(m_nWidth);
    s.nSensorSize = int32_t(m_nSensorSize);
    s.nShiftX = m_nShiftX;
    s.nShiftY = m_nShiftY;
    s.nCutoff = int32_t(m_nCutoff);
    s.nOption = int32_t(m_nThirdWindow & 0xFFFF);
    s.bKeepAspect = m_bKeepAspect;
    s.pPoints = m_aPoints.data();
    s.nPoints = uint32_t(m_aPoints.size());
    s.pCoordFilter = m_aCoordFilter;
    return m_pViews->SetupScheme(role, s, reset, option) ? 1 : 0;
}

void CLGroup2::SelectZone(uint32_t k)
{
    if (k + 1 >= m_ChannelMap.size())
        return;
    const int32_t ca = m_ChannelMap[k], cb = m_ChannelMap[k + 1];
    if (ca < 0 || cb < 0 || uint32_t(ca) >= m_Store.size() || uint32_t(cb) >= m_Store.size())
        return;
    SChanStore& a = m_Store[size_t(ca)];
    SChanStore& b = m_Store[size_t(cb)];
    if (a.count == 0 || b.count == 0)
        return;
    // The channel with fewer hits drives the outer loop; order records which sensor it lies on, 1
    // for k and 2 for k + 1, so the sign of the time difference can be restored.
    if (a.count <= b.count)
        FormSegmentEvents(a, b, 1, k);
    else
        FormSegmentEvents(b, a, 2, k);
}

void CLGroup2::FormSegmentEvents(SChanStore& outer, SChanStore& inner, int order, uint32_t k)
{
    // The longest difference accepted is the flight time along the segment: 1000 mm at 5 mm/us
    // gives 200 us.
    const int w = std::abs(RoundToInt(SegmentLength(k) / m_dV));
    uint32_t start = 0;
    for (uint32_t o = 0; o < outer.count; ++o) {
        TAG_EV_DATA_OUT& ho = outer.hits[o];
        if (!Eligible(ho))
            continue;
        for (uint32_t i = start; i < inner.count; ++i) {
            TAG_EV_DATA_OUT& hi = inner.hits[i];
            if (!Eligible(hi))
                continue;
            int d = 0;
            if (Within(ho, hi, w, &d)) {
                start = i + 1;
                LocateSegment(order == 1 ? -d : d, &ho, &hi, o, i, k, order);
                break;
            }
            // d is outer minus inner time, so a negative d outside the window means the inner hit
            // is too late, and the sorted hits after it are no earlier.
            if (d < 0)
                break;
        }
    }
}

int CLGroup2::LocateEvent(double d1, double, double, TAG_EV_DATA_OUT* h0, TAG_EV_DATA_OUT* h1,
                          TAG_EV_DATA_OUT*, TAG_EV_DATA_OUT*, uint32_t i0, uint32_t i1, uint32_t, uint32_t,
                          const int32_t*, uint32_t antennaNumber)
{
    // Free forming always passes the hit on sensor k first.
    return LocateSegment(d1, h0, h1, i0, i1, antennaNumber, 1);
}

int CLGroup2::LocateSegment(double dt, TAG_EV_DATA_OUT* hit1, TAG_EV_DATA_OUT* hit2, uint32_t index1,
                            uint32_t index2, uint32_t k, int order)
{
    const double c = SegmentLength(k);
    // With c = 1000, V = 5 and dt = 100 the source lies (1000 - 500) / 2 = 250 mm from sensor k.
    const double x = (c - dt * m_dV) / 2;
    if (std::fabs(x) > c || std::fabs(c - x) > c)
        return 0;
    const int e = RoundToInt(x);
    if (e == 0)
        return 0;
    const double ac = std::fabs(c);
    const double dist1 = order == 1 ? e : ac - e;
    const double dist2 = order == 1 ? ac - e : e;
    const double h = dist1 - dist2;
    const double a1 = m_Env.ExactAmpDb(*hit1), a2 = m_Env.ExactAmpDb(*hit2);
    if (m_bAmpCriterion) {
        const double t = m_nAmpCriterionTol;
        if ((h > 0 && a1 > t + a2) || (h < 0 && a2 > t + a1))
            return 0;
    }
    double alpha1 = m_dAttenuation, alpha2 = m_dAttenuation;
    if (m_nAttenMode == 1) {
        alpha1 = alpha2 = 0;
        // Distances that differ by less than 50 mm give no usable slope. With 70 dB at 250 mm and
        // 64 dB at 750 mm, (64 - 70) * 1000 / -500 = 12 dB/m.
        if (std::fabs(h) >= 50) {
            const double a = (a2 - a1) * 1000 / h;
            alpha1 = alpha2 = a < 0 ? 0 : a;
        }
    } else if (m_nAttenMode == 2) {
        alpha1 = AttenCoefAt(m_AttenTable.data(), int(m_AttenTable.size()), float(dist1 / 1000));
        alpha2 = AttenCoefAt(m_AttenTable.data(), int(m_AttenTable.size()), float(dist2 / 1000));
    }
    const double l1 = a1 + dist1 * alpha1 / 1000, l2 = a2 + dist2 * alpha2 / 1000;
    if (m_bAmpDifference && std::fabs(l1 - l2) > m_nAmpDifference)
        return 0;

    TAG_LocalPointInfo p{};
    p.nChannel[0] = hit1->wChannel;
    p.nChannel[1] = hit2->wChannel;
    p.nHit[0] = int32_t(index1);
    p.nHit[1] = int32_t(index2);
    const int32_t late = int32_t(std::fabs(dt));
    if (zk::records::IsEventLater(hit1->Time, hit2->Time, 0, 0))
        p.nTime[0] = late;
    else
        p.nTime[1] = late;
    p.nAtten[0] = int16_t(RoundToInt(alpha1 * 10));
    p.nAtten[1] = int16_t(RoundToInt(alpha2 * 10));
    p.nLocAmp[0] = uint16_t(RoundToInt(l1));
    p.nLocAmp[1] = uint16_t(RoundToInt(l2));
    p.nX = (k < m_AbsXY.size() ? m_AbsXY[k].x : 0) + e - m_nShiftX;
    p.nY = HIT_NO_VALUE;
    p.bValid = 1;
    if (m_nLocated >= m_Located.size())
        m_Located.resize(m_nLocated + 16);
    m_Located[m_nLocated++] = p;
    // Free forming has its own dead state in FreeForming, so the per-channel dead time starts here
    // just for segment forming.
    if (m_bDeadTime && !zk::loc::FreeForming(m_LocParams))
        StartDeadTime(hit1, hit2, nullptr, nullptr);
    return 1;
}
