/*
 * Shows the export groups and their items as a two-level tree with check boxes. The data object
 * holds the true states; the widget is redrawn from it after each operator change. Load must copy
 * the record into that object before building the tree, since texts and counts come from there. A
 * filling flag keeps the page's own edits from being taken for clicks.
 */
#include "ExportDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace kernelids;

CExportDlg::CExportDlg(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(zk::LoadString(IDS_EXPORT_TITLE));
    auto* top = new QVBoxLayout(this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setMinimumSize(420, 380);
    top->addWidget(m_pTree);
    connect(m_pTree, &QTreeWidget::itemChanged, this, &CExportDlg::OnItemChanged);
}

void CExportDlg::Load(const TAGExportData& e, int systemType)
{
    m_Data.FromRecord(e, systemType);
    // Setting data, fonts or check states emits itemChanged, which would otherwise reach
    // OnItemChanged while the tree is half built.
    m_bFilling = true;
    m_pTree->clear();
    for (int g = 0; g < m_Data.GroupCount(); ++g) {
        auto* root = new QTreeWidgetItem(m_pTree, QStringList{CExportTreeData::GroupName(g)});
        // The user role holds -1 for a group and the item index for a child, matching the k that
        // the data object expects.
        root->setData(0, Qt::UserRole, -1);
        for (int k = 0; k < m_Data.ItemCount(g); ++k) {
            auto* child = new QTreeWidgetItem(root, QStringList{m_Data.ItemText(g, k)});
            child->setData(0, Qt::UserRole, k);
        }
    }
    m_bFilling = false;
    Refresh();
}

void CExportDlg::Refresh()
{
    m_bFilling = true;
    const QColor faded = palette().color(QPalette::Disabled, QPalette::Text);
    for (int g = 0; g < m_pTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* root = m_pTree->topLevelItem(g);
        root->setCheckState(0, m_Data.GroupChecked(g) ? Qt::Checked : Qt::Unchecked);
        QFont f = root->font(0);
        f.setBold(m_Data.IsBold(g, -1));
        root->setFont(0, f);
        for (int k = 0; k < root->childCount(); ++k) {
            QTreeWidgetItem* child = root->child(k);
            child->setCheckState(0, m_Data.ItemChecked(g, k) ? Qt::Checked : Qt::Unchecked);
            QFont cf = child->font(0);
            cf.setBold(m_Data.IsBold(g, k));
            child->setFont(0, cf);
            Qt::ItemFlags flags = child->flags();
            if (m_Data.IsVeiled(g, k)) {
                flags &= ~Qt::ItemIsUserCheckable;
                child->setForeground(0, faded);
            } else {
                flags |= Qt::ItemIsUserCheckable;
                child->setForeground(0, palette().color(QPalette::Text));
            }
            child->setFlags(flags);
        }
    }
    m_bFilling = false;
}

void CExportDlg::OnItemChanged(QTreeWidgetItem* item, int column)
{
    if (m_bFilling || column != 0)
        return;
    const int k = item->data(0, Qt::UserRole).toInt();
    const int g = m_pTree->indexOfTopLevelItem(k < 0 ? item : item->parent());
    const bool checked = item->checkState(0) == Qt::Checked;
    // itemChanged does not say what changed, so the box is compared with the stored state and
    // toggled just when they differ.
    const bool was = k < 0 ? m_Data.GroupChecked(g) : m_Data.ItemChecked(g, k);
    if (checked != was)
        m_Data.Toggle(g, k);
    // A group toggle alters the fading of its children, and a refused toggle must have its box set
    // back, so the whole tree is refreshed.
    Refresh();
}
