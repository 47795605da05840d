// A location group's 3-D model window, through the location manager: made with its group, it goes
// on the group's page with the group's other windows and is shown there at once; at every restart
// the group sets its model up from its own geometry: the cylinder's length, radius and head
// lengths with its sensors as set up (whatever the orientation), the cone's rims, the sphere's
// gores, a head without depth, and the arbitrary antenna's cell size with its heads' depths. The
// arbitrary antenna's windows show every sensor and every located cell where it stands on the vessel
// or the sphere, and count each located region as one event. A 3-D picture shows its box and its
// sensors without cells, and is set up anew at every restart.
#include "Loc3DWindowsEnv.h"
#include "tests/location/VesselScenes.h"
#include "tests/kernel/BoxRecorder.h"

#include "common/TextField.h"
#include "location/LGroup.h"
#include "location/LocCritData.h"
#include "location/LocSetupData.h"
#include "location/LocalMan.h"
#include "views/MyWnd.h"
#include "views3d/3DGraphWnd.h"
#include "views3d/3DLocalWnd.h"
#include "views3d/LocGroup3DWindows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace
{

class LocGroup3DWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        env.channels = 16;
    }
    void TearDown() override
    {
        man.reset();
        EXPECT_EQ(boxes.texts, QStringList{}); // no message, none waits for a person
    }
    // A location of the groups opened from its settings file (pages: the manager's count).
    void Open(std::vector<CGroup> groups)
    {
        CLocSetupData setup(1, 0, {QStringLiteral("One")}, &env);
        setup.m_nSystemChannels = env.channels;
        setup.m_pGroups = std::move(groups);
        const QString path = dir.filePath(QStringLiteral("loc.lfg"));
        ASSERT_EQ(setup.SaveFile(path), 1);
        ASSERT_EQ(man->OpenLocation(path, 0), 1);
    }

    BoxRecorder boxes;
    QTemporaryDir dir;
    loctest::C3DWindowsEnv env;
    std::unique_ptr<CLocalMan> man = std::make_unique<CLocalMan>(env);
};

// A box located in space, on the second of two pages.
CGroup Box()
{
    CGroup r;
    r.m_nType = LOC_TYPE_VOLUME;
    r.m_strName = QStringLiteral("Box");
    r.m_nLength = 1000;
    r.m_nWidth = 800;
    r.m_nHeight = 600;
    r.m_nChannels = 4;
    r.m_aPoints3D = {{0, 0, 0, 0, 0, 0}, {1, 0, 1000, 0, 0, 0}, {2, 0, 0, 800, 0, 0}, {3, 0, 0, 0, 600, 0}};
    r.m_nPage = 1;
    return r;
}

TEST_F(LocGroup3DWindows, AVolumetricGroupsWindowIsShownOnItsPageOnceMade)
{
    man->SetPages(2, {QStringLiteral("One"), QStringLiteral("Two")}, 0);
    Open({Box()});
    ASSERT_EQ(env.groups.size(), 1u);
    C3DLocalWnd* w = env.groups[0]->ModelWnd();
    ASSERT_NE(w, nullptr);
    // In the frame's list, one of the group's windows, on the group's page only, and shown.
    EXPECT_EQ(std::count(env.listed.begin(), env.listed.end(), w), 1);
    EXPECT_EQ(man->FindGroupWindow(w), 0);
    EXPECT_EQ(w->IsOnPage(1), UINT(SW_SHOWNORMAL));
    EXPECT_EQ(w->IsOnPage(0), 0u);
    ASSERT_NE(w->Frame(), nullptr);
    EXPECT_TRUE(w->Frame()->isVisible());
    // The box set up as the model.
    EXPECT_EQ(w->m_nSchemeKind, LOC_TYPE_VOLUME);
    EXPECT_EQ(w->m_nLength, 1000u);
    EXPECT_EQ(w->m_nWidth, 800u);
    EXPECT_EQ(w->m_nRadius, 600u);
    EXPECT_EQ(w->m_nSensors, 4u);
    EXPECT_EQ(w->m_arrPoints3D.size(), 4u);

    // The other page hides it, its own shows it again; the group goes with its window.
    man->SetCurrentPage(0, 1);
    w->SetCurPage(0);
    EXPECT_FALSE(w->Frame()->isVisible());
    w->SetCurPage(1);
    EXPECT_TRUE(w->Frame()->isVisible());
    man->CloseLocation();
    EXPECT_TRUE(env.listed.empty());
}

