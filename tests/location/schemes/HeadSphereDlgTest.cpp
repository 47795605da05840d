// The head, sector-sphere and cube-sphere scheme dialogs offscreen: each opens on a new group,
// lays its sensors out, builds its zones and draws its picture; the typed coordinates are checked
// against the scheme's ranges; the sensor shift is spent by one Apply; "Авто" walks the channel
// list; the zone choice offers every zone not in use.
#include "../setup/SetupTestKit.h"

#include "BottomDetailDlg.h"
#include "CubeSphereDlg.h"
#include "HeadSphereEditors.h"
#include "SectorSphereDlg.h"
#include "SphereCombinedDetailDlg.h"

#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/LocFilterDlg.h"
#include "location/setup/NewZoneParamDlg.h"
#include "location/setup/SchemeCanvas.h"
#include "location/setup/SetupStrings.h"
#include "location/setup/ZoneSelectDlg.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>

using namespace setuptest;

namespace
{

// Pixels that are neither the background nor the grey of the faces: markers, zones, lines.
int Marked(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
        }
    return n;
}

// Saves the picture of a dialog when ZK_SHOTS names a folder (to look at it).
void Shot(QWidget& w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZK_SHOTS");
    if (dir.isEmpty())
        return;
    w.resize(w.size().expandedTo(w.minimumSizeHint())); // as the shown dialog's layout keeps it
    w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

void SetEdit(CIdDialog& d, int id, const QString& text)
{
    d.Ctl<QLineEdit>(id)->setText(text);
}

std::vector<CLocalPoint> Sensors(int n, int centre = -1)
{
    std::vector<CLocalPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({i, i == centre ? 6 : 0, 0, 0, int32_t(0x10000u * uint32_t(i) + 1)});
    return out;
}

class HeadDialog : public ::testing::Test
{
protected:
    void Open(int n, int centre, int shape)
    {
        dlg = std::make_unique<CBottomDetailDlg>();
        dlg->m_nSensors = uint32_t(n);
        dlg->m_arrPoints = Sensors(n, centre);
        dlg->m_nZoneShape = shape;
        dlg->m_nDiameter = 2000;
        dlg->m_nBandHeight = 200;
        dlg->m_nVelocity = 3000;
        dlg->resize(1100, 800);
        dlg->show();
        dlg->OnInitDialog();
    }
    EnvScope env;
    BoxRecorder boxes;
    ModalScript script;
    std::unique_ptr<CBottomDetailDlg> dlg;
};

TEST_F(HeadDialog, OpensOnANewGroupWithSensorsPlacedAndZonesBuilt)
{
    Open(6, -1, 1);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Параметры схемы локации днища"));
    EXPECT_EQ(dlg->m_nZones, 20u);
    EXPECT_EQ(dlg->m_arrPoints[0].nX, 1200);
    EXPECT_EQ(dlg->m_nCutoff, dlg->GetMinCutoff());
    EXPECT_EQ(dlg->m_cbReference->itemText(0), QStringLiteral("Дно,12-часов"));
    EXPECT_EQ(dlg->m_cbReference->count(), 2 + 6);
    EXPECT_EQ(dlg->Text(1445), QStringLiteral("L (мм):"));
    dlg->Click(1291); // the zone editor shows the zones
    EXPECT_FALSE(dlg->Text(1295).isEmpty());
    const QImage picture = dlg->m_pPicture->Render();
    EXPECT_GT(Marked(picture), 200);
    Shot(*dlg, "head");
}

// A distance table too large to have is reported as the program's failed allocations are (the
// place and the size), and the distances are not computed.
TEST_F(HeadDialog, ADistanceTableThatCannotBeHadIsReported)
{
    Open(6, -1, 1);
    std::vector<std::pair<QString, uint64_t>> failed;
    SetupEnv().memFailed = [&](const QString& place, uint64_t bytes) { failed.emplace_back(place, bytes); };
    dlg->m_nSensors = 1u << 30; // 2^60 doubles: more than a vector holds
    EXPECT_FALSE(dlg->CalcDistance());
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, QStringLiteral("CBottomDetailDlg::CalcDistance"));
    EXPECT_EQ(failed[0].second, (uint64_t(1) << 60) * 8);
    dlg->m_nSensors = 6;
}

