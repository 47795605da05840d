/*
 * Keeps the open project's files in a tree and turns clicks on it into commands on those files. An
 * item's text is its whole identity: categories are recognised by comparing it with the category
 * texts, parents are looked up by it, and a file's kind is read from its extension. LoadTree fills
 * the tree from the records of a project file, AddFile extends it, and SaveTree walks it back into
 * records. The commands work on the tree's current item, so the context menu and the double click
 * set that item first. Opening and choosing files go through the callbacks in m_Host, and a
 * command whose callback is not set does nothing.
 */
#include "ProjectWnd.h"

#include "DeskStrings.h"

#include "calibration/ClbStrings.h"
#include "common/ModuleStrings.h"
#include "common/TextField.h"
#include "datafiles/FilterStrings.h"
#include "location/LocStrings.h"
#include "views/ViewStrings.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// String ids of one category; CategoryText cuts the tree text out of the filter string, so there
// is no separate id for it.
struct Category {
    uint32_t filter;
    uint32_t extension; // 0: "csv"
};
// Indexed by Kind: KindOf casts the position found here straight to Kind and Offer switches on it,
// so the rows have to stay in the order of the enumerators.
constexpr Category kCategoryTable[CProjectWnd::kCategories] = {
    {zk::ids::IDS_DATA_SAVE_FILTER, zk::ids::IDS_DATA_EXT},
    {zk::ids::IDS_SDO_FILTER, zk::ids::IDS_SDO_EXT},
    {zk::locstr::LFG_FILTER, zk::locstr::LFG_EXT},
    {clbrun::IDS_VFG_FILTER, clbrun::IDS_VFG_EXT},
    {viewstr::IDS_LINE_FILTER, 0},
    {desk::IDS_CFG_FILTER, desk::IDS_CFG_EXT},
};

// Depth-first from item through its children, then its following siblings.
QTreeWidgetItem* FindFrom(QTreeWidgetItem* item, const QString& text)
{
    // The loop moves along the siblings of the start item and never climbs to its parent's
    // siblings. Started at the first top-level item it covers the whole tree; started at a nested
    // item it stays among that item and its later siblings, with their descendants.
    for (; item; ) {
        if (item->text(0) == text)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem* found = FindFrom(item->child(i), text))
                return found;
        QTreeWidgetItem* parent = item->parent();
        const int next = parent ? parent->indexOfChild(item) + 1 : item->treeWidget()->indexOfTopLevelItem(item) + 1;
        // Past the last sibling the item becomes null, which ends the loop; a top-level item has
        // no parent, so its siblings are taken from the tree widget.
        item = parent ? (next < parent->childCount() ? parent->child(next) : nullptr)
                      : item->treeWidget()->topLevelItem(next);
    }
    return nullptr;
}

// Writes an item before its children, the order LoadTree depends on when it looks up a parent by
// its text.
void Walk(QTreeWidgetItem* item, std::vector<TAGProjectTreeRec>* out)
{
    // An empty parent text marks a top-level item.
    out->push_back(CProjectFile::MakeRecord(item->parent() ? item->parent()->text(0) : QString(), item->text(0)));
    for (int i = 0; i < item->childCount(); ++i)
        Walk(item->child(i), out);
}

} // namespace

CProjectWnd::CProjectWnd(SHost host, QWidget* parent) : QDialog(parent), m_Host(std::move(host))
{
    setObjectName(QStringLiteral("257"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("1466"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setRootIsDecorated(true);
    m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_pTree);
    resize(320, 360);
    connect(m_pTree, &QTreeWidget::customContextMenuRequested, this, &CProjectWnd::OnContextMenu);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // OnEdit works on the current item, so the double-clicked one is made current first.
        m_pTree->setCurrentItem(item);
        OnEdit();
    });
}

// A filter such as "Lines (*.csv)" gives "Lines ", with the blank before the parenthesis kept.
// CategoryOf compares against exactly this text, so an item without that blank would not count as
// a category.
QString CProjectWnd::CategoryText(int category)
{
    if (category < 0 || category >= kCategories)
        return QString();
    const QString filter = zk::LoadString(kCategoryTable[category].filter);
    const qsizetype paren = filter.indexOf(QLatin1Char('('));
    return paren < 0 ? filter : filter.left(paren);
}

