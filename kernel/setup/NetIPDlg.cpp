/*
 * Shows the network devices and protocol settings held in a CNetSetupData and lets the user edit
 * them. Load copies the settings into the controls. The add, change and delete buttons work on the
 * data at once and bring the list into line, while the six numbers and the temperature box wait
 * for Save. List rows and device indexes must stay parallel, because the selected row number is
 * used as the index into the data.
 */
#include "NetIPDlg.h"

#include "IPInputDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"
#include "platform/Dialogs.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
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

CNetIPDlg::CNetIPDlg(CNetSetupData* data, QWidget* parent) : QWidget(parent), m_pData(data)
{
    setWindowTitle(S(IDS_NET_TITLE));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(S(IDS_NET_ADDRESSES), this);
    auto* gl = new QHBoxLayout(group);
    m_pList = new QTreeWidget(group);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({S(IDS_NET_COL_NUMBER), S(IDS_NET_COL_ADDRESS), S(IDS_NET_COL_LINES)});
    // Dragging a header changes only the visual order; the column numbers 0 to 2 used for the
    // texts keep their meaning.
    m_pList->header()->setSectionsMovable(true);
    // The widths leave room for the header texts.
    m_pList->setColumnWidth(0, 40);
    m_pList->setColumnWidth(1, 160);
    m_pList->setColumnWidth(2, 120);
    gl->addWidget(m_pList, 1);
    auto* buttons = new QVBoxLayout;
    m_pAdd = new QPushButton(S(IDS_NET_ADD), group);
    m_pDelete = new QPushButton(S(IDS_NET_DELETE), group);
    m_pChange = new QPushButton(S(IDS_NET_CHANGE), group);
    for (QPushButton* b : {m_pAdd, m_pDelete, m_pChange})
        buttons->addWidget(b);
    buttons->addStretch(1);
    gl->addLayout(buttons);
    top->addWidget(group);

    auto* form = new QFormLayout;
    // The labels, the values array in Load and the assignments in Save share one order with
    // m_pEdits; a field that moves here must move in all of them.
    static constexpr uint32_t labels[6] = {IDS_NET_CONNECT_TIMEOUT, IDS_NET_CONNECT_TRIES,
                                           IDS_NET_COMMAND_TIMEOUT, IDS_NET_COMMAND_TRIES,
                                           IDS_NET_INFO_TIMEOUT,    IDS_NET_START_TIMEOUT};
    for (int i = 0; i < 6; ++i) {
        m_pEdits[i] = new QLineEdit(this);
        form->addRow(S(labels[i]), m_pEdits[i]);
    }
    top->addLayout(form);
    m_pTemp = new QCheckBox(S(IDS_NET_TEMPERATURE), this);
    top->addWidget(m_pTemp);
    // These two controls stay hidden and outside the layout. Load fills them but Save does not
    // read them, so m_bAlarmCts and m_nCtsPort keep what the data had.
    m_pCts = new QCheckBox(S(IDS_NET_ALARM_CTS), this);
    m_pCts->setVisible(false);
    m_pPort = new QComboBox(this);
    for (int i = 1; i <= 10; ++i)
        m_pPort->addItem(QStringLiteral("COM %1").arg(i));
    m_pPort->setVisible(false);
    top->addStretch(1);

    connect(m_pAdd, &QPushButton::clicked, this, &CNetIPDlg::OnAdd);
    connect(m_pChange, &QPushButton::clicked, this, &CNetIPDlg::OnChange);
    connect(m_pDelete, &QPushButton::clicked, this, &CNetIPDlg::OnDelete);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this] { OnChange(); });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CNetIPDlg::UpdateButtons);
}

void CNetIPDlg::Load()
{
    const uint32_t values[6] = {m_pData->m_nNetTimeout,  m_pData->m_nNetAttempts, m_pData->m_nCmdTimeout,
                                m_pData->m_nCmdAttempts, m_pData->m_nInfoTimeout, m_pData->m_nStartTimeout};
    for (int i = 0; i < 6; ++i)
        m_pEdits[i]->setText(QString::number(values[i]));
    m_pTemp->setChecked(m_pData->m_bTempMonitor);
    m_pCts->setChecked(m_pData->m_bAlarmCts);
    // Index 0 is COM 1 and index 9 is COM 10. A port outside 0 to 9 selects nothing, and its
    // number stays in the data.
    m_pPort->setCurrentIndex(m_pData->m_nCtsPort >= 0 && m_pData->m_nCtsPort < 10 ? m_pData->m_nCtsPort : -1);
    FillDeviceList();
}

