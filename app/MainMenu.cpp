/*
 * Builds the program's main menu from constant tables and later changes its labels, separators and
 * recent-file entries. The constructor walks the popup tables in menu order and turns each command
 * into an action registered in m_Actions under its number. The later methods look actions up in
 * that map, so they work by command number and not by menu position. RelabelMenu walks the same
 * tables again, which is why the tables, the popup titles and the menu bar must keep one common
 * order. The recent-file lists lie outside the tables and are tracked by the number of their first
 * command.
 */
#include "MainMenu.h"

#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"
#include "calibration/ClbStrings.h"
#include "location/LocStrings.h"
#include "views/GraphWnd.h"
#include "views/ViewMessages.h"
#include "views/ViewStrings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace
{

using Item = CMainMenu::Item;

// Placeholders of the recent-file lists while they are empty.
const char* const kRecentDataPlaceholder = "Последний файл";
const char* const kRecentSdoPlaceholder = "Последний файл OSC";

// Two entries matter beyond their labels: PopupOffset recognises this popup by ID_DATA_OPEN, and
// the constructor creates both recent-file lists when it reaches ID_APP_EXIT. Without the exit
// entry neither list would exist.
const QList<Item> kFile = {
    {cmd::ID_NEW_PROJECT, ids::IDS_MENU_NEW_PROJECT, false, false},
    {cmd::ID_DATA_OPEN, ids::IDS_MENU_OPEN, false, true},
    {cmd::ID_SHOW_HEADER, ids::IDS_MENU_SHOW_HEADER, false, false},
    {cmd::ID_SDO_OPEN, ids::IDS_MENU_OPEN_SDO, false, false},
    {cmd::ID_SHOW_SDO_HEADER, ids::IDS_MENU_SHOW_SDO_HEADER, false, false},
    {cmd::ID_OPEN_PROJECT, ids::IDS_MENU_OPEN_PROJECT, false, true},
    {cmd::ID_CLOSE_PROJECT, ids::IDS_MENU_CLOSE_PROJECT, false, false},
    {cmd::ID_PRINT_SETUP, ids::IDS_MENU_PRINT_SETUP, false, true},
    {cmd::ID_PRINT, ids::IDS_MENU_PRINT, false, false},
    {cmd::ID_PRINT_PROTOCOL, ids::IDS_MENU_PRINT_PROTOCOL, false, false},
    {cmd::ID_FILTER_VIEW, ids::IDS_MENU_FILTER_VIEW, false, true},
    {cmd::ID_FILTER_CURRENT, ids::IDS_MENU_FILTER_CURRENT, false, false},
    {cmd::ID_RECOVER_AND_SORT, ids::IDS_MENU_RECOVER, false, false},
    {cmd::ID_MERGE_FILES, ids::IDS_MENU_MERGE, false, false},
    {cmd::ID_EXPORT_DATA, ids::IDS_MENU_EXPORT_DATA, false, true},
    {cmd::ID_EXPORT_OSC, ids::IDS_MENU_EXPORT_OSC, false, false},
    {cmd::ID_CREATE_CONFIG, ids::IDS_MENU_CREATE_CONFIG, false, true},
    {cmd::ID_OPEN_CONFIG, ids::IDS_MENU_OPEN_CONFIG, false, false},
    {cmd::ID_SAVE_CONFIG, ids::IDS_MENU_SAVE_CONFIG, false, false},
    {cmd::ID_APP_EXIT, ids::IDS_MENU_EXIT, false, true},
};
const QList<Item> kView = {
    {cmd::ID_VIEW_TOOLBAR, ids::IDS_MENU_TOOLBAR, false, false},
    {cmd::ID_VIEW_VIEWBAR, ids::IDS_MENU_VIEWBAR, false, false},
    {cmd::ID_VIEW_PAGEBAR, ids::IDS_MENU_PAGEBAR, false, false},
    {cmd::ID_VIEW_READBAR, ids::IDS_MENU_READBAR, false, false},
    {cmd::ID_CALIBR_BAR, ids::IDS_MENU_CALIBRBAR, false, false},
    {cmd::ID_VIEW_STATUS_BAR, ids::IDS_MENU_STATUS_BAR, false, false},
    {cmd::ID_PROJECT_WND, ids::IDS_MENU_PROJECT_WND, false, true},
    {cmd::ID_SYNC_VIEW, ids::IDS_MENU_SYNC_VIEW, false, false},
    {cmd::ID_SHOW_MARKERS, ids::IDS_MENU_SHOW_MARKERS, false, false},
    {cmd::ID_RADIO_STATUS, ids::IDS_MENU_RADIO_STATUS, false, false},
    {cmd::ID_ZOOM_IN, ids::IDS_MENU_ZOOM_IN, false, true},
    {cmd::ID_ZOOM_OUT, ids::IDS_MENU_ZOOM_OUT, false, false},
    {cmd::ID_BACK, ids::IDS_MENU_BACK, false, false},
    {cmd::ID_SYNC_SCROLL, ids::IDS_MENU_SYNC_SCROLL, false, false},
    {viewcmd::ID_VIEW_SCALE_X, ids::IDS_MENU_SCALE_X, false, true},
    {viewcmd::ID_VIEW_SCALE_Y, ids::IDS_MENU_SCALE_Y, false, false},
    {viewcmd::ID_GRAPH_SCALE_Z, ids::IDS_MENU_SCALE_Z, false, false},
};
// The third field takes effect in RelabelMenu, not at construction: stop and sound are disabled by
// the first relabelling, and other code has to enable them again.
const QList<Item> kControl = {
    {cmd::ID_START, ids::IDS_MENU_START, false, false},
    {cmd::ID_STOP, ids::IDS_MENU_STOP, true, false},
    {cmd::ID_PAUSE, ids::IDS_MENU_PAUSE, false, false},
    {cmd::ID_SOUND, ids::IDS_MENU_SOUND, true, true},
    {cmd::ID_AUTO_THRESHOLD, ids::IDS_MENU_AUTO_THRESHOLD, false, false},
    {cmd::ID_RADIO_TUNING, ids::IDS_MENU_RADIO_TUNING, false, false},
    {cmd::ID_OSC_START, ids::IDS_MENU_OSC_START, false, true},
    {cmd::ID_OSC_STOP, ids::IDS_MENU_OSC_STOP, false, false},
    {cmd::ID_OSC_RECORD, ids::IDS_MENU_OSC_RECORD, false, false},
    {cmd::ID_NEW_MEAS, ids::IDS_MENU_NEW_MEAS, false, true},
    {cmd::ID_RESTART, ids::IDS_MENU_RESTART, false, false},
    {cmd::ID_MARKER, ids::IDS_MENU_MARKER, false, true},
};
// The first entry takes both its command and its label from the location module, and the
// new-velocity label comes from the calibration strings. Both are still looked up and relabelled
// like the rest.
const QList<Item> kLocation = {
    {zk::locstr::CMD_LOCATION, zk::locstr::NEW_LOCATION, false, false},
    {cmd::ID_OPEN_LOCATION, ids::IDS_MENU_OPEN_LOCATION, false, false},
    {cmd::ID_CLOSE_LOCATION, ids::IDS_MENU_CLOSE_LOCATION, false, false},
    {cmd::ID_CLEAR_WINDOWS, ids::IDS_MENU_CLEAR_WINDOWS, false, true},
    {cmd::ID_RESTORE_WINDOWS, ids::IDS_MENU_RESTORE_WINDOWS, false, false},
    {cmd::ID_NEW_VELOCITY, clbrun::IDS_NEW_VELOCITY, false, true},
    {cmd::ID_OPEN_VELOCITY, ids::IDS_MENU_OPEN_VELOCITY, false, false},
    {cmd::ID_CLOSE_VELOCITY, ids::IDS_MENU_CLOSE_VELOCITY, false, false},
    {cmd::ID_NEW_CALIBRATION, ids::IDS_MENU_NEW_CALIBRATION, false, true},
    {cmd::ID_OPEN_CALIBRATION, ids::IDS_MENU_OPEN_CALIBRATION, false, false},
    {cmd::ID_EDIT_CALIBRATION, ids::IDS_MENU_EDIT_CALIBRATION, false, false},
    {cmd::ID_CLOSE_CALIBRATION, ids::IDS_MENU_CLOSE_CALIBRATION, false, false},
};
const QList<Item> kClassify = {
    {cmd::ID_CLASS_AMP, ids::IDS_MENU_CLASS_AMP, false, false},
    {cmd::ID_CLASS_LOCDYN, ids::IDS_MENU_CLASS_LOCDYN, false, false},
    {cmd::ID_CLASS_SH, ids::IDS_MENU_CLASS_SH, false, false},
    {cmd::ID_CLASS_ENTROPY, ids::IDS_MENU_CLASS_ENTROPY, false, false},
    {cmd::ID_CLASS_GBT, ids::IDS_MENU_CLASS_GBT, false, true},
    {cmd::ID_CLASS_JBT, ids::IDS_MENU_CLASS_JBT, false, false},
};
// Position 8 of the settings popup is the nested hardware popup (command 0).
const QList<Item> kSettings = {
    {cmd::ID_SETUP_CHANNELS, ids::IDS_MENU_SETUP_CHANNELS, false, false},
    {cmd::ID_CONFIGURE_OSC, ids::IDS_MENU_CONFIGURE_OSC, false, false},
    {cmd::ID_CONFIGURE_TIMERS, ids::IDS_MENU_CONFIGURE_TIMERS, false, false},
    {cmd::ID_CONFIGURE_CALIBR, ids::IDS_MENU_CONFIGURE_CALIBR, false, false},
    {cmd::ID_PARAM_INPUTS, ids::IDS_MENU_PARAM_INPUTS, false, false},
    {cmd::ID_PROFILES, ids::IDS_MENU_PROFILES, false, false},
    {cmd::ID_SERV_SETTINGS, ids::IDS_MENU_SERV_SETTINGS, false, false},
    {viewcmd::ID_VIEW_GRAPH_PROPERTIES, ids::IDS_MENU_CURRENT_WINDOW, false, false},
    {0, ids::IDS_MENU_HARDWARE, true, false},
    {cmd::ID_HOT_KEYS, ids::IDS_MENU_HOT_KEYS, false, true},
    {cmd::ID_GENERAL_SETTINGS, ids::IDS_MENU_GENERAL_SETTINGS, false, false},
};
// Just the command and label fields of these entries are read; the grey and separator flags have
// no effect in the nested popup.
const QList<Item> kHardware = {
    {cmd::ID_MODULES_INFO, ids::IDS_MENU_MODULES_INFO, false, false},
    {cmd::ID_ALARM_SETUP, ids::IDS_MENU_ALARM_SETUP, false, false},
    {cmd::ID_SCREEN, ids::IDS_MENU_SCREEN, false, false},
};
const QList<Item> kWindow = {
    {cmd::ID_PAGE_MAN, ids::IDS_MENU_PAGE_MAN, false, false},
    {cmd::ID_ALARM_MAN, ids::IDS_MENU_ALARM_MAN, false, false},
    {cmd::ID_WINDOW_NEW, ids::IDS_MENU_WINDOW_MAN, false, false},
    {cmd::ID_LOADING_LINES, ids::IDS_MENU_LOADING_LINES, false, false},
    {cmd::ID_RESTORE_ALL, ids::IDS_MENU_RESTORE_ALL, false, false},
    {cmd::ID_WINDOW_CASCADE, ids::IDS_MENU_CASCADE, false, false},
    {cmd::ID_WINDOW_TILE_HORZ, ids::IDS_MENU_TILE, false, false},
    {cmd::ID_WINDOW_ARRANGE, ids::IDS_MENU_ARRANGE, false, false},
};
const QList<Item> kHelp = {
    {cmd::ID_HELP_INDEX, ids::IDS_MENU_HELP_CONTENTS, true, false},
    {cmd::ID_HELP_FINDER, ids::IDS_MENU_HELP_TOPICS, true, false},
    {cmd::ID_APP_ABOUT, ids::IDS_MENU_ABOUT, false, true},
};

// Indexed in step with kPopupStrings: entry 5 is the settings table and string 5 its title.
// Reordering one array without the other puts a title over the wrong items. The hardware table is
// not listed here, so code that needs all commands must visit it separately.
const QList<Item>* const kPopups[8] = {&kFile,     &kView,     &kControl, &kLocation,
                                       &kClassify, &kSettings, &kWindow,  &kHelp};

} // namespace

