#include "LGroupBot.h"

#include "common/TextField.h"

#include <algorithm>

CLGroupBot::CLGroupBot(CLocEnv& env, const QString& name, int number)
    : CLGroup3(env, name, number, LOC_TYPE_BOTTOM)
{
}

void CLGroupBot::CalculateAll()
{
    // The scheme's width is the head's diameter and its height the head's depth.
    m_nHalfDiameter = RoundToInt(m_nWidth * 0.5);
    const int64_t r = int64_t(m_nHalfDiameter) + int64_t(m_nHeight);
    m_nDiscRadius2 = r * r;
    CLGroup3::CalculateAll();
}

int CLGroupBot::SetupModelWindow()
{
    SLocModelSetup m = ModelBase(LOC_TYPE_BOTTOM);
    // A head without depth is drawn 10 mm deep.
    m.nLength = m_nHeight ? m_nHeight : 10u;
    m.nRadius = uint32_t(std::max(m_nHalfDiameter, 0));
    m.aPoints = PlanePoints();
    m.nSensors = ModelSensors(m.aPoints.size());
    return ShowModel(m);
}

int CLGroupBot::SetupLocWindow(int reset, int role, int option)
{
    const int64_t r = int64_t(m_nHalfDiameter) + int64_t(m_nHeight);
    m_nDiscRadius2 = r * r;
    if (!m_pViews)
        return 1;
    SLocSchemeSetup s;
    s.nType = LOC_TYPE_BOTTOM;
    s.nLength = int32_t(m_nHeight);
    s.nWidth = m_nHalfDiameter;
    s.nRing2 = m_nHalfDiameter;
    s.nSensorSize = int32_t(m_nSensorSize);
    s.nCutoff = int32_t(m_nCutoff);
    s.bKeepAspect = m_bKeepAspect;
    s.pPoints = m_aPoints.data();
    s.nPoints = uint32_t(std::min<size_t>(m_aPoints.size(), m_nSensors));
    s.pCoordFilter = m_aCoordFilter;
    return m_pViews->SetupScheme(role, s, reset, option) ? 1 : 0;
}

int CLGroupBot::PlacePoint(ZPOINT* p, uint32_t)
{
    // The disc replaces the antenna zones: its edge still belongs to the head.
    return int64_t(p->x) * p->x + int64_t(p->y) * p->y <= m_nDiscRadius2 ? 1 : 0;
}
