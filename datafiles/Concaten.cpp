/*
 * Shows the state of a CConcatenModel in Qt widgets and hands the operator's actions to it. The
 * widgets are built once and kept in a hash by numeric control id, so values and enabled states
 * are moved between them and the model by that id. An action normally passes through Act: the
 * controls are read into the model, the handler runs, and the whole state is written back.
 * m_bWriting is raised during the write-back, so signals sent by the widgets meanwhile start no
 * further action. DoModal must fill the controls before the window runs.
 */
#include "Concaten.h"

#include "FilterProgress.h"
#include "FilterStrings.h"

#include "common/ModuleStrings.h"
#include "platform/Dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ids = zk::ids;
using Model = CConcatenModel;

CConcaten::CConcaten(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(zk::LoadString(ids::IDS_MRG_CAPTION));
    m_pProgress = std::make_unique<CFilterProgress>(this);
    // The merger borrows a plain pointer to the progress object; this window stays its owner.
    m_Data.m_Merger.m_pProgress = m_pProgress.get();
    BuildControls();
}

CConcaten::~CConcaten()
{
    // m_pProgress is declared after m_Data and so is destroyed before it; clearing the pointer
    // keeps the merger from holding a dead object in between.
    m_Data.m_Merger.m_pProgress = nullptr;
}