// The 3-D picture of a tank of 30 x 20 x 10 m with four sensors, after a box group (a probe of
// 3 x 2 x 1 m) whose one zone is shown as a section of the picture.
std::vector<CGroup> TankPicture()
{
    CGroup box;
    box.m_nType = LOC_TYPE_VOLUME;
    box.m_strName = QStringLiteral("Probe");
    box.m_nLength = 3000;
    box.m_nWidth = 2000;
    box.m_nHeight = 1000;
    box.m_nChannels = 4;
    box.m_aPoints3D = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 3000, 0, 0, 0}, {2, 0, 0, 2000, 0, 0}, {3, 0, 0, 0, 1000, 0}};
    TAGLocCritData z{};
    zk::zones::InitDefaults(z, 1);
    CopyWideToAnsi(QStringLiteral("Днище %u"), z.szName, int(sizeof z.szName));
    const int32_t x[4] = {1000, 2000, 2000, 1000}, y[4] = {500, 500, 1500, 1500};
    for (int i = 0; i < 4; ++i) {
        z.anDispX[i] = x[i];
        z.anDispY[i] = y[i];
        z.anDispZ[i] = 500;
    }
    z.nThickness = 200;
    zk::zones::ComputeSlab(z);
    box.m_bLocCriterion = 1;
    box.m_pZoneRecs = {z};
    CGroup picture;
    picture.m_nType = LOC_TYPE_PICTURE;
    picture.m_strName = QStringLiteral("Tank");
    picture.m_nAntenna = 0; // in 3-D
    picture.m_nLength = 30000;
    picture.m_nWidth = 20000;
    picture.m_nHeight = 10000;
    picture.m_nCutoffZone = 0x203040; // its background colour
    picture.m_nSensorSize = 5;
    picture.m_nChannels = 4;
    picture.m_aPoints3D = {{0, 0, 0, 0, 0, 0x00FFFF},
                           {1, 0, 30000, 0, 0, 0x00FF00},
                           {2, 0, 0, 20000, 0, 0xFF00FF},
                           {3, 0, 15000, 10000, 10000, 0xFFFF00}};
    return {box, picture};
}

