// The hot keys: the assignment table (add, replace, remove, a combination moved from another
// command), block 31 in and out, the menu texts and key names, and the dialog assigning keys to
// a menu's commands with the frame applying each change.
#include "BoxRecorder.h"

#include "desk/HotKeyDlg.h"
#include "desk/HotKeyTable.h"

#include <QAction>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>

// Records compare field by field (found by the containers through the record's namespace).
inline bool operator==(const TAGHotKey& a, const TAGHotKey& b)
{
    return a.wKey == b.wKey && a.wModifiers == b.wModifiers && a.dwCommand == b.dwCommand;
}

namespace
{

constexpr uint16_t VK_F5 = 0x74;
constexpr uint16_t CTRL = CHotKeyTable::HOTKEYF_CONTROL;
constexpr uint16_t SHIFT = CHotKeyTable::HOTKEYF_SHIFT;
constexpr uint16_t ALT = CHotKeyTable::HOTKEYF_ALT;

struct Step {
    uint32_t command;
    uint16_t key, modifiers;
    CHotKeyTable::Change change;
    std::vector<TAGHotKey> after;
};

TEST(HotKeyTable, Assignments)
{
    const Step steps[] = {
        {32771, 0, 0, CHotKeyTable::kNone, {}},
        {32771, VK_F5, CTRL, CHotKeyTable::kAdded, {{VK_F5, CTRL, 32771}}},
        {32773, 'S', CTRL | SHIFT, CHotKeyTable::kAdded, {{VK_F5, CTRL, 32771}, {'S', CTRL | SHIFT, 32773}}},
        {32771, VK_F5, CTRL | SHIFT, CHotKeyTable::kReplaced, {{VK_F5, CTRL | SHIFT, 32771}, {'S', CTRL | SHIFT, 32773}}},
        // A combination another command holds moves: the other command loses it.
        {32772, 'S', CTRL | SHIFT, CHotKeyTable::kAdded, {{VK_F5, CTRL | SHIFT, 32771}, {'S', CTRL | SHIFT, 32772}}},
        {32771, 0, 0, CHotKeyTable::kRemoved, {{'S', CTRL | SHIFT, 32772}}},
        {32772, 0, 0, CHotKeyTable::kRemoved, {}},
    };
    CHotKeyTable t;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.command << " " << s.key);
        EXPECT_EQ(t.Assign(s.command, s.key, s.modifiers), s.change);
        EXPECT_EQ(t.Keys(), s.after);
    }
}

TEST(HotKeyTable, Block31RoundTrip)
{
    CHotKeyTable t;
    t.Assign(32771, VK_F5, CTRL);
    t.Assign(32952, 'H', ALT | SHIFT);
    const QByteArray block = t.ToBlock();
    EXPECT_EQ(block, QByteArray::fromHex("7400020003800000" "48000500b8800000"));
    CHotKeyTable back;
    back.FromBlock(block.constData(), uint32_t(block.size()));
    EXPECT_EQ(back.Keys(), t.Keys());
    // Seven bytes are no assignments; a trailing part record is ignored; empty keys, repeated
    // commands and repeated combinations are dropped.
    back.FromBlock(block.constData(), 7);
    EXPECT_EQ(back.Count(), 0u);
    const QByteArray odd = block + QByteArray::fromHex("00000000" "00000000") + QByteArray::fromHex("4100020003800000") +
                           QByteArray::fromHex("7400020010000000") + QByteArray("\x01\x02\x03", 3);
    back.FromBlock(odd.constData(), uint32_t(odd.size()));
    EXPECT_EQ(back.Keys(), t.Keys());
}

