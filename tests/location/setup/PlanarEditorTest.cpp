// The planar scheme editor: its placement and typed moves as tables, the tank-wall layout, the
// import of sensor coordinates (checked like typed ones), the zone editor's browsing, deleting,
// choosing and corner moves, the cut-off check of OK, the filter's confirmation, the dialog
// offscreen with its picture, and a plate set up in it (imported, zones built) locating a source.
#include "SetupTestKit.h"

#include "../LocTestEnv.h"

#include "LinearLocSetupDlg.h"
#include "LocFilterDlg.h"
#include "Plane3Dlg.h"
#include "SetupStrings.h"
#include "ZoneSelectDlg.h"

#include "common/TextField.h"
#include "location/LGroup3.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

using namespace setuptest;

namespace
{

CLocalPoint P(int32_t ch, int32_t x, int32_t y, int32_t image = 0)
{
    return {ch, image, x, y, int32_t(0x10000 * ch + 1)};
}

// A plate 2000 x 1500 with four sensors (channels 0 to 3) near its corners.
CGroup Plate(int antenna = ANTENNA_TRIADS)
{
    CGroup g;
    g.m_nType = LOC_TYPE_PLANAR;
    g.m_nLength = 2000;
    g.m_nWidth = 1500;
    g.m_nChannels = 4;
    g.m_aPoints = {P(0, 100, 100), P(1, 1900, 200), P(2, 1800, 1400), P(3, 150, 1300)};
    g.m_nAntenna = antenna;
    g.m_nZones = 0;
    g.m_nCutoffZone = 5000;
    return g;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PlanarEditor : public DialogTest
{
protected:
    QTemporaryDir dir;

    // The dialog opened over a group, shown offscreen at a fixed size.
    void Open(CPlane3Dlg& dlg, const CGroup& g)
    {
        dlg.TakeGroup(g, 8);
        dlg.resize(1150, 700);
        dlg.show();
        dlg.OnInitDialog();
        dlg.LayoutArea();
    }
};

// ---- the model -------------------------------------------------------------------------------------------------

TEST(PlanarSchemeModel, ScreenPlacementHitTestAndReferences)
{
    CPlanarScheme s;
    s.m_nSchemeWidth = 2000;
    s.m_nSchemeHeight = 1000;
    s.m_aPoints = {P(0, 0, 0), P(1, 1000, 500), P(2, 2000, 1000)};
    s.RecalcScale(455, 255); // 400 x 200 pixels of scheme: 0.2 px per mm both ways
    EXPECT_DOUBLE_EQ(s.m_dScaleX, 0.2);
    EXPECT_DOUBLE_EQ(s.m_dScaleY, 0.2);
    struct {
        int32_t x, y;
        QPoint pixel;
    } const placed[] = {{0, 0, {10, 225}}, {1000, 500, {210, 125}}, {2000, 1000, {410, 25}}, {3, 2, {11, 225}}};
    for (const auto& c : placed) {
        EXPECT_EQ(s.ToScreen(c.x, c.y), c.pixel) << c.x << "," << c.y;
        const ZPOINT back = s.FromScreen(c.pixel.x(), c.pixel.y());
        EXPECT_NEAR(back.x, c.x, 3);
        EXPECT_NEAR(back.y, c.y, 3);
    }
    // The marker's square: from (px + 5, py + 20) to (px + 15, py + 30), right and bottom excluded.
    EXPECT_EQ(s.SensorAt({205, 120}), 1);
    EXPECT_EQ(s.SensorAt({214, 129}), 1);
    EXPECT_EQ(s.SensorAt({215, 125}), -1);
    EXPECT_EQ(s.SensorAt({210, 130}), -1);
    EXPECT_EQ(s.SensorAt({5, 220}), 0);
    EXPECT_EQ(CPlanarScheme::ClampToScheme({0, 900}, 455, 255), QPoint(10, 225));

    // References: the origin, the sensors in the channel list's order, the four corners.
    s.m_ptOrigin = {7, 9};
    const std::vector<int> order = {2, 0, 1};
    const struct {
        int r;
        ZPOINT at;
    } refs[] = {{0, {7, 9}},   {1, {2000, 1000}}, {2, {0, 0}},       {3, {1000, 500}},
                {4, {0, 0}},   {5, {0, 1000}},    {6, {2000, 1000}}, {7, {2000, 0}}};
    for (const auto& c : refs) {
        const ZPOINT r = s.ReferencePoint(c.r, order);
        EXPECT_EQ(r.x, c.at.x) << c.r;
        EXPECT_EQ(r.y, c.at.y) << c.r;
    }
}

TEST(PlanarSchemeModel, TypedPositionsAndTankWallSteps)
{
    struct Case {
        int32_t x, y, stepAll, lower, upper;
        CPlanarScheme::EApply result;
        int32_t x0, y0, x1, y1; // sensors 0 (even channel) and 1 (odd) afterwards
    };
    const Case cases[] = {
        {0, 500, 0, 0, 0, CPlanarScheme::APPLY_DONE, 0, 500, 500, 500},           // on the left border
        {2000, 1000, 0, 0, 0, CPlanarScheme::APPLY_DONE, 2000, 1000, 500, 500},   // the far corner
        {-1, 500, 0, 0, 0, CPlanarScheme::APPLY_OUTSIDE, 100, 100, 500, 500},     // 1 mm beyond
        {2001, 500, 0, 0, 0, CPlanarScheme::APPLY_OUTSIDE, 100, 100, 500, 500},
        {300, 1001, 0, 0, 0, CPlanarScheme::APPLY_OUTSIDE, 100, 100, 500, 500},
        {300, 300, 10, 20, -30, CPlanarScheme::APPLY_DONE, 310, 320, 510, 470},   // rows stepped
        {300, 990, 0, 20, 0, CPlanarScheme::APPLY_STEPS_OUTSIDE, 300, 990, 500, 500}, // step refused
    };
    for (const Case& c : cases) {
        CPlanarScheme s;
        s.m_nSchemeWidth = 2000;
        s.m_nSchemeHeight = 1000;
        s.m_aPoints = {P(0, 100, 100), P(1, 500, 500)};
        s.m_nStepAll = c.stepAll;
        s.m_nLowerRow = c.lower;
        s.m_nUpperRow = c.upper;
        EXPECT_EQ(s.ApplyPosition(0, c.x, c.y), c.result) << c.x << "," << c.y;
        EXPECT_EQ(s.m_aPoints[0].nX, c.x0) << c.x;
        EXPECT_EQ(s.m_aPoints[0].nY, c.y0) << c.x;
        EXPECT_EQ(s.m_aPoints[1].nX, c.x1) << c.x;
        EXPECT_EQ(s.m_aPoints[1].nY, c.y1) << c.x;
    }
}

TEST(PlanarSchemeModel, TankWallLayout)
{
    // Four sensors, width 3000: the wall is 2000 long, rows of 2, step 1000.
    CPlanarScheme s;
    s.m_nSchemeWidth = 3000;
    s.m_nSchemeHeight = 800;
    s.m_nChannels = 4;
    s.m_aPoints = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(3, 0, 0)};
    s.TankWallLayout();
    const int32_t want[4][2] = {{0, 0}, {500, 800}, {1000, 0}, {1500, 800}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.m_aPoints[size_t(i)].nX, want[i][0]) << i;
        EXPECT_EQ(s.m_aPoints[size_t(i)].nY, want[i][1]) << i;
    }
    // The repeated first sensors of each row stand one wall length further round.
    s.m_nChannels = 6;
    s.m_nSchemeWidth = 4000; // wall 3000: (1 + 1/4) x 3000 = 3750 would be the widened scheme
    s.m_aPoints = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(3, 0, 0), P(0, 0, 0, 1), P(1, 0, 0, 1)};
    s.TankWallLayout();
    const int32_t b = RoundToInt(4000 / 1.25), f = b / 2;
    EXPECT_EQ(s.m_aPoints[4].nX, b);
    EXPECT_EQ(s.m_aPoints[4].nY, 0);
    EXPECT_EQ(s.m_aPoints[5].nX, b + f / 2);
    EXPECT_EQ(s.m_aPoints[5].nY, 800);
    // Only one row: nothing moves.
    s.m_aPoints = {P(0, 5, 5), P(2, 6, 6)};
    s.TankWallLayout();
    EXPECT_EQ(s.m_aPoints[0].nX, 5);
    EXPECT_EQ(s.m_aPoints[1].nX, 6);
}

