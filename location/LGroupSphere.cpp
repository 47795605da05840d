/*
 * Locates events on a sphere along two paths. A point solved in the plane goes through PlacePoint,
 * which tests it against m_Map and folds it into the display layout, where ShowPoints puts the
 * sensors too. A list of stored hits goes through LocateModel, which searches m_Grid and works
 * only after PrepareModel has set m_bGrid. The radius is set in CalculateAll alone, so that has to
 * run before the map or a window is set up.
 */
#include "LGroupSphere.h"

#include "common/TextField.h"

#include <algorithm>
#include <new>

CLGroupSphere::CLGroupSphere(CLocEnv& env, const QString& name, int number, int arrangement)
    : CLGroup3(env, name, number, LOC_TYPE_SPHERE)
{
    m_nOrientation = arrangement;
}

void CLGroupSphere::CalculateAll()
{
    m_dRadius = m_nWidth / 2.0; // the scheme's width is the diameter
    SetupMap();
    CLGroup3::CalculateAll();
}

void CLGroupSphere::SetupMap()
{
    // The sector arrangement: (sensors - 2 at the poles) / belts gores; the others use the cube net.
    int32_t gores = 0;
    // With 26 channels and 4 belts, (26 - 2) / 4 gives 6 gores. A belt count of 0 skips the
    // division and leaves 0.
    if (m_nOrientation == 0 && m_nFurther[0] > 0)
        gores = int32_t((m_nChannels >= 2 ? m_nChannels - 2 : 0) / m_nFurther[0]);
    m_Map.Setup(m_dRadius, gores);
}

void CLGroupSphere::PrepareModel()
{
    // The cut-off zone of the arbitrary antenna holds the fastest wave speed, m/s.
    m_bGrid = m_Grid.Init(m_nWidth / 2.0, m_nCellSize, m_dV, m_nCutoff, m_aPoints3D, int32_t(m_nMaxRegion));
}

int CLGroupSphere::PlacePoint(ZPOINT* p, uint32_t antennaNumber)
{
    // Both tests need the solved map coordinates, so they come before the folding.
    if (!m_Map.IsOnScheme(*p) || !CheckCellNeighbourhood(*p, antennaNumber))
        return 0;
    *p = m_Map.MapToDisplay(*p);
    return 1;
}