TEST(HotKeyTable, TextsAndKeys)
{
    EXPECT_EQ(CHotKeyTable::MakeHotKeyText(QStringLiteral("&Старт"), {VK_F5, CTRL | SHIFT, 1}),
              QStringLiteral("&Старт\tCtrl+Shift+F5"));
    EXPECT_EQ(CHotKeyTable::MakeHotKeyText(QStringLiteral("&Старт\tCtrl+F5"), {'Q', ALT | CTRL, 1}),
              QStringLiteral("&Старт\tCtrl+Alt+Q"));
    EXPECT_EQ(CHotKeyTable::MakeHotKeyText(QStringLiteral("&Старт\tCtrl+F5"), {0, CTRL, 1}), QStringLiteral("&Старт"));
    EXPECT_EQ(CHotKeyTable::StripMnemonic(QStringLiteral("&Файл")), QStringLiteral("Файл"));
    EXPECT_EQ(CHotKeyTable::StripMnemonic(QStringLiteral("a&b&c&d")), QStringLiteral("ad"));
    EXPECT_EQ(CHotKeyTable::StripMnemonic(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(CHotKeyTable::HotKeyToModifiers(SHIFT), 4u);
    EXPECT_EQ(CHotKeyTable::HotKeyToModifiers(CTRL | ALT), 3u);
    const std::map<uint16_t, QString> names = {
        {VK_F5, "F5"}, {'A', "A"}, {'7', "7"}, {0x2E, "Del"}, {0x22, "PgDown"}, {0x61, "Num 1"}, {0xE5, ""}};
    for (const auto& [vk, name] : names)
        EXPECT_EQ(CHotKeyTable::KeyName(vk), name) << vk;
    // Key combinations through Qt's shortcuts and back.
    for (const TAGHotKey k : {TAGHotKey{VK_F5, CTRL | SHIFT, 1}, TAGHotKey{'Z', ALT, 1}, TAGHotKey{0x2D, 0, 1}}) {
        uint16_t key = 0, mods = 0;
        ASSERT_TRUE(CHotKeyTable::FromSequence(CHotKeyTable::Sequence(k), &key, &mods));
        EXPECT_EQ(key, k.wKey);
        EXPECT_EQ(mods, k.wModifiers);
    }
    EXPECT_FALSE(CHotKeyTable::FromSequence(QKeySequence(Qt::Key_VolumeUp), nullptr, nullptr));
}

// A menu bar of two popups: commands, a separator, a nested popup and a recent-file entry.
class HotKeyDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QMenu* file = bar.addMenu(QStringLiteral("&Файл"));
        Add(file, 32817, QStringLiteral("&Открыть..."));
        file->addSeparator();
        Add(file, 57616, QStringLiteral("1 последний"));
        file->addMenu(QStringLiteral("Вложенное"))->addAction(QStringLiteral("x"))->setData(32999);
        Add(file, 32956, QStringLiteral("Создать &проект..."));
        QMenu* control = bar.addMenu(QStringLiteral("&Управление"));
        Add(control, 32771, QStringLiteral("&Старт"));
        Add(control, 32773, QStringLiteral("С&топ"));
    }
    void Add(QMenu* menu, uint32_t id, const QString& text)
    {
        QAction* a = menu->addAction(text);
        a->setData(id);
        actions[id] = a;
    }
    // The frame's side: the menu text follows the table; F12 cannot be a shortcut.
    bool Apply(uint32_t command)
    {
        applied.push_back(command);
        const int at = table.Find(command);
        TAGHotKey k{0, 0, command};
        if (at >= 0)
            k = table.Keys()[size_t(at)];
        const bool ok = k.wKey != 0x7B;
        if (!ok)
            k.wKey = 0;
        actions[command]->setText(CHotKeyTable::MakeHotKeyText(actions[command]->text(), k));
        return ok;
    }

    QMenuBar bar;
    std::map<uint32_t, QAction*> actions;
    CHotKeyTable table;
    std::vector<uint32_t> applied;
};

TEST_F(HotKeyDialog, ListsAndAssigns)
{
    BoxRecorder boxes;
    CHotKeyDlg dlg(&bar, table, [this](uint32_t c) { return Apply(c); });
    ASSERT_EQ(dlg.Categories()->count(), 2);
    EXPECT_EQ(dlg.Categories()->item(0)->text(), QStringLiteral("Файл"));
    ASSERT_EQ(dlg.Commands()->count(), 2); // no separator, recent file or nested popup
    EXPECT_EQ(dlg.Commands()->item(1)->text(), QStringLiteral("Создать проект..."));

    dlg.SelectCategory(1);
    dlg.SelectCommand(0);
    dlg.KeyEdit()->setKeySequence(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    dlg.OnAssign();
    EXPECT_EQ(table.Keys(), (std::vector<TAGHotKey>{{VK_F5, CTRL | SHIFT, 32771}}));
    EXPECT_EQ(actions[32771]->text(), QStringLiteral("&Старт\tCtrl+Shift+F5"));
    EXPECT_EQ(dlg.Commands()->item(0)->text(), QStringLiteral("Старт\tCtrl+Shift+F5"));

    // The same combination for "Стоп": refused when the operator declines, moved when he agrees.
    dlg.SelectCommand(1);
    dlg.KeyEdit()->setKeySequence(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    boxes.answers = {IDNO};
    dlg.OnAssign();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("\"Старт\""))) << qPrintable(boxes.texts[0]);
    EXPECT_EQ(table.Find(32773), -1);
    boxes.answers = {IDYES};
    dlg.OnAssign();
    EXPECT_EQ(table.Keys(), (std::vector<TAGHotKey>{{VK_F5, CTRL | SHIFT, 32773}}));
    EXPECT_EQ(actions[32771]->text(), QStringLiteral("&Старт"));
    EXPECT_EQ(actions[32773]->text(), QStringLiteral("С&топ\tCtrl+Shift+F5"));

    // A key the frame cannot make a shortcut is reported and not kept.
    boxes.Clear();
    dlg.SelectCommand(0);
    dlg.KeyEdit()->setKeySequence(QKeySequence(Qt::Key_F12));
    dlg.OnAssign();
    EXPECT_EQ(table.Find(32771), -1);
    EXPECT_EQ(actions[32771]->text(), QStringLiteral("&Старт"));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts[0], QStringLiteral("Сочетание F12 не может быть горячей клавишей программы."));

    // An empty editor takes the key away; the last one leaves an empty table.
    dlg.SelectCommand(1);
    dlg.KeyEdit()->clear();
    dlg.OnAssign();
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(actions[32773]->text(), QStringLiteral("С&топ"));
}

} // namespace
