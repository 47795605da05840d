/*
 * Lets the operator distribute windows over pages, with a tree of pages and their windows beside a
 * list of windows. Commands that alter pages change m_Model first and then have Rebuild make the
 * tree anew from it, so no tree item pointer may be kept across a command. A page is known by its
 * row in the tree, a window by the index stored in its item. OnInitDialog has to supply the window
 * order before the list can show anything. While m_bBuilding is set, OnItemChanged ignores item
 * changes, so a rebuild is not taken for a rename.
 */
#include "PageMan.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"
#include "views/ViewStrings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Holds the window's index in list rows and tree children, and -1 in page items.
constexpr int kWindowRole = Qt::UserRole;

} // namespace

CPageMan::CPageMan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("232"));
    setWindowTitle(zk::LoadString(prj::IDS_PAGE_MAN_TITLE));
    auto* layout = new QVBoxLayout(this);
    m_pMenu = new QMenuBar(this);
    m_pMenu->setObjectName(QStringLiteral("233"));
    layout->setMenuBar(m_pMenu);
    QMenu* page = m_pMenu->addMenu(zk::LoadString(prj::IDS_PAGE_MENU));
    // The command id is kept as the action's data, so an action can be identified without
    // comparing its menu text.
    page->addAction(zk::LoadString(prj::IDS_PAGE_ADD), this, &CPageMan::OnAddPage)->setData(prj::ID_PAGE_ADD);
    page->addAction(zk::LoadString(prj::IDS_PAGE_DELETE), this, &CPageMan::OnDeletePage)
        ->setData(prj::ID_PAGE_DELETE);
    page->addAction(zk::LoadString(prj::IDS_PAGE_RENAME), this, &CPageMan::OnRenamePage)
        ->setData(prj::ID_PAGE_RENAME);
    page->addAction(zk::LoadString(prj::IDS_PAGE_CLEAR), this, &CPageMan::OnClearPage)
        ->setData(prj::ID_PAGE_CLEAR);
    page->addAction(zk::LoadString(prj::IDS_PAGE_FILL), this, &CPageMan::OnFillPage)
        ->setData(prj::ID_PAGE_FILL);
    QMenu* window = m_pMenu->addMenu(zk::LoadString(prj::IDS_PAGE_WINDOW_MENU));
    window->addAction(zk::LoadString(prj::IDS_PAGE_ADD_WINDOW), this, &CPageMan::OnAddToPage)
        ->setData(prj::ID_PAGE_ADD_WINDOW);
    window->addAction(zk::LoadString(prj::IDS_PAGE_REMOVE_WINDOW), this, &CPageMan::OnRemoveFromPage)
        ->setData(prj::ID_PAGE_REMOVE_WINDOW);

    auto* body = new QHBoxLayout;
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("1433"));
    m_pTree->setHeaderHidden(true);
    // Double click is left out of the edit triggers because on a window item it removes the window
    // from its page.
    m_pTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The tree receives key presses before the dialog does, so the Delete key has to be caught by
    // a filter.
    m_pTree->installEventFilter(this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1105"));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    body->addWidget(m_pTree, 1);
    body->addWidget(m_pList, 1);
    layout->addLayout(body, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(zk::LoadString(viewstr::IDS_OK), QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("1"));
    buttons->addButton(zk::LoadString(viewstr::IDS_CANCEL), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    layout->addWidget(buttons);
    // Goes to this class's own accept, which may refuse to close; Cancel goes straight to QDialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &CPageMan::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTree, &QTreeWidget::itemChanged, this, &CPageMan::OnItemChanged);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Only window items have a parent, so a double click on a page removes nothing.
        if (item && item->parent())
            OnRemoveFromPage();
    });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnAddToPage(); });
    resize(640, 420);
}

void CPageMan::OnInitDialog(const std::vector<int>& order)
{
    m_arrOrder = order;
    Rebuild(-1);
}