TEST_F(HeadDialog, TheCentreSensorIsEditedByItsXAndY)
{
    Open(5, 0, 1);
    const int at = dlg->m_cbChannels->findData(0);
    dlg->m_cbChannels->setCurrentIndex(at);
    dlg->OnSelectSensor();
    EXPECT_EQ(dlg->Text(1400), QStringLiteral("Координата X (мм)"));
    EXPECT_EQ(dlg->Text(1446), QStringLiteral("Y (мм):"));
    EXPECT_FALSE(dlg->IsEnabled(1448));
    SetEdit(*dlg, 1233, QStringLiteral("300"));
    dlg->Click(1234); // Apply moves nothing for the centre sensor
    EXPECT_EQ(dlg->m_arrPoints[0].nX, 0);
}

// A shift of 100 typed once turns the ring once: the next Apply without a new shift moves only
// the sensor applied, and the centre sensor never moves.
TEST_F(HeadDialog, TheSensorShiftIsSpentByOneApply)
{
    Open(5, 0, 1);
    const CLocalPoint before = dlg->m_arrPoints[3];
    dlg->m_cbChannels->setCurrentIndex(dlg->m_cbChannels->findData(1));
    dlg->m_cbReference->setCurrentIndex(1); // 3 o'clock
    dlg->OnSelectSensor();
    SetEdit(*dlg, 1233, QStringLiteral("0"));
    SetEdit(*dlg, 1236, QStringLiteral("100"));
    SetEdit(*dlg, 1223, QStringLiteral("100"));
    dlg->Click(1234);
    EXPECT_EQ(dlg->m_nSensorShift, 0);
    EXPECT_EQ(dlg->Text(1223), QStringLiteral("0"));
    const QPoint u1 = dlg->PointToUnrolled(dlg->m_arrPoints[1].nX, dlg->m_arrPoints[1].nY, 1);
    EXPECT_NEAR(u1.x(), 100, 1);
    EXPECT_NEAR(u1.y(), 100, 1);
    const QPoint b3 = dlg->PointToUnrolled(before.nX, before.nY, 3);
    const QPoint a3 = dlg->PointToUnrolled(dlg->m_arrPoints[3].nX, dlg->m_arrPoints[3].nY, 3);
    EXPECT_NEAR(CHeadScheme::ShorterArc(a3.x() - b3.x(), dlg->Circumference()), 100, 2);
    EXPECT_EQ(dlg->m_arrPoints[0].nX, 0);
    EXPECT_EQ(dlg->m_arrPoints[0].nY, 0);
    // Again without a shift: sensor 3 stays.
    const CLocalPoint again = dlg->m_arrPoints[3];
    dlg->Click(1234);
    EXPECT_EQ(dlg->m_arrPoints[3].nX, again.nX);
    EXPECT_EQ(dlg->m_arrPoints[3].nY, again.nY);
}

// Channels whose names do not follow the sensor order: "Авто" goes to the next entry of the list
// and refers it to the sensor just applied; after the last entry it goes back to the first and to
// the 12 o'clock reference.
TEST_F(HeadDialog, AutoWalksTheListPositions)
{
    Open(4, -1, 1);
    dlg->m_arrPoints[0].nChannel = 5;
    dlg->m_arrPoints[1].nChannel = 2;
    dlg->m_arrPoints[2].nChannel = 7;
    dlg->m_arrPoints[3].nChannel = 1;
    dlg->FillChannelLists(); // list order: sensors 3, 1, 0, 2
    dlg->Click(1447);
    dlg->m_cbChannels->setCurrentIndex(0);
    dlg->OnSelectSensor();
    dlg->Click(1234);
    EXPECT_EQ(dlg->m_cbChannels->currentIndex(), 1);
    EXPECT_EQ(dlg->m_cbChannels->currentData().toInt(), 1);
    EXPECT_EQ(dlg->m_cbReference->currentData().toInt(), 3);
    dlg->m_cbChannels->setCurrentIndex(3);
    dlg->OnSelectSensor();
    dlg->Click(1234);
    EXPECT_EQ(dlg->m_cbChannels->currentIndex(), 0);
    EXPECT_EQ(dlg->m_cbReference->currentIndex(), 0);
}

