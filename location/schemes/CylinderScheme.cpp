/*
 * Lays sensors out on the belts of a cylindrical vessel, keeps their head images in step and
 * builds the zones between them. The vessel model is passed into each method; the object itself
 * holds the geometry and four image lists that share the model's point indices. In the model the
 * sensors come first and the seam copies follow, and zones name points by index, so the order of
 * the points must hold once zones exist. Open comes first; moves then go through MoveEntry, which
 * refreshes the images that CreateZones and GetRequiredCutoff read.
 */
#include "CylinderScheme.h"

#include "common/TextField.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Arc step of n points round the circumference, as the layout computes it (single-precision
// operands); 0 for no point, so that an empty belt never divides.
int32_t ArcStep(int32_t R, size_t n)
{
    if (n == 0)
        return 0;
    return RoundToInt(2 * kPi * double(float(R)) / double(float(n)));
}

CLocalPoint At(CLocalPoint p, ZPOINT z)
{
    p.nX = z.x;
    p.nY = z.y;
    return p;
}

ZPOINT Z(const CLocalPoint& p)
{
    return {p.nX, p.nY};
}

bool IsRim1(int32_t code)
{
    return code == CVesselScheme::IMG_RIM1 || code == CVesselScheme::IMG_RIM_BOTH;
}

bool IsRim2(int32_t code)
{
    return code == CVesselScheme::IMG_RIM2 || code == CVesselScheme::IMG_RIM_BOTH;
}

} // namespace

void CCylinderScheme::DropAddedPoints(CVesselScheme& s)
{
    if (s.m_arrPoints.size() > s.m_nSensors)
        s.m_arrPoints.resize(s.m_nSensors);
    s.m_nPointCount = uint32_t(s.m_arrPoints.size());
}

bool CCylinderScheme::Open(CVesselScheme& s, int32_t belts, bool edgeSensors, int32_t& shiftX, int32_t& shiftY,
                           uint32_t& cutoff)
{
    // Zones already present mean that the positions are to be kept: points, shift and cut-off are
    // then left alone, and the rest of the opening derives its data from them.
    const bool layout = s.m_nZoneCount == 0;
    const bool vertical = s.m_bVertical != 0;
    if (layout) {
        DropAddedPoints(s);
        shiftX = shiftY = 0;
        // The seam of head 2 lies at x = T - 2*s2 in the horizontal frame; the quarter turn (x, y)
        // -> (y, -x) puts it at y = 2*s2 - T.
        if (vertical)
            shiftY = 2 * m_Geo.S2() - m_Geo.T();
        else
            shiftX = 2 * m_Geo.S1();
        // The layout works in the horizontal frame.
        s.m_bVertical = 0;
        PlaceSensors(s, belts, edgeSensors);
        s.m_bVertical = vertical;
    }
    s.m_nPointCount = uint32_t(s.m_arrPoints.size());
    // After a layout the points are still horizontal even in a vertical vessel, so the images are
    // computed without turning, and the loop below turns points and images together. Points that
    // came with zones are already in the stored frame.
    BuildHeadImages(s, !layout && vertical);
    if (layout) {
        if (vertical)
            for (auto* list : {&s.m_arrPoints, &m_arrHead1Image, &m_arrHead2Image, &m_arrHead1Polar, &m_arrHead2Polar})
                for (CLocalPoint& p : *list)
                    p = At(p, RotateQuarter(Z(p), 1));
        cutoff = GetRequiredCutoff(s);
    }
    // Belt positions are read along the axis that m_bVertical selects, so this has to wait until
    // the flag is restored and the points are turned.
    OnSensorsMoved(s);
    // The zones stand where the sensors do: those of the layout, or those the group came with.
    s.MarkZonesMade();
    return layout;
}

