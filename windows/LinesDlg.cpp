/*
 * Runs the loading-line dialog on one-way steps between the grid, the member fields and the
 * controls. Handlers change the grid or the members, then WriteFields copies the members to the
 * controls. Text set by code goes in under m_bFilling, so that the grid's change signal is not
 * taken for typing. OnApply turns the rows into the X and Y arrays and calls the hook; loading
 * without editing and clearing everything end in that same call. Grid rows count from 1 here,
 * while the Qt items below them count from 0.
 */
#include "LinesDlg.h"

#include "WndPrompts.h"
#include "WndStrings.h"

#include "common/ModuleStrings.h"
#include "common/MsgMan.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <new>

using namespace wnds;

namespace
{

// A spin box whose number is shown but cannot be typed: only its arrows change it.
class CReadOnlySpin : public QSpinBox
{
public:
    // Only the inner line edit is locked; making the whole spin box read-only would stop its
    // arrows as well.
    explicit CReadOnlySpin(QWidget* parent) : QSpinBox(parent) { lineEdit()->setReadOnly(true); }
};

// The row-count spin: each step asks the dialog to add or remove the last row; the spin shows the
// row count the dialog writes back.
class CRowSpin : public CReadOnlySpin
{
public:
    CRowSpin(QWidget* parent, std::function<void(int)> onStep)
        : CReadOnlySpin(parent), m_fnStep(std::move(onStep))
    {
    }
    void stepBy(int steps) override
    {
        // The base stepBy is not called, so a refused step leaves the shown number as it was. The
        // handler looks only at the sign: a Page Up of 10 steps still adds one row.
        if (steps != 0 && m_fnStep)
            m_fnStep(steps);
    }

protected:
    // Both arrows stay enabled whatever the value, so that the dialog, not the spin's range,
    // decides whether a step is possible.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    std::function<void(int)> m_fnStep;
};

// Column 0 holds the row number, 1 the X, 2 the Y and 3 the comment.
constexpr int kColumns = 4;

} // namespace

