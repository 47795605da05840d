/*
 * Offers the external entries of the caller's filter table as check items and limits how many can
 * be checked. The constructor fills the list once; from then on each item change runs
 * OnCheckChange, which copies the check states into the table and has EnableItems apply the slot
 * limit again. The dialog works on the caller's table through a pointer, so the table must outlive
 * it.
 */
#include "LoadAllDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kernelids;

CLoadAllDlg::CLoadAllDlg(std::vector<TAGFltTable>* table, uint32_t slotCount, uint32_t taken, QWidget* parent)
    : QDialog(parent), m_pTable(table), m_nSlotCount(slotCount), m_nTaken(taken)
{
    setWindowTitle(zk::LoadString(IDS_LOAD_ALL_TITLE));
    auto* layout = new QVBoxLayout(this);
    m_pList = new QListWidget(this);
    m_pList->setSortingEnabled(true);
    layout->addWidget(m_pList);
    for (const TAGFltTable& e : *m_pTable) {
        if (e.nType != FLT_EXTERNAL)
            continue;
        // Padding with spaces makes the text sort follow the numbers: "   50" comes before "
        // 100".
        const QString text = QString::asprintf(" %5d    <%4d>   %5d", int(e.nHighPass), int(e.nRate), int(e.nLowPass));
        if (!m_pList->findItems(text, Qt::MatchExactly).isEmpty())
            continue;
        auto* item = new QListWidgetItem(text, m_pList);
        item->setData(Qt::UserRole, e.nId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.bLoad ? Qt::Checked : Qt::Unchecked);
    }
    EnableItems();
    // Connected only after filling, so building the items does not write to the table.
    connect(m_pList, &QListWidget::itemChanged, this, [this] { OnCheckChange(); });
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CLoadAllDlg::OnCheckChange()
{
    for (int i = 0; i < m_pList->count(); ++i) {
        const QListWidgetItem* item = m_pList->item(i);
        const uint32_t id = item->data(Qt::UserRole).toUInt();
        for (TAGFltTable& e : *m_pTable)
            if (e.nId == id) {
                e.bLoad = item->checkState() == Qt::Checked ? 1 : 0;
                break;
            }
    }
    EnableItems();
}

void CLoadAllDlg::EnableItems()
{
    // Changing flags emits itemChanged too; unblocked, it would call OnCheckChange again from
    // inside this loop.
    const QSignalBlocker block(m_pList);
    uint32_t checked = 0;
    for (int i = 0; i < m_pList->count(); ++i)
        checked += m_pList->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // Guards the unsigned subtraction, which would wrap to a huge count if more were taken than
    // exist.
    const uint32_t free = m_nSlotCount > m_nTaken ? m_nSlotCount - m_nTaken : 0;
    for (int i = 0; i < m_pList->count(); ++i) {
        QListWidgetItem* item = m_pList->item(i);
        // With 4 slots and 1 taken, the third check disables the unchecked items; checked ones
        // stay enabled so that a choice can be undone.
        const bool on = checked < free || item->checkState() == Qt::Checked;
        item->setFlags(on ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
}