QString CProjectWnd::CategoryFilter(int category)
{
    return category < 0 || category >= kCategories ? QString() : zk::LoadString(kCategoryTable[category].filter);
}

QString CProjectWnd::CategoryExtension(int category)
{
    if (category < 0 || category >= kCategories)
        return QString();
    // Extension id 0 stands for the fixed "csv"; no string is loaded for it.
    return kCategoryTable[category].extension ? zk::LoadString(kCategoryTable[category].extension)
                                           : QStringLiteral("csv");
}

// Tries the extensions in table order and the first match wins, so an extension shared by two
// categories would go to the earlier one. The dot is part of the comparison: "xcsv" does not match
// "csv", and neither does "x.CSV".
CProjectWnd::Kind CProjectWnd::KindOf(const QString& file)
{
    for (int c = 0; c < kCategories; ++c)
        if (file.endsWith(QLatin1Char('.') + CategoryExtension(c), Qt::CaseSensitive))
            return Kind(c);
    return kNone;
}

// Gives -1 for any text that is not exactly a category's, which is how OnDelete and OnInsert tell
// files from categories.
int CProjectWnd::CategoryOf(const QString& text)
{
    for (int c = 0; c < kCategories; ++c)
        if (text == CategoryText(c))
            return c;
    return -1;
}

// Null when the tree is empty or nothing matches.
QTreeWidgetItem* CProjectWnd::FindItem(const QString& text, QTreeWidgetItem* start) const
{
    if (!start)
        start = m_pTree->topLevelItem(0);
    return start ? FindFrom(start, text) : nullptr;
}

QTreeWidgetItem* CProjectWnd::GetTopItem(QTreeWidgetItem* item)
{
    while (item && item->parent())
        item = item->parent();
    return item;
}

// The parent is found by text, and with no match the file becomes a top-level item.
void CProjectWnd::AddFile(const QString& path, const QString& parentText)
{
    QTreeWidgetItem* parent = parentText.isEmpty() ? nullptr : FindItem(parentText);
    // A file in the project folder goes by its bare name.
    QString text = path;
    const QFileInfo info(path);
    // Both folders are cleaned before the comparison because m_strFolder ends in a separator and
    // absolutePath does not. With the folder "/p/job/" the path "/P/Job/a.csv" becomes "a.csv"; a
    // file in a subfolder keeps its full path, and a relative path stays as given.
    if (!m_strFolder.isEmpty() && info.isAbsolute() &&
        QDir::cleanPath(info.absolutePath()).compare(QDir::cleanPath(m_strFolder), Qt::CaseInsensitive) == 0)
        text = info.fileName();
    // The search covers the whole tree, not just the parent, so a file already listed under one
    // category is not added under another.
    if (FindItem(text))
        return;
    auto* item = new QTreeWidgetItem(QStringList(text));
    if (parent) {
        parent->addChild(item);
        parent->setExpanded(true);
    } else {
        m_pTree->addTopLevelItem(item);
    }
}

// Counts the category items as well as the files.
int CProjectWnd::ItemCount() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it)
        ++n;
    return n;
}

std::vector<TAGProjectTreeRec> CProjectWnd::SaveTree() const
{
    std::vector<TAGProjectTreeRec> out;
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        Walk(m_pTree->topLevelItem(i), &out);
    return out;
}

