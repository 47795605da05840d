/*
 * Edits the key combinations of menu commands. Selection flows downwards: a new category row
 * refills the command list, and a new command row loads that command's key into the editor.
 * OnAssign goes the other way, from the editor into the shared table and then through the apply
 * callback. The table is held by reference and must outlive the dialog, and since changes are made
 * at once, closing undoes nothing.
 */
#include "HotKeyDlg.h"

#include "DeskStrings.h"

#include "common/ModuleStrings.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

CHotKeyDlg::CHotKeyDlg(QMenuBar* menuBar, CHotKeyTable& table, ApplyFn apply, QWidget* parent, int skipLeading,
                       int skipTrailing)
    : QDialog(parent), m_pMenuBar(menuBar), m_Table(table), m_fnApply(std::move(apply)),
      m_nSkipLeading(skipLeading), m_nSkipTrailing(skipTrailing)
{
    setObjectName(QStringLiteral("255"));
    setWindowTitle(zk::LoadString(prj::IDS_HOTKEY_TITLE));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(zk::LoadString(prj::IDS_HOTKEY_CATEGORIES), this), 0, 0);
    grid->addWidget(new QLabel(zk::LoadString(prj::IDS_HOTKEY_COMMANDS), this), 0, 1);
    m_pCategories = new QListWidget(this);
    m_pCategories->setObjectName(QStringLiteral("1460"));
    m_pCommands = new QListWidget(this);
    m_pCommands->setObjectName(QStringLiteral("1461"));
    m_pCommands->setMinimumWidth(320);
    grid->addWidget(m_pCategories, 1, 0);
    grid->addWidget(m_pCommands, 1, 1);
    grid->addWidget(new QLabel(zk::LoadString(prj::IDS_HOTKEY_KEY), this), 2, 0, 1, 2);
    m_pKey = new QKeySequenceEdit(this);
    m_pKey->setObjectName(QStringLiteral("1462"));
    m_pAssign = new QPushButton(zk::LoadString(prj::IDS_HOTKEY_ASSIGN), this);
    m_pAssign->setObjectName(QStringLiteral("1463"));
    grid->addWidget(m_pKey, 3, 0);
    grid->addWidget(m_pAssign, 3, 1, Qt::AlignLeft);
    auto* close = new QPushButton(zk::LoadString(prj::IDS_HOTKEY_CLOSE), this);
    close->setObjectName(QStringLiteral("2"));
    grid->addWidget(close, 4, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 2);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pAssign, &QPushButton::clicked, this, &CHotKeyDlg::OnAssign);
    connect(m_pCategories, &QListWidget::currentRowChanged, this, [this] { FillCommands(); });
    connect(m_pCommands, &QListWidget::currentRowChanged, this, [this] { ShowCommandKey(); });
    // A key editor takes one combination: the first one ends the recording.
    connect(m_pKey, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& s) {
        // Setting the shortened sequence emits this signal again, now with a count of 1, so the
        // nested call ends there.
        if (s.count() > 1)
            m_pKey->setKeySequence(QKeySequence(s[0]));
    });

    // The signals are already connected here, so selecting row 0 at the end fills the command list
    // and the key editor too.
    const QList<QAction*> entries = m_pMenuBar ? m_pMenuBar->actions() : QList<QAction*>();
    // With 7 entries, skipLeading 1 and skipTrailing 2, entries 1 to 4 become rows 0 to 3.
    // CategoryMenu undoes this shift.
    for (int i = m_nSkipLeading; i < int(entries.size()) - m_nSkipTrailing; ++i)
        m_pCategories->addItem(CHotKeyTable::StripMnemonic(entries[i]->text()));
    if (m_pCategories->count() > 0)
        m_pCategories->setCurrentRow(0);
}

bool CHotKeyDlg::IsListedCommand(uint32_t id)
{
    // The gaps are 0, 2048, 57616 to 57631, 61473 to 61477 and everything above 65279. An action
    // without data reads as 0 and is refused as well.
    return (id >= 1 && id <= 2047) || (id >= 2049 && id <= 57615) || (id >= 57632 && id <= 61472) ||
           (id >= 61478 && id <= 65279);
}

QMenu* CHotKeyDlg::CategoryMenu(int row) const
{
    const QList<QAction*> entries = m_pMenuBar ? m_pMenuBar->actions() : QList<QAction*>();
    const int at = m_nSkipLeading + row;
    // Row -1 means no selection. The trailing entries need no test, because the category list has
    // no rows for them.
    if (row < 0 || at >= int(entries.size()))
        return nullptr;
    return entries[at]->menu();
}

void CHotKeyDlg::SelectCategory(int row)
{
    m_pCategories->setCurrentRow(row);
}

void CHotKeyDlg::SelectCommand(int row)
{
    m_pCommands->setCurrentRow(row);
}

