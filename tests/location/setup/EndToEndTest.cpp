// A planar location built in the dialogs from nothing: a group added and named, its type and size
// chosen, its channels selected, its scheme set (the sensors placed and the antennas chosen as the
// planar scheme editor does, the location filter and the additional options with a criterion zone
// in their dialogs), saved as a location settings file, read back, and a source located with it.
#include "SetupTestKit.h"

#include "../LocTestEnv.h"

#include "AmpLocWndDlg.h"
#include "LinearLocSetupDlg.h"
#include "LocCritDlg.h"
#include "LocDistListDlg.h"
#include "LocFilterDlg.h"
#include "SchemeBundles.h"
#include "SensorSelectDlg.h"

#include "common/TextField.h"
#include "location/LGroup3.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace setuptest;

namespace
{

const std::vector<CLocalPoint> kSensors = {
    {0, 0, 100, 100, 0}, {1, 0, 1900, 200, 0}, {2, 0, 1800, 1400, 0}, {3, 0, 150, 1300, 0}};

// What the planar scheme editor does: sensors placed, two triads, the filter and the options run.
int PlanarScheme(CLinearLocSetupDlg& setup, CGroup& r)
{
    for (size_t i = 0; i < kSensors.size() && i < r.m_aPoints.size(); ++i) {
        r.m_aPoints[i].nX = kSensors[i].nX;
        r.m_aPoints[i].nY = kSensors[i].nY;
    }
    r.m_aTriads = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
    r.m_nZones = 2;
    r.m_nVelocity = 3000;
    r.m_nCutoffZone = 9000;
    CLocFilterDlg filter;
    CSchemeBundles::FillFilter(filter, r, 2, setup.m_Data.m_nSystemChannels);
    if (filter.m_nXHigh == 0 && !filter.m_bFilterX)
        filter.m_nXHigh = r.m_nLength;
    if (filter.m_nYHigh == 0 && !filter.m_bFilterY)
        filter.m_nYHigh = r.m_nWidth;
    if (filter.DoModal() == IDOK)
        CSchemeBundles::TakeFilter(filter, r);
    CAmpLocWndDlg options;
    CSchemeBundles::FillOptions(options, r);
    QStringList names;
    std::vector<uint32_t> ids;
    setup.PictureGroups(&names, &ids);
    options.m_pGroupNames = &names;
    options.m_pGroupIds = &ids;
    if (options.DoModal() == IDOK)
        CSchemeBundles::TakeOptions(options, r);
    return IDOK;
}

TEST(PlanarLocationEndToEnd, BuiltSavedReopenedAndLocated)
{
    EnvScope env;
    BoxRecorder boxes;
    ModalScript script;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plate.lfg"));
    PromptScope prompt(path);
    const auto previous = CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_PLANAR, PlanarScheme);

    script.On<CSensorSelectDlg>([](CSensorSelectDlg& s) {
        for (int i = 0; i < 4; ++i)
            s.m_pAvailList->item(i)->setSelected(true);
        s.OnAdd();
        s.SetCheck(1448, 1); // triangular antennas
        return PressOk(s);
    });
    script.On<CLocFilterDlg>([](CLocFilterDlg& f) {
        f.Click(1300);     // X interval on: keep the events inside 0..2000
        f.SetCheck(1310, 1);
        f.Click(1306);     // write a location-filtered file
        f.SetText(1307, QStringLiteral("plate_loc"));
        return PressOk(f);
    });
    script.On<CLocCritDlg>([](CLocCritDlg& c) {
        c.Ctl<QPlainTextEdit>(1320)->setPlainText(QStringLiteral("Шов"));
        c.SetText(1444, QStringLiteral("500"));
        c.SetText(1445, QStringLiteral("1500"));
        c.SetText(1446, QStringLiteral("200"));
        c.SetText(1447, QStringLiteral("900"));
        c.Click(1071); // accumulation level 1 on
        return PressOk(c);
    });
    script.On<CLocDistListDlg>([](CLocDistListDlg& l) {
        l.OnAdd();
        return PressOk(l);
    });
    script.On<CAmpLocWndDlg>([](CAmpLocWndDlg& o) {
        o.Click(1355); // the location criterion on, its zones set
        o.Click(1136);
        o.SetText(1311, QStringLiteral("2.5"));
        return PressOk(o);
    });

