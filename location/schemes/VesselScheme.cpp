#include "VesselScheme.h"

#include "ZoneChoices.h"

#include "location/TRIAD.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

void CVesselScheme::TakeGroup(const CGroup& g)
{
    m_nSensors = uint32_t(std::max(g.m_nChannels, 0));
    m_arrPoints = g.m_aPoints;
    m_nPointCount = uint32_t(m_arrPoints.size());
    m_bVertical = g.m_nSchemeVariant != 0 ? 1 : 0;
    m_nZoneShape = g.m_nAntenna == ANTENNA_QUADS ? 0 : 1;
    m_nPointsPerZone = m_nZoneShape ? 3 : 4;
    m_arrTriads = g.m_aTriads;
    m_arrQuads = g.m_aQuads;
    m_nZoneCount = uint32_t(std::max(g.m_nZones, 0));
    m_nZoneCount = uint32_t(std::min<size_t>(m_nZoneCount, m_nZoneShape ? m_arrTriads.size() : m_arrQuads.size()));
    MarkZonesMade();
}

void CVesselScheme::GiveGroup(CGroup& g) const
{
    g.m_aPoints = m_arrPoints;
    g.m_nAntenna = m_nZoneShape ? ANTENNA_TRIADS : ANTENNA_QUADS;
    g.m_aTriads = m_nZoneShape ? m_arrTriads : std::vector<CTriad>{};
    g.m_aQuads = m_nZoneShape ? std::vector<CQuad>{} : m_arrQuads;
    g.m_nZones = int32_t(m_nZoneCount);
}

bool CVesselScheme::ZonesLeftBehind() const
{
    return m_ZoneBasis.LeftBehind(m_arrPoints, m_nZoneCount, CZoneBasis::CornersOfZones(*this));
}

int32_t CVesselScheme::Code(int32_t pos) const
{
    return ValidPos(pos) ? m_arrPoints[size_t(pos)].nImage : -1;
}

bool CVesselScheme::OnOneSide(const int32_t* pos, int n) const
{
    int sum = 0;
    for (int k = 0; k < n; ++k) {
        const int32_t c = Code(pos[k]);
        if (c == IMG_RIM1 || c == IMG_CENTRE1 || c == IMG_RIM_BOTH)
            ++sum;
        else if (c == IMG_RIM2 || c == IMG_CENTRE2)
            --sum;
    }
    return sum == n || sum == -n;
}

int CVesselScheme::Classify(const int32_t* pos, int n) const
{
    int c3 = 0, c4 = 0, first = 0, second = 0;
    for (int k = 0; k < n; ++k) {
        const int32_t c = Code(pos[k]);
        c3 += c == IMG_CENTRE1;
        c4 += c == IMG_CENTRE2;
        first += c == IMG_RIM1 || c == IMG_RIM_BOTH;
        second += c == IMG_RIM2 || c == IMG_RIM_BOTH;
    }
    if (c3)
        return 3;
    if (c4)
        return 4;
    if (first == n)
        return 1;
    if (second == n)
        return 2;
    return 0;
}

bool CVesselScheme::IsQuadOnOneSide(const CQuad& q) const
{
    return OnOneSide(q.nPoint, 4);
}

bool CVesselScheme::IsTriadOnOneSide(const CTriad& t) const
{
    return OnOneSide(t.nPoint, 3);
}

int CVesselScheme::ClassifyQuad(const CQuad& q) const
{
    return Classify(q.nPoint, 4);
}

int CVesselScheme::ClassifyTriad(const CTriad& t) const
{
    return Classify(t.nPoint, 3);
}

bool CVesselScheme::CodesAllowed(const int32_t* pos, int n) const
{
    for (int k = 0; k < n; ++k) {
        const int32_t c = Code(pos[k]);
        if (c != IMG_CENTRE1 && c != IMG_CENTRE2)
            continue;
        for (int l = 0; l < n; ++l) {
            if (l == k)
                continue;
            const int32_t o = Code(pos[l]);
            const bool ownRim = c == IMG_CENTRE1 ? (o == IMG_RIM1 || o == IMG_RIM_BOTH) : (o == IMG_RIM2 || o == IMG_RIM_BOTH);
            if (!ownRim)
                return false;
        }
    }
    return true;
}