void CHotKeyDlg::FillCommands()
{
    // Clearing can report a row change with no current item, which ShowCommandKey ignores.
    m_pCommands->clear();
    QMenu* menu = CategoryMenu(m_pCategories->currentRow());
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        const uint32_t id = a->data().toUInt();
        if (a->isSeparator() || a->menu() || !a->isVisible() || !IsListedCommand(id))
            continue;
        // The command number travels with the item, because skipped actions make list rows differ
        // from menu positions. The text keeps any tab and key name that follow the caption.
        auto* item = new QListWidgetItem(CHotKeyTable::StripMnemonic(a->text()), m_pCommands);
        item->setData(Qt::UserRole, id);
    }
    // Selecting a row loads its key. An empty list has no row to do so, and the editor would go on
    // showing the previous command's key.
    if (m_pCommands->count() > 0)
        m_pCommands->setCurrentRow(0);
    else
        m_pKey->clear();
}

void CHotKeyDlg::ShowCommandKey()
{
    QListWidgetItem* item = m_pCommands->currentItem();
    if (!item)
        return;
    // The next key press then goes straight into the editor.
    m_pKey->setFocus();
    const int at = m_Table.Find(item->data(Qt::UserRole).toUInt());
    if (at < 0)
        m_pKey->clear();
    else
        m_pKey->setKeySequence(CHotKeyTable::Sequence(m_Table.Keys()[size_t(at)]));
}

void CHotKeyDlg::OnAssign()
{
    QListWidgetItem* item = m_pCommands->currentItem();
    if (!item)
        return;
    const uint32_t command = item->data(Qt::UserRole).toUInt();
    const QKeySequence sequence = m_pKey->keySequence();
    uint16_t key = 0;
    uint16_t modifiers = 0;
    // An empty editor is valid: key and modifiers stay 0, which Assign takes as removal.
    if (!sequence.isEmpty() && !CHotKeyTable::FromSequence(sequence, &key, &modifiers)) {
        platform::MessageBox(QString(zk::LoadString(prj::IDS_HOTKEY_REFUSED))
                                 .replace(QLatin1String("%s"), sequence.toString(QKeySequence::NativeText)),
                             zk::LoadString(prj::IDS_HOTKEY_TITLE), MB_OK | MB_ICONWARNING);
        return;
    }
    const TAGHotKey record{key, modifiers, command};
    // An empty menu text gives a tab and then, say, "Ctrl+F5"; mid(1) drops the tab. For key 0 the
    // result is empty.
    const QString keyText = CHotKeyTable::MakeHotKeyText(QString(), record).mid(1);
    // A combination held by another command moves only when the operator agrees.
    const uint32_t other = m_Table.FindKey(key, modifiers);
    // FindKey answers 0 for key 0, so taking a key away never asks.
    if (other != 0 && other != command) {
        QString otherText;
        // The holder may sit in another category or a submenu, so the whole object tree under the
        // menu bar is searched. Its text is cut at the tab to leave out the key name.
        for (QAction* a : m_pMenuBar->findChildren<QAction*>())
            if (a->data().toUInt() == other && !a->menu())
                otherText = CHotKeyTable::StripMnemonic(a->text().section(QLatin1Char('\t'), 0, 0));
        QString question = zk::LoadString(prj::IDS_HOTKEY_TAKEN);
        // The question needs two "%s". Only the first is replaced by position; the later replace
        // takes every one left, so swapping the two steps would put the command name in both
        // places.
        question.replace(question.indexOf(QLatin1String("%s")), 2, keyText);
        question.replace(QLatin1String("%s"), otherText);
        if (platform::MessageBox(question, zk::LoadString(prj::IDS_HOTKEY_TITLE),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // The table changes first, because the callback receives only a command number and acts on the
    // record found for it. The former holder is applied before the new one, so its shortcut is
    // released before the combination is claimed again.
    m_Table.Assign(command, key, modifiers);
    if (other != 0 && other != command && m_fnApply)
        m_fnApply(other);
    if (m_fnApply && !m_fnApply(command)) {
        // The frame could not make it a shortcut: the command keeps no key.
        m_Table.Assign(command, 0, 0);
        // The record is gone now, so this call puts its absence into effect.
        m_fnApply(command);
        platform::MessageBox(
            QString(zk::LoadString(prj::IDS_HOTKEY_REFUSED)).replace(QLatin1String("%s"), keyText),
            zk::LoadString(prj::IDS_HOTKEY_TITLE), MB_OK | MB_ICONWARNING);
    }
    // The list shows the command's menu text as it now stands.
    const int row = m_pCommands->currentRow();
    // Refilling selects row 0, so the row is saved before and set again after.
    FillCommands();
    m_pCommands->setCurrentRow(row);
}
