/*
 * Keeps a list of keyed items beside the combo box's own entries. Lookups by index or key read the
 * list, while GetSelection reads the control, so after a change to the list the two agree only
 * once FillList has run.
 */
#include "ZKNXMComboBox.h"

#include "common/TextField.h"

CZKNXMComboBox::CZKNXMComboBox(QWidget* parent) : QComboBox(parent) {}

void CZKNXMComboBox::AddItem(const QString& text, int key)
{
    m_arrItems.push_back(TAG_ZKNXM_CMB{key, text});
}

void CZKNXMComboBox::FillList()
{
    // Without this, a second fill would add the items again behind the old ones.
    clear();
    for (const TAG_ZKNXM_CMB& item : m_arrItems)
        addItem(item.strText, item.nKey);
}

void CZKNXMComboBox::RemoveAllItems()
{
    m_arrItems.clear();
}

int CZKNXMComboBox::GetKey(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    return m_arrItems[size_t(index)].nKey;
}

int CZKNXMComboBox::FindKey(int key) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (m_arrItems[size_t(i)].nKey == key)
            return i;
    }
    return -1;
}

QString CZKNXMComboBox::GetItemText(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return QString();
    return m_arrItems[size_t(index)].strText;
}

QString CZKNXMComboBox::GetKeyText(int key) const
{
    // An unknown key gives index -1, which GetItemText turns into an empty text.
    return GetItemText(FindKey(key));
}

int CZKNXMComboBox::GetSelection(void* pField) const
{
    const int index = currentIndex();
    if (index < 0)
        return -1;
    bool ok = false;
    const int key = itemData(index).toInt(&ok);
    // An entry without integer item data fails the conversion and reads as no selection.
    if (!ok || key == -1 || key == kNoParameter)
        return -1;
    // The text is read through a 100-character buffer: at most 99 characters.
    const QString text = itemText(index).left(kSelectionField - 1);
    if (pField)
        CopyWideToAnsi(text, pField, kSelectionField);
    return key;
}
