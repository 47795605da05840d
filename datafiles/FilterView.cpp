/*
 * Shows one page of hits from a CFilterViewModel in a sortable table with a strip of channel
 * colours beside it, and turns clicks, keys and menu choices into calls on that model. The table
 * reads the model's rows directly through a thin adapter, so whatever changes those rows must also
 * reset the adapter and repaint the strip. A load ends in the model's m_fnLoaded callback, which
 * runs Refresh to bring columns, page selector and title up to date. Open creates the window and
 * loads the file; with both an output name and a filter file it goes on to filter and leaves the
 * view unshown.
 */
#include "FilterView.h"

#include "FilterDlg.h"
#include "FilterEnv.h"
#include "FilterPass.h"
#include "FilterProgress.h"
#include "FilterStrings.h"
#include "FltStatDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCoreApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ids = zk::ids;

// ---- The rows as the list shows them -----------------------------------------------------------------

class CFilterView::CRows : public QAbstractTableModel
{
public:
    // Holds a reference to the model, not a copy, so the model has to outlive the adapter; the
    // view's destructor sees to that order.
    explicit CRows(CFilterViewModel& model, QObject* parent) : QAbstractTableModel(parent), m_Model(model) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A valid parent asks for the children of a cell. A flat table has none, so the answer is
        // 0 there.
        return parent.isValid() ? 0 : m_Model.RowCount();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_Model.ColumnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The cells were turned into text when the page was read, so painting costs a lookup and
        // no formatting.
        if (role == Qt::DisplayRole)
            return m_Model.GetItemText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The section is checked here because m_arColumns is indexed directly, while GetItemText
        // checks its own arguments.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_Model.ColumnCount())
            return m_Model.m_arColumns[size_t(section)].strHeader;
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    }
    // The model's rows changed as a whole.
    void Reset()
    {
        // The reset also drops the table's selection and current index, so a caller that wants a
        // row selected has to select it afterwards.
        beginResetModel();
        endResetModel();
    }

private:
    CFilterViewModel& m_Model;
};

// ---- The strip of channel colours left of the list --------------------------------------------------

