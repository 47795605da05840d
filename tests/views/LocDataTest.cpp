// The location counts of a plot area without windows: location bars along a linear scheme, the
// density grid with its display modes, the clear / restore / smooth / undo state machine with its
// backup, and the cursor read-out texts of times, values, grid cells and bars.
#include "views/LocData.h"
#include "views/CursorReadout.h"
#include "views/LengthUnits.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<int> Values(const CLocData& l)
{
    std::vector<int> v;
    for (const TAGLocBar& b : l.m_pLocBars)
        v.push_back(b.nValue);
    return v;
}

// A planar grid of 200 x 200 cells over a scheme of 1000 x 600 from the origin (margin 0).
CLocData Grid(int displayMode, int valueMode = 0, int combine = 0)
{
    CLocData l;
    const int origin[2] = {0, 0};
    EXPECT_EQ(l.PreparePixel(3, 1000, 600, {}, 10, origin, 0, 0, 0, 0, 0, valueMode, combine, 200, 200,
                             displayMode),
              1);
    return l;
}

TEST(LocData, BarsDivideTheSchemeAndCountEventsByPosition)
{
    CLocData l;
    EXPECT_EQ(l.CreateLocalBars(0, 1000, 0, 0), 0);
    // A bar count a file gives is bounded: more than 2^20 is reported as a failed allocation.
    std::vector<uint64_t> failed;
    l.m_fnMemFailed = [&](const char*, uint64_t bytes) { failed.push_back(bytes); };
    EXPECT_EQ(l.CreateLocalBars(CLocData::kMaxBars + 1, 1 << 26, 0, 0), 0);
    EXPECT_EQ(failed, (std::vector<uint64_t>{uint64_t(CLocData::kMaxBars + 1) * sizeof(TAGLocBar)}));
    ASSERT_EQ(l.CreateLocalBars(3, 1000, 0, 0), 1);
    ASSERT_EQ(l.m_nBars, 3u);
    const int ends[3][2] = {{0, 333}, {333, 667}, {667, 1000}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.m_pLocBars[size_t(i)].nFrom, ends[i][0]);
        EXPECT_EQ(l.m_pLocBars[size_t(i)].nTo, ends[i][1]);
    }
    // A position on a bar's end falls into the next bar; one at the last end is not counted.
    const int32_t refs[2] = {11, 12};
    const int16_t first[2] = {1, 2}, second[2] = {3, 4};
    EXPECT_TRUE(l.AddLocalPoint(333, 50, 2, refs, first, second));
    EXPECT_FALSE(l.AddLocalPoint(1000, 50, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(l.m_nLocEvents, 1);
    ASSERT_NE(l.HitBlock(1), nullptr);
    EXPECT_EQ(*l.HitBlock(1), (std::vector<int32_t>{2, 11, (3 << 16) | 1, 12, (4 << 16) | 2}));
    // The bar with most new events is marked; the counters start again.
    l.AddLocalPoint(10, 50, 0, nullptr, nullptr, nullptr);
    l.AddLocalPoint(340, 50, 0, nullptr, nullptr, nullptr);
    l.MarkNewEvents(4);
    EXPECT_EQ(l.m_nFirstNew, 1);
    EXPECT_EQ(l.m_pLocBars[1].nNew, 0);
}

TEST(LocData, ValueModeKeepsTheMaximumOrTheRunningMean)
{
    CLocData l;
    ASSERT_EQ(l.CreateLocalBars(1, 100, 0, 0), 1);
    l.m_bValueMode = 1;
    l.m_nValueCombine = 0;
    for (int v : {40, 60, 50})
        l.AddLocalPoint(5, v, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(l.m_pLocBars[0].nValue, 60);
    ASSERT_EQ(l.CreateLocalBars(1, 100, 0, 0), 1);
    l.m_nValueCombine = 1;
    for (int v : {40, 61})
        l.AddLocalPoint(5, v, 0, nullptr, nullptr, nullptr);
    // (61 + 1 * 40) / 2 = 50.5, rounded half away from zero.
    EXPECT_EQ(l.m_pLocBars[0].nValue, 51);
    EXPECT_EQ(l.m_pLocBars[0].nAveraged, 2);
}

TEST(LocData, TheDensityGridCountsShowsPercentagesAndNeverLeavesItsCells)
{
    CLocData l = Grid(0);
    EXPECT_EQ(l.m_nCellsX, 6);
    EXPECT_EQ(l.m_nCellsY, 4);
    EXPECT_EQ(l.m_nGridXMax, 1200);
    EXPECT_EQ(l.m_nGridYMax, 800);
    EXPECT_TRUE(l.AddLocalPixel(250, 50, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(l.m_pGrid[size_t(1 * l.m_nCellsY + 0)].nShown, 1);
    // A point exactly on the upper bounds belongs to the last cell; the grid keeps its size.
    const size_t cells = l.m_pGrid.size();
    EXPECT_TRUE(l.AddLocalPixel(1200, 800, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(l.m_pGrid.size(), cells);
    EXPECT_EQ(l.m_pGrid.back().nShown, 1);
    EXPECT_EQ(l.CellIndex(1200, 800), int(cells) - 1);
    EXPECT_FALSE(l.AddLocalPixel(1201, 800, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(l.m_nLocPoints, 2);

    // Percent of the fullest cell: raw 4 and 1 show 100 and 25; 1 beside 300 shows 1, not 0.
    CLocData p = Grid(2);
    for (int i = 0; i < 4; ++i)
        p.AddLocalPixel(10, 10, 0, 0, nullptr, nullptr, nullptr);
    p.AddLocalPixel(450, 10, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.m_pGrid[size_t(p.CellIndex(10, 10))].nShown, 100);
    EXPECT_EQ(p.m_pGrid[size_t(p.CellIndex(450, 10))].nShown, 25);
    for (int i = 0; i < 296; ++i)
        p.AddLocalPixel(10, 10, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(p.m_pGrid[size_t(p.CellIndex(450, 10))].nShown, 1);
    // Percent of all events since the last clear.
    CLocData q = Grid(1);
    for (int x : {10, 10, 10, 450})
        q.AddLocalPixel(x, 10, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(q.m_pGrid[size_t(q.CellIndex(10, 10))].nShown, 75);
    EXPECT_EQ(q.m_pGrid[size_t(q.CellIndex(450, 10))].nShown, 25);
}

// A scheme far larger than its cells (a kilometre square in 200 mm cells: 25 million cells, or
// 67 km square: 10^11) is reported as a failed allocation of its size, without asking for it; the
// previous grid stays.
TEST(LocData, AGridOfTooManyCellsIsReportedNotMade)
{
    CLocData l = Grid(0);
    std::vector<std::pair<std::string, uint64_t>> failed;
    l.m_fnMemFailed = [&](const char* place, uint64_t bytes) { failed.emplace_back(place, bytes); };
    const int origin[2] = {0, 0};
    EXPECT_EQ(l.PreparePixel(3, 4999 * 200, 4999 * 200, {}, 10, origin, 0, 0, 0, 0, 0, 0, 0, 200, 200, 0), 0);
    EXPECT_EQ(l.PreparePixel(3, 1 << 26, 1 << 26, {}, 10, origin, 0, 0, 0, 0, 0, 0, 0, 200, 200, 0), 0);
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0].first, "CGraphWnd::PrepareSensorImage");
    EXPECT_EQ(failed[0].second, 5000u * 5000u * sizeof(TAGLocCell));
    EXPECT_GT(failed[1].second, CLocData::kMaxGridCells * sizeof(TAGLocCell));
    EXPECT_EQ(l.m_nCellsX, 6);
    // 2048 x 2048 cells is the most a grid has.
    EXPECT_EQ(l.PreparePixel(3, 2047 * 200, 2047 * 200, {}, 10, origin, 0, 0, 0, 0, 0, 0, 0, 200, 200, 0), 1);
    EXPECT_EQ(l.m_pGrid.size(), CLocData::kMaxGridCells);
}

// Cells of a size near the int range (a location file's cluster legend): a vessel head's disc
// centred on the origin lies in two cells whose bounds are ints though their span is not, and a
// grid whose bounds would leave the int range is reported as a failed grid.
TEST(LocData, CellsNearTheIntRangeKeepTheGridWithinIt)
{
    CLocData l;
    std::vector<std::string> failed;
    l.m_fnMemFailed = [&](const char* place, uint64_t) { failed.emplace_back(place); };
    const int origin[2] = {0, 0};
    constexpr int tall = 1130316620;
    ASSERT_EQ(l.PreparePixel(3, 1000, 1000, {}, 10, origin, -500, -500, 0, 0, 0, 0, 0, 200, tall, 0), 1);
    EXPECT_EQ(l.m_nCellsY, 2);
    EXPECT_EQ(l.m_nGridYMin, -tall);
    EXPECT_EQ(l.m_nGridYMax, tall);
    EXPECT_GE(l.CellIndex(0, 0), 0);
    EXPECT_GE(l.CellIndex(0, -500), 0);
    EXPECT_TRUE(failed.empty());

    // Three cells of 2^30 from -2^30 would end at 2^31.
    EXPECT_EQ(l.PreparePixel(3, INT32_MAX - 10, 600, {}, 10, origin, 0, -5, 0, 0, 0, 0, 0, 1 << 30, 200, 0),
              0);
    EXPECT_EQ(failed, std::vector<std::string>{"CGraphWnd::PrepareSensorImage"});
    EXPECT_EQ(l.m_nGridYMax, tall) << "the previous grid stays";
}

TEST(LocData, SmoothingWeighsNeighboursAndUndoGivesBackTheDataFromBeforeTheFirstPass)
{
    CLocData l;
    ASSERT_EQ(l.CreateLocalBars(5, 500, 0, 0), 1);
    for (int i = 0; i < 10; ++i)
        l.AddLocalPoint(250, 0, 0, nullptr, nullptr, nullptr);
    l.m_nSmoothRadius = 2;
    std::vector<int> progress;
    l.m_fnProgress = [&](int p) { progress.push_back(p); };
    ASSERT_EQ(l.FitClastMap(4), 1);
    // The middle one is 10 / (1 + 2e^-1.125 + 2e^-4.5) = 5.98; the outer windows are clipped.
    EXPECT_EQ(Values(l), (std::vector<int>{0, 1, 5, 1, 0}));
    EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80}));
    ASSERT_EQ(l.FitClastMap(4), 1);
    EXPECT_EQ(l.m_nSmoothPass, 2);
    // No clear while smoothed.
    const std::vector<int> smoothed = Values(l);
    EXPECT_EQ(l.ClearLocation(4), 0);
    EXPECT_EQ(Values(l), smoothed);
    ASSERT_EQ(l.UndoSmoothing(4), 1);
    EXPECT_EQ(Values(l), (std::vector<int>{0, 0, 10, 0, 0}));
    EXPECT_EQ(l.m_nSmoothPass, 0);
    EXPECT_EQ(l.UndoSmoothing(4), 0);
    // A zero radius does not smooth location bars.
    l.m_nSmoothRadius = 0;
    EXPECT_EQ(l.FitClastMap(4), 0);

    // The grid smooths its counts the same way.
    CLocData g = Grid(0);
    for (int i = 0; i < 9; ++i)
        g.AddLocalPixel(450, 250, 0, 0, nullptr, nullptr, nullptr);
    g.m_nSmoothRadius = 1;
    ASSERT_EQ(g.FitClastMap(3), 1);
    // Centre: 9 / (1 + 4e^-4.5 + 4e^-9) = 8.6; a side neighbour: 9e^-4.5 / (1 + 4e^-4.5 + 4e^-9) = 0.1.
    EXPECT_EQ(g.m_pGrid[size_t(g.CellIndex(450, 250))].nShown, 8);
    EXPECT_EQ(g.m_pGrid[size_t(g.CellIndex(250, 250))].nShown, 0);
    ASSERT_EQ(g.UndoSmoothing(3), 1);
    EXPECT_EQ(g.m_pGrid[size_t(g.CellIndex(450, 250))].nShown, 9);
}

TEST(LocData, ClearKeepsABackupThatStillCountsAndRestoreBringsItBack)
{
    CLocData l;
    ASSERT_EQ(l.CreateLocalBars(2, 200, 0, 0), 1);
    l.AddLocalPoint(50, 0, 0, nullptr, nullptr, nullptr);
    l.AddLocalPoint(150, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(l.RestoreLocation(4), 0); // nothing cleared yet
    ASSERT_EQ(l.ClearLocation(4), 1);
    EXPECT_EQ(Values(l), (std::vector<int>{0, 0}));
    EXPECT_EQ(l.FitClastMap(4), 0); // no smoothing of cleared data
    l.AddLocalPoint(50, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(Values(l), (std::vector<int>{1, 0}));
    ASSERT_EQ(l.RestoreLocation(4), 1);
    EXPECT_EQ(Values(l), (std::vector<int>{2, 1}));
    EXPECT_EQ(l.m_bCleared, 0);

    CLocData g = Grid(1);
    for (int x : {10, 450})
        g.AddLocalPixel(x, 10, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(g.ClearLocation(3), 1);
    EXPECT_EQ(g.m_nPercentBase, 2);
    EXPECT_EQ(g.m_pGrid[size_t(g.CellIndex(10, 10))].nShown, 0);
    g.AddLocalPixel(10, 10, 0, 0, nullptr, nullptr, nullptr);
    // Since the clear one event, all of it in that cell; the backup counts all three.
    EXPECT_EQ(g.m_pGrid[size_t(g.CellIndex(10, 10))].nShown, 100);
    ASSERT_EQ(g.RestoreLocation(3), 1);
    EXPECT_EQ(g.m_nPercentBase, 0);
    EXPECT_EQ(g.m_pGrid[size_t(g.CellIndex(10, 10))].nRaw, 2);
    EXPECT_EQ(g.m_pGrid[size_t(g.CellIndex(10, 10))].nShown, 67);
}

// ---- read-out ------------------------------------------------------------------------------------

SReadoutAxis Axis(int decimals, double factor = 1.0)
{
    SReadoutAxis a;
    a.nFrom = 0;
    a.nTo = 1000;
    a.nDecimals = decimals;
    a.dLabelFactor = factor;
    return a;
}

TEST(CursorReadout, PaneTextsOfTimesValuesAndExponents)
{
    SReadoutAxis hours = Axis(1);
    hours.bTimeView = 1;
    hours.nUnits = 6;
    SReadoutAxis minutes = Axis(0);
    minutes.bTimeView = 1;
    minutes.nUnits = 5;
    SReadoutAxis channels = Axis(0);
    channels.bChannelLabels = 1;
    auto name = [](int ch) { return QStringLiteral("К%1").arg(ch + 1); };
    const int64_t start = 1700000000;
    const QTime clock = QDateTime::fromSecsSinceEpoch(start + 3725).toLocalTime().time();
    struct {
        const char* what;
        QString got;
        QString expected;
    } cases[] = {
        {"hours", CCursorReadout::Pane1(hours, 3725.4, false, 0, name, nullptr), "x = 3725.4   ( 01:02:05 )"},
        {"hours with the clock", CCursorReadout::Pane1(hours, 3725.4, true, start, name, nullptr),
         QStringLiteral("x = 3725.4   ( 01:02:05 )  [ %1 ]").arg(clock.toString(QStringLiteral("hh:mm:ss")))},
        {"before 1970 no clock", CCursorReadout::Pane1(hours, 10, true, -100, name, nullptr),
         "x = 10.0   ( 00:00:10 )"},
        {"minutes", CCursorReadout::Pane1(minutes, 754, false, 0, name, nullptr), "x = 754   ( 12' 34\" )"},
        {"channel", CCursorReadout::Pane1(channels, 3.4, false, 0, name, nullptr), "x = К3"},
        {"plain x", CCursorReadout::Pane1(Axis(2), 12.3456, false, 0, name, nullptr), "x = 12.35"},
        {"exponent", CCursorReadout::Pane2(Axis(0), 2500000, 0, nullptr), "y = 2.500E6"},
        {"just below a million", CCursorReadout::Pane2(Axis(0), 999999.4, 0, nullptr), "y = 999999"},
        {"negative, no exponent", CCursorReadout::Pane2(Axis(0), -2000000, 0, nullptr), "y = -2000000"},
        {"factor", CCursorReadout::Pane2(Axis(1, 0.1), 123, 0, nullptr), "y = 12.3"},
        {"oscillogram in dB", CCursorReadout::Pane2(Axis(0), 42.126, 2, nullptr), "y = 42.13"},
        {"second axis", CCursorReadout::SecondYText(Axis(1, 0.5), 50, 100), "y2 = 250.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(CCursorReadout::CursorX(Axis(0), 50, 100), 500.0);
    EXPECT_EQ(CCursorReadout::CursorY(Axis(0), 25, 100), 750.0);
}

TEST(CursorReadout, GridCellsAndBarsUnderTheCursor)
{
    CLengthUnits units;
    units.Update();
    const QString mm = units.GetUnitLabel();
    CLocData g = Grid(0);
    for (int i = 0; i < 7; ++i)
        g.AddLocalPixel(250, 50, 0, 0, nullptr, nullptr, nullptr);
    CLocData p = Grid(2);
    p.AddLocalPixel(250, 50, 0, 0, nullptr, nullptr, nullptr);
    CLocData a = Grid(0, 1, 0);
    a.AddLocalPixel(250, 50, 45, 0, nullptr, nullptr, nullptr);
    CLocData b;
    b.CreateLocalBars(2, 200, 0, 0);
    b.AddLocalPoint(150, 0, 0, nullptr, nullptr, nullptr);
    CLocData v;
    v.CreateLocalBars(2, 200, 0, 0);
    v.m_bValueMode = 1;
    v.m_nValueCombine = 2;
    const QString names[4] = {QStringLiteral("Лок. Амплитуда (дБ)"), QStringLiteral("Расстояние (мм):"),
                              QStringLiteral("Скорость (м/с):"), QStringLiteral("Затухание (дБ/м):")};
    struct {
        const char* what;
        QString got;
        QString expected;
    } cases[] = {
        {"count", CCursorReadout::GridText(g, 250, 50, false, &units), "N = 7 (200-400) x (0-200) " + mm},
        {"percent", CCursorReadout::GridText(p, 250, 50, true, &units),
         "N = 1 (100%) (200-400) x (0-200) " + mm},
        {"largest value", CCursorReadout::GridText(a, 250, 50, false, &units),
         "Amax = 45 (200-400) x (0-200) " + mm},
        {"upper bound", CCursorReadout::GridText(g, 1200, 800, false, &units),
         "N = 0 (1000-1200) x (600-800) " + mm},
        {"outside", CCursorReadout::GridText(g, 1201, 50, false, &units), " "},
        {"bar", CCursorReadout::BarText(b, 150, 0, 1.0, names, &units), "N = 1 (100-200) " + mm},
        {"bar distance", CCursorReadout::BarText(b, 150, 1, 1.0, names, &units),
         "N = 1 Расстояние " + mm + ": (100-200)"},
        {"bar attenuation", CCursorReadout::BarText(b, 150, 3, 0.1, names, &units),
         "N = 1 Затухание (дБ/м): (10.0-20.0)"},
        {"value mode 2: extent only", CCursorReadout::BarText(v, 50, 0, 1.0, names, &units),
         " (0-100) " + mm},
        {"no bar", CCursorReadout::BarText(b, 250, 0, 1.0, names, &units), " "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    // A name with a per-cent sign and a digit (a parametric input's name) is shown as it is.
    CLocData w;
    w.CreateLocalBars(2, 200, 0, 0);
    w.m_bValueMode = 1;
    w.m_nValueCombine = 0;
    const QString typed[4] = {QStringLiteral("Вход %2"), names[1], names[2], names[3]};
    EXPECT_TRUE(CCursorReadout::BarText(w, 50, 0, 1.0, typed, &units).startsWith(QStringLiteral("Max Вход %2 = 0")))
        << qPrintable(CCursorReadout::BarText(w, 50, 0, 1.0, typed, &units));
}

} // namespace
