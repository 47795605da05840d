// The channel selections of the vessel groups: their split, merge and check rules as tables, each
// dialog offscreen with its point list and image codes, and the set-up's selection of a sphere.
#include "../setup/SetupTestKit.h"

#include "3DSelectDlg.h"
#include "BottomSelectDlg.h"
#include "ConeSelectDlg.h"
#include "SchemeSelectors.h"
#include "SchemeStrings.h"
#include "SphereSelectDlg.h"
#include "VesselChannelSets.h"

#include "location/setup/LinearLocSetupDlg.h"
#include "location/setup/SelectChannelsDlg.h"

#include <QComboBox>
#include <QListWidget>

#include <QLabel>

#include <gtest/gtest.h>

using namespace setuptest;

namespace
{

CLocalPoint Pt(int32_t ch, int32_t code)
{
    return CLocalPoint{ch, code, 0, 0, 0};
}

std::vector<int32_t> Codes(const std::vector<CLocalPoint>& points)
{
    std::vector<int32_t> out;
    for (const CLocalPoint& p : points)
        out.push_back(p.nImage);
    return out;
}

std::vector<int32_t> Channels(const std::vector<CLocalPoint>& points)
{
    std::vector<int32_t> out;
    for (const CLocalPoint& p : points)
        out.push_back(p.nChannel);
    return out;
}

// ---- rules ---------------------------------------------------------------------------------------------

TEST(VesselChannelRules, SplitAndMerge)
{
    CVesselChannelSets s;
    s.Split({Pt(0, 0), Pt(1, 1), Pt(2, 2), Pt(3, 3), Pt(4, 4), Pt(5, 5), Pt(6, 6), Pt(7, 9)});
    EXPECT_EQ(Channels(s.m_arrLeft), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(Channels(s.m_arrRight), (std::vector<int32_t>{2, 4, 5}));
    EXPECT_EQ(Channels(s.m_arrShell), (std::vector<int32_t>{0, 1, 2, 5}));
    EXPECT_EQ(s.m_nLeftCentre, 3);
    EXPECT_EQ(s.m_nRightCentre, 4);
    s.m_bLeftIncluded = s.m_bRightIncluded = 1;
    const auto merged = s.Merge();
    EXPECT_EQ(Channels(merged), (std::vector<int32_t>{1, 3, 5, 2, 4, 0}));
    EXPECT_EQ(Codes(merged), (std::vector<int32_t>{1, 3, 5, 2, 4, 0}));

    // Heads excluded: rims back to the shell, centres gone, both-rim points take the other's code.
    s.m_bLeftIncluded = 0;
    EXPECT_EQ(Codes(s.Merge()), (std::vector<int32_t>{0, 2, 2, 4, 0}));
    s.m_bRightIncluded = 0;
    EXPECT_EQ(Codes(s.Merge()), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST(VesselChannelRules, ChecksOfOk)
{
    struct Case {
        int32_t belts, edges, left, right, antenna;
        int shellOnly, leftPoints;
        bool leftCentre;
        uint32_t id;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 6, 0, false, 10019}, {1, 1, 0, 0, 0, 6, 0, false, 10020}, {1, 0, 0, 0, 0, 0, 0, false, 0},
        {2, 0, 0, 0, 0, 0, 0, false, 0},     {3, 0, 1, 1, 2, 2, 0, false, 0},     {3, 0, 1, 1, 2, 1, 0, false, 10021},
        {3, 0, 0, 0, 0, 6, 0, false, 0},     {3, 0, 0, 0, 0, 5, 0, false, 10021}, {2, 0, 1, 0, 0, 0, 4, true, 0},
        {2, 0, 1, 0, 0, 0, 3, true, 10022},  {2, 0, 1, 0, 2, 0, 1, true, 0},      {2, 0, 1, 0, 1, 0, 3, false, 10022},
    };
    for (const Case& c : cases) {
        CVesselChannelSets s;
        s.m_nBelts = c.belts;
        s.m_bEdges = c.edges;
        s.m_bLeftIncluded = c.left;
        s.m_bRightIncluded = c.right;
        s.m_nAntenna = c.antenna;
        for (int i = 0; i < c.shellOnly; ++i)
            s.m_arrShell.push_back(Pt(i, 0));
        for (int i = 0; i < c.leftPoints; ++i)
            s.m_arrLeft.push_back(Pt(100 + i, 1));
        if (c.leftCentre && c.leftPoints > 0)
            s.m_nLeftCentre = 100;
        EXPECT_EQ(s.Check().id, c.id) << c.belts << " " << c.shellOnly << " " << c.leftPoints;
    }
}

TEST(VesselChannelRules, EditingHeadsAndCentres)
{
    CVesselChannelSets s;
    s.Split({Pt(0, 0), Pt(1, 1), Pt(2, 2), Pt(3, 0)});
    s.m_nBelts = 2;
    EXPECT_EQ(Channels(s.OfferForHead(CVesselChannelSets::LEFT, 6)), (std::vector<int32_t>{0, 3, 4, 5}));
    s.m_nBelts = 1; // one belt: the opposite head's channels are offered too
    EXPECT_EQ(Channels(s.OfferForHead(CVesselChannelSets::LEFT, 6)), (std::vector<int32_t>{0, 2, 3, 4, 5}));

    // A new head channel joins the shell; the centre chosen leaves the shell and the other head.
    s.SetHead(CVesselChannelSets::LEFT, {Pt(1, 1), Pt(2, 0), Pt(4, 0)});
    EXPECT_EQ(Channels(s.m_arrShell), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    s.ChooseCentre(CVesselChannelSets::LEFT, 1); // channel 2
    EXPECT_EQ(s.m_nLeftCentre, 2);
    EXPECT_EQ(Channels(s.m_arrShell), (std::vector<int32_t>{0, 1, 3, 4}));
    EXPECT_TRUE(s.m_arrRight.empty());
    s.ChooseCentre(CVesselChannelSets::LEFT, -1); // "none" does not bring it back
    EXPECT_EQ(Channels(s.m_arrShell), (std::vector<int32_t>{0, 1, 3, 4}));
    // Removing the centre channel from its head resets the centre; the channel stays on the shell.
    s.m_nLeftCentre = 4;
    s.SetHead(CVesselChannelSets::LEFT, {Pt(1, 1)});
    EXPECT_EQ(s.m_nLeftCentre, -1);
    EXPECT_TRUE(CVesselChannelSets::Contains(s.m_arrShell, 4));
    EXPECT_EQ(Channels(s.OfferForShell(6)), (std::vector<int32_t>{2, 5}));
}

TEST(VesselChannelRules, ConeAndSphere)
{
    EXPECT_EQ(Codes(CVesselChannelSets::ConeSelection({Pt(0, 3), Pt(1, 1), Pt(2, 4), Pt(3, 5), Pt(4, 7)})),
              (std::vector<int32_t>{1, 5}));
    struct Cone {
        int32_t belts;
        uint32_t selected, id;
    };
    for (const Cone& c : {Cone{1, 9, 10019}, Cone{2, 0, 0}, Cone{3, 5, 10021}, Cone{3, 6, 0}, Cone{4, 7, 10021},
                          Cone{4, 8, 0}})
        EXPECT_EQ(CVesselChannelSets::ConeCheck(c.belts, c.selected).id, c.id) << c.belts << " " << c.selected;

    struct Sphere {
        int32_t arrangement;
        uint32_t selected;
        int32_t belts;
        bool poles;
        uint32_t id;
    };
    const Sphere cases[] = {{0, 8, 2, true, 0},   {0, 7, 2, true, 10021}, {0, 8, 0, true, 10019},
                            {0, 8, 2, false, 151}, {1, 7, 0, false, 152}, {1, 8, 0, false, 0},
                            {2, 0, 0, false, 0},   {0, 1, 1, true, 10021}};
    for (const Sphere& c : cases)
        EXPECT_EQ(CVesselChannelSets::SphereCheck(c.arrangement, c.selected, c.belts, c.poles, c.poles, 0, 1).id, c.id)
            << c.arrangement << " " << c.selected;
    EXPECT_EQ(CVesselChannelSets::SphereCheck(0, 8, 2, true, true, 3, 3).id, 151u);
}

// ---- dialogs -------------------------------------------------------------------------------------------

class Selections : public DialogTest
{
};

TEST_F(Selections, CylinderOpensEditsAndMerges)
{
    SetupEnv().contrVersion = [] { return 0x1006202u; }; // channels of any line in one group
    C3DSelectDlg dlg;
    dlg.m_nChannelCount = 8;
    dlg.m_bLeftIncluded = 1;
    dlg.m_nAntenna = 2; // arbitrary: a head needs only its centre
    dlg.m_arrPoints = {Pt(0, 0), Pt(1, 1), Pt(2, 3), Pt(3, 0), Pt(4, 6)};
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.Text(1322), QStringLiteral("2"));
    EXPECT_EQ(dlg.Text(1328), QStringLiteral("3"));
    EXPECT_EQ(dlg.m_cbLeftCentre->currentText(), QStringLiteral("03"));
    EXPECT_FALSE(dlg.IsEnabled(1327)); // right head not included

    // The shell gains channel 5 through the two-list dialog.
    script.On<CSelectChannelsDlg>([](CSelectChannelsDlg& s) {
        EXPECT_EQ(Channels(s.m_aAvail), (std::vector<int32_t>{4, 5, 6, 7})); // centre 2 not offered
        s.m_aSelected.push_back(s.m_aAvail[1]);
        return PressOk(s);
    });
    dlg.OnEditShell();
    EXPECT_EQ(dlg.m_lbShell->count(), 4);
    EXPECT_EQ(PressOk(dlg), IDOK);
    EXPECT_EQ(Channels(dlg.m_arrPoints), (std::vector<int32_t>{1, 2, 0, 3, 5}));
    EXPECT_EQ(Codes(dlg.m_arrPoints), (std::vector<int32_t>{1, 3, 0, 0, 0}));
    EXPECT_TRUE(boxes.texts.isEmpty());

    // One belt at the edges is refused; the list stays as it was.
    C3DSelectDlg bad;
    bad.m_arrPoints = {Pt(0, 0)};
    bad.OnInitDialog();
    bad.SetText(1330, QStringLiteral("1"));
    bad.SetCheck(1331, 1);
    EXPECT_EQ(PressOk(bad), IDCANCEL);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("1 пояс не может быть размещен по краям!\n"));
    EXPECT_EQ(Codes(bad.m_arrPoints), (std::vector<int32_t>{0}));
}

TEST_F(Selections, ConeKeepsTheArbitraryAntennaAndCodesZero)
{
    CConeSelectDlg dlg;
    dlg.m_nAntenna = 2;
    dlg.m_arrPoints = {Pt(0, 1), Pt(1, 3), Pt(2, 5), Pt(3, 0)};
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_TRUE(dlg.IsChecked(1454));
    EXPECT_FALSE(dlg.IsEnabled(1454));
    EXPECT_EQ(dlg.m_nSelected, 3u);
    EXPECT_EQ(PressOk(dlg), IDOK);
    EXPECT_EQ(Channels(dlg.m_arrPoints), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(Codes(dlg.m_arrPoints), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(dlg.m_nAntenna, 2);

    CConeSelectDlg one;
    one.OnInitDialog();
    one.SetText(1330, QStringLiteral("1"));
    EXPECT_EQ(PressOk(one), IDCANCEL);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Невозможно использовать 1 поясов локации!\n"));
}

TEST_F(Selections, HeadCentre)
{
    CBottomSelectDlg dlg;
    dlg.m_nChannelCount = 8;
    dlg.m_arrPoints = {Pt(0, 0), Pt(1, 6), Pt(2, 6), Pt(3, 0)};
    dlg.m_nSelected = 4;
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.m_nCentre, 1); // the first of several
    EXPECT_EQ(dlg.m_cbCentre->itemText(0), QStringLiteral("Нет"));
    EXPECT_EQ(PressOk(dlg), IDOK);
    EXPECT_EQ(Codes(dlg.m_arrPoints), (std::vector<int32_t>{0, 6, 0, 0}));

    // Removing the centre channel resets the combo to "none".
    CBottomSelectDlg again;
    again.m_nChannelCount = 8;
    again.m_arrPoints = {Pt(0, 6), Pt(1, 0)};
    again.m_nSelected = 2;
    again.OnInitDialog();
    script.On<CSelectChannelsDlg>([](CSelectChannelsDlg& s) {
        s.m_aSelected.erase(s.m_aSelected.begin());
        return PressOk(s);
    });
    again.OnEditChannels();
    EXPECT_EQ(again.m_nCentre, -1);
    EXPECT_EQ(again.m_cbCentre->currentIndex(), 0);
    EXPECT_EQ(PressOk(again), IDOK);
    EXPECT_EQ(Codes(again.m_arrPoints), (std::vector<int32_t>{0}));
}

TEST_F(Selections, SpherePolesArrangementsAndOk)
{
    CSphereSelectDlg dlg;
    dlg.m_nChannelCount = 8;
    dlg.m_nBelts = 2;
    dlg.m_arrPoints = {Pt(0, 6), Pt(1, 7), Pt(2, 6), Pt(3, 0), Pt(4, 0), Pt(5, 0), Pt(6, 0), Pt(7, 0)};
    dlg.m_nSelected = 8;
    dlg.OnInitDialog();
    dlg.show();
    EXPECT_EQ(dlg.m_nTop, 2); // the later one
    EXPECT_EQ(dlg.m_nBottom, 1);
    EXPECT_TRUE(dlg.IsEnabled(1));
    EXPECT_FALSE(dlg.IsEnabled(1449));

    // The bottom sensor chosen as the top: the bottom is cleared and OK disabled.
    dlg.m_cbTop->setCurrentIndex(dlg.m_cbTop->findText(QStringLiteral("02")));
    dlg.OnTopCloseUp();
    EXPECT_EQ(dlg.m_nTop, 1);
    EXPECT_EQ(dlg.m_nBottom, -1);
    EXPECT_EQ(dlg.m_cbBottom->currentIndex(), -1);
    EXPECT_FALSE(dlg.IsEnabled(1));
    // OK says what it waits for.
    EXPECT_TRUE(dlg.m_pReason->isVisible());
    EXPECT_EQ(dlg.m_pReason->text(), QString::fromUtf8(schemes::kSectorNeedsBottomPole));
    EXPECT_EQ(dlg.Control(1)->toolTip(), dlg.m_pReason->text());
    dlg.m_cbBottom->setCurrentIndex(dlg.m_cbBottom->findText(QStringLiteral("01")));
    dlg.OnBottomCloseUp();
    EXPECT_TRUE(dlg.IsEnabled(1));
    EXPECT_FALSE(dlg.m_pReason->isVisible());
    EXPECT_EQ(PressOk(dlg), IDOK);
    EXPECT_EQ(Codes(dlg.m_arrPoints), (std::vector<int32_t>{7, 6, 0, 0, 0, 0, 0, 0}));

    // The arbitrary arrangement checks the arbitrary antenna; back to sector checks triangular.
    dlg.SetCheck(1450, 0);
    dlg.SetCheck(1452, 1);
    dlg.OnLayoutClicked();
    EXPECT_TRUE(dlg.IsChecked(1454));
    EXPECT_TRUE(dlg.IsEnabled(1449));
    dlg.SetCheck(1452, 0);
    dlg.SetCheck(1451, 1);
    dlg.OnLayoutClicked();
    EXPECT_TRUE(dlg.IsChecked(1448));
    EXPECT_FALSE(dlg.IsEnabled(1454));
    dlg.m_nSelected = 7;
    dlg.setResult(QDialog::Rejected);
    boxes.Clear();
    EXPECT_EQ(PressOk(dlg), IDCANCEL);
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Выбрано слишком мало каналов."));

    // Without pole sensors the pole boxes show no choice (not their first channel), and OK says why
    // it waits.
    CSphereSelectDlg fresh;
    fresh.m_nChannelCount = 8;
    fresh.m_arrPoints = {Pt(0, 0), Pt(1, 0), Pt(2, 0)};
    fresh.m_nSelected = 3;
    fresh.OnInitDialog();
    fresh.show();
    EXPECT_EQ(fresh.m_cbTop->currentIndex(), -1);
    EXPECT_EQ(fresh.m_cbBottom->currentIndex(), -1);
    EXPECT_FALSE(fresh.IsEnabled(1));
    EXPECT_EQ(fresh.m_pReason->text(), QString::fromUtf8(schemes::kSectorNeedsBothPoles));
}

// Each dialog lays out and paints with a sample selection (saved for a look when ZK_SHOT_DIR is set).
TEST_F(Selections, EveryDialogPaints)
{
    const std::vector<CLocalPoint> points{Pt(0, 3), Pt(1, 1), Pt(2, 1), Pt(3, 0), Pt(4, 0), Pt(5, 2), Pt(6, 2), Pt(7, 5)};
    C3DSelectDlg cyl;
    cyl.m_bLeftIncluded = cyl.m_bRightIncluded = 1;
    cyl.m_nLeftHeight = 500;
    cyl.m_arrPoints = points;
    C3DSelectDlg* a = &cyl;
    CConeSelectDlg cone;
    cone.m_arrPoints = points;
    CBottomSelectDlg head;
    head.m_arrPoints = {Pt(0, 6), Pt(1, 0), Pt(2, 0), Pt(3, 0)};
    head.m_nSelected = 4;
    CSphereSelectDlg sphere;
    sphere.m_nBelts = 2;
    sphere.m_arrPoints = {Pt(0, 6), Pt(1, 7), Pt(2, 0), Pt(3, 0), Pt(4, 0), Pt(5, 0), Pt(6, 0), Pt(7, 0)};
    sphere.m_nSelected = 8;
    const std::pair<CIdDialog*, const char*> dialogs[] = {
        {a, "cylinder_select"}, {&cone, "cone_select"}, {&head, "head_select"}, {&sphere, "sphere_select"}};
    for (const auto& [d, name] : dialogs) {
        d->OnInitDialog();
        d->show();
        const QImage shot = d->grab().toImage();
        EXPECT_FALSE(shot.isNull()) << name;
        EXPECT_GT(shot.width(), 200) << name;
        if (!qEnvironmentVariableIsEmpty("ZK_SHOT_DIR"))
            shot.save(qEnvironmentVariable("ZK_SHOT_DIR") + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
}

TEST_F(Selections, TheSetUpRebuildsASphereGroup)
{
    CSchemeSelectors::Install();
    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 8;
    CLinearLocSetupDlg dlg(data);
    dlg.OnInitDialog();
    dlg.OnAddGroup();
    dlg.Ctl<QComboBox>(1055)->setCurrentIndex(LOC_TYPE_SPHERE);
    dlg.OnTypeChange();
    // The cubic arrangement of eight sensors: the net's six images follow the sensors.
    script.On<CSphereSelectDlg>([](CSphereSelectDlg& s) {
        EXPECT_EQ(s.m_nChannelCount, 8u);
        s.m_arrPoints.clear();
        for (int32_t ch = 0; ch < 8; ++ch)
            s.m_arrPoints.push_back(Pt(ch, 0));
        s.m_nSelected = 8;
        s.SetCheck(1450, 0);
        s.SetCheck(1451, 1);
        return PressOk(s);
    });
    dlg.OnSelectChannels();
    const CGroup& g = data.m_pGroups[0];
    EXPECT_EQ(g.m_nChannels, 8);
    EXPECT_EQ(g.m_nSchemeVariant, 1);
    EXPECT_EQ(g.m_nSphereExtra, 6);
    ASSERT_EQ(g.m_aPoints.size(), 14u);
    EXPECT_EQ(Channels(std::vector<CLocalPoint>(g.m_aPoints.begin() + 8, g.m_aPoints.end())),
              (std::vector<int32_t>{0, 1, 4, 6, 5, 7}));
    EXPECT_EQ(Codes(std::vector<CLocalPoint>(g.m_aPoints.begin() + 8, g.m_aPoints.end())),
              (std::vector<int32_t>{1, 1, 7, 7, 6, 6}));
    EXPECT_EQ(g.m_nZones, 0);

    // The sector arrangement: 8 sensors on 2 belts get 2 + 2 + 6 placeholders.
    script.On<CSphereSelectDlg>([](CSphereSelectDlg& s) {
        s.SetCheck(1451, 0);
        s.SetCheck(1450, 1);
        s.SetText(1312, QStringLiteral("2"));
        s.OnLayoutClicked();
        s.m_cbTop->setCurrentIndex(s.m_cbTop->findText(QStringLiteral("01")));
        s.OnTopCloseUp();
        s.m_cbBottom->setCurrentIndex(s.m_cbBottom->findText(QStringLiteral("02")));
        s.OnBottomCloseUp();
        return PressOk(s);
    });
    dlg.OnSelectChannels();
    EXPECT_EQ(g.m_nSchemeVariant, 0);
    EXPECT_EQ(g.m_nRowSensors, 2);
    EXPECT_EQ(g.m_aPoints.size(), 8u + 2 + 2 + 6);
    EXPECT_EQ(g.m_aPoints[0].nImage, 6);
    EXPECT_EQ(g.m_aPoints[1].nImage, 7);
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_SPHERE, {});
}

// The head's channel selection offers triangles and quadrangles: a group with the arbitrary
// antenna keeps it through an OK that leaves the shape shown, and takes the shape chosen.
TEST_F(Selections, TheSetUpKeepsAHeadGroupsArbitraryAntennaUnlessAShapeIsChosen)
{
    CSchemeSelectors::Install();
    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 8;
    CLinearLocSetupDlg dlg(data);
    dlg.OnInitDialog();
    dlg.OnAddGroup();
    dlg.Ctl<QComboBox>(1055)->setCurrentIndex(LOC_TYPE_BOTTOM);
    dlg.OnTypeChange();
    CGroup& g = data.m_pGroups[0];
    g.m_aPoints = {Pt(0, 6), Pt(1, 0), Pt(2, 0), Pt(3, 0)};
    g.m_nChannels = 4;
    const struct {
        int32_t before;
        int choice; // -1: the shape shown is left as it is
        int32_t after;
    } cases[] = {
        {ANTENNA_ARBITRARY, -1, ANTENNA_ARBITRARY}, {ANTENNA_ARBITRARY, 1, ANTENNA_QUADS},
        {ANTENNA_QUADS, -1, ANTENNA_QUADS},         {ANTENNA_QUADS, 0, ANTENNA_TRIADS},
        {ANTENNA_TRIADS, 1, ANTENNA_QUADS},
    };
    for (const auto& c : cases) {
        g.m_nAntenna = c.before;
        script.On<CBottomSelectDlg>([&c](CBottomSelectDlg& s) {
            if (c.choice >= 0) {
                s.SetCheck(1448, c.choice == 0);
                s.SetCheck(1449, c.choice == 1);
            }
            return PressOk(s);
        });
        dlg.OnSelectChannels();
        EXPECT_EQ(g.m_nAntenna, c.after) << c.before << " " << c.choice;
    }
    CLinearLocSetupDlg::SetChannelSelector(LOC_TYPE_BOTTOM, {});
}

} // namespace
