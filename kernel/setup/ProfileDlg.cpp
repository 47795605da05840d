/*
 * Shows the profile list and passes each button or in-place rename on to the shared
 * CProfileListData, then redraws from the result. The data holds the selected and current indices,
 * and the list widget is only a view that FillList() rebuilds. m_bFilling mutes the list's signals
 * during a rebuild, after which the button states are worked out once. Edits land in the data
 * immediately, so Cancel itself rolls nothing back; the dialog result tells the caller which
 * button ended it.
 */
#include "ProfileDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kernelids;

namespace
{
QString S(uint32_t id)
{
    return zk::LoadString(id);
}
} // namespace

CProfileDlg::CProfileDlg(CProfileListData* data, bool changeable, QWidget* parent)
    : QDialog(parent), m_pData(data), m_bChangeable(changeable)
{
    setWindowTitle(S(IDS_PROFILES_TITLE));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(new QLabel(S(IDS_PROFILE_CURRENT), this));
    m_pCurrent = new QLabel(S(IDS_PROFILE_SELECTED), this);
    QFont bold = m_pCurrent->font();
    bold.setBold(true);
    m_pCurrent->setFont(bold);
    currentRow->addWidget(m_pCurrent, 1);
    left->addLayout(currentRow);
    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setMinimumWidth(180);
    left->addWidget(m_pList);
    top->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    m_pOk = new QPushButton(S(IDS_OK), this);
    auto* cancel = new QPushButton(S(IDS_CANCEL), this);
    m_pChoose = new QPushButton(S(IDS_PROFILE_CHOOSE), this);
    m_pAdd = new QPushButton(S(IDS_PROFILE_ADD), this);
    m_pDelete = new QPushButton(S(IDS_PROFILE_DELETE), this);
    m_pSettings = new QPushButton(S(IDS_PROFILE_SETTINGS), this);
    for (QPushButton* b : {m_pOk, cancel, m_pChoose, m_pAdd, m_pDelete, m_pSettings})
        right->addWidget(b);
    right->addStretch(1);
    top->addLayout(right);
    m_pOk->setDefault(true);
    m_pChoose->setEnabled(false);
    m_pDelete->setEnabled(false);
    m_pSettings->setEnabled(false);
    m_pOk->setEnabled(m_bChangeable);
    m_pAdd->setEnabled(m_bChangeable);

    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pChoose, &QPushButton::clicked, this, &CProfileDlg::OnChoose);
    connect(m_pAdd, &QPushButton::clicked, this, &CProfileDlg::OnAdd);
    connect(m_pDelete, &QPushButton::clicked, this, &CProfileDlg::OnDelete);
    connect(m_pSettings, &QPushButton::clicked, this, &CProfileDlg::OnSettings);
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &CProfileDlg::OnSelectionChanged);
    // The list never keeps a typed text: the stored, normalised name is shown again.
    connect(m_pList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // FillList() changes items too, and those changes must not be taken for a rename.
        if (m_bFilling)
            return;
        // The row is noted now, while the item surely exists; OnRenamed() relies on m_nSelected
        // pointing at the edited profile.
        m_pData->m_nSelected = m_pList->row(item);
        // The list is rebuilt after the editor has let go of the item.
        QMetaObject::invokeMethod(
            this, [this, text = item->text()] { OnRenamed(text); }, Qt::QueuedConnection);
    });

    // Names are cleaned before the first fill, so the list starts with trimmed, non-empty and
    // distinct names.
    m_pData->NormaliseAll();
    FillList();
}

void CProfileDlg::FillList()
{
    // Clearing and refilling moves the current row. Without the flag those signals would reach
    // OnSelectionChanged() with a half-built list and could overwrite m_nSelected, which is needed
    // below to restore the row.
    m_bFilling = true;
    m_pList->clear();
    for (const QString& name : m_pData->m_Names) {
        auto* item = new QListWidgetItem(name, m_pList);
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (m_pData->m_nCurrent >= 0 && m_pData->m_nCurrent < m_pData->Count())
        m_pCurrent->setText(m_pData->m_Names[m_pData->m_nCurrent]);
    if (m_pData->m_nSelected >= 0 && m_pData->m_nSelected < m_pData->Count())
        m_pList->setCurrentRow(m_pData->m_nSelected);
    m_bFilling = false;
    // The signals were muted during the fill, so the buttons are brought up to date by hand.
    OnSelectionChanged();
}

void CProfileDlg::OnSelectionChanged()
{
    if (m_bFilling)
        return;
    const int row = m_pList->currentRow();
    const bool any = row >= 0 && m_pList->currentItem() && m_pList->currentItem()->isSelected();
    if (any)
        m_pData->m_nSelected = row;
    // Choosing the profile already in use would change nothing, and deleting must leave at least
    // one profile. The settings can be opened even when the profiles are not changeable.
    m_pChoose->setEnabled(any && m_bChangeable && row != m_pData->m_nCurrent);
    m_pDelete->setEnabled(any && m_bChangeable && m_pData->Count() >= 2);
    m_pSettings->setEnabled(any);
}

void CProfileDlg::OnChoose()
{
    if (!m_pData->Choose())
        return;
    m_pCurrent->setText(m_pData->m_Names[m_pData->m_nCurrent]);
    m_pChoose->setEnabled(false);
}

void CProfileDlg::OnAdd()
{
    if (!m_bChangeable || !m_pData->AddCopy())
        return;
    // AddCopy() appends, so the new profile is the last one. It is selected before the fill so
    // that FillList() highlights it.
    m_pData->m_nSelected = m_pData->Count() - 1;
    FillList();
    m_pList->setFocus();
    // The name editor is opened only on a visible dialog; its result arrives through itemChanged
    // like any other rename.
    if (isVisible())
        m_pList->editItem(m_pList->item(m_pData->m_nSelected));
}

void CProfileDlg::OnDelete()
{
    if (!m_bChangeable || !m_pData->DeleteSelected())
        return;
    m_pChoose->setEnabled(false);
    m_pDelete->setEnabled(false);
    // DeleteSelected() has already moved m_nSelected to a remaining profile, and the refill sets
    // the buttons for it.
    FillList();
}

void CProfileDlg::OnSettings()
{
    // The sheet works on a copy that is stored back only when it returns true, so a cancelled
    // sheet leaves the profile unchanged. An empty copy means a refused request, except with zero
    // channels, where it is the proper result.
    std::vector<TAGChanRecord> records = m_pData->ProfileRecords(m_pData->m_nSelected);
    if (records.empty() && m_pData->m_nChannels != 0)
        return;
    if (m_fnChannelSheet && m_fnChannelSheet(records))
        m_pData->SetProfileRecords(m_pData->m_nSelected, records);
}

void CProfileDlg::OnRenamed(const QString& text)
{
    // An empty text keeps the old name; the refill then shows the stored one again.
    if (!text.isEmpty())
        m_pData->SetProfileName(m_pData->m_nSelected, &text);
    FillList();
}
