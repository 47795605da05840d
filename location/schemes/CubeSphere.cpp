/*
 * Lays out the sensors of a spherical vessel on the net of an unfolded cube, builds the zones
 * between them and converts net points to longitude and latitude arcs and back. SetRadius fixes
 * the lengths used for placement and conversion, so it comes first. Sensor order is the shared
 * key: PlaceSensors derives places from it, and the zone tables name corners by the same numbers.
 * Images follow the sensors in the order of kImageOf, which AppendImages, PositionOf and
 * FollowImage all rely on.
 */
#include "CubeSphere.h"

#include "common/TextField.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kLat = 0.82843; // latitude arc per net length on the belt

// A corner in the zone tables: a sensor number, or P(s) for the image s' of sensor s.
constexpr int P(int s)
{
    return 100 + s;
}

// The sensor an image mirrors, by image index k.
constexpr int kImageOf[13] = {0, 1, 4, 6, 5, 7, 14, 18, 19, 20, 21, 22, 23};
// Indexed like kImageOf. Code 1 marks images one full turn along x, 6 those at positive y, 7 those
// at negative y. Within one code the order must match the counting in PlaceSensors: the third code
// 6 entry is 19', placed at (E, E).
constexpr int32_t kImageCode[13] = {1, 1, 7, 7, 6, 6, 1, 7, 6, 7, 6, 7, 6};

using Zone = std::initializer_list<int>;

// Point-list position of a table corner; -1 when the list has no such point.
int PositionOf(int corner, uint32_t n, bool withImages, size_t size)
{
    int pos;
    if (corner < 100) {
        pos = corner;
        if (uint32_t(pos) >= n)
            return -1;
    } else if (!withImages) {
        pos = corner - 100;
        if (uint32_t(pos) >= n)
            return -1;
    } else {
        // Image k sits at n + k. With 26 sensors P(18) is k = 7 and gives position 33. With 22
        // sensors P(22) is k = 11 and also gives 33, but that list ends at 32, so the size test
        // below turns it into -1.
        pos = -1;
        for (int k = 0; k < 13; ++k)
            if (kImageOf[k] == corner - 100)
                pos = int(n) + k;
    }
    return pos >= 0 && size_t(pos) < size ? pos : -1;
}

struct SQuadBuilder {
    const std::vector<CLocalPoint>& points;
    uint32_t n;
    bool images;
    std::vector<CQuad>& out;
    void Add(Zone z) { Add(z.begin()); }
    // Reads four numbers from z without knowing its length, so a zone handed in needs at least
    // four corners.
    void Add(const int* z)
    {
        CQuad q{{-1, -1, -1, -1}, {0, 0, 0, 0}, -1};
        int k = 0;
        for (int c : {z[0], z[1], z[2], z[3]}) {
            const int pos = PositionOf(c, n, images, points.size());
            if (pos < 0)
                return; // a zone naming a missing point is left out
            q.nPoint[k] = pos;
            q.nChannel[k] = points[size_t(pos)].nChannel;
            ++k;
        }
        CQuad::SortByChannel(q);
        out.push_back(q);
    }
    void Add(std::initializer_list<Zone> zones)
    {
        for (const Zone& z : zones)
            Add(z);
    }
};

struct STriadBuilder {
    const std::vector<CLocalPoint>& points;
    uint32_t n;
    bool images;
    std::vector<CTriad>& out;
    void Add(Zone z) { Add(z.begin()); }
    void Add(const int* z)
    {
        CTriad t{{-1, -1, -1}, {0, 0, 0}};
        int k = 0;
        for (int c : {z[0], z[1], z[2]}) {
            const int pos = PositionOf(c, n, images, points.size());
            if (pos < 0)
                return;
            t.nPoint[k] = pos;
            t.nChannel[k] = points[size_t(pos)].nChannel;
            ++k;
        }
        CTriad::SortByChannel(t);
        out.push_back(t);
    }
};

// The faces F0, F1, F2, F3, B, T.
struct SFace {
    int corners[4];
    int centre;
    int edges[4][3]; // a, b, midpoint (in fan order)
    int two[2][3];   // the two triangles of a face without its centre
    int whole[4];
    // Each half of the face along a diagonal, plus the centre lying on that diagonal: on face 0
    // the quad 0, 1, 2, 8 is the half cut off by the line from 1 to 2.
    int kites[2][4];
};