TEST(PlanarSchemeModel, ImportChecksEveryLine)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray text;
        int taken;
        QStringList skipped;
        int32_t x4, y4; // the point of channel 4 image 2 afterwards
    };
    const Case cases[] = {
        // Channel 5 (counted from 1), image 2; the extension in capitals still means ';'.
        {"a.CSV", "Датчик;X;Y\n5(2);100;200\n", 1, {}, 100, 200},
        {"b.txt", "Датчик|X|Y\r\n5(2)|100|200\r\n", 1, {}, 100, 200},
        {"c.txt", "Датчик;X;Y\n5(2);100;200\n", 0, {"2"}, 7, 7},                  // wrong separator
        {"d.csv", "h\n5(2);2001;200\n5(2);-1;5\n5(2);10;1501\n", 0, {"2", "3", "4"}, 7, 7}, // off the plate
        {"e.csv", "h\n9;10;10\n5(2);x;5\n0;1;1\n\n5(2);2000;1500\n", 1, {"2", "3", "4"}, 2000, 1500},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        WriteFile(path, c.text);
        CPlanarScheme s;
        s.m_nSchemeWidth = 2000;
        s.m_nSchemeHeight = 1500;
        s.m_aPoints = {P(4, 1, 1), P(4, 7, 7, 2), P(0, 3, 3)};
        const CPlanarScheme::SImport r = s.Import(path, {});
        EXPECT_TRUE(r.opened) << c.name;
        EXPECT_EQ(r.taken, c.taken) << c.name;
        EXPECT_EQ(r.skipped, c.skipped) << c.name;
        EXPECT_EQ(s.m_aPoints[1].nX, c.x4) << c.name;
        EXPECT_EQ(s.m_aPoints[1].nY, c.y4) << c.name;
        EXPECT_EQ(s.m_aPoints[0].nX, 1) << c.name; // image 0 of the same channel untouched
    }
    CPlanarScheme s;
    EXPECT_FALSE(s.Import(dir.filePath(QStringLiteral("absent.csv")), {}).opened);
    // A full name (two numbers) matches the name the program gives the sensor.
    const QString path = dir.filePath(QStringLiteral("names.csv"));
    WriteFile(path, "h\n1-2.3;40;50\n");
    s.m_nSchemeWidth = s.m_nSchemeHeight = 100;
    s.m_aPoints = {P(0, 0, 0), P(6, 0, 0)};
    const auto r = s.Import(path, [](int32_t ch, int32_t) { return ch == 6 ? QStringLiteral("1-2.3") : QString(); });
    EXPECT_EQ(r.taken, 1);
    EXPECT_EQ(s.m_aPoints[1].nX, 40);
}

