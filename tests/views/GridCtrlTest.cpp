/*
 * Checks block selection and cell editing in a table control, first as a pure rule on drag points
 * and cell spans, then on the control itself, its row edits, its mouse handling and its painting.
 * Cell text is reached through the control's current cell, so reading or writing a cell also moves
 * that cell. Two row numberings meet here: the current row, the GetSel row getters, InsertRow and
 * DeleteRow count from 1, with 0 as the header row, while the m_nSel fields and Qt's own items
 * count from 0. Columns count from 0 throughout, and a cleared block holds -1 in its fields.
 */
#include "views/GridCtrl.h"
#include "views/GridDlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// ---- The block rule, without widgets ------------------------------------------------------

struct BlockCase {
    // Becomes the suffix of the test's name, so GoogleTest needs it to be unique and made of
    // letters, digits and underscores.
    const char* name;
    int prior[4]; // first row, last row, first column, last column before the move
    bool bBlock;
    QPoint start, cur;
    bool bChanged;
    int block[4];    // expected block afterwards
    int curRow;      // expected current row (1-based); prior current row 9 when untouched
    int curCol;      // expected current column; prior 7 when untouched
    bool bBlockFlag; // expected m_bBlock afterwards
};

// Five rows 10 pixels high from y = 0; columns at 0 (20 wide), 20 (30 wide) and 50 (40 wide).
const std::vector<TGridSpan> kRows{{0, 10}, {10, 10}, {20, 10}, {30, 10}, {40, 10}};
// Each span is a start and a size, and neighbours share an edge: x = 20 ends column 0 and starts
// column 1. The last column reaches 90 and the last row 50.
const std::vector<TGridSpan> kCols{{0, 20}, {20, 30}, {50, 40}};

// The block covers the spans that the rectangle between the two points touches, edges included.
// For (5, 5) to (60, 25) these are rows 0 to 2 and columns 0 to 2. The current cell becomes the
// block's last row and column, even when the drag runs up and left, and its row is written from 1,
// so row 2 gives 3.
const BlockCase kBlockCases[] = {
    {"ClickInOneCell", {-1, -1, -1, -1}, true, {25, 15}, {25, 15}, true, {1, 1, 1, 1}, 2, 1, true},
    {"DragDownRight", {-1, -1, -1, -1}, true, {5, 5}, {60, 25}, true, {0, 2, 0, 2}, 3, 2, true},
    {"DragUpLeftGivesTheSameBlock", {-1, -1, -1, -1}, true, {60, 25}, {5, 5}, true, {0, 2, 0, 2}, 3, 2, true},
    {"SharedEdgesCountForBothCells",
     {-1, -1, -1, -1},
     true,
     {20, 10},
     {20, 10},
     true,
     {0, 1, 0, 1},
     2,
     1,
     true},
    {"LastEdgesAreInside", {-1, -1, -1, -1}, true, {90, 50}, {90, 50}, true, {4, 4, 2, 2}, 5, 2, true},
    {"DragPastTheRowsStopsAtTheLast",
     {-1, -1, -1, -1},
     true,
     {5, 5},
     {5, 500},
     true,
     {0, 4, 0, 0},
     5,
     0,
     true},
    {"DragShrinksTheBlock", {0, 4, 0, 2}, true, {5, 5}, {25, 15}, true, {0, 1, 0, 1}, 2, 1, true},
    {"UnchangedBlockKeepsTheCurrentCell",
     {1, 1, 1, 1},
     true,
     {25, 15},
     {30, 18},
     false,
     {1, 1, 1, 1},
     9,
     7,
     true},
    {"BelowTheRowsClearsASetBlock",
     {1, 2, 0, 1},
     true,
     {5, 60},
     {80, 90},
     true,
     {-1, -1, -1, -1},
     9,
     7,
     false},
    {"BelowTheRowsWithoutABlock",
     {-1, -1, -1, -1},
     true,
     {5, 60},
     {5, 60},
     false,
     {-1, -1, -1, -1},
     9,
     7,
     false},
    {"RightOfTheColumnsClears", {0, 0, 0, 0}, true, {95, 5}, {120, 5}, true, {-1, -1, -1, -1}, 9, 7, false},
    {"NoBlockFlagClears", {0, 1, 0, 1}, false, {5, 5}, {25, 15}, true, {-1, -1, -1, -1}, 9, 7, false},
};

