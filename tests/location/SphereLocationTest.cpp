// The sphere: the gore and cube maps with the fold of the cube net into the window's layout, the
// latitude-ring grid, and sources located back by the grid search.
#include "location/SphereGrid.h"
#include "location/SphereMap.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <set>
#include <string>

namespace
{

constexpr double kPi = std::numbers::pi;

TEST(SphereMap, CubeNetOutline)
{
    CSphereMap m;
    m.Setup(2000, 0); // s = 3141.59
    EXPECT_EQ(m.m_nCircumference, 12566);
    EXPECT_EQ(m.m_nHalfFace, 1571);
    EXPECT_EQ(m.m_nFace, 3142);
    const struct {
        int32_t x, y;
        int on;
    } cases[] = {
        {3141, 4712, 1}, {3141, -4712, 1}, {3141, 4713, 0}, // first face reaches 1.5 s
        {3142, 1570, 1}, {3142, 1571, 0},                   // beyond it only the belt
        {0, 0, 1},       {-1, 0, 0},       {12566, 0, 1},   {12567, 0, 0}, {9000, -1570, 1}, {9000, 1571, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.IsOnScheme({c.x, c.y}), c.on) << c.x << " " << c.y;
}

TEST(SphereMap, GoreOutline)
{
    CSphereMap m;
    m.Setup(2000, 4);
    const double s = 2000 * kPi / 2, w = m.m_dGoreWidth;
    EXPECT_NEAR(w, s, 1e-9);
    // The arcs pass through both poles and the equator corners.
    EXPECT_NEAR(std::sqrt(m.m_dArcRadius * m.m_dArcRadius - s * s), m.m_dArcOffset, 1e-6);
    EXPECT_NEAR(m.m_dArcRadius - m.m_dArcOffset, w / 2, 1e-6);
    const int32_t mid = RoundToInt(w / 2), S = int32_t(s);
    const struct {
        int32_t x, y;
        int on;
    } cases[] = {
        {0, 0, 1},
        {0, S, 1},
        {0, S + 1, 0}, // X = 0 reaches the poles
        {mid, 0, 1},
        {mid, S, 1},
        {mid + 5, S, 0}, // a gore narrows to its poles
        {1, 0, 1},
        {int32_t(w) - 1, 0, 1}, // full width at the equator
        {mid + int32_t(w), -S, 1},
        {int32_t(3.5 * w), 0, 1},
        {int32_t(4 * w) + 1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m.IsOnScheme({c.x, c.y}), c.on) << c.x << " " << c.y;
}

TEST(SphereMap, FoldIntoDisplay)
{
    CSphereMap m;
    m.Setup(2000, 0);
    const int32_t C = 12566, a = 1571, S = 3142;
    const struct {
        ZPOINT in, out;
    } cases[] = {
        {{100, 0}, {100, 0}},
        {{-100, 0}, {C - 100, 0}}, // wrapped into the belt
        {{C + 100, 10}, {100, 8}},
        {{500, a}, {500, RoundToInt(a * 0.82843)}}, // the belt's edges
        {{500, -a}, {500, -RoundToInt(a * 0.82843)}},
        {{a, S}, {a, S}}, // the poles of the folded layout
        {{a, -S}, {a, -S}},
    };
    for (const auto& c : cases) {
        const ZPOINT p = m.MapToDisplay(c.in);
        EXPECT_EQ(p.x, c.out.x) << c.in.x << " " << c.in.y;
        EXPECT_EQ(p.y, c.out.y) << c.in.x << " " << c.in.y;
    }
    // Every point of the net lands inside the layout: X in [0, C], |Y| up to S; the four
    // triangles of the top face go to the four side faces.
    int faces[4] = {};
    for (int32_t x = 0; x <= S; x += 97)
        for (int32_t y = a + 1; y <= S + a; y += 89) {
            const ZPOINT p = m.MapToDisplay({x, y});
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, C);
            EXPECT_GT(p.y, 0);
            EXPECT_LE(p.y, S);
            ++faces[std::min(3, p.x / S)];
        }
    for (int f : faces)
        EXPECT_GT(f, 0);
    // The gore map is shown as it is.
    m.Setup(2000, 6);
    EXPECT_EQ(m.MapToDisplay({-100, 4000}).x, -100);
}

std::array<double, 3> Unit(double lat, double lon)
{
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double Angle(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return std::acos(std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0));
}

TEST(SphereGrid, RingsAndNeighbours)
{
    CSphereGrid g;
    // A cell of a quarter circumference or more: pole, equator, pole.
    ASSERT_TRUE(g.Init(1000, 1600, 3, 3300, {}, 100));
    EXPECT_EQ(g.RingCount(), 3);
    EXPECT_EQ(g.RingCells(0), 1);
    EXPECT_EQ(g.RingCells(2), 1);
    EXPECT_EQ(g.RingCells(1), 4); // ceil(2 pi / 1.6)

    ASSERT_TRUE(g.Init(1000, 50, 3, 3300, {}, 100));
    const int32_t T = g.RingCount();
    EXPECT_EQ(T, 2 * 32 + 1);
    EXPECT_NEAR(g.Colatitude(T - 1), kPi, 1e-12);
    CSphereGrid::Cell nb[10];
    // A pole touches every cell of its neighbouring ring, and those cells touch the pole.
    const int32_t n = g.CellNeighbours({0, 0}, nb);
    EXPECT_EQ(n, g.RingCells(1));
    for (int32_t k = 0; k < g.RingCells(1); ++k) {
        CSphereGrid::Cell back[10];
        const int32_t m = g.CellNeighbours({1, k}, back);
        EXPECT_TRUE(std::any_of(back, back + m, [](auto c) { return c.ring == 0 && c.cell == 0; }));
    }
    // An equator cell: two along the ring, and three or four on each side ring, wrapping.
    const int32_t eq = (T - 1) / 2, cells = g.RingCells(eq);
    const int32_t m = g.CellNeighbours({eq, 0}, nb);
    EXPECT_GE(m, 8);
    EXPECT_EQ(nb[0].cell, 1);
    EXPECT_EQ(nb[1].cell, cells - 1);
    for (int32_t i = 2; i < m; ++i)
        EXPECT_EQ(std::abs(nb[i].ring - eq), 1);

    EXPECT_FALSE(g.Init(0, 50, 3, 3300, {}, 100));
    EXPECT_FALSE(g.Init(1000, 0, 3, 3300, {}, 100));
}

// Eight sensors on a sphere of 4 m diameter (two belts of four), exact arrival times at 3000 m/s,
// the fastest wave taken 2 % faster and cells of 20 mm. The region of agreeing cells spans a few
// centimetres around the source; its centre is within 25 mm of it.
TEST(SphereGrid, SourcesLocatedBack)
{
    const double R = 2000, V = 3.0;
    std::vector<CLocalPoint3D> sensors;
    for (double lat : {-0.6, 0.6})
        for (int k = 0; k < 4; ++k) {
            const double lon = k * kPi / 2 + (lat > 0 ? kPi / 4 : 0);
            sensors.push_back({k, 0, RoundToInt(lon * R), RoundToInt(lat * R), 0, 0});
        }
    CSphereGrid g;
    ASSERT_TRUE(g.Init(R, 20, V, 3060, sensors, 10000));
    const struct {
        double lat, lon;
    } sources[] = {{0.1, 0.3}, {-0.4, 2.0}, {0.9, 4.0}, {0.0, 5.9}, {-1.2, 1.0}};
    double worst = 0;
    for (const auto& src : sources) {
        const auto sv = Unit(src.lat, src.lon);
        std::vector<std::pair<double, int>> arrivals;
        for (size_t i = 0; i < sensors.size(); ++i) {
            const auto v = Unit(sensors[i].nY / R, sensors[i].nX / R);
            arrivals.push_back({Angle(sv, v) * R / V, int(i)});
        }
        std::sort(arrivals.begin(), arrivals.end());
        std::vector<CSphereGrid::Hit> hits;
        for (const auto& [t, s] : arrivals)
            hits.push_back({t - arrivals[0].first, s, 0});
        CSphereGrid::Result r;
        ASSERT_EQ(g.LocateOnGrid(hits.data(), int32_t(hits.size()), &r), 1) << src.lat << " " << src.lon;
        const double err = Angle(sv, Unit(r.y / R, r.x / R)) * R;
        worst = std::max(worst, err);
        EXPECT_LT(err, 25) << src.lat << " " << src.lon;
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x, RoundToInt(2 * kPi * R));
        for (const auto& h : hits)
            EXPECT_NEAR(
                h.distM * 1000,
                Angle(sv, Unit(sensors[size_t(h.sensor)].nY / R, sensors[size_t(h.sensor)].nX / R)) * R, 30);
    }
    RecordProperty("worst_error_mm", int(std::ceil(worst)));

    // Times no point of the sphere can explain: nothing located.
    std::vector<CSphereGrid::Hit> bad = {{0, 0, 0}, {0, 4, 0}, {5000, 1, 0}};
    CSphereGrid::Result r;
    EXPECT_EQ(g.LocateOnGrid(bad.data(), 3, &r), 0);
    // A region larger than the largest area is not located.
    ASSERT_TRUE(g.Init(R, 20, V, 3060, sensors, 3));
    const auto sv = Unit(0.1, 0.3);
    std::vector<CSphereGrid::Hit> hits;
    for (size_t i = 0; i < 3; ++i)
        hits.push_back({Angle(sv, Unit(sensors[i].nY / R, sensors[i].nX / R)) * R / V, int32_t(i), 0});
    const double t0 = std::min({hits[0].time, hits[1].time, hits[2].time});
    for (auto& h : hits)
        h.time -= t0;
    EXPECT_EQ(g.LocateOnGrid(hits.data(), 3, &r), 0);
}

} // namespace