TEST(PlanarSchemeModel, ZoneEditorBrowsesDeletesAndMovesCorners)
{
    CPlanarScheme s;
    // A row of three squares: 8 sensors, 6 triangles.
    s.m_aPoints = {P(0, 0, 0),     P(1, 1000, 0),    P(2, 2000, 0),    P(3, 3000, 0),
                   P(4, 0, 1000),  P(5, 1000, 1000), P(6, 2000, 1000), P(7, 3000, 1000)};
    s.m_nAntenna = ANTENNA_TRIADS;
    s.RebuildZones();
    ASSERT_EQ(s.ZoneCount(), 6u);
    s.m_nSelZone = 0;
    s.PrevZone();
    EXPECT_EQ(s.m_nSelZone, 5u);
    s.NextZone();
    EXPECT_EQ(s.m_nSelZone, 0u);
    s.NextZone();
    EXPECT_EQ(s.m_nSelZone, 1u);
    const std::vector<int32_t> pts = s.ZonePoints(1);
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(s.FindZoneCorner(pts[1]), 2);
    EXPECT_EQ(s.SelectedZoneText([](int32_t ch, int32_t) { return QString::number(ch + 1); }),
              QStringLiteral("%1|%2|%3").arg(pts[0] + 1).arg(pts[1] + 1).arg(pts[2] + 1));
    // A corner moved onto a point of the zone itself changes nothing; onto another it does.
    EXPECT_FALSE(s.MoveCorner(pts[0], pts[1]));
    int32_t other = 0;
    while (s.FindZoneCorner(other) != 0)
        ++other;
    EXPECT_TRUE(s.MoveCorner(pts[0], other));
    EXPECT_EQ(s.FindZoneCorner(pts[0]), 0);
    EXPECT_NE(s.FindZoneCorner(other), 0);
    const CTriad& t = s.m_aTriads[1];
    EXPECT_TRUE(t.nChannel[0] < t.nChannel[1] && t.nChannel[1] < t.nChannel[2]); // sorted by channel
    // Deleting the first selects the last.
    s.m_nSelZone = 0;
    s.DeleteSelectedZone();
    EXPECT_EQ(s.ZoneCount(), 5u);
    EXPECT_EQ(s.m_nZones, 5u);
    EXPECT_EQ(s.m_nSelZone, 4u);

    // Quadrilaterals: a corner moved keeps the inner point right.
    CPlanarScheme q;
    q.m_aPoints = {P(0, 0, 0), P(1, 1000, 0), P(2, 1000, 1000), P(3, 0, 1000), P(4, 500, 400)};
    q.m_nAntenna = ANTENNA_QUADS;
    q.m_aQuads = {{{0, 1, 2, 3}, {0, 1, 2, 3}, -1}};
    q.m_nSelZone = 0;
    EXPECT_TRUE(q.MoveCorner(3, 4));
    EXPECT_EQ(q.m_aQuads[0].nInner, 4); // (500, 400) lies inside the triangle of the other three
}

