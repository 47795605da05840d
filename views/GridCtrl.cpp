/*
 * Draws a table of text cells and lets the user drag out a rectangular block of them, working on
 * top of Qt's table widget but with its own current cell and selection. A left press, and each
 * move during the drag, stores a point and runs RecomputeBlock, which measures rows and columns
 * and passes them to the free function RecomputeGridBlock, where the block and current cell are
 * decided. The result is written back to the members, and a changed block triggers a repaint in
 * which the delegate asks the grid, cell by cell, whether to highlight. Stored block rows count
 * from 0 while the current row counts from 1, so code that compares the two has to shift by one.
 */
#include "GridCtrl.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace
{

// Item data of a row (its 0-based number when it was added) is kept on the row's header item.
constexpr int kRowDataRole = Qt::UserRole;

// Whether the span meets the interval [lo, hi]; both edges of both count as inside.
bool SpanMeets(const TGridSpan& span, int lo, int hi)
{
    // Neighbours share an edge, so a point on it meets both: with spans 0 to 20 and 20 to 40, the
    // interval [20, 20] meets the two of them, while [21, 21] meets only the second.
    return span.nPos <= hi && span.nPos + span.nSize >= lo;
}

// The first and last span meeting [lo, hi]; false when none does.
bool MetRange(const std::vector<TGridSpan>& spans, int lo, int hi, int& first, int& last)
{
    first = last = -1;
    for (int i = 0; i < int(spans.size()); ++i) {
        if (!SpanMeets(spans[size_t(i)], lo, hi))
            continue;
        // Only the first hit sets first, while last moves on with every hit, so a single met span
        // gives first equal to last.
        if (first < 0)
            first = i;
        last = i;
    }
    return first >= 0;
}

// Looks at the two low bits only; the value 3, which is none of the named formats, falls to the
// default and aligns left. Every result is centred vertically.
Qt::Alignment AlignmentOf(int nFormat)
{
    switch (nFormat & 3) {
    case CGridCtrl::LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CGridCtrl::LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Draws the cells: the window colour (or the highlight colour inside the shown block) and the text,
// clipped to the cell narrowed by 2 pixels on each side, aligned after the column's format.
class CGridCellDelegate : public QStyledItemDelegate
{
public:
    // The grid is also the delegate's QObject parent, so it deletes the delegate and the stored
    // pointer needs no cleanup here.
    explicit CGridCellDelegate(CGridCtrl* pGrid) : QStyledItemDelegate(pGrid), m_pGrid(pGrid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // System colours do not change with the focus, so always the active group.
        const QPalette& pal = m_pGrid->palette();
        const bool bHigh = m_pGrid->IsCellHighlighted(index.row(), index.column());
        painter->fillRect(option.rect,
                          pal.color(QPalette::Active, bHigh ? QPalette::Highlight : QPalette::Base));
        const QString text = index.data(Qt::DisplayRole).toString().left(CGridCtrl::MAX_DRAWN_TEXT);
        // Leaving before save() keeps save and restore paired; the background is already filled,
        // so an empty cell still shows its highlight.
        if (text.isEmpty())
            return;
        // The view paints cells with one shared painter, so the clip, font and pen set here must
        // be undone or they would carry over to the next cell.
        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(m_pGrid->font());
        painter->setPen(pal.color(QPalette::Active, bHigh ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0),
                          int(AlignmentOf(m_pGrid->GetColumnFormat(index.column()))) | Qt::TextSingleLine,
                          text);
        painter->restore();
    }

private:
    CGridCtrl* m_pGrid;
};

} // namespace

bool RecomputeGridBlock(TGridBlockState& state, QPoint ptStart, QPoint ptCur,
                        const std::vector<TGridSpan>& rows, const std::vector<TGridSpan>& cols)
{
    // The points may come in any order, as a drag can go up or left, so they are sorted into edges
    // first. Example: rows 0 to 20, 20 to 40 and 40 to 60 with a drag from y 50 to y 10 give top
    // 10 and bottom 50, hence rows 0 to 2, and the current row becomes 3.
    if (state.bBlock && !rows.empty()) {
        const int left = std::min(ptStart.x(), ptCur.x());
        const int right = std::max(ptStart.x(), ptCur.x());
        const int top = std::min(ptStart.y(), ptCur.y());
        const int bottom = std::max(ptStart.y(), ptCur.y());
        // A cell meets the rectangle exactly when its row and its column do, so the block is the
        // rows met by the rectangle's height times the columns met by its width.
        int firstRow, lastRow, firstCol, lastCol;
        if (MetRange(rows, top, bottom, firstRow, lastRow) &&
            MetRange(cols, left, right, firstCol, lastCol)) {
            // An unchanged block returns before the current cell is touched, so small moves inside
            // the same cells cause no repaint and leave a current cell set elsewhere alone.
            if (firstRow == state.nSelFirstRow && lastRow == state.nSelLastRow &&
                firstCol == state.nSelFirstCol && lastCol == state.nSelLastCol)
                return false;
            state.nSelFirstRow = firstRow;
            state.nSelLastRow = lastRow;
            state.nSelFirstCol = firstCol;
            state.nSelLastCol = lastCol;
            // The current cell is the block's last one; rows of the current cell count from 1.
            state.nCurRow = lastRow + 1;
            state.nCurCol = lastCol;
            return true;
        }
    }
    // Reached when no block is wanted, there are no rows or nothing was met. The old block is
    // examined before it is wiped, so the result is true only if there was something to erase; the
    // current cell stays where it was.
    const bool bWasSet = state.nSelFirstRow != -1 || state.nSelLastRow != -1 || state.nSelFirstCol != -1 ||
                         state.nSelLastCol != -1;
    state.nSelFirstRow = state.nSelLastRow = state.nSelFirstCol = state.nSelLastCol = -1;
    state.bBlock = false;
    state.bTracking = false;
    return bWasSet;
}

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent)
{
    // A report list: no row header, one current cell of our own, texts set by code only.
    setItemDelegate(new CGridCellDelegate(this));
    // Qt's own selection is switched off because the block is kept in this class's members and
    // drawn by the delegate.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    // A minimum of 0 lets SetColumnWidth shrink a column to nothing; a larger minimum would limit
    // narrow widths.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // paintEvent fills the background itself, in m_crBack.
    viewport()->setAutoFillBackground(false);
}

int CGridCtrl::UpdateRowCount()
{
    m_nRows = rowCount();
    return m_nRows;
}

int CGridCtrl::UpdateColumnCount()
{
    m_nCols = columnCount();
    return m_nCols;
}

void CGridCtrl::SetRowData(int nRow)
{
    // The table takes ownership of the header item. Numbers are not renewed when rows shift: with
    // rows holding 0, 1, 2, InsertRow(2) leaves 0, 1, 1, 2, so they are neither unique nor a row's
    // present position.
    auto* pItem = new QTableWidgetItem;
    pItem->setData(kRowDataRole, nRow);
    setVerticalHeaderItem(nRow, pItem);
}

void CGridCtrl::SetRowCount(int nRows)
{
    nRows = std::max(nRows, 0);
    const int nOld = rowCount();
    if (nRows != nOld) {
        setRowCount(nRows);
        // Runs only for rows that were added; when the table shrinks, nOld exceeds nRows and the
        // loop does nothing.
        for (int r = nOld; r < nRows; ++r)
            SetRowData(r);
    }
    UpdateRowCount();
}

void CGridCtrl::SetColumnCount(int nCols)
{
    nCols = std::max(nCols, 0);
    const int nOld = columnCount();
    if (nCols < nOld) {
        setColumnCount(nCols);
    } else {
        for (int c = nOld; c < nCols; ++c) {
            insertColumn(c);
            // An item with empty text keeps the header blank; without an item Qt would show the
            // column's number.
            auto* pHeader = new QTableWidgetItem(QString());
            pHeader->setTextAlignment(AlignmentOf(LVCFMT_LEFT));
            setHorizontalHeaderItem(c, pHeader);
            setColumnWidth(c, DEFAULT_COLUMN_WIDTH);
        }
    }
    UpdateColumnCount();
}

BOOL CGridCtrl::InsertRow(int nRow)
{
    if (nRow < 1 || nRow > rowCount())
        return FALSE;
    insertRow(nRow - 1);
    SetRowData(nRow - 1);
    // The current row counts from 1 just as nRow does, so inserting at the current row pushes it
    // down: current 3 with InsertRow(3) becomes 4.
    if (m_nCurRow >= nRow)
        ++m_nCurRow;
    // Each end moves on its own, so inserting inside the block widens it. With stored rows 1 to 3,
    // InsertRow(3) adds 0-based row 2: the first row stays 1, the last becomes 4.
    if (m_bBlock) {
        // The block's rows are 0-based, the inserted row is nRow - 1 counted that way.
        if (m_nSelFirstRow >= nRow - 1)
            ++m_nSelFirstRow;
        if (m_nSelLastRow >= nRow - 1)
            ++m_nSelLastRow;
    }
    UpdateRowCount();
    viewport()->update();
    return TRUE;
}

BOOL CGridCtrl::DeleteRow(int nRow)
{
    if (nRow < 1 || nRow > rowCount())
        return FALSE;
    removeRow(nRow - 1);
    if (m_nCurRow >= nRow)
        --m_nCurRow;
    // The four indices must be reset along with the flag, because IsCellHighlighted goes by the
    // indices and does not look at m_bBlock.
    m_nSelFirstRow = m_nSelLastRow = m_nSelFirstCol = m_nSelLastCol = -1;
    m_bBlock = false;
    UpdateRowCount();
    viewport()->update();
    return TRUE;
}

QString CGridCtrl::GetCurCellText() const
{
    // Row rowCount() is still valid because rows count from 1 here, whereas the column must stay
    // below columnCount().
    if (m_nCurRow < 0 || m_nCurRow > rowCount() || m_nCurCol < 0 || m_nCurCol >= columnCount())
        return {};
    const QTableWidgetItem* pItem =
        m_nCurRow == 0 ? horizontalHeaderItem(m_nCurCol) : item(m_nCurRow - 1, m_nCurCol);
    // A cell that never received text has no item, which reads as an empty string.
    return pItem ? pItem->text() : QString();
}

BOOL CGridCtrl::SetCurCellText(const QString& text)
{
    if (m_nCurRow < 0 || m_nCurRow > rowCount() || m_nCurCol < 0 || m_nCurCol >= columnCount())
        return FALSE;
    if (m_nCurRow == 0) {
        QTableWidgetItem* pHeader = horizontalHeaderItem(m_nCurCol);
        if (!pHeader) {
            pHeader = new QTableWidgetItem;
            pHeader->setTextAlignment(AlignmentOf(LVCFMT_LEFT));
            setHorizontalHeaderItem(m_nCurCol, pHeader);
        }
        pHeader->setText(text);
        return TRUE;
    }
    // Cells get their item on first writing; setItem hands the new one to the table.
    if (QTableWidgetItem* pItem = item(m_nCurRow - 1, m_nCurCol))
        pItem->setText(text);
    else
        setItem(m_nCurRow - 1, m_nCurCol, new QTableWidgetItem(text));
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= columnCount())
        return DEFAULT_COLUMN_WIDTH;
    return columnWidth(nCol);
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int nWidth)
{
    if (nCol < 0 || nCol >= columnCount())
        return FALSE;
    setColumnWidth(nCol, std::max(nWidth, 0));
    return TRUE;
}