std::vector<CTriad> CVesselScheme::AdmissibleTriads() const
{
    std::vector<CTriad> out;
    const int32_t count = int32_t(std::min<size_t>(m_nPointCount, m_arrPoints.size()));
    for (int32_t m = 0; m < count; ++m)
        for (int32_t n = 0; n < m; ++n)
            for (int32_t e = 0; e < n; ++e) {
                const int32_t a = m_arrPoints[size_t(m)].nChannel, b = m_arrPoints[size_t(n)].nChannel,
                              c = m_arrPoints[size_t(e)].nChannel;
                if (a == b || a == c || b == c)
                    continue;
                const int32_t pos[3] = {m, n, e};
                if (!CodesAllowed(pos, 3))
                    continue;
                CTriad t{{m, n, e}, {a, b, c}};
                CTriad::SortByChannel(t);
                const bool side = IsTriadOnOneSide(t);
                bool taken = false;
                for (uint32_t z = 0; z < m_nZoneCount && z < m_arrTriads.size() && !taken; ++z)
                    taken = CTriad::HasSamePoints(t, m_arrTriads[z]) ||
                            (side && CTriad::HasSameChannels(t, m_arrTriads[z]));
                for (size_t z = 0; z < out.size() && !taken && side; ++z)
                    taken = CTriad::HasSameChannels(t, out[z]);
                if (!taken)
                    out.push_back(t);
            }
    return out;
}

std::vector<CQuad> CVesselScheme::AdmissibleQuads() const
{
    std::vector<CQuad> out;
    const int32_t count = int32_t(std::min<size_t>(m_nPointCount, m_arrPoints.size()));
    for (int32_t m = 0; m < count; ++m)
        for (int32_t n = 0; n < m; ++n)
            for (int32_t e = 0; e < n; ++e) {
                const int32_t a = m_arrPoints[size_t(m)].nChannel, b = m_arrPoints[size_t(n)].nChannel,
                              c = m_arrPoints[size_t(e)].nChannel;
                if (a == b || a == c || b == c)
                    continue;
                const int32_t three[3] = {m, n, e};
                if (!CodesAllowed(three, 3))
                    continue;
                for (int32_t f = 0; f < e; ++f) {
                    const int32_t d = m_arrPoints[size_t(f)].nChannel;
                    if (d == a || d == b || d == c)
                        continue;
                    const int32_t pos[4] = {m, n, e, f};
                    if (!CodesAllowed(pos, 4))
                        continue;
                    CQuad q{{m, n, e, f}, {a, b, c, d}, -1};
                    CQuad::SortByChannel(q);
                    const bool side = IsQuadOnOneSide(q);
                    bool taken = false;
                    for (uint32_t z = 0; z < m_nZoneCount && z < m_arrQuads.size() && !taken; ++z)
                        taken = CQuad::HasSamePoints(q, m_arrQuads[z]) ||
                                (side && CQuad::HasSameChannels(q, m_arrQuads[z]));
                    for (size_t z = 0; z < out.size() && !taken && side; ++z)
                        taken = CQuad::HasSameChannels(q, out[z]);
                    if (!taken)
                        out.push_back(q);
                }
            }
    return out;
}

int CVesselScheme::FindPoint(const CLocalPoint& p) const
{
    const size_t count = std::min<size_t>(m_nPointCount, m_arrPoints.size());
    for (size_t i = 0; i < count; ++i) {
        const CLocalPoint& q = m_arrPoints[i];
        if (q.nChannel == p.nChannel && q.nX == p.nX && q.nY == p.nY)
            return int(i);
    }
    return -1;
}

bool CVesselScheme::FindNearestInRow(CLocalPoint& result, int32_t y, const std::vector<CLocalPoint>& row)
{
    if (row.empty())
        return false;
    size_t best = 0;
    int64_t bestDiff = -1;
    for (size_t i = 0; i < row.size(); ++i) {
        const int64_t d = std::llabs(int64_t(row[i].nY) - y);
        if (bestDiff < 0 || d < bestDiff) {
            bestDiff = d;
            best = i;
        }
    }
    result = row[best];
    return true;
}

bool CVesselScheme::AppendTriad(int32_t a, int32_t b, int32_t c)
{
    if (!ValidPos(a) || !ValidPos(b) || !ValidPos(c))
        return false;
    CTriad t{{a, b, c},
             {m_arrPoints[size_t(a)].nChannel, m_arrPoints[size_t(b)].nChannel, m_arrPoints[size_t(c)].nChannel}};
    CTriad::SortByChannel(t);
    m_arrTriads.push_back(t);
    ++m_nZoneCount;
    return true;
}

