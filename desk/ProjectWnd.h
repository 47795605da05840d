// The project window: the files of the open project as a tree under six fixed categories
// (measured data, oscillograms, location settings, velocity settings, loading lines, settings),
// each file shown by its bare name when it lies in the project folder, else by its full path. Its
// context menu opens or edits a file with the function of its kind, inserts an existing file into
// a category and removes entries (never a category; files stay on disk).
//
// The window is a modeless tool window of the frame; what opening a file does is the frame's
// (SHost). The tree goes into and comes out of the project file as 520-byte records.
#pragma once

#include "ProjectFile.h"

#include <QDialog>

#include <functional>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

class CProjectWnd : public QDialog
{
    Q_OBJECT
public:
    // The file kinds the window opens, by extension.
    enum Kind { kNone = -1, kData, kSdo, kLocation, kVelocity, kLines, kConfig };
    static constexpr int kCategories = 6;

    struct SHost {
        // Opens (edit 0) or edits (edit 1) a file of a kind; the name is as the tree holds it,
        // with the project folder current.
        std::function<void(Kind kind, const QString& file, int edit)> open;
        // An existing file chosen in the file dialog (filter and default extension given); empty
        // when cancelled.
        std::function<QString(const QString& filter, const QString& extension)> chooseFile;
    };

    explicit CProjectWnd(SHost host, QWidget* parent = nullptr);

    // The category's text (its filter's text up to the first "("), its filter and its extension.
    static QString CategoryText(int category);
    static QString CategoryFilter(int category);
    static QString CategoryExtension(int category);
    // The kind of a file name by its extension (case-sensitive, as the files are named).
    static Kind KindOf(const QString& file);

    // Adds a file under the item whose text is parentText (top level when none matches); a text
    // already in the tree is not added again.
    void AddFile(const QString& path, const QString& parentText = QString());
    // The first item in depth-first order from start (null: the first top-level item) with
    // exactly that text.
    QTreeWidgetItem* FindItem(const QString& text, QTreeWidgetItem* start = nullptr) const;
    static QTreeWidgetItem* GetTopItem(QTreeWidgetItem* item);
    int ItemCount() const;
    std::vector<TAGProjectTreeRec> SaveTree() const;
    void LoadTree(const QString& name, const QString& folder, const std::vector<TAGProjectTreeRec>& records);
    const QString& Folder() const { return m_strFolder; }

    QTreeWidget* Tree() const { return m_pTree; }
    // The context menu's commands on the selected item.
    void OnOpen();
    void OnEdit();
    void OnInsert();
    void OnDelete();
    // Which of Open, Edit, Insert and Delete the context menu offers for an item.
    struct SOffer {
        bool open = false, edit = false, insert = false, remove = false;
    };
    static SOffer Offer(QTreeWidgetItem* item);

private:
    void OpenSelected(int edit);
    void OnContextMenu(const QPoint& pos);
    static int CategoryOf(const QString& text);

    SHost m_Host;
    QTreeWidget* m_pTree = nullptr;
    QString m_strFolder; // the project folder with a trailing separator
};