// Returns 1 only when an event was stored. The lists hits, recs and values stay parallel: a
// skipped hit is left out of all three.
int CLGroupSphere::LocateModel(int fromOscillograms, const uint32_t* channels, const uint32_t* hitIdx,
                               uint32_t count)
{
    if (!m_bGrid)
        return 0;
    std::vector<CSphereGrid::Hit> hits;
    std::vector<TAG_EV_DATA_OUT*> recs;
    std::vector<uint64_t> values;
    // Reserving here keeps the push_backs below from allocating, so a shortage of memory rejects
    // the event in one place.
    try {
        hits.reserve(count);
        recs.reserve(count);
        values.reserve(count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    int64_t first = 0;
    for (uint32_t k = 0; k < count; ++k) {
        // The grid knows a sensor by its position in m_ChannelMap: with a map of 4, 7, 9, channel
        // 7 is sensor 1.
        const auto it = std::find(m_ChannelMap.begin(), m_ChannelMap.end(), int32_t(channels[k]));
        if (it == m_ChannelMap.end() || channels[k] >= m_Store.size() ||
            hitIdx[k] >= m_Store[channels[k]].count)
            continue;
        TAG_EV_DATA_OUT* h = &m_Store[channels[k]].hits[hitIdx[k]];
        if (m_Env.ExactAmpDb(*h) == 0)
            continue; // a hit without amplitude says nothing of the source
        // Times count from the first hit kept, not the first one given: 5000 and 5120 become 0 and
        // 120.
        if (recs.empty())
            first = HitTime(*h);
        hits.push_back({double(int32_t(HitTime(*h) - first)), int32_t(it - m_ChannelMap.begin()), 0});
        recs.push_back(h);
        values.push_back(m_Store[channels[k]].values[hitIdx[k]]);
    }
    if (hits.size() < 3)
        return 0;
    // Everything below is sized by len, the leading hits used: 8 hits with a limit of 6 give 6.
    const uint32_t len = std::min<uint32_t>(uint32_t(hits.size()), std::max<uint32_t>(m_nMaxUsedHits, 1));
    CSphereGrid::Result r;
    if (!m_Grid.LocateOnGrid(hits.data(), int32_t(len), &r))
        return 0;
    // Distances are read after the search, because the hits are queued without them.
    std::vector<double> dist(len);
    for (uint32_t i = 0; i < len; ++i)
        dist[i] = hits[i].distM;
    if (m_bAmpCriterion && !ModelAmplitudeOrder(recs.data(), dist.data(), len))
        return 0;
    std::vector<uint16_t> locAmp(len);
    std::vector<int16_t> atten(len);
    ModelLocAmplitudes(recs.data(), dist.data(), len, locAmp.data(), atten.data());
    if (m_bAmpDifference && !CheckLocAmpSpread(locAmp.data(), int(len)))
        return 0;
    std::vector<int32_t> offsets(len);
    for (uint32_t i = 0; i < len; ++i)
        offsets[i] = int32_t(hits[i].time);
    StoreModelEvent(fromOscillograms, len, recs.data(), values.data(), r.x, r.y, r.spread, locAmp.data(),
                    atten.data(), offsets.data());
    if (m_pViews && m_nThirdWindow && !fromOscillograms) {
        const double R = m_Grid.Radius();
        // The region's cells, the last of them counting the event.
        const int32_t n = m_Grid.RegionLength();
        for (int32_t i = 0; i < n; ++i) {
            const CSphereGrid::Cell c = m_Grid.Region()[size_t(i)];
            double ph = m_Grid.Longitude(c);
            if (ph > 3.141592653589793)
                ph -= 2 * 3.141592653589793;
            if (ph < 0)
                ph += 2 * 3.141592653589793;
            // Angles become arc lengths on the surface: with R = 1000, colatitude 0 lies at height
            // 1571 and the equator at 0.
            m_pViews->AddModelPoint(RoundToInt(ph * R),
                                    RoundToInt((1.5707963267948966 - m_Grid.Colatitude(c.ring)) * R),
                                    i == n - 1 ? 1 : 0);
        }
    }
    return 1;
}

// Spatial sensors, used when there are no planar ones, keep their X and Y unfolded and lose Z.
void CLGroupSphere::ShowPoints()
{
    m_ShownPoints.clear();
    if (!m_aPoints.empty()) {
        for (const CLocalPoint& p : m_aPoints) {
            CLocalPoint q = p;
            const ZPOINT z = m_Map.MapToDisplay({p.nX, p.nY});
            q.nX = z.x;
            q.nY = z.y;
            m_ShownPoints.push_back(q);
        }
    } else {
        for (const CLocalPoint3D& p : m_aPoints3D)
            m_ShownPoints.push_back({p.nChannel, p.nImage, p.nX, p.nY, p.nColor});
    }
}

int CLGroupSphere::SetupModelWindow()
{
    SetupMap();
    SLocModelSetup m = ModelBase(LOC_TYPE_SPHERE);
    // The meridian below uses this rounded radius, so the two agree: 500 gives 1571.
    const int32_t r = std::max(RoundToInt(m_dRadius), 0);
    m.nLength = m_nLength;
    m.nRadius = uint32_t(r);
    // The meridian, which the model halves.
    m.nWidth = uint32_t(RoundToInt(3.141592653589793 * r));
    // The sector arrangement's gores.
    if (m_nOrientation == 0)
        m.nHead1 = uint32_t(std::max(m_Map.m_nGores, 0));
    ShowPoints();
    m.aPoints.assign(m_ShownPoints.begin(),
                     m_ShownPoints.begin() + std::ptrdiff_t(std::min<size_t>(m_ShownPoints.size(), m_nSensors)));
    m.nSensors = ModelSensors(m.aPoints.size());
    return ShowModel(m);
}

int CLGroupSphere::SetupLocWindow(int reset, int role, int option)
{
    SetupMap();
    if (!m_pViews)
        return 1;
    SLocSchemeSetup s;
    s.nType = LOC_TYPE_SPHERE;
    s.nLength = int32_t(m_nLength);
    // The scheme takes the radius here, although m_nWidth is the diameter: 2000 is passed as 1000.
    s.nWidth = RoundToInt(m_dRadius);
    s.nSensorSize = int32_t(m_nSensorSize);
    s.nShiftX = m_nShiftX;
    s.nShiftY = m_nShiftY;
    s.nCutoff = int32_t(m_nCutoff);
    s.nVariant = m_nOrientation;
    if (m_nOrientation == 0)
        s.nRing1 = m_Map.m_nGores;
    s.bKeepAspect = m_bKeepAspect;
    ShowPoints();
    // The scheme gets a pointer into m_ShownPoints, which must not change before SetupScheme
    // returns.
    s.pPoints = m_ShownPoints.data();
    s.nPoints = uint32_t(std::min<size_t>(m_ShownPoints.size(), m_nSensors));
    s.pCoordFilter = m_aCoordFilter;
    return m_pViews->SetupScheme(role, s, reset, option) ? 1 : 0;
}