// A 3-D picture of a large tank: its one window shows the tank's box with every sensor where it stands,
// in its colour and with its channel, on the picture's background, and the sections lit in it; it
// lays no grid of cells over the box (the picture counts no events). A new measurement sets the
// model up again: the sections lit before are put out.
TEST_F(LocGroup3DWindows, APictureShowsItsBoxWithoutCellsAndIsSetUpAtEveryRestart)
{
    const std::vector<CGroup> groups = TankPicture();
    Open(groups);
    ASSERT_EQ(env.groups.size(), 2u);
    C3DLocalWnd* w = env.groups[1]->ModelWnd();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(man->FindGroupWindow(w), 1);
    // Its one window (a picture shown in 2-D would have its location map instead).
    EXPECT_EQ(env.groups[1]->Map(), nullptr);
    EXPECT_EQ(env.groups[1]->Windows(), std::vector<CMyWnd*>{w});
    EXPECT_EQ(w->m_nSchemeKind, LOC_TYPE_PICTURE);
    EXPECT_EQ(w->m_nPointStyle, POINT3D_POINTS);
    C3DGraphWnd* g = w->Graph();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_bReady, 1);
    EXPECT_EQ(g->m_nPointStyle, POINT3D_POINTS);
    EXPECT_TRUE(g->m_arrPixels.empty());
    EXPECT_EQ(g->m_arrPixels.capacity(), 0u);
    // The box: length along X, width along Y, height along Z, on the picture's background.
    EXPECT_EQ(g->m_nGraphMode, GRAPH3D_VOLUME);
    EXPECT_EQ(g->m_dEX, 30000);
    EXPECT_EQ(g->m_dEY, 20000);
    EXPECT_EQ(g->m_dEZ, 10000);
    EXPECT_EQ(g->m_crBack, 0x203040u);
    const double diagonal = std::sqrt(30000.0 * 30000 + 20000.0 * 20000 + 10000.0 * 10000);
    EXPECT_NEAR(g->m_dMarkerSize, 5 * 0.003 * diagonal, 1e-3 * diagonal);
    const std::vector<CLocalPoint3D>& sensors = groups[1].m_aPoints3D;
    ASSERT_EQ(g->m_arrMarkers.size(), sensors.size());
    for (size_t i = 0; i < sensors.size(); ++i) {
        const TAGSensorMarker& m = g->m_arrMarkers[i];
        const CLocalPoint3D& p = sensors[i];
        EXPECT_EQ((std::array<float, 3>{m.x, m.y, m.z}),
                  (std::array<float, 3>{float(p.nX), float(p.nY), float(p.nZ)}))
            << "sensor " << i;
        EXPECT_EQ(m.nChannel, p.nChannel + 1);
        EXPECT_EQ((std::array<float, 3>{m.r, m.g, m.b}),
                  (std::array<float, 3>{float(p.nColor & 0xFF) / 255, float((p.nColor >> 8) & 0xFF) / 255,
                                        float((p.nColor >> 16) & 0xFF) / 255}))
            << "sensor " << i;
    }

    // The tank's zone lit by its alarm shows in the picture as its slab, with its name.
    ASSERT_TRUE(g->m_arrLitZones.empty());
    man->PictureSectionAction(0, 0, nullptr, nullptr, 1);
    ASSERT_EQ(g->m_arrLitZones.size(), 1u);
    C3DGraphModel::SLitZone shape;
    ASSERT_TRUE(g->LitZoneShape(*g->m_arrLitZones[0], shape));
    EXPECT_EQ(shape.quads.size(), 24u);
    EXPECT_EQ(shape.strLabel, QStringLiteral("Днище 0"));

    // A new measurement: the model set up anew, the section put out.
    man->RestartGroups();
    EXPECT_TRUE(g->m_arrLitZones.empty());
    EXPECT_EQ(g->m_bReady, 1);
    EXPECT_TRUE(g->m_arrPixels.empty());
    EXPECT_EQ(g->m_arrMarkers.size(), sensors.size());
}

// A cylinder of 2 m diameter and a 4 m shell with both heads 0.5 m deep (each head 1118 mm along
// its surface), three sensors.
CGroup Cylinder(int orientation, int antenna)
{
    CGroup r;
    r.m_nType = LOC_TYPE_CYLINDER;
    r.m_strName = QStringLiteral("Vessel");
    r.m_nWidth = 2000;
    r.m_nLength = 4000;
    r.m_nHead1Depth = r.m_nHead2Depth = 500;
    r.m_bHead1 = r.m_bHead2 = 1;
    r.m_nSchemeVariant = orientation;
    r.m_nSchemeWord = 1; // the model window
    r.m_nAntenna = antenna;
    r.m_nChannels = 3;
    r.m_nCutoffZone = 300;
    r.m_nCellSize = 25;
    r.m_nMaxRegion = 10;
    r.m_aSchemeOffset = {7, -3};
    if (antenna == ANTENNA_ARBITRARY) {
        r.m_aPoints3D = {{0, 0, 500, 100, 0, 0}, {1, 0, 2000, 1500, 0, 0}, {2, 0, 3500, -900, 0, 0}};
    } else {
        r.m_aPoints = {{0, 0, 3236, -800, 0}, {1, 0, 3236, 800, 0}, {2, 0, 5236, 0, 0}};
        r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
        r.m_nZones = 1;
    }
    return r;
}

