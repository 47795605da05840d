// A combo box whose items carry an integer key (a hit-parameter code, a channel number, a device
// number): filled from a list of (key, text) pairs and read back by key. The list and the
// control's entries are separate: AddItem builds the list, FillList copies it into the control,
// which keeps each entry's key as its item data.
#pragma once

#include <QComboBox>
#include <QString>

#include <vector>

// One item of the list.
struct TAG_ZKNXM_CMB {
    int nKey = 0;
    QString strText;
};

class CZKNXMComboBox : public QComboBox
{
public:
    // The key of "no parameter": a selection with it reads as none.
    static constexpr int kNoParameter = 1000;
    // Size of the 8-bit text field GetSelection writes.
    static constexpr int kSelectionField = 100;

    explicit CZKNXMComboBox(QWidget* parent = nullptr);

    void AddItem(const QString& text, int key);
    // Empties the control and adds every list item in order, with its key as item data.
    void FillList();
    // Empties the list; the control keeps its entries until the next FillList.
    void RemoveAllItems();

    int GetItemCount() const { return int(m_arrItems.size()); }
    // The key of list item index, -1 outside the list.
    int GetKey(int index) const;
    // The list index of the first item with key, -1 when none.
    int FindKey(int key) const;
    // Texts of a list item, empty when not found.
    QString GetItemText(int index) const;
    QString GetKeyText(int key) const;

    // The key of the selected entry, -1 when nothing is selected or its key is -1 or 1000. With
    // a key, the entry's text (at most 99 characters) is stored in the caller's 100-byte field
    // with the fixed text-field codec; otherwise the field is left as it was.
    int GetSelection(void* pField) const;

    std::vector<TAG_ZKNXM_CMB> m_arrItems;
};
