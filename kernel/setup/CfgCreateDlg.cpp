/*
 * Runs a two-step wizard: step 0 offers the system type as radio buttons, step 1 shows the
 * structure as a tree with its counts. The dialog keeps no counts itself; clicks are passed to
 * m_Data, and BuildTree and ShowValues then redraw from it. Each change of structure rebuilds the
 * whole tree, with m_bRebuilding set so that the tree's own signals are not taken for user
 * selections. Finish accepts the dialog and leaves the outcome in m_Data.
 */
#include "CfgCreateDlg.h"

#include "kernel/KernelIds.h"

#include "common/ModuleStrings.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace kernelids;

namespace
{
QString S(uint32_t id)
{
    return zk::LoadString(id);
}
} // namespace

CCfgCreateDlg::CCfgCreateDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(S(IDS_CFG_TITLE));
    auto* top = new QVBoxLayout(this);
    m_pTypeGroup = new QGroupBox(S(IDS_CFG_CHOOSE_TYPE), this);
    auto* tl = new QVBoxLayout(m_pTypeGroup);
    m_pTypeButtons = new QButtonGroup(this);
    for (int t = 0; t < CCfgCreateData::kTypes; ++t) {
        m_pTypes[t] = new QRadioButton(CCfgCreateData::TypeText(t), m_pTypeGroup);
        // The button id is the type number, which lets OnNext read the type directly from
        // checkedId.
        m_pTypeButtons->addButton(m_pTypes[t], t);
        tl->addWidget(m_pTypes[t]);
    }
    top->addWidget(m_pTypeGroup);

    auto* structure = new QHBoxLayout;
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumSize(220, 260);
    structure->addWidget(m_pTree, 1);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        m_pLabels[i] = new QLabel(this);
        m_pEdits[i] = new QLineEdit(this);
        m_pEdits[i]->setReadOnly(true);
        m_pEdits[i]->setMaximumWidth(60);
        grid->addWidget(m_pLabels[i], i, 0);
        grid->addWidget(m_pEdits[i], i, 1);
    }
    // The spins only report arrows (up +1, down -1); the counts are kept by the data.
    for (int i = 0; i < 2; ++i) {
        m_pSpins[i] = new QWidget(this);
        auto* arrows = new QVBoxLayout(m_pSpins[i]);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        for (int up = 1; up >= -1; up -= 2) {
            auto* b = new QToolButton(m_pSpins[i]);
            b->setArrowType(up > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFixedSize(18, 12);
            arrows->addWidget(b);
            // i and up are captured by value because both loop variables change and are gone by
            // the time a button is clicked.
            connect(b, &QToolButton::clicked, this, [this, i, up] {
                if (i == 0)
                    SpinUnits(up);
                else
                    SpinCount(up);
            });
        }
        grid->addWidget(m_pSpins[i], i, 2);
    }
    grid->setRowStretch(3, 1);
    structure->addLayout(grid);
    top->addLayout(structure);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pBack = new QPushButton(S(IDS_CFG_BACK), this);
    m_pNext = new QPushButton(S(IDS_CFG_NEXT), this);
    auto* cancel = new QPushButton(S(IDS_CANCEL), this);
    buttons->addWidget(m_pBack);
    buttons->addWidget(m_pNext);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    m_pNext->setDefault(true);
    connect(m_pNext, &QPushButton::clicked, this, &CCfgCreateDlg::OnNext);
    connect(m_pBack, &QPushButton::clicked, this, &CCfgCreateDlg::OnBack);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // Clearing and refilling the tree also changes the current item, with a null item when
        // none is left; neither case is a user's choice.
        if (m_bRebuilding || !item)
            return;
        // Only the values are redrawn. Rebuilding the tree here would delete the item whose signal
        // is being handled.
        if (m_Data.SelectNode(item->data(0, Qt::UserRole).toInt()))
            ShowValues();
    });

    m_pTypes[0]->setChecked(true);
    // These texts match type 0 with its first unit selected, the state m_Data starts in. The edits
    // stay empty until ShowValues first runs, and OnNext depends on that.
    m_Data.m_strUnitLabel = S(zk::syssetup::IDS_LINE_COUNT);
    m_Data.m_strCountLabel = S(IDS_CFG_LINE1_MODULES);
    m_Data.m_strTotalLabel = S(IDS_CFG_TOTAL_MODULES);
    ShowStep();
    BuildTree();
}

