// The name the filter pass proposes for its result.
#include "datafiles/FilterResultName.h"
#include "datafiles/HitParams.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zk::hitparams;
using zk::filtername::MakeResultName;

namespace
{

TAGFilterCond Row(int32_t code, std::initializer_list<std::tuple<uint8_t, double, double>> ranges, uint8_t use = 1)
{
    TAGFilterCond r;
    std::memset(&r, 0, sizeof r);
    r.nParam = code;
    r.bUse = use;
    int k = 0;
    for (const auto& [bounds, low, high] : ranges) {
        r.nBounds[k] = bounds;
        r.dMin[k] = low;
        r.dMax[k] = high;
        ++k;
    }
    return r;
}

SFilterSettings Filter(int deleting, std::initializer_list<TAGFilterCond> rows, std::initializer_list<int> links = {})
{
    SFilterSettings f;
    f.nDelete = deleting;
    f.nRows = 4;
    int r = 0;
    for (const TAGFilterCond& row : rows)
        f.Rows[r++] = row;
    int k = 0;
    for (int l : links)
        f.nLink[k++] = l;
    return f;
}

} // namespace

TEST(FilterResultName, TheProposalDescribesTheFilter)
{
    SFilterSettings f = Filter(1, {Row(HP_AMP_DB, {{3, 40, 100}}), Row(HP_DURATION, {{2, 0, 1000}})}, {0, 0});
    f.bDelNoise = 1;
    EXPECT_EQ(MakeResultName(QStringLiteral("D:\\data\\test1.zkd"), f),
              QStringLiteral("test1_flt-AdB(40..100)_and_Dur(..1000)-delN"));
    EXPECT_EQ(MakeResultName(QStringLiteral("/data/run.2/test1.zkd"), f),
              QStringLiteral("test1_flt-AdB(40..100)_and_Dur(..1000)-delN"));

    SFilterSettings sync = Filter(0, {});
    sync.bCommonMode = 1;
    sync.nCommonModeWindow = 200;
    EXPECT_EQ(MakeResultName(QStringLiteral("test1.zkd"), sync), QStringLiteral("test1_flt+sync(200)"));

    // A filtered file filtered again: no second "_flt", the new description follows the old one.
    SFilterSettings again = Filter(1, {Row(HP_CHANNEL, {{3, 1, 4}})});
    EXPECT_EQ(MakeResultName(QStringLiteral("test1_flt-AdB(40..100).zkd"), again),
              QStringLiteral("test1_flt-AdB(40..100)-Chan(1..4)"));

    // Only range 2 used: "(" before it; several ranges joined by ","; %g bounds.
    EXPECT_EQ(MakeResultName(QStringLiteral("a"), Filter(0, {Row(HP_COUNTS, {{0, 0, 0}, {0, 0, 0}, {3, 2.5, 1e7}})})),
              QStringLiteral("a_flt+Cnt(2.5..1e+07)"));
    EXPECT_EQ(MakeResultName(QStringLiteral("a.b.zkd"), Filter(0, {Row(HP_COUNTS, {{1, 5, 0}, {2, 0, 3}})})),
              QStringLiteral("a.b_flt+Cnt(5..,..3)"));

    // Row 0 off: the first used row starts with its link and no sign; location codes have no
    // short name, only their ranges.
    EXPECT_EQ(MakeResultName(QStringLiteral("x.zkd"),
                             Filter(0, {Row(HP_AMP_DB, {{3, 1, 2}}, 0), Row(HP_LOC_X, {{3, -10, 10}})}, {0, 1})),
              QStringLiteral("x_flt_or_(-10..10)"));

    // Every other condition, with OR and AND links.
    SFilterSettings all = Filter(1, {});
    all.bFormula = 1, all.nFormulaLink = 1;
    all.bRegion = 1;
    all.bCommonMode = 1, all.nCommonModeLink = 1, all.nCommonModeWindow = 50;
    all.bPack = 1;
    all.bLongDur = 1, all.nLongDurLink = 1;
    all.bDelNoise = 1, all.bDelParam = 1;
    EXPECT_EQ(MakeResultName(QStringLiteral("x"), all),
              QStringLiteral("x_flt-or_frml-reg-or_sync(50)-pck-or_Dflt-delN-delP"));
}