bool CNetIPDlg::Save()
{
    // The numbers collect in a local array, so a refusal at the sixth edit leaves the data
    // untouched. Spaces around a number are dropped; an empty text, 0 and 65536 are refused. The
    // upper limit is the largest value the 16-bit casts in ToRecord keep.
    uint32_t values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        const qulonglong v = m_pEdits[i]->text().trimmed().toULongLong(&ok, 10);
        if (!ok || v < 1 || v > 65535) {
            platform::MessageBox(S(IDS_PARSE_INT_RANGE).arg(1).arg(65535), zk::ModuleAppName(),
                                 MB_OK | MB_ICONWARNING);
            m_pEdits[i]->setFocus();
            m_pEdits[i]->selectAll();
            return false;
        }
        values[i] = uint32_t(v);
    }
    m_pData->m_nNetTimeout = values[0];
    m_pData->m_nNetAttempts = values[1];
    m_pData->m_nCmdTimeout = values[2];
    m_pData->m_nCmdAttempts = values[3];
    m_pData->m_nInfoTimeout = values[4];
    m_pData->m_nStartTimeout = values[5];
    m_pData->m_bTempMonitor = m_pTemp->isChecked();
    // The hidden port controls pass their values through.
    return true;
}

// Row i of the list is m_Devices[i], which OnChange and OnDelete rely on. Clearing drops the
// selection, so the buttons are refreshed at the end.
void CNetIPDlg::FillDeviceList()
{
    m_pList->clear();
    for (size_t i = 0; i < m_pData->m_Devices.size(); ++i)
        m_pList->addTopLevelItem(new QTreeWidgetItem(m_pData->RowTexts(i)));
    UpdateButtons();
}

void CNetIPDlg::UpdateButtons()
{
    const bool any = !m_pList->selectedItems().isEmpty();
    m_pDelete->setEnabled(any);
    m_pChange->setEnabled(any);
}

bool CNetIPDlg::RunAddress(CIPInputDlg& dlg)
{
    return platform::RunModal(dlg) == IDOK;
}

void CNetIPDlg::OnAdd()
{
    CIPInputDlg dlg(this);
    dlg.SetAddress(0);
    // Add is tried only after OK. When it finds the address already present it changes nothing,
    // and no row is added.
    if (!RunAddress(dlg) || !m_pData->Add(dlg.Address()))
        return;
    // The number is the size after Add, so a third device gets 3. The lines cell is empty because
    // Add zeroes the line fields.
    m_pList->addTopLevelItem(new QTreeWidgetItem(
        QStringList{QString::number(m_pData->m_Devices.size()), dlg.AddressText(), QString()}));
}

void CNetIPDlg::OnChange()
{
    // The list allows several selected rows; the topmost selected one is changed.
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < m_pList->topLevelItemCount() && !item; ++i)
        if (m_pList->topLevelItem(i)->isSelected())
            item = m_pList->topLevelItem(i);
    if (!item)
        return;
    const size_t row = size_t(m_pList->indexOfTopLevelItem(item));
    if (row >= m_pData->m_Devices.size())
        return;
    const uint32_t before = CNetSetupData::Packed(m_pData->m_Devices[row]);
    CIPInputDlg dlg(this);
    dlg.SetAddress(before);
    if (!RunAddress(dlg))
        return;
    m_pData->Change(row, dlg.Address());
    item->setText(1, dlg.AddressText());
    // With the address unchanged the lines text is rebuilt from the record. A different address
    // empties the cell, while Change keeps the line fields.
    item->setText(2, dlg.Address() == before ? m_pData->RowTexts(row).value(2) : QString());
}

void CNetIPDlg::OnDelete()
{
    // All row numbers are collected before anything is removed, so they still match the device
    // indexes. The refill then renumbers the rows: with the first of three gone, 2 and 3 become 1
    // and 2.
    std::vector<size_t> rows;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        if (m_pList->topLevelItem(i)->isSelected())
            rows.push_back(size_t(i));
    m_pData->Delete(rows);
    FillDeviceList();
}