void CCylinderScheme::PlaceSensors(CVesselScheme& s, int32_t K, bool edgeSensors)
{
    const CCylinderGeometry& g = m_Geo;
    const int32_t R = g.R(), s1 = g.S1(), s2 = g.S2(), T = g.T();
    const bool head1 = g.Head1(), head2 = g.Head2();
    const bool tri = s.m_nZoneShape != 0;
    K = std::max(K, 1);
    const int32_t L = T - 2 * (s1 + s2);
    int32_t delta = 0, o = 0;
    // Belt t stands at t * delta + o from the shell's start. For L = 3000 and K = 4, edge sensors
    // give delta = 1000 and belts at 0, 1000, 2000 and 3000; otherwise delta = 750 and o = 375
    // give 375, 1125, 1875 and 2625. A single edge belt has delta 0, which also avoids dividing by
    // K - 1 = 0.
    if (edgeSensors) {
        delta = K > 1 ? RoundToInt(double(L) / (K - 1)) : 0;
    } else {
        delta = RoundToInt(double(L) / K);
        o = RoundToInt(delta * 0.5);
    }
    std::vector<std::vector<CLocalPoint>> belt(static_cast<size_t>(K));
    const size_t N = std::min<size_t>(s.m_nSensors, s.m_arrPoints.size());

    size_t q0 = 0, q1 = 0, q2 = 0, q3 = 0, q4 = 0;
    for (size_t i = 0; i < N; ++i) {
        const int32_t code = s.m_arrPoints[i].nImage;
        q0 += code == CVesselScheme::IMG_SHELL;
        q1 += IsRim1(code);
        q2 += IsRim2(code);
        q3 += code == CVesselScheme::IMG_CENTRE1;
        q4 += code == CVesselScheme::IMG_CENTRE2;
    }
    const int32_t step1 = ArcStep(R, q1), step2 = ArcStep(R, q2);
    // With an even K the last belt has an odd index, and odd belts are staggered for triangles;
    // head 2's ring gets the same half step as the shell belts below.
    const int32_t half2 = (K % 2 == 0 && tri) ? step2 / 2 : 0;
    // Head rings take up the first and last belt, so H - 2 is the number of belts left for shell
    // sensors: K - 2 with two heads, K - 1 with one and K with none. Sixteen shell sensors with K
    // = 4 and two heads make per = 8.
    const int32_t H = K + (head1 ? 0 : 1) + (head2 ? 0 : 1);
    const int32_t per = H > 2 ? RoundToInt(double(float(q0) / float(H - 2))) : int32_t(q0);
    const int32_t halfRound = g.HalfRound();

    int32_t u = head1 ? 1 : 0, c = 0, a1 = 0, a2 = 0, m1 = 0, m2 = 0, c3 = -1, c4 = -1;
    for (size_t i = 0; i < N; ++i) {
        CLocalPoint& p = s.m_arrPoints[i];
        switch (p.nImage) {
        case CVesselScheme::IMG_SHELL:
            // u starts past head 1's ring and must stop before head 2's: with both heads and K =
            // 4, belts 1 and 2 qualify. As per is rounded, sensors can be left over: 9 on 4 belts
            // give per = 2, and the ninth goes to the branch below.
            if (u < H - (head1 ? 0 : 1) - 1 && u < K) {
                belt[size_t(u)].push_back(p);
                if (++c >= per) {
                    c = 0;
                    ++u;
                }
            } else {
                // No shell belt is left: the sensor waits at the seam of head 1.
                p.nX = 2 * s1;
                p.nY = 0;
            }
            break;
        case CVesselScheme::IMG_RIM1:
            p.nX = o + 2 * s1;
            p.nY = halfRound - a1;
            a1 += step1;
            ++m1;
            belt[0].push_back(p);
            break;
        case CVesselScheme::IMG_RIM2:
            p.nX = T - 2 * s2 - o;
            p.nY = halfRound - a2 - half2;
            a2 += step2;
            ++m2;
            belt[size_t(K - 1)].push_back(p);
            break;
        case CVesselScheme::IMG_RIM_BOTH:
            // The sensor's one position is that on head 1's ring, yet a2 moves on as well, so that
            // later sensors of ring 2 leave its place free. With one belt both rings are the same
            // list and the sensor is entered once.
            p.nX = o + 2 * s1;
            p.nY = halfRound - a1;
            a1 += step1;
            ++m1;
            ++m2;
            a2 += step2;
            belt[0].push_back(p);
            if (K > 1)
                belt[size_t(K - 1)].push_back(p);
            break;
        case CVesselScheme::IMG_CENTRE1:
            p.nX = s1;
            p.nY = 0;
            c3 = int32_t(i);
            break;
        case CVesselScheme::IMG_CENTRE2:
            p.nX = T - s2;
            p.nY = 0;
            c4 = int32_t(i);
            break;
        default:
            break;
        }
    }

    // The shell belts: evenly round, every odd belt staggered by half a step for triangles.
    if (H > 2) {
        const int32_t last = H - 1 - ((!head1 && !head2) ? 1 : 0);
        for (int32_t t = head1 ? 1 : 0; t < last && t < K; ++t) {
            std::vector<CLocalPoint>& b = belt[size_t(t)];
            if (b.empty())
                continue;
            const int32_t F = ArcStep(R, b.size());
            const int32_t h = (t % 2 == 1 && tri) ? F / 2 : 0;
            for (size_t j = 0; j < b.size(); ++j) {
                b[j].nX = t * delta + 2 * s1 + o;
                b[j].nY = halfRound - int32_t(j) * F - h;
                // The belts hold copies of the points, so each new position is written back to the
                // sensor with the same channel; without this the model would keep the old
                // coordinates.
                for (size_t i = 0; i < N; ++i)
                    if (s.m_arrPoints[i].nChannel == b[j].nChannel) {
                        s.m_arrPoints[i].nX = b[j].nX;
                        s.m_arrPoints[i].nY = b[j].nY;
                        break;
                    }
            }
        }
    }

    // Seam copies: each belt's first point once more, one circumference further round.
    const int32_t round2 = RoundToInt(R * 2.0 * kPi);
    // The copy lets zones close across the cut. On an unstaggered belt with R = 1000 the first
    // sensor stands at 3142 and its copy at 3142 - 6283 = -3141. It keeps the sensor's channel and
    // image code. A belt of one point gets no copy.
    for (auto& b : belt)
        if (b.size() > 1) {
            CLocalPoint copy = b.front();
            copy.nY -= round2;
            b.push_back(copy);
            s.m_arrPoints.push_back(copy);
        }

    s.m_nPointCount = uint32_t(s.m_arrPoints.size());
    s.m_nZoneCount = 0;
    s.m_arrTriads.clear();
    s.m_arrQuads.clear();
    auto P = [&s](const CLocalPoint& e) { return int32_t(s.FindPoint(e)); };

    // The fan of a head: from its centre sensor to the ring, or across the head from the ring's
    // first sensor.
    auto headZones = [&](const std::vector<CLocalPoint>& b, size_t centres, int32_t centre, int32_t around) {
        // m counts the seam copy, which closes the ring. Eight sensors give m = 9: around a centre
        // that makes 8 triangles or 4 quadrangles. Without a centre the fan starts at b[0], and
        // the loop limits leave out the copy, which is b[0] again, so 6 triangles or 3 quadrangles
        // remain.
        const size_t m = b.size();
        if (centres > 0) {
            if (tri)
                for (size_t j = 1; j < m; ++j)
                    s.AppendTriad(centre, P(b[j]), P(b[j - 1]));
            else
                for (size_t j = 2; j < m; j += 2)
                    s.AppendQuad(centre, P(b[j]), P(b[j - 1]), P(b[j - 2]));
        } else if (around > 0 && m > 0) {
            const int32_t c0 = P(b[0]);
            if (tri)
                for (size_t j = 1; j + 2 < m; ++j)
                    s.AppendTriad(c0, P(b[j]), P(b[j + 1]));
            else
                for (size_t j = 1; j + 3 < m; j += 2)
                    s.AppendQuad(c0, P(b[j]), P(b[j + 1]), P(b[j + 2]));
        }
    };
    headZones(belt[0], q3, c3, m1);
    for (int32_t t = 1; t < K; ++t) {
        if (tri)
            s.BuildTriadsBetweenRows(belt[size_t(t - 1)], belt[size_t(t)]);
        else
            s.BuildQuadsBetweenRows(belt[size_t(t - 1)], belt[size_t(t)]);
    }
    headZones(belt[size_t(K - 1)], q4, c4, m2);
}