const UINT CMainMenu::kPopupStrings[8] = {
    ids::IDS_MENU_FILE,     ids::IDS_MENU_VIEW,     ids::IDS_MENU_CONTROL, ids::IDS_MENU_LOCATION,
    ids::IDS_MENU_CLASSIFY, ids::IDS_MENU_SETTINGS, ids::IDS_MENU_WINDOW,  ids::IDS_MENU_HELP};

// The index counts from the File popup as 0 and must lie in 0..7; it is not checked. It is a table
// index, so PopupOffset must not be added to it.
const QList<CMainMenu::Item>& CMainMenu::PopupItems(int popup)
{
    return *kPopups[popup];
}
const QList<CMainMenu::Item>& CMainMenu::HardwareItems()
{
    return kHardware;
}

// Searches the eight popup tables in menu order, then the hardware table, and returns the first
// match. Commands made by AddCommand or for the recent lists get 0 unless a table also lists them.
UINT CMainMenu::LabelString(UINT command)
{
    // In the tables 0 marks the nested popup, so without this test a lookup of 0 would return the
    // hardware popup's title.
    if (command == 0)
        return 0;
    for (const QList<Item>* items : kPopups)
        for (const Item& item : *items)
            if (item.nCommand == command)
                return item.nString;
    for (const Item& item : kHardware)
        if (item.nCommand == command)
            return item.nString;
    return 0;
}