CLinesDlg::CLinesDlg(QWidget* parent) : QDialog(parent)
{
    auto* top = new QGridLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(zk::LoadString(IDS_LINES_NAME), this));
    m_edName = new QLineEdit(this);
    nameRow->addWidget(m_edName, 1);
    top->addLayout(nameRow, 0, 0, 1, 2);

    m_pGrid = new CGridCtrl(this);
    m_pGrid->setMinimumSize(300, 260);
    top->addWidget(m_pGrid, 1, 0);

    auto* side = new QVBoxLayout;
    auto button = [&](uint32_t id) {
        auto* b = new QPushButton(zk::LoadString(id), this);
        // Qt makes buttons in a dialog auto-default, so Enter would press the focused or nearest
        // one; with that off, Enter goes to Save, the default set below.
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    m_btnOpen = button(IDS_LINES_OPEN);
    m_btnSave = button(IDS_LINES_SAVE);
    m_btnSave->setDefault(true);
    side->addSpacing(8);
    m_btnInsert = button(IDS_LINES_INSERT);
    m_btnDelete = button(IDS_LINES_DELETE);
    m_btnAdd = button(IDS_LINES_ADD);
    m_btnClear = button(IDS_LINES_CLEAR);
    m_btnClearAll = button(IDS_LINES_CLEAR_ALL);
    side->addSpacing(8);
    auto* params = new QGroupBox(zk::LoadString(IDS_LINES_GROUP), this);
    auto* pl = new QGridLayout(params);
    m_btnColor = new QPushButton(zk::LoadString(IDS_LINES_COLOR), params);
    m_btnColor->setAutoDefault(false);
    m_spThickness = new CReadOnlySpin(params);
    // Set before the signals are connected, so that limiting the range cannot call the thickness
    // handler.
    m_spThickness->setRange(1, 5);
    pl->addWidget(m_btnColor, 0, 0, 1, 2);
    pl->addWidget(new QLabel(zk::LoadString(IDS_LINES_THICKNESS), params), 1, 0);
    pl->addWidget(m_spThickness, 1, 1);
    side->addWidget(params);
    m_chkSort = new QCheckBox(this);
    side->addWidget(m_chkSort);
    side->addStretch(1);
    m_btnApply = button(IDS_LINES_APPLY);
    m_btnClose = button(IDS_LINES_CLOSE);
    top->addLayout(side, 1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(zk::LoadString(IDS_LINES_ROWS), this));
    m_spRows = new CRowSpin(this, [this](int step) { OnRowSpin(step); });
    // A Qt spin box stops at 99 by default and would clamp a larger row count written by
    // WriteFields.
    m_spRows->setRange(0, 1 << 30);
    m_spRows->setWrapping(true);
    bottom->addWidget(m_spRows);
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(zk::LoadString(IDS_LINES_CELL_TEXT), this));
    m_edCellText = new QLineEdit(this);
    bottom->addWidget(m_edCellText, 1);
    top->addLayout(bottom, 2, 0, 1, 2);
    top->setColumnStretch(0, 1);
    top->setRowStretch(1, 1);

    connect(m_btnOpen, &QPushButton::clicked, this, &CLinesDlg::OnOpen);
    connect(m_btnSave, &QPushButton::clicked, this, &CLinesDlg::OnSave);
    connect(m_btnInsert, &QPushButton::clicked, this, &CLinesDlg::OnInsert);
    connect(m_btnDelete, &QPushButton::clicked, this, &CLinesDlg::OnDelete);
    connect(m_btnAdd, &QPushButton::clicked, this, &CLinesDlg::OnAdd);
    connect(m_btnClear, &QPushButton::clicked, this, &CLinesDlg::OnClearCells);
    connect(m_btnClearAll, &QPushButton::clicked, this, &CLinesDlg::OnClearAll);
    connect(m_btnApply, &QPushButton::clicked, this, &CLinesDlg::OnApply);
    connect(m_btnClose, &QPushButton::clicked, this, &CLinesDlg::OnClose);
    connect(m_btnColor, &QPushButton::clicked, this, &CLinesDlg::OnColor);
    // textChanged also fires when code sets the name, which is why WriteFields blocks this
    // control; textEdited on the next line fires for typing alone.
    connect(m_edName, &QLineEdit::textChanged, this, &CLinesDlg::OnNameChange);
    connect(m_edCellText, &QLineEdit::textEdited, this, &CLinesDlg::OnCellTextEdited);
    connect(m_spThickness, &QSpinBox::valueChanged, this, &CLinesDlg::OnThicknessScroll);
    connect(m_pGrid, &QTableWidget::itemChanged, this, &CLinesDlg::OnGridItemChanged);
    // A Qt item view receives its mouse events on the viewport, so a filter on the grid itself
    // would miss the clicks.
    m_pGrid->viewport()->installEventFilter(this);

    // Comes last because it writes to controls that must all exist by now.
    OnInitDialog();
}

CLinesDlg::~CLinesDlg() = default;

void CLinesDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_LINES_CAPTION));
    m_chkSort->setText(zk::LoadString(IDS_LINES_SORT));
    m_pGrid->SetColumnCount(kColumns);
    m_pGrid->setShowGrid(true);
    m_pGrid->horizontalHeader()->setStretchLastSection(true);
    // Covers the grid's setup, whose item changes would otherwise run OnGridItemChanged.
    m_bFilling = true;
    m_pGrid->SetRowCount(m_nRowCount);
    m_pGrid->SetColumnFormat(0, CGridCtrl::LVCFMT_RIGHT);
    const int widths[kColumns] = {28, 70, 70, 150};
    for (int c = 0; c < kColumns; ++c)
        m_pGrid->SetColumnWidth(c, widths[c]);
    const uint32_t headers[kColumns] = {0, IDS_LINES_COL_X, IDS_LINES_COL_Y, IDS_LINES_COL_COMMENT};
    // The captions are written through the grid's current cell, row 0 being the header. Column 0
    // has no caption and is skipped.
    for (int c = 1; c < kColumns; ++c) {
        m_pGrid->SetCurRow(0);
        m_pGrid->SetCurCol(c);
        m_pGrid->SetCurCellText(zk::LoadString(headers[c]));
    }
    // Leaves no current cell behind, so the setup is not mistaken for a choice by the operator.
    m_pGrid->SetCurRow(-1);
    m_pGrid->SetCurCol(-1);
    m_bFilling = false;
    NumberRows();
    m_chkSort->setChecked(true);
    m_strPath.clear();
    m_nThickness = m_nThicknessField;
    m_crColour = 0;
    m_bReport = 1;
    UpdateColorButton();
    WriteFields();
}