class CFilterView::CStrip : public QWidget
{
public:
    CStrip(CFilterView& view, QWidget* parent) : QWidget(parent), m_View(view)
    {
        setObjectName(QString::number(IDC_STRIP));
        setFixedWidth(12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QTableView* list = m_View.List();
        // While a page is being read m_bListReady is 0, and the strip stays blank instead of
        // drawing a half-filled list.
        if (!list || !m_View.m_Model.m_bListReady)
            return;
        // Rows are drawn level with the list's rows, below its header.
        const int top = mapFromGlobal(list->viewport()->mapToGlobal(QPoint(0, 0))).y();
        const int height = list->viewport()->height();
        const CHitScales& scales = m_View.m_Model.m_Scales;
        // rowAt(0) is the row at the viewport's top edge, or -1 when there is none, and then
        // nothing is drawn. The loop stops at the first row that starts below the viewport.
        for (int row = list->rowAt(0); row >= 0 && row < m_View.m_Model.RowCount(); ++row) {
            const int y = list->rowViewportPosition(row);
            if (y >= height)
                break;
            const uint32_t c = m_View.m_Model.RowChannel(row);
            // A channel the scales do not accept is drawn white rather than used as an index into
            // m_arColor.
            const uint32_t colour = scales.IsChannel(c) ? scales.m_arColor[c] : 0xFFFFFF;
            // Red sits in the low byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
            const QColor fill(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
            QRect r(1, top + y + 1, width() - 2, list->rowHeight(row) - 1);
            // A row scrolled partly out at the top has a negative y. Clipping keeps its box from
            // running up beside the header.
            r = r.intersected(QRect(0, top, width(), height));
            p.setPen(Qt::black);
            p.setBrush(fill);
            // drawRect with a one pixel pen covers one pixel more than the rectangle's width and
            // height, so both are reduced by one.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }

private:
    CFilterView& m_View;
};

// ---- The results dialog of a filter pass ------------------------------------------------------------

class CFilterView::CStatus : public IFilterStatus
{
public:
    // The owner becomes the dialog's parent. The dialog exists just between Show and Close, which
    // is why the calls in between test for it.
    explicit CStatus(QWidget* owner) : m_pOwner(owner) {}
    void Show(CFltStatDlgModel& model) override
    {
        m_pDlg = std::make_unique<CFltStatDlg>(model);
        m_pDlg->Create(m_pOwner);
        // Gives the new dialog a chance to paint before the pass goes on with its work, spending
        // about 50 ms at most on pending events.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    void Refresh() override
    {
        if (m_pDlg)
            m_pDlg->Refresh();
    }
    void SetProgress(int percent) override
    {
        if (m_pDlg)
            m_pDlg->SetProgress(percent);
    }
    void SetCounts(int32_t read, int32_t saved) override
    {
        if (m_pDlg)
            m_pDlg->SetCounts(read, saved);
    }
    void Close() override { m_pDlg.reset(); }
    CFltStatDlg* Dialog() const { return m_pDlg.get(); }

private:
    QWidget* m_pOwner;
    std::unique_ptr<CFltStatDlg> m_pDlg;
};

// ---- The window ------------------------------------------------------------------------------------------

CFilterView::CFilterView(const QString& dataPath, int viewNumber, int readGeneral, int openOsc, QWidget* parent)
    : QWidget(parent), m_Model(dataPath, viewNumber, readGeneral, openOsc)
{
    // Stands until a load has succeeded; Refresh then puts the model's own title in its place.
    setWindowTitle(zk::LoadString(ids::IDS_VIEW_CAPTION));
    m_pProgress = std::make_unique<CFilterProgress>(this);
    // The model and the pass get plain pointers; the objects behind them belong to the view.
    m_Model.m_pProgress = m_pProgress.get();
    // LoadData and FailLoad both end by calling this, so the window follows a load whoever started
    // it.
    m_Model.m_fnLoaded = [this] { Refresh(); };
    m_pStatus = std::make_unique<CStatus>(this);
    m_pFilter = std::make_unique<CFilterPass>(m_Model);
    m_pFilter->m_pStatus = m_pStatus.get();
    BuildControls();
}

CFilterView::~CFilterView()
{
    // Members are destroyed in reverse order of declaration, so m_pProgress goes before m_Model.
    // The callback and the pointer are cleared first to keep the model from using either.
    m_Model.m_fnLoaded = nullptr;
    m_Model.m_pProgress = nullptr;
    // The pass was given the model and m_pStatus, so it is destroyed while both still exist.
    m_pFilter.reset();
    // The list, its rows and the strip read the model: they go before it does.
    delete m_pList;
    // Left to the QWidget base, these children would be deleted after the members, m_Model among
    // them. Deleting a child by hand takes it off its parent's list, so nothing is freed twice.
    delete m_pRows;
    delete m_pStrip;
}

QPushButton* CFilterView::AddButton(int id, UINT textId)
{
    auto* b = new QPushButton(zk::LoadString(textId), this);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    // UpdateCommands uses the entries for IDC_PREV and IDC_NEXT without a test, so both must be
    // registered before the first Refresh.
    m_controls.insert(id, b);
    return b;
}

void CFilterView::BuildControls()
{
    m_pList = new QTableView(this);
    m_pList->setObjectName(QString::number(IDC_LIST));
    m_pRows = new CRows(m_Model, this);
    m_pList->setModel(m_pRows);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(false);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
    // Dragging a column changes its visual place alone. The handlers below receive logical
    // indexes, which remain those of m_arColumns.
    m_pList->horizontalHeader()->setSectionsMovable(true);
    m_pList->horizontalHeader()->setSectionsClickable(true);
    m_pList->horizontalHeader()->setHighlightSections(false);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pList->installEventFilter(this);
    m_controls.insert(IDC_LIST, m_pList);
    m_pStrip = new CStrip(*this, this);
    m_controls.insert(IDC_STRIP, m_pStrip);

    connect(m_pList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_Model.m_bListReady)
            return;
        // The model sorts its rows in place, so the adapter is reset and the strip repainted to
        // show the new order.
        m_Model.OnColumnClick(logical);
        m_pRows->Reset();
        m_pStrip->update();
        const std::vector<int> selected = SelectedRows();
        if (!selected.empty())
            m_pList->scrollTo(m_pRows->index(selected.front(), 0));
    });
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // resizeSection in Refresh raises this signal too. The flag keeps those widths from being
        // stored as if the user had dragged them.
        if (!m_bRefreshing)
            m_Model.OnColumnWidth(logical, size);
    });
    // The strip does not scroll by itself; it is redrawn from the list's row positions.
    connect(m_pList->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_pStrip->update(); });
    connect(m_pList, &QTableView::doubleClicked, this, [this] { OnDblClk(); });
    connect(m_pList, &QWidget::customContextMenuRequested, this, &CFilterView::OnContextMenu);

