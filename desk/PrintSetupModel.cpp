/*
 * Moves graphs between a list sorted by name and a list in order of choice, then builds the print
 * record from the second. SetPrintData must come first, since it fills both lists and the copy of
 * the record that Result starts from. An item keeps its index into that record through every move,
 * which is how Result finds the right window even when names repeat.
 */
#include "PrintSetupModel.h"

#include <algorithm>

void CPrintSetupModel::InsertExisting(const SItem& item)
{
    // A sorted list: by the names as the operator reads them, equal names in their order.
    const auto at =
        std::upper_bound(m_arExisting.begin(), m_arExisting.end(), item, [](const SItem& a, const SItem& b) {
            return QString::localeAwareCompare(a.strText, b.strText) < 0;
        });
    m_arExisting.insert(at, item);
}

void CPrintSetupModel::SetPrintData(const TAGPrintData& data)
{
    m_Data.Copy(data);
    m_arExisting.clear();
    m_arChosen.clear();
    for (int i = 0; i < m_Data.arrNames.size(); ++i)
        InsertExisting({m_Data.arrNames[i], i});
    // A match leaves the existing list at once, so a name remembered twice takes two graphs of
    // that name, and a name that matches nothing is dropped.
    for (const QString& name : m_Data.arrChosen) {
        // The first graph of exactly that name, in the order of the existing list.
        const auto it = std::find_if(m_arExisting.begin(), m_arExisting.end(),
                                     [&](const SItem& item) { return item.strText == name; });
        if (it != m_arExisting.end()) {
            m_arChosen.push_back(*it);
            m_arExisting.erase(it);
        }
    }
    m_Data.arrLineStyles.assign(m_Data.arrChannels.size(), 0);
    m_Data.arrLineValues.assign(m_Data.arrChannels.size(), 0);
}

bool CPrintSetupModel::ChooseRow(int row)
{
    if (row < 0 || size_t(row) >= m_arExisting.size() || m_arExisting[size_t(row)].nIndex < 0)
        return false;
    m_arChosen.push_back(m_arExisting[size_t(row)]);
    m_arExisting.erase(m_arExisting.begin() + row);
    return true;
}

bool CPrintSetupModel::UnchooseRow(int row)
{
    if (row < 0 || size_t(row) >= m_arChosen.size() || m_arChosen[size_t(row)].nIndex < 0)
        return false;
    InsertExisting(m_arChosen[size_t(row)]);
    m_arChosen.erase(m_arChosen.begin() + row);
    return true;
}

void CPrintSetupModel::ChooseAll()
{
    // Row 0 is whatever is first at the moment, so the loop ends when the list is empty and the
    // graphs follow those already chosen in sorted order.
    while (ChooseRow(0)) {
    }
}

void CPrintSetupModel::UnchooseAll()
{
    while (UnchooseRow(0)) {
    }
}

TAGPrintData CPrintSetupModel::Result(int copies, int pause, const QString& header,
                                      const QString& footer) const
{
    TAGPrintData r;
    r.Copy(m_Data);
    r.bConfirmed = 1;
    r.nCopies = copies;
    r.bPause = pause;
    r.strHeader = header;
    r.strFooter = footer;
    r.arrChosen.clear();
    // The chosen windows in print order, the rest empty (the windows come from the record as given).
    std::vector<CMyWnd*> windows(m_Data.arrWindows.size(), nullptr);
    // With windows A, B, C and chosen indexes 2 and 0 the result is C, A, null; a name past the
    // number of windows is kept without one.
    size_t at = 0;
    for (const SItem& item : m_arChosen) {
        r.arrChosen << item.strText;
        if (at < windows.size())
            windows[at++] = size_t(item.nIndex) < m_Data.arrWindows.size()
                                ? m_Data.arrWindows[size_t(item.nIndex)]
                                : nullptr;
    }
    r.arrWindows = windows;
    return r;
}