TEST(PlanarSchemeModel, ChosenZonesComeFromTheCandidates)
{
    CPlanarScheme s;
    s.m_aPoints = {P(0, 0, 0), P(1, 10, 0), P(2, 10, 10), P(3, 0, 10)};
    s.m_nAntenna = ANTENNA_TRIADS;
    s.RebuildZones();
    ASSERT_EQ(s.ZoneCount(), 2u);
    std::vector<CTriad> inUse, other;
    std::vector<CQuad> qIn, qOther;
    s.SplitCandidates(&inUse, &other, &qIn, &qOther);
    EXPECT_EQ(inUse.size(), 2u);
    EXPECT_EQ(other.size(), 2u);
    // A zone holding two points of one channel (left by a corner move) is among no candidates.
    s.m_aTriads[0] = {{0, 0, 1}, {0, 0, 1}};
    inUse.clear();
    other.clear();
    s.SplitCandidates(&inUse, &other, &qIn, &qOther);
    EXPECT_EQ(inUse.size(), 1u);
    // Taking back the in-use list plus one other: listed by centre, selection kept in range.
    inUse.push_back(other[0]);
    s.m_nSelZone = 7;
    s.TakeChosenZones(inUse, {});
    EXPECT_EQ(s.ZoneCount(), 2u);
    EXPECT_EQ(s.m_nSelZone, 1u);
    s.TakeChosenZones({}, {});
    EXPECT_EQ(s.ZoneCount(), 0u);
    EXPECT_EQ(s.m_nSelZone, 0u);
}

// ---- the dialog --------------------------------------------------------------------------------------------------

TEST_F(PlanarEditor, OpensLaysOutAndDraws)
{
    for (const int type : {LOC_TYPE_PLANAR, LOC_TYPE_TANK_WALL, LOC_TYPE_PICTURE}) {
        CGroup g = Plate();
        g.m_nType = type;
        g.m_nHeight = 1200;
        CPlane3Dlg dlg;
        Open(dlg, g);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Параметры планарной схемы локации"));
        // n sensors give n + 5 references: the origin, the sensors, the corners.
        EXPECT_EQ(dlg.m_pRefCombo->count(), 4 + 5);
        EXPECT_EQ(dlg.m_pRefCombo->itemText(1), QStringLiteral("01 канал"));
        EXPECT_EQ(dlg.m_pRefCombo->itemText(7), QStringLiteral("ПравВерхУгол"));
        EXPECT_EQ(dlg.IsEnabled(1242), type == LOC_TYPE_TANK_WALL);
        EXPECT_EQ(dlg.IsEnabled(1171), type != LOC_TYPE_PICTURE);
        EXPECT_EQ(dlg.Text(1170), type == LOC_TYPE_PICTURE ? QStringLiteral("Фон") : QStringLiteral("Фильтр"));
        if (type == LOC_TYPE_TANK_WALL) {
            EXPECT_EQ(dlg.m_nSchemeWidth, 3000); // (1 + 1/2) x 2000
            EXPECT_EQ(dlg.m_aPoints[1].nY, 1200); // laid out: odd channels on top
        }
        EXPECT_GT(dlg.m_pDrawArea->width(), 500);
        for (bool editor : {false, true}) {
            if (editor && type != LOC_TYPE_PICTURE)
                dlg.OnZoneEditor();
            dlg.Redraw();
            EXPECT_FALSE(dlg.m_Bitmap.isNull());
            // The first sensor's marker is drawn in its channel's colour (the zone editor's outline
            // runs through the corners).
            const QPoint s = dlg.ToScreen(dlg.m_aPoints[0].nX, dlg.m_aPoints[0].nY);
            if (!editor) {
                EXPECT_EQ(dlg.m_Bitmap.pixelColor(s), QColor(1, 0, 0)) << type;
            }
            if (qEnvironmentVariableIsSet("ZK_SHOTS"))
                dlg.grab().save(QStringLiteral("/tmp/plane_%1_%2.png").arg(type).arg(editor));
        }
    }
}

