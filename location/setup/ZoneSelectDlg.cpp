/*
 * Keeps the vectors of zones and the two sorted lists that show them in step. Sorting parts a
 * row's number from its zone's place in the vector, so each row carries that place as its user
 * data. A move changes the vectors and counts and then refills the lists, which renews the stored
 * places. m_bTriads decides whether the triads or the quads take part. The points, zones and
 * counts must be set before OnInitDialog, which builds both lists from them.
 */
#include "ZoneSelectDlg.h"

#include "SetupEnv.h"
#include "SetupStrings.h"

#include "common/ModuleStrings.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace locsetup;

namespace
{
} // namespace

CZoneSelectDlg::CZoneSelectDlg(QWidget* parent) : CIdDialog(parent)
{
    auto* top = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto listBox = [this](int boxId, int listId) {
        auto* box = Add(boxId, new QGroupBox(this));
        auto* list = Add(listId, new QListWidget(box));
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setMinimumSize(220, 260);
        (new QVBoxLayout(box))->addWidget(list);
        return std::pair{box, list};
    };
    auto [existBox, exist] = listBox(28009, 1105);
    auto [allowedBox, allowed] = listBox(28010, 1106);
    m_pExistList = exist;
    m_pAllowedList = allowed;
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    auto button = [this, buttons](int id, const QString& text, void (CZoneSelectDlg::*slot)()) {
        auto* b = Add(id, new QPushButton(text, this));
        // Otherwise Enter in the dialog could press a moving button instead of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(1132, QStringLiteral("<----"), &CZoneSelectDlg::OnAdd);
    button(1134, QStringLiteral("---->"), &CZoneSelectDlg::OnRemove);
    // This button and 1135 get their texts in OnInitDialog.
    button(1133, QString(), &CZoneSelectDlg::OnAddAll);
    button(1135, QString(), &CZoneSelectDlg::OnRemoveAll);
    buttons->addStretch(1);
    lists->addWidget(existBox);
    lists->addLayout(buttons);
    lists->addWidget(allowedBox);
    top->addLayout(lists);
    top->addWidget(MakeOkCancel());
    // A double click makes its row the current one, so the slots, which work on the current row,
    // move the zone that was clicked.
    connect(m_pAllowedList, &QListWidget::itemDoubleClicked, this, &CZoneSelectDlg::OnAdd);
    connect(m_pExistList, &QListWidget::itemDoubleClicked, this, &CZoneSelectDlg::OnRemove);
}

// Kind 2 goes by the image number for a zone on one side, else by whether the point lies below
// boundary b. In kind 3 the triad points from b on form two runs of n - 1, each numbered from 1,
// and the points after them get 1. With b = 10 and n = 4, points 10 to 12 give 1 to 3, points 13
// to 15 give 1 to 3 again, and point 16 gives 1.
int CZoneSelectDlg::PointSuffix(int kind, bool triads, int k, int c, int b, int n, bool oneSide)
{
    switch (kind) {
    case 2:
        if (oneSide)
            return (c == 3 || c == 4) ? 0 : 2;
        return k < b ? 0 : 1;
    case 3:
        if (k < b)
            return 0;
        if (!triads || n == 0)
            return 1;
        if (k >= b + 2 * (n - 1))
            return 1;
        if (k >= b + n - 1)
            return k - b - n + 2;
        return k - b + 1;
    case 4: return 0;
    default: return c;
    }
}

QString CZoneSelectDlg::PointName(int k, bool oneSide) const
{
    // A zone that refers to a point outside the vector still gets a readable name, with "?" in
    // that place.
    if (k < 0 || size_t(k) >= m_aPoints.size())
        return QStringLiteral("?");
    const CLocalPoint& p = m_aPoints[size_t(k)];
    const int suffix = PointSuffix(m_nSchemeKind, m_bTriads != 0, k, p.nImage, m_nBoundary, m_nSuffixRun, oneSide);
    // A negative suffix would turn into a huge number when made unsigned, so it counts as 0.
    return SetupEnv().ChanName(uint32_t(p.nChannel), uint32_t(std::max(suffix, 0)));
}

QString CZoneSelectDlg::TriadName(const CTriad& t) const
{
    // The side matters to kind 2 alone. Without a function to ask, the zone counts as not on one
    // side; calling an empty std::function would throw.
    const bool side = m_nSchemeKind == 2 && m_fnTriadOnOneSide && m_fnTriadOnOneSide(t);
    return QStringLiteral("%1 + %2 + %3")
        .arg(PointName(t.nPoint[0], side), PointName(t.nPoint[1], side), PointName(t.nPoint[2], side));
}

QString CZoneSelectDlg::QuadName(const CQuad& q) const
{
    const bool side = m_nSchemeKind == 2 && m_fnQuadOnOneSide && m_fnQuadOnOneSide(q);
    return QStringLiteral("%1 + %2 + %3 + %4")
        .arg(PointName(q.nPoint[0], side), PointName(q.nPoint[1], side), PointName(q.nPoint[2], side),
             PointName(q.nPoint[3], side));
}

void CZoneSelectDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_ZSEL_CAPTION));
    SetText(28009, zk::LoadString(IDS_ZSEL_EXIST));
    SetText(28010, zk::LoadString(IDS_ZSEL_ALLOWED));
    SetText(1133, zk::LoadString(IDS_ZSEL_ALL_IN));
    SetText(1135, zk::LoadString(IDS_ZSEL_ALL_OUT));
    // Row 0 is asked for in both lists; the fill turns it into no selection where a list is empty.
    m_nExistSel = 0;
    m_nAllowedSel = 0;
    FillExist();
    FillAllowed();
}

void CZoneSelectDlg::FillExist()
{
    m_pExistList->clear();
    // The count, not the vector's size, bounds the loop, so m_nZones must not exceed the size of
    // the vector in use.
    for (int i = 0; i < m_nZones; ++i) {
        const QString name = m_bTriads ? TriadName(m_aTriads[size_t(i)]) : QuadName(m_aQuads[size_t(i)]);
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, i);
        m_pExistList->addItem(item);
    }
    // A remembered row that the refilled list no longer has becomes -1, no current row.
    m_pExistList->setCurrentRow(m_nExistSel >= 0 && m_nExistSel < m_pExistList->count() ? m_nExistSel : -1);
}

void CZoneSelectDlg::FillAllowed()
{
    m_pAllowedList->clear();
    for (int i = 0; i < m_nAllowed; ++i) {
        const QString name =
            m_bTriads ? TriadName(m_aAllowedTriads[size_t(i)]) : QuadName(m_aAllowedQuads[size_t(i)]);
        auto* item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, i);
        m_pAllowedList->addItem(item);
    }
    m_pAllowedList->setCurrentRow(m_nAllowedSel >= 0 && m_nAllowedSel < m_pAllowedList->count() ? m_nAllowedSel
                                                                                                  : -1);
}

// Moves the zone of the list's current row to the end of the other vector. The target list is
// refilled first, then the source; the source refill deletes item, so its row and index are read
// beforehand.
template <typename Z>
void CZoneSelectDlg::MoveOne(QListWidget* list, std::vector<Z>& from, std::vector<Z>& to, bool toExist)
{
    QListWidgetItem* item = list->currentItem();
    // A row can be current without being selected; such a row is not moved.
    if (!item || !item->isSelected())
        return;
    const int p = list->row(item);
    const int i = item->data(Qt::UserRole).toInt();
    if (i < 0 || size_t(i) >= from.size())
        return;
    const int fromCount = int(from.size());
    to.push_back(from[size_t(i)]);
    QListWidget* other = toExist ? m_pExistList : m_pAllowedList;
    int32_t& otherSel = toExist ? m_nExistSel : m_nAllowedSel;
    int32_t& ownSel = toExist ? m_nAllowedSel : m_nExistSel;
    (toExist ? m_nZones : m_nAllowed) += 1;
    // Read before the refill, which clears the list and with it the current row.
    otherSel = other->currentRow() >= 0 ? other->currentRow() : 0;
    toExist ? FillExist() : FillAllowed();
    // The zones behind the erased one move down by one, so the indexes stored in this list's rows
    // hold again only after the refill below.
    from.erase(from.begin() + i);
    (toExist ? m_nAllowed : m_nZones) -= 1;
    // The mark goes to the row above the moved one: moving row 2 of four leaves row 1 current,
    // moving row 0 leaves row 0, and moving the only zone leaves none.
    ownSel = fromCount == 1 ? -1 : p > 0 ? p - 1 : 0;
    toExist ? FillAllowed() : FillExist();
}

template <typename Z>
void CZoneSelectDlg::MoveAll(QListWidget* list, std::vector<Z>& from, std::vector<Z>& to, bool toExist)
{
    // Going by rows, not by the vector, appends the zones in the sorted order that the list shows.
    for (int row = 0; row < list->count(); ++row) {
        const int i = list->item(row)->data(Qt::UserRole).toInt();
        if (i >= 0 && size_t(i) < from.size())
            to.push_back(from[size_t(i)]);
    }
    from.clear();
    // Both counts are taken from the vectors after the move, so they agree with them whatever they
    // were before.
    m_nZones = int32_t(toExist ? to.size() : from.size());
    m_nAllowed = int32_t(toExist ? from.size() : to.size());
    QListWidget* other = toExist ? m_pExistList : m_pAllowedList;
    (toExist ? m_nExistSel : m_nAllowedSel) = other->currentRow() >= 0 ? other->currentRow() : 0;
    (toExist ? m_nAllowedSel : m_nExistSel) = -1;
    FillExist();
    FillAllowed();
}

void CZoneSelectDlg::OnAdd()
{
    if (m_bTriads)
        MoveOne(m_pAllowedList, m_aAllowedTriads, m_aTriads, true);
    else
        MoveOne(m_pAllowedList, m_aAllowedQuads, m_aQuads, true);
}

void CZoneSelectDlg::OnRemove()
{
    if (m_bTriads)
        MoveOne(m_pExistList, m_aTriads, m_aAllowedTriads, false);
    else
        MoveOne(m_pExistList, m_aQuads, m_aAllowedQuads, false);
}

void CZoneSelectDlg::OnAddAll()
{
    if (m_bTriads)
        MoveAll(m_pAllowedList, m_aAllowedTriads, m_aTriads, true);
    else
        MoveAll(m_pAllowedList, m_aAllowedQuads, m_aQuads, true);
}

void CZoneSelectDlg::OnRemoveAll()
{
    if (m_bTriads)
        MoveAll(m_pExistList, m_aTriads, m_aAllowedTriads, false);
    else
        MoveAll(m_pExistList, m_aQuads, m_aAllowedQuads, false);
}