class GridBlockRule : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(GridBlockRule, Recompute)
{
    const BlockCase& c = GetParam();
    TGridBlockState s;
    s.nSelFirstRow = c.prior[0];
    s.nSelLastRow = c.prior[1];
    s.nSelFirstCol = c.prior[2];
    s.nSelLastCol = c.prior[3];
    // Row 9 and column 7 lie outside the five rows and three columns, so no block can produce
    // them. If they are still there afterwards, the rule left the current cell alone.
    s.nCurRow = 9;
    s.nCurCol = 7;
    s.bBlock = c.bBlock;
    s.bTracking = true;

    // The return value tells whether the block's rows or columns changed, not whether a block
    // exists. An unchanged block returns false with its flag still set, and a drag below the rows
    // with no prior block returns false while the flag is dropped.
    EXPECT_EQ(RecomputeGridBlock(s, c.start, c.cur, kRows, kCols), c.bChanged);
    EXPECT_EQ(s.nSelFirstRow, c.block[0]);
    EXPECT_EQ(s.nSelLastRow, c.block[1]);
    EXPECT_EQ(s.nSelFirstCol, c.block[2]);
    EXPECT_EQ(s.nSelLastCol, c.block[3]);
    EXPECT_EQ(s.nCurRow, c.curRow);
    EXPECT_EQ(s.nCurCol, c.curCol);
    EXPECT_EQ(s.bBlock, c.bBlockFlag);
    EXPECT_EQ(s.bTracking, c.bBlockFlag); // tracking ends together with the block
}