void CPageMan::Rebuild(int selectPage)
{
    m_bBuilding = true;
    // Expansion is noted by row before the tree is cleared, for the rows that both the old tree
    // and the model have. A row beyond the old tree, such as a new page, starts collapsed.
    std::vector<char> expanded(size_t(m_Model.PageCount()), 0);
    for (int p = 0; p < m_pTree->topLevelItemCount() && p < m_Model.PageCount(); ++p)
        expanded[size_t(p)] = m_pTree->topLevelItem(p)->isExpanded() ? 1 : 0;
    m_pTree->clear();
    for (int p = 0; p < m_Model.PageCount(); ++p) {
        auto* item = new QTreeWidgetItem(QStringList(m_Model.PageName(p)));
        // Only page items become editable; window items keep the default flags, which do not allow
        // editing.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(0, kWindowRole, -1);
        for (int w : m_Model.WindowsOn(p)) {
            auto* child = new QTreeWidgetItem(QStringList(m_Model.Window(w).title));
            child->setData(0, kWindowRole, w);
            item->addChild(child);
        }
        m_pTree->addTopLevelItem(item);
        // Has to follow addTopLevelItem, since an item outside a tree has no view in which to
        // expand.
        item->setExpanded(p < int(expanded.size()) && expanded[size_t(p)]);
    }
    // The list keeps its rows and selection; only its texts change.
    if (m_pList->count() != int(m_arrOrder.size())) {
        m_pList->clear();
        for (int w : m_arrOrder) {
            auto* item = new QListWidgetItem(m_pList);
            item->setData(kWindowRole, w);
        }
    }
    int widest = 0;
    const QFontMetrics fm(m_pList->font());
    for (int row = 0; row < m_pList->count(); ++row) {
        QListWidgetItem* item = m_pList->item(row);
        item->setText(m_Model.ListText(item->data(kWindowRole).toInt()));
        widest = std::max(widest, fm.horizontalAdvance(item->text()));
    }
    // Leaves one average character and 8 pixels of room, up to 480: a widest text of 300 with an
    // average of 7 gives 315. Longer texts are reached with the scroll bar.
    m_pList->setMinimumWidth(std::min(widest + fm.averageCharWidth() + 8, 480));
    // With -1 no page is selected, and because the old items are gone the former selection is not
    // restored.
    if (selectPage >= 0 && selectPage < m_pTree->topLevelItemCount())
        m_pTree->setCurrentItem(m_pTree->topLevelItem(selectPage));
    m_bBuilding = false;
}

int CPageMan::CurrentPage() const
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item)
        return -1;
    // A selected window stands for its page, so the page commands also work from a window item.
    if (item->parent())
        item = item->parent();
    return m_pTree->indexOfTopLevelItem(item);
}

void CPageMan::SelectPage(int page)
{
    if (page >= 0 && page < m_pTree->topLevelItemCount())
        m_pTree->setCurrentItem(m_pTree->topLevelItem(page));
}

void CPageMan::SelectWindows(const std::vector<int>& windows)
{
    m_pList->clearSelection();
    for (int row = 0; row < m_pList->count(); ++row) {
        QListWidgetItem* item = m_pList->item(row);
        // Replaces the earlier selection; indexes without a row in the list are passed over.
        if (std::find(windows.begin(), windows.end(), item->data(kWindowRole).toInt()) != windows.end())
            item->setSelected(true);
    }
}

void CPageMan::SelectWindowItem(int page, int window)
{
    if (page < 0 || page >= m_pTree->topLevelItemCount())
        return;
    QTreeWidgetItem* p = m_pTree->topLevelItem(page);
    // If the page does not hold the window, the current item stays as it was.
    for (int i = 0; i < p->childCount(); ++i)
        if (p->child(i)->data(0, kWindowRole).toInt() == window)
            m_pTree->setCurrentItem(p->child(i));
}

void CPageMan::OnAddPage()
{
    const int page = m_Model.AddPage(QStringLiteral("-------"));
    Rebuild(page);
    // An editor is opened only in a visible dialog. It comes after Rebuild, because the item to
    // edit does not exist before.
    if (isVisible())
        m_pTree->editItem(m_pTree->topLevelItem(page));
}

