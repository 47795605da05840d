// The location model: geometry of the surface models, the grid and its alignment, counting
// located events, relative density levels, clearing and restoring, cell colours and the
// graph-state record.
#include "ModelFixture.h"

#include "common/TextField.h"
#include "location/LocCritData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

std::vector<TAGSurfaceSensor> Sensors(int n)
{
    std::vector<TAGSurfaceSensor> s;
    for (int i = 0; i < n; ++i)
        s.push_back({i, 0, 100 * i, 50, 0x0000FF});
    return s;
}

} // namespace

TEST(Cells3D, CylinderGeometryAndHeads)
{
    struct Case {
        int32_t h1, h2;
        double d1, d2;
    };
    const double R = 0.46875;
    // Shell 2000 mm, radius 500: S = 2, s = 1.875, R = 0.46875.
    const Case cases[] = {
        {0, 0, 0, 0},
        {400, 0, 0, 0},                                            // head height below the radius: flat
        {600, 0, std::sqrt(600.0 * 600 - 500 * 500) * R / 500, 0}, // dished
        {600, 600, std::sqrt(600.0 * 600 - 500 * 500) * R / 500,
         std::sqrt(600.0 * 600 - 500 * 500) * R / 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h1 << " " << c.h2);
        CountingModel m;
        m.SetGraphMode(GRAPH3D_CYLINDER, 0);
        m.ResetPlot(POINT3D_CELLS);
        const auto sensors = Sensors(2);
        ASSERT_TRUE(m.PreparePixel(2000 + 2 * c.h1 + 2 * c.h2, 0, 500, 2, sensors.data(), sensors.size(),
                                   nullptr, 0, 1, 0, 0, 0, 0, c.h1, c.h2, 0));
        EXPECT_NEAR(m.m_fExtent, 1.875, 1e-6);
        EXPECT_NEAR(m.m_dR, R, 1e-6);
        EXPECT_NEAR(m.m_fD1, c.d1, 1e-5);
        EXPECT_NEAR(m.m_fD2, c.d2, 1e-5);
        if (c.d1 > 0) {
            EXPECT_NEAR(m.m_fS1, R / std::sin(2 * std::atan2(R, c.d1)), 1e-5);
        }
        EXPECT_NEAR(m.m_dEZ, 500 * M_PI, 1e-9);
        EXPECT_EQ(m.m_bReady, 1);
        EXPECT_EQ(m.layouts, 1);
        ASSERT_EQ(m.m_arrMarkers.size(), 2u);
        EXPECT_EQ(m.m_arrMarkers[1].nChannel, 2);
        EXPECT_FLOAT_EQ(m.m_arrMarkers[1].r, 1.0f); // COLORREF 0x0000FF is red
        EXPECT_NEAR(m.m_dMarkerSize, 1.0 / 250, 1e-9);
    }
}

