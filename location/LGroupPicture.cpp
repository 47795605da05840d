#include "LGroupPicture.h"

#include <algorithm>

CLGroupPicture::CLGroupPicture(CLocEnv& env, const QString& name, int number, int variant)
    : CLGroup(env, name, number), m_nVariant(variant)
{
    m_nType = LOC_TYPE_PICTURE;
    m_bAccumWindow = 0;
    m_bAmpWindow = 0;
    m_bEfWindows = 0;
    m_nThirdWindow = variant ? 0 : 1;
}

int CLGroupPicture::UpdateMaxChan(uint32_t channels)
{
    const int r = CLGroup::UpdateMaxChan(channels);
    if (r <= 0)
        return r;
    if (m_nVariant) {
        for (const CLocalPoint& p : m_aPoints)
            if (p.nChannel < 0 || uint32_t(p.nChannel) >= channels)
                return -1;
    } else {
        for (const CLocalPoint3D& p : m_aPoints3D)
            if (p.nChannel < 0 || uint32_t(p.nChannel) >= channels)
                return -1;
    }
    return 1;
}

int CLGroupPicture::ProcessNewData(uint32_t, int, int)
{
    // Nothing is located; a new portion only clears the picture's highlight marks.
    if (m_pViews)
        m_pViews->ClearPictureHighlight();
    return 1;
}

int CLGroupPicture::Restart(int resetMap, int)
{
    // The base's counters are not reset: the picture counts nothing.
    if (!m_pViews)
        return 1;
    if (!m_nVariant) {
        // The 3-D picture: the object's box (length along X, height along Z, width along Y) with
        // the sensors in space, set up anew at every restart, which puts out the sections lit
        // before. Its points stand alone (model variant 2): the picture counts no events, so no
        // grid of cells is laid over its box.
        SLocModelSetup m;
        m.nKind = LOC_TYPE_PICTURE;
        m.nSensorSize = int32_t(m_nSensorSize);
        m.nLength = m_nLength;
        m.nRadius = m_nHeight;
        m.nWidth = m_nWidth;
        m.nDisplayParam = m_nCutoff; // the background colour
        m.nAntenna = ANTENNA_ARBITRARY;
        const size_t n = std::min<size_t>(m_aPoints3D.size(), m_nSensors);
        m.aPoints3D.assign(m_aPoints3D.begin(), m_aPoints3D.begin() + std::ptrdiff_t(n));
        m.nSensors = uint32_t(n);
        return m_pViews->SetupModel(m) ? 1 : 0;
    }
    SLocSchemeSetup s;
    s.nType = LOC_TYPE_PICTURE;
    s.nLength = int32_t(m_nLength);
    s.nWidth = int32_t(m_nWidth);
    s.nSensorSize = int32_t(m_nSensorSize);
    s.nCutoff = int32_t(m_nCutoff); // the background colour
    s.pPoints = m_aPoints.data();
    s.nPoints = uint32_t(std::min<size_t>(m_aPoints.size(), m_nSensors));
    return m_pViews->SetupScheme(CLocGroupViews::MAP, s, resetMap, 1) ? 1 : 0;
}