TEST_F(LocGroup3DWindows, EachVesselGroupSetsItsModelUp)
{
    CGroup cone;
    cone.m_nType = LOC_TYPE_CONE;
    cone.m_strName = QStringLiteral("Cone");
    cone.m_nLength = 1000;
    cone.m_nWidth = 1000;  // rim 1 diameter
    cone.m_nHeight = 2000; // rim 2 diameter
    cone.m_nSchemeWord = 1;
    cone.m_nChannels = 3;
    cone.m_aPoints = {{0, 0, 100, 0, 0}, {1, 0, 600, 300, 0}, {2, 0, 600, -300, 0}};
    cone.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    cone.m_nZones = 1;
    CGroup sphere;
    sphere.m_nType = LOC_TYPE_SPHERE;
    sphere.m_strName = QStringLiteral("Sphere");
    sphere.m_nWidth = 2000;
    sphere.m_nSchemeWord = 1;
    sphere.m_nSchemeVariant = 0; // sectors: (channels - 2 at the poles) / belts gores
    sphere.m_nRowSensors = 2;
    sphere.m_nChannels = 10;
    for (int c = 0; c < 10; ++c)
        sphere.m_aPoints.push_back({c, 0, 100 * c, 0, 0});
    CGroup head;
    head.m_nType = LOC_TYPE_BOTTOM;
    head.m_strName = QStringLiteral("Head");
    head.m_nWidth = 2000;
    head.m_nHeight = 0; // no depth
    head.m_nSchemeWord = 1;
    head.m_nChannels = 3;
    head.m_aSchemeOffset = {5, 6};
    head.m_aPoints = {{0, 0, -500, 0, 0}, {1, 0, 500, 0, 0}, {2, 0, 0, 500, 0}};
    head.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}};
    head.m_nZones = 1;

    Open({Cylinder(0, ANTENNA_TRIADS), Cylinder(1, ANTENNA_ARBITRARY), cone, sphere, head});
    ASSERT_EQ(env.groups.size(), 5u);
    const struct {
        const char* name;
        int kind;
        uint32_t length, radius, head1, head2, display;
        int32_t x0, y0;
    } cases[] = {
        // The model adds both heads to the shell's length.
        {"cylinder lying, triads", LOC_TYPE_CYLINDER, 4000 + 2 * 2236, 1000, 1118, 1118, 300, 7, -3},
        // The arbitrary antenna: the heads along the surface, the cell size, the heads' depths in
        // place of the shift.
        {"cylinder standing, arbitrary", LOC_TYPE_CYLINDER, 0, 1000, 0, 0, 25, 500, 500},
        {"cone", LOC_TYPE_CONE, 1000, 1000, 500, 1000, 200, 0, 0},
        {"sphere in sectors", LOC_TYPE_SPHERE, uint32_t(std::lround(2 * M_PI * 1000)), 1000, 4, 0, 200, 0, 0},
        {"head without depth", LOC_TYPE_BOTTOM, 10, 1000, 0, 0, 200, 5, 6},
    };
    for (size_t i = 0; i < 5; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        C3DLocalWnd* w = env.groups[i]->ModelWnd();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->IsOnPage(0), UINT(SW_SHOWNORMAL));
        EXPECT_EQ(w->m_nSchemeKind, c.kind);
        if (c.length) {
            EXPECT_EQ(w->m_nLength, c.length);
        }
        EXPECT_EQ(w->m_nRadius, c.radius);
        if (c.kind != LOC_TYPE_CYLINDER || c.head1) {
            EXPECT_EQ(w->m_nHead1, c.head1);
            EXPECT_EQ(w->m_nHead2, c.head2);
        }
        EXPECT_EQ(w->m_nDisplayParam, c.display);
        EXPECT_EQ(w->m_nX0, c.x0);
        EXPECT_EQ(w->m_nY0, c.y0);
    }
    // The standing vessel's sensors as set up (axial, circumferential), not in its map's layout.
    C3DLocalWnd* standing = env.groups[1]->ModelWnd();
    ASSERT_EQ(standing->m_arrPoints.size(), 3u);
    EXPECT_EQ(standing->m_arrPoints[1].nX, 2000);
    EXPECT_EQ(standing->m_arrPoints[1].nY, 1500);
    EXPECT_EQ(standing->m_nSensors, 3u);
    // Its heads along the surface: a quarter of the ellipse of semi-axes 1000 and 500 each.
    EXPECT_NEAR(double(standing->m_nHead1), 1211, 2);
    EXPECT_EQ(standing->m_nHead1, standing->m_nHead2);
    EXPECT_EQ(standing->m_nLength, 4000 + 2 * (standing->m_nHead1 + standing->m_nHead2));
    // Drawn as 2:1 dished heads, half the radius deep, with nothing added to the located places.
    EXPECT_NEAR(standing->Graph()->m_fD1 / standing->Graph()->m_dR, 0.5, 1e-3);
    EXPECT_NEAR(standing->Graph()->m_fD2 / standing->Graph()->m_dR, 0.5, 1e-3);
    EXPECT_EQ(standing->Graph()->m_nX0, 0);
    EXPECT_EQ(standing->Graph()->m_nY0, 0);
    // The sphere's sensors: the channels in the group.
    EXPECT_EQ(env.groups[3]->ModelWnd()->m_nSensors, 10u);
}