INSTANTIATE_TEST_SUITE_P(Cases, GridBlockRule, ::testing::ValuesIn(kBlockCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(GridBlockRuleEdges, NoRowsClearsTheBlock)
{
    TGridBlockState s;
    s.nSelFirstRow = s.nSelLastRow = s.nSelFirstCol = s.nSelLastCol = 0;
    s.bBlock = s.bTracking = true;
    EXPECT_TRUE(RecomputeGridBlock(s, {5, 5}, {5, 5}, {}, kCols));
    EXPECT_EQ(s.nSelFirstRow, -1);
    EXPECT_FALSE(s.bBlock);
    // The first call already set the marks to -1, so this one has no change to report. The raised
    // flag must still be cleared.
    s.bBlock = true;
    EXPECT_FALSE(RecomputeGridBlock(s, {5, 5}, {5, 5}, kRows, {})); // no columns: nothing to meet
    EXPECT_FALSE(s.bBlock);
}

// ---- The control --------------------------------------------------------------------------

// Texts "r<row>c<col>" (1-based rows) in every cell of a grid of nRows x nCols.
void FillGrid(CGridCtrl& grid, int nRows, int nCols)
{
    // Both counts must be set before the loop, because SetCurCellText refuses a cell outside them.
    // Afterwards the current cell is the last one filled.
    grid.SetColumnCount(nCols);
    grid.SetRowCount(nRows);
    for (int r = 1; r <= nRows; ++r) {
        for (int c = 0; c < nCols; ++c) {
            grid.SetCurRow(r);
            grid.SetCurCol(c);
            // A failed ASSERT in a helper only leaves the helper. The calling test is marked as
            // failed but runs on.
            ASSERT_TRUE(grid.SetCurCellText(QStringLiteral("r%1c%2").arg(r).arg(c)));
        }
    }
}

// Leaves the current cell on the cell it read. Tests that check the current row or column must do
// so before calling this.
QString CellText(CGridCtrl& grid, int nRow, int nCol)
{
    grid.SetCurRow(nRow);
    grid.SetCurCol(nCol);
    return grid.GetCurCellText();
}

// Reads the number stored with a row's vertical header item, taking the row from 0. A missing item
// gives -100, which matches no row number the tests expect.
int RowData(const CGridCtrl& grid, int nRow0)
{
    const QTableWidgetItem* pItem = grid.verticalHeaderItem(nRow0);
    return pItem ? pItem->data(Qt::UserRole).toInt() : -100;
}

TEST(GridCtrl, InitialState)
{
    CGridCtrl grid;
    EXPECT_EQ(grid.m_nCurRow, -1);
    EXPECT_EQ(grid.m_nCurCol, -1);
    EXPECT_EQ(grid.m_nSelFirstRow, -1);
    EXPECT_TRUE(grid.m_bShowBlock);
    EXPECT_FALSE(grid.IsBlockSelected());
    // All three channels are equal, so this grey reads the same in either byte order.
    EXPECT_EQ(grid.m_crBack, 0x00D4D4D4u);
    EXPECT_EQ(grid.UpdateRowCount(), 0);
    EXPECT_EQ(grid.UpdateColumnCount(), 0);
    EXPECT_TRUE(grid.GetCurCellText().isEmpty());
    EXPECT_FALSE(grid.SetCurCellText(QStringLiteral("x")));
}

TEST(GridCtrl, SetColumnCountCutsFromTheEnd)
{
    CGridCtrl grid;
    grid.SetColumnCount(5);
    // Row 0 addresses the column headings, which can be written although the grid has no rows yet.
    grid.SetCurRow(0);
    for (int c = 0; c < 5; ++c) {
        grid.SetCurCol(c);
        grid.SetCurCellText(QStringLiteral("h%1").arg(c));
        // Each column gets its own heading and width, so the checks after the cut show which
        // columns survived and not just how many.
        grid.SetColumnWidth(c, 40 + c);
    }
    grid.SetColumnCount(3);
    EXPECT_EQ(grid.m_nCols, 3);
    EXPECT_EQ(grid.UpdateColumnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(CellText(grid, 0, c), QStringLiteral("h%1").arg(c));
        EXPECT_EQ(grid.GetColumnWidth(c), 40 + c);
    }
    EXPECT_TRUE(CellText(grid, 0, 3).isEmpty());
    EXPECT_EQ(grid.GetColumnWidth(3), 20); // missing column
    EXPECT_EQ(grid.GetColumnWidth(-1), 20);
}

// Column 0 is given a width, an alignment and a heading that differ from the defaults. Growing
// from 1 to 3 columns must keep them and apply the defaults to the new columns only.
TEST(GridCtrl, SetColumnCountAddsLeftAlignedColumnsOfWidth20)
{
    CGridCtrl grid;
    grid.SetColumnCount(1);
    grid.SetColumnWidth(0, 77);
    grid.SetColumnFormat(0, CGridCtrl::LVCFMT_RIGHT);
    grid.SetCurRow(0);
    grid.SetCurCol(0);
    grid.SetCurCellText(QStringLiteral("№"));

    grid.SetColumnCount(3);
    ASSERT_EQ(grid.m_nCols, 3);
    EXPECT_EQ(grid.GetColumnWidth(0), 77);
    EXPECT_EQ(grid.GetColumnFormat(0), CGridCtrl::LVCFMT_RIGHT);
    EXPECT_EQ(CellText(grid, 0, 0), QStringLiteral("№"));
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(grid.GetColumnWidth(c), 20);
        EXPECT_EQ(grid.GetColumnFormat(c), CGridCtrl::LVCFMT_LEFT);
        EXPECT_TRUE(CellText(grid, 0, c).isEmpty());
    }
}

TEST(GridCtrl, SetColumnFormatAndWidthRefuseMissingColumns)
{
    CGridCtrl grid;
    grid.SetColumnCount(2);
    EXPECT_TRUE(grid.SetColumnFormat(1, CGridCtrl::LVCFMT_CENTER));
    EXPECT_EQ(grid.GetColumnFormat(1), CGridCtrl::LVCFMT_CENTER);
    // With two columns the valid indexes are 0 and 1. The setters report a missing column with
    // false, while the format getter falls back to left alignment.
    EXPECT_FALSE(grid.SetColumnFormat(2, CGridCtrl::LVCFMT_CENTER));
    EXPECT_FALSE(grid.SetColumnWidth(-1, 30));
    EXPECT_EQ(grid.GetColumnFormat(5), CGridCtrl::LVCFMT_LEFT);
}

TEST(GridCtrl, SetRowCountNumbersNewRowsAndCutsFromTheEnd)
{
    CGridCtrl grid;
    FillGrid(grid, 3, 2);
    EXPECT_EQ(grid.m_nRows, 3);
    grid.SetRowCount(6);
    EXPECT_EQ(grid.UpdateRowCount(), 6);
    // All six rows are checked, so the numbering must run on from the old rows 0 to 2 into the new
    // rows 3 to 5 without a gap.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(RowData(grid, r), r);
    EXPECT_EQ(CellText(grid, 3, 1), QStringLiteral("r3c1"));
    EXPECT_TRUE(CellText(grid, 4, 0).isEmpty());

    grid.SetRowCount(2);
    EXPECT_EQ(grid.m_nRows, 2);
    EXPECT_EQ(CellText(grid, 2, 1), QStringLiteral("r2c1"));
    EXPECT_TRUE(CellText(grid, 3, 1).isEmpty()); // row 3 is gone
}

TEST(GridCtrl, CurrentCellTextInHeaderRowsAndOutside)
{
    CGridCtrl grid;
    FillGrid(grid, 2, 2);
    grid.SetCurRow(0);
    grid.SetCurCol(1);
    ASSERT_TRUE(grid.SetCurCellText(QStringLiteral("Ось y")));
    // Text written at row 0 must end up in Qt's horizontal header item, which is what the user
    // sees as the heading.
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), QStringLiteral("Ось y"));
    EXPECT_EQ(grid.GetCurCellText(), QStringLiteral("Ось y"));

    // Row 2 equals the row count and is still valid, because text rows run from 1. The first row
    // outside is 3.
    EXPECT_EQ(CellText(grid, 2, 1), QStringLiteral("r2c1"));
    // Rows outside 0 to the row count and missing columns: empty text, nothing set.
    for (auto [row, col] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{1, 2}, std::pair{1, -1}}) {
        grid.SetCurRow(row);
        grid.SetCurCol(col);
        EXPECT_TRUE(grid.GetCurCellText().isEmpty()) << row << "," << col;
        EXPECT_FALSE(grid.SetCurCellText(QStringLiteral("x"))) << row << "," << col;
    }
    // The refused writes must not have grown the table either.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 2);
}