// Replaces the whole tree. Texts are taken over as stored: unlike in AddFile, paths are not
// shortened and duplicates are not looked for.
void CProjectWnd::LoadTree(const QString& name, const QString& folder, const std::vector<TAGProjectTreeRec>& records)
{
    m_pTree->clear();
    setWindowTitle(name + QStringLiteral(" - ") + folder);
    // Cleaning strips a trailing separator if there is one, so exactly one is put back whichever
    // way the folder was passed.
    m_strFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder) + QLatin1Char('/');
    for (const TAGProjectTreeRec& r : records) {
        const QString parentText = CopyAnsiToWide(r.szParent, int(sizeof r.szParent), 260);
        const QString text = CopyAnsiToWide(r.szText, int(sizeof r.szText), 260);
        // Only items already inserted can be found, so a parent's record must come before its
        // children's; a record whose parent is not found goes to the top level.
        QTreeWidgetItem* parent = parentText.isEmpty() ? nullptr : FindItem(parentText);
        auto* item = new QTreeWidgetItem(QStringList(text));
        if (parent)
            parent->addChild(item);
        else
            m_pTree->addTopLevelItem(item);
    }
}

// A top-level item can only take insertions, and a nested one can be removed. Whether it can be
// opened or edited depends on the category at the top of its branch, not on the file's extension.
CProjectWnd::SOffer CProjectWnd::Offer(QTreeWidgetItem* item)
{
    SOffer o;
    if (!item)
        return o;
    if (!item->parent()) {
        o.insert = true;
        return o;
    }
    o.remove = true;
    switch (CategoryOf(GetTopItem(item)->text(0))) {
    case kData:
    case kLocation:
    case kVelocity:
    case kLines:
        o.open = o.edit = true;
        break;
    case kSdo:
    case kConfig:
        o.open = true;
        break;
    // Below a top-level item that is no known category, removal is all that is offered.
    default:
        break;
    }
    return o;
}

// Here the kind comes from the extension, not from the category the file sits under; a file whose
// extension matches no category is ignored.
void CProjectWnd::OpenSelected(int edit)
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item || !m_Host.open)
        return;
    const QString file = item->text(0);
    const Kind kind = KindOf(file);
    if (kind == kNone)
        return;
    // A bare name resolves in the project folder.
    if (!m_strFolder.isEmpty())
        QDir::setCurrent(m_strFolder);
    m_Host.open(kind, file, edit);
}

void CProjectWnd::OnOpen()
{
    OpenSelected(0);
}

void CProjectWnd::OnEdit()
{
    OpenSelected(1);
}

void CProjectWnd::OnInsert()
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item)
        return;
    const int category = CategoryOf(item->text(0));
    if (category < 0 || !m_Host.chooseFile)
        return;
    // The table holds 0 for the lines category, so its dialog extension comes from a string of its
    // own.
    const QString extension =
        category == kLines ? zk::LoadString(viewstr::IDS_LINE_EXT) : CategoryExtension(category);
    const QString path = m_Host.chooseFile(CategoryFilter(category), extension);
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        AddFile(path, item->text(0));
}

void CProjectWnd::OnDelete()
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    // Categories must survive, since OnInsert needs them as parents.
    if (!item || CategoryOf(item->text(0)) >= 0)
        return;
    // Deleting a QTreeWidgetItem also takes it out of its tree, together with its children.
    delete item;
}

void CProjectWnd::OnContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_pTree->itemAt(pos);
    // The commands act on the current item, so the one under the pointer becomes current; a click
    // on empty space falls back to the item that was current before.
    if (item)
        m_pTree->setCurrentItem(item);
    else
        item = m_pTree->currentItem();
    if (!item)
        return;
    const SOffer o = Offer(item);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("258"));
    menu.addAction(zk::LoadString(prj::IDS_PROJECT_OPEN), this, &CProjectWnd::OnOpen)->setEnabled(o.open);
    menu.addAction(zk::LoadString(prj::IDS_PROJECT_EDIT), this, &CProjectWnd::OnEdit)->setEnabled(o.edit);
    menu.addAction(zk::LoadString(prj::IDS_PROJECT_INSERT), this, &CProjectWnd::OnInsert)
        ->setEnabled(o.insert);
    menu.addAction(zk::LoadString(prj::IDS_PROJECT_DELETE), this, &CProjectWnd::OnDelete)
        ->setEnabled(o.remove);
    // exec returns only when the menu has closed, so the local menu object outlives the command it
    // triggers.
    menu.exec(m_pTree->viewport()->mapToGlobal(m_pTree->visualItemRect(item).bottomRight()));
}
