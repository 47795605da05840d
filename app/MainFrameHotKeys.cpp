// The operator's hot keys: the frame's table (configuration block 31), its dialog, the keys as
// application-wide shortcuts while the program is the active one, and a pressed key turned into
// its command when the hot-key rules allow that command now.
#include "MainFrame.h"

#include "common/ModuleStrings.h"
#include "desk/HotKeyDlg.h"
#include "desk/HotKeyTable.h"
#include "kernel/Kernel.h"
#include "desk/DeskStrings.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QShortcut>

void CMainFrame::InitHotKeys()
{
    if (!m_pHotKeys) {
        m_pHotKeys = std::make_unique<CHotKeyTable>();
        // Keys follow the program's activation.
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });
    }
    ClearHotKeys();
    UINT length = 0;
    const void* block = m_Kernel.GetBlockPtr_T(CHotKeyTable::kBlockId, &length);
    m_pHotKeys->FromBlock(block, block ? length : 0);
    if (QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    // A stored key that cannot be a shortcut here is told in the protocol; its menu text shows none.
    for (uint32_t command : RegisterHotKeys(0)) {
        const TAGHotKey& key = m_pHotKeys->Keys()[size_t(m_pHotKeys->Find(command))];
        const QString name = CHotKeyTable::MakeHotKeyText(QString(), key).mid(1);
        m_Kernel.WriteReportStr(zk::LoadString(prj::IDS_HOTKEY_REFUSED).replace(QLatin1String("%s"), name));
    }
}

void CMainFrame::StoreHotKeys()
{
    if (!m_pHotKeys)
        return;
    const QByteArray block = m_pHotKeys->ToBlock();
    m_Kernel.RemoveBlock(CHotKeyTable::kBlockId);
    if (!block.isEmpty())
        m_Kernel.UpdateConfigBlock(CHotKeyTable::kBlockId, block.constData(), UINT(block.size()));
}

void CMainFrame::ClearHotKeys()
{
    if (!m_pHotKeys)
        return;
    RegisterHotKeys(1);
    m_pHotKeys->Clear();
}

bool CMainFrame::ApplyHotKey(uint32_t command)
{
    delete m_HotKeyShortcuts.take(command);
    QAction* action = Action(command);
    const int at = m_pHotKeys ? m_pHotKeys->Find(command) : -1;
    TAGHotKey key{0, 0, command};
    bool ok = true;
    if (at >= 0 && m_bHotKeysRegistered) {
        key = m_pHotKeys->Keys()[size_t(at)];
        const QKeySequence sequence = CHotKeyTable::Sequence(key);
        // A key that is already a shortcut of the program cannot be a second one.
        bool taken = sequence.isEmpty();
        for (QShortcut* s : std::as_const(m_HotKeyShortcuts))
            taken |= s->key() == sequence;
        if (taken) {
            key.wKey = 0;
            ok = false;
        } else {
            auto* shortcut = new QShortcut(sequence, this);
            shortcut->setContext(Qt::ApplicationShortcut);
            connect(shortcut, &QShortcut::activated, this, [this, command] { OnHotKey(command); });
            m_HotKeyShortcuts.insert(command, shortcut);
        }
    }
    if (action)
        action->setText(CHotKeyTable::MakeHotKeyText(action->text(), key));
    return ok;
}

void CMainFrame::ShowHotKeyName(uint32_t command)
{
    // Only a key in force has its name shown.
    if (!m_pHotKeys || !m_HotKeyShortcuts.contains(command))
        return;
    const int at = m_pHotKeys->Find(command);
    QAction* action = Action(command);
    if (action && at >= 0)
        action->setText(CHotKeyTable::MakeHotKeyText(action->text(), m_pHotKeys->Keys()[size_t(at)]));
}

std::vector<uint32_t> CMainFrame::RegisterHotKeys(int release)
{
    std::vector<uint32_t> refused;
    if (!m_pHotKeys)
        return refused;
    m_bHotKeysRegistered = release == 0;
    for (const TAGHotKey& k : std::vector<TAGHotKey>(m_pHotKeys->Keys()))
        if (!ApplyHotKey(k.dwCommand))
            refused.push_back(k.dwCommand);
    return refused;
}

void CMainFrame::OnActivateApp(bool active)
{
    RegisterHotKeys(active ? 0 : 1);
}

void CMainFrame::OnHotKey(uint32_t command)
{
    // The hot-key rules are the only guard of a command started by a key.
    if (!CCommandStates::HotKeyAllowed(command, GatherConditions()))
        return;
    m_Commands.Run(command);
}

void CMainFrame::OnHotKeys()
{
    if (!m_pHotKeys)
        InitHotKeys();
    CHotKeyDlg dlg(menuBar(), *m_pHotKeys, [this](uint32_t command) { return ApplyHotKey(command); }, this);
    RunPostDialog(dlg);
}

void CMainFrame::RegisterHotKeyCommands()
{
    OnCommand(cmd::ID_HOT_KEYS, [this] { OnHotKeys(); });
}