constexpr double kPi = std::numbers::pi;

// The angle of a model point about the model's axis, as a surface coordinate y = angle x radius is
// drawn (y = 0 at +x, growing towards -y), in 0 .. 2 pi.
double AngleAbout(double x, double y)
{
    const double a = std::atan2(-y, x);
    return a < 0 ? a + 2 * kPi : a;
}

double AngleApart(double a, double b)
{
    return std::fabs(std::remainder(a - b, 2 * kPi));
}

// The vessel surface model of the arbitrary antenna on a vessel of 2 m diameter with a 4 m shell and
// 2:1 heads: twelve sensors in three rings on the shell, two sources on the shell. Lying and
// standing, its 3-D window shows each sensor and each cell of the two regions at its place on the
// shell: along the shell from head 1's seam (the standing vessel's coordinates run from head 2's
// seam), round it by the arc. The two regions count two events.
TEST_F(LocGroup3DWindows, TheArbitraryAntennasVesselShowsSensorsAndRegionsWhereTheyAre)
{
    const double L = 4000, Rmm = 1000;
    const std::array<double, 2> sources[] = {{1200, 300}, {2700, -2500}};
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation ? "standing" : "lying");
        CGroup r = loctest::SurfaceModelVessel();
        r.m_nSchemeVariant = orientation;
        r.m_nSchemeWord = 1; // the model window
        Open({r});
        ASSERT_EQ(env.groups.size(), 1u);
        C3DLocalWnd* w = env.groups[0]->ModelWnd();
        ASSERT_NE(w, nullptr);
        C3DGraphWnd* g = w->Graph();
        ASSERT_NE(g, nullptr);
        const double E = g->m_fExtent, R = g->m_dR;
        // Where along the model a surface point of the group's coordinates (mm) stands.
        auto along = [&](double x) { return -E / 2 + E * (orientation ? L - x : x) / L; };

        ASSERT_EQ(g->m_arrMarkers.size(), 12u);
        for (size_t i = 0; i < 12; ++i) {
            const TAGSensorMarker& m = g->m_arrMarkers[i];
            const CLocalPoint3D& p = r.m_aPoints3D[i];
            EXPECT_NEAR(m.z, along(p.nX), 1e-3 * E) << "sensor " << i;
            EXPECT_NEAR(std::hypot(m.x, m.y), R, 1e-3 * R) << "sensor " << i;
            EXPECT_LT(AngleApart(AngleAbout(m.x, m.y), p.nY / Rmm), 1e-3) << "sensor " << i;
        }

        std::vector<TAG_EV_DATA_OUT> all;
        for (size_t i = 0; i < 2; ++i) {
            const auto h = loctest::ShellSourceHits(r, sources[i][0], sources[i][1], int64_t(i) * 10000);
            all.insert(all.end(), h.begin(), h.end());
        }
        env.SetBlock(all);
        g->m_bRedrawPending = 0;
        man->GetGroup(0)->ProcessNewData(0, 1, 0);
        // The regions asked the window for a picture, and the block's end had it drawn.
        EXPECT_EQ(g->m_bRedrawPending, 0);
        // Every cell of a region lies on the shell within 60 mm (three cells) of its source.
        ASSERT_GE(g->m_nLocated, 2u);
        int near[2] = {0, 0};
        for (uint32_t i = 0; i < g->m_nLocated; ++i) {
            const TAGPoint3D& p = g->m_arrPoints[i];
            EXPECT_NEAR(std::hypot(p.x, p.y), R, 1e-3 * R) << "cell " << i;
            for (int k = 0; k < 2; ++k)
                if (std::fabs(p.z - along(sources[k][0])) <= 60 * E / L &&
                    AngleApart(AngleAbout(p.x, p.y), sources[k][1] / Rmm) <= 60 / Rmm)
                    ++near[k];
        }
        EXPECT_GT(near[0], 0);
        EXPECT_GT(near[1], 0);
        EXPECT_EQ(uint32_t(near[0] + near[1]), g->m_nLocated) << "a cell away from both sources";
        // Two events, whatever the number of cells.
        EXPECT_EQ(g->m_nTotal, 2u);
        man->CloseLocation();
    }
}