TEST(Cells3D, GridAlignment)
{
    struct Case {
        int mode, orientation;
        int32_t a, c, x0;
        int32_t xMin, xMax, cellsX;
    };
    const Case cases[] = {
        // Developed x range -250..1000 with cells of 200: -400, 8 cells, ends at 1200.
        {GRAPH3D_CYLINDER, 0, 1250, 100, 250, -400, 1200, 8},
        {GRAPH3D_CYLINDER, 0, 1000, 100, -50, -200, 1200, 7},
        {GRAPH3D_CONE, 0, 1000, 100, 0, 0, 1200, 6},
        {GRAPH3D_BOTTOM, 0, 300, 100, 0, -400, 600, 5},
    };
    for (const Case& c : cases) {
        CountingModel m;
        m.SetGraphMode(c.mode, c.orientation);
        m.ResetPlot(POINT3D_CELLS);
        const auto sensors = Sensors(1);
        ASSERT_TRUE(m.PreparePixel(c.a, 0, c.c, 1, sensors.data(), 1, nullptr, 0, 1, c.x0, 0, 0, 0, 0, 0, 0));
        EXPECT_EQ(m.m_nXMin, c.xMin);
        EXPECT_EQ(m.m_nXMax, c.xMax);
        EXPECT_EQ(m.m_nCellsX, c.cellsX);
        EXPECT_EQ(m.m_nYMin, -400); // -315 (or -400) on whole cells
        EXPECT_EQ(m.m_nCellsZ, 1);
        EXPECT_EQ(m.m_arrPixels.size(), size_t(m.m_nCellsX) * m.m_nCellsY);
    }
    // No sensors: nothing is set up.
    CountingModel m;
    m.SetGraphMode(GRAPH3D_CYLINDER, 0);
    EXPECT_FALSE(m.PreparePixel(1000, 0, 100, 0, nullptr, 0, nullptr, 0, 1, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(m.m_bReady, 0);
}

TEST(Cells3D, VolumeGridAndCounting)
{
    CountingModel m;
    m.SetGraphMode(GRAPH3D_VOLUME, 0);
    m.ResetPlot(POINT3D_CELLS);
    m.m_Cells.nCellZ = 0; // takes the height
    const TAGVolumeSensor sensors[2] = {{0, 7, 10, 20, 30, 0xFF0000}, {1, 8, 0, 0, 0, 0x00FF00}};
    ASSERT_TRUE(m.PreparePixel(400, 400, 200, 2, nullptr, 0, sensors, 2, 2, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(m.m_Cells.nCellZ, 200);
    EXPECT_EQ(m.m_nXMin, -400);
    EXPECT_EQ(m.m_nCellsX, 7); // -400..800 -> 1200 / 200 + 1
    EXPECT_EQ(m.m_nCellsZ, 4); // -200..400 -> 600 / 200 + 1
    EXPECT_EQ(m.m_arrMarkers[0].nExtra, 7);
    EXPECT_FLOAT_EQ(m.m_arrMarkers[0].z, 30);
    EXPECT_NEAR(m.m_dMarkerSize, 2 * 0.003 * m.m_fExtent, 1e-6);
    m.AddVolumePoint(100, 100, 100);
    m.AddVolumePoint(150, 120, 190);
    m.AddVolumePoint(5000, 0, 0); // outside: ignored
    EXPECT_EQ(m.m_nLocated, 2u);
    EXPECT_EQ(m.m_nMaxCell, 2u);
    EXPECT_EQ(m.scales[2]->m_Data.nTo, 2);
    EXPECT_EQ(m.GetVolumeCellColor(0), m.m_Cells.crLevels[0]); // 2 events: not above the first threshold
}

TEST(Cells3D, SurfaceCountingAndLevelColours)
{
    CountingModel m;
    m.SetGraphMode(GRAPH3D_CYLINDER, 0);
    m.ResetPlot(POINT3D_CELLS);
    const auto sensors = Sensors(1);
    ASSERT_TRUE(m.PreparePixel(2000, 0, 500, 1, sensors.data(), 1, nullptr, 0, 1, 0, 0, 0, 0, 0, 0, 0));
    // With the count thresholds 2, 10, 25, 100, cells of 2, 3, 100 and 101 events are blue,
    // green, orange and red.
    const struct {
        int32_t x, y;
        int events;
        uint32_t colour;
    } cells[] = {{100, 100, 2, 0xFF0000},
                 {500, 100, 3, 0x00FF00},
                 {900, 100, 100, 0x00A5FF},
                 {1300, 100, 101, 0x0000FF}};
    uint32_t index = 0;
    for (const auto& c : cells) {
        for (int i = 0; i < c.events; ++i)
            m.AddLocatedPixel(c.x, c.y, 1);
        EXPECT_EQ(m.GetSurfaceCellColor(index), c.colour);
        index += c.events;
    }
    EXPECT_EQ(m.m_nTotal, 206u);
    EXPECT_EQ(m.m_nMaxCell, 101u);
    EXPECT_EQ(m.m_bRedrawPending, 1);
    m.InvalidateIfPending();
    EXPECT_EQ(m.m_bRedrawPending, 0);
    // Without redraw the event is counted in its cell but not in the total.
    m.AddLocatedPixel(100, 100, 0);
    EXPECT_EQ(m.m_nTotal, 206u);
    EXPECT_EQ(m.m_bRedrawPending, 0);
    m.AddLocatedPixel(100000, 0, 1); // outside the grid
    EXPECT_EQ(m.m_nLocated, 207u);
}

TEST(Cells3D, PercentLevelsCrossThresholds)
{
    struct Case {
        uint32_t before, after;
        bool crosses;
    };
    const Case cases[] = {{35, 45, true}, {41, 49, false}, {45, 35, true}, {70, 71, true}, {69, 70, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " -> " << c.after);
        CountingModel m;
        m.m_Cells.nDensityMode = 2;
        m.m_arrPixels.assign(2, TAGLocal3DPixel{});
        m.m_arrPixels[0].nRaw = c.before;
        m.m_arrPixels[0].nValue = c.before;
        m.m_arrPixels[1].nRaw = 100;
        m.m_arrPixels[1].nValue = 100;
        m.m_nMaxCell = 100;
        m.m_arrPixels[0].nRaw = c.after;
        EXPECT_EQ(m.UpdateCellPercents(), c.crosses);
        EXPECT_EQ(m.m_arrPixels[0].nValue, c.after);
    }
    CountingModel none;
    none.m_Cells.nDensityMode = 1;
    EXPECT_FALSE(none.UpdateCellPercents());
}

TEST(Cells3D, ClearKeepsTheFirstCopyAndRestoreBringsItBack)
{
    CountingModel m;
    m.m_bLocationWnd = 1;
    m.SetGraphMode(GRAPH3D_CYLINDER, 0);
    m.ResetPlot(POINT3D_CELLS);
    const auto sensors = Sensors(1);
    ASSERT_TRUE(m.PreparePixel(2000, 0, 500, 1, sensors.data(), 1, nullptr, 0, 1, 0, 0, 0, 0, 0, 0, 0));
    for (int i = 0; i < 5; ++i)
        m.AddLocatedPixel(100, 100, 1);
    ASSERT_TRUE(m.ClearLocation());
    EXPECT_EQ(m.m_nMaxCell, 0u);
    EXPECT_EQ(m.m_nKeptLocated, 5u);
    m.AddLocatedPixel(100, 100, 1);
    ASSERT_TRUE(m.ClearLocation()); // a second clear keeps the first copy (which counted on)
    uint32_t kept = 0;
    for (const auto& p : m.m_arrKeptPixels)
        kept += p.nValue;
    EXPECT_EQ(kept, 6u);
    m.RestoreLocation();
    EXPECT_EQ(m.m_bKept, 0);
    EXPECT_EQ(m.m_nMaxCell, 6u);
    EXPECT_EQ(m.m_nKeptLocated, 0u);

    // A view that is not a location window neither clears nor restores.
    CountingModel other;
    other.m_arrPixels.assign(1, TAGLocal3DPixel{3, 0, 0, 0, 0, 0, 1});
    EXPECT_FALSE(other.ClearLocation());
    other.m_bKept = 1;
    other.RestoreLocation();
    EXPECT_EQ(other.m_bKept, 1);
    EXPECT_EQ(other.m_arrPixels[0].nValue, 3u);
}

TEST(Cells3D, PointStyleTwoMakesOneCellPerPoint)
{
    CountingModel m;
    m.SetGraphMode(GRAPH3D_CYLINDER, 0);
    m.ResetPlot(POINT3D_POINTS);
    const auto sensors = Sensors(1);
    ASSERT_TRUE(m.PreparePixel(2000, 0, 500, 1, sensors.data(), 1, nullptr, 0, 1, 0, 0, 0, 0, 0, 0, 30));
    EXPECT_EQ(m.m_nZMax, 30 * 30 / 2 + 1);
    EXPECT_TRUE(m.m_arrPixels.empty());
    m.AddLocatedPixel(10, 10, 1);
    m.AddLocatedPixel(20, 10, 1);
    m.AddLocatedPixel(10, 10, 1);
    EXPECT_EQ(m.m_nLocated, 2u);
    ASSERT_EQ(m.m_arrPixels.size(), 2u);
    EXPECT_EQ(m.m_arrPixels[0].nValue, 2u);
    EXPECT_EQ(m.m_arrPixels[1].nValue, 1u);
    EXPECT_EQ(m.m_nTotal, 3u);
    // A located region: its first cell counts the event, the further ones only show; the redraw
    // the event asked for stays asked for.
    m.m_bRedrawPending = 0;
    m.AddLocatedPixel(30, 10, 1);
    m.AddLocatedPixel(30, 20, 0);
    m.AddLocatedPixel(40, 20, 0);
    EXPECT_EQ(m.m_nLocated, 5u);
    EXPECT_EQ(m.m_nTotal, 4u);
    EXPECT_EQ(m.m_bRedrawPending, 1);
}

TEST(Cells3D, GraphStateRoundTripAndLitZones)
{
    CountingModel m;
    TAG3DGraphState s{};
    s.crBack = 0x102030;
    s.nFrameX = 2;
    s.nFrameY = 0;
    s.nFrameZ = 1;
    s.bCellGrid = 1;
    s.crFrame = 0x405060;
    m.ApplyGraphState(s);
    EXPECT_EQ(m.invalidated, 1);
    TAG3DGraphState back{};
    m.GetGraphState(back);
    EXPECT_EQ(std::memcmp(&s, &back, sizeof(s)), 0);
    m.ApplyGraphState(s);
    EXPECT_EQ(m.invalidated, 1); // nothing changed
    EXPECT_FLOAT_EQ(m.m_fBack[0], 0x30 / 255.0f);

    TAGLocCritData a{}, b{};
    m.AddLitZone(&a);
    m.AddLitZone(&b);
    m.RemoveLitZone(&a);
    ASSERT_EQ(m.m_arrLitZones.size(), 1u);
    EXPECT_EQ(m.m_arrLitZones[0], &b);
    m.RemoveLitZone(nullptr);
    EXPECT_TRUE(m.m_arrLitZones.empty());
}

// A lit zone's colour is that of its highest switched-on level its count has passed (the first
// level's while none is passed); its label is its name with the count; a box model shows its slab
// closed on all six faces, a sphere nothing.
TEST(Cells3D, LitZoneShapes)
{
    TAGLocCritData z{};
    CopyWideToAnsi(QStringLiteral("Участок %u событий"), z.szName, int(sizeof z.szName));
    const int32_t x[4] = {100, 300, 300, 100}, y[4] = {100, 100, 400, 400};
    for (int i = 0; i < 4; ++i) {
        z.anDispX[i] = x[i];
        z.anDispY[i] = y[i];
        z.anDispZ[i] = 50;
    }
    z.nThickness = 20;
    zk::zones::ComputeSlab(z);
    z.abAccumOn[0] = z.abAccumOn[2] = 1;
    z.anAccumLevel[0] = 5;
    z.anAccumLevel[1] = 10;
    z.anAccumLevel[2] = 20;
    z.acrAccumColor[0] = 0x01;
    z.acrAccumColor[1] = 0x02;
    z.acrAccumColor[2] = 0x03;
    struct Case {
        uint32_t count, colour;
    };
    const Case cases[] = {{3, 0x01}, {6, 0x01}, {15, 0x01}, {21, 0x03}}; // level 2 is off
    CountingModel m;
    m.SetGraphMode(GRAPH3D_VOLUME, 0);
    C3DGraphModel::SLitZone shape;
    for (const Case& c : cases) {
        z.nAccumCount = c.count;
        ASSERT_TRUE(m.LitZoneShape(z, shape));
        EXPECT_EQ(shape.crColour, c.colour) << c.count;
        EXPECT_EQ(shape.strLabel, QStringLiteral("Участок %1 событий").arg(c.count));
    }
    // Six faces; the lower one at z 40 and the upper one at z 60, each corner where the zone's.
    ASSERT_EQ(shape.quads.size(), 24u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shape.quads[size_t(i)], (std::array<double, 3>{double(x[i]), double(y[i]), 40.0}));
        EXPECT_EQ(shape.quads[size_t(4 + i)], (std::array<double, 3>{double(x[i]), double(y[i]), 60.0}));
    }
    EXPECT_EQ(shape.label, (std::array<double, 3>{60.0, 440.0, 50.0}));
    m.SetGraphMode(GRAPH3D_SPHERE, 0);
    EXPECT_FALSE(m.LitZoneShape(z, shape));
}