// Where a border is drawn a second time its corners are images. Face 3 ends one full turn from
// sensors 0 and 1, so its right edge is P(0), P(1); the polar faces hang on face 0 and reach 4 to
// 7 only as images.
const SFace kFaces[6] = {
    {{0, 2, 3, 1}, 8, {{1, 3, 25}, {0, 1, 14}, {3, 2, 15}, {0, 2, 24}}, {{0, 1, 2}, {1, 2, 3}}, {0, 1, 2, 3},
     {{0, 1, 2, 8}, {1, 2, 3, 8}}},
    {{2, 4, 5, 3}, 9, {{3, 5, 19}, {2, 3, 15}, {5, 4, 16}, {2, 4, 18}}, {{3, 4, 5}, {2, 3, 4}}, {2, 3, 4, 5},
     {{2, 3, 4, 9}, {3, 4, 5, 9}}},
    {{4, 6, 7, 5}, 10, {{5, 7, 23}, {4, 5, 16}, {7, 6, 17}, {4, 6, 22}}, {{5, 6, 7}, {4, 5, 6}}, {4, 5, 6, 7},
     {{4, 5, 6, 10}, {5, 6, 7, 10}}},
    {{6, P(0), P(1), 7}, 11, {{7, P(1), 21}, {7, 6, 17}, {6, P(0), 20}, {P(0), P(1), P(14)}},
     {{P(0), P(1), 7}, {P(0), 6, 7}}, {6, 7, P(0), P(1)}, {{6, 7, P(0), 11}, {7, P(0), P(1), 11}}},
    {{0, 2, P(4), P(6)}, 12, {{0, P(6), P(20)}, {0, 2, 24}, {2, P(4), P(18)}, {P(4), P(6), P(22)}},
     {{0, 2, P(6)}, {2, P(4), P(6)}}, {0, 2, P(4), P(6)}, {{0, 2, P(4), 12}, {0, P(4), P(6), 12}}},
    {{1, 3, P(5), P(7)}, 13, {{1, P(7), P(21)}, {1, 3, 25}, {3, P(5), P(19)}, {P(7), P(5), P(23)}},
     {{1, P(5), P(7)}, {1, 3, P(5)}}, {1, 3, P(5), P(7)}, {{1, 3, P(7), 13}, {3, P(5), P(7), 13}}},
};

// The sensor number of a table corner (an image stands for its sensor).
int SensorOf(int corner)
{
    return corner >= 100 ? corner - 100 : corner;
}

} // namespace

void CCubeSphere::SetRadius(double R)
{
    m_R = R;
    m_E = kPi * R / 2;
    m_H = kPi * R / 4;
    m_e = RoundToInt(m_E);
    m_h = RoundToInt(m_H);
}

uint32_t CCubeSphere::ImageCount(uint32_t n)
{
    if (n < 8)
        return 0;
    uint32_t count = 6;
    // The sensors mirrored from k = 6 on stand in rising order, so the images needed are a prefix
    // of the table and the last hit sets the count: 19 sensors include number 18 at k = 7, which
    // makes 8 images.
    for (int k = 6; k < 13; ++k)
        if (uint32_t(kImageOf[k]) < n)
            count = uint32_t(k) + 1;
    return count;
}

int32_t CCubeSphere::ImageCode(uint32_t k)
{
    return k < 13 ? kImageCode[k] : 0;
}

void CCubeSphere::AppendImages(std::vector<CLocalPoint>& points, uint32_t n) const
{
    const uint32_t count = ImageCount(std::min<uint32_t>(n, uint32_t(points.size())));
    const int32_t ring = RoundToInt(2 * kPi * m_R), top = RoundToInt(m_E + m_H);
    const QPoint place[13] = {{ring, RoundToInt(-m_H)}, {ring, RoundToInt(m_H)}, {m_e, -top}, {0, -top},
                              {m_e, top},               {0, top},              {ring, 0},   {m_e, -m_e},
                              {m_e, m_e},               {0, -m_e},             {0, m_e},    {m_h, -top},
                              {m_h, top}};
    // Image k lands at position n + k only when the list holds exactly n points on entry. A second
    // call on the same list would append the images again.
    for (uint32_t k = 0; k < count; ++k) {
        CLocalPoint image = points[size_t(kImageOf[k])];
        image.nImage = kImageCode[k];
        image.nX = place[k].x();
        image.nY = place[k].y();
        points.push_back(image);
    }
}

