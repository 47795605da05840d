#include "MainMenu.h"

#include "ZELKOR16RApp.h"

#include "common/ModuleStrings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace
{

using Item = CMainMenu::Item;

// Placeholders of the recent-file lists while they are empty.
const char* const kRecentDataPlaceholder = "Последний файл";
const char* const kRecentSdoPlaceholder = "Последний файл OSC";

const QList<Item> kFile = {
    {32956, 27028, false, false}, {32817, 27029, false, true},  {32896, 27030, false, false},
    {32877, 27032, false, false}, {32899, 27033, false, false}, {32955, 27035, false, true},
    {32958, 27036, false, false}, {32909, 27037, false, true},  {32811, 27038, false, false},
    {32793, 27039, false, false}, {32821, 27040, false, true},  {32917, 27041, false, false},
    {32782, 27042, false, false}, {32897, 26043, false, false}, {32786, 27044, false, true},
    {32876, 27045, false, false}, {32778, 27046, false, true},  {32890, 27047, false, false},
    {32863, 27048, false, false}, {57665, 27049, false, true},
};
const QList<Item> kView = {
    {59392, 27051, false, false}, {32861, 27052, false, false}, {32925, 27053, false, false},
    {32970, 27054, false, false}, {32828, 27055, false, false}, {59393, 27056, false, false},
    {32957, 27057, false, true},  {32805, 27058, false, false}, {32831, 27129, false, false},
    {32961, 27059, false, false}, {32911, 27060, false, true},  {32785, 27061, false, false},
    {32783, 27062, false, false}, {32959, 27063, false, false}, {32801, 27064, false, true},
    {32802, 32808, false, false}, {32796, 27066, false, false},
};
const QList<Item> kControl = {
    {32771, 27068, false, false}, {32773, 27069, true, false},  {32772, 27070, false, false},
    {32892, 27072, true, true},   {32920, 27073, false, false}, {32960, 27074, false, false},
    {32903, 27075, false, true},  {32904, 27076, false, false}, {32902, 27077, false, false},
    {32810, 27078, false, true},  {32948, 27079, false, false}, {32777, 27080, false, true},
};
const QList<Item> kLocation = {
    {32868, 27082, false, false}, {32866, 27083, false, false}, {32885, 27085, false, false},
    {32953, 27086, false, true},  {32954, 27087, false, false}, {32886, 27088, false, true},
    {32887, 27089, false, false}, {32889, 27091, false, false}, {32930, 27092, false, true},
    {32931, 27093, false, false}, {32932, 27094, false, false}, {32933, 27095, false, false},
};
const QList<Item> kClassify = {
    {32939, 27097, false, false}, {32940, 27098, false, false}, {32950, 27099, false, false},
    {32962, 27100, false, false}, {32972, 26044, false, true},  {32973, 26045, false, false},
};
// Position 8 of the settings popup is the nested hardware popup (command 0).
const QList<Item> kSettings = {
    {32780, 27102, false, false}, {32936, 27103, false, false}, {32806, 27104, false, false},
    {32937, 27105, false, false}, {32873, 27106, false, false}, {32787, 27107, false, false},
    {196, 27108, false, false},   {32804, 27109, false, false}, {0, 27112, true, false},
    {32952, 27110, false, true},  {32938, 27111, false, false},
};
const QList<Item> kHardware = {
    {32894, 27113, false, false},
    {32807, 27114, false, false},
    {32779, 27115, false, false},
};
const QList<Item> kWindow = {
    {32926, 27117, false, false}, {32951, 27118, false, false}, {57648, 27119, false, false},
    {32943, 27120, false, false}, {32901, 27121, false, false}, {57650, 27122, false, false},
    {57651, 27123, false, false}, {57649, 27124, false, false},
};
const QList<Item> kHelp = {
    {57666, 27126, true, false},
    {57667, 27127, true, false},
    {57664, 27128, false, true},
};

const QList<Item>* const kPopups[8] = {&kFile,     &kView,     &kControl, &kLocation,
                                       &kClassify, &kSettings, &kWindow,  &kHelp};

} // namespace

const UINT CMainMenu::kPopupStrings[8] = {27027, 27050, 27067, 27081, 27096, 27101, 27116, 27125};

const QList<CMainMenu::Item>& CMainMenu::PopupItems(int popup)
{
    return *kPopups[popup];
}
const QList<CMainMenu::Item>& CMainMenu::HardwareItems()
{
    return kHardware;
}

UINT CMainMenu::LabelString(UINT command)
{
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

CMainMenu::CMainMenu(QMenuBar* bar, QObject* actionOwner) : m_pBar(bar), m_pOwner(actionOwner)
{
    for (int p = 0; p < 8; ++p) {
        QMenu* menu = m_pBar->addMenu(zk::LoadString(kPopupStrings[p]));
        for (const Item& item : *kPopups[p]) {
            if (p == 0 && item.nCommand == 57665) {
                // The recent-file lists stand in front of the exit command.
                menu->addSeparator();
                MakeRecentList(menu, ID_FILE_MRU_FILE1, RECENT_FILE_COUNT,
                               QString::fromUtf8(kRecentDataPlaceholder));
                menu->addSeparator();
                MakeRecentList(menu, ID_FILE_MRU_SDO1, RECENT_SDO_COUNT,
                               QString::fromUtf8(kRecentSdoPlaceholder));
            }
            if (item.bSeparator)
                menu->addSeparator();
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

QAction* CMainMenu::MakeAction(UINT command, const QString& text)
{
    auto* action = new QAction(text, m_pOwner);
    action->setData(command);
    QString tip = text;
    tip.remove(QLatin1Char('&'));
    action->setStatusTip(tip);
    m_Actions.insert(command, action);
    return action;
}

QAction* CMainMenu::MakeRecentList(QMenu* menu, UINT firstCommand, int count, const QString& placeholder)
{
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

QAction* CMainMenu::AddCommand(UINT command, const QString& text)
{
    if (QAction* existing = Action(command))
        return existing;
    return MakeAction(command, text);
}

QMenu* CMainMenu::Popup(int pos) const
{
    const QList<QAction*> actions = m_pBar->actions();
    if (pos < 0 || pos >= actions.size())
        return nullptr;
    return actions[pos]->menu();
}

int CMainMenu::PopupOffset() const
{
    // The File popup is the one that holds the open command; anything put in front of it (the
    // system menu of a maximised child on other platforms) shifts the positions by one.
    QMenu* first = Popup(0);
    if (first)
        for (QAction* a : first->actions())
            if (a->data().toUInt() == 32817)
                return 0;
    return 1;
}

void CMainMenu::RelabelMenu()
{
    const int p = PopupOffset();
    for (int i = 0; i < 8; ++i) {
        QMenu* menu = Popup(p + i);
        if (!menu)
            continue;
        menu->setTitle(zk::LoadString(kPopupStrings[i]));
        for (const Item& item : *kPopups[i]) {
            if (item.nCommand == 0) {
                if (m_pHardwareMenu) {
                    m_pHardwareMenu->setTitle(zk::LoadString(item.nString));
                    m_pHardwareMenu->menuAction()->setEnabled(!item.bGrayed);
                }
                continue;
            }
            if (QAction* a = Action(item.nCommand)) {
                a->setText(zk::LoadString(item.nString));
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

void CMainMenu::InsertSeparatorBefore(UINT command)
{
    QAction* a = Action(command);
    if (!a)
        return;
    for (QObject* w : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(w))
            menu->insertSeparator(a);
}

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
    if (QAction* holder = m_Placeholders.value(firstCommand, nullptr))
        holder->setVisible(texts.isEmpty());
}
