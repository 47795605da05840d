// The zone texture of the rotating sphere on its real 1536 x 768 buffer: a zone across the seam is
// painted across it, a zone round a pole as a cap, and no corner, however far outside the sphere,
// writes outside the buffer (the suite also runs under the address sanitizer).
#include "ZoneTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kR = 1000;
const double kPiR = M_PI * kR;
constexpr uint32_t kRed = 0xFF0000FF; // bytes 255, 0, 0, 255

// (longitude in degrees, latitude in degrees) to (longitude arc, shifted latitude arc).
QPoint Deg(double lon, double lat)
{
    return QPoint(int(std::lround(lon / 180 * kPiR)), int(std::trunc(lat / 180 * kPiR + kPiR / 2)));
}

int Column(double lon)
{
    return int(std::lround(lon / 360 * CZoneTexture::kWidth)) % CZoneTexture::kWidth;
}

int Row(double lat)
{
    return int(std::lround((lat + 90) / 180 * CZoneTexture::kHeight));
}

int Count(const CZoneTexture& t, uint32_t value)
{
    int n = 0;
    for (int r = 0; r < CZoneTexture::kHeight; ++r)
        for (int c = 0; c < CZoneTexture::kWidth; ++c)
            n += t.Texel(c, r) == value;
    return n;
}

TEST(ZoneTexture, LayoutAndBackground)
{
    CZoneTexture t(kR);
    EXPECT_EQ(t.Texel(0, 0), CZoneTexture::kBackground);
    const uint8_t* b = t.Bits();
    EXPECT_EQ(b[0], 150);
    EXPECT_EQ(b[1], 150);
    EXPECT_EQ(b[2], 150);
    EXPECT_EQ(b[3], 255);
    EXPECT_EQ(CZoneTexture::TexelOf(0x00FF0000), 0xFFFF0000u); // blue COLORREF: bytes 0, 0, 255, 255
}

TEST(ZoneTexture, ASeamCrossingZoneIsPaintedAcrossTheSeam)
{
    CZoneTexture t(kR);
    t.FillZone(kRed, {Deg(350, -10), Deg(350, 10), Deg(10, -10), Deg(10, 10)}); // diagonal: corners 1-2
    EXPECT_EQ(t.Texel(0, Row(0)), kRed);
    EXPECT_EQ(t.Texel(Column(355), Row(0)), kRed);
    EXPECT_EQ(t.Texel(Column(5), Row(0)), kRed);
    EXPECT_EQ(t.Texel(Column(180), Row(0)), CZoneTexture::kBackground); // not round the sphere
    EXPECT_EQ(t.Texel(Column(20), Row(0)), CZoneTexture::kBackground);
    EXPECT_EQ(t.Texel(0, Row(20)), CZoneTexture::kBackground);
    // About 20 x 20 degrees of texels.
    const int area = Count(t, kRed);
    const double expected = (20.0 / 360 * CZoneTexture::kWidth) * (20.0 / 180 * CZoneTexture::kHeight);
    EXPECT_NEAR(area, expected, expected * 0.1);
    // Its outline crosses the seam too.
    CZoneTexture o(kR);
    o.DrawOutline(CZoneTexture::kOutline, {Deg(350, -10), Deg(350, 10), Deg(10, -10), Deg(10, 10)});
    EXPECT_EQ(o.Texel(0, Row(-10)), CZoneTexture::kOutline);
    EXPECT_EQ(o.Texel(CZoneTexture::kWidth - 1, Row(10)), CZoneTexture::kOutline);
    EXPECT_EQ(o.Texel(Column(180), Row(10)), CZoneTexture::kBackground);
}

