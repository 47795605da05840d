// The hot keys dialog: the main menu's top-level entries as categories, the commands of the chosen
// one, the key of the chosen command in a key editor, and "Назначить", which gives the command the
// key (or takes its key away when the editor is empty). Every assignment takes effect at once: the
// dialog edits the frame's table and asks the frame to apply the command's key (its shortcut and
// its menu text); "Закрыть" ends it.
//
// A combination that another command holds is reassigned only when the operator agrees; a key
// that cannot be a shortcut, or one the frame could not apply, is reported and not kept.
#pragma once

#include "HotKeyTable.h"

#include <QDialog>

#include <functional>

class QKeySequenceEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;

class CHotKeyDlg : public QDialog
{
    Q_OBJECT
public:
    // apply: makes the command's record (or its absence) take effect; false when the frame could
    // not make the key a shortcut.
    using ApplyFn = std::function<bool(uint32_t command)>;

    // skipLeading and skipTrailing: menu-bar entries that are not command popups.
    CHotKeyDlg(QMenuBar* menuBar, CHotKeyTable& table, ApplyFn apply, QWidget* parent = nullptr,
               int skipLeading = 0, int skipTrailing = 0);

    // Whether a command number may have a hot key (recent files, window lists and separators not).
    static bool IsListedCommand(uint32_t command);

    // The controls (tests drive them as the operator would).
    QListWidget* Categories() const { return m_pCategories; }
    QListWidget* Commands() const { return m_pCommands; }
    QKeySequenceEdit* KeyEdit() const { return m_pKey; }
    void SelectCategory(int row);
    void SelectCommand(int row);
    // "Назначить".
    void OnAssign();

private:
    QMenu* CategoryMenu(int row) const;
    void FillCommands();
    void ShowCommandKey();

    QMenuBar* m_pMenuBar;
    CHotKeyTable& m_Table;
    ApplyFn m_fnApply;
    int m_nSkipLeading;
    int m_nSkipTrailing;
    QListWidget* m_pCategories = nullptr;
    QListWidget* m_pCommands = nullptr;
    QKeySequenceEdit* m_pKey = nullptr;
    QPushButton* m_pAssign = nullptr;
};
