// The page manager: the pages as the roots of a tree with the windows on each page below them,
// and the list of every data window with a tag per page it is on. Its menu adds, deletes, renames,
// clears and fills pages and puts the selected windows on a page or takes a window off it; page
// names are edited in place. OK needs at least one page; what OK leaves the frame applies from
// the model (CPageManModel). Cancel leaves everything as it was.
#pragma once

#include "PageManModel.h"

#include <QDialog>

class QListWidget;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;

class CPageMan : public QDialog
{
    Q_OBJECT
public:
    explicit CPageMan(QWidget* parent = nullptr);

    // Filled by the frame before the dialog runs, read back after OK.
    CPageManModel m_Model;
    // Builds the tree and the list from the model (after the frame filled it); order: the list's
    // window order (CPageManModel::ListOrder).
    void OnInitDialog(const std::vector<int>& order);

    // The page the menu commands act on: the selected page, or the page of the selected window;
    // -1 with no selection.
    int CurrentPage() const;
    void SelectPage(int page);
    // Selects the list rows of these windows.
    void SelectWindows(const std::vector<int>& windows);
    // Selects a window's item under a page.
    void SelectWindowItem(int page, int window);

    void OnAddPage();
    void OnDeletePage();
    void OnRenamePage();
    void OnClearPage();
    void OnFillPage();
    void OnAddToPage();
    void OnRemoveFromPage();
    void accept() override;

    QTreeWidget* Tree() const { return m_pTree; }
    QListWidget* List() const { return m_pList; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild(int selectPage);
    // A page label is being edited.
    bool IsEditing() const;
    void OnItemChanged(QTreeWidgetItem* item);

    QMenuBar* m_pMenu = nullptr;
    QTreeWidget* m_pTree = nullptr;
    QListWidget* m_pList = nullptr;
    std::vector<int> m_arrOrder;
    bool m_bBuilding = false;
};
