/*
 * Remembers where the corners of each zone stood when it was made, and tells later whether a
 * sensor has moved away from there. Take starts the record afresh and switches it on, TakeChosen
 * renews it only if it was switched on, and LeftBehind compares it with the present points. Its
 * answer goes to ConfirmNewZones, which decides whether OK may go on.
 */
#include "ZoneBasis.h"

#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <cstdlib>

// Sorting makes the order of the corners irrelevant: {7,3,5} and {3,5,7} give the same key
// {3,5,7}.
CZoneBasis::Key CZoneBasis::KeyOf(const std::vector<int32_t>& corners)
{
    Key key = corners;
    std::sort(key.begin(), key.end());
    return key;
}

void CZoneBasis::Remember(const std::vector<CLocalPoint>& points, const std::vector<int32_t>& corners)
{
    const Key key = KeyOf(corners);
    std::vector<SCorner> at;
    at.reserve(key.size());
    for (const int32_t c : key) {
        SCorner corner;
        if (c >= 0 && size_t(c) < points.size()) {
            corner.present = true;
            corner.at = {points[size_t(c)].nX, points[size_t(c)].nY};
        }
        at.push_back(corner);
    }
    m_Made[key] = std::move(at);
}

void CZoneBasis::Take(const std::vector<CLocalPoint>& points, uint32_t zones, const CornersOf& cornersOf)
{
    m_bTaken = true;
    m_Made.clear();
    for (uint32_t z = 0; z < zones; ++z)
        Remember(points, cornersOf(z));
}

void CZoneBasis::TakeChosen(const std::vector<CLocalPoint>& points, uint32_t zones,
                            const CornersOf& cornersOf)
{
    if (m_bTaken)
        Take(points, zones, cornersOf);
}

bool CZoneBasis::LeftBehind(const std::vector<CLocalPoint>& points, uint32_t zones,
                            const CornersOf& cornersOf) const
{
    for (uint32_t z = 0; z < zones; ++z) {
        const Key key = KeyOf(cornersOf(z));
        const auto made = m_Made.find(key);
        if (made == m_Made.end())
            continue;
        for (size_t k = 0; k < key.size(); ++k) {
            const int32_t c = key[k];
            if (c < 0 || size_t(c) >= points.size())
                continue;
            // Index k is valid here because Remember stores one entry for each corner of the key,
            // absent points included.
            const SCorner& then = made->second[k];
            if (!then.present)
                return true;
            const CLocalPoint& p = points[size_t(c)];
            // Widened to 64 bits, since the difference of two distant int32 values could overflow.
            // From 1000, a corner now at 1001 has stayed and one at 1002 has moved.
            if (std::llabs(int64_t(p.nX) - then.at.x) > kRounding ||
                std::llabs(int64_t(p.nY) - then.at.y) > kRounding)
                return true;
        }
    }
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
    // No returns true without calling remake; Yes returns whatever remake does.
    return answer != IDYES || remake();
}