BOOL CGridCtrl::SetColumnFormat(int nCol, int nFormat)
{
    if (nCol < 0 || nCol >= columnCount())
        return FALSE;
    QTableWidgetItem* pHeader = horizontalHeaderItem(nCol);
    if (!pHeader) {
        pHeader = new QTableWidgetItem;
        setHorizontalHeaderItem(nCol, pHeader);
    }
    // The header item's alignment is the only place the format is stored. GetColumnFormat
    // translates it back, and the delegate uses that for the cells, hence the repaint of the
    // viewport.
    pHeader->setTextAlignment(AlignmentOf(nFormat));
    viewport()->update();
    return TRUE;
}

int CGridCtrl::GetColumnFormat(int nCol) const
{
    const QTableWidgetItem* pHeader =
        nCol >= 0 && nCol < columnCount() ? horizontalHeaderItem(nCol) : nullptr;
    if (!pHeader)
        return LVCFMT_LEFT;
    const int nAlign = pHeader->textAlignment();
    if (nAlign & Qt::AlignRight)
        return LVCFMT_RIGHT;
    if (nAlign & Qt::AlignHCenter)
        return LVCFMT_CENTER;
    return LVCFMT_LEFT;
}

BOOL CGridCtrl::IsCurCellSelected() const
{
    if (!m_bBlock)
        return FALSE;
    // In the header row this gives -1, which lies before any block row, so a header cell never
    // counts as selected.
    const int nRow = m_nCurRow - 1;
    return nRow >= m_nSelFirstRow && nRow <= m_nSelLastRow && m_nCurCol >= m_nSelFirstCol &&
                   m_nCurCol <= m_nSelLastCol
               ? TRUE
               : FALSE;
}

