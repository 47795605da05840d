/*
 * Turns the list of channel places into pixel rectangles for the panel and keeps the colours of
 * the board headers. KernelPlaces gathers the input, and Build replaces the whole layout from it.
 * Row rectangles, scroll height and status changes all work on what the last Build left. A new
 * Build therefore also returns the headers to their default colours, and without double numbering
 * there are no headers for a status to reach.
 */
#include "ViewLayout.h"

#include "desk/DeskStrings.h"
#include "kernel/Kernel.h"

#include <algorithm>
#include <climits>

namespace
{

// A coordinate of the panel from 64-bit arithmetic: the row and board counts come from the
// configuration, and a panel taller than any widget can be is cut at that height.
int Coord(int64_t v)
{
    constexpr int64_t kFar = 16777215; // QWIDGETSIZE_MAX
    return int(std::clamp<int64_t>(v, -kFar, kFar));
}

} // namespace

std::vector<CViewLayout::SChanPlace> CViewLayout::KernelPlaces(CKernel& kernel, UINT count)
{
    // The entry's index is the kernel's channel index, and Build and RowRect keep that numbering.
    std::vector<SChanPlace> places(count);
    for (UINT c = 0; c < count; ++c) {
        SChanPlace& p = places[c];
        // Zeroed for each channel, so nothing carries over from the previous one.
        WORD number = 0, radio = 0, module = 0;
        UINT board = 0, kind = 0;
        p.nRows = kernel.H_GetChanBoard(c, &number, &radio, &board, &kind, &module);
        p.nNumber = number;
        p.nRadio = radio;
        p.nBoard = board;
        p.nKind = kind;
        p.nModule = module;
    }
    return places;
}

void CViewLayout::Build(const std::vector<SChanPlace>& channels, bool doubleNumbering)
{
    m_bDouble = doubleNumbering;
    m_nBoards = m_nLines = 0;
    m_Boards.clear();
    m_Labels.clear();
    m_Rows.assign(channels.size(), SRow{});
    uint32_t board = 0;
    uint16_t module = 0;
    int below = 0;     // bottom of the last header or channel row
    int frameEnd = -3; // bottom of the last frame
    for (size_t i = 0; i < channels.size(); ++i) {
        const SChanPlace& c = channels[i];
        // A board opens only when its number exceeds all earlier ones, so channels must come in
        // ascending board order; number 0 opens none.
        const bool newBoard = c.nBoard > board;
        const bool newGroup = newBoard || c.nModule != module;
        if (newBoard)
            ++m_nBoards;
        if (newGroup && c.nModule != 0)
            ++m_nLines;
        if (m_bDouble && newGroup) {
            if (newBoard) {
                SBoard b;
                b.nBoard = c.nBoard;
                // The kind and module of the board's first channel decide the header text for the
                // whole board.
                switch (c.nKind) {
                case 0:
                case 1:
                    b.nTextId = c.nModule != 0 ? desk::IDS_INPUT_HEADER : desk::IDS_LINE_HEADER;
                    break;
                case 6:
                    b.nTextId = desk::IDS_INPUT_HEADER;
                    break;
                case 2:
                case 3:
                case 4:
                case 5:
                case 7:
                    b.nTextId = desk::IDS_BOARD_HEADER;
                    break;
                default:
                    b.nTextId = 0;
                    break;
                }
                const int y = Coord(int64_t(frameEnd) + 3);
                // The 24 pixels are 21 above the first row and 3 below the last. A first board
                // with two rows and no modules spans 0 to 60, its rows start at 21 and 39, and the
                // next frame starts at 63.
                b.rcFrame = {0, y, 88, Coord(int64_t(y) + int64_t(ROW_HEIGHT) * c.nRows + 24)};
                b.rcHeader = {2, Coord(int64_t(y) + 1), 86, Coord(int64_t(y) + 19)};
                frameEnd = b.rcFrame.bottom;
                below = b.rcHeader.bottom;
                m_Boards.push_back(b);
            }
            if (c.nModule != 0) {
                m_Labels.push_back({c.nModule, {2, below, 86, Coord(int64_t(below) + 21)}});
                below = Coord(int64_t(below) + 21);
            }
        }
        board = std::max(board, c.nBoard);
        module = c.nModule;
        // Signed, because 3 * d - 1 would wrap in unsigned arithmetic while no board is open.
        const int64_t d = m_nBoards;
        SRow& row = m_Rows[i];
        // Each label pushed so far takes one row height. Each board adds 27: the frame's 24 and
        // the gap of 3.
        row.nTop = Coord(m_bDouble ? int64_t(ROW_HEIGHT) * int64_t(i + m_Labels.size()) + 27 * d - 6
                                   : int64_t(ROW_HEIGHT) * int64_t(i) + 3 * d - 1);
        row.nShown = c.nRadio != 0 ? c.nRadio : c.nNumber;
        below = Coord(int64_t(row.nTop) + ROW_HEIGHT);
    }
}

int CViewLayout::ScrollHeight() const
{
    const int64_t n = int64_t(m_Rows.size());
    const int64_t b = m_nBoards;
    // Line labels count as full rows here too, matching the row positions in Build.
    return Coord(m_bDouble ? ROW_HEIGHT * (n + b + int64_t(m_nLines)) + 9 * b : ROW_HEIGHT * n + 3 * b);
}

CViewLayout::SRect CViewLayout::RowRect(uint32_t channel, int left, int right, int inset) const
{
    if (channel >= m_Rows.size())
        return {};
    const int top = m_Rows[channel].nTop;
    // The inset lowers only the top edge; with 2 the control is 16 high and still ends at the
    // row's bottom.
    return {left, Coord(int64_t(top) + inset), right, Coord(int64_t(top) + ROW_HEIGHT)};
}

void CViewLayout::StatusColours(uint16_t status, uint32_t* fill, uint32_t* border)
{
    *fill = (status & 2) ? kGreen : (status & 1) ? kCyan : kGrey;
    *border = (status & 4) ? kRed : (status & 8) ? kGreen : kBlack;
}

int CViewLayout::SetBoardStatus(LPARAM argument, UINT code)
{
    const uint32_t board = uint32_t(argument) & 0xFFFF;
    // For example, 0x00060003 is board 3 with status 6: bit 2 gives a green fill, bit 4 a red
    // border.
    const uint16_t status = uint16_t((uint32_t(argument) >> 16) & 0xFFFF);
    for (size_t i = 0; i < m_Boards.size(); ++i) {
        SBoard& b = m_Boards[i];
        if (b.nBoard != board)
            continue;
        // A timer notice ignores the status word and leaves the border as the last error notice
        // set it.
        if (code == NOTICE_TIMER) {
            if (b.crFill == kGreen)
                return -1;
            b.crFill = kGreen;
            return int(i);
        }
        if (code != NOTICE_ERROR)
            return -1;
        uint32_t fill = 0, border = 0;
        StatusColours(status, &fill, &border);
        // Unchanged colours report -1, which spares the caller a repaint.
        if (fill == b.crFill && border == b.crBorder)
            return -1;
        b.crFill = fill;
        b.crBorder = border;
        return int(i);
    }
    return -1;
}
