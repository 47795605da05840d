/*
 * Holds the key assignments as a flat list and translates them between virtual-key codes, Qt keys,
 * menu texts and the stored block. Assign and FromBlock are the places that add records, and both
 * keep commands and combinations unique, so the searches can stop at the first match. The
 * translation is not one to one: several virtual keys share a Qt key, so a record turned into a
 * sequence and back may come out with another code.
 */
#include "HotKeyTable.h"

#include <QKeyCombination>

#include <array>
#include <cstring>
#include <utility>

namespace
{

// Virtual-key codes without a simple rule, with their Qt keys.
constexpr std::pair<uint16_t, int> kKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},        {0x0D, Qt::Key_Return},     {0x13, Qt::Key_Pause},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},      {0x21, Qt::Key_PageUp},     {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},       {0x24, Qt::Key_Home},       {0x25, Qt::Key_Left},       {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},     {0x28, Qt::Key_Down},       {0x2D, Qt::Key_Insert},     {0x2E, Qt::Key_Delete},
    {0x6A, Qt::Key_Asterisk},  {0x6B, Qt::Key_Plus},       {0x6D, Qt::Key_Minus},      {0x6E, Qt::Key_Period},
    {0x6F, Qt::Key_Slash},     {0xBA, Qt::Key_Semicolon},  {0xBB, Qt::Key_Equal},      {0xBC, Qt::Key_Comma},
    {0xBD, Qt::Key_Minus},     {0xBE, Qt::Key_Period},     {0xBF, Qt::Key_Slash},      {0xC0, Qt::Key_QuoteLeft},
    {0xDB, Qt::Key_BracketLeft}, {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
};

} // namespace

// The index holds only until the list next changes, as erasing a record shifts those after it.
int CHotKeyTable::Find(uint32_t command) const
{
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i].dwCommand == command)
            return int(i);
    return -1;
}

// Modifiers must match exactly, so Ctrl+F5 and Ctrl+Shift+F5 are different combinations. Key 0 is
// held by nobody, and a result of 0 can mean "free" only while no record has command 0.
uint32_t CHotKeyTable::FindKey(uint16_t key, uint16_t modifiers) const
{
    if (key == 0)
        return 0;
    for (const TAGHotKey& k : m_Keys)
        if (k.wKey == key && k.wModifiers == modifiers)
            return k.dwCommand;
    return 0;
}

CHotKeyTable::Change CHotKeyTable::Assign(uint32_t command, uint16_t key, uint16_t modifiers)
{
    const int at = Find(command);
    if (key == 0) {
        if (at < 0)
            return kNone;
        m_Keys.erase(m_Keys.begin() + at);
        return kRemoved;
    }
    // A combination belongs to one command only.
    if (const uint32_t other = FindKey(key, modifiers); other != 0 && other != command)
        m_Keys.erase(m_Keys.begin() + Find(other));
    const TAGHotKey record{key, modifiers, command};
    // The first index may be stale. With A at 0 and B at 1, giving B the key of A erases A and
    // moves B to 0, so index 1 would lie past the end.
    const int now = Find(command);
    if (now < 0) {
        m_Keys.push_back(record);
        return kAdded;
    }
    m_Keys[size_t(now)] = record;
    return kReplaced;
}

void CHotKeyTable::FromBlock(const void* data, uint32_t length)
{
    m_Keys.clear();
    if (!data || length < sizeof(TAGHotKey))
        return;
    // An incomplete record at the end is ignored: 20 bytes give 2 records and leave 4 bytes
    // unread.
    const uint32_t count = length / sizeof(TAGHotKey);
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        TAGHotKey k{};
        // Copying the bytes puts no demand on the alignment of the caller's block.
        std::memcpy(&k, bytes + size_t(i) * sizeof k, sizeof k);
        // Both searches look at the records kept so far, so the first one wins. Of F5 for command
        // 10, F6 for 10 and F5 for 11, only the first stays.
        if (k.wKey == 0 || k.dwCommand == 0 || Find(k.dwCommand) >= 0 || FindKey(k.wKey, k.wModifiers) != 0)
            continue;
        m_Keys.push_back(k);
    }
}

QByteArray CHotKeyTable::ToBlock() const
{
    // The packed records are the stored format, so they are copied as they lie in memory, in list
    // order. An empty table gives an empty array.
    return QByteArray(reinterpret_cast<const char*>(m_Keys.data()), qsizetype(m_Keys.size() * sizeof(TAGHotKey)));
}

QString CHotKeyTable::MakeHotKeyText(const QString& menuText, const TAGHotKey& key)
{
    const qsizetype tab = menuText.indexOf(QLatin1Char('\t'));
    // An old key name is cut off before the new one is added: "&Open", tab, "Ctrl+O" with Shift
    // and F5 becomes "&Open", tab, "Shift+F5". With key 0 just "&Open" remains.
    QString text = tab < 0 ? menuText : menuText.left(tab);
    if (key.wKey == 0)
        return text;
    text += QLatin1Char('\t');
    if (key.wModifiers & HOTKEYF_CONTROL)
        text += QStringLiteral("Ctrl+");
    if (key.wModifiers & HOTKEYF_ALT)
        text += QStringLiteral("Alt+");
    if (key.wModifiers & HOTKEYF_SHIFT)
        text += QStringLiteral("Shift+");
    return text + KeyName(key.wKey);
}