TEST_F(HeadDialog, ChangingTheShapeBuildsNewZonesOrKeepsTheOldOnes)
{
    Open(6, -1, 1);
    dlg->Click(1291);
    script.On<CNewZoneParamDlg>([](CNewZoneParamDlg&) { return IDCANCEL; });
    dlg->Click(1450); // quadrangles asked for, the parameters cancelled
    EXPECT_EQ(dlg->m_nZoneShape, 1);
    EXPECT_EQ(dlg->m_nZones, 20u);
    EXPECT_TRUE(dlg->IsChecked(1012));
    script.On<CNewZoneParamDlg>([](CNewZoneParamDlg& d) {
        d.m_nZoneKind = 0;
        return IDOK;
    });
    dlg->Click(1450);
    EXPECT_EQ(dlg->m_nZoneShape, 0);
    EXPECT_EQ(dlg->m_nZones, 15u);
    EXPECT_EQ(dlg->m_nCutoff, dlg->GetMinCutoff());
}

TEST_F(HeadDialog, OkAsksForALargerCutoff)
{
    Open(6, -1, 1);
    const uint32_t m = dlg->GetMinCutoff();
    SetEdit(*dlg, 1221, QString::number(m - 1));
    boxes.answers = {IDYES};
    EXPECT_EQ(PressOk(*dlg), IDOK);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(dlg->m_nCutoff, m);
}

class SphereDialogs : public ::testing::Test
{
protected:
    EnvScope env;
    BoxRecorder boxes;
    ModalScript script;
};

// D = 2000, one belt of four sensors between the poles (n = 6).
TEST_F(SphereDialogs, SectorOpensLaysOutAndRefusesHeightsBeyondThePoles)
{
    CSectorSphereDlg dlg;
    dlg.m_nSensors = 6;
    dlg.m_arrPoints = Sensors(6);
    dlg.m_arrPoints[0].nImage = 6;
    dlg.m_arrPoints[5].nImage = 7;
    dlg.m_nDiameter = 2000;
    dlg.m_nBelts = 1;
    dlg.m_nShiftY = 100;
    dlg.resize(1100, 650);
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_arrPoints.size(), 16u);
    EXPECT_EQ(dlg.m_nZones, 8u);
    EXPECT_EQ(dlg.m_arrPoints[0].nX, 785);
    EXPECT_EQ(dlg.m_arrPoints[0].nY, 1571);
    EXPECT_EQ(dlg.m_nCutoff, dlg.GetMaxZoneDiameter());
    // The pole cannot be moved; a belt sensor can.
    dlg.m_cbChannels->setCurrentIndex(dlg.m_cbChannels->findData(0));
    dlg.ShowSensorCoords();
    EXPECT_FALSE(dlg.IsEnabled(1234));
    dlg.m_cbChannels->setCurrentIndex(dlg.m_cbChannels->findData(2));
    dlg.ShowSensorCoords();
    EXPECT_TRUE(dlg.IsEnabled(1234));
    const CLocalPoint before = dlg.m_arrPoints[2];
    SetEdit(dlg, 1236, QStringLiteral("1500")); // net Y 1600 > 1571
    dlg.Click(1234);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Ошибка ввода"));
    EXPECT_EQ(dlg.m_arrPoints[2].nY, before.nY);
    SetEdit(dlg, 1236, QStringLiteral("1471"));
    dlg.Click(1234);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(dlg.m_arrPoints[2].nY, 1571);
    // "+" offers every triangle of the 16 points not in use: 560 - 8.
    int offered = -1;
    script.On<CZoneSelectDlg>([&](CZoneSelectDlg& z) {
        offered = z.m_nAllowed;
        return IDCANCEL;
    });
    dlg.Click(1291);
    dlg.Click(1297);
    EXPECT_EQ(offered, 552);
    EXPECT_GT(Marked(dlg.Picture()), 200);
    Shot(dlg, "sector");
}

