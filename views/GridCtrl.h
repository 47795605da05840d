// The grid of the table windows, the calibration windows and the loading-lines editor: a report
// list drawn by the control itself, with a current cell and a rectangular block of cells selected
// by dragging the mouse. Rows are counted from 1 at the interface, row 0 being the column header;
// columns and the block's stored rows are counted from 0.
#pragma once

#include "platform/Win.h"

#include <QPoint>
#include <QString>
#include <QTableWidget>

#include <cstdint>
#include <vector>

// Extent of one row (vertically) or one column (horizontally) in client coordinates: from nPos to
// nPos + nSize, where nPos + nSize is the edge the next row or column begins at.
struct TGridSpan {
    int nPos = 0;
    int nSize = 0;
};

// The mouse-selection state of a grid: the block (0-based rows and columns, -1 when none), the
// current cell (row 1-based, 0 = header) and the two flags.
struct TGridBlockState {
    int nSelFirstRow = -1;
    int nSelLastRow = -1;
    int nSelFirstCol = -1;
    int nSelLastCol = -1;
    int nCurRow = -1;
    int nCurCol = -1;
    bool bBlock = false;
    bool bTracking = false;
};

// Recomputes the block after the drag point moved. While bBlock is set and there are rows, the block
// becomes the smallest one holding every cell whose rectangle meets the rectangle spanned by ptStart
// and ptCur, edges included. When a cell was met and the block differs from before, the current
// cell moves to the block's last row and column. When none was met, the block is cleared and both
// flags drop. Returns true when the block changed.
bool RecomputeGridBlock(TGridBlockState& state, QPoint ptStart, QPoint ptCur,
                        const std::vector<TGridSpan>& rows, const std::vector<TGridSpan>& cols);

class CGridCtrl : public QTableWidget
{
public:
    // Column formats (alignment of header and cell texts).
    static constexpr int LVCFMT_LEFT = 0;
    static constexpr int LVCFMT_RIGHT = 1;
    static constexpr int LVCFMT_CENTER = 2;
    // Width of a column added by SetColumnCount, and the width reported for a missing column.
    static constexpr int DEFAULT_COLUMN_WIDTH = 20;
    // Longest cell text drawn.
    static constexpr int MAX_DRAWN_TEXT = 511;

    explicit CGridCtrl(QWidget* parent = nullptr);

    // Re-read the row and column counts from the list; both return the count.
    int UpdateRowCount();
    int UpdateColumnCount();

    // Missing rows are added empty, each with its 0-based number as item data; surplus rows are
    // removed from the end.
    void SetRowCount(int nRows);
    // Missing columns are added empty, left-aligned and 20 pixels wide; surplus columns are removed
    // from the end.
    void SetColumnCount(int nCols);

    // Inserts an empty row before 1-based nRow (1 to the row count); the current row and the block
    // follow the rows they were on. FALSE for a row outside that range.
    BOOL InsertRow(int nRow);
    // Deletes 1-based nRow; the current row follows, the block is cleared. FALSE outside the rows.
    BOOL DeleteRow(int nRow);

    void SetCurRow(int nRow) { m_nCurRow = nRow; }
    void SetCurCol(int nCol) { m_nCurCol = nCol; }
    int GetCurCol() const { return m_nCurCol; }
    // Text of the current cell; in row 0 the column's header text. Empty outside the grid.
    QString GetCurCellText() const;
    // Sets the text of the current cell (row 0: the header text). 0 when the cell is outside the grid.
    BOOL SetCurCellText(const QString& text);

    // Width in pixels; 20 for a negative or missing column.
    int GetColumnWidth(int nCol) const;
    BOOL SetColumnWidth(int nCol, int nWidth);
    // nFormat: LVCFMT_LEFT, LVCFMT_RIGHT or LVCFMT_CENTER.
    BOOL SetColumnFormat(int nCol, int nFormat);
    // The column's format; LVCFMT_LEFT for a missing column.
    int GetColumnFormat(int nCol) const;

    BOOL IsBlockSelected() const { return m_bBlock ? TRUE : FALSE; }
    // Block rows 1-based, block columns 0-based.
    int GetSelFirstRow() const { return m_nSelFirstRow + 1; }
    int GetSelLastRow() const { return m_nSelLastRow + 1; }
    int GetSelFirstCol() const { return m_nSelFirstCol; }
    int GetSelLastCol() const { return m_nSelLastCol; }
    // TRUE when a block is selected and the current cell lies inside it.
    BOOL IsCurCellSelected() const;
    // Whether the selected block is drawn highlighted.
    void EnableSelection(BOOL bShow);

    // Whether the cell (0-based row, column) is drawn highlighted.
    bool IsCellHighlighted(int nRow, int nCol) const;
    // A COLORREF (0x00BBGGRR) as a colour.
    static QColor ColorFromRef(uint32_t cr);

    bool m_bShowBlock = true;
    int m_nSelFirstRow = -1;
    int m_nSelLastRow = -1;
    int m_nSelFirstCol = -1;
    int m_nSelLastCol = -1;
    int m_nCurRow = -1;
    int m_nCurCol = -1;
    int m_nRows = 0;
    int m_nCols = 0;
    bool m_bBlock = false;
    bool m_bTracking = false;
    QPoint m_ptStart;
    QPoint m_ptCur;
    uint32_t m_crBack = 0x00D4D4D4; // COLORREF 0x00BBGGRR

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Recomputes the block from the drag points and repaints when it changed.
    void RecomputeBlock();
    void SetRowData(int nRow);
};
