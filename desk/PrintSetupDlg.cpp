/*
 * Lets the user pick the graphs to print, their order and the sheet options. SetPrintData hands
 * the settings to m_Model and must come before DoModal, because opening the dialog fills the
 * controls from there. A move between the lists changes the model first and then rebuilds both
 * lists through FillLists, so the model and not the widgets holds the choice. OnOK combines the
 * model with the edits into m_Result, and GetPrintData copies that out.
 */
#include "PrintSetupDlg.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "views/ListWidth.h"
#include "views/ViewStrings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The widest each graph list is made for its titles: both with the move buttons and the sheet
// options fit the smallest screen.
constexpr int kMostListWidth = 420;

// Names a widget by its decimal id, the key Control searches for, and returns the same pointer
// with its concrete type so that creation and naming fit in one expression.
template <class T> T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

// Builds the controls and connections without captions or data; both are filled in by
// OnInitDialog, since the settings arrive after construction.
CPrintSetupDlg::CPrintSetupDlg(QWidget* parent) : QDialog(parent)
{
    // The choice of graphs: existing ones (sorted), the move buttons, the chosen ones (in order).
    auto* choice = new QGroupBox(this);
    choice->setObjectName(QStringLiteral("28053"));
    m_pExisting = Named(new QListWidget(choice), IDC_EXISTING);
    m_pChosen = Named(new QListWidget(choice), IDC_CHOSEN);
    m_pChooseAll = Named(new QPushButton(QStringLiteral(">>"), choice), IDC_CHOOSE_ALL);
    m_pChoose = Named(new QPushButton(QStringLiteral(">"), choice), IDC_CHOOSE);
    m_pUnchoose = Named(new QPushButton(QStringLiteral("<"), choice), IDC_UNCHOOSE);
    m_pUnchooseAll = Named(new QPushButton(QStringLiteral("<<"), choice), IDC_UNCHOOSE_ALL);
    auto* existingLabel = Named(new QLabel(choice), 28054);
    auto* chosenLabel = Named(new QLabel(choice), 28055);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {m_pChooseAll, m_pChoose, m_pUnchoose, m_pUnchooseAll}) {
        // Keeps a focused move button from taking over the default role, so Enter still goes to
        // OK.
        b->setAutoDefault(false);
        b->setFixedWidth(44);
        moves->addWidget(b);
    }
    moves->addStretch();
    auto* choiceGrid = new QGridLayout(choice);
    choiceGrid->addWidget(existingLabel, 0, 0);
    choiceGrid->addWidget(chosenLabel, 0, 2);
    choiceGrid->addWidget(m_pExisting, 1, 0);
    choiceGrid->addLayout(moves, 1, 1);
    choiceGrid->addWidget(m_pChosen, 1, 2);

    // Graphs per sheet.
    auto* perPage = Named(new QGroupBox(this), 1163);
    m_pPerPage = new QButtonGroup(this);
    auto* perPageRow = new QHBoxLayout(perPage);
    const struct {
        int id;
        const char* text;
        int value;
    } radios[] = {{IDC_ONE, "1 ", 1}, {IDC_TWO, "2 ", 2}, {IDC_FOUR, "4", 4}};
    for (const auto& r : radios) {
        auto* radio = Named(new QRadioButton(QString::fromLatin1(r.text), perPage), r.id);
        // The button's id in the group is the number of graphs itself, so idClicked delivers 1, 2
        // or 4 and button(2) finds the radio for two.
        m_pPerPage->addButton(radio, r.value);
        perPageRow->addWidget(radio);
    }
    // Written to the model at once, unlike the copies and the two lines, which are read from their
    // controls in OnOK.
    connect(m_pPerPage, &QButtonGroup::idClicked, this,
            [this](int value) { m_Model.m_Data.nPerPage = value; });

    // Copies.
    auto* copies = Named(new QGroupBox(this), 28056);
    m_pCopies = Named(new QSpinBox(copies), IDC_COPIES);
    // The spin box enforces the range, so OnOK can pass its value on unchecked.
    m_pCopies->setRange(1, 99);
    m_pCollate = Named(new QCheckBox(copies), IDC_COLLATE);
    auto* copiesLabel = Named(new QLabel(copies), 28052);
    auto* copiesGrid = new QGridLayout(copies);
    copiesGrid->addWidget(copiesLabel, 0, 0);
    copiesGrid->addWidget(m_pCopies, 0, 1);
    copiesGrid->addWidget(m_pCollate, 1, 0, 1, 2);

    // Header and footer lines.
    auto* lines = Named(new QGroupBox(this), 28060);
    m_pHeader = Named(new QLineEdit(lines), IDC_HEADER);
    m_pFooter = Named(new QLineEdit(lines), IDC_FOOTER);
    auto* clear = Named(new QPushButton(lines), IDC_CLEAR);
    clear->setAutoDefault(false);
    auto* headerLabel = Named(new QLabel(lines), 28058);
    auto* footerLabel = Named(new QLabel(lines), 28059);
    auto* linesGrid = new QGridLayout(lines);
    linesGrid->addWidget(headerLabel, 0, 0);
    linesGrid->addWidget(m_pHeader, 0, 1);
    linesGrid->addWidget(footerLabel, 1, 0);
    linesGrid->addWidget(m_pFooter, 1, 1);
    linesGrid->addWidget(clear, 2, 1, Qt::AlignRight);

    m_pOk = Named(new QPushButton(this), IDOK);
    auto* cancel = Named(new QPushButton(this), IDCANCEL);
    m_pOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(cancel);

    auto* side = new QVBoxLayout;
    side->addWidget(perPage);
    side->addWidget(copies);
    side->addStretch();
    auto* top = new QHBoxLayout;
    // The stretch gives the extra width of an enlarged dialog to the graph lists, not to the
    // option boxes.
    top->addWidget(choice, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lines);
    layout->addLayout(buttons);

    connect(m_pChoose, &QPushButton::clicked, this, [this] {
        // currentRow is a position in the list as last filled from the model, so the lists must be
        // refilled after each change to keep rows and model in step.
        m_Model.ChooseRow(m_pExisting->currentRow());
        FillLists();
    });
    connect(m_pUnchoose, &QPushButton::clicked, this, [this] {
        m_Model.UnchooseRow(m_pChosen->currentRow());
        FillLists();
    });
    connect(m_pExisting, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The row is taken before FillLists, which clears the list and deletes this item.
        m_Model.ChooseRow(m_pExisting->row(item));
        FillLists();
    });
    connect(m_pChosen, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        m_Model.UnchooseRow(m_pChosen->row(item));
        FillLists();
    });
    connect(m_pChooseAll, &QPushButton::clicked, this, [this] {
        m_Model.ChooseAll();
        FillLists();
    });
    connect(m_pUnchooseAll, &QPushButton::clicked, this, [this] {
        m_Model.UnchooseAll();
        FillLists();
    });
    // Empties the edits only; the stored lines stay as they are until OK.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_pHeader->clear();
        m_pFooter->clear();
    });
    connect(m_pOk, &QPushButton::clicked, this, &CPrintSetupDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 420);
}