    // Commands.
    QPushButton* close = AddButton(IDC_CLOSE, ids::IDS_VIEW_CLOSE);
    QPushButton* filter = AddButton(IDC_FILTER, ids::IDS_VIEW_FILTER);
    QPushButton* open = AddButton(IDC_OPEN, ids::IDS_VIEW_OPEN);
    QPushButton* load = AddButton(IDC_LOAD, ids::IDS_VIEW_LOAD);
    QPushButton* header = AddButton(IDC_HEADER, ids::IDS_VIEW_HEADER);
    QPushButton* del = AddButton(IDC_DELETE, ids::IDS_VIEW_DELETE);
    QPushButton* save = AddButton(IDC_SAVE, ids::IDS_VIEW_SAVE);
    QPushButton* next = AddButton(IDC_NEXT, ids::IDS_VIEW_NEXT);
    QPushButton* prev = AddButton(IDC_PREV, ids::IDS_VIEW_PREV);
    // close() raises closeEvent, so the question about unsaved rows is asked on this path as well.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    connect(filter, &QPushButton::clicked, this, &CFilterView::OnFilter);
    connect(open, &QPushButton::clicked, this, [this] { m_Model.OnOpen(); });
    connect(load, &QPushButton::clicked, this, [this] { m_Model.OnLoad(); });
    connect(header, &QPushButton::clicked, this, [this] { m_Model.OnHeader(); });
    connect(del, &QPushButton::clicked, this, &CFilterView::OnDelete);
    // OnSave may go on to load the copy, which refreshes everything. When it does not, the page
    // buttons are brought up to date here.
    connect(save, &QPushButton::clicked, this, [this] {
        m_Model.OnSave();
        UpdateCommands();
    });
    connect(next, &QPushButton::clicked, this, [this] { m_Model.OnNextPage(); });
    connect(prev, &QPushButton::clicked, this, [this] { m_Model.OnPrevPage(); });

    m_pPage = new QComboBox(this);
    m_pPage->setObjectName(QString::number(IDC_PAGE));
    m_pPage->setMinimumContentsLength(6);
    m_controls.insert(IDC_PAGE, m_pPage);
    // activated is raised by the user's choice and not by changes made in code, so Refresh can
    // refill the box without starting another load.
    connect(m_pPage, &QComboBox::activated, this, [this](int index) {
        if (!m_Model.OnPageSelChange(index))
            Refresh(); // the selector shows the current page again
    });
    m_pPages = new QLineEdit(this);
    m_pPages->setObjectName(QString::number(IDC_PAGES));
    m_pPages->setReadOnly(true);
    m_pPages->setMaximumWidth(90);
    m_controls.insert(IDC_PAGES, m_pPages);

    auto* listRow = new QHBoxLayout;
    listRow->setSpacing(0);
    listRow->addWidget(m_pStrip);
    listRow->addWidget(m_pList, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {close, filter, open, load, header, del, save})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* pages = new QGridLayout;
    pages->addWidget(new QLabel(zk::LoadString(ids::IDS_VIEW_PAGES), this), 0, 0, 1, 2);
    pages->addWidget(m_pPage, 1, 0);
    pages->addWidget(m_pPages, 1, 1);
    pages->addWidget(prev, 1, 2);
    pages->addWidget(next, 1, 3);
    buttons->addLayout(pages);

    auto* main = new QVBoxLayout(this);
    main->addLayout(listRow, 1);
    main->addLayout(buttons);
    resize(900, 560);
}

// A failed load returns before the filter is tried. The filter starts by itself only when both the
// output name and the filter file are set.
BOOL CFilterView::OnInitDialog()
{
    m_Model.m_nCurPage = 0;
    if (!m_Model.LoadData(TRUE))
        return FALSE;
    if (!m_Model.m_strOutData.isEmpty() && !m_Model.m_strFltFile.isEmpty())
        OnFilter();
    return TRUE;
}