// R = 1000: e = 1571, h = 785; eight sensors at the cube's vertices.
TEST_F(SphereDialogs, CubeOpensLaysOutAndChecksLongitudeAndLatitude)
{
    CCubeSphereDlg dlg;
    dlg.m_nSensors = 8;
    dlg.m_arrPoints = Sensors(8);
    CCubeSphere(1000).AppendImages(dlg.m_arrPoints, 8);
    dlg.m_nDiameter = 2000;
    dlg.m_nZoneShape = 0;
    dlg.resize(1100, 700);
    dlg.show();
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_nZones, 6u);
    EXPECT_EQ(dlg.m_arrPoints[3].nX, 1571);
    EXPECT_EQ(dlg.m_arrPoints[3].nY, 785);
    dlg.m_cbChannels->setCurrentIndex(dlg.m_cbChannels->findData(3));
    dlg.ShowSensorCoords();
    const struct {
        int lon, lat;
        bool accepted;
    } cases[] = {
        {4 * 1571 + 785, 0, true}, {4 * 1571 + 786, 0, false}, {-785, 0, true}, {-786, 0, false},
        {100, 1571, true},         {100, 1572, false},         {100, -1572, false},
    };
    for (const auto& c : cases) {
        boxes.Clear();
        SetEdit(dlg, 1233, QString::number(c.lon));
        SetEdit(dlg, 1236, QString::number(c.lat));
        dlg.Click(1234);
        EXPECT_EQ(boxes.texts.isEmpty(), c.accepted) << c.lon << "," << c.lat;
    }
    SetEdit(dlg, 1233, QStringLiteral("100"));
    SetEdit(dlg, 1236, QStringLiteral("1571"));
    dlg.Click(1234);
    EXPECT_EQ(dlg.m_arrPoints[3].nX, 785); // the north pole point (h, e)
    EXPECT_EQ(dlg.m_arrPoints[3].nY, 1571);
    dlg.Click(1291);
    EXPECT_GT(Marked(dlg.Picture()), 200);
    Shot(dlg, "cube");
}


// The zones of a scheme as comparable values: each zone's point positions (a triangle's fourth -1).
using ZoneList = std::vector<std::array<int32_t, 4>>;

ZoneList ZonesOf(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads)
{
    ZoneList out;
    for (const CTriad& t : triads)
        out.push_back({t.nPoint[0], t.nPoint[1], t.nPoint[2], -1});
    for (const CQuad& q : quads)
        out.push_back({q.nPoint[0], q.nPoint[1], q.nPoint[2], q.nPoint[3]});
    return out;
}

// A scheme dialog whose zones are made from its sensors' positions, driven through its widgets.
struct SMovedSensorsShape {
    const char* name;
    std::function<std::unique_ptr<CIdDialog>()> open; // opened on a new group: laid out, zones made
    std::function<void(CIdDialog&)> move;             // a sensor typed elsewhere and applied
    std::function<void(CIdDialog&)> newZones;         // "Новые" pressed in the zone editor
    std::function<ZoneList(CIdDialog&)> zones;
    std::function<CLocalPoint(CIdDialog&)> moved;      // the moved sensor as it stands
};