namespace
{

// The plain search: the descent with CellMisfit from the first hit's sensor and the growth of the
// agreeing cells around it. The search over the tables must take the same path and find the same
// cell and region.
void ExpectThePlainSearch(CSphereGrid& g, std::vector<CSphereGrid::Hit> hits, int32_t capacity,
                          const std::string& what)
{
    const int32_t n = int32_t(hits.size());
    std::vector<CSphereGrid::Cell> path;
    const CSphereGrid::Cell best = g.DescendToBestCell(hits.data(), n, &path);
    std::vector<CSphereGrid::Cell> region;
    bool full = false;
    if (!(g.CellMisfit(best, hits.data(), n) > 0)) {
        std::set<std::pair<int32_t, int32_t>> seen = {{best.ring, best.cell}};
        region.push_back(best);
        CSphereGrid::Cell nb[10];
        for (size_t head = 0; head < region.size() && !full; ++head) {
            const int32_t k = g.CellNeighbours(region[head], nb);
            for (int32_t i = 0; i < k && !full; ++i) {
                if (seen.count({nb[i].ring, nb[i].cell}) || g.CellMisfit(nb[i], hits.data(), n) > 0)
                    continue;
                seen.insert({nb[i].ring, nb[i].cell});
                if (int32_t(region.size()) >= capacity)
                    full = true;
                else
                    region.push_back(nb[i]);
            }
        }
    }

    CSphereGrid::Result r;
    const int located = g.LocateOnGrid(hits.data(), n, &r);
    EXPECT_EQ(located, !region.empty() && !full ? 1 : 0) << what;
    // The same path, not only the same end.
    ASSERT_EQ(g.Descent().size(), path.size()) << what;
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_EQ(g.Descent()[i].ring, path[i].ring) << what << " step " << i;
        EXPECT_EQ(g.Descent()[i].cell, path[i].cell) << what << " step " << i;
    }
    if (region.empty())
        return;
    ASSERT_GE(g.RegionLength(), 1) << what;
    EXPECT_EQ(g.Region()[0].ring, best.ring) << what;
    EXPECT_EQ(g.Region()[0].cell, best.cell) << what;
    if (full)
        return;
    ASSERT_EQ(g.RegionLength(), int32_t(region.size())) << what;
    for (size_t i = 0; i < region.size(); ++i) {
        EXPECT_EQ(g.Region()[i].ring, region[i].ring) << what << " " << i;
        EXPECT_EQ(g.Region()[i].cell, region[i].cell) << what << " " << i;
    }
}

