// Configuration blocks 35 and 36 of the correlation and histogram windows and the older 23 and 24:
// bytes laid out by hand from the record tables, the old parameter positions, and blocks that do
// not hold together.
#include "windows/PostBlocks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

void Put32(QByteArray& b, uint32_t v)
{
    b.append(reinterpret_cast<const char*>(&v), 4);
}
void PutF(QByteArray& b, float v)
{
    b.append(reinterpret_cast<const char*>(&v), 4);
}
QByteArray State(char fill, int size = 317)
{
    return QByteArray(size, fill);
}
const auto k2D = [](const auto&) { return 317u; };

TEST(PostBlocks, Block35RoundTripsByteForByte)
{
    // Two windows, two pages: time (1) against amplitude in dB (5), and a parametric input 1001
    // against counts (15) for channel 3.
    QByteArray golden;
    Put32(golden, 2);
    Put32(golden, 1), Put32(golden, 5), Put32(golden, uint32_t(-1)), Put32(golden, 0);
    golden.append(QByteArray(32, '\0'));
    golden.append(State('a')).append(State('b'));
    Put32(golden, 1001), Put32(golden, 15), Put32(golden, uint32_t(-1)), Put32(golden, 3);
    golden.append(QByteArray(32, '\0'));
    golden.append(State('c')).append(State('d'));
    ASSERT_EQ(golden.size(), 4 + 2 * 48 + 4 * 317);

    std::vector<CPostBlocks::SEntry<CPostWin>> windows;
    ASSERT_TRUE(CPostBlocks::ReadPost(kPostBlock, golden, 2, k2D, false, 4, windows));
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].desc.nX, 1);
    EXPECT_EQ(windows[0].desc.nY, 5);
    EXPECT_EQ(windows[0].desc.nZ, -1);
    EXPECT_EQ(windows[1].desc.nX, 1001);
    EXPECT_EQ(windows[1].desc.nChannel, 3);
    EXPECT_EQ(windows[1].pages[1], State('d'));
    EXPECT_EQ(CPostBlocks::WritePost(windows), golden);
    // No windows: no block.
    EXPECT_TRUE(CPostBlocks::WritePost({}).isEmpty());
}

TEST(PostBlocks, Block36RoundTripsByteForByte)
{
    QByteArray golden;
    Put32(golden, 1);
    Put32(golden, 5), Put32(golden, uint32_t(-1));
    PutF(golden, 2.0f), PutF(golden, 10.0f);
    Put32(golden, 1), Put32(golden, 1);
    golden.append(QByteArray(24, '\0'));
    golden.append(State('h'));
    std::vector<CPostBlocks::SEntry<CHistWin>> windows;
    ASSERT_TRUE(CPostBlocks::ReadHist(kHistBlock, golden, 1, k2D, false, windows));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_FLOAT_EQ(windows[0].desc.fStepX, 2.0f);
    EXPECT_EQ(windows[0].desc.nDistribution, 1);
    EXPECT_EQ(windows[0].desc.bSummed, 1);
    EXPECT_EQ(CPostBlocks::WriteHist(windows), golden);
}