bool CVesselScheme::AppendQuad(int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (!ValidPos(a) || !ValidPos(b) || !ValidPos(c) || !ValidPos(d))
        return false;
    CQuad q{{a, b, c, d},
            {m_arrPoints[size_t(a)].nChannel, m_arrPoints[size_t(b)].nChannel, m_arrPoints[size_t(c)].nChannel,
             m_arrPoints[size_t(d)].nChannel},
            -1};
    CQuad::SortByChannel(q);
    m_arrQuads.push_back(q);
    ++m_nZoneCount;
    return true;
}

void CVesselScheme::BuildQuadsBetweenRows(const std::vector<CLocalPoint>& rowA, const std::vector<CLocalPoint>& rowB)
{
    if (rowA.empty() || rowB.empty())
        return;
    const bool walkA = rowA.size() <= rowB.size();
    const std::vector<CLocalPoint>& walked = walkA ? rowA : rowB;
    const std::vector<CLocalPoint>& searched = walkA ? rowB : rowA;
    for (size_t k = 0; k + 1 < walked.size(); ++k) {
        const CLocalPoint& P = walked[k];
        const CLocalPoint& Q = walked[k + 1];
        CLocalPoint R{}, S{};
        FindNearestInRow(R, Q.nY, searched);
        FindNearestInRow(S, P.nY, searched);
        const int p = FindPoint(P), q = FindPoint(Q), r = FindPoint(R), s = FindPoint(S);
        if (p < 0 || q < 0 || r < 0 || s < 0)
            continue;
        AppendQuad(p, q, r, s);
    }
}

namespace
{

// Cosine of the angle at the apex c of the triangle a, b, c. Two coinciding corners make no
// angle: such a candidate counts as the worst one (cosine 1), so the walk goes the other way.
double CosAt(const CLocalPoint& a, const CLocalPoint& b, const CLocalPoint& c)
{
    const ZPOINT pa{a.nX, a.nY}, pb{b.nX, b.nY}, pc{c.nX, c.nY};
    const double ac = PointDistance2(pa, pc), bc = PointDistance2(pb, pc), ab = PointDistance2(pa, pb);
    const double denominator = 2.0 * std::sqrt(ac * bc);
    if (!(denominator > 0))
        return 1.0;
    return (ac + bc - ab) / denominator;
}

} // namespace

void CVesselScheme::BuildTriadsBetweenRows(const std::vector<CLocalPoint>& rowA, const std::vector<CLocalPoint>& rowB)
{
    if (rowA.empty() || rowB.empty())
        return;
    size_t i = 0, j = 0;
    // Each step advances i or j, so the strip ends after |A| + |B| - 2 triangles.
    for (;;) {
        const CLocalPoint& P = rowA[i];
        const CLocalPoint& R = rowB[j];
        const bool aDone = i + 1 >= rowA.size();
        const bool bDone = j + 1 >= rowB.size();
        if (aDone && bDone)
            break;
        const double cA = aDone ? 0 : CosAt(P, R, rowA[i + 1]);
        const double cB = bDone ? 0 : CosAt(P, R, rowB[j + 1]);
        const CLocalPoint* third;
        if (!aDone && (bDone || cB >= cA)) {
            third = &rowA[i + 1];
            ++i;
        } else {
            third = &rowB[j + 1];
            ++j;
        }
        const int p = FindPoint(P), r = FindPoint(R), t = FindPoint(*third);
        if (p >= 0 && r >= 0 && t >= 0)
            AppendTriad(p, r, t);
    }
}

std::vector<int32_t> CVesselScheme::ZonePoints(uint32_t i) const
{
    if (i >= m_nZoneCount)
        return {};
    if (m_nZoneShape == 0) {
        if (i >= m_arrQuads.size())
            return {};
        const CQuad& q = m_arrQuads[i];
        return {q.nPoint[0], q.nPoint[1], q.nPoint[2], q.nPoint[3]};
    }
    if (i >= m_arrTriads.size())
        return {};
    const CTriad& t = m_arrTriads[i];
    return {t.nPoint[0], t.nPoint[1], t.nPoint[2]};
}

int CVesselScheme::CornerOfCurrentZone(int32_t pos) const
{
    const std::vector<int32_t> points = ZonePoints(m_nCurZone);
    for (size_t k = 0; k < points.size(); ++k)
        if (points[k] == pos)
            return int(k) + 1;
    return 0;
}