// A grid of 5 rows with a block over 1-based rows 2 to 4 and columns 0 to 1.
class GridRowEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillGrid(m_grid, 5, 2);
        SelectRows(1, 3);
    }
    // Sets the block's fields directly, without a drag. The rows count from 0 here, so (1, 3)
    // reads back as rows 2 to 4 through the getters.
    void SelectRows(int nFirst0, int nLast0)
    {
        m_grid.m_nSelFirstRow = nFirst0;
        m_grid.m_nSelLastRow = nLast0;
        m_grid.m_nSelFirstCol = 0;
        m_grid.m_nSelLastCol = 1;
        m_grid.m_bBlock = true;
    }
    CGridCtrl m_grid;
};

TEST_F(GridRowEdit, InsertRowShiftsCurrentRowAndBlock)
{
    // A row number at or past the insertion point grows by one, and the current row and both block
    // ends follow this separately. Inserting at 3 leaves the first block row at 2 and moves the
    // last from 4 to 5, so the block grows by the new row.
    struct Case {
        int insertAt;            // 1-based
        int curBefore, curAfter; // 1-based current row
        int selFirst1, selLast1; // block rows afterwards, 1-based
    };
    const Case cases[] = {
        {2, 2, 3, 3, 5}, // before the block's first row: all of it moves
        {3, 2, 2, 2, 5}, // inside the block: only its last row moves
        {4, 4, 5, 2, 5}, // at the block's last row: it moves
        {5, 0, 0, 2, 4}, // after the block; the header row never moves
        {1, 1, 2, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.insertAt);
        // Drops the row inserted by the previous case. Without a fresh fill the count of 6 and the
        // expected cell texts would hold for the first case only.
        m_grid.SetRowCount(0);
        FillGrid(m_grid, 5, 2);
        SelectRows(1, 3);
        m_grid.SetCurRow(c.curBefore);
        m_grid.SetCurCol(0);

        ASSERT_TRUE(m_grid.InsertRow(c.insertAt));
        EXPECT_EQ(m_grid.m_nRows, 6);
        // The current row has to be checked before the CellText calls below, which move it.
        EXPECT_EQ(m_grid.m_nCurRow, c.curAfter);
        EXPECT_EQ(m_grid.GetSelFirstRow(), c.selFirst1);
        EXPECT_EQ(m_grid.GetSelLastRow(), c.selLast1);
        EXPECT_TRUE(m_grid.IsBlockSelected());
        // The new row carries its own position, counted from 0, like the rows that SetRowCount
        // adds.
        EXPECT_EQ(RowData(m_grid, c.insertAt - 1), c.insertAt - 1);
        EXPECT_TRUE(CellText(m_grid, c.insertAt, 0).isEmpty());
        // The row that stood at the insertion point is now one lower and keeps its old text: after
        // an insertion at 3, row 4 reads r3c1.
        EXPECT_EQ(CellText(m_grid, c.insertAt + 1, 1), QStringLiteral("r%1c1").arg(c.insertAt));
    }
}