uint32_t CCubeSphere::PlaceSensors(std::vector<CLocalPoint>& points) const
{
    // Each code is counted on its own, so a point's place comes from its rank among points with
    // that code, apart from the first eight sensors, which go by list position.
    int ones = 0, sixes = 0, sevens = 0, beyond = 0;
    for (size_t p = 0; p < points.size(); ++p) {
        CLocalPoint& pt = points[p];
        switch (pt.nImage) {
        case 0:
            if (p <= 7) {
                const int q = int(p / 2), r = int(p % 2);
                pt.nX = RoundToInt(q * m_E);
                pt.nY = RoundToInt(r * m_E - m_H);
            } else {
                const int i = beyond++;
                if (i <= 3) {
                    pt.nX = RoundToInt(i * m_E + m_H);
                } else if (i == 4) {
                    pt.nX = RoundToInt(m_H);
                    pt.nY = -RoundToInt(m_E);
                } else if (i == 5) {
                    pt.nX = RoundToInt(m_H);
                    pt.nY = RoundToInt(m_E);
                } else if (i <= 9) {
                    pt.nX = RoundToInt((i - 6) * m_E);
                } else if (i <= 11) {
                    // These pairs of edge midpoints do not run along x in order: they belong to
                    // faces 1, 3, 2 and 0. The zone tables use the resulting numbers, for example
                    // 18 between 2 and 4, so the order here cannot change alone.
                    pt.nX = RoundToInt(m_E + m_H);
                    pt.nY = RoundToInt((i - 10) * m_E - m_H);
                } else if (i <= 13) {
                    pt.nX = RoundToInt(3 * m_E + m_H);
                    pt.nY = RoundToInt((i - 12) * m_E - m_H);
                } else if (i <= 15) {
                    pt.nX = RoundToInt(2 * m_E + m_H);
                    pt.nY = RoundToInt((i - 14) * m_E - m_H);
                } else if (i <= 17) {
                    pt.nX = RoundToInt(m_H);
                    pt.nY = RoundToInt((i - 16) * m_E - m_H);
                }
            }
            break;
        case 1: {
            const int j = ones++, q = j / 2, r = j % 2;
            pt.nX = RoundToInt(2 * kPi * m_R);
            pt.nY = q == 0 ? RoundToInt(r * m_E - m_H) : 0;
            break;
        }
        case 6:
        case 7: {
            const int j = pt.nImage == 6 ? sixes++ : sevens++, q = j / 2, r = j % 2;
            // Starts on the outer edge of the polar face, at x = E for even ranks and 0 for odd
            // ones. Ranks 2 and 3 drop to y = E, and rank 4 moves to the middle of the outer edge.
            int32_t x = RoundToInt(m_E - r * m_E), y = RoundToInt(m_E + m_H);
            if (q == 1)
                y = RoundToInt(m_E);
            if (q == 2)
                x = RoundToInt(m_H);
            pt.nX = x;
            pt.nY = pt.nImage == 6 ? y : -y;
            break;
        }
        default:
            break;
        }
    }
    return uint32_t(std::min(beyond, 18));
}