void CLinesDlg::UpdateColorButton()
{
    const QColor c = CGridCtrl::ColorFromRef(m_crColour);
    QPixmap swatch(12, 12);
    swatch.fill(c);
    m_btnColor->setIcon(QIcon(swatch));
}

// A cell that was never written has no item and reads as empty text, the same as a cleared one.
QString CLinesDlg::CellText(int row, int col) const
{
    const QTableWidgetItem* item = m_pGrid->item(row - 1, col);
    return item ? item->text() : QString();
}

void CLinesDlg::SetCellText(int row, int col, const QString& text)
{
    // Cells outside the table are ignored, header row included, so callers may loop over a
    // selection without clipping it. Column 0 is accepted because NumberRows writes there.
    if (row < 1 || row > m_pGrid->rowCount() || col < 0 || col >= m_pGrid->columnCount())
        return;
    // The old flag is put back rather than cleared, so that a call from SetRows does not end the
    // guard of the whole fill.
    const bool bWas = m_bFilling;
    m_bFilling = true;
    if (QTableWidgetItem* item = m_pGrid->item(row - 1, col))
        item->setText(text);
    else
        m_pGrid->setItem(row - 1, col, new QTableWidgetItem(text));
    m_bFilling = bWas;
}

void CLinesDlg::NumberRows()
{
    const int n = m_pGrid->rowCount();
    for (int r = 1; r <= n; ++r)
        SetCellText(r, 0, QString::asprintf("%d", r));
}

std::vector<SLoadingLineRow> CLinesDlg::Rows() const
{
    std::vector<SLoadingLineRow> rows(size_t(m_pGrid->rowCount()));
    // The number in column 0 is left out, as it follows from the position.
    for (int r = 1; r <= int(rows.size()); ++r)
        rows[size_t(r - 1)] = SLoadingLineRow{CellText(r, 1), CellText(r, 2), CellText(r, 3)};
    return rows;
}

// Replaces the whole table but leaves column 0 alone; the caller runs NumberRows afterwards and
// brings m_nRowCount up to date.
void CLinesDlg::SetRows(const std::vector<SLoadingLineRow>& rows)
{
    const bool bWas = m_bFilling;
    m_bFilling = true;
    m_pGrid->setUpdatesEnabled(false);
    m_pGrid->SetRowCount(int(rows.size()));
    for (int r = 1; r <= int(rows.size()); ++r) {
        SetCellText(r, 1, rows[size_t(r - 1)].x);
        SetCellText(r, 2, rows[size_t(r - 1)].y);
        SetCellText(r, 3, rows[size_t(r - 1)].comment);
    }
    m_pGrid->setUpdatesEnabled(true);
    m_bFilling = bWas;
}

void CLinesDlg::WriteFields()
{
    // Without the blocker, writing the name would run OnNameChange and overwrite m_strAppliedName,
    // which some callers set separately.
    const QSignalBlocker b1(m_edName);
    // A changed thickness would otherwise call OnThicknessScroll, which calls WriteFields again.
    const QSignalBlocker b2(m_spThickness);
    m_edName->setText(m_strName);
    m_edCellText->setText(m_strCellText);
    m_spRows->setValue(m_nRowCount);
    m_spThickness->setValue(m_nThicknessField);
}

// To be called after rows are added or removed: the numbers in column 0 are rewritten, and the
// cell text is dropped because its cell may have moved or gone.
void CLinesDlg::RefreshRowCount()
{
    m_nRowCount = m_pGrid->UpdateRowCount();
    m_strCellText.clear();
    NumberRows();
    WriteFields();
}