// The grid search on a sphere of 4 m diameter (the arbitrary arrangement and antenna): the sensors
// stand at their latitudes and longitudes on the model, and three located events are three events
// of the window however many cells their regions have.
TEST_F(LocGroup3DWindows, ASphereRegionCountsOneEvent)
{
    const double Rmm = 2000;
    CGroup r = loctest::GridSphere();
    r.m_nSchemeVariant = 2; // the arbitrary arrangement
    r.m_nSchemeWord = 1;    // the model window
    Open({r});
    ASSERT_EQ(env.groups.size(), 1u);
    C3DLocalWnd* w = env.groups[0]->ModelWnd();
    ASSERT_NE(w, nullptr);
    C3DGraphWnd* g = w->Graph();
    ASSERT_EQ(g->m_arrMarkers.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const TAGSensorMarker& m = g->m_arrMarkers[i];
        const std::array<double, 3> u = loctest::SensorOnSphere(r, i);
        EXPECT_NEAR(m.x, u[0], 1e-3) << "sensor " << i;
        EXPECT_NEAR(m.y, u[1], 1e-3) << "sensor " << i;
        EXPECT_NEAR(m.z, u[2], 1e-3) << "sensor " << i;
    }
    const std::array<double, 2> sources[] = {{0.3, 1.1}, {-0.9, 4.0}, {0.05, 5.5}};
    std::vector<TAG_EV_DATA_OUT> all;
    for (size_t i = 0; i < 3; ++i) {
        const auto h = loctest::SphereSourceHits(r, sources[i][0], sources[i][1], int64_t(i) * 10000);
        all.insert(all.end(), h.begin(), h.end());
    }
    env.SetBlock(all);
    man->GetGroup(0)->ProcessNewData(0, 1, 0);
    // Regions of several cells each, every cell within 60 mm of a source, and three events.
    EXPECT_GT(g->m_nLocated, 3u);
    for (uint32_t i = 0; i < g->m_nLocated; ++i) {
        const TAGPoint3D& p = g->m_arrPoints[i];
        double nearest = 10;
        for (const auto& src : sources) {
            const std::array<double, 3> s = loctest::UnitVector(src[0], src[1]);
            nearest = std::min(nearest, std::hypot(p.x - s[0], p.y - s[1], p.z - s[2]));
        }
        EXPECT_LT(nearest * Rmm, 60) << "cell " << i;
    }
    EXPECT_EQ(g->m_nTotal, 3u);
}

} // namespace