CFilterView* CFilterView::Open(QMdiArea* area, const QString& dataPath, int viewNumber, int readGeneral,
                               int openOsc, const QString& outData, const QString& outSdo, const QString& fltFile)
{
    auto* view = new CFilterView(dataPath, viewNumber, readGeneral, openOsc);
    // The names go in before OnInitDialog: the load looks at m_strFltFile to skip its oscillogram
    // questions, and OnInitDialog then decides by the names whether to filter.
    view->m_Model.m_strOutData = outData;
    view->m_Model.m_strOutSdo = outSdo;
    view->m_Model.m_strFltFile = fltFile;
    // In this case the view has no parent and stays hidden, so the caller that receives it also
    // has to delete it.
    const bool batch = !outData.isEmpty() && !fltFile.isEmpty();
    QMdiSubWindow* sub = nullptr;
    if (area && !batch) {
        // The subwindow takes the view as its child, and WA_DeleteOnClose frees both when it is
        // closed.
        sub = area->addSubWindow(view);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Room for a good part of a page of rows and the usual columns, within the area.
        QSize size(kOpenWidth, kOpenHeight);
        // Each side is capped on its own: in an area of 1000 by 800 the default 1100 by 720
        // becomes 1000 by 720. An area without a size yet sets no cap.
        if (const QSize room = area->viewport()->size(); room.width() > 0 && room.height() > 0)
            size = size.boundedTo(room);
        sub->resize(size);
    }
    if (!view->OnInitDialog()) {
        if (sub) {
            area->removeSubWindow(sub);
            delete sub; // and the view in it
        } else {
            delete view;
        }
        return nullptr;
    }
    if (sub) {
        sub->show();
        // The area places a new window by its own rule: it is kept whole inside the area.
        const QSize room = area->viewport()->size();
        QRect g = sub->geometry();
        // With 1000 pixels of room, a window 900 wide placed at 300 moves to 100. If the window is
        // wider than the room, the outer max gives 0 and the left edge stays in view.
        g.moveLeft(std::max(0, std::min(g.left(), room.width() - g.width())));
        g.moveTop(std::max(0, std::min(g.top(), room.height() - g.height())));
        sub->move(g.topLeft());
    } else if (!batch) {
        view->show();
    }
    return view;
}

void CFilterView::ReloadData()
{
    // No Refresh is needed after this, because the model's load calls it through m_fnLoaded.
    m_Model.ReloadData();
}

void CFilterView::Refresh()
{
    m_bRefreshing = true;
    // The reset comes first so that the header knows the new column count before its sections are
    // resized.
    m_pRows->Reset();
    QHeaderView* header = m_pList->horizontalHeader();
    for (int c = 0; c < m_Model.ColumnCount(); ++c)
        header->resizeSection(c, m_Model.m_arColumns[size_t(c)].nWidth);
    m_pPage->clear();
    for (int p = 1; p <= m_Model.PageCount(); ++p)
        m_pPage->addItem(QString::number(p));
    // The selector shows pages from 1 while the model counts from 0. A current page not below the
    // page count, as when there are no pages, selects nothing.
    m_pPage->setCurrentIndex(int(m_Model.m_nCurPage) < m_Model.PageCount() ? int(m_Model.m_nCurPage) : -1);
    m_pPages->setText(QString::number(m_Model.PageCount()));
    if (!m_Model.m_strTitle.isEmpty())
        setWindowTitle(m_Model.m_strTitle);
    m_bRefreshing = false;
    UpdateCommands();
    m_pStrip->update();
}

void CFilterView::UpdateCommands()
{
    m_controls[IDC_PREV]->setEnabled(m_Model.IsPrevEnabled());
    m_controls[IDC_NEXT]->setEnabled(m_Model.IsNextEnabled());
}