// Splits each face as finely as its sensors allow: whole, two halves meeting at the centre, two
// halves between opposite midpoints, or four quarters. With all points present t = 0 gives 6
// zones, t = 6 gives 12 and t = 18 gives 24.
uint32_t CCubeSphere::BuildQuadZones(uint32_t t, const std::vector<CLocalPoint>& points, uint32_t n, bool withImages,
                                     std::vector<CQuad>& quads)
{
    quads.clear();
    t = std::min<uint32_t>(t, 18);
    SQuadBuilder b{points, n, withImages, quads};
    auto kites = [&b](int face) {
        b.Add(kFaces[face].kites[0]);
        b.Add(kFaces[face].kites[1]);
    };
    if (t <= 5) {
        for (int f = int(t); f <= 5; ++f)
            b.Add(kFaces[f].whole);
        for (int f = int(t) - 1; f >= 0; --f)
            kites(f);
        return uint32_t(quads.size());
    }
    if (t <= 7) {
        for (int f = 5; f >= 0; --f)
            kites(f);
        return uint32_t(quads.size());
    }
    // Step k adds the zones that sensor k + 7 makes possible. The tests on t drop a coarse zone
    // once a later sensor divides it: step 8 joins 14 and 15 across face 0, but from t = 17 the
    // half with 0 and 2 comes from step 17 as two quarters through sensor 24.
    for (uint32_t k = t; k >= 8; --k) {
        switch (k) {
        case 18:
            b.Add({{1, P(21), 13, 25}, {3, P(19), 13, 25}, {1, 14, 8, 25}, {3, 15, 8, 25}});
            break;
        case 17:
            b.Add({{0, P(20), 12, 24}, {2, P(18), 12, 24}, {0, 14, 8, 24}, {2, 15, 8, 24}});
            break;
        case 16:
            b.Add({{5, 16, 10, 23}, {7, 17, 10, 23}, {P(7), P(21), 13, P(23)}, {P(5), P(19), 13, P(23)}});
            break;
        case 15:
            b.Add({{4, 16, 10, 22}, {6, 17, 10, 22}, {P(6), P(20), 12, P(22)}, {P(4), P(18), 12, P(22)}});
            break;
        case 14:
            b.Add({{7, 17, 11, 21}, {P(1), P(14), 11, 21}});
            if (t < 18)
                b.Add({1, P(21), P(19), 3});
            if (t < 16)
                b.Add({P(7), P(21), P(19), P(5)});
            break;
        case 13:
            b.Add({{6, 17, 11, 20}, {P(0), P(14), 11, 20}});
            if (t < 17)
                b.Add({0, P(20), P(18), 2});
            if (t < 15)
                b.Add({P(6), P(20), P(18), P(4)});
            break;
        case 12:
            b.Add({{3, 15, 9, 19}, {5, 16, 9, 19}});
            break;
        case 11:
            b.Add({{2, 15, 9, 18}, {4, 16, 9, 18}});
            break;
        case 10:
            if (t < 15)
                b.Add({4, 16, 17, 6});
            if (t < 16)
                b.Add({5, 16, 17, 7});
            if (t < 13)
                b.Add({6, 17, P(14), P(0)});
            if (t < 14)
                b.Add({7, 17, P(14), P(1)});
            break;
        case 9:
            if (t < 11)
                b.Add({2, 15, 16, 4});
            if (t < 12)
                b.Add({3, 15, 16, 5});
            break;
        case 8:
            if (t < 17)
                b.Add({0, 14, 15, 2});
            if (t < 18)
                b.Add({1, 14, 15, 3});
            break;
        default:
            break;
        }
    }
    // Faces without a pair of opposite midpoints keep their diagonal halves: face 5 waits for
    // sensor 21, face 4 for 20, faces 3 and 2 for 17 and face 1 for 16. Face 0 already has 14 and
    // 15 here.
    if (t < 14)
        kites(5);
    if (t < 13)
        kites(4);
    if (t < 10) {
        kites(3);
        kites(2);
    }
    if (t < 9)
        kites(1);
    return uint32_t(quads.size());
}