std::unique_ptr<CBottomDetailDlg> OpenHead()
{
    auto d = std::make_unique<CBottomDetailDlg>();
    d->m_nSensors = 6;
    d->m_arrPoints = Sensors(6, 5); // a centre sensor: the zones fan round it
    d->m_nZoneShape = 1;
    d->m_nDiameter = 2000;
    d->m_nBandHeight = 200;
    d->m_nVelocity = 3000;
    d->resize(1100, 800);
    d->show();
    d->OnInitDialog();
    d->m_nCutoff = 100000; // no question about the cut-off zone
    d->DoDataExchange(0);
    return d;
}

std::unique_ptr<CSectorSphereDlg> OpenSector()
{
    auto d = std::make_unique<CSectorSphereDlg>();
    d->m_nSensors = 10; // the poles and two belts of four
    d->m_arrPoints = Sensors(10);
    d->m_arrPoints[0].nImage = 6;
    d->m_arrPoints[9].nImage = 7;
    d->m_nDiameter = 2000;
    d->m_nBelts = 2;
    d->resize(1100, 650);
    d->show();
    d->OnInitDialog();
    d->m_nCutoff = 100000;
    d->DoDataExchange(0);
    return d;
}

const SMovedSensorsShape kMovedSensorsShapes[] = {
    {"head",
     [] { return std::unique_ptr<CIdDialog>(OpenHead()); },
     [](CIdDialog& d) {
         // Ring sensor 1, 300 mm along the arc and 150 mm up from its 3 o'clock place.
         auto& h = static_cast<CBottomDetailDlg&>(d);
         h.m_cbChannels->setCurrentIndex(h.m_cbChannels->findData(1));
         h.m_cbReference->setCurrentIndex(h.m_cbReference->findData(1));
         h.OnSelectSensor();
         SetEdit(h, 1233, QStringLiteral("300"));
         SetEdit(h, 1236, QStringLiteral("-150"));
         h.Click(1234);
     },
     [](CIdDialog& d) {
         d.Click(1291);
         d.Click(1481);
     },
     [](CIdDialog& d) {
         auto& h = static_cast<CBottomDetailDlg&>(d);
         return ZonesOf(h.m_arrTriads, h.m_arrQuads);
     },
     [](CIdDialog& d) { return static_cast<CBottomDetailDlg&>(d).m_arrPoints[1]; }},
    {"sector sphere",
     [] { return std::unique_ptr<CIdDialog>(OpenSector()); },
     [](CIdDialog& d) {
         // Sensor 2 of the upper belt down its gore edge, below the lower belt's sensor there.
         auto& s = static_cast<CSectorSphereDlg&>(d);
         s.m_cbChannels->setCurrentIndex(s.m_cbChannels->findData(2));
         s.ShowSensorCoords();
         SetEdit(s, 1236, QStringLiteral("-1200"));
         s.Click(1234);
     },
     [](CIdDialog& d) {
         d.Click(1291);
         d.Click(1481);
     },
     [](CIdDialog& d) {
         auto& s = static_cast<CSectorSphereDlg&>(d);
         return ZonesOf(s.m_arrTriads, s.m_arrQuads);
     },
     [](CIdDialog& d) { return static_cast<CSectorSphereDlg&>(d).m_arrPoints[2]; }},
};

class MovedSensors : public ::testing::Test
{
protected:
    EnvScope env;
    BoxRecorder boxes;
    ModalScript script;
};

