/*
 * Computes the flat net of the sphere: where the sensors and their images lie and which triangles
 * join them. Init fixes the arcs of a gore and must succeed first; without it s is 0 and no layout
 * or zones result. LayoutSensors gives evenly spaced start positions and default triangles,
 * MoveBeltSensor then shifts single sensors, and RebuildZones triangulates afresh from the heights
 * it finds. The points live in the caller's list and triangles refer to them by position, so the
 * order of the list must not change between calls.
 */
#include "SectorSweep.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
// Images are copies of their sensor and carry the same code, so a search for the pole sensors has
// to stop at m_n.
constexpr int32_t kTop = 6, kBottom = 7;
} // namespace

bool CSectorSweep::Init(double D, uint32_t n, uint32_t nb)
{
    // The division drops any remainder: 14 sensors on 3 belts give (14 - 2) / 3 = 4 per belt. The
    // test n < 2 has to come before n - 2, which is unsigned and would wrap. A refusal leaves the
    // earlier values in place.
    if (nb < 1 || n < 2 || (n - 2) / nb < 3 || !(D > 0))
        return false;
    m_n = n;
    m_nb = nb;
    m_R = D * 0.5;
    m_netWidth = 2 * (kPi * m_R);
    m_H = m_R * kPi / 2;
    m_s = (n - 2) / nb;
    // This angle makes the two arcs of a gore meet at its tip: their sideways reach rho * (1 -
    // cos(alpha)) equals 2 * H / s, half of W. For s = 4 and H = 1000 the sine is 0.8, rho 1250, W
    // 1000 and the reach 500.
    m_alpha = 2 * std::atan2(2.0, double(m_s));
    m_rho = m_H / std::sin(m_alpha);
    m_W = m_H * 4 / m_s;
    return true;
}

uint32_t CSectorSweep::CopyNumber(uint32_t pos) const
{
    if (pos < m_n)
        return 0;
    // With 14 sensors and 4 per belt, positions 14 to 16 are top images 1 to 3 and 17 to 19 bottom
    // images 1 to 3. A belt sensor has a single image, hence the 1 at the end.
    if (pos < m_n + m_s - 1)
        return pos - m_n + 1;
    if (pos < m_n + 2 * m_s - 2)
        return pos - (m_n + m_s - 1) + 1;
    return 1;
}

void CSectorSweep::AppendTriad(const std::vector<CLocalPoint>& points, std::vector<CTriad>& triads, int a, int b,
                               int c)
{
    const int n = int(points.size());
    // A position outside the list, such as the -1 of a failed search, adds no triangle.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n)
        return;
    CTriad t{{a, b, c}, {points[size_t(a)].nChannel, points[size_t(b)].nChannel, points[size_t(c)].nChannel}};
    CTriad::SortByChannel(t);
    triads.push_back(t);
}

int CSectorSweep::FindPoint(const std::vector<CLocalPoint>& points, const CLocalPoint& p) const
{
    const size_t count = std::min<size_t>(points.size(), PointListSize());
    // A sensor and its image share channel and height, so X is what tells them apart.
    for (size_t i = 0; i < count; ++i)
        if (points[i].nChannel == p.nChannel && points[i].nX == p.nX && points[i].nY == p.nY)
            return int(i);
    return -1;
}

int CSectorSweep::GetSectorOfX(int32_t X) const
{
    // The left edge bends from g * W at the equator to (g + 0.5) * W at the poles, so the left
    // half holds the places a sensor can slide to. With W = 1000, X = 1250 is in gore 1.
    for (uint32_t g = 0; g < m_s; ++g)
        if (RoundToInt(g * m_W) <= X && X <= RoundToInt((g + 0.5) * m_W))
            return int(g);
    return 0;
}

