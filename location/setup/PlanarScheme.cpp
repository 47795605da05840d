/*
 * Holds sensor positions in scheme millimetres, converts them to and from drawing-area pixels, and
 * edits both the positions and the zones built on them. Pixel conversion depends on m_dScaleX and
 * m_dScaleY, so RecalcScale has to run after the area or the scheme changes size. Zones refer to
 * sensors by index into m_aPoints, and m_nAntenna decides which of the two zone lists is in use.
 * Adding zones by hand is a two-step exchange over m_Candidates: SplitCandidates fills the lists
 * to choose from, TakeChosenZones turns the choice back into zones.
 */
#include "PlanarScheme.h"

#include "SensorCoordFile.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

// ---- placement ---------------------------------------------------------------------------------------------

void CPlanarScheme::RecalcScale(int w, int h)
{
    // The 55 pixels are the two margins together, 10 + 45 across and 25 + 30 down. An area 555
    // pixels wide showing 1000 mm gives (555 - 55) / 1000 = 0.5 pixels per mm. A scheme side of
    // zero or less falls back to 1.0 instead of dividing by it.
    m_dScaleX = m_nSchemeWidth > 0 ? double(w - 55) / m_nSchemeWidth : 1.0;
    m_dScaleY = m_nSchemeHeight > 0 ? double(h - 55) / m_nSchemeHeight : 1.0;
}

QPoint CPlanarScheme::ToScreen(int32_t x, int32_t y) const
{
    // Scheme y grows upwards and pixel y downwards, hence the subtraction from the height. With
    // height 1000 and scale 0.5, y = 1000 lands on pixel 25 and y = 0 on pixel 525. The
    // subtraction is done in double so that extreme coordinates cannot overflow int32.
    return {RoundToInt(x * m_dScaleX) + 10, RoundToInt((double(m_nSchemeHeight) - y) * m_dScaleY) + 25};
}

ZPOINT CPlanarScheme::FromScreen(int mx, int my) const
{
    const double sx = m_dScaleX != 0 ? m_dScaleX : 1.0, sy = m_dScaleY != 0 ? m_dScaleY : 1.0;
    return {RoundToInt((mx - 10) / sx), m_nSchemeHeight - RoundToInt((my - 25) / sy)};
}

bool CPlanarScheme::HitsSensor(size_t i, QPoint mouse) const
{
    if (i >= m_aPoints.size())
        return false;
    // Truncated, not rounded: the marker's square as the hit test has always placed it.
    const int px = int(m_aPoints[i].nX * m_dScaleX);
    const int py = int((double(m_nSchemeHeight) - m_aPoints[i].nY) * m_dScaleY);
    // The offsets are ToScreen's margins less and plus 5: 10 - 5 to 10 + 5 across, 25 - 5 to 25 +
    // 5 down.
    return mouse.x() >= px + 5 && mouse.x() < px + 15 && mouse.y() >= py + 20 && mouse.y() < py + 30;
}

int CPlanarScheme::SensorAt(QPoint mouse) const
{
    for (size_t i = 0; i < m_aPoints.size(); ++i)
        if (HitsSensor(i, mouse))
            return int(i);
    return -1;
}

QPoint CPlanarScheme::ClampToScheme(QPoint mouse, int w, int h)
{
    // The inner std::max keeps the upper bound from falling below the lower one, which std::clamp
    // does not allow: at w = 40, w - 45 is -5 and the bound becomes 10.
    return {std::clamp(mouse.x(), 10, std::max(10, w - 45)), std::clamp(mouse.y(), 25, std::max(25, h - 30))};
}

// ---- typed offsets ---------------------------------------------------------------------------------------------

ZPOINT CPlanarScheme::ReferencePoint(int r, const std::vector<int>& sensors) const
{
    const int n = int(sensors.size());
    if (r <= 0)
        return m_ptOrigin;
    if (r <= n) {
        const int i = sensors[size_t(r - 1)];
        if (i >= 0 && size_t(i) < m_aPoints.size())
            return {m_aPoints[size_t(i)].nX, m_aPoints[size_t(i)].nY};
        return m_ptOrigin;
    }
    // With three sensors, r = 4 is the lower left corner, 5 the upper left, 6 the upper right, and
    // 7 or more the lower right.
    switch (r - n) {
    case 1: return {0, 0};
    case 2: return {0, m_nSchemeHeight};
    case 3: return {m_nSchemeWidth, m_nSchemeHeight};
    default: return {m_nSchemeWidth, 0};
    }
}