bool CLinesDlg::Ask(const QString& text)
{
    return platform::MessageBox(text, zk::ModuleAppName(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CLinesDlg::OnAdd()
{
    if (m_pGrid->rowCount() >= kMaxRows)
        return;
    m_pGrid->SetRowCount(m_pGrid->rowCount() + 1);
    RefreshRowCount();
}

void CLinesDlg::OnInsert()
{
    // A first row below 1 means that no table row is selected, only the header or nothing.
    if (m_pGrid->GetSelFirstRow() < 1) {
        CMsgMan::InfoMsg(IDS_LINES_SELECT_ROW);
        return;
    }
    if (m_pGrid->rowCount() >= kMaxRows)
        return; // the table is full
    m_pGrid->InsertRow(m_pGrid->GetSelFirstRow());
    RefreshRowCount();
}

void CLinesDlg::OnDelete()
{
    if (!m_pGrid->IsBlockSelected())
        return;
    const int first = m_pGrid->GetSelFirstRow();
    const int g = m_pGrid->GetSelLastRow() - first + 1;
    const int n = m_pGrid->rowCount();
    const QString question =
        g > 1 ? zk::LoadString(IDS_LINES_ASK_DELETE_ROWS).replace(QLatin1String("%d"), QString::number(g))
              : zk::LoadString(IDS_LINES_ASK_DELETE_ROW);
    if (!Ask(question))
        return;
    // One row always has to remain. With 3 rows, all selected, g is 3 and n - 1 is 2, so two go
    // and the message below reports the one kept.
    const int deletions = std::min(g, n - 1);
    // The index stays the same because the rows below move up after each deletion.
    for (int i = 0; i < deletions; ++i)
        m_pGrid->DeleteRow(first);
    RefreshRowCount();
    if (deletions < g)
        CMsgMan::ErrMsg(IDS_LINES_LAST_ROW);
}

void CLinesDlg::OnClearCells()
{
    if (!m_pGrid->IsBlockSelected())
        return;
    if (!Ask(zk::LoadString(IDS_LINES_ASK_CLEAR_CELLS)))
        return;
    for (int r = m_pGrid->GetSelFirstRow(); r <= m_pGrid->GetSelLastRow(); ++r)
        for (int c = m_pGrid->GetSelFirstCol(); c <= m_pGrid->GetSelLastCol(); ++c)
            SetCellText(r, c, QString());
    m_strCellText.clear();
    WriteFields();
}

void CLinesDlg::OnClearAll()
{
    if (!Ask(zk::LoadString(IDS_LINES_ASK_CLEAR_ALL)))
        return;
    // Starts at column 1, so the row numbers and the row count survive; only the contents go.
    for (int r = 1; r <= m_pGrid->rowCount(); ++r)
        for (int c = 1; c < kColumns; ++c)
            SetCellText(r, c, QString());
    m_strCellText.clear();
    m_strName.clear();
    m_strPath.clear();
    setWindowTitle(zk::LoadString(IDS_LINES_UNTITLED));
    WriteFields();
    m_strAppliedName.clear();
    // OnApply copies this flag into m_bShown, so the hook receives the emptied line with shown =
    // 0. It is raised again afterwards so that the next ordinary apply shows its line.
    m_bReport = 0;
    OnApply();
    m_bReport = 1;
}

void CLinesDlg::OnApply()
{
    m_strCellText.clear();
    WriteFields();
    const std::vector<SLoadingLineRow> rows = Rows();
    const int n = int(rows.size());
    // Running out of memory returns before the hook is called, and m_nPoints and m_bShown keep
    // their earlier values.
    try {
        m_arrX = CLinesTable::CollectTimes(rows);
        m_nXCount = n;
        m_arrY = CLinesTable::CollectValues(rows, &m_dDecimals);
        m_nYCount = n;
    } catch (const std::bad_alloc&) {
        CMsgMan::ErrMsg(IDS_LINES_NO_MEMORY);
        return;
    }
    if (m_nXCount == m_nYCount) {
        m_nPoints = n;
        // Sorts the arrays only; the grid keeps the order the operator typed.
        if (m_chkSort->isChecked())
            CLinesTable::SortByX(m_arrX, m_arrY);
    }
    m_bShown = m_bReport ? 1 : 0;
    if (!m_fnApply)
        return;
    // The hook may throw, and Qt does not support exceptions passing out of a slot, so whatever it
    // throws ends here as a message.
    try {
        m_fnApply(uint32_t(m_nPoints), m_strPath, m_nThickness, m_crColour, m_strAppliedName, m_bShown,
                  m_dDecimals);
    } catch (...) {
        CMsgMan::ErrMsg(IDS_LINES_CANNOT_DO);
    }
}

// Drops just the text in the cell field; the table, name and colour are still there when the
// dialog is shown again.
void CLinesDlg::OnClose()
{
    m_strCellText.clear();
    WriteFields();
    hide();
}

void CLinesDlg::reject()
{
    // Escape and the system close hide the dialog; it lives as long as the main frame.
    hide();
}

void CLinesDlg::OnOpen()
{
    QString path;
    // Opened for editing: the table is filled and shown, but the frame's line changes only at the
    // next Apply.
    if (CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(IDS_LINES_FILTER),
                                    zk::LoadString(IDS_LINES_DEF_EXT), QString(), QString()))
        LoadFile(path, TRUE);
}

void CLinesDlg::OnSave()
{
    QString path;
    if (CWndPrompts::PromptFileName(&path, FALSE, zk::LoadString(IDS_LINES_FILTER),
                                    zk::LoadString(IDS_LINES_DEF_EXT), QString(), QString()))
        SaveFile(path, FALSE);
}

void CLinesDlg::OnColor()
{
    // The chooser works on a copy, so the colour changes only if it reports success. The frame
    // receives it with the next apply.
    uint32_t colour = m_crColour;
    if (platform::ChooseColour(&colour, this)) {
        m_crColour = colour;
        UpdateColorButton();
    }
}

void CLinesDlg::OnNameChange()
{
    m_strName = m_edName->text();
    // A typed name counts as applied at once, so Save stores it even without an Apply.
    m_strAppliedName = m_strName;
}

void CLinesDlg::OnCellTextEdited(const QString& text)
{
    m_strName = m_edName->text();
    // The selection or bare cursor is taken before filtering, so FilterNumber can shift both ends
    // by the characters it drops.
    int start =
        m_edCellText->hasSelectedText() ? m_edCellText->selectionStart() : m_edCellText->cursorPosition();
    int end = m_edCellText->hasSelectedText() ? m_edCellText->selectionEnd() : start;
    const int col = m_pGrid->GetCurCol();
    // X and Y accept only number characters; the comment column takes the text as typed.
    m_strCellText = col == 1 || col == 2 ? CLinesTable::FilterNumber(text, &start, &end) : text;
    // The cell edited is the last one selected in the grid; the row numbers are not typed over.
    const int row = m_pGrid->GetSelLastRow();
    const int cellCol = m_pGrid->GetSelLastCol();
    if (row >= 1 && cellCol >= 1) {
        m_pGrid->SetCurRow(row);
        m_pGrid->SetCurCol(cellCol);
        SetCellText(row, cellCol, m_strCellText);
    }
    if (m_edCellText->text() != m_strCellText) {
        const QSignalBlocker block(m_edCellText);
        m_edCellText->setText(m_strCellText);
    }
    // setText puts the cursor at the end, so the shifted position is restored; otherwise a
    // rejected character in mid-number would make the next one land at the end.
    m_edCellText->setSelection(start, end - start);
    if (end == start)
        m_edCellText->setCursorPosition(start);
}

void CLinesDlg::OnRowSpin(int step)
{
    if (step < 0) {
        const int n = m_pGrid->rowCount();
        // Only a last row with some text asks for confirmation; an empty one is removed without a
        // question.
        const bool bFilled =
            n >= 1 && (!CellText(n, 1).isEmpty() || !CellText(n, 2).isEmpty() || !CellText(n, 3).isEmpty());
        if (bFilled && !Ask(zk::LoadString(IDS_LINES_ASK_DELETE_LAST)))
            return;
        if (n > 1) {
            m_pGrid->DeleteRow(n);
            m_nRowCount = m_pGrid->UpdateRowCount();
            NumberRows();
            // Writes the new count back to the spin, which does not step by itself.
            WriteFields();
        } else {
            CMsgMan::ErrMsg(IDS_LINES_LAST_ROW);
        }
    } else if (step > 0) {
        if (m_pGrid->rowCount() >= kMaxRows)
            return;
        m_pGrid->SetRowCount(m_pGrid->rowCount() + 1);
        m_nRowCount = m_pGrid->UpdateRowCount();
        NumberRows();
        WriteFields();
    }
}

void CLinesDlg::OnGridClick()
{
    // Typing goes into the field below the grid, so a click hands the focus there.
    m_edCellText->setFocus(Qt::MouseFocusReason);
    m_pGrid->SetCurRow(m_pGrid->GetSelLastRow());
    m_pGrid->SetCurCol(m_pGrid->GetSelLastCol());
    // A click on the number column keeps the previous text, and one on the header empties it.
    if (m_pGrid->GetCurCol() != 0)
        m_strCellText = m_pGrid->GetSelLastRow() >= 1 ? m_pGrid->GetCurCellText() : QString();
    WriteFields();
    // Has to follow WriteFields, as setting the text drops the selection. With everything
    // selected, the first key typed replaces the old value.
    m_edCellText->selectAll();
}

void CLinesDlg::OnGridItemChanged()
{
    // Passes only changes made in the grid itself, which are then mirrored in the cell field.
    if (m_bFilling)
        return;
    if (m_pGrid->GetCurCol() != 0 && m_pGrid->GetSelLastRow() >= 1) {
        m_strCellText = m_pGrid->GetCurCellText();
        WriteFields();
    }
}

void CLinesDlg::OnThicknessScroll(int position)
{
    m_nThicknessField = position;
    m_nThickness = position;
    WriteFields();
}

bool CLinesDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pGrid->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The grid has taken the press and the drag; the click ends with the release.
        const bool bResult = QDialog::eventFilter(watched, event);
        OnGridClick();
        // Returning the base result lets the release travel on to the grid.
        return bResult;
    }
    return QDialog::eventFilter(watched, event);
}

