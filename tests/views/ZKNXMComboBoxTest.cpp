/*
 * Checks a combo box that keeps its own list of texts and keys apart from the entries the control
 * shows. Items go into the list first, and FillList then copies them to the control with their
 * keys as item data. Lookups by index or key use the list, while GetSelection starts from the
 * control's current entry and can also write its text to a 100-byte field.
 */
#include "views/ZKNXMComboBox.h"

#include "common/TextField.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

class ZKNXMComboBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_combo.AddItem(QStringLiteral("Амплитуда"), 5);
        m_combo.AddItem(QStringLiteral("Энергия"), 7);
        m_combo.AddItem(QStringLiteral("Нет"), CZKNXMComboBox::kNoParameter);
        // Repeats key 5 under another text, so a lookup by key has two candidates.
        m_combo.AddItem(QStringLiteral("Снова 5"), 5);
        m_combo.FillList();
    }
    CZKNXMComboBox m_combo;
};

TEST_F(ZKNXMComboBoxTest, ListLookups)
{
    EXPECT_EQ(m_combo.GetItemCount(), 4);
    EXPECT_EQ(m_combo.GetKey(1), 7);
    EXPECT_EQ(m_combo.GetKey(4), -1);
    EXPECT_EQ(m_combo.GetKey(-1), -1);
    EXPECT_EQ(m_combo.FindKey(5), 0); // the first item with the key
    EXPECT_EQ(m_combo.FindKey(99), -1);
    EXPECT_EQ(m_combo.GetItemText(1), QStringLiteral("Энергия"));
    EXPECT_TRUE(m_combo.GetItemText(9).isEmpty());
    EXPECT_EQ(m_combo.GetKeyText(7), QStringLiteral("Энергия"));
    EXPECT_TRUE(m_combo.GetKeyText(99).isEmpty());
}

TEST_F(ZKNXMComboBoxTest, FillListCopiesKeysAsItemData)
{
    ASSERT_EQ(m_combo.count(), 4);
    EXPECT_EQ(m_combo.itemText(3), QStringLiteral("Снова 5"));
    EXPECT_EQ(m_combo.itemData(1).toInt(), 7);

    m_combo.RemoveAllItems();
    EXPECT_EQ(m_combo.GetItemCount(), 0);
    EXPECT_EQ(m_combo.count(), 4); // the control keeps its entries until the next fill
    m_combo.AddItem(QStringLiteral("Канал"), 1);
    m_combo.FillList();
    EXPECT_EQ(m_combo.count(), 1);
}

TEST_F(ZKNXMComboBoxTest, GetSelection)
{
    char field[100];
    // A known filling makes any write to the field visible.
    std::memset(field, 'x', sizeof field);

    m_combo.setCurrentIndex(-1);
    EXPECT_EQ(m_combo.GetSelection(field), -1);

    m_combo.setCurrentIndex(2); // key 1000: no parameter
    EXPECT_EQ(m_combo.GetSelection(field), -1);
    EXPECT_EQ(field[0], 'x');
    EXPECT_EQ(field[99], 'x'); // left unchanged

    m_combo.setCurrentIndex(1);
    EXPECT_EQ(m_combo.GetSelection(field), 7);
    EXPECT_EQ(CompareFixedText(field, QStringLiteral("Энергия"), 100), 0);
    // Without a field, the key alone is returned.
    EXPECT_EQ(m_combo.GetSelection(nullptr), 7);
}

TEST_F(ZKNXMComboBoxTest, LongEntryTextIsCutTo99Characters)
{
    m_combo.RemoveAllItems();
    // Each of these letters takes one byte in the ANSI field, so 99 fit before the terminating
    // zero.
    m_combo.AddItem(QString(150, QChar(u'Ж')), 3);
    m_combo.FillList();
    m_combo.setCurrentIndex(0);
    char field[100];
    EXPECT_EQ(m_combo.GetSelection(field), 3);
    EXPECT_EQ(CopyAnsiToWide(field, 100), QString(99, QChar(u'Ж')));
}

} // namespace