// The menus belong to the bar, while the actions are children of actionOwner, since adding an
// action to a menu does not transfer ownership. The labels are loaded here, but greying waits for
// RelabelMenu.
CMainMenu::CMainMenu(QMenuBar* bar, QObject* actionOwner) : m_pBar(bar), m_pOwner(actionOwner)
{
    for (int p = 0; p < 8; ++p) {
        QMenu* menu = m_pBar->addMenu(zk::LoadString(kPopupStrings[p]));
        for (const Item& item : *kPopups[p]) {
            if (p == 0 && item.nCommand == cmd::ID_APP_EXIT) {
                // The recent-file lists stand in front of the exit command.
                menu->addSeparator();
                MakeRecentList(menu, cmd::ID_FILE_MRU_FILE1, RECENT_FILE_COUNT,
                               QString::fromUtf8(kRecentDataPlaceholder));
                menu->addSeparator();
                MakeRecentList(menu, cmd::ID_FILE_MRU_SDO1, RECENT_SDO_COUNT,
                               QString::fromUtf8(kRecentSdoPlaceholder));
            }
            // For the exit command this separator comes after both recent lists, dividing them
            // from it.
            if (item.bSeparator)
                menu->addSeparator();
            // The nested popup has no command of its own. Skipping the rest keeps number 0 out of
            // m_Actions.
            if (item.nCommand == 0) {
                m_pHardwareMenu = menu->addMenu(zk::LoadString(item.nString));
                for (const Item& sub : kHardware)
                    m_pHardwareMenu->addAction(MakeAction(sub.nCommand, zk::LoadString(sub.nString)));
                continue;
            }
            menu->addAction(MakeAction(item.nCommand, zk::LoadString(item.nString)));
        }
    }
}

