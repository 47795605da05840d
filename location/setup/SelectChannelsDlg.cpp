/*
 * Lets the user split sensor points between a selected and an available list. The arrays
 * m_aSelected and m_aAvail hold the real state, and the two widgets are views rebuilt from them
 * after each change. Each row carries the array index of its point, because the widgets sort by
 * text and row numbers say nothing about array positions. OK may refuse the selection, depending
 * on the system and controller version.
 */
#include "SelectChannelsDlg.h"

#include "SetupEnv.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace locsetup;

namespace
{
} // namespace

CSelectChannelsDlg::CSelectChannelsDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto listBox = [this](int boxId, int listId) {
        auto* box = Add(boxId, new QGroupBox(this));
        auto* list = Add(listId, new QListWidget(box));
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(150, 220);
        (new QVBoxLayout(box))->addWidget(list);
        return std::pair{box, list};
    };
    auto [selBox, sel] = listBox(28023, 1105);
    auto [availBox, avail] = listBox(28025, 1106);
    m_pSelList = sel;
    m_pAvailList = avail;
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    auto button = [this, buttons](int id, const QString& text, void (CSelectChannelsDlg::*slot)()) {
        auto* b = Add(id, new QPushButton(text, this));
        // Keeps Enter from pressing one of these buttons when the user means OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(1132, QStringLiteral("<----"), &CSelectChannelsDlg::OnAdd);
    button(1134, QStringLiteral("---->"), &CSelectChannelsDlg::OnRemove);
    button(1133, QString(), &CSelectChannelsDlg::OnAddAll);
    button(1135, QString(), &CSelectChannelsDlg::OnRemoveAll);
    buttons->addStretch(1);
    lists->addWidget(selBox);
    lists->addLayout(buttons);
    lists->addWidget(availBox);
    top->addLayout(lists);
    top->addWidget(MakeOkCancel());
    // A double click runs the same slot as the button, so it moves every highlighted row, not just
    // the one clicked.
    connect(m_pAvailList, &QListWidget::itemDoubleClicked, this, &CSelectChannelsDlg::OnAdd);
    connect(m_pSelList, &QListWidget::itemDoubleClicked, this, &CSelectChannelsDlg::OnRemove);
}

// Both arrays must be set before this runs, as the lists are filled from them here.
void CSelectChannelsDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_SEL_CAPTION));
    SetText(28023, zk::LoadString(IDS_SEL_SELECTED));
    SetText(28025, zk::LoadString(IDS_SEL_AVAILABLE));
    SetText(1133, zk::LoadString(IDS_SEL_ALL_IN));
    SetText(1135, zk::LoadString(IDS_SEL_ALL_OUT));
    Fill(m_pSelList, m_aSelected);
    Fill(m_pAvailList, m_aAvail);
}

// The stored indexes are valid only for the array as it is now, so a method that changes an array
// has to call Fill again before the rows are next used.
void CSelectChannelsDlg::Fill(QListWidget* list, const std::vector<CLocalPoint>& points)
{
    list->clear();
    for (size_t i = 0; i < points.size(); ++i) {
        auto* item = new QListWidgetItem(SetupEnv().ChanName(uint32_t(points[i].nChannel)));
        item->setData(Qt::UserRole, qulonglong(i));
        list->addItem(item);
    }
}

// Walks the rows in display order, so both the moved points and the ones left behind end up in
// that order. If from holds B, A, C and the list shows A, B, C with B highlighted, B is appended
// to the other array and from becomes A, C.
void CSelectChannelsDlg::Move(QListWidget* list, std::vector<CLocalPoint>& from, std::vector<CLocalPoint>& to)
{
    if (list->count() == 0)
        return;
    std::vector<CLocalPoint> kept;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        const size_t i = size_t(item->data(Qt::UserRole).toULongLong());
        if (i < from.size())
            (item->isSelected() ? to : kept).push_back(from[i]);
    }
    // Replaced only after the loop, since the row indexes refer to the old contents.
    from = std::move(kept);
    Fill(m_pSelList, m_aSelected);
    Fill(m_pAvailList, m_aAvail);
}

void CSelectChannelsDlg::OnAdd()
{
    Move(m_pAvailList, m_aAvail, m_aSelected);
}

void CSelectChannelsDlg::OnRemove()
{
    Move(m_pSelList, m_aSelected, m_aAvail);
}

void CSelectChannelsDlg::OnAddAll()
{
    m_aSelected.insert(m_aSelected.end(), m_aAvail.begin(), m_aAvail.end());
    m_aAvail.clear();
    Fill(m_pSelList, m_aSelected);
    Fill(m_pAvailList, m_aAvail);
}

void CSelectChannelsDlg::OnRemoveAll()
{
    m_aAvail.insert(m_aAvail.end(), m_aSelected.begin(), m_aSelected.end());
    m_aSelected.clear();
    Fill(m_pSelList, m_aSelected);
    Fill(m_pAvailList, m_aAvail);
}

void CSelectChannelsDlg::OnOK()
{
    const CSetupEnv& env = SetupEnv();
    // On these systems all selected channels must belong to one board, so each pair is compared.
    // The first mismatch is reported and the dialog stays open; with fewer than two points there
    // is no pair and OK succeeds.
    if (env.SystemType() < 2 && env.ContrVersion() < CSetupEnv::ANY_LINES_VERSION) {
        for (size_t a = 0; a < m_aSelected.size(); ++a)
            for (size_t b = a + 1; b < m_aSelected.size(); ++b)
                if (!env.IsBoardEqual(uint32_t(m_aSelected[a].nChannel), uint32_t(m_aSelected[b].nChannel))) {
                    platform::MessageBox(zk::LoadString(locsetup::IDS_OTHER_LINES),
                                         zk::LoadString(locsetup::IDS_INPUT_ERROR), MB_OK | MB_ICONWARNING);
                    return;
                }
    }
    accept();
}
