// The volumetric scheme dialog offscreen: each kind of group opened with its texts and layout, the
// preview's scene as tables (scales, scene points, scroll-bar angles and the turns they make),
// typed points checked against the scheme, the cut-off check of OK, the import reported, the
// layouts of unplaced cylinders and spheres, the filter's defaults and confirmation, and the
// results copied back through the set-up only after OK.
#include "../setup/SetupTestKit.h"

#include "3DDetailesDlg.h"

#include "common/TextField.h"
#include "location/VesselHead.h"
#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocFilterDlg.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace setuptest;

namespace
{

// Every sensor starts at (0, 0, 0), which the dialog takes as unplaced for spheres and cylinders.
// m_nCutoffZone has a meaning that depends on the type: the cut-off zone in mm for a box, the
// maximum velocity for a vessel or a sphere, and the background colour for a picture.
CGroup Group(int type, int n)
{
    CGroup g;
    g.m_nType = type;
    g.m_nChannels = n;
    for (int32_t ch = 0; ch < n; ++ch)
        g.m_aPoints3D.push_back({ch, 0, 0, 0, 0, int32_t(SetupEnv().ChanColor(uint32_t(ch)))});
    g.m_nVelocity = 3000;
    g.m_nCutoffZone = 4000;
    g.m_nSensorSize = 10;
    return g;
}

// A box 3000 x 2000 x 1000 with its sensors at four corners.
CGroup Box()
{
    CGroup g = Group(LOC_TYPE_VOLUME, 4);
    g.m_nLength = 3000;
    g.m_nWidth = 2000;
    g.m_nHeight = 1000;
    // The farthest pair is sensors 1 and 2, sqrt(3000² + 2000²) = 3606 mm apart. The 4000 set by
    // Group lies above that, so OK has no reason to ask about the cut-off unless a test lowers it.
    const int32_t xyz[4][3] = {{0, 0, 0}, {3000, 0, 0}, {0, 2000, 0}, {0, 0, 1000}};
    for (int i = 0; i < 4; ++i) {
        g.m_aPoints3D[size_t(i)].nX = xyz[i][0];
        g.m_aPoints3D[size_t(i)].nY = xyz[i][1];
        g.m_aPoints3D[size_t(i)].nZ = xyz[i][2];
    }
    return g;
}

// A cylinder of diameter 1000 and shell 3000 with an arbitrary antenna, unplaced: 8 shell sensors
// on 2 belts and, with heads, 2 on each head's rim.
CGroup Vessel(bool heads, bool vertical)
{
    CGroup g = Group(LOC_TYPE_CYLINDER, heads ? 12 : 8);
    g.m_nAntenna = ANTENNA_ARBITRARY;
    g.m_nLength = 3000;
    g.m_nWidth = 1000;
    g.m_nRowSensors = 2;
    g.m_nHeadOption = 0;
    // Variant 1 stands the vessel upright, 0 lays it down; this decides which way the axial
    // coordinate runs and which axes the scroll bars turn.
    g.m_nSchemeVariant = vertical ? 1 : 0;
    g.m_bHead1 = g.m_bHead2 = heads ? 1 : 0;
    g.m_nHead1Depth = g.m_nHead2Depth = heads ? 250 : 0;
    // The head sensors come last: points 8 and 9 take image 1, points 10 and 11 image 2, and the
    // first eight keep 0 as the shell's. With a smaller channel count these indexes would run past
    // the vector.
    if (heads)
        for (int i = 0; i < 4; ++i)
            g.m_aPoints3D[size_t(8 + i)].nImage = i < 2 ? 1 : 2;
    return g;
}

// The width is the diameter, so 2000 gives the radius of 1000 on which the expected arcs of the
// tests rest, such as 6283 for a whole turn. All points stay at zero, so opening the dialog lays
// them out.
CGroup Sphere(int n)
{
    CGroup g = Group(LOC_TYPE_SPHERE, n);
    g.m_nAntenna = ANTENNA_ARBITRARY;
    g.m_nSchemeVariant = 2;
    g.m_nWidth = 2000;
    return g;
}

// The tests call the dialog's handlers directly instead of running its event loop. The boxes
// recorder and the dialog script used below come from the base fixture.
class VolumeDialog : public DialogTest
{
protected:
    // The group has to be taken before OnInitDialog, which sets the dialog up from it. The handler
    // is called after the check is cleared so that it finds the new state; left running, the timer
    // would add a degree per tick and spoil the comparisons of angles.
    void Open(C3DDetailesDlg& dlg, const CGroup& g)
    {
        dlg.TakeGroup(g, 16);
        dlg.resize(900, 650);
        dlg.OnInitDialog();
        dlg.SetCheck(1459, 0);
        dlg.OnAutoRotation(); // the picture stands still in the tests
    }
    // Only fills the edits: the caller still has to call OnApply for the point to be checked and
    // stored.
    static void Type(C3DDetailesDlg& dlg, int sensor, int x, int y, int z)
    {
        // The sensor is found by the item's data and not by its row. A number missing from the
        // list gives -1, which leaves nothing selected.
        dlg.m_pChannels->setCurrentIndex(dlg.m_pChannels->findData(sensor));
        dlg.SetText(1233, QString::number(x));
        dlg.SetText(1236, QString::number(y));
        dlg.SetText(1237, QString::number(z));
    }
};

// ---- the scene ---------------------------------------------------------------------------------------------------

TEST(VolumeScene, ScalesOfEachKind)
{
    CVolumeScene s;
    s.Setup(CVolumeScene::SCENE_VOLUME, false, 3000, 4000, 0, 0, 0, 0, 0, 10);
    // The scene of a box is its diagonal plus one: sqrt(3000² + 4000²) + 1 = 5001.
    EXPECT_FLOAT_EQ(s.m_fSceneSize, 5001.0f);
    EXPECT_DOUBLE_EQ(s.m_dBallRadius, 5001.0 / 100);
    EXPECT_FLOAT_EQ(s.m_fRotX, -70);
    EXPECT_EQ(s.m_nAngleV, 20);
    s.Setup(CVolumeScene::SCENE_SPHERE, false, 1000, 1000, 1000, 0, 0, 0, 0, 25);
    // For the sphere and the cylinder the expected ball is the sensor size over 250: 25 gives 0.1
    // here and 50 gives 0.2 below. The box's ball grows with its scene instead.
    EXPECT_DOUBLE_EQ(s.m_dBallRadius, 0.1);
    EXPECT_FLOAT_EQ(s.m_fRotX, -90);
    EXPECT_FLOAT_EQ(s.m_fRotZ, -90);
    // Cylinder: shell 3000, R 500, so k = 3, Ls = |10 - 1/27 - 0.5| / 5, Rs = Ls / 6.
    s.Setup(CVolumeScene::SCENE_CYLINDER, false, 3000, 0, 500, 0, 0, 0, 0, 50);
    // About 9.463 / 5 = 1.893. The shell is six radii long, so Rs = Ls / 6 keeps its proportions
    // in the scene.
    const float Ls = std::fabs(10.0f - 1.0f / 27 - 0.5f) / 5;
    EXPECT_FLOAT_EQ(s.m_fSceneSize, Ls);
    EXPECT_NEAR(s.m_dSceneRadius, Ls / 6.0, 1e-6);
    EXPECT_NEAR(s.m_dOrtho, Ls / 2.0 + 0.1, 1e-6);
    EXPECT_DOUBLE_EQ(s.m_dBallRadius, 0.2);
    EXPECT_FLOAT_EQ(s.m_fRotY, 90);
    EXPECT_FLOAT_EQ(s.m_fRotZ, -90);
    // Domed heads of depth 250 on R 500: d = Rs / 2, the dome's sphere through the rim.
    s.Setup(CVolumeScene::SCENE_CYLINDER, true, 3000 + 2 * 1200, 0, 500, 600, 600, 250, 250, 50);
    // The length passed counts each head's arc of 600 twice, so 5400 - 4 * 600 leaves the shell of
    // 3000. The depth scales with the radius: 250 / 500 is half of Rs.
    EXPECT_NEAR(s.m_fDepthLeft, s.m_dSceneRadius / 2, 1e-6);
    // With a depth of half the rim's radius this comes to Rs / sin(126.87°) = 1.25 Rs, the same as
    // (Rs² + d²) / 2d.
    EXPECT_NEAR(s.m_fSphereLeft, s.m_dSceneRadius / std::sin(2 * std::atan2(s.m_dSceneRadius, s.m_dSceneRadius / 2)),
                1e-5);
    EXPECT_FLOAT_EQ(s.m_fRotX, 90);
    EXPECT_FLOAT_EQ(s.m_fRotZ, 180);
    // No shell: a unit scene instead of a division by zero.
    s.Setup(CVolumeScene::SCENE_CYLINDER, false, 1200, 0, 500, 300, 300, 0, 0, 50);
    // Here the heads use up the whole length, 1200 - 4 * 300 = 0.
    EXPECT_FLOAT_EQ(s.m_fSceneSize, 1.0f);
    EXPECT_TRUE(std::isfinite(s.m_dOrtho));
    const CVolumeScene::SPoint p = s.ScenePoint(0, 0, 0);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
}

TEST(VolumeScene, ScenePoints)
{
    CVolumeScene s;
    s.Setup(CVolumeScene::SCENE_SPHERE, false, 1000, 1000, 1000, 0, 0, 0, 0, 10);
    // Surface coordinates are arc lengths in mm, so a quarter turn on radius 1000 is about 1571.
    // The expected points lie on a sphere of radius 1: x runs round the equator, y towards the
    // poles.
    const double q = M_PI / 2 * 1000;
    const struct {
        double x, y, px, py, pz;
    } sphere[] = {{0, 0, 1, 0, 0}, {q, 0, 0, 1, 0}, {0, q, 0, 0, 1}, {0, -q, 0, 0, -1}};
    for (const auto& c : sphere) {
        const auto p = s.ScenePoint(c.x, c.y, 0);
        EXPECT_NEAR(p.x, c.px, 1e-9);
        EXPECT_NEAR(p.y, c.py, 1e-9);
        EXPECT_NEAR(p.z, c.pz, 1e-9);
    }
    // A flat-headed cylinder: shell ends at +-Ls/2, the head's rim at the shell's radius, its pole on
    // the axis; beyond the pole the distance from the axis turns negative.
    s.Setup(CVolumeScene::SCENE_CYLINDER, false, 3000 + 2 * 1000, 0, 500, 500, 500, 0, 0, 10);
    const double Ls = s.m_fSceneSize, Rs = s.m_dSceneRadius;
    // On the head x goes on as the arc from the rim. A flat head's arc equals the radius, 500: x =
    // -250 is half way to the axis, -500 is the pole, and -600 is 100 beyond it, hence -Rs / 5.
    const struct {
        double x, r, z;
    } cyl[] = {{0, Rs, -Ls / 2}, {3000, Rs, Ls / 2}, {1500, Rs, 0}, {-500, 0, -Ls / 2}, {-250, Rs / 2, -Ls / 2},
               {3500, 0, Ls / 2}, {-600, -Rs / 5, -Ls / 2}};
    for (const auto& c : cyl) {
        const auto p = s.ScenePoint(c.x, 0, 0);
        EXPECT_NEAR(p.x, c.r, 1e-9) << c.x;
        EXPECT_NEAR(p.z, c.z, 1e-9) << c.x;
    }
    // Standing, the axial coordinate runs the other way.
    s.Setup(CVolumeScene::SCENE_CYLINDER, true, 3000, 0, 500, 0, 0, 0, 0, 10);
    EXPECT_NEAR(s.ScenePoint(0, 0, 0).z, s.m_fSceneSize / 2, 1e-9);
    // A quarter round the axis.
    const auto quarter = s.ScenePoint(1500, M_PI / 2 * 500, 0);
    EXPECT_NEAR(quarter.x, 0, 1e-9);
    EXPECT_NEAR(quarter.y, -s.m_dSceneRadius, 1e-9);
}

TEST(VolumeScene, ScrollBarAngles)
{
    using S = CVolumeScene;
    // A line moves one degree and a page ten. Going up, reaching 0 or passing it gives 360, so a
    // page up from 10 gives 360; going down, reaching 360 or passing it gives 0, so a page down
    // from 350 gives 0. The thumb codes take the thumb's position, and the end of scrolling keeps
    // the angle.
    const struct {
        int code, angle, thumb, result;
    } cases[] = {{S::SB_LINEUP, 0, 0, 360},      {S::SB_LINEUP, 5, 0, 4},        {S::SB_LINEDOWN, 360, 0, 0},
                 {S::SB_LINEDOWN, 5, 0, 6},      {S::SB_PAGEUP, 10, 0, 360},     {S::SB_PAGEUP, 30, 0, 20},
                 {S::SB_PAGEDOWN, 350, 0, 0},    {S::SB_PAGEDOWN, 100, 0, 110},  {S::SB_THUMBTRACK, 7, 123, 123},
                 {S::SB_THUMBPOSITION, 7, 9, 9}, {S::SB_ENDSCROLL, 7, 9, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(S::ScrollAngle(c.code, c.angle, c.thumb), c.result) << c.code << " " << c.angle;
}

// ---- the dialog --------------------------------------------------------------------------------------------------

TEST_F(VolumeDialog, OpensEachKindWithItsTexts)
{
    struct Case {
        CGroup group;
        const char* caption;
        const char* xLabel;
        const char* limitLabel;
        bool picture;
    };
    CGroup picture = Box();
    picture.m_nType = LOC_TYPE_PICTURE;
    picture.m_nAntenna = ANTENNA_ARBITRARY;
    // The colour keeps red in its low byte and blue in its third, so this value is pure blue.
    picture.m_nCutoffZone = 0x00FF0000; // blue background
    const Case cases[] = {
        {Box(), "Параметры объемной схемы локации", "        X:", "Зона отсечки (мм)", false},
        {Vessel(true, false), "Параметры схемы локации сосуда", "Долгота", "Max скорость(м/с)", false},
        {Sphere(8), "Параметры схемы локации сферы", "Долгота", "Max скорость(м/с)", false},
        {picture, "Параметры объемной схемы локации", "        X:", "Зона отсечки (мм)", true},
    };
    for (const Case& c : cases) {
        C3DDetailesDlg dlg;
        Open(dlg, c.group);
        // Shown so that the layout gives the preview its real width, which is checked below.
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dlg.Text(1278), QString::fromUtf8(c.xLabel));
        EXPECT_EQ(dlg.Text(1016), QString::fromUtf8(c.limitLabel));
        EXPECT_EQ(dlg.m_pChannels->count(), int(dlg.m_aPoints.size()));
        EXPECT_EQ(dlg.IsEnabled(1171), !c.picture);
        EXPECT_EQ(dlg.Text(1170), c.picture ? QStringLiteral("Фон") : QStringLiteral("Фильтр"));
        EXPECT_GE(dlg.m_pPreview->width(), 420);
        if (c.picture) {
            EXPECT_EQ(dlg.m_pPreview->m_crBackground, 0x00FF0000u);
        }
    }
    // The picture turns by itself from the start.
    C3DDetailesDlg dlg;
    // Set up without Open, which would stop the rotation. The tick is called by hand, so the test
    // need not wait for the timer.
    dlg.TakeGroup(Box(), 16);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.m_Timer.isActive());
    const float before = dlg.m_pPreview->m_Scene.m_fRotZ;
    dlg.OnTimer();
    EXPECT_FLOAT_EQ(dlg.m_pPreview->m_Scene.m_fRotZ, before + 1);
    EXPECT_EQ(dlg.m_pPreview->m_Scene.m_nAngleH, 1);
}

TEST_F(VolumeDialog, TypedPointsCheckedByScheme)
{
    struct Case {
        int kind; // 0 box, 1 cylinder with heads, 2 sphere
        int x, y, z;
        bool accepted;
    };
    // The arc from a head's rim to its pole: depth 250 on radius 500 makes a quarter ellipse of
    // ratio 0.5, about 1.211 * 500 = 606 mm.
    const int mL = RoundToInt(CalcQuarterEllipseArc(0.5, 1000000) * 500);
    // The whole length less both arcs of the left head and one of the right comes to 3000 + mL,
    // about 3606, because x = 0 lies at the left end of the shell.
    const int right = 3000 + 2 * (2 * mL) - 2 * mL - mL; // the right head's pole
    // Limits are inclusive, and each is tried on the edge and one millimetre past it. The 1570 and
    // 1571 pairs straddle 1570.8, which is half a turn on the cylinder's radius of 500 but the way
    // from equator to pole on the sphere's 1000.
    const Case cases[] = {
        {0, 3000, 2000, 1000, true}, {0, 0, 0, 0, true},      {0, 3001, 0, 0, false}, {0, 0, 0, -1, false},
        {0, 0, 2001, 0, false},      {1, -mL, 0, 0, true},     {1, -mL - 1, 0, 0, false}, {1, right, 0, 0, true},
        {1, right + 1, 0, 0, false}, {1, 100, 1570, 0, true},  {1, 100, 1571, 0, false}, {1, 100, 0, -1, false},
        {2, 6283, 1570, 0, true},    {2, 6284, 0, 0, false},   {2, 0, -1571, 0, false},   {2, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        C3DDetailesDlg dlg;
        Open(dlg, c.kind == 0 ? Box() : c.kind == 1 ? Vessel(true, false) : Sphere(8));
        boxes.Clear();
        // A copy, since OnApply may change the point in place.
        const CLocalPoint3D before = dlg.m_aPoints[1];
        Type(dlg, 1, c.x, c.y, c.z);
        dlg.OnApply();
        EXPECT_EQ(boxes.texts.isEmpty(), c.accepted) << c.kind << ": " << c.x << "," << c.y << "," << c.z;
        const CLocalPoint3D& p = dlg.m_aPoints[1];
        if (c.accepted) {
            EXPECT_EQ(p.nX, c.x);
            EXPECT_EQ(p.nY, c.y);
            EXPECT_EQ(p.nZ, c.z);
        } else {
            EXPECT_EQ(p.nX, before.nX);
            EXPECT_EQ(dlg.Text(1233), QString::number(before.nX)); // the edits show it again
        }
    }
}

TEST_F(VolumeDialog, CutoffCheckOfOk)
{
    const uint32_t dmax = uint32_t(RoundToInt(std::sqrt(3000.0 * 3000 + 2000.0 * 2000)));
    // A cut-off equal to the largest distance passes without a question. Below it, Yes raises the
    // limit to that distance and closes, No closes with 100 kept, and Cancel leaves the dialog
    // open with 100.
    const struct {
        uint32_t cutoff;
        int answer;
        bool asked, closed;
        uint32_t after;
    } cases[] = {{dmax, IDOK, false, true, dmax},
                 {100, IDYES, true, true, dmax},
                 {100, IDNO, true, true, 100},
                 {100, IDCANCEL, true, false, 100}};
    for (const auto& c : cases) {
        CGroup g = Box();
        g.m_nCutoffZone = int32_t(c.cutoff);
        C3DDetailesDlg dlg;
        Open(dlg, g);
        boxes.Clear();
        // The answer is queued before OnOK because the question is asked inside that call.
        boxes.answers = {c.answer};
        dlg.OnOK();
        EXPECT_EQ(!boxes.texts.isEmpty(), c.asked) << c.cutoff;
        EXPECT_EQ(dlg.Result() == IDOK, c.closed) << c.answer;
        EXPECT_EQ(dlg.m_nSecondLimit, c.after) << c.answer;
    }
}

TEST_F(VolumeDialog, ImportReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("coords.CSV"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Канал;X;Y;Z\n3;100;200;300\n0;1;1;1\n2;9999;0;0\n");
    }
    UnitScope metres(3); // the file's millimetres whatever the unit shown
    C3DDetailesDlg dlg;
    Open(dlg, Box());
    dlg.ImportFile(path);
    EXPECT_EQ(dlg.m_aPoints[2].nX, 100);
    EXPECT_EQ(dlg.m_aPoints[2].nY, 200);
    EXPECT_EQ(dlg.m_aPoints[2].nZ, 300);
    EXPECT_EQ(dlg.m_aPoints[1].nX, 3000); // off the box: kept
    // The recorder still holds what the first import showed, so it must not be cleared before this
    // call. The second import covers a file that cannot be opened.
    ExpectImportReports(boxes, [&] { dlg.ImportFile(dir.filePath(QStringLiteral("absent.csv"))); });
}

TEST_F(VolumeDialog, UnplacedCylinderAndSphereLaidOut)
{
    // A sphere: the cube's layout and the maximum velocity 1.2 times the minimum.
    C3DDetailesDlg sphere;
    Open(sphere, Sphere(8));
    // The layout replaces the 4000 of the group by 1.2 * 3000.
    EXPECT_EQ(sphere.m_nSecondLimit, 3600u);
    EXPECT_EQ(sphere.m_aPoints[2].nX, RoundToInt(M_PI / 2 * 1000));
    // A sphere with one sensor placed keeps everything.
    CGroup placed = Sphere(8);
    // A single nonzero coordinate of one sensor is enough for the whole sphere to count as placed,
    // so neither the other points nor the limit change.
    placed.m_aPoints3D[5].nX = 77;
    C3DDetailesDlg kept;
    Open(kept, placed);
    EXPECT_EQ(kept.m_nSecondLimit, 4000u);
    EXPECT_EQ(kept.m_aPoints[2].nX, 0);
    // A cylinder: its shell sensors on two belts, lying and standing.
    for (bool vertical : {false, true}) {
        C3DDetailesDlg cyl;
        Open(cyl, Vessel(false, vertical));
        int placedCount = 0;
        for (const CLocalPoint3D& p : cyl.m_aPoints)
            placedCount += p.nX != 0 || p.nY != 0;
        EXPECT_GE(placedCount, 7) << vertical;
        // Belts at a quarter and three quarters of the shell, each sensor within half a turn.
        for (const CLocalPoint3D& p : cyl.m_aPoints) {
            // Two belts share 3000 mm, 1500 each, and lie at the middle of their shares: 750 and
            // 750 + 1500.
            EXPECT_TRUE(p.nX == 750 || p.nX == 2250) << vertical << " " << p.nX;
            // The bound is rounded because the layout may put a sensor at the rounded half turn,
            // 1571.
            EXPECT_LE(std::abs(p.nY), RoundToInt(M_PI * 500)) << vertical;
        }
    }
}

TEST_F(VolumeDialog, FilterDefaultsAndConfirmation)
{
    // Half a turn round the vessel, 1571 mm: the arc coordinate runs from -Lc to Lc, while the
    // sphere's longitude runs from 0 to a whole turn. For both, the highest Z is the radius.
    const int32_t R = 500, Lc = RoundToInt(M_PI * R);
    const struct {
        CGroup g;
        int32_t xLow, xHigh, yLow, yHigh, zHigh;
    } cases[] = {{Box(), 0, 3000, 0, 2000, 1000},
                 {Vessel(false, false), 0, 3000, -Lc, Lc, R},
                 {Sphere(8), 0, RoundToInt(2 * M_PI * 1000), -RoundToInt(M_PI / 2 * 1000),
                  RoundToInt(M_PI / 2 * 1000), 1000}};
    for (const auto& c : cases) {
        C3DDetailesDlg dlg;
        Open(dlg, c.g);
        int run = 0;
        // Registered again for each case, since it captures that pass's counter and case by
        // reference. The first run checks the defaults and confirms with the Z filter on; the
        // second cancels.
        script.On<CLocFilterDlg>([&](CLocFilterDlg& f) {
            if (run++ > 0)
                return IDCANCEL;
            EXPECT_EQ(f.m_nXLow, c.xLow);
            EXPECT_EQ(f.m_nXHigh, c.xHigh);
            EXPECT_EQ(f.m_nYLow, c.yLow);
            EXPECT_EQ(f.m_nYHigh, c.yHigh);
            EXPECT_EQ(f.m_nZHigh, c.zHigh);
            f.m_bFilterZ = 1;
            return IDOK;
        });
        dlg.OnFilter();
        dlg.OnFilter(); // cancelled: the group still takes the confirmed settings
        EXPECT_EQ(dlg.m_bFilterConfirmed, 1);
        // Starts from the untouched group, so the Z flag checked below can come only from the
        // dialog.
        CGroup back = c.g;
        dlg.GiveGroup(back);
        EXPECT_EQ(back.m_aCoordFilter[2], 1);
    }
}

TEST_F(VolumeDialog, ScrollBarsTurnThePictureWhenReleased)
{
    // The axis turned depends on the kind and on how the vessel lies: the vertical bar turns the
    // box and the standing vessel about X, but the lying vessel about Z. Three line steps of one
    // degree add up and are applied together at the release.
    const struct {
        CGroup g;
        bool vertical;
        float dx, dy, dz;
    } cases[] = {{Box(), false, 0, 0, 3},      {Box(), true, 3, 0, 0}, {Vessel(false, false), false, 0, 3, 0},
                 {Vessel(false, false), true, 0, 0, 3}, {Vessel(false, true), true, 3, 0, 0}};
    for (const auto& c : cases) {
        C3DDetailesDlg dlg;
        Open(dlg, c.g);
        // A copy, because the scroll handlers change the preview's own scene.
        const CVolumeScene before = dlg.m_pPreview->m_Scene;
        for (int i = 0; i < 3; ++i)
            dlg.OnScroll(c.vertical, CVolumeScene::SB_LINEDOWN, 0);
        EXPECT_FLOAT_EQ(dlg.m_pPreview->m_Scene.m_fRotX, before.m_fRotX); // nothing turns while held
        dlg.OnScroll(c.vertical, CVolumeScene::SB_ENDSCROLL, 0);
        const CVolumeScene& after = dlg.m_pPreview->m_Scene;
        EXPECT_FLOAT_EQ(after.m_fRotX - before.m_fRotX, c.dx) << c.vertical;
        EXPECT_FLOAT_EQ(after.m_fRotY - before.m_fRotY, c.dy) << c.vertical;
        EXPECT_FLOAT_EQ(after.m_fRotZ - before.m_fRotZ, c.dz) << c.vertical;
    }
}

TEST_F(VolumeDialog, ResultsBackThroughTheSetUpOnlyAfterOk)
{
    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 16;
    data.AddGroups(1);
    data.m_pGroups[0] = Box();
    // Cleared so that the 1 expected after OK shows it was written on the way back.
    data.m_pGroups[0].m_PackFilter.nDeadTime = 0;
    // The editor is registered for the whole program, so the previous one is put back at the end
    // for later tests. The checks in between are EXPECTs, which do not return early; a fatal
    // ASSERT would skip that step.
    const auto previous = CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_VOLUME, &C3DDetailesDlg::Edit);
    int answer = IDCANCEL;
    // The answer is captured by reference, so this one script cancels in the first run and presses
    // OK in the second. The point is applied inside the dialog both times, so the first run shows
    // that Apply alone does not reach the group.
    script.On<C3DDetailesDlg>([&answer](C3DDetailesDlg& d) {
        d.SetCheck(1459, 0);
        d.OnAutoRotation();
        Type(d, 0, 10, 20, 30);
        d.OnApply();
        d.SetText(1220, QStringLiteral("4500"));
        return answer == IDOK ? PressOk(d) : IDCANCEL;
    });
    // Each run opens a new set-up dialog on the same data, so a change leaking from the cancelled
    // run would show in the checks after it.
    auto run = [&] {
        CLinearLocSetupDlg setup(data);
        setup.OnInitDialog();
        setup.SelectRows({0});
        setup.OnSchemeParams();
    };
    run();
    EXPECT_EQ(data.m_pGroups[0].m_aPoints3D[0].nX, 0);
    EXPECT_EQ(data.m_pGroups[0].m_nVelocity, 3000);
    answer = IDOK;
    run();
    const CGroup& g = data.m_pGroups[0];
    EXPECT_EQ(g.m_aPoints3D[0].nX, 10);
    EXPECT_EQ(g.m_aPoints3D[0].nZ, 30);
    EXPECT_EQ(g.m_nVelocity, 4500);
    EXPECT_EQ(g.m_nSchemeWord, 1);
    EXPECT_EQ(g.m_PackFilter.nDeadTime, 1u); // burst filtering on in these schemes
    EXPECT_EQ(g.m_nLength, 3000);
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_VOLUME, previous);
}

} // namespace