// The four upper vertices of the cube: latitude 45 degrees, longitudes 0, 90, 180, 270.
TEST(ZoneTexture, APolarZoneIsACap)
{
    CZoneTexture t(kR);
    const std::vector<QPoint> corners = {Deg(0, 45), Deg(90, 45), Deg(180, 45), Deg(270, 45)};
    EXPECT_TRUE(t.PoleFlag(corners));
    t.FillZone(kRed, corners);
    for (double lon : {0.0, 45.0, 135.0, 200.0, 315.0, 359.0})
        EXPECT_EQ(t.Texel(Column(lon), CZoneTexture::kHeight - 1), kRed) << lon; // the pole row, all round
    EXPECT_EQ(t.Texel(Column(45), Row(60)), kRed);
    EXPECT_EQ(t.Texel(Column(45), Row(30)), CZoneTexture::kBackground);
    EXPECT_EQ(t.Texel(Column(45), 0), CZoneTexture::kBackground); // the other pole untouched
    // The outline: the longest edge is replaced by meridians to the pole.
    CZoneTexture o(kR);
    o.DrawOutline(CZoneTexture::kOutline, corners);
    EXPECT_EQ(o.Texel(Column(0), Row(80)), CZoneTexture::kOutline);
    // A southern cap likewise.
    CZoneTexture s(kR);
    s.FillZone(kRed, {Deg(0, -45), Deg(90, -45), Deg(180, -45), Deg(270, -45)});
    EXPECT_EQ(s.Texel(Column(100), 0), kRed);
    EXPECT_EQ(s.Texel(Column(100), CZoneTexture::kHeight - 1), CZoneTexture::kBackground);
    // Corners on both sides of the equator, or far apart in latitude: no cap.
    EXPECT_FALSE(t.PoleFlag({Deg(0, 45), Deg(90, -45), Deg(180, 45)}));
    EXPECT_FALSE(t.PoleFlag({Deg(0, 10), Deg(90, 45), Deg(180, 45)}));
}

// Corners beyond the poles, longitudes far below 0 and far beyond a turn: every corner is first
// brought onto the sphere (its longitude into one turn, its latitude between the poles), so such a
// zone paints exactly what the same zone with its corners on the sphere paints; columns wrap round
// the seam and rows beyond a pole are left out, never wrapped to the other pole. (The address
// sanitizer build watches that no write leaves the buffer.)
TEST(ZoneTexture, NeverOutOfBounds)
{
    const int big = int(40 * kPiR);
    const int64_t turn = int64_t(std::trunc(2 * kPiR)), pole = int64_t(std::trunc(kPiR));
    const auto onSphere = [&](QPoint p) {
        const int64_t x = ((int64_t(p.x()) % turn) + turn) % turn;
        return QPoint(int(x), int(std::clamp<int64_t>(p.y(), 0, pole)));
    };
    const std::vector<std::vector<QPoint>> zones = {
        {{-big, -big}, {big, big}, {0, big}},
        {{-5000, 100}, {-4000, 3200}, {-4500, -900}},
        {{big, 3000}, {big + 10, 3100}, {big - 10, 3140}, {big, 3141}},
        {{0, 0}, {6283, 0}, {3141, 3141}},
        {{0, 3141}, {1571, 3141}, {3141, 3141}, {4712, 3141}},
        {{-1, -1}, {-1, -1}, {-1, -1}},
    };
    const auto paint = [](CZoneTexture& t, const std::vector<QPoint>& z) {
        t.FillZone(kRed, z);
        t.DrawOutline(CZoneTexture::kOutline, z);
        for (size_t i = 0; i < z.size(); ++i)
            t.DrawLine(kRed, z[i], z[(i + 1) % z.size()]);
    };
    const size_t bytes = size_t(CZoneTexture::kWidth) * CZoneTexture::kHeight * 4;
    for (size_t n = 0; n < zones.size(); ++n) {
        CZoneTexture far(kR), near(kR);
        paint(far, zones[n]);
        std::vector<QPoint> moved;
        for (const QPoint& p : zones[n])
            moved.push_back(onSphere(p));
        paint(near, moved);
        EXPECT_EQ(std::memcmp(far.Bits(), near.Bits(), bytes), 0) << "zone " << n;
        // Each zone but the last (all its corners on one point) paints something.
        if (n + 1 < zones.size())
            EXPECT_LT(Count(far, CZoneTexture::kBackground), CZoneTexture::kWidth * CZoneTexture::kHeight)
                << "zone " << n << " painted nothing";
    }

    // A line three texels wide along the north pole, its ends turns away: the pole's row is
    // painted, the rows beyond it are left out and the south pole's row stays untouched.
    CZoneTexture t(kR);
    t.DrawLine(kRed, Deg(-720, 90), Deg(720 + 90, 90));
    EXPECT_EQ(t.Texel(Column(45), CZoneTexture::kHeight - 1), kRed);
    for (int c = 0; c < CZoneTexture::kWidth; ++c)
        ASSERT_EQ(t.Texel(c, 0), CZoneTexture::kBackground) << c;
}

