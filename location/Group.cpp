/*
 * Holds the rules that depend on a location group's type: which sizes it needs, which point list
 * it uses, what a change of type clears and how many points its file holds. Most of them branch on
 * m_nType, some also on m_nAntenna, so both must be set before the questions are asked.
 */
#include "Group.h"

#include "ClusterLegend.h"

#include <cstdlib>
#include <cstring>

CGroup::CGroup()
    : m_nQuadResidual(ProgramClusterLegend().nLengthX), m_EfClusters{60,  85,      0,  250, 0x00FF00,
                                                                     85,  115,     30, 200, 0xFF0000,
                                                                     115, 1000000, 60, 180, 0x0000FF}
{
}

// Quads call for 3-D points only in a picture group, while an arbitrary antenna does so for any
// type.
bool CGroup::Uses3DPoints() const
{
    return m_nType == LOC_TYPE_VOLUME || m_nType == LOC_TYPE_ZONAL || m_nAntenna == ANTENNA_ARBITRARY ||
           (m_nType == LOC_TYPE_PICTURE && m_nAntenna == ANTENNA_QUADS);
}

// The limits themselves are accepted. The cut-off zone is tested too, so kMaxExtent must not fall
// below 12500670, the picture colour 0xBEBEBE that ApplyTypeValue sets.
bool CGroup::IsWithinExtent() const
{
    const auto within = [](int32_t v) { return v >= -kMaxExtent && v <= kMaxExtent; };
    // Sizes are unsigned to the groups; the cut-off zone is a length, the bars of a linear
    // histogram or a picture's colour.
    for (const int32_t v :
         {m_nLength, m_nWidth, m_nHeight, m_nHead1Depth, m_nHead2Depth, m_nSensorSize, m_nCutoffZone})
        if (v < 0 || v > kMaxExtent)
            return false;
    if (!within(m_aSchemeOffset[0]) || !within(m_aSchemeOffset[1]))
        return false;
    for (const CLocalPoint& p : m_aPoints)
        if (!within(p.nX) || !within(p.nY))
            return false;
    for (const CLocalPoint3D& p : m_aPoints3D)
        if (!within(p.nX) || !within(p.nY) || !within(p.nZ))
            return false;
    return m_nAntenna == ANTENNA_QUADS || m_nAntenna == ANTENNA_TRIADS || m_nAntenna == ANTENNA_ARBITRARY;
}

int CGroup::CheckDimensions() const
{
    switch (m_nType) {
    case LOC_TYPE_LINEAR:
        return m_nLength != 0;
    case LOC_TYPE_PLANAR:
    case LOC_TYPE_CYLINDER:
    case LOC_TYPE_PICTURE:
        return m_nLength != 0 && m_nWidth != 0;
    case LOC_TYPE_SPHERE:
    case LOC_TYPE_BOTTOM:
        return m_nWidth != 0;
    case LOC_TYPE_VOLUME:
        return m_nLength != 0 && m_nWidth != 0 && m_nHeight != 0;
    case LOC_TYPE_CONE:
        // The length cannot be shorter than half the difference of the two end sizes: 3000 and
        // 1000 need at least 1000. The 64-bit arithmetic keeps the doubling and the difference
        // from overflowing.
        return m_nLength != 0 && m_nWidth != m_nHeight &&
               2 * int64_t(m_nLength) >= std::llabs(int64_t(m_nWidth) - m_nHeight);
    case LOC_TYPE_TANK_WALL:
        return m_nLength != 0 && m_nHeight != 0;
    default:
        return 1;
    }
}

// Leaves the type, the main sizes and the cut-off zone alone; ApplyTypeValue sets the zone by
// type.
void CGroup::ResetForTypeChange()
{
    m_nChannels = 0;
    m_aPoints.clear();
    m_aPoints3D.clear();
    m_aTriads.clear();
    m_aQuads.clear();
    m_nZones = 0;
    m_nSchemeWord = m_bAccumWindow = m_nSchemeOpt1 = m_nSchemeOpt2 = m_nSchemeVariant = m_bAmpWindow = 0;
    m_nAmpWindowMode = 1;
    m_nAccumMode = 1;
    m_dAttenuation = 1.5;
    m_pAttenTable.clear();
    m_nAttenMode = 0;
    m_nCoordAction = 1;
    m_aCoordFilter = {};
    m_bKeepUnlocated = m_bSaveFiltered = 0;
    m_aSchemeOffset = {};
    m_nHead1Depth = m_bHead1 = m_nHead2Depth = m_bHead2 = 0;
    // With the arbitrary antenna gone, Uses3DPoints depends on the type alone until another
    // antenna is chosen.
    m_nAntenna = ANTENNA_TRIADS;
    m_PackFilter.nDuration = 0; // the word at byte 212
    m_bAmpCriterion = m_bAmpDifference = m_bTimeDifference = m_bDeadTime = 0;
    m_bParamGate = 0;
    m_nGateMode = 0;
    m_nAmpCriterionTol = m_nTimeDifference = m_nDeadTime = m_nLocTimeRef = 0;
    m_nGateFrom = m_nGateTo = 0;
    m_nGateInput = m_nGateChannel = 0;
    m_nAmpDifference = 10;
}

// Needs the new type already in m_nType. Without it, a zone left from a picture group would be a
// colour read as a length.
void CGroup::ApplyTypeValue()
{
    switch (m_nType) {
    case LOC_TYPE_LINEAR:
        m_nCutoffZone = 100;
        break;
    case LOC_TYPE_PICTURE:
        m_nCutoffZone = 0xBEBEBE;
        break;
    // These two types keep the zone they had.
    case LOC_TYPE_TANK_WALL:
    case LOC_TYPE_CALIBR:
        break;
    case LOC_TYPE_ZONAL:
        m_nCutoffZone = 10000;
        m_nSensorSize = 2;
        break;
    default:
        m_nCutoffZone = 10000;
        break;
    }
}

int64_t CGroup::FilePointCount() const
{
    const int64_t n = uint32_t(m_nChannels);
    switch (m_nType) {
    case LOC_TYPE_CYLINDER:
        // Twelve channels with four row sensors give 16 points, or 12 with an arbitrary antenna.
        return n + (m_nAntenna != ANTENNA_ARBITRARY ? int64_t(uint32_t(m_nRowSensors)) : 0);
    case LOC_TYPE_SPHERE:
        if (m_nSchemeVariant == 0) {
            const int64_t m = uint32_t(m_nRowSensors);
            if (n < 2 || m == 0)
                return 0; // no scheme without two channels and a ring: no points are stored
            // Ten channels in rings of four give 10 + 2 * 6 - 2 = 20; the integer division ignores
            // an incomplete ring.
            return n + (n - 2) / m * (m + 2) - 2;
        }
        return int64_t(uint32_t(m_nSphereExtra)) + n;
    case LOC_TYPE_CONE:
        // A cone counts its stored points, the flat list first, and not its channels.
        return int64_t(!m_aPoints.empty() ? m_aPoints.size() : m_aPoints3D.size());
    default:
        return n;
    }
}