// The same, with each width of vectors the processor has (up to widest); the widest is left in use.
void ExpectThePlainSearchAtEveryWidth(CSphereGrid& g, const std::vector<CSphereGrid::Hit>& hits, int32_t widest,
                                      const std::string& what)
{
    for (const int32_t bits : {128, 256, 512}) {
        if (bits > widest)
            continue;
        CSphereGrid::UseVectorBits(bits);
        ExpectThePlainSearch(g, hits, 10000, what + " " + std::to_string(bits));
    }
    CSphereGrid::UseVectorBits(widest);
}

} // namespace

// The search over the tables finds the cell and the region of the plain search, for exact and
// disturbed times, tolerances, events with some hits missing and a full region table.
TEST(SphereGrid, TheSearchFindsTheCellAndRegionOfThePlainSearch)
{
    const double R = 1500, V = 3.1;
    std::vector<CLocalPoint3D> sensors;
    for (double lat : {-0.7, 0.1, 0.8})
        for (int k = 0; k < 3; ++k)
            sensors.push_back({k, 0, RoundToInt((k * 2.1 + lat) * R), RoundToInt(lat * R), (k % 2) * 25, 0});
    // A largest area beyond the grid's cells (a file may give any) is as good as no limit.
    for (const int32_t capacity : {10000, 6, 50000000}) {
        CSphereGrid g;
        ASSERT_TRUE(g.Init(R, 25, V, 3500, sensors, capacity));
        int64_t cells = 0;
        for (int32_t r = 0; r < g.RingCount(); ++r)
            cells += g.RingCells(r);
        EXPECT_LE(int64_t(g.Region().size()), std::min<int64_t>(capacity, cells));
        for (int e = 0; e < 24; ++e) {
            const auto sv = Unit(-1.3 + 0.11 * e, 0.7 * e);
            std::vector<std::pair<double, int>> arrivals;
            for (size_t i = 0; i < sensors.size(); ++i) {
                if (e % 3 == 1 && i % 4 == 2)
                    continue; // not heard
                const auto v = Unit(sensors[i].nY / R, sensors[i].nX / R);
                arrivals.push_back(
                    {Angle(sv, v) * R / V + (e % 2 ? 0.7 * std::sin(3.0 * i + e) : 0), int(i)});
            }
            std::sort(arrivals.begin(), arrivals.end());
            std::vector<CSphereGrid::Hit> hits;
            for (const auto& [t, s] : arrivals)
                hits.push_back({t - arrivals[0].first, s, 0});
            ExpectThePlainSearch(g, hits, capacity, std::to_string(e));
        }
        EXPECT_LE(int64_t(g.Region().size()), std::min<int64_t>(capacity, cells));
    }
}