TEST_F(GridRowEdit, InsertRowWithoutBlockAndOutsideTheRows)
{
    m_grid.m_bBlock = false;
    m_grid.m_nSelFirstRow = m_grid.m_nSelLastRow = -1;
    // Even an insertion at the very top must leave the -1 marks alone. Shifted to 0 they would
    // name a real row.
    ASSERT_TRUE(m_grid.InsertRow(1));
    EXPECT_EQ(m_grid.m_nSelFirstRow, -1);
    EXPECT_EQ(m_grid.m_nSelLastRow, -1);

    EXPECT_FALSE(m_grid.InsertRow(0));
    // InsertRow accepts existing rows only, so it cannot append after the last one. The count of 6
    // comes from the single insertion that succeeded.
    EXPECT_FALSE(m_grid.InsertRow(m_grid.rowCount() + 1));
    EXPECT_EQ(m_grid.rowCount(), 6);
}

TEST_F(GridRowEdit, DeleteRowMovesCurrentRowUpAndClearsBlock)
{
    struct Case {
        int deleteAt, curBefore, curAfter;
    };
    // A current row at or below the deleted one moves up by one. Deleting 3 turns 4 into 3 and 3
    // into 2 but leaves 2, and deleting row 1 while it is current leads to the header row 0.
    const Case cases[] = {{3, 4, 3}, {3, 3, 2}, {3, 2, 2}, {1, 1, 0}, {5, 0, 0}};
    for (const Case& c : cases) {
        // Packs both inputs into one number for the failure message: deleting 3 with current row 4
        // shows as 34.
        SCOPED_TRACE(c.deleteAt * 10 + c.curBefore);
        m_grid.SetRowCount(0);
        FillGrid(m_grid, 5, 2);
        SelectRows(1, 3);
        m_grid.SetCurRow(c.curBefore);

        ASSERT_TRUE(m_grid.DeleteRow(c.deleteAt));
        EXPECT_EQ(m_grid.m_nRows, 4);
        EXPECT_EQ(m_grid.m_nCurRow, c.curAfter);
        // The block is dropped wherever the deletion falls: rows 1 and 5 lie outside the block of
        // rows 2 to 4 and clear it as well. This differs from InsertRow, which keeps and adjusts
        // it.
        EXPECT_FALSE(m_grid.IsBlockSelected());
        EXPECT_EQ(m_grid.m_nSelFirstRow, -1);
        EXPECT_EQ(m_grid.m_nSelLastCol, -1);
        // After the last row is deleted no row has moved into its place, so there is no text to
        // compare.
        if (c.deleteAt < 5) {
            EXPECT_EQ(CellText(m_grid, c.deleteAt, 0), QStringLiteral("r%1c0").arg(c.deleteAt + 1));
        }
    }
    EXPECT_FALSE(m_grid.DeleteRow(0));
    // Each case leaves four rows, so 5 is the first row outside.
    EXPECT_FALSE(m_grid.DeleteRow(5));
    EXPECT_EQ(m_grid.rowCount(), 4);
}