// Shows the widgets of the current step and hides the others. The spins are enabled by m_Data's
// type, so that type must be set before step 1 is shown.
void CCfgCreateDlg::ShowStep()
{
    const bool first = m_nStep == 0;
    m_pTypeGroup->setVisible(first);
    m_pTree->setVisible(!first);
    for (int i = 0; i < 3; ++i) {
        m_pLabels[i]->setVisible(!first);
        m_pEdits[i]->setVisible(!first);
    }
    for (QWidget* s : m_pSpins)
        s->setVisible(!first);
    m_pSpins[0]->setEnabled(CCfgCreateData::UnitSpinEnabled(m_Data.m_nType));
    m_pSpins[1]->setEnabled(CCfgCreateData::CountSpinEnabled(m_Data.m_nType));
    m_pBack->setEnabled(!first);
    m_pNext->setText(S(first ? IDS_CFG_NEXT : IDS_CFG_FINISH));
    adjustSize();
}

void CCfgCreateDlg::ShowValues()
{
    m_pLabels[0]->setText(m_Data.m_strUnitLabel);
    m_pLabels[1]->setText(m_Data.m_strCountLabel);
    m_pLabels[2]->setText(m_Data.m_strTotalLabel);
    m_pEdits[0]->setText(QString::number(m_Data.m_nUnits));
    m_pEdits[1]->setText(QString::number(m_Data.m_nCount));
    m_pEdits[2]->setText(QString::number(m_Data.m_nTotal));
}

// Moves from the type to the structure, or closes the dialog with OK when the structure is already
// showing.
void CCfgCreateDlg::OnNext()
{
    if (m_nStep == 1) {
        accept();
        return;
    }
    // checkedId returns -1 when no button is checked; that counts as type 0.
    const int type = std::max(0, m_pTypeButtons->checkedId());
    // The empty edit marks the first pass, so type 0 is also reset although it equals the initial
    // m_nType. After Back, Next with the same type skips the reset and keeps the counts already
    // entered.
    if (type != m_Data.m_nType || m_Data.m_strCountLabel.isEmpty() || m_pEdits[0]->text().isEmpty())
        m_Data.ResetForType(type);
    m_nStep = 1;
    BuildTree();
    ShowStep();
    ShowValues();
}

// Leaves m_Data alone, so the structure is still there if the type is not changed.
void CCfgCreateDlg::OnBack()
{
    m_nStep = 0;
    ShowStep();
}

// The arrow is negated because StepUnits subtracts its delta: up is +1, is passed as -1 and adds a
// unit. A refused step leaves the tree and the values as they are.
void CCfgCreateDlg::SpinUnits(int arrow)
{
    if (!CCfgCreateData::UnitSpinEnabled(m_Data.m_nType) || !m_Data.StepUnits(-arrow))
        return;
    BuildTree();
    ShowValues();
}

// Same sign rule as SpinUnits. Types with a fixed count per board are turned away before m_Data is
// touched.
void CCfgCreateDlg::SpinCount(int arrow)
{
    if (!CCfgCreateData::CountSpinEnabled(m_Data.m_nType) || !m_Data.StepCount(-arrow))
        return;
    BuildTree();
    ShowValues();
}

// Turns the flat node list into tree items and selects the current unit again. The flag keeps that
// selection from reaching the handler, so callers refresh the edits themselves with ShowValues.
void CCfgCreateDlg::BuildTree()
{
    m_bRebuilding = true;
    m_pTree->clear();
    m_bRebuilding = false;
    const QIcon icons[3] = {style()->standardIcon(QStyle::SP_ComputerIcon),
                            style()->standardIcon(QStyle::SP_DirIcon),
                            style()->standardIcon(QStyle::SP_DriveHDIcon)};
    std::vector<QTreeWidgetItem*> parents;
    QTreeWidgetItem* selected = nullptr;
    m_bRebuilding = true;
    for (const CCfgCreateData::SNode& n : m_Data.BuildTree()) {
        // parents holds the path to the node being added. Cutting it to the node's depth leaves
        // exactly its ancestors: after root, line, module the path has three items, and the next
        // line at depth 1 cuts it back to the root. This needs depths that grow by at most one
        // from node to node.
        parents.resize(size_t(n.depth));
        auto* item = parents.empty() ? new QTreeWidgetItem(m_pTree) : new QTreeWidgetItem(parents.back());
        item->setText(0, n.text);
        item->setIcon(0, icons[n.image]);
        item->setData(0, Qt::UserRole, n.data);
        if (n.image < 2)
            item->setExpanded(true);
        // m_nSelected + 1 is at least 1, so nodes with data 0 cannot match.
        if (n.data == m_Data.m_nSelected + 1)
            selected = item;
        parents.push_back(item);
    }
    m_pTree->expandAll();
    if (selected)
        m_pTree->setCurrentItem(selected);
    m_bRebuilding = false;
}