std::vector<int> CFilterView::SelectedRows() const
{
    std::vector<int> rows;
    // The selection model promises no order for these rows, hence the sort below.
    for (const QModelIndex& i : m_pList->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CFilterView::FirstVisibleSelected() const
{
    // Selected rows above the visible part are skipped, those below it are not: with rows 2 and 40
    // selected and row 10 at the top, the answer is 40.
    const int top = std::max(0, m_pList->rowAt(0));
    for (int row : SelectedRows())
        if (row >= top)
            return row;
    return -1;
}

void CFilterView::SelectRow(int row)
{
    m_pList->clearSelection();
    if (row >= 0 && row < m_Model.RowCount()) {
        m_pList->selectionModel()->select(m_pRows->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The current index moves along, so that the arrow keys go on from this row.
        m_pList->setCurrentIndex(m_pRows->index(row, 0));
    }
}

void CFilterView::OnDelete()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // The answer is a position in the list after the deletion, or -1 for none. The adapter's reset
    // clears the selection, so it has to come before SelectRow.
    const int select = m_Model.DeleteRows(rows);
    m_pRows->Reset();
    SelectRow(select);
    m_pStrip->update();
}

void CFilterView::OnDblClk()
{
    if (m_Model.OnDblClk(FirstVisibleSelected())) {
        // Inside an area the parent is the subwindow, and that is what has to be minimized.
        if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->showMinimized();
        else
            showMinimized();
    }
}

void CFilterView::CopyToClipboard(bool csv)
{
    if (m_Model.ColumnCount() == 0)
        return;
    // With no rows selected, the line of column headers is still copied.
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(m_Model.CopyText(SelectedRows(), csv));
}

void CFilterView::OnContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    QAction* csv = menu.addAction(zk::LoadString(ids::IDS_COPY_CSV));
    QAction* txt = menu.addAction(zk::LoadString(ids::IDS_COPY_TXT));
    // exec returns null when the menu is dismissed, which matches neither action.
    QAction* chosen = menu.exec(m_pList->viewport()->mapToGlobal(pos));
    if (chosen == csv)
        CopyToClipboard(true);
    else if (chosen == txt)
        CopyToClipboard(false);
}

bool CFilterView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress && m_Model.m_bListReady) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the table from handling the key itself; its own copy would take
        // just the current cell.
        if (key->matches(QKeySequence::Copy)) {
            CopyToClipboard(false);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            OnDelete();
            return true;
        }
    }
    if (watched == m_pList && event->type() == QEvent::Resize)
        m_pStrip->update();
    return QWidget::eventFilter(watched, event);
}

void CFilterView::closeEvent(QCloseEvent* event)
{
    // OnClose has already released the model's data when this flag is set, so a repeated close
    // event passes without a second question.
    if (m_bClosed) {
        event->accept();
        return;
    }
    if (!m_Model.OnClose()) {
        event->ignore();
        return;
    }
    m_bClosed = true;
    event->accept();
}

void CFilterView::OnFilter()
{
    const TAG_MEAS_HEADER& h = m_Model.m_MeasHdr;
    CFilterDlg dlg(this);
    CFilterDlgModel& d = dlg.m_Data;
    d.SetDataInfo(CFilterDlgModel::USE_FILE, &h, &m_Model.m_arrChan1, &m_Model.m_arrChan2,
                  &m_Model.m_arrChan3, m_Model.m_szSep, &m_Model.m_Scales.m_arRadioNum);
    d.m_bPreFilter = 0;
    d.m_bLocked = 0;
    // dwNoNoise and dwNoParam say that something is absent, so 0 in the header becomes 1 here.
    d.m_bNoiseInFile = h.dwNoNoise == 0 ? 1 : 0;
    d.m_bParamInFile = h.dwNoParam == 0 ? 1 : 0;
    // ScanPages stores the marker MEAS_NO_HIT_TOTAL for a file without hits, so the marker is
    // ruled out besides a plain 0.
    d.m_bHitsInFile = h.dwHitTotal != MEAS_NO_HIT_TOTAL && h.dwHitTotal >= 1 ? 1 : 0;
    d.m_nKeepMatching = 1;
    for (int& link : d.m_nRowLink)
        link = 0;
    d.m_nFormulaLink = d.m_nRegionLink = d.m_nCommonModeLink = d.m_nPackLink = d.m_nLongDurLink = 0;
    d.m_strFltFile = m_Model.m_strFltFile;
    if (dlg.DoModal() != IDOK)
        return;
    // d is part of dlg and is valid until this method returns.
    m_pFilter->OnFilter(d);
    UpdateCommands();
}
