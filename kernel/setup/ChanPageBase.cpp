/*
 * Builds the frame that the sheet's pages share, a channel list with a colour strip and a
 * select-all button, and keeps the list's selection in step with the model. A selection change
 * made by the operator goes through CanLeave, Flush, ForgetTexts and StoreSelection in that order,
 * so typed texts reach the channels they were typed for before the model learns of the new ones.
 * m_bFilling is raised while this code changes the selection itself, which keeps such changes off
 * that path. BuildFrame must run before the list is filled.
 */
#include "ChanPageBase.h"

#include "ColorStrip.h"
#include "GenChanSetupMod.h"

#include "common/ModuleStrings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

CChanPageBase::CChanPageBase(CGenChanSetupMod* sheet, CChanSheetModel* model, QWidget* parent)
    : QWidget(parent), m_pSheet(sheet), m_pModel(model)
{
}

QVBoxLayout* CChanPageBase::BuildFrame(const QStringList& titles, const std::vector<int>& widths,
                                       uint32_t selectAllText)
{
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setHeaderLabels(titles);
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setSectionsMovable(false);
    // Each column at least as wide as its title needs in the font and style shown, and the list
    // wide enough for all of them: no title is cut, whatever the screen's scale.
    int total = 0;
    for (int i = 0; i < titles.size(); ++i) {
        // A column without an entry in widths counts as 0, so the title alone decides: given 40
        // and a title needing 55, the column gets 55.
        const int given = size_t(i) < widths.size() ? widths[size_t(i)] : 0;
        const int width = std::max(given, m_pList->header()->sectionSizeHint(i));
        m_pList->setColumnWidth(i, width);
        total += width;
    }
    // Room for the scroll bar is reserved even while it is hidden, so that its appearing takes
    // nothing from the columns.
    m_pList->setMinimumWidth(total + 2 * m_pList->frameWidth() + m_pList->verticalScrollBar()->sizeHint().width());
    m_pStrip = new CColorStrip(
        m_pList, [this](int r) { return StripColour(r); }, {}, this);
    row->addWidget(m_pStrip);
    row->addWidget(m_pList, 1);
    top->addLayout(row, 1);
    m_pSelectAll = new QPushButton(zk::LoadString(selectAllText), this);
    // Repeats the steps of OnListSelection by hand, because SelectAll mutes the list's own signal.
    connect(m_pSelectAll, &QPushButton::clicked, this, [this] {
        if (!CanLeave())
            return;
        Flush();
        ForgetTexts();
        SelectAll();
        UpdateControls();
    });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelection(); });
    auto* below = new QVBoxLayout;
    auto* selRow = new QHBoxLayout;
    selRow->addWidget(m_pSelectAll);
    selRow->addStretch(1);
    top->addLayout(selRow);
    top->addLayout(below);
    return below;
}

QTreeWidgetItem* CChanPageBase::AddRow(uint32_t c, const QStringList& texts)
{
    auto* item = new QTreeWidgetItem(m_pList, texts);
    item->setData(0, Qt::UserRole, c);
    if (m_pModel->Greyed(c))
        for (int i = 0; i < texts.size(); ++i)
            item->setForeground(i, QBrush(Qt::gray));
    if (m_pModel->Unavailable(c))
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    return item;
}

uint32_t CChanPageBase::StripColour(int row) const
{
    const int c = ChannelOfRow(row);
    // A row without a channel, or with a number beyond the model's count, gets a neutral grey
    // instead of an out-of-range read.
    return c >= 0 && uint32_t(c) < m_pModel->Channels() ? m_pModel->m_Records[uint32_t(c)].crColor : 0xC0C0C0;
}

int CChanPageBase::RowOfChannel(uint32_t channel) const
{
    for (int r = 0; m_pList && r < m_pList->topLevelItemCount(); ++r)
        if (ChannelOfRow(r) == int(channel))
            return r;
    return -1;
}

QString CChanPageBase::ChanName(uint32_t c) const
{
    return m_pSheet->ChanName(c);
}

