// The main frame's menu: eight popups of commands, each command a QAction carrying its command
// number (QAction::data()). Labels come from the program's string table by the numbers of the
// relabelling table; two commands switch between two labels (a location or a velocity measurement
// is open). The File popup holds the two recent-file lists: one action per entry, hidden while the
// entry is empty, and a placeholder shown greyed while the list is empty.
#pragma once

#include "platform/Win.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QMenuBar;
class QObject;

class CMainMenu
{
public:
    // One item of a popup.
    struct Item {
        UINT nCommand;   // command number (0: a nested popup, see nSubmenu)
        UINT nString;    // string of the label
        bool bGrayed;    // relabelled greyed
        bool bSeparator; // a separator stands in front of it
    };

    CMainMenu(QMenuBar* bar, QObject* actionOwner);

    // The action of a command (also the toolbar's), null when there is none.
    QAction* Action(UINT command) const;
    // An action for a command that has no menu item (toolbar buttons, bar controls).
    QAction* AddCommand(UINT command, const QString& text);
    const QMap<UINT, QAction*>& Actions() const { return m_Actions; }

    // The popup at position pos of the menu bar, null beyond it.
    QMenu* Popup(int pos) const;
    // The position of the File popup (0 unless something stands in front of it).
    int PopupOffset() const;
    // The nested "Аппаратура" popup of the settings popup.
    QMenu* HardwareMenu() const { return m_pHardwareMenu; }

    // Sets every label of the relabelling table from the string table.
    void RelabelMenu();
    // The label of one command from string id (an empty label for 0).
    void SetMenuItemText(UINT command, UINT stringId);
    // Puts a separator in front of a command's item.
    void InsertSeparatorBefore(UINT command);

    // Fills the entries of a recent-file list (texts: the menu texts of the entries present).
    void SetRecentEntries(UINT firstCommand, const QStringList& texts);

    // The label strings of the popups in menu order and the items of each.
    static const UINT kPopupStrings[8];
    static const QList<Item>& PopupItems(int popup);
    static const QList<Item>& HardwareItems();
    // The label string of a command in the relabelling table (0 when it has none).
    static UINT LabelString(UINT command);

private:
    QAction* MakeAction(UINT command, const QString& text);
    QAction* MakeRecentList(QMenu* menu, UINT firstCommand, int count, const QString& placeholder);

    QMenuBar* m_pBar;
    QObject* m_pOwner;
    QMap<UINT, QAction*> m_Actions;
    QMap<UINT, QAction*> m_Placeholders; // first command of a recent list -> its placeholder
    QMap<UINT, int> m_RecentCounts;      // first command of a recent list -> its entry count
    QMenu* m_pHardwareMenu = nullptr;
};