// The head and the sector sphere make their zones from where the sensors stand. A sensor typed in
// after the zones were made leaves them behind (a zone names its corners by their places in the
// point list, so the group then locates its events in the wrong place or drops them): OK asks
// whether to make the zones anew. Cancel keeps the dialog open, No closes it with the zones as they
// were, Yes closes it with the zones "Новые" makes for the sensors where they stand; nothing is
// asked while the sensors stand where the zones were made for them, nor once "Новые" was pressed
// after the move. The head's "Новые" asks its parameters: on OK it offers the walk of neighbours
// (the regular layout would place the sensors anew) and its Cancel keeps the dialog open.
TEST_F(MovedSensors, OkAsksForNewZonesWhenMovedSensorsLeftThemBehind)
{
    const QString question = QString::fromUtf8(locsetup::kZonesLeftBehind);
    std::vector<int32_t> offered; // the method the head's parameters offered, each time
    int parameters = IDOK;
    script.On<CNewZoneParamDlg>([&](CNewZoneParamDlg& p) {
        offered.push_back(p.m_nZoneKind);
        p.m_nZoneKind = 1; // by hand as by OK: the walk of neighbours
        return parameters;
    });
    for (const SMovedSensorsShape& shape : kMovedSensorsShapes) {
        SCOPED_TRACE(shape.name);
        struct SRun {
            ZoneList before, after;
            CLocalPoint moved{};
            QStringList texts;
            bool closed = false;
        };
        const auto run = [&](bool move, bool byHand, std::deque<int> answers) {
            SRun r;
            const std::unique_ptr<CIdDialog> dlg = shape.open();
            r.before = shape.zones(*dlg);
            EXPECT_FALSE(r.before.empty());
            if (move)
                shape.move(*dlg);
            if (byHand)
                shape.newZones(*dlg);
            boxes.Clear();
            boxes.answers = std::move(answers);
            r.closed = PressOk(*dlg) == IDOK;
            r.texts = boxes.texts;
            r.after = shape.zones(*dlg);
            r.moved = shape.moved(*dlg);
            return r;
        };
        const SRun still = run(false, false, {});
        EXPECT_TRUE(still.texts.isEmpty());
        EXPECT_TRUE(still.closed);

        const SRun cancelled = run(true, false, {IDCANCEL});
        EXPECT_EQ(cancelled.texts, QStringList{question});
        EXPECT_FALSE(cancelled.closed) << "the dialog stays open";

        const SRun kept = run(true, false, {IDNO});
        EXPECT_EQ(kept.texts, QStringList{question});
        EXPECT_TRUE(kept.closed);
        EXPECT_EQ(kept.after, kept.before);

        offered.clear();
        const SRun remade = run(true, false, {IDYES});
        const std::vector<int32_t> offeredByOk = offered;
        EXPECT_EQ(remade.texts, QStringList{question});
        EXPECT_TRUE(remade.closed);
        const SRun byHand = run(true, true, {});
        EXPECT_TRUE(byHand.texts.isEmpty()) << "the zones were made for the moved sensor";
        EXPECT_EQ(remade.after, byHand.after);
        EXPECT_NE(remade.after, remade.before);
        EXPECT_EQ(remade.moved.nX, kept.moved.nX) << "the sensor stays where it was typed";
        EXPECT_EQ(remade.moved.nY, kept.moved.nY);
        if (std::string(shape.name) == "head") {
            EXPECT_EQ(offeredByOk, std::vector<int32_t>{1});
            parameters = IDCANCEL;
            const SRun given = run(true, false, {IDYES});
            parameters = IDOK;
            EXPECT_EQ(given.texts, QStringList{question});
            EXPECT_FALSE(given.closed) << "the new zones were given up";
            EXPECT_EQ(given.after, given.before);
        }
    }
}

// The cube arrangement's zones follow the arrangement, not the sensors' positions: a moved sensor
// keeps its zones and OK asks nothing about them.
TEST_F(MovedSensors, TheCubeSphereKeepsItsZonesWithoutAQuestion)
{
    CCubeSphereDlg dlg;
    dlg.m_nSensors = 8;
    dlg.m_arrPoints = Sensors(8);
    CCubeSphere(1000).AppendImages(dlg.m_arrPoints, 8);
    dlg.m_nDiameter = 2000;
    dlg.show();
    dlg.OnInitDialog();
    dlg.m_nCutoff = 100000;
    dlg.DoDataExchange(0);
    dlg.m_cbChannels->setCurrentIndex(dlg.m_cbChannels->findData(3));
    dlg.ShowSensorCoords();
    SetEdit(dlg, 1233, QStringLiteral("1000"));
    SetEdit(dlg, 1236, QStringLiteral("300"));
    dlg.Click(1234);
    EXPECT_EQ(PressOk(dlg), IDOK);
    EXPECT_TRUE(boxes.texts.isEmpty());
}

} // namespace