int CLinesDlg::LoadFile(const QString& path, BOOL editOnly)
{
    // Opening the file already loaded just brings the dialog up, so edits not yet saved are not
    // overwritten by a second read.
    if (editOnly && path == m_strPath) {
        showNormal();
        return 1;
    }
    m_strName.clear();
    m_strPath = path;
    SLoadingLineTable table;
    const CLoadingLineFile::ReadResult result = CLoadingLineFile::Read(path, &table);
    if (result == CLoadingLineFile::READ_FAILED)
        return 0;
    // With any result other than READ_OK the grid keeps its present rows, while the name and
    // caption below are still set.
    if (result == CLoadingLineFile::READ_OK)
        SetRows(table.rows);
    // A longer file: its first rows are the table, and the operator is told.
    if (table.nNotRead != 0)
        CMsgMan::ErrMsg(zk::FormatString<IDS_LINES_TOO_MANY>(path, kMaxRows, uint64_t(table.nNotRead)));
    m_strName = table.name;
    NumberRows();
    setWindowTitle(path);
    // A file with no rows still leaves one empty row to type into.
    if (m_pGrid->rowCount() == 0) {
        m_pGrid->SetRowCount(1);
        NumberRows();
    }
    m_nRowCount = m_pGrid->UpdateRowCount();
    m_strAppliedName = m_strName;
    m_strCellText.clear();
    WriteFields();
    if (editOnly)
        showNormal();
    else
        OnApply();
    return 1;
}

void CLinesDlg::SaveFile(const QString& path, BOOL clearFirst)
{
    if (clearFirst) {
        for (int r = 1; r <= m_pGrid->rowCount(); ++r)
            for (int c = 0; c < kColumns; ++c)
                SetCellText(r, c, QString());
        m_strCellText.clear();
        m_strName.clear();
        m_strPath.clear();
        setWindowTitle(zk::LoadString(IDS_LINES_UNTITLED));
        WriteFields();
        m_strAppliedName.clear();
        m_bReport = 0;
        OnApply();
        m_bReport = 1;
    }
    // The path is set after the optional clearing, whose apply hands the hook an empty path.
    const QString target = CLoadingLineFile::WithDefaultExtension(path);
    m_strPath = target;
    // Saves the rows as they stand in the grid, in typed order and unscaled, not the sorted arrays
    // from the last apply.
    SLoadingLineTable table{m_strAppliedName, Rows()};
    if (!CLoadingLineFile::Write(target, table)) {
        CMsgMan::ErrMsg(zk::LoadString(IDS_LINES_CANNOT_WRITE).replace(QLatin1String("%s"), target));
        return;
    }
    // Reached only after a successful write, so after a failure the caption still shows the
    // earlier title.
    setWindowTitle(target);
}