void CVesselScheme::PrevZone()
{
    if (m_nZoneCount == 0)
        return;
    m_nCurZone = m_nCurZone == 0 ? m_nZoneCount - 1 : m_nCurZone - 1;
}

void CVesselScheme::NextZone()
{
    if (m_nZoneCount == 0)
        return;
    m_nCurZone = m_nCurZone < m_nZoneCount - 1 ? m_nCurZone + 1 : 0;
}

void CVesselScheme::DeleteCurrentZone()
{
    if (m_nZoneCount == 0)
        return;
    if (m_nZoneShape == 0) {
        if (m_nCurZone < m_arrQuads.size())
            m_arrQuads.erase(m_arrQuads.begin() + m_nCurZone);
    } else if (m_nCurZone < m_arrTriads.size()) {
        m_arrTriads.erase(m_arrTriads.begin() + m_nCurZone);
    }
    --m_nZoneCount;
    if (m_nZoneCount > 0)
        m_nCurZone = m_nCurZone == 0 ? m_nZoneCount - 1 : m_nCurZone - 1;
    else
        m_nCurZone = 0;
}

bool CVesselScheme::MoveCurrentCorner(int corner, int32_t j)
{
    if (corner < 1 || corner > m_nPointsPerZone || !ValidPos(j) || CornerOfCurrentZone(j) != 0)
        return false;
    if (m_nCurZone >= m_nZoneCount)
        return false;
    const int32_t channel = m_arrPoints[size_t(j)].nChannel;
    if (m_nZoneShape == 0) {
        if (m_nCurZone >= m_arrQuads.size())
            return false;
        CQuad z = m_arrQuads[m_nCurZone];
        z.nPoint[corner - 1] = j;
        z.nChannel[corner - 1] = channel;
        CQuad::SortByChannel(z);
        CTRIAD work;
        SetQuadInnerPoint(work, z, m_arrPoints.data(), int(m_arrPoints.size()));
        m_arrQuads[m_nCurZone] = z;
    } else {
        if (m_nCurZone >= m_arrTriads.size() || corner > 3)
            return false;
        CTriad z = m_arrTriads[m_nCurZone];
        z.nPoint[corner - 1] = j;
        z.nChannel[corner - 1] = channel;
        CTriad::SortByChannel(z);
        m_arrTriads[m_nCurZone] = z;
    }
    return true;
}

QString CVesselScheme::CurrentZoneText(const std::function<QString(int32_t, int32_t)>& name) const
{
    const std::vector<int32_t> points = ZonePoints(m_nCurZone);
    if (points.empty())
        return QString();
    bool side;
    if (m_nZoneShape == 0)
        side = IsQuadOnOneSide(m_arrQuads[m_nCurZone]);
    else
        side = IsTriadOnOneSide(m_arrTriads[m_nCurZone]);
    QStringList names;
    for (int32_t p : points) {
        if (!ValidPos(p)) {
            names << QStringLiteral("?");
            continue;
        }
        const CLocalPoint& pt = m_arrPoints[size_t(p)];
        int32_t suffix;
        if (side)
            suffix = (pt.nImage == IMG_CENTRE1 || pt.nImage == IMG_CENTRE2) ? 0 : 2;
        else
            suffix = uint32_t(p) < m_nSensors ? 0 : 1;
        names << (name ? name(pt.nChannel, suffix) : QString::number(pt.nChannel + 1));
    }
    return names.join(QLatin1Char('|'));
}

uint32_t CVesselScheme::MaxZoneDiameter() const
{
    double best = 0;
    for (uint32_t i = 0; i < m_nZoneCount; ++i) {
        const std::vector<int32_t> points = ZonePoints(i);
        if (points.size() < 3 || !std::all_of(points.begin(), points.end(), [this](int32_t p) { return ValidPos(p); }))
            continue;
        ZPOINT c[4];
        for (size_t k = 0; k < points.size(); ++k)
            c[k] = {m_arrPoints[size_t(points[k])].nX, m_arrPoints[size_t(points[k])].nY};
        best = std::max(best, GetZoneDiameter(c[0], c[1], c[2], points.size() == 4 ? &c[3] : nullptr));
    }
    return uint32_t(best);
}