CPlanarScheme::EApply CPlanarScheme::ApplyPosition(size_t i, int32_t x, int32_t y)
{
    if (i >= m_aPoints.size() || x < 0 || x > m_nSchemeWidth || y < 0 || y > m_nSchemeHeight)
        return APPLY_OUTSIDE;
    m_aPoints[i].nX = x;
    m_aPoints[i].nY = y;
    // Copied after the new position is set, so restoring it undoes the row steps but keeps the
    // typed position. With height 1000 and an even channel at y = 990, a lower step of 20 gives
    // 1010 and the whole set goes back.
    const std::vector<CLocalPoint> copy = m_aPoints;
    for (CLocalPoint& p : m_aPoints) {
        p.nX += m_nStepAll;
        const int64_t ny = int64_t(p.nY) + ((p.nChannel & 1) ? m_nUpperRow : m_nLowerRow);
        if (ny < 0 || ny > m_nSchemeHeight) {
            m_aPoints = copy;
            return APPLY_STEPS_OUTSIDE;
        }
        p.nY = int32_t(ny);
    }
    return APPLY_DONE;
}

void CPlanarScheme::TankWallLayout()
{
    const uint32_t n = m_nChannels;
    if (n == 0)
        return;
    // The caller widened the scheme to (1 + 1 / (n - 2)) wall lengths for the repeated first
    // sensors; b is the wall's own length (n - 2 taken unsigned, as the widening did).
    const double b = RoundToInt(m_nSchemeWidth / (1.0 + 1.0 / double(uint32_t(n - 2))));
    std::vector<size_t> lower, upper;
    for (size_t i = 0; i < m_aPoints.size(); ++i) {
        if (m_aPoints[i].nImage != 0)
            continue;
        ((m_aPoints[i].nChannel & 1) ? upper : lower).push_back(i);
    }
    if (lower.empty() || upper.empty())
        return;
    const int32_t B = int32_t(b);
    // Ten channels on an 8000 mm wall arrive as a width of 9000, from which b recovers 8000. With
    // four sensors in each row f is 2000: the lower row stands at 0, 2000, 4000, 6000 and the
    // upper at 1000, 3000, 5000, 7000. The repeats then go to 8000 below and 9000 above, the right
    // edge of the widened scheme.
    const int32_t f = B / int32_t(lower.size());
    const int32_t H = m_nSchemeHeight;
    for (size_t k = 0; k < upper.size(); ++k) {
        m_aPoints[upper[k]].nX = f / 2 + int32_t(k) * f;
        m_aPoints[upper[k]].nY = H;
    }
    for (size_t k = 0; k < lower.size(); ++k) {
        m_aPoints[lower[k]].nX = int32_t(k) * f;
        m_aPoints[lower[k]].nY = 0;
    }
    // The repeated first sensors of each row, one wall length further round.
    const int32_t upperChannel = m_aPoints[upper[0]].nChannel, lowerChannel = m_aPoints[lower[0]].nChannel;
    for (size_t i = 0; i < m_aPoints.size(); ++i) {
        // The first sensor of each row shares its channel with its repeats and must stay where it
        // was put.
        if (i == upper[0] || i == lower[0])
            continue;
        if (m_aPoints[i].nChannel == upperChannel)
            m_aPoints[i] = {m_aPoints[i].nChannel, m_aPoints[i].nImage, B + f / 2, H, m_aPoints[i].nColor};
        else if (m_aPoints[i].nChannel == lowerChannel)
            m_aPoints[i] = {m_aPoints[i].nChannel, m_aPoints[i].nImage, B, 0, m_aPoints[i].nColor};
    }
}

// ---- import -----------------------------------------------------------------------------------------------------

int CPlanarScheme::FindSensor(const QString& field, const std::vector<CLocalPoint>& points,
                              const std::function<QString(int32_t, int32_t)>& fullName)
{
    return CSensorCoordFile::FindSensor(field, points, fullName);
}

