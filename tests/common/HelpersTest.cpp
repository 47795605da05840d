// Rounding, number reading, the hit-list sort callback and the small integer-geometry helpers.
#include "common/TextField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace
{

TEST(RoundToInt, HalvesGoAwayFromZero)
{
    const struct {
        double x;
        int expected;
    } cases[] = {
        {0.5, 1},
        {-0.5, -1},
        {1.49, 1},
        {2.5, 3},
        {-2.5, -3},
        {-2.4, -2},
        {0.0, 0},
        {-0.49, 0},
        {1234.5, 1235},
        {-1e-300, 0},
        {0.49999999999999994, 0},
        {2147483646.5, 2147483647},
        {-2147483647.5, -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.x), c.expected) << c.x;
}

TEST(RoundToInt, OutOfRangeIsDefined)
{
    EXPECT_EQ(RoundToInt(1e20), std::numeric_limits<int>::max());
    EXPECT_EQ(RoundToInt(-1e20), std::numeric_limits<int>::min());
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
}

TEST(RoundToInt, AgreesWithTheLibrarysRoundingEverywhere)
{
    // The library's rounding (halves away from zero) clamped to the int range, for values of every
    // size, halves, their neighbours and the ends of the range.
    auto expected = [](double x) {
        if (!(x == x))
            return 0;
        const double r = std::round(x);
        if (r >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (r <= double(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(r);
    };
    std::vector<double> xs = {2147483647.0, 2147483647.5, 2147483646.9999998, -2147483648.0, -2147483648.5,
                              -2147483647.4999998, std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(), -0.0, 0.5000000000000001};
    uint64_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return seed;
    };
    for (int i = 0; i < 200000; ++i) {
        const double m = double(next() >> 11) / 9007199254740992.0; // [0, 1)
        const int e = int(next() % 70) - 20;
        double x = std::ldexp(m, e) * ((next() & 1) ? 1 : -1);
        if (i % 4 == 0)
            x = std::floor(x) + 0.5; // a half
        xs.push_back(x);
        xs.push_back(std::nextafter(x, 0.0));
        xs.push_back(std::nextafter(x, 1e300));
    }
    for (double x : xs)
        ASSERT_EQ(RoundToInt(x), expected(x)) << x;
}

TEST(ParseDecimal, ReadsTheLeadingNumberLikeTheCLibrary)
{
    const struct {
        const char16_t* text;
        double expected;
    } cases[] = {
        {u"12", 12},  {u"  -0.75", -0.75}, {u"+2.5", 2.5}, {u"1e3", 1000}, {u"12abc", 12},
        {u"3,5", 3},  {u"abc", 0},         {u"", 0},       {u"-", 0},      {u"+-1", 0},
        {u".5", 0.5}, {u"\t7\n", 7},       {u"1e999", 0},  {u"５", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(zk::ParseDecimal(QStringView(c.text)), c.expected)
            << QString::fromUtf16(c.text).toStdString();
}

// A list of hits without widgets: item data -> row texts.
class FakeList : public IListSortAccess
{
public:
    void Add(LPARAM data, std::vector<QString> columns)
    {
        m_data.push_back(data);
        m_rows.push_back(std::move(columns));
    }
    int FindItem(LPARAM lParam) const override
    {
        auto it = std::find(m_data.begin(), m_data.end(), lParam);
        return it == m_data.end() ? -1 : int(it - m_data.begin());
    }
    QString GetItemText(int item, int column) const override { return m_rows[size_t(item)][size_t(column)]; }

private:
    std::vector<LPARAM> m_data;
    std::vector<std::vector<QString>> m_rows;
};

TEST(CompareListItems, ComparesByTheColumnsCodeGroup)
{
    FakeList list;
    // item data, then the column texts: 0 name, 1 number, 2 coordinate (codes 20-24)
    list.Add(5, {"Б", "10", "10"});
    list.Add(12, {"А", "9", "9"});
    list.Add(7, {"А", "9.0", "*"});
    list.Add(8, {"В", "1.5", ""});

    const struct {
        int column;
        int code;
        LPARAM a, b;
        int expected; // ascending
    } cases[] = {
        {0, 0, 5, 12, -1},                    // record number: the item data, not the text
        {0, 0, 12, 12, 0},  {0, 1, 5, 12, 1}, // text: "Б" after "А"
        {1, 19, 5, 12, -1},                   // text: "10" before "9"
        {1, 4, 12, 7, -1},                    // text: "9" before "9.0"
        {1, 7, 5, 12, 1},                     // number: 10 after 9
        {1, 7, 12, 7, 0},                     // equal numbers
        {2, 21, 5, 12, 1},                    // 20-24 as numbers ...
        {2, 22, 12, 7, 1},                    // ... unless one holds "*": "9" after "*" as text
        {2, 24, 8, 12, -1},                   // ... or is empty
        {2, 25, 7, 12, -1},                   // other codes: "*" reads as 0
        {0, 1, 5, 99, 0},                     // an item not in the list
    };
    for (const auto& c : cases) {
        TAGListSort sort{c.column, c.code, &list, 1};
        EXPECT_EQ(CompareListItems(c.a, c.b, &sort), c.expected) << c.code << " " << c.a << " " << c.b;
        sort.bAscending = 0;
        EXPECT_EQ(CompareListItems(c.a, c.b, &sort), -c.expected) << c.code << " descending";
    }
    EXPECT_EQ(CompareListItems(5, 12, nullptr), 0);
}

TEST(Geometry, RotateQuarterAndDistance)
{
    EXPECT_EQ(RotateQuarter({3, 5}, 1), (ZPOINT{5, -3}));
    EXPECT_EQ(RotateQuarter({3, 5}, 0), (ZPOINT{-5, 3}));
    EXPECT_EQ(RotateQuarter(RotateQuarter({3, 5}, 1), 0), (ZPOINT{3, 5}));
    const ZPOINT extreme{std::numeric_limits<int32_t>::min(), 0};
    EXPECT_EQ(RotateQuarter(extreme, 1).y, std::numeric_limits<int32_t>::min()); // wraps, defined
    EXPECT_DOUBLE_EQ(PointDistance2({0, 0}, {3, 4}), 25.0);
    EXPECT_DOUBLE_EQ(PointDistance2({-2147483647 - 1, 0}, {2147483647, 0}), 4294967295.0 * 4294967295.0);
}

// Independent check: two sides cross when each one's ends lie strictly on both sides of the other.
int64_t Cross(ZPOINT o, ZPOINT a, ZPOINT b)
{
    return (int64_t(a.x) - o.x) * (int64_t(b.y) - o.y) - (int64_t(a.y) - o.y) * (int64_t(b.x) - o.x);
}
bool ProperCross(ZPOINT a, ZPOINT b, ZPOINT c, ZPOINT d)
{
    const int64_t d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

TEST(Geometry, OrderQuadCornersGivesAnOutlineThatDoesNotCrossItself)
{
    const std::vector<std::vector<ZPOINT>> quads = {
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, // square, diagonal order
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, // square, already in order
        {{0, 0}, {4, 0}, {0, 3}, {4, 3}}, // rectangle, bow-tie order
        {{0, 0}, {5, 5}, {5, 0}, {1, 4}}, // irregular
        {{0, 0}, {2, 0}, {1, 0}, {1, 5}}, // a corner between two others
        {{10, 10}, {-10, -10}, {10, -10}, {-10, 10}},
    };
    for (const auto& quad : quads) {
        std::vector<ZPOINT> p = quad;
        OrderQuadCorners(p.data());
        EXPECT_TRUE(std::is_permutation(p.begin(), p.end(), quad.begin(), quad.end()));
        EXPECT_FALSE(ProperCross(p[0], p[1], p[2], p[3])) << quad[0].x << "," << quad[1].x;
        EXPECT_FALSE(ProperCross(p[1], p[2], p[3], p[0])) << quad[0].x << "," << quad[1].x;
    }
    // An outline in order is left as it is.
    std::vector<ZPOINT> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    OrderQuadCorners(square.data());
    EXPECT_EQ(square, (std::vector<ZPOINT>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    OrderQuadCorners(nullptr);
}

} // namespace