TEST_F(GridRowEdit, SelectionReadsRowsFromOne)
{
    EXPECT_EQ(m_grid.GetSelFirstRow(), 2);
    EXPECT_EQ(m_grid.GetSelLastRow(), 4);
    EXPECT_EQ(m_grid.GetSelFirstCol(), 0);
    EXPECT_EQ(m_grid.GetSelLastCol(), 1);

    m_grid.SetCurCol(1);
    for (auto [row, inside] :
         {std::pair{1, false}, std::pair{2, true}, std::pair{4, true}, std::pair{5, false}}) {
        m_grid.SetCurRow(row);
        // Rows 2 and 4 are the block's ends and count as inside, rows 1 and 5 are their outer
        // neighbours. A mistake by one between the two numberings would show here.
        EXPECT_EQ(bool(m_grid.IsCurCellSelected()), inside) << row;
    }
    // Row 3 is inside the block and column 2 is not, so both the row and the column must match.
    m_grid.SetCurRow(3);
    m_grid.SetCurCol(2);
    EXPECT_FALSE(m_grid.IsCurCellSelected());
}

TEST(GridCtrl, NoBlockMeansNoSelectedCell)
{
    // The header row with no current column converts to (-1, -1), which must not read as the
    // cleared block's (-1, -1) corner.
    CGridCtrl grid;
    FillGrid(grid, 2, 2);
    grid.SetCurRow(0);
    grid.SetCurCol(-1);
    EXPECT_FALSE(grid.IsCurCellSelected());
}

// ---- Mouse and painting -------------------------------------------------------------------

class GridOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillGrid(m_grid, 5, 3);
        for (int c = 0; c < 3; ++c)
            m_grid.SetColumnWidth(c, 50);
        // The window has to leave free space under the five rows, as the tests click and sample 20
        // pixels below the last one.
        m_grid.resize(300, 250);
        m_grid.show();
        // Cell positions and grabbed pixels are meaningful only once the window is shown and laid
        // out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_grid));
    }
    // Takes the row from 0 and returns viewport coordinates. Mouse events therefore have to be
    // sent to the viewport and not to the grid widget.
    QPoint CellCentre(int nRow0, int nCol) const
    {
        return m_grid.visualRect(m_grid.model()->index(nRow0, nCol)).center();
    }
    // Grabs the viewport alone, so points from CellCentre also address pixels in the picture.
    QImage Shot() { return m_grid.viewport()->grab().toImage(); }

    CGridCtrl m_grid;
};

TEST_F(GridOnScreen, DragSelectsABlock)
{
    QWidget* vp = m_grid.viewport();
    // The press alone already selects the one cell under it and starts tracking. Row 1 counted
    // from 0 is row 2 for the getters.
    QTest::mousePress(vp, Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_TRUE(m_grid.m_bTracking);
    EXPECT_EQ(m_grid.GetSelFirstRow(), 2);
    EXPECT_EQ(m_grid.GetSelLastRow(), 2);

    // The drag passes through a cell in between, so the block is recomputed twice before the
    // button is released. Releasing ends the tracking but keeps the block.
    QTest::mouseMove(vp, CellCentre(2, 1));
    QTest::mouseMove(vp, CellCentre(3, 2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, CellCentre(3, 2));

    EXPECT_TRUE(m_grid.IsBlockSelected());
    EXPECT_FALSE(m_grid.m_bTracking);
    EXPECT_EQ(m_grid.GetSelFirstRow(), 2);
    EXPECT_EQ(m_grid.GetSelLastRow(), 4);
    EXPECT_EQ(m_grid.GetSelFirstCol(), 0);
    EXPECT_EQ(m_grid.GetSelLastCol(), 2);
    // The current cell is the block's last one.
    EXPECT_EQ(m_grid.m_nCurRow, 4);
    EXPECT_EQ(m_grid.GetCurCol(), 2);
    EXPECT_TRUE(m_grid.IsCurCellSelected());
    EXPECT_EQ(m_grid.GetCurCellText(), QStringLiteral("r4c2"));

    // A click below the rows clears it.
    const int below = m_grid.rowViewportPosition(4) + m_grid.rowHeight(4) + 20;
    QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(10, below));
    EXPECT_FALSE(m_grid.IsBlockSelected());
    EXPECT_EQ(m_grid.m_nSelFirstRow, -1);
}

// The header is a widget of its own and gets the click instead of the viewport, so neither
// tracking nor a block may begin.
TEST_F(GridOnScreen, HeaderClickStartsNoSelection)
{
    QHeaderView* header = m_grid.horizontalHeader();
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(10, header->height() / 2));
    EXPECT_FALSE(m_grid.m_bTracking);
    EXPECT_FALSE(m_grid.IsBlockSelected());
}

