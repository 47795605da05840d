/*
 * Handles the volume group: sensors at points in space, and the tests and records for an event of
 * n hits at a given point. CalculateAll must run first, because it fills the sensor table that
 * Distance reads, and the amplitude methods rest on Distance. In those methods hits and points run
 * in parallel, entry i of points being the sensor index of hit i. CheckFilterAndZones both judges
 * a point and counts it in the zones, so calling it twice for one event would count twice.
 */
#include "LGroup3D.h"

#include "common/AttenTable.h"
#include "common/TextField.h"

#include <algorithm>
#include <cmath>
#include <new>

CLGroup3D::CLGroup3D(CLocEnv& env, const QString& name, int number) : CLGroup(env, name, number) {}

void CLGroup3D::CalculateAll()
{
    CLGroup::CalculateAll();
    try {
        m_SensorXYZ.assign(m_nSensors, {0, 0, 0});
    } catch (const std::bad_alloc&) {
        // 12 bytes are three 32-bit coordinates per sensor; the group is marked as not calculated.
        m_Env.MemFailed(QStringLiteral("Calculate All"), uint64_t(m_nSensors) * 12);
        m_bCalculated = 0;
        return;
    }
    // With fewer points than sensors, the remaining sensors keep (0, 0, 0) and the channel map
    // entries the base class gave them.
    for (uint32_t i = 0; i < m_nSensors && i < m_aPoints3D.size(); ++i) {
        m_ChannelMap[i] = m_aPoints3D[i].nChannel;
        m_SensorXYZ[i] = {m_aPoints3D[i].nX, m_aPoints3D[i].nY, m_aPoints3D[i].nZ};
    }
    // The window of one event: the cut-off zone crossed at the wave speed, truncated; a window
    // beyond the int range (a wave speed of a few m/s) is every time difference.
    const double window = m_dV > 0 ? m_nCutoff / m_dV : double(INT32_MAX);
    // Compared before the cast, since converting an out-of-range double to int is undefined. A
    // cut-off of 1000 at speed 3 gives 333.
    m_nW = window < double(INT32_MAX) ? int32_t(window) : INT32_MAX;
}

int CLGroup3D::UpdateMaxChan(uint32_t n)
{
    const int r = CLGroup::UpdateMaxChan(n);
    if (r <= 0)
        return r;
    // Every sensor's channel must lie in 0 to n - 1, otherwise the result is -1; a base result of
    // 0 or less is passed on unchanged.
    for (uint32_t i = 0; i < m_nSensors && i < m_aPoints3D.size(); ++i)
        if (m_aPoints3D[i].nChannel < 0 || uint32_t(m_aPoints3D[i].nChannel) >= n)
            return -1;
    return 1;
}

int CLGroup3D::Restart(int resetMap, int resetAmplitude)
{
    // If the window cannot be set up, the base restart is not run.
    if (!Setup3DWindow())
        return 0;
    CLGroup::Restart(resetMap, resetAmplitude);
    return 1;
}

int CLGroup3D::Setup3DWindow()
{
    if (!m_pViews)
        return 1;
    // The volume's sizes: length along X, height along Z (the window's second size), width along Y.
    SLocModelSetup m;
    m.nKind = LOC_TYPE_VOLUME;
    m.nSensorSize = int32_t(m_nSensorSize);
    m.nLength = m_nLength;
    m.nRadius = m_nHeight;
    m.nWidth = m_nWidth;
    m.nDisplayParam = m_nCutoff;
    // The points are drawn where they were located (they carry no shift).
    m.aPoints3D.assign(m_aPoints3D.begin(),
                       m_aPoints3D.begin() + std::ptrdiff_t(std::min<size_t>(m_aPoints3D.size(), m_nSensors)));
    m.nSensors = ModelSensors(m.aPoints3D.size());
    return m_pViews->SetupModel(m);
}

int CLGroup3D::AddGbtEvent(TAG_EV_DATA_OUT* const* hits, const int32_t* points, const double p[3], uint32_t n)
{
    const TAGGbtCritData* g = m_Env.GbtCrit();
    if (!g || !g->nShow || n == 0)
        return 0;
    // The intensity: the largest location amplitude of the event's hits at the located point, or,
    // by the criterion's choice, the largest energy.
    double q = -1e300;
    if (g->nQSource != 0) {
        std::vector<uint16_t> locAmp(n);
        std::vector<int16_t> atten(n);
        LocationAmplitudes(hits, points, p, n, locAmp.data(), atten.data());
        // Needs at least one hit, which the n == 0 test above ensures.
        q = *std::max_element(locAmp.begin(), locAmp.end());
    } else {
        for (uint32_t i = 0; i < n; ++i)
            q = std::max(q, m_Env.ExactEnerDb(*hits[i]));
    }
    // The event's time: the latest second of its first hits (as many as the sensor image, no more
    // than the event has), from the measurement's start.
    int64_t latest = 0;
    for (uint32_t i = 0; i < std::min(m_nSensorSize, n); ++i)
        latest = std::max<int64_t>(latest, hits[i]->Time.nSec);
    const int64_t t = latest - int64_t(m_Env.StartTime());
    const auto in = [t](int32_t from, int32_t to) { return from <= t && t <= to; };
    const TAGGbtCycle& c1 = g->Cycle1;
    const TAGGbtCycle& c2 = g->Cycle2;
    // Interval ends are inclusive and the first match wins, so with a load of 0 to 60 and a hold
    // of 60 to 120 an event at 60 counts as load only. An event outside every interval still adds
    // its intensity below.
    if (in(c1.nLoadStart, c1.nLoadEnd))
        ++m_nGbtN[0];
    else if (in(c1.nHoldStart, c1.nHoldEnd))
        ++m_nGbtN[1];
    else if (g->nCycle2 && in(c2.nLoadStart, c2.nLoadEnd))
        ++m_nGbtN[2];
    else if (g->nCycle2 && in(c2.nHoldStart, c2.nHoldEnd))
        ++m_nGbtN[3];
    AddGbtIntensity(q);
    return 1;
}