TEST_F(PlanarEditor, TypedOffsetsFromReferencesAndAuto)
{
    CPlane3Dlg dlg;
    Open(dlg, Plate());
    // Sensor 01 relative to "ПравВерхУгол" (2000, 1500): the offsets it shows, then one applied.
    dlg.m_pChannelCombo->setCurrentIndex(0);
    dlg.m_pRefCombo->setCurrentIndex(4 + 3);
    dlg.OnSelChange();
    EXPECT_EQ(dlg.Text(1233), QStringLiteral("-1900"));
    EXPECT_EQ(dlg.Text(1236), QStringLiteral("-1400"));
    dlg.SetText(1233, QStringLiteral("0"));
    dlg.SetText(1236, QStringLiteral("-1500"));
    dlg.OnApply();
    EXPECT_EQ(dlg.m_aPoints[0].nX, 2000);
    EXPECT_EQ(dlg.m_aPoints[0].nY, 0);
    EXPECT_TRUE(boxes.texts.isEmpty());
    // One millimetre beyond: refused, the offsets shown again.
    dlg.SetText(1233, QStringLiteral("1"));
    dlg.OnApply();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Ошибка ввода")});
    EXPECT_EQ(boxes.captions, QStringList{QStringLiteral("Ошибка ввода")});
    EXPECT_EQ(dlg.m_aPoints[0].nX, 2000);
    EXPECT_EQ(dlg.Text(1233), QStringLiteral("0"));
    // "Авто" on the last channel: the next one is the first.
    dlg.SetCheck(1447, 1);
    dlg.m_pChannelCombo->setCurrentIndex(3);
    dlg.m_pRefCombo->setCurrentIndex(0);
    dlg.OnSelChange();
    dlg.OnApply();
    EXPECT_EQ(dlg.m_pChannelCombo->currentIndex(), 0);
    EXPECT_EQ(dlg.m_pRefCombo->currentIndex(), 4); // the sensor just placed
    // In centimetres the edits show and take the unit.
    UnitScope cm(1);
    CPlane3Dlg other;
    Open(other, Plate());
    EXPECT_EQ(other.Text(1278), QStringLiteral("10.0"));
}

TEST_F(PlanarEditor, ImportedFileReportedAndShown)
{
    CPlane3Dlg dlg;
    Open(dlg, Plate());
    const QString path = dir.filePath(QStringLiteral("s.csv"));
    WriteFile(path, "Датчик;X;Y\n2;300;400\n7;1;1\n3;5000;5\n");
    dlg.ImportFile(path);
    EXPECT_EQ(dlg.m_aPoints[1].nX, 300);
    EXPECT_EQ(dlg.m_aPoints[2].nX, 1800); // off the plate: kept
    ExpectImportReports(boxes, [&] { dlg.ImportFile(dir.filePath(QStringLiteral("none.csv"))); });
}

