/*
 * Shows the zones as table rows and edits a working copy of them, or, in selection mode, lets the
 * user pick one zone. OnInitDialog copies the caller's zones into m_pZones; row r of the table is
 * zone r of that copy. The editing commands read the selected rows into m_aSel, let CZoneList
 * change the zones, and call FillList to redraw the rows and select m_aSel again. While m_bFilling
 * is set, the selection handler ignores changes made by the code itself. OnOK does not write to
 * the caller's zones; the edited list stays in m_pZones.
 */
#include "LocDistListDlg.h"

#include "LocCritDlg.h"
#include "SetupEnv.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"
#include "common/ProgressDlg.h"
#include "files/FileStrings.h"
#include "windows/WndPrompts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace locsetup;

namespace
{
enum : int { IDC_LIST = 1359, IDC_SELECT_ALL = 1465, IDC_ADD = 1132, IDC_EDIT = 1360, IDC_UP = 1467,
             IDC_DOWN = 1468, IDC_COPY = 1466, IDC_DELETE = 1134, IDC_LOAD = 1173, IDC_SAVE = 3 };
constexpr uint32_t kHeads[CZoneList::kColumns] = {
    IDS_ZL_COL_NUMBER,   IDS_ZL_COL_NAME,         IDS_ZL_COL_MIN,    IDS_ZL_COL_MAX,
    IDS_ZL_COL_INTEGRAL, IDS_ZL_COL_DIFFERENTIAL, IDS_ZL_COL_POINT1, IDS_ZL_COL_POINT2,
    IDS_ZL_COL_POINT3,   IDS_ZL_COL_POINT4,       IDS_ZL_COL_GROUP};
constexpr int kWidths[CZoneList::kColumns] = {30, 130, 83, 83, 56, 56, 58, 58, 58, 58, 80};
// Colours with red in the lowest byte, the layout CLocCritDlg expects, so 0x0000FF is red.
constexpr uint32_t kGreen = 0x00FF00, kYellow = 0x00FFFF, kRed = 0x0000FF;
} // namespace

CLocDistListDlg::CLocDistListDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QHBoxLayout(this);
    m_List = Add(IDC_LIST, new QTableWidget(0, CZoneList::kColumns, this));
    m_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_List->verticalHeader()->hide();
    // Dragging a header changes only the order on screen. The column numbers used for filling and
    // for the widths stay the same.
    m_List->horizontalHeader()->setSectionsMovable(true);
    m_List->setMinimumSize(760, 300);
    // Needed for the Delete key, which eventFilter turns into OnDelete.
    m_List->installEventFilter(this);
    top->addWidget(m_List, 1);
    auto* right = new QVBoxLayout;
    QWidget* okCancel = MakeOkCancel(true);
    right->addWidget(okCancel);
    // Adds a command button under the previous one. It is kept from becoming the default button,
    // so Enter does not start a command such as deletion.
    auto button = [this, right](int id, void (CLocDistListDlg::*slot)()) {
        auto* b = Add(id, new QPushButton(this));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        right->addWidget(b);
        return b;
    };
    button(IDC_SELECT_ALL, &CLocDistListDlg::OnSelectAll);
    button(IDC_ADD, &CLocDistListDlg::OnAdd);
    button(IDC_EDIT, &CLocDistListDlg::OnEdit);
    auto* moves = new QHBoxLayout;
    for (int id : {IDC_UP, IDC_DOWN}) {
        auto* b = Add(id, new QPushButton(id == IDC_UP ? QStringLiteral("/\\") : QStringLiteral("\\/"), this));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, id == IDC_UP ? &CLocDistListDlg::OnMoveUp : &CLocDistListDlg::OnMoveDown);
        moves->addWidget(b);
    }
    right->addLayout(moves);
    button(IDC_COPY, &CLocDistListDlg::OnCopy);
    button(IDC_DELETE, &CLocDistListDlg::OnDelete);
    button(IDC_LOAD, &CLocDistListDlg::OnLoad);
    button(IDC_SAVE, &CLocDistListDlg::OnSave);
    right->addStretch(1);
    top->addLayout(right);
    connect(m_List, &QTableWidget::cellDoubleClicked, this, [this] { OnEdit(); });
    // The signal reports just the newly selected cells, and that is how the latest choice wins:
    // with row 2 selected and row 5 added, the signal carries row 5 and row 2 is dropped.
    connect(m_List->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (m_bFilling || !m_bSelectMode)
                    return;
                // At most one selected row in selection mode.
                if (!selected.indexes().isEmpty() && m_List->selectionModel()->selectedRows().size() > 1) {
                    const int keep = selected.indexes().first().row();
                    // Clearing and selecting send the same signal again; the flag stops the
                    // handler from calling itself.
                    m_bFilling = true;
                    m_List->clearSelection();
                    m_List->selectRow(keep);
                    m_bFilling = false;
                }
                UpdateSelectButtons();
            });
}