void CCylinderScheme::BuildHeadImages(const CVesselScheme& s, bool vertical)
{
    m_arrHead1Image.clear();
    m_arrHead2Image.clear();
    m_arrHead1Polar.clear();
    m_arrHead2Polar.clear();
    for (const CLocalPoint& p : s.m_arrPoints) {
        const ZPOINT z = Z(p);
        // Points off the rim are entered unchanged so that one index serves all the lists. A
        // sensor on both rims gets an image on each head.
        const int32_t code = p.nImage;
        m_arrHead1Image.push_back(IsRim1(code) ? At(p, m_Geo.Head1RimImage(z, vertical)) : p);
        m_arrHead2Image.push_back(IsRim2(code) ? At(p, m_Geo.Head2RimImage(z, vertical)) : p);
        m_arrHead1Polar.push_back(IsRim1(code) ? At(p, m_Geo.Head1PolarImage(z, vertical)) : p);
        m_arrHead2Polar.push_back(IsRim2(code) ? At(p, m_Geo.Head2PolarImage(z, vertical)) : p);
    }
}

void CCylinderScheme::RefreshPointImages(const CVesselScheme& s, int32_t i)
{
    if (i < 0 || size_t(i) >= s.m_arrPoints.size())
        return;
    const size_t k = size_t(i);
    for (auto* list : {&m_arrHead1Image, &m_arrHead2Image, &m_arrHead1Polar, &m_arrHead2Polar})
        if (list->size() < s.m_arrPoints.size())
            list->resize(s.m_arrPoints.size());
    const CLocalPoint& p = s.m_arrPoints[k];
    const ZPOINT z = Z(p);
    const bool vertical = s.m_bVertical != 0;
    const int32_t code = p.nImage;
    m_arrHead1Image[k] = IsRim1(code) ? At(p, m_Geo.Head1RimImage(z, vertical)) : p;
    m_arrHead2Image[k] = IsRim2(code) ? At(p, m_Geo.Head2RimImage(z, vertical)) : p;
    m_arrHead1Polar[k] = IsRim1(code) ? At(p, m_Geo.Head1PolarImage(z, vertical)) : p;
    m_arrHead2Polar[k] = IsRim2(code) ? At(p, m_Geo.Head2PolarImage(z, vertical)) : p;
}