TEST(PostBlocks, OlderBlocksAndParameterPositions)
{
    // Block 23: X, Y, channel per window; two windows, three pages.
    QByteArray b23;
    Put32(b23, 2);
    for (int w = 0; w < 2; ++w) {
        Put32(b23, 5), Put32(b23, 13), Put32(b23, uint32_t(w));
        for (int p = 0; p < 3; ++p)
            b23.append(State(char('0' + p)));
    }
    std::vector<CPostBlocks::SEntry<CPostWin>> posts;
    ASSERT_TRUE(CPostBlocks::ReadPost(kOldPostBlock, b23, 3, k2D, false, 4, posts));
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].desc.nZ, -1);
    EXPECT_EQ(posts[1].desc.nChannel, 1);
    EXPECT_EQ(posts[1].desc.nY, 13);
    EXPECT_EQ(posts[1].pages.size(), 3u);

    // Block 24: X code and X step.
    QByteArray b24;
    Put32(b24, 1);
    Put32(b24, 13);
    PutF(b24, 0.5f);
    b24.append(State('x'));
    std::vector<CPostBlocks::SEntry<CHistWin>> hists;
    ASSERT_TRUE(CPostBlocks::ReadHist(kOldHistBlock, b24, 1, k2D, false, hists));
    EXPECT_EQ(hists[0].desc.nY, -1);
    EXPECT_FLOAT_EQ(hists[0].desc.fStepX, 0.5f);
    EXPECT_FLOAT_EQ(hists[0].desc.fStepY, 10.0f);

    // A block 35 of a configuration of major version 22: X position 7 is time, Y position 0 the
    // amplitude in dB; positions past the list are the parametric inputs, then none.
    QByteArray old;
    Put32(old, 1);
    Put32(old, 7), Put32(old, 0), Put32(old, uint32_t(-1)), Put32(old, 0);
    old.append(QByteArray(32, '\0'));
    old.append(State('o'));
    ASSERT_TRUE(CPostBlocks::ReadPost(kPostBlock, old, 1, k2D, true, 2, posts));
    EXPECT_EQ(posts[0].desc.nX, 1);
    EXPECT_EQ(posts[0].desc.nY, 5);
    EXPECT_EQ(posts[0].desc.nZ, -1);
    EXPECT_EQ(CPostBlocks::OldPostCode(19, 2), 1001);
    EXPECT_EQ(CPostBlocks::OldPostCode(20, 2), 1002);
    EXPECT_EQ(CPostBlocks::OldPostCode(21, 2), -1);
    EXPECT_EQ(CPostBlocks::OldPostCode(21, 4), 1003);
    EXPECT_EQ(CPostBlocks::OldHistCode(7), 61);
    EXPECT_EQ(CPostBlocks::OldHistCode(10), -1);
}

TEST(PostBlocks, BlocksThatDoNotHoldTogetherAreRefused)
{
    QByteArray good;
    Put32(good, 1);
    Put32(good, 1), Put32(good, 5), Put32(good, uint32_t(-1)), Put32(good, 0);
    good.append(QByteArray(32, '\0'));
    good.append(State('s'));
    std::vector<CPostBlocks::SEntry<CPostWin>> out;
    ASSERT_TRUE(CPostBlocks::ReadPost(kPostBlock, good, 1, k2D, false, 4, out));

    QByteArray hugeCount = good;
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(hugeCount.data(), &huge, 4);
    QByteArray cut = good.left(good.size() - 1);
    QByteArray longer = good + QByteArray(1, 'x');
    QByteArray twoPages = good; // the state of a second page is missing
    const QByteArray bad[] = {QByteArray(), good.left(3), hugeCount, cut, longer};
    out.clear();
    for (const QByteArray& b : bad)
        EXPECT_FALSE(CPostBlocks::ReadPost(kPostBlock, b, 1, k2D, false, 4, out)) << b.size();
    EXPECT_FALSE(CPostBlocks::ReadPost(kPostBlock, twoPages, 2, k2D, false, 4, out));
    EXPECT_TRUE(out.empty());
    // A 3-D window's states are of its own size.
    QByteArray threeD;
    Put32(threeD, 1);
    Put32(threeD, 1), Put32(threeD, 5), Put32(threeD, 11), Put32(threeD, 0);
    threeD.append(QByteArray(32, '\0'));
    threeD.append(State('t', 441));
    const auto sizes = [](const CPostWin& d) { return d.nZ >= 0 ? 441u : 317u; };
    EXPECT_TRUE(CPostBlocks::ReadPost(kPostBlock, threeD, 1, sizes, false, 4, out));
    EXPECT_FALSE(CPostBlocks::ReadPost(kPostBlock, threeD, 1, k2D, false, 4, out));
}

} // namespace
