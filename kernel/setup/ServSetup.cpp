/*
 * Edits the display settings of the service channels in a working copy, m_Data, whose records
 * change at once with each edit while the data manager's table waits for OnApply. The list shows
 * one controller's rows, and its selection decides which records an edit reaches. Handlers change
 * m_Data first, then patch the affected cells or call UpdateControls, which reads the state back
 * from the records. m_bFilling silences the selection and controller signals while the lists are
 * rebuilt.
 */
#include "ServSetup.h"

#include "ColorStrip.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "kernel/KernelIds.h"
#include "kernel/hardware/ZelkorHard.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kernelids;

namespace
{
QString S(uint32_t id)
{
    return zk::LoadString(id);
}
} // namespace

// Builds the widgets and connects them before any data is loaded, then fills itself from the
// kernel if there is one. Without a kernel the dialog stays empty until SetRecords is called.
CServSetup::CServSetup(CKernel* kernel, QWidget* parent) : QDialog(parent), m_pKernel(kernel)
{
    setWindowTitle(S(IDS_SERV_TITLE));
    auto* top = new QHBoxLayout(this);
    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setHeaderLabels({S(IDS_SERV_COL_SHOW), S(IDS_SERV_COL_KIND), S(IDS_SERV_COL_PARAMETER),
                              S(IDS_SERV_COL_K1), S(IDS_SERV_COL_K2)});
    static constexpr int widths[5] = {50, 90, 100, 125, 125};
    for (int c = 0; c < 5; ++c)
        m_pList->setColumnWidth(c, widths[c]);
    m_pList->setMinimumSize(450, 380);
    // The strip asks for a row's colour through this function, so after a colour edit a repaint is
    // enough. A row without a record gives 0.
    m_pStrip = new CColorStrip(
        m_pList, [this](int row) { return m_Data.Rec(row) ? m_Data.Rec(row)->crColor : 0u; }, {}, this);
    m_pStrip->setFixedWidth(14);
    top->addWidget(m_pStrip);
    top->addWidget(m_pList, 1);

    auto* side = new QGridLayout;
    int r = 0;
    side->addWidget(new QLabel(S(IDS_SERV_LINE), this), r++, 0, 1, 2);
    m_pControllers = new QComboBox(this);
    side->addWidget(m_pControllers, r++, 0, 1, 2);
    m_pShow = new QCheckBox(S(IDS_SERV_SHOW), this);
    m_pText = new QCheckBox(S(IDS_SERV_TEXT), this);
    m_pBlock = new QCheckBox(S(IDS_SERV_BLOCK), this);
    side->addWidget(m_pShow, r++, 0, 1, 2);
    side->addWidget(m_pText, r++, 0, 1, 2);
    side->addWidget(m_pBlock, r++, 0, 1, 2);
    m_pK1 = new QLineEdit(this);
    m_pK2 = new QLineEdit(this);
    side->addWidget(new QLabel(S(IDS_SERV_K1), this), r, 0);
    side->addWidget(m_pK1, r++, 1);
    side->addWidget(new QLabel(S(IDS_SERV_K2), this), r, 0);
    side->addWidget(m_pK2, r++, 1);
    m_pColour = new QPushButton(S(IDS_SERV_COLOUR), this);
    side->addWidget(m_pColour, r++, 0, 1, 2);
    auto* selectAll = new QPushButton(S(IDS_SERV_SELECT_ALL), this);
    side->addWidget(selectAll, r++, 0, 1, 2);
    m_pTestA = new QPushButton(S(IDS_SERV_TEST_A), this);
    m_pTestB = new QPushButton(S(IDS_SERV_TEST_B), this);
    side->addWidget(m_pTestA, r, 0);
    side->addWidget(m_pTestB, r++, 1);
    m_pStatistics = new QPushButton(S(IDS_SERV_STATISTICS), this);
    side->addWidget(m_pStatistics, r++, 0, 1, 2);
    side->setRowStretch(r++, 1);
    auto* ok = new QPushButton(S(IDS_OK), this);
    auto* cancel = new QPushButton(S(IDS_CANCEL), this);
    auto* apply = new QPushButton(S(IDS_SERV_APPLY), this);
    side->addWidget(ok, r++, 0, 1, 2);
    side->addWidget(cancel, r++, 0, 1, 2);
    side->addWidget(apply, r++, 0, 1, 2);
    top->addLayout(side);
    ok->setDefault(true);

    connect(ok, &QPushButton::clicked, this, [this] {
        OnApply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &CServSetup::OnApply);
    connect(selectAll, &QPushButton::clicked, this, &CServSetup::OnSelectAll);
    // The clicked signal comes from the user only, not from setChecked or setCheckState, so
    // UpdateControls can set the boxes without starting an edit.
    connect(m_pShow, &QCheckBox::clicked, this, &CServSetup::OnShow);
    connect(m_pText, &QCheckBox::clicked, this, &CServSetup::OnTextFlag);
    connect(m_pBlock, &QCheckBox::clicked, this, &CServSetup::OnBlock);
    // textEdited is likewise silent on setText. The edit changes only the list cells and leaves
    // the line edit alone, since rewriting it with three decimals would disturb the typing. The
    // list has the check mark in column 0, so its column 3 is text 2 of RowTexts.
    connect(m_pK1, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_Data.SetK(Selected(), 0, t);
        for (int row : Selected())
            m_pList->topLevelItem(row)->setText(3, m_Data.RowTexts(row).value(2));
    });
    connect(m_pK2, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_Data.SetK(Selected(), 1, t);
        for (int row : Selected())
            m_pList->topLevelItem(row)->setText(4, m_Data.RowTexts(row).value(3));
    });
    connect(m_pColour, &QPushButton::clicked, this, [this] {
        UpdateControls();
        const uint32_t c = m_Data.StateOf(Selected()).colour;
        // The record keeps red in the low byte, so 0x0000FF opens the chooser on red; the result
        // is packed the same way. With differently coloured rows the chooser starts from 0, black.
        const QColor chosen =
            QColorDialog::getColor(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)), this);
        // Cancelling the chooser gives an invalid colour, and the rows keep theirs.
        if (!chosen.isValid())
            return;
        m_Data.SetColour(Selected(), uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 |
                                         uint32_t(chosen.blue()) << 16);
        m_pStrip->update();
    });
    connect(m_pStatistics, &QPushButton::clicked, this, [this] {
        if (m_pKernel && m_pKernel->m_pHard)
            m_pKernel->m_pHard->GetInputStatistics();
    });
    connect(m_pTestA, &QPushButton::clicked, this, &CServSetup::OnTestA);
    connect(m_pTestB, &QPushButton::clicked, this, &CServSetup::OnTestB);
    // "ТестB" is never offered; "ТестA" only while the settings may be changed.
    m_pTestB->setEnabled(false);
    if (m_pKernel && m_pKernel->m_pHard) {
        CZelkorHard* hard = m_pKernel->m_pHard;
        // The function keeps the bare hardware manager pointer, which must stay valid while the
        // dialog can run a test. Without a hardware manager the function stays empty and
        // RunModuleTest does nothing.
        m_fnTestModules = [hard](uint32_t id, uint32_t packets) { hard->TestModules(id, packets); };
        if (!hard->CanChangeSettings())
            m_pTestA->setEnabled(false);
    }
    connect(m_pControllers, &QComboBox::currentIndexChanged, this, &CServSetup::OnController);
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CServSetup::UpdateControls);

    if (!m_pKernel)
        return;
    // The working copy and the controller list from the data manager and the hardware manager.
    CDataMan* dm = m_pKernel->GetDataManPtr();
    std::vector<TAGServChannel> records = dm ? dm->CopyServTable() : std::vector<TAGServChannel>();
    const int count = int(records.size());
    std::vector<std::pair<QString, uint32_t>> list;
    if (CZelkorHard* h = m_pKernel->m_pHard) {
        // Controllers are asked for by numbers from 1, as many as there are full blocks of 24
        // records: 72 records give 1, 2 and 3. An identifier of 0 is replaced by the number
        // itself.
        for (uint32_t i = 1; i <= uint32_t(count) / CServSetupData::kRows; ++i) {
            uint32_t id = h->GetServiceChannelId(i, nullptr);
            if (id == 0)
                id = i;
            // The text shows the identifier, while the second value is the controller's position
            // in the records, which becomes m_nCurrent when the item is chosen.
            list.push_back({CServSetupData::ControllerText(id, h->GetSystemType(), h->IsNetModuleSystem()),
                            h->FindServiceChannel(id)});
        }
    }
    SetRecords(records, list);
}