CPlanarScheme::SImport CPlanarScheme::Import(const QString& path,
                                             const std::function<QString(int32_t, int32_t)>& fullName)
{
    SImport result;
    QStringList lines;
    if (!CSensorCoordFile::ReadLines(path, &lines))
        return result;
    result.opened = true;
    const QChar sep = CSensorCoordFile::Separator(path);
    // Starts past the header. Good lines take effect as they are read, so a refused line further
    // down does not undo them, and a sensor named twice ends at the later position.
    for (int n = 1; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.trimmed().isEmpty())
            continue;
        const QStringList f = line.split(sep);
        const int i = FindSensor(f[0], m_aPoints, fullName);
        int64_t x = 0, y = 0;
        // x is the second field, y the rest of the line.
        const bool ok = i >= 0 && f.size() >= 3 && CSensorCoordFile::WholeInt(f[1], &x) &&
                        CSensorCoordFile::WholeInt(f.mid(2).join(sep), &y);
        if (!ok || x < 0 || x > m_nSchemeWidth || y < 0 || y > m_nSchemeHeight) {
            result.skipped << QString::number(n + 1);
            continue;
        }
        m_aPoints[size_t(i)].nX = int32_t(x);
        m_aPoints[size_t(i)].nY = int32_t(y);
        ++result.taken;
    }
    return result;
}

// ---- zone editor --------------------------------------------------------------------------------------------

bool CPlanarScheme::ZonesLeftBehind() const
{
    return m_ZoneBasis.LeftBehind(m_aPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this));
}

uint32_t CPlanarScheme::ZoneCount() const
{
    return uint32_t(m_nAntenna != ANTENNA_QUADS ? m_aTriads.size() : m_aQuads.size());
}

std::vector<int32_t> CPlanarScheme::ZonePoints(uint32_t z) const
{
    if (z >= ZoneCount())
        return {};
    if (m_nAntenna != ANTENNA_QUADS) {
        const CTriad& t = m_aTriads[z];
        return {t.nPoint[0], t.nPoint[1], t.nPoint[2]};
    }
    const CQuad& q = m_aQuads[z];
    return {q.nPoint[0], q.nPoint[1], q.nPoint[2], q.nPoint[3]};
}

int CPlanarScheme::FindZoneCorner(int32_t p) const
{
    const std::vector<int32_t> pts = ZonePoints(m_nSelZone);
    for (size_t k = 0; k < pts.size(); ++k)
        if (pts[k] == p)
            return int(k) + 1;
    return 0;
}

void CPlanarScheme::PrevZone()
{
    const uint32_t n = ZoneCount();
    if (n == 0)
        return;
    // An index past the list also wraps to the last zone: with five zones, 0 and 7 both give 4.
    m_nSelZone = m_nSelZone == 0 || m_nSelZone > n ? n - 1 : m_nSelZone - 1;
}

void CPlanarScheme::NextZone()
{
    const uint32_t n = ZoneCount();
    if (n == 0)
        return;
    m_nSelZone = m_nSelZone + 1 >= n ? 0 : m_nSelZone + 1;
}

void CPlanarScheme::DeleteSelectedZone()
{
    const uint32_t n = ZoneCount();
    if (m_nSelZone >= n)
        return;
    if (m_nAntenna != ANTENNA_QUADS)
        m_aTriads.erase(m_aTriads.begin() + long(m_nSelZone));
    else
        m_aQuads.erase(m_aQuads.begin() + long(m_nSelZone));
    m_nZones = ZoneCount();
    if (m_nZones == 0)
        m_nSelZone = 0;
    else
        m_nSelZone = m_nSelZone == 0 ? m_nZones - 1 : m_nSelZone - 1;
}

bool CPlanarScheme::MoveCorner(int32_t p, int32_t j)
{
    const int corner = FindZoneCorner(p);
    // A non-zero corner also proves that the selected zone exists, so the indexing below holds.
    // Refusing a j that is already a corner keeps the zone's points distinct and makes a drop on
    // the same sensor do nothing.
    if (corner == 0 || j < 0 || size_t(j) >= m_aPoints.size() || FindZoneCorner(j) != 0)
        return false;
    const int k = corner - 1;
    if (m_nAntenna != ANTENNA_QUADS) {
        CTriad t = m_aTriads[m_nSelZone];
        t.nPoint[k] = j;
        t.nChannel[k] = m_aPoints[size_t(j)].nChannel;
        CTriad::SortByChannel(t);
        m_aTriads[m_nSelZone] = t;
    } else {
        CQuad q = m_aQuads[m_nSelZone];
        q.nPoint[k] = j;
        q.nChannel[k] = m_aPoints[size_t(j)].nChannel;
        CQuad::SortByChannel(q);
        CTRIAD work;
        // work is scratch space. The inner point depends on where the corners are, so this runs
        // after the corner has been replaced and before q is stored.
        SetQuadInnerPoint(work, q, m_aPoints.data(), int(m_aPoints.size()));
        m_aQuads[m_nSelZone] = q;
    }
    return true;
}

