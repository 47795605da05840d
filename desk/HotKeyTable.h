// The operator's hot keys: one 8-byte record per command (virtual-key code, modifier flags as the
// key editor gives them, command number), stored as configuration block 31 with no header. The
// table keeps at most one record per command and at most one command per key combination; the
// program turns each record into an application-wide shortcut while it is the active program.
//
// Key codes in the records are the virtual-key numbers the settings files have always held, so
// that a block written elsewhere keeps its meaning; they are translated to and from Qt keys here.
#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct TAGHotKey {
    uint16_t wKey;       // 0: virtual-key code, 0 = no key
    uint16_t wModifiers; // 2: HOTKEYF_SHIFT 1, HOTKEYF_CONTROL 2, HOTKEYF_ALT 4
    uint32_t dwCommand;  // 4: command number of the menu item (also the hot key's identifier)
};
#pragma pack(pop)
static_assert(sizeof(TAGHotKey) == 8);

class CHotKeyTable
{
public:
    static constexpr uint32_t kBlockId = 31;
    static constexpr uint16_t HOTKEYF_SHIFT = 1;
    static constexpr uint16_t HOTKEYF_CONTROL = 2;
    static constexpr uint16_t HOTKEYF_ALT = 4;

    // What an assignment did.
    enum Change { kNone, kAdded, kReplaced, kRemoved };

    const std::vector<TAGHotKey>& Keys() const { return m_Keys; }
    uint32_t Count() const { return uint32_t(m_Keys.size()); }
    // Index of the command's record, -1 when it has none.
    int Find(uint32_t command) const;
    // The command that holds a key combination, 0 when none does.
    uint32_t FindKey(uint16_t key, uint16_t modifiers) const;
    // Gives the command the key (key 0 removes its record). The caller settles a combination
    // that another command holds before it assigns it (FindKey); the table never holds it twice:
    // the other command loses it.
    Change Assign(uint32_t command, uint16_t key, uint16_t modifiers);
    void Clear() { m_Keys.clear(); }

    // Block 31 in; a block shorter than one record is no assignments. Records without a key or a
    // command, and later duplicates of a command or a combination, are dropped.
    void FromBlock(const void* data, uint32_t length);
    QByteArray ToBlock() const;

    // ---- texts and keys ----
    // The menu text up to its first tab; for a key, a tab, "Ctrl+", "Alt+", "Shift+" as set and
    // the key's name.
    static QString MakeHotKeyText(const QString& menuText, const TAGHotKey& key);
    // The key editor's flags (Shift 1, Ctrl 2, Alt 4) as the system's hot-key modifiers (Alt 1,
    // Ctrl 2, Shift 4).
    static uint32_t HotKeyToModifiers(uint32_t flags);
    // The text before the first "&" joined with the text after the last one.
    static QString StripMnemonic(const QString& text);
    // The name of a virtual key (at most 9 characters); empty for an unknown key.
    static QString KeyName(uint16_t vk);
    // Qt's key of a virtual key (0: none) and back (0: the key has no virtual-key code).
    static int VirtualKeyToQt(uint16_t vk);
    static uint16_t QtKeyToVirtualKey(int qtKey);
    // The shortcut of a record (empty when its key has no Qt key), and a record's key and flags
    // from the first combination of a sequence (false when it has none that a record can hold).
    static QKeySequence Sequence(const TAGHotKey& key);
    static bool FromSequence(const QKeySequence& sequence, uint16_t* key, uint16_t* modifiers);

private:
    std::vector<TAGHotKey> m_Keys;
};