uint32_t CSectorSweep::LayoutSensors(std::vector<CLocalPoint>& points, std::vector<CTriad>& triads) const
{
    // Before a successful Init the list size would wrap round to 4294967294, so this test has to
    // precede the resize.
    if (m_s == 0)
        return 0;
    if (points.size() < PointListSize())
        points.resize(PointListSize(), CLocalPoint{0, 0, 0, 0, 0});
    const int32_t topY = RoundToInt(m_H), bottomY = RoundToInt(-m_H), tipX = RoundToInt(m_W * 0.5);
    // 1. The poles, and the belt sensors in list order.
    int top = -1, bottom = -1;
    // Belts fill from the top one down, s sensors each. They hold copies, whose places are written
    // back to the list by channel, so the sensors' channels must differ.
    std::vector<std::vector<CLocalPoint>> belts(m_nb);
    uint32_t belt = 0;
    for (uint32_t i = 0; i < m_n; ++i) {
        CLocalPoint& p = points[i];
        if (p.nImage == kTop) {
            p.nX = tipX;
            p.nY = topY;
            top = int(i);
        } else if (p.nImage == kBottom) {
            p.nX = tipX;
            p.nY = bottomY;
            bottom = int(i);
        } else if (p.nImage == 0 && belt < m_nb) {
            belts[belt].push_back(p);
            if (belts[belt].size() == m_s)
                ++belt;
        }
    }
    // 2, 3. The belts on their parallels, then their images on the right edges.
    for (uint32_t b = 0; b < m_nb; ++b) {
        // Divides the arc evenly: 3 belts stand at alpha / 2, 0 and -alpha / 2, a single belt at
        // the equator. gb is how far the edge has bent inwards at that height.
        const double phi = (1 - double(b + 1) / (m_nb + 1) * 2) * m_alpha;
        const double gb = (1 - std::cos(phi)) * m_rho;
        const double yb = std::sin(phi) * m_rho;
        std::vector<CLocalPoint>& edge = belts[b];
        for (size_t l = 0; l < edge.size(); ++l) {
            edge[l].nX = RoundToInt(l * m_W + gb);
            edge[l].nY = RoundToInt(yb);
            for (uint32_t i = 0; i < m_n; ++i)
                if (points[i].nChannel == edge[l].nChannel) {
                    points[i].nX = edge[l].nX;
                    points[i].nY = edge[l].nY;
                    break;
                }
        }
        // The count is taken before images are appended to the same list. Subtracting 2 * gb turns
        // l * W + gb into l * W - gb, the mirrored place on the gore before; sensor 0 goes round
        // to the last gore. In a full belt entry s + g then lies on the right edge of gore g, as
        // BuildBeltZones expects.
        const size_t sensors = edge.size();
        for (size_t l = 1; l < sensors; ++l) {
            CLocalPoint image = edge[l];
            image.nX = edge[l].nX - RoundToInt(2 * gb);
            points[BeltImage(b, uint32_t(l - 1))] = image;
            edge.push_back(image);
        }
        if (sensors > 0) {
            CLocalPoint image = edge[0];
            image.nX = edge[0].nX + RoundToInt(m_netWidth - 2 * gb);
            points[BeltImage(b, m_s - 1)] = image;
            edge.push_back(image);
        }
    }
    // 4. The poles at the tip of every further gore.
    for (uint32_t i = 1; i < m_s; ++i) {
        // Gore 0 uses the pole sensor itself, so the images begin with gore 1.
        const int32_t x = RoundToInt((i + 0.5) * m_W);
        if (top >= 0) {
            points[TopImage(i)] = points[size_t(top)];
            points[TopImage(i)].nX = x;
        }
        if (bottom >= 0) {
            points[BottomImage(i)] = points[size_t(bottom)];
            points[BottomImage(i)].nX = x;
        }
    }
    // 5. The default triangles: the two caps, then the strips between neighbouring belts.
    triads.clear();
    // Init accepts no scheme without a belt, so front and back exist. With 4 sensors on each of 3
    // belts there are 4 + 4 cap triangles and 2 * 8 in the strips, 24 in all.
    const std::vector<CLocalPoint>& first = belts.front();
    const std::vector<CLocalPoint>& last = belts.back();
    for (uint32_t g = 0; g < m_s; ++g) {
        const int tip = g == 0 ? top : int(TopImage(g));
        if (tip >= 0 && g < first.size()) {
            const int e = FindPoint(points, first[g]);
            if (e >= 0)
                AppendTriad(points, triads, tip, e, int(BeltImage(0, g)));
        }
    }
    for (uint32_t g = 0; g < m_s; ++g) {
        const int tip = g == 0 ? bottom : int(BottomImage(g));
        if (tip >= 0 && g < last.size()) {
            const int e = FindPoint(points, last[g]);
            if (e >= 0)
                AppendTriad(points, triads, tip, e, int(BeltImage(m_nb - 1, g)));
        }
    }
    for (uint32_t b = 1; b < m_nb; ++b)
        BuildBeltZones(points, belts[b - 1], belts[b], triads);
    return uint32_t(triads.size());
}

void CSectorSweep::BuildBeltZones(const std::vector<CLocalPoint>& points, const std::vector<CLocalPoint>& upper,
                                  const std::vector<CLocalPoint>& lower, std::vector<CTriad>& triads) const
{
    auto at = [this, &points](const std::vector<CLocalPoint>& list, size_t i) {
        return i < list.size() ? FindPoint(points, list[i]) : -1;
    };
    for (uint32_t g = 0; g < m_s; ++g) {
        // The four-sided piece is cut along the diagonal from lower left to upper right; a corner
        // that is not found drops just the triangles that need it.
        const int UL = at(upper, g), LL = at(lower, g), UR = at(upper, m_s + g), LR = at(lower, m_s + g);
        if (UL >= 0 && LL >= 0 && UR >= 0)
            AppendTriad(points, triads, UL, LL, UR);
        if (LL >= 0 && UR >= 0 && LR >= 0)
            AppendTriad(points, triads, LL, UR, LR);
    }
}