QString CPlanarScheme::SelectedZoneText(const std::function<QString(int32_t, int32_t)>& name) const
{
    QStringList names;
    for (int32_t p : ZonePoints(m_nSelZone))
        if (p >= 0 && size_t(p) < m_aPoints.size())
            names << name(m_aPoints[size_t(p)].nChannel, m_aPoints[size_t(p)].nImage);
    return names.join(QLatin1Char('|'));
}

void CPlanarScheme::SplitCandidates(std::vector<CTriad>* inUseT, std::vector<CTriad>* otherT,
                                    std::vector<CQuad>* inUseQ, std::vector<CQuad>* otherQ)
{
    // Existing candidates are reused. They hold indices into m_aPoints, so they have to be cleared
    // or generated anew when the point order or the shape changes.
    if (m_Candidates.empty())
        GenerateCandidates();
    const bool tri = m_nAntenna != ANTENNA_QUADS;
    for (CTRIAD& c : m_Candidates) {
        if (tri) {
            const CTriad t = TriadOf(c);
            const bool listed = std::any_of(m_aTriads.begin(), m_aTriads.end(),
                                            [&](const CTriad& z) { return CTriad::HasSamePoints(z, t); });
            c.listed = listed ? 1 : 0;
            (listed ? inUseT : otherT)->push_back(t);
        } else {
            const CQuad q = QuadOf(c);
            const bool listed = std::any_of(m_aQuads.begin(), m_aQuads.end(),
                                            [&](const CQuad& z) { return CQuad::HasSamePoints(z, q); });
            c.listed = listed ? 1 : 0;
            (listed ? inUseQ : otherQ)->push_back(q);
        }
    }
}

void CPlanarScheme::TakeChosenZones(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads)
{
    m_aTriads.clear();
    m_aQuads.clear();
    const bool tri = m_nAntenna != ANTENNA_QUADS;
    std::vector<ZPOINT> centres;
    for (CTRIAD& c : m_Candidates) {
        c.CalcCentre();
        bool chosen = false;
        if (tri) {
            const CTriad t = TriadOf(c);
            chosen = std::any_of(triads.begin(), triads.end(), [&](const CTriad& z) { return CTriad::HasSamePoints(z, t); });
        } else {
            const CQuad q = QuadOf(c);
            chosen = std::any_of(quads.begin(), quads.end(), [&](const CQuad& z) { return CQuad::HasSamePoints(z, q); });
        }
        c.listed = chosen ? 1 : 0;
        if (!chosen)
            continue;
        // centres mirrors the zone list entry for entry, which is why both are inserted at the
        // same index. With (100, 50), (100, 80), (300, 10) listed, a centre (100, 60) passes one
        // entry in the second loop and goes in at 1.
        size_t at = 0;
        while (at < centres.size() && centres[at].x < c.centre.x)
            ++at;
        while (at < centres.size() && centres[at].x == c.centre.x && centres[at].y < c.centre.y)
            ++at;
        centres.insert(centres.begin() + long(at), c.centre);
        if (tri)
            m_aTriads.insert(m_aTriads.begin() + long(at), TriadOf(c));
        else
            m_aQuads.insert(m_aQuads.begin() + long(at), QuadOf(c));
    }
    m_nZones = ZoneCount();
    // The zero case comes first because m_nZones is unsigned and 0 - 1 would wrap.
    m_nSelZone = m_nZones == 0 ? 0 : std::min(m_nSelZone, m_nZones - 1);
    m_ZoneBasis.TakeChosen(m_aPoints, ZoneCount(), CZoneBasis::CornersOfZones(*this));
}