// Creates and registers an action, but leaves it to the caller to place it in a menu. The map
// keeps one action per number: a second call with the same number would replace the first, which
// would stay in its menu but no longer be found by Action.
QAction* CMainMenu::MakeAction(UINT command, const QString& text)
{
    auto* action = new QAction(text, m_pOwner);
    action->setData(command);
    // The status tip is the label without its mnemonic marks, so "&Open" gives "Open". Later label
    // changes do not touch the tip.
    QString tip = text;
    tip.remove(QLatin1Char('&'));
    action->setStatusTip(tip);
    m_Actions.insert(command, action);
    return action;
}

// Entries take consecutive command numbers from firstCommand: in a list starting at n, the third
// entry is n + 2. The whole range must therefore stay free of other commands.
QAction* CMainMenu::MakeRecentList(QMenu* menu, UINT firstCommand, int count, const QString& placeholder)
{
    // The placeholder carries no command number and is not in m_Actions, so RelabelMenu leaves its
    // text alone.
    auto* holder = new QAction(placeholder, m_pOwner);
    holder->setEnabled(false);
    menu->addAction(holder);
    m_Placeholders.insert(firstCommand, holder);
    m_RecentCounts.insert(firstCommand, count);
    for (int i = 0; i < count; ++i) {
        QAction* entry = MakeAction(firstCommand + UINT(i), QString());
        entry->setVisible(false);
        menu->addAction(entry);
    }
    return holder;
}