TEST(ZoneTexture, BuildPaintsTheZonesOnlyInTheEditor)
{
    CZoneTexture t(kR);
    std::vector<CLocalPoint> points = {{0, 0, 0, 0, 0x0000FF}, {1, 0, 785, 0, 0x00FF00},
                                       {2, 0, 785, 785, 0xFF0000}, {3, 0, 0, 785, 0}};
    const std::vector<CTriad> triads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 9}, {0, 2, 9}}}; // the second names no point
    t.Build(points, triads, {}, 1, 2, false, 0);
    EXPECT_EQ(Count(t, CZoneTexture::kBackground), CZoneTexture::kWidth * CZoneTexture::kHeight);
    t.Build(points, triads, {}, 1, 2, true, 0);
    EXPECT_GT(Count(t, kRed), 0);                    // the first corner's colour
    EXPECT_GT(Count(t, CZoneTexture::kOutline), 0);  // the current zone outlined
    t.Build(points, triads, {}, 1, 2, true, 1);      // a current zone that cannot be drawn
    EXPECT_EQ(Count(t, CZoneTexture::kOutline), 0);
}

TEST(ZoneTexture, SegmentsCrossOnlyStrictly)
{
    EXPECT_TRUE(CZoneTexture::SegmentsCross({0, 0}, {10, 10}, {0, 10}, {10, 0}));
    EXPECT_FALSE(CZoneTexture::SegmentsCross({0, 0}, {10, 10}, {10, 10}, {20, 0})); // touching end
    EXPECT_FALSE(CZoneTexture::SegmentsCross({0, 0}, {10, 0}, {0, 5}, {10, 5}));
    // The whole 32-bit range: no product or difference overflows (the undefined-behaviour
    // sanitizer watches).
    constexpr int lo = INT32_MIN + 1, hi = INT32_MAX;
    EXPECT_TRUE(CZoneTexture::SegmentsCross({lo, 0}, {hi, 0}, {0, lo}, {0, hi}));
    EXPECT_TRUE(CZoneTexture::SegmentsCross({lo, lo}, {hi, hi}, {lo, hi}, {hi, lo}));
    EXPECT_FALSE(CZoneTexture::SegmentsCross({lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}));
}

// Coordinates far outside the sphere are brought onto it: a longitude whole turns away is the same
// longitude, a latitude beyond a pole is the pole. A line between longitudes a billion millimetres
// apart costs what a line on the sphere costs and paints what that line paints.
TEST(ZoneTexture, FarCoordinatesAreTakenOnTheSphere)
{
    const int turn = int(std::trunc(2 * kPiR));
    CZoneTexture near(kR), far(kR);
    const int y = int(kPiR / 2);
    near.DrawLine(kRed, {100, y}, {1000000000 % turn, y});
    far.DrawLine(kRed, {100, y}, {1000000000, y});
    EXPECT_EQ(Count(far, kRed), Count(near, kRed));
    EXPECT_LT(Count(far, kRed), CZoneTexture::kWidth * 3);
    const std::vector<QPoint> zone{Deg(10, 10), Deg(40, 10), Deg(25, 40)};
    std::vector<QPoint> shifted;
    for (const QPoint& p : zone)
        shifted.emplace_back(p.x() - 300 * turn, p.y());
    CZoneTexture a(kR), b(kR);
    a.FillZone(kRed, zone);
    b.FillZone(kRed, shifted);
    EXPECT_GT(Count(a, kRed), 0);
    EXPECT_EQ(Count(b, kRed), Count(a, kRed));
    // Stored points at the ends of the 32-bit range (latitudes beyond both poles) build a texture.
    std::vector<CLocalPoint> points = {{0, 0, INT32_MAX, INT32_MAX, 0x0000FF},
                                       {1, 0, INT32_MIN, INT32_MIN, 0x0000FF},
                                       {2, 0, INT32_MAX / 2, INT32_MIN / 2, 0x0000FF}};
    const std::vector<CTriad> triads = {{{0, 1, 2}, {0, 1, 2}}};
    CZoneTexture t(CZoneTexture::kMaxRadius);
    t.Build(points, triads, {}, 1, 1, true, 0);
    EXPECT_GT(Count(t, CZoneTexture::kOutline), 0);
    t.SetRadius(INT32_MAX);
    EXPECT_EQ(t.Radius(), CZoneTexture::kMaxRadius);
}

} // namespace