void CCylinderScheme::OnSensorsMoved(CVesselScheme& s)
{
    s.m_arrBeltPos.clear();
    const size_t count = std::min<size_t>(s.m_nPointCount, s.m_arrPoints.size());
    // One entry per seam copy, so a belt without a copy has no position here. A vertical vessel
    // has negative axial coordinates: -500 is stored as 4294966796, and MoveEntry casts it back to
    // -500.
    for (size_t i = s.m_nSensors; i < count; ++i)
        s.m_arrBeltPos.push_back(uint32_t(Axial(s, s.m_arrPoints[i])));
}

void CCylinderScheme::MoveBelt(CVesselScheme& s, int32_t oldPos, int32_t newPos)
{
    // Belonging to a belt is decided by an exactly equal axial coordinate: the seam copy goes
    // along, while a sensor one millimetre off the line stays behind.
    for (CLocalPoint& p : s.m_arrPoints) {
        if (s.m_bVertical) {
            if (p.nY == oldPos)
                p.nY = newPos;
        } else if (p.nX == oldPos) {
            p.nX = newPos;
        }
    }
}

void CCylinderScheme::MoveSensor(CVesselScheme& s, int32_t pos, int32_t X, int32_t Y)
{
    CLocalPoint& p = s.m_arrPoints[size_t(pos)];
    p.nX = X;
    p.nY = Y;
    RefreshPointImages(s, pos);
    // The copy trails its sensor by this much along the arc, which is X for a vertical vessel.
    // With R = 1000 a sensor at arc 3142 has its copy at 3142 - 6284 = -3142.
    const int32_t twoHalf = 2 * m_Geo.HalfRound();
    for (size_t i = s.m_nSensors; i < s.m_arrPoints.size(); ++i)
        if (s.m_arrPoints[i].nChannel == p.nChannel) {
            if (s.m_bVertical)
                s.m_arrPoints[i].nX = X - twoHalf, s.m_arrPoints[i].nY = Y;
            else
                s.m_arrPoints[i].nX = X, s.m_arrPoints[i].nY = Y - twoHalf;
            RefreshPointImages(s, int32_t(i));
            break;
        }
}

bool CCylinderScheme::MoveEntry(CVesselScheme& s, int32_t pos, int32_t X, int32_t Y)
{
    const bool vertical = s.m_bVertical != 0;
    // Undoes the quarter turn of the stored frame, as the region test expects horizontal
    // coordinates: stored (300, -1200) becomes x = 1200, y = 300.
    const ZPOINT h = vertical ? ZPOINT{-Y, X} : ZPOINT{X, Y};
    const int32_t axial = vertical ? Y : X;
    if (pos < 0)
        return false;
    // The place an entry stands at is never refused: a layout with belts on the shell's ends can
    // put the last one a millimetre beyond the rounded end, and a drag can end there too. It is
    // applied by the same rule as any other place (a sensor's seam copy goes 2 round(pi R) away,
    // where the layout put it round(2 pi R) away).
    if (uint32_t(pos) < s.m_nSensors) {
        if (size_t(pos) >= s.m_arrPoints.size())
            return false;
        const CLocalPoint& p = s.m_arrPoints[size_t(pos)];
        if ((p.nX != X || p.nY != Y) && !m_Geo.IsInRegion(p.nImage, h))
            return false;
        MoveSensor(s, pos, X, Y);
        return true;
    }
    const size_t b = size_t(pos) - s.m_nSensors;
    if (b >= s.m_arrBeltPos.size())
        return false;
    const int32_t old = int32_t(s.m_arrBeltPos[b]);
    if (old != axial && !m_Geo.IsInRegion(CVesselScheme::IMG_SHELL, h))
        return false;
    MoveBelt(s, old, axial);
    s.m_arrBeltPos[b] = uint32_t(axial);
    // The moved points' images follow (the polar ones depend on the axial position).
    for (size_t i = 0; i < s.m_arrPoints.size(); ++i)
        if (Axial(s, s.m_arrPoints[i]) == axial)
            RefreshPointImages(s, int32_t(i));
    return true;
}