QAction* CMainMenu::Action(UINT command) const
{
    return m_Actions.value(command, nullptr);
}

// Safe to repeat for one number: an action that already exists is returned with its present label,
// and text is then ignored.
QAction* CMainMenu::AddCommand(UINT command, const QString& text)
{
    if (QAction* existing = Action(command))
        return existing;
    return MakeAction(command, text);
}

// Positions are those of the bar itself, including anything placed in front of File. The result is
// also null for a bar entry that opens no menu.
QMenu* CMainMenu::Popup(int pos) const
{
    const QList<QAction*> actions = m_pBar->actions();
    if (pos < 0 || pos >= actions.size())
        return nullptr;
    return actions[pos]->menu();
}

// Looks for the open command among the actions of the first popup. Separators and placeholders
// carry no data, read as 0, and so do not match. An empty bar gives 1.
int CMainMenu::PopupOffset() const
{
    // The File popup is the one that holds the open command; anything put in front of it (the
    // system menu of a maximised child on other platforms) shifts the positions by one.
    QMenu* first = Popup(0);
    if (first)
        for (QAction* a : first->actions())
            if (a->data().toUInt() == cmd::ID_DATA_OPEN)
                return 0;
    return 1;
}

// Restores the table label of each listed command, so a label set through SetMenuItemText lasts
// only until the next call. Recent entries and commands outside the tables keep their text.
void CMainMenu::RelabelMenu()
{
    const int p = PopupOffset();
    for (int i = 0; i < 8; ++i) {
        // With an offset of 1, table 0 is applied to bar position 1 and table 7 to position 8.
        QMenu* menu = Popup(p + i);
        if (!menu)
            continue;
        menu->setTitle(zk::LoadString(kPopupStrings[i]));
        for (const Item& item : *kPopups[i]) {
            if (item.nCommand == 0) {
                if (m_pHardwareMenu) {
                    m_pHardwareMenu->setTitle(zk::LoadString(item.nString));
                    // Unlike the ordinary items below, the nested popup has its enabled state set
                    // both ways from the table.
                    m_pHardwareMenu->menuAction()->setEnabled(!item.bGrayed);
                }
                continue;
            }
            if (QAction* a = Action(item.nCommand)) {
                a->setText(zk::LoadString(item.nString));
                // Items are only ever disabled here. One without the flag keeps its current state,
                // so relabelling does not enable a command that was switched off elsewhere.
                if (item.bGrayed)
                    a->setEnabled(false);
            }
        }
    }
    for (const Item& item : kHardware)
        if (QAction* a = Action(item.nCommand))
            a->setText(zk::LoadString(item.nString));
}

void CMainMenu::SetMenuItemText(UINT command, UINT stringId)
{
    if (QAction* a = Action(command))
        a->setText(stringId ? zk::LoadString(stringId) : QString());
}

// Acts on every menu that holds the action; toolbars sharing it are passed over by the cast. Each
// call adds another separator, so a repeated call for one command leaves two.
void CMainMenu::InsertSeparatorBefore(UINT command)
{
    QAction* a = Action(command);
    if (!a)
        return;
    for (QObject* w : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->insertSeparator(a);
}

// firstCommand must be the number a list was created with; for another number the count is 0 and
// nothing changes. With 4 entries and 2 texts, the first two are shown and the last two are
// cleared and hidden. Texts beyond the count are ignored.
void CMainMenu::SetRecentEntries(UINT firstCommand, const QStringList& texts)
{
    const int count = m_RecentCounts.value(firstCommand, 0);
    for (int i = 0; i < count; ++i) {
        QAction* entry = Action(firstCommand + UINT(i));
        if (!entry)
            continue;
        const bool present = i < texts.size();
        entry->setText(present ? texts[i] : QString());
        entry->setVisible(present);
    }
    // The placeholder and the entries exclude each other: it shows only when no text was given.
    if (QAction* holder = m_Placeholders.value(firstCommand, nullptr))
        holder->setVisible(texts.isEmpty());
}