TEST_F(PlanarEditor, ZonesBuiltEditedAndChosen)
{
    CPlane3Dlg dlg;
    Open(dlg, Plate());
    EXPECT_FALSE(dlg.IsEnabled(1293));
    dlg.OnZoneEditor(); // no zones yet: built on the way in
    EXPECT_EQ(dlg.ZoneCount(), 2u);
    EXPECT_EQ(dlg.Text(1239), QStringLiteral("2"));
    EXPECT_TRUE(dlg.IsEnabled(1293));
    EXPECT_FALSE(dlg.IsEnabled(1234));
    EXPECT_EQ(dlg.Text(1295).count(QLatin1Char('|')), 2);
    // The corner of the selected zone dragged onto the sensor outside it.
    const std::vector<int32_t> pts = dlg.ZonePoints(dlg.m_nSelZone);
    int32_t outside = 0;
    while (dlg.FindZoneCorner(outside) != 0)
        ++outside;
    const CLocalPoint& from = dlg.m_aPoints[size_t(pts[0])];
    const CLocalPoint& to = dlg.m_aPoints[size_t(outside)];
    const QPoint a = dlg.ToScreen(from.nX, from.nY), b = dlg.ToScreen(to.nX, to.nY);
    dlg.OnLButtonDown(a);
    EXPECT_EQ(dlg.m_bDragCorner, 1);
    dlg.OnMouseMove(b);
    dlg.Redraw(); // the outline follows the drag
    dlg.OnLButtonUp(b);
    EXPECT_EQ(dlg.m_bDragCorner, 0);
    EXPECT_NE(dlg.FindZoneCorner(outside), 0);
    // The zone choice: the operator keeps only the first zone in use. The candidates are sorted
    // for the choice and the chosen ones taken under "Добавление локационных зон (N)...".
    script.On<CZoneSelectDlg>([](CZoneSelectDlg& z) {
        EXPECT_EQ(z.m_nSchemeKind, 1);
        z.m_aTriads.resize(1);
        return IDOK;
    });
    ProgressRecorder progress;
    dlg.AddZones();
    EXPECT_EQ(dlg.ZoneCount(), 1u);
    const QString adding = QStringLiteral("Добавление локационных зон (%1)...").arg(dlg.m_Candidates.size());
    EXPECT_EQ(progress.captions, (QStringList{adding, adding}));
    // The other shape: quadrilaterals built anew, no triangle kept.
    dlg.SetCheck(1449, 1);
    dlg.SetCheck(1012, 0);
    dlg.OnZoneShape();
    EXPECT_EQ(dlg.m_nAntenna, ANTENNA_QUADS);
    EXPECT_TRUE(dlg.m_aTriads.empty());
    EXPECT_EQ(dlg.ZoneCount(), 1u);
    // Deleting the last zone switches the editor off.
    dlg.OnDeleteZone();
    EXPECT_EQ(dlg.ZoneCount(), 0u);
    EXPECT_EQ(dlg.m_bZoneEditBtn, 0);
    EXPECT_TRUE(dlg.IsEnabled(1234));
}

TEST_F(PlanarEditor, SensorDraggedOnThePicture)
{
    CPlane3Dlg dlg;
    Open(dlg, Plate());
    const QPoint a = dlg.ToScreen(100, 100);
    dlg.OnLButtonDown(a);
    EXPECT_EQ(dlg.m_bDragSensor, 1);
    EXPECT_EQ(dlg.m_pChannelCombo->currentData().toInt(), 0);
    const QPoint b = dlg.ToScreen(1000, 750);
    dlg.OnMouseMove(b);
    dlg.OnMouseMove({-50, 5000}); // kept inside the scheme: the lower left corner
    dlg.OnMouseMove(b);
    dlg.OnLButtonUp(b);
    EXPECT_NEAR(dlg.m_aPoints[0].nX, 1000, 5);
    EXPECT_NEAR(dlg.m_aPoints[0].nY, 750, 5);
    EXPECT_EQ(dlg.Text(1278), QString::number(dlg.m_aPoints[0].nX));
}

TEST_F(PlanarEditor, CutoffCheckOfOk)
{
    const struct {
        int answer;
        bool closed;
        uint32_t cutoff;
    } cases[] = {{IDYES, true, 2067}, {IDNO, true, 100}, {IDCANCEL, false, 100}};
    for (const auto& c : cases) {
        CGroup g = Plate();
        g.m_nCutoffZone = 100;
        CPlane3Dlg dlg;
        Open(dlg, g);
        boxes.Clear();
        boxes.answers = {c.answer};
        dlg.OnOK(); // no zones: the sensors sorted and the zones built first
        EXPECT_EQ(dlg.ZoneCount(), 2u);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].startsWith(QStringLiteral("Указанная зона отсечки, равная 100 (мм) ,")));
        EXPECT_EQ(dlg.Result() == IDOK, c.closed) << c.answer;
        // The plate is cut along the shorter diagonal, 02-04: the largest zone's longest side.
        EXPECT_EQ(dlg.GetMaxZoneSize(), uint32_t(std::hypot(1750.0, 1100.0)));
        EXPECT_EQ(dlg.m_nCutoffZone, c.cutoff) << c.answer;
    }
}