// The arrangement of a sphere group chooses its dialog, and each gets what belongs to it: the
// sector dialog the points of its rings (c + q (r + 2) - 2 of them), the cube dialog every point
// with the count of images (written into the group before the dialog, so kept after Cancel), the
// combined dialog a filter over two axes with burst filtering switched on. An arrangement code
// other than 0, 1 and 2 opens the cube dialog.
TEST_F(SphereDialogs, TheArrangementChoosesTheDialogAndWhatItGets)
{
    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 16;
    data.AddGroups(1);
    CLinearLocSetupDlg setup(data);
    setup.OnInitDialog();
    // Ten channels, four sensors a ring; a zone, so that the dialogs take the points as they are.
    auto group = [](int32_t variant, int stored) {
        CGroup g;
        g.m_nType = LOC_TYPE_SPHERE;
        g.m_nSchemeVariant = variant;
        g.m_nAntenna = ANTENNA_TRIADS;
        g.m_nChannels = 10;
        g.m_nRowSensors = 4;
        g.m_nWidth = 2000;
        for (int32_t i = 0; i < stored; ++i)
            g.m_aPoints.push_back({i % 10, i < 10 ? 0 : 1, 100 * i, 0, 0});
        g.m_aTriads.push_back({{0, 1, 2}, {0, 1, 2}});
        g.m_nZones = 1;
        return g;
    };
    size_t given = 0;
    int32_t images = -1;
    script.On<CSectorSphereDlg>([&](CSectorSphereDlg& d) {
        given = d.m_arrPoints.size();
        return IDCANCEL;
    });
    script.On<CCubeSphereDlg>([&](CCubeSphereDlg& d) {
        given = d.m_arrPoints.size();
        images = d.m_nImageCount;
        return IDCANCEL;
    });
    CGroup sector = group(0, 30);
    EXPECT_EQ(CHeadSphereEditors::EditSphere(setup, sector), IDCANCEL);
    EXPECT_EQ(script.Runs<CSectorSphereDlg>(), 1);
    EXPECT_EQ(given, 20u); // q = 2 rings: 10 + 2 x 6 - 2
    for (int32_t variant : {1, 5}) {
        SCOPED_TRACE(variant);
        CGroup cube = group(variant, 14);
        given = 0;
        EXPECT_EQ(CHeadSphereEditors::EditSphere(setup, cube), IDCANCEL);
        EXPECT_EQ(given, 14u);
        EXPECT_EQ(images, 4);
        EXPECT_EQ(cube.m_nSphereExtra, 4);
    }
    EXPECT_EQ(script.Runs<CCubeSphereDlg>(), 2);

    int axes = -1;
    uint32_t bursts = 0;
    script.On<CSphereCombinedDetailDlg>([&](CSphereCombinedDetailDlg& d) {
        axes = d.m_FilterDlg.m_nAxes;
        bursts = d.m_Options.m_PackFilter.nDeadTime;
        return IDOK;
    });
    CGroup combined = group(2, 10);
    combined.m_nAntenna = ANTENNA_QUADS;
    combined.m_aQuads.push_back({{0, 1, 2, 3}, {0, 1, 2, 3}, -1});
    combined.m_PackFilter.nDeadTime = 0;
    EXPECT_EQ(CHeadSphereEditors::EditSphere(setup, combined), IDOK);
    EXPECT_EQ(script.Runs<CSphereCombinedDetailDlg>(), 1);
    EXPECT_EQ(axes, 2);
    EXPECT_EQ(bursts, 1u);
    EXPECT_EQ(combined.m_PackFilter.nDeadTime, 1u); // the block comes back whole
}
