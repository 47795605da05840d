// Point rows of the correlation and histogram views: creation and bounds, growth and the
// duplicate window of clouds, histogram bins, range steps, the axis ranges, hiding and showing
// the accumulation.
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{

std::vector<std::tuple<float, float, float>> Bins(const C3DPointRow& row)
{
    std::vector<std::tuple<float, float, float>> out;
    for (uint32_t j = 0; j < row.nCount; ++j)
        out.emplace_back(row.pPoints[j].x, row.pPoints[j].y, row.pPoints[j].z);
    return out;
}

} // namespace

TEST(Rows3D, CreationSetsBoundsFromTheValueScale)
{
    struct Case {
        double valueScale;
        int32_t bound, step;
    };
    const Case cases[] = {{1, 10, 0}, {0.001, 10000, 10}, {0.1, 100, 3}, {2, 5, 0}, {0.03, 333, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueScale);
        CountingModel m;
        m.scales[0]->m_dValueScale = c.valueScale;
        ASSERT_TRUE(m.CreateFullLines(2, 3, 4, 0, 0));
        EXPECT_EQ(m.m_arrRows[1].nXMax, c.bound);
        EXPECT_EQ(m.m_arrRows[1].nXMaxStep, c.step);
        EXPECT_EQ(m.m_arrRows[1].nYMax, 10);
        EXPECT_EQ(m.m_arrRows[1].nXMin, 0);
    }
    CountingModel m;
    ASSERT_TRUE(m.CreateFullLines(3, 7, 9, 1, 1));
    EXPECT_EQ(m.m_nMaxCell, 7u); // bin widths
    EXPECT_EQ(m.m_nTotal, 9u);
    EXPECT_EQ(m.m_bReady, 1);
    EXPECT_EQ(m.layouts, 1);
    EXPECT_NEAR(m.m_fExtent, std::sqrt(3 * 319.0 * 319.0), 1e-3);
    EXPECT_NEAR(m.m_dMarkerSize, m.m_fExtent * 0.006, 1e-6);
    // No rows asked for: nothing changes.
    EXPECT_FALSE(m.CreateFullLines(0, 1, 1, 0, 0));
    EXPECT_FALSE(m.CreateLinesDiff(0, 10));
    EXPECT_EQ(m.RowCount(), 3u);
}

TEST(Rows3D, CloudRowsGrowByHalfAndDropRecentDuplicates)
{
    CountingModel m;
    ASSERT_TRUE(m.CreateLinesDiff(1, 1000));
    for (int i = 0; i < 1000; ++i)
        m.AddPoint(0, i, 1, 1);
    EXPECT_EQ(m.m_arrRows[0].nCapacity, 1000u);
    // The 1001st point is stored without a check even when it repeats.
    m.AddPoint(0, 999, 1, 1);
    EXPECT_EQ(m.m_arrRows[0].nCount, 1001u);
    EXPECT_EQ(m.m_arrRows[0].nCapacity, 1500u);
    // From the 1002nd on, a repeat of one of the last 1000 is dropped, an older one is not.
    m.AddPoint(0, 999, 1, 1);
    m.AddPoint(0, 1, 1, 1);
    EXPECT_EQ(m.m_arrRows[0].nCount, 1001u);
    m.AddPoint(0, 0, 1, 1);
    EXPECT_EQ(m.m_arrRows[0].nCount, 1002u);
    for (int i = 0; i < 498; ++i)
        m.AddPoint(0, 5000 + i, 2, 2);
    EXPECT_EQ(m.m_arrRows[0].nCount, 1500u);
    m.AddPoint(0, 9000, 2, 2);
    EXPECT_EQ(m.m_arrRows[0].nCapacity, 2250u);
    // A point of a row without a buffer only grows the bounds.
    CountingModel empty;
    ASSERT_TRUE(empty.CreateLinesDiff(1, 0));
    EXPECT_TRUE(empty.AddPoint(0, 30, 0, 0));
    EXPECT_EQ(empty.m_arrRows[0].nCount, 0u);
    EXPECT_EQ(empty.m_arrRows[0].nXMax, 50);
    EXPECT_FALSE(empty.AddPoint(5, 1, 1, 1)); // no such row
}

TEST(Rows3D, CloudRangesStepUpAndDown)
{
    struct Case {
        double x, y, z;
        int32_t xMax, yMax, zMax, xMin, yMin, zMin;
        bool moved;
    };
    const Case cases[] = {
        {5, 5, 5, 10, 10, 10, 0, 0, 0, false},
        {10, 0, 0, 25, 10, 10, 0, 0, 0, true}, // reaching the bound moves it
        {0, 0, 2e9, 10, 10, 1000000000, 0, 0, 0, true},
        {-1, -30, 0, 10, 10, 10, -25, -50, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.z);
        CountingModel m;
        ASSERT_TRUE(m.CreateLinesDiff(1, 10));
        EXPECT_EQ(m.AddPoint(0, c.x, c.y, c.z), c.moved);
        const C3DPointRow& r = m.m_arrRows[0];
        EXPECT_EQ(r.nXMax, c.xMax);
        EXPECT_EQ(r.nYMax, c.yMax);
        EXPECT_EQ(r.nZMax, c.zMax);
        EXPECT_EQ(r.nXMin, c.xMin);
        EXPECT_EQ(r.nYMin, c.yMin);
        EXPECT_EQ(r.nZMin, c.zMin);
    }
}