double CLGroup3D::Distance(int32_t point, const double p[3]) const
{
    // The index is not checked here: point must be below m_nSensors. Distances are in mm.
    const auto& s = m_SensorXYZ[size_t(point)];
    return std::sqrt((p[0] - s[0]) * (p[0] - s[0]) + (p[1] - s[1]) * (p[1] - s[1]) +
                     (p[2] - s[2]) * (p[2] - s[2]));
}

void CLGroup3D::LocationAmplitudes(TAG_EV_DATA_OUT* const* hits, const int32_t* points, const double p[3],
                                   uint32_t n, uint16_t* locAmp, int16_t* atten10) const
{
    std::vector<double> a(n), r(n), alpha(n, m_dAttenuation);
    for (uint32_t i = 0; i < n; ++i) {
        a[i] = m_Env.ExactAmpDb(*hits[i]);
        r[i] = Distance(points[i], p) / 1000;
    }
    // Least-squares slope of amplitude against distance, with its sign turned: P is the sum of
    // squared distance differences over all pairs. For 80, 70 and 60 dB at 1, 2 and 3 m, P = 6 and
    // Q = 240 + 0 - 180 = 60, so alpha is 10 dB/m and every location amplitude becomes 90.
    if (m_nAttenMode == 1) {
        double P = 0, Q = 0, sum = 0;
        for (uint32_t i = 0; i < n; ++i)
            sum += r[i];
        for (uint32_t i = 0; i < n; ++i) {
            for (uint32_t j = i + 1; j < n; ++j)
                P += (r[i] - r[j]) * (r[i] - r[j]);
            Q += a[i] * ((sum - r[i]) - (double(n) - 1) * r[i]);
        }
        // Nearly equal distances, or a single hit, cannot fix a slope, and Q < 0 means amplitude
        // growing with distance; both give 0, leaving the measured amplitudes.
        std::fill(alpha.begin(), alpha.end(), (P < 0.002 || Q < 0) ? 0.0 : Q / P);
    } else if (m_nAttenMode == 2) {
        // Here each hit gets its own coefficient, looked up at its distance in metres.
        for (uint32_t i = 0; i < n; ++i)
            alpha[i] = AttenCoefAt(m_AttenTable.data(), int(m_AttenTable.size()), float(r[i]));
    }
    for (uint32_t i = 0; i < n; ++i) {
        locAmp[i] = uint16_t(RoundToInt(alpha[i] * r[i] + a[i]));
        atten10[i] = int16_t(RoundToInt(alpha[i] * 10));
    }
}

int CLGroup3D::CheckAmpCriterion(TAG_EV_DATA_OUT* const* hits, const int32_t* points, const double p[3],
                                 uint32_t n) const
{
    const double t = m_nAmpCriterionTol;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j) {
            if (i == j)
                continue;
            const double ai = m_Env.ExactAmpDb(*hits[i]), aj = m_Env.ExactAmpDb(*hits[j]);
            const double di = Distance(points[i], p), dj = Distance(points[j], p);
            // A farther sensor may be louder by up to the tolerance: with t = 3 and 60 dB at the
            // nearer one, 63 passes and 64 refuses the event. Equal distances set no condition.
            if ((dj < di && ai > aj + t) || (dj > di && aj - t > ai))
                return 0;
        }
    return 1;
}

int CLGroup3D::CheckFilterAndZones(const double p[3])
{
    const bool on[3] = {m_aCoordFilter[0] != 0, m_aCoordFilter[1] != 0, m_aCoordFilter[2] != 0};
    if (on[0] || on[1] || on[2]) {
        bool inside = true;
        // Entries 0 to 2 switch the axes on; the limits follow in pairs, X at 3 and 4, Y at 5 and
        // 6, Z at 7 and 8. Limits are inclusive and the point must satisfy every axis that is on.
        for (int k = 0; k < 3; ++k)
            if (on[k] && !(m_aCoordFilter[3 + 2 * k] <= p[k] && p[k] <= m_aCoordFilter[4 + 2 * k]))
                inside = false;
        // Action 0 refuses points inside the limits, action 1 those outside. A refused point
        // returns before any zone counts it.
        if ((inside && m_nCoordAction == 0) || (!inside && m_nCoordAction == 1))
            return 0;
    }
    // Zones may overlap, and each one that takes the rounded point counts the event. CountEvent
    // runs only for such zones, and its result decides whether the zone is lit.
    if (m_bZones)
        for (size_t z = 0; z < m_Zones.size(); ++z)
            if (zk::zones::TakesSpacePoint(m_Zones[z], RoundToInt(p[0]), RoundToInt(p[1]),
                                           RoundToInt(p[2])) &&
                zk::zones::CountEvent(m_Zones[z]))
                m_Env.LightZone(m_nNumber - 1, int(z));
    return 1;
}
