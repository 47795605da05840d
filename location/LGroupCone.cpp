#include "LGroupCone.h"

#include "common/TextField.h"

#include <algorithm>
#include <new>

CLGroupCone::CLGroupCone(CLocEnv& env, const QString& name, int number, int orientation)
    : CLGroup3(env, name, number, LOC_TYPE_CONE)
{
    m_nOrientation = orientation;
}

void CLGroupCone::CalculateAll()
{
    // Length between the rims; the width is the diameter of rim 1, the height that of rim 2. Equal
    // rims make a cylinder without an apex: such a cone locates nothing.
    m_bCone = m_Cone.Setup(m_nLength, m_nWidth, m_nHeight);
    m_ConeXY.clear();
    CLGroup3::CalculateAll();
}

void CLGroupCone::ComputeZones()
{
    m_ConeXY.clear();
    if (m_bCone) {
        try {
            m_ConeXY = m_AbsXY;
        } catch (const std::bad_alloc&) {
            m_Env.MemFailed(QStringLiteral("Compute Squares"), uint64_t(m_AbsXY.size()) * 8);
        }
        for (ZPOINT& p : m_ConeXY)
            ToConeCoords(p);
    }
    CLGroup2D::ComputeZones();
}

int CLGroupCone::PlacePoint(ZPOINT* p, uint32_t antennaNumber)
{
    if (!m_bCone)
        return 0;
    ToConeCoords(*p);
    if (!CheckCellNeighbourhood(*p, antennaNumber))
        return 0;
    m_Cone.Wrap(*p, m_nOrientation);
    return 1;
}

int CLGroupCone::SetupLocWindow(int reset, int role, int option)
{
    if (!m_pViews)
        return 1;
    SLocSchemeSetup s;
    s.nType = LOC_TYPE_CONE;
    const int32_t rimMax = RoundToInt(std::max(m_Cone.m_dR1, m_Cone.m_dR2));
    s.nLength = m_nOrientation ? rimMax : int32_t(m_nLength);
    s.nWidth = m_nOrientation ? int32_t(m_nLength) : rimMax;
    s.nRing1 = RoundToInt(m_Cone.m_dR1 * 3.141592653589793);
    s.nRing2 = RoundToInt(m_Cone.m_dR2 * 3.141592653589793);
    s.nVariant = m_nOrientation;
    s.nVariantCode = m_nAntenna;
    s.nSensorSize = int32_t(m_nSensorSize);
    if (m_nAntenna != ANTENNA_ARBITRARY) {
        s.nShiftX = m_nShiftX;
        s.nShiftY = m_nShiftY;
    }
    s.nCutoff = int32_t(m_nCutoff);
    s.bKeepAspect = m_bKeepAspect;
    ShowPoints();
    s.pPoints = m_ShownPoints.data();
    s.nPoints = uint32_t(std::min<size_t>(m_ShownPoints.size(), m_nSensors));
    s.pCoordFilter = m_aCoordFilter;
    return m_pViews->SetupScheme(role, s, reset, option) ? 1 : 0;
}

int CLGroupCone::SetupModelWindow()
{
    SLocModelSetup m = ModelBase(LOC_TYPE_CONE);
    // The cone locates no region of cells with any antenna: its model lays every antenna's sensors
    // out as its map does (single located points have no settled layout on a cone).
    m.nAntenna = ANTENNA_TRIADS;
    const uint32_t r1 = uint32_t(std::max(RoundToInt(m_Cone.m_dR1), 0));
    const uint32_t r2 = uint32_t(std::max(RoundToInt(m_Cone.m_dR2), 0));
    m.nLength = m_nLength;
    m.nRadius = std::max(r1, r2);
    m.nHead1 = r1;
    m.nHead2 = r2;
    // The sensors in cone coordinates, as the map shows them.
    ShowPoints();
    m.aPoints.assign(m_ShownPoints.begin(),
                     m_ShownPoints.begin() + std::ptrdiff_t(std::min<size_t>(m_ShownPoints.size(), m_nSensors)));
    m.nSensors = ModelSensors(m.aPoints.size());
    return ShowModel(m);
}

void CLGroupCone::ShowPoints()
{
    // The sensors are shown in cone coordinates.
    m_ShownPoints.clear();
    if (!m_aPoints.empty()) {
        for (const CLocalPoint& p : m_aPoints) {
            CLocalPoint q = p;
            ZPOINT z{p.nX, p.nY};
            if (m_bCone)
                ToConeCoords(z);
            q.nX = z.x;
            q.nY = z.y;
            m_ShownPoints.push_back(q);
        }
    } else {
        for (const CLocalPoint3D& p : m_aPoints3D)
            m_ShownPoints.push_back(
                {p.nChannel, p.nImage, m_nOrientation ? p.nY : p.nX, m_nOrientation ? p.nX : p.nY, p.nColor});
    }
}