TEST(Rows3D, HistogramBins)
{
    using Bin = std::tuple<float, float, float>;
    struct Case {
        int cumulative;
        std::vector<std::pair<int, int>> values;
        std::vector<Bin> bins;
    };
    const Case cases[] = {
        {0, {{5, 1}, {3, 1}, {5, 1}}, {Bin{3, 1, 1}, Bin{5, 1, 2}}},
        {1, {{5, 1}, {3, 1}, {5, 1}}, {Bin{3, 1, 3}, Bin{5, 1, 2}}},
        {0, {{2, 7}, {2, 3}, {1, 9}, {-1, 4}, {2, -1}}, {Bin{1, 9, 1}, Bin{2, 3, 1}, Bin{2, 7, 1}}},
        {1, {{4, 0}, {1, 0}, {2, 0}, {9, 0}}, {Bin{1, 0, 4}, Bin{2, 0, 3}, Bin{4, 0, 2}, Bin{9, 0, 1}}},
    };
    for (const Case& c : cases) {
        CountingModel m;
        ASSERT_TRUE(m.CreateFullLines(1, 1, 1, c.cumulative, 1));
        for (auto [x, y] : c.values)
            m.AddHistValue(0, x, y);
        EXPECT_EQ(Bins(m.m_arrRows[0]), c.bins);
        EXPECT_EQ(m.m_arrRows[0].pHiddenZ.size(), c.bins.size());
    }
}

TEST(Rows3D, HistogramRangesAndAxes)
{
    CountingModel m;
    ASSERT_TRUE(m.CreateFullLines(1, 1, 1, 0, 1));
    m.AddHistValue(0, 30, 10);
    C3DPointRow& r = m.m_arrRows[0];
    EXPECT_EQ(r.nXMax, 50);
    EXPECT_EQ(r.nYMax, 25);
    EXPECT_EQ(r.nZMax, 10);
    EXPECT_EQ(r.nMaxZ, 1);
    EXPECT_DOUBLE_EQ(r.dZScale, 1000.0);
    // The automatic axes follow the row: X 0..50 over the extent.
    EXPECT_EQ(m.scales[0]->m_Data.nTo, 50);
    EXPECT_EQ(m.scales[1]->m_Data.nTo, 25);
    EXPECT_NEAR(m.m_fScale[0], 319.0 / 50, 1e-4);
    // The y bound stops at the last step.
    m.AddHistValue(0, 0, 2000000000);
    EXPECT_EQ(r.nYMax, 1000000000);
    EXPECT_EQ(r.nYMaxStep, 25);
    // With z = 0 (all hidden) x and y bounds never grow.
    C3DPointRow row;
    row.nXMax = row.nYMax = row.nZMax = 10;
    m.UpdateHistRanges(row, 500, 500, 0);
    EXPECT_EQ(row.nXMax, 10);
    EXPECT_EQ(row.nYMax, 10);
}

TEST(Rows3D, LogarithmicAutomaticAxisRestartsAtOne)
{
    CountingModel m;
    m.scales[0]->m_Data.bLog = 1;
    ASSERT_TRUE(m.CreateLinesDiff(1, 10));
    m.UpdateAxisRanges();
    EXPECT_EQ(m.m_nAxisMin[0], 1);
    EXPECT_EQ(m.scales[0]->m_Data.nFrom, 1);
    EXPECT_EQ(m.scales[0]->m_Data.nTo, 10);
    EXPECT_NEAR(m.m_fScale[0], 319.0 / 9, 1e-4);
    EXPECT_NEAR(m.m_fScale[1], 319.0 / 10, 1e-4);
}

TEST(Rows3D, HidingAndShowingTheAccumulation)
{
    CountingModel h;
    h.ResetPlot(POINT3D_CELLS);
    ASSERT_TRUE(h.CreateFullLines(1, 1, 1, 1, 1));
    h.AddHistValue(0, 5, 1);
    h.AddHistValue(0, 3, 1);
    h.AddHistValue(0, 5, 1);
    h.ClearAccumulation(1);
    EXPECT_EQ(Bins(h.m_arrRows[0]), (std::vector<std::tuple<float, float, float>>{{3, 1, 0}, {5, 1, 0}}));
    h.ClearAccumulation(0);
    EXPECT_EQ(Bins(h.m_arrRows[0]), (std::vector<std::tuple<float, float, float>>{{3, 1, 3}, {5, 1, 2}}));

    CountingModel c;
    c.ResetPlot(POINT3D_CLOUD);
    ASSERT_TRUE(c.CreateLinesDiff(1, 1000));
    for (int i = 0; i < 500; ++i)
        c.AddPoint(0, i, i, 1);
    c.ClearAccumulation(1);
    EXPECT_EQ(c.m_arrRows[0].nHidden, 500u);
    for (int i = 0; i < 20; ++i)
        c.AddPoint(0, 1, 2, i);
    EXPECT_EQ(c.m_arrRows[0].nCount - c.m_arrRows[0].nHidden, 20u); // only the new 20 are drawn
    c.ClearAccumulation(0);
    EXPECT_EQ(c.m_arrRows[0].nHidden, 0u);
    EXPECT_EQ(c.m_arrRows[0].nXMax, 500); // bounds follow every shown point again
}