void CChanPageBase::OnListSelection()
{
    if (m_bFilling)
        return;
    // A refused text keeps the selection it was typed for.
    if (!CanLeave()) {
        // The model still holds the old selection here, as StoreSelection has not run yet, so it
        // can be put back into the list.
        RestoreSelection();
        return;
    }
    // Texts typed for the old selection go to it; the new selection starts without them.
    Flush();
    ForgetTexts();
    DropUnavailable();
    StoreSelection();
    UpdateControls();
}

void CChanPageBase::DropUnavailable()
{
    // The previous flag is put back rather than cleared, so a call from inside a running fill
    // doesn't end the muting early.
    const bool was = m_bFilling;
    m_bFilling = true;
    for (int r = 0; r < m_pList->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = m_pList->topLevelItem(r);
        const int c = ChannelOfRow(r);
        if (item->isSelected() && c >= 0 && m_pModel->Unavailable(uint32_t(c)))
            item->setSelected(false);
    }
    m_bFilling = was;
}

void CChanPageBase::StoreSelection()
{
    if (!m_pList)
        return;
    // Only channels that have a row are written; the others keep the selection state they had in
    // the model.
    for (int r = 0; r < m_pList->topLevelItemCount(); ++r) {
        const int c = ChannelOfRow(r);
        if (c >= 0)
            m_pModel->SetSelected(uint32_t(c), m_pList->topLevelItem(r)->isSelected());
    }
    // The point lies just inside the top left corner, so this finds the topmost visible row. Its
    // channel is stored, not its row number, since another page may list the channels differently.
    const QModelIndex topIndex = m_pList->indexAt(QPoint(1, 1));
    const int topRow = topIndex.isValid() ? topIndex.row() : 0;
    const int topChannel = ChannelOfRow(topRow);
    m_pModel->SetTopRow(topChannel >= 0 ? uint32_t(topChannel) : 0);
}

void CChanPageBase::RestoreSelection()
{
    if (!m_pList)
        return;
    m_bFilling = true;
    for (int r = 0; r < m_pList->topLevelItemCount(); ++r) {
        const int c = ChannelOfRow(r);
        m_pList->topLevelItem(r)->setSelected(c >= 0 && m_pModel->IsSelected(uint32_t(c)));
    }
    const int row = RowOfChannel(m_pModel->m_nTopRow);
    if (row >= 0)
        m_pList->scrollToItem(m_pList->topLevelItem(row), QAbstractItemView::PositionAtTop);
    m_bFilling = false;
    // Showing the stored selection is not a change of it, so the mark is cleared.
    m_pModel->m_bSelChanged = 0;
}

void CChanPageBase::SelectAll()
{
    m_bFilling = true;
    for (int r = 0; r < m_pList->topLevelItemCount(); ++r) {
        const int c = ChannelOfRow(r);
        m_pList->topLevelItem(r)->setSelected(c >= 0 && !m_pModel->Unavailable(uint32_t(c)));
    }
    m_bFilling = false;
    // With the signals muted, the model is updated once here instead of once per row.
    StoreSelection();
}

void CChanPageBase::SetModified()
{
    m_pSheet->SetModified(m_pModel->m_nMode == 0);
}

void CChanPageBase::OnSetActive()
{
    // The order matters: the stored selection can only be applied to rows that exist, and the
    // controls are set from the selection.
    Fill();
    RestoreSelection();
    UpdateControls();
}

bool CChanPageBase::OnKillActive()
{
    // A refusal returns before anything is stored, so the model's selection stays as it was.
    if (!CanLeave())
        return false;
    StoreSelection();
    return true;
}

QWidget* CChanPageBase::MakeSpin(const std::function<void(bool)>& step)
{
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    for (bool up : {true, false}) {
        auto* b = new QToolButton(w);
        b->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        // A held arrow keeps emitting clicked, so step runs once per repeat.
        b->setAutoRepeat(true);
        b->setFixedSize(18, 11);
        b->setObjectName(up ? QStringLiteral("up") : QStringLiteral("down"));
        connect(b, &QToolButton::clicked, w, [step, up] { step(up); });
        l->addWidget(b);
    }
    return w;
}

void CChanPageBase::ShowTriState(QCheckBox* box, int state)
{
    // Blocked so that showing a state doesn't pass for a change by the operator. The third state
    // is enabled only while the selection is mixed (state 2).
    const QSignalBlocker block(box);
    box->setTristate(state == 2);
    box->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
}