void CVesselScheme::SetZones(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads)
{
    CZoneChoices::Take(m_nZoneShape, triads, quads, m_arrTriads, m_arrQuads);
    m_nZoneCount = uint32_t(m_nZoneShape == 0 ? m_arrQuads.size() : m_arrTriads.size());
    if (m_nZoneCount > 0 && m_nCurZone > m_nZoneCount - 1)
        m_nCurZone = m_nZoneCount - 1;
    m_ZoneBasis.TakeChosen(m_arrPoints, m_nZoneCount, CZoneBasis::CornersOfZones(*this));
}

std::vector<int32_t> CVesselScheme::ExchangeChannels(int32_t p, int32_t c)
{
    std::vector<int32_t> changed;
    if (p == c)
        return changed;
    const size_t count = std::min<size_t>(m_nPointCount, m_arrPoints.size());
    for (size_t b = 0; b < count; ++b) {
        int32_t& ch = m_arrPoints[b].nChannel;
        if (ch != p && ch != c)
            continue;
        ch = ch == p ? c : p;
        changed.push_back(int32_t(b));
    }
    for (CTriad& t : m_arrTriads)
        CTriad::SwapChannels(t, p, c);
    for (CQuad& q : m_arrQuads)
        CQuad::SwapChannels(q, p, c);
    return changed;
}

bool CVesselScheme::IsAddedChannel(int32_t channel) const
{
    const size_t count = std::min<size_t>(m_nPointCount, m_arrPoints.size());
    for (size_t i = m_nSensors; i < count; ++i)
        if (m_arrPoints[i].nChannel == channel)
            return true;
    return false;
}

int32_t CVesselScheme::MaxCornerDistance(const ZPOINT& a, const ZPOINT& b, const ZPOINT& c, const ZPOINT* d,
                                         ZPOINT q) const
{
    if (m_bVertical)
        q = RotateQuarter(q, 1);
    double best = std::max({PointDistance2(q, a), PointDistance2(q, b), PointDistance2(q, c)});
    if (d)
        best = std::max(best, PointDistance2(q, *d));
    return int32_t(std::sqrt(best));
}

void CVesselScheme::PickExtremeSegments(ZPOINT* points, int count) const
{
    if (count < 2)
        return;
    auto key = [this, points](int i) { return m_bVertical ? points[i].x : points[i].y; };
    int largest = 0, smallest = 0;
    for (int i = 2; i + 1 < count; i += 2) {
        if (key(i) > key(largest))
            largest = i;
        if (key(i) < key(smallest))
            smallest = i;
    }
    const ZPOINT l0 = points[largest], l1 = points[largest + 1], s0 = points[smallest], s1 = points[smallest + 1];
    points[0] = l0;
    points[1] = l1;
    if (count >= 4) {
        points[2] = s1;
        points[3] = s0;
    }
}

QPoint CVesselScheme::ToPixel(int32_t X, int32_t Y) const
{
    return {RoundToInt(X * m_kx + m_dX0 * m_kx0), RoundToInt(m_dY0 * m_ky0 - Y * m_ky)};
}

QPoint CVesselScheme::FromPixel(int px, int py) const
{
    const double X = m_kx != 0 ? (px - 10 - m_dX0 * m_kx0) / m_kx : 0;
    const double Y = m_ky != 0 ? (m_dY0 * m_ky0 - (py - 25)) / m_ky : 0;
    return {RoundToInt(X), RoundToInt(Y)};
}

bool CVesselScheme::HitsMarker(int32_t pos, QPoint mouse) const
{
    if (!ValidPos(pos))
        return false;
    const QPoint p = ToPixel(m_arrPoints[size_t(pos)].nX, m_arrPoints[size_t(pos)].nY);
    return mouse.x() >= p.x() + 5 && mouse.x() < p.x() + 15 && mouse.y() >= p.y() + 20 && mouse.y() < p.y() + 30;
}

CVesselScheme::SFilterBounds CVesselScheme::ShiftBounds(SFilterBounds b, int32_t x0, int32_t y0, int32_t x1,
                                                        int32_t y1, int32_t length, double topY, int32_t width)
{
    b.xHigh = b.xHigh != 0 ? b.xHigh + (x0 - x1) : length - x1;
    b.xLow += x0 - x1;
    b.yHigh = b.yHigh != 0 ? b.yHigh + (y0 - y1) : RoundToInt(topY) - y1;
    b.yLow = b.yLow != 0 ? b.yLow + (y0 - y1) : -(RoundToInt(width - topY) + y1);
    return b;
}
