// "Применить" and OK across the scheme dialogs, driven through their buttons as the operator
// presses them: the values a dialog shows, applied as they are, are never refused and put the
// points where each dialog's move rule puts them (a millimetre from the layout's place in the
// dialogs whose conversions round), in any length unit, and OK then asks no question of new
// zones; in the dialogs whose zones are made from where the sensors stand, a sensor typed
// elsewhere brings the question of new zones, one typed back where it stood does not, and zones
// chosen by hand after a move are kept without it.
#include "../setup/SetupTestKit.h"

#include "3DDetailesDlg.h"
#include "BottomDetailDlg.h"
#include "ConeDetailDlg.h"
#include "CubeSphere.h"
#include "CubeSphereDlg.h"
#include "CylinderDetailDlg.h"
#include "DetailedInfoDlg.h"
#include "SectorSphereDlg.h"
#include "SphereCombinedDetailDlg.h"

#include "location/setup/Plane3Dlg.h"
#include "location/setup/SetupStrings.h"
#include "location/setup/ZoneSelectDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>

using namespace setuptest;

namespace
{

using Points = std::vector<std::array<int32_t, 4>>; // channel, x, y, z of every stored point
using Zones = std::vector<std::vector<int32_t>>;    // the corners of every zone

template <typename P> Points PointsOf(const std::vector<P>& points)
{
    Points out;
    for (const P& p : points) {
        if constexpr (std::is_same_v<P, CLocalPoint3D>)
            out.push_back({p.nChannel, p.nX, p.nY, p.nZ});
        else
            out.push_back({p.nChannel, p.nX, p.nY, 0});
    }
    return out;
}

Zones ZonesOf(const std::vector<CTriad>& triads, const std::vector<CQuad>& quads)
{
    Zones out;
    for (const CTriad& t : triads)
        out.push_back({t.nPoint[0], t.nPoint[1], t.nPoint[2]});
    for (const CQuad& q : quads)
        out.push_back({q.nPoint[0], q.nPoint[1], q.nPoint[2], q.nPoint[3]});
    return out;
}

CLocalPoint Sensor(int32_t ch, int32_t image = 0, int32_t x = 0, int32_t y = 0)
{
    return {ch, image, x, y, int32_t(SetupEnv().ChanColor(uint32_t(ch)))};
}

// The dialogs, each opened on a new group as the location set-up hands it over and shown: the
// sensors laid out (or placed at millimetres that a unit's decimals read back wrongly as floating
// point, 4.35 dm giving 434.99999999999994) and the zones made.
std::unique_ptr<CIdDialog> OpenPlanar()
{
    CGroup g;
    g.m_nType = LOC_TYPE_PLANAR;
    g.m_nLength = 2000;
    g.m_nWidth = 1500;
    g.m_nChannels = 4;
    g.m_aPoints = {Sensor(0, 0, 115, 203), Sensor(1, 0, 1883, 230), Sensor(2, 0, 1806, 1400),
                   Sensor(3, 0, 150, 1300)};
    g.m_nAntenna = ANTENNA_TRIADS;
    g.m_nCutoffZone = 4350;
    auto d = std::make_unique<CPlane3Dlg>();
    d->TakeGroup(g, 8);
    d->resize(1150, 700);
    d->show();
    d->OnInitDialog();
    d->Click(1291); // the zone editor on: the zones are built on the way in
    d->Click(1291);
    return d;
}

std::unique_ptr<CIdDialog> OpenLinear()
{
    CGroup g;
    g.m_nType = LOC_TYPE_LINEAR;
    g.m_nLength = 2000;
    g.m_nChannels = 4;
    g.m_nCutoffZone = 10;
    g.m_nSchemeWord = 3 | (1 << 16);
    for (const auto& [ch, x] : {std::pair{0, 115}, {1, 435}, {2, 1806}, {3, 2000}})
        g.m_aPoints.push_back(Sensor(ch, 0, x));
    auto d = std::make_unique<CDetailedInfoDlg>();
    d->TakeGroup(g, 16);
    d->resize(1000, 260);
    d->show();
    d->OnInitDialog();
    return d;
}

// The cylinder dialog of group g, shown and set up.
std::unique_ptr<CIdDialog> OpenCylinderOf(const CGroup& g)
{
    auto d = std::make_unique<CCylinderDetailDlg>();
    d->TakeGroup(g, 32);
    d->resize(1150, 760);
    d->show();
    d->OnInitDialog();
    return d;
}

// A vessel of diameter 1008 (a turn of round(2 pi R) = 3167 mm while 2 round(pi R) = 3166) and
// shell 3000 with both heads: rims of 4, a centre, 8 shell sensors; three belts.
std::unique_ptr<CIdDialog> OpenCylinder()
{
    CGroup g;
    g.m_nType = LOC_TYPE_CYLINDER;
    g.m_nLength = 3000;
    g.m_nWidth = 1008;
    g.m_nRowSensors = 3;
    g.m_nHead1Depth = g.m_nHead2Depth = 250;
    g.m_bHead1 = g.m_bHead2 = 1;
    g.m_nAntenna = ANTENNA_TRIADS;
    int32_t ch = 0;
    for (const auto& [n, code] : {std::pair{4, 1}, {1, 3}, {8, 0}, {4, 2}})
        for (int i = 0; i < n; ++i)
            g.m_aPoints.push_back(Sensor(ch++, code));
    g.m_nChannels = ch;
    return OpenCylinderOf(g);
}

// A shell of 1001 without heads, diameter 1000, three belts of two on the shell's ends: belt
// spacing round(1001 / 2) = 501 puts the last belt and its sensors at 1002, a millimetre beyond
// the shell.
std::unique_ptr<CIdDialog> OpenCylinderOnEnds()
{
    CGroup g;
    g.m_nType = LOC_TYPE_CYLINDER;
    g.m_nLength = 1001;
    g.m_nWidth = 1000;
    g.m_nRowSensors = 3;
    g.m_nHeadOption = 1;
    g.m_nAntenna = ANTENNA_TRIADS;
    for (int32_t ch = 0; ch < 6; ++ch)
        g.m_aPoints.push_back(Sensor(ch));
    g.m_nChannels = 6;
    return OpenCylinderOf(g);
}

// Slant 1000, diameters 400 and 800, 12 sensors on 3 belts.
std::unique_ptr<CIdDialog> OpenCone()
{
    CGroup g;
    g.m_nType = LOC_TYPE_CONE;
    g.m_nLength = 1000;
    g.m_nWidth = 400;
    g.m_nHeight = 800;
    g.m_nRowSensors = 3;
    g.m_nAntenna = ANTENNA_TRIADS;
    for (int32_t ch = 0; ch < 12; ++ch)
        g.m_aPoints.push_back(Sensor(ch));
    g.m_nChannels = 12;
    auto d = std::make_unique<CConeDetailDlg>();
    d->TakeGroup(g, 32);
    d->resize(1150, 760);
    d->show();
    d->OnInitDialog();
    return d;
}

// Diameter 2000, band 200, five ring sensors and a centre, triangles.
std::unique_ptr<CIdDialog> OpenHead()
{
    auto d = std::make_unique<CBottomDetailDlg>();
    d->m_nSensors = 6;
    for (int32_t ch = 0; ch < 6; ++ch)
        d->m_arrPoints.push_back(Sensor(ch, ch == 5 ? 6 : 0));
    d->m_nZoneShape = 1;
    d->m_nDiameter = 2000;
    d->m_nBandHeight = 200;
    d->m_nVelocity = 3000;
    d->resize(1100, 800);
    d->show();
    d->OnInitDialog();
    return d;
}

// Diameter 2000, the poles and three belts of four.
std::unique_ptr<CIdDialog> OpenSector()
{
    auto d = std::make_unique<CSectorSphereDlg>();
    d->m_nSensors = 14;
    for (int32_t ch = 0; ch < 14; ++ch)
        d->m_arrPoints.push_back(Sensor(ch, ch == 0 ? 6 : ch == 13 ? 7 : 0));
    d->m_nDiameter = 2000;
    d->m_nBelts = 3;
    d->resize(1100, 650);
    d->show();
    d->OnInitDialog();
    return d;
}

std::unique_ptr<CIdDialog> OpenCube()
{
    auto d = std::make_unique<CCubeSphereDlg>();
    d->m_nSensors = 8;
    for (int32_t ch = 0; ch < 8; ++ch)
        d->m_arrPoints.push_back(Sensor(ch));
    CCubeSphere(1000).AppendImages(d->m_arrPoints, 8);
    d->m_nDiameter = 2000;
    d->resize(1100, 650);
    d->show();
    d->OnInitDialog();
    return d;
}

std::unique_ptr<CIdDialog> OpenCombined()
{
    auto d = std::make_unique<CSphereCombinedDetailDlg>();
    d->m_nSensors = 6;
    for (int32_t ch = 0; ch < 6; ++ch)
        d->m_arrPoints.push_back(Sensor(ch));
    d->m_nZoneShape = 1;
    d->m_nRadius = 1000;
    d->OnInitDialog();
    d->Click(1459); // the picture stands still
    return d;
}

// A box 3000 x 2000 x 1000.
std::unique_ptr<CIdDialog> OpenVolume()
{
    CGroup g;
    g.m_nType = LOC_TYPE_VOLUME;
    g.m_nLength = 3000;
    g.m_nWidth = 2000;
    g.m_nHeight = 1000;
    g.m_nChannels = 4;
    g.m_nVelocity = 3000;
    g.m_nCutoffZone = 4350;
    const int32_t xyz[4][3] = {{115, 203, 435}, {2006, 114, 0}, {29, 1806, 57}, {0, 0, 1000}};
    for (int32_t ch = 0; ch < 4; ++ch)
        g.m_aPoints3D.push_back(
            {ch, 0, xyz[ch][0], xyz[ch][1], xyz[ch][2], int32_t(SetupEnv().ChanColor(uint32_t(ch)))});
    auto d = std::make_unique<C3DDetailesDlg>();
    d->TakeGroup(g, 16);
    d->resize(900, 650);
    d->OnInitDialog();
    d->SetCheck(1459, 0);
    d->OnAutoRotation();
    return d;
}

// A point that the shown values of every entry, applied, put elsewhere than the layout did: the
// dialog's move rule places it a millimetre from there.
struct SRuleMove {
    size_t point;
    std::array<int32_t, 2> laid, applied; // (x, y) from the layout and after the applies
};

struct SScheme {
    const char* name;
    std::function<std::unique_ptr<CIdDialog>()> open;
    std::function<Points(CIdDialog&)> points;
    std::function<Zones(CIdDialog&)> zones; // none where the zones do not follow the sensors
    int32_t moved = -1;                     // a sensor (item data of "Канал") typed elsewhere
    int edit = 1233;                        // the offset typed: 1233 (X) or 1236 (Y)
    std::vector<SRuleMove> ruleMoves = {};  // every other point stays where it is
    bool cutoffOutgrown = false; // those moves make a zone larger than the cut-off the layout set
};

template <typename D> D& As(CIdDialog& d)
{
    return static_cast<D&>(d);
}

// The points and zones of the dialogs that keep them as m_arrPoints, m_arrTriads and m_arrQuads.
template <typename D> Points PointList(CIdDialog& d)
{
    return PointsOf(As<D>(d).m_arrPoints);
}
template <typename D> Zones ZoneList(CIdDialog& d)
{
    return ZonesOf(As<D>(d).m_arrTriads, As<D>(d).m_arrQuads);
}

const SScheme kSchemes[] = {
    {"planar", OpenPlanar, [](CIdDialog& d) { return PointsOf(As<CPlane3Dlg>(d).m_aPoints); },
     [](CIdDialog& d) { return ZonesOf(As<CPlane3Dlg>(d).m_aTriads, As<CPlane3Dlg>(d).m_aQuads); }, 1},
    {"linear", OpenLinear, PointList<CDetailedInfoDlg>, {}},
    // The belts' seam copies, round(2 pi R) = 3167 below their first sensors by the layout and
    // 2 round(pi R) = 3166 by a move.
    {"cylinder", OpenCylinder, PointList<CCylinderDetailDlg>, ZoneList<CCylinderDetailDlg>, 7, 1236,
     {{17, {1126, -1584}, {1126, -1583}},
      {18, {2626, -1782}, {2626, -1781}},
      {19, {4126, -1584}, {4126, -1583}}}},
    // Sensors and belt at 1002 on a shell ending at 1001: applied where they stand, not refused.
    {"cylinder on the shell's ends", OpenCylinderOnEnds, PointList<CCylinderDetailDlg>,
     ZoneList<CCylinderDetailDlg>, 1, 1236},
    {"cone", OpenCone, PointList<CConeDetailDlg>, ZoneList<CConeDetailDlg>, 4},
    // Each ring sensor through its arc and height and back, its arc counted from the reference
    // either way round the rounded circumference: a zone outgrows the cut-off by a millimetre.
    {"head", OpenHead, PointList<CBottomDetailDlg>, ZoneList<CBottomDetailDlg>, 1, 1233,
     {{1, {371, 1141}, {372, 1141}},
      {2, {-971, 705}, {-971, 704}},
      {3, {-971, -705}, {-971, -704}},
      {4, {371, -1141}, {372, -1141}}},
     true},
    // The images of sensor 1 of the upper and the lower belt on the right edge of gore 0.
    {"sector sphere", OpenSector, PointList<CSectorSphereDlg>, ZoneList<CSectorSphereDlg>, 2, 1236,
     {{20, {1363, 878}, {1364, 878}}, {28, {1363, -878}, {1364, -878}}}},
    // The images of sensors 0 and 1 at 4e = 6284 from them (the layout: round(2 pi R) = 6283),
    // those of sensors 6 and 7, at longitude 4712, at x = 3e - 4712 = 1 (the layout: 0).
    {"cube sphere", OpenCube, PointList<CCubeSphereDlg>, {}, -1, 1233,
     {{8, {6283, -785}, {6284, -785}},
      {9, {6283, 785}, {6284, 785}},
      {11, {0, -2356}, {1, -2356}},
      {13, {0, 2356}, {1, 2356}}}},
    {"combined sphere", OpenCombined, PointList<CSphereCombinedDetailDlg>, {}},
    {"volumetric", OpenVolume, [](CIdDialog& d) { return PointsOf(As<C3DDetailesDlg>(d).m_aPoints); }, {}},
};

// An entry of a list chosen as the operator chooses it.
void Choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The sensor with item data s chosen, referred to the first reference (the origin, or 12 o'clock).
void ChooseSensor(CIdDialog& d, int32_t s)
{
    QComboBox* channels = d.Ctl<QComboBox>(1232);
    Choose(channels, channels->findData(s));
    if (QComboBox* ref = d.Ctl<QComboBox>(1448); ref && ref->isEnabled())
        Choose(ref, 0);
}

// The moved sensor of the scheme typed delta millimetres further along its edit and applied.
void TypeFurther(CIdDialog& d, const SScheme& scheme, int32_t delta)
{
    ChooseSensor(d, scheme.moved);
    const int32_t shown = d.Text(scheme.edit).toInt();
    d.SetText(scheme.edit, QString::number(shown + delta));
    d.Click(1234);
}

class SchemeApply : public DialogTest
{
};

// Every entry of "Канал" (sensors and belts), referred to the first and to the last entry of
// "Относительно" where the dialog has one, applied with the values the dialog shows for it, in
// millimetres and in decimetres: no box appears, the points the move rules place elsewhere than
// the layout did are where those rules put them and every other point is where it was, and OK
// closes the dialog without asking for new zones (the cut-off zone is questioned, and left as it
// is, only where a moved point made a zone larger than it).
TEST_F(SchemeApply, TheShownValuesAppliedFollowTheMoveRulesAndOkAsksNoNewZones)
{
    for (const int unit : {0, 2}) {
        const UnitScope units(unit);
        for (const SScheme& scheme : kSchemes) {
            SCOPED_TRACE(std::string(scheme.name) + (unit ? " in dm" : " in mm"));
            const std::unique_ptr<CIdDialog> d = scheme.open();
            const Points before = scheme.points(*d);
            QComboBox* channels = d->Ctl<QComboBox>(1232);
            QComboBox* refs = d->Ctl<QComboBox>(1448);
            ASSERT_GT(channels->count(), 0);
            for (const bool lastRef : {false, true}) {
                for (int e = 0; e < channels->count(); ++e) {
                    Choose(channels, e);
                    if (refs && refs->isEnabled())
                        Choose(refs, lastRef ? refs->count() - 1 : 0);
                    d->Click(1234);
                    EXPECT_TRUE(boxes.texts.isEmpty())
                        << e << " " << channels->itemText(e).toStdString() << " "
                        << d->Text(1233).toStdString() << " " << d->Text(1236).toStdString();
                    boxes.Clear();
                }
            }
            // The dialog as it stands after the last Apply, to look at (ZK_SHOTS names a folder).
            if (const QString dir = qEnvironmentVariable("ZK_SHOTS"); !dir.isEmpty() && unit == 0) {
                // The posted layout work done, as the shown dialog's event loop does it.
                for (int i = 0; i < 3; ++i) {
                    QCoreApplication::sendPostedEvents();
                    if (d->layout())
                        d->layout()->activate();
                }
                d->resize(d->size().expandedTo(d->minimumSizeHint()));
                d->grab().save(dir + QLatin1Char('/') +
                               QString::fromLatin1(scheme.name).replace(QLatin1Char(' '), QLatin1Char('_')) +
                               QStringLiteral("_applied.png"));
            }
            Points expected = before;
            for (const SRuleMove& m : scheme.ruleMoves) {
                ASSERT_LT(m.point, before.size());
                EXPECT_EQ(before[m.point][1], m.laid[0]) << "point " << m.point;
                EXPECT_EQ(before[m.point][2], m.laid[1]) << "point " << m.point;
                expected[m.point][1] = m.applied[0];
                expected[m.point][2] = m.applied[1];
            }
            const Points after = scheme.points(*d);
            ASSERT_EQ(after.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_EQ(after[i], expected[i]) << "point " << i;
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            boxes.answers = {IDNO};
            d->Click(1);
            EXPECT_EQ(d->Result(), IDOK);
            EXPECT_EQ(boxes.texts.size(), scheme.cutoffOutgrown ? 1 : 0)
                << boxes.texts.join(QLatin1Char('\n')).toStdString();
            for (const QString& text : boxes.texts)
                EXPECT_TRUE(text.startsWith(QStringLiteral("Указанная зона отсечки")))
                    << text.toStdString();
            boxes.Clear();
        }
    }
}

// The sector sphere of diameter 2000 with three belts of four: sensor 1 of belt 0 stands at
// (1778, 878) and its image on the right edge of gore 0 at X = 1363, where the layout put them.
// The height shown, applied unchanged, keeps the sensor where it is and slides the image along
// the gore edge to X = 1364; the zones stay, and OK asks nothing, the image being within a
// millimetre of where the zones were made.
TEST_F(SchemeApply, AnUnchangedHeightMovesTheSectorImageByTheMoveRule)
{
    const std::unique_ptr<CIdDialog> d = OpenSector();
    const auto& points = As<CSectorSphereDlg>(*d).m_arrPoints;
    const size_t sensor = 2, image = 20; // the top pole comes first
    ASSERT_EQ(points[image].nChannel, points[sensor].nChannel);
    EXPECT_EQ(points[sensor].nX, 1778);
    EXPECT_EQ(points[image].nX, 1363);
    const Zones zones = ZoneList<CSectorSphereDlg>(*d);
    ChooseSensor(*d, int32_t(sensor));
    EXPECT_EQ(d->Text(1236), QStringLiteral("878"));
    d->Click(1234);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(points[sensor].nX, 1778);
    EXPECT_EQ(points[sensor].nY, 878);
    EXPECT_EQ(points[image].nX, 1364);
    EXPECT_EQ(points[image].nY, 878);
    d->Click(1);
    EXPECT_EQ(d->Result(), IDOK);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ZoneList<CSectorSphereDlg>(*d), zones);
}

// In the dialogs whose zones are made from where the sensors stand: a sensor typed 100 mm further
// brings the question of new zones at OK (No closes the dialog with the zones as they were); the
// same sensor typed back to the values it was shown at stands where the zones were made for it,
// within the dialog's rounding, and OK asks nothing.
TEST_F(SchemeApply, OkAsksOnlyWhenASensorStandsElsewhere)
{
    const QString question = QString::fromUtf8(locsetup::kZonesLeftBehind);
    for (const SScheme& scheme : kSchemes) {
        if (!scheme.zones)
            continue;
        SCOPED_TRACE(scheme.name);
        for (const bool back : {false, true}) {
            const std::unique_ptr<CIdDialog> d = scheme.open();
            const Zones zones = scheme.zones(*d);
            ASSERT_FALSE(zones.empty());
            // The zones' extents change with the sensor: no question of the cut-off zone.
            d->SetText(1221, QStringLiteral("100000"));
            const Points before = scheme.points(*d);
            ChooseSensor(*d, scheme.moved);
            const QString shown = d->Text(scheme.edit);
            TypeFurther(*d, scheme, 100);
            EXPECT_NE(scheme.points(*d), before);
            if (back) {
                ChooseSensor(*d, scheme.moved);
                d->SetText(scheme.edit, shown);
                d->Click(1234);
                const Points after = scheme.points(*d);
                for (size_t i = 0; i < before.size(); ++i)
                    for (size_t k = 1; k < 4; ++k)
                        EXPECT_NEAR(after[i][k], before[i][k], 1) << "point " << i;
            }
            boxes.Clear();
            boxes.answers = {IDNO};
            d->Click(1);
            EXPECT_EQ(d->Result(), IDOK);
            EXPECT_EQ(boxes.texts, back ? QStringList{} : QStringList{question});
            EXPECT_EQ(scheme.zones(*d), zones);
        }
    }
}

// A sensor typed elsewhere, then the zones chosen by hand with "+" in the zone editor (the zones in
// use kept and up to two of those offered added, as the four zones of the plate): the chosen zones
// are made for the sensors as they stand, OK asks nothing and closes with them.
TEST_F(SchemeApply, ZonesChosenByHandAfterAMoveAreKeptWithoutAQuestion)
{
    script.On<CZoneSelectDlg>([](CZoneSelectDlg& z) {
        for (size_t i = 0; i < 2 && i < z.m_aAllowedTriads.size(); ++i)
            z.m_aTriads.push_back(z.m_aAllowedTriads[i]);
        for (size_t i = 0; i < 2 && i < z.m_aAllowedQuads.size(); ++i)
            z.m_aQuads.push_back(z.m_aAllowedQuads[i]);
        return IDOK;
    });
    for (const SScheme& scheme : kSchemes) {
        if (!scheme.zones)
            continue;
        SCOPED_TRACE(scheme.name);
        const std::unique_ptr<CIdDialog> d = scheme.open();
        const size_t made = scheme.zones(*d).size();
        TypeFurther(*d, scheme, 100);
        d->Click(1291);
        d->Click(1297);
        const Zones chosen = scheme.zones(*d);
        EXPECT_EQ(chosen.size(), made + 2);
        // Nothing asked about the cut-off zone either: it is raised to what the chosen zones need.
        d->SetText(1221, QStringLiteral("100000"));
        boxes.Clear();
        d->Click(1);
        EXPECT_EQ(d->Result(), IDOK);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(scheme.zones(*d), chosen);
    }
}

} // namespace
