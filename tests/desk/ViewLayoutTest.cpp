// The channel panel's geometry in double and continuous numbering, the board header texts, and
// the header colours that follow the timer and error notices.
#include "ViewLayout.h"

#include "desk/DeskStrings.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using SRect = CViewLayout::SRect;

CViewLayout::SChanPlace Place(uint16_t number, uint32_t board, uint32_t kind, uint16_t module, uint32_t rows,
                              uint16_t radio = 0)
{
    CViewLayout::SChanPlace p;
    p.nNumber = number;
    p.nRadio = radio;
    p.nBoard = board;
    p.nKind = kind;
    p.nModule = module;
    p.nRows = rows;
    return p;
}

// A line (board 1) whose channels carry modules 1, 1 and 2, then a board of two channels, the
// second with radio number 12.
std::vector<CViewLayout::SChanPlace> TwoBoards()
{
    return {Place(1, 1, 0, 1, 5), Place(2, 1, 0, 1, 5), Place(3, 1, 0, 2, 5), Place(4, 2, 3, 0, 2),
            Place(5, 2, 3, 0, 2, 12)};
}

} // namespace

TEST(ViewLayout, DoubleNumberingGroupsTheRowsByBoardAndLine)
{
    CViewLayout l;
    l.Build(TwoBoards(), true);
    EXPECT_EQ(l.GetChannelCount(), 5u);
    EXPECT_EQ(l.GetBoardCount(), 2u);
    EXPECT_EQ(l.GetLineCount(), 2u);
    ASSERT_EQ(l.Boards().size(), 2u);
    // The line's frame holds its three channels and two module labels under the header.
    EXPECT_EQ(l.Boards()[0].rcFrame, (SRect{0, 0, 88, 114}));
    EXPECT_EQ(l.Boards()[0].rcHeader, (SRect{2, 1, 86, 19}));
    EXPECT_EQ(l.Boards()[0].nTextId, desk::IDS_INPUT_HEADER);
    EXPECT_EQ(l.Boards()[1].rcFrame, (SRect{0, 117, 88, 177}));
    EXPECT_EQ(l.Boards()[1].rcHeader, (SRect{2, 118, 86, 136}));
    EXPECT_EQ(l.Boards()[1].nTextId, desk::IDS_BOARD_HEADER);
    ASSERT_EQ(l.Labels().size(), 2u);
    EXPECT_EQ(l.Labels()[0].nModule, 1u);
    EXPECT_EQ(l.Labels()[0].rc, (SRect{2, 19, 86, 40}));
    EXPECT_EQ(l.Labels()[1].nModule, 2u);
    EXPECT_EQ(l.Labels()[1].rc, (SRect{2, 75, 86, 96}));
    const int tops[] = {39, 57, 93, 138, 156};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(l.Rows()[i].nTop, tops[i]) << "row " << i;
    EXPECT_EQ(l.Rows()[3].nShown, 4u);
    EXPECT_EQ(l.Rows()[4].nShown, 12u) << "the radio number";
    EXPECT_EQ(l.ButtonRect(3), (SRect{5, 138, 33, 156}));
    EXPECT_EQ(l.ColourRect(3), (SRect{36, 140, 56, 156}));
    EXPECT_EQ(l.ShowRect(3), (SRect{51, 140, 71, 156}));
    EXPECT_EQ(l.OscRect(3), (SRect{71, 140, 86, 156}));
    EXPECT_EQ(l.ButtonRect(5), SRect{});
    EXPECT_EQ(l.ScrollHeight(), 18 * (5 + 2 + 2) + 9 * 2);
}

TEST(ViewLayout, ContinuousNumberingHasNoFramesAndIgnoresTheNotices)
{
    CViewLayout l;
    l.Build(TwoBoards(), false);
    EXPECT_TRUE(l.Boards().empty());
    EXPECT_TRUE(l.Labels().empty());
    EXPECT_EQ(l.GetBoardCount(), 2u);
    const int tops[] = {2, 20, 38, 59, 77}; // 18 apart, 3 more per board
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(l.Rows()[i].nTop, tops[i]) << "row " << i;
    EXPECT_EQ(l.ButtonRect(0), (SRect{2, 2, 30, 20}));
    EXPECT_EQ(l.OscRect(0), (SRect{68, 4, 83, 20}));
    EXPECT_EQ(l.ScrollHeight(), 18 * 5 + 3 * 2);
    EXPECT_EQ(l.SetBoardStatus(LPARAM(0x00060001), CViewLayout::NOTICE_ERROR), -1);
    EXPECT_EQ(l.SetBoardStatus(LPARAM(1), CViewLayout::NOTICE_TIMER), -1);

    CViewLayout empty;
    empty.Build({}, true);
    EXPECT_EQ(empty.ScrollHeight(), 0);
}