QWidget* CPrintSetupDlg::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CPrintSetupDlg::SetPrintData(const TAGPrintData& data)
{
    m_Model.SetPrintData(data);
}

// Copies the record built by OnOK, so it is meant to be called after DoModal returned IDOK. A null
// pointer is ignored.
void CPrintSetupDlg::GetPrintData(TAGPrintData* data) const
{
    if (data)
        data->Copy(m_Result);
}

// Reloads captions and controls from the model on each call, before the dialog is shown.
int CPrintSetupDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPrintSetupDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(prn::IDS_SETUP_CAPTION));
    const struct {
        int id;
        uint32_t text;
    } texts[] = {
        {IDOK, viewstr::IDS_OK},         {IDCANCEL, viewstr::IDS_CANCEL}, {IDC_CLEAR, prn::IDS_CLEAR},
        {IDC_COLLATE, prn::IDS_COLLATE}, {28052, prn::IDS_COPIES_LABEL},  {28054, prn::IDS_EXISTING},
        {28055, prn::IDS_CHOSEN},        {28058, prn::IDS_HEADER},        {28059, prn::IDS_FOOTER}};
    for (const auto& t : texts) {
        QWidget* w = Control(t.id);
        // QAbstractButton covers both the push buttons and the check box. An id without a widget
        // gives null in both casts and is skipped.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(zk::LoadString(t.text));
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(zk::LoadString(t.text));
    }
    const struct {
        int id;
        uint32_t text;
    } groups[] = {{1163, prn::IDS_PER_PAGE_GROUP},
                  {28053, prn::IDS_CHOICE_GROUP},
                  {28056, prn::IDS_COPIES_GROUP},
                  {28060, prn::IDS_HEADERS_GROUP}};
    for (const auto& g : groups)
        if (auto* box = qobject_cast<QGroupBox*>(Control(g.id)))
            box->setTitle(zk::LoadString(g.text));

    // Any value other than 2 or 4 falls back to 1. Without that, a 3 would make button() return
    // null in the next line.
    const int perPage =
        m_Model.m_Data.nPerPage == 2 || m_Model.m_Data.nPerPage == 4 ? m_Model.m_Data.nPerPage : 1;
    m_pPerPage->button(perPage)->setChecked(true);
    // The copies always open at 1.
    m_pCopies->setValue(1);
    m_pHeader->setText(m_Model.m_Data.strHeader);
    m_pFooter->setText(m_Model.m_Data.strFooter);
    FillLists();
}