uint32_t CHotKeyTable::HotKeyToModifiers(uint32_t flags)
{
    // Ctrl keeps its bit while Shift and Alt trade places: flags 3 (Shift and Ctrl) give 4 + 2 =
    // 6.
    uint32_t m = 0;
    if (flags & HOTKEYF_SHIFT)
        m |= 4;
    if (flags & HOTKEYF_CONTROL)
        m |= 2;
    if (flags & HOTKEYF_ALT)
        m |= 1;
    return m;
}

QString CHotKeyTable::StripMnemonic(const QString& text)
{
    const qsizetype first = text.indexOf(QLatin1Char('&'));
    if (first < 0)
        return text;
    // With one "&" both positions are the same and "E&xit" gives "Exit". With two, the text
    // between them goes too: "a&b&c" gives "ac".
    const qsizetype last = text.lastIndexOf(QLatin1Char('&'));
    return text.left(first) + text.mid(last + 1);
}

int CHotKeyTable::VirtualKeyToQt(uint16_t vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return int(vk); // Qt's digit and letter keys carry their ASCII codes, like these
    // Keypad digits share Qt's plain digit keys: 0x65 becomes Key_5, which QtKeyToVirtualKey turns
    // into 0x35.
    if (vk >= 0x60 && vk <= 0x69) // numeric keypad digits
        return Qt::Key_0 + (vk - 0x60);
    // F1 to F24 are consecutive on both sides, so 0x74 is F1 + 4, which is F5.
    if (vk >= 0x70 && vk <= 0x87)
        return Qt::Key_F1 + (vk - 0x70);
    for (const auto& [v, q] : kKeys)
        if (v == vk)
            return q;
    return 0;
}

uint16_t CHotKeyTable::QtKeyToVirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return uint16_t(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return uint16_t(0x70 + (qtKey - Qt::Key_F1));
    // The keypad's Enter has its own Qt key but no table entry, so it takes the code of Return.
    if (qtKey == Qt::Key_Enter)
        return 0x0D;
    // The main keyboard's code first (the table lists the keypad's operators before them).
    uint16_t found = 0;
    // The loop runs on after a match so that the last one wins: Key_Minus is met at 0x6D and then
    // at 0xBD, and 0xBD is returned. The order of the table therefore matters.
    for (const auto& [v, q] : kKeys)
        if (q == qtKey)
            found = v;
    return found;
}

QString CHotKeyTable::KeyName(uint16_t vk)
{
    const int q = VirtualKeyToQt(vk);
    if (q == 0)
        return QString();
    QString name = QKeySequence(q).toString(QKeySequence::PortableText);
    // The prefix tells keypad keys from main ones with the same Qt key: 0x65 is "Num 5", 0x35 is
    // "5".
    if (vk >= 0x60 && vk <= 0x6F)
        name = QStringLiteral("Num ") + name;
    return name.left(9);
}

QKeySequence CHotKeyTable::Sequence(const TAGHotKey& key)
{
    const int q = VirtualKeyToQt(key.wKey);
    if (q == 0)
        return QKeySequence();
    Qt::KeyboardModifiers m;
    if (key.wModifiers & HOTKEYF_SHIFT)
        m |= Qt::ShiftModifier;
    if (key.wModifiers & HOTKEYF_CONTROL)
        m |= Qt::ControlModifier;
    if (key.wModifiers & HOTKEYF_ALT)
        m |= Qt::AltModifier;
    // No keypad modifier is added, so a record for keypad 5 gives the same sequence as one for the
    // main 5.
    return QKeySequence(QKeyCombination(m, Qt::Key(q)));
}

bool CHotKeyTable::FromSequence(const QKeySequence& sequence, uint16_t* key, uint16_t* modifiers)
{
    if (sequence.isEmpty())
        return false;
    const QKeyCombination c = sequence[0];
    const uint16_t vk = QtKeyToVirtualKey(c.key());
    // Both outputs are left untouched when the key has no code.
    if (vk == 0)
        return false;
    // Other modifiers have no flag in a record and are not carried over.
    uint16_t m = 0;
    if (c.keyboardModifiers() & Qt::ShiftModifier)
        m |= HOTKEYF_SHIFT;
    if (c.keyboardModifiers() & Qt::ControlModifier)
        m |= HOTKEYF_CONTROL;
    if (c.keyboardModifiers() & Qt::AltModifier)
        m |= HOTKEYF_ALT;
    // Either output may be null if the caller does not need it.
    if (key)
        *key = vk;
    if (modifiers)
        *modifiers = m;
    return true;
}