// A sensor typed in after the zones were made leaves them behind: OK asks whether to make them
// anew (Cancel stays, No keeps them, Yes makes those "Новые" makes for the moved sensor); nothing
// is asked while the sensors stand where the zones were made for them.
TEST_F(PlanarEditor, OkAsksForNewZonesWhenMovedSensorsLeftThemBehind)
{
    const QString question = QString::fromUtf8(locsetup::kZonesLeftBehind);
    const auto zones = [](const CPlane3Dlg& d) {
        std::vector<std::array<int32_t, 3>> out;
        for (const CTriad& t : d.m_aTriads)
            out.push_back({t.nPoint[0], t.nPoint[1], t.nPoint[2]});
        return out;
    };
    struct SRun {
        std::vector<std::array<int32_t, 3>> before, after;
        QStringList texts;
        bool closed = false;
    };
    // Zones made ("Новые"), sensor 01 typed to (1000, 1400) from the origin when move is set,
    // "Новые" again when remake is set, then OK with the answers given.
    const auto run = [&](bool move, bool remake, std::deque<int> answers) {
        SRun r;
        CPlane3Dlg dlg;
        Open(dlg, Plate());
        dlg.OnNewZones();
        r.before = zones(dlg);
        if (move) {
            dlg.m_pChannelCombo->setCurrentIndex(0);
            dlg.m_pRefCombo->setCurrentIndex(0);
            dlg.OnSelChange();
            dlg.SetText(1233, QStringLiteral("1000"));
            dlg.SetText(1236, QStringLiteral("1400"));
            dlg.OnApply();
            EXPECT_EQ(dlg.m_aPoints[0].nX, 1000);
        }
        if (remake)
            dlg.OnNewZones();
        boxes.Clear();
        boxes.answers = std::move(answers);
        dlg.OnOK();
        r.texts = boxes.texts;
        r.closed = dlg.Result() == IDOK;
        r.after = zones(dlg);
        return r;
    };
    const SRun still = run(false, false, {});
    EXPECT_TRUE(still.texts.isEmpty());
    EXPECT_TRUE(still.closed);
    const SRun cancelled = run(true, false, {IDCANCEL});
    EXPECT_EQ(cancelled.texts, QStringList{question});
    EXPECT_FALSE(cancelled.closed);
    const SRun kept = run(true, false, {IDNO});
    EXPECT_EQ(kept.texts, QStringList{question});
    EXPECT_TRUE(kept.closed);
    EXPECT_EQ(kept.after, kept.before);
    const SRun remade = run(true, false, {IDYES});
    EXPECT_EQ(remade.texts, QStringList{question});
    EXPECT_TRUE(remade.closed);
    const SRun byHand = run(true, true, {});
    EXPECT_TRUE(byHand.texts.isEmpty());
    EXPECT_EQ(remade.after, byHand.after);
    EXPECT_NE(remade.after, remade.before) << "the plate is cut along its other diagonal now";
}

// A sensor typed elsewhere, then the one zone it belongs to rebuilt by hand: the zone's corner
// other than the sensor dropped on the sensor outside it. That zone is made after the move and
// the other one has no moved corner: OK asks nothing and closes with the zones as they are.
TEST_F(PlanarEditor, AZoneRebuiltByHandAfterAMoveBringsNoQuestion)
{
    CPlane3Dlg dlg;
    Open(dlg, Plate());
    dlg.Click(1291); // the zones built on the way in
    dlg.Click(1291);
    ASSERT_EQ(dlg.ZoneCount(), 2u);
    const auto in = [&](uint32_t z, int32_t p) {
        const std::vector<int32_t> pts = dlg.ZonePoints(z);
        return std::find(pts.begin(), pts.end(), p) != pts.end();
    };
    int32_t moved = 0;
    while (in(0, moved) == in(1, moved))
        ++moved;
    const uint32_t zone = in(0, moved) ? 0 : 1;
    dlg.m_pChannelCombo->setCurrentIndex(dlg.m_pChannelCombo->findData(moved));
    emit dlg.m_pChannelCombo->activated(dlg.m_pChannelCombo->currentIndex());
    dlg.SetText(1236, QString::number(dlg.Text(1236).toInt() + 100));
    dlg.Click(1234);
    ASSERT_EQ(dlg.m_aPoints[size_t(moved)].nY, Plate().m_aPoints[size_t(moved)].nY + 100);

    dlg.Click(1291);
    while (dlg.m_nSelZone != zone)
        dlg.Click(1294);
    int32_t corner = 0, outside = 0;
    while (!in(zone, corner) || corner == moved)
        ++corner;
    while (in(zone, outside))
        ++outside;
    const QPoint from = dlg.ToScreen(dlg.m_aPoints[size_t(corner)].nX, dlg.m_aPoints[size_t(corner)].nY);
    const QPoint to = dlg.ToScreen(dlg.m_aPoints[size_t(outside)].nX, dlg.m_aPoints[size_t(outside)].nY);
    dlg.OnLButtonDown(from);
    dlg.OnMouseMove(to);
    dlg.OnLButtonUp(to);
    ASSERT_TRUE(in(zone, outside) && in(zone, moved) && !in(zone, corner));
    const auto zones = dlg.m_aTriads;

    dlg.Click(1);
    EXPECT_EQ(dlg.Result(), IDOK);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(dlg.m_aTriads.size(), zones.size());
    for (size_t z = 0; z < zones.size(); ++z)
        EXPECT_TRUE(CTriad::HasSamePoints(dlg.m_aTriads[z], zones[z])) << z;
}