// Rebuilds both lists from the model, evens out their widths and refreshes the buttons. It runs on
// opening and after each move.
void CPrintSetupDlg::FillLists()
{
    auto fill = [](QListWidget* list, const std::vector<CPrintSetupModel::SItem>& items) {
        // Read before clear, which drops the current row.
        const int row = list->currentRow();
        list->setUpdatesEnabled(false);
        list->clear();
        for (const CPrintSetupModel::SItem& item : items) {
            auto* entry = new QListWidgetItem(item.strText, list);
            entry->setData(Qt::UserRole, item.nIndex);
        }
        // Keeps the selection at the same position, so repeated clicks on a move button work down
        // the list. If the last of three rows was moved, row 2 becomes min(2, 1) = 1; with no
        // earlier selection, -1 becomes 0. An empty list is left without a current row.
        if (list->count() > 0)
            list->setCurrentRow(std::min(std::max(row, 0), list->count() - 1));
        list->setUpdatesEnabled(true);
    };
    fill(m_pExisting, m_Model.Existing());
    fill(m_pChosen, m_Model.Chosen());
    // Both lists as wide as the longest title either holds (an entry moves between them), so
    // that no title is cut or scrolled.
    FitListWidth(*m_pExisting, kMostListWidth);
    FitListWidth(*m_pChosen, kMostListWidth);
    // The wider of the two minimums goes to both lists: 180 and 260 give 260 each, so the columns
    // do not change size when a title changes sides.
    const int width = std::max(m_pExisting->minimumWidth(), m_pChosen->minimumWidth());
    m_pExisting->setMinimumWidth(width);
    m_pChosen->setMinimumWidth(width);
    UpdateButtons();
}

// The model decides what is possible, so this has to run after each change to it; FillLists calls
// it last.
void CPrintSetupDlg::UpdateButtons()
{
    m_pChoose->setEnabled(m_Model.CanChoose());
    m_pChooseAll->setEnabled(m_Model.CanChoose());
    m_pUnchoose->setEnabled(m_Model.CanUnchoose());
    m_pUnchooseAll->setEnabled(m_Model.CanUnchoose());
    m_pOk->setEnabled(m_Model.CanConfirm());
}

void CPrintSetupDlg::OnOK()
{
    // Checks the condition again even though UpdateButtons disables the button, so no result is
    // built from a choice the model does not accept.
    if (!m_Model.CanConfirm())
        return;
    // The pause setting has no control here and is passed through as it came in. The result must
    // be complete before accept, because that ends exec and lets the caller fetch it. On Cancel
    // this step never runs, so m_Result is not touched.
    m_Result =
        m_Model.Result(m_pCopies->value(), m_Model.m_Data.bPause, m_pHeader->text(), m_pFooter->text());
    accept();
}