void CPageMan::OnDeletePage()
{
    const int page = CurrentPage();
    if (page < 0)
        return;
    m_Model.DeletePage(page);
    // The page that moves up into the freed row is selected, or the new last one: deleting row 3
    // of four pages selects row 2. With no page left this is -1, which selects nothing.
    Rebuild(std::min(page, m_Model.PageCount() - 1));
}

void CPageMan::OnRenamePage()
{
    const int page = CurrentPage();
    // Only opens the editor; the new name reaches the model through OnItemChanged.
    if (page >= 0)
        m_pTree->editItem(m_pTree->topLevelItem(page));
}

void CPageMan::OnClearPage()
{
    const int page = CurrentPage();
    if (page < 0)
        return;
    m_Model.ClearPage(page);
    Rebuild(page);
}

void CPageMan::OnFillPage()
{
    const int page = CurrentPage();
    if (page < 0)
        return;
    m_Model.FillPage(page);
    Rebuild(page);
    // Comes after Rebuild, which would otherwise restore the page's earlier collapsed state.
    m_pTree->topLevelItem(page)->setExpanded(true);
}

void CPageMan::OnAddToPage()
{
    const int page = CurrentPage();
    if (page < 0)
        return;
    std::vector<int> windows;
    for (QListWidgetItem* item : m_pList->selectedItems())
        windows.push_back(item->data(kWindowRole).toInt());
    // Without a selected window nothing is rebuilt, and the page is not expanded.
    if (windows.empty())
        return;
    m_Model.AddToPage(page, windows);
    Rebuild(page);
    m_pTree->topLevelItem(page)->setExpanded(true);
}

void CPageMan::OnRemoveFromPage()
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item || !item->parent())
        return;
    // The page and the window's index are read from the item first, because Rebuild deletes it.
    const int page = m_pTree->indexOfTopLevelItem(item->parent());
    m_Model.RemoveFromPage(page, item->data(0, kWindowRole).toInt());
    Rebuild(page);
    m_pTree->topLevelItem(page)->setExpanded(true);
}

void CPageMan::OnItemChanged(QTreeWidgetItem* item)
{
    if (m_bBuilding || !item || item->parent())
        return;
    const int page = m_pTree->indexOfTopLevelItem(item);
    // An edit that ends with the same text needs neither a rename nor a rebuild.
    if (item->text(0) == m_Model.PageName(page))
        return;
    m_Model.RenamePage(page, item->text(0));
    // Rebuilt after the editor has closed.
    QMetaObject::invokeMethod(this, [this, page] { Rebuild(page); }, Qt::QueuedConnection);
}

bool CPageMan::IsEditing() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The label editor is a widget inside the tree, so focus on a descendant, but not on the tree
    // itself, means that a label is being edited.
    return focus && focus != m_pTree && m_pTree->isAncestorOf(focus);
}

bool CPageMan::eventFilter(QObject* watched, QEvent* event)
{
    // During a label edit the key is left to the editor, where it deletes text and not a page.
    if (watched == m_pTree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && !IsEditing()) {
        QTreeWidgetItem* item = m_pTree->currentItem();
        if (item && item->parent())
            OnRemoveFromPage();
        else if (item)
            OnDeletePage();
        // The key counts as handled even when no item is current.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CPageMan::accept()
{
    // An open label edit ends first; the dialog stays.
    if (IsEditing()) {
        // The editor commits its text when it loses the focus.
        m_pTree->setFocus();
        // A second OK is needed to close, by which time the new name is in the model.
        return;
    }
    // At least one page is required; Cancel remains possible without any.
    if (m_Model.PageCount() == 0) {
        platform::MessageBox(zk::LoadString(prj::IDS_NO_PAGES), zk::LoadString(prj::IDS_PAGE_MAN_TITLE),
                             MB_OK | MB_ICONWARNING);
        return;
    }
    QDialog::accept();
}