// Replaces the working copy and the controller list, dropping edits not yet applied. Each list
// entry pairs the item text with the controller's position in the records.
void CServSetup::SetRecords(const std::vector<TAGServChannel>& records,
                            const std::vector<std::pair<QString, uint32_t>>& list)
{
    m_Data.m_Records = records;
    // Clearing and refilling the box changes its current index, and OnController would otherwise
    // run on a half-filled list.
    m_bFilling = true;
    m_pControllers->clear();
    for (const auto& [text, position] : list)
        m_pControllers->addItem(text, position);
    m_bFilling = false;
    m_Data.m_nCurrent = list.empty() ? 0 : list.front().second;
    // The box already selected its first item when that was added, so this call usually emits
    // nothing; the list is therefore filled directly below.
    m_pControllers->setCurrentIndex(list.empty() ? -1 : 0);
    FillList();
    UpdateControls();
}

// Row numbers in rising order, so StateOf takes its first and last row from the list order and not
// from the order of clicking.
std::vector<int> CServSetup::Selected() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        if (m_pList->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Rebuilds the rows of the current controller and stops at the first row without a record, so a
// short or empty table gives fewer rows. The old items and their selection are gone afterwards; a
// caller that wants the selection kept must save it first, as OnController does.
void CServSetup::FillList()
{
    m_bFilling = true;
    m_pList->clear();
    for (int row = 0; row < CServSetupData::kRows && m_Data.Rec(row); ++row) {
        QStringList texts = m_Data.RowTexts(row);
        texts.prepend(m_Data.Rec(row)->bShown ? QStringLiteral("✓") : QString());
        auto* item = new QTreeWidgetItem(m_pList, texts);
        for (int c = 0; c < 5; ++c)
            item->setTextAlignment(c, Qt::AlignCenter);
    }
    m_bFilling = false;
    m_pStrip->update();
}

// Brings the edit controls in line with the selected records. With no selection they are disabled
// and show the defaults, apart from the block flag, which StateOf takes from the controller.
void CServSetup::UpdateControls()
{
    if (m_bFilling)
        return;
    const std::vector<int> rows = Selected();
    const CServSetupData::SState s = m_Data.StateOf(rows);
    const bool any = !rows.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{m_pColour, m_pShow, m_pK1, m_pK2, m_pText, m_pBlock})
        w->setEnabled(any);
    m_pK1->setText(s.k1);
    m_pK2->setText(s.k2);
    // The third state is allowed only while the selected rows differ, so the box otherwise toggles
    // between two states.
    m_pShow->setTristate(s.show == 2);
    m_pShow->setCheckState(s.show == 2 ? Qt::PartiallyChecked : (s.show ? Qt::Checked : Qt::Unchecked));
    m_pText->setChecked(s.text != 0);
    m_pBlock->setChecked(s.block != 0);
}