// Two sensors heard at once: every cell on their bisecting great circle agrees, a region of many
// thousand cells, which the search grows its queue for and finds whole, in the plain search's order.
TEST(SphereGrid, ARegionOfManyThousandCellsIsFoundWhole)
{
    const double R = 2000, V = 3.0;
    const std::vector<CLocalPoint3D> sensors = {{0, 0, 0, 0, 0, 0}, {1, 0, RoundToInt(kPi / 2 * R), 0, 0, 0}};
    CSphereGrid g;
    ASSERT_TRUE(g.Init(R, 10, V, 3060, sensors, 1000000));
    ExpectThePlainSearch(g, {{0, 0, 0}, {0, 1, 0}}, 1000000, "bisector");
    EXPECT_GT(g.RegionLength(), 10000);
}

namespace
{

void ExpectThePlainSearchOnRandomEvents(int events)
{
    std::mt19937 rng(56);
    std::uniform_real_distribution<double> u(0, 1);
    std::normal_distribution<double> noise(0, 1);
    int done = 0;
    for (int setup = 0; done < events; ++setup) {
        const double R = 800 + 2000 * u(rng), V = 2.8 + 0.5 * u(rng);
        const double high = setup % 5 == 4 ? V * 1000 * 0.98 : V * 1000 * (1 + 0.2 * u(rng));
        const double cell = 15 + 60 * u(rng);
        const int32_t capacity = setup % 4 == 3 ? 4 : 100000;
        std::vector<CLocalPoint3D> sensors;
        const int S = 3 + int(u(rng) * 10);
        for (int k = 0; k < S; ++k)
            sensors.push_back({k, 0, RoundToInt(u(rng) * 2 * kPi * R), RoundToInt((u(rng) * 2.8 - 1.4) * R),
                               u(rng) < 0.3 ? int32_t(u(rng) * 40) : 0, 0});
        CSphereGrid g;
        ASSERT_TRUE(g.Init(R, cell, V, high, sensors, capacity)) << setup;
        for (int e = 0; e < 50 && done < events; ++e, ++done) {
            const auto sv = Unit(u(rng) * 2.8 - 1.4, u(rng) * 2 * kPi);
            const double jitter = e % 3 == 0 ? 0 : 3 * u(rng);
            std::vector<std::pair<double, int>> arrivals;
            for (int i = 0; i < S; ++i) {
                if (e % 4 == 1 && u(rng) < 0.3)
                    continue;
                double t = Angle(sv, Unit(sensors[size_t(i)].nY / R, sensors[size_t(i)].nX / R)) * R / V +
                           jitter * noise(rng);
                if (e % 17 == 16)
                    t = u(rng) * 3000;
                arrivals.push_back({t, i});
            }
            if (arrivals.empty())
                continue;
            std::sort(arrivals.begin(), arrivals.end());
            std::vector<CSphereGrid::Hit> hits;
            for (const auto& [t, s] : arrivals)
                hits.push_back({t - arrivals[0].first, s, 0});
            ExpectThePlainSearch(g, hits, capacity, std::to_string(setup) + "/" + std::to_string(e));
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

} // namespace

// The same on random set-ups and events: cell sizes, speeds (also a fastest wave slower than the
// surface wave), tolerances, 3 to 12 sensors of which some are not heard, times disturbed or
// nonsense; with each width of vectors the processor has for the bounds of the sums.
// ZK_SPHERE_RANDOM_EVENTS sets the number of events (a long run: 100000).
TEST(SphereGrid, TheSearchFindsThePlainSearchOnRandomEvents)
{
    const char* env = std::getenv("ZK_SPHERE_RANDOM_EVENTS");
    const int events = env ? std::max(1, std::atoi(env)) : 300;
    const int32_t widest = CSphereGrid::UseVectorBits(512);
    for (const int32_t bits : {128, 256, 512}) {
        if (bits > widest)
            continue;
        SCOPED_TRACE(std::to_string(bits) + "-bit vectors");
        EXPECT_EQ(CSphereGrid::UseVectorBits(bits), bits);
        ExpectThePlainSearchOnRandomEvents(events);
    }
    CSphereGrid::UseVectorBits(widest);
}

// Hit times at which the intervals of the best cell just touch (the cell agrees) and one unit of
// rounding later in one hit's time (it does not). The bounds from the float rows cannot tell these
// apart; the search must still find the plain search's cell and region, with each width of
// vectors.
TEST(SphereGrid, TouchingIntervalsAreDecidedExactly)
{
    const double R = 2000, V = 3.0;
    std::vector<CLocalPoint3D> sensors;
    for (double lat : {-0.6, 0.6})
        for (int k = 0; k < 4; ++k) {
            const double lon = k * kPi / 2 + (lat > 0 ? kPi / 4 : 0);
            sensors.push_back({k, 0, RoundToInt(lon * R), RoundToInt(lat * R), k == 1 ? 15 : 0, 0});
        }
    CSphereGrid g;
    ASSERT_TRUE(g.Init(R, 20, V, 3060, sensors, 10000));
    const int32_t widest = CSphereGrid::UseVectorBits(512);
    int touching = 0;
    for (const double lat : {0.1, -0.4, 0.9, 0.0, -1.2})
        for (int32_t k = 1; k < int32_t(sensors.size()); ++k) {
            const auto sv = Unit(lat, 1.7 * lat + 0.3);
            std::vector<std::pair<double, int>> arrivals;
            for (size_t i = 0; i < sensors.size(); ++i)
                arrivals.push_back({Angle(sv, Unit(sensors[i].nY / R, sensors[i].nX / R)) * R / V, int(i)});
            std::sort(arrivals.begin(), arrivals.end());
            std::vector<CSphereGrid::Hit> hits;
            for (const auto& [t, s] : arrivals)
                hits.push_back({t - arrivals[0].first, s, 0});
            const int32_t n = int32_t(hits.size());
            const CSphereGrid::Cell best = g.DescendToBestCell(hits.data(), n);
            auto misfitAt = [&](double t) {
                std::vector<CSphereGrid::Hit> moved = hits;
                moved[size_t(k)].time = t;
                return g.CellMisfit(best, moved.data(), n);
            };
            double lo = hits[size_t(k)].time, step = 1;
            if (misfitAt(lo) > 0)
                continue;
            while (!(misfitAt(lo + step) > 0) && step < 1e4)
                step *= 2;
            double hi = lo + step;
            if (!(misfitAt(hi) > 0))
                continue;
            for (;;) {
                const double mid = lo + (hi - lo) / 2;
                if (!(mid > lo && mid < hi))
                    break;
                (misfitAt(mid) > 0 ? hi : lo) = mid;
            }
            ++touching;
            for (const double t : {lo, hi}) {
                hits[size_t(k)].time = t;
                ExpectThePlainSearchAtEveryWidth(g, hits, widest, std::to_string(lat) + " " + std::to_string(k));
            }
        }
    CSphereGrid::UseVectorBits(widest);
    EXPECT_GE(touching, 20);
}

// Hit times at which two neighbours the descent compares have misfits a unit of rounding apart
// (one hit's time moved until the better of the two changes): the bounds of the sums cannot order
// them, the search must still take the plain search's path, with each width of vectors.
TEST(SphereGrid, NearlyEqualNeighboursAreComparedExactly)
{
    const double R = 2000, V = 3.0;
    std::vector<CLocalPoint3D> sensors;
    for (double lat : {-0.6, 0.6})
        for (int k = 0; k < 4; ++k) {
            const double lon = k * kPi / 2 + (lat > 0 ? kPi / 4 : 0);
            sensors.push_back({k, 0, RoundToInt(lon * R), RoundToInt(lat * R), 0, 0});
        }
    CSphereGrid g;
    ASSERT_TRUE(g.Init(R, 20, V, 3060, sensors, 10000));
    const int32_t widest = CSphereGrid::UseVectorBits(512);
    int nearlyEqual = 0;
    for (const double lat : {0.1, -0.4, 0.9, 0.0, -1.2, 0.5}) {
        const auto sv = Unit(lat, 2.3 * lat + 0.7);
        std::vector<std::pair<double, int>> arrivals;
        for (size_t i = 0; i < sensors.size(); ++i)
            arrivals.push_back({Angle(sv, Unit(sensors[i].nY / R, sensors[i].nX / R)) * R / V, int(i)});
        std::sort(arrivals.begin(), arrivals.end());
        std::vector<CSphereGrid::Hit> event;
        for (const auto& [t, s] : arrivals)
            event.push_back({t - arrivals[0].first, s, 0});
        const int32_t n = int32_t(event.size());
        // The plain descent's steps: at each, the two best neighbours better than the cell.
        std::vector<std::pair<CSphereGrid::Cell, CSphereGrid::Cell>> contenders;
        CSphereGrid::Cell best = g.Sensors()[size_t(event[0].sensor)].cell;
        double x = g.CellMisfit(best, event.data(), n);
        for (;;) {
            CSphereGrid::Cell nb[10];
            const int32_t k = g.CellNeighbours(best, nb);
            int32_t first = -1, second = -1;
            double m[10];
            for (int32_t i = 0; i < k; ++i) {
                m[i] = g.CellMisfit(nb[i], event.data(), n);
                if (!(m[i] < x))
                    continue;
                if (first < 0 || m[i] < m[first]) {
                    second = first;
                    first = i;
                } else if (second < 0 || m[i] < m[second]) {
                    second = i;
                }
            }
            if (first < 0)
                break;
            if (second >= 0)
                contenders.push_back({nb[first], nb[second]});
            best = nb[first];
            x = m[first];
        }
        for (size_t step = 0; step < contenders.size(); step += 3) {
            const auto [a, b] = contenders[step];
            const size_t k = 1 + step % size_t(n - 1);
            auto gap = [&](double t) {
                std::vector<CSphereGrid::Hit> moved = event;
                moved[k].time = t;
                return g.CellMisfit(a, moved.data(), n) - g.CellMisfit(b, moved.data(), n);
            };
            double lo = event[k].time, hi = lo;
            for (double d = 0.25; d < 64 && !(gap(hi) > 0); d *= 2)
                for (const double t : {lo + d, lo - d})
                    if (gap(t) > 0) {
                        hi = t;
                        break;
                    }
            if (!(gap(hi) > 0) || gap(lo) > 0)
                continue;
            for (;;) {
                const double mid = lo + (hi - lo) / 2;
                if (mid == lo || mid == hi)
                    break;
                (gap(mid) > 0 ? hi : lo) = mid;
            }
            std::vector<CSphereGrid::Hit> hits = event;
            hits[k].time = lo;
            ++nearlyEqual;
            ExpectThePlainSearchAtEveryWidth(g, hits, widest, std::to_string(lat) + " " + std::to_string(step));
        }
    }
    CSphereGrid::UseVectorBits(widest);
    EXPECT_GE(nearlyEqual, 20);
}