void CCylinderScheme::HeadZones(CVesselScheme& s, const std::vector<CLocalPoint>& pts,
                                const std::vector<int32_t>& pos, bool atFront,
                                const CPlanarZoneBuilder::Progress& progress)
{
    if (pts.empty())
        return;
    CPlanarZoneBuilder b;
    b.m_aPoints = pts;
    b.m_nAntenna = s.m_nZoneShape != 0 ? ANTENNA_TRIADS : ANTENNA_QUADS;
    b.m_Progress = progress;
    b.RebuildZones();
    size_t k = 0;
    if (s.m_nZoneShape != 0) {
        for (const CTriad& z : b.m_aTriads) {
            CTriad t = z;
            // The builder's zones index pts, and pos turns that into an index of the model's list:
            // with pos = {4, 7, 9}, corner 1 becomes point 7.
            for (int i = 0; i < 3; ++i)
                t.nPoint[i] = pos[size_t(z.nPoint[i])];
            CTriad::SortByChannel(t);
            // k advances with each insertion, so zones put at the front keep the builder's order
            // instead of being reversed.
            s.m_arrTriads.insert(atFront ? s.m_arrTriads.begin() + long(k++) : s.m_arrTriads.end(), t);
        }
    } else {
        for (const CQuad& z : b.m_aQuads) {
            CQuad q = z;
            for (int i = 0; i < 4; ++i)
                q.nPoint[i] = pos[size_t(z.nPoint[i])];
            q.nInner = -1;
            CQuad::SortByChannel(q);
            s.m_arrQuads.insert(atFront ? s.m_arrQuads.begin() + long(k++) : s.m_arrQuads.end(), q);
        }
    }
}