// From t = 6 each face is a fan of triangles around its centre. A midpoint replaces the two
// triangles on its edge, one on each adjoining face, with four, so with all points present t = 6
// gives 24 zones and t = 18 gives 48.
uint32_t CCubeSphere::BuildTriadZones(uint32_t t, const std::vector<CLocalPoint>& points, uint32_t n, bool withImages,
                                      std::vector<CTriad>& triads)
{
    triads.clear();
    t = std::min<uint32_t>(t, 18);
    STriadBuilder b{points, n, withImages, triads};
    const auto exists = [t](int sensor) { return sensor < int(8 + t); };
    // An edge is skipped when its midpoint exists, because the group of that midpoint then covers
    // it with two smaller triangles.
    auto fan = [&](int f) {
        const SFace& face = kFaces[f];
        for (const auto& e : face.edges)
            if (!exists(SensorOf(e[2])))
                b.Add({face.centre, e[0], e[1]});
    };
    if (t <= 5) {
        for (int f = int(t); f <= 5; ++f) {
            b.Add(kFaces[f].two[0]);
            b.Add(kFaces[f].two[1]);
        }
        for (int f = int(t) - 1; f >= 0; --f)
            fan(f);
        return uint32_t(triads.size());
    }
    static const int kGroups[12][4][3] = {
        {{11, P(14), P(0)}, {11, P(14), P(1)}, {0, 14, 8}, {1, 14, 8}},          // 14
        {{9, 15, 3}, {9, 15, 2}, {8, 15, 3}, {8, 15, 2}},                        // 15
        {{10, 16, 5}, {10, 16, 4}, {9, 16, 5}, {9, 16, 4}},                      // 16
        {{11, 17, 7}, {11, 17, 6}, {10, 17, 7}, {10, 17, 6}},                    // 17
        {{12, P(18), P(4)}, {12, P(18), 2}, {2, 9, 18}, {4, 9, 18}},             // 18
        {{13, P(19), P(5)}, {13, P(19), 3}, {3, 9, 19}, {5, 9, 19}},             // 19
        {{12, P(20), P(6)}, {12, P(20), 0}, {6, 11, 20}, {P(0), 11, 20}},        // 20
        {{13, P(21), P(7)}, {13, P(21), 1}, {7, 11, 21}, {P(1), 11, 21}},        // 21
        {{12, P(22), P(6)}, {12, P(22), P(4)}, {4, 10, 22}, {6, 10, 22}},        // 22
        {{13, P(23), P(7)}, {13, P(23), P(5)}, {5, 10, 23}, {7, 10, 23}},        // 23
        {{0, 24, 8}, {2, 24, 8}, {0, 24, 12}, {2, 24, 12}},                      // 24
        {{1, 25, 8}, {3, 25, 8}, {1, 25, 13}, {3, 25, 13}},                      // 25
    };
    for (int m = int(t) + 7; m >= 14; --m)
        for (const auto& z : kGroups[m - 14])
            b.Add(z);
    for (int f = 5; f >= 0; --f)
        fan(f);
    return uint32_t(triads.size());
}

// Outside the belt a polar face is seen as four triangles, each belonging to the side face it
// touches. The point is first turned into the column of that side face, then its row is stretched.
// With e = 200 and h = 100, net (190, 150) becomes X = 250, Y = 110 on face 1, then longitude 244
// and latitude 91.
QPoint CCubeSphere::NetToLonLat(int32_t x, int32_t y) const
{
    const int32_t e = m_e, h = m_h;
    if (-h <= y && y <= h)
        return {x, RoundToInt(y * kLat)};
    int32_t X = x, Y = y;
    if (h < y && y <= e) {
        if (x < y - h) {
            X = 4 * e - y + h;
            Y = x + h;
        } else if (x > e - y + h) {
            X = y + h;
            Y = e - x + h;
        }
    } else if (-e <= y && y < -h) {
        if (x < -(y + h)) {
            X = y + 4 * e + h;
            Y = -(x + h);
        } else if (x > y + e + h) {
            X = h - y;
            Y = x - e - h;
        }
    } else if (e < y && y <= e + h) {
        if (x > y - h) {
            X = y + h;
            Y = e - x + h;
        } else if (x >= e - y + h) {
            X = 3 * e - x;
            Y = 2 * e - y;
        } else {
            X = 4 * e - y + h;
            Y = x + h;
        }
    } else if (-(e + h) <= y && y < -e) {
        if (x > -(y + h)) {
            X = h - y;
            Y = x - e - h;
        } else if (x >= y + e + h) {
            X = 3 * e - x;
            Y = -y - 2 * e;
        } else {
            X = y + 4 * e + h;
            Y = -(x + h);
        }
    }
    const int32_t a = std::abs(Y);
    // At the pole the longitude has no meaning and the divisor below would be zero.
    if (a == e) {
        X = 0;
    } else {
        // A row at distance a from the equator is only 2 * (e - a) wide in its triangle, so k
        // widens it to the whole face: a = 110 in the example gives 100 / 90. The left half is
        // measured from the slanted side, the right half from the middle line.
        const double k = double(h) / (e - a);
        for (int i = 0; i < 4; ++i) {
            if (i * e <= X && X < i * e + h) {
                X = i * e + RoundToInt((X - i * e - a + h) * k);
                break;
            }
            if (i * e + h <= X && X < (i + 1) * e) {
                X = i * e + h + RoundToInt((X - i * e - h) * k);
                break;
            }
        }
    }
    int32_t lat = e - RoundToInt((e - a) / kLat);
    if (Y < 0)
        lat = -lat;
    return {X, lat};
}