TEST(ViewLayout, HeaderTextsFollowTheBoardKind)
{
    struct SCase {
        uint32_t kind;
        uint16_t module;
        uint32_t text;
    };
    const SCase cases[] = {
        {0, 1, desk::IDS_INPUT_HEADER}, {0, 0, desk::IDS_LINE_HEADER},
        {1, 0, desk::IDS_LINE_HEADER},  {6, 0, desk::IDS_INPUT_HEADER},
        {2, 0, desk::IDS_BOARD_HEADER}, {5, 3, desk::IDS_BOARD_HEADER},
        {7, 0, desk::IDS_BOARD_HEADER}, {8, 0, 0},
    };
    for (const SCase& c : cases) {
        CViewLayout l;
        l.Build({Place(1, 4, c.kind, c.module, c.module ? 2 : 1)}, true);
        ASSERT_EQ(l.Boards().size(), 1u);
        EXPECT_EQ(l.Boards()[0].nTextId, c.text) << "kind " << c.kind << " module " << c.module;
    }
}

TEST(ViewLayout, HeaderColoursFollowTheTimerAndErrorNotices)
{
    struct SStatus {
        uint16_t status;
        uint32_t fill;
        uint32_t border;
    };
    const SStatus statuses[] = {
        {0, CViewLayout::kGrey, CViewLayout::kBlack},  {1, CViewLayout::kCyan, CViewLayout::kBlack},
        {3, CViewLayout::kGreen, CViewLayout::kBlack}, {4, CViewLayout::kGrey, CViewLayout::kRed},
        {8, CViewLayout::kGrey, CViewLayout::kGreen},  {12, CViewLayout::kGrey, CViewLayout::kRed},
        {6, CViewLayout::kGreen, CViewLayout::kRed},
    };
    for (const SStatus& s : statuses) {
        uint32_t fill = 0, border = 0;
        CViewLayout::StatusColours(s.status, &fill, &border);
        EXPECT_EQ(fill, s.fill) << s.status;
        EXPECT_EQ(border, s.border) << s.status;
    }

    CViewLayout l;
    l.Build(TwoBoards(), true);
    auto notice = [](uint32_t board, uint16_t status) { return LPARAM((uint32_t(status) << 16) | board); };
    EXPECT_EQ(l.Boards()[1].crFill, CViewLayout::kGreen);
    EXPECT_EQ(l.Boards()[1].crBorder, CViewLayout::kBlack);
    // Bits 1 and 2: green with a red border; a timer notice then keeps the border.
    EXPECT_EQ(l.SetBoardStatus(notice(2, 6), CViewLayout::NOTICE_ERROR), 1);
    EXPECT_EQ(l.Boards()[1].crBorder, CViewLayout::kRed);
    EXPECT_EQ(l.SetBoardStatus(notice(2, 6), CViewLayout::NOTICE_ERROR), -1) << "nothing changed";
    EXPECT_EQ(l.SetBoardStatus(notice(2, 0), CViewLayout::NOTICE_TIMER), -1) << "already green";
    EXPECT_EQ(l.Boards()[1].crBorder, CViewLayout::kRed);
    // No error bits: grey; the timer makes it green again.
    EXPECT_EQ(l.SetBoardStatus(notice(2, 0), CViewLayout::NOTICE_ERROR), 1);
    EXPECT_EQ(l.Boards()[1].crFill, CViewLayout::kGrey);
    EXPECT_EQ(l.SetBoardStatus(notice(2, 0), CViewLayout::NOTICE_TIMER), 1);
    EXPECT_EQ(l.Boards()[1].crFill, CViewLayout::kGreen);
    // Other boards, unknown boards and other codes are left alone.
    EXPECT_EQ(l.Boards()[0].crFill, CViewLayout::kGreen);
    EXPECT_EQ(l.Boards()[0].crBorder, CViewLayout::kBlack);
    EXPECT_EQ(l.SetBoardStatus(notice(9, 1), CViewLayout::NOTICE_ERROR), -1);
    EXPECT_EQ(l.SetBoardStatus(notice(1, 1), 14), -1);
    EXPECT_EQ(l.Boards()[0].crFill, CViewLayout::kGreen);
    // A rebuild starts green and black again.
    l.SetBoardStatus(notice(1, 1), CViewLayout::NOTICE_ERROR);
    l.Build(TwoBoards(), true);
    EXPECT_EQ(l.Boards()[0].crFill, CViewLayout::kGreen);
}

// A board's row count comes from the configuration: a board claiming more rows than any panel can
// be tall gets a frame cut at the widest height a widget has, never a wrapped one.
TEST(ViewLayout, AHugeRowCountGivesATallFrameNotAWrappedOne)
{
    CViewLayout l;
    l.Build({Place(1, 1, 3, 0, 0xFFFFFFFFu), Place(2, 2, 3, 0, 0x10000000u)}, true);
    ASSERT_EQ(l.Boards().size(), 2u);
    EXPECT_EQ(l.Boards()[0].rcFrame, (SRect{0, 0, 88, 16777215}));
    // The board after it starts below, at the cut.
    EXPECT_EQ(l.Boards()[1].rcFrame.top, 16777215);
    EXPECT_EQ(l.Boards()[1].rcFrame.bottom, 16777215);
    for (uint32_t i = 0; i < l.GetChannelCount(); ++i)
        EXPECT_GE(l.ButtonRect(i).bottom, l.ButtonRect(i).top) << i;
    EXPECT_GT(l.ScrollHeight(), 0);
}
