/*
 * Shows the column flags of an export record as two check lists and writes the ticks back. Both
 * ways pass through a temporary CTextColumnsData, so the widgets alone hold the state between Load
 * and Save, and a list's item index is the table row.
 */
#include "TextDlg.h"

#include "common/ModuleStrings.h"
#include "kernel/KernelIds.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace kernelids;

CTextDlg::CTextDlg(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(zk::LoadString(IDS_TEXT_COLUMNS_TITLE));
    auto* top = new QHBoxLayout(this);
    static constexpr uint32_t labels[2] = {IDS_TEXT_IN_FILTER_WND, IDS_TEXT_IN_SYNC_VIEW};
    for (int l = 0; l < 2; ++l) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(zk::LoadString(labels[l]), this));
        m_pLists[l] = new QListWidget(this);
        column->addWidget(m_pLists[l]);
        top->addLayout(column);
    }
}

// Clearing each list first lets the page be loaded again, for instance for another system type,
// without doubling the rows.
void CTextDlg::Load(const TAGExportData& e, int systemType)
{
    CTextColumnsData data;
    data.FromRecord(e);
    const QStringList texts = CTextColumnsData::RowTexts(systemType);
    for (int l = 0; l < 2; ++l) {
        m_pLists[l]->clear();
        for (int r = 0; r < CTextColumnsData::kRows; ++r) {
            auto* item = new QListWidgetItem(texts[r], m_pLists[l]);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(data.m_Checks[size_t(l)][size_t(r)] ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Load has to come first: rows that a list does not hold stay false in the fresh data and are
// written as not shown.
void CTextDlg::Save(TAGExportData& e)
{
    CTextColumnsData data;
    for (int l = 0; l < 2; ++l)
        for (int r = 0; r < CTextColumnsData::kRows && r < m_pLists[l]->count(); ++r)
            data.m_Checks[size_t(l)][size_t(r)] = m_pLists[l]->item(r)->checkState() == Qt::Checked;
    data.ToRecord(e);
}