    CLocSetupData data(1, 0, {QStringLiteral("Страница 1")});
    data.m_nSystemChannels = 8;
    {
        CLinearLocSetupDlg dlg(data);
        dlg.OnInitDialog();
        dlg.OnAddGroup();
        dlg.SetText(1054, QStringLiteral("Плита"));
        dlg.OnEditChange();
        dlg.Ctl<QComboBox>(1055)->setCurrentIndex(LOC_TYPE_PLANAR);
        dlg.OnTypeChange();
        dlg.SetText(1058, QStringLiteral("2000"));
        dlg.SetText(1059, QStringLiteral("1500"));
        dlg.OnDimensionChange();
        dlg.OnSelectChannels();
        EXPECT_EQ(data.m_aParamsCurrent[0], 0);
        dlg.OnSchemeParams();
        EXPECT_EQ(data.m_aParamsCurrent[0], 1);
        dlg.OnSaveFile();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Настройка локационных групп - ") + path);
        EXPECT_EQ(PressOk(dlg), IDOK);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    CLinearLocSetupDlg::SetSchemeEditor(LOC_TYPE_PLANAR, previous);

    // Read back: the records as the dialogs left them.
    CLocSetupData back(1, 0, {QStringLiteral("Страница 1")});
    back.m_nSystemChannels = 8;
    ASSERT_EQ(back.LoadFile(path), 1);
    ASSERT_EQ(back.GroupCount(), 1u);
    const CGroup& r = back.m_pGroups[0];
    EXPECT_EQ(r.m_strName, QStringLiteral("Плита"));
    EXPECT_EQ(r.m_nType, LOC_TYPE_PLANAR);
    EXPECT_EQ(r.m_nLength, 2000);
    EXPECT_EQ(r.m_nWidth, 1500);
    ASSERT_EQ(r.m_nChannels, 4);
    ASSERT_EQ(r.m_aPoints.size(), 4u);
    EXPECT_EQ(r.m_aPoints[2].nX, 1800);
    EXPECT_EQ(r.m_aPoints[2].nColor, int32_t(0x10000 * 2 + 1));
    EXPECT_EQ(r.m_nAntenna, ANTENNA_TRIADS);
    EXPECT_EQ(r.m_nZones, 2);
    EXPECT_EQ(r.m_aCoordFilter[0], 1);
    EXPECT_EQ(r.m_aCoordFilter[4], 2000);
    EXPECT_EQ(r.m_aCoordFilter[6], 1500);
    EXPECT_EQ(r.m_nCoordAction, 1);
    EXPECT_EQ(r.m_bSaveFiltered, 1);
    EXPECT_EQ(r.m_strFilteredFile, QStringLiteral("plate_loc.zkd"));
    EXPECT_DOUBLE_EQ(r.m_dAttenuation, 2.5);
    EXPECT_EQ(r.m_bLocCriterion, 1);
    ASSERT_EQ(r.m_pZoneRecs.size(), 1u);
    EXPECT_EQ(zk::zones::Name(r.m_pZoneRecs[0]), QStringLiteral("Шов"));
    EXPECT_EQ(r.m_pZoneRecs[0].nXMin, 500);
    EXPECT_EQ(r.m_pZoneRecs[0].nYMax, 900);
    EXPECT_EQ(r.m_pZoneRecs[0].abAccumOn[0], 1);

    // The core locates with it: a source at (1000, 800) from exact arrival-time differences.
    loctest::CTestEnv locEnv;
    CLGroup3 g(locEnv, r.m_strName, 1, r.m_nType);
    g.TakeSettings(r);
    g.CalculateAll();
    int32_t rec[3];
    g.GetTriadChannels(rec, 0, 1);
    const double x = 1000, y = 800, v = 3.0; // mm per microsecond
    auto at = [&](int k) { return std::hypot(x - kSensors[size_t(rec[k])].nX, y - kSensors[size_t(rec[k])].nY) / v; };
    ASSERT_EQ(g.SolveTriad(at(1) - at(0), at(2) - at(0)), 1);
    EXPECT_NEAR(g.SolutionX() + kSensors[size_t(rec[0])].nX, x, 1e-6);
    EXPECT_NEAR(g.SolutionY() + kSensors[size_t(rec[0])].nY, y, 1e-6);
    // The located event counts in the criterion zone.
    TAGLocCritData zone = r.m_pZoneRecs[0];
    EXPECT_TRUE(zk::zones::TakesPlanePoint(zone, int32_t(x), int32_t(y), false));
}

} // namespace