void CGridCtrl::EnableSelection(BOOL bShow)
{
    // Affects drawing only: the block, its flag and the current cell remain, so turning it on
    // again shows the same block.
    m_bShowBlock = bShow != FALSE;
    viewport()->update();
}

bool CGridCtrl::IsCellHighlighted(int nRow, int nCol) const
{
    // With no block the indices are -1, and the last two tests rule that out even for a row or
    // column of -1.
    return m_bShowBlock && nRow >= m_nSelFirstRow && nRow <= m_nSelLastRow && nCol >= m_nSelFirstCol &&
           nCol <= m_nSelLastCol && m_nSelFirstRow >= 0 && m_nSelFirstCol >= 0;
}

QColor CGridCtrl::ColorFromRef(uint32_t cr)
{
    // Red sits in the lowest byte: 0x00102030 gives red 48, green 32 and blue 16. The top byte is
    // ignored.
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

void CGridCtrl::paintEvent(QPaintEvent* event)
{
    // The list's own background (below and beside the rows) in m_crBack, read at every paint;
    // then the rows, whose cells fill themselves.
    {
        // The inner scope ends this painter before the base class opens its own on the viewport,
        // since a widget can have only one active painter at a time.
        QPainter painter(viewport());
        painter.fillRect(event->rect(), ColorFromRef(m_crBack));
    }
    QTableWidget::paintEvent(event);
}

void CGridCtrl::mousePressEvent(QMouseEvent* event)
{
    // Clicks on the column header go to the header itself and never reach the rows.
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The flag has to be set before RecomputeBlock, which otherwise clears the block. Both points
    // start equal, so a plain click selects the cell under it, and a click that meets no cell
    // drops the block and ends tracking at once.
    m_bBlock = true;
    m_bTracking = true;
    m_ptStart = m_ptCur = event->position().toPoint();
    RecomputeBlock();
    event->accept();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bTracking) {
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    // The button is no longer held although no release was handled here, so tracking stops and the
    // block stays as last drawn.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_bTracking = false;
        return;
    }
    m_bBlock = true;
    m_ptCur = event->position().toPoint();
    RecomputeBlock();
    event->accept();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bTracking) {
        // Only tracking ends; m_bBlock and the indices stay, so the block outlives the drag.
        m_bTracking = false;
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void CGridCtrl::RecomputeBlock()
{
    // Positions are read afresh on each call and are relative to the viewport, like the mouse
    // points, so scrolling and resized columns are taken into account.
    std::vector<TGridSpan> rows(static_cast<size_t>(rowCount()));
    for (int r = 0; r < int(rows.size()); ++r)
        rows[size_t(r)] = TGridSpan{rowViewportPosition(r), rowHeight(r)};
    std::vector<TGridSpan> cols(static_cast<size_t>(columnCount()));
    for (int c = 0; c < int(cols.size()); ++c)
        cols[size_t(c)] = TGridSpan{columnViewportPosition(c), columnWidth(c)};

    // Filled by position, so the order here must match the field order of TGridBlockState.
    TGridBlockState state{m_nSelFirstRow, m_nSelLastRow, m_nSelFirstCol, m_nSelLastCol,
                          m_nCurRow,      m_nCurCol,     m_bBlock,       m_bTracking};
    const bool bChanged = RecomputeGridBlock(state, m_ptStart, m_ptCur, rows, cols);
    // Copied back even when bChanged is false: a click on empty space with no earlier block
    // reports no change, yet both flags have dropped and must reach the members.
    m_nSelFirstRow = state.nSelFirstRow;
    m_nSelLastRow = state.nSelLastRow;
    m_nSelFirstCol = state.nSelFirstCol;
    m_nSelLastCol = state.nSelLastCol;
    m_nCurRow = state.nCurRow;
    m_nCurCol = state.nCurCol;
    m_bBlock = state.bBlock;
    m_bTracking = state.bTracking;
    if (bChanged)
        viewport()->update();
}