// Runs the steps of NetToLonLat backwards: longitude 244 and latitude 91 with e = 200 and h = 100
// give a = 110, x = 250 on face 1 and the net point (190, 150) again.
QPoint CCubeSphere::LonLatToNet(int32_t X, int32_t Y) const
{
    const int32_t e = m_e, h = m_h;
    const int32_t yb = RoundToInt(Y / kLat);
    if (-h <= yb && yb <= h)
        return {X, yb};
    const int32_t a = RoundToInt((std::abs(Y) - e) * kLat + e);
    const bool south = yb < 0;
    int32_t x = X;
    if (x < 0)
        x += 4 * e;
    if (x > 4 * e)
        x -= 4 * e;
    if (a == e)
        return {h, south ? -e : e};
    const double k = double(e - a) / h;
    int face = -1;
    for (int i = 0; i < 4; ++i) {
        if (i * e <= x && x < i * e + h) {
            x = i * e - h + a + RoundToInt((x - i * e) * k);
            face = i;
            break;
        }
        if (i * e + h <= x && x < (i + 1) * e) {
            x = i * e + h + RoundToInt((x - i * e - h) * k);
            face = i;
            break;
        }
    }
    // Turns the side face's triangle into its place on the polar face, worked out for positive y;
    // the southern sign is put back at the end.
    QPoint out;
    switch (face) {
    case 1:
        out = {e - a + h, x - h};
        break;
    case 2:
        out = {3 * e - x, 2 * e - a};
        break;
    case 3:
        out = {a - h, 4 * e - x + h};
        break;
    default:
        out = {x, a};
        break;
    }
    if (south)
        out.setY(-out.y());
    return out;
}

QPoint CCubeSphere::FollowImage(uint32_t k, int32_t x, int32_t y, int32_t Xs) const
{
    const double E = m_E, H = m_H;
    const int32_t e = m_e;
    switch (k) {
    case 0:
    case 1:
    case 6:
        return {x + 4 * e, y};
    case 2:
    case 4: {
        // Sensors 4 and 5 start at longitude 2e. Moved towards face 1 the image slides along the
        // edge x = e, moved towards face 2 along the outer edge; x and y play no part. With R =
        // 1000 and Xs = 3000, d is -142 and image 4' goes to (1571, -2214).
        const double d = Xs - 2 * e;
        QPoint p = d < 0 ? QPoint(e, RoundToInt(H + E + d)) : QPoint(RoundToInt(e - d), RoundToInt(H + E));
        if (k == 2)
            p.setY(-p.y());
        return p;
    }
    case 3:
    case 5: {
        const double d = Xs - 3 * e;
        QPoint p = d > 0 ? QPoint(0, RoundToInt(H + E - d)) : QPoint(RoundToInt(-d), RoundToInt(H + E));
        if (k == 3)
            p.setY(-p.y());
        return p;
    }
    case 7:
    case 8: {
        QPoint p(e, RoundToInt(Xs - RoundToInt(H + E) + E));
        if (k == 7)
            p.setY(-p.y());
        return p;
    }
    case 9:
    case 10: {
        QPoint p(0, RoundToInt(E - (Xs - RoundToInt(3 * E + H))));
        if (k == 9)
            p.setY(-p.y());
        return p;
    }
    case 11:
    case 12: {
        QPoint p(RoundToInt(H - (Xs - RoundToInt(2 * E + H))), RoundToInt(H + E));
        if (k == 11)
            p.setY(-p.y());
        return p;
    }
    default:
        return {x, y};
    }
}