TEST_F(PlanarEditor, FilterConfirmationSurvivesACancelledRun)
{
    CPlane3Dlg dlg;
    Open(dlg, Plate());
    int run = 0;
    script.On<CLocFilterDlg>([&run](CLocFilterDlg& f) {
        if (run++ == 0) {
            EXPECT_EQ(f.m_nXHigh, 2000); // the plate's extent as the default bounds
            EXPECT_EQ(f.m_nYHigh, 1500);
            f.m_bFilterX = 1;
            return IDOK;
        }
        return IDCANCEL;
    });
    dlg.OnFilter();
    dlg.OnFilter();
    EXPECT_EQ(dlg.m_bLocFilter, 1);
    CGroup g = Plate();
    dlg.GiveGroup(g);
    EXPECT_EQ(g.m_aCoordFilter[0], 1);
}

// A plate set up in the editor through the groups set-up: coordinates imported, zones built on OK,
// and the group locating a source in its zones.
TEST_F(PlanarEditor, PlateImportedBuiltAndLocated)
{
    const QString path = dir.filePath(QStringLiteral("plate.csv"));
    WriteFile(path, "Датчик;X;Y\n1;100;100\n2;1900;200\n3;1800;1400\n4;150;1300\n");
    const auto previous = CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_PLANAR, &CPlane3Dlg::Edit);
    script.On<CPlane3Dlg>([&path](CPlane3Dlg& d) {
        d.ImportFile(path);
        d.SetText(1220, QStringLiteral("3000"));
        d.SetText(1221, QStringLiteral("9000"));
        return PressOk(d);
    });
    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 8;
    data.AddGroups(1);
    CGroup& g = data.m_pGroups[0];
    g.m_nType = LOC_TYPE_PLANAR;
    g.m_strName = QStringLiteral("Плита");
    g.m_nLength = 2000;
    g.m_nWidth = 1500;
    g.m_nChannels = 4;
    for (int32_t ch = 0; ch < 4; ++ch)
        g.m_aPoints.push_back({ch, 0, 0, 0, 0});
    {
        CLinearLocSetupDlg setup(data);
        setup.OnInitDialog();
        setup.SelectRows({0});
        setup.OnSchemeParams();
    }
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_PLANAR, previous);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    const CGroup& r = data.m_pGroups[0];
    ASSERT_EQ(r.m_nZones, 2);
    EXPECT_EQ(r.m_nVelocity, 3000);
    EXPECT_EQ(data.m_aParamsCurrent[0], 1);

    loctest::CTestEnv locEnv;
    CLGroup3 grp(locEnv, r.m_strName, 1, r.m_nType);
    grp.TakeSettings(r);
    grp.CalculateAll();
    const double v = 3.0; // mm per microsecond
    for (int zone = 0; zone < 2; ++zone) {
        const CTriad& t = r.m_aTriads[size_t(zone)];
        double x = 0, y = 0;
        for (int k = 0; k < 3; ++k) {
            x += r.m_aPoints[size_t(t.nPoint[k])].nX / 3.0;
            y += r.m_aPoints[size_t(t.nPoint[k])].nY / 3.0;
        }
        int32_t rec[3];
        grp.GetTriadChannels(rec, zone, 1);
        auto pt = [&](int k) -> const CLocalPoint& { return r.m_aPoints[size_t(rec[k])]; };
        auto at = [&](int k) { return std::hypot(x - pt(k).nX, y - pt(k).nY) / v; };
        ASSERT_EQ(grp.SolveTriad(at(1) - at(0), at(2) - at(0)), 1) << zone;
        EXPECT_NEAR(grp.SolutionX() + pt(0).nX, x, 1e-6) << zone;
        EXPECT_NEAR(grp.SolutionY() + pt(0).nY, y, 1e-6) << zone;
    }
}

} // namespace
