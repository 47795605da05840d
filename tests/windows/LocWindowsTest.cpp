// The location windows as widgets: the zone table's tabs, grid and page records, the location
// map's set-up of its plot, and the Ef-cluster set-up's arrows. Screenshots are kept when
// ZK_SHOT_DIR is set.
#include "../kernel/DialogScript.h"
#include "windows/2DLocalWnd.h"
#include "windows/EFSetupDlg.h"
#include "windows/TableWnd.h"

#include "views/GraphWnd.h"
#include "views/GridDlg.h"
#include "views/ScaleWnd.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

void Keep(QWidget* w, const char* name)
{
    if (const QByteArray dir = qgetenv("ZK_SHOT_DIR"); !dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

TEST(TableWnd, TabsGridAndPageRecords)
{
    QMdiArea area;
    area.resize(600, 500);
    auto* w = new CTableWnd;
    ASSERT_EQ(w->Create(QStringLiteral("2. Zones - [Зонная]"), &area, 10), 1);
    EXPECT_EQ(w->m_bNoGraph, 1);
    const int32_t channels[3] = {0, 1, 2};
    ASSERT_EQ(w->PrepareStorages(3, channels, 1), 1);
    EXPECT_EQ(w->PrepareStorages(3, channels, 1), 0); // prepared once
    auto* tabs = w->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("2"));

    const int32_t e1[3] = {0, 2, 1}, e2[2] = {0, 1};
    w->AddEvent(e1, 3);
    w->AddEvent(e1, 3);
    w->AddEvent(e2, 2);
    w->Refresh(0);
    CGridCtrl& grid = w->findChild<CGridDlg*>()->m_Grid;
    auto cell = [&](int row, int col) {
        grid.SetCurRow(row);
        grid.SetCurCol(col);
        return grid.GetCurCellText();
    };
    // Table of channel 1: columns and rows are channels 2 and 3; the totals in row 3.
    EXPECT_EQ(cell(0, 0), QStringLiteral("канал"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("сумма"));
    EXPECT_EQ(cell(3, 0), QStringLiteral("итого"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("2")); // second channel 3, third channel 2
    EXPECT_EQ(cell(2, 2), QString());
    EXPECT_EQ(cell(1, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("3"));
    w->resize(300, 200);
    Keep(w, "zone_table_widget");

    // Switching tabs relabels: channel 2 drops out of its own table.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(w->CurrentTab(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("3"));
    EXPECT_EQ(cell(3, 3), QString());

    // The page record: 17 bytes; 16 are refused.
    w->SetPageCount(2);
    uint8_t rec[17] = {};
    EXPECT_EQ(w->GetPageState(rec, 16, 0), 0);
    EXPECT_EQ(w->GetPageState(rec, 17, 0), 1);
    // A window taken off a page is stored as hidden there.
    w->RemoveFromPage(1);
    rec[16] = 0;
    EXPECT_EQ(w->GetPageState(rec, 17, 1), 1);
    EXPECT_EQ(rec[16], 3);
    int32_t rc[4] = {10, 20, 210, 170};
    std::memcpy(rec, rc, sizeof rc);
    rec[16] = 3;
    EXPECT_EQ(w->SetPageState(rec, 16, 1, 0), 0);
    EXPECT_EQ(w->SetPageState(rec, 17, 1, 0), 1);
    EXPECT_EQ(w->GetGraphStateSize(), 0);
    EXPECT_EQ(w->GetStateSize(), 17);

    EXPECT_EQ(w->ResetCounts(), 1);
    EXPECT_EQ(w->Counts().Total(0), 0u);
    w->DestroyWindow();
}

TEST(TwoDLocalWnd, SetsThePlotUpForTheScheme)
{
    QMdiArea area;
    area.resize(700, 500);
    auto* w = new C2DLocalWnd;
    EXPECT_EQ(w->m_nStartA, 1); // without SetStartFlags both strips show lengths
    EXPECT_EQ(w->m_nStartB, 1);
    ASSERT_EQ(w->Create(QStringLiteral("1. Plate - Локация/Координаты (мм) [Планарная]"), &area, 7, 0), 1);
    w->m_nKind = 1;
    w->m_nHorz = 2000;
    w->m_nVert = 1000;
    w->m_nMargin = 100;
    w->m_nSensorSize = 3;
    w->m_Points = {{0, 0, 0xFF, 0, 0}, {2000, 0, 0xFF00, 1, 1}, {2000, 1000, 0xFF0000, 2, 2}};
    w->m_nPoints = 3;
    const int32_t filter[9] = {1, 0, 0, 200, 1800, 0, 0, 0, 0};
    ASSERT_EQ(w->SetupScheme(0, 0, 1, filter, 0, 0), 1);
    EXPECT_NE(w->m_pGraph->m_crBack, 0xE0E0E0u); // kept without a reset
    ASSERT_EQ(w->SetupScheme(1, 0, 1, filter, 0, 0), 1);
    EXPECT_EQ(w->m_pGraph->m_crBack, 0xE0E0E0u);
    EXPECT_EQ(w->m_nMargin, 100);
    for (int i = 0; i < 40; ++i)
        w->AddLocatedEvent(300 + 37 * i, 200 + 13 * i, 60);
    w->Frame()->resize(500, 360);
    area.show();
    Keep(w, "map_widget");

    // A head: a square of side 2(h + Rh) centred on the pole, without a margin.
    w->m_nKind = 4;
    w->m_nHorz = 300;
    w->m_nVert = 500;
    ASSERT_EQ(w->SetupScheme(1, 0, 1, nullptr, 1, 0), 1);
    EXPECT_EQ(w->m_nOriginX, -800);
    EXPECT_EQ(w->m_nHorz, 1600);
    EXPECT_EQ(w->m_nMargin, 0);
    w->DestroyWindow();
}

// The velocity measurement's map (kind -1): bars over the measured span, as many as asked even
// beyond the span's units; with the time scale the span is in thousandths of the bar unit.
TEST(TwoDLocalWnd, TheVelocityMeasurementCountsIntoBars)
{
    struct SCase {
        int timeScale;
        int horz;          // as handed over
        int variant;       // of the plot
        int span;          // the scheme's length after the set-up
        double factor;     // of the X strip's labels
        int decimals;      // of the X strip
    };
    for (const SCase& c : {SCase{1, 5, 2, 5000, 0.001, 1}, SCase{0, 4000, 1, 4000, 1.0, 0}}) {
        SCOPED_TRACE(c.timeScale);
        QMdiArea area;
        area.resize(700, 500);
        auto* w = new C2DLocalWnd;
        ASSERT_EQ(w->Create(QStringLiteral("Скорость"), &area, 7, 0), 1);
        w->m_nKind = -1;
        w->m_nHorz = c.horz;
        w->m_nVert = 100;
        w->m_nBars = 10;
        w->m_nMargin = 150;
        w->m_nTimeScale = c.timeScale;
        w->m_Points = {{0, 0, 0xFF, 0, 0}};
        w->m_nPoints = 1;
        ASSERT_EQ(w->SetupScheme(1, 0, 1, nullptr, 0, 0), 1);
        CGraphWnd& g = *w->m_pGraph;
        EXPECT_EQ(g.m_nGraphType, 4);
        EXPECT_EQ(g.m_nVariant, c.variant);
        EXPECT_EQ(w->m_nHorz, c.span);
        EXPECT_EQ(w->m_nMargin, 0);
        EXPECT_EQ(w->m_nOriginX, 0);
        EXPECT_DOUBLE_EQ(w->m_pScaleX->m_dLabelFactor, c.factor);
        EXPECT_EQ(w->m_pScaleX->m_nDecimals, c.decimals);
        ASSERT_EQ(g.m_Loc.m_nBars, 10u);
        ASSERT_EQ(g.m_Loc.m_pLocBars.size(), 10u);
        // Two events in the first tenth of the span, one in the last.
        const int tenth = c.span / 10;
        for (int x : {tenth / 2, tenth / 2 + 1, c.span - 1})
            w->AddLocatedEvent(x, 0, 50);
        const int first = g.m_Loc.BarAt(tenth / 2), last = g.m_Loc.BarAt(c.span - 1);
        ASSERT_GE(first, 0);
        ASSERT_GT(last, first);
        EXPECT_EQ(g.m_Loc.m_pLocBars[size_t(first)].nValue, 2);
        EXPECT_EQ(g.m_Loc.m_pLocBars[size_t(last)].nValue, 1);
        EXPECT_EQ(g.m_Loc.m_pLocBars[size_t(first)].nTo - g.m_Loc.m_pLocBars[size_t(first)].nFrom, tenth);
        w->Frame()->resize(500, 300);
        area.show();
        if (c.timeScale)
            Keep(w, "velocity_map");
        w->DestroyWindow();
    }
}

TEST(EFSetupDlg, ArrowsChangeTheFieldsTheRulesAllow)
{
    EFSetupDlg dlg;
    const int32_t clusters[3][5] = {{20, 40, 50, 200, 0xFF}, {40, 60, 100, 300, 0xFF00}, {60, 0, 150, 500, 0xFF0000}};
    std::memcpy(dlg.m_Rules.m_Clusters, clusters, sizeof clusters);
    dlg.m_bWH = 1;
    dlg.OnInitDialog();
    dlg.OnSpin(CEfSetupRules::MID_E_FROM, 1);
    const auto edits = dlg.findChildren<QLineEdit*>();
    QStringList texts;
    for (const QLineEdit* e : edits) {
        EXPECT_TRUE(e->isReadOnly());
        texts << e->text();
    }
    EXPECT_EQ(texts.count(QStringLiteral("41")), 2); // the middle lower bound and the lower upper bound
    EXPECT_EQ(dlg.m_Rules.m_Clusters[0][1], 41);
    const auto previous = platform::SetDialogHandler(ColourAnswer(0x123456));
    dlg.OnColor(2);
    platform::SetDialogHandler(previous);
    EXPECT_EQ(dlg.m_Rules.m_Clusters[2][4], 0x123456);
    dlg.adjustSize();
    Keep(&dlg, "ef_setup");
    dlg.OnOK();
    EXPECT_EQ(dlg.m_bWH, 1);
    EXPECT_EQ(dlg.m_bWC, 0);
}

} // namespace