void CServSetup::OnShow()
{
    const std::vector<int> rows = Selected();
    // The new value comes from the records and not from the box, whose state the click has already
    // changed. Rows that are hidden or mixed (0 or 2) all become shown; only when all are shown
    // (1) are they hidden.
    const int shown = m_Data.StateOf(rows).show != 1 ? 1 : 0;
    m_Data.SetShown(rows, uint8_t(shown));
    for (int row : rows)
        m_pList->topLevelItem(row)->setText(0, shown ? QStringLiteral("✓") : QString());
    UpdateControls();
}

void CServSetup::OnTextFlag()
{
    const std::vector<int> rows = Selected();
    // The first selected row decides: the opposite of its flag goes into all selected rows, even
    // where they differed.
    m_Data.SetText(rows, m_Data.StateOf(rows).text != 1 ? 1 : 0);
    UpdateControls();
}

void CServSetup::OnBlock()
{
    // The block flag belongs to the whole controller, so an empty row list is enough to read it,
    // and the selection has no influence on what is written.
    m_Data.SetBlock(m_Data.StateOf({}).block ? 0 : 1);
    UpdateControls();
}

void CServSetup::OnSelectAll()
{
    m_pList->selectAll();
    UpdateControls();
}

void CServSetup::OnController(int index)
{
    if (m_bFilling || index < 0)
        return;
    // Taken before FillList destroys the items. The same row numbers are selected again for the
    // new controller, so one can compare or edit the same values across controllers; rows it lacks
    // are skipped.
    const std::vector<int> rows = Selected();
    m_Data.m_nCurrent = m_pControllers->itemData(index).toUInt();
    FillList();
    for (int row : rows)
        if (QTreeWidgetItem* item = m_pList->topLevelItem(row))
            item->setSelected(true);
    UpdateControls();
}

void CServSetup::RunModuleTest(uint32_t packets)
{
    // The item's data holds the position, so the identifier has to be read back from the visible
    // text. An empty box gives 0.
    const uint32_t id = CServSetupData::ControllerIdOfText(m_pControllers->currentText());
    if (m_fnTestModules)
        m_fnTestModules(id, packets);
}

void CServSetup::OnTestA()
{
    RunModuleTest(1000);
}

void CServSetup::OnTestB()
{
    RunModuleTest(10000);
}

void CServSetup::OnApply()
{
    if (!m_pKernel)
        return;
    CDataMan* dm = m_pKernel->GetDataManPtr();
    if (!dm)
        return;
    // The whole table goes back, with the edits of every controller visited and not just the
    // current one. It is stored before the two update calls, so the data manager already has the
    // new values when they run.
    dm->PutServTable(m_Data.m_Records);
    m_pKernel->D_UpdateShowChannel();
    m_pKernel->D_UpdateColorChannel();
}