TEST_F(GridOnScreen, PaintsBlockAndBackground)
{
    // takeItem hands the item over to the caller, who has to delete it. With text left in the
    // cell, the sampled centre pixel could belong to a letter.
    delete m_grid.takeItem(1, 1); // empty cells to sample
    delete m_grid.takeItem(0, 1);
    m_grid.m_nSelFirstRow = m_grid.m_nSelLastRow = 1;
    m_grid.m_nSelFirstCol = m_grid.m_nSelLastCol = 1;
    m_grid.m_bBlock = true;
    m_grid.m_crBack = 0x00FF0000; // blue as 0x00BBGGRR

    const QColor highlight = m_grid.palette().color(QPalette::Active, QPalette::Highlight);
    const QColor window = m_grid.palette().color(QPalette::Active, QPalette::Base);
    // If both palette colours were equal, the checks below could not tell a selected cell from a
    // plain one.
    ASSERT_NE(highlight, window);
    const QPoint below(10, m_grid.rowViewportPosition(4) + m_grid.rowHeight(4) + 20);

    QImage shot = Shot();
    EXPECT_EQ(QColor(shot.pixel(CellCentre(1, 1))), highlight);
    EXPECT_EQ(QColor(shot.pixel(CellCentre(0, 1))), window);
    // The area below the rows is painted with m_crBack, whose lowest byte is red, so 0x00FF0000
    // must come out as pure blue. Unselected cells keep the palette's base colour.
    EXPECT_EQ(QColor(shot.pixel(below)), QColor(0, 0, 255));

    // The test leaves the block's fields as they are, so only the switched-off selection can turn
    // the cell back to the base colour.
    m_grid.EnableSelection(FALSE);
    shot = Shot();
    EXPECT_EQ(QColor(shot.pixel(CellCentre(1, 1))), window);
}

TEST(GridDlg, IsABorderlessChildWithGridLines)
{
    QWidget owner;
    owner.resize(400, 300);
    CGridDlg dlg;
    EXPECT_FALSE(dlg.Create()); // no parent to sit in
    ASSERT_TRUE(dlg.Create(&owner));
    owner.show();
    // The dialog must sit inside its owner and not open as a window of its own. It becomes visible
    // with the owner, as no call here shows it separately.
    EXPECT_FALSE(dlg.isWindow());
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.m_Grid.showGrid());
    EXPECT_EQ(dlg.m_Grid.objectName(), QStringLiteral("1444"));
    EXPECT_GT(dlg.width(), 0);
    EXPECT_GT(dlg.height(), 0);

    // The grid fills the dialog as it is resized.
    dlg.setGeometry(0, 30, 250, 180);
    // Delivers events still waiting in the queue, so that a posted layout or resize has taken
    // effect before the grid's geometry is read.
    QApplication::sendPostedEvents();
    EXPECT_EQ(dlg.m_Grid.geometry(), QRect(0, 0, 250, 180));

    // Escape in the grid does not end the child dialog.
    QTest::keyClick(&dlg.m_Grid, Qt::Key_Escape);
    // A QDialog normally closes on Escape, which would leave an empty area in the owner.
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace
