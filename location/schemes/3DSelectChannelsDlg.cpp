/*
 * Lets the user split sensor records between two vectors, with one sorted list widget showing
 * each. The vectors are the real state: the four move handlers change them and then refill both
 * widgets, whose items carry the index of their record. Filling waits for the first show, so a
 * caller can set the arrays after construction. OnOK may refuse a selection that mixes lines, and
 * otherwise sorts it and closes.
 */
#include "3DSelectChannelsDlg.h"

#include "SchemeStrings.h"

#include "common/ModuleStrings.h"
#include "kernel/Kernel.h"
#include "platform/MsgBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace schemes;

// The two functions hold a reference to the kernel, so it must outlive this object and every copy
// of it. The version is read once, here.
S3DSelectChannelsEnv S3DSelectChannelsEnv::FromKernel(CKernel& kernel)
{
    S3DSelectChannelsEnv env;
    env.chanName = [&kernel](uint32_t ch) { return kernel.H_GetChanString(ch, 0, 1, -1); };
    env.isBoardEqual = [&kernel](uint32_t a, uint32_t b) { return kernel.H_IsBoardEqual(a, b) != 0; };
    env.contrVersion = kernel.GetContrVersion();
    return env;
}

C3DSelectChannelsDlg::C3DSelectChannelsDlg(S3DSelectChannelsEnv env, QWidget* parent)
    : QDialog(parent), m_Env(std::move(env))
{
    auto* top = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    auto listBox = [this](QGroupBox* box) {
        auto* list = new QListWidget(box);
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(150, 220);
        auto* l = new QVBoxLayout(box);
        l->addWidget(list);
        return list;
    };
    auto* selected = new QGroupBox(zk::LoadString(IDS_SEL_SELECTED), this);
    auto* available = new QGroupBox(zk::LoadString(IDS_SEL_AVAILABLE), this);
    m_lbSelected = listBox(selected);
    m_lbAvailable = listBox(available);
    connect(m_lbSelected, &QListWidget::itemDoubleClicked, this, &C3DSelectChannelsDlg::OnRemove);
    connect(m_lbAvailable, &QListWidget::itemDoubleClicked, this, &C3DSelectChannelsDlg::OnAdd);

    auto* buttons = new QVBoxLayout;
    auto button = [this, buttons](const QString& text, void (C3DSelectChannelsDlg::*slot)()) {
        auto* b = new QPushButton(text, this);
        // Keeps Enter on the OK button even when one of these buttons has the focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch(1);
    m_btnAdd = button(QStringLiteral("<----"), &C3DSelectChannelsDlg::OnAdd);
    m_btnRemove = button(QStringLiteral("---->"), &C3DSelectChannelsDlg::OnRemove);
    buttons->addSpacing(12);
    m_btnAddAll = button(zk::LoadString(IDS_SEL_ALL_IN), &C3DSelectChannelsDlg::OnAddAll);
    m_btnRemoveAll = button(zk::LoadString(IDS_SEL_ALL_OUT), &C3DSelectChannelsDlg::OnRemoveAll);
    buttons->addStretch(1);

    lists->addWidget(selected, 0, 0);
    lists->addLayout(buttons, 0, 1);
    lists->addWidget(available, 0, 2);
    top->addLayout(lists);

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(zk::LoadString(IDS_OK), QDialogButtonBox::AcceptRole);
    box->addButton(zk::LoadString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    top->addWidget(box);
    connect(ok, &QPushButton::clicked, this, &C3DSelectChannelsDlg::OnOK);
    // Cancel does not undo moves already made in the two arrays, so a caller must disregard both
    // unless the dialog was accepted.
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void C3DSelectChannelsDlg::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once; the flag keeps a later show from resetting the caption
    // and refilling the lists.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void C3DSelectChannelsDlg::OnInitDialog()
{
    setWindowTitle(zk::LoadString(IDS_SEL_CAPTION));
    FillLists();
}

void C3DSelectChannelsDlg::FillList(QListWidget* list, const std::vector<CLocalPoint3D>& records)
{
    list->clear();
    const QString format = zk::LoadString(IDS_ITEM);
    for (size_t i = 0; i < records.size(); ++i) {
        const QString name = m_Env.chanName ? m_Env.chanName(uint32_t(records[i].nChannel)) : QString();
        // replace() changes the string in place, so it works on a copy and the format stays intact
        // for the next record.
        auto* item = new QListWidgetItem(QString(format).replace(QStringLiteral("%s"), name));
        // The widget sorts by text, so a row says nothing about the vector position. With records
        // named B, A, row 0 shows A and carries index 1.
        item->setData(Qt::UserRole, qulonglong(i));
        list->addItem(item);
    }
}

void C3DSelectChannelsDlg::FillLists()
{
    FillList(m_lbSelected, m_arrSelected);
    FillList(m_lbAvailable, m_arrAvailable);
}

// Walks the rows as shown and looks each record up by its stored index. With from = {C, A, B} and
// B highlighted, to gains B and from becomes {A, C}.
void C3DSelectChannelsDlg::MoveHighlighted(QListWidget* list, std::vector<CLocalPoint3D>& from,
                                           std::vector<CLocalPoint3D>& to)
{
    if (list->count() == 0)
        return;
    std::vector<CLocalPoint3D> kept;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        const size_t index = size_t(item->data(Qt::UserRole).toULongLong());
        if (index >= from.size())
            continue;
        (item->isSelected() ? to : kept).push_back(from[index]);
    }
    // Replaced only after the loop, because the stored indexes refer to the old contents. The
    // refill that follows renews them.
    from = std::move(kept);
    FillLists();
}

// Appends in vector order, not in the order shown; from and to must be different vectors.
void C3DSelectChannelsDlg::MoveAll(std::vector<CLocalPoint3D>& from, std::vector<CLocalPoint3D>& to)
{
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
    FillLists();
}

void C3DSelectChannelsDlg::OnAdd()
{
    MoveHighlighted(m_lbAvailable, m_arrAvailable, m_arrSelected);
}

void C3DSelectChannelsDlg::OnRemove()
{
    MoveHighlighted(m_lbSelected, m_arrSelected, m_arrAvailable);
}

void C3DSelectChannelsDlg::OnAddAll()
{
    MoveAll(m_arrAvailable, m_arrSelected);
}

void C3DSelectChannelsDlg::OnRemoveAll()
{
    MoveAll(m_arrSelected, m_arrAvailable);
}

void C3DSelectChannelsDlg::OnOK()
{
    // The version that equals ANY_LINES_VERSION already skips the check, and so does an
    // environment without isBoardEqual.
    if (m_Env.contrVersion < ANY_LINES_VERSION && m_Env.isBoardEqual) {
        // Compares each channel with all before it: three channels give the pairs (1,0), (2,0),
        // (2,1). An empty or single selection passes.
        for (size_t i = 1; i < m_arrSelected.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                if (!m_Env.isBoardEqual(uint32_t(m_arrSelected[i].nChannel),
                                        uint32_t(m_arrSelected[j].nChannel))) {
                    platform::MessageBox(zk::LoadString(IDS_OTHER_LINES), zk::LoadString(IDS_INPUT_ERROR),
                                         MB_OK | MB_ICONWARNING);
                    return;
                }
            }
        }
    }
    // By channel number; records of one channel keep their order.
    std::stable_sort(m_arrSelected.begin(), m_arrSelected.end(),
                     [](const CLocalPoint3D& a, const CLocalPoint3D& b) {
                         // The cast makes a negative channel number compare as a very large one,
                         // so it sorts last.
                         return uint32_t(a.nChannel) < uint32_t(b.nChannel);
                     });
    accept();
}
