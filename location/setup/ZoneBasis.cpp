#include "ZoneBasis.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

void CZoneBasis::Take(const std::vector<CLocalPoint>& points)
{
    m_Basis.clear();
    m_Basis.reserve(points.size());
    for (const CLocalPoint& p : points)
        m_Basis.push_back({p.nX, p.nY});
}

bool CZoneBasis::Moved(const std::vector<CLocalPoint>& points, const std::vector<int32_t>& corners) const
{
    if (m_Basis.empty())
        return false;
    for (const int32_t c : corners) {
        if (c < 0 || size_t(c) >= points.size())
            continue; // no point there: the group refuses such a zone whatever its sensors do
        if (size_t(c) >= m_Basis.size())
            return true;
        const CLocalPoint& p = points[size_t(c)];
        if (p.nX != m_Basis[size_t(c)].x || p.nY != m_Basis[size_t(c)].y)
            return true;
    }
    return false;
}

bool CZoneBasis::LeftBehind(const std::vector<CLocalPoint>& points, uint32_t zones,
                            const std::function<std::vector<int32_t>(uint32_t)>& cornersOf) const
{
    for (uint32_t z = 0; z < zones; ++z)
        if (Moved(points, cornersOf(z)))
            return true;
    return false;
}

bool CZoneBasis::ConfirmNewZones(bool leftBehind, const std::function<bool()>& remake)
{
    if (!leftBehind)
        return true;
    const int answer = platform::MessageBox(QString::fromUtf8(locsetup::kZonesLeftBehind), zk::ModuleAppName(),
                                            MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    return answer != IDYES || remake();
}