// Expects the mode, the zones and the previous choice to be set beforehand. Selection mode
// disables the commands that change the list and turns the edit button into one that shows the
// zone.
void CLocDistListDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_ZL_CAPTION));
    const struct {
        int id;
        uint32_t text;
    } texts[] = {{IDC_SELECT_ALL, IDS_ZL_SELECT_ALL},
                 {IDC_ADD, IDS_ZL_ADD},
                 {IDC_EDIT, IDS_ZL_EDIT},
                 {IDC_COPY, IDS_ZL_COPY},
                 {IDC_DELETE, IDS_ZL_DELETE},
                 {IDC_LOAD, IDS_ZL_LOAD_CRG},
                 {IDC_SAVE, IDS_ZL_SAVE_CRG}};
    for (const auto& t : texts)
        SetText(t.id, zk::LoadString(t.text));
    QStringList heads;
    for (uint32_t h : kHeads)
        heads << zk::LoadString(h);
    m_List->setHorizontalHeaderLabels(heads);
    for (int c = 0; c < CZoneList::kColumns; ++c)
        m_List->setColumnWidth(c, kWidths[c]);
    if (m_bSelectMode) {
        SetText(IDC_EDIT, zk::LoadString(IDS_ZL_SHOW));
        m_List->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    for (int id : {IDC_SELECT_ALL, IDC_ADD, IDC_UP, IDC_DOWN, IDC_COPY, IDC_DELETE, IDC_LOAD, IDC_SAVE})
        Enable(id, !m_bSelectMode);
    const uint32_t count = m_pZoneData ? uint32_t(m_pZoneData->size()) : 0;
    // An index that no longer fits the list is dropped, so nothing is selected. With 3 zones, 3
    // becomes -1 and 2 is kept.
    if (m_bSelectMode && (m_nSelZone < 0 || uint32_t(m_nSelZone) >= count))
        m_nSelZone = -1;
    // A copy, so cancelling leaves the caller's zones as they were. A null pointer gives an empty
    // list.
    m_pZones = m_pZoneData ? *m_pZoneData : CZoneList::Zones{};
    m_aSel.clear();
    if (m_bSelectMode && m_nSelZone != -1)
        m_aSel.push_back(uint32_t(m_nSelZone));
    FillList(true);
    // FillList selects the row with the handler muted, so the buttons have to be set here. Id 1 is
    // the OK button, which needs a chosen zone.
    if (m_bSelectMode) {
        Enable(1, m_nSelZone != -1);
        Enable(IDC_EDIT, m_nSelZone != -1);
    }
}

// Removes rows from the last to the first, so no remaining row has to move up. With 3 rows these
// are 2, 1 and 0, and the progress shows 33, 66 and 100. An empty table returns early and opens no
// progress window.
void CLocDistListDlg::ClearList()
{
    const int n = m_List->rowCount();
    if (n == 0)
        return;
    std::unique_ptr<CProgressDlg> progress = OpenProgress(IDS_ZL_CLEARING);
    m_List->scrollToTop();
    for (int k = 1; k <= n; ++k) {
        m_List->removeRow(n - k);
        if (progress)
            progress->SetPos(k * 100 / n);
    }
    if (progress)
        progress->DestroyWindow();
}

// Returns null when the window cannot be created. The callers test for that and carry on without a
// progress display.
std::unique_ptr<CProgressDlg> CLocDistListDlg::OpenProgress(uint32_t caption)
{
    auto progress = std::make_unique<CProgressDlg>(caption);
    if (!progress->Create(this))
        return nullptr;
    progress->SetRange(0, 100);
    progress->SetPos(0);
    return progress;
}

// Both accept and reject of a QDialog end here, so the table is emptied however the dialog closes.
// Anything needed from the selection must have been read before, as OnOK does.
void CLocDistListDlg::done(int result)
{
    m_bFilling = true;
    ClearList();
    m_bFilling = false;
    CIdDialog::done(result);
}