void CSectorSweep::MoveBeltSensor(std::vector<CLocalPoint>& points, uint32_t pos, int g, int32_t Y) const
{
    if (pos >= points.size() || m_s == 0)
        return;
    // Both edges are arcs of radius rho. With H = 1000 and s = 4, Y = 750 gives a root of 1000, so
    // on gore 1 the sensor goes to X = 1250 and its image to 750.
    const double root = std::pow(std::fabs(m_rho * m_rho - double(Y) * Y), 0.5);
    CLocalPoint& sensor = points[pos];
    sensor.nX = RoundToInt(g * m_W + m_rho - root);
    sensor.nY = Y;
    // The gore before gore 0 is the last one, whose right edge ends the net at s * W.
    const int gp = g == 0 ? int(m_s) : g;
    const size_t end = std::min<size_t>(points.size(), PointListSize());
    // Starting at the belt images passes over the sensor itself, which has the same channel.
    for (size_t i = BeltImage(0, 0); i < end; ++i)
        if (points[i].nChannel == sensor.nChannel) {
            points[i].nX = RoundToInt(root + (gp * m_W - m_rho));
            points[i].nY = Y;
            break;
        }
}

uint32_t CSectorSweep::RebuildZones(const std::vector<CLocalPoint>& points, std::vector<CTriad>& triads) const
{
    triads.clear();
    if (m_s == 0 || points.size() < PointListSize())
        return 0;
    int top = -1, bottom = -1;
    for (uint32_t i = 0; i < m_n; ++i) {
        if (points[i].nImage == kTop)
            top = int(i);
        else if (points[i].nImage == kBottom)
            bottom = int(i);
    }
    for (uint32_t g = 0; g < m_s; ++g) {
        const int T = g == 0 ? top : int(TopImage(g));
        const int B = g == 0 ? bottom : int(BottomImage(g));
        if (T < 0 || B < 0)
            continue;
        const int32_t tY = points[size_t(T)].nY, bY = points[size_t(B)].nY;
        // Ascending heights, one point per height, none at a pole's height.
        auto insert = [&](std::vector<int>& list, int pos) {
            const int32_t y = points[size_t(pos)].nY;
            if (y == tY || y == bY)
                return;
            auto it = list.begin();
            while (it != list.end() && points[size_t(*it)].nY < y)
                ++it;
            if (it != list.end() && points[size_t(*it)].nY == y)
                return;
            list.insert(it, pos);
        };
        std::vector<int> A, C;
        uint32_t poles = 0;
        for (uint32_t i = 0; i < m_n; ++i) {
            const int32_t code = points[i].nImage;
            if (code == kTop || code == kBottom) {
                ++poles;
                if (g == 0)
                    insert(A, int(i));
                continue;
            }
            // The rank leaves out the poles, so they may stand anywhere among the sensors. With 4
            // per belt and 3 belts, gore 2 takes ranks 2, 6 and 10; ranks from 12 up go to gore 0.
            const uint32_t r = i - poles;
            const bool candidate = g != 0 ? (r % m_s == g && r < m_s * m_nb) : (r % m_s == 0 || r >= m_s * m_nb);
            if (candidate)
                insert(A, int(i));
        }
        // The images are sorted by height, not by belt, because a sensor can be moved past its
        // neighbour above or below.
        for (uint32_t b = 0; b < m_nb; ++b)
            insert(C, int(BeltImage(b, g)));
        // A gore with an empty edge cannot be triangulated: it gets no zone.
        if (A.empty() || C.empty())
            continue;
        const size_t a = A.size(), c = C.size();
        AppendTriad(points, triads, B, A[0], C[0]);
        // Climbs both edges together; once the shorter one runs out, its top point serves the
        // rest. For a = 3 and c = 2 this gives A0 C0 C1, A0 A1 C1 and A1 A2 C1; with the two pole
        // triangles that makes a + c = 5.
        for (size_t k = 1; k <= a + c - 2; ++k) {
            if (k < c)
                AppendTriad(points, triads, A[std::min(k - 1, a - 1)], C[k - 1], C[k]);
            if (k < a)
                AppendTriad(points, triads, A[k - 1], A[k], C[std::min(k, c - 1)]);
        }
        AppendTriad(points, triads, T, A[a - 1], C[c - 1]);
    }
    return uint32_t(triads.size());
}