// Creates the widgets, registers them by id, lays them out and connects them. It sets no values:
// these come with the first WriteControls, which looks the widgets up in m_controls, so a control
// missing from the hash would be a null pointer there.
void CConcaten::BuildControls()
{
    const auto button = [this](int id, UINT text) {
        auto* b = new QPushButton(zk::LoadString(text), this);
        b->setObjectName(QString::number(id));
        // Without this, Enter could press whichever push button has the focus instead of the
        // default one, OK.
        b->setAutoDefault(false);
        m_controls.insert(id, b);
        return b;
    };
    const auto edit = [this](int id, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setReadOnly(readOnly);
        m_controls.insert(id, e);
        return e;
    };
    const auto check = [this](int id, UINT text) {
        auto* c = new QCheckBox(zk::LoadString(text), this);
        c->setObjectName(QString::number(id));
        m_controls.insert(id, c);
        return c;
    };

    // ---- sources: the buttons, the kind, the template ----
    auto* sources = new QGroupBox(zk::LoadString(ids::IDS_MRG_SOURCES), this);
    QPushButton* add = button(Model::IDC_ADD, ids::IDS_MRG_ADD);
    QPushButton* replace = button(Model::IDC_REPLACE, ids::IDS_MRG_REPLACE);
    QPushButton* del = button(Model::IDC_DELETE, ids::IDS_MRG_DELETE);
    auto* kind = new QGroupBox(zk::LoadString(ids::IDS_MRG_KIND), this);
    auto* kinds = new QButtonGroup(this);
    auto* kl = new QHBoxLayout(kind);
    const struct {
        int id;
        const char* text;
        int value;
    } kindRadios[] = {{Model::IDC_KIND_DATA, "zkd", Model::KIND_DATA},
                      {Model::IDC_KIND_SDO, "osc", Model::KIND_SDO},
                      {Model::IDC_KIND_BOTH, "zkd+osc", Model::KIND_BOTH}};
    // The group id of a radio button is the model's KIND_ value, while m_controls and the object
    // name use its control id.
    for (const auto& k : kindRadios) {
        auto* r = new QRadioButton(QString::fromLatin1(k.text), this);
        r->setObjectName(QString::number(k.id));
        kinds->addButton(r, k.value);
        kl->addWidget(r);
        m_controls.insert(k.id, r);
    }
    // idClicked comes from the operator's clicks and not from setChecked, so WriteControls can set
    // the radio buttons without triggering it.
    connect(kinds, &QButtonGroup::idClicked, this, [this] { Act([this] { m_Data.OnKindChanged(); }); });
    auto* templ = new QGroupBox(zk::LoadString(ids::IDS_MRG_TEMPLATE), this);
    auto* tg = new QGridLayout(templ);
    QPushButton* set = button(Model::IDC_SET_TEMPLATE, ids::IDS_MRG_SET);
    QLineEdit* folder = edit(Model::IDC_FOLDER, true);
    QLineEdit* mask = edit(Model::IDC_MASK, false);
    mask->setMaximumWidth(160);
    QPushButton* toList = button(Model::IDC_TO_LIST, ids::IDS_MRG_TO_LIST);
    QCheckBox* confirm = check(Model::IDC_CONFIRM, ids::IDS_MRG_CONFIRM);
    QPushButton* toResult = button(Model::IDC_TO_RESULT, ids::IDS_MRG_TO_RESULT);
    tg->addWidget(set, 0, 0);
    tg->addWidget(folder, 0, 1);
    tg->addWidget(mask, 0, 2);
    tg->addWidget(toList, 0, 3);
    tg->addWidget(confirm, 0, 4);
    tg->addWidget(toResult, 0, 5);
    tg->setColumnStretch(1, 1);
    folder->setMinimumWidth(240);
    auto* top = new QHBoxLayout;
    top->addWidget(add);
    top->addWidget(replace);
    top->addWidget(del);
    top->addWidget(kind);
    top->addStretch(1);

    // ---- the list ----
    m_pList = new QTableWidget(0, Model::COLUMNS, this);
    m_pList->setObjectName(QString::number(Model::IDC_LIST));
    m_controls.insert(Model::IDC_LIST, m_pList);
    // Titles in the order of the model's COL_ constants; a 0 gives the column an empty title.
    // Start, stop and length appear twice, once for the data file and once for the oscillogram
    // file.
    const UINT headers[Model::COLUMNS] = {0,
                                          ids::IDS_MRG_COL_DATA,
                                          ids::IDS_MRG_COL_START,
                                          ids::IDS_MRG_COL_STOP,
                                          ids::IDS_MRG_COL_LENGTH,
                                          ids::IDS_MRG_COL_DATA_LEN,
                                          ids::IDS_MRG_COL_SDO,
                                          ids::IDS_MRG_COL_START,
                                          ids::IDS_MRG_COL_STOP,
                                          ids::IDS_MRG_COL_LENGTH,
                                          ids::IDS_MRG_COL_SDO_LEN,
                                          ids::IDS_MRG_COL_FRAMES};
    QStringList labels;
    for (UINT h : headers)
        labels << (h ? zk::LoadString(h) : QString());
    m_pList->setHorizontalHeaderLabels(labels);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 6);
    // Lets a section shrink to 0, the width with which the model hides a column.
    m_pList->horizontalHeader()->setMinimumSectionSize(0);
    m_pList->setWordWrap(false);
    // Routes the table's key presses through eventFilter before the table handles them.
    m_pList->installEventFilter(this);
    m_pList->setMinimumHeight(220);
    // This signal also comes when the program changes the selection, so it relies on the
    // m_bWriting test in Act.
    connect(m_pList, &QTableWidget::itemSelectionChanged, this, [this] { Act([this] { m_Data.OnItemChanged(); }); });
    // A dragged width goes straight to the model, as ReadControls does not collect widths. Resizes
    // made by WriteControls are ignored, or the widths fitted to the present font would replace
    // the kept ones.
    connect(m_pList->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_bWriting && column >= 0 && column < Model::COLUMNS)
            m_Data.m_nWidth[column] = size;
    });

    // ---- results ----
    auto* results = new QGridLayout;
    QCheckBox* dataResult = check(Model::IDC_DATA_RESULT, ids::IDS_MRG_DATA_RESULT);
    QCheckBox* sdoResult = check(Model::IDC_SDO_RESULT, ids::IDS_MRG_SDO_RESULT);
    results->addWidget(dataResult, 0, 0);
    results->addWidget(edit(Model::IDC_DATA_PATH, true), 0, 1);
    QPushButton* browseData = button(Model::IDC_BROWSE_DATA, ids::IDS_MRG_BROWSE_DATA);
    results->addWidget(browseData, 0, 2);
    results->addWidget(sdoResult, 1, 0);
    results->addWidget(edit(Model::IDC_SDO_PATH, true), 1, 1);
    QPushButton* browseSdo = button(Model::IDC_BROWSE_SDO, ids::IDS_MRG_BROWSE_SDO);
    results->addWidget(browseSdo, 1, 2);
    results->setColumnStretch(1, 1);

    QPushButton* ok = button(Model::IDC_OK, ids::IDS_OK);
    QPushButton* cancel = button(Model::IDC_CANCEL, ids::IDS_CANCEL);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* sl = new QVBoxLayout(sources);
    sl->addLayout(top);
    sl->addWidget(templ);
    sl->addWidget(m_pList, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(sources, 1);
    main->addLayout(results);
    main->addLayout(buttons);
    resize(1100, 520);

    connect(add, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnAdd(); }); });
    connect(replace, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnReplace(); }); });
    connect(del, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnDelete(); }); });
    connect(set, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnSetTemplate(); }); });
    connect(toList, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnToList(); }); });
    connect(toResult, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnToResult(); }); });
    connect(browseData, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnBrowseData(); }); });
    connect(browseSdo, &QPushButton::clicked, this, [this] { Act([this] { m_Data.OnBrowseSdo(); }); });
    connect(dataResult, &QCheckBox::clicked, this, [this] { Act([this] { m_Data.OnDataResult(); }); });
    connect(sdoResult, &QCheckBox::clicked, this, [this] { Act([this] { m_Data.OnOscResult(); }); });
    // OK does not use Act, because it needs the handler's answer to decide whether to close.
    connect(ok, &QPushButton::clicked, this, &CConcaten::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Rewrites the whole window from the model, whatever the action changed, so a handler need not
// report what it touched.
void CConcaten::WriteControls()
{
    // Changing the row count, the selection and the widths below sends signals that would
    // otherwise call Act again or overwrite m_nWidth.
    m_bWriting = true;
    const Model& d = m_Data;
    m_pList->setRowCount(int(d.m_arRows.size()));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = 0; r < int(d.m_arRows.size()); ++r) {
        const Model::SRow& row = d.m_arRows[size_t(r)];
        for (int c = 0; c < Model::COLUMNS; ++c) {
            // Existing cells are reused; new items are made just for rows the table has gained.
            QTableWidgetItem* item = m_pList->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                m_pList->setItem(r, c, item);
            }
            item->setText(row.cells[size_t(c)]);
            const bool centre = c == Model::COL_DATA_START || c == Model::COL_DATA_STOP || c == Model::COL_SDO_START ||
                                c == Model::COL_SDO_STOP;
            item->setTextAlignment(centre ? Qt::AlignCenter : right);
            item->setToolTip(row.cells[size_t(c)]);
            item->setData(Qt::UserRole, row.nKey);
        }
    }
    // The selection is rebuilt from bSelected. Rows are added through the selection model because
    // selectRow, in extended selection mode, would replace the rows selected before it.
    m_pList->clearSelection();
    for (int r = 0; r < int(d.m_arRows.size()); ++r)
        if (d.m_arRows[size_t(r)].bSelected)
            m_pList->selectionModel()->select(m_pList->model()->index(r, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A shown column is never narrower than its title and its texts need in the font shown (the
    // widths kept are pixels of another font); a width of 0 hides it.
    for (int c = 0; c < Model::COLUMNS; ++c) {
        const int width = d.m_nWidth[c];
        if (width <= 0) {
            m_pList->setColumnWidth(c, 0);
            continue;
        }
        m_pList->resizeColumnToContents(c); // the larger of the title's and the texts' needs
        // With a kept width of 115 and contents needing 140 the column gets 140, while the model
        // still keeps 115; with contents needing 90 it gets 115.
        m_pList->setColumnWidth(c, std::max(width, m_pList->columnWidth(c)));
    }
    static_cast<QLineEdit*>(m_controls[Model::IDC_FOLDER])->setText(d.m_strFolder);
    static_cast<QLineEdit*>(m_controls[Model::IDC_MASK])->setText(d.m_strMask);
    static_cast<QLineEdit*>(m_controls[Model::IDC_DATA_PATH])->setText(d.m_strDataResult);
    static_cast<QLineEdit*>(m_controls[Model::IDC_SDO_PATH])->setText(d.m_strSdoResult);
    static_cast<QCheckBox*>(m_controls[Model::IDC_DATA_RESULT])->setChecked(d.m_bDataResult != 0);
    static_cast<QCheckBox*>(m_controls[Model::IDC_SDO_RESULT])->setChecked(d.m_bSdoResult != 0);
    static_cast<QCheckBox*>(m_controls[Model::IDC_CONFIRM])->setChecked(d.m_bConfirm != 0);
    // The index is compared with m_nKind, so the order here must follow the values of KIND_DATA,
    // KIND_SDO and KIND_BOTH. ReadControls depends on the same order.
    const int kinds[3] = {Model::IDC_KIND_DATA, Model::IDC_KIND_SDO, Model::IDC_KIND_BOTH};
    for (int k = 0; k < 3; ++k)
        static_cast<QRadioButton*>(m_controls[kinds[k]])->setChecked(d.m_nKind == k);
    // Cancel and the list are left out, so they stay usable whatever the model says.
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        if (it.key() != Model::IDC_CANCEL && it.key() != Model::IDC_LIST)
            it.value()->setEnabled(d.IsEnabled(it.key()));
    // The shortcuts in eventFilter work while the list has the focus, so it gets the focus back
    // after an action.
    m_pList->setFocus();
    m_bWriting = false;
}

// Collects what the operator can change directly: the mask, the check boxes, the kind and the
// selected rows. The folder and result paths are read-only fields that the model sets itself, so
// they are not read back.
void CConcaten::ReadControls()
{
    Model& d = m_Data;
    d.m_strMask = static_cast<QLineEdit*>(m_controls[Model::IDC_MASK])->text();
    d.m_bDataResult = static_cast<QCheckBox*>(m_controls[Model::IDC_DATA_RESULT])->isChecked() ? 1 : 0;
    d.m_bSdoResult = static_cast<QCheckBox*>(m_controls[Model::IDC_SDO_RESULT])->isChecked() ? 1 : 0;
    d.m_bConfirm = static_cast<QCheckBox*>(m_controls[Model::IDC_CONFIRM])->isChecked() ? 1 : 0;
    const int kinds[3] = {Model::IDC_KIND_DATA, Model::IDC_KIND_SDO, Model::IDC_KIND_BOTH};
    for (int k = 0; k < 3; ++k)
        if (static_cast<QRadioButton*>(m_controls[kinds[k]])->isChecked())
            d.m_nKind = k;
    // Old marks are dropped first, since the loop below sets marks but never clears one.
    for (Model::SRow& r : d.m_arRows)
        r.bSelected = false;
    for (const QModelIndex& i : m_pList->selectionModel()->selectedRows())
        if (i.row() >= 0 && i.row() < int(d.m_arRows.size()))
            d.m_arRows[size_t(i.row())].bSelected = true;
}

// Runs one model handler between a read and a write of the controls. The read must come first, so
// that the handler sees the present selection, mask and check boxes; without the write its changes
// would stay invisible. A call made during a write is dropped.
void CConcaten::Act(const std::function<void()>& action)
{
    if (m_bWriting)
        return;
    ReadControls();
    action();
    WriteControls();
}

void CConcaten::OnInitDialog()
{
    m_Data.OnInitDialog();
    WriteControls();
}

int CConcaten::DoModal()
{
    // The model's filter and enabled states must be set up and shown before the modal loop starts.
    OnInitDialog();
    return platform::RunModal(*this);
}

// Merges through the model and closes the window when OnOK returns true. On false the window stays
// open with its rows, so the operator can correct the input and try again.
void CConcaten::OnOk()
{
    ReadControls();
    const bool close = m_Data.OnOK();
    WriteControls();
    if (close)
        accept();
}

// Turns key presses in the list into model commands. A handled key is consumed, so the table does
// not act on it too; other keys and events go on to QDialog.
bool CConcaten::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        Model::Key k = Model::KEY_OTHER;
        // Plus and minus count as add and delete on the numeric keypad alone; on the main keyboard
        // they become KEY_OTHER and reach the table.
        const bool keypad = key->modifiers() & Qt::KeypadModifier;
        switch (key->key()) {
        case Qt::Key_Insert:
            k = Model::KEY_INSERT;
            break;
        case Qt::Key_Plus:
            k = keypad ? Model::KEY_PLUS : Model::KEY_OTHER;
            break;
        case Qt::Key_Delete:
            k = Model::KEY_DELETE;
            break;
        case Qt::Key_Minus:
            k = keypad ? Model::KEY_MINUS : Model::KEY_OTHER;
            break;
        case Qt::Key_A:
            k = Model::KEY_A;
            break;
        default:
            break;
        }
        // A counts only with Ctrl; a plain A is left to the table. Ctrl+A is taken here so that
        // the model marks the rows itself.
        if (k != Model::KEY_OTHER && (k != Model::KEY_A || (key->modifiers() & Qt::ControlModifier))) {
            const bool ctrl = key->modifiers() & Qt::ControlModifier;
            Act([this, k, ctrl] { m_Data.OnKeyDown(k, ctrl); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CConcaten::closeEvent(QCloseEvent* event)
{
    m_Data.OnClose();
    // The model's rows are already gone; emptying the table may signal a selection change, which
    // must not start an action during closing.
    m_bWriting = true;
    m_pList->setRowCount(0);
    m_bWriting = false;
    QDialog::closeEvent(event);
}