void CCylinderScheme::CreateZones(CVesselScheme& s, const CPlanarZoneBuilder::Progress& progress)
{
    s.m_arrTriads.clear();
    s.m_arrQuads.clear();
    s.m_nZoneCount = 0;
    s.m_nCurZone = 0;
    const bool tri = s.m_nZoneShape != 0;
    const size_t count = std::min<size_t>(s.m_nPointCount, s.m_arrPoints.size());

    CPlanarZoneBuilder b;
    b.m_aPoints.assign(s.m_arrPoints.begin(), s.m_arrPoints.begin() + long(count));
    b.m_nAntenna = tri ? ANTENNA_TRIADS : ANTENNA_QUADS;
    b.m_Progress = progress;
    b.RebuildZones();

    int32_t fmax = -1073741824;
    for (size_t i = s.m_nSensors; i < count; ++i)
        fmax = std::max(fmax, Arc(s, s.m_arrPoints[i]));

    // Shell zones: a zone of seam-copy channels only is kept when it lies in the band of the copies
    // and repeats another zone's channels; any other zone only when it touches no head.
    auto keep = [&](const int32_t* points, const int32_t* channels, int n, auto matchesAnother) {
        // A zone made just of the copied channels can arise on both sides of the cut, once on the
        // sensors and once on their copies; low picks the side of the copies. Among the rest, one
        // centre corner is enough to drop a zone, while rim corners drop it when all of them lie
        // on the same rim: a triangle with two corners on ring 1 and one on the shell stays.
        bool G = true, low = true, z3 = false, z4 = false, r1 = true, r2 = true;
        for (int k = 0; k < n; ++k) {
            const CLocalPoint& p = s.m_arrPoints[size_t(points[k])];
            G = G && s.IsAddedChannel(channels[k]);
            low = low && Arc(s, p) <= fmax;
            z3 = z3 || p.nImage == CVesselScheme::IMG_CENTRE1;
            z4 = z4 || p.nImage == CVesselScheme::IMG_CENTRE2;
            r1 = r1 && IsRim1(p.nImage);
            r2 = r2 && IsRim2(p.nImage);
        }
        if (G)
            return low && matchesAnother();
        return !(z3 || z4 || r1 || r2);
    };
    if (tri) {
        for (size_t z = 0; z < b.m_aTriads.size(); ++z) {
            const CTriad& t = b.m_aTriads[z];
            auto another = [&] {
                for (size_t o = 0; o < b.m_aTriads.size(); ++o)
                    if (o != z && CTriad::MatchesChannels(t, b.m_aTriads[o]))
                        return true;
                return false;
            };
            if (keep(t.nPoint, t.nChannel, 3, another))
                s.m_arrTriads.push_back(t);
        }
    } else {
        for (size_t z = 0; z < b.m_aQuads.size(); ++z) {
            const CQuad& q = b.m_aQuads[z];
            auto another = [&] {
                for (size_t o = 0; o < b.m_aQuads.size(); ++o)
                    if (o != z && CQuad::MatchesChannels(q, b.m_aQuads[o]))
                        return true;
                return false;
            };
            if (keep(q.nPoint, q.nChannel, 4, another))
                s.m_arrQuads.push_back(q);
        }
    }

    // The heads' zones over the points of each head at their images: head 2 after the shell,
    // head 1 before it.
    std::vector<CLocalPoint> pts;
    // In the unrolled shell a ring is a straight line that spans no area, so the heads' zones are
    // built from the disc images, where the ring is a circle. The images must therefore be current
    // when this runs.
    std::vector<int32_t> pos;
    for (size_t i = 0; i < count && i < m_arrHead2Image.size(); ++i) {
        const int32_t code = s.m_arrPoints[i].nImage;
        if (code == CVesselScheme::IMG_RIM2 || code == CVesselScheme::IMG_CENTRE2 || code == CVesselScheme::IMG_RIM_BOTH) {
            pts.push_back(m_arrHead2Image[i]);
            pos.push_back(int32_t(i));
        }
    }
    HeadZones(s, pts, pos, false, progress);
    pts.clear();
    pos.clear();
    for (size_t i = 0; i < count && i < m_arrHead1Image.size(); ++i) {
        const int32_t code = s.m_arrPoints[i].nImage;
        if (code == CVesselScheme::IMG_RIM1 || code == CVesselScheme::IMG_CENTRE1 || code == CVesselScheme::IMG_RIM_BOTH) {
            pts.push_back(m_arrHead1Image[i]);
            pos.push_back(int32_t(i));
        }
    }
    HeadZones(s, pts, pos, true, progress);
    s.m_nZoneCount = uint32_t(tri ? s.m_arrTriads.size() : s.m_arrQuads.size());
    s.MarkZonesMade();
}

uint32_t CCylinderScheme::GetRequiredCutoff(const CVesselScheme& s) const
{
    uint32_t best = 0;
    const ZPOINT pole1{m_Geo.S1(), 0}, pole2{m_Geo.T() - m_Geo.S2(), 0};
    for (uint32_t i = 0; i < s.m_nZoneCount; ++i) {
        const std::vector<int32_t> pos = s.ZonePoints(i);
        if (pos.size() < 3)
            continue;
        const int cls = s.m_nZoneShape == 0 ? s.ClassifyQuad(s.m_arrQuads[i]) : s.ClassifyTriad(s.m_arrTriads[i]);
        const std::vector<CLocalPoint>* list = &s.m_arrPoints;
        if (cls == 1 || cls == 3)
            list = &m_arrHead1Polar;
        else if (cls == 2 || cls == 4)
            list = &m_arrHead2Polar;
        ZPOINT c[4];
        bool ok = true;
        for (size_t k = 0; k < pos.size(); ++k) {
            // Once an index fails, ok stays false and no further corner is read; the zone is then
            // left out of the maximum.
            ok = ok && pos[k] >= 0 && size_t(pos[k]) < list->size();
            if (ok)
                c[k] = Z((*list)[size_t(pos[k])]);
        }
        if (!ok)
            continue;
        const ZPOINT* d = pos.size() == 4 ? &c[3] : nullptr;
        uint32_t v = 0;
        if (cls == 1 || cls == 2)
            v = 2 * uint32_t(s.MaxCornerDistance(c[0], c[1], c[2], d, cls == 1 ? pole1 : pole2));
        else
            v = uint32_t(GetZoneDiameter(c[0], c[1], c[2], d));
        best = std::max(best, v);
    }
    return best;
}