// A full fill empties the table first and shows progress; otherwise the existing cells just get
// new texts, which suits changes that keep the number of zones. Afterwards the rows in m_aSel are
// selected, so callers set m_aSel before the call.
void CLocDistListDlg::FillList(bool full)
{
    m_bFilling = true;
    m_List->clearSelection();
    std::unique_ptr<CProgressDlg> progress;
    if (full) {
        ClearList();
        progress = OpenProgress(IDS_ZL_FILLING);
    }
    const int n = int(m_pZones.size());
    m_List->setRowCount(n);
    int shown = 0;
    for (int r = 0; r < n; ++r) {
        // The window is updated only when the whole percentage changes: with 200 rows that is
        // every second row.
        if (progress && r * 100 / n != shown)
            progress->SetPos(shown = r * 100 / n);
        for (int c = 0; c < CZoneList::kColumns; ++c) {
            QTableWidgetItem* item = m_List->item(r, c);
            // Cells are created once and then reused. The table takes ownership of the new item.
            if (!item) {
                item = new QTableWidgetItem;
                m_List->setItem(r, c, item);
            }
            item->setText(CZoneList::RowText(m_pZones[size_t(r)], r, c, m_pGroupNames, m_pGroupIds));
            if (c == 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    for (uint32_t r : m_aSel)
        if (r < m_pZones.size())
            m_List->selectionModel()->select(m_List->model()->index(int(r), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (progress)
        progress->DestroyWindow();
    if (!m_aSel.empty()) {
        // The last selected row is brought into view first and the first one after it, so the
        // first is visible at the end even when both do not fit.
        m_List->scrollToItem(m_List->item(int(m_aSel.back()), 0));
        m_List->scrollToItem(m_List->item(int(m_aSel.front()), 0));
    }
    m_bFilling = false;
    // Columns 3 to 9 keep their widths; the others fit their contents and headers.
    for (int c : {0, 1, 2, 10})
        m_List->resizeColumnToContents(c);
    m_List->setFocus();
}

// Qt does not promise an order for the selected rows. Sorting makes front() the topmost and back()
// the lowest row, which the scrolling relies on.
void CLocDistListDlg::GetSelection()
{
    m_aSel.clear();
    for (const QModelIndex& i : m_List->selectionModel()->selectedRows())
        m_aSel.push_back(uint32_t(i.row()));
    std::sort(m_aSel.begin(), m_aSel.end());
}

// Changes the selection on screen only; m_aSel follows with the next GetSelection. The handler is
// not muted here, so selection mode still cuts the result to one row.
void CLocDistListDlg::SelectRows(const std::vector<uint32_t>& rows)
{
    m_List->clearSelection();
    for (uint32_t r : rows)
        m_List->selectionModel()->select(m_List->model()->index(int(r), 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// OK and the show button work on a single zone, so both need exactly one selected row.
void CLocDistListDlg::UpdateSelectButtons()
{
    const bool one = m_List->selectionModel()->selectedRows().size() == 1;
    Enable(1, one);
    Enable(IDC_EDIT, one);
}

void CLocDistListDlg::OnAdd()
{
    if (m_bSelectMode)
        return;
    CLocCritDlg dlg;
    for (int k = 0; k < 3; ++k) {
        // The start thresholds 1, 10 and 100 are strictly ascending, as the stepping rules
        // require.
        dlg.m_anAccumLevel[k] = dlg.m_anRateLevel[k] = k == 0 ? 1 : k == 1 ? 10 : 100;
        dlg.m_abAccumOn[k] = dlg.m_abRateOn[k] = 0;
        const uint32_t colours[3] = {kGreen, kYellow, kRed};
        dlg.m_acrAccumColor[k] = dlg.m_acrRateColor[k] = colours[k];
        // Formats the numbers set above, so it has to come after them; otherwise the texts would
        // show the initial zeros.
        dlg.FormatAccumLevel(k, 0);
        dlg.FormatRateLevel(k, 0);
    }
    dlg.m_nRatePeriod = 0;
    dlg.m_nThickness = 10;
    dlg.m_nGroupSel = 0;
    dlg.m_bShowName = dlg.m_bShowAccum = dlg.m_bShowLevel = dlg.m_bShowAtPoint3 = dlg.m_bShowRate = 1;
    dlg.m_nNamePos = 0;
    dlg.m_pGroupNames = m_pGroupNames;
    dlg.m_pGroupIds = m_pGroupIds;
    if (dlg.DoModal() != IDOK)
        return;
    // The new zone goes to the end of the list, and only after OK.
    m_pZones.push_back(CZoneList::MakeZone(dlg));
    FillList(true);
}

void CLocDistListDlg::OnEdit()
{
    if (m_pZones.empty())
        return;
    GetSelection();
    if (m_aSel.empty())
        return;
    CLocCritDlg dlg;
    dlg.m_pGroupNames = m_pGroupNames;
    dlg.m_pGroupIds = m_pGroupIds;
    // The agreement describes the zones as they were before editing. ApplyValues gets it together
    // with the same selection, so m_aSel must not change in between.
    const CZoneList::SAgreement agreement = CZoneList::FillValues(m_pZones, m_aSel, dlg);
    dlg.m_bReadOnly = m_bSelectMode;
    // In selection mode the zone is merely shown, and even OK changes nothing.
    if (dlg.DoModal() != IDOK || m_bSelectMode)
        return;
    CZoneList::ApplyValues(m_pZones, m_aSel, dlg, agreement);
    FillList(false);
}

void CLocDistListDlg::OnCopy()
{
    if (m_bSelectMode)
        return;
    GetSelection();
    CZoneList::Copy(m_pZones, m_aSel);
    FillList(true);
}

void CLocDistListDlg::OnDelete()
{
    // The check is needed although the button is disabled in selection mode, because the Delete
    // key comes here directly.
    if (m_bSelectMode)
        return;
    GetSelection();
    CZoneList::Delete(m_pZones, m_aSel);
    FillList(true);
}

// Moving keeps the number of rows, so rewriting the cell texts is enough.
void CLocDistListDlg::OnMoveUp()
{
    if (m_bSelectMode)
        return;
    GetSelection();
    CZoneList::MoveUp(m_pZones, m_aSel);
    FillList(false);
}

void CLocDistListDlg::OnMoveDown()
{
    if (m_bSelectMode)
        return;
    GetSelection();
    CZoneList::MoveDown(m_pZones, m_aSel);
    FillList(false);
    // FillList ends at the first selected row. After a move down the last one is of more interest,
    // so it is scrolled into view again.
    if (!m_aSel.empty())
        m_List->scrollToItem(m_List->item(int(m_aSel.back()), 0));
}

void CLocDistListDlg::OnSelectAll()
{
    if (m_bSelectMode)
        return;
    m_List->selectAll();
    GetSelection();
    m_List->setFocus();
}

// The caption takes the file path only after the file has been written; on failure the error is
// shown and the old caption stays.
bool CLocDistListDlg::SaveZonesFile(const QString& path)
{
    CFileException error;
    if (!CZoneList::Write(path, m_pZones, &error)) {
        SetupEnv().ShowFileError(path, error);
        return false;
    }
    setWindowTitle(zk::LoadString(IDS_ZL_CAPTION_FILE) + path);
    return true;
}

// Reads into a separate list, so each failure returns with the current zones and caption
// untouched. On success the whole list is replaced, not extended.
bool CLocDistListDlg::LoadZonesFile(const QString& path)
{
    CZoneList::Zones read;
    CFileException error;
    switch (CZoneList::Read(path, &read, &error)) {
    case CZoneList::ReadResult::Ok: break;
    case CZoneList::ReadResult::FileError: // also a file shorter than its zones: the list stays
        SetupEnv().ShowFileError(path, error);
        return false;
    case CZoneList::ReadResult::WrongVersion:
        platform::MessageBox(zk::LoadString(filestr::IDS_BAD_FILE_VERSION), zk::ModuleAppName(),
                             MB_OK | MB_ICONERROR);
        return false;
    case CZoneList::ReadResult::WrongType:
        platform::MessageBox(zk::LoadString(filestr::IDS_WRONG_FILE_TYPE), zk::ModuleAppName(),
                             MB_OK | MB_ICONERROR);
        return false;
    }
    m_pZones = std::move(read);
    setWindowTitle(zk::LoadString(IDS_ZL_CAPTION_FILE) + path);
    // The old row numbers mean nothing in the loaded list, so the selection is dropped before the
    // table is filled.
    m_aSel.clear();
    FillList(true);
    return true;
}

void CLocDistListDlg::OnLoad()
{
    if (m_bSelectMode)
        return;
    QString path;
    if (CWndPrompts::PromptFileName(&path, TRUE, zk::LoadString(IDS_CRG_FILTER),
                                    zk::LoadString(locsetup::IDS_CRG_EXT), QString(), QString()))
        LoadZonesFile(path);
}

void CLocDistListDlg::OnSave()
{
    if (m_bSelectMode)
        return;
    QString path;
    if (CWndPrompts::PromptFileName(&path, FALSE, zk::LoadString(IDS_CRG_FILTER),
                                    zk::LoadString(locsetup::IDS_CRG_EXT), QString(), QString()))
        SaveZonesFile(path);
}

// In selection mode the dialog stays open unless exactly one row is selected. The index, group and
// name of the zone are stored before accept, because closing empties the table.
void CLocDistListDlg::OnOK()
{
    if (m_bSelectMode) {
        GetSelection();
        if (m_aSel.size() != 1)
            return;
        const TAGLocCritData& z = m_pZones[m_aSel.front()];
        m_nSelZone = int32_t(m_aSel.front());
        m_nSelGroup = z.nGroup;
        m_strSelName = zk::zones::Name(z);
    }
    accept();
}

bool CLocDistListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_List && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        OnDelete();
        // Returning true ends the handling of the key, so the table does not process it as well.
        return true;
    }
    return CIdDialog::eventFilter(watched, event);
}
